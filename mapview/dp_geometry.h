// Double-precision copies of map geometry.
//
// The scene kit keeps coordinates as floats: about seven significant digits,
// so a survey coordinate of six or seven digits loses its millimetres. Every
// item inserted through this module goes to the kit as usual and a copy of
// its coordinates in doubles is kept in one process-wide hash table under the
// key the kit returned, for the tools that turn picked map geometry back into
// points (markers, polylines, arcs of DXF layers).
//
// Every removal of kit geometry that may hold copies goes through
// dp_flush_contents, dp_delete_by_key or dp_delete_segment, so that the copies
// go with it. Geometry removed any other way leaves its stale copy.
//
// Points are x, y, z triplets of doubles. "segment" is a segment name the kit
// resolves from the open segment ("." is the open segment itself). Input
// arrays stay the caller's (what is kept is copied); output arrays are the
// caller's and must hold what the record holds. A show or read of a key
// without a record leaves the outputs that would come from it untouched.
//
// User-interface thread only: the table has no lock.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One item's double copy: up to four arrays, their lengths counted in doubles.
struct dp_record {
    int32_t key;
    dp_record* next;
    int32_t count[4];
    double* array[4];
    // Doubles allocated for array 0: inking grows it by doubling, so that a
    // polyline inked point by point is not copied whole for every point.
    int32_t capacity0;
};

// The one table: 100000 buckets of record chains, made on first use.
struct dp_table {
    int32_t bucket_count;
    dp_record** buckets;
};

constexpr int32_t dp_bucket_count = 100000;

// Inserts. Each returns the kit key of the new item (-1 when the kit made
// none) and keeps the double copy under it.
SceneKey dp_insert_polyline(const char* segment, int count, const double* points);
SceneKey dp_insert_polygon(const char* segment, int count, const double* points);
// The face list goes to the kit only.
SceneKey dp_insert_shell(
    const char* segment, int count, const double* points, int face_list_length, const int* face_list);
SceneKey dp_insert_marker(const char* segment, double x, double y, double z);
// Appends a point to the polyline being inked in the segment (a new one after
// the kit's restart of ink) and to its copy; returns the polyline's key.
SceneKey dp_insert_ink(const char* segment, double x, double y, double z);
// Three points (start, middle, end); each may be absent (null).
SceneKey dp_insert_circular_arc(
    const char* segment, const double* start, const double* middle, const double* end);
SceneKey dp_insert_circle(
    const char* segment, const double* first, const double* second, const double* third);
SceneKey dp_insert_line(
    const char* segment, double x1, double y1, double z1, double x2, double y2, double z2);
SceneKey dp_insert_text(const char* segment, double x, double y, double z, const char* text);
SceneKey dp_insert_image(const char* segment, double x, double y, double z, const char* format, int width,
    int height, const uint8_t* data);
SceneKey dp_insert_grid(const char* segment, const char* type, const double* origin, const double* ref1,
    const double* ref2, int count1, int count2);

// The rarer kinds (see platform/scene/SceneShapes.h and SceneLights.h for
// what each is). What the copy keeps, by array:
//   circular chord, circular wedge, ellipse: 0, 1, 2 = the three points;
//   elliptical arc: 0 = centre then start and end (only the two when the
//     centre is absent), 1 = major point, 2 = minor point;
//   mesh: 0 = the rows x columns points;
//   NURBS curve: 0 = the control points then start and end, 1 = weights,
//     2 = knots;
//   NURBS surface: 0 = control points, 1 = weights, 2 = u knots, 3 = v knots;
//   cylinder: 0 = first centre then radius (the radius alone when the centre
//     is absent), 1 = second centre;
//   text with encoding, local and distant light: 0 = the position;
//   cutting plane: 0 = a, b, c, d;
//   spot light: 0 = position, 1 = target; area light: 0 = the points.
SceneKey dp_insert_circular_chord(
    const char* segment, const double* start, const double* middle, const double* end);
SceneKey dp_insert_circular_wedge(
    const char* segment, const double* start, const double* middle, const double* end);
SceneKey dp_insert_ellipse(
    const char* segment, const double* centre, const double* major, const double* minor);
SceneKey dp_insert_elliptical_arc(const char* segment, const double* centre, const double* major,
    const double* minor, double start, double end);
SceneKey dp_insert_mesh(const char* segment, int rows, int columns, const double* points);
SceneKey dp_insert_nurbs_curve(const char* segment, int degree, int count, const double* points,
    const double* weights, const double* knots, double start, double end);
SceneKey dp_insert_nurbs_surface(const char* segment, int u_degree, int v_degree, int u_count, int v_count,
    const double* points, const double* weights, const double* u_knots, const double* v_knots);
SceneKey dp_insert_cylinder(
    const char* segment, const double* first, const double* second, double radius, const char* capping);
SceneKey dp_insert_text_with_encoding(
    const char* segment, double x, double y, double z, const char* encoding, const char* text);
SceneKey dp_insert_cutting_plane(const char* segment, double a, double b, double c, double d);
SceneKey dp_insert_local_light(const char* segment, double x, double y, double z);
SceneKey dp_insert_distant_light(const char* segment, double x, double y, double z);
SceneKey dp_insert_spot_light(
    const char* segment, const double* position, const double* target, const char* options);
SceneKey dp_insert_area_light(const char* segment, int count, const double* points, const char* options);

// Reading back.
// The first three doubles of array 0 (a marker's point) into the outputs
// given; no kit call.
void dp_get_arrays(SceneKey key, double* x, double* y, double* z);
// The kit gives the point count; the points come from the copy.
void dp_show_polyline(SceneKey key, int* count, double* points);
void dp_show_polygon(SceneKey key, int* count, double* points);
// The kit gives the counts and the face list; the points come from the copy.
void dp_show_shell(SceneKey key, int* count, double* points, int* face_list_length, int* face_list);
void dp_show_circular_arc(SceneKey key, double* start, double* middle, double* end);
void dp_show_circle(SceneKey key, double* first, double* second, double* third);
// The six doubles of a line; no kit call.
void dp_show_line(SceneKey key, double* points6);
// Position from the copy, the text from the kit.
void dp_show_text(SceneKey key, double* x, double* y, double* z, std::string* text);
// Position from the copy; format, size and pixels from the kit.
void dp_show_image(SceneKey key, double* x, double* y, double* z, std::string* format, int* width,
    int* height, uint8_t* data);
// Points from the copy; type and counts from the kit.
void dp_show_grid(
    SceneKey key, std::string* type, double* origin, double* ref1, double* ref2, int* count1, int* count2);

// The rarer kinds. Counts, degrees and texts come from the kit; points and
// other numbers from the copy, with no kit call where the kit has nothing to
// add. Weights and knots that were not given read as 1 each and as 0, 1,
// 2, ....
void dp_show_circular_chord(SceneKey key, double* start, double* middle, double* end);
void dp_show_circular_wedge(SceneKey key, double* start, double* middle, double* end);
void dp_show_ellipse(SceneKey key, double* centre, double* major, double* minor);
void dp_show_elliptical_arc(
    SceneKey key, double* centre, double* major, double* minor, double* start, double* end);
void dp_show_mesh(SceneKey key, int* rows, int* columns, double* points);
void dp_show_nurbs_curve(SceneKey key, int* degree, int* count, double* points, double* weights,
    double* knots, double* start, double* end);
void dp_show_nurbs_surface(SceneKey key, int* u_degree, int* v_degree, int* u_count, int* v_count,
    double* points, double* weights, double* u_knots, double* v_knots);
void dp_show_cylinder(SceneKey key, double* first, double* second, double* radius, std::string* capping);
void dp_show_text_with_encoding(
    SceneKey key, double* x, double* y, double* z, std::string* encoding, std::string* text);
void dp_show_cutting_plane(SceneKey key, double* a, double* b, double* c, double* d);
void dp_show_local_light(SceneKey key, double* x, double* y, double* z);
void dp_show_distant_light(SceneKey key, double* x, double* y, double* z);
void dp_show_spot_light(SceneKey key, double* position, double* target, std::string* options);
void dp_show_area_light(SceneKey key, int* count, double* points, std::string* options);

// Edits that keep the copy in step with the kit. From point offset (-1 for
// the end), delete_count points are replaced by insert_count new ones.
void dp_edit_polyline(SceneKey key, int offset, int delete_count, int insert_count, const double* points);
void dp_edit_polygon(SceneKey key, int offset, int delete_count, int insert_count, const double* points);
// Replaces count shell points from offset (the face list stays).
void dp_edit_shell_points(SceneKey key, int offset, int count, const double* points);
// Stores an image's position in its copy only; the kit is not called.
void dp_set_image_position(SceneKey key, double x, double y, double z);
// Stores a local light's position in its copy only; the kit is not called.
void dp_set_local_light_position(SceneKey key, double x, double y, double z);
// Replaces a block of rows x columns mesh points whose first point is at
// (row, column); points holds the block row after row.
void dp_edit_mesh(SceneKey key, int row, int column, int rows, int columns, const double* points);
// Replaces point_count control points (and their weights, when given) from
// point_offset and knot_count knots from knot_offset.
void dp_edit_nurbs_curve(SceneKey key, int point_offset, int knot_offset, int point_count, int knot_count,
    const double* points, const double* weights, const double* knots);
// Replaces control points, weights and the knots of either direction, each
// from its own offset.
void dp_edit_nurbs_surface(SceneKey key, int point_offset, int weight_offset, int u_knot_offset,
    int v_knot_offset, int point_count, int weight_count, int u_knot_count, int v_knot_count,
    const double* points, const double* weights, const double* u_knots, const double* v_knots);

// Removal.
// Drops the copies of everything the filter selects in the segment (the trees
// of the sub-segments it selects included), then flushes the kit's segment.
void dp_flush_contents(const char* segment, const char* filter);
// Drops the copies of the item, or of a segment's whole tree, then deletes it
// in the kit.
void dp_delete_by_key(SceneKey key);
// Opens the segment (the kit makes a missing one, so the delete never fails),
// drops the copies of its tree, then deletes it by name in the kit.
void dp_delete_segment(const char* name);

// The table, used by the operations above (and by their tests).
dp_table* dp_table_create(int32_t bucket_count);
// The process's table, made on first use; null only when it cannot be made.
dp_table* dp_the_table();
int32_t dp_bucket_of(const dp_table* table, int32_t key);
// Appends a record of copies of the four arrays (a null array with count 0).
// False, with nothing kept, when memory runs out.
bool dp_table_add(dp_table* table, int32_t key, int32_t count0, const double* array0, int32_t count1,
    const double* array1, int32_t count2, const double* array2, int32_t count3, const double* array3);
dp_record* dp_record_create();
// The oldest record of the key, or null.
dp_record* dp_table_find(const dp_table* table, int32_t key);
// Unlinks and frees every record of the key.
void dp_table_remove(dp_table* table, int32_t key);
void dp_record_free(dp_record* record);
double* dp_copy_doubles(const double* source, int32_t count);
float* dp_to_floats(const double* source, int32_t count);
// The key the kit first gave an item: a key of 0 or more (renumbered by a
// caller) is looked up through the kit; a negative key is its own.
SceneKey dp_normalize_key(SceneKey key);
// Drops the copies of the open segment's whole tree.
void dp_purge_subtree();
// "Memory Low" message box with the number of bytes asked for.
void dp_report_no_memory(long long bytes);

// For tests: when set and it answers true, the next allocation of the module
// fails as if memory had run out.
using dp_allocation_fault_hook = bool (*)(size_t bytes);
void dp_set_allocation_fault_hook(dp_allocation_fault_hook hook);
