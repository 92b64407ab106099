/*
 * Keeps named copies of the map's camera. AddView finds a free name, has a CNDCCameraView read the
 * camera of the map view's scene segment, and stores it in a map that owns it; Find and the
 * current pointer lend out pointers into that map.
 */
#include "mapview/NDCViewCollection.h"

#include "mapview/CNDCView.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CNDCCameraView, CObject)
IMPLEMENT_DYNCREATE(NDCViewCollection, CObject)

CNDCCameraView::CNDCCameraView()
{
    MarkLoaded();
}

CNDCCameraView::CNDCCameraView(SceneKey segment)
    : CNDCCameraView()
{
    SceneCamera camera;
    // When the camera cannot be read, the zero fields and empty projection stay, and the view is
    // still usable as an object.
    if (!scene_show_camera_by_key(segment, &camera))
        return;
    for (int i = 0; i < 3; ++i) {
        position[i] = static_cast<float>(camera.position[i]);
        target[i] = static_cast<float>(camera.target[i]);
        up[i] = static_cast<float>(camera.up[i]);
    }
    fieldWidth = static_cast<float>(camera.width);
    fieldHeight = static_cast<float>(camera.height);
    projection = scene_projection_name(camera.projection);
}

CNDCCameraView::~CNDCCameraView() = default;

NDCViewCollection::NDCViewCollection() = default;

NDCViewCollection::~NDCViewCollection() = default;

CNDCCameraView* NDCViewCollection::AddView(const char* name)
{
    const std::string base = name != nullptr ? name : "UserView";
    // If "Site" and "Site 1" exist, "Site" becomes "Site 2". Without a name the first is
    // "UserView_1" and the next "UserView 1".
    std::string candidate = name != nullptr ? base : base + "_1";
    for (int counter = 1; m_views.count(candidate) != 0; ++counter)
        candidate = base + " " + std::to_string(counter);
    CNDCView* view = GetApp() != nullptr ? GetApp()->GetMapView() : nullptr;
    auto saved = view != nullptr ? std::make_unique<CNDCCameraView>(view->GetSceneKey())
                                 : std::make_unique<CNDCCameraView>();
    saved->name = candidate.c_str();
    // Moving the owner into the map does not move the object, so this pointer stays good.
    m_current = saved.get();
    m_views[candidate] = std::move(saved);
    return m_current;
}

CNDCCameraView* NDCViewCollection::Find(const CString& name) const
{
    auto it = m_views.find(static_cast<const char*>(name));
    return it != m_views.end() ? it->second.get() : nullptr;
}
