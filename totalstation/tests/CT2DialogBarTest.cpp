// The instrument tool bar: its two button sets and their layout, the lock
// status and the search button, the measure modes (labels, remember and
// restore, the menus) and the measure command's hand-over in every mode
// against a scripted GeoCOM instrument and a recording setup manager.
#include "T2ToolbarFixture.h"

#include "foundation/cogo_job.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgManualShot.h"
#include "measure/CManualDistDlg.h"
#include "measure/CObsToolbar.h"
#include "measure/CRefLineDlg.h"
#include "measure/CResectionToolbar.h"
#include "platform/base/MessageBox.h"
#include "platform/win/MessageBoxWindow.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2PointScanDlg.h"
#include "stakeout/CStakeBar.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <thread>

using namespace t2test;

namespace kw_ct2_dialog_bar_test {

// Builds the bar in a host window and works it through its handlers or window messages, while a
// fake serial device answers as the instrument and the setup manager records its calls. A shot
// runs from OnMeasure through the angle and distance requests and, in some modes, a dialog, to the
// setup manager, whose recorded names are compared as one string. Dialogs block their caller, so
// the action that answers one is queued before the call that opens it. Boxes, recorded calls and
// received bytes add up within a test, hence the clearing and the "before" marks. kUnset stands
// for an angle or distance that was not measured.
constexpr double kUnset = -99999999.0;

// Adds nothing to the fixture; it gives the tests of the bar itself a suite apart from
// MeasureTest.
class ToolbarTest : public ToolbarFixture { };

// ---- buttons and layout ----

TEST_F(ToolbarTest, CompactRowsOnlyWhenASearchButtonMeetsAShortBar)
{
    // Either condition alone keeps the 32 pixel rows: a search button at height 160, or height 150
    // without one. Only both together bring them down to 19.
    const struct {
        uint32_t model; // 0x10001 searches, 0x10010 does not
        int height;
        int compact;
    } cases[] = { { 0x10001, 150, 19 }, { 0x10001, 160, 32 }, { 0x10010, 150, 32 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.model << std::dec << " " << c.height);
        ASSERT_EQ(instrument->SelectModel(c.model, 1), 1);
        // The bar is made after the model is selected, because the model decides whether there is
        // a search button.
        MakeBar(60, c.height);
        CRect client;
        bar->GetClientRect(&client);
        ASSERT_EQ(client.Height(), c.height);
        const bool search = c.model == 0x10001;
        EXPECT_EQ(bar->GetButton(CT2DialogBar::IdSearch) != nullptr, search);
        EXPECT_EQ(Place(CT2DialogBar::IdTargetHeight).Height(), c.compact);
        EXPECT_EQ(Place(CT2DialogBar::IdEdm).Height(), c.compact);
        if (search) {
            EXPECT_EQ(Place(CT2DialogBar::IdSearch).Height(), c.compact);
        }
        // The mode button keeps its full height even in the compact layout.
        EXPECT_EQ(Place(CT2DialogBar::IdMeasureMode).Height(), 32);
        // The measure button follows the EDM button and, where the bar
        // leaves room, takes the rest down to a pixel above the bottom.
        EXPECT_EQ(Place(CT2DialogBar::IdMeasure).top, Place(CT2DialogBar::IdEdm).bottom + 1);
        if (c.compact == 19 || !search) {
            EXPECT_EQ(Place(CT2DialogBar::IdMeasure).bottom, c.height - 1);
        }
        // Two buttons share a row of the 60 pixel bar: tracking is 28 wide in the left half and
        // settings begins at 30.
        EXPECT_EQ(Place(CT2DialogBar::IdTracking).Width(), 60 / 2 - 2);
        EXPECT_EQ(Place(CT2DialogBar::IdSettings).left, 30);
        // The next case makes its bar at another height, so this window has to go first.
        host.DestroyWindow();
    }
}

TEST_F(ToolbarTest, TheDemoInstrumentHasNoEdmButtonAndAGnssReceiverGetsTheGnssSet)
{
    app.SetInstrumentType(3);
    MakeBar(64, 240);
    EXPECT_EQ(bar->GetButton(CT2DialogBar::IdEdm), nullptr);
    EXPECT_NE(bar->GetButton(CT2DialogBar::IdMeasure), nullptr);

    app.SetInstrumentType(2);
    // Changing the instrument type does not change the buttons of a bar already made; Reset builds
    // the set anew.
    bar->Reset();
    EXPECT_NE(bar->GetButton(CT2DialogBar::IdEdm), nullptr);
    EXPECT_EQ(bar->GetButton(CT2DialogBar::IdGpsMeasure), nullptr);

    app.SetInstrumentType(4);
    bar->Reset();
    UiPumpUntilIdle();
    for (UINT id : { CT2DialogBar::IdMeasure, CT2DialogBar::IdSettings, CT2DialogBar::IdEdm })
        EXPECT_EQ(bar->GetButton(id), nullptr) << id;
    auto rect = [&](UINT id) {
        const CRect r = Place(id);
        return std::vector<int> { r.left, r.top, r.right, r.bottom };
    };
    // On a bar 64 by 240 one pixel separates the buttons: the first row ends at 33 and DOP starts
    // at 34, DOP ends at 66 and the sky plot starts at 67, and the measure button takes 100 to
    // 239, one short of the bottom.
    EXPECT_EQ(rect(CT2DialogBar::IdCenter), (std::vector<int> { 1, 1, 32, 33 }));
    EXPECT_EQ(rect(CT2DialogBar::IdGpsSettings), (std::vector<int> { 33, 1, 63, 33 }));
    // Landscape: the DOP row is a full 32 high.
    EXPECT_EQ(rect(CT2DialogBar::IdDop), (std::vector<int> { 1, 34, 63, 66 }));
    EXPECT_EQ(rect(CT2DialogBar::IdSkyPlot), (std::vector<int> { 1, 67, 63, 99 }));
    EXPECT_EQ(rect(CT2DialogBar::IdGpsMeasure), (std::vector<int> { 1, 100, 63, 239 }));
    EXPECT_STREQ(Text(CT2DialogBar::IdDop), "DOP");
    // No receiver connected: only the settings button works.
    EXPECT_TRUE(Enabled(CT2DialogBar::IdGpsSettings));
    for (UINT id : { CT2DialogBar::IdSkyPlot, CT2DialogBar::IdDop, CT2DialogBar::IdCenter, CT2DialogBar::IdGpsMeasure })
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(ToolbarTest, ResetWithoutASetupLeavesNoModeAndTheMeasureButtonDisabled)
{
    ConnectFlexLine();
    MakeBar();
    // 31 is the mode number for "no mode selected"; its label is the prompt checked below.
    EXPECT_EQ(bar->GetMeasureMode(), 31);
    EXPECT_FALSE(Enabled(CT2DialogBar::IdMeasure));
    EXPECT_STREQ(Text(CT2DialogBar::IdMeasureMode), "Select Mode");
    // Temporary measuring needs no setup; a side shot does.
    bar->SetMeasureMode(0);
    EXPECT_TRUE(Enabled(CT2DialogBar::IdMeasure));
    bar->SetMeasureMode(2);
    EXPECT_FALSE(Enabled(CT2DialogBar::IdMeasure));

    // With the setup complete, Reset takes the manager's default mode, here 1, instead of falling
    // back to 31.
    CompleteSetup();
    app.GetSetupManager()->SetDefaultMeasureMode(1);
    bar->Reset();
    EXPECT_EQ(bar->GetMeasureMode(), 1);
    EXPECT_TRUE(Enabled(CT2DialogBar::IdMeasure));
}

TEST_F(ToolbarTest, TargetHeightAndTrackingFollowTheInstrument)
{
    ConnectFlexLine();
    CompleteSetup();
    MakeBar();
    // The second argument says which value is set. 1 and 3 are also the two target height modes,
    // so the mode switched below chooses between 1.6 and 2.25, and the button is checked in mode
    // 3.
    instrument->SetObservation(1.6, 1);
    instrument->SetObservation(2.25, 3);
    instrument->SetTargetHeightMode(1);
    bar->UpdateButtons();
    EXPECT_STREQ(Text(CT2DialogBar::IdTargetHeight), "HT: 1.600m");
    EXPECT_FALSE(bar->GetButton(CT2DialogBar::IdTargetHeight)->GetCheck());
    instrument->SetTargetHeightMode(3);
    bar->UpdateButtons();
    EXPECT_STREQ(Text(CT2DialogBar::IdTargetHeight), "HT: 2.250m");
    EXPECT_TRUE(bar->GetButton(CT2DialogBar::IdTargetHeight)->GetCheck());

    // The bar takes its tracking state from the instrument when UpdateButtons runs, so each change
    // is followed by that call.
    instrument->SetTrackingOn(1);
    bar->UpdateButtons();
    EXPECT_EQ(bar->IsTrackingOn(), 1);
    instrument->SetTrackingOn(0);
    bar->UpdateButtons();
    EXPECT_EQ(bar->IsTrackingOn(), 0);
}

// ---- lock status and search ----

TEST_F(ToolbarTest, LockClicksReleaseThenSearchWithRelockOnceThenWithout)
{
    ConnectRobot();
    instrument->GetCurrentProfile().Search.SearchMode = 32;
    MakeBar(64, 240);
    const std::string lockOn = instrument->GetModel().LockOn.text;
    const std::string lockOff = instrument->GetModel().LockOff.text;
    // An empty text would be found in any string, and the relock check below would then say
    // nothing.
    ASSERT_FALSE(lockOn.empty());
    instrument->SetLockState(1);
    bar->UpdateButtons();
    EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "LOCK");

    // A single click on "LOCK" releases the lock.
    size_t before = fake.Received().size();
    bar->OnSearch();
    EXPECT_EQ(bar->GetLockReleased(), 1);
    // The bytes arrive after OnSearch has returned, hence the wait. GeoComAsTabled brings them to
    // the form in which the model's table writes its commands.
    EXPECT_TRUE(WaitUntil([&] { return GeoComAsTabled(fake.Received().substr(before)).find(lockOff) != std::string::npos; }));
    // 9029 is the search request: releasing the lock must not start a search as well.
    EXPECT_EQ(fake.Received().find("9029", before), std::string::npos);

    // The next search relocks first, the one after does not.
    for (int relock : { 1, 0 }) {
        // The release above left its flag set, so the first search sends the lock command; that
        // search clears the flag, and the second therefore goes without.
        instrument->SetLockState(0);
        bar->UpdateButtons();
        EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "No Lock");
        before = fake.Received().size();
        bar->OnSearch();
        // The bytes reach the device through the pseudo-terminal after the
        // call returns: wait for the search command itself.
        ASSERT_TRUE(fake.WaitForReceivedAfter(before, "%R1Q,9029,", 2000)) << Printable(fake.Received().substr(before));
        const std::string sent = GeoComAsTabled(fake.Received().substr(before));
        const size_t search = sent.find("%R1Q,9029,");
        ASSERT_NE(search, std::string::npos) << Printable(sent);
        // Only the bytes ahead of the search request are looked at, since a lock command after it
        // would not be a relock first.
        EXPECT_EQ(sent.substr(0, search).find(lockOn) != std::string::npos, relock == 1) << Printable(sent);
        EXPECT_EQ(bar->GetLockReleased(), 0);
        EXPECT_EQ(bar->GetSearchShown(), 0);
    }
    // The text after << is evaluated only when the check fails, so an empty list is not indexed
    // here.
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts()[0];
}

TEST_F(ToolbarTest, AReflectorlessModeRefusesTheSearch)
{
    ConnectRobot();
    MakeBar();
    // The mode is looked up on the model, not fixed, and the loop stops at the first reflectorless
    // one. The assertion below keeps -1 from being selected.
    int reflectorless = -1;
    for (int mode = 0; mode < 10 && reflectorless < 0; ++mode)
        if (instrument->IsReflectorlessMode(mode) == 1)
            reflectorless = mode;
    ASSERT_GE(reflectorless, 0);
    ASSERT_EQ(instrument->SelectEdmMode(reflectorless), 1);
    instrument->SetLockState(0);
    const size_t before = fake.Received().size();
    bar->OnSearch();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(BoxTexts()[0],
        "A search cannot be initiated while the EDM mode is reflectorless. Please change the EDM mode to "
        "non-refloctorless.");
    EXPECT_STREQ(boxes.shown[0].caption, "Instrument Message");
    EXPECT_EQ(fake.Received().find("9029", before), std::string::npos);
}

TEST_F(ToolbarTest, EachStatusChangeBeepsOnceAndAFailedSearchSaysSo)
{
    // The search request is answered with the return code 8710 instead of 0, which makes it fail.
    ConnectRobot("%R1P,0,9029:8710\r\n");
    instrument->GetCurrentProfile().Search.SearchMode = 32;
    MakeBar();
    instrument->SetLockState(0);
    bar->UpdateButtons();
    // Taken after the first update, which may beep itself. The two updates that follow change
    // nothing and must stay silent.
    const int start = beeps;
    bar->UpdateButtons();
    bar->UpdateButtons();
    EXPECT_EQ(beeps, start);
    instrument->SetLockState(1);
    bar->UpdateButtons();
    EXPECT_EQ(beeps, start + 1);
    EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "LOCK");

    // "Search" shows (one beep) while the search runs; it finds nothing.
    // The wait for a double click, the search's failure and the stop text
    // end no wait: they run out on a manual clock.
    instrument->SetLockState(0);
    bar->UpdateButtons();
    const int beforeSearch = beeps;
    {
        // The manual clock starts at the present tick count, so program time does not jump when it
        // takes over. The block ends its rule as soon as the search is done.
        ManualClock clock(TickCountMs());
        ClockMovedOnUnanswered mover(clock, fake, { "%R1Q,9029,", "c\r\n" }, true);
        bar->OnSearch();
    }
    EXPECT_EQ(beeps, beforeSearch + 1);
    // The text stays after the failure until UpdateButtons reads the lock state again, which gives
    // "No Lock" below.
    EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "Search");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Prism search failed.");
    bar->UpdateButtons();
    EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "No Lock");
}

TEST_F(ToolbarTest, ACoordinateSystemWarningFromAnotherThreadIsShownOnTheUserInterfaceThread)
{
    MakeBar();
    std::thread gnss([this] { bar->PostCoordinateSystemWarning("Outside the projection."); });
    gnss.join();
    // The posting thread has ended, yet no box has come up: the text is only kept until this
    // thread handles its messages.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_STREQ(bar->GetWarning(), "Outside the projection.");
    UiPumpUntilIdle();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_STREQ(boxes.shown[0].text, "Outside the projection.");
    EXPECT_STREQ(boxes.shown[0].caption, "Coordinate System");
    // Then the Coordinate System Settings dialog, which here finds no
    // dictionary and says so.
    EXPECT_STREQ(boxes.shown[1].text, "Unable to open coordinate system files.");
}

TEST_F(ToolbarTest, ASecondSearchClickWhileTheFirstWaitsIsIgnored)
{
    ConnectRobot();
    instrument->GetCurrentProfile().Search.SearchMode = 32;
    MakeBar();
    instrument->SetLockState(0);
    // Dispatched during the double-click wait of the first.
    bar->PostMessage(WM_COMMAND, CT2DialogBar::IdSearch, 0);
    const size_t before = fake.Received().size();
    bar->OnSearch();
    // Handles whatever is still queued, so that a second search merely put off would be counted
    // too.
    UiPumpUntilIdle();
    EXPECT_EQ(CountOf(fake.Received().substr(before), "%R1Q,9029,"), 1);
}

// ---- measure modes ----

TEST_F(ToolbarTest, SingleShotModesAreRememberedAndRestored)
{
    // The modes are set in turn and the remembered one is then restored. After 2 and 4 it is 2,
    // since 4 has several steps. After 9, 10 and 16 it is 9: those two are not remembered although
    // they are missing from the multi-step list below. 31 is remembered like a mode.
    const struct {
        std::vector<int> set;
        int restored;
    } cases[] = {
        { { 2, 4 }, 2 },
        { { 7, 4 }, 7 },
        { { 0, 18, 3 }, 0 },
        { { 8, 31, 22 }, 31 },
        { { 9, 10, 16 }, 9 },
    };
    // The main frame's own bar serves all cases and carries its memory from one to the next, so
    // each case starts with a mode that is remembered.
    for (const auto& c : cases) {
        for (int mode : c.set)
            bar = app.GetMainFrame()->GetInstrumentToolbar(), bar->SetMeasureMode(mode);
        bar->RestoreMeasureMode();
        EXPECT_EQ(bar->GetMeasureMode(), c.restored) << c.set.back();
    }
    bar->SetMeasureMode(31);
    bar->RestoreMeasureMode();
    EXPECT_STREQ(bar->GetModeLabel(bar->GetMeasureMode()), "Select Mode");
    std::vector<int> multiStep;
    // Comparing the whole range from 0 to 31 catches a mode that joins the multi-step group as
    // well as one that leaves it.
    for (int mode = 0; mode <= 31; ++mode)
        if (CT2DialogBar::IsMultiStepMode(mode))
            multiStep.push_back(mode);
    EXPECT_EQ(multiStep, (std::vector<int> { 3, 4, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23, 24 }));
}

TEST_F(ToolbarTest, LabelsNameTheModeAndItsMethod)
{
    bar = app.GetMainFrame()->GetInstrumentToolbar();
    // In modes 18 and 22 the label's ending follows the backsight method: 20 gives angle and
    // distance, 16 the angle alone, and other numbers leave nothing but the space after the name.
    // Modes 3 and 4 have methods of their own. 15 and 20 have no label.
    const struct {
        int mode;
        int backsight;
        const char* label;
    } cases[] = {
        { 0, 20, "Temp" },
        { 1, 20, "Sideshot (Auto)" },
        { 3, 20, "Multi (Ang/Dist)" },
        { 4, 20, "Resect (Ang/Dist)" },
        { 18, 20, "BS (Ang/Dist)" },
        { 18, 16, "BS (Angle)" },
        { 18, 5, "BS " },
        { 22, 16, "Check BS (Angle)" },
        { 22, 7, "Check BS " },
        { 28, 20, "Ref Line" },
        { 15, 20, "" },
        { 20, 20, "" },
        { 31, 20, "Select Mode" },
    };
    for (const auto& c : cases) {
        bar->SetBacksightMethod(c.backsight);
        EXPECT_STREQ(bar->GetModeLabel(c.mode), c.label) << c.mode;
    }
}

// The entries of the "Select Measure Mode" menu as it opens.
std::vector<std::string> MenuEntries(CT2DialogBar* bar)
{
    std::vector<std::string> entries;
    // SelectMeasureMode does not return until the menu closes, so the reading and the cancelling
    // are queued ahead of it. The local list may be captured by reference because the action runs
    // while this function is still waiting.
    UiQueueIdleAction([&] {
        // Gives the program's own object for the window, so the cast can tell a menu from any
        // other active window.
        auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (menu == nullptr)
            return;
        for (int i = 0; i < menu->GetEntryCount(); ++i)
            entries.emplace_back(static_cast<const char*>(menu->GetEntryText(i)));
        menu->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // 0 means that the menu was left without a choice.
    EXPECT_EQ(bar->SelectMeasureMode(), 0);
    return entries;
}

TEST_F(ToolbarTest, TheModeMenuOffersWhatTheSetupAndTheInstrumentAllow)
{
    MakeBar();
    ASSERT_EQ(instrument->SelectModel(0x10001, 1), 1);
    ASSERT_EQ(instrument->CanTurn(), 1);
    // Without a setup the menu keeps to the entries that need none; the completed setup below
    // brings it to 25.
    EXPECT_EQ(MenuEntries(bar),
        (std::vector<std::string> { "Temporary (No Store)", "Occupy Point", "Multi-Set", "Resection", "Occupy Room",
            "Reference Line", "Trilateration", "Add Invert", "Baseline Offset" }));

    CompleteSetup();
    const std::vector<std::string> complete = MenuEntries(bar);
    EXPECT_EQ(complete.size(), 25u);
    EXPECT_EQ(complete.back(), "Point Scanning");

    // A model that cannot turn is offered no scanning.
    ASSERT_EQ(instrument->SelectModel(0x40002, 1), 1);
    ASSERT_EQ(instrument->CanTurn(), 0);
    const std::vector<std::string> noTurn = MenuEntries(bar);
    EXPECT_EQ(noTurn.size(), 24u);
    EXPECT_EQ(std::count(noTurn.begin(), noTurn.end(), "Point Scanning"), 0);

    // The setup is still complete here, so the short list comes from the instrument type alone.
    app.SetInstrumentType(4);
    EXPECT_EQ(MenuEntries(bar), (std::vector<std::string> { "Check Point", "Trilateration", "Add Invert", "Baseline Offset" }));
}

TEST_F(ToolbarTest, APickedEntryStartsItsMode)
{
    MakeBar();
    CompleteSetup();
    // Entries are picked by their text, so the test does not depend on their positions, which
    // change with the setup and the model.
    auto pick = [&](const char* text) {
        UiQueueIdleAction([text] {
            auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(menu, nullptr);
            for (int i = 0; i < menu->GetEntryCount(); ++i)
                if (menu->GetEntryText(i) == text)
                    menu->PickEntry(i);
        });
        return bar->SelectMeasureMode();
    };
    EXPECT_EQ(pick("Multi-Set"), 1);
    EXPECT_EQ(setup->Names(), "MultiSet");
    EXPECT_EQ(pick("Distance Offset"), 1);
    EXPECT_EQ(bar->GetMeasureMode(), 7);
    // The manager now refuses to start a mode. The menu still reports a choice, but the bar must
    // stay in mode 7 from the pick before.
    setup->startResult = 0;
    EXPECT_EQ(pick("Horizontal Angle Offset"), 1);
    EXPECT_EQ(bar->GetMeasureMode(), 7) << "the mode's dialog refused";
    setup->startResult = 1;
    EXPECT_EQ(pick("Line - Perpendicular Point"), 1);
    EXPECT_EQ(bar->GetMeasureMode(), 14);
    setup->calls.clear();
    // Started without the menu: 18 and 24 go to the setup manager, which is told at which step it
    // is called.
    bar->StartMeasureMode(18);
    bar->StartMeasureMode(24);
    EXPECT_EQ(setup->Names(), "Orientation MoveInstrument(1)");
    // Point scanning runs its dialog and leaves the mode as it was.
    bool scanShown = false;
    UiQueueIdleAction([&] {
        if (auto* scan = dynamic_cast<CT2PointScanDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
            scanShown = true;
            scan->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    bar->StartMeasureMode(25);
    EXPECT_TRUE(scanShown);
    // 14 is the mode from the last successful pick; the cancelled scan has not replaced it.
    EXPECT_EQ(bar->GetMeasureMode(), 14);

    // The setups in a frame of the crew's own are reached from the menu too.
    setup->calls.clear();
    EXPECT_EQ(pick("Occupy Room"), 1);
    EXPECT_EQ(setup->Names(), "StartOccupyRoom");
    EXPECT_EQ(pick("Reference Line"), 1);
    EXPECT_EQ(bar->GetMeasureMode(), 28);
}

// Opens the measure-mode button's menu and picks the entry at `position`.
void PickOption(CT2DialogBar* bar, int position)
{
    // The position counts from 0. In the modes with two methods, 0 and 1 are the methods and 2 is
    // the entry that ends the procedure.
    UiQueueIdleAction([position] {
        auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        ASSERT_NE(menu, nullptr);
        menu->PickEntry(position);
    });
    // Sent, not posted: when the call returns, the menu has closed and its effect can be checked
    // at once.
    bar->SendMessage(WM_COMMAND, CT2DialogBar::IdMeasureMode, 0);
}

TEST_F(ToolbarTest, TheOptionMenusChangeTheMethodOrEndTheProcedure)
{
    ConnectFlexLine();
    MakeBar();
    // Mode 2 is set first so that there is a single-shot mode to come back to; each procedure
    // ended below must restore it.
    bar->SetMeasureMode(2);
    bar->SetMeasureMode(3);
    PickOption(bar, 1);
    // Method 16 is angles only, as the label "Multi (Angle)" confirms after the update.
    EXPECT_EQ(bar->GetMultiSetMethod(), 16);
    bar->UpdateButtons();
    EXPECT_STREQ(Text(CT2DialogBar::IdMeasureMode), "Multi (Angle)");
    PickOption(bar, 2);
    EXPECT_EQ(setup->Names(), "MultiSet(3)");

    bar->SetMeasureMode(4);
    PickOption(bar, 2);
    EXPECT_EQ(bar->GetMeasureMode(), 2) << "Cancel Resection restores";

    setup->calls.clear();
    bar->SetMeasureMode(18);
    PickOption(bar, 1);
    EXPECT_EQ(bar->GetBacksightMethod(), 16);
    PickOption(bar, 2);
    EXPECT_EQ(setup->Names(), "Orientation(3)");
    EXPECT_EQ(bar->GetMeasureMode(), 2);

    // A method entry without an action only closes the menu.
    setup->calls.clear();
    // The menu of mode 23 has one method entry, so the entry that ends it is at 1 here and not at
    // 2.
    bar->SetMeasureMode(23);
    PickOption(bar, 0);
    EXPECT_EQ(bar->GetMeasureMode(), 23);
    PickOption(bar, 1);
    EXPECT_EQ(setup->Names(), "CheckShot");
    EXPECT_EQ(bar->GetMeasureMode(), 2);
}

// ---- the measure command ----

class MeasureTest : public ToolbarFixture {
protected:
    // Does what PickOption does, on the fixture's own bar.
    void PickOptionInMenu(int position)
    {
        UiQueueIdleAction([position] {
            auto* menu = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            ASSERT_NE(menu, nullptr);
            menu->PickEntry(position);
        });
        bar->SendMessage(WM_COMMAND, CT2DialogBar::IdMeasureMode, 0);
    }
    // The bar is made last, when the connection and the setup it depends on are there. The
    // distance code is the instrument's return code for the distance: "0" succeeds, while the
    // tests below use "1292" for a distance error and "1284" for an instrument out of level.
    void Ready(double distance = 50.0, double zenith = 91.2, const std::string& distanceCode = "0")
    {
        ConnectFlexLine(distance, { zenith }, distanceCode);
        CompleteSetup();
        MakeBar();
    }
    // Setting the mode directly skips the start of its procedure, so the calls recorded afterwards
    // come from the shot alone.
    void Measure(int mode)
    {
        bar->SetMeasureMode(mode);
        bar->OnMeasure();
    }
};

TEST_F(MeasureTest, EveryModeHandsItsObservationOn)
{
    Ready();
    // The number given to StoreObservation tells the kind of shot: 120 for a plain one, 2009 for
    // one projected on a vertical plane. A name with a number in brackets is a step of a procedure
    // with several.
    const struct {
        int mode;
        const char* calls;
    } cases[] = {
        { 1, "StoreSideshotAuto" },
        { 2, "StoreObservation(120)" },
        { 3, "MultiSet(2)" },
        { 5, "ContinueHorizontalAngleOffset" },
        { 6, "ContinueVerticalAngleOffset" },
        { 10, "ProjectOnVerticalPlane StoreObservation(2009)" },
        { 11, "ContinueTwoLineIntersection" },
        { 12, "ContinueLineAngleOffset" },
        { 13, "ContinueLineDistanceOffset" },
        { 14, "ContinueLinePerpendicularPoint" },
        { 16, "StoreObservation(120)" },
        { 18, "PrepareBacksightResult Orientation(4)" },
        { 19, "ContinueOccupyRoom" },
        { 21, "ObserveBenchmark" },
        { 22, "ReviewBacksightCheck" },
        { 23, "CheckShot" },
        { 24, "StoreObservation(120) MoveInstrument" },
        { 0, "" },
        { 17, "" },
    };
    // Modes 0 and 17 hand nothing to the setup manager: the first stores nothing, and the second
    // leaves its shot in the job.
    for (const auto& c : cases) {
        setup->calls.clear();
        Measure(c.mode);
        EXPECT_EQ(setup->Names(), c.calls) << "mode " << c.mode;
        // MoveInstrument is left out because it is called without an observation; the other last
        // calls must carry the shot.
        if (!setup->calls.empty() && setup->calls.back().name != "MoveInstrument") {
            EXPECT_TRUE(setup->calls.back().withObservation) << c.mode;
        }
    }
    EXPECT_TRUE(boxes.shown.empty()) << BoxTexts()[0];
    // Angles only in mode 16: no distance was asked for.
    setup->calls.clear();
    const size_t before = fake.Received().size();
    Measure(16);
    // 2108 is the distance request. Without it the slope distance must be handed on as unset, not
    // as 0 or as the value of the shot before.
    EXPECT_EQ(fake.Received().find("%R1Q,2108,", before), std::string::npos);
    EXPECT_EQ(setup->calls.at(0).obs.slope_distance, kUnset);
}

TEST_F(MeasureTest, TheResectionBarAndTheReferenceLineTakeTheirShots)
{
    Ready(33.0);
    Measure(4);
    EXPECT_NEAR(app.GetMainFrame()->GetResectionToolbar()->GetLastMeasurement().slope_distance, 33.0, 1e-9);
    // Angles only when the resection's method says so.
    bar->SetMeasureMode(4);
    // Entry 1 is the angles-only method, so the next shot must not ask for a distance.
    PickOptionInMenu(1);
    const size_t before = fake.Received().size();
    bar->OnMeasure();
    EXPECT_EQ(fake.Received().find("%R1Q,2108,", before), std::string::npos);

    // StartMeasureMode is needed here: it opens the reference line's dialog, which takes the
    // shots.
    bar->StartMeasureMode(28);
    ASSERT_NE(bar->GetRefLineDlg(), nullptr);
    EXPECT_EQ(bar->GetMeasureMode(), 28);
    // A shot before a stake was chosen belongs to none.
    bar->OnMeasure();
    EXPECT_EQ(bar->GetRefLineDlg()->IsStakeObserved(0), 0);
    EXPECT_EQ(bar->GetRefLineDlg()->IsStakeObserved(1), 0);
    // Names the stake that the next shot belongs to. The other stake is checked each time, to show
    // that a shot marks only its own.
    bar->GetRefLineDlg()->ObserveStake(0);
    bar->OnMeasure();
    EXPECT_EQ(bar->GetRefLineDlg()->IsStakeObserved(0), 1);
    EXPECT_EQ(bar->GetRefLineDlg()->IsStakeObserved(1), 0);
    bar->GetRefLineDlg()->ObserveStake(1);
    bar->OnMeasure();
    EXPECT_EQ(bar->GetRefLineDlg()->IsStakeObserved(1), 1);
    // The resection bar and the dialog keep their shots themselves, so the setup manager hears of
    // none.
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, ASuccessfulShotReachesTheBarsTheMapAndBeeps)
{
    Ready(50.0);
    // Counted after Ready, so that beeps from connecting and building the bar do not matter.
    const int before = beeps;
    Measure(2);
    // The bar shows the shot in the project's units.
    CObsToolbar* obsBar = app.GetMainFrame()->GetObsToolbar();
    const CUnitsSettings* units = app.GetUnitsSettings();
    // 123.4 is the horizontal angle the scripted instrument reports; 91.2 and 50 come from Ready.
    // Comparing with the formatter's own text keeps the check independent of the display settings.
    EXPECT_EQ(std::string(obsBar->GetPageValue(0, 0)), std::string(units->FormatAngle(123.4, 0, 6, 0, -1)));
    EXPECT_EQ(std::string(obsBar->GetPageValue(0, 1)), std::string(units->FormatAngle(91.2, 0, 6, 0, -1)));
    EXPECT_EQ(std::string(obsBar->GetPageValue(0, 2)), std::string(units->FormatDistance(50.0, 0, 0, 0, -1)));
    EXPECT_NEAR(app.GetMainFrame()->GetStakeBar()->GetObservedSlope(), 50.0, 1e-9);
    EXPECT_EQ(beeps, before + 1);
    EXPECT_FALSE(bar->GetButton(CT2DialogBar::IdMeasure)->GetCheck());
}

TEST_F(MeasureTest, OnTheDesktopTheMapIsHeldForTheStoreAndReadyAgainAfterTheShot)
{
    // The shot is drawn at once on the desktop; the store that follows runs
    // with map redraws held, and the application is ready again when the
    // measurement is over.
    app.SetLayout(1947);
    Ready(50.0);
    app.SetReady(1);
    // -1 is neither state of the flag, so the check also fails if the store is never reached.
    int readyDuringStore = -1;
    setup->onStore = [&] { readyDuringStore = app.GetReadyFlag(); };
    Measure(2);
    EXPECT_EQ(setup->Names(), "StoreObservation(120)");
    EXPECT_EQ(readyDuringStore, 0);
    EXPECT_EQ(app.GetReadyFlag(), 1);
}

TEST_F(MeasureTest, ADistanceMissInTemporaryModeKeepsTheAnglesAndSaysNothing)
{
    Ready(0.0, 91.2, "1292");
    Measure(0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(setup->calls.empty());
    // The angles have reached the observation bar, but the stake bar must hold no distance instead
    // of the instrument's 0.
    EXPECT_EQ(app.GetMainFrame()->GetStakeBar()->GetObservedSlope(), kUnset);
    EXPECT_GE(app.GetMainFrame()->GetObsToolbar()->GetShownCount(), 1);
    // The same miss in a storing mode is a failure with its message.
    Measure(2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Distance measurement error.");
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, AnInstrumentOutOfLevelOpensTheLevelDialogAfterTheMessage)
{
    Ready(0.0, 91.2, "1284");
    bool levelShown = false;
    // Queued before the shot, because the level dialog holds up OnMeasure until it is closed. The
    // instrument must point to that dialog while it is open and to nothing afterwards.
    UiQueueIdleAction([&] {
        if (auto* level = dynamic_cast<CT2LevelDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()))) {
            levelShown = instrument->GetLevelDialog() == level;
            level->SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
    });
    Measure(2);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Instrument not level." }));
    EXPECT_TRUE(levelShown);
    EXPECT_EQ(instrument->GetLevelDialog(), nullptr);
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, NoModeMeasuresNothingAndShowsNoEarlierError)
{
    Ready(0.0, 91.2, "1292");
    // A failed shot first, so that there is an earlier error which the command without a mode
    // could show again by mistake.
    Measure(2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    bar->SetMeasureMode(31);
    const size_t before = fake.Received().size();
    bar->RunCommand(2587);
    // Neither the bytes sent nor the number of boxes may grow: without a mode the instrument is
    // not even asked.
    EXPECT_EQ(fake.Received().size(), before);
    EXPECT_EQ(boxes.shown.size(), 1u) << BoxTexts().back();
}

// On the desktop a pressed tool button is white. A shot that fails is
// over when its message box opens: the measure button (the column under
// the EDM button) is painted unpressed under the box, not white.
TEST_F(MeasureTest, UnderAFailuresMessageBoxTheMeasureButtonIsNotShownPressed)
{
    app.SetLayout(1947);
    Ready(0.0, 91.2, "1292");
    CToolButton* measure = bar->GetButton(CT2DialogBar::IdMeasure);
    ASSERT_NE(measure, nullptr);
    // The pixel can tell pressed from unpressed only if the two colours differ, so both are
    // asserted before anything is clicked.
    ASSERT_EQ(measure->GetColor(CImageButton::ColorBackHover), RGB(255, 255, 255));
    const COLORREF normal = measure->GetColor(CImageButton::ColorBackNormal);
    ASSERT_NE(normal, RGB(255, 255, 255));
    bar->SetMeasureMode(2);
    bar->UpdateButtons();
    UiPumpUntilIdle();
    ASSERT_TRUE(measure->IsWindowEnabled());

    // The crew's own box, not the script's.
    boxes.Restore();
    InstallMessageBoxWindowHandler();
    CRect place = Place(CT2DialogBar::IdMeasure);
    bool boxUp = false;
    CString boxText;
    COLORREF underBox = 0;
    // Runs while the box is open, the only moment at which the button under it can be sampled.
    // Return then closes the box and lets the click finish.
    UiQueueIdleAction([&] {
        auto* box = dynamic_cast<CMessageDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
        if (box == nullptr)
            return;
        boxUp = true;
        box->GetDlgItemText(CMessageDlg::IDC_PROMPT, boxText);
        underBox = UiRenderedPixel(measure->GetSafeHwnd(), place.Width() / 2, place.Height() - 6);
        UiKeyPress(VK_RETURN);
    });
    // A real click, not a call of OnMeasure, so that the button passes through its pressed state.
    UiClickCenter(measure->GetSafeHwnd());
    UiPumpUntilIdle();
    // Takes the real box away again, so that it does not outlast this test.
    SetMessageBoxPresenter(nullptr);
    ASSERT_TRUE(boxUp);
    EXPECT_STREQ(boxText, "Distance measurement error.");
    EXPECT_EQ(underBox, normal);
    EXPECT_FALSE(measure->GetCheck());
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, ASecondPressWhileMeasuringIsIgnored)
{
    Ready();
    // The store runs inside the first OnMeasure, so this second press comes while the measurement
    // is still under way. Let through, it would measure and store again from within the store.
    setup->onStore = [this] {
        EXPECT_EQ(instrument->IsMeasureBusy(), 1);
        bar->OnMeasure();
    };
    Measure(2);
    EXPECT_EQ(instrument->IsMeasureBusy(), 0);
    EXPECT_EQ(CountOf(fake.Received(), "%R1Q,2108,"), 1);
    EXPECT_EQ(setup->Names(), "StoreObservation(120)");
    // Once done, the next press measures again.
    setup->onStore = nullptr;
    bar->OnMeasure();
    EXPECT_EQ(CountOf(fake.Received(), "%R1Q,2108,"), 2);
}

TEST_F(MeasureTest, DistanceOffsetsMoveTheShotAsTheGeometrySays)
{
    // A shot lists horizontal angle, zenith angle, slope distance and target height. From 350
    // degrees, 10 to the right at distance 10 turns by 45 to 395, which is 35. On face two, 45
    // degrees up is 360 - 45 = 315. An offset of -5 shortens 20 to 15.
    const struct {
        cogo_obs_rec raw;
        double forward, right, up;
        cogo_obs_rec expected;
    } cases[] = {
        // No offsets: the raw angles, the slope distance sqrt(HD^2 + VD^2).
        { { 45.0, 80.0, 100.0, 1.5 }, 0, 0, 0, { 45.0, 80.0, 100.0, 1.5 } },
        // 10 ahead and 10 to the right of a level shot: 45 degrees right,
        // 14.142 away.
        { { 0.0, 90.0, 10.0, 1.5 }, 0, 10, 0, { 45.0, 90.0, std::sqrt(200.0), 1.5 } },
        { { 350.0, 90.0, 10.0, 1.5 }, 0, 10, 0, { 35.0, 90.0, std::sqrt(200.0), 1.5 } },
        // 10 up over a level shot of 10: 45 degrees zenith; on face two 315.
        { { 0.0, 90.0, 10.0, 1.5 }, 0, 0, 10, { 0.0, 45.0, std::sqrt(200.0), 1.5 } },
        { { 180.0, 270.0, 10.0, 1.5 }, 0, 0, 10, { 180.0, 315.0, std::sqrt(200.0), 1.5 } },
        { { 10.0, 90.0, 20.0, 1.5 }, -5, 0, 0, { 10.0, 90.0, 15.0, 1.5 } },
    };
    for (const auto& c : cases) {
        const cogo_obs_rec out = CT2DialogBar::ApplyDistanceOffset(c.raw, c.forward, c.right, c.up);
        EXPECT_NEAR(out.horizontal_angle, c.expected.horizontal_angle, 1e-9) << c.raw.horizontal_angle;
        EXPECT_NEAR(out.zenith_angle, c.expected.zenith_angle, 1e-9) << c.raw.zenith_angle;
        EXPECT_NEAR(out.slope_distance, c.expected.slope_distance, 1e-9);
        // Compared exactly, because the offset must pass the target height through untouched.
        EXPECT_EQ(out.target_height, c.expected.target_height);
    }
    // Offsets that bring the point back onto the instrument leave no
    // direction: the measurement then fails rather than storing one.
    EXPECT_FALSE(std::isfinite(CT2DialogBar::ApplyDistanceOffset({ 0.0, 90.0, 10.0, 1.5 }, -10, 0, 0).horizontal_angle));
    // Nor does a back offset past the instrument, on either face.
    EXPECT_FALSE(std::isfinite(CT2DialogBar::ApplyDistanceOffset({ 0.0, 90.0, 10.0, 1.5 }, -12, 3, 0).horizontal_angle));
    // 10 out and 12 back leaves -2, which is behind the instrument on face two as well.
    EXPECT_FALSE(std::isfinite(CT2DialogBar::ApplyDistanceOffset({ 180.0, 270.0, 10.0, 1.5 }, -12, 0, 0).horizontal_angle));
}

// A back offset longer than the horizontal distance is refused with a
// message saying why; nothing is stored and no other failure is shown.
TEST_F(MeasureTest, ABackOffsetPastTheInstrumentIsRefused)
{
    // At zenith 90 the slope distance of 10 is also the horizontal one, so an offset of 12 goes
    // past the instrument by 2.
    Ready(10.0, 90.0);
    UiQueueIdleAction([] {
        CWnd* dialog = CWnd::GetActiveWindow();
        dialog->SetDlgItemText(CDistOffsetDlg::IdForward, "12");
        // The side button turns the typed 12 from ahead to back; the box itself takes the plain
        // size.
        dialog->SendMessage(WM_COMMAND, CDistOffsetDlg::IdForwardSide, 0);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Measure(7);
    EXPECT_TRUE(setup->calls.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(std::string(boxes.shown[0].text).find("behind the instrument"), std::string::npos)
        << boxes.shown[0].text;
}

TEST_F(MeasureTest, TheDistanceOffsetDialogFeedsTheJobAndTheStore)
{
    Ready(10.0, 90.0);
    UiQueueIdleAction([] {
        CWnd* dialog = CWnd::GetActiveWindow();
        dialog->SetDlgItemText(CDistOffsetDlg::IdForward, "0");
        dialog->SetDlgItemText(CDistOffsetDlg::IdRight, "10");
        dialog->SetDlgItemText(CDistOffsetDlg::IdUp, "2");
        // Turns the 2 from up to down, which the job must record as -2.
        dialog->SendMessage(WM_COMMAND, CDistOffsetDlg::IdUpSide, 0);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    Measure(7);
    ASSERT_EQ(setup->Names(), "StoreObservation(2008)");
    const cogo_job_rec* job = app.GetJobSettings();
    // The job keeps the shot as measured, with the offsets beside it; the store gets the moved
    // point.
    EXPECT_NEAR(job->offset_observation.slope_distance, 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(job->offset_left_right, 10.0);
    EXPECT_DOUBLE_EQ(job->offset_elevation, -2.0);
    // 10 to the right at a distance of 10 is 45 degrees, which makes 168.4. The slope is the root
    // of 10² + 10² + 2² = 204.
    EXPECT_NEAR(setup->calls[0].obs.horizontal_angle, 123.4 + 45.0, 1e-9);
    EXPECT_NEAR(setup->calls[0].obs.slope_distance, std::sqrt(204.0), 1e-9);

    // Cancelled: a failure with its message, nothing stored.
    setup->calls.clear();
    UiQueueIdleAction([] { CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    Measure(7);
    EXPECT_TRUE(setup->calls.empty());
    // The stored shot above showed no box, so this one belongs to the cancelled dialog.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(MeasureTest, AManualHorizontalDistanceBecomesTheSlopeDistance)
{
    // Straight up or down (zenith 0 or 180) a horizontal distance has no
    // slope distance: the shot fails with its message, nothing is stored.
    const struct {
        double zenith;
        double slope;
        bool stored;
    } cases[] = { { 90.0, 10.0, true }, { 60.0, 11.547005383792516, true }, { 0.0, 0.0, false },
        { 180.0, 0.0, false } };
    // The instrument gives these zenith angles one after the other, one per shot, so the loop has
    // to keep the order of the cases.
    ConnectFlexLine(50.0, { cases[0].zenith, cases[1].zenith, cases[2].zenith, cases[3].zenith });
    CompleteSetup();
    MakeBar();
    for (const auto& c : cases) {
        setup->calls.clear();
        boxes.shown.clear();
        UiQueueIdleAction([] {
            CWnd* dialog = CWnd::GetActiveWindow();
            dialog->CheckRadioButton(CManualDistDlg::IdUseSlope, CManualDistDlg::IdUseHorizontal,
                CManualDistDlg::IdUseHorizontal);
            dialog->SetDlgItemText(CManualDistDlg::IdDistance, "10.000");
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Measure(8);
        if (!c.stored) {
            EXPECT_TRUE(setup->calls.empty()) << c.zenith;
            EXPECT_EQ(boxes.shown.size(), 1u) << c.zenith;
            continue;
        }
        ASSERT_EQ(setup->Names(), "StoreObservation(2015)");
        EXPECT_NEAR(setup->calls[0].obs.slope_distance, c.slope, 1e-9) << c.zenith;
        EXPECT_NEAR(setup->calls[0].obs.zenith_angle, c.zenith, 1e-9);
    }
}

TEST_F(MeasureTest, AManualDistanceAfterAFailedAngleReadStopsWithTheAngleError)
{
    AimAt(*instrument, fake, 0x10010);
    // Connected by hand, because ConnectFlexLine would answer the angle request with angles. These
    // requests all succeed with code 0; only the angle request 2107 below gets an error.
    for (int rpc : { 111, 0, 2024, 109, 17008, 2008, 1004, 1059, 2020, 2113, 9027, 5003, 110, 5034 })
        fake.Answer("%R1Q," + std::to_string(rpc) + ",", "%R1P,0," + std::to_string(rpc) + ":0\r\n");
    fake.Answer("%R1Q,5004,", "%R1P,0,5004:0,\"MS60\"\r\n");
    fake.Answer("%R1Q,5039,", "%R1P,0,5039:0,87,0,0\r\n");
    fake.Answer("%R1Q,2107,", "%R1P,0,2107:1283\r\n");
    CloseLevelDialogOnConnect();
    ASSERT_EQ(instrument->Connect(), 1);
    CompleteSetup();
    MakeBar();
    bool dialogShown = false;
    UiQueueIdleAction([&] {
        // With no dialog open, the active window may be the bar's own host, which must not count
        // as one.
        if (CWnd* dialog = CWnd::GetActiveWindow(); dialog != nullptr && dialog != &host) {
            dialogShown = true;
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
        }
    });
    {
        // The error answer ends no wait of the angle read: it runs out on a
        // manual clock, kept until the instrument is disconnected. So does
        // a tilt read the level dialog of the connection left under way
        // (the fake answers none).
        ManualClock clock(TickCountMs());
        ClockMovedOnUnanswered mover(clock, fake, { "%R1Q,2107,", "%R1Q,2003," });
        Measure(8);
        instrument->Disconnect();
    }
    // The angles are read before the distance is asked for, so after their failure the crew must
    // not be made to type one.
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Angle measurement error.");
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, ManualEntryWithAZeroDistanceFailsButKeepsTheTypedAngles)
{
    Ready();
    // The box counts are running totals: the zero distance shows one, and the good shot after it
    // adds none.
    const struct {
        const char* slope;
        const char* calls;
        size_t boxes;
    } cases[] = { { "0", "", 1 }, { "12.5", "StoreObservation(120)", 1 } };
    for (const auto& c : cases) {
        setup->calls.clear();
        UiQueueIdleAction([&c] {
            CWnd* dialog = CWnd::GetActiveWindow();
            dialog->SetDlgItemText(CDlgManualShot::IdHorizontal, "45");
            dialog->SetDlgItemText(CDlgManualShot::IdVertical, "88");
            dialog->SetDlgItemText(CDlgManualShot::IdSlope, c.slope);
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Measure(9);
        EXPECT_EQ(setup->Names(), c.calls) << c.slope;
        EXPECT_EQ(boxes.shown.size(), c.boxes) << c.slope;
        // Checked in both cases: the bar keeps the typed angles even when the distance makes the
        // shot fail.
        EXPECT_NEAR(bar->GetObservation().horizontal_angle, 45.0, 1e-9);
        EXPECT_NEAR(bar->GetObservation().zenith_angle, 88.0, 1e-9);
    }
}

TEST_F(MeasureTest, StakingSwitchesTrackingOffAndKeepsTheShotInTheJob)
{
    Ready(42.0);
    // Tracking is on beforehand, so finding it off afterwards is the work of the staking shot.
    instrument->SetTrackingOn(1);
    Measure(17);
    EXPECT_EQ(instrument->IsTrackingOn(), 0);
    EXPECT_NEAR(app.GetJobSettings()->staking_observation.slope_distance, 42.0, 1e-9);
    EXPECT_TRUE(setup->calls.empty());
}

TEST_F(MeasureTest, AFailedStakingShotUnsetsTheJobsStakingObservation)
{
    Ready(0.0, 91.2, "1292");
    // Filled with recognisable values, so that a failed shot which leaves the old observation in
    // place is noticed.
    app.GetJobSettings()->staking_observation = { 1.0, 2.0, 3.0, 4.0 };
    Measure(17);
    const cogo_obs_rec& staking = app.GetJobSettings()->staking_observation;
    EXPECT_EQ(staking.horizontal_angle, kUnset);
    EXPECT_EQ(staking.zenith_angle, kUnset);
    EXPECT_EQ(staking.slope_distance, kUnset);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string> { "Distance measurement error." }));
}

TEST_F(MeasureTest, MovingTheInstrumentEndsOrContinuesByTheStoredPoint)
{
    Ready();
    // With 0 from the store the move gets its plain call and no more. With 1 a second call, step
    // 2, follows and carries the stored point.
    setup->storeResult = 0;
    Measure(24);
    EXPECT_EQ(setup->Names(), "StoreObservation(120) MoveInstrument");
    setup->calls.clear();
    setup->storeResult = 1;
    Measure(24);
    EXPECT_EQ(setup->Names(), "StoreObservation(120) MoveInstrument MoveInstrument(2)");
    EXPECT_TRUE(setup->calls.back().withObservation) << "the stored point";
}

TEST_F(MeasureTest, AVerticalPlaneWithoutIntersectionStoresNothing)
{
    Ready();
    // The projection finds no point, so the shot must end there with one message and without the
    // store call that mode 10 otherwise makes.
    setup->projectResult = false;
    Measure(10);
    EXPECT_EQ(setup->Names(), "ProjectOnVerticalPlane");
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(ToolbarTest, TheGnssSetIsRenderedInEveryLayout)
{
    app.SetInstrumentType(4);
    // Only the upright layout shortens the DOP row, to 22; both landscape sizes keep it at 32.
    const struct {
        int width, height;
        bool landscape;
        const char* name;
        int dopHeight;
    } shots[] = { { 64, 240, true, "ts_bar_gnss_320x240.png", 32 }, { 56, 320, false, "ts_bar_gnss_240x320.png", 22 },
        { 96, 600, true, "ts_bar_gnss_desktop.png", 32 } };
    for (const auto& s : shots) {
        // The orientation is set before the bar is made, and the old window is destroyed at the
        // end of the round.
        app.SetLandscape(s.landscape);
        MakeBar(s.width, s.height);
        EXPECT_EQ(Place(CT2DialogBar::IdDop).Height(), s.dopHeight) << s.name;
        EXPECT_EQ(Place(CT2DialogBar::IdGpsMeasure).bottom, s.height - 1);
        Render(host, s.name);
        host.DestroyWindow();
    }
}

TEST_F(ToolbarTest, TheBarIsRenderedForALockedRobotWhileTracking)
{
    // The connection and the setup serve all three sizes; only the bar is made anew.
    ConnectRobot();
    CompleteSetup();
    const struct {
        int width, height;
        bool landscape;
        const char* name;
    } shots[] = { { 64, 240, true, "ts_bar_robot_320x240.png" }, { 56, 320, false, "ts_bar_robot_240x320.png" },
        { 96, 600, true, "ts_bar_robot_desktop.png" } };
    for (const auto& s : shots) {
        app.SetLandscape(s.landscape);
        MakeBar(s.width, s.height);
        // Lock, tracking and mode are set for each new bar and reach its buttons with
        // UpdateButtons. Both states are checked before the picture is taken, so that it shows a
        // locked and tracking robot.
        instrument->SetLockState(1);
        instrument->SetTrackingOn(1);
        bar->SetMeasureMode(2);
        bar->UpdateButtons();
        UiPumpUntilIdle();
        EXPECT_STREQ(Text(CT2DialogBar::IdSearch), "LOCK");
        EXPECT_EQ(bar->IsTrackingOn(), 1);
        Render(host, s.name);
        host.DestroyWindow();
    }
}

} // namespace kw_ct2_dialog_bar_test
using namespace kw_ct2_dialog_bar_test;
