// The inverse tool bar driven through its boxes: traverse and radial
// chains, the closing area against a shoelace sum worked out here, arcs by
// centre and through three points, courses without elevations, the COGO
// history written once per course, and the point-ID box that asked for a
// direction or a distance.
#include "CogoToolsFixture.h"

#include "cogotools/CInverseToolbar.h"
#include "cogotools/CTraverseToolbar.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace kw_inverse_tool_test {
using I = CInverseToolbar;
} // namespace kw_inverse_tool_test
using namespace kw_inverse_tool_test;

class InverseToolTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("A", 0, 0, 10);
        Point("B", 0, 100, 20);
        Point("C", 100, 100);
        Point("O", 0, 0);
        Point("E", 100, 0);
        Point("N", 0, 100);
        Point("M", 100 * std::sqrt(0.5), 100 * std::sqrt(0.5));
        Point("X", 200, 0);
    }
    I* Bar() { return Frame()->GetInverseToolbar(); }
    void Open(CCgPoint* start = nullptr)
    {
        Frame()->ShowInverseToolbar(1, start, nullptr, 0);
        UiPumpUntilIdle();
    }
    // Types an ID into the box and leaves it.
    void Enter(int box, const char* id)
    {
        Type(Bar()->GetBox(box), id);
        Leave(Bar()->GetModeList());
    }
    void Choose(CValueCombo& list, int value, UINT id)
    {
        list.SelectValue(value, 1);
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    std::string Report() { return std::string(Bar()->GetLastReport()); }
    // The arcs' circle: radius 300.123 about Z; a point of it at an azimuth
    // from Z.
    static constexpr double kArcRadius = 300.123;
    void ArcCircle(std::initializer_list<std::pair<const char*, double>> on)
    {
        Point("Z", 1000, 2000);
        for (const auto& [id, azimuth] : on) {
            const double a = azimuth * M_PI / 180.0;
            Point(id, 1000 + kArcRadius * std::sin(a), 2000 + kArcRadius * std::cos(a));
        }
    }
    std::string BoxText(int box) { return std::string(Bar()->GetBox(box).GetWindowTextString()); }
};

TEST_F(InverseToolTest, ATraverseChainMeasuresEachCourseFromTheLast)
{
    Open();
    EXPECT_EQ(Frame()->GetToolbarMode(), 18);
    Enter(0, "A");
    Enter(1, "B");
    EXPECT_EQ(BoxText(0), "B");
    EXPECT_EQ(BoxText(1), "");
    EXPECT_EQ(std::string(Bar()->GetInfoText()), "[A to B]  100.000m @ 0.0000\xB0");
    // The first course's angle right is its direction.
    EXPECT_NE(Report().find("  Angle Right     0.0000\xB0\r\n"), std::string::npos);
    Enter(1, "C");
    // B -> C turns right from the back direction (to A, south) by 270.
    EXPECT_NE(Report().find("Ground - Point B to C\r\n"), std::string::npos);
    EXPECT_NE(Report().find("  Direction       90.0000\xB0\r\n"), std::string::npos);
    EXPECT_NE(Report().find("  Angle Right     270.0000\xB0\r\n"), std::string::npos);
    EXPECT_NE(Report().find("  Total Dist      200.000m\r\n"), std::string::npos);
    // C has no elevation: no slope, vertical, grade or height lines.
    EXPECT_EQ(Report().find("Slope Dist"), std::string::npos);
    EXPECT_EQ(Report().find("Grade"), std::string::npos);
    EXPECT_EQ(Report().find("Delta Height"), std::string::npos);
    EXPECT_DOUBLE_EQ(Bar()->GetDirection(), 90.0);
    EXPECT_DOUBLE_EQ(Bar()->GetDistance(), 100.0);
}

TEST_F(InverseToolTest, AGradeThatShowsAsZeroHasNoSign)
{
    // A fall of a tenth of a micrometre over 100 m: a grade of -1e-7 %.
    Point("F", 0, 200, 20 - 1e-7);
    Open();
    Enter(0, "B");
    Enter(1, "F");
    EXPECT_NE(Report().find("  Grade           0.0000%\r\n"), std::string::npos) << Report();
}

// A course a hair west of north shows as north in every angle unit and
// direction form: never a full turn, and as a bearing north-east.
TEST_F(InverseToolTest, ACourseThatShowsAsNorthIsShownAsNorth)
{
    struct Case {
        int directionType, unit, precision;
        const char* direction;
    };
    const Case cases[] = {
        { 0, 6, 4, "0.0000\xB0" }, { 0, 12, 4, "0.0000gon" }, { 0, 8, 0, "0\xB0" "00'00\"" },
        { 2, 6, 4, "N0.0000\xB0" "E" }, { 2, 12, 4, "N0.0000gonE" }, { 2, 8, 0, "N0\xB0" "00'00\"E" },
    };
    // 1e-5 m west over 100 m: 5.7e-6 degrees below north.
    Point("W", -0.00001, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        units->SetDirectionType(c.directionType, 0);
        units->SetAngleUnit(c.unit, 0);
        units->SetAnglePrecision(c.precision, 0);
        Open();
        Enter(0, "A");
        Enter(1, "W");
        EXPECT_NE(Report().find(std::string("  Direction       ") + c.direction + "\r\n"), std::string::npos)
            << Report();
        EXPECT_EQ(std::string(Bar()->GetInfoText()), std::string("[A to W]  100.000m @ ") + c.direction);
        Bar()->OnClose();
    }
}

TEST_F(InverseToolTest, AClosedChainGivesItsAreaAndEachCourseIsRecordedOnce)
{
    Open();
    Enter(0, "A");
    for (const char* id : {"B", "C", "A"})
        Enter(1, id);
    // The shoelace sum of A(0,0), B(0,100), C(100,100).
    const double e[3] = {0, 0, 100}, n[3] = {0, 100, 100};
    double twice = 0;
    for (int i = 0; i < 3; ++i)
        twice += e[i] * n[(i + 1) % 3] - e[(i + 1) % 3] * n[i];
    const double area = std::fabs(twice) / 2;
    const double perimeter = 200 + std::hypot(100.0, 100.0);
    char line[80];
    std::snprintf(line, sizeof line, "  Area            %.3fm\xB2\r\n", area);
    EXPECT_NE(Report().find(line), std::string::npos) << Report();
    std::snprintf(line, sizeof line, "  Area            %.3fha\r\n", area / 10000);
    EXPECT_NE(Report().find(line), std::string::npos);
    std::snprintf(line, sizeof line, "  Perimeter       %.3fm\r\n", perimeter);
    EXPECT_NE(Report().find(line), std::string::npos);
    // Only the Ground part has the area.
    EXPECT_LT(Report().find("  Area"), Report().find("Grid - Point"));
    const std::string history = History();
    EXPECT_EQ(Count(history, "INVERSE\r\n"), 3);
    EXPECT_EQ(Count(history, "Ground - Point A to B\r\n"), 1);
    EXPECT_EQ(Count(history, "Ground - Point C to A\r\n"), 1);
    EXPECT_EQ(Count(history, "\n"), Count(history, "\r\n"));
    // A rebuild (the mode list touched) records nothing again.
    Choose(Bar()->GetModeList(), I::ModeTraverse, I::IDC_MODE);
    EXPECT_EQ(Count(History(), "INVERSE\r\n"), 3);
}

// A chain that closes across itself (a figure of eight) says so in place of
// the area its loops add up to.
TEST_F(InverseToolTest, AChainThatCrossesItselfSaysSoInPlaceOfAnArea)
{
    Open();
    Enter(0, "O");
    for (const char* id : { "C", "E", "N", "O" })
        Enter(1, id);
    EXPECT_NE(Report().find("  The figure crosses itself: it has no area.\r\n"), std::string::npos) << Report();
    EXPECT_EQ(Report().find("  Area"), std::string::npos) << Report();
    EXPECT_NE(Report().find("  Perimeter"), std::string::npos) << Report();
}

TEST_F(InverseToolTest, RadialCoursesAllStartAtTheStart)
{
    Open();
    Choose(Bar()->GetModeList(), I::ModeRadial, I::IDC_MODE);
    Enter(0, "A");
    Enter(1, "B");
    Enter(1, "C");
    EXPECT_EQ(BoxText(0), "A");
    EXPECT_EQ(Bar()->GetCourseCount(), 1u);
    EXPECT_NE(Report().find("Ground - Point A to C\r\n"), std::string::npos);
    EXPECT_NE(Report().find("  Angle Right     45.0000\xB0\r\n"), std::string::npos);
    // Reopening clears the chain and keeps the mode.
    Bar()->OnClose();
    Open();
    EXPECT_EQ(Bar()->GetMode(), I::ModeRadial);
    EXPECT_EQ(Bar()->GetCourseCount(), 0u);
    EXPECT_EQ(std::string(Bar()->GetInfoText()), "Inverse Tool");
    EXPECT_EQ(BoxText(0), "");
}

TEST_F(InverseToolTest, ArcsByCentreAndThroughThreePoints)
{
    struct Case {
        int type;
        const char* arc;
        const char* length;
        const char* side;
    };
    // From E (east of O) to N (north of O): clockwise the long way round.
    const Case cases[] = {
        {I::SegmentArcCw, "O", "471.239m", "Right"},
        {I::SegmentArcCcw, "O", "157.080m", "Left"},
        {I::SegmentArc3Pnt, "M", "157.080m", "Left"},
    };
    for (const Case& c : cases) {
        Open();
        Choose(Bar()->GetSegmentList(), c.type, I::IDC_SEGMENT);
        Enter(0, "E");
        Enter(2, c.arc);
        Enter(1, "N");
        EXPECT_NE(Report().find(std::string("  Arc Length      ") + c.length + "\r\n"), std::string::npos)
            << c.type << Report();
        EXPECT_NE(Report().find(std::string("  Curve Direction ") + c.side + "\r\n"), std::string::npos) << c.type;
        EXPECT_NE(Report().find("  Radius          100.000m\r\n"), std::string::npos) << c.type;
        EXPECT_EQ(std::string(Bar()->GetInfoText()), std::string("[E to N]  Arc Length ") + c.length);
    }
    // Three points in a row make no arc.
    Open();
    Choose(Bar()->GetSegmentList(), I::SegmentArc3Pnt, I::IDC_SEGMENT);
    Enter(0, "O");
    Enter(2, "E");
    Enter(1, "X");
    EXPECT_EQ(std::string(Bar()->GetInfoText()), "[O to X]  Unable to calculate solution.");
    EXPECT_EQ(Report().find("nan"), std::string::npos);
    // A centre on the arc's start: no radius, no arc.
    Open();
    Choose(Bar()->GetSegmentList(), I::SegmentArcCw, I::IDC_SEGMENT);
    Enter(0, "E");
    Enter(2, "E");
    Enter(1, "N");
    EXPECT_EQ(std::string(Bar()->GetInfoText()), "[E to N]  Unable to calculate solution.");
    EXPECT_EQ(Report().find("nan"), std::string::npos);
}

TEST_F(InverseToolTest, TheRequestingBoxGetsTheLastStraightCourse)
{
    Frame()->ShowTraverseToolbar(1);
    UiPumpUntilIdle();
    auto* traverse = static_cast<CTraverseToolbar*>(Frame()->GetBar(CMainFrame::BarTraverse));
    Type(traverse->GetPointBox(1), "A");
    Type(traverse->GetValueBox(2), "10");
    CPointIdEdit& box = traverse->GetValueBox(1);
    box.SetFocus();
    UiPumpUntilIdle();
    // The box's own action for a direction.
    box.SetActions(CPointIdEdit::ActionInverseDirection, traverse);
    box.RunAction(1);
    UiPumpUntilIdle();
    ASSERT_EQ(Frame()->GetToolbarMode(), 18);
    Enter(0, "A");
    Enter(1, "C");
    // An arc afterwards leaves the straight course's values.
    Choose(Bar()->GetSegmentList(), I::SegmentArcCcw, I::IDC_SEGMENT);
    Enter(2, "B");
    Enter(1, "X");
    Bar()->OnClose();
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 8);
    EXPECT_EQ(std::string(box.GetWindowTextString()), "45.0000\xB0");
    Leave(traverse->GetMethodList());
    // The tool's value at full precision, not the text's.
    EXPECT_EQ(traverse->GetFirstDirection(), Bar()->GetDirection());
    EXPECT_NEAR(traverse->GetFirstDirection(), 45.0, 1e-12);
    ASSERT_EQ(traverse->IsSolutionValid(), 1);
    EXPECT_NEAR(traverse->GetSolution().east, 10 * std::sqrt(0.5), 1e-9);

    // A distance box gets the horizontal distance.
    CPointIdEdit& distanceBox = traverse->GetValueBox(2);
    distanceBox.SetFocus();
    distanceBox.SetActions(CPointIdEdit::ActionInverseDistance, traverse);
    distanceBox.RunAction(1);
    UiPumpUntilIdle();
    Enter(0, "A");
    Enter(1, "C");
    Bar()->OnClose();
    UiPumpUntilIdle();
    EXPECT_DOUBLE_EQ(distanceBox.GetReceivedValue(), std::hypot(100.0, 100.0));
    EXPECT_EQ(std::string(distanceBox.GetWindowTextString()), "141.421m");
}

TEST_F(InverseToolTest, BadInputIsSaidAndLosesNothing)
{
    Open();
    Enter(0, "A");
    boxes.clear();
    Enter(1, "nope");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The entered point ID does not exist in the point database.");
    EXPECT_EQ(BoxText(1), "");
    EXPECT_EQ(Bar()->GetCourseCount(), 0u);
    // The same point twice: a course of no length, without a grade.
    Enter(1, "A");
    EXPECT_EQ(Bar()->GetCourseCount(), 1u);
    EXPECT_EQ(Report().find("Grade"), std::string::npos);
    EXPECT_EQ(Report().find("nan"), std::string::npos);
    // A history that cannot be written is said once for the course.
    app->SetProjectFolder(CString((folder + "/gone/").c_str()));
    boxes.clear();
    Enter(1, "B");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be written"), std::string::npos);
    Enter(1, "C");
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(InverseToolTest, OpeningFromAPointStartsThere)
{
    Open(points->FindPoint("B"));
    EXPECT_EQ(BoxText(0), "B");
    EXPECT_EQ(CountInWorkarea("sketch/inversetoolbar", "markers"), 1);
    EXPECT_EQ(::GetFocus(), Bar()->GetBox(1).GetSafeHwnd());
}

TEST_F(InverseToolTest, TheSketchGrowsWithTheChainAndStartsAgainWithANewOne)
{
    Open();
    Enter(0, "A");
    for (const char* id : {"B", "C", "A"})
        Enter(1, id);
    // Three courses and the first point's marker.
    EXPECT_EQ(CountInWorkarea("sketch/inversetoolbar", "markers"), 1);
    EXPECT_EQ(CountInWorkarea("sketch/inversetoolbar", "polylines"), 3);
    // A start that is not the chain's end starts a new chain.
    Enter(0, "X");
    Enter(1, "E");
    EXPECT_EQ(Bar()->GetCourseCount(), 1u);
    EXPECT_EQ(CountInWorkarea("sketch/inversetoolbar", "polylines"), 1);
    Bar()->OnClose();
    EXPECT_EQ(CountInWorkarea("sketch/inversetoolbar", "everything"), -1);
}

// Return on the bar's open list picks the entry and does no more (the focus
// stays on the list); Escape on the open list leaves the bar at once, the
// list closing with it on the entry it had.
TEST_F(InverseToolTest, ReturnOnAnOpenListPicksAndEscapeLeavesTheBar)
{
    Open();
    CValueCombo& modes = Bar()->GetModeList();
    ASSERT_GE(modes.GetCount(), 2);
    modes.SetFocus();
    const int before = modes.GetCurSel();
    const int next = before + 1 < modes.GetCount() ? before + 1 : before - 1;
    for (UINT key : std::initializer_list<UINT> { VK_F4, next > before ? VK_DOWN : VK_UP, VK_RETURN })
        UiKeyPress(key);
    UiPumpUntilIdle();
    ASSERT_TRUE(Bar()->IsWindowVisible());
    EXPECT_EQ(Frame()->GetToolbarMode(), 18);
    EXPECT_FALSE(modes.GetDroppedState());
    EXPECT_EQ(modes.GetCurSel(), next);
    EXPECT_EQ(::GetFocus(), modes.GetSafeHwnd());
    for (UINT key : std::initializer_list<UINT> { VK_F4, next > before ? VK_UP : VK_DOWN, VK_ESCAPE })
        UiKeyPress(key);
    UiPumpUntilIdle();
    EXPECT_NE(Frame()->GetToolbarMode(), 18);
    EXPECT_FALSE(Bar()->IsWindowVisible());
    EXPECT_FALSE(modes.GetDroppedState());
    EXPECT_EQ(modes.GetCurSel(), next);
}

TEST_F(InverseToolTest, ArcDeltaIsTheCentralAngleOfTheArcWhoseLengthIsReported)
{
    // A circle of radius 300.123 about Z, with points at azimuths 30, 70,
    // 110 and 250 from it: between 30 and 110 the arc is 80 degrees one way
    // round and 280 the other.
    const double radius = kArcRadius;
    ArcCircle({ { "P30", 30 }, { "P70", 70 }, { "P110", 110 }, { "P250", 250 } });
    struct Case {
        int type;
        const char* pc;
        const char* arc;
        const char* pt;
        double delta;
    } const cases[] = {
        {I::SegmentArcCw, "P30", "Z", "P110", 80},
        {I::SegmentArcCcw, "P30", "Z", "P110", 280},
        {I::SegmentArcCw, "P110", "Z", "P30", 280},
        {I::SegmentArcCcw, "P110", "Z", "P30", 80},
        {I::SegmentArc3Pnt, "P30", "P70", "P110", 80},
        {I::SegmentArc3Pnt, "P30", "P250", "P110", 280},
        {I::SegmentArc3Pnt, "P110", "P250", "P30", 280},
        {I::SegmentArc3Pnt, "P110", "P70", "P30", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.pc << " " << c.arc << " " << c.pt);
        Open();
        Choose(Bar()->GetSegmentList(), c.type, I::IDC_SEGMENT);
        Enter(0, c.pc);
        Enter(2, c.arc);
        Enter(1, c.pt);
        const std::string length = std::string(units->FormatDistance(radius * c.delta * M_PI / 180.0, 0, 0, 0, -1));
        const std::string delta = std::string(units->FormatAngle(c.delta, 0, 0, 0, -1));
        EXPECT_NE(Report().find("  Arc Length      " + length + "\r\n"), std::string::npos) << Report();
        EXPECT_NE(Report().find("  Delta           " + delta + "\r\n"), std::string::npos) << Report();
    }
}

TEST_F(InverseToolTest, AHalfCircleIsHalfTheCircleWhicheverWayItIsTaken)
{
    // PC and PT at the ends of a diameter of the circle of radius 300.123
    // about Z (at azimuths 30 and 210 from it): either way round the arc is
    // 180 degrees, and the arc with the diameter back to the PC closes on
    // half the disc, whichever side of the diameter the arc bulges.
    const double radius = kArcRadius;
    ArcCircle({ { "P30", 30 }, { "P120", 120 }, { "P210", 210 }, { "P300", 300 } });
    struct Case {
        int type;
        const char* pc;
        const char* arc;
        const char* pt;
        const char* turn;
    } const cases[] = {
        {I::SegmentArcCw, "P30", "Z", "P210", "Right"},
        {I::SegmentArcCcw, "P30", "Z", "P210", "Left"},
        {I::SegmentArcCw, "P210", "Z", "P30", "Right"},
        {I::SegmentArcCcw, "P210", "Z", "P30", "Left"},
        {I::SegmentArc3Pnt, "P30", "P120", "P210", "Right"},
        {I::SegmentArc3Pnt, "P30", "P300", "P210", "Left"},
        {I::SegmentArc3Pnt, "P210", "P120", "P30", "Left"},
        {I::SegmentArc3Pnt, "P210", "P300", "P30", "Right"},
    };
    const std::string length = std::string(units->FormatDistance(radius * M_PI, 0, 0, 0, -1));
    const std::string delta = std::string(units->FormatAngle(180.0, 0, 0, 0, -1));
    char area[80], perimeter[80];
    std::snprintf(area, sizeof area, "  Area            %.3fm\xB2\r\n", M_PI * radius * radius / 2);
    std::snprintf(perimeter, sizeof perimeter, "  Perimeter       %.3fm\r\n", M_PI * radius + 2 * radius);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.pc << " " << c.arc << " " << c.pt);
        Open();
        Choose(Bar()->GetModeList(), I::ModeTraverse, I::IDC_MODE);
        Choose(Bar()->GetSegmentList(), c.type, I::IDC_SEGMENT);
        Enter(0, c.pc);
        Enter(2, c.arc);
        Enter(1, c.pt);
        EXPECT_NE(Report().find("  Arc Length      " + length + "\r\n"), std::string::npos) << Report();
        EXPECT_NE(Report().find("  Delta           " + delta + "\r\n"), std::string::npos) << Report();
        EXPECT_NE(Report().find(std::string("  Curve Direction ") + c.turn + "\r\n"), std::string::npos) << Report();
        Choose(Bar()->GetSegmentList(), I::SegmentStraight, I::IDC_SEGMENT);
        Enter(1, c.pc);
        EXPECT_NE(Report().find(area), std::string::npos) << Report();
        EXPECT_NE(Report().find(perimeter), std::string::npos) << Report();
    }
}
