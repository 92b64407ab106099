// The "Target Heights" dialog: the prism, reflectorless and temporary
// target heights the instrument keeps. The instrument tool bar runs it
// modally; the height boxes complete it with the measurement screens.
#pragma once

#include "ui/XGDialog.h"

class CDlgTargetHeight : public CXGDialog {
public:
    enum : UINT { IDD = 188 };

    explicit CDlgTargetHeight(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
};
