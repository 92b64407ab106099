// The map's decorations: the north arrow with its orientation text and the
// scale bar in the window-space overlay "hud" (a stretched camera over
// -1..1, drawn at z -1000 in front of the rest of it), and the vertical grid
// in the scene.
#include "mapview/CNDCView.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCModel.h"
#include "mapview/MapBitmaps.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstring>

namespace {

// Without an application object the answer is false, so the callers fall back to the non-desktop
// bitmap, line weight and positions.
bool desktopLayout()
{
    return GetApp() != nullptr && GetApp()->IsDesktopLayout();
}

} // namespace

// Rounds d up to a whole number of round steps, so the length is never noticeably shorter than d.
// The step depends on the range d falls in: 7 takes steps of 2 and gives 8, 35 takes steps of 10
// and gives 40.
ScaleBarStep ChooseScaleBarStep(double d)
{
    ScaleBarStep step;
    // Written as a negated comparison so that NaN fails it too; such input gets the
    // default-constructed step.
    if (!(d > 0.0) || !std::isfinite(d))
        return step;
    const double magnitude = std::floor(std::log10(d));
    if (d < 1.0) {
        // The step is the power of ten at or below d, and its exponent is also the number of
        // decimals the label needs: 0.035 has magnitude -2, so the step is 0.01, the length 0.04
        // and the decimals 2.
        step.step = std::pow(10.0, magnitude);
        step.decimals = static_cast<int>(std::fabs(magnitude));
    } else if (d < 10.0) {
        step.step = 2.0;
    } else if (d < 100.0) {
        step.step = 10.0;
    } else {
        // Half of d's own power of ten: 1234 has magnitude 3, so the step is 500 and the length
        // 1500.
        step.step = 5.0 * std::pow(10.0, magnitude - 1.0);
    }
    // The quotient is rounded first so that a length that is a whole number
    // of steps is not pushed up one step by the step's binary error.
    const double steps = std::ceil(std::round(d / step.step * 1e9) / 1e9);
    step.length = steps * step.step;
    // Rounding up can reach a full unit, as 0.95 does with ten steps of 0.1; the label then needs
    // no decimals. The tolerance absorbs the binary error of the product.
    if (d < 1.0 && std::fabs(step.length - 1.0) < 1e-9)
        step.decimals = 0;
    return step;
}

void CNDCView::DrawNorthArrow(double /*angle*/, const char* text)
{
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    // The model is tested before the segment is opened, so neither way out leaves a segment open.
    if (model == nullptr || scene_open_segment_by_key(m_hudKey) == kSceneNoKey)
        return;
    const SceneKey north = scene_open_segment("northarrow");
    // Emptying the segment first makes the call repeatable: a new arrow and text replace the old
    // ones instead of piling up on them.
    scene_flush_contents(".", "everything");
    scene_set_visibility("faces=on,markers=off,edges=off,lines=off,text=on");
    scene_set_color_by_index("geometry", 5);
    scene_open_segment("arrow");
    const int bitmap = desktopLayout() ? kBitmapNorthArrowDesktop : kBitmapNorthArrow;
    model->InsertImageAt(0.0, 0.0, 0.0, bitmap, 0);
    int w = 0, h = 0;
    model->GetImageSize(bitmap, &w, &h);
    const double pixels[3] = { static_cast<double>(w), static_cast<double>(h), 0.0 };
    double window[3] = { 0.0, 0.0, 0.0 };
    // The bitmap's size is known in pixels, while the overlay is placed in window units; the
    // conversion uses the segment's key so that it follows the overlay's own camera.
    scene_compute_coordinates_by_key(north, "local pixels", pixels, "local window", window);
    const double sx = window[0];
    const double sy = window[1];
    scene_translate_object(-sx, sy, -1000.0);
    scene_close_segment();
    // The plain north text is the arrow's own letter and is not repeated.
    if (text != nullptr && std::strcmp(text, "N") != 0) {
        scene_open_segment("text");
        scene_set_text_font("size=8px");
        scene_set_text_alignment(">*");
        scene_insert_text(0.0, 0.0, 0.0, text);
        // Puts the text twice as far from the right edge at 1 as the arrow is: with sx at -0.8 the
        // arrow goes to 0.8 and the text to 0.6.
        scene_translate_object(-(2.0 * sx + 1.0), sy, -1000.0);
        scene_close_segment();
    }
    scene_close_segment();
    scene_close_segment();
}

// Gives the object units covered by one window unit, which is half the distance between the two
// bottom corners because the window runs from -1 to 1. Corners 200 apart give 100. Zero means that
// no usable scale could be measured.
double CNDCView::ScaleBarSpan()
{
    const double left[3] = { -1.0, -1.0, 0.0 }, right[3] = { 1.0, -1.0, 0.0 };
    double a[3] = { 0, 0, 0 }, b[3] = { 0, 0, 0 };
    const bool measured = scene_compute_coordinates_by_key(GetSceneKey(), "local window", left, "object", a)
        && scene_compute_coordinates_by_key(GetSceneKey(), "local window", right, "object", b);
    const double k = std::hypot(b[0] - a[0], b[1] - a[1]) / 2.0;
    return measured && std::isfinite(k) && k > 0.0 ? k : 0.0;
}

void CNDCView::DrawScaleBar()
{
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (model == nullptr)
        return;
    const bool desktop = desktopLayout();
    const double weight = desktop ? 4.0 : 2.0;
    const double barY = desktop ? -0.97 : -0.95;
    const double textY = desktop ? -0.95 : -0.9;
    const double k = ScaleBarSpan();
    const bool measured = k > 0.0;
    // Stored before the overlay is opened, so the member follows the latest measurement, zero
    // included, even when no bar is drawn.
    m_scaleBarSpan = k;

    if (scene_open_segment_by_key(m_hudKey) == kSceneNoKey)
        return;
    scene_open_segment("scalebar");
    // The flush comes before the display conditions, so a bar that is switched off or cannot be
    // measured disappears from the overlay.
    scene_flush_contents(".", "everything");
    scene_set_color_by_index("geometry", 5);
    scene_set_line_weight(weight);
    scene_set_text_alignment("*v");
    scene_style_segment("?style library/mapfont2");
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetShowScaleBar() == 1 && GetViewMode() == 2 && measured && k > 0.0
        && std::isfinite(k)) {
        // Aims at 0.35 of a window unit and lets the rounding lengthen it. With k at 100 the
        // wanted 35 becomes 40, g is 0.4, the bar runs from 0.95 left to 0.55 and the label is
        // centred at 0.75. Rounding at most about doubles the length, so the bar stays inside the
        // window.
        const ScaleBarStep step = ChooseScaleBarStep(k * 0.35);
        const double g = step.length / k;
        model->InsertPatternedLineCoords(0.95, barY, -1000.0, 0.95 - g, barY, -1000.0, 5, 0, 0);
        const CString label = app->GetUnitsSettings()->FormatDistance(step.length, 0, 0, 0, step.decimals);
        scene_insert_text(0.95 - g / 2.0, textY, -1000.0, label);
    }
    scene_close_segment();
    scene_close_segment();
}

void CNDCView::ClearHud()
{
    if (!IsUiThread()) {
        // Off the UI thread the call posts itself and returns at once, so the overlay is not yet
        // cleared when the caller goes on. The posted call holds a bare this, so the view has to
        // live until it has run.
        Post([this] { ClearHud(); });
        return;
    }
    if (scene_open_segment_by_key(m_hudKey) != kSceneNoKey) {
        scene_flush_contents(".", "text,geometry");
        scene_close_segment();
    }
    Update(0);
}

SceneKey CNDCView::SetVerticalGrid(const cogo_point_rec* first, const cogo_point_rec* second, double halfHeight)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    // The points are compared after narrowing to float, the precision the grid is built in.
    // Eastings of 5000000.1 and 5000000.2 both become 5000000.0 and count as one spot.
    const float p[3] = { static_cast<float>(first->east), static_cast<float>(first->north),
        static_cast<float>(first->elevation) };
    const float q[3] = { static_cast<float>(second->east), static_cast<float>(second->north),
        static_cast<float>(second->elevation) };
    // One spot spans no plane: the result is 1, which is not the key of a grid, and the stored
    // points, plane and key stay as they were.
    if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
        return 1;
    return BuildVerticalGrid(p, q, halfHeight);
}

// Keeps the end points, the plane and the key in members, then inserts the grid without naming a
// segment, so it goes into the one the caller has open.
SceneKey CNDCView::BuildVerticalGrid(const float* p, const float* q, double height)
{
    for (int i = 0; i < 3; ++i) {
        m_verticalGridPoints[0][i] = p[i];
        m_verticalGridPoints[1][i] = q[i];
    }
    const float h = static_cast<float>(height);
    // The plane through p, q and the points h above them; with left
    // handedness its normal is up x (q - p).
    const float along[3] = { q[0] - p[0], q[1] - p[1], q[2] - p[2] };
    // The zero third component keeps the plane vertical even when p and q differ in elevation. For
    // p at the origin, q at (10, 0, 0) and h of 5 it is (0, 50, 0), which normalises to (0, 1, 0).
    float normal[3] = { -h * along[1], h * along[0], 0.0f };
    const float n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
    // The length is zero when q lies straight above or below p, or when h is zero; the division is
    // then skipped and the normal stays zero.
    if (n > 0.0f)
        normal[0] /= n, normal[1] /= n;
    m_verticalGridPlane[0] = normal[0];
    m_verticalGridPlane[1] = normal[1];
    m_verticalGridPlane[2] = normal[2];
    // Chosen so that the plane equation gives zero at p.
    m_verticalGridPlane[3] = -(normal[0] * p[0] + normal[1] * p[1] + normal[2] * p[2]);
    // The reference points lie one cell away from p, a tenth along the line and a tenth up, so ten
    // cells each way reach q and the full height.
    const float ref1[3] = { p[0] + along[0] / 10.0f, p[1] + along[1] / 10.0f, p[2] + along[2] / 10.0f };
    const float ref2[3] = { p[0], p[1], p[2] + h / 10.0f };
    m_verticalGridKey = scene_insert_grid("quadrilateral", p, ref1, ref2, 10, 10);
    return m_verticalGridKey;
}
