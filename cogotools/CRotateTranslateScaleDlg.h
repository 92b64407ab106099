// The rotate, translate and scale tool for a set of points.
// This is the share the main menu reaches (the dialog with its caption and
// Close button, hidden again by Close, which brings the menu back); its
// own controls complete it.
#pragma once

#include "ui/XGDialog.h"

class CRotateTranslateScaleDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2440 };

    explicit CRotateTranslateScaleDlg(CWnd* parent = nullptr);
    ~CRotateTranslateScaleDlg() override;
    CRotateTranslateScaleDlg(const CRotateTranslateScaleDlg&) = delete;
    CRotateTranslateScaleDlg& operator=(const CRotateTranslateScaleDlg&) = delete;

    // Starts for a calling window (or none).
    void Begin(CWnd* caller) { m_caller = caller; }

private:
    CWnd* m_caller = nullptr;
};
