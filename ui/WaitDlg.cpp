/*
 * The dialog keeps two texts that another thread may replace, and copies them to its controls only
 * on opening, on a registered update message or on a cancel request. Update messages also end it,
 * with IDOK or IDCANCEL. The bar moves by timer and says nothing about real progress. In a
 * cancellable wait, Cancel just raises an atomic flag for the worker to poll, and the dialog stays
 * open until an update ends it.
 */
#include "ui/WaitDlg.h"

#include "shell/MessageDlg.h"

IMPLEMENT_DYNAMIC(CWaitDlg, CDialog)

namespace {

// The message map needs a variable here, because the registered number is known only at run time.
const UINT g_waitUpdate = CWaitDlg::UpdateMessage();

DialogTemplate MakeWaitTemplate()
{
    DialogTemplate t;
    t.id = CWaitDlg::IdTemplate;
    t.cx = 108;
    t.cy = 66;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "MS Sans Serif";
    t.fontPointSize = 8;
    t.AddItem("Button", "", CWaitDlg::IdFrame, 5, 2, 98, 59, BS_GROUPBOX);
    t.AddItem("Static", "", CWaitDlg::IdHeading, 9, 13, 89, 9, SS_CENTER);
    t.AddItem("msctls_progress32", "", CWaitDlg::IdBar, 13, 26, 81, 9, WS_BORDER);
    t.AddItem("Static", "", CWaitDlg::IdMessage, 9, 37, 89, 18, SS_CENTER);
    // Shown only for a wait the worker can stop.
    t.AddItem("Button", "Cancel", CWaitDlg::IdCancel, 34, 47, 40, 12, BS_PUSHBUTTON).style &= ~WS_VISIBLE;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeWaitTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CWaitDlg, CDialog)
ON_WM_TIMER()
ON_WM_CTLCOLOR()
ON_REGISTERED_MESSAGE(g_waitUpdate, OnWaitUpdate)
ON_WM_CLOSE()
END_MESSAGE_MAP()

UINT CWaitDlg::UpdateMessage()
{
    // Windows gives the same number for the same string throughout a session, so one registration
    // is enough.
    static const UINT message = ::RegisterWindowMessage("WaitUpdate");
    return message;
}

CWaitDlg::CWaitDlg(CWnd* parent)
    : CDialog(IdTemplate, parent)
{
}

CWaitDlg::~CWaitDlg() = default;

void CWaitDlg::SetHeading(const CString& heading)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_heading = heading;
}

void CWaitDlg::SetMessage(const CString& message)
{
    std::lock_guard<std::mutex> lock(m_textLock);
    m_message = message;
}

CString CWaitDlg::GetHeading() const
{
    // The returned copy is made while the lock is still held.
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_heading;
}

CString CWaitDlg::GetMessage() const
{
    std::lock_guard<std::mutex> lock(m_textLock);
    return m_message;
}

void CWaitDlg::ShowTexts()
{
    // Each getter releases the lock before the control is touched, so no window message is handled
    // while a worker waits for it.
    SetDlgItemText(IdHeading, GetHeading());
    SetDlgItemText(IdMessage, GetMessage());
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_brush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    m_frame.SubclassDlgItem(IdFrame, this);
    m_bar.SubclassDlgItem(IdBar, this);
    m_headingLabel.SubclassDlgItem(IdHeading, this);
    CWnd* main = AfxGetMainWnd();
    CenterWindow(main && main->GetSafeHwnd() ? main : nullptr);
    ShowTexts();
    m_headingLabel.SetBold(TRUE);
    if (m_cancellable) {
        // The message gives the button the lower part of the frame.
        CRect message(9, 37, 98, 47);
        // In dialog units the message reaches from 37 to 55 but the button starts at 47, so the
        // message now ends there. The mapping turns these units into pixels.
        MapDialogRect(&message);
        if (CWnd* text = GetDlgItem(IdMessage))
            text->MoveWindow(&message);
        if (CWnd* cancel = GetDlgItem(IdCancel))
            cancel->ShowWindow(SW_SHOW);
    }
    m_bar.SetRange32(0, 10);
    m_bar.SetPos(0);
    SetTimer(IdBarTimer, 500, nullptr);
    return TRUE;
}

BOOL CWaitDlg::DestroyWindow()
{
    m_brush.DeleteObject();
    return CDialog::DestroyWindow();
}

void CWaitDlg::OnTimer(UINT_PTR id)
{
    if (id != IdBarTimer) {
        Default();
        return;
    }
    // Runs from 0 to 10 and then back to 0: eleven steps of 500 ms, or about 5.5 seconds a round.
    m_barCounter = m_barCounter >= 10 ? 0 : m_barCounter + 1;
    m_bar.SetPos(m_barCounter);
}

HBRUSH CWaitDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The base class's brush is dropped; the dialog and its controls get the window-coloured one,
    // with text drawn transparently over it.
    CDialog::OnCtlColor(dc, wnd, ctlColor);
    dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

LRESULT CWaitDlg::OnWaitUpdate(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case UpdateShowTexts:
        ShowTexts();
        break;
    case UpdateFailed: {
        CMessageDlg box(GetHeading(), this);
        // The box shows the stored message, so the worker must set it before sending this update.
        box.ShowOk(GetMessage());
        EndDialog(IDCANCEL);
        break;
    }
    case UpdateDone:
        EndDialog(IDOK);
        break;
    default:
        break;
    }
    return 0;
}

void CWaitDlg::OnCancel()
{
    if (!m_cancellable) {
        CDialog::OnCancel();
        return;
    }
    // The worker stops at its next step and ends the dialog itself.
    if (!m_cancelRequested.exchange(true)) {
        // The exchange returns the former flag, so only the first request gets here and repeated
        // ones change nothing.
        if (CWnd* cancel = GetDlgItem(IdCancel))
            cancel->EnableWindow(FALSE);
        SetMessage("Cancelling...");
        ShowTexts();
    }
}

void CWaitDlg::OnClose()
{
    // Default dialog handling turns WM_CLOSE into an IDCANCEL command, which leads to OnCancel.
    Default();
}
