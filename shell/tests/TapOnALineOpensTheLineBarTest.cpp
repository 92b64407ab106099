// A tap on a line drawn on the map opens the line tool on the tapped
// segment, on the desktop and on both hand-held screens; a tap on one of
// the line's points stays a point pick and opens the point tool bar.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "records/CLineCmdBar.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"

#include <cmath>

namespace kw_tap_on_a_line_opens_the_line_bar_test {

using namespace kw_escape_driving;

class TapOnALineOpensTheLineBarTest : public LayoutProjectTest {
protected:
    void SetUp() override
    {
        LayoutProjectTest::SetUp();
        if (HasFatalFailure())
            return;
        map = GetAppMapView();
        ASSERT_NE(map, nullptr);
        // The map takes taps once the program is ready.
        UiPumpFor(1200);
        ASSERT_EQ(app->IsReady(), 1);
        app->SetMapPositionSelect(0);
        // A straight line of three points, 60 m a side, the map centred on
        // its middle point.
        CFigureDatabase* figures = app->GetFigureDatabase();
        FigureRecord* figure = nullptr;
        for (int i = 0; i < 3; ++i) {
            const cogo_point_rec record
                = StoreProjectPoint(kIds[i], 5000.0, 940.0 + 60.0 * i, 100.0, 7);
            FigureRecord* made = figures->AddPointToFigure(&record, LineCommandStraight, nullptr, figure, 0, 0);
            if (figure == nullptr)
                figure = made;
        }
        ASSERT_NE(figure, nullptr);
        line = figure;
        UiPumpUntilIdle();
        cogo_point_rec middle;
        cogo_point_init(&middle);
        middle.north = 5000.0;
        middle.east = 1000.0;
        middle.elevation = 100.0;
        map->CenterOn(&middle, 0);
        UiPumpUntilIdle();
    }

    // Where the map draws a position now, in its window's pixels.
    void PixelOf(double north, double east, double pixel[3])
    {
        RECT client {};
        ::GetClientRect(MapWindow(), &client);
        scene_set_window_extent(map->GetViewKey(), client.right, client.bottom);
        // The map draws positions less its model's origin.
        CNDCModel* model = app->GetMapModel();
        const double world[3]
            = { east - model->GetOriginX(), north - model->GetOriginY(), 100.0 - model->GetOriginZ() };
        ASSERT_TRUE(scene_compute_coordinates_by_key(map->GetSceneKey(), "world", world, "local pixels", pixel));
    }

    HWND MapWindow() const { return static_cast<HWND>(map->GetWindowHandle()); }

    // Taps the map `pixels` east of the line's middle point, whatever the
    // map's scale.
    void TapEastOfTheMiddle(double pixels)
    {
        double middle[3] {}, metreEast[3] {};
        PixelOf(5000.0, 1000.0, middle);
        PixelOf(5000.0, 1001.0, metreEast);
        const double perMetre = metreEast[0] - middle[0];
        ASSERT_GT(perMetre, 0.0);
        // Still on the line, and on the window.
        ASSERT_LT(std::fabs(pixels) / perMetre, 60.0);
        RECT client {};
        ::GetClientRect(MapWindow(), &client);
        const int x = static_cast<int>(std::lround(middle[0] + pixels));
        const int y = static_cast<int>(std::lround(middle[1]));
        ASSERT_TRUE(x >= 0 && x < client.right && y >= 0 && y < client.bottom);
        // Apart from the last tap, not a double tap.
        UiPumpFor(::GetDoubleClickTime() + 100);
        UiClick(MapWindow(), x, y);
        UiPumpUntilIdle();
    }

    // The node of the line whose segment runs from the point.
    FigureNode* NodeOf(const char* id) const
    {
        for (FigureNode* node = line->first_node; node != nullptr; node = node->next)
            if (std::strcmp(node->point.id, id) == 0)
                return node;
        return nullptr;
    }

    static constexpr const char* kIds[] = { "201", "202", "203" };
    CNDCView* map = nullptr;
    FigureRecord* line = nullptr;
};

TEST_P(TapOnALineOpensTheLineBarTest, ATapOnASegmentOpensTheLineToolOnIt)
{
    // Each segment in turn, tapped well clear of the middle point's marker.
    const struct {
        double pixels;
        const char* from;
    } taps[] = { { -60.0, "201" }, { 60.0, "202" } };
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.from);
        TapEastOfTheMiddle(tap.pixels);
        ASSERT_EQ(frame->GetToolbarMode(), 6);
        CLineCmdBar* bar = frame->GetLineCmdBar();
        EXPECT_TRUE(bar->IsWindowVisible());
        EXPECT_EQ(bar->GetSegment(), NodeOf(tap.from));
        // Escape gives the plain map back for the next tap.
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        ASSERT_EQ(frame->GetToolbarMode(), 3);
    }
}

// On the point, or a pixel or two beside it along the line: the point.
TEST_P(TapOnALineOpensTheLineBarTest, ATapOnOneOfTheLinesPointsStaysAPointPick)
{
    for (double pixels : { 0.0, 2.0, -2.0 }) {
        SCOPED_TRACE(pixels);
        TapEastOfTheMiddle(pixels);
        ASSERT_EQ(frame->IsPointToolbarOpen(), 1);
        EXPECT_EQ(frame->GetSelectedPoint(), app->GetPointDatabase()->FindPoint("202"));
        EXPECT_FALSE(frame->GetLineCmdBar()->IsWindowVisible());
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        ASSERT_EQ(frame->GetToolbarMode(), 3);
    }
}

// A tool waiting for a picked line takes the tapped segment; the line tool
// does not open over it.
struct LineListener : CLandXmlElement {
    void OnNotify(UINT code, void* object, WPARAM, LPARAM kind) override
    {
        if (code == 2382 && kind == 3)
            picked = static_cast<FigureNode*>(object);
    }
    FigureNode* picked = nullptr;
};

TEST_P(TapOnALineOpensTheLineBarTest, ALineTappedForAToolIsTheTools)
{
    LineListener listener;
    frame->SetPickListener(3, &listener);
    TapEastOfTheMiddle(-60.0);
    EXPECT_EQ(listener.picked, NodeOf("201"));
    EXPECT_NE(frame->GetToolbarMode(), 6);
    EXPECT_FALSE(frame->GetLineCmdBar()->IsWindowVisible());
    frame->SetPickListener(1, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TapOnALineOpensTheLineBarTest, ::testing::ValuesIn(kLayouts), LayoutName);

} // namespace kw_tap_on_a_line_opens_the_line_bar_test
