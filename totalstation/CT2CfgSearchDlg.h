// The "Search Settings" page of a total-station profile: how the robotic
// instrument searches for its prism (the modes the model supports), the
// search window's size and centre, which can be taken from the instrument by
// pointing at two corners or at the centre, and whether a search runs
// before each prism distance. Every change goes into the current profile.
#pragma once

#include "totalstation/CT2CfgPage.h"
#include "totalstation/T2Profile.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"

class CT2Instrument;

class CT2CfgSearchDlg : public CT2CfgPage {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2127,
        IDD_PORTRAIT = 533,
        IDC_MODE = 1246,
        IDC_RANGE_HORZ = 761,
        IDC_RANGE_VERT = 780,
        IDC_CORNERS = 1687,
        IDC_CENTER_HORZ = 790,
        IDC_CENTER_VERT = 795,
        IDC_CENTER = 1684,
        IDC_AUTO = 1510,
        IDC_MODE_LABEL = 1247,
        IDC_RANGE_GROUP = 1685,
        IDC_RANGE_HORZ_LABEL = 1681,
        IDC_RANGE_VERT_LABEL = 1680,
        IDC_CENTER_GROUP = 1686,
        IDC_CENTER_HORZ_LABEL = 1682,
        IDC_CENTER_VERT_LABEL = 1683,
    };

    explicit CT2CfgSearchDlg(CWnd* parent = nullptr);
    ~CT2CfgSearchDlg() override;

    BOOL OnInitDialog() override;
    void Refresh();
    CValueCombo& GetModeList() { return m_mode; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnModeChange();
    afx_msg void OnBoxKillFocus();
    afx_msg void OnAuto();
    afx_msg void OnCorners();
    afx_msg void OnCenter();
    DECLARE_MESSAGE_MAP()

private:
    void Store();
    // Asks the surveyor to point the instrument; 1 for OK.
    int Prompt(UINT textId, const char* text, UINT titleId);
    void ShowMeasureError(UINT textId, UINT titleId);

    T2SearchSettings m_settings {};
    CValueCombo m_mode;
    CPointIdEdit m_rangeHorz;
    CPointIdEdit m_rangeVert;
    CPointIdEdit m_centerHorz;
    CPointIdEdit m_centerVert;
    CToolButton m_corners;
    CToolButton m_center;
    CString m_rangeHorzText, m_rangeVertText, m_centerHorzText, m_centerVertText;
    BOOL m_auto = FALSE;
    // The model offers no search mode: "None" is shown.
    bool m_noModes = false;
};
