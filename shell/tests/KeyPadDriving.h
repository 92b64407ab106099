// The running key pad used as a user does: clicks on the keys as drawn,
// its OK button clicked. For the steps of a test that run inside the key
// pad's modal loop.
#pragma once

#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/KestrelwickApp.h"
#include "shell/KeyPadDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The key pad now running, or null.
inline CKeyPadDlg* RunningKeyPad()
{
    return ActiveDialog<CKeyPadDlg>();
}

// Steps (for RunSteps) that tap each character of `text` on the running
// key pad's picture, one step a tap, all within the double-click time (the
// clock is not moved): two taps of one key arrive as a press and a double
// click, as a quick stylus gives them.
inline std::vector<std::function<void()>> KeyPadTaps(const char* text)
{
    std::vector<std::function<void()>> steps;
    for (const char* c = text; *c != '\0'; ++c) {
        const char ch = *c;
        steps.push_back([ch] {
            CKeyPadDlg* pad = RunningKeyPad();
            ASSERT_NE(pad, nullptr) << ch;
            POINT at {};
            ASSERT_TRUE(pad->GetKeyCentre(ch, &at)) << ch;
            UiClick(pad->GetSafeHwnd(), at.x, at.y);
        });
    }
    return steps;
}

// The step that clicks the running key pad's OK button.
inline void ClickKeyPadOk()
{
    CKeyPadDlg* pad = RunningKeyPad();
    ASSERT_NE(pad, nullptr);
    UiClickCenter(pad->GetDlgItem(CKeyPadDlg::IdOk)->GetSafeHwnd());
}

// Steps that tap `text` and click OK.
inline std::vector<std::function<void()>> KeyPadEntry(const char* text)
{
    std::vector<std::function<void()>> steps = KeyPadTaps(text);
    steps.push_back([] { ClickKeyPadOk(); });
    return steps;
}

// Appends `more` to `steps`.
inline void AppendSteps(std::vector<std::function<void()>>& steps, std::vector<std::function<void()>> more)
{
    for (auto& step : more)
        steps.push_back(std::move(step));
}
