// The point chooser and the point tool bar on a small project: what a pick,
// a typed ID and a foreign (LandXML or DXF) point choose, what Accept and
// Close hand back, and the point tool bar's point kinds, deletion and GNSS
// seed.
#include "records/tests/FigureToolsFixture.h"

#include "foundation/UnitsSettings.h"
#include "mapview/CPointToolbar.h"
#include "measure/CDlgEditPnts.h"
#include "records/CRawFile.h"

#include <fstream>
#include "mapview/CSelectPointToolbar.h"
#include "mapview/CSelectLineToolbar.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "platform/grid/GridCtrl.h"
#include "shell/MainFrame.h"
#include "ui/XGDialog.h"

namespace kw_point_chooser_test {

// One call of the chooser's callback, kept in arrival order. The point is borrowed, and it is null
// when the chooser was closed instead of accepted.
struct Answer {
    int code;
    CCgPoint* point;
};
// At namespace scope because Receive is handed over as a plain function pointer and so cannot
// reach the fixture. SetUp empties it, or one test's answers would count in the next.
std::vector<Answer> g_answers;

void Receive(int code, CCgPoint* point)
{
    g_answers.push_back({code, point});
}

class PointChooserTest : public FigureToolsFixture {
protected:
    // The base fixture comes first, since the map view, the tool bars and the points are all built
    // on what it sets up. The project then holds points 1, 2 and 3, while L7 is created beside it
    // and never added to it.
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        g_answers.clear();
        MakeMapView();
        Frame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
        Point("1", 100, 200, 10);
        Point("2", 110, 220, 11);
        Point("3", 130, 240, 12);
        foreign = std::make_unique<CCgPoint>(CString("L7"));
        foreign->SetX(500);
        foreign->SetY(600);
        foreign->SetZ(5);
        foreign->SetCode(CString("MH"));
    }

    CMainFrame* Frame() { return app->GetMainFrame(); }
    CSelectPointToolbar* Chooser() { return Frame()->GetSelectPointToolbar(); }
    CPointToolbar* PointBar() { return Frame()->GetPointToolbar(); }
    CCgPoint* Project(const char* id) { return points->FindPoint(id); }
    // Hands the element straight to the chooser without going through the map. Code 2382 is also
    // the one the callback receives when a point is accepted.
    void Pick(CLandXmlElement* element) { Chooser()->OnNotify(2382, element, 0, 2); }
    // Replaces the whole text in one step, so typing "99" never passes through a lookup of "9".
    // The pump lets queued work finish before the test looks at the result.
    void Type(const char* text)
    {
        Chooser()->GetPointIdBox().SetWindowText(text);
        UiPumpUntilIdle();
    }

    // Owned by the fixture and not by the project, so the plain pointers given to the bars stay
    // valid for the whole test body.
    std::unique_ptr<CCgPoint> foreign;
};

TEST_F(PointChooserTest, AStartTextThatNamesAPointPreselectsIt)
{
    Frame()->ShowPointChooser(1, "Enter/Pick Occupy Pnt", "2", &Receive, 1, nullptr);
    UiPumpUntilIdle();
    // The toolbar mode tells which bar is up: 9 is the chooser, and these tests expect 3 once it
    // has closed.
    EXPECT_EQ(Frame()->GetToolbarMode(), 9);
    EXPECT_EQ(Chooser()->GetSelectedPoint(), Project("2"));
    // The value texts show y before x: point 2 was made with x 110 and y 220, so text 0 reads 220
    // and text 1 reads 110.
    EXPECT_EQ(std::string(Chooser()->GetValueText(0)), "220.000m");
    EXPECT_EQ(std::string(Chooser()->GetValueText(1)), "110.000m");
    EXPECT_TRUE(Chooser()->GetAcceptButton().IsWindowEnabled());
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "Enter/Pick Occupy Pnt");
    EXPECT_EQ(CountInWorkarea("sketch/selectpointtoolbar", "markers"), 2);
    Chooser()->OnAccept();
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].code, 2382);
    EXPECT_EQ(g_answers[0].point, Project("2"));
}

TEST_F(PointChooserTest, AnUnknownTypedIdDeliversNoEarlierPoint)
{
    Frame()->ShowPointChooser(1, "Select Point", "", &Receive, 1, nullptr);
    Pick(Project("1"));
    ASSERT_EQ(Chooser()->GetSelectedPoint(), Project("1"));
    // No project point is called 99, so the lookup fails and must also undo the pick of point 1:
    // selection, values, Accept button and map marks all go. Otherwise Accept would deliver a
    // point that the box no longer names.
    Type("99");
    EXPECT_EQ(Chooser()->GetSelectedPoint(), nullptr);
    EXPECT_EQ(std::string(Chooser()->GetValueText(0)), "");
    EXPECT_FALSE(Chooser()->GetAcceptButton().IsWindowEnabled());
    // The expected count is -1 and not 0, so a check for zero would not do here.
    EXPECT_EQ(CountInWorkarea("sketch/selectpointtoolbar", "markers"), -1);
    // Enter on Accept or the command itself hands nothing over.
    Chooser()->OnAccept();
    EXPECT_TRUE(g_answers.empty());
    // Typing a known ID chooses again, but never accepts by itself.
    Chooser()->SetQuickSelect(1);
    Type("3");
    EXPECT_EQ(Chooser()->GetSelectedPoint(), Project("3"));
    EXPECT_TRUE(g_answers.empty());
}

TEST_F(PointChooserTest, QuickSelectDeliversAPickAtOnce)
{
    Frame()->ShowPointChooser(1, "Select Point", "", &Receive, 1, nullptr);
    // With quick select on, the pick itself is the acceptance: the answer arrives during OnNotify,
    // no OnAccept follows, and the prompt leaves the message line.
    Chooser()->SetQuickSelect(1);
    Pick(Project("3"));
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0].point, Project("3"));
    EXPECT_EQ(std::string(app->GetMapView()->GetHudText()), "");
}

TEST_F(PointChooserTest, AForeignPointIsStoredFirstOrRefused)
{
    // No: nothing is chosen and the box is emptied.
    answers = {IDNO};
    // The chooser starts on point 1, so the checks below also show that refusing the foreign point
    // drops the earlier selection instead of falling back to it.
    Frame()->ShowPointChooser(1, "Pick Center Pnt", "1", &Receive, 1, nullptr);
    Pick(foreign.get());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("selected LandXML point"), std::string::npos);
    EXPECT_EQ(boxCaptions[0], "Pick Center Pnt");
    EXPECT_EQ(Chooser()->GetSelectedPoint(), nullptr);
    EXPECT_EQ(std::string(Chooser()->GetPointIdText()), "");

    // Without the save-first flag the point itself is chosen, unasked.
    boxes.clear();
    // A first argument of 0 closes the chooser, so that the next call opens it afresh. The fifth
    // argument is the save-first flag, 1 in the round above and 0 in the next.
    Frame()->ShowPointChooser(0, "", "", nullptr, 1, nullptr);
    Frame()->ShowPointChooser(1, "Pick Center Pnt", "", &Receive, 0, nullptr);
    Pick(foreign.get());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Chooser()->GetSelectedPoint(), foreign.get());
    EXPECT_EQ(std::string(Chooser()->GetValueText(1)), "500.000m");
}

TEST_F(PointChooserTest, CloseAnswersNoPointAndARequesterGetsItsOldText)
{
    Frame()->ShowPointChooser(1, "Select Point", "2", &Receive, 1, nullptr);
    Chooser()->OnClose();
    ASSERT_EQ(g_answers.size(), 1u);
    // Closing still calls the callback, with its own code and a null point, even though point 2
    // was preselected. A receiver must therefore be ready for null.
    EXPECT_EQ(g_answers[0].code, 2472);
    EXPECT_EQ(g_answers[0].point, nullptr);

    Frame()->ShowPointChooser(0, "", "", nullptr, 1, nullptr);
    // With neither callback nor box, the result text is all that is left to read. "A-17" names no
    // project point, yet it is kept as the text to give back, and the pick of point 1 does not
    // replace it.
    Frame()->ShowPointChooser(1, "Select Point", "A-17", nullptr, 1, nullptr);
    Pick(Project("1"));
    Chooser()->OnClose();
    EXPECT_EQ(std::string(Chooser()->GetResultText()), "A-17");
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

TEST_F(PointChooserTest, ARequestingBoxGetsThePickedIdOrItsOwnTextBack)
{
    CPointIdEdit box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 80, 20), &frame, 4242));
    box.SetWindowText("7");
    // The last argument is the box that asked. Accept writes the chosen ID into it, so "7" becomes
    // "3".
    Frame()->ShowPointChooser(1, "Select Point", "7", nullptr, 1, &box);
    Pick(Project("3"));
    Chooser()->OnAccept();
    char text[32] = "";
    box.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "3");
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);

    // The second round starts from "3". Point 1 is picked but not accepted, so Close must leave
    // "3" in the box and not "1".
    Frame()->ShowPointChooser(1, "Select Point", "3", nullptr, 1, &box);
    Pick(Project("1"));
    Chooser()->OnClose();
    box.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "3");
    EXPECT_TRUE(g_answers.empty());
}

// ---- the point tool bar ----

TEST_F(PointChooserTest, ThePointBarKnowsProjectLandXmlAndIdZeroPoints)
{
    Frame()->ShowPointToolbar(1, Project("2"));
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 5);
    EXPECT_EQ(PointBar()->IsPointValid(), 1);
    // The text is the kind, the ID, two spaces and then a description or code. Point 2 has
    // neither, so the two spaces end the text.
    EXPECT_EQ(std::string(PointBar()->GetMessageText()), "Pnt 2  ");
    EXPECT_EQ(CountInWorkarea("sketch/pointtoolbar", "markers"), 2);
    // Store and the project commands exclude each other: a point already in the project can be
    // edited but not stored, while the LandXML point below can be stored but neither listed nor
    // deleted.
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_STORE), 0);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_EDIT), 1);

    // A LandXML point without a description is named with its code.
    Frame()->ShowPointToolbar(1, foreign.get());
    EXPECT_EQ(std::string(PointBar()->GetMessageText()), "LandXML Pnt L7  MH");
    char text[64] = "";
    PointBar()->GetStoreButton().GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Store LandXML Point");
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_STORE), 1);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_LIST), 0);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_DELETE), 0);

    // "0" is no point at all.
    Frame()->ShowPointToolbar(1, Project("1"));
    PointBar()->SetPointIdText("0");
    // Setting the text and looking it up are separate steps. Refresh does the lookup, answers 0
    // when no point results, and the commands that need a point go off.
    EXPECT_EQ(PointBar()->Refresh(), 0);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_INVERSE), 0);
}

// "Perpendicular distance to lines" asks for the line first (the line
// selection bar, mode 10), then opens the station/offset bar with that line
// and the bar's point.
TEST_F(PointChooserTest, PerpendicularAsksForTheLineThenKeepsThePoint)
{
    // A straight figure from (0, 0) to (300, 0). Its points are 10 and 11, clear of the IDs that
    // SetUp has taken.
    FigureRecord* line = Build({{Point("10", 0, 0), LineCommandStraight}, {Point("11", 300, 0), LineCommandStraight}},
                               curb);
    Frame()->ShowPointToolbar(1, Project("2"));
    UiPumpUntilIdle();
    // Clicks the real button instead of calling a handler, so the wiring from the control to the
    // command is tested too.
    UiClickCenter(PointBar()->GetDlgItem(CPointToolbar::IDC_PERPENDICULAR)->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(Frame()->GetToolbarMode(), 10);
    CSelectLineToolbar* lines = Frame()->GetSelectLineToolbar();
    // The bar is given a node of the figure, and the figure has to be found from it: the line
    // checked at the end is the record that owns this node.
    lines->OnNotify(2382, line->first_node, 0, 3);
    UiPumpUntilIdle();
    ASSERT_EQ(lines->IsLineReady(), 1);
    lines->OnOk();
    UiPumpUntilIdle();
    EXPECT_EQ(Frame()->GetToolbarMode(), 12);
    CStationOffsetToolbar* bar = Frame()->GetStationOffsetToolbar();
    EXPECT_EQ(bar->GetLine(), line);
    EXPECT_EQ(bar->GetPoint(), Project("2"));
    Frame()->ShowStationOffsetToolbar(0, nullptr);
}

TEST_F(PointChooserTest, DeletingMovesOnAndTheLastPointLeavesNothing)
{
    Frame()->ShowPointToolbar(1, Project("2"));
    // Each deletion asks; the raw file (none open here) may say it cannot
    // write.
    answers = {IDYES, IDYES, IDYES, IDYES, IDYES, IDYES};
    // The bar moves to the next point, or to one that is left when there is no next: deleting 2
    // shows 3, deleting 3 shows 1, and deleting 1 leaves the bar empty.
    PointBar()->OnDelete();
    EXPECT_EQ(Project("2"), nullptr);
    EXPECT_EQ(std::string(PointBar()->GetPointIdText()), "3");
    PointBar()->OnDelete();
    EXPECT_EQ(std::string(PointBar()->GetPointIdText()), "1");
    PointBar()->OnDelete();
    EXPECT_EQ(points->FindPoint("1"), nullptr);
    EXPECT_EQ(std::string(PointBar()->GetPointIdText()), "");
    EXPECT_EQ(PointBar()->IsPointValid(), 0);
    EXPECT_EQ(PointBar()->GetCurrentPoint(), nullptr);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_RECENTER), 0);
    // Only the first box is compared, because the positions of later questions depend on whether a
    // raw file message came between them.
    EXPECT_EQ(boxes[0], "Delete Point 2?");
}

TEST_F(PointChooserTest, SeedGpsChecksThePointChosenInTheList)
{
    // The current point has geodetic coordinates; the one chosen has none.
    Project("1")->SetGnssData(52.5, 13.4, 100.0, 0.01, 0.02, 0.03);
    Frame()->ShowPointToolbar(1, Project("1"));
    // Queued before OnSeedGps because that call does not return until its dialog is closed. The
    // action runs from the dialog's own message loop and answers it.
    UiQueueIdleAction([] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        // FromHandlePermanent gives the wrapper object already attached to the window, not a
        // temporary CWnd, so the cast can find the real grid.
        auto* grid = dynamic_cast<CGridCtrl*>(
            CWnd::FromHandlePermanent(dialog->GetDlgItem(CXGDialog::IdBodyPlaceholder)->GetSafeHwnd()));
        ASSERT_NE(grid, nullptr);
        // Row 0 is the heading. The point is found by its ID in column 0, so the test does not
        // depend on the order of the list.
        for (int row = 1; row < grid->GetRowCount(); ++row)
            if (grid->GetItemText(row, 0) == "3")
                grid->SetSelectedRange(row, 0, row, 4);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    PointBar()->OnSeedGps();
    // Point 1 has coordinates and would pass, so this box appears only if the check looks at the
    // chosen point 3.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Point \"3\" has not been assigned geodetic coordinates.");
    EXPECT_EQ(boxCaptions[0], "GPS Seed Point");
    // The bar stays open on its point.
    EXPECT_EQ(Frame()->GetToolbarMode(), 5);
}

TEST_F(PointChooserTest, EditWritesAStoredPointRecordOnlyForAChange)
{
    const std::string rawPath = PathOf("JOB.raw");
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(CString(rawPath.c_str()), 0));
    // Counts the lines that begin with "SP": rfind from position 0 can match only at the start of
    // a line. The file is read again from disk on each call, so a record has to be written out by
    // the time OnEdit returns.
    auto storedRecords = [&rawPath] {
        std::ifstream in(rawPath);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.rfind("SP", 0) == 0 ? 1 : 0;
        return count;
    };
    Frame()->ShowPointToolbar(1, Project("2"));
    // OK without a change: nothing for the raw file.
    UiQueueIdleAction([] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    PointBar()->OnEdit();
    EXPECT_EQ(storedRecords(), 0);
    // Only the elevation changed: one record.
    UiQueueIdleAction([] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        ::SetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdAxis3, "12.5");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    PointBar()->OnEdit();
    // The count covers the whole file. It was 0 after the unchanged OK, so 1 means that this edit
    // added exactly one record.
    EXPECT_EQ(storedRecords(), 1);
    EXPECT_DOUBLE_EQ(Project("2")->GetZ(), 12.5);
}

TEST_F(PointChooserTest, StoringADxfOrLandXmlPointOffersItsId)
{
    // A LandXML point is offered under its own name, a DXF point as "1".
    std::string offered;
    UiQueueIdleAction([&offered] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        char id[40] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, id, sizeof id);
        offered = id;
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    Frame()->ShowPointToolbar(1, foreign.get());
    PointBar()->OnStore();
    EXPECT_EQ(offered, "L7");
    // Cancel stores nothing, so the bar stays on the foreign point.
    EXPECT_EQ(PointBar()->GetCurrentPoint(), foreign.get());

    auto dxfPoint = std::make_unique<CCgPoint>();
    // Type 61 is what makes the bar treat this point as DXF. It has no ID of its own, hence the
    // "1" offered below. That is only a starting value: point 1 already exists here, so the test
    // enters 501.
    dxfPoint->SetTypeId(61);
    dxfPoint->SetX(700);
    dxfPoint->SetY(800);
    UiQueueIdleAction([&offered] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        char id[40] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, id, sizeof id);
        offered = id;
        // Numeric: the project's IDs hold no letters.
        ::SetDlgItemText(dialog->GetSafeHwnd(), CDlgEditPnts::IdPointId, "501");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Frame()->ShowPointToolbar(1, dxfPoint.get());
    EXPECT_EQ(std::string(PointBar()->GetMessageText()), "DXF Pnt");
    PointBar()->OnStore();
    EXPECT_EQ(offered, "1");
    // The bar now holds the stored project point.
    ASSERT_NE(Project("501"), nullptr);
    // The bar must let go of the test's own object and hold the project's record, which is why
    // pointers are compared. Store then goes off and Next becomes available.
    EXPECT_EQ(PointBar()->GetCurrentPoint(), Project("501"));
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_STORE), 0);
    EXPECT_EQ(PointBar()->IsCommandEnabled(CPointToolbar::IDC_NEXT), 1);
}

TEST_F(PointChooserTest, TheSeedRecordIsInDegreesAndMetres)
{
    // The height and the accuracies are taken in the project's distance unit, so the unit has to
    // be set before a seed is made.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    double seed[6] = {};
    // A point without geodetic data gives no seed, and the caller learns it from the return value.
    EXPECT_FALSE(CPointToolbar::MakeSeed(Project("1"), seed));
    Project("1")->SetGnssData(52.5, 13.4, 1200.0, 0.1, 0.2, 0.3);
    ASSERT_TRUE(CPointToolbar::MakeSeed(Project("1"), seed));
    EXPECT_DOUBLE_EQ(seed[0], 52.5);
    // The two angles pass through unchanged.
    EXPECT_DOUBLE_EQ(seed[1], 13.4);
    // US survey feet: 1200 / 3937 metres a foot.
    EXPECT_NEAR(seed[2], 1200.0 * 1200.0 / 3937.0, 1e-9);
    // The accuracies are lengths and are scaled like the height: 1200 feet become about 365.761
    // metres, and 0.3 feet about 0.09144.
    EXPECT_NEAR(seed[5], 0.3 * 1200.0 / 3937.0, 1e-12);
}

} // namespace kw_point_chooser_test
using namespace kw_point_chooser_test;
