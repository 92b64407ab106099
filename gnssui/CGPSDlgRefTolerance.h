// The satellite masks of a reference receiver (those of tolerance set 1)
// and the station ID it sends. Fields go into the profile as their boxes
// lose the focus; Close checks them.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;

class CGPSDlgRefTolerance : public CXGDialog {
public:
    enum : UINT {
        IDD = 349,
        IDC_SVS = 775,
        IDC_PDOP = 755,
        IDC_ELEVATION = 1284,
        IDC_REFID = 1321,
        IDC_SVS_LABEL = 2950,
        IDC_PDOP_LABEL = 2951,
        IDC_ELEVATION_LABEL = 2952,
        IDC_REFID_LABEL = 2953,
    };

    explicit CGPSDlgRefTolerance(CWnd* parent = nullptr);
    ~CGPSDlgRefTolerance() override;

    BOOL OnInitDialog() override;
    void UpdateControls();
    int ValidateValues();

    CPointIdEdit& GetSvsBox() { return m_svs; }
    CPointIdEdit& GetPdopBox() { return m_pdop; }
    CPointIdEdit& GetElevationBox() { return m_elevation; }
    CValueCombo& GetRefIdList() { return m_refId; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnSvsKillFocus();
    afx_msg void OnPdopKillFocus();
    afx_msg void OnElevationKillFocus();
    afx_msg void OnRefIdChange();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CGnssProfileStore* m_store = nullptr;
    CPointIdEdit m_svs, m_pdop, m_elevation;
    CValueCombo m_refId;
};
