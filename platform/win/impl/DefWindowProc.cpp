// The default processing of window messages: what a window does with a
// message its own code leaves alone.
#include "platform/win/impl/Core.h"

#include "platform/win/impl/GdiImpl.h"
#include "platform/win/impl/NonClient.h"

#include <algorithm>
#include <cstring>

using namespace winimpl;

namespace {

// Prepares the device context and returns the brush for the control's background. For edit, list
// box and the remaining kinds the text background has the same system colour as the brush, so
// opaque text leaves no visible boxes; scroll bars use two different colours.
HBRUSH DefaultCtlColor(HDC dc, UINT kind)
{
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (kind == WM_CTLCOLOREDIT || kind == WM_CTLCOLORLISTBOX) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    if (kind == WM_CTLCOLORSCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        return GetSysColorBrush(COLOR_SCROLLBAR);
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return GetSysColorBrush(COLOR_BTNFACE);
}

// Opposite edges and corners share one double arrow, since they resize along the same axis. Other
// hits, such as the caption, get the plain arrow.
HCURSOR CursorForHit(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM:
        return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursor(nullptr, IDC_ARROW);
    }
}

} // namespace

// Runs after a window's own procedure has passed a message on. Several cases only start the next
// message: SC_CLOSE sends WM_CLOSE, which destroys the window, so a window can step in at either
// stage. Others climb to the parent until one answers. An unknown window handle yields 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowNode* n = Node(hwnd);
    if (n == nullptr)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        // The name may be a small integer packed into the pointer, which must not be read as a
        // string; the IS_INTRESOURCE test below sorts that out.
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // Another thread may be searching the window tree (FindWindow) for
        // this very title: the text is written under the tree's lock.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            n->text = cs->lpszName;
        }
        // FALSE here would make the creation of the window fail.
        return TRUE;
    }
    case WM_NCCALCSIZE:
        return 0;
    case WM_NCHITTEST:
        // The macros keep the sign of each half, so points left of or above the screen origin stay
        // negative.
        return NcHitTest(n, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    case WM_NCPAINT:
        DrawNonClient(n);
        return 0;
    case WM_NCACTIVATE:
        InvalidateNc(n);
        // TRUE lets the change of activation go ahead; the repaint requested above shows the new
        // state in the frame.
        return TRUE;
    case WM_NCLBUTTONDOWN: {
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        int hit = static_cast<int>(wParam);
        switch (hit) {
        case HTCAPTION:
            // The move follows the pointer from where it is: a borderless
            // window that starts its own move by sending this message on
            // may name its client point, or none.
            if (!n->maximized) {
                POINT cursor;
                GetCursorPos(&cursor);
                NcMoveLoop(n, cursor);
            }
            return 0;
        case HTCLOSE:
            NcCloseButton(n);
            return 0;
        case HTVSCROLL:
        case HTHSCROLL:
            // The press point comes from the message, as it does for sizing below; only the
            // caption move asks for the pointer's current position.
            NcScrollTrack(n, hit, p);
            return 0;
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // Sizing needs a thick frame, and a maximized window keeps its size.
            if ((n->style & WS_THICKFRAME) && !n->maximized)
                NcSizeLoop(n, hit, p);
            return 0;
        default:
            return 0;
        }
    }
    case WM_NCLBUTTONDBLCLK:
        // The second of two quick taps on a scroll bar is a press like the
        // first: dropping it lost every other step of an arrow.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            NcScrollTrack(n, static_cast<int>(wParam), POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        }
        // A double click on the caption switches between maximized and restored, but only for
        // windows that have a maximize box.
        if (wParam == HTCAPTION && (n->style & WS_MAXIMIZEBOX))
            ShowWindow(hwnd, n->maximized ? SW_RESTORE : SW_SHOWMAXIMIZED);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command and must be masked off: 0xF063 becomes
        // 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the window as painted. Without it the update region would stay and
        // WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Without a class brush the result is 0, which tells the sender that the background has
        // not been erased; 1 says that it has.
        HBRUSH bg = n->cls ? n->cls->background : nullptr;
        if (bg == nullptr)
            return 0;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, bg);
        return 1;
    }
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        {
            // The inner block releases the lock before InvalidateNc is called.
            std::lock_guard<std::recursive_mutex> lock(TreeMutex());
            n->text = t ? t : "";
        }
        // WS_CAPTION consists of two bits, so the full mask is compared; a window with just a
        // border has one of them and shows no title to repaint.
        if ((n->style & WS_CAPTION) == WS_CAPTION)
            InvalidateNc(n);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        int max = static_cast<int>(wParam);
        if (buf == nullptr || max <= 0)
            return 0;
        // The buffer size includes the terminating zero, so "Hello" with a size of 4 is stored as
        // "Hel" and 3 is returned. WM_GETTEXTLENGTH leaves the zero out, so callers add one to its
        // result.
        int len = std::min<int>(static_cast<int>(n->text.size()), max - 1);
        std::memcpy(buf, n->text.data(), static_cast<size_t>(len));
        buf[len] = '\0';
        return len;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(n->text.size());
    case WM_SETFONT:
        // Only the handle is kept, so the font must stay alive for as long as the window uses it.
        // The low word of lParam asks for a redraw.
        n->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(n->font);
    case WM_SETICON: {
        HICON old;
        if (wParam == ICON_SMALL) {
            old = n->iconSmall;
            n->iconSmall = reinterpret_cast<HICON>(lParam);
        } else {
            old = n->iconBig;
            n->iconBig = reinterpret_cast<HICON>(lParam);
        }
        InvalidateNc(n);
        // The previous icon goes back to the caller, as this code does not destroy it. Any wParam
        // other than ICON_SMALL means the big icon, here and in WM_GETICON.
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? n->iconSmall : n->iconBig);
    case WM_SETCURSOR: {
        HWND target = reinterpret_cast<HWND>(wParam);
        // The parent is asked first and can settle the cursor by returning TRUE. wParam still
        // names the window under the pointer, so a parent that ends up here for a client hit on
        // its child returns FALSE, and the child then sets its own cursor.
        if (n->parent != nullptr && Send(n->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The cast to short restores the sign: HTERROR is -2 and arrives as 0xFFFE, which would
        // not match without it.
        int hit = static_cast<short>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (target == hwnd && n->cls && n->cls->cursor) {
                SetCursor(n->cls->cursor);
                return TRUE;
            }
            if (target == hwnd) {
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
                return TRUE;
            }
            return FALSE;
        }
        if (hit == HTERROR) {
            MessageBeep(0);
            return FALSE;
        }
        SetCursor(CursorForHit(hit));
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
        if (n->parent != nullptr) {
            LRESULT r = Send(n->parent, WM_MOUSEACTIVATE, wParam, lParam);
            // A non-zero answer from the parent decides; otherwise the window is activated.
            if (r != 0)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        // The wheel message climbs from parent to parent until one handles it, and ends with 0 at
        // a window without a parent.
        if (n->parent != nullptr)
            return Send(n->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_HELP:
        if (n->parent != nullptr)
            return Send(n->parent, WM_HELP, wParam, lParam);
        // A window without a parent passes the request to its owner, so F1 in an owned dialog can
        // reach the main window.
        if (n->owner != nullptr)
            return Send(n->owner, WM_HELP, wParam, lParam);
        return TRUE;
    case WM_CONTEXTMENU:
        if (n->parent != nullptr)
            return Send(n->parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            HELPINFO hi {};
            hi.cbSize = sizeof hi;
            hi.iContextType = HELPINFO_WINDOW;
            hi.iCtrlId = static_cast<int>(n->id);
            hi.hItemHandle = hwnd;
            GetCursorPos(&hi.MousePos);
            // The structure lives on the stack, so it must be sent and not posted: the pointer is
            // valid only until this call returns.
            Send(n, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & 0x20000000)) {
            WindowNode* top = TopLevelOf(n);
            // The request goes to the top-level window, so the key works while a child control has
            // the focus. Posting it lets this key message finish before the window is closed.
            PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(DefaultCtlColor(reinterpret_cast<HDC>(wParam), msg));
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp == nullptr)
            return 0;
        RECT c = ClientInWindow(n);
        // WM_SIZE and WM_MOVE come from here, so a window that handles WM_WINDOWPOSCHANGED itself
        // does not get them from this code. A changed frame can alter the client area while the
        // outer size stays the same, hence the second test.
        if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED))
            Send(n, WM_SIZE, n->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(c.right - c.left, c.bottom - c.top));
        // The WM_SIZE handler may have destroyed the window, so this is checked before the next
        // message. The position is that of the client area: a window at 100 whose client starts 4
        // further in reports 104.
        if (!(wp->flags & SWP_NOMOVE) && !n->destroyed)
            Send(n, WM_MOVE, 0, MAKELPARAM(n->rect.left + c.left, n->rect.top + c.top));
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
        if (mm) {
            // Only the tracking limits are set; the other fields keep what the sender put there.
            // The upper limit is 8 more than the screen, so a width of 1920 gives 1928.
            mm->ptMinTrackSize = POINT { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
            mm->ptMaxTrackSize
                = POINT { GetSystemMetrics(SM_CXSCREEN) + 8, GetSystemMetrics(SM_CYSCREEN) + 8 };
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(n->style & WS_MINIMIZE)) {
            HWND focus = GetFocus();
            WindowNode* f = Node(focus);
            // Focus that already lies on a control inside this window is left there; otherwise the
            // window takes it. A minimized window does not take the focus.
            if (f == nullptr || !IsDescendant(n, f))
                SetFocus(hwnd);
        }
        return 0;
    case WM_CANCELMODE:
        // A capture held by another window is left alone.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_PRINT:
    case WM_PRINTCLIENT:
        return 0;
    case WM_QUERYCENTERWND:
        return 0;
    default:
        return 0;
    }
}
