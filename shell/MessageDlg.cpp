#include "shell/MessageDlg.h"

#include "platform/base/MessageBox.h"
#include "ui/XGDialog.h"

namespace {

enum : UINT { kTextEntryTemplate = 26310, kPrompt = 1001, kEntry = 1002 };

DialogTemplate MakeTextEntryTemplate()
{
    DialogTemplate t;
    t.id = kTextEntryTemplate;
    t.cx = 160;
    t.cy = 90;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "", kPrompt, 6, 20, 148, 18, SS_LEFT);
    t.AddItem("Edit", "", kEntry, 6, 40, 148, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTextEntryTemplate);

// The text entry box: a prompt, one edit box, OK and Cancel.
class CTextEntryDlg : public CXGDialog {
public:
    CTextEntryDlg(
        const CString& title, const CString& prompt, const CString& initial, int maxLength, CWnd* parent)
        : CXGDialog(kTextEntryTemplate, parent)
        , m_prompt(prompt)
        , m_maxLength(maxLength)
        , m_text(initial)
    {
        SetCaption(title);
        SetButtonLayout(1);
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        SetDlgItemText(kPrompt, m_prompt);
        CEdit* entry = static_cast<CEdit*>(GetDlgItem(kEntry));
        if (entry != nullptr) {
            if (m_maxLength > 0)
                entry->SetLimitText(static_cast<UINT>(m_maxLength));
            entry->SetWindowText(m_text);
            entry->SetFocus();
            entry->SetSel(0, -1);
        }
        return FALSE;
    }

    void OnOK() override
    {
        GetDlgItemText(kEntry, m_text);
        if (m_maxLength > 0 && m_text.GetLength() > m_maxLength)
            m_text = m_text.Left(m_maxLength);
        CXGDialog::OnOK();
    }

    BOOL PreTranslateMessage(MSG* msg) override
    {
        // Enter in the box confirms the entry.
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetDlgItem(kEntry) != nullptr
            && msg->hwnd == GetDlgItem(kEntry)->GetSafeHwnd()) {
            OnOK();
            return TRUE;
        }
        return CXGDialog::PreTranslateMessage(msg);
    }

    const CString& GetText() const { return m_text; }

private:
    CString m_prompt;
    int m_maxLength;
    CString m_text;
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
    CTextEntryDlg dlg(m_title, prompt, initial, maxLength, m_parent);
    if (dlg.DoModal() != IDOK)
        return 0;
    m_text = dlg.GetText();
    return 1;
}
