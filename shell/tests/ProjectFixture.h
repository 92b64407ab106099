// What the project tests share: a data folder of their own inside the
// start-up tests' folder, a project document whose review answers as the
// test says (or runs the real dialog), helpers to lay out project files
// and to see whether a folder changed, and a project open for tests of
// what its files hold after its writers ran.
#pragma once

#include "StartupFixture.h"

#include "exchange/CImportCoordsDlg.h"
#include "measure/CInstrumentSelectDlg.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "records/CProjectReviewDlg.h"
#include "shell/DlgStart.h"
#include "shell/KestrelwickDoc.h"

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <cstdio>
#include <sstream>
#include <string>

// Acts on whatever window is in front each time the program has nothing
// else to do (inside whichever modal loop runs then), for a while.
// Each round queues a copy of itself, so a round still queued when the test
// ends holds nothing but its own copy and goes with the queue.
struct ActiveWindowRound {
    std::function<void(CWnd*)> act;
    std::shared_ptr<int> left;
    void operator()() const
    {
        act(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (--*left > 0)
            UiQueueIdleAction(*this);
    }
};

inline void DriveActiveWindow(std::function<void(CWnd*)> act, int rounds = 60)
{
    UiQueueIdleAction(ActiveWindowRound { std::move(act), std::make_shared<int>(rounds) });
}

// The start-up's project manager opens the recent project, its review is
// confirmed and the program runs on with it; the instrument selection that
// follows is cancelled, or its Connect clicked.
inline void OpenRecentProjectAtStartUp(bool connectInstrument = false)
{
    DriveActiveWindow([connectInstrument](CWnd* active) {
        if (auto* manager = dynamic_cast<CDlgStart*>(active))
            manager->OnOpen();
        else if (auto* review = dynamic_cast<CProjectReviewDlg*>(active))
            review->OnOK();
        else if (auto* selection = dynamic_cast<CInstrumentSelectDlg*>(active))
            (connectInstrument ? selection->GetButton1() : selection->GetButton2())->SendMessage(BM_CLICK);
        else if (auto* dialog = dynamic_cast<CDialog*>(active))
            dialog->EndDialog(IDCANCEL);
    });
    UiPumpUntilIdle();
}

// A document whose Project Review is answered by the test: the script sees
// the dialog as the document set it up and may change the choices; the
// answer is IDOK unless the script says otherwise.
class ScriptedDoc : public CKestrelwickDoc {
public:
    std::function<int(CProjectReviewDlg&)> review;
    int reviews = 0;

protected:
    int RunReview(CProjectReviewDlg& dialog) override
    {
        ++reviews;
        return review ? review(dialog) : IDOK;
    }
};

// Point ID and north, east of the points a project holds.
using ProjectPointMap = std::map<std::string, std::pair<double, double>>;

class ProjectTest : public StartupTest {
protected:
    static ProjectPointMap HeldPoints(const CPointDatabase& database)
    {
        ProjectPointMap held;
        for (int i = 0; i < database.GetPointCount(); ++i)
            if (const CCgPoint* point = database.GetPointAt(i))
                held[std::string(point->GetName())] = { point->GetY(), point->GetX() };
        return held;
    }

    // The points a project rebuilt from the raw file alone holds (the
    // application's point database stays the project's).
    ProjectPointMap RebuiltFromRawFile(const std::string& rawPath)
    {
        CPointDatabase rebuilt;
        CPointDatabase* project = app->GetPointDatabase();
        app->SetPointDatabase(&rebuilt);
        const bool processed
            = app->GetRawFile()->OpenAndProcess(CString(rawPath.c_str()), CRawFile::kModeRecomputeUpdate);
        app->SetPointDatabase(project);
        EXPECT_TRUE(processed);
        return HeldPoints(rebuilt);
    }

    void SetUp() override
    {
        StartupTest::SetUp();
        data = root + "/data/";
        ::mkdir(data.c_str(), 0755);
        app->SetDataPath(data.c_str());
        doc = std::make_unique<ScriptedDoc>();
        app->SetProjectDoc(doc.get());
    }

    void TearDown() override
    {
        doc.reset();
        StartupTest::TearDown();
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Every file under a folder with its bytes: a failed open must leave
    // this exactly as it was.
    static std::map<std::string, std::string> Snapshot(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (entry.is_regular_file())
                files[entry.path().string()] = Read(entry.path().string());
            else
                files[entry.path().string()] = "<folder>";
        }
        return files;
    }

    // The program started as its main starts it with the command line
    // option, the project "Site" opened from the start-up's project manager
    // and its review confirmed; the dialogs that follow are closed.
    void StartProgramWithProject(const char* option)
    {
        ASSERT_TRUE(Create("Site"));
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject("Site");
        CommandLine({ "kestrelwick", option });
        ASSERT_TRUE(app->InitInstance());
        OpenRecentProjectAtStartUp();
        ASSERT_EQ(app->IsProjectOpen(), 1);
        UiPumpUntilIdle();
    }

    // Creates a project through the document; true when it opened.
    bool Create(const char* name) { return doc->CreateProject((data + name + "/").c_str()) == 1; }

    std::string data;
    std::unique_ptr<ScriptedDoc> doc;
};

// Point ID and northing of the points a project holds.
using PointNorthings = std::map<std::string, double>;

// The project "Site" created and open for the test, closed at its end; for
// tests of what the project's files hold after its writers ran.
class SiteProjectTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        ASSERT_TRUE(Create("Site")) << BoxTexts();
        folder = data + "Site/";
    }

    void TearDown() override
    {
        doc->OnNewDocument();
        ProjectTest::TearDown();
    }

    CPointDatabase& Points() { return doc->m_pointDatabase; }
    CRawFile* Raw() { return app->GetRawFile(); }

    static PointNorthings Held(const CPointDatabase& database) { return Northings(HeldPoints(database)); }

    // The points the project rebuilt from its raw file alone holds.
    PointNorthings Rebuilt() { return Northings(RebuiltFromRawFile(folder + "Site.raw")); }

    // The point table's header counts exactly the whole records of its file
    // (the end-of-file mark after them).
    void ExpectHeaderCountsRecords()
    {
        const std::string bytes = Read(folder + "Site.dbf");
        ASSERT_GE(bytes.size(), 32u);
        auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
        const uint32_t count = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
        const uint32_t headerLen = at(8) | at(9) << 8;
        const uint32_t recordLen = at(10) | at(11) << 8;
        EXPECT_EQ(bytes.size(), static_cast<size_t>(headerLen) + count * recordLen + 1) << count << " counted";
    }

    // The project as it opens again, and as the raw file alone rebuilds it,
    // both hold exactly the points acknowledged; the table's header counts
    // its records.
    void ExpectProjectHolds(const PointNorthings& kept)
    {
        ExpectHeaderCountsRecords();
        doc->OnNewDocument();
        boxes->boxes.clear();
        ASSERT_TRUE(doc->OnOpenDocument(folder.c_str())) << BoxTexts();
        EXPECT_EQ(Held(Points()), kept) << "the project opened again";
        EXPECT_EQ(Rebuilt(), kept) << "the project rebuilt from its raw file";
    }

    // Whether a message the crew saw holds the text.
    bool Told(const std::string& part) const { return BoxTexts().find(part) != std::string::npos; }

    // A fence point of the ID and northing, east 2000 and elevation 100.
    static cogo_point_rec FencePoint(const std::string& id, double north)
    {
        cogo_point_rec r;
        cogo_point_init(&r);
        std::snprintf(r.id, sizeof r.id, "%s", id.c_str());
        std::snprintf(r.code, sizeof r.code, "FENCE");
        r.north = north;
        r.east = 2000.0;
        r.elevation = 100.0;
        return r;
    }

    // Imports the points as fence points from a coordinate file, with their
    // raw records unless `withRecords` is false: the number the import
    // stored; why it stopped goes to stopReason.
    int ImportPoints(const PointNorthings& points, bool withRecords = true)
    {
        std::string text;
        for (const auto& [id, north] : points)
            text += id + "," + std::to_string(north) + ",2000,100,FENCE\r\n";
        Write(folder + "in.csv", text);
        CImportCoordsDlg dialog;
        dialog.SetInputPath((folder + "in.csv").c_str());
        dialog.SetLayout(AsciiCoordinateFormat::kStandard);
        dialog.SetDelimiter(',');
        dialog.SetWriteRawRecords(withRecords ? 1 : 0);
        const int stored = dialog.ReadCoordinateFile();
        stopReason = dialog.GetStopReason().str();
        return stored;
    }

    // The project's folder (with its trailing '/').
    std::string folder;
    // Why the last import stopped.
    std::string stopReason;

private:
    static PointNorthings Northings(const ProjectPointMap& points)
    {
        PointNorthings northings;
        for (const auto& [id, at] : points)
            northings[id] = at.first;
        return northings;
    }
};
