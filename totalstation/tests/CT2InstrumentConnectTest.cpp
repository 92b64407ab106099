// Model selection and naming, and connecting and disconnecting on a
// scripted device over a pseudo-terminal.
#include "T2TestSupport.h"

#include "gnss/CGPSSerial.h"
#include "measure/CObsToolbar.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/sync/SyncClock.h"
#include "platform/win/ThreadQueue.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2DialogBar.h"
#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <fstream>

using namespace t2test;

namespace kw_ct2_instrument_connect_test {

class T2Connect : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetApplicationFolder(folder.Path().c_str());
        AttachResourceTable();
        app.SetInstrumentType(2);
        boxes.Install(0);
        instrument.SetShowWaitWindows(0);
    }
    void TearDown() override
    {
        instrument.Disconnect();
        boxes.Restore();
    }

    TempFolder folder;
    CKestrelwickApp app;
    ScriptedMessageBoxes boxes;
    CT2Instrument instrument;
};

TEST(T2Models, NextModelCodeWalksAMakeByValue)
{
    const uint32_t walk[][2] = { { 0x20000, 0x20001 }, { 0x20001, 0x20002 }, { 0x20002, 0x20004 },
        { 0x20004, 0x20008 }, { 0x20008, 0xFFFFFFFF }, { 0x10000, 0x10001 }, { 0x10008, 0x10010 },
        { 0x10010, 0xFFFFFFFF }, { 0x800000, 0x800001 }, { 0x4000000, 0x4000001 } };
    for (const auto& step : walk)
        EXPECT_EQ(CT2Instrument::GetNextModelCode(step[0]), step[1]) << std::hex << step[0];
}

TEST(T2Models, NamesOfModelsAndMakes)
{
    CKestrelwickApp app;
    AttachResourceTable();
    EXPECT_EQ(std::string(CT2Instrument::GetModelName(0x80000000)), "ELTA (Old Style)");
    EXPECT_EQ(std::string(CT2Instrument::GetModelName(0x20004)), "Non-Robotic (Delay)");
    EXPECT_EQ(std::string(CT2Instrument::GetModelName(0x800002)), "");
    EXPECT_EQ(std::string(CT2Instrument::GetMakeName(0x1000000)), "Laser Technology");
    EXPECT_EQ(std::string(CT2Instrument::GetMakeName(0x4000000)), "FOIF");
    EXPECT_EQ(std::string(CT2Instrument::GetMakeName(0x20001)), "");
}

TEST(T2Models, SelectModelWithDefaultsSetsTheSearchModeByCode)
{
    CKestrelwickApp app;
    app.SetInstrumentType(2);
    CT2Instrument instrument;
    const struct {
        uint32_t code;
        int search;
    } cases[] = { { 0x10001, 64 }, { 0x10002, 32 }, { 0x20008, 32 }, { 0x80001, 32 }, { 0x20001, 4096 },
        { 0x40001, 2048 }, { 0x10010, 0 }, { 0x1, 0 } };
    for (const auto& c : cases) {
        T2Profile& p = instrument.GetCurrentProfile();
        p.EDMMode = 5;
        p.EGLLevel = 1;
        p.Search.SearchMode = 7;
        ASSERT_EQ(instrument.SelectModel(c.code, 0), 1);
        EXPECT_EQ(p.Search.SearchMode, 7) << "without defaults nothing changes";
        ASSERT_EQ(instrument.SelectModel(c.code, 1), 1);
        EXPECT_EQ(p.Search.SearchMode, c.search) << std::hex << c.code;
        EXPECT_EQ(p.EDMMode, 0);
        EXPECT_EQ(p.EGLLevel, 3);
        EXPECT_EQ(p.MakeAndModel, static_cast<int>(c.code));
        EXPECT_EQ(instrument.GetModel().code, c.code);
    }
    // An unknown code changes nothing.
    EXPECT_EQ(instrument.SelectModel(0x800002, 1), 0);
    EXPECT_EQ(instrument.GetModel().code, 0x1u);
    EXPECT_EQ(instrument.GetModelCode(), 0x1u);

    // The demo type always takes "Manual".
    app.SetInstrumentType(3);
    EXPECT_EQ(instrument.SelectModel(0x40001, 1), 1);
    EXPECT_STREQ(instrument.GetModel().name, "Manual");
}

TEST(T2Models, OnlyTheRoboticTopconWithItsOwnSecondPortUsesTheRcPort)
{
    const struct {
        int code, port1, port2, uses;
    } cases[] = { { 0x20001, 3, 4, 1 }, { 0x20001, 3, 3, 0 }, { 0x20001, -1, -1, 1 }, { 0x20001, 3, 0, 0 },
        { 0x20001, 3, -1, 1 }, { 0x20008, 3, 4, 0 }, { 0x40001, 3, 4, 0 } };
    for (const auto& c : cases) {
        T2Profile profile {};
        profile.MakeAndModel = c.code;
        profile.Ports[0].port = c.port1;
        profile.Ports[1].port = c.port2;
        EXPECT_EQ(CT2Instrument::UsesRcPort(profile), c.uses) << std::hex << c.code << std::dec << " " << c.port1
                                                              << " " << c.port2;
    }
}

TEST(T2Models, ReplaceInCommandOnlyAtEqualLength)
{
    const struct {
        const char* pattern;
        const char* replacement;
        const char* after;
    } cases[] = { { "*ST1", "*ST3", "*ST0\r\nXd\r\n*ST3\r\n*ST1" }, { "*ST1", "*ST33", "*ST0\r\nXd\r\n*ST1\r\n*ST1" },
        { "*ST9", "*ST3", "*ST0\r\nXd\r\n*ST1\r\n*ST1" }, { "", "", "*ST0\r\nXd\r\n*ST1\r\n*ST1" } };
    for (const auto& c : cases) {
        char buffer[152] = "*ST0\r\nXd\r\n*ST1\r\n*ST1";
        CT2Instrument::ReplaceInCommand(buffer, c.pattern, c.replacement);
        EXPECT_STREQ(buffer, c.after) << c.pattern << " -> " << c.replacement;
    }
}

// An SRX answering at once everything connecting sends: the parameters
// with their own reply, the rest with an acknowledgement.
void AnswerSrxConnection(FakeSerialDevice& fake)
{
    fake.Answer("B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11\r");
    for (const char* command : { "*ST0\r\n", "*ST1\r\n", "Xa\r\n", "/C 0\r\n", "/B ", "*/PA ", "*GLOFF\r\n" })
        fake.Answer(command, "\x06");
}

TEST_F(T2Connect, DemoTypeOpensNoPort)
{
    app.SetInstrumentType(3);
    instrument.GetCurrentProfile().Ports[0].port = NextPortNumber(); // no device behind it
    EXPECT_EQ(instrument.Connect(), 1);
    EXPECT_EQ(instrument.IsConnected(), 1);
    EXPECT_EQ(instrument.GetInstrumentPort().IsOpen(), 0);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_STREQ(instrument.GetModel().name, "Manual");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(T2Connect, ConnectsTestsInitialisesAndDisconnects)
{
    FakeSerialDevice fake;
    ASSERT_TRUE(fake.IsReady());
    AimAt(instrument, fake, 0x40002);
    fake.Answer(std::string(1, '\0'), "\x06");
    fake.Answer("\n", "\x06");
    int resets = app.GetMainFrame()->GetInstrumentToolbar()->GetResetCount();

    ASSERT_EQ(instrument.Connect(), 1);
    EXPECT_EQ(instrument.IsConnected(), 1);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 1);
    // "SET Advanced" polls nothing and has no motors: no status thread.
    EXPECT_EQ(instrument.IsStatusThreadRunning(), 0);
    EXPECT_EQ(app.GetMainFrame()->GetObsToolbar()->GetLayout(), 1);
    EXPECT_EQ(app.GetMainFrame()->GetInstrumentToolbar()->GetResetCount(), resets + 1);
    // The test writes one zero byte; Init goes out part by part, once;
    // then the guide light is switched off.
    std::string received = fake.Received();
    EXPECT_EQ(received, std::string("\0", 1) + "C\r\nB\r\n/C 0\r\n*GLOFF\r\n");
    EXPECT_TRUE(boxes.shown.empty());

    // A second connect fails and leaves the live connection alone.
    EXPECT_EQ(instrument.Connect(), 0);
    EXPECT_EQ(instrument.IsConnected(), 1);
    EXPECT_EQ(instrument.GetInstrumentPort().IsOpen(), 1);
    EXPECT_EQ(instrument.SendCommand("C\r\n", 0, '\n', 1, 0, nullptr, "", "", 1), 1);

    instrument.Disconnect();
    EXPECT_EQ(instrument.IsConnected(), 0);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_EQ(instrument.GetInstrumentPort().IsOpen(), 0);
    // Connecting again works after a disconnect.
    ASSERT_EQ(instrument.Connect(), 1);
}

TEST_F(T2Connect, ModelsThatPollRunTheStatusThreadAndDisconnectJoinsIt)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40001);
    AnswerSrxConnection(fake);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    EXPECT_EQ(instrument.IsStatusThreadRunning(), 1);
    instrument.Disconnect();
    EXPECT_EQ(instrument.IsStatusThreadRunning(), 0);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
}

TEST_F(T2Connect, ASilentInstrumentFailsAfterItsTestAttempts)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40001); // "*ST0\r\n", 4 attempts, 2 s each
    ManualClock clock;
    clock.SetSkipWaits(true);
    uint64_t start = clock.Now();
    EXPECT_EQ(instrument.Connect(), 0);
    EXPECT_TRUE(WaitForCount(fake, "*ST0\r\n", 4));
    EXPECT_EQ(CountOf(fake.Received(), "*ST0\r\n"), 4);
    // Each attempt waited the model's full time-out.
    EXPECT_GE(clock.Now() - start, 4u * 2000u);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "No communication with instrument. Check settings, cables and power.");
    EXPECT_EQ(std::string(boxes.shown[0].caption), "Total Station");
    EXPECT_EQ(instrument.IsConnected(), 0);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_EQ(instrument.GetInstrumentPort().IsOpen(), 0);
}

// A GeoCOM instrument is given 3 s (on the clock) to wake before its
// first test command. The pause is the instrument's: tests on the fake
// leave it out.
TEST_F(T2Connect, AGeoComInstrumentIsGivenThreeSecondsToWakeBeforeItsTest)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x10010);
    CT2Instrument::SetDevicePauses(1);
    ManualClock clock;
    // The clock moves on in steps of 100 ms until the first command comes.
    uint64_t movedBeforeTheTest = 0;
    bool sent = false;
    std::thread mover([&] {
        for (int step = 0; step < 100 && !sent; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sent = !fake.Received().empty();
            if (!sent) {
                clock.Advance(100);
                movedBeforeTheTest += 100;
            }
        }
        // The instrument stays silent: its test attempts run out at once.
        clock.SetSkipWaits(true);
    });
    EXPECT_EQ(instrument.Connect(), 0);
    mover.join();
    CT2Instrument::SetDevicePauses(0);
    EXPECT_TRUE(sent);
    EXPECT_GE(movedBeforeTheTest, 3000u);
    EXPECT_NE(fake.Received().find("%R1Q,111,"), std::string::npos);
}

TEST_F(T2Connect, APortInUseIsReported)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40002);
    SerialPort holder;
    ASSERT_EQ(holder.Open(fake.DevicePath()), SerialPort::Opened);
    EXPECT_EQ(instrument.Connect(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text),
        "Invalid communication settings for instrument. Port may already be in use.");
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_EQ(fake.Received(), "");
}

TEST_F(T2Connect, ThePulledCableDropsTheConnectionAndDisconnectStillReturns)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40002);
    fake.Answer(std::string(1, '\0'), "\x06");
    fake.Answer("\n", "\x06");
    ASSERT_EQ(instrument.Connect(), 1);
    fake.HangUp();
    EXPECT_TRUE(WaitUntil([&] { return instrument.IsConnected() == 0; }));
    // A transfer now waits out its time-out and fails.
    EXPECT_EQ(instrument.SendCommand("C\r\n", 0, '\n', 1, 0, nullptr, "", "", 1), 0);
    instrument.Disconnect();
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
}

TEST_F(T2Connect, ASilentLinkDropsTheConnectionUntilDataComesAgain)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40002);
    fake.Answer(std::string(1, '\0'), "\x06");
    fake.Answer("\n", "\x06");
    ASSERT_EQ(instrument.Connect(), 1);
    instrument.GetInstrumentPort().SetInactivitySeconds(1);
    instrument.GetInstrumentPort().SetInactivityCheck(1);
    EXPECT_TRUE(WaitUntil([&] { return instrument.IsConnected() == 0; }));
    instrument.GetInstrumentPort().SetInactivityCheck(0);
    fake.Send("noise\r");
    EXPECT_TRUE(WaitUntil([&] { return instrument.IsConnected() == 1; }));
}

} // namespace kw_ct2_instrument_connect_test
using namespace kw_ct2_instrument_connect_test;

namespace kw_ct2_instrument_connect_test {

TEST_F(T2Connect, TheBluetoothPinNeverReachesTheTrace)
{
    app.SetTraceLog(1);
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40002);
    std::snprintf(instrument.GetCurrentProfile().Ports[0].BluetoothPIN, 30, "%s", "98765");
    fake.Answer(std::string(1, '\0'), "\x06");
    fake.Answer("\n", "\x06");
    ASSERT_EQ(instrument.Connect(), 1);
    fake.Answer("PIN?\r\n", "PIN 98765\r\x06");
    EXPECT_EQ(instrument.SendCommand("PIN?\r\n", 0, '\n', 2, 0, nullptr, "", "", 1), 1);
    instrument.Disconnect();
    app.SetTraceLog(0);
    std::ifstream in(folder.Path() + "/TraceTS.txt", std::ios::binary);
    std::string trace((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(trace.find("PIN"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("98765"), std::string::npos) << trace;
}

} // namespace kw_ct2_instrument_connect_test
using namespace kw_ct2_instrument_connect_test;

namespace kw_ct2_instrument_connect_test {

// The two connection messages as the surveyor sees them, over the progress
// window, left beside the test program as ts_connect_*.png.
TEST_F(T2Connect, TheConnectionMessagesAsShown)
{
    boxes.Restore();
    UiUseHeadless();
    InstallMessageBoxWindowHandler();
    const struct {
        const char* picture;
        bool holdThePort;
        const char* text;
    } cases[] = { { "ts_connect_no_communication.png", false,
                      "No communication with instrument. Check settings, cables and power." },
        { "ts_connect_port_in_use.png", true,
            "Invalid communication settings for instrument. Port may already be in use." } };
    for (const auto& c : cases) {
        FakeSerialDevice fake;
        AimAt(instrument, fake, 0x80002); // "5600": one test of one second
        SerialPort holder;
        if (c.holdThePort) {
            ASSERT_EQ(holder.Open(fake.DevicePath()), SerialPort::Opened);
        }
        bool rendered = false;
        UiQueueIdleAction([&] {
            rendered = UiRenderScreenToPng(TestOutputPath(c.picture).c_str());
            UiKeyPress(VK_RETURN);
        });
        EXPECT_EQ(instrument.Connect(), 0);
        EXPECT_TRUE(rendered) << c.picture;
        EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    }
    SetMessageBoxPresenter(nullptr);
    UiDestroyAllWindows();
}

} // namespace kw_ct2_instrument_connect_test
using namespace kw_ct2_instrument_connect_test;

namespace kw_ct2_instrument_connect_test {

// The status thread on an injected clock: in level mode each pass reads the
// tilt once, a pass every 500 ms from the start of the one before; after a
// pass that overran (a tilt read that waits out its 2 s), the next pass
// starts at once.
TEST_F(T2Connect, TheStatusThreadKeepsItsPeriodAndDoesNotSleepAfterAnOverrun)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40001); // "SRX": reads its tilt with "Ee"
    AnswerSrxConnection(fake);
    CloseLevelDialogOnConnect(); // the tilt reads are left to the test
    ASSERT_EQ(instrument.Connect(), 1);
    ASSERT_EQ(instrument.IsStatusThreadRunning(), 1);
    ManualClock clock(TickCountMs());
    ASSERT_EQ(instrument.SetLevelMode(1), 1);
    EXPECT_EQ(CountOf(fake.Received(), "Ee\r\n"), 0);

    // The first tilt read waits for no answer; the clock moves it on.
    clock.Advance(500);
    ASSERT_TRUE(WaitForCount(fake, "Ee\r\n", 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clock.Advance(2000); // the read times out: that pass overran
    ASSERT_TRUE(WaitForCount(fake, "Ee\r\n", 2)) << "the next pass starts at once";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CountOf(fake.Received(), "Ee\r\n"), 2) << "and waits out its own read";

    // Answered reads: a pass every 500 ms.
    fake.Answer("Ee\r\n", "\x06");
    clock.Advance(2000); // the second read times out too (overran again)
    ASSERT_TRUE(WaitForCount(fake, "Ee\r\n", 3));
    // The third read is answered at once; the next pass is due 500 ms after
    // this one started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    clock.Advance(499);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CountOf(fake.Received(), "Ee\r\n"), 3);
    clock.Advance(1);
    EXPECT_TRUE(WaitForCount(fake, "Ee\r\n", 4));

    clock.SetSkipWaits(true);
    instrument.Disconnect();
    EXPECT_EQ(instrument.IsStatusThreadRunning(), 0);
}

} // namespace kw_ct2_instrument_connect_test
using namespace kw_ct2_instrument_connect_test;

namespace kw_ct2_instrument_connect_test {

// Cancel in the "Connecting Instrument" window ends the connection attempt
// with 0 and leaves nothing open.
TEST_F(T2Connect, CancelInTheProgressWindowAbandonsTheConnection)
{
    FakeSerialDevice fake;
    AimAt(instrument, fake, 0x40002);
    fake.Answer(std::string(1, '\0'), "\x06", 800);
    fake.Answer("\n", "\x06");
    std::atomic<bool> posted { false };
    std::thread canceller([&] {
        HWND progress = nullptr;
        WaitUntil([&] { return (progress = FindWindow(nullptr, "Connecting Instrument")) != nullptr; });
        if (progress != nullptr)
            posted = ::PostMessage(progress, WM_COMMAND, MAKEWPARAM(CProgressWindow::IdCancel, BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(progress, CProgressWindow::IdCancel)))
                != FALSE;
    });
    EXPECT_EQ(instrument.Connect(), 0);
    canceller.join();
    EXPECT_TRUE(posted.load());
    EXPECT_EQ(instrument.IsConnected(), 0);
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_EQ(instrument.GetInstrumentPort().IsOpen(), 0);
    // Init was never sent.
    EXPECT_EQ(fake.Received().find("C\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace kw_ct2_instrument_connect_test
using namespace kw_ct2_instrument_connect_test;
