// Stations and offsets of positions on the start and end radials of every
// element kind (line, curve, spiral), and a few millimetres before and
// after, against the test's own integration of the road's curvature: the
// element's station and offset, or no answer where no element covers the
// position (before a road that starts on a curve, beyond one that ends on
// one). And the point at each of those stations.
#include "roads/tests/IntegratedRoad.h"
#include "roads/tests/RoadTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"

#include <gtest/gtest.h>

using integrated_road::Piece;
using integrated_road::Road;

class StationOffsetAtElementEndsTest : public road_test::RoadTest {
protected:
    CAlignment* ReadRoad(const Road& road, double staStart)
    {
        EXPECT_EQ(ReadText(road.Xml("Rail", "Axis", staStart)), 1) << errorText;
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("Rail"));
        return set != nullptr ? set->Find("Axis") : nullptr;
    }
};

// A road that begins on a curve of radius 7500, eases out on a spiral to a
// line, eases in on a spiral to a curve of radius 300 turning the other way
// and ends on it; on a projection's grid, where the azimuths from a curve's
// centre to its start and to a point on the start radial differ in their
// last place.
const Road kRailAxis(312345.678, 4567890.123, 117.0,
    {
        { "Curve", 150.0, 1.0 / 7500.0, 1.0 / 7500.0 },
        { "Spiral", 60.0, 1.0 / 7500.0, 0.0 },
        { "Line", 100.0, 0.0, 0.0 },
        { "Spiral", 80.0, 0.0, -1.0 / 300.0 },
        { "Curve", 120.0, -1.0 / 300.0, -1.0 / 300.0 },
    });

TEST_F(StationOffsetAtElementEndsTest, EveryElementsStartAndEndRadialHaveItsStationAndOffset)
{
    constexpr double kStaStart = 1000.0;
    CAlignment* road = ReadRoad(kRailAxis, kStaStart);
    ASSERT_NE(road, nullptr);
    const double total = kRailAxis.Length();
    const double deltas[] = { -0.003, -0.0005, 0.0, 0.0005, 0.003 };
    const double offsets[] = { -9.0, 0.0, 7.0, 60.0 };
    for (size_t i = 0; i < kRailAxis.Pieces().size(); ++i) {
        const double ends[] = { kRailAxis.StartOf(i), kRailAxis.StartOf(i) + kRailAxis.Pieces()[i].length };
        for (double end : ends)
            for (double delta : deltas)
                for (double offset : offsets) {
                    const double d = end + delta;
                    SCOPED_TRACE(kRailAxis.Pieces()[i].kind + " " + std::to_string(i) + " at "
                        + std::to_string(d) + " offset " + std::to_string(offset));
                    const integrated_road::Place place = kRailAxis.Beside(d, offset);
                    cogo_point_rec p = CogoPointAt(place.east, place.north);
                    double station = 0.0, across = 0.0;
                    const int found = road->StationOffsetAtPoint(&station, &across, &p, 0);
                    const bool covered = d >= 0.0 && d <= total;
                    if (!covered) {
                        EXPECT_EQ(found, 0);
                        continue;
                    }
                    ASSERT_EQ(found, 1);
                    EXPECT_NEAR(station, kStaStart + d, 1e-3);
                    EXPECT_NEAR(across, offset, 1e-3);
                    cogo_point_rec at = CogoPointAt(0.0, 0.0);
                    ASSERT_EQ(road->PointAtStation(&at, kStaStart + d, offset, 1), 1);
                    EXPECT_NEAR(at.east, place.east, 1e-3);
                    EXPECT_NEAR(at.north, place.north, 1e-3);
                }
    }
}

// A curve on its own, turning either way: a position on its start radial
// is at its start, also where the two azimuths from the centre differ in
// their last place, never a whole circle on.
TEST_F(StationOffsetAtElementEndsTest, ACurvesStartRadialIsItsStartEitherWayRound)
{
    for (double k : { 1.0 / 7500.0, -1.0 / 7500.0, 1.0 / 40.0, -1.0 / 40.0 }) {
        const Road arc(312345.678, 4567890.123, 117.0, { { "Curve", 30.0, k, k } });
        ResetDocument();
        CAlignment* road = ReadRoad(arc, 0.0);
        ASSERT_NE(road, nullptr);
        for (double offset : { -9.0, -1.0, 7.0, 0.5 / std::fabs(k) })
            for (double d : { 0.0, 30.0 }) {
                SCOPED_TRACE("radius " + std::to_string(1.0 / k) + " at " + std::to_string(d) + " offset "
                    + std::to_string(offset));
                const integrated_road::Place place = arc.Beside(d, offset);
                cogo_point_rec p = CogoPointAt(place.east, place.north);
                double station = 0.0, across = 0.0;
                ASSERT_EQ(road->StationOffsetAtPoint(&station, &across, &p, 1), 1);
                EXPECT_NEAR(station, d, 1e-3);
                EXPECT_NEAR(across, offset, 1e-3);
            }
    }
}
