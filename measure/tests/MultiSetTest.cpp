// Multi-set reduction: face decision, whole-turn continuity, means and
// population deviations, the use toggle and the raw reading, against values
// worked here by hand; and the point list's sets.
#include "foundation/cogo_values.h"
#include "measure/CMultiSetListDlg.h"
#include "measure/MultiSetPointSet.h"
#include "measure/tests/MeasureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kw_multi_set_test {

constexpr double kMsNone = cogo_no_value;
constexpr double kMsSec = 1.0 / 3600.0;

cogo_obs_rec MsObs(double ha, double za, double sd = kMsNone, double hr = 1.5)
{
    return { ha, za, sd, hr };
}

} // namespace kw_multi_set_test
using namespace kw_multi_set_test;

TEST(MultiSetReduction, FaceIsDecidedAtZenith180AndTurnedToFaceOne)
{
    struct Case {
        double ha, za;
        int face;
        double reducedHA, reducedZA;
    };
    const Case cases[] = {
        { 10.0, 179.9999, 0, 10.0, 179.9999 },
        { 10.0, 180.0, 1, 190.0, 180.0 },
        { 180.0010, 270.0, 1, 0.0010, 90.0 },
        { 100.0, 265.0, 1, 280.0, 95.0 },
    };
    for (const Case& c : cases) {
        MultiSetPointSet set;
        set.AddObservation(MsObs(c.ha, c.za));
        const MultiSetObservation& o = *set.observations[0];
        EXPECT_EQ(o.face, c.face) << c.za;
        EXPECT_NEAR(o.obs.horizontal_angle, c.reducedHA, 1e-9) << c.za;
        EXPECT_NEAR(o.obs.zenith_angle, c.reducedZA, 1e-9) << c.za;
        EXPECT_EQ(set.face1Count, c.face == 0 ? 1 : 0);
        EXPECT_EQ(set.face2Count, c.face == 1 ? 1 : 0);
        // The raw reading is what the instrument showed.
        const cogo_obs_rec raw = MultiSetToRawReading(o);
        EXPECT_NEAR(raw.horizontal_angle, c.ha, 1e-9);
        EXPECT_NEAR(raw.zenith_angle, c.za, 1e-9);
    }
}

TEST(MultiSetReduction, ReadingsAcrossNorthStayTogether)
{
    struct Case {
        double first, second, stored;
    };
    const Case cases[] = {
        { 359.9990, 0.0010, 360.0010 }, // first beyond 180: one turn up
        { 0.0010, 359.9990, -0.0010 }, // first at most 180: one turn down
        { 355.0, 0.0, 0.0 }, // exactly 355 apart: not shifted
        { 355.5, 0.0, 360.0 },
    };
    for (const Case& c : cases) {
        MultiSetPointSet set;
        set.AddObservation(MsObs(c.first, 90.0));
        set.AddObservation(MsObs(c.second, 90.0));
        EXPECT_NEAR(set.observations[1]->obs.horizontal_angle, c.stored, 1e-9) << c.first << " " << c.second;
    }

    // The mean of 359.9990 and 0.0010 is north, and the spread 0.0010°, not 180°.
    MultiSetPointSet set;
    set.AddObservation(MsObs(359.9990, 90.0, 10.0));
    set.AddObservation(MsObs(0.0010, 90.0, 10.0));
    set.ComputeStatistics();
    EXPECT_NEAR(set.mean.horizontal_angle, 0.0, 1e-9);
    EXPECT_NEAR(set.stdDevHA, 0.0010, 1e-9);
    // A face-2 reading that was shifted up a turn still writes back in [0, 360).
    const cogo_obs_rec raw = MultiSetToRawReading(*set.observations[1]);
    EXPECT_NEAR(raw.horizontal_angle, 0.0010, 1e-9);
}

TEST(MultiSetReduction, MeansAndPopulationDeviationsOfUsedObservations)
{
    MultiSetPointSet set;
    // Face 1: 45°00'00", ZA 89.5, SD 100.000; face 2 of 45°00'10", ZA 89.5 → 225°00'10", 270.5, SD 100.004.
    set.AddObservation(MsObs(45.0, 89.5, 100.000, 1.5));
    set.AddObservation(MsObs(225.0 + 10 * kMsSec, 270.5, 100.004, 1.8));
    set.ComputeStatistics();
    EXPECT_NEAR(set.mean.horizontal_angle, 45.0 + 5 * kMsSec, 1e-10);
    EXPECT_NEAR(set.mean.zenith_angle, 89.5, 1e-10);
    EXPECT_NEAR(set.mean.slope_distance, 100.002, 1e-10);
    EXPECT_DOUBLE_EQ(set.mean.target_height, 1.8) << "height of the last used observation";
    EXPECT_NEAR(set.stdDevHA / kMsSec, 5.0, 1e-6) << "divisor n, not n - 1";
    EXPECT_NEAR(set.stdDevZA, 0.0, 1e-10);
    EXPECT_NEAR(set.stdDevSD, 0.002, 1e-10);
    EXPECT_EQ(set.face1Count, 1);
    EXPECT_EQ(set.face2Count, 1);

    // Unticking the face-2 reading leaves the first alone, deviations 0.
    EXPECT_EQ(set.SetUse(1, 0), 1);
    EXPECT_EQ(set.SetUse(1, 0), 0) << "no change, counts untouched";
    EXPECT_EQ(set.face2Count, 0);
    set.ComputeStatistics();
    EXPECT_NEAR(set.mean.horizontal_angle, 45.0, 1e-12);
    EXPECT_DOUBLE_EQ(set.mean.target_height, 1.5);
    EXPECT_DOUBLE_EQ(set.stdDevHA, 0.0);
    EXPECT_DOUBLE_EQ(set.stdDevSD, 0.0);

    // Nothing used: means and deviations unset; ticking again restores them.
    set.SetUse(0, 0);
    EXPECT_EQ(set.face1Count, 0);
    set.ComputeStatistics();
    EXPECT_EQ(set.mean.horizontal_angle, kMsNone);
    EXPECT_EQ(set.mean.slope_distance, kMsNone);
    EXPECT_EQ(set.stdDevHA, kMsNone);
    set.SetUse(0, 1);
    set.SetUse(1, 1);
    set.ComputeStatistics();
    EXPECT_EQ(set.face1Count + set.face2Count, 2);
    EXPECT_NEAR(set.stdDevHA / kMsSec, 5.0, 1e-6);
}

TEST(MultiSetReduction, AnglesOnlySetHasNoMeanDistance)
{
    MultiSetPointSet set;
    set.AddObservation(MsObs(10.0, 90.0));
    set.AddObservation(MsObs(10.0 + 2 * kMsSec, 90.0 + 4 * kMsSec));
    set.ComputeStatistics();
    EXPECT_NEAR(set.mean.horizontal_angle, 10.0 + kMsSec, 1e-10);
    EXPECT_NEAR(set.stdDevZA / kMsSec, 2.0, 1e-6);
    EXPECT_EQ(set.mean.slope_distance, kMsNone);
    EXPECT_EQ(set.stdDevSD, kMsNone);
}

// The list names its bearing backsight with the application's texts.
class MultiSetList : public MeasureFixture { };

TEST_F(MultiSetList, SetsAreKeptByExactIdAndObservationsGoToTheirSet)
{
    CMultiSetListDlg list;
    list.BeginSets("");
    ASSERT_NE(list.GetBacksightSet(), nullptr);
    EXPECT_STREQ(list.GetBacksightSet()->pointId, "Bearing");
    EXPECT_STREQ(list.GetBacksightSet()->type, "BS");
    EXPECT_EQ(list.GetBacksightSet()->saved, 1);
    // An observation with no ID goes to the bearing backsight.
    EXPECT_EQ(list.AddObservation("", MsObs(0.0, 90.0)), 1);
    EXPECT_EQ(list.GetBacksightSet()->face1Count, 1);

    MultiSetPointSet* fs = list.AddPointSet("101A");
    ASSERT_NE(fs, nullptr);
    EXPECT_STREQ(fs->type, "FS");
    EXPECT_EQ(fs->saved, 0);
    EXPECT_EQ(fs->measurable, 1);
    EXPECT_EQ(list.AddPointSet("101A"), nullptr) << "duplicate";
    EXPECT_NE(list.AddPointSet("101a"), nullptr) << "case-sensitive";
    EXPECT_EQ(list.AddObservation("102", MsObs(1.0, 90.0)), 0) << "no such set";
    EXPECT_EQ(list.AddObservation("101A", MsObs(1.0, 270.0)), 1);
    EXPECT_EQ(fs->face2Count, 1);
    EXPECT_EQ(list.GetSetCount(), 3);

    // The selected set names the coming measurement; without one the box text does.
    list.SetMeasurePointId("7");
    EXPECT_STREQ(list.GetMeasurePointId(), "7");
    list.SelectSet(fs);
    EXPECT_STREQ(list.GetMeasurePointId(), "101A");

    // A new multi-set drops every set and the selection.
    list.BeginSets("2");
    EXPECT_EQ(list.GetSetCount(), 1);
    EXPECT_EQ(list.GetSelectedSet(), nullptr);
    EXPECT_STREQ(list.GetBacksightId(), "2");
}
