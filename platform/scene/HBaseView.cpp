/*
 * Builds the segment tree of one window and works on it through the keys it keeps. The constructor
 * makes the segments; Init then sets up the window-space camera and the selection set, so
 * GetSelection gives null until Init or SetSelection has run. Camera and light changes open the
 * scene segment, set the attribute and close it again, and do nothing when the open fails. Events
 * go to the current operator, which reads and changes the view in turn.
 */
#include "platform/scene/HBaseView.h"

#include "platform/scene/HBaseModel.h"
#include "platform/scene/HBaseOperator.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HSelectionSet.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneRender.h"
#include "platform/scene/SceneSegments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Not lowered when a view goes, so a window path isn't used twice: the first view without a driver
// gets "/driver/null/window0", the next one "/driver/null/window1".
int viewCount = 0;
}

HBaseView::HBaseView(
    HBaseModel* model, const char* alias, const char* driver, const char*, void* window, void*)
    : model_(model)
    , alias_(alias ? alias : "")
    , window_(window)
{
    std::string driverName = driver && *driver ? driver : "null";
    driverPath_ = "/driver/" + driverName + "/window" + std::to_string(viewCount++);
    viewKey_ = scene_create_segment(driverPath_.c_str());
    if (scene_open_segment_by_key(viewKey_) != kSceneNoKey) {
        // These names are relative, so the window segment must be open for the two to be made
        // inside it.
        sceneKey_ = scene_create_segment("scene");
        windowspaceKey_ = scene_create_segment("windowspace");
        scene_close_segment();
    }
    if (scene_open_segment_by_key(sceneKey_) != kSceneNoKey) {
        constructionKey_ = scene_create_segment("construction");
        scene_close_segment();
    }
    if (!alias_.empty())
        scene_define_alias(alias_.c_str(), driverPath_.c_str());
}

HBaseView::~HBaseView()
{
    // Goes before the segments, because its destructor turns off the highlight of each selected
    // key. The model and the operator are left to their owners.
    delete selection_;
    selection_ = nullptr;
    scene_delete_by_key(viewKey_);
    if (!alias_.empty())
        scene_undefine_alias(alias_.c_str());
}

void HBaseView::Init()
{
    // The scene keeps the kit's default camera (which follows the scene's
    // handedness) until the host sets one.
    if (scene_open_segment_by_key(windowspaceKey_) != kSceneNoKey) {
        scene_set_handedness("left");
        scene_set_camera_by_volume("stretched", -1.0, 1.0, -1.0, 1.0);
        // Keeps overlays drawn here, such as a rubber band, out of what a pick in this window
        // finds.
        scene_set_selectability("everything=off");
        scene_close_segment();
    }
    // A set given earlier, or made by an earlier Init, is kept along with what it has selected.
    if (!selection_) {
        selection_ = new HSelectionSet(this);
        selection_->Init();
    }
}

void HBaseView::FitCamera(HPoint* centre)
{
    double min[3], max[3];
    if (!scene_compute_bounding_box_by_key(sceneKey_, min, max))
        return;
    // The midpoint of the box, so x from -2 to 6 gives 2. It is written before the scene is opened
    // and so is filled even if the camera can't then be set; an empty scene leaves it untouched.
    if (centre)
        centre->Set(static_cast<float>((min[0] + max[0]) / 2.0), static_cast<float>((min[1] + max[1]) / 2.0),
            static_cast<float>((min[2] + max[2]) / 2.0));
    if (scene_open_segment_by_key(sceneKey_) == kSceneNoKey)
        return;
    scene_fit_camera_to_box(min, max);
    scene_close_segment();
}

void HBaseView::ZoomToExtents()
{
    FitCamera(nullptr);
    // The change is counted and the redraw asked for even when the scene held nothing to fit.
    CameraPositionChanged(true, false);
    Update();
}

void HBaseView::Update(bool)
{
    scene_control_update(viewKey_, "redraw everything");
    scene_update_display();
}

void HBaseView::CameraPositionChanged(bool, bool)
{
    ++cameraChanges_;
}

int HBaseView::ProcessEvent(HEventInfo& event)
{
    if (!operator_)
        return HOperatorNotHandled;
    switch (event.GetType()) {
    case HEventLeftButtonDown:
        return operator_->OnLButtonDown(event);
    case HEventLeftButtonUp:
        return operator_->OnLButtonUp(event);
    case HEventLeftButtonDoubleClick:
        return operator_->OnLButtonDblClk(event);
    // Which buttons are held during a move is sorted out by the operator, not here.
    case HEventMouseMove:
        return operator_->OnMouseMove(event);
    default:
        return HOperatorNotHandled;
    }
}

void HBaseView::SetSelection(HSelectionSet* selection)
{
    // Handing back the set already held must not delete it. Null is accepted and leaves the view
    // without a set until Init makes a new one.
    if (selection_ != selection)
        delete selection_;
    selection_ = selection;
}

int HBaseView::GetHandedness() const
{
    SceneNetAttributes net;
    // Attributes that can't be read give the same 0 as a left-handed scene.
    if (!scene_show_net_attributes(1, &sceneKey_, &net))
        return 0;
    return net.rightHanded ? 1 : 0;
}

void HBaseView::SetProjMode(int mode)
{
    const char* name = mode == HProjPerspective ? "perspective"
        : mode == HProjStretched                ? "stretched"
        : mode == HProjOrthographic             ? "orthographic"
                                                : nullptr;
    // A mode outside the three, such as 3, leaves the camera as it is. The name is tested before
    // the open, so this return can't leave a segment open.
    if (!name || scene_open_segment_by_key(sceneKey_) == kSceneNoKey)
        return;
    scene_set_camera_projection(name);
    scene_close_segment();
}

int HBaseView::GetProjMode() const
{
    SceneCamera camera;
    if (!scene_show_camera_by_key(sceneKey_, &camera))
        return HProjOrthographic;
    switch (camera.projection) {
    case SceneProjection::Perspective:
        return HProjPerspective;
    case SceneProjection::Stretched:
        return HProjStretched;
    default:
        return HProjOrthographic;
    }
}

void HBaseView::SetDefaultLightDirection(double x, double y, double z)
{
    if (scene_open_segment_by_key(sceneKey_) == kSceneNoKey)
        return;
    scene_set_light_direction(x, y, z);
    scene_close_segment();
}

void HBaseView::SetWindowSize(int width, int height)
{
    scene_set_window_extent(viewKey_, width, height);
}

namespace {
bool windowPixels(const std::string& path, int& width, int& height)
{
    std::string value;
    // Both numbers must parse: "800,600" succeeds, while "800" fails although it has already
    // written the width.
    return scene_show_device_info(path.c_str(), "pixels", &value)
        && std::sscanf(value.c_str(), "%d,%d", &width, &height) == 2;
}
} // namespace

int HBaseView::GetWindowWidth() const
{
    int w = 0, h = 0;
    // The result is tested rather than w alone, so a half-read pair counts as unknown and gives 0.
    return windowPixels(driverPath_, w, h) ? w : 0;
}

int HBaseView::GetWindowHeight() const
{
    int w = 0, h = 0;
    return windowPixels(driverPath_, w, h) ? h : 0;
}

bool HBaseView::Render(cairo_t* cr, int width, int height)
{
    return scene_render(viewKey_, cr, width, height);
}
