/*
 * Runs the helper tools behind an edit box and puts their results into it. SetActions stores the
 * allowed action bits, the result window and the tool bar state to come back to; a click or double
 * click then leads to RunAction, which picks one action directly or through the menu. Some actions
 * write the box at once, while the inverse tool and the point chooser answer through ReceiveValue
 * and the instrument through OnObservation. An update counter, reset on each delivery, tells
 * whether the exact value still belongs to the text.
 */
#include "ui/PointIdEdit.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "measure/CDlgEditPnts.h"
#include "model/CCgPoint.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Instrument.h"
#include "ui/PopupMenuOnScreen.h"
#include "ui/XGDialog.h"

#include <chrono>
#include <cstring>
#include <thread>

IMPLEMENT_DYNAMIC(CPointIdEdit, CEdit)

namespace {
// In MFC the message map entry keeps the address of this variable, not its value, so it needs
// static storage.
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

// 2 runs the action on a single click and 3 on a double click; with another value the mouse starts
// nothing. Without an application object 3 applies.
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
    if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr) {
        // Remembered now because a map tool changes the tool bar later; ReceiveValue puts this
        // mode back, and the saved bar tells whether the result window is itself that bar.
        m_savedToolbarMode = frame->GetToolbarMode();
        m_savedToolbar = frame->GetActiveToolbar();
    }
    const int clickMode = app ? app->GetExtendedEditMode() : 3;
    if (clickMode == 2)
        m_hint = LoadStr(21850, "[Click]");
    else if (clickMode == 3)
        m_hint = LoadStr(21851, "[Dbl Click]");

    // The hint goes only into an empty box that offers a point selection. The text is selected so
    // that typing replaces it.
    if ((m_actions & (ActionPointMap | ActionPointList | ActionPointNew)) && GetSafeHwnd()) {
        CString text;
        GetTextWithoutHint(text);
        if (text.IsEmpty())
            SetWindowText(m_hint);
        SetSel(0, -1);
    }
    // Comes last, so the hint test above still sees the caller's other bits: 512 + 8 shows the
    // hint and then becomes 256.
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

// Despite its name this leaves the value in place: asking again gives the same answer until the
// count reaches 2. The count also starts at 2, so a box that never received anything returns
// false.
bool CPointIdEdit::TakeDeliveredValue(double* value) const
{
    // The box counts its updates from the delivery on: the delivery's own
    // text is one, the user's first edit makes two.
    if (m_updateCount >= 2 || !cogo_is_valid(m_receivedValue))
        return false;
    if (value != nullptr)
        *value = m_receivedValue;
    return true;
}

bool CPointIdEdit::IsEdited(const CWnd* box, const CString& shown)
{
    if (box == nullptr || box->GetSafeHwnd() == nullptr)
        return false;
    CString text;
    if (const auto* edit = dynamic_cast<const CPointIdEdit*>(box))
        edit->GetTextWithoutHint(text);
    else
        box->GetWindowText(text);
    // Setting a text by program clears the modify flag, so the flag finds typing and the
    // comparison finds a text put in by a tool.
    return box->SendMessage(EM_GETMODIFY) != 0 || text != shown;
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
    // A read-only box also leaves the tab order, and returns to it when it becomes writable.
    if (readOnly)
        ModifyStyle(WS_TABSTOP, 0);
    else
        ModifyStyle(0, WS_TABSTOP);
}

void CPointIdEdit::SetPassword(BOOL password)
{
    // Kept besides the control's own password character because RunAction passes it to the key
    // pad. Before the window exists only this flag is set.
    m_password = password ? 1 : 0;
    if (GetSafeHwnd())
        SetPasswordChar(password ? '*' : 0);
}

void CPointIdEdit::SetPickedObject(CLandXmlElement* object)
{
    // An object that is no point gives null, which also drops an earlier pick.
    m_pickedPoint = dynamic_cast<CCgPoint*>(object);
}

CCgPoint* CPointIdEdit::TakePickedPoint()
{
    // A pick is handed out once; a second call returns null until another point is picked.
    CCgPoint* point = m_pickedPoint;
    m_pickedPoint = nullptr;
    return point;
}

// ---- actions ---------------------------------------------------------------------------------

int CPointIdEdit::ShowActionMenu()
{
    // The action bit doubles as the menu command, so with TPM_RETURNCMD the menu's return value is
    // already the chosen action.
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
    if (m_actions & ActionObservation) {
        CKestrelwickApp* app = GetApp();
        const CString name = app != nullptr ? app->GetInstrument()->GetLaserReading().name : CString();
        menu.AppendMenu(MF_STRING, ActionObservation, name + " Observation");
    }
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    // Cancel needs a command of its own that equals no action bit. It is turned into 0 below, the
    // same value a menu closed without a choice returns.
    menu.AppendMenu(MF_STRING, 0xFFFF, LoadStr(21848, "Cancel"));
    CRect window;
    GetWindowRect(&window);
    CWnd* owner = m_resultWindow ? m_resultWindow : GetParent();
    const int chosen = static_cast<int>(TrackPopupMenuOnScreen(menu,
        TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, window.left, window.top, owner ? owner : this));
    return chosen == 0xFFFF ? 0 : chosen;
}

void CPointIdEdit::CancelObservation()
{
    // Without this test each loss of focus would empty the box, since OnKillFocus calls here.
    if (!m_observationPending)
        return;
    m_observationPending = 0;
    if (CKestrelwickApp* app = GetApp())
        app->GetInstrument()->SetDistanceListener(nullptr);
    SetWindowText("");
}

// Callers set the text after this call: the focus leaving the box can end a pending observation,
// and that empties the box.
void CPointIdEdit::FocusBack()
{
    if (m_resultWindow && m_resultWindow->GetSafeHwnd())
        m_resultWindow->SetFocus();
    SetFocus();
}

void CPointIdEdit::AdvanceFocus()
{
    if (m_advanceFocus == 1 && m_resultWindow && m_resultWindow->GetSafeHwnd())
        if (CWnd* next = m_resultWindow->GetNextDlgTabItem(this)) {
            next->SetFocus();
            // Marked as Tab marks it, so typing replaces the value.
            if ((next->SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
                next->SendMessage(EM_SETSEL, 0, -1);
        }
}

int CPointIdEdit::ObservationAvailable()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetInstrumentType() != 2)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    return instrument->IsLaserModel() == 1 && instrument->IsConnected() == 1 ? 1 : 0;
}

void CPointIdEdit::HideResultWindowForMap()
{
    if (m_savedToolbar == m_resultWindow)
        return;
    // Other kinds of result window stay visible, as the cast gives null for them. ReceiveValue
    // shows the dialog again.
    if (auto* dialog = dynamic_cast<CXGDialog*>(m_resultWindow))
        dialog->HideModeless();
}

// The click half is accepted but has no effect. m_nBusy stays 1 from here to the end, including
// the time the menu or a dialog is open.
void CPointIdEdit::RunAction(int half)
{
    (void)half;
    m_nBusy = 1;
    CString start;
    GetTextWithoutHint(start);

    // Dropped before the choice is made, so a calculator plus observation set (129) becomes 1 and
    // runs the calculator without a menu.
    if (!ObservationAvailable())
        m_actions &= ~ActionObservation;

    int choice = 0;
    // Only the values listed run directly. Any combination goes to the menu, and so does a lone
    // map, list or new point action, which then stands there with Cancel.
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
    // Forgets the pick of an earlier run, so TakePickedPoint cannot return it as the result of
    // this one.
    m_pickedPoint = nullptr;
    m_lastAction = choice;

    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    switch (choice) {
    case 0:
        CancelObservation();
        break;
    case ActionCalculator: {
        ShowSoftInputPanel(0);
        const CString result = app != nullptr ? app->RunCalculator(start) : CString();
        FocusBack();
        if (!result.IsEmpty()) {
            SetWindowText(result);
            AdvanceFocus();
        }
        break;
    }
    // Nothing is written to the box here; the tool hands its result to ReceiveValue, which reads
    // m_lastAction to decide about the focus.
    case ActionInverseDistance:
    case ActionInverseDirection:
        ShowSoftInputPanel(0);
        HideResultWindowForMap();
        if (frame != nullptr)
            frame->ShowInverseToolbar(
                1, nullptr, this, choice == ActionInverseDistance ? RequestDistance : RequestDirection);
        break;
    case ActionPointMap:
        ShowSoftInputPanel(0);
        HideResultWindowForMap();
        // A start text set by the owner goes before the text in the box.
        if (frame != nullptr)
            frame->ShowPointChooser(1, LoadStr(21841, "Select Point"),
                m_chooserStartText.IsEmpty() ? start : m_chooserStartText, nullptr, m_chooserOption, this);
        break;
    case ActionPointList: {
        ShowSoftInputPanel(0);
        CCgPoint* point = frame != nullptr ? frame->PickPointFromDatabase() : nullptr;
        if (point != nullptr) {
            SetWindowText(point->GetName());
            SetFocus();
            AdvanceFocus();
        }
        break;
    }
    case ActionPointNew: {
        ShowSoftInputPanel(0);
        cogo_point_rec record;
        cogo_point_init(&record);
        CDlgEditPnts dialog(nullptr);
        // The conditions run in order: the record is written only after the dialog returned OK,
        // and its ID is used only after the write returned 1. Otherwise the box keeps its text.
        if (app != nullptr
            && dialog.StorePoint(&record, CDlgEditPnts::FlagUserEntered, nullptr, nullptr, CString())
                == IDOK
            && dialog.WriteStoredRecord(&record) == 1) {
            // The ID may fill its array without a closing zero, so the length is bounded by the
            // array size.
            SetWindowText(CString(record.id, static_cast<int>(strnlen(record.id, sizeof record.id))));
            SetFocus();
            AdvanceFocus();
        }
        break;
    }
    case ActionDefault:
        ShowSoftInputPanel(0);
        FocusBack();
        SetWindowText(m_defaultText);
        break;
    case ActionObservation: {
        // No null test is needed: this choice requires that ObservationAvailable returned 1 above,
        // which it does only with an application object.
        CT2Instrument* instrument = app->GetInstrument();
        // The reading's name with dots stands in the box until OnObservation replaces it with the
        // distance or CancelObservation empties it.
        SetWindowText(instrument->GetLaserReading().name + "...");
        SetSel(0, -1);
        instrument->SetDistanceListener(this);
        m_observationPending = 1;
        break;
    }
    case ActionKeyPad:
        if (app != nullptr && app->GetSipType() == 1) {
            // The key pad's OK fills the box and moves the focus on itself;
            // its Cancel leaves the box and the focus as they were.
            app->ShowKeyPad(this, (GetStyle() & ES_NUMBER) ? 1 : 0, m_password);
        } else {
            ShowSoftInputPanel(1);
        }
        break;
    default:
        break;
    }
    m_nBusy = 0;
}

// The order matters. The counter is reset before the text is set, so the EN_UPDATE of that text
// brings it to 1 and TakeDeliveredValue accepts the value. The dialog is shown again before the
// focus goes back to it.
void CPointIdEdit::ReceiveValue(const CString& text, double exactValue)
{
    m_receivedValue = exactValue;
    m_updateCount = 0;
    if (m_savedToolbar != m_resultWindow)
        if (auto* dialog = dynamic_cast<CXGDialog*>(m_resultWindow)) {
            // A dialog running modally is only shown again: creating it as
            // a modeless window would make a second one.
            if (dialog->IsModelessCreated())
                dialog->ShowModeless(1);
            else if (dialog->GetSafeHwnd())
                dialog->ShowWindow(SW_SHOW);
        }
    CKestrelwickApp* app = GetApp();
    if (CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr) {
        frame->SetToolbarMode(m_savedToolbarMode);
        frame->ApplyToolbarMode();
    }
    FocusBack();
    SetWindowText(text);
    // Only inverse results move on to the next control; after a point pick the focus stays in the
    // box.
    if (m_lastAction == ActionInverseDistance || m_lastAction == ActionInverseDirection)
        AdvanceFocus();
}

// ---- messages ----------------------------------------------------------------------------------

LRESULT CPointIdEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    // lParam carries the message when the dialog code asks about a certain key. Only Return is
    // claimed, so Tab and Escape keep their meaning in the dialog.
    if (message == WM_GETDLGCODE && m_returnIsOwnAction && lParam != 0) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            result |= DLGC_WANTALLKEYS;
    }
    return result;
}

void CPointIdEdit::OnLButtonDown(UINT flags, CPoint point)
{
    ClearHint();
    CRect client;
    GetClientRect(&client);
    // In a client area 100 wide, x = 50 gives 1 and x = 51 gives 2.
    const int half = point.x > client.Width() / 2 ? 2 : 1;
    // The edit control handles the click first, so focus and caret are settled before an action
    // opens another window.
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
    // With another setting a pending observation survives the loss of focus, and the edit control
    // does not get the message, so it sends no EN_KILLFOCUS.
    if (m_killFocusHandling != 1)
        return;
    CancelObservation();
    Default();
}

LRESULT CPointIdEdit::OnObservation(WPARAM wParam, LPARAM)
{
    // A nonzero wParam is ignored and the box goes on waiting.
    if (wParam != 0)
        return 0;
    m_observationPending = 0;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CT2Instrument* instrument = app->GetInstrument();
    // Stops listening before the result is written, so one request fills the box once. The
    // placeholder and this text both count as updates, so an older delivered value is no longer
    // accepted.
    instrument->SetDistanceListener(nullptr);
    SetWindowText(
        app->GetUnitsSettings()->FormatDistance(instrument->GetLaserReading().distance, 0, 0, 0, -1));
    return 0;
}

void CPointIdEdit::OnUpdate()
{
    // Stops at 2 because all higher counts mean the same: edited since the delivery.
    if (m_updateCount < 2)
        ++m_updateCount;
}

BOOL CPointIdEdit::OnChange()
{
    // FALSE lets the notification go on to the parent.
    return m_passChanges == 1 ? FALSE : TRUE;
}
