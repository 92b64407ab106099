// The base of the information dialogs whose body is one grid refreshed by
// timer 1: the first tick comes when the dialog starts the timer, the next
// ones every second. The receiver questions a tick asks run off the
// user-interface thread (GnssQueryGate), so the dialog shows what it has
// and closes at once.
#pragma once

#include "gnssui/GnssDialogSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

class CGnssInfoGridDlg : public CXGDialog {
    DECLARE_DYNAMIC(CGnssInfoGridDlg)
public:
    // One tick: the dialog's questions to the receiver and its rows.
    virtual void UpdateValues() = 0;
    CGridCtrl& GetGrid() { return m_grid; }

protected:
    CGnssInfoGridDlg(UINT id, CWnd* parent);

    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg LRESULT OnQueryDone(WPARAM kind, LPARAM answer);
    DECLARE_MESSAGE_MAP()

    CGridCtrl m_grid;
    GnssQueryGate m_queries { this };
};
