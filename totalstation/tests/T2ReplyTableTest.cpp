// Replies of every family decoded by hand: each line, fed to a fresh
// instrument while its command is pending, gives the angles and distance a
// hand decoding of its columns gives, or is refused and stores nothing.
// Unit letters and codes (degrees, gon, mil, an unknown one), minutes and
// seconds at 59.9 and 60, damaged numbers, GSI-8 and GSI-16 words, and the
// late answer of one command arriving while another is pending.
#include "T2TestSupport.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/ResourceText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace t2test;

namespace t2replytable {

constexpr double kReplyUnset = -99999999.0; // the value stays unset
constexpr int kStatusUntouched = -1; // the status word is not written

double DmsDegrees(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

struct Reply {
    uint32_t model;
    const char* pending;
    std::string line;
    int result;
    int status;
    double horizontal, zenith, metres;
};

class T2ReplyTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        app.SetInstrumentType(2);
        app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    }

    // Each reply to a fresh instrument (nothing stored before it).
    void Expect(const std::vector<Reply>& replies)
    {
        for (const Reply& r : replies) {
            CT2Instrument instrument;
            ASSERT_EQ(instrument.SelectModel(r.model, 0), 1);
            instrument.SetPendingCommand(r.pending);
            instrument.SetMeasureStatus(kStatusUntouched);
            std::string text = r.line;
            std::vector<char> buffer(text.begin(), text.end());
            buffer.push_back('\0');
            const std::string what = std::to_string(r.model) + " " + Printable(r.pending) + " " + Printable(r.line);
            EXPECT_EQ(instrument.ParseResponse(buffer.data(), static_cast<int>(text.size()), 0), r.result) << what;
            EXPECT_EQ(instrument.GetMeasureStatus(), r.status) << what;
            ExpectValue(instrument.GetHorzAngle(), r.horizontal, what + " horizontal");
            ExpectValue(instrument.GetVertAngle(), r.zenith, what + " zenith");
            ExpectValue(instrument.GetSlopeDist(), r.metres, what + " distance");
        }
    }

    static void ExpectValue(double got, double expected, const std::string& what)
    {
        if (expected == kReplyUnset)
            EXPECT_EQ(got, kReplyUnset) << what;
        else
            EXPECT_NEAR(got, expected, 1e-9) << what;
    }

    // Control bytes shown by name, for failure messages.
    static std::string Printable(const std::string& bytes)
    {
        std::string out;
        for (unsigned char c : bytes) {
            if (c >= 0x20 && c < 0x7f) {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", c);
                out += hex;
            }
        }
        return out;
    }

    CKestrelwickApp app;
};

// The non-robotic Topcon and the South NTS read the unit letter after the
// horizontal angle as the robotic frames do: "d" sexagesimal, "g" gon, "m"
// mil (one decimal fewer in the seven columns of whole seconds); a reply
// without a letter is sexagesimal; any other letter is an angle error.
TEST_F(T2ReplyTable, TopconNonRoboticAndSouthReadTheUnitLetter)
{
    const char* c067 = "C067\x03";
    const char* south = "C067\x03\r\n";
    const double gon = 0.9, mil = 0.05625;
    Expect({
        { 0x20002, c067, "<0900000+1372500g", 1, 1, 137.25 * gon, 90.0 * gon, kReplyUnset },
        { 0x20004, c067, "<0900000+1372500g", 1, 1, 137.25 * gon, 90.0 * gon, kReplyUnset },
        { 0x20002, c067, "<0900000+1372500d", 1, 1, DmsDegrees(137, 25, 0), 90.0, kReplyUnset },
        { 0x20002, c067, "<0900000+1372500", 1, 1, DmsDegrees(137, 25, 0), 90.0, kReplyUnset },
        { 0x20002, c067, "<1600000+3200000m", 1, 1, 180.0, 90.0, kReplyUnset },
        { 0x20002, c067, "<0900000-1372500g", 1, 1, 360.0 - 137.25 * gon, 90.0 * gon, kReplyUnset },
        { 0x20002, c067, "'09000000+13725000g", 1, 1, 137.25 * gon, 90.0 * gon, kReplyUnset },
        { 0x20002, c067, "'16000000+32000000m", 1, 1, 3200.0 * mil, 1600.0 * mil, kReplyUnset },
        { 0x20002, c067, "'09000000+13725000d", 1, 1, DmsDegrees(137, 25, 0), 90.0, kReplyUnset },
        { 0x20002, c067, "<0900000+1372500x", 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x20002, c067, "'09000000+13725000G", 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        // Minutes and seconds: 59.9 is read, 60 refused.
        { 0x20002, c067, "'09030000+12359599", 1, 1, DmsDegrees(123, 59, 59.9), 90.5, kReplyUnset },
        { 0x20002, c067, "'09030000+12359600", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x20002, c067, "<0907500+1234530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x20002, c067, "<0903000+1236000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x2000001, south, "?000012345m0900000+1372500g", 1, 1, 137.25 * gon, 90.0 * gon, 12.345 },
        { 0x2000001, south, "?000012345m0900000+1372500", 1, 1, DmsDegrees(137, 25, 0), 90.0, 12.345 },
        { 0x2000001, south, "?000012345m1000000+2000000g", 1, 1, 180.0, 90.0, 12.345 },
        { 0x2000001, south, "?000012345m0900000+1372500q", 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x2000001, south, "<0900000+1372500g", 1, 1, 137.25 * gon, 90.0 * gon, kReplyUnset },
        { 0x2000001, south, "<0906000+1372500", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
    });
}

TEST_F(T2ReplyTable, TopconRoboticFramesRefuseSixtyMinutesOrSeconds)
{
    auto frame = [](const std::string& zenith, const std::string& horizontal, char unit) {
        std::string f(32, '0');
        f[0] = 'Q';
        f.replace(1, 8, zenith);
        f[9] = '+';
        f.replace(10, 8, horizontal);
        f[24] = unit;
        return f;
    };
    const char* angles = "C31065\x03";
    Expect({
        { 0x20001, angles, frame("09030000", "12359599", 'd'), 1, 1, DmsDegrees(123, 59, 59.9), 90.5, kReplyUnset },
        { 0x20001, angles, frame("09030000", "12360000", 'd'), 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x20001, angles, frame("09030000", "12345600", 'd'), 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x20001, angles, frame("10000000", "20000000", 'g'), 1, 1, 180.0, 90.0, kReplyUnset },
        { 0x20001, angles, frame("16000000", "32000000", 'm'), 1, 1, 180.0, 90.0, kReplyUnset },
        { 0x20001, angles, frame("10000000", "20000000", 'x'), 0, 256, kReplyUnset, kReplyUnset, kReplyUnset },
    });
}

// GSI words of both widths; DDDMMSSs angles refuse 60 minutes or seconds;
// the angles request ("p") is never answered by a reply with a distance.
TEST_F(T2ReplyTable, GsiWordsOfBothWidths)
{
    const char* p = "p\r\n";
    const char* u = "u\r\n";
    Expect({
        { 0x10004, p, "21.324+12345300 22.324+09030000", 1, 1, DmsDegrees(123, 45, 30), 90.5, kReplyUnset },
        { 0x10004, p, "21.324+12359599 22.324+09030000", 1, 1, DmsDegrees(123, 59, 59.9), 90.5, kReplyUnset },
        { 0x10004, p, "21.324+12375000 22.324+09030000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10004, p, "21.324+12345600 22.324+09030000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10004, p, "21.324+12345610 22.324+09030000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10004, p, "21.322+40000000 22.322+09000000", 1, 1, 360.0, 81.0, kReplyUnset },
        { 0x10004, p, "21.323+12345000 22.323+09000000", 1, 1, 123.45, 90.0, kReplyUnset },
        { 0x10004, p, "*21.324+0000000012345300 22.324+0000000009030000", 1, 1, DmsDegrees(123, 45, 30), 90.5, kReplyUnset },
        { 0x10004, p, "*21.324+0000000012360000 22.324+0000000009030000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10004, u, "21.324+12345300 22.324+09030000 31..00+00012345", 1, 1, DmsDegrees(123, 45, 30), 90.5, 12.345 },
        { 0x10004, u, "*21.324+0000000012345300 22.324+0000000009030000 31..00+0000000000012345", 1, 1,
            DmsDegrees(123, 45, 30), 90.5, 12.345 },
        { 0x10004, u, "21.324+12345300 22.324+09030000 31..01+00040000", 1, 1, DmsDegrees(123, 45, 30), 90.5, 12.192 },
        // The late answer of a distance shot while angles are asked for.
        { 0x10004, p, "21.324+12345300 22.324+09030000 31..00+00012345", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10002, "GET/M/WI21\r\n", "*21.324+0000000012345300", 1, kStatusUntouched, DmsDegrees(123, 45, 30), kReplyUnset, kReplyUnset },
        { 0x10002, "GET/M/WI21\r\n", "*21.324+0000000012375000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x10002, "GET/M/WI21\r\n", "*21.324+0000000012345600", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
    });
}

// A damaged number ("-", ".", "1.2.3", "1-2", "+-1") is refused whole:
// a distance error where the family reports one, never 0 m or its
// leading part.
TEST_F(T2ReplyTable, DamagedNumbersAreRefusedInEveryFamily)
{
    const std::string damaged[] = { "-", ".", "1.2.3", "12.3.4", "1-2", "12-345", "+-1" };
    const double right = 1.5707963267949;
    std::vector<Reply> replies;
    for (const std::string& d : damaged) {
        replies.push_back({ 0x40001, "Ea\r\n", "Ea,0,0,0,0," + d + ",90.3000,123.4530", 1, 64, DmsDegrees(123, 45, 30),
            90.5, kReplyUnset });
        replies.push_back({ 0x40002, "Ea\r\n", "Ea,0,0,0,0," + d + ",90.3000,123.4530", 1, 64, DmsDegrees(123, 45, 30),
            90.5, kReplyUnset });
        replies.push_back({ 0x4000001, "Ea\r\n", "Ea,0,0,0,0," + d + ",90.3000,123.4530", 1, 64, DmsDegrees(123, 45, 30),
            90.5, kReplyUnset });
        replies.push_back({ 0x10001, "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0," + std::to_string(right) + "," + d,
            1, 64, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x10001, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0," + d + ",1.5", 1, 256, kReplyUnset, kReplyUnset,
            kReplyUnset });
        replies.push_back({ 0x40004, "\x11", d + " 0900000 1800000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x200002, "RG,9\r\n", "9=" + d, 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x80002, "RG\r\n", "9=" + d, 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x100001, "a", "S 1 2 3 LF " + d, 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x400001, "DISTANCE", "X SD:" + d + " Y Z%", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset });
        replies.push_back({ 0x800001, "FMS\r\n", "SD|" + d + "|m|Hz|123.4530|V1|90.0000|DMS", 0, kStatusUntouched, kReplyUnset,
            kReplyUnset, kReplyUnset });
    }
    Expect(replies);
}

// Packed DDD.MMSS angles of the Sokkia, Geodimeter, Trimble, Pentax,
// Nikon and Elta replies: 59.9 seconds read, 60 minutes or seconds
// refused.
TEST_F(T2ReplyTable, PackedAndSeparatedAnglesRefuseSixty)
{
    const char* han = "\x01" "CT\x02?HAN\x03R\x04\r\n";
    Expect({
        { 0x40001, "Ea\r\n", "Ea,0,0,0,0,12.345,90.3000,123.45599", 1, 1, DmsDegrees(123, 45, 59.9), 90.5, 12.345 },
        { 0x40001, "Ea\r\n", "Ea,0,0,0,0,12.345,90.3000,123.4560", 1, 256, kReplyUnset, kReplyUnset, 12.345 },
        { 0x40001, "Ea\r\n", "Ea,0,0,0,0,12.345,90.7500,123.4530", 1, 256, kReplyUnset, kReplyUnset, 12.345 },
        { 0x40002, "\x11", "0 0901234 1234530", 1, 1, DmsDegrees(123, 45, 30), DmsDegrees(90, 12, 34), kReplyUnset },
        { 0x40002, "\x11", "0 0901234 1237530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x40004, "\x11", "12345 0906000 1234530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x4000001, "", "0 0903000 1234560", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x200002, "RG,7\r\n", "7=123.4530", 1, kStatusUntouched, DmsDegrees(123, 45, 30), kReplyUnset, kReplyUnset },
        { 0x200002, "RG,7\r\n", "7=123.7530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x80002, "RG,8\r\n", "8=90.0060", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x100001, "e", "HHD 123.45.59 V90.30.0", 1, 1, DmsDegrees(123, 45, 59), 90.5, kReplyUnset },
        { 0x100001, "e", "HHD 123.75.30 V90.30.0", 1, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x100001, "e", "HHD 123.45.60 V90.30.0", 1, 256, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x400001, han, "X HA:012345599%", 1, kStatusUntouched, DmsDegrees(123, 45, 59.9), kReplyUnset, kReplyUnset },
        { 0x400001, han, "X HA:012375300%", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x400001, han, "X HA:012345600%", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x800001, "FMW\r\n", "Hz|123.4530|V1|90.0000|DMS", 1, 1, DmsDegrees(123, 45, 30), 90.0, kReplyUnset },
        // Five decimals: the fifth is a tenth of a second.
        { 0x800001, "FMW\r\n", "Hz|123.45305|V1|90.0000|DMS", 1, 1, DmsDegrees(123, 45, 30.5), 90.0, kReplyUnset },
        { 0x800001, "FMW\r\n", "Hz|123.7530|V1|90.0000|DMS", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x800001, "FMW\r\n", "Hz|123.4560|V1|90.0000|DMS", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
    });
}

// The late answer of one command, arriving while another is pending, is
// never taken as the other's answer.
TEST_F(T2ReplyTable, LateAnswersAreNotTakenForTheNextCommand)
{
    Expect({
        // SET Advanced and FOIF: a measure-all or angles-and-tilt reply is
        // no angle stream.
        { 0x40002, "\x11", "Ea,0,0,0,0,100.000,90.3000,123.4530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x40002, "", "Ea,0,0,0,0,100.000,90.3000,123.4530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x4000001, "", "Ea,0,0,0,0,100.000,90.3000,123.4530", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x4000001, "", "Ee,0,0,0,0,90.3000,123.4530,0.0000,0.0000", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x4000001, "", "A,F123", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x4000001, "", "Dq,1,0,0", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        // Elta: the angles request is not answered by a measure-all.
        { 0x800001, "FMW\r\n", "SD|12.345|m|Hz|123.4530|V1|90.0000|DMS", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        // Geodimeter: a single label's read is not answered by a whole
        // read's labels; Trimble 5600: nor by its distance.
        { 0x200002, "RG,7\r\n", "7=123.4530 ,8=90.3000 ,9=100.000 ,", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x80002, "RG,7\r\n", "9=12.345", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x80002, "RG,8\r\n", "9=12.345", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x80002, "RG\r\n", "9=12.345", 1, 1, kReplyUnset, kReplyUnset, 12.345 },
        // 5600 Robot: the angles request is not answered by a distance
        // record.
        { 0x80001, "Angle", "D,165=100.0000,166=100.0000,9=12.345", 0, kStatusUntouched, kReplyUnset, kReplyUnset, kReplyUnset },
        { 0x80001, "Angle", "A,165=100.0000,166=100.0000", 1, 1, 90.0, kReplyUnset, kReplyUnset },
    });
}

// The Disto's words are GSI words: GSI-8 (15 characters) and GSI-16 (23,
// or 24 with the leading "*"), sign included; other lengths are ignored.
TEST_F(T2ReplyTable, DistoWordsAreReadAsGsiWords)
{
    const struct {
        const char* word;
        double metres; // kReplyUnset: ignored, the reading unchanged
    } cases[] = {
        { "31..00+00012345", 12.345 },
        { "31..00+0000000000012345", 12.345 },
        { "*31..00+0000000000012345", 12.345 },
        { "31..00-00012345", -12.345 },
        { "31..06+0000000000123456", 12.3456 },
        { "31..09+0000000000051206", (5 + (12 + 6 / 32.0) / 12) * 0.3048 },
        { "31..03+0000000000001210", (10 / 32.0 + 12) / 12.0 * 0.3048 },
        { "31..00+000012345", kReplyUnset },
        { "31..00+00000000000012345", kReplyUnset },
        { "31..00 00012345", kReplyUnset },
        { "31..00+0001234x", kReplyUnset },
    };
    for (const auto& c : cases) {
        CT2Instrument instrument;
        ASSERT_EQ(instrument.SelectModel(0x10008, 0), 1);
        const double before = instrument.GetLaserReading().distance;
        std::string text = c.word;
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        EXPECT_EQ(instrument.ParseResponse(buffer.data(), static_cast<int>(text.size()), 0), 0) << c.word;
        if (c.metres == kReplyUnset)
            EXPECT_EQ(instrument.GetLaserReading().distance, before) << c.word;
        else
            EXPECT_NEAR(instrument.GetLaserReading().distance, c.metres, 1e-9) << c.word;
    }
}

} // namespace t2replytable
