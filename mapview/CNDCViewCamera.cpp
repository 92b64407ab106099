// The map view's camera: fitting, zooming, panning, orbiting and centring,
// the fixed view directions, the map's orientation and the navigation
// display (the current position as an arrow, with a dotted line to the
// occupied station).
#include "mapview/CNDCView.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCModel.h"
#include "mapview/NDCViewCollection.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "platform/base/NumberText.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Degrees in one radian: dividing degrees by it gives radians for sin and cos, so 90 becomes about
// 1.5708.
constexpr double kDegrees = 57.29577951308232;

double length3(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The unit vector from a camera's target to its position; straight up when
// the two coincide.
void targetToEye(const SceneCamera& camera, double u[3])
{
    for (int i = 0; i < 3; ++i)
        u[i] = camera.position[i] - camera.target[i];
    const double d = length3(u);
    // Two coinciding points would otherwise cause a division by zero, and the callers use the
    // result as a direction without a further test.
    if (d > 0.0) {
        for (int i = 0; i < 3; ++i)
            u[i] /= d;
    } else {
        u[0] = u[1] = 0.0;
        u[2] = 1.0;
    }
}

// False for the marker of a missing coordinate as well as for NaN and infinity, so a value that
// passes can go into arithmetic.
bool given(double v)
{
    return v != cogo_no_value && std::isfinite(v);
}

// The box of one segment's tree, grown into (min, max).
bool growByBox(SceneKey key, double min[3], double max[3], bool any)
{
    // Returns the new value of "any", so calls can be chained. A missing key, a failed box or a
    // box with a non-finite corner leaves min, max and "any" as they were.
    double lo[3], hi[3];
    if (key == kSceneNoKey || !scene_compute_bounding_box_by_key(key, lo, hi))
        return any;
    // Both corners are tested in full before min or max is written, so a bad box cannot leave them
    // half grown.
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i]))
            return any;
    }
    for (int i = 0; i < 3; ++i) {
        // The first box replaces the start values instead of joining them. A lone box from 100 to
        // 120 gives 100 to 120; merged with the zeros it would give 0 to 120 and pull the origin
        // into the fit. The inner min and max accept corners in either order.
        min[i] = any ? std::min(min[i], std::min(lo[i], hi[i])) : std::min(lo[i], hi[i]);
        max[i] = any ? std::max(max[i], std::max(lo[i], hi[i])) : std::max(lo[i], hi[i]);
    }
    return true;
}

// For these types DrawNavigationArrow leaves out the dotted line to the station.
bool isGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// With these types a standing arrow is turned towards the occupied station.
bool isTotalStationType(int type)
{
    return type == 2 || type == 3;
}

// The occupied station of the current setup, or none.
cogo_point_rec* stationCoords()
{
    // Each step of the chain may be missing, for instance with no current setup, and the result is
    // then null, which callers must test.
    CKestrelwickApp* app = GetApp();
    CSetupManager* setups = app != nullptr ? app->GetSetupManager() : nullptr;
    CT2Setup* setup = setups != nullptr ? setups->GetCurrentSetup() : nullptr;
    return setup != nullptr ? setup->GetStationCoords() : nullptr;
}

} // namespace

// Width divided by height. A failed query, unreadable text, or a zero, negative or non-finite
// number gives 1, so callers can divide by the result without a test.
double CNDCView::GetWindowAspect() const
{
    std::string value;
    const std::string path = scene_show_segment_name(GetViewKey());
    float aspect = 1.0f;
    if (!scene_show_device_info(path.c_str(), "window aspect ratio", &value)
        || std::sscanf(value.c_str(), "%f", &aspect) != 1 || !(aspect > 0.0f) || !std::isfinite(aspect))
        aspect = 1.0f;
    return aspect;
}

// ---- fitting ---------------------------------------------------------------------------------

void CNDCView::FitCamera(HPoint* centre)
{
    // Collects one box in scene coordinates from the model, the work area and the layers, adds a
    // margin and moves the camera so that the box fills the window. The direction of view, the up
    // vector and the projection are kept. With nothing to show, both the camera and "centre" stay
    // untouched.
    const double aspect = GetWindowAspect();
    double min[3] = { 0, 0, 0 }, max[3] = { 0, 0, 0 };
    // What the map shows: the model and the work area (the overlay in "hud"
    // is in window units and does not count).
    // The navigation arrow is a unit shape scaled to the window and does
    // not count either.
    bool any = growByBox(m_modelSegmentKey, min, max, false);
    // A part that is not found leaves the key at kSceneNoKey, and growByBox then passes over it.
    for (const char* part : { "workarea/markers", "workarea/constructionlines", "workarea/sketch" }) {
        SceneKey key = kSceneNoKey;
        if (scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
            key = scene_find_segment(part);
            scene_close_segment();
        }
        any = growByBox(key, min, max, any);
    }

    // The layers' extents join the points' box: they always hold the setup
    // line and the navigation target, which alone would hide the points.
    LayerExtents layers {};
    CLayerManagerDlg::GetLayerExtents(&layers);
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (layers.valid && model != nullptr && std::isfinite(layers.minEast) && std::isfinite(layers.maxEast)
        && std::isfinite(layers.minNorth) && std::isfinite(layers.maxNorth)) {
        // The layers give their extents in east and north, while the box is in the model's local
        // coordinates, hence the conversion. The inner min and max put swapped limits in order.
        const double layerMin[2] = { model->ToLocalX(std::min(layers.minEast, layers.maxEast)),
            model->ToLocalY(std::min(layers.minNorth, layers.maxNorth)) };
        const double layerMax[2] = { model->ToLocalX(std::max(layers.minEast, layers.maxEast)),
            model->ToLocalY(std::max(layers.minNorth, layers.maxNorth)) };
        // Just x and y are joined, as the fit uses no heights: the centre below has z = 0.
        for (int i = 0; i < 2; ++i) {
            min[i] = any ? std::min(min[i], layerMin[i]) : layerMin[i];
            max[i] = any ? std::max(max[i], layerMax[i]) : layerMax[i];
        }
        any = true;
    }
    if (!any)
        return;

    double width = max[0] - min[0];
    double height = max[1] - min[1];
    // The margin is 5 percent of the size on each side, but 25 times the size when neither side
    // exceeds 2. A box 100 wide grows by 5 per side to 110; one 2 wide grows by 50 per side to
    // 102, so a few close points do not fill the window.
    const double f = (width <= 2.0 && height <= 2.0) ? 500.0 : 1.0;
    min[0] -= width * 0.05 * f;
    max[0] += width * 0.05 * f;
    min[1] -= height * 0.05 * f;
    max[1] += height * 0.05 * f;
    width = max[0] - min[0];
    height = max[1] - min[1];
    const double diagonal = std::hypot(width, height);
    const double c[3] = { (min[0] + max[0]) / 2.0, (min[1] + max[1]) / 2.0, 0.0 };

    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    SceneCamera camera;
    scene_show_camera(&camera);
    // The eye goes 2.5 diagonals from the centre along the present line of sight, so a tilted view
    // stays tilted.
    if (diagonal != 0.0) {
        double u[3];
        targetToEye(camera, u);
        for (int i = 0; i < 3; ++i) {
            camera.position[i] = c[i] + 2.5 * diagonal * u[i];
            camera.target[i] = c[i];
        }
        // The field takes the window's proportions, with the tighter side deciding. At aspect 2 a
        // box of 200 by 50 has ratio 4 and gets a field of 200 by 100; a box of 100 by 100 has
        // ratio 1 and also gets 200 by 100. A box without height gives an infinite ratio and takes
        // the first branch.
        if (width / height > aspect) {
            camera.width = width;
            camera.height = width / aspect;
        } else {
            camera.width = height * aspect;
            camera.height = height;
        }
    } else {
        // Everything on one spot: keep the field but look at the spot, so
        // that the map never shows an empty stretch beside the data.
        for (int i = 0; i < 3; ++i) {
            // Eye and target shift by the same amount, which keeps the distance and the direction
            // of view.
            camera.position[i] += c[i] - camera.target[i];
            camera.target[i] = c[i];
        }
    }
    scene_set_camera(camera);
    scene_close_segment();
    // Reached only once the camera has been set; the centre is in scene coordinates, not in east
    // and north.
    if (centre != nullptr)
        centre->Set(static_cast<float>(c[0]), static_cast<float>(c[1]), 0.0f);
}

void CNDCView::SetViewMode(int mode)
{
    // The base class goes first. Modes 0 and 2 count as plan views; the others switch off the
    // markers that use the plan-only style.
    HBaseView::SetViewMode(mode);
    // Points without elevation have no place in a 3D view.
    const bool plan = mode == 0 || mode == 2;
    if (scene_open_segment(kPlanOnlyStyle) != kSceneNoKey) {
        // Removing the setting, rather than switching markers on, lets the style fall back to
        // whatever visibility applies without it.
        if (plan)
            scene_unset_visibility();
        else
            scene_set_visibility("markers=off");
        scene_close_segment();
    }
}

// Works in two stages: FitCamera finds the target and a fitting distance, then the eye is moved to
// that same distance along the fixed direction of the mode. The fitted field stays.
void CNDCView::SetViewDirection(int mode)
{
    SetViewMode(mode);
    // Mode 1 changes the mode alone and keeps the present camera.
    if (mode == 1)
        return;
    FitCamera(nullptr);
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    SceneCamera camera;
    // This is the camera FitCamera has just left, so the distance taken from it matches the fitted
    // box.
    scene_show_camera(&camera);
    const double* t = camera.target;
    double offset[3] = { camera.position[0] - t[0], camera.position[1] - t[1], camera.position[2] - t[2] };
    const double d = length3(offset);
    // The sign turns the axis directions with the handedness of the scene: mode 2 looks from +z
    // when it is 1 and from -z otherwise. Mode 8 does not use it.
    const double s = GetHandedness() == 1 ? 1.0 : -1.0;
    double dir[3] = { 0, 0, 0 };
    double up[3] = { camera.up[0], camera.up[1], camera.up[2] };
    bool set = true;
    switch (mode) {
    case 2:
        dir[2] = s;
        up[0] = 0, up[1] = 1, up[2] = 0;
        break;
    case 3:
        dir[2] = -s;
        up[0] = 0, up[1] = 1, up[2] = 0;
        break;
    case 4:
        // Looking along y, the up vector has to leave that axis, so z points up here and in mode
        // 5.
        dir[1] = -s;
        up[0] = 0, up[1] = 0, up[2] = 1;
        break;
    case 5:
        dir[1] = s;
        up[0] = 0, up[1] = 0, up[2] = 1;
        break;
    case 6:
        dir[0] = s;
        up[0] = 0, up[1] = 1, up[2] = 0;
        break;
    case 7:
        dir[0] = -s;
        up[0] = 0, up[1] = 1, up[2] = 0;
        break;
    case 8:
        // 0.5774 is 1 divided by the square root of 3, which gives the diagonal direction a length
        // of 1 and so keeps the distance d.
        dir[0] = dir[1] = dir[2] = 0.5774;
        up[0] = 0, up[1] = 1, up[2] = 0;
        break;
    // Any other mode, 0 among them, keeps the camera as FitCamera left it; the light below is
    // still set.
    default:
        set = false;
        break;
    }
    if (set) {
        for (int i = 0; i < 3; ++i)
            camera.position[i] = t[i] + dir[i] * d;
        for (int i = 0; i < 3; ++i)
            camera.up[i] = up[i];
        scene_set_camera(camera);
    }
    scene_close_segment();
    // The pointer t refers to camera.target, which has not changed, so these differences give the
    // new offset from target to eye and the light follows the view.
    SetDefaultLightDirection(
        camera.position[0] - t[0], camera.position[1] - t[1], camera.position[2] - t[2]);
    CameraPositionChanged(true, false);
}

// Centres the view on one item and sizes the field to the diagonal of its box, keeping the
// direction of view except in mode 2. An item without a box changes nothing.
void CNDCView::ZoomToEntity(SceneKey key)
{
    double min[3], max[3];
    if (!scene_compute_bounding_box_by_key(key, min, max))
        return;
    // The box is in the item's own coordinates: through its segment to the
    // world, then into the scene's.
    const SceneKey segment = scene_show_key_type(key) == "segment" ? key : scene_show_owner(key);
    // A corner is replaced only when both conversions succeed; otherwise it keeps its own
    // coordinates.
    for (double* corner : { min, max }) {
        double world[3], object[3];
        if (scene_compute_coordinates_by_key(segment, "object", corner, "world", world)
            && scene_compute_coordinates_by_key(GetSceneKey(), "world", world, "object", object))
            std::copy(object, object + 3, corner);
    }
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    SceneCamera camera;
    scene_show_camera(&camera);
    const double c[3] = { (min[0] + max[0]) / 2.0, (min[1] + max[1]) / 2.0, (min[2] + max[2]) / 2.0 };
    // The conversion can swap the corners along an axis, so the absolute difference is taken.
    const double extent[3] = { std::fabs(max[0] - min[0]), std::fabs(max[1] - min[1]), std::fabs(max[2] - min[2]) };
    double size = length3(extent);
    // A single point has no size; the larger side of the present field then stands in, so that the
    // new field is not zero.
    if (size <= 0.0)
        size = std::max(camera.width, camera.height);
    // This vector runs from the eye to the item, opposite to targetToEye, which is why the eye is
    // placed by subtracting it.
    double u[3] = { c[0] - camera.position[0], c[1] - camera.position[1], c[2] - camera.position[2] };
    const double ul = length3(u);
    if (ul > 0.0)
        for (double& v : u)
            v /= ul;
    else
        u[0] = u[1] = 0.0, u[2] = -1.0;
    // In this mode the eye stands vertically over the item. If the old line of sight was level,
    // the rise would be 0 and eye and target would coincide, so 2.5 sizes are used instead.
    if (GetViewMode() == 2) {
        const double rise = std::fabs(size * u[2] * 2.5);
        camera.position[0] = c[0];
        camera.position[1] = c[1];
        camera.position[2] = c[2] + (rise > 0.0 ? rise : 2.5 * size);
    } else {
        for (int i = 0; i < 3; ++i)
            camera.position[i] = c[i] - 2.5 * size * u[i];
    }
    std::copy(c, c + 3, camera.target);
    // The field is square: a flat box of 3 by 4 has the diagonal 5 and gets a field of 5 by 5.
    camera.width = camera.height = size;
    scene_set_camera(camera);
    scene_close_segment();
    Update(0);
}

// Note the order of the arguments: both x limits, then both y limits. The margin is a fraction
// added on each side, so x from 0 to 100 with margin 0.1 shows -10 to 110. Without a segment the
// scene's own camera is set.
void CNDCView::ZoomToBox(double x1, double x2, double y1, double y2, SceneKey segment, double margin, int stretched)
{
    if (segment == kSceneNoKey)
        segment = GetSceneKey();
    const double dx = (x2 - x1) * margin;
    const double dy = (y2 - y1) * margin;
    if (scene_open_segment_by_key(segment) == kSceneNoKey)
        return;
    scene_set_camera_by_volume(stretched != 0 ? "stretched" : "orthographic", x1 - dx, x2 + dx, y1 - dy, y2 + dy);
    scene_close_segment();
}

// Centres the view on the middle of the line and sizes the field to how the line lies on the
// turned map, so a line across the window and one up the window both fit.
void CNDCView::ZoomToLine(const cogo_point_rec* first, const cogo_point_rec* second, double margin)
{
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (first == nullptr || second == nullptr || model == nullptr)
        return;
    // Copies are converted, as the callers' points are const and the length and azimuth below are
    // taken from the original coordinates.
    cogo_point_rec a = *first, b = *second;
    model->ToLocalPoint(&a);
    model->ToLocalPoint(&b);
    const double length = cogo_distance(first, second);
    const double azimuth = cogo_azimuth(second, first);
    const double aspect = GetWindowAspect();
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    SceneCamera camera;
    scene_show_camera(&camera);
    double u[3];
    targetToEye(camera, u);
    // The lower limit keeps a little distance in the eye's offset even when both points coincide.
    const double m = std::max(std::hypot(b.east - a.east, b.north - a.north), 0.00001);
    const double mid[2] = { (a.east + b.east) / 2.0, (a.north + b.north) / 2.0 };
    camera.target[0] = mid[0];
    camera.target[1] = mid[1];
    camera.target[2] = 0.0;
    camera.position[0] = mid[0] + 2.5 * m * u[0];
    camera.position[1] = mid[1] + 2.5 * m * u[1];
    const double oriented = GetApp() != nullptr ? GetApp()->GetCoordinatesOriented() : 0;
    // The angle between the line and the map's up direction, in radians. Which end the azimuth
    // starts from does not matter: half a turn changes just the signs, and these are dropped
    // below.
    const double turn = (azimuth - (m_mapOrientation - oriented)) / kDegrees;
    // Here w is the line's extent up the window and v its extent across. With length 100, margin
    // 0.1 and aspect 2, a line straight up gives w = 100 and a field of 220 by 110; a line
    // straight across gives v = 100 and a field of 110 by 55.
    const double w = std::fabs(std::cos(turn) * length);
    const double v = std::fabs(std::sin(turn) * length);
    if (w * aspect >= v) {
        const double wm = w * (1.0 + margin);
        camera.width = aspect * wm;
        camera.height = wm;
    } else {
        const double vm = v * (1.0 + margin);
        camera.width = vm;
        camera.height = vm / aspect;
    }
    // Two points on one spot give a field of zero, and the camera then stays as it was.
    if (camera.width > 0.0 && camera.height > 0.0)
        scene_set_camera(camera);
    scene_close_segment();
}

// Sets a perspective view from "eye" towards the middle between the two points, with "height" as
// the vertical extent to show above them. The scene camera is replaced as a whole, not adjusted.
void CNDCView::ViewFromPoint(
    const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* eye, double height)
{
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (first == nullptr || second == nullptr || eye == nullptr || model == nullptr)
        return;
    cogo_point_rec a = *first, b = *second, e = *eye;
    model->ToLocalPoint(&a);
    model->ToLocalPoint(&b);
    model->ToLocalPoint(&e);
    const double d13 = std::hypot(a.east - e.east, a.north - e.north);
    const double d23 = std::hypot(b.east - e.east, b.north - e.north);
    // The ratio of the farther to the nearer distance, at least 1, widens the field when the eye
    // is closer to one point. Distances of 10 and 20 give 0.5, turned over to 2.
    double r = d23 > 0.0 ? d13 / d23 : 1.0;
    if (r < 1.0 && r > 0.0)
        r = 1.0 / r;
    // An eye directly over one of the points gives no usable ratio, so the field is not widened.
    if (!(r > 0.0) || !std::isfinite(r))
        r = 1.0;
    SceneCamera camera;
    camera.target[0] = (a.east + b.east) / 2.0;
    camera.target[1] = (a.north + b.north) / 2.0;
    // Half of "height" above the mean elevation, so the shown band starts at the points' own
    // level.
    camera.target[2] = (a.elevation + b.elevation) / 2.0 + height / 2.0;
    const double span = std::hypot(b.east - a.east, b.north - a.north);
    // A tenth is added for a margin: with a span of 10, a height of 3 and a ratio of 2 the field
    // is 22 by 6.6.
    camera.width = span * 1.1 * r;
    camera.height = height * 1.1 * r;
    // The eye stands over the viewing point at the target's height: a level
    // line of sight, as a person at that point would see the two points.
    camera.position[0] = e.east;
    camera.position[1] = e.north;
    camera.position[2] = camera.target[2];
    camera.up[0] = camera.up[1] = 0.0;
    camera.up[2] = 1.0;
    camera.projection = SceneProjection::Perspective;
    // Without a field, or with the eye at the target, there is no view to set. Written as negated
    // comparisons, the tests catch NaN too. They come before the segment is opened, so nothing is
    // left open.
    if (!(camera.width > 0.0) || !(camera.height > 0.0)
        || (camera.position[0] == camera.target[0] && camera.position[1] == camera.target[1]))
        return;
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    scene_set_camera(camera);
    scene_close_segment();
}

// ---- moving ------------------------------------------------------------------------------------

void CNDCView::CenterOn(const cogo_point_rec* point, int showMarker)
{
    // East and north must both be given; otherwise neither the camera nor the markers change.
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (point == nullptr || model == nullptr || !given(point->east) || !given(point->north))
        return;
    cogo_point_rec local = *point;
    model->ToLocalPoint(&local);
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    SceneCamera camera;
    scene_show_camera(&camera);
    scene_set_camera_target(local.east, local.north, local.elevation);
    // The eye is put straight above the point, five field widths up, so a tilted view ends here.
    // The field itself, and with it the zoom, is kept.
    scene_set_camera_position(local.east, local.north, local.elevation + 5.0 * camera.width);
    scene_close_segment();
    if (showMarker != 0) {
        model->ClearMarkers(0);
        // The marker call gets the caller's point, not the local copy.
        model->AddImageMarker(point, 521, 0, 1, nullptr, 1);
    }
    CameraPositionChanged(false, false);
}

void CNDCView::CenterOnCgPoint(const CCgPoint* point, int showMarker)
{
    if (point == nullptr)
        return;
    cogo_point_rec record {};
    point->ToCogoPoint(&record);
    CenterOn(&record, showMarker);
}

// Positive steps move eye and target towards smaller coordinates, so the picture shifts the
// positive way. Without a segment the scene's own camera is moved.
void CNDCView::PanSteps(int stepsX, int stepsY, SceneKey segment)
{
    const SceneKey key = segment == kSceneNoKey ? GetSceneKey() : segment;
    if (scene_open_segment_by_key(key) != kSceneNoKey) {
        SceneCamera camera;
        scene_show_camera(&camera);
        double sx = stepsX * camera.width / 10.0;
        double sy = stepsY * camera.height / 10.0;
        // A step is a tenth of the field, taken to the nearest whole pixel
        // of the window: the map then moves its drawn picture instead of
        // drawing it all again.
        RECT client {};
        HWND hwnd = static_cast<HWND>(GetWindowHandle());
        // Rounding applies to the scene's own camera alone; another segment moves by the exact
        // tenth. The size tests keep the divisions below from a zero field or window.
        if (segment == kSceneNoKey && hwnd != nullptr && ::GetClientRect(hwnd, &client) && camera.width > 0
            && camera.height > 0 && client.right > 0 && client.bottom > 0) {
            // Pixels per scene unit, from the tighter direction. With a field 100 wide shown on
            // 333 pixels it is 3.33; a step of 10 units is 33.3 pixels, rounded to 33, and becomes
            // about 9.91 units.
            const double perUnit = std::min(client.right / camera.width, client.bottom / camera.height);
            sx = std::round(sx * perUnit) / perUnit;
            sy = std::round(sy * perUnit) / perUnit;
        }
        // The target is brought down to z = 0 and the eye is lowered by the same amount, so the
        // line of sight keeps its direction and length.
        const double tz = camera.target[2];
        scene_set_camera_target(camera.target[0] - sx, camera.target[1] - sy, 0.0);
        scene_set_camera_position(camera.position[0] - sx, camera.position[1] - sy, camera.position[2] - tz);
        scene_close_segment();
    }
    if (segment == kSceneNoKey)
        CameraPositionChanged(false, false);
    Update(0);
}

// Any direction below 1, zero included, takes the factor 0.75. The two factors are not inverses: a
// step each way leaves 1.25 * 0.75 = 0.9375. For a segment other than the scene neither the camera
// notice nor the update is made here.
void CNDCView::ZoomStep(int direction, SceneKey segment)
{
    const SceneKey key = segment == kSceneNoKey ? GetSceneKey() : segment;
    if (scene_open_segment_by_key(key) != kSceneNoKey) {
        scene_zoom_camera(direction >= 1 ? 1.25 : 0.75);
        scene_close_segment();
    }
    if (segment == kSceneNoKey) {
        CameraPositionChanged(false, false);
        Update(1);
    }
}

// One step passes 5.0 to the orbit call, so 18 steps come to 90.
void CNDCView::OrbitSteps(int stepsX, int stepsY)
{
    if (scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
        scene_orbit_camera(stepsX * 5.0, stepsY * 5.0);
        scene_close_segment();
    }
    CameraPositionChanged(false, false);
    Update(0);
}

// ---- camera access ---------------------------------------------------------------------------

void CNDCView::GetCamera(
    float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* width, float* height) const
{
    // Gives the values in the form SetCamera takes them. Up vector and projection are not part of
    // it, and the numbers are narrowed to float. The pointers are written without a test, so none
    // may be null.
    SceneCamera camera;
    scene_show_camera_by_key(GetSceneKey(), &camera);
    *px = static_cast<float>(camera.position[0]);
    *py = static_cast<float>(camera.position[1]);
    *pz = static_cast<float>(camera.position[2]);
    *tx = static_cast<float>(camera.target[0]);
    *ty = static_cast<float>(camera.target[1]);
    *tz = static_cast<float>(camera.target[2]);
    *width = static_cast<float>(camera.width);
    *height = static_cast<float>(camera.height);
}

// Sets position, target and field, while the up vector and the projection stay as they are.
void CNDCView::SetCamera(float px, float py, float pz, float tx, float ty, float tz, float width, float height)
{
    const float values[] = { px, py, pz, tx, ty, tz, width, height };
    bool usable = std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
    // Eye and target must differ in at least one coordinate, as there is no line of sight
    // otherwise.
    usable = usable && width > 0.0f && height > 0.0f && (px != tx || py != ty || pz != tz);
    if (!usable) {
        // A camera that shows nothing is no camera: show the whole map.
        FitCamera(nullptr);
        return;
    }
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    scene_set_camera_position(px, py, pz);
    scene_set_camera_target(tx, ty, tz);
    scene_set_camera_field(width, height);
    scene_close_segment();
}

// As with GetCamera, every pointer must be valid.
void CNDCView::GetCameraFieldAndTarget(float* width, float* height, float* tx, float* ty, float* tz) const
{
    SceneCamera camera;
    scene_show_camera_by_key(GetSceneKey(), &camera);
    *width = static_cast<float>(camera.width);
    *height = static_cast<float>(camera.height);
    *tx = static_cast<float>(camera.target[0]);
    *ty = static_cast<float>(camera.target[1]);
    *tz = static_cast<float>(camera.target[2]);
}

void CNDCView::ApplySavedCamera(const CNDCCameraView* view)
{
    // The comparisons are negated so that a NaN in a stored view is turned down like a field that
    // is too small. A rejected view leaves the present camera in place.
    if (view == nullptr || !(view->fieldWidth >= 0.01f) || !(view->fieldHeight >= 0.01f))
        return;
    // Eye and target must lie at least 0.1 apart in x or in y; a difference in height alone does
    // not count.
    if (!(std::fabs(view->position[0] - view->target[0]) >= 0.1f)
        && !(std::fabs(view->position[1] - view->target[1]) >= 0.1f))
        return;
    SceneCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.position[i] = view->position[i];
        camera.target[i] = view->target[i];
        camera.up[i] = view->up[i];
    }
    camera.width = view->fieldWidth;
    camera.height = view->fieldHeight;
    const CString& projection = view->projection;
    // Any text other than the two named ones gives an orthographic camera.
    camera.projection = projection == "perspective" ? SceneProjection::Perspective
        : projection == "stretched"                 ? SceneProjection::Stretched
                                                    : SceneProjection::Orthographic;
    // A view stored without an up vector gets the y axis, since a camera needs some direction for
    // up.
    if (length3(camera.up) == 0.0)
        camera.up[1] = 1.0;
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    scene_set_camera(camera);
    scene_close_segment();
}

// ---- orientation -------------------------------------------------------------------------------

void CNDCView::SetMapOrientation(double angle, const char* text)
{
    m_mapOrientation = angle;
    const double oriented = GetApp() != nullptr ? GetApp()->GetCoordinatesOriented() : 0;
    // With no offset from the application, 0 gives (0, 1), north up, and 90 gives (1, 0), east up.
    double up[3] = { std::sin((angle - oriented) / kDegrees), std::cos((angle - oriented) / kDegrees), 0.0 };
    if (angle + oriented == 0.0)
        up[0] = 0.0, up[1] = 1.0;
    if (scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
        scene_set_camera_up_vector(up[0], up[1], up[2]);
        scene_close_segment();
    }
    // The label is chosen in order: a new text, which is also kept; a text kept earlier; a letter
    // for exactly 0, 90, 180 or 270; and last the angle as a number.
    CString shown;
    // An empty text ends a kept one ("Inst" while staking): the plain
    // direction names return. A null text keeps it.
    if (text != nullptr && *text == '\0')
        m_orientationText.Empty();
    if (text != nullptr && *text != '\0') {
        m_orientationText = text;
        shown = m_orientationText;
    } else if (!m_orientationText.IsEmpty()) {
        shown = m_orientationText;
    } else if (angle == 0.0) {
        shown = LoadStr(28265, "N");
    } else if (angle == 90.0) {
        shown = LoadStr(28266, "E");
    } else if (angle == 180.0) {
        shown = LoadStr(28267, "S");
    } else if (angle == 270.0) {
        shown = LoadStr(28268, "W");
    } else {
        char buffer[32];
        // The byte B0 is the degree sign in the Windows Latin code page. It is a single byte, so
        // this file must not be changed to build the text as UTF-8 without changing it as well.
        std::snprintf(buffer, sizeof buffer, "%3.0f\xB0", ShownValue(angle, 0));
        shown = buffer;
    }
    DrawNorthArrow(angle, shown);
}

// Puts the stored angle back on the camera's up vector, which SetViewDirection and
// ApplySavedCamera can replace. The null text keeps a label set earlier.
void CNDCView::ApplyMapOrientation()
{
    SetMapOrientation(m_mapOrientation, nullptr);
}

// ---- navigation display ----------------------------------------------------------------------

void CNDCView::UpdateCurrentPosition(double north, double east, double elevation, double speed, double heading)
{
    // Entry point for new positions from any thread. On the interface thread it drops unchanged
    // positions, passes the others to the stake bar and then has the arrow drawn.
    if (!IsUiThread()) {
        // The arrow is drawn on the user-interface thread; a position not
        // yet drawn there is replaced by the newer one.
        bool post = false;
        {
            // The flag allows one waiting task at a time. If three positions arrive before the
            // interface thread gets to run, the first posts the task, the others overwrite the
            // stored values, and the third is drawn.
            std::lock_guard<std::mutex> lock(m_positionMutex);
            m_pendingPosition = { 1, north, east, elevation, speed, heading };
            post = !m_positionPosted;
            m_positionPosted = true;
        }
        if (post)
            Post([this] {
                NavigationState latest;
                {
                    // Copying the position and clearing the flag share one lock: a position that
                    // arrives later finds the flag down and posts its own task, so it is not lost.
                    std::lock_guard<std::mutex> lock(m_positionMutex);
                    latest = m_pendingPosition;
                    m_positionPosted = false;
                }
                // Now on the interface thread, the call passes the thread test and goes on to the
                // drawing part.
                UpdateCurrentPosition(latest.north, latest.east, latest.elevation, latest.speed, latest.heading);
            });
        return;
    }
    const int type = GetAppInstrumentType();
    CKestrelwickApp* app = GetApp();
    const bool canSearch = app != nullptr && app->GetInstrument() != nullptr && app->GetInstrument()->CanSearch();
    // A change of at most 0.001 in each coordinate is not worth a redraw while the arrow is shown.
    // Type 3, and type 2 with an instrument that cannot search, are exempt and are passed on even
    // when unchanged.
    if (m_navigation.shown && type != 3 && (type != 2 || canSearch)
        && std::fabs(north - m_lastPassed.north) <= 0.001 && std::fabs(east - m_lastPassed.east) <= 0.001
        && std::fabs(elevation - m_lastPassed.elevation) <= 0.001) {
        // Refreshed although nothing is drawn, so the next position is compared with the newest
        // one.
        m_lastPassed = { 1, north, east, elevation, speed, heading };
        return;
    }
    if (app != nullptr)
        app->GetMainFrame()->GetStakeBar()->UpdatePosition(north, east, elevation, speed, heading);
    // The stake bar has the position by now, even if the arrow's own test below finds the movement
    // too small to draw.
    DrawNavigationArrow(0, north, east, elevation, speed, heading);
    m_lastPassed = { 1, north, east, elevation, speed, heading };
}

// Mode 0 stores a new position and draws it. Other modes draw the stored position again and ignore
// the values passed in, which suits a changed camera, as the arrow's size depends on the field.
void CNDCView::DrawNavigationArrow(int mode, double north, double east, double elevation, double speed, double heading)
{
    if (!IsUiThread()) {
        // The values are captured by copy, because the caller's arguments are gone when the task
        // runs.
        Post([=, this] { DrawNavigationArrow(mode, north, east, elevation, speed, heading); });
        return;
    }
    if (mode == 1 && !m_navigation.shown)
        return;
    // Read before m_navigation is overwritten; afterwards it would be true for the first position
    // too, and that one could be skipped below.
    bool wasShown = m_navigation.shown != 0;
    if (mode == 0) {
        m_navigation = { 1, north, east, elevation, speed, heading };
        // A separate copy of the shown state that ClearNavigationArrow can read from other
        // threads.
        m_arrowShown = 1;
    } else {
        north = m_navigation.north;
        east = m_navigation.east;
        elevation = m_navigation.elevation;
        speed = m_navigation.speed;
        heading = m_navigation.heading;
    }
    if (!given(north) || !given(east))
        return;
    SceneCamera camera;
    scene_show_camera_by_key(GetSceneKey(), &camera);
    const double field = std::min(camera.width, camera.height);
    // A new position is skipped if it moved less than a hundredth of the smaller field side and
    // both speeds are below 0.1. With a field of 50 the limit is 0.5 units. The comparison is with
    // the last drawn position, so slow movement adds up until it is drawn.
    if (mode == 0 && wasShown && std::fabs(north - m_lastDrawn.north) < field * 0.01
        && std::fabs(east - m_lastDrawn.east) < field * 0.01 && speed < 0.1 && m_lastDrawn.speed < 0.1)
        return;
    m_lastDrawn = { 1, north, east, elevation, speed, heading };

    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (model == nullptr || scene_open_segment_by_key(m_targetKey) == kSceneNoKey)
        return;
    const int foreground = GetApp() != nullptr ? GetApp()->GetForegroundColor() : 0;
    const bool mono = GetApp() != nullptr && GetApp()->GetMonoDisplay() == 1;
    const int type = GetAppInstrumentType();
    if (scene_open_segment("arrow") != kSceneNoKey) {
        // The turns, scale and shift below are added to the segment's matrix, so the one from the
        // last drawing has to go first.
        scene_unset_modelling_matrix();
        scene_close_segment();
    }
    scene_flush_contents(".", "geometry");
    scene_set_marker_symbol(".");
    scene_set_visibility("edges=on,lines=on,markers=on");
    scene_set_line_pattern("....");
    if (mono) {
        scene_set_color_by_index("geometry", foreground);
    } else {
        scene_set_color_by_index("edges", 5);
        scene_set_color_by_index("lines", foreground);
    }
    // The scene is drawn relative to the model's origin. A missing elevation puts the arrow at z =
    // 0 instead of carrying the no-value marker into the scene.
    const double z = given(elevation) ? elevation - model->GetOriginZ() : 0.0;
    const double x = east - model->GetOriginX();
    const double y = north - model->GetOriginY();
    scene_insert_marker(x, y, z);
    cogo_point_rec here {};
    cogo_point_init(&here);
    here.east = east;
    here.north = north;
    here.elevation = elevation;
    cogo_point_rec* station = stationCoords();
    // The line needs a station with both coordinates, and GNSS types have none drawn.
    if (!isGnssType(type) && station != nullptr && given(station->east) && given(station->north)) {
        model->RestartInk();
        model->InsertLineBetween(&here, station, 1);
    }
    if (scene_open_segment("arrow") != kSceneNoKey) {
        if (scene_show_existence("polygons") == 0) {
            // The triangle is inserted once and reused. Its tip lies on +y, so without a turn it
            // points north.
            const float triangle[9] = { -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f };
            scene_insert_polygon(3, triangle);
        }
        CGnssController* gnss = GetApp() != nullptr ? GetApp()->GetGnssController() : nullptr;
        if (gnss != nullptr && gnss->IsConnected() && gnss->GetConverter()->IsSouthOriented())
            scene_rotate_object(0.0, 0.0, 180.0);
        // Moving, the arrow is filled and points along the heading; the minus turns it clockwise,
        // so a heading of 90 points east. Standing, it is an outline, and with a total station it
        // points to the occupied station.
        if (speed > 0.1) {
            scene_set_visibility("faces=on");
            scene_rotate_object(0.0, 0.0, -heading);
        } else {
            scene_set_visibility("faces=off");
            if (isTotalStationType(type) && station != nullptr && given(station->east))
                scene_rotate_object(0.0, 0.0, -cogo_azimuth(&here, station));
        }
        RECT client {};
        HWND hwnd = static_cast<HWND>(GetWindowHandle());
        if (hwnd != nullptr && ::IsWindow(hwnd))
            ::GetClientRect(hwnd, &client);
        // Falls back to GetWindowHeight when the client area has no height, as when there is no
        // window yet.
        const int pixels = client.bottom - client.top > 0 ? client.bottom - client.top : GetWindowHeight();
        // Scales one unit of the triangle to 15 pixels whatever the zoom. A field 100 high on 500
        // pixels gives 3, so the triangle, 1 wide and 1.5 high, shows as 15 by 22.5 pixels.
        const double scale = pixels > 0 ? 15.0 * camera.height / pixels : 1.0;
        scene_scale_object(scale, scale, 0.0);
        // The shift comes last: turning and scaling work about the origin, and after a shift they
        // would swing the arrow away from its position.
        scene_translate_object(x, y, z);
        scene_close_segment();
    }
    scene_close_segment();
    // Only a new position asks for a repaint here; drawing the stored one again does not.
    if (mode == 0) {
        HWND hwnd = static_cast<HWND>(GetWindowHandle());
        if (hwnd != nullptr && ::IsWindow(hwnd))
            ::InvalidateRect(hwnd, nullptr, FALSE);
    }
}

int CNDCView::ClearNavigationArrow()
{
    if (!IsUiThread()) {
        // Answers whether an arrow is shown now; the interface thread
        // removes it.
        const int shown = m_arrowShown.load();
        Post([this] { ClearNavigationArrow(); });
        return shown;
    }
    // Taken before the state is reset, as it is the answer to the caller.
    const int wasShown = m_navigation.shown;
    // With every record cleared, the next position counts as the first and is drawn however little
    // it differs from the last.
    m_navigation = {};
    m_arrowShown = 0;
    m_lastDrawn = {};
    m_lastPassed = {};
    if (scene_open_segment_by_key(m_targetKey) != kSceneNoKey) {
        if (scene_open_segment("arrow") != kSceneNoKey) {
            scene_unset_modelling_matrix();
            // The triangle goes as well, so it does not count in the map's extents; the next
            // drawing finds no polygon and inserts it again.
            scene_flush_contents(".", "geometry");
            scene_close_segment();
        }
        scene_flush_contents(".", "geometry");
        // DrawNavigationArrow switches edges, lines and markers on again itself.
        scene_set_visibility("geometry=off");
        scene_close_segment();
    }
    return wasShown;
}

// Creates the work area below the scene and stores the keys the other methods use. It has to run
// before an arrow can be drawn, because drawing and clearing both open m_targetKey.
void CNDCView::BuildNavigationSegments()
{
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return;
    m_workareaKey = scene_open_segment("workarea");
    // Whatever the work area held before is removed, including its subsegments, so the keys are
    // taken anew below.
    scene_flush_contents(".", "everything");
    const bool desktop = GetApp() != nullptr && GetApp()->IsDesktopLayout();
    const bool mono = GetApp() != nullptr && GetApp()->GetMonoDisplay() == 1;
    const int foreground = GetApp() != nullptr ? GetApp()->GetForegroundColor() : 0;
    scene_style_segment("?style library/mapfont");
    scene_set_text_alignment("<v");
    scene_set_color_by_index("geometry", 5);
    scene_set_color_by_index("text", foreground);
    scene_set_marker_symbol("()");
    scene_set_marker_size(desktop ? 0.2 : 0.5);
    scene_set_visibility("text=off");
    m_orientationKey = scene_create_segment("orientation");
    m_targetKey = scene_open_segment("target");
    // Hidden until DrawNavigationArrow sets the visibility for a position.
    scene_set_visibility("off");
    scene_set_color_by_index("geometry", mono ? foreground : 5);
    // The arrow's triangle goes in when the arrow is drawn: a hidden unit
    // shape at the origin would count in every extent of the map.
    scene_create_segment("arrow");
    // Three closes match the three opened segments: target, work area and scene. The created ones
    // were not left open.
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();
}

void CNDCView::ResetNavigationDisplay()
{
    // Clearing comes first: it resets the stored positions and still works on the old target
    // segment, which the rebuild then replaces.
    ClearNavigationArrow();
    BuildNavigationSegments();
}
