// CDlgResults: a small modal text viewer, a read-only scrolling text box
// showing a text file (the COGO history, a file preview). A long file shows
// its tail: the viewer reads the file in bounded pieces and keeps at most
// kMaxShownBytes of its end, so a history of hundreds of megabytes does not
// exhaust memory. The viewer opens scrolled to the end.
#pragma once

#include "ui/XGDialog.h"

class CDlgResults : public CXGDialog {
    DECLARE_DYNAMIC(CDlgResults)
public:
    enum : UINT { IdText = 1015, IdFileTemplate = 170 };
    // The most of a file's end the viewer holds.
    static constexpr long long kMaxShownBytes = 1024 * 1024;

    CDlgResults(CWnd* parent, UINT templateId);
    ~CDlgResults() override;

    // The file whose text the dialog shows when it opens; a missing file is
    // created empty.
    void SetFilePath(const CString& path) { m_filePath = path; }
    const CString& GetText() const { return m_text; }
    // The text shown for a file: its tail, from the start of a line, when
    // it is longer than `limit` bytes. False when the file cannot be read.
    static bool ReadTail(const CString& path, long long limit, CString& text);
    // The text as an edit box shows it: a bare line feed becomes CR LF.
    static CString WithCarriageReturns(const CString& text);

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void ScrollToEnd();

    CString m_filePath;
    CString m_text;
    CFont m_font;
};
