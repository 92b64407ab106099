// Picking: which geometry lies under a point or inside a rectangle of a
// window, and the highlight of selected items.
//
// Only geometry that is visible and selectable (by its segment's net
// selectability) is found. A point selection finds what lies within the
// selection proximity of the point ("selection proximity=<cm>" driver option,
// 0.3 cm by default, at 96 pixels an inch), nearest first, nearer the eye
// first among equals; an area selection finds what has any part inside the
// rectangle. The heuristic "related selection limit=<n>" allows n items
// besides the first; "no related selection limit" (and none set) all of them.
// Each item is found once, by the first path that reaches it.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <vector>

// Point in window coordinates (-1 to 1) of the start segment's window; the
// start segment's tree is searched. Returns the number of items found.
int scene_compute_selection_by_point(SceneKey start, double x, double y);
// Rectangle in window coordinates.
int scene_compute_selection_by_area(SceneKey start, double left, double right, double bottom, double top);

int scene_show_selection_count();
// The item's key and the keys of the segments above it up to the start, with
// the include keys crossed on the way (innermost first).
bool scene_show_selection_element(int index, SceneKey* key, std::vector<SceneKey>* path);
// Where the item was hit, in the start's window coordinates and in world
// coordinates (for an area selection: the rectangle's centre on the plane
// through the item's point nearest to it, facing the eye).
bool scene_show_selection_position(int index, double window[3], double world[3]);

// Highlight: highlighted items (a segment with its whole tree) are drawn in
// the highlight colours.
void scene_set_highlight(SceneKey key, bool on);
void scene_clear_highlights();
bool scene_is_highlighted(SceneKey key);
// Colours 0 to 1 for faces, edges and lines, markers; the weight of
// highlighted lines in pixels and the factor on highlighted marker sizes.
void scene_set_highlight_style(
    const float faces[3], const float edges[3], const float markers[3], float edgeWeight, float markerScale);
