// One step beyond the tools the face-2 and curvature tests pass through:
// the check shot, the observation bar's sideshot, a traverse shot, the
// horizontal angle offset, a multi-set round across north and the
// resection near and far
// from the danger circle, in feet and US survey feet with the angles in
// gons, face 2, the earth curvature and refraction correction on and a
// combined scale factor of 0.99962. Every reading is made here from the
// site's truth: plane trigonometry on the ground (grid distance / factor)
// plus the correction dh = H V (k - 2) / (2 R), dv = H^2 (1 - k) / (2 R)
// with R 6370 km in the project's unit and k 0.14, inverted by Newton's
// method.
#include "MeasureTestSupport.h"

#include "measure/CAngleOffsetDlg.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CObsToolbar.h"
#include "measure/CResectionSolver.h"
#include "measure/MultiSetPointSet.h"
#include "platform/win/tests/ModalSteps.h"
#include "ReadingTruth.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace reading_step {

using namespace reading_truth;

constexpr double kUnset = -99999999.0;

const Day kReadingDays[] = {
    { "feet, face 2, curvature, 0.99962", CUnitsSettings::kUnitFoot,
        0.3048, 0.99962, true, true, CUnitsSettings::kUnitGons, 0 },
    { "US feet, face 2, curvature, 0.99962", CUnitsSettings::kUnitUsFoot,
        1200.0 / 3937.0, 0.99962, true, true, CUnitsSettings::kUnitGons, 0 },
    { "feet, face 1, curvature, 0.99962", CUnitsSettings::kUnitFoot,
        0.3048, 0.99962, true, false, CUnitsSettings::kUnitGons, 0 },
    { "metres, face 2, curvature, 0.99962", CUnitsSettings::kUnitMetre,
        1.0, 0.99962, true, true, CUnitsSettings::kUnitGons, 0 },
    // Switched to DMS and south azimuth in the open project.
    { "international feet, DMS, south azimuth, face 2, curvature, 0.99994", CUnitsSettings::kUnitFoot, 0.3048,
        0.99994, true, true, CUnitsSettings::kUnitDegMinSec, 1 },
    { "US feet, gons, south azimuth, face 1, curvature, 0.99962", CUnitsSettings::kUnitUsFoot, 1200.0 / 3937.0,
        0.99962, true, false, CUnitsSettings::kUnitGons, 1 },
};

// State-plane sized coordinates in the project's unit.
const Place kStation { "S", 2000000.456, 6000000.123, 312.4 };

class ReadingStep : public ReadingDayFixture<MeasureFixture> {
protected:
    void SetUp() override
    {
        ReadingDayFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
    }
    // The current setup on `station` backsighting `backsight`, instrument
    // height `ih` in the project's unit.
    void Occupy(const Place& station, const Place& backsight, double ih, double circleOffset)
    {
        // The same places every round: stored once.
        if (database->FindPoint(station.id) == nullptr)
            Store(Point(station.id, station.north, station.east, station.elevation), 7);
        if (database->FindPoint(backsight.id) == nullptr)
            Store(Point(backsight.id, backsight.north, backsight.east, backsight.elevation), 7);
        instrument->SetObservation(ih * day.metres, 4);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint(station.id);
        current->SetBacksightPoint(backsight.id);
        current->SetBacksightAzimuth(Azimuth(station, backsight));
        current->UpdateBacksightAzimuth();
        current->SetInstrumentHeight(ih);
        current->SetReferences({ std::fmod(Azimuth(station, backsight) + circleOffset + 360.0, 360.0), 90.0,
            cogo_no_value, 1.8 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }
    // Sets the project up for the day and occupies kStation, instrument
    // 1.55 m up, backsighting B: the instrument height in the project's unit.
    double OccupyTheStation(const Day& d, double circleOffset)
    {
        Use(d);
        const double ih = 1.55 / d.metres;
        Occupy(kStation, Along(kStation, "B", 31.0, 300.0, 315.0), ih, circleOffset);
        return ih;
    }
    cogo_point_rec Landed(const cogo_obs_rec& o)
    {
        cogo_point_rec p;
        cogo_point_init(&p);
        EXPECT_EQ(instrument->ComputeObservedPoint(o.horizontal_angle, o.zenith_angle, o.slope_distance,
                      o.target_height, &p, 0, nullptr),
            1);
        return p;
    }
    void ExpectAt(const cogo_point_rec& p, double north, double east, double elevation)
    {
        EXPECT_NEAR(p.north, north, Mm());
        EXPECT_NEAR(p.east, east, Mm());
        EXPECT_NEAR(p.elevation, elevation, Mm());
    }
    static double Shown(const CString& text) { return CUnitsSettings::ParseLeadingNumber(text); }
    static CString Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text;
    }

};

// A perfect reading of a check point 150, 500 and 900 m away: the check
// shot dialog shows deltas of 0 in every axis and horizontally.
TEST_F(ReadingStep, ACheckShotOfTheCheckPointShowsNoDelta)
{
    for (const Day& d : kReadingDays)
        for (const double metres : { 150.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            const double ih = OccupyTheStation(d, 47.3), hr = 1.8 / d.metres;
            const Place check = Along(kStation, "77", 223.7, metres / d.metres, kStation.elevation + 12.0);
            const Sighting s = Sight(d, kStation, ih, check, hr, 47.3);
            const cogo_obs_rec o { s.ha, s.za, s.sd, hr };
            cogo_point_rec known = Point("77", check.north, check.east, check.elevation);
            CDlgCheckShot dialog(setup);
            CString deltas[4];
            RunSteps({ [&] {
                auto* dlg = ActiveDialog<CDlgCheckShot>();
                ASSERT_NE(dlg, nullptr);
                const UINT ids[] = { CDlgCheckShot::IdDelta1, CDlgCheckShot::IdDelta2, CDlgCheckShot::IdDelta3,
                    CDlgCheckShot::IdDeltaHorizontal };
                for (int i = 0; i < 4; ++i)
                    deltas[i] = Text(dlg, ids[i]);
                dlg->GetButton2()->SendMessage(BM_CLICK);
            } });
            dialog.RunCheck(&known, &o, nullptr);
            for (const CString& delta : deltas)
                EXPECT_NEAR(Shown(delta), 0.0, Mm()) << delta;
        }
}

// A reading through the observation bar: its horizontal distance is the
// ground distance, its height difference the rise from the instrument to
// the prism, and its point the target, in gons and feet on face 2.
TEST_F(ReadingStep, TheObservationBarShowsTheSideshotAsItLands)
{
    BarFrame frame(app.get(), 480, 300);
    app->GetMainFrame()->ShowObsToolbar(1);
    CObsToolbar* bar = app->GetMainFrame()->GetObsToolbar();
    ASSERT_NE(bar, nullptr);
    bar->ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    for (const Day& d : kReadingDays)
        for (const double metres : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            const double ih = OccupyTheStation(d, 112.0), hr = 2.0 / d.metres;
            instrument->SetObservation(2.0, 1);
            instrument->SetTargetHeightMode(1);
            const Place target = Along(kStation, "", 318.2, metres / d.metres, kStation.elevation - 7.5);
            const Sighting s = Sight(d, kStation, ih, target, hr, 112.0);
            bar->ShowObservation(s.ha, s.za, s.sd, hr, s.ha, s.za, s.sd, hr);
            UiPumpUntilIdle();
            EXPECT_EQ(bar->GetPageValue(0, 0), units->FormatAngle(s.ha, 0, CUnitsSettings::kUnitDegrees, 0, -1));
            const double ground = std::hypot(target.north - kStation.north, target.east - kStation.east) / d.factor;
            EXPECT_NEAR(Shown(bar->GetPageValue(1, 1)), ground, Mm()) << bar->GetPageValue(1, 1);
            EXPECT_NEAR(Shown(bar->GetPageValue(1, 2)), target.elevation + hr - kStation.elevation - ih, Mm())
                << bar->GetPageValue(1, 2);
            units->SetCoordinate(target.north, target.east, target.elevation);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(Shown(bar->GetPageValue(2, i)), Shown(units->FormatCoordinate(i, 0, 0, -1)), Mm())
                    << i << " " << bar->GetPageValue(2, i);
        }
}

// A horizontal angle offset: the prism stands beside a pole, square to the
// sight, 1.2 m off; the angles are turned to the pole on face 1 and the
// prism is measured on the day's face. The point is the pole's position,
// its height that of the prism's sight carried to the pole's distance.
TEST_F(ReadingStep, AHorizontalAngleOffsetLandsOnThePole)
{
    for (const Day& d : kReadingDays)
        for (const double metres : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            const double ih = OccupyTheStation(d, 0.0), hr = 1.7 / d.metres;
            const double azimuth = 137.25;
            const Place pole = Along(kStation, "", azimuth, metres / d.metres, kStation.elevation + 4.0);
            // 1.2 m on the ground to the right of the sight, at the pole.
            const double aside = 1.2 / d.metres * d.factor;
            const Place prism = Along(pole, "", azimuth + 90.0, aside, pole.elevation);
            const Sighting angles = Sight(d, kStation, ih, pole, 0.0, 0.0, 1);
            const Sighting distance = Sight(d, kStation, ih, prism, hr, 0.0);
            const cogo_obs_rec angleShot { angles.ha, angles.za, kUnset, 0.0 };
            const cogo_obs_rec distanceShot { distance.ha, distance.za, distance.sd, hr };
            cogo_obs_rec out {};
            ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(0, angleShot, distanceShot, &out));
            EXPECT_GT(out.slope_distance, 0.0);
            // The prism's face-1 zenith carried to the pole's ground distance.
            const double poleGround = metres / d.metres / d.factor;
            const double zenith = d.face2 ? 360.0 - distance.za : distance.za;
            double slope = poleGround, h = 0.0, v = 0.0;
            for (int i = 0; i < 30; ++i) {
                Forward(zenith, slope, Radius(d), &h, &v);
                slope *= poleGround / h;
            }
            Forward(zenith, slope, Radius(d), &h, &v);
            ExpectAt(Landed(out), pole.north, pole.east, kStation.elevation + ih + v - hr);
        }
}

// A multi-set round to a foresight due along the circle's zero: the face-1
// reading 3" right of it, the face-2 one 3" left (a collimation error of
// 3"), the zenith index 5" off. The set's mean is the true sight, and it
// lands on the target.
TEST_F(ReadingStep, AMultiSetRoundAcrossTheZeroLandsOnTheTarget)
{
    for (const Day& d : kReadingDays)
        for (const double metres : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            const double azimuth = 251.5;
            // The circle reads 0 on the target.
            const double ih = OccupyTheStation(d, -azimuth), hr = 1.8 / d.metres;
            const Place target = Along(kStation, "F", azimuth, metres / d.metres, kStation.elevation + 2.25);
            const Sighting one = Sight(d, kStation, ih, target, hr, -azimuth, 1);
            const Sighting two = Sight(d, kStation, ih, target, hr, -azimuth, 2);
            const double second = 1.0 / 3600.0;
            MultiSetPointSet set;
            set.pointId = "F";
            set.type = "FS";
            set.AddObservation({ std::fmod(one.ha + 3.0 * second, 360.0), one.za + 5.0 * second, one.sd, hr });
            set.AddObservation({ std::fmod(two.ha - 3.0 * second + 360.0, 360.0), two.za + 5.0 * second, two.sd, hr });
            set.AddObservation({ std::fmod(one.ha + 3.0 * second, 360.0), one.za + 5.0 * second, one.sd, hr });
            set.AddObservation({ std::fmod(two.ha - 3.0 * second + 360.0, 360.0), two.za + 5.0 * second, two.sd, hr });
            set.ComputeStatistics();
            ASSERT_NE(set.mean.horizontal_angle, cogo_no_value);
            EXPECT_NEAR(std::remainder(set.mean.horizontal_angle - one.ha, 360.0), 0.0, 1e-6)
                << set.mean.horizontal_angle;
            EXPECT_NEAR(set.mean.zenith_angle, one.za, 1e-6);
            EXPECT_NEAR(set.mean.slope_distance, one.sd, 1e-9);
            ExpectAt(Landed(set.mean), target.north, target.east, target.elevation);
        }
}

// A traverse shot: a reading stored with "Store TR" lands on the target,
// and the traverse block keeps the leg's foresight there with the reading
// as it was taken.
TEST_F(ReadingStep, ATraverseShotLandsOnItsForesight)
{
    int next = 300;
    for (const Day& d : kReadingDays)
        for (const double metres : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(metres));
            const double ih = OccupyTheStation(d, 201.5), hr = 1.8 / d.metres;
            instrument->SetObservation(1.8, 1);
            instrument->SetTargetHeightMode(1);
            const Place target = Along(kStation, "", 97.4, metres / d.metres, kStation.elevation - 3.2);
            const Sighting s = Sight(d, kStation, ih, target, hr, 201.5);
            cogo_obs_rec o { s.ha, s.za, s.sd, hr };
            RunSteps({ [] {
                auto* page = ActiveDialog<CDlgEditPnts>();
                ASSERT_NE(page, nullptr);
                page->GetButton3()->SendMessage(BM_CLICK);
            } });
            cogo_point_rec stored {};
            const std::string id = std::to_string(next++);
            ASSERT_EQ(setup->StoreObservation(&o, 120, CString(id.c_str()), &stored, nullptr), 1);
            ExpectAt(stored, target.north, target.east, target.elevation);
            CCgPoint* point = database->FindPoint(stored.id);
            ASSERT_NE(point, nullptr);
            EXPECT_NEAR(point->GetY(), target.north, Mm());
            EXPECT_NEAR(point->GetX(), target.east, Mm());
            EXPECT_NEAR(point->GetZ(), target.elevation, Mm());
            EXPECT_STREQ(job->traverse.last_foresight.id, stored.id);
            ExpectAt(job->traverse.last_foresight, target.north, target.east, target.elevation);
            EXPECT_DOUBLE_EQ(job->traverse.last_traverse_observation.slope_distance, s.sd);
            EXPECT_DOUBLE_EQ(job->traverse.last_traverse_observation.zenith_angle, s.za);
        }
}

// The resection from the day's readings of control points: station, and
// what Solve answered with its message.
struct Resected {
    int result;
    std::string message;
    cogo_point_rec station;
};

// `distances` of the points (the first ones) are measured with a distance.
Resected Resect(const Day& d, const Place& station, double ih, const std::vector<Place>& control, std::size_t distances)
{
    std::vector<std::unique_ptr<CCgPoint>> own;
    CResectionSolver solver;
    solver.SetInstrumentHeight(ih);
    const double hr = 1.6 / d.metres;
    for (std::size_t i = 0; i < control.size(); ++i) {
        auto p = std::make_unique<CCgPoint>(CString(("C" + std::to_string(i)).c_str()));
        p->SetEasting(control[i].east);
        p->SetNorthing(control[i].north);
        p->SetElevation(control[i].elevation);
        const Sighting s = Sight(d, station, ih, control[i], hr, 77.7);
        solver.AddObservation(p.get(), s.ha, s.za, i < distances ? s.sd : kUnset, hr);
        own.push_back(std::move(p));
    }
    Resected r {};
    r.result = solver.Solve();
    r.message = std::string(static_cast<const char*>(solver.GetMessage()));
    solver.GetStationRecord(&r.station);
    return r;
}

// On a circle of radius `radius` about (north, east) at `angle` degrees.
Place OnCircle(double north, double east, double radius, double angle, double elevation)
{
    return { "", north + radius * std::cos(angle * kPi / 180.0), east + radius * std::sin(angle * kPi / 180.0),
        elevation };
}

// Points near, but not on, the circle through the station: four by
// directions alone (three directions are only two angles, which the solver
// refuses as too few), or three with a distance to the first. The readings
// fix the station, and the resection gives it.
TEST_F(ReadingStep, AResectionNearTheDangerCircleStillSolves)
{
    struct Case {
        const char* label;
        double radius; // metres
        double off; // share of the radius the station lies outside (negative inside)
        std::vector<double> control; // angles on the circle
        std::size_t distances;
    };
    const Case cases[] = {
        { "a fifth outside", 150.0, 0.20, { 80.0, 190.0, 240.0, 290.0 }, 0 },
        { "a tenth outside", 150.0, 0.10, { 80.0, 190.0, 240.0, 290.0 }, 0 },
        { "a tenth inside", 150.0, -0.10, { 80.0, 190.0, 240.0, 290.0 }, 0 },
        { "a fifth outside, wide circle", 800.0, 0.20, { 100.0, 200.0, 230.0, 260.0 }, 0 },
        { "three, a tenth outside, one distance", 150.0, 0.10, { 80.0, 190.0, 290.0 }, 1 },
        { "three, a centimetre outside, one distance", 150.0, 0.01 / 150.0, { 80.0, 190.0, 290.0 }, 1 },
        { "three, a twentieth inside, one distance", 800.0, -0.05, { 100.0, 200.0, 260.0 }, 1 },
    };
    for (const Day& d : kReadingDays)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.label);
            Use(d);
            const double radius = c.radius / d.metres;
            const Place station = OnCircle(kStation.north, kStation.east, radius * (1.0 + c.off), 0.0, 312.4);
            std::vector<Place> control;
            for (const double angle : c.control)
                control.push_back(OnCircle(kStation.north, kStation.east, radius, angle, 300.0 + angle / 50.0));
            const Resected r = Resect(d, station, 1.5 / d.metres, control, c.distances);
            EXPECT_EQ(r.result, 1) << r.message;
            if (r.result == 1) {
                EXPECT_NEAR(r.station.north, station.north, Mm());
                EXPECT_NEAR(r.station.east, station.east, Mm());
            }
        }
}

// Far from the danger circle the resection is well conditioned and must
// not be refused: four points all round at 1.5 km and at 40 m (directions
// only), three all round with one distance, long sights of 3 km with
// distances, and two points with distances. On the circle itself measured
// distances fix the station.
TEST_F(ReadingStep, AWellConditionedResectionIsNeverRefused)
{
    struct Case {
        const char* label;
        double sight; // metres
        std::vector<double> control;
        std::size_t distances;
    };
    const Case cases[] = {
        { "four all round, none opposite, directions", 1500.0, { 10.0, 95.0, 200.0, 280.0 }, 0 },
        // The first and third points opposite: the station on the line
        // between them, as a backsight and foresight often stand.
        { "four all round, directions", 1500.0, { 10.0, 100.0, 190.0, 280.0 }, 0 },
        { "four all round, short, directions", 40.0, { 10.0, 100.0, 190.0, 280.0 }, 0 },
        { "first two opposite, directions", 600.0, { 30.0, 210.0, 300.0, 340.0 }, 0 },
        { "three all round, one distance", 1500.0, { 10.0, 130.0, 250.0 }, 1 },
        { "long sights with distances", 3000.0, { 20.0, 95.0, 200.0, 300.0 }, 4 },
        { "two points with distances", 700.0, { 45.0, 160.0 }, 2 },
    };
    for (const Day& d : kReadingDays)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.label);
            Use(d);
            std::vector<Place> control;
            for (const double angle : c.control)
                control.push_back(
                    OnCircle(kStation.north, kStation.east, c.sight / d.metres, angle, 290.0 + angle / 20.0));
            const double ih = 1.5 / d.metres;
            const Resected r = Resect(d, kStation, ih, control, c.distances);
            EXPECT_EQ(r.result, 1) << r.message;
            if (r.result == 1) {
                EXPECT_NEAR(r.station.north, kStation.north, Mm());
                EXPECT_NEAR(r.station.east, kStation.east, Mm());
                if (c.distances > 0) {
                    EXPECT_NEAR(r.station.elevation, kStation.elevation, Mm());
                }
            }
        }
    // Station and three points on one circle, distances measured.
    for (const Day& d : kReadingDays) {
        SCOPED_TRACE(std::string(d.name) + ", on the circle with distances");
        Use(d);
        const double radius = 150.0 / d.metres;
        const Place station = OnCircle(kStation.north, kStation.east, radius, 0.0, 312.4);
        std::vector<Place> control;
        for (const double angle : { 80.0, 190.0, 290.0 })
            control.push_back(OnCircle(kStation.north, kStation.east, radius, angle, 305.0));
        const Resected r = Resect(d, station, 1.5 / d.metres, control, control.size());
        EXPECT_EQ(r.result, 1) << r.message;
        if (r.result == 1) {
            EXPECT_NEAR(r.station.north, station.north, Mm());
            EXPECT_NEAR(r.station.east, station.east, Mm());
            EXPECT_NEAR(r.station.elevation, station.elevation, Mm());
        }
    }
}

} // namespace reading_step
