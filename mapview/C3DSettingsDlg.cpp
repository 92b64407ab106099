#include "mapview/C3DSettingsDlg.h"

#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstdio>

namespace {

CNDCView* mapView()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetMapView() : nullptr;
}

CNDCModel* mapModel()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetMapModel() : nullptr;
}

// Empties the view's "xygrid" (made when missing) and leaves it open with
// the view's segment; false when there is no view.
bool openGrid()
{
    CNDCView* view = mapView();
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    if (scene_open_segment("xygrid") == kSceneNoKey) {
        scene_close_segment();
        return false;
    }
    dp_flush_contents(".", "geometry");
    return true;
}

void closeGrid()
{
    scene_close_segment();
    scene_close_segment();
    if (CNDCView* view = mapView())
        view->Update(0);
}

bool isSet(double value)
{
    return value != C3DSettingsDlg::kUnset && std::isfinite(value);
}

}  // namespace

int C3DSettingsDlg::MostCellsEast()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int C3DSettingsDlg::MostCellsNorth()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

bool C3DSettingsDlg::AutoSize()
{
    const int shown = m_planarShown;
    ShowPlanarGrid(0);
    m_planarShown = shown;
    CNDCView* view = mapView();
    CNDCModel* model = mapModel();
    if (view == nullptr || model == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return false;
    double minimum[3], maximum[3];
    const bool found = scene_compute_bounding_box(".", minimum, maximum);
    scene_close_segment();
    if (!found)
        return false;
    m_eastLength = maximum[0] - minimum[0];
    m_northLength = maximum[1] - minimum[1];
    m_eastInterval = m_eastLength / 5.0;
    m_northInterval = m_northLength / 5.0;
    m_originX = minimum[0] + model->GetOriginX();
    m_originY = minimum[1] + model->GetOriginY();
    m_originZ = minimum[2] + model->GetOriginZ();
    return true;
}

int C3DSettingsDlg::ShowPlanarGrid(int show, CString* error)
{
    m_planarShown = show;
    if (show == 1 && !isSet(m_originX) && !AutoSize()) {
        if (error)
            *error = "There is nothing on the map to size the grid to.";
        m_planarShown = 0;
        return 0;
    }
    CNDCModel* model = mapModel();
    if (!openGrid() || model == nullptr) {
        if (error)
            *error = "There is no map to show the grid on.";
        return 0;
    }
    if (show != 1) {
        closeGrid();
        return 1;
    }
    // A grid with no size, or with more cells than the screen has pixels,
    // shows nothing useful and could take all memory to draw.
    const double eastCells = m_eastInterval > 0.0 ? std::ceil(m_eastLength / m_eastInterval) : 0.0;
    const double northCells = m_northInterval > 0.0 ? std::ceil(m_northLength / m_northInterval) : 0.0;
    if (!isSet(m_eastLength) || !isSet(m_northLength) || !(eastCells >= 1.0) || !(northCells >= 1.0) ||
        eastCells > MostCellsEast() || northCells > MostCellsNorth()) {
        if (error) {
            char text[240];
            std::snprintf(text, sizeof text,
                "The grid's lengths and intervals must give between 1 x 1 and %d x %d cells (east x north).",
                MostCellsEast(), MostCellsNorth());
            *error = text;
        }
        m_planarShown = 0;
        closeGrid();
        return 0;
    }
    const double origin[3] = {m_originX - model->GetOriginX(), m_originY - model->GetOriginY(),
        (isSet(m_originZ) ? m_originZ : 0.0) - model->GetOriginZ()};
    const double east[3] = {origin[0] + m_eastInterval, origin[1], origin[2]};
    const double north[3] = {origin[0], origin[1] + m_northInterval, origin[2]};
    dp_insert_grid(".", "quadrilateral", origin, east, north, static_cast<int>(eastCells), static_cast<int>(northCells));
    scene_set_visibility("edges=on,markers=off");
    scene_set_visibility(m_planarSolid ? "faces=on" : "faces=off");
    scene_set_selectability("off");
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMonoDisplay() == 1) {
        scene_set_color_by_index("edges,faces", app->GetForegroundColor());
    } else {
        scene_set_color_by_index("edges", 146);
        scene_set_color_by_index("faces", 145);
    }
    closeGrid();
    return 1;
}
