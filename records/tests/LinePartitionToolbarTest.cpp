// The line partition tool: the stations of each method, the value box, the
// preview that enables Partition, and the rebuilt figure (dividing points
// stored under free point IDs; a new figure with the coding bar's code).
#include "FigureToolsFixture.h"

#include "records/CLineCmdBar.h"
#include "records/CLinePartitionToolbar.h"
#include "records/CRawFile.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/FileIo.h"

#include <algorithm>
#include <cmath>

namespace kw_line_partition_toolbar_test {

class LinePartitionTest : public FigureToolsFixture {
protected:
    CLinePartitionToolbar* Bar() { return app->GetMainFrame()->GetLinePartitionToolbar(); }
    CMainFrame* Frame() { return app->GetMainFrame(); }

    // A(0,0) - B(30,0) - C(30,10), coded CURB (east, north).
    FigureRecord* StraightFigure()
    {
        return Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 30, 0), LineCommandStraight },
                         { Point("3", 30, 10), LineCommandStraight } },
            curb);
    }
    // A quarter circle of radius 10 about (0,0) from (10,0) to (0,10),
    // then a straight to (0,20).
    FigureRecord* ArcFigure()
    {
        return Build({ { Point("11", 10, 0), LineCommandStraight }, { Point("10", 0, 0), LineCommandArcByCentre },
                         { Point("12", 0, 10), LineCommandStraight }, { Point("13", 0, 20), LineCommandStraight } },
            fence);
    }
    void Open(FigureNode* node)
    {
        Frame()->ShowLinePartitionToolbar(1, node);
        UiPumpUntilIdle();
    }
    void SelectMethod(int method)
    {
        Bar()->GetMethodList().SelectValue(method, 1);
        Bar()->OnMethodChange();
    }
    // Types the text into the value box as the user would.
    void TypeValue(const char* text)
    {
        Bar()->GetValueBox().SetWindowText(text);
        UiPumpUntilIdle();
    }
};

struct StationCase {
    const char* name;
    int method;
    double value;
    bool arc;
    bool can;
    std::vector<double> stations;
};

TEST_F(LinePartitionTest, StationsOfEachMethod)
{
    FigureRecord* straight = StraightFigure();
    FigureRecord* arc = ArcFigure();
    const double quarter = 10.0 * 6.2831853071796 / 4.0;
    const StationCase cases[] = {
        { "equal 3 on 30", CLinePartitionToolbar::MethodEqual, 3, false, true, { 10, 20 } },
        { "equal 2 on 30", CLinePartitionToolbar::MethodEqual, 2, false, true, { 15 } },
        { "equal 1 is too few", CLinePartitionToolbar::MethodEqual, 1, false, false, {} },
        { "distance 10 on 30", CLinePartitionToolbar::MethodDistance, 10, false, true, { 10, 20 } },
        { "distance 12 on 30", CLinePartitionToolbar::MethodDistance, 12, false, true, { 12, 24 } },
        { "distance 30 is the length", CLinePartitionToolbar::MethodDistance, 30, false, false, {} },
        { "distance 0", CLinePartitionToolbar::MethodDistance, 0, false, false, {} },
        { "unreadable distance", CLinePartitionToolbar::MethodDistance, -99999999.0, false, false, {} },
        { "angle 60 on a quarter circle", CLinePartitionToolbar::MethodAngle, 60, true, true,
            { 60.0 / 360.0 * 62.831853071796 } },
        { "angle 30 on a quarter circle", CLinePartitionToolbar::MethodAngle, 30, true, true,
            { quarter / 3, 2 * quarter / 3 } },
        { "angle 120 beyond the arc", CLinePartitionToolbar::MethodAngle, 120, true, false, {} },
        { "angle on a straight", CLinePartitionToolbar::MethodAngle, 10, false, false, {} },
        { "equal 3 on the arc", CLinePartitionToolbar::MethodEqual, 3, true, true, { quarter / 3, 2 * quarter / 3 } },
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool can = !c.can;
        const std::vector<double> stations = CLinePartitionToolbar::ComputeStations(
            (c.arc ? arc : straight)->first_node, c.method, c.value, &can);
        EXPECT_EQ(can, c.can);
        ASSERT_EQ(stations.size(), c.stations.size());
        for (size_t i = 0; i < stations.size(); ++i)
            EXPECT_NEAR(stations[i], c.stations[i], 1e-9);
    }
    EXPECT_NEAR(CLinePartitionToolbar::ComputeStations(arc->first_node, 2, 60, nullptr).at(0), 10.472, 0.0005);
}

TEST_F(LinePartitionTest, OpeningShowsTheMiddleAndEnablesPartition)
{
    FigureRecord* figure = StraightFigure();
    Open(figure->first_node);
    EXPECT_EQ(Frame()->GetToolbarMode(), 27);
    EXPECT_EQ(Bar()->GetMethod(), CLinePartitionToolbar::MethodEqual);
    EXPECT_EQ(Bar()->GetValue(), 2.0);
    ASSERT_EQ(Bar()->GetPreviewStations().size(), 1u);
    EXPECT_NEAR(Bar()->GetPreviewStations()[0], 15.0, 1e-9);
    EXPECT_TRUE(Bar()->GetPartitionButton().IsWindowEnabled());
    EXPECT_EQ(std::string(Bar()->GetValueBox().GetWindowTextString()), "2");
    // A straight segment offers no angle method.
    EXPECT_EQ(Bar()->GetMethodList().GetCount(), 2);
    EXPECT_TRUE(UiRenderWindowToPng(Bar()->GetSafeHwnd(), TestOutputPath("line_partition_toolbar.png").c_str()));
}

TEST_F(LinePartitionTest, TypedValuesAreReadByTheMethod)
{
    FigureRecord* figure = StraightFigure();
    Open(figure->first_node);
    TypeValue("3.9");
    EXPECT_EQ(Bar()->GetValue(), 3.0);
    ASSERT_EQ(Bar()->GetPreviewStations().size(), 2u);
    EXPECT_NEAR(Bar()->GetPreviewStations()[1], 20.0, 1e-9);
    // Leaving the box writes the value as it was read.
    Bar()->OnValueText(true);
    EXPECT_EQ(std::string(Bar()->GetValueBox().GetWindowTextString()), "3");

    SelectMethod(CLinePartitionToolbar::MethodDistance);
    EXPECT_EQ(Bar()->GetValue(), 2.0);
    TypeValue("30");
    EXPECT_FALSE(Bar()->CanPartition());
    EXPECT_TRUE(Bar()->GetPreviewStations().empty());
    EXPECT_FALSE(Bar()->GetPartitionButton().IsWindowEnabled());
    TypeValue("abc");
    EXPECT_FALSE(Bar()->GetPartitionButton().IsWindowEnabled());
    TypeValue("10");
    EXPECT_TRUE(Bar()->GetPartitionButton().IsWindowEnabled());
    EXPECT_EQ(Bar()->GetPreviewStations().size(), 2u);
}

// A distance or angle typed with more digits than the box shows, the box
// then entered and left again without typing: the stations come from the
// typed value (US feet to 2 decimals; gons to 2; DMS to whole seconds).
TEST_F(LinePartitionTest, AValueClickedThroughKeepsItsTypedDigits)
{
    const double radius = 10.0, toRadians = 3.14159265358979 / 180.0;
    const struct {
        int method, distanceUnit, angleUnit, decimals;
        const char* text;
        double value, firstStation;
    } cases[] = {
        { CLinePartitionToolbar::MethodDistance, CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitDegrees, 2,
            "7.1234", 7.1234, 7.1234 },
        { CLinePartitionToolbar::MethodAngle, CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitGons, 2,
            "12.3456", 12.3456 * 0.9, radius * 12.3456 * 0.9 * toRadians },
        { CLinePartitionToolbar::MethodAngle, CUnitsSettings::kUnitFoot, CUnitsSettings::kUnitDegMinSec, 0,
            "20-00-29.6", 20 + 29.6 / 3600.0, radius * (20 + 29.6 / 3600.0) * toRadians },
    };
    FigureRecord* arc = ArcFigure();
    CUnitsSettings* units = app->GetUnitsSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetDistanceUnits(c.distanceUnit, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetDistancePrecision(c.decimals, 0);
        units->SetAnglePrecision(c.decimals, 0);
        Open(arc->first_node);
        SelectMethod(c.method);
        CWnd& box = Bar()->GetValueBox();
        box.SetFocus();
        UiPumpUntilIdle();
        box.SetWindowText("");
        UiTypeText(c.text);
        UiPumpUntilIdle();
        for (int pass = 0; pass < 3; ++pass) {
            Bar()->GetMethodList().SetFocus();
            UiPumpUntilIdle();
            box.SetFocus();
            UiPumpUntilIdle();
        }
        Bar()->GetMethodList().SetFocus();
        UiPumpUntilIdle();
        EXPECT_NEAR(Bar()->GetValue(), c.value, 1e-9);
        ASSERT_FALSE(Bar()->GetPreviewStations().empty());
        EXPECT_NEAR(Bar()->GetPreviewStations()[0], c.firstStation, 1e-6);
        Bar()->Cancel();
        app->GetMainFrame()->ShowLineToolbar(0, nullptr);
    }
}

TEST_F(LinePartitionTest, ByAngleFallsBackToByDistanceOnAStraight)
{
    FigureRecord* arc = ArcFigure();
    Open(arc->first_node);
    EXPECT_EQ(Bar()->GetMethodList().GetCount(), 3);
    SelectMethod(CLinePartitionToolbar::MethodAngle);
    TypeValue("60");
    EXPECT_TRUE(Bar()->CanPartition());
    EXPECT_EQ(Bar()->GetPreviewStations().size(), 1u);
    Bar()->Cancel();
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    EXPECT_EQ(app->GetMainFrame()->GetLineCmdBar()->GetSegment(), arc->first_node);

    // The straight after the arc starts at node 12.
    app->GetMainFrame()->ShowLineToolbar(0, nullptr);
    Open(CFigureDatabase::GetSegmentEndNode(arc->first_node));
    EXPECT_EQ(Bar()->GetMethod(), CLinePartitionToolbar::MethodDistance);
    EXPECT_EQ(Bar()->GetMethodList().GetCount(), 2);
}

TEST_F(LinePartitionTest, SplineAndThreePointArcGoBackToTheLineTool)
{
    FigureRecord* spline = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 1), LineCommandSpline },
        { Point("3", 20, 0), LineCommandSpline } });
    Open(spline->first_node);
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
    EXPECT_EQ(app->GetMainFrame()->GetLineCmdBar()->GetSegment(), spline->first_node);
    app->GetMainFrame()->ShowLineToolbar(0, nullptr);

    FigureRecord* arc3 = Build({ { Point("4", 0, 0), LineCommandStraight },
        { Point("5", 5, 5), LineCommandArcThroughPoint }, { Point("6", 10, 0), LineCommandStraight } });
    Open(arc3->first_node);
    EXPECT_EQ(Frame()->GetToolbarMode(), 6);
}

TEST_F(LinePartitionTest, PartitionStoresPointsAndRebuildsTheFigureAsANewOne)
{
    Build({ { Point("8", 50, 50), LineCommandStraight }, { Point("9", 60, 50), LineCommandStraight } },
        fence); // FENCE:1, figure 1
    FigureRecord* figure = StraightFigure(); // CURB:1, figure 2
    figure->sequence = 7;
    std::snprintf(figure->description, sizeof figure->description, "%s", "north kerb");
    figures->SetFigureActive(figure, false);
    const int number = figure->number;
    ASSERT_EQ(number, 2);
    // Coding has moved on to another code since the figure was made.
    app->SetCurrentDescription("FENCE");
    SetCurrentPointId("500");
    Open(figure->first_node);
    TypeValue("3");
    Bar()->Partition();

    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
    EXPECT_EQ(figures->GetFigureCount(), 2);
    EXPECT_EQ(figures->FindFigure(number), nullptr);
    // The lowest number free while the old figure still stood, the coding
    // bar's code with its next sequence, active and open.
    FigureRecord* rebuilt = figures->FindFigure(3);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Ids(rebuilt), (std::vector<std::string> { "1", "500", "501", "2", "3" }));
    EXPECT_EQ(Types(rebuilt), (std::vector<int> { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(rebuilt->code, fence);
    EXPECT_EQ(rebuilt->sequence, 2);
    EXPECT_EQ(rebuilt->status, 0);
    EXPECT_EQ(rebuilt->closed, 0);
    EXPECT_STREQ(rebuilt->description, "FENCE");
    CCgPoint* p1 = points->FindPoint("500");
    ASSERT_NE(p1, nullptr);
    EXPECT_NEAR(p1->GetX(), 10.0, 1e-9);
    EXPECT_NEAR(p1->GetY(), 0.0, 1e-9);
    EXPECT_EQ(p1->GetRole(), 6);
    EXPECT_EQ(CurrentPointId(), "502");

    // The table holds the untouched figure 1 and the rebuilt figure 3; the
    // old figure's rows are gone.
    std::vector<FigureRow> rows;
    for (const FigureRow& row : Rows()) {
        EXPECT_NE(row.figureNumber, number);
        if (row.figureNumber == 3)
            rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].nodeNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(std::string(rows[i].code), "FENCE");
        EXPECT_EQ(rows[i].sequence, 2);
        EXPECT_EQ(rows[i].status, 0);
    }
    EXPECT_EQ(std::string(rows[1].pointId), "500");
}

// The dividing points reach the raw file: a project rebuilt from it alone
// holds them where the partition put them.
TEST_F(LinePartitionTest, DividingPointsComeBackFromARebuild)
{
    const CString rawPath(PathOf("partition.raw").c_str());
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
    FigureRecord* figure = StraightFigure();
    SetCurrentPointId("500");
    Open(figure->first_node);
    TypeValue("3");
    Bar()->Partition();
    ASSERT_NE(points->FindPoint("501"), nullptr);
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    app->SetPointDatabase(points.get());
    ASSERT_TRUE(processed);
    // 30 m in three: E 10 and E 20 on the line north 0.
    const double easts[] = { 10.0, 20.0 };
    const char* ids[] = { "500", "501" };
    for (int i = 0; i < 2; ++i) {
        const CCgPoint* back = rebuilt.FindPoint(ids[i]);
        ASSERT_NE(back, nullptr) << ids[i];
        EXPECT_NEAR(back->GetX(), easts[i], 1e-4) << ids[i];
        EXPECT_NEAR(back->GetY(), 0.0, 1e-4) << ids[i];
        EXPECT_EQ(back->GetRole(), points->FindPoint(ids[i])->GetRole()) << ids[i];
    }
}

TEST_F(LinePartitionTest, ATakenPointIdIsSkippedNotJoined)
{
    FigureRecord* figure = StraightFigure();
    const int number = figure->number;
    // The current ID was set before point 500 was stored elsewhere.
    SetCurrentPointId("500");
    Point("500", 77, 88);
    Open(figure->first_node);
    Bar()->Partition();

    EXPECT_EQ(figures->FindFigure(number), nullptr);
    FigureRecord* rebuilt = figures->GetFirstFigure();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Ids(rebuilt), (std::vector<std::string> { "1", "501", "2", "3" }));
    CCgPoint* existing = points->FindPoint("500");
    EXPECT_NEAR(existing->GetX(), 77.0, 1e-9);
    EXPECT_NEAR(existing->GetY(), 88.0, 1e-9);
    CCgPoint* divider = points->FindPoint("501");
    ASSERT_NE(divider, nullptr);
    EXPECT_NEAR(divider->GetX(), 15.0, 1e-9);
}

TEST_F(LinePartitionTest, AnArcIsCutIntoArcsAboutItsCentre)
{
    FigureRecord* arc = ArcFigure();
    const int number = arc->number;
    SetCurrentPointId("20");
    Open(arc->first_node);
    TypeValue("3");
    Bar()->Partition();
    EXPECT_EQ(figures->FindFigure(number), nullptr);
    FigureRecord* rebuilt = figures->GetFirstFigure();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Ids(rebuilt), (std::vector<std::string> { "11", "10", "20", "10", "21", "10", "12", "13" }));
    EXPECT_EQ(Types(rebuilt), (std::vector<int> { 0, 1, 0, 1, 0, 1, 0, 0 }));
    CCgPoint* p1 = points->FindPoint("20");
    ASSERT_NE(p1, nullptr);
    // 30 degrees round from (10,0) towards (0,10).
    EXPECT_NEAR(p1->GetX(), 10 * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(p1->GetY(), 10 * std::sin(M_PI / 6), 1e-6);
    // The coding bar shows no description: the no-code entry, whatever the
    // old figure's code (FENCE).
    EXPECT_EQ(rebuilt->code, noCode);
}

TEST_F(LinePartitionTest, APointThatCannotBeStoredLeavesTheFigureAlone)
{
    FigureRecord* figure = StraightFigure();
    const int number = figure->number;
    points->GetCollection()->SetMemoryStore(false); // no table: every store fails
    SetCurrentPointId("500");
    Open(figure->first_node);
    Bar()->Partition();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(figures->FindFigure(number), figure);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Frame()->GetToolbarMode(), 27);
}

int g_tableWritesLeft = 0;

// The figures table takes a few more writes (the rebuilt figure's first row
// and the header that counts it), then the disk is full.
bool FillTheDiskSoon(const std::string& path)
{
    return path.find("_figures.dbf") != std::string::npos && g_tableWritesLeft-- <= 0;
}

TEST_F(LinePartitionTest, AFiguresTableThatRefusesRowsHalfWayLeavesTheLineAlone)
{
    // The project's raw file, which takes the dividing points.
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(CString(PathOf("partition.raw").c_str()), 1));
    FigureRecord* figure = StraightFigure();
    const int number = figure->number;
    g_tableWritesLeft = 2;
    SetFileFaultHook(FillTheDiskSoon);
    SetCurrentPointId("500");
    Open(figure->first_node);
    TypeValue("3");
    Bar()->Partition();
    SetFileFaultHook(nullptr);
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                  [](const std::string& text) { return text.find("could not be written") != std::string::npos; }),
        1);
    EXPECT_EQ(figures->FindFigure(number), figure);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));
    // The rebuilt figure's first row reached the table, and the full disk
    // refused its deletion too: it stays, in memory as in the table.
    ASSERT_EQ(figures->GetFigureCount(), 2);
    const FigureRecord* rebuilt = figures->GetFirstFigure() == figure ? figure->next : figures->GetFirstFigure();
    EXPECT_EQ(rebuilt->node_count, 1);
    EXPECT_EQ(Rows().size(), 4u);
}

} // namespace kw_line_partition_toolbar_test
using namespace kw_line_partition_toolbar_test;

namespace kw_line_partition_toolbar_test {

TEST_F(LinePartitionTest, ThePreviewMarksTheStationsOnTheMap)
{
    MakeMapView();
    FigureRecord* figure = StraightFigure();
    Open(figure->first_node);
    // One station, a marker with its contrast marker inside.
    EXPECT_EQ(CountInWorkarea("sketch/linepartition", "markers"), 2);
    TypeValue("3");
    EXPECT_EQ(CountInWorkarea("sketch/linepartition", "markers"), 4);
    TypeValue("1");
    EXPECT_EQ(CountInWorkarea("sketch/linepartition", "markers"), 0);
    // Closing the tool removes the sketch.
    Frame()->ShowLinePartitionToolbar(0, nullptr);
    EXPECT_EQ(CountInWorkarea("sketch/linepartition", "markers"), -1);
}

} // namespace kw_line_partition_toolbar_test
using namespace kw_line_partition_toolbar_test;
