// What the start-up tests share: an application folder of their own, the
// headless back end, recorded message boxes, and an application whose
// layout chooser answers what the test says and whose start-up steps are
// recorded.
#pragma once

#include "foundation/ResourceLog.h"
#include "foundation/cogo_point.h"
#include "foundation/tests/MessageBoxRecorder.h"
#include "platform/base/PathUtil.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/TestFiles.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinApp.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

class RecordingApp : public CKestrelwickApp {
public:
    void NoteStep(const char* step) override { steps.emplace_back(step); }
    int ChooseLayout() override
    {
        ++chooserRuns;
        return chooserAnswer;
    }
    std::vector<std::string> steps;
    int chooserAnswer = 0;
    int chooserRuns = 0;
};

// Runs steps one at a time, each when the program has nothing else to do
// (inside whatever modal loop runs then).
class IdleScript {
public:
    void Run(std::vector<std::function<void()>> steps)
    {
        m_steps = std::move(steps);
        m_next = 0;
        Next();
    }
    bool Done() const { return m_next >= m_steps.size(); }

private:
    void Next()
    {
        UiQueueIdleAction([this] {
            if (m_next >= m_steps.size())
                return;
            m_steps[m_next++]();
            Next();
        });
    }
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A program starts with the computation library's settings at their
        // defaults (scale factor 1, no units); an earlier test's are not
        // this program's.
        cogo_point_reset_settings();
        char pattern[] = "/tmp/kw_startup_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // The user's data and configuration folders of the test's own.
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME" }) {
            const char* value = std::getenv(name);
            savedEnvironment.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_DATA_HOME", (root + "/xdg-data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
        appFolder = root + "/app";
        ::mkdir(appFolder.c_str(), 0755);
        SetApplicationFolder(appFolder.c_str());
        UiUseHeadless(1024, 768);
        UiSetStallTimeout(1500);
        boxes = std::make_unique<MessageBoxRecorder>(IDOK);
        app = std::make_unique<RecordingApp>();
        app->SetAppDirectory(appFolder.c_str());
        AttachResourceTable();
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiTakeQuit();
        app.reset();
        boxes.reset();
        ClearResourceTexts();
        SetApplicationFolder("");
        AfxSetCommandLine(0, nullptr);
        for (const auto& [name, value] : savedEnvironment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::system(("chmod -R u+w '" + root + "' 2>/dev/null; rm -rf '" + root + "'").c_str());
    }

    // The command line the program was started with.
    static void CommandLine(std::vector<std::string> args)
    {
        static std::vector<std::string> keep;
        keep = args;
        std::vector<char*> kept;
        for (std::string& a : keep)
            kept.push_back(a.data());
        AfxSetCommandLine(static_cast<int>(kept.size()), kept.data());
    }

    std::string SettingsPath() const { return appFolder + "/Bramcot.ini"; }

    // Every box text shown, for messages.
    std::string BoxTexts() const
    {
        std::string all;
        for (const RecordedBox& b : boxes->boxes)
            all += std::string(b.text) + "\n";
        return all;
    }

    std::string root;
    std::string appFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment;
    std::unique_ptr<MessageBoxRecorder> boxes;
    std::unique_ptr<RecordingApp> app;
};

// Windows of the shell on the manual clock, with a look at them as PNG.
class ShellWindowTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        UiSetManualClock(true);
    }
    void TearDown() override
    {
        UiSetManualClock(false);
        StartupTest::TearDown();
    }
    void Render(CWnd& window, const std::string& name)
    {
        EXPECT_TRUE(UiRenderWindowToPng(window.GetSafeHwnd(), TestOutputPath(name.c_str()).c_str()));
    }
};
