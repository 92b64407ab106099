/*
 * Works out the direction and distance, or the arc elements, between stored points and shows them
 * as a one-line summary, a text report and a map sketch. Typed and picked names pass through
 * OnBoxLeave to ProcessPoints, which turns a complete set of boxes into a course and then rebuilds
 * reports, sketch and buttons. The chain lives in m_nodes: the first node is just the starting
 * point, and a later node is the course from the node before it. Traverse mode lets the chain
 * grow, radial mode keeps the start and one course. Boxes are read and written once Open has bound
 * the controls, and their focus events count from the first layout on.
 */
#include "cogotools/CInverseToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_arc3.h"
#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/scene/SceneSegments.h"
#include "model/CCgPoint.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/ReportViewerDlg.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CInverseToolbar, CXGToolbar)

namespace {

// Names the sketch when it is cleared or reset, and is also the ending SketchIsCurrent looks for
// in the segment name, so both uses must keep sharing this constant.
constexpr const char* kInverseSketch = "inversetoolbar";

// The positions here are only starting values, because Layout moves the controls to fit the client
// area. That is why the Start and Center labels can share the same corner: the arc label and box
// are hidden for a straight course.
DialogTemplate MakeInverseToolbarTemplate()
{
    using B = CInverseToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 200;
    t.cy = 48;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Inverse Tool", B::IDC_INFO, 1, 1, 180, 10, SS_LEFT);
    t.AddItem("Button", "", B::IDC_REPORT, 184, 1, 14, 12, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Start Pnt", B::IDC_START_LABEL, 1, 16, 48, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_START, 50, 14, 48, 12, edit);
    t.AddItem("Static", "Center", B::IDC_ARC_LABEL, 1, 16, 30, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_ARC, 32, 14, 30, 12, edit);
    t.AddItem("Static", "End Pnt", B::IDC_END_LABEL, 100, 16, 48, 9, SS_LEFT);
    t.AddItem("Edit", "", B::IDC_END, 150, 14, 48, 12, edit);
    t.AddItem("ComboBox", "", B::IDC_MODE, 1, 30, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
    t.AddItem("ComboBox", "", B::IDC_SEGMENT, 63, 30, 60, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
    t.AddItem("Button", "", B::IDC_CLOSE, 125, 29, 73, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeInverseToolbarTemplate);

// A null point gives the freshly initialised record, so callers can pass a node's arcPoint without
// a test even for a straight course, where it is null.
cogo_point_rec inverseRecord(const CCgPoint* point)
{
    cogo_point_rec record;
    cogo_point_init(&record);
    if (point != nullptr)
        point->FillCogoPoint(&record);
    return record;
}

// The grid length of one ground unit: what a report written earlier was
// written with.
double inverseScale()
{
    return cogo_ground_to_grid(1.0);
}

// A ground length on the report's ground (pass 0) or grid (pass 1) part.
double inverseLength(int pass, double ground)
{
    return pass == 0 ? ground : cogo_ground_to_grid(ground);
}

// The angle from the back direction (the previous direction reversed) to
// the direction, in [0, 360): the first course's is its direction.
double inverseAngleRight(double previous, double direction)
{
    return cogo_normalize_azimuth(cogo_angle_difference(cogo_reverse_azimuth(previous), direction));
}

} // namespace

BEGIN_MESSAGE_MAP(CInverseToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CInverseToolbar::IDC_REPORT, OnUpdateReport)
ON_UPDATE_COMMAND_UI(CInverseToolbar::IDC_CLOSE, OnUpdateClose)
END_MESSAGE_MAP()

CInverseToolbar::CInverseToolbar() : CLandXmlElement(nullptr), m_infoText("Inverse Tool")
{
    cogotool::RegisterCogoToolPictures();
}

// The map model can already be gone when the bar is destroyed, so it is tested before the bar's
// own sketch is removed.
CInverseToolbar::~CInverseToolbar()
{
    if (CNDCModel* model = GetAppMapModel())
        model->ClearSketch(kInverseSketch);
}

// ---- opening ---------------------------------------------------------------------------------------

void CInverseToolbar::Open(CCgPoint* start)
{
    // A control may be subclassed only once, so m_configured guards this block when the bar is
    // opened again. Without a window it stays 0, and the methods that touch controls then return
    // early.
    if (GetSafeHwnd() != nullptr && m_configured == 0) {
        m_info.SubclassDlgItem(IDC_INFO, this);
        m_reportButton.SubclassDlgItem(IDC_REPORT, this);
        m_reportButton.Configure(this, IDC_REPORT, 2888, "", FALSE, FALSE, 0, FALSE);
        m_reportButton.SetIconId(2888);
        m_close.SubclassDlgItem(IDC_CLOSE, this);
        m_close.Configure(this, IDC_CLOSE, 595, LoadStr(29980, "Close Inverse Tool").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SetIconId(595);
        m_startLabel.SubclassDlgItem(IDC_START_LABEL, this);
        m_arcLabel.SubclassDlgItem(IDC_ARC_LABEL, this);
        m_endLabel.SubclassDlgItem(IDC_END_LABEL, this);
        m_startBox.SubclassDlgItem(IDC_START, this);
        m_arcBox.SubclassDlgItem(IDC_ARC, this);
        m_endBox.SubclassDlgItem(IDC_END, this);
        m_modeList.SubclassDlgItem(IDC_MODE, this);
        m_segmentList.SubclassDlgItem(IDC_SEGMENT, this);
        m_escapeCommand = IDC_CLOSE;
        m_configured = 1;
    }
    // The lists are emptied and filled again on a later opening, since adding to the old content
    // would double the entries.
    if (m_configured != 0) {
        m_modeList.ResetContent();
        m_modeList.AddItem(LoadStr(29981, "Traverse"), ModeTraverse);
        m_modeList.AddItem(LoadStr(29982, "Radial"), ModeRadial);
        m_modeList.SelectValue(m_mode, 1);
        m_segmentList.ResetContent();
        m_segmentList.AddItem(LoadStr(29983, "Straight"), SegmentStraight);
        m_segmentList.AddItem(LoadStr(29984, "Arc(CW)"), SegmentArcCw);
        m_segmentList.AddItem(LoadStr(29985, "Arc(CCW)"), SegmentArcCcw);
        m_segmentList.AddItem(LoadStr(29986, "Arc(3Pnt)"), SegmentArc3Pnt);
        m_segmentList.SelectValue(SegmentStraight, 1);
        for (CPointIdEdit* box : {&m_startBox, &m_arcBox, &m_endBox})
            box->SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointList, this);
    }
    m_segmentType = SegmentStraight;
    if (CNDCModel* model = GetAppMapModel())
        model->ClearSketch("*");
    m_nodes.clear();
    m_startText = m_arcText = m_endText = CString();
    m_start = m_end = m_arc = nullptr;
    m_directionText = m_distanceText = CString();
    m_lastReport = CString();
    m_infoText = LoadStr(29987, "Inverse Tool");
    if (start != nullptr) {
        m_startText = start->GetName();
        m_start = start;
    }
    m_keyboardHandling = 1;
    m_needLayout = 1;
    // Until Layout sets this again, OnBoxFocus and OnBoxLeave return at once. The focus changes
    // made further down therefore neither start a map pick nor process half-filled boxes.
    m_laidOut = 0;
    // The members were just reset, so they are written to the boxes before anything can read the
    // boxes back and bring in text of the previous run.
    WriteBoxes();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
    if (start != nullptr)
        ProcessPoints();
    else if (m_configured != 0)
        m_startBox.SetFocus();
    UpdateButtons();
}

// ---- processing ------------------------------------------------------------------------------------

bool CInverseToolbar::Resolve(const CString& text, CCgPoint** point, int message)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || text.IsEmpty())
        return false;
    // The lookup works on a copy, which keeps a failing call from altering the caller's pointer.
    CCgPoint* found = *point;
    if (units->LookupPoint(text, &found, message) != 1)
        return false;
    *point = found;
    return true;
}

// The node is owned by m_nodes, but its points are borrowed pointers that must stay valid as long
// as the node is in the chain; ForgetProject drops the nodes for that reason. An arc point left
// over from an earlier segment type is not kept on a straight course.
void CInverseToolbar::Append(int segmentType, CCgPoint* point, CCgPoint* arcPoint)
{
    auto node = std::make_unique<InverseNode>();
    node->segmentType = segmentType;
    node->point = point;
    node->arcPoint = segmentType == SegmentStraight ? nullptr : arcPoint;
    m_nodes.push_back(std::move(node));
}

// The first node is the radial centre point. Dropping what follows it lets the next radial course
// replace the previous one instead of continuing from it.
void CInverseToolbar::KeepFirstNodeOnly()
{
    if (m_nodes.size() > 1)
        m_nodes.resize(1);
}

// Turns the resolved boxes into chain nodes. Traverse example: start 1 and end 2 give the chain 1,
// 2 and move 2 into the start box; end 3 then gives 1, 2, 3. Radial example: start 1 with end 2
// gives 1, 2, and end 3 then gives 1, 3 with 1 still as start. An arc type adds its course only
// once the arc box resolves too. Report, sketch and buttons are refreshed in every case.
void CInverseToolbar::ProcessPoints()
{
    bool refocus = false;
    CUnitsSettings* units = GetAppUnitsSettings();
    // Without a valid start no course can be attached, so the chain is emptied rather than left
    // hanging from a point that the box no longer names.
    if (!Resolve(m_startText, &m_start, 0)) {
        m_nodes.clear();
    } else if (m_mode == ModeTraverse) {
        // A traverse continues only from its last point. When the start box names another point,
        // the user has begun a new traverse and the chain starts over there.
        if (m_nodes.empty() || m_nodes.back()->point != m_start) {
            m_nodes.clear();
            // The type given to the first node has no effect: the report and the drawing of
            // courses both begin with the second node.
            Append(0, m_start, nullptr);
            refocus = true;
        }
        if (!Resolve(m_endText, &m_end, 0)) {
            // A local copy is used because the arc point is only being tested here; the end point
            // is still open, so nothing is appended, but the focus can move on.
            CCgPoint* arc = m_arc;
            if (Resolve(m_arcText, &arc, 0))
                refocus = true;
        } else if (m_segmentType == SegmentStraight || Resolve(m_arcText, &m_arc, 0)) {
            Append(m_segmentType, m_end, m_arc);
            // The end point becomes the next start, which also makes the test against the last
            // node hold on the next call. The end and arc boxes are emptied so that a repeated
            // call does not append the same course again.
            m_startText = m_endText;
            m_start = m_end;
            m_endText = m_arcText = CString();
            m_end = m_arc = nullptr;
            WriteBoxes();
            refocus = true;
        }
    } else {
        // In radial mode it is the first node that must match the start box, since the courses all
        // leave from there.
        if (m_nodes.empty() || m_nodes.front()->point != m_start) {
            m_nodes.clear();
            Append(0, m_start, nullptr);
            refocus = true;
        }
        if (!Resolve(m_endText, &m_end, 0)) {
            // A new arc point announces the next radial course, so the finished one is removed
            // before its end point is known.
            if (units != nullptr && units->PointExists(m_arcText, 0) == 1) {
                KeepFirstNodeOnly();
                refocus = true;
            }
        } else if (m_segmentType == SegmentStraight || Resolve(m_arcText, &m_arc, 0)) {
            KeepFirstNodeOnly();
            Append(m_segmentType, m_end, m_arc);
            m_endText = m_arcText = CString();
            m_end = m_arc = nullptr;
            WriteBoxes();
            refocus = true;
        }
    }
    // The focus goes to the end box when nothing else is needed, and to the arc box when an arc
    // type still lacks its arc point.
    if (refocus && m_configured != 0) {
        CCgPoint* arc = m_arc;
        if (m_segmentType == SegmentStraight || Resolve(m_arcText, &arc, 0))
            FocusBox(1);
        else
            FocusBox(2);
    }
    RebuildReport();
    DrawSketch(0);
    UpdateButtons();
}

// ---- the report ------------------------------------------------------------------------------------

CString CInverseToolbar::AreaLines(double area, double perimeter) const
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr || !cogo_is_valid(area))
        return CString();
    const int unit = units->GetAreaUnit();
    // Units 13 to 18 are shown in pairs, lower number first: a setting of 16 prints the area in 15
    // and then in 16. For another setting both lines use the set unit.
    int first = unit, second = unit;
    if (unit == 13 || unit == 14)
        first = 13, second = 14;
    else if (unit == 15 || unit == 16)
        first = 15, second = 16;
    else if (unit == 17 || unit == 18)
        first = 17, second = 18;
    CString lines;
    // The area of a figure that crosses itself adds its loops with their
    // turns: no area of the ground.
    if (cogo_area_crosses_itself() == 1) {
        lines.AppendFormat("  %s\r\n", LoadStr(0, "The figure crosses itself: it has no area.").c_str());
        lines.AppendFormat("%s%s\r\n", "  Perimeter       ", units->FormatDistance(perimeter, 0, 0, 0, -1).c_str());
        return lines;
    }
    lines.AppendFormat("%s%s\r\n", "  Area            ", units->FormatArea(area, unit, first).c_str());
    lines.AppendFormat("%s%s\r\n", "  Area            ", units->FormatArea(area, unit, second).c_str());
    lines.AppendFormat("%s%s\r\n", "  Perimeter       ", units->FormatDistance(perimeter, 0, 0, 0, -1).c_str());
    return lines;
}

// Writes the text of a straight course in two passes, ground and then grid, and keeps the ground
// values in the node for the summary and for the bar's direction and distance. The closing flag,
// area and perimeter come from RebuildReport, which has already added this point to the area
// traverse.
void CInverseToolbar::ReportStraight(InverseNode& node, const cogo_point_rec& a, const cogo_point_rec& b, int closes,
    double area, double perimeter)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    const CString idA = cogotool::PointId(a);
    const CString idB = cogotool::PointId(b);
    auto distance = [units](double v) { return units->FormatDistance(v, 0, 0, 0, -1); };
    auto angle = [units](double v, int style) { return units->FormatAngle(v, style, 0, 0, -1); };
    // Height lines need both elevations. With one missing they are left out, and dz holds the
    // library's no-value mark, which is not printed.
    const bool heights = cogo_is_valid(a.elevation) && cogo_is_valid(b.elevation);
    CString report;
    double direction = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        report.AppendFormat(pass == 0 ? "Ground - Point %s to %s\r\n" : "\r\nGrid - Point %s to %s\r\n", idA.c_str(),
            idB.c_str());
        const double hd = inverseLength(pass, cogo_distance(&a, &b));
        direction = units->AzimuthForDisplay(cogo_azimuth(&a, &b));
        // Both passes must see the direction of the previous course, which is why
        // m_previousDirection is replaced only after the loop.
        const double angleRight = inverseAngleRight(m_previousDirection, direction);
        const double dz = heights ? b.elevation - a.elevation : cogo_no_value;
        // The running total is a ground length and grows in the first pass only; adding it in both
        // would count the course twice. The grid part converts the same total when printing it.
        if (pass == 0) {
            m_totalDistance += cogo_distance(&a, &b);
            node.straight = 1;
            node.distanceText = distance(hd);
            node.directionText = angle(direction, 1);
            node.distance = hd;
            node.direction = direction;
            node.summary.Format("[%s to %s]  %s @ %s", idA.c_str(), idB.c_str(), node.distanceText.c_str(),
                node.directionText.c_str());
        }
        report.AppendFormat("  Direction       %s\r\n", angle(direction, 1).c_str());
        report.AppendFormat("  Horizontal Dist %s\r\n", distance(hd).c_str());
        if (heights) {
            // With a horizontal distance of 40 and a height difference of 30 this prints a slope
            // distance of 50, and the grade below is 30 / 40 * 100 = 75.0000%.
            report.AppendFormat("  Slope Dist      %s\r\n", distance(std::sqrt(dz * dz + hd * hd)).c_str());
            report.AppendFormat("  Vertical Dist   %s\r\n", distance(dz).c_str());
            // Two points one above the other have no grade.
            if (hd != 0.0)
                report.AppendFormat("  Grade           %.4f%%\r\n", cogo_shown_value(dz / hd * 100.0, 4));
        }
        report.AppendFormat("  Delta North     %s\r\n", distance(b.north - a.north).c_str());
        report.AppendFormat("  Delta East      %s\r\n", distance(b.east - a.east).c_str());
        if (heights)
            report.AppendFormat("  Delta Height    %s\r\n", distance(dz).c_str());
        report.AppendFormat("  Angle Right     %s\r\n", angle(angleRight, 0).c_str());
        report.AppendFormat("  Total Dist      %s\r\n", distance(inverseLength(pass, m_totalDistance)).c_str());
        if (pass == 0 && closes == 1)
            report += AreaLines(area, perimeter);
    }
    m_previousDirection = direction;
    node.report = report;
}

// Writes the text of an arc course and adds the arc to the area traverse itself, because how it is
// added depends on whether the arc could be solved. The point p is the centre for the clockwise
// and counter-clockwise types, and a point on the arc for the three-point type. Curve 1 means a
// right turn and -1 a left turn.
void CInverseToolbar::ReportArc(InverseNode& node, const cogo_point_rec& pc, const cogo_point_rec& pt,
    const cogo_point_rec& p, int* closes, double* area, double* perimeter)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    const CString idPc = cogotool::PointId(pc);
    const CString idPt = cogotool::PointId(pt);
    const CString idP = cogotool::PointId(p);
    auto distance = [units](double v) { return units->FormatDistance(v, 0, 0, 0, -1); };
    auto angle = [units](double v, int style) { return units->FormatAngle(v, style, 0, 0, -1); };
    const int type = node.segmentType;
    cogo_point_rec centre = p;
    int curve = type == SegmentArcCcw ? -1 : 1;
    bool solved = true;
    // The centre must be computed before a three-point arc can be measured. The info call takes
    // nothing but output arguments, so it reports on the last arc solved and has to follow
    // cogo_arc_3pt with no other solve in between.
    if (type == SegmentArc3Pnt) {
        cogo_point_init(&centre);
        solved = cogo_arc_3pt(0, &pc, &p, &pt, &centre) == 1;
        // The arc turns the way it runs through its middle point: the turn
        // at the centre from PC to PT is the short way's, which is the other
        // way round for an arc over half a circle.
        int side = 0;
        if (solved)
            curve = cogo_arc_3pt_info(nullptr, nullptr, &side, nullptr) == 1 && side != 0
                ? side
                : cogo_angle_turn_sign(&pc, &centre, &pt);
    }
    // A centre on the arc's start or end is no arc (its radius is 0).
    if (solved && (cogo_distance(&pc, &centre) <= 0.0 || cogo_distance(&pt, &centre) <= 0.0))
        solved = false;
    const double chord = units->AzimuthForDisplay(cogo_azimuth(&pc, &pt));
    node.straight = 0;
    if (!solved) {
        // The chain goes on along the chord, so that a closing figure still
        // has its area.
        *closes = cogo_area_add_point(&pt);
        if (*closes == 1)
            cogo_area_end(area, perimeter);
        node.summary.Format("[%s to %s]  %s", idPc.c_str(), idPt.c_str(),
            LoadStr(29915, "Unable to calculate solution.").c_str());
        node.report.Format("Ground - Point %s to %s\r\n  %s\r\n", idPc.c_str(), idPt.c_str(),
            LoadStr(29915, "Unable to calculate solution.").c_str());
        // The total distance is left as it was, since no arc length is known, while the chord
        // still serves as back direction for the next course.
        m_previousDirection = chord;
        return;
    }
    // The turn alone does not say whether the arc is longer than half a circle. GetArcDirection
    // decides that from the three positions and the turn, and a result of 1 selects the long way
    // round for the length, the angle and the area alike.
    const int major = curve == -1 ? 1 : 0;
    const int sweep = CFigureDatabase::GetArcDirection(&pc, &centre, &pt, major);
    const double length
        = std::fabs(sweep == 1 ? cogo_arc_length_long(&pc, &centre, &pt) : cogo_arc_length(&pc, &centre, &pt));
    // The central angle of the arc whose length is reported: the long way
    // round is the rest of the circle, whichever way the points are taken.
    const double shortAngle = std::fabs(cogo_angle_right(&pc, &centre, &pt));
    // With 90 degrees between the two radii, the long way gives 360 - 90 = 270 and the short way
    // 90. Length and delta must use the same sweep, or the report would contradict itself.
    const double delta = sweep == 1 ? 360.0 - shortAngle : shortAngle;
    *closes = type == SegmentArc3Pnt ? cogo_area_add_3pt_arc(&p, &pt) : cogo_area_add_arc(&centre, &pt, sweep);
    if (*closes == 1)
        cogo_area_end(area, perimeter);
    CString report;
    for (int pass = 0; pass < 2; ++pass) {
        report.AppendFormat(pass == 0 ? "Ground - Point %s to %s\r\n" : "\r\nGrid - Point %s to %s\r\n",
            idPc.c_str(), idPt.c_str());
        if (pass == 0) {
            m_totalDistance += length;
            node.summary.Format("[%s to %s]  Arc Length %s", idPc.c_str(), idPt.c_str(), distance(length).c_str());
        }
        report.AppendFormat("  PC Point        %s\r\n", idPc.c_str());
        report.AppendFormat("  Curve Direction %s\r\n", curve == 1 ? "Right" : "Left");
        report.AppendFormat("  Chord Bearing   %s\r\n", angle(chord, 1).c_str());
        report.AppendFormat("  Chord Distance  %s\r\n", distance(inverseLength(pass, cogo_distance(&pc, &pt))).c_str());
        report.AppendFormat("  Radius          %s\r\n", distance(inverseLength(pass, cogo_distance(&pc, &centre))).c_str());
        report.AppendFormat("  Arc Length      %s\r\n", distance(inverseLength(pass, length)).c_str());
        report.AppendFormat("  Delta           %s\r\n", angle(delta, 0).c_str());
        report.AppendFormat(
            type == SegmentArc3Pnt ? "  Mid Point       %s\r\n" : "  Radius Point    %s\r\n", idP.c_str());
        report.AppendFormat("  PT Point        %s\r\n", idPt.c_str());
        report.AppendFormat(
            "  BS-PC-PT Angle  %s\r\n", angle(inverseAngleRight(m_previousDirection, chord), 0).c_str());
        report.AppendFormat("  Total Distance  %s\r\n", distance(inverseLength(pass, m_totalDistance)).c_str());
        if (pass == 0 && *closes == 1)
            report += AreaLines(*area, *perimeter);
    }
    // The next course measures its back angle from the chord of this arc, not from the tangent at
    // its end.
    m_previousDirection = chord;
    node.report = report;
}

// Walks the chain from its start, carrying direction, total distance and the area traverse from
// course to course. A course whose incoming values are unchanged keeps its text: when point 4 is
// added to 1, 2, 3, the two earlier courses are reused and only the new one is written. With an
// empty chain the last report and summary stay as they are.
void CInverseToolbar::RebuildReport()
{
    // Reversed, 180 becomes 0, so the first course's angle right comes out as its own direction.
    m_previousDirection = 180.0;
    m_totalDistance = 0.0;
    if (m_nodes.empty())
        return;
    if (GetAppUnitsSettings() == nullptr)
        return;
    cogo_point_rec previous = inverseRecord(m_nodes.front()->point);
    // Begins the library's single area traverse at the first point; the courses must then be added
    // in chain order, each after the one it starts from.
    cogo_area_begin(&previous);
    const double scale = inverseScale();
    CString summary;
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        InverseNode& node = *m_nodes[i];
        const cogo_point_rec current = inverseRecord(node.point);
        // The comparison is exact on purpose: the same courses computed again give identical
        // doubles, and a difference upstream must lead to a new text here because the angle right
        // and the total depend on it.
        const bool reuse = node.reported != 0 && node.previousDirectionIn == m_previousDirection
            && node.totalIn == m_totalDistance && node.scaleIn == scale;
        const double previousIn = m_previousDirection;
        const double totalIn = m_totalDistance;
        if (node.segmentType == SegmentStraight) {
            // The area traverse is walked every time (it is the library's
            // one running state); the text only when the course changed.
            double area = cogo_no_value, perimeter = cogo_no_value;
            const int closes = cogo_area_add_point(&current);
            if (closes == 1)
                cogo_area_end(&area, &perimeter);
            if (!reuse)
                ReportStraight(node, previous, current, closes, area, perimeter);
        } else if (reuse) {
            // A reused arc still has to go into the area traverse, since courses after it build on
            // that state. Its area text already exists, so the results of closing are not asked
            // for.
            const cogo_point_rec arc = inverseRecord(node.arcPoint);
            if (node.segmentType == SegmentArc3Pnt) {
                if (cogo_area_add_3pt_arc(&arc, &current) == 1)
                    cogo_area_end(nullptr, nullptr);
            } else {
                // The turn is mapped as in ReportArc: -1 for counter-clockwise is passed on as 1,
                // clockwise as 0.
                int curve = node.segmentType == SegmentArcCcw ? -1 : 1;
                const int sweep = CFigureDatabase::GetArcDirection(&previous, &arc, &current, curve == -1 ? 1 : 0);
                if (cogo_area_add_arc(&arc, &current, sweep) == 1)
                    cogo_area_end(nullptr, nullptr);
            }
        } else {
            const cogo_point_rec arc = inverseRecord(node.arcPoint);
            int closes = 0;
            double area = cogo_no_value, perimeter = cogo_no_value;
            ReportArc(node, previous, current, arc, &closes, &area, &perimeter);
        }
        if (reuse) {
            // The report methods were not called for a reused course, so the values they would
            // have left behind are restored here for the next course to start from.
            m_previousDirection = node.previousDirectionOut;
            m_totalDistance = node.totalOut;
        } else {
            node.reported = 1;
            node.previousDirectionIn = previousIn;
            node.totalIn = totalIn;
            node.scaleIn = scale;
            node.previousDirectionOut = m_previousDirection;
            node.totalOut = m_totalDistance;
        }
        // Only a straight course supplies the bar's direction and distance. After an arc they keep
        // the values of the last straight course.
        if (node.straight != 0) {
            m_directionText = node.directionText;
            m_distanceText = node.distanceText;
            m_direction = node.direction;
            m_distance = node.distance;
        }
        summary = node.summary;
        // Each course reaches the history once, with CR LF line ends.
        if (node.recorded == 0) {
            // The mark stays set when the text is written again, for example after a change of
            // scale, so a course does not enter the history a second time.
            node.recorded = 1;
            cogotool::AppendHistory(CString("INVERSE\r\n") + node.report);
        }
        m_lastReport = node.report;
        previous = current;
    }
    // The summary of the last course is kept in m_infoText even without bound controls; Layout
    // writes it to the window later.
    if (!summary.IsEmpty() && summary != m_infoText) {
        m_infoText = summary;
        if (m_configured != 0)
            m_info.SetWindowText(m_infoText.c_str());
    }
}

// ---- the sketch ------------------------------------------------------------------------------------

bool CInverseToolbar::SketchIsCurrent() const
{
    // The key type is tested first because only a segment key has a segment name to ask for.
    if (m_sketchKey == kSceneNoKey || scene_show_key_type(m_sketchKey) != "segment")
        return false;
    // A key of a deleted sketch may name another segment since.
    const std::string name = scene_show_segment_name(m_sketchKey);
    // The leading slash makes the whole last part of the name count: a name ending in
    // "/inversetoolbar" matches, one ending in "/myinversetoolbar" does not.
    const std::string own = std::string("/") + kInverseSketch;
    return name.size() >= own.size() && name.compare(name.size() - own.size(), own.size(), own) == 0;
}

// Draws the course that ends at the given node, so the index must be at least 1: the line starts
// at the node before it. The caller must have a map model and an open sketch. The last course gets
// its own colour and an arrow; the returned key lets DrawSketch delete it when the chain grows.
SceneKey CInverseToolbar::DrawCourse(size_t index, bool last)
{
    CNDCModel* model = GetAppMapModel();
    const InverseNode& node = *m_nodes[index];
    const cogo_point_rec previous = inverseRecord(m_nodes[index - 1]->point);
    const cogo_point_rec current = inverseRecord(node.point);
    const int colour = last ? 1 : 20;
    const int arrow = last ? 1 : 0;
    const cogo_point_rec arc = inverseRecord(node.arcPoint);
    switch (node.segmentType) {
    case SegmentArcCw:
    case SegmentArcCcw:
        return model->InsertArrowArc(m_sketchKey, &previous, &current, &arc,
            node.segmentType == SegmentArcCw ? 0 : 1, colour, "----", 2, arrow);
    case SegmentArc3Pnt:
        return model->InsertDirectedArc(m_sketchKey, &previous, &current, &arc, colour, "----", 2, arrow);
    default:
        return model->InsertStyledLine(m_sketchKey, &previous, &current, colour, "----", 2, arrow);
    }
}

// Brings the map sketch in line with the chain and the arc box. When closing, or when the frame is
// not in toolbar mode 18, the sketch is removed and the drawn state forgotten, so that the next
// call starts anew. The view is updated on both paths.
void CInverseToolbar::DrawSketch(int closing)
{
    CNDCModel* model = GetAppMapModel();
    if (model == nullptr)
        return;
    CMainFrame* frame = GetAppMainFrame();
    if (closing != 0 || frame == nullptr || frame->GetToolbarMode() != 18) {
        model->ClearSketch(kInverseSketch);
        m_sketchKey = kSceneNoKey;
        m_drawnNodes.clear();
        if (CNDCView* view = GetAppMapView())
            view->Update(0);
        return;
    }
    // A chain that only grew since it was drawn is drawn on: the course
    // that was last loses its highlight and the new ones are added, so that
    // entering a long traverse course by course does not draw it again and
    // again. Anything else draws the sketch anew.
    bool grown = SketchIsCurrent() && m_drawnNodes.size() <= m_nodes.size() && !m_drawnNodes.empty();
    for (size_t i = 0; grown && i < m_drawnNodes.size(); ++i)
        grown = m_drawnNodes[i] == m_nodes[i].get();
    if (!grown) {
        model->ClearSketch(kInverseSketch);
        m_sketchKey = model->ResetSketch(kInverseSketch);
        m_drawnNodes.clear();
        // These keys belonged to the sketch just cleared. Deleting through them later could hit
        // something else, so they are reset together with it.
        m_firstMarkerKey = m_lastCourseKey = m_arcMarkerKey = kSceneNoKey;
        m_firstMarkerColour = 0;
    }
    if (!m_nodes.empty()) {
        // The start marker shares the highlight colour while there is at most one course. With
        // points 1 and 2 it has colour 1; adding point 3 changes it to 20, and the marker is
        // deleted and inserted again.
        const int firstColour = m_nodes.size() > 2 ? 20 : 1;
        if (m_firstMarkerKey == kSceneNoKey || firstColour != m_firstMarkerColour) {
            if (m_firstMarkerKey != kSceneNoKey)
                scene_delete_by_key(m_firstMarkerKey);
            const cogo_point_rec first = inverseRecord(m_nodes.front()->point);
            m_firstMarkerKey = model->InsertSketchMarker(m_sketchKey, &first, firstColour, "(*)", 4, 0, 0);
            m_firstMarkerColour = firstColour;
        }
        // The first node has no course of its own. Counting it as drawn makes the loop below start
        // at index 1 or later, as DrawCourse requires.
        if (m_drawnNodes.empty())
            m_drawnNodes.push_back(m_nodes.front().get());
        // The formerly last course is drawn again in the plain style before the new ones are
        // added; its key is dropped because the segment it named is deleted.
        if (m_drawnNodes.size() < m_nodes.size() && m_lastCourseKey != kSceneNoKey) {
            scene_delete_by_key(m_lastCourseKey);
            DrawCourse(m_drawnNodes.size() - 1, false);
            m_lastCourseKey = kSceneNoKey;
        }
        for (size_t i = m_drawnNodes.size(); i < m_nodes.size(); ++i) {
            const bool last = i + 1 == m_nodes.size();
            const SceneKey key = DrawCourse(i, last);
            if (last)
                m_lastCourseKey = key;
            m_drawnNodes.push_back(m_nodes[i].get());
        }
    }
    // The arc marker follows the text box, not the chain, so it is replaced on each call. After a
    // course has been appended the box is empty and no marker is left.
    if (m_arcMarkerKey != kSceneNoKey) {
        scene_delete_by_key(m_arcMarkerKey);
        m_arcMarkerKey = kSceneNoKey;
    }
    CCgPoint* arc = m_arc;
    if (Resolve(m_arcText, &arc, 0)) {
        const cogo_point_rec record = inverseRecord(arc);
        m_arcMarkerKey = model->InsertSketchMarker(m_sketchKey, &record, 3, "(*)", 4, 0, 0);
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ---- handlers --------------------------------------------------------------------------------------

void CInverseToolbar::ReadBoxes()
{
    if (m_configured == 0)
        return;
    m_startText = cogotool::BoxText(m_startBox);
    m_arcText = cogotool::BoxText(m_arcBox);
    m_endText = cogotool::BoxText(m_endBox);
}

void CInverseToolbar::WriteBoxes()
{
    if (m_configured == 0)
        return;
    cogotool::WriteValueBox(m_startBox, m_startText);
    cogotool::WriteValueBox(m_arcBox, m_arcText);
    cogotool::WriteValueBox(m_endBox, m_endText);
}

void CInverseToolbar::FocusBox(int box)
{
    if (m_configured != 0)
        GetBox(box).SetFocus();
}

// Ends a running map pick by removing the prompt and the listener together, so that no prompt is
// left for a pick that would no longer arrive here.
void CInverseToolbar::StopPicking()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

// Arms the map pick for a box: 0 is the start, 1 the end and 2 the arc point. The number is
// remembered because the pick notice does not say which box it is meant for.
void CInverseToolbar::OnBoxFocus(int box)
{
    if (m_laidOut == 0)
        return;
    m_activeBox = box;
    const char* prompt = box == 0 ? "Select Start Pnt"
        : box == 1                ? "Select End Pnt"
        : m_segmentType == SegmentArc3Pnt ? "Select Arc Pnt"
                                          : "Select Center Pnt";
    cogotool::SetMapMessage(LoadStr(29990 + box, prompt).c_str());
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(2, this);
}

// Takes over the boxes when one loses the focus. A name that cannot be resolved is emptied
// together with its pointer, so later steps do not pair an old point with a wrong text. An empty
// box is accepted and still leads to ProcessPoints.
void CInverseToolbar::OnBoxLeave(int box)
{
    if (m_laidOut == 0 || m_busy != 0)
        return;
    // ProcessPoints moves the focus, which sends another kill-focus notice for a box while this
    // one is being handled. The flag makes that nested call return instead of processing the
    // points twice.
    m_busy = 1;
    ReadBoxes();
    CString& text = box == 0 ? m_startText : box == 1 ? m_endText : m_arcText;
    CCgPoint*& point = box == 0 ? m_start : box == 1 ? m_end : m_arc;
    if (!text.IsEmpty() && !Resolve(text, &point, 1)) {
        text = CString();
        point = nullptr;
        WriteBoxes();
    }
    ProcessPoints();
    m_busy = 0;
}

// Receives a point picked on the map and treats it like a name typed into the active box. Other
// notices, null objects and elements that are not points are ignored.
void CInverseToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr)
        return;
    // The notice carries a void pointer, so it must have been sent as a CLandXmlElement pointer;
    // the dynamic cast then sorts out the elements that are points.
    auto* point = dynamic_cast<CCgPoint*>(static_cast<CLandXmlElement*>(object));
    if (point == nullptr)
        return;
    CString& text = m_activeBox == 0 ? m_startText : m_activeBox == 1 ? m_endText : m_arcText;
    CCgPoint*& slot = m_activeBox == 0 ? m_start : m_activeBox == 1 ? m_end : m_arc;
    // Text typed into the other boxes is read before the picked name is set. The boxes are then
    // written, because OnBoxLeave reads them again and would otherwise lose the pick.
    ReadBoxes();
    text = point->GetName();
    slot = point;
    WriteBoxes();
    const int wasLaidOut = m_laidOut;
    // OnBoxLeave does nothing before the first layout, but a pick must count even then, so the
    // flag is raised for this call and put back afterwards.
    m_laidOut = 1;
    OnBoxLeave(m_activeBox);
    m_laidOut = wasLaidOut;
}

// The chain is dropped because a traverse and a radial chain are built differently; ProcessPoints
// then begins again from the start box in the new mode.
void CInverseToolbar::OnModeChanged()
{
    StopPicking();
    m_mode = m_modeList.GetSelectedValue();
    m_nodes.clear();
    ReadBoxes();
    ProcessPoints();
    CCgPoint* start = m_start;
    if (Resolve(m_startText, &start, 0))
        FocusBox(1);
}

// Existing courses keep their type; the new one applies to the next course appended. The layout
// runs at once so that the arc box is visible before it may receive the focus.
void CInverseToolbar::OnSegmentChanged()
{
    StopPicking();
    m_segmentType = m_segmentList.GetSelectedValue();
    m_needLayout = 1;
    Layout();
    CCgPoint* start = m_start;
    if (Resolve(m_startText, &start, 0))
        FocusBox(m_segmentType == SegmentStraight ? 1 : 2);
}

// Shows the report of the last course, not of the whole chain. The map pick is ended first, even
// when there is no report to show.
void CInverseToolbar::OnReport()
{
    StopPicking();
    if (m_lastReport.IsEmpty())
        return;
    CReportViewerDlg viewer(nullptr);
    viewer.Run(LoadStr(29987, "Inverse Tool"), m_lastReport, 0);
}

// The nodes and the three point members hold borrowed pointers into the project's points, so they
// are all dropped here. The mode, the segment type and the control bindings are kept for the next
// project.
void CInverseToolbar::ForgetProject()
{
    // The frame lets go of the picks itself.
    DrawSketch(1);
    m_nodes.clear();
    m_start = m_end = m_arc = nullptr;
    m_startText = m_arcText = m_endText = CString();
    m_directionText = m_distanceText = CString();
    m_direction = m_distance = 0.0;
    m_previousDirection = 180.0;
    m_totalDistance = 0.0;
    m_lastReport = CString();
    m_infoText = LoadStr(29987, "Inverse Tool");
    WriteBoxes();
    UpdateButtons();
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CInverseToolbar::OnClose()
{
    StopPicking();
    DrawSketch(1);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowInverseToolbar(0, nullptr, nullptr, 0);
}

void CInverseToolbar::UpdateButtons()
{
    if (m_configured == 0)
        return;
    cogotool::EnableKeepingFocus(m_reportButton, m_lastReport.IsEmpty() ? FALSE : TRUE);
    cogotool::EnableKeepingFocus(m_close, TRUE);
}

void CInverseToolbar::OnUpdateReport(CCmdUI* ui)
{
    ui->Enable(m_lastReport.IsEmpty() ? FALSE : TRUE);
}

void CInverseToolbar::OnUpdateClose(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

BOOL CInverseToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // Focus notices of the boxes are handled here and then still passed to the base class, unlike
    // the list and button commands, which end here.
    if (id == IDC_START || id == IDC_END || id == IDC_ARC) {
        const int box = id == IDC_START ? 0 : id == IDC_END ? 1 : 2;
        if (code == EN_SETFOCUS)
            OnBoxFocus(box);
        else if (code == EN_KILLFOCUS)
            OnBoxLeave(box);
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (id == IDC_MODE && code == CBN_SELCHANGE) {
        OnModeChanged();
        return TRUE;
    }
    if (id == IDC_SEGMENT && code == CBN_SELCHANGE) {
        OnSegmentChanged();
        return TRUE;
    }
    // BN_CLICKED is itself 0, so a button click and a command sent with a bare ID both arrive
    // here, including the close command set as escape command in Open.
    if (code == BN_CLICKED || code == 0) {
        if (id == IDC_REPORT) {
            OnReport();
            return TRUE;
        }
        if (id == IDC_CLOSE) {
            OnClose();
            return TRUE;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// ---- layout ----------------------------------------------------------------------------------------

void CInverseToolbar::OnPaint()
{
    // The paint DC must be created even though nothing is drawn with it: it validates the update
    // region, without which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if ((m_needLayout != 0 || m_rearrange != 0) && m_configured != 0 && m_keyboardHandling != 0)
        Layout();
}

// Arranges the bar in three rows: info and report button, point boxes, then the lists and the
// close button in a fixed strip of 33 pixels at the bottom. The width used is limited to 400. It
// must run again after a change of segment type, since an arc needs two more cells.
void CInverseToolbar::Layout()
{
    if (m_configured == 0)
        return;
    m_needLayout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int left = client.left;
    const int top = client.top;
    // The two upper rows share what the bottom strip leaves: a client height of 97 gives (97 - 33)
    // / 2 - 1 = 31. A very low bar still gets rows of 8.
    const int row = std::max((static_cast<int>(client.Height()) - 33) / 2 - 1, 8);
    m_info.MoveWindow(left + 1, top + 1, std::max(width - row - 3, 1), row);
    m_reportButton.MoveWindow(left + width - row - 1, top + 1, row, row);
    const bool arc = m_segmentType != SegmentStraight;
    // Label and box pairs take four cells for a straight course and six for an arc: at a width of
    // 400 a cell is 99 or 65 wide, plus a gap of 1.
    const int cell = (arc ? width / 6 : width / 4) - 1;
    const int y = top + row + 2;
    int x = left + 1;
    m_startLabel.MoveWindow(x, y + 2, cell, std::max(row - 2, 1));
    x += cell + 1;
    m_startBox.MoveWindow(x, y, cell, row);
    x += cell + 1;
    m_arcLabel.ShowWindow(arc ? SW_SHOW : SW_HIDE);
    m_arcBox.ShowWindow(arc ? SW_SHOW : SW_HIDE);
    if (arc) {
        m_arcLabel.MoveWindow(x, y + 2, cell, std::max(row - 2, 1));
        x += cell + 1;
        m_arcBox.MoveWindow(x, y, cell, row);
        x += cell + 1;
    }
    m_endLabel.MoveWindow(x, y + 2, cell, std::max(row - 2, 1));
    x += cell + 1;
    // The last box takes the rest of the row, which absorbs the remainder of the integer division.
    m_endBox.MoveWindow(x, y, std::max(left + width - 1 - x, 1), row);
    m_startLabel.SetWindowText(arc ? LoadStr(29993, "Start").c_str() : LoadStr(29994, "Start Pnt").c_str());
    m_endLabel.SetWindowText(arc ? LoadStr(29995, "End").c_str() : LoadStr(29996, "End Pnt").c_str());
    m_arcLabel.SetWindowText(
        m_segmentType == SegmentArc3Pnt ? LoadStr(29997, "Arc").c_str() : LoadStr(29998, "Center").c_str());
    // The 74 pixels kept back are for the close button and the gaps: at a width of 400 each list
    // gets 163 and the button 70.
    const int listWidth = (width - 74) / 2;
    const int y3 = client.bottom - 33;
    m_modeList.MoveWindowFullHeight(left + 1, y3 + 1, std::max(listWidth, 1), 31);
    m_segmentList.MoveWindowFullHeight(left + listWidth + 2, y3 + 1, std::max(listWidth, 1), 31);
    m_close.MoveWindow(left + 2 * listWidth + 3, y3 + 1, std::max(width - 2 * listWidth - 4, 1), 31);
    // Runs on the first layout after Open. From here on focus changes of the boxes start picks and
    // process points.
    if (m_laidOut == 0) {
        m_info.SetBold(TRUE);
        m_laidOut = 1;
    }
    m_info.SetWindowText(m_infoText.c_str());
}
