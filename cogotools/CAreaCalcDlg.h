// The area calculator.
// This is the share the main menu reaches (the dialog with its caption and
// Close button, hidden again by Close, which brings the menu back); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CAreaCalcDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2441 };

    explicit CAreaCalcDlg(CWnd* parent = nullptr);
    ~CAreaCalcDlg() override;
    CAreaCalcDlg(const CAreaCalcDlg&) = delete;
    CAreaCalcDlg& operator=(const CAreaCalcDlg&) = delete;
};
