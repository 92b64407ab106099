/*
 * Keeps the items as a tree of child and sibling links under a root embedded in the control, and
 * shows them through two child windows, the row list and the description pane. Changes to the tree
 * end in Repaint, which has the list lay out its rows and paint at once. Notify sends its message
 * synchronously, so a handler can alter the tree in the middle of a method; Watch tells the method
 * afterwards whether its item survived, and DeleteOne puts off freeing while a notification runs.
 * The two fonts are shared by all instances and live from the first to the last.
 */
#include "ui/SettingsTree.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CSettingsTree, CWnd)

namespace {

// Posted to the control to free the items deleted during a notification.
constexpr UINT kFreeDeletedMessage = WM_USER + 0x5A1;

// Live controls: going from 0 to 1 creates the shared fonts, going back to 0 deletes them.
int g_instances = 0;
CFont* g_normalFont = nullptr;
CFont* g_boldFont = nullptr;
// Fonts replaced after a change of system colours: editor windows of every
// tree still hold their handles, so they live as long as the fonts do.
std::vector<CFont*> g_retiredFonts;
// Shared by all trees and never reset, so a new item that lands at a deleted item's address still
// has a different serial.
std::uint64_t g_nextSerial = 0;

} // namespace

BEGIN_MESSAGE_MAP(CSettingsTree, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
ON_WM_SETFOCUS()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(kFreeDeletedMessage, OnFreeDeleted)
END_MESSAGE_MAP()

void CSettingsTree::TurnWheel(short delta)
{
    // Calls the list's handler directly instead of sending a message, so it works whichever window
    // has the focus.
    m_list.OnMouseWheel(0, delta, CPoint());
}

// ---- fonts shared by every instance ---------------------------------------------------------------

void CSettingsTree::CreateFonts()
{
    if (g_normalFont != nullptr)
        g_retiredFonts.push_back(g_normalFont);
    if (g_boldFont != nullptr)
        g_retiredFonts.push_back(g_boldFont);
    g_normalFont = nullptr;
    g_boldFont = nullptr;
    // If the query below fills in nothing, the zeros stand: character set 0 is ANSI_CHARSET, so
    // the result is Tahoma at the default height.
    NONCLIENTMETRICS metrics {};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONT lf {};
    lf.lfHeight = metrics.lfMenuFont.lfHeight;
    lf.lfWeight = metrics.lfMenuFont.lfWeight;
    lf.lfItalic = metrics.lfMenuFont.lfItalic;
    lf.lfCharSet = metrics.lfMenuFont.lfCharSet;
    static_assert(sizeof lf.lfFaceName == sizeof metrics.lfMenuFont.lfFaceName);
    std::memcpy(lf.lfFaceName, metrics.lfMenuFont.lfFaceName, sizeof lf.lfFaceName);
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
    // With a Western or symbol menu font the rows use Tahoma; the window
    // layer maps that name to the installed face with Tahoma's metrics.
    if (metrics.lfMenuFont.lfCharSet == ANSI_CHARSET || metrics.lfMenuFont.lfCharSet == DEFAULT_CHARSET
        || metrics.lfMenuFont.lfCharSet == SYMBOL_CHARSET) {
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::strcpy(lf.lfFaceName, "Tahoma");
    }
    g_normalFont = new CFont;
    g_normalFont->CreateFontIndirect(&lf);
    // The bold font differs from the normal one in weight alone.
    lf.lfWeight = 700;
    g_boldFont = new CFont;
    g_boldFont->CreateFontIndirect(&lf);
}

void CSettingsTree::DeleteFonts()
{
    delete g_normalFont;
    delete g_boldFont;
    // Cleared so that a tree created later starts anew: CreateFonts would otherwise retire
    // pointers to deleted fonts.
    g_normalFont = nullptr;
    g_boldFont = nullptr;
    for (CFont* font : g_retiredFonts)
        delete font;
    g_retiredFonts.clear();
}

CFont* CSettingsTree::NormalFont() { return g_normalFont; }
CFont* CSettingsTree::BoldFont() { return g_boldFont; }

// ---- construction ---------------------------------------------------------------------------------

CSettingsTree::CSettingsTree()
{
    if (g_instances++ == 0)
        CreateFonts();
    m_info.SetOwner(this);
}

CSettingsTree::~CSettingsTree()
{
    DeleteAllItems();
    // Frees the items still waiting for the posted message, which can no longer be relied on to
    // arrive.
    FreeDeleted();
    // The child windows go before the fonts they draw with.
    if (m_list.GetSafeHwnd())
        m_list.DestroyWindow();
    if (m_info.GetSafeHwnd())
        m_info.DestroyWindow();
    if (--g_instances == 0)
        DeleteFonts();
}

BOOL CSettingsTree::Create(DWORD style, const RECT& rect, CWnd* parent, DWORD flags, UINT id)
{
    // Stored before the window is created, because OnCreate runs inside CWnd::Create and already
    // reads m_flags.
    m_flags = flags;
    m_id = id;
    const LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    return CWnd::Create(className, "", style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect, parent, id);
}

int CSettingsTree::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // The pane is created before the list: Layout checks only the list's handle before it moves
    // both.
    if (!m_info.Create("", WS_CHILD | WS_VISIBLE, client, this, 0xFFFF))
        return -1;
    if (!m_list.Create(this, client))
        return -1;
    m_info.ShowWindow((m_flags & STS_SHOWINFO) ? SW_SHOW : SW_HIDE);
    Layout(client.Width(), client.Height());
    ShowWindow(SW_SHOW);
    Repaint();
    return 0;
}

void CSettingsTree::Layout(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !m_list.GetSafeHwnd())
        return;
    if (m_flags & STS_SHOWINFO) {
        // The pane takes the bottom 50 pixels: with cy 300 the list covers 0 to 250 and the pane
        // 250 to 300.
        m_info.MoveWindow(0, cy - 50, cx, 50);
        m_list.MoveWindow(0, 0, cx, cy - 50);
    } else {
        m_list.MoveWindow(0, 0, cx, cy);
    }
}

void CSettingsTree::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CSettingsTree::OnPaint()
{
    // Nothing is drawn here, but the CPaintDC must exist: it validates the window, and without it
    // WM_PAINT would keep coming. The children do the drawing.
    CPaintDC dc(this);
    if (m_list.GetSafeHwnd())
        m_list.Invalidate(FALSE);
    if (m_info.GetSafeHwnd() && m_info.IsWindowVisible())
        m_info.Invalidate(FALSE);
}

BOOL CSettingsTree::OnEraseBkgnd(CDC*) { return TRUE; }

void CSettingsTree::OnEnable(BOOL enable)
{
    Repaint();
    CWnd::OnEnable(enable);
}

void CSettingsTree::OnSetFocus(CWnd* oldWnd)
{
    Repaint();
    CWnd::OnSetFocus(oldWnd);
    // The keys are the list window's: the control's own window answers none.
    if (m_list.GetSafeHwnd() != nullptr && m_list.IsWindowVisible())
        m_list.SetFocus();
}

void CSettingsTree::FocusItem(CSettingsTreeItem* item)
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    m_list.SetFocus();
    m_list.MoveFocus(item);
}

void CSettingsTree::OnSysColorChange()
{
    CreateFonts();
    Repaint();
    CWnd::OnSysColorChange();
}

void CSettingsTree::EnableNotify(BOOL enable, CWnd* notifyWnd)
{
    // Stored whether notifications go on or off; Notify needs both the flag and a window that
    // exists.
    m_notifyWnd = notifyWnd;
    if (enable)
        m_flags |= STS_NOTIFY;
    else
        m_flags &= ~STS_NOTIFY;
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        Layout(client.Width(), client.Height());
    }
}

void CSettingsTree::Repaint()
{
    if (!m_list.GetSafeHwnd())
        return;
    // Layout comes before painting, since UpdateWindow paints before it returns and the rows must
    // be in place by then.
    m_list.LayOut();
    m_list.Invalidate(FALSE);
    m_list.UpdateWindow();
    if (m_info.GetSafeHwnd() && m_info.IsWindowVisible()) {
        m_info.Invalidate(FALSE);
        m_info.UpdateWindow();
    }
}

void CSettingsTree::UpdateScrollRange()
{
    if (m_list.GetSafeHwnd())
        m_list.UpdateScrollRange();
}

void CSettingsTree::SetColumn(int x)
{
    // In a client 400 wide, 500 becomes 384 and 5 becomes 16. Before the window exists only the
    // lower bound applies.
    x = std::max(x, 16);
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        if (!client.IsRectEmpty())
            x = std::min(x, client.Width() - 16);
    }
    m_column = x;
    Repaint();
}

// ---- notifications ------------------------------------------------------------------------------

LRESULT CSettingsTree::Notify(int code, CSettingsTreeItem* item)
{
    // The codes are negative, so STN_ITEMCLICKED (-1111) is the low end and STN_INSERTITEM (-1101)
    // the high end. Within that range -1104 is refused.
    if (code < STN_ITEMCLICKED || code > STN_INSERTITEM || code == -1104)
        return 0;
    if (!GetSafeHwnd() || !(m_flags & STS_NOTIFY) || m_notifyWnd == nullptr || !m_notifyWnd->GetSafeHwnd())
        return 0;
    NMSETTINGSTREE record {};
    record.hdr.hwndFrom = GetSafeHwnd();
    record.hdr.idFrom = m_id;
    record.hdr.code = static_cast<UINT>(code);
    record.item = item;
    // A count, not a flag, because a handler can cause further notifications. While it is above 0,
    // DeleteOne queues items instead of freeing them.
    ++m_notifying;
    const LRESULT result = m_notifyWnd->SendMessage(WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(&record));
    --m_notifying;
    return result;
}

// ---- items --------------------------------------------------------------------------------------

CSettingsTreeItem* CSettingsTree::InsertItem(CSettingsTreeItem* item, CSettingsTreeItem* parent, CString label)
{
    if (item == nullptr)
        return nullptr;
    if (parent == nullptr)
        parent = &m_root;
    item->m_sibling = nullptr;
    // Walks the links themselves rather than the items, so an empty parent and one with children
    // need no separate cases.
    CSettingsTreeItem** link = &parent->m_child;
    while (*link != nullptr)
        link = &(*link)->m_sibling;
    *link = item;
    item->m_id = ++m_counter;
    item->m_parent = parent;
    item->m_owner = this;
    item->m_label = label;
    item->m_serial = ++g_nextSerial;
    // Taken before the notification, while the item is certain to exist. If a handler deletes the
    // item, the caller gets null and must not use its own pointer any more.
    Watch watch(this, item);
    Notify(STN_INSERTITEM, item);
    if (!watch.Alive())
        return nullptr;
    UpdateScrollRange();
    Repaint();
    return item;
}

void CSettingsTree::DeleteItem(CSettingsTreeItem* item)
{
    // Dropped first so that nothing follows display links into items about to go; the Repaint at
    // the end builds the list again. The notification goes out while the item is still linked, and
    // carries null when everything is deleted.
    ClearDisplayList();
    Notify(STN_DELETEITEM, item);
    if (item == nullptr)
        item = &m_root;
    // A handler of the notification may have deleted the item already.
    if (item != &m_root && !Contains(item))
        return;
    DeleteOne(item);
    // The rows as they now stand.
    Repaint();
}

void CSettingsTree::DeleteOne(CSettingsTreeItem* item)
{
    // Reads the first child afresh on each turn, since handlers may add or remove siblings. A
    // parent is thus announced before its children but freed after them.
    while (CSettingsTreeItem* child = item->m_child) {
        DeleteItem(child);
        // A handler may have taken the child away itself; never loop on it.
        if (item->m_child == child)
            DeleteOne(child);
        UpdateScrollRange();
        Repaint();
        // A handler may have deleted this item too, in which case its unlinking is already done.
        if (item != &m_root && !Contains(item))
            return;
    }
    if (item == &m_root)
        return;
    if (CSettingsTreeItem* parent = item->m_parent) {
        // Finds the link that points at the item and leads it past: with A, B, C and B deleted,
        // A's sibling becomes C.
        CSettingsTreeItem** link = &parent->m_child;
        while (*link != nullptr && *link != item)
            link = &(*link)->m_sibling;
        if (*link == item)
            *link = item->m_sibling;
    }
    // Needed again because the Repaint calls in the loop above have rebuilt the list with this
    // item in it.
    ClearDisplayList();
    if (m_focused == item)
        m_focused = nullptr;
    // Tells each Watch on this tree that its quick answer no longer holds.
    ++m_deletions;
    // Gone from the tree: a commit from its editor's last messages no longer
    // reaches the control.
    item->m_parent = nullptr;
    item->m_sibling = nullptr;
    item->m_owner = nullptr;
    item->OnDestroy();
    // A handler further up the stack may still be using the item. One posted message serves
    // however many items are queued; without a window they wait for the destructor.
    if (m_notifying > 0) {
        m_deleted.push_back(item);
        if (!m_freePosted && GetSafeHwnd()) {
            m_freePosted = true;
            PostMessage(kFreeDeletedMessage, 0, 0);
        }
    } else {
        delete item;
    }
}

void CSettingsTree::DeleteAllItems()
{
    DeleteItem(nullptr);
    UpdateScrollRange();
    Repaint();
    // Ids start over here and can repeat within one control's life, which is why Watch compares
    // m_serial instead.
    m_counter = 1;
}

LRESULT CSettingsTree::OnFreeDeleted(WPARAM, LPARAM)
{
    m_freePosted = false;
    // A handler that runs its own message loop can bring this message in while it is still on the
    // stack; the message is then posted again for later.
    if (m_notifying == 0)
        FreeDeleted();
    else if (GetSafeHwnd()) {
        m_freePosted = true;
        PostMessage(kFreeDeletedMessage, 0, 0);
    }
    return 0;
}

void CSettingsTree::FreeDeleted()
{
    std::vector<CSettingsTreeItem*> items;
    // Swapped out first, so an item queued while these are being deleted goes into the empty
    // member and not into the vector being walked.
    items.swap(m_deleted);
    for (CSettingsTreeItem* item : items)
        delete item;
}

// Searches down from the root and compares addresses only, so the pointer may belong to an item
// already freed. The root itself is not found; callers test for it separately.
bool CSettingsTree::Contains(const CSettingsTreeItem* item) const
{
    if (item == nullptr)
        return false;
    // Walk up: a live item reaches the root through live parents; the walk
    // only reads items that are still linked into the tree.
    std::vector<const CSettingsTreeItem*> stack { &m_root };
    while (!stack.empty()) {
        const CSettingsTreeItem* at = stack.back();
        stack.pop_back();
        for (const CSettingsTreeItem* c = at->m_child; c != nullptr; c = c->m_sibling) {
            if (c == item)
                return true;
            stack.push_back(c);
        }
    }
    return false;
}

std::vector<CSettingsTreeItem*> CSettingsTree::CollectItems(CSettingsTreeItem* from)
{
    std::vector<CSettingsTreeItem*> items;
    if (from == nullptr)
        from = &m_root;
    // The lambda receives itself as an argument in order to recurse. The result is a snapshot that
    // does not follow later changes to the tree.
    auto walk = [&items](auto& self, CSettingsTreeItem* item) -> void {
        for (CSettingsTreeItem* c = item->m_child; c != nullptr; c = c->m_sibling) {
            items.push_back(c);
            self(self, c);
        }
    };
    if (from != &m_root)
        items.push_back(from);
    walk(walk, from);
    return items;
}

// Reads the item's serial, so it must be made while the item still exists.
CSettingsTree::Watch::Watch(CSettingsTree* tree, CSettingsTreeItem* item)
    : m_tree(tree)
    , m_item(item)
    , m_serial(item ? item->m_serial : 0)
    , m_deletions(tree->m_deletions)
{
}

bool CSettingsTree::Watch::Alive() const
{
    if (m_item == nullptr)
        return true;
    // With no deletion since the Watch was made, the search through the tree is saved.
    if (m_tree->m_deletions == m_deletions)
        return true;
    // The order matters: the serial is read only once the pointer is known to be in the tree. It
    // then exposes a new item at the old address.
    return m_tree->Contains(m_item) && m_item->m_serial == m_serial;
}

void CSettingsTree::SelectItems(CSettingsTreeItem* from, BOOL select)
{
    for (CSettingsTreeItem* item : CollectItems(from)) {
        Watch watch(this, item);
        if (watch.Alive())
            item->Select(select);
    }
}

void CSettingsTree::ClearDisplayList()
{
    // Only the ends are dropped; the items keep stale links until AppendDisplayed resets them.
    m_displayHead = nullptr;
    m_displayTail = nullptr;
}

void CSettingsTree::AppendDisplayed(CSettingsTreeItem* item)
{
    item->m_nextDisplayed = nullptr;
    if (m_displayTail != nullptr)
        m_displayTail->m_nextDisplayed = item;
    else
        m_displayHead = item;
    m_displayTail = item;
}

BOOL CSettingsTree::IsDisplayed(const CSettingsTreeItem* item) const
{
    for (const CSettingsTreeItem* d = m_displayHead; d != nullptr; d = d->m_nextDisplayed)
        if (d == item)
            return TRUE;
    return FALSE;
}

void CSettingsTree::EnsureVisible(CSettingsTreeItem* item)
{
    if (item == nullptr || !m_list.GetSafeHwnd())
        return;
    if (!IsDisplayed(item)) {
        // An item missing from the display list may sit under collapsed parents, so these are
        // expanded and the rows laid out before its position is used.
        for (CSettingsTreeItem* up = item->m_parent; up != nullptr && up != &m_root; up = up->m_parent)
            up->Expand(TRUE);
        UpdateScrollRange();
        Repaint();
        if (!IsDisplayed(item))
            return;
    }
    CRect visible;
    m_list.GetClientRect(&visible);
    // Moves the client area into the coordinates of the rows, then shortens it by one row so that
    // testing the row's top is enough. With height 200, offset 100 and rows of 20, it spans 100 to
    // 280.
    visible.OffsetRect(0, m_scrollOffset);
    visible.bottom -= item->m_height;
    if (visible.PtInRect(item->m_location))
        return;
    if (item->m_location.y < visible.top)
        m_list.Scroll(SB_THUMBTRACK, item->m_location.y);
    else
        m_list.Scroll(SB_THUMBTRACK, item->m_location.y - visible.Height() + item->m_height);
}

void CSettingsTree::ExpandAll()
{
    for (CSettingsTreeItem* item : CollectItems(nullptr)) {
        Watch watch(this, item);
        if (watch.Alive())
            item->Expand(TRUE);
    }
    UpdateScrollRange();
    Repaint();
}

void CSettingsTree::ExpandBranch(CSettingsTreeItem* item)
{
    if (item == nullptr)
        return;
    // Covers the whole loop, because the item is used again at the end. Its location is read after
    // Repaint, when the expanded rows have their new places.
    Watch self(this, item);
    for (CSettingsTreeItem* each : CollectItems(item)) {
        Watch watch(this, each);
        if (watch.Alive())
            each->Expand(TRUE);
    }
    UpdateScrollRange();
    Repaint();
    if (self.Alive() && m_list.GetSafeHwnd())
        m_list.Scroll(SB_THUMBTRACK, item->m_location.y);
}

BOOL CSettingsTree::EnumItems(CSettingsTreeItem* from, EnumProc proc, LPARAM lParam)
{
    // Null is refused here, whereas CollectItems takes it as the root.
    if (from == nullptr || proc == nullptr)
        return FALSE;
    BOOL all = TRUE;
    // FALSE from the callback skips that item's children, while its siblings are still visited. A
    // callback that deletes its item must return FALSE, as the children are read next.
    if (from != &m_root && !proc(this, from, lParam))
        return FALSE;
    for (CSettingsTreeItem* child = from->m_child; child != nullptr;) {
        // Read before the call, because deleting the child clears its sibling link. The callback
        // must leave this next item in place.
        CSettingsTreeItem* next = child->m_sibling;
        if (!EnumItems(child, proc, lParam))
            all = FALSE;
        child = next;
    }
    return all;
}
