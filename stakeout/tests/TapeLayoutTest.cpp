// The Tape Layout dialog: which results show for which points entered,
// the horizontal tape distances with the combined scale factor, the
// message for an unknown ID, and the map sketch of the baseline and tapes.
#include "stakeout/tests/StakeEntryFixture.h"

#include "mapview/tests/MapTestSupport.h"
#include "measure/CSetupManager.h"
#include "stakeout/CTapeLayoutDlg.h"

#include <algorithm>
#include <string>
#include <vector>

// Enters point IDs in the dialog's three boxes, then compares the result texts and counts the
// items drawn in the map's sketch. Type finishes an entry by moving the focus to another box, and
// the results are read after that. Expected lengths go through the same formatter as the project's
// units, so the tests compare text without fixing a unit or precision. SetUp opens the map and
// stores the points before it shows the dialog.
class TapeLayoutTest : public StakeEntryFixture {
protected:
    void SetUp() override
    {
        StakeEntryFixture::SetUp();
        map.Open(app.get());
        // A 3-4-5 triangle: A, B 30 m east, P 40 m north of A.
        Store(Point("30", 6000.0, 2000.0, 100.0), 1);
        Store(Point("31", 6000.0, 2030.0, 101.0), 1);
        // The elevations differ on purpose: the slope distance from B to P would be about 50.16 m
        // instead of 50 m.
        Store(Point("32", 6040.0, 2000.0, 105.0), 1);
        dialog = setup->StartTapeLayout();
        dialog->Show();
        UiPumpUntilIdle();
    }
    void TearDown() override
    {
        // The scale factor is global to the cogo functions, so it is put back for the tests that
        // follow.
        cogo_set_scale_factor(1.0);
        cogo_set_scale_factor_option(0);
        // The windows go with the fixture's (the bar frame first).
        app->DestroyMapView();
        StakeEntryFixture::TearDown();
    }

    void Type(UINT id, const char* text)
    {
        CWnd* box = dialog->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
        // Point A hands the focus to B and the other boxes hand it to A, so the focus always
        // leaves the box just typed in.
        dialog->GetDlgItem(id == CTapeLayoutDlg::IdPointA ? CTapeLayoutDlg::IdPointB : CTapeLayoutDlg::IdPointA)
            ->SetFocus();
        UiPumpUntilIdle();
    }
    CString Shown(UINT id)
    {
        CString text;
        dialog->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    CString Length(double metres) { return units->FormatDistance(metres, 0, 0, 0, -1); }

    // Items of the sketch (markers or polylines); -1 without a sketch.
    int InSketch(const char* filter) { return CountInMapWorkarea(map.view, "sketch/tapestaking", filter); }
    // A missing sketch counts as no lines, where InSketch would give -1.
    int Lines() { return std::max(0, InSketch("polylines")); }

    MapHarness map;
    CTapeLayoutDlg* dialog = nullptr;
};

TEST_F(TapeLayoutTest, ResultsFollowThePointsEntered)
{
    struct Step {
        UINT box;
        const char* id;
        double baseline, fromA, fromB; // 0: empty
        int markers, lines; // each point: its marker and the contrast marker
    };
    const Step steps[] = {
        { CTapeLayoutDlg::IdPointA, "30", 0.0, 0.0, 0.0, 2, 0 },
        { CTapeLayoutDlg::IdPointB, "31", 30.0, 0.0, 0.0, 4, 1 },
        { CTapeLayoutDlg::IdLayoutPoint, "32", 30.0, 40.0, 50.0, 6, 3 },
        // The layout point on A.
        { CTapeLayoutDlg::IdLayoutPoint, "30", 30.0, -1.0, 30.0, 6, 3 },
        { CTapeLayoutDlg::IdLayoutPoint, "32", 30.0, 40.0, 50.0, 6, 3 },
        // B cleared: everything that needs the baseline goes.
        { CTapeLayoutDlg::IdPointB, "", 0.0, 0.0, 0.0, 2, 0 },
    };
    // The steps build on one another, as the boxes keep their earlier entries. Three points give 3
    // x 2 = 6 markers, and the baseline with two tapes gives 3 lines. Clearing B leaves only A's
    // two markers, although the layout point's ID was entered before.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.box << " " << s.id);
        Type(s.box, s.id);
        const CString status = s.baseline > 0.0 ? "Baseline length is " + Length(s.baseline) : CString();
        EXPECT_EQ(Shown(CTapeLayoutDlg::IdStatus), status);
        // A negative fromA stands for a shown length of zero, because 0 in the table already means
        // an empty field.
        EXPECT_EQ(Shown(CTapeLayoutDlg::IdDistanceA),
            s.fromA > 0.0 ? Length(s.fromA) : (s.fromA < 0.0 ? Length(0.0) : CString()));
        EXPECT_EQ(Shown(CTapeLayoutDlg::IdDistanceB), s.fromB > 0.0 ? Length(s.fromB) : CString());
        EXPECT_EQ(InSketch("markers"), s.markers);
        EXPECT_EQ(Lines(), s.lines);
    }
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(TapeLayoutTest, TapesAreHorizontalGroundDistances)
{
    // The option switches the factor on, and both are set before the IDs go in, so the results are
    // worked out with them.
    cogo_set_scale_factor_option(1);
    cogo_set_scale_factor(0.9996);
    Type(CTapeLayoutDlg::IdPointA, "30");
    Type(CTapeLayoutDlg::IdPointB, "31");
    Type(CTapeLayoutDlg::IdLayoutPoint, "32");
    // Grid 50 m from B to P (elevations 101 and 105 play no part).
    EXPECT_EQ(Shown(CTapeLayoutDlg::IdDistanceB), Length(50.0 / 0.9996));
    // Ground distance is grid distance divided by the factor: 40 / 0.9996 is about 40.016 m, and
    // 50 / 0.9996 about 50.020 m.
    EXPECT_EQ(Shown(CTapeLayoutDlg::IdDistanceA), Length(40.0 / 0.9996));
}

TEST_F(TapeLayoutTest, AnUnknownIdIsSaidAndKeptForCorrection)
{
    Type(CTapeLayoutDlg::IdPointA, "30");
    Type(CTapeLayoutDlg::IdPointB, "31");
    Type(CTapeLayoutDlg::IdLayoutPoint, "32");
    scripted.shown.clear();
    Type(CTapeLayoutDlg::IdPointB, "99");
    // Leaving the box must report the unknown ID once only.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text, "The entered point ID does not exist in the point database.");
    EXPECT_EQ(Shown(CTapeLayoutDlg::IdPointB), "99");
    // The box keeps the typed text while the point behind it is gone. The distance from A
    // disappears too, though A and the layout point are still good, because it is shown only with
    // a baseline.
    EXPECT_EQ(dialog->GetPointB(), nullptr);
    EXPECT_TRUE(Shown(CTapeLayoutDlg::IdStatus).IsEmpty());
    EXPECT_TRUE(Shown(CTapeLayoutDlg::IdDistanceA).IsEmpty());
}

TEST_F(TapeLayoutTest, APointDeletedWhileEnteredIsDropped)
{
    Type(CTapeLayoutDlg::IdPointA, "30");
    Type(CTapeLayoutDlg::IdPointB, "31");
    ASSERT_FALSE(Shown(CTapeLayoutDlg::IdStatus).IsEmpty());
    // The point is deleted in the database behind the dialog, whose box still holds 31;
    // UpdateResults has to notice that and let go of the point.
    ASSERT_TRUE(database->DeletePoint(database->FindPoint("31")));
    dialog->UpdateResults();
    EXPECT_EQ(dialog->GetPointB(), nullptr);
    EXPECT_TRUE(Shown(CTapeLayoutDlg::IdStatus).IsEmpty());
}

TEST_F(TapeLayoutTest, CloseRemovesTheSketchAndKeepsThePoints)
{
    Type(CTapeLayoutDlg::IdPointA, "30");
    Type(CTapeLayoutDlg::IdPointB, "31");
    ASSERT_EQ(InSketch("markers"), 4);
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    // Here -1 says that the sketch itself is gone, not merely empty.
    EXPECT_EQ(InSketch("markers"), -1);
    // Starting again returns the same dialog, which is why the entered points survive and Show can
    // draw the sketch anew.
    EXPECT_EQ(setup->StartTapeLayout(), dialog);
    dialog->Show();
    UiPumpUntilIdle();
    EXPECT_EQ(Shown(CTapeLayoutDlg::IdStatus), "Baseline length is " + Length(30.0));
    EXPECT_EQ(InSketch("markers"), 4);
}

TEST_F(TapeLayoutTest, MapViewHidesTheDialogAndKeepsTheSketch)
{
    Type(CTapeLayoutDlg::IdPointA, "30");
    Type(CTapeLayoutDlg::IdPointB, "31");
    Type(CTapeLayoutDlg::IdLayoutPoint, "32");
    // IDOK is the Map View button; unlike IDCANCEL it leaves the six markers and three lines on
    // the map.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(InSketch("markers"), 6);
    EXPECT_EQ(Lines(), 3);
}
