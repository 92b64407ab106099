// The offset intersection tool bar (frame mode 11): the crossing of two
// lines, each running parallel to a direction through a known point moved
// sideways by an offset (positive to the right). Both offset lines and the
// crossing are drawn on the map; Store hands the crossing to the store
// point dialog as a calculated point. The inputs live as long as the frame,
// so the same crossing can be stored again.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class COffsetIntersectToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(COffsetIntersectToolbar)
public:
    enum : UINT {
        IDD = 2057,
        IDC_PICK1 = 1586,
        IDC_POINT1 = 2902,
        IDC_DIRECTION1 = 1587,
        IDC_OFFSET1 = 1777,
        IDC_PICK2 = 1592,
        IDC_POINT2 = 2903,
        IDC_DIRECTION2 = 1593,
        IDC_OFFSET2 = 1779,
        IDC_POINT_LABEL = 1991,
        IDC_DIRECTION_LABEL = 1988,
        IDC_OFFSET_LABEL = 1989,
        IDC_STORE = 1,
        IDC_CLOSE = 52,
    };

    COffsetIntersectToolbar();
    ~COffsetIntersectToolbar() override;
    COffsetIntersectToolbar(const COffsetIntersectToolbar&) = delete;
    COffsetIntersectToolbar& operator=(const COffsetIntersectToolbar&) = delete;

    // The frame opens the tool.
    void Activate();
    void Refresh();
    void UpdateMap(int clearOnly);
    void DrawOffsetLine(const cogo_point_rec* point, double azimuth, double offset, int group);
    void OnPointChosen(CCgPoint* point);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;

    void OnPointLeave(int line);
    void OnDirectionLeave(int line);
    void OnOffsetLeave(int line);
    void OnPick(int line);
    void OnStore();
    void OnClose();
    int IsCommandEnabled(UINT id) const;

    int IsSolutionValid() const { return m_solutionValid; }
    const cogo_point_rec& GetSolution() const { return m_solution; }
    int IsOffsetSet(int line) const { return line == 1 ? m_offset1Set : m_offset2Set; }
    CPointIdEdit& GetPointBox(int line) { return line == 1 ? m_point1Box : m_point2Box; }
    CPointIdEdit& GetDirectionBox(int line) { return line == 1 ? m_direction1Box : m_direction2Box; }
    CPointIdEdit& GetOffsetBox(int line) { return line == 1 ? m_offset1Box : m_offset2Box; }
    CToolButton& GetStoreButton() { return m_store; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateStore(CCmdUI* ui);
    afx_msg void OnUpdateAlways(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void ReadBoxes();
    void WriteBoxes();
    void UpdateButtons();

    CToolButton m_pick1, m_pick2, m_store, m_close;
    CPointIdEdit m_point1Box, m_direction1Box, m_offset1Box, m_point2Box, m_direction2Box, m_offset2Box;
    CStatic m_pointLabel, m_directionLabel, m_offsetLabel;
    cogo_point_rec m_point1 {};
    cogo_point_rec m_point2 {};
    cogo_point_rec m_solution {};
    double m_direction1 = 0.0, m_direction2 = 0.0;
    double m_offset1 = 0.0, m_offset2 = 0.0;
    int m_point1Set = 0, m_point2Set = 0;
    int m_direction1Set = 0, m_direction2Set = 0;
    int m_offset1Set = 0, m_offset2Set = 0;
    int m_solutionValid = 0;
    int m_needLayout = 1;
    int m_configured = 0;
    CString m_texts[6];
};
