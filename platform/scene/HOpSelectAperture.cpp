/*
 * Does its picking at the press: the whole window is searched at the cursor's window position, and
 * each result goes to the selection set together with the includes on its path. The release merely
 * ends the operation.
 */
#include "platform/scene/HOpSelectAperture.h"

#include "platform/scene/HBaseView.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HSelectionSet.h"
#include "platform/scene/SceneSegments.h"
#include "platform/scene/SceneSelection.h"

HOpSelectAperture::HOpSelectAperture(HBaseView* view, int doRepeat, int doCapture)
    : HBaseOperator(view, doRepeat, doCapture)
{
}

HBaseOperator* HOpSelectAperture::Clone()
{
    return new HOpSelectAperture(view_, doRepeat_, doCapture_);
}

const char* HOpSelectAperture::GetName()
{
    return "Select Aperture";
}

int HOpSelectAperture::OnLButtonDown(HEventInfo& event)
{
    started_ = true;
    firstPoint_ = newPoint_ = event.GetMouseWindowPos();
    if (!view_)
        return HOperatorOk;
    HSelectionSet* selection = view_->GetSelection();
    if (selection && !(event.GetFlags() & HEventFlagShift))
        selection->DeSelectAll();
    int count = scene_compute_selection_by_point(view_->GetViewKey(), firstPoint_.x, firstPoint_.y);
    for (int i = 0; selection && i < count; ++i) {
        SceneKey key;
        std::vector<SceneKey> path;
        // An element that can't be read is passed over, and the rest are still selected.
        if (!scene_show_selection_element(i, &key, &path))
            continue;
        std::vector<SceneKey> includes;
        // One item can be shown through several includes, so the include keys are kept in path
        // order: a path of segment, include, segment yields one key.
        for (SceneKey k : path) {
            if (scene_show_key_type(k) == "include")
                includes.push_back(k);
        }
        selection->Select(key, static_cast<int>(includes.size()), includes.data());
    }
    // Needed even when nothing was hit, since emptying the set may have turned highlights off.
    view_->Update();
    return HOperatorOk;
}

int HOpSelectAperture::OnLButtonUp(HEventInfo&)
{
    started_ = false;
    return HOperatorReady;
}
