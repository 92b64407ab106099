// The figures' geometry (segments as COGO elements: lengths, arcs,
// directions, stations, areas), the segment report and the drawing entry
// points. Angles are decimal degrees, azimuths clockwise from grid north;
// lengths are in the project's linear unit.
#include "records/CFigureDatabase.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_values.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// These types mark an arc's middle node. The node after a segment's start carries the type, so the
// arc's end is one node further on.
bool IsArcType(int type)
{
    return type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc;
}

// A spline is computed as the straight line to the next node.
bool IsStraightType(int type)
{
    return type == FigureNodeStraight || type == FigureNodeSpline;
}

// Without the application's unit settings the text has three decimals, and an invalid value gives
// an empty string.
CString FormatDistance(double value)
{
    CKestrelwickApp* app = GetApp();
    if (CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr)
        return units->FormatDistance(value, 0, 0, 0, -1);
    CString text;
    if (cogo_is_valid(value))
        text = FixedText(value, 3).c_str();
    return text;
}

CString FormatDirection(double value)
{
    CKestrelwickApp* app = GetApp();
    if (CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr)
        return units->FormatDirection(value);
    CString text;
    if (cogo_is_valid(value))
        text = FixedText(value, 4).c_str();
    return text;
}

} // namespace

int CFigureDatabase::GetSegmentType(const FigureNode* node)
{
    if (node == nullptr || node->next == nullptr)
        return -1;
    return node->next->node_type;
}

// A straight segment takes one node after its start, an arc two. An arc without its end node gives
// null, which also ends the walks from segment to segment.
FigureNode* CFigureDatabase::GetSegmentEndNode(const FigureNode* node)
{
    if (node == nullptr || node->next == nullptr)
        return nullptr;
    const int type = node->next->node_type;
    if (IsStraightType(type))
        return node->next;
    if (IsArcType(type))
        return node->next->next;
    return nullptr;
}

FigureNode* CFigureDatabase::GetNextSegmentStart(const FigureNode* node)
{
    FigureNode* end = GetSegmentEndNode(node);
    return end != nullptr && end->next != nullptr ? end : nullptr;
}

// Loads the segment into the COGO library's one current element, which the cogo_element_ calls
// then read. Each call replaces the element loaded before, so a caller must take its lengths, turn
// or points before another segment is loaded.
bool CFigureDatabase::SetSegmentElement(const FigureNode* node)
{
    if (node == nullptr || node->next == nullptr)
        return false;
    const FigureNode* next = node->next;
    const int type = next->node_type;
    if (IsStraightType(type))
        return cogo_element_setup(0, 0, 0.0, &node->point, nullptr, nullptr, nullptr, &next->point) == 1;
    if (!IsArcType(type) || next->next == nullptr)
        return false;
    // Kind 1 takes the middle node as the arc's centre, kind 2 as a point on the arc. Only
    // FigureNodeArcCentreMajor asks for the long way.
    const int kind = type == FigureNodeOnArc ? 2 : 1;
    const int longWay = type == FigureNodeArcCentreMajor ? 1 : 0;
    return cogo_element_setup(
               kind, longWay, 0.0, &node->point, nullptr, &next->point, nullptr, &next->next->point)
        == 1;
}

// With horizontal false, returns the slope length from the elevations of the two ends: 40 in plan
// with a rise of 30 gives 50. If either elevation is missing, the plan length is returned. The
// segment stays loaded as the current element.
double CFigureDatabase::GetSegmentLength(const FigureNode* node, bool horizontal)
{
    if (node == nullptr || node->next == nullptr)
        return 0.0;
    double length = 0.0;
    if (SetSegmentElement(node))
        length = IsStraightType(node->next->node_type) ? cogo_element_total_length() : cogo_element_length();
    if (!horizontal) {
        // The elevation change runs from the node to the segment's end, not
        // to an arc's middle node.
        const FigureNode* end = GetSegmentEndNode(node);
        if (end != nullptr && cogo_is_valid(node->point.elevation) && cogo_is_valid(end->point.elevation)) {
            const double dz = end->point.elevation - node->point.elevation;
            return std::sqrt(length * length + dz * dz);
        }
    }
    return length;
}

// Adds up the segments that the nodes describe. No leg from the last node back to the first is
// added, so a figure marked closed gets one only if its nodes contain it.
double CFigureDatabase::GetFigureLength(const FigureRecord* figure, bool horizontal)
{
    if (figure == nullptr)
        return 0.0;
    double total = 0.0;
    for (const FigureNode* node = figure->first_node; node != nullptr; node = GetNextSegmentStart(node))
        total += GetSegmentLength(node, horizontal);
    return total;
}

// An arc by centre has its centre stored in the middle node; for three points the circle through
// them is computed. On false the caller's point is unchanged.
bool CFigureDatabase::GetSegmentArcCentre(const FigureNode* node, cogo_point_rec* centre)
{
    if (node == nullptr || node->next == nullptr || centre == nullptr)
        return false;
    const FigureNode* next = node->next;
    if (next->node_type == FigureNodeArcCentre || next->node_type == FigureNodeArcCentreMajor) {
        *centre = next->point;
        return true;
    }
    if (next->node_type != FigureNodeOnArc || next->next == nullptr)
        return false;
    const cogo_point_rec& a = node->point;
    const cogo_point_rec& b = next->point;
    const cogo_point_rec& c = next->next->point;
    double east = 0.0, north = 0.0;
    if (!CUnitsSettings::CircleThrough3Points(
            a.east, a.north, b.east, b.north, c.east, c.north, &east, &north))
        return false;
    cogo_point_init(centre);
    centre->east = east;
    centre->north = north;
    // A computed centre gets the mean elevation of the three points: 100, 101 and 105 give 102.
    if (cogo_is_valid(a.elevation) && cogo_is_valid(b.elevation) && cogo_is_valid(c.elevation))
        centre->elevation = (a.elevation + b.elevation + c.elevation) / 3.0;
    return true;
}

bool CFigureDatabase::GetSegmentRadius(const FigureNode* node, double* radius)
{
    cogo_point_rec centre;
    if (!GetSegmentArcCentre(node, &centre))
        return false;
    if (radius != nullptr)
        *radius = std::hypot(node->point.east - centre.east, node->point.north - centre.north);
    return true;
}

// 1 when the arc from start to end about the centre, taken the short way
// (the long way for major 1), runs counter-clockwise; an arc of exactly half
// a circle (within 1e-7 degrees) answers the flag itself. Other flags: 0.
int CFigureDatabase::GetArcDirection(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int major)
{
    // A null point or a flag other than 0 and 1 answers 0, the same value as a clockwise arc, so 0
    // alone does not prove a direction.
    if (start == nullptr || centre == nullptr || end == nullptr || (major != 0 && major != 1))
        return 0;
    // The short way turns as the element turns it (a half circle included);
    // the arc asked for is the long way when it turns the other way.
    const int shortWay = cogo_arc_by_centre_turn(start, centre, end, 0);
    if (shortWay == 0)
        return 0;
    const bool counterClockwise = major == 1;
    // A negative turn is counter-clockwise. With major 0 the short way's own direction is the
    // answer; with major 1 it is reversed, so a turn of -1 gives 0 and a turn of 1 gives 1.
    return (shortWay < 0) != counterClockwise ? 1 : 0;
}

// Decides the direction from the side of the chord on which the arc bulges: going from start to
// end, a counter-clockwise arc lies to the right. A nonzero major of whatever value means the long
// way here. The call replaces the current element.
int CFigureDatabase::GetArcDirectionFromMidPoint(
    const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int major)
{
    if (start == nullptr || centre == nullptr || end == nullptr)
        return 0;
    if (cogo_element_setup(1, major != 0 ? 1 : 0, 0.0, start, nullptr, centre, nullptr, end) != 1)
        return 0;
    cogo_point_rec middle;
    cogo_point_init(&middle);
    if (cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, &middle) != 1)
        return 0;
    // The difference is brought into -180 to 180 so that azimuths on either side of north compare
    // rightly. With the chord at 350 and the middle at 10, d is 340, then -20: the middle lies to
    // the right and the answer is 1.
    double d = cogo_azimuth(start, end) - cogo_azimuth(start, &middle);
    if (d < -180.0)
        d += 360.0;
    else if (d > 180.0)
        d -= 360.0;
    return d < 0.0 ? 1 : 0;
}

double CFigureDatabase::GetArrivalDirection(const FigureNode* node)
{
    if (node == nullptr || node->previous == nullptr)
        return cogo_no_value;
    const FigureNode* p = node->previous;
    if (IsArcType(p->node_type)) {
        const FigureNode* q = p->previous;
        if (q == nullptr || q->point.link == 0)
            return cogo_no_value;
        cogo_point_rec centre;
        if (SetSegmentElement(q) && GetSegmentArcCentre(q, &centre)) {
            // The tangent is square to the radius. On a clockwise arc, turn 1, a radial of 0 gives
            // 90, due east; on a counter-clockwise one it gives -90. The result is not wrapped
            // into 0 to 360. The turn is that of q, loaded just above.
            const double radial = cogo_azimuth(&centre, &node->point);
            return cogo_element_turn() == 1 ? radial + 90.0 : radial - 90.0;
        }
        return cogo_azimuth(&p->point, &node->point);
    }
    if (IsStraightType(p->node_type))
        return cogo_azimuth(&p->point, &node->point);
    return cogo_no_value;
}

// Compares the ids of the first and last nodes and ignores both their coordinates and the closed
// flag, which is what GetFigureArea goes by.
bool CFigureDatabase::IsFigureClosed(const FigureRecord* figure)
{
    if (figure == nullptr || figure->first_node == nullptr)
        return false;
    return std::strcmp(figure->first_node->point.id, GetLastNode(figure)->point.id) == 0;
}

// Feeds the boundary to the COGO area routines in node order. Area and perimeter are written only
// on success, and either may be null. The routines keep their state after the call, and
// FormatFigureReport then asks them whether the boundary crosses itself.
bool CFigureDatabase::GetFigureArea(const FigureRecord* figure, double* area, double* perimeter)
{
    if (figure == nullptr || figure->closed == 0 || figure->first_node == nullptr)
        return false;
    cogo_area_begin(&figure->first_node->point);
    const FigureNode* node = figure->first_node;
    while (node != nullptr && node->next != nullptr) {
        const FigureNode* r = node->next;
        // An arc is added with its middle and end nodes together, and the walk goes on from the
        // end node. Stepping just one node would take that end as a further segment.
        if (IsArcType(r->node_type) && r->next != nullptr) {
            if (r->node_type == FigureNodeOnArc)
                cogo_area_add_3pt_arc(&r->point, &r->next->point);
            else
                cogo_area_add_arc(
                    &r->point, &r->next->point, r->node_type == FigureNodeArcCentreMajor ? 1 : 0);
            node = r->next;
        } else if (IsArcType(r->node_type)) {
            // A figure ending on an arc's middle node: the centre of an arc
            // by centre is not on the boundary; a point on an arc is.
            if (r->node_type == FigureNodeOnArc)
                cogo_area_add_point(&r->point);
            node = nullptr;
        } else {
            // Every type that is not an arc counts as a straight line here, even one that
            // SetSegmentElement would refuse.
            cogo_area_add_point(&r->point);
            node = r;
        }
    }
    double a = 0.0, p = 0.0;
    if (cogo_area_end_ex(&a, &p, nullptr) != 1)
        return false;
    if (area != nullptr)
        *area = a;
    if (perimeter != nullptr)
        *perimeter = p;
    return true;
}

bool CFigureDatabase::PointAtStationOnSegment(
    const FigureNode* node, double station, double offset, cogo_point_rec* point)
{
    if (node == nullptr || point == nullptr || !SetSegmentElement(node))
        return false;
    return cogo_element_point_at(station, offset, point) == 1;
}

// Projects the point onto the segment. Once the element is set up, station and offset are written
// even when the result is false; foot, the point at that station with offset 0, is sought only
// when it is true.
bool CFigureDatabase::StationOffsetOnSegment(
    const FigureNode* node, cogo_point_rec point, double* station, double* offset, cogo_point_rec* foot)
{
    if (node == nullptr || !SetSegmentElement(node))
        return false;
    double s = 0.0, o = 0.0;
    const bool inside = cogo_element_station_offset(&point, &s, &o);
    if (station != nullptr)
        *station = s;
    if (offset != nullptr)
        *offset = o;
    if (inside && foot != nullptr)
        PointAtStationOnSegment(node, s, 0.0, foot);
    return inside;
}

// Takes horizontal lengths off the distance until the right segment is reached. With segments of
// 50 and 30, a distance of 70 becomes station 20 on the second; exactly 50 stays on the first, at
// its end.
bool CFigureDatabase::PointAtDistanceAlongFigure(
    const FigureRecord* figure, double distance, double offset, cogo_point_rec* point)
{
    if (figure == nullptr)
        return false;
    double sum = 0.0;
    for (const FigureNode* node = figure->first_node; node != nullptr;) {
        const double length = GetSegmentLength(node, true);
        const FigureNode* next = GetNextSegmentStart(node);
        // The last segment takes whatever distance is left, even beyond its own length, and the
        // element decides whether there is a point there.
        if (sum + length >= distance || next == nullptr)
            return PointAtStationOnSegment(node, distance - sum, offset, point);
        sum += length;
        node = next;
    }
    return false;
}

// --- Report ----------------------------------------------------------------------

CString CFigureDatabase::FormatFigureReport(const FigureNode* node)
{
    CString report;
    if (node == nullptr || node->next == nullptr)
        return report;
    const FigureRecord* figure = node->figure;
    const bool dxf = figure != nullptr && figure->figure_type == 6;
    const FigureNode* next = node->next;
    const int type = next->node_type;
    // The lengths, turn and radius below are read from this element, so no other segment may be
    // loaded before they are used. The total lengths at the end do load others, and so must come
    // last.
    const bool elementSet = SetSegmentElement(node);
    CString line;
    if (IsStraightType(type)) {
        if (dxf)
            report = LoadStr(22271, "DXF");
        else
            report.Format(LoadFormatStr(22272, "PNT %s to %s "), node->point.id, next->point.id);
        line.Format(LoadFormatStr(22273, "(HD %s @ %s)"),
            static_cast<const char*>(FormatDistance(elementSet ? cogo_element_length() : 0.0)),
            static_cast<const char*>(FormatDirection(cogo_azimuth(&node->point, &next->point))));
        report += line + "\r\n";
        // Slope distance, grade and vertical difference need both elevations. For d of 200 and dz
        // of 5 the grade is 2.5%; points almost above one another show N/A, which also avoids a
        // division by zero.
        if (cogo_is_valid(node->point.elevation) && cogo_is_valid(next->point.elevation)) {
            const double d = cogo_distance(&node->point, &next->point);
            const double dz = next->point.elevation - node->point.elevation;
            CString grade;
            if (d > 0.001)
                grade.Format("%.1lf%%", cogo_shown_value(dz / d * 100.0, 1));
            else
                grade = LoadStr(22275, "N/A");
            line.Format(LoadFormatStr(22276, "SD %s  GR %s  VD %s"),
                static_cast<const char*>(FormatDistance(std::sqrt(d * d + dz * dz))),
                static_cast<const char*>(grade), static_cast<const char*>(FormatDistance(dz)));
            report += line + "\r\n";
        }
    } else if (IsArcType(type)) {
        const FigureNode* end = next->next;
        // An arc that can't be computed empties the whole report, figure totals included.
        if (end == nullptr || !elementSet)
            return CString();
        const bool byCentre = type != FigureNodeOnArc;
        const bool ccw = cogo_element_turn() == -1;
        if (byCentre)
            report = ccw ? LoadStr(22261, "(CCW) Arc - ") : LoadStr(22262, "(CW) Arc - ");
        else
            report = ccw ? LoadStr(22254, "(CCW) 3 PNT Arc - ") : LoadStr(22255, "(CW) 3 PNT Arc - ");
        if (dxf)
            line = byCentre ? LoadStr(22263, "DXF Line") : LoadStr(22256, "DXF");
        else
            line.Format(byCentre ? LoadStr(22264, "%s to %s to %s") : LoadStr(22257, "%s to %s to %s"),
                node->point.id, next->point.id, end->point.id);
        report += line + "\r\n";
        const double dz = cogo_is_valid(node->point.elevation) && cogo_is_valid(end->point.elevation)
            ? end->point.elevation - node->point.elevation
            : cogo_no_value;
        report += byCentre ? LoadStr(22265, "L ") : LoadStr(22258, "L ");
        report += FormatDistance(cogo_element_length());
        report += byCentre ? LoadStr(22266, "  R ") : LoadStr(22259, "  R ");
        report += FormatDistance(cogo_element_radius());
        report += byCentre ? LoadStr(22267, "  VD ") : LoadStr(22260, "  VD ");
        report += FormatDistance(dz);
        report += "\r\n";
    }

    double area = 0.0, perimeter = 0.0;
    // If the area can't be had, a figure marked closed falls through to the total lengths below.
    if (figure != nullptr && figure->closed != 0 && GetFigureArea(figure, &area, &perimeter)) {
        const bool metres = cogo_get_linear_units() == 2;
        // Refers to the boundary that GetFigureArea has just put together, so it must be asked
        // before another area is begun.
        if (cogo_area_crosses_itself() == 1) {
            // Its loops added with their turns are no area of the ground.
            report += LoadStr(0, "The figure crosses itself: it has no area.") + "\r\n";
            line.Format(metres ? LoadFormatStr(22280, "Perimeter: %.3f m\r\n")
                               : LoadFormatStr(22284, "Perimeter: %.3f Ft\r\n"),
                perimeter);
            report += line;
        } else if (metres) {
            // From 1.0e9 square metres, which is 100000 hectares, only hectares are shown. Below
            // that both lines appear: 25000 square metres is followed by 2.500 hectares.
            if (area >= 1.0e9) {
                line.Format(LoadFormatStr(22279, "Area:      %.3f Hectares\r\n"), area / 10000.0);
                report += line;
            } else {
                line.Format(LoadFormatStr(22277, "Area:      %.3f Sq m\r\n"), area);
                report += line;
                line.Format(LoadFormatStr(22278, "           %.3f Hectares\r\n"), area / 10000.0);
                report += line;
            }
            line.Format(LoadFormatStr(22280, "Perimeter: %.3f m\r\n"), perimeter);
            report += line;
        } else {
            if (area >= 1.0e9) {
                line.Format(LoadFormatStr(22283, "Area:      %.3f Acres\r\n"), area / 43560.0);
                report += line;
            } else {
                line.Format(LoadFormatStr(22281, "Area:      %.3f Sq Ft\r\n"), area);
                report += line;
                line.Format(LoadFormatStr(22282, "           %.3f Acres\r\n"), area / 43560.0);
                report += line;
            }
            line.Format(LoadFormatStr(22284, "Perimeter: %.3f Ft\r\n"), perimeter);
            report += line;
        }
    } else if (figure != nullptr && figure->first_node != nullptr) {
        const char* firstId = figure->first_node->point.id;
        const char* lastId = GetLastNode(figure)->point.id;
        const double horizontal = GetFigureLength(figure, true);
        if (horizontal > 0.0) {
            line.Format(LoadFormatStr(22285, "Total Length Horz (%s to %s):%s\r\n"), firstId, lastId,
                static_cast<const char*>(FormatDistance(horizontal)));
            report += line;
        }
        // Segments lacking an elevation at one end add their plan length, so this total can mix
        // slope and plan lengths.
        const double slope = GetFigureLength(figure, false);
        if (slope > 0.0) {
            line.Format(LoadFormatStr(22286, "Total Length Slope (%s to %s):%s"), firstId, lastId,
                static_cast<const char*>(FormatDistance(slope)));
            report += line;
        }
    }
    return report;
}
