// The crew's checks during the day: the backsight re-observed, a known point
// measured again, the station's elevation carried from a benchmark, and the
// instrument moved to a point just stored.
#include "MeasureTestSupport.h"

#include "measure/CDlgCheckBs.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgShootBm.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/OrientationRecord.h"
#include "totalstation/CT2DialogBar.h"
#include "platform/base/PathUtil.h"
#include "platform/win/tests/ModalSteps.h"
#include "ui/tests/DialogDriving.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <cmath>

namespace kw_check_flows_test {

// Every test starts with the instrument set up on point 1, point 2 as the backsight, and a raw
// file of its own. Results are checked mainly by the lines a flow adds to that file, counted from
// `start`.
class CheckFlows : public MeasureFixture, protected DialogDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        rawPath = UseRawFile("checks.raw");
        SetUpStation();
        // Counted last, so that the records the setup itself wrote are not taken for those of the
        // flow under test.
        start = Lines(rawPath).size();
    }
    // Reads the file again at each call, so it sees what has been written by then. The smaller of
    // the two counts keeps the range valid if the file has fewer lines than `start`: the result is
    // then empty.
    std::vector<std::string> NewLines() const
    {
        std::vector<std::string> lines = Lines(rawPath);
        return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(start, lines.size())), lines.end());
    }
    // Keeps only the note lines and drops their "--", so an index into the result counts notes and
    // skips other records: "--Backsight Check" comes out as "Backsight Check".
    std::vector<std::string> Notes() const
    {
        std::vector<std::string> notes;
        for (const std::string& line : NewLines())
            if (line.rfind("--", 0) == 0)
                notes.push_back(line.substr(2));
        return notes;
    }
    // Expected values go through the project's own formatting, so the comparisons hold whatever
    // unit and precision are set.
    CString Angle(double degrees) const { return units->FormatAngle(degrees, 0, 0, 0, -1); }
    CString Distance(double value) const { return units->FormatDistance(value, 0, 0, 0, -1); }
    static CString Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text;
    }

    CString rawPath;
    // Lines of the raw file already dealt with. Tests that loop over cases move it on after each
    // one.
    size_t start = 0;
};

// ---- check backsight --------------------------------------------------------------------------

TEST_F(CheckFlows, BacksightErrorWrapsThroughNorthAndDistancesNeedBothSides)
{
    struct Case {
        const char* what;
        cogo_obs_rec observation;
        bool azimuthOnly;
        bool distanceShown;
        bool pointDistanceShown;
    };
    // Ten seconds of arc in degrees. The setup reads 0°00'10" and the check 359°59'50", so the two
    // lie on either side of north.
    const double setupAngle = 10.0 / 3600.0;
    const Case cases[] = {
        { "through north", { 360.0 - 10.0 / 3600.0, 89.5, 100.0, 1.5 }, false, true, true },
        { "no distance", { 360.0 - 10.0 / 3600.0, 89.5, cogo_no_value, 1.5 }, false, false, true },
        { "azimuth only", { 360.0 - 10.0 / 3600.0, 89.5, 100.0, 1.5 }, true, true, false },
        // Read in face 2: compared in its face-one form, never half a
        // circle out.
        { "face 2", { 180.0 - 10.0 / 3600.0, 270.5, 100.0, 1.5 }, false, true, true },
    };
    for (const Case& c : cases) {
        CT2Setup* current = setup->GetCurrentSetup();
        current->SetReferences({ setupAngle, 89.5, 100.0, 1.5 });
        // An empty ID leaves the setup without a backsight point, so there is no calculated
        // distance to compare with.
        current->SetBacksightPoint(c.azimuthOnly ? "" : "2");
        // A copy, because the cases are const and SetObservation takes a pointer it could write
        // through.
        cogo_obs_rec o = c.observation;
        CDlgCheckBs dialog;
        dialog.SetObservation(&o);
        CString texts[6];
        // The texts are copied while the dialog is up, since its controls are gone once DoModal
        // returns.
        RunSteps({ [&texts] {
            auto* d = ActiveDialog<CDlgCheckBs>();
            ASSERT_NE(d, nullptr);
            const UINT ids[] = { CDlgCheckBs::IdSetupAngle, CDlgCheckBs::IdMeasuredAngle, CDlgCheckBs::IdAngleError,
                CDlgCheckBs::IdCalculatedDistance, CDlgCheckBs::IdMeasuredDistance, CDlgCheckBs::IdDistanceError };
            for (int i = 0; i < 6; ++i)
                texts[i] = Text(d, ids[i]);
            d->GetButton2()->SendMessage(BM_CLICK);
        } });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
        // The angle error is measured minus setup, brought near zero: 359°59'50" less 0°00'10" is
        // 359°59'40", which must show as -20". The face 2 reading of 179°59'50" is first turned by
        // half a circle and gives the same.
        EXPECT_EQ(texts[2], Angle(-20.0 / 3600.0)) << c.what;
        EXPECT_NE(texts[2], Angle(360.0 - 20.0 / 3600.0)) << c.what;
        // The dialog shows the horizontal distance, not the slope: 100 at zenith 89.5 is about
        // 99.996.
        const double measured = c.distanceShown ? cogo_obs_horizontal_distance(&o) : 0.0;
        EXPECT_EQ(texts[3], c.pointDistanceShown ? Distance(100.0) : CString("N/A")) << c.what;
        EXPECT_EQ(texts[4], c.distanceShown ? Distance(measured) : CString("N/A")) << c.what;
        // Calculated minus measured, about 0.004 here, so its sign runs the other way from the
        // angle error's. It needs both distances.
        EXPECT_EQ(texts[5], c.distanceShown && c.pointDistanceShown ? Distance(100.0 - measured) : CString("N/A"))
            << c.what;
        // Closing without an update writes the one block, "Not Updated".
        const std::vector<std::string> notes = Notes();
        // The count is exact, so a second block written on closing would fail here.
        ASSERT_EQ(notes.size(), 9u) << c.what;
        EXPECT_EQ(notes[0], "Backsight Check");
        EXPECT_EQ(notes[2], "  Backsight State:     Not Updated");
        EXPECT_EQ(notes[1].find(" SD ") != std::string::npos, c.distanceShown) << notes[1];
        // The next case must find only its own block.
        start = Lines(rawPath).size();
    }
}

// The dialog opens with the focus on Close: Enter closes it and leaves the
// setup's backsight as it was ("Update Backsight" took the focus, so Enter
// replaced the backsight reading with the check's).
TEST_F(CheckFlows, EnterOnOpeningClosesWithoutUpdatingTheBacksight)
{
    // The setup reads 0.01 and the check 180.05 in face 2, which is 0.05 in face 1. An unwanted
    // update would therefore show in the angle tested at the end.
    setup->GetCurrentSetup()->SetReferences({ 0.01, 89.5, 100.0, 1.5 });
    cogo_obs_rec o { 180.05, 270.5, 100.0, 1.5 };
    CDlgCheckBs dialog;
    dialog.SetObservation(&o);
    // The steps share ownership of the flags, so a step that is still waiting when the dialog
    // closes does not refer to a local variable that has gone.
    auto focusOnClose = std::make_shared<bool>(false);
    auto stillOpen = std::make_shared<bool>(false);
    RunSteps({ [focusOnClose] {
                  auto* d = ActiveDialog<CDlgCheckBs>();
                  ASSERT_NE(d, nullptr);
                  *focusOnClose = ::GetFocus() == d->GetButton2()->GetSafeHwnd();
                  UiKeyPress(VK_RETURN);
              },
        [stillOpen] {
            // If Enter did not close the dialog this step does, so that DoModal returns and the
            // test can report it.
            if (auto* d = ActiveDialog<CDlgCheckBs>()) {
                *stillOpen = true;
                d->GetButton2()->SendMessage(BM_CLICK);
            }
        } });
    dialog.DoModal();
    EXPECT_TRUE(*focusOnClose);
    EXPECT_FALSE(*stillOpen);
    EXPECT_NEAR(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 0.01, 1e-9);
    const std::vector<std::string> notes = Notes();
    // Guards the index below: reading past the end of the vector would be undefined.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[2], "  Backsight State:     Not Updated");
}

TEST_F(CheckFlows, UpdateBacksightKeepsTheFaceOneFormAndWritesTheSetupBeforeOneNoteBlock)
{
    // Face 2: circle 180 + 0.01, zenith 270.5: face 1 reads 0.01 and 89.5.
    cogo_obs_rec o { 180.01, 270.5, 100.0, 1.5 };
    // Updates directly, without the dialog, so the records and notes come from the update alone.
    UpdateBacksight(o, true);
    const cogo_obs_rec kept = setup->GetCurrentSetup()->GetReferences();
    EXPECT_NEAR(kept.horizontal_angle, 0.01, 1e-9);
    EXPECT_NEAR(kept.zenith_angle, 89.5, 1e-9);
    EXPECT_DOUBLE_EQ(kept.slope_distance, 100.0);

    const std::vector<std::string> lines = NewLines();
    // Gives the index of the first line with the prefix, or the number of lines when there is
    // none. That is why each result is compared with the size before the order is tested.
    auto at = [&lines](const std::string& prefix) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; })
            - lines.begin();
    };
    const long occupy = at("OC,");
    const long note = at("--Backsight Check");
    ASSERT_LT(occupy, static_cast<long>(lines.size())) << "the setup records";
    ASSERT_LT(note, static_cast<long>(lines.size()));
    // The setup's records have to come first in the file, with the note about the update after
    // them.
    EXPECT_LT(occupy, note);
    const std::vector<std::string> notes = Notes();
    ASSERT_EQ(notes.size(), 9u);
    EXPECT_EQ(notes[2], "  Backsight State:     Updated");

    // A side shot afterwards lands where a face-1 backsight puts it: due
    // north of the station for a reading of 0.01 on the new circle.
    cogo_point_rec shot {};
    // 50 on a level sight due north of N 5000 E 1000 gives N 5050. Had the face 2 reading of
    // 180.01 been kept as the reference, the same shot would land half a circle round, at N 4950.
    ASSERT_EQ(instrument->ComputeObservedPoint(0.01, 90.0, 50.0, 1.5, &shot, 0, nullptr), 1);
    EXPECT_NEAR(shot.north, 5050.0, 0.001);
    EXPECT_NEAR(shot.east, 1000.0, 0.001);
}

TEST_F(CheckFlows, CheckBacksightWithoutASetupSaysSoAndWaitsForNothing)
{
    // A cleared setup has no station point, which is the state the message is about.
    setup->GetCurrentSetup()->Clear();
    EXPECT_EQ(setup->CheckBacksight(), 0);
    // back() on an empty list is undefined, so the test stops here when no message was shown.
    ASSERT_FALSE(scripted.shown.empty());
    EXPECT_EQ(scripted.shown.back().text,
        CString("Unable to check backsight because the instrument does not occupy a point."));
    EXPECT_TRUE(NewLines().empty());
}

// ---- check point ------------------------------------------------------------------------------

TEST_F(CheckFlows, CheckPointDeltasAreKnownMinusMeasuredInTheUsersAxisOrder)
{
    struct Case {
        const char* what;
        int eastFirst;
        double knownElevation;
        bool withObservation;
    };
    // The three cases cover both axis orders, both ways of passing the shot, and a known point
    // without an elevation.
    const Case cases[] = {
        { "north first, total station", 0, 100.0, true },
        { "east first, GNSS", 1, 100.0, false },
        { "no known elevation", 0, cogo_no_value, false },
    };
    for (const Case& c : cases) {
        // 2 puts easting first, 1 northing.
        units->SetCoordinateOrder(c.eastFirst ? 2 : 1);
        // Known minus measured is 0.010 in northing, -0.020 in easting and -0.005 in elevation.
        // The horizontal delta is the hypotenuse of the first two, about 0.022, and has no sign.
        cogo_point_rec known = Point("77", 1000.0, 500.0, c.knownElevation, "CHK");
        cogo_point_rec measured = Point("", 999.990, 500.020, 100.005);
        // The observation the instrument on 1 (N 5000 E 1000, HI 1.5) reads
        // to the measured position.
        cogo_point_rec station = Point("1", 5000.0, 1000.0, 100.0);
        cogo_obs_rec o {};
        // Works back from the measured position to the reading that leads to it, with instrument
        // and target both at 1.5. The case with an observation must then give the same deltas as
        // those with a point.
        cogo_observation_to_point(&o, 0.0, 0.0, &station, 1.5, 1.5, &measured);
        CDlgCheckShot dialog(setup);
        CString deltas[4], label;
        RunSteps({ [&] {
            auto* d = ActiveDialog<CDlgCheckShot>();
            ASSERT_NE(d, nullptr);
            const UINT ids[] = { CDlgCheckShot::IdDelta1, CDlgCheckShot::IdDelta2, CDlgCheckShot::IdDelta3,
                CDlgCheckShot::IdDeltaHorizontal };
            for (int i = 0; i < 4; ++i)
                deltas[i] = Text(d, ids[i]);
            label = Text(d, CDlgCheckShot::IdDeltaLabel1);
            d->GetButton1()->SendMessage(BM_CLICK);
        } });
        // Exactly one of the two sources is passed and the other is null: the observation for a
        // total station, the measured point otherwise.
        ASSERT_EQ(dialog.RunCheck(&known, c.withObservation ? &o : nullptr, c.withObservation ? nullptr : &measured),
            IDOK)
            << c.what;
        const CString dN = Distance(0.010), dE = Distance(-0.020);
        EXPECT_EQ(deltas[0], c.eastFirst ? dE : dN) << c.what;
        EXPECT_EQ(deltas[1], c.eastFirst ? dN : dE) << c.what;
        // Without a known elevation there is nothing to subtract from, so "N/A" is shown instead
        // of a number worked from the no-value mark.
        EXPECT_EQ(deltas[2], cogo_is_valid(c.knownElevation) ? Distance(-0.005) : CString("N/A")) << c.what;
        EXPECT_EQ(deltas[3], Distance(std::hypot(0.010, 0.020))) << c.what;
        EXPECT_EQ(label, CString(c.eastFirst ? "Delta Easting:" : "Delta Northing:")) << c.what;

        const std::vector<std::string> notes = Notes();
        // An observation adds one line, "Observed Values", to the nine others.
        ASSERT_EQ(notes.size(), c.withObservation ? 10u : 9u) << c.what;
        EXPECT_EQ(notes[0], "Check Point");
        EXPECT_EQ(notes[1], "  Check Point ID:           77");
        // The note follows the user's axis order as the dialog does, in both its label and its
        // value.
        EXPECT_EQ(notes[2],
            std::string("  Check Point d") + (c.eastFirst ? "Easting:     " : "Northing:    ")
                + (c.eastFirst ? dE : dN).c_str());
        const std::string elevationDelta = cogo_is_valid(c.knownElevation) ? Distance(-0.005).c_str() : "N/A";
        // Compares only the end of the line, so its label and spacing are left open. The line must
        // be at least as long as the value, or the start position would wrap round and substr
        // would throw.
        EXPECT_EQ(notes[4].substr(notes[4].size() - elevationDelta.size()), elevationDelta) << notes[4];
        EXPECT_EQ(notes[5], std::string("  Check Point dHorizontal:  ") + deltas[3].c_str());
        if (c.withObservation) {
            EXPECT_EQ(notes[6].rfind("  Observed Values:          HA ", 0), 0u) << notes[6];
        }
        start = Lines(rawPath).size();
    }
    // The last case already leaves 1 set; this keeps it so when cases are added or reordered.
    units->SetCoordinateOrder(1);
}

TEST_F(CheckFlows, CloseWritesTheSameNoteOnceAndStoresNothing)
{
    cogo_point_rec known = Point("77", 1000.0, 500.0, 100.0);
    cogo_point_rec measured = Point("", 999.990, 500.020, 100.005);
    CDlgCheckShot dialog(setup);
    RunSteps({ [] {
        auto* d = ActiveDialog<CDlgCheckShot>();
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    EXPECT_EQ(dialog.RunCheck(&known, nullptr, &measured), IDCANCEL);
    // Nine lines, as for any check without an observation: closing writes the same single block
    // that OK does.
    EXPECT_EQ(Notes().size(), 9u);
    // The station and the backsight use 1 and 2, so 3 is where a stored shot would be looked for.
    EXPECT_EQ(database->FindPoint("3"), nullptr);
}

TEST_F(CheckFlows, AClosedChooserLeavesTheCheckPointAlone)
{
    Store(Point("77", 1000.0, 500.0, 100.0));
    // The first argument decides whether the pick counts. With 2382 the point is taken; with 0 the
    // chooser was closed, and the point passed beside it is ignored.
    CSetupManager::OnCheckPointPicked(2382, database->FindPoint("77"));
    EXPECT_STREQ(setup->GetCheckPoint()->id, "77");
    CSetupManager::OnCheckPointPicked(0, database->FindPoint("1"));
    EXPECT_STREQ(setup->GetCheckPoint()->id, "77");
    // No observation ends the check without a dialog or a note.
    setup->CheckShot(static_cast<cogo_obs_rec*>(nullptr));
    EXPECT_TRUE(NewLines().empty());
}

// With the instrument tool bar and the map: what the crew sees of a flow.
class CheckFlowsOnTheBar : public CheckFlows {
protected:
    void SetUp() override
    {
        CheckFlows::SetUp();
        // The frame comes before the map, and the tool bar can be asked for only when the main
        // frame has one.
        bars = std::make_unique<BarFrame>(app.get(), 480, 300);
        map.Open(app.get());
        // Fetched from the main frame, which keeps it; the fixture only borrows the pointer.
        bar = app->GetMainFrame()->GetInstrumentToolbar();
        ASSERT_NE(bar, nullptr);
        // Two settings: the mode to come back to is the plain side shot.
        bar->SetMeasureMode(2);
        bar->SetMeasureMode(2);
    }
    void TearDown() override
    {
        // Taken down before the base fixture, since closing the map still needs the application.
        bars.reset();
        map.Close(app.get());
        CheckFlows::TearDown();
    }
    MapHarness map;
    std::unique_ptr<BarFrame> bars;
    CT2DialogBar* bar = nullptr;
};

TEST_F(CheckFlowsOnTheBar, AChooserClosedWithoutAPickKeepsTheMode)
{
    // Opening the chooser changes the tool bar to mode 9 until the callback comes, so both ways
    // out of the chooser are tested from that state.
    ASSERT_EQ(setup->PickCheckPoint(), 1);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 9) << "the point chooser is up";
    // No pick: the measure mode stays at 2, no prompt is left on the map and nothing is recorded.
    CSetupManager::OnCheckPointPicked(0, nullptr);
    EXPECT_EQ(bar->GetMeasureMode(), 2);
    EXPECT_NE(app->GetMainFrame()->GetToolbarMode(), 9);
    EXPECT_TRUE(map.view->GetHudText().IsEmpty());
    EXPECT_TRUE(NewLines().empty());
    // A pick measures the point in mode 23 under its prompt.
    ASSERT_EQ(setup->PickCheckPoint(), 1);
    CSetupManager::OnCheckPointPicked(2382, database->FindPoint("1"));
    EXPECT_EQ(bar->GetMeasureMode(), 23);
    EXPECT_EQ(map.view->GetHudText(), CString("Measure Point 1"));
}

TEST_F(CheckFlowsOnTheBar, CheckBacksightOnAnInstrumentThatCannotSearchPromptsAtOnce)
{
    // States what the test depends on: the instrument lacks searching, turning or both. The
    // question about a search is expected only of one that can do both.
    ASSERT_EQ(instrument->CanSearch() == 1 && instrument->CanTurn() == 1, false);
    // Cleared so that only messages from the check itself are counted.
    scripted.shown.clear();
    EXPECT_EQ(setup->CheckBacksight(), 1);
    EXPECT_TRUE(scripted.shown.empty()) << "no search question";
    EXPECT_EQ(map.view->GetHudText(), CString("Measure Backsight"));
    EXPECT_EQ(bar->GetMeasureMode(), 22);
    // The reading ends the wait: the prompt goes and the mode comes back.
    setup->ReviewBacksightCheck(nullptr);
    // A null observation ends the wait too, so the prompt and mode 22 must not outlast it.
    EXPECT_TRUE(map.view->GetHudText().IsEmpty());
    EXPECT_EQ(bar->GetMeasureMode(), 2);
}

// ---- benchmark --------------------------------------------------------------------------------

class Benchmark : public CheckFlows {
protected:
    // The station on a measured point (a control point cannot be changed).
    void SetUp() override
    {
        CheckFlows::SetUp();
        // Point 10 lies where point 1 does, at elevation 100, so the sights work out the same, but
        // its elevation can be replaced.
        Store(Point("10", 5000.0, 1000.0, 100.0), 6);
        setup->GetCurrentSetup()->SetStationPoint("10");
    }
    // A sight whose vertical difference is -2.345 (zenith and slope).
    static cogo_obs_rec Sight()
    {
        cogo_obs_rec o {};
        o.horizontal_angle = 45.0;
        o.slope_distance = 50.0;
        // Chosen so that slope times the cosine of the zenith is -2.345: the cosine is -0.0469 and
        // the zenith about 92.69 degrees. The target lies below the instrument, so the station
        // comes out higher than the benchmark.
        o.zenith_angle = std::acos(-2.345 / 50.0) * 180.0 / M_PI;
        o.target_height = 1.5;
        return o;
    }
};

// The elevation is carried backwards: benchmark plus target height, less the vertical difference,
// less instrument height. Here 100.000 + 1.5 + 2.345 - 1.600 = 102.245.
TEST_F(Benchmark, SetElevationCarriesTheBenchmarkToTheStationAndRecordsIt)
{
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    CString newText;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetMethod(), 1);
        Type(d, CDlgShootBm::IdElevation, "100.000");
        Type(d, CDlgShootBm::IdInstrumentHeight, "1.600");
        // Read before the button is pressed, so it shows that the result follows the typing and
        // does not wait for the store.
        newText = Text(d, CDlgShootBm::IdNewElevation);
        // No first: nothing happens and the dialog stays.
        scripted.answers.push_back(IDNO);
        d->GetButton1()->SendMessage(BM_CLICK);
        EXPECT_TRUE(NewLines().empty());
        // The answer is queued before the click, because SendMessage returns only when the
        // question has been answered.
        scripted.answers.push_back(IDYES);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    // Runs the dialog and returns when it closes, so the steps above have to be queued first.
    setup->ObserveBenchmark(&o);
    EXPECT_EQ(newText, Distance(102.245));
    CCgPoint* station = database->FindPoint("10");
    ASSERT_NE(station, nullptr);
    EXPECT_NEAR(station->GetZ(), 102.245, 1e-6);
    const std::vector<std::string> lines = NewLines();
    // One record each for the changed heights, the benchmark and the station's new elevation, in
    // that order.
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0].rfind("LS,HI1.600", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("RE,OP10,FE100.000,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("SP,PN10,", 0), 0u) << lines[2];
}

// An observed station's new elevation is written as the crew's edit, which
// a rebuild replays over the observed point with its role and survey type.
TEST_F(Benchmark, AnObservedStationsNewElevationIsRecordedAsAnEdit)
{
    CCgPoint* station = database->FindPoint("10");
    ASSERT_NE(station, nullptr);
    // The one difference from the test before: with this survey type the third record must be AP
    // instead of SP.
    station->SetPntSurv(CRawFile::kPointSurveySideShot);
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        ASSERT_NE(d, nullptr);
        Type(d, CDlgShootBm::IdElevation, "100.000");
        Type(d, CDlgShootBm::IdInstrumentHeight, "1.600");
        scripted.answers.push_back(IDYES);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    setup->ObserveBenchmark(&o);
    // Looked up again, as the pointer from before the store may no longer be the point the table
    // holds.
    station = database->FindPoint("10");
    ASSERT_NE(station, nullptr);
    EXPECT_NEAR(station->GetZ(), 102.245, 1e-6);
    const std::vector<std::string> lines = NewLines();
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[2].rfind("AP,PN10,", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("EL102.245"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find(",PT3"), std::string::npos) << lines[2];
}

// Heights and the benchmark elevation typed with more digits than the
// boxes show, every box then left again without typing: the station's new
// elevation is worked from the typed values.
TEST_F(Benchmark, BoxesClickedThroughKeepTheTypedDigits)
{
    // The typed digits go beyond the precision shown. In the first case they give 102.7771, while
    // the rounded 100.12, 5.43 and 5.12 would give 102.775, far outside the tolerance of 1e-6.
    const struct {
        int unit, decimals;
        const char *elevation, *instrument, *target;
        double expected; // benchmark + target height + 2.345 - instrument height
    } cases[] = {
        { CUnitsSettings::kUnitUsFoot, 2, "100.1234", "5.1234", "5.4321",
            100.1234 + 5.4321 + 2.345 - 5.1234 },
        { CUnitsSettings::kUnitFoot, 3, "99.87654", "4.98765", "6.00049",
            99.87654 + 6.00049 + 2.345 - 4.98765 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elevation);
        // Unit and precision are set before the dialog opens, so its boxes show the fewer decimals
        // from the start.
        app->GetUnitsSettings()->SetDistanceUnits(c.unit, 0);
        app->GetUnitsSettings()->SetDistancePrecision(c.decimals, 0);
        setup->StartBenchmark();
        cogo_obs_rec o = Sight();
        RunSteps({ [&] {
            auto* d = ActiveDialog<CDlgShootBm>();
            ASSERT_NE(d, nullptr);
            Type(d, CDlgShootBm::IdElevation, c.elevation);
            Type(d, CDlgShootBm::IdInstrumentHeight, c.instrument);
            Type(d, CDlgShootBm::IdTargetHeight, c.target);
            // The second pass leaves boxes that have already been left once, so a loss that comes
            // only on a later visit is caught as well.
            for (int pass = 0; pass < 2; ++pass)
                for (UINT id : { CDlgShootBm::IdElevation, CDlgShootBm::IdInstrumentHeight,
                         CDlgShootBm::IdTargetHeight })
                    Leave(*d, id);
            scripted.answers.push_back(IDYES);
            d->GetButton1()->SendMessage(BM_CLICK);
        } });
        setup->ObserveBenchmark(&o);
        CCgPoint* station = database->FindPoint("10");
        ASSERT_NE(station, nullptr);
        EXPECT_NEAR(station->GetZ(), c.expected, 1e-6);
    }
}

TEST_F(Benchmark, UnchangedHeightsWriteNoHeightsRecord)
{
    // Puts heights of 1.5 and 1.5 on record first, so there is something for the dialog's heights
    // to be compared with. `start` is then moved past that record.
    raw->WriteInstrumentHeights(1.5, 1.5, 1);
    start = Lines(rawPath).size();
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        Type(d, CDlgShootBm::IdElevation, "100.000");
        // Differs from the recorded 1.5 by 0.00005, which must count as no change.
        Type(d, CDlgShootBm::IdInstrumentHeight, "1.50005");
        scripted.answers.push_back(IDYES);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    setup->ObserveBenchmark(&o);
    const std::vector<std::string> lines = NewLines();
    // Only the benchmark and the station's point are written, without the LS record that comes
    // first when a height has changed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("RE,", 0), 0u) << lines[0];
}

TEST_F(Benchmark, PointMethodFollowsTheRecordAndSwitchingKeepsTheElevation)
{
    Store(Point("BM9", 4900.0, 1000.0, 100.0));
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        d->SendMessage(WM_COMMAND, CDlgShootBm::IdMethodPoint, 0);
        // No point yet: no result, no Set Elevation.
        EXPECT_FALSE(d->GetButton1()->IsWindowEnabled());
        EXPECT_EQ(Text(d, CDlgShootBm::IdNewElevation), CString());
        // A known ID fills the elevation from the point's record and makes the result and the
        // button available.
        Type(d, CDlgShootBm::IdPointId, "BM9");
        EXPECT_TRUE(d->GetButton1()->IsWindowEnabled());
        EXPECT_EQ(Text(d, CDlgShootBm::IdElevation), Distance(100.0));
        d->SendMessage(WM_COMMAND, CDlgShootBm::IdMethodElevation, 0);
        EXPECT_EQ(Text(d, CDlgShootBm::IdElevation), Distance(100.0));
        // The typed 90 belongs to the elevation method. Back on the point method the box must show
        // the record's 100 again, or the station would be worked from a value that is not BM9's.
        Type(d, CDlgShootBm::IdElevation, "90");
        d->SendMessage(WM_COMMAND, CDlgShootBm::IdMethodPoint, 0);
        EXPECT_EQ(Text(d, CDlgShootBm::IdElevation), Distance(100.0));
        // An unknown ID empties the record.
        Type(d, CDlgShootBm::IdPointId, "NOPE");
        EXPECT_FALSE(d->GetButton1()->IsWindowEnabled());
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    setup->ObserveBenchmark(&o);
    EXPECT_TRUE(NewLines().empty());
    // The dialog was cancelled, so the station keeps the elevation it had.
    EXPECT_NEAR(database->FindPoint("10")->GetZ(), 100.0, 1e-9);
}

TEST_F(Benchmark, APickReopensWithThePickedPointAndTheFirstObservation)
{
    Store(Point("BM9", 4900.0, 1000.0, 100.0));
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    RunSteps({ [] {
        auto* d = ActiveDialog<CDlgShootBm>();
        d->SendMessage(WM_COMMAND, CDlgShootBm::IdMethodPoint, 0);
        d->SendMessage(WM_COMMAND, CDlgShootBm::IdPickPoint, 0);
    } });
    // Choosing to pick ends the first dialog, so this call returns before a point has been picked.
    setup->ObserveBenchmark(&o);
    CString id, target, method;
    // A value that is neither method (0 is by point, 1 by elevation), so the test fails if the
    // dialog does not open again.
    int byPoint = -1;
    // Steps for the second dialog, queued before the callback below opens it.
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        ASSERT_NE(d, nullptr);
        id = Text(d, CDlgShootBm::IdPointId);
        target = Text(d, CDlgShootBm::IdTargetHeight);
        byPoint = d->GetMethod();
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    // No new observation is passed here. The target height of 1.5 seen in the dialog therefore
    // shows that the first one was kept.
    CSetupManager::OnBenchmarkPicked(2382, database->FindPoint("BM9"));
    EXPECT_EQ(id, CString("BM9"));
    EXPECT_EQ(byPoint, 0);
    EXPECT_EQ(target, Distance(1.5));
}

TEST_F(Benchmark, ARefusedStoreKeepsTheOldElevationWritesNothingAndStaysOpen)
{
    // The station is a control point: the database refuses to replace it.
    setup->GetCurrentSetup()->SetStationPoint("1");
    // Started after the station was changed, so the benchmark is worked for point 1.
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    bool stillOpen = false;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        Type(d, CDlgShootBm::IdElevation, "100.000");
        scripted.answers.push_back(IDYES);
        d->GetButton1()->SendMessage(BM_CLICK);
        // Compares with the same dialog object, so one closed and opened anew in its place would
        // not pass unless it had the same address.
        stillOpen = ActiveDialog<CDlgShootBm>() == d;
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    setup->ObserveBenchmark(&o);
    EXPECT_TRUE(stillOpen);
    // The elevation is checked in the point table and in the current setup, since a refused store
    // must change neither.
    EXPECT_NEAR(database->FindPoint("1")->GetZ(), 100.0, 1e-9);
    EXPECT_NEAR(setup->GetCurrentSetup()->GetStationCoords()->elevation, 100.0, 1e-9);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(Benchmark, AShotWithoutDistanceSaysSoAndChangesNothing)
{
    setup->StartBenchmark();
    cogo_obs_rec o = Sight();
    // Without a slope distance there is no vertical difference, so the new elevation stays empty
    // even with a benchmark elevation typed.
    o.slope_distance = cogo_no_value;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        Type(d, CDlgShootBm::IdElevation, "100.000");
        EXPECT_EQ(Text(d, CDlgShootBm::IdNewElevation), CString());
        d->GetButton1()->SendMessage(BM_CLICK);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    setup->ObserveBenchmark(&o);
    ASSERT_FALSE(scripted.shown.empty());
    // Find gives -1 when the word is missing: the message has to name the distance as what is
    // lacking.
    EXPECT_NE(scripted.shown.back().text.Find("distance"), -1) << scripted.shown.back().text.c_str();
    EXPECT_TRUE(NewLines().empty());
}

// ---- move instrument --------------------------------------------------------------------------

TEST_F(CheckFlows, MoveInstrumentAsksAgainWhileTheInstrumentWillNotReconnect)
{
    Store(Point("50", 5050.0, 1000.0, 100.0));
    // A total station on a port that does not open: every connection
    // attempt fails.
    app->SetInstrumentType(2);
    instrument->SetShowWaitWindows(0);
    // The model is selected before its ports are set, as they are part of the current profile.
    ASSERT_EQ(instrument->SelectModel(0x40001, 1), 1);
    instrument->GetCurrentProfile().Ports[0].port = 250;
    instrument->GetCurrentProfile().Ports[1].port = 0;
    // Answers to the question whether to try again: Yes brings one more failed attempt and No
    // gives up, so it is asked twice. The list must hold one answer for each time the question is
    // expected.
    std::deque<int> reconnect { IDYES, IDNO };
    int asked = 0;
    // Answers by what each box says, so the test does not depend on how many other boxes come
    // between the questions. The answer goes to the front to be the next one used.
    scripted.onBox = [&] {
        const CString& text = scripted.shown.back().text;
        if (text.Find("Continue with attemping a connection") == 0) {
            ++asked;
            scripted.answers.push_front(reconnect.front());
            reconnect.pop_front();
        } else {
            scripted.answers.push_front(IDOK);
        }
    };
    setup->MoveInstrument(2, database->FindPoint("50"));
    // The handler refers to locals of this test, so it is removed before they go.
    scripted.onBox = nullptr;
    instrument->Disconnect();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), CString("1"));
}

TEST_F(CheckFlows, AMoveProposesTheStoredPointOverTheOldStation)
{
    Store(Point("50", 5050.0, 1000.0, 100.0));
    // An instrument that is always there: the reconnection succeeds.
    app->SetInstrumentType(3);
    // The old station becomes the backsight: the instrument on 50 looks back to 1, where it stood.
    setup->MoveInstrument(2, database->FindPoint("50"));
    ASSERT_NE(setup->GetOrientSetupDlg(), nullptr);
    // The proposal is held in the working orientation, apart from the current setup, so it can be
    // given up without changing anything.
    CT2Setup& proposed = setup->GetWorkingOrientation()->setup;
    ASSERT_NE(proposed.GetStationPoint(), nullptr);
    ASSERT_NE(proposed.GetBacksightPoint(), nullptr);
    EXPECT_EQ(proposed.GetStationPoint()->GetName(), CString("50"));
    EXPECT_EQ(proposed.GetBacksightPoint()->GetName(), CString("1"));
    // Until it is accepted the old setup stands.
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), CString("1"));
    instrument->Disconnect();
}

TEST_F(CheckFlows, MoveInstrumentCancelledAtAnyStepLeavesTheSetup)
{
    Store(Point("50", 5050.0, 1000.0, 100.0));
    // The first round refuses the first question; the second accepts that one and refuses the
    // next. Nothing may be asked after a refusal, so one and then two boxes are expected.
    for (int cancelAt = 0; cancelAt < 2; ++cancelAt) {
        scripted.answers.clear();
        for (int i = 0; i < cancelAt; ++i)
            scripted.answers.push_back(1);
        scripted.answers.push_back(0);
        // Boxes from the round before are still in the list, so only the difference counts.
        const size_t before = scripted.shown.size();
        setup->MoveInstrument(2, database->FindPoint("50"));
        EXPECT_EQ(scripted.shown.size() - before, static_cast<size_t>(cancelAt + 1));
        EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);
    }
    // Checked after both rounds: giving up at either question leaves the raw file as it was.
    EXPECT_TRUE(NewLines().empty());
}

} // namespace kw_check_flows_test
using namespace kw_check_flows_test;
