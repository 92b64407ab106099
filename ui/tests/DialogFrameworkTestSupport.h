// What the dialog framework's tests share: the headless back end with the
// manual clock, an application object, a message box recorder, and helpers
// to read window rectangles.
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        app = std::make_unique<CKestrelwickApp>();
        // The program attaches its text table at start-up.
        AttachResourceTable();
        m_previousBox = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::string(text));
            boxCaptions.push_back(std::string(caption));
            return IDOK;
        });
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        SetMessageBoxHandler(m_previousBox);
        app.reset();
    }

    std::unique_ptr<CKestrelwickApp> app;
    std::vector<std::string> boxes;
    std::vector<std::string> boxCaptions;

private:
    MessageBoxHandler m_previousBox;
};

// A window rectangle in the client coordinates of `parent`.
inline CRect RectInParent(const CWnd* wnd, const CWnd* parent)
{
    RECT r {};
    ::GetWindowRect(wnd->GetSafeHwnd(), &r);
    ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    return CRect(r);
}
