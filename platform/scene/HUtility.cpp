/*
 * Orders corner points, inserts wire boxes and rectangles through the scene calls and sets a
 * view's camera. The helpers keep no state between calls, so what they insert depends on which
 * segment is open.
 */
#include "platform/scene/HUtility.h"

#include "platform/scene/HBaseView.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"

#include <utility>

void HUtility::Order(HPoint* one, HPoint* two)
{
    if (!one || !two)
        return;
    if (one->x > two->x)
        std::swap(one->x, two->x);
    if (one->y > two->y)
        std::swap(one->y, two->y);
    if (one->z > two->z)
        std::swap(one->z, two->z);
}

void HUtility::InsertBox(const HPoint* min, const HPoint* max)
{
    if (!min || !max)
        return;
    float x[2] = { min->x, max->x }, y[2] = { min->y, max->y }, z[2] = { min->z, max->z };
    // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z: corner 5 is (max x,
    // min y, max z).
    auto corner = [&](int i, float* out) {
        out[0] = x[i & 1];
        out[1] = y[(i >> 1) & 1];
        out[2] = z[(i >> 2) & 1];
    };
    // Edges join corners that differ in one coordinate.
    for (int a = 0; a < 8; ++a) {
        // Skipping bits already set in a draws each edge once, from its lower corner number, which
        // gives 12 lines.
        for (int bit = 1; bit < 8; bit <<= 1) {
            int b = a | bit;
            if (b == a)
                continue;
            float line[6];
            corner(a, line);
            corner(b, line + 3);
            scene_insert_polyline(2, line);
        }
    }
}

SceneKey HUtility::InsertRectangle(
    const char* segment, float x0, float y0, float x1, float y1, float z, bool fill)
{
    // The fifth point repeats the first to close the polyline; the polygon takes only four.
    float points[15] = { x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z, x0, y0, z };
    const char* where = segment ? segment : ".";
    return fill ? scene_insert_polygon_in(where, 4, points) : scene_insert_polyline_in(where, 5, points);
}

void HUtility::SmoothTransition(const SceneCamera&, const SceneCamera& to, HBaseView* view)
{
    if (!view || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    scene_set_camera(to);
    scene_close_segment();
    view->CameraPositionChanged(true, false);
}
