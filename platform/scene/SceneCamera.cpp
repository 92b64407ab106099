/*
 * Edits the open segment's camera, converts points between coordinate systems and measures
 * bounding volumes. Camera edits work on a copy of the camera the segment sees, made its own at
 * the first change. Conversions go through world coordinates, using the net state and a projector
 * built afresh for each call. Bounds come from walking a segment's tree, or from a single geometry
 * item, and collecting points.
 */
#include "platform/scene/SceneCamera.h"

#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneOutline.h"
#include "platform/scene/SceneProjection.h"
#include "platform/scene/SceneTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace scene_detail;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A snapshot of what one segment sees: the net state and the projector made from it. It does not
// follow later changes, so it should be built anew for each query.
struct SegmentView {
    NetState state;
    Projector projector;
};

SegmentView viewOf(int32_t slot)
{
    Database& d = db();
    SegmentView v;
    v.state = stateOf(d, d.ownerChain(slot));
    // The extent comes from the window segment found in the net state, not from the queried
    // segment; it stays 0 by 0 when there is no window.
    int w = 0, h = 0;
    if (v.state.windowSlot >= 0) {
        w = d.segment(v.state.windowSlot).windowWidth;
        h = d.segment(v.state.windowSlot).windowHeight;
    }
    v.projector = Projector::make(effectiveCamera(v.state), v.state.rightHanded, w, h);
    return v;
}

// Camera the open segment sees, made its own so that it can be changed.
SceneCamera* openCamera()
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0)
        return nullptr;
    SegmentAttributes& a = d.segment(open).attrs();
    // The first edit copies the camera in effect, so changing just the target keeps the inherited
    // position and field. From then on a camera change in an owner no longer reaches this segment,
    // until scene_unset_camera clears the flag.
    if (!a.hasCamera) {
        a.camera = effectiveCamera(stateOf(d, d.ownerChain(open)));
        a.hasCamera = true;
    }
    return &a.camera;
}

bool openRightHanded()
{
    Database& d = db();
    int32_t open = d.openSlot();
    return open >= 0 && stateOf(d, d.ownerChain(open)).rightHanded;
}

// On false the projection is not written, so callers must check the result before using it.
bool parseProjection(const char* text, SceneProjection& projection)
{
    if (!text)
        return false;
    std::string p = normalizedName(text);
    if (p == "orthographic")
        projection = SceneProjection::Orthographic;
    else if (p == "perspective")
        projection = SceneProjection::Perspective;
    else if (p == "stretched")
        projection = SceneProjection::Stretched;
    else
        return false;
    return true;
}

enum class System { Object, World, Window, Pixels, Unknown };

System systemOf(const char* text)
{
    if (!text)
        return System::Unknown;
    std::string s = normalizedName(text);
    if (s == "object")
        return System::Object;
    if (s == "world")
        return System::World;
    if (s == "local window" || s == "outer window" || s == "window")
        return System::Window;
    if (s == "local pixels" || s == "outer pixels" || s == "pixels")
        return System::Pixels;
    return System::Unknown;
}

// Matrices compose left to right: pixels go to the window first, then to the world. World itself
// falls to the default and its identity matrix. Unknown would as well, so callers have to reject
// it beforehand.
Matrix toWorldMatrix(const SegmentView& v, System s)
{
    switch (s) {
    case System::Object:
        return v.state.modelling;
    case System::Window:
        return v.projector.windowToWorld;
    case System::Pixels:
        return v.projector.pixelsToWindow * v.projector.windowToWorld;
    default:
        return Matrix {};
    }
}

Matrix fromWorldMatrix(const SegmentView& v, System s)
{
    switch (s) {
    case System::Object: {
        Matrix inverse;
        v.state.modelling.inverse(inverse);
        return inverse;
    }
    case System::Window:
        return v.projector.worldToWindow;
    case System::Pixels:
        return v.projector.worldToWindow * v.projector.windowToPixels;
    default:
        return Matrix {};
    }
}

bool convert(int32_t slot, const char* inSystem, const double in[3], const char* outSystem, double out[3])
{
    System from = systemOf(inSystem), to = systemOf(outSystem);
    // Also catches the negative slot of a failed lookup, which the public callers pass on
    // unchecked.
    if (slot < 0 || from == System::Unknown || to == System::Unknown || !in || !out)
        return false;
    SegmentView v = viewOf(slot);
    // The input is read completely before out is written, so in and out may be the same array.
    Vec3 world = toWorldMatrix(v, from).apply(Vec3(in));
    if ((to == System::Window || to == System::Pixels) && v.projector.perspective) {
        // Points at or behind the eye have no place in the window.
        if ((world - v.projector.eye).dot(v.projector.forward) <= 0.0)
            return false;
    }
    fromWorldMatrix(v, to).apply(world).store(out);
    return true;
}

class BoundsWalker : public TreeWalker {
public:
    // The limits start inverted, so the first point replaces both. They mean nothing until any is
    // true.
    double min[3] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::max() };
    double max[3] = { -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max() };
    bool any = false;

    void add(const Vec3& p)
    {
        double v[3] = { p.x, p.y, p.z };
        // Two separate tests rather than an else: the first point has to set both the minimum and
        // the maximum.
        for (int i = 0; i < 3; ++i) {
            if (v[i] < min[i])
                min[i] = v[i];
            if (v[i] > max[i])
                max[i] = v[i];
        }
        any = true;
    }

    // Transforms each point before it is added rather than a finished local box, which would come
    // out too large under a rotation. The identity flag only saves the multiplication.
    void addItem(int32_t slot, const Matrix& m, bool identity)
    {
        std::vector<Vec3> points;
        itemPoints(slot, points);
        for (const Vec3& p : points)
            add(identity ? p : m.apply(p));
    }

    // Collects points in the item's own coordinates; applying the modelling matrix is left to
    // addItem.
    static void itemPoints(int32_t slot, std::vector<Vec3>& out)
    {
        const Database& d = db();
        const Node& n = d.node(slot);
        // A marker keeps its position in the node itself, so it is handled before the geometry
        // data is fetched.
        if (n.kind == Kind::Marker) {
            out.emplace_back(n.data.xyz[0], n.data.xyz[1], n.data.xyz[2]);
            return;
        }
        const GeometryData& g = d.geometry(slot);
        const std::vector<float>& p = g.points;
        auto at = [&](size_t i) { return Vec3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]); };
        switch (n.kind) {
        case Kind::CircularArc:
        case Kind::Circle:
            // Samples along the curve, since the three stored points alone can miss how far it
            // bulges.
            sampleArc(at(0), at(1), at(2), n.kind == Kind::Circle, 64, out);
            return;
        case Kind::Grid: {
            // The second and third points lie one step from the origin, so subtracting it gives
            // the step vectors. With origin (0,0,0), points (1,0,0) and (0,2,0) and counts 3 and
            // 4, the far corner is (3,8,0).
            Vec3 o = at(0), a = at(1) - o, b = at(2) - o;
            int c1 = g.extra->count1, c2 = g.extra->count2;
            // Without positive counts the three defining points themselves are used.
            if (c1 <= 0 || c2 <= 0) {
                out.push_back(o);
                out.push_back(o + a);
                out.push_back(o + b);
                return;
            }
            out.push_back(o);
            out.push_back(o + a * c1);
            out.push_back(o + b * c2);
            out.push_back(o + a * c1 + b * c2);
            return;
        }
        case Kind::Polyline:
        case Kind::Polygon:
        case Kind::Shell:
        case Kind::Line:
        case Kind::Text:
        case Kind::Image:
            // Text and images count with their stored points only, not with the area they cover
            // when drawn.
            for (size_t i = 0; i < p.size() / 3; ++i)
                out.push_back(at(i));
            return;
        default: {
            // The rarer kinds reach as far as they are drawn; lights and
            // cutting planes add nothing.
            Outline o = outlineOf(slot);
            // The bound i + 2 keeps an incomplete last triple from being read.
            for (size_t i = 0; i + 2 < o.points.size(); i += 3)
                out.emplace_back(o.points[i], o.points[i + 1], o.points[i + 2]);
            return;
        }
        }
    }

protected:
    void onGeometry(int32_t slot, const NetState& state) override
    {
        addItem(slot, state.modelling, state.modellingIdentity);
    }
};

} // namespace

void scene_set_camera(const SceneCamera& camera)
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0)
        return;
    SegmentAttributes& a = d.segment(open).attrs();
    // Replaces the whole camera, so the inherited one need not be copied first as in openCamera.
    a.camera = camera;
    a.hasCamera = true;
}

void scene_set_camera_position(double x, double y, double z)
{
    if (SceneCamera* c = openCamera()) {
        c->position[0] = x;
        c->position[1] = y;
        c->position[2] = z;
    }
}

void scene_set_camera_target(double x, double y, double z)
{
    if (SceneCamera* c = openCamera()) {
        c->target[0] = x;
        c->target[1] = y;
        c->target[2] = z;
    }
}

void scene_set_camera_up_vector(double x, double y, double z)
{
    // Tested before openCamera, because that call already makes the camera the segment's own; a
    // refused value must not cut it off from its owners.
    if (x == 0.0 && y == 0.0 && z == 0.0)
        return;
    if (SceneCamera* c = openCamera()) {
        c->up[0] = x;
        c->up[1] = y;
        c->up[2] = z;
    }
}

void scene_set_camera_field(double width, double height)
{
    // The negated comparisons refuse NaN as well as zero and negative sizes.
    if (!(width > 0.0) || !(height > 0.0))
        return;
    if (SceneCamera* c = openCamera()) {
        c->width = width;
        c->height = height;
    }
}

void scene_set_camera_projection(const char* projection)
{
    SceneProjection p;
    if (!parseProjection(projection, p))
        return;
    if (SceneCamera* c = openCamera())
        c->projection = p;
}

void scene_set_camera_by_volume(const char* projection, double xMin, double xMax, double yMin, double yMax)
{
    SceneProjection p;
    if (!parseProjection(projection, p) || !(xMax > xMin) || !(yMax > yMin))
        return;
    bool right = openRightHanded();
    SceneCamera c;
    c.projection = p;
    c.target[0] = (xMin + xMax) / 2.0;
    c.target[1] = (yMin + yMax) / 2.0;
    c.target[2] = 0.0;
    c.width = xMax - xMin;
    c.height = yMax - yMin;
    // For x from 0 to 4 and y from 0 to 2 the target is (2,1,0), the field 4 by 2 and the distance
    // 2.5 * 4 = 10.
    double distance = 2.5 * std::max(c.width, c.height);
    c.position[0] = c.target[0];
    c.position[1] = c.target[1];
    // The eye is on the side from which x runs to the right with y up: +z in a right-handed
    // system, -z in a left-handed one.
    c.position[2] = right ? distance : -distance;
    c.up[0] = 0.0;
    c.up[1] = 1.0;
    c.up[2] = 0.0;
    scene_set_camera(c);
}

void scene_unset_camera()
{
    // Only the flag is cleared. The old values stay in the field but are overwritten by the next
    // edit through openCamera.
    if (SegmentData* s = openSegmentData(); s && s->attributes)
        s->attributes->hasCamera = false;
}

bool scene_show_camera_by_key(SceneKey segment, SceneCamera* camera)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(segment);
    if (slot < 0 || !camera)
        return false;
    *camera = effectiveCamera(stateOf(d, d.ownerChain(slot)));
    return true;
}

bool scene_show_camera(SceneCamera* camera)
{
    return scene_show_camera_by_key(db().keyOf(db().openSlot()), camera);
}

const char* scene_projection_name(SceneProjection projection)
{
    // Returns the same words that parseProjection accepts, so a name can be passed back to
    // scene_set_camera_projection.
    switch (projection) {
    case SceneProjection::Perspective:
        return "perspective";
    case SceneProjection::Stretched:
        return "stretched";
    default:
        return "orthographic";
    }
}

void scene_orbit_camera(double thetaDegrees, double phiDegrees)
{
    SceneCamera* c = openCamera();
    if (!c)
        return;
    Vec3 right, up, forward;
    // The axes are taken before the camera changes; both turns below are built on them.
    cameraAxes(*c, openRightHanded(), right, up, forward);
    Vec3 target(c->target);
    Vec3 offset = Vec3(c->position) - target;
    double distance = offset.length();
    // With the eye on the target there is no line of sight to turn.
    if (distance == 0.0)
        return;
    Vec3 back = offset * (1.0 / distance);
    double t = thetaDegrees * kPi / 180.0;
    // Horizontal: turn the line of sight towards the right vector.
    back = back * std::cos(t) + right * std::sin(t);
    // Vertical: raise it towards the up vector, which tips back as it goes.
    double p = phiDegrees * kPi / 180.0;
    // Both results use the same old back and up, which keeps them perpendicular. With the target
    // at the origin, the eye at (0,0,10) and up along y, a phi of 90 puts the eye at (0,10,0) and
    // turns up to (0,0,-1).
    Vec3 raised = back * std::cos(p) + up * std::sin(p);
    Vec3 newUp = up * std::cos(p) - back * std::sin(p);
    (target + raised * distance).store(c->position);
    newUp.store(c->up);
}

void scene_roll_camera(double degrees)
{
    SceneCamera* c = openCamera();
    if (!c)
        return;
    // Eye and target stay put and only the up vector turns, towards the right vector for positive
    // angles. At 90 degrees the old right becomes up, so the picture turns counterclockwise.
    Vec3 right, up, forward;
    cameraAxes(*c, openRightHanded(), right, up, forward);
    double t = degrees * kPi / 180.0;
    (up * std::cos(t) + right * std::sin(t)).store(c->up);
}

void scene_zoom_camera(double factor)
{
    if (!(factor > 0.0))
        return;
    if (SceneCamera* c = openCamera()) {
        // Zooming narrows the field and leaves the eye where it is: factor 2 turns a field of 10
        // into 5.
        c->width /= factor;
        c->height /= factor;
    }
}

void scene_dolly_camera(double right, double upward, double forwardAmount)
{
    SceneCamera* c = openCamera();
    if (!c)
        return;
    Vec3 r, u, f;
    cameraAxes(*c, openRightHanded(), r, u, f);
    // Eye and target get the same shift along the camera's own axes, so direction and distance are
    // kept.
    Vec3 move = r * right + u * upward + f * forwardAmount;
    (Vec3(c->position) + move).store(c->position);
    (Vec3(c->target) + move).store(c->target);
}

void scene_fit_camera_to_box(const double min[3], const double max[3])
{
    SceneCamera* c = openCamera();
    if (!c || !min || !max)
        return;
    Vec3 lo(min), hi(max);
    Vec3 centre = (lo + hi) * 0.5;
    double diagonal = (hi - lo).length();
    Vec3 offset = Vec3(c->position) - Vec3(c->target);
    // A box shrunk to a point has no size to fit; the camera is then only moved to it, with its
    // field and offset kept.
    if (diagonal > 0.0) {
        Vec3 right, up, forward;
        cameraAxes(*c, openRightHanded(), right, up, forward);
        double w = 0.0, h = 0.0;
        for (int i = 0; i < 8; ++i) {
            Vec3 p(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            // The corners lie symmetrically about the centre, so twice the largest distance along
            // an axis is the full extent seen in that direction.
            w = std::max(w, std::fabs((p - centre).dot(right)) * 2.0);
            h = std::max(h, std::fabs((p - centre).dot(up)) * 2.0);
        }
        c->width = std::max(w, diagonal * 1e-3);
        c->height = std::max(h, diagonal * 1e-3);
        // Keeps the viewing direction but backs off by 2.5 diagonals. The box reaches at most half
        // a diagonal from its centre, so all of it lies in front of the eye.
        offset = -forward * (2.5 * diagonal);
    }
    centre.store(c->target);
    (centre + offset).store(c->position);
}

void scene_set_window_extent(SceneKey window, int width, int height)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(window);
    // A size that is not positive is ignored and the earlier extent kept.
    if (slot < 0 || width <= 0 || height <= 0)
        return;
    d.segment(slot).windowWidth = width;
    d.segment(slot).windowHeight = height;
}

bool scene_show_device_info(const char* segment, const char* item, std::string* value)
{
    if (!segment || !item || !value)
        return false;
    int32_t slot = db().resolve(segment, false);
    if (slot < 0)
        return false;
    SegmentView v = viewOf(slot);
    std::string what = normalizedName(item);
    char buffer[64];
    if (what == "window aspect ratio") {
        // A window of 800 by 600 pixels gives "1.333333" here and "800,600" for "pixels".
        std::snprintf(buffer, sizeof buffer, "%f",
            static_cast<double>(v.projector.pixelWidth) / static_cast<double>(v.projector.pixelHeight));
    } else if (what == "pixels") {
        std::snprintf(buffer, sizeof buffer, "%d,%d", v.projector.pixelWidth, v.projector.pixelHeight);
    } else {
        return false;
    }
    *value = buffer;
    return true;
}

bool scene_compute_coordinates(
    const char* segment, const char* inSystem, const double in[3], const char* outSystem, double out[3])
{
    if (!segment)
        return false;
    return convert(db().resolve(segment, false), inSystem, in, outSystem, out);
}

bool scene_compute_coordinates_by_key(
    SceneKey segment, const char* inSystem, const double in[3], const char* outSystem, double out[3])
{
    return convert(db().segmentSlotOf(segment), inSystem, in, outSystem, out);
}

bool scene_compute_transform(
    const char* segment, const char* inSystem, const char* outSystem, float matrix[16])
{
    if (!segment || !matrix)
        return false;
    int32_t slot = db().resolve(segment, false);
    System from = systemOf(inSystem), to = systemOf(outSystem);
    if (slot < 0 || from == System::Unknown || to == System::Unknown)
        return false;
    SegmentView v = viewOf(slot);
    // The matrix is built without knowing the point, so the test for points behind the eye that
    // convert makes cannot be made here.
    Matrix m = toWorldMatrix(v, from) * fromWorldMatrix(v, to);
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(m.m[i]);
    return true;
}

bool scene_compute_bounding_box_by_key(SceneKey key, double min[3], double max[3])
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    if (slot < 0 || !min || !max)
        return false;
    BoundsWalker walker;
    Kind kind = d.node(slot).kind;
    if (kind == Kind::Segment) {
        // The walk gets a default state instead of the one inherited from the owners, so their
        // transformations are not in the box.
        walker.walk(slot, NetState {}, false);
    } else if (isGeometry(kind)) {
        // A single item is measured in its own coordinates, without its segment's transformation.
        walker.addItem(slot, Matrix {}, true);
    } else {
        return false;
    }
    // With no points collected the limits are still inverted, so the call fails and the caller's
    // arrays stay untouched.
    if (!walker.any)
        return false;
    for (int i = 0; i < 3; ++i) {
        min[i] = walker.min[i];
        max[i] = walker.max[i];
    }
    return true;
}

bool scene_compute_bounding_box(const char* segment, double min[3], double max[3])
{
    if (!segment)
        return false;
    Database& d = db();
    int32_t slot = d.resolve(segment, false);
    return slot >= 0 && scene_compute_bounding_box_by_key(d.keyOf(slot), min, max);
}

bool scene_compute_bounding_sphere_by_key(SceneKey key, double center[3], double* radius)
{
    double min[3], max[3];
    if (!center || !radius || !scene_compute_bounding_box_by_key(key, min, max))
        return false;
    // The sphere goes through the corners of the box, so it encloses the geometry but need not be
    // the smallest that does. A box from (0,0,0) to (2,2,1) has diagonal 3 and gives radius 1.5.
    for (int i = 0; i < 3; ++i)
        center[i] = (min[i] + max[i]) / 2.0;
    *radius = (Vec3(max) - Vec3(min)).length() / 2.0;
    return true;
}
