/*
 * Decides what lies inside a polygon boundary, whose edges may be arcs, and hides TIN triangles to
 * match. boundary_set stores the polygon, given by a caller or traced by hull_boundary;
 * point_in_boundary combines the crossing codes of its edges, and piece_in_boundary and own_clip
 * build on that answer. Hidden triangles are flagged in the surface's own table, whose records
 * follow the visiting order of own_for_each, so builders and readers must keep to that order.
 * Independent numeric and text helpers follow, among them a linear solver, trend terms and
 * interval rounding.
 */
#include "surfaces/engine/lf_boundary.h"

#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Depth at which a piece of arc is treated as its chord; by then the arc's angle has been halved
// 30 times.
constexpr int kArcSplitLevels = 30;

// Codes the edge's crossing of the horizontal line through the point: 1 up on the left, 2 down on
// the left, 4 up on the right, 8 down on the right. One end of the y range is open, so a vertex at
// exactly py isn't counted twice and a horizontal edge gives 0. The edge (0,0) to (4,4) with point
// (1,2) crosses at x = 2 going up, so it gives 4.
int straight_crossing(double x1, double y1, double x2, double y2, double px, double py)
{
    const bool up = y1 <= py && y2 > py;
    const bool down = y1 > py && y2 <= py;
    if (!up && !down)
        return 0;
    const double xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
    if (up)
        return xc >= px ? 4 : 1;
    return xc >= px ? 8 : 2;
}

// Halves the arc until a piece misses py or the depth limit is reached. For the chord (0,0) to
// (2,0) with bulge 1, a semicircle, the offset is (0,-1), the split point (1,-1) and each half's
// bulge tan(22.5°), about 0.414.
int arc_crossing(double x1, double y1, double x2, double y2, double bulge, double px, double py, int level)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The arc lies between its chord and the chord moved by the sagitta
    // towards the arc's side.
    const double ox = bulge / 2.0 * dy;
    const double oy = -bulge / 2.0 * dx;
    // From a semicircle upwards the arc is not tested against this band, since a larger arc swells
    // past the ends of its chord. Dropping halves that miss py is what holds down the doubling of
    // calls.
    if (std::fabs(bulge) < 1.0) {
        const double ylo = std::min({ y1, y2, y1 + oy, y2 + oy });
        const double yhi = std::max({ y1, y2, y1 + oy, y2 + oy });
        if (py < ylo || py > yhi)
            return 0;
    }
    if (level >= kArcSplitLevels)
        return straight_crossing(x1, y1, x2, y2, px, py);
    const double mx = (x1 + x2) / 2.0 + ox;
    const double my = (y1 + y2) / 2.0 + oy;
    const double half = std::tan(std::atan(bulge) / 2.0);
    // A circle crosses a horizontal line at most once going up and once going down, so joining the
    // halves with OR loses no crossing.
    return arc_crossing(x1, y1, mx, my, half, px, py, level + 1)
        | arc_crossing(mx, my, x2, y2, half, px, py, level + 1);
}

// Passes the position of the triangle's last corner: its corners are apex, line[position - 1] and
// line[position]. A run with fewer than two neighbours yields no triangle.
void own_for_each(const surf* s, const std::function<void(uint32_t apex, uint32_t position)>& visit)
{
    for (uint32_t i = 0; i < s->np; ++i) {
        const uint32_t start = i == 0 ? 0 : s->linex[i - 1];
        for (uint32_t k = start + 1; k < s->linex[i]; ++k)
            visit(i, k);
    }
}

} // namespace

int edge_crossing(const lf_bvertex& start, const lf_bvertex& end, double px, double py)
{
    if (start.bulge == 0.0)
        return straight_crossing(start.x, start.y, end.x, end.y, px, py);
    return arc_crossing(start.x, start.y, end.x, end.y, start.bulge, px, py, 0);
}

// A count of zero or less leaves the boundary empty, and point_in_boundary then answers 0 for
// every point.
void boundary_set(const lf_bvertex* vertices, int count, int closed)
{
    lf_state.boundary.assign(vertices, vertices + (count > 0 ? count : 0));
    lf_state.boundary_closed = closed;
}

// The edge into vertex 0 starts at the last vertex, so the ring closes without a repeated point.
// The final test is true when exactly one of bits 1 and 2 is set, that is, for an odd number of
// crossings on the left. In a counterclockwise square from 0 to 4, point (1,2) collects 2 and 4,
// and (6 + 1) / 2 = 3 is odd: inside. Point (5,2) collects 2 and 1, and (3 + 1) / 2 = 2 is even:
// outside.
int point_in_boundary(const lf_point* point)
{
    const std::vector<lf_bvertex>& polygon = lf_state.boundary;
    if (polygon.empty())
        return 0;
    int code = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const lf_bvertex& from = polygon[(i + n - 1) % n];
        const lf_bvertex& to = polygon[i];
        code ^= edge_crossing(from, to, point->x, point->y);
        // In this mode the codes gathered so far can settle the answer before the remaining edges
        // are seen: bit 1 or 8 rejects, 2 and 4 together accept.
        if (lf_state.boundary_on_edge) {
            if (code & 0x9)
                return 0;
            if ((code & 0x6) == 0x6)
                return 1;
        }
    }
    return ((code + 1) / 2) % 2 == 1 ? 1 : 0;
}

// Without clipping everything counts as inside. The points end at the first null; a single point
// is tested directly, method 2 wants one point inside, method 3 wants them all, and other methods
// test the mean of the points.
int piece_in_boundary(const lf_point* p1, const lf_point* p2, const lf_point* p3, const lf_point* p4)
{
    if (!lf_state.boundary_clip)
        return 1;
    if (p2 == nullptr)
        return point_in_boundary(p1);
    const lf_point* points[4] = { p1, p2, p3, p4 };
    int count = 0;
    while (count < 4 && points[count] != nullptr)
        ++count;
    if (lf_opt.bmethod == 2 || lf_opt.bmethod == 3) {
        const bool any = lf_opt.bmethod == 2;
        for (int i = 0; i < count; ++i) {
            const int inside = point_in_boundary(points[i]);
            if (any && inside)
                return 1;
            if (!any && !inside)
                return 0;
        }
        return any ? 0 : 1;
    }
    lf_point centroid { 0.0, 0.0, 0.0 };
    for (int i = 0; i < count; ++i) {
        centroid.x += points[i]->x / count;
        centroid.y += points[i]->y / count;
        centroid.z += points[i]->z / count;
    }
    return point_in_boundary(&centroid);
}

// Returns 0 at once when a table exists, keeping its hidden flags, and -1 when there is no TIN or
// no memory. The spare record keeps the allocation non-empty for a TIN without triangles.
int own_build(surf* s)
{
    if (s == nullptr || s->linex == nullptr || s->line == nullptr || s->np == 0)
        return -1;
    if (s->own != nullptr)
        return 0;
    s->flags &= ~(SURF_LONG_MARKS | SURF_OWN_VISIBILITY);
    // Counted first and filed where they stay: a TIN of two million
    // triangles would otherwise touch three times their 24 MB.
    size_t count = 0;
    own_for_each(s, [&](uint32_t, uint32_t) { ++count; });
    lf_own* own = static_cast<lf_own*>(std::calloc(count + 1, sizeof(lf_own)));
    if (own == nullptr) {
        lf_no_memory();
        return -1;
    }
    lf_huge_pages(own, (count + 1) * sizeof(lf_own));
    size_t filed = 0;
    own_for_each(s, [&](uint32_t, uint32_t position) { own[filed++] = { static_cast<int32_t>(position), 0, 0 }; });
    s->own = own;
    s->nt = static_cast<uint32_t>(count);
    s->flags |= SURF_OWN_VISIBILITY;
    return 0;
}

bool own_hides_triangles(const surf* s)
{
    if (s == nullptr || (s->flags & SURF_OWN_VISIBILITY) == 0 || s->own == nullptr)
        return false;
    // Stored faces that cover their hull hide nothing.
    for (uint32_t t = 0; t < s->nt; ++t)
        if ((s->own[t].flag & 1u) != 0)
            return true;
    return false;
}

// Hides the result's triangles whose centroid fails to drape on either parent, so only ground
// shown by both stays visible. A null parent, or one without a TIN, is skipped and hides nothing.
void own_hide_outside(surf* result, surf* a, surf* b)
{
    if (result == nullptr || result->linex == nullptr || result->line == nullptr
        || !(own_hides_triangles(a) || own_hides_triangles(b)))
        return;
    if (result->own == nullptr && own_build(result) != 0)
        return;
    std::vector<lf_point> centroid;
    std::vector<uint32_t> record;
    uint32_t t = 0;
    for (uint32_t i = 1; i < result->np; ++i)
        for (uint32_t k = result->linex[i - 1] + 1; k < result->linex[i] && t < result->nt; ++k, ++t) {
            const lf_point& p = result->point[i];
            const lf_point& q = result->point[result->line[k - 1]];
            const lf_point& r = result->point[result->line[k]];
            centroid.push_back({ (p.x + q.x + r.x) / 3, (p.y + q.y + r.y) / 3, 0 });
            record.push_back(t);
        }
    std::vector<char> inside(centroid.size(), 1);
    for (surf* s : { a, b }) {
        if (s == nullptr || s->linex == nullptr || s->line == nullptr)
            continue;
        // drapetin works on the current surface, so csrf and dorder are swapped for the look-ups
        // and put back afterwards. The look-up index is freed on both sides of the loop, so that
        // none built for one surface serves another.
        surf* saved = csrf;
        const int16_t dorder = lf_opt.dorder;
        csrf = s;
        lf_opt.dorder = 0;
        tin_lowest_neighbours_free();
        for (size_t c = 0; c < centroid.size(); ++c) {
            lf_point at = centroid[c];
            if (inside[c] && !drapetin(&at))
                inside[c] = 0;
        }
        tin_lowest_neighbours_free();
        lf_opt.dorder = dorder;
        csrf = saved;
    }
    for (size_t c = 0; c < centroid.size(); ++c)
        if (!inside[c])
            result->own[record[c]].flag |= 1u;
    result->flags |= SURF_OWN_VISIBILITY;
    tin_lowest_neighbours_free();
}

// Returns how many triangles this call hid. Those already hidden are neither counted nor shown
// again, so clipping with a second boundary adds to the first.
int own_clip()
{
    surf* s = csrf;
    if (!lf_state.boundary_clip || s->point == nullptr || s->np == 0 || s->linex == nullptr || s->line == nullptr)
        return 0;
    if (s->own == nullptr && own_build(s) != 0)
        return 0;
    int hidden = 0;
    uint32_t index = 0;
    own_for_each(s, [&](uint32_t apex, uint32_t position) {
        if (index >= s->nt)
            return;
        // The index advances before the hidden test; otherwise a skipped triangle would shift
        // every later record by one.
        lf_own& record = s->own[index++];
        if (record.flag & 1)
            return;
        const lf_point* a = &s->point[apex];
        const lf_point* b = &s->point[s->line[position - 1]];
        const lf_point* c = &s->point[s->line[position]];
        if (!piece_in_boundary(a, b, c, nullptr)) {
            record.flag |= 1;
            ++hidden;
        }
    });
    if (hidden > 0) {
        s->flags |= SURF_OWN_VISIBILITY;
        // The look-up's index holds the triangles shown before.
        tin_lowest_neighbours_free();
    }
    return hidden;
}

// Walks from the last point down to point 0 twice, once by the first and once by the last lower
// neighbour of each point, and joins the two chains into a ring. The stored boundary is replaced
// only when both walks arrive; otherwise it reports an error and returns 1.
int hull_boundary(surf* s)
{
    if (s == nullptr || s->point == nullptr || s->linex == nullptr || s->line == nullptr || s->np < 2)
        return 1;
    const uint32_t lines = s->linex[s->np - 1];
    auto chain = [&](bool first, std::vector<uint32_t>& out) {
        uint32_t p = s->np - 1;
        out.assign(1, p);
        while (p != 0) {
            const uint32_t start = s->linex[p - 1];
            const uint32_t end = s->linex[p];
            if (end <= start || end > lines)
                return false;
            p = first ? s->line[start] : s->line[end - 1];
            // A chain longer than the point count must be going round in a loop, so the walk gives
            // up.
            if (p >= s->np || out.size() > s->np)
                return false;
            out.push_back(p);
        }
        return true;
    };
    std::vector<uint32_t> one, other;
    if (!chain(true, one) || !chain(false, other)) {
        const std::string heading = lf_format("%.32s:", s->name != nullptr ? s->name : ".");
        const std::string detail = std::string(lf_msg(855)).substr(0, 50);
        lf_error_report(heading.c_str(), detail.c_str());
        return 1;
    }
    std::vector<lf_bvertex> polygon;
    for (uint32_t p : one)
        polygon.push_back({ s->point[p].x, s->point[p].y, 0.0 });
    // Adds the second chain backwards without its two ends, which the first already holds: 5,3,0
    // and 5,4,2,0 give the ring 5,3,0,2,4.
    for (size_t i = other.size() - 1; i-- > 1;)
        polygon.push_back({ s->point[other[i]].x, s->point[other[i]].y, 0.0 });
    boundary_set(polygon.data(), static_cast<int>(polygon.size()), 1);
    return 0;
}

// Gaussian elimination with row pivoting on a row-major matrix. It overwrites a, leaves the
// solution in b and returns the determinant; after a return of 0 for a zero pivot, b holds no
// solution. Rows (0,2) and (3,0) with b = (4,6) swap once, giving b = (2,2) and determinant -6.
double lin_solve(double* a, double* b, int n)
{
    double determinant = 1.0;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = row;
        if (a[pivot * n + col] == 0.0)
            return 0.0;
        if (pivot != col) {
            for (int k = 0; k < n; ++k)
                std::swap(a[pivot * n + k], a[col * n + k]);
            std::swap(b[pivot], b[col]);
            determinant = -determinant;
        }
        const double diagonal = a[col * n + col];
        determinant *= diagonal;
        for (int row = col + 1; row < n; ++row) {
            const double factor = a[row * n + col] / diagonal;
            for (int k = col; k < n; ++k)
                a[row * n + k] -= factor * a[col * n + k];
            b[row] -= factor * b[col];
        }
    }
    for (int row = n - 1; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < n; ++k)
            sum -= a[row * n + k] * b[k];
        b[row] = sum / a[row * n + row];
    }
    return determinant;
}

// Writes the terms without the constant one and returns their count; a null out only counts, which
// lets callers size the buffer first. With ttype 2 each power of y up to yo meets each power of x
// up to xo; otherwise the total degree stops at xo, so xo = 2 gives x, x², y, xy, y², five terms.
int trend_basis(double x, double y, double* out)
{
    const int xo = lf_opt.torder[0];
    const int yo = lf_opt.torder[1];
    int count = 0;
    double xp = 1.0;
    for (int j = 1; j <= xo; ++j) {
        xp *= x;
        if (out != nullptr)
            out[count] = xp;
        ++count;
    }
    const int rows = lf_opt.ttype == 2 ? yo : xo;
    double yp = 1.0;
    for (int k = 1; k <= rows; ++k) {
        yp *= y;
        const int last = lf_opt.ttype == 2 ? xo : xo - k;
        double term = yp;
        for (int j = 0; j <= last; ++j) {
            if (out != nullptr)
                out[count] = term;
            ++count;
            term *= x;
        }
    }
    return count;
}

int trend_basis_count()
{
    return trend_basis(0.0, 0.0, nullptr);
}

// Rounds up to 2, 2.5, 5 or 10 times a power of ten and sets minor_divisions to suit. 30 scales to
// 3 with exponent 1 and gives 50; 1 scales to 10 with exponent -1 and stays 1. Values that are not
// positive and finite come back unchanged and leave minor_divisions alone.
double tidy_interval(double value)
{
    if (!(value > 0.0) || !std::isfinite(value))
        return value;
    int exponent = 0;
    double scaled = value;
    while (scaled > 10.0) {
        scaled /= 10.0;
        ++exponent;
    }
    while (scaled <= 1.0) {
        scaled *= 10.0;
        --exponent;
    }
    double step = 10.0;
    if (scaled <= 2.0)
        step = 2.0;
    else if (scaled <= 2.5)
        step = 2.5;
    else if (scaled <= 5.0)
        step = 5.0;
    lf_state.minor_divisions = step == 2.0 || step == 10.0 ? 5 : 4;
    const double power = std::pow(10.0, std::abs(exponent));
    // Dividing by a whole power keeps small steps exact to the last digit: 5 / 100 is the nearest
    // double to 0.05, while 5 times an already rounded 0.01 might not be.
    return exponent >= 0 ? step * power : step / power;
}

double lf_sqr(double value)
{
    return value * value;
}

// Upper and lower case ASCII letters differ only in bit 0x20, so one XOR swaps either way: 0x61
// becomes 0x41.
void lf_case_swap(char* text)
{
    for (char* p = text; p != nullptr && *p != '\0'; ++p)
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
            *p = static_cast<char>(*p ^ 0x20);
}

// Accepts "7", "-7" and ".7" but not "-.7", since a sign must be followed directly by a digit.
int lf_starts_number(const char* text)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text == nullptr)
        return 0;
    if (digit(text[0]))
        return 1;
    if ((text[0] == '+' || text[0] == '-') && digit(text[1]))
        return 1;
    return text[0] == '.' && digit(text[1]) ? 1 : 0;
}

int lf_number_char(int c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' ? 1 : 0;
}

void lf_copy_point(lf_point* to, const lf_point* from)
{
    *to = *from;
}

// The factors come in by value, so re and im may point at the caller's own a to d. (1 + 2i)(3 +
// 4i) gives -5 and 10.
void lf_cmul(double a, double b, double c, double d, double* re, double* im)
{
    *re = a * c - b * d;
    *im = a * d + b * c;
}
