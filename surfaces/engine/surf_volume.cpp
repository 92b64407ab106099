#include "surfaces/engine/surf_volume.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_prompt.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_arith.h"
#include "surfaces/engine/surf_drape.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_build.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_index.h"
#include "surfaces/engine/tin_predicates.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The comparison a run works on, set by the two entry operations.
surf* vol_first = nullptr;
surf* vol_second = nullptr;
int vol_kind = 0; // 0 first alone, 1 against the datum, 2 against the second
double vol_datum = 0;
int vol_method = 0; // 0: TIN prisms
char vol_report_mode = 'N'; // "A" would also write the report file
int vol_report = 1; // 0 cut-fill, 1 average-value
bool vol_labels = false;
std::string vol_report_file = "_volume.txt";
// Why the last run stopped.
std::string vol_failure_text;
// Whether the side limit hides long triangles of the surface summed.
bool vol_limit_sides = false;

int vol_between(const lf_point* boundary, int count, double* positive, double* negative, double* net,
    double* thickness, double* area);

// One boundary's sums; index -1: no polygon.
struct vol_record {
    int index = -1;
    double positive = 0;
    double negative = 0;
    double area = 0;
    double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};

int vol_fail(const std::string& reason)
{
    vol_failure_text = reason;
    return 0;
}

// Restores the settings a run changes, on every way out.
struct vol_saved_settings {
    int16_t dorder = lf_opt.dorder;
    int16_t drbase = lf_opt.drbase;
    unsigned char maxsop = lf_opt.maxsop;
    ~vol_saved_settings()
    {
        lf_opt.dorder = dorder;
        lf_opt.drbase = drbase;
        lf_opt.maxsop = maxsop;
    }
};

bool vol_has_tin(const surf* s)
{
    return s != nullptr && s->point != nullptr && s->linex != nullptr && s->line != nullptr && s->np >= 3;
}

// A surface whose own TIN there is or can be made.
bool vol_has_points(const surf* s)
{
    return s != nullptr && s->point != nullptr && s->np >= 3;
}

// Detaches the two surfaces' gridded TINs for the making of the difference
// surface, and puts them back on every way out.
struct vol_tgrids_set_aside {
    surf* first = vol_has_points(vol_first) ? vol_first->tgrid : nullptr;
    surf* second = vol_has_points(vol_second) ? vol_second->tgrid : nullptr;
    vol_tgrids_set_aside()
    {
        if (first != nullptr)
            vol_first->tgrid = nullptr;
        if (second != nullptr)
            vol_second->tgrid = nullptr;
    }
    ~vol_tgrids_set_aside()
    {
        if (first != nullptr)
            vol_first->tgrid = first;
        if (second != nullptr)
            vol_second->tgrid = second;
    }
    vol_tgrids_set_aside(const vol_tgrids_set_aside&) = delete;
    vol_tgrids_set_aside& operator=(const vol_tgrids_set_aside&) = delete;
};

void vol_make_current(surf* s)
{
    csrf = s;
    tin_lowest_neighbours_free();
}

std::string vol_short_name(const surf* s)
{
    if (s == nullptr || s->name == nullptr || s->name[0] == '\0')
        return lf_msg(1256);
    return std::string(s->name).substr(0, 12);
}

// Replaces the root's contents by `from` (emptied), keeping its registry
// link and its layer.
void vol_replace_root(surf* from)
{
    surf* const link = surf_root.next;
    char* layer = surf_root.layer;
    surf_root.layer = nullptr;
    surf_free(&surf_root);
    std::free(from->layer);
    from->layer = layer;
    from->next = link;
    surf_root = *from;
    std::memset(from, 0, sizeof(surf));
    vol_make_current(&surf_root);
}

// Orientation of c against a-b with the TIN's exact signs.
int vol_orient(const lf_bvertex& a, const lf_bvertex& b, const lf_bvertex& c)
{
    return tin_orient(lf_point { a.x, a.y, 0 }, lf_point { b.x, b.y, 0 }, lf_point { c.x, c.y, 0 });
}

bool vol_on_segment(const lf_bvertex& a, const lf_bvertex& b, const lf_bvertex& c)
{
    return c.x >= std::min(a.x, b.x) && c.x <= std::max(a.x, b.x) && c.y >= std::min(a.y, b.y)
        && c.y <= std::max(a.y, b.y);
}

bool vol_segments_meet(const lf_bvertex& a, const lf_bvertex& b, const lf_bvertex& c, const lf_bvertex& d)
{
    const int o1 = vol_orient(a, b, c), o2 = vol_orient(a, b, d);
    const int o3 = vol_orient(c, d, a), o4 = vol_orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && vol_on_segment(a, b, c)) || (o2 == 0 && vol_on_segment(a, b, d))
        || (o3 == 0 && vol_on_segment(c, d, a)) || (o4 == 0 && vol_on_segment(c, d, b));
}

// The polygon's own vertices (the closing repeat and repeated neighbours
// dropped); an empty text when it is usable, else why not.
std::string vol_check_boundary(const lf_point* vertices, int count, std::vector<lf_bvertex>& polygon)
{
    polygon.clear();
    for (int i = 0; i < count; ++i) {
        const lf_point& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return "A boundary vertex has a coordinate that is not a number.";
        if (!polygon.empty() && polygon.back().x == v.x && polygon.back().y == v.y)
            continue;
        polygon.push_back({ v.x, v.y, 0 });
    }
    while (
        polygon.size() > 1 && polygon.front().x == polygon.back().x && polygon.front().y == polygon.back().y)
        polygon.pop_back();
    const size_t n = polygon.size();
    if (n < 3)
        return "The boundary needs at least 3 different points.";
    bool has_area = false;
    for (size_t i = 2; i < n && !has_area; ++i)
        has_area = vol_orient(polygon[0], polygon[1], polygon[i]) != 0;
    if (!has_area)
        return "The boundary encloses no area: its points lie on one line.";
    for (size_t i = 0; i < n; ++i) {
        const lf_bvertex& a = polygon[i];
        const lf_bvertex& b = polygon[(i + 1) % n];
        const double ax0 = std::min(a.x, b.x), ax1 = std::max(a.x, b.x);
        const double ay0 = std::min(a.y, b.y), ay1 = std::max(a.y, b.y);
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            const lf_bvertex& c = polygon[j];
            const lf_bvertex& d = polygon[(j + 1) % n];
            if (std::max(c.x, d.x) < ax0 || std::min(c.x, d.x) > ax1 || std::max(c.y, d.y) < ay0
                || std::min(c.y, d.y) > ay1)
                continue;
            if (vol_segments_meet(a, b, c, d))
                return "The boundary crosses itself.";
        }
        // Two neighbouring edges that fold back onto each other touch too.
        const lf_bvertex& c = polygon[(i + 2) % n];
        if (vol_orient(a, b, c) == 0 && ((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y)) < 0)
            return "The boundary crosses itself.";
    }
    return std::string();
}

// A surface that is not in the registry: the box says which (and is the
// whole of the reason).
int vol_missing(const char* text)
{
    lf_message_box(text, MB_OK | MB_ICONWARNING);
    vol_failure_text.clear();
    return 0;
}

// Sets up the comparison from the names; 0 with a box when a surface is
// missing.
int vol_find(const char* first_name, const char* second_name, double datum, bool area_call)
{
    vol_failure_text.clear();
    vol_first = surf_find(first_name);
    if (vol_first == nullptr)
        return vol_missing(area_call ? "Error 45TTPU-98.\nDid not find the first surface."
                                     : "Error 4AA5TTPU-98\nDid not find first surface.");
    vol_second = nullptr;
    if (second_name == nullptr || second_name[0] == '\0') {
        vol_kind = datum == 0.0 ? 0 : 1;
    } else {
        vol_kind = 2;
        vol_second = surf_find(second_name);
        if (vol_second == nullptr)
            return vol_missing(area_call ? "Error 65TTPU-98.\nDid not find the second surface."
                                         : "Error 6A5TTPU-98\nDid not find second surface");
    }
    vol_datum = datum;
    vol_method = 0;
    vol_report_mode = 'N';
    vol_report = 1;
    vol_labels = false;
    vol_report_file.clear();
    return 1;
}

// A report value line: 128 columns, each value ending at its column.
void vol_place(std::string& line, const char* text, size_t end_column)
{
    const size_t length = std::strlen(text);
    if (length > end_column)
        return;
    line.replace(end_column - length, length, text);
}

void vol_print_line(const std::string& line)
{
    std::string shown = line.substr(0, 79);
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    cad_printf("\n%s", shown.c_str());
}

void vol_value_line(const vol_record& r, const char* label)
{
    std::string line(128, ' ');
    char text[340];
    if (label != nullptr) {
        line.replace(
            0, std::min<size_t>(std::strlen(label), 30), label, std::min<size_t>(std::strlen(label), 30));
    } else if (r.index != -1) {
        std::snprintf(text, sizeof text, "%d", r.index);
        vol_place(line, text, 4);
    }
    const double net = r.positive + r.negative;
    if (vol_report == 1) {
        vol_format(net, text);
        vol_place(line, text, 30);
        luprec_format(text, r.area * lf_opt.arconv);
        vol_place(line, text, 54);
        luprec_format(text, r.area > 0 ? net / r.area : 0.0);
        vol_place(line, text, 78);
        vol_format(r.positive, text);
        vol_place(line, text, 102);
        vol_format(r.negative, text);
        vol_place(line, text, 126);
    } else {
        vol_format(r.positive, text);
        vol_place(line, text, 30);
        vol_format(r.negative, text);
        vol_place(line, text, 54);
        vol_format(net, text);
        vol_place(line, text, 78);
    }
    vol_print_line(line);
}

void vol_write_report(const std::vector<vol_record>& records, size_t boundaries, const char* title)
{
    const std::string separator(50, '-');
    cad_printf(lf_msg(169));
    cad_printf("\n%s", separator.c_str());
    const bool average = vol_report == 1;
    if (lf_opt.volunit[0] != '\0')
        cad_printf("\n%s", lf_format(lf_msg(average ? 1558 : 1220), lf_opt.volunit).c_str());
    if (lf_opt.volunit[0] != '\0')
        cad_printf("\n%s", lf_format(lf_msg(1219), lf_num_text_g(lf_opt.volconv), lf_opt.volunit).c_str());
    else
        cad_printf("\n%s", lf_format(lf_msg(1264), lf_num_text_g(lf_opt.volconv)).c_str());
    if (average) {
        if (lf_opt.arunit[0] != '\0')
            cad_printf("\n%s", lf_format(lf_msg(1559), lf_opt.arunit).c_str());
        cad_printf("\n%s", lf_format(lf_msg(1564), lf_num_text_g(lf_opt.arconv)).c_str());
    }
    cad_printf("\n%s\n", title);
    cad_printf("\n%s", lf_msg(average ? 1562 : 1205));
    cad_printf("\n%s", lf_msg(average ? 1563 : 1206));
    if (boundaries == 0) {
        vol_value_line(records[0], nullptr);
        return;
    }
    for (size_t b = 0; b < boundaries; ++b)
        if (records[b].index != -1)
            vol_value_line(records[b], nullptr);
    if (records[boundaries].positive > 0) {
        cad_printf("\n%s", separator.c_str());
        vol_value_line(records[boundaries], lf_msg(37));
    }
}

// The triangles of a TIN in their record order: (i, line[k], line[k+1]).
template <class Visit> void vol_each_triangle(const surf* s, Visit visit)
{
    uint32_t t = 0;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k, ++t)
            visit(t, i, s->line[k], s->line[k + 1]);
}

// The part of a triangle inside the boundary polygon: its prisms above and
// below zero and its plan area. The triangle's plane is exact over the
// part, so the sums are the overlay's, not an approximation by centroids.
struct vol_piece {
    double positive = 0;
    double negative = 0;
    double area = 0;
};

// Keeps the part of a polygon where `side` (linear over it) is 0 or more.
template <class Side> void vol_clip(std::vector<lf_point>& polygon, std::vector<lf_point>& out, Side side)
{
    out.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const lf_point& a = polygon[i];
        const lf_point& b = polygon[(i + 1) % n];
        const double sa = side(a), sb = side(b);
        if (sa >= 0)
            out.push_back(a);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            const double f = sa / (sa - sb);
            out.push_back({ a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z) });
        }
    }
    polygon.swap(out);
}

// Signed plan area and signed prism volume of a polygon whose z is linear.
std::pair<double, double> vol_fan(const std::vector<lf_point>& p)
{
    double area = 0, volume = 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const double a = ((p[i].x - p[0].x) * (p[i + 1].y - p[0].y) - (p[i + 1].x - p[0].x) * (p[i].y - p[0].y)) / 2;
        area += a;
        volume += a * (p[0].z + p[i].z + p[i + 1].z) / 3;
    }
    return { area, volume };
}

// The boundary's edges by bands of y: a triangle that no edge comes near
// is wholly inside or wholly outside, which one crossing count decides,
// and only the few triangles the boundary passes through are clipped.
class vol_boundary_index {
public:
    vol_boundary_index(const std::vector<lf_bvertex>& polygon, const vol_record& box)
        : m_polygon(polygon)
        , m_low(box.min_y)
    {
        const size_t n = polygon.size();
        const size_t bands = std::max<size_t>(1, n);
        const double height = box.max_y - box.min_y;
        m_step = height > 0 ? height / double(bands) : 1;
        m_first.assign(bands + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<uint32_t> fill(m_first.begin(), m_first.end() - 1);
            for (size_t e = 0; e < n; ++e) {
                const lf_bvertex& a = polygon[e];
                const lf_bvertex& b = polygon[(e + 1) % n];
                const size_t from = Band(std::min(a.y, b.y)), to = Band(std::max(a.y, b.y));
                for (size_t k = from; k <= to; ++k) {
                    if (pass == 0)
                        ++m_first[k + 1];
                    else
                        m_edge[fill[k]++] = static_cast<uint32_t>(e);
                }
            }
            if (pass == 0) {
                for (size_t k = 0; k < bands; ++k)
                    m_first[k + 1] += m_first[k];
                m_edge.resize(m_first[bands]);
            }
        }
    }
    // Whether an edge's box meets the box given.
    bool Near(double low_x, double high_x, double low_y, double high_y) const
    {
        const size_t n = m_polygon.size();
        for (size_t k = Band(low_y), last = Band(high_y); k <= last; ++k)
            for (uint32_t i = m_first[k]; i < m_first[k + 1]; ++i) {
                const lf_bvertex& a = m_polygon[m_edge[i]];
                const lf_bvertex& b = m_polygon[(m_edge[i] + 1) % n];
                if (std::max(a.x, b.x) >= low_x && std::min(a.x, b.x) <= high_x && std::max(a.y, b.y) >= low_y
                    && std::min(a.y, b.y) <= high_y)
                    return true;
            }
        return false;
    }
    // Whether (x, y), near no edge, lies inside: the edges crossed by the
    // ray to its east.
    bool Inside(double x, double y) const
    {
        const size_t n = m_polygon.size();
        const size_t k = Band(y);
        bool inside = false;
        for (uint32_t i = m_first[k]; i < m_first[k + 1]; ++i) {
            const lf_bvertex& a = m_polygon[m_edge[i]];
            const lf_bvertex& b = m_polygon[(m_edge[i] + 1) % n];
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
        return inside;
    }

private:
    size_t Band(double y) const
    {
        const double at = (y - m_low) / m_step;
        const size_t last = m_first.size() - 2;
        return at <= 0 ? 0 : at >= double(last) ? last : static_cast<size_t>(at);
    }
    const std::vector<lf_bvertex>& m_polygon;
    double m_low;
    double m_step = 1;
    std::vector<uint32_t> m_first;
    std::vector<uint32_t> m_edge;
};

// A plane z = z0 + gx (x - x0) + gy (y - y0).
struct vol_plane {
    double x0 = 0, y0 = 0, z0 = 0, gx = 0, gy = 0;
    double at(double x, double y) const { return z0 + gx * (x - x0) + gy * (y - y0); }
};

// The plan area and the prisms above and below zero of a polygon whose z
// is linear over it, split where z changes sign; `orientation` makes a
// clockwise polygon's area positive.
vol_piece vol_split(const std::vector<lf_point>& polygon, double orientation)
{
    static thread_local std::vector<lf_point> part, scratch;
    vol_piece piece;
    const std::pair<double, double> whole = vol_fan(polygon);
    piece.area = std::max(0.0, orientation * whole.first);
    if (!(piece.area > 0))
        return piece;
    bool above = false, below = false;
    for (const lf_point& p : polygon) {
        above = above || p.z > 0;
        below = below || p.z < 0;
    }
    if (!below) {
        piece.positive = std::max(0.0, orientation * whole.second);
        return piece;
    }
    if (!above) {
        piece.negative = std::min(0.0, orientation * whole.second);
        return piece;
    }
    part = polygon;
    vol_clip(part, scratch, [](const lf_point& p) { return p.z; });
    if (part.size() >= 3)
        piece.positive = std::max(0.0, orientation * vol_fan(part).second);
    part = polygon;
    vol_clip(part, scratch, [](const lf_point& p) { return -p.z; });
    if (part.size() >= 3)
        piece.negative = std::min(0.0, orientation * vol_fan(part).second);
    return piece;
}

// The part inside the boundary polygon of a convex piece (corners
// counter-clockwise, z on `plane`): its prisms above and below zero and
// its plan area. The plane is exact over the part, so the sums are the
// overlay's, not an approximation by centroids.
vol_piece vol_piece_inside(const std::vector<lf_point>& convex, const vol_plane& plane,
    const std::vector<lf_bvertex>& boundary, double orientation, const vol_record& box,
    const vol_boundary_index& index)
{
    vol_piece piece;
    double low_x = convex[0].x, high_x = convex[0].x, low_y = convex[0].y, high_y = convex[0].y;
    double mean_x = 0, mean_y = 0;
    for (const lf_point& p : convex) {
        low_x = std::min(low_x, p.x), high_x = std::max(high_x, p.x);
        low_y = std::min(low_y, p.y), high_y = std::max(high_y, p.y);
        mean_x += p.x, mean_y += p.y;
    }
    if (high_x < box.min_x || low_x > box.max_x || high_y < box.min_y || low_y > box.max_y)
        return piece;
    if (!index.Near(low_x, high_x, low_y, high_y)) {
        const double n = double(convex.size());
        if (!index.Inside(mean_x / n, mean_y / n))
            return piece;
        return vol_split(convex, 1);
    }
    static thread_local std::vector<lf_point> polygon, scratch;
    polygon.clear();
    for (const lf_bvertex& v : boundary)
        polygon.push_back({ v.x, v.y, plane.at(v.x, v.y) });
    for (size_t e = 0; e < convex.size() && polygon.size() >= 3; ++e) {
        const lf_point& a = convex[e];
        const lf_point& b = convex[(e + 1) % convex.size()];
        vol_clip(polygon, scratch,
            [&](const lf_point& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); });
    }
    if (polygon.size() < 3)
        return piece;
    return vol_split(polygon, orientation);
}

// The same for one triangle of the work surface.
vol_piece vol_piece_inside(const lf_point tri[3], const std::vector<lf_bvertex>& boundary, double orientation,
    const vol_record& box, const vol_boundary_index& index)
{
    const double low_x = std::min({ tri[0].x, tri[1].x, tri[2].x });
    const double high_x = std::max({ tri[0].x, tri[1].x, tri[2].x });
    const double low_y = std::min({ tri[0].y, tri[1].y, tri[2].y });
    const double high_y = std::max({ tri[0].y, tri[1].y, tri[2].y });
    if (high_x < box.min_x || low_x > box.max_x || high_y < box.min_y || low_y > box.max_y)
        return vol_piece();
    if (!index.Near(low_x, high_x, low_y, high_y)) {
        vol_piece piece;
        if (!index.Inside((tri[0].x + tri[1].x + tri[2].x) / 3, (tri[0].y + tri[1].y + tri[2].y) / 3))
            return piece;
        piece.area = tri_plan_area(tri);
        prism_volume(tri, true, &piece.positive, &piece.negative);
        return piece;
    }
    lf_point t[3] = { tri[0], tri[1], tri[2] };
    const double det = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (det == 0)
        return vol_piece();
    if (det < 0)
        std::swap(t[1], t[2]);
    const double d = std::fabs(det);
    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
    const vol_plane plane { t[0].x, t[0].y, t[0].z, (uz * vy - vz * uy) / d, (vz * ux - uz * vx) / d };
    static thread_local std::vector<lf_point> convex;
    convex.assign(t, t + 3);
    return vol_piece_inside(convex, plane, boundary, orientation, box, index);
}

// One face of a surface: its corners counter-clockwise, its box and its
// plane.
struct vol_face {
    lf_point c[3];
    double low_x, high_x, low_y, high_y;
    vol_plane plane;
    // How far the plane's slopes may move by rounding, per unit of the
    // slopes' own terms: the sums of their products' magnitudes, over the
    // determinant, and times how ill-shaped the face is.
    double spread_x, spread_y;
};

// The face ending at `position` of node `i` of `s`, with its own corner
// heights, its plan position taken from `origin`; false for a face of no
// area, or one with a side over the side limit when `limit` is set.
bool vol_face_of(const surf* s, uint32_t i, uint32_t position, bool limit, const lf_point& origin, vol_face& face)
{
    tin_triangle_corners(s, i, position, face.c);
    lf_point* t = face.c;
    for (int e = 0; e < 3; ++e) {
        t[e].x -= origin.x;
        t[e].y -= origin.y;
    }
    double det = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (det == 0 || !std::isfinite(det))
        return false;
    if (det < 0) {
        std::swap(t[1], t[2]);
        det = -det;
    }
    if (limit) {
        const double most = lf_opt.maxside * lf_opt.maxside;
        for (int e = 0; e < 3; ++e) {
            const double dx = t[e].x - t[(e + 1) % 3].x, dy = t[e].y - t[(e + 1) % 3].y;
            if (dx * dx + dy * dy > most)
                return false;
        }
    }
    const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
    const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
    face.plane = { t[0].x, t[0].y, t[0].z, (uz * vy - vz * uy) / det, (vz * ux - uz * vx) / det };
    const double shape = (std::fabs(ux * vy) + std::fabs(vx * uy)) / det;
    face.spread_x = shape * (std::fabs(uz * vy) + std::fabs(vz * uy)) / det;
    face.spread_y = shape * (std::fabs(vz * ux) + std::fabs(uz * vx)) / det;
    face.low_x = std::min({ t[0].x, t[1].x, t[2].x });
    face.high_x = std::max({ t[0].x, t[1].x, t[2].x });
    face.low_y = std::min({ t[0].y, t[1].y, t[2].y });
    face.high_y = std::max({ t[0].y, t[1].y, t[2].y });
    return true;
}

// Calls visit(position, face) for every face of `s` a volume counts: not
// hidden (a gap between stored faces, a face set apart) and, for a TIN the
// program made from points, within the side limit. Faces a file stored are
// the design itself, so the side limit leaves them all in.
template <class Visit> void vol_each_face(const surf* s, const lf_point& origin, Visit visit)
{
    const bool visibility = (s->flags & SURF_OWN_VISIBILITY) != 0 && s->own != nullptr;
    const bool limit = lf_opt.triwatch != 0 && (s->flags & SURF_FACES_KEPT) == 0;
    vol_face face;
    for (uint32_t i = 1; i < s->np; ++i)
        for (uint32_t k = s->linex[i - 1] + 1; k < s->linex[i]; ++k)
            if ((!visibility || !tin_triangle_hidden(s, i, k))
                && vol_face_of(s, i, k, limit, origin, face))
                visit(k, face);
}

// The height of `c` less the plane of `face` under it (both placed from
// `origin`). A difference no larger than what rounding makes of a zero is
// a zero: the plane's evaluation, and the faces' own positions, held only
// to a relative epsilon of where they lie (a point in grid coordinates to
// about a nanometre). Two surfaces that coincide then give no plan area,
// thickness or volume there, at whatever origin, instead of a sliver of
// rounding noise of either sign.
double vol_difference_at(const lf_point& c, const vol_face& face, const lf_point& origin)
{
    const vol_plane& p = face.plane;
    const double dx = c.x - p.x0, dy = c.y - p.y0;
    const double difference = c.z - p.at(c.x, c.y);
    const double held_x = std::fabs(c.x) + std::fabs(p.x0) + 2 * std::fabs(origin.x);
    const double held_y = std::fabs(c.y) + std::fabs(p.y0) + 2 * std::fabs(origin.y);
    const double scale = std::fabs(c.z) + std::fabs(p.z0) + std::fabs(p.gx * dx) + std::fabs(p.gy * dy)
        + face.spread_x * (std::fabs(dx) + held_x) + face.spread_y * (std::fabs(dy) + held_y);
    constexpr double kRounding = 16 * std::numeric_limits<double>::epsilon();
    return std::fabs(difference) <= kRounding * scale ? 0.0 : difference;
}

// The volume between two TINs: the integral of the first's height minus
// the second's over the overlay of their faces. Each face of the first is
// cut by every face of the second it overlaps (found through a cell
// filing of the second's faces), so each piece is convex and the
// difference is linear on it; a piece is split where the difference
// changes sign. The pieces cover exactly where both surfaces have faces.
// `add` is given each piece (counter-clockwise, z the difference, its plan
// position taken from `origin`) with its plane; answers false when memory
// ran out. Grid coordinates of a projection keep a millimetre in only a few
// of their digits: the pieces are clipped from a near origin, so a corner a
// crossing makes keeps all of them.
template <class Add> bool vol_overlay(const surf* first, const surf* second, const lf_point& origin, Add add)
{
    try {
        tin_index filed;
        filed.build(second, true);
        const size_t positions = second->linex[second->np - 1];
        std::vector<uint32_t> face_at(positions, UINT32_MAX);
        std::vector<vol_face> faces;
        faces.reserve(second->nt);
        vol_each_face(second, origin, [&](uint32_t position, const vol_face& face) {
            face_at[position] = static_cast<uint32_t>(faces.size());
            faces.push_back(face);
        });
        std::vector<uint32_t> seen(faces.size(), UINT32_MAX);
        std::vector<lf_point> piece, scratch;
        uint32_t count = 0;
        // The filing holds the second surface where it lies: the box is
        // widened by what moving it back there may round off.
        const double slack = 1e-9 * (1 + std::fabs(origin.x) + std::fabs(origin.y));
        vol_each_face(first, origin, [&](uint32_t, const vol_face& upper) {
            const uint32_t stamp = count++;
            filed.in_box(upper.low_x + origin.x - slack, upper.low_y + origin.y - slack,
                upper.high_x + origin.x + slack, upper.high_y + origin.y + slack, [&](const tin_triangle_ref& ref) {
                const uint32_t f = face_at[ref.position];
                if (f == UINT32_MAX || seen[f] == stamp)
                    return;
                seen[f] = stamp;
                const vol_face& lower = faces[f];
                if (lower.high_x < upper.low_x || lower.low_x > upper.high_x || lower.high_y < upper.low_y
                    || lower.low_y > upper.high_y)
                    return;
                piece.clear();
                double difference[3];
                for (int k = 0; k < 3; ++k) {
                    const lf_point& c = upper.c[k];
                    difference[k] = vol_difference_at(c, lower, origin);
                    piece.push_back({ c.x, c.y, difference[k] });
                }
                for (int e = 0; e < 3 && piece.size() >= 3; ++e) {
                    const lf_point& a = lower.c[e];
                    const lf_point& b = lower.c[(e + 1) % 3];
                    vol_clip(piece, scratch,
                        [&](const lf_point& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); });
                }
                if (piece.size() < 3)
                    return;
                // Faces that coincide differ by nothing anywhere, also where
                // a boundary cuts them.
                const lf_point& o = upper.c[0];
                const bool coincide = difference[0] == 0 && difference[1] == 0 && difference[2] == 0;
                const vol_plane plane { o.x, o.y, difference[0], coincide ? 0 : upper.plane.gx - lower.plane.gx,
                    coincide ? 0 : upper.plane.gy - lower.plane.gy };
                add(piece, plane);
            });
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The boundary's own vertices (repeats dropped) into `polygon`, their box
// into `record` and the sense they run in (-1 clockwise); false when
// memory ran out.
bool vol_boundary_polygon(const lf_point* boundary, int count, std::vector<lf_bvertex>& polygon,
    vol_record& record, double& orientation)
{
    try {
        for (int i = 0; i < count; ++i) {
            const lf_point& v = boundary[i];
            if (!polygon.empty() && polygon.back().x == v.x && polygon.back().y == v.y)
                continue;
            polygon.push_back({ v.x, v.y, 0 });
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (polygon.size() > 1 && polygon.front().x == polygon.back().x && polygon.front().y == polygon.back().y)
        polygon.pop_back();
    record.min_x = record.max_x = polygon.front().x;
    record.min_y = record.max_y = polygon.front().y;
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const lf_bvertex& a = polygon[i];
        const lf_bvertex& b = polygon[(i + 1) % polygon.size()];
        record.min_x = std::min(record.min_x, a.x);
        record.max_x = std::max(record.max_x, a.x);
        record.min_y = std::min(record.min_y, a.y);
        record.max_y = std::max(record.max_y, a.y);
        twice += a.x * b.y - b.x * a.y;
    }
    orientation = twice < 0 ? -1 : 1;
    return true;
}

// A grid-only surface as a point surface of its valid nodes.
bool vol_points_from_grid(surf* into, const surf* s)
{
    const size_t columns = size_t(s->cellcnt.x) + 1, rows = size_t(s->cellcnt.y) + 1;
    std::vector<lf_point> nodes;
    try {
        for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < columns; ++c) {
                const float z = s->grid[r * columns + c];
                if (z != NODATA_F)
                    nodes.push_back(
                        { s->gmin.x + double(c) * s->cellsize.x, s->gmin.y + double(r) * s->cellsize.y, z });
            }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memset(into, 0, sizeof(surf));
    into->point = static_cast<lf_point*>(std::malloc(sizeof(lf_point) * std::max<size_t>(1, nodes.size())));
    if (into->point == nullptr)
        return false;
    std::copy(nodes.begin(), nodes.end(), into->point);
    into->np = into->npi = static_cast<uint32_t>(nodes.size());
    into->cellsize = s->cellsize;
    surf_extents(into);
    return true;
}

} // namespace

const std::string& vol_failure()
{
    return vol_failure_text;
}

lf_point tri_centroid(const lf_point t[3])
{
    const double third = 1.0 / 3.0;
    return { (t[0].x + t[1].x + t[2].x) * third, (t[0].y + t[1].y + t[2].y) * third,
        (t[0].z + t[1].z + t[2].z) * third };
}

double tri_plan_area(const lf_point t[3])
{
    return std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
}

double tri_prism(const lf_point t[3])
{
    const double signed_area
        = ((t[2].y - t[0].y) * (t[1].x - t[0].x) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
    return signed_area * ((t[0].z + t[1].z + t[2].z) / 3);
}

int tri_split_zero(const lf_point t[3], lf_point parts[3][3])
{
    int above = 0, below = 0;
    for (int i = 0; i < 3; ++i) {
        above += t[i].z > 0;
        below += t[i].z < 0;
    }
    if (above == 0 || below == 0)
        return 0;
    auto zero_on = [](const lf_point& a, const lf_point& b) {
        const double f = -a.z / (b.z - a.z);
        return lf_point { a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0 };
    };
    for (int i = 0; i < 3; ++i) {
        const lf_point& a = t[i];
        const lf_point& b = t[(i + 1) % 3];
        const lf_point& c = t[(i + 2) % 3];
        if (a.z == 0) {
            // b and c lie on opposite sides: split at the opposite edge.
            const lf_point m = zero_on(b, c);
            parts[0][0] = a, parts[0][1] = b, parts[0][2] = m;
            parts[1][0] = a, parts[1][1] = m, parts[1][2] = c;
            return 2;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const lf_point& a = t[i];
        const lf_point& b = t[(i + 1) % 3];
        const lf_point& c = t[(i + 2) % 3];
        // a alone on its side.
        if ((a.z > 0) != (b.z > 0) && (a.z > 0) != (c.z > 0)) {
            const lf_point ab = zero_on(a, b), ac = zero_on(a, c);
            parts[0][0] = a, parts[0][1] = ab, parts[0][2] = ac;
            parts[1][0] = ab, parts[1][1] = b, parts[1][2] = c;
            parts[2][0] = ab, parts[2][1] = c, parts[2][2] = ac;
            return 3;
        }
    }
    return 0;
}

double prism_volume(const lf_point t[3], bool signed_mode, double* positive, double* negative)
{
    double pos = 0, neg = 0;
    auto warn = [](double v) {
        if (std::fabs(v) > 1e20)
            cad_printf("\nVolume Error? Value Too Big.");
    };
    lf_point parts[3][3];
    const int count = tri_split_zero(t, parts);
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            const double v = std::fabs(tri_prism(parts[i]));
            warn(v);
            if (parts[i][0].z >= 0 && parts[i][1].z >= 0 && parts[i][2].z >= 0)
                pos += v;
            else
                neg -= v;
        }
    } else {
        // The TIN's triangles run counter-clockwise; the magnitude is taken
        // so that a clockwise one is not turned into its opposite.
        const double v = std::fabs(tri_prism(t));
        warn(v);
        const bool up
            = signed_mode ? (t[0].z + t[1].z + t[2].z) >= 0 : (t[0].z >= 0 && t[1].z >= 0 && t[2].z >= 0);
        if (up)
            pos = v;
        else
            neg = -v;
    }
    if (positive != nullptr)
        *positive = pos;
    if (negative != nullptr)
        *negative = neg;
    return pos + neg;
}

double quad_volume(const lf_point q[4], double* positive, double* negative)
{
    double pos = 0, neg = 0, p, n;
    const bool single = q[0].x == q[3].x && q[0].y == q[3].y;
    auto add = [&](const lf_point& a, const lf_point& b, const lf_point& c) {
        const lf_point t[3] = { a, b, c };
        prism_volume(t, false, &p, &n);
        pos += p;
        neg += n;
    };
    if (single) {
        add(q[0], q[1], q[2]);
    } else {
        const double d03 = std::hypot(q[3].x - q[0].x, q[3].y - q[0].y);
        const double d12 = std::hypot(q[2].x - q[1].x, q[2].y - q[1].y);
        if (d03 <= d12) {
            add(q[0], q[1], q[3]);
            add(q[0], q[3], q[2]);
        } else {
            add(q[0], q[1], q[2]);
            add(q[1], q[3], q[2]);
        }
    }
    if (positive != nullptr)
        *positive = pos;
    if (negative != nullptr)
        *negative = neg;
    return pos + neg;
}

void luprec_format(char* text, double value)
{
    int decimals = 4;
    cad_resbuf answer {};
    if (cad_getvar("LUPREC", &answer) == RTNORM && answer.restype == RTSHORT)
        decimals = answer.resval.rint;
    const double magnitude = std::fabs(value);
    if (value != 0 && (magnitude > 1e9 || magnitude < 0.001))
        lf_exp_text(text, value, decimals);
    else
        lf_fixed_text(text, value, decimals);
}

void vol_format(double value, char* text)
{
    luprec_format(text, value * lf_opt.volconv);
}

int vol_setup()
{
    if (vol_first == nullptr)
        return vol_fail("There is no first surface."), 1;
    if (vol_kind == 2 && vol_second == nullptr)
        return vol_fail("There is no second surface."), 1;
    // The side limit hides long triangles the program made from points;
    // faces a file stored are the design and all count.
    vol_limit_sides = lf_opt.triwatch != 0 && (vol_first->flags & SURF_FACES_KEPT) == 0;
    const vol_saved_settings saved;
    lf_opt.maxsop = 1;
    lf_opt.dorder = 0;
    // A volume is the surveyor's TIN's: the gridded TIN drapes a lattice on
    // it and would bend every sloped face it crosses, so it is set aside
    // while the difference surface is made.
    const vol_tgrids_set_aside aside;
    for (surf* s : { vol_first, vol_second }) {
        if (s == nullptr || vol_has_tin(s))
            continue;
        if (s->point != nullptr && s->np >= 3) {
            surf* before = csrf;
            vol_make_current(s);
            const int built = retin();
            vol_make_current(before);
            if (built != 0 && s->grid == nullptr)
                return vol_fail(lf_format("No TIN could be built from the points of %s.", vol_short_name(s))),
                       1;
        } else if (s->grid == nullptr) {
            return vol_fail(lf_format("The surface %s has no TIN, grid or points.", vol_short_name(s))), 1;
        }
    }
    const std::string method = lf_msg(1257);
    std::string title;
    if (vol_kind == 0) {
        title = lf_format(lf_msg(1255), vol_short_name(vol_first), method);
        if (vol_first != &surf_root) {
            surf copy {};
            surf view = *vol_first;
            view.name = nullptr;
            view.stat = nullptr;
            if (!surf_copy(&copy, &view, nullptr)) {
                lf_no_memory();
                return vol_fail("Out of memory."), 1;
            }
            vol_replace_root(&copy);
            surf_root.flags &= ~SURF_TGRID_CURRENT;
        }
    } else {
        char datum_text[340];
        luprec_format(datum_text, vol_datum);
        title = vol_kind == 1
            ? lf_format(lf_msg(1261), vol_short_name(vol_first), datum_text, method)
            : lf_format(lf_msg(1262), vol_short_name(vol_first), vol_short_name(vol_second), method);
        if (surf_arith(ARITH_SUBTRACT, ARITH_SECOND_REQUIRED, vol_first, vol_second, vol_kind == 1, vol_datum)
            != 0) {
            // Between two surfaces the volume is the overlay of their
            // faces, not this surface's: it is kept for the map where it
            // can be made.
            if (vol_kind == 2) {
                vol_make_current(&surf_root);
                return 0;
            }
            return vol_fail("The difference surface could not be built."), 1;
        }
    }
    vol_make_current(&surf_root);
    std::free(surf_root.name);
    surf_root.name = static_cast<char*>(std::malloc(title.size() + 1));
    if (surf_root.name != nullptr)
        std::memcpy(surf_root.name, title.c_str(), title.size() + 1);
    if (surf_root.tgrid == nullptr && !vol_has_tin(&surf_root) && surf_root.grid == nullptr) {
        if (surf_root.np < 3)
            return vol_kind == 2 ? 0 : (vol_fail("The difference surface has fewer than 3 points."), 1);
        if (retin() != 0 && vol_kind != 2)
            return vol_fail("No TIN could be built from the difference surface."), 1;
    }
    if (vol_limit_sides && surf_root.own == nullptr)
        tin_trim_long(&surf_root);
    return 0;
}

int vol_run(double* positive, double* negative, double* net, double* thickness, double* area)
{
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    if (vol_setup() != 0)
        return 0;
    if (vol_kind == 2)
        return vol_between(nullptr, 0, positive, negative, net, thickness, area);
    if (!vol_has_tin(csrf) && csrf->grid == nullptr && csrf->tgrid == nullptr) {
        cad_printf(lf_msg(156));
        return vol_fail("The difference surface has no TIN and no grid.");
    }
    return vol_tin(nullptr, 0, positive, negative, net, thickness, area);
}

int vol_tin(const lf_point* boundary, int count, double* positive, double* negative, double* net,
    double* thickness, double* area)
{
    vol_failure_text.clear();
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    const bool with_boundary = boundary != nullptr && count > 0;
    const size_t boundaries = with_boundary ? 1 : 0;
    uint32_t skip_mask = 1;
    if (vol_limit_sides) {
        skip_mask |= 0x80000000u;
        if ((csrf->flags & SURF_LONG_MARKS) == 0)
            tin_trim_long(csrf);
    }
    if (with_boundary) {
        lf_state.pending_brk.clear();
        lf_opt.curvefac = 0.0005;
        double tolerance = lf_opt.curvefac * ((csrf->max.x - csrf->min.x) + (csrf->max.y - csrf->min.y));
        if (lf_opt.brkcrverr != 0)
            tolerance = lf_opt.brkcrverr;
        cad_printf(lf_msg(69), lf_num_text_g(tolerance));
    }
    const std::string status = std::string(lf_msg(157)) + " "
        + lf_format(lf_msg(159), static_cast<int>(boundaries), lf_msg(boundaries == 1 ? 66 : 67));
    cad_grtext(-1, status.c_str(), 0);

    surf* work = static_cast<surf*>(std::calloc(1, sizeof(surf)));
    std::vector<vol_record> records;
    try {
        records.assign(boundaries + 2, vol_record());
    } catch (const std::bad_alloc&) {
        std::free(work);
        work = nullptr;
    }
    if (work == nullptr) {
        lf_no_memory();
        return vol_fail("Out of memory.");
    }
    // Frees the working copy and puts the settings back on every way out.
    struct vol_cleanup {
        surf*& work;
        int16_t dorder = lf_opt.dorder;
        int16_t drbase = lf_opt.drbase;
        std::vector<lf_bvertex> polygon = lf_state.boundary;
        int closed = lf_state.boundary_closed;
        surf* current = csrf;
        ~vol_cleanup()
        {
            lf_opt.dorder = dorder;
            lf_opt.drbase = drbase;
            lf_state.boundary.swap(polygon);
            lf_state.boundary_closed = closed;
            drape_set_target(nullptr);
            if (work != nullptr) {
                if (csrf == work)
                    vol_make_current(current);
                surf_free(work);
                std::free(work);
            }
        }
    } cleanup { work };
    cad_grtext(-1, lf_msg(36), 0);
    surf* source = csrf;
    bool copied;
    if (vol_has_tin(source)) {
        surf view = *source;
        view.stat = nullptr;
        view.name = nullptr;
        copied = surf_copy(work, &view, nullptr) != 0;
    } else if (source->tgrid != nullptr) {
        copied = surf_copy(work, source->tgrid, nullptr) != 0;
        if (copied && !vol_has_tin(work)) {
            // Points without their triangles would sum to nothing.
            if (work->np < 3)
                return vol_fail("The gridded TIN of the difference surface has fewer than 3 points.");
            vol_make_current(work);
            if (retin() != 0)
                return vol_fail("No TIN could be built from the gridded TIN of the difference surface.");
        }
    } else {
        copied = vol_points_from_grid(work, source);
        if (copied) {
            vol_make_current(work);
            if (retin() != 0)
                return vol_fail("No TIN could be built from the grid of the difference surface.");
        }
    }
    if (!copied) {
        lf_no_memory();
        return vol_fail("Out of memory.");
    }
    if (!vol_has_tin(work))
        return vol_fail("The difference surface has no triangles to sum.");
    double step = source->cellsize.x != 0 ? source->cellsize.x / 2 : 0.005 * (source->max.x - source->min.x);
    if (lf_opt.drstep != 0) {
        if (lf_opt.drstep < step / 10) {
            cad_printf(lf_msg(149), lf_num_text_g(lf_opt.drstep));
            int yes = 0;
            if (lf_ask_yes_no(lf_msg(161), lf_msg(446), &yes) != 0 || yes != 1)
                return vol_fail(
                    lf_format("The drape step %s is less than a tenth of the step the surface suggests.",
                        lf_num_text_g(lf_opt.drstep)));
        }
        step = lf_opt.drstep;
    }
    cad_printf(lf_msg(150), lf_num_text_g(step));
    lf_opt.drbase = 0;
    lf_opt.dorder = 0;
    vol_make_current(work);

    std::vector<lf_bvertex> polygon;
    double orientation = 1;
    lf_point origin { 0, 0, 0 };
    if (with_boundary) {
        vol_record& record = records[0];
        record.index = 1;
        cad_grtext(-1, lf_format(lf_msg(420), 1).c_str(), 0);
        // The boundary cuts the triangles exactly where it crosses them: a
        // TIN rebuilt with the boundary draped as breaklines would lose the
        // faces the surface keeps and bridge its gaps.
        if (!vol_boundary_polygon(boundary, count, polygon, record, orientation)) {
            lf_no_memory();
            return vol_fail("Out of memory.");
        }
        boundary_set(polygon.data(), static_cast<int>(polygon.size()), 1);
        // The boundary cuts the triangles from a corner of the surface, so
        // a corner a crossing makes at grid coordinates keeps its digits.
        origin = lf_point { work->min.x, work->min.y, 0 };
        if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
            origin = lf_point { 0, 0, 0 };
        for (lf_bvertex& v : polygon) {
            v.x -= origin.x;
            v.y -= origin.y;
        }
        record.min_x -= origin.x;
        record.max_x -= origin.x;
        record.min_y -= origin.y;
        record.max_y -= origin.y;
    }

    cad_grtext(-1, (std::string(lf_msg(165)) + " ").c_str(), 0);
    const bool visibility = (work->flags & SURF_OWN_VISIBILITY) != 0 && work->own != nullptr;
    const size_t outside = boundaries, all = boundaries + 1;
    size_t inside_pieces = 0;
    std::unique_ptr<vol_boundary_index> index;
    if (with_boundary) {
        try {
            index = std::make_unique<vol_boundary_index>(polygon, records[0]);
        } catch (const std::bad_alloc&) {
            lf_no_memory();
            return vol_fail("Out of memory.");
        }
    }
    if (vol_has_tin(work)) {
        uint32_t shown_point = UINT32_MAX;
        auto add = [](vol_record& r, double pos, double neg, double plan) {
            if (pos > 0)
                r.positive += pos;
            if (neg < 0)
                r.negative += neg;
            r.area += plan;
        };
        vol_each_triangle(work, [&](uint32_t t, uint32_t i, uint32_t a, uint32_t b) {
            if (visibility && t < work->nt && (work->own[t].flag & skip_mask) != 0)
                return;
            lf_point tri[3] = { work->point[i], work->point[a], work->point[b] };
            // A face beside a wall keeps its own side's heights.
            if (work->face_z != nullptr)
                for (int j = 0; j < 3; ++j)
                    tri[j].z = work->face_z[size_t(t) * 3 + size_t(j)];
            double pos, neg;
            prism_volume(tri, true, &pos, &neg);
            if (pos == 0 && neg == 0)
                return;
            const double plan = tri_plan_area(tri);
            add(records[all], pos, neg, plan);
            vol_piece inside;
            if (with_boundary) {
                lf_point near[3] = { tri[0], tri[1], tri[2] };
                for (lf_point& c : near) {
                    c.x -= origin.x;
                    c.y -= origin.y;
                }
                inside = vol_piece_inside(near, polygon, orientation, records[0], *index);
                if (inside.area > 0) {
                    ++inside_pieces;
                    if (inside.positive != 0 || inside.negative != 0)
                        add(records[0], inside.positive, inside.negative, inside.area);
                }
            }
            add(records[outside], std::max(0.0, pos - inside.positive), std::min(0.0, neg - inside.negative),
                std::max(0.0, plan - inside.area));
            if (i % 16 == 0 && i != shown_point) {
                shown_point = i;
                char text[340];
                vol_format(records[all].positive, text);
                cad_grtext(-1, lf_format(lf_msg(165), text).c_str(), 0);
            }
        });
    }
    double sum_positive = 0, sum_negative = 0, sum_area = 0;
    if (!with_boundary) {
        sum_positive = records[0].positive;
        sum_negative = records[0].negative;
        sum_area = records[0].area;
    } else {
        for (size_t b = 0; b < boundaries; ++b) {
            sum_positive += records[b].positive;
            sum_negative += records[b].negative;
            sum_area += records[b].area;
        }
    }
    const std::string title = source->name != nullptr ? source->name : "";
    const bool missed = with_boundary && inside_pieces == 0;
    // The work surface keeps the difference surface with its boundary.
    char* name = source->name;
    source->name = nullptr;
    vol_make_current(source);
    surf kept = *work;
    std::memset(work, 0, sizeof(surf));
    kept.name = name;
    kept.layer = nullptr;
    if (source == &surf_root) {
        vol_replace_root(&kept);
    } else {
        surf_free(&kept);
        std::free(name);
    }
    cleanup.current = csrf;
    if (missed)
        return vol_fail("The boundary does not overlap the surface.");
    const double net_volume = sum_positive + sum_negative;
    if (positive != nullptr)
        *positive = sum_positive;
    if (negative != nullptr)
        *negative = sum_negative;
    if (net != nullptr)
        *net = net_volume;
    if (area != nullptr)
        *area = sum_area * lf_opt.arconv;
    if (thickness != nullptr)
        *thickness = sum_area > 0 ? net_volume / sum_area : 0.0;
    vol_write_report(records, boundaries, title.c_str());
    return 1;
}

namespace {

// A surface's faces for the overlay: its own TIN, or for a grid alone a
// TIN of its valid nodes made in `made`; null when none can be had.
const surf* vol_faces_of(const surf* s, surf& made)
{
    if (vol_has_tin(s))
        return s;
    if (s->grid == nullptr || !vol_points_from_grid(&made, s))
        return nullptr;
    surf* const current = csrf;
    vol_make_current(&made);
    const int built = retin();
    vol_make_current(current);
    return built == 0 && vol_has_tin(&made) ? &made : nullptr;
}

// The volume between the two surfaces of the run, whole or inside one
// boundary: the overlay of their faces, summed piece by piece.
int vol_between(const lf_point* boundary, int count, double* positive, double* negative, double* net,
    double* thickness, double* area)
{
    vol_failure_text.clear();
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    struct made_surfaces {
        surf first {};
        surf second {};
        ~made_surfaces()
        {
            surf_free(&first);
            surf_free(&second);
        }
    } made;
    const surf* upper = vol_faces_of(vol_first, made.first);
    const surf* lower = vol_faces_of(vol_second, made.second);
    for (const auto& [faces, s] : { std::pair { upper, vol_first }, std::pair { lower, vol_second } })
        if (faces == nullptr)
            return vol_fail(lf_format("No TIN could be built from the grid of %s.", vol_short_name(s)));
    const bool with_boundary = boundary != nullptr && count > 0;
    const size_t boundaries = with_boundary ? 1 : 0;
    const size_t outside = boundaries, all = boundaries + 1;
    std::vector<vol_record> records;
    std::vector<lf_bvertex> polygon;
    double orientation = 1;
    std::unique_ptr<vol_boundary_index> index;
    // Everything is summed from a corner of the first surface (see
    // vol_overlay), the boundary too.
    lf_point origin { upper->min.x, upper->min.y, 0 };
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y))
        origin = lf_point { 0, 0, 0 };
    std::vector<lf_point> moved;
    try {
        records.assign(boundaries + 2, vol_record());
        if (with_boundary) {
            records[0].index = 1;
            moved.assign(boundary, boundary + count);
            for (lf_point& v : moved) {
                v.x -= origin.x;
                v.y -= origin.y;
            }
            if (!vol_boundary_polygon(moved.data(), count, polygon, records[0], orientation))
                throw std::bad_alloc();
            index = std::make_unique<vol_boundary_index>(polygon, records[0]);
        }
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return vol_fail("Out of memory.");
    }
    const std::string status = std::string(lf_msg(157)) + " "
        + lf_format(lf_msg(159), static_cast<int>(boundaries), lf_msg(boundaries == 1 ? 66 : 67));
    cad_grtext(-1, status.c_str(), 0);
    cad_grtext(-1, lf_msg(36), 0);
    cad_grtext(-1, (std::string(lf_msg(165)) + " ").c_str(), 0);
    auto add = [](vol_record& r, const vol_piece& p) {
        if (p.positive > 0)
            r.positive += p.positive;
        if (p.negative < 0)
            r.negative += p.negative;
        r.area += p.area;
    };
    bool overlap = false;
    size_t pieces = 0, inside_pieces = 0;
    const bool summed
        = vol_overlay(upper, lower, origin, [&](const std::vector<lf_point>& piece, const vol_plane& plane) {
        const vol_piece whole = vol_split(piece, 1);
        overlap = overlap || whole.area > 0;
        // Where the two surfaces meet, the plan area has no volume to add.
        if (whole.positive == 0 && whole.negative == 0)
            return;
        add(records[all], whole);
        if (++pieces % 16384 == 0) {
            char text[340];
            vol_format(records[all].positive, text);
            cad_grtext(-1, lf_format(lf_msg(165), text).c_str(), 0);
        }
        vol_piece inside;
        if (with_boundary) {
            inside = vol_piece_inside(piece, plane, polygon, orientation, records[0], *index);
            if (inside.area > 0) {
                ++inside_pieces;
                if (inside.positive != 0 || inside.negative != 0)
                    add(records[0], inside);
            }
        }
        vol_piece rest;
        rest.positive = std::max(0.0, whole.positive - inside.positive);
        rest.negative = std::min(0.0, whole.negative - inside.negative);
        rest.area = std::max(0.0, whole.area - inside.area);
        add(records[outside], rest);
    });
    if (!summed) {
        lf_no_memory();
        return vol_fail("Out of memory.");
    }
    if (!overlap)
        return vol_fail("The two surfaces do not overlap.");
    if (with_boundary && inside_pieces == 0)
        return vol_fail("The boundary does not overlap the surface.");
    const vol_record& sum = records[0];
    const double net_volume = sum.positive + sum.negative;
    if (positive != nullptr)
        *positive = sum.positive;
    if (negative != nullptr)
        *negative = sum.negative;
    if (net != nullptr)
        *net = net_volume;
    if (area != nullptr)
        *area = sum.area * lf_opt.arconv;
    if (thickness != nullptr)
        *thickness = sum.area > 0 ? net_volume / sum.area : 0.0;
    const std::string title
        = lf_format(lf_msg(1262), vol_short_name(vol_first), vol_short_name(vol_second), lf_msg(1257));
    vol_write_report(records, boundaries, title.c_str());
    return 1;
}

} // namespace

int vol_surface(const char* first_name, const char* second_name, double datum, double* positive,
    double* negative, double* net, double* thickness, double* area)
{
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    if (std::isnan(datum) || std::isinf(datum)) {
        vol_failure_text = "The datum elevation is not a number.";
        return 0;
    }
    if (!vol_find(first_name, second_name, datum, false))
        return 0;
    return vol_run(positive, negative, net, thickness, area);
}

int vol_area(const lf_point* vertices, int count, const char* first_name, const char* second_name,
    double datum, double* positive, double* negative, double* net, double* thickness, double* area)
{
    for (double* out : { positive, negative, net, thickness, area })
        if (out != nullptr)
            *out = 0.0;
    if (std::isnan(datum) || std::isinf(datum)) {
        vol_failure_text = "The datum elevation is not a number.";
        return 0;
    }
    std::vector<lf_bvertex> polygon;
    const std::string problem = vertices != nullptr ? vol_check_boundary(vertices, count, polygon)
                                                    : std::string("There is no boundary.");
    if (!problem.empty()) {
        vol_failure_text = problem;
        return 0;
    }
    if (!vol_find(first_name, second_name, datum, true))
        return 0;
    if (vol_setup() != 0)
        return 0;
    if (vol_kind == 2) {
        cad_printf(lf_msg(1312));
        return vol_between(vertices, count, positive, negative, net, thickness, area);
    }
    if (!vol_has_tin(csrf) && csrf->grid == nullptr && csrf->tgrid == nullptr) {
        cad_printf(lf_msg(156));
        return vol_fail("The difference surface has no TIN and no grid.");
    }
    cad_printf(lf_msg(1312));
    return vol_tin(vertices, count, positive, negative, net, thickness, area);
}
