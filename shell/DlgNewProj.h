// "Create New Project": asks for the name of a new project in the data
// folder and accepts only a name that can name a folder there and is not
// taken (letter case aside, as Windows file systems compare names).
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CDlgNewProj : public CXGDialog {
    DECLARE_DYNAMIC(CDlgNewProj)
public:
    enum : UINT { IDD = 34, IdName = 748 };

    explicit CDlgNewProj(CWnd* parent = nullptr);
    ~CDlgNewProj() override;

    void SetDataPath(const CString& folder) { m_dataPath = folder; }
    // The accepted name, trailing blanks removed.
    const CString& GetProjectName() const { return m_accepted; }

    // The checks of OK on a typed name, in order: empty, taken, invalid
    // character. Empty text when the name is accepted, else the message.
    CString CheckName(const CString& typed) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Enter accepts the name (the framework would move to the next control).
    BOOL PreTranslateMessage(MSG* msg) override;
    CPointIdEdit& GetNameBox() { return m_nameBox; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CPointIdEdit m_nameBox;
    CString m_name;
    CString m_accepted;
    CString m_dataPath;
    int m_layoutPending = 1;
};
