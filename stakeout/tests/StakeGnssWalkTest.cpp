// Staking a point with a GNSS rover: the NMEA receiver walks onto the
// design point near Berlin (UTM zone 33 north) and at each step the stake
// bar's direction and cut/fill texts equal the ones worked out here from
// PROJ's grid positions of the sentences sent.
#include "gnss/tests/GnssFieldFixture.h"

#include "foundation/cogo_values.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStkPntDlg.h"

#include <cmath>
#include <cstdio>

namespace kw_stake_gnss_walk_test {

// A degree value as the GGA sentence writes it (minutes to 7 decimals).
double AsSent(double degrees)
{
    const double whole = std::floor(degrees);
    return whole + std::round((degrees - whole) * 60.0 * 1e7) / 1e7 / 60.0;
}

} // namespace kw_stake_gnss_walk_test
using namespace kw_stake_gnss_walk_test;

class StakeGnssWalk : public GnssFieldFixture { };

TEST_F(StakeGnssWalk, TheRoverWalksOntoTheDesignPoint)
{
    ConnectReceiver();
    app->SetInstrumentType(16);
    app->SetStakeRefMode(0);
    app->SetStakeTolerance(0.03);
    app->GetUnitsSettings()->SetDistancePrecision(3, 0);
    const double designLat = kLatitude + 0.0001, designLon = kLongitude + 0.0001;
    double designNorth = 0.0, designEast = 0.0;
    ASSERT_TRUE(ProjUtm33(AsSent(designLat), AsSent(designLon), 99.8, &designNorth, &designEast));
    cogo_point_rec design;
    cogo_point_init(&design);
    std::snprintf(design.id, sizeof design.id, "%s", "700");
    design.north = designNorth;
    design.east = designEast;
    design.elevation = 99.8;

    CWnd host;
    host.CreateEx(0, "Static", "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    ASSERT_TRUE(bar->Create(&host, CStakeBar::IDD, CBRS_BOTTOM, CStakeBar::IDD));
    bar->StartPointStaking(&design, nullptr, 0, 0, 0.0, 0.0);
    ASSERT_TRUE(WaitFor([&] { return bar->IsReady() == 1; }));
    bar->SelectDisplayMode(CStakeBar::DisplayDirectional);
    EXPECT_EQ(bar->IsStoreShown(), 0);

    // From 20 m south-west to a few millimetres off the point.
    const double steps[][2] = { { -0.00018, -0.0003 }, { -0.00003, -0.00002 }, { 0.0, 0.0 } };
    for (const auto& step : steps) {
        const double lat = AsSent(designLat + step[0]), lon = AsSent(designLon + step[1]);
        SCOPED_TRACE(testing::Message() << lat << " " << lon);
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(ProjUtm33(lat, lon, 100.0, &north, &east));
        const int before = bar->GetShownPage().count;
        ASSERT_TRUE(Send(Gga(lat, lon, 4, 12, 0.8, 100.0, 1.0, "0001")));
        ASSERT_TRUE(WaitFor([&] { return bar->GetShownPage().count > before; }));
        const CStakeBar::StakePage& page = bar->GetShownPage();
        const double along = designNorth - north, offset = designEast - east;
        char text[32];
        std::snprintf(text, sizeof text, "%.3fm", std::fabs(along));
        // On the point the side of a sub-millimetre difference is noise.
        if (std::fabs(along) >= 0.0005) {
            EXPECT_STREQ(page.labels[0], along >= 0.0 ? "North" : "South");
        }
        EXPECT_STREQ(page.values[0], text);
        EXPECT_EQ(page.colours[0], std::fabs(along) <= 0.03 ? CStakeBar::kGreen : CStakeBar::kRed);
        std::snprintf(text, sizeof text, "%.3fm", std::fabs(offset));
        if (std::fabs(offset) >= 0.0005) {
            EXPECT_STREQ(page.labels[1], offset > 0.0 ? "East" : "West");
        }
        EXPECT_STREQ(page.values[1], text);
        EXPECT_STREQ(page.labels[2], "Cut");
        EXPECT_STREQ(page.values[2], "0.200m");
    }
    EXPECT_EQ(bar->GetOnPoint(), 1);
    bar->CloseStaking();
}

// Nearest in the Point Staking dialog with the rover connected: the stored
// point nearest the rover's grid position (PROJ's, of the sentence sent),
// and after the rover moved, the one nearest its new place.
TEST_F(StakeGnssWalk, NearestTakesTheStoredPointNearestTheRover)
{
    ConnectReceiver();
    app->SetInstrumentType(16);
    const double lat = AsSent(kLatitude + 0.00005), lon = AsSent(kLongitude + 0.00005);
    double north = 0.0, east = 0.0;
    ASSERT_TRUE(ProjUtm33(lat, lon, 100.0, &north, &east));
    const struct {
        const char* id;
        double dn, de;
    } around[] = { { "1", 12.0, 0.0 }, { "2", -5.0, 3.0 }, { "3", 0.0, -30.0 }, { "4", 40.0, 40.0 } };
    for (const auto& p : around) {
        cogo_point_rec record;
        cogo_point_init(&record);
        std::snprintf(record.id, sizeof record.id, "%s", p.id);
        record.north = north + p.dn;
        record.east = east + p.de;
        record.elevation = 100.0;
        ASSERT_EQ(database.StorePoint(&record, 0, 0, 1, 0, 0, 1, 0, 0, 1), 1) << p.id;
    }
    ASSERT_TRUE(Send(Gga(lat, lon, 4, 12, 0.8, 100.0, 1.0, "0001")));

    CStakeController* stake = app->GetStakeController();
    cogo_point_rec design;
    cogo_point_init(&design);
    database.FindPoint("4")->ToCogoPoint(&design);
    ASSERT_EQ(stake->StakePoint(&design), 1);
    UiPumpUntilIdle();
    CStkPntDlg* dialog = stake->GetPointStakingDialog();
    ASSERT_NE(dialog, nullptr);
    const auto nearest = [&] {
        dialog->UpdateDisplay();
        CWnd* button = dialog->GetDlgItem(CStkPntDlg::IdNearest);
        EXPECT_TRUE(button->IsWindowEnabled());
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
        return std::string(dialog->GetDesignPoint().id);
    };
    EXPECT_EQ(nearest(), "2");
    // 25 m west: 3 is nearest now.
    const double westLon = AsSent(lon - 25.0 / (111320.0 * std::cos(kLatitude * M_PI / 180.0)));
    double westNorth = 0.0, westEast = 0.0;
    ASSERT_TRUE(ProjUtm33(lat, westLon, 100.0, &westNorth, &westEast));
    ASSERT_LT(std::hypot(westNorth - north, westEast - (east - 30.0)), 10.0);
    ASSERT_TRUE(Send(Gga(lat, westLon, 4, 12, 0.8, 100.0, 1.0, "0001")));
    EXPECT_EQ(nearest(), "3");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
}
