#include "ui/ProjectWindows.h"

#include "ui/XGDialog.h"

#include <algorithm>

namespace {

// The user-interface thread's modeless dialogs, oldest first.
std::vector<CXGDialog*>& ModelessDialogs()
{
    static std::vector<CXGDialog*> dialogs;
    return dialogs;
}

bool IsListed(CXGDialog* dialog)
{
    const auto& dialogs = ModelessDialogs();
    return std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
}

} // namespace

void AddProjectWindow(CXGDialog* dialog)
{
    if (dialog != nullptr && !IsListed(dialog))
        ModelessDialogs().push_back(dialog);
}

void RemoveProjectWindow(CXGDialog* dialog)
{
    auto& dialogs = ModelessDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}

void CloseProjectWindows()
{
    // Closing one may destroy others (an editor takes its sub-editors with
    // it): each is closed only while it is still on the list.
    const std::vector<CXGDialog*> snapshot = ModelessDialogs();
    for (CXGDialog* dialog : snapshot) {
        if (!IsListed(dialog))
            continue;
        if (dialog->GetSafeHwnd() != nullptr && (dialog->GetStyle() & WS_CHILD) == 0)
            dialog->CloseModeless();
    }
}

std::vector<CXGDialog*> ProjectWindows()
{
    return ModelessDialogs();
}
