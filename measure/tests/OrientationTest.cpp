// Orientation: the backsight check values against a computation of their
// own, the orientation applied without a plate setting (demo instrument,
// models without a set-angle command, "Do Not Modify"), the result dialog's
// texts and marks, and the setup dialog's checks.
#include "MeasureTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/OrientationRecord.h"
#include "records/tests/DialogTestSupport.h"
#include "platform/sync/SyncClock.h"
#include "totalstation/CT2LevelDlg.h"
#include "totalstation/tests/T2FakeInstrument.h"
#include "ui/ColorStatic.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace kw_orientation_test {

// Marks a missing distance, angle or height in the readings passed in and in the results expected.
// It is compared for equality, so it must stay exactly this value.
constexpr double kNone = -99999999.0;

// The three points fix the geometry the tests calculate with. From 1, point 2 lies 100 m north and
// 1 m higher, and point 3 lies 100 m east without an elevation; from 2 to 3 the azimuth is 135.
class OrientationTest : public MeasureFixture {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        Store(Point("1", 5000.0, 1000.0, 100.0, "CP"), 7);
        Store(Point("2", 5100.0, 1000.0, 101.0, "CP"), 7);
        Store(Point("3", 5000.0, 1100.0, kNone, "CP"), 7);
    }

    // The texts pile up over a whole test, so a test that counts or compares them after several
    // actions has to clear scripted.shown in between.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& b : scripted.shown)
            texts.push_back(std::string(b.text));
        return texts;
    }
};

TEST_F(OrientationTest, BacksightCheckMatchesTheGeometry)
{
    // Independent numbers: 1 to 2 is 100 m due north, 1 m up.
    struct Case {
        const char* backsight;
        cogo_obs_rec o;
        double distance, distanceError, elevation, elevationError;
    };
    // The slope splits into 100.0162 m level and 0.8728 m up. With an instrument height of 1.5 and
    // a target height of 1.6 the backsight comes out at 100.7728, which is 0.2272 below its stored
    // 101.
    const double z = 89.5 * M_PI / 180.0;
    const double hd = 100.02 * std::sin(z);
    const double vd = 100.02 * std::cos(z);
    const Case cases[] = {
        { "2", { 0.0, 89.5, 100.02, 1.6 }, 100.0, hd - 100.0, 100.0 + vd + 1.5 - 1.6, vd + 1.5 - 1.6 - 1.0 },
        // Angles only: the known distance carries the zenith angle.
        { "2", { 0.0, 89.5, kNone, 1.6 }, kNone, kNone, 100.0 + 100.0 / std::tan(z) - 0.1,
            100.0 / std::tan(z) - 0.1 - 1.0 },
        // No backsight point: nothing to compare.
        { "", { 0.0, 89.5, 100.0, 1.6 }, kNone, kNone, kNone, kNone },
        // A backsight without an elevation gives no elevation check.
        { "3", { 90.0, 90.0, 100.0, 1.5 }, 100.0, 0.0, kNone, kNone },
    };
    for (const Case& c : cases) {
        OrientationRecord* w = Working("1", c.backsight, c.o);
        // An expected kNone accepts only the marker itself, so a check value worked out where
        // nothing can be compared fails the test.
        auto near = [](double a, double b) { return b == kNone ? a == kNone : std::fabs(a - b) < 1e-9; };
        EXPECT_TRUE(near(w->calculatedDistance, c.distance)) << c.backsight << " " << w->calculatedDistance;
        EXPECT_TRUE(near(w->distanceError, c.distanceError)) << c.backsight << " " << w->distanceError;
        EXPECT_TRUE(near(w->calculatedElevation, c.elevation)) << c.backsight << " " << w->calculatedElevation;
        EXPECT_TRUE(near(w->elevationError, c.elevationError)) << c.backsight << " " << w->elevationError;
    }
}

// A perfect backsight by angles only checks out at 0 on either face, with
// the combined scale factor off and on, and the reciprocal of the last leg
// carries the true height difference: point 2 stands 1.0 above point 1,
// 100 m away on the grid.
TEST_F(OrientationTest, APerfectBacksightByAnglesChecksOutOnEitherFace)
{
    // The last leg ran from 2 to 1. Standing on 1 and sighting 2 is the same line in the other
    // direction, which is the condition for a reciprocal.
    std::strcpy(job->traverse.last_occupied.id, "2");
    std::strcpy(job->traverse.last_foresight.id, "1");
    job->traverse.last_instrument_height = 1.4;
    job->traverse.last_traverse_observation = { 180.0, 90.5, 100.0, 1.7 };
    for (const double factor : { 1.0, 0.9996 })
        for (const bool face2 : { false, true }) {
            SCOPED_TRACE(std::to_string(factor) + (face2 ? " face 2" : " face 1"));
            cogo_set_scale_factor(factor);
            cogo_set_scale_factor_option(factor != 1.0 ? 1 : 0);
            // The points are 100 m apart on the grid, so the sight on the ground is longer when
            // the factor is below 1: 100 / 0.9996 = 100.04 m. Zenith angles belong to this ground
            // length, and using the grid length would leave a small height error.
            const double ground = 100.0 / factor;
            // From the instrument axis at 101.5 up to the target at 102.6, a rise of 1.1 m. Adding
            // 1.5 and taking off 1.6 gives back the true difference of 1.0.
            const double rise = 101.0 + 1.6 - (100.0 + 1.5);
            const double zenith = std::atan2(ground, rise) * 180.0 / M_PI;
            // Face 2 adds 180 to the circle and turns the zenith angle to 360 minus itself. The
            // distance is left out, so the elevation has to come from the known distance between
            // the points.
            const cogo_obs_rec o { face2 ? 180.0 : 0.0, face2 ? 360.0 - zenith : zenith, kNone, 1.6 };
            OrientationRecord* w = Working("1", "2", o);
            EXPECT_NEAR(w->heightDifference, 1.0, 1e-9);
            EXPECT_NEAR(w->calculatedElevation, 101.0, 1e-9);
            EXPECT_NEAR(w->elevationError, 0.0, 1e-9);
            ASSERT_EQ(w->reciprocationPossible, 1);
            // Back from 1 to 2 the sight falls 1.0 - (1.7 - 1.4).
            const double v = (1.7 - 1.4) - 1.0;
            // With v = 0.3 - 1.0 = -0.7 the reciprocal is a falling sight, its zenith angle just
            // above 90. Its length is the ground distance, so it follows the scale factor.
            EXPECT_NEAR(w->reciprocalObservation.slope_distance, std::hypot(ground, v), 1e-9);
            EXPECT_NEAR(w->reciprocalObservation.zenith_angle, std::atan2(ground, v) * 180.0 / M_PI, 1e-9);
        }
    // The last round leaves 0.9996 switched on, and these settings are made through free functions
    // and not on an object of the test, so they are put back here.
    cogo_set_scale_factor(1.0);
    cogo_set_scale_factor_option(0);
}

TEST_F(OrientationTest, AReciprocalOfTheLastTraverseLegIsOffered)
{
    // The last leg went from 2 to 1: standing on 1 reciprocates it.
    std::strcpy(job->traverse.last_occupied.id, "2");
    std::strcpy(job->traverse.last_foresight.id, "1");
    job->traverse.last_instrument_height = 1.4;
    job->traverse.last_traverse_observation = { 180.0, 90.5, 100.0, 1.7 };
    OrientationRecord* w = Working("1", "2", { 0.0, 89.5, 100.02, 1.6 });
    ASSERT_EQ(w->reciprocationPossible, 1);
    // Half of the elevation error is spread onto the measured difference: 0.7728 + 0.1136 =
    // 0.8864. The target and instrument heights of the last leg add 1.7 - 1.4 = 0.3, which gives v
    // = -0.5864.
    const double v = (1.7 - 1.4) - (w->heightDifference - w->elevationError / 2.0);
    EXPECT_NEAR(w->reciprocalObservation.slope_distance, std::hypot(100.0, v), 1e-9);
    double zenith = std::atan(100.0 / v) * 180.0 / M_PI;
    // The arctangent of a negative ratio is negative, here -89.664. Adding 180 turns it into the
    // zenith angle of a falling sight, 90.336.
    EXPECT_NEAR(w->reciprocalObservation.zenith_angle, zenith < 0 ? zenith + 180.0 : zenith, 1e-9);
    // The horizontal angle is carried over from the leg's own observation; only the distance and
    // the zenith angle are worked out anew.
    EXPECT_DOUBLE_EQ(w->reciprocalObservation.horizontal_angle, 180.0);
    // Another station does not continue that leg.
    EXPECT_EQ(Working("2", "1", { 0.0, 89.5, 100.02, 1.6 })->reciprocationPossible, 0);
}

TEST_F(OrientationTest, AnAppliedOrientationBecomesTheCurrentSetupWithItsRecords)
{
    const CString rawPath = UseRawFile("orient.raw");
    app->SetInstrumentType(3); // the demo instrument never sets the plate
    struct Case {
        const char* backsight;
        cogo_obs_rec o;
        int plateMode;
        int questions; // "Store the point observed at the backsight?"
        double horizontal, zenith;
        const char* reference;
    };
    // In the first case the reading 190 / 271.5 becomes 190 - 180 = 10 and 360 - 271.5 = 88.5.
    // Plate mode 0 would turn the circle to the backsight azimuth, which is 0 here, so the 10 that
    // stays also shows that the plate was left alone.
    const Case cases[] = {
        // Face 2 is kept as face 1.
        { "2", { 190.0, 271.5, 100.0, 1.6 }, 0, 0, 10.0, 88.5, "Point" },
        { "2", { 10.0, 88.5, 100.0, 1.6 }, 2, 0, 10.0, 88.5, "Point" },
        // By direction with a distance: the question, answered No.
        { "", { 45.0, 90.0, 50.0, 1.6 }, 0, 1, 45.0, 90.0, "Direction" },
        // Angles only never asks.
        { "", { 45.0, 90.0, kNone, 1.6 }, 0, 0, 45.0, 90.0, "Direction" },
    };
    for (const Case& c : cases) {
        OrientationRecord* w = Working("1", c.backsight, c.o, 1.55);
        w->plateMode = c.plateMode;
        scripted.shown.clear();
        // An answer is supplied in every round, also where no question is due; the count of boxes
        // shown below tells whether it was asked for.
        scripted.answers = { IDNO };
        // The raw file grows from round to round, so each round looks only at the text added after
        // this length. Otherwise records of an earlier round would satisfy the searches.
        const size_t before = Content(rawPath).size();
        ASSERT_EQ(setup->ApplyOrientation(), 1);
        EXPECT_EQ(scripted.shown.size(), static_cast<size_t>(c.questions)) << c.o.horizontal_angle;
        if (c.questions == 1) {
            EXPECT_EQ(Boxes()[0], "Store the point observed at the backsight?");
        }
        CT2Setup* current = setup->GetCurrentSetup();
        ASSERT_NE(current->GetStationPoint(), nullptr);
        EXPECT_STREQ(current->GetStationPoint()->GetName(), "1");
        // Expects a backsight point exactly when the case names one; an orientation by direction
        // leaves it null.
        EXPECT_EQ(current->GetBacksightPoint() != nullptr, *c.backsight != '\0');
        EXPECT_NEAR(current->GetReferences().horizontal_angle, c.horizontal, 1e-9);
        EXPECT_NEAR(current->GetReferences().zenith_angle, c.zenith, 1e-9);
        EXPECT_DOUBLE_EQ(current->GetInstrumentHeight(), 1.55);
        // The instrument height has to reach the instrument as well as the setup, because later
        // shots are reduced with the value held there.
        EXPECT_DOUBLE_EQ(instrument->GetObservation(4), 1.55);
        EXPECT_NEAR(job->latest_observation.zenith_angle, c.zenith, 1e-9);
        const std::string added = Content(rawPath).substr(before);
        EXPECT_NE(added.find("--Orientation"), std::string::npos) << added;
        EXPECT_NE(added.find("OC,OP1,"), std::string::npos) << added;
        EXPECT_NE(added.find("--Orientation Notes"), std::string::npos) << added;
        EXPECT_NE(added.find(std::string("  Observed Reference:  ") + c.reference), std::string::npos) << added;
        // The notes carry a calculated distance only if there is a backsight point to calculate it
        // to.
        EXPECT_EQ(added.find("Distance Calculated") != std::string::npos, *c.backsight != '\0') << added;
        // A distance appears in the added text only when one was measured, so the missing-value
        // marker is never written as a reading.
        EXPECT_EQ(added.find(" SD ") != std::string::npos, c.o.slope_distance != kNone) << added;
    }
}

// By direction with a distance, answered Yes: the observed point is stored
// under the current ID, becomes the backsight point and gets its SS record.
TEST_F(OrientationTest, AStoredBacksightPointBecomesTheBacksight)
{
    const CString rawPath = UseRawFile("orient_store.raw");
    app->SetInstrumentType(3);
    // The observed backsight is stored under this ID, so 700 is the name looked for in the
    // database, the setup and the raw records.
    setup->SetNextPointId("700", 1);
    OrientationRecord* w = Working("1", "", { 45.0, 90.0, 50.0, 1.6 }, 1.55);
    w->plateMode = 2;
    scripted.shown.clear();
    scripted.answers = { IDYES };
    // Answering Yes opens the store page, which this step confirms unchanged. It has to be queued
    // before the orientation is applied, since the page appears within that call.
    RunSteps({ [] {
        auto* store = ActiveDialog<CDlgEditPnts>();
        ASSERT_NE(store, nullptr);
        store->GetButton1()->SendMessage(BM_CLICK);
    } });
    const size_t before = Content(rawPath).size();
    ASSERT_EQ(setup->ApplyOrientation(), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Store the point observed at the backsight?");

    // 50 m level along azimuth 45 from N 5000 E 1000 EL 100: HI 1.55, HR 1.6.
    CCgPoint* stored = database->FindPoint("700");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetY(), 5000.0 + 50.0 * std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(stored->GetX(), 1000.0 + 50.0 * std::sqrt(0.5), 1e-6);
    // The level sight leaves only the heights: 100 + 1.55 - 1.6 = 99.95.
    EXPECT_NEAR(stored->GetZ(), 100.0 + 1.55 - 1.6, 1e-6);
    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_NE(current->GetBacksightPoint(), nullptr);
    EXPECT_STREQ(current->GetBacksightPoint()->GetName(), "700");
    EXPECT_NEAR(current->GetReferences().slope_distance, 50.0, 1e-9);
    // Storing the point must leave the target height of this sight in the instrument, under
    // whichever index its target height mode names.
    EXPECT_DOUBLE_EQ(instrument->GetObservation(instrument->GetTargetHeightMode()), 1.6);
    const std::string added = Content(rawPath).substr(before);
    EXPECT_NE(added.find("SS,OP1,FP700,AR45.0000000,ZE90.0000000,SD50.0000,"), std::string::npos) << added;
    // The setup records name the new backsight point after the store.
    EXPECT_NE(added.rfind("BK,OP1,BP700,"), std::string::npos) << added;
    // The search for the backsight record runs from the end, so the last one counts: it must name
    // 700 and come after the side shot that defines the point.
    EXPECT_LT(added.find("SS,OP1,FP700"), added.rfind("BK,OP1,BP700,")) << added;
}

// Standing on the last leg's foresight: applying with reciprocation
// recomputes that foresight from the reciprocal observation, writes the TR
// record of the leg and halves the elevation error.
TEST_F(OrientationTest, ReciprocationRecomputesTheLastForesight)
{
    const CString rawPath = UseRawFile("orient_recip.raw");
    app->SetInstrumentType(3);
    // The leg: on 2 backsighting 3 (azimuth 135) with the plate at 0, HI
    // 1.4, foresight 1 at HA 45 (azimuth 180), HR 1.7.
    std::strcpy(job->traverse.last_occupied.id, "2");
    // These values let the leg be computed again from its start: azimuth 135 to the backsight plus
    // the angle of 45 gives 180, from point 2 due south to point 1.
    std::strcpy(job->traverse.last_backsight_point.id, "3");
    job->traverse.last_backsight_azimuth = 135.0;
    job->traverse.last_backsight_observation = { 0.0, 90.0, kNone, 1.5 };
    std::strcpy(job->traverse.last_foresight.id, "1");
    job->traverse.last_instrument_height = 1.4;
    job->traverse.last_traverse_observation = { 45.0, 90.5, 100.0, 1.7 };
    OrientationRecord* w = Working("1", "2", { 0.0, 89.5, 100.02, 1.6 });
    ASSERT_EQ(w->reciprocationPossible, 1);
    // The record must allow reciprocation before it is chosen, which the check above makes sure
    // of. Plate mode 2 keeps the circle out of this test.
    w->reciprocate = 1;
    w->plateMode = 2;
    // The sight gives 0.8728 + 1.5 - 1.6 = 0.7728, so point 2 comes out at 100.7728 against the
    // stored 101 and the error is -0.2272.
    const double heightDifference = 100.02 * std::cos(89.5 * M_PI / 180.0) + 1.5 - 1.6;
    const double elevationError = 100.0 + heightDifference - 101.0;
    ASSERT_NEAR(w->elevationError, elevationError, 1e-9);
    scripted.answers = { IDOK };
    const size_t before = Content(rawPath).size();
    ASSERT_EQ(setup->ApplyOrientation(), 1);

    // Point 1 from 2: 100 m due south, its height from the mean of the
    // forward and the reciprocal height differences. (Point 1 itself is a
    // control point here, which the point table keeps.)
    const cogo_point_rec& foresight = job->traverse.last_foresight;
    EXPECT_STREQ(foresight.id, "1");
    EXPECT_NEAR(foresight.north, 5000.0, 1e-6);
    EXPECT_NEAR(foresight.east, 1000.0, 1e-6);
    // The mean difference is 0.7728 + 0.1136 = 0.8864, which puts point 1 at 101 - 0.8864 =
    // 100.1136.
    EXPECT_NEAR(foresight.elevation, 101.0 - (heightDifference - elevationError / 2.0), 1e-6);
    // From the new height the backsight comes out at 100.1136 + 0.7728 = 100.8864, so -0.1136 is
    // left, half of the former error.
    EXPECT_NEAR(setup->GetWorkingOrientation()->elevationError, elevationError / 2.0, 1e-9);
    const std::string added = Content(rawPath).substr(before);
    EXPECT_NE(added.find("Reciprocate Traverse"), std::string::npos) << added;
    EXPECT_NE(added.find("TR,OP2,FP1,AR45.0000000,"), std::string::npos) << added;
    // The recomputed leg has to precede the occupation record, as the new setup stands on the
    // point that the leg determines.
    EXPECT_LT(added.find("TR,OP2,FP1,"), added.find("OC,OP1,")) << added;
}

// Standing on the last leg's foresight but sighting another point than the
// leg's station (the crew turned to a far point with the reciprocate choice
// still ticked from the last leg): the reciprocal would take this sight's
// 600 m and 50 m rise as the leg's, moving the foresight along the leg.
// The box stays off, whatever was chosen before, and nothing moves.
TEST_F(OrientationTest, AnotherBacksightThanTheLegsStationOffersNoReciprocation)
{
    const CString rawPath = UseRawFile("orient_recip_other.raw");
    app->SetInstrumentType(3);
    // The setting is switched on so that it cannot be what disables the box; only the choice of
    // backsight is left to do that.
    setup->SetTraverseReciprocate(1);
    Store(Point("4", 5000.0, 1600.0, 150.0, "CP"), 7);
    std::strcpy(job->traverse.last_occupied.id, "2");
    std::strcpy(job->traverse.last_backsight_point.id, "3");
    job->traverse.last_backsight_azimuth = 135.0;
    job->traverse.last_backsight_observation = { 0.0, 90.0, kNone, 1.5 };
    job->traverse.last_foresight = Point("1", 5000.0, 1000.0, 100.0, "");
    job->traverse.last_instrument_height = 1.4;
    job->traverse.last_traverse_observation = { 45.0, 90.5, 100.0, 1.7 };
    // A perfect reading of 4 from 1: 600 m east, 50.1 m up to the prism.
    const double rise = 150.0 + 1.6 - (100.0 + 1.5);
    const cogo_obs_rec o { 0.0, std::atan2(600.0, rise) * 180.0 / M_PI, std::hypot(600.0, rise), 1.6 };
    // Point 4 runs through the whole sequence, then point 2 only confirms that the leg's own
    // station does offer the reciprocal. The reading belongs to point 4, which does not matter for
    // point 2 because no values are checked there.
    for (const char* backsight : { "4", "2" }) {
        SCOPED_TRACE(backsight);
        OrientationRecord* w = Working("1", backsight, o);
        // The choice of the last leg is kept by the record: Accept takes it
        // as shown.
        w->reciprocate = 1;
        const bool continuesTheLeg = std::strcmp(backsight, "2") == 0;
        EXPECT_EQ(w->reciprocationPossible, continuesTheLeg ? 1 : 0);
        if (continuesTheLeg)
            break;
        // Both start as true, the opposite of what is expected, so a step that never reaches the
        // dialog cannot pass for a disabled, unticked box.
        bool enabled = true, checked = true;
        COrientResultDlg dialog(nullptr);
        dialog.SetOrientation(*w);
        RunSteps({ [&] {
            COrientResultDlg* d = ActiveDialog<COrientResultDlg>();
            CWnd* box = d->GetDlgItem(COrientResultDlg::IdReciprocate);
            enabled = box->IsWindowEnabled() != FALSE;
            checked = d->IsDlgButtonChecked(COrientResultDlg::IdReciprocate) == BST_CHECKED;
            UiClickCenter(d->GetButton1()->GetSafeHwnd());
        } });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_FALSE(enabled);
        EXPECT_FALSE(checked);
        *w = dialog.GetOrientation();
        // The record went in with the choice set to 1. Accepting the dialog has to clear it, since
        // the record is what the apply step works from.
        EXPECT_EQ(w->reciprocate, 0);
        scripted.answers = { IDOK };
        const size_t before = Content(rawPath).size();
        ASSERT_EQ(setup->ApplyOrientation(), 1);
        const cogo_point_rec& foresight = job->traverse.last_foresight;
        // The foresight must keep the coordinates assigned above, to within rounding, and the raw
        // file must gain neither the reciprocation note nor a leg record.
        EXPECT_NEAR(foresight.north, 5000.0, 1e-9);
        EXPECT_NEAR(foresight.east, 1000.0, 1e-9);
        EXPECT_NEAR(foresight.elevation, 100.0, 1e-9);
        const std::string added = Content(rawPath).substr(before);
        EXPECT_EQ(added.find("Reciprocate Traverse"), std::string::npos) << added;
        EXPECT_EQ(added.find("TR,"), std::string::npos) << added;
    }
}

TEST_F(OrientationTest, WithoutAConnectionNothingStarts)
{
    // Step 0 starts an orientation. Without a connected instrument it ends in one message, and the
    // setup dialog is never created.
    setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Total Station Orientation");
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);
}

// The result dialog's answers scripted: what each run was shown.
class ScriptedResultManager : public CSetupManager {
public:
    // Takes the place of the modal dialog. It notes what the record holds on entry, before
    // changing anything, and then returns the next scripted answer, so a test must supply one
    // answer for each result it expects to be shown.
    int RunOrientationResult(OrientationRecord* record) override
    {
        shownPlateModes.push_back(record->plateMode);
        shownErrors.push_back(record->distanceError);
        const int answer = answers.front();
        answers.erase(answers.begin());
        // Acts as the user picking plate mode 1 before closing, also when the answer is to observe
        // again. A cancelled result leaves the record as it was.
        if (answer != IDCANCEL)
            record->plateMode = 1;
        return answer;
    }
    std::vector<int> answers;
    std::vector<int> shownPlateModes;
    std::vector<double> shownErrors;
};

TEST_F(OrientationTest, ObservingAgainKeepsThePlateChoiceAndCancelKeepsTheSetup)
{
    UseRawFile("again.raw");
    app->SetInstrumentType(3);
    ScriptedResultManager manager;
    manager.answers = { COrientResultDlg::ResultObserveAgain, IDOK };
    OrientationRecord* w = manager.GetWorkingOrientation();
    ASSERT_EQ(w, nullptr); // none before the first step
    // Step 3 creates the working record, which is null until then. The test fills it directly, and
    // step 4 then hands over the observation and runs the result.
    manager.Orientation(3, nullptr, nullptr, nullptr, nullptr);
    w = manager.GetWorkingOrientation();
    w->setup.SetStationPoint("1");
    w->setup.SetBacksightPoint("2");
    w->setup.SetInstrumentHeight(1.5);
    w->setup.SetBacksightAzimuth(0.0);
    w->backsightKind = 0;
    const cogo_obs_rec first { 0.0, 90.0, 100.05, 1.5 };
    manager.Orientation(4, nullptr, &first, nullptr, nullptr);
    // Observed again: the choice made stays for the next result.
    const cogo_obs_rec second { 0.0, 90.0, 100.01, 1.5 };
    manager.Orientation(4, nullptr, &second, nullptr, nullptr);
    // The first result opens with mode 0 and the second with the 1 chosen in the first, so
    // observing again does not start from a fresh record.
    EXPECT_EQ(manager.shownPlateModes, (std::vector<int> { 0, 1 }));
    ASSERT_EQ(manager.shownErrors.size(), 2u);
    // The distances read are 100.05 and 100.01 against a true 100, so the second result must show
    // 0.01 and not the error of the first reading.
    EXPECT_NEAR(manager.shownErrors[1], 0.01, 1e-9);
    EXPECT_STREQ(manager.GetCurrentSetup()->GetStationPoint()->GetName(), "1");
    EXPECT_NEAR(manager.GetCurrentSetup()->GetReferences().slope_distance, 100.01, 1e-9);

    // Cancel applies nothing.
    manager.answers = { IDCANCEL };
    const cogo_obs_rec third { 5.0, 90.0, 100.0, 1.5 };
    manager.Orientation(4, nullptr, &third, nullptr, nullptr);
    // The cancelled reading had a circle of 5; the setup still holds the 0 of the accepted one.
    EXPECT_NEAR(manager.GetCurrentSetup()->GetReferences().horizontal_angle, 0.0, 1e-9);
    // Without an observation nothing is shown.
    manager.Orientation(4, nullptr, nullptr, nullptr, nullptr);
    // Three results were shown in all: two for the accepted orientation and the cancelled one. The
    // call without an observation adds none.
    EXPECT_EQ(manager.shownPlateModes.size(), 3u);
}

// ---- the result dialog ----

struct ResultView {
    // The dialog's contents are copied into this struct while it is open, because its controls no
    // longer exist once the modal call has returned.
    std::string observation, distance, distanceError, elevation, elevationError, plate;
    bool distanceRed = false, elevationRed = false, reciprocateEnabled = false, plateEnabled = false;
    int plateItems = 0;
};

bool IsRed(COrientResultDlg* d, UINT id)
{
    // The permanent map yields the label object the dialog itself attached, so its real class can
    // be tested. A control without such an object, or of another class, gives null and counts as
    // not red.
    auto* label = dynamic_cast<CColorStatic*>(CWnd::FromHandlePermanent(d->GetDlgItem(id)->GetSafeHwnd()));
    return label != nullptr && label->GetTextColor() == RGB(255, 0, 0);
}

// Shows the result dialog modally, reads its controls in a queued step and accepts it. The record
// is passed by value, so a caller can show the same one again; what the dialog made of it comes
// back only through the optional back pointer.
ResultView ShowResult(OrientationRecord record, int* result = nullptr, OrientationRecord* back = nullptr)
{
    ResultView view;
    COrientResultDlg dialog(nullptr);
    dialog.SetOrientation(std::move(record));
    RunSteps({ [&] {
        COrientResultDlg* d = ActiveDialog<COrientResultDlg>();
        auto text = [&](UINT id) {
            CString t;
            d->GetDlgItemText(id, t);
            return std::string(t);
        };
        view.observation = text(COrientResultDlg::IdObservation);
        view.distance = text(COrientResultDlg::IdCalculatedDistance);
        view.distanceError = text(COrientResultDlg::IdDistanceError);
        view.elevation = text(COrientResultDlg::IdCalculatedElevation);
        view.elevationError = text(COrientResultDlg::IdElevationError);
        view.plate = text(COrientResultDlg::IdPlateValue);
        view.distanceRed = IsRed(d, COrientResultDlg::IdDistanceError);
        view.elevationRed = IsRed(d, COrientResultDlg::IdElevationError);
        view.reciprocateEnabled = d->GetDlgItem(COrientResultDlg::IdReciprocate)->IsWindowEnabled();
        view.plateEnabled = d->GetDlgItem(COrientResultDlg::IdPlateList)->IsWindowEnabled();
        view.plateItems = static_cast<int>(d->SendDlgItemMessage(COrientResultDlg::IdPlateList, CB_GETCOUNT, 0, 0));
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    const int r = static_cast<int>(dialog.DoModal());
    if (result != nullptr)
        *result = r;
    // Fetched after the dialog has closed, so it contains what accepting wrote into the record.
    if (back != nullptr)
        *back = dialog.GetOrientation();
    return view;
}

TEST_F(OrientationTest, ResultShowsNotApplicableWithoutADistanceOrABacksightPoint)
{
    ResultView angles = ShowResult(*Working("1", "2", { 0.0, 89.5, kNone, 1.6 }));
    EXPECT_EQ(angles.distance, "N/A");
    EXPECT_EQ(angles.distanceError, "N/A");
    // The elevation is still given, since the known distance between the points can carry the
    // zenith angle.
    EXPECT_NE(angles.elevation, "N/A");
    // One line break means two lines of text; a reading with a distance, as in the second view
    // below, has a third line.
    EXPECT_EQ(std::count(angles.observation.begin(), angles.observation.end(), '\n'), 1) << angles.observation;

    ResultView direction = ShowResult(*Working("1", "", { 0.0, 89.5, 100.0, 1.6 }));
    for (const std::string& t : { direction.distance, direction.distanceError, direction.elevation,
             direction.elevationError })
        EXPECT_EQ(t, "N/A");
    EXPECT_FALSE(direction.distanceRed);
    EXPECT_FALSE(direction.elevationRed);
    EXPECT_EQ(std::count(direction.observation.begin(), direction.observation.end(), '\n'), 2);
}

TEST_F(OrientationTest, ErrorsAtTheToleranceAreMarked)
{
    struct Case {
        int unit;
        double distanceError; // project unit
        double elevationError;
        bool distanceRed, elevationRed;
    };
    // 0.03 m distance tolerance; 100" over 100 m is 0.04848 m.
    const double at100 = 100.0 * std::tan(100.0 / 3600.0 * 3.1415926535898 / 180.0);
    // The angular limit becomes a height through the sight's length: 103" over 100 m is 0.04994 m.
    // It lies above the limit for 100", 0.04848 m, and below the one for 110", 0.05333 m.
    const double at103 = 100.0 * std::tan(103.0 / 3600.0 * 3.1415926535898 / 180.0);
    // A distance error equal to the limit already counts, and the sign does not matter. The
    // elevation case at 100" lies a hair above its limit so that rounding cannot decide it. In
    // feet the 0.03 m limit is 0.0984, so 0.1 is marked and 0.09 is not.
    const Case cases[] = {
        { CUnitsSettings::kUnitMetre, 0.03, 0.0, true, false },
        { CUnitsSettings::kUnitMetre, -0.03, 0.0, true, false },
        { CUnitsSettings::kUnitMetre, 0.0299, 0.0, false, false },
        { CUnitsSettings::kUnitMetre, 0.0, at100 * 1.0000001, false, true },
        { CUnitsSettings::kUnitMetre, 0.0, -at103, false, true },
        { CUnitsSettings::kUnitFoot, 0.1, 0.0, true, false },
        { CUnitsSettings::kUnitFoot, 0.09, 0.0, false, false },
    };
    // Index 6 holds the distance limit in metres and index 5 the angle limit in seconds; the value
    // is passed first.
    instrument->SetMeasureLimit(0.03, 6);
    for (const Case& c : cases) {
        instrument->SetMeasureLimit(100.0, 5);
        units->SetDistanceUnits(c.unit, 0);
        // The record is a copy whose errors are overwritten, so the limits are tested without
        // readings that would produce such errors. The 100 m distance in it sets the height limit.
        OrientationRecord w = *Working("1", "2", { 0.0, 90.0, 100.0, 1.5 });
        w.distanceError = c.distanceError;
        w.elevationError = c.elevationError;
        ResultView view = ShowResult(w);
        EXPECT_EQ(view.distanceRed, c.distanceRed) << c.distanceError;
        EXPECT_EQ(view.elevationRed, c.elevationRed) << c.elevationError;
    }
    // 103" is not marked against 110".
    units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    instrument->SetMeasureLimit(110.0, 5);
    OrientationRecord w = *Working("1", "2", { 0.0, 90.0, 100.0, 1.5 });
    w.elevationError = at103;
    EXPECT_FALSE(ShowResult(w).elevationRed);
}

// The result opens with the focus on Accept: Enter accepts the backsight
// ("Observe Again" had the focus, so Enter threw the reading away).
TEST_F(OrientationTest, EnterOnTheResultAccepts)
{
    COrientResultDlg dialog(nullptr);
    dialog.SetOrientation(*Working("1", "2", { 0.0, 89.5, 100.02, 1.6 }));
    // The flag is shared with the step by value, so it stays valid for as long as the step is
    // kept.
    auto onAccept = std::make_shared<bool>(false);
    RunSteps({ [onAccept] {
                  COrientResultDlg* d = ActiveDialog<COrientResultDlg>();
                  ASSERT_NE(d, nullptr);
                  *onAccept = ::GetFocus() == d->GetButton1()->GetSafeHwnd();
                  UiKeyPress(VK_RETURN);
              },
        [] {
            // If Enter has not closed the dialog, this step cancels it. The test then fails on the
            // return value instead of waiting for ever in DoModal.
            if (COrientResultDlg* d = ActiveDialog<COrientResultDlg>())
                d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        } });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(*onAccept);
}

TEST_F(OrientationTest, ResultPlateListAndReciprocation)
{
    // A model without a set-angle command: "Do Not Modify", disabled, the
    // observed reading as the plate value.
    OrientationRecord w = *Working("1", "2", { 12.5, 90.0, 100.0, 1.5 });
    w.plateMode = 0;
    w.reciprocationPossible = 1;
    w.reciprocate = 1;
    // The record asks for reciprocation and allows it, so this setting is the only thing that can
    // switch it off.
    setup->SetTraverseReciprocate(0);
    OrientationRecord back;
    int result = 0;
    ResultView view = ShowResult(w, &result, &back);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(view.plateItems, 3);
    EXPECT_FALSE(view.plateEnabled);
    // The record went in with mode 0, which would set the plate. Accepting has to return 2, as the
    // list is disabled and the plate cannot be set.
    EXPECT_EQ(back.plateMode, 2);
    EXPECT_EQ(view.plate, std::string(units->FormatAngle(12.5, 1, 0, 0, -1)));
    // Reciprocation off in the settings: disabled and returned as 0.
    EXPECT_FALSE(view.reciprocateEnabled);
    EXPECT_EQ(back.reciprocate, 0);

    // The same record is shown again, still asking for reciprocation because the first dialog
    // worked on a copy. With the setting on, the choice passes through unchanged.
    setup->SetTraverseReciprocate(1);
    view = ShowResult(w, &result, &back);
    EXPECT_TRUE(view.reciprocateEnabled);
    EXPECT_EQ(back.reciprocate, 1);
}

// ---- the setup dialog ----

class OrientSetupDialogTest : public OrientationTest {
protected:
    // Kind 0 is a backsight by point and kind 1 by direction. The azimuth of 30 is a starting
    // value that a backsight by point replaces with the calculated one. The window is modeless, so
    // a test works its controls directly. The fixture owns the dialog, and opening another
    // destroys the one before.
    COrientSetupDlg* Open(int kind, const char* station, const char* backsight)
    {
        OrientationRecord r;
        r.backsightKind = kind;
        r.setup.Clear();
        r.setup.SetStationPoint(station);
        r.setup.SetBacksightPoint(backsight);
        r.setup.SetBacksightAzimuth(30.0);
        r.setup.SetInstrumentHeight(1.5);
        dialog = std::make_unique<COrientSetupDlg>(nullptr);
        dialog->SetOrientation(r);
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        return dialog.get();
    }
    std::string Text(UINT id)
    {
        CString t;
        dialog->GetDlgItemText(id, t);
        return std::string(t);
    }
    void TypeInto(UINT id, const char* text)
    {
        CWnd* box = dialog->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText(text);
        // The dialog takes a typed value when its box loses the focus, so the focus moves on to
        // another box. The instrument height box serves for that, except when it is the one being
        // typed into.
        dialog->GetDlgItem(COrientSetupDlg::IdInstrumentHeight == id ? COrientSetupDlg::IdOccupyPoint
                                                                      : COrientSetupDlg::IdInstrumentHeight)
            ->SetFocus();
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture is torn down, so that it does not outlive what
        // it was opened on.
        dialog.reset();
        OrientationTest::TearDown();
    }
    std::unique_ptr<COrientSetupDlg> dialog;
};

TEST_F(OrientSetupDialogTest, AnUnknownOccupyPointIsRefusedAndTheOldOneRestored)
{
    Open(0, "1", "2");
    EXPECT_EQ(Text(COrientSetupDlg::IdOccupyPoint), "1");
    EXPECT_EQ(Text(COrientSetupDlg::IdBacksightDistance), std::string(units->FormatDistance(100.0, 0, 0, 0, -1)));
    TypeInto(COrientSetupDlg::IdOccupyPoint, "99");
    // Exactly one message is expected, and the box must return to the old point so that it agrees
    // with the record again.
    ASSERT_EQ(Boxes(), std::vector<std::string> { "Invalid occupy point entered." });
    EXPECT_EQ(Text(COrientSetupDlg::IdOccupyPoint), "1");
    // An emptied box keeps the point.
    TypeInto(COrientSetupDlg::IdOccupyPoint, "");
    EXPECT_EQ(Text(COrientSetupDlg::IdOccupyPoint), "1");
    EXPECT_STREQ(dialog->GetOrientation().setup.GetStationPoint()->GetName(), "1");
}

TEST_F(OrientSetupDialogTest, SwitchingToADirectionForgetsTheBacksightPoint)
{
    Open(0, "1", "2");
    dialog->GetDlgItem(COrientSetupDlg::IdBacksightDirectionRadio)->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    // The point is dropped as soon as the direction is chosen. Switching back does not revive it:
    // the box is empty and accepting is refused with the dialog still open.
    EXPECT_EQ(dialog->GetOrientation().setup.GetBacksightPoint(), nullptr);
    dialog->GetDlgItem(COrientSetupDlg::IdBacksightPointRadio)->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(COrientSetupDlg::IdBacksightPoint), "");
    dialog->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    EXPECT_EQ(Boxes(), std::vector<std::string> { "The backsight point is required." });
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

TEST_F(OrientSetupDialogTest, WithNeitherPointOnlyTheBacksightIsReported)
{
    Open(0, "", "");
    dialog->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    // Both points are missing, but the check stops at the first one, the backsight.
    EXPECT_EQ(Boxes(), std::vector<std::string> { "The backsight point is required." });
    // By direction no backsight point is needed, so the same empty boxes now lead to the message
    // about the station.
    Open(1, "", "");
    scripted.shown.clear();
    dialog->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    EXPECT_EQ(Boxes(), std::vector<std::string> { "The point which the total station occupies is required." });
}

TEST_F(OrientSetupDialogTest, AStationCannotBacksightItself)
{
    Open(0, "1", "1");
    dialog->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    EXPECT_EQ(Boxes(), std::vector<std::string> { "The backsight point must differ from the occupied point." });
    // The refusal leaves the window open, so the points can be corrected.
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
}

TEST_F(OrientationTest, AnUnreadableBacksightShowsNoResultAndChangesNothing)
{
    ScriptedResultManager manager;
    manager.Orientation(3, nullptr, nullptr, nullptr, nullptr);
    OrientationRecord* w = manager.GetWorkingOrientation();
    w->setup.SetStationPoint("1");
    w->setup.SetBacksightPoint("2");
    w->backsightKind = 0;
    // One reading lacks a usable horizontal angle and the other a zenith angle. Each must end in
    // one message before the result stage, which is why the manager has no scripted answers, and
    // the current setup stays without a station.
    for (const cogo_obs_rec& o : { cogo_obs_rec { std::nan(""), 90.0, 100.0, 1.5 },
             cogo_obs_rec { 0.0, kNone, 100.0, 1.5 } }) {
        scripted.shown.clear();
        manager.Orientation(4, nullptr, &o, nullptr, nullptr);
        EXPECT_EQ(scripted.shown.size(), 1u);
        EXPECT_TRUE(manager.shownPlateModes.empty());
        EXPECT_EQ(manager.GetCurrentSetup()->GetStationPoint(), nullptr);
    }
}

TEST_F(OrientSetupDialogTest, ATypedDirectionIsOverwrittenWhileTheBacksightIsAPoint)
{
    Open(0, "1", "2");
    TypeInto(COrientSetupDlg::IdBacksightDirection, "123");
    // Point 2 is due north of point 1, so the direction returns to 0 in the box and in the record;
    // with a backsight point the azimuth always follows from the coordinates.
    EXPECT_EQ(Text(COrientSetupDlg::IdBacksightDirection), std::string(units->FormatAngle(0.0, 1, 0, 0, -1)));
    EXPECT_NEAR(dialog->GetOrientation().setup.GetBacksightAzimuth(), 0.0, 1e-9);
}

// Each unit setting a crew uses, with state-plane coordinates: the setup
// dialog shows the backsight direction by the direction type and takes a
// typed one back as the same north azimuth, opening and leaving its boxes
// unedited changes nothing, and an applied orientation reduces a shot to
// the point worked by hand: azimuth = backsight azimuth + (HA - backsight
// circle), N = N0 + s SD sin ZA cos az, E = E0 + s SD sin ZA sin az.
TEST_F(OrientSetupDialogTest, EveryUnitSettingOrientsAndReducesByTheNorthAzimuth)
{
    app->SetInstrumentType(3);
    instrument->SetEarthCurvature(1);
    struct Case {
        const char* name;
        int length, angle, direction;
        double scale;
        double backsightNorth, backsightEast; // from the station
        const char* typedDirection; // a direction of 45 degrees as the crew types it
        double circleAtBacksight, shotCircle, slope; // degrees, project length
    };
    // In gons 50 is 45 degrees, and 250 is 225 degrees from south, again 45 from north. In the
    // first two cases the backsight azimuth is 36.87 and the shot goes to 126.87, which is 6 south
    // and 8 east over 10 feet.
    const Case cases[] = {
        { "US survey feet, gons, north azimuth", CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitGons, 0,
            1.0, 80.0, 60.0, "50", 0.0, 90.0, 10.0 },
        { "US survey feet, gons, south azimuth", CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitGons, 1,
            1.0, 80.0, 60.0, "250", 0.0, 90.0, 10.0 },
        { "international feet, DMS, south azimuth, scale 0.99994", CUnitsSettings::kUnitFoot,
            CUnitsSettings::kUnitDegMinSec, 1, 0.99994, 70.710678, 70.710678, "225 00 00", 0.0, 90.0,
            100.01 },
        { "international feet, DMS, bearings", CUnitsSettings::kUnitFoot, CUnitsSettings::kUnitDegMinSec, 2,
            1.0, -30.0, 40.0, "n45e", 12.5, 200.0, 250.0 },
    };
    const double north0 = 2000000.123, east0 = 6000000.456;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points of their own in each round: 10 and 11, then 20 and 21, ...
        ++round;
        const std::string station = std::to_string(10 * round), backsight = std::to_string(10 * round + 1);
        units->SetDistanceUnits(c.length, 0);
        units->SetAngleUnit(c.angle, 0);
        units->SetDirectionType(c.direction, 0);
        cogo_set_scale_factor_option(1);
        cogo_set_scale_factor(c.scale);
        Store(Point(station.c_str(), north0, east0, 100.0, "CP"), 7);
        Store(Point(backsight.c_str(), north0 + c.backsightNorth, east0 + c.backsightEast, 100.0, "CP"), 7);
        double backsightAzimuth = std::atan2(c.backsightEast, c.backsightNorth) * 180.0 / M_PI;
        if (backsightAzimuth < 0.0)
            backsightAzimuth += 360.0;
        // A south azimuth is the north azimuth turned by half a circle, so 36.87 is shown as
        // 216.87. For bearings the north azimuth is passed on as it is and the formatting does the
        // rest.
        const double shown = c.direction == 1 ? std::fmod(backsightAzimuth + 180.0, 360.0) : backsightAzimuth;

        // The dialog by point: the direction as the crew reads it.
        Open(0, station.c_str(), backsight.c_str());
        EXPECT_EQ(
            Text(COrientSetupDlg::IdBacksightDirection), std::string(units->FormatAngle(shown, 1, 0, 0, -1)));
        EXPECT_NEAR(dialog->GetOrientation().setup.GetBacksightAzimuth(), backsightAzimuth, 1e-9);

        // By direction: a typed 45 degrees is stored as 45 from north, and
        // boxes entered and left unedited change nothing stored.
        Open(1, station.c_str(), "");
        TypeInto(COrientSetupDlg::IdBacksightDirection, c.typedDirection);
        EXPECT_NEAR(dialog->GetOrientation().setup.GetBacksightAzimuth(), 45.0, 1e-9);
        const double height = dialog->GetOrientation().setup.GetInstrumentHeight();
        // The order makes the focus enter and leave both the direction and the height box without
        // typing. The stored values must match to the last digit, so a value reread from its
        // rounded text would show up.
        for (UINT id : { COrientSetupDlg::IdBacksightDirection, COrientSetupDlg::IdInstrumentHeight,
                 COrientSetupDlg::IdBacksightDirection, COrientSetupDlg::IdOccupyPoint }) {
            dialog->GetDlgItem(id)->SetFocus();
            UiPumpUntilIdle();
        }
        EXPECT_DOUBLE_EQ(dialog->GetOrientation().setup.GetBacksightAzimuth(), 45.0);
        EXPECT_DOUBLE_EQ(dialog->GetOrientation().setup.GetInstrumentHeight(), height);
        dialog.reset();

        // Applied with the plate left as it reads; then one shot.
        OrientationRecord* w
            = Working(station.c_str(), backsight.c_str(), { c.circleAtBacksight, 90.0, cogo_no_value, 1.6 });
        // With the circle left as it reads, the backsight reading stays part of every later
        // reduction. In the last case the shot runs at 126.87 + 200 - 12.5 = 314.37.
        w->plateMode = 2;
        scripted.answers = { IDNO };
        ASSERT_EQ(setup->ApplyOrientation(), 1);
        EXPECT_NEAR(setup->GetCurrentSetup()->GetBacksightAzimuth(), backsightAzimuth, 1e-9);
        cogo_point_rec shot = Point("12", kNone, kNone, kNone);
        ASSERT_EQ(instrument->ComputeObservedPoint(c.shotCircle, 90.0, c.slope, 1.6, &shot, 0, nullptr), 1);
        const double azimuth = (backsightAzimuth + c.shotCircle - c.circleAtBacksight) * M_PI / 180.0;
        // The slope is level, so only the scale factor shortens it: in the third case 100.01 x
        // 0.99994 = 100.004, split evenly between south and east at azimuth 135.
        EXPECT_NEAR(shot.north, north0 + c.scale * c.slope * std::cos(azimuth), 0.001);
        EXPECT_NEAR(shot.east, east0 + c.scale * c.slope * std::sin(azimuth), 0.001);
        // Drops the scale factor of this round, which is a setting shared by all cogo
        // calculations.
        cogo_point_reset_settings();
    }
}

// ---- the plate setting on an instrument that can set its circle ----

class PlateSettingTest : public OrientationTest {
protected:
    void SetUp() override
    {
        OrientationTest::SetUp();
        app->SetInstrumentType(2);
        instrument->SetShowWaitWindows(0);
    }
    void TearDown() override
    {
        // Disconnecting comes first, while the base fixture is still set up and the fake device, a
        // member, still exists.
        instrument->Disconnect();
        OrientationTest::TearDown();
    }
    // A GSI instrument reading 123 45'30" whenever it is asked (none:
    // every angle request refused).
    void Connect(FakeSerialDevice& device, bool readsAngles)
    {
        // The instrument is tied to the fake device and the answers are laid down before
        // connecting, since connecting already exchanges requests with it.
        t2test::AimAt(*instrument, device, 0x10002);
        device.Answer("CONF/151\r\n", "0151/0001\r");
        device.Answer("GET/I/WI13\r\n", "*13....+00000000TCRp1203\r");
        device.Answer("GET/I/WI61\r\n", "*61..14+0000000000000300\r");
        if (readsAngles) {
            device.Answer("GET/M/WI21\r\n", "*21.324+0000000012345300\r");
            device.Answer("GET/M/WI22\r\n", "*22.324+0000000009030000\r");
        }
        // When the angle answers are left out, a request for an angle ends in this refusal.
        device.Answer("\n", "?\r");
        // Connecting a model with a tilt sensor shows the level dialog.
        RunSteps({ [] {
            if (CT2LevelDlg* level = ActiveDialog<CT2LevelDlg>())
                level->EndDialog(IDOK);
        } });
        ASSERT_EQ(instrument->Connect(), 1);
    }
    FakeSerialDevice fake;
};

TEST_F(PlateSettingTest, ThePlateIsSetOnlyFromAStableReading)
{
    const CString rawPath = UseRawFile("plate.raw");
    Connect(fake, true);
    const double reading = 123.0 + 45.0 / 60.0 + 30.0 / 3600.0;
    struct Case {
        double observed; // the backsight reading the orientation holds
        int plateMode;
        const char* sent; // "" nothing
        const char* message; // "" applied
        double stored;
    };
    // Mode 0 turns the circle to the backsight azimuth, mode 1 to zero, and mode 2 sends nothing
    // and keeps the reading. The current reading may differ from the observed one by less than
    // 0.02 degrees: 0.019 is accepted, 0.0200001 is refused on either side.
    const Case cases[] = {
        { reading, 0, "PUT/21...3+04500000 \r\n", "", 45.0 },
        { reading + 0.019, 1, "PUT/21...3+00000000 \r\n", "", 0.0 },
        { reading, 2, "", "", reading },
        // Moved 0.02 degrees either way: not stable.
        { reading + 0.0200001, 0, "", "The instrument was not stable while adjusting the plate. Please re-observe.", 0 },
        { reading - 0.0200001, 0, "", "The instrument was not stable while adjusting the plate. Please re-observe.", 0 },
    };
    for (const Case& c : cases) {
        OrientationRecord* w = Working("1", "", { c.observed, 90.0, kNone, 1.5 });
        w->setup.SetBacksightAzimuth(45.0);
        w->plateMode = c.plateMode;
        // Each round starts from an empty setup and an instrument height of 9.0 that no case uses,
        // so a refused orientation can be seen to have touched neither.
        setup->GetCurrentSetup()->Clear();
        instrument->SetObservation(9.0, 4);
        scripted.shown.clear();
        const std::string rawBefore = Content(rawPath);
        // The fake keeps everything it has received, the connecting included; only what follows
        // this length belongs to the round.
        const size_t sentBefore = fake.Received().size();
        const int applied = setup->ApplyOrientation();
        const std::string sent = fake.Received().substr(sentBefore);
        EXPECT_EQ(sent.find("PUT/21") != std::string::npos, *c.sent != '\0') << t2test::Printable(sent);
        if (*c.sent != '\0') {
            EXPECT_NE(sent.find(c.sent), std::string::npos) << t2test::Printable(sent);
        }
        if (*c.message == '\0') {
            EXPECT_EQ(applied, 1);
            EXPECT_TRUE(scripted.shown.empty());
            // The setup must hold the circle as it reads after the setting, 45 or 0, not the
            // reading observed before it.
            EXPECT_NEAR(setup->GetCurrentSetup()->GetReferences().horizontal_angle, c.stored, 1e-9);
        } else {
            EXPECT_EQ(applied, 0);
            EXPECT_EQ(Boxes(), std::vector<std::string> { c.message });
            EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint(), nullptr);
            // A refusal must come before anything is written: no record in the raw file and no
            // instrument height passed on.
            EXPECT_EQ(Content(rawPath), rawBefore);
            EXPECT_DOUBLE_EQ(instrument->GetObservation(4), 9.0);
        }
    }
}

TEST_F(PlateSettingTest, AnUnreadablePlateChangesNothing)
{
    const CString rawPath = UseRawFile("plate2.raw");
    Connect(fake, false);
    OrientationRecord* w = Working("1", "2", { 0.0, 90.0, 100.0, 1.5 });
    w->plateMode = 0;
    const std::string rawBefore = Content(rawPath);
    // The refused reads' waits pass at once.
    ManualClock clock;
    clock.SetSkipWaits(true);
    // Setting the plate needs a fresh reading to compare with the backsight. When none can be had,
    // the orientation is refused and nothing is taken from the record.
    EXPECT_EQ(setup->ApplyOrientation(), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string> { "A problem was encountered was trying to confirm the backsight "
                                                  "plate reading. Please re-observe." });
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint(), nullptr);
    EXPECT_EQ(Content(rawPath), rawBefore);
}

TEST_F(PlateSettingTest, StartingProposesTheNextTraverseStation)
{
    // The current setup stands on 1 looking at 2; the last leg went 1 to 4.
    Store(Point("4", 5050.0, 1050.0, 100.0, "TR"), 1);
    Connect(fake, true);
    CT2Setup* current = setup->GetCurrentSetup();
    current->Clear();
    current->SetStationPoint("1");
    current->SetBacksightPoint("2");
    current->SetBacksightAzimuth(0.0);
    // The current station is also where the last leg began, which marks the crew as ready to move
    // up: the leg's foresight 4 becomes the proposed station and 1 the backsight.
    std::strcpy(job->traverse.last_occupied.id, "1");
    std::strcpy(job->traverse.last_foresight.id, "4");
    setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(setup->GetOrientSetupDlg(), nullptr);
    OrientationRecord proposed = setup->GetOrientSetupDlg()->GetOrientation();
    EXPECT_EQ(proposed.backsightKind, 0);
    EXPECT_STREQ(proposed.setup.GetStationPoint()->GetName(), "4");
    EXPECT_STREQ(proposed.setup.GetBacksightPoint()->GetName(), "1");
    // Case matters for the move-up.
    std::strcpy(job->traverse.last_occupied.id, "a1");
    Store(Point("a1", 5010.0, 1010.0, 100.0, "TR"), 1);
    current->SetStationPoint("a1");
    // With equal IDs this start may move up again. The next one finds "A1" against the station
    // "a1", treats them as different points and proposes the current station itself.
    setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    std::strcpy(job->traverse.last_occupied.id, "A1");
    setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(setup->GetOrientSetupDlg()->GetOrientation().setup.GetStationPoint()->GetName(), "a1");
    setup->Orientation(3, nullptr, nullptr, nullptr, nullptr);
    // Step 3 closes the setup dialog and lets go of it, so a null pointer is expected here.
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);
}

} // namespace kw_orientation_test
using namespace kw_orientation_test;
