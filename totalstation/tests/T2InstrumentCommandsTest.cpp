// The command routines against fake instruments: measuring (limits, prism
// offsets, target heights, the same-angle warning, tracking), searching,
// turning and setting the circle, joystick moves, levelling and the
// instrument information, the robotic Topcon's remote control on its own
// port and the 5600 Robot's handshake and radio.
#include "T2FakeInstrument.h"

#include "ui/ProgressWindow.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "gnss/CGPSSerial.h"
#include "measure/CObsToolbar.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinApi.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Setup.h"
#include "platform/sync/NamedMutex.h"
#include "platform/sync/SyncClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace t2test;

namespace kw_t2_instrument_commands_test {

constexpr double kCommandUnset = -99999999.0;

// Stops a helper thread of a test and waits for it, however the test ends.
struct StopAndJoin {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~StopAndJoin()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

class T2Commands : public T2FakeFixture {
protected:
    // A FlexLine (GeoCOM): quick to answer, angles in radians, distances
    // in metres, its distance a command of its own.
    void ConnectFlexLine(double distance, std::initializer_list<double> zeniths = { 91.2 })
    {
        AimAt(instrument, fake, 0x10010);
        for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 1004, 1059, 2020, 2113, 9027, 5003, 110, 5034 })
            fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
        fake.Answer("%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n");
        fake.Answer("%R1Q,5039,", "%R1P,0,5039:0,87,0,0\r\n");
        fake.Answer("%R1Q,2108,", "%R1P,0,2108:0," + RadiansText(10) + "," + RadiansText(90) + "," + std::to_string(distance) + "\r\n");
        std::vector<std::string> angles;
        for (double z : zeniths)
            angles.push_back("%R1P,0,2107:0," + RadiansText(123.4) + "," + RadiansText(z) + "\r\n");
        responder.Add({ "%R1Q,2107,", angles });
        ASSERT_EQ(Connect(), 1);
    }

    // Connects as the crew does: a model that reads its tilt opens the
    // level dialog on connecting, and the crew closes it.
    int Connect()
    {
        if (instrument.HasTiltRead())
            CloseLevelDialogOnConnect();
        return instrument.Connect();
    }

    Responder responder { fake };
};

TEST_F(T2Commands, DistanceLimitsAreInclusiveAndTheOffsetCountsFirst)
{
    ConnectFlexLine(10000.0);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 1);
    EXPECT_NEAR(obs.slope_distance, 10000.0, 1e-9);
}

// 9999.967 m measured plus a 34 mm prism offset: 10000.001 m.
TEST_F(T2Commands, ADistanceBeyondTheLimitFailsWithOutOfRange)
{
    ConnectFlexLine(9999.967);
    instrument.SetPrismOffset(0.034, 1);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 0);
    EXPECT_EQ(instrument.GetMeasureStatus(), 128);
    EXPECT_EQ(instrument.GetLastError(), 128);
}

TEST_F(T2Commands, PrismOffsetIsAddedAndTheResultIsInTheProjectUnit)
{
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    ConnectFlexLine(100.0);
    instrument.SetPrismOffset(0.034, 1);
    instrument.SetObservation(1.5, 1);
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 1), 1);
    EXPECT_NEAR(obs.slope_distance, 100.034 / 0.3048, 1e-9);
    EXPECT_NEAR(obs.target_height, 1.5 / 0.3048, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 91.2, 1e-9);
    EXPECT_NEAR(obs.horizontal_angle, 123.4, 1e-9);
    // The raw prism constant is still what the instrument measured.
    EXPECT_NEAR(instrument.GetSlopeDist(), 100.0, 1e-9);
}

TEST_F(T2Commands, DefaultKindTwoMeasuresAnglesOnlyWithoutARangeCheck)
{
    ConnectFlexLine(20000.0);
    instrument.SetDefaultMeasureKind(2);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 0), 1);
    EXPECT_EQ(obs.slope_distance, kCommandUnset);
    EXPECT_EQ(fake.Received().find("%R1Q,2108,"), std::string::npos);
}

TEST_F(T2Commands, TheTemporaryTargetHeightIsUsedOnce)
{
    ConnectFlexLine(50.0);
    instrument.SetObservation(1.6, 1); // prism
    instrument.SetObservation(0.0, 2); // reflectorless
    instrument.SetObservation(2.5, 3); // temporary
    instrument.SetTargetHeightMode(3);
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 1), 1);
    EXPECT_DOUBLE_EQ(obs.target_height, 2.5);
    ASSERT_EQ(instrument.Measure(&obs, 1), 1);
    EXPECT_DOUBLE_EQ(obs.target_height, 1.6);
    // A reflectorless mode picks the reflectorless height.
    ASSERT_EQ(instrument.SelectEdmMode(4), 1);
    ASSERT_EQ(instrument.Measure(&obs, 1), 1);
    EXPECT_DOUBLE_EQ(obs.target_height, 0.0);
}

TEST_F(T2Commands, SameAngleWarningWithinItsThresholdOnly)
{
    // Zenith angles 90, +4", +10" (6" after the second): a warning only
    // for the second measurement; the first after connecting never warns.
    ConnectFlexLine(50.0, { 90.0, 90.0 + 4.0 / 3600, 90.0 + 10.0 / 3600 });
    instrument.SetTestSeconds(5);
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 2), 1);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(instrument.Measure(&obs, 2), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].caption), "Test");
    EXPECT_EQ(std::string(boxes.shown[0].text).rfind("Warning!!\n\nThe current observed vertical angle is similar", 0), 0u);
    ASSERT_EQ(instrument.Measure(&obs, 2), 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(T2Commands, AnUnansweredAngleReadIsAnAngleError)
{
    AimAt(instrument, fake, 0x10010);
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 1004, 1059 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    ASSERT_EQ(Connect(), 1);
    cogo_obs_rec obs {};
    {
        // Its time-out runs out on a manual clock.
        ManualClock clock(TickCountMs());
        ClockMovedOnUnanswered mover(clock, fake, { "%R1Q,2107,2107:1\r\n" });
        EXPECT_EQ(instrument.Measure(&obs, 2), 0);
    }
    EXPECT_EQ(instrument.GetLastError(), 256);
    EXPECT_EQ(obs.horizontal_angle, kCommandUnset);
}

TEST_F(T2Commands, TrackingMeasureWithoutTheTrackedCopyFails)
{
    ConnectFlexLine(50.0);
    // The TPS series' tracking mode is the FlexLine's mode 4 here: make it
    // a tracking mode and lock the instrument.
    instrument.GetModel().EdmModes[1].length = -1;
    instrument.GetCurrentProfile().EDMMode = 1;
    instrument.SetTrackingOn(1);
    instrument.SetLockState(1);
    cogo_obs_rec obs {};
    {
        // Another thread holds the tracked copy past the wait.
        TrackedCopyHeld held;
        EXPECT_EQ(instrument.Measure(&obs, 1), 0);
        EXPECT_EQ(instrument.GetMeasureStatus(), 2);
    }
    EXPECT_EQ(obs.horizontal_angle, kCommandUnset);
}

TEST_F(T2Commands, InformationLinesAndLevelReads)
{
    ConnectFlexLine(50.0);
    CString model, serial, version, version2, battery;
    instrument.ReadInstrumentInfo(&model, &serial, &version, &version2, &battery);
    EXPECT_EQ(std::string(model), "Model: MS60");
    EXPECT_EQ(std::string(battery), "Battery Power: 87%");
    // The FlexLine reads its tilt; it has no auto-level command.
    fake.Answer("%R1Q,2003,", "%R1P,0,2003:0,0,0,0,0," + RadiansText(0.01) + "," + RadiansText(-0.02) + "\r\n");
    EXPECT_EQ(instrument.SetLevelMode(1), 1);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(instrument.GetTiltLength() + 0.02) < 1e-9; }));
    EXPECT_NEAR(instrument.GetTiltCross(), 0.01, 1e-9);
    T2Tilt tilt;
    instrument.GetTilt(&tilt);
    EXPECT_EQ(tilt.notLevel, 0);
    EXPECT_EQ(instrument.SetLevelMode(2), 1);
    EXPECT_EQ(instrument.SetLevelMode(3), 0);
}

// ---- search, turn, set angle ----

TEST_F(T2Commands, GeoComSearchModesAndTheirLockedEntry)
{
    AimAt(instrument, fake, 0x10001);
    // The window search finds nothing.
    fake.Answer("%R1Q,9029,", "%R1P,0,9029:8710\r\n");
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 2008, 18005, 18007, 1004, 1059, 9047, 9048, 9037, 9013,
             9051, 9043, 9052, 2107 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    AnswerGeoComDeviceType(fake);
    fake.Answer("%R1Q,6021,", "%R1P,0,6021:0,0\r\n");
    ASSERT_EQ(Connect(), 1);
    // The lock state is set here, not by the status poll.
    instrument.SetStatusPaused(1);
    T2Profile& p = instrument.GetCurrentProfile();
    p.EDMDistMin = -5;
    p.EDMDistMax = 1000;
    instrument.SetLockState(1);

    // Locked at entry: mode 32 does not search, mode 64 does.
    p.Search.SearchMode = 32;
    size_t before = fake.Received().size();
    EXPECT_EQ(instrument.Search(0, nullptr), 1);
    EXPECT_EQ(fake.Received().find("9029", before), std::string::npos);
    p.Search.SearchMode = 64;
    EXPECT_EQ(instrument.Search(0, nullptr), 1);
    std::string sent = GeoComAsTabled(fake.Received().substr(before));
    EXPECT_NE(sent.find("%R1Q,18007,18007:1\r\n%R1Q,9047,9047:0,400\r\n%R1Q,9048,9048:1\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("%R1Q,9051,9051:1,1\r\n"), std::string::npos);

    // The absolute window of the power search.
    p.Search.SearchMode = 256;
    p.Search.SearchCenterHorz = 10;
    p.Search.SearchCenterVert = 90;
    instrument.SetLockState(0);
    before = fake.Received().size();
    EXPECT_EQ(instrument.Search(0, nullptr), 1);
    sent = GeoComAsTabled(fake.Received().substr(before));
    EXPECT_NE(sent.find("%R1Q,9043,9043:10.000000,90.000000,30.000000,30.000000,1\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("%R1Q,9052,9052:\r\n"), std::string::npos);

    // A search that finds nothing ends with the stop text. The search's
    // failure and the stop text end no wait: they run out on a manual clock.
    instrument.SetLockState(0);
    p.Search.SearchMode = 32;
    before = fake.Received().size();
    {
        ManualClock clock(TickCountMs());
        ClockMovedOnUnanswered mover(clock, fake, { "%R1Q,9029,9029:30.000000,30.000000,0\r\n", "c\r\n" });
        EXPECT_EQ(instrument.Search(0, nullptr), 0);
    }
    EXPECT_NE(GeoComAsTabled(fake.Received().substr(before)).find("%R1Q,9029,9029:30.000000,30.000000,0\r\n"), std::string::npos);
    // The stop text was written before the search returned; it reaches the
    // device through the pseudo-terminal after.
    EXPECT_TRUE(fake.WaitForReceivedAfter(before, "c\r\n", 2000));
}

// A test, or a command, that pauses the status poll and then sets the
// state the poll reads (the lock) must not have it overwritten by the reply
// to a poll that was already under way: pausing waits for that poll.
TEST_F(T2Commands, PausingTheStatusPollWaitsForThePollUnderWay)
{
    AimAt(instrument, fake, 0x10001);
    AnswerGeoComRobot(fake, "%R1P,0,9029:0\r\n", { 6021 });
    // The lock query, answered "not locked"; once `hold` is set, the next
    // one's answer waits for `release`.
    std::atomic<bool> hold { false }, held { false }, release { false }, stop { false };
    std::thread lockQueries([&] {
        size_t from = 0;
        while (!stop) {
            const std::string received = fake.Received();
            const size_t at = received.find("%R1Q,6021,", from);
            if (at != std::string::npos) {
                from = at + 1;
                if (hold && !held) {
                    held = true;
                    while (!release && !stop)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                fake.Send("%R1P,0,6021:0,0\r\n");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    StopAndJoin ends { stop, lockQueries };
    ASSERT_EQ(Connect(), 1);
    hold = true;
    ASSERT_TRUE(WaitUntil([&] { return held.load(); })) << "a status poll went out";
    std::atomic<bool> paused { false };
    std::thread pauser([&] {
        instrument.SetStatusPaused(1);
        paused = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(paused.load()) << "the pause returned while the poll waited for its reply";
    release = true;
    pauser.join();
    // The poll's "not locked" came before: the lock set now stays.
    instrument.SetLockState(1);
    EXPECT_EQ(instrument.GetLockState(), 1);
}

// The power search turns one way or the other within the distance range
// of the profile (held to 0..400 m); found, the prism is locked; not
// found, the search is stopped.
TEST_F(T2Commands, GeoComPowerSearchTurnsEachWayWithinTheDistanceRange)
{
    AimAt(instrument, fake, 0x10001);
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 2008, 18005, 18007, 1004, 1059, 9047, 9048, 9037, 9013 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    AnswerGeoComDeviceType(fake);
    fake.Answer("%R1Q,6021,", "%R1P,0,6021:0,0\r\n");
    // Found on the first turn of each mode, nothing on the second.
    responder.Add({ "%R1Q,9051,", { "%R1P,0,9051:0\r\n", "%R1P,0,9051:0\r\n", "%R1P,0,9051:8710\r\n" } });
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    T2Profile& p = instrument.GetCurrentProfile();

    const struct {
        int mode;
        double min, max;
        int result;
        const char* range;
        const char* search;
    } cases[] = {
        { 64, -5.0, 1000.0, 1, "%R1Q,9047,9047:0,400\r\n", "%R1Q,9051,9051:1,1\r\n" },
        { 128, 2.4, 300.0, 1, "%R1Q,9047,9047:2,300\r\n", "%R1Q,9051,9051:-1,1\r\n" },
        { 128, 0.0, 400.0, 0, "%R1Q,9047,9047:0,400\r\n", "%R1Q,9051,9051:-1,1\r\n" },
    };
    for (const auto& c : cases) {
        instrument.SetLockState(0);
        p.Search.SearchMode = c.mode;
        p.EDMDistMin = c.min;
        p.EDMDistMax = c.max;
        const size_t before = fake.Received().size();
        if (c.result == 1) {
            EXPECT_EQ(instrument.Search(0, nullptr), c.result) << c.mode;
        } else {
            // The search's failure and the stop text end no wait: they run
            // out on a manual clock.
            ManualClock clock(TickCountMs());
            ClockMovedOnUnanswered mover(clock, fake, { c.search, "c\r\n" });
            EXPECT_EQ(instrument.Search(0, nullptr), c.result) << c.mode;
            // The stop text, written last, reaches the device after the
            // search returned.
            EXPECT_TRUE(fake.WaitForReceivedAfter(before, "c\r\n", 2000)) << "the search is stopped";
        }
        const std::string sent = GeoComAsTabled(fake.Received().substr(before));
        const size_t search = sent.find(c.search);
        EXPECT_NE(sent.find(std::string("%R1Q,18007,18007:1\r\n") + c.range + "%R1Q,9048,9048:1\r\n"), std::string::npos)
            << Printable(sent);
        ASSERT_NE(search, std::string::npos) << Printable(sent);
        if (c.result == 1) {
            EXPECT_NE(sent.find("%R1Q,9013,9013:\r\n", search), std::string::npos) << "locked after the search";
            EXPECT_EQ(sent.find("c\r\n", search), std::string::npos);
        } else {
            EXPECT_NE(sent.find("c\r\n", search), std::string::npos) << "the search is stopped";
            EXPECT_EQ(sent.find("%R1Q,9013,9013:\r\n", search), std::string::npos);
        }
    }
}

TEST_F(T2Commands, ModelsWithoutASearchReturnZeroWithoutSending)
{
    ConnectFlexLine(50.0);
    instrument.GetCurrentProfile().Search.SearchMode = 32;
    size_t before = fake.Received().size();
    EXPECT_EQ(instrument.Search(0, nullptr), 0);
    EXPECT_EQ(fake.Received().size(), before);
}

// Robotic Topcon replies: angles in "d" frames, "006" otherwise.
class T2Robotic : public T2Commands {
protected:
    // The instrument's answers at connection for remote control: battery,
    // lock query, status; "006" to anything else.
    void AnswerRemoteControlConnection()
    {
        AnswerRoboticConnection(fake);
    }

    // The remote control `name` on a port of its own, which answers its
    // identity and acknowledges the set-up and the search start.
    void AimRemoteControl(FakeSerialDevice& rc, const char* name)
    {
        int rcPort = NextPortNumber();
        rc.RegisterAs(rcPort);
        rc.Answer("\x02Y91\x03", std::string("\x02Y/") + name + "/V1.2\x03");
        rc.Answer("\x02I0172\x03", "\x02\x06" "08\x03");
        rc.Answer("\x02Kt93\x03", "\x02\x06" "08\x03");
        AimAt(instrument, fake, 0x20001);
        T2PortSettings& port = instrument.GetCurrentProfile().Ports[1];
        port.port = rcPort;
        port.baud = 9600;
        port.dataBits = 8;
        port.stopBits = 1;
        AnswerRemoteControlConnection();
    }

    void ConnectRobotic(const std::string& horizontal, bool completes = true)
    {
        AimAt(instrument, fake, 0x20001);
        AnswerRoboticConnection(fake);
        std::string angles(39, '0');
        angles[0] = 'Q';
        angles.replace(1, 7, "0900000");
        angles[9] = '+';
        angles.replace(10, 7, horizontal);
        angles[30] = 'd';
        angles[31] = ' ';
        fake.Answer("C32066\x03", angles + "\x03");
        if (completes)
            fake.Answer("C50070\x03", "Q1;;;;;\x03");
        fake.Answer("\x03", "006\x03");
        ASSERT_EQ(Connect(), 1);
    }
};

// A turn whose completion reply never comes (Move Absolute on a robotic
// Topcon): the wait has its window with Cancel, ends with a message saying
// why, and what the crew typed or tapped meanwhile is not replayed on the
// windows that open next. Escape presses the wait's Cancel.
TEST_F(T2Robotic, ATurnThatNeverCompletesShowsItsWaitAndSaysWhy)
{
    ConnectRobotic("0100000", false);
    instrument.SetStatusPaused(1);
    instrument.SetShowWaitWindows(1);
    CProgressWindow other(nullptr, "Other", 0, 0);
    const HWND target = other.GetSafeHwnd();
    ASSERT_NE(target, nullptr);
    auto inputLeft = [target] {
        MSG msg {};
        return ::PeekMessage(&msg, target, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE
            || ::PeekMessage(&msg, target, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) != FALSE;
    };
    {
        ManualClock clock;
        ClockDriver driver(clock, 50);
        // The crew taps and types while the instrument turns.
        const size_t before = fake.Received().size();
        std::thread crew([&] {
            if (!fake.WaitForReceivedAfter(before, "C50070\x03", 5000))
                return;
            ::PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::PostMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ::PostMessage(target, WM_CHAR, 'x', 0);
        });
        EXPECT_EQ(instrument.TurnTo(40.0, 90.0, 1), 0);
        crew.join();
        EXPECT_EQ(instrument.GetLastWaitEnd(), T2WaitEnd::TimedOut);
    }
    EXPECT_FALSE(inputLeft()) << "input during the wait is kept for later";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].caption), "Positioning");
    EXPECT_EQ(std::string(boxes.shown[0].text), "No reply from the instrument within 30 s: it may not have finished.");

    // Escape while waiting cancels the wait at once, and says so.
    boxes.shown.clear();
    {
        ManualClock clock;
        ClockDriver driver(clock, 1);
        const uint64_t start = clock.Now();
        ::PostMessage(target, WM_CHAR, VK_ESCAPE, 0);
        EXPECT_EQ(instrument.TurnTo(80.0, 90.0, 1), 0);
        EXPECT_EQ(instrument.GetLastWaitEnd(), T2WaitEnd::Cancelled);
        EXPECT_LT(clock.Now() - start, 10000u);
    }
    EXPECT_FALSE(inputLeft());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "The wait was cancelled: the instrument may not have finished.");

    // Without wait windows (the unattended point scan) nothing is said.
    boxes.shown.clear();
    instrument.SetShowWaitWindows(0);
    {
        ManualClock clock;
        ClockDriver driver(clock, 50);
        EXPECT_EQ(instrument.TurnTo(40.0, 90.0, 1), 0);
    }
    EXPECT_TRUE(boxes.shown.empty());
    instrument.Disconnect();
}

TEST_F(T2Robotic, SearchWritesTheVerticalHalfRangeFirstWithItsCheckDigits)
{
    ConnectRobotic("0100000");
    instrument.SetLockState(0);
    T2Profile& p = instrument.GetCurrentProfile();
    p.Search.SearchMode = 32;
    p.Search.SearchRangeHorz = 20;
    p.Search.SearchRangeVert = 10;
    size_t before = fake.Received().size();
    instrument.Search(0, nullptr);
    char expected[32] = "ZC400050010d0";
    CT2Instrument::AppendBcc(expected);
    std::string sent = fake.Received().substr(before);
    // The status thread's poll may fall between two commands of the search.
    for (size_t at; (at = sent.find("C12064\x03")) != std::string::npos;)
        sent.erase(at, 7);
    EXPECT_NE(sent.find(std::string(expected) + "T34083\x03" "C50070\x03"), std::string::npos) << Printable(sent);
    // "C50" gives "C50070" and ETX.
    char c50[16] = "C50";
    CT2Instrument::AppendBcc(c50);
    EXPECT_STREQ(c50, "C50070\x03");
}

TEST_F(T2Robotic, RelativeTurnTakesTheShortWayAndTheTurnAngleIsNormalised)
{
    ConnectRobotic("3500000"); // the instrument points at 350 degrees
    size_t before = fake.Received().size();
    instrument.TurnTo(10.0, 95.0, 0);
    std::string sent = fake.Received().substr(before);
    // +20 degrees horizontally; a larger zenith angle is written with "-".
    char move[64] = "T10-0050000+0200000d";
    CT2Instrument::AppendBcc(move);
    EXPECT_NE(sent.find(move), std::string::npos) << Printable(sent);
    EXPECT_NE(sent.find("T30087\x03"), std::string::npos) << "lock off first";

    // Joystick: speed 7 moves at the fastest speed, a negative one stops.
    before = fake.Received().size();
    instrument.MoveJoystick(0x25, 7);
    char left[32] = "T1C+000+105";
    CT2Instrument::AppendBcc(left);
    EXPECT_NE(fake.Received().find(left, before), std::string::npos) << Printable(fake.Received().substr(before));
    before = fake.Received().size();
    instrument.MoveJoystick(0x26, -2);
    char stop[32] = "T1C+000+000";
    CT2Instrument::AppendBcc(stop);
    EXPECT_NE(fake.Received().find(std::string(stop) + "ZB52031\x03", before), std::string::npos);
}

TEST_F(T2Commands, TurnToNormalisesTheTargetOnGeoCom)
{
    ConnectFlexLine(50.0);
    const struct {
        double h;
        double sent;
    } cases[] = { { -10.0, 350.0 }, { 360.0, 0.0 }, { 45.0, 45.0 }, { -0.0, 0.0 } };
    for (const auto& c : cases) {
        size_t before = fake.Received().size();
        EXPECT_EQ(instrument.TurnTo(c.h, 90.0, 1), 1);
        char expected[128];
        std::snprintf(expected, sizeof expected, "%%R1Q,9027,9027:%f,%f,1,0,0\r\n", c.sent * 3.1415926535898 / 180.0,
            90.0 * 3.1415926535898 / 180.0);
        EXPECT_NE(GeoComAsTabled(fake.Received().substr(before)).find(expected), std::string::npos) << c.h;
    }
    // Setting the circle: the mode first, then the angle in radians.
    size_t before = fake.Received().size();
    EXPECT_EQ(instrument.SetHorizontalAngle(90.0), 1);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%%R1Q,2113,2113:%f\r\n", 90.0 * 3.1415926535898 / 180.0);
    EXPECT_NE(GeoComAsTabled(fake.Received().substr(before)).find(std::string("%R1Q,2008,2008:3\r\n") + expected), std::string::npos);
}

// The circle set to a zero that carries a sign is sent as zero.
TEST_F(T2Commands, ACircleSetToZeroIsSentWithoutASign)
{
    ConnectFlexLine(50.0);
    size_t before = fake.Received().size();
    EXPECT_EQ(instrument.SetHorizontalAngle(-0.0), 1);
    EXPECT_NE(
        GeoComAsTabled(fake.Received().substr(before)).find("%R1Q,2113,2113:0.000000\r\n"), std::string::npos)
        << Printable(fake.Received().substr(before));
}

TEST_F(T2Commands, SetAngleTextsOfTheOtherFamilies)
{
    // The replies each family's set-up does not take end no wait: they run
    // out on a manual clock, moved only while such a command is the last
    // thing sent. It stays the clock until the instrument is disconnected,
    // so no wait begun on it ends on a clock that jumped back.
    ManualClock clock(TickCountMs());

    // GSI: eight digits of angle x 100000. The fake's "?" ends no wait of
    // the set-up's reads, nor of the tilt reads of the level dialog.
    AimAt(instrument, fake, 0x10002);
    fake.Answer("\n", "?\r");
    {
        ClockMovedOnUnanswered mover(
            clock, fake, { "CONF/151\r\n", "GET/I/WI13\r\n", "GET/I/WI61\r\n", "GET/I/WI62\r\n" });
        ASSERT_EQ(Connect(), 1);
        size_t before = fake.Received().size();
        EXPECT_EQ(instrument.SetHorizontalAngle(123.45678), 1);
        EXPECT_NE(fake.Received().find("PUT/21...3+12345678 \r\n", before), std::string::npos);
        instrument.Disconnect();
    }

    // Nikon New Series: the frame's check character is the byte sum from
    // after SOH to ETX, modulo 64, plus 32. The set-up's target commands
    // are not acknowledged.
    FakeSerialDevice nikon;
    AimAt(instrument, nikon, 0x400001);
    nikon.Answer("?BAT", "TCBAT:4X\r\n");
    nikon.Answer("\n", "TCX\r\n");
    nikon.Answer("?CND", "TCCND:ABCDEFGHIMX\r\n");
    ClockMovedOnUnanswered mover(clock, nikon, { "\x01" "CT\x02!TGTR\x03", "\x01" "CT\x02!TGTN\x03" });
    ASSERT_EQ(Connect(), 1);
    size_t before = nikon.Received().size();
    instrument.SetHorizontalAngle(12.5);
    std::string body = std::string("CT\x02!HAN0123000\x03");
    int sum = 0;
    for (unsigned char ch : body)
        sum += ch;
    std::string frame = "\x01" + body + static_cast<char>(sum % 64 + 32) + "\x04\r\n";
    EXPECT_TRUE(nikon.WaitForReceivedAfter(before, frame, 2000)) << Printable(nikon.Received().substr(before));
    instrument.Disconnect();
}

TEST_F(T2Commands, SrxTrackingSwitchesTheModeSuffixAndRestoresEveryText)
{
    AimAt(instrument, fake, 0x40001);
    fake.Answer("B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11\r");
    fake.Answer("\n", "\x06");
    ASSERT_EQ(Connect(), 1);
    const T2Model before = instrument.GetModel();
    instrument.SetTracking(1, 1);
    EXPECT_NE(std::string(instrument.GetModel().AngleRead.text).find("*ST3"), std::string::npos);
    EXPECT_NE(std::string(instrument.GetModel().LockOff.text).find("*ST3"), std::string::npos);
    // Turning and setting the angle end with the tracking suffix.
    size_t sent = fake.Received().size();
    instrument.SetHorizontalAngle(10.0);
    EXPECT_NE(fake.Received().find("*ST0\r\n/Dc 10.0000\r\n*ST3\r\n", sent), std::string::npos)
        << Printable(fake.Received().substr(sent));
    instrument.SetTracking(0, 1);
    for (int i = 0; i < static_cast<int>(T2Slot::Count); ++i) {
        T2Slot slot = static_cast<T2Slot>(i);
        if (slot == T2Slot::SetAngle || slot == T2Slot::Turn || slot == T2Slot::Search || slot == T2Slot::SearchPrepare)
            continue;
        EXPECT_STREQ(T2SlotCommand(instrument.GetModel(), slot).text, T2SlotCommand(before, slot).text)
            << T2SlotName(slot);
    }
}

TEST_F(T2Commands, JoystickOfModelsWithoutACommandMovesByRelativeTurns)
{
    ConnectFlexLine(50.0);
    EXPECT_EQ(instrument.MoveJoystick(0x27, 2), 1);
    EXPECT_DOUBLE_EQ(instrument.GetJoystickHorz(), -20.0);
    EXPECT_DOUBLE_EQ(instrument.GetJoystickVert(), 0.0);
    EXPECT_EQ(instrument.MoveJoystick(0x28, 9), 1);
    EXPECT_DOUBLE_EQ(instrument.GetJoystickVert(), 40.0);
    EXPECT_EQ(instrument.MoveJoystick(0x28, 0), 1);
    EXPECT_DOUBLE_EQ(instrument.GetJoystickVert(), 0.0);
}

// ---- the 5600 Robot ----

class T2Robot : public T2Commands {
protected:
    void Rules()
    {
        const std::string eot = "\x04";
        // The radio start leaves the port on CR until the test answered.
        fake.Answer("?\r\n", ">\r");
        fake.Answer("RG,127" + eot, "127=12345" + eot);
        fake.Answer("RG,32" + eot, "32=0" + eot);
        fake.Answer("WA,157=1" + eot, "40" + eot);
        fake.Answer("WX,", "0.6" + eot);
        fake.Answer(eot, "240" + eot);
    }
};

TEST_F(T2Robot, HandshakeWithTheOwnersRuleSwitchesToTheRadioCommandSetAndStaysOutOfTheTrace)
{
    app.SetTraceLog(1);
    AimAt(instrument, fake, 0x80001);
    instrument.GetCurrentProfile().Radio.RadioConnection = 2; // no radio set-up
    instrument.SetRobotHandshake("3,7,0");
    Rules();
    // The radio modem of connection 2 answers its set-up.
    fake.Answer("AT", "0.6\r");
    StillPastUnanswered clock(instrument, fake, { "+++" });
    ASSERT_EQ(Connect(), 1);
    // Only the notice that the trace is on.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text), "Communication trace enabled.");
    // (12345 x 3 + 7) in 16 bits.
    EXPECT_NE(fake.Received().find("WG,127=37042\x04WA,157=1\x04"), std::string::npos) << Printable(fake.Received());
    EXPECT_EQ(fake.Received().find("PV,16=1"), std::string::npos);
    EXPECT_EQ(instrument.GetModel().AngleRead.length, -1);
    EXPECT_STREQ(instrument.GetModel().Distance.text, "Distance");
    EXPECT_STREQ(instrument.GetModel().LockOn.text, "PV,15=1\x04PV,15=5\x04RD,8\x04");
    instrument.Disconnect();
    app.SetTraceLog(0);
    std::ifstream in(folder.Path() + "/TraceTS.txt", std::ios::binary);
    std::string trace((std::istreambuf_iterator<char>(in)), {});
    // Neither the challenge (12345) nor the response is in the trace; the
    // commands after the exchange are.
    EXPECT_EQ(trace.find("37042"), std::string::npos);
    EXPECT_EQ(trace.find("12345"), std::string::npos);
    EXPECT_NE(trace.find("WA,157=1"), std::string::npos);
    EXPECT_NE(trace.find("****"), std::string::npos);
}

TEST_F(T2Robot, WithoutTheRuleRemoteControlIsNotSwitchedOn)
{
    AimAt(instrument, fake, 0x80001);
    Rules();
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(fake.Received().find("RG,127"), std::string::npos);
    EXPECT_EQ(instrument.HasTiltRead(), 0);
    EXPECT_STREQ(instrument.GetModel().AngleRead.text, "RG,7\x04RG,8\x04");
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_NE(std::string(boxes.shown[0].text).find("RobotHandshake"), std::string::npos);
}

// ---- the robotic Topcon's remote control on a second port ----

TEST_F(T2Robotic, RemoteControlOnItsOwnPortConnectsAndSearches)
{
    FakeSerialDevice rc;
    AimRemoteControl(rc, "RC-3");
    rc.Answer("\x02I1072\x03", "\x02I21\x03");
    instrument.GetCurrentProfile().Search.SearchMode = 4096;
    fake.Answer("\x03", "006\x03");
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    EXPECT_EQ(instrument.GetRcPort().IsOpen(), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion2()), "RC-3 Firmware: V1.2");
    // The identity reply is acknowledged on the RC port; the RC is set up.
    EXPECT_TRUE(rc.WaitForReceived("\x02\x06" "08\x03", 2000));
    EXPECT_NE(rc.Received().find("\x02I0172\x03"), std::string::npos);

    instrument.SetLockState(0);
    ASSERT_EQ(instrument.Search(0, nullptr), 1) << instrument.GetMeasureStatus() << " lock " << instrument.GetLockState() << " " << Printable(fake.Received())
                                                << " RC " << Printable(rc.Received());
    EXPECT_NE(rc.Received().find("\x02Kt93\x03"), std::string::npos);
    EXPECT_NE(rc.Received().find("\x02I1072\x03"), std::string::npos);
    EXPECT_EQ(instrument.GetLockState(), 1);
    instrument.Disconnect();
    EXPECT_EQ(instrument.GetRcPort().IsOpen(), 0);
}

// The remote control's adapter pulled: the instrument on its own port is
// still there and measures; only what needs the RC fails, and says so;
// connecting again without the RC works.
TEST_F(T2Robotic, PullingTheRemoteControlsCableLeavesTheInstrumentMeasuring)
{
    FakeSerialDevice rc;
    AimRemoteControl(rc, "RC-3");
    rc.Answer("\x02I1072\x03", "\x02I21\x03");
    instrument.GetCurrentProfile().Search.SearchMode = 4096;
    std::string angles(39, '0');
    angles[0] = 'Q';
    angles.replace(1, 7, "0903000");
    angles[9] = '+';
    angles.replace(10, 7, "1234530");
    angles[30] = 'd';
    angles[31] = ' ';
    fake.Answer("C32066\x03", angles + "\x03");
    fake.Answer("\x03", "006\x03");
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    ASSERT_EQ(instrument.GetRcPort().IsOpen(), 1);

    rc.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return instrument.IsRcLinkLost() == 1; }));
    EXPECT_EQ(instrument.IsConnected(), 1);
    cogo_obs_rec obs {};
    const size_t before = fake.Received().size();
    ASSERT_EQ(instrument.Measure(&obs, 2), 1) << instrument.GetLastError();
    EXPECT_NE(fake.Received().find("C32066\x03", before), std::string::npos);
    EXPECT_NEAR(obs.horizontal_angle, 123 + 45 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 90.5, 1e-9);

    // The search needs the RC: it fails at once, naming the RC link.
    instrument.SetLockState(0);
    EXPECT_EQ(instrument.Search(0, nullptr), 0);
    EXPECT_EQ(instrument.GetMeasureStatus(), CT2Instrument::kStatusRcLinkLost);
    EXPECT_EQ(instrument.IsConnected(), 1);

    instrument.Disconnect();
    instrument.GetCurrentProfile().Ports[1].port = 0;
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    EXPECT_EQ(instrument.IsRcLinkLost(), 0);
    ASSERT_EQ(instrument.Measure(&obs, 2), 1) << instrument.GetLastError();
    EXPECT_NEAR(obs.zenith_angle, 90.5, 1e-9);
    instrument.Disconnect();
}

// RC-2: the remote control on its own port starts the search, the
// instrument reports "QR" and whether it found the prism.
TEST_F(T2Robotic, Rc2SearchStartsOnTheRemoteControlsPort)
{
    FakeSerialDevice rc;
    AimRemoteControl(rc, "RC-2");
    instrument.GetCurrentProfile().Search.SearchMode = 1024;
    fake.Answer("\x03", "006\x03");
    // Nothing found, then found.
    responder.Add({ "ZRC000000075\x03", { "QR00000\x03", "QR00003\x03" } });
    StillPastUnanswered clock(instrument, fake, { "\x02Kn87\x03" });
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    ASSERT_EQ(instrument.GetRcPort().IsOpen(), 1);

    instrument.SetLockState(0);
    size_t before = fake.Received().size();
    size_t rcBefore = rc.Received().size();
    EXPECT_EQ(instrument.Search(0, nullptr), 0);
    EXPECT_EQ(instrument.GetMeasureStatus(), 512);
    std::string sent = fake.Received().substr(before);
    EXPECT_NE(rc.Received().find("\x02Kt93\x03", rcBefore), std::string::npos);
    EXPECT_EQ(rc.Received().find("\x02I1072\x03", rcBefore), std::string::npos) << "RC-3 only";
    const size_t search = sent.find("ZRC000000075\x03");
    ASSERT_NE(search, std::string::npos) << Printable(sent);
    EXPECT_NE(sent.find("T30087\x03", search), std::string::npos) << "the search is stopped";

    instrument.SetLockState(0);
    before = fake.Received().size();
    EXPECT_EQ(instrument.Search(0, nullptr), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    sent = fake.Received().substr(before);
    EXPECT_EQ(CountOf(sent, "ZRC000000075\x03"), 1) << Printable(sent);
    instrument.Disconnect();
}

// With the remote control on the instrument's own port (port 2 the same as
// port 1) no second port opens: the search start goes out on the
// instrument port at 4800 baud, the search itself at the profile's rate.
TEST_F(T2Robotic, RemoteControlOnTheInstrumentPortStartsTheSearchAt4800Baud)
{
    AimAt(instrument, fake, 0x20001);
    T2Profile& p = instrument.GetCurrentProfile();
    p.Ports[1] = p.Ports[0];
    AnswerRemoteControlConnection();
    // The device hears only 4800 baud until the search start came, then
    // only 9600: an unheard start would be sent again, an unheard search
    // would fail.
    fake.AnswerThenListenAt("\x02Kt93\x03", "\x02\x06" "08\x03", 9600);
    fake.Answer("ZRC000000075\x03", "QR00003\x03");
    fake.Answer("\x03", "006\x03");
    ASSERT_EQ(Connect(), 1);
    instrument.SetStatusPaused(1);
    EXPECT_EQ(instrument.GetRcPort().IsOpen(), 0);

    const struct {
        int mode;
        const char* search;
    } cases[] = { { 1024, "ZRC000000075\x03" }, { 4096, "C56064\x03" } };
    for (const auto& c : cases) {
        p.Search.SearchMode = c.mode;
        instrument.SetLockState(0);
        const size_t before = fake.Received().size();
        fake.SetLineSpeed(4800);
        EXPECT_EQ(instrument.Search(0, nullptr), 1) << c.mode << " " << Printable(fake.Received().substr(before));
        fake.SetLineSpeed(0);
        const std::string sent = fake.Received().substr(before);
        EXPECT_EQ(CountOf(sent, "\x02Kt93\x03"), 1) << Printable(sent);
        const size_t start = sent.find("\x02Kt93\x03");
        EXPECT_NE(sent.find(c.search, start), std::string::npos) << Printable(sent);
        EXPECT_EQ(sent.find("\x02I1072\x03"), std::string::npos) << "no RC port to ask";
    }
    EXPECT_EQ(instrument.GetRcPort().IsOpen(), 0);
}

TEST_F(T2Commands, ThePulledCableEndsATurnAndASearchWithoutAHang)
{
    ConnectFlexLine(50.0);
    fake.HangUp();
    EXPECT_TRUE(WaitUntil([&] { return instrument.IsConnected() == 0; }));
    ManualClock clock;
    clock.SetSkipWaits(true);
    EXPECT_EQ(instrument.TurnTo(10.0, 90.0, 0), 0);
    EXPECT_EQ(instrument.SetHorizontalAngle(10.0), 0);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 0);
    EXPECT_EQ(obs.slope_distance, kCommandUnset);
}

// ---- tracking ----

TEST_F(T2Commands, TrackedObservationsBecomePointsWhileLocked)
{
    // Station 1 at (1000, 1000, 50), oriented to north with a 1.5 m
    // instrument height.
    CPointDatabase points;
    app.SetPointDatabase(&points);
    CCgPoint* station = points.AddPoint(std::make_unique<CCgPoint>(CString("1")));
    station->SetX(1000.0);
    station->SetY(1000.0);
    station->SetZ(50.0);
    CT2Setup* setup = app.GetSetupManager()->GetCurrentSetup();
    setup->SetStationPoint("1");
    setup->SetBacksightAzimuth(0.0);
    setup->SetInstrumentHeight(1.5);
    setup->SetReferences({ 0.0, 90.0, 100.0, 1.5 });
    instrument.SetObservation(1.5, 4);
    instrument.SetObservation(2.0, 1);

    AimAt(instrument, fake, 0x10001);
    for (int rpc : { 111, 0, 2024, 109, 5004, 17008, 2008, 18005, 18007, 1004, 1059 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    AnswerGeoComDeviceType(fake);
    fake.Answer("%R1Q,6021,", "%R1P,0,6021:0,1\r\n");
    // Due north, level, 100 m.
    fake.Answer("%R1Q,2117,", "%R1P,0,2117:0,0," + RadiansText(90) + ",100.0\r\n");
    // This thread runs the application, as the program's start records it.
    app.m_nThreadID = GetUiThreadId();
    ManualClock clock;
    ClockMovedBetweenCommands driver(clock, instrument);
    ASSERT_EQ(Connect(), 1);
    instrument.SetTrackDisplay(1);
    const int shown = app.GetMainFrame()->GetObsToolbar()->GetShownCount();
    instrument.SetTracking(1, 1);
    cogo_point_rec point;
    // The status thread hands the bars and the project's settings to this
    // (the user-interface) thread.
    ASSERT_TRUE(WaitUntil([&] {
        UiPumpUntilIdle();
        return instrument.GetLastObservedPoint(&point) == 1
            && app.GetMainFrame()->GetObsToolbar()->GetShownCount() > shown
            && app.GetJobSettings()->tracked_observation.slope_distance > 0.0;
    }));
    EXPECT_NEAR(point.north, 1100.0, 1e-6);
    EXPECT_NEAR(point.east, 1000.0, 1e-6);
    EXPECT_NEAR(point.elevation, 1.5 + 50.0 - 2.0, 1e-6);
    // The project keeps the tracked observation apart from the last one
    // stored for a point.
    const cogo_job_rec* job = app.GetJobSettings();
    EXPECT_NEAR(job->tracked_observation.horizontal_angle, 0.0, 1e-9);
    EXPECT_NEAR(job->tracked_observation.zenith_angle, 90.0, 1e-9);
    EXPECT_NEAR(job->tracked_observation.slope_distance, 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(job->tracked_observation.target_height, 2.0);
    EXPECT_EQ(job->latest_observation.slope_distance, 0.0);
    // The first tracked point moves at speed 0 (the others stand still).
    EXPECT_DOUBLE_EQ(instrument.GetTrackSpeed(), 0.0);
    EXPECT_GT(app.GetMainFrame()->GetObsToolbar()->GetShownCount(), shown);

    // With the lock lost the tracked values become unset.
    // The pause returns once the pass under way has ended.
    instrument.SetStatusPaused(1);
    instrument.SetLockState(0);
    EXPECT_EQ(instrument.PollTracking(), 0);
    double h = 0.0, v = 0.0, sd = 0.0;
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &sd));
    EXPECT_EQ(h, kCommandUnset);
    EXPECT_EQ(sd, kCommandUnset);
    instrument.Disconnect();
    app.SetPointDatabase(nullptr);
}

// ---- the link's inactivity report ----

TEST_F(T2Commands, AnInactivityReportWhileNotConnectedIsIgnored)
{
    AimAt(instrument, fake, 0x40002);
    // The instrument's answer to the test is an inactivity report as text,
    // then other data, and never the acknowledgement.
    fake.Answer(std::string(1, '\0'), "COM_INACTIVE 8\rnoise\r");
    std::atomic<bool> stop { false }, sawConnected { false };
    std::thread watcher([&] {
        while (!stop) {
            if (instrument.IsConnected() == 1)
                sawConnected = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(instrument.Connect(), 0);
    stop = true;
    watcher.join();
    EXPECT_FALSE(sawConnected.load());
    EXPECT_EQ(instrument.IsConnected(), 0);
}

} // namespace kw_t2_instrument_commands_test
using namespace kw_t2_instrument_commands_test;
