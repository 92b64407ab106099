// What the tests of the GNSS information dialogs share: a connected
// receiver double whose published record the test fills and whose queries
// are counted (and may be made slow, or never answered within the driver's
// own time-out), and the reading of a dialog's grid.
#pragma once

#include "GnssDialogTestSupport.h"

#include "platform/grid/GridCtrl.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>

class InfoReceiver : public FakeReceiver {
public:
    using FakeReceiver::FakeReceiver;

    // Edits the record the dialogs read next.
    void Feed(const std::function<void(CGnssData&)>& fill)
    {
        fill(Working);
        Publish(0, 0);
    }
    int QueryStatus() override { return Count(statusQueries); }
    int QueryReference() override { return Count(referenceQueries); }
    int QuerySatellites() override { return Count(satelliteQueries); }
    int QueryMemory() override { return Count(memoryQueries); }
    int QueryFileList() override
    {
        Count(fileListQueries);
        return fileListAnswer;
    }
    int QueryLogFileName(char* buffer) override
    {
        Count(logNameQueries);
        std::lock_guard<std::mutex> lock(nameLock);
        snprintf(buffer, 100, "%s", logName.c_str());
        return logNameAnswer;
    }
    int StartLogging(const char* name, int intervalMs) override
    {
        Count(starts);
        std::lock_guard<std::mutex> lock(nameLock);
        startedName = name;
        startedInterval = intervalMs;
        return startAnswer;
    }
    int StopLogging() override { return Count(stops); }
    // The receiver's files, as its file list query delivers them.
    void SetFiles(const std::vector<std::pair<std::string, int>>& files)
    {
        Feed([&](CGnssData& d) {
            d.GetFileList()->Clear();
            for (const auto& [name, size] : files) {
                CGnssFile f;
                f.Name = name.c_str();
                f.SizeKb = size;
                f.Time.Set(2026, 5, 17, 8, 4, 9);
                d.GetFileList()->Add(f);
            }
        });
    }
    int DeleteFiles(const char* name, int position) override
    {
        std::lock_guard<std::mutex> lock(nameLock);
        deleted.push_back(std::string(name) + "@" + std::to_string(position));
        return deleteAnswer;
    }
    int GetLinkInfoMask() override { return linkMask; }
    int IsGlonassEnabled() override { return glonassEnabled; }
    int SetGlonass(int on) override
    {
        GlonassOn = on;
        return 1;
    }
    int OnSkyPlotOpen() override { return Count(skyPlotOpens); }
    int StartOutput() override { return Count(outputStarts); }
    int CanRetrieveMountpointDetails() override { return canDetail; }

    // While held, each query waits for Release before it answers (at most a
    // minute): a receiver that has not answered yet, however long the
    // window takes. A window that waited for the answer would sit out that
    // minute and find it answered.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(gateLock);
        held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(gateLock);
            held = false;
        }
        gate.notify_all();
    }
    // Queries that have answered.
    std::atomic<int> answered { 0 };
    std::atomic<int> statusQueries { 0 }, referenceQueries { 0 }, satelliteQueries { 0 }, memoryQueries { 0 },
        fileListQueries { 0 }, logNameQueries { 0 }, starts { 0 }, stops { 0 }, skyPlotOpens { 0 },
        outputStarts { 0 };
    std::atomic<int> fileListAnswer { 1 }, logNameAnswer { 1 }, startAnswer { 1 }, deleteAnswer { 1 };
    std::mutex nameLock;
    std::string logName, startedName;
    int startedInterval = 0;
    std::vector<std::string> deleted;
    int linkMask = 127;
    int glonassEnabled = 0;
    int canDetail = 0;

private:
    int Count(std::atomic<int>& counter)
    {
        ++counter;
        {
            std::unique_lock<std::mutex> lock(gateLock);
            gate.wait_for(lock, std::chrono::minutes(1), [this] { return !held; });
        }
        ++answered;
        return 1;
    }
    std::mutex gateLock;
    std::condition_variable gate;
    bool held = false;
};

class GnssInfoTest : public GnssDialogTest {
protected:
    InfoReceiver* ConnectInfo()
    {
        auto driver = std::make_unique<InfoReceiver>(store);
        InfoReceiver* raw = driver.get();
        EXPECT_EQ(app->GetGnssController()->AttachReceiver(std::move(driver)), 1);
        return raw;
    }
    // Waits (real time, at most 5 s a round) until every receiver query
    // asked for has run, then hands the answers to the windows.
    // An answer may ask the next question, and that question may be
    // answered before the check that follows the pump: the controller posts
    // an answer before it counts its query done, so a query that is done
    // has its answer in the queue, and the windows are settled only once a
    // pump after that finds no answer and no new question.
    void SettleQueries()
    {
        for (int round = 0; round < 50; ++round) {
            for (int i = 0; i < 500 && app->GetGnssController()->GetPendingQueryCount() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int handled = UiPumpUntilIdle();
            if (handled == 0 && app->GetGnssController()->GetPendingQueryCount() == 0)
                return;
        }
    }
    // Opens a D modally; once `settle` has brought it to the moment the
    // test looks at, `step` acts inside it and the dialog closes.
    template <class D> void RunInside(const std::function<void()>& settle, const std::function<void(D&)>& step)
    {
        D dlg;
        RunSteps({ [&] {
            settle();
            step(dlg);
            Close(dlg);
        } });
        dlg.DoModal();
    }
    // Renders a D at every screen size as gnss_info_<name>_<size>.png, once
    // `settle` has run and `prepare` (when given) has acted on it.
    template <class D>
    void RenderInside(const std::string& name, const std::function<void()>& settle,
        const std::function<void(D&)>& prepare = nullptr)
    {
        RenderSizes(
            name,
            [&](std::function<void(CXGDialog&)> inside) {
                D dlg;
                RunSteps({ [&] {
                    settle();
                    if (prepare)
                        prepare(dlg);
                    inside(dlg);
                } });
                return dlg.DoModal();
            },
            "gnss_info_");
    }
    // The first tick of a dialog that starts its timer with 250 ms.
    static void FirstTick()
    {
        UiAdvanceClock(250);
        UiPumpUntilIdle();
    }
    static void Nothing() { }

    static std::vector<std::string> Column(CGridCtrl& grid, int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < grid.GetRowCount(); ++r)
            texts.push_back(std::string(grid.GetItemText(r, col)));
        return texts;
    }
    // The value beside the first label `label`, or "<none>".
    static std::string ValueOf(CGridCtrl& grid, const char* label)
    {
        for (int r = 0; r < grid.GetRowCount(); ++r)
            if (grid.GetItemText(r, 0) == label)
                return std::string(grid.GetItemText(r, 1));
        return "<none>";
    }
};
