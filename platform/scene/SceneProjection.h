// Camera projection of the scene kit (internal).
//
// Window coordinates run from -1 to 1 across the window, x to the right and y
// up; z is 0 on the plane of the camera target and grows away from the eye
// (d / D - 1 for parallel projections, 1 - D / d for perspective, d being the
// distance from the eye along the view direction and D the target's).
// Pixels run from 0 at the upper-left corner, x to the right and y down.
#pragma once

#include "platform/scene/SceneMath.h"
#include "platform/scene/SceneTypes.h"

#include <vector>

namespace scene_detail {

// Used where a segment has no window of its own yet.
constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;

struct Projector {
    Vec3 eye, target, right, up, forward;
    double distance = 1.0; // eye to target
    double halfWidth = 1.0; // half the field seen, fitted to the window
    double halfHeight = 1.0;
    bool perspective = false;
    int pixelWidth = kDefaultWindowWidth;
    int pixelHeight = kDefaultWindowHeight;
    Matrix worldToWindow;
    Matrix windowToWorld;
    Matrix windowToPixels;
    Matrix pixelsToWindow;

    static Projector make(const SceneCamera& camera, bool rightHanded, int pixelWidth, int pixelHeight);
};

// The camera's own axes: right, up and forward (eye to target) unit vectors.
void cameraAxes(const SceneCamera& camera, bool rightHanded, Vec3& right, Vec3& up, Vec3& forward);

// The circle through three points; false when they lie on one line.
bool circleThrough(const Vec3& a, const Vec3& b, const Vec3& c, Vec3& center, Vec3& normal, double& radius);
// Points along an arc from a through b to c (or the whole circle through the
// three), segments + 1 points; the three points themselves when collinear.
void sampleArc(
    const Vec3& a, const Vec3& b, const Vec3& c, bool fullCircle, int segments, std::vector<Vec3>& out);

} // namespace scene_detail
