// A staking field day. A small virtual site holds the station, the
// backsight and five design points; the rod is set down near each design
// point and the fake total station (a FlexLine on a scripted port) answers
// the measurement from the site. At each point the turning dialog is
// continued, the observation reaches the stake bar, the direction and
// cut/fill texts must equal the ones worked out here from the site, and the
// point is stored with its stake records. The raw file must match the
// golden file byte for byte.
#include "stakeout/tests/StakeTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "stakeout/tests/StakeFlexLine.h"

#include <cmath>
#include <cstdio>


class StakeFieldDay : public StakeFixture {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        instrument->SetShowWaitWindows(0);
        app->SetPromptNewDesc(0);
    }
    void TearDown() override
    {
        instrument->Disconnect();
        responder.Stop();
        StakeFixture::TearDown();
    }

    FakeSerialDevice fake;
    t2test::Responder responder { fake };
};

TEST_F(StakeFieldDay, FiveDesignPointsStakedWithATotalStation)
{
    const CString rawPath = UseRawFile("stakeday.raw");
    const StakeSitePoint design[] = {
        { "501", 5020.0, 1010.0, 100.20 },
        { "502", 5035.5, 990.0, 99.80 },
        { "503", 4990.0, 1030.0, 101.10 },
        { "504", 4975.0, 985.0, 100.00 },
        { "505", 5050.0, 1050.0, 100.75 },
    };
    // Where the rod is set down: a few centimetres off, the third on the
    // point within the tolerance.
    const StakeSitePoint rods[] = {
        { "", 5020.12, 1009.95, 100.31 },
        { "", 5035.40, 990.20, 99.70 },
        { "", 4990.01, 1030.01, 101.12 },
        { "", 4975.30, 985.00, 99.95 },
        { "", 5049.90, 1050.05, 100.75 },
    };
    for (const StakeSitePoint& d : design)
        Store(Point(d.id, d.north, d.east, d.elevation, "HUB"), 2);

    ScriptStakeFlexLine(*instrument, fake, responder, std::vector<StakeSitePoint>(std::begin(rods), std::end(rods)));
    ConnectStakeFlexLine(*instrument, fake);

    app->SetStakeRefMode(1);
    app->SetStakeAddToId("1000");
    app->SetCurrentDescription("STK");
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(design[i].id);
        cogo_point_rec record;
        cogo_point_init(&record);
        database->FindPoint(design[i].id)->ToCogoPoint(&record);
        StakePoint(record);
        bar.SelectDisplayMode(CStakeBar::DisplayDirectional);

        MeasureRodIntoBar(*instrument, job, bar);

        // The texts from the site: toward the station from the rod, the
        // design point's along (In ahead) and offset (Right positive).
        const StakeSitePoint& rod = rods[i];
        const double un = 5000.0 - rod.north, ue = 1000.0 - rod.east;
        const double length = std::hypot(un, ue);
        const double dn = design[i].north - rod.north, de = design[i].east - rod.east;
        const double along = (dn * un + de * ue) / length;
        const double offset = (de * un - dn * ue) / length;
        const double cut = rod.elevation - design[i].elevation;
        char text[32];
        std::snprintf(text, sizeof text, "%.3fm", std::fabs(along));
        EXPECT_STREQ(Page().labels[0], along >= 0.0 ? "In" : "Out");
        EXPECT_STREQ(Page().values[0], text);
        std::snprintf(text, sizeof text, "%.3fm", std::fabs(offset));
        EXPECT_STREQ(Page().labels[1], offset > 0.0 ? "Right" : "Left");
        EXPECT_STREQ(Page().values[1], text);
        std::snprintf(text, sizeof text, "%.3fm", std::fabs(cut));
        EXPECT_STREQ(Page().values[2], text);
        EXPECT_STREQ(Page().labels[2], std::fabs(cut) < 0.0005 ? "Grade" : cut > 0.0 ? "Cut" : "Fill");
        EXPECT_EQ(Page().colours[2], std::fabs(cut) <= 0.03 ? CStakeBar::kGreen : CStakeBar::kRed);

        // Store Point: save the point and the raw data, the store dialog
        // keeps the staked ID.
        RunSteps({ [] { ActiveDialog<CReportViewerDlg>()->SendMessage(WM_COMMAND, IDOK, 0); },
            [] {
                if (CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>())
                    store->SendMessage(WM_COMMAND, IDOK, 0);
            } });
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
        CString stakedId;
        stakedId.Format("%d", 1000 + std::atoi(design[i].id));
        CCgPoint* staked = database->FindPoint(stakedId);
        ASSERT_NE(staked, nullptr);
        EXPECT_NEAR(staked->GetY(), rod.north, 0.001);
        EXPECT_NEAR(staked->GetX(), rod.east, 0.001);
        EXPECT_NEAR(staked->GetZ(), rod.elevation, 0.001);
        EXPECT_EQ(database->FindPoint(design[i].id)->GetRole(), 3);
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    }

    const std::string written = Content(rawPath);
    const std::string golden = Content(CString((std::string(KW_TESTDATA) + "/stakeout/stakeday.raw").c_str()));
    WriteFileAtomic(CString(TestOutputPath("stakeday.raw").c_str()), written);
    EXPECT_EQ(written, golden) << "written to " << TestOutputPath("stakeday.raw");
}
