// The "Distance Offsets" dialog: after a measurement to a prism that could
// not stand on the wanted point, the crew enters how far the point lies
// forward, to the right and up from the prism (negative for back, left and
// down). The instrument tool bar makes it once and keeps it. This is the
// share the tool bar reaches: the three boxes and the signed offsets; the
// side buttons and the viewing choice complete it.
#pragma once

#include "ui/XGDialog.h"

class CDistOffsetDlg : public CXGDialog {
public:
    enum : UINT { IDD = 714, IdForward = 763, IdRight = 1833, IdUp = 781 };

    explicit CDistOffsetDlg(CWnd* parent = nullptr);

    // Signed, in the project distance unit, after OK.
    double GetForwardOffset() const { return m_forward; }
    double GetRightOffset() const { return m_right; }
    double GetUpOffset() const { return m_up; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;

private:
    double m_forward = 0.0;
    double m_right = 0.0;
    double m_up = 0.0;
};
