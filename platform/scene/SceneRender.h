// Drawing the scene: the tree below a window segment, seen through its
// cameras, into a cairo context; redraw requests; and the named drawing
// callbacks that let the program draw in device pixels beside the kit.
//
// Depth order: within each run of segments that share a camera, faces are
// drawn from the farthest to the nearest, then lines and edges, images,
// markers and text on top; runs with their own camera (an overlay such as a
// window-space segment) are drawn in tree order after what came before.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <cairo.h>

#include <functional>
#include <vector>

// Draws the window segment's tree into a context of width by height pixels
// (which becomes the segment's window extent), first filling it with the
// window colour. False for a key that is not a segment or a bad size.
bool scene_render(SceneKey window, cairo_t* cr, int width, int height);

// Draws the window segment's tree into an RGB24 or ARGB32 image surface of
// exactly width by height pixels that holds what the last call drew there
// (and nothing else has drawn on since). When the only change since then is
// a camera moved by whole pixels (a pan), the kept pixels are moved and only
// the strips that came into view, what stayed in place on the window (an
// overlay) and what cairo draws (patterned and wide lines, faces, text,
// callbacks) are drawn again; the picture is the one a whole drawing gives,
// pixel for pixel. When those parts would cover most of the window, or
// anything else changed, the picture is drawn whole. *moved, when given,
// tells whether the pixels were moved. False for a key that is not a
// segment or a surface that does not fit.
bool scene_render_retained(
    SceneKey window, cairo_surface_t* surface, int width, int height, bool* moved = nullptr);

// "redraw everything" marks a segment (or, by name, "/" for all windows) as
// needing a redraw; scene_update_display then calls the display handler that
// the window layer installed, which draws what it hosts.
void scene_control_update(SceneKey segment, const char* options);
void scene_control_update_by_name(const char* segment, const char* options);
void scene_update_display();
void scene_set_display_handler(std::function<void()> handler);
// Segments marked since the last call, and the marks cleared.
std::vector<SceneKey> scene_take_pending_redraws();

// Names under which segments ask for callbacks ("draw dc polyline = name").
void scene_define_callback_name(const char* name, SceneDcPolylineCallback callback);
void scene_define_callback_name(const char* name, SceneDcMarkerCallback callback);
void scene_undefine_callback_name(const char* name);

// The kit's standard drawing, for callbacks: the polyline in the geometry's
// colour, weight and pattern; the marker in its symbol and colour at the
// context's marker pixel size; a polygon filled in the geometry's colour.
void scene_dc_draw_polyline(SceneDcContext* dc, int count, const SceneDcPoint* points);
void scene_dc_draw_marker(SceneDcContext* dc, const SceneDcPoint* point);
void scene_dc_fill_polygon(SceneDcContext* dc, int count, const SceneDcPoint* points);
