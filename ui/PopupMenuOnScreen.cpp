/*
 * Reads the main window's rectangle on each call, so menus follow a window that has moved.
 */
#include "ui/PopupMenuOnScreen.h"

#include "shell/KestrelwickApp.h"

CRect PopupMenuBounds()
{
    CKestrelwickApp* app = GetApp();
    CWnd* main = AfxGetMainWnd();
    if (app == nullptr || app->IsDesktopLayout() || main == nullptr || main->GetSafeHwnd() == nullptr)
        return CRect(0, 0, 0, 0);
    CRect bounds;
    main->GetWindowRect(&bounds);
    return bounds;
}

int TrackPopupMenuOnScreen(CMenu& menu, UINT flags, int x, int y, CWnd* owner)
{
    // Empty bounds, also returned when there is no main window, become a null pointer: no
    // restriction.
    const CRect bounds = PopupMenuBounds();
    return static_cast<int>(menu.TrackPopupMenu(flags, x, y, owner, bounds.IsRectEmpty() ? nullptr : &bounds));
}
