// What the measurement tests share: an application object with an
// in-memory point database, a figures database, a raw file in a folder of
// its own, the headless window layer with the manual clock, message boxes
// scripted, and a station setup given directly (occupied point 1 at
// N 5000 E 1000 EL 100, backsight point 2 due north, instrument height
// 1.5, backsight observation taken).
#pragma once

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MeasureFixture : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr std::time_t kNow = 1700000000;

    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        SetClockOverride(kNow);
        AttachResourceTable();
        cogo_point_reset_settings();
        UiUseHeadless(800, 600);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        char pattern[] = "/tmp/kw-measure-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        app = std::make_unique<CKestrelwickApp>();
        database = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(database.get());
        figures = std::make_unique<CFigureDatabase>();
        app->SetFigureDatabase(figures.get());
        document.SetProjectName("FIELD");
        app->SetProjectDoc(&document);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->SetPointIdRangeMin(1);
        app->SetPointIdRangeMax(999999);
        raw = app->GetRawFile();
        units = app->GetUnitsSettings();
        job = app->GetJobSettings();
        setup = app->GetSetupManager();
        instrument = app->GetInstrument();
        boxes.Install(IDOK);
    }

    void TearDown() override
    {
        boxes.Restore();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        app->SetFigureDatabase(nullptr);
        figures.reset();
        app.reset();
        database.reset();
        SetFileFaultHook(nullptr);
        SetClockOverride(0);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    CString PathOf(const char* name) const { return CString((folder + "/" + name).c_str()); }

    CString UseRawFile(const char* name = "job.raw")
    {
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

    static cogo_point_rec Point(const char* id, double north, double east, double elevation, const char* code = "")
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

    CCgPoint* Store(const cogo_point_rec& record, int role = 6)
    {
        cogo_point_rec copy = record;
        EXPECT_EQ(database->StorePoint(&copy, 1, 1, role, 0, 0, 1, 0, 0, 1), 1) << record.id;
        return database->FindPoint(record.id);
    }

    // Control 1 and 2, the setup on 1 with the backsight on 2.
    void SetUpStation(double instrumentHeight = 1.5)
    {
        Store(Point("1", 5000.0, 1000.0, 100.0, "CP"), 7);
        Store(Point("2", 5100.0, 1000.0, 101.0, "CP"), 7);
        instrument->SetObservation(instrumentHeight, 4);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("1");
        current->SetBacksightPoint("2");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(instrumentHeight);
        current->SetReferences({ 0.0, 89.5, 100.0, 1.5 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }

    CString CurrentId() const
    {
        CString id;
        setup->GetCurrentPointIdText(id);
        return id;
    }

    std::string folder;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> database;
    std::unique_ptr<CFigureDatabase> figures;
    CKestrelwickDoc document;
    CRawFile* raw = nullptr;
    CUnitsSettings* units = nullptr;
    cogo_job_rec* job = nullptr;
    CSetupManager* setup = nullptr;
    CT2Instrument* instrument = nullptr;
};
