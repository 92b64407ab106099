// The six reply families, fed the instruments' reply texts while a command
// is pending: values arrive in degrees and metres from every unit, replies
// to another command end no wait, damaged or short replies store nothing.
#include "T2TestSupport.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/ResourceText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace t2test;

namespace kw_t2_reply_families_test {

constexpr double kFamiliesUnset = -99999999.0;
constexpr double kFamiliesFoot = 0.3048;

class T2Replies : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        app.SetInstrumentType(2);
        app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    }

    // Selects `code` (a fresh working copy) once per case.
    void Model(uint32_t code) { ASSERT_EQ(instrument.SelectModel(code, 0), 1); }

    // Feeds `line` while `pending` is the command part awaited; the
    // parser's result.
    int Feed(const std::string& pending, const std::string& line, int port = 0)
    {
        instrument.SetPendingCommand(pending.c_str());
        char buffer[2001] = "";
        std::memcpy(buffer, line.data(), std::min<size_t>(line.size(), 2000));
        return instrument.ParseResponse(buffer, static_cast<int>(std::min<size_t>(line.size(), 2000)), port);
    }

    // A reply, the command part pending, the parser's result and the status
    // word it leaves (-1: not touched).
    struct ReplyCase {
        const char* pending;
        const char* line;
        int result;
        int status;
    };
    void ExpectReplies(std::initializer_list<ReplyCase> cases)
    {
        for (const ReplyCase& c : cases) {
            instrument.SetMeasureStatus(-1);
            EXPECT_EQ(Feed(c.pending, c.line), c.result) << c.pending << " " << c.line;
            EXPECT_EQ(instrument.GetMeasureStatus(), c.status) << c.pending << " " << c.line;
        }
    }

    void Clear()
    {
        instrument.SetMeasureStatus(0);
        // Unset the three values the way a sender does before a request.
        instrument.SetPendingCommand("");
    }

    CKestrelwickApp app;
    CT2Instrument instrument;
};

// ---- Sokkia style ----

TEST_F(T2Replies, SokkiaMeasureAllAnglesTiltAndStatus)
{
    Model(0x40001);
    // Feet flag "1": 0.3048 times the distance; packed DDD.MMSS angles.
    EXPECT_EQ(Feed("Ea\r\n", "Ea,1,0,0,0,100.000,90.3000,123.4530\r"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 30.48, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.5, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123.0 + 45.0 / 60 + 30.0 / 3600, 1e-9);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    double h = 0, v = 0, s = 0;
    int updated = 0;
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s, &updated));
    EXPECT_NEAR(s, 30.48, 1e-9);
    EXPECT_EQ(updated, 1);

    // A damaged angle field is an angle error, not a level report.
    EXPECT_EQ(Feed("Ea\r\n", "Ea 0 0 0 0 12.345 9x.3000 123.4530\r"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 256);
    EXPECT_EQ(instrument.GetHorzAngle(), kFamiliesUnset);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    // A damaged distance: 64.
    EXPECT_EQ(Feed("Ea\r\n", "Ea,0,0,0,0,12.3e5,90.0000,0.0000"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 64);
    EXPECT_EQ(instrument.GetSlopeDist(), kFamiliesUnset);
    // Too few fields: ignored.
    EXPECT_EQ(Feed("Ea\r\n", "Ea,0,0,0,0,12.3"), 0);
    // The same reply with another command pending ends no wait.
    EXPECT_EQ(Feed("Ee\r\n", "Ea,0,0,0,0,1,90.0000,0.0000"), 0);

    // "Ee": tilts negated and brought into (-180, 180].
    EXPECT_EQ(Feed("Ee\r\n", "\r\nEe,0,0,0,0,89.5959,10.0000,0.0030,359.5930\r"), 1);
    EXPECT_NEAR(instrument.GetTiltLength(), -30.0 / 3600, 1e-9);
    EXPECT_NEAR(instrument.GetTiltCross(), 30.0 / 3600, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 10.0, 1e-9);
}

TEST_F(T2Replies, SrxStatusLineUnaskedUpdatesTrackingButEndsNoWait)
{
    Model(0x40001);
    // The "B" reply switches the instrument distance unit to feet (field 1
    // is 1) even when prism offsets are not applied.
    instrument.GetCurrentProfile().PrismOffsetApply = 0;
    char before[152];
    std::strcpy(before, instrument.GetModel().PrismConstantZero.text);
    EXPECT_EQ(Feed("B\r\n", "B,1,2,3,4,5,6,7,8,9,10,11,12"), 1);
    EXPECT_STREQ(instrument.GetModel().PrismConstantZero.text, before);

    EXPECT_EQ(Feed("", "*ST,5,80,45.3000,90.0000,10.000"), 0);
    EXPECT_EQ(instrument.GetLockState(), 1);
    double h = 0, v = 0, s = 0;
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 45.5, 1e-9);
    EXPECT_NEAR(v, 90.0, 1e-9);
    EXPECT_NEAR(s, 10.0 * kFamiliesFoot, 1e-9);
    // The same line answers a pending "*ST1".
    EXPECT_EQ(Feed("*ST1\r\n", "*ST,4,80,45.3000,90.0000,10.000"), 1);
    EXPECT_EQ(instrument.GetLockState(), 0);
    // The battery of the status reaches the information lines.
    EXPECT_EQ(Feed("A\r\n", "A,SRX5,123456,200,300"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoModel()), "Model: SRX5");
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 123456");
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery: 80%");

    // With prism offsets applied the prism-constant command is rebuilt.
    instrument.GetCurrentProfile().PrismOffsetApply = 1;
    EXPECT_EQ(Feed("B\r\n", "B,0,2,3,4,5,6,7,8,9,10,11,12"), 1);
    EXPECT_STREQ(instrument.GetModel().PrismConstantZero.text, "*ST0\r\n/B 0,2,3,0,0,0,0,8,9,10,11,0\r\n");
}

TEST_F(T2Replies, SrxAcknowledgementsAndRefusals)
{
    Model(0x40001);
    ExpectReplies({
        { "*ST0\r\n", "\x06", 1, -1 },
        { "B\r\n", "\x06", 0, -1 }, // its data reply follows
        { "*SJ000000\r\n", "\x06", 0, -1 },
        { "*SJ000000\r\n", "OK", 1, 1 },
        { "*SJ000000\r\n", "E575", 1, 512 },
        { "*TBON\r\n", "E575\r", 1, 512 },
        { "*ST1\r\n", "\x15", 1, -1 },
        { "Xa\r\n", "\x15", 0, -1 },
        { "T1 10\r\n", "T1", 1, -1 },
        { "*DHA0100000VA0900000\r\n", "OK", 1, -1 },
    });
    // A NAK to the guide light's off command removes the guide light.
    EXPECT_EQ(instrument.HasGuideLight(), 1);
    EXPECT_EQ(Feed("*GLOFF\r\n", "\x15"), 0);
    EXPECT_EQ(instrument.HasGuideLight(), 0);
}

TEST_F(T2Replies, SrxRemoteKeyMeasuresOnlyWhenAMeasureButtonPressWould)
{
    Model(0x40001);
    // Not connected: nothing is posted and the wait is not ended.
    EXPECT_EQ(Feed("", "*RCA"), 0);
}

TEST_F(T2Replies, SetAdvancedStreamSelectableTargetAndParameters)
{
    Model(0x40002);
    EXPECT_EQ(Feed("", "0 0901234 1234557"), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90 + 12 / 60.0 + 34 / 3600.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123 + 45 / 60.0 + 57 / 3600.0, 1e-9);
    // 67 seconds: no angle.
    EXPECT_EQ(Feed("", "0 0901234 1234567"), 0);
    EXPECT_EQ(Feed("", "0 09O1234 1234567"), 0);
    // A "C," reply opens the reflectorless and sheet modes.
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, 0);
    EXPECT_EQ(Feed("C\r\n", "C,1"), 1);
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(instrument.GetModel().EdmModes[i].length, 10) << i;
    EXPECT_STREQ(instrument.GetModel().EdmModes[0].command, "/C 0\r\nXa\r\n");
    EXPECT_STREQ(instrument.GetModel().EdmModes[1].command, "/C 0\r\nXc\r\n");
    // "B" needs more than twelve fields.
    EXPECT_EQ(Feed("B\r\n", "B,1,2,3,4,5,6,7,8,9,10,11"), 0);
    EXPECT_EQ(Feed("B\r\n", "B,1,2,3,4,5,6,7,8,9,10,11,12"), 1);
    EXPECT_STREQ(instrument.GetModel().PrismConstantZero.text, "/B 1,2,3,0,0,0,0,8,9,10,11,0\r\n");
}

TEST_F(T2Replies, AngleStreamTakesItsDistanceInTheProjectUnit)
{
    Model(0x40004);
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    EXPECT_EQ(Feed("", "100000  0900000 1800000"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100.0 * kFamiliesFoot, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 180.0, 1e-9);
    EXPECT_EQ(Feed("", "100000 0900000"), 0);
    EXPECT_EQ(Feed("", "1e5 0900000 1800000"), 0);
    // Only while nothing or DC1 is pending.
    EXPECT_EQ(Feed("C\r\n", "100000 0900000 1800000"), 0);
    EXPECT_EQ(Feed("\x11", "100000 0900000 1800000"), 1);
}

TEST_F(T2Replies, FoifLevelParametersAndFeatures)
{
    Model(0x4000001);
    // Tilts of 0.04 and 0.04 degrees (0.0224 + ...): more than 0.05 together.
    EXPECT_EQ(Feed("Ee\r\n", "Ee,0,0,0,0,90.0000,10.0000,0.0224,0.0224"), 1);
    EXPECT_NEAR(instrument.GetTiltLength(), 0.04, 1e-9);
    EXPECT_NEAR(instrument.GetTiltCross(), -0.04, 1e-9);
    EXPECT_EQ(Feed("Ea\r\n", "Ea,0,0,0,0,5.000,90.0000,10.0000"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2048);
    EXPECT_EQ(Feed("Ee\r\n", "Ee,0,0,0,0,90.0000,10.0000,0.0010,0.0010"), 1);
    EXPECT_EQ(Feed("Ea\r\n", "Ea,0,0,0,0,5.000,90.0000,10.0000"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);

    EXPECT_EQ(Feed("Dq\r\n", "Dq,0,1,1"), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[3].length, 0);
    EXPECT_EQ(instrument.GetModel().EdmModes[8].length, 0);
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, 13);
    EXPECT_EQ(instrument.GetModel().LevelStart.length, 0);
    EXPECT_EQ(instrument.HasGuideLight(), 0);

    EXPECT_EQ(Feed("De\r\n", "De,0,0,21.5,1013.0,3"), 1);
    EXPECT_EQ(Feed("/Dm 3\r\n", "Dm,3,0,0,7"), 1);
    EXPECT_EQ(Feed("/Dp 3\r\n", "Dp,3,4.9"), 1);
    T2FoifParameters p = instrument.ReadFoifParameters(); // not connected: nothing sent
    EXPECT_DOUBLE_EQ(p.temperature, 21.5);
    EXPECT_DOUBLE_EQ(p.pressure, 1013.0);
    EXPECT_EQ(p.p[1], 7);
    EXPECT_EQ(p.p[4], 4);
    EXPECT_EQ(Feed("/Dp 8\r\n", "Dp 8 75"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Level: 75%");
    EXPECT_EQ(Feed("/Dp 9\r\n", "Dp,9,123"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion()), "Firmware Version: 12.3");
    EXPECT_EQ(Feed("A\r\n", "A,F123"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: F123");
}

// ---- GeoCOM ----
// The RPCs by their GeoCOM names: 2107 TMC_GetAngle5, 2108
// TMC_GetSimpleMea, 2117 TMC_QuickDist, 2003 TMC_GetAngle1, 2113
// TMC_SetOrientation, 6021 MOT_ReadLockStatus, 5004 CSV_GetInstrumentName,
// 5003 CSV_GetInstrumentNo, 5039 CSV_CheckPower, 1004 EDM_Laserpointer.

TEST_F(T2Replies, GeoComPairsByTransactionIdAndReadsRadians)
{
    Model(0x10001);
    EXPECT_EQ(Feed("%R1Q,2108,2108:30000,1\r\n", "%R1P,0,0:0,0,1.5707963267949,12.345\r\n"), 0)
        << "transaction 0 is not the pending 2108";
    EXPECT_EQ(Feed("%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0,1.5707963267949,12.345"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 0.0, 1e-12);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-12);
    int updated = 0;
    double s = 0;
    ASSERT_TRUE(instrument.GetTracked(nullptr, nullptr, &s, &updated));
    EXPECT_EQ(updated, 1);
    // The same reply while the angle read is pending ends no wait.
    EXPECT_EQ(Feed("%R1Q,2107,2107:1\r\n", "%R1P,0,2108:0,0,1.5707963267949,12.345"), 0);
    // Each request has an id of its own: the late answer to the previous
    // distance (id 16) is not the answer to the next one (id 17), and the
    // procedure comes from the pending request, not from the id.
    EXPECT_EQ(Feed("%R1Q,2108,17:30000,1\r\n", "%R1P,0,16:0,0,1.5707963267949,201.0107"), 0);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-12);
    EXPECT_EQ(Feed("%R1Q,2108,17:30000,1\r\n", "%R1P,0,17:0,0,1.5707963267949,201.0107"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 201.0107, 1e-12);
    EXPECT_EQ(Feed("%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0,1.5707963267949,12.345"), 1);
    // A good return code over cut or damaged values: no half reading, and
    // the wait ends with the error of what was lost.
    ExpectReplies({
        { "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0,1.57", 1, 64 },
        { "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0,1.5e0,12.3", 1, 256 },
        { "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:0,0", 1, 256 },
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,0.5", 1, 256 },
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,0.5,0.x", 1, 256 },
    });
    EXPECT_NEAR(instrument.GetHorzAngle(), 0.0, 1e-12);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-12);
    // Tilt: cross from parameter 7, length from 8.
    EXPECT_EQ(Feed("%R1Q,2003,2003:1\r\n", "%R1P,0,2003:0,0,0,0,0,0.001,-0.002"), 1);
    EXPECT_NEAR(instrument.GetTiltCross(), 0.001 * 57.295779513082195, 1e-12);
    EXPECT_NEAR(instrument.GetTiltLength(), -0.002 * 57.295779513082195, 1e-12);
}

// The return codes the parser reads, by their names in GeoComPy's public
// documentation of GeoCOM: GRC_OK 0, TMC_NO_FULL_CORRECTION 1283,
// TMC_ACCURACY_GUARANTEE 1284, TMC_DIST_ERROR 1292, AUT_NO_TARGET 8710,
// AUT_DETECTOR_ERROR 8713.
TEST_F(T2Replies, GeoComReturnCodesBecomeStatusWords)
{
    Model(0x10001);
    ExpectReplies({
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,1,2", 1, 1 },
        { "%R1Q,2108,2108:30000,1\r\n", "%R1P,0,2108:1292,1,2", 0, 64 },
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:1283,1,2", 1, 256 },
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:1284,1,2", 1, 2048 },
        { "%R1Q,2117,2117:\r\n", "%R1P,0,2117:1284,1,2,3", 1, 1 },
        { "%R1Q,9029,9029:1,1,0\r\n", "%R1P,0,9029:8710", 1, 512 },
        { "%R1Q,9052,9052:\r\n", "%R1P,0,9052:8713", 1, 512 },
        { "%R1Q,9052,9052:\r\n", "%R1P,0,9052:3077", 1, 2 },
        // A reply carrying another transaction id (a late answer) ends no
        // wait and leaves the status alone.
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,2108:1292", 0, -1 },
        { "%R1Q,2108,41:30000,1\r\n", "%R1P,0,40:1292", 0, -1 },
        { "%R1Q,2113,2113:0.5\r\n", "%R1P,0,2113:1", 0, 2 },
        { "%R1Q,2107,2107:1\r\n", "%R1P,0,21x7:0,1,2", 0, -1 },
    });
}

TEST_F(T2Replies, GeoComDeviceTypeNameAndInformation)
{
    Model(0x10001);
    // Without 0x800, 0x400, 0x10 and 0x200.
    EXPECT_EQ(Feed("%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,0,0"), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[5].length, 0);
    EXPECT_EQ(instrument.GetModel().EdmModes[6].length, 0);
    EXPECT_EQ(instrument.HasGuideLight(), 0);
    EXPECT_EQ(instrument.HasLaserPointer(), 0);
    EXPECT_EQ(instrument.GetCurrentProfile().Search.SearchMode, 32);
    EXPECT_EQ(instrument.IsSearchModeSupported(64), 0);

    Model(0x10001);
    EXPECT_EQ(Feed("%R1Q,5035,5035:\r\n", "%R1P,0,5035:0,0,3600"), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[5].length, 38);

    // The older series: its own guide light pair and command set.
    EXPECT_EQ(Feed("%R1Q,5004,5004:\r\n", "%R1P,0,5004:0,\"TCRA1100\\plus\""), 1);
    EXPECT_EQ(std::string(instrument.GetInfoModel()), "Model: TCRA1100\"plus");
    EXPECT_STREQ(instrument.GetModel().GuideLightOff.text, "%R1Q,1031,1031:0\r\n");
    EXPECT_STREQ(instrument.GetModel().GuideLightLow.text, "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:0\r\n");
    EXPECT_EQ(instrument.GetModel().EdmModes[3].length, -1);
    EXPECT_STREQ(instrument.GetModel().EdmModes[3].longName, "IR Tracking");
    EXPECT_EQ(instrument.GetModel().EdmModes[4].length, 0);

    EXPECT_EQ(Feed("%R1Q,5003,5003:\r\n", "%R1P,0,5003:0,612345"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 612345");
    EXPECT_EQ(Feed("%R1Q,110,110:\r\n", "%R1P,0,110:0,1,7,0"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion()), "GeoCOM Version: 1.07");
    EXPECT_EQ(Feed("%R1Q,5009,5009:\r\n", "%R1P,0,5009:0,12.3,0,0"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Power: 12.3V");
    // A different field count leaves the line as it was.
    EXPECT_EQ(Feed("%R1Q,5039,5039:\r\n", "%R1P,0,5039:0,88"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Power: 12.3V");
    // 778 to the laser pointer removes it.
    Model(0x10001);
    EXPECT_EQ(Feed("%R1Q,1004,1004:0\r\n", "%R1P,0,1004:778"), 1);
    EXPECT_EQ(instrument.HasLaserPointer(), 0);
    // Lock state: locked clears the guide light and ATR flags.
    EXPECT_EQ(Feed("%R1Q,6021,6021:\r\n", "%R1P,0,6021:0,2"), 1);
    EXPECT_EQ(instrument.GetLockState(), 2);
    EXPECT_EQ(Feed("%R1Q,6021,6021:\r\n", "%R1P,0,6021:0"), 0);
}

// Found by the fuzz target: a transaction id beyond the int range.
TEST_F(T2Replies, GeoComTransactionIdBeyondTheIntRangeIsNoMatch)
{
    std::ifstream in(std::string(KW_TESTDATA) + "/fuzz/ts_reply_transaction_out_of_range.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 2u);
    Model(0x10001);
    EXPECT_EQ(Feed("%R1Q,5004,5004:\r\n", bytes.substr(2)), 0);
    EXPECT_EQ(Feed("%R1Q,5004,5004:\r\n", "%R1P,0,5004:99999999999999999999,\"X\""), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2);
}

// ---- GSI and laser range finders ----

// The distance word joins the tracked angles of the words before it; with
// the tracked copy held elsewhere past the wait the copy keeps its values
// (never angles of 0 with the new distance).
TEST_F(T2Replies, GsiDistanceJoinsTheTrackedAnglesOrLeavesTheCopy)
{
    Model(0x10002);
    ASSERT_EQ(Feed("GET/M/WI21\r\n", "21.324+12345300"), 1);
    ASSERT_EQ(Feed("GET/M/WI22\r\n", "22.324+09000000"), 1);
    ASSERT_EQ(Feed("GET/M/WI31\r\n", "31..00+00012345"), 1);
    double h = 0, v = 0, s = 0;
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 123 + 45 / 60.0 + 30.0 / 3600, 1e-9);
    EXPECT_NEAR(v, 90.0, 1e-9);
    EXPECT_NEAR(s, 12.345, 1e-9);

    {
        TrackedCopyHeld held;
        EXPECT_EQ(Feed("GET/M/WI31\r\n", "31..00+00054321"), 1);
    }
    EXPECT_NEAR(instrument.GetSlopeDist(), 54.321, 1e-9);
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 123 + 45 / 60.0 + 30.0 / 3600, 1e-9);
    EXPECT_NEAR(v, 90.0, 1e-9);
    EXPECT_NEAR(s, 12.345, 1e-9);
}

TEST_F(T2Replies, GsiOnlineWordsAndErrors)
{
    Model(0x10002);
    // GSI-16, word 21, unit 4: 123 degrees 45 minutes 300 tenths.
    EXPECT_EQ(Feed("GET/M/WI21\r\n", "*21.324+0000000012345300"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123 + 45 / 60.0 + 30.0 / 3600, 1e-9);
    // Another unit code: not taken.
    EXPECT_EQ(Feed("GET/M/WI21\r\n", "*21.322+0000000012345300"), 0);
    // Another word than asked.
    EXPECT_EQ(Feed("GET/M/WI22\r\n", "*21.324+0000000012345300"), 0);
    EXPECT_EQ(Feed("GET/M/WI22\r\n", "22.324+09000000"), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    // Distances by unit code; an unknown code rejects the word.
    const struct {
        const char* word;
        int result;
        double metres;
    } distances[] = { { "31..00+00012345", 1, 12.345 }, { "31..01+00012345", 1, 12345 * 0.0003048 },
        { "31..06+00012345", 1, 1.2345 }, { "31..07+00012345", 1, 12345 * 0.00003048 },
        { "31..08+00012345", 1, 0.12345 }, { "31..02+00012345", 0, 0 }, { "31..00+0001234", 0, 0 } };
    for (const auto& d : distances) {
        EXPECT_EQ(Feed("GET/M/WI31\r\n", d.word), d.result) << d.word;
        if (d.result == 1) {
            EXPECT_NEAR(instrument.GetSlopeDist(), d.metres, 1e-9) << d.word;
        }
    }
    // Errors.
    EXPECT_EQ(Feed("GET/M/WI31\r\n", "@W139"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 64);
    EXPECT_EQ(Feed("GET/M/WI21\r\n", "@E158"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2048);
    EXPECT_EQ(Feed("POSIT/S/30/30\r\n", "@W127"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 512);
    // The refused EDM flag turns the next angle reply into a failure until
    // "SET/160/0" is answered.
    EXPECT_EQ(Feed("SET/160/0\r\n", "@W127"), 1);
    EXPECT_EQ(Feed("GET/M/WI22\r\n", "22.324+09000000"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2);
    EXPECT_EQ(Feed("SET/160/0\r\n", "?"), 1);
    EXPECT_EQ(Feed("GET/M/WI22\r\n", "22.324+09000000"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    // Tilt words carry their sign.
    EXPECT_EQ(Feed("GET/I/WI61\r\n", "61..14-00000300"), 1);
    EXPECT_NEAR(instrument.GetTiltLength(), -30.0 / 3600, 1e-12);
    // "PASSWORD" is a protocol word: any reply answers it.
    EXPECT_EQ(Feed("PASSWORD\r\n", "?"), 1);
    EXPECT_EQ(Feed("CONF/90\r\n", "0090/0009"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Power: 100%");
    EXPECT_EQ(Feed("CONF/90\r\n", "0182/0009"), 0);
    // The serial number word; sixteen digits beyond an int are held to its
    // range, never read past it.
    EXPECT_EQ(Feed("GET/I/WI12\r\n", "*12....+0000000000612345"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 612345");
    EXPECT_EQ(Feed("GET/I/WI12\r\n", "*12....+9999999999999999"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 2147483647");
}

TEST_F(T2Replies, GsiConnectionProbeRemovesWhatTheInstrumentLacks)
{
    Model(0x10002);
    EXPECT_EQ(Feed("PASSWORD\r\n", "@W127"), 1);
    EXPECT_EQ(instrument.GetModel().Init.text[0], ' ');
    EXPECT_EQ(Feed("GSI/EXTEND\r\n", "@W127"), 1);
    EXPECT_EQ(instrument.CanSearch(), 0);
    EXPECT_EQ(instrument.CanTurn(), 0);
    EXPECT_EQ(instrument.HasAtr(), 0);
    EXPECT_EQ(instrument.IsMotorized(), 0);
    Model(0x10002);
    // A name without "R", "u" or "p": no reflectorless modes, no search.
    EXPECT_EQ(Feed("GET/I/WI13\r\n", "13....+0TC1103A"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoModel()), "Model: TC1103A");
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, 0);
    EXPECT_EQ(instrument.CanSearch(), 0);
    Model(0x10002);
    EXPECT_EQ(Feed("GET/I/WI13\r\n", "13....+TCRp1203"), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, 11);
    EXPECT_EQ(instrument.CanSearch(), 1);
    EXPECT_EQ(Feed("SET/36/0\r\n", "@W127"), 1);
    EXPECT_EQ(instrument.HasLaserPointer(), 0);
}

// Measurement words of Total Open Station's public GSI samples (see
// testdata/totalstation/SOURCE.txt), fed as replies.
TEST_F(T2Replies, PublicGsiSamplesDecode)
{
    std::ifstream in(std::string(KW_TESTDATA) + "/totalstation/gsi_samples.txt");
    ASSERT_TRUE(in.good());
    std::vector<std::string> gsi16, gsi8;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("*11", 0) == 0)
            gsi16.push_back(line);
        else if (line.rfind("11", 0) == 0)
            gsi8.push_back(line);
    }
    ASSERT_EQ(gsi16.size(), 3u);
    ASSERT_EQ(gsi8.size(), 3u);

    // GSI-16 block 110002: 21.024+0000000003545100 22.024+0000000009117510
    // 31...0+0000000000013825, one word at a time as the online commands
    // read them.
    Model(0x10002);
    auto word = [](const std::string& block, const std::string& index) {
        size_t at = block.find(" " + index + ".");
        return "*" + block.substr(at + 1, block.find(' ', at + 1) - at - 1);
    };
    EXPECT_EQ(Feed("GET/M/WI21\r\n", word(gsi16[0], "21")), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 35 + 45 / 60.0 + 10.0 / 3600, 1e-9);
    EXPECT_EQ(Feed("GET/M/WI22\r\n", word(gsi16[0], "22")), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 91 + 17 / 60.0 + 51.0 / 3600, 1e-9);
    EXPECT_EQ(Feed("GET/M/WI31\r\n", word(gsi16[0], "31")), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 13.825, 1e-9);

    // GSI-8 lines in gon (unit 2), fed whole after the distance command.
    Model(0x10004);
    const struct {
        double hGon, vGon, metres;
    } expected[] = { { 34.96940, 93.64360, 30.485 }, { 21.79330, 94.42590, 30.596 }, { 13.86450, 93.90160, 32.850 } };
    for (size_t i = 0; i < gsi8.size(); ++i) {
        EXPECT_EQ(Feed("u\r\n", gsi8[i]), 1) << gsi8[i];
        EXPECT_NEAR(instrument.GetHorzAngle(), expected[i].hGon * 0.9, 1e-9);
        EXPECT_NEAR(instrument.GetVertAngle(), expected[i].vGon * 0.9, 1e-9);
        EXPECT_NEAR(instrument.GetSlopeDist(), expected[i].metres, 1e-9);
    }
}

TEST_F(T2Replies, Gsi8UnitsAndRefusals)
{
    Model(0x10004);
    // 400 gon and 90 gon, five implied decimals.
    EXPECT_EQ(Feed("p\r\n", "21.322+40000000 22.322+09000000"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 360.0, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 81.0, 1e-9);
    EXPECT_EQ(Feed("p\r\n", "21.323+12345678 22.324+09030150"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123.45678, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90 + 30 / 60.0 + 15.0 / 3600, 1e-9);
    // An unknown distance unit rejects the reply; an unknown angle unit
    // skips the word.
    EXPECT_EQ(Feed("u\r\n", "21.322+10000000 22.322+09000000 31..09+00001000"), 0);
    EXPECT_EQ(Feed("p\r\n", "21.329+10000000 22.322+09000000"), 0);
    EXPECT_EQ(Feed("u\r\n", "21.322+10000000 22.322+09000000"), 1);
    EXPECT_EQ(instrument.GetSlopeDist(), kFamiliesUnset);
    // A word shorter than its layout is ignored, never read past.
    EXPECT_EQ(Feed("p\r\n", "21.322+1000 22.322+09000000"), 0);
    EXPECT_EQ(Feed("p\r\n", "?"), 0);
    EXPECT_EQ(Feed("p\r\n", "@E158"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2048);
    // "@E127" to "u": the distance command becomes "B".
    EXPECT_EQ(Feed("u\r\n", "@E127"), 1);
    EXPECT_STREQ(instrument.GetModel().Distance.text, "B\r\n");
}

// A word's width comes from its length: 15 characters for GSI-8, 23 for a
// GSI-16 word and 24 for the first word of a GSI-16 block (the only one
// with "*"). Any other length is refused, never read in part.
TEST_F(T2Replies, GsiWordWidthComesFromItsLength)
{
    const double dms = 35 + 45 / 60.0 + 10.0 / 3600; // 035 45 10.0
    const struct {
        const char* word;
        bool taken;
    } words[] = {
        { "21.024+03545100", true }, // 15: GSI-8
        { "21.024+0000000003545100", true }, // 23: GSI-16
        { "*21.024+0000000003545100", true }, // 24: GSI-16, first word
        { "21.024+0354510", false }, // 14: cut
        { "21.024+035451000", false }, // 16
        { "*21.024+03545100", false }, // "*" on a GSI-8 word
        { "21.024+00000000035451000", false }, // 24 without "*": 17 digits
        { "*21.024+00000000035451000", false }, // 25: 17 digits
        { "*21.024+000000000354510", false }, // 23 with "*": 15 digits
    };
    for (const auto& w : words) {
        const std::string word(w.word);
        // The online commands ask for one word.
        Model(0x10002);
        EXPECT_EQ(Feed("GET/M/WI21\r\n", word), w.taken ? 1 : 0) << word;
        if (w.taken) {
            EXPECT_NEAR(instrument.GetHorzAngle(), dms, 1e-9) << word;
        }
        // The GSI-8 stream, beside a good zenith word.
        Model(0x10004);
        EXPECT_EQ(Feed("p\r\n", word + " 22.324+09000000"), w.taken ? 1 : 0) << word;
        if (w.taken) {
            EXPECT_NEAR(instrument.GetHorzAngle(), dms, 1e-9) << word;
        }
    }
}

// A whole GSI-16 block of the public sample, as a Wild instrument sends it
// after the distance command: only its first word carries "*".
TEST_F(T2Replies, PublicGsi16BlockFedWholeToTheGsi8Model)
{
    std::ifstream in(std::string(KW_TESTDATA) + "/totalstation/gsi_samples.txt");
    std::string block;
    ASSERT_TRUE(std::getline(in, block));
    ASSERT_EQ(block.rfind("*110002", 0), 0u);
    Model(0x10004);
    instrument.SetMeasureStatus(0);
    EXPECT_EQ(Feed("u\r\n", block), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 35 + 45 / 60.0 + 10.0 / 3600, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 91 + 17 / 60.0 + 51.0 / 3600, 1e-9);
    EXPECT_NEAR(instrument.GetSlopeDist(), 13.825, 1e-9);
}

// A distance word cut or damaged in transit fails the measurement with the
// distance error; the angles of that reply are not taken as a success.
TEST_F(T2Replies, Gsi8DamagedDistanceWordIsADistanceError)
{
    Model(0x10004);
    ExpectReplies({
        { "u\r\n", "21.322+10000000 22.322+09000000 31..00+0003048", 1, 64 },
        { "u\r\n", "21.322+10000000 22.322+09000000 31..00+000304851", 1, 64 },
        { "u\r\n", "21.322+10000000 22.322+09000000 31..00+0003x485", 1, 64 },
        { "B\r\n", "21.322+10000000 22.322+09000000 31..0", 1, 64 },
        { "u\r\n", "21.322+10000000 22.322+09000000 31..00+00030485", 1, 1 },
    });
    EXPECT_NEAR(instrument.GetSlopeDist(), 30.485, 1e-9);
    // Angles alone (no distance word) stay what the instrument measured.
    ExpectReplies({ { "u\r\n", "21.322+10000000 22.322+09000000", 1, 1 } });
}

TEST_F(T2Replies, DistoWordsInEveryUnit)
{
    Model(0x10008);
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    const struct {
        const char* word;
        double feet;
    } cases[] = {
        { "31..00+00012345", 12.345 / kFamiliesFoot },
        { "31..01+00012345", 123.45 },
        { "31..02+00001234", 1234 / 10.0 / 12.0 },
        { "31..03+00001210", (10 / 32.0 + 12) / 12.0 },
        { "31..05+00012345", 123.45 / kFamiliesFoot },
        { "31..06+00012345", 1.2345 / kFamiliesFoot },
        { "31..07+00012345", 1.2345 },
        { "31..08+00012345", 0.12345 / kFamiliesFoot },
        { "31..09+00051206", 5 + (12 + 6 / 32.0) / 12 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Feed("", c.word), 0) << c.word;
        EXPECT_NEAR(instrument.GetLaserReading().distance, c.feet, 1e-9) << c.word;
    }
    EXPECT_EQ(Feed("", "50....+00000015"), 0);
    EXPECT_DOUBLE_EQ(instrument.GetLaserReading().direction, 135.0);
    EXPECT_EQ(instrument.GetLaserReading().code, 4);
    // A non-digit unit code and unknown keys are ignored.
    EXPECT_EQ(Feed("", "31..0x+00012345"), 0);
    EXPECT_NEAR(instrument.GetLaserReading().distance, 5 + (12 + 6 / 32.0) / 12, 1e-9);
    EXPECT_EQ(Feed("cfm\r\n", "?"), 1);
    EXPECT_EQ(std::string(instrument.GetLaserReading().name), "Disto");
}

TEST_F(T2Replies, ImpulseSentences)
{
    Model(0x1000002);
    EXPECT_EQ(Feed("$PLTIT,RQ,HV\r\n", "$PLTIT,HV,12.3,F,45.0,D*5A"), 1);
    EXPECT_EQ(std::string(instrument.GetLaserReading().name), "Impulse");
    EXPECT_EQ(Feed("", "$PLTIT,HV,100.0,F,45.0,D*5A"), 0);
    EXPECT_NEAR(instrument.GetLaserReading().distance, 30.48, 1e-9);
    EXPECT_EQ(Feed("", "$PLTIT,HV,100.0,M,45.0,D*5A"), 0);
    EXPECT_NEAR(instrument.GetLaserReading().distance, 100.0, 1e-9);
    EXPECT_EQ(Feed("", "$PLTIT,HV,1e2,M"), 0);
    EXPECT_NEAR(instrument.GetLaserReading().distance, 100.0, 1e-9);
}

// ---- Geodimeter, Trimble 5600 and Pentax ----

TEST_F(T2Replies, GeodimeterLabelsOfOneLine)
{
    Model(0x200001);
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    instrument.SetMeasureStatus(64);
    // Labels 7, 8 and 9 in one reply: the wait ends at 9 with all three.
    EXPECT_EQ(Feed("RG\r\n", "7=123.4530\r\n8=90.3000\r\n9=100.000\r\n\x04"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123 + 45 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.5, 1e-9);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100 * 0.3048006096012192, 1e-9);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    // A damaged value marks the reply failed but the others are read.
    EXPECT_EQ(Feed("RG\r\n", "7=1x3.4530\r\n8=90.3000\r\n\x04"), 0);
    // Single labels.
    EXPECT_EQ(Feed("RG,7\r\n", "7=10.0000\r\n\x04"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 10.0, 1e-9);
    EXPECT_EQ(Feed("RG,8\r\n", "8=10.0000 \r\n\x04"), 1);
    EXPECT_EQ(Feed("RG,9\r\n", "7=10.0000\r\n\x04"), 0);
    EXPECT_EQ(Feed("WG,21=10.0000\r\n", ">"), 1);
    EXPECT_EQ(Feed("RG,7\r\n", ">"), 0);
}

TEST_F(T2Replies, Trimble5600Labels)
{
    Model(0x80002);
    EXPECT_EQ(Feed("RG,7\r\n", "7=350.0000"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 350.0, 1e-9);
    EXPECT_EQ(Feed("RG\r\n", "9=12.345"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    EXPECT_EQ(Feed("TG\r\n", ">"), 1);
    EXPECT_EQ(Feed("RG,8\r\n", "7=1"), 0);
}

TEST_F(T2Replies, Trimble5600RobotRecordsAndAcknowledgements)
{
    Model(0x80001);
    // A "D," record: 100 gon angles, then the distance ends the wait.
    EXPECT_EQ(Feed("Distance", "D,165=100.0000,166=100.0000,9=12.345"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    // Distance first: the wait ends there and the angles are not read.
    EXPECT_EQ(Feed("Distance", "D,9=20.000,165=200.0000,166=50.0000"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 20.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 90.0, 1e-9);
    EXPECT_EQ(Feed("Angle", "A,165=200.0000"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 180.0, 1e-9);
    EXPECT_EQ(Feed("Angle", "A,165=2x0"), 0);

    ExpectReplies({
        { "PV,13\x04", "159240", 1, 1 },
        { "PV,13\x04", "158.1224", 1, 512 },
        { "PV,13\x04", "240", 0, -1 },
        { "PV,20=0\x04", "233240", 1, 2048 },
        { "WX,67=3\x04", "0.6", 1, -1 },
        { "PV,4=2\x04", "240.8", 1, -1 },
        { "PV,99=1\x04", "240", 0, -1 },
        { "RG,8\x04", "8=90.0000", 1, 2048 }, // after the not-level answer
        { "PV,20=0\x04", "240", 1, 1 },
        { "RG,8\x04", "8=100.0000", 1, 1 },
        { "RG,32\x04", "32=13", 1, -1 },
        { "RG,9\x04", "9=0", 0, -1 },
        { "RG,7\x04", "8=1", 0, -1 },
        { "RG,55\x04", "G,55=98765", 1, -1 },
        { "RG,157\x04", "157=\"Trimble 5603\"", 1, -1 },
        { "RG\x04", "0=1=2=12.5", 1, 1 },
        { "ATS0\x04", "1.6", 1, -1 },
    });
    EXPECT_EQ(instrument.GetLockState(), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 98765");
    EXPECT_EQ(std::string(instrument.GetInfoModel()), "Model: Trimble 5603");
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.5, 1e-9);

    // The communication test by radio connection.
    instrument.GetCurrentProfile().Radio.RadioConnection = 2;
    EXPECT_EQ(Feed("?\r\n", "anything"), 1);
    instrument.GetCurrentProfile().Radio.RadioConnection = 1;
    EXPECT_EQ(Feed("?\r\n", "anything"), 0);
    EXPECT_EQ(Feed("?\r\n", "5600>"), 1);
}

TEST_F(T2Replies, PentaxAnglesAndDistances)
{
    Model(0x100001);
    // The first "H", "V" and "S" and every blank separate: five fields,
    // the second "HD".
    EXPECT_EQ(Feed("e", "HHD 123.45.30 V90.0.0"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123 + 45 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    // A wrong field count, or a damaged value, is an angle error.
    EXPECT_EQ(Feed("e", "HHD 123.45.30"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 256);
    EXPECT_EQ(Feed("e", "HHD 123.4x.30 V90.0.0"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 256);
    EXPECT_EQ(Feed("e", "HHX 123.45.30 V90.0.0"), 0);
    // "LF": feet.
    EXPECT_EQ(Feed("a", "S 1 2 3 LF 100.000"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 30.48, 1e-9);
    EXPECT_EQ(Feed("a", "S 1 2 3 LM 100.000"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100.0, 1e-9);
    EXPECT_EQ(Feed("a", "S 1 2 3 LM"), 0);
    EXPECT_EQ(Feed("x", "S 1 2 3 LM 100.000"), 0);
}

// ---- Topcon style ----

// A robotic "Q" frame of `length` characters with the given columns set.
std::string Frame(int length, std::initializer_list<std::pair<int, std::string>> parts)
{
    std::string f(static_cast<size_t>(length), '0');
    f[0] = 'Q';
    for (const auto& p : parts)
        f.replace(static_cast<size_t>(p.first), p.second.size(), p.second);
    return f;
}

TEST_F(T2Replies, TopconRoboticFrames)
{
    Model(0x20001);
    // Angles and tilt: zenith 1-8, sign 9, horizontal 10-17, tilts, unit 30.
    std::string tilt = Frame(39, { { 1, "0903000" }, { 9, "-" }, { 10, "0100000" }, { 18, "-01300" },
                                     { 24, "+00050" }, { 30, "d" }, { 31, " " } });
    EXPECT_EQ(Feed("C32066\x03", tilt), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.5, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 350.0, 1e-9);
    EXPECT_NEAR(instrument.GetTiltLength(), -(1 / 60.0 + 30.0 / 3600), 1e-9);
    EXPECT_NEAR(instrument.GetTiltCross(), 5.0 / 3600, 1e-9);
    EXPECT_EQ(instrument.GetMeasureStatus(), 1);
    tilt[31] = '?';
    EXPECT_EQ(Feed("C32066\x03", tilt), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2048);
    // Gon and mil frames.
    EXPECT_EQ(Feed("C32066\x03", Frame(39, { { 1, "10000000" }, { 9, "+" }, { 10, "20000000" }, { 30, "g" } })), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 180.0, 1e-9);
    EXPECT_EQ(Feed("C31065\x03", Frame(32, { { 1, "16000000" }, { 9, "+" }, { 10, "32000000" }, { 24, "m" } })), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 180.0, 1e-9);
    // An unknown unit letter: angle error, the wait goes on.
    EXPECT_EQ(Feed("C31065\x03", Frame(32, { { 24, "x" } })), 0);
    EXPECT_EQ(instrument.GetMeasureStatus(), 256);
    // Frames of another length are ignored, never read past.
    EXPECT_EQ(Feed("C31065\x03", Frame(31, { { 24, "d" } })), 0);
    // Distance: feet letter in column 11; "*" no distance.
    EXPECT_EQ(Feed("C10066\x03", Frame(66, { { 1, "0001000000" }, { 11, "f" } })), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100.0 * kFamiliesFoot, 1e-9);
    EXPECT_EQ(Feed("C10066\x03", Frame(66, { { 2, "*" } })), 0);
    EXPECT_EQ(instrument.GetMeasureStatus(), 64);
    // Battery and refusals.
    EXPECT_EQ(Feed("C51071\x03", Frame(5, { { 1, "1" } })), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Power: 75%");
    EXPECT_EQ(Feed("C10066\x03", "021"), 1);
    EXPECT_EQ(instrument.GetMeasureStatus(), 2);
    instrument.GetCurrentProfile().Search.SearchMode = 4096;
    EXPECT_EQ(Feed("C56064\x03", "021"), 1);
    EXPECT_EQ(instrument.GetCurrentProfile().Search.SearchMode, 1024);
    // The RC lock state: lock code 1 answers.
    EXPECT_EQ(Feed("C56064\x03", Frame(8, { { 1, "0" }, { 2, "1" } })), 1);
    EXPECT_EQ(instrument.GetLockState(), 1);
    EXPECT_EQ(Feed("C56064\x03", Frame(8, { { 1, "0" }, { 2, "2" } })), 0);
    EXPECT_EQ(instrument.GetLockState(), 2);
    EXPECT_EQ(Feed("ZD33600040\x03", "006"), 1);
    EXPECT_EQ(Feed("C12064\x03", "006"), 0);
    EXPECT_EQ(Feed("F103116\x03", "006"), 0);
}

// The remote control's battery: three hexadecimal digits of 1023; a sign or
// a blank from a noisy line adds no figure.
TEST_F(T2Replies, TopconRemoteControlBatteryReadsOnlyHexDigits)
{
    Model(0x20001);
    EXPECT_EQ(Feed("\x02Y91\x03", "\x02YRC-3/1.02\x03"), 1);
    const std::string power = static_cast<const char*>(instrument.GetInfoVersion());
    EXPECT_EQ(Feed("\x02T86\x03", "\x02T-01\x03"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion()), power);
    EXPECT_EQ(Feed("\x02T86\x03", "\x02T 1F\x03"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion()), power);
    EXPECT_EQ(Feed("\x02T86\x03", "\x02T3FF\x03"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoVersion()), power + "100%");
}

TEST_F(T2Replies, TopconRoboticTrackingFrame)
{
    Model(0x20001);
    instrument.SetTrackingOn(1);
    std::string frame = Frame(38, { { 1, "0000123450" }, { 12, "0900000" }, { 20, "+" }, { 21, "0450000" },
                                       { 29, "d" }, { 33, "1" } });
    EXPECT_EQ(Feed("C12064\x03", frame), 1);
    EXPECT_EQ(instrument.GetLockState(), 1);
    double h = 0, v = 0, s = 0;
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 45.0, 1e-9);
    EXPECT_NEAR(s, 12.345, 1e-9);
    // Column 2 "*": the angles move, the distance does not.
    instrument.SetTrackDisplay(1);
    frame.replace(2, 1, "*");
    frame.replace(21, 7, "0460000");
    frame[33] = '6';
    EXPECT_EQ(Feed("C12064\x03", frame), 1);
    EXPECT_EQ(instrument.GetLockState(), 2);
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 46.0, 1e-9);
    EXPECT_NEAR(s, 12.345, 1e-9);
    // With the streaming radio a frame with nothing pending updates lock
    // and tracked values and ends no wait.
    instrument.GetCurrentProfile().Radio.RadioConnection = 3;
    frame[33] = '1';
    frame.replace(21, 7, "0470000");
    EXPECT_EQ(Feed("", frame), 0);
    EXPECT_EQ(instrument.GetLockState(), 1);
    ASSERT_TRUE(instrument.GetTracked(&h, &v, &s));
    EXPECT_NEAR(h, 47.0, 1e-9);
}

TEST_F(T2Replies, TopconNonRoboticAndSouth)
{
    Model(0x20002);
    // "<": whole seconds; "+" keeps the horizontal angle, "-" gives 360 - it.
    EXPECT_EQ(Feed("C067\x03", "<0903015+0100000"), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90 + 30 / 60.0 + 15 / 3600.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 10.0, 1e-9);
    EXPECT_EQ(Feed("C067\x03", "<0903015-0100000"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 350.0, 1e-9);
    EXPECT_EQ(Feed("C067\x03", "'09030150+01000000"), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90 + 30 / 60.0 + 15 / 3600.0, 1e-9);
    EXPECT_EQ(Feed("C067\x03", "<0903015*0100000"), 0);
    EXPECT_EQ(Feed("C067\x03", "<0903015+01000"), 0);
    EXPECT_EQ(Feed("C067\x03", "(0000123450m"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    EXPECT_EQ(Feed("C067\x03", "?000123450f"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 123.45 * kFamiliesFoot, 1e-9);
    EXPECT_EQ(Feed("C067\x03", "?000123450y"), 0);
    // The reflectorless probe opens modes 2 and 3.
    EXPECT_EQ(Feed("ZB1041\x03", "006"), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, 14);
    EXPECT_EQ(Feed("Z34093\x03", "006"), 1);
    EXPECT_STREQ(instrument.GetModel().EdmModes[0].command, "ZB0040\x03Z34093\x03");

    Model(0x2000001);
    EXPECT_EQ(Feed("C067\x03\r\n", "?000123450m0900000+1800000"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 123.45, 1e-9);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 180.0, 1e-9);
    EXPECT_EQ(Feed("Z34093\x03\r\n", "006"), 1);
    EXPECT_EQ(Feed("Z99999\x03\r\n", "006"), 0);
}

// ---- Nikon and Zeiss Elta ----

TEST_F(T2Replies, NikonConditionsAnglesAndDistances)
{
    Model(0x400001);
    // Before any "?CND": the project unit (metres).
    EXPECT_EQ(Feed("DISTANCE", "X SD:12345 Y Z%"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    // Character 9 is "3", so character 10 decides: "F" US survey feet.
    EXPECT_EQ(Feed("\x01" "CT\x02?CND\x03P\x04\r\n", "TCCND:ABCDEFGHI3F!"), 1);
    EXPECT_EQ(Feed("DISTANCE", "X SD:100000 Y Z%"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100 * 0.3048006096012192, 1e-9);
    EXPECT_EQ(Feed("\x01" "CT\x02?CND\x03P\x04\r\n", "TCCND:ABCDEFGHIN!"), 1);
    EXPECT_EQ(Feed("DISTANCE", "X SD:100000 Y Z%"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 100 * kFamiliesFoot, 1e-9);
    EXPECT_EQ(Feed("\x01" "CT\x02?CND\x03P\x04\r\n", "TCCNDX:ABCDEFGHIN!"), 0);

    EXPECT_EQ(Feed("\x01" "CT\x02?HAN\x03R\x04\r\n", "X HA:123045300%"), 1);
    EXPECT_NEAR(instrument.GetHorzAngle(), 1230 + 45 / 60.0 + 30.0 / 3600, 1e-9);
    EXPECT_EQ(Feed("\x01" "CT\x02?VAN\x03 \x04\r\n", "X VA#009030150%"), 1);
    EXPECT_NEAR(instrument.GetVertAngle(), 90 + 30 / 60.0 + 15.0 / 3600, 1e-9);
    EXPECT_EQ(Feed("\x01" "CT\x02?VAN\x03 \x04\r\n", "X HA:009030150%"), 0);
    EXPECT_EQ(Feed("\x01" "CT\x02?HAN\x03R\x04\r\n", "X HA:0090301x0%"), 0);

    // Target selection accepted: the modes get their frame lists.
    EXPECT_EQ(Feed("\x01" "CT\x02!TGTN\x03Z\x04\r\n", "TC="), 1);
    EXPECT_EQ(instrument.GetModel().EdmModes[2].length, static_cast<int>(std::strlen(instrument.GetModel().EdmModes[2].command)));
    EXPECT_NE(std::string(instrument.GetModel().EdmModes[2].command).find("!TGTR"), std::string::npos);
    EXPECT_EQ(Feed("\x01" "CT\x02$MSR\x03R\x04\r\n", "TCx"), 1);
    EXPECT_EQ(Feed("\x01" "CT\x02?BAT\x03R\x04\r\n", "TCBAT:4%"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoBattery()), "Battery Power: 80%");
}

TEST_F(T2Replies, EltaTokens)
{
    Model(0x800001);
    EXPECT_EQ(Feed("FMS\r\n", "SD|12.345|m|Hz|123.4530|V1|90.0000|DMS"), 1);
    EXPECT_NEAR(instrument.GetSlopeDist(), 12.345, 1e-9);
    EXPECT_NEAR(instrument.GetHorzAngle(), 123.758333333, 1e-6);
    EXPECT_NEAR(instrument.GetVertAngle(), 90.0, 1e-9);
    const struct {
        const char* line;
        int result;
        double h, s;
    } cases[] = {
        { "SD 100.0 ft Hz 200.0000 V1 100.0000 grd", 1, 180.0, 30.48 },
        { "SD 10.0 m Hz 3200.0 V1 1600.0 mil", 1, 180.0, 10.0 },
        { "SD 10.0 m Hz 45.5 V1 90 deg", 1, 45.5, 10.0 },
        { "SD 10.0 m Hz 45.5 deg", 0, 0, 0 }, // no zenith angle
        { "SD 1x.0 m Hz 45.5 V1 90 deg", 0, 0, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Feed("FMS\r\n", c.line), c.result) << c.line;
        if (c.result == 1) {
            EXPECT_NEAR(instrument.GetHorzAngle(), c.h, 1e-9) << c.line;
            EXPECT_NEAR(instrument.GetSlopeDist(), c.s, 1e-9) << c.line;
        }
    }
    EXPECT_EQ(Feed("FMW\r\n", "Hz 45.5 V1 90 deg"), 1);
    EXPECT_EQ(Feed("?K00a\r\n", "!K00a|12345"), 1);
    EXPECT_EQ(std::string(instrument.GetInfoSerial()), "Serial Number: 12345");
    EXPECT_EQ(Feed("!KHz   |          0.0000 DMS \r\n", "Q"), 1);
}

// ---- every family ----

TEST_F(T2Replies, NoParserNoAnswerAndBadInputEndsNoWaitForEveryFamily)
{
    const uint32_t codes[] = { 0x40001, 0x40002, 0x40004, 0x10001, 0x10010, 0x10002, 0x10004, 0x10008, 0x200001,
        0x200002, 0x200004, 0x200008, 0x80001, 0x80002, 0x100001, 0x20001, 0x20008, 0x20002, 0x20004, 0x2000001,
        0x400001, 0x400002, 0x800001, 0x1000001, 0x1000002, 0x4000001 };
    const std::string noise[] = { "", std::string(1999, 'Z'), std::string(2000, '9'), "\x15", "1.5e3 2.0 3.0",
        "@", "*", "Q", "  ,,  ", std::string("\xff\xfe\x01", 3) };
    for (uint32_t code : codes) {
        Model(code);
        for (const std::string& line : noise)
            EXPECT_EQ(Feed("\x7f unknown\r\n", line), 0) << std::hex << code << " " << line.substr(0, 20);
    }
    for (uint32_t code : { 0x1u, 0x80000000u }) {
        Model(code);
        EXPECT_EQ(Feed("S14\r\n", "\x06"), 0);
        EXPECT_EQ(Feed("", "006"), 0);
    }
}

} // namespace kw_t2_reply_families_test
using namespace kw_t2_reply_families_test;
