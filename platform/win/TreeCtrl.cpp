/*
 * Wraps the tree view control: calls become TVM_ messages sent to the window, and the items live
 * in the control, not in this class. The overloads with separate arguments fill a TVINSERTSTRUCT
 * or TVITEM and pass it to the overload that takes the struct, where the mask says which fields
 * count. Walking the tree goes through GetNextItem and choosing an item through Select, each with
 * a TVGN_ code for the relation meant.
 */
#include "platform/win/TreeCtrl.h"

#include "platform/win/ImageList.h"

#include <string>

// Gives the class its run-time type information, as IsKindOf needs; it does not allow creation by
// class name.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

// The other overloads end here. The answer is null when the control could not insert the item.
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(insert)));
}

// A value whose flag is missing from `mask` is ignored, so callers pass 0 for what they don't set.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
    UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT ins {};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    // The struct also serves for reading text back, so its pointer is not const; on insertion the
    // control only reads the text.
    ins.item.pszText = const_cast<LPSTR>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(
        TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

// Takes the item's whole subtree with it, so handles kept to its descendants are invalid
// afterwards.
BOOL CTreeCtrl::DeleteItem(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}
// `code` is a TVE_ value such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
// The caller fills in hItem and mask first, and for text also a buffer and its size.
BOOL CTreeCtrl::GetItem(TVITEM* item) const
{
    return static_cast<BOOL>(SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SetItem(TVITEM* item)
{
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
    UINT stateMask, LPARAM lParam)
{
    TVITEM item {};
    item.hItem = hItem;
    item.mask = mask;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.iSelectedImage = selectedImage;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = lParam;
    return SetItem(&item);
}
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // Room for 1023 characters and the ending zero; longer text is cut. The buffer starts as
    // zeros, so a failed read gives an empty string.
    std::string buf(1024, '\0');
    TVITEM item {};
    item.hItem = hItem;
    item.mask = TVIF_TEXT;
    item.pszText = buf.data();
    item.cchTextMax = static_cast<int>(buf.size());
    GetItem(&item);
    // Copying from c_str stops at the ending zero instead of taking all 1024 characters.
    return CString(buf.c_str());
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text)
{
    return SetItem(item, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}
// The struct starts zeroed, so 0 can mean stored data of 0 or a read that failed.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEM item {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    GetItem(&item);
    return static_cast<DWORD_PTR>(item.lParam);
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data)
{
    return SetItem(item, TVIF_PARAM, nullptr, 0, 0, 0, 0, static_cast<LPARAM>(data));
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& image, int& selectedImage) const
{
    TVITEM item {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The outputs are written even when this fails, so callers must check the answer before using
    // them.
    BOOL ok = GetItem(&item);
    image = item.iImage;
    selectedImage = item.iSelectedImage;
    return ok;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    return SetItem(item, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, image, selectedImage, 0, 0, 0);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}
// Only the bits in `mask` change: state 0 with mask TVIS_BOLD clears bold and leaves the item's
// other states alone.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    return SetItem(item, TVIF_STATE, nullptr, 0, 0, state, mask, 0);
}
// cChildren is a flag the owner may set before it adds any children, so a true answer does not
// promise that GetChildItem finds one.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEM item {};
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN;
    GetItem(&item);
    return item.cChildren != 0;
}
// Answers null when no item stands in that relation, which is what ends a walk.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_CHILD);
}
// GetChildItem followed by this until null visits an item's direct children in order.
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_NEXT);
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUS);
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PARENT);
}
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}
HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_NEXTVISIBLE);
}
HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM item) const
{
    return GetNextItem(item, TVGN_PREVIOUSVISIBLE);
}
// The caret item is the selected one; HandlePickListKey reads the same relation to find a tree's
// entry for Enter.
HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return GetNextItem(nullptr, TVGN_CARET);
}
HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}
// This is the first top-level item, not the TVI_ROOT constant that stands above them all.
HTREEITEM CTreeCtrl::GetRootItem() const
{
    return GetNextItem(nullptr, TVGN_ROOT);
}
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code)
{
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// A null item clears the selection.
BOOL CTreeCtrl::SelectItem(HTREEITEM item)
{
    return Select(item, TVGN_CARET);
}
// Scrolls the item towards the top of the window and leaves the selection as it is.
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item)
{
    return Select(item, TVGN_FIRSTVISIBLE);
}
// Only draws the item as a drop target; null removes that mark.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item)
{
    return Select(item, TVGN_DROPHILITE);
}
UINT CTreeCtrl::GetCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETCOUNT));
}
// Counts the items that fit fully in the window, which can be more than the tree holds.
UINT CTreeCtrl::GetVisibleCount() const
{
    return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT));
}
UINT CTreeCtrl::GetIndent() const
{
    return static_cast<UINT>(SendMessage(TVM_GETINDENT));
}
void CTreeCtrl::SetIndent(UINT indent)
{
    SendMessage(TVM_SETINDENT, indent);
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const
{
    // Needed because the handle is written into the rectangle before the message goes out.
    if (rect == nullptr)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    // The control reads the item's handle from the start of the rectangle, then overwrites it with
    // the bounds. On FALSE, as for an item under a collapsed parent, the contents are not a usable
    // rectangle.
    return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)));
}
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const
{
    TVHITTESTINFO info {};
    info.pt = point;
    HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
BOOL CTreeCtrl::SortChildren(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)));
}
// The struct names the parent and a compare function, which is given the lParam values of two
// items, so the items need data set first.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB sort)
{
    return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort)));
}
// The control answers nonzero only if it scrolled without expanding a parent, so FALSE is not a
// sign of failure.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item)
{
    return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
// A null `list` takes the images away. The answer is the list that was set before.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int kind)
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST,
        static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr))));
}
CImageList* CTreeCtrl::GetImageList(UINT kind) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, kind)));
}
// Answers the previous height, so a caller can put it back later.
SHORT CTreeCtrl::SetItemHeight(SHORT height)
{
    return static_cast<SHORT>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(height)));
}
SHORT CTreeCtrl::GetItemHeight() const
{
    return static_cast<SHORT>(SendMessage(TVM_GETITEMHEIGHT));
}
COLORREF CTreeCtrl::SetBkColor(COLORREF color)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, color));
}
COLORREF CTreeCtrl::SetTextColor(COLORREF color)
{
    return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, color));
}
