// The "Distance Offsets" dialog: after a measurement to a prism that could
// not stand on the wanted point, the crew enters how far the point lies
// forward or back, right or left and up or down from the prism, seen from
// the instrument or from the prism. The boxes take distances; the side
// buttons alone give the signs. The instrument tool bar makes it once and
// keeps it.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CDistOffsetDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 714,
        IdForward = 763,
        IdRight = 1833,
        IdUp = 781,
        IdFromInstrument = 2598,
        IdFromPrism = 2599,
        IdForwardSide = 2596,
        IdRightSide = 1838,
        IdUpSide = 2597
    };

    explicit CDistOffsetDlg(CWnd* parent = nullptr);
    ~CDistOffsetDlg() override;

    // Signed, in the project distance unit, after "Store Point": forward
    // away from the instrument along the sight, right of the sight as the
    // instrument sees it, up.
    double GetForwardOffset() const { return m_forward; }
    double GetRightOffset() const { return m_right; }
    double GetUpOffset() const { return m_up; }
    int IsViewedFromInstrument() const { return m_fromInstrument; }
    void UpdateControls();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    afx_msg void OnForwardChanged();
    afx_msg void OnRightChanged();
    afx_msg void OnUpChanged();
    afx_msg void OnRightSide();
    afx_msg void OnForwardSide();
    afx_msg void OnUpSide();
    afx_msg void OnFromInstrument();
    afx_msg void OnFromPrism();
    DECLARE_MESSAGE_MAP()

private:
    void ReadOffset(UINT id);
    // What the boxes show now, before a button redraws them.
    void ReadAllOffsets();

    CPointIdEdit m_upBox;
    CPointIdEdit m_rightBox;
    CPointIdEdit m_forwardBox;
    CString m_forwardText;
    CString m_rightText;
    CString m_upText;
    CToolButton m_rightButton;
    CToolButton m_forwardButton;
    CToolButton m_upButton;
    int m_fromInstrument = 1;
    int m_rightSide = 1;
    int m_forwardSide = 1;
    int m_upSide = 1;
    double m_forward = 0.0;
    double m_up = 0.0;
    double m_right = 0.0;
    // 1 after "Store Point" made the offsets signed.
    int m_signed = 0;
};
