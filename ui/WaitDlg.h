// CWaitDlg: the small modal dialog with a moving progress bar that the
// application shows while other work runs. The work reports through the
// registered message "WaitUpdate" (wParam 0 show the texts again, 1 show
// the message in a box and end with IDCANCEL, 2 end with IDOK).
//
// The worker may hand over a new message or heading from its own thread:
// the texts are kept under a lock, and the dialog reads them only when it
// handles "WaitUpdate" on the user-interface thread.
//
// A cancellable wait shows a Cancel button: pressing it (or Escape) asks
// the worker to stop, and the dialog stays until the worker ends it.
#pragma once

#include "platform/win/WinLayer.h"
#include "ui/ColorStatic.h"

#include <atomic>
#include <mutex>

class CWaitDlg : public CDialog {
    DECLARE_DYNAMIC(CWaitDlg)
public:
    enum : UINT {
        IdTemplate = 2896,
        IdFrame = 2933,
        IdHeading = 2932,
        IdBar = 2931,
        IdMessage = 1270,
        IdCancel = IDCANCEL,
        IdBarTimer = 4
    };
    enum : WPARAM { UpdateShowTexts = 0, UpdateFailed = 1, UpdateDone = 2 };

    explicit CWaitDlg(CWnd* parent = nullptr);
    ~CWaitDlg() override;

    // Safe from any thread.
    void SetHeading(const CString& heading);
    void SetMessage(const CString& message);
    CString GetHeading() const;
    CString GetMessage() const;
    // Before the dialog runs.
    void SetCancellable(bool cancellable) { m_cancellable = cancellable; }
    // Safe from any thread.
    bool IsCancelRequested() const { return m_cancelRequested.load(); }

    int GetBarCounter() const { return m_barCounter; }
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnCancel() override;

    // The registered message "WaitUpdate".
    static UINT UpdateMessage();

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg LRESULT OnWaitUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    void ShowTexts();

    CButton m_frame;
    CProgressCtrl m_bar;
    mutable std::mutex m_textLock;
    CString m_message;
    CString m_heading;
    CColorStatic m_headingLabel;
    CBrush m_brush;
    int m_barCounter = 0;
    bool m_cancellable = false;
    std::atomic<bool> m_cancelRequested { false };
};
