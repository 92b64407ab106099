// The staking guidance on the map: the staked line, the design point
// marker, the tolerance triangle and the lines to the target, in the map
// model's own segments.
#include "stakeout/CStakeBar.h"

#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CAlignment.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace {

// Whether the last judged solution was within the tolerance, for the whole
// run: -1 not judged yet, so the first solution always beeps.
int g_guidanceWithin = -1;

// Opens the map model's root; false when there is no map.
bool OpenModelRoot(CNDCModel** model)
{
    CKestrelwickApp* app = GetApp();
    *model = app != nullptr && app->GetMapView() != nullptr ? app->GetMapModel() : nullptr;
    return *model != nullptr && scene_open_segment_by_key((*model)->GetModelKey()) != kSceneNoKey;
}

void GuidanceLine(CNDCModel* model, const cogo_point_rec& from, const cogo_point_rec& to)
{
    double x1 = from.east, y1 = from.north, z1 = cogo_is_valid(from.elevation) ? from.elevation : 0.0;
    double x2 = to.east, y2 = to.north, z2 = cogo_is_valid(to.elevation) ? to.elevation : 0.0;
    model->ToLocal(&x1, &y1, &z1);
    model->ToLocal(&x2, &y2, &z2);
    scene_insert_line(x1, y1, z1, x2, y2, z2);
}

// The triangle west, east and north of a point by the tolerance.
void ToleranceTriangle(CNDCModel* model, const cogo_point_rec& at, double tolerance, double below)
{
    const double z = (cogo_is_valid(at.elevation) ? at.elevation : 0.0) - below;
    const double corners[3][2] = { { at.east - tolerance, at.north }, { at.east + tolerance, at.north },
        { at.east, at.north + tolerance } };
    float points[9];
    for (int i = 0; i < 3; ++i) {
        double x = corners[i][0], y = corners[i][1], h = z;
        model->ToLocal(&x, &y, &h);
        points[3 * i] = static_cast<float>(x);
        points[3 * i + 1] = static_cast<float>(y);
        points[3 * i + 2] = static_cast<float>(h);
    }
    scene_insert_polygon(3, points);
}

} // namespace

void CStakeBar::DrawStakeLine()
{
    CNDCModel* model = nullptr;
    if (m_pLine == nullptr || !OpenModelRoot(&model))
        return;
    scene_open_segment("workarea");
    scene_open_segment("stakeline");
    scene_flush_contents(".", "everything");
    scene_set_color_by_index("geometry", GetApp()->GetMapBackgroundColor() == 255 ? 0 : 255);
    m_pLine->DrawGeometry();
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();
}

void CStakeBar::DrawStakeGraphics()
{
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr && app->GetMapView() != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    for (int type = 0; type < 3; ++type)
        model->ClearMarkers(type);
    cogo_point_rec design = m_ptDesign;
    if (!cogo_is_valid(design.elevation))
        design.elevation = cogo_is_valid(m_ptCurrent.elevation) ? m_ptCurrent.elevation : 0.0;
    const double tolerance = app->GetStakeTolerance();
    const bool within = cogo_is_valid(m_dDistance) && std::fabs(m_dDistance) <= tolerance;
    if (within)
        m_bOnPoint = 1;
    if (g_guidanceWithin != (within ? 1 : 0)) {
        g_guidanceWithin = within ? 1 : 0;
        app->Beep();
    }
    if (!OpenModelRoot(&model))
        return;
    scene_open_segment("navtool");
    scene_flush_contents(".", "everything");
    scene_set_visibility("faces=off");
    scene_set_color_by_index("geometry", 5);
    scene_set_line_pattern("- - -");
    const bool hasCurrent = cogo_point_has_position(&m_ptCurrent) != 0;
    if (m_nKind == StakingLine && tolerance > 0.0) {
        scene_open_segment("xscale");
        if (within)
            scene_set_visibility("faces=on");
        scene_set_color_by_index("face", 3);
        scene_set_line_pattern("...");
        if (cogo_point_has_position(&m_ptOnLine)) {
            model->AddImageMarker(&m_ptOnLine, 1448, 1, 0, nullptr, 1);
            ToleranceTriangle(model, m_ptOnLine, tolerance, 1.0);
            if (hasCurrent)
                GuidanceLine(model, m_ptCurrent, m_ptOnLine);
        }
        if (m_nDisplayMode == DisplayDirectional && m_nLineSolutions >= 1 && hasCurrent) {
            scene_open_segment("intersect");
            scene_set_line_pattern("- - -");
            scene_set_color_by_index("geometry", 6);
            GuidanceLine(model, m_ptCurrent, m_ptLine1);
            model->AddImageMarker(&m_ptLine1, 1445, 2, 0, nullptr, 1);
            if (m_nLineSolutions == 2) {
                GuidanceLine(model, m_ptCurrent, m_ptLine2);
                model->AddImageMarker(&m_ptLine2, 1445, 2, 0, nullptr, 1);
            }
            scene_close_segment();
        }
        scene_close_segment();
    } else if (m_nKind != StakingLine && tolerance > 0.0 && cogo_point_has_position(&design)) {
        if (hasCurrent && cogo_is_valid(m_dDistance) && std::fabs(m_dDistance) > 10.0 * tolerance)
            GuidanceLine(model, m_ptCurrent, design);
        scene_open_segment("maxerr");
        if (within)
            scene_set_visibility("faces=on");
        scene_set_color_by_index("face", 3);
        model->AddImageMarker(&design, 521, 0, 0, nullptr, 1);
        ToleranceTriangle(model, design, tolerance, 0.0);
        scene_close_segment();
    }
    scene_close_segment();
    scene_close_segment();
}

void CStakeBar::ClearStakeGraphics()
{
    m_bReady = 0;
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return;
    view->SetMapOrientation(0.0, "");
    CNDCModel* model = app->GetMapModel();
    for (int type = 0; type < 3; ++type)
        model->ClearMarkers(type);
    if (!OpenModelRoot(&model))
        return;
    if (scene_find_segment("navtool") != kSceneNoKey)
        scene_flush_contents("navtool", "everything");
    if (scene_find_segment("workarea/stakeline") != kSceneNoKey)
        scene_flush_contents("workarea/stakeline", "everything");
    scene_close_segment();
}
