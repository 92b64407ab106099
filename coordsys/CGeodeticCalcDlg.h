// The Geodetic Calculator: one position converted between coordinate systems.
// This is the share the main menu reaches (the dialog with its caption and
// Close button); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CGeodeticCalcDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2443 };

    explicit CGeodeticCalcDlg(CWnd* parent = nullptr);
    ~CGeodeticCalcDlg() override;
    CGeodeticCalcDlg(const CGeodeticCalcDlg&) = delete;
    CGeodeticCalcDlg& operator=(const CGeodeticCalcDlg&) = delete;
};
