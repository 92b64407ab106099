// Popup menus that stay on the screen the crew sees: in the hand-held
// layouts that is the main window (an emulated screen that may sit on a
// larger desktop), so a menu opened beside a box near its right edge is
// moved back inside rather than drawn past it.
#pragma once

#include "platform/win/WinLayer.h"

// The area a popup menu stays within, in screen coordinates: the main
// window in the hand-held layouts, empty (the whole screen) on the desktop.
CRect PopupMenuBounds();

// CMenu::TrackPopupMenu within PopupMenuBounds.
int TrackPopupMenuOnScreen(CMenu& menu, UINT flags, int x, int y, CWnd* owner);
