// Replies in the units and forms the reply tables leave out: the South reply in mil and with a
// damaged letter, GSI-8 words in mil and zeniths of 60 minutes, Elta angles
// of five decimals at 60 seconds, and a measure-all request answered by the
// late reply of an angles-only one. Each expectation is a hand decoding of
// the reply's columns.
#include "T2FakeInstrument.h"
#include "T2TestSupport.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/ResourceText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace t2test;

namespace t2replyunits {

constexpr double kNone = -99999999.0;
constexpr int kUntouched = -1;

double Dms(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

struct Answer {
    int result;
    int status;
    double horizontal, zenith, metres;
};

class T2ReplyUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        app.SetInstrumentType(2);
        app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    }

    // `line` fed to a fresh instrument of `model` while `pending` waits.
    static Answer Feed(uint32_t model, const char* pending, const std::string& line)
    {
        CT2Instrument instrument;
        EXPECT_EQ(instrument.SelectModel(model, 0), 1);
        instrument.SetPendingCommand(pending);
        instrument.SetMeasureStatus(kUntouched);
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        Answer a;
        a.result = instrument.ParseResponse(buffer.data(), static_cast<int>(line.size()), 0);
        a.status = instrument.GetMeasureStatus();
        a.horizontal = instrument.GetHorzAngle();
        a.zenith = instrument.GetVertAngle();
        a.metres = instrument.GetSlopeDist();
        return a;
    }

    CKestrelwickApp app;
};

} // namespace t2replyunits
using namespace t2replyunits;

// Decoded by hand: South "?" reply, nine distance columns / 1000 with "m",
// seven-column angles with one decimal fewer than the tenths layouts
// (DDDD.DDD mil: 1600.000 mil = 90 degrees, 3200.000 mil = 180 degrees);
// an upper-case letter is not one of the instrument's; 60 seconds refused.
TEST_F(T2ReplyUnits, SouthRepliesInMilAndWithAForeignLetter)
{
    const char* south = "C067\x03\r\n";
    const double mil = 360.0 / 6400.0;
    Answer a = Feed(0x2000001, south, "?000012345m1600000+3200000m");
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.status, 1);
    EXPECT_NEAR(a.horizontal, 3200.0 * mil, 1e-9);
    EXPECT_NEAR(a.zenith, 1600.0 * mil, 1e-9);
    EXPECT_NEAR(a.metres, 12.345, 1e-9);

    a = Feed(0x2000001, south, "?000012345m0900000+1372500G");
    EXPECT_EQ(a.horizontal, kNone) << "an unknown unit letter stores no angle";
    EXPECT_NE(a.status, 1);

    a = Feed(0x2000001, south, "?000012345m0900000+1372560");
    EXPECT_EQ(a.horizontal, kNone) << "60 seconds is no angle";
    EXPECT_NE(a.status, 1);
}

// GSI-8 words: unit code 5 is 6400 mil with four decimals (32000000 is
// 3200.0000 mil, 180 degrees): read so or refused, never another angle; a
// zenith of 60 minutes or 60 seconds is refused as the horizontal is.
TEST_F(T2ReplyUnits, GsiEightMilWordsAndZenithsOfSixty)
{
    Answer a = Feed(0x10004, "p\r\n", "21.325+32000000 22.325+16000000");
    if (a.horizontal != kNone) {
        EXPECT_NEAR(a.horizontal, 180.0, 1e-9);
        EXPECT_NEAR(a.zenith, 90.0, 1e-9);
    } else {
        EXPECT_NE(a.status, 1);
    }
    for (const char* line : { "21.324+12345300 22.324+09060000", "21.324+12345300 22.324+09030600" }) {
        a = Feed(0x10004, "p\r\n", line);
        EXPECT_EQ(a.zenith, kNone) << line;
        EXPECT_NE(a.status, 1) << line;
    }
    a = Feed(0x10004, "p\r\n", "21.324+12345300 22.324+09059599");
    EXPECT_EQ(a.result, 1);
    EXPECT_NEAR(a.zenith, Dms(90, 59, 59.9), 1e-9);
}

// Elta DMS tokens of five decimals: DDD.MMSSs, so 45' 60.0" is refused and
// 45' 59.9" read, on the zenith as on the horizontal.
TEST_F(T2ReplyUnits, EltaFiveDecimalsAtSixtySeconds)
{
    Answer a = Feed(0x800001, "FMW\r\n", "Hz|123.45599|V1|90.30000|DMS");
    EXPECT_EQ(a.result, 1);
    EXPECT_NEAR(a.horizontal, Dms(123, 45, 59.9), 1e-9);
    EXPECT_NEAR(a.zenith, 90.5, 1e-9);
    for (const char* line : { "Hz|123.45600|V1|90.30000|DMS", "Hz|123.45300|V1|90.59600|DMS",
             "Hz|123.60000|V1|90.30000|DMS" }) {
        a = Feed(0x800001, "FMW\r\n", line);
        EXPECT_FALSE(a.result == 1 && a.status == 1) << line;
        EXPECT_TRUE(a.horizontal == kNone || a.zenith == kNone) << line;
    }
}

// The other direction of a late reply: an angles-only answer that arrives
// while a measurement with distance waits never ends that measurement as a
// success without its distance (status 1 with no distance stored).
TEST_F(T2ReplyUnits, AMeasureAllIsNotAnsweredByALateAnglesReply)
{
    const struct {
        uint32_t model;
        const char* pending;
        const char* line;
    } cases[] = {
        { 0x800001, "FMS\r\n", "Hz|123.4530|V1|90.0000|DMS" }, // Elta
        { 0x40002, "Ea\r\n", "0 0901234 1234530" }, // SET Advanced stream line
        { 0x4000001, "Ea\r\n", "0 0903000 1234530" }, // FOIF stream line
        // GSI-8 "u" answered by angles only: the parser ends the wait with
        // status 1 and the shot then fails with 64 (T2FailedShot covers it).
        { 0x100001, "a", "HHD 123.45.59 V90.30.0" }, // Pentax
    };
    for (const auto& c : cases) {
        const Answer a = Feed(c.model, c.pending, c.line);
        EXPECT_FALSE(a.result == 1 && a.status == 1 && a.metres == kNone)
            << std::hex << c.model << " " << c.line << ": a success without a distance";
    }
}

namespace t2replyunits {

// The sequential fake of the late-reply tests, on two more families: the
// Geodimeter's whole read ("RG", answered late) before a shot of its two
// single reads, and the Pentax's distance ("a", answered late) before an
// angles shot ("e"). The shot at B stores B's angles or fails.
struct LateCase {
    const char* name;
    uint32_t code;
    std::vector<std::pair<std::string, std::string>> atA, atB;
    std::string late, lateAtA;
};

class T2LateAnswerOnNextShot : public T2FakeFixture, public ::testing::WithParamInterface<LateCase> { };

} // namespace t2replyunits

TEST_P(T2LateAnswerOnNextShot, TheNextShotNeverStoresTheLateAnswer)
{
    const LateCase& c = GetParam();
    ManualClock clock;
    ClockDriver driver(clock, 10);
    SequentialInstrument device(fake, c.late);
    for (const auto& rule : c.atA)
        device.SetReply(rule.first, rule.second);
    device.SetReply(c.late, c.lateAtA);
    AimAt(instrument, fake, c.code);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1) << c.name;
    instrument.SetStatusPaused(1);
    // The reply forms read: an angles shot at A before anything is late.
    cogo_obs_rec anglesAtA {};
    ASSERT_EQ(instrument.Measure(&anglesAtA, 2), 1) << c.name << " " << Printable(fake.Received());
    EXPECT_NEAR(anglesAtA.horizontal_angle, 10.0, 1e-9) << c.name;
    EXPECT_NEAR(anglesAtA.zenith_angle, 90.0, 1e-9) << c.name;
    cogo_obs_rec atA {};
    EXPECT_EQ(instrument.Measure(&atA, 1), 0) << c.name;
    EXPECT_FALSE(device.LateAnswerSent());
    for (const auto& rule : c.atB)
        device.SetReply(rule.first, rule.second);
    cogo_obs_rec atB {};
    const int result = instrument.Measure(&atB, 2);
    // The device hears the shot's request on its own thread, maybe after
    // the shot's wait ran out on the moving clock.
    EXPECT_TRUE(WaitUntil([&] { return device.LateAnswerSent(); })) << c.name;
    if (result == 1) {
        EXPECT_NEAR(atB.horizontal_angle, 200.0, 1e-9) << c.name << " " << Printable(fake.Received());
        EXPECT_NEAR(atB.zenith_angle, 85.0, 1e-9) << c.name;
    }
    instrument.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Sequential, T2LateAnswerOnNextShot,
    ::testing::Values(
        LateCase { "Geodimeter", 0x200002,
            { { "RG,7\r\n", "7=10.0000\r\n\x04" }, { "RG,8\r\n", "8=90.0000\r\n\x04" } },
            { { "RG,7\r\n", "7=200.0000\r\n\x04" }, { "RG,8\r\n", "8=85.0000\r\n\x04" } }, "RG\r\n",
            "7=10.0000\r\n8=90.0000\r\n9=12.345\r\n\x04" },
        LateCase { "Pentax", 0x100001, { { "e", "HHD 10.00.00 V90.00.0\r" } }, { { "e", "HHD 200.00.00 V85.00.0\r" } }, "a",
            "S 1 2 3 LF 12.345\r" }),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// GSI online reads (GET/M/WI21): the word's unit code says how its data
// reads (2 gon with five decimals, 3 decimal degrees, 4 sexagesimal). An
// instrument set to gon answers with unit 2: 137.25000 gon is 123.525
// degrees by hand; 123.52500 in unit 3 is 123.525 degrees. Either read so
// or refused, never another angle.
TEST_F(T2ReplyUnits, GsiOnlineWordsInGonAndDecimalDegreesAreReadOrRefused)
{
    for (const char* line : { "*21.322+0000000013725000", "*21.323+0000000012352500" }) {
        const Answer a = Feed(0x10002, "GET/M/WI21\r\n", line);
        if (a.horizontal != kNone)
            EXPECT_NEAR(a.horizontal, 123.525, 1e-9) << line;
        else
            EXPECT_EQ(a.result, 0) << line;
    }
}

namespace t2replyunits {

class T2PolledDistanceShot : public T2FakeFixture { };

} // namespace t2replyunits

// A distance shot (not only angles) taken while a silent status poll holds
// the port: it succeeds with the fake's reading, waits at most the poll in
// hand (the model's 7 s) plus its own replies, and no further poll goes
// out before its last command.
TEST_F(T2PolledDistanceShot, ADistanceShotWaitsOnlyForThePollInHand)
{
    ManualClock clock;
    ClockDriver driver(clock, 10);
    AimAt(instrument, fake, 0x10001);
    AnswerGeoComRobot(fake, "%R1P,0,9029:0\r\n", { 6021, 2108 });
    fake.Answer("%R1Q,2020,", "%R1P,0,2020:0\r\n");
    fake.Answer("%R1Q,2108,",
        "%R1P,0,2108:0," + RadiansText(200.5) + "," + RadiansText(88.25) + ",0,0,0," + "34.567\r\n");
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    ASSERT_EQ(instrument.IsStatusThreadRunning(), 1);
    const size_t from = fake.Received().size();
    ASSERT_TRUE(fake.WaitForReceivedAfter(from, "%R1Q,6021,", 5000));
    const uint64_t start = clock.Now();
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 1), 1) << instrument.GetLastError() << " " << Printable(fake.Received().substr(from));
    const uint64_t took = clock.Now() - start;
    EXPECT_NEAR(obs.horizontal_angle, 200.5, 1e-9);
    EXPECT_NEAR(obs.zenith_angle, 88.25, 1e-9);
    EXPECT_LE(took, 7000u + 1500u) << "the shot waited " << took << " ms " << Printable(fake.Received().substr(from));
    const std::string sent = fake.Received().substr(from);
    const size_t last = sent.rfind("%R1Q,2108,");
    ASSERT_NE(last, std::string::npos);
    EXPECT_LE(CountOf(sent.substr(0, last), "%R1Q,6021,"), 2) << Printable(sent);
}
