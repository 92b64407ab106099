// The trilateration tool driven through its boxes and buttons: a baseline,
// records added through the Add dialog, distances typed into the distance
// dialog, the point on either side against a separate circle intersection,
// the note and store record, ID proposals, and the questions on reset and
// on leaving.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CTrilaterationDlg.h"
#include "measure/CManualDistDlg.h"
#include "measure/CSetupManager.h"
#include "platform/base/tests/TestOutputPath.h"

#include <cmath>

namespace kw_trilateration_test {

// Where circles of radius r1 about (e1, n1) and r2 about (e2, n2) meet, on
// the right (south of an eastward baseline) or left of the line 1 to 2.
void CircleMeet(double e1, double n1, double r1, double e2, double n2, double r2, bool right, double& e, double& n)
{
    const double de = e2 - e1;
    const double dn = n2 - n1;
    const double d = std::hypot(de, dn);
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
    const double h = std::sqrt(r1 * r1 - a * a);
    const double me = e1 + a * de / d;
    const double mn = n1 + a * dn / d;
    // The unit normal to the right of the direction (de, dn) is (dn, -de).
    const double s = right ? 1.0 : -1.0;
    e = me + s * h * dn / d;
    n = mn - s * h * de / d;
}

class TrilaterationTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        Point("1", 0, 0, 12.5);
        Point("2", 100, 0, 20);
        dlg = app->GetSetupManager()->GetTrilaterationDlg();
        app->GetSetupManager()->StartTrilateration();
        UiPumpUntilIdle();
    }
    void Baseline(const char* first, const char* second)
    {
        Type(dlg->GetPoint1Box(), first);
        Type(dlg->GetPoint2Box(), second);
        Leave(*dlg->GetButton2());
    }
    // "Add Point", answered with an ID (null keeps the proposal) and a side
    // (-1 keeps it); `proposed` receives the ID the dialog offered.
    void Add(const char* id, int side, std::string* proposed = nullptr, bool ok = true)
    {
        UiQueueIdleAction([=] {
            auto* add = ActiveDialog<CTrilatPointDlg>();
            ASSERT_NE(add, nullptr);
            CString shown;
            add->GetIdBox().GetWindowText(shown);
            if (proposed != nullptr)
                *proposed = std::string(shown);
            if (id != nullptr)
                add->GetIdBox().SetWindowText(id);
            if (side >= 0) {
                CWnd* radio = add->GetDlgItem(side == 1 ? CTrilatPointDlg::IdRight : CTrilatPointDlg::IdLeft);
                UiClickCenter(radio->GetSafeHwnd());
                UiPumpUntilIdle();
            }
            add->SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
        });
        ClickButton(CTrilaterationDlg::IdAddPoint);
    }
    void ClickButton(UINT id)
    {
        UiClickCenter(dlg->GetDlgItem(id)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // Types a distance into the distance dialog of a measure button.
    void Measure(int from, const char* distance)
    {
        std::string caption;
        UiQueueIdleAction([distance, &caption] {
            auto* dist = ActiveDialog<CManualDistDlg>();
            ASSERT_NE(dist, nullptr);
            caption = std::string(dist->GetCaption());
            ::SetDlgItemText(dist->GetSafeHwnd(), CManualDistDlg::IdDistance, distance);
            dist->SendMessage(WM_COMMAND, IDOK, 0);
        });
        UiClickCenter((from == 1 ? dlg->GetButton1() : dlg->GetButton3())->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(caption, "Measure Distance");
    }
    void SelectRow(int row)
    {
        dlg->GetGrid().SetSelectedRange(row, 0, row, 4, FALSE);
    }
    std::string Cell(int row, int column) { return std::string(dlg->GetGrid().GetItemText(row, column)); }

    CTrilaterationDlg* dlg = nullptr;
};

TEST_F(TrilaterationTest, PointOnEitherSideMatchesTheCircleIntersection)
{
    Baseline("1", "2");
    ASSERT_NE(dlg->GetPoint1(), nullptr);
    ASSERT_NE(dlg->GetPoint2(), nullptr);
    struct Case {
        int side;
        const char* id;
        bool right;
    } cases[] = { { 1, "R1", true }, { 0, "L1", false } };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Add(c.id, c.side);
        ++row;
        Measure(1, "60");
        Measure(2, "80");
        EXPECT_EQ(Cell(row, 1), "60.000m");
        EXPECT_EQ(Cell(row, 2), "80.000m");
        EXPECT_EQ(Cell(row, 3), c.right ? "Right" : "Left");
        AnswerStore(c.id);
        ClickButton(CTrilaterationDlg::IdSavePoint);
        CCgPoint* stored = points->FindPoint(c.id);
        ASSERT_NE(stored, nullptr);
        double e = 0;
        double n = 0;
        CircleMeet(0, 0, 60, 100, 0, 80, c.right, e, n);
        EXPECT_NEAR(stored->GetX(), e, 1e-9);
        EXPECT_NEAR(stored->GetY(), n, 1e-9);
        EXPECT_NEAR(stored->GetX(), 36.0, 1e-9);
        EXPECT_NEAR(stored->GetY(), c.right ? -48.0 : 48.0, 1e-9);
        EXPECT_NEAR(stored->GetZ(), 12.5, 1e-9);
        EXPECT_EQ(Cell(row, 4), "Yes");
    }
    const std::string raw = ReadAll(PathOf("JOB.raw"));
    const size_t note = raw.find("Trilateration: PN1,HD60.0000 PN2,HD80.0000 Right");
    ASSERT_NE(note, std::string::npos) << raw;
    // The note comes before the point's store record.
    EXPECT_LT(note, raw.find("SP,PNR1"));
    EXPECT_NE(raw.find("Trilateration: PN1,HD60.0000 PN2,HD80.0000 Left"), std::string::npos);
    EXPECT_EQ(RawLines("SP").size(), 2u);
    // A saved record is measured, switched and saved no more.
    SelectRow(1);
    ClickButton(CTrilaterationDlg::IdSwitchSide);
    EXPECT_EQ(dlg->GetObservation(0).side, 1);
    ClickButton(CTrilaterationDlg::IdSavePoint);
    EXPECT_EQ(RawLines("SP").size(), 2u);
}

TEST_F(TrilaterationTest, CirclesThatDoNotMeetStoreNothingAndSayByHowMuchTheyMiss)
{
    Baseline("1", "2");
    Add("X1", 1);
    Measure(1, "30");
    Measure(2, "40");
    boxes.clear();
    ClickButton(CTrilaterationDlg::IdSavePoint);
    EXPECT_EQ(points->FindPoint("X1"), nullptr);
    EXPECT_TRUE(RawLines("SP").empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("miss each other by 30.000m"), std::string::npos) << boxes[0];
    EXPECT_EQ(dlg->GetObservation(0).saved, 0);
    // One distance alone computes nothing either, and says what is missing.
    Add("X2", 1);
    Measure(1, "60");
    TrilatObservation& second = dlg->GetObservation(1);
    cogo_point_rec out;
    cogo_point_init(&out);
    EXPECT_EQ(dlg->ComputePoint(second, &out), 0);
    boxes.clear();
    SelectRow(2);
    ClickButton(CTrilaterationDlg::IdSavePoint);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Measure the distances from both baseline points first.");
    EXPECT_EQ(points->FindPoint("X2"), nullptr);
    // Switching the side of the selected record.
    ClickButton(CTrilaterationDlg::IdSwitchSide);
    EXPECT_EQ(second.side, 0);
    EXPECT_EQ(Cell(2, 3), "Left");
}

TEST_F(TrilaterationTest, TapesThatAddUpToTheBaselineStoreThePointOnTheLine)
{
    // A fence corner on the line between two known points, tied by two
    // tapes whose lengths add up to the baseline: whatever the last digits,
    // the point is stored where the tapes meet, on the line.
    Point("A", 32.175, 2513.910, 7.5);
    Point("B", 482.341, 2513.910);
    Baseline("A", "B");
    struct Case {
        const char* id;
        const char* fromA;
        const char* fromB;
        double east;
    } const cases[] = {
        { "F1", "37.218", "412.948", 69.393 },
        { "F2", "225.083", "225.083", 257.258 },
        { "F3", "460.166", "10", 492.341 }, // on the line beyond B
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Add(c.id, row % 2);
        ++row;
        Measure(1, c.fromA);
        Measure(2, c.fromB);
        boxes.clear();
        AnswerStore(c.id);
        ClickButton(CTrilaterationDlg::IdSavePoint);
        EXPECT_TRUE(boxes.empty());
        CCgPoint* stored = points->FindPoint(c.id);
        ASSERT_NE(stored, nullptr);
        EXPECT_NEAR(stored->GetX(), c.east, 1e-9);
        EXPECT_NEAR(stored->GetY(), 2513.910, 1e-9);
        EXPECT_NEAR(stored->GetZ(), 7.5, 1e-9);
    }
}

TEST_F(TrilaterationTest, MapViewDrawsTheBaselineTheCirclesAndThePoint)
{
    Baseline("1", "2");
    // The baseline's two markers and the dashed line between them.
    EXPECT_GT(CountInWorkarea("markers/0", "everything"), 0);
    EXPECT_GT(CountInWorkarea("markers/1", "everything"), 0);
    EXPECT_EQ(CountInWorkarea("constructionlines", "geometry"), 1);
    Add("R1", 1);
    Measure(1, "60");
    // One distance: one circle, as two arcs in group 1, and no point yet.
    ClickButton(CTrilaterationDlg::IdMapView);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(CountInWorkarea("constructionlines/1", "geometry"), 2);
    EXPECT_LE(CountInWorkarea("markers/2", "everything"), 0);
    // Closing the map view shows the tool again.
    dlg->ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    Measure(2, "80");
    ClickButton(CTrilaterationDlg::IdMapView);
    EXPECT_EQ(CountInWorkarea("constructionlines/1", "geometry"), 4);
    EXPECT_GT(CountInWorkarea("markers/2", "everything"), 0);
    // The marked point is the record's, on its side of the baseline.
    cogo_point_rec computed;
    cogo_point_init(&computed);
    ASSERT_EQ(dlg->ComputePoint(dlg->GetObservation(0), &computed), 1);
    EXPECT_NEAR(computed.east, 36.0, 1e-9);
    EXPECT_NEAR(computed.north, -48.0, 1e-9);
    // Leaving (Yes to the unsaved question) clears the whole drawing.
    answers = { IDYES };
    dlg->ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    UiClickCenter(dlg->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    for (const char* path : { "markers/0", "markers/1", "markers/2" })
        EXPECT_LE(CountInWorkarea(path, "everything"), 0) << path;
    EXPECT_LE(CountInWorkarea("constructionlines", "geometry"), 0);
    EXPECT_LE(CountInWorkarea("constructionlines/1", "geometry"), 0);
}

TEST_F(TrilaterationTest, UnknownBaselinePointIsRefusedAndEmptied)
{
    boxes.clear();
    Baseline("NOPE", "2");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Invalid point selected.");
    EXPECT_EQ(dlg->GetPoint1(), nullptr);
    CString text;
    dlg->GetPoint1Box().GetWindowText(text);
    // The box is emptied (it shows its hint again).
    EXPECT_EQ(std::string(text).find("NOPE"), std::string::npos);
    // The same point twice is no baseline.
    Baseline("2", "2");
    Add("S1", 1);
    Measure(1, "60");
    Measure(2, "80");
    cogo_point_rec out;
    cogo_point_init(&out);
    EXPECT_EQ(dlg->ComputePoint(dlg->GetObservation(0), &out), 0);
}

TEST_F(TrilaterationTest, IdProposalsAndTheRememberedSide)
{
    std::string proposed;
    Add("101", 0, &proposed);
    EXPECT_EQ(proposed, "100"); // the setup manager's current point ID
    // From the last record (101) on.
    Add("100", -1, &proposed);
    EXPECT_EQ(proposed, "102");
    // The last record is 100: 101 is in the list, so 102 is proposed; the
    // side of the last accepted record is offered again.
    Add(nullptr, -1, &proposed);
    EXPECT_EQ(proposed, "102");
    EXPECT_EQ(dlg->GetObservation(2).side, 0);
    // Cancel adds nothing.
    Add(nullptr, -1, nullptr, false);
    EXPECT_EQ(dlg->GetObservationCount(), 3);
}

TEST_F(TrilaterationTest, ReopeningAsksToResetAndLeavingAsksWhenUnsaved)
{
    Baseline("1", "2");
    Add("A1", 1);
    answers = { IDNO };
    boxes.clear();
    app->GetSetupManager()->StartTrilateration();
    UiPumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Reset existing trilateration observations?");
    EXPECT_EQ(dlg->GetObservationCount(), 1);
    EXPECT_NE(dlg->GetPoint1(), nullptr);
    // Leaving with an unsaved record: No stays.
    answers = { IDNO };
    boxes.clear();
    UiClickCenter(dlg->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Exit the trilateration routine without saving all points?");
    EXPECT_TRUE(dlg->IsWindowVisible());
    answers = { IDYES };
    app->GetSetupManager()->StartTrilateration();
    UiPumpUntilIdle();
    EXPECT_EQ(dlg->GetObservationCount(), 0);
    EXPECT_EQ(dlg->GetPoint1(), nullptr);
    EXPECT_EQ(dlg->GetGrid().GetRowCount(), 1);
}

TEST_F(TrilaterationTest, PicturesAtEachScreenSize)
{
    struct Shot {
        const char* name;
        int width, height;
        bool landscape;
    } shots[] = { { "320x240", 320, 240, true }, { "240x320", 240, 320, false }, { "desktop", 800, 600, false } };
    // The fixture's map window would stand over the dialog in the pictures.
    if (HWND map = ::FindWindow("KwFigureToolsMap", nullptr))
        ::MoveWindow(map, 3000, 3000, 320, 240, TRUE);
    for (const Shot& s : shots) {
        // The emulated hand-held screen sits in a window with a title bar:
        // the screen around it is a little larger.
        const bool handHeld = s.width < 400;
        UiUseHeadless(s.width + (handHeld ? 8 : 0), s.height + (handHeld ? 30 : 0));
        frame.MoveWindow(0, 0, s.width, s.height);
        if (handHeld)
            app->SetEmulatedScreenSize(s.width, s.height);
        app->SetLandscape(s.landscape);
        // The template follows the layout: a new tool for each.
        app->GetSetupManager()->SetTrilaterationDlg(nullptr);
        dlg = app->GetSetupManager()->GetTrilaterationDlg();
        app->GetSetupManager()->StartTrilateration();
        UiPumpUntilIdle();
        Baseline("1", "2");
        Add("R1", 1);
        Measure(1, "60");
        Measure(2, "80");
        Add("L1", 0);
        dlg->Invalidate();
        UiPumpUntilIdle();
        const std::string path = TestOutputPath((std::string("cogo_draw_trilateration_") + s.name + ".png").c_str());
        ASSERT_TRUE(UiRenderScreenToPng(path.c_str())) << path;
        std::string addShot;
        UiQueueIdleAction([&addShot, name = std::string(s.name)] {
            auto* add = ActiveDialog<CTrilatPointDlg>();
            ASSERT_NE(add, nullptr);
            add->Invalidate();
            UiPumpUntilIdle();
            addShot = TestOutputPath(("cogo_draw_trilat_point_" + name + ".png").c_str());
            EXPECT_TRUE(UiRenderScreenToPng(addShot.c_str()));
            add->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        ClickButton(CTrilaterationDlg::IdAddPoint);
        EXPECT_FALSE(addShot.empty());
        answers = { IDYES };
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    }
}

} // namespace kw_trilateration_test
using namespace kw_trilateration_test;
