// The pen every polyline of the surface library goes through: 2D polylines
// at one elevation (contours) and 3D polylines (draped lines). By the pen
// mode, vertices become display vectors (1) or output (2): ink of the map's
// open drawing segment, or records of the DXF contour output. With the clip
// switch on, every polyline is clipped to the boundary polygon.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <string>

struct lf_pen_state {
    int mode = 0;
    // Output: 0 ink into the map's open segment, 1 DXF contour records
    // (appended to `dxf`, which the contour output writes out).
    int output = 0;
    std::string dxf_head = "%f\n"; // one value: the elevation
    std::string dxf_vertex = "%f %f %f\n";
    std::string dxf_end;
    std::string dxf;
    lf_point origin { 0, 0, 0 };

    int closed = 0;
    int type = 5002;
    lf_point last { 0, 0, 0 };
    lf_point first { 0, 0, 0 };
    bool emitted = false;
    double elevation = 0;
    bool first_pending = false;
    bool three_d = false;
    // Clipping: 0 no vertex yet, 1 last vertex outside, 2 inside (open).
    int clip_state = 0;
    int pending_closed = 0;
    int pending_type = 5002;
    lf_point clip_first { 0, 0, 0 };
    lf_point clip_last { 0, 0, 0 };
    // The entity interface makes no entities here: its one notice per run.
    bool entity_notice_shown = false;
};

// Starts an output run: the entity notice may show once more.
void pen_run_start();
void pen_begin2d(int closed, int three_d, double elevation);
void pen_vertex2d(double x, double y, double z);
void pen_end2d();
void pen_begin3d(int closed, int three_d);
void pen_vertex3d(double x, double y, double z);
void pen_end3d();
// The boundary point between an inside and an outside point, by bisection.
lf_point pen_clip_edge(const lf_point& inside, const lf_point& outside);
