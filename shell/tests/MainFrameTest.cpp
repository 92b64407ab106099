// The main frame: which bars each tool-bar mode shows, the tools' open and
// close with their saved modes, the pick relay's deliveries, the keys and
// the help of the modes.
#include "StartupFixture.h"

#include "cogotools/CInverseToolbar.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "mapview/CNDCView.h"
#include "mapview/NDCCameraOperators.h"
#include "mapview/NDCPickOperators.h"
#include "mapview/CSelectPointToolbar.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlElement.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HOpCameraZoomBox.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KestrelwickView.h"
#include "shell/KeyMap.h"
#include "shell/MainFrame.h"
#include "shell/TopoToolbar3.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"
#include "ui/FileBrowserDlg.h"
#include "ui/XGDialog.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kw_main_frame_test {

using Shown = std::set<int>;

// Turns the flags that ComputeShownBars returns, one per bar index, into the set of indices that
// are on. A set compares whole, so a bar too many fails a test just as a missing one does, and the
// expected bars can be written in any order. With mode 5 and a project shown it gives { BarPoint,
// BarViewControls }.
Shown ShownBars(const CMainFrame::ShowState& state)
{
    Shown shown;
    const auto bars = CMainFrame::ComputeShownBars(state);
    for (int i = 0; i < CMainFrame::BarCount; ++i)
        if (bars[static_cast<size_t>(i)])
            shown.insert(i);
    return shown;
}

// Works on ComputeShownBars alone, which takes its whole input from a ShowState, so no window or
// application is made. The table has one row for each mode from 3 to 29. Two patterns stand out:
// mode 22 is the one row without the view controls, and the instrument bar comes with modes 3, 4,
// 7, 19, 22 and 26.
TEST(MainFrameModes, EachModeShowsItsBarWithTheViewControlsAndInstrumentRules)
{
    using F = CMainFrame;
    // A project is shown and a total station (type 1) is chosen.
    struct Case {
        int mode;
        Shown bars;
    } cases[] = {
        { 3, { F::BarTopo1, F::BarViewControls, F::BarInstrument } },
        { 4, { F::BarTopo2, F::BarViewControls, F::BarInstrument } },
        { 5, { F::BarPoint, F::BarViewControls } },
        { 6, { F::BarLineCmd, F::BarViewControls } },
        { 7, { F::BarStake, F::BarViewControls, F::BarInstrument } },
        { 8, { F::BarTraverse, F::BarViewControls } },
        { 9, { F::BarSelectPoint, F::BarViewControls } },
        { 10, { F::BarSelectLine, F::BarViewControls } },
        { 11, { F::BarOffsetIntersect, F::BarViewControls } },
        { 12, { F::BarStationOffset, F::BarViewControls } },
        { 13, { F::Bar3DCtrl, F::BarViewControls } },
        { 14, { F::BarInvert, F::BarViewControls } },
        { 15, { F::BarViewControls } },
        { 16, { F::BarDraw, F::BarViewControls } },
        { 17, { F::BarPattern, F::BarViewControls } },
        { 18, { F::BarInverse, F::BarViewControls } },
        { 19, { F::BarMapSelect, F::BarViewControls, F::BarInstrument } },
        { 20, { F::BarParcel, F::BarViewControls } },
        { 21, { F::BarCloseView, F::BarViewControls } },
        { 22, { F::BarMapView, F::BarStake, F::BarInstrument } },
        { 23, { F::BarAreaDefine, F::BarViewControls } },
        { 24, { F::BarBaseline, F::BarViewControls } },
        { 25, { F::BarSurfaceArea, F::BarViewControls } },
        { 26, { F::BarResection, F::BarViewControls, F::BarInstrument } },
        { 27, { F::BarLinePartition, F::BarViewControls } },
        { 28, { F::BarTemplateExport, F::BarViewControls } },
        { 29, { F::BarTemplateImport, F::BarViewControls } },
    };
    // A fresh state for each row keeps one mode's settings out of the next. Fields not set here
    // stay at their defaults, and the row for mode 4 depends on that: its view controls and
    // instrument bar come from the mini options, so the defaults have to ask for both.
    for (const Case& c : cases) {
        F::ShowState state;
        state.mode = c.mode;
        state.projectShown = 1;
        state.instrumentType = 1;
        EXPECT_EQ(ShownBars(state), c.bars) << "mode " << c.mode;
    }
}

// One ShowState is changed step by step, so each check builds on the values left by those before
// it; moving a block changes what the later ones test.
TEST(MainFrameModes, InstrumentAndProjectRulesHideBars)
{
    using F = CMainFrame;
    F::ShowState state;
    state.mode = 3;
    state.instrumentType = 1;
    // Before a project is shown only the mode's own bars (not the coding
    // bar) and the observation bar's flag count.
    EXPECT_EQ(ShownBars(state), Shown {});
    // The observation bar depends on its own flag and not on the mode or the project, so it is the
    // single bar shown here. The flag goes back to 0 afterwards because the exact comparisons
    // further down would otherwise find this bar too.
    state.observationBar = 1;
    EXPECT_EQ(ShownBars(state), Shown { F::BarObservation });
    state.observationBar = 0;
    state.projectShown = 1;
    // No instrument: modes that ask for the bar show none.
    state.instrumentType = 64;
    // These are the modes whose instrument bar is not an option, which is why mode 4 is left out.
    // The check counts one bar instead of comparing whole sets, since the other bars differ from
    // mode to mode.
    for (int mode : { 3, 7, 19, 22, 26 }) {
        state.mode = mode;
        EXPECT_EQ(ShownBars(state).count(F::BarInstrument), 0u) << mode;
    }
    // A laser rangefinder connected as a total station: no bar in any mode.
    state.instrumentType = 2;
    // Type 2 alone does not stand for the laser; the laser model set beside it is what hides the
    // bar. Here mode 4 is in the list as well, so the rule also goes before that mode's own
    // option.
    state.laserModel = 1;
    for (int mode : { 3, 4, 7, 22 }) {
        state.mode = mode;
        EXPECT_EQ(ShownBars(state).count(F::BarInstrument), 0u) << mode;
    }
    // Mode 4 takes both from its options.
    state.laserModel = 0;
    // The type is still 2 from the block above, now without a laser model, so what hides the two
    // bars in the next check is the pair of options at 0.
    state.mode = 4;
    state.miniViewControls = 0;
    state.miniInstrumentBar = 0;
    EXPECT_EQ(ShownBars(state), Shown { F::BarTopo2 });
    // The option asks with a value other than 1: type 64 does not hide it.
    state.instrumentType = 64;
    state.miniInstrumentBar = 2;
    // The parentheses around the set are needed: the macro would take the comma between the braces
    // as the start of another argument.
    EXPECT_EQ(ShownBars(state), (Shown { F::BarTopo2, F::BarInstrument }));
}

// The topic is looked up by mode number. A mode without a topic gives a null pointer, not an empty
// string, so a caller has to test for null before building a path from it. ShowToolbarHelp is
// tried further down with mode 20, one of these.
TEST(MainFrameModes, HelpTopicsOfModesAndBars)
{
    EXPECT_STREQ(CMainFrame::GetHelpTopicFile(0), "display_toolbar.htm");
    EXPECT_STREQ(CMainFrame::GetHelpTopicFile(2), "GPS_Toolbar.htm");
    EXPECT_STREQ(CMainFrame::GetHelpTopicFile(3), "Topo_Toolbar.htm");
    EXPECT_STREQ(CMainFrame::GetHelpTopicFile(22), "Alignment_Slope_Staking.htm");
    for (int none : { 15, 20, 21 })
        EXPECT_EQ(CMainFrame::GetHelpTopicFile(none), nullptr) << none;
}

// A map tool's element part that keeps what it is told.
struct Listener : CLandXmlElement {
    // One call of OnNotify, its four arguments kept as they came. The object is held as a bare
    // address for comparing and is never read through, so its type does not matter here.
    struct Notice {
        UINT code;
        void* object;
        WPARAM extra;
        LPARAM kind;
    };
    // Reached through the CLandXmlElement pointer that SetPickListener was given.
    void OnNotify(UINT code, void* object, WPARAM extra, LPARAM kind) override
    {
        notices.push_back({ code, object, extra, kind });
    }
    // Kept in order of arrival and without merging, so a delivery made twice shows up as an extra
    // entry.
    std::vector<Notice> notices;
};

// An application whose key pad is only counted.
class KeyPadApp : public RecordingApp {
public:
    // Replaces the real pad, so a key press in a test opens no window that would have to be
    // answered.
    void ShowKeyPad(CWnd*, int, int) override { ++keyPads; }
    int keyPads = 0;
};

// Starts the program for each test with a KeyPadApp in place of the application the base fixture
// made, and stops before the project manager would come up. The tests therefore begin in mode 3
// with no project shown.
class MainFrameTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        // The base fixture's application is destroyed before the new one is built. With the
        // assignment alone, the new object would be constructed while the old one still existed.
        app.reset();
        app = std::make_unique<KeyPadApp>();
        // The folder and the command line have to be set before InitInstance, which runs the
        // start-up with them.
        app->SetAppDirectory(appFolder.c_str());
        CommandLine({ "kestrelwick", "-desktop" });
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the frame without checking it again.
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        ASSERT_NE(frame->GetSafeHwnd(), nullptr);
        // The start-up's second half (the project manager) is not run here.
        MSG msg;
        // Takes the commands already posted to the frame out of the queue without dispatching
        // them. If they stayed, the first UiPumpUntilIdle of a test would run them. Messages of
        // other kinds are left in place.
        while (::PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
    }
    // Belongs to the application; the tests use it but do not delete it.
    CMainFrame* frame = nullptr;
};

// Being created and set up does not mean being shown: the window and its set-up flag are checked
// first, then the bar has to stay hidden in coding modes 3 and 4 and in the traverse mode 8.
TEST_F(MainFrameTest, TheThirdCodingBarIsMadeAndSetUpButNeverShown)
{
    CTopoToolbar3* third = frame->GetTopoToolbar3();
    ASSERT_NE(third->GetSafeHwnd(), nullptr);
    EXPECT_EQ(third->IsSetUp(), 1);
    for (int mode : { 3, 4, 8 }) {
        frame->SetToolbarMode(mode);
        UiPumpUntilIdle();
        EXPECT_FALSE(third->IsWindowVisible()) << mode;
    }
    frame->SetToolbarMode(3);
}

// Checks the real windows where the tests above check the computed set. Opening the inverse tool
// over the traverse tool has to hide the one bar as well as show the other, and the active tool
// bar has to follow the mode.
TEST_F(MainFrameTest, TheWindowsFollowTheMode)
{
    // Before a project is shown the coding bar stays hidden.
    EXPECT_FALSE(frame->GetBar(CMainFrame::BarTopo1)->IsWindowVisible());
    frame->ShowTraverseToolbar(1);
    UiPumpUntilIdle();
    EXPECT_EQ(frame->GetToolbarMode(), 8);
    EXPECT_TRUE(frame->GetBar(CMainFrame::BarTraverse)->IsWindowVisible());
    frame->ShowInverseToolbar(1, nullptr, nullptr, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(frame->GetBar(CMainFrame::BarTraverse)->IsWindowVisible());
    EXPECT_TRUE(frame->GetBar(CMainFrame::BarInverse)->IsWindowVisible());
    EXPECT_EQ(frame->GetActiveToolbar(), frame->GetBar(CMainFrame::BarInverse));
}

// The state is kept in three places, the instrument, the frame and the window, and they have to
// agree after every change. The sequence 1, 0, 1 also covers showing the bar again after it was
// hidden.
TEST_F(MainFrameTest, TheObservationBarTellsTheInstrumentWhetherItIsShown)
{
    CT2Instrument* instrument = app->GetInstrument();
    EXPECT_EQ(instrument->IsObsToolbarShown(), 0);
    for (int show : { 1, 0, 1 }) {
        frame->ShowObsToolbar(show);
        UiPumpUntilIdle();
        EXPECT_EQ(instrument->IsObsToolbarShown(), show) << show;
        EXPECT_EQ(frame->IsObsToolbarShown(), show) << show;
        EXPECT_EQ(frame->GetBar(CMainFrame::BarObservation)->IsWindowVisible(), show != 0) << show;
    }
}

// Each tool keeps the mode it was opened from and goes back to it on closing. The blocks run on
// from one another and expect mode 3 at their start.
TEST_F(MainFrameTest, ToolsCloseToTheModeTheirOwnOpenSaved)
{
    // B opened from A returns to A; A then returns to 3.
    frame->ShowTraverseToolbar(1);
    // Opened from mode 8, so 8 is what the inverse tool saves and returns to.
    frame->ShowInverseToolbar(1, nullptr, nullptr, 0);
    EXPECT_EQ(frame->GetToolbarMode(), 18);
    frame->ShowInverseToolbar(0, nullptr, nullptr, 0);
    EXPECT_EQ(frame->GetToolbarMode(), 8);
    frame->ShowTraverseToolbar(0);
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // Opened twice in a row: its saved mode is its own, read as 3.
    frame->Show3DCtrlBar(1);
    // The second open happens in mode 13 and saves 13. Going back to that would leave the tool
    // open for good, so the close reads a saved mode equal to its own as 3.
    frame->Show3DCtrlBar(1);
    frame->Show3DCtrlBar(0);
    EXPECT_EQ(frame->GetToolbarMode(), 3);

    // A close of a tool that is not open keeps the current mode, whatever
    // its saved mode says.
    frame->ShowOffsetIntersectToolbar(1);
    frame->ShowAreaToolbar(1);
    // The offset tool saved 3 and the area tool saved 11. Mode 23 is in front, so closing the
    // offset tool must not apply its 3; closing the area tool then brings 11 back.
    frame->ShowOffsetIntersectToolbar(0);
    EXPECT_EQ(frame->GetToolbarMode(), 23);
    frame->ShowAreaToolbar(0);
    EXPECT_EQ(frame->GetToolbarMode(), 11);

    // The line tool opens only from modes 3, 5 and 6.
    frame->ShowLineToolbar(1, nullptr);
    // The line tool was asked for in mode 11 and refused, so the mode is unchanged. Once the
    // offset tool is closed the mode is 3, and the same request succeeds.
    EXPECT_EQ(frame->GetToolbarMode(), 11);
    frame->ShowOffsetIntersectToolbar(0);
    frame->ShowLineToolbar(1, nullptr);
    EXPECT_EQ(frame->GetToolbarMode(), 6);
    frame->ShowLineToolbar(0, nullptr);
    EXPECT_EQ(frame->GetToolbarMode(), 3);
}

// Drives the tools through one table of open and close calls, first one at a time and then in
// neighbouring pairs closed in the wrong order.
TEST_F(MainFrameTest, EveryToolClosesSafelyTwiceOrWithoutHavingOpened)
{
    // The point, the position and the dialog are captured by reference in the table's functions,
    // so they have to be declared before it and outlive it.
    CCgPoint point(CString("7"));
    const cogo_point_rec position {};
    CXGDialog dialog(CMessageDlg::IDD, nullptr);
    CMainFrame* f = frame;
    // (The line partition bar needs a line's segment: without one it hands
    // straight back to the line tool.)
    // The template import asks for a file first and closes without one: its
    // browser is given a template of the project folder.
    const std::string templates = appFolder + "/templates/";
    ::mkdir(templates.c_str(), 0755);
    // The browser's list needs at least one file in the project folder, or the queued double click
    // below finds no row to hit.
    std::ofstream(templates + "t.tpl", std::ios::binary) << "Points_Start\r\n  Point,1,0,0,0,\r\nPoints_End\r\n";
    app->SetProjectFolder(CString(templates.c_str()));
    // The action is queued before the toolbar call because that call waits in the file browser;
    // queued afterwards, it would come too late to answer it. Nothing is queued for a close, where
    // no browser opens and the action would be left over for a later window.
    auto importTemplate = [f](int o) {
        if (o != 0)
            UiQueueIdleAction([] {
                CWnd* active = CWnd::GetActiveWindow();
                // The permanent map gives back the program's own object for the handle, which the
                // cast needs to recognise the browser. A temporary wrapper would be a plain CWnd.
                auto* browser = active != nullptr
                    ? dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(active->GetSafeHwnd()))
                    : nullptr;
                // The double click lands 4 pixels inside the first row's label, at half its
                // height. If there is no first row, GetItemRect fails and nothing is clicked.
                CRect r;
                if (browser != nullptr && browser->GetList().GetItemRect(0, &r, LVIR_LABEL))
                    UiDoubleClick(browser->GetList().GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
            });
        f->ShowTemplateImportToolbar(o);
    };
    // Each function opens its tool with 1 and closes it with 0; the mode is the one expected while
    // the tool is open. Three rows, the stake, line stake and surface stake, share mode 7.
    const struct {
        const char* name;
        std::function<void(int)> show;
        int mode;
    } tools[] = {
        { "mini coding bar", [f](int o) { f->ShowTopoToolbar2(o); }, 4 },
        { "point", [&](int o) { f->ShowPointToolbar(o, o != 0 ? &point : nullptr); }, 5 },
        { "line", [f](int o) { f->ShowLineToolbar(o, nullptr); }, 6 },
        { "stake", [f](int o) { f->ShowStakeBar(o, nullptr, nullptr, 0, 0, 0.0, 0.0); }, 7 },
        { "line stake", [f](int o) { f->ShowLineStakeBar(o, nullptr, 0, 0); }, 7 },
        { "surface stake", [f](int o) { f->ShowSurfaceStakeBar(o); }, 7 },
        { "traverse", [f](int o) { f->ShowTraverseToolbar(o); }, 8 },
        { "chooser", [f](int o) { f->ShowPointChooser(o, "Select Point", CString(), nullptr, 0, nullptr); }, 9 },
        { "select line", [f](int o) { f->ShowSelectLineToolbar(o, nullptr); }, 10 },
        { "offset intersection", [f](int o) { f->ShowOffsetIntersectToolbar(o); }, 11 },
        { "station/offset", [f](int o) { f->ShowStationOffsetToolbar(o, nullptr, 0); }, 12 },
        { "3D", [f](int o) { f->Show3DCtrlBar(o); }, 13 },
        { "invert", [f](int o) { f->ShowInvertTool(o); }, 14 },
        { "drawing", [f](int o) { f->ShowDrawToolbar(o, nullptr, nullptr); }, 16 },
        { "pattern", [f](int o) { f->ShowPatternToolbar(o, CString()); }, 17 },
        { "inverse", [f](int o) { f->ShowInverseToolbar(o, nullptr, nullptr, 0); }, 18 },
        { "map select", [&](int o) { f->ShowMapSelectToolbar(o, &position); }, 19 },
        { "parcel", [f](int o) { f->ShowParcelToolbar(o, nullptr); }, 20 },
        { "close view", [&](int o) { f->ShowCloseViewBar(o, o != 0 ? &dialog : nullptr); }, 21 },
        { "map view", [f](int o) { f->ShowMapViewBar(o); }, 22 },
        { "area", [f](int o) { f->ShowAreaToolbar(o); }, 23 },
        { "baseline", [f](int o) { f->ShowBaselineToolbar(o); }, 24 },
        { "surface area", [f](int o) { f->ShowSurfaceAreaToolbar(o); }, 25 },
        { "resection", [f](int o) { f->ShowResectionToolbar(o); }, 26 },
        { "template export", [f](int o) { f->ShowTemplateExportToolbar(o); }, 28 },
        { "template import", importTemplate, 29 },
    };
    // Closing before any open must keep mode 3. After the open, the second of the two closes must
    // not move on from 3 to something else.
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        tool.show(0);
        EXPECT_EQ(frame->GetToolbarMode(), 3);
        tool.show(1);
        UiPumpUntilIdle();
        EXPECT_EQ(frame->GetToolbarMode(), tool.mode);
        tool.show(0);
        tool.show(0);
        UiPumpUntilIdle();
        EXPECT_EQ(frame->GetToolbarMode(), 3);
    }
    // Closed in the order they were opened: the first close leaves the
    // tool in front alone, and nothing is left open at the end.
    for (size_t i = 0; i + 1 < std::size(tools); ++i) {
        SCOPED_TRACE(tools[i].name);
        // Pairs with mode 4 are passed over, as are pairs with the same mode, such as stake and
        // line stake: with those the mode cannot tell which of the two tools is in front.
        if (tools[i].mode == 4 || tools[i + 1].mode == 4 || tools[i].mode == tools[i + 1].mode)
            continue;
        tools[i].show(1);
        tools[i + 1].show(1);
        // The second tool may refuse to open from the first one's mode, as the line tool does
        // outside 3, 5 and 6. The mode is therefore read, not assumed, and the check below applies
        // just when the second tool really is in front.
        const int front = frame->GetToolbarMode();
        tools[i].show(0);
        if (front == tools[i + 1].mode) {
            EXPECT_EQ(frame->GetToolbarMode(), front);
        }
        // Closing the second tool can return to the first one's mode, because that is what it
        // saved: with 11 opened before 23, closing 23 gives 11 again. The first tool is closed
        // once more for that reason.
        tools[i + 1].show(0);
        tools[i].show(0);
        UiPumpUntilIdle();
        // Puts the next pair on the same footing, whatever mode this one ended in.
        frame->SetToolbarMode(3);
        frame->ApplyToolbarMode();
    }
    // The close view bar may have created this dialog's window. It is destroyed here, while the
    // local object still exists.
    if (dialog.GetSafeHwnd() != nullptr)
        dialog.DestroyWindow();
}

// Follows the saved modes through 14, 7 and 22. The map view bar returns to 7, and the stake bar
// still has the 14 it saved when it was opened from the invert tool.
TEST_F(MainFrameTest, StakingModesAndTheCloseViewBar)
{
    frame->ShowInvertTool(1);
    frame->ShowStakeBar(1, nullptr, nullptr, 0, 0, 0.0, 0.0);
    frame->ShowMapViewBar(1);
    EXPECT_EQ(frame->GetToolbarMode(), 22);
    // Back from the map view bar is the stake bar, not the mode before it.
    frame->ShowMapViewBar(0);
    EXPECT_EQ(frame->GetToolbarMode(), 7);
    frame->ShowStakeBar(0, nullptr, nullptr, 0, 0, 0.0, 0.0);
    EXPECT_EQ(frame->GetToolbarMode(), 14);

    CXGDialog dialog(CMessageDlg::IDD, nullptr);
    frame->ShowCloseViewBar(1, &dialog);
    EXPECT_EQ(frame->GetToolbarMode(), 21);
    frame->ShowCloseViewBar(0, nullptr);
    // Unlike the other tools, the close view bar does not return to the mode it was opened from,
    // which was 14 here; it goes to 3.
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_EQ(frame->GetCloseViewDialog(), nullptr);
    // The dialog was only constructed above, so its window was made by the bar. Closing the bar
    // drops the frame's pointer and leaves the dialog on screen, and the test has to destroy it
    // before the local object ends.
    EXPECT_TRUE(dialog.IsModelessCreated());
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.DestroyWindow();
}

// The frame records the commands it posts. Each of the two closes adds the same command once, and
// the traverse close at the end, made while that tool is not open, has to leave the list at two
// entries.
TEST_F(MainFrameTest, ClosingToolsStartedFromTheMenuPostsTheReopenCommand)
{
    frame->ShowDrawToolbar(1, nullptr, nullptr);
    frame->ShowDrawToolbar(0, nullptr, nullptr);
    frame->ShowPatternToolbar(1, CString());
    frame->ShowPatternToolbar(0, CString());
    // Closing a tool that is not open posts nothing.
    frame->ShowTraverseToolbar(0);
    const std::vector<int> expected = { 2589, 2589 };
    EXPECT_EQ(frame->GetPostedCommands(), expected);
}

// Registers a listener and calls the frame's delivery methods directly, so no picking in the map
// is needed.
TEST_F(MainFrameTest, PickRelayDeliversEachKindOnceToTheListener)
{
    Listener tool;
    CKestrelwickView* view = frame->GetProjectView();
    // Without a listener deliveries are dropped.
    frame->DeliverPickedObject(&tool, 0);
    frame->NotifyWindowPickDone();
    EXPECT_TRUE(tool.notices.empty());

    // Sets two things at once: who receives the picks, and the pick type of the project view.
    frame->SetPickListener(6, &tool);
    EXPECT_EQ(view->GetPickType(), 6);
    CLandXmlElement point;
    FigureNode node {};
    frame->DeliverPickedObject(&point, 0);
    frame->DeliverPickedObject(nullptr, 77);
    frame->DeliverPickedPoint(&node);
    frame->DeliverPickedPoint(nullptr);
    frame->NotifyWindowPickDone();
    // Five deliveries were made but four are expected: the picked point given as null is dropped,
    // while an object given as null goes through because its extra value, 77, still says
    // something. The check is fatal because the loop below indexes four entries.
    ASSERT_EQ(tool.notices.size(), 4u);
    // The kind tells the listener what the pointer is: 2 for an object, 3 for a point's node, 9
    // for the end of a window pick, which carries no pointer. The code is the same for all of
    // them.
    const struct {
        void* object;
        WPARAM extra;
        LPARAM kind;
    } expected[] = { { &point, 0, 2 }, { nullptr, 77, 2 }, { &node, 0, 3 }, { nullptr, 0, 9 } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tool.notices[i].code, 2382u);
        EXPECT_EQ(tool.notices[i].object, expected[i].object) << i;
        EXPECT_EQ(tool.notices[i].extra, expected[i].extra) << i;
        EXPECT_EQ(tool.notices[i].kind, expected[i].kind) << i;
    }

    // Clearing puts the view back to pick mode 1 but keeps the listener.
    frame->ClearPickListener();
    EXPECT_EQ(view->GetPickType(), 1);
    EXPECT_EQ(frame->GetPickListener(), &tool);
    // A null listener still sets the view's pick mode.
    frame->SetPickListener(3, nullptr);
    EXPECT_EQ(view->GetPickType(), 3);
}

// The chooser is opened with the text "7" on behalf of an edit box and closed again without a
// pick, so the text it was opened with is what the box receives.
TEST_F(MainFrameTest, ThePointChooserHandsItsPickToTheRequester)
{
    CPointIdEdit requester;
    ASSERT_TRUE(requester.Create(WS_CHILD, CRect(0, 0, 80, 20), frame, 4000));
    requester.SetActions(0, nullptr);
    CSelectPointToolbar* chooser = frame->ShowPointChooser(1, "Select Point", "7", nullptr, 0, &requester);
    EXPECT_EQ(frame->GetToolbarMode(), 9);
    EXPECT_EQ(frame->GetPickListener(), static_cast<CLandXmlElement*>(chooser));
    // The texts and the requester are left empty here, so both the "7" and the box to fill have to
    // be remembered from the open.
    frame->ShowPointChooser(0, CString(), CString(), nullptr, 0, nullptr);
    EXPECT_EQ(frame->GetToolbarMode(), 3);
    EXPECT_EQ(requester.GetWindowTextString(), CString("7"));
    requester.DestroyWindow();
}

TEST_F(MainFrameTest, TheKeyPadKeyIsUsedUpInEveryModeAndOtherKeysGoOn)
{
    // The surveyor gives the key pad a key.
    const int keyPadKey = VK_F9;
    // The key is put in by function, not by position, so the test does not depend on the order of
    // the key map's entries.
    for (int i = 0; i < CKeyMap::GetCount(); ++i)
        if (app->GetKeyMap()->GetEntry(i)->functionId == CKeyMap::kFunctionKeyPad)
            app->GetKeyMap()->GetEntry(i)->key = keyPadKey;
    for (int mode = 3; mode <= 29; ++mode) {
        frame->SetToolbarMode(mode);
        for (UINT key :
            { static_cast<UINT>(keyPadKey), UINT(VK_LEFT), UINT(VK_UP), UINT('A'), UINT(VK_F12) }) {
            MSG msg {};
            msg.hwnd = frame->GetSafeHwnd();
            msg.message = WM_KEYDOWN;
            msg.wParam = key;
            // Called directly instead of posting the key, so the return value can be seen: true
            // means the frame used the key up and it goes no further.
            const BOOL used = frame->PreTranslateMessage(&msg);
            if (static_cast<int>(key) == keyPadKey) {
                EXPECT_TRUE(used) << mode;
            }
        }
    }
    frame->SetToolbarMode(3);
    // Modes 3 to 29 are 27 modes with one press of the pad's key in each. A higher count would
    // mean that one of the other four keys opened the pad as well.
    EXPECT_EQ(static_cast<KeyPadApp*>(app.get())->keyPads, 27);
}

TEST_F(MainFrameTest, HelpOfAModeOpensItsTopicOrTheNotFoundPageOrSaysSo)
{
    const std::string help = root + "/help/";
    ::mkdir(help.c_str(), 0755);
    app->SetHelpFolder(help.c_str());
    // Neither the topic nor the not-found page: the message, nothing opened.
    frame->ShowToolbarHelp(20);
    // Mode 20 has no topic at all, while mode 3 has one whose file is not in the folder. Both have
    // to end in the same message, hence the two boxes.
    frame->ShowToolbarHelp(3);
    ASSERT_EQ(boxes->boxes.size(), 2u);
    EXPECT_EQ(std::string(boxes->boxes[0].text), "Help topics are not available.");
    EXPECT_EQ(std::string(boxes->boxes[0].caption), "Kestrelwick");
    // With the not-found page there is no message.
    std::ofstream(help + "File_Not_Found.htm") << "<html></html>";
    // No viewer may really start from a test.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    // The not-found page now exists, so the frame tries to open it. The search path leads nowhere
    // at that moment, and the number of boxes must still be 2.
    frame->ShowToolbarHelp(20);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(boxes->boxes.size(), 2u);
}

// Puts a stand-alone script named xdg-open first on the path and compares the arguments it
// receives with the topic's full path, spaces and special characters included.
TEST_F(MainFrameTest, AHelpTopicReachesTheOpenerAsOneArgumentNeverThroughAShell)
{
    // A help folder whose name a shell would split and run.
    const std::string help = root + "/help $(touch kw_help_injected); x/";
    ASSERT_EQ(::mkdir(help.c_str(), 0755), 0);
    std::ofstream(help + "Inverse.htm") << "<html></html>";
    app->SetHelpFolder(help.c_str());
    // The opener on the path writes down the arguments it was given.
    const std::string bin = root + "/bin";
    ::mkdir(bin.c_str(), 0755);
    const std::string record = root + "/opened.txt";
    // The script writes the number of arguments and then each argument, every one followed by a
    // bar. It writes to a second name and renames that file when done, so the loop below cannot
    // read half a record.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record
                                      << ".part' && mv '" << record << ".part' '" << record << "'\n";
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    // The old path is kept behind the new folder, because the script itself still needs commands
    // such as mv.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    frame->ShowToolbarHelp(18);
    ::setenv("PATH", path.c_str(), 1);
    std::string opened;
    // The opener runs on its own, so its record may come after ShowToolbarHelp has returned. The
    // wait is at most 500 times 10 ms, about 5 seconds, and ends as soon as a line is read.
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty())
            ::usleep(10000);
    }
    EXPECT_EQ(opened, "1|" + help + "Inverse.htm|");
    EXPECT_TRUE(boxes->boxes.empty());
    // The folder's name contains a command that would create this file in the working directory if
    // a shell expanded it, so the file must not exist.
    EXPECT_NE(::access("kw_help_injected", F_OK), 0);
}

} // namespace kw_main_frame_test
using namespace kw_main_frame_test;

namespace kw_main_frame_test {

// SaveOrRestoreCamera saves with 1 and steps back with 0. The field width serves as a label that
// tells the saved cameras apart.
TEST_F(MainFrameTest, TheCameraHistoryKeepsTheLastTenAndStepsBack)
{
    CNDCView* map = app->GetMapView();
    ASSERT_NE(map, nullptr);
    CKestrelwickView* view = frame->GetProjectView();
    // Restoring with nothing saved changes nothing.
    map->SetCamera(0, 0, 500, 0, 0, 0, 100, 80);
    view->SaveOrRestoreCamera(0);
    // Reads the whole camera but keeps the width alone, rounded so that small floating-point
    // differences do not matter.
    auto width = [&] {
        float p[3], t[3], w, h;
        map->GetCamera(&p[0], &p[1], &p[2], &t[0], &t[1], &t[2], &w, &h);
        return static_cast<int>(std::lround(w));
    };
    EXPECT_EQ(width(), 100);
    // Eleven cameras, told apart by their field width 1 to 11.
    for (int i = 1; i <= 11; ++i) {
        map->SetCamera(0, 0, 500, 0, 0, 0, static_cast<float>(i), static_cast<float>(i));
        view->SaveOrRestoreCamera(1);
    }
    // A width that was never saved, so the first step back to 11 has to change the camera visibly.
    map->SetCamera(0, 0, 500, 0, 0, 0, 50, 50);
    // Ten steps, from 11 down to 2, newest first. Saving the eleventh camera pushed out width 1,
    // so one more step finds nothing and the width stays 2.
    for (int expected = 11; expected >= 2; --expected) {
        view->SaveOrRestoreCamera(0);
        EXPECT_EQ(width(), expected);
    }
    // The first one is gone.
    view->SaveOrRestoreCamera(0);
    EXPECT_EQ(width(), 2);
}

// Measures the history's growth instead of its size, so cameras saved during the start-up do not
// matter: the first call adds none, the second adds one.
TEST_F(MainFrameTest, TheFirstReturnToThePlanViewSavesNoCamera)
{
    CKestrelwickView* view = frame->GetProjectView();
    const int before = view->GetCameraHistorySize();
    view->SetPlanView();
    EXPECT_EQ(view->GetCameraHistorySize(), before);
    view->SetPlanView();
    EXPECT_EQ(view->GetCameraHistorySize(), before + 1);
    EXPECT_EQ(view->GetMouseMode(), CKestrelwickView::MousePick);
}

} // namespace kw_main_frame_test
using namespace kw_main_frame_test;

namespace kw_main_frame_test {

// Switches each mouse mode on and off through a pointer to the view's method, and checks what the
// view, the map, the map's text and the installed operator say each time.
TEST_F(MainFrameTest, EachMouseModeInstallsItsOperatorMessageAndTheMapsMode)
{
    CNDCView* map = app->GetMapView();
    ASSERT_NE(map, nullptr);
    CKestrelwickView* view = frame->GetProjectView();
    map->SetViewDirection(2);
    view->SetPickMode(1);
    using Make = void (CKestrelwickView::*)(int);
    const struct {
        const char* name;
        Make set;
        // The view direction set before the mode is switched on. It matters for the zoom box,
        // which installs CNDCOpZoomWindow in direction 2 and HOpCameraZoomBox in direction 4.
        int direction;
        // The view and the map keep separate mode numbers. They agree for zoom, zoom box and pan,
        // but in 3D the view stays at 4 while the map goes to 12.
        int viewMode;
        int mapMode;
        const char* message;
        // Tests the operator by its run-time type; a null operator gives false instead of failing.
        bool (*installed)(HBaseOperator*);
    } cases[] = {
        { "zoom", &CKestrelwickView::SetZoomMode, 2, 1, 1, "ZOOM +/-",
            [](HBaseOperator* op) { return dynamic_cast<CNDCOpZoom*>(op) != nullptr; } },
        { "zoom box on the plan", &CKestrelwickView::SetZoomBoxMode, 2, 2, 2, "ZOOM BOX",
            [](HBaseOperator* op) { return dynamic_cast<CNDCOpZoomWindow*>(op) != nullptr; } },
        { "zoom box from the side", &CKestrelwickView::SetZoomBoxMode, 4, 2, 2, "ZOOM BOX",
            [](HBaseOperator* op) { return dynamic_cast<HOpCameraZoomBox*>(op) != nullptr; } },
        { "pan", &CKestrelwickView::SetPanMode, 2, 6, 6, "PAN",
            [](HBaseOperator* op) { return dynamic_cast<CNDCOpPan*>(op) != nullptr; } },
        // The orbit keeps the view's mode (picking, 4 here).
        { "3D", &CKestrelwickView::SetView3D, 2, 4, 12, "View 3D",
            [](HBaseOperator* op) { return dynamic_cast<CNDCOpOrbit*>(op) != nullptr; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->SetViewDirection(c.direction);
        (view->*c.set)(1);
        EXPECT_TRUE(c.installed(map->GetCurrentOperator()));
        EXPECT_EQ(view->GetMouseMode(), c.viewMode);
        EXPECT_EQ(map->GetMouseMode(), c.mapMode);
        EXPECT_EQ(std::string(map->GetHudText()), c.message);
        // Off: back to picking with the pick type, the map's mode 0.
        (view->*c.set)(0);
        EXPECT_EQ(view->GetMouseMode(), CKestrelwickView::MousePick);
        EXPECT_EQ(map->GetMouseMode(), 0);
        EXPECT_NE(dynamic_cast<CNDCOpSelectAperture*>(map->GetCurrentOperator()), nullptr);
    }
    // Switching the 3D mode off again has not set the projection mode back to 2, so the test does
    // that itself, together with the direction.
    EXPECT_EQ(map->GetProjMode(), 1);
    map->SetProjMode(2);
    map->SetViewDirection(2);
}

// Turns the map with a drag through the orbit operator, then checks that SetPlanView restores the
// direction, the projection and the camera together.
TEST_F(MainFrameTest, AMapTurnedInThreeDGoesBackToThePlanView)
{
    CNDCView* map = app->GetMapView();
    ASSERT_NE(map, nullptr);
    CKestrelwickView* view = frame->GetProjectView();
    map->SetViewDirection(2);
    // The surveyor orbits the map with the stylus.
    view->SetView3D(1);
    HBaseOperator* orbit = map->GetCurrentOperator();
    ASSERT_NE(dynamic_cast<CNDCOpOrbit*>(orbit), nullptr);
    // Builds a left-button event at a window position. The handlers are called in the order of a
    // real drag, down, move, up, from (100, 100) to (160, 60).
    auto event = [&](int type, int x, int y) {
        HEventInfo e(map);
        e.SetPoint(type, x, y, HEventFlagLeftButton);
        return e;
    };
    auto down = event(HEventLeftButtonDown, 100, 100);
    orbit->OnLButtonDown(down);
    auto move = event(HEventMouseMove, 160, 60);
    orbit->OnLButtonDownAndMove(move);
    auto up = event(HEventLeftButtonUp, 160, 60);
    orbit->OnLButtonUp(up);
    // Fatal, because if the drag had left the map in direction 2 the checks after SetPlanView
    // would prove nothing.
    ASSERT_NE(map->GetViewDirection(), 2);
    // "Zoom Map Extents": the plan from above, not a section's side view.
    view->SetPlanView();
    EXPECT_EQ(map->GetViewDirection(), 2);
    EXPECT_EQ(map->GetProjMode(), 2);
    float p[3], t[3], w, h;
    map->GetCamera(&p[0], &p[1], &p[2], &t[0], &t[1], &t[2], &w, &h);
    // The camera and its target share x and y, and the camera is the higher of the two, so the
    // view is straight down. The height is compared as well because a view from below would pass
    // the first two checks.
    EXPECT_NEAR(p[0], t[0], 1e-3);
    EXPECT_NEAR(p[1], t[1], 1e-3);
    EXPECT_GT(p[2], t[2]);
}

} // namespace kw_main_frame_test
using namespace kw_main_frame_test;
