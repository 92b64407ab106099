// The station/offset tool bar (frame mode 12), working against one line of
// the line work stationed as an alignment: mode 0 the point at a station
// and offset (stored as a new point), mode 1 the station and offset of a
// chosen point (the point on the line stored), mode 2 lines parallel to the
// line on the left, right or both sides (stored as new figures of new
// points).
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

struct FigureNode;
struct FigureRecord;
class CAlignment;
class CCgPoint;
class CPointStoreAction;

class CStationOffsetToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CStationOffsetToolbar)
public:
    enum : UINT {
        IDD = 2889,
        IdModeLabel = 1084,
        IdMode = 1246,
        IdSelectLine = 1151,
        IdSwitchDirection = 1983,
        IdSave = 1263,
        IdClose = 2691,
        IdStartLabel = 2946,
        IdStart = 2907,
        IdStationLabel = 2709,
        IdStation = 1238,
        IdOffsetLabel = 2711,
        IdOffset = 746,
        IdPointLabel = 2950,
        IdPoint = 1235,
        IdLeft = 1200,
        IdRight = 1207,
        IdBoth = 1424,
    };
    enum : int { ModeOffsetPoint = 0, ModeStationPoint = 1, ModeLine = 2 };
    enum : int { SideLeft = 0, SideRight = 1, SideBoth = 2 };

    CStationOffsetToolbar();
    ~CStationOffsetToolbar() override;
    CStationOffsetToolbar(const CStationOffsetToolbar&) = delete;
    CStationOffsetToolbar& operator=(const CStationOffsetToolbar&) = delete;

    // The frame opens the tool on a line (or none) and, for mode 1, a point.
    void Setup(FigureRecord* line, CCgPoint* point);
    // Recomputes and redraws; closing 1 only removes the tool's sketch.
    void Compute(int closing);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    void OnModeChanged();
    void OnSide(int side);
    void OnSave();
    void OnClose();
    void OnSelectLine();
    void OnSwitchDirection();

    FigureRecord* GetLine() const { return m_line; }
    CCgPoint* GetPoint() const { return m_chosen; }
    int GetMode() const { return m_mode; }
    int GetSide() const { return m_side; }
    double GetStation() const { return m_station; }
    double GetOffset() const { return m_offset; }
    int IsSolutionValid() const { return m_solutionValid; }
    const cogo_point_rec& GetResultPoint() const { return m_result; }
    const cogo_point_rec& GetLinePoint() const { return m_linePoint; }
    // The mode-2 previews (none when not built).
    const FigureRecord* GetOffsetLine(int right) const { return right != 0 ? m_rightLine : m_leftLine; }
    CValueCombo& GetModeList() { return m_modeList; }
    const CAlignment* GetWorkingAlignment() const { return m_alignment.get(); }
    CPointIdEdit& GetBox(UINT id);

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateSolution(CCmdUI* ui);
    afx_msg void OnUpdateAlways(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ApplyMode(int mode);
    void RefreshFields();
    // Whether a box was typed in since it showed `value` (station form when
    // `station` is 1).
    static bool BoxEdited(const CPointIdEdit& box, double value, int station);
    void UpdateRadios();
    void RebuildAlignment();
    void ReadBoxes();
    void CommitPointId(bool pick);
    void CancelPicking();
    bool LineStillStored();
    int BuildOffsetLines();
    FigureRecord* BuildOffsetLine(double offset, int* solution);
    // The working alignment made again from the line's points as they are
    // now, before every computation.
    void FollowLinePoints();
    int Corner(const FigureNode* previous, const FigureNode* next, double offset, FigureNode* joint);
    void FreeOffsetLines();
    // Stores the offset line's points (each taken in `action`, its record
    // added to `stored`) and makes its figure.
    void StoreOffsetLine(
        FigureRecord* line, bool closed, CPointStoreAction& action, std::vector<cogo_point_rec>& stored);
    void UpdateButtons();
    void Layout();

    CValueCombo m_modeList;
    CToolButton m_selectLine, m_switch, m_save, m_close;
    CPointIdEdit m_startBox, m_stationBox, m_offsetBox, m_pointBox;
    CStatic m_modeLabel, m_startLabel, m_stationLabel, m_offsetLabel, m_pointLabel;
    CButton m_left, m_right, m_both;
    CString m_offsetText, m_pointText, m_stationText, m_startText;
    int m_mode = ModeOffsetPoint;
    int m_side = SideLeft;
    double m_offset = 0.0;
    double m_station = 0.0;
    double m_startStation = 0.0;
    std::unique_ptr<CAlignment> m_alignment;
    FigureRecord* m_line = nullptr;
    FigureRecord* m_leftLine = nullptr;
    FigureRecord* m_rightLine = nullptr;
    int m_solutionValid = 0;
    cogo_point_rec m_result {};
    cogo_point_rec m_linePoint {};
    CCgPoint* m_chosen = nullptr;
    int m_layoutNeeded = 1;
    int m_initialised = 0;
    int m_splineWarned = 0;
};
