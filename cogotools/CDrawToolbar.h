// The drawing tool bar: line work sketched from a start point step after
// step (a line by direction and distance, an arc by direction, radius and
// delta, chord or length), each stored step storing its points, extending
// the current figure, writing an OB record and keeping an undo step.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

#include <memory>
#include <vector>

class CPointStoreAction;
class CRawFile;
struct FigureNode;
struct FigureRecord;

// One stored step, enough to take it back. Undo deletes only the points the
// step itself stored: a point the surveyor chose to take over is never
// deleted.
struct CDrawUndoStep {
    int mode = 0;
    double direction = 0.0;
    CString startId;
    CString endId;
    CString centreId;
    FigureNode* node = nullptr;
    int storedEnd = 0;
    int storedCentre = 0;
};

class CDrawToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CDrawToolbar)
public:
    enum : UINT {
        IDD = 2902,
        IDC_START_LABEL = 2905,
        IDC_START = 2906,
        IDC_MODE_LABEL = 2907,
        IDC_MODE = 2908,
        IDC_STORE = 2909,
        IDC_STORE_PLUS = 2910,
        IDC_UNDO = 2911,
        IDC_CLOSE = 2912,
        IDC_DISTANCE_LABEL = 2913,
        IDC_DISTANCE = 2914,
        IDC_DIRECTION_LABEL = 2915,
        IDC_DIRECTION = 2916,
        IDC_TURN_LEFT = 2917,
        IDC_TURN_RIGHT = 2918,
        IDC_INCREMENT = 2919,
        IDC_ARC_DIRECTION_LABEL = 2920,
        IDC_ARC_DIRECTION = 2921,
        IDC_VALUE_KIND = 2922,
        IDC_VALUE = 2923,
        IDC_RADIUS_LABEL = 2924,
        IDC_RADIUS = 2925,
        IDC_CCW = 2926,
        IDC_CW = 2927,
        IDC_TYPE_LABEL = 2928,
        IDC_TYPE = 2929,
        IDC_END_LABEL = 2930,
        IDC_END = 2931,
        IDC_ARC_LABEL = 2932,
        IDC_ARC = 2933,
    };
    enum DrawMode : int { ModeLine = 0, ModeArc = 1, ModePntByLine = 2, ModePntByArc = 3, ModeConnect = 4 };
    enum ArcValueKind : int { ValueAngle = 0, ValueLength = 1, ValueChord = 2 };

    CDrawToolbar();
    ~CDrawToolbar() override;
    CDrawToolbar(const CDrawToolbar&) = delete;
    CDrawToolbar& operator=(const CDrawToolbar&) = delete;

    // Starts at a point (its text, or none) and on a figure node (or none).
    void Start(const char* startPoint, FigureNode* node);
    // The tool ends (`closing` 1: the frame closes it).
    void Close(int closing);
    const CString& GetStartPoint() const { return m_startPoint; }
    FigureNode* GetNode() const { return m_node; }

    // Values of the bar, held in decimal degrees and project distance units.
    void SetDrawMode(int mode) { m_mode = mode; }
    int GetDrawMode() const { return m_mode; }
    void SetDirection(double degrees) { m_direction = degrees; }
    double GetDirection() const { return m_direction; }
    void SetDistance(double distance) { m_distance = distance; }
    void SetRadius(double radius) { m_radius = radius; }
    void SetRotation(int rotation) { m_rotation = rotation; }
    // Angle sets the value to 90 degrees, Length and Chord to 0.
    void SetArcValueKind(int kind);
    int GetArcValueKind() const { return m_arcKind; }
    void SetArcValue(double value) { m_arcValue = value; }
    double GetArcValue() const { return m_arcValue; }
    void SetIncrement(double degrees) { m_increment = degrees; }
    // The turn buttons: -1 subtracts, +1 adds the increment, within [0, 360).
    void Turn(int sign);

    // The current line or arc from the start point; 1 when solved.
    int Solve(const cogo_point_rec& start, cogo_point_rec* end, double* nextDirection, cogo_point_rec* centre) const;
    // Solves from the current start point into the tool's own solution.
    int Update();
    int IsSolutionValid() const { return m_valid; }
    const cogo_point_rec& GetComputedEnd() const { return m_end; }
    const cogo_point_rec& GetComputedCentre() const { return m_centre; }
    double GetNextDirection() const { return m_nextDirection; }

    // Store: stores the step's points, line work, OB record and undo step.
    void OnStore();
    // Store+: the points go through the store point dialog.
    void OnStorePlus();
    // Connect Pnts: joins two stored points (arc sense 0 cw, 1 ccw, -1
    // through the arc point; spline flag). 1 when a segment was added.
    int ConnectPoints(const char* endId, const char* arcId, int lineType);
    void OnUndo();
    // A laser reading: kind 0 a distance (stored at once), 1 a direction.
    LRESULT OnT2Message(WPARAM kind, LPARAM);

    // 1 when the surveyor takes over the existing point within 0.001 m of the
    // record (the record then holds it).
    int UseExistingPoint(cogo_point_rec* record, const CString& question);
    FigureNode* AddFigureNodes(const cogo_point_rec* start, const cogo_point_rec* end, const cogo_point_rec* centre,
        int arcSense, int spline);
    void ClearUndo() { m_undo.clear(); }
    size_t GetUndoCount() const { return m_undo.size(); }
    FigureRecord* GetCurrentFigure() const { return m_figure; }

    // The window side: the boxes show the values, the preview follows them.
    void Refresh();
    void DrawSketch(int closing);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ClearPrompt();
    void OnCloseTool();
    int IsCommandEnabled(UINT id) const;
    CPointIdEdit& GetStartBox() { return m_startBox; }
    CPointIdEdit& GetEndBox() { return m_endBox; }
    CPointIdEdit& GetArcBox() { return m_arcBox; }
    CPointIdEdit& GetDistanceBox() { return m_distanceBox; }
    CPointIdEdit& GetDirectionBox() { return m_directionBox; }
    CPointIdEdit& GetRadiusBox() { return m_radiusBox; }
    CPointIdEdit& GetValueBox() { return m_valueBox; }
    CValueCombo& GetModeList() { return m_modeList; }
    CValueCombo& GetTypeList() { return m_typeList; }
    CToolButton& GetStoreButton() { return m_store; }
    CToolButton& GetUndoButton() { return m_undoButton; }
    int GetPickTarget() const { return m_pickTarget; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateCommand(CCmdUI* ui);
    afx_msg LRESULT OnLaserMessage(WPARAM wParam, LPARAM lParam);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Setup();
    void Layout();
    void ShowGroups();
    void UpdateButtons();
    void OnBoxChange(UINT id);
    void OnBoxLeave(UINT id);
    void OnPointFocus(int target);
    void OnPointLeave(int target);
    // Stores the record as a new point under the current point ID, taken
    // in the step's action; 1 when stored.
    int StoreNewPoint(cogo_point_rec* record, CPointStoreAction& action);
    int ResolveStart(const CString& id);
    // The step's raw records: the observation that gives the end point,
    // after the store record of an arc's new centre when there is one.
    static void WriteStepRecords(CRawFile* raw, const cogo_point_rec& start, const cogo_point_rec& end,
        const cogo_point_rec* newCentre);
    // Line work and undo step of a stored step whose records are written;
    // the end becomes the next start.
    void FinishStep(const cogo_point_rec& start, const cogo_point_rec& end, const cogo_point_rec& centre,
        int storedEnd, int storedCentre);

    CString m_startPoint;
    FigureNode* m_node = nullptr;
    int m_closed = 0;

    int m_mode = ModeLine;
    int m_arcKind = ValueAngle;
    int m_rotation = 0;
    double m_direction = 0.0;
    double m_distance = 0.0;
    double m_increment = 90.0;
    double m_radius = 0.0;
    double m_arcValue = 90.0;
    cogo_point_rec m_start {};
    int m_hasStart = 0;
    cogo_point_rec m_end {};
    cogo_point_rec m_centre {};
    double m_nextDirection = 0.0;
    int m_valid = 0;
    FigureRecord* m_figure = nullptr;
    std::vector<std::unique_ptr<CDrawUndoStep>> m_undo;

    int m_lineType = 0;
    int m_pickTarget = 0;
    int m_initialised = 0;
    int m_needLayout = 1;
    int m_updating = 0;
    CPointIdEdit m_startBox, m_endBox, m_arcBox, m_distanceBox, m_directionBox, m_arcDirectionBox, m_valueBox,
        m_radiusBox;
    CValueCombo m_modeList, m_incrementList, m_kindList, m_typeList;
    CToolButton m_store, m_storePlus, m_undoButton, m_close, m_turnLeft, m_turnRight, m_ccw, m_cw;
    CStatic m_labels[9];
};
