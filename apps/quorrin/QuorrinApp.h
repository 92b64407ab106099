// The feature list program: one modal main window; the program ends when
// it closes.
#pragma once

#include "platform/win/WinLayer.h"

class CQuorrinApp : public CWinApp {
public:
    CQuorrinApp();

    BOOL InitInstance() override;
    // The main window's result once it closed (IDOK after Exit).
    int GetMainWindowResult() const { return m_result; }

protected:
    int m_result = 0;
};
