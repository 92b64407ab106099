// The tooltip control: tools (a window, or a rectangle of a window) with a
// text; mouse messages relayed to it (TTM_RELAYEVENT, or watched for tools
// added with TTF_SUBCLASS) show the tip after a pause and hide it again.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace winimpl {

namespace {

// kShowTimer ends the pause before a tip appears, kHideTimer its time on screen.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;

// A tool is known by the pair hwnd and id. With TTF_IDISHWND the id is itself a window handle and
// that window's whole area counts; otherwise rect, in client coordinates of hwnd, is the area.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect {};
    std::string text;
    bool callback = false;
    LPARAM lParam = 0;
};

// Maps a watched window to the tooltips that want its mouse messages. TTM_ADDTOOL fills it,
// RelayToWatchingToolTips reads it and the control's destructor takes its window out.
std::map<HWND, std::set<HWND>>& Watchers()
{
    // Never destroyed: tooltips still alive when the program exits are
    // destroyed with the window table, after the function statics.
    static auto* w = new std::map<HWND, std::set<HWND>>;
    return *w;
}

// Relay finds the tool under the pointer and starts the show timer for it, WM_TIMER calls Show,
// and Hide returns to the idle state. The tool waiting for its pause is m_pending, the one on
// screen m_current; both are indices into m_tools, with -1 for none.
class ToolTipControl : public ClassProc {
public:
    ~ToolTipControl() override
    {
        for (auto& kv : Watchers())
            kv.second.erase(m_hwnd);
    }

    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // The helpers work on m_hwnd, so it is set before any message is handled.
        m_hwnd = hwnd;
        switch (msg) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so erasing first would merely flicker.
            return 1;
        case WM_NCHITTEST:
            // The mouse passes through the tip to the window beneath, which keeps getting its
            // messages.
            return HTTRANSPARENT;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_TIMER:
            if (wParam == kShowTimer) {
                // Window timers repeat, so this one is stopped at its first tick.
                KillTimer(hwnd, kShowTimer);
                Show();
            } else if (wParam == kHideTimer) {
                Hide();
            }
            return 0;
        case TTM_ACTIVATE:
            m_active = wParam != 0;
            if (!m_active)
                Hide();
            return 0;
        case TTM_ADDTOOL: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
            if (ti == nullptr)
                return FALSE;
            Tool t;
            t.flags = ti->uFlags;
            t.hwnd = ti->hwnd;
            t.id = ti->uId;
            t.rect = ti->rect;
            t.lParam = ti->lParam;
            SetText(t, ti->lpszText);
            m_tools.push_back(t);
            if (t.flags & TTF_SUBCLASS) {
                // A tool that is a window gets its own mouse messages watched, a rectangle tool
                // those of the window that contains it.
                HWND watched = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
                Watchers()[watched].insert(hwnd);
            }
            return TRUE;
        }
        case TTM_DELTOOL: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
            if (ti == nullptr)
                return 0;
            auto it = Find(ti);
            if (it != m_tools.end()) {
                if (m_current == static_cast<int>(it - m_tools.begin()))
                    Hide();
                m_tools.erase(it);
            }
            return 0;
        }
        case TTM_NEWTOOLRECT: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
            if (ti != nullptr) {
                auto it = Find(ti);
                if (it != m_tools.end())
                    it->rect = ti->rect;
            }
            return 0;
        }
        case TTM_UPDATETIPTEXT: {
            auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
            if (ti != nullptr) {
                auto it = Find(ti);
                if (it != m_tools.end()) {
                    SetText(*it, ti->lpszText);
                    // A tip on screen is laid out again, since its size follows its text.
                    if (m_current == static_cast<int>(it - m_tools.begin()))
                        Show();
                }
            }
            return 0;
        }
        case TTM_GETTEXT: {
            auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
            if (ti == nullptr || ti->lpszText == nullptr)
                return 0;
            auto it = Find(ti);
            std::string text = it != m_tools.end() ? it->text : std::string();
            // wParam is the size of the caller's buffer, taken as 80 when zero, and one place is
            // kept for the terminator. With a size of 5, "Save file" comes back as "Save" and the
            // result is 4.
            size_t max = wParam ? static_cast<size_t>(wParam) : 80;
            size_t n = std::min(text.size(), max - 1);
            std::memcpy(ti->lpszText, text.data(), n);
            ti->lpszText[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(m_tools.size());
        case TTM_RELAYEVENT: {
            auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m != nullptr)
                Relay(*m);
            return 0;
        }
        case TTM_SETMAXTIPWIDTH: {
            int old = m_maxWidth;
            m_maxWidth = static_cast<int>(lParam);
            return old;
        }
        case TTM_GETMAXTIPWIDTH:
            return m_maxWidth;
        case TTM_SETDELAYTIME: {
            // Going through short turns a low word of 0xFFFF into -1, and negative values restore
            // the defaults.
            int t = static_cast<int>(static_cast<short>(LOWORD(lParam)));
            switch (wParam) {
            case TTDT_INITIAL:
                m_initial = t < 0 ? 500 : t;
                break;
            case TTDT_AUTOPOP:
                m_autopop = t < 0 ? 5000 : t;
                break;
            case TTDT_AUTOMATIC:
                m_initial = t < 0 ? 500 : t;
                // The display time follows the pause tenfold: 300 sets a pause of 300 and a
                // display time of 3000 milliseconds.
                m_autopop = t < 0 ? 5000 : t * 10;
                break;
            default:
                break;
            }
            return 0;
        }
        case TTM_GETDELAYTIME:
            return wParam == TTDT_AUTOPOP ? m_autopop : m_initial;
        case TTM_SETTIPBKCOLOR:
            m_bk = static_cast<COLORREF>(wParam);
            return 0;
        case TTM_SETTIPTEXTCOLOR:
            m_text = static_cast<COLORREF>(wParam);
            return 0;
        case TTM_POP:
            Hide();
            return 0;
        case TTM_UPDATE:
            if (m_current >= 0)
                Show();
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

    // Expects the message's pt in screen coordinates. While the control is inactive nothing is
    // tracked.
    void Relay(const MSG& m)
    {
        if (!m_active)
            return;
        switch (m.message) {
        case WM_MOUSEMOVE: {
            int hit = HitTool(m.hwnd, m.pt);
            // Moves within the tool already pending or shown change nothing, so the pause is not
            // restarted by each of them.
            if (hit != m_pending && hit != m_current) {
                Hide();
                // Set after Hide, which resets m_pending to -1.
                m_pending = hit;
                if (hit >= 0)
                    SetTimer(m_hwnd, kShowTimer, static_cast<UINT>(m_initial), nullptr);
                else
                    KillTimer(m_hwnd, kShowTimer);
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSELEAVE:
        case WM_NCMOUSEMOVE:
            Hide();
            break;
        default:
            break;
        }
    }

private:
    // Returns the first tool with the same window and id, or the end of m_tools, which callers
    // must test for.
    std::vector<Tool>::iterator Find(const TOOLINFO* ti)
    {
        return std::find_if(m_tools.begin(), m_tools.end(),
            [&](const Tool& t) { return t.hwnd == ti->hwnd && t.id == ti->uId; });
    }

    // The callback marker is a special pointer value, so it is tested before anything is read
    // through the pointer. A null pointer or a resource number leaves the text empty, and Show
    // then puts up no tip.
    void SetText(Tool& t, LPCSTR text)
    {
        t.callback = text == LPSTR_TEXTCALLBACK;
        if (t.callback || text == nullptr)
            t.text.clear();
        else if (IS_INTRESOURCE(text))
            t.text.clear();
        else
            t.text = text;
    }

    // The first tool added wins where areas overlap. A window tool also answers for its child
    // windows and is tested in screen coordinates; a rectangle tool needs the very same window and
    // the point converted to client coordinates.
    int HitTool(HWND hwnd, POINT screen) const
    {
        for (size_t i = 0; i < m_tools.size(); ++i) {
            const Tool& t = m_tools[i];
            if (t.flags & TTF_IDISHWND) {
                HWND w = reinterpret_cast<HWND>(t.id);
                if (w == hwnd || IsChild(w, hwnd)) {
                    RECT r;
                    GetWindowRect(w, &r);
                    if (PtInRect(&r, screen))
                        return static_cast<int>(i);
                }
            } else if (t.hwnd == hwnd) {
                POINT p = screen;
                ScreenToClient(t.hwnd, &p);
                if (PtInRect(&t.rect, p))
                    return static_cast<int>(i);
            }
        }
        return -1;
    }

    // For a callback tool the text is asked for with TTN_GETDISPINFO, from the tool window's
    // parent where the tool is a window. The answer may be a pointer or the buffer inside the
    // structure; the structure starts zeroed, so no answer reads as an empty text.
    std::string TextOf(const Tool& t)
    {
        if (!t.callback)
            return t.text;
        NMTTDISPINFO info {};
        info.hdr.hwndFrom = m_hwnd;
        info.hdr.idFrom = t.id;
        info.hdr.code = TTN_GETDISPINFO;
        info.uFlags = t.flags;
        info.lParam = t.lParam;
        HWND target = (t.flags & TTF_IDISHWND) ? GetParent(reinterpret_cast<HWND>(t.id)) : t.hwnd;
        if (target == nullptr)
            target = t.hwnd;
        SendMessage(target, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
        if (info.lpszText != nullptr && !IS_INTRESOURCE(info.lpszText))
            return info.lpszText;
        return info.szText;
    }

    void Show()
    {
        // Coming from the timer, the pending tool becomes the current one. Coming from an update
        // nothing is pending, and the current tool is shown afresh.
        if (m_pending >= 0)
            m_current = m_pending;
        m_pending = -1;
        if (m_current < 0 || m_current >= static_cast<int>(m_tools.size()))
            return;
        m_shown = TextOf(m_tools[static_cast<size_t>(m_current)]);
        if (m_shown.empty()) {
            Hide();
            return;
        }
        // The window's text is the tip shown (as read by GetWindowText).
        SetNodeText(m_hwnd, m_shown);
        HDC dc = GetDC(m_hwnd);
        HGDIOBJ old = SelectControlFont(m_hwnd, dc);
        // DT_CALCRECT shrinks this rectangle to the text; the 2000 is just a generous width for a
        // single line.
        RECT r { 0, 0, m_maxWidth > 0 ? m_maxWidth : 2000, 0 };
        DrawText(dc, m_shown.c_str(), static_cast<int>(m_shown.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
        POINT cur;
        GetCursorPos(&cur);
        // Leaves the margins Paint uses, 4 pixels at each side and 2 above and below: a text of
        // 100 by 13 needs a window of 108 by 17.
        int w = r.right - r.left + 8;
        int h = r.bottom - r.top + 4;
        // Below the pointer, or above it where the room below runs out, in
        // the area the tip's owner lets it stand (the program's window):
        // a tip pushed in there afterwards would lie under the pointer.
        const RECT area = AreaForWindowsOwnedBy(Node(GetWindow(m_hwnd, GW_OWNER)));
        // With a right edge of 800, a width of 108 and the pointer at 750, the tip moves left to
        // 692. With a bottom of 600, a height of 17 and the pointer at 590, 590 + 20 + 17 passes
        // the edge, so y becomes 590 - 17 - 2 = 571.
        int x = std::min(static_cast<int>(cur.x), static_cast<int>(area.right - w));
        int y = cur.y + 20;
        if (y + h > area.bottom)
            y = cur.y - h - 2;
        // The left and top edges are applied last, so a tip larger than the area still shows its
        // beginning.
        SetWindowPos(m_hwnd, HWND_TOPMOST, std::max(static_cast<int>(area.left), x),
            std::max(static_cast<int>(area.top), y), w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        SetTimer(m_hwnd, kHideTimer, static_cast<UINT>(m_autopop), nullptr);
    }

    // Stops both timers and forgets both tools; it may be called with no tip on screen.
    void Hide()
    {
        KillTimer(m_hwnd, kShowTimer);
        KillTimer(m_hwnd, kHideTimer);
        m_pending = -1;
        m_current = -1;
        if (IsWindowVisible(m_hwnd))
            ShowWindow(m_hwnd, SW_HIDE);
    }

    void Paint(HWND hwnd)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillSolid(dc, rc, m_bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : m_bk);
        Frame3d(dc, rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        HGDIOBJ old = SelectControlFont(hwnd, dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, m_text == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : m_text);
        RECT tr { rc.left + 4, rc.top + 2, rc.right - 4, rc.bottom - 2 };
        // The flags must match those Show measured with, or the text would break differently from
        // the size computed.
        DrawText(dc, m_shown.c_str(), static_cast<int>(m_shown.size()), &tr,
            DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
    }

    HWND m_hwnd = nullptr;
    std::vector<Tool> m_tools;
    bool m_active = true;
    int m_pending = -1;
    int m_current = -1;
    // Zero or less means a single line without wrapping.
    int m_maxWidth = -1;
    int m_initial = 500;
    int m_autopop = 5000;
    COLORREF m_bk = CLR_DEFAULT;
    COLORREF m_text = CLR_DEFAULT;
    // Fetched by Show and kept for Paint, so that repainting does not ask the parent again.
    std::string m_shown;
};

} // namespace

void RelayToWatchingToolTips(const MSG& msg)
{
    auto it = Watchers().find(msg.hwnd);
    if (it == Watchers().end())
        return;
    // A copy, because handling the message may change the watcher set while it is walked. An
    // earlier tip may also lead to the end of a later one, hence the IsWindow test.
    std::set<HWND> tips = it->second;
    for (HWND tip : tips)
        if (IsWindow(tip))
            SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void RegisterToolTipClass()
{
    WindowClass c;
    c.name = TOOLTIPS_CLASS;
    c.style = CS_SAVEBITS;
    c.factory = [] { return std::make_unique<ToolTipControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
