// CTipDlg: the tip of the day shown at start-up from "StartTips.txt" in the
// help folder (tips separated by '~'). The StartTips setting holds the
// number of the next tip (from 1); below 1 no tips are shown.
#pragma once

#include "ui/XGDialog.h"

#include <vector>

class CTipDlg : public CXGDialog {
    DECLARE_DYNAMIC(CTipDlg)
public:
    enum : UINT { IDD = 2685, IdTip = 2761, IdDontShow = 1402 };

    explicit CTipDlg(CWnd* parent = nullptr);
    ~CTipDlg() override;

    // Shows the current tip when tips are on and the file in `folder` holds
    // any; the modal answer, or 0 when nothing was shown.
    int Run(const CString& folder);
    // The tips of a file's text: split at '~', empty pieces skipped, line
    // ends at the start of a tip removed.
    static std::vector<CString> SplitTips(const std::string& text);

    const std::vector<CString>& GetTips() const { return m_tips; }
    const CString& GetShownTip() const { return m_shown; }

    BOOL OnInitDialog() override;

protected:
    // "Continue": the next start shows the next tip, or none when ticked.
    void OnOK() override;
    // "Show Next Tip": the next tip; the dialog stays.
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnDontShow();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurrentTip();

    std::vector<CString> m_tips;
    CString m_shown;
    int m_dontShow = 0;
};
