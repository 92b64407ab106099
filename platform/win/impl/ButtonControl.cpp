// The button control: push buttons, check boxes, radio buttons (with the
// automatic kinds), group boxes and owner-drawn buttons.
#include "platform/win/impl/ControlKit.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>

namespace winimpl {

namespace {

// The kinds are numbers and not flags, so they are compared with == after masking:
// BS_AUTORADIOBUTTON (9) contains the bit of BS_DEFPUSHBUTTON (1).
UINT TypeOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsRadioKind(UINT t)
{
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}
// BS_OWNERDRAW is left out because the parent draws that kind; Paint handles it before asking
// this.
bool IsPushKind(UINT t)
{
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || t == BS_PUSHBOX;
}

// The state and drawing of one button. Mouse, Space and BM_SETSTATE all go through SetPushed,
// which redraws on a change. A completed press or BM_CLICK goes to Click, which updates the check
// state through BM_SETCHECK and then tells the parent. m_tracking marks a mouse press in progress,
// m_pushed the pressed look, and the two differ while the mouse is dragged off the button. Style
// and type are read afresh for each message, since BM_SETSTYLE can change them at any time.
class ButtonControl : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        UINT type = TypeOf(style);
        switch (msg) {
        case WM_PAINT:
            Paint(hwnd, style, type);
            return 0;
        // Reports the background as erased although nothing was drawn. Paint fills it for the
        // other kinds, leaves it to the parent for owner-drawn buttons, and for a group box
        // touches just the frame and caption, so the controls inside are not wiped.
        case WM_ERASEBKGND:
            return 1;
        case WM_NCHITTEST:
            // Lets the mouse reach the controls that lie inside the group box.
            if (type == BS_GROUPBOX)
                return HTTRANSPARENT;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX)
                return DLGC_STATIC;
            if (IsRadioKind(type))
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            // The two push button codes let the dialog code find the default button and move that
            // role as focus changes.
            if (type == BS_DEFPUSHBUTTON)
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (IsPushKind(type))
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_LBUTTONDBLCLK:
            // These kinds report the double click and start no press. For the rest the second
            // press counts as an ordinary one, so two quick clicks on an automatic check box
            // toggle it twice.
            if (type == BS_OWNERDRAW || IsRadioKind(type) || (style & BS_NOTIFY)) {
                NotifyParent(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (type == BS_GROUPBOX)
                return 0;
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            // Moving the focus runs other handlers, which may destroy this window, so this must
            // come before the capture and the state changes.
            if (!IsWindow(hwnd))
                return 0;
            SetCapture(hwnd);
            m_tracking = true;
            SetPushed(hwnd, true);
            return 0;
        case WM_MOUSEMOVE:
            // While the mouse is held, the button pops up when the pointer leaves it and goes down
            // again when it returns. The coordinates are read as signed because capture also
            // delivers points left of or above the client area.
            if (m_tracking) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
                SetPushed(hwnd, PtInRect(&rc, p) != FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!m_tracking)
                return 0;
            // Cleared before ReleaseCapture so that the WM_CAPTURECHANGED it causes finds no press
            // to cancel. The pushed state is saved first, as SetPushed resets it: a release
            // outside the button leaves click false.
            m_tracking = false;
            bool click = m_pushed;
            ReleaseCapture();
            SetPushed(hwnd, false);
            if (click)
                Click(hwnd, style, type);
            return 0;
        }
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            // Losing the capture cancels the press: the button pops up and no click is reported.
            if (m_tracking) {
                m_tracking = false;
                SetPushed(hwnd, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                // Holding the key repeats this message, but just the first one changes the state.
                // The click waits for the key to be released.
                if (!m_pushed)
                    SetPushed(hwnd, true);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_KEYUP:
            // Requires the pushed state, so releasing a Space that was pressed while another
            // window had the focus does not click this button.
            if (wParam == VK_SPACE && m_pushed) {
                SetPushed(hwnd, false);
                Click(hwnd, style, type);
                return 0;
            }
            return 0;
        case WM_CHAR:
            return 0;
        case WM_SETFOCUS:
            m_focus = true;
            InvalidateRect(hwnd, nullptr, TRUE);
            if (style & BS_NOTIFY)
                NotifyParent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            m_focus = false;
            // Drops a press made with Space, as its key release will go to another window. A mouse
            // press is left to the capture messages.
            if (m_pushed && !m_tracking)
                SetPushed(hwnd, false);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (style & BS_NOTIFY)
                NotifyParent(hwnd, BN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
        case WM_SYSCOLORCHANGE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT: {
            // The default handling stores the new text first, so the repaint shows it.
            LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            // Passes 0 as the redraw flag and then decides about the repaint here.
            DefWindowProc(hwnd, msg, wParam, 0);
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_GETCHECK:
            return m_check;
        case BM_SETCHECK: {
            int v = static_cast<int>(wParam);
            // Brings the value into the range the button can show: 5 becomes unchecked, and
            // BST_INDETERMINATE (2) becomes checked on a button without a third state.
            if (v != BST_CHECKED && v != BST_INDETERMINATE)
                v = BST_UNCHECKED;
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                v = BST_CHECKED;
            if (v != m_check) {
                m_check = v;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        case BM_GETSTATE:
            // The check state fills the two lowest bits and the others are added: checked, pushed
            // and focused gives 1 | 4 | 8 = 13.
            return m_check | (m_pushed ? BST_PUSHED : 0) | (m_focus ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes the look alone; no click is reported and the check state stays.
            SetPushed(hwnd, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            DWORD s = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
            // Replaces just the low word, which holds the button styles, and keeps general bits
            // such as visible and child: 0x50010000 with wParam 1 becomes 0x50010001.
            DWORD next = (s & 0xFFFF0000u) | (static_cast<DWORD>(wParam) & 0xFFFF);
            if (next != s)
                SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(next));
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            // Clicks at once, without showing the pressed look. Disabled buttons and group boxes
            // ignore it.
            if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX)
                Click(hwnd, style, type);
            return 0;
        case BM_SETIMAGE: {
            LRESULT old;
            // Stores the handle without taking ownership and returns the previous one, so the
            // caller can free it. Values of wParam other than IMAGE_BITMAP select the icon. The
            // image shows just when the style has BS_ICON or BS_BITMAP.
            if (wParam == IMAGE_BITMAP) {
                old = reinterpret_cast<LRESULT>(m_bitmap);
                m_bitmap = reinterpret_cast<HBITMAP>(lParam);
            } else {
                old = reinterpret_cast<LRESULT>(m_icon);
                m_icon = reinterpret_cast<HICON>(lParam);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case BM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(m_bitmap)
                                          : reinterpret_cast<LRESULT>(m_icon);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    // Returning early on an unchanged state avoids a redraw for each mouse move during a press. An
    // owner-drawn button is drawn at once through its parent; the other kinds wait for the next
    // WM_PAINT.
    void SetPushed(HWND hwnd, bool pushed)
    {
        if (pushed == m_pushed)
            return;
        m_pushed = pushed;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        if (TypeOf(style) == BS_OWNERDRAW)
            DrawOwner(hwnd, ODA_SELECT);
        else
            InvalidateRect(hwnd, nullptr, TRUE);
    }

    // The check state changes before the parent is told, so a BN_CLICKED handler already reads the
    // new one. Kinds that are not automatic leave the change to the parent. The notification stays
    // last because the parent may destroy the button in response, and nothing here may use the
    // window after that.
    void Click(HWND hwnd, DWORD style, UINT type)
    {
        switch (type) {
        case BS_AUTOCHECKBOX:
            // Sent as a message so that BM_SETCHECK does its range check and repaint in one place.
            SendMessage(hwnd, BM_SETCHECK, m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        case BS_AUTO3STATE:
            // Steps from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
            SendMessage(hwnd, BM_SETCHECK, (m_check + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON: {
            SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
            // The other automatic radio buttons of the group clear.
            HWND parent = GetParent(hwnd);
            if (parent != nullptr) {
                HWND h = GetNextDlgGroupItem(parent, hwnd, FALSE);
                int guard = 0;
                // The group is a ring, so the walk ends on coming back to this button. The counter
                // stops it after 256 steps should the ring never lead back here.
                while (h != nullptr && h != hwnd && guard++ < 256) {
                    // Plain radio buttons in the group keep their state; their owner manages them.
                    if ((GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
                    h = GetNextDlgGroupItem(parent, h, FALSE);
                }
            }
            break;
        }
        default:
            break;
        }
        (void)style;
        NotifyParent(hwnd, BN_CLICKED);
    }

    // Draws outside WM_PAINT, so it needs a DC of its own.
    void DrawOwner(HWND hwnd, UINT action)
    {
        HDC dc = GetDC(hwnd);
        DrawOwnerOn(hwnd, dc, action);
        ReleaseDC(hwnd, dc);
    }

    void DrawOwnerOn(HWND hwnd, HDC dc, UINT action)
    {
        DRAWITEMSTRUCT dis {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = action;
        // Any nonzero check state counts as checked here, including indeterminate.
        dis.itemState = (m_pushed ? ODS_SELECTED : 0) | (m_focus ? ODS_FOCUS : 0)
            | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) | (m_check ? ODS_CHECKED : 0);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        GetClientRect(hwnd, &dis.rcItem);
        HWND parent = GetParent(hwnd);
        // The structure lives on this stack frame, so the message must be sent and not posted.
        // Without a parent nothing is drawn.
        if (parent != nullptr)
            SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }

    // The caller selects the font and, for an enabled label, the text colour beforehand. A
    // disabled label is drawn twice, first in the highlight colour one pixel right and down, then
    // in grey on top, which gives the engraved look.
    void DrawLabel(HWND hwnd, HDC dc, RECT r, UINT fmt, bool enabled)
    {
        const std::string& text = NodeText(hwnd);
        SetBkMode(dc, TRANSPARENT);
        if (!enabled) {
            RECT h = r;
            OffsetRect(&h, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawText(dc, text.c_str(), static_cast<int>(text.size()), &h, fmt);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
    }

    // Vertical centring for multi-line labels (DrawText centres one line).
    RECT CenterBlock(HDC dc, HWND hwnd, RECT r, UINT fmt)
    {
        const std::string& text = NodeText(hwnd);
        // Measures on a copy with the single-line flags removed, so that the text wraps at the
        // width of r.
        RECT calc = r;
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc,
            (fmt & ~(DT_VCENTER | DT_SINGLELINE)) | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        // For r from 10 to 50 and text 26 high, the block runs from 17 to 43. Text taller than r
        // sticks out equally above and below.
        int top = r.top + (r.bottom - r.top - h) / 2;
        return RECT { r.left, top, r.right, top + h };
    }

    void Paint(HWND hwnd, DWORD style, UINT type)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool enabled = IsWindowEnabled(hwnd) != FALSE;
        // The parent gets the DC without a font or colours chosen here. Like each early return in
        // this method, this one must call EndPaint first.
        if (type == BS_OWNERDRAW) {
            DrawOwnerOn(hwnd, dc, ODA_DRAWENTIRE);
            EndPaint(hwnd, &ps);
            return;
        }
        // Selected before anything is measured, since the text sizes below depend on it, and put
        // back before EndPaint.
        HGDIOBJ oldFont = SelectControlFont(hwnd, dc);
        if (type == BS_GROUPBOX) {
            HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
            TEXTMETRIC tm {};
            GetTextMetrics(dc, &tm);
            // The top edge runs through the middle of the caption: with a text height of 16 it
            // lies 8 pixels down.
            RECT frame { rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom };
            DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
            const std::string& text = NodeText(hwnd);
            if (!text.empty()) {
                RECT tr { rc.left + 8, rc.top, rc.right - 8, rc.top + tm.tmHeight };
                RECT calc = tr;
                DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
                // Opens a gap in the frame line, so it must come after DrawEdge and before the
                // label. In a box 200 wide with a caption 50 wide, the gap runs from 6 to 60; a
                // long caption is cut off at 192.
                RECT clear { tr.left - 2, tr.top, std::min(tr.right, calc.right + 2), tr.bottom };
                FillRect(dc, &clear, bg);
                DrawLabel(hwnd, dc, tr, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
            }
            SelectObject(dc, oldFont);
            EndPaint(hwnd, &ps);
            return;
        }
        // BS_PUSHLIKE gives check boxes and radio buttons the look of a push button, which stays
        // down while checked.
        bool pushLike = IsPushKind(type) || (style & BS_PUSHLIKE);
        if (pushLike) {
            ControlColors(hwnd, dc, WM_CTLCOLORBTN);
            bool down = m_pushed || ((style & BS_PUSHLIKE) && m_check == BST_CHECKED);
            bool isDefault = type == BS_DEFPUSHBUTTON;
            RECT r = rc;
            // The default button's extra frame takes one pixel on each side, so everything below
            // is laid out in the smaller rectangle.
            if (isDefault) {
                Frame3d(dc, r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
                InflateRect(&r, -1, -1);
            }
            if (down) {
                Frame3d(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
                FillSolid(dc, RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 },
                    GetSysColor(COLOR_BTNFACE));
            } else if (style & BS_FLAT) {
                Frame3d(dc, r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
                FillSolid(dc, RECT { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 },
                    GetSysColor(COLOR_BTNFACE));
            } else {
                RECT e = r;
                DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
            }
            // For a button of 75 by 23 the content is (2, 2, 73, 21); pressed, it moves to (3, 3,
            // 74, 22).
            RECT content { r.left + 2, r.top + 2, r.right - 2, r.bottom - 2 };
            if (down)
                OffsetRect(&content, 1, 1);
            // The style alone is not enough: without a matching image the button falls back to its
            // text.
            if ((style & BS_ICON) && m_icon != nullptr) {
                IconObj* i = IconOf(m_icon);
                int w = i ? i->width : 0, h = i ? i->height : 0;
                // Centres the icon at its own size: content from 2 to 73 and an icon 32 wide give
                // x = 21.
                DrawIconScaled(dc, m_icon, (content.left + content.right - w) / 2,
                    (content.top + content.bottom - h) / 2, 0, 0, !enabled);
            } else if ((style & BS_BITMAP) && m_bitmap != nullptr) {
                BITMAP bm {};
                GetObject(m_bitmap, sizeof bm, &bm);
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, m_bitmap);
                BitBlt(dc, (content.left + content.right - bm.bmWidth) / 2,
                    (content.top + content.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0,
                    SRCCOPY);
                // The bitmap must leave the memory DC before that DC is deleted, as it belongs to
                // the caller and is used again.
                SelectObject(mem, old);
                DeleteDC(mem);
            } else {
                SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
                // BS_CENTER is BS_LEFT and BS_RIGHT together, so the two bits are compared as a
                // pair. Neither or both set means centred.
                UINT h = (style & BS_CENTER) == BS_LEFT ? DT_LEFT
                    : (style & BS_CENTER) == BS_RIGHT   ? DT_RIGHT
                                                        : DT_CENTER;
                if (style & BS_MULTILINE) {
                    RECT block = CenterBlock(dc, hwnd, content, h | DT_WORDBREAK);
                    DrawLabel(hwnd, dc, block, h | DT_WORDBREAK, enabled);
                } else {
                    DrawLabel(hwnd, dc, content, h | DT_VCENTER | DT_SINGLELINE, enabled);
                }
            }
            if (m_focus) {
                RECT f { r.left + 3, r.top + 3, r.right - 3, r.bottom - 3 };
                DrawFocusRect(dc, &f);
            }
        } else {
            HBRUSH bg = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
            FillRect(dc, &rc, bg);
            TEXTMETRIC tm {};
            GetTextMetrics(dc, &tm);
            const int box = 13;
            bool right = (style & BS_LEFTTEXT) != 0;
            // The client area starts at 0, so bottom is its height: 20 pixels put the box at 3.
            int top = (rc.bottom - box) / 2;
            if (style & BS_TOP)
                top = 0;
            RECT boxRect { right ? rc.right - box : rc.left, top, right ? rc.right : rc.left + box,
                top + box };
            UINT state = IsRadioKind(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
            if (m_check == BST_CHECKED)
                state |= DFCS_CHECKED;
            // The third state is drawn as a checked box in grey.
            if (m_check == BST_INDETERMINATE)
                state |= DFCS_CHECKED | DFCS_INACTIVE;
            if (m_pushed)
                state |= DFCS_PUSHED;
            if (!enabled)
                state |= DFCS_INACTIVE;
            DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);
            RECT tr = rc;
            // Leaves 4 pixels between box and text, so with the box on the left the text starts at
            // 17.
            if (right)
                tr.right = boxRect.left - 4;
            else
                tr.left = boxRect.right + 4;
            UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
            fmt |= right ? DT_RIGHT : DT_LEFT;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            // Done after fmt is complete, because the measuring uses the same flags as the
            // drawing.
            if (style & BS_MULTILINE)
                tr = CenterBlock(dc, hwnd, tr, fmt);
            DrawLabel(hwnd, dc, tr, fmt, enabled);
            if (m_focus && !NodeText(hwnd).empty()) {
                const std::string& text = NodeText(hwnd);
                // The focus frame encloses the text and not the whole control, so an empty label
                // shows none. Just the measured width and height are used, because the position
                // follows from the alignment.
                RECT calc = tr;
                DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc,
                    (fmt & ~DT_VCENTER) | DT_CALCRECT);
                int h = calc.bottom - calc.top;
                int y = (style & BS_MULTILINE) ? tr.top : (tr.top + tr.bottom - h) / 2;
                // One pixel around the text: tr from 17, height 20 and text of 40 by 14 give (16,
                // 2, 58, 18). The intersection below keeps it inside the control.
                RECT f { right ? tr.right - (calc.right - calc.left) - 1 : tr.left - 1, y - 1,
                    right ? tr.right + 1 : tr.left + (calc.right - calc.left) + 1, y + h + 1 };
                IntersectRect(&f, &f, &rc);
                DrawFocusRect(dc, &f);
            }
        }
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
    }

    // Holds 0, 1 or 2, and is written in BM_SETCHECK alone, which keeps that range.
    int m_check = BST_UNCHECKED;
    bool m_pushed = false;
    bool m_focus = false;
    // True from the mouse press until its release or cancellation. A press made with Space leaves
    // it false.
    bool m_tracking = false;
    // Both image handles belong to the caller and must stay valid while set here.
    HICON m_icon = nullptr;
    HBITMAP m_bitmap = nullptr;
};

} // namespace

// Must run before the first "Button" window is created. CS_DBLCLKS is what makes WM_LBUTTONDBLCLK
// arrive at Proc, and the redraw styles repaint the centred content when the size changes.
void RegisterButtonClass()
{
    WindowClass c;
    c.name = "Button";
    c.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
    // Makes a new object on each call, because the check, press and focus state in its fields
    // belongs to a single button.
    c.factory = [] { return std::make_unique<ButtonControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);
}

} // namespace winimpl
