// The station setup record: completeness, the backsight azimuth from the
// two points (south azimuth too), points that are not in the project, and
// what Clear keeps.
#include "totalstation/CT2Setup.h"

#include "foundation/UnitsSettings.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace kw_ct2_setup_test {

class T2SetupRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetPointDatabase(&points);
        Add("1", 1000.0, 1000.0);
        // North-east of 1 by (100, 100): azimuth 45.
        Add("2", 1100.0, 1100.0);
    }
    void TearDown() override
    {
        app.GetUnitsSettings()->SetDirectionType(0, 0);
        app.SetPointDatabase(nullptr);
    }
    void Add(const char* id, double east, double north)
    {
        CCgPoint* point = points.AddPoint(std::make_unique<CCgPoint>(CString(id)));
        point->SetX(east);
        point->SetY(north);
        point->SetZ(50.0);
    }

    CKestrelwickApp app;
    CPointDatabase points;
};

TEST_F(T2SetupRecord, CompletenessByStrictness)
{
    CT2Setup setup;
    EXPECT_EQ(setup.IsComplete(0), 0);
    EXPECT_EQ(setup.GetStationPoint(), nullptr);
    EXPECT_EQ(setup.GetStationCoords(), nullptr);

    setup.SetStationPoint("1");
    setup.SetBacksightAzimuth(10.0);
    EXPECT_EQ(setup.IsComplete(0), 0) << "no height";
    setup.SetInstrumentHeight(1.55);
    EXPECT_EQ(setup.IsComplete(0), 1);
    EXPECT_EQ(setup.IsComplete(1), 0) << "no backsight observation";
    EXPECT_EQ(setup.IsComplete(7), 1) << "other values count as 0";
    // An entered azimuth without a backsight point survives.
    EXPECT_DOUBLE_EQ(setup.GetBacksightAzimuth(), 10.0);
    setup.SetReferences({ 0.0, 90.0, 100.0, 1.5 });
    EXPECT_EQ(setup.IsComplete(1), 1);

    // A station that is not in the project makes it incomplete.
    setup.SetStationPoint("99");
    EXPECT_EQ(setup.GetStationPoint(), nullptr);
    EXPECT_EQ(setup.IsComplete(0), 0);
}

// The backsight azimuth is stored from grid north whatever the direction
// type: a south azimuth or a bearing only changes how it is shown.
TEST_F(T2SetupRecord, BothPointsGiveTheNorthAzimuthUnderEveryDirectionType)
{
    for (int type : { 0, 1, 2 }) {
        SCOPED_TRACE(type);
        app.GetUnitsSettings()->SetDirectionType(type, 0);
        CT2Setup setup;
        setup.SetStationPoint("1");
        setup.SetBacksightPoint("2");
        setup.SetBacksightAzimuth(10.0);
        setup.SetInstrumentHeight(1.5);
        ASSERT_EQ(setup.IsComplete(0), 1);
        EXPECT_NEAR(setup.GetBacksightAzimuth(), 45.0, 1e-9);

        // From 2 back to 1 the azimuth is 225.
        setup.SetStationPoint("2");
        setup.SetBacksightPoint("1");
        ASSERT_EQ(setup.IsComplete(0), 1);
        EXPECT_NEAR(setup.GetBacksightAzimuth(), 225.0, 1e-9);
        ASSERT_NE(setup.GetStationCoords(), nullptr);
        EXPECT_DOUBLE_EQ(setup.GetStationCoords()->east, 1100.0);
    }
}

TEST_F(T2SetupRecord, ClearKeepsTheValuesAndDropsPointsAndFlags)
{
    CT2Setup setup;
    setup.SetStationPoint("1");
    setup.SetBacksightPoint("2");
    setup.SetBacksightAzimuth(12.0);
    setup.SetInstrumentHeight(1.6);
    setup.SetReferences({ 1.0, 91.0, 99.0, 1.7 });
    CT2Setup copy;
    copy.CopyFrom(setup);
    setup.Clear();
    EXPECT_EQ(setup.GetStationPoint(), nullptr);
    EXPECT_EQ(setup.GetBacksightPoint(), nullptr);
    EXPECT_EQ(setup.IsComplete(0), 0);
    EXPECT_DOUBLE_EQ(setup.GetBacksightAzimuth(), 12.0);
    EXPECT_DOUBLE_EQ(setup.GetInstrumentHeight(), 1.6);
    EXPECT_DOUBLE_EQ(setup.GetReferences().slope_distance, 99.0);
    // The copy keeps both points and every flag.
    EXPECT_NE(copy.GetBacksightPoint(), nullptr);
    EXPECT_EQ(copy.IsComplete(1), 1);
}

} // namespace kw_ct2_setup_test
using namespace kw_ct2_setup_test;
