// The map view dialog: one large map control that shows a copy of another
// map segment (the road staking dialog enlarges its section preview in it).
#pragma once

#include "mapview/CNDCControl.h"
#include "ui/XGDialog.h"

class CMapViewDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2643, IDC_MAP = 2611 };

    explicit CMapViewDlg(CWnd* parent = nullptr);
    ~CMapViewDlg() override;

    BOOL OnInitDialog() override;
    // Shows the segment (by inclusion) in the map control, replacing what
    // it showed; the main map is updated either way.
    void ShowSegment(int32_t segment);
    CNDCControl& GetMapControl() { return m_map; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CNDCControl m_map;
};
