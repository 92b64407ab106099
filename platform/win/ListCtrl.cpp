/*
 * Drives a list view window by turning calls into LVM_ messages and casting the replies back. The
 * object keeps no copy of columns, items or selection; the window holds them, so it must exist
 * before these calls mean anything. The InsertColumn, InsertItem and SetItem overloads with
 * separate arguments fill a zeroed struct, whose mask says which fields count, and pass it to the
 * overload that takes the struct. Image lists come back as temporary wrappers, and the selection
 * is walked through POSITION values that encode item indexes.
 */
#include "platform/win/ListCtrl.h"

#include "platform/win/ImageList.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* col)
{
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)));
}

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMN col {};
    // The mask starts with the fields that are always given; width and subItem join it only if
    // they are not -1. With width 80 and subItem -1 it ends as LVCF_TEXT | LVCF_FMT | LVCF_WIDTH,
    // so iSubItem does not count.
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = const_cast<LPSTR>(heading);
    col.fmt = format;
    if (width != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    if (subItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = subItem;
    }
    return InsertColumn(column, &col);
}

BOOL CListCtrl::DeleteColumn(int column)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
}
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* col) const
{
    return static_cast<BOOL>(
        SendMessage(LVM_GETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* col)
{
    return static_cast<BOOL>(
        SendMessage(LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(col)));
}
int CListCtrl::GetColumnWidth(int column) const
{
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}
BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    // The width travels in the low 16 bits of the LPARAM, so 80 arrives as 0x0050 and a negative
    // value such as -1 as 0xFFFF.
    return static_cast<BOOL>(
        SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
int CListCtrl::InsertItem(int index, LPCSTR text)
{
    // With LVIF_TEXT alone in the mask, the zeros for state, image and lParam count as not given.
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}
int CListCtrl::InsertItem(int index, LPCSTR text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}
int CListCtrl::InsertItem(
    UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam)
{
    LVITEM item {};
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = lParam;
    return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int index)
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(index)));
}
BOOL CListCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}
int CListCtrl::GetItemCount() const
{
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}
BOOL CListCtrl::GetItem(LVITEM* item) const
{
    return static_cast<BOOL>(SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(const LVITEM* item)
{
    return static_cast<BOOL>(SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CListCtrl::SetItem(
    int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM lParam)
{
    LVITEM item {};
    // Fields left out of the mask keep their present values in the control, so callers can pass 0
    // or null for them, as SetItemData does.
    item.mask = mask;
    item.iItem = index;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = lParam;
    return SetItem(&item);
}
CString CListCtrl::GetItemText(int index, int subItem) const
{
    // The zeroed buffer gives an empty string if the control writes nothing, and c_str() below
    // cuts the unused tail. Text that does not fit into 1024 bytes is truncated; the other
    // overload takes a buffer of the caller's size.
    std::string buf(1024, '\0');
    LVITEM item {};
    item.iSubItem = subItem;
    item.pszText = buf.data();
    item.cchTextMax = static_cast<int>(buf.size());
    SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return CString(buf.c_str());
}
int CListCtrl::GetItemText(int index, int subItem, LPSTR text, int max) const
{
    LVITEM item {};
    item.iSubItem = subItem;
    item.pszText = text;
    item.cchTextMax = max;
    return static_cast<int>(
        SendMessage(LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text)
{
    LVITEM item {};
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int index) const
{
    // Zeroed so that a lookup that writes nothing yields 0, which callers cannot tell from a
    // stored 0.
    LVITEM item {};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
}
// Changes just the bits set in mask: state 0 with mask LVIS_SELECTED deselects the item and leaves
// its focus alone.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEM item {};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
// The search begins after start, so -1 includes item 0; the result is -1 when nothing matches.
int CListCtrl::GetNextItem(int start, int flags) const
{
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    // A null POSITION means the end, so the index is stored plus one: item 0 becomes 1, and the -1
    // for no selection becomes null.
    return reinterpret_cast<POSITION>(static_cast<intptr_t>(first + 1));
}
// Returns the item at pos and moves pos on. With items 2 and 5 selected, pos starts as 3; the
// first call returns 2 and sets 6, the second returns 5 and sets null. Call it only while pos is
// not null. Since pos holds an index, inserting or deleting rows inside the loop makes it refer to
// a different item.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int index = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
    int next = GetNextItem(index, LVNI_SELECTED);
    pos = reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
    return index;
}
UINT CListCtrl::GetSelectedCount() const
{
    return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT));
}
int CListCtrl::GetSelectionMark() const
{
    return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK));
}
int CListCtrl::SetSelectionMark(int index)
{
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk)
{
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const
{
    if (rect == nullptr)
        return FALSE;
    // LVM_GETITEMRECT reads the wanted part of the item from rect->left and then overwrites the
    // struct with the result, so the code has to be stored before the message goes out.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(
        SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO info {};
    info.pt = point;
    int r = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return r;
}
int CListCtrl::FindItem(LVFINDINFO* info, int start) const
{
    return static_cast<int>(
        SendMessage(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
}
// The comparison function receives the lParam values of two items plus data, not their indexes, so
// set the item data before sorting.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data)
{
    return static_cast<BOOL>(
        SendMessage(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}
int CListCtrl::GetTopIndex() const
{
    return static_cast<int>(SendMessage(LVM_GETTOPINDEX));
}
int CListCtrl::GetCountPerPage() const
{
    return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE));
}
BOOL CListCtrl::Scroll(CSize size)
{
    return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
}
BOOL CListCtrl::RedrawItems(int first, int last)
{
    return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(first), last));
}
BOOL CListCtrl::Update(int index)
{
    return static_cast<BOOL>(SendMessage(LVM_UPDATE, static_cast<WPARAM>(index)));
}
// The control receives the raw handle while list remains its holder, so the CImageList must live
// as long as the control uses it. The result wraps the list that was set before, or is null if
// there was none.
CImageList* CListCtrl::SetImageList(CImageList* list, int kind)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST,
        static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}
CImageList* CListCtrl::GetImageList(int kind) const
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(kind))));
}
DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    // A WPARAM of 0 means no mask, so style replaces the whole extended style; to add one bit,
    // combine it with GetExtendedStyle() first.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}
DWORD CListCtrl::GetExtendedStyle() const
{
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
BOOL CListCtrl::SetBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, color));
}
COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR));
}
BOOL CListCtrl::SetTextColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, color));
}
COLORREF CListCtrl::GetTextColor() const
{
    return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR));
}
BOOL CListCtrl::SetTextBkColor(COLORREF color)
{
    return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, color));
}
COLORREF CListCtrl::GetTextBkColor() const
{
    return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR));
}
int CListCtrl::GetStringWidth(LPCSTR text) const
{
    return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTH, 0, reinterpret_cast<LPARAM>(text)));
}

DWORD CListCtrl::SetIconSpacing(int cx, int cy)
{
    // Packs cx into the low and cy into the high 16 bits: 75 and 100 become 0x0064004B.
    return static_cast<DWORD>(SendMessage(LVM_SETICONSPACING, 0, MAKELONG(cx, cy)));
}
