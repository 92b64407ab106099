// The guidance drawn on the map: the tolerance triangle filled within the
// tolerance, the dashed line to a far design point, nothing with a
// tolerance of 0, and one beep per crossing of the tolerance.
#include "stakeout/tests/StakeTestSupport.h"

#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneSegments.h"

#include <string>

namespace kw_stake_guidance_test {

// What one guidance segment of the map model holds.
struct Guidance {
    bool exists = false;
    int lines = 0;
    int polygons = 0;
    std::string visibility;
};

} // namespace kw_stake_guidance_test
using namespace kw_stake_guidance_test;

class StakeGuidanceTest : public StakeFixture {
protected:
    Guidance Segment(const char* path)
    {
        Guidance g;
        if (scene_open_segment_by_key(map.model->GetModelKey()) == kSceneNoKey)
            return g;
        if (scene_find_segment(path) != kSceneNoKey) {
            g.exists = true;
            scene_begin_contents_search(path, "geometry");
            std::string type;
            SceneKey key = kSceneNoKey;
            while (scene_find_contents(&type, &key)) {
                if (type == "line")
                    ++g.lines;
                else if (type == "polygon")
                    ++g.polygons;
            }
            scene_end_contents_search();
            scene_open_segment(path);
            scene_show_visibility(&g.visibility);
            scene_close_segment();
        }
        scene_close_segment();
        return g;
    }

    size_t Beeps() const { return boxes.beeps.size(); }
};

TEST_F(StakeGuidanceTest, PointStakingGuidanceInsideAndOutsideTheTolerance)
{
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    struct Case {
        const char* name;
        double north;
        bool filled;
        int farLines;
    };
    // Tolerance 0.03: within at 0.02, outside at 0.2, beyond ten tolerances
    // (0.3) at 0.5.
    const Case cases[] = {
        { "within", 5010.02, true, 0 },
        { "outside", 5010.2, false, 0 },
        { "far", 5010.5, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.UpdatePosition(c.north, 1010.0, 100.5, 0.0, 0.0);
        const Guidance triangle = Segment("navtool/maxerr");
        ASSERT_TRUE(triangle.exists);
        EXPECT_EQ(triangle.polygons, 1);
        EXPECT_EQ(triangle.visibility.find("faces=on") != std::string::npos, c.filled) << triangle.visibility;
        EXPECT_EQ(Segment("navtool").lines, c.farLines);
        EXPECT_EQ(bar.GetOnPoint(), c.filled ? 1 : 0);
    }
}

TEST_F(StakeGuidanceTest, NoToleranceDrawsNoTriangleOrLine)
{
    for (double tolerance : { 0.0, -0.01 }) {
        app->SetStakeTolerance(tolerance);
        StakePoint(Point("D", 5010.0, 1010.0, 100.5));
        bar.UpdatePosition(5015.0, 1010.0, 100.5, 0.0, 0.0);
        EXPECT_FALSE(Segment("navtool/maxerr").exists) << tolerance;
        EXPECT_EQ(Segment("navtool").lines, 0) << tolerance;
        bar.CloseStaking();
    }
}

TEST_F(StakeGuidanceTest, OneBeepPerCrossingOfTheTolerance)
{
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    const double path[] = { 5011.0, 5010.5, 5010.02, 5010.01, 5010.2, 5010.3, 5010.0 };
    std::vector<size_t> beeps;
    const size_t start = Beeps();
    for (double north : path) {
        bar.UpdatePosition(north, 1010.0, 100.5, 0.0, 0.0);
        beeps.push_back(Beeps() - start);
    }
    // Outside, in, out and in again: the first judgement of the run beeps
    // only if it differs from the last one, so count the crossings after it.
    EXPECT_EQ(beeps[1] - beeps[0], 0u);
    EXPECT_EQ(beeps[2] - beeps[1], 1u);
    EXPECT_EQ(beeps[3] - beeps[2], 0u);
    EXPECT_EQ(beeps[4] - beeps[3], 1u);
    EXPECT_EQ(beeps[5] - beeps[4], 0u);
    EXPECT_EQ(beeps[6] - beeps[5], 1u);
}

TEST_F(StakeGuidanceTest, ClosingClearsTheGuidance)
{
    StakePoint(Point("D", 5010.0, 1010.0, 100.5));
    bar.UpdatePosition(5010.5, 1010.0, 100.5, 0.0, 0.0);
    ASSERT_TRUE(Segment("navtool/maxerr").exists);
    bar.CloseStaking();
    EXPECT_FALSE(Segment("navtool/maxerr").exists);
    EXPECT_EQ(Segment("navtool").lines, 0);
    EXPECT_EQ(map.view->GetMapOrientation(), 0.0);
}

// A design point without coordinates (an elevation-only target): no
// distance, nothing drawn, and the cut/fill still shown.
TEST_F(StakeGuidanceTest, ADesignPointWithoutCoordinatesDrawsNothing)
{
    StakePoint(Point("E", cogo_no_value, cogo_no_value, 100.0));
    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
    bar.UpdatePosition(5010.0, 1010.0, 100.5, 0.0, 0.0);
    EXPECT_FALSE(cogo_is_valid(bar.GetDistance()));
    EXPECT_STREQ(Page().values[1], "Waiting for data");
    EXPECT_STREQ(Page().labels[2], "Cut");
    EXPECT_FALSE(Segment("navtool/maxerr").exists);
    EXPECT_EQ(Segment("navtool").lines, 0);
}
