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

// Roads of every element kind the file names (lines, curves, spirals in and
// out of a curve, spirals between two curves of one turn), turning either
// way, with sharp and gentle curves, in metres and in US survey feet: the
// start and end radials of each element and a few millimetres either side
// have the station and offset the test's own walk gives, and the point at
// that station is the position. The first and last lines run on beyond the
// road's ends; any other position before or beyond it has no station.
TEST_F(StationOffsetAtElementEndsTest, EveryElementKindEitherWayRoundInMetresAndFeet)
{
    struct Case {
        const char* name;
        bool usFeet;
        Road road;
        std::vector<double> offsets;
    };
    const auto sharp = [](double side) {
        return Road(2000.0, 3000.0, 35.0,
            {
                { "Line", 40.0, 0.0, 0.0 },
                { "Spiral", 60.0, 0.0, side / 30.0 },
                { "Curve", 25.0, side / 30.0, side / 30.0 },
                { "Spiral", 60.0, side / 30.0, 0.0 },
                { "Line", 40.0, 0.0, 0.0 },
            });
    };
    const auto compound = [](double side) {
        return Road(501234.5, 201234.5, 300.0,
            {
                { "Curve", 80.0, side / 900.0, side / 900.0 },
                { "Spiral", 70.0, side / 900.0, side / 250.0 },
                { "Curve", 60.0, side / 250.0, side / 250.0 },
                { "Spiral", 70.0, side / 250.0, side / 900.0 },
                { "Line", 50.0, 0.0, 0.0 },
            });
    };
    const Case cases[] = {
        { "sharp right", false, sharp(1.0), { -12.0, 0.0, 4.0, 20.0 } },
        { "sharp left", false, sharp(-1.0), { -20.0, -4.0, 0.0, 12.0 } },
        { "compound right", false, compound(1.0), { -30.0, 0.0, 15.0 } },
        { "compound left", false, compound(-1.0), { -15.0, 0.0, 30.0 } },
        { "feet right", true,
            Road(1640420.0, 984252.0, 12.5,
                { { "Line", 300.0, 0.0, 0.0 }, { "Spiral", 250.0, 0.0, 1.0 / 1200.0 },
                    { "Curve", 400.0, 1.0 / 1200.0, 1.0 / 1200.0 }, { "Spiral", 250.0, 1.0 / 1200.0, 0.0 },
                    { "Line", 300.0, 0.0, 0.0 } }),
            { -40.0, 0.0, 25.0 } },
        { "feet left on a small curve", true,
            Road(1640420.0, 984252.0, 212.5,
                { { "Line", 100.0, 0.0, 0.0 }, { "Curve", 120.0, -1.0 / 95.0, -1.0 / 95.0 },
                    { "Line", 100.0, 0.0, 0.0 } }),
            { -60.0, 0.0, 30.0 } },
    };
    const double deltas[] = { -0.004, -0.0005, 0.0, 0.0005, 0.004 };
    for (const Case& c : cases) {
        ResetDocument();
        ASSERT_EQ(ReadText(c.road.Xml("Rail", "Axis", 500.0, c.usFeet)), 1) << errorText;
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("Rail"));
        CAlignment* road = set != nullptr ? set->Find("Axis") : nullptr;
        ASSERT_NE(road, nullptr) << c.name;
        // A file in feet is read into the project's metres.
        const double k = road->GetLength() / c.road.Length();
        const std::vector<Piece>& pieces = c.road.Pieces();
        const double total = c.road.Length();
        for (size_t i = 0; i < pieces.size(); ++i)
            for (double end : { c.road.StartOf(i), c.road.StartOf(i) + pieces[i].length })
                for (double delta : deltas)
                    for (double offset : c.offsets) {
                        const double d = end + delta;
                        SCOPED_TRACE(std::string(c.name) + ": " + pieces[i].kind + " " + std::to_string(i) + " at "
                            + std::to_string(d) + " offset " + std::to_string(offset));
                        const integrated_road::Place place = c.road.Beside(d, offset);
                        cogo_point_rec p = CogoPointAt(place.east * k, place.north * k);
                        double station = 0.0, across = 0.0;
                        const int found = road->StationOffsetAtPoint(&station, &across, &p, 0);
                        const bool covered = (d >= 0.0 && d <= total) || (d < 0.0 && pieces.front().kind == "Line")
                            || (d > total && pieces.back().kind == "Line");
                        if (!covered) {
                            EXPECT_EQ(found, 0);
                            continue;
                        }
                        ASSERT_EQ(found, 1);
                        EXPECT_NEAR(station, (500.0 + d) * k, 1e-3);
                        EXPECT_NEAR(across, offset * k, 1e-3);
                        cogo_point_rec at = CogoPointAt(0.0, 0.0);
                        // Beyond the road's ends only the running-on lines place a point.
                        const int strict = d >= 0.0 && d <= total ? 1 : 0;
                        ASSERT_EQ(road->PointAtStation(&at, (500.0 + d) * k, offset * k, strict), 1);
                        EXPECT_NEAR(at.east, place.east * k, 1e-3);
                        EXPECT_NEAR(at.north, place.north * k, 1e-3);
                    }
    }
}
