// The baseline offset tool bar (frame mode 24): a point from two stored
// points that define a baseline, a distance along it from the first point
// and an offset to its left or right. The construction is drawn on the
// map; Store hands the point to the store point dialog and writes a note
// and a store-point record to the raw file. The distance and offset boxes
// take instrument distances, so the tool serves offsets measured in the
// field against a baseline.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CBaselineToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CBaselineToolbar)
public:
    enum : UINT {
        IDD = 2813,
        IDC_POINT1_LABEL = 2757,
        IDC_POINT1 = 2753,
        IDC_POINT2_LABEL = 2758,
        IDC_POINT2 = 2754,
        IDC_DISTANCE_LABEL = 2709,
        IDC_DISTANCE = 1238,
        IDC_OFFSET_LABEL = 2711,
        IDC_OFFSET = 746,
        IDC_LEFT = 1200,
        IDC_RIGHT = 1207,
        IDC_STORE = 2837,
        IDC_CLOSE = 2691,
    };

    CBaselineToolbar();
    ~CBaselineToolbar() override;
    CBaselineToolbar(const CBaselineToolbar&) = delete;
    CBaselineToolbar& operator=(const CBaselineToolbar&) = delete;

    // The frame opens the tool.
    void Setup();
    // Draws the construction again; with closing 1 only clears it.
    void Compute(int closing);
    // The offset point (and the foot on the baseline when asked); 1 when
    // both baseline points are stored, differ, and the point is computed.
    int ComputeOffsetPoint(cogo_point_rec* point, cogo_point_rec* foot);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;

    void OnPointFocus(int box);
    void OnPointLeave(int box);
    void OnValueFocus(int box);
    void OnValueLeave(int box);
    void OnSide();
    void OnStore();
    void OnClose();
    int IsCommandEnabled(UINT id);

    CPointIdEdit& GetPointBox(int box) { return box == 1 ? m_point1Box : m_point2Box; }
    CPointIdEdit& GetDistanceBox() { return m_distanceBox; }
    CPointIdEdit& GetOffsetBox() { return m_offsetBox; }
    CToolButton& GetStoreButton() { return m_store; }
    double GetDistance() const { return m_distance; }
    double GetOffset() const { return m_offset; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateStore(CCmdUI* ui);
    afx_msg void OnUpdateClose(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void ReadBoxes();
    void WriteBoxes();
    void UpdateButtons();
    void StopPicking();
    int IsLeft() const;

    CPointIdEdit m_point1Box, m_point2Box, m_distanceBox, m_offsetBox;
    CStatic m_labels[4];
    CButton m_left, m_right;
    CToolButton m_store, m_close;
    CString m_distanceText, m_offsetText, m_point1Text, m_point2Text;
    int m_initialised = 0;
    int m_pickTarget = 0;
    int m_needLayout = 1;
    double m_distance = 0.0;
    double m_offset = 0.0;
    cogo_point_rec m_point1 {};
    cogo_point_rec m_point2 {};
};
