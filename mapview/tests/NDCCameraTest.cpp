// The map's camera: fitting, steps, view directions, orientation, the
// scale bar, the navigation arrow (also fed from another thread), saved
// views, the sectional view and the camera operators driven by mouse events.
#include "MapTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/NDCCameraOperators.h"
#include "mapview/NDCViewCollection.h"
#include "platform/scene/HEventInfo.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"

#include <array>
#include <cmath>
#include <thread>

namespace kw_ndc_camera_test {

// Takes east before north, while the view's UpdateCurrentPosition takes north first, so the two
// must not be mixed up. Without a third argument the elevation stays at the no-value mark, which
// is how the sectional tests build a point of unknown height.
cogo_point_rec point(double east, double north, double elevation = cogo_no_value)
{
    cogo_point_rec p {};
    // Runs before the three assignments, so nothing it writes to those fields can overwrite the
    // coordinates.
    cogo_point_init(&p);
    p.east = east;
    p.north = north;
    p.elevation = elevation;
    return p;
}

// The helpers go straight to the scene segment that the view uses for its camera. A test can
// therefore start from an exact camera, call the view or an operator, and read back what that call
// left behind.
class NDCCamera : public MapTest {
protected:
    SceneCamera camera()
    {
        // Returned as a copy, so a camera kept in a variable still holds the old values after the
        // view has moved on.
        SceneCamera c;
        scene_show_camera_by_key(view->GetSceneKey(), &c);
        return c;
    }

    void setCamera(const SceneCamera& c)
    {
        // A failed assertion here returns from this helper and not from the calling test, which
        // would go on with the camera it had before.
        ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
        scene_set_camera(c);
        scene_close_segment();
    }

    // A plan camera looking down on (x, y) with a field of w by h.
    void plan(double x, double y, double w, double h)
    {
        // The up vector and projection keep the defaults of SceneCamera, which the sectional test
        // below reads back as orthographic. The eye height of 1000 is a number that several tests
        // expect again after a zoom or a zoom window.
        SceneCamera c;
        c.target[0] = x, c.target[1] = y, c.target[2] = 0;
        c.position[0] = x, c.position[1] = y, c.position[2] = 1000;
        c.width = w, c.height = h;
        setCamera(c);
    }

    // Draws markers at world points into the model's segment.
    void draw(std::initializer_list<cogo_point_rec> points)
    {
        // The points are project coordinates, while cameras and scene items are read back in local
        // ones. After a reset the first point drawn becomes the local origin: with (5000, 6000)
        // drawn first, a camera over that point has its target at (0, 0).
        ASSERT_NE(scene_open_segment_by_key(model->GetModelKey()), kSceneNoKey);
        for (const cogo_point_rec& p : points)
            model->InsertMarker(p.east, p.north, p.elevation, 1);
        scene_close_segment();
    }

    // The default flags describe a held left button, as for a press or a drag; the tests pass 0
    // for a release because the button is then up.
    HEventInfo event(int type, int x, int y, unsigned flags = HEventFlagLeftButton)
    {
        HEventInfo e(view);
        e.SetPoint(type, x, y, flags);
        return e;
    }

    // World point under a pixel of the map window.
    std::array<double, 3> worldAt(int x, int y)
    {
        // The conversion uses the camera of the moment, so one pixel gives different world points
        // before and after a camera change. The pan drag test depends on this.
        const double pixel[3] = { double(x), double(y), 0 };
        std::array<double, 3> world {};
        scene_compute_coordinates_by_key(view->GetSceneKey(), "local pixels", pixel, "world", world.data());
        return world;
    }
};

} // namespace kw_ndc_camera_test
using namespace kw_ndc_camera_test;

TEST_F(NDCCamera, ZoomAndPanStepsChangeTheFieldAndTarget)
{
    // Two direction values zoom in and two zoom out. The steps are not inverse to each other: 100
    // becomes 80 going in and about 133.3 going out, so one step in and one out does not return to
    // the start.
    struct Case {
        int direction;
        double width;
    } cases[] = { { 1, 100 / 1.25 }, { 5, 100 / 1.25 }, { 0, 100 / 0.75 }, { -1, 100 / 0.75 } };
    for (const Case& c : cases) {
        // The field is set again for every case, otherwise the steps would build on each other.
        plan(0, 0, 100, 75);
        view->ZoomStep(c.direction);
        EXPECT_NEAR(camera().width, c.width, 1e-9) << c.direction;
    }
    // One step right moves the camera left by a tenth of the field and puts
    // the target on the z = 0 plane.
    SceneCamera c;
    // The target lies 4 above the zero plane with the eye 500 above it. The pan must lower both by
    // 4, giving 0 and 500, so that the viewing distance survives.
    c.target[0] = 10, c.target[1] = 20, c.target[2] = 4;
    c.position[0] = 10, c.position[1] = 20, c.position[2] = 504;
    c.width = 100, c.height = 75;
    setCamera(c);
    view->PanSteps(1, 0);
    EXPECT_DOUBLE_EQ(camera().target[0], 0.0);
    EXPECT_DOUBLE_EQ(camera().position[0], 0.0);
    EXPECT_DOUBLE_EQ(camera().target[2], 0.0);
    EXPECT_DOUBLE_EQ(camera().position[2], 500.0);
    // A vertical step is a tenth of the field's height, 7.5 here, and a negative count raises the
    // target: 20 + 2 * 7.5 = 35.
    view->PanSteps(0, -2);
    EXPECT_DOUBLE_EQ(camera().target[1], 20 + 15.0);
}

// A pan step moves the window's kept picture and draws only what came into
// view: the window must show what a whole redraw at the new place shows,
// pixel for pixel, the scale bar and north arrow staying where they were.
TEST_F(NDCCamera, APanStepShowsWhatAWholeRedrawAtTheNewPlaceShows)
{
    ASSERT_NE(scene_open_segment_by_key(model->GetModelKey()), kSceneNoKey);
    // A fixed seed gives the same scene on each run, so a differing pixel can be reproduced.
    uint64_t state = 99;
    auto next = [&state] {
        // The 64-bit product is meant to wrap around. Shifting by 11 keeps the upper 53 bits, as
        // many as a double holds exactly, and dividing by 2^53 gives a value from 0 up to but not
        // including 1.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    };
    // The markers spread 80 units to either side and 60 up and down, beyond the 50 and 37.5 of the
    // field used below. The steps take the camera at most 20 across and 7.5 up from the start, so
    // there are still markers where new ground comes into view.
    for (int i = 0; i < 600; ++i)
        model->InsertMarker(5000 + next() * 160 - 80, 6000 + next() * 120 - 60, 10, 1);
    for (int i = 0; i < 80; ++i) {
        // The three points span 13 by 14 units, about 42 by 45 pixels at the scale used below.
        // That is more than the 32 or 24 pixels of one step, so such a group can lie across the
        // edge between kept and newly drawn picture.
        const double x = 5000 + next() * 160 - 80, y = 6000 + next() * 120 - 60;
        model->RestartInk();
        model->InkPoint(x, y, 10, 1);
        model->InkPoint(x + 13, y + 5, 10, 1);
        model->InkPoint(x + 4, y - 9, 10, 1);
    }
    scene_close_segment();
    // The scale bar appears only in view mode 2, so both this switch and the view direction are
    // needed to have it in the compared pictures.
    app->SetShowScaleBar(1);
    view->SetViewDirection(2);
    view->SetMapOrientation(0, "N 0\xB0");
    const cogo_point_rec centre = point(5000, 6000, 10);
    view->CenterOn(&centre, 0);
    // Reading the camera back keeps the centre and direction just set while the field is replaced.
    // The field has the window's proportions and its steps come to whole pixels, so a moved
    // picture can match a redrawn one exactly.
    SceneCamera c = camera();
    c.width = 100, c.height = 75; // 3.2 pixels a unit: a step is 32 pixels across, 24 down
    setCamera(c);
    view->Update(1);

    // Pixels are collected row by row, so index i stands for column i % 320 of row i / 320.
    auto pixels = [this] {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(UiRenderedPixel(window, x, y));
        return out;
    };
    pixels(); // the window's first paint, which redraws the map whole
    // The steps cover both axes, a diagonal and a double step. They follow on from one another, as
    // the camera is not set back in between.
    const struct {
        int x, y;
    } steps[] = { { 1, 0 }, { 0, -1 }, { -1, 1 }, { -2, 0 } };
    for (const auto& step : steps) {
        view->PanSteps(step.x, step.y);
        // Without this check the test would also pass if the pan had redrawn everything, since it
        // would then compare two whole redraws.
        ASSERT_TRUE(view->LastRedrawMovedPicture()) << step.x << ", " << step.y;
        const std::vector<COLORREF> panned = pixels();
        ASSERT_TRUE(view->LastRedrawMovedPicture()); // reading the window drew nothing
        // This redraws at the same camera to give the reference picture; the next line makes sure
        // that it was not a moved one as well.
        view->Update(1);
        ASSERT_FALSE(view->LastRedrawMovedPicture());
        const std::vector<COLORREF> whole = pixels();
        // Differences are counted and checked once, so a bad step gives one message and not up to
        // 76,800.
        int differ = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differ += panned[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differ, 0) << step.x << ", " << step.y;
    }
}

TEST_F(NDCCamera, FitCameraGrowsSmallScenesAndNeverLooksAwayFromTheData)
{
    model->Reset();
    // Nothing drawn: the camera stays.
    plan(7, 8, 30, 20);
    view->FitCamera();
    EXPECT_DOUBLE_EQ(camera().target[0], 7.0);

    // One point (or all on one spot): the field stays, the camera moves
    // over it.
    draw({ point(5000, 6000, 10), point(5000, 6000, 10) });
    // Two points on one spot have no extent to fit, so the width of 30 from the earlier camera
    // must survive.
    view->FitCamera();
    EXPECT_DOUBLE_EQ(camera().target[0], 0.0);
    EXPECT_DOUBLE_EQ(camera().target[1], 0.0);
    EXPECT_DOUBLE_EQ(camera().width, 30.0);

    // A 1 by 1 scene grows by 25 on every side: 51 high, wider by the
    // window's aspect (320 by 240).
    draw({ point(5001, 6001, 10) });
    // The local box from 0 to 1 grows to -25 to 26, which is 51 across with its centre at 0.5. The
    // width becomes 51 * 4 / 3 = 68 to fill the window, but the eye's distance is taken from the
    // 51 by 51 box: 2.5 * 72.12, about 180.3.
    view->FitCamera();
    EXPECT_NEAR(camera().height, 51.0, 1e-9);
    EXPECT_NEAR(camera().width, 51.0 * 320 / 240, 1e-4);
    EXPECT_NEAR(camera().target[0], 0.5, 1e-9);
    // The eye backs off along the old line of sight by 2.5 diagonals.
    EXPECT_NEAR(camera().position[2], 2.5 * std::hypot(51.0, 51.0), 1e-6);
}

TEST_F(NDCCamera, ViewDirectionsPutTheEyeOnTheirSide)
{
    draw({ point(0, 0, 0), point(100, 100, 0) });
    // The first vector points from the target to the eye. Modes 4 and 5 look along the y axis, so
    // their up vector has to be z; the others keep y. Mode 8 looks from a corner, with 1 / sqrt(3)
    // on each axis.
    struct Case {
        int mode;
        double dir[3];
        double up[3];
    } cases[] = {
        { 2, { 0, 0, 1 }, { 0, 1, 0 } },
        { 3, { 0, 0, -1 }, { 0, 1, 0 } },
        { 4, { 0, -1, 0 }, { 0, 0, 1 } },
        { 5, { 0, 1, 0 }, { 0, 0, 1 } },
        { 6, { 1, 0, 0 }, { 0, 1, 0 } },
        { 7, { -1, 0, 0 }, { 0, 1, 0 } },
        { 8, { 0.57735, 0.57735, 0.57735 }, { 0, 1, 0 } },
    };
    for (const Case& c : cases) {
        view->SetViewDirection(c.mode);
        const SceneCamera cam = camera();
        // The distance to the eye depends on the fit, so it is divided out and just the direction
        // is compared.
        double d[3], n = 0;
        for (int i = 0; i < 3; ++i) {
            d[i] = cam.position[i] - cam.target[i];
            n += d[i] * d[i];
        }
        n = std::sqrt(n);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d[i] / n, c.dir[i], 1e-3) << "mode " << c.mode;
            EXPECT_NEAR(cam.up[i], c.up[i], 1e-9) << "mode " << c.mode;
        }
        EXPECT_EQ(view->GetViewMode(), c.mode);
    }
}

TEST_F(NDCCamera, CamerasThatShowNothingFallBackToTheFittedView)
{
    model->Reset();
    draw({ point(100, 100, 0), point(200, 150, 0) });
    view->FitCamera();
    // The reference is taken before the bad cameras are tried; each of them must lead back to this
    // view.
    const SceneCamera fitted = camera();
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        // The values are eye x, y, z, then target x, y, z, then width and height, in the order
        // SetCamera takes them. Each row spoils one thing: a NaN width, an infinite eye, a zero
        // width, a negative height, no line of sight.
        float v[8];
    } bad[] = {
        { { 0, 0, 10, 0, 0, 0, nan, 10 } },
        { { inf, 0, 10, 0, 0, 0, 10, 10 } },
        { { 0, 0, 10, 0, 0, 0, 0, 10 } },
        { { 0, 0, 10, 0, 0, 0, 10, -1 } },
        { { 3, 4, 5, 3, 4, 5, 10, 10 } }, // eye on the target
    };
    for (const Case& c : bad) {
        // Moving away from the fitted view first makes a call that merely leaves the camera alone
        // fail the test.
        plan(1, 2, 3, 4);
        view->SetCamera(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7]);
        EXPECT_NEAR(camera().width, fitted.width, 1e-6);
        EXPECT_NEAR(camera().target[0], fitted.target[0], 1e-6);
    }
    // A usable camera must pass through as given, which shows that the fallback does not catch
    // everything.
    view->SetCamera(1, 2, 30, 1, 2, 0, 8, 6);
    EXPECT_DOUBLE_EQ(camera().width, 8.0);
    EXPECT_DOUBLE_EQ(camera().position[2], 30.0);
}

TEST_F(NDCCamera, OrientationTurnsTheMapAndNamesTheDirection)
{
    struct Case {
        double angle;
        const char* text; // beside the arrow; none for the plain north
    } cases[] = { { 0, nullptr }, { 90, "E" }, { 180, "S" }, { 270, "W" }, { 45, " 45\xB0" } };
    for (const Case& c : cases) {
        // Null supplies no text, and as none has been given so far the view derives it from the
        // angle: a letter for a quarter turn, otherwise the degrees.
        view->SetMapOrientation(c.angle, nullptr);
        const SceneCamera cam = camera();
        // The angle is in degrees clockwise from north, and 57.29577951308232 is the number of
        // degrees in a radian. At 90 the up vector is (1, 0), so east is at the top.
        EXPECT_NEAR(cam.up[0], std::sin(c.angle / 57.29577951308232), 1e-9);
        EXPECT_NEAR(cam.up[1], std::cos(c.angle / 57.29577951308232), 1e-9);
        ASSERT_NE(scene_open_segment_by_key(view->GetHudKey()), kSceneNoKey);
        const SceneKey text = scene_find_segment("northarrow/text");
        const SceneKey arrow = scene_find_segment("northarrow/arrow");
        scene_close_segment();
        // The count stays at one through all five turns, so a turn has to replace the arrow image
        // and not add another.
        EXPECT_EQ(countContents(arrow, "images"), 1);
        if (c.text == nullptr) {
            // For plain north the text segment may be missing or may be there but empty; both mean
            // that nothing is shown.
            EXPECT_TRUE(text == kSceneNoKey || countContents(text, "text") == 0);
            continue;
        }
        ASSERT_NE(text, kSceneNoKey);
        ASSERT_NE(scene_open_segment_by_key(text), kSceneNoKey);
        scene_begin_contents_search(".", "text");
        std::string type;
        SceneKey key;
        ASSERT_TRUE(scene_find_contents(&type, &key));
        scene_end_contents_search();
        scene_close_segment();
        float x, y, z;
        std::string shown;
        ASSERT_TRUE(scene_show_text(key, &x, &y, &z, &shown));
        EXPECT_EQ(shown, c.text);
    }
    // A given text is kept and shown for later turns; an empty one ends it
    // (staking's "Inst" must not stay beside the arrow once staking closed).
    view->SetMapOrientation(30, "NE");
    EXPECT_EQ(view->GetOrientationText(), CString("NE"));
    view->SetMapOrientation(45, nullptr);
    EXPECT_EQ(view->GetOrientationText(), CString("NE"));
    view->SetMapOrientation(0, "");
    EXPECT_TRUE(view->GetOrientationText().IsEmpty());
    ASSERT_NE(scene_open_segment_by_key(view->GetHudKey()), kSceneNoKey);
    const SceneKey text = scene_find_segment("northarrow/text");
    scene_close_segment();
    EXPECT_TRUE(text == kSceneNoKey || countContents(text, "text") == 0);
}

TEST(ScaleBarSteps, BarLengthIsAWholeNumberOfSteps)
{
    // The length is the value rounded up to a whole number of steps: 1234 / 500 is 2.47, so three
    // steps give 1500, while 350 / 50 is exactly 7 and stays 350. The steps do not repeat from
    // decade to decade: 0.35 goes by 0.1 but 350 by 50. Decimals follow the length, so 0.95
    // rounded up to 1.0 needs none.
    struct Case {
        double d;
        double step;
        double length;
        int decimals;
    } cases[] = {
        { 17.5, 10, 20, 0 },
        { 0.35, 0.1, 0.4, 1 },
        { 0.95, 0.1, 1.0, 0 },
        { 0.035, 0.01, 0.04, 2 },
        { 1.0, 2, 2, 0 },
        { 5.0, 2, 6, 0 },
        { 350, 50, 350, 0 },
        { 1234, 500, 1500, 0 },
    };
    for (const Case& c : cases) {
        const ScaleBarStep s = ChooseScaleBarStep(c.d);
        EXPECT_NEAR(s.step, c.step, 1e-12) << c.d;
        EXPECT_NEAR(s.length, c.length, 1e-9) << c.d;
        EXPECT_EQ(s.decimals, c.decimals) << c.d;
    }
    // A value that is not a number must give a length of zero, not a NaN that would spread into
    // the drawing.
    EXPECT_EQ(ChooseScaleBarStep(std::nan("")).length, 0.0);
}

TEST_F(NDCCamera, ScaleBarShowsOnlyInThePlanView)
{
    ASSERT_NE(scene_open_segment_by_key(view->GetHudKey()), kSceneNoKey);
    // The key is looked up once and used throughout, so drawing has to refill this segment and not
    // replace it. An empty bar must count as 0; -1 would mean that the segment is gone.
    const SceneKey bar = scene_find_segment("scalebar");
    scene_close_segment();
    view->SetViewMode(1);
    plan(0, 0, 100, 75);
    view->DrawScaleBar();
    EXPECT_EQ(countContents(bar, "geometry,text"), 0);
    view->SetViewMode(2);
    view->DrawScaleBar();
    // 100 wide: 50 map units a window unit, d 17.5, a bar of 20 (0.4 of the
    // window).
    ASSERT_NE(scene_open_segment_by_key(bar), kSceneNoKey);
    // The bar may be drawn as a line or as a polyline of two points, and the search accepts
    // either, so the test does not depend on that choice.
    scene_begin_contents_search(".", "text,polyline,line");
    std::string type;
    SceneKey key;
    std::string label;
    float length = 0;
    while (scene_find_contents(&type, &key)) {
        float x, y, z;
        if (type == "text")
            scene_show_text(key, &x, &y, &z, &label);
        // Points are stored as x, y, z one after another, so index 3 is the x of the second point
        // and the difference to index 0 is the bar's length.
        float pts[6];
        int count = 0;
        float poly[12];
        if (type == "line" && scene_show_line(key, pts))
            length = std::fabs(pts[3] - pts[0]);
        if (type == "polyline" && scene_show_polyline(key, &count, poly) && count == 2)
            length = std::fabs(poly[3] - poly[0]);
    }
    scene_end_contents_search();
    scene_close_segment();
    EXPECT_NEAR(length, 0.4f, 1e-4);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // label begins with 20 and leaves the unit open.
    EXPECT_EQ(label.rfind("20", 0), 0u) << label;
    app->SetShowScaleBar(0);
    // Switching the bar off in the application is not enough by itself here; the next draw is what
    // must empty the segment.
    view->DrawScaleBar();
    EXPECT_EQ(countContents(bar, "geometry,text"), 0);
}

TEST_F(NDCCamera, NavigationArrowLinesToTheStationOnlyForATotalStation)
{
    model->Reset();
    draw({ point(1000, 2000, 10) });
    plan(0, 0, 100, 75);
    const SceneKey target = view->GetTargetKey();
    // A GNSS rover: the position's marker and no line.
    app->SetInstrumentType(4);
    // North comes first: this is east 1010, north 2010, ten units from the marker both ways.
    view->UpdateCurrentPosition(2010, 1010, 10, 0, 0);
    EXPECT_EQ(view->IsNavigationArrowShown(), 1);
    EXPECT_EQ(countContents(target, "markers"), 1);
    EXPECT_EQ(countContents(target, "polylines,lines"), 0);
    // The count is taken after the first position has been passed on, so it can show whether the
    // tiny move that follows reaches the stake bar.
    const int updates = app->GetMainFrame()->GetStakeBar()->GetUpdateCount();
    // Half a millimetre on: nothing is drawn or passed on.
    view->UpdateCurrentPosition(2010.0005, 1010, 10, 0, 0);
    EXPECT_EQ(app->GetMainFrame()->GetStakeBar()->GetUpdateCount(), updates);
    // The result tells whether there was an arrow to remove, hence 1 now and 0 for the repeated
    // call.
    EXPECT_EQ(view->ClearNavigationArrow(), 1);
    EXPECT_EQ(countContents(target, "markers"), 0);
    EXPECT_EQ(view->ClearNavigationArrow(), 0);
}

TEST_F(NDCCamera, PositionsFromAnotherThreadAreDrawnOnTheInterfaceThreadLatestFirst)
{
    model->Reset();
    draw({ point(1000, 2000, 10) });
    plan(0, 0, 100, 75);
    app->SetInstrumentType(4);
    // The last position sent is north 2020, east 1020. Successive positions lie about 14
    // millimetres apart, well above the half millimetre that the view ignores in the test before.
    std::thread receiver([&] {
        for (int i = 1; i <= 2000; ++i)
            view->UpdateCurrentPosition(2000 + i * 0.01, 1000 + i * 0.01, 10, 1.0, 45);
    });
    // The interface thread keeps redrawing meanwhile.
    for (int i = 0; i < 200; ++i)
        view->Update(0);
    // The final redraw has to come after the join; before it, the last position might not have
    // been handed over yet.
    receiver.join();
    // Nothing was drawn off the interface thread; the next redraw draws the
    // latest position.
    view->Update(0);
    float x = 0, y = 0, z = 0;
    ASSERT_NE(scene_open_segment_by_key(view->GetTargetKey()), kSceneNoKey);
    scene_begin_contents_search(".", "markers");
    std::string type;
    SceneKey key = kSceneNoKey;
    // The result is kept and asserted only after the search and the segment are closed, because a
    // failed assertion leaves the test at once and would leave them open.
    const bool found = scene_find_contents(&type, &key);
    scene_end_contents_search();
    scene_close_segment();
    ASSERT_TRUE(found);
    ASSERT_TRUE(scene_show_marker(key, &x, &y, &z));
    // The marker is in local coordinates, 1020 - 1000 and 2020 - 2000, whereas the stake bar must
    // have the full project northing.
    EXPECT_NEAR(x, 20.0, 1e-3);
    EXPECT_NEAR(y, 20.0, 1e-3);
    EXPECT_EQ(app->GetMainFrame()->GetStakeBar()->GetNorth(), 2020.0);
}

TEST_F(NDCCamera, SavedViewsRoundTripByName)
{
    NDCViewCollection views;
    plan(10, 20, 30, 40);
    // AddView gets no camera and stores the one the map has at that moment. Unnamed views start
    // with UserView_1 and then count from \"UserView 1\"; a given name is used as it is until it
    // is taken, after which it gets a number.
    EXPECT_EQ(views.AddView(nullptr)->name, CString("UserView_1"));
    EXPECT_EQ(views.AddView(nullptr)->name, CString("UserView 1"));
    EXPECT_EQ(views.AddView(nullptr)->name, CString("UserView 2"));
    EXPECT_EQ(views.AddView("North")->name, CString("North"));
    SceneCamera c;
    c.target[0] = 10, c.target[1] = 20;
    // The eye is 100 south of the target and 50 up, with z as the up vector. This differs from the
    // plan cameras in position, up vector and projection, so the checks can tell which camera was
    // restored.
    c.position[0] = 10, c.position[1] = -80, c.position[2] = 50;
    c.up[0] = 0, c.up[1] = 0, c.up[2] = 1;
    c.width = 30, c.height = 40;
    c.projection = SceneProjection::Perspective;
    setCamera(c);
    EXPECT_EQ(views.AddView("North")->name, CString("North 1"));
    plan(0, 0, 5, 5);
    view->ApplySavedCamera(views.Find("North 1"));
    EXPECT_DOUBLE_EQ(camera().position[1], -80.0);
    EXPECT_DOUBLE_EQ(camera().up[2], 1.0);
    EXPECT_EQ(camera().projection, SceneProjection::Perspective);
    // A view straight down on its target, or of no field, is not applied.
    view->ApplySavedCamera(views.Find("UserView_1"));
    EXPECT_DOUBLE_EQ(camera().position[1], -80.0);
    // The shifted eye gives this view a line of sight, so the missing field is what must keep it
    // from being applied.
    CNDCCameraView empty;
    empty.position[0] = 5;
    view->ApplySavedCamera(&empty);
    EXPECT_DOUBLE_EQ(camera().position[1], -80.0);
    // Made by class name.
    CRuntimeClass* cls = CRuntimeClass::FromName("CNDCCameraView");
    ASSERT_NE(cls, nullptr);
    // CreateObject returns a new object that belongs to the caller, so the pointer takes it over
    // at once.
    std::unique_ptr<CObject> made(cls->CreateObject());
    EXPECT_EQ(dynamic_cast<CNDCCameraView*>(made.get())->name, CString("UserView"));
}

TEST_F(NDCCamera, PanDragKeepsTheGrabbedSpotUnderTheCursor)
{
    // A field the size of the window makes one unit equal one pixel, so the grabbed spot is near
    // (-60, 20).
    plan(0, 0, 320, 240);
    view->SetCurrentOperator(new CNDCOpPan(view));
    HBaseOperator* op = view->GetCurrentOperator();
    const auto grabbed = worldAt(100, 100);
    auto down = event(HEventLeftButtonDown, 100, 100);
    op->OnLButtonDown(down);
    for (int x : { 110, 130, 160 }) {
        // The cursor goes down half as far as it goes right, through (110, 105), (130, 115) and
        // (160, 130), so both axes are tested together.
        auto move = event(HEventMouseMove, x, 100 + (x - 100) / 2);
        op->OnLButtonDownAndMove(move);
        const auto under = worldAt(x, 100 + (x - 100) / 2);
        EXPECT_NEAR(under[0], grabbed[0], 1e-3);
        EXPECT_NEAR(under[1], grabbed[1], 1e-3);
    }
    // Back at the pixel of the press the camera must be where it began, so the moves may not add
    // up an error. The four moves together leave a single entry in the camera history.
    auto back = event(HEventMouseMove, 100, 100);
    op->OnLButtonDownAndMove(back);
    auto up = event(HEventLeftButtonUp, 100, 100, 0);
    EXPECT_EQ(op->OnLButtonUp(up), HOperatorReady);
    EXPECT_NEAR(camera().target[0], 0.0, 1e-3);
    EXPECT_NEAR(camera().target[1], 0.0, 1e-3);
    // The camera before the drag was kept in the history.
    EXPECT_EQ(app->GetMainFrame()->GetProjectView()->GetCameraHistorySize(), 1);
    EXPECT_STREQ(op->GetName(), "Realtime 2D Camera Pan");
}

TEST_F(NDCCamera, ZoomDragScalesFromThePressAndStopsAtTheTarget)
{
    // The drag is measured against half the window height: 60 / 120 = 0.5 leaves half the distance
    // and half the field, and 60 down gives 1.5 times both. At 120 up nothing would be left, so
    // the camera must stay as it was.
    struct Case {
        int dy; // pixels up
        double factor;
        double fieldFactor;
    } cases[] = {
        { 60, 0.5, 0.5 }, // half the window height up: d = 0.5
        { 0, 1.0, 1.0 },
        { -60, 1.5, 1.5 },
        { 120, 1.0, 0.0 }, // d = 1: no closer, no smaller
    };
    for (const Case& c : cases) {
        plan(0, 0, 100, 75);
        view->SetCurrentOperator(new CNDCOpZoom(view));
        HBaseOperator* op = view->GetCurrentOperator();
        auto down = event(HEventLeftButtonDown, 160, 120);
        op->OnLButtonDown(down);
        // Pixel rows count downwards, so moving up means subtracting.
        auto move = event(HEventMouseMove, 160, 120 - c.dy);
        op->OnLButtonDownAndMove(move);
        // A field factor of 0 marks the row whose drag must be refused; it is not a size to be
        // expected.
        if (c.fieldFactor > 0.0) {
            EXPECT_NEAR(camera().position[2], 1000 * c.factor, 1e-6) << c.dy;
            EXPECT_NEAR(camera().width, 100 * c.fieldFactor, 1e-6) << c.dy;
        } else {
            EXPECT_NEAR(camera().position[2], 1000.0, 1e-6);
            EXPECT_NEAR(camera().width, 100.0, 1e-6);
        }
        auto up = event(HEventLeftButtonUp, 160, 120 - c.dy, 0);
        EXPECT_EQ(op->OnLButtonUp(up), HOperatorReady);
    }
}

TEST_F(NDCCamera, OrbitWithoutMovementLeavesTheCameraAndLocksHoldTheirAxis)
{
    plan(0, 0, 100, 75);
    // Kept under its own type because the locks are set on it further down.
    auto* orbit = new CNDCOpOrbit(view);
    view->SetCurrentOperator(orbit);
    auto down = event(HEventLeftButtonDown, 160, 120);
    orbit->OnLButtonDown(down);
    auto still = event(HEventMouseMove, 160, 120);
    orbit->OnLButtonDownAndMove(still);
    EXPECT_NEAR(camera().position[2], 1000.0, 1e-9);
    // An orbit puts the view into mode 1 even when the cursor has not moved, and the scale bar is
    // not drawn in that mode.
    EXPECT_EQ(view->GetViewMode(), 1);
    // The model's box is drawn while orbiting and removed at the end.
    auto move = event(HEventMouseMove, 200, 120);
    orbit->OnLButtonDownAndMove(move);
    const SceneCamera turned = camera();
    EXPECT_GT(std::fabs(turned.position[0]), 1.0);
    auto up = event(HEventLeftButtonUp, 200, 120, 0);
    EXPECT_EQ(orbit->OnLButtonUp(up), HOperatorReady);
    EXPECT_EQ(countContents(view->GetConstructionKey(), "geometry"), 0);
    // With the up-vector lock a horizontal drag turns nothing.
    plan(0, 0, 100, 75);
    // With all three locks set, the same 40 pixel drag that turned the camera above must leave the
    // eye over the target.
    orbit->locks[0] = true;
    orbit->locks[2] = true;
    orbit->locks[1] = true;
    orbit->OnLButtonDown(down);
    orbit->OnLButtonDownAndMove(move);
    EXPECT_NEAR(camera().position[0], 0.0, 1e-9);
}

TEST_F(NDCCamera, ZoomWindowLooksDownOnTheBoxAtTheOldHeight)
{
    model->Reset();
    draw({ point(0, 0, 0), point(10, 10, 0), point(50, 40, 0), point(60, 45, 0) });
    plan(30, 22.5, 80, 60);
    view->SetCurrentOperator(new CNDCOpZoomWindow(view));
    HBaseOperator* op = view->GetCurrentOperator();
    // A click without a box changes nothing.
    auto down = event(HEventLeftButtonDown, 40, 200);
    op->OnLButtonDown(down);
    auto click = event(HEventLeftButtonUp, 40, 200, 0);
    // Press and release on one pixel make no box, and the operator reports a cancel and not a
    // finished zoom.
    EXPECT_EQ(op->OnLButtonUp(click), HOperatorCancel);
    EXPECT_DOUBLE_EQ(camera().width, 80.0);
    // A box around the two lower-left points (pixels 20..140 by 140..220,
    // 30 by 20 units).
    down = event(HEventLeftButtonDown, 20, 220);
    op->OnLButtonDown(down);
    // The field of 80 by 60 gives four pixels a unit with the left edge at -10 and the top at
    // 52.5. The box therefore runs from -5 to 25 across and from -2.5 to 17.5 up, and its centre
    // is (10, 7.5).
    auto move = event(HEventMouseMove, 140, 140);
    op->OnLButtonDownAndMove(move);
    EXPECT_GT(countContents(view->GetWindowspaceKey(), "geometry"), 0);
    auto up = event(HEventLeftButtonUp, 140, 140, 0);
    EXPECT_EQ(op->OnLButtonUp(up), HOperatorReady);
    EXPECT_EQ(countContents(view->GetWindowspaceKey(), "geometry"), 0);
    // The box is wider in proportion than the window, 120 by 80 pixels, so its width decides and
    // the height becomes 22.5 where the box has 20.
    const SceneCamera c = camera();
    // Straight above the box's centre at the old height, the box's width
    // across the window.
    EXPECT_NEAR(c.position[0], c.target[0], 1e-9);
    EXPECT_NEAR(c.position[1], c.target[1], 1e-9);
    EXPECT_NEAR(c.position[2], 1000.0, 1e-9);
    EXPECT_NEAR(c.target[0], 10.0, 1e-4);
    EXPECT_NEAR(c.target[1], 7.5, 1e-4);
    EXPECT_NEAR(c.width, 30.0, 1e-3);
    EXPECT_NEAR(c.height, 30.0 * 240 / 320, 1e-3);
    // A box over empty map keeps the camera.
    down = event(HEventLeftButtonDown, 300, 10);
    // At the new scale this box lies near (23.6, 17.3), where no point was drawn. The operator
    // still reports that it finished, as there was a box, and the release alone sets its second
    // corner.
    op->OnLButtonDown(down);
    up = event(HEventLeftButtonUp, 310, 20, 0);
    EXPECT_EQ(op->OnLButtonUp(up), HOperatorReady);
    EXPECT_NEAR(camera().width, 30.0, 1e-3);
}

// The sectional view across a setup line whose backsight has no elevation:
// that point stands on the plan's level, not at its no-value mark.
TEST_F(NDCCamera, SectionalCameraTakesAMissingElevationAsThePlansLevel)
{
    // The setup line is 30 by 40 units and so 50 long. The expected field adds a tenth to it and
    // to the height of 6: 55 and 6.6.
    const cogo_point_rec occupied = point(500, 800, 20);
    const cogo_point_rec backsight = point(530, 840);
    const cogo_point_rec station = point(560, 790);
    ASSERT_TRUE(view->SetSectionalCamera(&occupied, &backsight, &station, 6.0));
    const SceneCamera c = camera();
    // The target is halfway between the two ends, one at local height of 20 and the other at 0,
    // plus half the height of 6. Reading the no-value mark as an elevation would throw this far
    // off.
    const double targetZ = model->ToLocalZ(20.0) / 2.0 + 3.0;
    EXPECT_NEAR(c.target[2], targetZ, 1e-9);
    EXPECT_NEAR(c.position[2], targetZ, 1e-9);
    EXPECT_NEAR(c.width, 55.0, 1e-9);
    EXPECT_NEAR(c.height, 6.6, 1e-9);
}

TEST_F(NDCCamera, SectionalSetupsWithNothingToLookAtLeaveTheCamera)
{
    // Differences in elevation do not help in the first two cases. The line between occupied point
    // and backsight has no length in plan, and the station at (520, 820) is exactly the middle of
    // its line, which leaves no direction to look from.
    const struct {
        const char* name;
        cogo_point_rec occupied, backsight, station;
        double height;
    } cases[] = {
        { "points on one spot", point(500, 800, 20), point(500, 800, 25), point(560, 790), 5.0 },
        { "station at the middle", point(500, 800, 20), point(540, 840, 20), point(520, 820, 30), 5.0 },
        { "station without position", point(500, 800, 20), point(540, 840, 20),
            point(cogo_no_value, cogo_no_value), 5.0 },
        { "no height", point(500, 800, 20), point(540, 840, 20), point(560, 790), 0.0 },
    };
    // Set once before the loop, so a case that changed the camera would also show up in the cases
    // after it.
    plan(10, 20, 80, 60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(view->SetSectionalCamera(&c.occupied, &c.backsight, &c.station, c.height));
        const SceneCamera after = camera();
        // Compared exactly, without a tolerance, because a refused setup must not write to the
        // camera at all. The projection is checked too, so that a half-applied setup is noticed.
        EXPECT_EQ(after.target[0], 10.0);
        EXPECT_EQ(after.position[2], 1000.0);
        EXPECT_EQ(after.width, 80.0);
        EXPECT_EQ(after.projection, SceneProjection::Orthographic);
    }
}
