// Enter in a form's box moves on to the next control, as a crew typing down
// the form expects: the next tab stop, passing over the push buttons placed
// among the boxes (a list or chooser button beside a box), so that Enter
// goes from box to box and reaches the form's own button (a dialog's bottom
// buttons, a tool bar's store button) only after the last box. Enter on a
// focused push button presses it; that is the form's key handling, not this.
#pragma once

#include "platform/win/WinLayer.h"

#include <functional>

// The control Enter moves to from `from` (a control of `form` or a child of
// one, such as a combo box's edit field); null when there is none to move
// to. `stopsAt` names the push buttons Enter may land on.
inline HWND NextControlForEnter(HWND form, HWND from, const std::function<bool(HWND)>& stopsAt)
{
    while (from != nullptr && ::GetParent(from) != form)
        from = ::GetParent(from);
    if (from == nullptr)
        return nullptr;
    HWND next = from;
    for (int guard = 0; guard < 200; ++guard) {
        next = ::GetNextDlgTabItem(form, next, FALSE);
        if (next == nullptr || next == from)
            return next;
        const UINT code = static_cast<UINT>(::SendMessage(next, WM_GETDLGCODE, 0, 0));
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) == 0 || (stopsAt && stopsAt(next)))
            return next;
    }
    return nullptr;
}
