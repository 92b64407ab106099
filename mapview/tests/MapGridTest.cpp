// The planar map grid on a project without surfaces: sized to the drawing
// when nothing is set, cells rounded up, and intervals that would make more
// cells than the screen has pixels refused with the bound named.

#include "mapview/C3DSettingsDlg.h"
#include "mapview/dp_geometry.h"
#include "mapview/tests/MapTestSupport.h"

namespace kw_map_grid_test {

// The dialog object is used without opening its window: tests set its fields, call ShowPlanarGrid
// and read the result back from the scene through GridCounts.
class MapGridTest : public MapTest {
protected:
    // Markers at the corners of a 100 x 40 block whose lower-left corner is
    // at (2000, 3000, 10).
    void Draw()
    {
        scene_open_segment_by_key(model->GetModelKey());
        // The first two markers set the extents, 2000 to 2100 east and 3000 to 3040 north; the
        // third lies inside them.
        for (auto [x, y] : {std::pair{2000.0, 3000.0}, std::pair{2100.0, 3040.0}, std::pair{2050.0, 3020.0}})
            model->InsertMarkerDP(x, y, 10.0, 1);
        scene_close_segment();
    }

    // The grid in "xygrid": its counts, or false when there is none.
    bool GridCounts(int* east, int* north, double* origin)
    {
        // The outputs stay untouched when no grid is found, so callers read them only after a true
        // result. The origin comes back in the scene's local coordinates, not the project's.
        bool found = false;
        scene_open_segment_by_key(view->GetSceneKey());
        if (scene_open_segment("xygrid") != kSceneNoKey) {
            scene_begin_contents_search(".", "everything");
            std::string type;
            SceneKey key;
            while (scene_find_contents(&type, &key))
                if (type == "grid") {
                    std::string gridType;
                    double ref1[3], ref2[3];
                    dp_show_grid(key, &gridType, origin, ref1, ref2, east, north);
                    found = true;
                }
            scene_end_contents_search();
            scene_close_segment();
        }
        scene_close_segment();
        return found;
    }

    C3DSettingsDlg grid;
};

TEST_F(MapGridTest, AnUnsetGridIsSizedToTheDrawingInFiveCellsEachWay)
{
    Draw();
    CString error;
    ASSERT_EQ(grid.ShowPlanarGrid(1, &error), 1) << error.c_str();
    // The unset grid takes its corner and size from the drawing. Five cells each way give
    // intervals of 100 / 5 = 20 east and 40 / 5 = 8 north.
    EXPECT_NEAR(grid.GetOriginX(), 2000.0, 1e-3);
    EXPECT_NEAR(grid.GetOriginY(), 3000.0, 1e-3);
    EXPECT_NEAR(grid.GetLengthX(), 100.0, 1e-3);
    EXPECT_NEAR(grid.GetIntervalY(), 8.0, 1e-3);
    int east = 0, north = 0;
    double origin[3];
    ASSERT_TRUE(GridCounts(&east, &north, origin));
    EXPECT_EQ(east, 5);
    EXPECT_EQ(north, 5);
    // The drawn origin is relative to the model's, which has to be added back to compare it with
    // project coordinates.
    EXPECT_NEAR(origin[0] + model->GetOriginX(), 2000.0, 1e-3);
    // The box leaves a margin of 10 round the 100 x 40 block, hence +110 and +50 from the corner.
    const double minimum[3] = {origin[0] - 10, origin[1] - 10, -1}, maximum[3] = {origin[0] + 110, origin[1] + 50, 20};
    scene_open_segment_by_key(view->GetSceneKey());
    scene_fit_camera_to_box(minimum, maximum);
    scene_close_segment();
    view->Update(1);
    ASSERT_TRUE(UiRenderWindowToPng(window, outputPath("map_grid.png").c_str()));

    ASSERT_EQ(grid.ShowPlanarGrid(0), 1);
    EXPECT_FALSE(GridCounts(&east, &north, origin));
}

TEST_F(MapGridTest, ALengthNotAMultipleOfItsIntervalGetsOneMoreCell)
{
    grid.SetOrigin(0, 0, 0);
    grid.SetLengths(10.0, 7.0);
    // 10 / 3 is 3.33 and rounds up to 4 cells, while 7 / 7 is exactly 1 and must not gain an extra
    // one.
    grid.SetIntervals(3.0, 7.0);
    ASSERT_EQ(grid.ShowPlanarGrid(1), 1);
    int east = 0, north = 0;
    double origin[3];
    ASSERT_TRUE(GridCounts(&east, &north, origin));
    EXPECT_EQ(east, 4);
    EXPECT_EQ(north, 1);
}

TEST_F(MapGridTest, IntervalsBeyondWhatTheScreenShowsAreRefused)
{
    grid.SetOrigin(0, 0, 0);
    grid.SetLengths(100.0, 100.0);
    grid.SetIntervals(5.0, 5.0);
    // A valid grid is drawn first, so the first refusal also proves that the old grid is taken
    // away rather than left standing.
    ASSERT_EQ(grid.ShowPlanarGrid(1), 1);
    struct Case { double east, north; };
    // Over a length of 100 these ask for 100,000 cells east and then 1,000 north. The zero and
    // negative intervals give no usable count and get the same message.
    for (const Case& c : {Case{0.001, 5.0}, Case{5.0, 0.1}, Case{0.0, 5.0}, Case{-1.0, 5.0}}) {
        grid.SetIntervals(c.east, c.north);
        CString error;
        EXPECT_EQ(grid.ShowPlanarGrid(1, &error), 0) << c.east << " " << c.north;
        char expected[160];
        std::snprintf(expected, sizeof expected,
            "The grid's lengths and intervals must give between 1 x 1 and %d x %d cells (east x north).",
            C3DSettingsDlg::MostCellsEast(), C3DSettingsDlg::MostCellsNorth());
        EXPECT_EQ(error, CString(expected));
        int east = 0, north = 0;
        double origin[3];
        EXPECT_FALSE(GridCounts(&east, &north, origin));
        EXPECT_EQ(grid.IsPlanarShown(), 0);
    }
    // The bound itself is allowed: one cell a pixel across.
    grid.SetIntervals(100.0 / C3DSettingsDlg::MostCellsEast(), 5.0);
    EXPECT_EQ(grid.ShowPlanarGrid(1), 1);
}

} // namespace kw_map_grid_test
using namespace kw_map_grid_test;
