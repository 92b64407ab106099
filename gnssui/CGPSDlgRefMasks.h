// The six OmniSTAR HP stations a tolerance that asks for OmniSTAR HP
// accepts (0: none). Close stores them in the profile.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CGPSDlgRefMasks : public CXGDialog {
public:
    enum : UINT { IDD = 2648, IDC_FIRST_STATION = 2646, IDC_FIRST_LABEL = 2970 };
    static constexpr int kStations = 6;

    explicit CGPSDlgRefMasks(CWnd* parent = nullptr);
    ~CGPSDlgRefMasks() override;

    BOOL OnInitDialog() override;
    CPointIdEdit& GetStationBox(int index) { return m_boxes[index]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CPointIdEdit m_boxes[kStations];
};
