// The window layer's own message box: a small modal dialog with an icon,
// the text and the buttons the style asks for. Installed as the program's
// message box (platform/base/MessageBox.h) when windows can be seen; tests
// keep their recorder and may run the box directly.
#pragma once

#include "platform/win/WinApi.h"

// Runs the box modally and answers the id of the button pressed (IDOK,
// IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE).
int RunMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Makes RunMessageBoxWindow the box a person sees (the presenter of
// PlatformMessageBox).
void InstallMessageBoxWindowHandler();
