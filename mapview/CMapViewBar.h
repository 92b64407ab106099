// The map view bar: one map control shown above the stake bar, into which
// the stake bar draws its slope-staking section.
#pragma once

#include "mapview/CNDCControl.h"
#include "ui/XGToolbar.h"

class CMapViewBar : public CXGToolbar {
    DECLARE_DYNCREATE(CMapViewBar)
public:
    enum : UINT { IDD = 2636, IDC_MAP = 2611 };

    CMapViewBar() = default;
    ~CMapViewBar() override = default;

    // Takes the static control over as the map control on the first use of
    // the run; the map control's segment key, or 0 while it has none.
    int32_t Start();
    CNDCControl& GetMapControl() { return m_map; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CNDCControl m_map;
    int m_layoutPending = 1;
};
