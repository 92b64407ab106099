#include "surfaces/lf_data_entry.h"

#include "foundation/cogo_values.h"
#include "platform/base/WinTypes.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/contour.h"
#include "surfaces/engine/gtin.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/surf_input.h"
#include "surfaces/engine/tin_draw.h"
#include "surfaces/engine/tin_faces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

int lf_point_block = 1000;
int lf_breakline_block = 1000;

namespace {

const char* const kPointRestart = "internalcrudwoof";
const char* const kBreaklineRestart = "internalbrkmultiplecrudwoof";

// A feeder's block: the records waiting, how many it holds before it goes
// over, and the surface it goes to.
template <class Record>
struct EntryBlock {
    std::vector<Record> records;
    size_t capacity = 0;
    bool open = false;
    std::string destination;
};
EntryBlock<lf_point> point_block;
EntryBlock<lf_brk_record> breakline_block;

// Names whose "not available" was shown by the elevation look-up.
std::set<std::string> elevation_warned;

struct EntryShell {
    std::vector<float> vertices;
    int vertex_count = 0;
} shell_arrays;

struct EntryDxf {
    FILE* file = nullptr;
    std::string head, end, vertex;
} dxf_output;

// Coordinates beyond this many metres are no survey's: one of 1e300 would
// overflow the triangulation's arithmetic and leave the whole surface
// without a TIN.
constexpr double kEntryLargest = 1e9;

bool EntryUsable(double x, double y, double z)
{
    return std::fabs(x) <= kEntryLargest && std::fabs(y) <= kEntryLargest && std::fabs(z) <= kEntryLargest;
}

void EntryReportLeftOut(size_t count, const std::string& name, const char* what)
{
    if (count == 0)
        return;
    const std::string text = lf_format("%ld %s for surface %s had a coordinate that is not a number or lies beyond 1e9 m and were left out.",
        static_cast<long>(count), what, name);
    lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
}

// Opens a block of `capacity` records; false after a message when it
// cannot be had.
template <class Record>
bool EntryOpen(std::vector<Record>& records, size_t capacity, const char* what)
{
    try {
        records.clear();
        lf_reserve_huge(records, capacity);
    } catch (const std::bad_alloc&) {
        const std::string text = lf_format("Unable to get enough memory for a block of %ld %s.",
            static_cast<long>(capacity), what);
        lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// A height the surface can take: the no-value mark (and what the program's
// no-value test refuses with it) is no height, and would pull the surface
// down to -99999999.
bool EntryHasHeight(double z)
{
    return cogo_is_valid(z) != 0;
}

void EntryReportWithoutHeight(size_t count, const std::string& name, const char* what, const char* after)
{
    if (count == 0)
        return;
    const std::string text = lf_format("%ld %s for surface %s have no elevation and were left out%s.",
        static_cast<long>(count), what, name, after);
    lf_message_box(text.c_str(), MB_OK | MB_ICONWARNING);
}

void EntryHandPoints()
{
    std::vector<lf_point>& records = point_block.records;
    size_t kept = 0;
    size_t without_height = 0;
    for (const lf_point& p : records) {
        if (!EntryUsable(p.x, p.y, p.z))
            continue;
        if (!EntryHasHeight(p.z))
            ++without_height;
        else
            records[kept++] = p;
    }
    EntryReportLeftOut(records.size() - kept - without_height, point_block.destination, "points");
    EntryReportWithoutHeight(without_height, point_block.destination, "points", "");
    if (kept > 0)
        lf_add_points(point_block.destination.c_str(), 0, 1, static_cast<long>(kept), records.data());
    records.clear();
}

// Hands over the first `count` breakline records; a vertex that is not a
// number is left out, and when it started its breakline the next vertex
// starts it. A vertex without a height is left out and its breakline breaks
// there: the next vertex starts a breakline, so that no edge is forced past
// the point with a height it was never given; a piece of one vertex that
// the break leaves is no line and is dropped.
void EntryHandBreaklines(size_t count)
{
    std::vector<lf_brk_record> handed;
    handed.reserve(count);
    bool start_pending = false;
    size_t left_out = 0;
    size_t without_height = 0;
    // Where the breakline being handed starts, and whether a vertex without
    // a height ends or starts it.
    size_t piece_start = 0;
    bool piece_at_gap = false;
    bool after_gap = false;
    auto close_piece = [&]() {
        if (piece_at_gap && handed.size() - piece_start == 1)
            handed.pop_back();
        piece_start = handed.size();
        piece_at_gap = false;
    };
    for (size_t i = 0; i < count; ++i) {
        lf_brk_record r = breakline_block.records[i];
        if (r.code == 1) {
            start_pending = false;
            after_gap = false;
        }
        if (!EntryUsable(r.x, r.y, r.z)) {
            ++left_out;
            start_pending = start_pending || r.code == 1;
            continue;
        }
        if (!EntryHasHeight(r.z)) {
            ++without_height;
            start_pending = true;
            piece_at_gap = true;
            after_gap = true;
            continue;
        }
        if (start_pending) {
            r.code = 1;
            start_pending = false;
        }
        if (r.code == 1) {
            close_piece();
            piece_at_gap = after_gap;
            after_gap = false;
        }
        handed.push_back(r);
    }
    close_piece();
    EntryReportLeftOut(left_out, breakline_block.destination, "breakline vertices");
    EntryReportWithoutHeight(
        without_height, breakline_block.destination, "breakline vertices", ", their breaklines broken there");
    if (!handed.empty())
        lf_add_breaklines(breakline_block.destination.c_str(), 0, 1, static_cast<long>(handed.size()), handed.data());
    breakline_block.records.erase(breakline_block.records.begin(), breakline_block.records.begin() + count);
}

size_t EntryBreaklineCapacity() { return lf_breakline_block < 1 ? 1000 : static_cast<size_t>(lf_breakline_block); }

// Starts a block: the surface is selected silently (the restart name names
// none) and becomes the destination.
template <class Block>
void EntryBegin(Block& block, const char* name, const char* restart_name, size_t capacity, const char* what)
{
    const bool restart = name != nullptr && std::strcmp(name, restart_name) == 0;
    if (!restart && name != nullptr)
        theSurfaceManager.SelectSurface(name, "", false);
    block.records = {};
    block.capacity = capacity;
    block.open = EntryOpen(block.records, capacity, what);
    if (!restart)
        block.destination = name != nullptr ? name : "";
}

bool EntrySelect(const char* name, const char* tag)
{
    return theSurfaceManager.SelectSurface(name, tag, true) != 0;
}

// The surface's nodes, then the corners the drawing gave heights of their
// own (beside a wall), which the face list numbers after the nodes.
void EntryFillVertices(const surf* s)
{
    const std::vector<lf_point>& own = tin_face_vertices();
    const size_t count = static_cast<size_t>(s->np) + own.size();
    lf_reserve_huge(shell_arrays.vertices, count * 3 + 15);
    shell_arrays.vertices.assign(count * 3 + 15, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        const lf_point& p = i < s->np ? s->point[i] : own[i - s->np];
        shell_arrays.vertices[i * 3] = static_cast<float>(p.x);
        shell_arrays.vertices[i * 3 + 1] = static_cast<float>(p.y);
        shell_arrays.vertices[i * 3 + 2] = static_cast<float>(p.z);
    }
    shell_arrays.vertex_count = static_cast<int>(count);
}

int EntryBuildShell(bool gridded)
{
    const std::string name = csrf->name != nullptr ? csrf->name : ".";
    if (!EntrySelect(name.c_str(), "23-5TRPPLJN"))
        return 0;
    surf* s = csrf;
    shell_arrays.vertices.clear();
    shell_arrays.vertex_count = 0;
    lf_int_list& faces = tin_face_list();
    lf_int_list& colours = tin_colour_list();
    // Room for every triangle at once (four entries each, one colour): a
    // list grown as it fills would be moved to new memory again and again.
    try {
        const size_t triangles = gridded ? 0 : static_cast<size_t>(s->nt);
        lf_reserve_huge(faces.entries, std::max<size_t>(s->np, triangles * 4) + 105);
        lf_reserve_huge(colours.entries, std::max<size_t>(s->np, triangles) + 105);
    } catch (const std::bad_alloc&) {
        // The lists grow as they fill instead.
    }
    faces.entries.assign(static_cast<size_t>(s->np) + 1, 0);
    colours.entries.assign(static_cast<size_t>(s->np) + 1, 0);
    faces.used = colours.used = 0;
    tin_face_vertices().clear();
    // The display parts are dropped so that the shell is built afresh.
    const int kept_mode = tin_draw_mode();
    tin_draw_mode_set(2);
    if (!gridded) {
        // Stored faces are the TIN itself: it is drawn as it is.
        if ((s->flags & SURF_FACES_KEPT) == 0)
            surf_strip(s, 0x02);
        tin_draw_current("3DFACE", "None");
        EntryFillVertices(s);
    } else {
        surf_strip(s, (s->flags & SURF_FACES_KEPT) != 0 ? 0x10 : 0x12);
        gtin_show_faces(name.c_str());
        if (s->tgrid != nullptr)
            EntryFillVertices(s->tgrid);
    }
    tin_draw_mode_set(kept_mode);
    return 1;
}

} // namespace

int lf_begin_points(const char* name)
{
    EntryBegin(point_block, name, kPointRestart, lf_point_block < 1 ? 100 : lf_point_block, "points");
    return 1;
}

int lf_add_point(double x, double y, double z)
{
    if (!point_block.open)
        return 1;
    point_block.records.push_back({ x, y, z });
    if (point_block.records.size() >= point_block.capacity) {
        EntryHandPoints();
        lf_begin_points(kPointRestart);
    }
    return 1;
}

int lf_end_points()
{
    if (point_block.open && !point_block.records.empty())
        EntryHandPoints();
    point_block.records = {};
    point_block.open = false;
    return 1;
}

int lf_begin_breaklines(const char* name)
{
    EntryBegin(breakline_block, name, kBreaklineRestart, EntryBreaklineCapacity(), "breakline vertices");
    return 1;
}

int lf_add_breakline_vertex(int code, double x, double y, double z)
{
    if (!breakline_block.open)
        return 0;
    std::vector<lf_brk_record>& records = breakline_block.records;
    try {
        records.push_back({ code, x, y, z });
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 0;
    }
    if (records.size() < breakline_block.capacity)
        return 0;
    // A full block goes over without its last breakline, which may go on:
    // that one starts the next block. A breakline longer than a block lets
    // the block grow until it ends.
    size_t last_start = records.size();
    while (last_start > 0 && records[last_start - 1].code != 1)
        --last_start;
    const size_t handed = last_start > 0 ? last_start - 1 : 0;
    if (handed == 0) {
        breakline_block.capacity += EntryBreaklineCapacity();
        return 0;
    }
    EntryHandBreaklines(handed);
    breakline_block.capacity = EntryBreaklineCapacity();
    if (breakline_block.records.size() >= breakline_block.capacity)
        breakline_block.capacity = breakline_block.records.size() + 1;
    return 1;
}

int lf_end_breaklines()
{
    if (breakline_block.open && !breakline_block.records.empty())
        EntryHandBreaklines(breakline_block.records.size());
    breakline_block.records = {};
    breakline_block.open = false;
    return 1;
}

int lf_set_faces(const char* name, long placeCount, const double* places, long count, const uint32_t* corners,
    const unsigned char* hidden, const double* heights)
{
    if (name == nullptr || !EntrySelect(name, "23-6TRPPLJN"))
        return 0;
    const size_t table = static_cast<size_t>(std::max(0L, placeCount));
    const size_t faces = static_cast<size_t>(std::max(0L, count));
    return tin_build_faces_xy(places, table, corners, hidden, faces, nullptr, heights) == 0 ? 1 : 0;
}

int lf_add_single_point(const char* name, double x, double y, double z)
{
    const int kept = lf_point_block;
    lf_point_block = 5;
    lf_begin_points(name);
    lf_add_point(x, y, z);
    lf_end_points();
    lf_point_block = kept;
    return 1;
}

int lf_elevation_at(const char* name, double x, double y, double* z)
{
    const std::string key = name != nullptr ? name : "";
    SurfaceEntry entry;
    auto unknown = [&]() { return surf_find(key.c_str()) == nullptr && !theSurfaceManager.FindEntry(key.c_str(), entry); };
    // A stake observation asks on every reading: a surface that is
    // nowhere is reported on the first only.
    const bool warned = elevation_warned.count(key) != 0;
    if (warned && unknown())
        return 0;
    if (theSurfaceManager.SelectSurface(key.c_str(), "2WW12TRPPLJN", !warned) == 0) {
        if (unknown())
            elevation_warned.insert(key);
        return 0;
    }
    lf_point at { x, y, 0 };
    if (!surf_elev_at(&at)) {
        if (z != nullptr)
            *z = 0.0;
        return 0;
    }
    if (z != nullptr)
        *z = at.z;
    return 1;
}

int lf_build_display_shell(const char* name)
{
    return lf_opt.cmethod != 0 ? lf_build_gridded_tin_shell(name) : lf_build_tin_shell(name);
}

int lf_build_tin_shell(const char* name)
{
    if (!EntrySelect(name, "23-X12TRPPLJN"))
        return 0;
    return EntryBuildShell(false);
}

int lf_build_gridded_tin_shell(const char* name)
{
    if (!EntrySelect(name, "23-Y12TRPPLJN"))
        return 0;
    return EntryBuildShell(true);
}

void lf_get_shell_arrays(int* vertexCount, const float** vertices, int* faceListLength, const int** faceList)
{
    const lf_int_list& faces = tin_face_list();
    if (vertexCount != nullptr)
        *vertexCount = shell_arrays.vertex_count;
    if (vertices != nullptr)
        *vertices = shell_arrays.vertices.empty() ? nullptr : shell_arrays.vertices.data();
    if (faceListLength != nullptr)
        *faceListLength = static_cast<int>(faces.used);
    if (faceList != nullptr)
        *faceList = faces.entries.empty() ? nullptr : faces.entries.data();
}

void lf_take_shell_arrays(std::vector<float>& vertices, std::vector<int32_t>& faceList)
{
    lf_int_list& faces = tin_face_list();
    shell_arrays.vertices.resize(static_cast<size_t>(shell_arrays.vertex_count) * 3);
    vertices = std::move(shell_arrays.vertices);
    faces.entries.resize(faces.used);
    faceList = std::move(faces.entries);
    shell_arrays.vertices.clear();
    shell_arrays.vertex_count = 0;
    faces.entries.clear();
    faces.used = 0;
}

void lf_get_face_colours(int* colourCount, const int** colours)
{
    const lf_int_list& list = tin_colour_list();
    if (colourCount != nullptr)
        *colourCount = static_cast<int>(list.used);
    if (colours != nullptr)
        *colours = list.entries.empty() ? nullptr : list.entries.data();
}

void lf_set_dxf_contour_output(FILE* file, const char* headFormat, const char* endText, const char* vertexFormat)
{
    dxf_output.file = file;
    dxf_output.head = headFormat != nullptr ? headFormat : "";
    dxf_output.end = endText != nullptr ? endText : "";
    dxf_output.vertex = vertexFormat != nullptr ? vertexFormat : "";
}

int lf_draw_contours(const char* name, int closedPolygons, double originX, double originY, double originZ,
    int outputSwitch)
{
    const int method = lf_opt.cmethod;
    lf_pen_state& pen = lf_state.pen;
    pen.origin = { originX, originY, originZ };
    pen.output = outputSwitch == 1 ? 1 : 0;
    if (!EntrySelect(name, "23-W12TRPPLJN"))
        return 0;
    if (pen.output == 1) {
        if (dxf_output.file == nullptr)
            return 0;
        pen.dxf_head = dxf_output.head;
        pen.dxf_end = dxf_output.end;
        pen.dxf_vertex = dxf_output.vertex;
    }
    pen.dxf.clear();
    contour_output(closedPolygons, method);
    if (pen.output != 1)
        return 1;
    // The DXF text is written in one piece; a file that does not take it
    // all is a failed output, not a drawn one.
    const bool written = std::fwrite(pen.dxf.data(), 1, pen.dxf.size(), dxf_output.file) == pen.dxf.size()
        && std::fflush(dxf_output.file) == 0;
    pen.dxf.clear();
    return written ? 1 : 0;
}
