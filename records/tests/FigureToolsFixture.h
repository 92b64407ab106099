// The figure and parcel tools' tests: the figures project of FigureFixture
// on the headless window layer, with the map tools' bars created on a frame
// window, message boxes answered from a script (and recorded), and helpers
// to reach the dialog a modal loop is running.
#pragma once

#include "FigureFixture.h"

#include "mapview/CNDCView.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "platform/base/MessageBox.h"
#include "platform/scene/SceneSegments.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/MainFrame.h"
#include "ui/tests/DialogFrameworkTestSupport.h"

#include <deque>
#include <string>

// The application with a code picker the test chooses the answer of.
class ToolsTestApp : public CKestrelwickApp {
public:
    int ChooseDescriptionCode(CString& description) override
    {
        ++pickerRuns;
        if (pickerAnswer.empty())
            return IDCANCEL;
        description = pickerAnswer.c_str();
        return IDOK;
    }
    std::string pickerAnswer;
    int pickerRuns = 0;
};

class FigureToolsFixture : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        // The same project on an application whose code picker is scripted.
        auto replaced = std::make_unique<ToolsTestApp>();
        replaced->SetPointDatabase(points.get());
        replaced->SetProjectDoc(&document);
        replaced->SetProjectFolder(CString((folder + "/").c_str()));
        replaced->GetJobSettings()->figure_number = 1;
        replaced->SetFigureDatabase(figures.get());
        testApp = replaced.get();
        app = std::move(replaced);
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::string(text));
            boxCaptions.push_back(std::string(caption));
            if (answers.empty())
                return static_cast<int>(IDNO);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        OpenProject();
        // Points stored by the tools stay in memory: these projects have
        // no point table.
        points->GetCollection()->SetMemoryStore(true);
        frame.CreateEx(
            0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
        app->GetMainFrame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
    }

    void TearDown() override
    {
        app->DestroyMapView();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        SetMessageBoxHandler(m_previousBox);
        FigureFixture::TearDown();
    }

    // A project view window with the map view on it, the application
    // ready, as at the program's start.
    CNDCView* MakeMapView()
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "KwFigureToolsMap";
        RegisterClass(&wc);
        HWND window = CreateWindowEx(0, "KwFigureToolsMap", "map", WS_POPUP | WS_VISIBLE, 0, 300, 320, 240,
            nullptr, nullptr, nullptr, nullptr);
        app->SetReady(1);
        return app->CreateMapView(window);
    }
    // Items the filter selects in a segment under the map's work area.
    int CountInWorkarea(const char* path, const char* filter)
    {
        return CountInMapWorkarea(app->GetMapView(), path, filter);
    }

    // The dialog of type T that is active now (inside its modal loop).
    template <class T> static T* ActiveDialog()
    {
        CWnd* active = CWnd::GetActiveWindow();
        return active != nullptr ? dynamic_cast<T*>(CWnd::FromHandlePermanent(active->GetSafeHwnd())) : nullptr;
    }

    void SetCurrentPointId(const char* id) { app->GetSetupManager()->SetNextPointIdText(CString(id)); }
    std::string CurrentPointId()
    {
        CString id;
        app->GetSetupManager()->GetCurrentPointIdText(id);
        return std::string(id);
    }

    ToolsTestApp* testApp = nullptr;
    CWnd frame;
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> boxCaptions;

private:
    MessageBoxHandler m_previousBox;
};
