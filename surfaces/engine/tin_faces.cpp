#include "surfaces/engine/tin_faces.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kNone = -1;
constexpr uint32_t kNoNext = UINT32_MAX;

uint64_t faces_edge_key(uint32_t a, uint32_t b)
{
    return (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
}

// The faces' edges by their upper corner, each side with its face: for
// node u, entries first[u] .. first[u + 1] - 1 of side, each
// (w << 33) | (the face runs u -> w) << 32 | face for an edge to a lower
// node w; ascending, so an edge's sides stand together.
struct FaceSides {
    std::vector<uint32_t> first;
    std::vector<uint64_t> side;

    void File(const std::vector<std::array<uint32_t, 3>>& faces, uint32_t n)
    {
        // Memory of sides filed before is used again; what it held is not
        // kept, so it is not moved.
        first.clear();
        side.clear();
        lf_reserve_huge(first, size_t(n) + 1);
        first.assign(size_t(n) + 1, 0);
        for (const auto& tri : faces)
            for (int j = 0; j < 3; ++j)
                ++first[size_t(std::max(tri[size_t(j)], tri[size_t((j + 1) % 3)])) + 1];
        for (uint32_t u = 0; u < n; ++u)
            first[size_t(u) + 1] += first[u];
        lf_reserve_huge(side, first[n]);
        side.resize(first[n]);
        std::vector<uint32_t> fill(first.begin(), first.end() - 1);
        for (size_t f = 0; f < faces.size(); ++f)
            for (int j = 0; j < 3; ++j) {
                const uint32_t a = faces[f][size_t(j)], b = faces[f][size_t((j + 1) % 3)];
                side[fill[std::max(a, b)]++] = (uint64_t(std::min(a, b)) << 33) | (uint64_t(a > b ? 1 : 0) << 32) | f;
            }
        // A node has six edges or so: sorted in place by insertion, the
        // nodes in runs on the machine's threads.
        const size_t runs = faces.size() < (size_t(1) << 16) ? 1 : lf_work_threads();
        lf_side_by_side(runs, runs, [&](size_t r) {
            const auto from = static_cast<uint32_t>(size_t(n) * r / runs);
            const auto to = static_cast<uint32_t>(size_t(n) * (r + 1) / runs);
            for (uint32_t u = from; u < to; ++u) {
                uint64_t* const begin = side.data() + first[u];
                uint64_t* const end = side.data() + first[size_t(u) + 1];
                // Nothing to sort; and without any face begin is null, so
                // begin + 1 must not be formed.
                if (end - begin < 2)
                    continue;
                if (end - begin > 32) {
                    std::sort(begin, end);
                    continue;
                }
                for (uint64_t* at = begin + 1; at < end; ++at) {
                    const uint64_t key = *at;
                    uint64_t* to_slot = at;
                    for (; to_slot > begin && *(to_slot - 1) > key; --to_slot)
                        *to_slot = *(to_slot - 1);
                    *to_slot = key;
                }
            }
        });
    }
    // Calls visit(u, w, begin, end) for each edge u-w (w below u) with its
    // sides.
    template <class Visit>
    void Edges(uint32_t n, Visit visit) const
    {
        for (uint32_t u = 0; u < n; ++u) {
            const uint32_t end = first[size_t(u) + 1];
            for (uint32_t a = first[u]; a < end;) {
                uint32_t b = a + 1;
                while (b < end && side[b] >> 33 == side[a] >> 33)
                    ++b;
                visit(u, static_cast<uint32_t>(side[a] >> 33), a, b);
                a = b;
            }
        }
    }
    static uint32_t Face(uint64_t entry) { return static_cast<uint32_t>(entry); }
    static bool FromUpper(uint64_t entry) { return ((entry >> 32) & 1) != 0; }
};

// The triangulation as triangles with their neighbours, which edge flips
// need and the neighbour lists cannot give: vertices counter-clockwise,
// `nb[t][j]` the triangle across the edge opposite vertex j.
struct FacesMesh {
    const lf_point* p = nullptr;
    std::vector<std::array<uint32_t, 3>> v;
    std::vector<std::array<int32_t, 3>> nb;
    std::vector<int32_t> at; // a triangle of each vertex
    // Whether each triangle is a face kept: no flip may take an edge of one
    // away. A flip never touches a kept face (its edges are all kept), so
    // the two triangles it rebuilds are never kept ones.
    std::vector<char> face_kept;
    // The triangles' edges by their upper corner, as the faces' sides file
    // them: for node u, entries first[u] .. first[u + 1] - 1, one for each
    // triangle beside each of its edges to a lower node w; an entry's
    // Upper() is w * 2 + 1 when the triangle runs u -> w, w * 2 when
    // w -> u; ascending. (A million faces' sides are 48 MB: they are filed
    // once and handed over, not copied.)
    FaceSides upper;
    static uint64_t Upper(uint64_t entry) { return entry >> 32; }

    // Files the triangles' edges by their upper corner.
    void EdgesByUpperCorner(uint32_t n) { upper.File(v, n); }

    // Marks each triangle record of the lists (numbered as own_build numbers
    // them: node by node, pair by pair) shown when it is a triangle of the
    // mesh and hidden when not (a gap of the hull). Two lower neighbours a,
    // b of node i that follow each other counter-clockwise have no other
    // neighbour between them, so their pair is a triangle exactly when one
    // runs i -> a. Needs the edges by upper corner of the mesh's triangles;
    // the number of records shown.
    size_t MarkTriangleRecords(surf* s) const
    {
        size_t shown = 0;
        uint32_t t = 0;
        for (uint32_t i = 0; i < s->np; ++i) {
            const uint64_t* const begin = upper.side.data() + upper.first[i];
            const uint64_t* const end = upper.side.data() + upper.first[size_t(i) + 1];
            const uint32_t start = i == 0 ? 0 : s->linex[i - 1];
            for (uint32_t k = start + 1; k < s->linex[i] && t < s->nt; ++k, ++t) {
                const uint64_t wanted = uint64_t(s->line[k - 1]) * 2 + 1;
                const uint64_t* const found = std::lower_bound(
                    begin, end, wanted, [](uint64_t entry, uint64_t key) { return Upper(entry) < key; });
                if (found != end && Upper(*found) == wanted) {
                    s->own[t].flag &= ~1u;
                    ++shown;
                } else {
                    s->own[t].flag |= 1u;
                }
            }
        }
        return shown;
    }

    int index(int32_t t, uint32_t u) const
    {
        const auto& tri = v[size_t(t)];
        return tri[0] == u ? 0 : tri[1] == u ? 1 : tri[2] == u ? 2 : -1;
    }

    // From the neighbour lists: the triangle (apex, line[k - 1], line[k])
    // for each pair, paired with its neighbours through their shared edges.
    bool Build(const surf* s)
    {
        p = s->point;
        at.assign(s->np, kNone);
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k) {
                const int32_t t = static_cast<int32_t>(v.size());
                v.push_back({ i, s->line[k - 1], s->line[k] });
                nb.push_back({ kNone, kNone, kNone });
                face_kept.push_back(0);
                for (uint32_t u : v.back())
                    at[u] = t;
            }
        // Each edge's two sides meet when the sides are sorted by edge.
        std::vector<std::pair<uint64_t, uint32_t>> sides;
        sides.reserve(v.size() * 3);
        for (size_t t = 0; t < v.size(); ++t)
            for (uint32_t j = 0; j < 3; ++j)
                sides.emplace_back(faces_edge_key(v[t][(j + 1) % 3], v[t][(j + 2) % 3]), uint32_t(t * 3 + j));
        std::sort(sides.begin(), sides.end());
        for (size_t i = 0; i + 1 < sides.size(); ++i)
            if (sides[i].first == sides[i + 1].first) {
                const uint32_t a = sides[i].second, b = sides[i + 1].second;
                nb[a / 3][a % 3] = static_cast<int32_t>(b / 3);
                nb[b / 3][b % 3] = static_cast<int32_t>(a / 3);
                ++i;
            }
        return !v.empty();
    }

    // The faces themselves (counter-clockwise corner numbers) as the mesh,
    // when they are a triangulation of their points' convex hull: every
    // point a corner, every edge between two faces turned opposite ways,
    // and the edges of one face alone a single loop that never turns
    // right, with as many faces as such a triangulation has. False, with
    // the mesh left empty, otherwise.
    // The faces are taken from `faces`, which is left empty, or as it was
    // when they are no such triangulation.
    // `sides`, when given, are the faces' sides as FaceSides files them:
    // they are taken over, and given back when the faces are no such
    // triangulation.
    bool FromFaces(const surf* s, std::vector<std::array<uint32_t, 3>>& faces, FaceSides* sides = nullptr)
    {
        // Faces taken as they are need no flips: the mesh gets no
        // neighbours, only its edges by their upper corner for the lists.
        p = s->point;
        const uint32_t n = s->np;
        v.clear();
        v.swap(faces);
        bool took = false;
        auto fail = [&]() {
            faces.swap(v);
            v.clear();
            if (took)
                *sides = std::move(upper);
            upper = FaceSides();
            return false;
        };
        {
            std::vector<char> corner(n, 0);
            for (const auto& tri : v)
                for (uint32_t u : tri)
                    corner[u] = 1;
            if (std::find(corner.begin(), corner.end(), 0) != corner.end())
                return fail();
        }
        if (sides != nullptr) {
            upper = std::move(*sides);
            took = true;
        } else
            EdgesByUpperCorner(n);
        // An edge's entries stand side by side: one is an edge of one face
        // alone, on the boundary; two must run opposite ways; an edge of
        // two faces turned the same way, or of three or more, is no
        // triangulation.
        std::vector<uint32_t> boundary_next(n, kNoNext);
        size_t boundary = 0;
        for (uint32_t u = 0; u < n; ++u) {
            const uint32_t end = upper.first[size_t(u) + 1];
            for (uint32_t a = upper.first[u]; a < end;) {
                const uint64_t w = Upper(upper.side[a]) / 2;
                uint32_t b = a + 1;
                while (b < end && Upper(upper.side[b]) / 2 == w)
                    ++b;
                if (b - a == 1) {
                    const bool leaves = (Upper(upper.side[a]) & 1) != 0;
                    const uint32_t from = leaves ? u : uint32_t(w), to = leaves ? uint32_t(w) : u;
                    if (boundary_next[from] != kNoNext)
                        return fail();
                    boundary_next[from] = to;
                    ++boundary;
                } else if (b - a != 2 || Upper(upper.side[a]) == Upper(upper.side[a + 1])) {
                    return fail();
                }
                a = b;
            }
        }
        if (boundary < 3 || v.size() + boundary + 2 != size_t(n) * 2)
            return fail();
        uint32_t start = 0;
        while (start < n && boundary_next[start] == kNoNext)
            ++start;
        // Left turns only, and once round: a loop that winds twice (faces
        // folded over each other) turns through 4 pi.
        uint32_t previous = start, current = boundary_next[start];
        double turning = 0;
        for (size_t step = 0; step < boundary; ++step) {
            const uint32_t next = boundary_next[current];
            if (next == kNoNext || tin_orient(p[previous], p[current], p[next]) < 0)
                return fail();
            const double ax = p[current].x - p[previous].x, ay = p[current].y - p[previous].y;
            const double bx = p[next].x - p[current].x, by = p[next].y - p[current].y;
            turning += std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
            previous = current;
            current = next;
        }
        if (previous != start || !(turning < 3 * M_PI))
            return fail();
        return true;
    }

    // Calls visit(t, k) for each triangle around u (k: u's place in it)
    // until it answers true; the triangle it stopped at, or kNone.
    template <class Visit>
    int32_t Around(uint32_t u, Visit visit) const
    {
        const int32_t start = at[u];
        if (start == kNone)
            return kNone;
        int32_t t = start;
        do {
            const int k = index(t, u);
            if (visit(t, k))
                return t;
            t = nb[size_t(t)][size_t((k + 1) % 3)];
        } while (t != kNone && t != start);
        if (t == start)
            return kNone;
        // The hull stopped the counter-clockwise turn: the rest lies the
        // other way.
        t = start;
        for (;;) {
            t = nb[size_t(t)][size_t((index(t, u) + 2) % 3)];
            if (t == kNone || t == start)
                return kNone;
            if (visit(t, index(t, u)))
                return t;
        }
    }

    // The triangle that holds the directed edge a -> b counter-clockwise.
    int32_t EdgeTriangle(uint32_t a, uint32_t b) const
    {
        return Around(a, [&](int32_t t, int k) { return v[size_t(t)][size_t((k + 1) % 3)] == b; });
    }

    void Repoint(int32_t t, int32_t from, int32_t to)
    {
        if (t == kNone)
            return;
        for (int32_t& n : nb[size_t(t)])
            if (n == from)
                n = to;
    }

    // Flips edge a-b when its quadrilateral is strictly convex; the new
    // edge's ends, or false.
    bool Flip(uint32_t a, uint32_t b, uint32_t& r_out, uint32_t& s_out)
    {
        const int32_t t1 = EdgeTriangle(a, b), t2 = EdgeTriangle(b, a);
        if (t1 == kNone || t2 == kNone)
            return false;
        const uint32_t r = v[size_t(t1)][size_t((index(t1, a) + 2) % 3)];
        const uint32_t s = v[size_t(t2)][size_t((index(t2, b) + 2) % 3)];
        if (tin_orient(p[a], p[s], p[r]) <= 0 || tin_orient(p[s], p[b], p[r]) <= 0)
            return false;
        const int32_t across_as = nb[size_t(t2)][size_t(index(t2, b))];
        const int32_t across_sb = nb[size_t(t2)][size_t(index(t2, a))];
        const int32_t across_br = nb[size_t(t1)][size_t(index(t1, a))];
        const int32_t across_ra = nb[size_t(t1)][size_t(index(t1, b))];
        v[size_t(t1)] = { a, s, r };
        nb[size_t(t1)] = { t2, across_ra, across_as };
        v[size_t(t2)] = { s, b, r };
        nb[size_t(t2)] = { across_br, t1, across_sb };
        Repoint(across_as, t2, t1);
        Repoint(across_br, t1, t2);
        at[a] = at[r] = t1;
        at[b] = at[s] = t2;
        r_out = r;
        s_out = s;
        return true;
    }

    bool Crosses(uint32_t u, uint32_t w, uint32_t a, uint32_t b) const
    {
        const int oa = tin_orient(p[u], p[w], p[a]), ob = tin_orient(p[u], p[w], p[b]);
        return oa != 0 && ob != 0 && oa != ob && tin_orient(p[a], p[b], p[u]) * tin_orient(p[a], p[b], p[w]) < 0;
    }

    // Makes u-w an edge by flipping the edges it crosses (no point is
    // added); false when a point lies on it or it crosses a kept face's
    // edge, the triangulation then being as it was or another of the same
    // points.
    bool Insert(uint32_t u, uint32_t w)
    {
        if (EdgeTriangle(u, w) != kNone || EdgeTriangle(w, u) != kNone)
            return true;
        // The triangle around u that the segment leaves through.
        bool blocked = false;
        uint32_t right = 0, left = 0;
        int32_t t = Around(u, [&](int32_t tri, int k) {
            const uint32_t b = v[size_t(tri)][size_t((k + 1) % 3)], c = v[size_t(tri)][size_t((k + 2) % 3)];
            const int ob = tin_orient(p[u], p[w], p[b]), oc = tin_orient(p[u], p[w], p[c]);
            const auto ahead = [&](uint32_t x) {
                return (p[x].x - p[u].x) * (p[w].x - p[u].x) + (p[x].y - p[u].y) * (p[w].y - p[u].y) > 0;
            };
            if ((ob == 0 && ahead(b)) || (oc == 0 && ahead(c))) {
                blocked = true;
                return true;
            }
            if (ob < 0 && oc > 0) {
                right = b;
                left = c;
                return true;
            }
            return false;
        });
        if (blocked || t == kNone)
            return false;
        std::deque<std::pair<uint32_t, uint32_t>> crossed;
        // `t` holds the crossed edge right -> left; the walk goes on into
        // the triangle beyond it.
        for (;;) {
            const int opposite = (index(t, left) + 1) % 3;
            const int32_t next = nb[size_t(t)][size_t(opposite)];
            if (next == kNone || face_kept[size_t(t)] != 0 || face_kept[size_t(next)] != 0)
                return false;
            crossed.emplace_back(right, left);
            const uint32_t x = v[size_t(next)][size_t((index(next, left) + 2) % 3)];
            if (x == w)
                break;
            const int side = tin_orient(p[u], p[w], p[x]);
            if (side == 0)
                return false;
            (side < 0 ? right : left) = x;
            t = next;
        }
        // Sloan's flips: an edge whose quadrilateral is not convex waits
        // for its neighbours to be flipped first.
        size_t budget = 64 * crossed.size() * crossed.size() + 1024;
        while (!crossed.empty()) {
            if (budget-- == 0)
                return false;
            const auto [a, b] = crossed.front();
            crossed.pop_front();
            uint32_t r = 0, s = 0;
            if (!Flip(a, b, r, s)) {
                crossed.emplace_back(a, b);
                continue;
            }
            if (Crosses(u, w, r, s))
                crossed.emplace_back(r, s);
        }
        return EdgeTriangle(u, w) != kNone || EdgeTriangle(w, u) != kNone;
    }

    // Back into the neighbour lists: each node's lower neighbours,
    // counter-clockwise, from the edges by their upper corner (filed here
    // unless FromFaces filed them for the same triangles).
    bool Lists(surf* s)
    {
        try {
            if (upper.first.size() != size_t(s->np) + 1)
                EdgesByUpperCorner(s->np);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return tin_store_lists(s, [&](uint32_t i, std::vector<uint32_t>& lower) {
            for (uint32_t k = upper.first[i]; k < upper.first[size_t(i) + 1]; ++k)
                lower.push_back(static_cast<uint32_t>(Upper(upper.side[k]) / 2));
        });
    }
};

constexpr uint32_t kNoPoint = UINT32_MAX;

// The surface's point numbers by exact plan position, in an open-addressed
// table: a face names its corners about six times each.
class FacesPlaces {
public:
    FacesPlaces(const lf_point* points, uint32_t count)
        : m_points(points)
    {
        size_t size = 16;
        while (size < size_t(count) * 2)
            size *= 2;
        m_mask = size - 1;
        m_slot.assign(size, kNoPoint);
        for (uint32_t i = 0; i < count; ++i) {
            size_t at = Hash(points[i].x, points[i].y);
            while (m_slot[at] != kNoPoint)
                at = (at + 1) & m_mask;
            m_slot[at] = i;
        }
    }
    uint32_t Find(double x, double y) const
    {
        for (size_t at = Hash(x, y);; at = (at + 1) & m_mask) {
            const uint32_t i = m_slot[at];
            if (i == kNoPoint || (m_points[i].x == x && m_points[i].y == y))
                return i;
        }
    }

private:
    static uint64_t Bits(double v)
    {
        // 0 and -0 are one place.
        v = v == 0 ? 0.0 : v;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    size_t Hash(double x, double y) const
    {
        uint64_t h = Bits(x) * 0x9E3779B97F4A7C15ull ^ (Bits(y) + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<size_t>(h ^ (h >> 32)) & m_mask;
    }
    const lf_point* m_points;
    size_t m_mask = 0;
    std::vector<uint32_t> m_slot;
};

// A table of faces' corner places: lf_points, or plan positions as x, y
// pairs (read where the caller keeps them: a million are 16 MB).
struct FacePlaceTable {
    const lf_point* points = nullptr;
    const double* xy = nullptr;
    size_t count = 0;
    // The height of each place beside `xy` (null: the table holds none).
    const double* z = nullptr;
    double X(size_t k) const { return points != nullptr ? points[k].x : xy[k * 2]; }
    double Y(size_t k) const { return points != nullptr ? points[k].y : xy[k * 2 + 1]; }
    bool HasZ() const { return points != nullptr || z != nullptr; }
    double Z(size_t k) const { return points != nullptr ? points[k].z : z[k]; }
};

// The surface's number of each place of the table, kNoPoint where it is
// no point of the surface.
std::vector<uint32_t> places_numbers(const surf* s, const FacePlaceTable& places)
{
    const size_t place_count = places.count;
    std::vector<uint32_t> number(place_count);
    // A table in the surface's own order (its points, fed sorted, none left
    // out or merged) numbers itself.
    size_t same = 0;
    if (place_count == s->np)
        while (same < place_count && places.X(same) == s->point[same].x && places.Y(same) == s->point[same].y)
            ++same;
    if (same == place_count && place_count > 0) {
        for (size_t k = 0; k < place_count; ++k)
            number[k] = static_cast<uint32_t>(k);
        return number;
    }
    const FacesPlaces place(s->point, s->np);
    for (size_t k = 0; k < place_count; ++k)
        number[k] = place.Find(places.X(k), places.Y(k));
    return number;
}

// What the last build from faces did.
lf_face_report g_last_face_report;

// Twice the signed plan area of a face: positive when its corners run
// counter-clockwise.
double face_twice_area(const lf_point* p, const std::array<uint32_t, 3>& c)
{
    return (p[c[1]].x - p[c[0]].x) * (p[c[2]].y - p[c[0]].y) - (p[c[2]].x - p[c[0]].x) * (p[c[1]].y - p[c[0]].y);
}

// The surface's number of a face's corner: kNoPoint also for a number
// beyond the table.
uint32_t corner_number(const std::vector<uint32_t>& number, uint32_t corner)
{
    return corner < number.size() ? number[corner] : kNoPoint;
}

// A face's three corners as the surface's point numbers; false when one of
// them is no point of the surface.
bool face_corner_numbers(const std::vector<uint32_t>& number, const uint32_t* face, std::array<uint32_t, 3>& corner)
{
    for (int j = 0; j < 3; ++j) {
        corner[size_t(j)] = corner_number(number, face[j]);
        if (corner[size_t(j)] == kNoPoint)
            return false;
    }
    return true;
}

// A file's faces as the surface's point numbers: each with area turned
// counter-clockwise, with the file's number of the face; those without
// area apart; faces naming no point counted.
struct NumberedFaces {
    std::vector<std::array<uint32_t, 3>> corner;
    std::vector<uint32_t> file;
    // Of each face: 1 when it folds back over its neighbours (its corners
    // run the other way round in plan than the surface's, which is the
    // way of the larger part of its plan area).
    std::vector<char> folded;
    std::vector<std::array<uint32_t, 3>> flat;
    size_t no_point = 0;
    // Vertical faces: a wall's or kerb's, naming one plan position at two
    // heights. They have no plan area and are no fault.
    size_t vertical = 0;
    // The surface's number of each place of the table.
    std::vector<uint32_t> number;
};

// Whether a face without plan area is vertical: two of its corners are
// places at one plan position that the table gives different heights.
bool face_vertical(const FacePlaceTable& places, const std::vector<uint32_t>& number, const uint32_t* face)
{
    if (!places.HasZ())
        return false;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (face[a] < places.count && face[b] < places.count && number[face[a]] == number[face[b]]
                && places.Z(face[a]) != places.Z(face[b]))
                return true;
    return false;
}

// The surface's points in the library's order, without their TIN, and the
// faces numbered into them; false when the points cannot be triangulated
// (the slow path then says why).
bool faces_numbered(surf* s, const FacePlaceTable& places, const uint32_t* faces, size_t count, NumberedFaces& out)
{
    tin_drop(s);
    if (s->point == nullptr || s->np < 3 || count == 0 || pts_sort_dedupe() != 0 || s->np < 3)
        return false;
    for (uint32_t i = 0; i < s->np; ++i)
        if (!(std::fabs(s->point[i].x) <= 1e75 && std::fabs(s->point[i].y) <= 1e75))
            return false;
    out.number = places_numbers(s, places);
    const std::vector<uint32_t>& number = out.number;
    // The faces are numbered in runs on the machine's threads (a few faces
    // keep to one), each run filing the faces it keeps where its own faces
    // start; the runs are then closed up in the file's order.
    struct Run {
        std::vector<std::array<uint32_t, 3>> flat;
        size_t kept = 0, no_point = 0, vertical = 0;
        // Twice the plan area of the faces that turn each way.
        double area[2] = { 0.0, 0.0 };
    };
    const size_t runs = count < (size_t(1) << 16) ? 1 : lf_work_threads();
    std::vector<Run> run(runs);
    lf_reserve_huge(out.corner, count);
    lf_reserve_huge(out.file, count);
    out.corner.resize(count);
    out.file.resize(count);
    out.folded.assign(count, 0);
    const lf_point* const point = s->point;
    auto first_face = [&](size_t r) { return count * r / runs; };
    lf_side_by_side(runs, runs, [&](size_t r) {
        Run& mine = run[r];
        size_t at = first_face(r);
        for (size_t f = first_face(r); f < first_face(r + 1); ++f) {
            std::array<uint32_t, 3> corner {};
            // A face naming a point the file does not have is no face of
            // its surface, and is counted as left out.
            if (!face_corner_numbers(number, faces + f * 3, corner)) {
                ++mine.no_point;
                continue;
            }
            const int turn = tin_orient(point[corner[0]], point[corner[1]], point[corner[2]]);
            if (turn == 0) {
                if (face_vertical(places, number, faces + f * 3))
                    ++mine.vertical;
                else
                    mine.flat.push_back(corner);
                continue;
            }
            mine.area[turn < 0 ? 1 : 0] += std::fabs(face_twice_area(point, corner));
            // The way it turns, for now; made a fold mark once the
            // surface's way is known.
            out.folded[at] = turn < 0 ? 1 : 0;
            if (turn < 0)
                std::swap(corner[1], corner[2]);
            out.corner[at] = corner;
            out.file[at] = static_cast<uint32_t>(f);
            ++at;
        }
        mine.kept = at - first_face(r);
    });
    size_t end = 0;
    double area[2] = { 0.0, 0.0 };
    for (size_t r = 0; r < runs; ++r) {
        const size_t from = first_face(r);
        area[0] += run[r].area[0];
        area[1] += run[r].area[1];
        if (end != from) {
            std::copy(out.corner.begin() + long(from), out.corner.begin() + long(from + run[r].kept),
                out.corner.begin() + long(end));
            std::copy(
                out.file.begin() + long(from), out.file.begin() + long(from + run[r].kept), out.file.begin() + long(end));
            std::copy(out.folded.begin() + long(from), out.folded.begin() + long(from + run[r].kept),
                out.folded.begin() + long(end));
        }
        end += run[r].kept;
        out.flat.insert(out.flat.end(), run[r].flat.begin(), run[r].flat.end());
        out.no_point += run[r].no_point;
        out.vertical += run[r].vertical;
    }
    out.corner.resize(end);
    out.file.resize(end);
    out.folded.resize(end);
    // The faces that turn the way of the smaller plan area fold back.
    if (area[1] > area[0])
        for (char& mark : out.folded)
            mark = mark != 0 ? 0 : 1;
    return true;
}


// Whether the corners of two faces at one node overlap: each face's
// corner there is a wedge of less than a half turn, counter-clockwise
// from the ray to its next corner to the ray to the one after.
bool faces_wedges_overlap(
    const lf_point* p, uint32_t apex, const std::array<uint32_t, 3>& f, const std::array<uint32_t, 3>& g)
{
    auto wedge = [&](const std::array<uint32_t, 3>& tri) {
        const int k = tri[0] == apex ? 0 : tri[1] == apex ? 1 : 2;
        return std::pair { tri[size_t((k + 1) % 3)], tri[size_t((k + 2) % 3)] };
    };
    const auto [a1, b1] = wedge(f);
    const auto [a2, b2] = wedge(g);
    const lf_point& v = p[apex];
    auto inside = [&](uint32_t a, uint32_t b, uint32_t d) {
        return tin_orient(v, p[a], p[d]) > 0 && tin_orient(v, p[d], p[b]) > 0;
    };
    const bool same_start = tin_orient(v, p[a1], p[a2]) == 0
        && (p[a1].x - v.x) * (p[a2].x - v.x) + (p[a1].y - v.y) * (p[a2].y - v.y) > 0;
    return same_start || inside(a1, b1, a2) || inside(a2, b2, a1);
}

// Makes the current surface a stand-in for the length of a scope, the
// surface before current again after it.
class CurrentSurface {
public:
    explicit CurrentSurface(surf* s)
        : m_before(csrf)
    {
        csrf = s;
    }
    ~CurrentSurface() { csrf = m_before; }
    CurrentSurface(const CurrentSurface&) = delete;
    CurrentSurface& operator=(const CurrentSurface&) = delete;

private:
    surf* m_before;
};

// The triangles that fill the hull round the kept faces (the concave
// outline's bays, gaps, the places of faces set apart): the points on the
// kept faces' free edges and the points no kept face names are
// triangulated, the free edges made edges by flips, and the triangles on
// the outer side of them taken. False when a free edge cannot be made an
// edge (`blocked` then names its face) or the sides do not agree.
bool faces_fill(const surf* s, const std::vector<std::array<uint32_t, 3>>& faces, const std::vector<char>& apart,
    const FaceSides& sides, std::vector<std::array<uint32_t, 3>>& fill, std::vector<uint32_t>& blocked)
{
    const uint32_t n = s->np;
    struct FreeEdge {
        uint32_t from, to, face;
    };
    std::vector<FreeEdge> free_edges;
    std::vector<char> kept_corner(n, 0);
    for (size_t f = 0; f < faces.size(); ++f)
        if (!apart[f])
            for (uint32_t u : faces[f])
                kept_corner[u] = 1;
    std::vector<char> in_fill(n, 0);
    for (uint32_t i = 0; i < n; ++i)
        in_fill[i] = kept_corner[i] ? 0 : 1;
    bool crowded = false;
    sides.Edges(n, [&](uint32_t u, uint32_t w, uint32_t a, uint32_t b) {
        int count[2] = { 0, 0 };
        uint32_t face = 0;
        bool from_upper = false;
        for (uint32_t k = a; k < b; ++k) {
            const uint64_t entry = sides.side[k];
            if (apart[FaceSides::Face(entry)])
                continue;
            ++count[FaceSides::FromUpper(entry) ? 1 : 0];
            face = FaceSides::Face(entry);
            from_upper = FaceSides::FromUpper(entry);
        }
        if (count[0] > 1 || count[1] > 1)
            crowded = true;
        if (count[0] + count[1] == 1) {
            // The face lies on the left of its edge as it runs.
            free_edges.push_back(from_upper ? FreeEdge { u, w, face } : FreeEdge { w, u, face });
            in_fill[u] = in_fill[w] = 1;
        }
    });
    if (crowded)
        return false;
    std::vector<uint32_t> global;
    std::vector<uint32_t> local(n, kNoPoint);
    for (uint32_t i = 0; i < n; ++i)
        if (in_fill[i]) {
            local[i] = static_cast<uint32_t>(global.size());
            global.push_back(i);
        }
    if (global.size() < 3)
        return false;
    // The fill's points, in the library's order still, as a surface of
    // their own, triangulated as any surface is.
    surf part {};
    part.point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * global.size()));
    if (part.point == nullptr)
        throw std::bad_alloc();
    for (size_t k = 0; k < global.size(); ++k)
        part.point[k] = s->point[global[k]];
    part.np = part.npi = static_cast<uint32_t>(global.size());
    struct Release {
        surf& part;
        ~Release()
        {
            tin_drop(&part);
            std::free(part.point);
        }
    } release { part };
    surf_extents(&part);
    {
        const CurrentSurface current(&part);
        if (retin() != 0 || part.np != global.size())
            return false;
    }
    FacesMesh cdt;
    if (!cdt.Build(&part))
        return false;
    for (const FreeEdge& e : free_edges)
        if (!cdt.Insert(local[e.from], local[e.to]))
            blocked.push_back(e.face);
    if (!blocked.empty())
        return false;
    // Each free edge a wall: the kept faces' side of it is no fill, the
    // other side is, and so is all that meets it without crossing a wall.
    std::vector<std::array<char, 3>> wall(cdt.v.size(), { 0, 0, 0 });
    std::vector<char> side(cdt.v.size(), 0); // 1 kept faces, 2 fill
    std::vector<int32_t> stack;
    auto seed = [&](int32_t t, char what) {
        if (t == kNone)
            return true;
        if (side[size_t(t)] != 0 && side[size_t(t)] != what)
            return false;
        if (side[size_t(t)] == 0)
            stack.push_back(t);
        side[size_t(t)] = what;
        return true;
    };
    for (const FreeEdge& e : free_edges) {
        const uint32_t a = local[e.from], b = local[e.to];
        const int32_t left = cdt.EdgeTriangle(a, b), right = cdt.EdgeTriangle(b, a);
        if (left == kNone)
            return false;
        wall[size_t(left)][size_t((cdt.index(left, a) + 2) % 3)] = 1;
        if (right != kNone)
            wall[size_t(right)][size_t((cdt.index(right, b) + 2) % 3)] = 1;
        if (!seed(left, 1) || !seed(right, 2))
            return false;
    }
    while (!stack.empty()) {
        const int32_t t = stack.back();
        stack.pop_back();
        for (int j = 0; j < 3; ++j) {
            const int32_t next = cdt.nb[size_t(t)][size_t(j)];
            if (next == kNone || wall[size_t(t)][size_t(j)])
                continue;
            if (side[size_t(next)] == 0) {
                side[size_t(next)] = side[size_t(t)];
                stack.push_back(next);
            } else if (side[size_t(next)] != side[size_t(t)]) {
                return false;
            }
        }
    }
    std::vector<char> in_fill_triangle(global.size(), 0);
    for (size_t t = 0; t < cdt.v.size(); ++t) {
        if (side[t] == 0)
            return false;
        if (side[t] == 2) {
            fill.push_back({ global[cdt.v[t][0]], global[cdt.v[t][1]], global[cdt.v[t][2]] });
            for (uint32_t u : cdt.v[t])
                in_fill_triangle[u] = 1;
        }
    }
    // A point that only faces set apart name, lying on a kept face (a fold
    // left it there), sets that face apart too.
    std::vector<uint32_t> stranded;
    for (size_t k = 0; k < global.size(); ++k)
        if (!in_fill_triangle[k] && !kept_corner[global[k]])
            stranded.push_back(global[k]);
    if (stranded.empty())
        return true;
    if (stranded.size() > 16)
        return false;
    for (size_t f = 0; f < faces.size(); ++f) {
        if (apart[f])
            continue;
        const auto& c = faces[f];
        for (uint32_t u : stranded)
            if (tin_orient(s->point[c[0]], s->point[c[1]], s->point[u]) >= 0
                && tin_orient(s->point[c[1]], s->point[c[2]], s->point[u]) >= 0
                && tin_orient(s->point[c[2]], s->point[c[0]], s->point[u]) >= 0
                && u != c[0] && u != c[1] && u != c[2]) {
                blocked.push_back(static_cast<uint32_t>(f));
                break;
            }
    }
    return false;
}

// The faces that overlap others, picked so that as few as can be are set
// apart: two faces on one side of an edge, a face over a corner of
// another at a node of such an edge or over such a node, and every face
// with a point of a face without area on its edge. False when the faults are too many to pick
// among (the slow path then sets each face in on its own).
bool faces_pick_apart(const surf* s, const NumberedFaces& numbered, const FaceSides& sides, std::vector<char>& apart)
{
    const uint32_t n = s->np;
    const std::vector<std::array<uint32_t, 3>>& faces = numbered.corner;
    constexpr size_t kMostConflicts = 100000;
    std::vector<std::pair<uint32_t, uint32_t>> conflicts;
    std::vector<uint32_t> check_nodes;
    bool too_many = false;
    sides.Edges(n, [&](uint32_t u, uint32_t w, uint32_t a, uint32_t b) {
        if (b - a <= 1 || too_many)
            return;
        bool fault = false;
        for (uint32_t i = a; i < b; ++i)
            for (uint32_t j = i + 1; j < b; ++j)
                if (FaceSides::FromUpper(sides.side[i]) == FaceSides::FromUpper(sides.side[j])) {
                    conflicts.emplace_back(FaceSides::Face(sides.side[i]), FaceSides::Face(sides.side[j]));
                    fault = true;
                }
        if (fault) {
            check_nodes.push_back(u);
            check_nodes.push_back(w);
        }
        too_many = conflicts.size() > kMostConflicts;
    });
    if (too_many)
        return false;
    // A face without area has one corner between the other two: a face
    // whose edge joins those two has that point on its edge.
    for (const auto& flat : numbered.flat) {
        // The points are numbered in their (y, x) order, which is their
        // order along a line.
        std::array<uint32_t, 3> c = flat;
        std::sort(c.begin(), c.end());
        // A face that names a point twice has no third point on its edge.
        if (c[1] == c[0] || c[1] == c[2])
            continue;
        const uint32_t upper = c[2], lower = c[0];
        for (uint32_t k = sides.first[upper]; k < sides.first[size_t(upper) + 1]; ++k)
            if (sides.side[k] >> 33 == lower)
                apart[FaceSides::Face(sides.side[k])] = 1;
    }
    if (!check_nodes.empty()) {
        std::sort(check_nodes.begin(), check_nodes.end());
        check_nodes.erase(std::unique(check_nodes.begin(), check_nodes.end()), check_nodes.end());
        if (check_nodes.size() > kMostConflicts / 4)
            return false;
        std::vector<char> check(n, 0);
        for (uint32_t u : check_nodes)
            check[u] = 1;
        std::vector<std::pair<uint32_t, uint32_t>> at_node;
        for (size_t f = 0; f < faces.size(); ++f)
            for (uint32_t u : faces[f])
                if (check[u])
                    at_node.emplace_back(u, static_cast<uint32_t>(f));
        std::sort(at_node.begin(), at_node.end());
        auto group = [&](uint32_t u) {
            const auto from = std::lower_bound(at_node.begin(), at_node.end(), std::pair<uint32_t, uint32_t>(u, 0));
            auto to = from;
            while (to != at_node.end() && to->first == u)
                ++to;
            return std::pair { from, to };
        };
        // The faces round a node's neighbours that are checked too: a node
        // moved into one of them (its own faces then lying over that face)
        // is found there.
        std::vector<uint32_t> around;
        for (size_t a = 0; a < at_node.size();) {
            size_t b = a + 1;
            const uint32_t u = at_node[a].first;
            while (b < at_node.size() && at_node[b].first == u)
                ++b;
            for (size_t i = a; i < b; ++i)
                for (size_t j = i + 1; j < b; ++j)
                    if (faces_wedges_overlap(s->point, u, faces[at_node[i].second], faces[at_node[j].second]))
                        conflicts.emplace_back(at_node[i].second, at_node[j].second);
            around.clear();
            for (size_t i = a; i < b; ++i)
                for (uint32_t x : faces[at_node[i].second])
                    if (x != u && check[x]) {
                        const auto [from, to] = group(x);
                        for (auto it = from; it != to; ++it)
                            around.push_back(it->second);
                    }
            std::sort(around.begin(), around.end());
            around.erase(std::unique(around.begin(), around.end()), around.end());
            for (uint32_t g : around) {
                const auto& c = faces[g];
                if (c[0] == u || c[1] == u || c[2] == u)
                    continue;
                if (tin_orient(s->point[c[0]], s->point[c[1]], s->point[u]) >= 0
                    && tin_orient(s->point[c[1]], s->point[c[2]], s->point[u]) >= 0
                    && tin_orient(s->point[c[2]], s->point[c[0]], s->point[u]) >= 0)
                    for (size_t i = a; i < b; ++i)
                        conflicts.emplace_back(g, at_node[i].second);
            }
            a = b;
            if (conflicts.size() > kMostConflicts)
                return false;
        }
    }
    // A face that folds back over its neighbours goes before any face it
    // lies over: those are the surface, the fold is the fault.
    for (const auto& [f, g] : conflicts)
        if (!apart[f] && !apart[g] && numbered.folded[f] != numbered.folded[g])
            apart[numbered.folded[f] != 0 ? f : g] = 1;
    // Of the rest, the face in most overlaps goes first (of two alike, the
    // one the file gives later), until no two faces kept overlap.
    std::vector<uint32_t> involved;
    for (const auto& [f, g] : conflicts)
        if (!apart[f] && !apart[g]) {
            involved.push_back(f);
            involved.push_back(g);
        }
    std::sort(involved.begin(), involved.end());
    involved.erase(std::unique(involved.begin(), involved.end()), involved.end());
    auto slot = [&](uint32_t f) {
        return static_cast<size_t>(std::lower_bound(involved.begin(), involved.end(), f) - involved.begin());
    };
    std::vector<uint32_t> first(involved.size() + 1, 0);
    std::vector<uint32_t> partner;
    {
        std::vector<std::pair<uint32_t, uint32_t>> both;
        for (const auto& [f, g] : conflicts)
            if (!apart[f] && !apart[g]) {
                both.emplace_back(static_cast<uint32_t>(slot(f)), static_cast<uint32_t>(slot(g)));
                both.emplace_back(static_cast<uint32_t>(slot(g)), static_cast<uint32_t>(slot(f)));
            }
        std::sort(both.begin(), both.end());
        for (const auto& [f, g] : both) {
            ++first[f + 1];
            partner.push_back(g);
        }
        for (size_t k = 0; k < involved.size(); ++k)
            first[k + 1] += first[k];
    }
    std::vector<uint32_t> live(involved.size());
    for (size_t k = 0; k < involved.size(); ++k)
        live[k] = first[k + 1] - first[k];
    std::priority_queue<std::pair<uint32_t, uint32_t>> queue;
    for (size_t k = 0; k < involved.size(); ++k)
        queue.emplace(live[k], static_cast<uint32_t>(k));
    while (!queue.empty()) {
        const auto [count, k] = queue.top();
        queue.pop();
        if (count == 0)
            break;
        if (apart[involved[k]] || count != live[k])
            continue;
        apart[involved[k]] = 1;
        for (uint32_t e = first[k]; e < first[size_t(k) + 1]; ++e) {
            const uint32_t other = partner[e];
            if (!apart[involved[other]] && live[other] > 0) {
                --live[other];
                queue.emplace(live[other], other);
            }
        }
    }
    return true;
}

// The faces that can be kept as the mesh, with hidden triangles filling
// the rest of the hull, when they are most of a triangulation: faces that
// overlap others or have a point on an edge are set apart (their number
// in `set_apart`), and the hull round the others (a concave outline, gaps,
// the places set apart) is filled. `marks` says of each triangle of the
// mesh: 0 a face shown, 1 a face the file hides, 2 a fill. False, the mesh
// empty, when they are not. Once the fill is found, the numbered faces and
// their sides are used up: the mesh's triangles and sides are filed in
// their memory (tens of MB for a large TIN) instead of new.
bool faces_apart_mesh(const surf* s, NumberedFaces& numbered, FaceSides& sides, const unsigned char* hidden,
    FacesMesh& mesh, std::vector<unsigned char>& marks, size_t& set_apart, std::vector<uint32_t>& apart_file,
    std::vector<uint32_t>& folded_file)
{
    std::vector<std::array<uint32_t, 3>>& faces = numbered.corner;
    std::vector<char> apart(faces.size(), 0);
    if (!faces_pick_apart(s, numbered, sides, apart))
        return false;
    std::vector<std::array<uint32_t, 3>> fill;
    // A free edge with a point on it (a face across a point of a face set
    // apart), or a kept face over a point only faces set apart name, sets
    // its face apart too; the fill is then tried again.
    for (int round = 0;; ++round) {
        fill.clear();
        std::vector<uint32_t> blocked;
        if (faces_fill(s, faces, apart, sides, fill, blocked))
            break;
        if (blocked.empty() || round == 5)
            return false;
        for (uint32_t f : blocked)
            apart[f] = 1;
    }
    // The faces kept move down over those set apart, in order.
    std::vector<std::array<uint32_t, 3>> all = std::move(faces);
    faces.clear();
    marks.clear();
    marks.reserve(all.size() + fill.size());
    set_apart = 0;
    size_t kept = 0;
    for (size_t f = 0; f < all.size(); ++f) {
        if (apart[f]) {
            ++set_apart;
            apart_file.push_back(numbered.file[f]);
            if (numbered.folded[f] != 0)
                folded_file.push_back(numbered.file[f]);
            continue;
        }
        all[kept] = all[f];
        numbered.file[kept++] = numbered.file[f];
        marks.push_back(hidden != nullptr && hidden[numbered.file[f]] != 0 ? 1 : 0);
    }
    all.resize(kept);
    numbered.file.resize(kept);
    all.reserve(kept + fill.size());
    all.insert(all.end(), fill.begin(), fill.end());
    marks.resize(all.size(), 2);
    // The mesh files its sides where the faces' were.
    mesh.upper = std::move(sides);
    sides = FaceSides();
    return mesh.FromFaces(s, all);
}

// Drops the surface's points that no face names: such a point is no part
// of the designer's surface, and one lying inside a face would keep that
// face out of the TIN. The count dropped; a surface with breaklines keeps
// its points (their vertex numbers point into them).
size_t faces_drop_unnamed_points(surf* s, const FacePlaceTable& places, const uint32_t* faces, size_t count)
{
    if (s->point == nullptr || s->np == 0 || s->nb > 0 || s->bline != nullptr || s->bmap != nullptr)
        return 0;
    const std::vector<uint32_t> number = places_numbers(s, places);
    std::vector<char> named(s->np, 0);
    for (size_t k = 0; k < count * 3; ++k) {
        const uint32_t i = corner_number(number, faces[k]);
        if (i != kNoPoint)
            named[i] = 1;
    }
    // A table without a single face named keeps its points: there is then
    // no surface of faces to keep them out of.
    if (std::none_of(named.begin(), named.end(), [](char c) { return c != 0; }))
        return 0;
    // A point at the place of a named one is that place's point too: it is
    // merged with it (and said so) rather than left out.
    if (std::find(named.begin(), named.end(), 0) != named.end()) {
        const FacesPlaces place(s->point, s->np);
        std::vector<char> place_named(s->np, 0);
        for (uint32_t i = 0; i < s->np; ++i)
            if (named[i])
                place_named[place.Find(s->point[i].x, s->point[i].y)] = 1;
        for (uint32_t i = 0; i < s->np; ++i)
            if (!named[i] && place_named[place.Find(s->point[i].x, s->point[i].y)])
                named[i] = 1;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < s->np; ++i)
        if (named[i])
            s->point[kept++] = s->point[i];
    const size_t dropped = s->np - kept;
    if (dropped == 0)
        return 0;
    tin_drop(s);
    std::free(s->seq);
    s->seq = nullptr;
    std::free(s->der);
    s->der = nullptr;
    s->np = s->npi = kept;
    surf_extents(s);
    return dropped;
}

// One build of csrf's TIN from these faces, into `out`.
int tin_build_faces_once(const FacePlaceTable& places, const uint32_t* faces, const unsigned char* hidden,
    size_t count, lf_face_report& out, const std::vector<char>* folds = nullptr)
{
    surf* s = csrf;
    out = lf_face_report();
    FacesMesh mesh;
    // The faces kept (set into the Delaunay triangulation) and whether the
    // file hid them, when they are not the mesh.
    std::vector<std::array<uint32_t, 3>> kept;
    std::vector<unsigned char> kept_hidden;
    // The file's number of each face kept (of `kept`, or of the mesh's
    // triangles, the fill having none), for the heights it names.
    std::vector<uint32_t> kept_file;
    // When the faces are the mesh: of each of its triangles, 0 a face
    // shown, 1 a face the file hides, 2 a triangle filling the hull.
    std::vector<unsigned char> marks;
    bool as_mesh = false;
    auto is_hidden = [&](size_t f) { return hidden != nullptr && hidden[f] != 0; };
    // The surface's number of each place, once the points are in their
    // final order (numbering a large table is a pass of its own).
    std::vector<uint32_t> place_number;
    lf_state.merged_heights = 0;
    try {
        out.unnamed = faces_drop_unnamed_points(s, places, faces, count);
        // Faces that triangulate their points' hull, as surveying software
        // writes a TIN, are the mesh as they are, each face kept as its
        // triangle of the mesh. Faces that do once the faulty ones are set
        // apart and the rest of the hull is filled (a concave outline,
        // gaps) are the mesh with the fill hidden. Others are set into the
        // Delaunay triangulation of the points one by one.
        NumberedFaces numbered;
        if (faces_numbered(s, places, faces, count, numbered)) {
            // The folds found by their edges are folds whatever the turn
            // of most of the surface's area.
            if (folds != nullptr)
                for (size_t k = 0; k < numbered.file.size(); ++k)
                    if ((*folds)[numbered.file[k]] != 0)
                        numbered.folded[k] = 1;
            place_number = numbered.number;
            out.no_point = numbered.no_point;
            // The faces' sides, filed once for both ways.
            FaceSides sides;
            if (s->np < (1u << 31))
                sides.File(numbered.corner, s->np);
            out.vertical = numbered.vertical;
            if (numbered.flat.empty() && mesh.FromFaces(s, numbered.corner, sides.first.empty() ? nullptr : &sides)) {
                as_mesh = true;
                kept_file = numbered.file;
                marks.assign(mesh.v.size(), 0);
                if (hidden != nullptr)
                    for (size_t f = 0; f < mesh.v.size(); ++f)
                        marks[f] = is_hidden(numbered.file[f]) ? 1 : 0;
            } else {
                size_t set_apart = 0;
                std::vector<uint32_t> apart_file, folded_file;
                as_mesh = !sides.first.empty()
                    && faces_apart_mesh(s, numbered, sides, hidden, mesh, marks, set_apart, apart_file, folded_file);
                if (as_mesh) {
                    out.flat = numbered.flat.size();
                    out.overlapping = set_apart;
                    out.overlapping_faces = std::move(apart_file);
                    out.folded_faces = std::move(folded_file);
                    kept_file = numbered.file;
                }
            }
        }
        if (!as_mesh) {
            mesh = FacesMesh();
            const size_t unnamed = out.unnamed;
            out = lf_face_report();
            out.unnamed = unnamed;
            if (retin() != 0) {
                // A file whose points all lie at one place, or on one line,
                // would otherwise load as nothing without a word.
                lf_message_box(lf_format("Surface %s: no TIN could be built from its faces: its %ld points lie at "
                                         "fewer than 3 places or on one line.",
                                   s->name != nullptr ? s->name : ".", static_cast<long>(s->np))
                                   .c_str(),
                    MB_OK | MB_ICONWARNING);
                return 1;
            }
            if (!mesh.Build(s))
                return 1;
            place_number = places_numbers(s, places);
            const std::vector<uint32_t>& number = place_number;
            // The faces that turn the surface's way (that of the larger
            // plan area) are set in first, so that a face folding back over
            // them never takes their place.
            double area[2] = { 0.0, 0.0 };
            for (size_t f = 0; f < count; ++f) {
                std::array<uint32_t, 3> corner {};
                if (face_corner_numbers(number, faces + f * 3, corner)) {
                    const double twice = face_twice_area(s->point, corner);
                    area[twice < 0 ? 1 : 0] += std::fabs(twice);
                }
            }
            const int surface_turn = area[1] > area[0] ? -1 : 1;
            std::vector<size_t> order;
            order.reserve(count);
            for (int pass = 0; pass < 2; ++pass)
                for (size_t f = 0; f < count; ++f) {
                    std::array<uint32_t, 3> corner {};
                    const bool folds = face_corner_numbers(number, faces + f * 3, corner)
                        && tin_orient(s->point[corner[0]], s->point[corner[1]], s->point[corner[2]]) == -surface_turn;
                    if (folds == (pass == 1))
                        order.push_back(f);
                }
            for (const size_t f : order) {
                std::array<uint32_t, 3> corner {};
                if (!face_corner_numbers(number, faces + f * 3, corner)) {
                    ++out.no_point;
                    continue;
                }
                // A fold found by its edges is never set in.
                if (folds != nullptr && (*folds)[f] != 0) {
                    ++out.overlapping;
                    out.overlapping_faces.push_back(static_cast<uint32_t>(f));
                    out.folded_faces.push_back(static_cast<uint32_t>(f));
                    continue;
                }
                const int turn = tin_orient(s->point[corner[0]], s->point[corner[1]], s->point[corner[2]]);
                if (turn == 0) {
                    ++(face_vertical(places, number, faces + f * 3) ? out.vertical : out.flat);
                    continue;
                }
                if (turn < 0)
                    std::swap(corner[1], corner[2]);
                // Most faces are triangles of the Delaunay triangulation
                // already.
                int32_t t = mesh.EdgeTriangle(corner[0], corner[1]);
                if (t == kNone || mesh.v[size_t(t)][size_t((mesh.index(t, corner[0]) + 2) % 3)] != corner[2]) {
                    bool fits = true;
                    for (int j = 0; j < 3 && fits; ++j)
                        fits = mesh.Insert(corner[size_t(j)], corner[size_t((j + 1) % 3)]);
                    // Its edges may be there and the face still not (a
                    // point inside it, or a face over it).
                    t = fits ? mesh.EdgeTriangle(corner[0], corner[1]) : kNone;
                }
                // A face given twice overlaps itself.
                if (t == kNone || mesh.v[size_t(t)][size_t((mesh.index(t, corner[0]) + 2) % 3)] != corner[2]
                    || mesh.face_kept[size_t(t)] != 0) {
                    ++out.overlapping;
                    out.overlapping_faces.push_back(static_cast<uint32_t>(f));
                    if (turn == -surface_turn)
                        out.folded_faces.push_back(static_cast<uint32_t>(f));
                    continue;
                }
                mesh.face_kept[size_t(t)] = 1;
                kept.push_back(corner);
                kept_hidden.push_back(is_hidden(f) ? 1 : 0);
                kept_file.push_back(static_cast<uint32_t>(f));
            }
        }
        if (!mesh.Lists(s)) {
            lf_no_memory();
            return 1;
        }
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    out.as_faces = as_mesh;
    std::free(s->own);
    s->own = nullptr;
    std::free(s->face_z);
    s->face_z = nullptr;
    if (own_build(s) != 0)
        return 1;
    // A triangle's record is its top corner's, at the pair that ends with
    // the corner before it counter-clockwise.
    auto record_of = [s](const std::array<uint32_t, 3>& c) {
        const int top = c[0] > c[1] ? (c[0] > c[2] ? 0 : 2) : (c[1] > c[2] ? 1 : 2);
        const uint32_t apex = c[size_t(top)], second = c[size_t((top + 2) % 3)];
        for (uint32_t k = s->linex[apex - 1] + 1; k < s->linex[apex]; ++k)
            if (s->line[k] == second)
                return tin_triangle_record(s, apex, k);
        return UINT32_MAX;
    };
    if (as_mesh && mesh.MarkTriangleRecords(s) == mesh.v.size()) {
        // The mesh is the hull's triangulation: every record a triangle of
        // it, shown; then the fill and the faces the file hides hidden.
        for (size_t t = 0; t < mesh.v.size(); ++t) {
            if (marks[t] == 0) {
                ++out.kept;
                continue;
            }
            out.hidden += marks[t] == 1 ? 1 : 0;
            const uint32_t record = record_of(mesh.v[t]);
            if (record != UINT32_MAX)
                s->own[record].flag |= 1u;
        }
    } else {
        // Every triangle hidden, then each face's shown again (or kept
        // hidden when the file hides it).
        const std::vector<std::array<uint32_t, 3>>& shown = as_mesh ? mesh.v : kept;
        for (uint32_t t = 0; t < s->nt; ++t)
            s->own[t].flag |= 1u;
        for (size_t f = 0; f < shown.size(); ++f) {
            const unsigned char mark = as_mesh ? marks[f] : kept_hidden[f];
            if (mark == 2)
                continue;
            const uint32_t record = record_of(shown[f]);
            if (record == UINT32_MAX)
                continue;
            if (mark == 1) {
                ++out.hidden;
            } else {
                s->own[record].flag &= ~1u;
                ++out.kept;
            }
        }
    }
    // Where the faces give a plan position two heights (a wall), each
    // face keeps the heights its own corners name.
    if (places.HasZ()) {
        try {
            const std::vector<uint32_t> number
                = place_number.size() == places.count ? std::move(place_number) : places_numbers(s, places);
            bool two_heights = false;
            for (size_t k = 0; k < number.size() && !two_heights; ++k)
                two_heights = number[k] != kNoPoint && places.Z(k) != s->point[number[k]].z;
            std::vector<double> heights;
            if (two_heights)
                heights = tin_face_heights_get(s);
            const std::vector<std::array<uint32_t, 3>>& shown = as_mesh ? mesh.v : kept;
            for (size_t f = 0; two_heights && f < shown.size() && f < kept_file.size(); ++f) {
                const uint32_t record = record_of(shown[f]);
                if (record == UINT32_MAX)
                    continue;
                const uint32_t position = static_cast<uint32_t>(s->own[record].tri);
                const uint32_t apex = static_cast<uint32_t>(
                    std::upper_bound(s->linex, s->linex + s->np, position - 1) - s->linex);
                const uint32_t nodes[3] = { apex, s->line[position - 1], s->line[position] };
                const uint32_t* face = faces + size_t(kept_file[f]) * 3;
                for (size_t j = 0; j < 3; ++j)
                    for (int m = 0; m < 3; ++m)
                        if (corner_number(number, face[m]) == nodes[j])
                            heights[size_t(record) * 3 + j] = places.Z(face[m]);
            }
            out.walls = two_heights && tin_face_heights_set(s, heights) && s->face_z != nullptr;
        } catch (const std::bad_alloc&) {
            std::free(s->face_z);
            s->face_z = nullptr;
        }
    }
    s->flags |= SURF_OWN_VISIBILITY | SURF_FACES_KEPT | SURF_CHANGED;
    std::free(s->der);
    s->der = nullptr;
    if (s->stat != nullptr)
        s->stat->planarea = 0.0f;
    tin_lowest_neighbours_free();
    surf_elev_forget(s);
    out.merged = lf_state.merged_heights;
    return 0;
}

// Says what a build from faces left out, in one message box.
void faces_tell(const surf* s, const lf_face_report& out, const FacePlaceTable& places, const uint32_t* faces,
    size_t only_folds_named)
{
    // What the load left out is the user's to know, not a log line.
    const size_t left_out = out.no_point + out.flat + out.overlapping;
    std::string text;
    if (left_out > 0)
        text = lf_format("%ld stored faces were left out: %ld name no point of the surface, %ld have no area, "
                         "%ld overlap other faces.",
            static_cast<long>(left_out), static_cast<long>(out.no_point), static_cast<long>(out.flat),
            static_cast<long>(out.overlapping));
    if (!out.folded_faces.empty()) {
        // Where the folds are, so that the crew can find them: the middle
        // of the first few folded faces, as the file numbers them.
        text += lf_format("\n%ld of them fold back over their neighbours (their corners run the other way round "
                          "in plan); a fold is left out before any face it lies over. Folded faces",
            static_cast<long>(out.folded_faces.size()));
        constexpr size_t kNamed = 5;
        for (size_t k = 0; k < out.folded_faces.size() && k < kNamed; ++k) {
            const uint32_t* face = faces + size_t(out.folded_faces[k]) * 3;
            double x = 0.0, y = 0.0;
            for (int m = 0; m < 3; ++m) {
                x += places.X(face[m]) / 3.0;
                y += places.Y(face[m]) / 3.0;
            }
            text += lf_format("%s at %s, %s", k == 0 ? ":" : ";", lf_num_text_g(x), lf_num_text_g(y));
        }
        text += out.folded_faces.size() > kNamed ? "; ..." : ".";
    }
    if (out.unnamed > 0)
        text += lf_format("%s%ld %s that no face names %s left out.", text.empty() ? "" : "\n",
            static_cast<long>(out.unnamed), out.unnamed == 1 ? "point" : "points", out.unnamed == 1 ? "was" : "were");
    // Faces that keep their own heights at such places are the file's
    // surface: the surface says so, there is nothing to warn of.
    if (out.merged > 0 && !out.walls)
        text += lf_format("%s%ld points at the plan position of another point of another height were merged "
                          "into it (the first at %s, %s): the faces there use one height.",
            text.empty() ? "" : "\n", static_cast<long>(out.merged), lf_num_text_g(lf_state.merged_at.x),
            lf_num_text_g(lf_state.merged_at.y));
    if (only_folds_named > 0)
        text += lf_format("%s%ld %s that only the folded faces name %s left out with them.", text.empty() ? "" : "\n",
            static_cast<long>(only_folds_named), only_folds_named == 1 ? "point" : "points",
            only_folds_named == 1 ? "was" : "were");
    if (!text.empty()) {
        const std::string name = s->name != nullptr ? s->name : ".";
        lf_message_box(lf_format("Surface %s:\n%s", name.c_str(), text.c_str()).c_str(), MB_OK | MB_ICONWARNING);
    }
}

// The faces that fold back over a neighbour: a face whose corners run
// round the other way in plan than the surface's (the way of the larger
// part of its plan area) and that lies on the same side of an edge it
// shares with a face of the surface's way. A file whose faces run either
// way where nothing folds has none: faces beside each other lie on the two
// sides of their edge, however their corners are written.
std::vector<uint32_t> faces_folds(const FacePlaceTable& places, const uint32_t* faces, size_t count)
{
    std::vector<uint32_t> folds;
    // The places numbered by plan position.
    std::vector<uint32_t> order(places.count);
    for (size_t k = 0; k < places.count; ++k)
        order[k] = static_cast<uint32_t>(k);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return places.X(a) != places.X(b) ? places.X(a) < places.X(b) : places.Y(a) < places.Y(b);
    });
    std::vector<uint32_t> position(places.count, 0);
    uint32_t next = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0 && (places.X(order[k]) != places.X(order[k - 1]) || places.Y(order[k]) != places.Y(order[k - 1])))
            ++next;
        position[order[k]] = next;
    }
    auto at = [&](uint32_t place) { return lf_point { places.X(place), places.Y(place), 0.0 }; };
    // Each face's turn (0: no plan area, or a corner that is no point of
    // the surface).
    const FacesPlaces surface_point(csrf->point, csrf->np);
    auto is_point = [&](uint32_t k) {
        return k < places.count && surface_point.Find(places.X(k), places.Y(k)) != kNoPoint;
    };
    std::vector<signed char> turn(count, 0);
    double area[2] = { 0.0, 0.0 };
    for (size_t f = 0; f < count; ++f) {
        const uint32_t* c = faces + f * 3;
        if (!is_point(c[0]) || !is_point(c[1]) || !is_point(c[2]))
            continue;
        const lf_point a = at(c[0]), b = at(c[1]), d = at(c[2]);
        turn[f] = static_cast<signed char>(tin_orient(a, b, d));
        const double twice = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
        area[twice < 0 ? 1 : 0] += std::fabs(twice);
    }
    const signed char surface_turn = area[1] > area[0] ? -1 : 1;
    // Every edge of a face with area: its two positions, the face, and the
    // side of the edge (from the lower position to the higher) it lies on.
    struct Side {
        uint32_t low, high, face;
        signed char side;
        bool operator<(const Side& other) const
        {
            return low != other.low ? low < other.low : high != other.high ? high < other.high : face < other.face;
        }
    };
    std::vector<Side> sides;
    sides.reserve(count * 3);
    for (size_t f = 0; f < count; ++f) {
        if (turn[f] == 0)
            continue;
        const uint32_t* c = faces + f * 3;
        for (int j = 0; j < 3; ++j) {
            const uint32_t u = c[j], w = c[(j + 1) % 3], third = c[(j + 2) % 3];
            const bool up = position[u] < position[w];
            const uint32_t low = up ? u : w, high = up ? w : u;
            sides.push_back({ position[low], position[high], static_cast<uint32_t>(f),
                static_cast<signed char>(tin_orient(at(low), at(high), at(third))) });
        }
    }
    std::sort(sides.begin(), sides.end());
    std::vector<char> folded(count, 0);
    // Faces of the other way that meet across an edge, each on its side of
    // it: one folded sheet.
    std::vector<std::pair<uint32_t, uint32_t>> sheet;
    std::vector<uint32_t> found;
    for (size_t a = 0; a < sides.size();) {
        size_t b = a + 1;
        while (b < sides.size() && sides[b].low == sides[a].low && sides[b].high == sides[a].high)
            ++b;
        for (size_t i = a; i < b; ++i)
            for (size_t j = i + 1; j < b; ++j) {
                const Side &p = sides[i], &q = sides[j];
                if (p.side == 0 || q.side == 0)
                    continue;
                const bool p_folds = turn[p.face] != surface_turn, q_folds = turn[q.face] != surface_turn;
                if (p.side != q.side) {
                    if (p_folds && q_folds) {
                        sheet.emplace_back(p.face, q.face);
                        sheet.emplace_back(q.face, p.face);
                    }
                } else if (p_folds != q_folds && !folded[p_folds ? p.face : q.face]) {
                    folded[p_folds ? p.face : q.face] = 1;
                    found.push_back(p_folds ? p.face : q.face);
                }
            }
        a = b;
    }
    // A fold takes the whole sheet it belongs to: its faces that meet no
    // face of the surface's way at an edge lie over the surface as well.
    std::sort(sheet.begin(), sheet.end());
    while (!found.empty()) {
        const uint32_t f = found.back();
        found.pop_back();
        for (auto it = std::lower_bound(sheet.begin(), sheet.end(), std::pair<uint32_t, uint32_t>(f, 0));
             it != sheet.end() && it->first == f; ++it)
            if (!folded[it->second]) {
                folded[it->second] = 1;
                found.push_back(it->second);
            }
    }
    for (size_t f = 0; f < count; ++f)
        if (folded[f])
            folds.push_back(static_cast<uint32_t>(f));
    return folds;
}

int tin_build_faces_table(const FacePlaceTable& places, const uint32_t* faces, const unsigned char* hidden,
    size_t count, lf_face_report* report)
{
    lf_face_report local;
    lf_face_report& out = report != nullptr ? *report : local;
    std::vector<uint32_t> folds;
    try {
        folds = faces_folds(places, faces, count);
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    // Whether a fold names a point no other face names: such a point is
    // no point of the surface that stands, and while it is one a face the
    // fold lies over cannot be a triangle of it.
    bool strands = false;
    if (!folds.empty()) {
        try {
            const FacesPlaces place(csrf->point, csrf->np);
            auto number = [&](uint32_t k) {
                return k < places.count ? place.Find(places.X(k), places.Y(k)) : kNoPoint;
            };
            std::vector<char> is_fold(count, 0), named(csrf->np, 0);
            for (uint32_t f : folds)
                is_fold[f] = 1;
            for (size_t f = 0; f < count; ++f)
                if (!is_fold[f])
                    for (int j = 0; j < 3; ++j)
                        if (const uint32_t i = number(faces[f * 3 + j]); i != kNoPoint)
                            named[i] = 1;
            for (uint32_t f : folds)
                for (int j = 0; j < 3; ++j)
                    if (const uint32_t i = number(faces[size_t(f) * 3 + j]); i != kNoPoint && !named[i])
                        strands = true;
        } catch (const std::bad_alloc&) {
            lf_no_memory();
            return 1;
        }
    }
    if (!strands) {
        // The folds go first among the faces that overlap.
        std::vector<char> marks;
        if (!folds.empty()) {
            marks.assign(count, 0);
            for (uint32_t f : folds)
                marks[f] = 1;
        }
        if (tin_build_faces_once(places, faces, hidden, count, out, folds.empty() ? nullptr : &marks) != 0)
            return 1;
        std::sort(out.folded_faces.begin(), out.folded_faces.end());
        g_last_face_report = out;
        faces_tell(csrf, out, places, faces, 0);
        return 0;
    }
    // The folds are set apart before the surface is built: the faces they
    // lie over are then the surface there, and a point that only folds
    // name is no point of it.
    std::vector<uint32_t> rest;
    std::vector<unsigned char> rest_hidden;
    std::vector<uint32_t> file;
    try {
        rest.reserve((count - folds.size()) * 3);
        file.reserve(count - folds.size());
        size_t k = 0;
        for (size_t f = 0; f < count; ++f) {
            if (k < folds.size() && folds[k] == f) {
                ++k;
                continue;
            }
            rest.insert(rest.end(), faces + f * 3, faces + f * 3 + 3);
            if (hidden != nullptr)
                rest_hidden.push_back(hidden[f]);
            file.push_back(static_cast<uint32_t>(f));
        }
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    // The points no face names at all, before the folds go.
    size_t unnamed_before = 0;
    {
        std::vector<char> named(places.count, 0);
        for (size_t k = 0; k < count * 3; ++k)
            if (faces[k] < places.count)
                named[faces[k]] = 1;
        const FacesPlaces place(csrf->point, csrf->np);
        std::vector<char> position_named(csrf->np, 0);
        for (size_t k = 0; k < places.count; ++k)
            if (named[k]) {
                const uint32_t i = place.Find(places.X(k), places.Y(k));
                if (i != kNoPoint)
                    position_named[i] = 1;
            }
        unnamed_before = static_cast<size_t>(std::count(position_named.begin(), position_named.end(), 0));
    }
    if (tin_build_faces_once(places, rest.data(), hidden != nullptr ? rest_hidden.data() : nullptr, file.size(), out)
        != 0)
        return 1;
    for (uint32_t& f : out.overlapping_faces)
        f = file[f];
    for (uint32_t& f : out.folded_faces)
        f = file[f];
    out.overlapping += folds.size();
    out.overlapping_faces.insert(out.overlapping_faces.end(), folds.begin(), folds.end());
    out.folded_faces.insert(out.folded_faces.end(), folds.begin(), folds.end());
    std::sort(out.overlapping_faces.begin(), out.overlapping_faces.end());
    std::sort(out.folded_faces.begin(), out.folded_faces.end());
    const size_t only_folds_named = out.unnamed > unnamed_before ? out.unnamed - unnamed_before : 0;
    out.unnamed -= only_folds_named;
    g_last_face_report = out;
    faces_tell(csrf, out, places, faces, only_folds_named);
    return 0;
}

} // namespace

const lf_face_report& tin_last_face_report()
{
    return g_last_face_report;
}

int tin_build_faces_indexed(const lf_point* places, size_t place_count, const uint32_t* corners,
    const unsigned char* hidden, size_t count, lf_face_report* report)
{
    return tin_build_faces_table({ places, nullptr, place_count }, corners, hidden, count, report);
}

int tin_build_faces_xy(const double* places, size_t place_count, const uint32_t* corners,
    const unsigned char* hidden, size_t count, lf_face_report* report, const double* heights)
{
    return tin_build_faces_table({ nullptr, places, place_count, heights }, corners, hidden, count, report);
}

int tin_build_faces(const lf_face* faces, size_t count, lf_face_report* report)
{
    std::vector<lf_point> places;
    std::vector<uint32_t> corners;
    std::vector<unsigned char> hidden;
    try {
        places.reserve(count * 3);
        corners.reserve(count * 3);
        hidden.reserve(count);
        for (size_t f = 0; f < count; ++f) {
            for (const lf_point& corner : faces[f].corner) {
                corners.push_back(static_cast<uint32_t>(places.size()));
                places.push_back(corner);
            }
            hidden.push_back(faces[f].hidden ? 1 : 0);
        }
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return 1;
    }
    return tin_build_faces_indexed(places.data(), places.size(), corners.data(), hidden.data(), count, report);
}
