// The station/offset tool bar driven through its boxes, list and buttons:
// offset points on and beyond a line, the station and offset of a point,
// offset lines along straight, arc and closed lines against their closed
// forms, storing, switching the line's direction, and a line that goes
// away while the tool holds it.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CStationOffsetToolbar.h"
#include "foundation/tests/ScaleFactorScope.h"
#include "mapview/CSelectLineToolbar.h"
#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "records/CFigureDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "shell/MainFrame.h"

#include <cmath>

namespace kw_station_offset_tool_test {

using B = CStationOffsetToolbar;

class StationOffsetToolTest : public CogoToolsFixture {
protected:
    B* Bar() { return Frame()->GetStationOffsetToolbar(); }
    void Open(FigureRecord* line)
    {
        Frame()->ShowStationOffsetToolbar(1, line);
        UiPumpUntilIdle();
    }
    void Mode(int mode)
    {
        CValueCombo& list = Bar()->GetModeList();
        list.SelectValue(mode, 1);
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(B::IdMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    void Click(UINT id)
    {
        UiPumpUntilIdle();
        CWnd* control = Bar()->GetDlgItem(id);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->IsWindowEnabled()) << id;
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    void Enter(UINT box, const char* text)
    {
        Type(Bar()->GetBox(box), text);
        Leave(Bar()->GetModeList());
    }
    // The line (0,0) to (100,0), drawn eastwards.
    FigureRecord* EastLine()
    {
        return Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 100, 0), LineCommandStraight } });
    }
    static std::vector<std::pair<double, double>> Places(const FigureRecord* line)
    {
        std::vector<std::pair<double, double>> places;
        for (const FigureNode* node = line->first_node; node != nullptr; node = node->next)
            places.emplace_back(node->point.east, node->point.north);
        return places;
    }
    static void ExpectPlaces(const FigureRecord* line, const std::vector<std::pair<double, double>>& wanted)
    {
        ASSERT_NE(line, nullptr);
        const auto places = Places(line);
        ASSERT_EQ(places.size(), wanted.size());
        for (size_t i = 0; i < wanted.size(); ++i) {
            EXPECT_NEAR(places[i].first, wanted[i].first, 1e-6) << i;
            EXPECT_NEAR(places[i].second, wanted[i].second, 1e-6) << i;
        }
    }
};

TEST_F(StationOffsetToolTest, OffsetPointsOnAndBeyondTheLine)
{
    Open(EastLine());
    Mode(B::ModeOffsetPoint);
    struct Case {
        const char* station;
        UINT side;
        double east, north;
    } cases[] = {
        { "50", B::IdRight, 50, -5 }, { "50", B::IdLeft, 50, 5 },
        { "-10", B::IdRight, -10, -5 }, // before the start, on the extension
        { "120", B::IdLeft, 120, 5 },   // beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        Enter(B::IdStation, c.station);
        Enter(B::IdOffset, "5");
        Click(c.side);
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetResultPoint().east, c.east, 1e-9);
        EXPECT_NEAR(Bar()->GetResultPoint().north, c.north, 1e-9);
        EXPECT_NEAR(Bar()->GetLinePoint().east, c.east, 1e-9);
        EXPECT_NEAR(Bar()->GetLinePoint().north, 0.0, 1e-9);
    }
    // The dashed line and the marker are in the tool's sketch.
    EXPECT_GT(CountInWorkarea("sketch/offset", "polyline,line"), 0);
    // Stored as a new point.
    UiPumpUntilIdle();
    AnswerStore("P1");
    Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(B::IdSave, BN_CLICKED), 0);
    ASSERT_NE(points->FindPoint("P1"), nullptr);
    EXPECT_NEAR(points->FindPoint("P1")->GetX(), 120.0, 1e-9);
    // A calculated point, in the raw file with its role: a project rebuilt
    // from the raw file has it.
    EXPECT_EQ(points->FindPoint("P1")->GetRole(), cogo_role_calculated());
    ASSERT_EQ(RawLines("SP,PNP1,").size(), 1u);
    ExpectRebuildGives({ "P1" });
    // A start station moves the stations.
    Enter(B::IdStart, "1+00");
    Enter(B::IdStation, "150");
    EXPECT_NEAR(Bar()->GetResultPoint().east, 50.0, 1e-9);
}

// Stations and an offset typed with more digits than the boxes show, every
// box then entered and left again without typing: the point is where the
// typed values put it.
TEST_F(StationOffsetToolTest, BoxesClickedThroughKeepTheTypedDigits)
{
    const struct {
        int unit, decimals;
        const char *start, *station, *offset;
        double along, right;
    } cases[] = {
        { CUnitsSettings::kUnitUsFoot, 2, "10.1234", "60.5678", "5.4321", 60.5678 - 10.1234, 5.4321 },
        { CUnitsSettings::kUnitFoot, 3, "0+10.00049", "1+23.45678", "2.00049", 123.45678 - 10.00049,
            2.00049 },
    };
    Open(EastLine());
    Mode(B::ModeOffsetPoint);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        units->SetDistanceUnits(c.unit, 0);
        units->SetDistancePrecision(c.decimals, 0);
        Enter(B::IdStart, c.start);
        Enter(B::IdStation, c.station);
        Enter(B::IdOffset, c.offset);
        for (int pass = 0; pass < 2; ++pass)
            for (UINT box : { B::IdStart, B::IdStation, B::IdOffset }) {
                Bar()->GetBox(box).SetFocus();
                UiPumpUntilIdle();
                Leave(Bar()->GetModeList());
            }
        Click(B::IdRight);
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetResultPoint().east, c.along, 1e-9);
        EXPECT_NEAR(Bar()->GetResultPoint().north, -c.right, 1e-9);
    }
}

TEST_F(StationOffsetToolTest, AnEmptyStationOrOffsetGivesNoPoint)
{
    Open(EastLine());
    Mode(B::ModeOffsetPoint);
    Enter(B::IdStation, "50");
    Enter(B::IdOffset, "5");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    // An empty box reads as the no-value mark: no point, though the first
    // line reaches back before the start.
    for (UINT box : { B::IdStation, B::IdOffset }) {
        SCOPED_TRACE(box);
        Enter(box, "");
        EXPECT_EQ(Bar()->IsSolutionValid(), 0);
        Enter(box, box == B::IdStation ? "50" : "5");
        EXPECT_EQ(Bar()->IsSolutionValid(), 1);
    }
}

TEST_F(StationOffsetToolTest, TheWorkingAlignmentIsARoadAlignmentOutsideTheRoadSets)
{
    CAlignmentsCollection* sets = theLandXmlDocument.GetAlignmentCollection();
    ASSERT_NE(sets, nullptr);
    const int roadSets = sets->GetCount();
    // East to (100,0), then a left quarter circle about (100,50) to (150,50).
    Open(Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 100, 0), LineCommandStraight },
        { Point("C", 100, 50), LineCommandArcByCentre }, { Point("3", 150, 50), LineCommandStraight } }));
    Enter(B::IdStart, "10+00");
    const CAlignment* alignment = Bar()->GetWorkingAlignment();
    ASSERT_NE(alignment, nullptr);
    EXPECT_EQ(alignment->GetParent(), sets);
    EXPECT_EQ(sets->GetCount(), roadSets);
    EXPECT_EQ(alignment->GetCoordGeomCollection()->GetCount(), 1);
    ASSERT_NE(alignment->GetCoordGeom(), nullptr);
    EXPECT_EQ(alignment->GetCoordGeom()->GetGeometry().GetCount(), 2);
    EXPECT_TRUE(alignment->HasStaStart());
    EXPECT_NEAR(alignment->GetStaStart(), 1000.0, 1e-9);
    EXPECT_NEAR(alignment->StationAtElementEnd(2), 1100.0 + 50 * M_PI / 2, 1e-6);
    // Reopening rebuilds the one CoordGeom, under the road sets of the
    // project then open.
    theLandXmlDocument.ResetCollections();
    Open(Bar()->GetLine());
    EXPECT_EQ(alignment->GetParent(), theLandXmlDocument.GetAlignmentCollection());
    EXPECT_EQ(alignment->GetCoordGeomCollection()->GetCount(), 1);
    EXPECT_EQ(alignment->GetCoordGeom()->GetGeometry().GetCount(), 2);
}

TEST_F(StationOffsetToolTest, StationOfAPointAndItsSideInModeZero)
{
    Point("9", 130, 3.2);
    Point("8", 40, 0);
    Open(EastLine());
    Mode(B::ModeStationPoint);
    Enter(B::IdPoint, "9");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    // Beside the extension of the last straight element.
    EXPECT_NEAR(Bar()->GetStation(), 130.0, 1e-9);
    EXPECT_NEAR(Bar()->GetOffset(), -3.2, 1e-9);
    // Save stores the point on the line, not the chosen one.
    UiPumpUntilIdle();
    AnswerStore("L1");
    Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(B::IdSave, BN_CLICKED), 0);
    ASSERT_NE(points->FindPoint("L1"), nullptr);
    EXPECT_NEAR(points->FindPoint("L1")->GetX(), 130.0, 1e-9);
    EXPECT_NEAR(points->FindPoint("L1")->GetY(), 0.0, 1e-9);
    // -3.2 becomes Left 3.2 in mode 0.
    Mode(B::ModeOffsetPoint);
    EXPECT_EQ(Bar()->GetSide(), B::SideLeft);
    EXPECT_NEAR(Bar()->GetOffset(), 3.2, 1e-9);
    // An offset of 0 becomes Right.
    Mode(B::ModeStationPoint);
    Enter(B::IdPoint, "8");
    EXPECT_NEAR(Bar()->GetOffset(), 0.0, 1e-9);
    Mode(B::ModeOffsetPoint);
    EXPECT_EQ(Bar()->GetSide(), B::SideRight);
    // An unknown ID says so and keeps the chosen point.
    Mode(B::ModeStationPoint);
    boxes.clear();
    Enter(B::IdPoint, "77");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "The entered point ID does not exist in the point database.");
}

// A point's offset becomes the side its box shows: one that shows as zero
// is on the right, whichever side of the line it lies, and the point
// placed in mode 0 stays the point chosen.
TEST_F(StationOffsetToolTest, TheSideOfAFoundOffsetIsTheSideItShows)
{
    struct Case {
        double north; // the point's distance left of the line
        int side;
        const char* offset;
    };
    const Case cases[] = {
        { 0.0004, B::SideRight, "0.000m" }, { -0.0004, B::SideRight, "0.000m" },
        { 0.0006, B::SideLeft, "0.001m" }, { -0.0006, B::SideRight, "0.001m" },
    };
    Open(EastLine());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.north);
        const std::string id = std::to_string(20 + n++);
        Point(id.c_str(), 40, c.north);
        Mode(B::ModeStationPoint);
        Enter(B::IdPoint, id.c_str());
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        Mode(B::ModeOffsetPoint);
        EXPECT_EQ(Bar()->GetSide(), c.side);
        CString shown;
        Bar()->GetBox(B::IdOffset).GetWindowText(shown);
        EXPECT_STREQ(shown, c.offset);
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetResultPoint().north, c.north, 1e-9);
        EXPECT_NEAR(Bar()->GetResultPoint().east, 40.0, 1e-9);
    }
}

TEST_F(StationOffsetToolTest, BothOnlyInLineMode)
{
    Open(EastLine());
    Mode(B::ModeOffsetPoint);
    Click(B::IdBoth);
    EXPECT_EQ(Bar()->GetSide(), B::SideLeft);
    Mode(B::ModeLine);
    Click(B::IdBoth);
    EXPECT_EQ(Bar()->GetSide(), B::SideBoth);
    Mode(B::ModeOffsetPoint);
    EXPECT_EQ(Bar()->GetSide(), B::SideLeft);
    EXPECT_EQ(Bar()->IsDlgButtonChecked(B::IdLeft), BST_CHECKED);
}

TEST_F(StationOffsetToolTest, OffsetLinesAlongCollinearAndClosedLines)
{
    FigureRecord* straight = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 50, 0), LineCommandStraight },
        { Point("3", 100, 0), LineCommandStraight } });
    Open(straight);
    Mode(B::ModeLine);
    Enter(B::IdOffset, "5");
    Click(B::IdBoth);
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    ExpectPlaces(Bar()->GetOffsetLine(1), { { 0, -5 }, { 50, -5 }, { 100, -5 } });
    ExpectPlaces(Bar()->GetOffsetLine(0), { { 0, 5 }, { 50, 5 }, { 100, 5 } });

    FigureRecord* square = Build({ { Point("11", 0, 0), LineCommandStraight }, { Point("12", 100, 0), LineCommandStraight },
        { Point("13", 100, 100), LineCommandStraight }, { Point("14", 0, 100), LineCommandStraight },
        { Point("11", 0, 0), LineCommandStraight } });
    ASSERT_TRUE(CFigureDatabase::IsFigureClosed(square));
    Open(square);
    Mode(B::ModeLine);
    Enter(B::IdOffset, "5");
    Click(B::IdLeft);
    // Walked anticlockwise, the left side is inside.
    ExpectPlaces(Bar()->GetOffsetLine(0), { { 5, 5 }, { 95, 5 }, { 95, 95 }, { 5, 95 }, { 5, 5 } });
    // Stored: the closing node shares the first node's new point.
    const int before = figures->GetFigureCount();
    SetCurrentPointId("500");
    Click(B::IdSave);
    EXPECT_EQ(figures->GetFigureCount(), before + 1);
    const FigureRecord* stored = figures->GetFirstFigure();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored->first_node->point.id), "500");
    EXPECT_EQ(std::string(CFigureDatabase::GetLastNode(stored)->point.id), "500");
    ASSERT_NE(points->FindPoint("503"), nullptr);
    EXPECT_EQ(points->FindPoint("504"), nullptr);
    // The stored points reach the raw file.
    ExpectRebuildGives({ "500", "501", "502", "503" });
}

TEST_F(StationOffsetToolTest, ClosingTheToolFreesItsOffsetLines)
{
    Open(EastLine());
    Mode(B::ModeLine);
    Enter(B::IdOffset, "5");
    Click(B::IdBoth);
    ASSERT_NE(Bar()->GetOffsetLine(0), nullptr);
    ASSERT_NE(Bar()->GetOffsetLine(1), nullptr);
    const int stored = figures->GetFigureCount();
    Click(B::IdClose);
    EXPECT_NE(Frame()->GetToolbarMode(), 12);
    EXPECT_EQ(Bar()->GetOffsetLine(0), nullptr);
    EXPECT_EQ(Bar()->GetOffsetLine(1), nullptr);
    EXPECT_LE(CountInWorkarea("sketch/offset", "polyline,line"), 0); // none, or no sketch at all
    // The previews were never the project's figures.
    EXPECT_EQ(figures->GetFigureCount(), stored);
}

TEST_F(StationOffsetToolTest, ArcKeepsItsCentreAndChangesItsRadius)
{
    // East to (100,0), then a left quarter circle about (100,50) to (150,50).
    FigureRecord* line = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 100, 0), LineCommandStraight },
        { Point("C", 100, 50), LineCommandArcByCentre }, { Point("3", 150, 50), LineCommandStraight } });
    ASSERT_EQ(Types(line), (std::vector<int> { 0, 0, 1, 0 }));
    Open(line);
    Mode(B::ModeLine);
    Enter(B::IdOffset, "5");
    Click(B::IdBoth);
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    // Right is the outside of a left turn: radius 55; left inside: 45.
    ExpectPlaces(Bar()->GetOffsetLine(1), { { 0, -5 }, { 100, -5 }, { 100, 50 }, { 155, 50 } });
    ExpectPlaces(Bar()->GetOffsetLine(0), { { 0, 5 }, { 100, 5 }, { 100, 50 }, { 145, 50 } });
    // The station and offset of a point beyond the arc's middle.
    Point("9", 100 + 60 * std::sin(M_PI / 4), 50 - 60 * std::cos(M_PI / 4));
    Mode(B::ModeStationPoint);
    Enter(B::IdPoint, "9");
    EXPECT_NEAR(Bar()->GetStation(), 100 + 50 * M_PI / 4, 1e-6);
    EXPECT_NEAR(Bar()->GetOffset(), 10.0, 1e-6);
}

// A line that starts on an arc, on a projection's grid: a point on the
// start radial is at station 0 with its offset; one a few millimetres
// before the start has no station, and the boxes keep none of the point
// before it.
TEST_F(StationOffsetToolTest, APointNoPartOfTheLineCoversHasNoStation)
{
    const double e0 = 312345.678, n0 = 4567890.123;
    // Clockwise about a centre 750 south, from heading east, 100 along.
    const double sweep = 100.0 / 750.0;
    FigureRecord* line = Build({ { Point("1", e0, n0), LineCommandStraight },
        { Point("C", e0, n0 - 750.0), LineCommandArcByCentre },
        { Point("2", e0 + 750.0 * std::sin(sweep), n0 - 750.0 + 750.0 * std::cos(sweep)), LineCommandStraight } });
    Point("9", e0, n0 - 7.0);
    Point("8", e0 - 0.003, n0 - 7.0);
    auto text = [this](UINT id) {
        CString shown;
        Bar()->GetBox(id).GetWindowText(shown);
        return std::string(shown);
    };
    Open(line);
    Mode(B::ModeStationPoint);
    Enter(B::IdPoint, "9");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    EXPECT_NEAR(Bar()->GetStation(), 0.0, 1e-6);
    EXPECT_NEAR(Bar()->GetOffset(), 7.0, 1e-6);
    EXPECT_NE(text(B::IdStation), "");
    Enter(B::IdPoint, "8");
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    EXPECT_FALSE(cogo_is_valid(Bar()->GetStation()));
    EXPECT_EQ(text(B::IdStation), "");
    EXPECT_EQ(text(B::IdOffset), "");
}

TEST_F(StationOffsetToolTest, SplineLinesAreRefusedInLineMode)
{
    FigureRecord* line = Build({ { Point("1", 0, 0), LineCommandSpline }, { Point("2", 50, 10), LineCommandSpline },
        { Point("3", 100, 0), LineCommandSpline } });
    ASSERT_TRUE(CFigureDatabase::HasSplineNodes(line));
    Open(line);
    boxes.clear();
    Mode(B::ModeLine);
    Enter(B::IdOffset, "5");
    Enter(B::IdOffset, "6");
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    EXPECT_EQ(Bar()->GetOffsetLine(0), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Lines with spline segments cannot be offset.");
}

TEST_F(StationOffsetToolTest, SwitchDirectionStationsFromTheOtherEnd)
{
    FigureRecord* line = EastLine();
    Open(line);
    Mode(B::ModeOffsetPoint);
    Enter(B::IdStation, "10");
    Enter(B::IdOffset, "5");
    Click(B::IdRight);
    EXPECT_NEAR(Bar()->GetResultPoint().east, 10.0, 1e-9);
    Click(B::IdSwitchDirection);
    EXPECT_EQ(std::string(Bar()->GetLine()->first_node->point.id), "2");
    EXPECT_NEAR(Bar()->GetResultPoint().east, 90.0, 1e-9);
    EXPECT_NEAR(Bar()->GetResultPoint().north, 5.0, 1e-9);
}

TEST_F(StationOffsetToolTest, ALineDeletedWhileHeldIsDropped)
{
    FigureRecord* line = EastLine();
    Open(line);
    Mode(B::ModeOffsetPoint);
    Enter(B::IdStation, "10");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    ASSERT_EQ(figures->DeleteFigure(line, true), 1);
    boxes.clear();
    Enter(B::IdOffset, "7");
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    EXPECT_EQ(Bar()->GetLine(), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "The line no longer exists. Select a line.");
}

TEST_F(StationOffsetToolTest, SelectLineHandsOverToTheLineChooser)
{
    Open(EastLine());
    ASSERT_EQ(Frame()->GetToolbarMode(), 12);
    Click(B::IdSelectLine);
    EXPECT_EQ(Frame()->GetToolbarMode(), 10);
}

// A line defined by points in the line chooser is the chooser's own figure,
// never entered in the figures table: the tool works along it instead of
// taking it for a deleted line.
TEST_F(StationOffsetToolTest, ALineDefinedByPointsIsWorkedAlong)
{
    Point("11", 0, 0);
    Point("12", 0, 100);
    Open(EastLine());
    Click(B::IdSelectLine);
    ASSERT_EQ(Frame()->GetToolbarMode(), 10);
    CSelectLineToolbar* chooser = Frame()->GetSelectLineToolbar();
    chooser->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
    chooser->OnModeChange();
    chooser->SetPointIds("11", "12", "");
    chooser->ResolvePointIds();
    UiPumpUntilIdle();
    ASSERT_EQ(chooser->IsLineReady(), 1);
    chooser->OnOk();
    UiPumpUntilIdle();
    ASSERT_EQ(Frame()->GetToolbarMode(), 12);
    ASSERT_NE(Bar()->GetLine(), nullptr);
    boxes.clear();
    Mode(B::ModeOffsetPoint);
    Enter(B::IdStation, "30");
    Enter(B::IdOffset, "4");
    Click(B::IdRight);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    // Northwards from (0,0): station 30 right 4 is E 4, N 30.
    EXPECT_NEAR(Bar()->GetResultPoint().east, 4.0, 1e-9);
    EXPECT_NEAR(Bar()->GetResultPoint().north, 30.0, 1e-9);
    EXPECT_NE(Bar()->GetLine(), nullptr);
}

// A point of the line stored over elsewhere while the tool holds the line
// (the line a project figure, or one the chooser defined by two points):
// the next computation, and a Save without one, work along the line
// through the point as it now is. References from the moved points.
TEST_F(StationOffsetToolTest, APointMovedWhileTheToolIsOpenMovesTheLine)
{
    Point("9", 30, 16);
    int stored = 0;
    for (const bool defined : { false, true }) {
        SCOPED_TRACE(defined ? "a line defined by points" : "a project figure");
        Open(EastLine());
        if (defined) {
            Click(B::IdSelectLine);
            CSelectLineToolbar* chooser = Frame()->GetSelectLineToolbar();
            chooser->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
            chooser->OnModeChange();
            chooser->SetPointIds("1", "2", "");
            chooser->ResolvePointIds();
            UiPumpUntilIdle();
            ASSERT_EQ(chooser->IsLineReady(), 1);
            chooser->OnOk();
            UiPumpUntilIdle();
            ASSERT_EQ(Frame()->GetToolbarMode(), 12);
            ASSERT_TRUE(chooser->HoldsLine(Bar()->GetLine()));
        }
        Mode(B::ModeOffsetPoint);
        Enter(B::IdStation, "50");
        Enter(B::IdOffset, "5");
        Click(B::IdRight);
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetResultPoint().north, -5.0, 1e-9);

        // The line's end point stored over its ID, as a store elsewhere
        // does, while the tool stays open.
        cogo_point_rec moved = Point("2", 100, 0);
        moved.east = 100.0;
        moved.north = 20.0;
        ASSERT_EQ(points->StorePoint(&moved, 1, 1, 6, 0, 0, 1, 0, 0, 1), 1);
        const double length = std::hypot(100.0, 20.0);
        const double ux = 100.0 / length, uy = 20.0 / length;
        Enter(B::IdStation, "40");
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetResultPoint().east, 40.0 * ux + 5.0 * uy, 1e-9);
        EXPECT_NEAR(Bar()->GetResultPoint().north, 40.0 * uy - 5.0 * ux, 1e-9);
        EXPECT_NEAR(Bar()->GetLinePoint().east, 40.0 * ux, 1e-9);
        EXPECT_NEAR(Bar()->GetLinePoint().north, 40.0 * uy, 1e-9);

        // Moved once more, and saved without another value typed.
        moved.north = -10.0;
        ASSERT_EQ(points->StorePoint(&moved, 1, 1, 6, 0, 0, 1, 0, 0, 1), 1);
        const double length2 = std::hypot(100.0, -10.0);
        const double vx = 100.0 / length2, vy = -10.0 / length2;
        const std::string id = "S" + std::to_string(++stored);
        UiPumpUntilIdle();
        AnswerStore(id.c_str());
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(B::IdSave, BN_CLICKED), 0);
        UiPumpUntilIdle();
        const CCgPoint* saved = points->FindPoint(id.c_str());
        ASSERT_NE(saved, nullptr);
        EXPECT_NEAR(saved->GetX(), 40.0 * vx + 5.0 * vy, 1e-9);
        EXPECT_NEAR(saved->GetY(), 40.0 * vy - 5.0 * vx, 1e-9);

        // The station and offset of a point, along the line as it now is
        // (right of the line positive).
        Mode(B::ModeStationPoint);
        Enter(B::IdPoint, "9");
        ASSERT_EQ(Bar()->IsSolutionValid(), 1);
        EXPECT_NEAR(Bar()->GetStation(), 30.0 * vx + 16.0 * vy, 1e-9);
        EXPECT_NEAR(Bar()->GetOffset(), -(vx * 16.0 - vy * 30.0), 1e-9);

        Frame()->ShowStationOffsetToolbar(0, nullptr);
        UiPumpUntilIdle();
        moved.north = 0.0;
        ASSERT_EQ(points->StorePoint(&moved, 1, 1, 6, 0, 0, 1, 0, 0, 1), 1);
    }
}

} // namespace kw_station_offset_tool_test
using namespace kw_station_offset_tool_test;

// Under a combined scale factor stations and offsets along the line are
// ground values, as the figure library's offset lines and Line Staking
// take them: an offset point lies where the offset line of the same
// offset runs, the typed lengths times k on the grid, and a point's
// station and offset come back on the ground (grid over k), in metres and
// in US feet. References from the typed values and k.
TEST_F(StationOffsetToolTest, StationsAndOffsetsAreOnTheGroundUnderAScaleFactor)
{
    FigureRecord* east = EastLine();
    Point("9", 80, 3.2);
    for (const double k : { 0.99962, 1.0002 })
        for (const bool feet : { false, true }) {
            SCOPED_TRACE(testing::Message() << k << (feet ? " ft" : " m"));
            ScaleFactorScope scale(k, app->GetJobSettings());
            units->SetDistanceUnits(feet ? CUnitsSettings::kUnitUsFoot : CUnitsSettings::kUnitMetre, 0);
            Open(east);
            Mode(B::ModeLine);
            Enter(B::IdOffset, "5");
            Click(B::IdRight);
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            ExpectPlaces(Bar()->GetOffsetLine(1), { { 0, -5 * k }, { 100, -5 * k } });
            Mode(B::ModeOffsetPoint);
            Enter(B::IdStart, "1000");
            Enter(B::IdStation, "1050");
            Enter(B::IdOffset, "5");
            Click(B::IdRight);
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            EXPECT_NEAR(Bar()->GetResultPoint().east, 50.0 * k, 1e-9);
            EXPECT_NEAR(Bar()->GetResultPoint().north, -5.0 * k, 1e-9);
            Mode(B::ModeStationPoint);
            Enter(B::IdPoint, "9");
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            EXPECT_NEAR(Bar()->GetStation(), 1000.0 + 80.0 / k, 1e-9);
            EXPECT_NEAR(Bar()->GetOffset(), -3.2 / k, 1e-9);
            Frame()->ShowStationOffsetToolbar(0, nullptr);
            UiPumpUntilIdle();
        }
}
