#include "ui/XGToolbar.h"

#include "platform/win/PickListKeys.h"
#include "ui/EnterMovesOn.h"
#include "ui/LabelText.h"
#include "ui/OpenList.h"

DialogTemplate MakeNamedBarTemplate(UINT id, const char* name)
{
    DialogTemplate t;
    t.id = id;
    t.cx = 200;
    t.cy = 16;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", name, 0xFFFF, 4, 4, 192, 9, SS_LEFT);
    return t;
}

IMPLEMENT_DYNCREATE(CXGToolbar, CDialogBar)

BEGIN_MESSAGE_MAP(CXGToolbar, CDialogBar)
ON_WM_SIZE()
ON_WM_MOVE()
END_MESSAGE_MAP()

BOOL CXGToolbar::PreCreateWindow(CREATESTRUCT& cs)
{
    return CDialogBar::PreCreateWindow(cs);
}

bool CXGToolbar::DefaultControlHasFocus() const
{
    const HWND focus = ::GetFocus();
    return m_defaultControl != nullptr && m_defaultControl->GetSafeHwnd() != nullptr
        && focus == m_defaultControl->GetSafeHwnd();
}

namespace {

// Whether Enter on the focused control belongs to it: a push button is
// pressed by it, a control that takes every key keeps it.
bool FocusTakesEnter(MSG* msg)
{
    const HWND focus = ::GetFocus();
    if (focus == nullptr)
        return false;
    const UINT code
        = static_cast<UINT>(::SendMessage(focus, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(msg)));
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_WANTALLKEYS)) != 0;
}

} // namespace

bool CXGToolbar::IsEscapeDown(const MSG* msg)
{
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)
        && msg->wParam == VK_ESCAPE;
}

bool CXGToolbar::TakeEscape()
{
    if (m_keyboardHandling != 1 || GetSafeHwnd() == nullptr)
        return false;
    const HWND self = GetSafeHwnd();
    const bool shown = IsVisible() != FALSE;
    SendMessage(WM_COMMAND, m_escapeCommand, 0);
    if (!shown || (::IsWindow(self) && IsVisible()))
        return false;
    // A list the bar left open would stay on the screen over whatever
    // comes next.
    for (HWND child = ::GetWindow(self, GW_CHILD); ::IsWindow(self) && child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
        if (IsInOpenList(child))
            ::SendMessage(child, CB_SHOWDROPDOWN, FALSE, 0);
    return true;
}

BOOL CXGToolbar::PreTranslateMessage(MSG* msg)
{
    // Escape that leaves the bar goes no further, even from an open list:
    // the list closes with the bar.
    if (m_keyboardHandling == 1 && IsEscapeDown(msg) && TakeEscape())
        return TRUE;
    // A bar's list to pick from follows the keys as a dialog's does.
    if (HandlePickListKey(msg))
        return TRUE;
    // Return and Escape on an open list pick or close it and do no more.
    if (m_keyboardHandling == 1 && !IsKeyForOpenList(msg)) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            if (DefaultControlHasFocus()) {
                SendMessage(WM_COMMAND, m_enterCommand, 0);
                return TRUE;
            }
            // In a box Enter moves on (to the bar's Enter control, not to the
            // other buttons among the boxes); a focused button is pressed by it.
            if (m_enterAsTab == 1 && !FocusTakesEnter(msg)) {
                const HWND next = NextControlForEnterFrom(::GetFocus());
                if (next != nullptr) {
                    ::SetFocus(next);
                    if (::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                        ::SendMessage(next, EM_SETSEL, 0, -1);
                }
                m_enterMovedOn = 1;
                return TRUE;
            }
        } else if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) {
            if (DefaultControlHasFocus() || m_enterMovedOn == 1) {
                m_enterMovedOn = 0;
                return TRUE;
            }
            if (!FocusTakesEnter(msg))
                msg->wParam = VK_TAB;
        }
    }
    return CControlBar::PreTranslateMessage(msg);
}

HWND CXGToolbar::NextControlForEnterFrom(HWND from) const
{
    return NextControlForEnter(GetSafeHwnd(), from, [this](HWND button) {
        return m_defaultControl != nullptr && m_defaultControl->GetSafeHwnd() == button;
    });
}

void CXGToolbar::OnUpdateOwnState(CCmdUI* state)
{
    state->Enable(state->m_pOther != nullptr && state->m_pOther->IsWindowEnabled() ? TRUE : FALSE);
}

void CXGToolbar::OnSize(UINT type, int cx, int cy)
{
    // Every bar is sized by the frame's layout before it shows; its labels
    // (point IDs, codes, names) show their text as written.
    ShowLabelsAsWritten(this);
    CDialogBar::OnSize(type, cx, cy);
    m_rearrange = 1;
    Invalidate();
}

void CXGToolbar::OnMove(int x, int y)
{
    CDialogBar::OnMove(x, y);
}
