/*
 * Turns left-button drags into changes of the scene camera. A press records where the drag began
 * and sets started_; orbit, pan and zoom then edit the camera on each move, inside the view's
 * scene segment, and redraw. The zoom window only draws a rubber band while moving and works out
 * its new camera at the release. Moves and releases that come without a press, or without a view,
 * go to the base operator. Each segment that opens must be closed again on every path, and one
 * that fails to open must not be closed.
 */
#include "mapview/NDCCameraOperators.h"

#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/HBaseModel.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HUtility.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The cast is not checked at run time, so these operators must be given a view that really is a
// CNDCView.
CNDCView* cameraMapView(HBaseView* view)
{
    return static_cast<CNDCView*>(view);
}

void makeModelSelectable(HBaseView* view)
{
    if (view == nullptr || view->GetModel() == nullptr)
        return;
    if (scene_open_segment_by_key(view->GetModel()->GetModelKey()) != kSceneNoKey) {
        scene_set_selectability("geometry=on");
        scene_close_segment();
    }
}

// Pan and zoom call this at the press and the zoom window at the release, in each case before the
// camera is changed.
void saveCamera()
{
    if (CKestrelwickApp* app = GetApp())
        app->GetMainFrame()->GetProjectView()->SaveOrRestoreCamera(1);
}

void flushGeometry(SceneKey segment)
{
    if (scene_open_segment_by_key(segment) == kSceneNoKey)
        return;
    dp_flush_contents(".", "geometry");
    scene_close_segment();
}

} // namespace

// Inside the unit circle the point is lifted onto the sphere: (0.6, 0) gives (0.6, 0, 0.8).
// Outside, it is pulled back to the rim with z = 0, so (3, 4) gives (0.6, 0.8, 0); this also keeps
// the root's argument from going negative there.
HPoint NDCTrackballPoint(float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    if (r > 1.0f)
        return HPoint(x / r, y / r, 0.0f);
    return HPoint(x, y, std::sqrt(1.0f - x * x - y * y));
}

// ---- orbit ---------------------------------------------------------------------------------

CNDCOpOrbit::CNDCOpOrbit(HBaseView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    makeModelSelectable(view);
}

// The copy takes over only the view and the two flags; locks, angles and showBoundingBox start at
// their defaults. The caller receives a newly allocated object.
HBaseOperator* CNDCOpOrbit::Clone()
{
    return new CNDCOpOrbit(view_, doRepeat_, doCapture_);
}

const char* CNDCOpOrbit::GetName()
{
    return "Orbit Camera";
}

int CNDCOpOrbit::OnLButtonDown(HEventInfo& event)
{
    started_ = true;
    // The box goes into the construction segment, emptied first so that only one box is there; the
    // release empties it again. If the bounds cannot be computed, the segment is not opened and
    // the orbit goes on without a box.
    if (showBoundingBox && view_ != nullptr && view_->GetModel() != nullptr) {
        double min[3], max[3];
        if (scene_compute_bounding_box_by_key(view_->GetModel()->GetModelKey(), min, max)
            && scene_open_segment_by_key(view_->GetConstructionKey()) != kSceneNoKey) {
            dp_flush_contents(".", "geometry");
            const HPoint lo(static_cast<float>(min[0]), static_cast<float>(min[1]), static_cast<float>(min[2]));
            const HPoint hi(static_cast<float>(max[0]), static_cast<float>(max[1]), static_cast<float>(max[2]));
            HUtility::InsertBox(&lo, &hi);
            scene_close_segment();
            cameraMapView(view_)->Update(0);
        }
    }
    // Sets the starting point for the first move, which measures its step from here.
    m_previousRaw = event.GetMouseWindowPos();
    m_previousSphere = NDCTrackballPoint(m_previousRaw.x, m_previousRaw.y);
    return HOperatorNotHandled;
}

int CNDCOpOrbit::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonDownAndMove(event);
    view_->SetViewMode(1);
    const HPoint raw = event.GetMouseWindowPos();
    const HPoint sphere = NDCTrackballPoint(raw.x, raw.y);
    const HPoint& p = m_previousSphere;
    // The cross product of the previous and current sphere points is the axis of the turn. It is
    // zero when both points are the same; the test below then skips the turn and with it a
    // division by zero.
    double axis[3] = { p.y * sphere.z - p.z * sphere.y, p.z * sphere.x - p.x * sphere.z,
        p.x * sphere.y - p.y * sphere.x };
    const double dx = raw.x - m_previousRaw.x;
    const double dy = raw.y - m_previousRaw.y;
    const double f = 90.0 * std::sqrt(dx * dx + dy * dy);
    if (axis[0] != 0.0 || axis[1] != 0.0 || axis[2] != 0.0) {
        if (view_->GetHandedness() == 1) {
            axis[1] = -axis[1];
            axis[2] = -axis[2];
        }
        const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double& a : axis)
            a /= n;
        // Each row is the unit axis with one component dropped, so d is 1 minus that component
        // squared. For the axis (1, 0, 0), d is 0 for the first row and the turn is acos(0) =
        // 1.571; the other rows give 1 and no turn. With a mouse step of 0.1, f is 9 and the first
        // angle becomes about 14.1. Components below about 0.03 fall within the 0.999 limit and
        // count as no turn.
        const double partials[3][3] = { { 0, axis[1], axis[2] }, { axis[0], 0, axis[2] }, { axis[0], axis[1], 0 } };
        double turn[3];
        for (int i = 0; i < 3; ++i) {
            const double d = axis[0] * partials[i][0] + axis[1] * partials[i][1] + axis[2] * partials[i][2];
            turn[i] = (std::fabs(d) > 1.001 || std::fabs(d) < 0.999) ? std::acos(std::fmin(1.0, std::fmax(-1.0, d)))
                                                                      : 0.0;
        }
        // acos gives no negative values, so the sign of each axis component is put back here,
        // reversed for the second and third.
        angles[0] = static_cast<float>((axis[0] >= 0 ? turn[0] : -turn[0]) * f);
        angles[1] = static_cast<float>((axis[1] >= 0 ? -turn[1] : turn[1]) * f);
        angles[2] = static_cast<float>((axis[2] >= 0 ? -turn[2] : turn[2]) * f);
        if (scene_open_segment_by_key(view_->GetSceneKey()) != kSceneNoKey) {
            // Locks and angles are not numbered alike: locks[0] holds back angles[1], locks[2]
            // holds back angles[0] and locks[1] holds back angles[2].
            if (!locks[0])
                scene_orbit_camera(angles[1], 0.0);
            if (!locks[2])
                scene_orbit_camera(0.0, angles[0]);
            if (!locks[1])
                scene_roll_camera(angles[2]);
            scene_close_segment();
        }
        view_->CameraPositionChanged(false, false);
    }
    // The orbit goes step by step, so the reference point moves along with the mouse, unlike in
    // pan and zoom, which keep the point of the press.
    m_previousSphere = sphere;
    m_previousRaw = raw;
    cameraMapView(view_)->Update(0);
    return HOperatorNotHandled;
}

int CNDCOpOrbit::OnLButtonUp(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonUp(event);
    started_ = false;
    if (showBoundingBox) {
        flushGeometry(view_->GetConstructionKey());
        cameraMapView(view_)->Update(0);
    }
    view_->CameraPositionChanged(true, true);
    return HOperatorReady;
}

// ---- pan -------------------------------------------------------------------------------------

CNDCOpPan::CNDCOpPan(HBaseView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    makeModelSelectable(view);
}

HBaseOperator* CNDCOpPan::Clone()
{
    return new CNDCOpPan(view_, doRepeat_, doCapture_);
}

const char* CNDCOpPan::GetName()
{
    return "Realtime 2D Camera Pan";
}

int CNDCOpPan::OnLButtonDown(HEventInfo& event)
{
    saveCamera();
    started_ = true;
    firstPoint_ = newPoint_ = event.GetMouseWorldPos();
    return HOperatorNotHandled;
}

int CNDCOpPan::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonDownAndMove(event);
    newPoint_ = event.GetMouseWorldPos();
    // The world vector from the pressed point to the point now under the mouse. Taking it off both
    // target and position brings the pressed point back under the mouse and leaves the viewing
    // direction and distance as they were.
    const double delta[3] = { static_cast<double>(newPoint_.x) - firstPoint_.x,
        static_cast<double>(newPoint_.y) - firstPoint_.y, static_cast<double>(newPoint_.z) - firstPoint_.z };
    if (scene_open_segment_by_key(view_->GetSceneKey()) != kSceneNoKey) {
        SceneCamera camera;
        scene_show_camera(&camera);
        for (int i = 0; i < 3; ++i) {
            camera.target[i] -= delta[i];
            camera.position[i] -= delta[i];
        }
        scene_set_camera_target(camera.target[0], camera.target[1], camera.target[2]);
        scene_set_camera_position(camera.position[0], camera.position[1], camera.position[2]);
        scene_close_segment();
    }
    view_->CameraPositionChanged(false, false);
    cameraMapView(view_)->Update(0);
    return HOperatorNotHandled;
}

int CNDCOpPan::OnLButtonUp(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonUp(event);
    started_ = false;
    view_->CameraPositionChanged(true, true);
    cameraMapView(view_)->Update(0);
    return HOperatorReady;
}

// ---- zoom ------------------------------------------------------------------------------------

CNDCOpZoom::CNDCOpZoom(HBaseView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    makeModelSelectable(view);
}

HBaseOperator* CNDCOpZoom::Clone()
{
    return new CNDCOpZoom(view_, doRepeat_, doCapture_);
}

const char* CNDCOpZoom::GetName()
{
    return "Realtime Zoom";
}

int CNDCOpZoom::OnLButtonDown(HEventInfo& event)
{
    saveCamera();
    started_ = true;
    firstPoint_ = newPoint_ = event.GetMouseWindowPos();
    SceneCamera camera;
    // Keeps the camera as it was at the press: the target, the distance, the unit vector from
    // target to position, and the field. When position and target coincide, the vector stays zero
    // instead of being divided by zero.
    if (view_ != nullptr && scene_show_camera_by_key(view_->GetSceneKey(), &camera)) {
        double d = 0.0;
        for (int i = 0; i < 3; ++i) {
            m_startTarget[i] = camera.target[i];
            m_unit[i] = camera.position[i] - camera.target[i];
            d += m_unit[i] * m_unit[i];
        }
        d = std::sqrt(d);
        m_startDistance = d;
        if (d > 0.0)
            for (double& u : m_unit)
                u /= d;
        m_startWidth = camera.width;
        m_startHeight = camera.height;
    }
    return HOperatorNotHandled;
}

int CNDCOpZoom::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonDownAndMove(event);
    newPoint_ = event.GetMouseWindowPos();
    // The change of window y since the press; field and distance are both scaled by 1 - d. A d of
    // 0.5 halves them and zooms in, a d of -1 doubles them.
    const double d = static_cast<double>(newPoint_.y) - firstPoint_.y;
    if (scene_open_segment_by_key(view_->GetSceneKey()) == kSceneNoKey)
        return HOperatorNotHandled;
    SceneCamera camera;
    scene_show_camera(&camera);
    // While the current field is below 0.01 in either direction, the camera is left alone and
    // nothing is redrawn.
    if (camera.width >= 0.01 && camera.height >= 0.01) {
        const double gap = std::sqrt(std::pow(camera.position[0] - camera.target[0], 2)
            + std::pow(camera.position[1] - camera.target[1], 2) + std::pow(camera.position[2] - camera.target[2], 2));
        // Every step is measured from the press, so dragging back restores
        // the view the drag began with.
        if (gap > 1e-7 && d < 0.99)
            scene_set_camera_position(m_startTarget[0] + m_unit[0] * m_startDistance * (1.0 - d),
                m_startTarget[1] + m_unit[1] * m_startDistance * (1.0 - d),
                m_startTarget[2] + m_unit[2] * m_startDistance * (1.0 - d));
        // The window is 2 high in these units, so d can pass 1 and would make the field zero or
        // negative. Beyond 0.99 the last field stays, so one drag narrows it to no less than a
        // hundredth of its starting size.
        if (d <= 0.99)
            scene_set_camera_field(m_startWidth * (1.0 - d), m_startHeight * (1.0 - d));
        scene_close_segment();
        view_->CameraPositionChanged(false, false);
        cameraMapView(view_)->Update(1);
        return HOperatorNotHandled;
    }
    scene_close_segment();
    return HOperatorNotHandled;
}

int CNDCOpZoom::OnLButtonUp(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonUp(event);
    started_ = false;
    view_->CameraPositionChanged(true, true);
    cameraMapView(view_)->Update(1);
    return HOperatorReady;
}

// ---- zoom window -------------------------------------------------------------------------------

CNDCOpZoomWindow::CNDCOpZoomWindow(HBaseView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
    makeModelSelectable(view);
    // The release picks by area in the scene, so the scene segment is made selectable as well as
    // the model.
    if (view != nullptr && scene_open_segment_by_key(view->GetSceneKey()) != kSceneNoKey) {
        scene_set_selectability("on");
        scene_close_segment();
    }
}

HBaseOperator* CNDCOpZoomWindow::Clone()
{
    return new CNDCOpZoomWindow(view_, doRepeat_, doCapture_);
}

const char* CNDCOpZoomWindow::GetName()
{
    return "Zoom Window";
}

int CNDCOpZoomWindow::OnLButtonDblClk(HEventInfo& event)
{
    return HBaseOperator::OnLButtonDblClk(event);
}

int CNDCOpZoomWindow::OnLButtonDown(HEventInfo& event)
{
    // A further press while the operation is still going on moves the first corner without
    // starting afresh.
    firstPoint_ = event.GetMouseWindowPos();
    if (!started_) {
        started_ = true;
        m_boxTaken = false;
    }
    return HOperatorNotHandled;
}

int CNDCOpZoomWindow::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonDownAndMove(event);
    newPoint_ = event.GetMouseWindowPos();
    if (scene_open_segment_by_key(view_->GetWindowspaceKey()) != kSceneNoKey) {
        // Emptying the segment before each insert leaves only the newest rectangle, with its
        // marker halfway between the corners.
        dp_flush_contents(".", "geometry");
        HUtility::InsertRectangle(".", firstPoint_.x, firstPoint_.y, newPoint_.x, newPoint_.y);
        if (showCentreMarker) {
            scene_insert_marker((firstPoint_.x + newPoint_.x) / 2.0, (firstPoint_.y + newPoint_.y) / 2.0, 0.0);
            scene_set_visibility("markers = on");
        }
        scene_close_segment();
    }
    cameraMapView(view_)->Update(1);
    return HOperatorNotHandled;
}

// Removes the rubber band, picks what lies in the box, and centres the camera on the first hit
// with a field taken from the box. The box only sets the size: the new centre is the hit's x and
// y, not the middle of the box. With no hit the camera stays as it was, but the operation still
// ends with a redraw.
int CNDCOpZoomWindow::OnLButtonUp(HEventInfo& event)
{
    if (!started_ || view_ == nullptr)
        return HBaseOperator::OnLButtonUp(event);
    saveCamera();
    newPoint_ = event.GetMouseWindowPos();
    // Only a release at exactly the pressed point cancels; a box with no width but some height
    // goes on.
    if (newPoint_.x == firstPoint_.x && newPoint_.y == firstPoint_.y) {
        started_ = false;
        return HOperatorCancel;
    }
    m_corners[0] = firstPoint_;
    m_corners[1] = newPoint_;
    m_boxTaken = true;
    if (scene_open_segment_by_key(view_->GetWindowspaceKey()) != kSceneNoKey) {
        dp_flush_contents(".", "geometry");
        scene_unset_one_visibility("markers");
        scene_close_segment();
    }
    // The ratio falls back to 1 if it cannot be read or parsed, or is not positive, because it is
    // used as a divisor below.
    float aspect = 1.0f;
    std::string info;
    if (!scene_show_device_info(scene_show_segment_name(view_->GetViewKey()).c_str(), "window aspect ratio", &info)
        || std::sscanf(info.c_str(), "%f", &aspect) != 1 || !(aspect > 0.0f))
        aspect = 1.0f;
    SceneCamera before;
    scene_show_camera_by_key(view_->GetSceneKey(), &before);
    HUtility::Order(&m_corners[0], &m_corners[1]);

    CNDCView* view = cameraMapView(view_);
    // A selection already under way ends the operation here, so a second one is not started inside
    // it.
    if (view->GetSelecting() == 1) {
        started_ = false;
        return HOperatorReady;
    }
    int found = 0;
    double position[3] = { 0, 0, 0 };
    if (scene_open_segment_by_key(view_->GetSceneKey()) != kSceneNoKey) {
        // Geometry is made selectable just for this pick. Afterwards the segment gets its own
        // former setting back, or has the setting removed if it had none.
        std::string kept;
        const bool hadLocal = scene_show_selectability(&kept);
        scene_set_selectability("geometry=on");
        view->SetSelecting(1);
        found = scene_compute_selection_by_area(
            view_->GetViewKey(), m_corners[0].x, m_corners[1].x, m_corners[0].y, m_corners[1].y);
        double window[3];
        if (found > 0)
            scene_show_selection_position(0, window, position);
        view->SetSelecting(0);
        if (hadLocal) {
            scene_unset_selectability();
            scene_set_selectability(kept.c_str());
        } else {
            scene_unset_selectability();
        }
        scene_close_segment();
    }
    if (found > 0) {
        const double* t = before.target;
        const double* p = before.position;
        double dir[3] = { p[0] - t[0], p[1] - t[1], p[2] - t[2] };
        // Looking straight down leaves no horizontal direction to back away along, so +y is taken.
        // This also covers a position equal to the target, where the length below would be zero.
        if (dir[0] == 0.0 && dir[1] == 0.0)
            dir[0] = 0.0, dir[1] = 1.0, dir[2] = 0.0;
        const double n = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double& v : dir)
            v /= n;
        double a[3] = { m_corners[0].x, m_corners[0].y, 0.0 }, b[3] = { m_corners[1].x, m_corners[1].y, 0.0 };
        double wa[3] = { 0, 0, 0 }, wb[3] = { 0, 0, 0 };
        scene_compute_coordinates_by_key(view_->GetSceneKey(), "local window", a, "world", wa);
        scene_compute_coordinates_by_key(view_->GetSceneKey(), "local window", b, "world", wb);
        // The horizontal diagonal of the box in world units, kept at 0.01 or more because the
        // camera's distance is derived from it.
        const double c = std::fmax(std::hypot(wb[0] - wa[0], wb[1] - wa[1]), 0.01);
        SceneCamera after = before;
        after.target[0] = position[0];
        after.target[1] = position[1];
        after.target[2] = t[2];
        // The camera keeps its height unless it is level with the target. Then it goes to 2.5
        // times the target's height, or, for a target at 0, to 2.5 times the diagonal: 50 for a
        // diagonal of 20.
        double z = p[2];
        if (p[2] == t[2])
            z = t[2] != 0.0 ? t[2] * 2.5 : c * 2.5;
        // An orthographic camera is put straight above the hit. Otherwise it backs away by 2.5
        // diagonals along the old direction: with a diagonal of 20 and the direction (0, 1, 0), by
        // 50 in y.
        if (before.projection == SceneProjection::Orthographic) {
            after.position[0] = position[0];
            after.position[1] = position[1];
        } else {
            after.position[0] = position[0] + 2.5 * c * dir[0];
            after.position[1] = position[1] + 2.5 * c * dir[1];
        }
        after.position[2] = z;
        const double dx = std::fabs(wb[0] - wa[0]);
        const double dy = std::fabs(wb[1] - wa[1]);
        if (aspect > 1.0f) {
            after.width = dx > dy ? dx : aspect * dy;
            after.height = dx > dy ? dx / aspect : dy;
        } else {
            after.width = dx > dy ? dx : dy / aspect;
            after.height = dx > dy ? aspect * dx : dy;
        }
        // Either side of the box alone gives both field sizes, so they are zero only if both sides
        // are; the camera is then left unchanged.
        if (after.width > 0.0 && after.height > 0.0) {
            if (view_->GetSmoothTransition()) {
                HUtility::SmoothTransition(before, after, view_);
            } else if (scene_open_segment_by_key(view_->GetSceneKey()) != kSceneNoKey) {
                scene_set_camera(after);
                scene_close_segment();
            }
        }
    }
    m_boxTaken = false;
    started_ = false;
    view->DrawNavigationArrow(1, 0, 0, 0, 0, 0);
    view->Update(1);
    return HOperatorReady;
}
