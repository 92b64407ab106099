// The minimised coding bar of tool-bar mode 4: one thin row that restores
// the coding bar, opens the main menu and switches the view controls and
// the instrument tool bar on or off for that mode.
#pragma once

#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CTopoToolbar2 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar2)
public:
    enum : UINT { IDD = 2147, IdStart = 1726, IdRestore = 1889, IdViewControls = 1892, IdInstrument = 1890 };

    CTopoToolbar2();
    ~CTopoToolbar2() override;
    CTopoToolbar2(const CTopoToolbar2&) = delete;
    CTopoToolbar2& operator=(const CTopoToolbar2&) = delete;

    // Each time mode 4 is entered: the first call configures the buttons;
    // every call shows the frame's mode-4 options on the two switches.
    void Activate();
    CToolButton* GetButton(UINT id);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg void OnUpdateAlwaysEnabled(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CToolButton m_start;
    CToolButton m_restore;
    CToolButton m_viewControls;
    CToolButton m_instrument;
    int m_layoutPending = 1;
    int m_configured = 0;
    int m_activated = 0;
};
