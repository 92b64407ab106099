// The multi-set observation dialog: its statistics text, the store of a
// foresight set's mean through the store point page with the multi-set
// records, the refusals, and the tolerance marks of the raw note.
#include "MeasureTestSupport.h"

#include "foundation/cogo_point.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CMultiSetListDlg.h"
#include "measure/CMultiSetObsDlg.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/tests/KeyPadDriving.h"
#include "totalstation/tests/T2FakeInstrument.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kw_multi_set_obs_dlg_test {

// One second of arc in decimal degrees, the unit the readings are given in. 10 * kObsSec added to
// 270.0 is 270°00'10", which the raw file shows as AR270.0010000.
constexpr double kObsSec = 1.0 / 3600.0;

// Builds on the occupied station of the base fixture: a raw file of its own and a list whose
// backsight set is opened for point 2. Tests add readings to the list and hand raw set pointers to
// a dialog, so the list, as a fixture member, must outlive those dialogs. A reading's four numbers
// are circle, zenith angle, slope distance and rod height.
class MultiSetObs : public MeasureFixture {
protected:
    // The base SetUp has to come first, since it fills app, setup and instrument. The station
    // follows, because the second setup is copied from the current one and would otherwise copy an
    // unfinished setup.
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetUpStation();
        rawPath = UseRawFile("multiset.raw");
        app->SetPromptNewDesc(0);
        setup->GetSecondSetup()->CopyFrom(*setup->GetCurrentSetup());
        list.BeginSets("2");
    }
    // Returns the lines by value, so a result taken before an action stays a snapshot to compare
    // with.
    std::vector<std::string> RawLines() { return Lines(rawPath); }
    // The lines from the first that starts with `prefix` to the end.
    std::vector<std::string> LinesFrom(const std::string& prefix)
    {
        const std::vector<std::string> lines = RawLines();
        // rfind with position 0 can match at the start of the line alone, which makes it a prefix
        // test. With no match the returned vector is empty, so callers check its size before they
        // index it.
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        return std::vector<std::string>(it, lines.end());
    }
    // Searches from the end, because the tolerance test writes one note per case into the same
    // file and needs the newest. Without a match it returns an empty string, which callers must
    // allow for before they do arithmetic on its length.
    std::string LastLineStarting(const std::string& prefix)
    {
        const std::vector<std::string> lines = RawLines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        return std::string();
    }
    // Expected angles go through the project's own units settings, so comparisons are made on the
    // text as displayed and follow the project's angle format.
    CString Angle(double value) { return app->GetUnitsSettings()->FormatAngle(value, 0, 0, 0, -1); }

    CString rawPath;
    CMultiSetListDlg list;
};

// Takes one dialog through its states without opening a window: readings are added to the sets
// behind it, and Refresh rebuilds the text and the state of the first button.
TEST_F(MultiSetObs, StatisticsTextNamesTheSetAndShowsTheBacksightAngle)
{
    MultiSetPointSet* fs = list.AddPointSet("50");
    CMultiSetObsDlg dlg;
    // The set to show comes first and the backsight set it is measured against second.
    dlg.SetSets(fs, list.GetBacksightSet());

    // Nothing observed yet.
    dlg.Refresh();
    // F1 and F2 count the readings in use on each face: a zenith angle near 90 is face 1, one near
    // 270 is face 2.
    EXPECT_EQ(std::string(dlg.GetStatisticsText()), "FS Point:  50     F1-0  F2-0\r\r\nInsufficient Observations");
    EXPECT_EQ(dlg.IsFirstButtonEnabled(), 0);

    // A foresight without backsight readings.
    list.AddObservation("50", { 10.0, 90.0, 25.0, 1.5 });
    dlg.Refresh();
    EXPECT_NE(std::string(dlg.GetStatisticsText()).find("\r\r\nBS-FS Angle:  No BS observations"), std::string::npos)
        << dlg.GetStatisticsText().c_str();
    // The button depends on the shown set and not on the backsight. A press without backsight
    // readings is met with a message instead, as StorePntRefusals checks.
    EXPECT_EQ(dlg.IsFirstButtonEnabled(), 1);

    // Backsight 350, foresight 10: the angle between them is 20, never 340.
    list.AddObservation("2", { 350.0, 90.0, 100.0, 1.5 });
    dlg.Refresh();
    const std::string text(dlg.GetStatisticsText());
    EXPECT_EQ(text.rfind("FS Point:  50     F1-1  F2-0", 0), 0u) << text;
    // 10 - 350 is -340, and a full circle added gives 20.
    EXPECT_NE(text.find("\r\r\nBS-FS Angle:  " + std::string(Angle(20.0))), std::string::npos) << text;
    // The average stays a circle reading: it is 10 and is not reduced by the backsight's 350.
    EXPECT_NE(text.find("\r\r\nAverage:  HA " + std::string(Angle(10.0))), std::string::npos) << text;

    // The backsight set shows no angle part and, without a traverse, no Reciprocate.
    CMultiSetObsDlg bs;
    // Passing the backsight set in both places shows the backsight itself, and the first button is
    // then Reciprocate instead of Store Pnt.
    bs.SetSets(list.GetBacksightSet(), list.GetBacksightSet());
    bs.Refresh();
    EXPECT_EQ(std::string(bs.GetStatisticsText()).find("BS-FS"), std::string::npos);
    EXPECT_EQ(bs.IsFirstButtonEnabled(), 0);

    // An angles-only set cannot be stored; a stored one cannot be stored again.
    MultiSetPointSet* anglesOnly = list.AddPointSet("51");
    // cogo_no_value in the third place means that no distance was measured. The angles alone give
    // statistics but no point.
    list.AddObservation("51", { 20.0, 90.0, cogo_no_value, 1.5 });
    dlg.SetSets(anglesOnly, list.GetBacksightSet());
    dlg.Refresh();
    EXPECT_EQ(dlg.IsFirstButtonEnabled(), 0);
    // The flag is set by hand, without a store. The readings are still sufficient, so the flag
    // alone is what turns the button off.
    fs->saved = 1;
    dlg.SetSets(fs, list.GetBacksightSet());
    dlg.Refresh();
    EXPECT_EQ(dlg.IsFirstButtonEnabled(), 0);
}

// The angle is the foresight on face 1 less the backsight, brought into 0 up to 360. For 350 and
// 10 that is 10 - 350 + 360 = 20, and with the readings swapped it is 340. A foresight a hair
// below the backsight must show 0 and not a full circle.
TEST_F(MultiSetObs, BacksightAngleIsTheAngleTurnedClockwiseToTheForesight)
{
    // Backsight and foresight readings (the foresight's face as read) and
    // the angle turned clockwise from one to the other, by hand.
    const struct {
        double backsight;
        double foresight;
        double foresightZenith;
        double turned;
    } cases[] = {
        { 350.0, 10.0, 90.0, 20.0 },
        { 10.0, 350.0, 90.0, 340.0 },
        { 0.0, 270.0, 90.0, 270.0 },
        { 90.0, 290.0, 90.0, 200.0 },
        { 45.0, 225.0, 90.0, 180.0 },
        { 120.0, 120.0, 90.0, 0.0 },
        { 120.0, 120.0 - 1e-10, 90.0, 0.0 },
        // Read on face 2: 300 there is 120 on face 1, 240 from the backsight.
        { 240.0, 300.0, 270.0, 240.0 },
    };
    for (const auto& c : cases) {
        // A list for each case, because readings added to the fixture's list would pile up in its
        // backsight set and shift the mean from case to case.
        CMultiSetListDlg sets;
        sets.BeginSets("2");
        sets.AddObservation("2", { c.backsight, 90.0, 100.0, 1.5 });
        MultiSetPointSet* fs = sets.AddPointSet("50");
        sets.AddObservation("50", { c.foresight, c.foresightZenith, 25.0, 1.5 });
        CMultiSetObsDlg dlg;
        dlg.SetSets(fs, sets.GetBacksightSet());
        dlg.Refresh();
        const std::string text(dlg.GetStatisticsText());
        const std::string label = "\r\r\nBS-FS Angle:  ";
        const std::size_t at = text.find(label);
        // Must stop here when the label is absent: npos plus the label's length would wrap round
        // to a small, wrong position.
        ASSERT_NE(at, std::string::npos) << text;
        const std::size_t from = at + label.size();
        // Cuts out the text up to the next carriage return and compares it whole, so that an angle
        // which merely contains the expected digits does not pass. If no carriage return follows,
        // the count is huge and substr stops at the end of the text.
        EXPECT_EQ(text.substr(from, text.find('\r', from) - from), std::string(Angle(c.turned)))
            << "BS " << c.backsight << " FS " << c.foresight;
    }
}

// Runs the whole path: a reading is unticked, Store Pnt opens the point page, and the page's
// button stores the mean. On face 1 the second foresight is 90°00'10", so the mean with 90° is
// 90°00'05" and the mean distance is (10.000 + 10.002) / 2 = 10.001. The backsight averages 0, so
// the mean direction is also the azimuth.
TEST_F(MultiSetObs, StorePntStoresTheMeanAndWritesEveryUsedReading)
{
    // Backsight on both faces; the foresight 10" apart between faces, and an
    // excluded reading far off that must not count or be written.
    list.AddObservation("2", { 0.0, 89.5, 100.0, 1.5 });
    list.AddObservation("2", { 180.0, 270.5, 100.0, 1.5 });
    MultiSetPointSet* fs = list.AddPointSet("50");
    list.AddObservation("50", { 90.0, 90.0, 10.000, 1.5 });
    list.AddObservation("50", { 270.0 + 10 * kObsSec, 270.0, 10.002, 1.5 });
    list.AddObservation("50", { 95.0, 90.0, 12.0, 1.5 });
    CMultiSetObsDlg dlg;
    dlg.SetSets(fs, list.GetBacksightSet());
    // The crew unticks the third reading's Use cell.
    RunSteps({ [] { ClickCell(ActiveDialog<CMultiSetObsDlg>()->GetGrid(), 3, 0); },
        [] { ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK); },
        [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); } });
    // IDCANCEL comes back although the point was stored, so success is read from the set's flags
    // and the database and not from this result.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    EXPECT_EQ(fs->saved, 1);
    EXPECT_EQ(fs->measurable, 0);
    CCgPoint* point = database->FindPoint("50");
    ASSERT_NE(point, nullptr);
    // Mean direction 90°00'05", horizontal distance 10.001 from N 5000 E 1000.
    const double az = (90.0 + 5 * kObsSec) * M_PI / 180.0;
    // X is the easting and Y the northing. The azimuth is counted from north, hence the sine for X
    // and the cosine for Y.
    EXPECT_NEAR(point->GetX(), 1000.0 + 10.001 * std::sin(az), 1e-6);
    EXPECT_NEAR(point->GetY(), 5000.0 + 10.001 * std::cos(az), 1e-6);
    EXPECT_TRUE(scripted.shown.empty()) << "within the default tolerances: no question";

    const std::vector<std::string> tail = LinesFrom("--MultiSet");
    // The size is checked first because tail[0], tail[1] and the last five lines are taken without
    // further checks.
    ASSERT_GE(tail.size(), 8u) << Content(rawPath);
    EXPECT_EQ(tail[0].find("Tolerance Exceeded"), std::string::npos) << tail[0];
    EXPECT_EQ(tail[1], "LS,HI1.500,HR1.500");
    // The last five lines are the four readings in use and the mean. The excluded reading, had it
    // been written, would add a line and push the first backsight out of this block.
    const std::vector<std::string> readings(tail.end() - 5, tail.end());
    // The raw file carries angles in the project's DDD.MMSS form.
    const std::vector<std::string> expected {
        "RB,OP1,BP2,AR0.0000000,ZE89.3000000,SD100.0000,HR1.500,--CP",
        "RB,OP1,BP2,AR180.0000000,ZE270.3000000,SD100.0000,HR1.500,--CP",
        "RF,OP1,FP50,AR90.0000000,ZE90.0000000,SD10.0000,HR1.500,--",
        "RF,OP1,FP50,AR270.0010000,ZE270.0000000,SD10.0020,HR1.500,--",
        "SS,OP1,FP50,AR90.0005000,ZE90.0000000,SD10.0010,--",
    };
    // Comparing whole vectors also fixes the order: backsights, then foresights, then the mean as
    // the SS record. In the file's form 89.5° reads 89.3000000 and 90°00'05" reads 90.0005000.
    EXPECT_EQ(readings, expected) << Content(rawPath);
}

// The mean stored on a disk full for its records: the point and the
// setup's new backsight reference are put back (the raw file records
// neither), the crew is told why, and Store Pnt again keeps both.
TEST_F(MultiSetObs, AMeanTheRawFileRefusesIsPutBackWithTheSetupAndStoredAgain)
{
    // The backsight reads 0.5 here while the station was set up with 0.0, so a reference changed
    // by the store can be told from one put back.
    list.AddObservation("2", { 0.5, 89.5, 100.0, 1.5 });
    list.AddObservation("2", { 180.5, 270.5, 100.0, 1.5 });
    MultiSetPointSet* fs = list.AddPointSet("50");
    list.AddObservation("50", { 90.0, 90.0, 10.000, 1.5 });
    list.AddObservation("50", { 270.0, 270.0, 10.000, 1.5 });
    // A copy taken before the store. It is compared with the setup after the failed attempt, when
    // the setup itself may have changed.
    const cogo_obs_rec reference = setup->GetCurrentSetup()->GetReferences();
    const std::string before = Content(rawPath);
    CMultiSetObsDlg dlg;
    dlg.SetSets(fs, list.GetBacksightSet());
    // Declared outside the steps so that it is still in place when the second attempt goes
    // through, and can be asked afterwards whether it fired.
    std::unique_ptr<FullDiskOnWrite> full;
    bool inTable = true;
    double circle = 0.0;
    std::string raw;
    RunSteps({ [] { ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK); },
        [&full] {
            // Armed with the point page already open, right before its button is pressed, so the
            // failure falls on the writes of this store.
            full = std::make_unique<FullDiskOnWrite>(1, "multiset.raw");
            ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK);
        },
        [&] {
            // The state between the two attempts has to be taken here. After DoModal the second
            // store has already replaced it.
            inTable = database->FindPoint("50") != nullptr;
            circle = setup->GetCurrentSetup()->GetReferences().horizontal_angle;
            raw = Content(rawPath);
            ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK);
        },
        [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->Fired());
    EXPECT_FALSE(inTable);
    // Compared exactly and not within a tolerance: the old value must be put back as it was, not
    // computed again.
    EXPECT_EQ(circle, reference.horizontal_angle) << "the setup keeps the backsight the raw file records";
    EXPECT_EQ(raw, before);
    ASSERT_FALSE(scripted.shown.empty());
    // Checks just the opening of the message, as the rest goes on about the raw file.
    EXPECT_EQ(std::string(scripted.shown[0].text).rfind("Point 50 is not stored: the raw file ", 0), 0u)
        << scripted.shown[0].text.c_str();
    EXPECT_EQ(fs->saved, 1);
    EXPECT_NE(database->FindPoint("50"), nullptr);
    // The second store goes through and takes over the backsight mean: 0.5 on face 1 and 180.5 -
    // 180 on face 2.
    EXPECT_NEAR(setup->GetCurrentSetup()->GetReferences().horizontal_angle, 0.5, 1e-9);
}

// Records what the dialog shows after each tap and checks it once the dialog is closed. Grid row n
// stands for observation n - 1, since row 0 holds the headings, and column 0 is the Use cell.
TEST_F(MultiSetObs, UntickingEveryReadingLeavesTooFewAndTickingOneRestoresTheNumbers)
{
    list.AddObservation("2", { 0.0, 90.0, 100.0, 1.5 });
    MultiSetPointSet* fs = list.AddPointSet("50");
    list.AddObservation("50", { 90.0, 90.0, 10.000, 1.5 });
    list.AddObservation("50", { 270.0 + 10 * kObsSec, 270.0, 10.002, 1.5 });
    CMultiSetObsDlg dlg;
    dlg.SetSets(fs, list.GetBacksightSet());
    struct Seen {
        std::string text;
        bool ticked1, ticked2, storeEnabled;
    };
    std::vector<Seen> seen;
    // Takes one snapshot of the text, both ticks and the button. It runs five times among the
    // steps, so the indexes below follow the order of the taps.
    auto look = [&seen] {
        auto* d = ActiveDialog<CMultiSetObsDlg>();
        CGridCtrl& grid = d->GetGrid();
        seen.push_back({ std::string(d->GetStatisticsText()), grid.GetCheck(1, 0) != FALSE,
            grid.GetCheck(2, 0) != FALSE, d->GetButton1()->IsWindowEnabled() != FALSE });
    };
    // Looks the grid up again on each call, because the dialog is there only while DoModal runs
    // and the steps are put together before that.
    auto grid = [] { return &ActiveDialog<CMultiSetObsDlg>()->GetGrid(); };
    // (Taps on different cells: never a double tap.)
    RunSteps({ look, [grid] { ClickCell(*grid(), 1, 0); }, look, [grid] { ClickCell(*grid(), 2, 0); }, look,
        // A tap on a difference column changes nothing.
        [grid] { ClickCell(*grid(), 2, 2); }, look,
        // The space bar on the focused Use cell ticks it again.
        [grid] {
            // The grid window needs the keyboard focus as well as a focused cell, or the space bar
            // would go to another control.
            grid()->SetFocus();
            grid()->SetFocusCell(1, 0);
            UiKeyPress(VK_SPACE);
        },
        look, [] { ActiveDialog<CMultiSetObsDlg>()->GetButton2()->SendMessage(BM_CLICK); } });
    dlg.DoModal();

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].text.rfind("FS Point:  50     F1-1  F2-1\r\r\nStd Dev:", 0), 0u) << seen[0].text;
    EXPECT_TRUE(seen[0].ticked1 && seen[0].ticked2 && seen[0].storeEnabled);
    // One reading in use is enough for statistics; the text falls back to the insufficient notice
    // when none is left.
    EXPECT_EQ(seen[1].text.rfind("FS Point:  50     F1-0  F2-1\r\r\nStd Dev:", 0), 0u) << seen[1].text;
    EXPECT_FALSE(seen[1].ticked1);
    EXPECT_TRUE(seen[1].ticked2);
    EXPECT_EQ(seen[2].text, "FS Point:  50     F1-0  F2-0\r\r\nInsufficient Observations");
    EXPECT_FALSE(seen[2].ticked1 || seen[2].ticked2 || seen[2].storeEnabled);
    EXPECT_EQ(seen[3].text, seen[2].text);
    EXPECT_FALSE(seen[3].ticked2);
    EXPECT_EQ(seen[4].text.rfind("FS Point:  50     F1-1  F2-0\r\r\nStd Dev:", 0), 0u) << seen[4].text;
    // The average is 90°00'00" and not 90°00'05", which shows that the reading still unticked is
    // left out.
    EXPECT_NE(seen[4].text.find("\r\r\nAverage:  HA " + std::string(Angle(90.0))), std::string::npos) << seen[4].text;
    EXPECT_TRUE(seen[4].ticked1 && seen[4].storeEnabled);
    EXPECT_FALSE(seen[4].ticked2);
    // The ticks are kept in the set's own observations, so they outlast the dialog.
    EXPECT_EQ(fs->observations[0]->use, 1);
    EXPECT_EQ(fs->observations[1]->use, 0);
}

// Standing on the last traverse leg's foresight (1, the leg run on 2
// backsighting 3), the backsight set reciprocates once: the leg's
// foresight is recomputed from the reciprocal reading and its records are
// written, and the button is spent.
TEST_F(MultiSetObs, ReciprocateRecomputesTheLegOnceThroughTheTraverseSetup)
{
    app->SetInstrumentType(3);
    // Point 3 lies 50 south and 50 east of point 2 (N 5100 E 1000), which agrees with the leg's
    // backsight azimuth of 135 below.
    Store(Point("3", 5050.0, 1050.0, 100.5, ""));
    cogo_traverse_block& leg = job->traverse;
    std::strcpy(leg.last_occupied.id, "2");
    std::strcpy(leg.last_backsight_point.id, "3");
    leg.last_backsight_azimuth = 135.0;
    leg.last_backsight_observation = { 0.0, 90.0, cogo_no_value, 1.5 };
    std::strcpy(leg.last_foresight.id, "1");
    leg.last_instrument_height = 1.4;
    // The circle turned 45 from a backsight at 135 gives azimuth 180. So 100 from N 5100 E 1000
    // leads to N 5000 E 1000, the position checked at the end.
    leg.last_traverse_observation = { 45.0, 90.5, 100.0, 1.7 };
    // Makes the reciprocal reading available. Without it the button stays off for a backsight set,
    // as the statistics test shows.
    setup->SetTraverseReciprocate(1);
    // Reduced to the horizontal, 100.02 at 89.5 is 100.016 and the leg's own 100.0 at 90.5 is
    // 99.996. Their mean is 100.006, inside the 0.01 allowed at the end.
    list.AddObservation("2", { 0.0, 89.5, 100.02, 1.6 });
    list.AddObservation("2", { 180.0, 270.5, 100.02, 1.6 });
    MultiSetPointSet* backsight = list.GetBacksightSet();
    CMultiSetObsDlg dlg;
    dlg.SetSets(backsight, backsight);
    int enabledBefore = -1;
    int enabledAfter = -1;
    CString caption;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CMultiSetObsDlg>();
        ASSERT_NE(d, nullptr);
        d->GetButton1()->GetWindowText(caption);
        enabledBefore = d->GetButton1()->IsWindowEnabled() ? 1 : 0;
        d->GetButton1()->SendMessage(BM_CLICK);
        // Lets pending window work finish before the button is read again, so its state after the
        // click is the settled one.
        UiPumpUntilIdle();
        enabledAfter = d->GetButton1()->IsWindowEnabled() ? 1 : 0;
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    dlg.DoModal();
    EXPECT_EQ(caption, CString("Reciprocate"));
    EXPECT_EQ(enabledBefore, 1);
    EXPECT_EQ(enabledAfter, 0);
    EXPECT_EQ(backsight->reciprocated, 1);
    const std::vector<std::string> written = LinesFrom("--Reciprocate Traverse");
    ASSERT_FALSE(written.empty());
    // The leg's record is looked for anywhere after the heading line, so other records may stand
    // before it.
    const bool legShot = std::any_of(
        written.begin(), written.end(), [](const std::string& l) { return l.rfind("TR,OP2,FP1,", 0) == 0; });
    EXPECT_TRUE(legShot);
    // Point 1 from 2 over the reciprocal reading: 100 m due south.
    EXPECT_NEAR(leg.last_foresight.north, 5000.0, 0.01);
    EXPECT_NEAR(leg.last_foresight.east, 1000.0, 0.01);
}

// Two readings 80" apart lie 40" either side of their mean, which is the 40" spread named below.
// The missing backsight comes first: the spread is already too large in the first block, yet the
// single message is about the backsight.
TEST_F(MultiSetObs, StorePntRefusals)
{
    MultiSetPointSet* fs = list.AddPointSet("60");
    list.AddObservation("60", { 90.0, 90.0, 10.0, 1.5 });
    list.AddObservation("60", { 90.0 + 80 * kObsSec, 90.0, 10.0, 1.5 });
    const size_t before = RawLines().size();

    // No backsight reading: the message, nothing stored.
    {
        CMultiSetObsDlg dlg;
        dlg.SetSets(fs, list.GetBacksightSet());
        // A refusal leaves the dialog open, so a second step has to close it or DoModal would not
        // return.
        RunSteps({ [] { ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK); },
            [] { ActiveDialog<CMultiSetObsDlg>()->GetButton2()->SendMessage(BM_CLICK); } });
        dlg.DoModal();
        ASSERT_EQ(scripted.shown.size(), 1u);
        EXPECT_EQ(std::string(scripted.shown[0].text), "Must have at least one observation to the backsight.");
    }

    // A 40" spread past the 30" tolerance, declined: nothing stored.
    list.AddObservation("2", { 0.0, 90.0, 100.0, 1.5 });
    // Shown messages add up over a test. Clearing them lets the next block count its own from
    // zero.
    scripted.shown.clear();
    // Answers the tolerance question with No. With nothing queued, the fixture's fixed IDOK would
    // answer.
    scripted.answers.push_back(IDNO);
    {
        CMultiSetObsDlg dlg;
        dlg.SetSets(fs, list.GetBacksightSet());
        RunSteps({ [] { ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK); },
            [] { ActiveDialog<CMultiSetObsDlg>()->GetButton2()->SendMessage(BM_CLICK); } });
        dlg.DoModal();
        ASSERT_EQ(scripted.shown.size(), 1u);
        EXPECT_NE(std::string(scripted.shown[0].text).find("Horizontal angle exceeds tolerance"), std::string::npos);
    }
    EXPECT_EQ(database->FindPoint("60"), nullptr);
    EXPECT_EQ(fs->saved, 0);
    // An equal line count shows that both refusals came before any record was written.
    EXPECT_EQ(RawLines().size(), before);
}

TEST_F(MultiSetObs, ToleranceMarksOnlyAboveTheTolerance)
{
    // Tolerances of 900" (0.25°) and 0.5 m: spreads of exactly that size are within.
    instrument->SetMeasureLimit(900.0, 4);
    // Limits 4 and 5 are angles given in seconds, limit 6 is a distance.
    instrument->SetMeasureLimit(900.0, 5);
    instrument->SetMeasureLimit(0.5, 6);
    list.AddObservation("2", { 0.0, 90.0, 100.0, 1.5 });
    struct Case {
        double secondHA, secondZA, secondSD;
        bool ha, za, sd;
    };
    // With two readings the spread is half their difference. 10.0 and 10.5 give 0.25°, exactly
    // 900", and no mark; 10.5001 gives 0.25005°, about 900.2", and a mark. Distances of 10 and 11
    // give 0.5, while 11.001 gives 0.5005. Each later case pushes one value over and leaves the
    // other two on the limit.
    const Case cases[] = {
        { 10.5, 90.5, 11.0, false, false, false },
        { 10.5001, 90.5, 11.0, true, false, false },
        { 10.5, 90.5001, 11.0, false, true, false },
        { 10.5, 90.5, 11.001, false, false, true },
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new ID for each case (70, 71 and so on), because the sets stay in the list and a
        // reused one would gather the readings of earlier cases.
        const CString id = CString(std::to_string(70 + n++).c_str());
        MultiSetPointSet* fs = list.AddPointSet(id);
        list.AddObservation(id, { 10.0, 90.0, 10.0, 1.5 });
        list.AddObservation(id, { c.secondHA, c.secondZA, c.secondSD, 1.5 });
        CMultiSetObsDlg dlg;
        dlg.SetSets(fs, list.GetBacksightSet());
        dlg.Refresh();
        cogo_point_rec p = Point(id, 5000.0, 1010.0, 100.0, "");
        // Writes the records directly, without the store page, so no tolerance question comes in
        // between.
        dlg.WriteRawRecords(p);
        const std::string note = LastLineStarting("--MultiSet");
        // The label and the value are searched together with the mark, so a mark behind the
        // vertical angle is not taken for one behind the horizontal angle.
        const std::string ha = "HA:" + std::string(Angle(fs->stdDevHA));
        const std::string za = "VA:" + std::string(Angle(fs->stdDevZA));
        EXPECT_EQ(note.find(ha + " Tolerance Exceeded") != std::string::npos, c.ha) << note;
        EXPECT_EQ(note.find(za + " Tolerance Exceeded") != std::string::npos, c.za) << note;
        // The distance comes last in the note, so its mark is tested as the ending, which is 20
        // characters long with the bracket. The length test comes first because size() - 20 would
        // wrap round on an empty or short note.
        EXPECT_EQ(note.size() > 20 && note.compare(note.size() - 20, 20, " Tolerance Exceeded)") == 0, c.sd) << note;
    }
}

} // namespace kw_multi_set_obs_dlg_test
using namespace kw_multi_set_obs_dlg_test;

namespace kw_multi_set_obs_dlg_test {

// Opens the list dialog itself, where the parent fixture opens a set's observations. The helpers
// are static so that steps without captures can call them, and they look up the active dialog on
// each call, since it exists only while DoModal runs.
class MultiSetListWindow : public MultiSetObs {
protected:
    void SetUp() override
    {
        MultiSetObs::SetUp();
        app->SetMultisetInstructions(0);
    }
    static CMultiSetListDlg* Active() { return ActiveDialog<CMultiSetListDlg>(); }
    // Puts the text straight into the box, wherever the keyboard focus is. Tests about the focus
    // send real keys instead.
    static void Type(const char* id)
    {
        CWnd* box = Active()->GetDlgItem(CMultiSetListDlg::IdPointId);
        box->SetWindowText(id);
    }
    static void Click(UINT id) { Active()->GetDlgItem(id)->SendMessage(BM_CLICK); }
};

// The search starts at 100. Points 100 and 101 are in the database and 102 is a set in this list
// without being stored, so 103 is the first free ID.
TEST_F(MultiSetListWindow, NextSkipsStoredPointsAndSets)
{
    Store(Point("100", 6000.0, 6000.0, 0.0, ""));
    Store(Point("101", 6001.0, 6000.0, 0.0, ""));
    list.AddPointSet("102");
    setup->SetNextPointId("100", 0);
    CString proposed;
    RunSteps({ [] { Click(CMultiSetListDlg::IdNext); },
        [&] { Active()->GetDlgItem(CMultiSetListDlg::IdPointId)->GetWindowText(proposed); },
        [] { Active()->GetButton2()->SendMessage(BM_CLICK); }, [] {} });
    // Set 102 is unsaved, so Cancel asks a question. Queuing the answer after RunSteps is early
    // enough, as the steps run inside DoModal.
    scripted.answers.push_back(IDYES);
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_STREQ(proposed, "103");
}

// Tries three IDs: 101 is a stored point, 101A is a set in the list, and 101a differs from it in
// case alone and is accepted. That leaves two messages and three sets, the backsight set included.
TEST_F(MultiSetListWindow, AddRefusesDuplicatesAndSelectsTheNewSet)
{
    Store(Point("101", 6001.0, 6000.0, 0.0, ""));
    list.AddPointSet("101A");
    int measureEnabled = -1;
    RunSteps({ [] { Type("101"); }, [] { Click(CMultiSetListDlg::IdAdd); }, [] { Type("101A"); },
        [] { Click(CMultiSetListDlg::IdAdd); }, [] { Type("101a"); }, [] { Click(CMultiSetListDlg::IdAdd); },
        [&] { measureEnabled = Active()->GetButton1()->IsWindowEnabled() ? 1 : 0; },
        [] { Active()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(list.DoModal(), CMultiSetListDlg::kResultMeasure);
    ASSERT_EQ(scripted.shown.size(), 2u) << "a stored point and an existing set";
    EXPECT_EQ(std::string(scripted.shown[0].text), "Cannot use duplicate point name.");
    EXPECT_EQ(std::string(scripted.shown[1].text), "Cannot use duplicate point name.");
    EXPECT_EQ(list.GetSetCount(), 3);
    EXPECT_EQ(measureEnabled, 1);
    EXPECT_STREQ(list.GetMeasurePointId(), "101a") << "the new set is the one to measure";
}

// Column 4 holds an image and no text for foresight sets. The backsight set in row 1 is not stored
// as a point, so it reads N/A with image -1.
TEST_F(MultiSetListWindow, TheSavedColumnTicksStoredForesightSets)
{
    MultiSetPointSet* open = list.AddPointSet("50");
    list.AddPointSet("51")->saved = 1;
    list.SelectSet(open);
    std::vector<std::pair<std::string, int>> saved;
    RunSteps({ [&] {
                  // Read while the dialog is open, from row 1 on because row 0 holds the headings.
                  CGridCtrl& grid = Active()->GetGrid();
                  for (int row = 1; row < grid.GetRowCount(); ++row)
                      saved.emplace_back(std::string(grid.GetItemText(row, 4)), grid.GetItemImage(row, 4));
              },
        [] { Active()->GetButton1()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(list.DoModal(), CMultiSetListDlg::kResultMeasure);
    const std::vector<std::pair<std::string, int>> expected { { "N/A", -1 }, { "", CMultiSetListDlg::ImageNotSaved },
        { "", CMultiSetListDlg::ImageSaved } };
    EXPECT_EQ(saved, expected);
}

// Back from a set's observations the crew types the next point and presses
// Enter: the point is added and the list stays open (the keyboard was
// nowhere, so the typed ID was lost and Enter pressed "Measure").
TEST_F(MultiSetListWindow, AfterEditSetTheKeyboardAddsTheNextPoint)
{
    // The clicks in this test go through the mouse driver instead of BM_CLICK, as the keyboard
    // focus they leave behind is what is being tested.
    list.SelectSet(list.AddPointSet("50"));
    bool open = false;
    RunSteps({ [] { UiClickCenter(Active()->GetButton3()->GetSafeHwnd()); },
        [] {
            auto* observations = ActiveDialog<CMultiSetObsDlg>();
            ASSERT_NE(observations, nullptr);
            UiClickCenter(observations->GetButton2()->GetSafeHwnd());
        },
        [] {
            // Sent to whatever has the focus. Nothing here puts it in the point box, so the list
            // must do that itself when the observations close.
            UiTypeText("51");
            UiKeyPress(VK_RETURN);
        },
        [&] {
            // Had Enter pressed Measure, the list would be closed and Active() null. The test
            // records that and skips the click, which would otherwise go through a null pointer.
            open = Active() != nullptr;
            if (open)
                Active()->GetButton2()->SendMessage(BM_CLICK);
        } });
    scripted.answers.push_back(IDYES);
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_TRUE(open);
    // The backsight set, 50 and the newly typed 51.
    EXPECT_EQ(list.GetSetCount(), 3);
    EXPECT_STREQ(list.GetMeasurePointId(), "51");
}

// The key pad's OK in the point box adds the point as a typed Enter does,
// and, like it, leaves "Measure" (the default button) unpressed.
TEST_F(MultiSetListWindow, KeyPadOkInThePointBoxAddsThePointAndMeasuresNothing)
{
    app->SetSipType(1);
    app->SetExtendedEditMode(3); // a double click runs the box's action
    list.SelectSet(list.AddPointSet("50"));
    bool open = false;
    std::vector<std::function<void()>> steps = { [] {
        CWnd* box = Active()->GetDlgItem(CMultiSetListDlg::IdPointId);
        CRect r;
        box->GetClientRect(&r);
        // A double click inside the box opens the key pad, whose own steps are appended next.
        UiDoubleClick(box->GetSafeHwnd(), r.Width() / 4, r.Height() / 2);
    } };
    AppendSteps(steps, KeyPadEntry("51"));
    steps.push_back([&] {
        open = Active() != nullptr;
        if (open)
            Active()->GetButton2()->SendMessage(BM_CLICK);
    });
    // The steps hold references to locals such as open, so those must live until DoModal has
    // returned.
    RunSteps(std::move(steps));
    scripted.answers.push_back(IDYES);
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_EQ(list.GetSetCount(), 3);
    EXPECT_STREQ(list.GetMeasurePointId(), "51");
}

// Opens the same list object twice: first with just the backsight set, which does not count as
// unsaved, then with an open foresight set.
TEST_F(MultiSetListWindow, CancelAsksOnlyWithUnsavedSets)
{
    // Only the backsight set: closes without a question.
    RunSteps({ [] { Active()->GetButton2()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    EXPECT_TRUE(scripted.shown.empty());

    // An open foresight set: No keeps the list, Yes ends it.
    list.AddPointSet("50");
    // Answers are taken from the front: the first Cancel gets No and leaves the list open for the
    // second step, whose Yes ends it.
    scripted.answers = { IDNO, IDYES };
    RunSteps({ [] { Active()->GetButton2()->SendMessage(BM_CLICK); },
        [] { Active()->GetButton2()->SendMessage(BM_CLICK); } });
    EXPECT_EQ(list.DoModal(), IDCANCEL);
    ASSERT_EQ(scripted.shown.size(), 2u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Cancel multi-set routine without saving all points?");
}

} // namespace kw_multi_set_obs_dlg_test
using namespace kw_multi_set_obs_dlg_test;

namespace kw_multi_set_obs_dlg_test {

// Auto Turn on a robotic total station: the positioning command the fake
// receives for the set chosen to measure.
class MultiSetAutoTurn : public MultiSetListWindow {
protected:
    // The instrument type is set before the connection is made, and CanTurn is checked last:
    // without a model that can turn, the tests below would find no command for the wrong reason.
    void SetUp() override
    {
        MultiSetListWindow::SetUp();
        app->SetInstrumentType(2);
        instrument->SetShowWaitWindows(0);
        ASSERT_TRUE(fake.IsReady());
        t2test::ConnectGeoComRobot(*instrument, fake);
        ASSERT_EQ(instrument->CanTurn(), 1);
    }
    // Disconnects first, because the instrument belongs to the application while the fake device
    // is a member of this fixture and goes away with it.
    void TearDown() override
    {
        instrument->Disconnect();
        MultiSetListWindow::TearDown();
    }
    // Measure on the set with Auto Turn ticked; what was sent meanwhile.
    std::string MeasureWithAutoTurn(MultiSetPointSet* set)
    {
        list.SelectSet(set);
        // The fake keeps everything it has received, so the length before the run marks where this
        // run's commands begin.
        const size_t before = fake.Received().size();
        RunSteps({ [] {
            auto* box = static_cast<CButton*>(Active()->GetDlgItem(CMultiSetListDlg::IdAutoTurn));
            // Clicks only when the box is not ticked yet. The list is opened several times in a
            // row, and a click on a ticked box would take the tick away.
            if (box->GetCheck() != BST_CHECKED)
                box->SendMessage(BM_CLICK);
            Active()->GetButton1()->SendMessage(BM_CLICK);
        } });
        EXPECT_EQ(list.DoModal(), CMultiSetListDlg::kResultMeasure);
        return t2test::GeoComAsTabled(fake.Received().substr(before));
    }
    FakeSerialDevice fake;
};

TEST_F(MultiSetAutoTurn, TurnsToTheFaceWithFewerReadingsOfTheFirstUsedObservation)
{
    // Two readings on face 1 and one on face 2: face 2 comes next.
    MultiSetPointSet* moreFaceOne = list.AddPointSet("60");
    list.AddObservation("60", { 10.0, 85.0, 20.0, 1.5 });
    list.AddObservation("60", { 10.0002, 85.0001, 20.0, 1.5 });
    list.AddObservation("60", { 190.0001, 275.0, 20.0, 1.5 });
    // One and one: face 1.
    MultiSetPointSet* even = list.AddPointSet("61");
    list.AddObservation("61", { 40.0, 95.0, 30.0, 1.5 });
    list.AddObservation("61", { 220.0, 265.0, 30.0, 1.5 });
    // The first reading excluded: the next used one is the target.
    MultiSetPointSet* excluded = list.AddPointSet("62");
    list.AddObservation("62", { 70.0, 91.0, 40.0, 1.5 });
    list.AddObservation("62", { 250.0, 268.0, 40.0, 1.5 });
    // Leaves the face 2 reading 250 / 268 as the first one used. On face 1 that is 250 - 180 = 70
    // and 360 - 268 = 92, the values expected below.
    excluded->observations[0]->use = 0;
    const struct {
        const char* what;
        MultiSetPointSet* set;
        double ha, za;
    } cases[] = { { "two face-1 readings", moreFaceOne, 190.0, 275.0 }, { "one and one", even, 40.0, 95.0 },
        { "first reading excluded", excluded, 70.0, 92.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sent = MeasureWithAutoTurn(c.set);
        // The target's face-1 values, turned when face 2 is due.
        const MultiSetObservation* target = nullptr;
        for (const auto& o : c.set->observations)
            if (o->use != 0) {
                target = o.get();
                break;
            }
        ASSERT_NE(target, nullptr);
        // Face 2 is due only when face 1 has strictly more readings; a tie goes to face 1. For the
        // first set, 10 / 85 then becomes 10 + 180 = 190 and 360 - 85 = 275.
        const bool faceTwo = c.set->face1Count > c.set->face2Count;
        const double ha = faceTwo ? std::fmod(target->obs.horizontal_angle + 180.0, 360.0) : target->obs.horizontal_angle;
        const double za = faceTwo ? 360.0 - target->obs.zenith_angle : target->obs.zenith_angle;
        // Checks the computed target against the values worked out by hand, so that the search for
        // the command below rests on a confirmed target.
        EXPECT_NEAR(ha, c.ha, 0.001);
        EXPECT_NEAR(za, c.za, 0.001);
        EXPECT_NE(sent.find(t2test::GeoComTurn(ha, za)), std::string::npos) << t2test::Printable(sent);
    }
    // Reopened after a measurement: the set stays selected and shown, the
    // point ID box empty.
    list.SelectSet(even);
    CString idText;
    int selectedRow = -1;
    RunSteps({ [&] {
        Active()->GetDlgItem(CMultiSetListDlg::IdPointId)->GetWindowText(idText);
        // The selection is read while the window is open. An invalid range means that nothing is
        // selected and leaves -1.
        const CCellRange range = list.GetGrid().GetSelectedCellRange();
        selectedRow = range.IsValid() ? range.GetMinRow() : -1;
        Active()->GetButton1()->SendMessage(BM_CLICK);
    } });
    EXPECT_EQ(list.DoModal(), CMultiSetListDlg::kResultMeasure);
    EXPECT_TRUE(idText.IsEmpty());
    // Row 0 holds the headings and -1 means no selection, so a real set must be above 0 before its
    // text is read.
    ASSERT_GT(selectedRow, 0);
    EXPECT_EQ(list.GetGrid().GetItemText(selectedRow, 0), CString("61"));
}

// The set has a usable reading, so there would be a target to turn to. That nothing is sent
// therefore comes from the model and not from an empty set.
TEST_F(MultiSetAutoTurn, AModelWithoutAPositioningCommandHasTheBoxDisabledAndTurnsNothing)
{
    instrument->Disconnect();
    ASSERT_EQ(instrument->SelectModel(0x2000001, 1), 1);
    ASSERT_EQ(instrument->CanTurn(), 0);
    MultiSetPointSet* set = list.AddPointSet("63");
    list.AddObservation("63", { 10.0, 85.0, 20.0, 1.5 });
    list.SelectSet(set);
    // -1 stands for a step that did not run, which keeps it apart from a box found disabled.
    int boxEnabled = -1;
    const size_t before = fake.Received().size();
    RunSteps({ [&] {
        boxEnabled = Active()->GetDlgItem(CMultiSetListDlg::IdAutoTurn)->IsWindowEnabled() ? 1 : 0;
        Active()->GetButton1()->SendMessage(BM_CLICK);
    } });
    EXPECT_EQ(list.DoModal(), CMultiSetListDlg::kResultMeasure);
    EXPECT_EQ(boxEnabled, 0);
    // Searches for the opening of the positioning request without its angles, so a turn to a
    // different target would be noticed too.
    EXPECT_EQ(fake.Received().substr(before).find("%R1Q,9027,"), std::string::npos);
}

} // namespace kw_multi_set_obs_dlg_test
using namespace kw_multi_set_obs_dlg_test;
