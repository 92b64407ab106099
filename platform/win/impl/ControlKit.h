// What the built-in control classes share: their registration, the
// colours and font a control paints with (asked of its parent as Windows
// does, through WM_CTLCOLOR*), and notifications to the parent.
#pragma once

#include "platform/win/impl/Core.h"
#include "platform/win/impl/GdiImpl.h"

#include <optional>
#include <string>

namespace winimpl {

void RegisterDialogClass();
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterToolTipClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterMenuClass();

// The font set with WM_SETFONT, or the dialog font.
HFONT ControlFont(HWND hwnd);
// Asks the parent for colours (WM_CTLCOLOR*); selects nothing, returns the
// background brush (never null).
HBRUSH ControlColors(HWND hwnd, HDC dc, UINT ctlColorMessage);
// Selects the control's font into `dc` and returns the previous one.
HGDIOBJ SelectControlFont(HWND hwnd, HDC dc);
// The text of a window (without sending WM_GETTEXT).
const std::string& NodeText(HWND hwnd);
void SetNodeText(HWND hwnd, const std::string& text);
// Paints a focus rectangle when the window has the keyboard focus.
bool HasFocus(HWND hwnd);
// A dialog changed focus: the default push button follows (Enter presses
// the focused push button, or the default one).
void OnDialogFocusChanged(HWND newFocus);
// Tooltip controls that watch the mouse messages of a window (tools added
// with TTF_SUBCLASS).
void RelayToWatchingToolTips(const MSG& msg);
// Where a scroll message's code (SB_*) takes a scroll bar at `bar`: a line
// or a page (at least one) either way, the thumb's track position, the top
// or the end (nMax); none for a code that moves nothing.
std::optional<int> ScrollTarget(const SCROLLINFO& bar, UINT code, int line);

} // namespace winimpl
