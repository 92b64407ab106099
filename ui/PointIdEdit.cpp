#include "ui/PointIdEdit.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"

#include <chrono>
#include <thread>

IMPLEMENT_DYNAMIC(CPointIdEdit, CEdit)

namespace {
const UINT g_observationMessage = CPointIdEdit::ObservationMessage();
} // namespace

BEGIN_MESSAGE_MAP(CPointIdEdit, CEdit)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_REGISTERED_MESSAGE(g_observationMessage, OnObservation)
ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

namespace {

int ClickMode()
{
    CKestrelwickApp* app = GetApp();
    return app ? app->GetExtendedEditMode() : 3;
}

} // namespace

UINT CPointIdEdit::ObservationMessage()
{
    static const UINT message = ::RegisterWindowMessage("T2_Message");
    return message;
}

void CPointIdEdit::SetActions(int actions, CWnd* resultWindow)
{
    if (resultWindow == nullptr)
        resultWindow = GetParent();
    m_actions = actions;
    m_resultWindow = resultWindow;

    CKestrelwickApp* app = GetApp();
    const int clickMode = app ? app->GetExtendedEditMode() : 3;
    if (clickMode == 2)
        m_hint = LoadStr(21850, "[Click]");
    else if (clickMode == 3)
        m_hint = LoadStr(21851, "[Dbl Click]");

    if ((m_actions & (ActionPointMap | ActionPointList | ActionPointNew)) && GetSafeHwnd()) {
        CString text;
        GetTextWithoutHint(text);
        if (text.IsEmpty())
            SetWindowText(m_hint);
        SetSel(0, -1);
    }
    if (m_actions & ActionKeyPadOnly)
        m_actions = ActionKeyPad;
}

void CPointIdEdit::GetTextWithoutHint(CString& text) const
{
    GetWindowText(text);
    if (m_hint.IsEmpty())
        return;
    const int at = text.Find(m_hint);
    if (at >= 0)
        text = text.Left(at);
}

void CPointIdEdit::ClearHint()
{
    if (!GetSafeHwnd() || m_hint.IsEmpty())
        return;
    CString text;
    GetWindowText(text);
    if (text == m_hint)
        SetWindowText("");
}

void CPointIdEdit::SetReadOnly(BOOL readOnly)
{
    CEdit::SetReadOnly(readOnly);
    if (readOnly)
        ModifyStyle(WS_TABSTOP, 0);
    else
        ModifyStyle(0, WS_TABSTOP);
}

void CPointIdEdit::SetPassword(BOOL password)
{
    m_password = password ? 1 : 0;
    if (GetSafeHwnd())
        SetPasswordChar(password ? '*' : 0);
}

CCgPoint* CPointIdEdit::TakePickedPoint()
{
    CCgPoint* point = m_pickedPoint;
    m_pickedPoint = nullptr;
    return point;
}

// ---- actions ---------------------------------------------------------------------------------

int CPointIdEdit::ShowActionMenu()
{
    struct Entry {
        int bit;
        UINT id;
        const char* text;
    } entries[] = {
        { ActionCalculator, 21842, "Calculator" },
        { ActionKeyPad, 21849, "Key Pad Entry" },
        { ActionInverseDistance, 21843, "Inverse Tool" },
        { ActionInverseDirection, 21844, "Inverse Tool" },
        { ActionPointMap, 21845, "Point Select - Map" },
        { ActionPointList, 21846, "Point Select - List" },
        { ActionPointNew, 21854, "Point Select - New" },
        { ActionDefault, 21847, "Default" },
    };
    CMenu menu;
    menu.CreatePopupMenu();
    for (const Entry& e : entries)
        if (m_actions & e.bit)
            menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(e.bit), LoadStr(e.id, e.text));
    // The observation entry (128) needs a connected total station, which
    // RunAction has already checked; none is connected in this build.
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 0xFFFF, LoadStr(21848, "Cancel"));
    CRect window;
    GetWindowRect(&window);
    CWnd* owner = m_resultWindow ? m_resultWindow : GetParent();
    const int chosen = static_cast<int>(menu.TrackPopupMenu(
        TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, window.left, window.top, owner ? owner : this));
    return chosen == 0xFFFF ? 0 : chosen;
}

void CPointIdEdit::CancelObservation()
{
    if (!m_observationPending)
        return;
    m_observationPending = 0;
    SetWindowText("");
}

void CPointIdEdit::FocusBackAndOn(bool advance)
{
    if (m_resultWindow && m_resultWindow->GetSafeHwnd())
        m_resultWindow->SetFocus();
    SetFocus();
    if (advance && m_advanceFocus == 1 && m_resultWindow && m_resultWindow->GetSafeHwnd())
        if (CWnd* next = m_resultWindow->GetNextDlgTabItem(this))
            next->SetFocus();
}

void CPointIdEdit::RunAction(int half)
{
    m_nBusy = 1;
    CString start;
    GetTextWithoutHint(start);

    // The observation needs a connected total station that delivers
    // distances to a requesting window; the instrument layer offers none yet.
    m_actions &= ~ActionObservation;

    int choice = 0;
    switch (m_actions) {
    case 0:
    case ActionCalculator:
    case ActionInverseDistance:
    case ActionInverseDirection:
    case ActionDefault:
    case ActionObservation:
    case ActionKeyPad:
        choice = m_actions;
        break;
    default:
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        choice = ShowActionMenu();
        break;
    }
    m_pickedPoint = nullptr;
    m_lastAction = choice;

    switch (choice) {
    case 0:
        CancelObservation();
        break;
    case ActionDefault:
        FocusBackAndOn(false);
        SetWindowText(m_defaultText);
        break;
    default:
        // The calculator, the key pad, the inverse tool, the map point
        // chooser, the point list and the store-point dialog belong to the
        // application shell and its main frame, which do not offer them yet;
        // the box stays as it is.
        break;
    }
    m_nBusy = 0;
}

void CPointIdEdit::ReceiveValue(const CString& text, double exactValue)
{
    m_receivedValue = exactValue;
    m_updateCount = 0;
    FocusBackAndOn(false);
    SetWindowText(text);
    if ((m_lastAction == ActionInverseDistance || m_lastAction == ActionInverseDirection)
        && m_advanceFocus == 1)
        if (m_resultWindow && m_resultWindow->GetSafeHwnd())
            if (CWnd* next = m_resultWindow->GetNextDlgTabItem(this))
                next->SetFocus();
}

// ---- messages ----------------------------------------------------------------------------------

void CPointIdEdit::OnLButtonDown(UINT flags, CPoint point)
{
    ClearHint();
    CRect client;
    GetClientRect(&client);
    const int half = point.x > client.Width() / 2 ? 2 : 1;
    Default();
    if (ClickMode() == 2)
        RunAction(half);
}

void CPointIdEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    ClearHint();
    CRect client;
    GetClientRect(&client);
    const int half = point.x > client.Width() / 2 ? 2 : 1;
    Default();
    if (ClickMode() == 3)
        RunAction(half);
}

void CPointIdEdit::OnSetFocus(CWnd* oldWnd)
{
    ClearHint();
    Default();
}

void CPointIdEdit::OnKillFocus(CWnd* newWnd)
{
    ClearHint();
    if (m_killFocusHandling != 1)
        return;
    CancelObservation();
    Default();
}

LRESULT CPointIdEdit::OnObservation(WPARAM wParam, LPARAM)
{
    if (wParam != 0)
        return 0;
    // The distance itself comes from the instrument's last observation,
    // which the instrument layer does not offer yet: only the request ends.
    m_observationPending = 0;
    return 0;
}

void CPointIdEdit::OnUpdate()
{
    if (m_updateCount < 2)
        ++m_updateCount;
}

BOOL CPointIdEdit::OnChange()
{
    // FALSE lets the notification go on to the parent.
    return m_passChanges == 1 ? FALSE : TRUE;
}
