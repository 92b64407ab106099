// CAdminDlg: the Administrator dialog, reached from the project manager.
// Typing the lock word switches administrator mode on (as soon as the box
// holds it); with the mode on the program's Options can be opened.
#pragma once

#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CToolButton;

class CAdminDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAdminDlg)
public:
    enum : UINT { IDD = 3040, IdPassword = 744, IdMode = 1084, IdOptions = 1151 };

    explicit CAdminDlg(CWnd* parent = nullptr);
    ~CAdminDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Shows the mode and enables the controls for it.
    void Refresh();
    const CString& GetModeText() const { return m_modeText; }

protected:
    afx_msg void OnPasswordChanged();
    afx_msg void OnApplicationOptions();
    afx_msg void OnPasswordKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    CPointIdEdit m_passwordBox;
    CColorStatic m_modeLabel;
    CToolButton* m_optionsButton = nullptr;
    CString m_password;
    CString m_modeText;
    int m_initialised = 0;
    int m_refreshing = 0;
};
