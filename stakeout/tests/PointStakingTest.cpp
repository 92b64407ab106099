// Choosing the design point: the staking controller's checks, then the
// Point Staking dialog driven as the crew drives it (typed IDs, Prev,
// Next, Nearest, the offset, Use List, Stake Point and Cancel).
#include "stakeout/tests/StakeEntryFixture.h"

#include <cmath>

// Drives the choice of a design point from the controller's preconditions through to the stake bar
// and back. In most tests a connected instrument and a stored point open the dialog, typed text
// and clicks change it, and the results are read from its design record, its boxes and the
// messages collected in scripted.shown. The controller's dialog is hidden rather than replaced
// between uses, so its point and offset survive a trip to the stake bar until Cancel clears them.
// The expected numbers rest on stored points 1 (N 5000 E 1000), 10 (5010, 1010), 11 (5020, 1010)
// and 12 (5030, 1020).
class PointStakingTest : public StakeEntryFixture { };

TEST_F(PointStakingTest, WithoutAnInstrumentNothingOpens)
{
    EXPECT_EQ(controller->StakePoint(nullptr), 0);
    // This check is fatal because the lines after it index shown[0], which an empty list does not
    // have.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text, "An instrument must be connected prior to continuing.");
    EXPECT_EQ(scripted.shown[0].caption, "Staking");
    EXPECT_EQ(controller->GetPointStakingDialog(), nullptr);
}

TEST_F(PointStakingTest, AnIncompleteSetupOffersTheOrientationAndADeclineOpensNothing)
{
    Connect();
    setup->GetCurrentSetup()->Clear();
    // The scripted answer must be in place before StakePoint runs, since the question is asked and
    // answered inside that call.
    scripted.answers = { IDNO };
    EXPECT_EQ(controller->StakePoint(nullptr), 0);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].caption, "Incomplete Occupied Data");
    EXPECT_EQ(controller->GetPointStakingDialog(), nullptr);
}

TEST_F(PointStakingTest, AGnssInstrumentSkipsTheSetupCheck)
{
    Connect();
    // The setup is emptied just as in the declined case above, so the instrument type set next is
    // what lets the dialog open without a question.
    setup->GetCurrentSetup()->Clear();
    app->SetInstrumentType(16);
    const cogo_point_rec design = Stored("10");
    ASSERT_NE(Open(&design), nullptr);
    EXPECT_TRUE(scripted.shown.empty());
    EXPECT_TRUE(dialog()->IsWindowVisible());
}

TEST_F(PointStakingTest, TheDesignPointShowsAndNoPointKeepsIt)
{
    Connect();
    const cogo_point_rec design = Stored("12");
    Open(&design);
    EXPECT_EQ(dialog()->GetNorthText(), units->FormatDistance(5030.0, 0, 0, 0, -1));
    EXPECT_EQ(dialog()->GetEastText(), units->FormatDistance(1020.0, 0, 0, 0, -1));
    EXPECT_EQ(dialog()->GetDescriptionText(), "NAIL");
    EXPECT_TRUE(StakeEnabled());
    // The stake bar hands the work back without a point.
    dialog()->HideModeless();
    // With no point passed, the same dialog object must come back still holding 12; a newly made
    // one would have lost it.
    CStkPntDlg* again = Open(nullptr);
    EXPECT_EQ(again, dialog());
    EXPECT_EQ(DesignId(), "12");
    EXPECT_TRUE(again->IsWindowVisible());
}

TEST_F(PointStakingTest, PrevAndNextWalkThePointIds)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    struct Step {
        UINT button;
        const char* expected;
    };
    // Next on the last ID keeps it.
    const Step steps[] = { { CStkPntDlg::IdNext, "11" }, { CStkPntDlg::IdNext, "12" },
        { CStkPntDlg::IdNext, "12" }, { CStkPntDlg::IdPrev, "11" }, { CStkPntDlg::IdPrev, "10" },
        { CStkPntDlg::IdPrev, "2" }, { CStkPntDlg::IdPrev, "1" }, { CStkPntDlg::IdPrev, "1" } };
    // From 10 the clicks give 11, 12, 12, 11, 10, 2, 1, 1. IDs are ordered by number: Prev from 10
    // reaches 2, whereas text order would put 10 before 2. Both ends hold instead of wrapping
    // round.
    for (const Step& step : steps) {
        Click(step.button);
        EXPECT_EQ(DesignId(), step.expected);
        CString shown;
        // The ID box is read apart from the design record, because a step has to update both.
        Item(CStkPntDlg::IdPointId)->GetWindowText(shown);
        EXPECT_EQ(shown, step.expected);
    }
    EXPECT_EQ(dialog()->GetNorthText(), units->FormatDistance(5000.0, 0, 0, 0, -1));
}

// Next and Prev with the role filter on "To Stake Out" (10, 11 and 12; the
// control points 1 and 2 are not): each step sees the project as it is at
// that moment, whatever was re-roled, stored, deleted or renamed since the
// last one.
TEST_F(PointStakingTest, TheRoleFilterSeesChangesMadeBetweenSteps)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    Item(CStkPntDlg::IdRoleFilter)->SetFocus();
    // Typing the first letter into the focused filter picks the entry starting with it; the check
    // on the text below stops the test if another entry was chosen, as the steps would then mean
    // nothing.
    UiTypeText("T");
    UiPumpUntilIdle();
    CString filter;
    Item(CStkPntDlg::IdRoleFilter)->GetWindowText(filter);
    ASSERT_EQ(filter, "To Stake Out");
    // The steps build on one another: each starts from the current point and the database left by
    // the one before, so inserting, removing or reordering a row changes the expected IDs after
    // it. Role 2 passes the filter and role 3 does not.
    const struct {
        const char* what;
        // Runs before the click. A failed ASSERT inside one of these lambdas leaves just the
        // lambda, so the loop still goes on to click and compare.
        std::function<void()> change;
        UINT button;
        const char* expected;
    } steps[] = {
        { "nothing changed", [] {}, CStkPntDlg::IdNext, "11" },
        { "12 staked meanwhile", [&] { database->FindPoint("12")->SetRole(3); }, CStkPntDlg::IdNext, "11" },
        { "13 stored after the current point",
            [&] { ASSERT_NE(Store(Point("13", 5040.0, 1020.0, 100.8, "NAIL"), 2), nullptr); }, CStkPntDlg::IdNext,
            "13" },
        { "back past the staked 12", [] {}, CStkPntDlg::IdPrev, "11" },
        { "11 deleted while another is current",
            [&] {
                // Moves from 11 to 13 first, so that the point deleted next is not the current
                // one. Prev from 13 must then pass the staked 12 and the missing 11 and land on
                // 10.
                Click(CStkPntDlg::IdNext);
                ASSERT_TRUE(database->DeletePoint(database->FindPoint("11")));
            },
            CStkPntDlg::IdPrev, "10" },
        { "12 back to stake", [&] { database->FindPoint("12")->SetRole(2); }, CStkPntDlg::IdNext, "12" },
        { "a control point made one to stake", [&] { database->FindPoint("2")->SetRole(2); }, CStkPntDlg::IdPrev,
            "10" },
        { "", [] {}, CStkPntDlg::IdPrev, "2" },
        { "13 renamed 3", [&] { ASSERT_EQ(database->RenamePoint("13", "3"), 1); }, CStkPntDlg::IdNext, "3" },
        { "on from its new place", [] {}, CStkPntDlg::IdNext, "10" },
        { "", [] {}, CStkPntDlg::IdNext, "12" },
        { "Next at the last keeps it", [] {}, CStkPntDlg::IdNext, "12" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Click(step.button);
        EXPECT_EQ(DesignId(), step.expected);
    }
}

TEST_F(PointStakingTest, AnUnknownIdClearsThePointAndAKnownOneBringsItBack)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    Type(CStkPntDlg::IdPointId, "99");
    EXPECT_TRUE(dialog()->GetNorthText().IsEmpty());
    EXPECT_TRUE(dialog()->GetDescriptionText().IsEmpty());
    // Staking is barred while the typed ID names no point, so the cleared record cannot reach the
    // stake bar.
    EXPECT_FALSE(StakeEnabled());
    Type(CStkPntDlg::IdPointId, "11");
    EXPECT_EQ(dialog()->GetNorthText(), units->FormatDistance(5020.0, 0, 0, 0, -1));
    EXPECT_EQ(dialog()->GetDescriptionText(), "HUB");
    EXPECT_TRUE(StakeEnabled());
}

TEST_F(PointStakingTest, AnOffsetMovesTheTargetAndOnlyARealOneDropsThePointLink)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    // A link of 0 here would make the later check for a dropped link pass without proving
    // anything.
    ASSERT_NE(design.link, 0);
    Open(&design);
    // A direction with a distance of zero moves nothing, so the target is still the stored point
    // and its link is kept.
    Type(CStkPntDlg::IdDirection, "90");
    StakeIt();
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    EXPECT_EQ(bar->GetDesign().link, design.link);
    EXPECT_DOUBLE_EQ(bar->GetDesign().east, 1010.0);
    bar->CloseStaking();
    UiPumpUntilIdle();

    // Closing the bar brings the dialog back with direction 90 still entered, which is why the
    // distance alone is typed next.
    ASSERT_TRUE(dialog()->IsWindowVisible());
    Type(CStkPntDlg::IdDistance, "5");
    // 5 m at 90 degrees from point 10 goes due east: 1010 + 5 = 1015, with the north unchanged at
    // 5010.
    EXPECT_NEAR(dialog()->GetTargetPoint().east, 1015.0, 1e-9);
    EXPECT_NEAR(dialog()->GetTargetPoint().north, 5010.0, 1e-9);
    EXPECT_EQ(dialog()->GetEastText(), units->FormatDistance(1015.0, 0, 0, 0, -1));
    StakeIt();
    // The target now lies 5 m from the stored point, so it no longer carries that point's link;
    // the elevation still comes from the design point.
    EXPECT_EQ(bar->GetDesign().link, 0);
    EXPECT_NEAR(bar->GetDesign().east, 1015.0, 1e-9);
    EXPECT_NEAR(bar->GetDesign().elevation, 100.5, 1e-9);
    bar->CloseStaking();
    UiPumpUntilIdle();
    // The offset applies to the next point chosen as well.
    Click(CStkPntDlg::IdNext);
    // Point 11 has the same east as 10, so the kept offset gives 1015 again; the north of 5020
    // shows that the point did change.
    EXPECT_NEAR(dialog()->GetTargetPoint().east, 1015.0, 1e-9);
    EXPECT_NEAR(dialog()->GetTargetPoint().north, 5020.0, 1e-9);
}

TEST_F(PointStakingTest, UnreadableOffsetTextKeepsTheLastValue)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    Type(CStkPntDlg::IdDistance, "2.5");
    // The parser says why; the box shows the kept value again.
    for (const char* text : { "1e999", "98..99" }) {
        // Emptied for each text, so that the count of one message belongs to this input alone.
        // 1e999 is too large for a double and 98..99 is malformed; both must leave 2.5 in force.
        scripted.shown.clear();
        Type(CStkPntDlg::IdDistance, text);
        EXPECT_DOUBLE_EQ(dialog()->GetOffsetDistance(), 2.5) << text;
        EXPECT_EQ(scripted.shown.size(), 1u) << text;
        CString shown;
        Item(CStkPntDlg::IdDistance)->GetWindowText(shown);
        EXPECT_EQ(shown, units->FormatDistance(2.5, 0, 0, 0, -1)) << text;
    }
    Type(CStkPntDlg::IdDirection, "45");
    Type(CStkPntDlg::IdDirection, "98..99");
    EXPECT_DOUBLE_EQ(dialog()->GetOffsetDirection(), 45.0);
}

TEST_F(PointStakingTest, ALayerPointCannotWalkButCanBeStaked)
{
    Connect();
    cogo_point_rec layer = Point("L7", 5040.0, 1040.0, 99.0, "TREE");
    // Status 2 is what marks the record as a layer point; it is handed to the dialog directly
    // instead of being fetched with Stored.
    layer.status = 2;
    Open(&layer);
    for (UINT id : { CStkPntDlg::IdPrev, CStkPntDlg::IdNext, CStkPntDlg::IdRoleFilter })
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Visible(CStkPntDlg::IdEditList));
    EXPECT_FALSE(Visible(CStkPntDlg::IdUseList));
    EXPECT_TRUE(StakeEnabled());
    // The button is disabled, so the click must change neither the ID nor the coordinates.
    Click(CStkPntDlg::IdNext);
    EXPECT_EQ(DesignId(), "L7");
    EXPECT_EQ(dialog()->GetNorthText(), units->FormatDistance(5040.0, 0, 0, 0, -1));

    // Back from staking a layer point: the dialog cancels itself.
    controller->StakePoint(nullptr);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog()->IsWindowVisible());
    EXPECT_STREQ(dialog()->GetDesignPoint().id, "");
    EXPECT_DOUBLE_EQ(dialog()->GetOffsetDistance(), 0.0);
}

TEST_F(PointStakingTest, UseListWalksTheWaitingPointsOfTheStakingList)
{
    Connect();
    CStakingList* list = theLandXmlDocument.GetStakingList();
    ASSERT_NE(list, nullptr);
    // The list order 12, 10, 11 differs from ID order, so going on from 12 to 10 below shows that
    // the list is being followed and not the IDs.
    for (const char* id : { "12", "10", "11" }) {
        cogo_point_rec record = Stored(id);
        ASSERT_EQ(list->AddPoint(&record, nullptr), 1) << id;
    }
    const cogo_point_rec design = Stored("11");
    Open(&design);
    Click(CStkPntDlg::IdUseList);
    Click(CStkPntDlg::IdUseList);
    Click(CStkPntDlg::IdUseList);
    // The three clicks must leave the flag at 1, or the walk below would go by point ID.
    ASSERT_EQ(dialog()->GetUseList(), 1);
    // The current 11 is the last entry of the list, yet Next gives 12, the first one. Prev on that
    // first entry later keeps it.
    Click(CStkPntDlg::IdNext);
    EXPECT_EQ(DesignId(), "12");
    Click(CStkPntDlg::IdNext);
    EXPECT_EQ(DesignId(), "10");
    Click(CStkPntDlg::IdPrev);
    EXPECT_EQ(DesignId(), "12");
    Click(CStkPntDlg::IdPrev);
    EXPECT_EQ(DesignId(), "12");

    // Stake Point keeps the flag; back from the bar the next waiting point
    // is offered.
    Click(CStkPntDlg::IdNext);
    // Point 10 is staked here, so the entry after it, 11, is the one offered when the bar closes.
    StakeIt();
    EXPECT_EQ(list->GetUseList(), 1);
    app->GetMainFrame()->GetStakeBar()->CloseStaking();
    UiPumpUntilIdle();
    EXPECT_EQ(DesignId(), "11");
}

TEST_F(PointStakingTest, NearestSearchesAroundTheObservedPoint)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    EXPECT_FALSE(Enabled(CStkPntDlg::IdNearest));
    // Backsight due north, circle 0: 31 m at 0 degrees lands at N 5031
    // E 1000; 11 is 14.87 m away, 12 20.02 m, 10 23.26 m, 1 31 m.
    cogo_point_rec observed;
    cogo_point_init(&observed);
    ASSERT_EQ(instrument->ComputeObservedPoint(0.0, 90.0, 31.0, 1.5, &observed, 0, nullptr), 1);
    ASSERT_NEAR(observed.north, 5031.0, 1e-3);
    // The observation is made behind the dialog's back; Nearest is checked as enabled after this
    // refresh.
    dialog()->UpdateDisplay();
    ASSERT_TRUE(Enabled(CStkPntDlg::IdNearest));
    Click(CStkPntDlg::IdNearest);
    EXPECT_EQ(DesignId(), "11");
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(PointStakingTest, CancelClearsThePointAndTheOffsetAndReopensTheMenu)
{
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    Type(CStkPntDlg::IdDistance, "3");
    dialog()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog()->IsWindowVisible());
    EXPECT_STREQ(dialog()->GetDesignPoint().id, "");
    // Cancel resets the offset, whereas returning from the stake bar keeps it for the next point.
    EXPECT_DOUBLE_EQ(dialog()->GetOffsetDistance(), 0.0);
}

TEST_F(PointStakingTest, CheckRoadNamesWhatTheRoadLacks)
{
    // The cases fix the order and the choice of checks. A zero length is reported first. Without
    // predefined cross-sections a road needs a profile and then a template, and its surface is not
    // asked for; with them it needs a surface, and neither profile nor template matters.
    struct Case {
        double length;
        int crossSections;
        bool profile;
        const char* templateName;
        const char* surface;
        int expected;
        const char* message;
    };
    const Case cases[] = {
        { 0.0, 0, true, "T", "S", 0, "The road cannot be staked because an alignment center line is missing" },
        { 100.0, 0, false, "T", "", 0,
            "The road cannot be staked because a vertical profile has yet to be defined/selected." },
        { 100.0, 0, true, "", "S", 0,
            "The road cannot be staked because a cross-section surface or template has yet to be "
            "defined/selected." },
        { 100.0, 1, false, "T", "", 0,
            "The road cannot be staked because a cross-section surface or template has yet to be "
            "defined/selected." },
        { 100.0, 0, true, "T", "", 1, nullptr },
        { 100.0, 1, false, "", "S", 1, nullptr },
    };
    // An empty alignment is enough, as these cases depend on whether a profile is set and not on
    // its content. It is declared outside the loop so that it outlives the roads pointing at it.
    CAlignment profileHolder;
    for (const Case& c : cases) {
        CAlignment road;
        road.SetLength(c.length);
        CAlignment::RoadSettings& settings = road.GetRoadSettings();
        settings.usePredefinedCrossSections = c.crossSections;
        settings.profile = c.profile ? &profileHolder : nullptr;
        settings.templateName = c.templateName;
        settings.surfaceLabel = c.surface;
        scripted.shown.clear();
        EXPECT_EQ(controller->CheckRoad(&road), c.expected) << c.length << c.crossSections << c.profile;
        if (c.message == nullptr) {
            EXPECT_TRUE(scripted.shown.empty());
        } else {
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_EQ(scripted.shown[0].text, c.message);
            EXPECT_EQ(scripted.shown[0].caption, "Stake Alignment");
        }
    }
}

// The coordinate rows lie inside the client area and clear of the bottom
// buttons in every layout (the desktop's dialog is the emulated screen,
// wider than high).
TEST_F(PointStakingTest, TheCoordinateRowsAreClearOfTheBottomButtons)
{
    const struct {
        const char* name;
        int width, height, layout;
        bool landscape;
    } layouts[] = { { "desktop", 1024, 768, 1947, true }, { "landscape", 320, 240, 1151, true },
        { "portrait", 240, 320, 1814, false } };
    Connect();
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        // The screen has to be set before the dialog is made, since the layout under test is the
        // one it opens with.
        UseScreen(l.width, l.height, l.layout, l.landscape);
        CStkPntDlg dialog;
        ASSERT_EQ(dialog.ShowModeless(1), 1);
        UiPumpUntilIdle();
        CRect client;
        dialog.GetClientRect(&client);
        auto rectOf = [&](CWnd* w) {
            CRect r;
            w->GetWindowRect(&r);
            // Window rectangles come in screen coordinates; they are moved into the dialog's
            // client coordinates so that rows, buttons and client area can be compared.
            dialog.ScreenToClient(&r);
            return r;
        };
        const CRect buttons[] = { rectOf(dialog.GetButton1()), rectOf(dialog.GetButton2()) };
        for (UINT id : { CStkPntDlg::IdNorthLabel, CStkPntDlg::IdNorthValue, CStkPntDlg::IdEastLabel,
                 CStkPntDlg::IdEastValue, CStkPntDlg::IdElevationLabel, CStkPntDlg::IdElevationValue }) {
            CWnd* row = dialog.GetDlgItem(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_TRUE(row->IsWindowVisible()) << id;
            const CRect r = rectOf(row);
            CRect inside;
            // The intersection equals the row itself just when the whole row is inside; a row
            // sticking out by one pixel gives a smaller rectangle.
            EXPECT_TRUE(inside.IntersectRect(&r, &client) && inside == r) << id;
            for (const CRect& b : buttons) {
                CRect overlap;
                // IntersectRect reports an overlap only when the shared area is not empty, so a
                // row may touch a button's edge.
                EXPECT_FALSE(overlap.IntersectRect(&r, &b)) << id;
            }
        }
        dialog.CloseModeless();
    }
}

TEST_F(PointStakingTest, AnOffsetDirectionTypedAsABearingIsThatBearingUnderEveryDirectionType)
{
    // S 30 W is a north azimuth of 210 degrees (207 when its angle is in
    // gons) whatever the project shows directions as; a plain number is a
    // direction as shown.
    Connect();
    const cogo_point_rec design = Stored("10");
    Open(&design);
    const struct {
        int angleUnit;
        const char* typed;
        // Indexed by the direction type 0, 1 or 2. In gons, 30 is 27 degrees, so S 30 W is 180 +
        // 27 = 207 for all three; the plain 30 is 27 from north, but 207 when azimuths count from
        // south.
        double azimuth[3]; // under north azimuths, south azimuths, bearings
    } cases[] = {
        { CUnitsSettings::kUnitDegMinSec, "S 30 W", { 210, 210, 210 } },
        { CUnitsSettings::kUnitDegMinSec, "S 30 00 15 W", { 210 + 15 / 3600.0, 210 + 15 / 3600.0, 210 + 15 / 3600.0 } },
        { CUnitsSettings::kUnitGons, "S 30 W", { 207, 207, 207 } },
        { CUnitsSettings::kUnitGons, "30", { 27, 207, 27 } },
    };
    for (const auto& c : cases)
        for (int type : { 0, 1, 2 }) {
            SCOPED_TRACE(::testing::Message() << c.typed << " unit " << c.angleUnit << " type " << type);
            // The units change while the dialog is open, so the direction must be typed again
            // afterwards to be read under the new settings.
            units->SetAngleUnit(c.angleUnit, 0);
            units->SetDirectionType(type, 0);
            scripted.shown.clear();
            Type(CStkPntDlg::IdDirection, c.typed);
            Type(CStkPntDlg::IdDistance, "10");
            const double a = c.azimuth[type] * M_PI / 180.0;
            // Azimuths run clockwise from north, so east takes the sine and north the cosine. At
            // 210 degrees, 10 m moves point 10 by -5 east and -8.66 north, to about E 1005, N
            // 5001.34.
            EXPECT_NEAR(dialog()->GetTargetPoint().east, design.east + 10 * std::sin(a), 1e-9);
            EXPECT_NEAR(dialog()->GetTargetPoint().north, design.north + 10 * std::cos(a), 1e-9);
            EXPECT_TRUE(scripted.shown.empty());
        }
}
