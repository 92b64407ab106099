// The offset intersection tool bar driven through its boxes: offsets to the
// right and left, offsets that count as not entered, parallel lines, the
// south azimuth and "1..2" directions, the chooser, and storing twice.
#include "CogoToolsFixture.h"

#include "cogotools/COffsetIntersectToolbar.h"
#include "mapview/CSelectPointToolbar.h"

#include <cmath>

class OffsetIntersectToolTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("1", 0, 0, 10);
        Point("2", 100, 100, 20);
        Frame()->ShowOffsetIntersectToolbar(1);
        UiPumpUntilIdle();
    }
    COffsetIntersectToolbar* Bar()
    {
        return static_cast<COffsetIntersectToolbar*>(Frame()->GetBar(CMainFrame::BarOffsetIntersect));
    }
    void Line(int line, const char* point, const char* direction, const char* offset)
    {
        Type(Bar()->GetPointBox(line), point);
        Type(Bar()->GetDirectionBox(line), direction);
        Type(Bar()->GetOffsetBox(line), offset);
        Leave(Bar()->GetPointBox(line == 1 ? 2 : 1));
    }
};

TEST_F(OffsetIntersectToolTest, OffsetsShiftRightAndLeft)
{
    EXPECT_EQ(Frame()->GetToolbarMode(), 11);
    struct Case {
        const char* offset1;
        const char* offset2;
        double east;
        double north;
    };
    // Line 1 runs north from (0, 0), line 2 east from (100, 100).
    const Case cases[] = {
        {"5", "5", 5, 95},     // right of north is east; right of east is south
        {"-5", "-5", -5, 105}, // and the other way round
        {"5", "-5", 5, 105},
    };
    for (const Case& c : cases) {
        Line(1, "1", "0", c.offset1);
        Line(2, "2", "90", c.offset2);
        ASSERT_EQ(Bar()->IsSolutionValid(), 1) << c.offset1 << c.offset2;
        EXPECT_NEAR(Bar()->GetSolution().east, c.east, 1e-9);
        EXPECT_NEAR(Bar()->GetSolution().north, c.north, 1e-9);
    }
}

TEST_F(OffsetIntersectToolTest, ZeroEmptyOrUnreadableOffsetsAreNotEntered)
{
    for (const char* offset : {"0", "", "1e5"}) {
        boxes.clear();
        Line(1, "1", "0", offset);
        Line(2, "2", "90", "5");
        EXPECT_EQ(Bar()->IsOffsetSet(1), 0) << offset;
        EXPECT_EQ(Bar()->IsSolutionValid(), 0) << offset;
        EXPECT_EQ(std::string(Bar()->GetOffsetBox(1).GetWindowTextString()), "") << offset;
        EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled());
        // Only the unreadable text has the parser's message.
        EXPECT_EQ(boxes.size(), std::string(offset) == "1e5" ? 1u : 0u) << offset;
    }
}

TEST_F(OffsetIntersectToolTest, ParallelLinesGiveNothingSilently)
{
    Line(1, "1", "0", "5");
    Line(2, "2", "180", "5");
    EXPECT_EQ(Bar()->IsSolutionValid(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OffsetIntersectToolTest, SouthAzimuthAndPointPairDirections)
{
    units->SetDirectionType(1, 0);
    // South azimuth 180 is north; "1..2" is the direction from 1 to 2.
    Line(1, "1", "180", "5");
    Line(2, "1", "1..2", "5");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    // Line 2 runs north-east through (0, 0) moved 5 to its right.
    const double shift = 5 / std::sqrt(2.0);
    // On x = 5: the line through (shift, -shift) at 45 degrees.
    EXPECT_NEAR(Bar()->GetSolution().east, 5, 1e-3);
    EXPECT_NEAR(Bar()->GetSolution().north, 5 - 2 * shift, 1e-3);
}

TEST_F(OffsetIntersectToolTest, StoredTwiceAtTheSamePlaceWithoutElevation)
{
    Line(1, "1", "0", "5");
    Line(2, "2", "90", "5");
    ASSERT_EQ(Bar()->IsSolutionValid(), 1);
    for (const char* id : {"X1", "X2"}) {
        AnswerStore(id);
        Bar()->OnStore();
        ASSERT_NE(points->FindPoint(id), nullptr) << id;
        EXPECT_NEAR(points->FindPoint(id)->GetX(), 5, 1e-9);
        EXPECT_NEAR(points->FindPoint(id)->GetY(), 95, 1e-9);
        EXPECT_FALSE(cogo_is_valid(points->FindPoint(id)->GetZ())) << id;
    }
    EXPECT_EQ(RawLines("SP").size(), 2u);
}

TEST_F(OffsetIntersectToolTest, TheChooserSetsOrLeavesThePointUnset)
{
    Bar()->OnPick(1);
    EXPECT_EQ(Frame()->GetToolbarMode(), 9);
    // Closed without a point.
    Frame()->GetSelectPointToolbar()->OnClose();
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 11);
    EXPECT_EQ(std::string(Bar()->GetPointBox(1).GetWindowTextString()), "");
    Bar()->OnPick(2);
    Frame()->GetSelectPointToolbar()->OnNotify(2382, points->FindPoint("2"), 0, 2);
    Frame()->GetSelectPointToolbar()->OnAccept();
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 11);
    EXPECT_EQ(std::string(Bar()->GetPointBox(2).GetWindowTextString()), "2");
}

// Two lines by point, direction (in the setting's type) and offset typed
// with more digits than the boxes show, at state-plane coordinates; then
// every box left again without typing (the bar writes its values back
// rounded). The crossing of the typed lines, each moved to the right of its
// direction by its offset, by Cramer's rule, both times.
TEST_F(OffsetIntersectToolTest, TypedLinesHoldWhenTheBoxesAreClickedThrough)
{
    const double east0 = 6000000.456, north0 = 2000000.123;
    int n = 0;
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        UseUnits(c);
        const std::string first = "P" + std::to_string(n), second = "Q" + std::to_string(n);
        ++n;
        Point(first.c_str(), east0, north0, 10);
        Point(second.c_str(), east0 + 500.0, north0, 20);
        Line(1, first.c_str(), c.directionText, "5.12345");
        Line(2, second.c_str(), c.mirrorText, "-7.12345");
        const double a1 = c.azimuth * M_PI / 180.0, a2 = (360.0 - c.azimuth) * M_PI / 180.0;
        const double e1 = east0 + 5.12345 * std::cos(a1), n1 = north0 - 5.12345 * std::sin(a1);
        const double e2 = east0 + 500.0 - 7.12345 * std::cos(a2), n2 = north0 + 7.12345 * std::sin(a2);
        // e1 + t sin a1 = e2 + s sin a2; n1 + t cos a1 = n2 + s cos a2.
        const double det = std::sin(a1) * -std::cos(a2) + std::sin(a2) * std::cos(a1);
        const double t = ((e2 - e1) * -std::cos(a2) + std::sin(a2) * (n2 - n1)) / det;
        auto crossing = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(Bar()->IsSolutionValid(), 1);
            EXPECT_NEAR(Bar()->GetSolution().east, e1 + t * std::sin(a1), 1e-6);
            EXPECT_NEAR(Bar()->GetSolution().north, n1 + t * std::cos(a1), 1e-6);
        };
        crossing("typed");
        COffsetIntersectToolbar& bar = *Bar();
        ClickThrough({ &bar.GetPointBox(1), &bar.GetDirectionBox(1), &bar.GetOffsetBox(1), &bar.GetPointBox(2),
                         &bar.GetDirectionBox(2), &bar.GetOffsetBox(2) },
            bar.GetPointBox(1));
        crossing("clicked through");
    }
}
