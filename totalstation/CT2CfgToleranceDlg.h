// The "Measurement Tolerance" page of a total-station profile: how far
// repeated observations of one point may spread (horizontal and vertical
// angle in arc seconds, the distance in the project unit). Each value goes
// into the current profile when its box loses the focus.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "ui/PointIdEdit.h"

class CT2Instrument;

class CT2CfgToleranceDlg : public CT2CfgPage {
public:
    enum : UINT {
        IDD = 717,
        IDC_HORZ = 1867,
        IDC_VERT = 1868,
        IDC_DIST = 1870,
        IDC_HORZ_LABEL = 1871,
        IDC_VERT_LABEL = 1872,
        IDC_DIST_LABEL = 1873,
    };

    explicit CT2CfgToleranceDlg(CWnd* parent = nullptr);
    ~CT2CfgToleranceDlg() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnHorzKillFocus();
    afx_msg void OnVertKillFocus();
    afx_msg void OnDistKillFocus();
    afx_msg void OnBoxSetFocus();
    DECLARE_MESSAGE_MAP()

private:
    CPointIdEdit m_horz;
    CPointIdEdit m_vert;
    CPointIdEdit m_dist;
    CString m_horzText, m_vertText, m_distText;
};
