// A field day with a GNSS rover: the application with its map on the
// headless window layer, a project in UTM zone 33 north (ellipsoidal
// heights, metres) with its point table and raw file, and the application's
// GNSS controller connected to the NMEA driver over a scripted receiver on a
// pseudo-terminal near Berlin. Epochs are GGA sentences the receiver sends;
// a step waits until the controller has taken the epoch.
#pragma once

#include "NmeaTestSupport.h"
#include "SerialPortTestSupport.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "gnss/CGnssController.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CObsToolbar.h"
#include "measure/CSetupManager.h"
#include "shell/MainFrame.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/csmap/CsDictionary.h"
#include "records/CRawFile.h"
#include "records/tests/DialogTestSupport.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class GnssFieldFixture : public ::testing::Test {
protected:
    // The mark the rover stands on: 52.5 N, 13.4 E.
    static constexpr double kLatitude = 52.5;
    static constexpr double kLongitude = 13.4;

    void SetUp() override
    {
        char pattern[] = "/tmp/kw-gnssfield-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder + "/mapping");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", folder + "/mapping/Coordsys");
        m_oldFolder = ApplicationFolder();
        SetApplicationFolder(CString(folder.c_str()));

        app = NewApp();
        map.Open(app.get());
        UiSetManualClock(false);
        UiSetStallTimeout(20000);
        app->SetLayout(1151);
        app->SetLandscape(true);
        app->SetEmulatedScreenSize(320, 240);
        app->SetHorizontalSystem("EPSG:32633");
        app->SetVerticalSystem("Ellipsoidal");
        app->GetLTParamDlg()->Reset();

        // The project: its point table and raw file.
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->SetPointDatabase(&database);
        points = std::make_unique<CCgPoints>();
        ASSERT_EQ(points->OpenOrCreate((folder + "/job.dbf").c_str()), 1);
        ASSERT_EQ(points->LoadFromTable(), 1);
        database.AttachCollection(points.get());
        rawPath = CString((folder + "/job.raw").c_str());
        app->GetRawFile()->SetEncrypted(0);
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
        m_rawSkipped = RawLines().size();
        app->GetSetupManager()->SetNextPointIdText("1");

        controller = app->GetGnssController();
        GnssProfile& profile = controller->GetProfile();
        GnssSetText(profile.GNSSModel, "NMEA");
        profile.GNSSMode = kGnssRover;
        profile.Port = serialtest::NextPortNumber();
        profile.Baud = 4800;
        profile.AntennaHeight = 0.0;
        fake.RegisterAs(profile.Port);
        fake.Answer("\r\n", Gga(kLatitude, kLongitude, 1, 8, 1.0) + "\r\n");
    }

    // The application the day runs in; a test may watch it through one of
    // its own.
    virtual std::unique_ptr<CKestrelwickApp> NewApp() { return std::make_unique<CKestrelwickApp>(); }

    void TearDown() override
    {
        controller->Disconnect();
        app->GetRawFile()->Close();
        database.AttachCollection(nullptr);
        points.reset();
        app->SetPointDatabase(nullptr);
        map.Close(app.get());
        app->GetDbfContext()->Close();
        app.reset();
        SetApplicationFolder(m_oldFolder);
        CsDictionary::Clear();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Connects the controller and lets the connection's own epoch pass, so
    // that what a test sends is what it waits for.
    void ConnectReceiver()
    {
        ASSERT_EQ(controller->Connect(), 1) << std::string(controller->GetErrorText());
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        WaitFor([&] { return std::chrono::steady_clock::now() >= settled; });
    }

    // A GGA sentence: position in degrees, fix quality, satellites, HDOP,
    // ellipsoidal height (geoid separation 0), correction age and station.
    static std::string Gga(double latitude, double longitude, int quality, int satellites, double hdop,
        double height = 100.0, double age = -1.0, const char* station = "", int second = 0)
    {
        const double la = std::fabs(latitude), lo = std::fabs(longitude);
        char body[200];
        char ageText[16] = "";
        if (age >= 0)
            std::snprintf(ageText, sizeof ageText, "%.1f", age);
        std::snprintf(body, sizeof body, "$GPGGA,1200%02d.00,%02d%010.7f,%c,%03d%010.7f,%c,%d,%02d,%.1f,%.3f,M,0.0,M,%s,%s",
            second, static_cast<int>(la), (la - std::floor(la)) * 60.0, latitude < 0 ? 'S' : 'N',
            static_cast<int>(lo), (lo - std::floor(lo)) * 60.0, longitude < 0 ? 'W' : 'E', quality, satellites,
            hdop, height, ageText, station);
        return nmeatest::WithChecksum(body);
    }

    // The receiver sends a sentence; true once the controller has taken it
    // and the work it posted to the user-interface thread has run (the
    // observation bar takes the solution after that work is posted).
    bool Send(const std::string& sentence)
    {
        CObsToolbar* bar = app->GetMainFrame()->GetObsToolbar();
        const int before = bar->GetGnssShowCount();
        fake.Send(sentence + "\r\n");
        const bool taken = WaitFor([&] { return bar->GetGnssShowCount() > before; });
        map.view->Update(0);
        UiPumpUntilIdle();
        return taken;
    }

    // Runs the user-interface side (posted map work) until `done` or 20 s.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i) {
            map.view->Update(0);
            UiPumpUntilIdle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // How long a step waits for its state: 20 s, five times that under
    // ThreadSanitizer and three times under AddressSanitizer, whose
    // programs run several times slower (a coordinate system's conversion
    // on a busy machine took longer than 20 s there).
#if defined(__SANITIZE_THREAD__)
    static constexpr std::chrono::milliseconds kAwaitLimit { 100000 };
#elif defined(__SANITIZE_ADDRESS__)
    static constexpr std::chrono::milliseconds kAwaitLimit { 60000 };
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    static constexpr std::chrono::milliseconds kAwaitLimit { 100000 };
#elif __has_feature(address_sanitizer)
    static constexpr std::chrono::milliseconds kAwaitLimit { 60000 };
#else
    static constexpr std::chrono::milliseconds kAwaitLimit { 20000 };
#endif
#else
    static constexpr std::chrono::milliseconds kAwaitLimit { 20000 };
#endif

    // Inside a modal loop: runs `step` once `ready` holds (polling from the
    // loop's idle time, at most `kAwaitLimit`, or `tries` polls when given).
    // Else the test fails and the step, which would act on a window that is
    // not there, does not run: every dialog that is up ends instead (as
    // Cancel, keeping nothing), so that the loop the step was to end ends
    // all the same and the test goes on to its checks.
    static void When(std::function<bool()> ready, std::function<void()> step, int tries = -1)
    {
        When(std::move(ready), std::move(step), tries, std::chrono::steady_clock::now() + kAwaitLimit);
    }
    // Ends the dialog that is up as Cancel, then, in the loop that runs
    // next, the one under it, until none is up.
    static void EndEveryDialog()
    {
        if (CDialog* up = ActiveDialog<CDialog>()) {
            up->EndDialog(IDCANCEL);
            UiQueueIdleAction([] { EndEveryDialog(); });
        }
    }
    static void When(std::function<bool()> ready, std::function<void()> step, int tries,
        std::chrono::steady_clock::time_point until)
    {
        UiQueueIdleAction([ready, step, tries, until] {
            if (ready()) {
                step();
            } else if (tries == 0 || (tries < 0 && std::chrono::steady_clock::now() >= until)) {
                ADD_FAILURE() << "the awaited state did not come";
                EndEveryDialog();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                When(ready, step, tries > 0 ? tries - 1 : tries, until);
            }
        });
    }

    // The raw records written since the test began.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> lines = RawLines();
        return std::vector<std::string>(
            lines.begin() + static_cast<long>(std::min(m_rawSkipped, lines.size())), lines.end());
    }
    // Their record types (the two letters before the first comma).
    std::vector<std::string> WrittenTypes() const
    {
        std::vector<std::string> types;
        for (const std::string& line : Written())
            types.push_back(line.substr(0, line.find(',')));
        return types;
    }
    std::vector<std::string> RawLines() const
    {
        std::string content;
        ReadWholeFile(rawPath, content);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find("\r\n", start);
            lines.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return lines;
    }

    // The grid position of a WGS84 position in UTM zone 33 north, as PROJ's
    // cs2cs gives it (metres).
    static bool ProjUtm33(double latitude, double longitude, double height, double* north, double* east)
    {
        char command[256];
        std::snprintf(command, sizeof command,
            "echo '%.10f %.10f %.4f' | cs2cs -f %%.6f +proj=longlat +datum=WGS84 +to +proj=utm +zone=33 "
            "+datum=WGS84",
            longitude, latitude, height);
        FILE* pipe = popen(command, "r");
        if (pipe == nullptr)
            return false;
        double up = 0;
        const int n = std::fscanf(pipe, "%lf %lf %lf", east, north, &up);
        pclose(pipe);
        return n == 3;
    }

    // Runs `show` at 320x240, 240x320 and the desktop with the screen's
    // tag ("320x240", "240x320", "desktop").
    void ForEachScreen(const std::function<void(const std::string&)>& show)
    {
        struct Screen {
            const char* tag;
            int layout;
            bool landscape;
            int cx, cy;
        } screens[] = { { "320x240", 1151, true, 320, 240 }, { "240x320", 1814, false, 240, 320 },
            { "desktop", 1947, true, 480, 360 } };
        for (const Screen& s : screens) {
            SCOPED_TRACE(s.tag);
            app->SetLayout(s.layout);
            app->SetLandscape(s.landscape);
            app->SetEmulatedScreenSize(s.cx, s.cy);
            show(s.tag);
        }
    }

    // Runs `press`, which opens the store point page; the page's Store is
    // pressed with the raw file's disk full for its next write. True when
    // that write came.
    static bool StoreOnAFullDisk(const std::function<void()>& press)
    {
        auto full = std::make_shared<std::unique_ptr<FullDiskOnWrite>>();
        When([] { return ActiveDialog<CDlgEditPnts>() != nullptr; },
            [full] {
                *full = std::make_unique<FullDiskOnWrite>(1, "job.raw");
                ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        press();
        UiPumpUntilIdle();
        return *full != nullptr && (*full)->Fired();
    }
    // What the crew is told of a store put back because the raw file's disk
    // was full.
    std::string PutBackMessage(const std::string& id) const
    {
        return "Point " + id + " is not stored: the raw file " + std::string(rawPath.c_str())
            + " could not be written: No space left on device. The project is as it was before the store; the values "
              "entered are kept for the next store.";
    }

    CString CurrentPointId() const
    {
        CString id;
        app->GetSetupManager()->GetCurrentPointIdText(id);
        return id;
    }

    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    MapHarness map;
    CPointDatabase database;
    std::unique_ptr<CCgPoints> points;
    CString rawPath;
    RecordedBoxes boxes;
    FakeSerialDevice fake;
    CGnssController* controller = nullptr;

private:
    CString m_oldFolder;
    size_t m_rawSkipped = 0;
};
