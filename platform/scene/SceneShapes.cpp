/*
 * Stores, reads back and edits the rarer geometry kinds in the scene database. An insert checks
 * its numbers, takes a new slot in the open segment, then fills the slot's points and, where the
 * kind needs them, the counts in GeometryExtra and the degrees, weights, knots and values in
 * ShapeData. Shows and edits find the slot again from the key and the expected kind, and rely on
 * the sizes the insert set up. Optional weights and knots stay empty until given, and showValues
 * makes up what a reader then sees. The forms that take a segment name run the plain inserts
 * through insertInSegment.
 */
#include "platform/scene/SceneShapes.h"

#include "platform/scene/SceneDatabase.h"

#include <climits>
#include <cstring>

using namespace scene_detail;

namespace {

void appendPoint(std::vector<float>& out, const float* p)
{
    // A null point still adds three zeros, so the points after it keep their places: with the
    // second of three absent, the third still starts at float 6.
    if (p)
        out.insert(out.end(), p, p + 3);
    else
        out.insert(out.end(), { 0.0f, 0.0f, 0.0f });
}

void copyPoint(const std::vector<float>& points, size_t index, float* out)
{
    // Leaves the output as it was when it is null or the item has no such point. Point 1 needs (1
    // + 1) * 3 = 6 floats and is read from float 3.
    if (out && points.size() >= (index + 1) * 3)
        std::memcpy(out, points.data() + index * 3, 3 * sizeof(float));
}

// Points of n items, or -1 when n is negative or too large to hold.
long long pointFloats(long long count)
{
    // The limit is tested before multiplying, so the result fits an int: INT_MAX / 3 is 715827882,
    // and a 40000 by 20000 mesh with its 800000000 points gives -1.
    return count < 0 || count > INT_MAX / 3 ? -1 : count * 3;
}

bool nonDecreasing(const float* values, int count)
{
    for (int i = 1; i < count; ++i) {
        // Equal neighbours pass, as repeated knots are legal. The negated >= also turns down a NaN
        // beside another value, which a plain < test would let through.
        if (!(values[i] >= values[i - 1]))
            return false;
    }
    return true;
}

SceneKey insertThreePoints(Kind kind, const float* a, const float* b, const float* c)
{
    // The slot is linked into the open segment here, so callers must refuse bad input before this
    // call or an unwanted item stays behind.
    int32_t slot = newItemInOpenSegment(kind);
    if (slot < 0)
        return kSceneNoKey;
    std::vector<float>& p = db().geometry(slot).points;
    appendPoint(p, a);
    appendPoint(p, b);
    appendPoint(p, c);
    return db().keyOf(slot);
}

bool showThreePoints(SceneKey key, Kind kind, float* a, float* b, float* c)
{
    // The kind is part of the lookup because the stored floats look alike: without it an ellipse's
    // key would read back as a wedge.
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0)
        return false;
    const std::vector<float>& p = db().geometry(slot).points;
    copyPoint(p, 0, a);
    copyPoint(p, 1, b);
    copyPoint(p, 2, c);
    return true;
}

// The values of an optional array, or the kit's stand-ins: `fill` for each
// weight, 0, 1, 2, ... for knots.
void showValues(const std::vector<float>& kept, int count, bool knots, float* out)
{
    if (!out)
        return;
    // A kept array is either empty or of full length, so in practice one branch serves the whole
    // loop. Three absent weights read as 1, 1, 1 and four absent knots as 0, 1, 2, 3.
    for (int i = 0; i < count; ++i) {
        if (static_cast<size_t>(i) < kept.size())
            out[i] = kept[static_cast<size_t>(i)];
        else
            out[i] = knots ? static_cast<float>(i) : 1.0f;
    }
}

// Writes count values from offset into an optional array of `size` values;
// an array that was not given is first made of its stand-ins.
bool editValues(std::vector<float>& kept, int size, bool knots, int offset, int count, const float* values)
{
    // Nothing to write counts as success and leaves an absent array absent.
    if (count == 0 || !values)
        return true;
    // The sum is taken in long long because two large ints could overflow and slip past the size
    // test.
    if (offset < 0 || count < 0 || static_cast<long long>(offset) + count > size)
        return false;
    // Writing 5 and 6 at offset 1 into four absent weights first makes 1, 1, 1, 1 and then 1, 5,
    // 6, 1. Without the fill the untouched weights would be the zeros that resize leaves.
    if (kept.empty()) {
        kept.resize(static_cast<size_t>(size));
        showValues({}, size, knots, kept.data());
    }
    std::memcpy(kept.data() + offset, values, static_cast<size_t>(count) * sizeof(float));
    return true;
}

} // namespace

SceneKey scene_insert_circular_chord(const float* start, const float* middle, const float* end)
{
    return insertThreePoints(Kind::CircularChord, start, middle, end);
}

SceneKey scene_insert_circular_wedge(const float* start, const float* middle, const float* end)
{
    return insertThreePoints(Kind::CircularWedge, start, middle, end);
}

SceneKey scene_insert_ellipse(const float* centre, const float* major, const float* minor)
{
    return insertThreePoints(Kind::Ellipse, centre, major, minor);
}

SceneKey scene_insert_elliptical_arc(
    const float* centre, const float* major, const float* minor, float start, float end)
{
    SceneKey key = insertThreePoints(Kind::EllipticalArc, centre, major, minor);
    if (key == kSceneNoKey)
        return key;
    // The arc is an ellipse's three points plus two fractions. Calling shapeData() here is what
    // lets scene_show_elliptical_arc follow extra->shape without a test.
    ShapeData& s = db().geometry(db().slotOf(key)).ext().shapeData();
    s.values[0] = start;
    s.values[1] = end;
    return key;
}

SceneKey scene_insert_mesh(int rows, int columns, const float* points)
{
    // The signs are tested one by one since -2 by -3 would multiply to a plausible 6. The product
    // is taken in long long so that it cannot wrap before pointFloats limits it.
    long long floats = pointFloats(rows < 0 || columns < 0 ? -1 : static_cast<long long>(rows) * columns);
    if (floats < 0)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Mesh);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    assignPoints(g.points, points, static_cast<size_t>(floats));
    // The counts must stay in step with the length of points, as scene_edit_mesh turns a row and
    // column into an offset with them.
    g.ext().count1 = rows;
    g.ext().count2 = columns;
    return db().keyOf(slot);
}

SceneKey scene_insert_nurbs_curve(int degree, int count, const float* points, const float* weights,
    const float* knots, float start, float end)
{
    long long floats = pointFloats(count);
    // A curve needs at least degree + 1 points: degree 3 passes with 4 and fails with 3. The limit
    // on the count also keeps the knot count below within an int.
    if (degree < 0 || count < 1 || degree >= count || floats < 0)
        return kSceneNoKey;
    int knotCount = degree + count + 1;
    // Degree 3 over 4 points reads 3 + 4 + 1 = 8 knots from the caller. The check comes before the
    // slot is made, so refused knots leave no item in the segment.
    if (knots && !nonDecreasing(knots, knotCount))
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::NurbsCurve);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    assignPoints(g.points, points, static_cast<size_t>(floats));
    GeometryExtra& e = g.ext();
    e.count1 = count;
    ShapeData& s = e.shapeData();
    s.degree[0] = degree;
    // Absent weights and knots are left empty rather than filled in; the emptiness is how
    // showValues and editValues know to supply the defaults.
    if (weights)
        s.weights.assign(weights, weights + count);
    if (knots)
        s.knots[0].assign(knots, knots + knotCount);
    s.values[0] = start;
    s.values[1] = end;
    return db().keyOf(slot);
}

SceneKey scene_insert_nurbs_surface(int uDegree, int vDegree, int uCount, int vCount, const float* points,
    const float* weights, const float* uKnots, const float* vKnots)
{
    if (uDegree < 0 || vDegree < 0 || uCount < 1 || vCount < 1 || uDegree >= uCount || vDegree >= vCount)
        return kSceneNoKey;
    // 50000 by 50000 points make 2500000000, too many for an int, hence the wide product. Once it
    // has passed the limit, the show and the edit can multiply the two counts as plain ints.
    long long total = static_cast<long long>(uCount) * vCount;
    long long floats = pointFloats(total);
    if (floats < 0)
        return kSceneNoKey;
    int uKnotCount = uDegree + uCount + 1, vKnotCount = vDegree + vCount + 1;
    if ((uKnots && !nonDecreasing(uKnots, uKnotCount)) || (vKnots && !nonDecreasing(vKnots, vKnotCount)))
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::NurbsSurface);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    assignPoints(g.points, points, static_cast<size_t>(floats));
    GeometryExtra& e = g.ext();
    e.count1 = uCount;
    e.count2 = vCount;
    ShapeData& s = e.shapeData();
    // Index 0 is the u direction and index 1 the v direction, for degrees and knots alike,
    // matching count1 and count2.
    s.degree[0] = uDegree;
    s.degree[1] = vDegree;
    if (weights)
        s.weights.assign(weights, weights + total);
    if (uKnots)
        s.knots[0].assign(uKnots, uKnots + uKnotCount);
    if (vKnots)
        s.knots[1].assign(vKnots, vKnots + vKnotCount);
    return db().keyOf(slot);
}

SceneKey scene_insert_cylinder(const float* first, const float* second, float radius, const char* capping)
{
    // Written as a negated >= so that a NaN radius is refused along with negative ones; a radius
    // of 0 is accepted.
    if (!(radius >= 0.0f))
        return kSceneNoKey;
    SceneKey key = insertThreePoints(Kind::Cylinder, first, second, nullptr);
    if (key == kSceneNoKey)
        return key;
    GeometryData& g = db().geometry(db().slotOf(key));
    // insertThreePoints stored the origin for the null third point. Cutting back to six floats
    // keeps that origin from counting as a point of the cylinder.
    g.points.resize(6);
    ShapeData& s = g.ext().shapeData();
    s.values[0] = radius;
    // The show hands back this normalized form, which may differ from the caller's spelling.
    s.options = capping ? normalizedName(capping) : std::string();
    return key;
}

SceneKey scene_insert_text_with_encoding(double x, double y, double z, const char* encoding, const char* text)
{
    // Null is refused before a slot is taken; an empty text is still accepted.
    if (!text || !encoding)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Text);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    // The doubles are narrowed to float here, so large coordinates may read back slightly changed.
    g.points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    g.ext().text = text;
    g.ext().shapeData().options = normalizedName(encoding);
    return db().keyOf(slot);
}

SceneKey scene_insert_circular_chord_in(
    const char* segment, const float* start, const float* middle, const float* end)
{
    // The plain insert works on whichever segment is open, so it is passed as a lambda for
    // insertInSegment to run with the named segment as its target. The other forms below do the
    // same.
    return insertInSegment(segment, [&] { return scene_insert_circular_chord(start, middle, end); });
}

SceneKey scene_insert_circular_wedge_in(
    const char* segment, const float* start, const float* middle, const float* end)
{
    return insertInSegment(segment, [&] { return scene_insert_circular_wedge(start, middle, end); });
}

SceneKey scene_insert_ellipse_in(
    const char* segment, const float* centre, const float* major, const float* minor)
{
    return insertInSegment(segment, [&] { return scene_insert_ellipse(centre, major, minor); });
}

SceneKey scene_insert_elliptical_arc_in(
    const char* segment, const float* centre, const float* major, const float* minor, float start, float end)
{
    return insertInSegment(
        segment, [&] { return scene_insert_elliptical_arc(centre, major, minor, start, end); });
}

SceneKey scene_insert_mesh_in(const char* segment, int rows, int columns, const float* points)
{
    return insertInSegment(segment, [&] { return scene_insert_mesh(rows, columns, points); });
}

SceneKey scene_insert_nurbs_curve_in(const char* segment, int degree, int count, const float* points,
    const float* weights, const float* knots, float start, float end)
{
    return insertInSegment(
        segment, [&] { return scene_insert_nurbs_curve(degree, count, points, weights, knots, start, end); });
}

SceneKey scene_insert_nurbs_surface_in(const char* segment, int uDegree, int vDegree, int uCount, int vCount,
    const float* points, const float* weights, const float* uKnots, const float* vKnots)
{
    return insertInSegment(segment, [&] {
        return scene_insert_nurbs_surface(uDegree, vDegree, uCount, vCount, points, weights, uKnots, vKnots);
    });
}

SceneKey scene_insert_cylinder_in(
    const char* segment, const float* first, const float* second, float radius, const char* capping)
{
    return insertInSegment(segment, [&] { return scene_insert_cylinder(first, second, radius, capping); });
}

SceneKey scene_insert_text_with_encoding_in(
    const char* segment, double x, double y, double z, const char* encoding, const char* text)
{
    return insertInSegment(segment, [&] { return scene_insert_text_with_encoding(x, y, z, encoding, text); });
}

bool scene_show_circular_chord(SceneKey key, float* start, float* middle, float* end)
{
    return showThreePoints(key, Kind::CircularChord, start, middle, end);
}

bool scene_show_circular_wedge(SceneKey key, float* start, float* middle, float* end)
{
    return showThreePoints(key, Kind::CircularWedge, start, middle, end);
}

bool scene_show_ellipse(SceneKey key, float* centre, float* major, float* minor)
{
    return showThreePoints(key, Kind::Ellipse, centre, major, minor);
}

bool scene_show_elliptical_arc(
    SceneKey key, float* centre, float* major, float* minor, float* start, float* end)
{
    if (!showThreePoints(key, Kind::EllipticalArc, centre, major, minor))
        return false;
    // The kind was confirmed by showThreePoints, and the insert gives each arc its ShapeData, so
    // the pointers can be followed directly.
    const ShapeData& s = *db().geometry(db().slotOf(key)).extra->shape;
    if (start)
        *start = s.values[0];
    if (end)
        *end = s.values[1];
    return true;
}

bool scene_show_mesh(SceneKey key, int* rows, int* columns, float* points)
{
    int32_t slot = itemSlotOf(key, Kind::Mesh);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    if (rows)
        *rows = g.extra->count1;
    if (columns)
        *columns = g.extra->count2;
    // A mesh with no rows or no columns has no points to copy, though its counts are still
    // reported.
    if (points && !g.points.empty())
        std::memcpy(points, g.points.data(), g.points.size() * sizeof(float));
    return true;
}

bool scene_show_nurbs_curve(SceneKey key, int* degree, int* count, float* points, float* weights,
    float* knots, float* start, float* end)
{
    int32_t slot = itemSlotOf(key, Kind::NurbsCurve);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    const ShapeData& s = *g.extra->shape;
    // Read even when the caller does not ask for it, because it sizes the other arrays. For degree
    // 2 and 5 points the caller's buffers must hold 15 point floats, 5 weights and 2 + 5 + 1 = 8
    // knots.
    int m = g.extra->count1;
    if (degree)
        *degree = s.degree[0];
    if (count)
        *count = m;
    if (points)
        std::memcpy(points, g.points.data(), g.points.size() * sizeof(float));
    showValues(s.weights, m, false, weights);
    showValues(s.knots[0], s.degree[0] + m + 1, true, knots);
    if (start)
        *start = s.values[0];
    if (end)
        *end = s.values[1];
    return true;
}

bool scene_show_nurbs_surface(SceneKey key, int* uDegree, int* vDegree, int* uCount, int* vCount,
    float* points, float* weights, float* uKnots, float* vKnots)
{
    int32_t slot = itemSlotOf(key, Kind::NurbsSurface);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    const ShapeData& s = *g.extra->shape;
    int u = g.extra->count1, v = g.extra->count2;
    if (uDegree)
        *uDegree = s.degree[0];
    if (vDegree)
        *vDegree = s.degree[1];
    if (uCount)
        *uCount = u;
    if (vCount)
        *vCount = v;
    if (points)
        std::memcpy(points, g.points.data(), g.points.size() * sizeof(float));
    // Degrees 2 and 1 over 4 by 3 points give 12 weights, 2 + 4 + 1 = 7 u knots and 1 + 3 + 1 = 5
    // v knots.
    showValues(s.weights, u * v, false, weights);
    showValues(s.knots[0], s.degree[0] + u + 1, true, uKnots);
    showValues(s.knots[1], s.degree[1] + v + 1, true, vKnots);
    return true;
}

bool scene_show_cylinder(SceneKey key, float* first, float* second, float* radius, std::string* capping)
{
    int32_t slot = itemSlotOf(key, Kind::Cylinder);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    copyPoint(g.points, 0, first);
    copyPoint(g.points, 1, second);
    if (radius)
        *radius = g.extra->shape->values[0];
    if (capping)
        *capping = g.extra->shape->options;
    return true;
}

bool scene_show_text_with_encoding(
    SceneKey key, float* x, float* y, float* z, std::string* encoding, std::string* text)
{
    int32_t slot = itemSlotOf(key, Kind::Text);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    float* outs[3] = { x, y, z };
    for (int i = 0; i < 3; ++i) {
        if (outs[i])
            *outs[i] = g.points[static_cast<size_t>(i)];
    }
    // Text inserted without an encoding may have no ShapeData, so it is tested for here, unlike in
    // the shows of kinds whose insert makes one.
    if (encoding)
        *encoding = g.extra->shape ? g.extra->shape->options : std::string();
    if (text)
        *text = g.extra->text;
    return true;
}

bool scene_edit_mesh(SceneKey key, int row, int column, int rows, int columns, const float* points)
{
    int32_t slot = itemSlotOf(key, Kind::Mesh);
    if (slot < 0 || row < 0 || column < 0 || rows < 0 || columns < 0)
        return false;
    GeometryData& g = db().geometry(slot);
    int meshRows = g.extra->count1, meshColumns = g.extra->count2;
    // The block must end inside the mesh in both directions, or a row would run over into the
    // next. Null points are accepted only for a block with no rows or no columns.
    if (static_cast<long long>(row) + rows > meshRows
        || static_cast<long long>(column) + columns > meshColumns || (rows > 0 && columns > 0 && !points))
        return false;
    // Rows are copied singly because the block is usually narrower than the mesh. In a mesh of 4
    // columns, a 2 by 2 block at row 1, column 2 goes to floats (1 * 4 + 2) * 3 = 18 and (2 * 4 +
    // 2) * 3 = 30, from floats 0 and 6 of the source.
    for (int r = 0; r < rows; ++r)
        std::memcpy(g.points.data() + (static_cast<size_t>(row + r) * meshColumns + column) * 3,
            points + static_cast<size_t>(r) * columns * 3, static_cast<size_t>(columns) * 3 * sizeof(float));
    return true;
}

bool scene_edit_nurbs_curve(SceneKey key, int pointOffset, int knotOffset, int pointCount, int knotCount,
    const float* points, const float* weights, const float* knots)
{
    int32_t slot = itemSlotOf(key, Kind::NurbsCurve);
    if (slot < 0 || pointOffset < 0 || knotOffset < 0 || pointCount < 0 || knotCount < 0)
        return false;
    GeometryData& g = db().geometry(slot);
    ShapeData& s = *g.extra->shape;
    int m = g.extra->count1;
    int knotTotal = s.degree[0] + m + 1;
    // Weights share the range of the points, so this one test covers both arrays.
    if (static_cast<long long>(pointOffset) + pointCount > m
        || static_cast<long long>(knotOffset) + knotCount > knotTotal)
        return false;
    if (knots && knotCount > 0) {
        // The knots must stay in order once edited.
        std::vector<float> edited(static_cast<size_t>(knotTotal));
        // The edit is tried on a copy with defaults filled in. With degree 1 and 3 points the
        // absent knots are 0, 1, 2, 3, 4; writing 5 at offset 2 gives 0, 1, 5, 3, 4, which is
        // refused with the item untouched.
        showValues(s.knots[0], knotTotal, true, edited.data());
        std::memcpy(edited.data() + knotOffset, knots, static_cast<size_t>(knotCount) * sizeof(float));
        if (!nonDecreasing(edited.data(), knotTotal))
            return false;
        s.knots[0] = std::move(edited);
    }
    // Points and weights are written only after the last check that can fail, so a false result
    // means nothing changed.
    if (points && pointCount > 0)
        std::memcpy(g.points.data() + static_cast<size_t>(pointOffset) * 3, points,
            static_cast<size_t>(pointCount) * 3 * sizeof(float));
    // The result can be ignored since the range was tested above. Null weights leave the kept ones
    // alone, even when points moved.
    editValues(s.weights, m, false, pointOffset, pointCount, weights);
    return true;
}

bool scene_edit_nurbs_surface(SceneKey key, int pointOffset, int weightOffset, int uKnotOffset,
    int vKnotOffset, int pointCount, int weightCount, int uKnotCount, int vKnotCount, const float* points,
    const float* weights, const float* uKnots, const float* vKnots)
{
    int32_t slot = itemSlotOf(key, Kind::NurbsSurface);
    if (slot < 0)
        return false;
    GeometryData& g = db().geometry(slot);
    ShapeData& s = *g.extra->shape;
    int total = g.extra->count1 * g.extra->count2;
    int uTotal = s.degree[0] + g.extra->count1 + 1, vTotal = s.degree[1] + g.extra->count2 + 1;
    // Offsets and counts are tested even for arrays passed as null, so a bad range fails the whole
    // call.
    auto fits = [](int offset, int count, int size) {
        return offset >= 0 && count >= 0 && static_cast<long long>(offset) + count <= size;
    };
    if (!fits(pointOffset, pointCount, total) || !fits(weightOffset, weightCount, total)
        || !fits(uKnotOffset, uKnotCount, uTotal) || !fits(vKnotOffset, vKnotCount, vTotal))
        return false;
    // Both directions are edited as copies and stored only when both are in order; otherwise a bad
    // v edit would leave the u knots already changed.
    std::vector<float> u = s.knots[0], v = s.knots[1];
    editValues(u, uTotal, true, uKnotOffset, uKnotCount, uKnots);
    editValues(v, vTotal, true, vKnotOffset, vKnotCount, vKnots);
    // Knots that were absent and not edited are still empty here and need no check, as their
    // defaults rise by 1.
    if ((!u.empty() && !nonDecreasing(u.data(), uTotal)) || (!v.empty() && !nonDecreasing(v.data(), vTotal)))
        return false;
    s.knots[0] = std::move(u);
    s.knots[1] = std::move(v);
    if (points && pointCount > 0)
        std::memcpy(g.points.data() + static_cast<size_t>(pointOffset) * 3, points,
            static_cast<size_t>(pointCount) * 3 * sizeof(float));
    // Unlike in the curve edit, weights have an offset and count of their own and can change apart
    // from the points.
    editValues(s.weights, total, false, weightOffset, weightCount, weights);
    return true;
}
