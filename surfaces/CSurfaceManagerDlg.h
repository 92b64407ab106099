// The surface manager: the project's terrain surfaces.
// This is the share the main menu reaches (the dialog with its caption and
// Close button, hidden again by Close, which brings the menu back); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CSurface;

class CSurfaceManagerDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2445 };

    explicit CSurfaceManagerDlg(CWnd* parent = nullptr);
    ~CSurfaceManagerDlg() override;
    CSurfaceManagerDlg(const CSurfaceManagerDlg&) = delete;
    CSurfaceManagerDlg& operator=(const CSurfaceManagerDlg&) = delete;

    // The volume dialog's lists: the visible surfaces whose data is loaded
    // (FillSurfaceList with loadedOnly).
    static void FillSurfaceCombo(CComboBox& list);

    // Fills the list of surfaces again.
    void Refresh() { ++m_refreshes; }
    int GetRefreshCount() const { return m_refreshes; }

    // A surface is visible while its contours or its TIN are shown.
    static bool IsSurfaceVisible(const CSurface& surface);
    // Empties `list`, adds every visible surface of the project (its name,
    // the surface as item data; with `loadedOnly` only those whose data is
    // loaded), selects the application's current surface when listed, else
    // the first, and disables the list left empty.
    static void FillSurfaceList(CComboBox& list, bool loadedOnly = false);
    // The list of the dialog that opened the manager: filled again when
    // the manager closes (none: nothing is filled).
    void SetCallerList(CComboBox* list) { m_callerList = list; }
    CComboBox* GetCallerList() const { return m_callerList; }

protected:
    void OnCancel() override;

private:
    int m_refreshes = 0;
    CComboBox* m_callerList = nullptr;
};
