// The Menu Item dialog: the text of one menu item, without commas.
#pragma once

#include "platform/win/WinLayer.h"

class CMenuItemDlg : public CDialog {
public:
    enum : UINT { IdTemplate = 136, IdText = 1036 };

    explicit CMenuItemDlg(const CString& text, CWnd* parent = nullptr);

    const CString& GetText() const { return m_text; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnKillFocusText();
    // This dialog has no help of its own: F1 does nothing here.
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    CString m_text;
};
