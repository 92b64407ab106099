// The sectional camera: the map seen from the instrument's station across
// the setup line (occupied point to backsight point), framing the vertical
// reference grid that stands on that line.
#include "mapview/CNDCView.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "platform/scene/Scene.h"

#include <cmath>

namespace {

bool sectionalGiven(double v)
{
    return v != cogo_no_value && std::isfinite(v);
}

} // namespace

bool CNDCView::SetSectionalCamera(
    const cogo_point_rec* occupied, const cogo_point_rec* backsight, const cogo_point_rec* station, double height)
{
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (occupied == nullptr || backsight == nullptr || station == nullptr || model == nullptr)
        return false;
    for (const cogo_point_rec* point : { occupied, backsight, station })
        if (!sectionalGiven(point->east) || !sectionalGiven(point->north))
            return false;
    if (!(height > 0.0) || !std::isfinite(height))
        return false;
    // Local copies: a missing elevation lies on the plan's level, as the
    // vertical grid standing on the same points does.
    cogo_point_rec a = *occupied, b = *backsight, eye = *station;
    model->ToLocalPoint(&a);
    model->ToLocalPoint(&b);
    model->ToLocalPoint(&eye);
    const double distance = std::hypot(b.east - a.east, b.north - a.north);
    SceneCamera camera;
    // The middle of the grid: half way along the line, half its height up.
    camera.target[0] = (a.east + b.east) / 2.0;
    camera.target[1] = (a.north + b.north) / 2.0;
    camera.target[2] = (a.elevation + b.elevation) / 2.0 + height / 2.0;
    camera.width = distance * 1.1;
    camera.height = height * 1.1;
    // The eye over the station at the target's height: a level line of
    // sight, so the grid's verticals stay upright and parallel.
    camera.position[0] = eye.east;
    camera.position[1] = eye.north;
    camera.position[2] = camera.target[2];
    camera.up[0] = camera.up[1] = 0.0;
    camera.up[2] = 1.0;
    camera.projection = SceneProjection::Perspective;
    // Two points on one spot give no line to look across, and a station at
    // the middle of the line gives no direction to look in: the camera stays.
    if (!(camera.width > 0.0) || !std::isfinite(camera.width)
        || (camera.position[0] == camera.target[0] && camera.position[1] == camera.target[1]))
        return false;
    if (scene_open_segment_by_key(GetSceneKey()) == kSceneNoKey)
        return false;
    scene_set_camera(camera);
    scene_close_segment();
    CameraPositionChanged(false, false);
    return true;
}
