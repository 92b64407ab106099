// A project whose points live in a point table, for the tests of what works
// on the table and its grid: the headless window layer with the manual
// clock, an application object with the project folder in a temporary
// folder of its own, the point table opened as the project's point
// database, the raw file open, and message boxes recorded and answered
// from a script (the default answer when the script is empty).
#pragma once

#include "foundation/cogo_point.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class PointTableProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        char pattern[] = "/tmp/kw-pointtable-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        app = std::make_unique<CKestrelwickApp>();
        AttachResourceTable();
        app->SetProjectFolder(CString((m_root + "/").c_str()));
        app->SetPointDatabase(&db);
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::string(text));
            boxCaptions.push_back(std::string(caption));
            if (answers.empty())
                return defaultAnswer;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        points = std::make_unique<CCgPoints>();
        ASSERT_EQ(points->OpenOrCreate((m_root + "/job.dbf").c_str()), 1);
        ASSERT_EQ(points->LoadFromTable(), 1);
        db.AttachCollection(points.get());
        theLandXmlDocument.SetProjectPoints(points.get());
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(CString((m_root + "/job.raw").c_str()), 1));
    }

    void TearDown() override
    {
        if (app->GetMapView() != nullptr)
            app->DestroyMapView();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        theLandXmlDocument.SetProjectPoints(nullptr);
        app->GetRawFile()->Close();
        db.AttachCollection(nullptr);
        points.reset();
        app->SetPointDatabase(nullptr);
        SetMessageBoxHandler(m_previousBox);
        app->GetDbfContext()->Close();
        app.reset();
        std::string command = "rm -rf '" + m_root + "'";
        int rc = std::system(command.c_str());
        (void)rc;
    }

    // A point stored as the point database stores a new one.
    int Store(
        const char* id, double north, double east, double elevation, int role = 1, const char* code = "")
    {
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%s", id);
        std::snprintf(rec.code, sizeof rec.code, "%s", code);
        rec.north = north;
        rec.east = east;
        rec.elevation = elevation;
        return db.StorePoint(&rec, 0, 0, role, 0, 0, 1, 0, 0, 0);
    }

    std::string RawFileText()
    {
        std::string content;
        ReadWholeFile(CString((m_root + "/job.raw").c_str()), content);
        return content;
    }

    std::unique_ptr<CKestrelwickApp> app;
    CPointDatabase db;
    std::unique_ptr<CCgPoints> points;
    std::vector<std::string> boxes;
    std::vector<std::string> boxCaptions;
    std::deque<int> answers;
    int defaultAnswer = IDOK;
    std::string m_root;

private:
    MessageBoxHandler m_previousBox;
};
