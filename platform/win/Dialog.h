// CDialog: dialogs made from a registered template, run modally (a nested
// message loop; the owner is disabled meanwhile) or modeless.
#pragma once

#include "platform/win/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modeless creation from the template.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    // Runs the dialog in a nested loop and answers the EndDialog value
    // (-1 when the template is missing or creation failed).
    virtual int DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnSetFont(CFont* font);
    void EndDialog(int result);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL CheckAutoCenter();

    UINT m_nIDHelp = 0;
    UINT m_lpszTemplateId = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void OnOK();
    virtual void OnCancel();
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    afx_msg LRESULT HandleSetFont(WPARAM, LPARAM);

    HWND PreModal();
    void PostModal();

    DECLARE_MESSAGE_MAP()
};
