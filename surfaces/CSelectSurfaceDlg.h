// The surface chooser asked before surface staking: the visible surfaces
// (contours or TIN shown) are offered, and "Continue" makes the chosen one
// the application's current surface. "Surface Manager" opens the manager,
// which fills the list again when it closes.
#pragma once

#include "ui/XGDialog.h"

class CSelectSurfaceDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2848, IdSurfaces = 2779, IdSurfaceManager = 2624 };

    explicit CSelectSurfaceDlg(CWnd* parent = nullptr);
    ~CSelectSurfaceDlg() override;
    CSelectSurfaceDlg(const CSelectSurfaceDlg&) = delete;
    CSelectSurfaceDlg& operator=(const CSelectSurfaceDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Hands the manager this dialog's list and shows it modeless.
    void OnSurfaceManager();
    CComboBox& GetSurfaceList() { return m_surfaces; }

protected:
    void OnOK() override;

private:
    CComboBox m_surfaces;
};
