/*
 * Runs the bar in which a line is chosen: a whole figure or DXF line, one segment of a figure, or
 * a straight line or arc set by point IDs. Map picks arrive in OnNotify and typed IDs in
 * OnPointBoxFocus; both end in DrawSelection, which sketches the choice, decides m_lineReady and
 * refreshes the information text and buttons. OK and Switch Direction do nothing until m_lineReady
 * is set. A switched figure is held as a separate preview until OK. Lines built by the bar are
 * kept in m_results until ReleaseLine or the destructor frees them.
 */
#include "mapview/CSelectLineToolbar.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/MapToolIcons.h"
#include "model/CCgPoint.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "surfaces/CDxfLayers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CSelectLineToolbar, CXGToolbar)

namespace {

// Key of the bar's sketch in the map model. Drawing and clearing must use the same key, or an old
// selection stays on the map after the bar has closed.
constexpr const char* kSelectLineSketch = "selectline";
// The figure_type of a DXF line's temporary figure. Such a figure is refused in segment mode, is
// copied on OK instead of being changed in place, and shows no point IDs in the information.
constexpr int kDxfFigure = 6;

// These are starting positions; Layout moves all the controls at the first paint. The information
// text shares the right-hand area with the point boxes (it spans x 70 to 310 of 312), which works
// because OnModeChange shows one group and hides the other.
DialogTemplate MakeSelectLineTemplate()
{
    DialogTemplate t;
    t.id = CSelectLineToolbar::IDD;
    t.cx = 312;
    t.cy = 54;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "Selection Mode", CSelectLineToolbar::IDC_LABEL_MODE, 1, 1, 66, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CSelectLineToolbar::IDC_MODE, 1, 11, 66, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Button", "Switch Direction", CSelectLineToolbar::IDC_SWITCH, 1, 24, 66, 13, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CSelectLineToolbar::IDC_OK, 1, 39, 27, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", CSelectLineToolbar::IDC_CANCEL, 30, 39, 37, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Line Type", CSelectLineToolbar::IDC_LABEL_TYPE, 70, 2, 40, 9, SS_LEFT);
    t.AddItem("Static", "Start Point", CSelectLineToolbar::IDC_LABEL_START, 70, 15, 40, 9, SS_LEFT);
    t.AddItem("Static", "End Point", CSelectLineToolbar::IDC_LABEL_END, 70, 28, 40, 9, SS_LEFT);
    t.AddItem("Static", "Arc Point", CSelectLineToolbar::IDC_LABEL_ARC, 70, 41, 40, 9, SS_LEFT);
    t.AddItem("ComboBox", "", CSelectLineToolbar::IDC_LINE_TYPE, 112, 1, 80, 60,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem("Edit", "", CSelectLineToolbar::IDC_START, 112, 14, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Edit", "", CSelectLineToolbar::IDC_END, 112, 27, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Edit", "", CSelectLineToolbar::IDC_ARC, 112, 40, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "", CSelectLineToolbar::IDC_INFO, 70, 1, 240, 52, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSelectLineTemplate);

// Without unit settings the length is printed unconverted with three decimals, so 2.5 becomes
// "2.500".
CString formatLength(double length)
{
    if (CUnitsSettings* u = GetAppUnitsSettings())
        return u->FormatDistance(length, 0, 0, 0, -1);
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", length);
    return text;
}

// The format must hold exactly one %s. The value goes in as c_str() because a class object cannot
// be read through a variable argument list.
CString formatLine(const CString& format, const CString& value)
{
    CString text;
    text.Format(format, value.c_str());
    return text;
}

// The bar's own figures are plain blocks that were never linked into the
// figures database nor drawn with keys: freeing them needs no database (the
// bar may outlive the project's).
void FreeOwnFigure(FigureRecord* figure)
{
    // The next pointer is read before the node is freed. A null figure skips the loop, and freeing
    // null does nothing, so callers need no test of their own.
    for (FigureNode* node = figure != nullptr ? figure->first_node : nullptr; node != nullptr;) {
        FigureNode* next = node->next;
        std::free(node);
        node = next;
    }
    std::free(figure);
}

// An empty text takes the prompt off the map again, which is how EndPickRouting uses it.
void setHud(const CString& text)
{
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(text.c_str(), 0);
}

} // namespace

// The map carries just painting and the state updates of the three buttons; their clicks are
// handled in OnCommand.
BEGIN_MESSAGE_MAP(CSelectLineToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CSelectLineToolbar::IDC_OK, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CSelectLineToolbar::IDC_CANCEL, OnUpdateOwnState)
ON_UPDATE_COMMAND_UI(CSelectLineToolbar::IDC_SWITCH, OnUpdateOwnState)
END_MESSAGE_MAP()

CSelectLineToolbar::CSelectLineToolbar() : CLandXmlElement(nullptr)
{
    RegisterMapToolIcons();
}

// Lines not yet released die with the bar, so a requester must not use one after that.
// m_chosenLine is not freed by itself: it is either in m_results already or belongs to the figures
// database or a DXF layer.
CSelectLineToolbar::~CSelectLineToolbar()
{
    FreeOwnFigure(m_preview);
    for (FigureRecord* figure : m_results)
        FreeOwnFigure(figure);
    m_results.clear();
}

// UpdateData(FALSE) writes these members to the controls and UpdateData(TRUE) overwrites them from
// there. Code that sets an ID member must therefore write it out before anything reads the boxes
// back.
void CSelectLineToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Text(dx, IDC_ARC, m_arcId);
    DDX_Text(dx, IDC_END, m_endId);
    DDX_Text(dx, IDC_START, m_startId);
    DDX_Text(dx, IDC_INFO, m_infoText);
    DDX_Text(dx, IDC_LABEL_ARC, m_arcLabel);
}

// Compares addresses without looking into the figure. A stored figure of the project that was
// chosen as it stands gives false, since the bar does not own it.
bool CSelectLineToolbar::HoldsLine(const FigureRecord* figure) const
{
    return figure != nullptr && std::find(m_results.begin(), m_results.end(), figure) != m_results.end();
}

// A figure the bar does not own is left alone, so a requester may pass whatever line it was given,
// and a stored figure is never freed here. m_chosenLine is cleared before the memory goes so that
// it cannot point at a freed block.
void CSelectLineToolbar::ReleaseLine(FigureRecord* figure)
{
    auto found = std::find(m_results.begin(), m_results.end(), figure);
    if (found == m_results.end())
        return;
    m_results.erase(found);
    if (m_chosenLine == figure)
        m_chosenLine = nullptr;
    FreeOwnFigure(figure);
}

void CSelectLineToolbar::ForgetProject()
{
    // The bar's own figures are copies and stay with it; a figure of the
    // project's database and the points go.
    m_chosenLine = nullptr;
    m_pickedSegment = nullptr;
    m_startId = m_endId = m_arcId = CString();
    m_startPoint = m_endPoint = m_arcPoint = nullptr;
    DropPreview();
}

// The controls are attached once, at the first call that finds a window. Later calls keep the last
// mode and line type but start with an empty selection, because OnModeChange clears it; lines
// handed out earlier stay in m_results.
void CSelectLineToolbar::Open()
{
    if (m_keyboardHandling == 0 && GetSafeHwnd()) {
        // Besides its own purpose this flag tells OnPointBoxFocus and OnPaint that the controls
        // are attached, and it keeps this block from subclassing them twice.
        m_keyboardHandling = 1;
        // Escape leaves the bar as its X does.
        m_escapeCommand = IDC_CANCEL;
        m_ok.SubclassDlgItem(IDC_OK, this);
        m_cancel.SubclassDlgItem(IDC_CANCEL, this);
        m_switch.SubclassDlgItem(IDC_SWITCH, this);
        m_ok.Configure(this, IDC_OK, 559, "", FALSE, FALSE, 0, FALSE);
        m_ok.SetIconId(559);
        m_cancel.Configure(this, IDC_CANCEL, 593, "", FALSE, FALSE, 0, FALSE);
        m_cancel.SetIconId(593);
        m_switch.Configure(this, IDC_SWITCH, 0, "", FALSE, FALSE, 0, FALSE);
        m_info.SubclassDlgItem(IDC_INFO, this);
        m_info.SetFontName("Courier New");
        // Small enough that a line of the information fits the portrait
        // screen's narrow column.
        m_info.SetFontHeight(9);
        m_modeList.SubclassDlgItem(IDC_MODE, this);
        m_lineTypeList.SubclassDlgItem(IDC_LINE_TYPE, this);
        // Each entry carries its enum value, and the code reads that value rather than the
        // position in the list, so the entries could be reordered without touching the mode logic.
        m_modeList.AddItem(LoadStr(32051, "Figure/DXF"), ModeFigure);
        m_modeList.AddItem(LoadStr(32052, "Figure Segment"), ModeSegment);
        m_modeList.AddItem(LoadStr(32053, "Define Points"), ModePoints);
        m_lineTypeList.AddItem(LoadStr(32054, "Straight"), TypeStraight);
        m_lineTypeList.AddItem(LoadStr(32055, "Arc(CW)"), TypeArcCw);
        m_lineTypeList.AddItem(LoadStr(32056, "Arc(CCW)"), TypeArcCcw);
        m_lineTypeList.AddItem(LoadStr(32057, "Arc(3Pnt)"), TypeArc3Point);
        const int actions = CPointIdEdit::ActionPointList | CPointIdEdit::ActionPointNew | CPointIdEdit::ActionKeyPad;
        m_startBox.SubclassDlgItem(IDC_START, this);
        m_endBox.SubclassDlgItem(IDC_END, this);
        m_arcBox.SubclassDlgItem(IDC_ARC, this);
        for (CPointIdEdit* box : {&m_startBox, &m_endBox, &m_arcBox})
            box->SetActions(actions, this);
    }
    if (m_modeList.GetSafeHwnd()) {
        m_modeList.SelectValue(m_mode, 0);
        m_lineTypeList.SelectValue(m_lineType, 0);
    }
    OnModeChange();
    OnLineTypeChange();
    ResolvePointIds();
}

// The frame is given this bar as its pick listener: mode 3 is asked for while figures or segments
// are wanted, mode 2 while a point box has the focus.
void CSelectLineToolbar::ListenForPicks(int pickMode)
{
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(pickMode, this);
}

// Takes the prompt away together with the listener, so the map does not go on asking for a pick
// that nobody would receive.
void CSelectLineToolbar::EndPickRouting()
{
    setHud(CString());
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(1, nullptr);
}

void CSelectLineToolbar::OnModeChange()
{
    // With no list window, or a selected value below ModeFigure, the previous mode stays in force.
    if (m_modeList.GetSafeHwnd() && m_modeList.GetSelectedValue() >= ModeFigure)
        m_mode = m_modeList.GetSelectedValue();
    const bool points = m_mode == ModePoints;
    if (m_mode == ModeFigure) {
        setHud(LoadStr(32071, "Select Figure"));
        ListenForPicks(3);
    } else if (m_mode == ModeSegment) {
        setHud(LoadStr(32072, "Select Figure Segment"));
        ListenForPicks(3);
    } else {
        // Point mode starts with no listener; picks begin when a point box gains the focus. This
        // has to run before the SetFocus below, or it would cancel the listener which that focus
        // change installs.
        EndPickRouting();
    }
    if (GetSafeHwnd()) {
        GetDlgItem(IDC_INFO)->ShowWindow(points ? SW_HIDE : SW_SHOW);
        for (UINT id : {IDC_LABEL_ARC, IDC_LABEL_START, IDC_LABEL_END, IDC_LABEL_TYPE, IDC_START, IDC_END, IDC_ARC,
                 IDC_LINE_TYPE})
            GetDlgItem(id)->ShowWindow(points ? SW_SHOW : SW_HIDE);
        // The focus change comes back through OnCommand to OnPointBoxFocus, which sets the prompt
        // and asks for point picks. The box is made visible first.
        if (points)
            m_startBox.SetFocus();
    }
    // A choice made in one mode means nothing in another, so all of it goes. The DrawSelection at
    // the end then finds nothing to draw, which clears the sketch and disables OK.
    m_chosenLine = nullptr;
    m_pickedSegment = nullptr;
    m_startId = m_endId = m_arcId = CString();
    m_startPoint = m_endPoint = m_arcPoint = nullptr;
    m_message = CString();
    DropPreview();
    if (GetSafeHwnd())
        UpdateData(FALSE);
    DrawSelection(0);
}

void CSelectLineToolbar::OnLineTypeChange()
{
    if (m_lineTypeList.GetSafeHwnd() && m_lineTypeList.GetSelectedValue() >= TypeStraight)
        m_lineType = m_lineTypeList.GetSelectedValue();
    // The third box changes its meaning with the type: the centre for the two directed arcs, a
    // point on the curve for the three-point arc. A straight line has no use for it, so the box is
    // disabled below.
    switch (m_lineType) {
    case TypeStraight: m_arcLabel = LoadStr(32073, "Arc Point"); break;
    case TypeArcCw: m_arcLabel = LoadStr(32074, "Center Point"); break;
    case TypeArcCcw: m_arcLabel = LoadStr(32075, "Center Point"); break;
    default: m_arcLabel = LoadStr(32076, "Arc Point"); break;
    }
    if (m_arcBox.GetSafeHwnd())
        m_arcBox.EnableWindow(m_lineType != TypeStraight);
    // The IDs stay: the points come back when they still name points.
    m_endPoint = m_arcPoint = nullptr;
    ResolvePointIds();
}

// Looks up the three points again from the ID members, not from the text in the boxes. An ID that
// no longer names a point is emptied along with its pointer, without a message, so that ID and
// pointer agree afterwards; OnPointBoxFocus, in contrast, leaves an unknown ID in its box. Ends by
// redrawing the selection.
void CSelectLineToolbar::ResolvePointIds()
{
    CUnitsSettings* u = GetAppUnitsSettings();
    struct Box {
        CString* id;
        CCgPoint** point;
    };
    for (Box box : {Box {&m_startId, &m_startPoint}, Box {&m_endId, &m_endPoint}, Box {&m_arcId, &m_arcPoint}}) {
        CCgPoint* point = *box.point;
        if (u != nullptr && !box.id->IsEmpty() && u->LookupPoint(*box.id, &point, 0) == 1 && point != nullptr) {
            *box.point = point;
        } else {
            *box.id = CString();
            *box.point = nullptr;
        }
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
    DrawSelection(0);
}

// The box number runs from 1 to 3 for start, end and arc point, so the arrays are indexed with box
// - 1. Gaining the focus directs map picks to that box; losing it reads the typed ID and looks it
// up. OnNotify also calls the losing half to take over a picked point.
void CSelectLineToolbar::OnPointBoxFocus(int box, int gained)
{
    // The boxes can send focus messages while the controls are still being set up or while another
    // mode is active; those must not change the pick listener.
    if (m_mode != ModePoints || m_keyboardHandling == 0)
        return;
    if (gained) {
        static const UINT prompts[3] = {32077, 32078, 32079};
        static const char* texts[3] = {"Select Start Pnt", "Select End Pnt", "Select Arc Pnt"};
        setHud(LoadStr(prompts[box - 1], texts[box - 1]));
        ListenForPicks(2);
        m_activeBox = box;
        return;
    }
    CString* ids[3] = {&m_startId, &m_endId, &m_arcId};
    CCgPoint** points[3] = {&m_startPoint, &m_endPoint, &m_arcPoint};
    CPointIdEdit* boxes[3] = {&m_startBox, &m_endBox, &m_arcBox};
    // The old ID is kept before the boxes are read, so that merely passing through a box without
    // changing it does not push the focus onwards.
    const CString before = *ids[box - 1];
    if (GetSafeHwnd())
        UpdateData(TRUE);
    CString& id = *ids[box - 1];
    CCgPoint* point = nullptr;
    CUnitsSettings* u = GetAppUnitsSettings();
    if (u != nullptr && !id.IsEmpty() && u->LookupPoint(id, &point, 0) == 1 && point != nullptr) {
        // Forgetting the last unknown ID lets the same one be announced again if it is typed after
        // a good one.
        m_unknownSaid[box - 1] = CString();
        *points[box - 1] = point;
        DrawSelection(0);
        // Only a move the crew did not make elsewhere goes on to the next box.
        const HWND to = ::GetFocus();
        // The array counts from zero, so boxes[box] is the following box: leaving box 1 goes to
        // boxes[1], the end point. The third box has no follower.
        if (box < 3 && id != before && GetSafeHwnd() && (to == nullptr || to == boxes[box - 1]->GetSafeHwnd()))
            boxes[box]->SetFocus();
    } else {
        *points[box - 1] = nullptr;
        // An unknown ID is said once and stays in its box to be mended; the
        // focus goes where the crew sent it (the bar's X, a tap on the map),
        // never back by force, so the bar can always be closed.
        if (!id.IsEmpty() && id != m_unknownSaid[box - 1] && u != nullptr) {
            // Noted before the lookup that shows the message. Should that message move the focus
            // and bring control back here, the same ID is not announced a second time.
            m_unknownSaid[box - 1] = id;
            u->LookupPoint(id, &point, 1);
        }
        DrawSelection(0);
    }
}

// What the object pointer holds depends on word2 and must be settled before the cast. In the line
// modes, 2 means a DXF layer with the item's key in word1, and other values mean a figure node.
// Layers and points must be passed as the address of their CLandXmlElement base, because a cast
// from void* does not adjust the pointer.
void CSelectLineToolbar::OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2)
{
    if (code != 2382 || object == nullptr)
        return;
    if (m_mode == ModePoints) {
        auto* element = static_cast<CLandXmlElement*>(object);
        auto* point = word2 == 3 ? nullptr : dynamic_cast<CCgPoint*>(element);
        if (point == nullptr)
            return;
        CString* ids[3] = {&m_startId, &m_endId, &m_arcId};
        *ids[m_activeBox - 1] = point->GetName();
        // The name has to reach the box first: OnPointBoxFocus reads the boxes back into the
        // members and would otherwise replace it with the old text.
        if (GetSafeHwnd())
            UpdateData(FALSE);
        OnPointBoxFocus(m_activeBox, 0);
        return;
    }
    FigureNode* node = nullptr;
    if (word2 == 2) {
        // A DXF line: its temporary figure.
        auto* layer = dynamic_cast<CDxfAttach*>(static_cast<CLandXmlElement*>(object));
        FigureRecord* figure = layer != nullptr ? layer->MakeFigureFromGeometry(static_cast<int32_t>(word1)) : nullptr;
        node = figure != nullptr ? figure->first_node : nullptr;
    } else {
        node = static_cast<FigureNode*>(object);
    }
    if (node == nullptr || node->figure == nullptr)
        return;
    // A preview is the reverse of the previous pick, and ShownFigure prefers it to the chosen
    // line, so it would hide the new one if it stayed.
    DropPreview();
    m_pickedSegment = node;
    m_chosenLine = node->figure;
    m_message = CString();
    // The test covers the whole figure, so in segment mode a straight segment is refused too when
    // its figure has a spline elsewhere. Clearing the choice leaves m_lineReady at 0, and the
    // message takes the place of the figure's details.
    if (CFigureDatabase::HasSplineNodes(m_chosenLine)) {
        m_message = m_mode == ModeFigure
            ? LoadStr(32080, "Figures with splines are not permitted to be selected.")
            : LoadStr(32081, "Figures with splines are not permitted to be selected.");
        m_chosenLine = nullptr;
        if (m_mode == ModeSegment)
            m_pickedSegment = nullptr;
    }
    // The null test matters because the spline check above may just have dropped the line.
    if (m_mode == ModeSegment && m_chosenLine != nullptr && m_chosenLine->figure_type == kDxfFigure) {
        m_message = LoadStr(32082, "DXF segments are not permitted to be selected.");
        m_chosenLine = nullptr;
        m_pickedSegment = nullptr;
    }
    // No IDs are set in these modes; the call serves to redraw, which enables OK for an accepted
    // pick and puts a refusal into the information text.
    ResolvePointIds();
}

// While a reversal is pending the sketch and the information use the preview, so start and end
// point appear exchanged before anything is stored.
FigureRecord* CSelectLineToolbar::ShownFigure() const
{
    return m_preview != nullptr ? m_preview : m_chosenLine;
}

FigureNode* CSelectLineToolbar::ShownSegment() const
{
    return m_preview != nullptr ? m_previewSegment : m_pickedSegment;
}

// The flag, the copy and the segment inside the copy stand or fall together: m_previewSegment
// points into m_preview and would dangle without it.
void CSelectLineToolbar::DropPreview()
{
    m_reversePending = 0;
    FreeOwnFigure(m_preview);
    m_preview = nullptr;
    m_previewSegment = nullptr;
}

// The new figure is not entered in the database's list. The caller must put it into m_preview or
// m_results, since those are what the bar frees. Without an open project the answer is null.
FigureRecord* CSelectLineToolbar::MakeFigure()
{
    CFigureDatabase* database = GetAppFigureDatabase();
    return database != nullptr ? database->NewFigure() : nullptr;
}

void CSelectLineToolbar::AppendNode(FigureRecord* figure, const cogo_point_rec* point, int type)
{
    CFigureDatabase* database = GetAppFigureDatabase();
    FigureNode* node = database != nullptr ? database->NewNode(point, type) : nullptr;
    if (figure == nullptr || node == nullptr)
        return;
    node->figure = figure;
    // The node is linked both ways at the tail and numbered from the running count: with two nodes
    // present, the new one gets number 3.
    FigureNode* last = CFigureDatabase::GetLastNode(figure);
    if (last == nullptr)
        figure->first_node = node;
    else
        last->next = node, node->previous = last;
    node->node_number = ++figure->node_count;
}

// Builds an independent figure, so reversing or freeing the copy leaves the source untouched. It
// needs the figures database for its blocks and answers null without one.
FigureRecord* CSelectLineToolbar::CopyFigure(const FigureRecord* figure, bool reversed)
{
    FigureRecord* copy = MakeFigure();
    if (copy == nullptr || figure == nullptr)
        return copy;
    copy->figure_type = figure->figure_type;
    copy->code = figure->code;
    std::snprintf(copy->description, sizeof copy->description, "%s", figure->description);
    std::vector<const FigureNode*> nodes;
    for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
        nodes.push_back(node);
    // Example: the nodes A, B, centre C, D, with an arc from B to D, become D, C, B, A. The centre
    // still lies between the two ends of its arc and keeps its type.
    if (reversed)
        std::reverse(nodes.begin(), nodes.end());
    for (const FigureNode* node : nodes)
        AppendNode(copy, &node->point, node->node_type);
    // Reversed, every node that is not an arc's centre or middle point is a
    // line point (the old first node had no segment type of its own).
    if (reversed)
        for (FigureNode* node = copy->first_node; node != nullptr; node = node->next)
            if (node->node_type != FigureNodeArcCentre && node->node_type != FigureNodeArcCentreMajor &&
                node->node_type != FigureNodeOnArc)
                node->node_type = FigureNodeStraight;
    return copy;
}

// In point mode the IDs and points are exchanged at once, as nothing stored is affected. In the
// other modes each press toggles between the picked line and a reversed copy.
void CSelectLineToolbar::OnSwitchDirection()
{
    if (!m_lineReady)
        return;
    if (m_mode == ModePoints) {
        EndPickRouting();
        std::swap(m_startId, m_endId);
        std::swap(m_startPoint, m_endPoint);
        if (GetSafeHwnd())
            UpdateData(FALSE);
        ResolvePointIds();
        return;
    }
    // A picked figure is shown reversed; the stored one changes only on OK.
    const int pending = m_reversePending ? 0 : 1;
    FigureRecord* chosen = m_chosenLine;
    FigureNode* segment = m_pickedSegment;
    // This also zeroes m_reversePending, which is why the new state was worked out beforehand. On
    // a second press nothing more is built and the picked line shows again.
    DropPreview();
    if (pending && chosen != nullptr) {
        m_preview = CopyFigure(chosen, true);
        m_reversePending = 1;
        if (segment != nullptr && m_preview != nullptr) {
            // The segment that ran from the picked node now runs back from
            // its end node.
            FigureNode* end = CFigureDatabase::GetSegmentEndNode(segment);
            // A node at index k of n ends up at n - 1 - k in the reversed copy. With 5 nodes and a
            // segment from index 1 to 2, the end node lands at 5 - 1 - 2 = 2, and the node after
            // it is the old start, so the same segment is marked backwards.
            int endIndex = 0, index = 0;
            for (FigureNode* node = chosen->first_node; node != nullptr; node = node->next, ++index)
                if (node == end)
                    endIndex = index;
            const int count = CFigureDatabase::CountNodes(chosen);
            int i = 0;
            for (FigureNode* node = m_preview->first_node; node != nullptr; node = node->next, ++i)
                if (i == count - 1 - endIndex)
                    m_previewSegment = node;
        }
    }
    DrawSelection(0);
}

// Leaves the outcome in m_chosenLine. A stored figure chosen whole is handed over itself, reversed
// in place if asked; a DXF line, a segment or a line through points becomes a new figure owned by
// the bar.
void CSelectLineToolbar::OnOk()
{
    if (!m_lineReady)
        return;
    EndPickRouting();
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapModel() != nullptr)
        app->GetMapModel()->ClearSketch(kSelectLineSketch);
    CFigureDatabase* database = GetAppFigureDatabase();
    FigureRecord* result = nullptr;
    if (m_mode == ModeFigure) {
        if (m_chosenLine != nullptr && m_chosenLine->figure_type == kDxfFigure) {
            // A DXF line's figure belongs to its layer and goes with the next
            // pick: the requester gets a copy of its own.
            result = m_reversePending && m_preview != nullptr ? m_preview : CopyFigure(m_chosenLine, false);
            // The preview passes to the result, so its pointers are cleared here; otherwise the
            // DropPreview further down would free the line just handed out.
            if (result == m_preview)
                m_preview = nullptr, m_previewSegment = nullptr;
        } else if (m_reversePending && m_chosenLine != nullptr && database != nullptr) {
            CWaitCursor wait;
            database->ReverseFigure(m_chosenLine, nullptr);
        }
    } else if (m_mode == ModeSegment && m_pickedSegment != nullptr) {
        FigureNode* segment = m_pickedSegment;
        if (m_reversePending && database != nullptr && m_chosenLine != nullptr) {
            CWaitCursor wait;
            // Reversing changes which node the segment starts from, so work continues with the
            // node the database returns, not with the picked one.
            segment = database->ReverseFigure(m_chosenLine, m_pickedSegment);
        }
        result = MakeFigure();
        if (segment != nullptr && segment->next != nullptr && result != nullptr) {
            AppendNode(result, &segment->point, FigureNodeStraight);
            FigureNode* next = segment->next;
            const int type = next->node_type;
            // An arc is stored as start, centre or middle point, end, so it takes three nodes.
            // When the next node is an ordinary point the segment is straight and two nodes are
            // enough.
            if ((type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc) &&
                next->next != nullptr) {
                AppendNode(result, &next->point, type);
                AppendNode(result, &next->next->point, FigureNodeStraight);
            } else {
                AppendNode(result, &next->point, FigureNodeStraight);
            }
        }
    } else if (m_mode == ModePoints && m_startPoint != nullptr && m_endPoint != nullptr) {
        cogo_point_rec start, end, arc;
        // The arc record is filled only when an arc point exists, so all three start from an
        // initialised state.
        cogo_point_init(&start), cogo_point_init(&end), cogo_point_init(&arc);
        m_startPoint->ToCogoPoint(&start);
        m_endPoint->ToCogoPoint(&end);
        if (m_arcPoint != nullptr)
            m_arcPoint->ToCogoPoint(&arc);
        result = MakeFigure();
        AppendNode(result, &start, FigureNodeStraight);
        if (m_lineType == TypeArc3Point && m_arcPoint != nullptr) {
            AppendNode(result, &arc, FigureNodeOnArc);
        } else if ((m_lineType == TypeArcCw || m_lineType == TypeArcCcw) && m_arcPoint != nullptr) {
            // Which of the two arcs about the centre runs the asked way.
            const int direction =
                CFigureDatabase::GetArcDirection(&start, &arc, &end, m_lineType == TypeArcCw ? 0 : 1);
            AppendNode(result, &arc, direction == 0 ? FigureNodeArcCentre : FigureNodeArcCentreMajor);
        }
        AppendNode(result, &end, FigureNodeStraight);
    }
    // With no new figure, m_chosenLine keeps pointing at the stored one, which does not enter
    // m_results and so is not freed by the bar.
    if (result != nullptr) {
        // Earlier lines stay with their requesters until they let them go.
        m_results.push_back(result);
        m_chosenLine = result;
    }
    DropPreview();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowSelectLineToolbar(0, nullptr);
}

// A null m_chosenLine marks that no line was taken. Lines from earlier runs remain in m_results,
// as their requesters may still use them.
void CSelectLineToolbar::OnCancel()
{
    m_chosenLine = nullptr;
    m_pickedSegment = nullptr;
    // A switched direction that was not confirmed is forgotten.
    DropPreview();
    EndPickRouting();
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapModel() != nullptr)
        app->GetMapModel()->ClearSketch(kSelectLineSketch);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowSelectLineToolbar(0, nullptr);
}

// The one place that sets m_lineReady: it starts at 0 and becomes 1 only after something complete
// was drawn, so OK accepts just what the map shows. Each change of the selection must therefore
// end here. With clearOnly the sketch is removed and nothing is ready.
void CSelectLineToolbar::DrawSelection(int clearOnly)
{
    m_lineReady = 0;
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr ? app->GetMapModel() : nullptr;
    CMainFrame* frame = GetAppMainFrame();
    if (model != nullptr) {
        model->ClearSketch(kSelectLineSketch);
        if (!clearOnly && frame != nullptr && frame->GetToolbarMode() == 10) {
            const SceneKey sketch = model->ResetSketch(kSelectLineSketch);
            CFigureDatabase* database = GetAppFigureDatabase();
            if (m_mode == ModeFigure && ShownFigure() != nullptr && database != nullptr) {
                database->DrawFigure(ShownFigure(), model->CreateStyledSubsegment(sketch, 1, "----", 2), true);
                m_lineReady = 1;
            } else if (m_mode == ModeSegment && ShownSegment() != nullptr && database != nullptr) {
                database->DrawSegment(ShownSegment(), model->CreateStyledSubsegment(sketch, 1, "----", 2), true);
                m_lineReady = 1;
            } else if (m_mode == ModePoints && m_startPoint != nullptr && m_endPoint != nullptr) {
                cogo_point_rec start, end, arc;
                m_startPoint->ToCogoPoint(&start);
                m_endPoint->ToCogoPoint(&end);
                // A straight line is ready with two points; the arc types also need the third and
                // stay not ready until it is known.
                if (m_lineType == TypeStraight) {
                    model->InsertStyledLineBetweenCgPoints(sketch, m_startPoint, m_endPoint, 1, "----", 2, 1);
                    m_lineReady = 1;
                } else if (m_arcPoint != nullptr) {
                    m_arcPoint->ToCogoPoint(&arc);
                    if (m_lineType == TypeArc3Point) {
                        model->InsertDirectedArc(sketch, &start, &end, &arc, 1, "----", 2, 1);
                    } else {
                        model->InsertArrowArc(sketch, &start, &end, &arc, m_lineType == TypeArcCw ? 0 : 1, 1, "----",
                            2, 1);
                        model->InsertStyledLine(sketch, &arc, &start, 5, "----", 1, 0);
                        model->InsertStyledLine(sketch, &arc, &end, 5, "----", 1, 0);
                    }
                    m_lineReady = 1;
                }
            }
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
    UpdateInfoText();
}

// Composes the text from what is shown, so a pending reversal swaps the listed end points. A
// refusal message suppresses the details, and in point mode the text holds only the message.
// Writing it out before UpdateButtons completes the refresh begun by DrawSelection.
void CSelectLineToolbar::UpdateInfoText()
{
    CString text;
    const FigureRecord* figure = ShownFigure();
    const bool dxf = figure != nullptr && figure->figure_type == kDxfFigure;
    if (m_mode == ModeFigure) {
        text = LoadStr(32059, "Figure Information\n");
        if (figure != nullptr && m_message.IsEmpty()) {
            text += formatLine(LoadStr(32061, "Source:    %s\n"), dxf ? LoadStr(32060, "DXF") : LoadStr(32058, "User"));
            if (!dxf) {
                const FigureNode* last = CFigureDatabase::GetLastNode(figure);
                text += formatLine(LoadStr(32062, "Start Pnt: %s\n"), figure->first_node ? figure->first_node->point.id : "");
                text += formatLine(LoadStr(32063, "End Pnt:   %s\n"), last ? last->point.id : "");
            }
            text += formatLine(LoadStr(32064, "Length:    %s\n"), formatLength(CFigureDatabase::GetFigureLength(figure, true)));
        }
    } else if (m_mode == ModeSegment) {
        text = LoadStr(32065, "Segment Information\n");
        const FigureNode* segment = ShownSegment();
        if (segment != nullptr && m_message.IsEmpty()) {
            text += formatLine(LoadStr(32067, "Source:    %s\n"), dxf ? LoadStr(32066, "DXF") : LoadStr(32058, "User"));
            if (!dxf) {
                const FigureNode* end = CFigureDatabase::GetSegmentEndNode(segment);
                text += formatLine(LoadStr(32068, "Start Pnt: %s\n"), segment->point.id);
                text += formatLine(LoadStr(32069, "End Pnt:   %s\n"), end ? end->point.id : "");
            }
            text += formatLine(LoadStr(32070, "Length:    %s\n"), formatLength(CFigureDatabase::GetSegmentLength(segment, true)));
        }
    }
    if (m_reversePending && m_message.IsEmpty() && m_mode != ModePoints)
        text += LoadStr(32083, "Reversed on OK\n");
    text += m_message;
    m_infoText = text;
    if (GetSafeHwnd())
        UpdateData(FALSE);
    UpdateButtons();
}

void CSelectLineToolbar::UpdateButtons()
{
    if (!GetSafeHwnd() || !m_ok.GetSafeHwnd())
        return;
    // Changing the enabled state can shift the focus, for instance when the focused button is
    // disabled. The window that had it gets it back, so typing in a point box is not interrupted.
    HWND focus = ::GetFocus();
    m_ok.EnableWindow(m_lineReady);
    m_switch.EnableWindow(m_lineReady);
    m_cancel.EnableWindow(TRUE);
    if (focus != nullptr && ::GetFocus() != focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

BOOL CSelectLineToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const int boxes[3] = {IDC_START, IDC_END, IDC_ARC};
    // Focus messages of the point boxes are turned into box numbers 1 to 3 here; their other
    // notifications go on to the base class.
    for (int i = 0; i < 3; ++i)
        if (static_cast<int>(id) == boxes[i] && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
            OnPointBoxFocus(i + 1, code == EN_SETFOCUS);
            return TRUE;
        }
    if (id == IDC_MODE || id == IDC_LINE_TYPE) {
        if (code == CBN_SELCHANGE) {
            if (id == IDC_MODE)
                OnModeChange();
            else
                OnLineTypeChange();
        } else if (code == CBN_SETFOCUS && m_mode == ModePoints) {
            // Once the focus moves to one of the lists, a tap on the map must no longer fill the
            // point box that was active last.
            EndPickRouting();
        }
        return TRUE;
    }
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_OK: OnOk(); return TRUE;
        case IDC_CANCEL: OnCancel(); return TRUE;
        case IDC_SWITCH: OnSwitchDirection(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CSelectLineToolbar::OnPaint()
{
    // The paint object is created even when there is nothing to arrange, since it validates the
    // window; without it Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (m_keyboardHandling && (m_layoutPending || m_rearrange) && m_ok.GetSafeHwnd())
        Layout();
}

// Works in pixels. With a row of 20 the left column has its tops at 1, 22, 43 and 64, and the four
// field rows at 1 + i * 21 fall on the same lines. The fields start at x 162, or at 182 in
// landscape.
void CSelectLineToolbar::Layout()
{
    CRect client;
    GetClientRect(&client);
    const int width = std::min(client.Width(), 400);
    const int right = client.left + width;
    const int row = std::max(m_modeList.GetSafeHwnd() ? 20 : 16, 16);
    const int labelLeft = 101 + (GetApp() != nullptr && GetApp()->IsLandscape() ? 20 : 0);
    const int fieldLeft = labelLeft + 61;
    // The lower bound keeps the width positive on a very narrow window. At 240 pixels in portrait
    // the fields get 240 - 162 - 1 = 77.
    const int fieldWidth = std::max(right - fieldLeft - 1, 10);
    GetDlgItem(IDC_LABEL_MODE)->MoveWindow(1, 1, 100, row);
    // The height of five rows takes in the list that drops down, not just the closed box; the line
    // type list below is sized the same way.
    m_modeList.MoveWindow(1, 2 + row, 100, row * 5);
    m_switch.MoveWindow(1, 3 + 2 * row, 100, row);
    const int lastTop = 4 + 3 * row;
    const int lastHeight = std::max(client.bottom - 1 - lastTop, row);
    m_ok.MoveWindow(1, lastTop, 41, lastHeight);
    m_cancel.MoveWindow(43, lastTop, 58, lastHeight);
    const UINT labels[4] = {IDC_LABEL_TYPE, IDC_LABEL_START, IDC_LABEL_END, IDC_LABEL_ARC};
    CWnd* fields[4] = {&m_lineTypeList, &m_startBox, &m_endBox, &m_arcBox};
    for (int i = 0; i < 4; ++i) {
        GetDlgItem(labels[i])->MoveWindow(labelLeft, 1 + i * (row + 1), 60, row);
        fields[i]->MoveWindow(fieldLeft, 1 + i * (row + 1), fieldWidth, i == 0 ? row * 5 : row);
    }
    GetDlgItem(IDC_INFO)->MoveWindow(labelLeft, 1, std::max(right - labelLeft - 1, 10), client.Height() - 2);
    // With both flags cleared, later paints leave the controls alone until a new arrangement is
    // asked for.
    m_layoutPending = 0;
    m_rearrange = 0;
}
