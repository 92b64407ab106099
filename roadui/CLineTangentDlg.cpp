/*
 * Edits one straight element of an alignment in a two-column grid, writing each accepted entry
 * straight into the caller's element. Edit takes the element and a backup; Refresh fills the grid
 * from the element and, on the desktop layout, redraws its map preview. An entry goes from
 * OnEndEdit to the handler for its row, which either moves the end by direction and length or
 * changes the end and updates the line from its points, and then back to Refresh. A picked end
 * point arrives through a static callback that finds the dialog by s_instance. OK and Cancel both
 * finish in Close, which returns to the owner.
 */
#include "roadui/CLineTangentDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ImageList.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

namespace {

DialogTemplate MakeLineTangentTemplate()
{
    // The template carries no controls of its own: OnInitDialog creates the grid and OnPaint lays
    // it out.
    DialogTemplate t = MakeEmptyDialogTemplate(CLineTangentDlg::IDD);
    t.cx = 156;
    t.cy = 150;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLineTangentTemplate);

struct LineRowLabel {
    UINT id;
    const char* text;
};
// FillGrid indexes this table by row number, so its order must follow the Row enum; a row added
// there needs its label at the same place here.
const LineRowLabel kLineRows[CLineTangentDlg::RowCount] = {
    { 22853, "Start Station" },
    { 22854, "Start Pt ID" },
    { 22855, "Start Northing" },
    { 22856, "Start Easting" },
    { 22857, "Direction" },
    { 22858, "Length" },
    { 22859, "End Northing" },
    { 22860, "End Easting" },
    { 22861, "End Station" },
    { 22862, "End Pt ID" },
};

// An end that refers to a project point keeps that point's position as its
// own before one coordinate is typed over: dropping the reference alone
// would leave the end with only the typed coordinate.
void TakeOwnCoordinates(CEnd* end)
{
    if (!end->HasPntRef())
        return;
    // Each coordinate starts as no value, so one that GetCogoXyz does not fill is skipped below
    // and not written to the end.
    cogo_point_rec record {};
    record.east = record.north = record.elevation = cogo_no_value;
    end->GetCogoXyz(&record);
    // The position has to be read before the reference goes. For a point at north 100, east 200,
    // typing north 150 then leaves the end at 150, 200.
    end->ClearPntRef();
    if (cogo_is_valid(record.east))
        end->SetEasting(record.east);
    if (cogo_is_valid(record.north))
        end->SetNorthing(record.north);
    if (cogo_is_valid(record.elevation))
        end->SetElevation(record.elevation);
}

// The point picked for the line's end comes back as code 2382.
constexpr int kLinePointPicked = 2382;

} // namespace

// The constructor sets this, so the dialog made last is the one a point pick reaches; the
// destructor clears it only if it still names the dialog being destroyed.
CLineTangentDlg* CLineTangentDlg::s_instance = nullptr;

IMPLEMENT_DYNAMIC(CLineTangentDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CLineTangentDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CLineTangentDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CLineTangentDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLineTangentDlg::CLineTangentDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    road_editor::RegisterRoadEditorPictures();
    s_instance = this;
}

CLineTangentDlg::~CLineTangentDlg()
{
    // The window goes before the grid it holds.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (s_instance == this)
        s_instance = nullptr;
}

BOOL CLineTangentDlg::OnInitDialog()
{
    SetCaption(LoadStr(22852, "Line (Tangent) Editor"));
    CXGDialog::OnInitDialog();
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    // The grid gets a plain pointer to the list, so the dialog must keep owning it for as long as
    // the grid may draw from it.
    m_images = std::make_unique<CImageList>();
    CCgPoints::RegisterRowIcons();
    if (m_images->Create(CCgPoints::kRowIconBitmap, 16, 1, RGB(255, 255, 255)))
        m_grid->SetImageList(m_images.get());
    UpdateData(FALSE);
    return TRUE;
}

// The backup must be copied before the first entry, since entries change the line itself. A null
// line leaves the editor with the line it had.
void CLineTangentDlg::Edit(CLine* line, CAlignment* alignment, CAlignEditorDlg* owner)
{
    if (line == nullptr)
        return;
    m_line = line;
    m_owner = owner;
    m_backup = std::make_unique<CLine>(*line);
    Refresh();
}

void CLineTangentDlg::Refresh()
{
    FillGrid();
    CKestrelwickApp* app = GetApp();
    // On the hand-held layouts the dialog covers the map: nothing to see.
    if (app != nullptr && app->IsDesktopLayout())
        DrawPreview(0);
}

// Works in two passes: the row texts are built from the line, then the grid is rebuilt from them.
// Without a grid only the texts are refreshed.
void CLineTangentDlg::FillGrid()
{
    for (CString& text : m_rowText)
        text.Empty();
    CUnitsSettings* units = GetAppUnitsSettings();
    if (m_line != nullptr && units != nullptr) {
        CStart* start = m_line->GetStart();
        CEnd* end = m_line->GetEnd();
        const bool hasStation = m_line->HasStaStart();
        if (hasStation)
            m_rowText[RowStartStation] = units->FormatDistance(m_line->GetStaStart(), 1, 0, 0, -1);
        if (start != nullptr) {
            if (start->HasPntRef())
                m_rowText[RowStartId] = start->GetPntRef();
            m_rowText[RowStartNorthing] = units->FormatDistance(start->GetNorthing(), 0, 0, 0, -1);
            m_rowText[RowStartEasting] = units->FormatDistance(start->GetEasting(), 0, 0, 0, -1);
        }
        if (m_line->HasDir())
            m_rowText[RowDirection] = road_editor::Direction(m_line->GetDir());
        // The length on the ground; the road holds it on the grid.
        if (m_line->IsLengthSet())
            m_rowText[RowLength] = road_editor::Length(m_line->GetLength());
        if (end != nullptr) {
            m_rowText[RowEndNorthing] = units->FormatDistance(end->GetNorthing(), 0, 0, 0, -1);
            m_rowText[RowEndEasting] = units->FormatDistance(end->GetEasting(), 0, 0, 0, -1);
            if (end->HasPntRef())
                m_rowText[RowEndId] = end->GetPntRef();
        }
        // The end station is worked out, not read from the line: a start station of 1000 and a
        // length of 250 show 1250. With either one unset the row stays blank.
        if (hasStation && m_line->IsLengthSet())
            m_rowText[RowEndStation] = units->FormatDistance(m_line->GetStaStart() + m_line->GetLength(), 1, 0, 0, -1);
    }
    if (m_grid == nullptr)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetColumnCount(2);
    m_grid->SetFixedRowCount(0);
    m_grid->SetRowCount(RowCount);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetEditable(TRUE);
    m_grid->SetListMode(TRUE);
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetFixedRowSelection(FALSE);
    for (int row = 0; row < RowCount; ++row) {
        m_grid->SetItemText(row, 0, LoadStr(kLineRows[row].id, kLineRows[row].text));
        m_grid->SetItemText(row, 1, m_rowText[row]);
        // The row enum puts the four start rows first, so this one comparison locks them all; a
        // new editable row has to come after RowStartEasting.
        if (row <= RowStartEasting)
            road_editor::MarkReadOnly(m_grid.get(), row, 1);
    }
    // The image goes into the label cell, the one whose click OnGridClick answers with the point
    // chooser.
    m_grid->SetItemImage(RowEndId, 0, 23);
    // The direct call lays the new rows out at once. Without a window the flag stays 1 and a later
    // paint does the work.
    m_layoutPending = 1;
    OnPaint();
}

void CLineTangentDlg::OnPaint()
{
    if (m_layoutPending == 1 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        m_grid->SetColumnWidth(0, 100);
        road_editor::LayOutGrid(this, m_grid.get());
        m_layoutPending = 0;
    }
    Default();
}

CString CLineTangentDlg::CellText(int row) const
{
    return m_grid != nullptr ? m_grid->GetItemText(row, 1) : CString();
}

void CLineTangentDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    const auto* click = reinterpret_cast<const NM_GRIDVIEW*>(header);
    *result = 0;
    // A click on an editable value sends the grid F2 to open its cell editor; the start rows fall
    // outside the range and get nothing.
    if (click->iColumn == 1 && click->iRow >= RowDirection && click->iRow <= RowEndId)
        m_grid->SendMessage(WM_KEYDOWN, VK_F2, 0);
    else if (click->iColumn == 0 && click->iRow == RowEndId)
        PickEndPoint();
}

// Returns -1 in the result once an entry has been dealt with, so the grid does not store the typed
// text over what Refresh has put in the cell.
void CLineTangentDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    *result = 0;
    if (info->item.col != 1 || m_line == nullptr)
        return;
    if (!GridEditChangesCell(m_grid.get(), header)) {
        *result = -1;
        return;
    }
    // The cell's text is read by the handlers; the grid stores it first.
    m_grid->SetItemText(info->item.row, 1, info->item.strText);
    switch (info->item.row) {
    case RowDirection: OnDirectionEntered(); break;
    case RowLength: OnLengthEntered(); break;
    case RowEndNorthing: OnEndNorthingEntered(); break;
    case RowEndEasting: OnEndEastingEntered(); break;
    case RowEndStation: OnEndStationEntered(); break;
    // The id goes through m_rowText because ApplyEndPointId reads it there, the same way a point
    // picked on the map comes in by SetEndPointId.
    case RowEndId:
        m_rowText[RowEndId] = info->item.strText;
        ApplyEndPointId();
        break;
    default: break;
    }
    // Whatever was typed, the grid shows the line as it now stands (an entry
    // that was refused shows the previous value again).
    *result = -1;
    Refresh();
}

// The start and the length stay, and the end is computed again from them. Text that does not parse
// leaves the line alone, and Refresh shows the old direction.
void CLineTangentDlg::OnDirectionEntered()
{
    double dir = 0.0;
    if (!road_editor::ParseTypedDirection(CellText(RowDirection), &dir))
        return;
    m_line->SetDir(dir);
    m_line->ComputeEndPoint();
}

void CLineTangentDlg::OnLengthEntered()
{
    double length = 0.0;
    // Typed on the ground. A negative length would run the stations of the
    // line backwards.
    if (!road_editor::ParseTypedLength(CellText(RowLength), &length) || length < 0.0)
        return;
    m_line->SetLength(length);
    m_line->ComputeEndPoint();
}

void CLineTangentDlg::OnEndStationEntered()
{
    double station = 0.0;
    if (!road_editor::ParseTypedDistance(CellText(RowEndStation), &station))
        return;
    // With a start station of 1000, typing 1250 gives a length of 250, while 900 gives -100 and is
    // refused. A line without a start station counts from 0.
    const double length = station - (m_line->HasStaStart() ? m_line->GetStaStart() : 0.0);
    if (length < 0.0)
        return;
    m_line->SetLength(length);
    m_line->ComputeEndPoint();
}

void CLineTangentDlg::OnEndNorthingEntered()
{
    double north = 0.0;
    CEnd* end = m_line->GetEnd();
    if (end == nullptr || !road_editor::ParseTypedDistance(CellText(RowEndNorthing), &north))
        return;
    // This must come before the typed value is set: it writes the referenced point's coordinates
    // to the end and would overwrite the new northing.
    TakeOwnCoordinates(end);
    end->SetNorthing(north);
    m_line->UpdateFromPoints();
}

void CLineTangentDlg::OnEndEastingEntered()
{
    double east = 0.0;
    CEnd* end = m_line->GetEnd();
    if (end == nullptr || !road_editor::ParseTypedDistance(CellText(RowEndEasting), &east))
        return;
    // The same order as for the northing: the end takes over the point's position first, then the
    // typed easting replaces one part of it.
    TakeOwnCoordinates(end);
    end->SetEasting(east);
    m_line->UpdateFromPoints();
}

void CLineTangentDlg::SetEndPointId(const CString& id)
{
    m_rowText[RowEndId] = id;
    ApplyEndPointId();
}

void CLineTangentDlg::ApplyEndPointId()
{
    if (m_line == nullptr)
        return;
    CEnd* end = m_line->GetEnd();
    const CString id = m_rowText[RowEndId];
    // An emptied id only drops the reference; the line is not computed again.
    if (id.IsEmpty()) {
        if (end != nullptr)
            end->ClearPntRef();
        return;
    }
    // An id that no project point has is ignored, so the end keeps the reference it had and the
    // next Refresh shows that again.
    if (theLandXmlDocument.FindPoint(id) == nullptr || end == nullptr)
        return;
    end->SetPntRef(id);
    m_line->UpdateFromPoints();
}

// On the hand-held layout the dialog hides while the user picks, and OnEndPointPicked brings it
// back. Returning early without a frame matters, because no callback would then come to show it
// again.
void CLineTangentDlg::PickEndPoint()
{
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr)
        return;
    frame->ShowPointChooser(1, LoadStr(22865, "Pick Line End Pt"), CString(), &CLineTangentDlg::OnEndPointPicked, 0,
        nullptr);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        HideModeless();
}

// The chooser is closed before the dialog is looked up, so it goes even when the dialog no longer
// exists. Any other code, or a null point, leaves the line unchanged but still shows the dialog
// again.
void CLineTangentDlg::OnEndPointPicked(int code, CCgPoint* point)
{
    CLineTangentDlg* dialog = s_instance;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    if (dialog == nullptr)
        return;
    if (code == kLinePointPicked && point != nullptr) {
        dialog->SetEndPointId(point->GetName());
        dialog->Refresh();
    }
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && !app->IsDesktopLayout())
        dialog->ShowModeless(1);
}

void CLineTangentDlg::DrawPreview(int clear)
{
    if (road_editor::OpenSelectedSegment()) {
        if (clear == 0 && m_line != nullptr) {
            scene_set_color_by_index("geometry", 1);
            m_line->Draw();
        }
        road_editor::CloseSelectedSegment();
    }
    // When clearing, the marker call gets null ends and a false flag, so neither end is read from
    // the line.
    const bool show = clear == 0 && m_line != nullptr;
    road_editor::MarkElementEnds(7, 9, show, show ? m_line->GetStart() : nullptr, show ? m_line->GetEnd() : nullptr);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// There is nothing to write back, as each entry is already in the line.
void CLineTangentDlg::OnOK()
{
    Close();
}

void CLineTangentDlg::OnCancel()
{
    // The backup is assigned into the existing object, so the pointers the owner and the alignment
    // hold to it stay good.
    if (m_line != nullptr && m_backup != nullptr)
        *m_line = *m_backup;
    Close();
}

// Runs after Cancel has restored the line, so the owner is told of the final state in both cases.
// The owner is shown before it hears of the change.
void CLineTangentDlg::Close()
{
    m_backup.reset();
    DrawPreview(1);
    HideModeless();
    if (m_owner != nullptr) {
        m_owner->ShowModeless(1);
        m_owner->ElementChanged(m_line);
    }
}
