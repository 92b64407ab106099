// The rarer geometry kinds of the scene kit: circular chords and wedges,
// ellipses and elliptical arcs, meshes, NURBS curves and surfaces, cylinders
// and text with a named encoding. They follow the pattern of
// SceneGeometry.h: an insert into the open segment (or, in the "_in" forms,
// into a named segment made when missing) that returns the new key or -1,
// a show that skips null outputs and answers false for a key of another
// kind, and edits that change part of an item in place.
//
// Points are x, y, z triplets of floats; an absent point (null) is taken as
// the origin.
#pragma once

#include "platform/scene/SceneTypes.h"

#include <string>

// The region between an arc through three points and the chord that joins
// its ends.
SceneKey scene_insert_circular_chord(const float* start, const float* middle, const float* end);
// The region between an arc through three points and the arc's centre.
SceneKey scene_insert_circular_wedge(const float* start, const float* middle, const float* end);
// A filled ellipse: its centre, the end of one axis (major) and the end of
// the other (minor).
SceneKey scene_insert_ellipse(const float* centre, const float* major, const float* minor);
// Part of an ellipse's outline from start to end, each a fraction of the
// whole turn (0 to 1) from the major axis towards the minor axis.
SceneKey scene_insert_elliptical_arc(
    const float* centre, const float* major, const float* minor, float start, float end);
// A rows by columns grid of points (row after row) drawn as faces between
// neighbouring points.
SceneKey scene_insert_mesh(int rows, int columns, const float* points);
// A NURBS curve of the degree over count control points. Weights (count of
// them) and knots (degree + count + 1) may be absent: every weight is then
// 1 and the knots are 0, 1, 2, .... The curve runs from start to end, each
// a fraction (0 to 1) of the knots' parameter range.
SceneKey scene_insert_nurbs_curve(int degree, int count, const float* points, const float* weights,
    const float* knots, float start, float end);
// A NURBS surface over uCount by vCount control points (v running fastest),
// with optional weights (uCount x vCount) and knots (degree + count + 1 in
// each direction).
SceneKey scene_insert_nurbs_surface(int uDegree, int vDegree, int uCount, int vCount, const float* points,
    const float* weights, const float* uKnots, const float* vKnots);
// A cylinder between two centres. Capping: "both" (the default for an empty
// text), "first", "second" or "none" say which ends are closed.
SceneKey scene_insert_cylinder(const float* first, const float* second, float radius, const char* capping);
// Text whose bytes are in the named encoding: "utf8" (or "utf-8") is drawn
// as it stands, any other encoding as the single-byte text of the kit.
SceneKey scene_insert_text_with_encoding(
    double x, double y, double z, const char* encoding, const char* text);

SceneKey scene_insert_circular_chord_in(
    const char* segment, const float* start, const float* middle, const float* end);
SceneKey scene_insert_circular_wedge_in(
    const char* segment, const float* start, const float* middle, const float* end);
SceneKey scene_insert_ellipse_in(
    const char* segment, const float* centre, const float* major, const float* minor);
SceneKey scene_insert_elliptical_arc_in(
    const char* segment, const float* centre, const float* major, const float* minor, float start, float end);
SceneKey scene_insert_mesh_in(const char* segment, int rows, int columns, const float* points);
SceneKey scene_insert_nurbs_curve_in(const char* segment, int degree, int count, const float* points,
    const float* weights, const float* knots, float start, float end);
SceneKey scene_insert_nurbs_surface_in(const char* segment, int uDegree, int vDegree, int uCount, int vCount,
    const float* points, const float* weights, const float* uKnots, const float* vKnots);
SceneKey scene_insert_cylinder_in(
    const char* segment, const float* first, const float* second, float radius, const char* capping);
SceneKey scene_insert_text_with_encoding_in(
    const char* segment, double x, double y, double z, const char* encoding, const char* text);

// Reading back. Weights and knots that were not given read as the values
// the kit takes for them (1 each; 0, 1, 2, ...).
bool scene_show_circular_chord(SceneKey key, float* start, float* middle, float* end);
bool scene_show_circular_wedge(SceneKey key, float* start, float* middle, float* end);
bool scene_show_ellipse(SceneKey key, float* centre, float* major, float* minor);
bool scene_show_elliptical_arc(
    SceneKey key, float* centre, float* major, float* minor, float* start, float* end);
bool scene_show_mesh(SceneKey key, int* rows, int* columns, float* points);
bool scene_show_nurbs_curve(SceneKey key, int* degree, int* count, float* points, float* weights,
    float* knots, float* start, float* end);
bool scene_show_nurbs_surface(SceneKey key, int* uDegree, int* vDegree, int* uCount, int* vCount,
    float* points, float* weights, float* uKnots, float* vKnots);
bool scene_show_cylinder(SceneKey key, float* first, float* second, float* radius, std::string* capping);
// Any text item: its encoding is empty unless it was inserted with one.
bool scene_show_text_with_encoding(
    SceneKey key, float* x, float* y, float* z, std::string* encoding, std::string* text);

// Editing in place; false (nothing changed) for a key of another kind or a
// block that does not lie inside the item.
// Replaces a rows by columns block of mesh points whose first point is at
// (row, column); points holds the block row after row.
bool scene_edit_mesh(SceneKey key, int row, int column, int rows, int columns, const float* points);
// Replaces pointCount control points (and their weights, when given) from
// pointOffset and knotCount knots from knotOffset.
bool scene_edit_nurbs_curve(SceneKey key, int pointOffset, int knotOffset, int pointCount, int knotCount,
    const float* points, const float* weights, const float* knots);
// Replaces control points, weights and the knots of either direction, each
// from its own offset.
bool scene_edit_nurbs_surface(SceneKey key, int pointOffset, int weightOffset, int uKnotOffset,
    int vKnotOffset, int pointCount, int weightCount, int uKnotCount, int vKnotCount, const float* points,
    const float* weights, const float* uKnots, const float* vKnots);
