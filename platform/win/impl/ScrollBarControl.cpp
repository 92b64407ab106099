// The scroll bar control (SBS_VERT or SBS_HORZ): the same bar as a
// window's scroll bar, sending WM_VSCROLL / WM_HSCROLL to its parent with
// itself as lParam.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/NonClient.h"

#include <algorithm>

namespace winimpl {

namespace {

// Keeps one scroll bar's range, page and position in m_state and turns window messages into
// changes, drawing or notifications. The SBM_ messages read or write m_state, and those that
// change the range, page or position end in Clamp, so painting and queries see a position within
// range. A mouse press hands m_state by reference to TrackScrollBar, while a key press only tells
// the parent.
class ScrollBarControl : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        bool vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
        switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            PaintScrollBarAt(dc, rc, vertical, m_state, IsWindowEnabled(hwnd) != FALSE, m_pressed);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Nonzero says the erasing is done, so no background fill shows before WM_PAINT draws
            // the bar.
            return 1;
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second of two quick presses comes as a double click;
        // without this case fast clicking would lose it.
        case WM_LBUTTONDBLCLK: {
            if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP)
                SetFocus(hwnd);
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            // Tracking gets the point in screen coordinates, the same space as the rectangle
            // GetWindowRect gives in the callback.
            ClientToScreen(hwnd, &p);
            HWND parent = GetParent(hwnd);
            TrackScrollBar(
                hwnd, parent ? parent : hwnd, hwnd, vertical, p,
                [hwnd] {
                    RECT r;
                    GetWindowRect(hwnd, &r);
                    return r;
                },
                [this]() -> ScrollBarState& { return m_state; },
                [this, hwnd](int part) {
                    m_pressed = part;
                    InvalidateRect(hwnd, nullptr, FALSE);
                    // Repaints at once instead of waiting for the message loop to deliver
                    // WM_PAINT.
                    UpdateWindow(hwnd);
                });
            return 0;
        }
        case WM_KEYDOWN: {
            UINT code;
            switch (wParam) {
            case VK_UP:
            case VK_LEFT:
                // The left and right codes have the same values as the up and down ones, so one
                // set serves both directions.
                code = SB_LINEUP;
                break;
            case VK_DOWN:
            case VK_RIGHT:
                code = SB_LINEDOWN;
                break;
            case VK_PRIOR:
                code = SB_PAGEUP;
                break;
            case VK_NEXT:
                code = SB_PAGEDOWN;
                break;
            case VK_HOME:
                code = SB_TOP;
                break;
            case VK_END:
                code = SB_BOTTOM;
                break;
            default:
                return 0;
            }
            HWND parent = GetParent(hwnd);
            // The position does not move here; the new one has to come back through a message such
            // as SBM_SETPOS.
            SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, code, reinterpret_cast<LPARAM>(hwnd));
            SendMessage(
                parent, vertical ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case WM_GETDLGCODE:
            // Without this a dialog would use the arrow keys to move the focus between controls.
            return DLGC_WANTARROWS;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case SBM_SETSCROLLINFO: {
            auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (si == nullptr)
                return 0;
            if (si->fMask & SIF_RANGE) {
                m_state.min = si->nMin;
                m_state.max = std::max(si->nMin, si->nMax);
            }
            // Limited by the range stored just above, so the range must come first: 0 to 99 holds
            // 100 positions, and a page of 500 becomes 100.
            if (si->fMask & SIF_PAGE)
                m_state.page = std::min<UINT>(si->nPage, static_cast<UINT>(m_state.max - m_state.min + 1));
            if (si->fMask & SIF_POS)
                m_state.pos = si->nPos;
            Clamp();
            if (wParam)
                InvalidateRect(hwnd, nullptr, TRUE);
            // Returns the position after clamping, which may differ from nPos; SBM_SETPOS returns
            // the previous one instead.
            return m_state.pos;
        }
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
            if (si == nullptr)
                return FALSE;
            if (si->fMask & SIF_RANGE) {
                si->nMin = m_state.min;
                si->nMax = m_state.max;
            }
            if (si->fMask & SIF_PAGE)
                si->nPage = m_state.page;
            if (si->fMask & SIF_POS)
                si->nPos = m_state.pos;
            if (si->fMask & SIF_TRACKPOS)
                si->nTrackPos = m_state.trackPos;
            return TRUE;
        }
        case SBM_SETPOS: {
            int old = m_state.pos;
            m_state.pos = static_cast<int>(wParam);
            Clamp();
            if (lParam)
                InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case SBM_GETPOS:
            return m_state.pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            int old = m_state.pos;
            m_state.min = static_cast<int>(wParam);
            // A maximum below the minimum collapses to it: 10 and 5 give the range 10 to 10.
            m_state.max = std::max(m_state.min, static_cast<int>(lParam));
            Clamp();
            if (msg == SBM_SETRANGEREDRAW)
                InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case SBM_GETRANGE:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_state.min;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_state.max;
            return 0;
        case SBM_ENABLE_ARROWS:
            m_state.disabledArrows = static_cast<UINT>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    void Clamp()
    {
        // The last position leaves a full page in view: range 0 to 99 with page 10 stops at 90. A
        // page of 0 takes nothing off, so 99 is reachable.
        int maxPos = m_state.max - std::max<int>(static_cast<int>(m_state.page) - 1, 0);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        m_state.pos = std::clamp(m_state.pos, m_state.min, std::max(m_state.min, maxPos));
    }

    ScrollBarState m_state;
    int m_pressed = -1;
};

} // namespace

void RegisterScrollBarClass()
{
    WindowClass c;
    c.name = "ScrollBar";
    c.style = CS_DBLCLKS | CS_PARENTDC;
    // Makes a new object on each call, because m_state and m_pressed describe a single bar.
    c.factory = [] { return std::make_unique<ScrollBarControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
