// A view of a model through the scene kit: a window segment
// ("/driver/<driver>/window<n>") holding the scene segment, which carries the
// camera and into which the host includes the model, with a construction
// segment inside the scene for operators' rubber bands in model coordinates
// and a window-space segment beside it (a stretched camera over -1..1) for
// overlays in window coordinates. The view owns its selection set; the
// current operator belongs to the host, which installs and deletes it.
#pragma once

#include "platform/scene/HPoint.h"
#include "platform/scene/SceneTypes.h"

#include <cairo.h>

#include <string>

class HBaseModel;
class HBaseOperator;
class HEventInfo;
class HSelectionSet;

// Projection modes of SetProjMode.
enum HProjMode { HProjPerspective = 1, HProjOrthographic = 2, HProjStretched = 4 };

class HBaseView {
public:
    // alias, when given, names the window segment ("?project"); driver is the
    // driver part of the window path ("null" when none is given). The window
    // handle and colour map are kept for the window layer.
    HBaseView(HBaseModel* model, const char* alias = nullptr, const char* driver = nullptr,
        const char* instance = nullptr, void* window = nullptr, void* colormap = nullptr);
    virtual ~HBaseView();
    HBaseView(const HBaseView&) = delete;
    HBaseView& operator=(const HBaseView&) = delete;

    // Makes the segments. The model is not included: the host decides where.
    virtual void Init();
    // Fits the camera to what the scene holds, keeping its direction; gives
    // the centre back when asked. Nothing when the scene is empty.
    virtual void FitCamera(HPoint* centre = nullptr);
    virtual void ZoomToExtents();
    // Marks the window for a redraw and asks the display to update.
    virtual void Update(bool antialias = false);
    virtual void SetViewMode(int mode) { viewMode_ = mode; }
    int GetViewMode() const { return viewMode_; }
    // Called after the camera changed; counts the changes.
    virtual void CameraPositionChanged(bool emitMessage = false, bool smoothTransition = false);
    // Tells other views that the selection was emptied (there are none here).
    virtual void EmitDeSelectAllMessage() { ++deselectAllMessages_; }

    SceneKey GetViewKey() const { return viewKey_; }
    SceneKey GetSceneKey() const { return sceneKey_; }
    SceneKey GetConstructionKey() const { return constructionKey_; }
    SceneKey GetWindowspaceKey() const { return windowspaceKey_; }
    const std::string& GetDriverPath() const { return driverPath_; }
    HBaseModel* GetModel() const { return model_; }
    void* GetWindowHandle() const { return window_; }

    HBaseOperator* GetCurrentOperator() const { return operator_; }
    void SetCurrentOperator(HBaseOperator* op) { operator_ = op; }
    // Routes a filled event to the current operator's handler; the handler's
    // result, or 0 without an operator.
    int ProcessEvent(HEventInfo& event);

    HSelectionSet* GetSelection() const { return selection_; }
    // Takes the set; the view deletes it.
    void SetSelection(HSelectionSet* selection);

    // 1 when the scene is right-handed, else 0.
    int GetHandedness() const;
    void SetProjMode(int mode);
    int GetProjMode() const;
    void SetAxisMode(int mode) { axisMode_ = mode; }
    int GetAxisMode() const { return axisMode_; }
    bool GetSmoothTransition() const { return smoothTransition_; }
    void SetSmoothTransition(bool on) { smoothTransition_ = on; }
    void SetDefaultLightDirection(double x, double y, double z);

    void SetWindowSize(int width, int height);
    int GetWindowWidth() const;
    int GetWindowHeight() const;
    // Draws the view into a context of the given size.
    bool Render(cairo_t* cr, int width, int height);

    int GetCameraChangeCount() const { return cameraChanges_; }
    int GetDeselectAllMessageCount() const { return deselectAllMessages_; }

private:
    HBaseModel* model_;
    std::string alias_;
    std::string driverPath_;
    void* window_;
    SceneKey viewKey_ = kSceneNoKey;
    SceneKey sceneKey_ = kSceneNoKey;
    SceneKey constructionKey_ = kSceneNoKey;
    SceneKey windowspaceKey_ = kSceneNoKey;
    HBaseOperator* operator_ = nullptr;
    HSelectionSet* selection_ = nullptr;
    int viewMode_ = 0;
    int axisMode_ = 0;
    bool smoothTransition_ = false;
    int cameraChanges_ = 0;
    int deselectAllMessages_ = 0;
};
