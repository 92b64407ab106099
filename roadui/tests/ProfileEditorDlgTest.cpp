// The vertical profile editor: the check station and its elevation, new
// elements appended or inserted, slopes, lengths emptied, high and low
// points, the station-order check at OK, Cancel putting every kind of
// element back, and the plot.
#include "RoadEditorTestSupport.h"

#include "mapview/CNDCControl.h"
#include "model/CLandXmlWriter.h"
#include "platform/scene/Scene.h"
#include "roads/CAlignment.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "roads/VerticalElements.h"
#include "roadui/CProfileEditorDlg.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/tests/EnterWalkDriving.h"


namespace kw_profile_editor_dlg_test {

// Drives the profile editor window over a small road built in memory, with one profile holding one
// alignment of vertical elements. A test first puts elements straight into that alignment, then
// hands it to the dialog, which fills its grid from it, and from there types, taps or sends
// commands as a user would. Results are read back from three places: the grid's text, the dialog's
// check station and selection, and the elements themselves, either one by one or as the XML they
// write. Elements added behind the dialog's back need the profile to be set again before the
// window shows them.
class ProfileEditorDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        road.SetName("Main St");
        road.SetStaStart(1000.0);
        auto* profile = new CProfile(&road.GetProfiles());
        profile->SetName("Design");
        // The profile, and the alignment below it, are each created with their parent collection
        // and stored there under their name. The fixture does not delete them; align is just a
        // plain pointer into the road's data.
        road.GetProfiles().SetAt("Design", profile);
        align = new CProfAlign(&profile->GetProfAligns());
        align->SetName("Design");
        profile->GetProfAligns().SetAt("Design", align);
        dialog = std::make_unique<CProfileEditorDlg>();
        dialog->ShowModeless(1);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void TearDown() override
    {
        // The window goes first, while the road it was given and the base fixture's surroundings
        // still exist.
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    // A station is stored as the raw northing and goes in unformatted. Elements join at the tail,
    // so the order of calls is the order of the profile and of the grid rows. The returned pointer
    // lets a test set lengths or a radius before the dialog opens.
    template <class T> T* Add(double station, double elevation)
    {
        auto* element = new T(align);
        element->SetRawNorthing(station);
        element->SetRawElevation(elevation);
        align->GetElements().AddTail(element);
        return element;
    }

    // PVI 1000 / 100, PVI 1200 / 104, PVI 1500 / 98: grades +2 % and -2 %.
    void ThreePvis()
    {
        Add<CPVI>(1000.0, 100.0);
        Add<CPVI>(1200.0, 104.0);
        Add<CPVI>(1500.0, 98.0);
    }

    // Call this after the elements are added; calling it again reloads the same alignment, which
    // is how a later Add reaches the window.
    void Start() { dialog->SetProfile(&road, align, nullptr); }

    // Entries count from 0: the tests use 0 for a PVI, 1 for a parabolic curve and 2 for an
    // unsymmetric one.
    void AddFromMenu(UINT button, int entry) { PickMenuEntry(dialog->GetToolButton(button), entry); }

    // Row 0 is the heading, so reading starts at row 1. A space follows every name, the last one
    // too: three PVIs give "PVI PVI PVI ", and expected strings need that final space.
    std::string Kinds() const
    {
        std::string kinds;
        for (int row = 1; row < grid->GetRowCount(); ++row)
            kinds += Text(grid, row, 0) + " ";
        return kinds;
    }

    // Writing the whole alignment to one string lets a test compare all that the writer puts out
    // for it before and after an edit, without naming the fields of each element kind.
    std::string Xml() const
    {
        CLandXmlWriter writer { CString() };
        align->WriteXml(writer);
        return std::string(writer.GetContent());
    }

    // Station and Distance differ in the formatter's second argument, 1 or 0. Expected texts come
    // from the units object, so they follow its current settings instead of fixed decimals.
    std::string Station(double value) const { return std::string(units->FormatDistance(value, 1, 0, 0, -1)); }
    std::string Distance(double value) const { return std::string(units->FormatDistance(value, 0, 0, 0, -1)); }

    CAlignment road;
    CProfAlign* align = nullptr;
    std::unique_ptr<CProfileEditorDlg> dialog;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_profile_editor_dlg_test
using namespace kw_profile_editor_dlg_test;

TEST_F(ProfileEditorDlgTest, TheCheckStationStartsAtTheRoadsStartStation)
{
    // The road without a start station comes first, so the second case also shows that setting the
    // same profile again moves the check station from 0 to 1000.
    const struct {
        bool hasStart;
        double expected;
    } cases[] = { { false, 0.0 }, { true, 1000.0 } };
    ThreePvis();
    for (const auto& c : cases) {
        if (!c.hasStart)
            road.ClearStaStart();
        else
            road.SetStaStart(1000.0);
        Start();
        UiPumpUntilIdle();
        EXPECT_DOUBLE_EQ(dialog->GetCheckStation(), c.expected);
        EXPECT_EQ(std::string(dialog->GetCheckStationEdit()->GetWindowTextString()), Station(c.expected));
    }
    EXPECT_EQ(std::string(dialog->GetCaption()), "Profile: Design");
}

// The editor kept for the run opens another road's profile: its check
// elevation is that profile's at the new check station (its grade line
// there), or blank where the profile has none; never the one shown before.
TEST_F(ProfileEditorDlgTest, AnotherProfileShowsItsOwnCheckElevationOrNone)
{
    ThreePvis();
    Start();
    // Station 1200 lies on the middle PVI, so 104 is now on show; were it left standing, the cases
    // below would catch it.
    TypeInto(dialog.get(), CProfileEditorDlg::IdCheckStation, "1200");
    ASSERT_NEAR(dialog->GetCheckElevation(), 104.0, 1e-9);

    CAlignment other;
    other.SetName("Side Rd");
    other.SetStaStart(0.0);
    auto* profile = new CProfile(&other.GetProfiles());
    profile->SetName("Side");
    other.GetProfiles().SetAt("Side", profile);
    auto* side = new CProfAlign(&profile->GetProfAligns());
    side->SetName("Side");
    profile->GetProfAligns().SetAt("Side", side);
    const struct {
        double start, end; // the grade line from 0+000 at 10 to 0+100 at 12
        bool has;
        double expected;
    } cases[] = { { 10.0, 12.0, true, 10.0 }, { 0.0, 0.0, false, 0.0 } };
    // The filled profile runs before the emptied one. The second case therefore has to replace a
    // shown 10 with a blank, not merely start out blank.
    for (const auto& c : cases) {
        side->GetElements().DeleteAll();
        if (c.has) {
            for (const auto& [station, elevation] : { std::pair { 0.0, c.start }, { 100.0, c.end } }) {
                auto* pvi = new CPVI(side);
                pvi->SetRawNorthing(station);
                pvi->SetRawElevation(elevation);
                side->GetElements().AddTail(pvi);
            }
        }
        dialog->SetProfile(&other, side, nullptr);
        UiPumpUntilIdle();
        EXPECT_DOUBLE_EQ(dialog->GetCheckStation(), 0.0);
        const std::string shown(dialog->GetElevationEdit()->GetWindowTextString());
        if (c.has) {
            EXPECT_NEAR(dialog->GetCheckElevation(), c.expected, 1e-9);
            EXPECT_EQ(shown, Distance(c.expected));
        } else {
            EXPECT_EQ(shown, "");
        }
    }
    // The road `other` is local to this test and ends before TearDown destroys the dialog, so the
    // dialog must let go of it here.
    dialog->SetProfile(nullptr, nullptr, nullptr);
}

TEST_F(ProfileEditorDlgTest, ATypedStationShowsTheElevationThere)
{
    ThreePvis();
    Start();
    // The values follow from the grades: 1250 is 50 past the PVI at 104 on -2 %, giving 103; 1100
    // is 100 past the first PVI on +2 %, giving 102. 1800 lies beyond the last PVI at 1500, so its
    // elevation stays blank although the station is accepted.
    const struct {
        const char* typed;
        double station;
        const char* elevation; // empty outside the profile
    } cases[] = { { "1+250", 1250.0, "103" }, { "1100", 1100.0, "102" }, { "1+800", 1800.0, "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(dialog.get(), CProfileEditorDlg::IdCheckStation, c.typed);
        EXPECT_DOUBLE_EQ(dialog->GetCheckStation(), c.station);
        const std::string shown(dialog->GetElevationEdit()->GetWindowTextString());
        if (*c.elevation == '\0')
            EXPECT_EQ(shown, "");
        else
            EXPECT_EQ(shown, Distance(std::stod(c.elevation)));
    }
}

TEST_F(ProfileEditorDlgTest, ElementsAreAppendedOrInsertedBeforeTheSelection)
{
    ThreePvis();
    Start();
    // Nothing is selected after opening, and inserting or deleting needs a row to act on.
    EXPECT_FALSE(dialog->GetToolButton(CProfileEditorDlg::IdInsert)->IsWindowEnabled());
    EXPECT_FALSE(dialog->GetToolButton(CProfileEditorDlg::IdDelete)->IsWindowEnabled());
    AddFromMenu(CProfileEditorDlg::IdAdd, 0); // PVI
    EXPECT_EQ(Kinds(), "PVI PVI PVI PVI ");
    // The new row shows only its kind.
    EXPECT_EQ(Text(grid, 4, 1), "");
    Tap(grid, 2, 1);
    // Grid row 2 is element index 1, because the heading takes row 0 while the element order
    // counts from 0.
    EXPECT_EQ(dialog->GetSelectedElement(), align->GetElements().GetOrder()[1]);
    EXPECT_DOUBLE_EQ(dialog->GetCheckStation(), 1200.0);
    ASSERT_TRUE(dialog->GetToolButton(CProfileEditorDlg::IdInsert)->IsWindowEnabled());
    AddFromMenu(CProfileEditorDlg::IdInsert, 1); // Parabolic Curve
    // The curve takes row 2 and pushes the selected PVI down to row 3.
    EXPECT_EQ(Kinds(), "PVI Para PVI PVI PVI ");
    AddFromMenu(CProfileEditorDlg::IdAdd, 2); // Unsymmetric
    EXPECT_EQ(Kinds(), "PVI Para PVI PVI PVI Unsym ");
    // Appending leaves no row selected.
    EXPECT_EQ(dialog->GetSelectedElement(), nullptr);
    // Read-only cells: slope always, lengths a PVI has not.
    EXPECT_EQ(grid->GetItemBkColour(1, CProfileEditorDlg::ColSlope), RGB(230, 230, 230));
    EXPECT_EQ(grid->GetItemBkColour(1, CProfileEditorDlg::ColLength), RGB(230, 230, 230));
    EXPECT_NE(grid->GetItemBkColour(2, CProfileEditorDlg::ColLength), RGB(230, 230, 230));
    EXPECT_EQ(grid->GetItemBkColour(2, CProfileEditorDlg::ColLengthOut), RGB(230, 230, 230));
    // Row 6 is the unsymmetric curve, which has an outgoing length to edit; the parabolic curve in
    // row 2 has a single length.
    EXPECT_NE(grid->GetItemBkColour(6, CProfileEditorDlg::ColLengthOut), RGB(230, 230, 230));
}

TEST_F(ProfileEditorDlgTest, ANewElementsFirstValuesShowWhole)
{
    Start();
    AddFromMenu(CProfileEditorDlg::IdAdd, 0);
    AddFromMenu(CProfileEditorDlg::IdAdd, 0);
    // Measured while both new rows have no station yet, as the base for the check that the column
    // grew.
    const int emptyWidth = grid->GetColumnWidth(CProfileEditorDlg::ColStation);
    EndEdit(dialog.get(), grid, 1, CProfileEditorDlg::ColStation, "1000");
    EndEdit(dialog.get(), grid, 1, CProfileEditorDlg::ColElevation, "100");
    EndEdit(dialog.get(), grid, 2, CProfileEditorDlg::ColStation, "1250");
    EndEdit(dialog.get(), grid, 2, CProfileEditorDlg::ColElevation, "-1234.5");
    // Each written cell's text within its column: the cell's two margins
    // and the grid's four pixels beside the text.
    CClientDC dc(grid);
    // Text must be measured in the grid's own font, or the widths would not compare with its
    // columns.
    dc.SelectObject(grid->GetFont());
    // The slope is the rise over the run in percent: (-1234.5 - 100) / (1250 - 1000) * 100 =
    // -533.8.
    const struct {
        int row, col;
        std::string text;
    } cells[] = { { 1, CProfileEditorDlg::ColStation, Station(1000.0) },
        { 2, CProfileEditorDlg::ColStation, Station(1250.0) },
        { 2, CProfileEditorDlg::ColElevation, Distance(-1234.5) },
        { 2, CProfileEditorDlg::ColSlope, "-533.8000" } };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.text);
        EXPECT_EQ(Text(grid, cell.row, cell.col), cell.text);
        EXPECT_GE(grid->GetColumnWidth(cell.col), dc.GetTextExtent(cell.text.c_str()).cx + 4);
    }
    EXPECT_GT(grid->GetColumnWidth(CProfileEditorDlg::ColStation), emptyWidth);
    // A shorter text does not narrow a column.
    const int wide = grid->GetColumnWidth(CProfileEditorDlg::ColElevation);
    EndEdit(dialog.get(), grid, 2, CProfileEditorDlg::ColElevation, "1");
    EXPECT_EQ(grid->GetColumnWidth(CProfileEditorDlg::ColElevation), wide);
}

TEST_F(ProfileEditorDlgTest, AnEditedElevationUpdatesItsOwnSlopeUntilTheNextRefill)
{
    Add<CPVI>(1000.0, 100.0);
    Add<CPVI>(1100.0, 101.0);
    Add<CPVI>(1200.0, 103.0);
    Add<CPVI>(1300.0, 104.0);
    Start();
    // A slope belongs to the stretch from the element before, so the first row has none.
    EXPECT_EQ(Text(grid, 1, 3), "");
    EXPECT_EQ(Text(grid, 2, 3), "1.0000");
    EXPECT_EQ(Text(grid, 3, 3), "2.0000");
    EXPECT_EQ(Text(grid, 4, 3), "1.0000");
    EndEdit(dialog.get(), grid, 3, 2, "106");
    EXPECT_DOUBLE_EQ(CProfAlign::GetElementElevation(align->GetElements().GetOrder()[2]), 106.0);
    // The edit recalculates the slope of its own row: (106 - 101) / 100 is 5 %. Row 4 also depends
    // on this elevation but keeps its old text for now.
    EXPECT_EQ(Text(grid, 3, 3), "5.0000");
    EXPECT_EQ(Text(grid, 4, 3), "1.0000"); // not yet
    // Appending an element refills the grid, and row 4 then shows (104 - 106) / 100, which is -2
    // %.
    AddFromMenu(CProfileEditorDlg::IdAdd, 0);
    EXPECT_EQ(Text(grid, 4, 3), "-2.0000");
}

// A fall that rounds to no slope shows "0.0000", never "-0.0000"; an
// elevation typed with more digits than the grid shows keeps them when its
// cell is opened and closed again without typing.
TEST_F(ProfileEditorDlgTest, AFlatSlopeHasNoSignAndAnUntouchedElevationKeepsItsDigits)
{
    Add<CPVI>(1000.0, 100.0);
    // A fall of 0.00001 over 100 is -0.00001 %, which vanishes at four decimals and would leave
    // just a minus sign.
    Add<CPVI>(1100.0, 99.99999);
    Start();
    EXPECT_EQ(Text(grid, 2, 3), "0.0000");
    EndEdit(dialog.get(), grid, 2, 2, "100.123456");
    // Ending the edit with the cell's own shown text stands for opening and closing it. The second
    // pass repeats this on the result of the first.
    for (int pass = 0; pass < 2; ++pass)
        EndEdit(dialog.get(), grid, 2, 2, Text(grid, 2, 2).c_str());
    EXPECT_DOUBLE_EQ(CProfAlign::GetElementElevation(align->GetElements().GetOrder()[1]), 100.123456);
}

TEST_F(ProfileEditorDlgTest, AnEmptiedLengthIsUnsetAndTextKeepsTheOldValue)
{
    Add<CPVI>(1000.0, 100.0);
    auto* curve = Add<CParaCurve>(1200.0, 104.0);
    curve->SetLength(80.0);
    Add<CPVI>(1500.0, 98.0);
    Start();
    EXPECT_EQ(Text(grid, 2, 4), Distance(80.0));
    // Unreadable text and empty text differ: "abc" is refused and 80 comes back, while an empty
    // cell clears the length.
    EndEdit(dialog.get(), grid, 2, 4, "abc");
    EXPECT_DOUBLE_EQ(curve->GetLength(), 80.0);
    EXPECT_EQ(Text(grid, 2, 4), Distance(80.0));
    EndEdit(dialog.get(), grid, 2, 4, "");
    EXPECT_FALSE(curve->HasLength());
    EXPECT_EQ(Text(grid, 2, 4), "");
    EXPECT_EQ(Xml().find("-99999999"), std::string::npos) << Xml();
    // A cleared length can be given again, and the edited row's element is the selected one
    // afterwards.
    EndEdit(dialog.get(), grid, 2, 4, "60");
    EXPECT_DOUBLE_EQ(curve->GetLength(), 60.0);
    EXPECT_EQ(dialog->GetSelectedElement(), curve);
}

TEST_F(ProfileEditorDlgTest, CancelPutsEveryKindOfElementBack)
{
    Add<CPVI>(1000.0, 100.0);
    auto* para = Add<CParaCurve>(1200.0, 104.0);
    para->SetLength(80.0);
    auto* unsym = Add<CUnsymParaCurve>(1500.0, 98.0);
    unsym->SetLengthIn(40.0);
    unsym->SetLengthOut(60.0);
    auto* circ = Add<CCircCurve>(1800.0, 101.0);
    circ->SetLength(50.0);
    circ->SetRadius(3000.0);
    Add<CPVI>(2000.0, 102.0);
    // Taken before the dialog opens, so it holds the profile untouched by the editor.
    const std::string before = Xml();
    Start();
    // The three curve kinds each get a different change: a moved station, a new length and an
    // emptied cell. A deletion and an append follow, so Cancel has to restore values, membership
    // and order together.
    EndEdit(dialog.get(), grid, 2, 1, "1250");
    EndEdit(dialog.get(), grid, 3, 4, "10");
    EndEdit(dialog.get(), grid, 4, 5, "");
    Tap(grid, 1, 1);
    // The answer has to be waiting before the click, since deleting asks for confirmation while
    // the click is handled.
    scripted.answers = { IDYES };
    UiClickCenter(dialog->GetToolButton(CProfileEditorDlg::IdDelete)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(Kinds(), "Para Unsym Circ PVI ");
    AddFromMenu(CProfileEditorDlg::IdAdd, 0);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    // The result is 0 after Cancel and 1 after an accepted OK.
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(Xml(), before);
}

// By keys alone: Enter goes from value to value through the element table
// in reading order, changing nothing; a station typed and Escape then
// leave the profile as it was.
TEST_F(ProfileEditorDlgTest, EnterWalksTheElementTableAndEscapePutsItBack)
{
    Add<CPVI>(1000.0, 100.0);
    Add<CParaCurve>(1200.0, 104.0)->SetLength(80.0);
    Add<CPVI>(1500.0, 98.0);
    const std::string before = Xml();
    Start();
    dialog->SetActiveWindow();
    // The lambda lets the walk notice whether the profile differs from its starting state.
    const kw_enter_walk::EnterWalk walk
        = kw_enter_walk::WalkGridByEnter(grid, [&] { return Xml() != before; });
    EXPECT_EQ(walk.faults, std::vector<std::string> {});
    EXPECT_EQ(walk.visited, walk.expected) << kw_enter_walk::Joined(walk.visited);
    // Two empty lists would also be equal, so the walk must have visited at least five cells.
    EXPECT_GE(walk.visited.size(), 5u);
    grid->SetFocusCell(2, 1);
    UiTypeText("1250");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    // Without a real change here, the comparison after Escape would pass without proving anything.
    ASSERT_NE(Xml(), before);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetResult(), 0);
    EXPECT_EQ(Xml(), before);
}

TEST_F(ProfileEditorDlgTest, OverlappingCurvesKeepTheEditorOpenOnTheConflictingRow)
{
    Add<CPVI>(1000.0, 100.0);
    // A curve reaches half its length to either side of its station: this one covers 1100 to 1300
    // and the next 1200 to 1400, so they overlap by 100.
    auto* first = Add<CParaCurve>(1200.0, 104.0);
    first->SetLength(200.0);
    auto* second = Add<CParaCurve>(1300.0, 100.0);
    second->SetLength(200.0);
    Add<CPVI>(1600.0, 98.0);
    Start();
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(dialog->IsWindowVisible());
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text),
        "A profile element has a conflicting station value with it's neighboring elements.");
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Profile: Design");
    EXPECT_EQ(dialog->GetSelectedElement(), align->FindStationConflict());
    // Either curve of the overlapping pair may be the one reported; the expected row follows
    // whichever it is.
    const int row = dialog->GetSelectedElement() == first ? 2 : 3;
    EXPECT_TRUE(grid->IsCellSelected(row, 1));
    // Shortened curves pass.
    EndEdit(dialog.get(), grid, 2, 4, "100");
    EndEdit(dialog.get(), grid, 3, 4, "100");
    // At length 100 the curves cover 1150 to 1250 and 1250 to 1350. They meet at 1250, and
    // touching is no conflict.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetResult(), 1);
}

TEST_F(ProfileEditorDlgTest, AHighRowFillsTheCheckStation)
{
    ThreePvis();
    Start();
    UiClickCenter(dialog->GetToolButton(CProfileEditorDlg::IdHighLow)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_TRUE(dialog->IsShowingHighLow());
    // Elements cannot be added while the grid lists high and low points instead of the profile.
    EXPECT_FALSE(dialog->GetToolButton(CProfileEditorDlg::IdAdd)->IsWindowEnabled());
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(Text(grid, 2, 0), "High");
    // The grade turns from +2 % to -2 % at the middle PVI, which makes 1200 the high point, at
    // elevation 104.
    EXPECT_EQ(Text(grid, 2, 1), Station(1200.0));
    Tap(grid, 2, 0);
    EXPECT_DOUBLE_EQ(dialog->GetCheckStation(), 1200.0);
    EXPECT_EQ(std::string(dialog->GetElevationEdit()->GetWindowTextString()), Distance(104.0));
}

TEST_F(ProfileEditorDlgTest, APlotNeedsTwoElements)
{
    Add<CPVI>(1000.0, 100.0);
    Start();
    UiPumpUntilIdle();
    // Counts the line contents below the plot's window segment. The segment is opened by key so
    // that "." refers to it, and must be closed again before returning.
    auto lines = [&] {
        scene_open_segment_by_key(dialog->GetPlot()->GetWindowSegment());
        const int n = countContents(scene_find_segment("."), "lines");
        scene_close_segment();
        return n;
    };
    EXPECT_EQ(lines(), 0);
    Add<CPVI>(1200.0, 104.0);
    // The second PVI went straight into the alignment, so the profile is set again for the plot to
    // take it in.
    Start();
    UiPumpUntilIdle();
    EXPECT_GT(lines(), 0);
}
