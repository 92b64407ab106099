// The zone editor: the zone page and the page buttons with their counts,
// slope modifiers with their derived columns and their type chosen from a
// list, refused widths, Add, Delete and Clear with their questions, Cancel
// restoring the zone and the return to the template editor; pictures at the
// three screen sizes.
#include "GridDropDown.h"
#include "RoadEditorTestSupport.h"
#include "RoadStakeTestSupport.h"
#include "ui/tests/ScreenFit.h"

#include "roads/CZone.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CZoneModifierDlg.h"
#include "ui/ToolButton.h"

#include <string>
#include <vector>

namespace kw_zone_modifier_dlg_test {

// The template editor as far as the zone editor sees it: it counts the
// refreshes it is asked for.
class CountingTemplateEditor : public CGradeModelEditorDlg {
public:
    // Only counts and does not call the base, so refreshes tells exactly how often the zone editor
    // handed control back.
    void RefreshView() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace kw_zone_modifier_dlg_test
using namespace kw_zone_modifier_dlg_test;

// Opens the editor on one lane, 4.0 wide from station 0 to 100, falling 2 % throughout. The dialog
// works directly on zone, so the tests type into the grid and then read the result from the zone's
// lists.
class ZoneModifierDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        zone.SetName("Lane");
        zone.SetPriority(1000);
        zone.SetStaStart(0.0);
        zone.SetStaEnd(100.0);
        zone.SetStartWidth(4.0);
        zone.SetEndWidth(4.0);
        zone.SetStartVertValue(-2.0);
        zone.SetEndVertValue(-2.0);
        zone.SetStartVertType(kZoneVertSlope);
        zone.SetEndVertType(kZoneVertSlope);
        dialog = std::make_unique<CZoneModifierDlg>();
        dialog->ShowModeless(1);
        dialog->SetZone(&zone, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }
    void TearDown() override
    {
        // The dialog was given pointers to zone and owner, so it goes first, before the base
        // fixture is taken down.
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    // A click on a tool button through the window layer.
    void Press(UINT id)
    {
        CToolButton* button = dialog->GetToolButton(id);
        // A fatal assertion in a helper leaves only the helper: after a missing button the calling
        // test still runs on.
        ASSERT_NE(button, nullptr);
        UiPumpUntilIdle();
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    std::string Caption(UINT id)
    {
        CString text;
        dialog->GetToolButton(id)->GetWindowText(text);
        return std::string(text);
    }
    bool Enabled(UINT id)
    {
        // Pending messages are handled first, so that the answer reflects the state after the last
        // action.
        UiPumpUntilIdle();
        return dialog->GetToolButton(id)->IsWindowEnabled() != FALSE;
    }
    bool ReadOnly(int row, int col) const { return (grid->GetItemState(row, col) & GVIS_READONLY) != 0; }
    // Dist and Sta format with the project's own units and differ only in the second argument, 0
    // for a distance and 1 for a station. Neither applies a scale factor.
    std::string Dist(double value) const { return std::string(units->FormatDistance(value, 0, 0, 0, -1)); }
    std::string Sta(double value) const { return std::string(units->FormatDistance(value, 1, 0, 0, -1)); }

    CZone zone;
    CountingTemplateEditor owner;
    std::unique_ptr<CZoneModifierDlg> dialog;
    CGridCtrl* grid = nullptr;
};

TEST_F(ZoneModifierDlgTest, OpeningShowsTheZoneAndTheCountsOfItsModifiers)
{
    // These modifiers go straight into the zone's lists, past the editor, so SetZone has to be
    // called again below before the captions can count them.
    for (int i = 0; i < 2; ++i)
        zone.GetWidthList().AddTail(new CZoneWidth(&zone));
    zone.GetSlopeList().AddTail(new CZoneSlope(&zone));
    dialog->SetZone(&zone, &owner);
    EXPECT_EQ(dialog->GetCaption(), "Zone: Lane");
    EXPECT_EQ(Caption(CZoneModifierDlg::IdWidths), "Widths (2)");
    EXPECT_EQ(Caption(CZoneModifierDlg::IdSlopes), "Slopes (1)");
    EXPECT_EQ(Caption(CZoneModifierDlg::IdCutFill), "Cut/Fill (0)");
    EXPECT_EQ(dialog->GetPage(), CZoneModifierDlg::kPageZone);
    ASSERT_EQ(grid->GetRowCount(), 8);
    // The zone page has no header row, so the name is already in row 0. On the modifier pages row
    // 0 holds the headings and modifier i is in row i + 1.
    const std::string rows[8][2] = { { "Zone Name", "Lane" }, { "Zone Priority", "1000" },
        { "Start Station", Sta(0.0) }, { "Start Width", Dist(4.0) }, { "Start Slope", "-2.000%" },
        { "End Station", Sta(100.0) }, { "End Width", Dist(4.0) }, { "End Slope", "-2.000%" } };
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(Text(grid, row, 0), rows[row][0]) << row;
        EXPECT_EQ(Text(grid, row, 1), rows[row][1]) << row;
    }
    // The zone page lists no modifiers, so there is nothing to add to, clear or delete from.
    for (UINT id : { CZoneModifierDlg::IdAdd, CZoneModifierDlg::IdClear, CZoneModifierDlg::IdDelete })
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ZoneModifierDlgTest, PageButtonsSwitchPagesAndBackToTheZone)
{
    Press(CZoneModifierDlg::IdWidths);
    EXPECT_EQ(dialog->GetPage(), CZoneModifierDlg::kPageWidths);
    EXPECT_TRUE(Enabled(CZoneModifierDlg::IdAdd));
    EXPECT_FALSE(Enabled(CZoneModifierDlg::IdDelete));
    EXPECT_EQ(Text(grid, 0, 1), "Start Width");
    Press(CZoneModifierDlg::IdCutFill);
    EXPECT_EQ(dialog->GetPage(), CZoneModifierDlg::kPageCutFill);
    // Only one page button is down at a time: pressing Cut/Fill has released Widths.
    EXPECT_EQ(dialog->GetToolButton(CZoneModifierDlg::IdWidths)->GetCheck(), 0);
    EXPECT_EQ(Text(grid, 0, 2), "Cut Slope");
    // The checked button pressed again returns to the zone page.
    Press(CZoneModifierDlg::IdCutFill);
    EXPECT_EQ(dialog->GetPage(), CZoneModifierDlg::kPageZone);
}

// Columns of the slope page: 0 type, 1 start station, 2 start slope, 3 start vertical distance, 4
// end station, 5 end slope, 6 end vertical distance. The type decides which of slope and distance
// is stored; the other is worked out from the zone's width and is read-only.
TEST_F(ZoneModifierDlgTest, SlopeModifiersShowTheDerivedColumnAndChangeType)
{
    Press(CZoneModifierDlg::IdSlopes);
    Press(CZoneModifierDlg::IdAdd);
    ASSERT_EQ(zone.GetSlopeList().GetCount(), 1);
    CZoneSlope* modifier = zone.GetSlopeList().GetHead();
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(Text(grid, 1, 0), "Slope");
    EXPECT_EQ(Text(grid, 1, 1), "");
    EXPECT_EQ(Text(grid, 1, 2), "0.000%");
    EXPECT_EQ(Text(grid, 1, 3), Dist(0.0));
    EXPECT_EQ(Caption(CZoneModifierDlg::IdSlopes), "Slopes (1)");

    // The stations come first because the derived distances need the zone's width at them. A slope
    // is taken with or without its percent sign, as "2" and "3%" show.
    EndEdit(dialog.get(), grid, 1, 1, "10");
    EndEdit(dialog.get(), grid, 1, 4, "30");
    EndEdit(dialog.get(), grid, 1, 2, "2");
    EndEdit(dialog.get(), grid, 1, 5, "3%");
    EXPECT_EQ(modifier->GetStaStart(), 10.0);
    EXPECT_EQ(modifier->GetEndVertValue(), 3.0);
    EXPECT_EQ(Text(grid, 1, 1), Sta(10.0));
    EXPECT_EQ(Text(grid, 1, 2), "2.000%");
    // 2 % of the zone's 4.0 at station 10.
    EXPECT_EQ(Text(grid, 1, 3), Dist(0.08));
    EXPECT_TRUE(ReadOnly(1, 3));
    EXPECT_FALSE(ReadOnly(1, 2));
    // A typed distance in a derived column changes nothing.
    EndEdit(dialog.get(), grid, 1, 3, "9");
    EXPECT_EQ(modifier->GetStartVertValue(), 2.0);

    // The type is chosen from the cell's list; the values follow it. At
    // the zone's 4.0: 2 % is 0.08 at the start, 3 % is 0.12 at the end.
    EXPECT_EQ(DropDownOptions(grid, 1, 0), (std::vector<std::string> { "Slope", "Vert Dist" }));
    // The cases run in order on the same modifier, each starting from what the one before left.
    // greyStart and greyEnd are the read-only columns: 2 and 5 while distances are stored, 3 and 6
    // while slopes are.
    const struct {
        const char* name;
        DropDownWay way;
        int type;
        double start, end;
        const char* shown;
        int greyStart, greyEnd;
    } cases[] = {
        { "Vert Dist", Option1, kZoneVertDistance, 0.08, 0.12, "Vert Dist", 2, 5 },
        { "Escape keeps it", Escape, kZoneVertDistance, 0.08, 0.12, "Vert Dist", 2, 5 },
        { "the same type again changes nothing", Option1, kZoneVertDistance, 0.08, 0.12, "Vert Dist", 2, 5 },
        { "Slope again", Option0, kZoneVertSlope, 2.0, 3.0, "Slope", 3, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Picking the type already set must not convert again: 0.08 taken as a percentage of 4.0
        // would become 0.0032.
        PickFromDropDown(grid, 1, 0, c.way);
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_EQ(modifier->GetStartVertType(), c.type);
        EXPECT_EQ(modifier->GetEndVertType(), c.type);
        // The values pass through a multiplication and a division by the width (2 % of 4.0 is
        // 0.08, and 0.08 / 4.0 is 2 % again), so they are compared within a tolerance and not
        // exactly.
        EXPECT_NEAR(modifier->GetStartVertValue(), c.start, 1e-12);
        EXPECT_NEAR(modifier->GetEndVertValue(), c.end, 1e-12);
        EXPECT_EQ(Text(grid, 1, 0), c.shown);
        EXPECT_TRUE(ReadOnly(1, c.greyStart));
        EXPECT_TRUE(ReadOnly(1, c.greyEnd));
        // The start pair is columns 2 and 3, which add up to 5, and the end pair 5 and 6, which
        // add up to 11. The subtraction therefore gives the partner of the grey column: 5 - 2 = 3
        // and 11 - 5 = 6.
        EXPECT_FALSE(ReadOnly(1, 5 - c.greyStart));
        EXPECT_FALSE(ReadOnly(1, 11 - c.greyEnd));
        // Whichever type is stored, the grid shows the same slopes and distances; only the
        // editable side changes.
        EXPECT_EQ(Text(grid, 1, 2), "2.000%");
        EXPECT_EQ(Text(grid, 1, 3), Dist(0.08));
        EXPECT_EQ(Text(grid, 1, 6), Dist(0.12));
        // The list is the row's own: it survives the row's refill.
        EXPECT_EQ(DropDownOptions(grid, 1, 0).size(), 2u);
    }
    // Other pages have no list in their first column.
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    EXPECT_TRUE(DropDownOptions(grid, 1, 0).empty());
    Tap(grid, 1, 0);
    EXPECT_EQ(OpenDropDown(grid), nullptr);
}

TEST_F(ZoneModifierDlgTest, AtAStationWithoutWidthAnyVerticalDistanceIsNoSlope)
{
    auto* modifier = new CZoneSlope(&zone);
    // Both stations lie past the zone's end at 100, where there is no width to divide 0.3 by. The
    // slope columns then show zero instead of the result of a division by zero.
    modifier->SetStaStart(150.0);
    modifier->SetStaEnd(160.0);
    modifier->SetStartVertType(kZoneVertDistance);
    modifier->SetEndVertType(kZoneVertDistance);
    modifier->SetStartVertValue(0.3);
    modifier->SetEndVertValue(-0.3);
    zone.GetSlopeList().AddTail(modifier);
    Press(CZoneModifierDlg::IdSlopes);
    EXPECT_EQ(Text(grid, 1, 0), "Vert Dist");
    EXPECT_EQ(Text(grid, 1, 2), "0.000%");
    EXPECT_EQ(Text(grid, 1, 5), "0.000%");
}

TEST_F(ZoneModifierDlgTest, WidthsAndCutFillSlopesOfZeroOrLessAreRefused)
{
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    CZoneWidth* width = zone.GetWidthList().GetHead();
    // A valid width goes in first, so that a refused entry can be seen to leave 5.0 behind, both
    // in the modifier and in the cell's text.
    EndEdit(dialog.get(), grid, 1, 1, "5");
    EXPECT_EQ(width->GetStartWidth(), 5.0);
    for (const char* typed : { "0", "-3", "", "abc" }) {
        EndEdit(dialog.get(), grid, 1, 1, typed);
        EXPECT_EQ(width->GetStartWidth(), 5.0) << typed;
        EXPECT_EQ(Text(grid, 1, 1), Dist(5.0)) << typed;
    }
    // Column 2 of the widths page is the end station, between the two widths in columns 1 and 3.
    EndEdit(dialog.get(), grid, 1, 2, "40");
    EXPECT_EQ(width->GetStaEnd(), 40.0);

    Press(CZoneModifierDlg::IdCutFill);
    Press(CZoneModifierDlg::IdAdd);
    CZoneCutFill* cutFill = zone.GetCutFillList().GetHead();
    EndEdit(dialog.get(), grid, 1, 2, "50");
    // The refused -1 does not disturb the cut slope typed just before it in the same row.
    EndEdit(dialog.get(), grid, 1, 3, "-1");
    EXPECT_EQ(cutFill->GetCutSlope(), 50.0);
    EXPECT_EQ(cutFill->GetFillSlope(), 0.0);
    EXPECT_EQ(Text(grid, 1, 2), "50.000%");
}

// A row just added acts on no station: left as it is, the lane keeps its
// width and the road its own slopes at the road's first station and
// everywhere else; once both stations are typed it acts between them.
TEST_F(ZoneModifierDlgTest, ANewRowActsOnNoStationUntilItsStationsAreTyped)
{
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    CZoneWidth* width = zone.GetWidthList().GetHead();
    ASSERT_NE(width, nullptr);
    EXPECT_FALSE(width->HasStaStart());
    EXPECT_FALSE(width->HasStaEnd());
    EXPECT_EQ(Text(grid, 1, 0), "");
    EXPECT_EQ(Text(grid, 1, 2), "");
    for (double station : { 0.0, 50.0, 100.0 })
        EXPECT_DOUBLE_EQ(zone.WidthAtStation(station), 4.0) << station;
    // Widths alone do not bring the row into force: while both stations are blank the lane is
    // still 4.0 wide.
    EndEdit(dialog.get(), grid, 1, 1, "3");
    EndEdit(dialog.get(), grid, 1, 3, "3");
    EXPECT_DOUBLE_EQ(zone.WidthAtStation(0.0), 4.0);
    EndEdit(dialog.get(), grid, 1, 0, "20");
    EndEdit(dialog.get(), grid, 1, 2, "40");
    EXPECT_DOUBLE_EQ(zone.WidthAtStation(0.0), 4.0);
    // Start and end width are both 3, so the width at station 30 is 3.0 however the row is
    // interpolated between 20 and 40. Station 0 lies outside that range and keeps the lane's 4.0.
    EXPECT_DOUBLE_EQ(zone.WidthAtStation(30.0), 3.0);

    Press(CZoneModifierDlg::IdCutFill);
    Press(CZoneModifierDlg::IdAdd);
    EXPECT_FALSE(zone.CutFillAtStation(0.0, nullptr, nullptr));
}

// A width modifier's widths are typed and shown on the ground under a
// combined scale factor, and kept on the grid; its stations are the road's.
TEST_F(ZoneModifierDlgTest, ModifierWidthsAreTypedOnTheGround)
{
    // The factor holds until the end of the test's scope. With 0.99962, a typed 15 is stored as
    // 14.9943 and a typed 20 as 19.9924, while the end station stays 40.
    ScaleFactorScope scale(road_stake_support::kGroundFactor);
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    CZoneWidth* width = zone.GetWidthList().GetHead();
    EndEdit(dialog.get(), grid, 1, 1, "15");
    EndEdit(dialog.get(), grid, 1, 3, "20");
    EndEdit(dialog.get(), grid, 1, 2, "40");
    EXPECT_NEAR(width->GetStartWidth(), 15.0 * road_stake_support::kGroundFactor, 1e-12);
    EXPECT_NEAR(width->GetEndWidth(), 20.0 * road_stake_support::kGroundFactor, 1e-12);
    EXPECT_EQ(width->GetStaEnd(), 40.0);
    // Showing divides the factor out again, so the cells read as typed and Dist gets the ground
    // value.
    EXPECT_EQ(Text(grid, 1, 1), Dist(15.0));
    EXPECT_EQ(Text(grid, 1, 3), Dist(20.0));
    EXPECT_EQ(Text(grid, 1, 2), Sta(40.0));
}

TEST_F(ZoneModifierDlgTest, DeleteAndClearAskFirstAndAHeaderTapSelectsNothing)
{
    Press(CZoneModifierDlg::IdWidths);
    for (int i = 0; i < 3; ++i)
        Press(CZoneModifierDlg::IdAdd);
    POSITION pos = zone.GetWidthList().GetHeadPosition();
    // The three rows get stations 10, 20 and 30, so that the one left after the deletions can be
    // recognised. They are set behind the editor's back, hence the ShowPage below.
    for (double station = 10.0; pos != nullptr; station += 10.0)
        zone.GetWidthList().GetNext(pos)->SetStaStart(station);
    dialog->ShowPage();
    Tap(grid, 2, 0);
    // Row 2 is the second modifier, index 1, because the headings take row 0. A tap on the
    // headings gives -1, which also disables Delete.
    EXPECT_EQ(dialog->GetSelectedIndex(), 1);
    EXPECT_TRUE(Enabled(CZoneModifierDlg::IdDelete));
    Tap(grid, 0, 1);
    EXPECT_EQ(dialog->GetSelectedIndex(), -1);
    EXPECT_FALSE(Enabled(CZoneModifierDlg::IdDelete));

    Tap(grid, 2, 0);
    // One scripted answer serves one question. Once the list is used up, questions are answered
    // with OK, which the later calls rely on.
    scripted.answers = { IDCANCEL };
    dialog->OnDelete();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Delete Selected ZoneWidth Modifier ?");
    EXPECT_EQ(zone.GetWidthList().GetCount(), 3);
    // OK, twice: the selection stays and takes the modifier moved into it.
    dialog->OnDelete();
    // Index 1 first removes station 20; station 30 moves up into index 1 and goes next, which
    // leaves station 10.
    dialog->OnDelete();
    ASSERT_EQ(zone.GetWidthList().GetCount(), 1);
    EXPECT_EQ(zone.GetWidthList().GetHead()->GetStaStart(), 10.0);
    // An index that names no modifier any more: nothing happens.
    const size_t asked = scripted.shown.size();
    // Index 1 is now past the end of a list of one, so the delete stops before asking and the
    // number of questions stays the same.
    dialog->OnDelete();
    EXPECT_EQ(scripted.shown.size(), asked);

    scripted.answers = { IDCANCEL };
    dialog->OnClear();
    EXPECT_EQ(std::string(scripted.shown.back().text), "Delete All ZoneWidth Modifiers?");
    EXPECT_EQ(zone.GetWidthList().GetCount(), 1);
    dialog->OnClear();
    EXPECT_TRUE(zone.GetWidthList().IsEmpty());
    EXPECT_EQ(Caption(CZoneModifierDlg::IdWidths), "Widths (0)");
}

TEST_F(ZoneModifierDlgTest, CancelRestoresTheZoneAndBothReturnToTheTemplateEditor)
{
    auto* kept = new CZoneSlope(&zone);
    kept->SetStaStart(5.0);
    kept->SetStaEnd(6.0);
    kept->SetEndVertValue(1.0);
    zone.GetSlopeList().AddTail(kept);
    // Cancel goes back to the zone as it was at SetZone. The fixture's call came before this
    // modifier was added, so a new one is needed for it to be part of what is restored.
    dialog->SetZone(&zone, &owner);
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    Press(CZoneModifierDlg::IdSlopes);
    EndEdit(dialog.get(), grid, 1, 1, "50");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(zone.GetWidthList().IsEmpty());
    ASSERT_EQ(zone.GetSlopeList().GetCount(), 1);
    // The modifier is looked up in the list again and not through kept, so the check holds whether
    // Cancel rewrites the object or replaces it.
    EXPECT_EQ(zone.GetSlopeList().GetHead()->GetStaStart(), 5.0);
    EXPECT_EQ(owner.refreshes, 1);
    // The test never shows the owner itself, so its being visible is the zone editor's doing.
    EXPECT_TRUE(owner.IsWindowVisible());

    dialog->ShowModeless(1);
    // The same dialog is opened a second time, and SetZone starts a new editing session. OK keeps
    // the added width, and the refresh count goes from 1 to 2.
    dialog->SetZone(&zone, &owner);
    Press(CZoneModifierDlg::IdWidths);
    Press(CZoneModifierDlg::IdAdd);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(zone.GetWidthList().GetCount(), 1);
    EXPECT_EQ(owner.refreshes, 2);
}

TEST_F(ZoneModifierDlgTest, PicturesAtTheThreeScreenSizes)
{
    auto* slope = new CZoneSlope(&zone);
    slope->SetStaStart(10.0);
    slope->SetStaEnd(30.0);
    slope->SetStartVertType(kZoneVertSlope);
    slope->SetEndVertType(kZoneVertSlope);
    slope->SetStartVertValue(-2.0);
    slope->SetEndVertValue(-4.0);
    zone.GetSlopeList().AddTail(slope);
    for (const Screen& size : kScreens) {
        for (int page : { 0, 1 }) {
            // Each screen's own dialog, in its layout.
            UseScreen(*app, size);
            dialog = std::make_unique<CZoneModifierDlg>();
            dialog->ShowModeless(1);
            dialog->SetZone(&zone, &owner);
            UiPumpUntilIdle();
            // The earlier grid went with the dialog just replaced, so the pointer must be fetched
            // again before Press or Tap uses it.
            grid = dialog->GetGrid();
            if (page == 1)
                Press(CZoneModifierDlg::IdSlopes);
            dialog->Invalidate();
            UiPumpUntilIdle();
            const std::string path = TestOutputPath(
                (std::string("roadui_zone_") + (page == 0 ? "zone" : "slopes") + "_" + size.tag + ".png")
                    .c_str());
            EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), path.c_str())) << path;
            SCOPED_TRACE(path);
            ExpectDialogFits(dialog.get());
        }
    }
    UseScreen(*app, kScreens[2]);
}

TEST_F(ZoneModifierDlgTest, PicturesOfTheVerticalTypeListAtTheThreeScreenSizes)
{
    // Two modifiers, 10 to 30 and 40 to 60, so that the list can be opened on the second row with
    // another row above it.
    for (double station : { 10.0, 40.0 }) {
        auto* slope = new CZoneSlope(&zone);
        slope->SetStaStart(station);
        slope->SetStaEnd(station + 20.0);
        slope->SetStartVertType(kZoneVertSlope);
        slope->SetEndVertType(kZoneVertSlope);
        slope->SetStartVertValue(-2.0);
        slope->SetEndVertValue(-4.0);
        zone.GetSlopeList().AddTail(slope);
    }
    // The helper calls this for each size and uses the grid it returns. Dialog and grid are kept
    // in the fixture, so they outlive the callback until the next size replaces them.
    RenderDropDownAtScreenSizes("roadui_zone_vert_type_list", [&](int width, int height) {
        // Width 640 is tested first and takes the desktop layout whatever the height; other sizes
        // are told apart by whether they are wider than high.
        app->SetLayout(width == 640 ? CKestrelwickApp::kLayoutDesktop : width > height ? 1151 : 1814);
        app->SetLandscape(width > height);
        app->SetEmulatedScreenSize(width, height);
        dialog = std::make_unique<CZoneModifierDlg>();
        dialog->ShowModeless(1);
        dialog->SetZone(&zone, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
        Press(CZoneModifierDlg::IdSlopes);
        Tap(grid, 2, 0);
        return grid;
    });
    // The callback leaves the application at its last size, so layout, orientation and screen size
    // are set back here.
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
    app->SetLandscape(true);
    app->SetEmulatedScreenSize(320, 240);
}

// A slope modifier's stations and slopes typed with more digits than the
// grid shows, the cells then opened and closed again without typing: the
// modifier keeps the typed values.
TEST_F(ZoneModifierDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    Press(CZoneModifierDlg::IdSlopes);
    Press(CZoneModifierDlg::IdAdd);
    ASSERT_EQ(zone.GetSlopeList().GetCount(), 1);
    CZoneSlope* modifier = zone.GetSlopeList().GetHead();
    EndEdit(dialog.get(), grid, 1, 1, "10.12345");
    EndEdit(dialog.get(), grid, 1, 4, "30.12345");
    EndEdit(dialog.get(), grid, 1, 2, "2.12345");
    EndEdit(dialog.get(), grid, 1, 5, "-3.12345");
    // Each cell gets back its own shown text, which is rounded: 2.12345 is shown as 2.123%.
    // Reading that back would store 2.123, so unchanged text must leave the value alone. The
    // second pass shows that repeating it does not shift the value either.
    for (int pass = 0; pass < 2; ++pass)
        for (int col : { 1, 2, 4, 5 })
            EndEdit(dialog.get(), grid, 1, col, Text(grid, 1, col).c_str());
    EXPECT_DOUBLE_EQ(modifier->GetStaStart(), 10.12345);
    EXPECT_DOUBLE_EQ(modifier->GetStaEnd(), 30.12345);
    EXPECT_DOUBLE_EQ(modifier->GetStartVertValue(), 2.12345);
    EXPECT_DOUBLE_EQ(modifier->GetEndVertValue(), -3.12345);
}
