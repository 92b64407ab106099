// Contents filters of the scene kit (internal): which node kinds a filter
// text such as "geometry,segments" selects.
#pragma once

#include "platform/scene/SceneDatabase.h"

#include <string_view>

namespace scene_detail {

struct ContentsFilter {
    bool segments = false;
    bool includes = false;
    bool styles = false;
    bool attributes = false;
    uint32_t geometryKinds = 0; // bit per Kind value

    bool selects(Kind kind) const;
    bool any() const { return segments || includes || styles || attributes || geometryKinds != 0; }
};

ContentsFilter parseContentsFilter(std::string_view text);

// Calls f(slot) for every item of a segment the filter selects: segments,
// then includes, then styles, then geometry, each in insertion order.
template <class F>
void forEachContent(const Database& d, int32_t segmentSlot, const ContentsFilter& filter, F f)
{
    const SegmentData& s = d.segment(segmentSlot);
    int32_t lists[4] = { s.firstChild, s.firstInclude, s.firstStyle, s.firstGeometry };
    for (int32_t first : lists) {
        for (int32_t slot = first; slot != -1;) {
            int32_t next = d.node(slot).next;
            if (filter.selects(d.node(slot).kind))
                f(slot);
            slot = next;
        }
    }
}

} // namespace scene_detail
