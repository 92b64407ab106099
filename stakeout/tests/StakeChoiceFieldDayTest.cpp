// A field day of choosing what to stake, with the fake total station. First
// a line of a straight run and an arc is staked: the rod is set down at
// 20 m stations, right and left of the line, and the bar's station and
// offset texts must equal the ones worked out here from the site. Then ten
// points are found by a window, sorted by shortest path and staked one
// after the other with Use List, each stored and each ending Staked Out.
//
// The day also runs under the conditions of a real one (scale factor,
// curvature and refraction, face 2, noise): the texts are then worked from
// where the test lands each reading.
#include "stakeout/tests/StakeEntryFixture.h"
#include "stakeout/tests/StakeFlexLine.h"

#include "measure/CDlgEditPnts.h"
#include "measure/CFindPointDlg.h"
#include "records/CFigureDatabase.h"
#include "shell/ReportViewerDlg.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakingListDlg.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace kw_stake_choice_field_day_test {

constexpr int kStraightNode = 2332;
constexpr int kArcCentreNode = 2336;

class StakeChoiceFieldDay : public StakeEntryFixture, public ::testing::WithParamInterface<fieldday::Conditions> {
protected:
    void SetUp() override
    {
        StakeEntryFixture::SetUp();
        const fieldday::Conditions& c = GetParam();
        job->scale_factor = c.scaleFactor;
        cogo_set_scale_factor(c.scaleFactor);
        cogo_set_scale_factor_option(c.scaleFactor != 1.0 ? 1 : 0);
        instrument->SetEarthCurvature(c.curvature ? 1 : 0);
        app->SetAppDirectory(PathOf(""));
        app->SetInstrumentType(2);
        instrument->SetShowWaitWindows(0);
        app->SetPromptNewDesc(0);
        app->SetStakeTolerance(0.03);
        app->SetStakeRefMode(0);
    }
    void TearDown() override
    {
        instrument->Disconnect();
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        StakeEntryFixture::TearDown();
    }
    CStakeBar* Bar() { return app->GetMainFrame()->GetStakeBar(); }
    void Settle()
    {
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(Bar()->IsReady(), 1);
    }
    void MeasureRod() { MeasureRodIntoBar(*instrument, job, *Bar()); }
    static void ContinueTurning()
    {
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }

    FakeSerialDevice fake;
};

INSTANTIATE_TEST_SUITE_P(Days, StakeChoiceFieldDay, ::testing::ValuesIn(fieldday::kFieldConditions),
    [](const ::testing::TestParamInfo<fieldday::Conditions>& info) { return fieldday::ConditionsName(info.param); });

TEST_P(StakeChoiceFieldDay, ALineByStationsAndTenPointsByShortestPath)
{
    fieldday::SiteInstrument theodolite(GetParam());
    // The line: 60 m due north from 30, then a quarter arc of radius 40
    // turning right about 33 to 32.
    const cogo_point_rec a = Point("30", 5000.0, 1020.0, 100.0);
    const cogo_point_rec b = Point("31", 5060.0, 1020.0, 100.0);
    const cogo_point_rec centre = Point("33", 5060.0, 1060.0, 100.0);
    const cogo_point_rec d = Point("32", 5100.0, 1060.0, 100.0);
    FigureRecord* line = figures->AddPointToFigure(&a, kStraightNode, nullptr, nullptr, 0, 0);
    ASSERT_NE(line, nullptr);
    figures->AddPointToFigure(&b, kStraightNode, nullptr, line, 0, 0);
    figures->AddPointToFigure(&centre, kArcCentreNode, nullptr, line, 0, 0);
    figures->AddPointToFigure(&d, kStraightNode, nullptr, line, 0, 0);
    const double radius = 40.0;
    // Where the rod is set down: station and offset (right positive).
    struct Rod {
        double station, offset;
    };
    const Rod lineRods[] = { { 20.0, 2.0 }, { 40.0, -1.5 }, { 80.0, 2.0 }, { 100.0, -1.5 } };
    std::vector<StakeSitePoint> rods;
    for (const Rod& r : lineRods) {
        double north = 0.0, east = 0.0;
        if (r.station <= 60.0) {
            north = 5000.0 + r.station;
            east = 1020.0 + r.offset; // right of a northward line is east
        } else {
            // Clockwise about the centre from due west of it: right of the
            // line is toward the centre.
            const double angle = (r.station - 60.0) / radius;
            const double distance = radius - r.offset;
            north = 5060.0 + distance * std::sin(angle);
            east = 1060.0 - distance * std::cos(angle);
        }
        rods.push_back({ "", north, east, 100.0 });
    }
    // The ten points of the list in a window, three more outside it.
    const StakeSitePoint listed[] = { { "301", 5041.0, 1042.0, 100.1 }, { "302", 5078.0, 1045.0, 100.2 },
        { "303", 5050.0, 1075.0, 100.3 }, { "304", 5065.0, 1060.0, 100.4 }, { "305", 5044.0, 1060.0, 100.5 },
        { "306", 5072.0, 1071.0, 100.6 }, { "307", 5055.0, 1050.0, 100.7 }, { "308", 5060.0, 1041.0, 100.8 },
        { "309", 5079.0, 1079.0, 100.9 }, { "310", 5047.0, 1068.0, 101.0 } };
    for (const StakeSitePoint& p : listed)
        Store(Point(p.id, p.north, p.east, p.elevation, "PEG"), 1);
    for (const StakeSitePoint& p : { StakeSitePoint { "311", 5030.0, 1060.0, 100.0 },
             StakeSitePoint { "312", 5060.0, 1090.0, 100.0 }, StakeSitePoint { "313", 5090.0, 1060.0, 100.0 } })
        Store(Point(p.id, p.north, p.east, p.elevation, "PEG"), 1);

    t2test::Responder lineResponder(fake);
    std::vector<fieldday::Observation> sightings;
    ScriptStakeFlexLine(*instrument, fake, lineResponder, rods, &theodolite, &sightings);
    ConnectStakeFlexLine(*instrument, fake);
    // Station and offset (right positive) of a position, from the line's
    // geometry.
    auto onLine = [&](double north, double east) {
        if (north <= 5060.0)
            return std::make_pair(north - 5000.0, east - 1020.0);
        const double angle = std::atan2(north - 5060.0, 1060.0 - east);
        return std::make_pair(60.0 + radius * angle, radius - std::hypot(north - 5060.0, east - 1060.0));
    };

    // Line staking: start 0, Stake Line, the station display.
    CLineStakeDlg* lineDialog = StartLineStaking(*controller, line, *Bar());
    ASSERT_NE(lineDialog, nullptr);
    for (size_t i = 0; i < std::size(lineRods); ++i) {
        const Rod& r = lineRods[i];
        SCOPED_TRACE(testing::Message() << r.station << " " << r.offset);
        MeasureRod();
        // Where the reading lands: the site's rod within the noise.
        const fieldday::SitePoint landed = theodolite.Land(
            StakeDayStation(), kStakeDayInstrumentHeight, sightings[i], instrument->GetObservation(1));
        const auto [station, off] = onLine(landed.north, landed.east);
        EXPECT_NEAR(station, r.station, GetParam().truthTolerance);
        EXPECT_NEAR(off, r.offset, GetParam().truthTolerance);
        // The crew counts a line's stations on the ground from its start
        // station (0 here), as the Line Staking dialog lays a typed station
        // out, and tapes the offset on the ground: both grid over the scale
        // factor, as every distance worked from coordinates.
        const double groundStation = station / GetParam().scaleFactor;
        const double groundOffset = off / GetParam().scaleFactor;
        const CStakeBar::StakePage& page = Bar()->GetShownPage();
        EXPECT_STREQ(page.labels[0], "Stn");
        EXPECT_EQ(CString(page.values[0]), units->FormatDistance(groundStation, 1, 0, 0, -1));
        char offset[32];
        std::snprintf(offset, sizeof offset, "%s %.3fm", groundOffset >= 0.0 ? "R" : "L", std::fabs(groundOffset));
        EXPECT_STREQ(page.labels[1], "Offset");
        EXPECT_STREQ(page.values[1], offset);
    }
    Bar()->CloseStaking();
    UiPumpUntilIdle();
    lineDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    lineResponder.Stop();

    // The staking list: the window on the coordinate page finds the ten.
    CStakingList* list = theLandXmlDocument.GetStakingList();
    list->RemoveAll();
    app->ShowStakingList(nullptr);
    UiPumpUntilIdle();
    CStakingListDlg* listDialog = app->GetStakingListDlg();
    ASSERT_NE(listDialog, nullptr);
    RunSteps({ [this] {
        auto* find = ActiveDialog<CFindPointDlg>();
        ASSERT_NE(find, nullptr);
        CString first;
        find->GetDlgItemText(CFindPointDlg::IDC_FIRST_LABEL, first);
        const bool northFirst = first.Find("North") >= 0;
        find->GetDlgItem(CFindPointDlg::IDC_FIRST_MIN)->SetWindowText(northFirst ? "5040" : "1040");
        find->GetDlgItem(CFindPointDlg::IDC_FIRST_MAX)->SetWindowText(northFirst ? "5080" : "1080");
        find->GetDlgItem(CFindPointDlg::IDC_SECOND_MIN)->SetWindowText(northFirst ? "1040" : "5040");
        find->GetDlgItem(CFindPointDlg::IDC_SECOND_MAX)->SetWindowText(northFirst ? "1080" : "5080");
        find->GetButton1()->SendMessage(BM_CLICK);
    } });
    UiClickCenter(listDialog->GetDlgItem(CStakingListDlg::IdFindPoints)->GetSafeHwnd());
    UiPumpUntilIdle();
    CGridCtrl& grid = listDialog->GetGrid();
    ASSERT_EQ(grid.GetRowCount(), 11);

    // Shortest path from the first row's point, then staking from the top.
    const auto clickRow = [&](int row) {
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(row, 1, &cell));
        UiClick(grid.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
        UiPumpUntilIdle();
    };
    clickRow(1);
    UiClickCenter(listDialog->GetDlgItem(CStakingListDlg::IdSortByPath)->GetSafeHwnd());
    UiPumpUntilIdle();
    // The order as the list now holds it, and the rods there in turn.
    std::vector<std::string> order;
    std::vector<StakeSitePoint> onPoints;
    for (int row = 1; row < grid.GetRowCount(); ++row)
        order.push_back(std::string(grid.GetItemText(row, 0).c_str()));
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order.front(), "301") << "the path starts at the selected point";
    EXPECT_EQ(std::set<std::string>(order.begin(), order.end()).size(), 10u);
    for (const std::string& id : order)
        for (const StakeSitePoint& p : listed)
            if (id == p.id)
                onPoints.push_back(p);
    ASSERT_EQ(onPoints.size(), 10u);
    t2test::Responder listResponder(fake);
    std::vector<fieldday::Observation> onPointSightings;
    ScriptStakeFlexLine(*instrument, fake, listResponder, onPoints, &theodolite, &onPointSightings);

    app->SetStakeAddToId("1000");
    clickRow(1);
    ContinueTurning();
    UiClickCenter(listDialog->GetDlgItem(CStakingListDlg::IdStakePoint)->GetSafeHwnd());
    UiPumpUntilIdle();
    for (size_t i = 0; i < onPoints.size(); ++i) {
        SCOPED_TRACE(onPoints[i].id);
        Settle();
        ASSERT_STREQ(Bar()->GetDesign().id, onPoints[i].id);
        MeasureRod();
        RunSteps({ [] { ActiveDialog<CReportViewerDlg>()->SendMessage(WM_COMMAND, IDOK, 0); },
            [] {
                if (CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>())
                    store->SendMessage(WM_COMMAND, IDOK, 0);
            } });
        Bar()->SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
        CString stakedId;
        stakedId.Format("%d", 1000 + std::atoi(onPoints[i].id));
        CCgPoint* staked = database->FindPoint(stakedId);
        ASSERT_NE(staked, nullptr);
        const fieldday::SitePoint landed = theodolite.Land(
            StakeDayStation(), kStakeDayInstrumentHeight, onPointSightings[i], instrument->GetObservation(1));
        EXPECT_NEAR(staked->GetY(), landed.north, 0.0002);
        EXPECT_NEAR(staked->GetX(), landed.east, 0.0002);
        EXPECT_NEAR(staked->GetY(), onPoints[i].north, GetParam().truthTolerance);
        EXPECT_NEAR(staked->GetX(), onPoints[i].east, GetParam().truthTolerance);
        // Back in Point Staking, Use List offers the next point.
        CStkPntDlg* pointStaking = controller->GetPointStakingDialog();
        ASSERT_NE(pointStaking, nullptr);
        if (i + 1 < onPoints.size()) {
            ASSERT_TRUE(pointStaking->IsWindowVisible());
            EXPECT_STREQ(pointStaking->GetDesignPoint().id, onPoints[i + 1].id);
            ContinueTurning();
            pointStaking->GetButton1()->SendMessage(BM_CLICK);
            UiPumpUntilIdle();
        }
    }
    // Every listed point ends Staked Out, in the list and in the table.
    app->ShowStakingList(nullptr);
    UiPumpUntilIdle();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        SCOPED_TRACE(grid.GetItemText(row, 0).c_str());
        EXPECT_EQ(grid.GetItemImage(row, 2), 35) << "the staked image";
    }
    for (const StakeSitePoint& p : listed)
        EXPECT_EQ(database->FindPoint(p.id)->GetRole(), 3) << p.id;
}

} // namespace kw_stake_choice_field_day_test
using namespace kw_stake_choice_field_day_test;
