/*
 * Builds a popup menu from a list of texts and shows it inside a window. Build must run before
 * Track, because it adds the rows and measures the width and height from which Place works out the
 * position.
 */
#include "shell/MenuPopup.h"

#include <algorithm>

CMenuPopup::CMenuPopup()
{
    m_menu.CreatePopupMenu();
}

CMenuPopup::~CMenuPopup()
{
    m_menu.DestroyMenu();
}

int CMenuPopup::Build(const std::vector<CString>& texts, int title, int checked)
{
    m_title = title != 0 ? 1 : 0;
    m_checked = checked;
    CWnd* main = AfxGetMainWnd();
    CClientDC dc(main);
    int widest = 0;
    int heights = 0;
    const size_t count = std::min(texts.size(), static_cast<size_t>(MaxItems));
    for (size_t n = 0; n < count; ++n) {
        const int i = static_cast<int>(n);
        BOOL added;
        if (m_title == 1 && i == 0) {
            added = m_menu.AppendMenu(MF_STRING, 0, texts[n]) && m_menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
        } else {
            UINT flags = MF_STRING;
            if (checked >= 0 && i - m_title == checked)
                flags |= MF_CHECKED;
            // Numbering skips the title: with a title, texts[1] gets id 2413 and Track answers 0
            // for it. The title row has id 0, below IdFirstItem, so it reads as nothing chosen.
            added = m_menu.AppendMenu(flags, IdFirstItem + static_cast<UINT>(i - m_title), texts[n]);
        }
        if (!added)
            return 0;
        ++m_items;
        const CSize extent = dc.GetTextExtent(texts[n]);
        if (extent.cx > widest)
            widest = extent.cx;
        heights += extent.cy;
    }
    m_width = widest + 12;
    m_height = heights;
    return 1;
}

CPoint CMenuPopup::Place(int x, int y, int w, int h, const CRect& r)
{
    if (x < 0)
        x = (r.left + r.right) / 2 - w / 2;
    else if (x + w > r.right)
        x = r.right - w;
    if (y < 0) {
        y = (r.top + r.bottom) / 2;
    } else {
        // The menu is centred on y.
        if (y - h / 2 + h > r.bottom)
            y = r.bottom - h + h / 2;
        // Tested after the bottom edge, so a menu taller than the window keeps its top in view.
        // For the bottom test, h 100 at y 280 in a window ending at 300 would reach 330, so y
        // becomes 250.
        if (y + h / 2 - h < r.top)
            y = r.top + h - h / 2;
    }
    return CPoint(x, y);
}

int CMenuPopup::Track(int x, int y, CWnd* window)
{
    CWnd* within = window != nullptr ? window : AfxGetMainWnd();
    CRect r(0, 0, 0, 0);
    if (within != nullptr && within->GetSafeHwnd() != nullptr)
        within->GetWindowRect(&r);
    const CPoint at = Place(x, y, m_width, m_height, r);
    const UINT id = static_cast<UINT>(m_menu.TrackPopupMenu(
        TPM_LEFTALIGN | TPM_VCENTERALIGN | TPM_RETURNCMD | TPM_LEFTBUTTON, at.x, at.y, within));
    if (id < IdFirstItem)
        return -1;
    return static_cast<int>(id - IdFirstItem);
}
