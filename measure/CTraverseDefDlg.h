// The traverse definition: the nodes of the current traverse, rebuilt from
// the raw file, and the traverse block of the project settings record. This
// is the share that raw file processing feeds today; the dialog, its report
// and the map drawing complete it with the measurement subsystem.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"

#include <cstdint>
#include <vector>

// One node of the traverse.
struct TraverseNode {
    cogo_point_rec point; // copy of the station's or foresight's record
    cogo_obs_rec observation; // unset values when the node has none
    // 0 start backsight, 1 start station, 2 station of the traverse,
    // 3 closing node, 4 last foresight as closing direction, 5 last
    // foresight as closing point.
    int32_t type;
};

class CTraverseDefDlg {
public:
    CTraverseDefDlg();
    virtual ~CTraverseDefDlg();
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

private:
    std::vector<TraverseNode> m_nodes;
    int m_collectionCount = 0;
};
