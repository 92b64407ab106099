// What the window layer's tests share: a fixture on the headless back end
// with the manual clock, a message box recorder, and small helpers.
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct RecordedBox {
    std::string text;
    std::string caption;
    UINT style;
};

class WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(1024, 768);
        UiSetManualClock(true);
        UiSetStallTimeout(1500);
        boxes.clear();
        m_previousBox
            = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT style) {
                  boxes.push_back(RecordedBox { std::string(text), std::string(caption), style });
                  return boxAnswer;
              });
        m_previousBeep = SetBeepHandler([this](UINT) { ++beeps; });
    }

    void TearDown() override
    {
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiSetManualClock(false);
        SetMessageBoxHandler(m_previousBox);
        SetBeepHandler(m_previousBeep);
    }

    std::vector<RecordedBox> boxes;
    int boxAnswer = IDOK;
    int beeps = 0;

private:
    MessageBoxHandler m_previousBox;
    BeepHandler m_previousBeep;
};

// The text of a window.
inline std::string TextOf(HWND hwnd)
{
    char buf[1024] = "";
    GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

inline RECT ClientRectOf(HWND hwnd)
{
    RECT r {};
    GetClientRect(hwnd, &r);
    return r;
}

inline RECT WindowRectOf(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    return r;
}

// A window rectangle in the client coordinates of `parent`.
inline RECT RectInParent(HWND hwnd, HWND parent)
{
    RECT r = WindowRectOf(hwnd);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

