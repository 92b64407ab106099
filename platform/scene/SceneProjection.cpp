/*
 * Builds the transforms between world, window and pixel coordinates for a camera, and samples
 * circular arcs through three points. Projector::make gets its axes from cameraAxes, fits the
 * camera field to the window, and fills the world-to-window and window-to-pixel matrices before
 * inverting each. Vectors are rows, so a matrix product applies its left factor first. sampleArc
 * relies on circleThrough for the centre and the turning direction.
 */
#include "platform/scene/SceneProjection.h"

#include <cmath>
#include <vector>

namespace scene_detail {

void cameraAxes(const SceneCamera& camera, bool rightHanded, Vec3& right, Vec3& up, Vec3& forward)
{
    Vec3 eye(camera.position), target(camera.target), upIn(camera.up);
    forward = (target - eye).normalized();
    if (forward.length() == 0.0)
        forward = rightHanded ? Vec3(0, 0, -1) : Vec3(0, 0, 1);
    // The cross product order follows the handedness so that right comes out the same to the
    // viewer: forward +z left-handed and forward -z right-handed both give +x for an up of +y.
    right = rightHanded ? forward.cross(upIn) : upIn.cross(forward);
    if (right.length() < 1e-12) {
        // The up vector runs along the view: take any perpendicular one.
        Vec3 other = std::fabs(forward.y) < 0.9 ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        right = rightHanded ? forward.cross(other) : other.cross(forward);
    }
    right = right.normalized();
    // Up is rebuilt from the other two axes, since the camera's own up vector need not be
    // perpendicular to the view.
    up = rightHanded ? right.cross(forward) : forward.cross(right);
}

Projector Projector::make(const SceneCamera& camera, bool rightHanded, int pixelWidth, int pixelHeight)
{
    Projector p;
    p.pixelWidth = pixelWidth > 0 ? pixelWidth : kDefaultWindowWidth;
    p.pixelHeight = pixelHeight > 0 ? pixelHeight : kDefaultWindowHeight;
    p.eye = Vec3(camera.position);
    p.target = Vec3(camera.target);
    cameraAxes(camera, rightHanded, p.right, p.up, p.forward);
    p.distance = (p.target - p.eye).length();
    // The distance is a divisor below, so it must not be zero.
    if (p.distance <= 0.0)
        p.distance = 1.0;
    double width = camera.width > 0.0 ? camera.width : 1.0;
    double height = camera.height > 0.0 ? camera.height : 1.0;
    double aspect = static_cast<double>(p.pixelWidth) / static_cast<double>(p.pixelHeight);
    // Except when stretched, the field is only ever widened, so all of the camera's field stays
    // visible. A 4 by 4 field on 640 by 480 pixels gets half sizes of about 2.67 and 2.
    if (camera.projection == SceneProjection::Stretched || width / height == aspect) {
        p.halfWidth = width / 2.0;
        p.halfHeight = height / 2.0;
    } else if (width / height < aspect) {
        p.halfWidth = height * aspect / 2.0;
        p.halfHeight = height / 2.0;
    } else {
        p.halfWidth = width / 2.0;
        p.halfHeight = width / aspect / 2.0;
    }
    p.perspective = camera.projection == SceneProjection::Perspective;

    // Rows of the world-to-window matrix, in the row-vector convention: the
    // column j of m holds output component j.
    Matrix& m = p.worldToWindow;
    const Vec3 &r = p.right, &u = p.up, &f = p.forward;
    double D = p.distance;
    double ax[3] = { r.x / p.halfWidth, r.y / p.halfWidth, r.z / p.halfWidth };
    double ay[3] = { u.x / p.halfHeight, u.y / p.halfHeight, u.z / p.halfHeight };
    double af[3] = { f.x / D, f.y / D, f.z / D };
    // Eye and target differ only along forward, so they have the same offset along right and up,
    // and this serves both projections.
    double bx = -p.target.dot(r) / p.halfWidth;
    double by = -p.target.dot(u) / p.halfHeight;
    double bf = -p.eye.dot(f) / D; // d / D = p . af + bf
    for (int i = 0; i < 3; ++i) {
        m.m[i * 4 + 0] = ax[i];
        m.m[i * 4 + 1] = ay[i];
    }
    m.m[12] = bx;
    m.m[13] = by;
    if (!p.perspective) {
        // z = d / D - 1, w = 1.
        for (int i = 0; i < 3; ++i) {
            m.m[i * 4 + 2] = af[i];
            m.m[i * 4 + 3] = 0.0;
        }
        m.m[14] = bf - 1.0;
        m.m[15] = 1.0;
    } else {
        // w = d / D, z = w - 1 so that z / w = 1 - D / d.
        for (int i = 0; i < 3; ++i) {
            // At d = 2D, w is 2 and z is 1, so z / w is 0.5. Points at or behind the eye have w <=
            // 0.
            m.m[i * 4 + 2] = af[i];
            m.m[i * 4 + 3] = af[i];
        }
        m.m[14] = bf - 1.0;
        m.m[15] = bf;
    }
    m.inverse(p.windowToWorld);
    Matrix& px = p.windowToPixels;
    // Scaling comes first, with y flipped, then the shift: at 640 by 480, window (-1, 1) goes to
    // (-320, -240) and then to pixel (0, 0).
    px = Matrix::scaling(p.pixelWidth / 2.0, -p.pixelHeight / 2.0, 1.0)
        * Matrix::translation(p.pixelWidth / 2.0, p.pixelHeight / 2.0, 0.0);
    px.inverse(p.pixelsToWindow);
    return p;
}

bool circleThrough(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& center, Vec3& normal, double& radius)
{
    Vec3 ab = b - a, ac = c - a;
    Vec3 n = ab.cross(ac);
    double n2 = n.dot(n);
    double scale = ab.dot(ab) * ac.dot(ac);
    // n2 / scale is the squared sine of the angle at a, so the limit does not depend on the size
    // of the figure. The outputs stay unset on failure.
    if (n2 <= 1e-18 * scale || n2 == 0.0)
        return false;
    // For a = (0,0,0), b = (2,0,0), c = (0,2,0), n2 is 16 and the sum is (32,32,0), which over 32
    // gives the centre (1,1,0).
    center = a + (n.cross(ab) * ac.dot(ac) + ac.cross(n) * ab.dot(ab)) * (1.0 / (2.0 * n2));
    normal = n.normalized();
    radius = (a - center).length();
    return true;
}

void sampleArc(
    const Vec3& a, const Vec3& b, const Vec3& c, bool fullCircle, int segments, std::vector<Vec3>& out)
{
    Vec3 center, normal;
    double radius;
    if (segments < 2)
        segments = 2;
    if (!circleThrough(a, b, c, center, normal, radius)) {
        // Points are appended to out, and here only three are, so callers cannot count on segments
        // + 1.
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
        return;
    }
    Vec3 u = (a - center).normalized();
    Vec3 v = normal.cross(u);
    auto angleOf = [&](const Vec3& p) {
        Vec3 d = p - center;
        double t = std::atan2(d.dot(v), d.dot(u));
        return t < 0 ? t + 2.0 * 3.14159265358979323846 : t;
    };
    double sweep;
    if (fullCircle) {
        sweep = 2.0 * 3.14159265358979323846;
    } else {
        // Angles start at a and grow around the normal. In the example of circleThrough b is at 90
        // and c at 270 degrees, so the sweep is 270 and passes b.
        double tb = angleOf(b), tc = angleOf(c);
        sweep = tb <= tc ? tc : tc - 2.0 * 3.14159265358979323846;
    }
    for (int i = 0; i <= segments; ++i) {
        double t = sweep * i / segments;
        out.push_back(center + u * (radius * std::cos(t)) + v * (radius * std::sin(t)));
    }
}

} // namespace scene_detail
