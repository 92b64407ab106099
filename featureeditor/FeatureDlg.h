// The Feature dialog: a feature's description and the file name of its
// attribute table (the attributes stay with the feature).
#pragma once

#include "featureeditor/QuorrinUi.h"
#include "platform/win/WinLayer.h"

class CFeatureDlg : public CQuorrinDialog {
public:
    enum : UINT { IdTemplate = 129, IdDescription = 1007, IdDatabaseFile = 1008 };

    CFeatureDlg(const CString& description, const CString& databaseFile, CWnd* parent = nullptr);

    const CString& GetDescription() const { return m_description; }
    const CString& GetDatabaseFile() const { return m_databaseFile; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnKillFocusBox();
    DECLARE_MESSAGE_MAP()

    void LeaveBox(int id);

    CString m_description;
    CString m_databaseFile;
};
