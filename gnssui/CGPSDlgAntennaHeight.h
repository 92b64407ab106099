// The antenna of the current GNSS profile: the antenna model, the measured
// height and, for a user-defined antenna, its measure point and offsets.
// Every change goes into the profile at once; closing sends the antenna
// set-up to a connected receiver.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;
struct GnssProfile;

class CGPSDlgAntennaHeight : public CXGDialog {
public:
    enum : UINT {
        IDD_LANDSCAPE = 2133,
        IDD_PORTRAIT = 342,
        IDC_VERT = 3023,
        IDC_HORZ = 3022,
        IDC_L1 = 744,
        IDC_MEASURE_POINT = 3024,
        IDC_HEIGHT = 1239,
        IDC_MODEL = 1240,
        IDC_OFFSETS = 2940,
        IDC_VERT_LABEL = 2941,
        IDC_HORZ_LABEL = 2942,
        IDC_L1_LABEL = 2943,
        IDC_MEASURE_POINT_LABEL = 2944,
        IDC_HEIGHT_LABEL = 2945,
        IDC_MODEL_LABEL = 2946,
    };
    // The longest measure point the box takes.
    static constexpr int kMeasurePointLength = 99;

    explicit CGPSDlgAntennaHeight(CWnd* parent = nullptr);
    ~CGPSDlgAntennaHeight() override;

    // `locked` 1: the measure point and offsets stay read-only.
    virtual int DoModal(int locked);
    using CXGDialog::DoModal;

    BOOL OnInitDialog() override;
    void Refresh();

    CValueCombo& GetModelList() { return m_model; }
    CPointIdEdit& GetHeightBox() { return m_height; }
    CPointIdEdit& GetMeasurePointBox() { return m_measurePoint; }
    CPointIdEdit& GetL1Box() { return m_l1; }
    CPointIdEdit& GetHorzBox() { return m_horz; }
    CPointIdEdit& GetVertBox() { return m_vert; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnModelChange();
    afx_msg void OnHeightKillFocus();
    afx_msg void OnMeasurePointKillFocus();
    afx_msg void OnL1KillFocus();
    afx_msg void OnHorzKillFocus();
    afx_msg void OnVertKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // A millimetre text into `field`; an unreadable text changes nothing.
    void StoreMillimetres(double GnssProfile::*field, const CString& text);

    CGnssProfileStore* m_store = nullptr;
    int m_locked = 0;
    CValueCombo m_model;
    CPointIdEdit m_height;
    CPointIdEdit m_measurePoint;
    CPointIdEdit m_l1;
    CPointIdEdit m_horz;
    CPointIdEdit m_vert;
    CString m_heightText;
    CString m_measurePointText;
    CString m_l1Text;
    CString m_horzText;
    CString m_vertText;
};
