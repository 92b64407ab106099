// The manual observation dialog: the surveyor types the horizontal angle,
// zenith angle and slope distance (in the project unit) of one shot. The
// demonstration instrument uses it in place of a measurement and the
// instrument tool bar for its manual entry mode. This is the share those
// callers reach: the boxes, the entry mode, the values and the observation
// remembered for the next run; the measurement screens complete it.
#pragma once

#include "ui/XGDialog.h"

class CDlgManualShot : public CXGDialog {
public:
    enum : UINT { IDD = 73, IdHorizontal = 832, IdVertical = 751, IdSlope = 770 };

    // `kind` 1 asks for angles and distance, 2 angles only.
    explicit CDlgManualShot(int kind = 1, CWnd* parent = nullptr);

    void SetEntryMode(int kind) { m_kind = kind; }
    // Replaces the observation offered next time, unless a value is unset.
    static void SetRememberedObservation(double horizontal, double zenith, double slope);
    double GetHorizontalAngle() const { return m_horizontalAngle; }
    double GetVerticalAngle() const { return m_zenithAngle; }
    double GetSlopeDistance() const { return m_slopeDistance; }

    BOOL OnInitDialog() override;

    int m_kind;
    double m_horizontalAngle = 0.0;
    double m_zenithAngle = 90.0;
    double m_slopeDistance = 0.0;

protected:
    void OnOK() override;
};
