// The map view: guarded redraw, the redraw lock, the message line, showing
// and dimming the project data, the palette and the work-area operations.
#include "MapTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCUpdateLock.h"
#include "platform/scene/HBaseOperator.h"
#include "platform/win/Resources.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace kw_ndc_view_test {

cogo_point_rec viewPoint(double east, double north, double elevation = cogo_no_value, const char* id = "")
{
    cogo_point_rec p {};
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = elevation;
    std::snprintf(p.id, sizeof p.id, "%s", id);
    return p;
}

// Looks straight down on local (x, 0) over a field 80 by 60 units wide and
// redraws the map (a unit is 4 pixels of the 320 by 240 window).
void drawLookingDownAt(CNDCView* view, double x)
{
    ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
    scene_set_camera_target(x, 0, 0);
    scene_set_camera_position(x, 0, 1000);
    scene_set_camera_up_vector(0, 1, 0);
    scene_set_camera_field(80, 60);
    scene_close_segment();
    view->Update(1);
    UiPumpUntilIdle();
}

} // namespace kw_ndc_view_test
using namespace kw_ndc_view_test;

using NDCView = MapTest;

TEST_F(NDCView, UpdateDrawsOnlyWhenTheApplicationIsReady)
{
    view->Update(0);
    EXPECT_TRUE(viewRedrawn());
    app->SetReady(0);
    view->Update(0);
    EXPECT_FALSE(viewRedrawn());
}

TEST_F(NDCView, UpdateIsDroppedWhileAnotherThreadHoldsTheRedraw)
{
    std::atomic<bool> held { false }, release { false };
    std::thread holder([&] {
        std::lock_guard<TimedMutex> lock(view->GetUpdateMutex());
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    view->Update(0);
    EXPECT_FALSE(viewRedrawn());
    release = true;
    holder.join();
    view->Update(0);
    EXPECT_TRUE(viewRedrawn());
}

TEST_F(NDCView, UpdateFromAnotherThreadLeavesTheRedrawToTheInterfaceThread)
{
    std::thread other([&] { view->Update(0); });
    other.join();
    EXPECT_FALSE(viewRedrawn());
    EXPECT_TRUE(view->IsRedrawPending());
    view->Update(0);
    EXPECT_TRUE(viewRedrawn());
    EXPECT_FALSE(view->IsRedrawPending());
}

// A receiver's or instrument's thread posts map work while the interface
// loop waits with nothing to do (the worker starts from the loop's idle
// moment): the loop is woken, runs the work on its own thread and draws
// the redraw the work left waiting, without any paint or Update asking.
TEST_F(NDCView, WorkPostedFromAnotherThreadRunsOnTheInterfaceThreadAtTheLoopsNextTurn)
{
    UiSetStallTimeout(10000);
    // Nothing waits to be painted or drawn before the post.
    UiPumpUntilIdle();
    viewRedrawn();
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> ran { false };
    std::thread::id ranOn;
    std::thread worker;
    UiQueueIdleAction([&] {
        worker = std::thread([&] {
            view->Post([&] {
                ranOn = std::this_thread::get_id();
                ran = true;
            });
        });
    });
    MSG m;
    bool quit = false;
    while (!ran) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        DispatchMessage(&m);
    }
    worker.join();
    UiSetStallTimeout(3000);
    EXPECT_FALSE(quit) << "the interface loop was not woken";
    EXPECT_EQ(ranOn, self);
    EXPECT_TRUE(viewRedrawn());
    EXPECT_FALSE(view->IsRedrawPending());
}

// A wake that arrives after the map view is gone does nothing.
TEST_F(NDCView, AWakeArrivingAfterTheViewIsGoneIsHarmless)
{
    bool ran = false;
    std::thread worker([&] { view->Post([&] { ran = true; }); });
    worker.join();
    app->DestroyMapView();
    view = nullptr;
    UiPumpUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(NDCView, NestedLocksRedrawOnceWhenTheOutermostEnds)
{
    {
        CNDCUpdateLock outer;
        EXPECT_EQ(app->IsReady(), 0);
        {
            CNDCUpdateLock inner;
            view->Update(0);
        }
        EXPECT_EQ(app->IsReady(), 0);
        EXPECT_FALSE(viewRedrawn());
    }
    EXPECT_EQ(app->IsReady(), 1);
    EXPECT_TRUE(viewRedrawn());
}

TEST_F(NDCView, SuppressedLockRestoresTheFlagWithoutRedrawing)
{
    {
        CNDCUpdateLock lock;
        lock.SuppressUpdate(1);
    }
    EXPECT_EQ(app->IsReady(), 1);
    EXPECT_FALSE(viewRedrawn());
}

TEST_F(NDCView, LockWithoutAMapViewOnlyRestoresTheFlag)
{
    app->DestroyMapView();
    view = nullptr;
    {
        CNDCUpdateLock lock;
    }
    EXPECT_EQ(app->IsReady(), 1);
}

TEST_F(NDCView, HudTextKeepsAndRestoresItsDefault)
{
    view->SetHudText("Pick a point", 0);
    EXPECT_EQ(std::string(view->GetDefaultHudText()), "Pick a point");
    view->SetHudText("Measuring", 2);
    EXPECT_EQ(std::string(view->GetHudText()), "Measuring");
    EXPECT_EQ(std::string(view->GetDefaultHudText()), "Pick a point");
    view->SetHudText("", 1);
    EXPECT_EQ(std::string(view->GetHudText()), "Pick a point");
}

TEST_F(NDCView, HudTextIsBlueOnEitherBackgroundWithoutMonoDisplay)
{
    for (int white : { 1, 0 }) {
        app->SetWhiteBackground(white);
        view->SetHudText("x", 2);
        EXPECT_EQ(view->GetHudColor(), 0xFF0000u) << "white background " << white;
    }
    app->SetMonoDisplay(1);
    app->SetWhiteBackground(1);
    view->SetHudText("x", 2);
    EXPECT_EQ(view->GetHudColor(), 0u);
}

TEST_F(NDCView, ClearedHudTextLeavesNoTraceOnTheMap)
{
    // Every pixel of the message's corner is plain background once the
    // message is cleared: no fringe of the old letters stays behind.
    app->SetWhiteBackground(1);
    view->Update(1);
    UiPumpUntilIdle();
    view->SetHudText("Select Point", 0);
    UiPumpUntilIdle();
    int lettered = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            lettered += UiRenderedPixel(window, x, y) != RGB(255, 255, 255) ? 1 : 0;
    ASSERT_GT(lettered, 0);
    view->SetHudText("", 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(window, outputPath("hud_cleared.png").c_str()));
    int left = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            left += UiRenderedPixel(window, x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(left, 0);
}

TEST_F(NDCView, DimThenShowKeepsTheModelIncludedOnce)
{
    view->ShowProjectData(0, 1);
    EXPECT_EQ(view->IsProjectDataShown(), 0);
    view->ShowProjectData(1, 0);
    EXPECT_EQ(view->IsProjectDataShown(), 1);
    ASSERT_EQ(scene_open_segment_by_key(view->GetSceneKey()), view->GetSceneKey());
    const SceneKey modelSegment = scene_find_segment("model");
    scene_close_segment();
    EXPECT_EQ(countContents(modelSegment, "includes"), 1);
    // The dim is undone: the model's own segment sets no colour of its own.
    EXPECT_EQ(countContents(model->GetModelKey(), "color"), 0);
}

TEST_F(NDCView, HideRemovesTheModelInclude)
{
    view->ShowProjectData(0, 0);
    EXPECT_EQ(view->GetModelIncludeKey(), kSceneNoKey);
    view->ShowProjectData(1, 0);
    EXPECT_NE(view->GetModelIncludeKey(), kSceneNoKey);
}

namespace kw_ndc_view_test {

struct CountingOperator : HBaseOperator {
    explicit CountingOperator(HBaseView* v, int* deleted)
        : HBaseOperator(v)
        , deleted(deleted)
    {
    }
    ~CountingOperator() override { ++*deleted; }
    int* deleted;
};

} // namespace kw_ndc_view_test
using namespace kw_ndc_view_test;

TEST_F(NDCView, AReplacedOperatorLivesUntilNoOperatorCanBeRunning)
{
    int deleted = 0;
    view->SetCurrentOperator(new CountingOperator(view, &deleted));
    // The change may come from inside the operator's own event handling.
    view->SetCurrentOperator(nullptr);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(view->GetCurrentOperator(), nullptr);
    view->DeleteRetiredOperators();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(view->GetRetiredOperatorCount(), 0u);
}

TEST_F(NDCView, MouseFlagsTranslate)
{
    struct Case {
        int window, kit;
    } cases[]
        = { { 0x1, 0x10 }, { 0x2, 0x40 }, { 0x10, 0x20 }, { 0x4, 0x4 }, { 0x8, 0x2 }, { 0x1 | 0x8, 0x12 } };
    for (const Case& c : cases)
        EXPECT_EQ(CNDCView::MapMouseFlags(c.window), c.kit) << c.window;
}

TEST(NDCPalette, NamedEntriesAndRange)
{
    struct Case {
        int index;
        COLORREF rgb;
    } cases[] = { { 0, RGB(0, 0, 0) }, { 1, RGB(255, 0, 0) }, { 5, RGB(0, 0, 255) },
        { 7, RGB(255, 255, 255) }, { 8, RGB(99, 101, 99) }, { 11, RGB(255, 130, 123) },
        { 12, RGB(165, 8, 0) }, { 146, RGB(74, 44, 0) }, { 249, RGB(33, 16, 16) }, { 250, RGB(57, 60, 57) },
        { 255, RGB(255, 255, 255) }, { -1, 0 }, { 256, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(CNDCView::ColorIndexToRgb(c.index), c.rgb) << c.index;
    EXPECT_EQ(CNDCView::RgbToColorIndex(RGB(0, 0, 255)), 5);
    // White is 7 before it is 255; the last entry is never answered.
    EXPECT_EQ(CNDCView::RgbToColorIndex(RGB(255, 255, 255)), 7);
    EXPECT_EQ(CNDCView::RgbToColorIndex(RGB(1, 2, 3)), -1);
}

TEST_F(NDCView, ConstructionLinesClearByGroup)
{
    const cogo_point_rec a = viewPoint(1000, 2000), b = viewPoint(1010, 2010);
    model->AddConstructionLine(&a, &b, 1, 0, 1);
    model->AddConstructionLine(&a, &b, 1, 0, 2);
    model->AddConstructionLine(&a, &b, 1, 0, 0);
    const SceneKey group1 = workareaSegment(view, "constructionlines/1");
    const SceneKey group2 = workareaSegment(view, "constructionlines/2");
    model->ClearConstructionLines(2);
    EXPECT_EQ(countContents(group2, "geometry"), 0);
    EXPECT_EQ(countContents(group1, "geometry"), 1);
    model->ClearConstructionLines(0);
    EXPECT_EQ(countContents(workareaSegment(view, "constructionlines"), "everything"), 0);
}

TEST_F(NDCView, SketchesResetAndClear)
{
    const SceneKey sketch = model->ResetSketch("inverse");
    ASSERT_NE(sketch, kSceneNoKey);
    const cogo_point_rec a = viewPoint(1000, 2000), b = viewPoint(1010, 2010);
    ASSERT_EQ(scene_open_segment_by_key(sketch), sketch);
    model->InsertLineBetween(&a, &b, 1);
    scene_close_segment();
    EXPECT_EQ(countContents(sketch, "geometry"), 1);
    EXPECT_EQ(model->ResetSketch("inverse"), sketch);
    EXPECT_EQ(countContents(sketch, "geometry"), 0);
    model->ResetSketch("other");
    model->ClearSketch("missing");
    model->ClearSketch("*");
    EXPECT_EQ(countContents(workareaSegment(view, "sketch"), "segments"), 0);
}

TEST_F(NDCView, StyledSubsegmentsAreNewEachCall)
{
    const SceneKey parent = model->ResetSketch("styled");
    const SceneKey first = model->CreateStyledSubsegment(parent, 1, "- -", 2.0);
    const SceneKey second = model->CreateStyledSubsegment(parent, 3, "----", 1.0);
    EXPECT_NE(first, kSceneNoKey);
    EXPECT_NE(first, second);
    EXPECT_EQ(scene_show_owner(first), parent);
    EXPECT_EQ(model->CreateStyledSubsegment(kSceneNoKey, 1, "----", 1.0), kSceneNoKey);
}

TEST_F(NDCView, DirectedArcOfCollinearPointsIsALineWithTheLineArrow)
{
    const SceneKey parent = model->ResetSketch("arrows");
    const cogo_point_rec s = viewPoint(1000, 2000), m = viewPoint(1005, 2005), e = viewPoint(1010, 2010);
    const SceneKey sub = model->InsertDirectedArc(parent, &s, &e, &m, 1, "----", 1.0, 1);
    ASSERT_NE(sub, kSceneNoKey);
    SceneNetAttributes net;
    ASSERT_TRUE(scene_show_net_attributes(1, &sub, &net));
    EXPECT_EQ(net.dcPolylineCallback, "arrow_line");
    EXPECT_EQ(countContents(sub, "circular arcs"), 0);
    EXPECT_EQ(countContents(sub, "polylines"), 1);
}

TEST_F(NDCView, SketchMarkerHasAContrastMarkerOnlyWithAStep)
{
    const SceneKey parent = model->ResetSketch("markers");
    const cogo_point_rec p = viewPoint(1000, 2000, 5);
    const SceneKey marker = model->InsertSketchMarker(parent, &p, 1, "()", 1.0, 0.3, 7);
    ASSERT_NE(marker, kSceneNoKey);
    const SceneKey outer = scene_show_owner(scene_show_owner(marker));
    EXPECT_EQ(countContents(outer, "segments"), 2);
    const SceneKey plain = model->InsertSketchMarker(parent, &p, 1, "()", 1.0, 0.0, 7);
    EXPECT_EQ(countContents(scene_show_owner(scene_show_owner(plain)), "segments"), 1);
}

TEST_F(NDCView, SketchMarkersAreSizedInScreenPixelsNotByTheWindowHeight)
{
    // A tool's marked point ("(*)" of size 4 with a contrast ring, as the
    // resection bar marks its selected control point) is a small dot a few
    // pixels across: its size is its radius in pixels.
    struct Case {
        double size;
        double contrast;
        int across;
    };
    for (const Case c : { Case { 4, 1, 8 }, Case { 2, 0, 4 }, Case { 3, 0, 6 } }) {
        model->Reset();
        const SceneKey sketch = model->ResetSketch("marker size");
        const cogo_point_rec p = viewPoint(1000, 2000, 0);
        model->InsertSketchMarker(sketch, &p, 5, "(*)", c.size, c.contrast, 1);
        drawLookingDownAt(view, 0);
        int left = width, right = -1;
        for (int x = 0; x < width; ++x)
            if (UiRenderedPixel(window, x, height / 2) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (c.size == 4) {
            EXPECT_TRUE(UiRenderWindowToPng(window, outputPath("sketch_marker_size4.png").c_str()));
        }
        ASSERT_GE(right, left) << "size " << c.size;
        EXPECT_NEAR(right - left + 1, c.across, 1) << "size " << c.size;
        EXPECT_NEAR((left + right) / 2.0, width / 2.0, 1.5) << "size " << c.size;
    }
}

namespace kw_ndc_view_test {

class ArrowHeads : public MapTest {
protected:
    // Draws one styled line from (1000, 2000) to (1000 + length, 2000) with
    // or without its arrow, the view showing local x from -20 to 60, and
    // answers the inked pixels in the box around pixel (x, 120).
    int inkNear(double length, int arrow, int x)
    {
        model->Reset();
        const SceneKey sketch = model->ResetSketch("arrow test");
        const cogo_point_rec a = viewPoint(1000, 2000, 0), b = viewPoint(1000 + length, 2000, 0);
        model->InsertStyledLine(sketch, &a, &b, 5, "----", 1.0, arrow);
        drawLookingDownAt(view, 20);
        int inked = 0;
        for (int py = 108; py <= 132; ++py)
            for (int px = x - 16; px <= x; ++px)
                if (px >= 0 && px < width && UiRenderedPixel(window, px, py) != RGB(255, 255, 255))
                    ++inked;
        return inked;
    }
};

} // namespace kw_ndc_view_test
using namespace kw_ndc_view_test;

TEST_F(ArrowHeads, HeadIsDrawnOnlyWhenItsTipIsInsideTheWindow)
{
    // Tip at pixel 240 of 320: the head adds to the line.
    EXPECT_GT(inkNear(40, 1, 240), inkNear(40, 0, 240));
    // Tip beyond the right edge: the line alone.
    EXPECT_EQ(inkNear(100, 1, 319), inkNear(100, 0, 319));
}

TEST_F(NDCView, CenterOnLooksStraightDownOnThePointAndMarksItOnce)
{
    model->Reset();
    double x = 5000, y = 6000, z = 0;
    model->ToLocal(&x, &y, &z);
    ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
    scene_set_camera_target(1, 2, 0);
    scene_set_camera_position(4, 6, 1000);
    scene_set_camera_field(40, 30);
    scene_close_segment();
    cogo_point_rec p = viewPoint(5010, 6020, 3);
    std::strcpy(p.id, "P7");
    view->CenterOn(&p, 1);
    view->CenterOn(&p, 1);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    EXPECT_DOUBLE_EQ(camera.target[0], 10.0);
    EXPECT_DOUBLE_EQ(camera.target[1], 20.0);
    EXPECT_DOUBLE_EQ(camera.target[2], 3.0);
    EXPECT_DOUBLE_EQ(camera.position[0], 10.0);
    EXPECT_DOUBLE_EQ(camera.position[1], 20.0);
    EXPECT_DOUBLE_EQ(camera.position[2], 3.0 + 5 * 40.0);
    EXPECT_DOUBLE_EQ(camera.width, 40.0);
    // One marker of type 0 (bitmap 521) with the point's ID.
    const SceneKey marker = workareaSegment(view, "markers/0/521");
    ASSERT_NE(marker, kSceneNoKey);
    EXPECT_EQ(countContents(marker, "images"), 1);
    EXPECT_EQ(countContents(marker, "text"), 1);
}

TEST_F(NDCView, ZoomToEntityCentresOnTheSegment)
{
    model->Reset();
    const SceneKey sketch = model->ResetSketch("zoom");
    const cogo_point_rec a = viewPoint(1000, 2000, 0), b = viewPoint(1100, 2050, 0);
    ASSERT_EQ(scene_open_segment_by_key(sketch), sketch);
    model->InsertLineBetween(&a, &b, 1);
    scene_close_segment();
    view->ZoomToEntity(sketch);
    SceneCamera camera;
    ASSERT_TRUE(scene_show_camera_by_key(view->GetSceneKey(), &camera));
    EXPECT_NEAR(camera.target[0], 50.0, 1e-6);
    EXPECT_NEAR(camera.target[1], 25.0, 1e-6);
    EXPECT_GE(camera.width, 100.0);
}

namespace kw_ndc_view_test {

// A 2 by 2 bitmap of one red shade under an id.
void registerPlain(UINT id, int red)
{
    const DWORD rgb = static_cast<DWORD>(red) << 16;
    const DWORD pixels[4] = { rgb, rgb, rgb, rgb };
    RegisterBitmapPixels(id, 2, 2, pixels);
}

// The red channel of the first pixel of every image under a work-area path.
std::vector<int> imageReds(CNDCView* view, const char* path)
{
    std::vector<int> reds;
    const SceneKey segment = workareaSegment(view, path);
    if (segment == kSceneNoKey || scene_open_segment_by_key(segment) == kSceneNoKey)
        return reds;
    scene_begin_contents_search(".", "images");
    std::string type;
    SceneKey key;
    while (scene_find_contents(&type, &key)) {
        float x, y, z;
        std::string format;
        int w = 0, h = 0;
        uint8_t data[12] = {};
        if (scene_show_image(key, &x, &y, &z, &format, &w, &h, data))
            reds.push_back(data[0]);
    }
    scene_end_contents_search();
    scene_close_segment();
    return reds;
}

} // namespace kw_ndc_view_test
using namespace kw_ndc_view_test;

TEST_F(NDCView, MarkerBitmapsAreCachedPerTypeUntilTheTypeTakesAnother)
{
    const cogo_point_rec p = viewPoint(1000, 2000, 5, "P1"), q = viewPoint(1010, 2000, 5, "P2");
    registerPlain(9901, 10);
    registerPlain(9902, 20);
    model->AddImageMarker(&p, 9901, 3, 1, nullptr, 1);
    // The resource changes; type 3 keeps drawing what it loaded.
    registerPlain(9901, 30);
    model->AddImageMarker(&q, 9901, 3, 1, nullptr, 1);
    EXPECT_EQ(imageReds(view, "markers/3/9901"), (std::vector<int> { 10, 10 }));
    // Another type loads its own copy (the new pixels).
    model->AddImageMarker(&p, 9901, 4, 0, "Stake", 1);
    EXPECT_EQ(imageReds(view, "markers/4/9901"), (std::vector<int> { 30 }));
    // Another bitmap on type 3 drops the cached one; going back loads it
    // again.
    model->AddImageMarker(&p, 9902, 3, 0, nullptr, 1);
    model->AddImageMarker(&q, 9901, 3, 0, nullptr, 1);
    EXPECT_EQ(imageReds(view, "markers/3/9902"), (std::vector<int> { 20 }));
    EXPECT_EQ(imageReds(view, "markers/3/9901"), (std::vector<int> { 10, 10, 30 }));
    // The ID text and the title.
    EXPECT_EQ(countContents(workareaSegment(view, "markers/4/9901/title"), "text"), 1);
    // A bitmap that cannot be loaded draws nothing; a type outside 0..13
    // neither draws nor clears.
    model->AddImageMarker(&p, 9999, 5, 1, nullptr, 1);
    EXPECT_EQ(imageReds(view, "markers/5/9999"), std::vector<int> {});
    model->AddImageMarker(&p, 9901, 14, 1, nullptr, 1);
    EXPECT_EQ(workareaSegment(view, "markers/14"), kSceneNoKey);
}

TEST_F(NDCView, ClearMarkersByTypeOrAll)
{
    const cogo_point_rec p = viewPoint(1000, 2000, 5, "P1");
    registerPlain(9903, 40);
    for (int type : { 2, 5, 7 })
        model->AddImageMarker(&p, 9903, type, 1, nullptr, 1);
    model->ClearMarkers(14);
    model->ClearMarkers(5);
    EXPECT_TRUE(imageReds(view, "markers/5/9903").empty());
    EXPECT_EQ(imageReds(view, "markers/2/9903").size(), 1u);
    EXPECT_EQ(imageReds(view, "markers/7/9903").size(), 1u);
    model->ClearMarkers(-1);
    EXPECT_TRUE(imageReds(view, "markers/2/9903").empty());
    EXPECT_TRUE(imageReds(view, "markers/7/9903").empty());
}
