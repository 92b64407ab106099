// The list view control: items with sub-item texts, images and data in
// report (columns under a header), icon and list views; single or multiple
// selection with the mouse and keys, the selection mark, sorting, finding,
// hit testing and the LVN_/NM_ notifications. The column header is drawn
// by the view itself (there is no separate header window).
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace winimpl {

namespace {

// Keeps items and columns in plain vectors and works out rectangles from them on demand, so no
// item stores its position. Proc routes window messages, LVM_ requests and input to private
// methods that read or change those vectors and the scroll offsets. Painting, hit testing and
// scrolling all take their geometry from ItemRect, which keeps what is drawn and what is clicked
// in step. Changes to extents end in Changed(), which clamps the offsets, sets the scroll bars and
// repaints, and item states change through SetOne, which tells the parent. Notifications run
// parent code in the middle of a method, so indices are checked again after several of them.
struct LvItem {
    std::vector<std::string> texts; // sub-item 0 is the label
    // Kept the same length as texts by SetText. A true entry means the stored text is empty and
    // TextOf asks the parent each time the text is needed.
    std::vector<bool> callback; // the text is asked of the parent (LVN_GETDISPINFO)
    // An index into the normal or small image list, depending on the view. PaintItem draws no
    // picture for a negative value.
    int image = 0;
    LPARAM param = 0;
    // LVIS_ bits. Changes should go through SetOne so that the parent is notified and the rules
    // for focus and single selection hold.
    UINT state = 0;
    // Counted in steps, not pixels. In report view ItemRect multiplies it by the small icon width,
    // or by 16 if that is larger.
    int indent = 0;
};

// A column only describes how to show a text. The texts stay in the items, so inserting or
// deleting a column leaves the item data as it was.
struct LvColumn {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 60;
    // Which item text this column shows. It can differ from the column's own index, so cells must
    // be read with TextOf(i, subItem) and not with the column index.
    int subItem = 0;
};

class ListViewControl : public ClassProc {
public:
    // Requests are checked here or in the method they call, and a bad index or null pointer gives
    // a failure result rather than a change. Messages without a case of their own go to
    // DefWindowProc.
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Set before anything else because the private methods take no window argument and reach
        // the style, client area and parent through this field.
        m_hwnd = hwnd;
        switch (msg) {
        case WM_CREATE:
            Changed();
            return 0;
        case WM_SETFONT:
            // The redraw flag is passed as 0 because Changed() repaints anyway. Changed() is
            // needed since row height, header height and label widths all derive from the font.
            DefWindowProc(hwnd, msg, wParam, 0);
            Changed();
            return 0;
        case WM_SIZE:
        case WM_STYLECHANGED:
            Changed();
            return 0;
        // Reports the background as erased because Paint fills the whole client area itself.
        // Erasing here as well would make the control flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // Focus alters the selection colours, the focus rectangle and, without
            // LVS_SHOWSELALWAYS, whether the selection shows at all, so the whole view is
            // repainted.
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
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            MouseDown(msg, wParam, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            MouseUp(msg, wParam, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        case WM_MOUSEWHEEL: {
            // The high word is signed: one notch away from the user is +120, giving 1, and the
            // minus sign below turns that into an upward scroll of three rows. In icon view three
            // thirds of a cell make about one cell.
            int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            ScrollBy(0, -3 * notches * (View() == LVS_ICON ? CellSize().cy / 3 : ItemHeight()));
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

        case LVM_GETBKCOLOR:
            // CLR_NONE means no colour was set, so the system colour is looked up on each request
            // and follows a later change of the system colours.
            return m_bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_bk;
        case LVM_SETBKCOLOR:
            m_bk = static_cast<COLORREF>(lParam);
            Invalidate();
            return TRUE;
        case LVM_GETTEXTCOLOR:
            return m_text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
        case LVM_SETTEXTCOLOR:
            m_text = static_cast<COLORREF>(lParam);
            Invalidate();
            return TRUE;
        case LVM_GETTEXTBKCOLOR:
            return m_textBk;
        case LVM_SETTEXTBKCOLOR:
            m_textBk = static_cast<COLORREF>(lParam);
            Invalidate();
            return TRUE;
        case LVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(ListOfKind(static_cast<int>(wParam)));
        case LVM_SETIMAGELIST: {
            // A kind other than normal, small or state has no slot, and the request returns 0
            // without changing anything.
            HIMAGELIST* slot = SlotOfKind(static_cast<int>(wParam));
            if (slot == nullptr)
                return 0;
            // The previous list goes back to the caller. The control only holds the handles and
            // does not destroy a list when it is replaced.
            HIMAGELIST old = *slot;
            *slot = reinterpret_cast<HIMAGELIST>(lParam);
            Changed();
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_GETITEMCOUNT:
            return Count();
        case LVM_GETITEM:
            return GetItem(reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEM:
            return SetItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_INSERTITEM:
            return InsertItem(reinterpret_cast<const LVITEM*>(lParam));
        case LVM_DELETEITEM:
            return DeleteItem(static_cast<int>(wParam));
        case LVM_DELETEALLITEMS:
            return DeleteAll();
        case LVM_GETNEXTITEM:
            return NextItem(static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
        case LVM_FINDITEM:
            return FindItem(static_cast<int>(wParam), reinterpret_cast<const LVFINDINFO*>(lParam));
        case LVM_GETITEMRECT: {
            // The structure carries input as well as output: left holds the LVIR_ code on entry
            // and is overwritten with the result.
            RECT* r = reinterpret_cast<RECT*>(lParam);
            int i = static_cast<int>(wParam);
            if (r == nullptr || i < 0 || i >= Count())
                return FALSE;
            *r = ItemRect(i, r->left);
            return TRUE;
        }
        case LVM_GETSUBITEMRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            int i = static_cast<int>(wParam);
            if (r == nullptr || i < 0 || i >= Count())
                return FALSE;
            // On entry top holds the column index. It has to be read and checked before the
            // rectangle is overwritten, because CellRect indexes the columns without a check of
            // its own.
            int sub = r->top;
            if (View() != LVS_REPORT || sub < 0 || sub >= static_cast<int>(m_columns.size()))
                return FALSE;
            *r = CellRect(i, sub);
            return TRUE;
        }
        case LVM_GETITEMPOSITION: {
            POINT* p = reinterpret_cast<POINT*>(lParam);
            int i = static_cast<int>(wParam);
            if (p == nullptr || i < 0 || i >= Count())
                return FALSE;
            RECT r = ItemRect(i, LVIR_BOUNDS);
            *p = POINT { r.left, r.top };
            return TRUE;
        }
        case LVM_GETSTRINGWIDTH: {
            const char* t = reinterpret_cast<const char*>(lParam);
            return t ? TextWidthOf(t) : 0;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (info == nullptr)
                return -1;
            info->iItem = HitTest(info->pt, &info->flags, &info->iSubItem);
            // Only LVM_SUBITEMHITTEST reports the column. The plain hit test clears the value that
            // HitTest has just written.
            if (msg == LVM_HITTEST)
                info->iSubItem = 0;
            return info->iItem;
        }
        case LVM_ENSUREVISIBLE:
            EnsureVisible(static_cast<int>(wParam));
            return TRUE;
        case LVM_SCROLL:
            ScrollBy(static_cast<int>(wParam), static_cast<int>(lParam));
            return TRUE;
        case LVM_REDRAWITEMS:
        case LVM_UPDATE:
        case LVM_ARRANGE:
            Invalidate();
            return TRUE;
        case LVM_GETCOLUMN:
            return GetColumn(static_cast<int>(wParam), reinterpret_cast<LVCOLUMN*>(lParam));
        case LVM_SETCOLUMN:
            return SetColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_INSERTCOLUMN:
            return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_DELETECOLUMN: {
            int c = static_cast<int>(wParam);
            if (c < 0 || c >= static_cast<int>(m_columns.size()))
                return FALSE;
            // The other columns keep their subItem, so they go on showing the same texts although
            // their indices have moved down by one.
            m_columns.erase(m_columns.begin() + c);
            Changed();
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH: {
            int c = static_cast<int>(wParam);
            if (View() != LVS_REPORT)
                return m_listColumnWidth > 0 ? m_listColumnWidth : ListColumnWidth();
            if (c < 0 || c >= static_cast<int>(m_columns.size()))
                return 0;
            return m_columns[static_cast<size_t>(c)].cx;
        }
        case LVM_SETCOLUMNWIDTH:
            // The low word is sign-extended so that the negative LVSCW_AUTOSIZE and
            // LVSCW_AUTOSIZE_USEHEADER reach SetColumnWidth as negative numbers instead of as
            // widths above 65000.
            return SetColumnWidth(static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
        case LVM_GETHEADER:
        case LVM_GETEDITCONTROL:
            return 0;
        case LVM_GETVIEWRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (r == nullptr)
                return FALSE;
            *r = RECT {};
            // Starts from an empty rectangle, which UnionRect ignores, so an empty list gives an
            // empty result. The item rectangles include the scroll offset, so the result moves as
            // the view scrolls.
            for (int i = 0; i < Count(); ++i) {
                RECT b = ItemRect(i, LVIR_BOUNDS);
                UnionRect(r, r, &b);
            }
            return TRUE;
        }
        case LVM_GETTOPINDEX:
            return TopIndex();
        case LVM_GETCOUNTPERPAGE:
            return CountPerPage();
        case LVM_GETORIGIN: {
            POINT* p = reinterpret_cast<POINT*>(lParam);
            if (p == nullptr || View() == LVS_REPORT || View() == LVS_LIST)
                return FALSE;
            *p = POINT { 0, m_scrollY };
            return TRUE;
        }
        case LVM_SETITEMSTATE: {
            const auto* it = reinterpret_cast<const LVITEM*>(lParam);
            if (it == nullptr)
                return FALSE;
            return SetState(static_cast<int>(wParam), it->state, it->stateMask);
        }
        case LVM_GETITEMSTATE: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= Count())
                return 0;
            return m_items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam);
        }
        case LVM_GETITEMTEXT: {
            auto* it = reinterpret_cast<LVITEM*>(lParam);
            int i = static_cast<int>(wParam);
            if (it == nullptr || i < 0 || i >= Count())
                return 0;
            // Goes through TextOf, so a callback text is fetched from the parent before it is
            // copied. The result is the number of characters copied, without the terminator.
            std::string t = TextOf(i, it->iSubItem);
            return CopyOut(t, it->pszText, it->cchTextMax);
        }
        case LVM_SETITEMTEXT: {
            const auto* it = reinterpret_cast<const LVITEM*>(lParam);
            int i = static_cast<int>(wParam);
            if (it == nullptr || i < 0 || i >= Count())
                return FALSE;
            SetText(m_items[static_cast<size_t>(i)], it->iSubItem, it->pszText);
            InvalidateItem(i);
            return TRUE;
        }
        case LVM_SETITEMCOUNT:
            // Only reserves memory for the expected number of items. Count() does not change, and
            // items still have to be inserted one by one.
            m_items.reserve(static_cast<size_t>(std::max<WPARAM>(wParam, 0)));
            return TRUE;
        case LVM_SORTITEMS:
            return SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        case LVM_GETSELECTEDCOUNT:
            // Counted anew on each request. There is no running total that SetOne, insertion or
            // deletion would have to keep up to date.
            return std::count_if(m_items.begin(), m_items.end(),
                [](const LvItem& it) { return (it.state & LVIS_SELECTED) != 0; });
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = m_exStyle;
            // A mask of 0 means that all bits are replaced. Otherwise only the masked bits change:
            // with old style 0x21, mask 0x20 and new value 0 the result is 0x01.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            Invalidate();
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return m_exStyle;
        case LVM_GETSELECTIONMARK:
            return m_mark;
        case LVM_SETICONSPACING: {
            // The distance between icons of the icon view (-1 the default).
            LRESULT old = MAKELONG(CellSize().cx, CellSize().cy);
            // The cast to short turns 0xFFFF back into -1. CellSize uses the two values only when
            // both are positive, so a single -1 restores the default for both directions.
            m_spacingX = static_cast<short>(LOWORD(lParam));
            m_spacingY = static_cast<short>(HIWORD(lParam));
            Changed();
            return old;
        }
        case LVM_SETSELECTIONMARK: {
            int old = m_mark;
            m_mark = static_cast<int>(lParam);
            return old;
        }
        case LVM_EDITLABEL:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    // ---- geometry ----------------------------------------------------------

    DWORD Style() const { return static_cast<DWORD>(GetWindowLong(m_hwnd, GWL_STYLE)); }
    // Read from the window style on each call, so a style change takes effect at once. The
    // switches on this value name report and icon view and leave list and small icon view to their
    // default branch.
    DWORD View() const { return Style() & LVS_TYPEMASK; }
    int Count() const { return static_cast<int>(m_items.size()); }

    // Measuring needs a face even when the control's font has none, hence the fallback to the
    // default one. Row height, header height and text widths all come from here.
    const FontFace& Face() const
    {
        FontObj* f = FontOf(ControlFont(m_hwnd));
        return f && f->face ? *f->face : DefaultGuiFace();
    }

    int TextWidthOf(const std::string& t) const
    {
        return TextWidth(Face(), t.c_str(), static_cast<int>(t.size()));
    }

    // The fallback is a square of the given size in pixels. It is used when no list is set or its
    // size can't be read, so icon cells get sensible dimensions without images.
    SIZE ImageSize(HIMAGELIST list, int fallback) const
    {
        int cx = 0, cy = 0;
        if (list != nullptr && ImageList_GetIconSize(list, &cx, &cy))
            return SIZE { cx, cy };
        return SIZE { fallback, fallback };
    }

    // Font height plus 4, or small icon height plus 1 if that is larger. A font of height 13 with
    // 16-pixel icons gives max(17, 17) = 17. The result divides heights elsewhere and must stay
    // above zero.
    int ItemHeight() const
    {
        int h = Face().height + 4;
        if (m_small != nullptr)
            h = std::max(h, static_cast<int>(ImageSize(m_small, 16).cy) + 1);
        return h;
    }

    // Zero when no header shows, so other methods can add it or compare with it without testing
    // the view first.
    int HeaderHeight() const
    {
        if (View() != LVS_REPORT || (Style() & LVS_NOCOLUMNHEADER))
            return 0;
        return Face().height + 7;
    }

    // The cell of the icon grid. By default it has room for the icon plus 8 pixels across, and for
    // the icon, 6 pixels and two text lines down: 32-pixel icons and a font of height 13 need at
    // least 40 by 64. The system icon spacing is used where it is larger.
    SIZE CellSize() const
    {
        if (m_spacingX > 0 && m_spacingY > 0)
            return SIZE { m_spacingX, m_spacingY };
        SIZE icon = ImageSize(m_normal, 32);
        int w = std::max(GetSystemMetrics(SM_CXICONSPACING), static_cast<int>(icon.cx) + 8);
        int h
            = std::max(GetSystemMetrics(SM_CYICONSPACING), static_cast<int>(icon.cy) + 6 + 2 * Face().height);
        return SIZE { w, h };
    }

    RECT Client() const
    {
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        return rc;
    }

    int ColumnsWidth() const
    {
        int w = 0;
        for (const LvColumn& c : m_columns)
            w += c.cx;
        return w;
    }

    // The left edge in client coordinates, with horizontal scrolling applied. Passing the number
    // of columns is allowed and gives the right edge of the last one: widths 100 and 60 scrolled
    // by 30 give ColumnLeft(2) = 130.
    int ColumnLeft(int column) const
    {
        int x = -m_scrollX;
        for (int c = 0; c < column && c < static_cast<int>(m_columns.size()); ++c)
            x += m_columns[static_cast<size_t>(c)].cx;
        return x;
    }

    // At least 1, because ItemRect and the scroll code divide by it, even when the window is lower
    // than one row. A height of 175 with rows of 17 gives 10.
    int RowsPerColumn() const
    {
        RECT rc = Client();
        return std::max(1, static_cast<int>(rc.bottom) / ItemHeight());
    }

    // A width set by the caller wins. Otherwise the widest label decides, plus 12 pixels and the
    // icon, with 60 as the minimum. Without a set width each call measures the labels of all
    // items.
    int ListColumnWidth() const
    {
        int w = 60;
        int icon = m_small ? ImageSize(m_small, 16).cx + 4 : 0;
        for (int i = 0; i < Count(); ++i)
            w = std::max(w, TextWidthOf(m_items[static_cast<size_t>(i)].texts[0]) + icon + 12);
        return m_listColumnWidth > 0 ? m_listColumnWidth : w;
    }

    // At least 1, since item positions are found by dividing by it. Icons wrap at the client
    // width, so resizing the window moves items to other rows.
    int IconColumns() const
    {
        RECT rc = Client();
        return std::max(1, static_cast<int>(rc.right) / static_cast<int>(CellSize().cx));
    }

    // Report view stores the top row directly; the other views derive it from the pixel offset. In
    // icon view an offset of 160 with cells 75 high and 5 columns gives 160 / 75 = 2 rows, so item
    // 10. The result is held to the last item, or 0 for an empty list.
    int TopIndex() const
    {
        switch (View()) {
        case LVS_REPORT:
            return m_top;
        case LVS_ICON:
            return std::min(
                Count() > 0 ? Count() - 1 : 0, (m_scrollY / std::max<int>(1, CellSize().cy)) * IconColumns());
        default:
            return std::min(Count() > 0 ? Count() - 1 : 0,
                (m_scrollX / std::max(1, ListColumnWidth())) * RowsPerColumn());
        }
    }

    // Counts only rows that fit entirely and can be 0 in report view when the window is very low,
    // so callers that page or clamp raise it to 1. Icon view answers with the number of items.
    int CountPerPage() const
    {
        RECT rc = Client();
        switch (View()) {
        case LVS_REPORT:
            return std::max(0, static_cast<int>(rc.bottom - HeaderHeight()) / ItemHeight());
        case LVS_ICON:
            return Count();
        default:
            return RowsPerColumn() * std::max(1, static_cast<int>(rc.right) / std::max(1, ListColumnWidth()));
        }
    }

    // The whole item (LVIR_BOUNDS), its icon, its label or icon and label.
    RECT ItemRect(int i, LONG code) const
    {
        // Without a small image list the icon has no width, and the label starts where the icon
        // would have been.
        int small = m_small ? ImageSize(m_small, 16).cx : 0;
        switch (View()) {
        case LVS_REPORT: {
            // Report view scrolls by whole rows. With m_top 10, a header of 20 and rows of 17,
            // item 12 starts at 20 + 2 * 17 = 54. Items above the top row get positions under or
            // above the header and must be skipped by the caller.
            int y = HeaderHeight() + (i - m_top) * ItemHeight();
            int x0 = -m_scrollX;
            int col0 = m_columns.empty() ? 0 : m_columns[0].cx;
            int indent = m_items[static_cast<size_t>(i)].indent * std::max(small, 16);
            RECT bounds { x0, y, x0 + ColumnsWidth(), y + ItemHeight() };
            RECT icon { x0 + 2 + indent, y, x0 + 2 + indent + small, y + ItemHeight() };
            // The label reaches to the end of column 0, however short its text. The max stops the
            // right edge from falling left of the icon when the column is narrower than the indent
            // and icon.
            RECT label { icon.right + (small ? 2 : 0), y, std::max(icon.right, x0 + col0), y + ItemHeight() };
            if (code == LVIR_ICON)
                return icon;
            if (code == LVIR_LABEL)
                return label;
            if (code == LVIR_SELECTBOUNDS) {
                if (m_exStyle & LVS_EX_FULLROWSELECT)
                    return RECT { icon.left, y, bounds.right, bounds.bottom };
                return RECT { icon.left, y, label.right, label.bottom };
            }
            return bounds;
        }
        case LVS_ICON: {
            SIZE cell = CellSize();
            SIZE iconSize = ImageSize(m_normal, 32);
            int cols = IconColumns();
            // Items fill a row from left to right and then wrap: with 5 columns, item 12 is in
            // column 2 of row 2. Only the vertical offset applies, because the columns are chosen
            // to fit the width.
            int x = (i % cols) * cell.cx;
            int y = (i / cols) * cell.cy - m_scrollY;
            RECT icon { x + (cell.cx - iconSize.cx) / 2, y + 2, x + (cell.cx + iconSize.cx) / 2,
                y + 2 + iconSize.cy };
            RECT label = LabelRectIcon(i, x, icon.bottom + 2, cell.cx);
            // A label that reaches below the cell extends the bounds, so that invalidation and hit
            // testing cover the whole text.
            RECT bounds { x, y, x + cell.cx,
                std::max(y + static_cast<int>(cell.cy), static_cast<int>(label.bottom)) };
            if (code == LVIR_ICON)
                return icon;
            if (code == LVIR_LABEL)
                return label;
            if (code == LVIR_SELECTBOUNDS) {
                RECT u;
                UnionRect(&u, &icon, &label);
                return u;
            }
            return bounds;
        }
        default: {
            int rows = RowsPerColumn();
            int w = ListColumnWidth();
            // Items run down a column before the next one starts: with 10 rows, width 80 and no
            // scrolling, item 23 is at x = 160 in row 3. Only the horizontal offset applies.
            int x = (i / rows) * w - m_scrollX;
            int y = (i % rows) * ItemHeight();
            RECT icon { x + 2, y, x + 2 + small, y + ItemHeight() };
            int labelW = TextWidthOf(m_items[static_cast<size_t>(i)].texts[0]) + 4;
            // The label is as wide as its text but stops 2 pixels short of the next column.
            RECT label { icon.right + (small ? 2 : 0), y,
                std::min(x + w - 2, static_cast<int>(icon.right) + 2 + labelW), y + ItemHeight() };
            if (code == LVIR_ICON)
                return icon;
            if (code == LVIR_LABEL)
                return label;
            if (code == LVIR_SELECTBOUNDS)
                return RECT { icon.left, y, label.right, label.bottom };
            return RECT { x, y, x + w, y + ItemHeight() };
        }
        }
    }

    // The label of an icon-view item: up to two lines, centred in the cell.
    RECT LabelRectIcon(int i, int cellX, int top, int cellW) const
    {
        // For a callback label this asks the parent, so merely computing a rectangle in icon view
        // can send a notification.
        std::string t = TextOf(i, 0);
        int maxW = cellW - 4;
        // In a cell 75 wide the label gets at most 71. A text of 40 gives a label 44 wide, 15
        // pixels from the cell edge; a text of 100 gives the full 71 and two lines.
        int w = std::min(maxW, TextWidthOf(t) + 4);
        int lines = TextWidthOf(t) + 4 > maxW ? 2 : 1;
        int left = cellX + (cellW - w) / 2;
        return RECT { left, top, left + w, top + lines * Face().height + 2 };
    }

    // The second argument is a column index, not a sub-item number, and must be a valid one except
    // that 0 is accepted without columns. Column 0 is handled apart and takes its left edge from
    // the row.
    RECT CellRect(int i, int sub) const
    {
        RECT row = ItemRect(i, LVIR_BOUNDS);
        if (sub == 0)
            return RECT { row.left, row.top, row.left + (m_columns.empty() ? 0 : m_columns[0].cx),
                row.bottom };
        int x = ColumnLeft(sub);
        return RECT { x, row.top, x + m_columns[static_cast<size_t>(sub)].cx, row.bottom };
    }

    // Returns the item under a client point, or -1. Both outputs are optional. A point outside the
    // client area gets only direction flags, which may combine, and the items are not searched at
    // all.
    int HitTest(POINT pt, UINT* flags, int* subItem) const
    {
        RECT rc = Client();
        UINT f = 0;
        if (pt.y < 0)
            f |= LVHT_ABOVE;
        if (pt.y >= rc.bottom)
            f |= LVHT_BELOW;
        if (pt.x < 0)
            f |= LVHT_TOLEFT;
        if (pt.x >= rc.right)
            f |= LVHT_TORIGHT;
        if (subItem)
            *subItem = 0;
        int found = -1;
        // Points on the header never match a row, because the header is drawn over the client area
        // of the same window.
        if (f == 0 && !(View() == LVS_REPORT && pt.y < HeaderHeight())) {
            for (int i = FirstPossible(); i < Count(); ++i) {
                RECT b = ItemRect(i, LVIR_BOUNDS);
                // Report rows go downwards, so nothing after the first row below the window can
                // match. Icon and list items have no such order and are all tried.
                if (View() == LVS_REPORT && b.top > rc.bottom)
                    break;
                if (!PtInRect(&b, pt))
                    continue;
                // Being inside the bounds is not enough. Icon or label must be hit; in report view
                // with full-row selection the rest of the row counts as label, and without it a
                // point right of the label is reported as LVHT_NOWHERE. Blank space in an icon or
                // list cell is no hit.
                RECT icon = ItemRect(i, LVIR_ICON);
                RECT label = ItemRect(i, LVIR_LABEL);
                if (PtInRect(&icon, pt))
                    f = LVHT_ONITEMICON;
                else if (PtInRect(&label, pt))
                    f = LVHT_ONITEMLABEL;
                else if (View() == LVS_REPORT && ((m_exStyle & LVS_EX_FULLROWSELECT) || pt.x >= label.right))
                    f = (m_exStyle & LVS_EX_FULLROWSELECT) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
                else
                    continue;
                // Runs for a point right of the label too, so the column can be set although the
                // item found is -1.
                if (subItem && View() == LVS_REPORT)
                    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
                        RECT cell = CellRect(i, c);
                        if (pt.x >= cell.left && pt.x < cell.right)
                            *subItem = c;
                    }
                found = f == LVHT_NOWHERE ? -1 : i;
                break;
            }
            if (found < 0 && f == 0)
                f = LVHT_NOWHERE;
        }
        if (flags)
            *flags = f;
        return found;
    }

    // The first item worth looking at when painting or hit testing. Only report view can skip
    // ahead, since its rows above m_top are all hidden.
    int FirstPossible() const { return View() == LVS_REPORT ? std::max(0, m_top) : 0; }

    // ---- scrolling ---------------------------------------------------------

    void Changed()
    {
        // Setting the scroll bars can resize the client area, and the WM_SIZE that follows leads
        // back here. The flag makes that inner call return, so it can't recurse.
        if (m_updating)
            return;
        m_updating = true;
        ClampScroll();
        UpdateScrollBars();
        // Clamped a second time because a bar that appeared or vanished has changed the client
        // size on which the limits depend.
        ClampScroll();
        m_updating = false;
        Invalidate();
    }

    void ClampScroll()
    {
        RECT rc = Client();
        switch (View()) {
        case LVS_REPORT:
            // The last full page may not scroll further: 100 rows with 20 per page limit m_top to
            // 80. A list that fits on one page is held at 0.
            m_top = std::clamp(m_top, 0, std::max(0, Count() - std::max(1, CountPerPage())));
            m_scrollX = std::clamp(m_scrollX, 0, std::max(0, ColumnsWidth() - static_cast<int>(rc.right)));
            break;
        case LVS_ICON: {
            // Rounded up so that a partly filled last row counts: 11 items in 5 columns make 3
            // rows.
            int rows = (Count() + IconColumns() - 1) / IconColumns();
            m_scrollY = std::clamp(m_scrollY, 0,
                std::max(0, rows * static_cast<int>(CellSize().cy) - static_cast<int>(rc.bottom)));
            break;
        }
        default: {
            int cols = (Count() + RowsPerColumn() - 1) / RowsPerColumn();
            m_scrollX = std::clamp(
                m_scrollX, 0, std::max(0, cols * ListColumnWidth() - static_cast<int>(rc.right)));
            break;
        }
        }
    }

    void SetBar(int bar, int max, int page, int pos)
    {
        // The offsets are still clamped and used under LVS_NOSCROLL; only the bars are left alone.
        if (Style() & LVS_NOSCROLL)
            return;
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // The range includes its upper end, so 100 units run from 0 to 99. A length of 0 gives the
        // range 0 to 0, which leaves nothing to scroll.
        si.nMax = std::max(0, max - 1);
        si.nPage = static_cast<UINT>(std::max(0, page));
        si.nPos = pos;
        SetScrollInfo(m_hwnd, bar, &si, TRUE);
    }

    void UpdateScrollBars()
    {
        RECT rc = Client();
        switch (View()) {
        case LVS_REPORT:
            // The vertical bar counts rows here, while the other bars count pixels. OnScroll must
            // read the positions back in the same units.
            SetBar(SB_VERT, Count(), CountPerPage(), m_top);
            SetBar(SB_HORZ, ColumnsWidth(), rc.right, m_scrollX);
            break;
        case LVS_ICON: {
            int rows = (Count() + IconColumns() - 1) / IconColumns();
            SetBar(SB_VERT, rows * CellSize().cy, rc.bottom, m_scrollY);
            SetBar(SB_HORZ, 0, 0, 0);
            break;
        }
        default: {
            int cols = (Count() + RowsPerColumn() - 1) / RowsPerColumn();
            SetBar(SB_HORZ, cols * ListColumnWidth(), rc.right, m_scrollX);
            SetBar(SB_VERT, 0, 0, 0);
            break;
        }
        }
    }

    // dx, dy in pixels (report rows: dy is rounded to whole rows).
    void ScrollBy(int dx, int dy)
    {
        switch (View()) {
        case LVS_REPORT: {
            // The division drops the remainder, and any smaller distance still moves one row. With
            // rows of 17, dy = 40 moves 2 rows and dy = -5 moves one row up.
            int rows = dy / ItemHeight();
            if (rows == 0 && dy != 0)
                rows = dy > 0 ? 1 : -1;
            m_top += rows;
            m_scrollX += dx;
            break;
        }
        case LVS_ICON:
            m_scrollY += dy;
            break;
        default:
            m_scrollX += dx;
            break;
        }
        // The offsets may have left their range by now. Changed() brings them back before anything
        // is drawn.
        Changed();
    }

    void OnScroll(int bar, UINT code)
    {
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(m_hwnd, bar, &si);
        // Marks the one bar whose position is a row index. It decides both the line step, 1
        // instead of a number of pixels, and the offset that receives the result.
        bool rows = View() == LVS_REPORT && bar == SB_VERT;
        int line = rows
            ? 1
            : (View() == LVS_ICON ? CellSize().cy / 3
                                  : (bar == SB_HORZ && View() != LVS_REPORT ? ListColumnWidth() : 16));
        // An empty result means that this scroll code asks for no movement.
        const std::optional<int> target = ScrollTarget(si, code, line);
        if (!target)
            return;
        const int pos = *target;
        if (rows)
            m_top = pos;
        else if (bar == SB_VERT)
            m_scrollY = pos;
        else
            m_scrollX = pos;
        Changed();
    }

    // Scrolls just far enough to show the item. An index out of range, such as the -1 of a click
    // on blank space, is ignored.
    void EnsureVisible(int i)
    {
        if (i < 0 || i >= Count())
            return;
        RECT rc = Client();
        switch (View()) {
        case LVS_REPORT: {
            // With 10 rows per page and m_top 0, item 14 gives m_top = 14 - 10 + 1 = 5, which
            // makes it the last full row.
            int per = std::max(1, CountPerPage());
            if (i < m_top)
                m_top = i;
            else if (i >= m_top + per)
                m_top = i - per + 1;
            break;
        }
        case LVS_ICON: {
            // An item past the bottom moves up by the part that is cut off, but never beyond its
            // own top: from 50 to 125 in a window of 100 scrolls by 25, while from 10 to 120 in a
            // window of 80 scrolls by 10, not 40.
            RECT r = ItemRect(i, LVIR_BOUNDS);
            if (r.top < 0)
                m_scrollY += r.top;
            else if (r.bottom > rc.bottom)
                m_scrollY += std::min(r.top, r.bottom - rc.bottom);
            break;
        }
        default: {
            RECT r = ItemRect(i, LVIR_BOUNDS);
            if (r.left < 0)
                m_scrollX += r.left;
            else if (r.right > rc.right)
                m_scrollX += std::min(r.left, r.right - rc.right);
            break;
        }
        }
        Changed();
    }

    void Invalidate() { InvalidateRect(m_hwnd, nullptr, FALSE); }

    void InvalidateItem(int i)
    {
        if (i < 0 || i >= Count())
            return;
        RECT r = ItemRect(i, LVIR_BOUNDS);
        // In report view the strip is extended to the window edge, so the area right of the last
        // column is repainted with the row.
        if (View() == LVS_REPORT)
            r.right = std::max(r.right, Client().right);
        InflateRect(&r, 1, 1);
        InvalidateRect(m_hwnd, &r, FALSE);
    }

    // ---- items ---------------------------------------------------------------

    std::string TextOf(int i, int sub) const
    {
        if (i < 0 || i >= Count() || sub < 0)
            return std::string();
        const LvItem& it = m_items[static_cast<size_t>(i)];
        if (sub < static_cast<int>(it.callback.size()) && it.callback[static_cast<size_t>(sub)]) {
            // The parent may either fill this buffer or point pszText at a string of its own. The
            // result is copied before returning, so neither has to outlive the call.
            char buf[512] = "";
            NMLVDISPINFO di {};
            di.hdr.code = LVN_GETDISPINFO;
            di.item.mask = LVIF_TEXT;
            di.item.iItem = i;
            di.item.iSubItem = sub;
            di.item.lParam = it.param;
            di.item.pszText = buf;
            di.item.cchTextMax = sizeof buf;
            NotifyParentNm(m_hwnd, &di.hdr);
            return di.item.pszText ? std::string(di.item.pszText) : std::string();
        }
        return sub < static_cast<int>(it.texts.size()) ? it.texts[static_cast<size_t>(sub)] : std::string();
    }

    // Truncates to the buffer and always terminates what it writes: "Report" into a buffer of 5
    // becomes "Repo" and returns 4. A null buffer or a size of 0 or less writes nothing.
    static LRESULT CopyOut(const std::string& t, char* buf, int max)
    {
        if (buf == nullptr || max <= 0)
            return 0;
        size_t n = std::min(t.size(), static_cast<size_t>(max - 1));
        std::memcpy(buf, t.data(), n);
        buf[n] = '\0';
        return static_cast<LRESULT>(n);
    }

    static void SetText(LvItem& it, int sub, const char* text)
    {
        if (sub < 0)
            return;
        // Both vectors grow together. Setting sub-item 3 of an item that has only a label creates
        // empty texts for 1 and 2 as well.
        if (static_cast<int>(it.texts.size()) <= sub) {
            it.texts.resize(static_cast<size_t>(sub) + 1);
            it.callback.resize(static_cast<size_t>(sub) + 1);
        }
        // LPSTR_TEXTCALLBACK is a marker value, not the address of a string, so it has to be
        // recognised before the pointer is read.
        bool cb = text == LPSTR_TEXTCALLBACK;
        it.callback[static_cast<size_t>(sub)] = cb;
        it.texts[static_cast<size_t>(sub)] = (cb || text == nullptr) ? std::string() : std::string(text);
    }

    // Relies on the items being in order already and walks past equal labels, so a new item
    // follows its equals: adding "c" to "a", "c", "c", "d" gives position 3. Case is ignored.
    int SortedPosition(const std::string& text) const
    {
        bool descending = (Style() & LVS_SORTDESCENDING) != 0;
        int i = 0;
        while (i < Count()) {
            int c = strcasecmp(m_items[static_cast<size_t>(i)].texts[0].c_str(), text.c_str());
            if (descending ? c < 0 : c > 0)
                break;
            ++i;
        }
        return i;
    }

    int InsertItem(const LVITEM* in)
    {
        // Only the item itself can be inserted. Further texts are set afterwards with
        // LVM_SETITEMTEXT or LVM_SETITEM.
        if (in == nullptr || in->iSubItem != 0)
            return -1;
        LvItem it;
        it.texts.resize(1);
        it.callback.resize(1);
        if (in->mask & LVIF_TEXT)
            SetText(it, 0, in->pszText);
        if (in->mask & LVIF_IMAGE)
            it.image = in->iImage;
        if (in->mask & LVIF_PARAM)
            it.param = in->lParam;
        if (in->mask & LVIF_INDENT)
            it.indent = in->iIndent;
        int at = std::clamp(in->iItem, 0, Count());
        // A sort style overrides the requested position, so callers must use the returned index
        // and not the one they passed.
        if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING))
            at = SortedPosition(it.texts[0]);
        m_items.insert(m_items.begin() + at, it);
        // Keeps the mark on the same item: with the mark at 4, an insertion at 2 moves it to 5.
        if (m_mark >= at)
            ++m_mark;
        // Sent once the item is in the list, so the parent can already query it by this index.
        NMLISTVIEW nm {};
        nm.hdr.code = LVN_INSERTITEM;
        nm.iItem = at;
        nm.lParam = it.param;
        NotifyParentNm(m_hwnd, &nm.hdr);
        // The item is stored without any state, which is then applied through SetState. That way
        // the notifications are sent and the limits on selected and focused items hold for new
        // items too.
        if ((in->mask & LVIF_STATE) && in->stateMask != 0)
            SetState(at, in->state, in->stateMask);
        Changed();
        return at;
    }

    BOOL DeleteItem(int i)
    {
        if (i < 0 || i >= Count())
            return FALSE;
        // Sent while the item still exists, so the parent can read it and free whatever its param
        // refers to.
        NMLISTVIEW nm {};
        nm.hdr.code = LVN_DELETEITEM;
        nm.iItem = i;
        nm.lParam = m_items[static_cast<size_t>(i)].param;
        NotifyParentNm(m_hwnd, &nm.hdr);
        // The handler may itself have removed items, so the index is checked again before erasing.
        if (i >= Count())
            return FALSE;
        m_items.erase(m_items.begin() + i);
        // A deleted mark is gone, and one further down moves up by one to stay on its item.
        if (m_mark == i)
            m_mark = -1;
        else if (m_mark > i)
            --m_mark;
        Changed();
        return TRUE;
    }

    BOOL DeleteAll()
    {
        NMLISTVIEW nm {};
        nm.hdr.code = LVN_DELETEALLITEMS;
        nm.iItem = -1;
        // The parent answers TRUE when it wants no LVN_DELETEITEM per item.
        if (!NotifyParentNm(m_hwnd, &nm.hdr)) {
            // The items stay in place until all notifications are out, so the index in each one is
            // valid while the parent handles it.
            for (int i = 0; i < Count(); ++i) {
                NMLISTVIEW one {};
                one.hdr.code = LVN_DELETEITEM;
                one.iItem = i;
                one.lParam = m_items[static_cast<size_t>(i)].param;
                NotifyParentNm(m_hwnd, &one.hdr);
            }
        }
        m_items.clear();
        m_mark = -1;
        // The offsets go back to the start because they referred to items that no longer exist.
        m_top = m_scrollX = m_scrollY = 0;
        Changed();
        return TRUE;
    }

    BOOL GetItem(LVITEM* out) const
    {
        if (out == nullptr || out->iItem < 0 || out->iItem >= Count())
            return FALSE;
        const LvItem& it = m_items[static_cast<size_t>(out->iItem)];
        if (out->mask & LVIF_TEXT)
            CopyOut(TextOf(out->iItem, out->iSubItem), out->pszText, out->cchTextMax);
        if (out->mask & LVIF_IMAGE)
            out->iImage = it.image;
        if (out->mask & LVIF_PARAM)
            out->lParam = it.param;
        // Only the bits named in stateMask are returned, so the caller has to fill that in as well
        // as the mask.
        if (out->mask & LVIF_STATE)
            out->state = it.state & out->stateMask;
        if (out->mask & LVIF_INDENT)
            out->iIndent = it.indent;
        return TRUE;
    }

    BOOL SetItem(const LVITEM* in)
    {
        if (in == nullptr || in->iItem < 0 || in->iItem >= Count())
            return FALSE;
        LvItem& it = m_items[static_cast<size_t>(in->iItem)];
        if (in->mask & LVIF_TEXT)
            SetText(it, in->iSubItem, in->pszText);
        // Image, param and indent belong to the whole item, so they are taken only from a request
        // for sub-item 0. For other sub-items those mask bits are ignored.
        if (in->iSubItem == 0) {
            if (in->mask & LVIF_IMAGE)
                it.image = in->iImage;
            if (in->mask & LVIF_PARAM)
                it.param = in->lParam;
            if (in->mask & LVIF_INDENT)
                it.indent = in->iIndent;
        }
        // State comes last because it notifies the parent, whose handler may insert or delete
        // items. The reference taken above is not used after this point.
        if (in->mask & LVIF_STATE)
            SetState(in->iItem, in->state, in->stateMask);
        InvalidateItem(in->iItem);
        return TRUE;
    }

    // Changes the state of one item (or of all with -1), with
    // LVN_ITEMCHANGING (which the parent may refuse) and LVN_ITEMCHANGED.
    BOOL SetState(int i, UINT state, UINT mask)
    {
        if (i == -1) {
            for (int k = 0; k < Count(); ++k)
                SetOne(k, state, mask);
            return TRUE;
        }
        if (i < 0 || i >= Count())
            return FALSE;
        SetOne(i, state, mask);
        return TRUE;
    }

    // Changes only the bits in mask: an item that is selected and asked to become focused with
    // mask LVIS_FOCUSED ends up with both. All changes of selection and focus, by message, mouse
    // or key, come through here.
    void SetOne(int i, UINT state, UINT mask)
    {
        if (i < 0 || i >= Count())
            return;
        UINT old = m_items[static_cast<size_t>(i)].state;
        UINT now = (old & ~mask) | (state & mask);
        // No notification is sent when nothing changes, which lets callers such as SelectRange go
        // over all items freely.
        if (now == old)
            return;
        NMLISTVIEW nm {};
        nm.hdr.code = LVN_ITEMCHANGING;
        nm.iItem = i;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = m_items[static_cast<size_t>(i)].param;
        // A nonzero answer refuses the change. It is asked before other items are touched, so a
        // refused selection leaves the old one standing.
        if (NotifyParentNm(m_hwnd, &nm.hdr))
            return;
        // The handler may have shortened the list.
        if (i >= Count())
            return;
        // One focused item; one selected item in a single-selection list.
        if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
            for (int k = 0; k < Count(); ++k)
                if (k != i && (m_items[static_cast<size_t>(k)].state & LVIS_FOCUSED))
                    SetOne(k, 0, LVIS_FOCUSED);
        // The other items lose the bit first, each with notifications of its own. Those inner
        // calls only clear a bit, so they don't lead to further ones.
        if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
            for (int k = 0; k < Count(); ++k)
                if (k != i && (m_items[static_cast<size_t>(k)].state & LVIS_SELECTED))
                    SetOne(k, 0, LVIS_SELECTED);
        m_items[static_cast<size_t>(i)].state = now;
        // Reuses the record, so the parent sees the same old and new state in both notifications.
        // By now the new state is stored and can be queried.
        nm.hdr.code = LVN_ITEMCHANGED;
        NotifyParentNm(m_hwnd, &nm.hdr);
        InvalidateItem(i);
    }

    int NextItem(int start, UINT flags) const
    {
        // All requested states must be present together. With none requested every item matches,
        // which allows a plain walk through the list.
        UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
        auto matches = [&](int i) {
            UINT s = m_items[static_cast<size_t>(i)].state;
            return ((want & LVNI_SELECTED) == 0 || (s & LVIS_SELECTED))
                && ((want & LVNI_FOCUSED) == 0 || (s & LVIS_FOCUSED))
                && ((want & LVNI_CUT) == 0 || (s & LVIS_CUT))
                && ((want & LVNI_DROPHILITED) == 0 || (s & LVIS_DROPHILITED));
        };
        // The direction becomes an index step that follows the layout. In icon view the item below
        // is one grid row on; in list view the item to the right is one column height on. Report
        // view has no sideways neighbours, so the step is 0 and the search fails.
        int step = 1;
        if (flags & LVNI_ABOVE)
            step = View() == LVS_ICON ? -IconColumns() : -1;
        else if (flags & LVNI_BELOW)
            step = View() == LVS_ICON ? IconColumns() : 1;
        else if (flags & LVNI_TOLEFT)
            step = View() == LVS_ICON ? -1 : (View() == LVS_LIST ? -RowsPerColumn() : 0);
        else if (flags & LVNI_TORIGHT)
            step = View() == LVS_ICON ? 1 : (View() == LVS_LIST ? RowsPerColumn() : 0);
        if (step == 0)
            return -1;
        // The start item itself is not tested, and -1 with a forward step begins at item 0.
        // Looking below item 7 in a grid of 5 columns tries 12, 17 and so on.
        for (int i = start < 0 && step > 0 ? 0 : start + step; i >= 0 && i < Count(); i += step)
            if (matches(i))
                return i;
        return -1;
    }

    int FindItem(int start, const LVFINDINFO* f) const
    {
        if (f == nullptr || Count() == 0)
            return -1;
        int n = Count();
        int first = start < 0 ? 0 : start + 1;
        // Begins after start and, without wrapping, stops at the end: start 7 of 10 looks at 8 and
        // 9. With LVFI_WRAP all items are tried, the start item last.
        int span = (f->flags & LVFI_WRAP) ? n : n - std::min(first, n);
        for (int k = 0; k < span; ++k) {
            int i = (first + k) % n;
            const LvItem& it = m_items[static_cast<size_t>(i)];
            // A search by param ignores any text given as well, so no parent is asked for callback
            // texts.
            if (f->flags & LVFI_PARAM) {
                if (it.param == f->lParam)
                    return i;
                continue;
            }
            if ((f->flags & (LVFI_STRING | LVFI_PARTIAL)) && f->psz != nullptr) {
                std::string t = TextOf(i, 0);
                if (f->flags & LVFI_PARTIAL) {
                    // The length of the searched text limits the comparison, so "re" finds
                    // "Report". Case is ignored in both kinds of text search.
                    if (strncasecmp(t.c_str(), f->psz, std::strlen(f->psz)) == 0)
                        return i;
                } else if (strcasecmp(t.c_str(), f->psz) == 0) {
                    return i;
                }
            }
        }
        return -1;
    }

    BOOL SortItems(PFNLVCOMPARE compare, LPARAM data)
    {
        if (compare == nullptr)
            return FALSE;
        // The items carry their states; the selection mark (the entry a
        // Shift range starts from, and the one a tap marked) goes with its
        // item too rather than staying on a position.
        std::vector<size_t> order(m_items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indices and not the items, because the comparison reads the params through
        // m_items, which must stay untouched until the order is settled. Items that compare equal
        // keep their order.
        std::stable_sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return compare(m_items[a].param, m_items[b].param, data) < 0; });
        // A copy is needed because m_mark is overwritten inside the loop. With mark 0 and order 2,
        // 0, 1 the new mark is 1.
        const int mark = m_mark;
        std::vector<LvItem> sorted;
        sorted.reserve(m_items.size());
        for (size_t i = 0; i < order.size(); ++i) {
            sorted.push_back(std::move(m_items[order[i]]));
            if (mark >= 0 && order[i] == static_cast<size_t>(mark))
                m_mark = static_cast<int>(i);
        }
        m_items = std::move(sorted);
        // The number of items and the column widths are unchanged, so the scroll limits stay valid
        // and a repaint is enough.
        Invalidate();
        return TRUE;
    }

    // ---- columns -------------------------------------------------------------

    int InsertColumn(int at, const LVCOLUMN* in)
    {
        if (in == nullptr)
            return -1;
        LvColumn c;
        if (in->mask & LVCF_TEXT)
            c.text = in->pszText ? in->pszText : "";
        if (in->mask & LVCF_FMT)
            c.fmt = in->fmt;
        if (in->mask & LVCF_WIDTH)
            c.cx = in->cx;
        // Without LVCF_SUBITEM the column shows the sub-item with the number of the requested
        // position.
        c.subItem = (in->mask & LVCF_SUBITEM) ? in->iSubItem : at;
        at = std::clamp(at, 0, static_cast<int>(m_columns.size()));
        // The first column is always left-aligned.
        if (at == 0)
            c.fmt = LVCFMT_LEFT;
        m_columns.insert(m_columns.begin() + at, c);
        Changed();
        return at;
    }

    BOOL GetColumn(int at, LVCOLUMN* out) const
    {
        if (out == nullptr || at < 0 || at >= static_cast<int>(m_columns.size()))
            return FALSE;
        const LvColumn& c = m_columns[static_cast<size_t>(at)];
        if (out->mask & LVCF_TEXT)
            CopyOut(c.text, out->pszText, out->cchTextMax);
        if (out->mask & LVCF_FMT)
            out->fmt = c.fmt;
        if (out->mask & LVCF_WIDTH)
            out->cx = c.cx;
        if (out->mask & LVCF_SUBITEM)
            out->iSubItem = c.subItem;
        // Columns are always shown in index order, so the display order is the index itself.
        if (out->mask & LVCF_ORDER)
            out->iOrder = at;
        return TRUE;
    }

    BOOL SetColumn(int at, const LVCOLUMN* in)
    {
        if (in == nullptr || at < 0 || at >= static_cast<int>(m_columns.size()))
            return FALSE;
        LvColumn& c = m_columns[static_cast<size_t>(at)];
        if (in->mask & LVCF_TEXT)
            c.text = in->pszText ? in->pszText : "";
        // Alignment of column 0 is ignored here to keep the rule that InsertColumn applies.
        if ((in->mask & LVCF_FMT) && at != 0)
            c.fmt = in->fmt;
        if (in->mask & LVCF_WIDTH)
            c.cx = in->cx;
        if (in->mask & LVCF_SUBITEM)
            c.subItem = in->iSubItem;
        Changed();
        return TRUE;
    }

    BOOL SetColumnWidth(int at, int width)
    {
        // In list view all columns share one width, so the column index is not looked at.
        if (View() == LVS_LIST) {
            m_listColumnWidth = std::max(1, width);
            Changed();
            return TRUE;
        }
        if (View() != LVS_REPORT || at < 0 || at >= static_cast<int>(m_columns.size()))
            return FALSE;
        LvColumn& c = m_columns[static_cast<size_t>(at)];
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
            // Fits the widest text plus 12 pixels, and in column 0 also the icon plus 4: a text of
            // 80 with a 16-pixel icon gives 112. Callback texts are fetched from the parent for
            // this.
            int w = 0;
            int icon = (at == 0 && m_small) ? ImageSize(m_small, 16).cx + 4 : 0;
            for (int i = 0; i < Count(); ++i)
                w = std::max(w, TextWidthOf(TextOf(i, c.subItem)) + 12 + icon);
            if (width == LVSCW_AUTOSIZE_USEHEADER) {
                w = std::max(w, TextWidthOf(c.text) + 12);
                // The last column fills what is left of the window.
                if (at == static_cast<int>(m_columns.size()) - 1) {
                    // ColumnLeft has the scroll offset subtracted, and adding it back gives the
                    // sum of the widths before this column. With 160 pixels before it in a window
                    // of 300, the last column gets at least 140.
                    int left = ColumnLeft(at) + m_scrollX;
                    w = std::max(w, static_cast<int>(Client().right) - left);
                }
            }
            c.cx = w;
        } else {
            // A width of 0 is allowed and hides the column.
            c.cx = std::max(0, width);
        }
        Changed();
        return TRUE;
    }

    HIMAGELIST ListOfKind(int kind) const
    {
        return kind == LVSIL_NORMAL ? m_normal
            : kind == LVSIL_SMALL   ? m_small
            : kind == LVSIL_STATE   ? m_state
                                    : nullptr;
    }

    // The writable counterpart of ListOfKind. Both must map the kinds alike, or a list would be
    // stored in one place and read from another.
    HIMAGELIST* SlotOfKind(int kind)
    {
        return kind == LVSIL_NORMAL ? &m_normal
            : kind == LVSIL_SMALL   ? &m_small
            : kind == LVSIL_STATE   ? &m_state
                                    : nullptr;
    }

    // ---- mouse and keys --------------------------------------------------------

    void Activate(UINT code, int item, int sub, POINT pt)
    {
        NMITEMACTIVATE nm {};
        nm.hdr.code = code;
        nm.iItem = item;
        nm.iSubItem = sub;
        nm.ptAction = pt;
        // Clicks on blank space are reported too, with item -1 and a param of 0. The upper check
        // covers an index that a previous handler has made invalid by removing items.
        nm.lParam = item >= 0 && item < Count() ? m_items[static_cast<size_t>(item)].param : 0;
        if (GetKeyState(VK_SHIFT) < 0)
            nm.uKeyFlags |= 0x0004;
        if (GetKeyState(VK_CONTROL) < 0)
            nm.uKeyFlags |= 0x0001;
        NotifyParentNm(m_hwnd, &nm.hdr);
    }

    // With -1 it clears the selection and leaves the focus where it is. The others are deselected
    // first, so the parent hears of the losses before the new selection.
    void SelectOnly(int i)
    {
        for (int k = 0; k < Count(); ++k)
            if (k != i && (m_items[static_cast<size_t>(k)].state & LVIS_SELECTED))
                SetOne(k, 0, LVIS_SELECTED);
        if (i >= 0)
            SetOne(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    // The ends may come in either order: 7 and 3 select items 3 to 7. Everything outside is
    // deselected, but focus is not touched.
    void SelectRange(int a, int b)
    {
        int lo = std::min(a, b), hi = std::max(a, b);
        for (int k = 0; k < Count(); ++k)
            SetOne(k, (k >= lo && k <= hi) ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }

    void ClickSelect(int i, WPARAM keys)
    {
        bool multi = !(Style() & LVS_SINGLESEL);
        // A click on blank space clears the selection unless Ctrl or Shift is held, so that a
        // missed click while extending does not lose it.
        if (i < 0) {
            if (!(keys & (MK_CONTROL | MK_SHIFT)))
                SelectOnly(-1);
            return;
        }
        // The mark is left alone, so repeated Shift clicks all measure from the same item. Without
        // a mark the click is handled like one without Shift.
        if (multi && (keys & MK_SHIFT) && m_mark >= 0) {
            SelectRange(m_mark, i);
            SetOne(i, LVIS_FOCUSED, LVIS_FOCUSED);
            return;
        }
        // Toggles this item alone, gives it the focus and makes it the start of the next range.
        if (multi && (keys & MK_CONTROL)) {
            UINT s = m_items[static_cast<size_t>(i)].state;
            SetOne(i, ((s & LVIS_SELECTED) ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_mark = i;
            return;
        }
        SelectOnly(i);
        m_mark = i;
    }

    void MouseDown(UINT msg, WPARAM keys, POINT pt)
    {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        // Taking the focus runs handlers in the parent and in other windows, which may have
        // destroyed this one.
        if (!IsWindow(m_hwnd))
            return;
        if (View() == LVS_REPORT && pt.y < HeaderHeight()) {
            // The control does not sort by itself; it only reports the column clicked, and the
            // parent decides what to do with it.
            if (msg == WM_LBUTTONDOWN && !(Style() & LVS_NOSORTHEADER)) {
                for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
                    int x = ColumnLeft(c);
                    if (pt.x >= x && pt.x < x + m_columns[static_cast<size_t>(c)].cx) {
                        NMLISTVIEW nm {};
                        nm.hdr.code = LVN_COLUMNCLICK;
                        nm.iItem = -1;
                        nm.iSubItem = c;
                        NotifyParentNm(m_hwnd, &nm.hdr);
                        break;
                    }
                }
            }
            return;
        }
        int sub = 0;
        UINT flags = 0;
        int i = HitTest(pt, &flags, &sub);
        bool dbl = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
        bool right = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK;
        if (!dbl) {
            // A right click on an item that is already selected moves only the focus, so a
            // selection of several items survives it.
            if (right && i >= 0 && (m_items[static_cast<size_t>(i)].state & LVIS_SELECTED))
                SetOne(i, LVIS_FOCUSED, LVIS_FOCUSED);
            else
                ClickSelect(i, keys);
            EnsureVisible(i);
            // Remembered so that MouseUp reports a click only when the same button went down on
            // the list. Presses on the header return earlier and leave it unset.
            m_pressed = right ? 2 : 1;
            return;
        }
        // The double-click branch does not set m_pressed, so the release that follows sends no
        // extra click notification.
        Activate(right ? NM_RDBLCLK : NM_DBLCLK, i, sub, pt);
        // The handler of the first notification may have closed the window, so this is checked
        // before the second.
        if (!right && i >= 0 && IsWindow(m_hwnd))
            Activate(LVN_ITEMACTIVATE, i, sub, pt);
    }

    void MouseUp(UINT msg, WPARAM, POINT pt)
    {
        int pressed = m_pressed;
        m_pressed = 0;
        // The button was pressed elsewhere, on the header, or as part of a double click, and its
        // release is not a click here.
        if ((msg == WM_LBUTTONUP && pressed != 1) || (msg == WM_RBUTTONUP && pressed != 2))
            return;
        int sub = 0;
        UINT flags = 0;
        // The item is looked up at the point of release, so after a drag it can differ from the
        // one that was pressed.
        int i = HitTest(pt, &flags, &sub);
        Activate(msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, i, sub, pt);
    }

    int FocusedItem() const
    {
        for (int i = 0; i < Count(); ++i)
            if (m_items[static_cast<size_t>(i)].state & LVIS_FOCUSED)
                return i;
        return -1;
    }

    void MoveTo(int i)
    {
        if (Count() == 0)
            return;
        // Callers may pass positions beyond either end, and the move then stops at the first or
        // last item.
        i = std::clamp(i, 0, Count() - 1);
        bool multi = !(Style() & LVS_SINGLESEL);
        if (multi && GetKeyState(VK_SHIFT) < 0 && m_mark >= 0) {
            SelectRange(m_mark, i);
            SetOne(i, LVIS_FOCUSED, LVIS_FOCUSED);
        } else if (multi && GetKeyState(VK_CONTROL) < 0) {
            // With Ctrl held only the focus moves, so the user can walk to an item and toggle it
            // with Space without losing the selection.
            SetOne(i, LVIS_FOCUSED, LVIS_FOCUSED);
        } else {
            SelectOnly(i);
            m_mark = i;
        }
        EnsureVisible(i);
    }

    void KeyDown(UINT vk)
    {
        NMLVKEYDOWN kd {};
        kd.hdr.code = LVN_KEYDOWN;
        kd.wVKey = static_cast<WORD>(vk);
        // The parent hears of the key before it takes effect. The focused item is looked up
        // afterwards, because the handler may have changed it.
        NotifyParentNm(m_hwnd, &kd.hdr);
        if (!IsWindow(m_hwnd))
            return;
        int cur = FocusedItem();
        int per = std::max(1, CountPerPage());
        // How far sideways or vertical moves jump across the layout. It is 0 in report view, where
        // Left and Right scroll by 16 pixels instead of changing the item.
        int across = View() == LVS_ICON ? IconColumns() : (View() == LVS_LIST ? RowsPerColumn() : 0);
        switch (vk) {
        case VK_UP:
            MoveTo(cur < 0 ? 0 : cur - (View() == LVS_ICON ? across : 1));
            break;
        case VK_DOWN:
            MoveTo(cur < 0 ? 0 : cur + (View() == LVS_ICON ? across : 1));
            break;
        case VK_LEFT:
            if (across > 0)
                MoveTo(cur < 0 ? 0 : cur - (View() == LVS_ICON ? 1 : across));
            else
                ScrollBy(-16, 0);
            break;
        case VK_RIGHT:
            if (across > 0)
                MoveTo(cur < 0 ? 0 : cur + (View() == LVS_ICON ? 1 : across));
            else
                ScrollBy(16, 0);
            break;
        case VK_HOME:
            MoveTo(0);
            break;
        case VK_END:
            MoveTo(Count() - 1);
            break;
        case VK_PRIOR:
            // Keeps one row in common with the previous page: from item 25 with 10 rows, Page Up
            // goes to 16 and Page Down to 34. In icon view the page is the whole list, so these
            // keys go to its ends.
            MoveTo(cur - per + 1);
            break;
        case VK_NEXT:
            MoveTo(cur + per - 1);
            break;
        case VK_SPACE:
            // Ctrl+Space toggles in a multiple-selection list, while plain Space can only select.
            // Neither moves the selection mark.
            if (cur >= 0 && GetKeyState(VK_CONTROL) < 0 && !(Style() & LVS_SINGLESEL)) {
                UINT s = m_items[static_cast<size_t>(cur)].state;
                SetOne(cur, (s & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            } else if (cur >= 0) {
                SetOne(cur, LVIS_SELECTED, LVIS_SELECTED);
            }
            break;
        case VK_RETURN: {
            NMHDR hdr {};
            hdr.code = NM_RETURN;
            NotifyParentNm(m_hwnd, &hdr);
            if (cur >= 0 && IsWindow(m_hwnd))
                Activate(LVN_ITEMACTIVATE, cur, 0, POINT {});
            break;
        }
        default:
            break;
        }
    }

    void TypeAhead(char c)
    {
        if (static_cast<unsigned char>(c) < 32 || Count() == 0)
            return;
        uint64_t now = NowMs();
        // A pause of more than a second starts a new prefix. Otherwise the character is added to
        // what was typed before.
        if (now - m_typedAt > 1000)
            m_typed.clear();
        m_typedAt = now;
        m_typed += c;
        int start = FocusedItem();
        // A repeated first letter steps to the next match; a longer prefix
        // searches from the current item.
        bool repeat = m_typed.size() > 1 && std::all_of(m_typed.begin(), m_typed.end(), [&](char k) {
            return std::tolower(k) == std::tolower(m_typed[0]);
        });
        std::string key = repeat ? m_typed.substr(0, 1) : m_typed;
        // With item 4 focused, "b" starts at 5, whereas "br" starts at 4 again so that the item
        // found for "b" can still match. Without focus the search starts at item 0.
        int from = (m_typed.size() == 1 || repeat) ? start + 1 : std::max(0, start);
        for (int k = 0; k < Count(); ++k) {
            // Wraps round the end, so every item is tried once.
            int i = (from + k) % Count();
            std::string t = TextOf(i, 0);
            if (strncasecmp(t.c_str(), key.c_str(), key.size()) == 0) {
                MoveTo(i);
                return;
            }
        }
    }

    // ---- painting ----------------------------------------------------------------

    void Paint(HDC dc)
    {
        RECT rc = Client();
        bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
        COLORREF bk = m_bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : m_bk;
        // The whole client area is filled because WM_ERASEBKGND does nothing. A disabled control
        // takes the button face colour instead of its own background.
        FillSolid(dc, rc, enabled ? bk : GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldFont = SelectControlFont(m_hwnd, dc);
        SetBkMode(dc, TRANSPARENT);
        bool focused = HasFocus(m_hwnd);
        // Without focus the selection is hidden, unless LVS_SHOWSELALWAYS keeps it visible in the
        // paler colours chosen in PaintItem.
        bool showSel = focused || (Style() & LVS_SHOWSELALWAYS);
        int header = HeaderHeight();
        for (int i = FirstPossible(); i < Count(); ++i) {
            RECT b = ItemRect(i, LVIR_BOUNDS);
            // Report rows only go downwards, so painting can stop here. In the other views a later
            // item may still be visible, and hidden ones are only skipped below.
            if (View() == LVS_REPORT && b.top >= rc.bottom)
                break;
            if (b.bottom <= header || b.right <= 0 || b.left >= rc.right || b.top >= rc.bottom)
                continue;
            PaintItem(dc, i, enabled, focused, showSel);
        }
        if (View() == LVS_REPORT && (m_exStyle & LVS_EX_GRIDLINES)) {
            COLORREF grid = GetSysColor(COLOR_BTNFACE);
            int h = ItemHeight();
            // Lines run on the last pixel of each row, and on below the last item: a header of 20
            // and rows of 17 give 36, 53 and so on.
            for (int y = header + h - 1; y < rc.bottom; y += h)
                DrawLineColor(
                    dc, 0, y, std::min(static_cast<int>(rc.right), ColumnsWidth() - m_scrollX), y, grid);
            // Counts from 1 up to the number of columns, so that each line falls on the last pixel
            // of the column before it, the last column included.
            for (int c = 1; c <= static_cast<int>(m_columns.size()); ++c) {
                int x = ColumnLeft(c) - 1;
                DrawLineColor(dc, x, header, x, rc.bottom, grid);
            }
        }
        // Painted after rows and grid so that it covers anything reaching into its strip.
        if (header > 0)
            PaintHeader(dc, rc, header);
        SelectObject(dc, oldFont);
    }

    void PaintItem(HDC dc, int i, bool enabled, bool focused, bool showSel)
    {
        const LvItem& it = m_items[static_cast<size_t>(i)];
        bool selected = (it.state & LVIS_SELECTED) && showSel;
        COLORREF textColor = m_text == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
        if (!enabled)
            textColor = GetSysColor(COLOR_GRAYTEXT);
        COLORREF selBack = focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
        COLORREF selText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
        RECT icon = ItemRect(i, LVIR_ICON);
        RECT label = ItemRect(i, LVIR_LABEL);
        HIMAGELIST images = View() == LVS_ICON ? m_normal : m_small;
        if (images != nullptr && it.image >= 0)
            ImageList_Draw(images, it.image, dc, icon.left,
                icon.top + (icon.bottom - icon.top - ImageSize(images, 16).cy) / 2,
                ILD_TRANSPARENT | (selected && focused ? ILD_BLEND50 : 0));
        std::string text = TextOf(i, 0);
        if (View() == LVS_ICON) {
            if (selected)
                FillSolid(dc, label, selBack);
            SetTextColor(dc, selected ? selText : textColor);
            RECT tr = label;
            InflateRect(&tr, -2, -1);
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_EDITCONTROL);
            if (focused && (it.state & LVIS_FOCUSED))
                DrawFocusRect(dc, &label);
            return;
        }
        // Serves twice: it is filled when the item is selected and outlined when it has the focus.
        RECT selRect = ItemRect(i, LVIR_SELECTBOUNDS);
        if (View() == LVS_REPORT && !(m_exStyle & LVS_EX_FULLROWSELECT)) {
            // Without full-row selection only the label is highlighted.
            int w = TextWidthOf(text) + 6;
            selRect = RECT { label.left, label.top,
                std::min(static_cast<int>(label.right), static_cast<int>(label.left) + w), label.bottom };
        } else if (View() != LVS_REPORT) {
            selRect = label;
        }
        if (selected)
            FillSolid(dc, selRect, selBack);
        // Draws one line of text with an ellipsis when it doesn't fit. The highlighted flag only
        // picks the text colour; the background must have been filled before.
        auto drawCell = [&](const std::string& t, RECT r, int fmt, bool highlighted) {
            SetTextColor(dc, highlighted ? selText : textColor);
            InflateRect(&r, -2, 0);
            UINT align = (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT
                : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER       ? DT_CENTER
                                                                    : DT_LEFT;
            DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r,
                align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        };
        drawCell(text, label, LVCFMT_LEFT, selected);
        if (View() == LVS_REPORT) {
            // Without full-row selection the other columns keep the normal text colour, since no
            // highlight is drawn behind them.
            bool full = selected && (m_exStyle & LVS_EX_FULLROWSELECT);
            // Column 0 has already been drawn as the label, so the loop starts at 1.
            for (int c = 1; c < static_cast<int>(m_columns.size()); ++c) {
                const LvColumn& col = m_columns[static_cast<size_t>(c)];
                RECT cell = CellRect(i, c);
                // These 4 pixels and the 2 in drawCell make 6, the same inset as the header text,
                // so cells line up with their captions.
                InflateRect(&cell, -4, 0);
                drawCell(TextOf(i, col.subItem), cell, col.fmt, full);
            }
        }
        if (focused && (it.state & LVIS_FOCUSED))
            DrawFocusRect(dc, &selRect);
    }

    void PaintHeader(HDC dc, const RECT& rc, int header)
    {
        RECT bar { 0, 0, rc.right, header };
        FillSolid(dc, bar, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
            const LvColumn& col = m_columns[static_cast<size_t>(c)];
            int x = ColumnLeft(c);
            RECT cell { x, 0, x + col.cx, header };
            if (cell.right <= 0 || cell.left >= rc.right)
                continue;
            DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT | BF_SOFT);
            RECT tr = cell;
            InflateRect(&tr, -6, 0);
            UINT align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT
                : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER       ? DT_CENTER
                                                                        : DT_LEFT;
            DrawText(dc, col.text.c_str(), static_cast<int>(col.text.size()), &tr,
                align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        // The strip right of the last column gets a raised edge of its own, so the header looks
        // continuous up to the window edge.
        int end = ColumnLeft(static_cast<int>(m_columns.size()));
        if (end < rc.right) {
            RECT rest { end, 0, rc.right, header };
            DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
    }

    HWND m_hwnd = nullptr;
    std::vector<LvItem> m_items;
    std::vector<LvColumn> m_columns;
    HIMAGELIST m_normal = nullptr;
    HIMAGELIST m_small = nullptr;
    HIMAGELIST m_state = nullptr;
    // CLR_NONE stands for the system colour, which is looked up when painting.
    COLORREF m_bk = CLR_NONE;
    COLORREF m_text = CLR_NONE;
    COLORREF m_textBk = CLR_NONE;
    DWORD m_exStyle = 0;
    // The item a Shift range starts from, or -1 for none. Insertion, deletion and sorting adjust
    // it so that it follows its item.
    int m_mark = -1;
    // The first visible row, used only in report view. The two offsets below are in pixels:
    // m_scrollX for report and list view, m_scrollY for icon view.
    int m_top = 0;
    int m_scrollX = 0;
    int m_scrollY = 0;
    // 0 means not set, and ListColumnWidth then measures the labels.
    int m_listColumnWidth = 0;
    int m_spacingX = -1;
    int m_spacingY = -1;
    // The button held since a press on the list: 0 none, 1 left, 2 right.
    int m_pressed = 0;
    bool m_updating = false;
    std::string m_typed;
    // When the last character was typed, in milliseconds, for dropping a stale prefix.
    uint64_t m_typedAt = 0;
};

} // namespace

void RegisterListViewClass()
{
    WindowClass c;
    c.name = WC_LISTVIEW;
    // Without this style a window gets a second button press instead of the double-click messages,
    // and items could not be activated with the mouse.
    c.style = CS_DBLCLKS;
    // Each call makes a new control, so items, scrolling and selection are not shared through the
    // class.
    c.factory = [] { return std::make_unique<ListViewControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
