// CMenuPopup: a short popup menu at a screen point, at most sixteen items
// (an optional title counts as one), kept inside its window. The map view
// uses it to ask which of several points under the stylus was meant.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/WinLayer.h"

#include <vector>

class CMenuPopup : public CWnd {
public:
    // Command ids of the items: 2413 + item number (the main frame keeps
    // them enabled).
    enum : UINT { IdFirstItem = 2413, MaxItems = 16 };

    CMenuPopup();
    ~CMenuPopup() override;
    CMenuPopup(const CMenuPopup&) = delete;
    CMenuPopup& operator=(const CMenuPopup&) = delete;

    // Fills the menu from the first sixteen texts; with `title` 1 the first
    // text is a title that cannot be chosen. `checked` (-1 none) is the item
    // shown checked, counted without the title. 0 when an item could not
    // be added.
    int Build(const std::vector<CString>& texts, int title, int checked);
    // Shows the menu vertically centred on (x, y) in screen coordinates,
    // inside `window` (the main window when null); a negative x or y
    // centres it on the window. Answers the chosen item (0 the first after
    // the title), -1 when nothing was chosen.
    int Track(int x, int y, CWnd* window);
    // Where Track shows a menu of width w and height h asked for at (x, y)
    // inside `bounds`.
    static CPoint Place(int x, int y, int w, int h, const CRect& bounds);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetItemCount() const { return m_items; }
    CMenu* GetMenu() { return &m_menu; }

private:
    CMenu m_menu;
    int m_title = 0;
    int m_width = 0;
    int m_height = 0;
    int m_checked = -1;
    int m_items = 0;
};
