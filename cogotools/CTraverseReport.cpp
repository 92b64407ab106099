// The traverse/intersect tool's report: the inputs of the method, what the
// computation derived and the coordinates of the solution (or of both
// candidates). The preview form is shown by the Report button; the stored
// form, built after Store and before the next leg is prepared, goes to the
// COGO history. Every line ends with CR LF.
#include "cogotools/CTraverseToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/UnitsSettings.h"
#include "shell/KestrelwickApp.h"

#include <cstring>

namespace {

// Collects the report as one growing string: BuildReport picks the lines for the current method,
// and this writer formats each value through the units settings and appends it. Entered values are
// formatted as they stand, while the missing direction or distance of a leg is derived from its
// two end points. Methods with one solution run on to a shared closing block of coordinates; a
// preview of two candidates writes a full block for each and returns early. Without units settings
// the labels still appear, but the measured values are blank and the coordinate lines are left
// out.
class TraverseReportWriter {
public:
    explicit TraverseReportWriter(CUnitsSettings* units) : m_units(units) { }

    // The format may hold at most one %s, since a single string is passed to it. Headings without
    // a %s simply leave the empty default unused. Point ids and formatted values go in as the
    // argument, never as the format, so a percent sign in them is printed literally.
    void Line(const char* format, const CString& value = CString())
    {
        CString line;
        line.Format(format, value.c_str());
        m_text += line;
        m_text += "\r\n";
    }
    void Coords(const cogo_point_rec& point, const char* indent)
    {
        if (m_units == nullptr)
            return;
        // The point has to be set first: the label and value calls below take only an axis number
        // and read the coordinate held by the units object. This leaves the shared settings object
        // holding this point.
        m_units->SetCoordinateFromRecord(&point);
        for (int axis = 0; axis < 3; ++axis) {
            CString line;
            line.Format("%s%s %s", indent, m_units->GetAxisLabel(axis, 1, 1, 10).c_str(),
                m_units->FormatCoordinate(axis, 0, 0, -1).c_str());
            m_text += line;
            m_text += "\r\n";
        }
    }
    CString Direction(double entered) const
    {
        return m_units != nullptr ? m_units->FormatAngle(entered, 1, 0, 0, -1) : CString();
    }
    // A direction computed from coordinates goes through AzimuthForDisplay before formatting; an
    // entered direction goes straight to Direction without that step.
    CString DirectionBetween(const cogo_point_rec& from, const cogo_point_rec& to) const
    {
        if (m_units == nullptr)
            return CString();
        return Direction(m_units->AzimuthForDisplay(cogo_azimuth(&from, &to)));
    }
    // Differs from Direction only in the second FormatAngle argument, 0 here and 1 there, so an
    // angle is not written as a direction.
    CString Angle(double angle) const
    {
        return m_units != nullptr ? m_units->FormatAngle(angle, 0, 0, 0, -1) : CString();
    }
    CString Distance(double distance) const
    {
        return m_units != nullptr ? m_units->FormatDistance(distance, 0, 0, 0, -1) : CString();
    }
    CString DistanceBetween(const cogo_point_rec& from, const cogo_point_rec& to) const
    {
        return Distance(cogo_distance(&from, &to));
    }
    const CString& Text() const { return m_text; }

private:
    CUnitsSettings* m_units;
    CString m_text;
};

} // namespace

CString CTraverseToolbar::BuildReport(int stored)
{
    TraverseReportWriter w(GetAppUnitsSettings());
    const CString p1 = cogotool::PointId(m_first);
    const CString p2 = cogotool::PointId(m_second);
    const cogo_point_rec& s = m_solution;
    const bool preview = stored == 0;
    switch (m_method) {
    case MethodTraverse:
        if (!preview)
            w.Line("TRAVERSE");
        w.Line("From Point: %s", p1);
        // This method pairs the first direction with the second distance; m_firstDistance is read
        // only by the distance-distance case.
        w.Line(" Direction: %s", w.Direction(m_firstDirection));
        w.Line(" Distance:  %s", w.Distance(m_secondDistance));
        break;
    case MethodInteriorAngle:
        if (!preview)
            w.Line("INTERIOR ANGLE TRAVERSE");
        w.Line("From Point: %s", p1);
        w.Line("Prev Point: %s", p2);
        // For this method m_firstDirection holds the entered angle, hence Angle and not Direction.
        w.Line(" Angle:     %s", w.Angle(m_firstDirection));
        w.Line(" Distance:  %s", w.Distance(m_secondDistance));
        break;
    case MethodDirectionDirection:
        if (!preview)
            w.Line("DIRECTION-DIRECTION INTERSECTION");
        w.Line("From Point: %s", p1);
        w.Line(" Direction: %s", w.Direction(m_firstDirection));
        // Only directions are entered here, so both distances are measured from the known points
        // to the solution.
        w.Line(" Distance:  %s", w.DistanceBetween(m_first, s));
        w.Line("From Point: %s", p2);
        w.Line(" Direction: %s", w.Direction(m_secondDirection));
        w.Line(" Distance:  %s", w.DistanceBetween(m_second, s));
        break;
    case MethodDirectionDistance:
        if (preview) {
            // Iterating over the members' addresses lets the comparison below tell A from B. With
            // units settings each candidate takes 11 lines, 8 of text and 3 of coordinates, so the
            // preview has 22.
            for (const cogo_point_rec* c : {&m_a, &m_b}) {
                w.Line(c == &m_a ? "Solution A:" : "Solution B:");
                w.Line(" From Point: %s (Direction)", p1);
                w.Line("  Direction: %s", w.Direction(m_firstDirection));
                w.Line("  Distance:  %s", w.DistanceBetween(m_first, *c));
                w.Line(" From Point: %s (Distance)", p2);
                // The second point has its distance entered, so its direction is the derived
                // value, the reverse of the first point.
                w.Line("  Direction: %s", w.DirectionBetween(m_second, *c));
                w.Line("  Distance:  %s", w.Distance(m_secondDistance));
                w.Line(" Solved Point:");
                w.Coords(*c, "  ");
            }
            // Returning here skips the closing block, which would add m_solution after the two
            // candidates.
            return w.Text();
        }
        w.Line("DIRECTION-DISTANCE INTERSECTION");
        w.Line("From Point: %s (Direction)", p1);
        w.Line(" Direction: %s", w.Direction(m_firstDirection));
        w.Line(" Distance:  %s", w.DistanceBetween(m_first, s));
        w.Line("From Point: %s (Distance)", p2);
        w.Line(" Direction: %s", w.DirectionBetween(m_second, s));
        w.Line(" Distance:  %s", w.Distance(m_secondDistance));
        break;
    case MethodDistanceDistance:
        if (preview) {
            for (const cogo_point_rec* c : {&m_a, &m_b}) {
                w.Line(c == &m_a ? "Solution A:" : "Solution B:");
                w.Line(" From Point: %s", p1);
                w.Line("  Direction: %s", w.DirectionBetween(m_first, *c));
                w.Line("  Distance:  %s", w.Distance(m_firstDistance));
                w.Line(" From Point: %s", p2);
                w.Line("  Direction: %s", w.DirectionBetween(m_second, *c));
                w.Line("  Distance:  %s", w.Distance(m_secondDistance));
                w.Line(" Solved Point:");
                w.Coords(*c, "  ");
            }
            return w.Text();
        }
        // The stored form covers one point, so both directions are derived towards m_solution
        // instead of towards each candidate.
        w.Line("DISTANCE-DISTANCE INTERSECTION");
        w.Line("From Point: %s", p1);
        w.Line(" Direction: %s", w.DirectionBetween(m_first, s));
        w.Line(" Distance:  %s", w.Distance(m_firstDistance));
        w.Line("From Point: %s", p2);
        w.Line(" Direction: %s", w.DirectionBetween(m_second, s));
        w.Line(" Distance:  %s", w.Distance(m_secondDistance));
        break;
    default:
        // An unknown method gives an empty string, not a partial report.
        return CString();
    }
    if (preview) {
        w.Line("Solved Point:");
        w.Coords(s, " ");
    } else {
        // Only the stored form names the solved point; the preview gives its coordinates alone.
        w.Line("Solved Point: %s", cogotool::PointId(s));
        w.Coords(s, " ");
    }
    return w.Text();
}
