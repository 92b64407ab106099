// The main window's contents follow its size: the map's scale bar gives the
// scale the map is drawn at after every change of the map window's size (a
// tool bar or the observation panel opening or closing, the main window
// resized), checked against two stored points 40 m apart on each layout;
// and the coding bar with the menu button stays on the screen when the
// program's window is made small or flat.
#include "ProjectFixture.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/TopoToolbar1.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace kw_map_follows_its_window_test {

struct MapLayout {
    const char* name;
    const char* option; // a command line option, or null
    int layout;         // the chooser's answer without an option
};

void PrintTo(const MapLayout& layout, std::ostream* out)
{
    *out << layout.name;
}

class MapFollowsItsWindowTest : public ProjectTest, public ::testing::WithParamInterface<MapLayout> {
protected:
    void TearDown() override
    {
        // The screen is the process's: the next test finds it as it was.
        UiResizeScreen(screen.cx, screen.cy);
        ProjectTest::TearDown();
    }

    void Start()
    {
        const MapLayout& c = GetParam();
        ASSERT_TRUE(Create("Site"));
        doc->OnNewDocument();
        app->SetProjectDoc(nullptr);
        doc.reset();
        app->SetRecentProject("Site");
        app->chooserAnswer = c.layout;
        if (c.option != nullptr)
            CommandLine({ "kestrelwick", c.option });
        else
            CommandLine({ "kestrelwick" });
        ASSERT_TRUE(app->InitInstance());
        OpenRecentProjectAtStartUp();
        ASSERT_EQ(app->IsProjectOpen(), 1);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        view = app->GetMapView();
        ASSERT_NE(view, nullptr);
        // What the frame's ready timer does a second after the project opened:
        // the map draws from then on.
        app->SetReady(1);
        UiPumpUntilIdle();
    }

    // Points 1 and 2, 40 m apart west to east, in the plan view with the
    // scale bar on, the map centred between them.
    void TwoPoints()
    {
        for (const auto& [id, east] : { std::pair { "1", 1000.0 }, { "2", 1040.0 } }) {
            cogo_point_rec record;
            cogo_point_init(&record);
            std::snprintf(record.id, sizeof record.id, "%s", id);
            record.north = 5000.0;
            record.east = east;
            record.elevation = 100.0;
            ASSERT_EQ(app->GetPointDatabase()->StorePoint(&record, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
        }
        app->SetShowScaleBar(1);
        frame->GetProjectView()->SetPlanView();
        cogo_point_rec middle;
        cogo_point_init(&middle);
        middle.east = 1020.0;
        middle.north = 5000.0;
        middle.elevation = 100.0;
        view->CenterOn(&middle, 0);
        UiPumpUntilIdle();
    }

    HWND MapWindow() const { return static_cast<HWND>(view->GetWindowHandle()); }

    // Pixels a metre as the map is drawn now, from the two points' places
    // on the map's window at its present size.
    double PointsPixelsPerMetre()
    {
        RECT client {};
        ::GetClientRect(MapWindow(), &client);
        scene_set_window_extent(view->GetViewKey(), client.right, client.bottom);
        double pixels[2][3] {};
        for (int i = 0; i < 2; ++i) {
            CCgPoint* point = app->GetPointDatabase()->FindPoint(i == 0 ? "1" : "2");
            EXPECT_NE(point, nullptr);
            if (point == nullptr)
                return 0.0;
            cogo_point_rec record;
            point->ToCogoPoint(&record);
            const double object[3] = { record.east, record.north, record.elevation };
            EXPECT_TRUE(
                scene_compute_coordinates_by_key(view->GetSceneKey(), "object", object, "local pixels", pixels[i]));
        }
        return std::hypot(pixels[1][0] - pixels[0][0], pixels[1][1] - pixels[0][1]) / 40.0;
    }

    // Pixels a metre as the scale bar says: its line's length on the
    // window (the overlay spans -1 to 1 across it) over the length its
    // label gives.
    double BarPixelsPerMetre()
    {
        RECT client {};
        ::GetClientRect(MapWindow(), &client);
        if (scene_open_segment_by_key(view->GetHudKey()) == kSceneNoKey)
            return 0.0;
        const SceneKey bar = scene_find_segment("scalebar");
        scene_close_segment();
        if (bar == kSceneNoKey || scene_open_segment_by_key(bar) == kSceneNoKey)
            return 0.0;
        double windowLength = 0.0;
        std::string label;
        scene_begin_contents_search(".", "polyline,line,text");
        std::string type;
        SceneKey key;
        while (scene_find_contents(&type, &key)) {
            if (type == "polyline") {
                int count = 0;
                scene_show_polyline(key, &count, nullptr);
                std::vector<float> points(static_cast<size_t>(std::max(count, 0)) * 3);
                if (count >= 2 && scene_show_polyline(key, &count, points.data()))
                    windowLength = std::fabs(points[3 * (count - 1)] - points[0]);
            } else if (type == "line") {
                float points[6] {};
                scene_show_line(key, points);
                windowLength = std::fabs(points[3] - points[0]);
            } else {
                float x, y, z;
                scene_show_text(key, &x, &y, &z, &label);
            }
        }
        scene_end_contents_search();
        scene_close_segment();
        // The label in the project's unit, read back the way it was written.
        const double metres = label.empty() ? 0.0 : app->GetUnitsSettings()->ParseDistance(CString(label.c_str()), 0, 0);
        if (!(metres > 0.0))
            return 0.0;
        return windowLength * client.right / 2.0 / metres;
    }

    void ExpectBarMatchesPoints(const char* after)
    {
        UiPumpUntilIdle();
        // The windows painted as a screen paints them: the map draws itself
        // (and its scale bar) on its window's paint.
        UiRenderedPixel(MapWindow(), 0, 0);
        const double bar = BarPixelsPerMetre();
        const double truth = PointsPixelsPerMetre();
        ASSERT_GT(truth, 0.0) << after;
        // Half a percent: the bar's own rounding is far below it, the 5 %
        // of a bar left at the previous size far above.
        EXPECT_NEAR(bar / truth, 1.0, 0.005) << after << ": bar " << bar << " px/m, map " << truth << " px/m";
    }

    CMainFrame* frame = nullptr;
    CNDCView* view = nullptr;
    SIZE screen { ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) };
};

} // namespace kw_map_follows_its_window_test
using namespace kw_map_follows_its_window_test;

TEST_P(MapFollowsItsWindowTest, TheScaleBarFollowsEverySizeOfTheMap)
{
    Start();
    TwoPoints();
    ExpectBarMatchesPoints("the map as opened");
    CCgPoint* first = app->GetPointDatabase()->FindPoint("1");
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        { "point tool bar opened", [&] { frame->ShowPointToolbar(1, first); } },
        { "point tool bar closed", [&] { frame->ShowPointToolbar(0, nullptr); } },
        { "observation panel opened", [&] { frame->ShowObsToolbar(1); } },
        { "observation panel closed", [&] { frame->ShowObsToolbar(0); } },
        { "main window made smaller", [&] { UiResizeScreen(900, 640); } },
        { "main window made larger", [&] { UiResizeScreen(1180, 860); } },
    };
    for (const auto& c : changes) {
        c.change();
        ExpectBarMatchesPoints(c.name);
    }
}

// The desktop's main window follows the program's window: made small or
// flat, the coding bar with the menu button is still whole on the screen.
TEST_P(MapFollowsItsWindowTest, TheCodingBarStaysOnTheScreenWhenTheWindowIsResized)
{
    if (GetParam().option == nullptr)
        GTEST_SKIP() << "the hand-held screens keep their size";
    Start();
    for (const SIZE size : { SIZE { 420, 300 }, SIZE { 1190, 260 }, SIZE { 1024, 768 } }) {
        ASSERT_TRUE(UiResizeScreen(size.cx, size.cy));
        UiPumpUntilIdle();
        CControlBar* bar = frame->GetBar(CMainFrame::BarTopo1);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->IsWindowVisible());
        CWnd* menu = bar->GetDlgItem(CTopoToolbar1::IdOptions);
        ASSERT_NE(menu, nullptr);
        for (CWnd* wnd : { static_cast<CWnd*>(bar), menu }) {
            CRect r;
            wnd->GetWindowRect(&r);
            EXPECT_GE(r.left, 0) << size.cx << " x " << size.cy;
            EXPECT_GE(r.top, 0) << size.cx << " x " << size.cy;
            EXPECT_LE(r.right, size.cx) << size.cx << " x " << size.cy;
            EXPECT_LE(r.bottom, size.cy) << size.cx << " x " << size.cy;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MapFollowsItsWindowTest,
    ::testing::Values(MapLayout { "desktop", "-desktop", 0 },
        MapLayout { "landscape", nullptr, CKestrelwickApp::kLayoutAllegro },
        MapLayout { "portrait", nullptr, CKestrelwickApp::kLayoutArcher }),
    [](const ::testing::TestParamInfo<MapLayout>& info) { return std::string(info.param.name); });
