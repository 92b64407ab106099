/*
 * Wraps a Win32 menu handle, kept in m_hMenu, and passes the menu operations straight to the API.
 * Handles from the create and load methods go through Attach, after which the object destroys the
 * menu in its destructor unless Detach has given the handle up. Submenus come back as objects from
 * AfxTempMenu.
 */
#include "platform/win/Menu.h"

#include "platform/win/Wnd.h"

#include <string>

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu* AfxTempMenu(HMENU h);

CMenu::~CMenu()
{
    DestroyMenu();
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    return self == nullptr ? nullptr : m_hMenu;
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::LoadMenu(UINT id)
{
    return Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr)
        return FALSE;
    // Detach clears m_hMenu before the menu is destroyed, so a second call, such as the
    // destructor's after an explicit DestroyMenu, finds null and does nothing.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::Attach(HMENU menu)
{
    // A failed create or load arrives here as null; it is reported as FALSE and m_hMenu keeps its
    // value.
    if (menu == nullptr)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    return menu ? AfxTempMenu(menu) : nullptr;
}

// With MF_POPUP, idOrPopup is a submenu's handle, and the parent menu destroys that submenu along
// with itself. A CMenu that built the submenu must therefore Detach it.
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    // Unlike DeleteMenu, this leaves a removed submenu alive, so its handle can be used again.
    return ::RemoveMenu(m_hMenu, position, flags);
}
UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, item, check));
}
UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    return ::SetMenuDefaultItem(m_hMenu, item, byPosition);
}
UINT CMenu::GetMenuItemCount() const
{
    // The API's failure value -1 becomes 0xFFFFFFFF here, so compare before using it as a loop
    // limit.
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return ::GetMenuState(m_hMenu, item, flags);
}
int CMenu::GetMenuString(UINT item, LPSTR buffer, int max, UINT flags) const
{
    return ::GetMenuString(m_hMenu, item, buffer, max, flags);
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    char buf[512];
    // At most 511 characters plus the terminator fit; longer text is cut. A result of 0 gives an
    // empty string.
    int n = ::GetMenuString(m_hMenu, item, buf, sizeof buf, flags);
    text = CString(buf, n);
    return n;
}
CMenu* CMenu::GetSubMenu(int position) const
{
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT bounds)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, bounds);
}
