// The "Measure Manual Distance" dialog: one typed distance, slope or
// horizontal. The instrument tool bar runs it after measuring the angles of
// a manual-distance shot. This is the share the tool bar reaches: the box,
// the slope/horizontal choice and the distance; the laser distance meter's
// reading completes it.
#pragma once

#include "ui/XGDialog.h"

class CManualDistDlg : public CXGDialog {
public:
    enum : UINT { IDD = 1948, IdUseSlope = 1196, IdUseHorizontal = 1203, IdDistance = 1238 };

    explicit CManualDistDlg(CWnd* parent = nullptr);

    void SetUseSlopeDistance(int on) { m_useSlope = on != 0 ? 1 : 0; }
    // After OK: the distance in the project unit and whether it is a slope
    // distance (1) or a horizontal one (0).
    double GetDistance() const { return m_distance; }
    int GetUseSlopeDistance() const { return m_useSlope; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;

private:
    int m_useSlope = 1;
    double m_distance = 0.0;
};
