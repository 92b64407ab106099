// A staking field day. A small virtual site holds the station, the
// backsight and five design points; the rod is set down near each design
// point and the fake total station (a FlexLine on a scripted port) answers
// the measurement from the site. At each point the turning dialog is
// continued, the observation reaches the stake bar, the direction and
// cut/fill texts must equal the ones worked out here from the site, and the
// point is stored with its stake records. The raw file must match the
// golden file byte for byte.
//
// The day also runs under the conditions of a real one (scale factor,
// curvature and refraction, face 2, noise): the texts are then worked from
// where the test lands each reading, the stored points checked against
// those landings and the site's truth; the golden file holds for the exact
// day only.
#include "stakeout/tests/StakeTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "stakeout/tests/StakeFlexLine.h"

#include <cmath>
#include <cstdio>


class StakeFieldDay : public StakeFixture, public ::testing::WithParamInterface<fieldday::Conditions> {
protected:
    void SetUp() override
    {
        StakeFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        instrument->SetShowWaitWindows(0);
        app->SetPromptNewDesc(0);
        const fieldday::Conditions& c = GetParam();
        job->scale_factor = c.scaleFactor;
        cogo_set_scale_factor(c.scaleFactor);
        cogo_set_scale_factor_option(c.scaleFactor != 1.0 ? 1 : 0);
        instrument->SetEarthCurvature(c.curvature ? 1 : 0);
    }
    void TearDown() override
    {
        instrument->Disconnect();
        responder.Stop();
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        StakeFixture::TearDown();
    }

    FakeSerialDevice fake;
    t2test::Responder responder { fake };
};

INSTANTIATE_TEST_SUITE_P(Days, StakeFieldDay, ::testing::ValuesIn(fieldday::kFieldConditions),
    [](const ::testing::TestParamInfo<fieldday::Conditions>& info) { return fieldday::ConditionsName(info.param); });

TEST_P(StakeFieldDay, FiveDesignPointsStakedWithATotalStation)
{
    fieldday::SiteInstrument theodolite(GetParam());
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

    std::vector<fieldday::Observation> sightings;
    ScriptStakeFlexLine(*instrument, fake, responder, std::vector<StakeSitePoint>(std::begin(rods), std::end(rods)),
        &theodolite, &sightings);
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

        // The texts from the rod where its reading lands (the site's rod
        // on a day of perfect readings): toward the station from the rod,
        // the design point's along (In ahead) and offset (Right positive).
        const fieldday::SitePoint landed = theodolite.Land(
            StakeDayStation(), kStakeDayInstrumentHeight, sightings[i], instrument->GetObservation(1));
        EXPECT_NEAR(landed.north, rods[i].north, GetParam().truthTolerance);
        EXPECT_NEAR(landed.east, rods[i].east, GetParam().truthTolerance);
        EXPECT_NEAR(landed.elevation, rods[i].elevation, GetParam().truthTolerance);
        const StakeSitePoint rod { "", landed.north, landed.east, landed.elevation };
        const double un = 5000.0 - rod.north, ue = 1000.0 - rod.east;
        const double length = std::hypot(un, ue);
        const double dn = design[i].north - rod.north, de = design[i].east - rod.east;
        // The crew walks them on the ground: grid over the scale factor.
        const double along = (dn * un + de * ue) / length / GetParam().scaleFactor;
        const double offset = (de * un - dn * ue) / length / GetParam().scaleFactor;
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
        EXPECT_NEAR(staked->GetY(), rod.north, 0.0002);
        EXPECT_NEAR(staked->GetX(), rod.east, 0.0002);
        EXPECT_NEAR(staked->GetZ(), rod.elevation, 0.0002);
        EXPECT_EQ(database->FindPoint(design[i].id)->GetRole(), 3);
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    }

    if (GetParam().Exact()) {
        const std::string written = Content(rawPath);
        const std::string golden = Content(CString((std::string(KW_TESTDATA) + "/stakeout/stakeday.raw").c_str()));
        WriteFileAtomic(CString(TestOutputPath("stakeday.raw").c_str()), written);
        EXPECT_EQ(written, golden) << "written to " << TestOutputPath("stakeday.raw");
    }
}
