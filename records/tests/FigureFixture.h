// A project for the figures database's tests: an application object with a
// point database and a project document in a folder of its own, a feature
// code list of three entries (the no-code entry first, then "CURB" and
// "FENCE"), message boxes recorded, and the figures database opened on the
// project (which creates its empty figures table).
#pragma once

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/base/ResourceText.h"
#include "records/CFigureDatabase.h"
#include "records/CFigureTable.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FigureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachResourceTable();
        cogo_point_reset_settings();
        char pattern[] = "/tmp/kw-figures-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        app = std::make_unique<CKestrelwickApp>();
        points = std::make_unique<CPointDatabase>();
        app->SetPointDatabase(points.get());
        document.SetProjectName("JOB");
        app->SetProjectDoc(&document);
        app->SetProjectFolder(CString((folder + "/").c_str()));
        app->GetJobSettings()->figure_number = 1;

        cogo_fcf_free();
        noCode = NewCode(nullptr, "", "No Desc");
        curb = NewCode(noCode, "CURB", "Kerb line");
        fence = NewCode(curb, "FENCE", "Fence");

        figures = std::make_unique<CFigureDatabase>();
        app->SetFigureDatabase(figures.get());
    }

    void TearDown() override
    {
        figures.reset();
        app.reset();
        points.reset();
        cogo_fcf_free();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    static fcf_feature_rec* NewCode(fcf_feature_rec* after, const char* name, const char* summary)
    {
        fcf_feature_rec* entry = cogo_fcf_insert(after, nullptr);
        std::snprintf(entry->name, sizeof entry->name, "%s", name);
        std::snprintf(entry->summary, sizeof entry->summary, "%s", summary);
        return entry;
    }

    // A stored point; its record (linked to the point) is returned.
    cogo_point_rec Point(const char* id, double east, double north, double elevation = cogo_no_value,
        const char* code = nullptr)
    {
        CCgPoint* point = points->FindPoint(id);
        if (point == nullptr) {
            auto made = std::make_unique<CCgPoint>(CString(id));
            point = points->AddPoint(std::move(made));
        }
        point->SetX(east);
        point->SetY(north);
        point->SetZ(elevation);
        if (code != nullptr)
            point->SetCode(CString(code));
        cogo_point_rec record;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        return record;
    }

    CString Base() const { return CString((folder + "/JOB").c_str()); }
    std::string PathOf(const char* name) const { return folder + "/" + name; }

    void OpenProject() { figures->Open(points.get()); }

    // Builds a figure through AddPointToFigure: the first point starts it,
    // each further point goes with its command.
    FigureRecord* Build(
        const std::vector<std::pair<cogo_point_rec, int>>& steps, fcf_feature_rec* code = nullptr)
    {
        FigureRecord* figure = nullptr;
        for (const auto& step : steps) {
            FigureRecord* result = figures->AddPointToFigure(&step.first, step.second, code, figure, 0, 0);
            if (figure == nullptr)
                figure = result;
        }
        return figure;
    }

    static std::vector<int> Types(const FigureRecord* figure)
    {
        std::vector<int> types;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            types.push_back(node->node_type);
        return types;
    }
    static std::vector<std::string> Ids(const FigureRecord* figure)
    {
        std::vector<std::string> ids;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            ids.push_back(node->point.id);
        return ids;
    }
    static std::vector<int> Numbers(const FigureRecord* figure)
    {
        std::vector<int> numbers;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            numbers.push_back(node->node_number);
        return numbers;
    }

    // Every row of the figures table (a table object of its own, opened
    // after the database's is closed, so the file itself is read).
    std::vector<FigureRow> Rows()
    {
        figures->GetTable().Close();
        std::vector<FigureRow> rows;
        CFigureTable table;
        if (table.Open(Base() + "_figures.dbf")) {
            for (bool more = table.First(); more; more = table.Next()) {
                FigureRow row;
                table.ReadRow(row);
                rows.push_back(row);
            }
            table.Close();
        }
        figures->GetTable().Open(Base() + "_figures.dbf");
        return rows;
    }

    std::string folder;
    std::unique_ptr<CKestrelwickApp> app;
    std::unique_ptr<CPointDatabase> points;
    CKestrelwickDoc document;
    std::unique_ptr<CFigureDatabase> figures;
    fcf_feature_rec* noCode = nullptr;
    fcf_feature_rec* curb = nullptr;
    fcf_feature_rec* fence = nullptr;
};
