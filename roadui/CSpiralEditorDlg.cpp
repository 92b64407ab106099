/*
 * Edits a single spiral on a working copy that Edit takes from the caller's element. Each accepted
 * cell edit changes the copy through ApplyEntry, and Refresh then solves it, draws it in the map
 * and rewrites all rows. OnOK copies the result back only if it solves; OnCancel discards it. Both
 * finish in Close, which clears the preview and reopens the calling dialog. OnInitDialog must have
 * created the grid before Edit is called, or nothing is solved or shown.
 */
#include "roadui/CSpiralEditorDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/grid/GridCtrl.h"
#include "platform/scene/Scene.h"
#include "platform/win/DialogTemplate.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/RoadEditorSupport.h"
#include "ui/GridExtensions.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

namespace {

// Only the id and the size are set here; the grid is added in OnInitDialog.
DialogTemplate MakeSpiralEditorTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CSpiralEditorDlg::IDD);
    t.cx = 156;
    t.cy = 77;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSpiralEditorTemplate);

// Row order must follow the Row enum, which indexes the values in Refresh and the cases in
// ApplyEntry. The first four rows are marked true and are the ones ApplyEntry handles; the rest
// are shown only.
const road_editor::ValueRow kSpiralRows[CSpiralEditorDlg::RowCount] = {
    { 24467, "Spiral Direction", true },
    { 24468, "Radius Start", true },
    { 24469, "Radius End", true },
    { 24470, "Spiral Length", true },
    { 24471, "Spiral Angle", false },
    { 24472, "Starting Station", false },
    { 24473, "Starting Northing", false },
    { 24474, "Starting Easting", false },
    { 24475, "Starting Tangent", false },
    { 24476, "Ending Station", false },
    { 24477, "Ending Northing", false },
    { 24478, "Ending Easting", false },
    { 24479, "Ending Tangent", false },
    { 24480, "PI Northing", false },
    { 24481, "PI Easting", false },
};

// "Infinite", "INF", "inf..." in any case: the radius of a straight.
bool NamesInfinite(const CString& text, UINT id)
{
    CString lower = text;
    lower.MakeLower();
    CString word = LoadStr(id, "inf");
    word.MakeLower();
    // Compares only the start of the text. With the word "inf", "Infinite" matches by its first
    // three letters, while "in" is too short. The length test comes first so that a shorter text
    // fails at once.
    return lower.GetLength() >= word.GetLength() && lower.Left(word.GetLength()) == word;
}

} // namespace

IMPLEMENT_DYNAMIC(CSpiralEditorDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CSpiralEditorDlg, CXGDialog)
ON_NOTIFY(NM_CLICK, CSpiralEditorDlg::IdGrid, OnGridClick)
ON_NOTIFY(GVN_ENDLABELEDIT, CSpiralEditorDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSpiralEditorDlg::CSpiralEditorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    road_editor::RegisterRoadEditorPictures();
}

CSpiralEditorDlg::~CSpiralEditorDlg()
{
    // Done here rather than left to the base class, so that the grid and this class's handlers
    // still exist while the window is torn down.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSpiralEditorDlg::OnInitDialog()
{
    SetCaption(LoadStr(24466, "Spiral Editor"));
    CXGDialog::OnInitDialog();
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    return TRUE;
}

void CSpiralEditorDlg::Edit(CSpiral* spiral, CAlignment* road, CAlignEditorDlg* returnTo)
{
    // A null spiral leaves any edit already in progress as it is.
    if (spiral == nullptr)
        return;
    m_spiral = spiral;
    m_road = road;
    m_returnTo = returnTo;
    // Unlike the original, which is only borrowed and must outlive the edit, the copy belongs to
    // the dialog. It starts with all the original's values, including its solve mode.
    m_working = std::make_unique<CSpiral>(*spiral);
    Refresh(1);
}

void CSpiralEditorDlg::Refresh(int rebuild)
{
    if (m_grid == nullptr || m_working == nullptr)
        return;
    if (rebuild != 0) {
        road_editor::BuildValueGrid(m_grid.get(), kSpiralRows, RowCount, 150, 18);
        m_arrange = 1;
    }
    // The solve must come before the rows are read, since the angle, the end and the PI depend on
    // it. A failure is reported, but the rows are still filled from the copy, so the user can see
    // and correct the inputs.
    if (m_working->Solve() == 1)
        Preview(0);
    else
        ShowSolveError();

    using namespace road_editor;
    const CSpiral& s = *m_working;
    CString values[RowCount];
    values[RowDirection] = s.GetRot() == CSpiral::kCounterClockwise ? LoadStr(24484, "Left") : LoadStr(24483, "Right");
    // The radii and the length on the ground; the road holds them on the grid.
    values[RowRadiusStart] = s.IsRadiusStartInfinite() ? LoadStr(24485, "Infinite") : Length(s.GetRadiusStart());
    // The flag is tested before the radius, because ApplyEntry stores 0.0 for an infinite one and
    // the row would otherwise show a zero radius.
    values[RowRadiusEnd] = s.IsRadiusEndInfinite() ? LoadStr(24486, "Infinite") : Length(s.GetRadiusEnd());
    values[RowLength] = Length(m_working->GetLength());
    values[RowTheta] = Angle(s.GetTheta());
    values[RowStartStation] = Station(s.GetStaStart());
    if (const CStart* start = s.GetStart()) {
        values[RowStartNorthing] = Distance(start->GetNorthing());
        values[RowStartEasting] = Distance(start->GetEasting());
    }
    values[RowStartTangent] = Direction(s.GetDirStart());
    // The end station is derived from the start and the length: 500 and 60 give 560.
    values[RowEndStation] = Station(s.GetStaStart() + m_working->GetLength());
    if (const CEnd* end = s.GetEnd()) {
        values[RowEndNorthing] = Distance(end->GetNorthing());
        values[RowEndEasting] = Distance(end->GetEasting());
    }
    values[RowEndTangent] = Direction(s.GetDirEnd());
    // A point that the spiral does not have leaves its two rows blank.
    if (const CPI* pi = s.GetPI()) {
        values[RowPINorthing] = Distance(pi->GetNorthing());
        values[RowPIEasting] = Distance(pi->GetEasting());
    }
    ShowValues(m_grid.get(), kSpiralRows, values, RowCount);
}

void CSpiralEditorDlg::ApplyEntry(int row, const CString& text)
{
    if (m_working == nullptr)
        return;
    double value = 0.0;
    switch (row) {
    case RowDirection:
        // The copy may still carry another solve mode from the original, so each editable row
        // switches it to solving from the start.
        m_working->SetSolveMode(CSpiral::kSolveFromStart);
        m_working->SetRot(road_editor::IsRightTurn(text, 24487) ? CSpiral::kClockwise : CSpiral::kCounterClockwise);
        break;
    case RowRadiusStart:
    case RowRadiusEnd: {
        const bool start = row == RowRadiusStart;
        m_working->SetSolveMode(CSpiral::kSolveFromStart);
        // The word is tried before the number. Typing "inf" as the start radius sets the flag and
        // stores 0.0; typing a length later clears the flag and stores the parsed value. Text that
        // is neither leaves both as they were.
        if (NamesInfinite(text, start ? 24488 : 24489)) {
            if (start) {
                m_working->SetRadiusStartInfinite(true);
                m_working->SetRadiusStart(0.0);
            } else {
                m_working->SetRadiusEndInfinite(true);
                m_working->SetRadiusEnd(0.0);
            }
        } else if (road_editor::ParseTypedLength(text, &value)) {
            if (start) {
                // The flag has to be cleared with the new radius, or Refresh would go on showing
                // the row as infinite.
                m_working->SetRadiusStartInfinite(false);
                m_working->SetRadiusStart(value);
            } else {
                m_working->SetRadiusEndInfinite(false);
                m_working->SetRadiusEnd(value);
            }
        }
        break;
    }
    case RowLength:
        m_working->SetSolveMode(CSpiral::kSolveFromStart);
        // An unreadable length keeps the old one, which Refresh then shows again.
        if (road_editor::ParseTypedLength(text, &value))
            m_working->SetLength(value);
        break;
    default: break;
    }
}

void CSpiralEditorDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (m_grid != nullptr)
        road_editor::TapValueCell(m_grid.get(), header);
}

void CSpiralEditorDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    // The grid shows the working copy, never the typed text itself.
    *result = -1;
    if (info->item.col != 1)
        return;
    // An edit that fails this test stops here, which avoids a needless solve and a repeated error
    // message.
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    ApplyEntry(info->item.row, info->item.strText);
    Refresh(0);
}

void CSpiralEditorDlg::Preview(int erase)
{
    // Stays false when erasing, when the segment cannot be opened or when nothing was drawn.
    // MarkElementEnds then gets null points, so the working copy is not touched and may be absent.
    bool drawn = false;
    if (road_editor::OpenSelectedSegment()) {
        if (erase == 0 && m_working != nullptr) {
            scene_set_color_by_index("geometry", 1);
            drawn = m_working->Draw() != 0;
        }
        road_editor::CloseSelectedSegment();
    }
    road_editor::MarkElementEnds(
        7, 8, drawn, drawn ? m_working->GetStart() : nullptr, drawn ? m_working->GetEnd() : nullptr);
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CSpiralEditorDlg::ShowSolveError()
{
    CMessageDlg(GetCaption(), this)
        .ShowContinue(
            LoadStr(24482, "An error occured in the spiral computations, please confirm the input parameters."));
}

void CSpiralEditorDlg::OnOK()
{
    // A spiral that does not solve is never written into the alignment: the
    // user corrects it or cancels.
    if (m_working != nullptr && m_working->Solve() != 1) {
        ShowSolveError();
        return;
    }
    // The copy back has to precede Close, which frees the working copy and notifies the calling
    // dialog. Without a working copy, OK just closes.
    if (m_spiral != nullptr && m_working != nullptr)
        m_spiral->CopyFrom(*m_working);
    Close();
}

void CSpiralEditorDlg::OnCancel()
{
    Close();
}

// The preview is cleared and this window hidden before the calling dialog is shown. That dialog is
// given the original element after Cancel too, when its values are unchanged.
void CSpiralEditorDlg::Close()
{
    Preview(1);
    m_working.reset();
    HideModeless();
    if (m_returnTo != nullptr) {
        m_returnTo->ShowModeless(1);
        m_returnTo->ElementChanged(m_spiral);
    }
}

void CSpiralEditorDlg::OnPaint()
{
    // Places the grid once after each rebuild, as soon as a paint shows that the window is there.
    // Later paints skip this and go straight to the default handling.
    if (m_arrange == 1 && m_grid != nullptr && GetSafeHwnd() != nullptr) {
        road_editor::LayOutGrid(this, m_grid.get());
        m_arrange = 0;
    }
    Default();
}
