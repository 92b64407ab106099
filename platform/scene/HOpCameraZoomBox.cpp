/*
 * Turns the rectangle dragged through the base class into a new camera for the scene. On release
 * the base ends the drag first; the rectangle's middle and edge midpoints are then converted from
 * window to world, and the distances between them become the field.
 */
#include "platform/scene/HOpCameraZoomBox.h"

#include "platform/scene/HBaseView.h"
#include "platform/scene/HUtility.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneSegments.h"

#include <cmath>

HOpCameraZoomBox::HOpCameraZoomBox(HBaseView* view, int doRepeat, int doCapture)
    : HOpConstructRectangle(view, doRepeat, doCapture, false)
{
}

HBaseOperator* HOpCameraZoomBox::Clone()
{
    return new HOpCameraZoomBox(view_, doRepeat_, doCapture_);
}

const char* HOpCameraZoomBox::GetName()
{
    return "Camera Zoom Box";
}

int HOpCameraZoomBox::OnLButtonUp(HEventInfo& event)
{
    int result = HOpConstructRectangle::OnLButtonUp(event);
    if (result != HOperatorReady || !view_)
        return result;
    if (!rectangleTaken_)
        return HOperatorCancel;
    HPoint a = corners_[0], b = corners_[1];
    HUtility::Order(&a, &b);
    SceneKey scene = view_->GetSceneKey();
    auto toWorld = [&](double x, double y, double out[3]) {
        double in[3] = { x, y, 0.0 };
        return scene_compute_coordinates_by_key(scene, "local window", in, "world", out);
    };
    // Corners (-0.5, -0.2) and (0.1, 0.4) give the middle (-0.2, 0.1); left and right are then
    // taken at y 0.1, bottom and top at x -0.2.
    double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
    double centre[3], left[3], right[3], bottom[3], top[3];
    if (!toWorld(cx, cy, centre) || !toWorld(a.x, cy, left) || !toWorld(b.x, cy, right)
        || !toWorld(cx, a.y, bottom) || !toWorld(cx, b.y, top))
        return HOperatorReady;
    // Full distances are needed because, with a turned camera, the window's axes need not follow
    // those of the world.
    auto dist = [](const double* p, const double* q) {
        return std::sqrt(
            (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    double width = dist(left, right), height = dist(bottom, top);
    SceneCamera camera;
    // A drag straight across counts as a rectangle in the base but has zero height, so it ends
    // here with the camera unchanged.
    if (!scene_show_camera_by_key(scene, &camera) || width <= 0.0 || height <= 0.0)
        return HOperatorReady;
    SceneCamera next = camera;
    for (int i = 0; i < 3; ++i) {
        next.target[i] = centre[i];
        // Moving the position by the same offset as the target keeps the viewing direction and
        // distance.
        next.position[i] = centre[i] + (camera.position[i] - camera.target[i]);
    }
    next.width = width;
    next.height = height;
    HUtility::SmoothTransition(camera, next, view_);
    view_->Update();
    return HOperatorReady;
}
