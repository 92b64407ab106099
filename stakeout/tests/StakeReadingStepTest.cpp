// Staking from a total station's readings one step beyond the face-2 and
// curvature tests: in feet with the angles in gons, face 2, the earth
// curvature and refraction correction on and a combined scale factor of
// 0.99962, at state-plane sized coordinates. The readings are made here
// from the truth: plane trigonometry on the ground (grid distance /
// factor) plus dh = H V (k - 2) / (2 R), dv = H^2 (1 - k) / (2 R), R 6370 km
// in the project's unit, k 0.14, inverted by Newton's method.
#include "stakeout/tests/StakeTestSupport.h"

#include "measure/tests/ReadingTruth.h"

#include <cmath>
#include <string>

namespace stake_reading_step {

using namespace reading_truth;

const Day kDays[] = {
    { "feet, face 2, curvature, 0.99962", CUnitsSettings::kUnitFoot,
        0.3048, 0.99962, true, true, CUnitsSettings::kUnitGons, 0 },
    { "US feet, face 2, curvature, 0.99962", CUnitsSettings::kUnitUsFoot,
        1200.0 / 3937.0, 0.99962, true, true, CUnitsSettings::kUnitGons, 0 },
    { "metres, face 1, curvature, 0.99962", CUnitsSettings::kUnitMetre,
        1.0, 0.99962, true, false, CUnitsSettings::kUnitGons, 0 },
    { "metres, face 2, no curvature, 1", CUnitsSettings::kUnitMetre,
        1.0, 1.0, false, true, CUnitsSettings::kUnitGons, 0 },
    // Switched to DMS and south azimuth in the open project.
    { "international feet, DMS, south azimuth, face 2, curvature, 0.99994", CUnitsSettings::kUnitFoot, 0.3048,
        0.99994, true, true, CUnitsSettings::kUnitDegMinSec, 1 },
    { "US feet, gons, south azimuth, face 1, curvature, 0.99962", CUnitsSettings::kUnitUsFoot, 1200.0 / 3937.0,
        0.99962, true, false, CUnitsSettings::kUnitGons, 1 },
};

class StakeReadingStep : public ReadingDayFixture<StakeFixture> {
protected:
    // The setup on `station` (instrument height 1.55 m, prism 1.8 m), the
    // circle reading the grid azimuth plus `circleOffset`.
    void Occupy(const Place& station, double circleOffset)
    {
        const Place backsight = Along(station, "", 31.0, 300.0, station.elevation + 2.0);
        // The same places every round: stored once.
        if (database->FindPoint("S") == nullptr)
            Store(Point("S", station.north, station.east, station.elevation), 7);
        if (database->FindPoint("B") == nullptr)
            Store(Point("B", backsight.north, backsight.east, backsight.elevation), 7);
        instrument->SetObservation(1.55, 4);
        instrument->SetObservation(1.8, 1);
        instrument->SetTargetHeightMode(1);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("S");
        current->SetBacksightPoint("B");
        current->SetBacksightAzimuth(Azimuth(station, backsight));
        current->UpdateBacksightAzimuth();
        current->SetInstrumentHeight(Ih());
        current->SetReferences({ std::fmod(Azimuth(station, backsight) + circleOffset + 360.0, 360.0), 90.0,
            cogo_no_value, 1.8 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }
    double Ih() const { return 1.55 / day.metres; }
    double Hr() const { return 1.8 / day.metres; }
    // A perfect reading of the prism on `target`, on the day's face unless
    // `face` says otherwise.
    Sighting Sight(const Place& station, const Place& target, double circleOffset, int face = 0) const
    {
        return reading_truth::Sight(day, station, Ih(), target, Hr(), circleOffset, face);
    }
    // Where the instrument puts the reading: the stake bar's position.
    void Shoot(const Sighting& s)
    {
        cogo_point_rec p;
        cogo_point_init(&p);
        ASSERT_EQ(instrument->ComputeObservedPoint(s.ha, s.za, s.sd, Hr(), &p, 0, nullptr), 1);
        bar.SetObservation(s.ha, s.za, s.sd, Hr());
        bar.UpdatePosition(p.north, p.east, p.elevation, 0.0, 0.0);
    }

};

const Place kStation { "S", 2000000.456, 6000000.123, 312.4 };

// Staking a design point 500 and 900 m off: the turn values the crew turns
// to (and compares the instrument's reading with) are the reading the
// instrument gives on the design point, on face 1.
TEST_F(StakeReadingStep, TheTurnValuesAreTheReadingOnTheDesignPoint)
{
    for (const Day& d : kDays)
        for (const double metres : { 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            Use(d);
            Occupy(kStation, 0.0);
            const Place design = Along(kStation, "", 37.0, metres / d.metres, kStation.elevation + 6.5);
            StakePoint(Point("D", design.north, design.east, design.elevation));
            const cogo_obs_rec turn = bar.GetTurnValues();
            const Sighting onDesign = Sight(kStation, design, 0.0, 1);
            const double second = 1.0 / 3600.0;
            EXPECT_NEAR(std::remainder(turn.horizontal_angle - onDesign.ha, 360.0), 0.0, second);
            EXPECT_NEAR(turn.zenith_angle, onDesign.za, second);
            EXPECT_NEAR(turn.slope_distance, onDesign.sd, Mm());
            bar.CloseStaking();
        }
}

// A rod 0.6 m beyond a design point 500 and 900 m off and 0.3 m to its
// right, 0.4 m above it, shot on the day's face: the radial page shows that
// distance and the cut.
TEST_F(StakeReadingStep, AShotRodShowsItsDistanceAndCutFromTheDesignPoint)
{
    for (const Day& d : kDays)
        for (const double metres : { 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            Use(d);
            Occupy(kStation, 0.0);
            const double azimuth = 37.0;
            const Place design = Along(kStation, "", azimuth, metres / d.metres, kStation.elevation + 6.5);
            StakePoint(Point("D", design.north, design.east, design.elevation));
            const double f = d.factor;
            Place rod = Along(design, "", azimuth, 0.6 / d.metres * f, design.elevation + 0.4 / d.metres);
            rod = Along(rod, "", azimuth + 90.0, 0.3 / d.metres * f, rod.elevation);
            bar.SelectDisplayMode(CStakeBar::DisplayRadial);
            units->SetAnglePrecision(3, 0);
            Shoot(Sight(kStation, rod, 0.0));
            // The distance the crew tapes: on the ground (grid over the
            // scale factor). Grid and ground differ by 0.04 % here, 0.26 mm
            // of 0.67 m; the line staking tests tell them apart farther off.
            const double ground = std::hypot(rod.north - design.north, rod.east - design.east) / f;
            EXPECT_NEAR(CUnitsSettings::ParseLeadingNumber(Page().values[1]), ground, Mm())
                << Page().values[1];
            EXPECT_NEAR(CUnitsSettings::ParseLeadingNumber(Page().values[2]), 0.4 / d.metres, Mm())
                << Page().values[2];
            EXPECT_STREQ(Page().labels[2], "Cut");
            // The direction from the rod to the design point, shown by the
            // project's direction type.
            EXPECT_STREQ(Page().labels[0], "Dir");
            const double toDesign = Azimuth(rod, design);
            const double shownAzimuth = units->ParseDirection(Page().values[0]);
            EXPECT_NEAR(std::remainder(shownAzimuth - toDesign, 360.0), 0.0, 0.01) << Page().values[0];
            bar.CloseStaking();
        }
}

// A line on state-plane coordinates, staked from readings: rods square off
// its start, on either side, show the start's station in green, never a
// negative one, under every reference; a rod just inside the start too.
TEST_F(StakeReadingStep, RodsSquareOffTheStartOfALineFromReadings)
{
    app->SetInstrumentType(2);
    for (const Day& d : kDays) {
        SCOPED_TRACE(d.name);
        Use(d);
        const Place station = kStation;
        Occupy(station, 23.4);
        const double azimuth = 63.5, length = 300.0 / d.metres;
        const Place start = Along(station, "", 151.0, 420.0 / d.metres, station.elevation);
        const Place end = Along(start, "", azimuth, length, station.elevation);
        CAlignment line;
        AddStraightLine(line, start.east, start.north, end.east, end.north);
        const CString atStart = units->FormatDistance(0.0, 1, 0, 0, -1);
        for (const int refMode : { 0, 1, 6 })
            for (const double offset : { -25.0, -3.3, 0.7, 12.9 })
                for (const double along : { 0.0, 1e-4 }) {
                    SCOPED_TRACE(testing::Message() << "reference " << refMode << ", offset " << offset
                                                    << ", along " << along);
                    app->SetStakeRefMode(refMode);
                    const Place onLine = Along(start, "", azimuth, along / d.metres, start.elevation);
                    const Place rod = Along(onLine, "", azimuth + 90.0, offset / d.metres, start.elevation);
                    bar.StartLineStaking(&line, 0, 0);
                    Settle();
                    bar.SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
                    Shoot(Sight(station, rod, 23.4));
                    EXPECT_STREQ(Page().values[0], atStart);
                    EXPECT_NE(Page().values[0].GetAt(0), '-') << Page().values[0];
                    EXPECT_EQ(Page().colours[0], CStakeBar::kGreen);
                    bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
                    Shoot(Sight(station, rod, 23.4));
                    EXPECT_STRNE(Page().values[1], "No point of the line found");
                    bar.CloseStaking();
                }
    }
}

} // namespace stake_reading_step
