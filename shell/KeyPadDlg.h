// The on-screen key pad that types into an edit box or a grid cell. The
// key pad issue completes it; until then it answers Cancel and leaves the
// text as it was.
#pragma once

#include "platform/base/CString.h"

class CKeyPadDlg {
public:
    CKeyPadDlg();
    virtual ~CKeyPadDlg();
    CKeyPadDlg(const CKeyPadDlg&) = delete;
    CKeyPadDlg& operator=(const CKeyPadDlg&) = delete;

    // Runs the key pad modally on `text` (numeric keys only, the selection,
    // masked entry); IDOK when the user confirmed, GetText then holds it.
    int Run(const CString& text, int numeric, int selectionStart, int selectionEnd, int password);
    const CString& GetText() const { return m_text; }

private:
    CString m_text;
};
