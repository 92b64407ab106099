// An instrument that answers one command at a time, in order, with one
// answer late: a distance shot at target A runs out of time, the crew turns
// to B and takes an angles-only shot; A's late answer arrives first. The
// shot at B stores B's angles, never A's.
#include "T2FakeInstrument.h"

#include <gtest/gtest.h>

#include <string>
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

INSTANTIATE_TEST_SUITE_P(Sequential, T2LateReply, ::testing::ValuesIn(LateReplyCases()),
    [](const ::testing::TestParamInfo<LateReplyCase>& info) { return std::string(info.param.name); });

} // namespace t2latereply
