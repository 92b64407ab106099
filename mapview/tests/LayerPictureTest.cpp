// The picture a surveyor works on: an aerial image, a DXF design drawing,
// the project's LandXML file (points and an alignment) and the project's
// own points over them, rendered headless for a person to look at; and the
// map's new windows at the desktop and both hand-held sizes.
#include "mapview/tests/MapTestSupport.h"
#include "records/tests/FigureToolsFixture.h"

#include "mapview/C3DCtrlBar.h"
#include "mapview/C3DSettingsDlg.h"
#include "mapview/CCloseViewBar.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CMapViewBar.h"
#include "mapview/CMapViewDlg.h"
#include "mapview/CPointToolbar.h"
#include "mapview/CSelectLineToolbar.h"
#include "mapview/CSelectPointToolbar.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/image/RgbImage.h"
#include "shell/MainFrame.h"
#include "surfaces/CDxfLayers.h"
#include "platform/scene/SceneAttributes.h"

#include <cmath>
#include <fstream>

namespace kw_layer_picture_test {

// Joins the figure tools' project, with its points, figures and application, to an open map. The
// project's points are given a display and handed to the global LandXML document, so they are
// drawn in the same picture as the layers.
class LayerPictureTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the map is opened on the application it provides.
        FigureToolsFixture::SetUp();
        map.Open(app.get());
        theLandXmlDocument.BuildDisplay(false);
        CLayerManagerDlg::Clear();
        collection = points->GetCollection();
        // The display is created before it is marked as displayed and visible, since those calls
        // act on it.
        collection->CreateDisplay("JOB");
        collection->SetDisplayed();
        collection->SetVisible();
        theLandXmlDocument.SetProjectPoints(collection);
    }
    void TearDown() override
    {
        CLayerManagerDlg::Clear();
        // The global document holds a plain pointer to this fixture's points, so it is set to null
        // before the project is torn down.
        theLandXmlDocument.SetProjectPoints(nullptr);
        theLandXmlDocument.ClearLandXmlData();
        map.Close(app.get());
        FigureToolsFixture::TearDown();
    }

    // A 200 x 160 "aerial photo" of fields and a track, half a metre a
    // pixel, its upper-left pixel at (1000, 2080).
    std::string MakeAerial()
    {
        kwimage::RgbImage image;
        image.width = 200;
        image.height = 160;
        image.pixels.resize(200 * 160 * 3);
        for (int row = 0; row < 160; ++row)
            for (int col = 0; col < 200; ++col) {
                // Rows are stored from the top, three bytes a pixel, so row 1, column 0 starts at
                // byte 600.
                std::uint8_t* p = &image.pixels[(row * 200 + col) * 3];
                // The track is a diagonal band seven pixels wide that starts around column 20 and
                // moves one column right with each row. It takes precedence over the field
                // colours.
                const bool track = std::abs(col - row - 20) < 4;
                // Fields are 50 by 40 pixel blocks in a chequerboard: column 60, row 10 gives 1 +
                // 0, which is odd, and so the darker colour.
                const bool field = ((col / 50) + (row / 40)) % 2 == 0;
                p[0] = track ? 190 : field ? 120 : 90;
                p[1] = track ? 170 : field ? 160 : 130;
                p[2] = track ? 140 : field ? 80 : 60;
            }
        const std::string path = PathOf("aerial.jpg");
        std::string error;
        EXPECT_TRUE(kwimage::SaveJpegFile(path, image, 90, nullptr, error)) << error;
        // 200 by 160 pixels at 0.5 m cover 100 m by 80 m, roughly 1000 to 1100 east and 2000 to
        // 2080 north. The drawing, the LandXML points and the project's points are all placed
        // within that ground.
        std::ofstream(PathOf("aerial.jgw")) << "0.5\n0\n0\n-0.5\n1000\n2080\n";
        return path;
    }

    // A design drawing: a building outline, a road edge and a tree with
    // its label, on three layers.
    std::string MakeDrawing()
    {
        const std::string path = PathOf("design.dxf");
        // The stream is local, so it is flushed and closed when the function returns, before the
        // caller loads the file.
        std::ofstream out(path);
        // Writes one LINE entity at height 0. The layer is named only on the entity, as the file
        // has no tables section that declares it.
        auto line = [&](const char* layer, double x1, double y1, double x2, double y2) {
            out << "0\nLINE\n8\n" << layer << "\n10\n" << x1 << "\n20\n" << y1 << "\n30\n0\n11\n" << x2 << "\n21\n"
                << y2 << "\n31\n0\n";
        };
        out << "0\nSECTION\n2\nENTITIES\n";
        // Four lines close a rectangle 25 m by 15 m.
        line("BUILDING", 1020, 2050, 1045, 2050);
        line("BUILDING", 1045, 2050, 1045, 2065);
        line("BUILDING", 1045, 2065, 1020, 2065);
        line("BUILDING", 1020, 2065, 1020, 2050);
        line("ROAD", 1000, 2010, 1100, 2040);
        line("ROAD", 1000, 2004, 1100, 2034);
        // The circle and its label share the layer TREES, so that switching off one layer removes
        // both.
        out << "0\nCIRCLE\n8\nTREES\n10\n1070\n20\n2060\n30\n0\n40\n4\n";
        out << "0\nTEXT\n8\nTREES\n10\n1066\n20\n2054\n30\n0\n40\n2\n1\nOAK\n";
        out << "0\nENDSEC\n0\nEOF\n";
        return path;
    }

    // The project's LandXML file: four control points (the map draws no
    // LandXML alignments or parcel boundaries yet).
    std::string MakeLandXml()
    {
        const std::string path = PathOf("design.xml");
        // LandXML gives north before east, so "2005 1005 50" lies at 1005 east, 2005 north. The
        // text begins directly after the opening bracket because an XML declaration must be the
        // very first thing in a file.
        std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <CgPoints name="Control">
    <CgPoint name="CP1" code="CTRL">2005 1005 50</CgPoint>
    <CgPoint name="CP2" code="CTRL">2005 1095 51</CgPoint>
    <CgPoint name="CP3" code="CTRL">2075 1095 52</CgPoint>
    <CgPoint name="CP4" code="CTRL">2075 1005 53</CgPoint>
  </CgPoints>
</LandXML>
)";
        return path;
    }

    MapHarness map;
    // Borrowed from the project's points in SetUp and not freed here.
    CCgPoints* collection = nullptr;
};

TEST_F(LayerPictureTest, AnImageADrawingALandXmlFileAndPointsTogether)
{
    CString error;
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(MakeAerial().c_str(), "", &error), 1) << error.c_str();
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(MakeDrawing().c_str(), "", &error), 1) << error.c_str();
    ASSERT_EQ(CLayerManagerDlg::AddLayerFile(MakeLandXml().c_str(), "", &error), 1) << error.c_str();
    // The count is of files: the drawing adds one, although its three layers are items of their
    // own.
    EXPECT_EQ(CLayerManagerDlg::GetLayerCount(), 3);
    for (int i = 0; i < 6; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "%d", 1 + i);
        // The points climb from west to east, with odd ones raised 8 m: the first is at (1010,
        // 2020), the second at (1025, 2033) and the last at (1085, 2053).
        Point(id, 1010 + i * 15.0, 2020 + i * 5.0 + (i % 2) * 8.0, 50 + i);
    }
    for (const auto& entry : collection->GetPointMap())
        entry.second->DrawStyled();
    app->SetPointLabelOptions(1, 0, 0, 0);
    ::MoveWindow(map.window, 0, 0, 640, 480, TRUE);
    LayerExtents extents;
    CLayerManagerDlg::GetLayerExtents(&extents);
    ASSERT_EQ(extents.valid, 1);
    // The world file gives the centre of the first pixel, so the image's edge lies a quarter of a
    // metre outside 1000 and 2080. The tolerance of a metre allows for it.
    EXPECT_NEAR(extents.minEast, 1000.0, 1.0);
    EXPECT_NEAR(extents.maxNorth, 2080.0, 1.0);
    CNDCModel* model = app->GetMapModel();
    // The box reaches 5 m beyond the image on every side, so its edges show. It is converted to
    // the model's local coordinates, with both x values ahead of both y values.
    map.view->ZoomToBox(model->ToLocalX(995), model->ToLocalX(1105), model->ToLocalY(1995), model->ToLocalY(2085),
        kSceneNoKey, 0.02, 0);
    // The view is brought up to date before the picture is taken, here and after each change of
    // layers.
    map.view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("layers_together.png").c_str()));

    // The image hidden and the drawing's road layer off.
    for (CLayerItem* item : CLayerManagerDlg::GetItems())
        if (item->type == kLayerImageFile || (item->type == kLayerDxfLayer && item->name == "ROAD"))
            CLayerManagerDlg::ToggleItem(item);
    map.view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("layers_image_off.png").c_str()));
    // The trees' layer off takes its circle and label with it.
    for (CLayerItem* item : CLayerManagerDlg::GetItems())
        if (item->type == kLayerDxfLayer && item->name == "TREES")
            CLayerManagerDlg::ToggleItem(item);
    // The image and the road layer were not switched back on, so this picture leaves only the
    // building from the drawing, with the points.
    map.view->Update(1);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("layers_trees_off.png").c_str()));
}

// Every window of the map's tools at the desktop width and at the
// hand-held landscape and portrait sizes.
TEST_F(LayerPictureTest, TheMapsWindowsAtEverySize)
{
    CMainFrame* frameObject = app->GetMainFrame();
    // The toolbars have to exist before the calls below can show them or fetch them from the
    // frame.
    frameObject->CreateToolBars(&frame);
    UiPumpUntilIdle();
    Point("1", 1000, 2000, 50);
    Point("2", 1010, 2005, 51);
    // The figure built here supplies the node that the line toolbar is given later.
    Build({{Point("1", 1000, 2000, 50), LineCommandStraight}, {Point("2", 1010, 2005, 51), LineCommandStraight}},
        curb);
    struct Size {
        const char* name;
        int width;
    };
    // Only the width varies for the bars; each keeps the height it has when it is measured.
    const Size sizes[] = {{"desktop", 800}, {"320x240", 320}, {"240x320", 240}};
    auto render = [&](CWnd* bar, const char* name) {
        for (const Size& size : sizes) {
            CRect r;
            bar->GetWindowRect(&r);
            bar->MoveWindow(0, 0, size.width, r.Height());
            bar->ShowWindow(SW_SHOW);
            bar->Invalidate();
            // Messages queued by the move, the show and the invalidate are worked off first, so
            // the picture shows the bar laid out and painted at its new width.
            UiPumpUntilIdle();
            const std::string file = std::string(name) + "_" + size.name + ".png";
            // A failed picture is reported by its file name, such as "3d_bar_320x240.png", and the
            // remaining sizes are still rendered.
            EXPECT_TRUE(UiRenderWindowToPng(bar->GetSafeHwnd(), TestOutputPath(file.c_str()).c_str())) << file;
        }
    };
    frameObject->ShowPointChooser(1, "Enter/Pick Occupy Pnt", "2", nullptr, 1, nullptr);
    render(frameObject->GetSelectPointToolbar(), "point_chooser");
    frameObject->ShowPointChooser(0, "", "", nullptr, 1, nullptr);

    frameObject->ShowPointToolbar(1, points->FindPoint("1"));
    render(frameObject->GetPointToolbar(), "point_toolbar");
    frameObject->ShowPointToolbar(0, nullptr);

    frameObject->ShowSelectLineToolbar(1, nullptr);
    CSelectLineToolbar* line = frameObject->GetSelectLineToolbar();
    // The handler is called directly with the figure's first node, so the toolbar shows a figure
    // without a pick on the map.
    line->OnNotify(2382, figures->GetFirstFigure()->first_node, 0, 3);
    render(line, "select_line_figure");
    line->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
    // The mode handler is run by hand after the list's selection is set, so the toolbar has
    // switched to points before it is rendered.
    line->OnModeChange();
    render(line, "select_line_points");
    line->OnCancel();

    frameObject->Show3DCtrlBar(1);
    render(frameObject->Get3DCtrlBar(), "3d_bar");
    frameObject->Show3DCtrlBar(0);

    frameObject->ShowCloseViewBar(1, nullptr);
    render(frameObject->GetCloseViewBar(), "close_view_bar");
    frameObject->ShowCloseViewBar(0, nullptr);

    frameObject->ShowMapViewBar(1);
    render(frameObject->GetMapViewBar(), "map_view_bar");
    frameObject->ShowMapViewBar(0);

    // The dialogs, at the sizes of the screens they cover.
    const struct {
        const char* name;
        int width, height;
    } screens[] = {{"desktop", 800, 600}, {"320x240", 320, 240}, {"240x320", 240, 320}};
    CMapViewDlg mapView;
    // Shown modeless, the dialog leaves control with the test, which can resize and render it
    // directly.
    mapView.ShowModeless(1);
    mapView.ShowSegment(app->GetMapModel()->GetModelKey());
    for (const auto& s : screens) {
        mapView.MoveWindow(0, 0, s.width, s.height);
        // A new arrangement is requested after each resize and is carried out by the time the
        // message pump is idle.
        mapView.RequestArrange();
        mapView.Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(
            mapView.GetSafeHwnd(), TestOutputPath((std::string("map_view_dlg_") + s.name + ".png").c_str()).c_str()));
    }
    mapView.CloseModeless();

    C3DSettingsDlg* grid = frameObject->Get3DSettings();
    grid->SetOrigin(1000, 2000, 50);
    grid->SetLengths(100, 80);
    grid->SetIntervals(10, 10);
    // DoModal does not return while the dialog is open, so the rendering is queued beforehand and
    // runs from inside the modal loop. The action refers to the list of screens by reference,
    // which holds because DoModal is called in the same scope.
    UiQueueIdleAction([&] {
        auto* dialog = ActiveDialog<C3DSettingsDlg>();
        ASSERT_NE(dialog, nullptr);
        for (const auto& s : screens) {
            dialog->MoveWindow(0, 0, s.width, s.height);
            dialog->RequestArrange();
            dialog->Invalidate();
            UiPumpUntilIdle();
            EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(),
                TestOutputPath((std::string("map_grid_dlg_") + s.name + ".png").c_str()).c_str()));
        }
        // Cancelling from within the action ends the modal loop; DoModal then returns IDCANCEL,
        // which the test checks.
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(grid->DoModal(), IDCANCEL);
}

} // namespace kw_layer_picture_test
using namespace kw_layer_picture_test;
