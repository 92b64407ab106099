// The GNSS buttons of the instrument tool bar as the controller serves them
// (captions, the centre and follow clicks, the GNSS menu, the measure
// command) and automatic recording over walks a scripted NMEA receiver
// replays.
#include "GnssFieldFixture.h"

#include "gnss/CGnssReceiver.h"
#include "gnssui/CGPSDlgDatumInfo.h"
#include "gnssui/CGPSDlgInfo.h"
#include "gnssui/CGPSDlgLinkInfo.h"
#include "gnssui/tests/GnssRtkTolerance.h"
#include "measure/CInstrumentSelectDlg.h"
#include "platform/sync/SyncClock.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "ui/ToolButton.h"

#include <atomic>
#include <algorithm>

namespace kw_c_gnss_controller_commands_test {

// A connected receiver whose published record the test writes.
class ScriptedReceiver : public CGnssReceiver {
public:
    explicit ScriptedReceiver(CGnssProfileStore* store)
        : CGnssReceiver(store)
    {
    }
    // The change is made on Working, and Publish then makes it the record the controller's
    // captions read. Fields the change leaves alone keep their values, so a later call can alter
    // one DOP and leave the others as they were.
    void Set(const std::function<void(CGnssData&)>& change)
    {
        change(Working);
        Publish(0, 1);
    }
    int CanConfigureLink() override { return linkConfigurable; }
    int CanResetFilter() override { return 1; }
    int ResetFilter() override
    {
        ++filterResets;
        return 1;
    }
    // The data stopped coming (the port's inactivity report).
    void GoSilent() { LinkAlive = 0; }
    // Keeps the states in the order they were sent, so a test can check the sequence and not just
    // the last value.
    int SetStaticInit(int state) override
    {
        staticInit.push_back(state);
        return 1;
    }
    // What CanConfigureLink answers. The menu test sets it to 1 together with the reference mode
    // and then expects "Link Configure" where "Link Information" stood.
    int linkConfigurable = 0;
    int filterResets = 0;
    std::vector<int> staticInit;
};

class GnssCommands : public GnssFieldFixture {
protected:
    // Hands the driver to the controller and returns a plain pointer for scripting it. The
    // controller owns the driver, so the pointer must not be used after a disconnect.
    ScriptedReceiver* Attach()
    {
        // The NMEA model row, as a connection takes it: it keeps no raw log.
        controller->GetProfileStore()->SelectModelByName();
        auto driver = std::make_unique<ScriptedReceiver>(controller->GetProfileStore());
        // Taken before the move, which leaves driver empty.
        ScriptedReceiver* raw = driver.get();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has one to
        // return.
        EXPECT_EQ(controller->AttachReceiver(std::move(driver)), 1);
        return raw;
    }
    CT2DialogBar* Toolbar() { return app->GetMainFrame()->GetInstrumentToolbar(); }

    // The entries of the GNSS menu; `pick` (a text) is picked, else the
    // menu is left.
    std::vector<std::string> Menu(const std::string& pick = std::string())
    {
        std::vector<std::string> entries;
        // Queued before ShowGnssMenu, because the menu is read and answered while that call is
        // still running. The action writes to the local entries, which are complete once the call
        // returns.
        UiQueueIdleAction([&entries, pick] {
            CMenuDlg* menu = ActiveDialog<CMenuDlg>();
            if (menu == nullptr) {
                ADD_FAILURE() << "no menu";
                return;
            }
            int picked = -1;
            for (int i = 0; i < menu->GetEntryCount(); ++i) {
                // Copied, so that the texts outlive the menu they came from.
                entries.push_back(std::string(menu->GetEntryText(i)));
                if (entries.back() == pick)
                    picked = i;
            }
            // The menu is closed on either path, by the pick or by cancel. Left open, it would
            // keep ShowGnssMenu from returning.
            if (picked >= 0)
                menu->PickEntry(picked);
            else
                menu->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        controller->ShowGnssMenu();
        return entries;
    }
};

// Two rounds through the three DOP modes, first in landscape and then in portrait, then the limits
// of the number format in mode 0.
TEST_F(GnssCommands, TheDopButtonShowsTheChosenDopForTheScreen)
{
    EXPECT_STREQ(controller->GetDopCaption(), "DOP"); // no receiver
    ScriptedReceiver* receiver = Attach();
    receiver->Set([](CGnssData& d) {
        // One value for each form of the number: 1.84 is below 10 and shows one decimal (1.8),
        // 12.4 shows none (12), and 0.0 counts as no value (N/A).
        d.GetSatList()->Pdop = 1.84;
        d.GetSatList()->Hdop = 12.4;
        d.GetSatList()->Vdop = 0.0;
    });
    struct Case {
        bool landscape;
        const char* caption;
    } cases[] = {
        { true, "P 1.8" },
        { true, "H 12" },
        { true, "V N/A" },
        { false, "PDOP\n1.8" },
        { false, "HDOP\n12" },
        { false, "V N/A" },
    };
    // The mode moves on after each check, so the order of the cases is the order of the modes: P,
    // H, V, and the same again in portrait. Six steps through three modes end at mode 0, which the
    // check after the loop confirms.
    for (const Case& c : cases) {
        app->SetLandscape(c.landscape);
        EXPECT_STREQ(controller->GetDopCaption(), c.caption);
        controller->CycleDopMode();
    }
    EXPECT_EQ(controller->GetDopMode(), 0);
    receiver->Set([](CGnssData& d) { d.GetSatList()->Pdop = 0.0; });
    // The screen is still in portrait from the last case. A missing value uses the short one-line
    // form there too.
    EXPECT_STREQ(controller->GetDopCaption(), "P N/A");
    receiver->Set([](CGnssData& d) { d.GetSatList()->Pdop = 9.96; });
    // Back to landscape, where the caption is one line; portrait would give the long name and a
    // line break.
    app->SetLandscape(true);
    EXPECT_STREQ(controller->GetDopCaption(), "P 10.0"); // 9.96 is below 10: one decimal
    // A DOP that shows zero has no sign.
    for (const auto& [dop, caption] :
        { std::pair<double, const char*> { -0.04, "P 0.0" }, { -0.0, "P N/A" }, { -0.06, "P -0.1" } }) {
        // -0.04 rounds to zero and must read 0.0, not -0.0. -0.06 rounds to -0.1 and keeps its
        // sign. -0.0 equals zero and so counts as no value. The capture copies dop by name because
        // a structured binding cannot be captured directly in C++17.
        receiver->Set([dop = dop](CGnssData& d) { d.GetSatList()->Pdop = dop; });
        EXPECT_STREQ(controller->GetDopCaption(), caption) << dop;
    }
}

TEST_F(GnssCommands, TheMeasureButtonNamesTheSolutionAndWaitsForAPosition)
{
    EXPECT_STREQ(controller->GetSatellitesCaption(), "0");
    EXPECT_STREQ(controller->GetMeasureCaption(), "");
    // Without a receiver the button has no caption but may still be pressed.
    EXPECT_EQ(controller->CanMeasure(), 1);
    ScriptedReceiver* receiver = Attach();
    GnssProfile& profile = controller->GetProfile();
    // Selects the first tolerance row, the one whose Solution the next line sets, so the outcome
    // does not hang on the profile's defaults.
    profile.Tolerance = 0;
    profile.Tolerances[0].Solution = 4096;
    struct Case {
        // kind goes into the profile's GNSSMode, type into the solution and age into the link's
        // DataAge. The caption depends on the three together.
        int kind, type;
        double age;
        const char* caption;
        int canMeasure;
    } cases[] = {
        { kGnssRover, 32768, 1.0, "RTK Fixed", 1 },
        { kGnssRover, 32768, 5.0, "No Link", 1 }, // corrections older than GPSCorrectionTimeOut (2 s)
        { kGnssRover, 2, 99.0, "No Sol", 0 },
        { kGnssReference, 32768, 1.0, "Start Reference", 1 },
        { kGnssReference, 8, 99.0, "Start Reference", 1 },
        { kGnssReference, 2, 99.0, "No Sol", 0 },
    };
    // Type 2 is the one that blocks measuring, in both modes. A rover with old corrections is
    // captioned "No Link" but may still measure, and a reference reads "Start Reference" for type
    // 8 even at an age of 99, so the age limit does not touch it.
    for (const Case& c : cases) {
        profile.GNSSMode = c.kind;
        receiver->Set([&](CGnssData& d) {
            d.GetSolution()->Type = c.type;
            d.GetLink()->DataAge = c.age;
            d.GetSatList()->SatellitesUsed = 9;
        });
        EXPECT_STREQ(controller->GetMeasureCaption(), c.caption) << c.kind << " " << c.type << " " << c.age;
        EXPECT_EQ(controller->CanMeasure(), c.canMeasure) << c.type;
    }
    EXPECT_STREQ(controller->GetSatellitesCaption(), "9");
}

TEST_F(GnssCommands, TwoQuickClicksFollowThePositionAndALaterOneStops)
{
    // Time moves only by Advance, so the gaps between clicks are exact however slowly the test
    // runs.
    ManualClock clock;
    Attach();
    // A first click centres the map and does not start following.
    controller->CentreCommand();
    EXPECT_EQ(controller->IsFollowingPosition(), 0);
    clock.Advance(600);
    // 600 ms after the first click, so the two count as a pair and following starts. With the 750
    // ms case below, this brackets the limit from both sides.
    controller->CentreCommand();
    EXPECT_EQ(controller->IsFollowingPosition(), 1);
    EXPECT_EQ(Toolbar()->IsCentreChecked(), 1);
    clock.Advance(1000);
    // While following, a single click is enough to stop it, and the tool bar button must come up
    // with it.
    controller->CentreCommand();
    EXPECT_EQ(controller->IsFollowingPosition(), 0);
    EXPECT_EQ(Toolbar()->IsCentreChecked(), 0);
    // 750 ms is no longer a double click.
    clock.Advance(750);
    // The click before this one stopped the following, 750 ms ago. The two must not be taken as a
    // pair that starts it again.
    controller->CentreCommand();
    EXPECT_EQ(controller->IsFollowingPosition(), 0);
}

TEST_F(GnssCommands, MeasureWhileRecordingAutomaticallyOnlyStopsIt)
{
    Attach();
    // Both states are on before the command, so the checks at the end show that Measure cleared
    // them.
    controller->SetAutoRecord(1);
    controller->SetMeasuring(1);
    // No dialog may open: an idle action would find one.
    bool dialogShown = false;
    // If Measure opened a dialog, this action would run inside that dialog's loop and find it. If
    // not, it runs in the pump below and finds nothing.
    UiQueueIdleAction([&] { dialogShown = ActiveDialog<CXGDialog>() != nullptr; });
    controller->Measure(2);
    // Lets the queued action run before dialogShown is checked, and before that local goes out of
    // scope.
    UiPumpUntilIdle();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(controller->IsAutoRecording(), 0);
    EXPECT_EQ(controller->IsMeasuring(), 0);
}

TEST_F(GnssCommands, TheMenuOffersWhatTheProfileAndTheDriverCanDo)
{
    ScriptedReceiver* receiver = Attach();
    GnssProfile& profile = controller->GetProfile();
    // The menu shows the description of the selected tolerance in brackets, so row 0 gets a known
    // text and is then selected.
    GnssSetText(profile.Tolerances[0].Desc, "Autonomous");
    profile.Tolerance = 0;
    profile.GNSSMode = kGnssRover;
    EXPECT_EQ(Menu(), (std::vector<std::string> { "Sensor Configure", "Sensor Information", "Link Information",
                          "Position Information", "Antenna Height", "Tolerance:\n[Autonomous]",
                          "Reset RTK Filters", "Instrument Disconnect" }));
    receiver->linkConfigurable = 1;
    // In reference mode the antenna height, tolerance and filter entries go, although the driver
    // still answers 1 to CanResetFilter.
    profile.GNSSMode = kGnssReference;
    EXPECT_EQ(Menu(), (std::vector<std::string> { "Sensor Configure", "Sensor Information", "Link Configure",
                          "Position Information", "Instrument Disconnect" }));

    // The controller drops its driver here, so receiver must not be used from this point on.
    Menu("Instrument Disconnect");
    EXPECT_EQ(controller->GetReceiver(), nullptr);
    EXPECT_EQ(controller->IsConnected(), 0);
}

TEST_F(GnssCommands, TheInformationEntriesOpenTheirDialogs)
{
    Attach();
    // The link entry's wording depends on the mode and on the driver. As a rover with
    // linkConfigurable at 0 it reads "Link Information", which the second case picks.
    controller->GetProfile().GNSSMode = kGnssRover;
    struct Case {
        const char* entry;
        std::function<bool()> open;
    } cases[] = {
        { "Sensor Information", [] { return ActiveDialog<CGPSDlgInfo>() != nullptr; } },
        { "Link Information", [] { return ActiveDialog<CGPSDlgLinkInfo>() != nullptr; } },
        { "Position Information", [] { return ActiveDialog<CGPSDlgDatumInfo>() != nullptr; } },
    };
    for (const Case& c : cases) {
        bool opened = false;
        // Set up before Menu, because the dialog opens and is closed again while Menu is still
        // running. The condition is tested once more inside the action, so opened stays false if a
        // different dialog is up; that one is cancelled too, so the test can go on.
        When(c.open, [&] {
            opened = c.open();
            if (CXGDialog* dialog = ActiveDialog<CXGDialog>())
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }, 400);
        Menu(c.entry);
        EXPECT_TRUE(opened) << c.entry;
    }
}

TEST_F(GnssCommands, StaticInitialisationStartsAndEndsInTurn)
{
    ScriptedReceiver* receiver = Attach();
    GnssProfile& profile = controller->GetProfile();
    profile.GNSSMode = kGnssRover;
    // These two settings bring the static initialisation and seed entries into the rover's menu.
    // The menu test above sets neither and lists none of them.
    profile.CorrectionMode = 32;
    profile.OmniStarMode = 4; // HP
    // The entries are gathered before the pick takes effect, so this list still belongs to the
    // state before the start.
    std::vector<std::string> entries = Menu("Start Static Init");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Seed Position"), entries.end());
    // This list shows the effect of the first pick: the start entry has given way to the end
    // entry.
    entries = Menu("End Static Init");
    EXPECT_EQ(std::find(entries.begin(), entries.end(), "Start Static Init"), entries.end());
    // Starting sent 0 and ending sent 1, in that order and once each.
    EXPECT_EQ(receiver->staticInit, (std::vector<int> { 0, 1 }));
    EXPECT_EQ(controller->GetStaticInitNext(), 1);
    Menu("Reset RTK Filters");
    EXPECT_EQ(receiver->filterResets, 1);
}

TEST_F(GnssCommands, WithoutALiveReceiverTheMenuGoesBackToInstrumentSelection)
{
    // The driver stays attached and only its link is marked dead, which sets this case apart from
    // having no receiver.
    Attach()->GoSilent();
    bool menuShown = false;
    bool selectionShown = false;
    // One action covers both outcomes. It notes a menu if that came up, and otherwise answers the
    // selection dialog from inside its loop.
    UiQueueIdleAction([&] {
        menuShown = ActiveDialog<CMenuDlg>() != nullptr;
        if (auto* selection = ActiveDialog<CInstrumentSelectDlg>()) {
            selectionShown = true;
            // Answers the selection dialog, so that ShowGnssMenu can return.
            selection->GetButton2()->SendMessage(BM_CLICK);
        }
    });
    controller->ShowGnssMenu();
    UiPumpUntilIdle();
    EXPECT_FALSE(menuShown);
    EXPECT_TRUE(selectionShown);
    EXPECT_EQ(controller->GetReceiver(), nullptr);
}

// ---------------------------------------------------------------- recording

class AutoRecording : public GnssFieldFixture {
protected:
    // The base comes first because it sets up the controller used here. The tolerance is in place
    // before the receiver connects, so the first epoch is already judged by it.
    void SetUp() override
    {
        GnssFieldFixture::SetUp();
        UseRtkFixedTolerance(controller->GetProfile());
        ConnectReceiver();
    }
    // Starts recording by distance (metres) or by time (seconds).
    void Start(int byDistance, double interval)
    {
        controller->GetConverter()->SetAutoRecord(4096, 5, 10.0, 0, byDistance, interval);
        controller->SetAutoRecord(1);
    }
    // One epoch of a walk north from the mark, `metres` along it.
    bool Walk(double metres, int quality = 4)
    {
        return Send(Gga(kLatitude + metres / 111257.0, kLongitude, quality, 9, 0.9, 100.0, 0.5));
    }
    // Counts the raw file's records of one type, such as "GS" or "EP".
    int Count(const char* type) const
    {
        const std::vector<std::string> types = WrittenTypes();
        return static_cast<int>(std::count(types.begin(), types.end(), std::string(type)));
    }
    // The point IDs in file order, read from the raw file and not from the database. In "GS,PNP7,N
    // 1000.0000" the ID starts after the five characters "GS,PN" and ends at the next comma, which
    // gives "P7".
    std::vector<std::string> StoredIds() const
    {
        std::vector<std::string> ids;
        for (const std::string& line : Written())
            if (line.rfind("GS,", 0) == 0)
                ids.push_back(line.substr(5, line.find(',', 5) - 5));
        return ids;
    }
};

TEST_F(AutoRecording, AWalkGetsAPointEveryFiveMetresAndNoneForARejectedEpoch)
{
    // Point 3 is in the project already: it is not replaced, 4 is taken.
    cogo_point_rec taken;
    cogo_point_init(&taken);
    std::snprintf(taken.id, sizeof taken.id, "3");
    taken.north = 1.0;
    taken.east = 1.0;
    // ID 3 must really be taken before the walk, or the gap in the numbering would prove nothing.
    ASSERT_EQ(database.StorePoint(&taken, 0, 0, 1, 0, 0, 1, 0, 0, 0), 1);
    Start(1, 5.0);
    // Epochs are 1.3 m apart. Epoch 0 gives point 1, and epoch 4 at 5.2 m gives point 2. Epoch 8
    // at 10.4 m would be next but is rejected, so epoch 9 at 11.7 m gives point 4. From there the
    // next 5 m are complete at epoch 13, at 16.9 m.
    for (int i = 0; i <= 13; ++i)
        // Epoch 8 is autonomous: rejected by the RTK fixed tolerance.
        ASSERT_TRUE(Walk(1.3 * i, i == 8 ? 1 : 4)) << i;
    EXPECT_EQ(StoredIds(), (std::vector<std::string> { "1", "2", "4", "5" }));
    // One epoch record per stored point; the rejected epoch left none.
    EXPECT_EQ(Count("EP"), 4);
    EXPECT_STREQ(CurrentPointId(), "6");
    // Stored where the walk was: epochs 0, 4, 9 and 13, in grid metres
    // (PROJ's cs2cs for the positions).
    const int epochs[] = { 0, 4, 9, 13 };
    const char* ids[] = { "1", "2", "4", "5" };
    for (int i = 0; i < 4; ++i) {
        CCgPoint* point = database.FindPoint(ids[i]);
        ASSERT_NE(point, nullptr) << ids[i];
        double north = 0, east = 0;
        // The expected place is projected afresh from the latitude that was sent, so it does not
        // rest on the controller's own conversion.
        ASSERT_TRUE(ProjUtm33(kLatitude + 1.3 * epochs[i] / 111257.0, kLongitude, 100.0, &north, &east));
        EXPECT_NEAR(point->GetY(), north, 0.001) << ids[i];
        EXPECT_NEAR(point->GetX(), east, 0.001) << ids[i];
    }
    // The point that was there keeps its place.
    EXPECT_DOUBLE_EQ(database.FindPoint("3")->GetY(), 1.0);
}

TEST_F(AutoRecording, ByTimeAPointEveryFiveSeconds)
{
    // Read by the controller thread.
    std::atomic<DWORD> tick { 100000 };
    controller->GetConverter()->SetClock([&tick] { return tick.load(); });
    Start(0, 5.0);
    // The clock moves one second after each epoch, so epoch i is sent at i seconds and points fall
    // due at 0, 5 and 10. The walk covers just 0.1 m in total, so distance cannot be what triggers
    // them.
    for (int i = 0; i <= 10; ++i) {
        ASSERT_TRUE(Walk(0.01 * i)) << i;
        tick += 1000;
    }
    EXPECT_EQ(StoredIds(), (std::vector<std::string> { "1", "2", "3" }));
}

TEST_F(AutoRecording, ARefusedPointLeavesNoTraceAndStopsRecording)
{
    Start(1, 5.0);
    // No point ID to store under (a setup manager that has not computed
    // one yet): the database refuses.
    app->SetSetupManager(std::make_unique<CSetupManager>());
    // The epoch itself is accepted; the refusal comes later, when the point is to be stored.
    ASSERT_TRUE(Walk(0.0));
    EXPECT_EQ(Count("GS"), 0);
    EXPECT_EQ(Count("EP"), 0);
    EXPECT_STREQ(CurrentPointId(), "");
    EXPECT_EQ(controller->IsAutoRecording(), 0);
    // The crew gets a single message, not one for the point and another for the stop.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Automatic recording has stopped."), std::string::npos);

    // With an ID available and 20 m walked, a point would be due if recording were still on. It
    // stays off until it is started again.
    app->GetSetupManager()->SetNextPointIdText("10");
    ASSERT_TRUE(Walk(20.0));
    EXPECT_EQ(Count("GS"), 0);
}

// The raw file's disk full for one recorded point's records: the point is
// put back, and the crew is told why and that recording has stopped.
TEST_F(AutoRecording, APointTheRawFileRefusesIsPutBackAndRecordingStops)
{
    Start(1, 5.0);
    ASSERT_TRUE(Walk(0.0));
    ASSERT_EQ(StoredIds(), (std::vector<std::string> { "1" }));
    // The file as it stands after point 1. The refused point must leave it exactly like this.
    const std::vector<std::string> before = RawLines();
    {
        // The fault lasts for this block. Epoch 4, at 5.2 m, is the first one due for a point and
        // so the first to write.
        FullDiskOnWrite full(1, "job.raw");
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(Walk(1.3 * i)) << i;
        // Shows that the write really failed; otherwise the checks below could pass without the
        // case having occurred.
        EXPECT_TRUE(full.Fired());
    }
    EXPECT_EQ(RawLines(), before);
    EXPECT_EQ(database.FindPoint("2"), nullptr);
    // ID 2 was not used up by the attempt and is offered again.
    EXPECT_STREQ(CurrentPointId(), "2");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, PutBackMessage("2") + "\nAutomatic recording has stopped.");
    EXPECT_EQ(controller->IsAutoRecording(), 0);
    // The disk accepts writes again and the walk goes on to 10.4 m, more than 5 m from point 1.
    // That nothing is added is due to the stop alone.
    for (int i = 5; i <= 8; ++i)
        ASSERT_TRUE(Walk(1.3 * i)) << i;
    EXPECT_EQ(StoredIds(), (std::vector<std::string> { "1" }));
}

} // namespace kw_c_gnss_controller_commands_test
using namespace kw_c_gnss_controller_commands_test;

namespace kw_c_gnss_controller_commands_test {

// The raw records of a stored GNSS point with a baseline from a reference
// station, an offset and a staked point, in feet.
TEST_F(GnssCommands, AStoredPointsRecordsComeInOrderInTheProjectUnit)
{
    // Shows which values are converted. The shot's height and the baseline are in metres, so 30.48
    // is written as 100.0000; the point's coordinates and the offset distance are already in the
    // project's unit and are written as they stand.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    CGnssData record;
    CGnssSolution* s = record.GetSolution();
    s->Time.Set(2026, 12, 15, 9, 5, 7);
    s->Baseline[0] = 30.48; // 100 ft
    s->Baseline[1] = -3.048;
    s->Baseline[2] = 0.3048;
    for (int i = 0; i < 9; ++i)
        s->VectorMatrix[i] = 0.0001 * (i + 1);
    cogo_point_rec point;
    cogo_point_init(&point);
    std::snprintf(point.id, sizeof point.id, "P7");
    point.north = 1000.0;
    point.east = 2000.0;
    point.elevation = 300.0;
    CGnssController::GnssShot shot;
    shot.latitude = kLatitude;
    shot.longitude = kLongitude;
    shot.height = 30.48;
    shot.sigmaNorth = shot.sigmaEast = shot.sigmaHeight = 0.3048;
    shot.satellites = 11;
    shot.hdop = 0.8;
    shot.vdop = 1.2;
    shot.solutionType = 32768;
    shot.offsetDirection = 90.0;
    shot.offsetZenith = 90.0;
    shot.offsetDistance = 5.0;
    // With an offset distance the shot writes six records: AH, EP, BL, CV, GO and GS.
    CGnssController::WriteGnssShotRecords(&point, record, shot);
    // Without an offset the GO record is left out, and a staked point ends in GK instead of GS. AH
    // is not repeated, so this second shot adds four records and the total is ten.
    shot.offsetDistance = 0.0;
    shot.staked = 1;
    CGnssController::WriteGnssShotRecords(&point, record, shot);

    std::vector<std::string> records;
    // Note lines begin with "--" and are passed over, so that the order of the data records can be
    // checked by index.
    for (const std::string& line : Written())
        if (line.rfind("--", 0) != 0)
            records.push_back(line);
    // Must hold before the loop, which indexes the ten expected types by the number of records
    // found.
    ASSERT_EQ(records.size(), 10u);
    const char* expectedTypes[] = { "AH", "EP", "BL", "CV", "GO", "GS", "EP", "BL", "CV", "GK" };
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].substr(0, 2), expectedTypes[i]) << records[i];
    // The first 37 characters cover the time and the full latitude and stop at the L that opens
    // the longitude field.
    EXPECT_EQ(records[1].substr(0, 37), "EP,TM09:05:07.0000,LA52.50000000000,L");
    EXPECT_NE(records[1].find(",HT100.0000,"), std::string::npos) << records[1];
    EXPECT_NE(records[1].find(",GM4,"), std::string::npos) << records[1];
    EXPECT_NE(records[2].find("DX100.0000,DY-10.0000,DZ1.0000"), std::string::npos) << records[2];
    EXPECT_NE(records[4].find(",SD5.0000,"), std::string::npos) << records[4];
    EXPECT_EQ(records[5], "GS,PNP7,N 1000.0000,E 2000.0000,EL300.0000,RO1,PT0,--");
}

// A height the receiver gave without its geoid separation took the
// program's: the raw file says so with the point, in a note (which readers
// of older raw files pass over); a height with the receiver's separation
// writes no such note.
TEST_F(GnssCommands, AHeightWithTheProgramsSeparationIsNotedWithThePoint)
{
    CGnssData record;
    cogo_point_rec point;
    cogo_point_init(&point);
    std::snprintf(point.id, sizeof point.id, "G1");
    CGnssController::GnssShot shot;
    shot.latitude = kLatitude;
    shot.longitude = kLongitude;
    shot.solutionType = 32768;
    for (int byProgram : { 0, 1 }) {
        SCOPED_TRACE(byProgram);
        // Both passes write to the same file, so the lines already there are counted first and
        // only those after them are looked at.
        const size_t before = Written().size();
        shot.separationByProgram = byProgram;
        CGnssController::WriteGnssShotRecords(&point, record, shot);
        const std::vector<std::string> lines = Written();
        std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
        const std::string note = std::string("--") + CGnssController::GeoidByProgramNote();
        const auto noted = std::find(added.begin(), added.end(), note);
        const auto epoch = std::find_if(
            added.begin(), added.end(), [](const std::string& l) { return l.rfind("EP", 0) == 0; });
        // The epoch record must exist before its position is compared with that of the note.
        ASSERT_NE(epoch, added.end());
        if (byProgram == 0) {
            EXPECT_EQ(noted, added.end());
        } else {
            ASSERT_NE(noted, added.end());
            // The note has to stand ahead of the EP record, among the lines this one call wrote.
            EXPECT_LT(noted - added.begin(), epoch - added.begin()) << "the note comes with the point's records";
        }
    }
}

} // namespace kw_c_gnss_controller_commands_test
using namespace kw_c_gnss_controller_commands_test;
