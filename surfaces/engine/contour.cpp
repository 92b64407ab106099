#include "surfaces/engine/contour.h"
#include "platform/base/WinTypes.h"
#include "surfaces/engine/cls_colour.h"
#include "surfaces/engine/grid_build.h"
#include "surfaces/engine/gtin.h"
#include "surfaces/engine/lf_boundary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_pen.h"
#include "surfaces/engine/lf_util.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/engine/tin_face_heights.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <limits>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

namespace {

// The index stored with `edge` in sorted (edge, index) pairs whose edges
// are unique; SIZE_MAX when absent.
size_t ContourPieceAt(const std::vector<std::pair<uint64_t, size_t>>& index, uint64_t edge)
{
    auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(edge, size_t(0)));
    return it != index.end() && it->first == edge ? it->second : SIZE_MAX;
}

// The edge of the grid's valued area (the cells with four valued corners),
// as directed cell sides with the area on their left, and for each the side
// that follows it round the area.
struct ContourBoundary {
    struct Side {
        uint64_t key; // the edge key of the side, as the cells use it
        uint32_t from, to; // node indices, counter-clockwise round the area
        size_t next = SIZE_MAX;
    };
    std::vector<Side> sides;
    std::vector<std::pair<uint64_t, size_t>> by_key; // sorted
    size_t Find(uint64_t key) const { return ContourPieceAt(by_key, key); }
};

// The cells that cross each level of a run, found in one pass over the
// grid, so that a level visits its own cells only.
struct ContourCells {
    const float* grid = nullptr;
    std::vector<double> levels;
    std::vector<std::vector<uint32_t>> cells;
    bool active = false;
    // The valued area's edge, made once for the run in closed-polygon mode.
    std::unique_ptr<ContourBoundary> boundary;
};
ContourCells* contour_cells = nullptr;

// The triangles of a TIN that each contour level may cross, in the TIN's
// order: a level crosses a triangle only where one of its corners lies
// below the level and one does not, so each triangle is filed under the
// levels between its lowest and highest corner, and a level's trace looks
// at those alone instead of every triangle.
struct ContourTriangles {
    const surf* tin = nullptr;
    std::vector<double> levels; // ascending
    std::vector<std::vector<uint32_t>> triangles; // positions k in `line`, by level
};
ContourTriangles* contour_triangles = nullptr;

// Closed-polygon mode of the run: contours that reach the edge of the
// grid's valued area are continued along it.
bool contour_closed = false;

void ContourGridLevel(double level, const std::vector<uint32_t>* listed, bool listed_active);

// One contour piece inside a cell or triangle: the two edges it crosses
// and where.
struct ContourSegment {
    uint64_t edge[2];
    lf_point at[2];
};

// The pieces of one level crossing the triangles of a TIN (those filed for
// the level when the run filed them), its hidden triangles left out. Reads
// the TIN alone, so that levels may be traced side by side.
std::vector<ContourSegment> TinContourPieces(const surf* s, double level, bool hides);

// One contour through the pen, with the DXF output's end text after it.
void ContourPolyline(const std::vector<lf_point>& line, double level, bool closed)
{
    pen_begin2d(closed ? 1 : 0, 0, level);
    for (const lf_point& p : line)
        pen_vertex2d(p.x, p.y, level);
    pen_end3d();
    lf_pen_state& pen = lf_state.pen;
    if (pen.mode == 2 && pen.output == 1)
        pen.dxf += pen.dxf_end;
}

// One chained contour of a level: its points, and whether it is a ring.
struct ContourTrace {
    std::vector<lf_point> points;
    bool closed = false;
};

// Chains the pieces of one level into polylines by their shared edges: open
// ones from an edge that only one piece crosses, then the rings. Touches no
// shared state, so that levels may be chained side by side.
std::vector<ContourTrace> ContourChain(const std::vector<ContourSegment>& pieces)
{
    std::vector<ContourTrace> traces;
    // Every piece end by its edge, sorted: the pieces at an edge are found
    // by a binary search.
    std::vector<std::pair<uint64_t, size_t>> ends;
    ends.reserve(pieces.size() * 2);
    for (size_t i = 0; i < pieces.size(); ++i)
        for (int e = 0; e < 2; ++e)
            ends.emplace_back(pieces[i].edge[e], i);
    std::sort(ends.begin(), ends.end());
    auto at_edge = [&ends](uint64_t edge) {
        auto first = std::lower_bound(ends.begin(), ends.end(), std::make_pair(edge, size_t(0)));
        auto last = first;
        while (last != ends.end() && last->first == edge)
            ++last;
        return std::make_pair(first, last);
    };
    std::vector<char> used(pieces.size(), 0);
    auto follow = [&](size_t start, int from_end, bool closed) {
        std::vector<lf_point> line { pieces[start].at[from_end] };
        size_t current = start;
        int entry = from_end;
        for (;;) {
            used[current] = 1;
            const int exit = 1 - entry;
            line.push_back(pieces[current].at[exit]);
            const uint64_t edge = pieces[current].edge[exit];
            size_t next = SIZE_MAX;
            for (auto [it, end] = at_edge(edge); it != end; ++it)
                if (!used[it->second])
                    next = it->second;
            if (next == SIZE_MAX)
                break;
            entry = pieces[next].edge[0] == edge ? 0 : 1;
            current = next;
        }
        traces.push_back({ std::move(line), closed });
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (used[i])
            continue;
        for (int e = 0; e < 2 && !used[i]; ++e)
            if (auto [first, last] = at_edge(pieces[i].edge[e]); last - first == 1)
                follow(i, e, false);
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!used[i])
            follow(i, 0, true);
    return traces;
}

void ContourEmitTraces(const std::vector<ContourTrace>& traces, double level)
{
    for (const ContourTrace& trace : traces)
        ContourPolyline(trace.points, level, trace.closed);
}

void ContourEmit(const std::vector<ContourSegment>& pieces, double level)
{
    ContourEmitTraces(ContourChain(pieces), level);
}

// Closed-polygon output of one grid level. The pieces are oriented with the
// area at or above the level on their left (edge 0 entry, edge 1 exit), so
// a contour that leaves the valued area is continued along its edge in the
// area's own direction over nodes at or above the level, up to where the
// next contour of the level enters; the polygon ends back at its start.
// Contours that close inside the area are rings as before.
void ContourEmitClosed(const std::vector<ContourSegment>& pieces, double level, const ContourBoundary& edge,
    const std::function<lf_point(uint32_t)>& node_at)
{
    // The piece that enters through each edge: a level crosses an edge
    // once, so each edge is listed once.
    std::vector<std::pair<uint64_t, size_t>> entering;
    entering.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        entering.emplace_back(pieces[i].edge[0], i);
    std::sort(entering.begin(), entering.end());
    std::vector<char> used(pieces.size(), 0);
    auto emit = [level](const std::vector<lf_point>& line) { ContourPolyline(line, level, true); };
    // Open contours first: each starts where it enters through the area's
    // edge.
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (used[start] || edge.Find(pieces[start].edge[0]) == SIZE_MAX)
            continue;
        std::vector<lf_point> line { pieces[start].at[0] };
        size_t current = start;
        size_t walked = 0;
        while (current != SIZE_MAX && !used[current]) {
            used[current] = 1;
            line.push_back(pieces[current].at[1]);
            const uint64_t exit = pieces[current].edge[1];
            size_t side = edge.Find(exit);
            if (side == SIZE_MAX) {
                current = ContourPieceAt(entering, exit);
                continue;
            }
            // Along the area's edge over the nodes at or above the level to
            // the side where the next contour comes in; every side is passed
            // at most once.
            current = SIZE_MAX;
            while (walked++ <= edge.sides.size()) {
                const lf_point node = node_at(edge.sides[side].to);
                line.push_back(node);
                side = edge.sides[side].next;
                if (side == SIZE_MAX)
                    break;
                if (!(node_at(edge.sides[side].to).z >= level)) {
                    current = ContourPieceAt(entering, edge.sides[side].key);
                    if (current != SIZE_MAX && current != start)
                        line.push_back(pieces[current].at[0]);
                    break;
                }
            }
        }
        line.push_back(line.front());
        emit(line);
    }
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (used[start])
            continue;
        std::vector<lf_point> line { pieces[start].at[0] };
        for (size_t current = start; current != SIZE_MAX && !used[current];
             current = ContourPieceAt(entering, pieces[current].edge[1])) {
            used[current] = 1;
            line.push_back(pieces[current].at[1]);
        }
        emit(line);
    }
}

// The valued area's edge of the current grid.
ContourBoundary ContourBoundaryOf(const surf* s)
{
    ContourBoundary edge;
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    const size_t width = static_cast<size_t>(nc) + 1;
    auto valued = [&](int c, int r) { return s->grid[static_cast<size_t>(r) * width + c] != NODATA_F; };
    auto active = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < nc && r < nr && valued(c, r) && valued(c + 1, r) && valued(c, r + 1)
            && valued(c + 1, r + 1);
    };
    auto node = [&](int c, int r) { return static_cast<uint32_t>(static_cast<size_t>(r) * width + c); };
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            if (!active(c, r))
                continue;
            const uint64_t base = static_cast<uint64_t>(r) * width + c;
            if (!active(c, r - 1))
                edge.sides.push_back({ base * 2, node(c, r), node(c + 1, r) });
            if (!active(c + 1, r))
                edge.sides.push_back({ (base + 1) * 2 + 1, node(c + 1, r), node(c + 1, r + 1) });
            if (!active(c, r + 1))
                edge.sides.push_back({ (base + width) * 2, node(c + 1, r + 1), node(c, r + 1) });
            if (!active(c - 1, r))
                edge.sides.push_back({ base * 2 + 1, node(c, r + 1), node(c, r) });
        }
    // The side that follows each one: where two sides leave a node (two
    // cells meeting at a corner only), the right turn goes on round the
    // other cell, so that area joined at a corner is walked as one.
    std::vector<std::pair<uint32_t, size_t>> leaving;
    leaving.reserve(edge.sides.size());
    for (size_t i = 0; i < edge.sides.size(); ++i) {
        leaving.emplace_back(edge.sides[i].from, i);
        edge.by_key.emplace_back(edge.sides[i].key, i);
    }
    std::sort(leaving.begin(), leaving.end());
    std::sort(edge.by_key.begin(), edge.by_key.end());
    auto step = [&](uint32_t from, uint32_t to) {
        const long dc = static_cast<long>(to % width) - static_cast<long>(from % width);
        const long dr = static_cast<long>(to / width) - static_cast<long>(from / width);
        return std::make_pair(dc, dr);
    };
    for (ContourBoundary::Side& side : edge.sides) {
        const auto [dc, dr] = step(side.from, side.to);
        int best = 4;
        for (auto it = std::lower_bound(leaving.begin(), leaving.end(), std::make_pair(side.to, size_t(0)));
             it != leaving.end() && it->first == side.to; ++it) {
            const auto [ec, er] = step(edge.sides[it->second].from, edge.sides[it->second].to);
            // 0 right turn, 1 straight on, 2 left turn.
            const long turn = dc * er - dr * ec;
            const int rank = turn < 0 ? 0 : turn == 0 ? 1 : 2;
            if (rank < best) {
                best = rank;
                side.next = it->second;
            }
        }
    }
    return edge;
}

// The point at the level on the edge from a to b, always interpolated from
// the same end so that both cells or triangles of an edge agree exactly.
lf_point ContourCross(lf_point a, lf_point b, double level)
{
    if (b.x < a.x || (b.x == a.x && b.y < a.y))
        std::swap(a, b);
    const double t = (level - a.z) / (b.z - a.z);
    return { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), level };
}

double ContourLeadingDigit(double value)
{
    value = std::fabs(value);
    if (value == 0)
        return 0;
    return value / std::pow(10.0, std::floor(std::log10(value)));
}

// A colour number read as a value: 0 to 256 (by block, the palette, by
// layer); anything else, a fraction's part aside, is no colour (0).
int ContourColourNumber(double value)
{
    return value >= 0 && value < 257 ? static_cast<int>(value) : 0;
}

// The colour of each level by `colcont`; 0 for every level with `color` off.
void ContourColours(const std::vector<double>& levels, double interval, std::vector<int>& colours)
{
    colours.assign(levels.size(), 0);
    if (!lf_opt.color)
        return;
    if (strcasecmp(lf_opt.colcont, lf_msg(529)) == 0) {
        double spacing = lf_opt.chintvl != 0 ? interval * lf_opt.chintvl
                                             : interval * (ContourLeadingDigit(interval) >= 2.5 ? 4 : 5);
        for (size_t i = 0; i < levels.size(); ++i) {
            const bool index = spacing != 0 && std::fmod(std::fabs(levels[i]), spacing) == 0;
            colours[i] = index ? lf_opt.c2intvl : lf_opt.c1intvl;
        }
    } else if (strcasecmp(lf_opt.colcont, lf_msg(531)) == 0) {
        for (size_t i = 0; i < levels.size(); ++i)
            colours[i] = levels[i] > lf_opt.cesplit ? lf_opt.c2split : lf_opt.c1split;
    } else {
        const double start = lf_opt.scolcyc, step = lf_opt.colintvl, stop = start + lf_opt.ncolcyc * step;
        double colour = start;
        for (size_t i = 0; i < levels.size(); ++i) {
            colours[i] = ContourColourNumber(colour);
            colour += step;
            if ((step >= 0 && colour >= stop) || (step < 0 && colour <= stop))
                colour = start;
        }
    }
}

bool ContourLevelFile(double low, double high, std::vector<double>& levels, std::vector<int>& colours,
    double& interval)
{
    std::ifstream in(lf_opt.elevfile, std::ios::binary);
    if (!in) {
        cad_printf(lf_msg(97), lf_opt.elevfile);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = text.find_first_not_of(" \t\r\n");
    size_t end = pos == std::string::npos ? pos : text.find_first_of(" \t\r\n", pos);
    const std::string first = pos == std::string::npos ? "" : text.substr(pos, end - pos);
    const bool pairs = strcasecmp(first.c_str(), lf_msg(470)) == 0;
    std::vector<double> values;
    for (size_t i = pairs ? end : 0; i < text.size();) {
        if (!lf_number_char(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && lf_number_char(static_cast<unsigned char>(text[j])))
            ++j;
        // An exponent belongs to its number: "1e300" is one value.
        if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
            size_t k = j + 1;
            if (k < text.size() && (text[k] == '+' || text[k] == '-'))
                ++k;
            if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
                while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
                    ++k;
                j = k;
            }
        }
        // A lone sign or point ("-", "+", ".") is no number, not level 0.
        const std::string word = text.substr(i, j - i);
        char* parsed_to = nullptr;
        const double value = std::strtod(word.c_str(), &parsed_to);
        if (parsed_to != word.c_str())
            values.push_back(value);
        i = j;
    }
    if (values.size() >= 2)
        interval = std::fabs(values[1] - values[0]);
    const size_t step = pairs ? 2 : 1;
    for (size_t i = 0; i + step <= values.size(); i += step) {
        if (!(values[i] >= low && values[i] <= high))
            continue;
        levels.push_back(values[i]);
        colours.push_back(pairs ? ContourColourNumber(values[i + 1]) : 0);
    }
    return true;
}

void ContourWithColours(const std::vector<double>& levels, const std::vector<int>& colours,
    const std::function<void(double)>& trace)
{
    const int16_t kept = lf_opt.showcolor;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (colours[i] != 0)
            lf_opt.showcolor = static_cast<int16_t>(cls_colour(colours[i]));
        trace(levels[i]);
    }
    lf_opt.showcolor = kept;
}

void ContourGrid()
{
    surf* s = csrf;
    if (s->grid == nullptr)
        grid_build();
    if (s->grid == nullptr)
        return;
    const size_t nodes = surf_grid_nodes(s);
    double low = 0, high = 0;
    bool any = false;
    for (size_t i = 0; i < nodes; ++i) {
        const float v = s->grid[i];
        if (v == NODATA_F)
            continue;
        low = any ? std::min<double>(low, v) : v;
        high = any ? std::max<double>(high, v) : v;
        any = true;
    }
    if (any && low == high) {
        cad_printf(lf_msg(468), lf_num_text_g(low));
        return;
    }
    std::vector<double> levels;
    std::vector<int> colours;
    if (!any || !contour_levels(low, high, levels, colours))
        return;
    ContourCells index;
    index.grid = s->grid;
    index.levels = levels;
    std::sort(index.levels.begin(), index.levels.end());
    index.cells.resize(index.levels.size());
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    const size_t width = static_cast<size_t>(nc) + 1;
    for (int r = 0; r < nr; ++r)
        for (int c = 0; c < nc; ++c) {
            const float* row = s->grid + static_cast<size_t>(r) * width + c;
            const float corners[4] = { row[0], row[1], row[width], row[width + 1] };
            if (std::find(corners, corners + 4, NODATA_F) != corners + 4)
                continue;
            index.active = true;
            const double cell_low = *std::min_element(corners, corners + 4);
            const double cell_high = *std::max_element(corners, corners + 4);
            // The levels this cell crosses: low < level <= high.
            auto k = std::upper_bound(index.levels.begin(), index.levels.end(), cell_low);
            for (; k != index.levels.end() && *k <= cell_high; ++k)
                index.cells[k - index.levels.begin()].push_back(static_cast<uint32_t>(r) * nc + c);
        }
    if (contour_closed)
        index.boundary = std::make_unique<ContourBoundary>(ContourBoundaryOf(s));
    contour_cells = &index;
    ContourWithColours(levels, colours, grid_contour_level);
    contour_cells = nullptr;
}

void ContourTin(surf* s)
{
    if (s->np < 3)
        return;
    if (s->linex == nullptr) {
        surf* kept = csrf;
        csrf = s;
        retin();
        csrf = kept;
    }
    if (s->linex == nullptr || s->min.z == s->max.z)
        return;
    std::vector<double> levels;
    std::vector<int> colours;
    if (!contour_levels(s->min.z, s->max.z, levels, colours))
        return;
    ContourTriangles index;
    index.tin = s;
    index.levels = levels;
    std::sort(index.levels.begin(), index.levels.end());
    // The levels a triangle may cross: low < level <= high, where below a
    // level is a corner under it, and not below a corner at or over it or
    // one without a number.
    auto crossed = [&](uint32_t i, uint32_t k) {
        double low = std::numeric_limits<double>::infinity(), high = -low;
        lf_point corner[3];
        tin_triangle_corners(s, i, k + 1, corner);
        for (const lf_point& c : corner) {
            const double z = c.z;
            if (std::isnan(z)) {
                high = std::numeric_limits<double>::infinity();
                continue;
            }
            low = std::min(low, z);
            high = std::max(high, z);
        }
        const auto from = std::upper_bound(index.levels.begin(), index.levels.end(), low);
        const auto to = std::upper_bound(from, index.levels.end(), high);
        return std::make_pair(static_cast<size_t>(from - index.levels.begin()),
            static_cast<size_t>(to - index.levels.begin()));
    };
    // The work is shared by the machine's threads (a small TIN keeps to
    // one): the triangles in runs of nodes, then the levels.
    const size_t parts = s->linex[s->np - 1] < (uint32_t(1) << 16) ? 1 : lf_work_threads();
    auto first_node = [&](size_t part) { return static_cast<uint32_t>(1 + (s->np - 1) * part / parts); };
    // Steep triangles against a close interval could file more than the
    // index is worth: then each level looks at every triangle.
    std::vector<size_t> part_filed(parts, 0), part_triangles(parts, 0);
    lf_side_by_side(parts, parts, [&](size_t part) {
        for (uint32_t i = first_node(part); i < first_node(part + 1); ++i)
            for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k, ++part_triangles[part]) {
                const auto [from, to] = crossed(i, k);
                part_filed[part] += to - from;
            }
    });
    size_t filed = 0, triangles = 0;
    for (size_t part = 0; part < parts; ++part) {
        filed += part_filed[part];
        triangles += part_triangles[part];
    }
    if (filed > 16 * triangles + (size_t(1) << 22)) {
        ContourWithColours(levels, colours, [s](double level) { tin_contour_level(s, level); });
        return;
    }
    // Each run files its triangles by level, in the TIN's order; the runs'
    // lists are joined in their order.
    std::vector<std::vector<std::vector<uint32_t>>> part_lists(parts);
    lf_side_by_side(parts, parts, [&](size_t part) {
        std::vector<std::vector<uint32_t>>& lists = part_lists[part];
        lists.resize(index.levels.size());
        for (uint32_t i = first_node(part); i < first_node(part + 1); ++i)
            for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k) {
                const auto [from, to] = crossed(i, k);
                for (size_t level = from; level < to; ++level)
                    lists[level].push_back(k);
            }
    });
    index.triangles.resize(index.levels.size());
    for (size_t level = 0; level < index.levels.size(); ++level) {
        size_t count = 0;
        for (const auto& lists : part_lists)
            count += lists[level].size();
        index.triangles[level].reserve(count);
        for (auto& lists : part_lists) {
            index.triangles[level].insert(index.triangles[level].end(), lists[level].begin(), lists[level].end());
            std::vector<uint32_t>().swap(lists[level]);
        }
    }
    // Each level is traced and chained apart, and the levels are drawn
    // after, in their order, through the one pen.
    const bool hides = own_hides_triangles(s);
    std::vector<std::vector<ContourTrace>> traced(levels.size());
    contour_triangles = &index;
    try {
        lf_side_by_side(levels.size(), parts, [&](size_t i) {
            traced[i] = ContourChain(TinContourPieces(s, levels[i], hides));
        });
    } catch (...) {
        contour_triangles = nullptr;
        throw;
    }
    contour_triangles = nullptr;
    size_t drawn = 0;
    ContourWithColours(levels, colours, [&](double level) { ContourEmitTraces(traced[drawn++], level); });
}

} // namespace

// More levels than this at the user's interval are no contour map.
constexpr double kMostContourLevels = 10000;

bool contour_levels(double low, double high, std::vector<double>& levels, std::vector<int>& colours)
{
    levels.clear();
    colours.clear();
    double interval = 0;
    if (lf_opt.elevfile[0] != '\0') {
        if (!ContourLevelFile(low, high, levels, colours, interval))
            return false;
        if (lf_opt.color && interval > 0) {
            // The file's colours stand; the other modes colour by its step.
            std::vector<int> by_mode;
            ContourColours(levels, interval, by_mode);
            for (size_t i = 0; i < levels.size(); ++i)
                if (colours[i] == 0)
                    colours[i] = by_mode[i];
        }
    } else {
        const double automatic = tidy_interval((high - low) / (lf_opt.levels != 0 ? lf_opt.levels : 16));
        interval = lf_opt.interval > 0 ? lf_opt.interval : automatic;
        if (!(interval > 0))
            return false;
        // One mistyped elevation far off the others would make the user's
        // interval trace a level for every step up to it: past a sane number
        // the automatic interval is taken, and the user is told.
        const double from = lf_opt.usecntrg ? std::max(low, lf_opt.mincont) : low;
        const double to = lf_opt.usecntrg ? std::min(high, lf_opt.maxcont) : high;
        const double count = to >= from ? std::floor(to / interval) - std::ceil(from / interval) + 1 : 0;
        if (lf_opt.interval > 0 && count > kMostContourLevels && automatic > 0) {
            lf_message_box(lf_format("Contours every %s between %s and %s would be %s levels: the interval %s "
                                     "was used instead. An elevation far off the others may be mistyped.",
                lf_num_text_g(interval), lf_num_text_g(low), lf_num_text_g(high), lf_num_text_g(count),
                lf_num_text_g(automatic)).c_str(),
                MB_OK | MB_ICONWARNING);
            interval = automatic;
        }
        long long first = static_cast<long long>(low / interval - 1);
        while (first * interval < low)
            ++first;
        for (long long k = first; k * interval <= high; ++k)
            levels.push_back(k * interval);
        ContourColours(levels, interval, colours);
        cad_grtext(-2, lf_format(lf_msg(98), lf_num_text_g(interval)).c_str(), 0);
    }
    if (lf_opt.usecntrg) {
        std::vector<double> kept_levels;
        std::vector<int> kept_colours;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] >= lf_opt.mincont && levels[i] <= lf_opt.maxcont) {
                kept_levels.push_back(levels[i]);
                kept_colours.push_back(colours[i]);
            }
        levels.swap(kept_levels);
        colours.swap(kept_colours);
    }
    return true;
}

void grid_contour_level(double level)
{
    if (contour_cells != nullptr && contour_cells->grid == csrf->grid) {
        const auto& levels = contour_cells->levels;
        const auto it = std::lower_bound(levels.begin(), levels.end(), level);
        if (it != levels.end() && *it == level) {
            ContourGridLevel(level, &contour_cells->cells[it - levels.begin()], contour_cells->active);
            return;
        }
    }
    ContourGridLevel(level, nullptr, false);
}

namespace {

void ContourGridLevel(double level, const std::vector<uint32_t>* listed, bool listed_active)
{
    const surf* s = csrf;
    const std::vector<double>* xs = nullptr;
    const std::vector<double>* ys = nullptr;
    if (s->grid == nullptr || !grid_coords(&xs, &ys))
        return;
    const int nc = s->cellcnt.x, nr = s->cellcnt.y;
    if (nc < 1 || nr < 1 || xs->size() < size_t(nc + 1) || ys->size() < size_t(nr + 1))
        return;
    const size_t width = static_cast<size_t>(nc) + 1;
    auto z = [&](int c, int r) { return s->grid[static_cast<size_t>(r) * width + c]; };
    auto has = [&](int c, int r) { return c >= 0 && r >= 0 && c <= nc && r <= nr && z(c, r) != NODATA_F; };
    auto node = [&](int c, int r) { return lf_point { (*xs)[c], (*ys)[r], z(c, r) }; };
    // Edge keys: horizontal edge from node (c, r) to (c + 1, r), vertical
    // from (c, r) to (c, r + 1).
    auto h_edge = [&](int c, int r) { return (static_cast<uint64_t>(r) * width + c) * 2; };
    auto v_edge = [&](int c, int r) { return (static_cast<uint64_t>(r) * width + c) * 2 + 1; };
    std::vector<ContourSegment> pieces;
    bool active = listed_active;
    auto cell = [&](int c, int r) {
        {
            if (!has(c, r) || !has(c + 1, r) || !has(c, r + 1) || !has(c + 1, r + 1))
                return;
            active = true;
            const int code = (z(c, r) < level ? 1 : 0) | (z(c + 1, r) < level ? 2 : 0)
                | (z(c, r + 1) < level ? 4 : 0) | (z(c + 1, r + 1) < level ? 8 : 0);
            if (code == 0 || code == 15)
                return;
            const uint64_t bottom = h_edge(c, r), top = h_edge(c, r + 1), left = v_edge(c, r),
                           right = v_edge(c + 1, r);
            auto cross = [&](uint64_t edge) {
                if (edge == bottom)
                    return ContourCross(node(c, r), node(c + 1, r), level);
                if (edge == top)
                    return ContourCross(node(c, r + 1), node(c + 1, r + 1), level);
                if (edge == left)
                    return ContourCross(node(c, r), node(c, r + 1), level);
                return ContourCross(node(c + 1, r), node(c + 1, r + 1), level);
            };
            auto piece = [&](uint64_t a, uint64_t b) {
                // Closed polygons need the pieces oriented: a side whose
                // counter-clockwise start corner is below is where the piece
                // leaves the cell.
                if (contour_closed) {
                    const bool a_leaves = a == bottom ? (code & 1) : a == right ? (code & 2) : a == top ? (code & 8) : (code & 4);
                    if (a_leaves)
                        std::swap(a, b);
                }
                pieces.push_back({ { a, b }, { cross(a), cross(b) } });
            };
            if (code == 6 || code == 9) {
                // The saddle: the outer neighbours decide which corners join.
                long sum = 0;
                const int outer[8][4] = { { c, r, c - 1, r }, { c, r + 1, c - 1, r + 1 }, { c, r, c, r - 1 },
                    { c + 1, r, c + 1, r - 1 }, { c + 1, r, c + 2, r }, { c + 1, r + 1, c + 2, r + 1 },
                    { c, r + 1, c, r + 2 }, { c + 1, r + 1, c + 1, r + 2 } };
                for (const auto& o : outer)
                    if (has(o[2], o[3]))
                        sum += static_cast<long>(z(o[0], o[1]) - z(o[2], o[3]));
                const bool cut_diagonal_ends = (code == 9 && sum > 0) || (code == 6 && sum < 0);
                if (cut_diagonal_ends) {
                    piece(bottom, left);
                    piece(right, top);
                } else {
                    piece(bottom, right);
                    piece(left, top);
                }
                return;
            }
            // Every other code crosses exactly two edges.
            uint64_t crossed[2];
            int n = 0;
            if (((code >> 0) ^ (code >> 1)) & 1)
                crossed[n++] = bottom;
            if (((code >> 1) ^ (code >> 3)) & 1)
                crossed[n++] = right;
            if (((code >> 2) ^ (code >> 3)) & 1)
                crossed[n++] = top;
            if (((code >> 0) ^ (code >> 2)) & 1)
                crossed[n++] = left;
            if (n == 2)
                piece(crossed[0], crossed[1]);
        }
    };
    if (listed != nullptr) {
        for (uint32_t index : *listed)
            cell(static_cast<int>(index % nc), static_cast<int>(index / nc));
    } else {
        for (int r = 0; r < nr; ++r)
            for (int c = 0; c < nc; ++c)
                cell(c, r);
    }
    if (!active) {
        cad_printf(lf_msg(95));
        return;
    }
    if (!contour_closed) {
        ContourEmit(pieces, level);
        return;
    }
    ContourBoundary own;
    const ContourBoundary* edge = contour_cells != nullptr ? contour_cells->boundary.get() : nullptr;
    if (edge == nullptr) {
        own = ContourBoundaryOf(s);
        edge = &own;
    }
    ContourEmitClosed(pieces, level, *edge, [&](uint32_t index) {
        const int c = static_cast<int>(index % width), r = static_cast<int>(index / width);
        return lf_point { (*xs)[c], (*ys)[r], z(c, r) };
    });
}

} // namespace

namespace {

std::vector<ContourSegment> TinContourPieces(const surf* s, double level, bool hides)
{
    std::vector<ContourSegment> pieces;
    if (s->linex == nullptr || s->line == nullptr || s->point == nullptr)
        return pieces;
    auto key = [](uint32_t a, uint32_t b) {
        if (a > b)
            std::swap(a, b);
        return (static_cast<uint64_t>(a) << 32) | b;
    };
    // A hidden triangle (off the stored faces, or outside a boundary) is
    // no part of the surface and has no contour.
    // An edge whose heights in a triangle are not its nodes' (a wall's
    // side) is another edge than the one at the nodes' heights: a contour
    // joins pieces only where they cross one edge at one place, so it ends
    // at a wall instead of running along it.
    std::map<std::tuple<uint64_t, double, double>, uint64_t> own_edges;
    auto edge_key = [&](uint32_t a, double za, uint32_t b, double zb) {
        if (s->face_z == nullptr || (za == s->point[a].z && zb == s->point[b].z))
            return key(a, b);
        if (a > b) {
            std::swap(a, b);
            std::swap(za, zb);
        }
        const uint64_t next = (uint64_t(1) << 63) | own_edges.size();
        return own_edges.try_emplace({ key(a, b), za, zb }, next).first->second;
    };
    auto trace = [&](uint32_t i, uint32_t k) {
        if (hides && tin_triangle_hidden(s, i, k + 1))
            return;
        const uint32_t v[3] = { i, s->line[k], s->line[k + 1] };
        lf_point corner[3];
        tin_triangle_corners(s, i, k + 1, corner);
        int ends[4];
        int n = 0;
        for (int e = 0; e < 3; ++e) {
            const int a = e, b = (e + 1) % 3;
            if ((corner[a].z < level) != (corner[b].z < level)) {
                ends[n++] = a;
                ends[n++] = b;
            }
        }
        if (n != 4)
            return;
        pieces.push_back({ { edge_key(v[ends[0]], corner[ends[0]].z, v[ends[1]], corner[ends[1]].z),
                               edge_key(v[ends[2]], corner[ends[2]].z, v[ends[3]], corner[ends[3]].z) },
            { ContourCross(corner[ends[0]], corner[ends[1]], level),
                ContourCross(corner[ends[2]], corner[ends[3]], level) } });
    };
    const std::vector<uint32_t>* filed = nullptr;
    if (contour_triangles != nullptr && contour_triangles->tin == s) {
        const auto& levels = contour_triangles->levels;
        const auto it = std::lower_bound(levels.begin(), levels.end(), level);
        if (it != levels.end() && *it == level)
            filed = &contour_triangles->triangles[static_cast<size_t>(it - levels.begin())];
    }
    if (filed != nullptr) {
        // The node of position k: the first whose list ends after it.
        for (const uint32_t k : *filed)
            trace(static_cast<uint32_t>(std::upper_bound(s->linex, s->linex + s->np, k) - s->linex), k);
    } else {
        for (uint32_t i = 1; i < s->np; ++i)
            for (uint32_t k = s->linex[i - 1]; k + 1 < s->linex[i]; ++k)
                trace(i, k);
    }
    return pieces;
}

} // namespace

void tin_contour_level(const surf* s, double level)
{
    ContourEmit(TinContourPieces(s, level, own_hides_triangles(s)), level);
}

void contour_output(int closed, int method)
{
    surf* s = csrf;
    contour_closed = closed != 0;
    lf_opt.cmethod = static_cast<int16_t>(method);
    const int kept_mode = lf_state.pen.mode;
    lf_state.pen.mode = 2;
    pen_run_start();
    const double kept_interval = lf_opt.interval;
    int choice = method < 0 || method > 3 ? 3 : method;
    // Contours are the TIN's whatever keeps the gridded TIN for drawing:
    // the lattice draped on the faces bends every straight contour it
    // crosses, and a contour the user reads may not differ from the TIN's.
    const bool tin = (s->linex != nullptr && s->line != nullptr) || (s->point != nullptr && s->np >= 3);
    if (tin && (choice == 2 || (choice == 3 && s->grid == nullptr)))
        choice = 0;
    if (choice == 3) {
        if (s->tgrid != nullptr)
            choice = 2;
        else if (s->bline != nullptr && s->nbp > 0 && s->grid == nullptr)
            choice = 2;
        else if (s->bline != nullptr && s->nbp > 0 && s->linex != nullptr)
            choice = 0;
        else
            choice = 1;
    }
    if (choice == 2) {
        if (s->tgrid == nullptr)
            gtin_attach();
        if (s->tgrid == nullptr)
            cad_printf(lf_msg(1315));
        else
            ContourTin(s->tgrid);
    } else if (choice == 0) {
        ContourTin(s);
    } else {
        ContourGrid();
    }
    lf_opt.interval = kept_interval;
    lf_state.pen.mode = kept_mode;
    contour_closed = false;
}

void contour_closed_polygons(bool on) { contour_closed = on; }
