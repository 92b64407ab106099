// The template editor: the zone grid of each side (derived and read-only
// columns, zones outside the station left out, values at the station with
// the modifiers), width and type entries, the commands (add, delete, clear,
// mirror, move, advanced edit), the station slider, the section's frame,
// Cancel and OK; pictures at the three screen sizes.
#include "GridDropDown.h"
#include "RoadEditorTestSupport.h"
#include "RoadStakeTestSupport.h"
#include "ui/tests/EnterWalkDriving.h"
#include "ui/tests/ScreenFit.h"

#include "model/CLandXmlReader.h"
#include "model/CLandXmlWriter.h"
#include "platform/base/tests/TestFiles.h"
#include "platform/base/tests/TestOutputPath.h"
#include "roads/CAlignment.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CZoneModifierDlg.h"
#include "ui/ToolButton.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <cstdlib>

namespace kw_grade_model_editor_dlg_test {

// A road "R" north from (E 1000, N 5000), 100 long from `start`, with one
// template "Main" whose sides hold `sides`.
std::string TemplateRoadXml(const std::string& sides, double start = 0.0)
{
    // The fixed part of the file fits this buffer; the sides are added to the result afterwards as
    // a string, so their length is not bound by it. Points are written northing first: 5000 1000
    // to 5100 1000 runs 100 to the north. The profile is level at 100 from `start` to `start` +
    // 100.
    char road[600];
    std::snprintf(road, sizeof road,
        "<LandXML><Alignments name=\"S\"><Alignment name=\"R\" length=\"100\" staStart=\"%g\">"
        "<CoordGeom><Line><Start>5000 1000</Start><End>5100 1000</End></Line></CoordGeom>"
        "<Profile name=\"P\"><ProfAlign name=\"Level\"><PVI>%g 100</PVI><PVI>%g "
        "100</PVI></ProfAlign></Profile>"
        "</Alignment></Alignments><GradeModel name=\"M\"><GradeSurface name=\"Main\" alignmentRef=\"R\" "
        "surfaceType=\"finalSurface\">",
        start, start, start + 100.0);
    return road + sides + "</GradeSurface></GradeModel></LandXML>";
}

// What the template writes.
std::string TemplateXmlOf(CGradeSurface& surface)
{
    // Tests take this text before and after an action and compare the two, so a change in anything
    // the template writes is noticed, not only in the fields a test looks at.
    CLandXmlWriter writer { CString() };
    surface.WriteXml(writer);
    return std::string(writer.GetContent());
}

// One width and one slope serve both ends, so the zone is constant along its length unless
// `modifiers` says otherwise. The slope is in percent: -2 over a width of 3.5 falls 0.07. The
// default stations cover a road that starts at 0; for another start they must be given.
std::string TemplateZoneXml(const char* name, int priority, double width, double slope, double from = 0.0,
    double to = 100.0, const std::string& modifiers = "")
{
    // The name passes through the fixed buffer, which suits the short names used here; the
    // modifiers are appended outside it and may be longer.
    char zone[400];
    std::snprintf(zone, sizeof zone,
        "<Zone name=\"%s\" priority=\"%d\" category=\"road_surface\" staStart=\"%g\" staEnd=\"%g\" "
        "startWidth=\"%g\" "
        "endWidth=\"%g\" startVertValue=\"%g\" startVertType=\"slope\" endVertValue=\"%g\" "
        "endVertType=\"slope\">",
        name, priority, from, to, width, width, slope, slope);
    return zone + modifiers + "</Zone>";
}

} // namespace kw_grade_model_editor_dlg_test
using namespace kw_grade_model_editor_dlg_test;

// Opens the editor on a small road read from a real file, so that a test can drive the grid and
// the commands and then look at the zones in the document itself. Row 0 of the grid is the heading
// and the zones begin at row 1. The columns are name, width, vertical type, slope and vertical
// distance, 0 to 4.
class GradeModelEditorDlgTest : public RoadEditorFixture {
protected:
    void TearDown() override
    {
        // The dialog goes first, while the road and the template it was given still exist, and
        // before the base fixture takes down its own part.
        dialog.reset();
        theLandXmlDocument.BuildDisplay(false);
        // The name is set only once the folder has been made, so a test that never got that far
        // removes nothing.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        RoadEditorFixture::TearDown();
    }

    // Reads the road and its template and opens the editor on it; `roomy`
    // gives it a window larger than the program's.
    void Open(const std::string& xml, bool roomy = true)
    {
        theLandXmlDocument.BuildDisplay(false);
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kw-template-editor-XXXXXX";
        // A failed ASSERT leaves the function it stands in, which must return void; here it ends
        // Open and not the calling test.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        const std::string path = folder + "/road.xml";
        WriteBytes(path, xml);
        CLandXmlReader reader;
        ASSERT_EQ(reader.ReadFile(CString(path), &theLandXmlDocument), 1);
        // Both pointers are looked up anew in the document at each Open. The document owns the
        // road and its template; the tests only borrow them.
        road = theLandXmlDocument.FindAlignment("R");
        ASSERT_NE(road, nullptr);
        surface = FindRoadTemplate("R", "Main");
        ASSERT_NE(surface, nullptr);
        // SetTemplate below is given the road and no second object, so the template and the
        // profile to work with are put in the road's settings beforehand.
        road->GetRoadSettings().gradeSurface = surface;
        road->GetRoadSettings().profile = road->GetProfiles().Find("P")->GetProfAligns().Find("Level");
        dialog = std::make_unique<CGradeModelEditorDlg>();
        // The window is shown and its messages handled before it is resized and filled, so the
        // grid and the buttons exist by then.
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        // Room for the grid beside the section view.
        if (roomy)
            dialog->MoveWindow(0, 0, 480, 600);
        dialog->SetTemplate(road, nullptr);
        UiPumpUntilIdle();
        // The grid belongs to the current dialog. A test that resets the dialog and calls Open
        // again must use the pointer set here, not one it kept.
        grid = dialog->GetGrid();
    }
    CZones* Side(int side) const { return surface->FindSide(side); }
    // The state is a set of flags, so the one for read-only is masked out and the others are
    // ignored.
    bool ReadOnly(int row, int col) const { return (grid->GetItemState(row, col) & GVIS_READONLY) != 0; }
    // Expected lengths go through the program's own formatter, so the tests do not depend on its
    // number of decimals or its unit.
    std::string Dist(double value) const { return std::string(units->FormatDistance(value, 0, 0, 0, -1)); }
    void CheckViewModifiers(bool on)
    {
        // A click turns the box over, so it is clicked only when its state differs from the one
        // wanted; asking twice for the same state does no harm. A real click also runs the
        // dialog's handler.
        auto* box = static_cast<CButton*>(dialog->GetDlgItem(CGradeModelEditorDlg::IdViewModifiers));
        if ((box->GetCheck() != 0) != on)
            UiClickCenter(box->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // The name cell of a zone's row carries the zone's pointer as item data. Valid for rows from 1
    // on, as row 0 is the heading.
    CZone* RowZone(int row) const { return reinterpret_cast<CZone*>(grid->GetItemData(row, 0)); }

    std::string folder;
    CAlignment* road = nullptr;
    CGradeSurface* surface = nullptr;
    std::unique_ptr<CGradeModelEditorDlg> dialog;
    CGridCtrl* grid = nullptr;
};

TEST_F(GradeModelEditorDlgTest, TheGridListsTheLeftZonesByPriorityWithTheDerivedColumnGrey)
{
    // The file gives Shoulder before Lane, so the order in the grid must come from the priorities.
    // Later begins at station 50 and the editor opens at 0, so it is left out: the heading and two
    // zones make three rows.
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Shoulder", 2000, 1.5, -4)
        + TemplateZoneXml("Lane", 1000, 3.5, -2) + TemplateZoneXml("Later", 3000, 1.0, 0, 50, 100)
        + "</Zones><Zones side=\"right\">" + TemplateZoneXml("Kerb", 1000, 0.5, 2) + "</Zones>"));
    EXPECT_EQ(dialog->GetCaption(), "Template: Main");
    EXPECT_EQ(dialog->GetStation(), 0.0);
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(grid, 0, 0), "Left Zones");
    // The last column is width x slope / 100: 3.5 x -2 / 100 = -0.07 for the lane and 1.5 x -4 /
    // 100 = -0.06 for the shoulder.
    const std::string rows[2][5] = { { "Lane", Dist(3.5), "Slope", "-2.000%", Dist(-0.07) },
        { "Shoulder", Dist(1.5), "Slope", "-4.000%", Dist(-0.06) } };
    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(Text(grid, row, col), rows[row - 1][col]) << row << "," << col;
    // With the type Slope the slope is entered and the vertical distance follows from it, so
    // column 4 is closed and column 3 open.
    EXPECT_TRUE(ReadOnly(1, 4));
    EXPECT_FALSE(ReadOnly(1, 3));
    // Without the modifiers the station cannot be moved.
    EXPECT_FALSE(dialog->GetSlider()->IsWindowEnabled());
    UiClickCenter(dialog->GetDlgItem(CGradeModelEditorDlg::IdRight)->GetSafeHwnd());
    UiPumpUntilIdle();
    // The right side is number 0.
    EXPECT_EQ(dialog->GetCurrentSide(), 0);
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(Text(grid, 0, 0), "Right Zones");
    EXPECT_EQ(Text(grid, 1, 0), "Kerb");
}

// By keys alone: Enter goes from value to value through the zone table in
// reading order (past the derived column), changing nothing; a width typed
// and Escape then leave the template as it was.
TEST_F(GradeModelEditorDlgTest, EnterWalksTheZoneTableAndEscapePutsItBack)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Shoulder", 2000, 1.5, -4)
        + TemplateZoneXml("Lane", 1000, 3.5, -2) + "</Zones>"));
    const std::string before = TemplateXmlOf(*surface);
    dialog->SetActiveWindow();
    // The function handed to the walk tells whether the template's text has changed, so a key
    // press that alters a value on the way is noticed.
    const kw_enter_walk::EnterWalk walk
        = kw_enter_walk::WalkGridByEnter(grid, [&] { return TemplateXmlOf(*surface) != before; });
    EXPECT_EQ(walk.faults, std::vector<std::string> {});
    EXPECT_EQ(walk.visited, walk.expected) << kw_enter_walk::Joined(walk.visited);
    EXPECT_EQ(walk.visited.size(), 7u); // two rows of four values, from the first
    // Typing on a focused cell opens it and Enter ends the entry, so no in-place edit is left open
    // when Escape is pressed below.
    grid->SetFocusCell(1, 1);
    UiTypeText("5");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    // Makes sure the typed width reached the template; without a change here, finding the old text
    // after Escape would prove nothing.
    ASSERT_NE(TemplateXmlOf(*surface), before);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(TemplateXmlOf(*surface), before);
}

TEST_F(GradeModelEditorDlgTest, WidthAndTypeEntries)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, 2) + "</Zones>"));
    CZone* lane = RowZone(1);
    // EndEdit hands the dialog the text a cell ends with. The single width cell stands for the
    // whole zone, so both the start and the end width must follow.
    EndEdit(dialog.get(), grid, 1, 1, "5");
    EXPECT_EQ(lane->GetStartWidth(), 5.0);
    EXPECT_EQ(lane->GetEndWidth(), 5.0);
    // The slope of 2 % stays and the distance is worked out again: 5 x 2 / 100 = 0.1.
    EXPECT_EQ(Text(grid, 1, 4), Dist(0.1));
    // A negative width, a typed zero and text that is no number are refused: the zone keeps 5 and
    // the cell goes back to showing it.
    for (const char* refused : { "-3", "0", "abc" }) {
        EndEdit(dialog.get(), grid, 1, 1, refused);
        EXPECT_EQ(lane->GetStartWidth(), 5.0) << refused;
        EXPECT_EQ(Text(grid, 1, 1), Dist(5.0)) << refused;
    }
    // Changing the type keeps the shape of the zone. The value is converted, 2 % over a width of 5
    // becoming a distance of 0.1, and the closed column changes from the distance to the slope.
    EndEdit(dialog.get(), grid, 1, 2, "Vert Dist");
    EXPECT_EQ(lane->GetStartVertType(), kZoneVertDistance);
    EXPECT_NEAR(lane->GetStartVertValue(), 0.1, 1e-12);
    EXPECT_NEAR(lane->GetEndVertValue(), 0.1, 1e-12);
    EXPECT_TRUE(ReadOnly(1, 3));
    EXPECT_FALSE(ReadOnly(1, 4));
    EXPECT_EQ(Text(grid, 1, 3), "2.000%");
    // Now the slope is the derived value: 0.3 / 5 x 100 = 6 %.
    EndEdit(dialog.get(), grid, 1, 4, "0.3");
    EXPECT_EQ(Text(grid, 1, 3), "6.000%");
    EndEdit(dialog.get(), grid, 1, 0, "Driving lane");
    EXPECT_EQ(lane->GetName(), "Driving lane");

    // On no width a vertical distance is no slope.
    lane->SetStartWidth(0.0);
    // The width was set on the zone directly, behind the dialog's back, so the grid has to be
    // filled again. With a width of 0 the slope cannot be had by division, and 0 is shown.
    dialog->RefreshView();
    EXPECT_EQ(Text(grid, 1, 3), "0.000%");
}

// Under a combined scale factor a zone width is typed and shown on the
// ground, as every length of the road editors, and kept on the grid: the
// edge is staked where the crew measured it, 15 m out, not 6 mm short.
TEST_F(GradeModelEditorDlgTest, AZoneWidthIsTypedOnTheGround)
{
    // Set before the dialog is opened, and in force until the test ends.
    ScaleFactorScope scale(road_stake_support::kGroundFactor);
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, 2) + "</Zones>"));
    CZone* lane = RowZone(1);
    EndEdit(dialog.get(), grid, 1, 1, "15");
    // The typed 15 is a ground length; times the factor it is the grid length that the zone keeps,
    // at both ends.
    EXPECT_NEAR(lane->GetStartWidth(), 15.0 * road_stake_support::kGroundFactor, 1e-12);
    EXPECT_NEAR(lane->GetEndWidth(), 15.0 * road_stake_support::kGroundFactor, 1e-12);
    EXPECT_EQ(Text(grid, 1, 1), Dist(15.0));
}

// A width and a slope typed with more digits than the grid shows, their
// cells then opened and closed again without typing (the grid ends every
// in-place edit with the cell's text): the zone keeps the typed values. A
// fall that rounds to no slope shows "0.000%", never "-0.000%".
TEST_F(GradeModelEditorDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, 2) + "</Zones>"));
    CZone* lane = RowZone(1);
    EndEdit(dialog.get(), grid, 1, 1, "10.12345");
    EndEdit(dialog.get(), grid, 1, 3, "-2.12345");
    // The cells' own rounded text is handed back, twice. The slope shows as "-2.123%"; taking that
    // text as a new entry would turn -2.12345 into -2.123.
    for (int pass = 0; pass < 2; ++pass)
        for (int col : { 1, 3 })
            EndEdit(dialog.get(), grid, 1, col, Text(grid, 1, col).c_str());
    // Compared to the last few bits of a double, so that even a small loss of digits shows.
    EXPECT_DOUBLE_EQ(lane->GetStartWidth(), 10.12345);
    EXPECT_DOUBLE_EQ(lane->GetEndWidth(), 10.12345);
    EXPECT_DOUBLE_EQ(lane->GetStartVertValue(), -2.12345);
    EXPECT_DOUBLE_EQ(lane->GetEndVertValue(), -2.12345);

    // -0.00004 over 10.12345 is a fall of 0.0004 %.
    EndEdit(dialog.get(), grid, 1, 2, "Vert Dist");
    EndEdit(dialog.get(), grid, 1, 4, "-0.00004");
    EXPECT_EQ(Text(grid, 1, 3), "0.000%");
    // Just past the rounding limit: -0.00006 / 10.12345 x 100 is about -0.0006 %, which rounds to
    // -0.001 and must keep its sign.
    EndEdit(dialog.get(), grid, 1, 4, "-0.00006");
    EXPECT_EQ(Text(grid, 1, 3), "-0.001%");
}

TEST_F(GradeModelEditorDlgTest, TheVerticalTypeIsChosenFromItsList)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 5, 2) + "</Zones>"));
    CZone* lane = RowZone(1);
    // The order matters to the cases below: Option0 picks Slope and Option1 picks Vert Dist.
    EXPECT_EQ(DropDownOptions(grid, 1, 2), (std::vector<std::string> { "Slope", "Vert Dist" }));

    // Width 5: a slope of 2 % is a vertical distance of 5 x 2 / 100 = 0.1.
    const struct {
        const char* name;
        DropDownWay way;
        int type;
        double value;
        const char* shown;
        // The derived column, 3 for the slope or 4 for the distance. The two add up to 7, so 7
        // less this one gives the column that stays open.
        int greyColumn;
    } cases[] = {
        { "Vert Dist", Option1, kZoneVertDistance, 0.1, "Vert Dist", 3 },
        { "Escape keeps it", Escape, kZoneVertDistance, 0.1, "Vert Dist", 3 },
        { "Slope again", Option0, kZoneVertSlope, 2.0, "Slope", 4 },
    };
    // The cases run in order on one zone, each starting from what the last one left: Escape is
    // tried on Vert Dist, and the third case converts 0.1 back to 2 %.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PickFromDropDown(grid, 1, 2, c.way);
        EXPECT_FALSE(grid->IsEditing());
        // Escape closes the list alone; it must not reach the dialog, where it would cancel the
        // whole edit.
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(lane->GetStartVertType(), c.type);
        EXPECT_EQ(lane->GetEndVertType(), c.type);
        EXPECT_NEAR(lane->GetStartVertValue(), c.value, 1e-12);
        EXPECT_NEAR(lane->GetEndVertValue(), c.value, 1e-12);
        EXPECT_EQ(Text(grid, 1, 2), c.shown);
        EXPECT_TRUE(ReadOnly(1, c.greyColumn));
        EXPECT_FALSE(ReadOnly(1, 7 - c.greyColumn));
        // These two texts are the same in all the cases, because a change of type only changes
        // which of the two values is stored.
        EXPECT_EQ(Text(grid, 1, 3), "2.000%");
        EXPECT_EQ(Text(grid, 1, 4), Dist(0.1));
    }

    // Values at the station are not edited here: the list does not open.
    CheckViewModifiers(true);
    Tap(grid, 1, 2);
    EXPECT_EQ(OpenDropDown(grid), nullptr);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(lane->GetStartVertType(), kZoneVertSlope);
}

TEST_F(GradeModelEditorDlgTest, PicturesOfTheVerticalTypeListAtTheThreeScreenSizes)
{
    const std::string xml = TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2)
        + TemplateZoneXml("Shoulder", 2000, 1.5, -4) + TemplateZoneXml("Ditch", 3000, 2.0, -25) + "</Zones>");
    // The function runs once for each screen size. It sets up a fresh dialog, opens the list on
    // the second zone's type and returns the grid that holds it.
    RenderDropDownAtScreenSizes("roadui_template_vert_type_list", [&](int width, int height) {
        app->SetLayout(width == 640 ? CKestrelwickApp::kLayoutDesktop : 1814);
        app->SetLandscape(width > height);
        // The old dialog is dropped before Open reads the document again, so it does not outlive
        // the road it was showing.
        dialog.reset();
        Open(xml);
        // Open has given the dialog its own roomy size, so the screen's size is set after it and
        // the template is put in again.
        dialog->MoveWindow(0, 0, width, height);
        dialog->SetTemplate(road, nullptr);
        UiPumpUntilIdle();
        Tap(grid, 2, 2);
        return grid;
    });
    // The function leaves behind the layout of the size it ran with last, so the desktop's is set
    // again.
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
}

TEST_F(GradeModelEditorDlgTest, AddedZonesAreNamedByCountAndPlacedOutsideTheOthers)
{
    // Both sides are present but empty, so the grid starts with its heading alone.
    Open(TemplateRoadXml("<Zones side=\"left\"></Zones><Zones side=\"right\"></Zones>"));
    EXPECT_EQ(grid->GetRowCount(), 1);
    dialog->OnAddZone();
    dialog->OnAddZone();
    CZoneCollection& zones = Side(CZones::kSideLeft)->GetZoneCollection();
    ASSERT_EQ(zones.GetCount(), 2);
    CZone* first = zones.GetHead();
    EXPECT_EQ(first->GetName(), "Zone 1");
    // Priorities go up in steps of 1000 from the innermost zone outwards. A new zone covers the
    // whole road, 0 to 100, with no width and no slope; the zero that is refused as a typed width
    // is allowed here.
    EXPECT_EQ(first->GetPriority(), 1000);
    EXPECT_EQ(first->GetStaStart(), 0.0);
    EXPECT_EQ(first->GetStaEnd(), 100.0);
    EXPECT_EQ(first->GetStartWidth(), 0.0);
    EXPECT_EQ(first->GetStartVertType(), kZoneVertSlope);
    EXPECT_EQ(zones.GetTail()->GetPriority(), 2000);
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(grid, 1, 3), "0.000%");

    // Deleting the first and adding again: the name comes from the count.
    Tap(grid, 1, 0);
    EXPECT_EQ(dialog->GetSelectedZone(), first);
    EXPECT_EQ(grid->GetItemImage(1, 0), CGradeModelEditorDlg::kCurrentRowImage);
    // One answer is scripted, for the first question only. The second OnDeleteZone finds none left
    // and its question counts as agreed.
    scripted.answers = { IDCANCEL };
    dialog->OnDeleteZone();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "Delete Left Zone Zone 1?");
    EXPECT_EQ(zones.GetCount(), 2);
    dialog->OnDeleteZone();
    EXPECT_EQ(zones.GetCount(), 1);
    // The selection is dropped with the zone, so no later command can act on a zone that is gone.
    EXPECT_EQ(dialog->GetSelectedZone(), nullptr);
    dialog->OnAddZone();
    // One zone is left, "Zone 2" with priority 2000. The new name is the count plus one, so "Zone
    // 2" comes up a second time, while the priority is the outermost one plus 1000. Names may
    // repeat; the priority keeps the new zone outside.
    EXPECT_EQ(zones.GetTail()->GetName(), "Zone 2");
    EXPECT_EQ(zones.GetTail()->GetPriority(), 3000);
}

TEST_F(GradeModelEditorDlgTest, MovesSwapPrioritiesWithTheNeighbourRow)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("A", 1000, 1, 0)
        + TemplateZoneXml("B", 2000, 2, 0) + TemplateZoneXml("C", 3000, 3, 0) + "</Zones>"));
    Tap(grid, 1, 0);
    // A is already the innermost zone, so there is no neighbour to swap with and nothing changes.
    dialog->OnMoveIn();
    EXPECT_EQ(Text(grid, 1, 0), "A");
    // A and B exchange 1000 and 2000. The rows are sorted again and the current row follows A, so
    // pressing the command repeatedly keeps moving the same zone.
    dialog->OnMoveOut();
    EXPECT_EQ(dialog->GetCurrentRow(), 2);
    EXPECT_EQ(Text(grid, 1, 0), "B");
    EXPECT_EQ(Text(grid, 2, 0), "A");
    EXPECT_EQ(dialog->GetSelectedZone()->GetPriority(), 2000);
    dialog->OnMoveOut();
    // The move before this one took A to row 3, the outermost; this one has no neighbour left and
    // does nothing.
    dialog->OnMoveOut();
    EXPECT_EQ(dialog->GetCurrentRow(), 3);
    EXPECT_EQ(Text(grid, 3, 0), "A");
    dialog->OnMoveIn();
    EXPECT_EQ(Text(grid, 2, 0), "A");
}

TEST_F(GradeModelEditorDlgTest, ModifiersAtTheStationMakeEveryCellReadOnly)
{
    const std::string widen = "<ZoneWidth staStart=\"40\" staEnd=\"60\" startWidth=\"4\" endWidth=\"6\"/>";
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2, 0, 100, widen)
        + TemplateZoneXml("Late", 2000, 1, 0, 30, 100) + "</Zones>"));
    // The heading and Lane: at station 0 the zone Late, which starts at 30, is not there yet.
    ASSERT_EQ(grid->GetRowCount(), 2);
    CheckViewModifiers(true);
    EXPECT_TRUE(dialog->GetSlider()->IsWindowEnabled());
    for (int col = 0; col < 5; ++col)
        EXPECT_TRUE(ReadOnly(1, col)) << col;
    // The slider to 50, end of scroll: the zone of station 30 on joins.
    dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50),
        reinterpret_cast<LPARAM>(dialog->GetSlider()->GetSafeHwnd()));
    dialog->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
        reinterpret_cast<LPARAM>(dialog->GetSlider()->GetSafeHwnd()));
    EXPECT_EQ(dialog->GetStation(), 50.0);
    // Halfway between 40 and 60 the width is halfway between 4 and 6, which is 5, and not the
    // zone's own 3.5.
    EXPECT_EQ(Text(grid, 1, 1), Dist(5.0));
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(grid, 2, 0), "Late");
    // Entries change nothing while the values are the station's.
    EndEdit(dialog.get(), grid, 1, 1, "9");
    // The zone keeps its own width: neither the refused 9 nor the 5 shown for the station has been
    // written into it.
    EXPECT_EQ(RowZone(1)->GetStartWidth(), 3.5);
}

TEST_F(GradeModelEditorDlgTest, TheSliderStopsAtTheRoadsStart)
{
    // The road starts at station 1000, so the zone's stations are given to match.
    Open(TemplateRoadXml(
        "<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2, 1000, 1100) + "</Zones>", 1000.0));
    EXPECT_EQ(dialog->GetStation(), 1000.0);
    // 990 lies before the road and is held at its start.
    dialog->OnSliderScroll(SB_THUMBTRACK, 990);
    EXPECT_EQ(dialog->GetStation(), 1000.0);
    dialog->OnSliderScroll(SB_THUMBTRACK, 1040);
    EXPECT_EQ(dialog->GetStation(), 1040.0);
    // The slider's position is the station itself, not a distance from the road's start.
    EXPECT_EQ(dialog->GetSlider()->GetScrollPos(), 1040);
}

TEST_F(GradeModelEditorDlgTest, AnEmptySectionIsFramedAroundTheCentreLine)
{
    Open(TemplateRoadXml("<Zones side=\"left\"></Zones>"));
    dialog->GetToolButton(CGradeModelEditorDlg::IdSectionView)->SetCheck(1);
    // The section is drawn first and its frame read afterwards.
    dialog->DrawTemplateSection();
    double minX, maxX, minY, maxY;
    dialog->GetFrame(&minX, &maxX, &minY, &maxY);
    // Without zones there is nothing to fit the frame to, so it has a fixed size, 100 wide and 4
    // high, with the centre line in the middle.
    EXPECT_EQ(minX, -50.0);
    EXPECT_EQ(maxX, 50.0);
    EXPECT_EQ(minY, -2.0);
    EXPECT_EQ(maxY, 2.0);
}

TEST_F(GradeModelEditorDlgTest, MirrorAsksBeforeReplacingAndCopiesKeepNamesAndPriorities)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("A", 1000, 3.5, -2)
        + TemplateZoneXml("B", 2000, 1.5, -4) + "</Zones><Zones side=\"right\">"
        + TemplateZoneXml("Old", 1000, 9, 0) + "</Zones>"));
    // The right side holds a zone already, so a question comes first. Cancel leaves Old alone; the
    // second call, with no scripted answer left, goes through.
    scripted.answers = { IDCANCEL };
    dialog->OnMirrorLeftToRight();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Confirm Copy");
    EXPECT_EQ(Side(CZones::kSideRight)->GetZoneCollection().GetHead()->GetName(), "Old");
    dialog->OnMirrorLeftToRight();
    CZoneCollection& right = Side(CZones::kSideRight)->GetZoneCollection();
    // Two and not three: the copies replace Old and are not added to it.
    ASSERT_EQ(right.GetCount(), 2);
    EXPECT_EQ(right.GetTail()->GetName(), "B");
    EXPECT_EQ(right.GetTail()->GetPriority(), 2000);
    // A copy must belong to the side it was put on, not to the one it was copied from.
    EXPECT_EQ(right.GetTail()->GetParent(), Side(CZones::kSideRight));
}

TEST_F(GradeModelEditorDlgTest, CancelPutsTheTemplateBackAndOkKeepsTheEdits)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("A", 1000, 3.5, -2)
        + TemplateZoneXml("B", 2000, 1.5, -4) + "</Zones>"));
    const std::string before = TemplateXmlOf(*surface);
    dialog->OnClearAll();
    EXPECT_EQ(std::string(scripted.shown.back().text), "Delete All Zones on Left?");
    EXPECT_TRUE(Side(CZones::kSideLeft)->GetZoneCollection().IsEmpty());
    // The same command message that the Cancel button sends. The cleared zones must come back
    // exactly as they were written before.
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_EQ(TemplateXmlOf(*surface), before);

    // The same dialog is shown again. SetTemplate starts a new edit, and this time OK ends it,
    // giving the result 1 and leaving the side empty.
    dialog->ShowModeless(1);
    dialog->SetTemplate(road, nullptr);
    dialog->OnClearAll();
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog->GetResult(), 1);
    EXPECT_TRUE(Side(CZones::kSideLeft)->GetZoneCollection().IsEmpty());
}

TEST_F(GradeModelEditorDlgTest, AdvancedEditNeedsAZoneAndReturnsHere)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("A", 1000, 3.5, -2) + "</Zones>"));
    // No row has been tapped yet, so the command only gives its message and no zone editor is
    // made.
    dialog->OnAdvancedEdit();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text), "A zone must first be selected.");
    EXPECT_EQ(dialog->GetZoneEditor(), nullptr);
    Tap(grid, 1, 0);
    dialog->OnAdvancedEdit();
    CZoneModifierDlg* zoneEditor = dialog->GetZoneEditor();
    ASSERT_NE(zoneEditor, nullptr);
    // The two dialogs take turns: this one hides while the zone editor is open and comes back when
    // that one ends.
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_TRUE(zoneEditor->IsWindowVisible());
    EXPECT_EQ(zoneEditor->GetZone(), RowZone(1));
    zoneEditor->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(grid->GetRowCount(), 2);
}

TEST_F(GradeModelEditorDlgTest, PicturesAtTheThreeScreenSizes)
{
    const std::string xml = TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2)
        + TemplateZoneXml("Shoulder", 2000, 1.5, -4) + TemplateZoneXml("Ditch", 3000, 2.0, -25)
        + "</Zones><Zones side=\"right\">" + TemplateZoneXml("Lane", 1000, 3.5, -2) + "</Zones>");
    struct Size {
        const char* tag;
        int width, height;
    } sizes[3] = { { "320x240", 320, 240 }, { "240x320", 240, 320 }, { "desktop", 640, 480 } };
    for (const Size& size : sizes) {
        const bool desktop = std::string(size.tag) == "desktop";
        app->SetLayout(desktop ? CKestrelwickApp::kLayoutDesktop : 1814);
        app->SetLandscape(size.width > size.height);
        dialog.reset();
        Open(xml);
        dialog->MoveWindow(0, 0, size.width, size.height);
        // The section view is switched on before the template is put in, so the pictures show the
        // grid together with the section.
        dialog->GetToolButton(CGradeModelEditorDlg::IdSectionView)->SetCheck(1);
        dialog->SetTemplate(road, nullptr);
        UiPumpUntilIdle();
        // A row is tapped so that the mark of the current row is in the picture too.
        Tap(grid, 2, 0);
        EXPECT_EQ(dialog->GetCurrentRow(), 2) << size.tag;
        dialog->Invalidate();
        UiPumpUntilIdle();
        const std::string path
            = TestOutputPath((std::string("roadui_template_") + size.tag + ".png").c_str());
        EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), path.c_str())) << path;

        SCOPED_TRACE(size.tag);
        // Besides the picture, which needs someone to look at it, the layout is checked in code at
        // each size.
        ExpectDialogFits(dialog.get());
    }
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
}

TEST_F(GradeModelEditorDlgTest, PicturesOfTheZonesInTheMapInPlanAndIn3D)
{
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
    app->SetLandscape(true);
    const std::string zones = TemplateZoneXml("Lane", 1000, 3.5, -2) + TemplateZoneXml("Shoulder", 2000, 1.5, -4)
        + TemplateZoneXml("Ditch", 3000, 2.0, -25);
    Open(TemplateRoadXml("<Zones side=\"left\">" + zones + "</Zones><Zones side=\"right\">" + zones + "</Zones>"));
    const struct {
        UINT button;
        const char* picture;
    } views[] = { { CGradeModelEditorDlg::IdShow2D, "roadui_template_zones_plan.png" },
        { CGradeModelEditorDlg::IdShow3D, "roadui_template_zones_3d.png" } };
    // The plan comes first and the 3D view second, both from the same open dialog, so the second
    // picture starts from the state the first one left.
    for (const auto& v : views) {
        SCOPED_TRACE(v.picture);
        CWnd* button = dialog->GetDlgItem(static_cast<int>(v.button));
        ASSERT_TRUE(button->IsWindowVisible());
        UiClickCenter(button->GetSafeHwnd());
        UiPumpUntilIdle();
        // The key is 0 as long as the template has nothing in the map.
        ASSERT_NE(surface->GetSegmentKey(), 0);
        // Both sides' zones are faces in the map.
        EXPECT_GT(countContents(surface->GetSegmentKey(), "everything"), 0);
        // Brings the zones into view for the plan; the 3D view then replaces this camera with its
        // own.
        map.view->FitCamera();
        if (v.button == CGradeModelEditorDlg::IdShow3D) {
            // Solid faces, seen from the south-west and above.
            UiClickCenter(dialog->GetDlgItem(CGradeModelEditorDlg::IdSolid)->GetSafeHwnd());
            UiPumpUntilIdle();
            // The zones lie at the profile's 100 m: the camera looks at
            // their middle (the map's coordinates start at the road's
            // start) from the south-west, above.
            map.view->SetCamera(-40.0f, -30.0f, 140.0f, 0.0f, 50.0f, 100.0f, 60.0f, 45.0f);
        }
        map.view->Update(0);
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath(v.picture).c_str()));
    }
}

TEST_F(GradeModelEditorDlgTest, ATypedStationMovesTheSectionAndTheSlider)
{
    Open(TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2)
        + TemplateZoneXml("Late", 2000, 1, 0, 30, 100) + "</Zones>"));
    // The station can be moved only while the modifiers are shown.
    CheckViewModifiers(true);
    CWnd* edit = dialog->GetDlgItem(CGradeModelEditorDlg::IdStation);
    UiClickCenter(edit->GetSafeHwnd());
    UiPumpUntilIdle();
    // Selects the old text, so that the typed station replaces it instead of being added to it.
    UiKeyChord(VK_CONTROL, 'A');
    UiTypeText("45");
    // Leaving the box takes the station.
    Tap(grid, 1, 0);
    EXPECT_EQ(dialog->GetStation(), 45.0);
    EXPECT_EQ(dialog->GetSlider()->GetScrollPos(), 45);
    CString shown;
    edit->GetWindowText(shown);
    EXPECT_EQ(std::string(shown), std::string(units->FormatDistance(45.0, 1, 0, 0, -1)));
    // The zone Late starts at 30, so at 45 it has joined the grid: the heading and two zones.
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(Text(grid, 2, 0), "Late");
    // Text that is no station keeps the station.
    UiClickCenter(edit->GetSafeHwnd());
    UiPumpUntilIdle();
    UiKeyChord(VK_CONTROL, 'A');
    UiTypeText("abc");
    Tap(grid, 1, 0);
    EXPECT_EQ(dialog->GetStation(), 45.0);
}

// The desktop's dialog as the program places it (the emulated screen's
// width) on a 1280 x 1024 screen with the section view on, as it opens
// there: the grid shows its heading and three rows, clear of the section
// view, the map buttons and the bottom buttons.
TEST_F(GradeModelEditorDlgTest, OnTheDesktopTheGridShowsItsRowsBesideTheSectionView)
{
    // The screen's size is set before the dialog is made, because its placing is what this test
    // looks at.
    UiUseHeadless(1280, 1024);
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
    const std::string xml = TemplateRoadXml("<Zones side=\"left\">" + TemplateZoneXml("Lane", 1000, 3.5, -2)
        + TemplateZoneXml("Shoulder", 2000, 1.5, -4) + TemplateZoneXml("Ditch", 3000, 2.0, -25) + "</Zones>");
    // Not roomy: the dialog keeps the place and size the program gives it.
    Open(xml, false);
    auto* sectionView = dialog->GetToolButton(CGradeModelEditorDlg::IdSectionView);
    ASSERT_NE(sectionView, nullptr);
    // The test does not switch the section view on; it must already be on when the dialog opens in
    // the desktop layout.
    ASSERT_TRUE(sectionView->GetCheck());
    dialog->Invalidate();
    UiPumpUntilIdle();
    // The picture is written only on request; the checks below run either way.
    if (const char* write = std::getenv("KW_WRITE_PNG"); write != nullptr && std::string(write) == "1") {
        EXPECT_TRUE(UiRenderWindowToPng(
            dialog->GetSafeHwnd(), TestOutputPath("roadui_template_desktop_placed.png").c_str()));
    }
    // Brings the controls' rectangles into the dialog's client coordinates, so that they can be
    // compared with each other.
    auto rectOf = [&](CWnd* w) {
        CRect r;
        w->GetWindowRect(&r);
        dialog->ScreenToClient(&r);
        return r;
    };
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_EQ(client.Width(), app->GetEmulatedScreenWidth());
    CRect screen(0, 0, 1280, 1024);
    CRect window;
    dialog->GetWindowRect(&window);
    CRect onScreen;
    // The part of the window that lies on the screen equals the whole window only if nothing
    // sticks out.
    EXPECT_TRUE(onScreen.IntersectRect(&window, &screen) && onScreen == window);
    ASSERT_EQ(grid->GetRowCount(), 4);
    const CRect gridRect = rectOf(grid);
    int rowsHeight = 0;
    for (int row = 0; row < 4; ++row)
        rowsHeight += grid->GetRowHeight(row);
    // The heading and the three zones fit together, so no row has to be scrolled into view.
    EXPECT_GE(gridRect.Height(), rowsHeight);
    CWnd* others[] = { dialog->GetDlgItem(CGradeModelEditorDlg::IdPreview), dialog->GetButton1(),
        dialog->GetButton2(), sectionView, dialog->GetToolButton(CGradeModelEditorDlg::IdShow2D) };
    for (CWnd* other : others) {
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->IsWindowVisible());
        CRect overlap;
        const CRect r = rectOf(other);
        // IntersectRect returns zero when two rectangles share no area, so controls that merely
        // touch the grid's edge pass.
        EXPECT_FALSE(overlap.IntersectRect(&gridRect, &r)) << other->GetDlgCtrlID();
    }
}
