// The raw file project of RawFileFixture with the window layer's headless
// back end: dialogs are opened, driven by key and mouse input and rendered
// to PNG files beside the test program. Message boxes answer from a queue
// (Yes when it runs out) and are recorded with their captions.
#pragma once

#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "records/tests/RawFileFixture.h"
#include "ui/tests/DialogFrameworkTestSupport.h"
#include "ui/ToolButton.h"

#include <deque>
#include <functional>
#include <string>

class WindowFixture : public RawFileFixture {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        RawFileFixture::SetUp();
        boxes.Install(IDYES);
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        boxes.Restore();
        RawFileFixture::TearDown();
    }

    // The hand-held layouts: landscape 320 by 240, or portrait 240 by 320.
    void UseHandHeld(bool landscape = true)
    {
        app->SetLayout(landscape ? 1151 : 1814);
        app->SetLandscape(landscape);
        app->SetEmulatedScreenSize(landscape ? 320 : 240, landscape ? 240 : 320);
    }

    // A window rectangle in the client coordinates of `parent`.
    static CRect RectIn(HWND wnd, HWND parent)
    {
        RECT r {};
        ::GetWindowRect(wnd, &r);
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return CRect(r);
    }

    static CString TextOf(HWND wnd)
    {
        char buffer[4096] = "";
        ::GetWindowText(wnd, buffer, sizeof buffer);
        return CString(buffer);
    }

    static bool Visible(CWnd* wnd) { return wnd != nullptr && (wnd->GetStyle() & WS_VISIBLE) != 0; }
    static bool Enabled(CWnd* wnd) { return wnd != nullptr && wnd->IsWindowEnabled(); }

    // Clicks a button of a dialog by id (as the user would, through the
    // mouse in its middle).
    static void Press(CWnd* dialog, UINT id)
    {
        CWnd* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        UiClickCenter(control->GetSafeHwnd());
        UiPumpUntilIdle();
    }

    // Runs `action` inside the next modal loop once the active window holds
    // a control of id `marker` (a window of another kind lets it wait).
    static void WhenDialogWith(UINT marker, std::function<void(HWND)> action, int tries = 50)
    {
        UiQueueIdleAction([marker, action, tries] {
            HWND active = ::GetActiveWindow();
            if (active != nullptr && ::GetDlgItem(active, static_cast<int>(marker)) != nullptr)
                action(active);
            else if (tries > 0)
                WhenDialogWith(marker, action, tries - 1);
        });
    }

    // A picture path beside the test program.
    static std::string PicturePath(const char* name) { return TestOutputPath(name); }

    ScriptedMessageBoxes boxes;
    std::vector<ScriptedMessageBoxes::Box>& shown = boxes.shown;
    std::deque<int>& answers = boxes.answers;
};
