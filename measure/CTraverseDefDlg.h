// "Traverse Definition": the nodes of the current traverse, rebuilt from the
// raw file's traverse shots, and how the traverse closes: the occupied
// station on a control point, the last foresight on a control point, or the
// last foresight to a control bearing. It opens the traverse report.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <cstdint>
#include <vector>

struct cogo_traverse_block;

// One node of the traverse.
struct TraverseNode {
    cogo_point_rec point; // copy of the station's or foresight's record
    cogo_obs_rec observation; // unset values when the node has none
    // 0 start backsight, 1 start station, 2 station of the traverse,
    // 3 closing node, 4 last foresight as closing direction, 5 last
    // foresight as closing point.
    int32_t type;
};

class CTraverseDefDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 711,
        IddNarrow = 7110, // screens taller than wide
        IdBearing = 853,
        IdBearingLabel = 848,
        IdOccupyControl = 852,
        IdForesightControl = 1822,
        IdOccupyStatus = 1824,
        IdForesightStatus = 1823,
        IdForesightPick = 1821,
        IdOccupyPick = 1758,
        IdOccupyCloses = 1424,
        IdForesightCloses = 2762,
        IdDirectionCloses = 2763,
    };
    // Modal results besides closing: pick a control point on the map.
    enum : int { kResultPickForesight = 3, kResultPickOccupy = 4 };

    CTraverseDefDlg();
    ~CTraverseDefDlg() override;
    CTraverseDefDlg(const CTraverseDefDlg&) = delete;
    CTraverseDefDlg& operator=(const CTraverseDefDlg&) = delete;

    // At the start of each processing pass: traverse count 0; start
    // station, start backsight, last occupied station and last foresight
    // emptied; the first call in the object's life also empties both
    // control points.
    void BeginCollection();
    // Starts a traverse at the setup manager's current setup: the nodes are
    // emptied and, when the setup is complete with its backsight, begin
    // with its backsight point (when it has one) and its station.
    void StartTraverse();
    // Appends a node: a copy of the record, the observation (or unset
    // values) and the type.
    void AddNode(const cogo_point_rec* point, const cogo_obs_rec* observation, int type);

    int GetNodeCount() const { return static_cast<int>(m_nodes.size()); }
    const TraverseNode& GetNode(int index) const { return m_nodes[index]; }
    // The list itself, which the traverse report completes with its closing
    // nodes and the angle balance adjusts.
    std::vector<TraverseNode>& GetNodeList() { return m_nodes; }

    // A point picked on the map becomes a control point (null: unchanged).
    void SetControlPoints(const cogo_point_rec* occupy, const cogo_point_rec* foresight);
    // The stored point nearest the reference (other than the reference's
    // own point), or an empty record when it lies farther than `limit`.
    static cogo_point_rec FindNearestPoint(const cogo_point_rec& reference, double limit);
    int GetMethod() const { return m_method; }
    // The traverse block of the running program's project settings, or
    // null without a program.
    static cogo_traverse_block* GetTraverseBlock();
    // A control or traverse point record is empty when it names no stored
    // point.
    static bool IsEmptyRecord(const cogo_point_rec& record) { return record.link == 0; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPickForesight();
    afx_msg void OnPickOccupy();
    afx_msg void OnOccupyCloses();
    afx_msg void OnForesightCloses();
    afx_msg void OnDirectionCloses();
    afx_msg void OnControlKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    void ApplyControls();
    void ShowMethodControls(bool bearing);
    void DrawTraverse();
    void ClearDrawing();

    CPointIdEdit m_bearingBox;
    CPointIdEdit m_occupyBox;
    CPointIdEdit m_foresightBox;
    CString m_occupyStatus;
    CString m_foresightStatus;
    CString m_foresightControlText;
    CString m_occupyControlText;
    CToolButton m_foresightPick;
    CToolButton m_occupyPick;
    CString m_bearingText;
    std::vector<TraverseNode> m_nodes;
    cogo_traverse_block* m_block = nullptr;
    int m_method = 0;
    int m_collectionCount = 0;
    int m_ignoreEdits = 0;
};
