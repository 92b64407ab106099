#include "surfaces/engine/tin_draw.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_prompt.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/engine/tri_colour.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>

namespace {

lf_int_list face_list;
lf_int_list colour_list;
std::vector<lf_point> face_vertices;
int draw_mode = 1;
uint32_t hidden_mask = kTinHiddenBySurface;
// Set while the program itself asks for the drawing.
bool draw_from_program = false;

// Appends to a list, growing it by 100 entries when fewer than 5 are free;
// false when it cannot grow.
bool DrawAppend(lf_int_list& list, int32_t value)
{
    if (list.entries.size() < list.used + 5) {
        try {
            list.entries.resize(list.entries.size() + 100);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    list.entries[list.used++] = value;
    return true;
}

// One triangle of the walk: node i and the pair of its list ending at
// `position`; `record` its index among the triangle records.
struct DrawTriangle {
    uint32_t node[3];
    uint32_t edge[3]; // positions in `line` of the edges i-a, i-b, a-b
    uint32_t position;
    uint32_t record;
};

// The position in `line` of the edge between a and b: in the list of the
// higher node, the entry holding the lower one.
uint32_t DrawEdgePosition(const surf* s, uint32_t a, uint32_t b)
{
    const uint32_t high = a > b ? a : b, low = a > b ? b : a;
    const uint32_t begin = high == 0 ? 0 : s->linex[high - 1];
    for (uint32_t k = begin; k < s->linex[high]; ++k)
        if (s->line[k] == low)
            return k;
    return UINT32_MAX;
}

// Walks the triangles (node by node, pair by pair) that are not hidden;
// `visit` answers false to stop. Every 16 nodes the user may break.
template <class Visit>
void DrawWalk(const surf* s, Visit visit)
{
    const bool by_records = (s->flags & SURF_OWN_VISIBILITY) != 0 && s->own != nullptr;
    uint32_t record = 0;
    for (uint32_t i = 0; i < s->np; ++i) {
        if (i % 16 == 15 && cad_usrbrk() != 0)
            return;
        const uint32_t begin = i == 0 ? 0 : s->linex[i - 1];
        for (uint32_t k = begin + 1; k < s->linex[i]; ++k, ++record) {
            if (by_records && record < s->nt && (s->own[record].flag & hidden_mask) != 0)
                continue;
            const uint32_t a = s->line[k - 1], b = s->line[k];
            DrawTriangle t { { i, a, b }, { k - 1, k, DrawEdgePosition(s, a, b) }, k, record };
            if (!visit(t))
                return;
        }
    }
}

// Numbers a triangle's corners as drawn: a node's number where the corner
// has the node's height, else that of a vertex of the node's place at the
// corner's height, one for every face that has it, numbered on from
// `first` and added to `extra`.
class DrawCornerNumbers {
public:
    DrawCornerNumbers(const surf* s, std::vector<lf_point>& extra, int32_t first)
        : m_s(s), m_extra(extra), m_next(first)
    {
    }
    // The corners' numbers (0-based) and heights of triangle `t`.
    void Of(uint32_t apex, uint32_t position, const uint32_t node[3], int32_t number[3], lf_point corner[3])
    {
        tin_triangle_corners(m_s, apex, position, corner);
        for (int j = 0; j < 3; ++j) {
            number[j] = static_cast<int32_t>(node[j]);
            if (m_s->face_z == nullptr || corner[j].z == m_s->point[node[j]].z)
                continue;
            const auto [at, added] = m_own.try_emplace({ node[j], corner[j].z }, m_next);
            if (added) {
                m_extra.push_back(corner[j]);
                ++m_next;
            }
            number[j] = at->second;
        }
    }

private:
    const surf* m_s;
    std::vector<lf_point>& m_extra;
    int32_t m_next;
    std::map<std::pair<uint32_t, double>, int32_t> m_own;
};

// One bit per entry of `line`: the edge from a node to that neighbour.
struct DrawMarks {
    std::vector<uint8_t> bits;
    bool Has() const { return !bits.empty(); }
    bool Test(uint32_t k) const { return k != UINT32_MAX && (bits[k >> 3] >> (k & 7) & 1) != 0; }
    void Set(uint32_t k)
    {
        if (k != UINT32_MAX)
            bits[k >> 3] |= static_cast<uint8_t>(1u << (k & 7));
    }
};

// The edge marks for the edge text: outline marks for "I" (shared edges
// set, outline edges clear), cleared marks with `avoid`, else none. False
// when they cannot be had.
bool DrawMarksFor(const surf* s, char edge, bool vectors, DrawMarks& marks)
{
    const size_t bytes = s->linex[s->np - 1] / 8 + 1;
    try {
        if (edge == 'I') {
            marks.bits.assign(bytes, 0xFF);
            DrawWalk(s, [&](const DrawTriangle& t) {
                for (uint32_t k : t.edge)
                    if (k != UINT32_MAX)
                        marks.bits[k >> 3] ^= static_cast<uint8_t>(1u << (k & 7));
                return true;
            });
        } else if (lf_opt.avoid || (vectors && lf_opt.showcolor == -1)) {
            marks.bits.assign(bytes, 0);
        }
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return false;
    }
    return true;
}

// Makes one entity of the host from its record; false when the host
// refuses it.
bool DrawEntity(cad_resbuf* record)
{
    if (record == nullptr)
        return false;
    const int made = cad_entmake(record);
    cad_relrb(record);
    return made == RTNORM;
}

char DrawLetter(const char* text) { return static_cast<char>(std::toupper(static_cast<unsigned char>(text != nullptr ? text[0] : '\0'))); }

} // namespace

lf_int_list& tin_face_list() { return face_list; }
lf_int_list& tin_colour_list() { return colour_list; }
std::vector<lf_point>& tin_face_vertices() { return face_vertices; }
void tin_draw_mode_set(int mode) { draw_mode = mode; }
int tin_draw_mode() { return draw_mode; }
void tin_hidden_mask_set(uint32_t mask) { hidden_mask = mask; }

int draw_mode_vectors()
{
    draw_mode = 1;
    return RTNORM;
}

int set_colour(int)
{
    return 0;
}

int brk_edge_free(uint32_t a, uint32_t b)
{
    const surf* s = csrf;
    if (s == nullptr || s->bmap == nullptr || a >= s->np || b >= s->np)
        return 0;
    auto on_breakline = [s](uint32_t k) { return (s->bmap[k / 4] >> (2 * (k % 4)) & 3) != 0; };
    if (!on_breakline(a) || !on_breakline(b))
        return 0;
    for (uint32_t j = 0; j < s->nb && s->blinex != nullptr && s->bline != nullptr; ++j) {
        const uint32_t first = s->blinex[j], end = j + 1 < s->nb ? s->blinex[j + 1] : s->nbp;
        for (uint32_t v = first; v + 1 < end && v + 1 < s->nbp; ++v)
            if ((s->bline[v] == a && s->bline[v + 1] == b) || (s->bline[v] == b && s->bline[v + 1] == a))
                return 0;
    }
    return 1;
}

lf_polyface tin_polyface(const char* edge_text)
{
    lf_polyface mesh;
    const surf* s = csrf;
    if (s == nullptr || s->linex == nullptr || s->line == nullptr || s->np < 3)
        return mesh;
    const char edge = DrawLetter(edge_text);
    DrawMarks marks;
    if (!DrawMarksFor(s, edge, false, marks))
        return mesh;
    // Vertices past the nodes are the corners at heights of their own.
    std::vector<lf_point> extra;
    DrawCornerNumbers corners(s, extra, static_cast<int32_t>(s->np));
    std::vector<int32_t> number(s->np, 0);
    struct Shown {
        DrawTriangle t;
        int32_t vertex[3];
    };
    std::vector<Shown> shown;
    DrawWalk(s, [&](const DrawTriangle& t) {
        if (tri_colour(t.node[0], t.position) == 0)
            return true;
        Shown drawn { t, {} };
        lf_point corner[3];
        corners.Of(t.node[0], t.position, t.node, drawn.vertex, corner);
        shown.push_back(drawn);
        for (const int32_t n : drawn.vertex)
            if (n < static_cast<int32_t>(s->np))
                number[static_cast<size_t>(n)] = 1;
        return true;
    });
    number.resize(s->np + extra.size(), 1);
    int32_t next = 0;
    for (size_t n = 0; n < number.size(); ++n)
        if (number[n] != 0) {
            number[n] = ++next;
            mesh.vertices.push_back(n < s->np ? s->point[n] : extra[n - s->np]);
        }
    for (const Shown& drawn : shown) {
        const DrawTriangle& t = drawn.t;
        // The same face's corners by vertex: node j of the walk is vertex j.
        auto vertex = [&](uint32_t node) {
            for (int j = 0; j < 3; ++j)
                if (t.node[j] == node)
                    return number[static_cast<size_t>(drawn.vertex[j])];
            return 0;
        };
        // Face edge j runs from vertex j to vertex j + 1: i-a, a-b, b-i.
        const uint32_t pair[3][2] = { { t.node[0], t.node[1] }, { t.node[1], t.node[2] }, { t.node[2], t.node[0] } };
        const uint32_t position[3] = { t.edge[0], t.edge[2], t.edge[1] };
        std::array<int32_t, 3> face {};
        for (int j = 0; j < 3; ++j) {
            bool hidden = false;
            if (edge == 'A') {
                hidden = j == 0;
            } else {
                hidden = marks.Has() && marks.Test(position[j]);
                if (edge == 'B' && brk_edge_free(pair[j][0], pair[j][1]))
                    hidden = true;
                if (marks.Has() && edge != 'I')
                    marks.Set(position[j]);
            }
            face[j] = hidden ? -vertex(pair[j][0]) : vertex(pair[j][0]);
        }
        mesh.faces.push_back(face);
    }
    return mesh;
}

int tin_draw(const char* kind_text, const char* edge_text)
{
    surf* s = csrf;
    if (s == nullptr || s->linex == nullptr || s->line == nullptr || s->point == nullptr || s->np < 3)
        return 0;
    const char kind = DrawLetter(kind_text), edge = DrawLetter(edge_text);
    const uint32_t kept_mask = hidden_mask;
    bool trimmed_for_drawing = false;
    const bool had_records = s->own != nullptr;
    if (lf_opt.triwatch) {
        hidden_mask |= 0x80000000u;
        if ((s->flags & SURF_LONG_MARKS) == 0) {
            tin_trim_long(s);
            trimmed_for_drawing = (s->flags & SURF_LONG_MARKS) != 0;
        }
    }
    auto finish = [&]() {
        colour_legend_start();
        if (trimmed_for_drawing) {
            if (!had_records) {
                std::free(s->own);
                s->own = nullptr;
                s->flags &= ~(SURF_OWN_VISIBILITY | SURF_LONG_MARKS);
            } else {
                for (uint32_t t = 0; t < s->nt; ++t)
                    s->own[t].flag &= ~0x80000000u;
                s->flags &= ~SURF_LONG_MARKS;
            }
        }
        hidden_mask = kept_mask;
        return 0;
    };
    if (draw_mode == 2 && kind == 'P') {
        if (s->nt > 32765) {
            if (draw_from_program)
                cad_printf(lf_msg(46));
            return finish();
        }
        if ((s->flags & SURF_OWN_VISIBILITY) != 0)
            cad_printf(lf_msg(48));
        const lf_polyface mesh = tin_polyface(edge_text);
        if (mesh.vertices.empty())
            return finish();
        // The host's entity calls make the mesh; the emulation makes none,
        // and its first refusal ends the drawing.
        cad_printf(lf_msg(385));
        for (const lf_point& v : mesh.vertices)
            if (!DrawEntity(cad_buildlist(RTDXF0, "VERTEX", 10, &v, 0)))
                return finish();
        cad_printf(lf_msg(386));
        for (const auto& face : mesh.faces)
            if (!DrawEntity(cad_buildlist(RTDXF0, "VERTEX", 71, face[0], 72, face[1], 73, face[2], 0)))
                return finish();
        return finish();
    }
    DrawMarks marks;
    if (!DrawMarksFor(s, edge, draw_mode == 1, marks))
        return finish();
    DrawCornerNumbers corners(
        s, face_vertices, static_cast<int32_t>(s->np + face_vertices.size()));
    int last_colour = 0;
    DrawWalk(s, [&](const DrawTriangle& t) {
        const int colour = tri_colour(t.node[0], t.position);
        if (colour > 0 && colour != last_colour) {
            set_colour(colour);
            last_colour = colour;
        }
        if (colour == 0)
            return true;
        // Each triangle is drawn at its own corner heights (a face beside
        // a wall at its side's).
        int32_t vertex[3];
        lf_point corner[3];
        corners.Of(t.node[0], t.position, t.node, vertex, corner);
        const int ends[3][2] = { { 0, 1 }, { 0, 2 }, { 1, 2 } };
        if (draw_mode == 2 && (kind == '3' || kind == 'F')) {
            for (uint32_t k : t.edge)
                if (marks.Has())
                    marks.Set(k);
            if (!DrawAppend(face_list, 3) || !DrawAppend(face_list, vertex[0]) || !DrawAppend(face_list, vertex[1])
                || !DrawAppend(face_list, vertex[2])) {
                lf_message_box("Error 233RPJN, unable to get enough memory for building facelist",
                    MB_OK | MB_ICONWARNING);
                return false;
            }
            if (!DrawAppend(colour_list, colour)) {
                lf_message_box("Error COL33RPJN, unable to get enough memory for building colorlist",
                    MB_OK | MB_ICONWARNING);
                return false;
            }
            return true;
        }
        if (draw_mode != 1 && !(draw_mode == 2 && kind == 'L'))
            return true;
        const int drawn_colour = colour == -1 ? lf_opt.showcolor : colour;
        for (int j = 0; j < 3; ++j) {
            if (marks.Has()) {
                if (marks.Test(t.edge[j]))
                    continue;
                marks.Set(t.edge[j]);
            }
            const lf_point& a = corner[ends[j][0]];
            const lf_point& b = corner[ends[j][1]];
            if (draw_mode == 2) {
                lf_line(&a, &b);
            } else {
                const double from[3] = { a.x, a.y, a.z }, to[3] = { b.x, b.y, b.z };
                cad_grdraw(from, to, std::abs(drawn_colour), drawn_colour < 0 ? 1 : 0);
            }
        }
        return true;
    });
    return finish();
}

void tin_draw_current(const char* kind, const char* edge)
{
    if (csrf == nullptr)
        return;
    if (csrf->linex == nullptr)
        retin();
    if (csrf->linex == nullptr)
        return;
    face_list.used = 0;
    colour_list.used = 0;
    face_vertices.clear();
    tin_draw(kind, edge);
}

void tin_show(const char* name, int mode)
{
    if (surf_set_current(name, 0) != 0)
        return;
    if (mode != 1 && mode != 2) {
        lf_message_box("Error 206LSUBVX", MB_OK);
        return;
    }
    draw_mode = mode;
    const bool kept = draw_from_program;
    draw_from_program = true;
    tin_draw_current("3DFACE", "None");
    draw_from_program = kept;
}
