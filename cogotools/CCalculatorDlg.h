// The calculator that any edit box can open through the application. The
// calculator tool completes it; until then it takes no value and answers
// Cancel.
#pragma once

#include "platform/base/CString.h"

class CCalculatorDlg {
public:
    CCalculatorDlg();
    virtual ~CCalculatorDlg();
    CCalculatorDlg(const CCalculatorDlg&) = delete;
    CCalculatorDlg& operator=(const CCalculatorDlg&) = delete;

    void SetStartValue(const CString& text) { m_start = text; }
    void SetResultFlag(int flag) { m_resultFlag = flag; }
    // The folder of the calculator's stack file.
    void SetStackFolder(const CString& folder) { m_stackFolder = folder; }
    // Runs the calculator modally; IDOK when a result was taken.
    int RunModal();
    const CString& GetResult() const { return m_result; }

private:
    CString m_start;
    CString m_stackFolder;
    CString m_result;
    int m_resultFlag = 0;
};
