// The spiral element: the clothoid series against the Fresnel integrals
// integrated here, the worked spiral and its twins (left, exit), the point
// at a distance and offset and back, the solves from the start and from
// the points, and the drawing.
#include "RoadTestSupport.h"

#include "shell/KestrelwickApp.h"

#include <random>

using namespace road_test;

namespace kw_spiral_test {

// X and Y of a clothoid of length `length` ending in radius `radius`, at
// distance s: the integrals of cos and sin of u^2 / (2 R L) from 0 to s by
// composite Simpson over `steps` panels.
void Fresnel(double s, double radius, double length, double* x, double* y, int steps = 20000)
{
    const double h = s / steps;
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double u = i * h;
        const double a = u * u / (2.0 * radius * length);
        const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sx += w * std::cos(a);
        sy += w * std::sin(a);
    }
    *x = sx * h / 3.0;
    *y = sy * h / 3.0;
}

// A spiral of 100 with radius 300, its straight end at the origin heading
// north: entry (start on the straight) or exit (end on the straight).
void MakeSpiral(CSpiral& spiral, bool exit, int rot, double length = 100.0, double radius = 300.0)
{
    spiral.CreatePoints();
    spiral.SetLength(length);
    spiral.SetRot(rot);
    if (exit) {
        spiral.SetRadiusStartInfinite(false);
        spiral.SetRadiusStart(radius);
        spiral.SetRadiusEndInfinite(true);
    } else {
        spiral.SetRadiusEnd(radius);
    }
    spiral.SetDirStart(0.0);
}

class SpiralTest : public RoadTest { };

} // namespace kw_spiral_test
using namespace kw_spiral_test;

TEST_F(SpiralTest, TheSeriesFollowsTheFresnelIntegrals)
{
    // theta = L / 2R: lengths of 100 on radii from 573 m (5 degrees) to
    // 33 m (86 degrees).
    struct Case {
        double thetaDegrees, tolerance;
    };
    const Case cases[] = { { 5, 1e-12 }, { 15, 1e-12 }, { 30, 1e-12 }, { 45, 1e-12 }, { 60, 1e-12 }, { 86, 3e-10 } };
    const double length = 100.0;
    for (const Case& c : cases) {
        const double radius = length / (2.0 * c.thetaDegrees * kRad);
        for (double s : { 25.0, 50.0, 100.0 }) {
            double x = 0, y = 0;
            Fresnel(s, radius, length, &x, &y);
            const double theta = s * s / (2.0 * radius * length) / kRad;
            EXPECT_NEAR(CSpiral::SeriesX(s, theta), x, c.tolerance) << c.thetaDegrees << " at " << s;
            EXPECT_NEAR(CSpiral::SeriesY(s, theta), y, c.tolerance) << c.thetaDegrees << " at " << s;
        }
    }
}

TEST_F(SpiralTest, TheWorkedEntrySpiral)
{
    CSpiral spiral;
    MakeSpiral(spiral, false, CSpiral::kClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    double x = 0, y = 0;
    Fresnel(100.0, 300.0, 100.0, &x, &y);
    const double theta = 100.0 / 600.0 / kRad;
    const double deflection = std::atan2(y, x) / kRad;
    const double longTangent = x - y / std::tan(theta * kRad);
    // The published figures of this spiral.
    EXPECT_NEAR(theta, 9.549297, 5e-7);
    EXPECT_NEAR(x, 99.722579, 5e-7);
    EXPECT_NEAR(y, 5.544542, 5e-7);
    EXPECT_NEAR(deflection, 3.182350, 5e-7);
    EXPECT_NEAR(std::hypot(x, y), 99.876598, 5e-7);
    EXPECT_NEAR(longTangent, 66.763927, 5e-7);
    // And the element's.
    EXPECT_NEAR(spiral.GetTheta(), theta, 1e-9);
    EXPECT_NEAR(spiral.GetDirEnd(), theta, 1e-9);
    EXPECT_NEAR(spiral.GetChord(), std::hypot(x, y), 1e-9);
    EXPECT_NEAR(spiral.GetEnd()->GetEasting(), y, 5e-9);
    EXPECT_NEAR(spiral.GetEnd()->GetNorthing(), x, 5e-9);
    EXPECT_NEAR(spiral.GetPI()->GetEasting(), 0.0, 5e-9);
    EXPECT_NEAR(spiral.GetPI()->GetNorthing(), longTangent, 5e-9);
    for (bool set : { spiral.IsLengthSet(), spiral.HasRadiusEnd(), spiral.HasRadiusStart(), spiral.HasRot(),
             spiral.HasSpiType(), spiral.HasChord(), spiral.HasDirEnd(), spiral.HasDirStart(), spiral.HasTheta() })
        EXPECT_TRUE(set);
    EXPECT_FALSE(spiral.HasTanLong() || spiral.HasTotalX() || spiral.HasConstant());
}

// Entry and exit spirals, right and left, solved from the start against
// the geometry the test builds from its own integrals.
TEST_F(SpiralTest, SolvedEndsAndPIsOfEveryKind)
{
    struct Case {
        bool exit;
        int rot;
    };
    const Case cases[] = { { false, CSpiral::kClockwise }, { false, CSpiral::kCounterClockwise },
        { true, CSpiral::kClockwise }, { true, CSpiral::kCounterClockwise } };
    for (const double radius : { 300.0, 150.0, 60.0 }) {
        for (const Case& c : cases) {
            CSpiral spiral;
            MakeSpiral(spiral, c.exit, c.rot, 100.0, radius);
            spiral.SetDirStart(30.0);
            spiral.GetStart()->SetEasting(1000.0);
            spiral.GetStart()->SetNorthing(2000.0);
            ASSERT_EQ(spiral.Solve(), 1);
            double x = 0, y = 0;
            Fresnel(100.0, radius, 100.0, &x, &y);
            const double theta = 100.0 / (2.0 * radius) / kRad;
            const double sign = c.rot == CSpiral::kClockwise ? 1.0 : -1.0;
            const std::string where = std::string(c.exit ? "exit " : "entry ") + (sign > 0 ? "cw " : "ccw ")
                + std::to_string(radius);
            EXPECT_NEAR(spiral.GetDirEnd(), 30.0 + sign * theta, 1e-9) << where; // not reduced to [0, 360)
            // Signed by the turn, entry or exit alike.
            EXPECT_NEAR(spiral.GetTheta(), sign * theta, 1e-9) << where;
            // The end in the frame of the straight: an entry spiral leaves
            // its straight at the start; an exit spiral reaches its straight
            // at the end, so its start lies off the end's tangent.
            const Plane start { 1000.0, 2000.0 };
            Plane end;
            if (!c.exit) {
                end = Toward(Toward(start, 30.0, x), 30.0 + sign * 90.0, y);
            } else {
                const double dirEnd = 30.0 + sign * theta;
                // Seen back from the end, the start lies X back along the
                // end tangent and Y off it toward the inside of the turn.
                const Plane back = Toward(start, dirEnd, x);
                end = Toward(back, dirEnd - sign * 90.0, y);
            }
            EXPECT_NEAR(spiral.GetEnd()->GetEasting(), end.east, 5e-9) << where;
            EXPECT_NEAR(spiral.GetEnd()->GetNorthing(), end.north, 5e-9) << where;
            const double longTangent = x - y / std::tan(theta * kRad);
            const Plane pi = c.exit ? Toward(end, spiral.GetDirEnd() + 180.0, longTangent)
                                    : Toward(start, 30.0, longTangent);
            EXPECT_NEAR(spiral.GetPI()->GetEasting(), pi.east, 5e-9) << where;
            EXPECT_NEAR(spiral.GetPI()->GetNorthing(), pi.north, 5e-9) << where;
        }
    }
}

TEST_F(SpiralTest, TheLeftTwinMirrorsTheWorkedSpiral)
{
    CSpiral spiral;
    MakeSpiral(spiral, false, CSpiral::kCounterClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    EXPECT_NEAR(spiral.GetDirEnd(), -9.549297, 5e-7);
    EXPECT_LT(spiral.GetTheta(), 0.0);
    EXPECT_NEAR(spiral.GetEnd()->GetEasting(), -5.544542, 5e-7);
    EXPECT_NEAR(spiral.GetEnd()->GetNorthing(), 99.722579, 5e-7);
}

TEST_F(SpiralTest, PointAtAndDistanceOffsetOfAgree)
{
    std::mt19937 random(6209);
    std::uniform_real_distribution<double> along(0.0, 100.0);
    std::uniform_real_distribution<double> across(-15.0, 15.0);
    struct Case {
        bool exit;
        int rot;
    };
    const Case cases[] = { { false, CSpiral::kClockwise }, { false, CSpiral::kCounterClockwise },
        { true, CSpiral::kClockwise }, { true, CSpiral::kCounterClockwise } };
    for (const Case& c : cases) {
        CSpiral spiral;
        MakeSpiral(spiral, c.exit, c.rot);
        spiral.SetDirStart(75.0);
        spiral.GetStart()->SetEasting(500.0);
        spiral.GetStart()->SetNorthing(-300.0);
        ASSERT_EQ(spiral.Solve(), 1);
        for (int i = 0; i < 250; ++i) {
            const double distance = along(random), offset = across(random);
            cogo_point_rec point = CogoPointAt(0, 0);
            ASSERT_EQ(spiral.PointAt(&point, distance, offset), 1);
            double foundDistance = -1, foundOffset = -1;
            ASSERT_EQ(spiral.DistanceOffsetOf(&foundDistance, &foundOffset, point.east, point.north), 1)
                << distance << " " << offset;
            EXPECT_NEAR(foundDistance, distance, 0.0002) << (c.exit ? "exit " : "entry ") << c.rot;
            EXPECT_NEAR(foundOffset, offset, 0.0002) << (c.exit ? "exit " : "entry ") << c.rot;
        }
        // A point on the spiral has no offset, and its distance runs from the
        // start point, an exit spiral's too.
        cogo_point_rec on = CogoPointAt(0, 0);
        ASSERT_EQ(spiral.PointAt(&on, 40.0, 0.0), 1);
        double d = 0, o = 1;
        ASSERT_EQ(spiral.DistanceOffsetOf(&d, &o, on.east, on.north), 1);
        EXPECT_NEAR(d, 40.0, 0.0002);
        EXPECT_NEAR(o, 0.0, 0.0002);
    }
}

TEST_F(SpiralTest, PointAtBeyondTheEnd)
{
    CSpiral spiral;
    MakeSpiral(spiral, false, CSpiral::kClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    cogo_point_rec point = CogoPointAt(-1, -1);
    EXPECT_EQ(spiral.PointAt(&point, 100.0005, 0.0), 1);
    point = CogoPointAt(-1, -1);
    EXPECT_EQ(spiral.PointAt(&point, 100.002, 0.0), 0);
    EXPECT_NE(point.east, -1.0); // filled all the same
    EXPECT_NEAR(spiral.GetLength(), 100.0, 0.0);
}

TEST_F(SpiralTest, APositionOutsideTheWedgeIsNotBesideTheSpiral)
{
    CSpiral spiral;
    MakeSpiral(spiral, false, CSpiral::kClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    double distance = 7, offset = 7;
    // Well behind the start, and well past the end.
    EXPECT_EQ(spiral.DistanceOffsetOf(&distance, &offset, 0.0, -50.0), 0);
    EXPECT_EQ(spiral.DistanceOffsetOf(&distance, &offset, 40.0, 150.0), 0);
    EXPECT_EQ(distance, 7.0);
    EXPECT_EQ(offset, 7.0);
}

TEST_F(SpiralTest, SpiralsThatCannotBeComputedAnswerNothing)
{
    struct Case {
        const char* what;
        void (*spoil)(CSpiral&);
    };
    const Case cases[] = {
        { "both radii infinite", [](CSpiral& s) { s.SetRadiusEndInfinite(true); } },
        { "neither radius infinite", [](CSpiral& s) { s.SetRadiusStartInfinite(false); } },
        { "a cubic spiral", [](CSpiral& s) { s.SetSpiType(5); } },
        { "no rotation", [](CSpiral& s) { s.ClearRot(); s.SetRot(0); } },
        { "no PI", [](CSpiral& s) { s.SetPI(nullptr); } },
        { "no start", [](CSpiral& s) { s.SetStart(nullptr); } },
        { "length 0", [](CSpiral& s) { s.SetLength(0.0); } },
    };
    for (const Case& c : cases) {
        CSpiral spiral;
        MakeSpiral(spiral, false, CSpiral::kClockwise);
        ASSERT_EQ(spiral.Solve(), 1);
        c.spoil(spiral);
        const std::string before = landxml_test::XmlOf(spiral);
        cogo_point_rec point = CogoPointAt(-1, -1);
        EXPECT_EQ(spiral.PointAt(&point, 50.0, 0.0), 0) << c.what;
        EXPECT_EQ(point.east, -1.0) << c.what;
        double distance = 7, offset = 7;
        EXPECT_EQ(spiral.DistanceOffsetOf(&distance, &offset, 3.0, 50.0), 0) << c.what;
        EXPECT_EQ(distance, 7.0) << c.what;
        EXPECT_EQ(DrawnBy([&] { EXPECT_EQ(spiral.Draw(), 0) << c.what; }).polylines.size(), 0u) << c.what;
        if (std::string(c.what) != "length 0") {
            EXPECT_EQ(spiral.Solve(), 0) << c.what;
            EXPECT_EQ(spiral.SolveFromPoints(), 0) << c.what;
        }
        EXPECT_EQ(landxml_test::XmlOf(spiral), before) << c.what;
    }
}

TEST_F(SpiralTest, ANewSpiralJoinedBeforeItsValuesChangesNothing)
{
    CSpiral spiral;
    spiral.CreatePoints();
    const std::string before = landxml_test::XmlOf(spiral);
    CStart joint;
    joint.SetEasting(10.0);
    joint.SetNorthing(20.0);
    EXPECT_EQ(spiral.RechainFrom(&joint, 45.0, 1), 0);
    EXPECT_EQ(spiral.GetEnd()->GetEasting(), 0.0);
    EXPECT_EQ(spiral.GetSolveMode(), CSpiral::kSolveFromStart);
    // Its start and direction moved; nothing was derived.
    EXPECT_EQ(spiral.GetStart()->GetEasting(), 10.0);
    EXPECT_FALSE(spiral.HasChord());
    const std::string after = landxml_test::XmlOf(spiral);
    EXPECT_EQ(after.find("nan"), std::string::npos) << after;
    EXPECT_EQ(after.find("inf"), std::string::npos) << after;
    EXPECT_NE(before, after);
    // Once a length and radius are typed it joins.
    spiral.SetLength(100.0);
    spiral.SetRadiusEnd(300.0);
    EXPECT_EQ(spiral.RechainFrom(&joint, 0.0, 1), 1);
    EXPECT_NEAR(spiral.GetEnd()->GetNorthing(), 20.0 + 99.722579, 5e-7);
}

TEST_F(SpiralTest, SolveFromPointsRecomputesTheDirections)
{
    struct Case {
        bool exit;
        double theta;
    };
    // Start (0, 0), PI (0, 50), end (10, 90): the tangent turns right, and
    // theta is positive for the entry and the exit spiral alike.
    const double turn = std::atan2(10.0, 40.0) / kRad;
    const Case cases[] = { { false, turn }, { true, turn } };
    for (const Case& c : cases) {
        CSpiral spiral;
        MakeSpiral(spiral, c.exit, CSpiral::kClockwise);
        spiral.GetPI()->SetNorthing(50.0);
        spiral.GetEnd()->SetEasting(10.0);
        spiral.GetEnd()->SetNorthing(90.0);
        spiral.SetDirStart(123.0);
        spiral.SetChord(1.0);
        ASSERT_EQ(spiral.SolveFromPoints(), 1);
        EXPECT_EQ(spiral.GetSolveMode(), CSpiral::kSolveFromStart);
        EXPECT_NEAR(spiral.GetDirStart(), 0.0, 1e-12);
        EXPECT_NEAR(spiral.GetDirEnd(), turn, 1e-9);
        EXPECT_NEAR(spiral.GetTheta(), c.theta, 1e-9);
        EXPECT_NEAR(spiral.GetChord(), std::hypot(10.0, 90.0), 1e-12);
        // No point moves; the length stays as it was.
        EXPECT_EQ(spiral.GetEnd()->GetNorthing(), 90.0);
        EXPECT_EQ(spiral.GetLength(), 100.0);
    }
}

TEST_F(SpiralTest, DrawsViewResStepsAsOnePolyline)
{
    CSpiral spiral;
    MakeSpiral(spiral, false, CSpiral::kClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    struct Case {
        int viewRes;
        int vertices;
    };
    // The straight end, the steps between, the other end as stored.
    const Case cases[] = { { 256, 257 }, { 10, 11 }, { 1, 2 } };
    for (const Case& c : cases) {
        app.SetViewRes(c.viewRes);
        const Drawn drawn = DrawnBy([&] { EXPECT_EQ(spiral.Draw(), 1); });
        EXPECT_EQ(drawn.polylines, std::vector<int> { c.vertices }) << c.viewRes;
    }
    // An exit spiral too.
    CSpiral exit;
    MakeSpiral(exit, true, CSpiral::kCounterClockwise);
    ASSERT_EQ(exit.Solve(), 1);
    app.SetViewRes(256);
    EXPECT_EQ(DrawnBy([&] { exit.Draw(); }).polylines, std::vector<int> { 257 });
}

TEST_F(SpiralTest, CopiesHoldResolvedPointsAndEveryAttribute)
{
    CSpiral spiral;
    MakeSpiral(spiral, true, CSpiral::kCounterClockwise);
    spiral.SetOID("s1");
    spiral.SetTanLong(5.0);
    spiral.SetSolveMode(CSpiral::kSolveFromPoints);
    ASSERT_EQ(spiral.SolveFromPoints(), 1);
    CSpiral copy(spiral);
    EXPECT_EQ(landxml_test::XmlOf(copy), landxml_test::XmlOf(spiral));
    EXPECT_TRUE(copy.IsRadiusEndInfinite());
    EXPECT_FALSE(copy.IsRadiusStartInfinite());
    EXPECT_EQ(copy.GetSolveMode(), CSpiral::kSolveFromPoints);
    EXPECT_NE(copy.GetPI(), spiral.GetPI());

    CSpiral target;
    target.SetDesc("old");
    target.GetChildren().AddTail(new CSpiral());
    target.CopyFrom(spiral);
    EXPECT_FALSE(target.HasDesc());
    EXPECT_TRUE(target.GetChildren().IsEmpty());
    EXPECT_EQ(landxml_test::XmlOf(target), landxml_test::XmlOf(spiral));
    EXPECT_EQ(spiral.IntersectBearing(nullptr, 0.0, nullptr, nullptr), 0);
}
