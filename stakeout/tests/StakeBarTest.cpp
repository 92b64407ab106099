// The stake bar's life: what each kind offers, staking lines and points on
// an alignment, and where closing returns.
#include "stakeout/tests/StakeTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "platform/scene/SceneSegments.h"

#include <cmath>

class StakeLineTest : public StakeFixture {
protected:
    // One straight line from (E a, N b) to (E c, N d), stations from 0.
    void BuildLine(double e1, double n1, double e2, double n2) { AddStraightLine(alignment, e1, n1, e2, n2); }

    CAlignment alignment;
};

TEST_F(StakeFixture, EachKindOffersItsDisplayModes)
{
    struct Case {
        const char* name;
        int gnss;
        int kind;
        std::vector<int> modes;
    };
    const Case cases[] = {
        { "point, total station", 0, CStakeBar::StakingPoint, { 0, 1, 2 } },
        { "point, GNSS", 1, CStakeBar::StakingPoint, { 1, 2 } },
        { "surface", 1, CStakeBar::StakingSurface, { 5 } },
        { "elevation", 0, CStakeBar::StakingElevation, { 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetInstrumentType(c.gnss ? 16 : 2);
        const cogo_point_rec design = Point("D", 5010.0, 1010.0, 100.5);
        if (c.kind == CStakeBar::StakingPoint)
            StakePoint(design);
        else if (c.kind == CStakeBar::StakingSurface)
            bar.StartSurfaceStaking();
        else
            bar.StartElevationStaking(101.25);
        EXPECT_EQ(bar.GetOfferedModes(), c.modes);
        EXPECT_EQ(bar.IsStoreShown(), c.gnss ? 0 : 1);
        bar.CloseStaking();
    }
    EXPECT_STREQ(bar.GetTargetText(), "101.250m");
}

// The display mode is kept from one staking to the next; a kind that does
// not offer it takes the nearest offered one.
TEST_F(StakeFixture, TheDisplayModeIsKeptOrTheNearestOfferedTaken)
{
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.SelectDisplayMode(CStakeBar::DisplayRadial);
    bar.CloseStaking();
    StakePoint(Point("E", 5010.0, 1010.0, 100.5));
    EXPECT_EQ(bar.GetDisplayMode(), CStakeBar::DisplayRadial);
    bar.CloseStaking();
    bar.StartElevationStaking(100.0);
    EXPECT_EQ(bar.GetDisplayMode(), CStakeBar::DisplayHeight);
    bar.CloseStaking();
    // From Height (5) point staking without an alignment offers 0 to 2.
    StakePoint(Point("F", 5010.0, 1010.0, 100.5));
    EXPECT_EQ(bar.GetDisplayMode(), CStakeBar::DisplayRadial);
}

// With GNSS the instrument and prism orientations fall back to north.
TEST_F(StakeFixture, GnssStakingTurnsInstrumentOrientationsToNorth)
{
    app->SetInstrumentType(16);
    for (int mode : { 1, 2, 6 }) {
        app->SetStakeRefMode(mode);
        StakePoint(Point("D", 5010.0, 1010.0, 100.5));
        EXPECT_EQ(app->GetStakeRefMode(), 0) << mode;
        bar.CloseStaking();
    }
    app->SetStakeRefMode(4);
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    EXPECT_EQ(app->GetStakeRefMode(), 4);
}

// Where closing returns: the point staking dialog, the line staking
// dialog, or road staking for a point on an alignment.
TEST_F(StakeLineTest, ClosingReturnsToTheDialogThatStartedStaking)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    CStakeController* controller = app->GetStakeController();
    const cogo_point_rec design = Point("D", 5010.0, 1010.0, 100.5);

    StakePoint(design);
    bar.CloseStaking();
    EXPECT_EQ(controller->GetLastReturn(), CStakeController::ReturnPoint);

    bar.StartLineStaking(&alignment, 0, 0);
    Settle();
    bar.CloseStaking();
    EXPECT_EQ(controller->GetLastReturn(), CStakeController::ReturnLine);

    app->SetInstrumentType(16);
    bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
    Settle();
    bar.CloseStaking();
    EXPECT_EQ(controller->GetLastReturn(), CStakeController::ReturnRoad);
    EXPECT_EQ(controller->GetLastReturnRoad(), &alignment);
}

// A closed bar takes no position and draws nothing.
// The directional page names the way of each difference as it shows it: a
// difference that shows as zero takes the word of no difference at all.
TEST_F(StakeFixture, DirectionalWordsFollowTheDifferencesAsShown)
{
    struct Case {
        int precision;
        double gap; // the rod this far north and west of the design point
        const char* labels[2];
        const char* values[2];
    };
    const Case cases[] = {
        { 3, 0.0, { "North", "West" }, { "0.000m", "0.000m" } },
        { 3, 0.0004, { "North", "West" }, { "0.000m", "0.000m" } },
        { 3, -0.0004, { "North", "West" }, { "0.000m", "0.000m" } },
        { 3, 0.0006, { "South", "East" }, { "0.001m", "0.001m" } },
        { 4, 0.0004, { "South", "East" }, { "0.0004m", "0.0004m" } },
        { 2, 0.003, { "North", "West" }, { "0.00m", "0.00m" } },
    };
    app->SetInstrumentType(16);
    StakePoint(Point("25", 5010.0, 1010.0, 100.0));
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << " " << c.gap);
        app->GetUnitsSettings()->SetDistancePrecision(c.precision, 0);
        bar.UpdatePosition(5010.0 + c.gap, 1010.0 - c.gap, 100.0, 0.0, 0.0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]) << i;
            EXPECT_STREQ(Page().values[i], c.values[i]) << i;
        }
    }
}

TEST_F(StakeFixture, AClosedBarTakesNoPosition)
{
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    const int shown = Page().count;
    bar.CloseStaking();
    EXPECT_EQ(bar.IsReady(), 0);
    bar.UpdatePosition(5009.0, 1009.0, 101.0, 0.0, 0.0);
    UiAdvanceClock(1000);
    UiPumpUntilIdle();
    bar.UpdatePosition(5009.0, 1009.0, 101.0, 0.0, 0.0);
    EXPECT_EQ(Page().count, shown);
    EXPECT_EQ(bar.IsReady(), 0);
}

// Line staking, rod 10 south of an eastbound line at station 40.
TEST_F(StakeLineTest, LineStakingPages)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    app->SetInstrumentType(16);
    struct Case {
        int display;
        const char* labels[3];
        const char* values[2];
        COLORREF colours[2];
    };
    const Case cases[] = {
        { 1, { "Stn", "North", "" }, { "0+040.000", "10.000m" }, { CStakeBar::kGreen, CStakeBar::kRed } },
        { 3, { "Stn", "Offset", "" }, { "0+040.000", "R 10.000m" }, { CStakeBar::kGreen, CStakeBar::kRed } },
        { 4, { "Stn", "Left", "" }, { "0+040.000", "10.000m" }, { CStakeBar::kGreen, CStakeBar::kRed } },
    };
    bar.StartLineStaking(&alignment, 0, 0);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        bar.SelectDisplayMode(c.display);
        bar.UpdatePosition(5090.0, 1040.0, 100.0, 0.0, 0.0);
        EXPECT_NEAR(bar.GetAlong(), 40.0, 1e-6);
        EXPECT_NEAR(bar.GetOffset(), 10.0, 1e-6);
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]) << i;
            EXPECT_STREQ(Page().values[i], c.values[i]) << i;
            EXPECT_EQ(Page().colours[i], c.colours[i]) << i;
        }
        // The rod stands on the line's height: grade.
        EXPECT_STREQ(Page().labels[2], "Grade");
    }
    // Past the line's end the station is red.
    bar.SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
    bar.UpdatePosition(5090.0, 1140.0, 100.0, 0.0, 0.0);
    EXPECT_EQ(Page().colours[0], CStakeBar::kRed);
}

// LineMode: 0 takes the point across the reference direction only when it
// is nearer, 1 never, 2 whenever there is one. The line rises 1 in 2 from
// (E 1000, N 5000) to (E 1200, N 5100); north of the rod at (E 1100,
// N 5000) it lies 50 away, west of it 100 away (at its start).
TEST_F(StakeLineTest, LineModeDecidesTheNearestLinePoint)
{
    BuildLine(1000.0, 5000.0, 1200.0, 5100.0);
    app->SetInstrumentType(16);
    struct Case {
        int lineMode;
        double east;
        int solutions;
        double lineEast, lineNorth;
    };
    const Case cases[] = {
        { 0, 1100.0, 1, 1100.0, 5050.0 },
        { 1, 1100.0, 1, 1100.0, 5050.0 },
        { 2, 1100.0, 0, 1000.0, 5000.0 },
        // Beyond the line's end nothing lies north; west lies its start.
        { 0, 1250.0, 0, 1000.0, 5000.0 },
        { 1, 1250.0, 0, cogo_no_value, cogo_no_value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineMode << " " << c.east);
        app->SetStakeLineMode(c.lineMode);
        bar.StartLineStaking(&alignment, 0, 0);
        Settle();
        bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
        bar.UpdatePosition(5000.0, c.east, 100.0, 0.0, 0.0);
        EXPECT_EQ(bar.GetLineSolutions(), c.solutions);
        EXPECT_NEAR(bar.GetLinePoint1().east, c.lineEast, 1e-6);
        EXPECT_NEAR(bar.GetLinePoint1().north, c.lineNorth, 1e-6);
        bar.CloseStaking();
    }
}

// Where the rod's position gives no point of the line (neither along nor
// across the sight, and no station on it), the page shows no distance and
// says why, whether it is the first position or one after a found point.
// The eastbound line runs from (E 1000, N 5100) to (E 1100, N 5100); the
// rod far off at (E 1250, N 4950), 150 m past its end, sees nothing of it
// along or across the sight.
TEST_F(StakeLineTest, NoPointOfTheLineShowsNoDistance)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    app->SetInstrumentType(16);
    for (const int lineMode : { 0, 1 })
        for (const bool foundBefore : { false, true }) {
            SCOPED_TRACE(testing::Message() << "LineMode " << lineMode << (foundBefore ? " after a found point" : ""));
            app->SetStakeLineMode(lineMode);
            bar.StartLineStaking(&alignment, 0, 0);
            Settle();
            bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
            if (foundBefore) {
                bar.UpdatePosition(5090.0, 1040.0, 100.0, 0.0, 0.0);
                EXPECT_STREQ(Page().values[1], "10.000m");
                UiAdvanceClock(1000);
                UiPumpUntilIdle();
            }
            bar.UpdatePosition(4950.0, 1250.0, 100.0, 0.0, 0.0);
            // The rod's station, past the line's end.
            EXPECT_STREQ(Page().values[0], "0+250.000");
            EXPECT_EQ(Page().colours[0], CStakeBar::kRed);
            EXPECT_STREQ(Page().labels[1], "");
            EXPECT_STREQ(Page().values[1], "No point of the line found");
            EXPECT_EQ(bar.GetLinePoint1().east, cogo_no_value);
            bar.CloseStaking();
        }
}

// Rods square off either end of a line, on either side, on lines in every
// quarter: each is at the end's station, shown in green, and the start
// reads "0+000.000", never "-0+000.000", whatever the last bit of the
// arithmetic that put the rod there.
TEST_F(StakeLineTest, RodsSquareOffAnEndAreAtItsStation)
{
    app->SetInstrumentType(16);
    const double azimuths[] = { 17.0, 63.5, 131.0, 222.2, 301.7 };
    const double offsets[] = { -30.0, -7.3, -0.5, 0.25, 1.1, 12.9, 44.4 };
    const double length = 87.654;
    int shown = 0;
    for (const double azimuth : azimuths) {
        CAlignment line;
        const double e1 = 1000.123, n1 = 5000.456;
        const double a = azimuth * M_PI / 180.0;
        const double e2 = e1 + length * std::sin(a), n2 = n1 + length * std::cos(a);
        AddStraightLine(line, e1, n1, e2, n2);
        for (const bool atEnd : { false, true })
            for (const double offset : offsets) {
                SCOPED_TRACE(testing::Message() << azimuth << (atEnd ? " end " : " start ") << offset);
                // Square off the end: along the right normal.
                const double e = (atEnd ? e2 : e1) + offset * std::cos(a);
                const double n = (atEnd ? n2 : n1) - offset * std::sin(a);
                bar.StartLineStaking(&line, 0, 0);
                Settle();
                bar.SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
                bar.UpdatePosition(n, e, 100.0, 0.0, 0.0);
                EXPECT_STREQ(Page().values[0], atEnd ? units->FormatDistance(line.GetLength(), 1, 0, 0, -1) : CString("0+000.000"));
                EXPECT_EQ(Page().colours[0], CStakeBar::kGreen);
                bar.CloseStaking();
                ++shown;
            }
    }
    EXPECT_EQ(shown, 70);
}

// Past either end of the line, and on its extension, no reference finds a
// point of the line: North, Inst and Line alike say so and show no
// distance; within its span each shows one. The eastbound line runs from
// (E 1000, N 5100) to (E 1100, N 5100); the instrument stands at (E 1000,
// N 5000).
TEST_F(StakeLineTest, PastTheEndsNoReferenceFindsALinePoint)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    // A total station: the Inst and Line references are offered.
    app->SetInstrumentType(2);
    struct Rod {
        const char* where;
        double north, east;
        bool onSpan;
    };
    const Rod rods[] = {
        { "on the extension past the end", 5100.0, 1150.0, false },
        { "beside the extension past the end", 5103.0, 1150.0, false },
        { "beside the extension before the start", 5097.0, 950.0, false },
        { "beside the line", 5103.0, 1050.0, true },
    };
    for (const int refMode : { 0, 1, 6 })
        for (const Rod& rod : rods) {
            SCOPED_TRACE(testing::Message() << "reference " << refMode << ", " << rod.where);
            app->SetStakeRefMode(refMode);
            bar.StartLineStaking(&alignment, 0, 0);
            Settle();
            bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
            bar.UpdatePosition(rod.north, rod.east, 100.0, 0.0, 0.0);
            ASSERT_EQ(app->GetStakeRefMode(), refMode);
            if (rod.onSpan) {
                EXPECT_STRNE(Page().values[1], "No point of the line found");
                EXPECT_NE(CUnitsSettings::ParseLeadingNumber(Page().values[1]), 0.0) << Page().values[1];
            } else {
                EXPECT_STREQ(Page().values[1], "No point of the line found");
                EXPECT_STREQ(Page().labels[1], "");
            }
            bar.CloseStaking();
        }
}

// A design point at station 40, offset 5 right of the eastbound line
// (E 1040, N 5095): the stationing pages from rods around it.
TEST_F(StakeLineTest, PointOnAnAlignmentStationingPages)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    app->SetInstrumentType(16);
    const cogo_point_rec design = Point("", 5095.0, 1040.0, 100.0);
    bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
    Settle();
    EXPECT_STREQ(bar.GetTargetText(), "0+040.000 R 5.000m");
    EXPECT_EQ(bar.GetOfferedModes(), (std::vector<int> { 1, 2, 3, 4 }));
    struct Case {
        int display;
        double north, east;
        const char* labels[2];
        const char* values[2];
    };
    const Case cases[] = {
        { 4, 5095.0, 1040.0, { "On Stn", "On Offset" }, { "0.000m", "0.000m" } },
        { 4, 5095.0004, 1040.0004, { "On Stn", "On Offset" }, { "0.000m", "0.000m" } },
        { 4, 5097.0, 1037.0, { "Fwd", "Right" }, { "3.000m", "2.000m" } },
        { 4, 5092.0, 1041.5, { "Back", "Left" }, { "1.500m", "3.000m" } },
        { 3, 5092.0, 1041.5, { "Stn", "Offset" }, { "0+041.500", "R 8.000m" } },
        { 3, 5104.0, 1041.5, { "Stn", "Offset" }, { "0+041.500", "L 4.000m" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << " " << c.north << " " << c.east);
        bar.SelectDisplayMode(c.display);
        bar.UpdatePosition(c.north, c.east, 100.0, 0.0, 0.0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]) << i;
            EXPECT_STREQ(Page().values[i], c.values[i]) << i;
        }
    }
    // A position without north computes nothing: the bar keeps what it showed.
    const int shown = Page().count;
    bar.UpdatePosition(std::nan(""), 1040.0, 100.0, 0.0, 0.0);
    EXPECT_EQ(Page().count, shown);
}

// Line staking guidance: the tolerance triangle on the line, a line to the
// point on the line, and in Directional the lines to the nearest points.
TEST_F(StakeLineTest, LineStakingGuidance)
{
    BuildLine(1000.0, 5100.0, 1100.0, 5100.0);
    app->SetInstrumentType(16);
    bar.StartLineStaking(&alignment, 0, 0);
    Settle();
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    bar.UpdatePosition(5090.0, 1040.0, 100.0, 0.0, 0.0);
    ASSERT_EQ(scene_open_segment_by_key(map.model->GetModelKey()), map.model->GetModelKey());
    auto count = [](const char* path, const char* kind) {
        int n = 0;
        if (scene_find_segment(path) == kSceneNoKey)
            return -1;
        scene_begin_contents_search(path, "geometry");
        std::string type;
        SceneKey key = kSceneNoKey;
        while (scene_find_contents(&type, &key))
            n += type == kind ? 1 : 0;
        scene_end_contents_search();
        return n;
    };
    EXPECT_EQ(count("navtool/xscale", "polygon"), 1);
    EXPECT_EQ(count("navtool/xscale", "line"), 1);
    EXPECT_EQ(count("navtool/xscale/intersect", "line"), 1);
    EXPECT_EQ(count("navtool/maxerr", "polygon"), -1);
    scene_close_segment();
    EXPECT_NEAR(bar.GetOnLine().north, 5100.0, 1e-6);
    EXPECT_NEAR(bar.GetOnLine().east, 1040.0, 1e-6);
}
