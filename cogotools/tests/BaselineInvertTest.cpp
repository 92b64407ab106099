// The baseline offset and add invert tool bars driven through their boxes:
// the offset point on either side, beyond and behind the baseline, the
// notes and store-point records each writes, and what keeps Store disabled.
#include "CogoToolsFixture.h"

#include "cogotools/CBaselineToolbar.h"
#include "cogotools/CInvertTool.h"
#include "mapview/CSelectPointToolbar.h"

// The tests work the bar as a user does: Enter types the four values and leaves the boxes, Side
// picks left or right, AnswerStore sets the ID that the next OnStore will use, and the results are
// read from the point database and the raw file.
class BaselineToolTest : public CogoToolsFixture {
protected:
    // The baseline runs due north from A at the origin to B, 100 long, and rises from elevation 10
    // to 20. Distance along it is therefore a north coordinate, an offset to the right is an east
    // coordinate, and the elevation gains 0.1 per unit.
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("A", 0, 0, 10);
        Point("B", 0, 100, 20);
        Frame()->ShowBaselineToolbar(1);
        UiPumpUntilIdle();
    }
    CBaselineToolbar* Bar() { return static_cast<CBaselineToolbar*>(Frame()->GetBar(CMainFrame::BarBaseline)); }
    void Enter(const char* p1, const char* p2, const char* distance, const char* offset)
    {
        Type(Bar()->GetPointBox(1), p1);
        Type(Bar()->GetPointBox(2), p2);
        Type(Bar()->GetDistanceBox(), distance);
        Type(Bar()->GetOffsetBox(), offset);
        // Leave takes the window that receives the focus, so the offset box, typed last, is left
        // for point box 1 and its value is taken as well.
        Leave(Bar()->GetPointBox(1));
    }
    void Side(UINT id)
    {
        // A WM_COMMAND sent straight to the bar bypasses the button, which would otherwise check
        // itself on a click. The radio state is therefore set before the bar handles the message.
        CheckRadio(id);
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        UiPumpUntilIdle();
    }
    void CheckRadio(UINT id)
    {
        // Both buttons are set in each call, so choosing one side always clears the other.
        Bar()->CheckDlgButton(CBaselineToolbar::IDC_LEFT, id == CBaselineToolbar::IDC_LEFT ? BST_CHECKED : 0);
        Bar()->CheckDlgButton(CBaselineToolbar::IDC_RIGHT, id == CBaselineToolbar::IDC_RIGHT ? BST_CHECKED : 0);
    }
};

TEST_F(BaselineToolTest, OffsetPointsOnBothSidesWithTheirNotes)
{
    EXPECT_EQ(Frame()->GetToolbarMode(), 24);
    Enter("A", "B", "30", "5");
    struct Case {
        UINT side;
        const char* id;
        double east;
        const char* note;
    };
    // The offset is typed as a plain 5 in both cases; the side alone supplies the sign. To the
    // right the note has LR5.0000 and the point lies at east 5, to the left LR-5.0000 and east -5.
    // OL carries the distance along the baseline.
    const Case cases[] = {
        {CBaselineToolbar::IDC_RIGHT, "R1", 5, "Baseline Offset: PAA,PBB,OL30.0000,LR5.0000"},
        {CBaselineToolbar::IDC_LEFT, "L1", -5, "Baseline Offset: PAA,PBB,OL30.0000,LR-5.0000"},
    };
    for (const Case& c : cases) {
        Side(c.side);
        EXPECT_TRUE(Bar()->GetStoreButton().IsWindowEnabled());
        // The answer has to be in place before OnStore, because OnStore is what asks for the ID.
        AnswerStore(c.id);
        Bar()->OnStore();
        CCgPoint* stored = points->FindPoint(c.id);
        ASSERT_NE(stored, nullptr) << c.id;
        EXPECT_NEAR(stored->GetX(), c.east, 1e-9);
        // At 30 of 100 along, the elevation checked below is 10 + 0.3 * (20 - 10) = 13, the same
        // for both sides.
        EXPECT_NEAR(stored->GetY(), 30, 1e-9);
        // The elevation is interpolated along the baseline.
        EXPECT_NEAR(stored->GetZ(), 13, 1e-9);
        EXPECT_NE(ReadAll(PathOf("JOB.raw")).find(c.note), std::string::npos) << c.note;
    }
    // One record for each stored point; the baseline points made in SetUp add none.
    EXPECT_EQ(RawLines("SP").size(), 2u);
}

TEST_F(BaselineToolTest, AnOffsetOfZeroToTheLeftIsNotedWithoutASign)
{
    Enter("A", "B", "30", "0");
    // Giving a zero offset the left side's minus sign would yield the floating-point value -0.0,
    // which prints as -0.0000. The note must read LR0.0000.
    Side(CBaselineToolbar::IDC_LEFT);
    AnswerStore("L0");
    Bar()->OnStore();
    ASSERT_NE(points->FindPoint("L0"), nullptr);
    const std::string raw = ReadAll(PathOf("JOB.raw"));
    EXPECT_NE(raw.find("Baseline Offset: PAA,PBB,OL30.0000,LR0.0000"), std::string::npos) << raw;
}

TEST_F(BaselineToolTest, ANumericProjectRefusesALetteredIdAndStoresTheNumberedOne)
{
    app->SetAlphanumericIds(0);
    Enter("A", "B", "30", "5");
    Side(CBaselineToolbar::IDC_RIGHT);
    // Emptied here so that boxes[0] below is the refusal itself and not an earlier message.
    boxes.clear();
    // The page stays open after the refusal; the surveyor types a number.
    UiQueueIdleAction([] {
        // This action is queued before OnStore and runs while its page is open. The same window
        // takes both attempts, since refusing R1 does not close it.
        CWnd* dialog = CWnd::GetActiveWindow();
        // A failed ASSERT in a lambda returns from the lambda only; the test body carries on after
        // it.
        ASSERT_NE(dialog, nullptr);
        ::SetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, "R1");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        ::SetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, "501");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Bar()->OnStore();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Point ID R1 is invalid.");
    EXPECT_EQ(points->FindPoint("R1"), nullptr);
    CCgPoint* stored = points->FindPoint("501");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetX(), 5, 1e-9);
    EXPECT_NEAR(stored->GetY(), 30, 1e-9);
    // The refused attempt must leave no record behind, so the single one belongs to 501.
    EXPECT_EQ(RawLines("SP").size(), 1u);
}

TEST_F(BaselineToolTest, BeyondBehindAndOnTheBaseline)
{
    struct Case {
        const char* distance;
        const char* offset;
        double north;
        double east;
    };
    // The distance is not limited to the baseline's length of 100: 120 lands 20 past B, and -20
    // lands 20 south of A. The last case, with no offset, lies on the line itself.
    for (const Case& c : {Case {"120", "5", 120, 5}, Case {"-20", "5", -20, 5}, Case {"40", "0", 40, 0}}) {
        // The side is chosen before the values here, the reverse of the storing tests, so the
        // result must not depend on that order.
        Side(CBaselineToolbar::IDC_RIGHT);
        Enter("A", "B", c.distance, c.offset);
        cogo_point_rec point;
        cogo_point_init(&point);
        ASSERT_EQ(Bar()->ComputeOffsetPoint(&point, nullptr), 1) << c.distance;
        EXPECT_NEAR(point.north, c.north, 1e-9);
        EXPECT_NEAR(point.east, c.east, 1e-9);
    }
}

TEST_F(BaselineToolTest, StoreNeedsTwoDifferentPointsAndBothValues)
{
    struct Case {
        const char* p1;
        const char* p2;
        const char* distance;
        const char* offset;
    };
    // Each row breaks one condition: the same point twice gives no direction, then the second
    // point, the distance or the offset is missing, and 1e999 is beyond the range of a double.
    const Case cases[] = {{"A", "A", "30", "5"}, {"A", "", "30", "5"}, {"A", "B", "", "5"}, {"A", "B", "30", ""},
        {"A", "B", "1e999", "5"}};
    for (const Case& c : cases) {
        Enter(c.p1, c.p2, c.distance, c.offset);
        EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled()) << c.p1 << c.p2 << c.distance << c.offset;
        // Calling the handler directly goes past the disabled button, so OnStore has to refuse by
        // itself. The empty SP list after the loop proves that it did.
        Bar()->OnStore();
    }
    EXPECT_TRUE(RawLines("SP").empty());
    // An unknown ID is refused and emptied.
    boxes.clear();
    Enter("ZZ", "B", "30", "5");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "The entered point ID does not exist in the point database.");
    EXPECT_EQ(std::string(Bar()->GetPointBox(1).GetWindowTextString()), "");
}

TEST_F(BaselineToolTest, AMapPickFillsTheArmedBox)
{
    // Focus in a point box arms it for a map pick, and the map's prompt names the box being
    // filled.
    Bar()->GetPointBox(2).SetFocus();
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "Select Pnt 2");
    Bar()->OnNotify(2382, points->FindPoint("B"), 0, 2);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(Bar()->GetPointBox(2).GetWindowTextString()), "B");
    // Once the pick has been taken the prompt is gone.
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "");
}

// The distance along and the offset typed with more digits than the boxes
// show, every box then left again without typing (the bar writes them back
// rounded after each leave), the point stored to the right of a baseline
// 500 ft long at state-plane coordinates.
TEST_F(BaselineToolTest, BoxesClickedThroughKeepTheTypedDigits)
{
    const double east0 = 6000000.456, north0 = 2000000.123;
    // Chosen once for all units cases, as nothing in the loop touches the side again.
    Side(CBaselineToolbar::IDC_RIGHT);
    int n = 0;
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        UseUnits(c);
        // Points of earlier cases stay in the database, so the running number keeps each case's
        // IDs unique.
        const std::string first = "G" + std::to_string(n), second = "H" + std::to_string(n),
                          stored = "O" + std::to_string(n);
        ++n;
        // Toward a north azimuth of 36.87 degrees: along (0.6, 0.8), to the
        // right (0.8, -0.6).
        Point(first.c_str(), east0, north0, 10);
        Point(second.c_str(), east0 + 300.0, north0 + 400.0, 20);
        Enter(first.c_str(), second.c_str(), "100.12345", "5.12345");
        CBaselineToolbar& bar = *Bar();
        ClickThrough({ &bar.GetPointBox(1), &bar.GetPointBox(2), &bar.GetDistanceBox(), &bar.GetOffsetBox() },
            bar.GetPointBox(1));
        // A value read back from the rounded text would miss this tolerance by far.
        EXPECT_NEAR(bar.GetDistance(), 100.12345, 1e-9);
        EXPECT_NEAR(bar.GetOffset(), 5.12345, 1e-9);
        AnswerStore(stored.c_str());
        bar.OnStore();
        const CCgPoint* point = points->FindPoint(stored.c_str());
        ASSERT_NE(point, nullptr);
        // East grows by 60.07407 + 4.09876 = 64.17283 and north by 80.09876 - 3.07407 = 77.02469.
        // The tolerance is wider than elsewhere because doubles near 6,000,000 are already about
        // 1e-9 apart.
        EXPECT_NEAR(point->GetX(), east0 + 100.12345 * 0.6 + 5.12345 * 0.8, 1e-6);
        EXPECT_NEAR(point->GetY(), north0 + 100.12345 * 0.8 - 5.12345 * 0.6, 1e-6);
    }
}

// The invert tool needs a starting point and a depth. Choose supplies the first through the pick
// button and the chooser's callback; the tests type the second, leave the box and then store.
class InvertToolTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("MH1", 500, 600, 100);
        Frame()->ShowInvertTool(1);
        UiPumpUntilIdle();
    }
    CInvertTool* Bar() { return static_cast<CInvertTool*>(Frame()->GetBar(CMainFrame::BarInvert)); }
    void Choose(const char* id)
    {
        // OnPick puts the frame into mode 9 while a point is being chosen. The choice comes back
        // through the static OnPointChosen, after which the frame is in the tool's own mode 14.
        Bar()->OnPick();
        EXPECT_EQ(Frame()->GetToolbarMode(), 9);
        CInvertTool::OnPointChosen(2382, points->FindPoint(id));
        UiPumpUntilIdle();
    }
};

TEST_F(InvertToolTest, StoresBelowTheRimWithTheOffsetShotNote)
{
    Choose("MH1");
    EXPECT_EQ(Frame()->GetToolbarMode(), 14);
    EXPECT_EQ(std::string(Bar()->GetPickButton().GetWindowTextString()), "MH1");
    // Chosen, but the invert box has not been left yet.
    EXPECT_EQ(Bar()->IsReady(), 0);
    Type(Bar()->GetInvertBox(), "2.35");
    Leave(Bar()->GetPickButton());
    ASSERT_EQ(Bar()->IsReady(), 1);
    EXPECT_TRUE(Bar()->GetStoreButton().IsWindowEnabled());
    AnswerStore("INV1");
    Bar()->StoreInvert();
    CCgPoint* stored = points->FindPoint("INV1");
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->GetX(), 500);
    EXPECT_DOUBLE_EQ(stored->GetY(), 600);
    // The depth is subtracted from the rim: 100 - 2.35 = 97.65. East and north are taken over
    // unchanged, hence the stricter comparison above.
    EXPECT_NEAR(stored->GetZ(), 97.65, 1e-9);
    // The offset shot runs from MH1 to INV1 with no north or east part, and LD holds the depth as
    // a positive number.
    EXPECT_NE(ReadAll(PathOf("JOB.raw")).find("OS,OPMH1,FPINV1,ND0.000,ED0.000,LD2.350"), std::string::npos);
    EXPECT_EQ(RawLines("SP").size(), 1u);
    // A second Store offers a further point at the same elevation.
    AnswerStore("INV2");
    Bar()->StoreInvert();
    ASSERT_NE(points->FindPoint("INV2"), nullptr);
    // The depth is measured from MH1 again, not from INV1, which would have given 95.30.
    EXPECT_NEAR(points->FindPoint("INV2")->GetZ(), 97.65, 1e-9);
}

// An invert typed with more digits than the box shows, the box then entered
// and left again without typing: the stored point is the typed depth below.
TEST_F(InvertToolTest, AnInvertClickedThroughKeepsItsTypedDigits)
{
    // With 2 decimals 2.3456 shows as 2.35, and with 3 decimals -1.23456 shows as -1.235. Storing
    // from the shown text would put the first point at 97.65 instead of 97.6544.
    const struct {
        int unit, decimals;
        const char *text, *id;
        double invert;
    } cases[] = { { CUnitsSettings::kUnitUsFoot, 2, "2.3456", "I1", 2.3456 },
        { CUnitsSettings::kUnitFoot, 3, "-1.23456", "I2", -1.23456 } };
    Choose("MH1");
    for (const auto& c : cases) {
        units->SetDistanceUnits(c.unit, 0);
        units->SetDistancePrecision(c.decimals, 0);
        Type(Bar()->GetInvertBox(), c.text);
        Leave(Bar()->GetPickButton());
        // Two rounds, so that a box already rewritten with its rounded text is entered and left
        // once more.
        for (int pass = 0; pass < 2; ++pass) {
            Bar()->GetInvertBox().SetFocus();
            UiPumpUntilIdle();
            Leave(Bar()->GetPickButton());
        }
        AnswerStore(c.id);
        Bar()->StoreInvert();
        CCgPoint* stored = points->FindPoint(c.id);
        ASSERT_NE(stored, nullptr) << c.text;
        EXPECT_NEAR(stored->GetZ(), 100.0 - c.invert, 1e-9) << c.text;
    }
}

TEST_F(InvertToolTest, ANegativeInvertIsAboveAndCancelWritesNothing)
{
    Choose("MH1");
    Type(Bar()->GetInvertBox(), "-1.5");
    Leave(Bar()->GetPickButton());
    // A null answer cancels the point dialog.
    AnswerStore(nullptr);
    Bar()->StoreInvert();
    EXPECT_TRUE(RawLines("SP").empty());
    // Cancelling keeps the chosen point and the invert, so the next Store needs no retyping. A
    // negative depth raises the point: 100 - (-1.5) = 101.5.
    AnswerStore("UP");
    Bar()->StoreInvert();
    ASSERT_NE(points->FindPoint("UP"), nullptr);
    EXPECT_NEAR(points->FindPoint("UP")->GetZ(), 101.5, 1e-9);
}

TEST_F(InvertToolTest, WithoutAStartingPointStoreStaysDisabled)
{
    // A depth that was typed and left is not enough; without a chosen point the tool is not ready.
    Type(Bar()->GetInvertBox(), "2");
    Leave(Bar()->GetPickButton());
    EXPECT_EQ(Bar()->IsReady(), 0);
    EXPECT_FALSE(Bar()->GetStoreButton().IsWindowEnabled());
    // Cancelling the chooser keeps the tool as it was.
    Bar()->OnPick();
    // The chooser reports a cancel with a null point. The frame must still return from mode 9 to
    // 14, and the button keeps its prompt.
    CInvertTool::OnPointChosen(2472, nullptr);
    EXPECT_EQ(Frame()->GetToolbarMode(), 14);
    EXPECT_EQ(std::string(Bar()->GetPickButton().GetWindowTextString()), "Pick Pnt");
}
