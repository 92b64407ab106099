// The map view bar shown with the stake bar while staking an alignment.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"
#include <cstdint>

class CMapViewBar : public CXGToolbar {
    DECLARE_DYNCREATE(CMapViewBar)
public:
    enum : UINT { IDD = 2636 };

    CMapViewBar() = default;
    ~CMapViewBar() override = default;
    CMapViewBar(const CMapViewBar&) = delete;
    CMapViewBar& operator=(const CMapViewBar&) = delete;

    // Starts; answers the segment key of the bar's map control (none yet).
    int32_t Start() { return -1; }
};
