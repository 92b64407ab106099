// The static control: text, icon, bitmap, rectangles and frames. Without
// SS_NOTIFY it is transparent to the mouse (clicks reach the window below).
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

namespace winimpl {

namespace {

// Holds the behaviour and the image handles of one static window. Paint does the drawing and
// FitToImage does the sizing; neither caches the style, which Proc reads afresh and hands to them.
class StaticControl : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Read on each message, so a style changed with SetWindowLong counts from the next message
        // on.
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // The type is a number in the low style bits, not a set of flags, so it must be compared
        // whole. SS_ICON is 3, which is SS_CENTER (1) and SS_RIGHT (2) together; a bit test would
        // mistake an icon for aligned text.
        UINT type = style & SS_TYPEMASK;
        switch (msg) {
        case WM_PAINT:
            Paint(hwnd, style, type);
            return 0;
        // Claims the background is erased. The text and image branches of Paint fill the client
        // area themselves, so erasing here as well would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST: {
            // The default answer comes first so that hits outside the client area keep their own
            // codes; only a client hit is turned transparent.
            LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
            if (hit == HTCLIENT && !(style & SS_NOTIFY))
                return HTTRANSPARENT;
            return hit;
        }
        case WM_LBUTTONDOWN:
            if (style & SS_NOTIFY)
                NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (style & SS_NOTIFY)
                NotifyParent(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (style & SS_NOTIFY)
                NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
            // Paint asks IsWindowEnabled for the look of text and icons, so a change of state
            // needs a full repaint, with or without SS_NOTIFY.
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // The default procedure must have the new text before the repaint is requested, and
            // its result is what the sender gets back.
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            // The redraw flag is passed on as 0 because the next lines decide about repainting
            // from the low word of lParam.
            DefWindowProc(hwnd, msg, wParam, 0);
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON: {
            // The previous handle goes back to the sender and is not destroyed here, so its
            // release stays with the caller. The same holds for STM_SETIMAGE.
            HICON old = m_icon;
            m_icon = reinterpret_cast<HICON>(wParam);
            // Must follow the assignment, since FitToImage measures the handle stored in the
            // member.
            FitToImage(hwnd, style);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(m_icon);
        case STM_SETIMAGE: {
            // Only IMAGE_BITMAP selects the bitmap slot; any other image kind lands in the icon
            // slot. STM_GETIMAGE splits the two in the same way.
            if (wParam == IMAGE_BITMAP) {
                HBITMAP old = m_bitmap;
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
                FitToImage(hwnd, style);
                InvalidateRect(hwnd, nullptr, TRUE);
                return reinterpret_cast<LRESULT>(old);
            }
            HICON old = m_icon;
            m_icon = reinterpret_cast<HICON>(lParam);
            FitToImage(hwnd, style);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(m_bitmap)
                                          : reinterpret_cast<LRESULT>(m_icon);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    void FitToImage(HWND hwnd, DWORD style)
    {
        // Icon and picture statics take the size of their image unless
        // told to centre it.
        if (style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))
            return;
        // Zero means no size is known. It stays zero when the image is null, cannot be measured,
        // or does not match the control's type, for example a bitmap handed to an SS_ICON control.
        int w = 0, h = 0;
        if ((style & SS_TYPEMASK) == SS_ICON && m_icon != nullptr) {
            if (IconObj* i = IconOf(m_icon)) {
                w = i->width;
                h = i->height;
            }
        } else if ((style & SS_TYPEMASK) == SS_BITMAP && m_bitmap != nullptr) {
            BITMAP bm {};
            if (GetObject(m_bitmap, sizeof bm, &bm)) {
                w = bm.bmWidth;
                h = bm.bmHeight;
            }
        }
        // Without a known size the window keeps the one it has, so clearing the image does not
        // collapse it. The two zeros for the position are ignored through SWP_NOMOVE.
        if (w > 0 && h > 0)
            SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Draws by type, then lays the sunken edge on top. Branches leave with break, not return, so
    // that EndPaint is reached and matches BeginPaint.
    void Paint(HWND hwnd, DWORD style, UINT type)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        switch (type) {
        case SS_BLACKRECT:
            FillSolid(dc, rc, GetSysColor(COLOR_3DDKSHADOW));
            break;
        case SS_GRAYRECT:
            FillSolid(dc, rc, GetSysColor(COLOR_BTNSHADOW));
            break;
        case SS_WHITERECT:
            FillSolid(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_BLACKFRAME:
            // The same colour for both sides gives a flat frame instead of a raised or sunken one.
            Frame3d(dc, rc, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
            break;
        case SS_GRAYFRAME:
            Frame3d(dc, rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
            break;
        case SS_WHITEFRAME:
            Frame3d(dc, rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
            break;
        case SS_ETCHEDFRAME: {
            // DrawEdge takes a rectangle it may change, so it gets a copy and rc stays whole for
            // the SS_SUNKEN step.
            RECT r = rc;
            DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
            break;
        }
        case SS_ETCHEDHORZ: {
            RECT r = rc;
            // Only the top side is drawn, so the line sits at the upper edge however tall the
            // control is.
            DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
            break;
        }
        case SS_ETCHEDVERT: {
            RECT r = rc;
            DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
            break;
        }
        case SS_OWNERDRAW: {
            DRAWITEMSTRUCT dis {};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
            dis.hwndItem = hwnd;
            dis.hDC = dc;
            dis.rcItem = rc;
            // SendMessage returns after the parent has handled the message, so the structure on
            // this stack and the paint DC stay valid while the parent draws.
            SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            break;
        }
        case SS_ICON:
        case SS_BITMAP: {
            HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
            FillRect(dc, &rc, bg);
            if (type == SS_ICON && m_icon != nullptr) {
                IconObj* i = IconOf(m_icon);
                int x = 0, y = 0;
                if (i != nullptr && (style & SS_CENTERIMAGE)) {
                    // A client rectangle starts at 0, so right is the width: 100 wide with a 32
                    // wide icon gives 34. A larger image gives a negative offset and is cut on
                    // both sides.
                    x = (rc.right - i->width) / 2;
                    y = (rc.bottom - i->height) / 2;
                }
                DrawIconScaled(dc, m_icon, x, y, 0, 0, !IsWindowEnabled(hwnd));
            } else if (type == SS_BITMAP && m_bitmap != nullptr) {
                BITMAP bm {};
                GetObject(m_bitmap, sizeof bm, &bm);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, m_bitmap);
                int x = 0, y = 0;
                if (style & SS_CENTERIMAGE) {
                    x = (rc.right - bm.bmWidth) / 2;
                    y = (rc.bottom - bm.bmHeight) / 2;
                }
                BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                // The bitmap is taken out of the memory DC before that DC is deleted, leaving it
                // free to be selected again at the next paint.
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            break;
        }
        default: {
            HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
            FillRect(dc, &rc, bg);
            HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
            UINT fmt = DT_EXPANDTABS;
            switch (type) {
            case SS_CENTER:
                fmt |= DT_CENTER | DT_WORDBREAK;
                break;
            case SS_RIGHT:
                fmt |= DT_RIGHT | DT_WORDBREAK;
                break;
            case SS_SIMPLE:
                // Assigned rather than added, so SS_SIMPLE also drops the tab expansion set above.
                fmt = DT_SINGLELINE;
                break;
            case SS_LEFTNOWORDWRAP:
                fmt |= DT_LEFT;
                break;
            default:
                fmt |= DT_LEFT | DT_WORDBREAK;
                break;
            }
            if (style & SS_NOPREFIX)
                fmt |= DT_NOPREFIX;
            // DT_VCENTER works only together with DT_SINGLELINE, so centring gives up word wrap.
            if (style & SS_CENTERIMAGE)
                fmt = (fmt & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
            // SS_WORDELLIPSIS (0xC000) is made of the bits of SS_ENDELLIPSIS (0x4000) and
            // SS_PATHELLIPSIS (0x8000). It must be tested first and in full, or it would be taken
            // for the end form.
            if ((style & SS_WORDELLIPSIS) == SS_WORDELLIPSIS)
                fmt |= DT_WORD_ELLIPSIS;
            else if (style & SS_ENDELLIPSIS)
                fmt |= DT_END_ELLIPSIS | DT_SINGLELINE;
            else if (style & SS_PATHELLIPSIS)
                fmt |= DT_PATH_ELLIPSIS | DT_SINGLELINE;
            const std::string& text = NodeText(hwnd);
            // Comes after ControlColors so that grey replaces a text colour chosen there.
            if (!IsWindowEnabled(hwnd))
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rc, fmt);
            SelectObject(dc, oldFont);
            break;
        }
        }
        if (style & SS_SUNKEN) {
            RECT r = rc;
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        }
        EndPaint(hwnd, &ps);
    }

    // Null means no icon. The handle is borrowed: this class stores and draws it but does not
    // destroy it.
    HICON m_icon = nullptr;
    // Kept apart from the icon, so setting one leaves the other in place; Paint shows the one that
    // fits the type. Borrowed in the same way.
    HBITMAP m_bitmap = nullptr;
};

} // namespace

void RegisterStaticClass()
{
    WindowClass c;
    c.name = "Static";
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and STN_DBLCLK would not be
    // sent.
    c.style = CS_DBLCLKS | CS_PARENTDC;
    // Builds a new object on each call, so image handles are not shared between controls.
    c.factory = [] { return std::make_unique<StaticControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
