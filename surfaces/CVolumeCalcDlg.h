// The Volume Calculation dialog: volumes between two surfaces, or between a
// surface and a datum.
// This is the share the application keeps (made on first use, deleted at
// shut-down in its place among the tool dialogs); its controls and the
// volume computation come with the surfaces.
#pragma once

#include "ui/XGDialog.h"

class CVolumeCalcDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2849 };

    explicit CVolumeCalcDlg(CWnd* parent = nullptr);
    ~CVolumeCalcDlg() override;
    CVolumeCalcDlg(const CVolumeCalcDlg&) = delete;
    CVolumeCalcDlg& operator=(const CVolumeCalcDlg&) = delete;
};
