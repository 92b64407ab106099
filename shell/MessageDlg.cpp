#include "shell/MessageDlg.h"

#include "platform/base/MessageBox.h"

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

int CMessageDlg::Show(const CString& text, int /*flag*/, const CString& checkText)
{
    return Run(text, MB_OKCANCEL, checkText) == IDOK ? 1 : 0;
}
