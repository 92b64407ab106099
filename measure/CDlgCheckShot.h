// "Check Point": a measured position compared with the known point it
// checks (one delta per axis, known minus measured, and the horizontal
// delta). "Store Point" answers IDOK and the caller stores the measured
// point; "Close" answers IDCANCEL. The comparison goes to the raw file as
// one note block whichever button closes the dialog. A check point or
// measured position without elevation shows the elevation delta as "N/A".
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "ui/XGDialog.h"

class CSetupManager;

class CDlgCheckShot : public CXGDialog {
public:
    enum : UINT {
        IDD = 180,
        IdIdentifier = 949,
        IdDescription = 1564,
        IdDelta1 = 1848,
        IdDelta2 = 1849,
        IdDeltaHorizontal = 1850,
        IdDelta3 = 1851,
        IdObserved1 = 1070,
        IdObserved2 = 1071,
        IdObserved3 = 1514,
        IdDeltaLabel1 = 2702,
        IdDeltaLabel2 = 2703,
        IdDeltaLabel3 = 2928,
        IdAxisLabel1 = 2704,
        IdAxisLabel2 = 2705,
        IdAxisLabel3 = 2929,
    };

    // The owner's check point record is the known point of the two-argument
    // run.
    explicit CDlgCheckShot(CSetupManager* owner = nullptr, CWnd* parent = nullptr);
    ~CDlgCheckShot() override;

    // The known point and either the total-station observation (computed
    // over the current setup) or a measured position (the GNSS case); none
    // of them owned. IDOK ("Store Point") or IDCANCEL.
    virtual int RunCheck(const cogo_point_rec* checkPoint, const cogo_obs_rec* observation,
        const cogo_point_rec* observedPoint);
    // As above with the owner's check point record.
    int RunCheck(const cogo_obs_rec* observation, const cogo_point_rec* observedPoint);

    // The measured position the dialog worked with.
    const cogo_point_rec& GetObservedPoint() const { return m_observedPoint; }
    int IsNoteWritten() const { return m_noteWritten; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The note lines of the comparison.
    void WriteCheckNote();

protected:
    void OnOK() override;
    void OnCancel() override;

private:
    CSetupManager* m_owner;
    CString m_deltaText[3];
    CString m_deltaHorizontalText;
    CString m_observedText[3];
    CString m_deltaLabel[3];
    CString m_axisLabel[3];
    CString m_descriptionText;
    CString m_identifierText;
    const cogo_point_rec* m_checkPoint = nullptr;
    const cogo_point_rec* m_givenObservedPoint = nullptr;
    const cogo_obs_rec* m_observation = nullptr;
    cogo_point_rec m_observedPoint {};
    CString m_observationText;
    int m_noteWritten = 0;
};
