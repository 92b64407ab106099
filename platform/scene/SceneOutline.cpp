/*
 * Turns stored geometry into a polyline or faces made of plain float points. outlineOf selects a
 * builder by the item's kind; the builder appends coordinates to points, fills faces where needed
 * and sets the form. Each face is stored as its corner count followed by that many point indices.
 * Curves are sampled in steps that do not depend on the view. The builders index the points and
 * shape data unchecked, so the geometry must hold all that its kind needs.
 */
#include "platform/scene/SceneOutline.h"

#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneProjection.h"

#include <algorithm>
#include <cmath>

namespace scene_detail {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr int kCurveSegments = 64;
constexpr int kCylinderSides = 32;

Vec3 pointAt(const std::vector<float>& p, size_t i)
{
    return Vec3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
}

void append(std::vector<float>& out, const Vec3& v)
{
    out.insert(out.end(), { static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) });
}

// One face over every point so far, in order.
void oneFace(Outline& o)
{
    // Three points give the entry 3, 0, 1, 2. Because the face takes every point in the outline,
    // it must be built before points of any other part are added.
    int32_t n = static_cast<int32_t>(o.points.size() / 3);
    o.faces.push_back(n);
    for (int32_t i = 0; i < n; ++i)
        o.faces.push_back(i);
}

// The face closes itself from its last point to its first: for a chord that edge is the straight
// cut, for a wedge the added centre makes two radii. Collinear points have no circle, so no centre
// is added and just the three points remain.
void arcRegion(const std::vector<float>& p, bool wedge, Outline& o)
{
    std::vector<Vec3> arc;
    Vec3 a = pointAt(p, 0), b = pointAt(p, 1), c = pointAt(p, 2);
    sampleArc(a, b, c, false, kCurveSegments, arc);
    for (const Vec3& v : arc)
        append(o.points, v);
    Vec3 centre, normal;
    double radius;
    if (wedge && circleThrough(a, b, c, centre, normal, radius))
        append(o.points, centre);
    o.form = Outline::Faces;
    oneFace(o);
}

// The ellipse from `from` to `to` (fractions of a turn from the major axis
// towards the minor), segments + 1 points.
void ellipsePoints(const std::vector<float>& p, double from, double to, int segments, std::vector<float>& out)
{
    // Points 1 and 2 are the ends of the half axes, so subtracting the centre gives the axis
    // vectors. A fraction of 0 lands on the major end and 0.25 on the minor end.
    Vec3 centre = pointAt(p, 0), major = pointAt(p, 1) - centre, minor = pointAt(p, 2) - centre;
    for (int i = 0; i <= segments; ++i) {
        double t = kTwoPi * (from + (to - from) * i / segments);
        append(out, centre + major * std::cos(t) + minor * std::sin(t));
    }
}

// The knots of a NURBS direction in doubles, or 0, 1, 2, ... when none
// were given.
std::vector<double> knotsOf(const std::vector<float>& kept, int degree, int count)
{
    // A knot vector has degree + count + 1 entries; entries beyond those kept take their own index
    // as value. Degree 3 with 4 points and no knots gives 0 to 7.
    std::vector<double> k(static_cast<size_t>(degree + count + 1));
    for (size_t i = 0; i < k.size(); ++i)
        k[i] = i < kept.size() ? kept[i] : static_cast<double>(i);
    return k;
}

// The knot span that holds u: the last i in [degree, count - 1] with
// knots[i] <= u and a span of some length; the end of the range belongs to
// the last such span.
int findSpan(int degree, int count, const std::vector<double>& knots, double u)
{
    // With degree 2, count 4 and knots 0 0 0 1 2 2 2, u = 2 matches i = 2 and then i = 3, so the
    // span is 3. Spans of no length are passed over, which keeps the end of the range inside a
    // real span.
    int span = degree;
    for (int i = degree; i < count; ++i) {
        if (knots[static_cast<size_t>(i)] <= u
            && knots[static_cast<size_t>(i + 1)] > knots[static_cast<size_t>(i)])
            span = i;
    }
    return span;
}

// The degree + 1 basis functions that are not zero at u in the span
// (Cox-de Boor, built up one degree at a time).
void basisFunctions(int span, double u, int degree, const std::vector<double>& knots, std::vector<double>& n)
{
    // The span must lie in [degree, count - 1], or the knot reads below leave the vector. For
    // degree 1, knots 0 0 1 1, span 1 and u = 0.25, left[1] is 0.25 and right[1] is 0.75, so n
    // becomes 0.75, 0.25.
    n.assign(static_cast<size_t>(degree + 1), 0.0);
    std::vector<double> left(static_cast<size_t>(degree + 1)), right(static_cast<size_t>(degree + 1));
    n[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[static_cast<size_t>(j)] = u - knots[static_cast<size_t>(span + 1 - j)];
        right[static_cast<size_t>(j)] = knots[static_cast<size_t>(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            double den = right[static_cast<size_t>(r + 1)] + left[static_cast<size_t>(j - r)];
            // Coinciding knots can make the denominator zero; the term then counts as 0 instead of
            // spreading a NaN.
            double temp = den != 0.0 ? n[static_cast<size_t>(r)] / den : 0.0;
            n[static_cast<size_t>(r)] = saved + right[static_cast<size_t>(r + 1)] * temp;
            saved = left[static_cast<size_t>(j - r)] * temp;
        }
        n[static_cast<size_t>(j)] = saved;
    }
}

// Missing weights count as 1, so a shape without weights becomes an ordinary B-spline.
double weightOf(const std::vector<float>& weights, size_t i)
{
    return i < weights.size() ? weights[i] : 1.0;
}

void nurbsCurve(const GeometryData& g, Outline& o)
{
    // Needs at least degree + 1 control points, since every sample reads the points span - d to
    // span.
    const ShapeData& s = *g.extra->shape;
    int d = s.degree[0], m = g.extra->count1;
    std::vector<double> knots = knotsOf(s.knots[0], d, m);
    // The curve is defined only between knots d and m. For the default knots 0 to 7 with degree 3
    // and 4 points that is 3 to 4.
    double low = knots[static_cast<size_t>(d)], high = knots[static_cast<size_t>(m)];
    // The two values trim the curve as fractions of its range. If the first is the larger, the
    // points run backwards.
    double from = std::clamp(static_cast<double>(s.values[0]), 0.0, 1.0);
    double to = std::clamp(static_cast<double>(s.values[1]), 0.0, 1.0);
    // Sixteen steps per possible knot span, held between 32 and 512: 10 points of degree 3 give 16
    // * 7 = 112.
    int segments = std::clamp(16 * (m - d), kCurveSegments / 2, 512);
    std::vector<double> basis;
    for (int i = 0; i <= segments; ++i) {
        double u = low + (high - low) * (from + (to - from) * i / segments);
        int span = findSpan(d, m, knots, u);
        basisFunctions(span, u, d, knots, basis);
        Vec3 sum;
        double weightSum = 0.0;
        for (int r = 0; r <= d; ++r) {
            size_t index = static_cast<size_t>(span - d + r);
            double w = basis[static_cast<size_t>(r)] * weightOf(s.weights, index);
            sum = sum + pointAt(g.points, index) * w;
            weightSum += w;
        }
        // Dividing by the weight sum turns the weighted sum into a point. A sample whose weights
        // cancel is left out, which a polyline can bear.
        if (weightSum != 0.0)
            append(o.points, sum * (1.0 / weightSum));
    }
    o.form = Outline::Line;
}

// Faces between neighbouring points of a rows by columns grid of points.
void gridFaces(int rows, int columns, Outline& o)
{
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            // For 2 rows and 3 columns the first face is 4, 0, 1, 4, 3: along one row, then back
            // along the next.
            int32_t a = r * columns + c;
            o.faces.insert(o.faces.end(), { 4, a, a + 1, a + 1 + columns, a + columns });
        }
    }
    o.form = Outline::Faces;
}

void nurbsSurface(const GeometryData& g, Outline& o)
{
    const ShapeData& s = *g.extra->shape;
    int du = s.degree[0], dv = s.degree[1], mu = g.extra->count1, mv = g.extra->count2;
    std::vector<double> uKnots = knotsOf(s.knots[0], du, mu), vKnots = knotsOf(s.knots[1], dv, mv);
    // Eight steps per possible span in each direction, from 8 to 64. A 4 by 4 patch of degree 3
    // gives 8 by 8 steps and 81 points.
    int uSteps = std::clamp(8 * (mu - du), 8, 64), vSteps = std::clamp(8 * (mv - dv), 8, 64);
    std::vector<double> nu, nv;
    for (int i = 0; i <= uSteps; ++i) {
        double u = uKnots[static_cast<size_t>(du)]
            + (uKnots[static_cast<size_t>(mu)] - uKnots[static_cast<size_t>(du)]) * i / uSteps;
        int uSpan = findSpan(du, mu, uKnots, u);
        basisFunctions(uSpan, u, du, uKnots, nu);
        for (int j = 0; j <= vSteps; ++j) {
            double v = vKnots[static_cast<size_t>(dv)]
                + (vKnots[static_cast<size_t>(mv)] - vKnots[static_cast<size_t>(dv)]) * j / vSteps;
            int vSpan = findSpan(dv, mv, vKnots, v);
            basisFunctions(vSpan, v, dv, vKnots, nv);
            Vec3 sum;
            double weightSum = 0.0;
            for (int a = 0; a <= du; ++a) {
                for (int b = 0; b <= dv; ++b) {
                    // v runs fastest through the control points.
                    size_t index = static_cast<size_t>(uSpan - du + a) * static_cast<size_t>(mv)
                        + static_cast<size_t>(vSpan - dv + b);
                    double w = nu[static_cast<size_t>(a)] * nv[static_cast<size_t>(b)]
                        * weightOf(s.weights, index);
                    sum = sum + pointAt(g.points, index) * w;
                    weightSum += w;
                }
            }
            // Unlike the curve, a zero weight sum must still yield a point: gridFaces computes
            // indices from row and column, so a gap would shift every later face.
            append(o.points, weightSum != 0.0 ? sum * (1.0 / weightSum) : sum);
        }
    }
    gridFaces(uSteps + 1, vSteps + 1, o);
}

void cylinder(const GeometryData& g, Outline& o)
{
    const ShapeData& s = *g.extra->shape;
    Vec3 first = pointAt(g.points, 0), second = pointAt(g.points, 1);
    double radius = s.values[0];
    Vec3 axis = (second - first).normalized();
    // A zero axis, as from equal end points, is replaced by z so that the rings still have a
    // plane.
    if (axis.dot(axis) == 0.0)
        axis = Vec3(0, 0, 1);
    // The helper must not run along the axis, or the cross product would vanish; an axis close to
    // z therefore uses x.
    Vec3 helper = std::fabs(axis.z) < 0.9 ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    Vec3 u = axis.cross(helper).normalized(), v = axis.cross(u);
    // The first ring takes points 0 to 31 and the second 32 to 63, so n + i lies opposite i.
    for (const Vec3& centre : { first, second }) {
        for (int i = 0; i < kCylinderSides; ++i) {
            double t = kTwoPi * i / kCylinderSides;
            append(o.points, centre + u * (radius * std::cos(t)) + v * (radius * std::sin(t)));
        }
    }
    const int32_t n = kCylinderSides;
    for (int32_t i = 0; i < n; ++i) {
        // The wrap joins the last side to the first: i = 31 gives 31, 0, 32, 63.
        int32_t next = (i + 1) % n;
        o.faces.insert(o.faces.end(), { 4, i, next, n + next, n + i });
    }
    // An empty option caps both ends; a text other than the three names leaves both open.
    bool capFirst = s.options.empty() || s.options == "both" || s.options == "first";
    bool capSecond = s.options.empty() || s.options == "both" || s.options == "second";
    if (capFirst) {
        o.faces.push_back(n);
        for (int32_t i = 0; i < n; ++i)
            o.faces.push_back(i);
    }
    if (capSecond) {
        o.faces.push_back(n);
        for (int32_t i = n - 1; i >= 0; --i)
            o.faces.push_back(n + i);
    }
    o.form = Outline::Faces;
}

} // namespace

Outline outlineOf(int32_t slot)
{
    Outline o;
    const Database& d = db();
    const GeometryData& g = d.geometry(slot);
    switch (d.node(slot).kind) {
    case Kind::CircularChord:
        arcRegion(g.points, false, o);
        break;
    case Kind::CircularWedge:
        arcRegion(g.points, true, o);
        break;
    case Kind::Ellipse:
        ellipsePoints(g.points, 0.0, 1.0, kCurveSegments, o.points);
        o.points.resize(o.points.size() - 3); // the last point repeats the first
        o.form = Outline::Faces;
        oneFace(o);
        break;
    case Kind::EllipticalArc: {
        double from = g.extra->shape->values[0], to = g.extra->shape->values[1];
        // An end before the start means the arc passes the major axis: 0.75 to 0.25 becomes 0.75
        // to 1.25, half a turn.
        if (to < from)
            to += 1.0;
        ellipsePoints(g.points, from, to, kCurveSegments, o.points);
        o.form = Outline::Line;
        break;
    }
    case Kind::Mesh:
        // The mesh points are used as they are, so they must be stored as count1 rows of count2
        // points.
        o.points = g.points;
        gridFaces(g.extra->count1, g.extra->count2, o);
        break;
    case Kind::NurbsCurve:
        nurbsCurve(g, o);
        break;
    case Kind::NurbsSurface:
        nurbsSurface(g, o);
        break;
    case Kind::Cylinder:
        cylinder(g, o);
        break;
    default:
        break;
    }
    return o;
}

} // namespace scene_detail
