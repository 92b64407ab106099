// CDlgResults: the generic results dialog, a CXGDialog over a template of
// the caller's choice. This is the share that the file preview uses: given
// a file name, the dialog shows the file's text in its multi-line edit box
// (control 1015) with the focus on it. The caller sets the caption and runs
// it modally.
#pragma once

#include "ui/XGDialog.h"

class CDlgResults : public CXGDialog {
    DECLARE_DYNAMIC(CDlgResults)
public:
    enum : UINT { IdText = 1015, IdFileTemplate = 170 };

    CDlgResults(CWnd* parent, UINT templateId);
    ~CDlgResults() override;

    // The file whose text the dialog shows when it opens.
    void SetFileName(const CString& path) { m_fileName = path; }
    const CString& GetText() const { return m_text; }

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_fileName;
    CString m_text;
    CFont m_font;
};
