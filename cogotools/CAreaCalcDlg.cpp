/*
 * Keeps a figure as an ordered list of nodes, sums its area and perimeter, and searches for end
 * points that give it a wanted area. An arc takes three nodes in a row (corner, arc node, corner),
 * and the summing, the drawing and the searches all read the list by that pattern. A figure has to
 * be summed by ComputeArea before Calculate will search on it. The searches move the end nodes in
 * the list itself, sum each trial and put the nodes back, leaving the result in two solution
 * points that can be drawn or saved.
 */
#include "cogotools/CAreaCalcDlg.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/SceneSegments.h"
#include "measure/CDlgEditPnts.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The search's station bound and its trial bound: a figure whose area does
// not answer to the moving node (two nodes, collinear sides) would
// otherwise be followed out for ever.
constexpr double kAreaStationLimit = 1000000.0;
constexpr long kAreaTrialLimit = 200000;
// Largest accepted gap between the wanted and the found area, in the area unit of the settings,
// since Calculate converts the target to that unit first.
constexpr double kAreaTolerance = 0.5;
// Largest accepted angle, in degrees, between the closing side and the wanted direction.
constexpr double kParallelTolerance = 0.0001;
// Step lengths of StepSearch, each a tenth of the one before. The search stops refining at index
// 6, so a change in their number has to be made there too.
constexpr double kAreaSteps[7] = { 100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 0.0001 };

// One entry of the unit list: `code` is stored with the entry and is what Calculate reads back as
// the unit of the wanted area.
struct AreaUnitItem {
    const char* text;
    UINT textId;
    int code;
};
constexpr AreaUnitItem kAreaUnitItems[6] = {
    { "Acres(US)", 30640, CUnitsSettings::kUnitUsAcre },
    { "Sq Feet(US)", 30641, CUnitsSettings::kUnitUsSquareFoot },
    { "Hectares", 30642, CUnitsSettings::kUnitHectare },
    { "Sq Meters", 30643, CUnitsSettings::kUnitSquareMetre },
    { "Acres(Intl)", 30644, CUnitsSettings::kUnitAcre },
    { "Sq Feet(Intl)", 30645, CUnitsSettings::kUnitSquareFoot },
};

// Both pages are in one template, and some controls share a place on purpose: the hinge list with
// the direction box, and Save Point with Save Point A. ArrangeControls shows one set at a time.
DialogTemplate MakeAreaCalcTemplate(UINT id, int cx, int cy)
{
    using D = CAreaCalcDlg;
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.AddItem("Button", "", D::IdPageCalculate, 4, 16, 70, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdPageDetermine, 76, 16, 70, 14, BS_OWNERDRAW | WS_TABSTOP);
    // Calculate Area page.
    t.AddItem("Button", "Calculate Area", D::IdCalculateGroup, 4, 34, cx - 8, 60, BS_GROUPBOX);
    t.AddItem("Static", "Area:", D::IdAreaLabel, 8, 46, 40, 10, SS_LEFT);
    t.AddItem("Static", "Undefined", D::IdArea1, 50, 46, cx - 58, 10, SS_LEFT);
    t.AddItem("Static", "", D::IdArea2, 50, 58, cx - 58, 10, SS_LEFT);
    t.AddItem("Static", "Perimeter:", D::IdPerimeterLabel, 8, 72, 40, 10, SS_LEFT);
    t.AddItem("Static", "", D::IdPerimeter, 50, 72, cx - 58, 10, SS_LEFT);
    // Determine Area page (moved onto the first page's place when shown).
    t.AddItem("Button", "Determine Area", D::IdDetermineGroup, 4, 34, cx - 8, 76, BS_GROUPBOX);
    // WS_GROUP starts the radio group here, so that choosing one method clears the other.
    t.AddItem("Button", "Hinge Method", D::IdHingeMethod, 8, 44, 62, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Parallel Method", D::IdParallelMethod, 72, 44, 66, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Static", "Area", D::IdWantedLabel, 8, 58, 30, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdWanted, 40, 57, 50, 12, edit);
    t.AddItem("ComboBox", "", D::IdUnit, 92, 57, 52, 80, list);
    t.AddItem("Static", "Hinge Point", D::IdHingeLabel, 8, 74, 40, 10, SS_LEFT);
    t.AddItem("ComboBox", "", D::IdHinge, 50, 73, 70, 60, list);
    t.AddItem("Static", "Direction", D::IdDirectionLabel, 8, 74, 40, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdDirection, 50, 73, 70, 12, edit);
    t.AddItem("Button", "", D::IdCalculate, 8, 88, 40, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdSavePoint, 50, 88, 40, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdSavePointA, 50, 88, 40, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdSavePointB, 92, 88, 40, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
DialogTemplate MakeAreaCalcLandscape() { return MakeAreaCalcTemplate(CAreaCalcDlg::IDD, 160, 120); }
DialogTemplate MakeAreaCalcPortrait() { return MakeAreaCalcTemplate(CAreaCalcDlg::IDD_PORTRAIT, 150, 150); }
KW_REGISTER_DIALOG_TEMPLATE(MakeAreaCalcLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeAreaCalcPortrait);

// Compares the plan position alone: two points at different heights or with different ids are
// still the same place when east and north each differ by less than a millionth.
bool SamePlace(const cogo_point_rec& a, const cogo_point_rec& b)
{
    return std::fabs(a.east - b.east) < 0.000001 && std::fabs(a.north - b.north) < 0.000001;
}

bool IsCentreArc(int kind)
{
    return kind == AreaNode::CentreShort || kind == AreaNode::CentreLong;
}

// The middle of the arc about `centre` from `start` to `end` as the arc
// element defines it (the map draws it so); false when there is no arc.
bool CentreArcMiddle(const cogo_point_rec& start, const AreaNode& centre, const cogo_point_rec& end, cogo_point_rec* middle)
{
    // The setup is not returned but held by the element functions: the end station and the point
    // below are read from it, so no other setup may come in between.
    if (!cogo_element_setup(1, centre.kind == AreaNode::CentreLong ? 1 : 0, 0.0, &start, nullptr, &centre.point,
            nullptr, &end))
        return false;
    *middle = start;
    // Stations run along the arc from its start, so half the end station is the middle: an arc 30
    // long is asked for its point at 15.
    return cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, middle) == 1
        && cogo_point_has_position(middle) != 0;
}

// The arc node's middle when its arc from `start` to `end` is a half
// circle, whose side only its definition can tell; null otherwise.
const cogo_point_rec* HalfCircleMiddle(const cogo_point_rec& start, const AreaNode& centre, const cogo_point_rec& end)
{
    if (!centre.hasMiddle || !IsCentreArc(centre.kind))
        return nullptr;
    // A quarter circle turns 90 and gets null, so callers treat it as a plain centre arc. At 180
    // both ways round are equally long and the centre cannot tell them apart, so the stored middle
    // decides; the same goes for a turn that cannot be computed.
    const double turn = cogo_angle_right(&start, &centre.point, &end);
    if (cogo_is_valid(turn) && std::fabs(turn) < 180.0 - 1e-9)
        return nullptr;
    return &centre.middle;
}

// The square unit and the large unit of an area unit's family.
void AreaFamily(int unit, int* square, int* large)
{
    // Either unit of a family gives the same pair, so hectares and square metres both show as
    // square metres and hectares. An unknown unit gives 0 for both.
    switch (unit) {
    case CUnitsSettings::kUnitSquareMetre:
    case CUnitsSettings::kUnitHectare:
        *square = CUnitsSettings::kUnitSquareMetre;
        *large = CUnitsSettings::kUnitHectare;
        return;
    case CUnitsSettings::kUnitSquareFoot:
    case CUnitsSettings::kUnitAcre:
        *square = CUnitsSettings::kUnitSquareFoot;
        *large = CUnitsSettings::kUnitAcre;
        return;
    case CUnitsSettings::kUnitUsSquareFoot:
    case CUnitsSettings::kUnitUsAcre:
        *square = CUnitsSettings::kUnitUsSquareFoot;
        *large = CUnitsSettings::kUnitUsAcre;
        return;
    default:
        *square = 0;
        *large = 0;
    }
}

// Runs as the dialog is constructed, so the layout follows the screen orientation at that moment;
// without an app it is the landscape one.
UINT AreaTemplateId()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape() ? CAreaCalcDlg::IDD : CAreaCalcDlg::IDD_PORTRAIT;
}

} // namespace

BEGIN_MESSAGE_MAP(CAreaCalcDlg, CXGDialog)
ON_BN_CLICKED(CAreaCalcDlg::IdPageCalculate, OnPageCalculate)
ON_BN_CLICKED(CAreaCalcDlg::IdPageDetermine, OnPageDetermine)
ON_BN_CLICKED(CAreaCalcDlg::IdHingeMethod, OnHingeMethod)
ON_BN_CLICKED(CAreaCalcDlg::IdParallelMethod, OnParallelMethod)
ON_CBN_SELCHANGE(CAreaCalcDlg::IdUnit, OnUnitChanged)
ON_CBN_SELCHANGE(CAreaCalcDlg::IdHinge, OnHingeChanged)
ON_EN_KILLFOCUS(CAreaCalcDlg::IdWanted, OnWantedLeave)
ON_EN_KILLFOCUS(CAreaCalcDlg::IdDirection, OnDirectionLeave)
ON_BN_CLICKED(CAreaCalcDlg::IdCalculate, OnCalculate)
ON_BN_CLICKED(CAreaCalcDlg::IdSavePoint, OnSavePoint)
ON_BN_CLICKED(CAreaCalcDlg::IdSavePointA, OnSavePointA)
ON_BN_CLICKED(CAreaCalcDlg::IdSavePointB, OnSavePointB)
ON_BN_CLICKED(CXGDialog::IdButton3, OnMapView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAreaCalcDlg::CAreaCalcDlg(CWnd* parent)
    : CXGDialog(AreaTemplateId(), parent)
{
    cogotool::RegisterCogoToolPictures();
    cogo_point_init(&m_solutionA);
    cogo_point_init(&m_solutionB);
}

CAreaCalcDlg::~CAreaCalcDlg() = default;

// The caption and button layout are set before the base class call, and the controls are attached
// after it, when their windows exist.
BOOL CAreaCalcDlg::OnInitDialog()
{
    SetCaption(LoadStr(20466, "Area Calculations"));
    SetHelpTopic("area.htm");
    SetButtonLayout(3);
    SetButton1(LoadStr(30646, "Define Area"));
    SetButton3(LoadStr(30647, "Map View"), 2712);
    CXGDialog::OnInitDialog();
    struct Button {
        CToolButton* button;
        UINT id;
        const char* label;
        const char* tip;
        UINT tipId;
        BOOL check;
    };
    const Button buttons[] = {
        { &m_pageCalculate, IdPageCalculate, "Calculate Area", "Switch to Calculate Area", 30648, TRUE },
        { &m_pageDetermine, IdPageDetermine, "Determine Area", "Switch to Determine Area", 30649, TRUE },
        { &m_calculate, IdCalculate, "Calculate", "Calculate Solution Points", 30650, FALSE },
        { &m_savePoint, IdSavePoint, "Save Point", "Save Hinge Point", 30651, FALSE },
        { &m_savePointA, IdSavePointA, "Save Point A", "Save Parallel Point A", 30652, FALSE },
        { &m_savePointB, IdSavePointB, "Save Point B", "Save Parallel Point B", 30653, FALSE },
    };
    for (const Button& b : buttons) {
        b.button->SubclassDlgItem(b.id, this);
        b.button->Configure(this, b.id, 0, LoadStr(b.tipId, b.tip).c_str(), b.check, FALSE, 0, FALSE);
        // The label's text id is the tip's plus 20, so 30648 has its label at 30668. New buttons
        // have to keep that distance.
        b.button->SetWindowText(LoadStr(b.tipId + 20, b.label));
    }
    m_wantedBox.SubclassDlgItem(IdWanted, this);
    m_wantedBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_directionBox.SubclassDlgItem(IdDirection, this);
    m_directionBox.SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection, nullptr);
    m_unitList.SubclassDlgItem(IdUnit, this);
    m_hingeList.SubclassDlgItem(IdHinge, this);
    m_unitList.ResetContent();
    for (const AreaUnitItem& item : kAreaUnitItems)
        m_unitList.AddItem(LoadStr(item.textId, item.text), item.code);
    CUnitsSettings* units = GetAppUnitsSettings();
    m_unitList.SelectValue(units != nullptr ? units->GetAreaUnit() : CUnitsSettings::kUnitSquareMetre, 1);
    m_nodes.clear();
    ClearSolution();
    // With no nodes this takes the undefined branch, which empties the hinge list and fills the
    // window for the first time.
    ComputeArea(false);
    return TRUE;
}

// Used here to write the texts out, through UpdateData(FALSE) in Refresh. What the user types is
// read from the boxes by the focus handlers instead.
void CAreaCalcDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdWanted, m_wantedText);
    DDX_Text(dx, IdArea1, m_area1Text);
    DDX_Text(dx, IdArea2, m_area2Text);
    DDX_Text(dx, IdPerimeter, m_perimeterText);
    DDX_Text(dx, IdDirection, m_directionText);
}

// An id that is not listed gets the button of Save Point B, so callers should pass just the six
// tool button ids.
CToolButton& CAreaCalcDlg::GetToolButton(UINT id)
{
    switch (id) {
    case IdPageCalculate: return m_pageCalculate;
    case IdPageDetermine: return m_pageDetermine;
    case IdCalculate: return m_calculate;
    case IdSavePoint: return m_savePoint;
    case IdSavePointA: return m_savePointA;
    default: return m_savePointB;
    }
}

// Marks the solution as gone without touching its points or the map; a solution already drawn
// stays there until the next full drawing.
void CAreaCalcDlg::ClearSolution()
{
    m_solution = 0;
}

// ---- the figure ---------------------------------------------------------------------------

void CAreaCalcDlg::AddSelection(
    const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* onArc, int kind)
{
    // One point alone adds one node of the given kind, two add a line, and three add an arc with
    // `onArc` between its ends. The area is not summed here: that takes a call of ComputeArea.
    if (first == nullptr)
        return;
    // Only nodes added after those drawn can be drawn by themselves.
    const size_t before = m_nodes.size();
    // Read before ClearSolution below, since a solution on the map has to be wiped by a full
    // drawing.
    bool redrawAll = m_drawnNodes != before || before == 0 || (m_page == PageDetermine && m_solution != 0);
    // A whole arc picked: its middle in the order it was drawn, before the
    // figure may take it the other way round.
    AreaNode arc;
    if (second != nullptr && onArc != nullptr && IsCentreArc(kind)) {
        arc.point = *onArc;
        arc.kind = kind;
        arc.hasMiddle = CentreArcMiddle(*first, arc, *second, &arc.middle);
    }
    if (second != nullptr && !m_nodes.empty()) {
        // A picked line that touches the end of the figure continues it
        // without a doubled corner, turned round when it ends there.
        const cogo_point_rec& last = m_nodes.back()->point;
        // With a figure A, B, the picked line C-B is turned to B-C, the old B is dropped and both
        // ends are added, giving A, B, C. Dropping a node that is already drawn means the map has
        // to be drawn anew.
        if (SamePlace(last, *first)) {
            m_nodes.pop_back();
            redrawAll = true;
        } else if (SamePlace(last, *second)) {
            std::swap(first, second);
            m_nodes.pop_back();
            redrawAll = true;
        }
    }
    // Each node is allocated by itself, so its address stays the same while the list grows.
    // m_drawnArcStart relies on this: it points into a node between two selections.
    auto add = [this](const cogo_point_rec* point, int nodeKind) {
        auto node = std::make_unique<AreaNode>();
        node->point = *point;
        node->kind = nodeKind;
        m_nodes.push_back(std::move(node));
    };
    if (second == nullptr) {
        add(first, kind);
    } else if (onArc == nullptr) {
        add(first, kind);
        add(second, kind);
    } else {
        add(first, AreaNode::Corner);
        add(onArc, kind);
        m_nodes.back()->middle = arc.middle;
        m_nodes.back()->hasMiddle = arc.hasMiddle;
        add(second, AreaNode::Corner);
    }
    // An arc picked by its points is defined in the order picked, once its
    // end is there.
    const size_t n = m_nodes.size();
    if (n >= 3 && m_nodes[n - 1]->kind == AreaNode::Corner && m_nodes[n - 3]->kind == AreaNode::Corner
        && IsCentreArc(m_nodes[n - 2]->kind) && !m_nodes[n - 2]->hasMiddle) {
        AreaNode& centre = *m_nodes[n - 2];
        // If the arc cannot be set up, hasMiddle stays false and HalfCircleMiddle leaves the arc
        // to be taken by its centre.
        centre.hasMiddle = CentreArcMiddle(m_nodes[n - 3]->point, centre, m_nodes[n - 1]->point, &centre.middle);
    }
    ClearSolution();
    if (redrawAll)
        DrawArea(false);
    else
        DrawAddedNodes();
}

// With A, arc node, B this drops B and the arc node and leaves A. An arc node still waiting for
// its end is dropped alone, as a corner stands before it.
void CAreaCalcDlg::RemoveLastSelection()
{
    if (m_nodes.empty())
        return;
    m_nodes.pop_back();
    // An arc goes with its end.
    if (!m_nodes.empty() && m_nodes.back()->kind != AreaNode::Corner)
        m_nodes.pop_back();
    ClearSolution();
    DrawArea(false);
}

// Turns round the last side only: A, B, C becomes A, C, B. An arc's stored middle needs no change,
// since it lies on the arc in either direction.
void CAreaCalcDlg::SwitchDirection()
{
    const size_t n = m_nodes.size();
    if (n < 2)
        return;
    if (m_nodes[n - 2]->kind == AreaNode::Corner || n < 3) {
        std::swap(m_nodes[n - 1], m_nodes[n - 2]);
    } else {
        // An arc: its two ends change places about the arc node.
        std::swap(m_nodes[n - 1], m_nodes[n - 3]);
    }
    DrawArea(false);
}

// As a trial it returns the sum, or cogo_no_value when there is none, and leaves the members and
// the window alone, so a search can call it thousands of times. Otherwise it stores the result,
// refreshes the window and reports a figure that has no area.
double CAreaCalcDlg::ComputeArea(bool trial)
{
    if (m_nodes.size() < 2) {
        if (trial)
            return 0.0;
        m_area = 0.0;
        m_perimeter = 0.0;
        m_defined = 0;
        FillHingeList();
        Refresh();
        return 0.0;
    }
    bool degenerateArc = false;
    // The sum is built up inside the area functions: begin, one call for each side, then end. Two
    // sums cannot be interleaved.
    cogo_area_begin(&m_nodes[0]->point);
    // Each pass looks back at the node before. For A, arc node M, B, the pass at M adds nothing
    // and the pass at B adds the whole arc. An arc node at the end of the list, with no end yet,
    // therefore adds no side.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        const AreaNode& before = *m_nodes[i - 1];
        const AreaNode& node = *m_nodes[i];
        if (before.kind == AreaNode::Corner) {
            if (node.kind == AreaNode::Corner)
                cogo_area_add_point(&node.point);
            continue;
        }
        if (i < 2) {
            continue; // an arc node with no corner before it
        }
        const cogo_point_rec& start = m_nodes[i - 2]->point;
        if (before.kind == AreaNode::OnArc) {
            // An arc point lying on either end fixes no circle. The fault is only noted here, so
            // that the walk still reaches cogo_area_end; the sum is then thrown away.
            if (SamePlace(start, before.point) || SamePlace(before.point, node.point))
                degenerateArc = true;
            cogo_area_add_3pt_arc(&before.point, &node.point);
        } else {
            // An arc of no radius adds no side at all: the figure would be
            // summed short of it.
            if (SamePlace(start, before.point) || SamePlace(before.point, node.point))
                degenerateArc = true;
            if (const cogo_point_rec* middle = HalfCircleMiddle(start, before, node.point))
                cogo_area_add_3pt_arc(middle, &node.point);
            else
                cogo_area_add_arc(&before.point, &node.point, before.kind == AreaNode::CentreLong ? 1 : 0);
        }
    }
    double area = 0.0, perimeter = 0.0;
    // Returns 0 when the figure could not be summed; `area` and `perimeter` count only when it
    // does not.
    const int summed = cogo_area_end(&area, &perimeter);
    if (trial)
        return summed != 0 && !degenerateArc ? area : cogo_no_value;
    // The sum over a figure that crosses itself adds its loops with their
    // turns (a figure of eight gives about 0): no area of the ground.
    const bool crosses = summed != 0 && cogo_area_crosses_itself() == 1;
    if (summed == 0 || degenerateArc || crosses) {
        m_area = 0.0;
        m_perimeter = 0.0;
        m_defined = 0;
        FillHingeList();
        Refresh();
        const CString message = crosses
            ? LoadStr(0, "The figure crosses itself: it has no area.")
            : LoadStr(30654, "The figure has an arc without a radius or a point without a position.");
        CMessageDlg(GetCaption(), this).ShowContinue(message);
        return cogo_no_value;
    }
    // The stored area has no sign, whichever way round the corners were picked.
    m_area = std::fabs(area);
    m_perimeter = perimeter;
    m_defined = 1;
    FillHingeList();
    Refresh();
    return m_area;
}

// Entry value 0 is the start and 1 the end, the same numbers m_hingeIndex holds. Refilling always
// goes back to the start, so a new sum drops an earlier choice. Without a window there is nothing
// to fill.
void CAreaCalcDlg::FillHingeList()
{
    if (m_hingeList.GetSafeHwnd() == nullptr)
        return;
    m_hingeList.ResetContent();
    if (m_defined != 0 && !m_nodes.empty()) {
        CString start, end;
        start.Format(LoadFormatStr(30655, "%s (Start)").c_str(), cogotool::PointId(m_nodes.front()->point).c_str());
        end.Format(LoadFormatStr(30656, "%s (End)").c_str(), cogotool::PointId(m_nodes.back()->point).c_str());
        m_hingeList.AddItem(start, 0);
        m_hingeList.AddItem(end, 1);
        m_hingeList.SetCurSel(0);
    }
    m_hingeIndex = 0;
}

// Draws the sides that end at node `from` or later; node 0 has no side before it, hence the lower
// bound of 1. `arcStart` carries an unfinished arc from call to call: once A and its arc node are
// drawn, a later call that finds the end B still knows that the arc starts at A.
void CAreaCalcDlg::DrawSides(CNDCModel* model, size_t from, const cogo_point_rec*& arcStart)
{
    for (size_t i = std::max<size_t>(from, 1); i < m_nodes.size(); ++i) {
        const AreaNode& before = *m_nodes[i - 1];
        const AreaNode& node = *m_nodes[i];
        if (before.kind == AreaNode::Corner) {
            if (node.kind == AreaNode::Corner)
                model->AddConstructionLine(&before.point, &node.point, 1, 1, 0);
            else
                arcStart = &before.point;
        } else if (arcStart != nullptr) {
            const cogo_point_rec* middle = HalfCircleMiddle(*arcStart, before, node.point);
            if (before.kind == AreaNode::OnArc || middle != nullptr)
                model->AddConstructionThreePointArc(
                    arcStart, middle != nullptr ? middle : &before.point, &node.point, 0, 1, 1, 0);
            else
                model->AddConstructionArc(
                    arcStart, &before.point, &node.point, before.kind == AreaNode::CentreLong ? 1 : 0, 1, 1, 0);
        }
    }
}

// Needs at least one node. The closing side is drawn on the Calculate page alone, and its key and
// owner are kept so that DrawAddedNodes can tell whether it is still on the map and take it off.
void CAreaCalcDlg::DrawFigureEnds(CNDCModel* model)
{
    m_closingKey = kSceneNoKey;
    if (m_page == PageCalculate && m_nodes.size() > 1)
        m_closingKey = model->AddConstructionLine(&m_nodes.back()->point, &m_nodes.front()->point, 1, 1, 0);
    m_closingOwner = m_closingKey != kSceneNoKey ? scene_show_owner(m_closingKey) : kSceneNoKey;
    model->AddImageMarker(&m_nodes.front()->point, 2742, 0, 1, LoadStr(30657, "Start").c_str(), 1);
    model->AddImageMarker(&m_nodes.back()->point, 2743, 0, 1, LoadStr(30658, "End").c_str(), 1);
}

void CAreaCalcDlg::DrawArea(bool clearOnly)
{
    // Zero means that nothing on the map can be added to, so the next selection is drawn in full.
    // It stays zero after a mere clearing and after a drawing with a solution.
    m_drawnNodes = 0;
    m_drawnArcStart = nullptr;
    m_closingKey = kSceneNoKey;
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearConstructionLines(0);
        model->ClearConstructionLines(1);
        model->ClearMarkers(0);
        model->ClearMarkers(1);
    }
    if (!clearOnly && model != nullptr && !m_nodes.empty()) {
        const cogo_point_rec* arcStart = nullptr;
        DrawSides(model, 1, arcStart);
        DrawFigureEnds(model);
        if (m_page == PageDetermine && m_solution != 0) {
            // For the hinge method m_solutionB is the hinge point itself, so this line is the new
            // closing side and just its moving end needs a marker.
            model->AddConstructionLine(&m_solutionA, &m_solutionB, 5, 1, 1);
            if (m_method == MethodHinge) {
                model->AddImageMarker(&m_solutionA, 1443, 1, 1, LoadStr(30659, "Solution").c_str(), 1);
            } else {
                model->AddImageMarker(&m_solutionA, 1443, 1, 1, LoadStr(30660, "Solution A").c_str(), 1);
                model->AddImageMarker(&m_solutionB, 1443, 1, 1, LoadStr(30661, "Solution B").c_str(), 1);
            }
        } else {
            m_drawnNodes = m_nodes.size();
            m_drawnArcStart = arcStart;
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CAreaCalcDlg::DrawAddedNodes()
{
    CNDCModel* model = GetAppMapModel();
    // Nothing usable is drawn, or there is no map model: the full drawing deals with both.
    if (model == nullptr || m_drawnNodes == 0) {
        DrawArea(false);
        return;
    }
    // The closing side and the end markers move to the new last node; the
    // sides drawn stay. Where the closing side is no longer the one drawn
    // (the construction lines were cleared by another tool), all is drawn.
    if (m_closingKey != kSceneNoKey) {
        if (scene_show_key_type(m_closingKey) == "invalid" || scene_show_owner(m_closingKey) != m_closingOwner) {
            DrawArea(false);
            return;
        }
        dp_delete_by_key(m_closingKey);
    }
    // As the whole drawing does: the end markers, and the markers of the
    // second kind (a solution's, the pending arc point's) go.
    model->ClearConstructionLines(1);
    model->ClearMarkers(0);
    model->ClearMarkers(1);
    // The number of nodes drawn is also the index of the first new one: with 3 drawn, the walk
    // starts at node 3 and draws the side from node 2 to it.
    DrawSides(model, m_drawnNodes, m_drawnArcStart);
    DrawFigureEnds(model);
    m_drawnNodes = m_nodes.size();
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ---- the searches ---------------------------------------------------------------------------

CAreaCalcDlg::MovingSide CAreaCalcDlg::SideOf(int node, int toward) const
{
    // `toward` is +1 when the side runs up the list to the node (the last
    // node), -1 when it runs down to it (the first node).
    MovingSide side;
    // For four nodes with the last one moving, `near` is node 2. If that is a corner, the side is
    // a line from it; if it is an arc node, the side is an arc that starts at node 1. The list
    // needs at least two nodes.
    side.node = node;
    side.start = m_nodes[node]->point;
    const int near = node - toward;
    const AreaNode& next = *m_nodes[near];
    if (next.kind != AreaNode::Corner && near - toward >= 0 && near - toward < static_cast<int>(m_nodes.size())) {
        side.fixed = m_nodes[near - toward]->point;
        side.arcNode = next.point;
        side.isArc = true;
        // These are the kinds cogo_element_setup takes: 0 a line, 1 an arc by its centre, 2 an arc
        // through a point.
        side.type = next.kind == AreaNode::OnArc ? 2 : 1;
        side.longWay = next.kind == AreaNode::CentreLong ? 1 : 0;
    } else {
        side.fixed = next.point;
        side.type = 0;
    }
    return side;
}

// Puts the moving node `station` along its side, measured from the fixed end; stations beyond its
// old place extend the side. The setup is repeated at each call, because a nested search sets up
// another side in between. It uses the place stored in `side`, not the node's present one, so the
// side stays the same while the node moves.
bool CAreaCalcDlg::Place(const MovingSide& side, double station)
{
    if (cogo_element_setup(side.type, side.longWay, 0.0, &side.fixed, nullptr, side.isArc ? &side.arcNode : nullptr,
            nullptr, &side.start)
        == 0)
        return false;
    cogo_point_rec& moving = m_nodes[side.node]->point;
    cogo_point_rec at = moving;
    if (cogo_element_point_at(station, 0.0, &at) == 0)
        return false;
    // Just the coordinates are taken over, so the node keeps its id and other fields. When false
    // is returned the node has not moved.
    moving.east = at.east;
    moving.north = at.north;
    moving.elevation = at.elevation;
    return true;
}

// Walks out from station 0 while the error falls, then goes back and repeats with a step a tenth
// as long, down to 0.0001. `evaluate` gives the error with the node in place, and `keep` is called
// for each accepted trial, so the last one kept is the best of the finest pass. The node itself is
// left wherever the last trial put it: the caller has to restore it.
template <class Evaluate, class Keep>
double CAreaCalcDlg::StepSearch(
    const MovingSide& side, bool strict, bool holdAtLength, Evaluate evaluate, Keep keep, bool* reachedLimit)
{
    double station = 0.0;
    int k = 0;
    // The first trial of each step length is accepted whatever its error. It lies before the best
    // station so far and is usually worse, so without this the finer pass would end at once.
    bool marked = true;
    double best = std::numeric_limits<double>::infinity();
    double length = std::numeric_limits<double>::infinity();
    // An arc may be followed only to its end when `holdAtLength` is set; for lines, and without
    // the flag, the length stays infinite. Holding needs `strict`: a station stuck at the end
    // gives the same error again, and counting that as better would run on to the trial limit.
    if (holdAtLength && side.isArc
        && cogo_element_setup(side.type, side.longWay, 0.0, &side.fixed, nullptr, &side.arcNode, nullptr, &side.start)
            != 0)
        length = cogo_element_length();
    if (reachedLimit != nullptr)
        *reachedLimit = false;
    for (long trial = 0;; ++trial) {
        if (trial >= kAreaTrialLimit || station > kAreaStationLimit) {
            if (reachedLimit != nullptr)
                *reachedLimit = true;
            break;
        }
        ++m_trials;
        if (!Place(side, station))
            break;
        const double error = evaluate();
        // NaN stands for a trial without a result and is never better. As a first trial it sets
        // the best error to infinity, so that any real error after it is accepted.
        const bool better = !std::isnan(error) && (strict ? error < best : error <= best);
        if (marked || better) {
            marked = false;
            best = std::isnan(error) ? std::numeric_limits<double>::infinity() : error;
            keep();
            station += kAreaSteps[k];
            if (station > length)
                station = length;
        } else if (k < 6) {
            // With the optimum at 237, station 200 is accepted and 300 is worse. The optimum may
            // lie on either side of 200, so the search goes back two steps to 100 and walks on by
            // 10. The bound at 0 keeps the node from passing the fixed end.
            station = std::max(0.0, station - 2.0 * kAreaSteps[k]);
            ++k;
            marked = true;
        } else {
            break;
        }
    }
    return best;
}

int CAreaCalcDlg::SearchHinge(double target)
{
    const int n = static_cast<int>(m_nodes.size());
    // The hinge stays and the other end moves: the last node for a hinge at the start, the first
    // node for one at the end.
    const int moving = m_hingeIndex == 0 ? n - 1 : 0;
    const MovingSide side = SideOf(moving, m_hingeIndex == 0 ? 1 : -1);
    const cogo_point_rec saved = m_nodes[moving]->point;
    cogo_point_rec best = saved;
    const double error = StepSearch(
        side, false, false,
        [&] {
            const double area = ComputeArea(true);
            // cogo_no_value is turned into NaN because StepSearch would otherwise take it for a
            // real area and compare it.
            return area == cogo_no_value ? std::numeric_limits<double>::quiet_NaN() : std::fabs(target - area);
        },
        [&] { best = m_nodes[moving]->point; }, nullptr);
    m_nodes[moving]->point = saved;
    // Written as a negation so that an infinite or NaN error, left by a search without any usable
    // trial, also counts as a failure.
    if (!(error <= kAreaTolerance))
        return 0;
    cogo_point_init(&m_solutionA);
    m_solutionA.east = best.east;
    m_solutionA.north = best.north;
    m_solutionA.elevation = best.elevation;
    // The fixed end is stored as the second point, which lets DrawArea draw the solution line in
    // the same way for both methods.
    m_solutionB = m_nodes[m_hingeIndex == 0 ? 0 : n - 1]->point;
    return 1;
}

// Two searches, one inside the other: each trial place of the first node starts a full search for
// the last node's place that makes the closing side parallel, and the area is summed for that
// pair. Both nodes are restored before the result is judged.
int CAreaCalcDlg::SearchParallel(double target)
{
    const int n = static_cast<int>(m_nodes.size());
    const MovingSide sideA = SideOf(0, -1);
    const MovingSide sideB = SideOf(n - 1, 1);
    const cogo_point_rec savedA = m_nodes[0]->point;
    const cogo_point_rec savedB = m_nodes[n - 1]->point;
    cogo_point_rec keptA = savedA, keptB = savedB;
    bool keptParallel = false;
    bool innerParallel = false;
    cogo_point_rec innerB = savedB;
    const double error = StepSearch(
        sideA, false, false,
        [&] {
            // Where along B's side the closing side runs in the direction.
            const cogo_point_rec placedA = m_nodes[0]->point;
            bool limit = false;
            // Strict and held at the arc's length, unlike the outer search: B may go no further
            // than the end of its arc, and an angle that stops improving ends the pass.
            const double angleError = StepSearch(
                sideB, true, true,
                [&] {
                    const cogo_point_rec& a = m_nodes[0]->point;
                    const cogo_point_rec& b = m_nodes[n - 1]->point;
                    // The side counts as parallel in either sense, so a wanted direction of 90 is
                    // met by a side that runs at 270.
                    return std::min(std::fabs(cogo_angle_difference(m_direction, cogo_azimuth(&a, &b))),
                        std::fabs(cogo_angle_difference(m_direction, cogo_azimuth(&b, &a))));
                },
                [&] { innerB = m_nodes[n - 1]->point; }, &limit);
            // The inner search ends on a rejected trial, so the last node has to be put on the
            // best place before the area is summed.
            m_nodes[0]->point = placedA;
            m_nodes[n - 1]->point = innerB;
            innerParallel = !limit && angleError <= kParallelTolerance;
            const double area = ComputeArea(true);
            return area == cogo_no_value ? std::numeric_limits<double>::quiet_NaN() : std::fabs(target - area);
        },
        [&] {
            keptA = m_nodes[0]->point;
            keptB = m_nodes[n - 1]->point;
            // StepSearch calls this straight after the evaluation, so the flag belongs to the very
            // pair of points kept with it.
            keptParallel = innerParallel;
        },
        nullptr);
    m_nodes[0]->point = savedA;
    m_nodes[n - 1]->point = savedB;
    // A matching area is not enough: the kept pair must also have met the direction, without its
    // inner search running into a limit.
    if (!(error <= kAreaTolerance) || !keptParallel)
        return 0;
    cogo_point_init(&m_solutionA);
    cogo_point_init(&m_solutionB);
    m_solutionA.east = keptA.east;
    m_solutionA.north = keptA.north;
    m_solutionA.elevation = keptA.elevation;
    m_solutionB.east = keptB.east;
    m_solutionB.north = keptB.north;
    m_solutionB.elevation = keptB.elevation;
    return 1;
}

// Works with the wanted area and direction stored when their boxes lost the focus, not with the
// text in the boxes. An undefined figure or missing settings end in the failure message. The
// solution is not drawn here; that is left to the next DrawArea.
int CAreaCalcDlg::Calculate()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    m_trials = 0;
    m_solution = 0;
    if (m_defined != 0 && m_nodes.size() >= 2 && units != nullptr) {
        const int unit = m_unitList.GetSafeHwnd() != nullptr ? m_unitList.GetSelectedValue() : units->GetAreaUnit();
        // The areas of the trials are compared in the unit of the settings: 2 Acres(US) with the
        // settings on US square feet become a target of 87,120.
        const double target = units->ConvertArea(m_wantedArea, unit > 0 ? unit : units->GetAreaUnit(),
            units->GetAreaUnit());
        CWaitCursor wait;
        m_solution = m_method == MethodHinge ? SearchHinge(target) : SearchParallel(target);
    }
    CMessageDlg(GetCaption(), this)
        .ShowContinue(m_solution != 0 ? LoadStr(30662, "Solution found.") : LoadStr(30663, "Failed to determine area."));
    Refresh();
    return m_solution;
}

void CAreaCalcDlg::SavePoint(int which)
{
    if (m_solution == 0)
        return;
    cogo_point_rec record = which == 0 ? m_solutionA : m_solutionB;
    // Link, status and id are cleared so that the point is offered as a new one; the second
    // solution point may carry the id of the hinge node it was copied from.
    record.link = 0;
    record.status = 0;
    std::memset(record.id, 0, sizeof record.id);
    CDlgEditPnts dialog(nullptr);
    // The same record goes to both calls, and it is written only if the user accepts the dialog.
    if (dialog.StorePoint(&record, CDlgEditPnts::FlagCalculated, nullptr, nullptr, CString()) == IDOK)
        dialog.WriteStoredRecord(&record);
}

// ---- the display ---------------------------------------------------------------------------

void CAreaCalcDlg::Refresh()
{
    // The figure can change while there is no window, so this does nothing then; OnInitDialog
    // brings the window up to date through ComputeArea.
    if (GetSafeHwnd() == nullptr)
        return;
    m_pageCalculate.SetCheck(m_page == PageCalculate ? TRUE : FALSE);
    m_pageDetermine.SetCheck(m_page == PageDetermine ? TRUE : FALSE);
    CheckRadioButton(IdHingeMethod, IdParallelMethod, m_method == MethodHinge ? IdHingeMethod : IdParallelMethod);
    CUnitsSettings* units = GetAppUnitsSettings();
    m_wantedText.Format("%.6f", m_wantedArea);
    m_directionText = units != nullptr ? units->FormatAngle(m_direction, 1, 0, 0, -1) : CString();
    if (m_defined != 0 && units != nullptr) {
        const int unit = units->GetAreaUnit();
        // With the settings on US acres, the first line shows US square feet and the second US
        // acres.
        int square = 0, large = 0;
        AreaFamily(unit, &square, &large);
        m_area1Text = units->FormatArea(m_area, unit, square);
        m_area2Text = units->FormatArea(m_area, unit, large);
        m_perimeterText = units->FormatDistance(m_perimeter, 0, 0, 0, units->DefaultDistancePrecision(0));
    } else {
        m_area1Text = LoadStr(30664, "Area Not Defined");
        m_area2Text.Empty();
        m_perimeterText = m_area1Text;
    }
    m_hingeList.EnableWindow(m_defined != 0);
    cogotool::EnableKeepingFocus(m_calculate, m_defined != 0);
    for (CToolButton* save : { &m_savePoint, &m_savePointA, &m_savePointB })
        cogotool::EnableKeepingFocus(*save, m_solution != 0);
    // The texts have to reach the controls before the repaint. UpdateWindow then paints at once
    // instead of waiting for the message loop, and OnPaint does any arranging still due.
    UpdateData(FALSE);
    RequestArrange();
    Invalidate(TRUE);
    UpdateWindow();
}

void CAreaCalcDlg::ArrangeControls()
{
    const std::vector<UINT> calculatePage = { IdCalculateGroup, IdAreaLabel, IdArea1, IdArea2, IdPerimeterLabel,
        IdPerimeter };
    const std::vector<UINT> determinePage = { IdDetermineGroup, IdHingeMethod, IdParallelMethod, IdWantedLabel,
        IdWanted, IdUnit, IdCalculate };
    const std::vector<UINT> hingeOnly = { IdHingeLabel, IdHinge, IdSavePoint };
    const std::vector<UINT> parallelOnly = { IdDirectionLabel, IdDirection, IdSavePointA, IdSavePointB };
    const bool determine = m_page == PageDetermine;
    cogotool::ShowControls(*this, calculatePage, !determine);
    cogotool::ShowControls(*this, determinePage, determine);
    // The sets for the two methods lie on top of each other, so at most one may be visible, and
    // none on the Calculate page.
    cogotool::ShowControls(*this, hingeOnly, determine && m_method == MethodHinge);
    cogotool::ShowControls(*this, parallelOnly, determine && m_method == MethodParallel);
    // Both pages at one place.
    std::vector<UINT> wholePage;
    // Relies on the ids from IdDetermineGroup to IdSavePointB being consecutive and belonging to
    // this page: a control given an id in between is moved along with it.
    for (UINT id = IdDetermineGroup; id <= IdSavePointB; ++id)
        wholePage.push_back(id);
    cogotool::MovePageOnto(*this, IdCalculateGroup, wholePage);
}

void CAreaCalcDlg::OnPaint()
{
    // The controls are put in place before the default painting, and the flag is cleared so that
    // ordinary repaints do not arrange them again.
    if (m_rearrange != 0) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        ArrangeControls();
        m_rearrange = 0;
    }
    Default();
}

// ---- commands ------------------------------------------------------------------------------

void CAreaCalcDlg::OnPageCalculate()
{
    m_page = PageCalculate;
    Refresh();
}

void CAreaCalcDlg::OnPageDetermine()
{
    m_page = PageDetermine;
    Refresh();
}

void CAreaCalcDlg::OnHingeMethod()
{
    m_method = MethodHinge;
    // The two methods give the solution points different meanings, so a result of the one cannot
    // be shown or saved under the other.
    ClearSolution();
    Refresh();
}

void CAreaCalcDlg::OnParallelMethod()
{
    m_method = MethodParallel;
    ClearSolution();
    Refresh();
}

void CAreaCalcDlg::OnUnitChanged()
{
    // The same number in another unit is another wanted area, so the solution no longer answers
    // it.
    ClearSolution();
    Refresh();
}

void CAreaCalcDlg::OnHingeChanged()
{
    const int value = m_hingeList.GetSelectedValue();
    m_hingeIndex = value == 1 ? 1 : 0;
    ClearSolution();
    Refresh();
}

void CAreaCalcDlg::OnWantedLeave()
{
    // The box shows the area to six decimals: left unedited, it keeps its digits.
    CString shown;
    shown.Format("%.6f", m_wantedArea);
    // An area of 0.12345678 is shown as 0.123457; reading that back merely because the focus
    // passed through would change the target.
    if (m_wantedBox.IsEditedFrom(shown))
        m_wantedArea = CUnitsSettings::ParseLeadingNumber(cogotool::BoxText(m_wantedBox));
    ClearSolution();
    Refresh();
}

void CAreaCalcDlg::OnDirectionLeave()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // The box shows the direction rounded: left unedited, it keeps its digits.
    const double direction = units != nullptr
        ? cogotool::ReadShownDirectionBox(m_directionBox, m_direction, units->FormatAngle(m_direction, 1, 0, 0, -1))
        : cogo_no_value;
    // Text that gives no valid direction leaves the old one in force, and Refresh writes that back
    // into the box.
    if (units != nullptr && cogo_is_valid(direction))
        m_direction = direction;
    Refresh();
}

void CAreaCalcDlg::OnCalculate()
{
    Calculate();
}

// The hinge method has one new point, kept as the first solution point, so this button and Save
// Point A store the same one.
void CAreaCalcDlg::OnSavePoint() { SavePoint(0); }
void CAreaCalcDlg::OnSavePointA() { SavePoint(0); }
void CAreaCalcDlg::OnSavePointB() { SavePoint(1); }

// Starts or continues picking: answer 1 empties the list, any other answer keeps the nodes so that
// new picks are added to them. The figure is redrawn before the dialog hides, so the map shows
// what picking goes on from.
void CAreaCalcDlg::OnOK()
{
    if (!m_nodes.empty()
        && CMessageDlg(GetCaption(), this)
                .AskBeforeLosing(LoadStr(30665, "Remove existing defined area before proceeding?"))
            == 1) {
        m_nodes.clear();
        ClearSolution();
    }
    DrawArea(false);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowAreaToolbar(1);
    HideModeless();
}

void CAreaCalcDlg::OnCancel()
{
    // Takes the drawing off the map but keeps the nodes, so the figure can be drawn again later.
    DrawArea(true);
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->PostCommand(CMainFrame::CmdReopenMenu);
}

void CAreaCalcDlg::OnMapView()
{
    // Drawn before the dialog gives way to the map, which is also how a solution just calculated
    // comes to be seen.
    DrawArea(false);
    HideModeless();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowCloseViewBar(1, this);
}
