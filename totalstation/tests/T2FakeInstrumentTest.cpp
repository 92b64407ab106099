// Every model connects fully to a fake instrument on a pseudo-terminal that
// answers the model's command texts with its family's reply texts, and
// measures angles (kind 2) and angles with distance (kind 1) in every EDM
// mode it has; the values arrive in degrees and metres whatever unit the
// instrument answers in.
#include "T2FakeInstrument.h"

#include "foundation/UnitsSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace t2test;

namespace kw_t2_fake_instrument_test {

constexpr double kFoot = 0.3048;
constexpr double kUsFoot = 0.3048006096012192;
const double kRad = 3.14159265358979323846 / 180.0;

struct ModelCase {
    const char* name;
    uint32_t code;
    int projectUnit;
    std::vector<std::pair<std::string, std::string>> rules;
    std::vector<ScriptedReplies> scripted;
    double horizontal, zenith; // degrees
    double metres; // the slope distance as the instrument object keeps it
    std::vector<std::string> connectBytes; // sent while connecting, in order
    const char* box = ""; // the one message the connection shows, if any
    // 0 measures; 1 a laser range finder, whose readings arrive unasked
    // (`metres` is the one `reading` gives); 2 a model no parser serves.
    int kind = 0;
    std::string reading = "";
    const char* device = "";
    // Commands whose wait no answer of the script ends: it runs out on a
    // clock moved on quickly.
    std::vector<std::string> unanswered {};
};

std::string Str(const char* bytes, size_t n) { return std::string(bytes, n); }

std::string GeoCom(int rpc, const std::string& params = "")
{
    return "%R1P,0," + std::to_string(rpc) + ":0" + params + "\r\n";
}

std::vector<std::pair<std::string, std::string>> GeoComRules(bool flex)
{
    std::vector<std::pair<std::string, std::string>> rules;
    for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 18005, 18007, 1004, 1059, 2020, 6021, 9013, 9037 })
        rules.push_back({ "%R1Q," + std::to_string(rpc) + ",", GeoCom(rpc, rpc == 6021 ? ",0" : "") });
    rules.push_back({ "%R1Q,5004,", GeoCom(5004, flex ? ",\"MS60\"" : ",\"TS16\"") });
    rules.push_back({ "%R1Q,5035,", GeoCom(5035, ",0,4095") });
    // 123.4 degrees, zenith 91.2 degrees, 56.789 m.
    char angles[128], all[128];
    std::snprintf(angles, sizeof angles, ",%.15f,%.15f", 123.4 * kRad, 91.2 * kRad);
    std::snprintf(all, sizeof all, ",%.15f,%.15f,56.789", 123.4 * kRad, 91.2 * kRad);
    rules.push_back({ "%R1Q,2107,", GeoCom(2107, angles) });
    rules.push_back({ "%R1Q,2108,", GeoCom(2108, all) });
    return rules;
}

std::vector<ModelCase> Cases()
{
    const std::string ack = "\x06";
    const std::string eot = "\x04";
    std::vector<ModelCase> c;

    c.push_back({ "SRX", 0x40001, CUnitsSettings::kUnitMetre,
        { { "B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11\r" }, { "Ee\r\n", "Ee,0,0,0,0,90.3000,123.4530,0.0000,0.0000\r" },
            { "Ea\r\n", "Ea,0,0,0,0,12.345,90.3000,123.4530\r" }, { "\n", ack } },
        {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5, 12.345,
        { "*ST0\r\n", "B\r\n", "*ST0\r\nXa\r\n*ST1\r\n", "*ST0\r\n/C 0\r\n*ST1\r\n",
            "*ST0\r\n/B 0,1,2,0,0,0,0,7,8,9,10,0\r\n", "*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*ST1\r\n",
            "*ST0\r\n*GLOFF\r\n*ST1\r\n" } });

    c.push_back({ "SetAdvanced", 0x40002, CUnitsSettings::kUnitMetre,
        { { Str("\0", 1), "0 0901234 1234530\r" }, { "C\r\n", "C,1\r" }, { "B\r\n", "B,0,1,2,3,4,5,6,7,8,9,10,11,12\r" },
            { "Ea\r\n", "Ea,1,0,0,0,100.000,90.1234,123.4530\r" }, { "\x12", ack }, { "\n", ack } },
        {}, 123 + 45 / 60.0 + 30 / 3600.0, 90 + 12 / 60.0 + 34 / 3600.0, 30.48,
        { Str("\0", 1), "C\r\nB\r\n/C 0\r\n", "/B 0,1,2,0,0,0,0,7,8,9,10,0\r\n", "*GLOFF\r\n" } });

    c.push_back({ "SetBasic", 0x40004, CUnitsSettings::kUnitFoot,
        { { Str("\0", 1), "0 0901234 1234530\r" }, { "\x11", "12345 0901234 1234530\r" } }, {},
        123 + 45 / 60.0 + 30 / 3600.0, 90 + 12 / 60.0 + 34 / 3600.0, 12.345 * kFoot, { Str("\0", 1) } });
    c.back().unanswered = { "\x12" };

    c.push_back({ "TpsRobotGeoCom", 0x10001, CUnitsSettings::kUnitMetre, GeoComRules(false), {}, 123.4, 91.2, 56.789,
        { "%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n", "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n%R1Q,5035,5035:\r\n",
            "%R1Q,2008,2008:0,1\r\n", "%R1Q,2024,2024:0\r\n%R1Q,17008,17008:0\r\n", "%R1Q,18005,18005:0\r\n",
            "%R1Q,1004,1004:0\r\n", "%R1Q,1059,1059:0\r\n" } });

    c.push_back({ "FlexLineGeoCom", 0x10010, CUnitsSettings::kUnitMetre, GeoComRules(true), {}, 123.4, 91.2, 56.789,
        { "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n", "%R1Q,1004,1004:0\r\n", "%R1Q,1059,1059:0\r\n" } });

    c.push_back({ "TpsSeriesGsi", 0x10002, CUnitsSettings::kUnitMetre,
        { { "CONF/151\r\n", "0151/0001\r" }, { "GET/I/WI13\r\n", "*13....+00000000TCRp1203\r" },
            { "GET/I/WI61\r\n", "*61..14+0000000000000300\r" }, { "GET/M/WI21\r\n", "*21.324+0000000012345300\r" },
            { "GET/M/WI22\r\n", "*22.324+0000000009030000\r" }, { "GET/M/WI31\r\n", "*31..01+0000000000100000\r" },
            { "\n", "?\r" } },
        {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100000 * 0.0003048,
        { "a\r\n", "PASSWORD\r\nGSI/EXTEND\r\nCONF/151\r\nGET/I/WI13\r\nGET/I/WI61\r\n", "PUT/58...8+00000000 \r\n",
            "SET/158/0\r\n", "SET/36/0\r\n", "SET/80/0\r\nSET/35/0\r\n" } });

    c.push_back({ "WildGsi8", 0x10004, CUnitsSettings::kUnitMetre,
        { { "p\r\n", "21.322+20000000 22.322+10000000\r" }, { "u\r\n", "21.322+20000000 22.322+10000000 31..00+00012345\r" } },
        {}, 180.0, 90.0, 12.345, { "p\r\n" } });

    const std::string labels = "7=123.4530\r\n8=90.3000\r\n9=100.000\r\n" + eot;
    c.push_back({ "AutoTriggerV1", 0x200001, CUnitsSettings::kUnitUsFoot,
        { { "RG\r\n", labels }, { "TG", ">" } }, {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100 * kUsFoot, { "RG\r\n" } });
    for (auto [name, code] : { std::pair<const char*, uint32_t> { "AutoTriggerV2", 0x200002 },
             std::pair<const char*, uint32_t> { "WithServo", 0x200008 } }) {
        c.push_back({ name, code, CUnitsSettings::kUnitUsFoot,
            { { "RG,7\r\n", "7=123.4530\r\n" + eot }, { "RG,8\r\n", "8=90.3000\r\n" + eot }, { "RG\r\n", labels },
                { "TG", ">" } },
            {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100 * kUsFoot, { "RG,7\r\n" } });
        c.back().unanswered = { "TG" };
    }
    // Its CR ends a message: the labels come in one line.
    c.push_back({ "ManualTrigger", 0x200004, CUnitsSettings::kUnitUsFoot,
        { { "RG\r\n", "7=123.4530\n8=90.3000\n9=100.000\n" + eot } }, {},
        123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100 * kUsFoot, { "RG\r\n" } });

    c.push_back({ "Trimble5600Robot", 0x80001, CUnitsSettings::kUnitMetre,
        // The radio start leaves the port on CR until the test answered.
        { { "?\r\n", ">\r" }, { "RG,7" + eot, "7=200.0000" + eot }, { "RG,8" + eot, "8=100.0000" + eot },
            { "RG,32" + eot, "32=0" + eot }, { "RG" + eot, "0=0=0=12.345" + eot }, { "WX,", "0.6" + eot },
            { eot, "240" + eot } },
        {}, 180.0, 90.0, 12.345,
        { "?\r\n", "PV,17=1" + eot + "PV,4=5#2#1000" + eot, "PV,3=0" + eot, "PV,8=10" + eot, "PV,8=0" + eot,
            "PV,16=1" + eot + "WX,67=1" + eot + "WX,51=1" + eot + "WX,52=1" + eot + "PV,16=0" + eot,
            "PV,20=0" + eot },
        "Remote control of the 5600 Robot needs its handshake rule (setting \"RobotHandshake\" of section "
        "\"INSTRUMENT\")." });

    c.push_back({ "Trimble5600", 0x80002, CUnitsSettings::kUnitMetre,
        { { "RG,7\r\n", "7=123.4530\r" }, { "RG,8\r\n", "8=90.3000\r" }, { "RG\r\n", "9=12.345\r" }, { "TG", ">" } }, {},
        123 + 45 / 60.0 + 30 / 3600.0, 90.5, 12.345, { "RG,7\r\n" } });

    c.push_back({ "Pentax", 0x100001, CUnitsSettings::kUnitMetre,
        { { "e", "HHD 123.45.30 V90.30.0\r" }, { "a", "S 1 2 3 LF 100.000\r" } }, {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5,
        30.48, { "e" } });

    // Robotic: gon frames; AP-L1A: mil frames.
    const std::string status = QFrame(38, { { 1, "0000123450" }, { 12, "0903000" }, { 20, "+" }, { 21, "1234530" }, { 29, "d" }, { 33, "0" } });
    c.push_back({ "Robotic", 0x20001, CUnitsSettings::kUnitMetre,
        { { "C51071\x03", QFrame(5, { { 1, "1" } }) }, { "C56064\x03", QFrame(8, { { 1, "0" }, { 2, "1" } }) },
            { "C12064\x03", status },
            { "C32066\x03", QFrame(39, { { 1, "10000000" }, { 9, "+" }, { 10, "20000000" }, { 30, "g" }, { 31, " " } }) },
            { "C10066\x03", QFrame(66, { { 1, "0000123450" }, { 11, "m" } }) }, { "\x03", "006\x03" } },
        {}, 180.0, 90.0, 12.345,
        { "C51071\x03",
            "ZB52031\x03ZD33600040\x03ZB21027\x03ZBA1104\x03ZBA2107\x03ZBA0105\x03" "C56064\x03ZH00018\x03",
            "ZP1+00016\x03", "ZH00018\x03", "ZD50027\x03" } });
    c.push_back({ "APL1A", 0x20008, CUnitsSettings::kUnitMetre,
        { { "C51071\x03", QFrame(5, { { 1, "1" } }) }, { "C12064\x03", status },
            { "C32066\x03", QFrame(39, { { 1, "16000000" }, { 9, "+" }, { 10, "32000000" }, { 30, "m" }, { 31, " " } }) },
            { "C10066\x03", QFrame(66, { { 1, "0001000000" }, { 11, "f" } }) }, { "\x03", "006\x03" } },
        {}, 180.0, 90.0, 100 * kFoot,
        { "C51071\x03", "ZB52031\x03ZD33600040\x03ZB21027\x03ZBA1104\x03ZBA0105\x03", "ZP1+00016\x03", "ZD50027\x03" } });

    // The non-robotic asks for angles and for a distance with the same
    // command, "C067": the command before it (angle mode or an EDM mode)
    // says which.
    for (auto [name, code] : { std::pair<const char*, uint32_t> { "NonRobotic", 0x20002 },
             std::pair<const char*, uint32_t> { "NonRoboticDelay", 0x20004 } })
        c.push_back({ name, code, CUnitsSettings::kUnitMetre, { { "\x03", "006\x03" } },
            { { "<060\x03" "C067\x03", { "<0903000+1234530\x03" } }, { "Z34093\x03" "C067\x03", { "?000123450f\x03" } },
                { "Z32091\x03" "C067\x03", { "?000123450f\x03" } } },
            123 + 45 / 60.0 + 30 / 3600.0, 90.5,
            123.45 * kFoot,
            { "<060\x03", "ZB1041\x03ZB0040\x03Z34093\x03Z32091\x03ZA1042\x03TMP073\x03", "ZA0043\x03" } });

    c.push_back({ "SouthNts", 0x2000001, CUnitsSettings::kUnitMetre,
        { { "C067\x03\r\n", "?000123450m0903000+1234530\r\n" }, { "\n", "006\r\n" } }, {},
        123 + 45 / 60.0 + 30 / 3600.0, 90.5, 123.45, { "Z10091\x03\r\nC067\x03\r\n" } });

    // Nikon: the distance follows the "$MSR" acknowledgement by itself.
    std::vector<std::pair<std::string, std::string>> nikon = { { "?BAT", "TCBAT:4X\r\n" },
        { "?CND", "TCCND:ABCDEFGHIFX\r\n" }, { "!TGTR", "TC=\r\n" }, { "!TGTN", "TC=\r\n" },
        { "?HAN", "X HA:012345300X\r\n" }, { "?VAN", "X VA:009030000X\r\n" }, { "?SER", "TCSER:77X\r\n" },
        { "$DNX", "TCX\r\n" }, { "!TGTP", "TCX\r\n" }, { Str("\x02\x06\x03", 3), "TCX\r\n" }, { "$DOF", "TCX\r\n" } };
    const ScriptedReplies measured { "$MSR", { "TCX\r\n", "X SD:100000 Y ZX\r\n" }, true };
    const ScriptedReplies tracked { "$TRK", { "TCX\r\n", "X SD:100000 Y ZX\r\n" }, true };
    c.push_back({ "NikonNew", 0x400001, CUnitsSettings::kUnitMetre, nikon, { measured, tracked },
        123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100 * kUsFoot, { Nikon("?BAT"), Nikon("?CND"), Nikon("!TGTR"), Nikon("!TGTN") } });
    // Its "TC" to the end of a distance is no answer the program takes.
    c.back().unanswered = { Nikon("$DOF") };
    c.push_back({ "NikonOld", 0x400002, CUnitsSettings::kUnitMetre, nikon, { measured, tracked },
        123 + 45 / 60.0 + 30 / 3600.0, 90.5, 100 * kUsFoot, { Nikon("\x06"), Nikon("?CND") } });
    c.back().unanswered = { Nikon("$DOF") };

    c.push_back({ "EltaR", 0x800001, CUnitsSettings::kUnitMetre,
        { { "FMW\r\n", "Hz|200.0000|V1|100.0000|grd\r\n" }, { "FMS\r\n", "SD|100.000|ft|Hz|200.0000|V1|100.0000|grd\r\n" },
            { "!KA ", "Q\r\n" } },
        {}, 180.0, 90.0, 30.48, { "FMW\r\n", "!KA    |           0.035 m   \r\n" } });

    c.push_back({ "AngleEncoder", 0x1000001, CUnitsSettings::kUnitFoot,
        { { Str("\0", 1), "0 0901234 1234530\r" }, { "\x11", "12345 0901234 1234530\r" } }, {},
        123 + 45 / 60.0 + 30 / 3600.0, 90 + 12 / 60.0 + 34 / 3600.0, 12.345 * kFoot, { Str("\0", 1) } });
    c.back().unanswered = { "\x12" };

    c.push_back({ "RtsOts", 0x4000001, CUnitsSettings::kUnitMetre,
        { { Str("\0", 1), "0 0903000 1234530\r" }, { "Dq\r\n", "Dq,1,0,0\r" },
            { "Ee\r\n", "Ee,0,0,0,0,90.3000,123.4530,0.0000,0.0000\r" },
            { "Ea\r\n", "Ea,0,0,0,0,12.345,90.3000,123.4530\r" }, { "\x12", ack }, { "\n", ack } },
        {}, 123 + 45 / 60.0 + 30 / 3600.0, 90.5, 12.345, { Str("\0", 1), "Dq\r\n/Do 2,1\r\n", "/Do 1,0\r\n", "/Dn 2,0\r\n" } });
    ModelCase disto { "Disto", 0x10008, CUnitsSettings::kUnitMetre, { { "cfm\r\n", "?\r" } }, {}, 0, 0,
        (5 + (12 + 6 / 32.0) / 12) * kFoot, { "cfm\r\n" } };
    disto.kind = 1;
    disto.reading = "31..09+00051206\r";
    disto.device = "Disto";
    c.push_back(disto);
    ModelCase impulse { "Impulse", 0x1000002, CUnitsSettings::kUnitMetre,
        { { "$PLTIT,RQ,HV\r\n", "$PLTIT,HV,12.3,F,45.0,D*5A\r" } }, {}, 0, 0, 100 * kFoot, { "$PLTIT,RQ,HV\r\n" } };
    impulse.kind = 1;
    impulse.reading = "$PLTIT,HV,100.0,F,45.0,D*5A\r";
    impulse.device = "Impulse";
    c.push_back(impulse);
    for (auto [name, code] : { std::pair<const char*, uint32_t> { "Manual", 0x1 },
             std::pair<const char*, uint32_t> { "EltaOldStyle", 0x80000000 } }) {
        ModelCase none { name, code, CUnitsSettings::kUnitMetre, { { "\n", "\x06\r" }, { "Q", "Q\r" } }, {}, 0, 0, 0, {} };
        none.kind = 2;
        none.unanswered = { "Q\r\n", "\x06\r\n" };
        c.push_back(none);
    }
    return c;
}

void PrintTo(const ModelCase& m, std::ostream* os) { *os << m.name; }

class FakeInstrument : public T2FakeFixture, public ::testing::WithParamInterface<ModelCase> {
protected:
    // Aims the instrument at the fake, which answers as the model does.
    void Script(const ModelCase& m)
    {
        AimAt(instrument, fake, m.code);
        for (const auto& rule : m.rules)
            fake.Answer(rule.first, rule.second);
        for (const ScriptedReplies& s : m.scripted)
            responder.Add(s);
    }
    Responder responder { fake };
};

TEST_P(FakeInstrument, ConnectsAndMeasuresInEveryEdmMode)
{
    const ModelCase& m = GetParam();
    app.GetUnitsSettings()->SetDistanceUnits(m.projectUnit, 0);
    ASSERT_TRUE(fake.IsReady());
    Script(m);
    StillPastUnanswered clock(instrument, fake, m.unanswered);

    // A model that reads its tilt opens the level dialog on connecting; it
    // is closed as the crew closes it.
    if (instrument.HasTiltRead())
        CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    ASSERT_TRUE(fake.WaitUntilTaken(2000));
    // Connecting sent these texts in this order.
    if (!m.connectBytes.empty())
        for (int i = 0; i < 2000 && GeoComAsTabled(fake.Received()).find(m.connectBytes.back()) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string received = GeoComAsTabled(fake.Received());
    size_t at = 0;
    for (const std::string& part : m.connectBytes) {
        size_t found = received.find(part, at);
        EXPECT_NE(found, std::string::npos) << m.name << ": " << Printable(part) << " in " << Printable(received);
        if (found != std::string::npos)
            at = found + part.size();
    }

    if (m.kind == 1) {
        // The range finder's readings arrive by themselves, in the project
        // unit.
        EXPECT_EQ(std::string(instrument.GetLaserReading().name), m.device);
        fake.Send(m.reading);
        EXPECT_TRUE(WaitUntil([&] { return std::fabs(instrument.GetLaserReading().distance - m.metres) < 1e-9; }))
            << m.name << " " << instrument.GetLaserReading().distance;
        return;
    }
    if (m.kind == 2) {
        // No parser: whatever the instrument answers, no wait ends.
        EXPECT_EQ(fake.Received(), "");
        EXPECT_EQ(instrument.SendCommand("Q\r\n", 0, '\n', 1, 0, nullptr, "", "", 1), 0);
        EXPECT_EQ(instrument.SendCommand("\x06\r\n", 0, '\n', 1, 0, nullptr, "", "", 1), 0);
        EXPECT_TRUE(fake.WaitForReceived("Q\r\n\x06\r\n", 1000));
        return;
    }
    cogo_obs_rec obs {};
    ASSERT_EQ(instrument.Measure(&obs, 2), 1)
        << m.name << " status " << instrument.GetMeasureStatus() << " " << Printable(fake.Received());
    EXPECT_NEAR(obs.horizontal_angle, m.horizontal, 1e-9) << m.name;
    EXPECT_NEAR(obs.zenith_angle, m.zenith, 1e-9) << m.name;
    EXPECT_EQ(obs.slope_distance, -99999999.0);

    int measured = 0;
    for (int mode = 0; mode < 10; ++mode) {
        const T2EdmMode& edm = instrument.GetModel().EdmModes[mode];
        if (edm.length == 0 || edm.length == -1)
            continue;
        ASSERT_EQ(instrument.SelectEdmMode(mode), 1) << m.name << " mode " << mode;
        cogo_obs_rec all {};
        ASSERT_EQ(instrument.Measure(&all, 1), 1)
            << m.name << " mode " << mode << " status " << instrument.GetMeasureStatus() << " "
            << Printable(fake.Received());
        EXPECT_NEAR(instrument.GetSlopeDist(), m.metres, 1e-9) << m.name << " mode " << mode;
        EXPECT_NEAR(all.slope_distance,
            app.GetUnitsSettings()->ConvertDistance(m.metres, CUnitsSettings::kUnitMetre, 0), 1e-9);
        EXPECT_NEAR(all.horizontal_angle, m.horizontal, 1e-9) << m.name << " mode " << mode;
        EXPECT_NEAR(all.zenith_angle, m.zenith, 1e-9) << m.name << " mode " << mode;
        ++measured;
    }
    if (measured == 0) {
        // A model without EDM modes measures in its one way.
        cogo_obs_rec all {};
        ASSERT_EQ(instrument.Measure(&all, 1), 1) << m.name << " status " << instrument.GetMeasureStatus();
        EXPECT_NEAR(instrument.GetSlopeDist(), m.metres, 1e-9) << m.name;
    }
    if (m.box[0] == '\0') {
        EXPECT_TRUE(boxes.shown.empty()) << m.name << ": " << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    } else {
        ASSERT_EQ(boxes.shown.size(), 1u) << m.name;
        EXPECT_EQ(std::string(boxes.shown[0].text), m.box);
    }
    instrument.Disconnect();
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
}

// A reply with one byte damaged into a control byte (DLE, which no family
// sends) is refused whole, never read with the byte gone: the shot fails
// and stores nothing. Once the line is clean again the shot stores the
// truth.
TEST_P(FakeInstrument, AReplyWithADamagedByteStoresNothing)
{
    const ModelCase& m = GetParam();
    if (m.kind != 0)
        GTEST_SKIP() << m.name << " takes no shot";
    app.GetUnitsSettings()->SetDistanceUnits(m.projectUnit, 0);
    Script(m);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    instrument.SetStatusPaused(1);
    const bool geocom = IsGeoComCode(m.code);
    // The first digit of every reply becomes the control byte.
    fake.SetReplyShaper([geocom](const std::string& received, const std::string& reply) -> std::optional<std::string> {
        std::optional<std::string> out = geocom ? ShapeGeoComReply(received, reply) : reply;
        if (out) {
            const size_t digit = out->find_first_of("0123456789");
            if (digit != std::string::npos)
                (*out)[digit] = '\x10';
        }
        return out;
    });
    // Both shots run on one manual clock, which never jumps: the waits of
    // the damaged one run out as the clock is moved on quickly; for the
    // clean one it stands still, so that no answer is taken as late however
    // slowly the machine runs, and runs ahead only while a command
    // the script leaves unanswered waits.
    ManualClock clock;
    {
        ClockDriver driver(clock, 20);
        cogo_obs_rec obs {};
        EXPECT_EQ(instrument.Measure(&obs, 1), 0) << m.name << " " << Printable(fake.Received());
        EXPECT_EQ(obs.slope_distance, -99999999.0) << m.name;
        EXPECT_EQ(obs.horizontal_angle, -99999999.0) << m.name;
    }
    if (geocom)
        fake.SetReplyShaper(ShapeGeoComReply);
    else
        fake.SetReplyShaper(nullptr);
    cogo_obs_rec clean {};
    StillPastUnanswered still(clock, instrument, fake, m.unanswered);
    const int measured = instrument.Measure(&clean, 1);
    EXPECT_EQ(measured, 1) << m.name << " status " << instrument.GetMeasureStatus();
    if (measured == 1) {
        EXPECT_NEAR(instrument.GetSlopeDist(), m.metres, 1e-9) << m.name;
        EXPECT_NEAR(clean.horizontal_angle, m.horizontal, 1e-9) << m.name;
    }
    instrument.Disconnect();
}

// A pulled cable: the wait under way ends at once, later commands fail at
// once, and Disconnect returns within a second, also while a polling
// model's status thread is in the middle of a poll.
TEST_P(FakeInstrument, APulledCableEndsEveryWaitAndDisconnectReturnsAtOnce)
{
    const ModelCase& m = GetParam();
    Script(m);
    ManualClock clock;
    StillPastUnanswered still(clock, instrument, fake, m.unanswered);
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument.Connect(), 1);
    const bool polls = instrument.IsStatusThreadRunning() == 1;
    // A poll under way, its reply never to come: the clock brings the
    // status thread's next pass, and the cable is pulled once that pass has
    // sent its poll (or, for a pass with nothing to ask, has run).
    if (polls) {
        ASSERT_TRUE(fake.WaitUntilTaken(2000)) << m.name;
        const size_t before = fake.Received().size();
        const int passes = instrument.GetStatusPassCount();
        clock.Advance(2000);
        ASSERT_TRUE(WaitUntil([&] {
            return fake.Received().size() > before || instrument.GetStatusPassCount() > passes;
        })) << m.name << ": no status pass";
    }
    responder.Stop();
    fake.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return instrument.IsConnected() == 0; })) << m.name;

    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    if (m.kind == 0) {
        Clock::time_point start = Clock::now();
        cogo_obs_rec obs {};
        EXPECT_EQ(instrument.Measure(&obs, 1), 0) << m.name;
        EXPECT_EQ(obs.slope_distance, -99999999.0) << m.name;
        EXPECT_LT(since(start), 1000) << m.name << " measured against a dead port";
    }
    Clock::time_point start = Clock::now();
    instrument.Disconnect();
    EXPECT_LT(since(start), 1000) << m.name << (polls ? " (polls)" : "");
    EXPECT_EQ(instrument.IsReaderThreadRunning(), 0);
    EXPECT_EQ(instrument.IsStatusThreadRunning(), 0);
}

INSTANTIATE_TEST_SUITE_P(AllModels, FakeInstrument, ::testing::ValuesIn(Cases()),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

} // namespace kw_t2_fake_instrument_test
using namespace kw_t2_fake_instrument_test;
