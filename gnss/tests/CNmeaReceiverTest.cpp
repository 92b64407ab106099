// The NMEA driver's parsing: fields and checksums, the sentence cases of
// the generic driver, the GSV/GSA reader, and real receivers' logs checked
// against gpsd's decoding of the same sentences.
#include "gnss/CGnssController.h"
#include "gnss/CNmeaReceiver.h"
#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/sync/SyncClock.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kw_c_nmea_receiver_test {

using nmeatest::NmeaDriver;
using nmeatest::WithChecksum;

TEST(NmeaFieldsTest, FieldsBracesQuotesAndCounts)
{
    const char* gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    CString f;
    ASSERT_EQ(GetField(gga, 1, f), 1);
    EXPECT_STREQ(f, "$GPGGA");
    f = "kept";
    EXPECT_EQ(GetField(gga, 14, f), 0);
    EXPECT_STREQ(f, "kept");
    ASSERT_EQ(GetField(gga, 16, f), 1);
    EXPECT_STREQ(f, "47");
    EXPECT_EQ(GetField(gga, 17, f), 0);
    EXPECT_EQ(CountFields(gga), 16);

    ASSERT_EQ(GetField("A,{1,2},B", 2, f), 1);
    EXPECT_STREQ(f, "1,2");
    ASSERT_EQ(GetField("A,{x,{y,z}},B", 3, f), 1);
    EXPECT_STREQ(f, "B");
    ASSERT_EQ(GetField("A,\"x,y\",B", 2, f), 1);
    EXPECT_STREQ(f, "\"x,y\"");
    EXPECT_EQ(CountFields(""), 0);
    EXPECT_EQ(CountFields("abc"), 1);
    EXPECT_EQ(CountFields("a,b*c"), 3);
}

TEST(NmeaFieldsTest, LeadingNumbersAgreeWithTheCLibrary)
{
    // strtod in the "C" locale is the reference, out-of-range numbers
    // included: a tiny number written without an exponent is 0, never
    // infinite.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = "9" + std::string(400, '0') + ".5";
    const std::string tinyExp = "0." + std::string(400, '0') + "1e+5";
    for (const std::string& text : { std::string("12.345"), std::string("-0"), std::string("+-1"),
             std::string("1.2.3"), std::string("  -7.5x"), std::string("."), std::string("-"), std::string("1e-400"),
             std::string("1e400"), std::string("-1e400"), tiny, "-" + tiny, huge, "-" + huge, tinyExp }) {
        SCOPED_TRACE(text.substr(0, 20));
        const double expected = std::strtod(text.c_str(), nullptr);
        const double got = LeadingDouble(text.data(), text.size());
        EXPECT_EQ(got, expected);
        EXPECT_EQ(std::signbit(got), std::signbit(expected));
    }
    // Unlike strtod, words are no numbers: a garbled field never reads as
    // NaN or infinity.
    for (const char* text : { "nan", "nAn", "-NaN(1)", "inf", "-Infinity", "+inf5" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(LeadingDouble(text, std::strlen(text)), 0.0);
    }
}

TEST(NmeaFieldsTest, ChecksumsAreMadeAndVerifiedWithinTheirBuffers)
{
    // The published example sentence of NMEA 0183 GGA carries *47.
    char buffer[80] = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    ASSERT_EQ(AppendNmeaChecksum(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    char tight[8] = "$PASHQ";
    EXPECT_EQ(AppendNmeaChecksum(tight, sizeof tight), 0);
    EXPECT_STREQ(tight, "$PASHQ");

    struct Case {
        const char* sentence;
        int verdict;
    } cases[] = {
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 1 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", 1 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48", -1 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4", -1 },
        // As gpsd's lexer: only upper-case hexadecimal digits at the end make
        // a checksum; anything else after the "*" leaves none to check.
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4G", 0 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47x", 0 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*", -1 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*471", 1 },
        { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\x01*47", -1 },
        { "*00", 1 },
        { "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", 0 },
        { "$GPZDA,005947.00,08,07,2010,+00,00*4e", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNmeaChecksum(c.sentence), c.verdict) << c.sentence;
}

TEST(NmeaReceiverTest, GgaQualityGivesTypeSigmasAndHeight)
{
    struct Case {
        int quality;
        bool gsa;
        int type;
        double sigmaHorizontal, sigmaHeight;
    } cases[] = {
        { 4, true, 32768, 0.009, 0.015 },
        { 5, true, 2048, 0.18, 0.3 },
        { 1, true, 8, 3.6, 6.0 },
        { 2, true, 32, 0.9, 1.5 },
        { 9, true, 64, 0.9, 1.5 },
        { 6, true, 2, 3.6, 6.0 },
        // Without a GSA the height's sigma follows HDOP.
        { 4, false, 32768, 0.009, 0.009 },
    };
    for (const Case& c : cases) {
        NmeaDriver d;
        d.store.GetProfile().AntennaHeight = 2.0;
        if (c.gsa) {
            EXPECT_EQ(d.Feed(WithChecksum("$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,0.9,1.5")), 1);
        }
        char gga[200];
        snprintf(gga, sizeof gga, "$GPGGA,123519.00,4916.45,N,12311.12,W,%d,08,0.9,100.0,M,-30.0,M,1.5,0042",
            c.quality);
        EXPECT_EQ(d.Feed(WithChecksum(gga)), 1);
        CGnssSolution s = d.Solution();
        EXPECT_EQ(s.Type, c.type) << c.quality;
        EXPECT_NEAR(s.SigmaLatitude, c.sigmaHorizontal, 1e-12) << c.quality;
        EXPECT_NEAR(s.SigmaLongitude, c.sigmaHorizontal, 1e-12) << c.quality;
        EXPECT_NEAR(s.SigmaHeight, c.sigmaHeight, 1e-12) << c.quality;
        EXPECT_NEAR(s.Height, 68.0, 1e-9);
        EXPECT_EQ(s.AntennaHeight, 2.0);
        EXPECT_NEAR(s.Latitude, 49.27416666666667, 1e-12);
        EXPECT_NEAR(s.Longitude, -123.18533333333333, 1e-12);
    }
}

// HDOP 0.0 is sent for "unknown": no accuracy, not a perfect one.
TEST(NmeaReceiverTest, AnHdopOfZeroGivesNoSigma)
{
    NmeaDriver d;
    EXPECT_EQ(d.Feed(WithChecksum("$GPGGA,123519.00,4916.45,N,12311.12,W,4,08,0.0,100.0,M,-30.0,M,1.5,0042")), 1);
    EXPECT_EQ(d.Solution().SigmaLatitude, 99.0);
    EXPECT_EQ(d.Solution().SigmaLongitude, 99.0);
    EXPECT_EQ(d.Solution().SigmaHeight, 99.0);
    // With a VDOP from a GSA the height still has its sigma.
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,0.0,1.5")), 1);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGGA,123520.00,4916.45,N,12311.12,W,4,08,0.0,100.0,M,-30.0,M,1.5,0042")), 1);
    EXPECT_EQ(d.Solution().SigmaLatitude, 99.0);
    EXPECT_NEAR(d.Solution().SigmaHeight, 0.015, 1e-12);
}

TEST(NmeaReceiverTest, DatesComeFromRmcAndZdaAndBadDatesFallBackToToday)
{
    NmeaDriver d;
    d.Feed(WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,040710,003.1,W"));
    EXPECT_EQ(d.receiver.GetLastDate(), "040710");
    d.Feed(WithChecksum("$GPGGA,123519.75,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    CGnssSolution s = d.Solution();
    EXPECT_EQ(s.Time, (CGnssTime { 2010, 7, 4, 12, 35, 19 }));
    EXPECT_NEAR(s.Speed, 22.4 * 0.5144444444444445, 1e-12);
    EXPECT_NEAR(s.Course, 84.4, 1e-12);

    d.Feed(WithChecksum("$GPZDA,201530.00,4,7,2010,00,00"));
    EXPECT_EQ(d.receiver.GetLastDate(), "04072010");
    d.Feed(WithChecksum("$GPZDA,201530.00,junk,,2010,00,00"));
    EXPECT_EQ(d.receiver.GetLastDate(), "04072010");

    // A year after 2038 is read as given; an impossible month falls back to
    // today's.
    d.Feed(WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
    d.Feed(WithChecksum("$GPGGA,010203,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    s = d.Solution();
    EXPECT_EQ(s.Time, (CGnssTime { 2094, 3, 23, 1, 2, 3 }));
    d.Feed(WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,231394,003.1,W"));
    d.Feed(WithChecksum("$GPGGA,010204,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    time_t now = time(nullptr);
    struct tm today {};
    localtime_r(&now, &today);
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2094, today.tm_mon + 1, 23, 1, 2, 4 }));

    d.Feed(WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    s = d.Solution();
    EXPECT_NEAR(s.Speed, 10.2 * 0.2777777777777778, 1e-12);
    EXPECT_NEAR(s.Course, 54.7, 1e-12);
}

// The first GGA after midnight carries the new day before the next RMC
// brings it, at the end of a month and of a year alike; an RMC that already
// brought it is not advanced again.
TEST(NmeaReceiverTest, TheDateMovesOnAtMidnightBeforeTheNextRmc)
{
    struct Case {
        const char* rmcDate;
        CGnssTime after;
    } cases[] = {
        { "040710", { 2010, 7, 5, 0, 0, 1 } },
        { "310110", { 2010, 2, 1, 0, 0, 1 } },
        { "311225", { 2026, 1, 1, 0, 0, 1 } },
        { "280224", { 2024, 2, 29, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        NmeaDriver d;
        d.Feed(WithChecksum(std::string("$GPRMC,235959,A,4807.038,N,01131.000,E,0.0,0.0,") + c.rmcDate + ",,"));
        d.Feed(WithChecksum("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        d.Feed(WithChecksum("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(d.Solution().Time, c.after) << c.rmcDate;
    }
    // RMC before GGA: the RMC's new date stands as it is.
    NmeaDriver d;
    d.Feed(WithChecksum("$GPRMC,235959,A,4807.038,N,01131.000,E,0.0,0.0,040710,,"));
    d.Feed(WithChecksum("$GPGGA,235959.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    d.Feed(WithChecksum("$GPRMC,000001,A,4807.038,N,01131.000,E,0.0,0.0,050710,,"));
    d.Feed(WithChecksum("$GPGGA,000001.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(d.Solution().Time, (CGnssTime { 2010, 7, 5, 0, 0, 1 }));
}

TEST(NmeaReceiverTest, BadSentencesChangeNothing)
{
    NmeaDriver d;
    // Sydney.
    const std::string good = WithChecksum("$GPGGA,123519,3351.600,S,15112.600,E,1,08,0.9,45.4,M,22.9,M,,");
    ASSERT_EQ(d.Feed(good), 1);
    const CGnssSolution before = d.Solution();

    std::string wrong = good;
    wrong[good.find("3351")] = '5'; // a corrupted digit under the old checksum
    const std::string cases[] = {
        wrong,
        WithChecksum("$INGGA,123519,1000.000,N,01000.000,E,1,08,0.9,1.0,M,1.0,M,,"),
        // Cut before its correction age: fields it defines are missing.
        WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M"),
        WithChecksum("$GPGGA,123519,4807,N,01131,E,1,08,0.9,545.4,M,46.9,M,,"),
        // Munich with a hemisphere missing or not its axis's: never half of
        // it with half of the epoch before.
        WithChecksum("$GPGGA,123519,4808.500,,01134.500,E,4,08,0.9,520.0,M,47.0,M,,"),
        WithChecksum("$GPGGA,123519,4808.500,N,01134.500,,4,08,0.9,520.0,M,47.0,M,,"),
        WithChecksum("$GPGGA,123519,,N,01134.500,E,4,08,0.9,520.0,M,47.0,M,,"),
        WithChecksum("$GPGGA,123519,4808.500,E,01134.500,E,4,08,0.9,520.0,M,47.0,M,,"),
        WithChecksum("$GPGGA,123519,4808.500,N,01134.500,Q,4,08,0.9,520.0,M,47.0,M,,"),
        std::string(2000, 'x'),
        "$",
        "",
        "\x01\xff,,,*",
    };
    for (const std::string& c : cases)
        EXPECT_EQ(d.Feed(c), 0) << c.substr(0, 80);
    // The corrupted digit and the line noise ending in an asterisk.
    EXPECT_EQ(d.receiver.GetBadChecksumCount(), 2);
    CGnssSolution after = d.Solution();
    EXPECT_EQ(after.Latitude, before.Latitude);
    EXPECT_EQ(after.Longitude, before.Longitude);
    EXPECT_EQ(after.Height, before.Height);
    EXPECT_EQ(after.Type, before.Type);

    // An empty altitude keeps the height.
    d.Feed(WithChecksum("$GPGGA,123520,3351.600,S,15112.600,E,1,08,0.9,,M,22.9,M,,"));
    EXPECT_EQ(d.Solution().Height, before.Height);
}

TEST(NmeaReceiverTest, AGsvGroupMissingAMessageStillCompletes)
{
    NmeaDriver d;
    d.Feed(WithChecksum("$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.0,1.7"));
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSV,3,1,10,05,40,083,46,12,21,309,40,14,08,067,,20,50,120,33")), 0);
    EXPECT_EQ(d.Feed(WithChecksum("$GPGSV,3,3,10,25,12,200,30,29,05,010,")), 1);
    CGnssData data;
    ASSERT_EQ(d.receiver.GetPublishedData(data), 1);
    CGnssSatList* sats = data.GetSatList();
    ASSERT_EQ(sats->GetCount(), 6);
    EXPECT_EQ(sats->GetAt(0)->Prn, 5);
    EXPECT_EQ(sats->GetAt(0)->Used, 1);
    EXPECT_EQ(sats->GetAt(2)->Prn, 14);
    EXPECT_EQ(sats->GetAt(2)->Used, 0);
    EXPECT_EQ(sats->GetAt(2)->Snr, 0.0);
    EXPECT_EQ(sats->GetAt(5)->Prn, 29);
    EXPECT_EQ(sats->SatellitesUsed, 2);
    EXPECT_EQ(sats->Vdop, 1.7);
}

double JsonNumber(const std::string& json, const char* key, bool& found)
{
    std::smatch m;
    std::regex re(std::string("\"") + key + "\":(-?[0-9.]+)");
    found = std::regex_search(json, m, re);
    return found ? std::stod(m[1]) : 0.0;
}

// Replays a log. gpsd's decoding lists the sentences its lexer kept, so our
// checksum verdict must keep exactly those; after each sentence that gpsd
// reported a position for, the published position must be gpsd's to 1e-9
// degrees and its ellipsoidal height to 1 mm (where our driver takes the
// position from that epoch's GGA).
void ReplayAgainstGpsd(const std::string& name, int expectedReports, int expectedBad)
{
    const std::string folder = std::string(KW_TESTDATA) + "/gnss/";
    std::ifstream log(folder + name), chk(folder + name + ".chk");
    ASSERT_TRUE(log && chk) << name;
    NmeaDriver d;
    std::string line, pending;
    std::getline(chk, pending);
    int reports = 0;
    while (std::getline(log, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        d.Feed(line);
        while (pending.empty() || pending[0] == '#')
            if (!std::getline(chk, pending))
                break;
        EXPECT_EQ(pending == line, CheckNmeaChecksum(line.c_str()) == 1) << line;
        if (pending != line)
            continue;
        // The reports that follow this sentence in gpsd's decoding.
        while (std::getline(chk, pending) && !pending.empty() && pending[0] == '{') {
            if (pending.find("\"TPV\"") == std::string::npos)
                continue;
            if (d.Solution().Type == 2 && d.Solution().Latitude == 0)
                continue; // no GGA of ours yet
            bool hasLat = false, hasLon = false, hasAlt = false;
            double lat = JsonNumber(pending, "lat", hasLat);
            double lon = JsonNumber(pending, "lon", hasLon);
            double alt = JsonNumber(pending, "alt", hasAlt);
            ASSERT_TRUE(hasLat && hasLon);
            CGnssSolution s = d.Solution();
            EXPECT_NEAR(s.Latitude, lat, 1e-9) << line;
            EXPECT_NEAR(s.Longitude, lon, 1e-9) << line;
            if (hasAlt) {
                EXPECT_NEAR(s.Height, alt, 0.001) << line;
            }
            ++reports;
        }
    }
    EXPECT_EQ(d.receiver.GetBadChecksumCount(), expectedBad);
    EXPECT_EQ(reports, expectedReports);
}

TEST(NmeaReceiverTest, SouthernReceiverMatchesGpsd)
{
    ReplayAgainstGpsd("bu353s4.log", 5, 0);
}

TEST(NmeaReceiverTest, ReceiverWithWrongGgaChecksumsMatchesGpsd)
{
    // This receiver's GGA sentences carry wrong checksums; gpsd drops them
    // as we do, and no position of ours comes from them.
    ReplayAgainstGpsd("firefly-II.log", 0, 3);
    NmeaDriver d;
    std::ifstream log(std::string(KW_TESTDATA) + "/gnss/firefly-II.log");
    std::string line;
    while (std::getline(log, line))
        if (!line.empty() && line[0] == '$')
            d.Feed(line);
    EXPECT_EQ(d.Solution().Latitude, 0.0);
    EXPECT_EQ(d.receiver.GetLastDate(), "08072010");
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;

namespace kw_c_nmea_receiver_test {

// The log streamed through a pty at 4800 baud's byte rate reaches the
// published record through the port and the monitor thread; a pulled cable
// makes the link dead, and stopping joins everything.
TEST(NmeaReceiverTest, ALogStreamedThroughAPortReachesThePublishedRecord)
{
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    CGPSSerial port;
    receiver.SetPort(&port);
    ASSERT_TRUE(receiver.StartMonitor());
    int number = serialtest::NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(port.Open(receiver.GetMonitorThreadId(), number, 4800, 8, 1, 0, 1, 1, 0), 1);
    fake.Stream(nmeatest::LogBytes("bu353s4.log"), 480);
    ASSERT_TRUE(fake.WaitUntilTaken(20000));

    // The last epoch: gpsd decodes -37.784793333, 175.314890000, 83.8 m.
    CGnssData data;
    bool arrived = false;
    for (int i = 0; i < 500 && !arrived; ++i) {
        ASSERT_EQ(receiver.GetPublishedData(data), 1);
        arrived = data.GetSatList()->GetCount() == 12 && data.GetSolution()->Speed > 0.4;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(arrived);
    EXPECT_NEAR(data.GetSolution()->Latitude, -37.784793333, 1e-9);
    EXPECT_NEAR(data.GetSolution()->Longitude, 175.314890000, 1e-9);
    EXPECT_NEAR(data.GetSolution()->Height, 83.8, 0.001);
    EXPECT_EQ(receiver.IsLinkAlive(), 1);
    EXPECT_EQ(receiver.GetBadChecksumCount(), 0);

    fake.HangUp();
    for (int i = 0; i < 500 && receiver.IsLinkAlive() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(receiver.IsLinkAlive(), 0);
    EXPECT_EQ(port.Close(), 1);
    receiver.StopMonitor();
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;

namespace kw_c_nmea_receiver_test {

struct ConnectFixture {
    CKestrelwickApp app; // the texts of the connection come through it
    ConnectFixture()
        : receiver(&store)
    {
        AttachResourceTable();
        receiver.SetPort(&port);
        receiver.SetSerialReaderKind(1);
        receiver.SetSerialKeepLineControl(1);
        receiver.StartMonitor();
        number = serialtest::NextPortNumber();
        fake.RegisterAs(number);
        GnssProfile& p = store.GetProfile();
        p.GNSSMode = kGnssRover;
        p.Port = number;
        p.Baud = 4800;
    }
    ~ConnectFixture()
    {
        port.Close();
        receiver.StopMonitor();
    }
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CGPSSerial port;
    CNmeaReceiver receiver;
    int number = 0;
};

TEST(NmeaReceiverConnectTest, AReceiverThatStreamsConnects)
{
    ConnectFixture f;
    f.fake.Answer("\r\n", WithChecksum("$GPZDA,201530.00,04,07,2010,00,00") + "\r\n");
    EXPECT_EQ(f.receiver.Connect(), 1);
    EXPECT_STREQ(f.receiver.GetErrorText(), "");
    EXPECT_TRUE(f.fake.WaitForReceived("\r\n", 1000));
    EXPECT_EQ(f.port.GetInactivitySeconds(), 5);
    EXPECT_EQ(f.port.IsInactivityCheckOn(), 1);
}

TEST(NmeaReceiverConnectTest, ASilentReceiverFailsWithAClearMessage)
{
    ConnectFixture f;
    // Nothing ever answers: every wait runs out at once on a skipping clock.
    ManualClock clock(TickCountMs());
    clock.SetSkipWaits(true);
    EXPECT_EQ(f.receiver.Connect(), 0);
    EXPECT_STREQ(f.receiver.GetErrorText(), "No communication with instrument. Check settings, cables and power.");
}

TEST(NmeaReceiverConnectTest, TheDemoWithoutItsFileCannotStart)
{
    ConnectFixture f;
    CString previous = ApplicationFolder();
    char pattern[] = "/tmp/kw_nmeademo_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    SetApplicationFolder(pattern);
    f.store.GetProfile().GNSSMode = kGnssDemo;
    EXPECT_EQ(f.receiver.Connect(), 0);
    EXPECT_STREQ(f.receiver.GetErrorText(), "Unable to start GPS demo.");
    SetApplicationFolder(previous);
    ::rmdir(pattern);
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;

namespace kw_c_nmea_receiver_test {

// The controller connects an NMEA rover on a pty, takes its positions on
// its own thread and joins every thread at disconnection.
TEST(GnssControllerTest, ConnectsAnNmeaRoverAndDisconnectsCleanly)
{
    FakeSerialDevice fake;
    CGnssController controller;
    CGnssProfileStore* store = controller.GetProfileStore();
    GnssProfile& p = store->GetProfile();
    GnssSetText(p.GNSSModel, "NMEA");
    p.GNSSMode = kGnssRover;
    p.Port = serialtest::NextPortNumber();
    p.Baud = 4800;
    fake.RegisterAs(p.Port);
    fake.Answer("\r\n", WithChecksum("$GPZDA,030719.00,31,12,2014,00,00") + "\r\n");
    ASSERT_EQ(controller.Connect(), 1) << std::string(controller.GetErrorText());
    EXPECT_EQ(controller.IsConnected(), 1);

    fake.Stream(nmeatest::LogBytes("bu353s4.log"), 4800);
    for (int i = 0; i < 500 && controller.GetUpdateCount() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(controller.GetUpdateCount(), 1);
    EXPECT_LE(controller.GetUpdateCount(), 3); // one per GGA at most
    CGnssData data;
    ASSERT_EQ(controller.GetData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Latitude, -37.7847, 1e-3);

    EXPECT_EQ(controller.Disconnect(), 1);
    EXPECT_EQ(controller.IsConnected(), 0);
    EXPECT_EQ(controller.GetData(data), 0);
    EXPECT_EQ(controller.GetPort()->IsOpen(), 0);
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;

namespace kw_c_nmea_receiver_test {

TEST(GnssReceiverTest, Base64AsTheNtripAuthorisationSendsIt)
{
    // RFC 4648's test vectors and RFC 7617's example credentials.
    const struct {
        const char* in;
        const char* out;
    } cases[] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { "Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ==" } };
    char out[64];
    for (const auto& c : cases) {
        CGnssReceiver::EncodeBase64(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char tight[6];
    CGnssReceiver::EncodeBase64("foobar", tight, sizeof tight);
    EXPECT_STREQ(tight, "Zm9v");
}

TEST(GnssReceiverTest, TheTraceNeverShowsThePasswords)
{
    CString previous = ApplicationFolder();
    char pattern[] = "/tmp/kw_gnsstrace_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    SetApplicationFolder(pattern);
    {
        ConnectFixture f;
        f.app.SetTraceLog(1);
        GnssProfile& p = f.store.GetProfile();
        GnssSetText(p.NTRIPUsername, "Aladdin");
        GnssSetText(p.NTRIPPassword, "open sesame");
        GnssSetText(p.GSMPIN, "4711");
        f.fake.Answer("\r\n", WithChecksum("$GPZDA,201530.00,04,07,2010,00,00") + "\r\n");
        ASSERT_EQ(f.receiver.Connect(), 1);
        // The receiver answers none of the secrets: their waits run out at once.
        ManualClock clock(TickCountMs());
        clock.SetSkipWaits(true);
        f.receiver.SendAndWait("AT+CPIN=4711\r", 0, 1, 1, 0);
        f.receiver.SendAndWait("Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n", 0, 1, 1, 0);
        f.receiver.SendAndWait("PASS open sesame\r", 0, 1, 1, 0);
    }
    std::ifstream in(std::string(pattern) + "/TraceGPS.txt");
    std::stringstream trace;
    trace << in.rdbuf();
    const std::string text = trace.str();
    EXPECT_NE(text.find("AT+CPIN=****"), std::string::npos);
    EXPECT_NE(text.find("PASS ****"), std::string::npos);
    EXPECT_EQ(text.find("4711"), std::string::npos);
    EXPECT_EQ(text.find("open sesame"), std::string::npos);
    EXPECT_EQ(text.find("QWxhZGRpbjpvcGVuIHNlc2FtZQ=="), std::string::npos);
    SetApplicationFolder(previous);
    std::string cmd = std::string("rm -rf '") + pattern + "'";
    (void)std::system(cmd.c_str());
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;

namespace kw_c_nmea_receiver_test {

// With no rate in the profile the rates are tried in turn; the one the
// receiver answers at is kept in the profile.
TEST(NmeaReceiverConnectTest, TheBaudSearchFindsAReceiverAt9600)
{
    ConnectFixture f;
    CString previous = ApplicationFolder();
    char pattern[] = "/tmp/kw_baudsearch_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    SetApplicationFolder(pattern);
    f.app.SetAppDirectory(pattern);
    {
        // The application's own profiles, which its settings file keeps.
        CGnssProfileStore* store = f.app.GetGnssController()->GetProfileStore();
        CNmeaReceiver receiver(store);
        CGPSSerial port;
        receiver.SetPort(&port);
        receiver.SetSerialReaderKind(1);
        receiver.SetSerialKeepLineControl(1);
        receiver.StartMonitor();
        store->AddProfile("Rover", kGnssRover);
        store->GetProfile().Port = f.number;
        store->GetProfile().Baud = 0;
        f.fake.SetLineSpeed(9600);
        f.fake.Answer("\r\n", WithChecksum("$GPZDA,201530.00,04,07,2010,00,00") + "\r\n");
        // A probe at a rate the receiver does not hear gets no answer and
        // waits out its five seconds: on a clock run fast while the line is
        // at any other rate, not in real time. At 9600 the clock runs at
        // half speed, and the answer ends the wait.
        ManualClock clock(TickCountMs());
        std::atomic<bool> searching { true };
        std::thread hurry([&] {
            const int line = ::open(f.fake.DevicePath(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            while (searching) {
                termios settings {};
                const bool heard
                    = line < 0 || ::tcgetattr(line, &settings) != 0 || ::cfgetospeed(&settings) == B9600;
                clock.Advance(heard ? 1 : 250);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (line >= 0)
                ::close(line);
        });
        EXPECT_EQ(receiver.Connect(), 1);
        searching = false;
        hurry.join();
        EXPECT_EQ(store->GetProfile().Baud, 9600);
        EXPECT_EQ(store->GetProfileAt(0)->Baud, 9600);
        port.Close();
        receiver.StopMonitor();
    }
    // The rate found is in the settings file at once.
    std::ifstream in(std::string(pattern) + "/Bramcot.ini");
    std::stringstream file;
    file << in.rdbuf();
    const std::string text = file.str();
    const size_t section = text.find("[GNSS01]");
    ASSERT_NE(section, std::string::npos) << text;
    const size_t next = text.find("\n[", section + 1);
    const std::string rover = text.substr(section, next == std::string::npos ? std::string::npos : next - section);
    EXPECT_NE(rover.find("GNSSProfile=Rover"), std::string::npos) << rover;
    EXPECT_NE(rover.find("\nBaud=9600"), std::string::npos) << rover;
    SetApplicationFolder(previous);
    std::filesystem::remove_all(pattern);
}

} // namespace kw_c_nmea_receiver_test
using namespace kw_c_nmea_receiver_test;
