// The tree view control: a hierarchy of items with texts, images, data and
// states (bold, expanded); expand buttons and lines, selection with the
// mouse and keys, sorting, hit testing and the TVN_/NM_ notifications.
// Item handles are checked against the control's live items, so a stale
// handle is refused rather than followed.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace winimpl {
namespace {
// An item of the tree. Its handle (HTREEITEM) is a number never given out
// twice, so a handle kept after its item was deleted finds nothing.
struct TreeNode {
    uintptr_t handle = 0;
    // Null for the control's m_root alone; a top-level item has m_root as its parent, so code
    // working on siblings needs no special case.
    TreeNode* parent = nullptr;
    // Children in display order. The tree owns them: Delete or FreeChildren releases them.
    std::vector<TreeNode*> children;
    std::string text;
    // The text is then kept empty here and asked of the parent window each time by TextOf.
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    LPARAM param = 0;
    // TVIS_ bits. Insert and SetItem mask out TVIS_SELECTED, so that bit follows the caret and is
    // changed in ChangeCaret.
    UINT state = 0;
    int childrenFlag = -2; // TVITEM::cChildren as set; -2 when never set
};

// Items hang below the hidden m_root; m_nodes and m_byHandle index them, and m_rows lists the ones
// now shown, top to bottom. Code that alters items, font or size ends in Changed, which renews the
// rows, the scroll bars and the picture. A notification runs the parent's code, which may call
// back and delete items, so methods remember a handle beforehand and look the item up again
// afterwards.
class TreeViewControl : public ClassProc {
public:
    ~TreeViewControl() override
    {
        // Frees what is left without notifying anybody; WM_DESTROY goes through DeleteAll, which
        // does notify.
        FreeChildren(&m_root);
        if (m_boldFont)
            DeleteObject(m_boldFont);
    }

    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        m_hwnd = hwnd;
        switch (msg) {
        case WM_CREATE:
            Changed();
            return 0;
        case WM_SETFONT:
            // The redraw flag is passed as 0 because Changed repaints below.
            DefWindowProc(hwnd, msg, wParam, 0);
            // The bold font is derived from the control's font, so it is dropped here and made
            // anew by BoldFont when next needed.
            if (m_boldFont) {
                DeleteObject(m_boldFont);
                m_boldFont = nullptr;
            }
            Changed();
            return 0;
        case WM_SIZE:
        case WM_STYLECHANGED:
            Changed();
            return 0;
        case WM_DESTROY:
            // Each item is still announced with TVN_DELETEITEM here, which gives the parent its
            // chance to release the data behind param.
            DeleteAll();
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so there is nothing to erase.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_GETDLGCODE:
            // Without this a dialog would use the arrow keys to move between its controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // The colours of the selection and the focus rectangle depend on the focus.
            InvalidateRect(hwnd, nullptr, FALSE);
            NMHDR hdr {};
            hdr.code = msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS;
            NotifyParentNm(hwnd, &hdr);
            return 0;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            MouseDown(msg == WM_RBUTTONDOWN, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            MouseUp(msg == WM_RBUTTONUP, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            DoubleClick(msg == WM_RBUTTONDBLCLK, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_MOUSEWHEEL: {
            // The high word is signed: -240 gives -2 notches and moves the view down 6 rows. A
            // delta smaller than one notch divides to 0.
            int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            SetTop(m_top - 3 * notches);
            return 0;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam));
            return 0;
        case WM_CHAR:
            TypeAhead(static_cast<char>(wParam));
            return 0;

        case TVM_INSERTITEM:
            return reinterpret_cast<LRESULT>(H(Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam))));
        case TVM_DELETEITEM: {
            HTREEITEM item = reinterpret_cast<HTREEITEM>(lParam);
            if (item == nullptr || item == TVI_ROOT) {
                DeleteAll();
                return TRUE;
            }
            TreeNode* node = ItemOf(item);
            if (node == nullptr)
                return FALSE;
            Delete(node);
            // Delete marks the rows stale but leaves the scroll bars alone, so its callers finish
            // with Changed.
            Changed();
            return TRUE;
        }
        case TVM_EXPAND:
            return Expand(
                ItemOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), TVC_UNKNOWN, false);
        case TVM_GETITEMRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (r == nullptr)
                return FALSE;
            // The caller passes the item's handle in the first bytes of the rectangle, so it has
            // to be read before the rectangle is written.
            TreeNode* item = ItemOf(*reinterpret_cast<HTREEITEM*>(r));
            int row = RowOf(item);
            // The row is -1 for a stale handle and also for an item inside a closed branch.
            if (row < 0)
                return FALSE;
            *r = wParam ? LabelRect(item, row) : RowRect(row);
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(m_nodes.size());
        case TVM_GETINDENT:
            return m_indent;
        case TVM_SETINDENT:
            m_indent = std::max(static_cast<int>(wParam), 5);
            Changed();
            return 0;
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? m_stateImages : m_images);
        case TVM_SETIMAGELIST: {
            // The previous list is handed back and not destroyed; the control never frees an image
            // list.
            HIMAGELIST& slot = wParam == TVSIL_STATE ? m_stateImages : m_images;
            HIMAGELIST old = slot;
            slot = reinterpret_cast<HIMAGELIST>(lParam);
            // The row height and the labels' left edge depend on the image size.
            Changed();
            return reinterpret_cast<LRESULT>(old);
        }
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(
                H(Next(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam))));
        case TVM_SELECTITEM:
            return SelectItem(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        case TVM_GETITEM:
            return GetItem(reinterpret_cast<TVITEM*>(lParam));
        case TVM_SETITEM:
            return SetItem(reinterpret_cast<const TVITEM*>(lParam));
        case TVM_GETITEMSTATE: {
            TreeNode* item = ItemOf(reinterpret_cast<HTREEITEM>(wParam));
            return item ? (item->state & static_cast<UINT>(lParam)) : 0;
        }
        case TVM_GETVISIBLECOUNT:
            return VisibleRows();
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (info == nullptr)
                return 0;
            info->hItem = H(HitTest(info->pt, &info->flags));
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_SORTCHILDREN: {
            HTREEITEM parent = reinterpret_cast<HTREEITEM>(lParam);
            TreeNode* p = ParentOrRoot(parent);
            // A stale parent handle is refused; null and TVI_ROOT mean the top level.
            if (p == nullptr)
                return FALSE;
            SortByText(p, wParam != 0);
            Changed();
            return TRUE;
        }
        case TVM_SORTCHILDRENCB: {
            const auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
            if (sort == nullptr || sort->lpfnCompare == nullptr)
                return FALSE;
            TreeNode* p = ParentOrRoot(sort->hParent);
            if (p == nullptr)
                return FALSE;
            // The program's function gets the two items' param values, not their handles. Items it
            // calls equal keep their order because the sort is stable.
            std::stable_sort(
                p->children.begin(), p->children.end(), [&](const TreeNode* a, const TreeNode* b) {
                    return sort->lpfnCompare(a->param, b->param, sort->lParam) < 0;
                });
            Changed();
            return TRUE;
        }
        case TVM_ENSUREVISIBLE:
            return EnsureVisible(ItemOf(reinterpret_cast<HTREEITEM>(lParam)));
        case TVM_SETITEMHEIGHT: {
            int old = ItemHeight();
            int h = static_cast<short>(LOWORD(wParam));
            // Zero or a negative height returns to the height computed from font and images.
            m_itemHeight = h <= 0 ? 0 : h;
            Changed();
            return old;
        }
        case TVM_GETITEMHEIGHT:
            return ItemHeight();
        case TVM_SETBKCOLOR: {
            COLORREF old = m_bk;
            m_bk = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return static_cast<LRESULT>(old);
        }
        case TVM_GETBKCOLOR:
            return static_cast<LRESULT>(m_bk);
        case TVM_SETTEXTCOLOR: {
            COLORREF old = m_text;
            m_text = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return static_cast<LRESULT>(old);
        }
        case TVM_GETTEXTCOLOR:
            return static_cast<LRESULT>(m_text);
        case TVM_EDITLABEL:
        case TVM_GETEDITCONTROL:
        case TVM_ENDEDITLABELNOW:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE)); }

    // Looks the handle up as a number and never follows it as a pointer. Null, TVI_ROOT and
    // handles of deleted items are not in the map and give null.
    TreeNode* ItemOf(HTREEITEM h) const
    {
        auto it = m_byHandle.find(reinterpret_cast<uintptr_t>(h));
        return it == m_byHandle.end() ? nullptr : it->second;
    }
    TreeNode* ByHandle(uintptr_t h) const { return ItemOf(reinterpret_cast<HTREEITEM>(h)); }
    static HTREEITEM H(const TreeNode* n) { return n ? reinterpret_cast<HTREEITEM>(n->handle) : nullptr; }
    // Compares addresses without reading the item, so it accepts a pointer to a deleted one. A
    // later item might get the same address, which is why code that notifies goes by handle
    // instead.
    bool Live(const TreeNode* n) const { return n != nullptr && m_nodes.count(n) != 0; }
    // Null and TVI_ROOT both mean the hidden root. A stale handle gives null, which callers must
    // treat as a refusal.
    TreeNode* ParentOrRoot(HTREEITEM h) { return (h == nullptr || h == TVI_ROOT) ? &m_root : ItemOf(h); }

    const FontFace& Face() const
    {
        FontObj* f = FontOf(ControlFont(m_hwnd));
        return f && f->face ? *f->face : DefaultGuiFace();
    }

    // Made on first use from the control's own font with just the weight changed. The control owns
    // it and deletes it on WM_SETFONT and in the destructor.
    HFONT BoldFont()
    {
        if (m_boldFont == nullptr) {
            LOGFONT lf {};
            GetObject(ControlFont(m_hwnd), sizeof lf, &lf);
            lf.lfWeight = FW_BOLD;
            m_boldFont = CreateFontIndirect(&lf);
        }
        return m_boldFont;
    }

    // Without an image list the size is 0 by 0, so icons take no room in the layout.
    SIZE ImageSize() const
    {
        int cx = 0, cy = 0;
        if (m_images != nullptr && ImageList_GetIconSize(m_images, &cx, &cy))
            return SIZE { cx, cy };
        return SIZE { 0, 0 };
    }

    // A height set by the program wins. Otherwise a font 13 high gives 16, images 16 high raise
    // that to 17, and without TVS_NONEVENHEIGHT it is made even, 18. VisibleRows and HitTest
    // divide by the result, so it must not become 0.
    int ItemHeight() const
    {
        if (m_itemHeight > 0)
            return m_itemHeight;
        int h = Face().height + 3;
        h = std::max(h, static_cast<int>(ImageSize().cy) + 1);
        if (!(Style() & TVS_NONEVENHEIGHT) && (h & 1))
            ++h;
        return h;
    }

    RECT Client() const
    {
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        return rc;
    }

    // Counts whole rows: 100 pixels at 16 each give 6, and the partly visible seventh is left out.
    // The result can be 0 in a very low window, hence the max with 1 in its callers.
    int VisibleRows() const { return std::max(0, static_cast<int>(Client().bottom) / ItemHeight()); }

    // ---- the tree ----------------------------------------------------------

    void FreeChildren(TreeNode* p)
    {
        // Goes depth first and leaves m_nodes and m_byHandle as they are, so it suits the
        // destructor alone.
        for (TreeNode* c : p->children) {
            FreeChildren(c);
            delete c;
        }
        p->children.clear();
    }

    // An item counts as a parent if it has children or if the program says so through cChildren,
    // which lets children be added on expansion. I_CHILDRENCALLBACK is taken as yes without
    // asking; 0 and the unset value -2 mean no.
    bool HasChildren(const TreeNode* item) const
    {
        if (!item->children.empty())
            return true;
        return item->childrenFlag == I_CHILDRENCALLBACK || item->childrenFlag > 0;
    }

    // Top-level items are at level 0, since the hidden root is not counted.
    int Level(const TreeNode* item) const
    {
        int level = 0;
        for (const TreeNode* p = item->parent; p != nullptr && p != &m_root; p = p->parent)
            ++level;
        return level;
    }

    // Items shown in order (children of expanded items only).
    const std::vector<TreeNode*>& Rows() const
    {
        // Rebuilt only when something marked the list stale, so repeated calls are cheap. The
        // reference points at the shared list, whose content changes with the next rebuild;
        // callers whose loops or handlers may cause one take a copy.
        if (m_rowsDirty) {
            m_rows.clear();
            Flatten(&m_root);
            m_rowsDirty = false;
        }
        return m_rows;
    }

    // Lists each item before its children. With A open over B and C, followed by D, the rows are
    // A, B, C, D; with A closed they are A, D.
    void Flatten(const TreeNode* p) const
    {
        for (TreeNode* c : p->children) {
            m_rows.push_back(c);
            if (c->state & TVIS_EXPANDED)
                Flatten(c);
        }
    }

    // Returns -1 for null, for a deleted item and for one hidden in a closed branch. The search is
    // linear in the rows shown.
    int RowOf(const TreeNode* item) const
    {
        if (!Live(item))
            return -1;
        const std::vector<TreeNode*>& rows = Rows();
        auto it = std::find(rows.begin(), rows.end(), item);
        return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    }

    // Returns null without adding anything when the structure is missing or the parent's handle is
    // stale.
    TreeNode* Insert(const TVINSERTSTRUCT* in)
    {
        if (in == nullptr)
            return nullptr;
        TreeNode* parent = ParentOrRoot(in->hParent);
        if (parent == nullptr)
            return nullptr;
        auto* item = new TreeNode;
        item->parent = parent;
        const TVITEM& tv = in->item;
        if (tv.mask & TVIF_TEXT) {
            item->textCallback = tv.pszText == LPSTR_TEXTCALLBACK;
            item->text = (tv.pszText != nullptr && !item->textCallback) ? tv.pszText : "";
        }
        if (tv.mask & TVIF_IMAGE)
            item->image = tv.iImage;
        if (tv.mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = tv.iSelectedImage;
        if (tv.mask & TVIF_PARAM)
            item->param = tv.lParam;
        // An item cannot be inserted as selected, because that would leave two items marked or a
        // mark without a caret.
        if (tv.mask & TVIF_STATE)
            item->state = tv.state & tv.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        if (tv.mask & TVIF_CHILDREN)
            item->childrenFlag = tv.cChildren;
        std::vector<TreeNode*>& kids = parent->children;
        size_t at = kids.size();
        if (in->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (in->hInsertAfter == TVI_SORT) {
            at = 0;
            // Goes past equal texts, so a new item lands after them: "pear" added to "apple" and
            // "Pear" gets index 2. Case is ignored, and items with callback text compare as empty.
            while (at < kids.size() && strcasecmp(kids[at]->text.c_str(), item->text.c_str()) <= 0)
                ++at;
        } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter != nullptr) {
            auto it = std::find(kids.begin(), kids.end(), ItemOf(in->hInsertAfter));
            // If the given sibling is stale or belongs to another parent, the item stays at the
            // end of the list.
            if (it != kids.end())
                at = static_cast<size_t>(it - kids.begin()) + 1;
        }
        kids.insert(kids.begin() + static_cast<ptrdiff_t>(at), item);
        // The item must enter both tables as well as the tree, or its handle would find nothing
        // and Live would deny it.
        item->handle = m_nextHandle++;
        m_byHandle[item->handle] = item;
        m_nodes.insert(item);
        Changed();
        return item;
    }

    // Passes on the param value so that the parent can release what belongs to it. The item is
    // still in the tables at this point, so its handle works during the call.
    void NotifyDelete(TreeNode* item)
    {
        NMTREEVIEW nm {};
        nm.hdr.code = TVN_DELETEITEM;
        nm.action = 0;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = H(item);
        nm.itemOld.lParam = item->param;
        NotifyParentNm(m_hwnd, &nm.hdr);
    }

    // Removes an item and its descendants (children first notified after
    // their parent, as they are taken down).
    void Delete(TreeNode* item)
    {
        NotifyDelete(item);
        // Each call takes its item out of this vector, so the loop runs until it is empty. Working
        // from the back avoids shifting the remaining children.
        while (!item->children.empty())
            Delete(item->children.back());
        TreeNode* parent = item->parent;
        auto& kids = parent->children;
        kids.erase(std::remove(kids.begin(), kids.end(), item), kids.end());
        m_nodes.erase(item);
        m_byHandle.erase(item->handle);
        // The three pointers kept between messages are cleared before the memory goes, so each is
        // either null or a live item.
        if (m_caret == item)
            m_caret = nullptr;
        if (m_dropHilite == item)
            m_dropHilite = nullptr;
        if (m_pressed == item)
            m_pressed = nullptr;
        delete item;
        // Marks the rows and leaves the rest to the caller's Changed, so that removing a large
        // branch does not recompute the scroll bars for each item.
        m_rowsDirty = true;
    }

    void DeleteAll()
    {
        while (!m_root.children.empty())
            Delete(m_root.children.back());
        // The view goes back to its origin, which also holds for the items added next.
        m_top = 0;
        m_scrollX = 0;
        Changed();
    }

    TreeNode* Next(HTREEITEM handle, UINT code) const
    {
        // Null for the root handles as well as for stale ones, so codes that need no item or
        // accept the root are answered in the first switch, before null is refused.
        TreeNode* item = ItemOf(handle);
        const std::vector<TreeNode*>& rows = Rows();
        switch (code) {
        case TVGN_ROOT:
            return m_root.children.empty() ? nullptr : m_root.children.front();
        case TVGN_CARET:
            return m_caret;
        case TVGN_DROPHILITE:
            return m_dropHilite;
        case TVGN_FIRSTVISIBLE:
            // An empty tree has no row at m_top, so the index is checked.
            return m_top >= 0 && m_top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(m_top)]
                                                                       : nullptr;
        case TVGN_LASTVISIBLE:
            // This is the last row of the expanded list, which may lie below the visible part of
            // the window.
            return rows.empty() ? nullptr : rows.back();
        case TVGN_CHILD: {
            const TreeNode* p = (handle == nullptr || handle == TVI_ROOT) ? &m_root : item;
            return (p == nullptr || p->children.empty()) ? nullptr : p->children.front();
        }
        default:
            break;
        }
        if (item == nullptr)
            return nullptr;
        switch (code) {
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            const auto& kids = item->parent->children;
            auto it = std::find(kids.begin(), kids.end(), item);
            // An item is always among its parent's children, so the search succeeds and both
            // neighbours can be reached from it.
            if (code == TVGN_NEXT)
                return (it + 1) < kids.end() ? *(it + 1) : nullptr;
            return it == kids.begin() ? nullptr : *(it - 1);
        }
        case TVGN_PARENT:
            // The hidden root has no handle and is reported as no parent.
            return item->parent == &m_root ? nullptr : item->parent;
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            int row = RowOf(item);
            if (row < 0)
                return nullptr;
            row += code == TVGN_NEXTVISIBLE ? 1 : -1;
            return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
        }
        default:
            return nullptr;
        }
    }

    BOOL GetItem(TVITEM* out) const
    {
        TreeNode* item = out ? ItemOf(out->hItem) : nullptr;
        if (item == nullptr)
            return FALSE;
        if (out->mask & TVIF_TEXT) {
            std::string t = TextOf(item);
            // Copies at most cchTextMax - 1 characters and always ends them: a buffer of 8
            // receives "Documen" for "Documents".
            if (out->pszText != nullptr && out->cchTextMax > 0) {
                size_t n = std::min(t.size(), static_cast<size_t>(out->cchTextMax - 1));
                std::memcpy(out->pszText, t.data(), n);
                out->pszText[n] = '\0';
            }
        }
        if (out->mask & TVIF_IMAGE)
            out->iImage = item->image;
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = item->selectedImage;
        if (out->mask & TVIF_PARAM)
            out->lParam = item->param;
        // A stateMask of zero asks for all the bits.
        if (out->mask & TVIF_STATE)
            out->state = item->state & (out->stateMask ? out->stateMask : 0xFFFFFFFFu);
        // The callback value is handed back as it was set; otherwise the answer is plain 1 or 0.
        if (out->mask & TVIF_CHILDREN)
            out->cChildren
                = item->childrenFlag == I_CHILDRENCALLBACK ? I_CHILDRENCALLBACK : (HasChildren(item) ? 1 : 0);
        return TRUE;
    }

    BOOL SetItem(const TVITEM* in)
    {
        TreeNode* item = in ? ItemOf(in->hItem) : nullptr;
        if (item == nullptr)
            return FALSE;
        if (in->mask & TVIF_TEXT) {
            item->textCallback = in->pszText == LPSTR_TEXTCALLBACK;
            item->text = (in->pszText != nullptr && !item->textCallback) ? in->pszText : "";
        }
        if (in->mask & TVIF_IMAGE)
            item->image = in->iImage;
        if (in->mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = in->iSelectedImage;
        if (in->mask & TVIF_PARAM)
            item->param = in->lParam;
        if (in->mask & TVIF_STATE) {
            UINT mask = in->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
            UINT old = item->state;
            // Bits outside the mask keep their value: an expanded item given TVIS_BOLD with a mask
            // of TVIS_BOLD is then both expanded and bold.
            item->state = (item->state & ~mask) | (in->state & mask);
            if ((old ^ item->state) & TVIS_EXPANDED)
                m_rowsDirty = true;
        }
        if (in->mask & TVIF_CHILDREN)
            item->childrenFlag = in->cChildren;
        Changed();
        return TRUE;
    }

    // For callback items the parent may fill the buffer or point pszText at a string of its own;
    // either is copied before returning. An unanswered request gives an empty text. Measuring,
    // painting and searching by text come through here, so they too can send notifications.
    std::string TextOf(TreeNode* item) const
    {
        if (!item->textCallback)
            return item->text;
        char buf[512] = "";
        NMTVDISPINFO di {};
        di.hdr.code = TVN_GETDISPINFO;
        di.item.mask = TVIF_TEXT;
        di.item.hItem = H(item);
        di.item.lParam = item->param;
        di.item.pszText = buf;
        di.item.cchTextMax = sizeof buf;
        NotifyParentNm(m_hwnd, &di.hdr);
        return di.item.pszText ? std::string(di.item.pszText) : std::string();
    }

    // For a null item just the mask and an empty handle are set, which tells the parent that no
    // item is meant.
    void FillTvItem(TVITEM& tv, TreeNode* item) const
    {
        tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        tv.hItem = H(item);
        if (item != nullptr) {
            tv.lParam = item->param;
            tv.state = item->state;
        }
    }

    // TVM_EXPAND, a click on a button and the keys. Only the first
    // expansion through TVM_EXPAND notifies the parent; the user's always do.
    BOOL Expand(TreeNode* item, UINT code, UINT action, bool byUser)
    {
        if (!Live(item))
            return FALSE;
        // Remembered because the pointer may be dead after the first notification.
        uintptr_t handle = item->handle;
        UINT op = code & TVE_ACTIONMASK;
        bool expanded = (item->state & TVIS_EXPANDED) != 0;
        bool expand = op == TVE_EXPAND || (op == TVE_TOGGLE && !expanded);
        if (op == 0)
            return FALSE;
        // An item the program flagged as a parent passes here without children, and the parent may
        // add them during the notification.
        if (expand && !HasChildren(item))
            return FALSE;
        // Already in the wanted state, there is nothing to do, except that a collapse with
        // TVE_COLLAPSERESET still has children to remove from a closed item.
        if (expand == expanded && !(code & TVE_COLLAPSERESET))
            return FALSE;
        // TVIS_EXPANDEDONCE is set by the first expansion, so later changes made by the program
        // are silent until a reset clears the bit.
        bool notify = byUser || !(item->state & TVIS_EXPANDEDONCE);
        if (notify) {
            NMTREEVIEW nm {};
            nm.hdr.code = TVN_ITEMEXPANDING;
            nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
            FillTvItem(nm.itemNew, item);
            // A non-zero answer forbids the change. Nothing has been altered yet, so returning is
            // enough.
            if (NotifyParentNm(m_hwnd, &nm.hdr))
                return FALSE;
            // The parent may have deleted the item meanwhile.
            item = ByHandle(handle);
            if (item == nullptr)
                return FALSE;
        }
        if (expand)
            item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        else
            item->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        // A reset also deletes the children and clears the expanded-once mark, so the next
        // expansion notifies the parent again and the branch can be filled afresh. For that
        // childrenFlag must still say there are children.
        if (!expand && (code & TVE_COLLAPSERESET)) {
            while (!item->children.empty())
                Delete(item->children.back());
            item->state &= ~static_cast<UINT>(TVIS_EXPANDEDONCE);
        }
        // Collapsing moves the caret out of the closed branch.
        if (!expand && m_caret != nullptr && IsAncestor(item, m_caret))
            ChangeCaret(item, action == TVC_UNKNOWN ? TVC_UNKNOWN : action);
        m_rowsDirty = true;
        if (notify) {
            NMTREEVIEW nm {};
            nm.hdr.code = TVN_ITEMEXPANDED;
            nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
            FillTvItem(nm.itemNew, item);
            NotifyParentNm(m_hwnd, &nm.hdr);
        }
        Changed();
        return TRUE;
    }

    // An item is not its own ancestor, so collapsing the caret item itself leaves the caret in
    // place.
    static bool IsAncestor(const TreeNode* ancestor, const TreeNode* item)
    {
        for (const TreeNode* p = item->parent; p != nullptr; p = p->parent)
            if (p == ancestor)
                return true;
        return false;
    }

    // Moves the caret with TVN_SELCHANGING (which the parent may refuse)
    // and TVN_SELCHANGED.
    bool ChangeCaret(TreeNode* item, UINT action)
    {
        // Selecting the caret again succeeds without any notification. A null item is allowed and
        // clears the selection.
        if (item == m_caret)
            return true;
        TreeNode* old = m_caret;
        // Handles survive the notification below where the pointers may not; 0 stands for no item.
        uintptr_t oldHandle = old ? old->handle : 0, newHandle = item ? item->handle : 0;
        NMTREEVIEW nm {};
        nm.hdr.code = TVN_SELCHANGING;
        nm.action = action;
        FillTvItem(nm.itemOld, old);
        FillTvItem(nm.itemNew, item);
        // A refusal comes before any state is touched, so the old caret stays as it was.
        if (NotifyParentNm(m_hwnd, &nm.hdr))
            return false;
        // The parent may have deleted items meanwhile.
        item = newHandle ? ByHandle(newHandle) : nullptr;
        // A handle that no longer resolves is a failure, whereas 0 was a wish to clear the
        // selection and goes on.
        if (newHandle != 0 && item == nullptr)
            return false;
        // The old item may be gone too, and then there is no mark to remove.
        old = oldHandle ? ByHandle(oldHandle) : nullptr;
        if (old != nullptr)
            old->state &= ~static_cast<UINT>(TVIS_SELECTED);
        m_caret = item;
        if (item != nullptr) {
            item->state |= TVIS_SELECTED;
            // The parents of the new caret open to show it, outermost first.
            std::vector<TreeNode*> closed;
            // Collected from the inside out and then walked in reverse, since a branch becomes
            // visible when those around it are open.
            for (TreeNode* p = item->parent; p != nullptr && p != &m_root; p = p->parent)
                if (!(p->state & TVIS_EXPANDED))
                    closed.push_back(p);
            for (auto it = closed.rbegin(); it != closed.rend(); ++it)
                if (Live(*it))
                    Expand(*it, TVE_EXPAND, TVC_UNKNOWN, false);
        }
        nm.hdr.code = TVN_SELCHANGED;
        FillTvItem(nm.itemOld, old);
        FillTvItem(nm.itemNew, m_caret);
        NotifyParentNm(m_hwnd, &nm.hdr);
        // The parent may have moved or deleted the caret while handling TVN_SELCHANGED, so the
        // member is read again rather than the local pointer.
        if (m_caret != nullptr && Live(m_caret))
            EnsureVisible(m_caret);
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return true;
    }

    BOOL SelectItem(UINT code, HTREEITEM handle)
    {
        TreeNode* item = ItemOf(handle);
        // A null handle is valid and clears the caret or the drop highlight; a handle that finds
        // nothing is refused.
        if (handle != nullptr && item == nullptr)
            return FALSE;
        switch (code) {
        case TVGN_CARET:
            return ChangeCaret(item, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            m_dropHilite = item;
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            if (item == nullptr)
                return FALSE;
            // Opens the parents first, since an item in a closed branch has no row. SetTop is then
            // limited to the last full page, so an item near the end may stand lower than the
            // first line.
            EnsureVisible(item);
            int row = RowOf(item);
            if (row >= 0)
                SetTop(row);
            return TRUE;
        }
        default:
            return FALSE;
        }
    }

    BOOL EnsureVisible(TreeNode* item)
    {
        if (!Live(item))
            return FALSE;
        for (TreeNode* p = item->parent; p != nullptr && p != &m_root; p = p->parent)
            if (!(p->state & TVIS_EXPANDED))
                Expand(p, TVE_EXPAND, TVC_UNKNOWN, false);
        int row = RowOf(item);
        if (row < 0)
            return FALSE;
        // At least one, so that a window lower than a row still scrolls to the item.
        int rows = std::max(1, VisibleRows());
        if (row < m_top)
            SetTop(row);
        else if (row >= m_top + rows)
            SetTop(row - rows + 1);
        return TRUE;
    }

    void SortByText(TreeNode* p, bool recurse)
    {
        // Case is ignored and equal texts keep their order. Callback items have an empty stored
        // text, so they sort ahead of the others. The caller runs Changed afterwards.
        std::stable_sort(p->children.begin(), p->children.end(), [](const TreeNode* a, const TreeNode* b) {
            return strcasecmp(a->text.c_str(), b->text.c_str()) < 0;
        });
        if (recurse)
            for (TreeNode* c : p->children)
                SortByText(c, true);
        m_rowsDirty = true;
    }

    // ---- geometry ----------------------------------------------------------

    int IndentOf(const TreeNode* item) const
    {
        // Gives the x where the item's icon column starts. With an indent of 19 a top-level item
        // starts at 0 and its child at 19; TVS_LINESATROOT moves both one step right, to 19 and
        // 38. Horizontal scrolling is already subtracted.
        int level = Level(item);
        if (Style() & TVS_LINESATROOT)
            ++level;
        return level * m_indent - m_scrollX;
    }

    RECT RowRect(int row) const
    {
        // Rows above the first visible one get negative positions; nothing is clipped here.
        int y = (row - m_top) * ItemHeight();
        return RECT { 0, y, Client().right, y + ItemHeight() };
    }

    RECT ButtonRect(const TreeNode* item, int row) const
    {
        // The button cell is the one indent step left of the icon. For a top-level item without
        // TVS_LINESATROOT it lies left of the window, so it cannot be clicked.
        int x = IndentOf(item) - m_indent;
        RECT r = RowRect(row);
        return RECT { x, r.top, x + m_indent, r.bottom };
    }

    RECT IconRect(const TreeNode* item, int row) const
    {
        int x = IndentOf(item) + 2;
        RECT r = RowRect(row);
        // Without images left and right are equal, which HitTest uses to skip the icon.
        return RECT { x, r.top, x + ImageSize().cx, r.bottom };
    }

    RECT LabelRect(const TreeNode* item, int row) const
    {
        RECT icon = IconRect(item, row);
        int x = icon.right + (ImageSize().cx > 0 ? 2 : 0);
        std::string t = TextOf(const_cast<TreeNode*>(item));
        int w = TextWidth(Face(), t.c_str(), static_cast<int>(t.size()));
        // Bold text is estimated from the normal width rather than measured: 80 pixels become 80 +
        // 10 + 1 = 91. The 4 added below are 2 pixels of margin at each side.
        if (item->state & TVIS_BOLD)
            w += w / 8 + 1;
        RECT r = RowRect(row);
        return RECT { x, r.top, x + w + 4, r.bottom };
    }

    // A point outside the window gives one or more direction flags and no item. Inside, the row
    // follows from y and the part of it from x; flags may be null.
    TreeNode* HitTest(POINT pt, UINT* flags) const
    {
        RECT rc = Client();
        UINT f = 0;
        if (pt.y < 0)
            f |= TVHT_ABOVE;
        if (pt.y >= rc.bottom)
            f |= TVHT_BELOW;
        if (pt.x < 0)
            f |= TVHT_TOLEFT;
        if (pt.x >= rc.right)
            f |= TVHT_TORIGHT;
        TreeNode* found = nullptr;
        if (f == 0) {
            // With a row height of 16 and the top at row 3, y = 40 lies in row 3 + 2 = 5.
            int row = m_top + pt.y / ItemHeight();
            const std::vector<TreeNode*>& rows = Rows();
            if (row >= 0 && row < static_cast<int>(rows.size())) {
                TreeNode* item = rows[static_cast<size_t>(row)];
                RECT button = ButtonRect(item, row);
                RECT icon = IconRect(item, row);
                RECT label = LabelRect(item, row);
                // The parts are tested from left to right, so each test needs just its right edge.
                // A button cell without a visible button counts as indent.
                if (pt.x < button.left)
                    f = TVHT_ONITEMINDENT;
                else if (pt.x < button.right)
                    f = ((Style() & TVS_HASBUTTONS) && HasChildren(item)) ? TVHT_ONITEMBUTTON
                                                                          : TVHT_ONITEMINDENT;
                else if (pt.x < icon.right && icon.right > icon.left)
                    f = TVHT_ONITEMICON;
                else if (pt.x < label.right)
                    f = TVHT_ONITEMLABEL;
                else
                    f = TVHT_ONITEMRIGHT;
                found = item;
            } else {
                f = TVHT_NOWHERE;
            }
        }
        if (flags)
            *flags = f;
        return found;
    }

    // ---- scrolling -----------------------------------------------------------

    void Changed()
    {
        m_rowsDirty = true;
        // SetScrollInfo can show or hide a bar, which resizes the client area and brings WM_SIZE
        // back here. The nested call leaves its mark in m_rowsDirty and returns.
        if (m_updating)
            return;
        m_updating = true;
        int count = static_cast<int>(Rows().size());
        int rows = std::max(1, VisibleRows());
        // The last page stays full: with 20 rows and 6 visible the top is at most 14. Fewer rows
        // than fit give 0.
        m_top = std::clamp(m_top, 0, std::max(0, count - rows));
        if (!(Style() & TVS_NOSCROLL)) {
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            // The range is inclusive, so nMax is the last row's index. Together with the page this
            // lets the bar reach the same 14 as the clamp above.
            si.nMax = std::max(0, count - 1);
            si.nPage = static_cast<UINT>(rows);
            si.nPos = m_top;
            SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
            int widest = 0;
            for (TreeNode* item : Rows()) {
                // Just the horizontal extent matters, so any row number would do. LabelRect has
                // m_scrollX subtracted, and the next line adds it back to get the unscrolled
                // width.
                RECT l = LabelRect(item, 0);
                widest = std::max(widest, static_cast<int>(l.right) + m_scrollX);
            }
            RECT rc = Client();
            // Pulls the view back when the widest label has shrunk or the window has grown.
            m_scrollX = std::clamp(m_scrollX, 0, std::max(0, widest - static_cast<int>(rc.right)));
            si.nMax = std::max(0, widest - 1);
            si.nPage = static_cast<UINT>(rc.right);
            si.nPos = m_scrollX;
            SetScrollInfo(m_hwnd, SB_HORZ, &si, TRUE);
            // Showing the horizontal bar may have cost a row, so the limit is taken again with the
            // present client height.
            m_top = std::clamp(m_top, 0, std::max(0, count - std::max(1, VisibleRows())));
        }
        m_updating = false;
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    void SetTop(int top)
    {
        // Any value may be passed, even a negative one, as Changed brings it into range.
        m_top = top;
        Changed();
    }

    void OnScroll(int bar, UINT code)
    {
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(m_hwnd, bar, &si);
        // A line is one row vertically but 16 pixels horizontally, matching the units of m_top and
        // m_scrollX.
        int line = bar == SB_VERT ? 1 : 16;
        // No value means that the code asks for no movement.
        const std::optional<int> target = ScrollTarget(si, code, line);
        if (!target)
            return;
        const int pos = *target;
        if (bar == SB_VERT)
            m_top = pos;
        else
            m_scrollX = pos;
        Changed();
    }

    // ---- mouse and keys --------------------------------------------------------

    void MouseDown(bool right, POINT pt)
    {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        // Taking the focus notifies the parent, which may destroy the control in answer.
        if (!IsWindow(m_hwnd))
            return;
        UINT flags = 0;
        TreeNode* item = HitTest(pt, &flags);
        if (!right && item != nullptr && (flags & TVHT_ONITEMBUTTON)) {
            Expand(item, TVE_TOGGLE, TVC_BYMOUSE, true);
            m_pressed = nullptr;
            // An expand button acts on the press. With no button recorded, the release that
            // follows is ignored by MouseUp.
            m_pressedButton = 0;
            return;
        }
        m_pressed = (item != nullptr && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMRIGHT)))
            ? item
            : nullptr;
        // The space right of the label belongs to the item only with TVS_FULLROWSELECT.
        if (m_pressed != nullptr && !(Style() & TVS_FULLROWSELECT) && (flags & TVHT_ONITEMRIGHT))
            m_pressed = nullptr;
        // Recorded even when no item was hit, so a click on empty space still reaches the parent.
        // The value is 1 for left and 2 for right.
        m_pressedButton = right ? 2 : 1;
        if (right && m_pressed != nullptr) {
            // A right press highlights the item until the release, without moving the caret.
            m_dropHilite = m_pressed;
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
    }

    // The parent hears of the click first (NM_CLICK); unless it answers
    // non-zero, the clicked item becomes the caret.
    void MouseUp(bool right, POINT)
    {
        // Ignores a release whose press was not recorded here, such as one that began in another
        // window or on an expand button.
        if (m_pressedButton != (right ? 2 : 1))
            return;
        m_pressedButton = 0;
        // The handle is kept across the notification, during which the item may be deleted.
        uintptr_t handle = m_pressed ? m_pressed->handle : 0;
        m_pressed = nullptr;
        if (right) {
            m_dropHilite = nullptr;
            InvalidateRect(m_hwnd, nullptr, FALSE);
        }
        NMHDR hdr {};
        hdr.code = right ? NM_RCLICK : NM_CLICK;
        LRESULT handled = NotifyParentNm(m_hwnd, &hdr);
        TreeNode* item = handle ? ByHandle(handle) : nullptr;
        if (!right && !handled && item != nullptr)
            ChangeCaret(item, TVC_BYMOUSE);
    }

    void DoubleClick(bool right, POINT pt)
    {
        UINT flags = 0;
        TreeNode* item = HitTest(pt, &flags);
        // A quick second click on an expand button is a click on it.
        if (!right && item != nullptr && (flags & TVHT_ONITEMBUTTON)) {
            Expand(item, TVE_TOGGLE, TVC_BYMOUSE, true);
            return;
        }
        uintptr_t handle = item ? item->handle : 0;
        NMHDR hdr {};
        hdr.code = right ? NM_RDBLCLK : NM_DBLCLK;
        // A handled or right double click ends here, and so does one whose notification destroyed
        // the window.
        if (NotifyParentNm(m_hwnd, &hdr) || right || !IsWindow(m_hwnd))
            return;
        item = handle ? ByHandle(handle) : nullptr;
        // The flags come from the hit test before the notification; indent and the space beside
        // the label do not toggle the item.
        if (item != nullptr && (flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
            Expand(item, TVE_TOGGLE, TVC_BYMOUSE, true);
    }

    void MoveCaretTo(TreeNode* item)
    {
        // A null item is ignored here, because ChangeCaret would take it as a wish to clear the
        // selection.
        if (item != nullptr)
            ChangeCaret(item, TVC_BYKEYBOARD);
    }

    void KeyDown(UINT vk)
    {
        NMTVKEYDOWN kd {};
        kd.hdr.code = TVN_KEYDOWN;
        kd.wVKey = static_cast<WORD>(vk);
        // The parent hears of the key before the control acts on it, and the answer is not used.
        NotifyParentNm(m_hwnd, &kd.hdr);
        if (!IsWindow(m_hwnd))
            return;
        // A copy, since moving the caret can open branches and rebuild m_rows.
        const std::vector<TreeNode*> rows = Rows();
        if (rows.empty())
            return;
        // Stays -1 when there is no caret or its row is hidden; up and down then start at the
        // first row.
        int row = m_caret ? RowOf(m_caret) : -1;
        int page = std::max(1, VisibleRows());
        // Positions past either end stop at the first or last row, so the cases below need no
        // limits of their own. The list must not be empty, which was tested above.
        auto at = [&](int r) {
            return rows[static_cast<size_t>(std::clamp(r, 0, static_cast<int>(rows.size()) - 1))];
        };
        switch (vk) {
        case VK_UP:
            MoveCaretTo(at(row < 0 ? 0 : row - 1));
            break;
        case VK_DOWN:
            MoveCaretTo(at(row < 0 ? 0 : row + 1));
            break;
        case VK_HOME:
            MoveCaretTo(at(0));
            break;
        case VK_END:
            MoveCaretTo(at(static_cast<int>(rows.size()) - 1));
            break;
        case VK_PRIOR:
            // Moves by one less than a page: with 6 visible rows, row 10 goes to 5, or to 15 for
            // the opposite key.
            MoveCaretTo(at(row - page + 1));
            break;
        case VK_NEXT:
            MoveCaretTo(at(row + page - 1));
            break;
        case VK_LEFT:
            if (m_caret == nullptr)
                break;
            // The first press closes an open item, the next moves to its parent; a closed
            // top-level item stays put.
            if (m_caret->state & TVIS_EXPANDED)
                Expand(m_caret, TVE_COLLAPSE, TVC_BYKEYBOARD, true);
            else if (m_caret->parent != &m_root)
                MoveCaretTo(m_caret->parent);
            break;
        case VK_RIGHT:
            if (m_caret == nullptr)
                break;
            // The first press opens the item, the next enters its first child. Expand refuses an
            // item without children.
            if (!(m_caret->state & TVIS_EXPANDED))
                Expand(m_caret, TVE_EXPAND, TVC_BYKEYBOARD, true);
            else if (!m_caret->children.empty())
                MoveCaretTo(m_caret->children.front());
            break;
        case VK_ADD:
            if (m_caret)
                Expand(m_caret, TVE_EXPAND, TVC_BYKEYBOARD, true);
            break;
        case VK_SUBTRACT:
            if (m_caret)
                Expand(m_caret, TVE_COLLAPSE, TVC_BYKEYBOARD, true);
            break;
        case VK_RETURN: {
            NMHDR hdr {};
            hdr.code = NM_RETURN;
            NotifyParentNm(m_hwnd, &hdr);
            break;
        }
        default:
            break;
        }
    }

    void TypeAhead(char c)
    {
        // Control characters such as Enter, Escape and Backspace also arrive as WM_CHAR and are no
        // part of a name.
        if (static_cast<unsigned char>(c) < 32)
            return;
        uint64_t now = NowMs();
        // Keys typed within a second of each other build up one prefix; a longer pause begins a
        // new one.
        if (now - m_typedAt > 1000)
            m_typed.clear();
        m_typedAt = now;
        m_typed += c;
        const std::vector<TreeNode*> rows = Rows();
        if (rows.empty())
            return;
        int start = m_caret ? RowOf(m_caret) : -1;
        // A single letter starts after the caret, so pressing it again after a pause goes on to
        // the next match. A longer prefix starts at the caret itself, which stays if it still
        // fits.
        int from = m_typed.size() == 1 ? start + 1 : std::max(0, start);
        for (size_t k = 0; k < rows.size(); ++k) {
            // Wraps round at the end: with 5 rows and a start of 4 the order is 4, 0, 1, 2, 3, so
            // each row is tried once.
            TreeNode* item = rows[(static_cast<size_t>(from) + k) % rows.size()];
            std::string t = TextOf(item);
            if (strncasecmp(t.c_str(), m_typed.c_str(), m_typed.size()) == 0) {
                MoveCaretTo(item);
                return;
            }
        }
    }

    // ---- painting ------------------------------------------------------------------

    void DottedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF color)
    {
        // Handles vertical and horizontal lines, both ends included. Dots fall where x + y is even
        // in window coordinates, so pieces drawn row by row join into one even pattern.
        if (x0 == x1) {
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
                if (((x0 + y) & 1) == 0)
                    SetPixel(dc, x0, y, color);
        } else {
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
                if (((x + y0) & 1) == 0)
                    SetPixel(dc, x, y0, color);
        }
    }

    void Paint(HDC dc)
    {
        RECT rc = Client();
        bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
        // CLR_INVALID means no colour was set, and the system colour is looked up at each paint.
        COLORREF bk = m_bk == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : m_bk;
        FillSolid(dc, rc, enabled ? bk : GetSysColor(COLOR_BTNFACE));
        bool focused = HasFocus(m_hwnd);
        DWORD style = Style();
        COLORREF textColor = m_text == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
        if (!enabled)
            textColor = GetSysColor(COLOR_GRAYTEXT);
        COLORREF lineColor = GetSysColor(COLOR_GRAYTEXT);
        SetBkMode(dc, TRANSPARENT);
        HFONT normal = ControlFont(m_hwnd);
        // A copy, because asking the parent for callback texts inside the loop may lead to a
        // rebuild of m_rows.
        const std::vector<TreeNode*> rows = Rows();
        int h = ItemHeight();
        for (int row = m_top; row < static_cast<int>(rows.size()); ++row) {
            RECT r = RowRect(row);
            // Tests the top edge, so a row that is cut off at the bottom is still drawn.
            if (r.top >= rc.bottom)
                break;
            TreeNode* item = rows[static_cast<size_t>(row)];
            RECT button = ButtonRect(item, row);
            // The centre of the button cell, on which the lines and the expand box are aligned.
            int cx = (button.left + button.right) / 2;
            int cy = (r.top + r.bottom) / 2;
            bool rootLevel = item->parent == &m_root;
            bool linesHere = (style & TVS_HASLINES) && (!rootLevel || (style & TVS_LINESATROOT));
            if (linesHere) {
                // The line from the parent down past this item, and the one to it.
                bool last = item->parent->children.back() == item;
                bool first = rootLevel && item->parent->children.front() == item;
                // The first top-level item has nothing above it and the last child nothing below,
                // so their lines stop at the middle. For a row from 16 to 32 the last child's line
                // runs from 16 to 24, that of a middle child from 16 to 31.
                DottedLine(dc, cx, first ? cy : r.top, cx, last ? cy : r.bottom - 1, lineColor);
                DottedLine(dc, cx, cy, button.right, cy, lineColor);
                // Lines of ancestors that have later siblings.
                int x = cx - m_indent;
                // Each step up the tree goes one indent to the left, to that ancestor's own
                // column.
                for (const TreeNode* a = item->parent; a != nullptr && a != &m_root;
                     a = a->parent, x -= m_indent) {
                    bool aRoot = a->parent == &m_root;
                    // Without TVS_LINESATROOT there is no column for the top level.
                    if (aRoot && !(style & TVS_LINESATROOT))
                        break;
                    // An ancestor that is the last child has its line ended at its own row, so
                    // nothing passes through here.
                    if (a->parent->children.back() != a)
                        DottedLine(dc, x, r.top, x, r.bottom - 1, lineColor);
                }
            }
            bool buttonHere
                = (style & TVS_HASBUTTONS) && HasChildren(item) && (!rootLevel || (style & TVS_LINESATROOT));
            if (buttonHere) {
                // A box of 9 by 9 pixels around the centre. The horizontal stroke is always drawn
                // and the vertical one added for a closed item, which turns the minus into a plus.
                RECT box { cx - 4, cy - 4, cx + 5, cy + 5 };
                FillSolid(dc, box, bk);
                HBRUSH frame = CreateSolidBrush(lineColor);
                FrameRect(dc, &box, frame);
                DeleteObject(frame);
                DrawLineColor(dc, cx - 2, cy, cx + 3, cy, GetSysColor(COLOR_WINDOWTEXT));
                if (!(item->state & TVIS_EXPANDED))
                    DrawLineColor(dc, cx, cy - 2, cx, cy + 3, GetSysColor(COLOR_WINDOWTEXT));
            }
            // Without the focus the selection is shown only under TVS_SHOWSELALWAYS.
            bool selected = item == m_caret && (focused || (style & TVS_SHOWSELALWAYS));
            bool hilite = item == m_dropHilite || selected;
            if (m_images != nullptr) {
                RECT icon = IconRect(item, row);
                // The caret item uses its selected image even while its highlight is hidden; a
                // negative index draws nothing.
                int index = item == m_caret ? item->selectedImage : item->image;
                if (index >= 0)
                    ImageList_Draw(
                        m_images, index, dc, icon.left, r.top + (h - ImageSize().cy) / 2, ILD_TRANSPARENT);
            }
            RECT label = LabelRect(item, row);
            if (hilite) {
                // The drop highlight always uses the strong colours; a selection without the focus
                // gets the button face and normal text.
                bool strong = focused || item == m_dropHilite;
                FillSolid(dc, label, strong ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
                SetTextColor(dc, strong ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
            } else {
                SetTextColor(dc, textColor);
            }
            HGDIOBJ old = SelectObject(dc, (item->state & TVIS_BOLD) ? BoldFont() : normal);
            std::string t = TextOf(item);
            RECT tr = label;
            // Half of the 4 pixels LabelRect adds to the text width, so the text sits centred in
            // its highlight.
            tr.left += 2;
            DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            // The previous font goes back after each row, so neither control font stays selected
            // in the device context.
            SelectObject(dc, old);
            if (selected && focused)
                DrawFocusRect(dc, &label);
        }
    }

    HWND m_hwnd = nullptr;
    // Never entered in m_nodes or m_byHandle, so Live denies it and no handle leads to it. Loops
    // that climb through parent stop on reaching it.
    TreeNode m_root;
    // This set and the map below hold the same items, one by address and one by handle; Insert and
    // Delete must change both.
    std::unordered_set<const TreeNode*> m_nodes;
    std::unordered_map<uintptr_t, TreeNode*> m_byHandle;
    // Only ever counts up, even after DeleteAll, which is what keeps old handles from matching new
    // items.
    uintptr_t m_nextHandle = 0x1000;
    // Borrowed pointers, usable while m_rowsDirty is false. Both are mutable so that const methods
    // can renew the list through Rows.
    mutable std::vector<TreeNode*> m_rows;
    mutable bool m_rowsDirty = true;
    // The caret, m_dropHilite and m_pressed are null or live items, which Delete sees to.
    TreeNode* m_caret = nullptr;
    TreeNode* m_dropHilite = nullptr;
    TreeNode* m_pressed = nullptr;
    // The mouse button whose press awaits its release: 0 none, 1 left, 2 right.
    int m_pressedButton = 0;
    HIMAGELIST m_images = nullptr;
    HIMAGELIST m_stateImages = nullptr;
    HFONT m_boldFont = nullptr;
    int m_indent = 19;
    // Zero lets ItemHeight compute the height.
    int m_itemHeight = 0;
    // The index in Rows of the first row shown; m_scrollX below is in pixels.
    int m_top = 0;
    int m_scrollX = 0;
    COLORREF m_bk = CLR_INVALID;
    COLORREF m_text = CLR_INVALID;
    bool m_updating = false;
    std::string m_typed;
    uint64_t m_typedAt = 0;
};

} // namespace

void RegisterTreeViewClass()
{
    WindowClass c;
    c.name = WC_TREEVIEW;
    // Without this style the second click of a pair would arrive as another plain press, and
    // DoubleClick would never run.
    c.style = CS_DBLCLKS;
    c.factory = [] { return std::make_unique<TreeViewControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
