// The progress bar: a 32-bit range, a position, a step, block or smooth
// drawing, horizontal or vertical.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>

namespace winimpl {

namespace {

// Holds the state of one bar and answers the PBM_ messages. Handlers that change the range,
// position or colours update the fields and invalidate the window, and drawing itself waits for
// WM_PAINT. While m_low < m_high the position stays between the two limits, and Paint relies on
// that when it scales the position to pixels.
class ProgressControl : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so claiming the erase as done avoids a
            // second fill and the flicker it would cause.
            return 1;
        case PBM_SETRANGE: {
            LRESULT old = MAKELONG(m_low, m_high);
            // The casts to short restore the sign that LOWORD and HIWORD drop: a low word of
            // 0xFFF6 becomes -10, not 65526.
            SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), hwnd);
            return old;
        }
        case PBM_SETRANGE32: {
            // The reply has room for 16 bits per limit, so a wider old range comes back cut down;
            // PBM_GETRANGE gives the limits in full.
            LRESULT old = MAKELONG(m_low, m_high);
            SetRange(static_cast<int>(wParam), static_cast<int>(lParam), hwnd);
            return old;
        }
        case PBM_GETRANGE: {
            if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
                r->iLow = m_low;
                r->iHigh = m_high;
            }
            // The structure is optional. The return value carries one limit either way: the low
            // one for a nonzero wParam, else the high one.
            return wParam ? m_low : m_high;
        }
        case PBM_SETPOS:
            return SetPos(static_cast<int>(wParam), hwnd);
        case PBM_GETPOS:
            return m_pos;
        case PBM_DELTAPOS:
            // The cast keeps the low 32 bits, so a negative delta passed through the unsigned
            // wParam moves the bar back.
            return SetPos(m_pos + static_cast<int>(wParam), hwnd);
        case PBM_SETSTEP: {
            int old = m_step;
            m_step = static_cast<int>(wParam);
            return old;
        }
        case PBM_STEPIT: {
            int old = m_pos;
            int next = m_pos + m_step;
            // With 0..100 and step 10, position 95 gives next = 105 and wraps to 0 + 5 % 100 = 5.
            // Landing exactly on 100 does not wrap, so a full bar is shown before the restart. A
            // negative step mirrors this: -5 becomes 95.
            int range = m_high - m_low;
            // Past the end the bar starts again from the beginning.
            if (range > 0 && next > m_high)
                next = m_low + (next - m_high) % range;
            else if (range > 0 && next < m_low)
                next = m_high - (m_low - next) % range;
            m_pos = next;
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case PBM_SETBARCOLOR: {
            COLORREF old = m_bar;
            m_bar = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case PBM_SETBKCOLOR: {
            COLORREF old = m_bk;
            m_bk = static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    // Pulls the old position into the new range; an empty or reversed range pins it to low.
    void SetRange(int low, int high, HWND hwnd)
    {
        m_low = low;
        m_high = high;
        if (m_low < m_high)
            m_pos = std::clamp(m_pos, m_low, m_high);
        else
            m_pos = m_low;
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    // Clamps instead of wrapping, unlike PBM_STEPIT, and returns the previous position as the
    // messages require. Repaints are skipped when the clamped value is unchanged.
    int SetPos(int pos, HWND hwnd)
    {
        int old = m_pos;
        m_pos = m_low < m_high ? std::clamp(pos, m_low, m_high) : m_low;
        if (m_pos != old)
            InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }

    void Paint(HWND hwnd)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        FillSolid(dc, rc, m_bk == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : m_bk);
        COLORREF bar = m_bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : m_bar;
        RECT in { rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1 };
        bool vertical = (style & PBS_VERTICAL) != 0;
        int length = vertical ? in.bottom - in.top : in.right - in.left;
        int range = m_high - m_low;
        // Multiplies before dividing to keep precision, in 64 bits because length times a 32-bit
        // position can overflow an int. With length 200 and position 25 of 0..100 this gives 50
        // pixels.
        int filled
            = range > 0 ? static_cast<int>(static_cast<long long>(length) * (m_pos - m_low) / range) : 0;
        if (style & PBS_SMOOTH) {
            RECT f = vertical ? RECT { in.left, in.bottom - filled, in.right, in.bottom }
                              : RECT { in.left, in.top, in.left + filled, in.bottom };
            FillSolid(dc, f, bar);
        } else {
            // Blocks two thirds of the bar's thickness wide, 2 pixels apart.
            int thick = vertical ? in.right - in.left : in.bottom - in.top;
            // With a thickness of 18 a block is 12 pixels and the next starts 14 further on. For
            // filled = 50 blocks start at 0, 14, 28 and 42; the last reaches 54, since a block is
            // cut at the end of the bar and not at the filled length.
            int block = std::max(2, thick * 2 / 3);
            for (int at = 0; at < filled; at += block + 2) {
                int len = std::min(block, length - at);
                if (len <= 0)
                    break;
                RECT f = vertical ? RECT { in.left, in.bottom - at - len, in.right, in.bottom - at }
                                  : RECT { in.left + at, in.top, in.left + at + len, in.bottom };
                FillSolid(dc, f, bar);
            }
        }
        EndPaint(hwnd, &ps);
    }

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    // CLR_DEFAULT is resolved in Paint, so a bar without its own colours follows the system
    // colours at each repaint.
    COLORREF m_bar = CLR_DEFAULT;
    COLORREF m_bk = CLR_DEFAULT;
};

} // namespace

void RegisterProgressClass()
{
    WindowClass c;
    c.name = PROGRESS_CLASS;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.factory = [] { return std::make_unique<ProgressControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
