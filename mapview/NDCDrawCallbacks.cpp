#include "mapview/NDCDrawCallbacks.h"

#include "platform/scene/SceneRender.h"

#include <cmath>

void ndc_draw_arrow_head(SceneDcContext* dc, float x, float y, float dx, float dy)
{
    if (!(x > 0.0f && x < static_cast<float>(dc->windowWidth) && y > 0.0f
            && y < static_cast<float>(dc->windowHeight)))
        return;
    if (dx == 0.0f && dy == 0.0f)
        return;
    const double t = -std::atan2(dy, dx);
    const double c = std::cos(t), s = std::sin(t);
    const SceneDcPoint head[3] = {
        { x, y, 0.0f },
        { static_cast<float>(x - 12.0 * c + 4.0 * s), static_cast<float>(y + 12.0 * s + 4.0 * c), 0.0f },
        { static_cast<float>(x - 12.0 * c - 4.0 * s), static_cast<float>(y + 12.0 * s - 4.0 * c), 0.0f },
    };
    scene_dc_fill_polygon(dc, 3, head);
}

namespace {

// The polyline, then a head at its last vertex pointing from the vertex
// `back` places before it.
void arrowAtEnd(SceneDcContext* dc, int count, const SceneDcPoint* points, int back)
{
    scene_dc_draw_polyline(dc, count, points);
    if (count < back + 1)
        return;
    const SceneDcPoint& tip = points[count - 1];
    const SceneDcPoint& from = points[count - 1 - back];
    ndc_draw_arrow_head(dc, tip.x, tip.y, tip.x - from.x, tip.y - from.y);
}

} // namespace

void ndc_arrow_line(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    arrowAtEnd(dc, count, points, 1);
}

void ndc_arrow_ccw(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    arrowAtEnd(dc, count, points, 2);
}

void ndc_arrow_cw(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    scene_dc_draw_polyline(dc, count, points);
    if (count < 3)
        return;
    const SceneDcPoint& tip = points[0];
    const SceneDcPoint& from = points[2];
    ndc_draw_arrow_head(dc, tip.x, tip.y, tip.x - from.x, tip.y - from.y);
}

namespace {

// A tool's sketch marker keeps one size on the screen whatever the window's
// height: its marker size is its radius in screen pixels. (The kit's own
// marker unit is a share of the window height, which on a desktop-sized map
// made a size-4 mark seventy pixels across.)
constexpr float kSketchMarkerPixelsPerUnit = 2.0f;

void sketchMarker(SceneDcContext* dc, const SceneDcPoint* point, float flag)
{
    dc->markerDrawnSize = static_cast<int>(dc->markerSize + 0.9f);
    dc->markerPixelSize = static_cast<int>(dc->markerSize * kSketchMarkerPixelsPerUnit + 0.9f);
    dc->markerFlag = flag;
    scene_dc_draw_marker(dc, point);
}

} // namespace

void ndc_sketch_marker(SceneDcContext* dc, const SceneDcPoint* point)
{
    sketchMarker(dc, point, 1.0f);
}

void ndc_sketch_marker_contrast(SceneDcContext* dc, const SceneDcPoint* point)
{
    sketchMarker(dc, point, 0.0f);
}
