// Driving modal loops from a test: steps run one after the other whenever
// the running (modal) loop is idle, the dialog that is active now, and
// clicks on a grid's cells.
#pragma once

#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"

#include <functional>
#include <memory>
#include <vector>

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

// Selects a grid's rows first to last as a surveyor does: a click on the
// first, then one on the last with shift held (a click long enough after
// any click before that it is no double click).
template <class Grid> void SelectGridRows(Grid& grid, int first, int last)
{
    UiAdvanceClock(1000);
    UiPumpUntilIdle();
    ClickCell(grid, first, 1);
    if (last != first) {
        UiKeyDown(VK_SHIFT);
        ClickCell(grid, last, 1);
        UiKeyUp(VK_SHIFT);
    }
    UiPumpUntilIdle();
}
