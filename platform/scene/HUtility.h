// Small helpers of the view classes: ordering corners, wire boxes and
// rectangles, and camera transitions.
#pragma once

#include "platform/scene/HPoint.h"
#include "platform/scene/SceneTypes.h"

class HBaseView;

class HUtility {
public:
    // Swaps coordinates so that one holds the minima and two the maxima.
    static void Order(HPoint* one, HPoint* two);
    // The twelve edges of the box between two corners, as polylines in the
    // open segment.
    static void InsertBox(const HPoint* min, const HPoint* max);
    // A rectangle from (x0, y0) to (x1, y1) at height z in a segment (".":
    // the open one): a closed polyline, or a polygon when filled.
    static SceneKey InsertRectangle(
        const char* segment, float x0, float y0, float x1, float y1, float z = 0.0f, bool fill = false);
    // Moves the view's scene camera from one camera to another. There is no
    // animation loop here, so the view goes to the new camera at once.
    static void SmoothTransition(const SceneCamera& from, const SceneCamera& to, HBaseView* view);
};
