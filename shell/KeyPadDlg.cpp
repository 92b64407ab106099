#include "shell/KeyPadDlg.h"

#include "platform/base/WinTypes.h"

CKeyPadDlg::CKeyPadDlg() = default;

CKeyPadDlg::~CKeyPadDlg() = default;

int CKeyPadDlg::Run(const CString& text, int, int, int, int)
{
    m_text = text;
    return IDCANCEL;
}
