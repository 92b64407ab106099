// The resection tool bar of the reference-point measurement.
// This is the share the main frame reaches (its window among the frame's
// bars, what it is started with); the tool itself completes it.
#pragma once

#include "foundation/cogo_obs.h"
#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

class CResectionToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CResectionToolbar)
public:
    enum : UINT { IDD = 2975 };

    CResectionToolbar() = default;
    ~CResectionToolbar() override = default;
    CResectionToolbar(const CResectionToolbar&) = delete;
    CResectionToolbar& operator=(const CResectionToolbar&) = delete;

    void Start() { ++m_starts; }
    // Clears its map message and ends (`closing` 1: the frame closes it).
    void Close(int) { m_starts = 0; }
    int GetStartCount() const { return m_starts; }
    // The measure button may be pressed: a reference point is selected.
    // Choosing the points completes it; until then none is.
    int CanMeasure() const { return 0; }
    // A measured observation of the selected reference point.
    void AddMeasurement(cogo_obs_rec observation) { m_lastMeasurement = observation; }
    const cogo_obs_rec& GetLastMeasurement() const { return m_lastMeasurement; }

private:
    int m_starts = 0;
    cogo_obs_rec m_lastMeasurement { -99999999.0, -99999999.0, -99999999.0, -99999999.0 };
};
