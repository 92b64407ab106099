/*
 * Edits a point pattern, a list of X and Y offsets, through a grid and a preview drawing. m_points
 * is the master copy: a load, an accepted cell edit or a deletion changes it first, then FillGrid
 * and DrawPreview rebuild both displays from it. Edits and deletions set m_modified, while opening
 * or choosing a file and a successful save clear it. Closing asks first when it is set. The window
 * is arranged on painting, not during initialisation.
 */
#include "cogotools/CPatternDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/GridExtensions.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CPatternDlg, CXGDialog)

namespace {

// The positions here only serve until Arrange moves the three controls to fit the client area. The
// ids must match those used in OnInitDialog and the message map.
DialogTemplate MakePatternDlgTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CPatternDlg::IDD);
    t.cx = 160;
    t.cy = 180;
    t.AddItem("Button", "Delete Point", CPatternDlg::IdDeletePoint, 1, 14, 100, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("MFCGridCtrl", "", CPatternDlg::IdGrid, 1, 30, 150, 70, WS_CHILD | WS_TABSTOP | WS_BORDER);
    t.AddItem("Static", "", CPatternDlg::IdPreview, 1, 101, 150, 60, SS_BLACKFRAME);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePatternDlgTemplate);

// Gives null when there is no application object, so callers test the result before formatting or
// parsing.
CUnitsSettings* PatternUnits() { return GetApp() != nullptr ? GetApp()->GetUnitsSettings() : nullptr; }

} // namespace

BEGIN_MESSAGE_MAP(CPatternDlg, CXGDialog)
ON_BN_CLICKED(CXGDialog::IdButton3, OnSavePattern)
ON_BN_CLICKED(CPatternDlg::IdDeletePoint, OnDeletePoint)
ON_NOTIFY(GVN_ENDLABELEDIT, CPatternDlg::IdGrid, OnEndLabelEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPatternDlg::CPatternDlg()
    : CXGDialog(IDD, nullptr)
{
}

CPatternDlg::~CPatternDlg() = default;

BOOL CPatternDlg::OnInitDialog()
{
    SetCaption(LoadStr(0, "Pattern Edit"));
    SetHelpTopic("Point_Patterns.htm");
    SetButtonLayout(3);
    SetButton1(LoadStr(0, "Load Pattern"), 0);
    SetButton3(LoadStr(0, "Save Pattern"), 0);
    SetButton2(m_textClose);
    SetBodyWindow(&m_grid);
    CXGDialog::OnInitDialog();
    m_grid.SetColumnCount(2);
    m_grid.SetRowCount(1);
    // Row 0 is the fixed heading row, so point i sits in row i + 1. FillGrid, OnEndLabelEdit and
    // OnDeletePoint depend on that shift.
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetEditable(TRUE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetItemText(0, 0, "X");
    m_grid.SetItemText(0, 1, "Y");
    m_preview.SubclassDlgItem(IdPreview, this);
    m_preview.EnablePan(0);
    m_deleteButton.SubclassDlgItem(IdDeletePoint, this);
    m_deleteButton.Configure(this, IdDeletePoint, 0, "", FALSE, FALSE, 0, FALSE);
    m_firstPaint = 1;
    RequestArrange();
    // FALSE tells Windows not to set the default keyboard focus itself.
    return FALSE;
}

void CPatternDlg::Open(const CString& path)
{
    // The path must be set before ReadPattern, which loads from m_path.
    m_path = path;
    ReadPattern();
    m_modified = 0;
    FillGrid();
    DrawPreview();
}

void CPatternDlg::ReadPattern()
{
    // Clearing first makes an empty path give an empty pattern, without a message.
    m_points.clear();
    if (m_path.IsEmpty())
        return;
    CString error;
    if (!pointpattern::Read(m_path, m_points, error))
        CMessageDlg(GetCaption(), this).ShowOk(error);
}

int CPatternDlg::WritePattern()
{
    CString error;
    if (pointpattern::Write(m_path, m_points, error))
        return 1;
    CMessageDlg(GetCaption(), this).ShowOk(error);
    return 0;
}

void CPatternDlg::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CUnitsSettings* units = PatternUnits();
    // Two rows are added to the point count, for the heading and the blank entry row: 3 points
    // give 5 rows, with the points in rows 1 to 3 and the blank one in row 4.
    m_grid.SetRowCount(static_cast<int>(m_points.size()) + 2);
    for (size_t i = 0; i < m_points.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        m_grid.SetItemText(row, 0, units != nullptr ? units->FormatDistance(m_points[i].x, 0, 0, 0, -1) : CString());
        m_grid.SetItemText(row, 1, units != nullptr ? units->FormatDistance(m_points[i].y, 0, 0, 0, -1) : CString());
    }
    const int last = static_cast<int>(m_points.size()) + 1;
    m_grid.SetItemText(last, 0, "");
    m_grid.SetItemText(last, 1, "");
    m_grid.Invalidate();
}

void CPatternDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<GV_DISPINFO*>(header);
    // The cell is rewritten from the point, never kept as typed.
    *result = -1;
    const int row = info->item.row;
    const int column = info->item.col;
    CUnitsSettings* units = PatternUnits();
    // The upper limit includes the blank row, since typing there is how a new point is made.
    if (row < 1 || row > static_cast<int>(m_points.size()) + 1 || column < 0 || column > 1 || units == nullptr)
        return;
    // Leaving here keeps the stored value and m_modified untouched, so a value is not replaced by
    // its own formatted text parsed back.
    if (!GridEditChangesCell(&m_grid, header))
        return;
    const double value = units->ParseDistance(info->item.strText, 0, 0);
    // Text that is no distance changes nothing.
    if (value == cogo_no_value || !std::isfinite(value)) {
        FillGrid();
        return;
    }
    const size_t index = static_cast<size_t>(row - 1);
    // Typing in the blank row appends a point: with 3 points, row 4 gives index 3, which equals
    // the size. The reference below is taken after this step because push_back can move the
    // elements.
    if (index == m_points.size())
        m_points.push_back(PatternPoint());
    PatternPoint& p = m_points[index];
    if (column == 0) {
        p.x = value;
        p.xSet = 1;
    } else {
        p.y = value;
        p.ySet = 1;
    }
    m_modified = 1;
    FillGrid();
    DrawPreview();
}

void CPatternDlg::OnDeletePoint()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid())
        return;
    const int row = range.GetMinRow();
    // The heading row and the blank row hold no point, so selecting them deletes nothing.
    if (row < 1 || row > static_cast<int>(m_points.size()))
        return;
    m_points.erase(m_points.begin() + (row - 1));
    FillGrid();
    DrawPreview();
    m_modified = 1;
}

// The OK action loads a pattern and leaves the dialog open, as the base handler is not called.
// When no file is chosen the current points stay and are only shown again.
void CPatternDlg::OnOK()
{
    if (pointpattern::BrowsePatternFile(this, 2, m_path)) {
        ReadPattern();
        m_modified = 0;
    }
    FillGrid();
    DrawPreview();
}

void CPatternDlg::OnSavePattern()
{
    if (!pointpattern::BrowsePatternFile(this, 20, m_path))
        return;
    // A failed write leaves the flag set, so closing still asks about the changes.
    if (WritePattern())
        m_modified = 0;
}

void CPatternDlg::OnCancel()
{
    // Only an answer of 1 lets the dialog go when there are changes; without changes no question
    // is put. The points stay in memory after hiding, but the next Open reads them afresh from its
    // path.
    if (m_modified
        && CMessageDlg(GetCaption(), this).AskBeforeLosing(LoadStr(0, "Exit without saving the point pattern?")) != 1)
        return;
    HideModeless();
}

void CPatternDlg::Arrange()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    const int width = client.Width();
    CKestrelwickApp* app = GetApp();
    int gridWidth = width - 2;
    if (app != nullptr && app->IsLandscape()) {
        // Grid on the left, the preview beside it.
        gridWidth = width / 2;
        m_deleteButton.MoveWindow(client.left + 1, client.top + 1, gridWidth, 20);
        m_grid.MoveWindow(client.left + 1, client.top + 22, gridWidth, client.Height() - 23);
        const int previewLeft = client.left + 1 + gridWidth + 1;
        m_preview.MoveWindow(previewLeft, client.top + 1, client.right - 1 - previewLeft, client.Height() - 2);
    } else {
        m_deleteButton.MoveWindow(client.left + 1, client.top + 1, gridWidth, 20);
        // With a client area 222 high, the grid gets (222 - 22) / 2 = 100 and starts at 22. The
        // preview then starts at 123 and is 98 high, leaving one pixel below it.
        const int gridHeight = (client.Height() - 22) / 2;
        m_grid.MoveWindow(client.left + 1, client.top + 22, gridWidth, gridHeight);
        const int previewTop = client.top + 22 + gridHeight + 1;
        m_preview.MoveWindow(client.left + 1, previewTop, gridWidth, client.bottom - 1 - previewTop);
    }
    m_grid.SetColumnWidth(0, (gridWidth - 20) / 2);
    m_grid.SetColumnWidth(1, (gridWidth - 20) / 2);
    DrawPreview();
}

void CPatternDlg::DrawPreview()
{
    // Without a preview window or an open segment there is nothing to draw into, so early calls
    // are harmless.
    const SceneKey segment = m_preview.GetSafeHwnd() != nullptr ? m_preview.GetWindowSegment() : kSceneNoKey;
    if (segment == kSceneNoKey || scene_open_segment_by_key(segment) == kSceneNoKey)
        return;
    // The old drawing is removed first, otherwise each redraw would add markers and axes to the
    // earlier ones.
    scene_flush_contents(".", "geometry,segments");
    scene_set_visibility("markers=on,lines=on");
    double mx = 0.0;
    double my = 0.0;
    scene_open_segment("pattern");
    scene_set_marker_symbol("(*)");
    scene_set_marker_size(1);
    scene_set_color("markers=red");
    for (const PatternPoint& p : m_points) {
        // A row with only one offset typed is no point yet.
        if (!p.IsComplete())
            continue;
        scene_insert_marker(p.x, p.y, 0.0);
        mx = std::max(mx, std::fabs(p.x));
        my = std::max(my, std::fabs(p.y));
    }
    scene_close_segment();
    // A zero extent would give the zoom a box without width or height. Points (3, 0) and (-5, 0)
    // give mx = 5 and my = 0, so my becomes 5; with no complete points both become 1.
    if (mx == 0.0 && my == 0.0) {
        mx = 1.0;
        my = 1.0;
    } else if (mx == 0.0) {
        mx = my;
    } else if (my == 0.0) {
        my = mx;
    }
    scene_open_segment("axis");
    scene_set_line_weight(1);
    scene_set_line_pattern("----");
    scene_set_color("lines=blue");
    // The axes run 5 percent past the farthest point on both sides: mx = 10 draws from -10.5 to
    // 10.5.
    scene_insert_line(-1.05 * mx, 0.0, 0.0, 1.05 * mx, 0.0, 0.0);
    scene_insert_line(0.0, -1.05 * my, 0.0, 0.0, 1.05 * my, 0.0);
    scene_close_segment();
    // This second close belongs to the preview segment opened by key at the top.
    scene_close_segment();
    m_preview.ZoomToBox(-mx, mx, -my, my, 0.05, 0);
    if (CNDCView* view = GetAppMapView())
        view->ForceRedraw(segment);
    m_preview.Redraw();
}

void CPatternDlg::OnPaint()
{
    // The flags are cleared before Arrange, so a request raised while arranging survives to the
    // next paint.
    if (m_firstPaint != 0 || m_rearrange != 0) {
        m_firstPaint = 0;
        m_rearrange = 0;
        Arrange();
    }
    CXGDialog::OnPaint();
}
