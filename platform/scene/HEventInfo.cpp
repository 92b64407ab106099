/*
 * Turns a pixel position into the window and world positions that operators read, by way of the
 * view's scene segment.
 */
#include "platform/scene/HEventInfo.h"

#include "platform/scene/HBaseView.h"
#include "platform/scene/SceneCamera.h"

void HEventInfo::SetPoint(int type, int x, int y, unsigned flags)
{
    type_ = type;
    flags_ = flags;
    pixel_.Set(static_cast<float>(x), static_cast<float>(y), 0.0f);
    // Zeroed first, so that an event filled again doesn't keep its earlier positions when it has
    // no view or a conversion fails.
    window_.Set(0, 0, 0);
    world_.Set(0, 0, 0);
    if (!view_)
        return;
    double in[3] = { static_cast<double>(x), static_cast<double>(y), 0.0 };
    double out[3];
    if (scene_compute_coordinates_by_key(view_->GetSceneKey(), "local pixels", in, "local window", out))
        window_.Set(static_cast<float>(out[0]), static_cast<float>(out[1]), 0.0f);
    if (scene_compute_coordinates_by_key(view_->GetSceneKey(), "local pixels", in, "world", out))
        world_.Set(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
}
