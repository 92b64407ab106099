// A turn the instrument never completes, in every family that turns: the
// instrument takes the positioning request and answers everything else, but
// never says the motion is done. The wait has its window (input made during
// it is not kept for the windows that open next), ends when the turn's time
// runs out on the manual clock, and says why; the next turn the instrument
// completes succeeds.
#include "T2FakeInstrument.h"

#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace t2test;

namespace t2unfinishedmotion {

struct MotionCase {
    const char* name;
    uint32_t code;
    // The instrument's answers to connecting and to what a turn sends
    // besides the motion itself.
    std::vector<std::pair<std::string, std::string>> rules;
    std::string motion; // the request of the motion, never answered
    // Its answer once the instrument completes it (none: the rules give it
    // once it is let through).
    std::string done;
    char end; // the last byte of a request
    const char* caption; // the title of the wait and of its message
};

std::vector<MotionCase> Cases()
{
    const std::string ack = "\x06";
    const std::string eot = "\x04";
    return {
        // GeoCOM's positioning request (AUT_MakePositioning).
        { "TpsRobotGeoCom", 0x10001, {}, "%R1Q,9027,", "%R1P,0,9027:0\r\n", '\n', "Positioning" },
        { "Srx", 0x40001,
            { { "B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11\r" },
                { "Ee\r\n", "Ee,0,0,0,0,90.3000,123.4530,0.0000,0.0000\r" }, { "\n", ack } },
            "*DHA", "OK\r", '\n', "Positioning" },
        { "TpsSeriesGsi", 0x10002,
            { { "CONF/151\r\n", "0151/0001\r" }, { "GET/I/WI13\r\n", "*13....+00000000TCRp1203\r" },
                { "GET/I/WI61\r\n", "*61..14+0000000000000300\r" }, { "\n", "?\r" } },
            "POSIT/A/", "", '\n', "Total Station" },
        { "Trimble5600", 0x80002,
            { { "RG,7\r\n", "7=123.4530\r" }, { "RG,8\r\n", "8=90.3000\r" }, { "RG\r\n", "9=12.345\r" },
                { "TG", ">" }, { "WG,", ">" } },
            "WS=", ">", '\n', "Total Station" },
        { "GeodimeterWithServo", 0x200008,
            { { "RG,7\r\n", "7=123.4530\r\n" + eot }, { "RG,8\r\n", "8=90.3000\r\n" + eot },
                { "RG\r\n", "7=123.4530\r\n8=90.3000\r\n9=100.000\r\n" + eot }, { "WG,", ">" + eot } },
            "WS=", ">" + eot, '\n', "Total Station" },
    };
}

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

// The last request in what the instrument received: from the byte after
// the one `end` before the last to the last.
std::string LastRequest(const std::string& received, char end)
{
    if (received.empty())
        return {};
    const size_t before = received.size() >= 2 ? received.rfind(end, received.size() - 2) : std::string::npos;
    return received.substr(before == std::string::npos ? 0 : before + 1);
}

class T2UnfinishedMotion : public T2FakeFixture, public ::testing::WithParamInterface<MotionCase> { };

TEST_P(T2UnfinishedMotion, TheWaitIsShownAndEndsSayingWhy)
{
    const MotionCase& c = GetParam();
    AimAt(instrument, fake, c.code);
    const bool geocom = IsGeoComCode(c.code);
    if (geocom)
        AnswerGeoComRobot(fake, "%R1P,0,9029:0\r\n", { 9027 });
    for (const auto& rule : c.rules)
        fake.Answer(rule.first, rule.second);
    // The motion's request is heard and left unanswered.
    std::atomic<bool> completes { false };
    fake.SetReplyShaper([&c, geocom, &completes](const std::string& received,
                            const std::string& reply) -> std::optional<std::string> {
        std::optional<std::string> out = geocom ? ShapeGeoComReply(received, reply) : reply;
        if (out && !completes && LastRequest(received, c.end).find(c.motion) != std::string::npos)
            return std::string();
        return out;
    });
    // The device's thread outlives this test's body: it must not call the
    // shaper once the case and flag it reads are gone, however the test ends.
    struct ShaperReset {
        FakeSerialDevice& device;
        ~ShaperReset() { device.SetReplyShaper(nullptr); }
    } shaperReset { fake };
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << Printable(fake.Received());
    instrument.SetStatusPaused(1);
    instrument.SetShowWaitWindows(1);
    const int seconds = instrument.GetModel().Turn.timeout;
    ASSERT_GT(seconds, 0);

    CProgressWindow other(nullptr, "Other", 0, 0);
    const HWND target = other.GetSafeHwnd();
    ASSERT_NE(target, nullptr);
    auto inputLeft = [target] {
        MSG msg {};
        return ::PeekMessage(&msg, target, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) != FALSE
            || ::PeekMessage(&msg, target, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE) != FALSE;
    };
    boxes.shown.clear();
    {
        ManualClock clock;
        ClockDriver driver(clock, 50);
        // The crew taps and types while the instrument turns.
        const size_t before = fake.Received().size();
        std::thread crew([&] {
            if (!fake.WaitForReceivedAfter(before, c.motion, 5000))
                return;
            ::PostMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            ::PostMessage(target, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            ::PostMessage(target, WM_CHAR, 'x', 0);
        });
        const uint64_t start = clock.Now();
        EXPECT_EQ(instrument.TurnTo(40.0, 90.0, 1), 0);
        crew.join();
        EXPECT_EQ(instrument.GetLastWaitEnd(), T2WaitEnd::TimedOut);
        EXPECT_GE(clock.Now() - start, static_cast<uint64_t>(seconds) * 1000u) << "the wait ended early";
        EXPECT_NE(GeoComAsTabled(fake.Received().substr(before)).find(c.motion), std::string::npos)
            << Printable(fake.Received().substr(before));
    }
    EXPECT_FALSE(inputLeft()) << "input during the wait is kept for later: the wait had no window";
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].caption), c.caption);
    EXPECT_EQ(std::string(boxes.shown[0].text),
        "No reply from the instrument within " + std::to_string(seconds) + " s: it may not have finished.");

    // Once the instrument completes its turns, a turn succeeds and says
    // nothing.
    completes = true;
    if (!c.done.empty())
        fake.Answer(c.motion, c.done);
    boxes.shown.clear();
    {
        ManualClock clock;
        ClockDriver driver(clock, 1);
        EXPECT_EQ(instrument.TurnTo(40.0, 90.0, 1), 1) << Printable(fake.Received());
        EXPECT_EQ(instrument.GetLastWaitEnd(), T2WaitEnd::Answered);
    }
    EXPECT_TRUE(boxes.shown.empty());
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Families, T2UnfinishedMotion, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

} // namespace t2unfinishedmotion
