// What the tests of the records dialogs share: the headless window layer
// with the manual clock, message boxes recorded and answered with a chosen
// button, and scripted steps run inside modal loops. Pictures for a person
// to look at go beside the test program (TestOutputPath).
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogFrameworkTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    UINT style;
};

class RecordedBoxes {
public:
    RecordedBoxes()
    {
        m_previous
            = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT style) {
                  shown.push_back({ std::string(text), std::string(caption), style });
                  if ((style & 0x0F) == MB_YESNO)
                      return answerYes ? IDYES : IDNO;
                  return IDOK;
              });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(m_previous); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    bool answerYes = true;
    std::vector<ShownBox> shown;

private:
    MessageBoxHandler m_previous;
};

// Runs the steps one after the other whenever the running (modal) loop is
// idle, so that each step sees what the input of the step before did. The
// next step is queued before a step runs: a step that opens a modal dialog
// hands the next step to that dialog's loop.
inline void RunSteps(std::vector<std::function<void()>> steps)
{
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    // The queued action owns the chain; the chain only looks itself up, so
    // that nothing is left owning itself once the last step has run.
    std::weak_ptr<std::function<void(size_t)>> weak = next;
    *next = [shared, weak](size_t i) {
        auto self = weak.lock();
        if (i >= shared->size() || !self)
            return;
        UiQueueIdleAction([shared, self, i] {
            (*self)(i + 1);
            (*shared)[i]();
        });
    };
    (*next)(0);
}

// The dialog that is active now (a nested modal one inside a step).
template <class T> T* ActiveDialog()
{
    HWND focus = ::GetFocus();
    HWND top = focus != nullptr ? ::GetAncestor(focus, GA_ROOT) : ::GetActiveWindow();
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(top));
}

// Clicks the centre of a grid cell.
template <class Grid> void ClickCell(Grid& grid, int row, int col, bool twice = false)
{
    RECT r {};
    grid.GetCellRect(row, col, &r);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    if (twice)
        UiDoubleClick(grid.GetSafeHwnd(), x, y);
    else
        UiClick(grid.GetSafeHwnd(), x, y);
}
