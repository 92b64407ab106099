// Pictures of the map for a person to look at, written beside the test
// program: a project of coded points with figures in plan with the
// navigation arrow to the position, the north arrow and the scale bar
// (map_plan.png), the same zoomed to a window (map_zoom_window.png) and
// orbited in 3D (map_orbit.png), and the preview control in a dialog
// (map_preview_dialog.png), whose drag-pan is checked too.
#include "mapview/tests/MapTestSupport.h"
#include "records/tests/FigureFixture.h"

#include "mapview/CNDCControl.h"
#include "mapview/NDCCameraOperators.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/scene/HEventInfo.h"
#include "platform/win/DialogTemplate.h"
#include "totalstation/CT2Setup.h"
#include "ui/XGDialog.h"

#include <cmath>

namespace kw_map_pictures_test {

enum : UINT { kPreviewTemplate = 19377, kPreviewArea = 1001 };

DialogTemplate MakePreviewTemplate()
{
    DialogTemplate t;
    t.id = kPreviewTemplate;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "", kPreviewArea, 8, 22, 144, 90, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakePreviewTemplate);

class CPreviewDialog : public CXGDialog {
public:
    CPreviewDialog()
        : CXGDialog(kPreviewTemplate, nullptr)
    {
        SetCaption("Stake Line");
    }

    BOOL OnInitDialog() override
    {
        CXGDialog::OnInitDialog();
        preview.SubclassDlgItem(kPreviewArea, this);
        // The control shows the project's model under its own camera.
        CNDCView* view = GetApp()->GetMapView();
        if (scene_open_segment_by_key(preview.GetWindowSegment()) != kSceneNoKey) {
            scene_set_handedness("right");
            scene_set_color_by_index("windows", 255);
            scene_open_segment("content");
            scene_include_segment_by_key(view->GetModel()->GetModelKey());
            scene_close_segment();
            scene_close_segment();
        }
        return FALSE;
    }

    CNDCControl preview;
};

class MapPictures : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        map.Open(app.get());
        theLandXmlDocument.BuildDisplay(false);
        OpenProject();
        collection = points->GetCollection();
        ASSERT_NE(collection, nullptr);
        collection->CreateDisplay("JOB");
        collection->SetDisplayed();
        collection->SetVisible();
        theLandXmlDocument.SetProjectPoints(collection);
        Style(curb, 1, "()", 3);
        Style(fence, 5, "X", 5);
        Style(noCode, 0, "+", 250);
    }

    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        map.Close(app.get());
        FigureFixture::TearDown();
    }

    static void Style(fcf_feature_rec* code, int lineColour, const char* symbol, int pointColour)
    {
        const std::string path = std::string("?style library/featurecodes/") + code->name;
        code->style_key = scene_open_segment(path.c_str());
        scene_set_color_by_index("edges,lines,faces", lineColour);
        scene_set_color_by_index("markers", pointColour);
        scene_set_marker_symbol(symbol);
        scene_set_marker_size(0.6);
        scene_set_line_weight(2);
        scene_close_segment();
    }

    // A project: a kerb with arcs and a fence along a spline, their points
    // coded as the figures, a scatter of points without figures, and one
    // point lacking elevation.
    void BuildProject()
    {
        Build({ { Point("101", 612000, 5410000, 50, "CURB"), LineCommandStraight },
                  { Point("102", 612030, 5410000, 50.2, "CURB"), LineCommandStraight },
                  { Point("103", 612030, 5410015, 50.4, "CURB"), LineCommandArcByCentre },
                  { Point("104", 612045, 5410015, 50.6, "CURB"), LineCommandStraight },
                  { Point("105", 612045, 5410045, 51, "CURB"), LineCommandStraight },
                  { Point("106", 612030, 5410058, 51.5, "CURB"), LineCommandArcThroughPoint },
                  { Point("107", 612012, 5410050, 52, "CURB"), LineCommandStraight } },
            curb);
        std::vector<std::pair<cogo_point_rec, int>> steps;
        for (int i = 0; i < 8; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", 201 + i);
            steps.push_back({ Point(id, 611995 + i * 8.0, 5410025 + ((i % 2) ? 6.0 : -6.0), 49 + i * 0.5, "FENCE"),
                i == 0 ? LineCommandStraight : LineCommandSpline });
        }
        Build(steps, fence);
        for (int i = 0; i < 40; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", 301 + i);
            Point(id, 611990 + std::fmod(i * 37.0, 70.0), 5409995 + std::fmod(i * 23.0, 70.0), 48 + (i % 7),
                nullptr);
        }
        Point("400", 612060, 5410030, cogo_no_value, nullptr);
        for (const auto& entry : collection->GetPointMap())
            entry.second->DrawStyled();
        figures->DrawAllFigures();
    }

    MapHarness map;
    CCgPoints* collection = nullptr;
};

} // namespace kw_map_pictures_test
using namespace kw_map_pictures_test;

TEST_F(MapPictures, ProjectInPlanZoomedAndOrbited)
{
    BuildProject();
    CNDCView* view = map.view;
    app->SetPointLabelOptions(1, 0, 0, 1);
    view->SetViewDirection(2);
    view->SetMapOrientation(0, nullptr);
    // A total station on 101 sees the prism north-east of the kerb.
    app->SetInstrumentType(2);
    app->GetSetupManager()->GetCurrentSetup()->SetStationPoint("101");
    view->UpdateCurrentPosition(5410040, 612020, 50, 0, 0);
    EXPECT_EQ(view->IsNavigationArrowShown(), 1);
    EXPECT_EQ(countContents(view->GetTargetKey(), "polylines,lines"), 1);
    // At rest the arrow points from the position to the station.
    {
        ASSERT_NE(scene_open_segment_by_key(view->GetTargetKey()), kSceneNoKey);
        const SceneKey arrow = scene_find_segment("arrow");
        scene_close_segment();
        float m[16];
        ASSERT_NE(scene_open_segment_by_key(arrow), kSceneNoKey);
        ASSERT_TRUE(scene_show_modelling_matrix(m));
        scene_close_segment();
        // Row vectors: the apex (0, 1, 0) less the base centre (0, 0, 0).
        const double dx = m[4], dy = m[5];
        const double toStation = std::atan2(5410000 - 5410040.0, 612000 - 612020.0);
        EXPECT_NEAR(std::atan2(dy, dx), toStation, 1e-3);
        // Moving, it points along the heading (90: east) and is filled.
        view->UpdateCurrentPosition(5410041, 612021, 50, 1.5, 90);
        ASSERT_NE(scene_open_segment_by_key(arrow), kSceneNoKey);
        ASSERT_TRUE(scene_show_modelling_matrix(m));
        std::string visibility;
        scene_show_visibility(&visibility);
        scene_close_segment();
        EXPECT_NEAR(std::atan2(m[5], m[4]), 0.0, 1e-3);
        EXPECT_NE(visibility.find("faces=on"), std::string::npos) << visibility;
        view->UpdateCurrentPosition(5410040, 612020, 50, 0, 0);
    }
    view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("map_plan.png").c_str()));

    // Zoom to a window round the kerb's arcs.
    view->SetCurrentOperator(new CNDCOpZoomWindow(view));
    HEventInfo down(view), move(view), up(view);
    down.SetPoint(HEventLeftButtonDown, 170, 40, HEventFlagLeftButton);
    move.SetPoint(HEventMouseMove, 260, 140, HEventFlagLeftButton);
    up.SetPoint(HEventLeftButtonUp, 260, 140, 0);
    const double before = [&] {
        SceneCamera c;
        scene_show_camera_by_key(view->GetSceneKey(), &c);
        return c.width;
    }();
    view->GetCurrentOperator()->OnLButtonDown(down);
    view->GetCurrentOperator()->OnLButtonDownAndMove(move);
    EXPECT_EQ(view->GetCurrentOperator()->OnLButtonUp(up), HOperatorReady);
    SceneCamera zoomed;
    scene_show_camera_by_key(view->GetSceneKey(), &zoomed);
    EXPECT_LT(zoomed.width, before / 2);
    view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("map_zoom_window.png").c_str()));

    // Orbit into 3D: the point without elevation leaves the picture.
    view->SetViewDirection(2);
    view->OrbitSteps(6, -10);
    view->SetViewMode(1);
    view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("map_orbit.png").c_str()));
    view->SetCurrentOperator(nullptr);
}

TEST_F(MapPictures, PreviewControlInADialogPansWithTheMouse)
{
    BuildProject();
    CPreviewDialog dlg;
    dlg.ShowModeless(1);
    ASSERT_TRUE(dlg.GetSafeHwnd());
    const SceneKey segment = dlg.preview.GetWindowSegment();
    ASSERT_NE(segment, kSceneNoKey);
    dlg.preview.ZoomToBox(-15, 65, -10, 65, 0.05, 2);
    SceneCamera camera;
    scene_show_camera_by_key(segment, &camera);
    EXPECT_EQ(camera.projection, SceneProjection::Orthographic);
    // The map view's own ZoomToBox stretches for any flag but 0.
    map.view->ZoomToBox(-15, 65, -10, 65, segment, 0.05, 2);
    scene_show_camera_by_key(segment, &camera);
    EXPECT_EQ(camera.projection, SceneProjection::Stretched);
    dlg.preview.ZoomToBox(-15, 65, -10, 65, 0.05, 0);
    UiPumpUntilIdle();
    dlg.preview.Redraw();
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(dlg.GetSafeHwnd(), TestOutputPath("map_preview_dialog.png").c_str()));

    // Drag 20 pixels right: the pressed world point ends under the release.
    auto worldAt = [&](int x, int y) {
        const double pixel[3] = { double(x), double(y), 0 };
        double world[3] = { 0, 0, 0 };
        scene_compute_coordinates_by_key(segment, "local pixels", pixel, "world", world);
        return std::pair<double, double>(world[0], world[1]);
    };
    const HWND control = dlg.preview.GetSafeHwnd();
    const auto pressed = worldAt(50, 40);
    ::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
    ::SendMessage(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 40));
    ::SendMessage(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 40));
    ::SendMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(70, 40));
    const auto released = worldAt(70, 40);
    EXPECT_NEAR(released.first, pressed.first, 1e-3);
    EXPECT_NEAR(released.second, pressed.second, 1e-3);
    EXPECT_EQ(dlg.preview.IsDragging(), 0);
    // With panning off, moves leave the camera.
    dlg.preview.EnablePan(0);
    scene_show_camera_by_key(segment, &camera);
    ::SendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 40));
    ::SendMessage(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 60));
    SceneCamera after;
    scene_show_camera_by_key(segment, &after);
    EXPECT_DOUBLE_EQ(after.target[0], camera.target[0]);
    ::SendMessage(control, WM_LBUTTONUP, 0, MAKELPARAM(90, 60));

    // Closing the dialog deletes the control's window segment.
    dlg.CloseModeless();
    UiPumpUntilIdle();
    EXPECT_EQ(scene_show_key_status(segment), "invalid");
    map.view->Update(0);
}
