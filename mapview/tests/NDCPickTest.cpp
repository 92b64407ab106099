// Picking on the map: the aperture and window operators by pick mode, what
// reaches the pick relay or the main frame's selection, alignment and
// parcel geometry; and points without elevation (plan only) and points far
// from the origin.
#include "MapTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/NDCPickOperators.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CParcel.h"
#include "model/CPointDatabase.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HSelectionSet.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"

#include <cmath>
#include <vector>

namespace kw_ndc_pick_test {

class NDCPick : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        theLandXmlDocument.BuildDisplay(false);
        points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        points->CreateDisplay("JOB");
        points->SetDisplayed();
        points->SetVisible();
        theLandXmlDocument.SetProjectPoints(points.get());
        database.AttachCollection(points.get());
        frame = app->GetMainFrame();
        frame->SetPickListener(2, &listener);
        // 1 map unit a pixel, the origin in the window's centre.
        ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
        scene_set_camera_target(0, 0, 0);
        scene_set_camera_position(0, 0, 1000);
        scene_set_camera_field(320, 240);
        scene_close_segment();
    }

    void TearDown() override
    {
        frame->SetPickListener(1, nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        database.AttachCollection(nullptr);
        points.reset();
        MapTest::TearDown();
    }

    // A point at local (x, y) once the first point fixed the origin at
    // (1000, 2000).
    CCgPoint* add(const char* id, double x, double y, double elevation = 5)
    {
        auto* point = new CCgPoint(points.get());
        point->SetName(id);
        point->SetX(1000 + x);
        point->SetY(2000 + y);
        if (elevation != cogo_no_value)
            point->SetZ(elevation);
        points->AddToMap(point);
        point->DrawStyled();
        return point;
    }

    // A left click (pixels) through the installed operator.
    void click(int x, int y, unsigned flags = 0)
    {
        HBaseOperator* op = view->GetCurrentOperator();
        HEventInfo down(view);
        down.SetPoint(HEventLeftButtonDown, x, y, HEventFlagLeftButton | flags);
        op->OnLButtonDown(down);
        HEventInfo up(view);
        up.SetPoint(HEventLeftButtonUp, x, y, flags);
        op->OnLButtonUp(up);
    }

    void drag(int x0, int y0, int x1, int y1, unsigned flags = 0)
    {
        HBaseOperator* op = view->GetCurrentOperator();
        HEventInfo down(view);
        down.SetPoint(HEventLeftButtonDown, x0, y0, HEventFlagLeftButton | flags);
        op->OnLButtonDown(down);
        HEventInfo move(view);
        move.SetPoint(HEventMouseMove, x1, y1, HEventFlagLeftButton | flags);
        op->OnLButtonDownAndMove(move);
        HEventInfo up(view);
        up.SetPoint(HEventLeftButtonUp, x1, y1, flags);
        op->OnLButtonUp(up);
    }

    // Pixel of a local point (1 unit a pixel, origin at 160, 120).
    static int px(double x) { return static_cast<int>(std::lround(160 + x)); }
    static int py(double y) { return static_cast<int>(std::lround(120 - y)); }

    CPointDatabase database;
    std::unique_ptr<CCgPoints> points;
    CMainFrame* frame = nullptr;
    // What the frame hands the listening tool.
    struct Notice {
        int kind = 0;
        CLandXmlElement* element = nullptr;
        FigureNode* node = nullptr;
        int32_t key = -1;
    };
    struct Listener : CLandXmlElement {
        explicit Listener(std::vector<Notice>* out)
            : notices(out)
        {
        }
        void OnNotify(UINT code, void* object, WPARAM extra, LPARAM kind) override
        {
            EXPECT_EQ(code, 2382u);
            Notice n;
            n.kind = static_cast<int>(kind);
            n.element = kind == 3 ? nullptr : static_cast<CLandXmlElement*>(object);
            n.node = kind == 3 ? static_cast<FigureNode*>(object) : nullptr;
            n.key = static_cast<int32_t>(extra);
            notices->push_back(n);
        }
        std::vector<Notice>* notices;
    };
    std::vector<Notice> notices;
    Listener listener { &notices };
};

} // namespace kw_ndc_pick_test
using namespace kw_ndc_pick_test;

TEST_F(NDCPick, ApertureHandsAPointOnByPickMode)
{
    CCgPoint* a = add("A", 0, 0);
    add("B", 60, 0);
    struct Case {
        int pickMode;
        bool delivered; // to the relay (kind 2, the point)
        bool selected; // the main frame's selected point, tool bar open
        bool rawKey; // pick mode 5: the key without an element
    } cases[] = {
        { 0, false, false, false },
        { 1, false, true, false },
        { 2, true, false, false },
        { 3, false, false, false },
        { 4, true, false, false },
        { 5, false, false, false },
    };
    for (const Case& c : cases) {
        notices.clear();
        frame->SetSelectedPoint(nullptr, 0);
        frame->SetToolbarMode(3);
        // A point selected in the last round opened the point tool bar,
        // which took the picks.
        frame->SetPickListener(c.pickMode, &listener);
        view->SetCurrentOperator(new CNDCOpSelectAperture(view, c.pickMode));
        click(px(0), py(0));
        const bool delivered = notices.size() == 1 && notices[0].kind == 2 && notices[0].element == a;
        const bool raw = notices.size() == 1 && notices[0].kind == 2 && notices[0].element == nullptr
            && notices[0].key == a->GetSegmentKey();
        EXPECT_EQ(delivered, c.delivered) << "pick mode " << c.pickMode;
        EXPECT_EQ(raw, c.rawKey) << "pick mode " << c.pickMode;
        EXPECT_EQ(frame->GetSelectedPoint() == a, c.selected) << "pick mode " << c.pickMode;
        EXPECT_EQ(frame->IsPointToolbarOpen(), c.selected ? 1 : 0) << "pick mode " << c.pickMode;
        EXPECT_EQ(view->GetSelection()->GetSize(), 0u);
    }
    // Pick mode 5 hands over the key of what a tool made selectable.
    cogo_point_rec at {};
    cogo_point_init(&at);
    at.east = 1040, at.north = 2030, at.elevation = 5;
    const SceneKey sketch = model->ResetSketch("tool");
    model->SetSegmentSelectability(sketch, 1, 0);
    const SceneKey marker = model->InsertSketchMarker(sketch, &at, 1, "x", 1.0, 0.0, 0);
    notices.clear();
    view->SetCurrentOperator(new CNDCOpSelectAperture(view, 5));
    click(px(40), py(30));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].key, marker);
    EXPECT_EQ(notices[0].element, nullptr);
}

TEST_F(NDCPick, ClickOnEmptyMapOffersThePositionWhenAllowed)
{
    add("A", 0, 0);
    view->SetCurrentOperator(new CNDCOpSelectAperture(view, 0));
    frame->SetToolbarMode(3);
    app->SetMapPositionSelect(0);
    click(px(30), py(-20));
    EXPECT_EQ(frame->GetMapSelectPosition(), nullptr);
    app->SetMapPositionSelect(1);
    click(px(30), py(-20));
    ASSERT_NE(frame->GetMapSelectPosition(), nullptr);
    EXPECT_NEAR(frame->GetMapSelectPosition()->east, 1030.0, 0.6);
    EXPECT_NEAR(frame->GetMapSelectPosition()->north, 1980.0, 0.6);
    EXPECT_TRUE(notices.empty());
}

TEST_F(NDCPick, WindowDeliversEveryPointInTheBoxOrAddsThemWithShift)
{
    add("A", 0, 0);
    add("B", 20, 10);
    add("C", 40, -10);
    add("D", 120, 90); // outside the box
    view->SetCurrentOperator(new CNDCOpSelectWindow(view, 6));
    EXPECT_STREQ(view->GetCurrentOperator()->GetName(), "Select By Window");
    drag(px(-10), py(20), px(50), py(-20));
    ASSERT_EQ(notices.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(notices[i].kind, 2);
    EXPECT_EQ(notices[3].kind, 9);
    // Lines only: the points are not selectable at all.
    notices.clear();
    view->SetCurrentOperator(new CNDCOpSelectWindow(view, 7));
    drag(px(-10), py(20), px(50), py(-20));
    EXPECT_TRUE(notices.empty());
    // Shift adds every unselected item and delivers nothing.
    view->SetCurrentOperator(new CNDCOpSelectWindow(view, 8));
    drag(px(-10), py(20), px(50), py(-20), HEventFlagShift);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, 9);
    EXPECT_EQ(view->GetSelection()->GetSize(), 3u);
    // A click (no box) selects at the click.
    view->SetCurrentOperator(new CNDCOpSelectWindow(view, 6));
    notices.clear();
    click(px(20), py(10));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(static_cast<CCgPoint*>(notices[0].element)->GetName(), CString("B"));
}

TEST_F(NDCPick, LineOfAnAlignmentSelectsItAndALineOfAParcelOpensTheParcel)
{
    add("A", 0, 0); // fixes the origin
    CLandXmlElement alignment;
    alignment.SetTypeId(1);
    CLandXmlElement collection(&alignment);
    collection.SetTypeId(66);
    CLandXmlElement geometry(&collection);
    geometry.SetTypeId(21);
    CLandXmlElement line(&geometry);
    line.SetTypeId(19);
    CParcel parcel;
    CLandXmlElement parcelGeometry(&parcel);
    parcelGeometry.SetTypeId(21);
    CLandXmlElement parcelLine(&parcelGeometry);
    parcelLine.SetTypeId(19);
    // Each line in a segment of its own that names its element.
    ASSERT_NE(scene_open_segment_by_key(model->GetModelKey()), kSceneNoKey);
    for (auto [element, y] : { std::pair<CLandXmlElement*, double> { &line, 40 }, { &parcelLine, -40 } }) {
        scene_open_segment("");
        scene_set_user_index(0, reinterpret_cast<intptr_t>(element));
        model->InsertLineBetweenCoords(900, 2000 + y, 0, 1100, 2000 + y, 0, 1);
        scene_close_segment();
    }
    scene_close_segment();
    view->SetCurrentOperator(new CNDCOpSelectAperture(view, 3));
    click(px(50), py(40));
    EXPECT_EQ(frame->GetCurrentAlignment(), &alignment);
    ASSERT_FALSE(frame->GetPostedCommands().empty());
    EXPECT_EQ(frame->GetPostedCommands().back(), 22);
    click(px(50), py(-40));
    EXPECT_EQ(frame->GetToolbarMode(), 20);
    frame->ShowParcelToolbar(0, nullptr);
}

TEST_F(NDCPick, PointsWithoutElevationShowInPlanOnly)
{
    add("A", 0, 0, 5);
    CCgPoint* flat = add("F", 30, 0, cogo_no_value);
    float x = 0, y = 0, z = 1;
    ASSERT_TRUE(scene_show_marker(flat->GetSegmentKey(), &x, &y, &z));
    EXPECT_EQ(z, 0.0f);
    // Pickable in plan, and leads back to its point.
    EXPECT_EQ(view->PickElementByKey(flat->GetSegmentKey()), flat);
    auto visible = [&] {
        const SceneKey owner = scene_show_owner(flat->GetSegmentKey());
        SceneNetAttributes net;
        scene_show_net_attributes(1, &owner, &net);
        return net.markers;
    };
    EXPECT_TRUE(visible());
    view->SetViewDirection(8);
    EXPECT_FALSE(visible());
    view->SetViewDirection(2);
    EXPECT_TRUE(visible());
}

TEST_F(NDCPick, MillimetresStayApartFarFromTheOriginAndNaNIsSkipped)
{
    // Two points 1 mm apart at ten million metres.
    auto* a = new CCgPoint(points.get());
    a->SetName("A");
    a->SetX(10000000.000);
    a->SetY(10000000.000);
    a->SetZ(100);
    points->AddToMap(a);
    a->DrawStyled();
    auto* b = new CCgPoint(points.get());
    b->SetName("B");
    b->SetX(10000000.001);
    b->SetY(10000000.000);
    b->SetZ(100);
    points->AddToMap(b);
    b->DrawStyled();
    float ax, ay, az, bx, by, bz;
    ASSERT_TRUE(scene_show_marker(a->GetSegmentKey(), &ax, &ay, &az));
    ASSERT_TRUE(scene_show_marker(b->GetSegmentKey(), &bx, &by, &bz));
    EXPECT_NEAR(bx - ax, 0.001f, 1e-6f);
    // Rendered 1 mm wide the two show as two separate marks.
    ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
    scene_set_camera_target(0.0005, 0, 0);
    scene_set_camera_position(0.0005, 0, 10);
    scene_set_camera_field(0.004, 0.003);
    scene_close_segment();
    view->Update(1);
    UiPumpUntilIdle();
    UiRenderWindowToPng(window, outputPath("map_millimetres.png").c_str());
    // Each point's label starts at its point: the two labels start 1 mm (80
    // pixels at this field) apart, not on one spot.
    auto firstInked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < height; ++y)
                if (UiRenderedPixel(window, x, y) != RGB(255, 255, 255))
                    return x;
        return -1;
    };
    const int left = firstInked(0, width / 2);
    const int right = firstInked(width / 2, width);
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(right - left, 80, 3);

    // A corrupt record: no marker, no moved origin, a sane fit.
    auto* bad = new CCgPoint(points.get());
    bad->SetName("NAN");
    bad->SetX(std::nan(""));
    bad->SetY(10000000.0);
    points->AddToMap(bad);
    bad->DrawStyled();
    EXPECT_EQ(bad->GetSegmentKey(), 0);
    EXPECT_DOUBLE_EQ(model->GetOriginX(), 10000000.0);
    view->FitCamera();
    SceneCamera camera;
    scene_show_camera_by_key(view->GetSceneKey(), &camera);
    EXPECT_TRUE(std::isfinite(camera.width) && camera.width > 0);
    EXPECT_TRUE(std::isfinite(camera.target[0]));
}

#include "exchange/CDxfFile.h"
#include "records/CFigureDatabase.h"
#include "surfaces/CDxfLayers.h"

#include <fstream>

namespace kw_ndc_pick_test {

// A drawing layer "SITE" over the points: a marker at local (40, 0), a line
// at local y = 40 from x = 0 to 80, and a half circle about local (0, -60)
// of radius 20, its top at local (0, -40).
class NDCPickDxf : public NDCPick {
protected:
    void SetUp() override
    {
        NDCPick::SetUp();
        app->SetFigureDatabase(&figures);
        add("A", 0, 0); // fixes the origin at (1000, 2000)
        path = TestOutputPath("pick_site.dxf");
        std::ofstream(path) << "0\nSECTION\n2\nENTITIES\n"
                               "0\nPOINT\n8\nSITE\n10\n1040\n20\n2000\n30\n7.5\n"
                               "0\nLINE\n8\nSITE\n10\n1000\n20\n2040\n11\n1080\n21\n2040\n"
                               "0\nARC\n8\nSITE\n10\n1000\n20\n1940\n40\n20\n50\n0\n51\n180\n"
                               "0\nENDSEC\n0\nEOF\n";
        CString error;
        layers = theLandXmlDocument.GetDxfLayers();
        ASSERT_EQ(layers->GetDxfFile().Load(model, path.c_str(), &error), 1) << error.c_str();
        layer = layers->FindLayer("SITE", path.c_str());
        ASSERT_NE(layer, nullptr);
        frame->SetToolbarMode(3);
    }
    void TearDown() override
    {
        layers->RemoveAllLayers();
        app->SetFigureDatabase(nullptr);
        NDCPick::TearDown();
    }

    void pick(int pickMode, int x, int y)
    {
        notices.clear();
        view->SetCurrentOperator(new CNDCOpSelectAperture(view, pickMode));
        click(px(x), py(y));
    }

    CFigureDatabase figures;
    CDxfLayers* layers = nullptr;
    CDxfAttach* layer = nullptr;
    std::string path;
};

} // namespace kw_ndc_pick_test
using namespace kw_ndc_pick_test;

TEST_F(NDCPickDxf, ALineOrArcBecomesTheCurrentFigureAndIsDelivered)
{
    struct Case {
        int pickMode;
        int x, y;
        std::vector<int> types; // the temporary figure's node types
        bool currentNode; // the main frame's current figure node
    } cases[] = {
        { 3, 30, 40, { FigureNodeStraight, FigureNodeStraight }, true },
        { 4, 30, 40, { FigureNodeStraight, FigureNodeStraight }, false },
        { 3, 0, -40, { FigureNodeStraight, FigureNodeOnArc, FigureNodeStraight }, true },
        { 4, 0, -40, { FigureNodeStraight, FigureNodeOnArc, FigureNodeStraight }, false },
    };
    for (const Case& c : cases) {
        frame->SetCurrentFigureNode(nullptr);
        pick(c.pickMode, c.x, c.y);
        ASSERT_EQ(notices.size(), 1u) << "pick mode " << c.pickMode << " at " << c.x << ", " << c.y;
        ASSERT_NE(notices[0].node, nullptr);
        FigureRecord* figure = notices[0].node->figure;
        ASSERT_NE(figure, nullptr) << "pick mode " << c.pickMode << " at " << c.x << ", " << c.y;
        // Picked for the listening tool: the survey's current line stays.
        EXPECT_EQ(figures.GetCurrentFigure(), nullptr);
        EXPECT_EQ(figure->figure_type, 6);
        EXPECT_STREQ(figure->description, "SITE");
        std::vector<int> types;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            types.push_back(node->node_type);
        EXPECT_EQ(types, c.types);
        // World coordinates: the line starts at (1000, 2040); the arc runs
        // from (1020, 1940) to (980, 1940).
        EXPECT_NEAR(figure->first_node->point.east, c.types.size() == 2 ? 1000.0 : 1020.0, 1e-6);
        EXPECT_NEAR(figure->first_node->point.north, c.types.size() == 2 ? 2040.0 : 1940.0, 1e-6);
        EXPECT_EQ(frame->GetCurrentFigureNode() == figure->first_node, c.currentNode);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, 3);
        EXPECT_EQ(notices[0].node, figure->first_node);
        EXPECT_EQ(frame->GetProjectView()->GetLastPickedElement(), layer);
    }
    // Picked in the survey itself (no tool listens), the line becomes the
    // current one.
    frame->SetPickListener(3, nullptr);
    pick(3, 30, 40);
    ASSERT_NE(figures.GetCurrentFigure(), nullptr);
    EXPECT_EQ(figures.GetCurrentFigure()->figure_type, 6);
    // The layer's figure goes with the layer, and so does what refers to it.
    layers->RemoveAllLayers();
    EXPECT_EQ(figures.GetCurrentFigure(), nullptr);
    EXPECT_EQ(frame->GetCurrentFigureNode(), nullptr);
}

TEST_F(NDCPickDxf, AMarkerIsSelectedAsAPointOrDeliveredAsTheLayer)
{
    // Selected: a point the layer makes of the marker, in world coordinates.
    frame->SetToolbarMode(19); // no exception for a drawing's marker
    pick(1, 40, 0);
    CCgPoint* selected = frame->GetSelectedPoint();
    ASSERT_NE(selected, nullptr);
    EXPECT_DOUBLE_EQ(selected->GetX(), 1040.0);
    EXPECT_DOUBLE_EQ(selected->GetY(), 2000.0);
    EXPECT_DOUBLE_EQ(selected->GetZ(), 7.5);
    EXPECT_EQ(selected->GetCode(), CString("SITE"));
    EXPECT_TRUE(notices.empty());

    // Delivered to a tool in the point pick modes: the layer's element.
    frame->SetToolbarMode(3);
    for (int pickMode : { 2, 4 }) {
        pick(pickMode, 40, 0);
        ASSERT_EQ(notices.size(), 1u) << pickMode;
        EXPECT_EQ(notices[0].kind, 2);
        EXPECT_EQ(notices[0].element, layer);
    }
    // A line mode does not pick the marker as a line.
    pick(3, 40, 0);
    EXPECT_EQ(figures.GetCurrentFigure(), nullptr);

    layers->RemoveAllLayers();
    EXPECT_EQ(frame->GetSelectedPoint(), nullptr);
}
