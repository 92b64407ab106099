#include "surfaces/engine/surf_input.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/gtin.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_command.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_faces_insert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

const char* const LF_INPUT_TEMP_NAME = "89X55TEMP";

namespace {

int InputBlock() { return lf_state.lf_block < 1 ? 1000 : lf_state.lf_block; }

// The entity coordinate system applied to one coordinate.
void InputTransform(double& x, double& y, double& z)
{
    const double* m = lf_state.ocs;
    if (lf_opt.coorsys) {
        const double px = x, py = y, pz = z;
        x = m[0] * px + m[1] * py + m[2] * pz;
        y = m[3] * px + m[4] * py + m[5] * pz;
        z = m[6] * px + m[7] * py + m[8] * pz;
        return;
    }
    // The emulated host has no user coordinate system: its origin is 0.
    double o[3] = { 0, 0, 0 };
    cad_resbuf origin {};
    if (cad_getvar("UCSORG", &origin) == RTNORM)
        std::memcpy(o, origin.resval.rpoint, sizeof o);
    x -= m[0] * o[0] + m[3] * o[1] + m[6] * o[2];
    y -= m[1] * o[0] + m[4] * o[1] + m[7] * o[2];
    z -= m[2] * o[0] + m[5] * o[1] + m[8] * o[2];
}

// Makes room in the current surface's points for `more` points past those
// read, growing by whole blocks; false when there is none. Unless `trying`,
// that ends the input: the points past the room are left out.
bool InputRoom(surf* s, size_t more, bool trying = false)
{
    const int block = InputBlock();
    if (s->point == nullptr) {
        s->npi = 0;
        lf_state.input_capacity = 0;
        s->point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * block));
        if (s->point == nullptr) {
            cad_printf(lf_msg(253), block);
            return false;
        }
        lf_state.input_capacity = block;
        lf_state.input_accepting = true;
        lf_state.input_scratch.assign(static_cast<size_t>(block) * 24 + 240, 0);
    }
    const size_t wanted = static_cast<size_t>(s->npi) + more;
    if (wanted > lf_state.input_capacity) {
        if (!lf_state.input_accepting)
            return false;
        const size_t blocks = (wanted - lf_state.input_capacity + block - 1) / block;
        const size_t grown = static_cast<size_t>(lf_state.input_capacity) + blocks * block;
        if (grown > UINT32_MAX)
            return false;
        auto* bigger = static_cast<lf_point*>(std::realloc(s->point, sizeof(lf_point) * grown));
        if (bigger == nullptr) {
            if (!trying)
                lf_state.input_accepting = false;
            return false;
        }
        s->point = bigger;
        if (trying)
            lf_huge_pages(s->point + s->npi, sizeof(lf_point) * (grown - s->npi));
        lf_state.input_capacity = static_cast<uint32_t>(grown);
    }
    return true;
}

bool InputKeep(double z) { return !lf_opt.userange || (z >= lf_opt.minelev && z <= lf_opt.maxelev); }

void InputLayerRule()
{
    if (lf_opt.uselayer && lf_opt.filtlayer[0] == '\0')
        lf_opt.uselayer = 0;
}

// Puts the points read after the first `kept` into the faces-kept TIN one
// by one; the ones on no face are left out with a message.
void InputIntoFaces(surf* s, uint32_t kept)
{
    const std::vector<lf_point> added(s->point + kept, s->point + s->npi);
    s->np = s->npi = kept;
    const bool had_tgrid = s->tgrid != nullptr && (s->flags & SURF_TGRID_CURRENT) != 0;
    const tin_faces_input result = tin_faces_add_points(s, added.data(), added.size());
    if (result.no_memory)
        lf_no_memory();
    // The gridded TIN the surface was read from is made again at once.
    if (had_tgrid && result.inserted > 0 && s->tgrid == nullptr && (s->flags & SURF_FACES_KEPT) != 0)
        gtin_attach();
    const size_t off_faces = result.off_faces, existing = result.existing;
    if (off_faces + existing > 0) {
        const std::string text = lf_format("Points for surface %s not added: %ld outside its stored faces, "
                                           "%ld at the place of a point it has.",
            s->name != nullptr ? s->name : ".", static_cast<long>(off_faces), static_cast<long>(existing));
        lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
    }
}

void InputPoints(long count, const lf_point* points)
{
    surf_set_current(".", 0);
    surf* s = csrf;
    s->npi = s->np;
    // A TIN of stored faces takes new points into its faces; any other is
    // triangulated again.
    const bool into_faces = (s->flags & SURF_FACES_KEPT) != 0 && s->linex != nullptr && s->own != nullptr;
    const uint32_t kept = s->np;
    const lf_point kept_min = s->min, kept_max = s->max;
    surf_strip(s, into_faces ? 0x04 : 0x02 | 0x04);
    lf_state.input_capacity = s->npi;
    lf_state.input_scratch.clear();
    lf_state.input_scratch.shrink_to_fit();
    lf_state.input_entities = 0;
    lf_state.input_accepting = true;
    InputLayerRule();
    if (lf_opt.usedstep)
        cad_printf(lf_msg(526), lf_num_text_g(lf_opt.denstep != 0 ? lf_opt.denstep : 0.05));
    // The feed's room is made at once: grown a block at a time, a large
    // feed's points would be moved to new memory again and again. When the
    // whole cannot be had, the points grow by blocks as far as they can.
    if (count > 0)
        InputRoom(s, static_cast<size_t>(count), true);
    for (long i = 0; i < count; ++i)
        surf_add_point(&points[i]);

    s->np = s->npi;
    if (s->max.z == s->min.z) {
        s->max.z *= 1.125;
        if (s->max.z == s->min.z)
            s->max.z = 1.0;
    }
    if (lf_state.input_in_point) {
        cad_printf(lf_msg(249), s->npi);
    } else {
        cad_printf(lf_msg(251));
        cad_printf(lf_msg(159), lf_state.input_entities, lf_msg(lf_state.input_entities == 1 ? 66 : 67));
        cad_printf(". \n");
        cad_printf(lf_msg(250), s->npi, s->npi == 1 ? "" : lf_msg(83));
    }
    lf_state.input_scratch.clear();
    lf_state.input_scratch.shrink_to_fit();
    if (s->npi == 0) {
        std::free(s->point);
        s->point = nullptr;
    } else if (auto* shrunk = static_cast<lf_point*>(std::realloc(s->point, sizeof(lf_point) * s->npi))) {
        s->point = shrunk;
    }
    lf_state.input_capacity = s->npi;
    s->flags |= SURF_CHANGED;
    if (into_faces) {
        // Each point taken widens the extents; a refused one must not.
        s->min = kept_min;
        s->max = kept_max;
        InputIntoFaces(s, kept);
        lf_state.input_capacity = s->npi;
        return;
    }
    if (s->bline != nullptr && s->nbp > 0)
        brk_densify();
    s->npi = s->np;
}

void InputBreaklines(const char* name, long count, const lf_brk_record* records)
{
    lf_state.pending_brk.clear();
    lf_state.input_entities = 0;
    InputLayerRule();
    surf_set_current(".", 0);
    surf* s = csrf;
    coord_tolerance();
    lf_opt.curvefac = 0.0005;
    double tolerance = lf_opt.brkcrverr;
    if (tolerance == 0)
        tolerance = s->point != nullptr && s->np > 0 ? (s->max.x + s->max.y - s->min.x - s->min.y) * 0.0005
                                                     : lf_opt.curvefac;
    cad_printf(lf_msg(69), lf_num_text_g(tolerance));
    for (long i = 0; i < count; ++i) {
        const lf_brk_record& r = records[i];
        if (r.code == 1 && pending_brk_start(0) != 0) {
            lf_message_box("72A-SDFA-SDFSADF", MB_OK);
            return;
        }
        pending_brk_vertex(r.x, r.y, r.z);
    }
    if (lf_state.pending_brk.empty()) {
        cad_printf(lf_msg(70));
        return;
    }
    // Breaklines that cross at different heights give the crossing two
    // heights, and a surface holds one at a place: the later breakline's
    // height is taken there, as it always was, and the crew is told which
    // cross and at what heights, so that a figure from the surface is not
    // taken for the file's own without a word. Refusing the surface would
    // leave crews without one wherever coded lines cross.
    if (const std::string crossings = brk_crossing_heights(s, lf_state.pending_brk); !crossings.empty())
        lf_message_box(lf_format("Surface %s: breaklines cross at different heights. A surface holds one height "
                                 "at a place: at each crossing it takes the height of the breakline given later, "
                                 "and volumes, contours and elevations there follow it.\n%s",
                           name, crossings.c_str())
                           .c_str(),
            MB_OK | MB_ICONWARNING);
    if (tin_build_brk() == 0)
        s->npi = s->np;
}

template <class Input>
int InputNamed(const char* name, int replace, int make_current, Input run)
{
    if (name == nullptr || name[0] == '\0')
        return 1;
    // The name whole: cut to the library's 31 characters it could be
    // another surface's, whose content this input would replace. A name
    // the library cannot hold is refused when the input is stored.
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const bool root = upper == ".";
    if (replace) {
        if (surf* existing = surf_find(upper.c_str())) {
            // The record stays in the list under its name; only its content goes.
            char* own_name = existing->name;
            existing->name = nullptr;
            surf_free(existing);
            existing->name = own_name;
        }
    }
    if (!root) {
        if (surf_command(LF_CMD_COPY, ".", 0, LF_INPUT_TEMP_NAME, 0) != 0)
            return 1;
        surf* link = surf_root.next;
        surf_free(&surf_root);
        surf_root.next = link;
        if (!replace && surf_find(upper.c_str()) != nullptr)
            surf_command(LF_CMD_COPY, upper.c_str(), 0, ".", 0);
    }
    if (lf_opt.usefilter) {
        // The input filter dialog is not part of this system: cancelled.
        return 1;
    }
    run();
    if (!root) {
        // The working slot is given the kept surface again next: its
        // content goes to the named surface as it stands.
        const int stored = surf_command_take_root(upper.c_str());
        if (make_current && stored == 0)
            surf_set_current(upper.c_str(), 0);
        surf_command(LF_CMD_COPY, LF_INPUT_TEMP_NAME, 0, ".", 0);
        surf_unlink(surf_find(LF_INPUT_TEMP_NAME));
        return stored;
    }
    return 0;
}

} // namespace

int lf_add_points(const char* name, int replace, int make_current, long count, const lf_point* points)
{
    return InputNamed(name, replace, make_current, [&] { InputPoints(count, points); });
}

int lf_add_breaklines(const char* name, int replace, int make_current, long count, const lf_brk_record* records)
{
    return InputNamed(name, replace, make_current, [&] { InputBreaklines(name, count, records); });
}

int pending_brk_start(int flags)
{
    try {
        lf_state.pending_brk.push_back(lf_pending_brk { flags, {} });
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

int pending_brk_vertex(double x, double y, double z)
{
    // A vertex before any breakline was started has no breakline to join.
    if (lf_state.pending_brk.empty()) {
        cad_printf("\nA breakline vertex came before the start of any breakline; it is ignored.");
        return -1;
    }
    if (lf_state.ocs_set)
        InputTransform(x, y, z);
    if (!InputKeep(z))
        return 0;
    try {
        lf_state.pending_brk.back().vertex.push_back({ x, y, z });
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return -1;
    }
    return 0;
}

void surf_add_point(const lf_point* point)
{
    lf_state.input_in_point = true;
    lf_point p = *point;
    if (lf_state.ocs_set) {
        lf_message_box("Warning 45TP98", MB_OK);
        InputTransform(p.x, p.y, p.z);
    }
    surf* s = csrf;
    if (!InputRoom(s, 1))
        return;
    if (!lf_state.input_accepting)
        return;
    lf_state.input_in_point = false;
    if (!InputKeep(p.z))
        return;
    surf_extents_widen(s, p, s->npi == 0);
    s->point[s->npi++] = p;
}

const double* ocs_from_extrusion(const cad_resbuf* entity)
{
    static double matrix[9];
    const cad_resbuf* group = entity;
    while (group != nullptr && group->restype != 210)
        group = group->next;
    if (group == nullptr)
        return nullptr;
    const double nx = group->resval.rpoint[0], ny = group->resval.rpoint[1], nz = group->resval.rpoint[2];
    double ax[3];
    if (std::fabs(nx) >= 1.0 / 64 || std::fabs(ny) >= 1.0 / 64) {
        const double l = std::sqrt(nx * nx + ny * ny);
        ax[0] = -ny / l;
        ax[1] = nx / l;
        ax[2] = 0;
    } else {
        if (nx == 0 && ny == 0)
            return nullptr;
        const double l = std::sqrt(nx * nx + nz * nz);
        ax[0] = nz / l;
        ax[1] = 0;
        ax[2] = -nx / l;
    }
    const double ay[3] = { ny * ax[2] - nz * ax[1], nz * ax[0] - nx * ax[2], nx * ax[1] - ny * ax[0] };
    const double* columns[3] = { ax, ay, nullptr };
    const double n[3] = { nx, ny, nz };
    columns[2] = n;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            matrix[row * 3 + col] = columns[col][row];
    return matrix;
}
