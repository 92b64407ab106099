// The staking guidance on the map: the staked line, the design point
// marker, the tolerance triangle and the lines to the target, in the map
// model's own segments.
#include "stakeout/CStakeBar.h"

#include "foundation/cogo_slope_stake.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CAlignment.h"
#include "roads/CCrossSects.h"
#include "mapview/CMapViewBar.h"
#include "shell/MainFrame.h"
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
    // On success the root segment is left open, so each caller owes one scene_close_segment more
    // than it opened itself. On failure nothing was opened and the caller just returns.
    return *model != nullptr && scene_open_segment_by_key((*model)->GetModelKey()) != kSceneNoKey;
}

// Draws into whichever segment is open, so colour and line pattern come from there. An end without
// a valid elevation is drawn at height 0; x is east and y is north, and ToLocal converts the
// values in place.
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
    // The point lies in the middle of the base, not at the triangle's centre: with a tolerance of
    // 0.1 at east 100, north 200 the corners are (99.9, 200), (100.1, 200) and (100, 200.1).
    const double corners[3][2] = { { at.east - tolerance, at.north }, { at.east + tolerance, at.north },
        { at.east, at.north + tolerance } };
    // The corners are narrowed to float only after ToLocal. A float holds about seven digits, so
    // narrowing a coordinate in the millions first would lose the fractions that a small tolerance
    // consists of.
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
    // Emptying the segment first lets this be called again: the new line replaces the old one
    // instead of being drawn over it.
    scene_flush_contents(".", "everything");
    scene_set_color_by_index("geometry", GetApp()->GetMapBackgroundColor() == 255 ? 0 : 255);
    m_pLine->DrawGeometry();
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();
}

// Draws from the stored solution (m_dDistance, m_ptOnLine, m_ptLine1, m_ptLine2), so that must be
// up to date before the call. It does more than draw: it also raises m_bOnPoint and beeps.
void CStakeBar::DrawStakeGraphics()
{
    CKestrelwickApp* app = GetApp();
    CNDCModel* model = app != nullptr && app->GetMapView() != nullptr ? app->GetMapModel() : nullptr;
    if (model == nullptr)
        return;
    for (int type = 0; type < 3; ++type)
        model->ClearMarkers(type);
    // A copy, because a design point without an elevation borrows the current position's, or 0,
    // for drawing only; m_ptDesign must keep its missing elevation.
    cogo_point_rec design = m_ptDesign;
    if (!cogo_is_valid(design.elevation))
        design.elevation = cogo_is_valid(m_ptCurrent.elevation) ? m_ptCurrent.elevation : 0.0;
    const double tolerance = app->GetStakeTolerance();
    // The limit itself counts as within, and the sign is ignored: with a tolerance of 0.05, -0.05
    // is within and 0.06 is not. An invalid distance counts as outside.
    const bool within = cogo_is_valid(m_dDistance) && std::fabs(m_dDistance) <= tolerance;
    // Raised here but not lowered: a later call outside the tolerance leaves the flag as it finds
    // it.
    if (within)
        m_bOnPoint = 1;
    // Beeps on every change, on leaving the tolerance as well as on reaching it.
    // ClearStakeGraphics does not reset the state, so the next staking beeps at its first drawing
    // only if it differs from where the last one ended.
    if (g_guidanceWithin != (within ? 1 : 0)) {
        g_guidanceWithin = within ? 1 : 0;
        app->Beep();
    }
    if (!OpenModelRoot(&model))
        return;
    scene_open_segment("navtool");
    scene_flush_contents(".", "everything");
    // Faces are hidden for all of navtool; xscale and maxerr turn them on again within the
    // tolerance, so the triangle is filled only when on target.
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
        // The count starts at -1 and may be 0, so m_ptLine1 is used only from one solution up and
        // m_ptLine2 only with two.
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
        // Close to the target the line is dropped: with a tolerance of 0.05 it is drawn only
        // beyond 0.5.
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
    // Done before the view is looked up, so the bar stops taking positions even when there is no
    // map to clear.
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
    // The segments are looked up first because they exist only once guidance or a line has been
    // drawn. Only their contents go.
    if (scene_find_segment("navtool") != kSceneNoKey)
        scene_flush_contents("navtool", "everything");
    if (scene_find_segment("workarea/stakeline") != kSceneNoKey)
        scene_flush_contents("workarea/stakeline", "everything");
    scene_close_segment();
}

// Draws with the offset from the line as x and the elevation as y. The box is gathered on the way
// from the section, the rod and the hinge, and the view is zoomed to it at the end.
void CStakeBar::DrawSection()
{
    CCrossSectSurf* surface = SectionSurface();
    if (m_pSectionView == 0 || m_pLine == nullptr || surface == nullptr)
        return;
    if (scene_open_segment_by_key(m_pSectionView) == kSceneNoKey)
        return;
    scene_flush_contents(".", "geometry,segments");
    scene_set_color("markers=blue,lines=blue");
    scene_set_marker_symbol("[*]");
    scene_set_marker_size(3);
    surface->Draw(1.0);
    // The view's extent: the section's own, then what the rod adds.
    const double none = CCrossSectSurf::kNoExtent;
    const bool hasLeft = surface->GetMinOffset() < none;
    const bool hasRight = surface->GetMaxOffset() > -none;
    // A missing side is made up from the other: a section reaching only right to 30 gives -30 to
    // 30, one reaching only left to -30 gives -30 to 70, and none at all gives -50 to 50.
    double left = hasLeft ? surface->GetMinOffset() : hasRight ? -surface->GetMaxOffset() : -50.0;
    double right = hasRight ? surface->GetMaxOffset() : left + 100.0;
    double top = surface->GetMaxElevation();
    double bottom = surface->GetMinElevation();
    if (top <= -none) {
        top = 20.0;
        bottom = -10.0;
    } else if (bottom >= none) {
        bottom = -20.0;
    }
    scene_open_segment("current");
    scene_set_marker_symbol("(*)");
    scene_set_color("markers=black");
    scene_set_marker_size(5);
    // A flat section would have no height: one wholly at 100 becomes 99 to 101. The rod can only
    // widen this, so the height used for the margins below stays above zero.
    if (top <= bottom) {
        top += 1.0;
        bottom -= 1.0;
    }
    double offset = cogo_no_value;
    if (cogo_point_has_position(&m_ptCurrent) && cogo_is_valid(m_ptCurrent.elevation)
        && m_pLine->StationOffsetAtPoint(nullptr, &offset, &m_ptCurrent, 0) == 1) {
        const double elevation = m_ptCurrent.elevation;
        left = std::min(left, offset);
        right = std::max(right, offset);
        top = std::max(top, elevation);
        bottom = std::min(bottom, elevation);
        double hinge = cogo_no_value;
        // m_ptCatch serves as the hinge here, as in GetHinge.
        if (cogo_point_has_position(&m_ptCatch) && cogo_is_valid(m_ptCatch.elevation)
            && m_pLine->StationOffsetAtPoint(nullptr, &hinge, &m_ptCatch, 0) == 1) {
            // With the hinge nearer the centre line than the rod, the view is cut to the part from
            // the hinge outward: rod at 12 and hinge at 8 make left 8. The rod is already in the
            // box, so left stays below right.
            if (std::fabs(hinge) < std::fabs(offset)) {
                if (offset < 0.0)
                    right = hinge;
                else
                    left = hinge;
            }
            // The design slopes from the hinge, outward on the rod's side.
            const double side = offset < 0.0 ? -1.0 : 1.0;
            double cut = 0.0, fill = 0.0;
            StakingGradients(&cut, &fill);
            scene_open_segment("cutfill");
            scene_set_color("line=black");
            scene_set_line_pattern("- -");
            const double h = m_ptCatch.elevation;
            // The ratio is the run for each unit of height: with 2, a hinge at offset 8 and
            // elevation 100 on the right gives a cut line ending at 10008, 5100. These long ends
            // are kept out of the box.
            scene_insert_line(
                hinge, h, 0.0, hinge + side * cogo_slope_ratio_from_gradient(cut) * 5000.0, h + 5000.0, 0.0);
            scene_insert_line(
                hinge, h, 0.0, hinge + side * cogo_slope_ratio_from_gradient(fill) * 5000.0, h - 5000.0, 0.0);
            scene_close_segment();
        }
        scene_open_segment("position");
        scene_set_marker_symbol(m_bOnPoint ? "(*)" : "()");
        scene_set_color("markers=red");
        scene_insert_marker(offset, elevation, 0.0);
        scene_close_segment();
    }
    const double height = top - bottom;
    scene_open_segment("cl");
    scene_set_color("line=black");
    scene_insert_line(0.0, bottom - 20.0 * height, 0.0, 0.0, top + 20.0 * height, 0.0);
    scene_close_segment();
    scene_close_segment();
    scene_close_segment();
    m_sectionBox[0] = left;
    m_sectionBox[1] = right;
    // A tenth of the height is added above and below: 90 to 110 becomes 88 to 112. The sides get
    // no such margin.
    m_sectionBox[2] = bottom - height / 10.0;
    m_sectionBox[3] = top + height / 10.0;
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (CMapViewBar* viewBar = frame != nullptr ? frame->GetMapViewBar() : nullptr) {
        CNDCControl& control = viewBar->GetMapControl();
        if (control.GetSafeHwnd() != nullptr) {
            control.ZoomToBox(m_sectionBox[0], m_sectionBox[1], m_sectionBox[2], m_sectionBox[3], 0.05, 1);
            control.Redraw();
        }
    }
}

void CStakeBar::OnSectionView()
{
    CKestrelwickApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (m_sectionButton.GetSafeHwnd() == nullptr || m_pLine == nullptr || frame == nullptr)
        return;
    // The button's check state decides whether the view is shown or hidden. The key must be stored
    // before DrawSection, which opens the segment by it and does nothing while it is 0.
    const int32_t key = frame->ShowMapViewBar(m_sectionButton.GetCheck() ? 1 : 0);
    // The bar answers 0 when it has no view; segment keys are negative.
    m_pSectionView = key != kSceneNoKey ? key : 0;
    if (m_pSectionView != 0)
        DrawSection();
}
