// Walks of the segment tree (internal) used by drawing, picking and bounding
// boxes: every segment below a start, its includes followed, with the net
// attribute state of each.
#pragma once

#include "platform/scene/SceneNet.h"

#include <vector>

namespace scene_detail {

class TreeWalker {
public:
    virtual ~TreeWalker() = default;

    // Walks the start segment and everything below it. The state is the one
    // in effect above the start (its owners'); the start's own attributes are
    // applied by the walk. With keepStartMatrix false the start's modelling
    // matrix is left out, so positions come out in its object coordinates.
    void walk(int32_t start, const NetState& above, bool keepStartMatrix = true);

protected:
    // Called once per segment reached, after its attributes are applied.
    virtual void onSegment(int32_t slot, const NetState& state) { }
    virtual void onGeometry(int32_t slot, const NetState& state) = 0;

    // Keys from the start down to the segment being walked: segment keys,
    // with include keys where an include was followed.
    std::vector<SceneKey> path_;

private:
    void walkSegment(int32_t slot, const NetState& above, int depth, bool isStart, bool keepStartMatrix);
    std::vector<int32_t> active_; // segments on the current path (include loops)
};

} // namespace scene_detail
