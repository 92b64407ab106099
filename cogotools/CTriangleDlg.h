// The triangle calculator.
// This is the share the main menu reaches (the dialog with its caption and
// Close button, hidden again by Close, which brings the menu back); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CTriangleDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2442 };

    explicit CTriangleDlg(CWnd* parent = nullptr);
    ~CTriangleDlg() override;
    CTriangleDlg(const CTriangleDlg&) = delete;
    CTriangleDlg& operator=(const CTriangleDlg&) = delete;
};
