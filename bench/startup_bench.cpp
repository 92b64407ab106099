// From the start to a drawn map with a project of 100,000 points, as a
// surveyor starts the program: the program started as its main starts it
// (the desktop layout, headless), the recent project opened from the
// start-up's project manager, and Continue pressed in the project's review.
// Measured: from Continue to the end of the first redraw of the map that
// follows it ("continue_s"; the map draws on the program's ready timer,
// at its second 500 ms tick after the project is shown: a fixed 1 s,
// "ready_timer_s", with the rest of the step in "continue_less_timer_s"),
// and from the start to the same ("start_s").
//
// Baseline in the same run: the same steps on an empty project. Each start
// runs in a fresh process of its own, the empty project's just before the
// large one's; "vs_empty" is the median of the pairs' ratios of the
// Continue step. Goal: within 3 times.
//
// The suite's smoke run (SmokeRun.h) makes one pair of starts with a
// project of 10,000 points: each start waits out the ready timer's fixed
// second, and one pair on a smaller project shows the same faults.
#include "FreshProcess.h"
#include "SmokeRun.h"
#include "PointTableBenchSupport.h"

#include "foundation/cogo_point.h"
#include "mapview/CNDCView.h"
#include "measure/CInstrumentSelectDlg.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/base/MessageBox.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/scene/SceneRender.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinApp.h"
#include "records/CProjectReviewDlg.h"
#include "shell/DlgStart.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "ui/ToolButton.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kPoints = kwbench::FullOrSmoke(100000, 10000);

// The review a surveyor who keeps every file answers with Continue.
class ContinuingDoc : public CKestrelwickDoc {
protected:
    int RunReview(CProjectReviewDlg&) override { return IDOK; }
};

// An application folder and a data folder holding the empty project
// "EMPTY" and the project "BIG" of 100,000 points on a 1 m grid; made in a
// process of its own, so that the starts measured meet no state of it.
struct Folders {
    std::string root, app, data;
    Folders()
    {
        char pattern[] = "/tmp/kw-start-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        app = root + "/app/";
        data = root + "/data/";
        std::filesystem::create_directories(app);
        std::filesystem::create_directories(data);
        const FreshResult made = RunInFreshProcess([this] {
            FreshResult result;
            SetApplicationFolder(app.c_str());
            AttachResourceTable();
            SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
            auto application = std::make_unique<CKestrelwickApp>();
            application->SetAppDirectory(app.c_str());
            application->SetDataPath(data.c_str());
            auto doc = std::make_unique<ContinuingDoc>();
            application->SetProjectDoc(doc.get());
            for (const char* name : { "EMPTY", "BIG" }) {
                if (doc->CreateProject(CString((data + name + "/").c_str())) != 1) {
                    std::snprintf(result.error, sizeof result.error, "project %s was not made", name);
                    return result;
                }
                if (std::string(name) == "BIG")
                    StoreBenchGridPoints(doc->m_pointDatabase, kPoints);
                result.count += doc->m_pointDatabase.GetPointCount();
                doc->OnNewDocument();
            }
            application->SetProjectDoc(nullptr);
            return result;
        });
        if (made.error[0] != 0 || made.count != kPoints) {
            std::fprintf(stderr, "the projects were not made: %s\n", made.error);
            std::abort();
        }
    }
    ~Folders()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

const Folders& TheFolders()
{
    static Folders folders;
    return folders;
}

// Answers the window in front at each idle turn, as the user would: Open
// in the project manager, Continue in the review, the instrument chosen;
// `pressContinue` is told just before Continue is pressed.
void AnswerStartUp(std::function<void()> pressContinue)
{
    auto turns = std::make_shared<int>(60);
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [answer, turns, pressContinue] {
        CWnd* front = CWnd::FromHandlePermanent(::GetActiveWindow());
        if (auto* manager = dynamic_cast<CDlgStart*>(front)) {
            manager->OnOpen();
        } else if (auto* review = dynamic_cast<CProjectReviewDlg*>(front)) {
            pressContinue();
            review->OnOK();
        } else if (auto* instrument = dynamic_cast<CInstrumentSelectDlg*>(front)) {
            instrument->GetButton2()->SendMessage(BM_CLICK);
        } else if (auto* dialog = dynamic_cast<CDialog*>(front)) {
            dialog->EndDialog(IDCANCEL);
        }
        if (--*turns > 0)
            UiQueueIdleAction(*answer);
        else
            *answer = nullptr;
    };
    UiQueueIdleAction(*answer);
}

// In the child: the program started with the project as its recent one.
// seconds: Continue to the last redraw; count: the points; extra: the
// start to that redraw, in microseconds.
FreshResult StartInThisProcess(const char* project, long points)
{
    FreshResult result;
    const Folders& folders = TheFolders();
    const auto start = Clock::now();
    SetApplicationFolder(folders.app.c_str());
    UiUseHeadless(1024, 768);
    AttachResourceTable();
    SetMessageBoxHandler([](HWND, const CString&, const CString&, UINT) { return IDOK; });
    auto* app = new CKestrelwickApp; // lives to the process's end, as the program's does
    app->SetAppDirectory(folders.app.c_str());
    app->SetDataPath(folders.data.c_str());
    static char name[] = "kestrelwick";
    static char layout[] = "-desktop";
    static char* args[] = { name, layout };
    AfxSetCommandLine(2, args);
    Clock::time_point pressed {};
    Clock::time_point lastDraw {};
    scene_set_display_handler([&lastDraw] { lastDraw = Clock::now(); });
    if (!app->InitInstance()) {
        std::snprintf(result.error, sizeof result.error, "the program did not start");
        return result;
    }
    // The project the start-up's manager offers (the settings read at the
    // start name the last one the folders' maker opened).
    app->SetRecentProject(project);
    AnswerStartUp([&pressed] { pressed = Clock::now(); });
    UiPumpUntilIdle();
    // The map draws once the program is ready for it, on a timer after the
    // project opened: the queue is run until it has (or 60 s went by).
    while (lastDraw <= pressed && Clock::now() - start < std::chrono::seconds(60))
        UiPumpFor(5);
    scene_set_display_handler(nullptr);
    if (app->IsProjectOpen() != 1 || pressed == Clock::time_point {}) {
        std::snprintf(result.error, sizeof result.error, "project %s did not open through its review", project);
        return result;
    }
    if (lastDraw <= pressed) {
        std::snprintf(result.error, sizeof result.error, "the map was not drawn after Continue");
        return result;
    }
    result.count = app->GetPointDatabase() != nullptr ? app->GetPointDatabase()->GetPointCount() : -1;
    if (result.count != points)
        std::snprintf(result.error, sizeof result.error, "project %s opened with %ld points, not %ld", project,
            result.count, points);
    // The redraw is told when it begins; what it takes to its end is
    // measured by one more of the same.
    const auto again = Clock::now();
    app->GetMapView()->Update(1);
    const auto redraw = Clock::now() - again;
    result.seconds = std::chrono::duration<double>(lastDraw + redraw - pressed).count();
    result.extra = static_cast<long>(std::chrono::duration<double>(lastDraw + redraw - start).count() * 1e6);
    return result;
}

// The main window marks the program ready (and the map draws) at the
// second tick of its 500 ms ready timer after a project is shown.
constexpr double kReadyTimerSeconds = 1.0;

void BM_StartToDrawnMap100k(benchmark::State& state)
{
    TheFolders();
    std::vector<double> ratios;
    double fastest = 0.0, fastestEmpty = 0.0, fastestStart = 0.0;
    for (auto _ : state) {
        const FreshResult empty = RunInFreshProcess([] { return StartInThisProcess("EMPTY", 0); });
        const FreshResult big = RunInFreshProcess([] { return StartInThisProcess("BIG", kPoints); });
        if (empty.error[0] != 0 || big.error[0] != 0) {
            state.SkipWithError(big.error[0] != 0 ? big.error : empty.error);
            return;
        }
        state.SetIterationTime(big.seconds);
        ratios.push_back(big.seconds / empty.seconds);
        if (fastest == 0.0 || big.seconds < fastest)
            fastest = big.seconds;
        if (fastestEmpty == 0.0 || empty.seconds < fastestEmpty)
            fastestEmpty = empty.seconds;
        if (fastestStart == 0.0 || big.extra * 1e-6 < fastestStart)
            fastestStart = big.extra * 1e-6;
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_empty"] = ratios[ratios.size() / 2];
    state.counters["continue_s"] = fastest;
    state.counters["empty_continue_s"] = fastestEmpty;
    state.counters["start_s"] = fastestStart;
    // Of "continue_s", the map waits on the main window's ready timer: its
    // second tick of 500 ms after the project is shown, a fixed 1 s on
    // both sides of the ratio. What the rest of the step costs:
    state.counters["ready_timer_s"] = kReadyTimerSeconds;
    state.counters["continue_less_timer_s"] = std::max(0.0, fastest - kReadyTimerSeconds);
    state.counters["empty_continue_less_timer_s"] = std::max(0.0, fastestEmpty - kReadyTimerSeconds);
}
BENCHMARK(BM_StartToDrawnMap100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kwbench::FullOrSmoke(3, 1))
    ->UseManualTime();

} // namespace
