// The radio and L-band set-up: the pages each radio model gets, the radio
// read before and written after, the power lists and the OmniSTAR services.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgRadio.h"

#include <cstring>

namespace kw_cgps_dlg_radio_test {

// Fixture of the radio tests. Each test sets the profile, and the fake receiver where it needs
// one, before RunDialog, since the dialog reads them while opening. The dialog object lives inside
// that one call, so a step copies what it wants out of the controls into the test's own variables,
// and most checks follow after the dialog has closed.
class RadioTest : public GnssDialogTest {
protected:
    void SetUp() override
    {
        GnssDialogTest::SetUp();
        UseModel("Javad Triumph", kGnssRover);
        // A default for the channel and power tests. The L-band tests overwrite it with 32 or 256
        // before they open the dialog, and so get other controls.
        Profile().CorrectionMode = 4;
    }
    // Runs the dialog; `step` runs once the dialog shows (reading the radio
    // runs the wait dialog first), never when it closed at once.
    int RunDialog(const std::function<void(CGPSDlgRadio&)>& step)
    {
        CGPSDlgRadio dlg;
        dlg.SetProfileStore(store);
        // Shared with the queued action, which holds `dlg` by reference. An action that runs after
        // DoModal has returned finds false here and leaves before it touches the dialog.
        auto running = std::make_shared<bool>(true);
        auto attempt = std::make_shared<std::function<void()>>();
        // The closure refers to itself through a weak pointer. Holding itself strongly would make
        // a cycle that is never freed.
        std::weak_ptr<std::function<void()>> weak = attempt;
        *attempt = [&, running, weak] {
            if (!*running)
                return;
            // Not created yet, still hidden, or another dialog such as the wait dialog in front:
            // the step would act on unfilled controls, so the attempt is put off to a later idle
            // pass.
            if (dlg.GetSafeHwnd() == nullptr || !dlg.IsWindowVisible()
                || ActiveDialog<CGPSDlgRadio>() != &dlg) {
                // The queued action now running owns the closure, so the lock succeeds here, and
                // the next action takes over that ownership.
                if (auto again = weak.lock())
                    UiQueueIdleAction([again] { (*again)(); });
                return;
            }
            step(dlg);
            // A step that clicked OK may have closed the dialog already; closing it again would
            // disturb the result that DoModal is about to return.
            if (dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible())
                Close(dlg);
        };
        // Queued before DoModal, because DoModal does not return until the dialog has ended.
        UiQueueIdleAction([attempt] { (*attempt)(); });
        const int result = static_cast<int>(dlg.DoModal());
        *running = false;
        return result;
    }
    // Fills the next free slot and raises the count, so channels are numbered from 0 in the order
    // of the calls: CurrentChannel 1 is the second one added.
    static void AddChannel(RadioRecord& record, const char* name, double hertz)
    {
        RadioChannel& channel = record.Channels[record.ChannelCount++];
        // Copies at most one byte less than the array holds and leaves the last byte as it was. A
        // name that fills the array therefore ends properly only in a record that started zeroed.
        std::strncpy(channel.Name, name, sizeof channel.Name - 1);
        channel.Frequency = hertz;
    }
};

TEST_F(RadioTest, ChannelListsOfTheModelsKeptInTheProfile)
{
    // Model 64 has numbers on both sides of zero: 80 negative ones, zero and 80 positive ones make
    // 161 items. No receiver is connected in this test, so the lists cannot come from one.
    struct Case {
        int model;
        std::string first, last;
        size_t count;
    } cases[] = { { 256, "1", "5", 5 }, { 1024, "1", "16", 16 }, { 64, "-80", "80", 161 }, { 128, "1", "8", 8 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Profile().RadioModel = c.model;
        std::vector<std::string> items;
        int layout = 0;
        RunDialog([&](CGPSDlgRadio& d) {
            items = Items(d.GetList(CGPSDlgRadio::IDC_CHANNEL));
            layout = d.GetButtonLayout();
        });
        // Fatal, because front() and back() on an empty list would be undefined.
        ASSERT_EQ(items.size(), c.count);
        EXPECT_EQ(items.front(), c.first);
        EXPECT_EQ(items.back(), c.last);
        EXPECT_EQ(layout, 2); // one bottom button: nothing to send
    }
    // Topcon FH: channel 3 goes into the profile at once.
    Profile().RadioModel = 256;
    // No button is clicked after the choice, so the profile can have the 3 only from the selection
    // itself.
    RunDialog([&](CGPSDlgRadio& d) { Pick(d, d.GetList(CGPSDlgRadio::IDC_CHANNEL), 3); });
    EXPECT_EQ(Profile().RadioChannel, 3);
}

TEST_F(RadioTest, ALiveRadioIsReadFromTheReceiverAndNeedsOne)
{
    // This model needs a connected receiver, unlike those of the test above, which open without
    // one.
    Profile().RadioModel = 2048;
    // Without a receiver the dialog says so and closes at once.
    EXPECT_EQ(RunDialog([](CGPSDlgRadio&) {}), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Radio Setup");

    FakeReceiver* receiver = Connect();
    AddChannel(receiver->radio, "CH1", 450125000.0);
    AddChannel(receiver->radio, "CH2", 451500000.0);
    // Counted from 0, so the second channel, CH2, must come up selected.
    receiver->radio.CurrentChannel = 1;
    std::vector<std::string> items;
    std::string selected;
    RunDialog([&](CGPSDlgRadio& d) {
        items = Items(d.GetList(CGPSDlgRadio::IDC_CHANNEL));
        selected = std::string(d.GetList(CGPSDlgRadio::IDC_CHANNEL).GetSelectedText());
    });
    // The record holds hertz and the list shows megahertz with five decimals: 450125000 becomes
    // 450.12500.
    EXPECT_EQ(items, (std::vector<std::string> { "CH1 - 450.12500 MHz", "CH2 - 451.50000 MHz" }));
    EXPECT_EQ(selected, "CH2 - 451.50000 MHz");
    // Just the read made while opening. Closing without OK adds no 4, the call that a send leaves
    // in the log.
    EXPECT_EQ(receiver->calls, std::vector<int> { 3 });
}

TEST_F(RadioTest, AnUnpluggedReceiverWhileReadingClosesTheDialogWithTheJobsMessage)
{
    Profile().RadioModel = 8;
    FakeReceiver* receiver = Connect();
    // Set before the dialog runs, because the read that has to fail happens while it opens.
    receiver->answer = Answer::Fails;
    EXPECT_EQ(RunDialog([](CGPSDlgRadio&) {}), IDCANCEL);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Modem initialization failed. Please try again.");
}

TEST_F(RadioTest, OkSendsTheRecordAndAFailedSendKeepsTheDialogOpen)
{
    Profile().RadioModel = 2;
    FakeReceiver* receiver = Connect();
    AddChannel(receiver->radio, "0", 0);
    AddChannel(receiver->radio, "1", 0);
    bool openAfterFailure = false;
    // Both clicks go through SendMessage, which returns after the click has been handled. The
    // receiver's answer can thus be switched between them, and the visibility read in between
    // belongs to the failed send.
    EXPECT_EQ(RunDialog([&](CGPSDlgRadio& d) {
        Pick(d, d.GetList(CGPSDlgRadio::IDC_CHANNEL), 1);
        Pick(d, d.GetList(CGPSDlgRadio::IDC_SQUELCH), 2);
        receiver->answer = Answer::Fails;
        d.GetButton1()->SendMessage(BM_CLICK);
        openAfterFailure = d.IsWindowVisible() != 0;
        receiver->answer = Answer::Succeeds;
        // This send succeeds and the dialog ends itself with IDOK, so RunDialog finds it gone and
        // does not close it.
        d.GetButton1()->SendMessage(BM_CLICK);
    }),
        IDOK);
    EXPECT_TRUE(openAfterFailure);
    // The driver releases the link after the failed write.
    EXPECT_EQ(receiver->calls, (std::vector<int> { 3, 4, 10, 4 }));
    EXPECT_EQ(receiver->sent.CurrentChannel, 1);
    // The squelch choice travels in SettingA of the record.
    EXPECT_EQ(receiver->sent.SettingA, 2);
    EXPECT_EQ(Profile().RadioChannel, 1);
}

// The list offers the powers of the radio's range, and shows the power the
// radio reported, listed or not: a Satelline that takes both 10 mW and
// 10 W, at 500 mW, shows 500 mW, and offers the 1-2-5 steps between (never
// a share of the range such as 2008 mW); choosing 2 W sends 2000 mW.
TEST_F(RadioTest, PowerListsFollowTheRadiosRangeAndShowItsPower)
{
    Profile().RadioModel = 8;
    // Both ends of the range are offered, and a reported power that is no step is sorted in: 140
    // lands between 100 and 200, 900 between 500 mW and 1 W. From 1000 mW on the text changes to
    // watts. Equal ends give one item, and a lower end of 0 gives an empty list with nothing
    // selected, although the radio reports 500.
    struct Case {
        int low, high, power;
        std::vector<std::string> items;
        std::string selected;
    } cases[] = {
        { 10, 10000, 500,
            { "10 mW", "20 mW", "50 mW", "100 mW", "200 mW", "500 mW", "1 W", "2 W", "5 W", "10 W" }, "500 mW" },
        { 50, 300, 140, { "50 mW", "100 mW", "140 mW", "200 mW", "300 mW" }, "140 mW" },
        { 100, 1000, 900, { "100 mW", "250 mW", "500 mW", "900 mW", "1 W" }, "900 mW" },
        { 1000, 10000, 2000, { "1 W", "2 W", "5 W", "10 W" }, "2 W" },
        { 1000, 1000, 1000, { "1 W" }, "1 W" },
        { 0, 1000, 500, {}, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        // A new connection for each case, with `receiver` fetched again, so that no range or power
        // is carried over from the case before.
        app->GetGnssController()->Disconnect();
        FakeReceiver* receiver = Connect();
        receiver->radio.PowerMin = c.low;
        receiver->radio.PowerMax = c.high;
        receiver->radio.Power = c.power;
        std::vector<std::string> items;
        std::string selected;
        RunDialog([&](CGPSDlgRadio& d) {
            items = Items(d.GetList(CGPSDlgRadio::IDC_POWER));
            selected = std::string(d.GetList(CGPSDlgRadio::IDC_POWER).GetSelectedText());
        });
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(selected, c.selected);
    }

    app->GetGnssController()->Disconnect();
    FakeReceiver* receiver = Connect();
    receiver->radio.PowerMin = 10;
    receiver->radio.PowerMax = 10000;
    receiver->radio.Power = 500;
    EXPECT_EQ(RunDialog([&](CGPSDlgRadio& d) {
        // Pick goes by the item's value, here in milliwatts, not by its row: the list has ten
        // rows, and 2000 is the value behind "2 W".
        Pick(d, d.GetList(CGPSDlgRadio::IDC_POWER), 2000);
        d.GetButton1()->SendMessage(BM_CLICK);
    }),
        IDOK);
    EXPECT_EQ(receiver->sent.Power, 2000);
}

TEST_F(RadioTest, CdgpsFrequencyIsMegahertzInTheProfileAndHertzInTheRecord)
{
    Profile().CorrectionMode = 256;
    Profile().RadioFrequency = 1545.0;
    std::string shown;
    double record = 0;
    RunDialog([&](CGPSDlgRadio& d) {
        // One entry has three results: the profile keeps 1547.5, the record gets 1547.5 times
        // 1000000, that is 1547500000, and the box is rewritten with five decimals and the unit.
        Type(d, d.GetFrequencyBox(), "1547.5", CGPSDlgRadio::IDC_FREQUENCY);
        shown = Text(d.GetFrequencyBox());
        record = d.GetRecord().CurrentFrequency;
    });
    EXPECT_DOUBLE_EQ(Profile().RadioFrequency, 1547.5);
    EXPECT_DOUBLE_EQ(record, 1547500000.0);
    EXPECT_EQ(shown, "1547.50000 MHz");
}

TEST_F(RadioTest, OmnistarBoxesEachKeepTheirOwnServiceBit)
{
    UseModel("Novatel ProPak-LB", kGnssRover);
    Profile().CorrectionMode = 32;
    const unsigned services = store->GetCurrentProfile()->Model.LbandServices;
    // Both service bits, 2 and 4, must be there. With one missing the dialog could not show that
    // clearing one box leaves the other alone.
    ASSERT_EQ(services & 6u, 6u) << "a model with both services";
    Profile().OmniStarMode = 6;
    FakeReceiver* receiver = Connect();
    // The frequency in the radio's record picks the beam: 1535137500 Hz is the entry named
    // 1535.1375 MHz.
    receiver->radio.CurrentFrequency = 1535137500.0;
    std::string beam;
    int afterHp = -1;
    int afterVbs = -1;
    RunDialog([&](CGPSDlgRadio& d) {
        beam = std::string(d.GetList(CGPSDlgRadio::IDC_SATELLITE).GetSelectedText());
        auto* hp = static_cast<CButton*>(d.GetDlgItem(CGPSDlgRadio::IDC_HP));
        // SetCheck changes the box without notifying the dialog, so the click message is sent by
        // hand after it.
        hp->SetCheck(BST_UNCHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRadio::IDC_HP, BN_CLICKED), 0);
        afterHp = Profile().OmniStarMode;
        auto* vbs = static_cast<CButton*>(d.GetDlgItem(CGPSDlgRadio::IDC_VBS));
        vbs->SetCheck(BST_UNCHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CGPSDlgRadio::IDC_VBS, BN_CLICKED), 0);
        afterVbs = Profile().OmniStarMode;
    });
    EXPECT_EQ(beam, "1535.1375 MHz (AM-SAT)");
    // Clearing HP takes 4 out of 6 and leaves 2; clearing VBS then takes 2 and leaves 0.
    EXPECT_EQ(afterHp, 2); // VBS still checked and still on
    EXPECT_EQ(afterVbs, 0);
}

TEST_F(RadioTest, OmnistarWithVbsOnlyChecksAndLocksIt)
{
    UseModel("Hemisphere Crescent", kGnssRover);
    Profile().CorrectionMode = 32;
    Profile().OmniStarMode = 0;
    Connect();
    // Each starts as the opposite of what is expected, so a step that never ran fails the test.
    bool checked = false, enabled = true, hpShown = true;
    RunDialog([&](CGPSDlgRadio& d) {
        auto* vbs = static_cast<CButton*>(d.GetDlgItem(CGPSDlgRadio::IDC_VBS));
        checked = vbs->GetCheck() == BST_CHECKED;
        enabled = vbs->IsWindowEnabled() != 0;
        hpShown = d.GetDlgItem(CGPSDlgRadio::IDC_HP)->IsWindowVisible() != 0;
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(hpShown);
    // The profile began at 0 and nothing was clicked: opening the dialog turned the one service
    // on.
    EXPECT_EQ(Profile().OmniStarMode, 2);
}

TEST_F(RadioTest, RendersForEveryScreen)
{
    // The modes and radios are chosen to bring up different pages: two channel radios under mode
    // 4, then the L-band modes 256 and 32.
    struct Case {
        const char* name;
        const char* model;
        int kind;
        int mode;
        int radio;
    } cases[] = { { "radio_nmea", "NMEA", kGnssRover, 4, 256 },
        { "radio_javad_ref", "Javad Triumph", kGnssReference, 4, 2 },
        { "radio_trimble", "Trimble 5800/R8", kGnssRover, 256, 0 },
        { "radio_oem4", "Novatel OEM4", kGnssRover, 32, 0 } };
    for (const Case& c : cases) {
        UseModel(c.model, c.kind);
        Profile().CorrectionMode = c.mode;
        Profile().RadioModel = c.radio;
        app->GetGnssController()->Disconnect();
        FakeReceiver* receiver = Connect();
        AddChannel(receiver->radio, "0", 0);
        AddChannel(receiver->radio, "1", 0);
        receiver->radio.CurrentFrequency = 1557845000.0;
        // A new dialog is built for every call, with its step queued before DoModal blocks.
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgRadio dlg;
            dlg.SetProfileStore(store);
            RunSteps({ [&] { inside(dlg); } });
            return static_cast<int>(dlg.DoModal());
        });
    }
}

} // namespace kw_cgps_dlg_radio_test
using namespace kw_cgps_dlg_radio_test;
