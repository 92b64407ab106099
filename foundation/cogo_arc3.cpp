// Three-point arc solver. The centre is the crossing of the perpendicular
// bisectors of the chords PC-POC and POC-PT; a PT on the PC closes the
// circle, and the centre is then the midpoint of PC and POC.
#include "foundation/cogo_arc3.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_messages.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

// Closer than this, PC and PT are one point: the arc is a full circle.
constexpr double kClosedChord = 0.0005;
// The POC must stand at least this far off the chord to bend an arc.
constexpr double kMinimumBend = 0.001;
// Below this the POC counts as on the chord when the arc is read back.
constexpr double kOnChord = 0.0001;

// The last arc solved. Copies, not references to the caller's records: the
// arc can then be read back after the records have gone (the area traverse
// and figure loading solve arcs through records of their own).
struct LastArc {
    bool set = false;
    cogo_point_rec pc {};
    cogo_point_rec poc {};
    cogo_point_rec pt {};
    cogo_point_rec centre {};
};

LastArc g_arc;

void ClearPosition(cogo_point_rec* rec)
{
    if (rec == nullptr)
        return;
    rec->east = cogo_no_value;
    rec->north = cogo_no_value;
    rec->elevation = cogo_no_value;
}

int Fail(cogo_point_rec* centre)
{
    ClearPosition(centre);
    return 0;
}

// The point halfway from `from` toward `to`.
cogo_point_rec Midpoint(const cogo_point_rec& from, const cogo_point_rec& to)
{
    cogo_point_rec mid;
    cogo_point_init(&mid);
    double azimuth = cogo_azimuth(&from, &to);
    double half = cogo_distance(&from, &to) / 2.0;
    cogo_point_by_bearing_ptr(&from, &azimuth, &half, &mid);
    return mid;
}

} // namespace

int cogo_arc_3pt(int messages, const cogo_point_rec* pc_in, const cogo_point_rec* poc_in,
    const cogo_point_rec* pt_in, cogo_point_rec* centre)
{
    g_arc.set = false;
    if (pc_in == nullptr || poc_in == nullptr || pt_in == nullptr || centre == nullptr)
        return Fail(centre);
    // The centre record may be one of the inputs: work on copies.
    const cogo_point_rec pc = *pc_in;
    const cogo_point_rec poc = *poc_in;
    const cogo_point_rec pt = *pt_in;

    const char* same = nullptr;
    if (cogo_same_point(&pc, &poc) == 1)
        same = "PC and POC";
    else if (cogo_same_point(&poc, &pt) == 1)
        same = "POC and PT";
    if (same != nullptr) {
        if (messages == 1)
            cogo_error(same, "ARE SAME POINTS", "");
        return Fail(centre);
    }
    // A point without position would put the no-value mark into the
    // geometry as if it were a coordinate.
    if (!cogo_point_has_position(&pc) || !cogo_point_has_position(&poc) || !cogo_point_has_position(&pt))
        return Fail(centre);

    const bool closed = cogo_distance(&pc, &pt) < kClosedChord;
    if (!closed) {
        double across = 0.0;
        cogo_local_of_point(&pc, &pt, &poc, nullptr, &across);
        if (!(std::fabs(across) >= kMinimumBend)) {
            if (messages == 1)
                cogo_error("3-Pt Arc", "Pnts are colinear.", "");
            return Fail(centre);
        }
    }

    cogo_point_rec m1 = Midpoint(pc, poc);
    cogo_point_rec solved;
    cogo_point_init(&solved);
    if (closed) {
        solved = m1;
    } else {
        cogo_point_rec m2 = Midpoint(poc, pt);
        double bisector1 = cogo_normalize_azimuth(cogo_azimuth(&pc, &poc) + 90.0);
        double bisector2 = cogo_normalize_azimuth(cogo_azimuth(&poc, &pt) + 90.0);
        cogo_point_rec second;
        cogo_point_init(&second);
        int found = cogo_intersect(&m1, &m2, 1, &solved, &second, bisector1, bisector2);
        // Bisectors that do not meet (points on one line within the
        // intersection's tolerance) leave no centre to remember.
        if (found < 1 || !cogo_point_has_position(&solved) || !std::isfinite(solved.east)
            || !std::isfinite(solved.north)) {
            if (messages == 1)
                cogo_error("3-Pt Arc", "Pnts are colinear.", "");
            return Fail(centre);
        }
    }
    centre->east = solved.east;
    centre->north = solved.north;
    centre->elevation = solved.elevation;

    g_arc.pc = pc;
    g_arc.poc = poc;
    g_arc.pt = pt;
    g_arc.centre = *centre;
    g_arc.set = true;
    return 1;
}

int cogo_arc_3pt_info(double* radius, double* length, int* side, int* long_way)
{
    if (!g_arc.set)
        return 0;
    const cogo_point_rec& pc = g_arc.pc;
    const cogo_point_rec& poc = g_arc.poc;
    const cogo_point_rec& pt = g_arc.pt;
    const cogo_point_rec& centre = g_arc.centre;

    double r = cogo_distance(&pc, &centre);
    double arc = 0.0;
    int turn = 1;
    int flag = 1;
    if (cogo_distance(&pc, &pt) >= kClosedChord) {
        double across = 0.0;
        cogo_local_of_point(&pc, &pt, &poc, nullptr, &across);
        if (!(std::fabs(across) >= kOnChord))
            return 0;
        // A POC to the right of the chord bends the arc to the left.
        turn = across >= -kOnChord ? -1 : 1;
        auto part = [&](const cogo_point_rec& from, const cogo_point_rec& to) {
            double l = cogo_arc_length(&from, &centre, &to);
            if ((l < -kOnChord && turn == 1) || (l > kOnChord && turn == -1))
                l = cogo_arc_length_long(&from, &centre, &to);
            return l;
        };
        arc = std::fabs(part(pc, poc) + part(poc, pt));
        double shortWay = std::fabs(cogo_arc_length(&pc, &centre, &pt));
        double longWay = std::fabs(cogo_arc_length_long(&pc, &centre, &pt));
        flag = std::fabs(shortWay - arc) > std::fabs(longWay - arc) ? 1 : 0;
    } else {
        // A closed circle: the POC lies opposite the PC, so the arc from the
        // PC round to the PT is twice the half circle to the POC.
        arc = 2.0 * std::fabs(cogo_arc_length_long(&pc, &centre, &poc));
        flag = 1;
        turn = 1;
    }
    if (!std::isfinite(r) || !std::isfinite(arc))
        return 0;
    if (radius != nullptr)
        *radius = r;
    if (length != nullptr)
        *length = arc;
    if (side != nullptr)
        *side = turn;
    if (long_way != nullptr)
        *long_way = flag;
    return 1;
}

void cogo_arc_3pt_reset_state()
{
    g_arc = LastArc {};
}
