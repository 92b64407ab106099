// Lights and cutting planes of the scene kit: items kept in a segment like
// geometry (searched, renumbered, flushed and deleted with it) that draw
// nothing of their own and add nothing to a segment's bounds. Same pattern as
// SceneGeometry.h: inserts into the open segment (or a named one) answer
// the new key or -1; shows skip null outputs and answer false for a key of
// another kind.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <string>

// The plane a x + b y + c z + d = 0; -1 when a, b and c are all zero, which
// names no plane.
SceneKey scene_insert_cutting_plane(double a, double b, double c, double d);
// A light at a position.
SceneKey scene_insert_local_light(double x, double y, double z);
// A light from far away in the direction (x, y, z).
SceneKey scene_insert_distant_light(double x, double y, double z);
// A light at a position shining towards a target; options as the caller
// gives them (such as "outer cone=30, inner cone=20").
SceneKey scene_insert_spot_light(const float* position, const float* target, const char* options);
// A light over the polygon of count points.
SceneKey scene_insert_area_light(int count, const float* points, const char* options);

SceneKey scene_insert_cutting_plane_in(const char* segment, double a, double b, double c, double d);
SceneKey scene_insert_local_light_in(const char* segment, double x, double y, double z);
SceneKey scene_insert_distant_light_in(const char* segment, double x, double y, double z);
SceneKey scene_insert_spot_light_in(
    const char* segment, const float* position, const float* target, const char* options);
SceneKey scene_insert_area_light_in(const char* segment, int count, const float* points, const char* options);

bool scene_show_cutting_plane(SceneKey key, float* a, float* b, float* c, float* d);
bool scene_show_local_light(SceneKey key, float* x, float* y, float* z);
bool scene_show_distant_light(SceneKey key, float* x, float* y, float* z);
bool scene_show_spot_light(SceneKey key, float* position, float* target, std::string* options);
bool scene_show_area_light(SceneKey key, int* count, float* points, std::string* options);

bool scene_move_local_light(SceneKey key, double x, double y, double z);
