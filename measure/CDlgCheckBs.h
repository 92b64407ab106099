// "Check Backsight": the re-observed backsight compared with the one the
// current setup was oriented with (angle and distance). "Update Backsight"
// makes the new observation the setup's backsight observation. The
// comparison goes to the raw file as one note block, once per dialog: at
// the update or at closing, whichever comes first.
#pragma once

#include "foundation/cogo_obs.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CDlgCheckBs : public CXGDialog {
public:
    enum : UINT {
        IDD = 177,
        IdUpdate = 1783,
        IdSetupAngle = 1853,
        IdMeasuredAngle = 1854,
        IdAngleError = 1855,
        IdCalculatedDistance = 1856,
        IdMeasuredDistance = 1857,
        IdDistanceError = 1858,
    };

    explicit CDlgCheckBs(CWnd* parent = nullptr);
    ~CDlgCheckBs() override;

    // The new backsight observation; set before the run, not owned.
    void SetObservation(cogo_obs_rec* observation) { m_observation = observation; }
    int IsUpdated() const { return m_updated; }
    int IsNoteWritten() const { return m_noteWritten; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The nine note lines of the comparison.
    void WriteCheckNote();

protected:
    void OnCancel() override;
    afx_msg void OnUpdateBacksight();
    DECLARE_MESSAGE_MAP()

private:
    CToolButton m_updateButton;
    CString m_angleErrorText;
    CString m_measuredAngleText;
    CString m_setupAngleText;
    CString m_calculatedDistanceText;
    CString m_distanceErrorText;
    CString m_measuredDistanceText;
    cogo_obs_rec* m_observation = nullptr;
    CString m_observationText;
    int m_updated = 0;
    int m_noteWritten = 0;
};
