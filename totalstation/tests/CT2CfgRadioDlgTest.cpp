// The radio configuration dialog, and the radio link's start against the
// fake instrument playing the radio: the internal radio's channel
// registers, the AP-L1A's channel, the robotic Topcon through its remote
// control, and the controllers whose radio this program cannot power.
#include "T2FakeInstrument.h"
#include "T2PageTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "gnss/CGPSSerial.h"
#include "platform/sync/SyncClock.h"
#include "totalstation/CT2CfgRadioDlg.h"

using namespace t2test;

namespace kw_ct2_cfg_radio_dlg_test {

// Two fixtures drive the same four settings from opposite ends. T2RadioPage opens the dialog
// through Run, whose lambda works the controls while the page is up, and then reads the profile
// and the connection state. T2RadioLink writes the settings straight into an instrument's profile,
// connects, and searches the bytes the fake device received for the commands and their order. A
// test therefore sets the model, the settings and the fake's answers first and connects last.
class T2RadioPage : public T2PageFixture<CT2CfgRadioDlg> {
protected:
    // Returns a copy: call it again after Run to see what the page stored, and write through
    // Profile().Radio instead.
    T2RadioSettings Radio() { return Profile().Radio; }
};

TEST_F(T2RadioPage, EachModelOffersItsConnections)
{
    // The captions are listed in the order of the option buttons, hidden ones left out, so a wrong
    // caption, a wrong order and an extra button all fail the comparison.
    struct Case {
        uint32_t code;
        std::vector<std::string> shown;
    } cases[] = { { 0x20001, { "Direct", "RC", "SS Wireless" } }, { 0x20008, { "Direct", "Radio" } },
        { 0x80001, { "Direct", "Radio" } }, { 0x40001, { "Direct" } } };
    for (const Case& c : cases) {
        UseModel(c.code);
        std::vector<std::string> shown;
        bool firstChecked = false;
        Run([&](CT2CfgRadioDlg& d) {
            for (UINT id : { CT2CfgRadioDlg::IDC_OPTION1, CT2CfgRadioDlg::IDC_OPTION2,
                     CT2CfgRadioDlg::IDC_OPTION3, CT2CfgRadioDlg::IDC_OPTION4 })
                if (Shown(d, id))
                    shown.push_back(ItemText(d, id));
            firstChecked = Checked(d, CT2CfgRadioDlg::IDC_OPTION1);
        });
        EXPECT_EQ(shown, c.shown) << std::hex << c.code;
        // No case sets a connection, so the profile's starting value must check the first option
        // for each model.
        EXPECT_TRUE(firstChecked);
    }
}

TEST_F(T2RadioPage, ChoosingAConnectionStoresItAndDisconnects)
{
    // The link has to be up beforehand, or finding it down afterwards would prove nothing about
    // the click.
    ConnectAs(0x20008);
    bool checked = false;
    std::vector<std::string> channels;
    Run([&](CT2CfgRadioDlg& d) {
        Click(d, CT2CfgRadioDlg::IDC_OPTION2);
        checked = Checked(d, CT2CfgRadioDlg::IDC_OPTION2) && !Checked(d, CT2CfgRadioDlg::IDC_OPTION1);
        channels = Items(d.GetList(CT2CfgRadioDlg::IDC_CHANNEL));
    });
    // The stored number is not the button's position: the second option stores 2 on this model but
    // 3 on 0x20001, whose third option stores 6.
    EXPECT_EQ(Radio().RadioConnection, 2);
    EXPECT_TRUE(checked);
    EXPECT_EQ(t2->IsConnected(), 0);
    // Asserted, not expected, because the next line indexes the list. Its entry 10 reads "A": this
    // radio's channels are shown as hexadecimal digits.
    ASSERT_EQ(channels.size(), 16u);
    EXPECT_EQ(channels[10], "A");

    ConnectAs(0x20001);
    Run([&](CT2CfgRadioDlg& d) { Click(d, CT2CfgRadioDlg::IDC_OPTION3); });
    EXPECT_EQ(Radio().RadioConnection, 6);
    ConnectAs(0x20001);
    Run([&](CT2CfgRadioDlg& d) { Click(d, CT2CfgRadioDlg::IDC_OPTION2); });
    EXPECT_EQ(Radio().RadioConnection, 3);
}

TEST_F(T2RadioPage, ChangingOnlyTheChannelKeepsTheConnection)
{
    ConnectAs(0x20001);
    // Written straight to the profile, past the page, so the connection is still up when the page
    // opens.
    Profile().Radio = { 6, 5, 0, 0 };
    std::vector<std::string> channels;
    std::string selected;
    Run([&](CT2CfgRadioDlg& d) {
        channels = Items(d.GetList(CT2CfgRadioDlg::IDC_CHANNEL));
        selected = Selected(d.GetList(CT2CfgRadioDlg::IDC_CHANNEL));
        Pick(d, CT2CfgRadioDlg::IDC_CHANNEL, 11);
    });
    EXPECT_EQ(channels.size(), 20u);
    EXPECT_EQ(selected, "5");
    EXPECT_EQ(Radio().RadioChannel, 11);
    EXPECT_EQ(t2->IsConnected(), 1);
}

TEST_F(T2RadioPage, TheRobotShowsChannelAndBothAddresses)
{
    UseModel(0x80001);
    // The order is connection, channel, station address, remote address, as the three selections
    // below confirm.
    Profile().Radio = { 2, 3, 17, 42 };
    std::string channel, station, remote;
    size_t stations = 0;
    Run([&](CT2CfgRadioDlg& d) {
        channel = Selected(d.GetList(CT2CfgRadioDlg::IDC_CHANNEL));
        station = Selected(d.GetList(CT2CfgRadioDlg::IDC_STATION));
        remote = Selected(d.GetList(CT2CfgRadioDlg::IDC_REMOTE));
        stations = Items(d.GetList(CT2CfgRadioDlg::IDC_STATION)).size();
        // 99 is the highest address the link accepts; the modem test at the end is refused with
        // 100.
        Pick(d, CT2CfgRadioDlg::IDC_REMOTE, 99);
    });
    EXPECT_EQ(channel, "3");
    EXPECT_EQ(station, "17");
    EXPECT_EQ(remote, "42");
    EXPECT_EQ(stations, 100u);
    EXPECT_EQ(Radio().RadioAddressRemote, 99);
}

TEST_F(T2RadioPage, ValuesOutsideTheListsSelectNothingAndChangeNothing)
{
    UseModel(0x80001);
    Profile().Radio = { 2, 300, -4, 1000 };
    std::string channel, station;
    Run([&](CT2CfgRadioDlg& d) {
        channel = Selected(d.GetList(CT2CfgRadioDlg::IDC_CHANNEL));
        station = Selected(d.GetList(CT2CfgRadioDlg::IDC_STATION));
    });
    EXPECT_EQ(channel, "");
    EXPECT_EQ(station, "");
    // Opening and closing the page writes nothing back, so a channel that no entry matches
    // survives unchanged.
    EXPECT_EQ(Radio().RadioChannel, 300);
}

// ---- the link's start on the fake instrument ----

// The robotic Topcons answer the status thread's poll.
// An instrument on a controller whose internal radio is powered (the test
// stands in for the controller's power-up).
class PoweredInstrument : public CT2Instrument {
public:
    // With 1 returned, Connect goes on to the radio's registers; the plain instrument fails before
    // that point.
    int PowerInternalRadio() override { return 1; }
};

// Both instruments are declared after the fake, so they are destroyed before the device they talk
// to. TearDown disconnects both whichever one a test used; tests with a device local to a loop
// disconnect inside the loop, while that device still exists.
class T2RadioLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        boxes.Install(0);
        powered.SetShowWaitWindows(0);
        plain.SetShowWaitWindows(0);
    }
    void TearDown() override
    {
        powered.Disconnect();
        plain.Disconnect();
        boxes.Restore();
    }
    // The robotic Topcon's answers to what connecting sends.
    void RoboticRules()
    {
        AnswerRoboticConnection(fake);
        fake.Answer("\x03", "006\x03");
    }
    // Where `part` stands in what the fake received (npos when missing).
    size_t At(const std::string& part) { return fake.Received().find(part); }
    // Connects as the crew does: a model that reads its tilt opens the
    // level dialog, which is closed as the crew closes it.
    static int Connect(CT2Instrument& instrument)
    {
        if (instrument.HasTiltRead())
            CloseLevelDialogOnConnect();
        return instrument.Connect();
    }

    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    PoweredInstrument powered;
    CT2Instrument plain;
};

TEST_F(T2RadioLink, SsWirelessProgramsTheChannelRegistersBeforeTheTest)
{
    // The channel goes out as two hexadecimal digits, so 11 becomes 0B. The second register
    // changes with it: 00 for channel 5, 01 for channel 11.
    struct Case {
        int channel;
        const char* reg2;
        const char* reg6;
    } cases[] = { { 5, "@REG02:05H\r\n", "@REG06:00H\r\n" }, { 11, "@REG02:0BH\r\n", "@REG06:01H\r\n" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // A new device for each case starts with an empty log, so a match cannot come from the
        // channel before.
        FakeSerialDevice radio;
        AimAt(powered, radio, 0x20001);
        powered.GetCurrentProfile().Radio = { 6, c.channel, 0, 0 };
        for (const char* command : { "@REG02:", "@REG06:", "@RST\r\n" })
            radio.Answer(command, "P0\r");
        AnswerRoboticConnection(radio);
        radio.Answer("\x03", "006\x03");
        ASSERT_EQ(Connect(powered), 1) << Printable(radio.Received());
        const std::string received = radio.Received();
        // Searched for as one string: both registers and the reset must follow each other with
        // nothing in between.
        const std::string expected = std::string(c.reg2) + c.reg6 + "@RST\r\n";
        const size_t at = received.find(expected);
        EXPECT_NE(at, std::string::npos) << Printable(received);
        EXPECT_LT(at, received.find("C51071\x03"));
        // The model's terminators are back for the instrument's replies.
        char terminators[16] = "";
        powered.GetInstrumentPort().GetTerminators(terminators);
        EXPECT_STREQ(terminators, powered.GetModel().terminators);
        powered.Disconnect();
    }
}

TEST_F(T2RadioLink, AnUnansweredRegisterFailsTheConnection)
{
    AimAt(powered, fake, 0x20001);
    powered.GetCurrentProfile().Radio = { 6, 5, 0, 0 };
    // These answer the instrument's commands but not the register writes, which contain no \x03,
    // so the first register stays unanswered.
    RoboticRules();
    // The register's 20 s wait runs out at once.
    ManualClock clock;
    clock.SetSkipWaits(true);
    EXPECT_EQ(Connect(powered), 0);
    EXPECT_TRUE(fake.WaitForReceived("@REG02:05H\r\n", 1000));
    // After the first register fails, neither the reset nor the instrument's test command may go
    // out.
    EXPECT_EQ(At("@RST"), std::string::npos);
    EXPECT_EQ(At("C51071"), std::string::npos);
}

TEST_F(T2RadioLink, AChannelTheRegistersCannotHoldSendsNothing)
{
    AimAt(powered, fake, 0x20001);
    // 300 is 12C in hexadecimal, too long for the register's two digits. The powered instrument is
    // used so that missing power cannot be the cause of the failure.
    powered.GetCurrentProfile().Radio = { 6, 300, 0, 0 };
    RoboticRules();
    EXPECT_EQ(Connect(powered), 0);
    EXPECT_EQ(At("@REG"), std::string::npos);
}

TEST_F(T2RadioLink, ControllersThisProgramCannotPowerFailTheConnection)
{
    // The special message depends on the controller kind and the port together: kind 6 gives it on
    // port 3 but not on the fake's own port. The connection fails in all five cases.
    struct Case {
        int kind;
        int port; // 0: the fake's own number
        bool told;
    } cases[] = { { 5, 0, false }, { 6, 0, false }, { 6, 3, true }, { 7, 3, true }, { 0, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeSerialDevice device;
        AimAt(plain, device, 0x20001);
        if (c.port != 0) {
            // The device and the profile must name the same port, or Connect would look for the
            // radio elsewhere.
            device.RegisterAs(c.port);
            plain.GetCurrentProfile().Ports[0].port = c.port;
        }
        app.GetUnitsSettings()->SetControllerKind(c.kind);
        plain.GetCurrentProfile().Radio = { 6, 5, 0, 0 };
        boxes.shown.clear();
        EXPECT_EQ(Connect(plain), 0);
        EXPECT_EQ(device.Received().find("@REG"), std::string::npos);
        bool told = false;
        for (const auto& box : boxes.shown)
            told = told || std::string(box.text).find("cannot be powered from this program") != std::string::npos;
        EXPECT_EQ(told, c.told);
        // The connection's own message follows.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_NE(std::string(boxes.shown.back().text).find("No communication with instrument"), std::string::npos);
    }
}

TEST_F(T2RadioLink, TheApL1aSendsItsChannelAsOneHexDigit)
{
    // 12 is sent as C. 20 has no single hexadecimal digit and goes out as a blank, and the
    // connection still succeeds, unlike the register radio's refusal of 300.
    struct Case {
        int channel;
        std::string sent;
    } cases[] = { { 12, "SLC0C" }, { 20, "SLC0 " }, { 0, "SLC00" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        FakeSerialDevice radio;
        AimAt(plain, radio, 0x20008);
        plain.GetCurrentProfile().Radio = { 2, c.channel, 0, 0 };
        radio.Answer("SLC0", "OK");
        radio.Answer("C51071\x03", "Q1000\x03");
        AnswerRoboticStatus(radio);
        radio.Answer("\x03", "006\x03");
        ASSERT_EQ(Connect(plain), 1) << Printable(radio.Received());
        const std::string received = radio.Received();
        // Position 0 means that the channel is the first thing sent, and the test command follows
        // it without a terminator.
        EXPECT_EQ(received.find(c.sent + "C51071\x03"), 0u) << Printable(received);
        plain.Disconnect();
    }
}

// Program time is the manual clock's: it stands still while the instrument
// answers, so no wait runs out however slowly the machine runs, and it is
// moved on by hand past the status thread's passes.
TEST_F(T2RadioLink, TheRoboticThroughItsRemoteControlConnectsWithoutPollsAndComesBackOverACable)
{
    ManualClock clock;
    AimAt(plain, fake, 0x20001);
    plain.GetCurrentProfile().Radio = { 3, 1, 0, 0 };
    // The program acknowledges the remote control's search reply; that is
    // no command, and an instrument answers nothing to it.
    fake.Answer("\x02\x06" "08\x03", "");
    fake.Answer("\x02O81\x03", "\x02O02\x03");
    RoboticRules();
    ASSERT_EQ(Connect(plain), 1) << Printable(fake.Received());
    // Through the remote control a command carries the prefix N078\x03; the EDM command checked
    // below has it too.
    EXPECT_NE(At("N078\x03\x02O81\x03"), std::string::npos);
    EXPECT_EQ(plain.GetCurrentProfile().Search.SearchMode, 1024);
    const T2Model& model = plain.GetModel();
    // A length of -1 marks a command as absent. Connecting this way takes the status poll and the
    // tilt read out of the model, along with the names of EDM modes 5 and 6.
    EXPECT_EQ(model.StatusPoll.length, -1);
    EXPECT_EQ(model.TiltRead.length, -1);
    EXPECT_EQ(plain.IsMotorized(), 0);
    EXPECT_EQ(std::string(plain.GetEdmModeName(5)), "");
    EXPECT_EQ(std::string(plain.GetEdmModeName(6)), "");
    EXPECT_EQ(std::string(model.EdmModes[0].command), "N078\x03ZB23025\x03");
    // Nothing is polled: through three of the status thread's passes the
    // instrument hears nothing.
    ASSERT_EQ(plain.IsStatusThreadRunning(), 1);
    // Bytes still on their way would be counted as sent during the passes, so the log must be
    // complete before its size is taken.
    ASSERT_TRUE(fake.WaitUntilTaken(2000));
    const size_t heard = fake.Received().size();
    const int passes = plain.GetStatusPassCount();
    for (int pass = 1; pass <= 3; ++pass) {
        clock.Advance(CT2Instrument::NextStatusWait(0, 0));
        ASSERT_TRUE(WaitUntil([&] { return plain.GetStatusPassCount() >= passes + pass; })) << "pass " << pass;
    }
    EXPECT_EQ(fake.Received().size(), heard) << Printable(fake.Received().substr(heard));
    plain.Disconnect();

    // Connection 1 is the direct one. Connecting again with the same instrument must bring back
    // the poll and the EDM commands that the remote control's connection removed.
    plain.GetCurrentProfile().Radio = { 1, 1, 0, 0 };
    ASSERT_EQ(Connect(plain), 1);
    EXPECT_EQ(plain.GetModel().StatusPoll.length == -1, false);
    EXPECT_NE(plain.GetModel().EdmModes[5].length, 0);
    EXPECT_NE(plain.GetModel().EdmModes[6].length, 0);
}

TEST_F(T2RadioLink, TheRobotsModemIsSetUpAfterTheTest)
{
    const std::string eot = "\x04";
    AimAt(plain, fake, 0x80001);
    plain.GetCurrentProfile().Radio = { 2, 7, 12, 34 };
    fake.Answer("?\r\n", ">\r");
    fake.Answer("AT", "0.6\r");
    fake.Answer(eot, "240" + eot);
    // The modem's escape, the robot's first settings and the status polls
    // get no answer the program takes.
    StillPastUnanswered clock(plain, fake, { "+++", "PV,17=1", "RG," });
    EXPECT_EQ(Connect(plain), 1);
    const std::string received = fake.Received();
    size_t at = received.find("+++");
    ASSERT_NE(at, std::string::npos) << Printable(received);
    // Each search starts where the last part was found, which enforces the order but allows other
    // bytes in between. Channel 7 gives AT$$C7, station 12 gives ATS51=12 and ATD12, and remote 34
    // gives ATS52=34. A missing part leaves the position alone, so the later ones are still
    // checked.
    for (const char* part : { "?\r\n", "ATK8\r", "ATS51=12\r", "ATS52=34\r", "ATS185=4\r", "ATS30=28\r", "AT$$C7\r",
             "ATH0\r", "AT$$RATK5\r", "AT$$RATS30=28\r", "ATD12\r" }) {
        const size_t found = received.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << " in " << Printable(received);
        if (found != std::string::npos)
            at = found;
    }
}

TEST_F(T2RadioLink, TheRobotsModemRefusesAddressesItCannotHold)
{
    AimAt(plain, fake, 0x80001);
    // One more than the two-digit maximum of 99; the failure must come before the address register
    // is written.
    plain.GetCurrentProfile().Radio = { 2, 7, 100, 34 };
    fake.Answer("?\r\n", ">\r");
    fake.Answer("\x04", "240\x04");
    StillPastUnanswered clock(plain, fake, { "+++" });
    EXPECT_EQ(Connect(plain), 0);
    EXPECT_EQ(fake.Received().find("ATS51"), std::string::npos);
}

} // namespace kw_ct2_cfg_radio_dlg_test
using namespace kw_ct2_cfg_radio_dlg_test;
