// The one way plain code puts a message box on the screen. The window layer
// installs the handler that shows a real box; until one is installed (and in
// tests that install a recorder) the text goes to standard error and the box
// answers as if its first button had been pressed.
#pragma once

#include "CString.h"

#include <functional>

using MessageBoxHandler = std::function<int(HWND owner, const CString& text, const CString& caption, UINT style)>;
using BeepHandler = std::function<void(UINT type)>;

// Returns the previous handler so that a test can put it back.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
BeepHandler SetBeepHandler(BeepHandler handler);

int PlatformMessageBox(HWND owner, const CString& text, const CString& caption, UINT style);
void PlatformBeep(UINT type);
