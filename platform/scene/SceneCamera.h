// Cameras, windows, coordinate conversion and bounding boxes of the scene kit.
//
// A camera set on a segment is the view of everything below it; a segment
// without one looks through its owner's. Window coordinates run from -1 to 1
// across the window (x right, y up, z 0 on the target's plane); pixels from 0
// at the upper-left corner (x right, y down). The window of a segment is the
// nearest owner (or itself) given a size by scene_set_window_extent or by
// drawing into it; without one a window of 640 by 480 pixels is assumed.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <string>

// Camera of the open segment. A partial setter starts from the camera the
// segment sees (its own or its owner's).
void scene_set_camera(const SceneCamera& camera);
void scene_set_camera_position(double x, double y, double z);
void scene_set_camera_target(double x, double y, double z);
void scene_set_camera_up_vector(double x, double y, double z);
void scene_set_camera_field(double width, double height);
// "orthographic", "perspective" or "stretched".
void scene_set_camera_projection(const char* projection);
// Looks straight along z at the centre of the box from x and y limits, the
// field being the box: from +z when the segment is right-handed, from -z
// when left-handed, so that x runs to the right and y up either way.
void scene_set_camera_by_volume(const char* projection, double xMin, double xMax, double yMin, double yMax);
void scene_unset_camera();
// The camera the open segment sees; false when nothing is open.
bool scene_show_camera(SceneCamera* camera);
bool scene_show_camera_by_key(SceneKey segment, SceneCamera* camera);
const char* scene_projection_name(SceneProjection projection);

// Moves the eye around the target: theta to the right about the up vector,
// phi upwards about the right vector (degrees). The up vector follows phi.
void scene_orbit_camera(double thetaDegrees, double phiDegrees);
// Turns the up vector about the line of sight, clockwise as seen by the eye.
void scene_roll_camera(double degrees);
// Narrows the field by the factor (2 shows half the width).
void scene_zoom_camera(double factor);
// Moves eye and target together along the camera's right, up and forward axes
// (a pan of the view when forward is 0).
void scene_dolly_camera(double right, double up, double forward);

// Keeps the line of sight and aims at the centre of a world box, backing the
// eye off to 2.5 box diagonals, with the field spanning the box across the
// line of sight. A box of no size only moves the target onto it.
void scene_fit_camera_to_box(const double min[3], const double max[3]);

// Size in pixels of the window drawn through a segment.
void scene_set_window_extent(SceneKey window, int width, int height);
// "window aspect ratio" (width / height, "%f") or "pixels" ("%d,%d") of the
// window of a segment; false for an unknown item or segment.
bool scene_show_device_info(const char* segment, const char* item, std::string* value);

// Converts a point between "object" (the segment's own coordinates), "world",
// "local window" and "local pixels" ("outer window" and "outer pixels" are
// the same here) as seen by the segment. False for an unknown system or
// segment, or a point behind a perspective eye.
bool scene_compute_coordinates(
    const char* segment, const char* inSystem, const double in[3], const char* outSystem, double out[3]);
bool scene_compute_coordinates_by_key(
    SceneKey segment, const char* inSystem, const double in[3], const char* outSystem, double out[3]);
// The same as a matrix (row-vector convention, translation in 12 to 14).
bool scene_compute_transform(
    const char* segment, const char* inSystem, const char* outSystem, float matrix[16]);

// Bounding box of a segment's tree in its object coordinates (its own
// modelling matrix left out; those of sub-segments and includes applied), or
// of one geometry item. Text and images count by their position. False when
// there is nothing in it.
bool scene_compute_bounding_box(const char* segment, double min[3], double max[3]);
bool scene_compute_bounding_box_by_key(SceneKey key, double min[3], double max[3]);
// The sphere around that box.
bool scene_compute_bounding_sphere_by_key(SceneKey key, double center[3], double* radius);
