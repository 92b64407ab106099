/*
 * Turns keys sent to a focused list into the notification its owner would get from a tap or double
 * click. HandlePickListKey finds the kind of list, then either reports Enter on the highlighted
 * entry, or dispatches a moving key itself and compares the highlight from before and after. The
 * owner's message map is asked first, so a key with no handler behind it is not reported. While
 * the owner is being told, a per-thread count makes IsPickByKey answer true.
 */
#include "platform/win/PickListKeys.h"

#include <strings.h>

namespace {

enum class ListKind { None, ListView, ListBox, Tree, Grid };

// A count rather than a flag: if an owner's handler leads to another NotifyOwner call, the inner
// one drops it from 2 to 1, and the outer tap still reads as made by a key.
thread_local int t_pickByKey = 0;

CPickListControl* PickListControlOf(HWND hwnd)
{
    return dynamic_cast<CPickListControl*>(CWnd::FromHandlePermanent(hwnd));
}

ListKind KindOf(HWND hwnd)
{
    if (hwnd == nullptr)
        return ListKind::None;
    // Asked before the class name, so a control that knows its own state decides for itself and is
    // not matched by name below.
    if (const auto* control = PickListControlOf(hwnd))
        // A grid that takes typing is a table of values, not a list to pick from.
        return control->IsPickList() ? ListKind::Grid : ListKind::None;
    char name[32] = "";
    if (::GetClassName(hwnd, name, sizeof name) <= 0)
        return ListKind::None;
    if (strcasecmp(name, "SysListView32") == 0)
        return ListKind::ListView;
    if (strcasecmp(name, "SysTreeView32") == 0)
        return ListKind::Tree;
    if (strcasecmp(name, "ListBox") == 0 && (::GetWindowLong(hwnd, GWL_STYLE) & LBS_NOSEL) == 0)
        return ListKind::ListBox;
    return ListKind::None;
}

// The highlighted entry: a row (a list view's item, a list box's line, a
// grid's row with its column), or a tree's item; an invalid one when none is.
struct Entry {
    int row = -1;
    int column = -1;
    HTREEITEM item = nullptr;
    // Row 0 is a real entry. A tree leaves the row at -1 and is valid by its item alone.
    bool Valid() const { return row >= 0 || item != nullptr; }
    // The column is compared too, so a sideways move within one grid row counts as a new entry.
    bool operator==(const Entry&) const = default;
};

Entry Highlighted(HWND list, ListKind kind)
{
    Entry entry;
    switch (kind) {
    case ListKind::ListView:
        entry.row = static_cast<int>(::SendMessage(
            list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED | LVNI_SELECTED, 0)));
        // With several rows selected the focused one wins; if the focused row is not selected, the
        // first selected row stands in.
        if (entry.row < 0)
            entry.row = static_cast<int>(
                ::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
        entry.column = entry.row >= 0 ? 0 : -1;
        break;
    case ListKind::ListBox:
        // LB_GETCURSEL answers LB_ERR (-1) when no line is selected, which leaves the entry
        // invalid.
        entry.row = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
        break;
    case ListKind::Tree:
        entry.item = reinterpret_cast<HTREEITEM>(::SendMessage(list, TVM_GETNEXTITEM, TVGN_CARET, 0));
        break;
    case ListKind::Grid:
        if (!PickListControlOf(list)->GetHighlightedEntry(entry.row, entry.column))
            entry = Entry {};
        break;
    case ListKind::None:
        break;
    }
    return entry;
}

// Whether the owner of `list` has a handler for the notification `code`.
bool OwnerHandles(HWND list, UINT message, UINT code)
{
    CWnd* owner = CWnd::FromHandlePermanent(::GetParent(list));
    if (owner == nullptr)
        return false;
    // Given a handler info, OnCmdMsg only looks the handler up and does not run it.
    AFX_CMDHANDLERINFO info { nullptr, nullptr };
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(list));
    // A WM_NOTIFY lookup wants the message in the high word and the low 16 bits of the code below
    // it: NM_CLICK is -2, so 0xFFFE with 0x004E gives 0x004EFFFE.
    const int asked = message == WM_NOTIFY ? static_cast<int>(MAKELONG(code & 0xFFFF, WM_NOTIFY))
                                           : static_cast<int>(code);
    return owner->OnCmdMsg(id, asked, nullptr, &info) != FALSE;
}

// Tells the owner of `list` of a tap (NM_CLICK) or a double click
// (NM_DBLCLK) on `entry`, in the notification the list itself sends for one.
void NotifyOwner(HWND list, ListKind kind, UINT code, const Entry& entry)
{
    const HWND owner = ::GetParent(list);
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(list));
    // The sends below return only after the owner's handler has run, so the count covers the whole
    // handler. An early return added before the decrement would leave IsPickByKey true for good.
    ++t_pickByKey;
    switch (kind) {
    case ListKind::ListBox:
        ::SendMessage(owner, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
        break;
    case ListKind::ListView: {
        NMITEMACTIVATE nm {};
        nm.hdr.hwndFrom = list;
        nm.hdr.idFrom = id;
        nm.hdr.code = code;
        nm.iItem = entry.row;
        nm.iSubItem = 0;
        LVITEM item {};
        item.mask = LVIF_PARAM;
        item.iItem = entry.row;
        if (::SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)))
            nm.lParam = item.lParam;
        ::SendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        break;
    }
    case ListKind::Grid:
        PickListControlOf(list)->NotifyOwnerOfEntry(code, entry.row, entry.column);
        break;
    case ListKind::Tree: {
        NMHDR nm {};
        nm.hwndFrom = list;
        nm.idFrom = id;
        nm.code = code;
        ::SendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
        break;
    }
    case ListKind::None:
        break;
    }
    --t_pickByKey;
}

bool MovesHighlight(const MSG* msg)
{
    // Printable characters can jump to an entry by its text: 'A' (65) passes, Tab (9) and Enter
    // (13) do not.
    if (msg->message == WM_CHAR)
        return msg->wParam >= 32 && msg->wParam != 127;
    if (msg->message != WM_KEYDOWN)
        return false;
    switch (msg->wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_SPACE:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsPickByKey()
{
    return t_pickByKey > 0;
}

bool HandlePickListKey(MSG* msg)
{
    if (msg == nullptr || msg->hwnd == nullptr || ::GetFocus() != msg->hwnd)
        return false;
    const ListKind kind = KindOf(msg->hwnd);
    if (kind == ListKind::None)
        return false;
    const HWND list = msg->hwnd;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // Without an entry or a double click handler the key is left undispatched, so the caller
        // can still apply its own rule for Enter.
        const Entry entry = Highlighted(list, kind);
        const bool listBox = kind == ListKind::ListBox;
        if (!entry.Valid()
            || !OwnerHandles(list, listBox ? WM_COMMAND : WM_NOTIFY, listBox ? LBN_DBLCLK : NM_DBLCLK))
            return false;
        NotifyOwner(list, kind, NM_DBLCLK, entry);
        return true;
    }
    // List boxes and trees tell their owners of a key move themselves.
    if ((kind != ListKind::ListView && kind != ListKind::Grid) || !MovesHighlight(msg))
        return false;
    // Must be read before the dispatch, since the control moves its highlight while handling the
    // key. From here on the answer is true even if nothing moved; false would let the caller
    // dispatch the same key twice.
    const Entry before = Highlighted(list, kind);
    ::TranslateMessage(msg);
    ::DispatchMessage(msg);
    // Handling the key may have destroyed the list, and then there is no highlight left to read.
    if (!::IsWindow(list))
        return true;
    const Entry after = Highlighted(list, kind);
    // Down from row 3 to row 4 reports a tap on row 4; Down on the last row changes nothing and
    // reports none.
    if (after.Valid() && !(after == before) && OwnerHandles(list, WM_NOTIFY, NM_CLICK))
        NotifyOwner(list, kind, NM_CLICK, after);
    return true;
}
