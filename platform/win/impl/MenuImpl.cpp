// Menus: the menu objects behind HMENU (items with texts, ids, check and
// enable states, submenus) and TrackPopupMenu, which shows a popup menu in
// its own windows and runs a modal loop until an item is chosen or the
// menu is cancelled (Escape, a click elsewhere, EndMenu).
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace winimpl {
// One line of a menu. MF_POPUP in flags decides which field counts: with it, sub holds the submenu
// and id stays 0; without it, id is the command and sub stays null. Test the flag before using
// either.
struct MenuEntry {
    UINT flags = 0; // MF_ state and type bits; MF_POPUP for a submenu
    UINT_PTR id = 0;
    HMENU sub = nullptr;
    std::string text;
};
} // namespace winimpl

// The object an HMENU points to. The handle is valid just as long as it is listed in LiveMenus, so
// code that receives one goes through MenuOf before touching the items.
struct HMENU__ {
    bool popup = false;
    std::vector<winimpl::MenuEntry> items;
};

namespace winimpl {

namespace {

// A function-local static is built on first use, so menus can be created while other files'
// globals are still being initialised.
std::mutex& MenuMutex()
{
    static std::mutex m;
    return m;
}

// The handles of the menus that currently exist; NewMenu adds to it and DestroyMenuTree removes
// from it. Hold MenuMutex while using it.
std::unordered_set<HMENU>& LiveMenus()
{
    static std::unordered_set<HMENU> s;
    return s;
}

// Checks a handle by looking up its value in the set, without reading through the pointer, so a
// null or already destroyed handle gives null. The mutex covers this lookup, not the item lists
// behind the result. It is not recursive, so never call this with it held.
HMENU__* MenuOf(HMENU h)
{
    std::lock_guard<std::mutex> lock(MenuMutex());
    return (h != nullptr && LiveMenus().count(h)) ? h : nullptr;
}

HMENU NewMenu(bool popup)
{
    auto* m = new HMENU__;
    m->popup = popup;
    std::lock_guard<std::mutex> lock(MenuMutex());
    LiveMenus().insert(m);
    return m;
}

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// The entry named by position or by command (searching submenus).
MenuEntry* FindEntry(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, int* index = nullptr)
{
    // Each level of the recursion checks its handle again, so an entry whose submenu was destroyed
    // yields null and the search moves on to the next entry.
    HMENU__* m = MenuOf(h);
    if (m == nullptr)
        return nullptr;
    // A position counts in this menu alone; submenus are searched just for commands. The returned
    // pointer goes into the items vector, so an insertion or removal there makes it invalid.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        if (index)
            *index = static_cast<int>(item);
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuEntry& e = m->items[i];
        if (e.flags & MF_POPUP) {
            // The search goes depth first: if the first entry is a submenu containing command 5
            // and the second entry is command 5 itself, the one in the submenu is found. Submenu
            // entries never match a command themselves. owner and index are set by the level that
            // holds the match.
            if (MenuEntry* inner = FindEntry(e.sub, item, flags, owner, index))
                return inner;
            continue;
        }
        if (!(e.flags & MF_SEPARATOR) && e.id == item) {
            if (owner)
                *owner = h;
            if (index)
                *index = static_cast<int>(i);
            return &e;
        }
    }
    return nullptr;
}

// Builds the entry for AppendMenu, InsertMenu and ModifyMenu. MF_BYPOSITION says how the caller
// addressed an item and is not part of the item's state, so it is removed.
MenuEntry MakeEntry(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuEntry e;
    e.flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    // For a submenu the id argument carries a handle. The attached menu is marked as a popup even
    // if CreateMenu made it.
    if (flags & MF_POPUP) {
        e.sub = reinterpret_cast<HMENU>(idOrPopup);
        if (HMENU__* sub = MenuOf(e.sub))
            sub->popup = true;
    } else {
        e.id = idOrPopup;
    }
    // For separators, bitmap and owner-drawn items the text argument need not point to a string,
    // so it is not read. Otherwise the text is copied and the caller may free its buffer.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text != nullptr)
        e.text = text;
    return e;
}

// Frees a menu and the submenus below it. The handle leaves the live set before the recursion, so
// a menu that is reached a second time is no longer found and is not deleted twice.
void DestroyMenuTree(HMENU h)
{
    HMENU__* m = MenuOf(h);
    if (m == nullptr)
        return;
    {
        // The inner scope releases the mutex before the recursion, whose MenuOf calls lock it
        // again.
        std::lock_guard<std::mutex> lock(MenuMutex());
        LiveMenus().erase(h);
    }
    for (MenuEntry& e : m->items)
        if (e.flags & MF_POPUP)
            DestroyMenuTree(e.sub);
    delete m;
}

// ---- showing a popup menu ----------------------------------------------------

class MenuTracker;
// The innermost running tracker, or null when no menu is shown. It points to a local object in
// TrackMenu, which must put the previous value back before returning. Painting and EndMenu reach
// the tracker through it.
MenuTracker* g_tracker = nullptr;

// One open menu window. The first element of m_levels is the root menu, and each later one is a
// submenu opened from the level before it.
struct MenuLevel {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    // Index of the highlighted item, or -1 for none.
    int hot = -1;
    std::vector<RECT> itemRects; // client coordinates
};

const FontFace& MenuFace()
{
    return DefaultGuiFace();
}

// Separators are 9 pixels high; other items are the font height plus 6, but at least 17. A font
// height of 13 gives 19, and one of 10 gives 17.
int ItemHeightOf(const MenuEntry& e)
{
    if (e.flags & MF_SEPARATOR)
        return 9;
    return std::max(17, MenuFace().height + 6);
}

// Disabled items count as selectable: they can be highlighted, and Choose is what refuses them.
bool Selectable(const MenuEntry& e)
{
    return !(e.flags & MF_SEPARATOR);
}
bool Enabled(const MenuEntry& e)
{
    return !(e.flags & (MF_GRAYED | MF_DISABLED));
}

// Splits an item text at its first tab: "Open\tCtrl+O" gives "Open" as the label and "Ctrl+O" as
// the accelerator. Without a tab the whole text is the label and the accelerator is empty.
std::string LabelPart(const std::string& t, bool accelerator)
{
    size_t tab = t.find('\t');
    if (accelerator)
        return tab == std::string::npos ? std::string() : t.substr(tab + 1);
    return tab == std::string::npos ? t : t.substr(0, tab);
}

// Finds the lower-case character after the first single ampersand, or 0 if there is none. A
// doubled ampersand stands for a literal one and is skipped, so "Save && E&xit" gives 'x'. The
// loop ends before the last character, so a trailing ampersand marks nothing.
char Mnemonic(const std::string& t)
{
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&')
            continue;
        if (t[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char above 127 can be.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 1])));
    }
    return 0;
}

// Measures the text as DrawText shows it, without the prefix ampersands: "E&xit" is measured as
// "Exit" and "A&&B" as "A&B".
int TextW(const std::string& t)
{
    std::string shown;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '&' && i + 1 < t.size())
            ++i;
        shown += t[i];
    }
    return TextWidth(MenuFace(), shown.c_str(), static_cast<int>(shown.size()));
}

// Runs one popup menu from opening to result. Loop passes input to Key and Mouse, which change
// m_levels or clear m_running; the windows are closed and the result is returned once the loop has
// ended. m_running is never set again, so an object serves for one run.
class MenuTracker {
public:
    MenuTracker(HWND owner, UINT flags, const RECT* bounds = nullptr)
        : m_owner(owner)
        , m_flags(flags)
    {
        // A null or empty rectangle counts as no bounds, and the area for the owner's windows is
        // used instead.
        if (bounds != nullptr && bounds->right > bounds->left && bounds->bottom > bounds->top)
            m_bounds = *bounds;
        else
            m_bounds = AreaForWindowsOwnedBy(Node(owner));
    }

    // Returns the chosen command id, or 0 if the menu was cancelled or had no items. The menuDepth
    // change and the enter and exit messages are paired around the whole run, even when nothing is
    // shown.
    int Run(HMENU menu, int x, int y, const RECT* exclude)
    {
        ThreadState& ts = CurrentThread();
        ++ts.menuDepth;
        if (!(m_flags & TPM_NONOTIFY) && IsWindow(m_owner)) {
            SendMessage(m_owner, WM_ENTERMENULOOP, TRUE, 0);
            SendMessage(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        }
        // The lookup follows WM_INITMENUPOPUP because the owner's handler may have filled, emptied
        // or destroyed the menu. Measuring also has to wait until then.
        HMENU__* m = MenuOf(menu);
        if (m != nullptr && !m->items.empty()) {
            OpenLevel(menu, x, y, exclude, true);
            // With the capture on the root window, mouse input outside the menu also reaches the
            // loop and can close it. Loop treats the loss of this capture as a cancel.
            SetCapture(m_levels.front().wnd);
            int resultCode = 0;
            ModalFrame frame;
            frame.hwnd = m_levels.front().wnd;
            // The frame refers to m_running and to the local resultCode, so it must be popped
            // before this block ends. The same address identifies it when popping.
            frame.keepRunning = &m_running;
            frame.result = &resultCode;
            PushModalFrame(frame);
            Loop(ts);
            PopModalFrame(&m_running);
        }
        // The capture is released only if the root window still has it, so that a window which
        // took it in the meantime keeps it. This comes before CloseLevels, which empties m_levels.
        if (GetCapture() != nullptr && !m_levels.empty() && GetCapture() == m_levels.front().wnd)
            ReleaseCapture();
        CloseLevels(0);
        --ts.menuDepth;
        if (!(m_flags & TPM_NONOTIFY) && IsWindow(m_owner))
            SendMessage(m_owner, WM_EXITMENULOOP, TRUE, 0);
        return static_cast<int>(m_chosen);
    }

    // Ends the run with no choice. It just sets state; Run closes the windows after Loop has
    // returned, so this can be called from inside a message handler.
    void Cancel()
    {
        m_chosen = 0;
        m_running = false;
    }

    void Paint(HWND wnd)
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even if no level owns the window. They validate the update
        // region; otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(wnd, &ps);
        for (const MenuLevel& level : m_levels)
            if (level.wnd == wnd)
                PaintLevel(dc, level);
        EndPaint(wnd, &ps);
    }

private:
    void Loop(ThreadState& ts)
    {
        while (m_running) {
            MSG msg;
            if (!PeekInternal(&msg, nullptr, 0, 0, true)) {
                // Tested again because the menu may have been ended during the peek; waiting then
                // could leave the loop asleep with nothing to wake it.
                if (!m_running)
                    break;
                WaitForWork(ts, true);
                continue;
            }
            if (msg.message == WM_QUIT) {
                // The quit message has been taken off the queue, so it is posted again for the
                // message loop outside the menu.
                PostQuitMessage(static_cast<int>(msg.wParam));
                Cancel();
                break;
            }
            // Keyboard messages go to the menu and are not dispatched, so the focused window does
            // not see them. The range includes the WM_CHAR messages that Key's TranslateMessage
            // call produces.
            if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
                Key(msg);
                continue;
            }
            if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
                || (msg.message >= WM_NCMOUSEMOVE && msg.message <= 0x00A9)) {
                Mouse(msg);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // A dispatched handler may have destroyed the root window or the owner, or moved the
            // capture, so these are checked after each dispatch. A null owner is allowed and skips
            // the owner test.
            if (m_levels.empty() || !IsWindow(m_levels.front().wnd) || (m_owner && !IsWindow(m_owner)))
                Cancel();
            else if (GetCapture() != m_levels.front().wnd)
                Cancel(); // something else took the mouse
        }
    }

    // ---- levels ----------------------------------------------------------------

    SIZE Measure(MenuLevel& level)
    {
        HMENU__* m = MenuOf(level.menu);
        // Item rectangles start 3 pixels down, leaving room for the raised edge. Their right side
        // stays 0 until the widest item is known.
        int labelW = 0, accelW = 0, y = 3;
        level.itemRects.clear();
        for (const MenuEntry& e : m->items) {
            labelW = std::max(labelW, TextW(LabelPart(e.text, false)));
            accelW = std::max(accelW, TextW(LabelPart(e.text, true)));
            int h = ItemHeightOf(e);
            level.itemRects.push_back(RECT { 3, y, 0, y + h });
            y += h;
        }
        // Edge, check mark column, label, optional gap and accelerator, arrow column, edge. A
        // label of 50 gives 3+17+50+17+3 = 90; an accelerator of 40 adds 12+40, making 142. The
        // accelerator column is as wide as the widest one in the menu.
        int width = 3 + 17 + labelW + (accelW ? 12 + accelW : 0) + 17 + 3;
        width = std::max(width, 60);
        for (RECT& r : level.itemRects)
            r.right = width - 3;
        return SIZE { width, y + 3 };
    }

    void OpenLevel(HMENU menu, int x, int y, const RECT* exclude, bool root)
    {
        MenuLevel level;
        level.menu = menu;
        SIZE size = Measure(level);
        // The menu stays within the area its owner's windows stay in (the
        // main window's client area on the screen), or within the bounds
        // its caller gave (an emulated hand-held screen on a larger desktop).
        const int left = m_bounds.left, top = m_bounds.top;
        // Despite their names these are the right and bottom edges of the area in screen
        // coordinates, not its size.
        const int sw = m_bounds.right, sh = m_bounds.bottom;
        if (root) {
            // The alignment flags shift the root menu relative to the given point first; the
            // fitting below then works on the shifted position.
            if (m_flags & TPM_RIGHTALIGN)
                x -= size.cx;
            else if (m_flags & TPM_CENTERALIGN)
                x -= size.cx / 2;
            if (m_flags & TPM_BOTTOMALIGN)
                y -= size.cy;
            else if (m_flags & TPM_VCENTERALIGN)
                y -= size.cy / 2;
            // A menu that crosses the right edge opens to the left of the point. With the edge at
            // 800, a width of 200 and x at 700, min(500, 600) gives 500. The second value matters
            // if the point lies far outside: x at 1100 gives min(900, 600) = 600.
            if (x + size.cx > sw)
                x = std::max(left, std::min(x - static_cast<int>(size.cx), sw - static_cast<int>(size.cx)));
            // At the bottom the menu opens above the point if it fits there, else it is moved up
            // to end at the edge. With top 0 and bottom 600, y 500 and height 300 give 200; y 300
            // and height 400 would give -100, so 200 is used.
            if (y + size.cy > sh)
                y = y - size.cy >= top ? y - size.cy : std::max(top, sh - static_cast<int>(size.cy));
            // Applied last, so a menu larger than the area keeps its top left corner visible and
            // overflows to the right and below.
            x = std::max(left, x);
            y = std::max(top, y);
        } else {
            // Beside the parent item, or on its other side when it does not fit.
            if (x + size.cx > sw && exclude != nullptr)
                x = std::max(left, static_cast<int>(exclude->left) - static_cast<int>(size.cx) + 3);
            if (y + size.cy > sh)
                y = std::max(top, sh - static_cast<int>(size.cy));
        }
        level.wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "#32768", "",
            WS_POPUP, x, y, size.cx, size.cy, m_owner, nullptr, nullptr, nullptr);
        // The level is stored before the window is shown, because Paint finds what to draw by
        // looking up the window in m_levels.
        m_levels.push_back(level);
        if (level.wnd != nullptr)
            SetWindowPos(level.wnd, HWND_TOPMOST, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }

    // Closes windows from the deepest up until keep levels remain: 1 leaves the root menu, 0
    // leaves nothing. Each level is removed from the list before its window is destroyed, so
    // messages sent during the destruction do not find it.
    void CloseLevels(size_t keep)
    {
        while (m_levels.size() > keep) {
            HWND w = m_levels.back().wnd;
            m_levels.pop_back();
            if (w != nullptr && IsWindow(w))
                DestroyWindow(w);
        }
    }

    void OpenSubmenu(size_t levelIndex, int item)
    {
        // Deeper levels close first, even if no new submenu opens below. The level reference is
        // taken after that, and it must not be used after OpenLevel, whose push_back can move the
        // vector's elements.
        CloseLevels(levelIndex + 1);
        MenuLevel& level = m_levels[levelIndex];
        HMENU__* m = MenuOf(level.menu);
        if (m == nullptr || item < 0 || item >= static_cast<int>(m->items.size()))
            return;
        const MenuEntry& e = m->items[static_cast<size_t>(item)];
        // Nothing opens for a command, a disabled entry, a destroyed submenu or an empty one.
        if (!(e.flags & MF_POPUP) || !Enabled(e) || MenuOf(e.sub) == nullptr || MenuOf(e.sub)->items.empty())
            return;
        if (!(m_flags & TPM_NONOTIFY) && IsWindow(m_owner))
            SendMessage(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(e.sub), MAKELPARAM(item, FALSE));
        RECT r = level.itemRects[static_cast<size_t>(item)];
        POINT tl { r.left, r.top }, br { r.right, r.bottom };
        ClientToScreen(level.wnd, &tl);
        ClientToScreen(level.wnd, &br);
        RECT parentItem { tl.x, tl.y, br.x, br.y };
        // The submenu starts at the right edge of the parent item. Moving it up by 3 offsets its
        // own top margin, so its first item lines up with the parent item.
        OpenLevel(e.sub, br.x, tl.y - 3, &parentItem, false);
    }

    // Passing -1 clears the highlight. An unchanged item returns early, so moving the mouse within
    // one item causes no repainting.
    void SetHot(size_t levelIndex, int item)
    {
        MenuLevel& level = m_levels[levelIndex];
        if (level.hot == item)
            return;
        level.hot = item;
        InvalidateRect(level.wnd, nullptr, TRUE);
    }

    // Chooses an item: a submenu opens, a command ends the loop.
    void Choose(size_t levelIndex, int item, bool openFirst)
    {
        HMENU__* m = MenuOf(m_levels[levelIndex].menu);
        if (m == nullptr || item < 0 || item >= static_cast<int>(m->items.size()))
            return;
        const MenuEntry& e = m->items[static_cast<size_t>(item)];
        // Choosing a disabled item or a separator does nothing and leaves the menu open.
        if (!Selectable(e) || !Enabled(e))
            return;
        if (e.flags & MF_POPUP) {
            OpenSubmenu(levelIndex, item);
            // The level count shows whether OpenSubmenu really opened something. If so, the new
            // level has no highlight yet, and Step moves to its first selectable item. Key asks
            // for this, Mouse does not.
            if (openFirst && m_levels.size() > levelIndex + 1)
                Step(m_levels.size() - 1, +1);
            return;
        }
        m_chosen = e.id;
        m_running = false;
    }

    // Moves the highlight to the next selectable item, wrapping at both ends: with 4 items, down
    // from 3 gives 0, and up from 0 gives (0-1+4)%4 = 3. With no highlight it starts at the first
    // or last item.
    void Step(size_t levelIndex, int direction)
    {
        MenuLevel& level = m_levels[levelIndex];
        HMENU__* m = MenuOf(level.menu);
        if (m == nullptr || m->items.empty())
            return;
        int n = static_cast<int>(m->items.size());
        int i = level.hot;
        // At most n tries, so a menu made up of separators ends the search with the highlight
        // unchanged.
        for (int k = 0; k < n; ++k) {
            i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
            if (Selectable(m->items[static_cast<size_t>(i)])) {
                SetHot(levelIndex, i);
                return;
            }
        }
    }

    void Key(const MSG& msg)
    {
        if (m_levels.empty())
            return;
        // Keys act on the deepest open level. The reference below dies when CloseLevels removes
        // that level, so those cases return at once.
        size_t deepest = m_levels.size() - 1;
        MenuLevel& level = m_levels[deepest];
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
            case VK_ESCAPE:
                // Escape closes one level at a time. CloseLevels takes the number to keep, so with
                // three levels open deepest is 2 and two remain. At the root it ends the menu.
                if (deepest == 0)
                    Cancel();
                else
                    CloseLevels(deepest);
                return;
            case VK_MENU:
            case VK_F10:
                Cancel();
                return;
            case VK_UP:
                Step(deepest, -1);
                return;
            case VK_DOWN:
                Step(deepest, +1);
                return;
            case VK_HOME:
                // Clearing the highlight makes Step start from the first item, whichever one was
                // highlighted; End does the same from the last.
                level.hot = -1;
                Step(deepest, +1);
                return;
            case VK_END:
                level.hot = -1;
                Step(deepest, -1);
                return;
            case VK_RIGHT:
                if (level.hot >= 0) {
                    HMENU__* m = MenuOf(level.menu);
                    // The right arrow just opens submenus; on a command it does nothing, so it
                    // cannot choose one by accident.
                    if (m != nullptr && (m->items[static_cast<size_t>(level.hot)].flags & MF_POPUP))
                        Choose(deepest, level.hot, true);
                }
                return;
            case VK_LEFT:
                if (deepest > 0)
                    CloseLevels(deepest);
                return;
            case VK_RETURN:
                if (level.hot >= 0)
                    Choose(deepest, level.hot, true);
                else
                    Cancel();
                return;
            default:
                break;
            }
            // Keys that make characters go on to WM_CHAR.
            TranslateMessage(&msg);
            return;
        }
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
            // Folded to lower case as in Mnemonic, so Shift and Caps Lock make no difference.
            char c = static_cast<char>(std::tolower(static_cast<int>(msg.wParam & 0xFF)));
            HMENU__* m = MenuOf(level.menu);
            if (m == nullptr)
                return;
            std::vector<int> matches;
            for (size_t i = 0; i < m->items.size(); ++i)
                if (Selectable(m->items[i]) && Mnemonic(m->items[i].text) == c)
                    matches.push_back(static_cast<int>(i));
            // A mnemonic used by one item chooses it at once. If several share it, the key moves
            // the highlight among them and Enter has to confirm.
            if (matches.size() == 1) {
                SetHot(deepest, matches[0]);
                Choose(deepest, matches[0], true);
            } else if (matches.size() > 1) {
                // matches is in ascending order, as upper_bound requires. With matches 1, 4 and 6,
                // a highlight on 4 moves to 6, and one on 6 wraps to 1.
                auto next = std::upper_bound(matches.begin(), matches.end(), level.hot);
                SetHot(deepest, next == matches.end() ? matches[0] : *next);
            }
        }
    }

    // The level and item under a screen point; level -1 when outside.
    int LevelAt(POINT screen, int* item)
    {
        *item = -1;
        // Deepest level first, since a submenu can overlap its parent and the later window should
        // win there.
        for (int l = static_cast<int>(m_levels.size()) - 1; l >= 0; --l) {
            MenuLevel& level = m_levels[static_cast<size_t>(l)];
            RECT wr;
            if (!GetWindowRect(level.wnd, &wr) || !PtInRect(&wr, screen))
                continue;
            POINT p = screen;
            ScreenToClient(level.wnd, &p);
            for (size_t i = 0; i < level.itemRects.size(); ++i)
                if (PtInRect(&level.itemRects[i], p))
                    *item = static_cast<int>(i);
            // Over the menu's border the level is returned with item still -1, so this counts as
            // inside the menu.
            return l;
        }
        return -1;
    }

    void Mouse(const MSG& msg)
    {
        int item = -1;
        // The screen position is used because the capture directs messages to the root window
        // whichever level is under the pointer.
        int l = LevelAt(msg.pt, &item);
        bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN
            || msg.message == WM_MBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK
            || msg.message == WM_RBUTTONDBLCLK || msg.message == WM_NCLBUTTONDOWN
            || msg.message == WM_NCRBUTTONDOWN;
        bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP;
        if (l < 0) {
            if (down)
                Cancel(); // a click elsewhere closes the menu (the click is spent)
            return;
        }
        size_t level = static_cast<size_t>(l);
        HMENU__* m = MenuOf(m_levels[level].menu);
        // Worked out before item may be reset to -1 below; the handling of a button release relies
        // on it too.
        bool separator = m != nullptr && item >= 0 && !Selectable(m->items[static_cast<size_t>(item)]);
        if (msg.message == WM_MOUSEMOVE || down) {
            if (down)
                m_buttonSeen = true;
            if (msg.message == WM_MOUSEMOVE && item >= 0)
                m_moved = true;
            // A separator is treated like the border: it clears the highlight but leaves an open
            // submenu alone.
            if (separator)
                item = -1;
            SetHot(level, item);
            if (item >= 0 && m != nullptr && (m->items[static_cast<size_t>(item)].flags & MF_POPUP)) {
                // Reopens only if a different submenu, or none, is open at the next level;
                // otherwise each mouse move over the item would close and rebuild its window.
                if (m_levels.size() <= level + 1
                    || m_levels[level + 1].menu != m->items[static_cast<size_t>(item)].sub)
                    OpenSubmenu(level, item);
            } else if (item >= 0) {
                CloseLevels(level + 1);
            }
            return;
        }
        // A release counts only after a press in the menu or a move over an item. Otherwise
        // letting go of the button that opened the menu would choose the item that appeared under
        // the pointer.
        if (up && item >= 0 && !separator && (m_buttonSeen || m_moved)) {
            // Without TPM_RIGHTBUTTON, a right release chooses only if a press was seen in the
            // menu; having moved is not enough.
            if (msg.message == WM_RBUTTONUP && !(m_flags & TPM_RIGHTBUTTON) && !m_buttonSeen)
                return;
            // Submenu entries were already opened by the move or the press, so a release on them
            // does nothing.
            if (!(m->items[static_cast<size_t>(item)].flags & MF_POPUP))
                Choose(level, item, false);
        }
    }

    // ---- painting ------------------------------------------------------------------

    void PaintLevel(HDC dc, const MenuLevel& level)
    {
        RECT rc;
        GetClientRect(level.wnd, &rc);
        // The full background is painted here because MenuWindow skips WM_ERASEBKGND.
        FillSolid(dc, rc, GetSysColor(COLOR_MENU));
        DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
        HMENU__* m = MenuOf(level.menu);
        if (m == nullptr)
            return;
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        // Bounded by both lists, since the rectangles date from when the level opened and the menu
        // may have gained or lost items since.
        for (size_t i = 0; i < m->items.size() && i < level.itemRects.size(); ++i) {
            const MenuEntry& e = m->items[i];
            RECT r = level.itemRects[i];
            if (e.flags & MF_SEPARATOR) {
                int y = (r.top + r.bottom) / 2 - 1;
                DrawLineColor(dc, r.left + 1, y, r.right - 1, y, GetSysColor(COLOR_BTNSHADOW));
                DrawLineColor(dc, r.left + 1, y + 1, r.right - 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
                continue;
            }
            bool hot = static_cast<int>(i) == level.hot;
            bool enabled = Enabled(e);
            if (hot)
                FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            COLORREF text = hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
            // Comes after the highlight colour, so a disabled item keeps its grey text even when
            // highlighted.
            if (!enabled)
                text = GetSysColor(COLOR_GRAYTEXT);
            if (e.flags & MF_CHECKED)
                DrawCheckGlyph(dc, RECT { r.left, r.top, r.left + 17, r.bottom }, text);
            HFONT bold = nullptr;
            HGDIOBJ before = nullptr;
            if (e.flags & MF_DEFAULT) {
                LOGFONT lf = DefaultGuiLogFont();
                lf.lfWeight = FW_BOLD;
                bold = CreateFontIndirect(&lf);
                before = SelectObject(dc, bold);
            }
            // Leaves out the check mark and arrow columns, the same 17 pixels on each side that
            // Measure allows for.
            RECT tr { r.left + 17, r.top, r.right - 17, r.bottom };
            std::string label = LabelPart(e.text, false);
            std::string accel = LabelPart(e.text, true);
            auto draw = [&](int dx, int dy, COLORREF c) {
                SetTextColor(dc, c);
                RECT t = tr;
                OffsetRect(&t, dx, dy);
                DrawText(dc, label.c_str(), static_cast<int>(label.size()), &t,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
                if (!accel.empty())
                    DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &t,
                        DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            };
            // A light copy one pixel down and right, under the grey text, gives disabled items an
            // engraved look. It is left out on the highlight bar.
            if (!enabled && !hot)
                draw(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
            draw(0, 0, text);
            if (bold != nullptr) {
                // The earlier font goes back first, because a GDI font must not be deleted while
                // it is selected into a device context.
                SelectObject(dc, before);
                DeleteObject(bold);
            }
            if (e.flags & MF_POPUP)
                DrawArrowGlyph(dc, RECT { r.right - 17, r.top, r.right, r.bottom }, 3, text);
        }
        SelectObject(dc, oldFont);
    }

    // May be null; messages to it are sent only after an IsWindow test.
    HWND m_owner = nullptr;
    UINT m_flags = 0;
    // The screen area the menu must fit in, stored as edges.
    RECT m_bounds {};
    std::vector<MenuLevel> m_levels;
    bool m_running = true;
    // Id of the chosen command; 0 means nothing was chosen.
    UINT_PTR m_chosen = 0;
    // Set once a button is pressed over the menu; with m_moved it decides whether a button release
    // may choose an item.
    bool m_buttonSeen = false;
    bool m_moved = false;
};

// The window behind each menu level. It keeps no state of its own and asks the current tracker to
// paint, which finds the level by window handle.
class MenuWindow : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_PAINT:
            if (g_tracker != nullptr) {
                g_tracker->Paint(hwnd);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Reports the background as erased, which avoids flicker, since painting covers the
            // whole client area.
            return 1;
        case WM_MOUSEACTIVATE:
            // Clicking the menu must not take activation away from the owner's window.
            return MA_NOACTIVATE;
        default:
            break;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
};

} // namespace

// Must run before the first popup is shown, because OpenLevel creates its windows by this class
// name.
void RegisterMenuClass()
{
    WindowClass c;
    c.name = "#32768";
    c.style = CS_SAVEBITS | CS_DBLCLKS;
    c.factory = [] { return std::make_unique<MenuWindow>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl

using namespace winimpl;

HMENU CreateMenu()
{
    return NewMenu(false);
}
HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

// Destroys attached submenus as well, so their handles become invalid too. A handle that is not
// live gives FALSE.
BOOL DestroyMenu(HMENU menu)
{
    if (MenuOf(menu) == nullptr)
        return FALSE;
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return MenuOf(menu) != nullptr;
}

// A submenu attached here belongs to the menu from then on and is destroyed with it, unless
// RemoveMenu detaches it first.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr)
        return FALSE;
    m->items.push_back(MakeEntry(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr)
        return FALSE;
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: 5 in a menu of 3 items becomes 3, and so does -1 passed
        // as an unsigned value.
        size_t at = position >= m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<ptrdiff_t>(at), MakeEntry(flags, idOrPopup, text));
        return TRUE;
    }
    HMENU owner = nullptr;
    int index = -1;
    if (FindEntry(menu, position, MF_BYCOMMAND, &owner, &index) == nullptr)
        return FALSE;
    // The item found by command may sit in a submenu; the new entry goes in front of it there, not
    // in the menu passed in.
    HMENU__* o = MenuOf(owner);
    o->items.insert(o->items.begin() + index, MakeEntry(flags, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // Only the MF_BYPOSITION bit concerns the search; the other flags describe the new entry.
    MenuEntry* e = FindEntry(menu, position, flags & MF_BYPOSITION);
    if (e == nullptr)
        return FALSE;
    HMENU oldSub = (e->flags & MF_POPUP) ? e->sub : nullptr;
    *e = MakeEntry(flags, idOrPopup, text);
    // The replaced submenu is destroyed unless the new entry attaches the same one again, as
    // happens when only its text changes.
    if (oldSub != nullptr && oldSub != e->sub)
        DestroyMenuTree(oldSub);
    return TRUE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in what becomes of an attached submenu.
static BOOL RemoveEntry(HMENU menu, UINT position, UINT flags, bool destroySub)
{
    HMENU owner = nullptr;
    int index = -1;
    MenuEntry* e = FindEntry(menu, position, flags & MF_BYPOSITION, &owner, &index);
    if (e == nullptr)
        return FALSE;
    // Copied before the erase, after which e no longer points to this entry.
    HMENU sub = (e->flags & MF_POPUP) ? e->sub : nullptr;
    HMENU__* o = MenuOf(owner);
    o->items.erase(o->items.begin() + index);
    if (destroySub && sub != nullptr)
        DestroyMenuTree(sub);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveEntry(menu, position, flags, true);
}
// A detached submenu stays alive, and the caller must attach it again or destroy it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return RemoveEntry(menu, position, flags, false);
}

// Returns the previous check bit, or -1 if no item matches. Leaving MF_CHECKED out of check clears
// the mark; other state bits are kept.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    MenuEntry* e = FindEntry(menu, item, check & MF_BYPOSITION);
    if (e == nullptr)
        return static_cast<DWORD>(-1);
    DWORD old = e->flags & MF_CHECKED;
    e->flags = (e->flags & ~static_cast<UINT>(MF_CHECKED)) | (check & MF_CHECKED);
    return old;
}

// Returns the previous grey and disabled bits, so 0 means the item was enabled; -1 means it was
// not found. Both bits are replaced together, and passing neither enables the item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    MenuEntry* e = FindEntry(menu, item, enable & MF_BYPOSITION);
    if (e == nullptr)
        return -1;
    UINT old = e->flags & (MF_GRAYED | MF_DISABLED);
    e->flags
        = (e->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr)
        return FALSE;
    bool found = false;
    if (flags & MF_BYPOSITION) {
        // Marks one item in the range and clears the rest. The size test cuts off a range that
        // runs past the end; the result tells whether the item to check was actually reached.
        for (UINT i = first; i <= last && i < m->items.size(); ++i) {
            MenuEntry& e = m->items[i];
            bool on = i == check;
            found = found || on;
            e.flags = on ? (e.flags | MF_CHECKED) : (e.flags & ~static_cast<UINT>(MF_CHECKED));
        }
        return found;
    }
    // By command, only this menu's own items are considered; unlike FindEntry, this does not go
    // into submenus.
    for (MenuEntry& e : m->items) {
        if ((e.flags & (MF_POPUP | MF_SEPARATOR)) || e.id < first || e.id > last)
            continue;
        bool on = e.id == check;
        found = found || on;
        e.flags = on ? (e.flags | MF_CHECKED) : (e.flags & ~static_cast<UINT>(MF_CHECKED));
    }
    return found;
}

int GetMenuItemCount(HMENU menu)
{
    HMENU__* m = MenuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

// Gives -1 for a submenu as well as for a bad position, and 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const MenuEntry& e = m->items[static_cast<size_t>(position)];
    if (e.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return (e.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(e.id);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuEntry* e = FindEntry(menu, item, flags & MF_BYPOSITION);
    if (e == nullptr)
        return static_cast<UINT>(-1);
    UINT state = e->flags
        & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK | MF_OWNERDRAW | MF_BITMAP);
    // For a submenu the item count goes above the low byte, which keeps the state bits: 3 items
    // and just MF_POPUP (0x10) give 0x310. A destroyed submenu counts as 0 instead of -1, which
    // would fill the upper bits.
    if (e->flags & MF_POPUP)
        state = (static_cast<UINT>(std::max(0, GetMenuItemCount(e->sub))) << 8) | (state & 0xFF);
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags)
{
    MenuEntry* e = FindEntry(menu, item, flags & MF_BYPOSITION);
    if (e == nullptr)
        return 0;
    int n = static_cast<int>(e->text.size());
    // Without a buffer the full text length is returned, so a caller can find the size first and
    // add one for the terminator.
    if (buffer == nullptr || max <= 0)
        return n;
    // Leaves room for the terminator: with max 5, a text of 6 characters is cut to 4, and 4 is
    // returned.
    n = std::min(n, max - 1);
    std::memcpy(buffer, e->text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

// The handle still belongs to the parent menu. Entries that are not submenus and bad positions
// give null.
HMENU GetSubMenu(HMENU menu, int position)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    const MenuEntry& e = m->items[static_cast<size_t>(position)];
    return (e.flags & MF_POPUP) ? e.sub : nullptr;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    HMENU__* m = MenuOf(menu);
    if (m == nullptr)
        return FALSE;
    for (MenuEntry& e : m->items)
        e.flags &= ~static_cast<UINT>(MF_DEFAULT);
    // An item of -1 asks for no default, so clearing the old marks was all there was to do.
    if (item == static_cast<UINT>(-1))
        return TRUE;
    MenuEntry* e = FindEntry(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (e == nullptr)
        return FALSE;
    e->flags |= MF_DEFAULT;
    return TRUE;
}

namespace {

// Common part of both TrackPopupMenu calls: checks the handles, runs a tracker and delivers the
// result. It blocks until the menu closes, while handlers keep running inside the loop.
BOOL TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, const RECT* bounds)
{
    if (MenuOf(menu) == nullptr || (owner != nullptr && !IsWindow(owner)))
        return FALSE;
    // One menu at a time, unless the caller passes TPM_RECURSE to open another from a handler of
    // the first.
    if (g_tracker != nullptr && !(flags & TPM_RECURSE))
        return FALSE;
    MenuTracker tracker(owner, flags, bounds);
    // The outer tracker is put back after a nested run, so that painting and EndMenu work on the
    // outer menu again.
    MenuTracker* outer = g_tracker;
    g_tracker = &tracker;
    int chosen = tracker.Run(menu, x, y, exclude);
    g_tracker = outer;
    // With TPM_RETURNCMD the id itself is the result, 0 if cancelled, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return chosen;
    // Posted rather than sent, so the owner handles the command after the menu windows are gone
    // and the tracker has ended.
    if (chosen != 0 && owner != nullptr)
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

} // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params)
{
    return TrackMenu(menu, flags, x, y, owner, params ? &params->rcExclude : nullptr, nullptr);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT bounds)
{
    return TrackMenu(menu, flags, x, y, owner, nullptr, bounds);
}

// Only asks the innermost menu to stop; its windows close once control returns to its loop.
// Returns FALSE if no menu is running.
BOOL EndMenu()
{
    if (g_tracker == nullptr)
        return FALSE;
    g_tracker->Cancel();
    return TRUE;
}
