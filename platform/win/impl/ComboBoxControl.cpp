// The combo box: a drop-down list (selection only), a drop-down combo (an
// edit field with a list) or a simple combo, with sorted lists, item data,
// the full dropped height kept apart from the closed height, and the CBN_
// notifications.
#include "platform/win/impl/ListModel.h"
#include "platform/win/impl/NonClient.h"
#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <cstring>

namespace winimpl {

namespace {

// Two window procedures share one list state. The box handles its own messages, holds the items
// and the selection, and owns an optional edit child. Opening the list creates a separate popup
// window that gets a raw pointer back to the box and reads and changes its scroll position and
// highlighted row directly. Popup clicks, keys and focus loss all end in the same closing routine,
// which accepts or reverts the selection and then notifies the parent. Notifications run parent
// code that may destroy the box, so several paths test the window handle again before going on.
constexpr UINT kEditId = 1001;
constexpr int kButtonWidth = 16;

// Declared early because the popup keeps a pointer to the box, while the box's own code casts to
// the popup type.
class ComboBoxControl;

// The list that drops down: a top-level popup that never takes the focus.
class ComboListPopup : public ClassProc {
public:
    // Defined after the box class because it uses that class's members.
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Not owned. It is set by DropList after the window exists, so messages sent during creation
    // still find it null.
    ComboBoxControl* combo = nullptr;
    // Tested with IsWindow on each message before the pointer above is used, so a popup that
    // outlives its box does nothing.
    HWND comboHwnd = nullptr;
};

// Window procedure and state of one box. The section used by the popup is public because
// ComboListPopup::Proc works on it directly; the rest stays private.
class ComboBoxControl : public ClassProc {
public:
    // CloseList clears m_popup before destroying the window, so this acts only on a list that is
    // still open when the object goes away.
    ~ComboBoxControl() override
    {
        if (IsWindow(m_popup))
            DestroyWindow(m_popup);
    }

    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        m_hwnd = hwnd;
        DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
        // Style is read again for each message, so a sort style changed at run time applies to the
        // next insertion.
        m.sorted = (style & CBS_SORT) != 0;
        // The low two bits hold the kind: 1 is CBS_SIMPLE, 2 is CBS_DROPDOWN and 3 is
        // CBS_DROPDOWNLIST. They are a number and not independent flags, hence the comparisons
        // with ==.
        UINT kind = style & 0x3;
        switch (msg) {
        case WM_NCCREATE:
            // The scroll bar styles are meant for the dropped list, not the box.
            if (style & (WS_VSCROLL | WS_HSCROLL))
                SetWindowLong(
                    hwnd, GWL_STYLE, static_cast<LONG>(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL)));
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            // The height asked for at creation is the dropped height. It must be saved before
            // FitHeight shrinks the window to its closed height.
            m_droppedHeight = cs ? cs->cy : 100;
            MeasureItems();
            // A selection-only box has no edit child, and a null m_edit is what the other messages
            // test to choose between field text and item text.
            if (kind != CBS_DROPDOWNLIST) {
                DWORD es = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
                if (style & CBS_UPPERCASE)
                    es |= ES_UPPERCASE;
                if (style & CBS_LOWERCASE)
                    es |= ES_LOWERCASE;
                m_edit = CreateWindowEx(0, "Edit", "", es, 0, 0, 10, 10, hwnd,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)), nullptr, nullptr);
            }
            // Runs last because it needs the item height from MeasureItems and also places the
            // edit created just above.
            FitHeight();
            return 0;
        }
        case WM_DESTROY:
            CloseList(false);
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            // A height given from outside is the dropped height; the box
            // keeps its own closed height.
            if (wp && !(wp->flags & SWP_NOSIZE) && !m_selfResize) {
                if (wp->cy > m_closedHeight)
                    m_droppedHeight = wp->cy;
                wp->cy = m_closedHeight;
            }
            return 0;
        }
        case WM_SIZE:
            LayoutEdit();
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_SETFONT:
            // The redraw flag is passed as 0 because the box repaints itself below, once the new
            // font has been measured and the height refitted.
            DefWindowProc(hwnd, msg, wParam, 0);
            if (m_edit)
                SendMessage(m_edit, WM_SETFONT, wParam, lParam);
            MeasureItems();
            FitHeight();
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Paint(style, kind);
            return 0;
        // Reports the background as erased; Paint fills the field itself, which avoids a flash
        // between erasing and drawing.
        case WM_ERASEBKGND:
            return 1;
        case WM_ENABLE:
            if (m_edit)
                EnableWindow(m_edit, static_cast<BOOL>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            auto* mm = reinterpret_cast<MSG*>(lParam);
            // While the list is open, Return and Escape are claimed so that a dialog does not use
            // them for its default or cancel button. When it is closed, the dialog keeps them.
            if (m_dropped && mm && mm->message == WM_KEYDOWN
                && (mm->wParam == VK_RETURN || mm->wParam == VK_ESCAPE))
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETFOCUS:
            // With an edit child the box hands the focus on, and CBN_SETFOCUS comes later from the
            // child's EN_SETFOCUS. Without one the box reports it here.
            if (m_edit) {
                SetFocus(m_edit);
                SendMessage(m_edit, EM_SETSEL, 0, -1);
            } else {
                GotFocus();
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_KILLFOCUS:
            // When there is an edit child, the box loses the focus merely by passing it on, so
            // real focus loss is taken from EN_KILLFOCUS instead.
            if (!m_edit) {
                LostFocus(reinterpret_cast<HWND>(wParam));
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case WM_COMMAND:
            // The null test matters because menu commands arrive with lParam 0, which would
            // otherwise equal a missing edit handle.
            if (reinterpret_cast<HWND>(lParam) == m_edit && m_edit != nullptr) {
                switch (HIWORD(wParam)) {
                case EN_CHANGE:
                    // Text set by the box itself, through SetEditText, is not reported to the
                    // parent as typing.
                    if (!m_settingEdit)
                        Notify(CBN_EDITCHANGE);
                    break;
                case EN_UPDATE:
                    if (!m_settingEdit)
                        Notify(CBN_EDITUPDATE);
                    break;
                case EN_SETFOCUS:
                    GotFocus();
                    break;
                case EN_KILLFOCUS:
                    LostFocus(GetFocus());
                    break;
                default:
                    break;
                }
            }
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            // The edit field's colours are the parent's business.
            HWND parent = GetParent(hwnd);
            if (parent != nullptr)
                return SendMessage(parent, msg, wParam, lParam);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Focus is taken before the list is toggled. The focus change notifies the parent,
            // which may destroy the box, hence the IsWindow test that follows.
            if (GetFocus() != hwnd && GetFocus() != m_edit)
                SetFocus(hwnd);
            if (!IsWindow(hwnd))
                return 0;
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            RECT b = ButtonRect();
            // A selection-only box opens from a click anywhere on it; the other kinds respond only
            // on the button.
            if (kind == CBS_DROPDOWNLIST || PtInRect(&b, p)) {
                if (m_dropped)
                    CloseList(false);
                else
                    DropList();
            }
            if (msg == WM_LBUTTONDBLCLK && kind == CBS_SIMPLE)
                Notify(CBN_DBLCLK);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            // Integer division drops movement smaller than one notch. A delta of 240 gives 2, so a
            // selection at 5 moves to 3; Select clamps at both ends. With the list open the wheel
            // does not move the selection here.
            int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            if (notches != 0 && !m_dropped)
                Select(m.current - notches, true);
            return 0;
        }
        case WM_KEYDOWN:
            KeyDown(static_cast<UINT>(wParam), kind);
            return 0;
        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is set while Alt is held, so Alt+Down and Alt+Up toggle the list.
            // Closing it this way accepts the highlighted row, unlike a click on the box.
            if ((wParam == VK_DOWN || wParam == VK_UP) && (lParam & 0x20000000)) {
                if (m_dropped)
                    CloseList(true);
                else
                    DropList();
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CHAR: {
            if (kind != CBS_DROPDOWNLIST) {
                if (m_edit)
                    SendMessage(m_edit, WM_CHAR, wParam, lParam);
                return 0;
            }
            char c = static_cast<char>(wParam);
            // Control characters such as Return, Tab and Escape are below 32 and must not start a
            // search.
            if (static_cast<unsigned char>(c) < 32)
                return 0;
            // Searches for an item by the single typed character, with the current selection as
            // the start index and without asking for an exact match.
            int i = m.Find(m.current, std::string(1, c), false);
            if (i >= 0)
                Select(i, true);
            return 0;
        }
        case WM_SETTEXT: {
            const char* t = reinterpret_cast<const char*>(lParam);
            if (m_edit) {
                SetEditText(t ? t : "");
                return TRUE;
            }
            // Without an edit field, setting the text means selecting the item that matches it
            // exactly. No match returns CB_ERR and keeps the old selection; a match sends no
            // notification.
            int i = m.Find(-1, t ? t : "", true);
            if (i < 0)
                return CB_ERR;
            m.current = i;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = reinterpret_cast<char*>(lParam);
            int max = static_cast<int>(wParam);
            if (m_edit)
                return GetWindowText(m_edit, buf, max);
            if (buf == nullptr || max <= 0)
                return 0;
            std::string t = m.current >= 0 ? m.items[static_cast<size_t>(m.current)].text : std::string();
            // Leaves room for the terminator. With a buffer of 4, "Hello" is cut to "Hel" and 3 is
            // returned.
            int n = std::min<int>(static_cast<int>(t.size()), max - 1);
            std::memcpy(buf, t.data(), static_cast<size_t>(n));
            buf[n] = '\0';
            return n;
        }
        case WM_GETTEXTLENGTH:
            if (m_edit)
                return GetWindowTextLength(m_edit);
            return m.current >= 0 ? static_cast<LRESULT>(m.items[static_cast<size_t>(m.current)].text.size())
                                  : 0;
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            const char* t = reinterpret_cast<const char*>(lParam);
            int i = msg == CB_ADDSTRING ? m.Add(t ? t : "") : m.Insert(static_cast<int>(wParam), t ? t : "");
            ListChanged();
            return i;
        }
        case CB_DELETESTRING: {
            int r = m.Delete(static_cast<int>(wParam));
            ListChanged();
            InvalidateRect(hwnd, nullptr, TRUE);
            return r < 0 ? CB_ERR : r;
        }
        case CB_RESETCONTENT:
            m.Clear();
            if (m_edit)
                SetEditText("");
            ListChanged();
            InvalidateRect(hwnd, nullptr, TRUE);
            return CB_OKAY;
        case CB_GETCOUNT:
            return m.Count();
        case CB_GETCURSEL:
            return m.current;
        case CB_SETCURSEL: {
            int i = static_cast<int>(wParam);
            // An index of -1 or one past the end clears the selection and still returns CB_ERR, so
            // callers that clear on purpose get CB_ERR as well.
            if (i < 0 || i >= m.Count()) {
                m.current = -1;
                if (m_edit)
                    SetEditText("");
                InvalidateRect(hwnd, nullptr, TRUE);
                return CB_ERR;
            }
            // Selection by message passes false, so the parent gets no CBN_SELCHANGE for its own
            // change.
            Select(i, false);
            return i;
        }
        case CB_GETLBTEXT: {
            int i = static_cast<int>(wParam);
            char* buf = reinterpret_cast<char*>(lParam);
            if (i < 0 || i >= m.Count() || buf == nullptr)
                return CB_ERR;
            const std::string& t = m.items[static_cast<size_t>(i)].text;
            // Copies the terminator too and has no size to check against. The caller must supply
            // at least CB_GETLBTEXTLEN plus one bytes.
            std::memcpy(buf, t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case CB_GETLBTEXTLEN: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return CB_ERR;
            return static_cast<LRESULT>(m.items[static_cast<size_t>(i)].text.size());
        }
        case CB_GETITEMDATA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return CB_ERR;
            return static_cast<LRESULT>(m.items[static_cast<size_t>(i)].data);
        }
        case CB_SETITEMDATA: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return CB_ERR;
            m.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
            return TRUE;
        }
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT: {
            const char* t = reinterpret_cast<const char*>(lParam);
            int i = m.Find(static_cast<int>(wParam), t ? t : "", msg == CB_FINDSTRINGEXACT);
            return i < 0 ? CB_ERR : i;
        }
        case CB_SELECTSTRING: {
            const char* t = reinterpret_cast<const char*>(lParam);
            int i = m.Find(static_cast<int>(wParam), t ? t : "", false);
            if (i < 0)
                return CB_ERR;
            Select(i, false);
            return i;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                DropList();
            else
                CloseList(false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return m_dropped;
        case CB_GETDROPPEDCONTROLRECT: {
            RECT* r = reinterpret_cast<RECT*>(lParam);
            if (r == nullptr)
                return CB_ERR;
            RECT w;
            GetWindowRect(hwnd, &w);
            *r = RECT { w.left, w.top, w.right, w.top + std::max(m_droppedHeight, m_closedHeight) };
            return CB_OKAY;
        }
        case CB_SETTOPINDEX: {
            int i = static_cast<int>(wParam);
            if (i < 0 || i >= m.Count())
                return CB_ERR;
            m.top = i;
            // Clamping needs the popup's client height, so with the list closed the index is
            // stored as given and DropList clamps it on opening.
            if (IsWindow(m_popup)) {
                ClampTop();
                UpdatePopupScroll();
                InvalidateRect(m_popup, nullptr, TRUE);
            }
            return CB_OKAY;
        }
        case CB_GETTOPINDEX:
            return m.top;
        case CB_LIMITTEXT:
            if (m_edit)
                SendMessage(m_edit, EM_LIMITTEXT, wParam, 0);
            return TRUE;
        case CB_GETEDITSEL:
            if (m_edit)
                return SendMessage(m_edit, EM_GETSEL, wParam, lParam);
            return CB_ERR;
        case CB_SETEDITSEL:
            if (m_edit) {
                // The casts through short keep the sign, so an end of 0xFFFF becomes -1, which
                // EM_SETSEL takes as the end of the text.
                SendMessage(m_edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                    static_cast<short>(HIWORD(lParam)));
                return TRUE;
            }
            return CB_ERR;
        case CB_SETITEMHEIGHT:
            // Index -1 addresses the closed field and refits the box. Any other index sets the one
            // height shared by all items, at least 1 so that row divisions stay valid.
            if (static_cast<int>(wParam) == -1) {
                m_fieldHeight = static_cast<int>(lParam);
                FitHeight();
            } else {
                m.itemHeight = std::max(1, static_cast<int>(lParam));
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return CB_OKAY;
        case CB_GETITEMHEIGHT:
            // Undoes the 6 pixels FitHeight adds: a closed height of 21 reports a field height of
            // 15.
            return static_cast<int>(wParam) == -1 ? m_closedHeight - 6 : m.itemHeight;
        case CB_SETDROPPEDWIDTH:
            m_droppedWidth = static_cast<int>(wParam);
            return m_droppedWidth;
        case CB_GETDROPPEDWIDTH: {
            RECT w;
            GetWindowRect(hwnd, &w);
            // The list is never narrower than the box, so a smaller stored width reports the box
            // width, as DropList also applies it.
            return std::max<LRESULT>(m_droppedWidth, w.right - w.left);
        }
        case CB_SETEXTENDEDUI:
            m_extendedUi = wParam != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return m_extendedUi;
        case CB_INITSTORAGE:
        case CB_SETHORIZONTALEXTENT:
            return 0;
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_CLEAR:
            if (m_edit)
                return SendMessage(m_edit, msg, wParam, lParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

    // ---- the dropped list (used by the popup) ---------------------------------------------

    ListModel m;
    // Highlighted row of the open list, -1 for none. Mouse movement changes it without touching
    // the selection; CloseList turns it into the selection when accepted.
    int m_hot = -1;
    HWND m_hwnd = nullptr;
    // Null whenever the list is closed.
    HWND m_popup = nullptr;

    // Whole rows that fit in the popup, at least 1. A client height of 91 with 13-pixel items
    // gives 7. Needs an existing popup, since it measures that window.
    int PopupRows() const
    {
        RECT rc;
        GetClientRect(m_popup, &rc);
        return std::max(1, rc.bottom / std::max(1, m.itemHeight));
    }

    // Keeps the last page full. With 20 items and 7 rows the top may run from 0 to 13; a list
    // shorter than the popup stays at 0.
    void ClampTop() { m.top = std::clamp(m.top, 0, std::max(0, m.Count() - PopupRows())); }

    void UpdatePopupScroll()
    {
        if (!IsWindow(m_popup) || !(GetWindowLong(m_popup, GWL_STYLE) & WS_VSCROLL))
            return;
        SCROLLINFO si {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range end is inclusive. With 20 items and a page of 7, the highest scroll position
        // is 19 - 7 + 1 = 13, the same limit as in ClampTop.
        si.nMax = std::max(0, m.Count() - 1);
        si.nPage = static_cast<UINT>(PopupRows());
        si.nPos = m.top;
        SetScrollInfo(m_popup, SB_VERT, &si, TRUE);
    }

    void PopupClick(int index)
    {
        if (index >= 0 && index < m.Count())
            m_hot = index;
        // A valid row is highlighted first because CloseList takes its choice from m_hot.
        CloseList(index >= 0);
    }

    // Closes the list, settles the selection, then sends CBN_SELENDOK or CBN_SELENDCANCEL,
    // CBN_CLOSEUP and, if the selection changed here, CBN_SELCHANGE. Does nothing when already
    // closed, so callers need not check.
    void CloseList(bool accept)
    {
        if (!m_dropped)
            return;
        // State is cleared before the capture is released and the window destroyed. Both can send
        // messages back to the popup, and its WM_CAPTURECHANGED handler posts another close only
        // while m_popup still names it.
        m_dropped = false;
        HWND popup = m_popup;
        m_popup = nullptr;
        int chosen = m_hot;
        m_hot = -1;
        if (GetCapture() == popup)
            ReleaseCapture();
        if (IsWindow(popup))
            DestroyWindow(popup);
        // A local copy of the handle, so the tests after each notification need not read a member
        // of an object that may be gone.
        HWND hwnd = m_hwnd;
        bool changed = false;
        // After key moves the highlight already equals the selection and Select has sent
        // CBN_SELCHANGE, so accepting adds no second one. A row chosen by mouse is still different
        // and is reported.
        if (accept && chosen >= 0 && chosen != m.current) {
            m.current = chosen;
            changed = true;
            if (m_edit)
                SetEditText(m.items[static_cast<size_t>(chosen)].text);
        } else if (!accept && m_origSel != m.current) {
            // Keys moved the selection while the list was open: leaving
            // without accepting goes back to where it was.
            m.current = m_origSel;
            changed = true;
            if (m_edit)
                SetEditText(m.current >= 0 ? m.items[static_cast<size_t>(m.current)].text : std::string());
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
        if (!IsWindow(hwnd))
            return;
        Notify(CBN_CLOSEUP);
        if (!IsWindow(hwnd))
            return;
        // Going back to the earlier selection counts as a change too, because the parent was told
        // of each key move while the list was open.
        if (changed)
            Notify(CBN_SELCHANGE);
        if (m_edit && IsWindow(m_edit) && GetFocus() == m_edit)
            SendMessage(m_edit, EM_SETSEL, 0, -1);
    }

private:
    void Notify(UINT code) { NotifyParent(m_hwnd, code); }

    // Takes the row height from the control's font, or from the default GUI face if that font has
    // none.
    void MeasureItems()
    {
        FontObj* f = FontOf(ControlFont(m_hwnd));
        m.itemHeight = f && f->face ? f->face->height : DefaultGuiFace().height;
    }

    // Sets the closed height from the field height plus 6 pixels of border. With 13-pixel items
    // and no explicit field height, the field is 15 and the box 21. The edit is laid out even if
    // the window size did not change.
    void FitHeight()
    {
        int field = m_fieldHeight > 0 ? m_fieldHeight : m.itemHeight + 2;
        m_closedHeight = field + 6;
        RECT w;
        GetWindowRect(m_hwnd, &w);
        if (w.bottom - w.top != m_closedHeight) {
            m_selfResize = true;
            SetWindowPos(m_hwnd, nullptr, 0, 0, w.right - w.left, m_closedHeight,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_selfResize = false;
        }
        LayoutEdit();
    }

    // Button in client coordinates, inside the 2-pixel sunken edge. A client width of 100 puts it
    // from 82 to 98. Hit testing, edit layout and painting all use this rectangle.
    RECT ButtonRect() const
    {
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        return RECT { rc.right - 2 - kButtonWidth, rc.top + 2, rc.right - 2, rc.bottom - 2 };
    }

    void LayoutEdit()
    {
        if (!m_edit)
            return;
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        RECT b = ButtonRect();
        m_selfResize = true;
        // In a client area of 100 by 21 the button starts at 82, so the edit gets x 3 to 81 and
        // height 15. That leaves a one-pixel gap before the button. Sizes are held at 0 or more
        // for very small boxes.
        SetWindowPos(m_edit, nullptr, 3, 3, std::max(0, static_cast<int>(b.left - 4)),
            std::max(0, static_cast<int>(rc.bottom - 6)), SWP_NOZORDER | SWP_NOACTIVATE);
        m_selfResize = false;
    }

    void SetEditText(const std::string& text)
    {
        if (!m_edit)
            return;
        // The edit sends EN_UPDATE and EN_CHANGE while its text is being set, so the flag has to
        // surround the call for WM_COMMAND to ignore them.
        m_settingEdit = true;
        SetWindowText(m_edit, text.c_str());
        m_settingEdit = false;
        if (GetFocus() == m_edit)
            SendMessage(m_edit, EM_SETSEL, 0, -1);
    }

    // Brings an open list in line with a changed item count. A closed one needs nothing, since
    // DropList works out its rows and scrolling afresh.
    void ListChanged()
    {
        if (IsWindow(m_popup)) {
            ClampTop();
            UpdatePopupScroll();
            InvalidateRect(m_popup, nullptr, TRUE);
        }
    }

    // The flag makes repeated focus messages send a single CBN_SETFOCUS until the focus really
    // leaves.
    void GotFocus()
    {
        if (m_hasFocus)
            return;
        m_hasFocus = true;
        Notify(CBN_SETFOCUS);
    }

    void LostFocus(HWND to)
    {
        // Focus moving between the box and its own edit stays inside the control and is not
        // reported.
        if (to == m_hwnd || (m_edit && to == m_edit))
            return;
        if (!m_hasFocus)
            return;
        // Cleared before the list is closed, so that a nested focus loss caused by the parent's
        // handlers returns early.
        m_hasFocus = false;
        CloseList(false);
        if (IsWindow(m_hwnd))
            Notify(CBN_KILLFOCUS);
    }

    // Moves the selection, clamping out-of-range values: with 5 items, 7 becomes 4 and -2 becomes
    // 0. An empty list is left alone. Keys and the wheel rely on this clamping and pass unchecked
    // sums.
    void Select(int i, bool notify)
    {
        if (m.Count() == 0)
            return;
        i = std::clamp(i, 0, m.Count() - 1);
        // With the list open the same index still goes through, because the mouse may have moved
        // the highlight away or the row may be scrolled out of sight.
        if (i == m.current && !m_dropped)
            return;
        m.current = i;
        if (m_dropped) {
            m_hot = i;
            m.EnsureVisible(i, PopupRows());
            UpdatePopupScroll();
            InvalidateRect(m_popup, nullptr, TRUE);
        }
        if (m_edit)
            SetEditText(m.items[static_cast<size_t>(i)].text);
        InvalidateRect(m_hwnd, nullptr, TRUE);
        if (notify)
            Notify(CBN_SELCHANGE);
    }

    // Keyboard handling for open and closed states. Selection moves report to the parent at once,
    // even with the list open; Escape later reverts them through CloseList.
    void KeyDown(UINT vk, UINT kind)
    {
        switch (vk) {
        case VK_F4:
            if (m_dropped)
                CloseList(true);
            else
                DropList();
            return;
        case VK_RETURN:
            if (m_dropped)
                CloseList(true);
            return;
        case VK_ESCAPE:
            if (m_dropped)
                CloseList(false);
            return;
        case VK_DOWN:
            // With the extended interface, Down opens a closed list instead of changing the
            // selection.
            if (m_extendedUi && !m_dropped) {
                DropList();
                return;
            }
            Select(m.current < 0 ? 0 : m.current + 1, true);
            return;
        case VK_UP:
            Select(m.current < 0 ? 0 : m.current - 1, true);
            return;
        case VK_NEXT:
            // An open list pages by one row less than it shows, so 7 visible rows move 6 and one
            // stays as context. A closed box moves a single item.
            Select(m.current + (m_dropped ? PopupRows() - 1 : 1), true);
            return;
        case VK_PRIOR:
            Select(m.current - (m_dropped ? PopupRows() - 1 : 1), true);
            return;
        case VK_HOME:
            if (kind == CBS_DROPDOWNLIST)
                Select(0, true);
            return;
        case VK_END:
            if (kind == CBS_DROPDOWNLIST)
                Select(m.Count() - 1, true);
            return;
        default:
            return;
        }
    }

    void DropList();

    // Draws the edge, the field and the button. Item text is drawn only for a selection-only box;
    // in the other kinds the edit child shows it and just the background is filled here.
    void Paint(DWORD style, UINT kind)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT rc;
        GetClientRect(m_hwnd, &rc);
        bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
        // Must come before the text colour is read, since the colours are set on this device
        // context.
        HBRUSH bg = ControlColors(m_hwnd, dc, WM_CTLCOLOREDIT);
        COLORREF text = GetTextColor(dc);
        RECT inner = rc;
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        RECT b = ButtonRect();
        RECT field { inner.left, inner.top, b.left, inner.bottom };
        if (kind == CBS_DROPDOWNLIST) {
            if (!enabled)
                FillSolid(dc, field, GetSysColor(COLOR_BTNFACE));
            else
                FillRect(dc, &field, bg);
            // The highlight leaves the closed field while the list is open, as the list then shows
            // its own.
            bool focused = HasFocus(m_hwnd) && !m_dropped;
            RECT sel { field.left + 1, field.top + 1, field.right - 1, field.bottom - 1 };
            HGDIOBJ oldFont = SelectControlFont(m_hwnd, dc);
            SetBkMode(dc, TRANSPARENT);
            if (focused && enabled) {
                FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
            }
            if (m.current >= 0) {
                RECT tr { sel.left + 2, sel.top, sel.right, sel.bottom };
                const std::string& t = m.items[static_cast<size_t>(m.current)].text;
                // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the
                // next letter.
                DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (focused)
                DrawFocusRect(dc, &sel);
            SelectObject(dc, oldFont);
        } else {
            FillRect(dc, &field, enabled ? bg : GetSysColorBrush(COLOR_BTNFACE));
        }
        UINT st = DFCS_SCROLLCOMBOBOX;
        if (m_dropped)
            st |= DFCS_PUSHED | DFCS_FLAT;
        if (!enabled)
            st |= DFCS_INACTIVE;
        DrawFrameControl(dc, &b, DFC_SCROLL, st);
        (void)style;
        EndPaint(m_hwnd, &ps);
    }

    HWND m_edit = nullptr;
    // Set before the popup is created and cleared before it is destroyed, so messages arriving in
    // between see the coming state.
    bool m_dropped = false;
    bool m_settingEdit = false;
    bool m_selfResize = false;
    bool m_extendedUi = false;
    bool m_hasFocus = false;
    // Full height including the closed box; DropList subtracts the closed part to find the room
    // for rows.
    int m_droppedHeight = 100;
    int m_closedHeight = 21;
    // Set through CB_SETITEMHEIGHT with index -1; 0 means it follows the item height.
    int m_fieldHeight = 0;
    int m_droppedWidth = 0;
    // Selection at the moment the list opened, put back when it closes without accepting.
    int m_origSel = -1;
};

// Opens the list: asks the parent, sizes and places the popup, then links, scrolls, shows and
// captures in that order. Does nothing if the list is already open or the box is disabled.
void ComboBoxControl::DropList()
{
    if (m_dropped || !IsWindowEnabled(m_hwnd))
        return;
    HWND hwnd = m_hwnd;
    // Sent before the items are counted, so a parent may fill the list in its handler. That
    // handler may also destroy the box or open the list itself, which the next test covers.
    Notify(CBN_DROPDOWN);
    if (!IsWindow(hwnd) || m_dropped)
        return;
    RECT w;
    GetWindowRect(hwnd, &w);
    // Rows come from the dropped height without the box and a 2-pixel border. With 120, 21 and
    // 13-pixel items, 97 / 13 gives 7 rows; 3 items use 3, and an empty list still shows 1.
    int width = std::max<int>(w.right - w.left, m_droppedWidth);
    int rows = std::max(
        1, std::min(m.Count(), (m_droppedHeight - m_closedHeight - 2) / std::max(1, m.itemHeight)));
    if (m.Count() == 0)
        rows = 1;
    // The list drops where owned windows may stand (the main window's
    // client area as seen): below the box, else above it, else on the side
    // with more room, cut to the rows that fit there. Taken inside by the
    // window layer instead, it would cover the box, and the release of the
    // tap that opened it would choose the entry under the stylus.
    const RECT area = AreaForWindowsOwnedBy(Node(hwnd));
    const int below = area.bottom - w.bottom;
    const int above = w.top - area.top;
    int height = rows * m.itemHeight + 2;
    int top = w.bottom;
    // Seven 13-pixel rows need 93 pixels. With 50 below and 200 above, the list goes above the
    // box. With 50 below and 40 above, it stays below and is cut to (50 - 2) / 13 = 3 rows, 41
    // pixels high.
    if (height > below) {
        if (height <= above) {
            top = w.top - height;
        } else {
            rows = std::max(1, (std::max(below, above) - 2) / std::max(1, m.itemHeight));
            height = rows * m.itemHeight + 2;
            top = below >= above ? w.bottom : w.top - height;
        }
    }
    // Decided after the rows may have been cut, so a list shortened for lack of room still gets a
    // scroll bar.
    const bool scroll = m.Count() > rows;
    m_origSel = m.current;
    m_hot = m.current;
    m_dropped = true;
    m_popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "",
        WS_POPUP | WS_BORDER | (scroll ? WS_VSCROLL : 0), w.left, top, width, height, hwnd, nullptr, nullptr,
        nullptr);
    if (m_popup == nullptr) {
        m_dropped = false;
        return;
    }
    // The cast holds because the ComboLBox class registered below creates this type. The link must
    // be made before the popup is shown, as it paints nothing without it.
    auto* popup = static_cast<ComboListPopup*>(Node(m_popup)->proc.get());
    popup->combo = this;
    popup->comboHwnd = hwnd;
    // Scrolling depends on the popup's real client height, so it waits until the window exists.
    // The popup was created hidden and appears already in position.
    if (m.current >= 0)
        m.EnsureVisible(m.current, PopupRows());
    ClampTop();
    UpdatePopupScroll();
    SetWindowPos(
        m_popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // With the capture, presses outside the popup reach it as well, which is how a click elsewhere
    // closes the list.
    SetCapture(m_popup);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Works on the box's state through the pointer, or does nothing when the box is gone. Rows are
// highlighted on movement and chosen on release, so a press may slide to another row before it
// counts.
LRESULT ComboListPopup::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ComboBoxControl* c = IsWindow(comboHwnd) ? combo : nullptr;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (c != nullptr) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            HBRUSH bg = ControlColors(comboHwnd, dc, WM_CTLCOLORLISTBOX);
            COLORREF text = GetTextColor(dc);
            PaintList(dc, rc, c->m, ControlFont(comboHwnd), false, true, c->m_hot, bg, text);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    // Refusing activation leaves the focus with the box or its edit; losing it there would close
    // the list.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        if (c == nullptr)
            return 0;
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool inside = PtInRect(&rc, p) != FALSE;
        // Captured mouse messages also come from the popup's frame and from the rest of the
        // screen, so the point is tested against the whole window too. A release out here is
        // ignored, so the click that opened the list does not close it.
        if (!inside) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            POINT sp = p;
            ClientToScreen(hwnd, &sp);
            bool onFrame = PtInRect(&wr, sp) != FALSE;
            if (msg == WM_LBUTTONDOWN && onFrame && (GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL)) {
                // The list's scroll bar: a page or a line at a time.
                WindowNode* n = Node(hwnd);
                int rows = c->PopupRows();
                if (n != nullptr) {
                    RECT cr;
                    GetWindowRect(hwnd, &cr);
                    int mid = (cr.top + cr.bottom) / 2;
                    // The outer 16 pixels at each end move one row and the parts between move a
                    // page. For a window from y 100 to 200 with 7 rows, 110 gives -1, 130 gives
                    // -7, 170 gives 7 and 190 gives 1.
                    int step = sp.y < cr.top + 16 ? -1
                        : sp.y >= cr.bottom - 16  ? 1
                                                  : (sp.y < mid ? -rows : rows);
                    c->m.top += step;
                    c->ClampTop();
                    c->UpdatePopupScroll();
                    InvalidateRect(hwnd, nullptr, TRUE);
                }
                return 0;
            }
            if (msg == WM_LBUTTONDOWN && !onFrame)
                c->CloseList(false);
            return 0;
        }
        // With top 4, 13-pixel items and y 30, the row is 4 + 2 = 6. Blank space below the last
        // item becomes -1, which keeps the highlight on movement and chooses nothing on release.
        int i = c->m.top + p.y / std::max(1, c->m.itemHeight);
        if (i >= c->m.Count())
            i = -1;
        if (msg == WM_MOUSEMOVE) {
            if (i >= 0 && i != c->m_hot) {
                c->m_hot = i;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        if (msg == WM_LBUTTONUP && i >= 0)
            c->PopupClick(i);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (c != nullptr) {
            int notches = static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
            // Three rows for each whole notch; turning the wheel away from the user scrolls toward
            // the start. The highlight and the selection stay where they are.
            c->m.top -= 3 * notches;
            c->ClampTop();
            c->UpdatePopupScroll();
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    // The close is posted and not called directly, so the popup is not destroyed while it is still
    // handling this message. When CloseList itself releases the capture, m_popup is already null
    // and nothing is posted.
    case WM_CAPTURECHANGED:
        // Losing the mouse to another window closes the list.
        if (c != nullptr && c->m_popup == hwnd && reinterpret_cast<HWND>(lParam) != hwnd)
            PostMessage(comboHwnd, CB_SHOWDROPDOWN, FALSE, 0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// Registers the box and its popup as built-in classes. Both are needed, because DropList creates
// the popup by its class name.
void RegisterComboBoxClass()
{
    WindowClass c;
    c.name = "ComboBox";
    // CS_DBLCLKS is what lets WM_LBUTTONDBLCLK arrive, on which CBN_DBLCLK depends.
    c.style = CS_DBLCLKS | CS_PARENTDC;
    c.factory = [] { return std::make_unique<ComboBoxControl>(); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(c);

    WindowClass l;
    l.name = "ComboLBox";
    l.style = CS_DBLCLKS | CS_SAVEBITS;
    // DropList casts the popup's procedure object to this type, so the name and the factory must
    // stay paired.
    l.factory = [] { return std::make_unique<ComboListPopup>(); };
    l.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(l);
}

} // namespace winimpl
