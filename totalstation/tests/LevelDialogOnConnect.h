// Connecting a model that reads its tilt opens the level dialog; the crew
// closes it. For the instrument tests and benchmarks, which otherwise leave
// it to the headless modal loop's stall time-out.
#pragma once

#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "totalstation/CT2LevelDlg.h"

namespace t2test {

inline void CloseLevelDialogOnConnect()
{
    UiQueueIdleAction([] {
        if (auto* level = dynamic_cast<CT2LevelDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
            level->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
}

} // namespace t2test
