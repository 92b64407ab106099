/*
 * Puts cutting planes and local, distant, spot and area lights into the scene, reads them back and
 * moves local lights. An insert takes a slot of the wanted kind in the open segment, fills that
 * slot's geometry and hands back its key; the "_in" forms run the same insert through
 * insertInSegment. Reads and moves turn the key back into a slot, checked against the kind, before
 * touching the data. Positions sit in the shared points array as floats, while plane coefficients
 * and option strings sit in the item's shape data.
 */
#include "platform/scene/SceneLights.h"

#include "platform/scene/SceneDatabase.h"

#include <climits>
#include <cstring>

using namespace scene_detail;

namespace {

// Narrows the doubles to floats and stores exactly three of them, which showPosition relies on
// when it indexes 0 to 2 without a size check.
SceneKey insertPosition(Kind kind, double x, double y, double z)
{
    int32_t slot = newItemInOpenSegment(kind);
    if (slot < 0)
        return kSceneNoKey;
    db().geometry(slot).points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    return db().keyOf(slot);
}

// Null outputs are skipped one by one, so a caller may ask for y alone. On a failed lookup the
// outputs keep their old values.
bool showPosition(SceneKey key, Kind kind, float* x, float* y, float* z)
{
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0)
        return false;
    const std::vector<float>& p = db().geometry(slot).points;
    float* outs[3] = { x, y, z };
    for (int i = 0; i < 3; ++i) {
        if (outs[i])
            *outs[i] = p[static_cast<size_t>(i)];
    }
    return true;
}

// The index counts points, not floats: index 1 needs at least 6 floats and copies floats 3 to 5.
// With a null output or too few floats, nothing is written.
void copyPoint(const std::vector<float>& points, size_t index, float* out)
{
    if (out && points.size() >= (index + 1) * 3)
        std::memcpy(out, points.data() + index * 3, 3 * sizeof(float));
}

} // namespace

SceneKey scene_insert_cutting_plane(double a, double b, double c, double d)
{
    // With a, b and c all zero there is no normal and so no plane. Testing this before taking a
    // slot means a refused call leaves no item behind.
    if (a == 0.0 && b == 0.0 && c == 0.0)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::CuttingPlane);
    if (slot < 0)
        return kSceneNoKey;
    float* values = db().geometry(slot).ext().shapeData().values;
    values[0] = static_cast<float>(a);
    values[1] = static_cast<float>(b);
    values[2] = static_cast<float>(c);
    values[3] = static_cast<float>(d);
    return db().keyOf(slot);
}

SceneKey scene_insert_local_light(double x, double y, double z)
{
    return insertPosition(Kind::LocalLight, x, y, z);
}

SceneKey scene_insert_distant_light(double x, double y, double z)
{
    return insertPosition(Kind::DistantLight, x, y, z);
}

SceneKey scene_insert_spot_light(const float* position, const float* target, const char* options)
{
    int32_t slot = newItemInOpenSegment(Kind::SpotLight);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    // Sizing to six zeros first gives both copies room and makes a null position or target read
    // back as the origin.
    g.points.assign(6, 0.0f);
    if (position)
        std::memcpy(g.points.data(), position, 3 * sizeof(float));
    if (target)
        std::memcpy(g.points.data() + 3, target, 3 * sizeof(float));
    g.ext().shapeData().options = options ? options : "";
    return db().keyOf(slot);
}

SceneKey scene_insert_area_light(int count, const float* points, const char* options)
{
    // The upper bound keeps count * 3 within int: 715827882 points pass, one more is refused. Zero
    // is accepted.
    if (count < 0 || count > INT_MAX / 3)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::AreaLight);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    assignPoints(g.points, points, static_cast<size_t>(count) * 3);
    g.ext().shapeData().options = options ? options : "";
    return db().keyOf(slot);
}

SceneKey scene_insert_cutting_plane_in(const char* segment, double a, double b, double c, double d)
{
    // The lambda refers to this call's arguments, so it must not be kept after the call returns.
    return insertInSegment(segment, [&] { return scene_insert_cutting_plane(a, b, c, d); });
}

SceneKey scene_insert_local_light_in(const char* segment, double x, double y, double z)
{
    return insertInSegment(segment, [&] { return scene_insert_local_light(x, y, z); });
}

SceneKey scene_insert_distant_light_in(const char* segment, double x, double y, double z)
{
    return insertInSegment(segment, [&] { return scene_insert_distant_light(x, y, z); });
}

SceneKey scene_insert_spot_light_in(
    const char* segment, const float* position, const float* target, const char* options)
{
    return insertInSegment(segment, [&] { return scene_insert_spot_light(position, target, options); });
}

SceneKey scene_insert_area_light_in(const char* segment, int count, const float* points, const char* options)
{
    return insertInSegment(segment, [&] { return scene_insert_area_light(count, points, options); });
}

bool scene_show_cutting_plane(SceneKey key, float* a, float* b, float* c, float* d)
{
    int32_t slot = itemSlotOf(key, Kind::CuttingPlane);
    if (slot < 0)
        return false;
    // Read without a null check, since the insert has already written its values through the shape
    // data.
    const float* values = db().geometry(slot).extra->shape->values;
    float* outs[4] = { a, b, c, d };
    for (int i = 0; i < 4; ++i) {
        if (outs[i])
            *outs[i] = values[i];
    }
    return true;
}

bool scene_show_local_light(SceneKey key, float* x, float* y, float* z)
{
    return showPosition(key, Kind::LocalLight, x, y, z);
}

bool scene_show_distant_light(SceneKey key, float* x, float* y, float* z)
{
    return showPosition(key, Kind::DistantLight, x, y, z);
}

bool scene_show_spot_light(SceneKey key, float* position, float* target, std::string* options)
{
    int32_t slot = itemSlotOf(key, Kind::SpotLight);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    copyPoint(g.points, 0, position);
    copyPoint(g.points, 1, target);
    if (options)
        *options = g.extra->shape->options;
    return true;
}

bool scene_show_area_light(SceneKey key, int* count, float* points, std::string* options)
{
    int32_t slot = itemSlotOf(key, Kind::AreaLight);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    // Counts points, not floats: 12 stored floats give 4.
    if (count)
        *count = static_cast<int>(g.points.size() / 3);
    // The caller's array needs room for three floats a point; a first call with null points gets
    // the count to size it.
    if (points && !g.points.empty())
        std::memcpy(points, g.points.data(), g.points.size() * sizeof(float));
    if (options)
        *options = g.extra->shape->options;
    return true;
}

bool scene_move_local_light(SceneKey key, double x, double y, double z)
{
    // Only a local light's key gets through; a distant light's is refused although its position is
    // stored the same way.
    int32_t slot = itemSlotOf(key, Kind::LocalLight);
    if (slot < 0)
        return false;
    db().geometry(slot).points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    return true;
}
