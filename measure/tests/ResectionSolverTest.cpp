// The resection solver against observations computed from a known station,
// and against a weighted Gauss-Newton adjustment written here with a
// numerical Jacobian.

#include "ResectionSite.h"

#include "measure/CResectionSolver.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kw_resection_solver_test {

constexpr double kPiResection = 3.14159265358979323846;
// Marks a value that is not set. It is passed to the solver as the distance of a direction-only
// shot and compared exactly, with EXPECT_EQ, when a result must be unset.
constexpr double kNoValue = -99999999.0;

using resection_site::Azimuth;
using resection_site::ExactReading;
using resection_site::kCircleZero;
using resection_site::kControl;
using resection_site::kHeightI;
using resection_site::kHeightR;
using resection_site::Known;
using resection_site::kStationE;
using resection_site::kStationN;
using resection_site::kStationZ;
using resection_site::Reading;

// Holds the control points and one solver for each test. Tests add observations through Add,
// solve, and compare with the station the readings were computed from.
class ResectionSolverTest : public ::testing::Test {
protected:
    ResectionSolverTest()
    {
        // The points go in the order of kControl, so one index picks both the stored point and the
        // known coordinates behind its reading. Add depends on this.
        for (const Known& k : kControl) {
            auto point = std::make_unique<CCgPoint>(CString(k.name));
            point->SetEasting(k.e);
            point->SetNorthing(k.n);
            point->SetElevation(k.z);
            points.push_back(std::move(point));
        }
        // The height is set once here. Tests that clear the observations and then check an
        // elevation do not set it again, so they count on ClearObservations leaving it alone.
        solver.SetInstrumentHeight(kHeightI);
    }
    ~ResectionSolverTest() override
    {
        // The scale factor is set through free functions and outlives the fixture, so it is put
        // back to off here. Otherwise a test that ends at 0.9996 would scale the distances of the
        // tests after it.
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
    }
    // The combined scale factor on at `f`, or off.
    void UseScaleFactor(double f)
    {
        // Kept for Add, which computes its readings with the same factor the solver will see. Call
        // this before Add, because observations already added keep their old distances.
        factor = f;
        cogo_set_scale_factor(f);
        cogo_set_scale_factor_option(f != 1.0 ? 1 : 0);
    }
    // Adds the exact reading of one control point and returns the solver's own observation, so a
    // test can change its readings or its useH and useV flags before solving.
    CResectionObservation* Add(int index, bool withDistance = true, bool face2 = false)
    {
        Reading r = ExactReading(kControl[index], face2, factor);
        return solver.AddObservation(points[index].get(), r.HA, r.ZA, withDistance ? r.SD : kNoValue, kHeightR);
    }
    // Checks only east and north. The elevation can be unset while the horizontal position is
    // good, so tests compare it on their own.
    void ExpectStation(double tolerance)
    {
        cogo_point_rec station;
        solver.GetStationRecord(&station);
        EXPECT_NEAR(station.east, kStationE, tolerance);
        EXPECT_NEAR(station.north, kStationN, tolerance);
    }

    // Owns the points whose raw pointers go to the solver. Members are destroyed in reverse order,
    // so with this declared first the points outlive the solver.
    std::vector<std::unique_ptr<CCgPoint>> points;
    CResectionSolver solver;
    double factor = 1.0;
};

// Which control points are observed, with a distance or not, on which face.
struct ExactCase {
    const char* label;
    // The three vectors run in parallel: entry i of distances and of face2 describes the shot to
    // points[i].
    std::vector<int> points;
    std::vector<bool> distances;
    std::vector<bool> face2;
    // False for the set without any distance, where the elevation must come back as kNoValue.
    bool hasElevation;
};

TEST_F(ResectionSolverTest, ExactSetsRecoverTheStationWithZeroDeviations)
{
    // Each set gives at least three values for the two unknowns, east and north. Directions count
    // one less than their number, since the first is the reference: two distances with their
    // directions give 2 + 1 = 3, one distance with three directions gives 1 + 2 = 3, and four
    // directions give 3.
    const ExactCase cases[] = {
        { "four with distances", { 0, 1, 2, 3 }, { true, true, true, true }, { false, false, false, false }, true },
        { "two distances only", { 0, 1 }, { true, true }, { false, false }, true },
        { "four directions only", { 0, 1, 2, 3 }, { false, false, false, false }, { false, false, false, false }, false },
        { "one distance, two directions", { 0, 1, 2 }, { true, false, false }, { false, false, false }, true },
        { "one distance, three directions", { 0, 1, 2, 3 }, { false, true, false, false }, { false, false, false, false },
            true },
        { "face 2 mixed in", { 0, 1, 2, 3 }, { true, true, false, true }, { false, true, true, false }, true },
        { "two distances, first on face 2", { 2, 3 }, { true, true }, { true, false }, true },
    };
    // Perfect readings give the station and no error with the combined
    // scale factor off and on: measured ground distances and grid
    // coordinates are compared like with like.
    for (double f : { 1.0, 0.9996 })
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " at scale factor " + std::to_string(f));
        // Must come before the Add calls below, which compute the distances with the factor set
        // here.
        UseScaleFactor(f);
        solver.ClearObservations();
        for (std::size_t i = 0; i < c.points.size(); ++i)
            Add(c.points[i], c.distances[i], c.face2[i]);
        ASSERT_EQ(solver.Solve(), 1) << static_cast<const char*>(solver.GetMessage());
        EXPECT_EQ(solver.IsValid(), 1);
        ExpectStation(1e-6);
        EXPECT_NEAR(solver.GetStdDevEast(), 0.0, 1e-6);
        EXPECT_NEAR(solver.GetStdDevNorth(), 0.0, 1e-6);
        cogo_point_rec station;
        solver.GetStationRecord(&station);
        if (c.hasElevation)
            EXPECT_NEAR(station.elevation, kStationZ, 1e-6);
        else
            EXPECT_EQ(station.elevation, kNoValue);
        // Walks beside the solver's list to find each observation's entry in c.distances. This
        // holds as long as the solver returns observations in the order they were added.
        int index = 0;
        for (CResectionObservation* o = solver.GetFirstObservation(); o; o = solver.GetNextObservation(), ++index) {
            // The first direction is the reference the other angles are taken from, so it has no
            // angle error of its own, whichever face it was read on.
            if (index == 0)
                EXPECT_EQ(o->HAError, kNoValue);
            else
                EXPECT_NEAR(o->HAError, 0.0, 1e-7);
            if (c.distances[index]) {
                EXPECT_NEAR(o->HDError, 0.0, 1e-6);
                EXPECT_NEAR(o->VDError, 0.0, 1e-6);
            } else {
                // Without a measured distance there is nothing to compare, so the error must be
                // the unset mark and not a zero that would look like a perfect fit.
                EXPECT_EQ(o->HDError, kNoValue);
            }
        }
    }
    // The message left by the last case solved. Searching backwards from position 0 can only match
    // at the start, so this is a prefix test; the figures after the prefix are not checked.
    EXPECT_EQ(std::string(solver.GetMessage()).rfind("StdDev: N ", 0), 0u);
}

// The three-direction start is the three-point resection: Tienstra's
// formula, written here, gives the same station from the same readings,
// exact or with their circle readings a few seconds off.
TEST_F(ResectionSolverTest, TheThreeDirectionStartIsTienstrasPoint)
{
    // Each row shifts the three circle readings separately. A shift common to all three would
    // leave the angles between them, and so the station, unchanged.
    const double offsets[][3] = { { 0.0, 0.0, 0.0 }, { 3.0, -5.0, 4.0 }, { -7.0, 2.0, 6.0 } }; // seconds
    for (const auto& off : offsets) {
        SCOPED_TRACE(off[1]);
        solver.ClearObservations();
        double ha[3];
        for (int i = 0; i < 3; ++i) {
            Reading r = ExactReading(kControl[i]);
            // Seconds to degrees: -5 seconds become about -0.00139 degrees.
            ha[i] = r.HA + off[i] / 3600.0;
            solver.AddObservation(points[static_cast<size_t>(i)].get(), ha[i], r.ZA, kNoValue, kHeightR);
        }
        double e0 = 0.0, n0 = 0.0;
        // Called directly and without Solve, so the point compared is the start itself, before any
        // adjustment could move it.
        ASSERT_TRUE(solver.StartFromThreeDirections(e0, n0));

        // Tienstra: the angles of the triangle at A, B, C and the angles at
        // the station subtended by the opposite sides, all clockwise.
        const Known& A = kControl[0];
        const Known& B = kControl[1];
        const Known& C = kControl[2];
        // Clockwise angle in radians. The 720 keeps fmod's argument positive, as fmod keeps the
        // sign of its argument: from 350 to 10 gives 380, then 20 degrees.
        auto cw = [](double from, double to) { return std::fmod(to - from + 720.0, 360.0) * kPiResection / 180.0; };
        // The triangle's angle at one corner, from the azimuths to the other two. A difference
        // above 180 is the outside angle and is folded back: azimuths 350 and 10 differ by 340,
        // which becomes 20 degrees.
        auto interior = [&](const Known& at, const Known& p, const Known& q) {
            double a = std::fabs(Azimuth(at.e, at.n, p.e, p.n) - Azimuth(at.e, at.n, q.e, q.n));
            return (a > 180.0 ? 360.0 - a : a) * kPiResection / 180.0;
        };
        const double alpha = cw(ha[1], ha[2]); // B to C, seen from the station
        const double beta = cw(ha[2], ha[0]); // C to A
        const double gamma = cw(ha[0], ha[1]); // A to B
        // Each weight pairs the triangle's angle at a point with the angle seen from the station
        // over the opposite side. Mixing up the pairs, or turning one of them anticlockwise, gives
        // another point.
        const double k1 = 1.0 / (1.0 / std::tan(interior(A, B, C)) - 1.0 / std::tan(alpha));
        const double k2 = 1.0 / (1.0 / std::tan(interior(B, C, A)) - 1.0 / std::tan(beta));
        const double k3 = 1.0 / (1.0 / std::tan(interior(C, A, B)) - 1.0 / std::tan(gamma));
        // The station is the mean of the three corners weighted by k1, k2 and k3. The weights may
        // be negative, which puts it outside the triangle.
        const double e = (k1 * A.e + k2 * B.e + k3 * C.e) / (k1 + k2 + k3);
        const double n = (k1 * A.n + k2 * B.n + k3 * C.n) / (k1 + k2 + k3);
        EXPECT_NEAR(e0, e, 1e-6);
        EXPECT_NEAR(n0, n, 1e-6);
        // Only the unshifted set has to hit the known station. The middle offset is enough to tell
        // it apart, being 0 in the first row and -5 and 2 in the others.
        if (off[1] == 0.0) {
            EXPECT_NEAR(e0, kStationE, 1e-6);
            EXPECT_NEAR(n0, kStationN, 1e-6);
        }
    }
}

// The solver wants more values than unknowns. Three directions give two angles for two unknowns
// and are refused; the fourth direction gives the third angle.
TEST_F(ResectionSolverTest, CountingDecidesWhetherTheSetSolves)
{
    // Three directions are only two angles.
    Add(0, false);
    Add(1, false);
    Add(2, false);
    EXPECT_EQ(solver.Solve(), 0);
    EXPECT_STREQ(solver.GetMessage(), "Insufficient observations");
    Add(3, false);
    EXPECT_EQ(solver.Solve(), 1);
    ExpectStation(1e-6);
    // A direction left out of the horizontal solution is not counted.
    solver.GetFirstObservation()->useH = 0;
    // Still four observations, but only three used directions, so the count falls back to two
    // angles. The flag is read at each Solve and the observation need not be added again.
    EXPECT_EQ(solver.Solve(), 0);
    EXPECT_STREQ(solver.GetMessage(), "Insufficient observations");
}

TEST_F(ResectionSolverTest, TheSamePointTwiceGivesNoStartAndSaysSo)
{
    Add(0);
    Add(1);
    // A good solution first, so that the zero from IsValid below cannot be just the value of a
    // solver that has not solved yet.
    ASSERT_EQ(solver.Solve(), 1);
    solver.ClearObservations();
    Add(0);
    // By count this set is enough: two distances and one angle. But both distances describe the
    // same circle and the angle is zero, so the refusal has to come from the geometry and carries
    // a different message.
    Add(0);
    EXPECT_EQ(solver.Solve(), 0);
    EXPECT_EQ(solver.IsValid(), 0);
    EXPECT_STREQ(solver.GetMessage(), "No start position can be formed from these observations");
}

TEST_F(ResectionSolverTest, AnObservationOutOfTheSolutionStillGetsItsErrors)
{
    Add(0);
    Add(1);
    Add(2);
    CResectionObservation* bad = Add(3);
    // The readings are spoiled through the returned pointer, after adding. With both flags off
    // they must not move the station, yet the errors are still worked out against it.
    bad->SD += 0.25;
    bad->HA += 0.01;
    bad->useH = 0;
    bad->useV = 0;
    ASSERT_EQ(solver.Solve(), 1);
    ExpectStation(1e-6);
    // The distance error is computed minus measured, so a slope distance 0.25 too long gives a
    // negative value, reduced to the horizontal by the sine of the zenith angle. The angle error
    // below has the opposite sense: a reading 0.01 too large gives +0.01.
    EXPECT_NEAR(bad->HDError, -0.25 * std::sin(bad->ZA * kPiResection / 180.0), 1e-6);
    EXPECT_NEAR(bad->HAError, 0.01, 1e-7);
}

TEST_F(ResectionSolverTest, ElevationIsUnsetWithoutAVerticalObservation)
{
    // Only the vertical use is switched off. The distances and directions still fix east and
    // north, so Solve succeeds with the elevation unset.
    for (int i = 0; i < 3; ++i)
        Add(i)->useV = 0;
    ASSERT_EQ(solver.Solve(), 1);
    cogo_point_rec station;
    solver.GetStationRecord(&station);
    EXPECT_EQ(station.elevation, kNoValue);
    ExpectStation(1e-6);
    // With one vertical observation the elevation is that one's.
    solver.GetFirstObservation()->useV = 1;
    // Changing a flag does not update the solution by itself; the elevation appears only after
    // solving again.
    ASSERT_EQ(solver.Solve(), 1);
    solver.GetStationRecord(&station);
    EXPECT_NEAR(station.elevation, kStationZ, 1e-6);
}

TEST_F(ResectionSolverTest, UsedPointsListEachPointOnceAtItsFirstUsedObservation)
{
    CResectionObservation* a = Add(0);
    CResectionObservation* b = Add(1);
    CResectionObservation* a2 = Add(0);
    CResectionObservation* c = Add(2);
    // With its first observation out of both solutions, point 0 is listed at its second one, a2,
    // and therefore after b.
    a->useH = 0;
    a->useV = 0;
    // GetFirstUsedPoint starts the walk and GetNextUsedPoint carries it on until it returns null,
    // so the calls must stay in this order.
    EXPECT_EQ(solver.GetFirstUsedPoint(), b);
    EXPECT_EQ(solver.GetNextUsedPoint(), a2);
    EXPECT_EQ(solver.GetNextUsedPoint(), c);
    EXPECT_EQ(solver.GetNextUsedPoint(), nullptr);
    // The first observation added carries the backsight flag, and keeps it even when it is used in
    // neither solution.
    EXPECT_EQ(solver.FindBacksightObservation(), a);
    solver.ClearBacksightFlags();
    EXPECT_EQ(solver.FindBacksightObservation(), nullptr);
}

TEST_F(ResectionSolverTest, DegenerateGeometryFailsWithAMessageAndNeverANonFiniteStation)
{
    struct Bad {
        const char* label;
        std::vector<Known> known;
        std::vector<Reading> readings;
        // Null where the exact wording is left open; the set must still fail with a message that
        // is not empty.
        const char* says; // the start of the message, or null for any
    };
    // Three points on the circle through the station: directions alone do
    // not fix it. The circle has centre (0, 0) and radius 100; the station
    // is at (0, 100).
    auto onCircle = [](double angle) {
        // The angle runs clockwise from north, so east takes the sine and north the cosine: 90
        // gives (100, 0) and 180 gives (0, -100).
        return Known { "P", 100.0 * std::sin(angle * kPiResection / 180.0), 100.0 * std::cos(angle * kPiResection / 180.0), 0.0 };
    };
    std::vector<Known> circle = { onCircle(90.0), onCircle(180.0), onCircle(250.0), onCircle(300.0) };
    std::vector<Reading> circleReadings;
    for (const Known& k : circle)
        circleReadings.push_back({ Azimuth(0.0, 100.0, k.e, k.n), 90.0, kNoValue });
    // Three collinear points with the station on their line.
    std::vector<Known> line = { { "L1", 100, 0, 0 }, { "L2", 200, 0, 0 }, { "L3", -100, 0, 0 }, { "L4", -300, 0, 0 } };
    // From a station at (0, 0) the points lie due east or due west. Sliding the station along the
    // line between -100 and 100 leaves these directions unchanged, so they cannot fix its easting.
    std::vector<Reading> lineReadings = { { 90, 90, kNoValue }, { 90, 90, kNoValue }, { 270, 90, kNoValue },
        { 270, 90, kNoValue } };
    // Zero distances to two different points.
    std::vector<Known> zero = { { "Z1", 10, 0, 0 }, { "Z2", 0, 10, 0 } };
    // The two points are about 14.14 apart, so no station can be at distance zero from both.
    std::vector<Reading> zeroReadings = { { 0, 90, 0.0 }, { 90, 90, 0.0 } };
    const Bad cases[] = {
        { "danger circle", circle, circleReadings, "On the danger circle" },
        { "collinear with the station", line, lineReadings, nullptr },
        { "zero distances", zero, zeroReadings, nullptr },
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the solver so that the points are destroyed after it.
        std::vector<std::unique_ptr<CCgPoint>> own;
        CResectionSolver s;
        for (std::size_t i = 0; i < c.known.size(); ++i) {
            // The index makes the names distinct, as the circle's points are all called "P".
            std::string name = std::string(c.known[i].name) + std::to_string(i);
            auto p = std::make_unique<CCgPoint>(CString(name.c_str()));
            p->SetEasting(c.known[i].e);
            p->SetNorthing(c.known[i].n);
            p->SetElevation(c.known[i].z);
            s.AddObservation(p.get(), c.readings[i].HA, c.readings[i].ZA, c.readings[i].SD, 0.0);
            // Moving the unique_ptr leaves the point at the same address, so the pointer just
            // given to the solver stays valid.
            own.push_back(std::move(p));
        }
        int result = s.Solve();
        cogo_point_rec station;
        s.GetStationRecord(&station);
        // Checked whatever Solve returned: a refused set must not leave NaN or infinity in the
        // station record either.
        EXPECT_TRUE(std::isfinite(station.east) && std::isfinite(station.north));
        if (result == 0)
            EXPECT_FALSE(std::string(s.GetMessage()).empty());
        else
            EXPECT_TRUE(std::isfinite(s.GetStdDevEast()) && std::isfinite(s.GetStdDevNorth()));
        EXPECT_EQ(result, 0) << static_cast<const char*>(s.GetMessage());
        if (c.says != nullptr) {
            EXPECT_EQ(std::string(s.GetMessage()).rfind(c.says, 0), 0u) << static_cast<const char*>(s.GetMessage());
        }
    }
}

// Directions alone from a station on (or within a hair of) the circle
// through the control points fit every point of that circle: the solver
// refuses with the circle message rather than offer whichever point its
// iteration reached, however well that converged. Coordinates to 1e-10 m,
// as a project holds them; the readings are the true directions from the
// true station. A station well off the circle still solves to the truth.
TEST_F(ResectionSolverTest, DirectionsFromTheDangerCircleGiveNoStation)
{
    struct Circle {
        const char* label;
        double radius;
        double station; // angle on the circle, degrees
        double off; // the station's distance outside the circle (negative inside)
        std::vector<double> control; // angles on the circle, degrees
        bool solves;
    };
    // The angles go clockwise from north about the centre (0, 0). In "half a metre inside" the
    // station is at (0, 99.5), still close enough to be refused; at 35 inside, (0, 65), it must
    // solve.
    const Circle cases[] = {
        { "the reported set", 100.0, 0.0, 0.0, { 90.0, 180.0, 250.0, 300.0 }, false },
        { "a wide circle", 500.0, 40.0, 0.0, { 100.0, 170.0, 220.0, 330.0 }, false },
        { "close on one side", 250.0, 200.0, 0.0, { 230.0, 260.0, 300.0, 350.0 }, false },
        { "a centimetre outside", 100.0, 0.0, 0.01, { 90.0, 180.0, 250.0, 300.0 }, false },
        { "half a metre inside", 100.0, 0.0, -0.5, { 90.0, 180.0, 250.0, 300.0 }, false },
        { "well inside", 100.0, 0.0, -35.0, { 90.0, 180.0, 250.0, 300.0 }, true },
        { "well outside", 100.0, 0.0, 60.0, { 90.0, 180.0, 250.0, 300.0 }, true },
    };
    auto round10 = [](double v) { return std::round(v * 1e10) / 1e10; };
    for (const Circle& c : cases) {
        SCOPED_TRACE(c.label);
        const double r = c.radius + c.off;
        // The station is rounded before the azimuths are taken, so the readings are true for the
        // rounded coordinates and rounding adds no error of its own to them.
        const double se = round10(r * std::sin(c.station * kPiResection / 180.0));
        const double sn = round10(r * std::cos(c.station * kPiResection / 180.0));
        std::vector<std::unique_ptr<CCgPoint>> own;
        CResectionSolver s;
        for (std::size_t i = 0; i < c.control.size(); ++i) {
            const double a = c.control[i] * kPiResection / 180.0;
            auto p = std::make_unique<CCgPoint>(CString(("C" + std::to_string(i)).c_str()));
            p->SetEasting(round10(c.radius * std::sin(a)));
            p->SetNorthing(round10(c.radius * std::cos(a)));
            p->SetElevation(0.0);
            // The azimuth uses the coordinates read back from the point, the same ones the solver
            // is given, not the unrounded position on the circle.
            s.AddObservation(p.get(), Azimuth(se, sn, p->GetEasting(), p->GetNorthing()), 90.0, kNoValue, 0.0);
            own.push_back(std::move(p));
        }
        const int result = s.Solve();
        const std::string message(static_cast<const char*>(s.GetMessage()));
        if (c.solves) {
            ASSERT_EQ(result, 1) << message;
            cogo_point_rec station;
            s.GetStationRecord(&station);
            EXPECT_NEAR(station.east, se, 1e-6);
            EXPECT_NEAR(station.north, sn, 1e-6);
        } else {
            EXPECT_EQ(result, 0) << message;
            EXPECT_EQ(s.IsValid(), 0);
            // The text matters as well as the refusal: a set turned down for some other reason,
            // such as its count, fails here.
            EXPECT_EQ(message.rfind("On the danger circle", 0), 0u) << message;
        }
    }
}

// An independent weighted Gauss-Newton over the same model: horizontal
// distances (sigma 0.03 m) and angles from the first direction (sigma 60"),
// with a central-difference Jacobian.
struct ReferenceObservation {
    double e, n;
    double direction; // degrees, face 1
    // Zero counts as a measured distance; only a negative value means none.
    double distance; // horizontal, or negative when none
};

// Returns the distances first, then the angles from the first direction in radians.
// ReferenceAdjustment fills its measured values and weights in the same order and pairs them by
// index, so the two must change together. Needs at least one observation, for the reference
// direction.
std::vector<double> ModelValues(const std::vector<ReferenceObservation>& obs, double e0, double n0)
{
    std::vector<double> values;
    for (const ReferenceObservation& o : obs)
        if (o.distance >= 0)
            values.push_back(std::hypot(o.e - e0, o.n - n0));
    double ref = std::atan2(obs[0].e - e0, obs[0].n - n0);
    // Brings the angle into the range from -pi to pi, so a target 340 degrees clockwise from the
    // reference counts as -20.
    for (std::size_t i = 1; i < obs.size(); ++i)
        values.push_back(std::remainder(std::atan2(obs[i].e - e0, obs[i].n - n0) - ref, 2 * kPiResection));
    return values;
}

// Takes the start position in e0 and n0 and replaces it with the adjusted one. Each round solves
// the weighted normal equations for a correction and adds it.
void ReferenceAdjustment(const std::vector<ReferenceObservation>& obs, double& e0, double& n0)
{
    std::vector<double> measured;
    std::vector<double> weights;
    for (const ReferenceObservation& o : obs)
        if (o.distance >= 0) {
            measured.push_back(o.distance);
            weights.push_back(1.0 / (0.03 * 0.03));
        }
    // Marks where the angles begin in the combined list; residuals from this index on are wrapped.
    const std::size_t distanceCount = measured.size();
    // 60 seconds in radians, about 0.00029. The angles are in radians too, so dividing by the
    // squared sigmas makes distances and angles comparable in one sum.
    const double sigmaA = 60.0 / 3600.0 * kPiResection / 180.0;
    for (std::size_t i = 1; i < obs.size(); ++i) {
        measured.push_back(std::remainder((obs[i].direction - obs[0].direction) * kPiResection / 180.0, 2 * kPiResection));
        weights.push_back(1.0 / (sigmaA * sigmaA));
    }
    for (int iteration = 0; iteration < 50; ++iteration) {
        std::vector<double> f = ModelValues(obs, e0, n0);
        // Each coordinate is moved 0.1 mm both ways and the difference divided by the full 0.2 mm,
        // which cancels the first-order error of a one-sided difference.
        const double step = 1e-4;
        std::vector<double> fe = ModelValues(obs, e0 + step, n0), fe2 = ModelValues(obs, e0 - step, n0);
        std::vector<double> fn = ModelValues(obs, e0, n0 + step), fn2 = ModelValues(obs, e0, n0 - step);
        double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            double je = (fe[i] - fe2[i]) / (2 * step), jn = (fn[i] - fn2[i]) / (2 * step);
            double r = measured[i] - f[i];
            if (i >= distanceCount)
                r = std::remainder(r, 2 * kPiResection);
            a11 += weights[i] * je * je;
            a12 += weights[i] * je * jn;
            a22 += weights[i] * jn * jn;
            b1 += weights[i] * je * r;
            b2 += weights[i] * jn * r;
        }
        // The two equations are solved by determinants. The determinant is zero when the
        // observations do not fix both coordinates, so the set passed in must have sound geometry.
        double det = a11 * a22 - a12 * a12;
        double de = (a22 * b1 - a12 * b2) / det, dn = (a11 * b2 - a12 * b1) / det;
        e0 += de;
        n0 += dn;
        if (std::fabs(de) < 1e-9 && std::fabs(dn) < 1e-9)
            break;
    }
}

TEST_F(ResectionSolverTest, NoisySetsAgreeWithAnIndependentWeightedAdjustment)
{
    // A fixed seed repeats the same noise on each run, so a failing trial number can be run again.
    std::mt19937 random(58);
    std::uniform_real_distribution<double> angleNoise(-5.0 / 3600.0, 5.0 / 3600.0);
    std::uniform_real_distribution<double> distanceNoise(-0.005, 0.005);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        solver.ClearObservations();
        std::vector<ReferenceObservation> reference;
        // Alternate which points carry a distance so both starts run.
        for (int i = 0; i < 4; ++i) {
            // Even trials measure a distance to each of the four points, odd ones only to the
            // second, which leaves one distance and three angles.
            bool withDistance = (trial % 2 == 0) || i == 1;
            // Which points are read on face 2 shifts with the trial: the first and the fourth in
            // trial 0, the third in trial 1.
            bool face2 = (trial + i) % 3 == 0;
            Reading r = ExactReading(kControl[i], face2);
            // The added 360 keeps the reading from going negative when the noise pulls it below
            // zero.
            r.HA = std::fmod(r.HA + angleNoise(random) + 360.0, 360.0);
            // Drawn even when the distance is not used, so the noise sequence does not depend on
            // which points carry one.
            r.SD += distanceNoise(random);
            solver.AddObservation(points[i].get(), r.HA, r.ZA, withDistance ? r.SD : kNoValue, kHeightR);
            // The reference model knows only face 1, so a face 2 reading is turned by half a
            // circle: 190 becomes 10.
            double faceOne = face2 ? std::fmod(r.HA + 180.0, 360.0) : r.HA;
            // On face 2 the zenith angle is above 180 and its sine negative; the absolute value
            // gives the same horizontal distance on both faces.
            double horizontal = std::fabs(r.SD * std::sin(r.ZA * kPiResection / 180.0));
            reference.push_back({ kControl[i].e, kControl[i].n, faceOne, withDistance ? horizontal : -1.0 });
        }
        ASSERT_EQ(solver.Solve(), 1) << static_cast<const char*>(solver.GetMessage());
        // Starts about 3.6 m away from the true station, so the reference has to converge by
        // itself before the two results are compared.
        double e0 = kStationE + 3.0, n0 = kStationN - 2.0;
        ReferenceAdjustment(reference, e0, n0);
        cogo_point_rec station;
        solver.GetStationRecord(&station);
        EXPECT_NEAR(station.east, e0, 0.0001);
        EXPECT_NEAR(station.north, n0, 0.0001);
        // With noise in redundant readings the fit cannot be perfect, so a deviation of zero here
        // would mean the residuals were not used.
        EXPECT_GT(solver.GetStdDevEast(), 0.0);
        EXPECT_GT(solver.GetStdDevNorth(), 0.0);
    }
}

TEST(ResectionSolverAngles, AuxiliaryAnglesFollowTheirRanges)
{
    // Both angles are first brought into 0 to 360, then the second is taken from the first and a
    // positive result loses a full turn, so the value lies above -360 and up to 0. For 350 and 10:
    // 340 - 360 = -20. For 10 and 350: -340 stays.
    struct Case {
        double a, b, between;
    } cases[] = {
        { 10.0, 10.0, 0.0 },
        { 350.0, 10.0, -20.0 },
        { 10.0, 350.0, -340.0 },
        { -10.0, 370.0, -20.0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CResectionSolver::AngleBetween(c.a, c.b), c.between, 1e-12) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(CResectionSolver::ReverseFace(179.0), 359.0);
    // The half turn from 180 lands on the full circle, which has to read as 0 and not 360.
    EXPECT_DOUBLE_EQ(CResectionSolver::ReverseFace(180.0), 0.0);
    // More than one turn below zero, so adding 360 once is not enough: three turns bring -720.5 to
    // 359.5.
    EXPECT_DOUBLE_EQ(CResectionSolver::NormalizeDegrees(-720.5), 359.5);
}

} // namespace kw_resection_solver_test
using namespace kw_resection_solver_test;
