// The correction link dialog: what each model offers, the jobs it runs on
// a driver double that succeeds, fails or never answers, and the NTRIP
// caster menu.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgLinkConfig.h"
#include "shell/MenuDlg.h"

namespace kw_cgps_dlg_link_config_test {

// Checks which lists, buttons and driver jobs the correction link dialog gives for a receiver
// model and a stored profile. A test chooses the model and kind, fills Profile(), connects a
// receiver double if it needs one, and then runs the dialog modally with a step that reads or
// drives its controls. The step copies what it sees into locals, because the dialog object is gone
// once RunDialog returns. Afterwards the test compares those locals, the profile, the message
// boxes and the double's list of calls, where 10 appears when a link is removed or a failed one is
// released.
class LinkConfigTest : public GnssDialogTest {
protected:
    // Runs the dialog with `step`; the step may end it, else Cancel does.
    int RunDialog(const std::function<void(CGPSDlgLinkConfig&)>& step)
    {
        // Declared before the step is queued, so the reference the step captures stays valid until
        // DoModal returns.
        CGPSDlgLinkConfig dlg;
        // Queued before DoModal, which blocks until the dialog ends; a step placed after it would
        // find no dialog to act on.
        RunSteps({ [&] {
            step(dlg);
            // A step that ended the dialog itself, such as a Connect that succeeds, must keep its
            // own result, so only a window that is still up is closed.
            if (dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible())
                Close(dlg);
        } });
        return static_cast<int>(dlg.DoModal());
    }
    static bool Enabled(CGPSDlgLinkConfig& d, UINT id) { return d.GetList(id).IsWindowEnabled() != 0; }
};

TEST_F(LinkConfigTest, SbasOnAHemisphereDisablesSetupPortAndLineSettings)
{
    UseModel("Hemisphere Crescent", kGnssRover);
    Profile().CorrectionMode = 16;
    std::vector<std::string> devices, formats;
    // The flags start as true, the opposite of what is expected, so a step that never ran fails
    // the test.
    bool setup = true, port = true, baud = true, parity = true, flow = true;
    RunDialog([&](CGPSDlgLinkConfig& d) {
        devices = Items(d.GetList(CGPSDlgLinkConfig::IDC_DEVICE));
        formats = Items(d.GetList(CGPSDlgLinkConfig::IDC_FORMAT));
        setup = d.GetDlgItem(CGPSDlgLinkConfig::IDC_SETUP)->IsWindowEnabled() != 0;
        port = Enabled(d, CGPSDlgLinkConfig::IDC_PORT);
        baud = Enabled(d, CGPSDlgLinkConfig::IDC_BAUD);
        parity = Enabled(d, CGPSDlgLinkConfig::IDC_PARITY);
        flow = Enabled(d, CGPSDlgLinkConfig::IDC_FLOW);
    });
    EXPECT_EQ(devices, (std::vector<std::string> { "None", "SBAS", "OmniSTAR" }));
    EXPECT_TRUE(formats.empty());
    // One enabled control makes the whole expression true, so all five must be disabled.
    EXPECT_FALSE(setup || port || baud || parity || flow);
}

TEST_F(LinkConfigTest, TrimbleFormatsDifferForRoverAndReference)
{
    struct Case {
        int kind;
        std::vector<std::string> formats;
    } cases[] = { { kGnssRover, { "RTCM 2", "CMR/CMR+" } }, { kGnssReference, { "RTCM 2", "CMR", "CMR+" } } };
    // The rover gets one merged CMR entry, while the reference must choose between CMR and CMR+.
    for (const Case& c : cases) {
        UseModel("Trimble 5800/R8", c.kind);
        Profile().CorrectionMode = 4;
        Profile().RadioModel = 1024;
        std::vector<std::string> formats;
        std::string device;
        RunDialog([&](CGPSDlgLinkConfig& d) {
            formats = Items(d.GetList(CGPSDlgLinkConfig::IDC_FORMAT));
            device = std::string(d.GetList(CGPSDlgLinkConfig::IDC_DEVICE).GetSelectedText());
        });
        EXPECT_EQ(formats, c.formats);
        // With mode 4, radio model 1024 preselects this device for both kinds.
        EXPECT_EQ(device, "Trimble Radio");
    }
}

TEST_F(LinkConfigTest, AltusInternalDeviceKeepsThePortButGreysTheLineSettings)
{
    UseModel("Altus APS-3", kGnssRover);
    Profile().CorrectionMode = 8;
    Profile().CorrectionPort = 2;
    // Both start opposite to the expected outcome: the port must be found enabled and the line
    // settings disabled.
    bool port = false, others = true;
    std::string portText;
    RunDialog([&](CGPSDlgLinkConfig& d) {
        port = Enabled(d, CGPSDlgLinkConfig::IDC_PORT);
        portText = std::string(d.GetList(CGPSDlgLinkConfig::IDC_PORT).GetSelectedText());
        others = Enabled(d, CGPSDlgLinkConfig::IDC_BAUD) || Enabled(d, CGPSDlgLinkConfig::IDC_PARITY)
            || Enabled(d, CGPSDlgLinkConfig::IDC_DATABITS) || Enabled(d, CGPSDlgLinkConfig::IDC_STOPBITS)
            || Enabled(d, CGPSDlgLinkConfig::IDC_FLOW);
    });
    EXPECT_TRUE(port);
    // The stored port 2 is shown by this name rather than by a number.
    EXPECT_EQ(portText, "Internal Device");
    EXPECT_FALSE(others);
}

TEST_F(LinkConfigTest, ReferenceRtcm2ShowsTheDetailAndPickingItAgainResetsToRtk)
{
    UseModel("Javad Triumph", kGnssReference);
    Profile().CorrectionMode = 4;
    Profile().RadioModel = 2;
    // This 7 is the value behind the RTCM 2 entry, the same one picked from the format list below.
    // The detail stored next to it is 6, which the dialog shows as "DGPS".
    Profile().CorrectionType = 7;
    Profile().CorrectionRTCMVersion = 6;
    bool shown = false;
    std::string before, after;
    RunDialog([&](CGPSDlgLinkConfig& d) {
        shown = d.GetList(CGPSDlgLinkConfig::IDC_RTCM).IsWindowVisible() != 0;
        before = std::string(d.GetList(CGPSDlgLinkConfig::IDC_RTCM).GetSelectedText());
        // Pick takes the entry's value, not its index. The format is already 7, yet picking it
        // counts as a fresh choice and puts the detail back to its default.
        Pick(d, d.GetList(CGPSDlgLinkConfig::IDC_FORMAT), 7);
        after = std::string(d.GetList(CGPSDlgLinkConfig::IDC_RTCM).GetSelectedText());
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(before, "DGPS");
    EXPECT_EQ(after, "RTK");
    // The detail went from 6 to 5 in the profile itself, although the dialog was closed without
    // being accepted.
    EXPECT_EQ(Profile().CorrectionRTCMVersion, 5);
}

TEST_F(LinkConfigTest, ConnectRunsTheLinkJobAndClosesOnlyOnSuccess)
{
    UseModel("Javad Triumph", kGnssRover);
    Profile().CorrectionMode = 4;
    Profile().RadioModel = 2;
    struct Case {
        const char* what;
        Answer answer;
        int result;
        bool configured;
        std::vector<std::string> messages;
    } cases[] = {
        { "succeeds", Answer::Succeeds, IDOK, true, {} },
        { "fails", Answer::Fails, IDCANCEL, false, { "Modem initialization failed. Please try again." } },
        { "never answers", Answer::NeverAnswers, IDCANCEL, false,
            { "Modem initialization failed. Please try again." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeReceiver* receiver = Connect();
        receiver->answer = c.answer;
        // The box list belongs to the fixture, so it is emptied to keep one case's message out of
        // the next.
        boxes.shown.clear();
        // The double's time-out passes in real time.
        UiSetManualClock(c.answer != Answer::NeverAnswers);
        // On success the click ends the dialog with IDOK and RunDialog leaves it alone. In the
        // other two cases the dialog is still up after the click, and the helper's Close gives
        // IDCANCEL.
        const int result = RunDialog([&](CGPSDlgLinkConfig& d) { d.GetButton1()->SendMessage(BM_CLICK); });
        EXPECT_EQ(result, c.result);
        // The rover link through job 2; the driver releases a failed one.
        const std::vector<int> jobs = c.configured ? std::vector<int> { 1 } : std::vector<int> { 1, 10 };
        EXPECT_EQ(receiver->calls, jobs);
        EXPECT_EQ(receiver->IsLinkConfigured() == 1, c.configured);
        std::vector<std::string> messages;
        for (const ShownBox& box : boxes.shown)
            messages.push_back(box.text);
        // A refused link and a time-out give the crew the same single message.
        EXPECT_EQ(messages, c.messages);
        // The case that never answers switched to real time, so the manual clock is restored
        // before anything else runs.
        UiSetManualClock(true);
        app->GetGnssController()->Disconnect();
    }
}

TEST_F(LinkConfigTest, ASettingChangedWhileLinkedRemovesTheLinkFirst)
{
    UseModel("Javad Triumph", kGnssRover);
    Profile().CorrectionMode = 4;
    Profile().RadioModel = 2;
    Profile().CorrectionBaud = 9600;
    FakeReceiver* receiver = Connect();
    // Marks the double as linked without running a job, so its call list holds only what the
    // dialog itself causes.
    receiver->SetLinkConfigured(1);
    std::string button;
    RunDialog([&](CGPSDlgLinkConfig& d) {
        // Mode 0 means the button offers Disconnect. It is read before the pick, because the
        // change of baud rate removes the link.
        button = d.IsConnectMode() == 0 ? "Disconnect" : "Connect";
        Pick(d, d.GetList(CGPSDlgLinkConfig::IDC_BAUD), 38400);
    });
    EXPECT_EQ(button, "Disconnect");
    // The link is removed once and not set up again with the new rate; the crew has to connect
    // again.
    EXPECT_EQ(receiver->calls, std::vector<int> { 10 });
    // The new rate is kept even though the dialog ends by Close.
    EXPECT_EQ(Profile().CorrectionBaud, 38400);
}

TEST_F(LinkConfigTest, ALinkedBaseStaysLinkedUnlessASettingReallyChanges)
{
    // The APS-3 offers one RTCM 2 content, RTK with DGPS: its list of one
    // item tells the dialog about it as it opens. On a base whose profile
    // already holds it nothing changes (the crew opens the dialog after each
    // new reference position); one that held RTK alone is changed.
    struct Case {
        const char* what;
        int content;
        std::vector<int> jobs;
    } cases[] = {
        { "content already held", 7, {} },
        { "content changed to the one offered", 5, { 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseModel("Altus APS-3", kGnssReference);
        Profile().CorrectionMode = 2;
        Profile().CorrectionPort = 1;
        Profile().CorrectionBaud = 9600;
        Profile().CorrectionType = 7;
        // The first case stores 7, the content on offer, so opening changes nothing. The second
        // stores 5, which the one-item list turns into 7, and that counts as a change.
        Profile().CorrectionRTCMVersion = c.content;
        FakeReceiver* receiver = Connect();
        receiver->SetLinkConfigured(1);
        // The crew picks the baud rate the link already runs at.
        RunDialog([&](CGPSDlgLinkConfig& d) { Pick(d, d.GetList(CGPSDlgLinkConfig::IDC_BAUD), 9600); });
        // Picking 9600 over 9600 must add no job, so the single 10 in the second case comes from
        // the changed content.
        EXPECT_EQ(receiver->calls, c.jobs);
        // No jobs means the link is still configured; a job 10 means it is gone.
        EXPECT_EQ(receiver->IsLinkConfigured() == 1, c.jobs.empty());
        EXPECT_EQ(Profile().CorrectionRTCMVersion, 7);
        app->GetGnssController()->Disconnect();
    }
}

TEST_F(LinkConfigTest, DisconnectRemovesAConfiguredLinkAndStaysOpen)
{
    UseModel("Javad Triumph", kGnssRover);
    Profile().CorrectionMode = 8;
    FakeReceiver* receiver = Connect();
    receiver->SetLinkConfigured(1);
    // Neither value is a mode the dialog reports here, so a step that did not run cannot pass as 0
    // or 1.
    int before = -1, after = -1;
    bool open = false;
    const int result = RunDialog([&](CGPSDlgLinkConfig& d) {
        before = d.IsConnectMode();
        d.GetButton1()->SendMessage(BM_CLICK);
        after = d.IsConnectMode();
        open = d.IsWindowVisible() != 0;
    });
    EXPECT_EQ(before, 0);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(open);
    // The result comes from the helper's Close, not from the button: removing the link leaves the
    // dialog open, now offering Connect.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(receiver->calls, std::vector<int> { 10 });
    EXPECT_EQ(receiver->IsLinkConfigured(), 0);
}

TEST_F(LinkConfigTest, AReferenceWithoutPositionShowsDisconnectWhichRemovesNothing)
{
    UseModel("Javad Triumph", kGnssReference);
    Profile().CorrectionMode = 4;
    Profile().RadioModel = 2;
    // Unlike the test above, the double is not marked as linked, yet the dialog still starts in
    // mode 0.
    FakeReceiver* receiver = Connect();
    int mode = -1;
    bool open = false;
    const int result = RunDialog([&](CGPSDlgLinkConfig& d) {
        mode = d.IsConnectMode();
        d.GetButton1()->SendMessage(BM_CLICK);
        open = d.IsWindowVisible() != 0;
    });
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(open);
    EXPECT_EQ(result, IDCANCEL);
    // The button shows Disconnect, but with no link configured a click sends the driver nothing.
    EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(LinkConfigTest, ConnectWithoutAReceiverSaysSoAndStaysOpen)
{
    UseModel("Javad Triumph", kGnssRover);
    Profile().CorrectionMode = 4;
    // No receiver was connected, so the click can only raise a message, and the helper then closes
    // the dialog.
    const int result = RunDialog([&](CGPSDlgLinkConfig& d) { d.GetButton1()->SendMessage(BM_CLICK); });
    EXPECT_EQ(result, IDCANCEL);
    // Must be an ASSERT: the next line reads the first box, which does not exist if none was
    // shown.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Link Configure");
}

TEST_F(LinkConfigTest, NtripOffersTheStoredMountpointAndRefusesAnUnsafeName)
{
    UseModel("Javad Triumph", kGnssRover);
    Profile().CorrectionMode = 8;
    // Correction mode 8 together with mobile mode 8 is the pair that brings up the caster menu on
    // Connect.
    Profile().MobileMode = 8;
    struct Case {
        const char* name;
        // Whether the name may go to the receiver. A slash, a double quote or a carriage return is
        // enough to have it refused.
        bool sent;
    } cases[] = { { "RTCM3_NEAR-1.x", true }, { "BAD/NAME", false }, { "a\"b", false }, { "cr\rlf", false } };
    // Has to outlive the list of cases, because the case below keeps only a pointer into this
    // string.
    const std::string overlong(150, 'm');
    const Case longCase { overlong.c_str(), true };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(longCase);
    for (const Case& c : all) {
        // Cut to 20 characters so that the name of 150 does not flood the trace.
        SCOPED_TRACE(std::string(c.name).substr(0, 20));
        GnssSetText(Profile().NTRIPMountpoint, c.name);
        // The profile keeps 99 characters of a longer name.
        const std::string kept = std::string(c.name).substr(0, sizeof Profile().NTRIPMountpoint - 1);
        FakeReceiver* receiver = Connect();
        boxes.shown.clear();
        std::vector<std::string> entries;
        CGPSDlgLinkConfig dlg;
        RunSteps({ [&] {
            // Set up before the click, because SendMessage returns only when the click has been
            // handled, and the menu has to be answered during that time.
            WhenActive<CMenuDlg>([&](CMenuDlg& menu) {
                // Holds the menu's caption only. It stays empty if no menu opens, which the
                // comparison below then reports.
                entries = { std::string(menu.GetCaption()) };
                menu.PickEntry(0);
            });
            dlg.GetButton1()->SendMessage(BM_CLICK);
            if (dlg.GetSafeHwnd() != nullptr && dlg.IsWindowVisible())
                Close(dlg);
        } });
        const int result = static_cast<int>(dlg.DoModal());
        EXPECT_EQ(entries, std::vector<std::string> { "NTRIP Caster Options" });
        EXPECT_EQ(result, c.sent ? IDOK : IDCANCEL);
        // For the name of 150 characters this is 99 times "m": it is shortened by the profile and
        // then sent, not refused. A refused name leaves the double's mountpoint empty.
        EXPECT_EQ(receiver->mountpoint, c.sent ? kept : std::string());
        EXPECT_EQ(boxes.shown.size(), c.sent ? 0u : 1u);
        app->GetGnssController()->Disconnect();
    }
}

TEST_F(LinkConfigTest, RendersForEveryScreen)
{
    struct Case {
        const char* name;
        const char* model;
        int kind;
        int mode;
        int radio;
    } cases[] = { { "link_nmea", "NMEA", kGnssRover, 1, 0 },
        { "link_javad_ref", "Javad Triumph", kGnssReference, 4, 2 },
        { "link_trimble", "Trimble 5800/R8", kGnssRover, 4, 1024 },
        { "link_oem4", "Novatel OEM4", kGnssRover, 8, 0 } };
    for (const Case& c : cases) {
        UseModel(c.model, c.kind);
        Profile().CorrectionMode = c.mode;
        Profile().RadioModel = c.radio;
        Profile().CorrectionType = 7;
        // The profile is filled first, since every dialog is built inside this callback and reads
        // its settings from there.
        RenderSizes(c.name, [&](std::function<void(CXGDialog&)> inside) {
            CGPSDlgLinkConfig dlg;
            RunSteps({ [&] { inside(dlg); } });
            return static_cast<int>(dlg.DoModal());
        });
    }
}

} // namespace kw_cgps_dlg_link_config_test
using namespace kw_cgps_dlg_link_config_test;
