// The third coding bar: made and set up with the other bars, hidden by
// every tool-bar mode, so its commands never arrive.
#pragma once

#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CTopoToolbar3 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar3)
public:
    enum : UINT { IDD = 2901 };
    // Its six icon buttons.
    static constexpr UINT kButtonIds[6] = { 49, 50, 1995, 2683, 2684, 2685 };

    CTopoToolbar3();
    ~CTopoToolbar3() override;
    CTopoToolbar3(const CTopoToolbar3&) = delete;
    CTopoToolbar3& operator=(const CTopoToolbar3&) = delete;

    // Subclasses the buttons as tool buttons (once; the window must exist).
    void Setup();
    int IsSetUp() const { return m_setUp; }

private:
    CToolButton m_buttons[6];
    int m_setUp = 0;
};
