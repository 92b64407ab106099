// Pictures of the dialogs that choose what to stake (point staking, the
// staking list with waiting and staked rows, line staking, tape layout and
// its sketch on the map) at 320x240, 240x320 and desktop size, for a person
// to look at (stake_entry_*.png beside the test program).
#include "stakeout/tests/StakeEntryFixture.h"

#include "mapview/tests/MapTestSupport.h"
#include "measure/CSetupManager.h"
#include "records/CFigureDatabase.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakingListDlg.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "ui/tests/ScreenFit.h"

#include <string>

namespace kw_stake_entry_screenshot_test {

// Opens the staking dialogs at three screen sizes, once to save each as a PNG and once to measure
// whether its texts and controls fit. Each parameter carries the window size, layout and
// orientation, and its name ends up in the picture's file name. The base fixture builds the
// project first, then the main frame is rebuilt at the parameter's size and the instrument
// connected before a dialog opens. Both tests work through one shared controller and hide each
// dialog before opening the next. The picture test checks little beyond the rendering itself, so a
// person has to judge the images.
struct EntryScreen {
    const char* name;
    int width, height, layout;
    bool landscape;
};

} // namespace kw_stake_entry_screenshot_test
using namespace kw_stake_entry_screenshot_test;

class StakeEntryPictures : public StakeEntryFixture, public ::testing::WithParamInterface<EntryScreen> {
protected:
    void SetUp() override
    {
        // The base fixture always makes a 320 by 240 frame, so the parameter's screen can only
        // replace it afterwards. Connecting comes last, when the final frame exists.
        StakeEntryFixture::SetUp();
        const EntryScreen& s = GetParam();
        UseScreen(s.width, s.height, s.layout, s.landscape);
        Connect();
    }
    // For "point" on the first screen this gives stake_entry_point_320x240.png; without the
    // screen's name the three runs would overwrite each other's pictures.
    std::string Name(const char* what) const
    {
        return TestOutputPath((std::string("stake_entry_") + what + "_" + GetParam().name + ".png").c_str());
    }
    static void Render(CWnd* window, const std::string& path)
    {
        // Pumping until idle lets the repaint and any pending updates finish, so the picture
        // doesn't catch a half-drawn window. A failed rendering is reported with its path and the
        // remaining pictures are still made.
        window->Invalidate();
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(window->GetSafeHwnd(), path.c_str())) << path;
    }
};

TEST_P(StakeEntryPictures, EachDialog)
{
    // Point staking with an offset.
    const cogo_point_rec design = Stored("11");
    ASSERT_EQ(controller->StakePoint(&design), 1);
    UiPumpUntilIdle();
    CStkPntDlg* point = controller->GetPointStakingDialog();
    point->SetDlgItemText(CStkPntDlg::IdDistance, "2.5");
    // Moving the focus leaves the distance box, as the fixture's Type does, so the picture shows
    // the dialog after the entry is finished.
    point->GetDlgItem(CStkPntDlg::IdPointId)->SetFocus();
    UiPumpUntilIdle();
    Render(point, Name("point"));
    point->HideModeless();

    // The staking list: 10 staked, 11 and 12 waiting.
    CStakingList* list = theLandXmlDocument.GetStakingList();
    // The list belongs to the global document and outlives a test; the fixture's TearDown empties
    // it, so each screen size starts adding from an empty list.
    for (const char* id : { "10", "11", "12" }) {
        cogo_point_rec record = Stored(id);
        ASSERT_EQ(list->AddPoint(&record, nullptr), 1);
    }
    cogo_point_rec staked = Stored("10");
    list->MarkStaked(&staked);
    app->ShowStakingList(nullptr);
    UiPumpUntilIdle();
    CStakingListDlg* listDlg = app->GetStakingListDlg();
    // Selects row 2 across columns 0 to 3. The selection is made from code, so the buttons are
    // brought up to date explicitly before the picture.
    listDlg->GetGrid().SetSelectedRange(2, 0, 2, 3);
    listDlg->UpdateButtons();
    Render(listDlg, Name("list"));
    listDlg->HideModeless();

    // Line staking on a two-segment line.
    const cogo_point_rec a = Point("20", 5000.0, 1000.0, 100.0);
    const cogo_point_rec b = Point("21", 5000.0, 1100.0, 100.0);
    // The first call passes no figure and returns the one it starts; handing that to the second
    // call puts both points on the same line, 100 m due east.
    FigureRecord* line = figures->AddPointToFigure(&a, 2332, nullptr, nullptr, 0, 0);
    figures->AddPointToFigure(&b, 2332, nullptr, line, 0, 0);
    controller->StakeLine(line, 0);
    UiPumpUntilIdle();
    Render(controller->GetLineStakingDialog(), Name("line"));
    controller->GetLineStakingDialog()->HideModeless();

    // Tape layout, then its sketch on the map.
    MapHarness map;
    map.Open(app.get());
    // A 3-4-5 triangle: 31 lies 30 m east of 30, and 32 lies 40 m north of it, so the tapes to 32
    // measure 40 m from A and 50 m from B.
    Store(Point("30", 5000.0, 1000.0, 100.0), 1);
    Store(Point("31", 5000.0, 1030.0, 100.0), 1);
    Store(Point("32", 5040.0, 1000.0, 100.0), 1);
    CTapeLayoutDlg* tape = setup->StartTapeLayout();
    tape->Show();
    UiPumpUntilIdle();
    tape->SetDlgItemText(CTapeLayoutDlg::IdPointA, "30");
    tape->SetDlgItemText(CTapeLayoutDlg::IdPointB, "31");
    tape->SetDlgItemText(CTapeLayoutDlg::IdLayoutPoint, "32");
    UiPumpUntilIdle();
    EXPECT_FALSE(tape->GetStatusText().IsEmpty());
    Render(tape, Name("tape"));
    // These corners leave 5 m around the triangle on every side: north 4995 to 5045 and east 995
    // to 1035.
    const cogo_point_rec low = Point("low", 4995.0, 995.0, 100.0);
    const cogo_point_rec high = Point("high", 5045.0, 1035.0, 100.0);
    map.view->ZoomToLine(&low, &high, 0.6);
    tape->HideModeless();
    map.view->Update(0);
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(map.window, Name("tape_map").c_str()));
    // The view is taken down while the local map harness it was opened with is still alive.
    app->DestroyMapView();
}

// What the staking dialogs show is shown whole on every screen: a design
// point's grid coordinates, the offset group's title, the line's offset box
// and its Left and Right buttons.
TEST_P(StakeEntryPictures, TheTextsAreShownWhole)
{
    // Six digits before the decimal point, with the fixture's three decimals, make long coordinate
    // texts that a narrow label would cut off.
    Store(Point("40", 177450.123, 512345.678, 1234.567, "HUB"), 1);
    const cogo_point_rec design = Stored("40");
    ASSERT_EQ(controller->StakePoint(&design), 1);
    UiPumpUntilIdle();
    CStkPntDlg* point = controller->GetPointStakingDialog();
    point->Invalidate();
    UiPumpUntilIdle();
    for (UINT id : { CStkPntDlg::IdNorthLabel, CStkPntDlg::IdNorthValue, CStkPntDlg::IdEastLabel,
             CStkPntDlg::IdEastValue, CStkPntDlg::IdElevationLabel, CStkPntDlg::IdElevationValue })
        ExpectLabelFits(point->GetDlgItem(static_cast<int>(id)));
    ExpectGroupTitleFits(point->GetDlgItem(CStkPntDlg::IdOffsetGroup));
    point->HideModeless();

    const cogo_point_rec a = Point("20", 177450.0, 512300.0, 100.0);
    const cogo_point_rec b = Point("21", 177450.0, 512400.0, 100.0);
    FigureRecord* line = figures->AddPointToFigure(&a, 2332, nullptr, nullptr, 0, 0);
    figures->AddPointToFigure(&b, 2332, nullptr, line, 0, 0);
    controller->StakeLine(line, 0);
    UiPumpUntilIdle();
    CLineStakeDlg* lineDialog = controller->GetLineStakingDialog();
    lineDialog->SetDlgItemText(CLineStakeDlg::IdStakeOffset, "12.345m");
    lineDialog->Invalidate();
    UiPumpUntilIdle();
    for (UINT id : { CLineStakeDlg::IdStakeOffset, CLineStakeDlg::IdOffsetInterval }) {
        ExpectValueFits(lineDialog->GetDlgItem(static_cast<int>(id)), false);
        ExpectBoxTallEnough(lineDialog->GetDlgItem(static_cast<int>(id)));
    }
    // The offset rows lie inside their group, above its bottom line.
    CRect group;
    // Both rectangles are in screen coordinates, so they compare directly. The 2 pixel margin
    // keeps controls off the frame: with the group's right edge at 300, a control may reach 298.
    // The top edge is not checked.
    lineDialog->GetDlgItem(CLineStakeDlg::IdOffsetGroup)->GetWindowRect(&group);
    for (UINT id : { CLineStakeDlg::IdOffsetInterval, CLineStakeDlg::IdStakeOffset, CLineStakeDlg::IdLeft,
             CLineStakeDlg::IdRight }) {
        CWnd* control = lineDialog->GetDlgItem(static_cast<int>(id));
        CRect r;
        control->GetWindowRect(&r);
        EXPECT_GE(r.left, group.left + 2) << id;
        EXPECT_LE(r.right, group.right - 2) << id;
        EXPECT_LE(r.bottom, group.bottom - 2) << id;
    }
    for (UINT id : { CLineStakeDlg::IdLeft, CLineStakeDlg::IdRight })
        ExpectTitleFits(lineDialog->GetDlgItem(static_cast<int>(id)));
    // Nothing runs under the bottom buttons or off the screen.
    std::vector<CWnd*> controls;
    // Walks the dialog's direct children. Group boxes are left out because they surround other
    // controls and would count as overlapping them. Button types are values within the mask, not
    // single flags, so the masked style is compared for equality.
    for (CWnd* child = lineDialog->GetTopWindow(); child != nullptr; child = child->GetNextWindow())
        if (child->GetDlgCtrlID() != static_cast<int>(CXGDialog::IdCaption)
            && (child->GetStyle() & BS_TYPEMASK) != BS_GROUPBOX)
            controls.push_back(child);
    ExpectOnScreenAndApart(lineDialog, controls);
    lineDialog->HideModeless();
}

// Layout 1947 is the one for which UseScreen sets no emulated screen size, so the desktop run has
// a 1024 by 768 window with small dialogs.
INSTANTIATE_TEST_SUITE_P(Sizes, StakeEntryPictures,
    ::testing::Values(EntryScreen { "320x240", 320, 240, 1151, true }, EntryScreen { "240x320", 240, 320, 1814, false },
        EntryScreen { "desktop", 1024, 768, 1947, true }),
    [](const ::testing::TestParamInfo<EntryScreen>& info) {
        std::string name = info.param.name;
        // Any other name falls through to Desktop, so a fourth screen needs its own case here:
        // GoogleTest refuses duplicate test names.
        return name == "320x240" ? std::string("Landscape") : name == "240x320" ? std::string("Portrait")
                                                                                 : std::string("Desktop");
    });
