/*
 * Walks a segment tree depth first, handing each segment and its geometry to the subclass with the
 * net state in force there. Geometry comes first, then child segments, then include targets, which
 * inherit the state at the include. path_ and active_ grow and shrink with the recursion, so path_
 * is valid only during a callback.
 */
#include "platform/scene/SceneTraversal.h"

#include <algorithm>

namespace scene_detail {

namespace {

// Deeper trees than this are cut off rather than risking the stack.
constexpr int kMaxDepth = 256;

} // namespace

void TreeWalker::walk(int32_t start, const NetState& above, bool keepStartMatrix)
{
    path_.clear();
    active_.clear();
    if (!db().valid(start) || db().node(start).kind != Kind::Segment)
        return;
    walkSegment(start, above, 0, true, keepStartMatrix);
}

void TreeWalker::walkSegment(
    int32_t slot, const NetState& above, int depth, bool isStart, bool keepStartMatrix)
{
    const Database& d = db();
    // Only segments on the current path are barred, which stops include loops yet lets one segment
    // be walked again through a second include.
    if (depth > kMaxDepth || std::find(active_.begin(), active_.end(), slot) != active_.end())
        return;
    NetState state = above;
    applySegment(state, d, slot);
    if (isStart && !keepStartMatrix) {
        state.modelling = Matrix {};
        state.modellingIdentity = true;
    }
    active_.push_back(slot);
    path_.push_back(d.keyOf(slot));
    onSegment(slot, state);
    const SegmentData& s = d.segment(slot);
    for (int32_t g = s.firstGeometry; g != -1; g = d.node(g).next)
        onGeometry(g, state);
    for (int32_t c = s.firstChild; c != -1; c = d.node(c).next)
        walkSegment(c, state, depth + 1, false, true);
    for (int32_t inc = s.firstInclude; inc != -1; inc = d.node(inc).next) {
        int32_t target = d.segmentSlotOf(d.node(inc).data.target);
        if (target < 0)
            continue;
        path_.push_back(d.keyOf(inc));
        walkSegment(target, state, depth + 1, false, true);
        path_.pop_back();
    }
    path_.pop_back();
    active_.pop_back();
}

} // namespace scene_detail
