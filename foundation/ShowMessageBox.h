// The message box for code that has no window of its own (the COGO library
// and other plain layers).
#pragma once

#include "platform/base/WinTypes.h"

// Shows `text` with the Windows message-box `style` and returns the answer
// (IDOK, IDYES, IDNO, ...). A null caption is an empty one. Without an owner
// the box belongs to the active window once the main window exists; before
// that the application's own box is shown instead, with an OK button only,
// and the answer is IDOK whatever style was asked for. The owner is repainted
// at once after the box.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style);
