/*
 * Turns polylines into screen vectors, map ink or DXF text, by pen mode and output. A caller
 * begins a polyline, passes its vertices in order and ends it; with clipping off these calls go
 * straight to the raw routines, which drop repeated vertices and draw. With clipping on, a small
 * state machine in between opens and ends raw pieces as the line crosses the boundary polygon. The
 * progress of a polyline is kept in the one lf_state.pen, so polylines cannot be interleaved.
 */
#include "surfaces/engine/lf_pen.h"

#include "mapview/CNDCModel.h"
#include "platform/base/WinTypes.h"
#include "shell/KestrelwickApp.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"

#include <cmath>
#include <cstdlib>

namespace {

bool PenSame(const lf_point& a, const lf_point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The DXF formats split once for the whole output, not once per vertex.
const lf_real_format& PenFormat(lf_real_format& cache, const std::string& format)
{
    // A new format text in the pen replaces the cached split at its next use, so the formats may
    // change between outputs.
    if (cache.source() != format)
        cache = lf_real_format(format);
    return cache;
}

lf_real_format g_headFormat;
lf_real_format g_vertexFormat;

void PenHostState()
{
    cad_resbuf value {};
    cad_getvar("CECOLOR", &value);
    cad_getvar("CLAYER", &value);
}

void PenInk(lf_pen_state& pen, double x, double y)
{
    // Ink takes its height from the pen's elevation, not from the vertex, and is passed relative
    // to the origin.
    if (CNDCModel* model = GetAppMapModel())
        model->InkPoint(x - pen.origin.x, y - pen.origin.y, pen.elevation - pen.origin.z, 0);
}

void PenRawBegin(int closed, int type, double elevation, bool two_d)
{
    lf_pen_state& pen = lf_state.pen;
    pen.closed = closed;
    pen.emitted = false;
    pen.type = type;
    pen.three_d = !two_d;
    if (pen.mode != 2)
        return;
    PenHostState();
    if (two_d) {
        if (pen.output == 0) {
            if (CNDCModel* model = GetAppMapModel())
                model->RestartInk();
        } else {
            PenFormat(g_headFormat, pen.dxf_head).append(pen.dxf, &elevation, 1);
        }
        pen.elevation = elevation;
        pen.first_pending = true;
    }
    // A 3D polyline would be an entity of the host; the emulated host makes
    // none, so nothing is called, and nothing is shown per polyline.
}

void PenRawVertex(double x, double y, double z)
{
    lf_pen_state& pen = lf_state.pen;
    const lf_point v { x, y, z };
    // Because begin clears `emitted`, the first vertex is never compared with, or joined to, the
    // end of the previous polyline. After that an exact repeat in x, y and z adds nothing: A, B, B
    // displays the single vector A to B.
    const bool differs = !pen.emitted || !PenSame(v, pen.last);
    if (pen.mode == 1) {
        if (pen.emitted && differs) {
            const double from[3] = { pen.last.x, pen.last.y, pen.last.z };
            const double to[3] = { x, y, z };
            cad_grdraw(from, to, std::abs(lf_opt.showcolor), 0);
        }
        if (!pen.emitted)
            pen.first = v;
    } else if (pen.mode == 2) {
        PenHostState();
        if (differs) {
            if (!pen.three_d) {
                if (pen.output == 1) {
                    const double xyz[3] = { x, y, z };
                    PenFormat(g_vertexFormat, pen.dxf_vertex).append(pen.dxf, xyz, 3);
                } else {
                    PenInk(pen, x, y);
                }
            } else {
                if (!pen.entity_notice_shown) {
                    pen.entity_notice_shown = true;
                    lf_message_box("Testing 3434", MB_OK);
                }
                PenInk(pen, x, y);
            }
        }
        if (pen.first_pending) {
            pen.first = v;
            pen.first_pending = false;
        }
    } else {
        return;
    }
    pen.last = v;
    pen.emitted = true;
}

void PenRawEnd()
{
    lf_pen_state& pen = lf_state.pen;
    // Only display mode adds the closing vector, and not when the caller has already returned to
    // the first vertex.
    if (pen.mode == 1 && pen.closed && pen.emitted && !PenSame(pen.last, pen.first)) {
        const double from[3] = { pen.last.x, pen.last.y, pen.last.z };
        const double to[3] = { pen.first.x, pen.first.y, pen.first.z };
        cad_grdraw(from, to, std::abs(lf_opt.showcolor), 0);
    }
}

bool PenInside(const lf_point& p) { return point_in_boundary(&p) != 0; }

void PenBegin(int closed, int three_d, double elevation, bool two_d)
{
    lf_pen_state& pen = lf_state.pen;
    const int type = three_d ? 5009 : 5002;
    // With clipping on nothing is opened yet and the elevation argument is dropped: a piece takes
    // its elevation from the z of its first vertex, so 2D callers must pass the height there too.
    if (lf_state.boundary_clip) {
        pen.pending_closed = closed;
        pen.pending_type = type;
        pen.clip_state = 0;
        return;
    }
    PenRawBegin(closed, type, elevation, two_d);
}

void PenClipVertex(const lf_point& v, bool two_d)
{
    lf_pen_state& pen = lf_state.pen;
    const bool inside = PenInside(v);
    if (pen.clip_state == 0) {
        pen.clip_first = v;
        if (!inside) {
            pen.clip_state = 1;
        } else {
            PenRawBegin(0, pen.pending_type, v.z, two_d);
            PenRawVertex(v.x, v.y, v.z);
            pen.clip_state = 2;
        }
    } else if (pen.clip_state == 2) {
        if (inside) {
            PenRawVertex(v.x, v.y, v.z);
        } else {
            const lf_point b = pen_clip_edge(pen.clip_last, v);
            PenRawVertex(b.x, b.y, b.z);
            PenRawEnd();
            pen.clip_state = 1;
        }
    } else if (inside) {
        // On the way in the current vertex is the inside one, so the arguments swap compared with
        // the way out.
        const lf_point b = pen_clip_edge(v, pen.clip_last);
        PenRawBegin(0, pen.pending_type, b.z, two_d);
        PenRawVertex(b.x, b.y, b.z);
        PenRawVertex(v.x, v.y, v.z);
        pen.clip_state = 2;
    }
    pen.clip_last = v;
}

void PenVertex(double x, double y, double z, bool two_d)
{
    if (lf_state.boundary_clip)
        PenClipVertex({ x, y, z }, two_d);
    else
        PenRawVertex(x, y, z);
}

void PenEnd(bool two_d)
{
    lf_pen_state& pen = lf_state.pen;
    if (lf_state.boundary_clip) {
        // Clipped pieces are opened as not closed, so the closing edge is made by feeding the
        // first vertex again. With A and B inside and C outside, a closed A, B, C gives the pieces
        // A, B, p and q, A, where p and q lie on the boundary. Without any vertex, clip_first
        // would still be an earlier polyline's.
        if (pen.pending_closed && pen.clip_state != 0)
            PenClipVertex(pen.clip_first, two_d);
        if (pen.clip_state == 2)
            PenRawEnd();
        return;
    }
    PenRawEnd();
}

} // namespace

void pen_run_start() { lf_state.pen.entity_notice_shown = false; }

void pen_begin2d(int closed, int three_d, double elevation) { PenBegin(closed, three_d, elevation, true); }
void pen_vertex2d(double x, double y, double z) { PenVertex(x, y, z, true); }
void pen_end2d() { PenEnd(true); }
void pen_begin3d(int closed, int three_d) { PenBegin(closed, three_d, lf_state.pen.elevation, false); }
void pen_vertex3d(double x, double y, double z) { PenVertex(x, y, z, false); }
void pen_end3d() { PenEnd(!lf_state.pen.three_d); }

// Keeps `a` inside and `b` outside while their midpoint replaces one of them. A 2D line keeps the
// inside point's z; type 5009 halves z as well. The type is the one stored by a begin with
// clipping on.
lf_point pen_clip_edge(const lf_point& inside, const lf_point& outside)
{
    lf_point a = inside, b = outside, m = inside;
    const bool three_d = lf_state.pen.pending_type == 5009;
    double measure = std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
    // Each halving of the measure stands for one halving of the segment:
    // the loop ends once the bisection is as fine as doubles go.
    for (int steps = 0; measure > 0 && steps < 1100; ++steps, measure /= 4) {
        m = { (a.x + b.x) / 2, (a.y + b.y) / 2, three_d ? (a.z + b.z) / 2 : a.z };
        if (PenInside(m))
            a = m;
        else
            b = m;
    }
    return m;
}
