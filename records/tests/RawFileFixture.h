// A project for the raw file's tests: an application object with a point
// database and a project document, the resource table attached, the clock
// fixed at 2023-11-14 22:13:20 UTC, message boxes recorded, and a folder of
// its own that is removed afterwards.
#pragma once

#include "coordsys/CLTParamDlg.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_stake.h"
#include "foundation/cogo_values.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class RawFileFixture : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr std::time_t kNow = 1700000000;

    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (m_hadTz)
            m_oldTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        SetClockOverride(kNow);
        AttachResourceTable();
        cogo_point_reset_settings();

        char pattern[] = "/tmp/kw-rawfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;

        app = std::make_unique<CKestrelwickApp>();
        // Settings written by the test land in its own folder, never in the
        // working folder that tests running beside it share.
        app->SetAppDirectory(CString(m_folder.c_str()));
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        document.SetProjectName("FIELDDAY");
        app->SetProjectDoc(&document);
        raw = app->GetRawFile();
        units = app->GetUnitsSettings();
        job = app->GetJobSettings();
    }

    void TearDown() override
    {
        app.reset();
        database.reset();
        SetFileFaultHook(nullptr);
        SetClockOverride(0);
        if (m_hadTz)
            ::setenv("TZ", m_oldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    CString PathOf(const char* name) const { return CString((m_folder + "/" + name).c_str()); }

    // Records one control pair used both ways (CT, then RP), as the pairs
    // dialog does when it closes.
    void WritePair(const char* id, double north, double east, double elevation, double horizontalResidual = 0.0,
        double verticalResidual = 0.0)
    {
        LTControlPair pair {};
        cogo_point_init(&pair.control_point);
        std::snprintf(pair.control_point.id, sizeof pair.control_point.id, "%s", id);
        pair.use = 4;
        pair.horizontal_residual = horizontalResidual;
        pair.vertical_residual = verticalResidual;
        pair.source_north = north;
        pair.source_east = east;
        pair.source_elevation = elevation;
        raw->WriteLocalizationPair(&pair);
        raw->WriteLocalizationPoint(&pair);
    }

    // Makes `name` the project's raw file (empty, or kept when it exists).
    CString UseRawFile(const char* name, bool enciphered = false)
    {
        raw->SetEncrypted(enciphered ? 1 : 0);
        CString path = PathOf(name);
        EXPECT_TRUE(raw->OpenAndProcess(path, 1));
        return path;
    }

    static std::string Content(const CString& path)
    {
        std::string content;
        ReadWholeFile(path, content);
        return content;
    }

    // The lines of a plain file, each without its CR LF.
    static std::vector<std::string> Lines(const CString& path)
    {
        std::vector<std::string> lines;
        std::string content = Content(path);
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back(content.substr(start));
                break;
            }
            lines.push_back(content.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static void WriteBytes(const CString& path, const std::string& bytes)
    {
        ASSERT_TRUE(WriteFileAtomic(path, bytes));
    }

    // A point record.
    // A slope stake as the stake bar leaves it: design D2 (TOE), as built
    // 301, station 40 to the right, fill of 1.5:1 observed as 1.4567891:1,
    // no setback.
    static cogo_stake_rec SlopeStake()
    {
        cogo_stake_rec s;
        cogo_stake_clear(&s);
        s.block_kind = cogo_stake_slope;
        s.design_point = Point("D2", 10.0, 20.0, cogo_no_value, "TOE");
        s.as_built_point = Point("301", 10.0, 20.0, 5.0, "");
        s.station = 40.0;
        s.offset_direction = 1;
        s.elevation = 5.0;
        s.grade = 4.5;
        s.ahead_on_station = 0.1;
        s.hinge_distance = 3.0;
        s.hinge_height = -1.2;
        s.centre_line_distance = 12.0;
        s.centre_line_height = 0.3;
        s.cut_fill_flag = 1;
        s.design_slope = 1.5;
        s.observed_slope = 1.4567891;
        return s;
    }

    static cogo_point_rec Point(
        const char* id, double north, double east, double elevation, const char* code = "")
    {
        cogo_point_rec point;
        cogo_point_init(&point);
        std::snprintf(point.id, sizeof point.id, "%s", id);
        std::snprintf(point.code, sizeof point.code, "%s", code);
        point.north = north;
        point.east = east;
        point.elevation = elevation;
        return point;
    }

    // Stores a point in the project's database.
    CCgPoint* Store(const cogo_point_rec& record)
    {
        cogo_point_rec copy = record;
        database->StorePoint(&copy, 1, 1, 6, 0, 0, 1, 0, 0, 1);
        return database->FindPoint(record.id);
    }

    MessageBoxRecorder boxes;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    CKestrelwickDoc document;
    CRawFile* raw = nullptr;
    CUnitsSettings* units = nullptr;
    cogo_job_rec* job = nullptr;

private:
    std::string m_folder;
    std::string m_oldTz;
    bool m_hadTz = false;
};
