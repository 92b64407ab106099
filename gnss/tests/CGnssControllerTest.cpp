// The GNSS controller with the application, the map and the wait dialog on
// the headless window layer: the makes of the factory, a connection behind
// the wait dialog, positions of a real receiver's log reaching the map in a
// UTM project with a local transformation (checked against PROJ's cs2cs),
// a burst of updates taken as one, the projection warning once per
// connection, and every thread joined at disconnection.
#include "gnss/CAltusReceiver.h"
#include "gnss/CAshtechReceiver.h"
#include "gnss/CGnssController.h"
#include "gnss/CHemisphereReceiver.h"
#include "gnss/CJavadReceiver.h"
#include "gnss/CLeicaReceiver.h"
#include "gnss/CNmeaReceiver.h"
#include "gnss/CNovatelOem3Receiver.h"
#include "gnss/CNovatelOem4Receiver.h"
#include "gnss/CTopconReceiver.h"
#include "gnss/CTrimbleReceiver.h"
#include "gnss/NmeaFields.h"
#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CObsToolbar.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/sync/SyncClock.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"
#include "totalstation/CT2DialogBar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <typeinfo>

namespace kw_c_gnss_controller_test {

using nmeatest::WithChecksum;

// Every make text of the factory gives its class; the comparison is exact.
TEST(GnssFactoryTest, EachMakeGetsItsDriver)
{
    CGnssProfileStore store;
    struct Case {
        const char* make;
        const char* name;
        const std::type_info* type;
    } cases[] = {
        { "Javad", "Javad Triumph", &typeid(CJavadReceiver) },
        { "Novatel_OEM3", "Novatel OEM3", &typeid(CNovatelOem3Receiver) },
        { "Novatel_OEM4", "Novatel OEM4", &typeid(CNovatelOem4Receiver) },
        { "Novatel_OEM5", "Sokkia GSR2700 ISX", &typeid(CNovatelOem4Receiver) },
        { "Topcon", "Topcon HiPer", &typeid(CTopconReceiver) },
        { "Ashtech", "Ashtech Z-Xtreme", &typeid(CAshtechReceiver) },
        { "Thales", "Thales Z-Max", &typeid(CAshtechReceiver) },
        { "Trimble", "Trimble 5700", &typeid(CTrimbleReceiver) },
        { "Altus_APS3", "Altus APS-3", &typeid(CAltusReceiver) },
        { "Leica", "Leica 1200", &typeid(CLeicaReceiver) },
        { "NMEA", "NMEA", &typeid(CNmeaReceiver) },
        { "Hemisphere", "Hemisphere Crescent", &typeid(CHemisphereReceiver) },
        { "novatel_oem5", "Sokkia GSR2700 ISX", nullptr },
        { "NMEA ", "NMEA", nullptr },
        { "", "", nullptr },
    };
    for (const Case& c : cases) {
        GnssModelRow row {};
        GnssSetText(row.Make, c.make);
        GnssSetText(row.Name, c.name);
        std::unique_ptr<CGnssReceiver> driver = CGnssController::NewDriverForMake(row, &store);
        if (c.type == nullptr) {
            EXPECT_EQ(driver, nullptr) << c.make;
            continue;
        }
        ASSERT_NE(driver, nullptr) << c.make;
        EXPECT_EQ(typeid(*driver), *c.type) << c.make;
    }
    // The Leica model flags come from the display name.
    for (auto [name, sr500, gps900] : { std::tuple { "Leica SR530", 1, 0 }, std::tuple { "Leica GPS900", 0, 1 },
             std::tuple { "Leica SmartRover", 0, 0 } }) {
        GnssModelRow row {};
        GnssSetText(row.Make, "Leica");
        GnssSetText(row.Name, name);
        auto driver = CGnssController::NewDriverForMake(row, &store);
        auto* leica = dynamic_cast<CLeicaReceiver*>(driver.get());
        ASSERT_NE(leica, nullptr);
        EXPECT_EQ(leica->IsSr500(), sr500) << name;
        EXPECT_EQ(leica->IsGps900(), gps900) << name;
    }
}

// The application with its map on the headless window layer, a project in
// UTM zone 60 south (ellipsoidal heights) measured in US survey feet with a
// local transformation, and a controller whose profile is an NMEA rover on
// a scripted receiver.
class GnssControllerUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw_gnssctl_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/mapping");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", folder + "/mapping/Coordsys");
        oldFolder = ApplicationFolder();
        SetApplicationFolder(CString(folder.c_str()));

        app = std::make_unique<CKestrelwickApp>();
        map.Open(app.get());
        UiSetManualClock(false);
        UiSetStallTimeout(20000);
        boxes.Install(IDOK);
        app->SetHorizontalSystem("EPSG:32760");
        app->SetVerticalSystem("Ellipsoidal");
        app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
        CLTParamDlg* transformation = app->GetLTParamDlg();
        transformation->Reset();
        LTParameters* p = &app->GetJobSettings()->localization;
        p->translation_east = 100.0;
        p->translation_north = -50.0;
        p->vertical_constant = 2.0;

        controller = std::make_unique<CGnssController>();
        GnssProfile& profile = controller->GetProfile();
        GnssSetText(profile.GNSSModel, "NMEA");
        profile.GNSSMode = kGnssRover;
        profile.Port = serialtest::NextPortNumber();
        profile.Baud = 4800;
        fake.RegisterAs(profile.Port);
        fake.Answer("\r\n", WithChecksum("$GPZDA,030719.00,31,12,2014,00,00") + "\r\n");
    }

    void TearDown() override
    {
        if (controller)
            controller->Disconnect();
        controller.reset();
        boxes.Restore();
        map.Close(app.get());
        app.reset();
        SetApplicationFolder(oldFolder);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Runs the user-interface thread's loop until `done` holds or 20 s
    // passed. Nothing here redraws the map: the map's posted work runs
    // because the controller thread's posts wake this loop.
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            UiPumpUntilIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CStakeBar* StakeBar() { return app->GetMainFrame()->GetStakeBar(); }
    CObsToolbar* ObsBar() { return app->GetMainFrame()->GetObsToolbar(); }
    CT2DialogBar* Toolbar() { return app->GetMainFrame()->GetInstrumentToolbar(); }

    std::string folder;
    CString oldFolder;
    std::unique_ptr<CKestrelwickApp> app;
    MapHarness map;
    ScriptedMessageBoxes boxes;
    FakeSerialDevice fake;
    std::unique_ptr<CGnssController> controller;
};

// The grid position of latitude, longitude and ellipsoidal height in UTM
// zone 60 south, as PROJ's cs2cs gives it (metres).
bool ProjUtm60South(double latitude, double longitude, double height, double* north, double* east, double* up)
{
    char command[256];
    snprintf(command, sizeof command,
        "echo '%.9f %.9f %.4f' | cs2cs -f %%.6f +proj=longlat +datum=WGS84 +to +proj=utm +zone=60 +south "
        "+datum=WGS84",
        longitude, latitude, height);
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return false;
    int n = fscanf(pipe, "%lf %lf %lf", east, north, up);
    pclose(pipe);
    return n == 3;
}

TEST_F(GnssControllerUi, PositionsReachTheMapInProjectUnitsThroughTheInterfaceThread)
{
    ASSERT_EQ(controller->Connect(), 1) << std::string(controller->GetErrorText());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.c_str();
    EXPECT_EQ(controller->IsConnected(), 1);
    EXPECT_EQ(ObsBar()->GetLayout(), 3);
    EXPECT_GE(Toolbar()->GetResetCount(), 1);

    // gpsd decodes the log's last epoch as -37.784793333, 175.314890000,
    // 83.8 m above the ellipsoid.
    fake.Stream(nmeatest::LogBytes("bu353s4.log"), 4800);
    ASSERT_TRUE(fake.WaitUntilTaken(20000));
    for (int i = 0; i < 500 && controller->GetUpdateCount() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(controller->GetUpdateCount(), 1);
    // The controller thread has posted its work and done none of it; the
    // observation bar's pages it formats itself, changing no window.
    EXPECT_EQ(StakeBar()->GetUpdateCount(), 0);
    EXPECT_EQ(ObsBar()->GetUpdatesShown(), 0);
    EXPECT_TRUE(map.view->IsRedrawPending());

    double north = 0, east = 0, up = 0;
    const double antenna = controller->GetProfileStore()->GetAntennaHeight(1);
    ASSERT_TRUE(ProjUtm60South(-37.784793333, 175.314890000, 83.8 - antenna, &north, &east, &up));
    const double feet = 3937.0 / 1200.0;
    const double expectedNorth = north * feet - 50.0, expectedEast = east * feet + 100.0;
    const double expectedUp = up * feet + 2.0;
    EXPECT_TRUE(PumpUntil([&] {
        return std::fabs(StakeBar()->GetNorth() - expectedNorth) < 0.001
            && std::fabs(StakeBar()->GetEast() - expectedEast) < 0.001;
    })) << StakeBar()->GetNorth() << " " << StakeBar()->GetEast();
    EXPECT_NEAR(StakeBar()->GetElevation(), expectedUp, 0.001);
    EXPECT_EQ(map.view->IsNavigationArrowShown(), 1);
    // The map centred on the position shows the navigation arrow there.
    cogo_point_rec here {};
    cogo_point_init(&here);
    here.north = expectedNorth;
    here.east = expectedEast;
    here.elevation = expectedUp;
    map.view->CenterOn(&here, 0);
    map.view->DrawNavigationArrow(1, 0, 0, 0, 0, 0); // again, about the map's origin now fixed
    map.view->Update(1);
    UiRenderWindowToPng(map.window, TestOutputPath("gnss_position_on_map.png").c_str());
    EXPECT_GE(ObsBar()->GetGnssShowCount(), 1);
    EXPECT_EQ(std::string(ObsBar()->GetPageValue(2, 2)), "1.80");
    // The bar's grid page shows the same converted position.
    CUnitsSettings units = *app->GetUnitsSettings();
    units.SetCoordinate(expectedNorth, expectedEast, expectedUp);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(std::string(ObsBar()->GetPageValue(1, axis)), std::string(units.FormatCoordinate(axis, 0, 0, -1)))
            << axis;
    EXPECT_TRUE(controller->GetProjectionWarning().IsEmpty());

    // The receiver unplugged: the link is lost, and disconnecting still
    // ends everything.
    fake.HangUp();
    EXPECT_TRUE(PumpUntil([&] { return controller->IsConnected() == 0; }));
    EXPECT_EQ(controller->Disconnect(), 1);
    EXPECT_EQ(controller->GetReceiver(), nullptr);
    EXPECT_EQ(controller->GetPort()->IsOpen(), 0);
    EXPECT_EQ(controller->IsConnected(), 0);
}

TEST_F(GnssControllerUi, WithoutTheCoordinateSystemFilesTheReceiverStillConnects)
{
    std::filesystem::remove(folder + "/mapping/Coordsys");
    ASSERT_EQ(controller->Connect(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].text, "Unable to open coordinate system files.");
    EXPECT_STREQ(boxes.shown[0].caption, "GPS Connect");
    EXPECT_EQ(controller->IsConnected(), 1);
    EXPECT_EQ(controller->Disconnect(), 1);
}

TEST_F(GnssControllerUi, AReferenceReceiverIsToldHowToStart)
{
    controller->GetProfile().GNSSMode = kGnssReference;
    ASSERT_EQ(controller->Connect(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u); // the NMEA model keeps no raw log
    EXPECT_STREQ(boxes.shown[0].caption, "GPS Setup");
    EXPECT_STREQ(boxes.shown[0].text,
        "Press the measure button at any time to configure the reference receiver with a position and to enable "
        "the transimission of corrections.");
    EXPECT_EQ(controller->Disconnect(), 1);
}

TEST_F(GnssControllerUi, ABurstOfUpdatesIsTakenOnce)
{
    ASSERT_EQ(controller->Connect(), 1);
    // A window of the measuring dialog's kind counts what is forwarded.
    static std::atomic<int> forwarded { 0 };
    forwarded = 0;
    WNDCLASS wc {};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == CGnssController::UpdateMessageId())
            ++forwarded;
        return DefWindowProc(hwnd, msg, w, l);
    };
    wc.lpszClassName = "KwGnssMeasureProbe";
    RegisterClass(&wc);
    CWnd window;
    window.Attach(CreateWindowEx(0, "KwGnssMeasureProbe", "measure", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
        nullptr, nullptr));
    controller->SetMeasureWindow(&window);
    controller->EnableMeasureUpdates(1);

    CGnssReceiver* receiver = controller->GetReceiver();
    const std::string gga = WithChecksum("$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000");
    // The conversion service is held, so the first update stays in the
    // controller thread while the burst is queued behind it.
    std::shared_ptr<NamedMutex> convert = NamedMutex::Open("ConvertMutex");
    ASSERT_TRUE(convert->Lock(1000));
    receiver->ParseMessage(gga.c_str(), static_cast<int>(gga.size()));
    for (int i = 0; i < 500 && controller->GetUpdateCount() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 10; ++i)
        receiver->ParseMessage(gga.c_str(), static_cast<int>(gga.size()));
    convert->Unlock();
    EXPECT_TRUE(PumpUntil([&] { return forwarded.load() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    UiPumpUntilIdle();
    EXPECT_EQ(controller->GetUpdateCount(), 2);
    EXPECT_EQ(forwarded.load(), 2);
    controller->SetMeasureWindow(nullptr);
    window.DestroyWindow();
}

TEST_F(GnssControllerUi, APositionInsideTheRangeGetsNoRangeWarning)
{
    const char* range = "Warning! The current GPS position does not fall within the range of the selected map "
                        "projection. Please select another coordinate system if necessary.";
    const struct {
        const char* name;
        const char* system;
        const char* gga;
        const char* warning; // the start of the warning, or null for none
    } cases[] = {
        // Greenwich on the British National Grid: PROJ's own round trip
        // misses it by 1.01 mm.
        { "London", "EPSG:27700", "$GPGGA,120000,5128.626,N,00000.030,W,1,08,0.9,45.0,M,47.0,M,,", nullptr },
        // North of Shetland, offshore: inside the grid's range, but the two
        // directions take different datum operations and miss by 131 m.
        { "off Shetland", "EPSG:27700", "$GPGGA,120000,6058.572,N,00034.974,W,1,08,0.9,45.0,M,47.0,M,,",
            "The position is at the edge of the area of the coordinate system's datum transformation" },
        { "Europe on UTM 60 south", "EPSG:32760", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
            range },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetHorizontalSystem(c.system);
        const int before = Toolbar()->GetWarningCount();
        ASSERT_EQ(controller->Connect(), 1);
        const std::string gga = WithChecksum(c.gga);
        CGnssReceiver* receiver = controller->GetReceiver();
        // The second update is taken only after the first one's check.
        for (int i = 0; i < 2; ++i) {
            receiver->ParseMessage(gga.c_str(), static_cast<int>(gga.size()));
            const int target = i + 1;
            ASSERT_TRUE(PumpUntil([&] { return controller->GetUpdateCount() >= target; }));
        }
        if (c.warning == nullptr) {
            UiPumpUntilIdle();
            EXPECT_EQ(Toolbar()->GetWarningCount(), before);
            EXPECT_STREQ(controller->GetProjectionWarning(), "");
        } else {
            ASSERT_TRUE(PumpUntil([&] { return Toolbar()->GetWarningCount() > before; }));
            EXPECT_EQ(std::string(Toolbar()->GetWarning()).rfind(c.warning, 0), 0u)
                << static_cast<const char*>(Toolbar()->GetWarning());
        }
        EXPECT_EQ(controller->Disconnect(), 1);
    }
}

TEST_F(GnssControllerUi, TheProjectionWarningComesOncePerConnection)
{
    // A position in Europe lies far outside UTM zone 60 south.
    const std::string europe = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    for (int connection = 1; connection <= 2; ++connection) {
        ASSERT_EQ(controller->Connect(), 1);
        CGnssReceiver* receiver = controller->GetReceiver();
        for (int i = 0; i < 3; ++i) {
            receiver->ParseMessage(europe.c_str(), static_cast<int>(europe.size()));
            const int target = i + 1;
            ASSERT_TRUE(PumpUntil([&] { return controller->GetUpdateCount() >= target; }));
        }
        ASSERT_TRUE(PumpUntil([&] { return Toolbar()->GetWarningCount() >= connection; }));
        EXPECT_STREQ(Toolbar()->GetWarning(),
            "Warning! The current GPS position does not fall within the range of the selected map projection. "
            "Please select another coordinate system if necessary.");
        EXPECT_EQ(Toolbar()->GetWarningCount(), connection);
        EXPECT_EQ(controller->Disconnect(), 1);
    }
}

TEST_F(GnssControllerUi, SpeedAndCourseFollowFromPositionsWhenTheReceiverGivesNeither)
{
    ManualClock clock;
    CCoordSysConverter* converter = controller->GetConverter();
    ASSERT_EQ(converter->Open("GPS Connect"), 1);
    ASSERT_EQ(converter->UseProjectSystems(0), 1);
    // Two positions 0.0001 degrees of latitude apart (11.1 m north, PROJ's
    // grid distance given as the northing difference) two seconds apart.
    double n1 = 0, e1 = 0, h1 = 0, n2 = 0, e2 = 0, h2 = 0;
    ASSERT_TRUE(ProjUtm60South(-37.7849, 175.3149, 80.0, &n1, &e1, &h1));
    ASSERT_TRUE(ProjUtm60South(-37.7848, 175.3149, 80.0, &n2, &e2, &h2));
    const double metres = std::hypot(n2 - n1, e2 - e1);
    double azimuth = std::atan2(e2 - e1, n2 - n1) * 180.0 / 3.14159265358979323846;
    if (azimuth < 0)
        azimuth += 360.0;

    struct Case {
        double latitude;
        int type;
        double speed, course; // as the receiver reported them
        uint64_t advanceMs;
        double expectSpeed, expectCourse;
    } cases[] = {
        { -37.7849, 8, -99.0, -99.0, 0, 0.0, 0.0 }, // no previous position
        { -37.7848, 8, -99.0, -99.0, 2000, metres / 2.0, azimuth },
        { -37.7848, 8, 0.0, -99.0, 1000, 0.0, -99.0 }, // one reported: both kept
        { -37.7848, 2, 3.0, 45.0, 1000, 0.0, 0.0 }, // no solution: standing still
    };
    for (const Case& c : cases) {
        clock.Advance(c.advanceMs);
        CGnssData record;
        CGnssSolution* s = record.GetSolution();
        s->Latitude = c.latitude;
        s->Longitude = 175.3149;
        s->Height = 80.0;
        s->Type = c.type;
        s->Speed = c.speed;
        s->Course = c.course;
        controller->PositionUpdate(record);
        EXPECT_NEAR(s->Speed, c.expectSpeed, 1e-6) << c.latitude << " " << c.speed;
        EXPECT_NEAR(s->Course, c.expectCourse, 1e-6) << c.latitude << " " << c.speed;
    }
}

TEST_F(GnssControllerUi, FollowingCentresTheMapUnlessTheSatellitePlotIsOpen)
{
    ASSERT_EQ(controller->Connect(), 1);
    CGnssReceiver* receiver = controller->GetReceiver();
    auto target = [&] {
        float w = 0, h = 0, x = 0, y = 0, z = 0;
        map.view->GetCameraFieldAndTarget(&w, &h, &x, &y, &z);
        return std::pair<double, double>(x, y);
    };
    auto feed = [&](const char* latitude) {
        // The centring is posted before the observation bar takes the
        // solution: once it has, one more run of the queue centres the map.
        const int before = ObsBar()->GetGnssShowCount();
        const std::string gga = WithChecksum(
            std::string("$GPGGA,030719.000,") + latitude + ",S,17518.8938,E,4,08,1.1,59.9,M,23.7,M,,0000");
        receiver->ParseMessage(gga.c_str(), static_cast<int>(gga.size()));
        EXPECT_TRUE(PumpUntil([&] { return ObsBar()->GetGnssShowCount() > before; }));
        UiPumpUntilIdle();
    };
    controller->SetFollowPosition(1);
    feed("3747.0873");
    const auto first = target();
    // Not following: the map stays.
    controller->SetFollowPosition(0);
    feed("3747.0950");
    EXPECT_EQ(target(), first);
    // Following while the satellite plot is open: the map stays.
    controller->SetFollowPosition(1);
    Toolbar()->SetSatellitesChecked(1);
    feed("3747.0950");
    EXPECT_EQ(target(), first);
    // Following: 0.0077 minutes of latitude further south, in US survey
    // feet.
    Toolbar()->SetSatellitesChecked(0);
    feed("3747.0950");
    EXPECT_NEAR(target().second - first.second, -0.0077 * 1852.0 * 3937.0 / 1200.0, 1.0);
    // A meridian leans about 1 degree on this grid (convergence).
    EXPECT_NEAR(target().first, first.first, 1.0);
}

TEST_F(GnssControllerUi, TheDemoReplaysTheFileMadeBesideTheProgram)
{
    // The file the build makes beside the program: every line a whole
    // sentence, and the GPS demo profile replays it.
    const std::string made = std::string(KW_PROGRAM_DIR) + "/DemoNMEA.txt";
    std::ifstream in(made);
    ASSERT_TRUE(in) << made;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        EXPECT_EQ(CheckNmeaChecksum(line.c_str()), 1) << line;
        ++lines;
    }
    EXPECT_EQ(lines, 4800);
    std::filesystem::create_symlink(made, folder + "/DemoNMEA.txt");

    GnssProfile& profile = controller->GetProfile();
    profile.GNSSMode = kGnssDemo;
    ASSERT_EQ(controller->Connect(), 1) << std::string(controller->GetErrorText());
    EXPECT_TRUE(PumpUntil([&] { return StakeBar()->GetUpdateCount() >= 1; }));
    CGnssData data;
    ASSERT_EQ(controller->GetData(data), 1);
    // The demo walks a circle of 25 m round 51.4769 N, 0.0005 W, RTK fixed
    // for its first minutes, one epoch a second.
    const double kEarth = 6371000.0, kRad = 3.14159265358979323846 / 180.0;
    const double dn = (data.GetSolution()->Latitude - 51.4769) * kRad * kEarth;
    const double de = (data.GetSolution()->Longitude + 0.0005) * kRad * kEarth * std::cos(51.4769 * kRad);
    EXPECT_NEAR(std::hypot(dn, de), 25.0, 0.2);
    EXPECT_EQ(data.GetSolution()->Type, 32768);
    EXPECT_LE(controller->GetUpdateCount(), 4);
    EXPECT_EQ(controller->Disconnect(), 1);
}

TEST_F(GnssControllerUi, AMakeNotYetBuiltSaysTheReceiverDoesNotAnswer)
{
    GnssSetText(controller->GetProfile().GNSSModel, "Javad Triumph");
    controller->GetProfile().Baud = 9600;
    {
        // The NMEA device answers none of the Javad's commands: every wait
        // for a reply runs out at once.
        ManualClock clock(TickCountMs());
        clock.SetSkipWaits(true);
        EXPECT_EQ(controller->Connect(), 0);
    }
    const char* text = "No communication with instrument. Check settings, cables and power.";
    EXPECT_STREQ(controller->GetErrorText(), text);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(boxes.shown[0].text, text);
    EXPECT_STREQ(boxes.shown[0].caption, "Connecting Sensor");
    EXPECT_EQ(controller->GetReceiver(), nullptr);
    EXPECT_EQ(controller->GetPort()->IsOpen(), 0);
    EXPECT_EQ(controller->Disconnect(), 1);
}

} // namespace kw_c_gnss_controller_test
using namespace kw_c_gnss_controller_test;
