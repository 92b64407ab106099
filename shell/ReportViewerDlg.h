// The report viewer: a title and a report text (staking reports, cut
// sheets, the COGO history ...) shown read-only in a fixed-pitch font. The
// text can be scrolled but never edited or selected.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGDialog.h"

class CReportViewerDlg : public CXGDialog {
public:
    // Templates with the large and the normal font.
    enum : UINT { IDD_LARGE = 2203, IDD = 2204, IDC_TEXT = 1015 };

    // The template follows the LargeFont setting.
    explicit CReportViewerDlg(CWnd* parent = nullptr);
    ~CReportViewerDlg() override;

    // Shows the text under the title until the user closes it. With
    // `buttons` 0 one "Close" button; with 1 the framework's buttons as the
    // caller set them. Answers IDOK, IDCANCEL or 2624 (a third button).
    int Run(const CString& title, const CString& text, int buttons = 0);
    const CString& GetText() const { return m_text; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CEdit m_textBox;
    CString m_text;
    int m_buttons = 0;
};
