// Draping plan lines onto the current surface: a straight segment or an arc
// given by its bulge becomes a 3D line. On a TIN read linearly the vertices
// go exactly where the line crosses triangle edges; otherwise the line is
// sampled at the drape step. Draped points go to the polyline pen or, with
// the collect flag, to the caller's array. The segment-against-edge test is
// shared with the surface arithmetic.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <vector>

// What seg_edge_intersect found: its answer (0 nothing, 2 an end of the
// segment on an end of the edge, 4 or 6 a vertex or a proper crossing, -1 an
// overlap), the case number, the point X on the segment, the second point Y
// of an overlap, and the edge's elevation at X.
struct lf_seg_hit {
    int result = 0;
    int kind = 0;
    lf_point x { 0, 0, 0 };
    lf_point y { 0, 0, 0 };
    double edge_z = 0;
};

// Segment S-E against edge P-Q in plan; cross values below the coordinate
// tolerance count as on the line.
lf_seg_hit seg_edge_intersect(const lf_point& s, const lf_point& e, const lf_point& p, const lf_point& q);

// The sampling distance (a step that is not a positive number samples
// nothing in between), whether a segment's start is emitted only when it
// lies on the surface, and the array that collected points are appended to
// (owned by the caller; null: none).
void drape_set_step(double step);
double drape_step();
void drape_set_only_on_surface(bool on);
void drape_set_target(std::vector<lf_point>* collected);
// Forgets the arc buffer and the settings above (library start).
void drape_reset();

// Appends a point to the collected array; 0, or 1 when out of memory
// (message 196) or without an array.
int drape_collect(const lf_point& point, long* count);
// Drapes one straight segment; 0, or 1 when collecting failed.
int drape_segment(const lf_point& start, const lf_point& end, bool collect, long* count, bool keep_all);
int drape_by_edges(const lf_point& start, const lf_point& end, bool collect, long* count, bool keep_all,
    bool start_on_surface, bool breaklines_only);
// Drapes from start to end along an arc of `bulge` (0: straight); `end`
// gets the last point reached. False when collecting failed.
bool drape_arc(const lf_point& start, lf_point& end, double bulge, bool collect, long* count, bool keep_all);
