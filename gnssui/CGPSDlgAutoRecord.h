// How a rover profile records points by itself while the surveyor moves:
// every so many metres or every so many seconds. Every change goes into the
// profile at once.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CGnssProfileStore;

class CGPSDlgAutoRecord : public CXGDialog {
public:
    enum : UINT {
        IDD = 3026,
        IDC_TIME = 1291,
        IDC_DISTANCE = 1238,
        IDC_MODE = 1246,
        IDC_TIME_LABEL = 2950,
        IDC_DISTANCE_LABEL = 2951,
        IDC_MODE_LABEL = 2952,
    };

    explicit CGPSDlgAutoRecord(CWnd* parent = nullptr);
    ~CGPSDlgAutoRecord() override;

    BOOL OnInitDialog() override;
    void Refresh();

    CValueCombo& GetModeList() { return m_mode; }
    CPointIdEdit& GetTimeBox() { return m_time; }
    CPointIdEdit& GetDistanceBox() { return m_distance; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnModeChange();
    afx_msg void OnDistanceKillFocus();
    afx_msg void OnTimeKillFocus();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CGnssProfileStore* m_store = nullptr;
    CValueCombo m_mode;
    CPointIdEdit m_time;
    CPointIdEdit m_distance;
    CString m_timeText;
    CString m_distanceText;
};
