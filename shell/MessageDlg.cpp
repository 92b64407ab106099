#include "shell/MessageDlg.h"

#include "platform/base/MessageBox.h"
#include "platform/win/WinLayer.h"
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

} // namespace

CMessageDlg::CMessageDlg(const CString& title, CWnd* parent)
    : m_title(title)
    , m_parent(parent)
{
}

CMessageDlg::~CMessageDlg() = default;

int CMessageDlg::Run(const CString& text, UINT style, const CString& checkText)
{
    m_checkText = checkText;
    return PlatformMessageBox(nullptr, text, m_title, style);
}

int CMessageDlg::ShowOk(const CString& text, const CString& checkText)
{
    Run(text, MB_OK, checkText);
    return 0;
}

int CMessageDlg::ShowContinue(const CString& text, const CString& checkText)
{
    Run(text, MB_OK, checkText);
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
