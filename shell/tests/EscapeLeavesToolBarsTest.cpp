// One Escape leaves a tool bar the menus open, on the desktop and on both
// hand-held screens, wherever the focus is inside the bar (a box, a drop
// list closed or open, a button, nothing at all after the opening): the bar
// closes, the menu comes back and the key reaches nothing else (no Exit
// question). A point tool bar opened by a tap on the map leaves the same way,
// the focus still on the map, and the map stays as it was.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "mapview/CNDCView.h"
#include "mapview/CNDCModel.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CSetupManager.h"
#include "mapview/CPointToolbar.h"
#include "model/CParcel.h"
#include "platform/win/tests/ModalSteps.h"
#include "platform/scene/SceneSegments.h"
#include "model/CLandXmlDocument.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CProfAlign.h"
#include "roads/CProfile.h"
#include "roads/CoordGeomElements.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignStakeDlg.h"
#include "roadui/CChainEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "records/CFigureDatabase.h"
#include "records/CLineCmdBar.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/TopoToolbar1.h"
#include "shell/ViewControlDlg.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStakingListDlg.h"
#include "stakeout/CStkPntDlg.h"
#include "stakeout/CZeroPlateDlg.h"
#include "surfaces/CVolumeCalcDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/CT2Setup.h"
#include "ui/FileBrowserDlg.h"

#include "foundation/cogo_point.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// kw-on-screen: EscapeLeavesToolBarsOnScreen.* -- the bars left by Escape on the display, drop list open

namespace kw_escape_leaves_tool_bars_test {

using namespace kw_escape_driving;

bool IsBaselineOffsetEntry(HWND hwnd) { return HasText(hwnd, "Baseline Offset"); }
bool IsResectionEntry(HWND hwnd) { return HasText(hwnd, "Resection"); }
bool IsAddInvertEntry(HWND hwnd) { return HasText(hwnd, "Add Invert"); }
bool IsOkButton(HWND hwnd) { return ::GetDlgCtrlID(hwnd) == IDOK; }
bool IsFileList(HWND hwnd) { return ::GetDlgCtrlID(hwnd) == static_cast<int>(CFileBrowserDlg::IdList); }

// In the file chooser: Tab to its file list, the first file by Down and
// Enter. Where the chooser does not take the highlighted file by Enter, the
// file is tapped and OK pressed (the chooser's keys are its own tests').
void ChooseFirstFileByKeys()
{
    for (int i = 0; i < 20 && !IsFileList(::GetFocus()); ++i) {
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    ASSERT_TRUE(IsFileList(::GetFocus()));
    auto* chooser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    ASSERT_NE(chooser, nullptr);
    UiKeyPress(VK_DOWN);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    if (chooser->GetList().GetItemCount() > 0 && chooser->GetList().GetSafeHwnd() != nullptr
        && ::IsWindowVisible(chooser->GetSafeHwnd())) {
        CRect item;
        chooser->GetList().GetItemRect(0, &item, LVIR_LABEL);
        UiClick(chooser->GetList().GetSafeHwnd(), item.CenterPoint().x, item.CenterPoint().y);
        UiPumpUntilIdle();
        UiClickCenter(chooser->GetDlgItem(IDOK)->GetSafeHwnd());
    }
}

// A tool bar as a surveyor opens it: the menu keys from the coding bar's
// menu button (then keys in the window those open, when there is one), or,
// for a bar that another window or a tap on the map opens, as that does.
struct BarCase {
    const char* name;
    const char* keys;
    void (*then)();
    void (*open)(CMainFrame*);
    // Whether Escape gives the menu back (a measure mode leaves to the map
    // as it started there; a bar that another window opened gives that
    // window back).
    bool menuAfter = true;
    // The tool-bar mode Escape leaves to: the plain map, or the bar that
    // opened this one (which the next Escape leaves in turn).
    int modeAfter = 3;
    // Whether the desktop has the bar (its map stands beside the windows).
    bool onDesktop = true;
};

// A two-point line of the project's figures, made the first time; the
// segment a tap on the line picks.
FigureNode* ProjectLine()
{
    CFigureDatabase* figures = GetApp()->GetFigureDatabase();
    if (FigureRecord* first = figures->GetFirstFigure())
        return first->first_node;
    FigureRecord* figure = nullptr;
    const struct {
        const char* id;
        double north, east;
    } ends[] = { { "101", 5000.0, 1000.0 }, { "102", 5000.0, 1030.0 } };
    for (const auto& end : ends) {
        const cogo_point_rec record = StoreProjectPoint(end.id, end.north, end.east, 100.0, 7);
        FigureRecord* made = figures->AddPointToFigure(&record, LineCommandStraight, nullptr, figure, 0, 0);
        if (figure == nullptr)
            figure = made;
    }
    return figure != nullptr ? figure->first_node : nullptr;
}

// The line tool as the figures database opens it for a picked segment.
void OpenLineBar(CMainFrame*) { GetApp()->GetFigureDatabase()->SetPickedNode(ProjectLine()); }

// The partition tool as the line tool's Partition Line button opens it.
void OpenPartitionBar(CMainFrame* frame)
{
    OpenLineBar(frame);
    UiPumpUntilIdle();
    CWnd* partition = frame->GetLineCmdBar()->GetDlgItem(CLineCmdBar::IDC_PARTITION);
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(partition->IsWindowVisible());
    UiClickCenter(partition->GetSafeHwnd());
}

// The view controls' 3D button, on the second row of controls where the
// first does not show it.
void Open3DControls(CMainFrame* frame)
{
    CViewControlDlg* controls = frame->GetViewControls();
    ASSERT_NE(controls, nullptr);
    CWnd* button = controls->GetDlgItem(CViewControlDlg::Id3D);
    ASSERT_NE(button, nullptr);
    if (!button->IsWindowVisible()) {
        UiClickCenter(controls->GetDlgItem(CViewControlDlg::IdMore)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    ASSERT_TRUE(button->IsWindowVisible());
    UiClickCenter(button->GetSafeHwnd());
}

// A new road's alignment editor, Add, Chain: the chain editor, whose Add
// Figure opens the line chooser.
void OpenChainLineChooser()
{
    EditAlignment();
    PickFromMenuInFront(CAlignEditorDlg::IdAdd, 4);
    if (InFront<CChainEditorDlg>() != nullptr)
        ClickInFront(CChainEditorDlg::IdAddFigure);
}

const BarCase kBars[] = {
    { "Inverse", "51", nullptr, nullptr },
    { "Traverse/Intersection", "52", nullptr, nullptr },
    { "Offset Intersection", "53", nullptr, nullptr },
    { "Station/Offset", "54", nullptr, nullptr },
    { "Drawing Tool", "42", nullptr, nullptr },
    { "Bolt Pattern", "48", nullptr, nullptr },
    { "Import Template", "97", ChooseFirstFileByKeys, nullptr },
    { "Export Template", "98", nullptr, nullptr },
    { "Area", "57", [] { TabToAndPress(IsOkButton); }, nullptr, false },
    { "Baseline Offset", "3", [] { TabToAndPress(IsBaselineOffsetEntry); }, nullptr, false },
    { "Resection", "3", [] { TabToAndPress(IsResectionEntry); }, nullptr, false },
    { "Add Invert", "3", [] { TabToAndPress(IsAddInvertEntry); }, nullptr, false },
    { "Parcel", nullptr, nullptr, [](CMainFrame* f) { f->ShowParcelToolbar(1, nullptr); }, false },
    // As the volume calculation opens it over the map, its own window
    // stepped aside (the Escape before gave it back).
    { "Volume surface area", nullptr, nullptr,
        [](CMainFrame* f) {
            GetApp()->GetVolumeCalcDlg()->HideModeless();
            f->SetActiveWindow();
            f->ShowSurfaceAreaToolbar(1);
        },
        false },
    { "Line", nullptr, nullptr, OpenLineBar, false },
    // The point chooser of the staking list's Select Point.
    { "Select Stake Point", "64",
        [] {
            CWnd* select = CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(CStakingListDlg::IdSelectPoint);
            ASSERT_NE(select, nullptr);
            UiClickCenter(select->GetSafeHwnd());
        },
        nullptr, false },
    // The map a window steps aside for: Escape gives the window back.
    { "Close View", "7",
        [] {
            CWnd* mapView = CWnd::FromHandle(::GetActiveWindow())->GetDlgItem(CRoadsManagerDlg::IdMapView);
            ASSERT_NE(mapView, nullptr);
            UiClickCenter(mapView->GetSafeHwnd());
        },
        nullptr, false, 3, false },
    // The hand-held screens' advanced view bar.
    { "3D controls", nullptr, nullptr, Open3DControls, false, 3, false },
    // Its Cancel gives the line tool back.
    { "Line Partition", nullptr, nullptr, OpenPartitionBar, false, 6 },
    // The line chooser of a chain's Add Figure: Escape gives the chain
    // editor back.
    { "Chain editor's line chooser", "7", OpenChainLineChooser, nullptr, false },
};

class EscapeLeavesToolBars : public ProjectTest {
protected:
    void Start(const char* option)
    {
        StartProgramWithProject(option);
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        // The pages' entries answer their number keys.
        app->SetMenuShortcuts(1);
        // A template for Import Template's chooser to offer.
        Write(std::string(static_cast<const char*>(app->GetProjectFolder())) + "/corner.tpl",
            "Points_Start\r\n  Point,1,0,0,0,\r\n  Point,2,10,0,0,\r\nPoints_End\r\n");
    }

    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())); }

    // Opens the bar as the case says; the bar the frame then shows, or null.
    CWnd* Open(const BarCase& bar)
    {
        if (bar.open != nullptr) {
            bar.open(frame);
            UiPumpUntilIdle();
        } else if (!OpenFromMenu(app.get(), bar.keys, bar.then)) {
            return nullptr;
        }
        return frame->GetActiveToolbar();
    }

    // Presses Escape once; whether a menu page came up from it (which is
    // closed again). The boxes shown meanwhile are counted by the caller;
    // `barUnderMenu` says whether the bar was still shown behind the page.
    static bool EscapeBringsTheMenu(CWnd* bar = nullptr, bool* barUnderMenu = nullptr)
    {
        bool menu = false;
        UiKeyPress(VK_ESCAPE);
        UiQueueIdleAction([&] {
            if (CMenuDlg* page = Page()) {
                menu = true;
                if (barUnderMenu != nullptr)
                    *barUnderMenu = bar->GetSafeHwnd() != nullptr && bar->IsWindowVisible();
                page->EndDialog(IDOK);
            }
        });
        UiPumpUntilIdle();
        return menu;
    }

    // One Escape from where the focus is: the bar closes (not left drawn
    // behind a menu that comes back) to the mode given, the menu comes back
    // or not as said, no box comes up and nothing asks to exit.
    void ExpectOneEscapeLeaves(CWnd* bar, bool menuAfter, int modeAfter = 3)
    {
        const size_t boxesBefore = boxes->boxes.size();
        bool barUnderMenu = false;
        const bool menu = EscapeBringsTheMenu(bar, &barUnderMenu);
        EXPECT_FALSE(bar->IsWindowVisible());
        EXPECT_EQ(frame->GetToolbarMode(), modeAfter);
        EXPECT_EQ(menu, menuAfter);
        EXPECT_FALSE(barUnderMenu);
        EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
        EXPECT_FALSE(UiTakeQuit());
    }

    // What opened the bar, back in front (a window, the window that opened
    // that one, a tool bar), is left by Escape too.
    void LeaveWhatOpenedTheBar()
    {
        for (int i = 0; i < 6 && (::GetActiveWindow() != frame->GetSafeHwnd() || frame->GetToolbarMode() != 3); ++i)
            EscapeBringsTheMenu();
        EXPECT_EQ(frame->GetToolbarMode(), 3);
        EXPECT_EQ(::GetActiveWindow(), frame->GetSafeHwnd());
    }

    // Every focus place of the bar in turn: Escape closes the bar, brings
    // the menu back and shows no box.
    void ExpectEveryPlaceLeaves(const BarCase& c)
    {
        if (!c.onDesktop && app->IsDesktopLayout())
            return;
        for (Focus focus : kFocusPlaces) {
            SCOPED_TRACE(std::string(c.name) + ", focus " + FocusName(focus));
            CWnd* bar = Open(c);
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->IsWindowVisible());
            const int mode = frame->GetToolbarMode();
            if (!PlaceFocus(bar->GetSafeHwnd(), focus)) {
                // No such place in this bar: it is left from where it opened.
                EscapeBringsTheMenu();
                LeaveWhatOpenedTheBar();
                continue;
            }
            ASSERT_EQ(frame->GetToolbarMode(), mode);
            // A bar the menu opened gives the menu back.
            ExpectOneEscapeLeaves(bar, c.menuAfter, c.modeAfter);
            LeaveWhatOpenedTheBar();
            if (bar->IsWindowVisible() || frame->GetToolbarMode() != 3)
                return; // what follows would only repeat it
        }
    }

    // A tap on the middle of the map opens the bar of tool-bar `mode`; from
    // each place of the focus in it one Escape closes it and gives the plain
    // map back, no menu and no box.
    void ExpectEveryPlaceLeavesTheTappedBar(int mode)
    {
        CWnd* mapWindow = frame->GetProjectView();
        for (Focus focus : { Focus::AsOpened, Focus::Nothing, Focus::Box, Focus::Button }) {
            SCOPED_TRACE(FocusName(focus));
            // Apart from the last tap, not a double tap.
            UiPumpFor(::GetDoubleClickTime() + 100);
            UiClickCenter(mapWindow->GetSafeHwnd());
            UiPumpUntilIdle();
            ASSERT_EQ(frame->GetToolbarMode(), mode);
            CWnd* bar = frame->GetActiveToolbar();
            ASSERT_NE(bar, nullptr);
            ASSERT_TRUE(bar->IsWindowVisible());
            if (focus == Focus::AsOpened) {
                EXPECT_EQ(::GetFocus(), mapWindow->GetSafeHwnd());
            }
            PlaceFocus(bar->GetSafeHwnd(), focus);
            ExpectOneEscapeLeaves(bar, false);
            if (frame->GetToolbarMode() != 3)
                return;
        }
    }

    CMainFrame* frame = nullptr;
};

class EscapeLeavesToolBarsTest : public EscapeLeavesToolBars, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override
    {
        EscapeLeavesToolBars::SetUp();
        Start(GetParam().option);
    }
};

using EscapeLeavesToolBarsOnScreen = EscapeLeavesToolBars;

TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesEveryMenuBarAndTheMenuComesBack)
{
    for (const BarCase& c : kBars)
        ExpectEveryPlaceLeaves(c);
}

TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesThePointBarATapOpened)
{
    StoreProjectPoint("7", 2000.0, 1000.0, 10.0, 7);
    CCgPoint* point = app->GetPointDatabase()->FindPoint("7");
    ASSERT_NE(point, nullptr);
    CNDCView* map = GetAppMapView();
    ASSERT_NE(map, nullptr);
    // The map takes taps once the program is ready; an empty map's tap
    // would open the map select bar.
    UiPumpFor(1200);
    ASSERT_EQ(app->IsReady(), 1);
    app->SetMapPositionSelect(0);
    map->CenterOnCgPoint(point, 0);
    UiPumpUntilIdle();
    for (Focus focus : { Focus::AsOpened, Focus::Nothing, Focus::Box, Focus::Button }) {
        SCOPED_TRACE(FocusName(focus));
        CWnd* mapWindow = frame->GetProjectView();
        // Apart from the last tap, not a double tap.
        UiPumpFor(::GetDoubleClickTime() + 100);
        UiClickCenter(mapWindow->GetSafeHwnd());
        UiPumpUntilIdle();
        CPointToolbar* bar = frame->GetPointToolbar();
        ASSERT_EQ(frame->IsPointToolbarOpen(), 1);
        ASSERT_TRUE(bar->IsWindowVisible());
        if (focus == Focus::AsOpened) {
            EXPECT_EQ(::GetFocus(), mapWindow->GetSafeHwnd());
        }
        ASSERT_TRUE(PlaceFocus(bar->GetSafeHwnd(), focus));
        ExpectOneEscapeLeaves(bar, false);
        EXPECT_EQ(frame->IsPointToolbarOpen(), 0);
        if (frame->IsPointToolbarOpen() != 0)
            return;
    }
}

TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesTheParcelBarATapOpened)
{
    // A parcel's boundary side drawn across the middle of the map, as a
    // loaded parcel's lines are: a segment of its own naming the side.
    CParcel parcel;
    CLandXmlElement geometry(&parcel);
    geometry.SetTypeId(21);
    CLandXmlElement side(&geometry);
    side.SetTypeId(19);
    CNDCView* map = GetAppMapView();
    ASSERT_NE(map, nullptr);
    UiPumpFor(1200);
    ASSERT_EQ(app->IsReady(), 1);
    app->SetMapPositionSelect(0);
    cogo_point_rec middle;
    cogo_point_init(&middle);
    middle.north = 2000.0;
    middle.east = 1000.0;
    middle.elevation = 0.0;
    CNDCModel* model = app->GetMapModel();
    ASSERT_NE(scene_open_segment_by_key(model->GetModelKey()), kSceneNoKey);
    const SceneKey drawn = scene_open_segment("");
    scene_set_user_index(0, reinterpret_cast<intptr_t>(&side));
    model->InsertLineBetweenCoords(middle.east - 200.0, middle.north, 0.0, middle.east + 200.0, middle.north, 0.0, 1);
    scene_close_segment();
    scene_close_segment();
    map->CenterOn(&middle, 0);
    UiPumpUntilIdle();
    ExpectEveryPlaceLeavesTheTappedBar(20);
    // The side goes before the parcel it names.
    frame->ShowParcelToolbar(0, nullptr);
    scene_delete_by_key(drawn);
}

// With the map set to take positions, a tap where nothing is drawn opens
// the bar that takes the tapped position.
TEST_P(EscapeLeavesToolBarsTest, OneEscapeClosesTheMapPositionBarATapOpened)
{
    UiPumpFor(1200);
    ASSERT_EQ(app->IsReady(), 1);
    app->SetMapPositionSelect(1);
    UiPumpUntilIdle();
    ExpectEveryPlaceLeavesTheTappedBar(19);
}

// Staking needs a connected instrument and a station: the demonstration
// total station, which answers on the manual clock.
class EscapeLeavesTheStakeBarTest : public EscapeLeavesToolBars, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override
    {
        EscapeLeavesToolBars::SetUp();
        UiSetManualClock(true);
        Start(GetParam().option);
    }
    void TearDown() override
    {
        if (app && app->GetInstrument() != nullptr)
            app->GetInstrument()->Disconnect();
        EscapeLeavesToolBars::TearDown();
        UiSetManualClock(false);
    }

    // Instrument Selection from the Settings page: Total Station Demo,
    // Connect, then the map. The station on 1, the backsight on 2.
    void ConnectAndSetUp()
    {
        StoreProjectPoint("1", 5000.0, 1000.0, 100.0, 7);
        StoreProjectPoint("2", 5100.0, 1000.0, 100.0, 7);
        StoreProjectPoint("3", 5020.0, 1010.0, 100.0, 2);
        app->GetInstrument()->SetShowWaitWindows(0);
        ASSERT_TRUE(OpenFromMenu(app.get(), "23", [] {
            auto* selection = ActiveDialog<CInstrumentSelectDlg>();
            ASSERT_NE(selection, nullptr);
            UiClickCenter(selection->GetDlgItem(CInstrumentSelectDlg::IdTotalStationDemo)->GetSafeHwnd());
            UiQueueIdleAction([] {
                if (auto* page = Page())
                    UiClickCenter(page->GetButton1()->GetSafeHwnd());
            });
            UiClickCenter(selection->GetButton1()->GetSafeHwnd());
        }));
        ASSERT_EQ(app->GetInstrument()->IsConnected(), 1);
        CT2Setup* current = app->GetSetupManager()->GetCurrentSetup();
        current->Clear();
        current->SetStationPoint("1");
        current->SetBacksightPoint("2");
        current->SetBacksightAzimuth(0.0);
        current->SetInstrumentHeight(1.5);
        current->SetReferences({ 0.0, 89.5, 100.0, 1.5 });
        ASSERT_EQ(current->IsComplete(1), 1);
    }

    // With the focus put at `focus` in a staking dialog, one Escape hides
    // it, brings the menu back or gives the map as `menuAfter` says, shows
    // no box and asks nothing; then what is still open is left. A dialog
    // without that place is left from where it opened.
    void ExpectOneEscapeLeavesTheDialog(CWnd* dialog, Focus focus, bool menuAfter)
    {
        if (!PlaceFocus(dialog->GetSafeHwnd(), focus)) {
            LeaveWhatOpenedTheBar();
            return;
        }
        const size_t boxesBefore = boxes->boxes.size();
        EXPECT_EQ(EscapeBringsTheMenu(), menuAfter);
        EXPECT_FALSE(dialog->IsWindowVisible());
        if (!menuAfter) {
            EXPECT_EQ(::GetActiveWindow(), frame->GetSafeHwnd());
        }
        EXPECT_EQ(boxes->boxes.size(), boxesBefore) << BoxTexts();
        EXPECT_FALSE(UiTakeQuit());
        LeaveWhatOpenedTheBar();
    }

    // Staking, Stake Points: point 3 typed, Stake Point, the turning dialog
    // continued; the bar settles.
    static void StakePointThree()
    {
        auto* dialog = ActiveDialog<CStkPntDlg>();
        ASSERT_NE(dialog, nullptr);
        CWnd* box = dialog->GetDlgItem(CStkPntDlg::IdPointId);
        box->SetFocus();
        box->SetWindowText("");
        UiTypeText("3");
        UiKeyPress(VK_TAB);
        UiQueueIdleAction([] {
            if (auto* turning = ActiveDialog<CZeroPlateDlg>())
                UiClickCenter(turning->GetButton1()->GetSafeHwnd());
        });
        UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
    }
};

TEST_P(EscapeLeavesTheStakeBarTest, OneEscapeClosesTheStakeBarAndThePointStakingDialogComesBack)
{
    ConnectAndSetUp();
    CStakeBar* stake = frame->GetStakeBar();
    for (Focus focus : kFocusPlaces) {
        SCOPED_TRACE(FocusName(focus));
        ASSERT_TRUE(OpenFromMenu(app.get(), "61", StakePointThree));
        ASSERT_EQ(frame->GetToolbarMode(), 7);
        ASSERT_TRUE(stake->IsWindowVisible());
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(stake->IsReady(), 1);
        PlaceFocus(stake->GetSafeHwnd(), focus);
        ExpectOneEscapeLeaves(stake, false);
        // Staking gives back the dialog that started it, which the next
        // Escape leaves for the menu.
        auto* dialog = ActiveDialog<CStkPntDlg>();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(EscapeBringsTheMenu());
            EXPECT_FALSE(dialog->IsWindowVisible());
        }
        if (stake->IsWindowVisible())
            break;
    }
}

// Staking, Stake Line opens the line chooser first; Escape gives the line
// staking dialog back, which the next Escape leaves for the menu, wherever
// its focus.
TEST_P(EscapeLeavesTheStakeBarTest, OneEscapeLeavesLineStakingAndItsLineChooser)
{
    ConnectAndSetUp();
    const BarCase chooser { "Stake Line's line chooser", "62", nullptr, nullptr, false };
    ExpectEveryPlaceLeaves(chooser);
    for (Focus focus : kFocusPlaces) {
        SCOPED_TRACE(std::string("Stake Line, focus ") + FocusName(focus));
        CWnd* bar = Open(chooser);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->IsWindowVisible());
        EXPECT_FALSE(EscapeBringsTheMenu());
        auto* dialog = ActiveDialog<CLineStakeDlg>();
        ASSERT_NE(dialog, nullptr);
        ExpectOneEscapeLeavesTheDialog(dialog, focus, true);
    }
}

// A road ready to stake: 200 m due north from the station point, a design
// profile and a template named; the road becomes the current road, which
// Staking, Stake Alignment opens.
void MakeCurrentStakeableRoad()
{
    // A new project has no road set yet.
    CAlignmentsCollection* sets = theLandXmlDocument.GetAlignmentCollection();
    auto* set = new CAlignments(sets);
    set->SetName("Roads");
    sets->SetAt("Roads", set);
    auto* road = new CAlignment(set);
    road->AttachToRoadSet(set, "Main Street");
    road->SetStaStart(0.0);
    road->SetLength(200.0);
    cogo_point_rec start, end;
    cogo_point_init(&start);
    cogo_point_init(&end);
    start.north = 5000.0;
    start.east = 1000.0;
    end.north = 5200.0;
    end.east = 1000.0;
    CCoordGeom* geometry = road->GetCoordGeom();
    ASSERT_NE(geometry, nullptr);
    auto* line = new CLine(geometry);
    line->SetFromPoints(&start, &end);
    line->SetStaStart(0.0);
    geometry->GetGeometry().AddTail(line);
    auto* design = new CProfile(&road->GetProfiles());
    design->SetName("Design");
    road->GetProfiles().SetAt("Design", design);
    auto* profile = new CProfAlign(&design->GetProfAligns());
    profile->SetName("Design");
    design->GetProfAligns().SetAt("Design", profile);
    for (double station : { 0.0, 200.0 }) {
        auto* pvi = new CPVI(profile);
        pvi->SetStation(station);
        pvi->SetRawElevation(100.0);
        profile->GetElementCollection().AddTail(pvi);
    }
    CAlignment::RoadSettings& settings = road->GetRoadSettings();
    settings.profile = profile;
    settings.profileName = "Design";
    settings.templateName = "Two lanes";
    GetApp()->GetStakeController()->SetCurrentAlignment(road);
}

// Staking, Stake Alignment on the current road: one Escape leaves it
// wherever its focus, for the map (the entry leaves the menu without asking
// it back).
TEST_P(EscapeLeavesTheStakeBarTest, OneEscapeLeavesStakeAlignment)
{
    ConnectAndSetUp();
    MakeCurrentStakeableRoad();
    if (HasFatalFailure())
        return;
    for (Focus focus : kFocusPlaces) {
        SCOPED_TRACE(std::string("Stake Alignment, focus ") + FocusName(focus));
        ASSERT_TRUE(OpenFromMenu(app.get(), "65"));
        auto* dialog = ActiveDialog<CAlignStakeDlg>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->IsWindowVisible());
        ExpectOneEscapeLeavesTheDialog(dialog, focus, false);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesTheStakeBarTest, ::testing::ValuesIn(kLayouts), LayoutName);

INSTANTIATE_TEST_SUITE_P(Layouts, EscapeLeavesToolBarsTest, ::testing::ValuesIn(kLayouts), LayoutName);

// The same on the screen back end, where the bar was first seen to keep
// the key: the Station/Offset line chooser on the desktop.
TEST_F(EscapeLeavesToolBarsOnScreen, TheLineChooserOfStationOffsetOnTheDesktop)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!UiUseScreen())
        GTEST_SKIP() << "the SDL2 back end cannot open the display";
    Start("-desktop");
    ExpectEveryPlaceLeaves(kBars[3]);
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiUseHeadless(1024, 768);
}

} // namespace kw_escape_leaves_tool_bars_test
