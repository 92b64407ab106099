// The map view's drawing callbacks, drawn in device pixels beside the scene
// kit's own drawing: arrow heads on styled lines and arcs, and sketch
// markers with a contrast ring. Each draws the kit's standard polyline or
// marker first.
#pragma once

#include "platform/scene/SceneTypes.h"

// The filled arrow head (12 pixels long, 8 wide) with its tip at (x, y),
// pointing along (dx, dy), when the tip lies strictly inside the window.
void ndc_draw_arrow_head(SceneDcContext* dc, float x, float y, float dx, float dy);

// "arrow_line": a head at the last vertex, along the last edge.
void ndc_arrow_line(SceneDcContext* dc, int count, const SceneDcPoint* points);
// "arrow_ccw": a head at the last vertex, from the third-last vertex.
void ndc_arrow_ccw(SceneDcContext* dc, int count, const SceneDcPoint* points);
// "arrow_cw": a head at the first vertex, from the third vertex.
void ndc_arrow_cw(SceneDcContext* dc, int count, const SceneDcPoint* points);
// "sketch_marker" and "sketch_marker_contrast": the marker at the segment's
// own size; the contrast one drawn as a plain filled shape.
void ndc_sketch_marker(SceneDcContext* dc, const SceneDcPoint* point);
void ndc_sketch_marker_contrast(SceneDcContext* dc, const SceneDcPoint* point);
// "ndc_draw_dc_marker", which the model's segment names, is the standard
// marker drawing: the name is left unbound, so the kit draws those markers
// its own (fast, cached) way.
