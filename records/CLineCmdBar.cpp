/*
 * Drives the toolbar for one selected segment of a figure. The selection is a single node pointer:
 * the node where the segment starts, whose next node ends it or shapes its arc. SetSegment must
 * run first; it sets the selection and derives the map text, the report text, the highlight and
 * the button states from it. A click passes through OnCommand to a handler, which tests
 * IsCommandEnabled again (closing the tool excepted), works through the figure database, the main
 * frame or the staking controller, and then brings highlight and buttons up to date where the
 * selection or figure changed.
 */
#include "records/CLineCmdBar.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "mapview/CNDCView.h"
#include "mapview/CSelectLineToolbar.h"
#include "model/CLandXmlDocument.h"
#include "records/CFigureDatabase.h"
#include "records/FigureToolIcons.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "shell/TopoToolbar1.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CDxfLayers.h"

IMPLEMENT_DYNCREATE(CLineCmdBar, CXGToolbar)

namespace {

// The buttons are configured once in the program's run.
bool g_buttonsUnconfigured = true;

// Places the buttons in a provisional grid of eight columns; Layout moves them to their real
// places at the first paint after a segment is set. The controls must exist here, because
// ConfigureButtons attaches only to IDs it finds in the dialog.
DialogTemplate MakeLineCmdBarTemplate()
{
    DialogTemplate t;
    t.id = CLineCmdBar::IDD;
    t.cx = 200;
    t.cy = 44;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const UINT ids[] = { CLineCmdBar::IDC_MAKE_CURRENT, CLineCmdBar::IDC_REVERSE, CLineCmdBar::IDC_CHOOSE,
        CLineCmdBar::IDC_PARTITION, CLineCmdBar::IDC_FINISH, CLineCmdBar::IDC_CLOSE_LINE,
        CLineCmdBar::IDC_DELETE_SEGMENT, CLineCmdBar::IDC_OFFSET, CLineCmdBar::IDC_DRAW,
        CLineCmdBar::IDC_DELETE_LINE, CLineCmdBar::IDC_CLOSE_TOOL, CLineCmdBar::IDC_STAKE,
        CLineCmdBar::IDC_CONVERT, CLineCmdBar::IDC_ATTACH_DXF, CLineCmdBar::IDC_REPORT };
    int i = 0;
    for (UINT id : ids) {
        // Columns are 25 units apart and the ninth button starts the second row: i = 9 gives x = 1
        // + 1 * 25 = 26 and y = 22.
        t.AddItem("Button", "", id, 1 + (i % 8) * 25, i < 8 ? 1 : 22, 24, 20, WS_TABSTOP | BS_OWNERDRAW);
        ++i;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeLineCmdBarTemplate);

// Without a map view the text is dropped silently; an empty string clears what is shown.
void SetMapHudText(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text, 0);
}

void UpdateMapView()
{
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// "%s:%d" of the code's name (its summary when the name is empty) and the
// sequence; "No Desc:%d" without a code.
CString MapLabel(const FigureRecord* figure)
{
    CString label;
    if (figure->code == nullptr) {
        label.Format(LoadFormatStr(22769, "No Desc:%d"), figure->sequence);
        return label;
    }
    const char* name = figure->code->name[0] != '\0' ? figure->code->name : figure->code->summary;
    label.Format("%s:%d", name, figure->sequence);
    return label;
}

// One button's set-up. The tooltip text is handed to LoadStr along with its string ID; an ID of 0
// means the button gets an empty tooltip and no string is looked up.
struct ButtonInfo {
    UINT id;
    UINT icon;
    UINT tooltipId;
    const char* tooltip;
};

// ConfigureButtons and UpdateButtons both walk this table and use GetButton's answer without a
// null test, so each ID listed here needs a case in GetButton. The order here has no effect on the
// layout.
const ButtonInfo kButtons[] = {
    { CLineCmdBar::IDC_CLOSE_TOOL, 595, 22749, "Close Line Tool" },
    { CLineCmdBar::IDC_OFFSET, 649, 22760, "Perpendicular Offset To Points" },
    { CLineCmdBar::IDC_ATTACH_DXF, 605, 22750, "Attach DXF Entity to User Databases" },
    { CLineCmdBar::IDC_PARTITION, 2980, 22751, "Partition Line" },
    { CLineCmdBar::IDC_MAKE_CURRENT, 635, 22752, "Make Current Line" },
    { CLineCmdBar::IDC_REVERSE, 636, 22753, "Reverse Line Direction" },
    { CLineCmdBar::IDC_CLOSE_LINE, 642, 22754, "Close Current Line" },
    { CLineCmdBar::IDC_FINISH, 519, 22755, "Set Status to Finished" },
    { CLineCmdBar::IDC_DELETE_SEGMENT, 639, 22756, "Delete Selected Line Segment" },
    { CLineCmdBar::IDC_DELETE_LINE, 659, 22757, "Delete Entire Line" },
    { CLineCmdBar::IDC_CHOOSE, 394, 22759, "Choose Line From List" },
    { CLineCmdBar::IDC_CONVERT, 2659, 22761, "Convert Line <-> Spline" },
    { CLineCmdBar::IDC_STAKE, 637, 22762, "Stake Line" },
    { CLineCmdBar::IDC_DRAW, 641, 22764, "Drawing Toolbar" },
    { CLineCmdBar::IDC_REPORT, 2741, 0, "" },
};

} // namespace

// Only painting and the enabled states are mapped here; clicks are dispatched in OnCommand. A new
// button therefore needs an entry here as well as in the template, kButtons, GetButton,
// IsCommandEnabled, OnCommand and Layout.
BEGIN_MESSAGE_MAP(CLineCmdBar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_CLOSE_TOOL, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_OFFSET, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_ATTACH_DXF, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_PARTITION, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_MAKE_CURRENT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_REVERSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_CLOSE_LINE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_FINISH, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_DELETE_SEGMENT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_DELETE_LINE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_CHOOSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_CONVERT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_STAKE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_DRAW, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(CLineCmdBar::IDC_REPORT, OnUpdateCommand)
END_MESSAGE_MAP()

void CLineCmdBar::OnUpdateCommand(CCmdUI* state)
{
    // Asks the same function as UpdateButtons, so the two ways of enabling a button cannot
    // disagree.
    state->Enable(IsCommandEnabled(state->m_nID) ? TRUE : FALSE);
}

CLineCmdBar::CLineCmdBar()
    : CLandXmlElement(nullptr)
{
    // Done in the constructor so that the icons are registered before ConfigureButtons hands their
    // numbers to the buttons.
    RegisterFigureToolIcons();
}

CLineCmdBar::~CLineCmdBar() = default;

void CLineCmdBar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
}

CToolButton* CLineCmdBar::GetButton(UINT id)
{
    switch (id) {
    case IDC_MAKE_CURRENT: return &m_makeCurrent;
    case IDC_REVERSE: return &m_reverse;
    case IDC_CHOOSE: return &m_choose;
    case IDC_PARTITION: return &m_partition;
    case IDC_FINISH: return &m_finish;
    case IDC_CLOSE_LINE: return &m_closeLine;
    case IDC_DELETE_SEGMENT: return &m_deleteSegment;
    case IDC_OFFSET: return &m_offset;
    case IDC_DRAW: return &m_draw;
    case IDC_DELETE_LINE: return &m_deleteLine;
    case IDC_CLOSE_TOOL: return &m_closeTool;
    case IDC_STAKE: return &m_stake;
    case IDC_CONVERT: return &m_convert;
    case IDC_ATTACH_DXF: return &m_attachDxf;
    case IDC_REPORT: return &m_report;
    default: return nullptr;
    }
}

// The figure is read from the selected node each time and not stored, so clearing m_selectedNode
// also clears the figure for every command.
FigureRecord* CLineCmdBar::SelectedFigure() const
{
    return m_selectedNode != nullptr ? m_selectedNode->figure : nullptr;
}

// Type 0 is the kind of figure the editing commands accept. DXF figures (type 6) and XML lines
// (type 7) fail this test, and so does an empty selection.
bool CLineCmdBar::IsOrdinary() const
{
    const FigureRecord* figure = SelectedFigure();
    return figure != nullptr && figure->figure_type == 0;
}

// ------------------------------------------------------------ the segment

CString CLineCmdBar::FormatMapMessage(const FigureNode* node)
{
    CString text;
    if (node == nullptr || node->next == nullptr || node->figure == nullptr)
        return text;
    // The start node alone does not tell the shape of a segment: the kind of arc or line is read
    // from the node after it.
    const FigureRecord* figure = node->figure;
    const FigureNode* next = node->next;
    // For a DXF figure the description holds the layer name, and the arc kind comes from arc_kind
    // instead of node_type. Types 6 and 7 return before the code and sequence label is built.
    if (figure->figure_type == 6) {
        const char* layer = figure->description;
        if (next->arc_kind == 2)
            text.Format(LoadFormatStr(22765, "3Pt Arc on DXF Layer:%s"), layer);
        else if (next->arc_kind == 1)
            text.Format(LoadFormatStr(22766, "Arc on DXF Layer:%s"), layer);
        else
            text.Format(LoadFormatStr(22767, "Line on DXF Layer:%s"), layer);
        return text;
    }
    if (figure->figure_type == 7)
        return LoadStr(22768, "XML Line");
    const CString label = MapLabel(figure);
    const FigureNode* after = next->next;
    // An arc takes three nodes: start, a point on the arc or its centre, and end. With label
    // "EP:4" and points 1, 2 and 3, the built-in texts give "3Pt Arc EP:4  1 thru 2 to 3" for a
    // point on the arc, "Arc EP:4  1 rad 2 to 3" for a centre, and "Line EP:4  1 to 2" for other
    // node types.
    switch (next->node_type) {
    case FigureNodeOnArc:
        if (after != nullptr)
            text.Format(LoadFormatStr(22770, "3Pt Arc %s  %s thru %s to %s"), label.c_str(), node->point.id,
                next->point.id, after->point.id);
        else
            text.Format(LoadFormatStr(22771, "Partial 3Pt Arc %s  %s thru %s"), label.c_str(), node->point.id,
                next->point.id);
        break;
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor:
        // An arc whose end node is missing names no end point.
        text.Format(LoadFormatStr(22772, "Arc %s  %s rad %s to %s"), label.c_str(), node->point.id, next->point.id,
            after != nullptr ? after->point.id : "?");
        break;
    default:
        text.Format(LoadFormatStr(22773, "Line %s  %s to %s"), label.c_str(), node->point.id, next->point.id);
        break;
    }
    return text;
}

// Clears only the text on the map; m_mapMessage keeps its value.
void CLineCmdBar::ClearMapMessage()
{
    SetMapHudText(CString());
}

// May run more than once: a button that already has a window is not attached again, but its icon
// and tooltip are set anew.
void CLineCmdBar::ConfigureButtons()
{
    for (const ButtonInfo& info : kButtons) {
        CToolButton* button = GetButton(info.id);
        // An MFC window object can be attached to one window only, so a second SubclassDlgItem on
        // the same button must be avoided.
        if (button->GetSafeHwnd() == nullptr && GetDlgItem(info.id) != nullptr)
            button->SubclassDlgItem(info.id, this);
        const CString tooltip = info.tooltipId != 0 ? CString(LoadStr(info.tooltipId, info.tooltip)) : CString();
        button->Configure(this, info.id, info.icon, tooltip, FALSE, FALSE, 0, FALSE);
    }
}

// Makes the segment that starts at the node the selection. A null node, or one without a next
// node, names no segment and is ignored, leaving the earlier selection and texts in place.
void CLineCmdBar::SetSegment(FigureNode* node)
{
    if (node == nullptr || node->next == nullptr)
        return;
    m_selectedNode = node;
    m_mapMessage = FormatMapMessage(node);
    SetMapHudText(m_mapMessage);
    // The flag is cleared even when the bar has no window yet. The second half of the test catches
    // that case, and a bar whose window was made later: a window exists but its close button is
    // not attached.
    if (g_buttonsUnconfigured || (GetSafeHwnd() && m_closeTool.GetSafeHwnd() == nullptr)) {
        g_buttonsUnconfigured = false;
        if (GetSafeHwnd())
            ConfigureButtons();
    }
    RefreshHighlight(false);
    // Escape closes the tool as its Close button does.
    m_escapeCommand = IDC_CLOSE_TOOL;
    // OnPaint lays the buttons out only when this and m_layoutPending are both set, so the next
    // paint after a selection places them, including the slot that depends on the figure type.
    m_keyboardHandling = 1;
    m_layoutPending = 1;
    // Must come before UpdateButtons, since the report button is enabled only when this text is
    // not empty.
    m_reportText = CFigureDatabase::FormatFigureReport(node);
    UpdateButtons();
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Drops the old highlight first, then marks the selected segment or, without a selection, the
// start of the current figure. With `clear` nothing is marked again. The map is redrawn in either
// case.
void CLineCmdBar::RefreshHighlight(bool clear)
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    if (figures != nullptr) {
        figures->HighlightActiveFigure(nullptr);
        if (!clear) {
            if (m_selectedNode != nullptr)
                figures->HighlightActiveFigure(m_selectedNode);
            else if (FigureRecord* current = figures->GetCurrentFigure())
                if (current->first_node != nullptr)
                    figures->HighlightActiveFigure(current->first_node);
        }
    }
    UpdateMapView();
}

// ------------------------------------------------------------- enabling

bool CLineCmdBar::IsCommandEnabled(UINT id) const
{
    const FigureRecord* figure = SelectedFigure();
    switch (id) {
    case IDC_CLOSE_TOOL:
        return true;
    // These work on a figure of any type, so DXF figures and XML lines can be offset and staked
    // too.
    case IDC_OFFSET:
    case IDC_STAKE:
        return m_selectedNode != nullptr;
    case IDC_ATTACH_DXF:
        return figure != nullptr && figure->figure_type == 6;
    case IDC_REPORT:
        return m_selectedNode != nullptr && !m_reportText.IsEmpty();
    case IDC_PARTITION: {
        // Also guards the next call: an ordinary figure implies that m_selectedNode is not null.
        if (!IsOrdinary())
            return false;
        const int type = CFigureDatabase::GetSegmentType(m_selectedNode);
        // Splines and three-point arcs cannot be partitioned; straight segments and arcs given by
        // their centre can.
        return type != FigureNodeSpline && type != FigureNodeOnArc;
    }
    case IDC_MAKE_CURRENT:
    case IDC_REVERSE:
    case IDC_CLOSE_LINE:
    case IDC_FINISH:
    case IDC_DELETE_SEGMENT:
    case IDC_DELETE_LINE:
    case IDC_CHOOSE:
    case IDC_CONVERT:
    case IDC_DRAW:
        return IsOrdinary();
    default:
        return false;
    }
}

// Has to be called after each change of the selection, the report text or the segment type.
// Buttons not yet attached to a window are skipped.
void CLineCmdBar::UpdateButtons()
{
    for (const ButtonInfo& info : kButtons) {
        CToolButton* button = GetButton(info.id);
        if (button->GetSafeHwnd())
            button->EnableWindow(IsCommandEnabled(info.id) ? TRUE : FALSE);
    }
}

BOOL CLineCmdBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A click carries BN_CLICKED, which is 0; a menu or accelerator command carries no control
    // handle, so lParam is 0. Other button notifications, such as a double click (5), have a
    // handle and go to the base class.
    if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        switch (id) {
        case IDC_CLOSE_TOOL: OnCloseTool(); return TRUE;
        case IDC_OFFSET: OnOffset(); return TRUE;
        case IDC_ATTACH_DXF: OnAttachDxf(); return TRUE;
        case IDC_PARTITION: OnPartition(); return TRUE;
        case IDC_MAKE_CURRENT: OnMakeCurrent(); return TRUE;
        case IDC_REVERSE: OnReverse(); return TRUE;
        case IDC_CLOSE_LINE: OnCloseLine(); return TRUE;
        case IDC_FINISH: OnFinish(); return TRUE;
        case IDC_DELETE_SEGMENT: OnDeleteSegment(); return TRUE;
        case IDC_DELETE_LINE: OnDeleteLine(); return TRUE;
        case IDC_CHOOSE: OnChoose(); return TRUE;
        case IDC_CONVERT: OnConvert(); return TRUE;
        case IDC_STAKE: OnStake(); return TRUE;
        case IDC_DRAW: OnDraw(); return TRUE;
        case IDC_REPORT: OnReport(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// ------------------------------------------------------------- commands

void CLineCmdBar::OnCloseTool()
{
    // Whether the selection lies on the current figure must be settled before m_selectedNode is
    // cleared below. Without a selection the answer is no and the highlight is removed.
    CFigureDatabase* figures = GetAppFigureDatabase();
    const bool current = figures != nullptr && m_selectedNode != nullptr
        && m_selectedNode->figure == figures->GetCurrentFigure();
    // The current line keeps its highlight: it marks where the crew codes.
    if (!current)
        RefreshHighlight(true);
    m_selectedNode = nullptr;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowLineToolbar(0, nullptr);
}

void CLineCmdBar::OnOffset()
{
    if (!IsCommandEnabled(IDC_OFFSET))
        return;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowStationOffsetToolbar(1, SelectedFigure());
}

void CLineCmdBar::OnAttachDxf()
{
    // Offered only while the selection is a temporary figure of a DXF entity.
    if (!IsCommandEnabled(IDC_ATTACH_DXF))
        return;
    theLandXmlDocument.GetDxfLayers()->AttachEntity(SelectedFigure());
}

void CLineCmdBar::OnPartition()
{
    if (!IsCommandEnabled(IDC_PARTITION))
        return;
    // Held in a local so that the partition toolbar gets this node whatever hiding the line
    // toolbar does to the selection.
    FigureNode* node = m_selectedNode;
    RefreshHighlight(true);
    if (CMainFrame* frame = GetAppMainFrame()) {
        frame->ShowLineToolbar(0, nullptr);
        frame->ShowLinePartitionToolbar(1, node);
    }
}

void CLineCmdBar::OnMakeCurrent()
{
    if (!IsCommandEnabled(IDC_MAKE_CURRENT))
        return;
    // The figure is set active before the topo toolbar takes it as its current line. The selected
    // segment stays the same.
    FigureRecord* figure = SelectedFigure();
    if (CFigureDatabase* figures = GetAppFigureDatabase())
        figures->SetFigureActive(figure, true);
    if (CKestrelwickApp* app = GetApp())
        app->GetTopoToolbar1()->UseFigureAsCurrentLine(figure);
    UpdateMapView();
}

void CLineCmdBar::OnReverse()
{
    if (!IsCommandEnabled(IDC_REVERSE))
        return;
    FigureRecord* figure = SelectedFigure();
    // Closed figures are not reversed. IsCommandEnabled does not look at the closed state, so it
    // is tested here.
    if (figure->closed != 0)
        return;
    if (CFigureDatabase* figures = GetAppFigureDatabase()) {
        // The selection follows the segment it named: after reversing it
        // starts at another node.
        FigureNode* moved = figures->ReverseFigure(figure, m_selectedNode);
        // Taken over only when it has a next node, which keeps the rule of SetSegment that a
        // selection names a whole segment.
        if (moved != nullptr && moved->next != nullptr)
            m_selectedNode = moved;
        // Both texts name the points in drawing order, so they are rebuilt after the direction
        // changes.
        m_mapMessage = FormatMapMessage(m_selectedNode);
        SetMapHudText(m_mapMessage);
        m_reportText = CFigureDatabase::FormatFigureReport(m_selectedNode);
    }
    RefreshHighlight(false);
    UpdateButtons();
}

void CLineCmdBar::OnCloseLine()
{
    if (!IsCommandEnabled(IDC_CLOSE_LINE))
        return;
    // The figure is closed before OnFinish puts its question; answering No leaves the status alone
    // but does not undo the closing.
    if (CFigureDatabase* figures = GetAppFigureDatabase())
        figures->CloseFigure(SelectedFigure());
    OnFinish();
    UpdateMapView();
}

void CLineCmdBar::OnFinish()
{
    if (!IsCommandEnabled(IDC_FINISH))
        return;
    CMessageDlg box(LoadStr(22780, "Finish Figure"));
    // Only an answer of 1 means Yes; any other result leaves the figure unchanged.
    if (box.AskYesNo(LoadStr(22781, "Change status to Finished?")) != 1)
        return;
    FigureRecord* figure = SelectedFigure();
    CFigureDatabase* figures = GetAppFigureDatabase();
    if (figures == nullptr)
        return;
    figures->SetFigureActive(figure, false);
    // Line mode is switched off only when the finished figure is the current one; finishing
    // another figure does not disturb the line being worked on.
    if (figure == figures->GetCurrentFigure())
        if (CKestrelwickApp* app = GetApp())
            app->SetLineMode(0);
}

void CLineCmdBar::OnDeleteSegment()
{
    if (!IsCommandEnabled(IDC_DELETE_SEGMENT))
        return;
    CMessageDlg box(LoadStr(22775, "Delete Segment?"));
    if (box.ConfirmBeforeLosing(LoadStr(22776, "Selected line segment will be deleted. Press OK to confirm")) == 0)
        return;
    // The selection is cleared before the deletion and the node kept in a local, so nothing that
    // runs during or after it can reach a deleted node through m_selectedNode.
    FigureNode* node = m_selectedNode;
    m_selectedNode = nullptr;
    if (CFigureDatabase* figures = GetAppFigureDatabase())
        figures->DeleteSegment(node);
    RefreshHighlight(true);
    // With no selection only the close button stays enabled, until SetSegment is called again.
    UpdateButtons();
}

void CLineCmdBar::OnDeleteLine()
{
    if (!IsCommandEnabled(IDC_DELETE_LINE))
        return;
    CFigureDatabase* figures = GetAppFigureDatabase();
    // The database both asks the user and deletes. When it answers false the selection is kept;
    // otherwise it is dropped before the highlight is refreshed, because its node belonged to the
    // deleted figure.
    if (figures == nullptr || !figures->ConfirmDeleteFigure(SelectedFigure()))
        return;
    m_selectedNode = nullptr;
    RefreshHighlight(true);
    UpdateButtons();
}

void CLineCmdBar::OnChoose()
{
    if (!IsCommandEnabled(IDC_CHOOSE))
        return;
    if (CFigureDatabase* figures = GetAppFigureDatabase()) {
        // SetSegment ignores a figure with no nodes or just one, so choosing such a figure keeps
        // the earlier selection.
        FigureRecord* chosen = nullptr;
        if (figures->ChooseFigureFromList(&chosen, 1) && chosen != nullptr)
            SetSegment(chosen->first_node);
    }
    RefreshHighlight(false);
}

void CLineCmdBar::OnConvert()
{
    if (!IsCommandEnabled(IDC_CONVERT))
        return;
    CMessageDlg box(LoadStr(22778, "Line Conversion"));
    if (box.AskBeforeLosing(LoadStr(22779,
            "Conversion of figures between lines and splines can produce irreversible results. Continue?"))
        != 1)
        return;
    FigureRecord* figure = SelectedFigure();
    if (CFigureDatabase* figures = GetAppFigureDatabase()) {
        // The figure's nodes decide the direction: one with spline nodes becomes lines, any other
        // becomes splines. The whole figure is converted, not just the selected segment.
        if (CFigureDatabase::HasSplineNodes(figure))
            figures->ConvertFigureToLines(figure);
        else
            figures->ConvertFigureToSplines(figure);
    }
    m_reportText = CFigureDatabase::FormatFigureReport(m_selectedNode);
    RefreshHighlight(false);
    // Needed because the partition command depends on the segment type, which the conversion
    // changes.
    UpdateButtons();
}

void CLineCmdBar::OnStake()
{
    if (!IsCommandEnabled(IDC_STAKE))
        return;
    // The segment's highlight is removed first; then the select-line toolbar gets the figure
    // before staking starts on it.
    RefreshHighlight(true);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->GetSelectLineToolbar()->SetChosenFigure(SelectedFigure());
    if (CKestrelwickApp* app = GetApp())
        if (CStakeController* staking = app->GetStakeController())
            staking->StakeLine(SelectedFigure(), 1);
}

void CLineCmdBar::OnDraw()
{
    if (!IsCommandEnabled(IDC_DRAW))
        return;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowDrawToolbar(1, nullptr, SelectedFigure());
}

void CLineCmdBar::OnReport()
{
    if (!IsCommandEnabled(IDC_REPORT))
        return;
    CReportViewerDlg viewer(this);
    // Shows the text as last stored and does not format it afresh, so a command that changes the
    // figure but keeps the selection must rebuild m_reportText.
    viewer.Run(CString("Line Tool"), m_reportText);
}

// --------------------------------------------------------------- layout

void CLineCmdBar::OnPaint()
{
    // The close button stands for all of them: once it has a window, ConfigureButtons has run and
    // Layout can move the buttons.
    if (m_layoutPending != 0 && m_keyboardHandling != 0 && m_closeTool.GetSafeHwnd() != nullptr)
        Layout();
    // The default handling validates the window; without it Windows would keep sending WM_PAINT.
    Default();
}

// Arranges two rows of seven buttons over the client area, using at most 400 pixels of its width.
void CLineCmdBar::Layout()
{
    CRect client;
    GetClientRect(&client);
    if (client.Width() > 400)
        client.right = client.left + 400;
    // Leaves one pixel between columns. The division drops a remainder, which the last button of
    // each row takes up: a width of 398 gives six buttons of 55 and a last one of 60.
    const int width = client.Width() / 7 - 1;
    const int height = client.Height() / 2 - 1;
    const int top = client.top + 1;
    const int bottom = top + height + 1;
    // The same test that enables the attach command. Every other type gets the convert button in
    // the shared slot, even where it is disabled, as for an XML line.
    const bool dxf = SelectedFigure() != nullptr && SelectedFigure()->figure_type == 6;
    auto row = [&](std::initializer_list<CToolButton*> buttons, int y, int h) {
        int x = client.left + 1;
        int i = 0;
        const int count = static_cast<int>(buttons.size());
        for (CToolButton* button : buttons) {
            // The last button reaches to one pixel before the right edge instead of using the
            // common width.
            const int w = i == count - 1 ? client.right - 1 - x : width;
            button->MoveWindow(x, y, w, h, TRUE);
            x += width + 1;
            ++i;
        }
    };
    row({ &m_makeCurrent, &m_finish, &m_reverse, &m_partition, &m_deleteSegment, &m_deleteLine, &m_closeLine },
        top, height);
    // The DXF attach and the convert button share one slot.
    CToolButton* shared = dxf ? &m_attachDxf : &m_convert;
    CToolButton* hidden = dxf ? &m_convert : &m_attachDxf;
    hidden->ShowWindow(SW_HIDE);
    shared->ShowWindow(SW_SHOW);
    // The second row is given the height that is left, so an odd pixel goes to it: a client height
    // of 45 makes the rows 21 high from 1 and 21 high from 23.
    row({ &m_choose, &m_draw, shared, &m_offset, &m_stake, &m_report, &m_closeTool }, bottom,
        client.bottom - 1 - bottom);
    // Without this each later paint would move all the buttons again; SetSegment asks for a new
    // layout.
    m_layoutPending = 0;
}
