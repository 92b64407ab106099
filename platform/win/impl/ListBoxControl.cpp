// The list box control: single, multiple and extended selection, sorted
// lists, item data, scrolling with the window's scroll bar, selection with
// the mouse and keys, and the LBN_ notifications.
#include "platform/win/impl/ListModel.h"

#include <algorithm>
#include <cstring>

namespace winimpl {

namespace {

// Window procedure and state of one list box. Messages change the model `m`, then call Changed,
// which corrects the scroll position, updates the scroll bar and requests a repaint; user actions
// finish with Notify. Painting reads only the model, so a change that skips Changed may not appear
// on screen.
class ListBoxControl : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The private helpers work on `m_hwnd`, so it is set before any message is handled. The
        // style is read anew each time, which lets the model follow later style changes.
        m_hwnd = hwnd;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        m.sorted = (style & LBS_SORT) != 0;
        m.multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        switch (msg) {
        case WM_CREATE:
            MeasureItems();
            return 0;
        case WM_SETFONT:
            // The redraw flag is passed as 0 because Changed repaints anyway. MeasureItems has to
            // run before Changed, which derives the number of visible rows from the item height.
            DefWindowProc(hwnd, msg, wParam, 0);
            MeasureItems();
            Changed();
            return 0;
        case WM_SIZE:
            Changed();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
            COLORREF text = GetTextColor(dc);
            PaintList(
                dc, rc, m, ControlFont(hwnd), HasFocus(hwnd), IsWindowEnabled(hwnd) != FALSE, -1, bg, text);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased; PaintList fills the whole client area itself.
            return 1;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            // Taking the focus notifies the parent, whose handler may destroy this window, so it
            // is checked before going on.
            if (!IsWindow(hwnd))
                return 0;
            int i = ItemAt(GET_Y_LPARAM(lParam));
            if (i < 0)
                return 0;
            // A double click only notifies; the selection was already set by the button press that
            // came before it.
            if (msg == WM_LBUTTONDBLCLK) {
                Notify(LBN_DBLCLK);
                return 0;
            }
            if (style & LBS_NOSEL)
                return 0;
            if (style & LBS_MULTIPLESEL) {
                m.items[static_cast<size_t>(i)].selected = !m.items[static_cast<size_t>(i)].selected;
                m.caret = i;
            } else if (style & LBS_EXTENDEDSEL) {
                bool ctrl = (wParam & MK_CONTROL) != 0, shift = (wParam & MK_SHIFT) != 0;
                // Shift selects from the anchor to the clicked item, and Ctrl with it keeps the
                // rest selected. The anchor stays put during Shift clicks: with anchor 3, Shift on
                // 6 selects 3 to 6, and Shift on 1 then selects 1 to 3.
                if (shift && m.anchor >= 0)
                    SelectRange(m.anchor, i, !ctrl);
                else if (ctrl)
                    m.items[static_cast<size_t>(i)].selected = !m.items[static_cast<size_t>(i)].selected;
                else
                    SelectRange(i, i, true);
                if (!shift)
                    m.anchor = i;
                m.caret = i;
            } else {
                m.current = m.caret = i;
            }
            Changed();
            Notify(LBN_SELCHANGE);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // The high word is signed, hence the cast to short. One notch away from the user is
            // 120 / 120 = 1 and scrolls up 3 rows; deltas smaller than a notch give 0.
            int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            SetTop(m.top - 3 * notches);
            return 0;
        }
        case WM_VSCROLL:
            OnScroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam), style);
            return 0;
        case WM_CHAR: {
            char c = static_cast<char>(wParam);
            if (static_cast<unsigned char>(c) < 32)
                return 0;
            // The search starts after the present item, so typing the same letter again steps
            // through the matches and wraps around.
            int from = m.multiple ? m.caret : m.current;
            int i = m.Find(from, std::string(1, c), false);
            if (i >= 0)
                MoveTo(i, style);
            return 0;
        }
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            const char* t = reinterpret_cast<const char*>(lParam);
            // LB_ADDSTRING respects the sort order, LB_INSERTSTRING uses the given position even
            // in a sorted list. A null text is stored as an empty string.
            int i = msg == LB_ADDSTRING ? m.Add(t ? t : "") : m.Insert(static_cast<int>(wParam), t ? t : "");
            Changed();
            return i;
        }
        case LB_DELETESTRING: {
            // The result is the number of items left, not the deleted index.
            int r = m.Delete(static_cast<int>(wParam));
            Changed();
            return r < 0 ? LB_ERR : r;
        }
        case LB_RESETCONTENT:
            m.Clear();
            Changed();
            return 0;
        case LB_GETCOUNT:
            return m.Count();
        case LB_GETCURSEL:
            if (m.multiple)
                return m.caret;
            return m.current;
        case LB_SETCURSEL: {
            int i = static_cast<int>(wParam);
            if (m.multiple)
                return LB_ERR;
            // An index outside the list, -1 included, clears the selection but leaves the caret
            // where it was.
            if (i < 0 || i >= m.Count()) {
                m.current = -1;
                Changed();
                return i == -1 ? 0 : LB_ERR;
            }
            m.current = m.caret = i;
            m.EnsureVisible(i, VisibleRows());
            Changed();
            return i;
        }
        case LB_GETTEXT: {
            int i = static_cast<int>(wParam);
            char* buf = reinterpret_cast<char*>(lParam);
            if (i < 0 || i >= m.Count() || buf == nullptr)
                return LB_ERR;
            const std::string& t = m.items[static_cast<size_t>(i)].text;
            // Copies the terminating zero as well, so the buffer needs one byte more than
            // LB_GETTEXTLEN reports. The returned length leaves it out.
            std::memcpy(buf, t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETTEXTLEN: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return LB_ERR;
            return static_cast<LRESULT>(m.items[static_cast<size_t>(i)].text.size());
        }
        case LB_GETITEMDATA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return LB_ERR;
            return static_cast<LRESULT>(m.items[static_cast<size_t>(i)].data);
        }
        case LB_SETITEMDATA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return LB_ERR;
            m.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
            return TRUE;
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT: {
            const char* t = reinterpret_cast<const char*>(lParam);
            int i = m.Find(static_cast<int>(wParam), t ? t : "", msg == LB_FINDSTRINGEXACT);
            return i < 0 ? LB_ERR : i;
        }
        case LB_SELECTSTRING: {
            const char* t = reinterpret_cast<const char*>(lParam);
            int i = m.Find(static_cast<int>(wParam), t ? t : "", false);
            if (i < 0)
                return LB_ERR;
            // In a multiple-selection list the match is only scrolled into view; no item becomes
            // selected.
            if (!m.multiple)
                m.current = m.caret = i;
            m.EnsureVisible(i, VisibleRows());
            Changed();
            return i;
        }
        case LB_GETTOPINDEX:
            return m.top;
        case LB_SETTOPINDEX:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= std::max(1, m.Count()))
                return LB_ERR;
            // The index is valid but may still be cut back so that the last page stays full: with
            // 20 items and 8 rows, asking for 15 gives 12.
            SetTop(static_cast<int>(wParam));
            return 0;
        case LB_GETITEMHEIGHT:
            return m.itemHeight;
        case LB_SETITEMHEIGHT:
            if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
                return LB_ERR;
            m.itemHeight = LOWORD(lParam);
            Changed();
            return 0;
        case LB_GETITEMRECT: {
            int i = static_cast<int>(wParam);
            RECT* r = reinterpret_cast<RECT*>(lParam);
            // Index 0 is accepted for an empty list, which yields the place of the first row.
            // Items scrolled out of view get coordinates outside the client area.
            if (r == nullptr || i < 0 || i >= std::max(1, m.Count()))
                return LB_ERR;
            RECT rc;
            GetClientRect(hwnd, &rc);
            *r = RECT { 0, (i - m.top) * m.itemHeight, rc.right, (i - m.top + 1) * m.itemHeight };
            return 0;
        }
        case LB_ITEMFROMPOINT: {
            int y = GET_Y_LPARAM(lParam);
            RECT rc;
            GetClientRect(hwnd, &rc);
            // With `top` 5 and a height of 13, y = 30 gives 5 + 2 = 7. A negative y gives the row
            // above `top`. The index is then clamped into the list, and the high word of the
            // result tells that the point was outside.
            int i = m.top + (y >= 0 ? y / std::max(1, m.itemHeight) : -1);
            bool outside = i < 0 || i >= m.Count() || y < 0 || y >= rc.bottom;
            i = std::clamp(i, 0, std::max(0, m.Count() - 1));
            return MAKELONG(i, outside ? 1 : 0);
        }
        case LB_GETSEL: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return LB_ERR;
            return m.multiple ? m.items[static_cast<size_t>(i)].selected : (i == m.current);
        }
        case LB_SETSEL: {
            if (!m.multiple)
                return LB_ERR;
            // Here the index comes in lParam and the new state in wParam; index -1 addresses all
            // items.
            int i = static_cast<int>(lParam);
            if (i == -1) {
                for (ListItem& it : m.items)
                    it.selected = wParam != 0;
            } else if (i >= 0 && i < m.Count()) {
                m.items[static_cast<size_t>(i)].selected = wParam != 0;
            } else {
                return LB_ERR;
            }
            Changed();
            return 0;
        }
        case LB_GETSELCOUNT: {
            if (!m.multiple)
                return LB_ERR;
            return std::count_if(
                m.items.begin(), m.items.end(), [](const ListItem& it) { return it.selected; });
        }
        case LB_GETSELITEMS: {
            if (!m.multiple)
                return LB_ERR;
            int max = static_cast<int>(wParam);
            int* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // Writes ascending indices and stops after `max`, so the caller's array must hold at
            // least that many ints.
            for (int i = 0; i < m.Count() && n < max; ++i)
                if (m.items[static_cast<size_t>(i)].selected)
                    out[n++] = i;
            return n;
        }
        case LB_SETCARETINDEX:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= m.Count())
                return LB_ERR;
            m.caret = static_cast<int>(wParam);
            m.EnsureVisible(m.caret, VisibleRows());
            Changed();
            return 0;
        case LB_GETCARETINDEX:
            return m.caret >= 0 ? m.caret : m.current;
        case LB_SETANCHORINDEX:
            m.anchor = static_cast<int>(wParam);
            return 0;
        case LB_GETANCHORINDEX:
            return m.anchor;
        case LB_SETHORIZONTALEXTENT:
        case LB_SETTABSTOPS:
        case LB_SETCOLUMNWIDTH:
        case LB_INITSTORAGE:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    // The parent hears about events only with LBS_NOTIFY. Callers update the model first, so a
    // parent that asks for the selection from its handler gets the new one. The LB_ messages
    // change the list without notifying.
    void Notify(UINT code)
    {
        if (GetWindowLong(m_hwnd, GWL_STYLE) & LBS_NOTIFY)
            NotifyParent(m_hwnd, code);
    }

    // Falls back to the default GUI face when the control's font has no usable one, so a height is
    // still available.
    void MeasureItems()
    {
        FontObj* f = FontOf(ControlFont(m_hwnd));
        m.itemHeight = f && f->face ? f->face->height : DefaultGuiFace().height;
    }

    // Counts whole rows only: a client height of 100 with 13 pixel items gives 7, although
    // PaintList also draws part of an eighth. The minimum of 1 keeps paging and clamping
    // meaningful in a tiny window.
    int VisibleRows() const
    {
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        return std::max(1, rc.bottom / std::max(1, m.itemHeight));
    }

    // Gives -1 above the client area or below the last item. A partly visible bottom row can still
    // be hit.
    int ItemAt(int y) const
    {
        if (y < 0)
            return -1;
        int i = m.top + y / std::max(1, m.itemHeight);
        return i < m.Count() ? i : -1;
    }

    void Changed()
    {
        int rows = VisibleRows();
        // Deleting items or enlarging the window can leave `top` too far down; this pulls it back
        // so that no blank rows show while items are hidden above.
        m.top = std::clamp(m.top, 0, std::max(0, m.Count() - rows));
        if (GetWindowLong(m_hwnd, GWL_STYLE) & WS_VSCROLL) {
            SCROLLINFO si {};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            if (GetWindowLong(m_hwnd, GWL_STYLE) & LBS_DISABLENOSCROLL)
                si.fMask |= SIF_DISABLENOSCROLL;
            si.nMin = 0;
            // With 20 items and 8 rows the range is 0 to 19 and the page 8, so the thumb stops at
            // 19 - 8 + 1 = 12, which is also the largest `top` allowed above.
            si.nMax = std::max(0, m.Count() - 1);
            si.nPage = static_cast<UINT>(rows);
            si.nPos = m.top;
            SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
        }
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }

    void SetTop(int top)
    {
        m.top = std::clamp(top, 0, std::max(0, m.Count() - VisibleRows()));
        Changed();
    }

    // Takes the ends in either order and includes both. They index the items unchecked, so both
    // must be valid.
    void SelectRange(int a, int b, bool clearOthers)
    {
        if (clearOthers)
            for (ListItem& it : m.items)
                it.selected = false;
        for (int i = std::min(a, b); i <= std::max(a, b); ++i)
            m.items[static_cast<size_t>(i)].selected = true;
    }

    void OnScroll(UINT code, UINT pos)
    {
        int rows = VisibleRows();
        switch (code) {
        case SB_LINEUP:
            SetTop(m.top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(m.top + 1);
            break;
        case SB_PAGEUP:
            SetTop(m.top - rows);
            break;
        case SB_PAGEDOWN:
            SetTop(m.top + rows);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The position comes from the high word of wParam and is thus limited to 16 bits.
            SetTop(static_cast<int>(pos));
            break;
        case SB_TOP:
            SetTop(0);
            break;
        case SB_BOTTOM:
            // Deliberately past the end; SetTop clamps it to the last full page.
            SetTop(m.Count());
            break;
        default:
            break;
        }
    }

    // Common path of the arrow, paging and typing input. The target is clamped, so callers may
    // pass positions beyond either end. With LBS_NOSEL it only scrolls.
    void MoveTo(int i, DWORD style)
    {
        if (m.Count() == 0)
            return;
        i = std::clamp(i, 0, m.Count() - 1);
        if (style & LBS_NOSEL) {
            SetTop(i);
            return;
        }
        if (m.multiple) {
            m.caret = i;
            if (style & LBS_EXTENDEDSEL) {
                bool shift = GetKeyState(VK_SHIFT) < 0;
                // Shift extends from the anchor, which stays where it is; a plain move selects one
                // item and makes it the new anchor.
                if (shift && m.anchor >= 0)
                    SelectRange(m.anchor, i, true);
                else {
                    SelectRange(i, i, true);
                    m.anchor = i;
                }
            }
        } else {
            // Pressing Up on the first item clamps to the same item, so the parent gets no
            // LBN_SELCHANGE.
            if (m.current == i)
                return;
            m.current = m.caret = i;
        }
        m.EnsureVisible(i, VisibleRows());
        Changed();
        Notify(LBN_SELCHANGE);
    }

    void KeyDown(UINT vk, DWORD style)
    {
        int cur = m.multiple ? m.caret : m.current;
        int rows = VisibleRows();
        switch (vk) {
        case VK_UP:
        case VK_LEFT:
            MoveTo(cur < 0 ? 0 : cur - 1, style);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            MoveTo(cur < 0 ? 0 : cur + 1, style);
            break;
        case VK_HOME:
            MoveTo(0, style);
            break;
        case VK_END:
            MoveTo(m.Count() - 1, style);
            break;
        case VK_PRIOR:
            // Pages by one row less than is visible, to keep a row of context: from item 12 with
            // 10 rows, Page Up goes to 3 and Page Down to 21.
            MoveTo(cur - rows + 1, style);
            break;
        case VK_NEXT:
            MoveTo(cur + rows - 1, style);
            break;
        case VK_SPACE:
            // Only LBS_MULTIPLESEL lists toggle with the space bar; there the arrow keys move the
            // caret without selecting.
            if ((style & LBS_MULTIPLESEL) && m.caret >= 0) {
                m.items[static_cast<size_t>(m.caret)].selected
                    = !m.items[static_cast<size_t>(m.caret)].selected;
                Changed();
                Notify(LBN_SELCHANGE);
            }
            break;
        default:
            break;
        }
    }

    HWND m_hwnd = nullptr;
    ListModel m;
};

} // namespace

void RegisterListBoxClass()
{
    WindowClass c;
    c.name = "ListBox";
    c.style = CS_DBLCLKS | CS_PARENTDC;
    // Each call creates a fresh control, so the model is not shared between the objects it makes.
    c.factory = [] { return std::make_unique<ListBoxControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
