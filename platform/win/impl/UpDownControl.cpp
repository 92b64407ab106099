// The up-down (spin) control: a 32-bit range (upper below lower turns the
// arrows round), a buddy window that can show the position as a number,
// UDN_DELTAPOS before each change and WM_VSCROLL / WM_HSCROLL after it.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace winimpl {

namespace {

// WM_TIMER compares against this id, so a tick of another timer on the window causes no step.
constexpr UINT_PTR kRepeatTimer = 0x7FFFFF21;

// Maps a buddy to its control, filled only for controls with UDS_ARROWKEYS. UpDownForBuddy reads
// it from the buddy's side.
std::map<HWND, HWND>& Buddies()
{
    // Never destroyed: up-down controls still alive when the program exits
    // are destroyed with the window table, after the function statics.
    static auto* buddies = new std::map<HWND, HWND>;
    return *buddies;
}

// Mouse presses, timer ticks and arrow keys all change the position through Step, which asks the
// parent first; UDM_ messages set the fields directly. With UDS_SETBUDDYINT the buddy's text
// counts as the current position, so it is read before the position is used and written back after
// a change.
class UpDownControl : public ClassProc {
public:
    // Drops the entries that lead to this control, so the map keeps no handle of a destroyed one.
    ~UpDownControl() override
    {
        for (auto it = Buddies().begin(); it != Buddies().end();)
            it = it->second == m_hwnd ? Buddies().erase(it) : std::next(it);
    }

    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The constructor gets no handle, so it is noted with each message for the private helpers
        // that need it.
        m_hwnd = hwnd;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        switch (msg) {
        case WM_CREATE:
            // The buddy is the window just before this one in Z order, so it must exist before the
            // control is created.
            if (style & UDS_AUTOBUDDY)
                SetBuddy(GetWindow(hwnd, GW_HWNDPREV), style);
            return 0;
        case WM_PAINT:
            Paint(hwnd, style);
            return 0;
        // Paint covers the whole client area with its two buttons, so erasing first would only add
        // flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            bool horz = (style & UDS_HORZ) != 0;
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // 1 is the up arrow (top or right half), 2 the down arrow. At a width of 16, x = 8
            // gives 1 and x = 7 gives 2. Paint must split the area the same way.
            m_pressed = horz ? (x >= rc.right / 2 ? 1 : 2) : (y < rc.bottom / 2 ? 1 : 2);
            // Capture brings the button release here even if the pointer has left the control.
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            Step(m_pressed == 1 ? 1 : -1, style);
            SetTimer(hwnd, kRepeatTimer, 400, nullptr);
            return 0;
        }
        case WM_TIMER:
            // A tick that arrives after the release finds m_pressed at 0 and does nothing.
            if (wParam == kRepeatTimer && m_pressed) {
                // Setting the same id again replaces the timer: the first repeat comes after 400
                // ms, later ones every 100 ms.
                SetTimer(hwnd, kRepeatTimer, 100, nullptr);
                Step(m_pressed == 1 ? 1 : -1, style);
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (m_pressed) {
                // Cleared before the capture is released, because ReleaseCapture sends
                // WM_CAPTURECHANGED, which enters this case again. The nested call then finds 0,
                // and SB_ENDSCROLL goes out once.
                m_pressed = 0;
                KillTimer(hwnd, kRepeatTimer);
                if (GetCapture() == hwnd)
                    ReleaseCapture();
                InvalidateRect(hwnd, nullptr, TRUE);
                HWND parent = GetParent(hwnd);
                if (parent != nullptr)
                    SendMessage(parent, (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                        MAKEWPARAM(SB_ENDSCROLL, m_pos), reinterpret_cast<LPARAM>(hwnd));
            }
            return 0;
        case WM_KEYDOWN:
            if ((style & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) {
                Step(wParam == VK_UP ? 1 : -1, style);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case UDM_SETRANGE:
            // Both limits are signed 16-bit values with the upper one in the low word. The cast to
            // short keeps the sign: 0xFFF6 becomes -10.
            m_upper = static_cast<short>(LOWORD(lParam));
            m_lower = static_cast<short>(HIWORD(lParam));
            ClampPos();
            return 0;
        case UDM_GETRANGE:
            return MAKELONG(static_cast<WORD>(m_upper), static_cast<WORD>(m_lower));
        case UDM_SETRANGE32:
            // The 32-bit form passes the lower limit first, the reverse of the packed form above.
            m_lower = static_cast<int>(wParam);
            m_upper = static_cast<int>(lParam);
            ClampPos();
            return 0;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = m_lower;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = m_upper;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            // Reading the buddy first makes the returned old position the one the user has typed,
            // not the last one set here.
            ReadBuddy(style);
            int old = m_pos;
            m_pos = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
            ClampPos();
            WriteBuddy(style);
            return old;
        }
        case UDM_GETPOS: {
            bool ok = ReadBuddy(style);
            // A high word of 1 says that the buddy's text was no number; the low word then holds
            // the last good position. Only 16 bits fit here, so wider ranges need UDM_GETPOS32.
            return MAKELONG(static_cast<WORD>(m_pos), ok ? 0 : 1);
        }
        case UDM_GETPOS32: {
            bool ok = ReadBuddy(style);
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
            return m_pos;
        }
        case UDM_SETBUDDY: {
            HWND old = m_buddy;
            SetBuddy(reinterpret_cast<HWND>(wParam), style);
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(m_buddy);
        case UDM_SETBASE: {
            int old = m_base;
            // Any base other than 10 or 16 is refused with 0 and changes nothing. A valid one
            // rewrites the buddy at once: 255 becomes 0xFF.
            if (wParam == 10 || wParam == 16)
                m_base = static_cast<int>(wParam);
            else
                return 0;
            WriteBuddy(style);
            return old;
        }
        case UDM_GETBASE:
            return m_base;
        case UDM_SETACCEL:
            return TRUE;
        case UDM_GETACCEL:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    void ClampPos()
    {
        // std::clamp requires lo <= hi, which a reversed range would break. The default limits of
        // 100 and 0 give lo 0 and hi 100.
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        m_pos = std::clamp(m_pos, lo, hi);
    }

    void SetBuddy(HWND buddy, DWORD style)
    {
        // Old entries go first, even if the new buddy is invalid, so the former buddy no longer
        // leads to this control.
        for (auto it = Buddies().begin(); it != Buddies().end();)
            it = it->second == m_hwnd ? Buddies().erase(it) : std::next(it);
        m_buddy = IsWindow(buddy) ? buddy : nullptr;
        if (m_buddy == nullptr)
            return;
        if (style & UDS_ARROWKEYS)
            Buddies()[m_buddy] = m_hwnd;
        if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            // The control moves beside the buddy, which gives up the room.
            RECT b;
            GetWindowRect(m_buddy, &b);
            HWND parent = GetParent(m_buddy);
            // MoveWindow takes a child's position in its parent's coordinates, so the screen
            // rectangle is converted as two points.
            MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&b), 2);
            RECT me;
            GetWindowRect(m_hwnd, &me);
            int w = me.right - me.left;
            if (style & UDS_ALIGNRIGHT) {
                // The two overlap by 2 pixels. A buddy from 10 to 110 and a control 16 wide give a
                // buddy from 10 to 96 and a control from 94 to 110. The left-aligned case mirrors
                // this.
                MoveWindow(m_buddy, b.left, b.top, std::max(0, static_cast<int>(b.right - b.left - w + 2)),
                    b.bottom - b.top, TRUE);
                MoveWindow(m_hwnd, b.right - w, b.top, w, b.bottom - b.top, TRUE);
            } else {
                MoveWindow(m_buddy, b.left + w - 2, b.top,
                    std::max(0, static_cast<int>(b.right - b.left - w + 2)), b.bottom - b.top, TRUE);
                MoveWindow(m_hwnd, b.left, b.top, w, b.bottom - b.top, TRUE);
            }
        }
        WriteBuddy(style);
    }

    // Takes the position from the buddy's text. False means only that the text is no number, and
    // m_pos then stays as it was; without a number-showing buddy the stored position stands and
    // the result is true.
    bool ReadBuddy(DWORD style)
    {
        if (!(style & UDS_SETBUDDYINT) || !IsWindow(m_buddy))
            return true;
        char buf[64];
        GetWindowText(m_buddy, buf, sizeof buf);
        std::string digits;
        // Commas are dropped so that text grouped by WriteBuddy reads back: "1,234" gives 1234.
        for (char* p = buf; *p; ++p)
            if (*p != ',')
                digits += *p;
        char* end = nullptr;
        long v = std::strtol(digits.c_str(), &end, m_base);
        // The whole text must be used up, so "12a" fails. In base 16 strtol also accepts the 0x
        // prefix that WriteBuddy puts in front.
        if (digits.empty() || (end && *end != '\0'))
            return false;
        m_pos = static_cast<int>(v);
        ClampPos();
        return true;
    }

    void WriteBuddy(DWORD style)
    {
        if (!(style & UDS_SETBUDDYINT) || !IsWindow(m_buddy))
            return;
        char buf[64];
        if (m_base == 16) {
            std::snprintf(buf, sizeof buf, "0x%X", m_pos);
        } else {
            std::snprintf(buf, sizeof buf, "%d", m_pos);
            if (!(style & UDS_NOTHOUSANDS)) {
                // Thousands separators, as the default locale writes them.
                std::string s(buf);
                // The sign is set aside so that it is not counted as a digit; otherwise -123 would
                // become "-,123".
                bool neg = !s.empty() && s[0] == '-';
                std::string d = neg ? s.substr(1) : s;
                std::string out;
                for (size_t i = 0; i < d.size(); ++i) {
                    // A comma goes in where a multiple of three digits remains: 1234567 has 6 left
                    // at i = 1 and 3 left at i = 4, giving 1,234,567.
                    if (i > 0 && (d.size() - i) % 3 == 0)
                        out += ',';
                    out += d[i];
                }
                std::snprintf(buf, sizeof buf, "%s%s", neg ? "-" : "", out.c_str());
            }
        }
        SetWindowText(m_buddy, buf);
    }

    // Moves the position by one; up is 1 for the up arrow and -1 for the down arrow. The parent
    // hears of it twice: it may veto or alter the change beforehand, and it gets the scroll
    // message afterwards.
    void Step(int up, DWORD style)
    {
        ReadBuddy(style);
        // In a reversed range, up moves towards the smaller number: with the default limits, 5
        // becomes 4.
        int dir = m_upper >= m_lower ? up : -up;
        int next = m_pos + dir;
        int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
        // In a range of 0 to 10, a step up from 10 gives 0 with UDS_WRAP, a delta of -10. Without
        // it the position stays at 10, and the parent is still notified, with a delta of 0.
        if (next > hi)
            next = (style & UDS_WRAP) ? lo : hi;
        if (next < lo)
            next = (style & UDS_WRAP) ? hi : lo;
        HWND parent = GetParent(m_hwnd);
        NMUPDOWN nm {};
        nm.hdr.code = UDN_DELTAPOS;
        nm.iPos = m_pos;
        nm.iDelta = next - m_pos;
        if (NotifyParentNm(m_hwnd, &nm.hdr) != 0)
            return;
        // The parent's handler may have destroyed the control; nothing more is written or sent
        // then.
        if (!IsWindow(m_hwnd))
            return;
        // The delta is read back because the parent may have changed it, and clamped for the same
        // reason: 5 with a delta of 500 in 0 to 100 gives 100.
        m_pos = std::clamp(m_pos + nm.iDelta, lo, hi);
        WriteBuddy(style);
        if (parent != nullptr)
            SendMessage(parent, (style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(m_hwnd));
    }

    void Paint(HWND hwnd, DWORD style)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool horz = (style & UDS_HORZ) != 0;
        bool enabled = IsWindowEnabled(hwnd) != FALSE;
        // a is the arrow that m_pressed calls 1 and b the one it calls 2; the halves must match
        // the hit test in WM_LBUTTONDOWN.
        RECT a
            = horz ? RECT { rc.right / 2, 0, rc.right, rc.bottom } : RECT { 0, 0, rc.right, rc.bottom / 2 };
        RECT b
            = horz ? RECT { 0, 0, rc.right / 2, rc.bottom } : RECT { 0, rc.bottom / 2, rc.right, rc.bottom };
        UINT sa = (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | (m_pressed == 1 ? DFCS_PUSHED : 0)
            | (enabled ? 0 : DFCS_INACTIVE);
        UINT sb = (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | (m_pressed == 2 ? DFCS_PUSHED : 0)
            | (enabled ? 0 : DFCS_INACTIVE);
        DrawFrameControl(dc, &a, DFC_SCROLL, sa);
        DrawFrameControl(dc, &b, DFC_SCROLL, sb);
        EndPaint(hwnd, &ps);
    }

    HWND m_hwnd = nullptr;
    // The buddy can be destroyed independently, so the text helpers test it with IsWindow before
    // use.
    HWND m_buddy = nullptr;
    int m_lower = 100; // the default range runs from 100 down to 0
    int m_upper = 0;
    int m_pos = 0;
    int m_base = 10;
    // 0 when no arrow is held, 1 for up, 2 for down.
    int m_pressed = 0;
};

} // namespace

// Returns null for a window without an arrow-key control and for one whose control is gone. The
// map holds one control per buddy, so the last to claim it wins.
HWND UpDownForBuddy(HWND buddy)
{
    auto it = Buddies().find(buddy);
    if (it == Buddies().end() || !IsWindow(it->second))
        return nullptr;
    return it->second;
}

void RegisterUpDownClass()
{
    WindowClass c;
    c.name = UPDOWN_CLASS;
    c.style = CS_HREDRAW | CS_VREDRAW;
    // Makes a new object on each call, so position, range and buddy are not shared between
    // controls.
    c.factory = [] { return std::make_unique<UpDownControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
