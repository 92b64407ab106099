// CProgressWindow: the modeless popup that long-running operations show
// while they work: a title line, a progress bar, a message or percentage
// line and an optional Cancel button, with a message pump that keeps the
// screen alive between steps. Callers read the cancelled flag between steps.
#pragma once

#include "platform/win/WinLayer.h"

class CProgressWindow : public CWnd {
    DECLARE_DYNAMIC(CProgressWindow)
public:
    enum : UINT { IdTitle = 1774, IdMessage = 2016, IdBar = 2931, IdFrame = 2593, IdCancel = 1691 };

    CProgressWindow();
    // Creates the window at once; the third argument is not used.
    CProgressWindow(CWnd* parent, const char* title, int unused = 0, int cancelButton = 0);
    ~CProgressWindow() override;

    // Nonzero on success.
    BOOL Create(CWnd* parent, const char* title, int unused = 0, int cancelButton = 0);
    void SetRange(int lower, int upper, int step = 1);
    // Answers the bar's previous position (the stored one without a window).
    int SetPos(int position);
    int StepIt();
    void SetMessage(const char* format, ...);
    void SetTitle(const char* title);
    void Reset();
    void Show();
    void Hide();
    // Keeps the screen alive; only with a Cancel button and while not
    // cancelled. Every window waiting to be painted is painted, whoever
    // owns it; the other messages are handled for the parent and its
    // children only. With escapeCancels 1 the Escape key cancels.
    void PumpMessages(int escapeCancels = 0);

    int IsCancelled() const { return m_cancelled; }
    int GetPercent() const { return m_percent; }
    const CString& GetMessageText() const { return m_message; }

protected:
    afx_msg void OnCancel();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    void ShowPercent();
    void PaintWaitingWindows();
    void FitMessageLine();

    CWnd* m_parent = nullptr;
    int m_cancelled = 0;
    int m_position = 0;
    int m_percent = -1;
    int m_step = 1;
    int m_upper = 100;
    int m_lower = 0;
    int m_cancelButton = 0;
    // How far the message line reaches below its one line, the window and
    // Cancel moved down by as much.
    int m_messageGrowth = 0;
    CEdit m_titleLine;
    CEdit m_messageLine;
    CProgressCtrl m_bar;
    CButton m_frame;
    CButton m_cancel;
    CString m_title;
    CString m_message;
    CString m_cancelLabel;
    CFont m_boldFont;
    CFont m_font;
    CBrush m_brush;
};
