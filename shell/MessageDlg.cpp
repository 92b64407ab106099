#include "shell/MessageDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/MessageBox.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

namespace {

DialogTemplate MakeTextEntryTemplate()
{
    DialogTemplate t;
    t.id = CMessageDlg::IDD;
    t.cx = 212;
    t.cy = 148;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 10;
    t.AddItem("Static", "", CMessageDlg::IDC_PROMPT, 6, 20, 200, 40, SS_LEFT);
    t.AddItem("Edit", "", CMessageDlg::IDC_TEXT, 6, 64, 200, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "", CMessageDlg::IDC_CHECK, 6, 84, 200, 14, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTextEntryTemplate);

// The text entry: the prompt, one edit box, OK and Cancel.
class CTextEntryDlg : public CXGDialog {
public:
    CTextEntryDlg(const CString& title, const CString& prompt, const CString& text, int maxLength, CWnd* parent)
        : CXGDialog(CMessageDlg::IDD, parent)
        , m_prompt(prompt)
        , m_text(text)
        , m_maxLength(maxLength)
    {
        SetCaption(title);
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        // The prompt and the entry span the body whatever the screen.
        CRect client;
        GetClientRect(&client);
        const int width = client.Width() - 12;
        if (CWnd* prompt = GetDlgItem(CMessageDlg::IDC_PROMPT))
            prompt->SetWindowPos(nullptr, 6, GetCaptionHeight() + 10, width, 60, SWP_NOZORDER);
        if (CWnd* entry = GetDlgItem(CMessageDlg::IDC_TEXT))
            entry->SetWindowPos(nullptr, 6, GetCaptionHeight() + 76, width, 26, SWP_NOZORDER);
        SetDlgItemText(CMessageDlg::IDC_PROMPT, m_prompt);
        if (CWnd* check = GetDlgItem(CMessageDlg::IDC_CHECK))
            check->ShowWindow(SW_HIDE);
        if (CEdit* entry = static_cast<CEdit*>(GetDlgItem(CMessageDlg::IDC_TEXT))) {
            if (m_maxLength > 0)
                entry->SetLimitText(static_cast<UINT>(m_maxLength));
            entry->SetWindowText(m_text);
            entry->SetFocus();
            entry->SetSel(0, -1);
        }
        return FALSE;
    }

    const CString& GetText() const { return m_text; }

protected:
    void OnOK() override
    {
        GetDlgItemText(CMessageDlg::IDC_TEXT, m_text);
        if (m_maxLength > 0 && m_text.GetLength() > m_maxLength)
            m_text = m_text.Left(m_maxLength);
        CXGDialog::OnOK();
    }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Enter in the box confirms the entry (the dialog base would move
        // on to the next control).
        CWnd* entry = GetDlgItem(CMessageDlg::IDC_TEXT);
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && entry != nullptr
            && msg->hwnd == entry->GetSafeHwnd()) {
            OnOK();
            return TRUE;
        }
        return CXGDialog::PreTranslateMessage(msg);
    }

private:
    CString m_prompt;
    CString m_text;
    int m_maxLength;
};

// A message with a check box under it (the platform's box has none). Its
// buttons follow the box's style; the check box keeps the user's last
// click whichever button ends the box.
class CCheckMessageDlg : public CXGDialog {
public:
    CCheckMessageDlg(const CString& title, const CString& text, const CString& checkText, int checked,
        UINT style, const CString& button, CWnd* parent)
        : CXGDialog(CMessageDlg::IDD, parent)
        , m_text(text)
        , m_checkText(checkText)
        , m_checked(checked)
        , m_style(style & 0xF)
    {
        SetCaption(title);
        if (m_style == MB_OK) {
            SetButtonLayout(2);
            SetButton2(button, IconOk);
        } else if (m_style == MB_YESNO) {
            SetButtonLayout(1);
            SetButton1(LoadStr(24061, "Yes"), IconOk);
            SetButton2(LoadStr(24062, "No"), IconCancel);
            // The focus starts on "No" when the caller asks.
            m_focusChoice = (style & MB_DEFBUTTON2) != 0 ? 2 : 1;
        } else {
            SetButtonLayout(1);
        }
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        if (CWnd* entry = GetDlgItem(CMessageDlg::IDC_TEXT))
            entry->ShowWindow(SW_HIDE);
        SetDlgItemText(CMessageDlg::IDC_PROMPT, m_text);
        SetDlgItemText(CMessageDlg::IDC_CHECK, m_checkText);
        CheckDlgButton(CMessageDlg::IDC_CHECK, m_checked ? BST_CHECKED : BST_UNCHECKED);
        CToolButton* focus = m_focusChoice == 2 || GetButton1() == nullptr ? GetButton2() : GetButton1();
        if (focus != nullptr)
            focus->SetFocus();
        return FALSE;
    }

    // The platform box's answer for the button that ended the box.
    int Answer(INT_PTR result) const
    {
        if (m_style == MB_YESNO)
            return result == IDOK ? IDYES : IDNO;
        if (m_style == MB_OK)
            return IDOK;
        return result == IDOK ? IDOK : IDCANCEL;
    }
    int GetChecked() const { return m_checked; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == CMessageDlg::IDC_CHECK)
            m_checked = IsDlgButtonChecked(CMessageDlg::IDC_CHECK) == BST_CHECKED ? 1 : 0;
        return CXGDialog::OnCommand(wParam, lParam);
    }

    afx_msg void OnPaint()
    {
        // The message fills the body above the check box.
        if (m_rearrange == 1) {
            CRect client;
            GetClientRect(&client);
            ArrangeFrame(client);
            const int width = client.Width() - 10;
            const int checkHeight = 30;
            if (CWnd* message = GetDlgItem(CMessageDlg::IDC_PROMPT))
                message->SetWindowPos(nullptr, client.left + 5, client.top + 5, width,
                    client.Height() - 10 - checkHeight, SWP_NOZORDER | SWP_NOOWNERZORDER);
            if (CWnd* check = GetDlgItem(CMessageDlg::IDC_CHECK))
                check->SetWindowPos(nullptr, client.left + 5, client.bottom - 5 - checkHeight, width, checkHeight,
                    SWP_NOZORDER | SWP_NOOWNERZORDER);
            m_rearrange = 0;
        }
        Default();
    }
    DECLARE_MESSAGE_MAP()

private:
    CString m_text;
    CString m_checkText;
    int m_checked;
    UINT m_style;
};

BEGIN_MESSAGE_MAP(CCheckMessageDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

CMessageDlg::CMessageDlg(const CString& title, CWnd* parent)
    : m_title(title)
    , m_parent(parent)
{
}

CMessageDlg::~CMessageDlg() = default;

int CMessageDlg::Run(const CString& text, UINT style, const CString& checkText, const CString& button)
{
    m_checkText = checkText;
    if (checkText.IsEmpty())
        return PlatformMessageBox(nullptr, text, m_title, style);
    // Every opening of the program's own box beeps.
    if (CKestrelwickApp* app = GetApp())
        app->Beep();
    CCheckMessageDlg box(m_title, text, checkText, m_checkState, style,
        button.IsEmpty() ? LoadStr(2629, "OK") : button, m_parent);
    if (!m_helpTopic.IsEmpty())
        box.SetHelpTopic(m_helpTopic);
    const INT_PTR result = box.DoModal();
    m_checkState = box.GetChecked();
    return box.Answer(result);
}

int CMessageDlg::ShowOk(const CString& text, const CString& checkText)
{
    Run(text, MB_OK, checkText, LoadStr(2629, "OK"));
    return 0;
}

int CMessageDlg::ShowContinue(const CString& text, const CString& checkText)
{
    Run(text, MB_OK, checkText, LoadStr(24065, "Continue"));
    return 0;
}

int CMessageDlg::AskYesNo(const CString& text, int defaultFirst, const CString& checkText)
{
    UINT style = MB_YESNO | (defaultFirst == 0 ? UINT(MB_DEFBUTTON2) : 0u);
    return Run(text, style, checkText) == IDYES ? 1 : 0;
}

int CMessageDlg::AskText(const CString& prompt, const CString& initial, int maxLength)
{
    m_text = initial;
    CTextEntryDlg entry(m_title, prompt, initial, maxLength, m_parent);
    if (!m_helpTopic.IsEmpty())
        entry.SetHelpTopic(m_helpTopic);
    if (entry.DoModal() != IDOK)
        return 0;
    m_text = entry.GetText();
    return 1;
}

int CMessageDlg::Show(const CString& text, int /*flag*/, const CString& checkText)
{
    return Run(text, MB_OKCANCEL, checkText) == IDOK ? 1 : 0;
}
