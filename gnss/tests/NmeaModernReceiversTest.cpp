// Real receivers' logs from gpsd's regression suite (testdata/gnss/README.md)
// that the first NMEA driver could not read: a multi-constellation receiver
// that talks as GN and ends its lines with LF alone, a receiver whose GGA
// carries no geoid separation, and one whose GGA has fifteen fields. Each
// is checked against gpsd's decoding in the log's .chk file.
#include "coordsys/tests/CoordSysFixture.h"
#include "gnss/CGPSSerial.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/NmeaFields.h"
#include "gnssui/CGnssProfileStore.h"
#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace kw_nmea_modern_receivers_test {

std::string GnssLogPath(const std::string& name)
{
    return std::string(KW_TESTDATA) + "/gnss/" + name;
}

// The number a gpsd report gives for `key`; false when it gives none.
bool ReportNumber(const std::string& json, const char* key, double* value)
{
    std::smatch m;
    if (!std::regex_search(json, m, std::regex(std::string("\"") + key + "\":(-?[0-9.]+)")))
        return false;
    *value = std::stod(m[1]);
    return true;
}

// gpsd's first position report after `sentence` in a .chk file.
std::string ReportAfter(const std::string& chkName, const std::string& sentence)
{
    std::ifstream chk(GnssLogPath(chkName));
    std::string line;
    bool seen = false;
    while (std::getline(chk, line)) {
        if (line == sentence)
            seen = true;
        else if (seen && line.rfind("{\"class\":\"TPV\"", 0) == 0)
            return line;
    }
    return std::string();
}

// The sentences of a log, as they are in the file.
std::vector<std::string> Sentences(const std::string& name)
{
    std::ifstream log(GnssLogPath(name));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(log, line))
        if (!line.empty() && line[0] == '$')
            out.push_back(line);
    return out;
}

TEST(NmeaTalkersTest, EverySatelliteNavigationTalkerIsRead)
{
    const struct {
        const char* name;
        bool read;
    } names[] = { { "$GPGGA", true }, { "$GNGGA", true }, { "$GLGGA", true }, { "$GAGGA", true },
        { "$GBGGA", true }, { "$BDGGA", true }, { "$GQGGA", true }, { "$GIGGA", true }, { "$INGGA", false },
        { "$BAGGA", false }, { "$GXGGA", false }, { "$GPGG", false }, { "$GNRMC", false } };
    for (const auto& n : names)
        EXPECT_EQ(IsGnssSentence(n.name, std::strlen(n.name), "GGA"), n.read) << n.name;
}

// The HAB-GPSPI talks as GN for its position, date and DOP, as GP and GL
// for its satellites, and ends every line with LF alone. Streamed through a
// port, its last epoch reaches the published record as gpsd decodes it.
TEST(NmeaTalkersTest, AMultiConstellationReceiverWithLfEndingsGivesGpsdsPosition)
{
    FakeSerialDevice fake;
    CGnssProfileStore store;
    CNmeaReceiver receiver(&store);
    CGPSSerial port;
    receiver.SetPort(&port);
    ASSERT_TRUE(receiver.StartMonitor());
    const int number = serialtest::NextPortNumber();
    fake.RegisterAs(number);
    ASSERT_EQ(port.Open(receiver.GetMonitorThreadId(), number, 4800, 8, 1, 0, 1, 1, 0), 1);
    // The driver's own probe sets its line framing; the receiver answers
    // it as it ends every line.
    fake.Answer("\r\n", Sentences("hab-gpspi.log").front() + "\n");
    ASSERT_EQ(receiver.Identify(), 1);
    std::string bytes;
    for (const std::string& s : Sentences("hab-gpspi.log"))
        bytes += s + "\n";
    fake.Stream(bytes, 0);
    ASSERT_TRUE(fake.WaitUntilTaken(20000));

    const std::vector<std::string> all = Sentences("hab-gpspi.log");
    std::string lastGga;
    for (const std::string& s : all)
        if (s.rfind("$GNGGA", 0) == 0)
            lastGga = s;
    const std::string report = ReportAfter("hab-gpspi.log.chk", lastGga);
    double lat = 0, lon = 0, hae = 0;
    ASSERT_TRUE(ReportNumber(report, "lat", &lat) && ReportNumber(report, "lon", &lon)
        && ReportNumber(report, "altHAE", &hae));
    CGnssData data;
    bool arrived = false;
    for (int i = 0; i < 500 && !arrived; ++i) {
        ASSERT_EQ(receiver.GetPublishedData(data), 1);
        arrived = std::abs(data.GetSolution()->Latitude - lat) < 1e-9 && data.GetSatList()->Vdop > 0;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(arrived);
    EXPECT_NEAR(data.GetSolution()->Longitude, lon, 1e-9);
    EXPECT_NEAR(data.GetSolution()->Height, hae, 0.001);
    EXPECT_EQ(data.GetSolution()->HeightAboveGeoid, 0);
    EXPECT_EQ(data.GetSolution()->Type, 8); // fix quality 1
    EXPECT_EQ(receiver.GetLastDate(), "210615"); // from GNRMC
    EXPECT_NEAR(data.GetSatList()->Vdop, 1.47, 1e-9); // from GNGSA
    EXPECT_EQ(receiver.GetBadChecksumCount(), 0);
    EXPECT_EQ(port.Close(), 1);
    receiver.StopMonitor();
}

// Fed sentence by sentence, every GN position agrees with gpsd's.
TEST(NmeaTalkersTest, EveryGnPositionAgreesWithGpsd)
{
    nmeatest::NmeaDriver d;
    int compared = 0;
    for (const std::string& s : Sentences("hab-gpspi.log")) {
        d.Feed(s);
        if (s.rfind("$GNGGA", 0) != 0)
            continue;
        const std::string report = ReportAfter("hab-gpspi.log.chk", s);
        double lat = 0, lon = 0, hae = 0;
        ASSERT_TRUE(ReportNumber(report, "lat", &lat) && ReportNumber(report, "lon", &lon)
            && ReportNumber(report, "altHAE", &hae))
            << s;
        EXPECT_NEAR(d.Solution().Latitude, lat, 1e-9) << s;
        EXPECT_NEAR(d.Solution().Longitude, lon, 1e-9) << s;
        EXPECT_NEAR(d.Solution().Height, hae, 0.001) << s;
        ++compared;
    }
    EXPECT_EQ(compared, 3);
}

// The Magellan 315 leaves the geoid separation out of its GGA: its 176 m is
// above the geoid. gpsd fills in its own geoid (50.66 m) for altHAE; we keep
// the height marked as above the geoid, never as ellipsoidal.
TEST(NmeaTalkersTest, AGgaWithoutGeoidSeparationKeepsItsHeightAboveTheGeoid)
{
    nmeatest::NmeaDriver d;
    int compared = 0;
    for (const std::string& s : Sentences("magellan315.log")) {
        d.Feed(s);
        if (s.rfind("$GPGGA", 0) != 0)
            continue;
        const std::string report = ReportAfter("magellan315.log.chk", s);
        double lat = 0, lon = 0, msl = 0, hae = 0;
        ASSERT_TRUE(ReportNumber(report, "lat", &lat) && ReportNumber(report, "lon", &lon)
            && ReportNumber(report, "altMSL", &msl) && ReportNumber(report, "altHAE", &hae))
            << s;
        const CGnssSolution solution = d.Solution();
        EXPECT_NEAR(solution.Latitude, lat, 1e-9) << s;
        EXPECT_NEAR(solution.Longitude, lon, 1e-9) << s;
        EXPECT_NEAR(solution.Height, msl, 0.001) << s;
        EXPECT_EQ(solution.HeightAboveGeoid, 1) << s;
        EXPECT_GT(std::abs(solution.Height - hae), 50.0) << s;
        ++compared;
    }
    EXPECT_EQ(compared, 3);
    // A separation of 0 given is a separation: the height is ellipsoidal.
    const std::string withSeparation
        = "$GPGGA,120824.76,3908.8199,N,00023.0832,W,1,06,2.1,00176,M,0.0,M,,";
    char sentence[128];
    std::snprintf(sentence, sizeof sentence, "%s", withSeparation.c_str());
    ASSERT_EQ(AppendNmeaChecksum(sentence, sizeof sentence), 1);
    d.receiver.ParseMessage(sentence, static_cast<int>(std::strlen(sentence)));
    EXPECT_EQ(d.Solution().HeightAboveGeoid, 0);
}

// The Saab R4's GGA has fifteen fields (no reference station field); its
// position is the one gpsd decodes from the epoch's RMC.
TEST(NmeaTalkersTest, AFifteenFieldGgaGivesItsPosition)
{
    nmeatest::NmeaDriver d;
    const std::string gga = "$GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,*6A";
    ASSERT_EQ(NmeaFieldSplit(gga.c_str()).Count(), 15);
    EXPECT_EQ(d.receiver.ParseMessage(gga.c_str(), static_cast<int>(gga.size())), 1);
    const std::string report
        = ReportAfter("saab-r4.log.chk", "$GPRMC,130711.00,A,5012.790800,N,00806.879600,W,0.5,3.0,010611,,A*6A");
    double lat = 0, lon = 0;
    ASSERT_TRUE(ReportNumber(report, "lat", &lat) && ReportNumber(report, "lon", &lon));
    EXPECT_NEAR(d.Solution().Latitude, lat, 1e-9);
    EXPECT_NEAR(d.Solution().Longitude, lon, 1e-9);
    EXPECT_EQ(d.Solution().Type, 32); // fix quality 2
}

// EGM96's height above the WGS84 ellipsoid at a position, by PROJ's own
// operation from WGS84 with EGM96 heights to WGS84 3D.
bool Egm96Separation(double latitude, double longitude, double* separation)
{
    PJ_CONTEXT* context = proj_context_create();
    PJ* op = proj_create_crs_to_crs(context, "EPSG:4326+5773", "EPSG:4979", nullptr);
    bool ok = false;
    if (op != nullptr) {
        PJ_COORD r = proj_trans(op, PJ_FWD, proj_coord(latitude, longitude, 0.0, 0.0));
        ok = std::isfinite(r.v[2]) && r.v[2] != 0.0;
        *separation = r.v[2];
    }
    proj_destroy(op);
    proj_context_destroy(context);
    return ok;
}

// With a project geoid the controller hands every reader an ellipsoidal
// height: the geoid's separation there (EGM96, 50.598 m by PROJ's cs2cs
// EPSG:4326+5773 EPSG:4979 at 39.147 N 0.385 W) is added.
class NmeaGeoidHeightTest : public CoordSysFixture {};

TEST_F(NmeaGeoidHeightTest, AHeightAboveTheGeoidBecomesEllipsoidalThroughTheProjectGeoid)
{
    auto driver = std::make_unique<CNmeaReceiver>(nullptr);
    CNmeaReceiver* receiver = driver.get();
    CGnssController* controller = app->GetGnssController();
    ASSERT_EQ(controller->AttachReceiver(std::move(driver)), 1);
    for (const std::string& s : Sentences("magellan315.log"))
        receiver->ParseMessage(s.c_str(), static_cast<int>(s.size()));

    // An Ellipsoidal project has no geoid of its own: the EGM96 grid
    // shipped beside the dictionary makes the height ellipsoidal, as PROJ's
    // EGM96 heights do.
    UseSystems("EPSG:32630", "Ellipsoidal");
    CGnssData data;
    ASSERT_EQ(controller->GetData(data), 1);
    double separation = 0;
    ASSERT_TRUE(Egm96Separation(data.GetSolution()->Latitude, data.GetSolution()->Longitude, &separation));
    EXPECT_NEAR(data.GetSolution()->Height, 176.0 + separation, 0.001);
    EXPECT_EQ(data.GetSolution()->HeightAboveGeoid, 0);
    // Without that grid nothing makes it ellipsoidal: it stays marked.
    std::filesystem::remove(mapping + "/egm96_15.gtx");
    UseSystems("EPSG:32630", "Ellipsoidal");
    ASSERT_EQ(controller->GetData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Height, 176.0, 1e-9);
    EXPECT_EQ(data.GetSolution()->HeightAboveGeoid, 1);
    std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/egm96_15.gtx", mapping + "/egm96_15.gtx");

    UseSystems("EPSG:32630", "egm96_15.gtx");
    ASSERT_EQ(controller->GetData(data), 1);
    EXPECT_NEAR(data.GetSolution()->Height, 176.0 + 50.598, 0.001);
    EXPECT_EQ(data.GetSolution()->HeightAboveGeoid, 0);
}

} // namespace kw_nmea_modern_receivers_test
using namespace kw_nmea_modern_receivers_test;
