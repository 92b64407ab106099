// What the tools one step beyond the field day scenes make of a perfect
// reading: reciprocating a traverse leg, a horizontal distance typed for a
// reading, the benchmark, the vertical plane, the check backsight and the
// orientation result, each on either face, with the earth curvature and
// refraction correction off and on and the combined scale factor 1 and
// 0.99962, against the site's truth.
#include "MeasureTestSupport.h"
#include "VirtualSite.h"

#include "measure/CAngleOffsetDlg.h"
#include "measure/CDlgCheckBs.h"
#include "measure/CDlgManualShot.h"
#include "measure/CDlgShootBm.h"
#include "measure/CManualDistDlg.h"
#include "measure/COrientResultDlg.h"
#include "measure/OrientationRecord.h"
#include "platform/win/tests/ModalSteps.h"
#include "totalstation/CT2DialogBar.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>
#include <cstring>
#include <string>

namespace every_reading {

using fieldday::Conditions;
using fieldday::Observation;
using fieldday::SiteInstrument;
using fieldday::SitePoint;

// Each face with the correction off and on and either scale factor:
// perfect readings, the truth within a millimetre.
inline constexpr Conditions kDays[] = {
    { "Face1", 1.0, false, false, 0.0, 0.0, 0.001 },
    { "Face2", 1.0, false, true, 0.0, 0.0, 0.001 },
    { "Face1Curvature", 1.0, true, false, 0.0, 0.0, 0.001 },
    { "Face2Curvature", 1.0, true, true, 0.0, 0.0, 0.001 },
    { "Face1Factor", 0.99962, false, false, 0.0, 0.0, 0.001 },
    { "Face2Factor", 0.99962, false, true, 0.0, 0.0, 0.001 },
    { "Face1CurvatureFactor", 0.99962, true, false, 0.0, 0.0, 0.001 },
    { "Face2CurvatureFactor", 0.99962, true, true, 0.0, 0.0, 0.001 },
};

class EveryReading : public MeasureFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        rawPath = UseRawFile("every_reading.raw");
    }
    void TearDown() override
    {
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        instrument->SetEarthCurvature(0);
        MeasureFixture::TearDown();
    }
    // The project's settings for a day under `c`.
    void Use(const Conditions& c)
    {
        job->scale_factor = c.scaleFactor;
        cogo_set_scale_factor(c.scaleFactor);
        cogo_set_scale_factor_option(c.scaleFactor != 1.0 ? 1 : 0);
        instrument->SetEarthCurvature(c.curvature ? 1 : 0);
    }
    CCgPoint* Put(const SitePoint& p, int role = 6) { return Store(Point(p.id.c_str(), p.north, p.east, p.elevation), role); }
    static cogo_obs_rec Obs(const Observation& o, double prism) { return { o.horizontal, o.zenith, o.slope, prism }; }
    static double Azimuth(const SitePoint& from, const SitePoint& to)
    {
        const double a = std::atan2(to.east - from.east, to.north - from.north) / fieldday::kDegree;
        return a < 0.0 ? a + 360.0 : a;
    }
    // The current setup on `station` backsighting `backsight`, the circle
    // reading the grid azimuth plus `circleOffset`.
    void Occupy(const SitePoint& station, const SitePoint& backsight, double ih, double circleOffset)
    {
        instrument->SetObservation(ih, 4);
        CT2Setup* current = setup->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint(station.id.c_str());
        current->SetBacksightPoint(backsight.id.c_str());
        current->SetBacksightAzimuth(Azimuth(station, backsight));
        current->UpdateBacksightAzimuth();
        current->SetInstrumentHeight(ih);
        current->SetReferences({ std::fmod(Azimuth(station, backsight) + circleOffset + 360.0, 360.0), 90.0,
            cogo_no_value, 1.8 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }
    // Where the current setup puts a reading.
    cogo_point_rec Landed(const cogo_obs_rec& o)
    {
        cogo_point_rec p;
        cogo_point_init(&p);
        EXPECT_EQ(instrument->ComputeObservedPoint(o.horizontal_angle, o.zenith_angle, o.slope_distance,
                      o.target_height, &p, 0, nullptr),
            1);
        return p;
    }
    static void ExpectAt(const cogo_point_rec& p, const SitePoint& truth, double tolerance = 0.001)
    {
        EXPECT_NEAR(p.north, truth.north, tolerance);
        EXPECT_NEAR(p.east, truth.east, tolerance);
        EXPECT_NEAR(p.elevation, truth.elevation, tolerance);
    }
    static CString Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text;
    }
    // A distance shown on a page, read back.
    static double Shown(const CString& text) { return CUnitsSettings::ParseLeadingNumber(text); }

    CString rawPath;
};

// A traverse leg B1 to P1 measured on either face, then reciprocated from
// P1 backsighting B1: P1 stays where it is, and the TR record carries one
// face (the circle reading of the face-1 zenith angle it gets).
TEST_F(EveryReading, AReciprocatedLegKeepsItsForesightOnEitherFace)
{
    app->SetInstrumentType(3);
    for (const Conditions& c : kDays)
        for (const double length : { 200.0, 900.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            Use(c);
            SiteInstrument site(c);
            const SitePoint b1 { "B1", 1000.0, 1000.0, 100.0 };
            const SitePoint west { "BW", 1000.0, 900.0, 100.5 };
            const SitePoint p1 { "P1", 1000.0, 1000.0 + length, 103.0 };
            Put(b1);
            Put(west);
            Put(p1, 1);
            // On B1 the backsight due west reads 0, so due east reads 180 on
            // face 1 and 0 on face 2.
            const Observation forward = site.Sight(b1, 1.5, p1, 1.7, 90.0);
            cogo_traverse_block& block = job->traverse;
            block.last_occupied = Point("B1", b1.north, b1.east, b1.elevation);
            block.last_backsight_point = Point("BW", west.north, west.east, west.elevation);
            block.last_foresight = Point("P1", p1.north, p1.east, p1.elevation);
            block.last_backsight_azimuth = 270.0;
            block.last_backsight_observation = { 0.0, 90.0, cogo_no_value, 1.7 };
            block.last_instrument_height = 1.5;
            block.last_traverse_observation = Obs(forward, 1.7);

            setup->Orientation(3, nullptr, nullptr, nullptr, nullptr);
            OrientationRecord* w = setup->GetWorkingOrientation();
            w->setup.Clear();
            w->setup.SetStationPoint("P1");
            w->setup.SetBacksightPoint("B1");
            w->setup.SetBacksightAzimuth(270.0);
            w->setup.UpdateBacksightAzimuth();
            w->setup.SetInstrumentHeight(1.6);
            w->setup.SetReferences(Obs(site.Sight(p1, 1.6, b1, 1.8, 33.0), 1.8));
            w->backsightKind = 0;
            w->reciprocationPossible = 0;
            setup->ComputeBacksightCheck(w);
            ASSERT_EQ(w->reciprocationPossible, 1);
            EXPECT_NEAR(w->elevationError, 0.0, 1e-6);
            EXPECT_NEAR(w->reciprocalObservation.horizontal_angle, 180.0, 1e-9);
            EXPECT_LT(w->reciprocalObservation.zenith_angle, 180.0);
            EXPECT_GT(w->reciprocalObservation.slope_distance, 0.0);
            w->reciprocate = 1;
            w->plateMode = 2;
            const size_t before = Content(rawPath).size();
            ASSERT_EQ(setup->ApplyOrientation(), 1);

            ExpectAt(job->traverse.last_foresight, p1);
            CCgPoint* stored = database->FindPoint("P1");
            ASSERT_NE(stored, nullptr);
            EXPECT_NEAR(stored->GetY(), p1.north, 0.001);
            EXPECT_NEAR(stored->GetX(), p1.east, 0.001);
            EXPECT_NEAR(stored->GetZ(), p1.elevation, 0.001);
            const std::string added = Content(rawPath).substr(before);
            const size_t tr = added.find("TR,OPB1,FPP1,");
            ASSERT_NE(tr, std::string::npos) << added;
            const std::string record = added.substr(tr, added.find('\n', tr) - tr);
            EXPECT_NE(record.find(",AR" + std::string(CRawFile::FormatAngleText(180.0, -1)) + ","), std::string::npos)
                << record;
            const size_t ze = record.find(",ZE");
            ASSERT_NE(ze, std::string::npos) << record;
            EXPECT_LT(std::stod(record.substr(ze + 3)), 180.0) << record;
        }
}

// A horizontal distance typed for a reading (the instrument measured
// angles only) on either face: the stored slope distance is positive and
// the point lands where the site has it, at that ground distance along the
// sight, the correction applied as to any reading.
TEST_F(EveryReading, ATypedHorizontalDistanceLandsOnTheSightOnEitherFace)
{
    BarFrame bars(app.get(), 480, 300);
    CT2DialogBar* bar = app->GetMainFrame()->GetInstrumentToolbar();
    ASSERT_NE(bar, nullptr);
    app->SetInstrumentType(3);
    const SitePoint station { "S", 1000.0, 1000.0, 100.0 };
    const SitePoint north { "N", 1100.0, 1000.0, 100.0 };
    Put(station);
    Put(north);
    for (const Conditions& c : kDays)
        for (const double typed : { 10.0, 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(typed));
            Use(c);
            Occupy(station, north, 1.5, 0.0);
            // Whole seconds, as the crew types or the instrument shows them.
            const double circle = c.face2 ? 123.4 : 303.4;
            const double zenith = c.face2 ? 270.5 : 89.5;
            CDlgManualShot::SetRememberedObservation(circle, zenith, 1.0);
            CString distanceText = units->FormatDistance(typed, 0, 0, 0, -1);
            RunSteps({ [] { ActiveDialog<CDlgManualShot>()->SendMessage(WM_COMMAND, IDOK, 0); },
                [&distanceText] {
                    auto* d = ActiveDialog<CManualDistDlg>();
                    ASSERT_NE(d, nullptr);
                    d->SendDlgItemMessage(CManualDistDlg::IdUseHorizontal, BM_CLICK, 0, 0);
                    d->SetDlgItemText(CManualDistDlg::IdDistance, distanceText);
                    d->SendMessage(WM_COMMAND, IDOK, 0);
                } });
            cogo_obs_rec o {};
            ASSERT_EQ(bar->MeasureManualDistance(&o), 1);
            o.target_height = 1.7;
            EXPECT_GT(o.slope_distance, 0.0);
            // The truth: the face-1 sight at azimuth 303.4 whose reduced
            // horizontal distance is the typed one, taken to the grid.
            double slope = typed, h = 0.0, v = 0.0;
            for (int i = 0; i < 20; ++i) {
                fieldday::ReduceSight(89.5, slope, c.curvature, &h, &v);
                slope *= typed / h;
            }
            fieldday::ReduceSight(89.5, slope, c.curvature, &h, &v);
            const double grid = typed * c.scaleFactor;
            const SitePoint truth { "", station.north + grid * std::cos(303.4 * fieldday::kDegree),
                station.east + grid * std::sin(303.4 * fieldday::kDegree), station.elevation + 1.5 + v - 1.7 };
            ExpectAt(Landed(o), truth);
        }
    // A distance at or below zero, typed or entered, is refused with a
    // message and nothing is measured.
    scripted.shown.clear();
    CDlgManualShot::SetRememberedObservation(123.4, 270.5, 1.0);
    RunSteps({ [] { ActiveDialog<CDlgManualShot>()->SendMessage(WM_COMMAND, IDOK, 0); },
        [] {
            auto* d = ActiveDialog<CManualDistDlg>();
            ASSERT_NE(d, nullptr);
            d->SendDlgItemMessage(CManualDistDlg::IdUseHorizontal, BM_CLICK, 0, 0);
            d->SetDlgItemText(CManualDistDlg::IdDistance, "-10.000");
            d->SendMessage(WM_COMMAND, IDOK, 0);
        } });
    cogo_obs_rec typed {};
    EXPECT_NE(bar->MeasureManualDistance(&typed), 1);
    CDlgManualShot::SetRememberedObservation(123.4, 89.5, -12.0);
    RunSteps({ [] { ActiveDialog<CDlgManualShot>()->SendMessage(WM_COMMAND, IDOK, 0); } });
    cogo_obs_rec entered {};
    EXPECT_NE(bar->EnterManualObservation(&entered), 1);
    ASSERT_EQ(scripted.shown.size(), 2u);
    for (const auto& box : scripted.shown)
        EXPECT_STREQ(box.text, "The distance must be greater than zero. Nothing was stored.");
}

// The benchmark from a perfect reading of a point of known elevation gives
// the station its true elevation, on either face, with the correction on.
TEST_F(EveryReading, ABenchmarkGivesTheStationItsTrueElevation)
{
    const SitePoint truth { "10", 5000.0, 1000.0, 100.0 };
    const SitePoint north { "N", 5100.0, 1000.0, 100.0 };
    for (const Conditions& c : kDays)
        for (const double length : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            Use(c);
            // The station's stored elevation is what the benchmark mends.
            Put({ truth.id, truth.north, truth.east, 90.0 }, 6);
            Put(north);
            Occupy(truth, north, 1.55, 0.0);
            const SitePoint benchmark { "BM", 5000.0 + length * 0.6, 1000.0 + length * 0.8, 104.2 };
            SiteInstrument site(c);
            cogo_obs_rec o = Obs(site.Sight(truth, 1.55, benchmark, 1.8), 1.8);
            setup->StartBenchmark();
            RunSteps({ [this] {
                auto* d = ActiveDialog<CDlgShootBm>();
                ASSERT_NE(d, nullptr);
                Type(d, CDlgShootBm::IdElevation, "104.200");
                Type(d, CDlgShootBm::IdInstrumentHeight, "1.550");
                scripted.answers.push_back(IDYES);
                d->GetButton1()->SendMessage(BM_CLICK);
            } });
            setup->ObserveBenchmark(&o);
            CCgPoint* station = database->FindPoint("10");
            ASSERT_NE(station, nullptr);
            EXPECT_NEAR(station->GetZ(), truth.elevation, 0.001);
            // A point measured from it lands on the site's truth.
            const SitePoint target { "", 5000.0 - length * 0.8, 1000.0 + length * 0.6, 97.3 };
            ExpectAt(Landed(Obs(site.Sight(truth, 1.55, target, 1.8), 1.8)), target);
        }
}

// A wall square to the sight at 50 to 800 m: the point the vertical plane
// projection makes of an angles-only reading of a mark on it is the mark.
TEST_F(EveryReading, TheVerticalPlaneProjectsOntoTheMark)
{
    const SitePoint station { "S", 1000.0, 1000.0, 100.0 };
    const SitePoint north { "N", 1100.0, 1000.0, 100.0 };
    Put(station);
    Put(north);
    for (const Conditions& c : kDays)
        for (const double length : { 50.0, 300.0, 500.0, 800.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            Use(c);
            Occupy(station, north, 1.5, 0.0);
            job->plane_point_a = Point("A", 1000.0 + length, 980.0, 100.0);
            job->plane_point_b = Point("B", 1000.0 + length, 1020.0, 100.0);
            const SitePoint mark { "", 1000.0 + length, 1007.0, 108.25 };
            SiteInstrument site(c);
            cogo_obs_rec o = Obs(site.Sight(station, 1.5, mark, 0.0), 1.7);
            o.slope_distance = cogo_no_value;
            ASSERT_TRUE(setup->ProjectOnVerticalPlane(&o));
            EXPECT_GT(o.slope_distance, 0.0);
            EXPECT_EQ(o.target_height, 0.0);
            ExpectAt(Landed(o), mark);
        }
}

// A perfect backsight reading at 100 to 800 m checks out: no distance
// error in the check backsight dialog, and the measured horizontal
// distance it and the orientation result show is the ground distance.
TEST_F(EveryReading, APerfectBacksightShowsNoDistanceError)
{
    const SitePoint station { "S", 1000.0, 1000.0, 100.0 };
    for (const Conditions& c : kDays)
        for (const double length : { 100.0, 600.0, 800.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            Use(c);
            const SitePoint backsight { "BS", 1000.0 + length * 0.28, 1000.0 + length * 0.96, 103.5 };
            Put(station);
            Put(backsight);
            Occupy(station, backsight, 1.5, 17.0);
            SiteInstrument site(c);
            cogo_obs_rec o = Obs(site.Sight(station, 1.5, backsight, 1.8, 17.0), 1.8);
            const double ground = length / c.scaleFactor;
            CDlgCheckBs dialog;
            dialog.SetObservation(&o);
            CString measured, error;
            RunSteps({ [&] {
                auto* d = ActiveDialog<CDlgCheckBs>();
                ASSERT_NE(d, nullptr);
                measured = Text(d, CDlgCheckBs::IdMeasuredDistance);
                error = Text(d, CDlgCheckBs::IdDistanceError);
                d->GetButton2()->SendMessage(BM_CLICK);
            } });
            dialog.DoModal();
            EXPECT_NEAR(Shown(measured), ground, 0.0006) << measured;
            EXPECT_NEAR(Shown(error), 0.0, 0.0006) << error;

            OrientationRecord record;
            record.setup.Clear();
            record.setup.SetStationPoint("S");
            record.setup.SetBacksightPoint("BS");
            record.setup.SetBacksightAzimuth(Azimuth(station, backsight));
            record.setup.UpdateBacksightAzimuth();
            record.setup.SetInstrumentHeight(1.5);
            record.setup.SetReferences(o);
            setup->ComputeBacksightCheck(&record);
            EXPECT_NEAR(record.distanceError, 0.0, 1e-6);
            EXPECT_NEAR(record.elevationError, 0.0, 1e-6);
            COrientResultDlg result(nullptr);
            result.SetOrientation(record);
            CString shown;
            RunSteps({ [&] {
                auto* d = ActiveDialog<COrientResultDlg>();
                ASSERT_NE(d, nullptr);
                shown = Text(d, COrientResultDlg::IdObservation);
                d->SendMessage(WM_COMMAND, IDCANCEL, 0);
            } });
            result.DoModal();
            const std::string text(shown);
            const size_t hd = text.find("HD ");
            ASSERT_NE(hd, std::string::npos) << text;
            EXPECT_NEAR(Shown(CString(text.substr(hd + 3).c_str())), ground, 0.0006) << text;
        }
}

// The offsets worked from a reading of a prism: a distance offset (the
// object 0.8 beyond the prism, 0.35 to its right and 0.6 above it) and a
// vertical angle offset (a mark 4.5 above the prism, angles only) land on
// the object, at sights of 50, 500 and 900 m on either face, the
// correction off and on, either scale factor; the offset readings keep a
// positive slope distance.
TEST_F(EveryReading, OffsetsLandOnTheirObject)
{
    const SitePoint station { "S", 1000.0, 1000.0, 100.0 };
    const SitePoint north { "N", 1100.0, 1000.0, 100.0 };
    Put(station);
    Put(north);
    for (const Conditions& c : kDays)
        for (const double length : { 50.0, 500.0, 900.0 }) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(length));
            Use(c);
            Occupy(station, north, 1.5, 0.0);
            SiteInstrument site(c);
            const double azimuth = 61.0 * fieldday::kDegree;
            const SitePoint prism { "", station.north + length * std::cos(azimuth),
                station.east + length * std::sin(azimuth), 102.4 };
            const cogo_obs_rec raw = Obs(site.Sight(station, 1.5, prism, 1.7), 1.7);

            // Forward and right are ground distances, as taped: on the grid
            // they shrink by the combined scale factor.
            const double forward = 0.8, right = 0.35, up = 0.6, f = c.scaleFactor;
            const cogo_obs_rec offset = CT2DialogBar::ApplyDistanceOffset(raw, forward, right, up);
            EXPECT_GT(offset.slope_distance, 0.0);
            EXPECT_EQ(offset.zenith_angle > 180.0, c.face2);
            const SitePoint object { "",
                prism.north + f * (forward * std::cos(azimuth) - right * std::sin(azimuth)),
                prism.east + f * (forward * std::sin(azimuth) + right * std::cos(azimuth)), prism.elevation + up };
            ExpectAt(Landed(offset), object);

            const SitePoint mark { "", prism.north, prism.east, prism.elevation + 4.5 };
            cogo_obs_rec angles = Obs(site.Sight(station, 1.5, mark, 0.0), 0.0);
            angles.slope_distance = cogo_no_value;
            cogo_obs_rec vertical {};
            ASSERT_TRUE(CAngleOffsetDlg::OffsetObservation(1, angles, raw, &vertical));
            EXPECT_GT(vertical.slope_distance, 0.0);
            ExpectAt(Landed(vertical), mark);
        }
}

} // namespace every_reading
