// The reference line dialog, modeless and kept by the instrument tool bar:
// the crew measures two stakes of a line and reads station and offset
// against it. This is the share the tool bar reaches: starting again and
// taking the stake observations in turn; the line's solution completes it.
#pragma once

#include "foundation/cogo_obs.h"
#include "ui/XGDialog.h"

class CRefLineDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2987 };

    explicit CRefLineDlg(CWnd* parent = nullptr);

    // Clears the solution and which stakes were observed (the stake
    // observations themselves stay).
    void Reset();
    // The first stake observation, then the second; shows the dialog again.
    void SetObservation(cogo_obs_rec observation);
    int IsStakeObserved(int index) const { return index == 0 ? m_firstObserved : m_secondObserved; }
    const cogo_obs_rec& GetStakeObservation(int index) const { return m_stakes[index == 0 ? 0 : 1]; }

    BOOL OnInitDialog() override;

private:
    cogo_obs_rec m_stakes[2] { { -99999999.0, -99999999.0, -99999999.0, -99999999.0 },
        { -99999999.0, -99999999.0, -99999999.0, -99999999.0 } };
    int m_stakeIndex = 0;
    int m_firstObserved = 0;
    int m_secondObserved = 0;
};
