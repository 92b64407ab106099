// Return and Escape on an open drop-down list belong to the list: Return
// takes the highlighted entry, Escape closes the list on the entry it had.
// Neither presses a dialog's button, moves on as Tab or runs a bar's key
// command while the list is open.
#pragma once

#include "platform/win/WinLayer.h"

#include <strings.h>

// Whether the window is a combo box, or the edit field of one, whose list
// is open.
inline bool IsInOpenList(HWND hwnd)
{
    for (int level = 0; level < 2 && hwnd != nullptr; ++level, hwnd = ::GetParent(hwnd)) {
        char kind[16] = "";
        if (::GetClassName(hwnd, kind, sizeof kind) > 0 && strcasecmp(kind, "ComboBox") == 0)
            return ::SendMessage(hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    }
    return false;
}

// Closes the open list of the combo box the window is, or is the edit field
// of, on the entry it had.
inline void CloseOpenList(HWND hwnd)
{
    for (int level = 0; level < 2 && hwnd != nullptr; ++level, hwnd = ::GetParent(hwnd)) {
        char kind[16] = "";
        if (::GetClassName(hwnd, kind, sizeof kind) > 0 && strcasecmp(kind, "ComboBox") == 0) {
            ::SendMessage(hwnd, CB_SHOWDROPDOWN, FALSE, 0);
            return;
        }
    }
}

// Whether the message is a Return or Escape key-down for an open list.
inline bool IsKeyForOpenList(const MSG* msg)
{
    return msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)
        && IsInOpenList(msg->hwnd);
}
