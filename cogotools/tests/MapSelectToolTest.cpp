// The map select tool bar fed locations as the map hands them over: the
// location line, Store Pnt only for a position that is no stored point,
// the summed legs while measuring, and Turn to Point without a total
// station.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CMapSelectToolbar.h"

namespace kw_map_select_tool_test {

class MapSelectToolTest : public CogoToolsFixture {
protected:
    CMapSelectToolbar* Bar() { return Frame()->GetMapSelectToolbar(); }
    static cogo_point_rec At(double east, double north, double elevation = cogo_no_value)
    {
        cogo_point_rec r;
        cogo_point_init(&r);
        r.east = east;
        r.north = north;
        r.elevation = elevation;
        return r;
    }
    void Select(const cogo_point_rec& location)
    {
        Frame()->ShowMapSelectToolbar(1, &location);
        UiPumpUntilIdle();
    }
    void Click(CWnd& button)
    {
        UiClickCenter(button.GetSafeHwnd());
        UiPumpUntilIdle();
    }
};

TEST_F(MapSelectToolTest, StoreOnlyForAPositionThatIsNoStoredPoint)
{
    Select(At(10, 20));
    EXPECT_EQ(std::string(Bar()->GetLocationText()), "Location: N 20.000m  E 10.000m");
    EXPECT_TRUE(Bar()->GetStoreButton().IsWindowEnabled());
    // Without a connected total station the instrument cannot turn.
    EXPECT_FALSE(Bar()->GetTurnButton().IsWindowEnabled());
    Point("S1", 5, 6, 7);
    cogo_point_rec record;
    cogo_point_init(&record);
    ASSERT_EQ(units->LookupPointRecord("S1", &record, 0), 1);
    Select(record);
    EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled());
    // Store Pnt on a free position, answered by the store dialog.
    Select(At(30, 40, 12));
    AnswerStore("M1");
    Click(Bar()->GetStoreButton());
    CCgPoint* point = points->FindPoint("M1");
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetX(), 30, 1e-9);
    EXPECT_NEAR(point->GetY(), 40, 1e-9);
    EXPECT_EQ(RawLines("SP").size(), 1u);
    // Cancelled: nothing written.
    AnswerStore(nullptr);
    Click(Bar()->GetStoreButton());
    EXPECT_EQ(RawLines("SP").size(), 1u);
}

TEST_F(MapSelectToolTest, MeasuringSumsTheLegsAndUncheckingClearsThem)
{
    Select(At(0, 0));
    Click(Bar()->GetMeasureButton());
    ASSERT_TRUE(Bar()->GetMeasureButton().GetCheck());
    Select(At(30, 40)); // 50 from the first
    EXPECT_NEAR(Bar()->GetMeasuredDistance(), 50, 1e-9);
    Select(At(30, 0)); // 40 due south
    EXPECT_NEAR(Bar()->GetMeasuredDistance(), 90, 1e-9);
    const std::string text = std::string(Bar()->GetDistanceText());
    EXPECT_EQ(text.rfind("Distance 90.000m  Dir ", 0), 0u) << text;
    EXPECT_NE(text.find("180"), std::string::npos) << text;
    Click(Bar()->GetMeasureButton());
    EXPECT_FALSE(Bar()->GetMeasureButton().GetCheck());
    EXPECT_EQ(Bar()->GetMeasuredDistance(), 0.0);
    EXPECT_TRUE(Bar()->GetDistanceText().IsEmpty());
    // Not measuring: a further selection adds nothing.
    Select(At(100, 100));
    EXPECT_EQ(Bar()->GetMeasuredDistance(), 0.0);
}

} // namespace kw_map_select_tool_test
using namespace kw_map_select_tool_test;
