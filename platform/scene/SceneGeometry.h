// Geometry of the scene kit: inserting items into the open segment (or, in
// the "_in" forms, into a segment named first, created when missing), reading
// them back and editing their points. Points are x, y, z triplets of floats;
// a marker keeps its position in doubles.
// Every insert returns the new item's key, or -1 when nothing is open or the
// arguments cannot make the item.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <cstdint>
#include <string>
#include <vector>

SceneKey scene_insert_marker(double x, double y, double z);
// Makes room for `count` more items at once, so that a batch of that many
// inserts (a large file's point markers) does not move the item table again
// and again as it grows. Only a hint: nothing changes that can be seen.
void scene_reserve_items(int count);
SceneKey scene_insert_polyline(int count, const float* points);
SceneKey scene_insert_polygon(int count, const float* points);
// Face list: for each face its vertex count and that many vertex indices; a
// negative count makes a hole in the face before it.
SceneKey scene_insert_shell(int pointCount, const float* points, int faceListLength, const int* faceList);
// The same, the shell's arrays (x, y, z a point) taken over instead of
// copied; they are left empty. A TIN's are tens of MB.
SceneKey scene_insert_shell_taking(std::vector<float>&& points, std::vector<int32_t>&& faceList);
SceneKey scene_insert_line(double x1, double y1, double z1, double x2, double y2, double z2);
// Appends a point to the polyline being inked in the open segment (a new one
// after scene_restart_ink or when there is none) and returns its key.
SceneKey scene_insert_ink(double x, double y, double z);
void scene_restart_ink();
// Arcs and circles through three points (start, a point on the way, end). An
// absent point is taken as the origin.
SceneKey scene_insert_circular_arc(const float* start, const float* middle, const float* end);
SceneKey scene_insert_circle(const float* first, const float* second, const float* third);
SceneKey scene_insert_text(double x, double y, double z, const char* text);
// Image drawn pixel for pixel, centred on its position. Format "rgb" (3 bytes
// a pixel, rows from the top) with an optional ",name=<name>" that makes the
// pixels a texture source under that name.
SceneKey scene_insert_image(
    double x, double y, double z, const char* format, int width, int height, const uint8_t* data);
// Grid "quadrilateral": cells spanned by (ref1 - origin) and (ref2 - origin),
// count1 by count2 of them.
SceneKey scene_insert_grid(
    const char* type, const float* origin, const float* ref1, const float* ref2, int count1, int count2);

SceneKey scene_insert_marker_in(const char* segment, double x, double y, double z);
SceneKey scene_insert_polyline_in(const char* segment, int count, const float* points);
SceneKey scene_insert_polygon_in(const char* segment, int count, const float* points);
SceneKey scene_insert_shell_in(
    const char* segment, int pointCount, const float* points, int faceListLength, const int* faceList);
SceneKey scene_insert_line_in(
    const char* segment, double x1, double y1, double z1, double x2, double y2, double z2);
SceneKey scene_insert_ink_in(const char* segment, double x, double y, double z);
void scene_restart_ink_in(const char* segment);
SceneKey scene_insert_circular_arc_in(
    const char* segment, const float* start, const float* middle, const float* end);
SceneKey scene_insert_circle_in(
    const char* segment, const float* first, const float* second, const float* third);
SceneKey scene_insert_text_in(const char* segment, double x, double y, double z, const char* text);
SceneKey scene_insert_image_in(const char* segment, double x, double y, double z, const char* format,
    int width, int height, const uint8_t* data);
SceneKey scene_insert_grid_in(const char* segment, const char* type, const float* origin, const float* ref1,
    const float* ref2, int count1, int count2);

// Reading back. A null output is skipped, so a caller can ask for counts
// first. False when the key is not an item of that kind.
bool scene_show_marker(SceneKey key, float* x, float* y, float* z);
bool scene_show_polyline(SceneKey key, int* count, float* points);
bool scene_show_polygon(SceneKey key, int* count, float* points);
bool scene_show_shell(SceneKey key, int* pointCount, float* points, int* faceListLength, int* faceList);
bool scene_show_line(SceneKey key, float* points6);
bool scene_show_circular_arc(SceneKey key, float* start, float* middle, float* end);
bool scene_show_circle(SceneKey key, float* first, float* second, float* third);
bool scene_show_text(SceneKey key, float* x, float* y, float* z, std::string* text);
bool scene_show_image(
    SceneKey key, float* x, float* y, float* z, std::string* format, int* width, int* height, uint8_t* data);
bool scene_show_grid(
    SceneKey key, std::string* type, float* origin, float* ref1, float* ref2, int* count1, int* count2);

// Editing points: from point offset (-1 for the end) remove deleteCount
// points and put insertCount points there.
bool scene_edit_polyline(SceneKey key, int offset, int deleteCount, int insertCount, const float* points);
bool scene_edit_polygon(SceneKey key, int offset, int deleteCount, int insertCount, const float* points);
// Shell points: replaces count points from offset (the face list stays).
bool scene_edit_shell_points(SceneKey key, int offset, int count, const float* points);
bool scene_move_marker(SceneKey key, double x, double y, double z);
bool scene_move_text(SceneKey key, double x, double y, double z);
bool scene_move_image(SceneKey key, double x, double y, double z);
// Shell vertex parameters (texture coordinates u, v, w), 3 per vertex, for
// count vertices from offset.
bool scene_set_shell_vertex_parameters(SceneKey key, int offset, int count, const float* parameters);
// Colour of single faces of a shell by colour-map index.
bool scene_set_shell_face_colors_by_index(SceneKey key, int offset, int count, const float* indices);

// Textures: a name for a named image with options "source=<image name>,
// parameterization source=uv, value scale=(low, high), no tiling,
// interpolation filter=off". The texture keeps its pixels when the image is
// deleted afterwards.
void scene_define_texture(const char* name, const char* options);
void scene_undefine_texture(const char* name);
// A named image that only textures draw (their "source="), made from pixels
// the kit takes over without copying them: rgb, 3 bytes a pixel, rows from
// the top. The pixels become the drawing surface at once and the rgb bytes
// are released, so a large picture is held once. False, and nothing defined,
// when the sizes do not match the pixels. onRow, when given, is told each
// row made (from 0, the top), for a progress display.
using SceneRowCallback = void (*)(int row, void* context);
bool scene_define_texture_image(const char* name, int width, int height, std::vector<uint8_t>&& rgb,
    SceneRowCallback onRow = nullptr, void* context = nullptr);
// The same from 32-bit pixels, 0xFFRRGGBB, rows from the top: they become
// the drawing surface's own memory, so the picture is never held twice,
// not even while it is made.
bool scene_define_texture_pixels(const char* name, int width, int height, std::vector<uint32_t>&& xrgb);
// Lets go of a named image; textures defined from it keep it until they are
// undefined.
void scene_undefine_texture_image(const char* name);

// Merges shell vertices closer than "tolerance=<distance>" (0 when not given:
// only equal vertices merge) and drops faces that collapse. Fills the output
// arrays (sized like the input) and their counts; the callback, when given,
// is told the new index of every old vertex. False for bad input.
using SceneVertexCollapseCallback = void (*)(int oldIndex, int newIndex, void* context);
bool scene_compute_optimized_shell(int pointCount, const float* points, int faceListLength,
    const int* faceList, const char* options, int* outPointCount, float* outPoints, int* outFaceListLength,
    int* outFaceList, SceneVertexCollapseCallback onVertex, void* context);
