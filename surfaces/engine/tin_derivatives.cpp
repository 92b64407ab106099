/*
 * Estimates slopes, and on request second-order terms, at the nodes of the current surface and
 * stores them in `der`. der_build makes sure the edge lists exist, sums weighted triangle normals
 * at the triangles' corners and turns the sums into gradients. A node with mark 2 has two sums,
 * and der_side_at decides which side of the breakline a triangle falls on. With `dorder` 2 or
 * more, a further pass over the edges measures what those gradients leave unexplained, so it has
 * to run after they are finished.
 */
#include "surfaces/engine/tin_derivatives.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/tin_retin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Writes the second gradient over bytes 8 to 15 of the record; der_second_pair must read the same
// offsets, and a change to the layout of lf_der affects both.
void der_set_second_pair(lf_der& record, float zx, float zy)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
    std::memcpy(bytes + 8, &zx, 4);
    std::memcpy(bytes + 12, &zy, 4);
}

// `flags` gathers bit 1 when a neighbour lies higher than the node and bit 2 when one lies lower;
// equal heights set neither.
struct der_sum {
    double nx = 0, ny = 0, nz = 0;
    int flags = 0;
};

double der_weight(double length2, int p)
{
    if (p == 2)
        return length2;
    // The argument is a squared length, so half the power gives length to the p: for length 2 and
    // p = 3, 4 to the 1.5 is 8.
    return std::pow(length2, p / 2.0);
}

void der_finish(const der_sum& sum, float& zx, float& zy, bool honor)
{
    // Flags 1 alone means a pit and 2 alone a peak; with `honor` such a node is made level. A zero
    // nz, as in a sum that received no triangle, also gives zero slopes instead of a division by
    // zero.
    if ((honor && (sum.flags == 1 || sum.flags == 2)) || sum.nz == 0) {
        zx = zy = 0.0f;
        return;
    }
    zx = static_cast<float>(-sum.nx / sum.nz);
    zy = static_cast<float>(-sum.ny / sum.nz);
}

// Bearing of the direction (dx, dy), 0 to 2 pi.
double der_bearing(double dx, double dy)
{
    double angle = std::atan2(dy, dx);
    return angle < 0 ? angle + 2 * M_PI : angle;
}

// The first and one past the last position of the breakline holding
// position j of `bline`.
void der_line_bounds(const surf* s, uint32_t j, uint32_t& first, uint32_t& end)
{
    // The last breakline starting at or before j (the starts ascend).
    const uint32_t line = s->nb < 2 ? 0
                                     : static_cast<uint32_t>(
                                           std::upper_bound(s->blinex + 1, s->blinex + s->nb, j) - (s->blinex + 1));
    // With starts 0, 4, 9 and j = 5, the search over 4, 9 stops at index 1, so the bounds are 4
    // and 9.
    first = s->blinex[line];
    end = line + 1 < s->nb ? s->blinex[line + 1] : s->nbp;
}

} // namespace

int node_mark(const surf* s, uint32_t node)
{
    // Marks are packed four to a byte, two bits each: node 6 sits in byte 1, bits 4 and 5. Without
    // a map every node counts as unmarked.
    if (s->bmap == nullptr)
        return 0;
    return (s->bmap[node / 4] >> (2 * (node % 4))) & 3;
}

void der_second_pair(const lf_der& record, float& zx, float& zy)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::memcpy(&zx, bytes + 8, 4);
    std::memcpy(&zy, bytes + 12, 4);
}

// Keeps the sign, the exponent and the top 7 mantissa bits of the float, cutting towards zero:
// 3.14159 comes back from der_widen as 3.140625.
int16_t der_truncate(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return static_cast<int16_t>(static_cast<uint16_t>(bits >> 16));
}

float der_widen(int16_t value)
{
    const uint32_t bits = static_cast<uint32_t>(static_cast<uint16_t>(value)) << 16;
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

namespace {

// The side test of a node whose first and second positions in the
// vertex-index list are `j` and `second_at` (UINT32_MAX when absent).
int der_side_at(const surf* s, uint32_t a, uint32_t b, uint32_t c, uint32_t j, uint32_t second_at)
{
    if (j == UINT32_MAX)
        return 0;
    uint32_t first, end;
    der_line_bounds(s, j, first, end);
    // The vertex before and after a on its breakline; at an end the other
    // occurrence of a supplies the missing one.
    auto other_occurrence = [&](uint32_t) { return second_at; };
    uint32_t previous = UINT32_MAX, next = UINT32_MAX;
    if (j > first)
        previous = s->bline[j - 1];
    if (j + 1 < end)
        next = s->bline[j + 1];
    // This covers a closed breakline, whose first and last positions name the same node, and two
    // breaklines joined end to start. If a neighbour is still missing there is no line to take
    // sides of, and the answer is 0.
    if (previous == UINT32_MAX || next == UINT32_MAX) {
        const uint32_t k = other_occurrence(j);
        if (k == UINT32_MAX)
            return 0;
        uint32_t kfirst, kend;
        der_line_bounds(s, k, kfirst, kend);
        if (previous == UINT32_MAX && k > kfirst)
            previous = s->bline[k - 1];
        if (next == UINT32_MAX && k + 1 < kend)
            next = s->bline[k + 1];
        if (previous == UINT32_MAX || next == UINT32_MAX)
            return 0;
    }
    // The triangle's direction from a: towards the middle of its far side.
    const lf_point* p = s->point;
    const double mx = (p[b].x + p[c].x) / 2 - p[a].x, my = (p[b].y + p[c].y) / 2 - p[a].y;
    const double to_next = der_bearing(p[next].x - p[a].x, p[next].y - p[a].y);
    const double to_previous = der_bearing(p[previous].x - p[a].x, p[previous].y - p[a].y);
    const double to_triangle = der_bearing(mx, my);
    // Side 1: counter-clockwise from the next vertex round to the previous.
    double span = to_previous - to_next;
    if (span < 0)
        span += 2 * M_PI;
    double at = to_triangle - to_next;
    if (at < 0)
        at += 2 * M_PI;
    // Angles are measured from the next vertex, so the test works across the 0 bearing. With next
    // due east and previous due west the span is pi: a triangle to the north is at pi/2 and gives
    // 1, one to the south is at 3 pi/2 and gives 0.
    return at < span ? 1 : 0;
}

// The first two positions of every node in the vertex-index list, made once
// for a build: finding them by walking the list for every triangle of a
// breakline vertex grows with the square of a large surface.
struct der_positions {
    std::vector<uint32_t> first, second;
    explicit der_positions(const surf* s)
        : first(s->np, UINT32_MAX)
        , second(s->np, UINT32_MAX)
    {
        for (uint32_t k = 0; k < s->nbp && s->bline != nullptr; ++k) {
            const uint32_t node = s->bline[k];
            if (node >= s->np)
                continue;
            if (first[node] == UINT32_MAX)
                first[node] = k;
            else if (second[node] == UINT32_MAX)
                second[node] = k;
        }
    }
};

} // namespace

// Finds the positions by walking the list, which suits single queries; der_build looks them up in
// der_positions instead. A node on no breakline gives 0.
int brk_side(uint32_t a, uint32_t b, uint32_t c)
{
    const surf* s = csrf;
    if (s->bline == nullptr || s->nb == 0)
        return 0;
    uint32_t j = UINT32_MAX, second_at = UINT32_MAX;
    for (uint32_t k = 0; k < s->nbp; ++k)
        if (s->bline[k] == a) {
            if (j == UINT32_MAX) {
                j = k;
            } else {
                second_at = k;
                break;
            }
        }
    return der_side_at(s, a, b, c, j, second_at);
}

void der_build()
{
    surf* s = csrf;
    if (lf_opt.dorder < 1)
        return;
    if (s->linex == nullptr)
        retin();
    if (s->linex == nullptr)
        return;
    const uint32_t n = s->np;
    // The old records go only once the edge lists are known to exist. The new ones start zeroed,
    // which later steps rely on for skipped nodes and for running sums.
    std::free(s->der);
    s->der = static_cast<lf_der*>(std::calloc(std::max<uint32_t>(1, n), sizeof(lf_der)));
    if (s->der == nullptr) {
        cad_printf(lf_msg(49), n);
        return;
    }
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(388));
    std::vector<der_sum> first(n), second(s->nb > 0 ? n : 0);
    std::unique_ptr<der_positions> positions;
    if (s->nb > 0 && s->bline != nullptr)
        positions = std::make_unique<der_positions>(s);
    const lf_point* p = s->point;
    const int weight = lf_opt.weight;
    auto add = [&](uint32_t node, uint32_t other1, uint32_t other2, double nx, double ny, double nz, double scale) {
        const int mark = node_mark(s, node);
        // Nodes with mark 3 take no slope at all; their records stay zero.
        if (mark == 3)
            return;
        // The tests before the call also guarantee that `positions` was made and that `second` has
        // an entry for the node.
        const bool side = mark == 2 && s->bline != nullptr && s->nb > 0 && node < s->np
            && der_side_at(s, node, other1, other2, positions->first[node], positions->second[node]) == 1;
        der_sum& sum = side ? second[node] : first[node];
        sum.nx += nx * scale;
        sum.ny += ny * scale;
        sum.nz += nz * scale;
        for (uint32_t o : { other1, other2 }) {
            if (p[o].z > p[node].z)
                sum.flags |= 1;
            else if (p[o].z < p[node].z)
                sum.flags |= 2;
        }
    };
    // Row l runs from linex[l - 1] to linex[l], so node 0 has none. Neighbouring entries a, b of a
    // row form a triangle with l; writing k + 1 on the left keeps an empty row from wrapping below
    // zero.
    for (uint32_t l = 1; l < n; ++l)
        for (uint32_t k = s->linex[l - 1]; k + 1 < s->linex[l]; ++k) {
            const uint32_t a = s->line[k], b = s->line[k + 1];
            const double ax = p[a].x - p[l].x, ay = p[a].y - p[l].y, az = p[a].z - p[l].z;
            const double bx = p[b].x - p[l].x, by = p[b].y - p[l].y, bz = p[b].z - p[l].z;
            // The cross product of the two edges, shared by all three corners. On the plane z =
            // 2x, a = (1, 0, 2) and b = (0, 1, 0) give (-2, 0, 1), which der_finish turns into zx
            // = 2, zy = 0.
            const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            const double la = der_weight(ax * ax + ay * ay, weight);
            const double lb = der_weight(bx * bx + by * by, weight);
            const double ab = der_weight((bx - ax) * (bx - ax) + (by - ay) * (by - ay), weight);
            auto inverse = [](double v) { return v > 0 ? 1.0 / v : 0.0; };
            // Each corner is weighted by the two sides that meet at it, so long triangles count
            // for less.
            add(l, a, b, nx, ny, nz, inverse(la + lb));
            add(a, b, l, nx, ny, nz, inverse(la + ab));
            add(b, l, a, nx, ny, nz, inverse(lb + ab));
        }
    const bool honor = lf_opt.honor != 0;
    for (uint32_t i = 0; i < n; ++i) {
        const int mark = node_mark(s, i);
        lf_der& d = s->der[i];
        if (mark == 3)
            continue;
        der_finish(first[i], d.zx, d.zy, honor);
        if (mark == 2) {
            float zx, zy;
            der_finish(second[i], zx, zy, honor);
            der_set_second_pair(d, zx, zy);
        }
    }
    if (lf_opt.dorder < 2)
        return;
    if (lf_opt.verbose != 0)
        cad_printf(lf_msg(387));
    // Marks 0 and 1 qualify. Leaving out mark 2 keeps this pass from writing to records that hold
    // a second gradient.
    auto plain = [&](uint32_t node) { return node_mark(s, node) < 2; };
    // Each edge once, from its higher node n to its lower node m.
    for (uint32_t nn = 1; nn < n; ++nn) {
        float sxx = 0, sxy = 0, syy = 0, w = 0;
        for (uint32_t k = s->linex[nn - 1]; k < s->linex[nn]; ++k) {
            const uint32_t m = s->line[k];
            if (plain(nn)) {
                // Subtracting in double before narrowing keeps small distances exact enough where
                // coordinates are large.
                const float dx = static_cast<float>(p[m].x - p[nn].x), dy = static_cast<float>(p[m].y - p[nn].y);
                const float r = static_cast<float>(p[m].z - p[nn].z) - dx * s->der[nn].zx - dy * s->der[nn].zy;
                sxx += dx * dx * r;
                sxy += dx * dy * r;
                syy += dy * dy * r;
                w += (dx * dy) * (dx * dy) + (dy * dy) * (dy * dy) + (dx * dx) * (dx * dx);
            }
            if (plain(m)) {
                lf_der& dm = s->der[m];
                const float dx = static_cast<float>(p[nn].x - p[m].x), dy = static_cast<float>(p[nn].y - p[m].y);
                const float r = static_cast<float>(p[nn].z - p[m].z) - dx * dm.zx - dy * dm.zy;
                // `zz` serves as the running weight. Every addition is cut back to 8 significant
                // bits, so a small term can vanish: 256 + 1 is stored as 256.
                dm.zz = der_truncate(der_widen(dm.zz) + (dx * dy) * (dx * dy) + (dy * dy) * (dy * dy) + (dx * dx) * (dx * dx));
                dm.zxx = der_truncate(der_widen(dm.zxx) + dx * dx * r);
                dm.zxy = der_truncate(der_widen(dm.zxy) + dx * dy * r);
                dm.zyy = der_truncate(der_widen(dm.zyy) + dy * dy * r);
            }
        }
        if (plain(nn)) {
            // Higher nodes add their terms to these later.
            lf_der& d = s->der[nn];
            // These are assignments, not additions, so nodes must be taken in ascending order;
            // otherwise terms already added by higher nodes would be lost.
            d.zz = der_truncate(w);
            d.zxx = der_truncate(sxx);
            d.zxy = der_truncate(sxy);
            d.zyy = der_truncate(syy);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (!plain(i))
            continue;
        lf_der& d = s->der[i];
        const float w = der_widen(d.zz);
        // No usable edge leaves the weight at 0, and fourth powers of very long edges can overflow
        // it; both cases give zero terms.
        if (w == 0 || !std::isfinite(w)) {
            d.zxx = d.zxy = d.zyy = 0;
            continue;
        }
        // The result is the coefficient of dx squared, not the second derivative. For z = x * x at
        // the origin with zero slope, a neighbour at dx = 2 has r = 4, sum 16 and weight 16,
        // giving 1.
        d.zxx = der_truncate(der_widen(d.zxx) / w);
        d.zxy = der_truncate(der_widen(d.zxy) / w);
        d.zyy = der_truncate(der_widen(d.zyy) / w);
    }
}
