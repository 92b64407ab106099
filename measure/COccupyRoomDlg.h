// The occupy room dialog: two observations to known points locate the
// instrument inside a room. This is the share the setup manager's step
// machine drives (the observations handed over, the dialog run when both
// are in); the occupy room work completes the computation and the window.
#pragma once

#include "foundation/cogo_obs.h"
#include "ui/XGDialog.h"

class COccupyRoomDlg : public CXGDialog {
public:
    enum : UINT { IDD = 9411 };

    explicit COccupyRoomDlg(CWnd* parent = nullptr);
    ~COccupyRoomDlg() override;

    // Reset 1 forgets both observations; an observation fills the next of
    // the two. 1 when both are in (the dialog then runs), else 0.
    virtual int AddObservation(const cogo_obs_rec* observation, int reset);
    int GetObservationCount() const { return m_count; }
    const cogo_obs_rec& GetObservation(int index) const { return m_observations[index]; }

    BOOL OnInitDialog() override;

private:
    cogo_obs_rec m_observations[2] {};
    int m_count = 0;
};
