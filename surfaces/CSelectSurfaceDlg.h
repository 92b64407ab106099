// The surface chooser: the surface to stake becomes the staking surface (IDOK).
// This is the share the main menu reaches (the dialog with its caption and
// Close button); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CSelectSurfaceDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2444 };

    explicit CSelectSurfaceDlg(CWnd* parent = nullptr);
    ~CSelectSurfaceDlg() override;
    CSelectSurfaceDlg(const CSelectSurfaceDlg&) = delete;
    CSelectSurfaceDlg& operator=(const CSelectSurfaceDlg&) = delete;
};
