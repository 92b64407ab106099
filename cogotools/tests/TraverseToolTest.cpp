// The traverse/intersect tool: each method's computation against plane
// geometry worked out here, the Parts' degenerate cases, and the tool bar
// driven through its boxes: storing, the leg carry-over, the candidates'
// question, the south azimuth, the inverse tool's exact value, and the
// report that reaches the COGO history.
#include "CogoToolsFixture.h"

#include "cogotools/CTraverseToolbar.h"
#include "foundation/cogo_point.h"
#include "foundation/tests/ScaleFactorScope.h"

#include <cmath>
#include <random>

namespace kw_traverse_tool_test {

using T = CTraverseToolbar;

cogo_point_rec At(double east, double north, double elevation = cogo_no_value)
{
    cogo_point_rec p;
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = elevation;
    return p;
}

struct Xy {
    double e, n;
};
Xy Along(const cogo_point_rec& p, double azimuthDeg, double t)
{
    const double a = azimuthDeg * M_PI / 180.0;
    return {p.east + t * std::sin(a), p.north + t * std::cos(a)};
}
double Dist(double e1, double n1, double e2, double n2) { return std::hypot(e2 - e1, n2 - n1); }

} // namespace kw_traverse_tool_test
using namespace kw_traverse_tool_test;

// ---- the computation ----------------------------------------------------------------------------

TEST(TraverseSolve, RandomCasesAgreeWithPlaneGeometry)
{
    cogo_point_reset_settings();
    std::mt19937 rng(59);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0), az(0.0, 360.0), len(1.0, 3000.0);
    for (int i = 0; i < 10000; ++i) {
        const cogo_point_rec p1 = At(coord(rng), coord(rng), 12.5);
        const cogo_point_rec p2 = At(coord(rng), coord(rng));
        const double scale = 1e-6 * std::max({1.0, std::fabs(p1.east), std::fabs(p1.north), std::fabs(p2.east),
                                              std::fabs(p2.north)});
        cogo_point_rec a, b, s;
        // Traverse: polar from P1.
        {
            const double d = az(rng), r = len(rng);
            cogo_point_init(&s);
            ASSERT_EQ(T::SolveMethod(T::MethodTraverse, p1, p2, d, cogo_no_value, cogo_no_value, r, &a, &b, &s), 1);
            const Xy x = Along(p1, d, r);
            ASSERT_NEAR(s.east, x.e, scale);
            ASSERT_NEAR(s.north, x.n, scale);
            ASSERT_EQ(s.elevation, 12.5);
        }
        // Direction-direction: crossing of two lines.
        {
            const double d1 = az(rng), d2 = az(rng);
            const double a1 = d1 * M_PI / 180, a2 = d2 * M_PI / 180;
            const double det = std::sin(a1) * -std::cos(a2) - std::cos(a1) * -std::sin(a2);
            cogo_point_init(&s);
            const int r = T::SolveMethod(T::MethodDirectionDirection, p1, p2, d1, d2, cogo_no_value, cogo_no_value,
                &a, &b, &s);
            if (std::fabs(det) < 1e-3) {
                continue;
            }
            ASSERT_EQ(r, 1);
            // p1 + t u1 = p2 + s u2, solved by Cramer's rule.
            const double de = p2.east - p1.east, dn = p2.north - p1.north;
            const double t = (de * -std::cos(a2) - dn * -std::sin(a2)) / det;
            const Xy x = Along(p1, d1, t);
            ASSERT_NEAR(s.east, x.e, scale * std::max(1.0, std::fabs(t) / 1000)) << i;
            ASSERT_NEAR(s.north, x.n, scale * std::max(1.0, std::fabs(t) / 1000)) << i;
        }
        // Direction-distance: the ray's line against the circle about P2.
        {
            const double d = az(rng);
            const double offLine = std::fabs((p2.east - p1.east) * std::cos(d * M_PI / 180)
                - (p2.north - p1.north) * std::sin(d * M_PI / 180));
            const double r = offLine + len(rng);
            const int got = T::SolveMethod(T::MethodDirectionDistance, p1, p2, d, cogo_no_value, cogo_no_value, r,
                &a, &b, &s);
            ASSERT_EQ(got, 2);
            // Along the line: t = projection ± sqrt(r² - offLine²).
            const double proj = (p2.east - p1.east) * std::sin(d * M_PI / 180)
                + (p2.north - p1.north) * std::cos(d * M_PI / 180);
            const double half = std::sqrt(r * r - offLine * offLine);
            const Xy far = Along(p1, d, proj + half), near = Along(p1, d, proj - half);
            ASSERT_NEAR(a.east, far.e, scale);
            ASSERT_NEAR(a.north, far.n, scale);
            ASSERT_NEAR(b.east, near.e, scale);
            ASSERT_NEAR(b.north, near.n, scale);
            ASSERT_EQ(a.elevation, 12.5);
            ASSERT_EQ(b.elevation, 12.5);
        }
        // Distance-distance: two circles; A to the right of P1 -> P2.
        {
            const double base = Dist(p1.east, p1.north, p2.east, p2.north);
            const double r1 = base * (0.55 + 0.4 * (len(rng) / 3000.0));
            const double r2 = base * (0.55 + 0.4 * (len(rng) / 3000.0));
            const int got = T::SolveMethod(T::MethodDistanceDistance, p1, p2, cogo_no_value, cogo_no_value, r1, r2,
                &a, &b, &s);
            ASSERT_EQ(got, 2);
            const double along = (r1 * r1 - r2 * r2 + base * base) / (2 * base);
            const double h = std::sqrt(r1 * r1 - along * along);
            const double ue = (p2.east - p1.east) / base, un = (p2.north - p1.north) / base;
            // Right of the direction (e, n) is (n, -e).
            const double re = p1.east + along * ue + h * un, rn = p1.north + along * un - h * ue;
            const double le = p1.east + along * ue - h * un, ln = p1.north + along * un + h * ue;
            ASSERT_NEAR(a.east, re, scale);
            ASSERT_NEAR(a.north, rn, scale);
            ASSERT_NEAR(b.east, le, scale);
            ASSERT_NEAR(b.north, ln, scale);
        }
        // Interior angle: the angle turned from the previous point.
        {
            const double angle = az(rng), r = len(rng);
            ASSERT_EQ(T::SolveMethod(T::MethodInteriorAngle, p1, p2, angle, cogo_no_value, cogo_no_value, r, &a, &b, &s),
                1);
            const double back = std::atan2(p2.east - p1.east, p2.north - p1.north) * 180 / M_PI;
            const Xy x = Along(p1, back + angle, r);
            ASSERT_NEAR(s.east, x.e, scale);
            ASSERT_NEAR(s.north, x.n, scale);
        }
    }
}

TEST(TraverseSolve, DegenerateCases)
{
    cogo_point_reset_settings();
    cogo_point_rec a, b, s;
    const cogo_point_rec origin = At(0, 0, 5), east100 = At(100, 0);
    // A ray tangent to the circle: one point, given as both candidates.
    ASSERT_EQ(T::SolveMethod(T::MethodDirectionDistance, origin, At(50, 10), 90, cogo_no_value, cogo_no_value, 10, &a,
                  &b, &s),
        2);
    // (The square root of a rounding-sized discriminant.)
    EXPECT_NEAR(a.east, 50, 1e-4);
    EXPECT_NEAR(a.north, 0, 1e-9);
    EXPECT_NEAR(b.east, 50, 1e-4);
    EXPECT_NEAR(b.north, 0, 1e-9);
    // The first point inside the circle: B lies behind it on the line.
    ASSERT_EQ(T::SolveMethod(T::MethodDirectionDistance, origin, At(10, 0), 90, cogo_no_value, cogo_no_value, 30, &a,
                  &b, &s),
        2);
    EXPECT_NEAR(a.east, 40, 1e-9);
    EXPECT_NEAR(b.east, -20, 1e-9);
    // The circle misses the line.
    EXPECT_EQ(T::SolveMethod(T::MethodDirectionDistance, origin, At(0, 50), 90, cogo_no_value, cogo_no_value, 10, &a,
                  &b, &s),
        0);
    // Parallel and opposite directions, and nearly so.
    for (double second : {45.0, 225.0, 45.00000005, 224.99999995})
        EXPECT_EQ(T::SolveMethod(T::MethodDirectionDirection, origin, east100, 45, second, cogo_no_value, cogo_no_value,
                      &a, &b, &s),
            0)
            << second;
    // Two points at the same place: the solution is the first point.
    ASSERT_EQ(T::SolveMethod(T::MethodDirectionDirection, origin, At(0.00001, 0), 10, 80, cogo_no_value, cogo_no_value,
                  &a, &b, &s),
        1);
    EXPECT_EQ(s.east, 0);
    EXPECT_EQ(s.north, 0);
    EXPECT_EQ(s.elevation, 5);
    // Distance-distance: coincident points, circles apart, one inside the other.
    EXPECT_EQ(T::SolveMethod(T::MethodDistanceDistance, origin, At(0.00001, 0), cogo_no_value, cogo_no_value, 5, 5, &a,
                  &b, &s),
        0);
    EXPECT_EQ(T::SolveMethod(T::MethodDistanceDistance, origin, east100, cogo_no_value, cogo_no_value, 40, 40, &a, &b,
                  &s),
        0);
    EXPECT_EQ(T::SolveMethod(T::MethodDistanceDistance, origin, east100, cogo_no_value, cogo_no_value, 300, 10, &a, &b,
                  &s),
        0);
    // No elevation at the first point: none in the solution.
    ASSERT_EQ(
        T::SolveMethod(T::MethodTraverse, At(0, 0), east100, 0, cogo_no_value, cogo_no_value, 10, &a, &b, &s), 1);
    EXPECT_FALSE(cogo_is_valid(s.elevation));
    for (double v : {s.east, s.north})
        EXPECT_FALSE(std::isnan(v));
}

// ---- the tool bar ---------------------------------------------------------------------------------

class TraverseToolTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("1", 1000, 2000, 50);
        Point("2", 1100, 2000);
        Point("3", 1000, 2100, 40);
    }
    T* Bar() { return static_cast<T*>(Frame()->GetBar(CMainFrame::BarTraverse)); }
    void Open() { Frame()->ShowTraverseToolbar(1); UiPumpUntilIdle(); }
    void Method(int method)
    {
        Bar()->GetMethodList().SelectValue(method, 1);
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(T::IDC_METHOD, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(Bar()->GetMethodList().GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    // Fills the boxes in the given order and leaves the last one.
    void Fill(std::initializer_list<std::pair<CWnd*, const char*>> entries)
    {
        for (const auto& [box, text] : entries)
            Type(*box, text);
        Leave(Bar()->GetMethodList());
    }
    CWnd* P1() { return &Bar()->GetPointBox(1); }
    CWnd* P2() { return &Bar()->GetPointBox(2); }
    CWnd* V1() { return &Bar()->GetValueBox(1); }
    CWnd* V2() { return &Bar()->GetValueBox(2); }
    std::string Text(CWnd* box) { return std::string(box->GetWindowTextString()); }
};

TEST_F(TraverseToolTest, ATraverseLegIsStoredAndTheNextLegStartsAtIt)
{
    Open();
    EXPECT_EQ(Frame()->GetToolbarMode(), 8);
    Fill({{P1(), "1"}, {V1(), "90"}, {V2(), "25"}});
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    EXPECT_NEAR(Bar()->GetSolution().east, 1025, 1e-9);
    EXPECT_NEAR(Bar()->GetSolution().north, 2000, 1e-9);
    EXPECT_EQ(Bar()->GetSolution().elevation, 50);
    EXPECT_TRUE(Bar()->GetStoreButton().IsWindowEnabled());
    EXPECT_TRUE(Bar()->GetReportButton().IsWindowEnabled());
    EXPECT_EQ(CountInWorkarea("sketch/traversetoolbar", "markers"), 2);

    AnswerStore("T1");
    Bar()->OnStore();
    ASSERT_NE(points->FindPoint("T1"), nullptr);
    EXPECT_NEAR(points->FindPoint("T1")->GetX(), 1025, 1e-9);
    EXPECT_EQ(RawLines("SP").size(), 1u);
    // The leg's report, once, with CR LF line ends.
    const std::string history = History();
    EXPECT_EQ(Count(history, "TRAVERSE\r\n"), 1);
    EXPECT_NE(history.find("Solved Point: T1\r\n"), std::string::npos);
    // The next leg starts at the stored point, with empty values.
    EXPECT_EQ(Text(P1()), "T1");
    EXPECT_EQ(Text(V1()), "");
    EXPECT_EQ(Text(V2()), "");
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled());

    // Cancelled: nothing written, the inputs stay.
    Fill({{V1(), "0"}, {V2(), "10"}});
    AnswerStore(nullptr);
    Bar()->OnStore();
    EXPECT_EQ(RawLines("SP").size(), 1u);
    EXPECT_EQ(Bar()->IsSolutionValid(), 1);
    EXPECT_EQ(Count(History(), "TRAVERSE\r\n"), 1);
}

TEST_F(TraverseToolTest, FromAPointWithoutElevationTheSolutionHasNone)
{
    Open();
    Fill({{P1(), "2"}, {V1(), "0"}, {V2(), "10"}});
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    EXPECT_FALSE(cogo_is_valid(Bar()->GetSolution().elevation));
    // The preview shows the elevation label with an empty value.
    EXPECT_NE(std::string(Bar()->GetReportText()).find(" Elevation: \r\n"), std::string::npos);
}

TEST_F(TraverseToolTest, InteriorAngleCarriesBothPointsOn)
{
    Open();
    Method(T::MethodInteriorAngle);
    // From 1 with 2 as the previous point (due east): 90 turns to the south.
    Fill({{P1(), "1"}, {P2(), "2"}, {V1(), "90"}, {V2(), "10"}});
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    EXPECT_NEAR(Bar()->GetSolution().east, 1000, 1e-9);
    EXPECT_NEAR(Bar()->GetSolution().north, 1990, 1e-9);
    AnswerStore("IA1");
    Bar()->OnStore();
    EXPECT_EQ(Text(P1()), "IA1");
    EXPECT_EQ(Text(P2()), "1");
    EXPECT_EQ(Count(History(), "INTERIOR ANGLE TRAVERSE\r\n"), 1);
    // Changing the method clears both points and values.
    Method(T::MethodDirectionDirection);
    EXPECT_EQ(Text(P1()), "");
    EXPECT_EQ(Text(P2()), "");
    EXPECT_EQ(Text(V1()), "");
}

TEST_F(TraverseToolTest, SouthAzimuthTurnsDirectionsButNotTheInteriorAngle)
{
    units->SetDirectionType(1, 0);
    Open();
    // A south azimuth of 90 points west.
    Fill({{P1(), "1"}, {V1(), "90"}, {V2(), "10"}});
    EXPECT_NEAR(Bar()->GetSolution().east, 990, 1e-9);
    EXPECT_NEAR(Bar()->GetSolution().north, 2000, 1e-9);
    // The interior angle is turned from the back direction (east) as it
    // stands: 90 gives south; turned by 180 it would give north.
    Method(T::MethodInteriorAngle);
    Fill({{P1(), "1"}, {P2(), "2"}, {V1(), "90"}, {V2(), "10"}});
    EXPECT_NEAR(Bar()->GetSolution().north, 1990, 1e-9);
}

TEST_F(TraverseToolTest, TwoCandidatesAskWhichOneToStore)
{
    Open();
    Method(T::MethodDistanceDistance);
    const double h = std::sqrt(60.0 * 60 - 50.0 * 50);
    for (int answer : {IDOK, IDCANCEL}) {
        Fill({{V1(), "60"}, {P1(), "1"}, {V2(), "60"}, {P2(), "2"}});
        ASSERT_EQ(Bar()->HasTwoSolutions(), 1);
        // A lies to the right of the line 1 -> 2 (south of it), B to the left.
        EXPECT_NEAR(Bar()->GetCandidateA().north, 2000 - h, 1e-6);
        EXPECT_NEAR(Bar()->GetCandidateB().north, 2000 + h, 1e-6);
        answers = {answer};
        boxes.clear();
        AnswerStore(answer == IDOK ? "DA" : "DB");
        Bar()->OnStore();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], "Select point A or point B.");
        EXPECT_EQ(boxCaptions[0], "Pick Solution Point");
    }
    ASSERT_NE(points->FindPoint("DA"), nullptr);
    ASSERT_NE(points->FindPoint("DB"), nullptr);
    EXPECT_NEAR(points->FindPoint("DA")->GetY(), 2000 - h, 1e-3);
    EXPECT_NEAR(points->FindPoint("DB")->GetY(), 2000 + h, 1e-3);
    EXPECT_NEAR(points->FindPoint("DA")->GetX(), 1050, 1e-6);
    // The points stay for the next intersection; the values are cleared.
    EXPECT_EQ(Text(P1()), "1");
    EXPECT_EQ(Text(P2()), "2");
}

TEST_F(TraverseToolTest, AFailedIntersectionSaysSoAndDisablesStore)
{
    Open();
    Method(T::MethodDirectionDirection);
    Fill({{P1(), "1"}, {V1(), "45"}, {P2(), "2"}, {V2(), "225"}});
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Unable to calculate solution.");
    EXPECT_EQ(boxCaptions.back(), "Traverse Intersect");
    EXPECT_EQ(std::string(Bar()->GetReportText()), "");
    UiPumpUntilIdle();
    EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled());
}

TEST_F(TraverseToolTest, TouchingCirclesAndATangentRayGiveTheTouchingPoint)
{
    // Two tapes that add up to the baseline, and a ray that grazes the
    // circle: the candidates lie together where the figures touch.
    Point("A", 32.175, 2513.910);
    Point("B", 482.341, 2513.910);
    Point("S", 1936.316, 4335.113);
    Point("C", 1941.921, 4679.768);
    struct Case {
        int method;
        const char* p1;
        const char* v1;
        const char* p2;
        const char* v2;
        double east, north;
    } const cases[] = {
        { T::MethodDistanceDistance, "A", "37.218", "B", "412.948", 69.393, 2513.910 },
        { T::MethodDistanceDistance, "A", "33.333", "B", "416.833", 65.508, 2513.910 },
        { T::MethodDirectionDistance, "S", "0", "C", "5.605", 1936.316, 4679.768 },
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v1);
        Method(c.method);
        boxes.clear();
        Fill({{P1(), c.p1}, {V1(), c.v1}, {P2(), c.p2}, {V2(), c.v2}});
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.back());
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        for (const cogo_point_rec* p : {&Bar()->GetCandidateA(), &Bar()->GetCandidateB()}) {
            EXPECT_NEAR(p->east, c.east, 1e-9);
            EXPECT_NEAR(p->north, c.north, 1e-9);
        }
    }
}

TEST_F(TraverseToolTest, BadInputLeavesValuesUnsetWithAMessage)
{
    Open();
    Fill({{P1(), "nope"}});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "The entered point ID does not exist in the point database.");
    EXPECT_EQ(Text(P1()), "");
    for (const char* text : {"N 95 E", "1e999", ""}) {
        Fill({{P1(), "1"}, {V1(), text}, {V2(), "10"}});
        EXPECT_FALSE(cogo_is_valid(Bar()->GetFirstDirection())) << text;
        EXPECT_EQ(Bar()->IsSolutionValid(), 0) << text;
    }
}

TEST_F(TraverseToolTest, TheInverseToolsExactValueHoldsUntilTheBoxIsEdited)
{
    Open();
    Fill({{P1(), "1"}, {V2(), "10"}});
    CPointIdEdit& box = Bar()->GetValueBox(1);
    box.SetFocus();
    // What the inverse tool hands back: a short text and the exact value.
    box.ReceiveValue(units->FormatAngle(33.690067525979785, 1, 0, 0, -1), 33.690067525979785);
    // (The box puts back the mode it was opened from: here the tool's own.)
    Frame()->SetToolbarMode(8);
    Frame()->ApplyToolbarMode();
    box.SetFocus();
    UiPumpUntilIdle();
    Leave(Bar()->GetMethodList());
    EXPECT_DOUBLE_EQ(Bar()->GetFirstDirection(), 33.690067525979785);
    // Leaving again without an edit keeps it; typing makes the text count.
    box.SetFocus();
    UiPumpUntilIdle();
    Leave(Bar()->GetMethodList());
    EXPECT_DOUBLE_EQ(Bar()->GetFirstDirection(), 33.690067525979785);
    Type(box, "33.69");
    Leave(Bar()->GetMethodList());
    EXPECT_NEAR(Bar()->GetFirstDirection(), 33.69, 1e-9);
}

TEST_F(TraverseToolTest, StoredReportsInGoldenText)
{
    units->SetCoordinateOrder(2);
    Open();
    Method(T::MethodDirectionDistance);
    Fill({{P1(), "1"}, {V1(), "0"}, {P2(), "3"}, {V2(), "50"}});
    ASSERT_EQ(Bar()->HasTwoSolutions(), 1);
    answers = {IDOK};
    AnswerStore("DD1");
    Bar()->OnStore();
    EXPECT_EQ(History(),
        "DIRECTION-DISTANCE INTERSECTION\r\n"
        "From Point: 1 (Direction)\r\n"
        " Direction: 0.0000\xB0\r\n"
        " Distance:  150.000m\r\n"
        "From Point: 3 (Distance)\r\n"
        " Direction: 0.0000\xB0\r\n"
        " Distance:  50.000m\r\n"
        "Solved Point: DD1\r\n"
        " Easting:   1000.000m\r\n"
        " Northing:  2150.000m\r\n"
        " Elevation: 50.000m\r\n");
}

TEST_F(TraverseToolTest, AMapPickFillsTheArmedPointBox)
{
    Open();
    Method(T::MethodDirectionDirection);
    Bar()->GetPointBox(2).SetFocus();
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "Select Pnt 2");
    EXPECT_EQ(Frame()->GetPickListener(), static_cast<CLandXmlElement*>(Bar()));
    Bar()->OnNotify(2382, points->FindPoint("3"), 0, 2);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(P2()), "3");
    EXPECT_EQ(std::string(Bar()->GetSecondPoint().id), "3");
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "");
    // The focus goes on to the next box in tab order.
    EXPECT_EQ(::GetFocus(), Bar()->GetValueBox(2).GetSafeHwnd());
}

TEST_F(TraverseToolTest, PreviewReportsUnderEachDirectionType)
{
    struct Case {
        int directionType;
        const char* typed;
        const char* expected;
    };
    // From 2 (no elevation) 10 to the south-east: a south azimuth of 315,
    // a bearing of S 45 E.
    const Case cases[] = {
        {1, "315",
            "From Point: 2\r\n"
            " Direction: 315.0000\xB0\r\n"
            " Distance:  10.000m\r\n"
            "Solved Point:\r\n"
            " Northing:  1992.929m\r\n"
            " Easting:   1107.071m\r\n"
            " Elevation: \r\n"},
        {2, "S45E",
            "From Point: 2\r\n"
            " Direction: S45.0000\xB0" "E\r\n"
            " Distance:  10.000m\r\n"
            "Solved Point:\r\n"
            " Northing:  1992.929m\r\n"
            " Easting:   1107.071m\r\n"
            " Elevation: \r\n"},
    };
    for (const Case& c : cases) {
        units->SetDirectionType(c.directionType, 0);
        Open();
        Fill({{P1(), "2"}, {V1(), c.typed}, {V2(), "10"}});
        ASSERT_EQ(Bar()->IsSolutionValid(), 1) << c.typed;
        EXPECT_EQ(std::string(Bar()->GetReportText()), c.expected) << c.typed;
    }
}

// A leg by direction and distance and a crossing of two directions, typed
// with more digits than the boxes show (the direction in the setting's
// type), at state-plane coordinates; then every box left again without
// typing (the bar writes its values back rounded after each leave). The
// solution is the typed values' both times, and the direction box shows
// the typed direction in the setting's type.
TEST_F(TraverseToolTest, TypedValuesHoldWhenTheBoxesAreClickedThrough)
{
    const double east0 = 6000000.456, north0 = 2000000.123;
    int n = 0;
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        UseUnits(c);
        const std::string first = "A" + std::to_string(n), second = "B" + std::to_string(n);
        ++n;
        Point(first.c_str(), east0, north0, 50);
        Point(second.c_str(), east0 + 500.0, north0);
        Open();
        const double az = c.azimuth * M_PI / 180.0;
        auto leg = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            EXPECT_NEAR(Bar()->GetSolution().east, east0 + 100.12345 * std::sin(az), 1e-6);
            EXPECT_NEAR(Bar()->GetSolution().north, north0 + 100.12345 * std::cos(az), 1e-6);
        };
        Method(T::MethodTraverse);
        Fill({{P1(), first.c_str()}, {V1(), c.directionText}, {V2(), "100.12345"}});
        leg("typed");
        const double shown = units->ParseDirection(CString(Text(V1()).c_str()));
        const double step = c.angleUnit == CUnitsSettings::kUnitGons ? 0.005 * 0.9 : 0.5 / 3600.0;
        EXPECT_NEAR(shown, c.azimuth, step + 1e-9) << Text(V1());
        ClickThrough({P1(), V1(), V2()}, Bar()->GetMethodList());
        leg("clicked through");

        // From 1 the typed direction, from 2 the reverse of its mirror: by
        // symmetry about the perpendicular bisector of 1-2, the crossing is
        // 250 ft east of 1 and 250 / tan(az) north.
        auto crossing = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            EXPECT_NEAR(Bar()->GetSolution().east, east0 + 250.0, 1e-6);
            EXPECT_NEAR(Bar()->GetSolution().north, north0 + 250.0 / std::tan(az), 1e-6);
        };
        Method(T::MethodDirectionDirection);
        Fill({{P1(), first.c_str()}, {V1(), c.directionText}, {P2(), second.c_str()}, {V2(), c.mirrorText}});
        crossing("typed");
        ClickThrough({P1(), V1(), P2(), V2()}, Bar()->GetMethodList());
        crossing("clicked through");
        Frame()->ShowTraverseToolbar(0);
        UiPumpUntilIdle();
    }
}

TEST_F(TraverseToolTest, DegenerateFiguresInFeetGonsAndSouthAzimuthUnderAScaleFactor)
{
    // US survey feet, gons, south azimuths and a scale factor of 0.99962: a
    // ground distance is the grid length over the factor. A baseline of
    // 99.962 grid is 100 ground, so tapes of 37.218 and 62.782 touch on it;
    // a ray east (south azimuth 300 gons) runs through the centre of the
    // circle about 2, meeting it a radius either side; a baseline of no
    // length has no crossing.
    const double k = 0.99962;
    ScaleFactorScope scale(k, app->GetJobSettings());
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    units->SetAngleUnit(CUnitsSettings::kUnitGons, 0);
    units->SetDirectionType(1, 0);
    Point("A", 500, 700);
    Point("B", 599.962, 700);
    Point("D", 1000, 2000);
    struct Case {
        int method;
        const char* p1;
        const char* v1;
        const char* p2;
        const char* v2;
        // Both candidates; no solution when `solved` is false.
        bool solved;
        double eastA, eastB, north;
    } const cases[] = {
        { T::MethodDistanceDistance, "A", "37.218", "B", "62.782", true, 500 + 37.218 * k, 500 + 37.218 * k, 700 },
        { T::MethodDistanceDistance, "A", "62.782", "B", "37.218", true, 500 + 62.782 * k, 500 + 62.782 * k, 700 },
        { T::MethodDirectionDistance, "1", "300", "2", "25", true, 1100 - 25 * k, 1100 + 25 * k, 2000 },
        { T::MethodDistanceDistance, "1", "10", "D", "10", false, 0, 0, 0 },
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p1 << " " << c.v1 << " " << c.p2 << " " << c.v2);
        Method(c.method);
        boxes.clear();
        Fill({{P1(), c.p1}, {V1(), c.v1}, {P2(), c.p2}, {V2(), c.v2}});
        if (!c.solved) {
            EXPECT_EQ(Bar()->IsSolutionValid(), 0);
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "Unable to calculate solution.");
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.back());
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        const double a = Bar()->GetCandidateA().east, b = Bar()->GetCandidateB().east;
        EXPECT_NEAR(std::min(a, b), c.eastA, 1e-9);
        EXPECT_NEAR(std::max(a, b), c.eastB, 1e-9);
        EXPECT_NEAR(Bar()->GetCandidateA().north, c.north, 1e-9);
        EXPECT_NEAR(Bar()->GetCandidateB().north, c.north, 1e-9);
    }
}
