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

// Acting on one dialog may destroy others (an editor takes its sub-editors
// with it): each is reached only while it is still on the list.
template <class Act> void ForEachListed(Act act)
{
    const std::vector<CXGDialog*> snapshot = ModelessDialogs();
    for (CXGDialog* dialog : snapshot)
        if (IsListed(dialog))
            act(dialog);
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
    ForEachListed([](CXGDialog* dialog) {
        if (dialog->GetSafeHwnd() != nullptr && (dialog->GetStyle() & WS_CHILD) == 0)
            dialog->CloseModeless();
    });
}

void ForgetDesignInProjectWindows()
{
    ForEachListed([](CXGDialog* dialog) { dialog->ForgetDesign(); });
}

void ListDesignLeftInProjectWindows()
{
    ForEachListed([](CXGDialog* dialog) { dialog->ListDesignLeft(); });
}

std::vector<CXGDialog*> ProjectWindows()
{
    return ModelessDialogs();
}
