// A change of the station setup (an orientation, an updated backsight, a
// reference line setup) stands only once its records are in the raw file:
// processing rebuilds the setup from them, so a setup in force without its
// records would put every later shot somewhere other than where a rebuild
// puts it. A refused write leaves the former setup in force and says so.
#include "LocalSetupDriving.h"
#include "MeasureTestSupport.h"

#include "measure/CRefLineDlg.h"
#include "measure/OrientationRecord.h"
#include "platform/base/tests/FullDisk.h"

#include <functional>
#include <string>

namespace kw_setup_change_recorded_test {

class SetupChangeRecordedOrKept : public MeasureFixture, protected LocalSetupDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        app->SetInstrumentType(3); // the demo instrument never sets the plate
        rawPath = UseRawFile("setup.raw");
        setup->SetNextPointId("200", 1);
        SetUpStation(1.5);
    }

    std::string Told() const
    {
        std::string told;
        for (const auto& box : scripted.shown)
            told += std::string(box.text) + "\n";
        return told;
    }

    CString rawPath;
};

// Each way of changing the setup, with the write of its setup records
// refused: the setup on 1 with the backsight on 2 stays, with its heights,
// and a shot afterwards lands where that setup puts it.
TEST_F(SetupChangeRecordedOrKept, ARefusedRecordLeavesTheFormerSetupInForce)
{
    struct Case {
        const char* action;
        // The raw file's writes before the setup records (stored points).
        int writesBefore;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "orientation", 0,
            [&] {
                OrientationRecord* w = Working("2", "1", { 30.0, 91.0, 100.0, 1.7 }, 1.62);
                w->plateMode = 2;
                EXPECT_EQ(setup->ApplyOrientation(), 0);
            } },
        { "check backsight", 0,
            [&] {
                // Not updated: it may be pressed again.
                UpdateBacksight({ 0.25, 89.0, 100.0, 1.5 }, false);
            } },
        { "reference line", 5,
            [&] {
                CRefLineDlg dialog;
                EnterReferenceLine(dialog);
                auto sight = [](double stakeE) {
                    // The instrument 5 m south of the first stake, its
                    // circle on the frame's north.
                    const double de = stakeE - 5000.0, dn = 5.0;
                    return cogo_obs_rec { std::atan2(de, dn) * 180.0 / M_PI, 90.0, std::hypot(de, dn), 1.5 };
                };
                ObserveStake(dialog, 0, sight(5000.0));
                ObserveStake(dialog, 1, sight(5015.0));
                dialog.GetButton1()->SendMessage(BM_CLICK);
                // The points stand (their own records are written).
                EXPECT_NE(database->FindPoint("200"), nullptr);
                EXPECT_NE(database->FindPoint("204"), nullptr);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The setup on 1 with the backsight on 2, as SetUp made it.
        instrument->SetObservation(1.5, 4);
        CT2Setup* station = setup->GetCurrentSetup();
        station->Clear();
        station->SetStationPoint("1");
        station->SetBacksightPoint("2");
        station->SetBacksightAzimuth(0.0);
        station->SetInstrumentHeight(1.5);
        station->SetReferences({ 0.0, 89.5, 100.0, 1.5 });
        scripted.shown.clear();
        const std::string before = Content(rawPath);
        {
            FullDiskOnWrite full(c.writesBefore + 1, "setup.raw");
            c.run();
            EXPECT_TRUE(full.Fired());
        }
        const std::string told = Told();
        EXPECT_NE(told.find("Station setup not changed: the raw file "), std::string::npos) << told;
        EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
        const std::string added = Content(rawPath).substr(before.size());
        EXPECT_EQ(added.find("OC,"), std::string::npos) << added;
        EXPECT_EQ(added.find("BK,"), std::string::npos) << added;
        CT2Setup* current = setup->GetCurrentSetup();
        ASSERT_EQ(current->IsComplete(1), 1);
        EXPECT_STREQ(current->GetStationPoint()->GetName(), "1");
        EXPECT_STREQ(current->GetBacksightPoint()->GetName(), "2");
        EXPECT_DOUBLE_EQ(current->GetReferences().horizontal_angle, 0.0);
        EXPECT_DOUBLE_EQ(current->GetReferences().zenith_angle, 89.5);
        EXPECT_DOUBLE_EQ(current->GetInstrumentHeight(), 1.5);
        EXPECT_DOUBLE_EQ(instrument->GetObservation(4), 1.5);
        // Station 1 at N 5000 E 1000 sighting 2 due north on a circle of 0:
        // a level shot of 50 on 90 lands 50 east of the station.
        cogo_point_rec shot {};
        ASSERT_EQ(instrument->ComputeObservedPoint(90.0, 90.0, 50.0, 1.5, &shot, 0, nullptr), 1);
        EXPECT_NEAR(shot.north, 5000.0, 0.001);
        EXPECT_NEAR(shot.east, 1050.0, 0.001);
    }
}

// With room on the disk the same orientation stands and is recorded.
TEST_F(SetupChangeRecordedOrKept, AnOrientationTheRawFileTakesStands)
{
    const std::string before = Content(rawPath);
    OrientationRecord* w = Working("2", "1", { 30.0, 91.0, 100.0, 1.7 }, 1.62);
    w->plateMode = 2;
    ASSERT_EQ(setup->ApplyOrientation(), 1);
    EXPECT_STREQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), "2");
    EXPECT_DOUBLE_EQ(instrument->GetObservation(4), 1.62);
    EXPECT_NE(Content(rawPath).substr(before.size()).find("OC,OP2,"), std::string::npos);
}

} // namespace kw_setup_change_recorded_test
