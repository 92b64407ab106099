// The manual observation dialog of the demonstration instrument: the
// surveyor types the horizontal angle, zenith angle and slope distance (in
// the project unit) of one shot. This is the share the instrument's Measure
// reaches: the three values and whether they were confirmed; the dialog's
// window joins it with the measurement screens.
#pragma once

#include "platform/base/WinTypes.h"

class CDlgManualShot {
public:
    // `kind` 1 asks for angles and distance, 2 angles only.
    explicit CDlgManualShot(int kind) : m_kind(kind) { }

    // IDOK when the surveyor confirmed the values. Until the window is
    // built there is nobody to type them: the shot is cancelled.
    int DoModal() { return IDCANCEL; }

    int m_kind;
    double m_horizontalAngle = 0.0;
    double m_zenithAngle = 90.0;
    double m_slopeDistance = 0.0;
};
