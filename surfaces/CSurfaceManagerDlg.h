// The surface manager: the project's terrain surfaces.
// This is the share the main menu reaches (the dialog with its caption and
// Close button, hidden again by Close, which brings the menu back); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CSurfaceManagerDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2445 };

    explicit CSurfaceManagerDlg(CWnd* parent = nullptr);
    ~CSurfaceManagerDlg() override;
    CSurfaceManagerDlg(const CSurfaceManagerDlg&) = delete;
    CSurfaceManagerDlg& operator=(const CSurfaceManagerDlg&) = delete;

    // Fills the list of surfaces again.
    void Refresh() { ++m_refreshes; }
    int GetRefreshCount() const { return m_refreshes; }

private:
    int m_refreshes = 0;
};
