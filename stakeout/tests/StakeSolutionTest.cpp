// The stake solution: what the observation bar is handed for each
// reference mode, kind and display mode, and the along/offset geometry.
#include "stakeout/tests/StakeTestSupport.h"

#include "foundation/cogo_along_offset.h"

#include <cmath>
#include <random>

namespace {

struct PageCase {
    const char* name;
    int refMode;
    int displayMode;
    const char* labels[3];
    const char* values[3];
    COLORREF colours[3];
};

} // namespace

// Station 1 at N 5000 E 1000; design D at N 5010 E 1010 EL 100.5; the rod
// at N 5008 E 1009 EL 101.0, so D lies 2 north and 1 east of it and the rod
// stands 0.5 above D (a cut). Toward the station the direction from the rod
// is (-8, -9) / 12.0416: along = -25 / 12.0416 = -2.076 (Out), offset to its
// right (9, -8) / 12.0416 gives 10 / 12.0416 = 0.830 (Right). Seen from the
// station past the prism, D lies 14.118 - 12.042 = 2.076 beyond (Out) and
// 0.830 to the left.
TEST_F(StakeFixture, PointStakingPagesByReferenceAndDisplayMode)
{
    const PageCase cases[] = {
        { "north", 0, 1, { "North", "East", "Cut" }, { "2.000m", "1.000m", "0.500m" }, { 255, 255, 255 } },
        { "instrument", 1, 1, { "Out", "Right", "Cut" }, { "2.076m", "0.830m", "0.500m" }, { 255, 255, 255 } },
        { "prism", 2, 1, { "Out", "Left", "Cut" }, { "2.076m", "0.830m", "0.500m" }, { 255, 255, 255 } },
        { "radial", 0, 2, { "Dir", "Dist", "Cut" }, { "26\xB0" "33'54\"", "2.236m", "0.500m" }, { 0, 255, 255 } },
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetStakeRefMode(c.refMode);
        StakePoint(Point("D", 5010.0, 1010.0, 100.5, "HUB"));
        bar.SelectDisplayMode(c.displayMode);
        bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]) << i;
            EXPECT_STREQ(Page().values[i], c.values[i]) << i;
            EXPECT_EQ(Page().colours[i], c.colours[i]) << i;
        }
        bar.CloseStaking();
    }
}
