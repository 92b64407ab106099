/*
 * Shows a message with its buttons and reduces the result to 1, 0 or the third button's id. The
 * asking methods choose the buttons and hand over to RunModal, which stores the texts and calls
 * DoModal; that either puts the question to PlatformMessageBox or opens the dialog. In the dialog,
 * OnInitDialog fills the controls and requests a layout, the first paint carries it out, and
 * ReadControls copies the check box and entry into members while their windows still exist, so
 * callers can read them after the run.
 */
#include "shell/MessageDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/MessageBox.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

namespace {

DialogTemplate MakeMessageTemplate()
{
    DialogTemplate t;
    t.id = CMessageDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 10;
    // The label and the scrolling box share one rectangle because LayOut shows one or the other.
    // LayOut also replaces these positions before the user sees the text.
    t.AddItem("Static", "Message Here", CMessageDlg::IDC_PROMPT, 4, 14, 152, 60, SS_LEFT);
    t.AddItem("Edit", "", CMessageDlg::IDC_LONG_TEXT, 4, 14, 152, 60,
        ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL);
    t.AddItem("Edit", "", CMessageDlg::IDC_TEXT, 4, 76, 152, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem(
        "Button", "Checkbox Here", CMessageDlg::IDC_CHECK, 4, 92, 152, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMessageTemplate);

// The point-ID actions of the text entry: a plain value entry.
constexpr int kEntryActions = 256;

} // namespace

BEGIN_MESSAGE_MAP(CMessageDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(const CString& title, CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetCaption(title);
}

CMessageDlg::~CMessageDlg() = default;

// A multiline edit control does not break a line at a bare "\n", so the break is expanded: "a\nb"
// becomes "a\r\r\nb". Other characters, "\r" included, are copied as they are.
CString CMessageDlg::LongTextOf(const CString& message)
{
    CString text;
    for (int i = 0; i < message.GetLength(); ++i) {
        if (message[i] == '\n')
            text += "\r\r\n";
        else
            text += message[i];
    }
    return text;
}

// ---- the forms ---------------------------------------------------------------------------

int CMessageDlg::RunModal(const CString& message, int defaultFirst, const CString& checkText)
{
    m_message = message;
    m_checkText = checkText;
    m_defaultSecond = defaultFirst == 0 ? 1 : 0;
    // The flag must be set before DoModal, which uses it to decide whether a script may answer.
    // Nothing clears it afterwards, so use a new object for the next question.
    if (!checkText.IsEmpty())
        m_flags |= FlagCheckBox;
    return DoModal();
}

int CMessageDlg::AskYesNo(const CString& message, int defaultFirst, const CString& checkText)
{
    SetButtonLayout(1);
    SetButton1(LoadStr(24061, "Yes"), IconOk);
    SetButton2(LoadStr(24062, "No"), IconCancel);
    return RunModal(message, defaultFirst, checkText);
}

int CMessageDlg::AskBeforeLosing(const CString& message, const CString& checkText)
{
    return AskYesNo(message, 0, checkText);
}

int CMessageDlg::ConfirmBeforeLosing(const CString& message)
{
    // The button texts stay the framework's own, so AnswerFromScript sees no "Yes" and asks this
    // as an OK/Cancel box.
    SetButtonLayout(1);
    return RunModal(message, 0, CString());
}

int CMessageDlg::ShowOk(const CString& message, const CString& checkText)
{
    // Layout 2 has its single button in the second place, which is why the text goes to SetButton2
    // and OnInitDialog gives that button the focus.
    SetButtonLayout(2);
    SetButton2(m_textOk, IconOk);
    RunModal(message, 1, checkText);
    return 0;
}

int CMessageDlg::ShowContinue(const CString& message, const CString& checkText)
{
    SetButtonLayout(2);
    SetButton2(LoadStr(24065, "Continue"), IconOk);
    RunModal(message, 0, checkText);
    return 0;
}

int CMessageDlg::AskContinue(const CString& message, int, const CString& checkText)
{
    SetButtonLayout(1);
    SetButton1(LoadStr(24064, "Continue"), IconOk);
    return RunModal(message, 1, checkText) == 1 ? 1 : 0;
}

int CMessageDlg::ShowThreeButtons(const CString& message, int defaultFirst, const CString& checkText)
{
    SetButtonLayout(3);
    return RunModal(message, defaultFirst, checkText);
}

int CMessageDlg::Show(const CString& message, int defaultFirst, const CString& checkText)
{
    return RunModal(message, defaultFirst, checkText);
}

int CMessageDlg::AskText(const CString& prompt, const CString& initial, int maxLength)
{
    // m_entered carries the initial text in and the typed text out. Escape stores the typed text
    // too, so a caller must test the answer for 1 before using it.
    m_entered = initial;
    m_maxLength = maxLength;
    m_flags |= FlagTextEntry;
    return RunModal(prompt, 0, CString());
}

// ---- the run -----------------------------------------------------------------------------

int CMessageDlg::AnswerFromScript()
{
    // The framework's texts say which box a script is asked about.
    const bool yesNo = m_button1Text == LoadStr(24061, "Yes") && m_buttonLayout == 1;
    UINT style = MB_OK;
    if (yesNo)
        style = MB_YESNO;
    else if (m_buttonLayout == 1)
        style = MB_OKCANCEL;
    else if (m_buttonLayout == 3 || m_buttonLayout == 4)
        style = MB_YESNOCANCEL;
    // A one-button box has no second button to make the default.
    if (m_defaultSecond == 1 && m_buttonLayout != 2)
        style |= MB_DEFBUTTON2;
    const int answer = PlatformMessageBox(
        m_parentWnd != nullptr ? m_parentWnd->GetSafeHwnd() : nullptr, m_message, m_caption, style);
    // Tested first because the third button's id must come back unchanged. Below, a one-button box
    // gives 0 whatever the answer, and in a three-button box Cancel gives 0 just as No does.
    if (answer == static_cast<int>(IdButton3))
        return IdButton3;
    if (m_buttonLayout == 2)
        return 0;
    return answer == IDOK || answer == IDYES ? 1 : 0;
}

int CMessageDlg::DoModal()
{
    // A box with a text entry or a check box is always the program's own
    // dialog: scripts type into it and click it.
    if ((m_flags & (FlagTextEntry | FlagCheckBox)) == 0 && !IsMessageBoxPresented())
        return AnswerFromScript();
    const int answer = CXGDialog::DoModal();
    return answer == IDCANCEL ? 0 : answer;
}

BOOL CMessageDlg::OnInitDialog()
{
    // Keeps ReadControls idle until the controls are filled. Otherwise an early loss of focus
    // could copy the still empty entry over the initial text given to AskText.
    m_controlsFilled = 0;
    CXGDialog::OnInitDialog();
    m_label.SubclassDlgItem(IDC_PROMPT, this);
    m_longText.SubclassDlgItem(IDC_LONG_TEXT, this);
    m_entry.SubclassDlgItem(IDC_TEXT, this);
    m_checkBox.SubclassDlgItem(IDC_CHECK, this);

    m_label.ShowWindow(SW_HIDE);
    m_longText.ShowWindow(SW_HIDE);
    m_longText.SetReadOnly(TRUE);
    m_longText.FmtLines(FALSE);
    m_checkBox.ShowWindow(SW_HIDE);
    m_checkBox.SetWindowText(m_checkText);
    m_entry.ShowWindow(SW_HIDE);
    m_entry.SetActions(kEntryActions, nullptr);

    // Both controls get the message, since which of them is shown is not known until LayOut has
    // sized them.
    m_label.SetWindowText(m_message);
    m_longText.SetWindowText(LongTextOf(m_message));
    m_entry.SetWindowText(m_entered);
    m_checkBox.SetCheck(m_checkState != 0 ? BST_CHECKED : BST_UNCHECKED);
    if (m_maxLength > 0)
        m_entry.SetLimitText(static_cast<UINT>(m_maxLength));
    m_controlsFilled = 1;

    if ((m_flags & FlagTextEntry) != 0) {
        m_entry.SetFocus();
        m_entry.SetSel(0, -1);
    } else if ((m_defaultSecond == 1 || m_buttonLayout == 2) && m_button2 != nullptr) {
        m_button2->SetFocus();
    } else if (m_button1 != nullptr) {
        m_button1->SetFocus();
    }
    if (CKestrelwickApp* app = GetApp())
        app->Beep();
    else
        ::MessageBeep(MB_ICONWARNING);
    // The layout waits for the first paint, where OnPaint checks that the second button's window
    // exists.
    m_rearrange = 1;
    // FALSE tells Windows that the focus has been set here; TRUE would let the dialog manager move
    // it to its own first choice, undoing the default button.
    return FALSE;
}

// Draws nothing: DT_CALCRECT makes DrawText grow the box to the wrapped text, using the label's
// font. Lines wrap 25 pixels short of the given width, so at width 300 they wrap at 275, and three
// lines of 16 pixels give 48 + 10 = 58.
int CMessageDlg::MeasuredHeight(const CString& text, int width)
{
    CClientDC controlDc(&m_label);
    CDC memory;
    memory.CreateCompatibleDC(&controlDc);
    CFont* font = m_label.GetFont();
    CFont* old = font != nullptr ? memory.SelectObject(font) : nullptr;
    CRect box(0, 0, width - 25, 2 * width);
    memory.DrawText(text, &box, DT_CALCRECT | DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
    if (old != nullptr)
        memory.SelectObject(old);
    return box.Height() + 10;
}

void CMessageDlg::LayOut()
{
    CRect r;
    GetClientRect(&r);
    ArrangeFrame(r);
    const int x = r.left + 5;
    const int y = r.top + 5;
    const int w = r.Width() - 10;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if ((m_flags & FlagCheckBox) != 0) {
        const int c = MeasuredHeight(m_checkText, w);
        // The message takes what the check box leaves: with a height of 210 and c 30 it gets 170,
        // and the check box ends 5 pixels above the bottom.
        const int h = r.Height() - 10 - c;
        m_label.SetWindowPos(nullptr, x, y, w, h, flags);
        m_longText.SetWindowPos(nullptr, x, y, w, h, flags);
        m_checkBox.SetWindowPos(nullptr, x, y + h, w, c, flags);
        m_checkBox.ShowWindow(SW_SHOW);
    } else if ((m_flags & FlagTextEntry) != 0) {
        int t = MeasuredHeight(m_message, w);
        if (t > r.Height() / 3)
            t = r.Height() / 3;
        // The prompt grows upwards from a fixed line, so the entry stays put whatever the prompt's
        // length. With a height of 300, a prompt of 40 starts at y + 60 and one of 140 is capped
        // to 100 and starts at y; both end at y + 100, where the entry begins.
        const int top = y + r.Height() / 3 - t;
        m_label.SetWindowPos(nullptr, x, top, w, t, flags);
        m_longText.SetWindowPos(nullptr, x, top, w, t, flags);
        CRect entry;
        m_entry.GetWindowRect(&entry);
        m_entry.SetWindowPos(nullptr, x, top + t, w, entry.Height(), flags);
        m_entry.ShowWindow(SW_SHOW);
    } else {
        m_label.SetWindowPos(nullptr, x, y, w, r.Height() - 10, flags);
        m_longText.SetWindowPos(nullptr, x, y, w, r.Height() - 10, flags);
    }
    // A text that fits shows as the label; a longer one stays in the
    // scrolling box, from its top.
    m_longText.LineScroll(m_longText.GetLineCount());
    if (m_longText.GetFirstVisibleLine() == 0 || (m_flags & FlagTextEntry) != 0) {
        m_label.ShowWindow(SW_SHOW);
    } else {
        m_longText.LineScroll(-m_longText.GetLineCount());
        m_longText.ShowWindow(SW_SHOW);
    }
    m_rearrange = 0;
}

void CMessageDlg::OnPaint()
{
    if (m_rearrange == 1 && m_button2 != nullptr && m_button2->GetSafeHwnd() != nullptr)
        LayOut();
    // The default handling validates the window; without it Windows would keep sending WM_PAINT.
    Default();
}

void CMessageDlg::ReadControls()
{
    // The focus moves while the box opens, before its controls hold the
    // members.
    if (m_controlsFilled == 0)
        return;
    if (m_checkBox.GetSafeHwnd() != nullptr)
        m_checkState = m_checkBox.GetCheck() == BST_CHECKED ? 1 : 0;
    if (m_entry.GetSafeHwnd() != nullptr) {
        m_entered = m_entry.GetWindowTextString();
        // SetLimitText restricts typing but not text set by the program, so a long initial text is
        // cut here: with a limit of 8, "STATION-12" is read back as "STATION-".
        if (m_maxLength > 0 && m_entered.GetLength() > m_maxLength)
            m_entered = m_entered.Left(m_maxLength);
    }
}

BOOL CMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if ((id == IDC_CHECK && code == BN_CLICKED) || (id == IDC_TEXT && code == EN_KILLFOCUS))
        ReadControls();
    if (id == IdButton3 && code == BN_CLICKED) {
        ReadControls();
        // Ends with the button's own id, which DoModal passes through because it changes IDCANCEL
        // alone.
        EndDialog(IdButton3);
        return TRUE;
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

void CMessageDlg::OnOK()
{
    ReadControls();
    CXGDialog::OnOK();
}

BOOL CMessageDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        if (msg->wParam == VK_RETURN && (m_flags & FlagTextEntry) != 0) {
            OnOK();
            return TRUE;
        }
        // Escape answers as the second button does, unless that button
        // picks an answer of its own.
        if (msg->wParam == VK_ESCAPE && DoesEscapeCancel() == 0)
            return TRUE;
        if (msg->wParam == VK_ESCAPE) {
            // Read before closing, so a check box ticked before Escape still counts.
            ReadControls();
            EndDialog(IDCANCEL);
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void InstallMessageDlgPresenter()
{
    SetMessageBoxPresenter([](HWND, const CString& text, const CString& caption, UINT style) {
        CMessageDlg box(caption);
        // The low four bits hold the button set and MB_DEFBUTTON2 lies above them. MB_YESNO with
        // MB_DEFBUTTON2 is 0x104: the mask leaves 4, which is MB_YESNO, and the flag passes 0 as
        // defaultFirst, so the box opens on "No". MB_OK falls to the default case.
        switch (style & 0xF) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return box.AskYesNo(text, (style & MB_DEFBUTTON2) != 0 ? 0 : 1) == 1 ? IDYES : IDNO;
        case MB_OKCANCEL:
            box.SetButtonLayout(1);
            return box.Show(text, (style & MB_DEFBUTTON2) != 0 ? 0 : 1) == 1 ? IDOK : IDCANCEL;
        default:
            box.ShowOk(text);
            return IDOK;
        }
    });
}
