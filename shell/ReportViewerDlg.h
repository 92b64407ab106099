// The report viewer: a title and a report text shown read-only, modally,
// with one Close button.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

class CReportViewerDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2770, IDC_TEXT = 1773 };

    explicit CReportViewerDlg(CWnd* parent = nullptr);
    ~CReportViewerDlg() override;

    // Shows the text under the title until the user closes it.
    int Run(const CString& title, const CString& text);
    const CString& GetText() const { return m_text; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CEdit m_textBox;
    CString m_text;
};
