// The curve element and its solver: the worked examples, every solvable
// mode on random curves checked against circle geometry computed here, the
// failing words and inputs, and the arc's points, crossings, figure nodes
// and drawing.
#include "RoadTestSupport.h"

#include "model/LandXmlValueWriters.h"
#include "records/CFigureDatabase.h"

#include <cstdlib>
#include <random>

using namespace road_test;

namespace kw_curve_test {

// std::fmod keeps the sign of its first argument, so a negative direction needs a full turn added:
// -90 gives 270, and 450 gives 90. A negative of rounding size can still come out as 360.0 itself,
// which AngleApart counts as no difference.
double Wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

// The smallest difference of two directions, in degrees.
double AngleApart(double a, double b)
{
    // Wrapping first and then taking the shorter way round makes directions on either side of
    // north close: 359 and 1 wrap to 358, and 360 - 358 gives 2.
    const double d = std::fabs(Wrap360(a - b));
    return std::min(d, 360.0 - d);
}

double Apart(Plane a, Plane b)
{
    return std::hypot(a.east - b.east, a.north - b.north);
}

Plane PlaneOf(const CLandXmlPoint* point)
{
    // The point is used without a null check, so a caller must know that it exists. A solved half
    // circle, for one, has no PI to pass here.
    return { point->GetEasting(), point->GetNorthing() };
}

// A circular curve as the test knows it: start, start direction, turn,
// radius and central angle, and every part worked out from them.
struct TrueCurve {
    Plane start;
    // dirStart and delta are in degrees, with directions counted clockwise from north. Delta is
    // always given without a sign; the side of the turn lives in clockwise alone.
    double dirStart, radius, delta;
    bool clockwise;

    // Directions grow clockwise, so a right turn adds to the direction and a left turn subtracts
    // from it.
    double Sign() const { return clockwise ? 1.0 : -1.0; }
    // The centre lies square to the start direction, on the side the curve turns to. Heading north
    // from the origin with radius 100, a right turn puts it at E 100, N 0.
    Plane Center() const { return Toward(start, dirStart + Sign() * 90.0, radius); }
    Plane End() const
    {
        // The ray from the centre back to the start, swung by delta in the sense of the turn,
        // points at the end. For the right-hand quarter circle that is -90 + 90 = 0, so the end is
        // 100 north of the centre, at E 100, N 100.
        const double fromCenterToStart = dirStart - Sign() * 90.0;
        return Toward(Center(), fromCenterToStart + Sign() * delta, radius);
    }
    double Length() const { return radius * delta * kRad; }
    double Chord() const { return 2.0 * radius * std::sin(delta / 2.0 * kRad); }
    // Negative once delta passes 180, because the tangents then meet behind the start; at 180
    // itself they never meet and the value means nothing.
    double Tangent() const { return radius * std::tan(delta / 2.0 * kRad); }
    // The central angle, in degrees, of an arc 100 long: radius 100 gives one radian, 57.2958.
    double DegreeArc() const { return 100.0 / radius / kRad; }
    // The central angle over a chord of 100, half of which is the 50 here. It needs a radius of at
    // least 50, as the arcsine has no value above 1.
    double DegreeChord() const { return 2.0 * std::asin(50.0 / radius) / kRad; }
};

class CurveTest : public RoadTest {
protected:
    // Radius 100 and delta 90 from the origin heading north, to the right
    // unless turned (mode 3097).
    static void QuarterCircleParts(CCurve& curve)
    {
        // The points must exist before a solve can place them. The rotation is not set here, so a
        // test can turn the curve between this call and Solve.
        curve.CreatePoints();
        curve.SetDirStart(0.0);
        curve.SetRadius(100.0);
        curve.SetDelta(90.0);
        curve.SetSolveMode(3097);
    }
    // The quarter circle's start, centre and end, turning by `rot`.
    static void QuarterCirclePoints(CCurve& curve, int rot)
    {
        // Only the points and the turn are given, with no radius, length or solve mode, so tests
        // built on this exercise the methods that work straight from the geometry.
        curve.SetStart(MakePoint<CStart>(0, 0));
        curve.SetCenter(MakePoint<CCenter>(100, 0));
        curve.SetEnd(MakePoint<CEnd>(100, 100));
        curve.SetRot(rot);
    }
    // A curve with its four points, the start at the true start and the
    // others anywhere (they are derived).
    static void Prepare(CCurve& curve, const TrueCurve& truth)
    {
        curve.CreatePoints();
        // Only the start gets its true place. A centre or end that the mode does not name has to
        // come out of the solve, so it must not be filled in here.
        curve.GetStart()->SetEasting(truth.start.east);
        curve.GetStart()->SetNorthing(truth.start.north);
        curve.SetRot(truth.clockwise ? CCurve::kClockwise : CCurve::kCounterClockwise);
        curve.ClearStaStart();
    }
    // Prepared, then given the parts the solve mode names, from the truth.
    static void Prepare(CCurve& curve, const TrueCurve& truth, int mode)
    {
        Prepare(curve, truth);
        // Both points are worked out from the truth whatever the mode, but handed to the curve
        // only when its bits name them. A part the mode does not name is not set, so a right
        // answer for it cannot be an echo of the input.
        const Plane center = truth.Center(), end = truth.End();
        if (mode & CCurve::kGivenCenter) {
            curve.GetCenter()->SetEasting(center.east);
            curve.GetCenter()->SetNorthing(center.north);
        }
        if (mode & CCurve::kGivenEnd) {
            curve.GetEnd()->SetEasting(end.east);
            curve.GetEnd()->SetNorthing(end.north);
        }
        if (mode & CCurve::kGivenRadius)
            curve.SetRadius(truth.radius);
        if (mode & CCurve::kGivenLength)
            curve.SetLength(truth.Length());
        if (mode & CCurve::kGivenChord)
            curve.SetChord(truth.Chord());
        if (mode & CCurve::kGivenDegreeArc)
            curve.SetDegreeOfCurveArc(truth.DegreeArc());
        if (mode & CCurve::kGivenDegreeChord)
            curve.SetDegreeOfCurveChord(truth.DegreeChord());
        if (mode & CCurve::kGivenDelta)
            curve.SetDelta(truth.delta);
        if (mode & CCurve::kGivenDirStart)
            curve.SetDirStart(truth.dirStart);
        curve.SetSolveMode(mode);
    }
};

} // namespace kw_curve_test
using namespace kw_curve_test;

// The reference case, simple enough to check by hand: a right angle on radius 100 has a tangent of
// 100 tan 45 = 100, which puts the PI at the corner N 100, and a chord degree of 2 asin(50 / 100)
// = 60.
TEST_F(CurveTest, Mode3097QuarterCircleToTheRight)
{
    CCurve curve;
    QuarterCircleParts(curve);
    ASSERT_EQ(curve.Solve(), 1);
    EXPECT_NEAR(curve.GetLength(), 50.0 * M_PI, 1e-9);
    EXPECT_NEAR(curve.GetChord(), 100.0 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(curve.GetTangent(), 100.0, 1e-9);
    EXPECT_NEAR(curve.GetDegreeOfCurveArc(), 18000.0 / (M_PI * 100.0), 1e-9);
    EXPECT_NEAR(curve.GetDegreeOfCurveChord(), 60.0, 1e-9);
    EXPECT_NEAR(curve.GetChordDirection(), 45.0, 1e-9);
    EXPECT_NEAR(curve.GetDirEnd(), 90.0, 1e-9);
    EXPECT_NEAR(curve.GetCenter()->GetEasting(), 100.0, 1e-9);
    EXPECT_NEAR(curve.GetCenter()->GetNorthing(), 0.0, 1e-9);
    EXPECT_NEAR(curve.GetEnd()->GetEasting(), 100.0, 1e-9);
    EXPECT_NEAR(curve.GetEnd()->GetNorthing(), 100.0, 1e-9);
    EXPECT_NEAR(curve.GetPI()->GetEasting(), 0.0, 1e-9);
    EXPECT_NEAR(curve.GetPI()->GetNorthing(), 100.0, 1e-9);
    // The written figures, as a surveyor checks them.
    EXPECT_EQ(std::string(FormatXmlDouble(curve.GetLength())), "157.07963268 ");
    // Compared as text, so the eight decimals and the trailing space of the written form are part
    // of what is held fixed.
    EXPECT_EQ(std::string(FormatXmlDouble(curve.GetDegreeOfCurveArc())), "57.29577951 ");
}

TEST_F(CurveTest, Mode3097QuarterCircleToTheLeft)
{
    CCurve curve;
    QuarterCircleParts(curve);
    // The turn has to change before Solve, which derives the centre, the end and both directions
    // from it.
    curve.SetRot(CCurve::kCounterClockwise);
    ASSERT_EQ(curve.Solve(), 1);
    EXPECT_NEAR(curve.GetCenter()->GetEasting(), -100.0, 1e-9);
    EXPECT_NEAR(curve.GetEnd()->GetEasting(), -100.0, 1e-9);
    EXPECT_NEAR(curve.GetEnd()->GetNorthing(), 100.0, 1e-9);
    EXPECT_NEAR(curve.GetPI()->GetEasting(), 0.0, 1e-9);
    EXPECT_NEAR(curve.GetPI()->GetNorthing(), 100.0, 1e-9);
    // Brought into [0, 360).
    EXPECT_NEAR(curve.GetChordDirection(), 315.0, 1e-9);
    // The raw direction is 0 - 90 = -90, as the chord's is 0 - 45 = -45 above; both gain a full
    // turn.
    EXPECT_NEAR(curve.GetDirEnd(), 270.0, 1e-9);
}

TEST_F(CurveTest, Mode2105RadiusAndLength)
{
    CCurve curve;
    curve.CreatePoints();
    curve.SetDirStart(0.0);
    curve.SetRadius(100.0);
    curve.SetLength(50.0);
    // The mode is checked and not set: giving a radius and a length leaves it at the value a new
    // curve starts with, and Solve runs on that.
    ASSERT_EQ(curve.GetSolveMode(), 2105); // the default
    ASSERT_EQ(curve.Solve(), 1);
    // Delta is length over radius, 50 / 100 = 0.5 radian, brought to degrees; its half, 0.25
    // radian, is the angle in the chord and tangent below.
    EXPECT_NEAR(curve.GetDelta(), 0.5 / kRad, 1e-9);
    EXPECT_EQ(std::string(FormatXmlDouble(curve.GetDelta())).substr(0, 7), "28.6478");
    EXPECT_NEAR(curve.GetChord(), 200.0 * std::sin(0.25), 1e-9);
    EXPECT_NEAR(curve.GetTangent(), 100.0 * std::tan(0.25), 1e-9);
    // Rounding to four decimals first lets the published-style figure be compared tightly, which
    // the unrounded chord would not allow.
    EXPECT_NEAR(std::round(curve.GetChord() * 1e4) / 1e4, 49.4808, 1e-12);
    EXPECT_NEAR(std::round(curve.GetTangent() * 1e4) / 1e4, 25.5342, 1e-12);
}

TEST_F(CurveTest, Mode15FromThreePoints)
{
    struct Case {
        int rot;
        // The directions differ by case because the same start is left northward when turning
        // right and southward when turning left about a centre to the east.
        double delta, dirStart, dirEnd;
    };
    // Clockwise the short way; counter-clockwise the long way about the
    // centre.
    const Case cases[] = { { CCurve::kClockwise, 90, 0, 90 }, { CCurve::kCounterClockwise, 270, 180, 270 } };
    for (const Case& c : cases) {
        CCurve curve;
        // The start and the centre's northing are not set below, so the case relies on new points
        // lying at 0, 0.
        curve.CreatePoints();
        curve.GetCenter()->SetEasting(100.0);
        curve.GetEnd()->SetEasting(100.0);
        curve.GetEnd()->SetNorthing(100.0);
        curve.SetRot(c.rot);
        curve.SetSolveMode(15);
        ASSERT_EQ(curve.Solve(), 1) << c.rot;
        EXPECT_NEAR(curve.GetRadius(), 100.0, 1e-9);
        EXPECT_NEAR(curve.GetDelta(), c.delta, 1e-9);
        EXPECT_NEAR(AngleApart(curve.GetDirStart(), c.dirStart), 0.0, 1e-9);
        EXPECT_NEAR(AngleApart(curve.GetDirEnd(), c.dirEnd), 0.0, 1e-9);
        EXPECT_NEAR(curve.GetLength(), 100.0 * c.delta * kRad, 1e-9);
        // The PI lies at the tangent along the start direction.
        const Plane pi = Toward({ 0, 0 }, c.dirStart, 100.0 * std::tan(c.delta / 2 * kRad));
        // Both turns share one PI. For delta 270 the tangent is 100 tan 135 = -100, and going -100
        // along direction 180 is 100 to the north, the same corner the quarter circle reaches.
        EXPECT_NEAR(curve.GetPI()->GetEasting(), pi.east, 1e-9) << c.rot;
        EXPECT_NEAR(curve.GetPI()->GetNorthing(), pi.north, 1e-9) << c.rot;
        if (c.rot == CCurve::kClockwise) {
            EXPECT_NEAR(pi.north, 100.0, 1e-9);
        }
        // Mode 15 moves no other point.
        EXPECT_EQ(curve.GetEnd()->GetNorthing(), 100.0);
        EXPECT_EQ(curve.GetSolveMode(), 15);
    }
}

TEST_F(CurveTest, FailingSolvesChangeNothingAndSetNoFlag)
{
    struct Case {
        const char* what;
        int mode;
        // A 0 stands either for a part the case does not use or for the degenerate value being
        // tried; the text and the mode tell which.
        double radius, length, chord, delta, degreeArc;
        int rot;
    };
    // In the first case the chord 25 exceeds the diameter 20. In the second, degree 1000 means a
    // radius of about 5.73, below the half chord 12.5. In the last two, delta 0 and degree 0 would
    // make the radius a division by zero.
    const Case cases[] = {
        { "chord longer than the diameter", 2137, 10, 0, 25, 0, 0, CCurve::kClockwise },
        { "degree giving a radius below half the chord", 2377, 0, 0, 25, 0, 1000, CCurve::kClockwise },
        { "length and chord", 2153, 100, 50, 40, 0, 0, CCurve::kClockwise },
        { "a word not in the table", 2048 + 16 + 8 + 1, 100, 50, 0, 30, 0, CCurve::kClockwise },
        { "no rotation", 3097, 100, 0, 0, 90, 0, CCurve::kRotationUnset },
        { "radius 0", 3097, 0, 0, 0, 90, 0, CCurve::kClockwise },
        { "radius 0 with a length", 2105, 0, 50, 0, 0, 0, CCurve::kClockwise },
        { "length 0", 2105, 100, 0, 0, 0, 0, CCurve::kClockwise },
        { "delta 0 with a length", 3113, 0, 50, 0, 0, 0, CCurve::kClockwise },
        { "degree of curve 0", 2345, 0, 50, 0, 0, 0, CCurve::kClockwise },
    };
    for (const Case& c : cases) {
        CCurve curve;
        curve.CreatePoints();
        curve.GetEnd()->SetEasting(7.0);
        curve.ClearStaStart();
        // Flags are cleared right after each part is set, here and below, so that a flag found
        // after Solve can only have been raised by Solve.
        curve.ClearRot();
        curve.SetRot(c.rot);
        if (c.rot == CCurve::kRotationUnset)
            curve.ClearRot();
        curve.SetDirStart(0.0);
        curve.ClearDirStart();
        curve.SetRadius(c.radius);
        curve.ClearRadius();
        curve.SetLength(c.length);
        curve.ClearLength();
        curve.SetChord(c.chord);
        curve.ClearChord();
        curve.SetDelta(c.delta);
        curve.ClearDelta();
        curve.SetDegreeOfCurveArc(c.degreeArc);
        curve.SetSolveMode(c.mode);
        // Taken after the last setter and just before Solve, so that any difference in the written
        // element is the solve's doing.
        const std::string before = landxml_test::XmlOf(curve);
        EXPECT_EQ(curve.Solve(), 0) << c.what;
        EXPECT_EQ(landxml_test::XmlOf(curve), before) << c.what;
        EXPECT_FALSE(curve.IsLengthSet() || curve.HasRadius() || curve.HasStaStart() || curve.HasTangent())
            << c.what;
    }
}

TEST_F(CurveTest, ASuccessfulSolveFlagsItsParts)
{
    CCurve curve;
    curve.CreatePoints();
    curve.ClearStaStart();
    curve.SetDirStart(10.0);
    // With radius 40 the arcsine of 50 / 40 has no value, so the chord degree is the one part this
    // solve cannot produce; the rest must still succeed.
    curve.SetRadius(40.0); // below 50: no chord of 100 fits
    curve.SetDelta(30.0);
    curve.SetSolveMode(3097);
    ASSERT_EQ(curve.Solve(), 1);
    for (bool set : { curve.IsLengthSet(), curve.HasRot(), curve.HasChord(), curve.HasDelta(), curve.HasDirEnd(),
             curve.HasDirStart(), curve.HasRadius(), curve.HasTangent() })
        EXPECT_TRUE(set);
    // No station is computed, so none is marked: a save writes none.
    EXPECT_FALSE(curve.HasStaStart());
    EXPECT_FALSE(curve.HasExternal());
    EXPECT_FALSE(curve.HasMidOrd());
    EXPECT_FALSE(curve.HasCrvType());
    EXPECT_NEAR(curve.GetDegreeOfCurveArc(), 100.0 / 40.0 / kRad, 1e-9);
    // The number that stands for no value must be there in place of a not-a-number from the
    // arcsine, while the arc degree above is computed as usual.
    EXPECT_EQ(curve.GetDegreeOfCurveChord(), -99999999.0);
    // Nothing the file gets is not a number.
    const std::string xml = landxml_test::XmlOf(curve);
    // This searches the whole text, names as well as values, so an attribute or element name
    // holding these letters would also fail the test.
    EXPECT_EQ(xml.find("nan"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("inf"), std::string::npos) << xml;
}

// Every solvable mode on random curves: the solved curve must be the
// circle the test made its inputs from.
TEST_F(CurveTest, EveryModeSolvesRandomCurvesToTheirCircle)
{
    // The fixed seed repeats the same generator sequence on each run, so a failure named by mode
    // and case number can be found again.
    std::mt19937 random(62);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::uniform_real_distribution<double> azimuth(0.0, 360.0);
    // Starting at 55 keeps every radius above 50, so both degrees of curve have a value in every
    // case.
    std::uniform_real_distribution<double> radiusOf(55.0, 1500.0);
    std::uniform_real_distribution<double> wideDelta(1.0, 350.0);
    // A chord alone cannot tell delta from 360 - delta: on radius 100, both 90 and 270 give
    // 141.42. Modes that are given a chord therefore draw only deltas below 180.
    std::uniform_real_distribution<double> narrowDelta(1.0, 179.0);
    const int modes[] = { 15, 2091, 2105, 2123, 2137, 2345, 2377, 2601, 2633, 3083, 3097, 3113, 3145, 3337, 3593 };
    for (int mode : modes) {
        // An arc's chord tells no more than half a circle.
        const bool fromChord = (mode & CCurve::kGivenChord) != 0;
        for (int i = 0; i < 200; ++i) {
            // Values inside braces are evaluated left to right, which fixes the order of the
            // draws. The turn alternates with i, so each mode gets 100 curves to either side.
            TrueCurve truth { { coordinate(random), coordinate(random) }, azimuth(random), radiusOf(random),
                fromChord ? narrowDelta(random) : wideDelta(random), (i % 2) == 0 };
            CCurve curve;
            Prepare(curve, truth, mode);
            const Plane center = truth.Center(), end = truth.End();
            ASSERT_EQ(curve.Solve(), 1) << mode << " case " << i;

            const std::string where = std::to_string(mode) + " case " + std::to_string(i);
            const double r = curve.GetRadius(), delta = curve.GetDelta();
            // The tolerance grows with the radius, as rounding does: at radius 1500 it is 1.5e-6.
            EXPECT_NEAR(r, truth.radius, 1e-9 * std::max(1.0, truth.radius)) << where;
            EXPECT_NEAR(delta, truth.delta, 1e-9) << where;
            // Points are laid out by the COGO library, whose degree factor
            // is truncated (0.01745329251994): positions carry a few
            // nanometres at 3 km, so they are held to 5e-9; the solved
            // numbers themselves to 1e-9.
            const double place = 5e-9;
            const Plane pc = PlaneOf(curve.GetStart()), cc = PlaneOf(curve.GetCenter()), pt = PlaneOf(curve.GetEnd());
            EXPECT_NEAR(Apart(pc, cc), r, place) << where;
            EXPECT_NEAR(Apart(pt, cc), r, place) << where;
            EXPECT_NEAR(pt.east, end.east, place) << where;
            EXPECT_NEAR(pt.north, end.north, place) << where;
            EXPECT_NEAR(cc.east, center.east, place) << where;
            EXPECT_NEAR(cc.north, center.north, place) << where;
            EXPECT_NEAR(curve.GetLength(), r * delta * kRad, 1e-9) << where;
            EXPECT_NEAR(curve.GetChord(), 2.0 * r * std::sin(delta / 2.0 * kRad), 1e-9) << where;
            // The chord is checked twice, above against its formula and here against the distance
            // between the placed points, so numbers and points cannot drift apart.
            EXPECT_NEAR(curve.GetChord(), Apart(pc, pt), place) << where;
            const double t = r * std::tan(delta / 2.0 * kRad);
            EXPECT_NEAR(curve.GetTangent(), t, 1e-9 * std::max(1.0, std::fabs(t))) << where;
            // The PI at the tangent from the PC along dirStart and back from
            // the PT along dirEnd.
            const Plane pi = PlaneOf(curve.GetPI());
            const Plane fromPC = Toward(pc, curve.GetDirStart(), curve.GetTangent());
            // The minus walks back from the end against its direction. Past 180 degrees the
            // tangent is itself negative, and both walks reverse together and still meet at the
            // PI.
            const Plane fromPT = Toward(pt, curve.GetDirEnd(), -curve.GetTangent());
            // Near 180 degrees the PI runs far off and a tiny error in direction moves it widely.
            // At radius 1500 and delta 179 the tangent is about 171,900, which loosens the limit
            // to about 8.6e-7.
            const double piTolerance = place * std::max(1.0, std::fabs(t) / 1000.0);
            EXPECT_NEAR(pi.east, fromPC.east, piTolerance) << where;
            EXPECT_NEAR(pi.north, fromPC.north, piTolerance) << where;
            EXPECT_NEAR(pi.east, fromPT.east, piTolerance) << where;
            EXPECT_NEAR(pi.north, fromPT.north, piTolerance) << where;
            EXPECT_NEAR(AngleApart(curve.GetDirStart(), truth.dirStart), 0.0, 1e-9) << where;
            // The expected direction may fall outside 0 to 360, such as 10 - 90 = -80 against a
            // solved 280; AngleApart counts these as equal.
            EXPECT_NEAR(AngleApart(curve.GetDirEnd(), truth.dirStart + truth.Sign() * delta), 0.0, 1e-9) << where;
            EXPECT_NEAR(curve.GetDegreeOfCurveArc(), truth.DegreeArc(), 1e-9) << where;
            EXPECT_NEAR(curve.GetDegreeOfCurveChord(), truth.DegreeChord(), 1e-9) << where;
        }
    }
}

// A half circle's tangents at its ends are parallel: every mode solves it,
// with no tangent length and no PI, and puts its end across the diameter.
TEST_F(CurveTest, EveryModeSolvesAHalfCircleWithoutAPI)
{
    const int modes[] = { 15, 2091, 2105, 2123, 2137, 2345, 2377, 2601, 2633, 3083, 3097, 3113, 3145, 3337, 3593 };
    for (int mode : modes)
        for (bool clockwise : { true, false }) {
            const std::string where = std::to_string(mode) + (clockwise ? " right" : " left");
            // At an easting of six million, neighbouring doubles are about 1e-9 apart, so the
            // positions below are held only to 1e-6. The mode that starts from points has to
            // recognise the half circle through that rounding.
            const TrueCurve truth { { 6000000.456, 2000000.123 }, 33.0, 250.0, 180.0, clockwise };
            CCurve curve;
            // For modes given a chord this is the limiting case: 500 is exactly the diameter, and
            // a longer one has to fail.
            Prepare(curve, truth, mode);
            ASSERT_EQ(curve.Solve(), 1) << where;
            EXPECT_NEAR(curve.GetRadius(), 250.0, 1e-9) << where;
            EXPECT_NEAR(curve.GetDelta(), 180.0, 1e-9) << where;
            EXPECT_NEAR(curve.GetLength(), 250.0 * M_PI, 1e-9) << where;
            EXPECT_NEAR(curve.GetChord(), 500.0, 1e-9) << where;
            EXPECT_FALSE(curve.HasTangent()) << where;
            // CreatePoints had made a PI, so the solve must take it away and not leave it at a
            // stale place. Code that reads the PI of a solved curve has to allow for null.
            EXPECT_EQ(curve.GetPI(), nullptr) << where;
            EXPECT_NEAR(AngleApart(curve.GetDirEnd(), 33.0 + 180.0), 0.0, 1e-9) << where;
            // Across the diameter: the end is the start moved 500 square to
            // the start direction, to the side the curve turns.
            const Plane end = Toward(truth.start, 33.0 + (clockwise ? 90.0 : -90.0), 500.0);
            EXPECT_NEAR(curve.GetEnd()->GetEasting(), end.east, 1e-6) << where;
            EXPECT_NEAR(curve.GetEnd()->GetNorthing(), end.north, 1e-6) << where;
            const Plane center = truth.Center();
            EXPECT_NEAR(curve.GetCenter()->GetEasting(), center.east, 1e-6) << where;
            EXPECT_NEAR(curve.GetCenter()->GetNorthing(), center.north, 1e-6) << where;
        }
}

TEST_F(CurveTest, PointAtAlongTheArc)
{
    CCurve curve;
    QuarterCircleParts(curve);
    ASSERT_EQ(curve.Solve(), 1);
    const double length = curve.GetLength();
    // The middle of the quarter arc lies 45 degrees up from the start as seen from the centre, at
    // E 100 - 70.71, N 70.71.
    const double c45 = 100.0 * std::cos(45.0 * kRad);
    struct Case {
        double distance, offset;
        int answer;
        double east, north;
    };
    // An offset of 10 to the right leaves radius 90, hence the factor 0.9. The last two rows
    // bracket the tolerance at the end: 0.0005 beyond is still on the curve, 0.002 beyond is not.
    const Case cases[] = {
        { length / 2, 0, 1, 100 - c45, c45 },
        { length / 2, 10, 1, 100 - 0.9 * c45, 0.9 * c45 }, // right is toward the centre
        { length + 0.0005, 0, 1, 100, 100 },
        { length + 0.002, 0, 0, 100.0, 100.0 },
    };
    for (const Case& c : cases) {
        // No case expects -1, -1, so a point left unwritten shows up, also where the answer is 0
        // and the point beyond the end is still filled in.
        cogo_point_rec point = CogoPointAt(-1, -1);
        EXPECT_EQ(curve.PointAt(&point, c.distance, c.offset), c.answer) << c.distance;
        // Beyond the end the arc goes on round the circle.
        const double beyond = c.distance - length;
        if (beyond > 0) {
            EXPECT_NEAR(std::hypot(point.east - 100, point.north), 100.0, 1e-9);
            // Going 0.002 past the top of the circle lowers the northing by only 0.002 squared
            // over 200, or 2e-8, well inside this limit.
            EXPECT_NEAR(point.north, 100.0, 1e-5);
        } else {
            EXPECT_NEAR(point.east, c.east, 1e-9) << c.distance;
            EXPECT_NEAR(point.north, c.north, 1e-9) << c.distance;
        }
    }
    double distance = 0, offset = 0;
    // The reverse of PointAt: this point is 80 from the centre on the 45 degree ray, so it is 100
    // - 80 = 20 to the right of the arc's middle.
    ASSERT_EQ(curve.DistanceOffsetOf(&distance, &offset, 100 - 0.8 * c45, 0.8 * c45), 1);
    EXPECT_NEAR(distance, length / 2, 1e-9);
    EXPECT_NEAR(offset, 20.0, 1e-9);

    // The long way round: the same points counter-clockwise.
    curve.SetRot(CCurve::kCounterClockwise);
    // The solved length belongs to the short way. With it cleared, GetLength has to work the
    // length out from the points and the new turn.
    curve.ClearLength();
    cogo_point_rec point = CogoPointAt(0, 0);
    EXPECT_NEAR(curve.GetLength(), 100.0 * 270.0 * kRad, 1e-9);
    ASSERT_EQ(curve.PointAt(&point, curve.GetLength() / 2.0, 0.0), 1);
    // Half of 270 is 135 degrees counter-clockwise from the start, which lies due west of the
    // centre; that leads to the south-east, E 170.71, N -70.71.
    EXPECT_NEAR(point.east, 100.0 + c45, 1e-9);
    EXPECT_NEAR(point.north, -c45, 1e-9);
}

// The centre is the point left out. Each call must answer 0, null or no key, and the caller's
// variables must keep the values they came in with.
TEST_F(CurveTest, AMissingPointAnswersNothing)
{
    CCurve curve;
    curve.SetStart(MakePoint<CStart>(0, 0));
    curve.SetEnd(MakePoint<CEnd>(10, 10));
    curve.SetRot(CCurve::kClockwise);
    cogo_point_rec point = CogoPointAt(1, 2);
    EXPECT_EQ(curve.PointAt(&point, 1, 0), 0);
    EXPECT_EQ(point.east, 1.0);
    double distance = 5, offset = 5;
    EXPECT_EQ(curve.DistanceOffsetOf(&distance, &offset, 3, 3), 0);
    EXPECT_EQ(distance, 5.0);
    EXPECT_EQ(curve.SolveFromPoints(), 0);
    // Failing to solve must not raise the length flag, and the length asked for afterwards is 0
    // and not a guess.
    EXPECT_FALSE(curve.IsLengthSet());
    EXPECT_EQ(curve.GetLength(), 0.0);
    EXPECT_EQ(curve.MakeFigureNodes(), nullptr);
    EXPECT_EQ(curve.DrawArc(), kSceneNoKey);
    cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    EXPECT_EQ(curve.IntersectBearing(&point, 0, &first, &second), 0);
}

// The bearing is treated as an endless line and the curve as a full circle, so a caller that wants
// only points on the arc must test the crossings itself. Both found here are east of the arc,
// which spans E 0 to 100.
TEST_F(CurveTest, IntersectBearingCountsTheWholeCircle)
{
    CCurve curve;
    QuarterCirclePoints(curve, CCurve::kClockwise);
    // A north-south line through E 150 meets the circle below the arc too.
    const cogo_point_rec origin = CogoPointAt(150, -500);
    cogo_point_rec first = CogoPointAt(0, 0), second = CogoPointAt(0, 0);
    ASSERT_EQ(curve.IntersectBearing(&origin, 0.0, &first, &second), 2);
    const double h = std::sqrt(100.0 * 100.0 - 50.0 * 50.0);
    // The least and the greatest northing are compared because the order of the two crossings is
    // not something this test fixes. The line passes 50 from the centre, so they are at N 86.60
    // either way.
    EXPECT_NEAR(std::min(first.north, second.north), -h, 1e-9);
    EXPECT_NEAR(std::max(first.north, second.north), h, 1e-9);
    EXPECT_NEAR(first.east, 150.0, 1e-9);
    // A line that misses the circle.
    const cogo_point_rec far = CogoPointAt(300, 0);
    // This line passes 200 from the centre, twice the radius.
    EXPECT_EQ(curve.IntersectBearing(&far, 0.0, &first, &second), 0);
}

// Three points alone do not say which way round the arc goes. The node type of the centre carries
// it: 90 degrees clockwise is the plain type, 270 counter-clockwise the major one.
TEST_F(CurveTest, FigureNodesMarkTheLongWayAsAMajorArc)
{
    struct Case {
        int rot;
        int16_t centerType;
    };
    const Case cases[] = { { CCurve::kClockwise, FigureNodeArcCentre },
        { CCurve::kCounterClockwise, FigureNodeArcCentreMajor } };
    for (const Case& c : cases) {
        CCurve curve;
        QuarterCirclePoints(curve, c.rot);
        curve.GetCenter()->SetElevation(2.0);
        FigureNode* first = curve.MakeFigureNodes();
        ASSERT_NE(first, nullptr);
        // The chain runs start, centre, end, and each link is checked before it is followed.
        FigureNode* center = first->next;
        ASSERT_NE(center, nullptr);
        FigureNode* end = center->next;
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(first->node_type, FigureNodeStraight);
        EXPECT_EQ(center->node_type, c.centerType) << c.rot;
        EXPECT_EQ(end->node_type, FigureNodeStraight);
        EXPECT_EQ(center->point.east, 100.0);
        EXPECT_EQ(center->point.elevation, 2.0);
        EXPECT_EQ(end->point.north, 100.0);
        EXPECT_EQ(end->next, nullptr);
        // The nodes belong to the caller and are released one by one with std::free. The pointers
        // were all taken beforehand, so no freed node is read for its next.
        std::free(end);
        std::free(center);
        std::free(first);
    }
}

TEST_F(CurveTest, DrawsOneArcUnlessTheEndIsTheCentre)
{
    CCurve curve;
    QuarterCirclePoints(curve, CCurve::kClockwise);
    EXPECT_EQ(DrawnBy([&] { EXPECT_NE(curve.DrawArc(), kSceneNoKey); }).arcs, 1);
    // With the end on the centre there is no direction from one to the other, so no arc can be
    // laid out; nothing may be drawn in its place either.
    curve.GetEnd()->SetNorthing(0.0); // onto the centre
    const Drawn drawn = DrawnBy([&] { EXPECT_EQ(curve.DrawArc(), kSceneNoKey); });
    EXPECT_EQ(drawn.arcs, 0);
    EXPECT_TRUE(drawn.polylines.empty());
}

// Flag 1 turns clockwise and 0 counter-clockwise. The three points keep their elevations, and a PI
// is present although none was passed in.
TEST_F(CurveTest, SetFromPointsTakesTheTurnFromItsFlag)
{
    const cogo_point_rec start = CogoPointAt(0, 0, 1), center = CogoPointAt(10, 0, 2), end = CogoPointAt(10, 10, 3);
    for (int flag : { 0, 1 }) {
        CCurve curve;
        curve.SetFromPoints(&start, &center, &end, flag);
        EXPECT_EQ(curve.GetRot(), flag == 1 ? CCurve::kClockwise : CCurve::kCounterClockwise);
        EXPECT_EQ(curve.GetCenter()->GetEasting(), 10.0);
        EXPECT_EQ(curve.GetEnd()->GetElevation(), 3.0);
        ASSERT_NE(curve.GetPI(), nullptr);
        EXPECT_EQ(curve.GetStaStart(), 0.0);
    }
}

// Attributes travel with their flags and the solve mode, but an object id names one element:
// CopyAttributes leaves the target's own, and a copied curve starts without one.
TEST_F(CurveTest, CopiesKeepTheirOwnObjectId)
{
    CCurve source;
    source.CreatePoints();
    source.SetOID("source");
    source.SetName("C1");
    source.SetExternal(3.5);
    source.SetSolveMode(3097);
    source.SetDegreeOfCurveArc(12.0);
    CCurve target;
    target.SetOID("target");
    target.CopyAttributes(source);
    EXPECT_EQ(target.GetOID(), "target");
    EXPECT_EQ(target.GetName(), "C1");
    EXPECT_TRUE(target.HasExternal());
    EXPECT_EQ(target.GetSolveMode(), 3097);
    EXPECT_EQ(target.GetDegreeOfCurveArc(), 12.0);

    CCurve copy(source);
    EXPECT_FALSE(copy.HasOID());
    ASSERT_NE(copy.GetPI(), nullptr);
    // The copy has a PI object of its own, so moving it cannot disturb the source.
    EXPECT_NE(copy.GetPI(), source.GetPI());
    CCurve none;
    // Copying from a curve without points removes those the target had; leaving them would mix two
    // curves.
    copy.CopyFrom(none);
    EXPECT_EQ(copy.GetStart(), nullptr);
    EXPECT_EQ(copy.GetCenter(), nullptr);
}

// Only radius and length are given, although the stored mode 3097 works from delta. The new start
// and direction must therefore be solved with the length, and the mode put back afterwards.
TEST_F(CurveTest, RechainFromSolvesFromTheNewStartAndKeepsTheMode)
{
    CCurve curve;
    curve.CreatePoints();
    curve.SetRadius(100.0);
    curve.SetLength(50.0 * M_PI);
    curve.SetSolveMode(3097);
    CStart joint;
    joint.SetEasting(1000.0);
    joint.SetNorthing(2000.0);
    ASSERT_EQ(curve.RechainFrom(&joint, 90.0, 1), 1);
    EXPECT_EQ(curve.GetSolveMode(), 3097);
    EXPECT_NEAR(curve.GetDelta(), 90.0, 1e-9);
    // Heading east and turning right, the centre is 100 south of the joint, at N 1900, and a
    // quarter turn ends 100 east of that centre.
    EXPECT_NEAR(curve.GetEnd()->GetEasting(), 1100.0, 1e-9);
    EXPECT_NEAR(curve.GetEnd()->GetNorthing(), 1900.0, 1e-9);
    EXPECT_NEAR(curve.GetCenter()->GetNorthing(), 1900.0, 1e-9);
}
