// What the project tests share: a data folder of their own inside the
// start-up tests' folder, a project document whose review answers as the
// test says (or runs the real dialog), and helpers to lay out project files
// and to see whether a folder changed.
#pragma once

#include "StartupFixture.h"

#include "measure/CInstrumentSelectDlg.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "records/CProjectReviewDlg.h"
#include "shell/DlgStart.h"
#include "shell/KestrelwickDoc.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

// Acts on whatever window is in front each time the program has nothing
// else to do (inside whichever modal loop runs then), for a while.
inline void DriveActiveWindow(std::function<void(CWnd*)> act, int rounds = 60)
{
    auto left = std::make_shared<int>(rounds);
    auto step = std::make_shared<std::function<void()>>();
    *step = [act, left, step] {
        act(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (--*left > 0)
            UiQueueIdleAction(*step);
        else
            *step = nullptr; // ends the cycle of the step holding itself
    };
    UiQueueIdleAction(*step);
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
