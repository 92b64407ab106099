// The inverse tool bar (frame mode 18): course by course between stored
// points, the direction, horizontal and slope distance, vertical distance,
// grade, coordinate deltas, angle right and running total of straight
// courses, the curve values of arcs (by centre clockwise or counter-
// clockwise, or through three points), and the area and perimeter when a
// chain returns to its first point. Courses chain as a traverse (each from
// the last end) or radially (each from the same start). Each course's
// report reaches the COGO history once; a point-ID box that opened the tool
// receives the last straight course's direction or distance when it closes.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "platform/scene/SceneTypes.h"
#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

#include <memory>
#include <vector>

class CCgPoint;

// One node of the chain: the first is the chain's first point (type 0),
// every further one a course from the node before it to its own point.
struct InverseNode {
    int segmentType = 0;
    CCgPoint* point = nullptr;
    // The centre (types 2 and 3) or the point on the arc (type 4).
    CCgPoint* arcPoint = nullptr;
    // What the course reported the last time, and what it was reported
    // from: a course is formatted (and recorded in the history) once, and
    // again only when what precedes it changed.
    int reported = 0;
    int recorded = 0;
    double previousDirectionIn = 0.0;
    double totalIn = 0.0;
    double scaleIn = 0.0;
    double previousDirectionOut = 0.0;
    double totalOut = 0.0;
    CString report;
    CString summary;
    int straight = 0;
    CString directionText;
    CString distanceText;
    double direction = 0.0;
    double distance = 0.0;
};

class CInverseToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CInverseToolbar)
public:
    enum : UINT {
        IDD = 2163,
        IDC_INFO = 2799,
        IDC_REPORT = 2815,
        IDC_START_LABEL = 2008,
        IDC_START = 2902,
        IDC_ARC_LABEL = 1880,
        IDC_ARC = 1594,
        IDC_END_LABEL = 1882,
        IDC_END = 2903,
        IDC_MODE = 1246,
        IDC_SEGMENT = 1044,
        IDC_CLOSE = 2691,
    };
    enum : int { ModeRadial = 0, ModeTraverse = 1 };
    enum : int { SegmentStraight = 1, SegmentArcCw = 2, SegmentArcCcw = 3, SegmentArc3Pnt = 4 };

    CInverseToolbar();
    ~CInverseToolbar() override;
    CInverseToolbar(const CInverseToolbar&) = delete;
    CInverseToolbar& operator=(const CInverseToolbar&) = delete;

    // The frame opens the tool, from a point or none.
    void Open(CCgPoint* start);
    void ProcessPoints();
    void RebuildReport();
    void DrawSketch(int closing);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    // The last straight course's direction and horizontal distance.
    const CString& GetDistanceText() const { return m_distanceText; }
    double GetDistance() const { return m_distance; }
    const CString& GetDirectionText() const { return m_directionText; }
    double GetDirection() const { return m_direction; }

    void OnBoxFocus(int box);
    void OnBoxLeave(int box);
    void OnModeChanged();
    void OnSegmentChanged();
    void OnReport();
    void OnClose();

    int GetMode() const { return m_mode; }
    int GetSegmentType() const { return m_segmentType; }
    const CString& GetInfoText() const { return m_infoText; }
    const CString& GetLastReport() const { return m_lastReport; }
    size_t GetCourseCount() const { return m_nodes.empty() ? 0 : m_nodes.size() - 1; }
    CPointIdEdit& GetBox(int box) { return box == 0 ? m_startBox : box == 1 ? m_endBox : m_arcBox; }
    CValueCombo& GetModeList() { return m_modeList; }
    CValueCombo& GetSegmentList() { return m_segmentList; }
    CToolButton& GetReportButton() { return m_reportButton; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateReport(CCmdUI* ui);
    afx_msg void OnUpdateClose(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void ReadBoxes();
    void WriteBoxes();
    void StopPicking();
    void UpdateButtons();
    void FocusBox(int box);
    bool Resolve(const CString& text, CCgPoint** point, int message);
    void Append(int segmentType, CCgPoint* point, CCgPoint* arcPoint);
    void KeepFirstNodeOnly();
    // The reports of one course; false when its arc cannot be solved.
    void ReportStraight(InverseNode& node, const cogo_point_rec& a, const cogo_point_rec& b, int closes,
        double area, double perimeter);
    void ReportArc(InverseNode& node, const cogo_point_rec& pc, const cogo_point_rec& pt, const cogo_point_rec& p,
        int* closes, double* area, double* perimeter);
    CString AreaLines(double area, double perimeter) const;
    bool SketchIsCurrent() const;
    SceneKey DrawCourse(size_t index, bool last);

    CColorStatic m_info;
    CToolButton m_reportButton, m_close;
    CStatic m_startLabel, m_arcLabel, m_endLabel;
    CPointIdEdit m_startBox, m_arcBox, m_endBox;
    CValueCombo m_modeList, m_segmentList;

    int m_mode = ModeTraverse;
    int m_segmentType = SegmentStraight;
    CString m_startText, m_arcText, m_endText;
    CCgPoint* m_start = nullptr;
    CCgPoint* m_end = nullptr;
    CCgPoint* m_arc = nullptr;
    int m_activeBox = 0;
    std::vector<std::unique_ptr<InverseNode>> m_nodes;
    CString m_infoText;
    CString m_directionText, m_distanceText;
    double m_direction = 0.0;
    double m_distance = 0.0;
    double m_previousDirection = 180.0;
    double m_totalDistance = 0.0;
    CString m_lastReport;
    int m_configured = 0;
    int m_laidOut = 0;
    int m_needLayout = 1;
    int m_busy = 0;
    // What the sketch shows: the nodes drawn, the last course (drawn
    // highlighted), the first point's and the arc point's markers.
    SceneKey m_sketchKey = kSceneNoKey;
    std::vector<const InverseNode*> m_drawnNodes;
    SceneKey m_lastCourseKey = kSceneNoKey;
    SceneKey m_firstMarkerKey = kSceneNoKey;
    SceneKey m_arcMarkerKey = kSceneNoKey;
    int m_firstMarkerColour = 0;
};
