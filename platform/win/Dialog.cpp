/*
 * Runs dialogs built from registered templates. Create and DoModal look up the template, announce
 * this object as the one the new window belongs to, and create the window. DoModal also disables
 * the owner, runs a nested loop and cleans up, while EndDialog ends that loop with a result. The
 * per-thread list of disabled owners is shared by DoModal and EndDialog, so whichever comes first
 * enables the owner and the other finds no entry. Data moves between controls and members through
 * UpdateData in OnInitDialog and OnOK.
 */
#include "platform/win/Dialog.h"

#include "platform/win/DialogTemplate.h"
#include "platform/win/GdiClasses.h"
#include "platform/win/MessageMap.h"
#include "platform/win/WinApp.h"
#include "platform/win/impl/Core.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// The modal dialogs of this thread whose owners DoModal disabled, with
// those owners, innermost last.
thread_local std::vector<std::pair<HWND, HWND>> t_disabledOwners;

// Enables the owner DoModal disabled for the dialog, once; forgets it.
void EnableDisabledOwner(HWND dialog)
{
    auto it = std::find_if(t_disabledOwners.begin(), t_disabledOwners.end(),
        [dialog](const std::pair<HWND, HWND>& entry) { return entry.first == dialog; });
    // No entry is normal: EndDialog may have enabled the owner already, or the dialog is modeless.
    if (it == t_disabledOwners.end())
        return;
    const HWND owner = it->second;
    // Removed before the owner is enabled, because EnableWindow sends messages whose handlers may
    // run or end another dialog and change this list. The owner was copied out first, since
    // erasing invalidates the iterator.
    t_disabledOwners.erase(it);
    ::EnableWindow(owner, TRUE);
}

} // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId)
    , m_lpszTemplateId(templateId)
    , m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    // Overrides in derived classes are no longer reached at this point, so a dialog that cleans up
    // in its own message handlers should be destroyed earlier.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_lpszTemplateId = templateId;
    // A help id that is already set is kept.
    if (m_nIDHelp == 0)
        m_nIDHelp = templateId;
    // Passing null keeps the parent given to the constructor.
    if (parent != nullptr)
        m_pParentWnd = parent;
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t == nullptr)
        return FALSE;
    CWnd* owner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    // Creation works on a copy, so registering the id again meanwhile does not alter this dialog.
    DialogTemplate copy = *t;
    winimpl::PendingAttach() = this;
    HWND hwnd = CreateDialogFromTemplate(copy, owner ? owner->m_hWnd : nullptr, nullptr, 0);
    winimpl::PendingAttach() = nullptr;
    // Creation counts as successful only if the new window was bound to this object and still is,
    // which fails when it was destroyed during initialisation.
    return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    if (templateName == nullptr)
        return FALSE;
    // An integer resource carries the id in the pointer itself, so it must be recognised before
    // the name is read as text.
    if (IS_INTRESOURCE(templateName))
        return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), parent);
    // A name such as "#120" stands for template id 120.
    if (templateName[0] == '#')
        return Create(static_cast<UINT>(std::atoi(templateName + 1)), parent);
    return FALSE;
}

// The window that owns a modal dialog: the top-level window of the parent
// (or of the main window); when that one is disabled by another modal
// dialog, the active dialog owns the new one.
HWND CDialog::PreModal()
{
    HWND h = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (h == nullptr) {
        CWnd* main = AfxGetMainWnd();
        h = main ? main->GetSafeHwnd() : nullptr;
    }
    // A parent may be a child window, such as a view in a frame. Disabling only that would leave
    // the rest of its top-level window usable.
    while (h != nullptr && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    if (h != nullptr && !::IsWindowEnabled(h)) {
        HWND active = ::GetActiveWindow();
        if (active != nullptr && active != h && ::IsWindowEnabled(active)
            && !(::GetWindowLong(active, GWL_STYLE) & WS_CHILD))
            h = active;
    }
    return h;
}

void CDialog::PostModal() { }

int CDialog::DoModal()
{
    const DialogTemplate* t = FindDialogTemplate(m_lpszTemplateId);
    if (t == nullptr)
        return -1;
    DialogTemplate copy = *t;
    HWND owner = PreModal();
    bool enableOwner = false;
    // An owner that is already disabled was disabled by someone else, so it is neither recorded
    // nor enabled at the end.
    if (owner != nullptr && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    m_nModalResult = -1;
    // Set before creation, so that EndDialog called from OnInitDialog already takes the modal
    // path.
    m_nFlags |= WF_CONTINUEMODAL;
    winimpl::PendingAttach() = this;
    HWND hwnd = CreateDialogFromTemplate(copy, owner, nullptr, 0);
    winimpl::PendingAttach() = nullptr;
    // The list is keyed by the dialog's handle, which is known only now. An EndDialog during
    // creation finds no entry, and the owner is then enabled further down.
    if (enableOwner && hwnd != nullptr)
        t_disabledOwners.emplace_back(hwnd, owner);
    // Skips the loop when the dialog was ended or destroyed while being created.
    if (hwnd != nullptr && m_hWnd == hwnd && (m_nFlags & WF_CONTINUEMODAL)) {
        DWORD flags = MLF_SHOWONIDLE;
        if (GetStyle() & DS_NOIDLEMSG)
            flags |= MLF_NOIDLEMSG;
        RunModalLoop(flags);
    }
    m_nFlags &= ~WF_CONTINUEMODAL;
    if (m_hWnd != nullptr)
        SetWindowPos(
            nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    if (enableOwner) {
        // Drops an entry that EndDialog did not use. The direct call that follows also covers a
        // failed creation, where no entry was made.
        EnableDisabledOwner(hwnd);
        ::EnableWindow(owner, TRUE);
    }
    // Activation moves only if this dialog or no window has it, so another window that became
    // active keeps it.
    if (owner != nullptr && (::GetActiveWindow() == m_hWnd || ::GetActiveWindow() == nullptr))
        ::SetActiveWindow(owner);
    // Destroyed after the owner is enabled and active again; otherwise Windows could activate a
    // window of another program.
    if (m_hWnd != nullptr)
        DestroyWindow();
    PostModal();
    return m_nModalResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // Centres before OnInitDialog, so an override can still place the dialog elsewhere.
    if (CheckAutoCenter())
        CenterWindow();
    return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM)
{
    OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    // FALSE copies members into the controls. If that fails the dialog ends with -1, the same
    // value as a failed creation.
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnSetFont(CFont*) { }

void CDialog::OnOK()
{
    // TRUE copies the controls into the members; if validation fails, the dialog stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result)
{
    // A modeless dialog has neither flag, so it skips the loop handling.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(result);
        // The owner is enabled before the dialog hides, as Windows does,
        // so that the activation returns to it (a dialog run from another
        // dialog gives way to that dialog, not to a window behind both).
        EnableDisabledOwner(m_hWnd);
    }
    ::EndDialog(m_hWnd, result);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

// TRUE in the last parameter tells the dialog manager that the first is a window handle and not a
// direction.
void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control != nullptr)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT id)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, id, 0);
}
DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}
void CDialog::MapDialogRect(LPRECT rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg == nullptr || m_hWnd == nullptr)
        return FALSE;
    // Escape in a multi-line edit box still cancels the dialog (the edit
    // box would otherwise swallow it).
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL)
        && (::GetWindowLong(msg->hwnd, GWL_STYLE) & ES_MULTILINE)) {
        char cls[16] = "";
        ::GetClassName(msg->hwnd, cls, sizeof cls);
        // The class is checked because the ES_MULTILINE bit means something else in other window
        // classes.
        if (strcasecmp(cls, "Edit") == 0 && ::IsChild(m_hWnd, msg->hwnd)) {
            HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
            // A disabled Cancel button blocks the shortcut, but a dialog without one can still be
            // cancelled.
            if (cancel == nullptr || ::IsWindowEnabled(cancel)) {
                ::SendMessage(m_hWnd, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }
        }
    }
    return PreTranslateInput(msg);
}

// Dialogs whose template gives no position are centred on their owner.
BOOL CDialog::CheckAutoCenter()
{
    const DialogTemplate* t = FindDialogTemplate(m_lpszTemplateId);
    if (t == nullptr)
        return FALSE;
    if (t->style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN | WS_CHILD))
        return FALSE;
    // A position of (0, 0) counts as none given, so a template cannot ask for exactly that spot
    // this way.
    return t->x == 0 && t->y == 0;
}
