// The measure modes: the line methods' geometry against intersections
// computed here, the vertical plane projection, the angle and distance
// offsets, the manual entry dialogs, the raw records of stored solutions and
// the step machines of the setup manager with recording fakes for the
// least-form dialogs.
#include "MeasureTestSupport.h"

#include "cogotools/CTrilaterationDlg.h"
#include "measure/CAngleOffsetDlg.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CDlgManualShot.h"
#include "measure/CLineAngleOffsetDlg.h"
#include "measure/CLineDistOffsetDlg.h"
#include "measure/CLinePerpPointDlg.h"
#include "measure/CManualDistDlg.h"
#include "measure/CMultiSetListDlg.h"
#include "measure/COccupyRoomDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/CTwoLineIntersectDlg.h"
#include "measure/CVertPlaneDlg.h"
#include "measure/MeasureModeSupport.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/KeyPadDlg.h"
#include "shell/tests/KeyPadDriving.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/tests/T2FakeInstrument.h"
#include "ui/tests/ScreenFit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace kw_measure_modes_test {

// Tests the measure modes from bare geometry up to whole store sequences. The first tests call the
// dialogs' static solvers and compare them with results worked out here. The fixture tests then
// feed observations into dialog rows, open the dialog with steps queued beforehand, press Store,
// and compare the point in the database and the lines added to the raw file. The step machine
// tests replace the setup manager, and in places a dialog, with counting fakes to see which dialog
// opens next and which mode is left behind. The last tests connect an instrument through a fake
// serial device. Steps have to be queued before the call that opens a modal dialog, since that
// call blocks until a step or a reading ends it.
constexpr double kRad = M_PI / 180.0;

cogo_point_rec At(double north, double east, double elevation, const char* id = "")
{
    cogo_point_rec p;
    // Gives the fields not assigned below a defined value; the record is otherwise uninitialised.
    cogo_point_init(&p);
    p.north = north;
    p.east = east;
    p.elevation = elevation;
    // A longer ID is cut to the field's size and still ends in a zero byte.
    std::snprintf(p.id, sizeof p.id, "%s", id);
    return p;
}

// The crossing of P + t d and Q + u e, by Cramer's rule; t and u returned.
bool Cross(double pn, double pe, double dn, double de, double qn, double qe, double en, double ee, double* t, double* u)
{
    // Written as t d - u e = Q - P, this is the determinant of the columns d and -e. It is zero
    // when the two directions are parallel or when either of them has no length, and then t and u
    // are left untouched.
    const double det = dn * (-ee) - de * (-en);
    if (std::fabs(det) < 1e-9)
        return false;
    const double rn = qn - pn;
    const double re = qe - pe;
    *t = (rn * (-ee) - re * (-en)) / det;
    *u = (dn * re - de * rn) / det;
    return true;
}

// ---- geometry -------------------------------------------------------------------------------

TEST(LineMethodGeometry, TheLineCarriesItsGradeBySignedPlaceAlongIt)
{
    // The line climbs 2 over 10 of easting, 0.2 per unit. East 15 therefore gives 10 + 3 = 13, and
    // east -5 gives 10 - 1 = 9, so the slope runs on past both ends. The point at north 7 counts
    // by its foot on the line, east 2.5, hence 10.5.
    const cogo_point_rec a = At(0, 0, 10);
    const cogo_point_rec b = At(0, 10, 12);
    const struct {
        const char* where;
        cogo_point_rec s;
        double z;
    } cases[] = { { "beyond B", At(0, 15, 0), 13.0 }, { "before A", At(0, -5, 0), 9.0 },
        { "between", At(0, 2.5, 0), 10.5 }, { "midpoint", At(0, 5, 0), 11.0 },
        { "off the line", At(7, 2.5, 0), 10.5 } };
    for (const auto& c : cases) {
        EXPECT_NEAR(measuremode::LineElevation(a, b, c.s), c.z, 1e-9) << c.where;
        // Which point is called A does not matter.
        EXPECT_NEAR(measuremode::LineElevation(b, a, c.s), c.z, 1e-9) << c.where;
    }
    EXPECT_DOUBLE_EQ(measuremode::LineElevation(At(0, 0, 4), At(3, 3, 4), At(50, -20, 0)), 4.0) << "flat";
    // An end without an elevation gives no elevation; the no-value mark must come back as it is
    // and not enter the arithmetic.
    EXPECT_EQ(measuremode::LineElevation(At(0, 0, cogo_no_value), b, At(1, 1, 0)), cogo_no_value);
    // Both ends share one position, so there is no length to divide by. Which of the two
    // elevations comes back is left open; it just has to be a finite number.
    EXPECT_TRUE(std::isfinite(measuremode::LineElevation(a, At(0, 0, 20), At(3, 3, 0)))) << "one place";
}

TEST(LineMethodGeometry, ThousandRandomConfigurationsOfEachMethodMeetTheIndependentSolution)
{
    // The fixed seed makes each run draw the same configurations, so a failure can be repeated.
    std::mt19937 random(56);
    std::uniform_real_distribution<double> coordinate(-200.0, 200.0);
    std::uniform_real_distribution<double> height(90.0, 110.0);
    std::uniform_real_distribution<double> offset(0.0, 20.0);
    auto point = [&] { return At(coordinate(random), coordinate(random), height(random)); };
    int twoLine = 0, angle = 0, perpendicular = 0, distance = 0;
    // The methods turn down different draws, so each has its own count and the loop runs on until
    // the slowest has reached 1000.
    while (twoLine < 1000 || angle < 1000 || perpendicular < 1000 || distance < 1000) {
        const cogo_point_rec p0 = point(), p1 = point(), p2 = point(), p3 = point();
        const double dn = p1.north - p0.north, de = p1.east - p0.east;
        // Lines shorter than 1 are drawn again: with so short a base, rounding in the direction
        // would be magnified at a distant crossing. The limit of 50 line lengths on t and u below
        // serves the same end.
        if (std::hypot(dn, de) < 1.0 || std::hypot(p3.north - p2.north, p3.east - p2.east) < 1.0)
            continue;
        double t = 0, u = 0;
        // Two lines: p0-p1 and p2-p3.
        if (twoLine < 1000
            && Cross(p0.north, p0.east, dn, de, p2.north, p2.east, p3.north - p2.north, p3.east - p2.east, &t, &u)
            && std::fabs(t) < 50 && std::fabs(u) < 50) {
            const cogo_point_rec points[4] = { p0, p1, p3, p2 };
            cogo_point_rec s;
            ASSERT_EQ(CTwoLineIntersectDlg::Solve(points, &s), 1);
            EXPECT_NEAR(s.north, p0.north + t * dn, 1e-4);
            EXPECT_NEAR(s.east, p0.east + t * de, 1e-4);
            // Line 2 is slots 2 (p3) and 3 (p2): from p3 the crossing is at 1 - u.
            const double z1 = p0.elevation + t * (p1.elevation - p0.elevation);
            // u is measured from p2 towards p3, so this elevation is built from p2. The solver's
            // answer is expected to be the mean of both lines' elevations at the crossing.
            const double z2 = p2.elevation + u * (p3.elevation - p2.elevation);
            EXPECT_NEAR(s.elevation, (z1 + z2) / 2, 1e-4);
            ++twoLine;
        }
        // Angle offset: the sight from p2 along a random azimuth.
        const double sight = std::uniform_real_distribution<double>(0.0, 360.0)(random);
        // The sight's direction is a unit vector, so u is the distance from the instrument to the
        // crossing. Crossings within 0.001 of the instrument are left out, because there rounding
        // decides whether they lie in front or behind.
        if (angle < 1000
            && Cross(p0.north, p0.east, dn, de, p2.north, p2.east, std::cos(sight * kRad), std::sin(sight * kRad), &t,
                &u)
            && std::fabs(t) < 50 && std::fabs(u) > 1e-3) {
            cogo_point_rec s;
            // A crossing behind the instrument (u < 0) is no solution.
            if (u < 0.0) {
                EXPECT_EQ(CLineAngleOffsetDlg::Solve(p0, p1, p2, sight, &s), 0);
                // Leaves the rest of this draw unused, the perpendicular and distance methods
                // included; they get their cases from later draws.
                continue;
            }
            ASSERT_EQ(CLineAngleOffsetDlg::Solve(p0, p1, p2, sight, &s), 1);
            EXPECT_NEAR(s.north, p0.north + t * dn, 1e-4);
            EXPECT_NEAR(s.east, p0.east + t * de, 1e-4);
            EXPECT_NEAR(s.elevation, p0.elevation + t * (p1.elevation - p0.elevation), 1e-4);
            ++angle;
        }
        // Perpendicular foot of p2.
        if (perpendicular < 1000) {
            // The dot product over the squared length gives the foot's place along the line as a
            // fraction: 0 at p0, 1 at p1, and below 0 or above 1 outside them. The same fraction
            // serves for position and elevation.
            const double along = ((p2.north - p0.north) * dn + (p2.east - p0.east) * de) / (dn * dn + de * de);
            cogo_point_rec s;
            ASSERT_EQ(CLinePerpPointDlg::Solve(p0, p1, p2, &s), 1);
            EXPECT_NEAR(s.north, p0.north + along * dn, 1e-4);
            EXPECT_NEAR(s.east, p0.east + along * de, 1e-4);
            EXPECT_NEAR(s.elevation, p0.elevation + along * (p1.elevation - p0.elevation), 1e-4);
            ++perpendicular;
        }
        // Distance offsets seen from a station at p3.
        const double view1n = p0.north - p3.north, view1e = p0.east - p3.east;
        const double view2n = p1.north - p3.north, view2e = p1.east - p3.east;
        if (distance < 1000 && std::hypot(view1n, view1e) > 1.0 && std::hypot(view2n, view2e) > 1.0) {
            // With north first and east second, atan2(east, north) gives the azimuth clockwise
            // from north.
            const double a1 = cogo_normalize_azimuth(std::atan2(view1e, view1n) / kRad);
            const double a2 = cogo_normalize_azimuth(std::atan2(view2e, view2n) / kRad);
            // Sights 180 degrees apart mean that the station stands on the line between the two
            // points. Neither is then to the right of the other, and a rounding error would flip
            // the side, so such draws are dropped.
            if (std::fabs(std::fabs(cogo_angle_difference(a1, a2)) - 180.0) < 1.0)
                continue;
            // The sizes run from 0 to 20 and carry no sign; the direction of each offset comes
            // from the matching entry in sides, +1 or -1.
            const double offsets[3] = { offset(random), offset(random), offset(random) };
            const double sides[3] = { random() % 2 ? 1.0 : -1.0, random() % 2 ? 1.0 : -1.0, random() % 2 ? 1.0 : -1.0 };
            const double length = std::hypot(dn, de);
            double en = dn / length, ee = de / length;
            // The instrument's right of the sight to p0: (-view e, view n).
            const bool p2Right = cogo_angle_difference(a1, a2) >= 0.0;
            // e starts out pointing from p0 to p1. If p1 is seen on the right and side +1 is
            // wanted, it already points the right way; if just one of the two holds, it is turned
            // round.
            if (p2Right != (sides[0] > 0)) {
                en = -en;
                ee = -ee;
            }
            // Away: the normal of the line whose dot with the sight is positive.
            double nn = -ee, ne = en;
            if (nn * view1n + ne * view1e < 0) {
                nn = -nn;
                ne = -ne;
            }
            // The horizontal offset needs no side factor because e has been turned already. The
            // perpendicular one does: nn, ne point away from the instrument, and side -1 brings
            // the point nearer.
            const double north = p0.north + offsets[0] * en + sides[1] * offsets[1] * nn;
            const double east = p0.east + offsets[0] * ee + sides[1] * offsets[1] * ne;
            cogo_point_rec s;
            ASSERT_EQ(CLineDistOffsetDlg::Solve(p0, p1, a1, a2, offsets, sides, &s), 1);
            EXPECT_NEAR(s.north, north, 1e-4);
            EXPECT_NEAR(s.east, east, 1e-4);
            // The elevation comes from the line at the foot of the offset point. Moving at right
            // angles to the line does not change the foot, so just the horizontal offset affects
            // it; the elevation offset is added afterwards.
            const double along = ((north - p0.north) * dn + (east - p0.east) * de) / (dn * dn + de * de);
            EXPECT_NEAR(s.elevation, p0.elevation + along * (p1.elevation - p0.elevation) + sides[2] * offsets[2], 1e-4);
            ++distance;
        }
    }
}

TEST(LineMethodGeometry, WorkedCasesAndLinesThatGiveNoSolution)
{
    // Two perpendicular walls meeting at (10, 10): the corner with the mean
    // grade (wall 1 rises 0.1 per metre from 100, wall 2 is flat at 101).
    const cogo_point_rec walls[4] = { At(10, 0, 100), At(10, 5, 100.5), At(5, 10, 101), At(0, 10, 101) };
    cogo_point_rec s;
    ASSERT_EQ(CTwoLineIntersectDlg::Solve(walls, &s), 1);
    EXPECT_NEAR(s.north, 10, 1e-9);
    EXPECT_NEAR(s.east, 10, 1e-9);
    EXPECT_NEAR(s.elevation, (101.0 + 101.0) / 2, 1e-9);
    // Parallel lines and a line of one place: no solution, no NaN.
    const cogo_point_rec parallel[4] = { At(0, 0, 1), At(0, 10, 1), At(5, 10, 1), At(5, 0, 1) };
    EXPECT_EQ(CTwoLineIntersectDlg::Solve(parallel, &s), 0);
    const cogo_point_rec onePlace[4] = { At(0, 0, 1), At(0, 0, 2), At(5, 10, 1), At(5, 0, 1) };
    EXPECT_EQ(CTwoLineIntersectDlg::Solve(onePlace, &s), 0);
    // Slot 0 on slot 3: that point.
    const cogo_point_rec shared[4] = { At(3, 4, 7), At(3, 14, 7), At(13, 4, 7), At(3, 4, 7) };
    ASSERT_EQ(CTwoLineIntersectDlg::Solve(shared, &s), 1);
    EXPECT_NEAR(s.north, 3, 1e-9);
    EXPECT_NEAR(s.east, 4, 1e-9);
    // A sight along the line.
    EXPECT_EQ(CLineAngleOffsetDlg::Solve(At(0, 0, 1), At(0, 10, 1), At(0, -20, 0), 90.0, &s), 0);
    // A line whose two points coincide has no direction for a perpendicular to be dropped on, and
    // the solver must report that by returning 0.
    EXPECT_EQ(CLinePerpPointDlg::Solve(At(0, 0, 1), At(0, 0, 1), At(4, 4, 0), &s), 0);
    // The perpendicular point on the first line point is its own foot.
    ASSERT_EQ(CLinePerpPointDlg::Solve(At(2, 2, 5), At(2, 12, 6), At(2, 2, 0), &s), 1);
    EXPECT_NEAR(s.north, 2, 1e-9);
    EXPECT_NEAR(s.elevation, 5, 1e-9);
}

TEST(LineMethodGeometry, LineAngleOffsetMeetsTheLineOnlyWhereTheTelescopePoints)
{
    // The instrument at the origin; a wall along north 10 from east -10
    // (elevation 100) to east 10 (102), rising 0.1 per metre. The sight's
    // crossing and its elevation, by hand.
    const cogo_point_rec station = At(0, 0, 0);
    const cogo_point_rec p1 = At(10, -10, 100), p2 = At(10, 10, 102);
    // At 300 degrees the sight meets north 10 at east -10 * tan 60 = -17.32, which is 7.32 before
    // P1. The wall's grade carried on backwards gives 100 - 0.732 = 99.268.
    const double beyondP1 = -10.0 * std::tan(60.0 * kRad);
    const struct {
        double sight;
        int solved;
        double north, east, z;
    } cases[] = {
        { 0.0, 1, 10, 0, 101 },
        { 45.0, 1, 10, 10, 102 },
        { 315.0, 1, 10, -10, 100 },
        { 300.0, 1, 10, beyondP1, 100 + (beyondP1 + 10) * 0.1 },
        // The sight's line crosses the wall only behind the instrument.
        { 180.0, 0, 0, 0, 0 },
        { 135.0, 0, 0, 0, 0 },
        { 225.0, 0, 0, 0, 0 },
        // Along the wall.
        { 90.0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        cogo_point_rec s;
        ASSERT_EQ(CLineAngleOffsetDlg::Solve(p1, p2, station, c.sight, &s), c.solved) << c.sight;
        // Without a solution there is no point to compare; the zeros in those table rows are
        // fillers.
        if (c.solved != 1)
            continue;
        EXPECT_NEAR(s.north, c.north, 1e-9) << c.sight;
        EXPECT_NEAR(s.east, c.east, 1e-9) << c.sight;
        EXPECT_NEAR(s.elevation, c.z, 1e-9) << c.sight;
    }
}

TEST(LineMethodGeometry, LineDistanceOffsetSides)
{
    // The instrument at the origin looks north at a wall along east; P1 at
    // E 0, P2 at E 10 (to the instrument's right).
    const cogo_point_rec p1 = At(10, 0, 100), p2 = At(10, 10, 100);
    const double right = 90.0 - std::atan2(10, 10) / kRad; // unused in the sense below
    (void)right;
    // The azimuths from the origin to P1 and P2: (10, 0) lies due north and (10, 10) at 45
    // degrees. The second being larger is what puts P2 on the right.
    const double a1 = 0.0, a2 = 45.0;
    const struct {
        double h, p, e;
        double sides[3];
        double north, east, z;
        const char* what;
    } cases[] = {
        { 2, 0, 0, { 1, 1, 1 }, 10, 2, 100, "right: towards P2" },
        { 2, 0, 0, { -1, 1, 1 }, 10, -2, 100, "left: away from P2" },
        { 0, 1, 0, { 1, 1, 1 }, 11, 0, 100, "away, horizontal right" },
        { 0, 1, 0, { -1, 1, 1 }, 11, 0, 100, "away, horizontal left" },
        { 0, 1, 0, { 1, -1, 1 }, 9, 0, 100, "towards" },
        { 0, 0, 0.5, { 1, 1, -1 }, 10, 0, 99.5, "down" },
    };
    for (const auto& c : cases) {
        const double offsets[3] = { c.h, c.p, c.e };
        cogo_point_rec s;
        ASSERT_EQ(CLineDistOffsetDlg::Solve(p1, p2, a1, a2, offsets, c.sides, &s), 1) << c.what;
        EXPECT_NEAR(s.north, c.north, 1e-9) << c.what;
        EXPECT_NEAR(s.east, c.east, 1e-9) << c.what;
        EXPECT_NEAR(s.elevation, c.z, 1e-9) << c.what;
    }
    // P2 observed to the left of P1: right now points away from P2.
    const double offsets[3] = { 2, 0, 0 };
    const double sides[3] = { 1, 1, 1 };
    cogo_point_rec s;
    // P2 is now at 45 degrees to the left, passed as -45 rather than 315. Side +1 still means the
    // instrument's right, so the point lands at east 2 although P2 lies at east -10.
    ASSERT_EQ(CLineDistOffsetDlg::Solve(p1, At(10, -10, 100), 0.0, -45.0, offsets, sides, &s), 1);
    EXPECT_NEAR(s.east, 2, 1e-9);
}

// The observation notes the measure modes write: heights and a distance
// that show zero carry no sign.
TEST(ObservationNotes, ValuesThatRoundToZeroCarryNoSign)
{
    // Heights are written with three decimals and the distance with four. A target height of
    // -0.0004 and a distance of -0.00004 would therefore print as -0.000 and -0.0000 if the sign
    // were kept.
    const cogo_obs_rec o { 30.0, 90.0, -0.00004, -0.0004 };
    const std::string note(measuremode::ObservationNote(-0.0002, o, "Pnt", true));
    // rfind with start 0 can match at the beginning alone, so this checks how the note starts.
    EXPECT_EQ(note.rfind("HI0.000,HR0.000,AR", 0), 0u) << note;
    EXPECT_NE(note.find(",SD0.0000,--Pnt"), std::string::npos) << note;
    // -0.0006 rounds to -0.001, which is not zero, so here the sign must stay.
    const cogo_obs_rec below { 30.0, 90.0, 5.0, -0.0006 };
    EXPECT_EQ(std::string(measuremode::ObservationNote(1.5, below, "Pnt", false)).rfind("HI1.500,HR-0.001,AR", 0), 0u);
}

TEST(AngleOffsets, TheDerivedObservation)
{
    cogo_obs_rec out {};
    // Horizontal: distance 20 at 90 degrees, the centre at 91.
    ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(0, { 91.0, 88.0, cogo_no_value, 1.5 }, { 90.0, 89.0, 20.0, 1.7 }, &out));
    EXPECT_DOUBLE_EQ(out.horizontal_angle, 91.0);
    EXPECT_DOUBLE_EQ(out.zenith_angle, 89.0);
    // The distance is projected onto the sight to the centre: 20 * cos 1 degree = 19.997. The
    // horizontal angle comes from the angle shot, while the zenith angle and the target height
    // come from the distance shot.
    EXPECT_NEAR(out.slope_distance, 20.0 * std::cos(1.0 * kRad), 1e-9);
    EXPECT_DOUBLE_EQ(out.target_height, 1.7);
    // Vertical: the prism 30 away horizontally, the object at zenith 80.
    ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(1, { 10.0, 80.0, cogo_no_value, 0 }, { 12.0, 90.0, 30.0, 1.5 }, &out));
    EXPECT_DOUBLE_EQ(out.horizontal_angle, 12.0);
    EXPECT_DOUBLE_EQ(out.zenith_angle, 80.0);
    // The horizontal distance of 30 is carried up to the object's zenith angle: 30 / sin 80 =
    // 30.463. No prism stands on the object, so the target height becomes 0.
    EXPECT_NEAR(out.slope_distance, 30.0 / std::sin(80.0 * kRad), 1e-9);
    EXPECT_DOUBLE_EQ(out.target_height, 0.0);
    // No solution: a sight straight up, a distance shot without distance or
    // with 0, an angle missing.
    EXPECT_FALSE(CAngleOffsetDlg::OffsetObservation(1, { 10.0, 0.0, 0, 0 }, { 12.0, 90.0, 30.0, 1.5 }, &out));
    EXPECT_FALSE(CAngleOffsetDlg::OffsetObservation(1, { 10.0, 180.0, 0, 0 }, { 12.0, 90.0, 30.0, 1.5 }, &out));
    EXPECT_FALSE(CAngleOffsetDlg::OffsetObservation(0, { 10.0, 80.0, 0, 0 }, { 12.0, 90.0, cogo_no_value, 1.5 }, &out));
    EXPECT_FALSE(CAngleOffsetDlg::OffsetObservation(0, { 10.0, 80.0, 0, 0 }, { 12.0, 90.0, 0.0, 1.5 }, &out));
    EXPECT_FALSE(CAngleOffsetDlg::OffsetObservation(0, { cogo_no_value, 80.0, 0, 0 }, { 12.0, 90.0, 5.0, 1.5 }, &out));

    // Either shot on face 2 gives the observation of the face-1 pair.
    auto faceTwo = [](cogo_obs_rec o) {
        // The same sight with the telescope turned over: 91 becomes 271 on the horizontal circle,
        // and zenith 88 becomes 272.
        o.horizontal_angle = std::fmod(o.horizontal_angle + 180.0, 360.0);
        o.zenith_angle = 360.0 - o.zenith_angle;
        return o;
    };
    for (const int mode : { 0, 1 }) {
        const cogo_obs_rec angle = mode == 0 ? cogo_obs_rec { 91.0, 88.0, cogo_no_value, 1.5 }
                                             : cogo_obs_rec { 10.0, 80.0, cogo_no_value, 0 };
        const cogo_obs_rec distance = mode == 0 ? cogo_obs_rec { 90.0, 89.0, 20.0, 1.7 }
                                                : cogo_obs_rec { 12.0, 90.0, 30.0, 1.5 };
        cogo_obs_rec faceOne {};
        // The result of the plain pair is the yardstick; the three mixes of faces below must
        // reproduce it in both modes.
        ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(mode, angle, distance, &faceOne));
        const struct {
            bool angleOnFace2, distanceOnFace2;
        } faces[] = { { true, false }, { false, true }, { true, true } };
        for (const auto& f : faces) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " faces " << f.angleOnFace2 << f.distanceOnFace2);
            ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(mode, f.angleOnFace2 ? faceTwo(angle) : angle,
                f.distanceOnFace2 ? faceTwo(distance) : distance, &out));
            EXPECT_NEAR(out.horizontal_angle, faceOne.horizontal_angle, 1e-9);
            EXPECT_NEAR(out.zenith_angle, faceOne.zenith_angle, 1e-9);
            EXPECT_NEAR(out.slope_distance, faceOne.slope_distance, 1e-9);
            EXPECT_EQ(out.target_height, faceOne.target_height);
        }
    }
}

// ---- with the project -----------------------------------------------------------------------

class MeasureModes : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        rawPath = UseRawFile("modes.raw");
        SetUpStation();
        // Has to agree with the station that SetUpStation occupies: Sight works out readings from
        // this record, and the tests compare the stored points with positions relative to it.
        station = At(5000.0, 1000.0, 100.0);
    }
    // What the instrument on the station reads to `target` with the prism
    // `prism` above it.
    cogo_obs_rec Sight(const cogo_point_rec& target, double prism = 1.5) const
    {
        cogo_obs_rec o {};
        // Turns a position into the reading the dialogs expect, with an instrument height of 1.5.
        // In this setup the circle reads azimuths, so a sight with horizontal angle 0 looks north.
        cogo_observation_to_point(&o, 0.0, 0.0, &station, 1.5, prism, &target);
        return o;
    }
    std::vector<std::string> RawLinesFrom(size_t first) const
    {
        std::vector<std::string> lines = Lines(rawPath);
        // The raw file already holds lines from the setup, so a test notes the line count first
        // and looks at what came after. The minimum keeps the range valid should the file be
        // shorter than that count.
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(first, lines.size())), lines.end());
    }
    // Button 3 is Store in the dialogs these tests drive; the store point page opens on top of
    // them as a dialog of its own.
    static void ClickStore(CXGDialog* d) { d->GetButton3()->SendMessage(BM_CLICK); }
    static std::function<void()> AcceptStorePage()
    {
        // Has to be queued as the step after the one that presses Store, because by then the store
        // page is the active dialog. A failed assertion leaves this step alone, not the test that
        // queued it.
        return [] {
            CDlgEditPnts* page = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(page, nullptr) << "the store point page";
            page->GetButton1()->SendMessage(BM_CLICK);
        };
    }

    CString rawPath;
    cogo_point_rec station;
};

TEST_F(MeasureModes, VerticalPlaneProjection)
{
    // Both points have north 5010, so the plane stands 10 north of the station and runs east-west.
    // A sight at 0 degrees meets it 10 away, one at 45 degrees 10 * sqrt(2) = 14.142 away, and one
    // at 90 degrees runs parallel to it.
    job->plane_point_a = At(5010.0, 995.0, 100.0, "A");
    job->plane_point_b = At(5010.0, 1005.0, 100.0, "B");
    const struct {
        double ha, za;
        bool projects;
        double horizontal;
    } cases[] = { { 0, 80, true, 10.0 }, { 45, 80, true, 10.0 * std::sqrt(2.0) }, { 90, 80, false, 0 },
        { 0, 0.05, false, 0 }, { 0, 0.2, true, 10.0 }, { 0, 180, false, 0 }, { 180, 80, false, 0 },
        { 180, 280, true, 10.0 } };
    // With the combined scale factor on, the instrument measures the grid
    // distance divided by it; the point still lands on the plane.
    // With curvature and refraction on, the projected reading keeps its
    // zenith angle and is one the instrument's own reduction takes back to
    // the plane.
    for (const bool curvature : { false, true })
    for (const double factor : { 1.0, 0.9996 })
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << factor << (curvature ? " with curvature" : ""));
        cogo_set_scale_factor(factor);
        cogo_set_scale_factor_option(factor != 1.0 ? 1 : 0);
        instrument->SetEarthCurvature(curvature ? 1 : 0);
        // The distance of 123 is deliberately wrong; a projection that succeeds must replace it,
        // and one that fails must leave the whole record as it was.
        cogo_obs_rec o { c.ha, c.za, 123.0, 1.5 };
        const cogo_obs_rec before = o;
        ASSERT_EQ(setup->ProjectOnVerticalPlane(&o), c.projects) << c.ha << " " << c.za;
        if (!c.projects) {
            EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0) << "unchanged";
            continue;
        }
        // A zenith angle above 180 is a face-2 reading: 280 stands for 80 on face 1. With a circle
        // reading of 180 that is the sight at 0 degrees, which is why this case projects while 180
        // with zenith 80 looks away from the plane.
        const double face1 = c.za > 180 ? 360 - c.za : c.za;
        // The plane's distance is a grid distance, and the instrument measures on the ground: with
        // 0.9996 the 10 becomes 10 / 0.9996 = 10.004.
        const double ground = c.horizontal / factor;
        // With the correction on, the sight at the zenith angle read meets
        // the plane where a prism there would be: the slope distance whose
        // corrected horizontal distance is the plane's (R 6370 km, k 0.14),
        // and its corrected height difference.
        double vertical = ground / std::tan(face1 * kRad);
        if (curvature) {
            const double z = face1 * kRad, k = 0.14, r = 6370000.0;
            double slope = ground / std::sin(z);
            // Solves for the slope distance by repetition: each round scales it by the wanted
            // horizontal distance over the one its corrected formula gives. The correction is tiny
            // at this range, so the value settles long before the 50 rounds are up.
            for (int i = 0; i < 50; ++i)
                slope *= ground / (slope * std::sin(z) * (1.0 + slope * std::cos(z) * (k - 2.0) / (2.0 * r)));
            vertical = slope * std::cos(z) + slope * slope * std::sin(z) * std::sin(z) * (1.0 - k) / (2.0 * r);
        }
        // The plain sine and cosine relations hold without the correction only. With it on, the
        // reading is checked through the reduction further down.
        if (!curvature) {
            // The absolute value is for the face-2 case, where the sine of 280 degrees is
            // negative. The cosine has the same sign on both faces, so the next check needs none.
            EXPECT_NEAR(std::fabs(o.slope_distance * std::sin(o.zenith_angle * kRad)), ground, 1e-6);
            EXPECT_NEAR(o.slope_distance * std::cos(o.zenith_angle * kRad), vertical, 1e-6);
        }
        // The point is where the line of sight meets the plane, with no prism above it, so a
        // target height left at 1.5 would put it 1.5 too low.
        EXPECT_EQ(o.target_height, 0.0);
        EXPECT_EQ(o.horizontal_angle, c.ha);
        EXPECT_EQ(o.zenith_angle, c.za);
        // The point lands on the plane.
        cogo_point_rec p;
        // Takes the projected reading back through the reduction that ordinary observations use,
        // under the same scale and curvature settings. The elevation must be the station's 100
        // plus the instrument height of 1.5 plus the rise of the sight.
        ASSERT_EQ(measuremode::ObservePoint(o, &p, nullptr), 1);
        EXPECT_NEAR(p.north, 5010.0, 1e-6) << c.ha << " " << c.za;
        EXPECT_NEAR(p.elevation, 100.0 + 1.5 + vertical, 1e-6) << c.ha << " " << c.za;
    }
    // The scale factor is set through free functions and not on this fixture's objects, so it is
    // put back here along with the curvature; other tests would otherwise work with 0.9996.
    instrument->SetEarthCurvature(0);
    cogo_set_scale_factor(1.0);
    cogo_set_scale_factor_option(0);
    EXPECT_NEAR(10.0 / std::tan(80 * kRad), 1.763, 5e-4);
    // One point twice defines no plane.
    job->plane_point_b = job->plane_point_a;
    cogo_obs_rec o { 0, 80, 1, 1 };
    EXPECT_FALSE(setup->ProjectOnVerticalPlane(&o));
}

TEST_F(MeasureModes, TwoLineIntersectionStoresTheCornerWithItsNotes)
{
    const cogo_point_rec corners[4]
        = { At(5010, 990, 101), At(5010, 995, 101.2), At(5005, 1010, 100.8), At(5000, 1010, 100.8) };
    CTwoLineIntersectDlg* dialog = setup->GetTwoLineIntersectDlg();
    dialog->SetObservation(nullptr, 1);
    for (int i = 0; i < 4; ++i) {
        dialog->UpdateGrid(); // the next row, as an opening does
        const cogo_obs_rec o = Sight(corners[i]);
        dialog->SetObservation(&o, 0);
        EXPECT_TRUE(dialog->IsSlotObserved(i)) << i;
    }
    const size_t before = Lines(rawPath).size();
    // Fixes the ID that the store page offers; AcceptStorePage takes the offered one, and the test
    // looks the point up by it.
    setup->SetNextPointId("300", 0);
    // The mode's dialog stays open behind the store page, so a third step is needed to look at the
    // emptied rows and to close it. The Cancel in that step is what DoModal returns.
    RunSteps({ [] { ClickStore(ActiveDialog<CTwoLineIntersectDlg>()); }, AcceptStorePage(),
        [] {
            auto* d = ActiveDialog<CTwoLineIntersectDlg>();
            EXPECT_FALSE(d->IsSlotObserved(0)) << "rows reset after the store";
            EXPECT_EQ(d->GetCurrentSlot(), 0);
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        } });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    CCgPoint* corner = database->FindPoint("300");
    ASSERT_NE(corner, nullptr);
    EXPECT_NEAR(corner->GetY(), 5010.0, 0.001);
    EXPECT_NEAR(corner->GetX(), 1010.0, 0.001);
    // Line 1 rises 0.04 per metre: 101.8 at the corner; line 2 is flat.
    EXPECT_NEAR(corner->GetZ(), (101.8 + 100.8) / 2, 0.001);
    const std::vector<std::string> lines = RawLinesFrom(before);
    // One heading, four observation notes and the stored point's own record.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "--Two Line Intersection");
    for (int i = 0; i < 4; ++i) {
        const cogo_obs_rec o = Sight(corners[i]);
        CString expected;
        expected.Format("--HI1.500,HR1.500,AR%s,ZE%s,SD%.4f,--Pnt %d of Line %d",
            CRawFile::FormatAngleText(o.horizontal_angle, -1).c_str(), CRawFile::FormatAngleText(o.zenith_angle, -1).c_str(),
            o.slope_distance, i % 2 + 1, i / 2 + 1);
        EXPECT_EQ(lines[1 + i], std::string(expected)) << i;
    }
    EXPECT_EQ(lines[5].rfind("SP,PN300,", 0), 0u) << lines[5];
}

TEST_F(MeasureModes, ACancelledStorePageWritesNothingAndKeepsTheRows)
{
    const cogo_point_rec corners[4]
        = { At(5010, 990, 101), At(5010, 995, 101.2), At(5005, 1010, 100.8), At(5000, 1010, 100.8) };
    CTwoLineIntersectDlg* dialog = setup->GetTwoLineIntersectDlg();
    dialog->SetObservation(nullptr, 1);
    for (int i = 0; i < 4; ++i) {
        dialog->UpdateGrid();
        const cogo_obs_rec o = Sight(corners[i]);
        dialog->SetObservation(&o, 0);
    }
    // Both counts are taken once the rows are filled, so anything added by pressing Store shows
    // up. The heading and notes must wait for the store page to be accepted, or a cancelled store
    // would leave them in the file.
    const size_t before = Lines(rawPath).size();
    const int points = database->GetPointCount();
    bool kept = false;
    RunSteps({ [] { ClickStore(ActiveDialog<CTwoLineIntersectDlg>()); },
        [] { ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, IDCANCEL, 0); },
        [&kept] {
            auto* d = ActiveDialog<CTwoLineIntersectDlg>();
            kept = d->IsSlotObserved(0) && d->IsSlotObserved(3);
            // Closed with OK and not Cancel, because Cancel empties the rows that the test has
            // just looked at.
            d->SendMessage(WM_COMMAND, IDOK, 0);
        } });
    dialog->DoModal();
    EXPECT_TRUE(kept);
    EXPECT_EQ(Lines(rawPath).size(), before);
    EXPECT_EQ(database->GetPointCount(), points);
}

TEST_F(MeasureModes, ParallelLinesSayNoSolutionAndKeepTheirRows)
{
    const cogo_point_rec points[4]
        = { At(5010, 990, 101), At(5010, 995, 101), At(5020, 995, 101), At(5020, 990, 101) };
    CTwoLineIntersectDlg* dialog = setup->GetTwoLineIntersectDlg();
    dialog->SetObservation(nullptr, 1);
    for (int i = 0; i < 4; ++i) {
        dialog->UpdateGrid();
        const cogo_obs_rec o = Sight(points[i]);
        dialog->SetObservation(&o, 0);
    }
    const size_t before = Lines(rawPath).size();
    // There is no step for a store page: without a solution, Store shows a message and leaves the
    // dialog in front, where the second step finds it.
    RunSteps({ [] { ClickStore(ActiveDialog<CTwoLineIntersectDlg>()); },
        [] { ActiveDialog<CTwoLineIntersectDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    // Cancel empties the rows: look before it.
    scripted.onBox = [dialog] {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(dialog->IsSlotObserved(i)) << i;
    };
    dialog->DoModal();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text),
        "Unable to solve the intersecting point of the two lines. Please review the observations");
    EXPECT_EQ(Lines(rawPath).size(), before);
    EXPECT_EQ(database->FindPoint("1000"), nullptr);
}

TEST_F(MeasureModes, LinePerpendicularPointFromTheDatabaseIsNotedAsAStorePoint)
{
    // Off the line on purpose, at north 5006, so that its foot on north 5010 is a different
    // position with an elevation of its own.
    Store(At(5006, 1003, 99.0, "77"));
    CLinePerpPointDlg* dialog = setup->GetLinePerpPointDlg();
    dialog->SetObservation(nullptr, nullptr, 1);
    for (const cogo_point_rec& p : { At(5010, 990, 101), At(5010, 1010, 103) }) {
        const cogo_obs_rec o = Sight(p);
        dialog->SetObservation(&o, nullptr, 0);
    }
    // The third point can be an observation or a database point. Given as a point it counts as
    // present, but its row does not count as observed, and the raw file later gets a point note
    // for it in place of an observation note.
    dialog->SetObservation(nullptr, database->FindPoint("77"), 0);
    EXPECT_TRUE(dialog->HasThirdPoint());
    EXPECT_FALSE(dialog->IsSlotObserved(2));
    // An observation missing its distance is not taken.
    const cogo_obs_rec anglesOnly { 10, 90, cogo_no_value, 1.5 };
    dialog->SetObservation(&anglesOnly, nullptr, 0);
    // The refused observation changed neither the row nor the point chosen before it.
    EXPECT_EQ(dialog->GetCurrentSlot(), 2);
    EXPECT_STREQ(dialog->GetThirdPoint().id, "77");

    setup->SetNextPointId("310", 0);
    const size_t before = Lines(rawPath).size();
    RunSteps({ [] {
                  auto* d = ActiveDialog<CLinePerpPointDlg>();
                  CString id;
                  d->GetDlgItemText(CLinePerpPointDlg::IdPointId, id);
                  EXPECT_EQ(std::string(id), "77");
                  EXPECT_TRUE(d->GetButton3()->IsWindowEnabled());
                  ClickStore(d);
              },
        AcceptStorePage(), [] { ActiveDialog<CLinePerpPointDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    dialog->DoModal();
    CCgPoint* foot = database->FindPoint("310");
    ASSERT_NE(foot, nullptr);
    EXPECT_NEAR(foot->GetY(), 5010.0, 0.001);
    EXPECT_NEAR(foot->GetX(), 1003.0, 0.001);
    // The line rises 2 over 20, 0.1 per metre from 101 at east 990, which gives 102.3 at east
    // 1003. The 99.0 of point 77 plays no part.
    EXPECT_NEAR(foot->GetZ(), 102.3, 0.001);
    const std::vector<std::string> lines = RawLinesFrom(before);
    // The heading, two observation notes for the line, the note of the database point and the
    // record of the stored foot.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "--Line - Perpendicular Point");
    EXPECT_NE(lines[1].find(",--Pnt 1 of Line"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[3], "--SP,PN77,N 5006.0000,E 1003.0000,EL99.0000,--Perpendicular Pnt");
    EXPECT_EQ(lines[4].rfind("SP,PN310,", 0), 0u);
}

// The line offsets with shots on either face: a face-2 circle reading is
// worked in its face-1 form, so the wall's corner and the point beside the
// line land where the face-1 shots put them.
TEST_F(MeasureModes, LineOffsetsTakeShotsOnEitherFace)
{
    auto onFace = [](cogo_obs_rec o, bool face2) {
        if (face2) {
            o.horizontal_angle = cogo_normalize_azimuth(o.horizontal_angle + 180.0);
            // A face-2 zenith angle is 360 less the face-1 one, so 88 becomes 272; together with
            // the half turn of the circle it describes the same sight.
            o.zenith_angle = 360.0 - o.zenith_angle;
        }
        return o;
    };
    struct Faces {
        bool first, second, third;
    };
    // The wall's two points and the sight each get a turn on either face, alone and together,
    // since the dialog has to reduce them one by one. The distance offset below has two shots and
    // so uses the first two flags.
    const Faces faces[] = { { false, false, true }, { true, true, true }, { true, false, false }, { false, true, false } };
    // Each round stores two points, so the IDs run from 360 to 367 and no store meets an ID
    // already taken.
    int id = 360;
    for (const Faces& f : faces) {
        SCOPED_TRACE(testing::Message() << f.first << f.second << f.third);
        // Line - Angle Offset: the wall along east, the sight to its corner.
        CLineAngleOffsetDlg* angle = setup->GetLineAngleOffsetDlg();
        angle->SetObservation(nullptr, 1);
        const cogo_obs_rec wall1 = onFace(Sight(At(5010, 990, 101)), f.first);
        const cogo_obs_rec wall2 = onFace(Sight(At(5010, 995, 101.5)), f.second);
        cogo_obs_rec toCorner = onFace(Sight(At(5010, 1010, 0)), f.third);
        // The row for the sight takes angles alone. The elevation of 0 given to the corner above
        // does not matter either, as the stored elevation comes from the wall.
        toCorner.slope_distance = cogo_no_value;
        // The cast gives the three pointers one type; a braced list in a range-for cannot be
        // deduced from a mixture of const and non-const pointers.
        for (const cogo_obs_rec* o : { &wall1, &wall2, const_cast<const cogo_obs_rec*>(&toCorner) }) {
            angle->UpdateGrid();
            angle->SetObservation(o, 0);
        }
        angle->SetObservation(nullptr, 0);
        const CString cornerId = std::to_string(id++).c_str();
        setup->SetNextPointId(cornerId, 0);
        RunSteps({ [] { ClickStore(ActiveDialog<CLineAngleOffsetDlg>()); }, AcceptStorePage(),
            [] { ActiveDialog<CLineAngleOffsetDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
        angle->DoModal();
        CCgPoint* corner = database->FindPoint(cornerId);
        ASSERT_NE(corner, nullptr);
        EXPECT_NEAR(corner->GetY(), 5010.0, 0.001);
        EXPECT_NEAR(corner->GetX(), 1010.0, 0.001);
        // The wall rises 0.5 over 5 metres, so 15 metres past its second point it stands at 101.5
        // + 1.5 = 103.
        EXPECT_NEAR(corner->GetZ(), 103.0, 0.001);

        // Line - Distance Offset: 2 back along the line from point 1, 1
        // towards the instrument, 0.5 down.
        CLineDistOffsetDlg* distance = setup->GetLineDistOffsetDlg();
        distance->SetObservation(nullptr, 1);
        const cogo_obs_rec p1 = onFace(Sight(At(5010, 1000, 100)), f.first);
        const cogo_obs_rec p2 = onFace(Sight(At(5010, 1010, 100)), f.second);
        for (const cogo_obs_rec* o : { &p1, &p2 }) {
            // Moves the dialog on to the row that the next observation fills, which reopening the
            // dialog would otherwise do.
            distance->UpdateControls(1);
            distance->SetObservation(o, 0);
        }
        distance->SetObservation(nullptr, 0);
        const CString besideId = std::to_string(id++).c_str();
        setup->SetNextPointId(besideId, 0);
        RunSteps({ [] {
                      auto* d = ActiveDialog<CLineDistOffsetDlg>();
                      // The minus sign in the box has no effect, because the direction comes from
                      // the side buttons. The three button presses below turn the offsets to left,
                      // towards and down.
                      d->SetDlgItemText(CLineDistOffsetDlg::IdHorizontal, "-2");
                      d->SetDlgItemText(CLineDistOffsetDlg::IdPerpendicular, "1");
                      d->SetDlgItemText(CLineDistOffsetDlg::IdElevation, "0.5");
                      d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdHorizontalSide, 0);
                      d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdPerpendicularSide, 0);
                      d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdElevationSide, 0);
                      ClickStore(d);
                  },
            AcceptStorePage(), [] { ActiveDialog<CLineDistOffsetDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
        distance->DoModal();
        CCgPoint* beside = database->FindPoint(besideId);
        ASSERT_NE(beside, nullptr);
        // From (5010, 1000, 100): 1 towards the station gives north 5009, 2 to the left gives east
        // 998, and 0.5 down gives 99.5.
        EXPECT_NEAR(beside->GetY(), 5009.0, 0.001);
        EXPECT_NEAR(beside->GetX(), 998.0, 0.001);
        EXPECT_NEAR(beside->GetZ(), 99.5, 0.001);
    }
}

TEST_F(MeasureModes, LineAngleAndLineDistanceOffsetNotes)
{
    // Line - Angle Offset: a wall along east, the sight to its corner at E 1010.
    CLineAngleOffsetDlg* angle = setup->GetLineAngleOffsetDlg();
    angle->SetObservation(nullptr, 1);
    const cogo_obs_rec wall1 = Sight(At(5010, 990, 101)), wall2 = Sight(At(5010, 995, 101.5));
    cogo_obs_rec toCorner = Sight(At(5010, 1010, 0));
    toCorner.slope_distance = cogo_no_value;
    for (const cogo_obs_rec* o : { &wall1, &wall2, const_cast<const cogo_obs_rec*>(&toCorner) }) {
        angle->UpdateGrid();
        angle->SetObservation(o, 0);
    }
    EXPECT_TRUE(angle->IsSlotObserved(2)) << "angles alone make the offset row";
    angle->SetObservation(nullptr, 0);
    CT2DialogBar* bar = app->GetMainFrame()->GetInstrumentToolbar();
    // Measure on row 3 asks for angles only.
    RunSteps({ [] { ActiveDialog<CLineAngleOffsetDlg>()->SendMessage(WM_COMMAND, IDOK, 0); } });
    // The dialog's OK is Measure. The kind is read from the instrument toolbar afterwards, because
    // with the third row current the mode must ask for angles without a distance.
    angle->DoModal();
    EXPECT_EQ(bar->GetLineAngleOffsetMeasureKind(), CT2DialogBar::MethodAnglesOnly);
    // Coming back without an observation and without a reset keeps the three rows, so the same
    // dialog can be opened again, this time to store.
    angle->SetObservation(nullptr, 0);
    setup->SetNextPointId("330", 0);
    size_t before = Lines(rawPath).size();
    RunSteps({ [] { ClickStore(ActiveDialog<CLineAngleOffsetDlg>()); }, AcceptStorePage(),
        [] { ActiveDialog<CLineAngleOffsetDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    angle->DoModal();
    CCgPoint* corner = database->FindPoint("330");
    ASSERT_NE(corner, nullptr);
    EXPECT_NEAR(corner->GetX(), 1010.0, 0.001);
    EXPECT_NEAR(corner->GetZ(), 103.0, 0.001);
    std::vector<std::string> lines = RawLinesFrom(before);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "--Line - Angle Offset");
    // This note goes straight from the zenith angle to its label: a sight without a distance gets
    // no SD field.
    EXPECT_EQ(lines[3],
        "--HI1.500,HR1.500,AR" + std::string(CRawFile::FormatAngleText(toCorner.horizontal_angle, -1)) + ",ZE"
            + std::string(CRawFile::FormatAngleText(toCorner.zenith_angle, -1)) + ",--Angle Offset");

    // Line - Distance Offset: 2 left of point 1, 1 towards, 0.5 down.
    CLineDistOffsetDlg* distance = setup->GetLineDistOffsetDlg();
    distance->SetObservation(nullptr, 1);
    const cogo_obs_rec p1 = Sight(At(5010, 1000, 100)), p2 = Sight(At(5010, 1010, 100));
    // Sights the line's two points, types the three offsets, presses each
    // side button and stores `id`: the raw lines the store wrote.
    auto storeOffsets
        = [&](const char* id, const char* horizontal, const char* perpendicular, const char* elevation) {
              // The rows are filled anew on each call, because a store empties them. The two
              // sights themselves are shared by both calls.
              for (const cogo_obs_rec* o : { &p1, &p2 }) {
                  distance->UpdateControls(1);
                  distance->SetObservation(o, 0);
              }
              distance->SetObservation(nullptr, 0);
              setup->SetNextPointId(id, 0);
              const size_t from = Lines(rawPath).size();
              RunSteps({ [&] {
                            auto* d = ActiveDialog<CLineDistOffsetDlg>();
                            d->SetDlgItemText(CLineDistOffsetDlg::IdHorizontal, horizontal);
                            d->SetDlgItemText(CLineDistOffsetDlg::IdPerpendicular, perpendicular);
                            d->SetDlgItemText(CLineDistOffsetDlg::IdElevation, elevation);
                            d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdHorizontalSide, 0);
                            d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdPerpendicularSide, 0);
                            d->SendMessage(WM_COMMAND, CLineDistOffsetDlg::IdElevationSide, 0);
                            // Read after the side button has been pressed: with "-2" in the box
                            // the dialog holds 2 and keeps the direction apart from it.
                            EXPECT_DOUBLE_EQ(d->GetOffset(0), std::fabs(std::atof(horizontal)))
                                << "the sign comes from the side button only";
                            ClickStore(d);
                        },
                  AcceptStorePage(),
                  [] {
                      // Runs after the store, when offsets and sides must be back at 0 and +1.
                      // Otherwise the second call's button presses would turn the sides back
                      // instead of over.
                      auto* d = ActiveDialog<CLineDistOffsetDlg>();
                      for (int i = 0; i < 3; ++i) {
                          EXPECT_EQ(d->GetOffset(i), 0.0);
                          EXPECT_EQ(d->GetSide(i), 1.0);
                      }
                      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
                  } });
              distance->DoModal();
              return RawLinesFrom(from);
          };
    lines = storeOffsets("340", "-2", "1", "0.5");
    CCgPoint* wall = database->FindPoint("340");
    ASSERT_NE(wall, nullptr);
    EXPECT_NEAR(wall->GetY(), 5009.0, 0.001);
    EXPECT_NEAR(wall->GetX(), 998.0, 0.001);
    EXPECT_NEAR(wall->GetZ(), 99.5, 0.001);
    // The heading, two observation notes, three offset notes and the stored point's record.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "--Line - Distance Offset");
    EXPECT_NE(lines[2].find(",--Pnt 2 of Line"), std::string::npos);
    // The notes carry the sign that results from the side button, so 2 to the left is written as
    // -2.000.
    EXPECT_EQ(lines[3], "--Horizontal Offset: -2.000");
    EXPECT_EQ(lines[4], "--Perpendicular Offset: -1.000");
    EXPECT_EQ(lines[5], "--Elevation Offset: -0.500");

    // Offsets that show zero at the note's three decimals have no sign; a
    // true one keeps it.
    lines = storeOffsets("341", "0.0004", "0.0006", "0.0004");
    ASSERT_EQ(lines.size(), 7u);
    // The side button makes this -0.0004, which prints as zero and must lose its sign, while the
    // 0.0006 in the next line rounds to -0.001 and keeps it.
    EXPECT_EQ(lines[3], "--Horizontal Offset: 0.000");
    EXPECT_EQ(lines[4], "--Perpendicular Offset: -0.001");
    EXPECT_EQ(lines[5], "--Elevation Offset: 0.000");
}

TEST_F(MeasureModes, PlaneAndManualDistanceStoresWriteTheirRecords)
{
    job->plane_point_a = At(5010.0, 995.0, 100.0, "A");
    job->plane_point_b = At(5010.0, 1005.0, 100.0, "B");
    // The reading has no distance; the projection supplies the one that reaches the plane, and the
    // store then uses it.
    cogo_obs_rec o { 0.0, 80.0, cogo_no_value, 1.5 };
    ASSERT_TRUE(setup->ProjectOnVerticalPlane(&o));
    setup->SetNextPointId("350", 0);
    size_t before = Lines(rawPath).size();
    // StoreObservation opens the store page and waits for it, so the step that accepts the page
    // has to be queued beforehand.
    RunSteps({ AcceptStorePage() });
    ASSERT_EQ(setup->StoreObservation(&o, 2009, CString(), nullptr, nullptr), 1);
    std::vector<std::string> lines = RawLinesFrom(before);
    ASSERT_FALSE(lines.empty());
    // The plane's note names the two points that define it: after PA and PB come their IDs, here A
    // and B.
    EXPECT_EQ(lines[0], "--VS,PAA,PBB");
    before = Lines(rawPath).size();
    cogo_obs_rec manual { 30.0, 90.0, 12.0, 1.5 };
    RunSteps({ AcceptStorePage() });
    // The second argument decides which note leads the record: 2009 gave the plane's note above,
    // and 2015 gives the manual distance heading.
    ASSERT_EQ(setup->StoreObservation(&manual, 2015, CString(), nullptr, nullptr), 1);
    lines = RawLinesFrom(before);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "--Manual Distance Observation");
}

TEST_F(MeasureModes, AngleOffsetStoresThroughTheSetupManagerWithItsOffsetRecords)
{
    CAngleOffsetDlg* dialog = setup->GetAngleOffsetDlg();
    dialog->SetObservation(nullptr, 1, 1);
    // Prism 30 away at zenith 90 (target height 1.5), the object at 80.
    RunSteps({ [] { ActiveDialog<CAngleOffsetDlg>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdObserveAngle, 0); } });
    // The observe buttons close the dialog with OK so that the measurement can be made. The
    // observation handed over next goes to the shot whose button was pressed.
    ASSERT_EQ(dialog->DoModal(), IDOK);
    const cogo_obs_rec angle { 20.0, 80.0, cogo_no_value, 0.0 };
    dialog->SetObservation(&angle, 1, 0);
    RunSteps({ [] { ActiveDialog<CAngleOffsetDlg>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdObserveDistance, 0); } });
    ASSERT_EQ(dialog->DoModal(), IDOK);
    // A distance shot without a distance completes nothing.
    const cogo_obs_rec noDistance { 20.0, 90.0, cogo_no_value, 1.5 };
    dialog->SetObservation(&noDistance, 1, 0);
    // The observation comes in while the dialog is closed, so the solution is worked out by an
    // explicit call before its text is read.
    dialog->UpdateSolution();
    EXPECT_EQ(std::string(dialog->GetSolutionText()), "No Solution");
    const cogo_obs_rec distance { 20.0, 90.0, 30.0, 1.5 };
    dialog->SetObservation(&distance, 1, 0);
    // The sight to the object rises 30 / tan 80 = 5.290 above the instrument's axis. The prism at
    // zenith 90 is level with the axis and stands 1.5 above the ground point, so the height above
    // that point is 6.790.
    dialog->UpdateSolution();
    EXPECT_EQ(std::string(dialog->GetSolutionText()),
        "Vertical Distance: " + std::string(units->FormatDistance(30.0 / std::tan(80 * kRad) + 1.5, 0, 0, 0, -1)));

    setup->SetNextPointId("320", 0);
    const size_t before = Lines(rawPath).size();
    RunSteps({ [] { ActiveDialog<CAngleOffsetDlg>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdStorePoint, 0); },
        AcceptStorePage(), [] { ActiveDialog<CAngleOffsetDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    dialog->DoModal();
    CCgPoint* wire = database->FindPoint("320");
    ASSERT_NE(wire, nullptr);
    // 100 for the station, 1.5 for the instrument height and 5.290 for the rise of the sight make
    // 106.790.
    EXPECT_NEAR(wire->GetZ(), 100.0 + 1.5 + 30.0 / std::tan(80 * kRad), 0.001);
    const std::vector<std::string> lines = RawLinesFrom(before);
    ASSERT_GE(lines.size(), 3u);
    // The distance shot is recorded first, with both angles and its distance; the second line adds
    // the zenith angle that replaced its own.
    EXPECT_EQ(lines[0], "OF,AR" + std::string(CRawFile::FormatAngleText(20.0, -1)) + ",ZE"
            + std::string(CRawFile::FormatAngleText(90.0, -1)) + ",SD30.0000");
    EXPECT_EQ(lines[1], "OF,ZE" + std::string(CRawFile::FormatAngleText(80.0, -1)) + ",--Vert Angle Offset");
    EXPECT_EQ(std::string(dialog->GetSolutionText()), "No Solution") << "emptied after the store";
}

TEST_F(MeasureModes, DistanceOffsetSignsAndTheViewpointSurvivesARestart)
{
    instrument->FreeProfiles();
    instrument->AddProfile("Crew");
    // The profile starts with the user at the instrument, so that choosing the prism below is a
    // real change, both in the profile and in the settings file.
    instrument->GetCurrentProfile().UserAtInstrument = 1;
    // Offsets seen from the prism change sign, as the user faces the other way: 0.5 forward
    // becomes -0.5. Turning both sides as well gives +0.5 again. In the last case the typed minus
    // is ignored, so -0.5 counts as 0.5.
    const struct {
        bool fromPrism, back, left;
        const char* forward;
        double f, r;
    } cases[] = { { false, false, false, "0.5", 0.5, 0.3 }, { true, false, false, "0.5", -0.5, -0.3 },
        { true, true, true, "0.5", 0.5, 0.3 }, { false, false, false, "-0.5", 0.5, 0.3 } };
    CDistOffsetDlg dialog;
    for (const auto& c : cases) {
        RunSteps({ [&c] {
            auto* d = ActiveDialog<CDistOffsetDlg>();
            d->SetDlgItemText(CDistOffsetDlg::IdForward, c.forward);
            d->SetDlgItemText(CDistOffsetDlg::IdRight, "0.3");
            if (c.fromPrism)
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdFromPrism, 0);
            else
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdFromInstrument, 0);
            if (c.back)
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdForwardSide, 0);
            if (c.left)
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
            d->SendMessage(WM_COMMAND, IDOK, 0);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.GetForwardOffset(), c.f) << c.forward << c.fromPrism;
        EXPECT_DOUBLE_EQ(dialog.GetRightOffset(), c.r);
        EXPECT_DOUBLE_EQ(dialog.GetUpOffset(), 0.0);
        // The one dialog object is used for all the cases and keeps its side choices, even through
        // Cancel. After the case that turned them they are turned back here; the last case presses
        // no side button and would otherwise get -0.5.
        if (c.back)
            RunSteps({ [] {
                auto* d = ActiveDialog<CDistOffsetDlg>();
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdForwardSide, 0);
                d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
                d->SendMessage(WM_COMMAND, IDCANCEL, 0);
            } }),
                dialog.DoModal();
    }
    // An empty box is 0; text that is no distance keeps the box's value.
    RunSteps({ [] {
        auto* d = ActiveDialog<CDistOffsetDlg>();
        d->SetDlgItemText(CDistOffsetDlg::IdForward, "");
        d->SetDlgItemText(CDistOffsetDlg::IdRight, "1.2");
        // The first press takes the 1.2 and turns the side, and the second turns the side back.
        // That leaves 1.2 as the value to fall back on when the box is given "2e1".
        d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
        d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
        d->SetDlgItemText(CDistOffsetDlg::IdRight, "2e1");
        d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdFromPrism, 0);
        d->SendMessage(WM_COMMAND, IDOK, 0);
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.GetForwardOffset(), 0.0);
    // The 1.2 that was kept, with its sign changed because the offsets are now seen from the
    // prism.
    EXPECT_DOUBLE_EQ(dialog.GetRightOffset(), -1.2);
    EXPECT_EQ(instrument->GetCurrentProfile().UserAtInstrument, 0);
    // The choice is in the settings file, for the next start.
    const std::string settings = Content(app->GetSettingsFilePath());
    // The search for the key starts at the profile's own entry, so that a line belonging to
    // something earlier in the file is not taken for it.
    const size_t section = settings.find("Profile=Crew");
    ASSERT_NE(section, std::string::npos) << settings;
    const size_t key = settings.find("UserAtInstrument=", section);
    ASSERT_NE(key, std::string::npos);
    // 19 characters cover "UserAtInstrument=NO" exactly.
    EXPECT_EQ(settings.substr(key, 19), "UserAtInstrument=NO");
    RunSteps({ [] {
        auto* d = ActiveDialog<CDistOffsetDlg>();
        // Opening the dialog again reads the choice back from the profile.
        EXPECT_EQ(d->IsDlgButtonChecked(CDistOffsetDlg::IdFromPrism), BST_CHECKED);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    dialog.DoModal();
}

TEST_F(MeasureModes, ManualObservationRemembersWhatOkTook)
{
    // The remembered values belong to the class, so values left by a test that ran earlier would
    // spoil the defaults checked first.
    CDlgManualShot::ForgetRememberedObservation();
    auto texts = [](std::string* h, std::string* v, std::string* s, bool* slopeEnabled) {
        // The inner step copies the four pointers; it runs after the outer call has returned, when
        // its parameters no longer exist. The strings they point to live in the test body.
        return [=] {
            auto* d = ActiveDialog<CDlgManualShot>();
            CString t;
            d->GetDlgItemText(CDlgManualShot::IdHorizontal, t);
            *h = std::string(t);
            d->GetDlgItemText(CDlgManualShot::IdVertical, t);
            *v = std::string(t);
            d->GetDlgItemText(CDlgManualShot::IdSlope, t);
            *s = std::string(t);
            *slopeEnabled = d->GetDlgItem(CDlgManualShot::IdSlope)->IsWindowEnabled() != FALSE;
            // OK is what makes the dialog remember its values, so each block below depends on the
            // one before it.
            d->SendMessage(WM_COMMAND, IDOK, 0);
        };
    };
    std::string h, v, s;
    bool enabled = false;
    {
        CDlgManualShot first(1);
        RunSteps({ texts(&h, &v, &s, &enabled) });
        ASSERT_EQ(first.DoModal(), IDOK);
        // With nothing remembered the dialog starts at angle 0, zenith 90 and distance 0, shown in
        // the job's units.
        EXPECT_EQ(h, std::string(units->FormatAngle(0.0, 0, 0, 0, -1)));
        EXPECT_EQ(v, std::string(units->FormatAngle(90.0, 0, 0, 0, -1)));
        EXPECT_EQ(s, std::string(units->FormatDistance(0.0, 0, 0, 0, -1)));
        EXPECT_TRUE(enabled);
    }
    {
        CDlgManualShot anglesOnly(2);
        RunSteps({ texts(&h, &v, &s, &enabled) });
        ASSERT_EQ(anglesOnly.DoModal(), IDOK);
        // In the angles-only form the distance box is empty and disabled, and OK hands back the
        // no-value mark. That mark is also what gets remembered, as the next block shows.
        EXPECT_EQ(s, "");
        EXPECT_FALSE(enabled);
        EXPECT_EQ(anglesOnly.GetSlopeDistance(), cogo_no_value);
    }
    {
        CDlgManualShot next(1);
        RunSteps({ texts(&h, &v, &s, &enabled) });
        next.DoModal();
        EXPECT_EQ(s, "") << "the remembered distance is the no-value mark";
    }
    CDlgManualShot::SetRememberedObservation(12.0, 0.0, 5.0);
    {
        CDlgManualShot zero(1);
        RunSteps({ texts(&h, &v, &s, &enabled) });
        zero.DoModal();
        // A remembered zenith angle of 0, a sight straight up, is not offered again; the level
        // sight of 90 takes its place.
        EXPECT_EQ(v, std::string(units->FormatAngle(90.0, 0, 0, 0, -1)));
    }
}

// Manual Observation Input on each screen: its rows fit inside the dialog;
// the key pad's OK on a box moves to the next box with its whole text
// marked (typing replaces it, as after Tab); its Cancel or Escape leaves the
// box and the focus as they were.
TEST_F(MeasureModes, ManualObservationKeyPadMovesOnOnlyOnOk)
{
    app->SetSipType(1);
    app->SetExtendedEditMode(3); // a double click runs the box's action
    auto openKeyPadOn = [](UINT id) {
        return [id] {
            CWnd* box = ActiveDialog<CDlgManualShot>()->GetDlgItem(static_cast<int>(id));
            // A quarter of the width and half the height is a spot inside the box whatever its
            // size on the screen form being tested.
            CRect r;
            box->GetClientRect(&r);
            UiDoubleClick(box->GetSafeHwnd(), r.Width() / 4, r.Height() / 2);
        };
    };
    for (const ScreenForm& form : kScreenForms) {
        SCOPED_TRACE(form.name);
        UseScreenForm(app.get(), form);
        // Set again for each form, so that the texts compared at the end do not depend on the form
        // before.
        CDlgManualShot::SetRememberedObservation(12.0, 95.0, 20.0);
        // The steps write down what they see, and the comparisons follow after DoModal has
        // returned.
        struct Seen {
            UINT focusAfterOk = 0;
            int selStart = -1, selEnd = -1;
            std::string verticalTyped;
            UINT focusAfterCancel = 0;
            std::string verticalAfterCancel;
            UINT focusAfterEscape = 0;
            std::string slopeAfterEscape;
        } seen;
        auto text = [](UINT id) {
            CString t;
            ActiveDialog<CDlgManualShot>()->GetDlgItemText(static_cast<int>(id), t);
            return std::string(t);
        };
        std::vector<std::function<void()>> steps = { [] {
            auto* d = ActiveDialog<CDlgManualShot>();
            ASSERT_NE(d, nullptr);
            std::vector<CWnd*> controls;
            const UINT ids[] = { CDlgManualShot::IdHorizontalLabel, CDlgManualShot::IdHorizontal,
                CDlgManualShot::IdVerticalLabel, CDlgManualShot::IdVertical, CDlgManualShot::IdSlopeLabel,
                CDlgManualShot::IdSlope };
            for (UINT id : ids)
                controls.push_back(d->GetDlgItem(static_cast<int>(id)));
            ExpectOnScreenAndApart(d, controls);
            for (UINT id :
                { CDlgManualShot::IdHorizontalLabel, CDlgManualShot::IdVerticalLabel, CDlgManualShot::IdSlopeLabel })
                ExpectLabelFits(d->GetDlgItem(static_cast<int>(id)));
        } };
        steps.push_back(openKeyPadOn(CDlgManualShot::IdHorizontal));
        // KeyPadEntry includes the key pad's OK, unlike KeyPadTaps further down, which leaves the
        // pad open so that Cancel or Escape can end it.
        AppendSteps(steps, KeyPadEntry("180"));
        steps.push_back([&] {
            CWnd* focus = CWnd::GetFocus();
            seen.focusAfterOk = focus != nullptr ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0u;
            // The selection is read before anything is typed, since typing replaces it.
            if (auto* edit = dynamic_cast<CEdit*>(focus))
                edit->GetSel(seen.selStart, seen.selEnd);
            // Goes to whichever box has the focus. If the move had not marked the whole text, the
            // 45 would be mixed with the old zenith angle.
            UiTypeText("45");
        });
        steps.push_back([&] { seen.verticalTyped = text(CDlgManualShot::IdVertical); });
        steps.push_back(openKeyPadOn(CDlgManualShot::IdVertical));
        // The 7 is tapped and then thrown away by Cancel, so the box must still show the 45.
        AppendSteps(steps, KeyPadTaps("7"));
        steps.push_back([] { UiClickCenter(RunningKeyPad()->GetDlgItem(CKeyPadDlg::IdCancel)->GetSafeHwnd()); });
        steps.push_back([&] {
            CWnd* focus = CWnd::GetFocus();
            seen.focusAfterCancel = focus != nullptr ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0u;
            seen.verticalAfterCancel = text(CDlgManualShot::IdVertical);
        });
        steps.push_back(openKeyPadOn(CDlgManualShot::IdSlope));
        AppendSteps(steps, KeyPadTaps("9"));
        steps.push_back([] { UiKeyPress(VK_ESCAPE); });
        steps.push_back([&] {
            CWnd* focus = CWnd::GetFocus();
            seen.focusAfterEscape = focus != nullptr ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0u;
            seen.slopeAfterEscape = text(CDlgManualShot::IdSlope);
            // Button 2 is Cancel, so the values typed here end with the dialog.
            ActiveDialog<CDlgManualShot>()->GetButton2()->SendMessage(BM_CLICK);
        });
        RunSteps(std::move(steps));
        CDlgManualShot dialog(1);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        const std::string zenith(units->FormatAngle(95.0, 0, 0, 0, -1));
        EXPECT_EQ(seen.focusAfterOk, static_cast<UINT>(CDlgManualShot::IdVertical));
        EXPECT_EQ(seen.selStart, 0);
        // The selection must reach the end of the zenith text, formatted here from the remembered
        // 95 degrees.
        EXPECT_EQ(seen.selEnd, static_cast<int>(zenith.size()));
        EXPECT_EQ(seen.verticalTyped, "45");
        EXPECT_EQ(seen.focusAfterCancel, static_cast<UINT>(CDlgManualShot::IdVertical));
        // (read and shown in the unit when the key pad took the focus)
        EXPECT_EQ(seen.verticalAfterCancel, std::string(units->FormatAngle(45.0, 0, 0, 0, -1)));
        EXPECT_EQ(seen.focusAfterEscape, static_cast<UINT>(CDlgManualShot::IdSlope));
        // The 9 tapped before Escape is gone, and the box shows the remembered distance of 20.
        EXPECT_EQ(seen.slopeAfterEscape, std::string(units->FormatDistance(20.0, 0, 0, 0, -1)));
    }
}

// The manual entry dialogs in their larger font lie inside the dialog on
// every screen, the narrow portrait one too.
TEST_F(MeasureModes, TheManualEntryDialogsFitEveryScreen)
{
    auto allInside = [] {
        // Asked for by the base class, so that one step serves both dialogs.
        auto* d = ActiveDialog<CXGDialog>();
        ASSERT_NE(d, nullptr);
        std::vector<CWnd*> controls;
        // Walks through the child windows, which brings in controls that a list of IDs might leave
        // out; the caption bar is passed over.
        for (CWnd* child = d->GetTopWindow(); child != nullptr; child = child->GetNextWindow())
            if (child->GetDlgCtrlID() != static_cast<int>(CXGDialog::IdCaption))
                controls.push_back(child);
        ExpectOnScreenAndApart(d, controls);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    for (const ScreenForm& form : kScreenForms) {
        SCOPED_TRACE(form.name);
        UseScreenForm(app.get(), form);
        RunSteps({ allInside });
        CDlgManualShot shot(1);
        shot.DoModal();
        RunSteps({ allInside });
        CManualDistDlg distance;
        distance.DoModal();
    }
}

TEST_F(MeasureModes, ManualDistanceAndTheTrilaterationsUse)
{
    {
        CManualDistDlg dialog;
        RunSteps({ [] {
            auto* d = ActiveDialog<CManualDistDlg>();
            CString t;
            d->GetDlgItemText(CManualDistDlg::IdDistance, t);
            // No instrument is connected in this test, so the box must be ready for typing and not
            // show the text that announces a laser reading.
            EXPECT_EQ(std::string(t).find("Waiting"), std::string::npos);
            d->SetDlgItemText(CManualDistDlg::IdDistance, "12.5");
            d->SendMessage(WM_COMMAND, IDOK, 0);
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.GetDistance(), 12.5);
        // A dialog left as constructed treats the typed value as a slope distance.
        EXPECT_EQ(dialog.GetUseSlopeDistance(), 1);
    }
    CManualDistDlg trilateration;
    trilateration.SetCaption("Measure Distance");
    // The trilateration's form works with horizontal distances: the slope choice is hidden, and
    // the horizontal button is checked instead.
    trilateration.SetUseSlopeDistance(0);
    trilateration.SetShowSlopeChoice(0);
    RunSteps({ [] {
        auto* d = ActiveDialog<CManualDistDlg>();
        EXPECT_EQ(std::string(d->GetCaption()), "Measure Distance");
        EXPECT_FALSE(d->GetDlgItem(CManualDistDlg::IdUseSlope)->IsWindowVisible());
        EXPECT_EQ(d->IsDlgButtonChecked(CManualDistDlg::IdUseHorizontal), BST_CHECKED);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    EXPECT_EQ(trilateration.DoModal(), IDCANCEL);
}

// ---- step machines ---------------------------------------------------------------------------

class CountingSetupManager : public CSetupManager {
public:
    // Counts the request in place of sending the measure command, so no measurement starts and the
    // tests can tell how often one would have.
    void PostMeasureCommand() override { ++measurePosts; }
    int measurePosts = 0;
};

// Replaces the modal run with a count and a prepared answer, so no window opens and the step
// machine carries on at once.
class RecordingOccupyRoom : public COccupyRoomDlg {
public:
    int DoModal() override
    {
        ++runs;
        return answer;
    }
    int runs = 0;
    int answer = IDOK;
};

// Takes its answers from a queue, one for each run. Once the queue is empty it answers Cancel, so
// a run that the test did not provide for ends the list instead of going on measuring.
class RecordingMultiSetList : public CMultiSetListDlg {
public:
    int DoModal() override
    {
        ++runs;
        return answers.empty() ? IDCANCEL : next();
    }
    int next()
    {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    int runs = 0;
    std::vector<int> answers;
};

class StepMachines : public MeasureModes {
protected:
    void SetUp() override
    {
        MeasureModes::SetUp();
        // The setup is copied by value before the manager that holds it is replaced. The local
        // name hides the fixture's station record inside this function and leaves that record as
        // it is.
        const CT2Setup station = *setup->GetCurrentSetup();
        auto counting = std::make_unique<CountingSetupManager>();
        // The plain pointer is taken before the move hands the object to the application; the
        // application owns it from then on.
        counter = counting.get();
        app->SetSetupManager(std::move(counting));
        // The base fixture's pointer still refers to the manager just replaced, so it is moved to
        // the new one before the setup is copied in.
        setup = counter;
        setup->GetCurrentSetup()->CopyFrom(station);
        ASSERT_EQ(instrument->IsSetupComplete(), 1);
        bar = app->GetMainFrame()->GetInstrumentToolbar();
        // A multi-step mode running on top of "SideShot".
        bar->SetMeasureMode(2);
        // Mode 13 comes on top of mode 2, so ending a multi-step mode has something to go back to:
        // the tests expect 2 afterwards.
        bar->SetMeasureMode(13);
    }
    CountingSetupManager* counter = nullptr;
    CT2DialogBar* bar = nullptr;
};

TEST_F(StepMachines, CancelRestoresTheModeAndQuickMeasurePostsOnce)
{
    RunSteps({ [] { ActiveDialog<CTwoLineIntersectDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    EXPECT_EQ(setup->StartTwoLineIntersection(), 0);
    EXPECT_EQ(bar->GetMeasureMode(), 2);
    EXPECT_EQ(counter->measurePosts, 0);

    // With quick measuring on, OK in the dialog asks for the measurement at once. Starting returns
    // 1 when a measurement is wanted, against 0 for the cancelled start above.
    setup->SetQuickMeasureMode(1);
    RunSteps({ [] { ActiveDialog<CLineDistOffsetDlg>()->SendMessage(WM_COMMAND, IDOK, 0); } });
    EXPECT_EQ(setup->StartLineDistanceOffset(), 1);
    EXPECT_EQ(counter->measurePosts, 1);
    // The observation fills row 1 and the reopened dialog selects row 2.
    const cogo_obs_rec o = Sight(At(5010, 1000, 100));
    RunSteps({ [] {
        auto* d = ActiveDialog<CLineDistOffsetDlg>();
        EXPECT_TRUE(d->IsSlotObserved(0));
        EXPECT_EQ(d->GetCurrentSlot(), 1);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    // Stores the observation in the current row and opens the dialog again before returning, which
    // is why the steps are queued above it. The Cancel in them adds no second measure request.
    setup->ContinueLineDistanceOffset(const_cast<cogo_obs_rec*>(&o));
    EXPECT_EQ(counter->measurePosts, 1);
}

TEST_F(StepMachines, ReturningWithoutAnObservationKeepsTheRowAndTheRowsWrap)
{
    CTwoLineIntersectDlg* dialog = setup->GetTwoLineIntersectDlg();
    std::vector<int> seen;
    // Notes the row on which the dialog opened and then presses Measure, so each opening adds one
    // entry to the list.
    auto measure = [&seen] {
        auto* d = ActiveDialog<CTwoLineIntersectDlg>();
        seen.push_back(d->GetCurrentSlot());
        d->SendMessage(WM_COMMAND, IDOK, 0);
    };
    RunSteps({ measure });
    setup->StartTwoLineIntersection();
    const cogo_obs_rec o = Sight(At(5010, 1000, 100));
    for (int i = 0; i < 4; ++i) {
        RunSteps({ measure });
        setup->ContinueTwoLineIntersection(const_cast<cogo_obs_rec*>(&o));
    }
    RunSteps({ measure });
    setup->ContinueTwoLineIntersection(nullptr);
    // Six openings: the start on row 0, then one after each of four observations on rows 1, 2, 3
    // and, having wrapped, 0 again. The call without an observation stays on 0 and, as checked
    // below, clears none of the rows.
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2, 3, 0, 0 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dialog->IsSlotObserved(i));
}

TEST_F(StepMachines, AGridClickChoosesTheRowButTheHeaderKeepsIt)
{
    std::vector<int> slots;
    auto grid = [] { return &ActiveDialog<CTwoLineIntersectDlg>()->GetGrid(); };
    auto slot = [&slots] { slots.push_back(ActiveDialog<CTwoLineIntersectDlg>()->GetCurrentSlot()); };
    // The grid counts its header as row 0, so a click on row 3 selects slot 2. The slot is read
    // one step later, after the click has been handled.
    RunSteps({ [grid] { ClickCell(*grid(), 3, 1); }, [grid, slot] {
                  slot();
                  ClickCell(*grid(), 0, 1);
              },
        [slot] {
            slot();
            ActiveDialog<CTwoLineIntersectDlg>()->SendMessage(WM_COMMAND, IDOK, 0);
        } });
    setup->StartTwoLineIntersection();
    EXPECT_EQ(slots, (std::vector<int> { 2, 2 }));
    // The observation then fills row 3.
    const cogo_obs_rec o = Sight(At(5010, 1000, 100));
    RunSteps({ [] { ActiveDialog<CTwoLineIntersectDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    CTwoLineIntersectDlg* dialog = setup->GetTwoLineIntersectDlg();
    scripted.onBox = nullptr;
    dialog->SetObservation(&o, 0);
    // The row chosen by the click survives the closing of the dialog, so the observation goes to
    // slot 2 while slot 0 stays empty.
    EXPECT_TRUE(dialog->IsSlotObserved(2));
    EXPECT_FALSE(dialog->IsSlotObserved(0));
}

TEST_F(StepMachines, PerpendicularPickAndCancelledChooserReopenTheDialog)
{
    Store(At(5006, 1003, 99.0, "88"));
    RunSteps({ [] { ActiveDialog<CLinePerpPointDlg>()->SendMessage(WM_COMMAND, CLinePerpPointDlg::IdSelect, 0); } });
    // Pressing Select also gives 1: the dialog has closed, but the mode goes on while the main
    // frame shows the point chooser.
    EXPECT_EQ(setup->StartLinePerpendicularPoint(), 1);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 9) << "the point chooser";
    bool reopened = false;
    RunSteps({ [&reopened] {
        auto* d = ActiveDialog<CLinePerpPointDlg>();
        reopened = d != nullptr;
        EXPECT_STREQ(d->GetThirdPoint().id, "88");
        d->SendMessage(WM_COMMAND, CLinePerpPointDlg::IdSelect, 0);
    } });
    // Stands in for the chooser's answer: code 2382 delivers the picked point. The handler opens
    // the dialog again before it returns, so the queued step has run by the next line.
    CSetupManager::OnPerpendicularPointPicked(2382, database->FindPoint("88"));
    EXPECT_TRUE(reopened);
    reopened = false;
    RunSteps({ [&reopened] {
        auto* d = ActiveDialog<CLinePerpPointDlg>();
        reopened = d != nullptr;
        EXPECT_STREQ(d->GetThirdPoint().id, "88") << "a cancelled chooser keeps the point";
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    // Code 2472 with no point is the chooser being cancelled. The mode resumes with the point it
    // had, and the Cancel in the step above then restores mode 2.
    CSetupManager::OnPerpendicularPointPicked(2472, nullptr);
    EXPECT_TRUE(reopened);
    EXPECT_EQ(bar->GetMeasureMode(), 2);
}

TEST_F(StepMachines, OccupyRoomRunsOnlyAfterTheSecondObservation)
{
    auto fake = std::make_unique<RecordingOccupyRoom>();
    // Kept for reading the count after the setup manager has taken ownership of the dialog.
    RecordingOccupyRoom* room = fake.get();
    setup->SetOccupyRoomDlg(std::move(fake));
    setup->SetQuickMeasureMode(1);
    setup->StartOccupyRoom();
    EXPECT_EQ(room->runs, 1);
    EXPECT_EQ(bar->GetMeasureMode(), 19);
    cogo_obs_rec o { 1, 90, 5, 0 };
    setup->ContinueOccupyRoom(&o);
    // The first of the two observations is taken without showing the dialog; it comes back once
    // the second has completed the pair.
    EXPECT_EQ(room->runs, 1);
    setup->ContinueOccupyRoom(&o);
    EXPECT_EQ(room->runs, 2);
    // This must hold even with quick measuring switched on, as it is here.
    EXPECT_EQ(counter->measurePosts, 0) << "occupy room never posts the measure command";
}

TEST_F(StepMachines, MultiSetWithTheCurrentSetupAndObservationsWithoutAPoint)
{
    auto fake = std::make_unique<RecordingMultiSetList>();
    RecordingMultiSetList* list = fake.get();
    setup->SetMultiSetListDlg(std::move(fake));
    // The first run of the list answers Measure. The second, after the observation, finds the
    // queue empty and answers Cancel, which returns the toolbar to mode 2.
    list->answers = { CMultiSetListDlg::kResultMeasure };
    // Yes to the question whether to use the current setup, which is what spares the orientation.
    scripted.answers.push_back(IDYES);
    setup->MultiSet(0, nullptr);
    // Stands in for what the user does in the list, naming the point and opening a set for it; the
    // fake shows no window in which to do it.
    list->SetMeasurePointId("5");
    list->AddPointSet("5");
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr) << "no orientation";
    EXPECT_EQ(std::string(list->GetBacksightId()), "2");
    ASSERT_EQ(list->GetBacksightSet()->observations.size(), 1u);
    // Taken from the current setup: its backsight reading with zenith angle 89.5 becomes the first
    // observation of the backsight's set.
    EXPECT_DOUBLE_EQ(list->GetBacksightSet()->observations[0]->obs.zenith_angle, 89.5);
    EXPECT_EQ(bar->GetMeasureMode(), 3);
    EXPECT_STREQ(setup->GetSecondSetup()->GetStationPoint()->GetName(), "1");

    // An observation to the list's point goes into its set; the list ends.
    cogo_obs_rec o { 10, 90, 20, 1.5 };
    setup->MultiSet(2, &o);
    // The observation carries no point ID of its own; it finds its set through the ID held by the
    // list.
    EXPECT_EQ(list->FindSet("5")->observations.size(), 1u);
    EXPECT_EQ(list->runs, 2);
    EXPECT_EQ(bar->GetMeasureMode(), 2);
    // Without a point the observation is dropped and the list stays shut.
    list->SetMeasurePointId("");
    setup->MultiSet(2, &o);
    EXPECT_EQ(list->FindSet("5")->observations.size(), 1u);
    EXPECT_EQ(list->runs, 2);

    // Without a setup the orientation starts (refused here: no instrument).
    setup->GetCurrentSetup()->Clear();
    // The question answered at the start of the test is still listed, so it is cleared to leave
    // just the new message to count.
    scripted.shown.clear();
    setup->MultiSet(0, nullptr);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_NE(std::string(scripted.shown[0].text).find("communication"), std::string::npos);
}

TEST_F(StepMachines, VerticalPlaneEntersModeTenOnlyWithTwoDifferentPoints)
{
    Store(At(5010, 995, 100, "A1"));
    Store(At(5010, 1005, 100, "B1"));
    auto type = [](const char* a, const char* b) {
        return [a, b] {
            auto* d = ActiveDialog<CVertPlaneDlg>();
            // Types both IDs the way a user would: focus on the box, the text, then focus on the
            // other box, so that leaving the box makes the dialog take the entry.
            for (auto [id, text] : { std::pair { CVertPlaneDlg::IdPointA, a }, std::pair { CVertPlaneDlg::IdPointB, b } }) {
                CWnd* box = d->GetDlgItem(id);
                box->SetFocus();
                box->SetWindowText(text);
                d->GetDlgItem(CVertPlaneDlg::IdPointA == id ? CVertPlaneDlg::IdPointB : CVertPlaneDlg::IdPointA)->SetFocus();
            }
            d->SendMessage(WM_COMMAND, IDOK, 0);
        };
    };
    RunSteps({ type("A1", "A1") });
    setup->StartVerticalPlane();
    // Naming one point twice defines no plane, so OK leaves the toolbar in mode 2 instead of
    // entering mode 10.
    EXPECT_EQ(bar->GetMeasureMode(), 2);
    RunSteps({ type("A1", "NOPE") });
    setup->StartVerticalPlane();
    EXPECT_EQ(job->plane_point_b.id[0], '\0') << "an unknown ID empties the point";
    EXPECT_EQ(bar->GetMeasureMode(), 2);
    RunSteps({ type("A1", "B1") });
    setup->StartVerticalPlane();
    EXPECT_EQ(bar->GetMeasureMode(), 10);
    EXPECT_STREQ(job->plane_point_a.id, "A1");

    // A pick: the first point from the map, and the dialog again.
    bar->SetMeasureMode(2);
    // The pick here is for the plane's second point: the button closes the dialog, and the main
    // frame shows the point chooser.
    RunSteps({ [] { ActiveDialog<CVertPlaneDlg>()->SendMessage(WM_COMMAND, CVertPlaneDlg::IdSecond, 0); } });
    setup->StartVerticalPlane();
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 9);
    Store(At(5012, 1005, 100, "C1"));
    RunSteps({ [] {
        CString text;
        ActiveDialog<CVertPlaneDlg>()->GetDlgItemText(CVertPlaneDlg::IdPointB, text);
        EXPECT_EQ(std::string(text), "C1");
        ActiveDialog<CVertPlaneDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    // Delivers the picked point. The handler puts it in the job as plane point B and shows the
    // dialog again, where the queued step finds its ID in the box.
    CSetupManager::OnVerticalPlanePointPicked(2382, database->FindPoint("C1"));
    EXPECT_STREQ(job->plane_point_b.id, "C1");
}

TEST_F(StepMachines, TrilaterationShowsItsTool)
{
    // The tool is modeless, so the call returns with the window still open and no steps have to be
    // queued.
    setup->StartTrilateration();
    CTrilaterationDlg* tool = setup->GetTrilaterationDlg();
    // Started: the observation list shows its header row.
    EXPECT_EQ(tool->GetGrid().GetRowCount(), 1);
    EXPECT_EQ(std::string(tool->GetGrid().GetItemText(0, 0)), "New Pnt");
    EXPECT_TRUE(tool->GetSafeHwnd() != nullptr && tool->IsWindowVisible());
    EXPECT_EQ(std::string(tool->GetCaption()), "Trilateration");
}

} // namespace kw_measure_modes_test
using namespace kw_measure_modes_test;

namespace kw_measure_modes_test {

class LaserDistance : public MeasureModes {
protected:
    void TearDown() override
    {
        // Disconnected first, while the base fixture's objects still exist and the fake device, a
        // member of this class, is still at the other end.
        instrument->Disconnect();
        MeasureModes::TearDown();
    }
    FakeSerialDevice fake;
};

TEST_F(LaserDistance, TheDialogWaitsForTheDistoAndItsReadingClosesIt)
{
    app->SetInstrumentType(2);
    // Keeps wait windows from opening, so the step below finds the distance dialog as the active
    // one.
    instrument->SetShowWaitWindows(0);
    ASSERT_TRUE(fake.IsReady());
    t2test::AimAt(*instrument, fake, 0x10008);
    // The reply has to be in place before Connect, which sends to the device and expects an
    // answer.
    fake.Answer("cfm\r\n", "?\r");
    ASSERT_EQ(instrument->Connect(), 1);
    CManualDistDlg dialog;
    std::string shown;
    bool waitingAfterDirection = false;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CManualDistDlg>();
        CString t;
        d->GetDlgItemText(CManualDistDlg::IdDistance, t);
        shown = std::string(t);
        // A direction key changes nothing.
        d->SendMessage(CT2Instrument::ObservationMessage(), 1, 0);
        // Read straight after the message: the dialog must still be waiting, as a direction key
        // brings no distance.
        waitingAfterDirection = d->IsWaiting() == 1;
        // Sent while the dialog runs. No step presses OK, so the OK that DoModal returns is caused
        // by this reading.
        fake.Send("31..09+00051206\r");
    } });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "Waiting for Disto");
    EXPECT_TRUE(waitingAfterDirection);
    EXPECT_EQ(dialog.IsWaiting(), 0);
    // The dialog registers itself as the listener for distances. Left registered after closing, it
    // would be called after this local object is gone.
    EXPECT_EQ(instrument->GetDistanceListener(), nullptr) << "never left registered";
    EXPECT_NEAR(dialog.GetDistance(), instrument->GetLaserReading().distance, 1e-9);
    // The digits 5, 12 and 06 stand for feet, inches and thirty-seconds of an inch: 5 + 12.1875 /
    // 12 = 6.015625 feet, which is 1.83356 metres.
    EXPECT_NEAR(dialog.GetDistance(), (5 + (12 + 6 / 32.0) / 12) * 0.3048, 1e-6);
}

} // namespace kw_measure_modes_test
using namespace kw_measure_modes_test;

namespace kw_measure_modes_test {

class MultiSetWithInstrument : public StepMachines {
protected:
    void TearDown() override
    {
        // The connection is closed before the base classes take the application apart, while the
        // fake device still exists.
        instrument->Disconnect();
        StepMachines::TearDown();
    }
    FakeSerialDevice fake;
};

TEST_F(MultiSetWithInstrument, WithoutASetupTheOrientationAsksToContinueTheMultiSet)
{
    app->SetInstrumentType(2);
    instrument->SetShowWaitWindows(0);
    ASSERT_TRUE(fake.IsReady());
    t2test::AimAt(*instrument, fake, 0x10008);
    fake.Answer("cfm\r\n", "?\r");
    ASSERT_EQ(instrument->Connect(), 1);
    auto fakeList = std::make_unique<RecordingMultiSetList>();
    RecordingMultiSetList* list = fakeList.get();
    setup->SetMultiSetListDlg(std::move(fakeList));
    // A complete setup answered No also orients afresh.
    scripted.answers.push_back(IDNO);
    setup->MultiSet(0, nullptr);
    // MultiSet has returned and the orientation page exists, so the page runs modeless and is
    // reached through the setup manager rather than through queued steps.
    ASSERT_NE(setup->GetOrientSetupDlg(), nullptr);
    UiPumpUntilIdle();
    CString text;
    setup->GetOrientSetupDlg()->GetButton1()->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Continue Mulit-Set");
    // The list must wait until the orientation is finished.
    EXPECT_EQ(list->runs, 0);
    // Its OK: the routine's reference setup, the sets begun, the list shown.
    setup->MultiSet(1, nullptr);
    // Finishing the orientation also removes its page, so the pointer used above must not be used
    // after this call.
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);
    EXPECT_EQ(list->runs, 1);
    EXPECT_EQ(std::string(list->GetBacksightId()), "2");
    // Unlike the route that takes over the current setup, a fresh orientation begins with an empty
    // backsight set, although the backsight point is already named.
    EXPECT_TRUE(list->GetBacksightSet()->observations.empty());
    EXPECT_STREQ(setup->GetSecondSetup()->GetStationPoint()->GetName(), "1");
}

} // namespace kw_measure_modes_test
using namespace kw_measure_modes_test;
