// Instruments that answer late. One that answers one command at a time, in
// order, with one answer late: a distance shot at target A runs out of
// time, the crew turns to B and takes an angles-only shot; A's late answer
// arrives first. The shot at B stores B's angles, never A's. And a late
// answer to a request of the same kind as the next: a GeoCOM answer carries
// its request's id, and in families without ids what came before a request
// is dropped.
#include "T2FakeInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace t2test;

namespace t2latereply {

struct LateReplyCase {
    const char* name;
    uint32_t code;
    std::string angles; // the angles request
    std::string late; // the request whose answer comes late
    std::string anglesAtA, anglesAtB, lateAtA;
    double horizontalB, zenithB;
    std::vector<std::pair<std::string, std::string>> more = {};
};

std::vector<LateReplyCase> LateReplyCases()
{
    const std::string zero(1, '\0');
    return {
        { "WildGsi8", 0x10004, "p\r\n", "u\r\n", "21.324+01000000 22.324+09000000\r",
            "21.324+20000000 22.324+08500000\r", "21.324+01000000 22.324+09000000 31..00+00012345\r", 200.0, 85.0 },
        { "SetAdvanced", 0x40002, zero, "Ea\r\n", "0 0900000 0100000\r", "0 0850000 2000000\r",
            "Ea,0,0,0,0,100.000,90.3000,10.0000\r", 200.0, 85.0 },
        { "RtsOts", 0x4000001, zero, "Ea\r\n", "0 0900000 0100000\r", "0 0850000 2000000\r",
            "Ea,0,0,0,0,100.000,90.3000,10.0000\r", 200.0, 85.0,
            { { "Ee\r\n", "Ee,0,0,0,0,90.0000,10.0000,0.0000,0.0000\r" } } },
        { "EltaR", 0x800001, "FMW\r\n", "FMS\r\n", "Hz|10.0000|V1|90.0000|DMS\r\n", "Hz|200.0000|V1|85.0000|DMS\r\n",
            "SD|12.345|m|Hz|10.0000|V1|90.0000|DMS\r\n", 200.0, 85.0 },
    };
}

class T2LateReply : public T2FakeFixture, public ::testing::WithParamInterface<LateReplyCase> { };

TEST_P(T2LateReply, TheShotAtTheNextTargetNeverStoresTheLateAnswer)
{
    const LateReplyCase& c = GetParam();
    ManualClock clock;
    ClockDriver driver(clock, 10);
    SequentialInstrument device(fake, c.late);
    device.SetReply(c.angles, c.anglesAtA);
    device.SetReply(c.late, c.lateAtA);
    for (const auto& rule : c.more)
        device.SetReply(rule.first, rule.second);
    AimAt(instrument, fake, c.code);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << c.name;
    instrument.SetStatusPaused(1);

    // The distance at A runs out of time.
    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 1), 0) << c.name;
    EXPECT_FALSE(device.LateAnswerSent());

    // Turned to B: angles only. A's answer comes first.
    device.SetReply(c.angles, c.anglesAtB);
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, 2);
    EXPECT_TRUE(device.LateAnswerSent()) << c.name;
    ASSERT_EQ(result, 1) << c.name << " status " << instrument.GetLastError() << " " << Printable(fake.Received());
    EXPECT_NEAR(atB.horizontal_angle, c.horizontalB, 1e-9) << c.name;
    EXPECT_NEAR(atB.zenith_angle, c.zenithB, 1e-9) << c.name;
    instrument.Disconnect();
}

class T2FailedShot : public T2FakeFixture { };

// A shot that fails never reports "the awaited value arrived": the GSI-8
// answers the distance request with angles only, and the failure is the
// distance's.
TEST_F(T2FailedShot, AFailedDistanceReportsADistanceError)
{
    AimAt(instrument, fake, 0x10004);
    fake.Answer("p\r\n", "21.324+01000000 22.324+09000000\r");
    fake.Answer("u\r\n", "21.324+01000000 22.324+09000000\r");
    ASSERT_EQ(instrument.Connect(), 1);
    cogo_obs_rec obs {};
    EXPECT_EQ(instrument.Measure(&obs, 1), 0);
    EXPECT_EQ(instrument.GetLastError(), 64);
    instrument.Disconnect();
}

// An instrument whose answer to the first request of one kind comes late:
// held until the test releases it (after the program's wait ran out), or,
// with `withNext`, sent just before the answer to the next request of the
// same kind (as a GeoCOM instrument that queued it does). Every other
// request is answered by the fake's rules.
class LateOnce {
public:
    LateOnce(FakeSerialDevice& fake, std::string request, std::string first, std::string second, bool withNext)
        : m_fake(fake)
        , m_request(std::move(request))
        , m_first(std::move(first))
        , m_second(std::move(second))
        , m_withNext(withNext)
        , m_thread([this] { Run(); })
    {
    }
    ~LateOnce()
    {
        m_stop = true;
        m_thread.join();
    }
    LateOnce(const LateOnce&) = delete;
    LateOnce& operator=(const LateOnce&) = delete;
    void Release() { m_release = true; }
    int Requests() const { return m_seen.load(); }

private:
    void Run()
    {
        size_t from = 0;
        std::string held;
        while (!m_stop) {
            const std::string received = m_fake.Received();
            const size_t at = received.find(m_request, from);
            const size_t end = at == std::string::npos ? std::string::npos : received.find('\n', at);
            if (end != std::string::npos) {
                from = end + 1;
                const std::string upTo = received.substr(0, end + 1);
                if (++m_seen == 1) {
                    held = EchoGeoComTransaction(upTo, m_first);
                } else {
                    if (!held.empty() && m_withNext) {
                        m_fake.SendAsIs(held);
                        held.clear();
                        std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    }
                    m_fake.SendAsIs(EchoGeoComTransaction(upTo, m_second));
                }
            }
            if (m_release && !held.empty()) {
                m_fake.SendAsIs(held);
                held.clear();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    FakeSerialDevice& m_fake;
    const std::string m_request, m_first, m_second;
    const bool m_withNext;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_release { false };
    std::atomic<int> m_seen { 0 };
    std::thread m_thread;
};

std::string Radians(double degrees)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15f", degrees * 3.14159265358979323846 / 180.0);
    return text;
}

struct SameKindCase {
    const char* name;
    uint32_t code;
    std::string request; // the distance request
    std::string atA, atB; // its answers at target A (late) and B
    std::vector<std::pair<std::string, std::string>> rules;
    bool withNext; // A's answer comes just before B's, after B was asked
};

std::vector<SameKindCase> SameKindCases()
{
    std::vector<std::pair<std::string, std::string>> geocom;
    for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 18005, 18007, 1004, 1059, 2020 })
        geocom.push_back({ "%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n" });
    geocom.push_back({ "%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n" });
    geocom.push_back({ "%R1Q,5035,", "%R1P,0,5035:0,0,4095\r\n" });
    geocom.push_back({ "%R1Q,2107,", "%R1P,0,2107:0," + Radians(200.0) + "," + Radians(85.0) + "\r\n" });
    const std::string zero(1, '\0');
    return {
        // The shot at A (201.0107 m) answered 16 s late, after the re-shot
        // at B was sent: only B's id is B's answer.
        { "FlexLineGeoCom", 0x10010, "%R1Q,2108,",
            "%R1P,0,2108:0," + Radians(10.0) + "," + Radians(90.0) + ",201.0107\r\n",
            "%R1P,0,2108:0," + Radians(200.0) + "," + Radians(85.0) + ",54.321\r\n", geocom, true },
        // Families without ids: A's answer comes after the wait ran out and
        // before the re-shot is sent; it answers nothing.
        { "WildGsi8", 0x10004, "u\r\n", "21.324+01000000 22.324+09000000 31..00+00201010\r",
            "21.324+20000000 22.324+08500000 31..00+00054321\r", { { "p\r\n", "21.324+20000000 22.324+08500000\r" } },
            false },
        { "SetAdvanced", 0x40002, "Ea\r\n", "Ea,0,0,0,0,201.010,90.0000,10.0000\r",
            "Ea,0,0,0,0,54.321,85.0000,200.0000\r", { { zero, "0 0850000 2000000\r" } }, false },
        { "EltaR", 0x800001, "FMS\r\n", "SD|201.010|m|Hz|10.0000|V1|90.0000|DMS\r\n",
            "SD|54.321|m|Hz|200.0000|V1|85.0000|DMS\r\n", { { "FMW\r\n", "Hz|200.0000|V1|85.0000|DMS\r\n" } },
            false },
    };
}

class T2LateSameKind : public T2FakeFixture, public ::testing::WithParamInterface<SameKindCase> { };

// The distance at A runs out of time; the crew turns to B and shoots the
// distance again. A's late answer is never B's: B stores B's angles and
// distance.
TEST_P(T2LateSameKind, ALateAnswerIsNeverTheNextRequestsOfTheSameKind)
{
    const SameKindCase& c = GetParam();
    ManualClock clock;
    ClockDriver driver(clock, 10);
    AimAt(instrument, fake, c.code);
    for (const auto& rule : c.rules)
        fake.Answer(rule.first, rule.second);
    LateOnce device(fake, c.request, c.atA, c.atB, c.withNext);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << c.name;
    instrument.SetStatusPaused(1);

    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 1), 0) << c.name;
    EXPECT_EQ(atA.slope_distance, -99999999.0) << c.name;
    device.Release();
    if (!c.withNext) {
        ASSERT_TRUE(WaitUntil([&] { return fake.WaitUntilTaken(10); })) << c.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    cogo_obs_rec atB {};
    ASSERT_EQ(instrument.Measure(&atB, 1), 1) << c.name << " status " << instrument.GetLastError() << " "
                                              << Printable(fake.Received());
    EXPECT_GE(device.Requests(), 2) << c.name;
    EXPECT_NEAR(instrument.GetSlopeDist(), 54.321, 1e-9) << c.name;
    EXPECT_NEAR(atB.horizontal_angle, 200.0, 1e-9) << c.name;
    EXPECT_NEAR(atB.zenith_angle, 85.0, 1e-9) << c.name;
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Families, T2LateSameKind, ::testing::ValuesIn(SameKindCases()),
    [](const ::testing::TestParamInfo<SameKindCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Sequential, T2LateReply, ::testing::ValuesIn(LateReplyCases()),
    [](const ::testing::TestParamInfo<LateReplyCase>& info) { return std::string(info.param.name); });

} // namespace t2latereply
