// The "EDM Settings" page of a total-station profile: the EDM mode, the
// guide-light level, the distance time-out, the accepted distance range,
// the reflectorless standard deviation (5600 Robot), the three prism
// offsets and whether the program applies them with the instrument's own
// prism constant at zero. Every edit goes into the current profile at once.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"

class CT2Instrument;

class CT2CfgEDMDlg : public CT2CfgPage {
    DECLARE_DYNCREATE(CT2CfgEDMDlg)
public:
    enum : UINT {
        IDD_LANDSCAPE = 2123,
        IDD_PORTRAIT = 531,
        IDC_MODE = 1243,
        IDC_TIMEOUT = 760,
        IDC_DEFAULT_TIME = 1706,
        IDC_MINIMUM = 1676,
        IDC_MAXIMUM = 1677,
        IDC_GUIDE_LIGHT = 1248,
        IDC_STDDEV = 1708,
        IDC_FORESIGHT = 1673,
        IDC_BACKSIGHT = 1675,
        IDC_RL = 1680,
        IDC_ZERO = 1405,
        IDC_MODE_LABEL = 1244,
        IDC_TIMEOUT_LABEL = 1245,
        IDC_MINIMUM_LABEL = 1678,
        IDC_MAXIMUM_LABEL = 1679,
        IDC_GUIDE_LIGHT_LABEL = 2980,
        IDC_STDDEV_LABEL = 1707,
        IDC_REFLECTORLESS = 2979,
        IDC_OFFSETS = 2981,
        IDC_FORESIGHT_LABEL = 1674,
        IDC_BACKSIGHT_LABEL = 1681,
        IDC_RL_LABEL = 1682,
    };

    CT2CfgEDMDlg();
    ~CT2CfgEDMDlg() override;

    BOOL OnInitDialog() override;
    void Refresh();
    CValueCombo& GetModeList() { return m_mode; }
    CValueCombo& GetGuideLightList() { return m_guideLight; }

protected:
    void ArrangeBody(const CRect& body) override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnModeChange();
    afx_msg void OnGuideLightChange();
    afx_msg void OnForesightKillFocus();
    afx_msg void OnBacksightKillFocus();
    afx_msg void OnRlKillFocus();
    afx_msg void OnTimeoutKillFocus();
    afx_msg void OnDefaultTime();
    afx_msg void OnMinimumKillFocus();
    afx_msg void OnMaximumKillFocus();
    afx_msg void OnStdDevKillFocus();
    afx_msg void OnZero();
    DECLARE_MESSAGE_MAP()

private:
    void StoreOffset(int kind, const CString& text);
    void StoreLimit(int kind, const CString& text);

    CValueCombo m_mode;
    CValueCombo m_guideLight;
    CPointIdEdit m_timeout;
    CPointIdEdit m_minimum;
    CPointIdEdit m_maximum;
    CPointIdEdit m_stdDev;
    CPointIdEdit m_foresight;
    CPointIdEdit m_backsight;
    CPointIdEdit m_rl;
    CString m_timeoutText, m_minimumText, m_maximumText, m_stdDevText;
    CString m_foresightText, m_backsightText, m_rlText;
    BOOL m_defaultTime = FALSE;
    BOOL m_zero = FALSE;
};
