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

    // Fills a surface list: every loaded surface of every set (at least one
    // display mode on and its data loaded) under its element name with the
    // surface as item data; the application's active surface is selected,
    // else the first. The list is enabled only when it has entries.
    static void FillSurfaceCombo(CComboBox& list);

    // Fills the list of surfaces again.
    void Refresh() { ++m_refreshes; }
    int GetRefreshCount() const { return m_refreshes; }

private:
    int m_refreshes = 0;
};
