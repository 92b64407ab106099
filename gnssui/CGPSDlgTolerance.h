// One of the three tolerance sets of a rover or demo profile: the lowest
// solution accepted, the satellite masks, the reference station, the
// standard deviations and how long a point is occupied. Every field goes
// into the profile as soon as its box loses the focus; Close checks the
// stored values and stays open on the first one out of range.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;
struct GnssTolerance;

class CGPSDlgTolerance : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2132,
        IDD_PORTRAIT = 350,
        IDC_DESC = 1286,
        IDC_SOLUTION = 1280,
        IDC_ELEVATION = 1284,
        IDC_PDOP = 755,
        IDC_SVS = 775,
        IDC_REFID = 1325,
        IDC_SETUP = 2647,
        IDC_HORZ = 1285,
        IDC_VERT = 1287,
        IDC_OBS = 1289,
        IDC_TIME = 1291,
        IDC_DESC_LABEL = 2950,
        IDC_SOLUTION_LABEL = 2951,
        IDC_ELEVATION_LABEL = 2952,
        IDC_PDOP_LABEL = 2953,
        IDC_SVS_LABEL = 2954,
        IDC_REFID_LABEL = 2955,
        IDC_HORZ_LABEL = 2956,
        IDC_VERT_LABEL = 2957,
        IDC_OBS_LABEL = 2958,
        IDC_TIME_LABEL = 2959,
        IDC_MASKS = 2960,
        IDC_STDDEV = 2964,
        IDC_POINT = 2965,
    };

    explicit CGPSDlgTolerance(CWnd* parent = nullptr);
    ~CGPSDlgTolerance() override;

    // Edits set `index` (0 to 2) modally.
    virtual int EditTolerance(int index);

    BOOL OnInitDialog() override;
    void UpdateControls();
    // 1 when every stored value may be kept; else the first failure was
    // shown and its box has the focus.
    int ValidateValues();

    CPointIdEdit& GetBox(UINT id);
    CValueCombo& GetSolutionList() { return m_solution; }
    CValueCombo& GetRefIdList() { return m_refId; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnDescKillFocus();
    afx_msg void OnSolutionChange();
    afx_msg void OnElevationKillFocus();
    afx_msg void OnPdopKillFocus();
    afx_msg void OnSvsKillFocus();
    afx_msg void OnHorzKillFocus();
    afx_msg void OnVertKillFocus();
    afx_msg void OnObsKillFocus();
    afx_msg void OnTimeKillFocus();
    afx_msg void OnRefIdChange();
    afx_msg void OnSetup();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    GnssTolerance* Set();
    // The text of box `id` read as a whole number.
    int LeadingInteger(UINT id);
    void StoreDistance(UINT id, double& field);

    CGnssProfileStore* m_store = nullptr;
    int m_index = 0;
    CPointIdEdit m_desc, m_elevation, m_pdop, m_svs, m_horz, m_vert, m_obs, m_time;
    CValueCombo m_solution;
    CValueCombo m_refId;
};
