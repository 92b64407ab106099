// Keys, the key pad, the coding bar and the settings dialogs: which key
// runs which function in which tool-bar mode, what the key pad types, what
// the coding bar shows, and what the Options and Units and Scale dialogs
// take over (all of it or nothing).
#include "StartupFixture.h"

#include "platform/win/tests/ModalSteps.h"
#include "shell/tests/KeyPadDriving.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "records/CRawFile.h"
#include "shell/DlgResults.h"
#include "shell/KeyMap.h"
#include "shell/KeyPadDlg.h"
#include "shell/MainFrame.h"
#include "shell/OptionsDlg.h"
#include "shell/TopoToolbar1.h"
#include "shell/TopoToolbar2.h"
#include "shell/UnitSettingsDlg.h"
#include "shell/ViewControlDlg.h"
#include "mapview/tests/MapTestSupport.h"
#include "totalstation/CT2DialogBar.h"
#include "totalstation/CT2Instrument.h"
#include "stakeout/CStakeBar.h"
#include "ui/SettingsTreeItems.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>
#include <functional>

namespace kw_shortcuts_and_options_test {

// Common base of the window tests below. The application object and the message box recorder come
// from ShellWindowTest; this class adds the choice of screen layout and a short way to the
// instrument bar, so a test can set up a mode in one or two lines.
class ShortcutsTest : public ShellWindowTest {
protected:
    // Sets the layout, the orientation and the emulated screen size together so that they agree:
    // 320 by 240 for landscape, 240 by 320 for portrait, with the desktop layout too. The tests
    // that use it call it before the dialog or bar under test is built.
    void UseLayout(bool desktop, bool landscape)
    {
        app->SetLayout(desktop ? CKestrelwickApp::kLayoutDesktop : CKestrelwickApp::kLayoutArcher);
        app->SetLandscape(landscape);
        app->SetEmulatedScreenSize(landscape ? 320 : 240, landscape ? 240 : 320);
    }
    // Fetched from the main frame on each call, so the tests keep no pointer of their own to the
    // bar.
    CT2DialogBar* Bar() { return app->GetMainFrame()->GetInstrumentToolbar(); }
};

// ---- dispatch ----

TEST_F(ShortcutsTest, KeysRunTheirFunctionsByModeAndCondition)
{
    CKeyMap* keys = app->GetKeyMap();
    // One row is a key press with its starting state and the three results looked at: the answer
    // of Dispatch (1 when a function ran), the instrument bar's last command and its measure mode.
    // A refused key must answer 0 and leave the measure mode as the row set it.
    struct Case {
        int key, mode, type, measureMode;
        int answer;
        unsigned command; // the instrument bar's command afterwards (0 none)
        int newMeasureMode;
    };
    // Rows for one key differ in a single condition where possible. Return in modes 3 and 7 gives
    // command 2587, in mode 9 nothing. Key 0 is what a function without a key holds, so a dispatch
    // of 0 must not match such an entry and run it.
    const Case cases[] = {
        // Return measures from the coding bars and the stake bar only.
        { 13, 3, 2, 2, 1, 2587, 2 },
        { 13, 7, 2, 2, 1, 2587, 2 },
        { 13, 9, 2, 2, 0, 0, 2 },
        { 13, 3, 4, 2, 1, 2264, 2 }, // a GNSS rover measures with its own command
        // I: sideshot with automatic store, total stations only and no method running.
        { 'I', 3, 2, 2, 1, 0, 1 },
        { 'I', 4, 3, 0, 1, 0, 1 },
        { 'I', 3, 4, 2, 0, 0, 2 },
        { 'I', 3, 2, 5, 0, 0, 5 }, // a method is in progress
        { 'I', 3, 2, 7, 1, 0, 1 }, // mode 7 is no method in progress
        { 'I', 7, 2, 2, 0, 0, 2 },
        // E: distance offset starts method 7.
        { 'E', 3, 2, 2, 1, 0, 7 },
        // Z: no function in mode 8.
        { 'Z', 8, 2, 2, 0, 0, 2 },
        // A key of no function.
        { 0x7B, 3, 2, 2, 0, 0, 2 },
        { 0, 3, 2, 2, 0, 0, 2 },
    };
    // Each row starts from its own instrument type and measure mode, and RunCommand(0) clears the
    // command left by the row before. Without that the command 2587 of the first row would still
    // be there when a later row expects 0.
    for (const Case& c : cases) {
        app->SetInstrumentType(c.type);
        Bar()->SetMeasureMode(c.measureMode);
        Bar()->RunCommand(0);
        EXPECT_EQ(keys->Dispatch(c.key, c.mode), c.answer) << c.key << " mode " << c.mode << " type " << c.type;
        EXPECT_EQ(Bar()->GetLastCommand(), c.command) << c.key;
        EXPECT_EQ(Bar()->GetMeasureMode(), c.newMeasureMode) << c.key;
    }
}

// Three rules of the table: the entry with the lower index is tried first, a failed condition ends
// the search instead of passing the key on, and the disable switch overrides both. Keys are
// written straight into the active table, so two entries can share one without the warning the
// dialog would give.
TEST_F(ShortcutsTest, TheHigherEntryWinsASharedKeyAndDisableAllStopsEveryKey)
{
    CKeyMap* keys = app->GetKeyMap();
    const int f1 = 0x70;
    // GetEntry counts from 0 while functions are numbered from 1: entry 2 is function 3 and entry
    // 28 is function 29. Mixing the two numberings up shifts a test to the neighbouring function.
    keys->GetEntry(2)->key = f1; // Sideshot
    keys->GetEntry(14)->key = f1; // Inverse
    app->SetInstrumentType(2);
    Bar()->SetMeasureMode(0);
    // The measure mode goes from 0 to 2, which shows that Sideshot ran and not merely that some
    // function answered 1.
    EXPECT_EQ(keys->Dispatch(f1, 3), 1);
    EXPECT_EQ(Bar()->GetMeasureMode(), 2);
    // Sideshot's condition fails: the key does nothing and Inverse is not tried.
    app->SetInstrumentType(64);
    EXPECT_EQ(keys->Dispatch(f1, 3), 0);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 3);

    keys->GetEntry(28)->key = f1; // the key pad's function 29 comes later in the table
    // IsKeyForFunction looks at one function's own key and not at priority: function 29 answers 1
    // although two entries before it hold F1 as well.
    EXPECT_EQ(keys->IsKeyForFunction(29, f1), 1);
    keys->SetShortcutsDisabled(1);
    EXPECT_EQ(keys->IsKeyForFunction(29, f1), 0);
    // Type 2 is the instrument with which F1 ran Sideshot above. Going back to it means the 0 that
    // follows comes from the disable switch and not from Sideshot's failed condition.
    app->SetInstrumentType(2);
    EXPECT_EQ(keys->Dispatch(f1, 3), 0);
    EXPECT_EQ(keys->Dispatch(13, 3), 0);
}

// Function 27 is called directly through RunFunction, with the key passed along, because the
// function itself decides by key and mode. The 27 is the function number here and has nothing to
// do with the Escape key code.
TEST_F(ShortcutsTest, CogoHistoryKeyGivesWayToNumbersAndBearingsInTheCogoTools)
{
    CKeyMap* keys = app->GetKeyMap();
    // The history the key opens is read and closed with Escape, as the crew
    // does, rather than left for the modal loop to give up on.
    int shown = 0;
    // The history runs modally, so RunFunction does not return until it is closed. The action that
    // inspects and closes it must therefore be queued first and runs inside the modal loop. Escape
    // is sent whatever dialog is found, while the count goes up only for a results dialog with the
    // right caption.
    auto opensHistory = [&](int key, int mode) {
        UiQueueIdleAction([&shown] {
            if (CDlgResults* history = ActiveDialog<CDlgResults>())
                if (history->GetCaption() == "COGO History")
                    ++shown;
            UiKeyPress(VK_ESCAPE);
        });
        return keys->RunFunction(27, key, mode);
    };
    // V is no character of a number: it opens the history from the tools too.
    EXPECT_EQ(opensHistory('V', 8), 1);
    EXPECT_EQ(opensHistory('V', 18), 1);
    // In mode 8 these characters belong to a number or a bearing and must be refused, so nothing
    // is queued to close a dialog. The same keys in mode 3 open the history, which shows that the
    // mode decides and not the key alone.
    for (int key : { 'N', '5', 'E', 'W', 'S' }) {
        EXPECT_EQ(keys->RunFunction(27, key, 8), 0) << static_cast<char>(key);
        EXPECT_EQ(opensHistory(key, 3), 1) << static_cast<char>(key);
    }
    // Two openings by V, in modes 8 and 18, and five by N, 5, E, W and S in mode 3 make 7. The
    // count catches a call that answers 1 without showing the history.
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(keys->RunFunction(27, 'V', 7), 0);
}

// The two directions of the key code: the name shown to the user and the text read from the
// settings file. Both are static functions of CKeyMap, so the active table plays no part.
TEST_F(ShortcutsTest, KeyNamesAndSettingsValues)
{
    struct Name {
        int key;
        const char* name;
    };
    // Letters, digits, function keys and the hardware buttons have names, and two codes may share
    // one, as 193 and 203 do. A code without a name is shown in hexadecimal, so 0xBA appears as
    // "0xBA" and not as an empty text.
    for (const Name n : { Name { 0, "Disabled" }, Name { 13, "Return" }, Name { 27, "Escape" }, Name { 'Q', "Q" },
             Name { '7', "7" }, Name { 0x70, "F1" }, Name { 0x7B, "F12" }, Name { 193, "Calendar Btn" },
             Name { 203, "Calendar Btn" }, Name { 206, "iTask Btn" }, Name { 197, "Record Btn" },
             Name { 0xBA, "0xBA" } })
        EXPECT_STREQ(CKeyMap::GetKeyName(n.key), n.name) << n.key;

    struct Value {
        const char* text;
        bool read;
        int key;
    };
    // The value is hexadecimal with or without the 0x: "1B" is 1 * 16 + 11 = 27. A single digit, a
    // foreign character and 0xFF are refused. "0x00" is read successfully as 0, the value of a
    // disabled key, and must stay distinct from a failed read.
    for (const Value v : { Value { "0x1B", true, 27 }, Value { "1B", true, 27 }, Value { "0x0d", true, 13 },
             Value { "0x00", true, 0 }, Value { "", false, 0 }, Value { "B", false, 0 }, Value { "0x1G", false, 0 },
             Value { "zz", false, 0 }, Value { "0xFF", false, 0 } }) {
        // Starts at -1, which no row expects, so a parser that reports success without storing a
        // key is caught. After a failure the content of key is not checked and callers should not
        // count on it.
        int key = -1;
        EXPECT_EQ(CKeyMap::ParseKeyValue(v.text, &key), v.read) << v.text;
        if (v.read) {
            EXPECT_EQ(key, v.key) << v.text;
        }
    }
}

// One bad line must not cost the user the others. The sound MeasPnt value is taken, damaged and
// empty ones leave the default in place, and the save afterwards writes a complete section again.
TEST_F(ShortcutsTest, ADamagedShortcutSectionLoadsWhatIsSoundAndSavesEveryKey)
{
    WriteBytes(SettingsPath(), "[SHORTCUTS]\r\nMeasPnt=0x1B\r\nSideshot=1G\r\nInverse=\r\nUserButton=21\r\n"
                               "NoSuchFunction=0x41\r\nCalculator=0x46\r\nCalculator=0x47\r\n");
    app->LoadSettings();
    CKeyMap* keys = app->GetKeyMap();
    EXPECT_EQ(keys->GetEntry(0)->key, 27);
    EXPECT_EQ(keys->GetEntry(2)->key, 'J'); // damaged: the default stays
    EXPECT_EQ(keys->GetEntry(14)->key, 'B'); // empty: the default stays
    EXPECT_EQ(keys->GetUserButtonFunction(), 24); // 21 is no function
    // Calculator stands in the file twice, as 0x46 (F) and 0x47 (G). The test accepts either of
    // the two and rules out that the duplicate falls back to some third value.
    const int calculator = keys->GetEntry(17)->key;
    EXPECT_TRUE(calculator == 'F' || calculator == 'G');

    app->SaveSettings();
    const std::string saved = ReadBytes(SettingsPath());
    // A line is expected for each entry of the table, also for one without a key, which is written
    // as 0x00 like DeletePnt. Leaving such entries out would bring their defaults back at the next
    // load.
    for (int i = 0; i < CKeyMap::GetCount(); ++i)
        EXPECT_NE(saved.find(std::string(keys->GetEntry(i)->settingsKey) + "="), std::string::npos) << i;
    EXPECT_NE(saved.find("DeletePnt=0x00"), std::string::npos);
    EXPECT_NE(saved.find("MeasPnt=0x1B"), std::string::npos);
    EXPECT_NE(saved.find("NoSuchFunction=0x41"), std::string::npos); // unknown keys survive the rewrite
}

// Shows the two stages of the dialog: a captured key goes into the working entry, and only OK
// copies it to the active table and writes the settings file. Escape is the hard case, because it
// would otherwise close the dialog instead of being captured.
TEST_F(ShortcutsTest, CapturingTakesEscapeAndOkSavesTheTable)
{
    CKeyMap* keys = app->GetKeyMap();
    bool okDisabled = false;
    UiQueueIdleAction([&] {
        Render(*keys, "keymap_desktop.png");
        // Row 0 of the grid is the heading, so the row is the entry index plus one: row 3 is entry
        // 2.
        keys->GetGrid()->SetSelectedRange(3, 0, 3, 1); // Sideshot
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyMap::IdSetShortcut, BN_CLICKED), 0);
        okDisabled = !keys->GetButton1()->IsWindowEnabled();
        EXPECT_EQ(keys->GetCaptureIndex(), 2);
        Render(*keys, "keymap_capture.png");
        UiKeyPress(VK_ESCAPE);
        // The key press is only queued by UiKeyPress. The nested action runs after the dialog has
        // handled it, when the capture has ended and the index is back at -1; checked directly
        // after the press, the capture would still be running.
        UiQueueIdleAction([&] {
            EXPECT_EQ(keys->GetCaptureIndex(), -1);
            EXPECT_EQ(keys->GetWorkingEntry(2)->key, VK_ESCAPE);
            // The active table changes only with OK.
            EXPECT_EQ(keys->GetEntry(2)->key, 'J');
            keys->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    });
    EXPECT_EQ(keys->DoModal(), IDOK);
    // Noted inside the dialog and checked after it has closed. While a key is being captured OK
    // has to be disabled, and with it the way to take over a half finished entry.
    EXPECT_TRUE(okDisabled);
    EXPECT_EQ(keys->GetEntry(2)->key, VK_ESCAPE);
    // OK writes the settings file itself; the test never calls SaveSettings.
    EXPECT_NE(ReadBytes(SettingsPath()).find("Sideshot=0x1B"), std::string::npos);
}

// Reset All works on the working table after a confirmation, and further edits can follow before
// OK. The user button is no shortcut key: its function 18 must survive a reset that gives the
// first entry its Return key back.
TEST_F(ShortcutsTest, ResetAllRestoresTheKeysButNotTheUserButton)
{
    CKeyMap* keys = app->GetKeyMap();
    keys->GetEntry(0)->key = 0x70;
    keys->SetUserButtonFunction(18);
    // The old recorder has to go first. A plain assignment would construct the new one while the
    // old one is still alive and destroy the old one afterwards, so two recorders would overlap.
    // The new one answers Yes, without which the reset would not be confirmed.
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDYES);
    UiQueueIdleAction([&] {
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyMap::IdResetAll, BN_CLICKED), 0);
        EXPECT_EQ(keys->GetWorkingEntry(0)->key, 13);
        // Disabling comes after the reset on purpose: entry 4, in grid row 5, must stay without a
        // key when OK takes the table over, while entry 0 keeps its restored default.
        keys->GetGrid()->SetSelectedRange(5, 0, 5, 1); // Distance Offset
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyMap::IdDisableShortcut, BN_CLICKED), 0);
        EXPECT_EQ(keys->GetWorkingEntry(4)->key, 0);
        EXPECT_STREQ(keys->GetGrid()->GetItemText(5, 1), "Disabled");
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(keys->DoModal(), IDOK);
    EXPECT_EQ(keys->GetEntry(0)->key, 13);
    EXPECT_EQ(keys->GetEntry(4)->key, 0);
    EXPECT_EQ(keys->GetUserButtonFunction(), 18);
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_STREQ(boxes->boxes[0].text, "Replace all shortcut keys with default values?");
}

// The clash is prepared in the active table before the dialog opens, so the working table starts
// with Inverse on F1. Capturing F1 for Sideshot must then give exactly one warning that names the
// key, and Cancel must leave Sideshot on J.
TEST_F(ShortcutsTest, ADuplicateKeyIsWarnedOnceWithItsName)
{
    CKeyMap* keys = app->GetKeyMap();
    keys->GetEntry(14)->key = 0x70; // Inverse on F1
    UiQueueIdleAction([&] {
        keys->GetGrid()->SetSelectedRange(3, 0, 3, 1);
        keys->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyMap::IdSetShortcut, BN_CLICKED), 0);
        UiKeyPress(0x70);
        UiQueueIdleAction([&] { keys->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    });
    keys->DoModal();
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_NE(std::string(boxes->boxes[0].text).find("'F1' is already defined"), std::string::npos);
    // Cancelled: the table is as it was.
    EXPECT_EQ(keys->GetEntry(2)->key, 'J');
}

// ---- key pad ----

TEST(KeyPadKeys, HitTestsFollowEachLayout)
{
    struct Case {
        int layout, x, y;
        char normal, shifted;
    };
    // Points on edges and in gaps, where a shifted rectangle shows first. In landscape the point
    // (39, 72) still belongs to A while (40, 72) belongs to no key. The last row lies at y = 51 +
    // 24 * 9 = 267, nine steps of 24 below the first.
    const Case cases[] = {
        { CKeyPadDlg::LayoutLandscape, 5, 50, 'A', 'a' }, // corner, edges included
        { CKeyPadDlg::LayoutLandscape, 39, 72, 'A', 'a' },
        { CKeyPadDlg::LayoutLandscape, 40, 72, '\0', '\0' }, // the gap
        { CKeyPadDlg::LayoutLandscape, 200, 50, '7', '&' },
        { CKeyPadDlg::LayoutLandscape, 210, 110, '1', '!' },
        { CKeyPadDlg::LayoutLandscape, 50, 190, ' ', ' ' },
        { CKeyPadDlg::LayoutLandscape, 290, 190, '"', '`' },
        { CKeyPadDlg::LayoutPortrait, 1, 45, 'A', 'a' },
        { CKeyPadDlg::LayoutPortrait, 200, 170, '+', ';' },
        { CKeyPadDlg::LayoutPortrait, 200, 250, '"', '`' },
        { CKeyPadDlg::LayoutPortrait, 10, 250, '\0', '\0' },
        { CKeyPadDlg::LayoutFullScreen, 1, 51, 'A', 'a' },
        { CKeyPadDlg::LayoutFullScreen, 60, 51 + 24 * 9, '.', '>' },
    };
    for (const Case& c : cases) {
        // A miss is passed on as it is: KeyCharacter must accept the index HitTest gives for no
        // key and answer with the null character, which is what the rows for the gaps expect.
        const int key = CKeyPadDlg::HitTest(c.layout, c.x, c.y);
        EXPECT_EQ(CKeyPadDlg::KeyCharacter(key, 0), c.normal) << c.layout << " " << c.x << "," << c.y;
        EXPECT_EQ(CKeyPadDlg::KeyCharacter(key, 1), c.shifted) << c.layout << " " << c.x << "," << c.y;
    }
    // Every layout places all 48 keys without overlap.
    for (int layout : { 0, 1, 2 })
        for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
            // The middle of a key must lead back to that key's own index. If two keys lay on the
            // same place, HitTest could return one of them at most and the check of the other
            // would fail. Edges are not covered here, only in the table above.
            int left, top, width, height;
            CKeyPadDlg::GetKeyRect(layout, i, &left, &top, &width, &height);
            EXPECT_EQ(CKeyPadDlg::HitTest(layout, left + width / 2, top + height / 2), i) << layout << " " << i;
        }
}

// Runs a key pad directly, without a text box behind it. The pad is kept after its window has
// closed, so that a test can still read the text it ended with.
class KeyPadRun : public ShortcutsTest {
protected:
    // Runs the key pad on `text`; `act` acts inside it.
    int Run(const CString& text, int numeric, std::function<void(CKeyPadDlg&)> act)
    {
        auto* pad = new CKeyPadDlg;
        keyPad.reset(pad);
        UiQueueIdleAction([&, pad] {
            act(*pad);
            // OK is queued as a second action, so keys that the test's action put in the queue are
            // handled first. It captures the pad by value, because the outer action has returned
            // by then. The window check covers an action that has already closed the pad.
            UiQueueIdleAction([pad] {
                if (pad->GetSafeHwnd() != nullptr)
                    pad->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyPadDlg::IdOk, BN_CLICKED), 0);
            });
        });
        return pad->Run(text, numeric, 0, -1, 0);
    }
    // A tap on a key by its character.
    static void Tap(CKeyPadDlg& pad, char normal)
    {
        for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i)
            if (CKeyPadDlg::KeyCharacter(i, 0) == normal) {
                int left, top, width, height;
                CKeyPadDlg::GetKeyRect(pad.GetLayout(), i, &left, &top, &width, &height);
                // The key rectangles count from the layout's origin and TapAt wants dialog
                // coordinates. The picture's place in the dialog, less the layout's own offset,
                // joins them: in portrait, with the offsets 1 and 20, the layout point (1, 20)
                // falls on the picture's top left corner.
                CRect picture;
                pad.GetDlgItem(CKeyPadDlg::IdPicture)->GetWindowRect(&picture);
                pad.ScreenToClient(&picture);
                const int originY = pad.GetLayout() == CKeyPadDlg::LayoutFullScreen ? 22 : 20;
                const int originX = pad.GetLayout() == CKeyPadDlg::LayoutLandscape ? 0 : 1;
                pad.TapAt(picture.left - originX + left + width / 2, picture.top - originY + top + height / 2);
                return;
            }
    }
    std::unique_ptr<CKeyPadDlg> keyPad;
};

// The text grows as follows: 7 replaces the selected 12345, Q makes it 7Q, the shifted 1 adds an
// exclamation mark, the last Q adds one more character and Backspace removes it, which leaves 7Q!.
// If the text were not selected at the start, 12345 would still stand in front.
TEST_F(KeyPadRun, TapsReplaceTheSelectionAndShiftGivesTheSecondSet)
{
    for (bool landscape : { true, false }) {
        UseLayout(false, landscape);
        const int result = Run("12345", 0, [&](CKeyPadDlg& pad) {
            Tap(pad, '7'); // the whole text was selected
            Tap(pad, 'Q');
            pad.SendMessage(WM_COMMAND, MAKEWPARAM(CKeyPadDlg::IdShift, BN_CLICKED), 0);
            Tap(pad, '1');
            Tap(pad, 'Q');
            Render(pad, landscape ? "keypad_landscape_shifted.png" : "keypad_portrait_shifted.png");
            pad.SendMessage(WM_COMMAND, MAKEWPARAM(CKeyPadDlg::IdBackspace, BN_CLICKED), 0);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_STREQ(keyPad->GetText(), "7Q!") << landscape;
    }
}

// The letter and the decimal point are tapped before the digits and must leave no trace. The
// hardware Backspace comes last: if it were obeyed, 42 would end as 4. Because Run queues OK
// separately, the key is handled before the pad closes.
TEST_F(KeyPadRun, NumericModeTakesDigitsOnly)
{
    UseLayout(false, true);
    const int result = Run("", 1, [&](CKeyPadDlg& pad) {
        Render(pad, "keypad_landscape.png");
        Tap(pad, 'A');
        Tap(pad, '.');
        Tap(pad, '4');
        Tap(pad, '2');
        UiKeyPress(VK_BACK); // the hardware Backspace is no digit
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(keyPad->GetText(), "42");
}

// Uses the way a user meets the key pad, through ShowKeyPad for a text box. The second box stands
// behind the first in the tab order, so the test can see where the focus goes.
TEST_F(KeyPadRun, OkFillsTheBoxAndMovesTheFocusOnWithoutAnEnter)
{
    UseLayout(true, true);
    CWnd parent;
    parent.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
    CEdit box;
    box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(5, 5, 150, 25), &parent, 100);
    CEdit next;
    next.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(5, 40, 150, 60), &parent, 101);
    box.SetWindowText("100");
    CKeyPadDlg* pad = nullptr;
    UiQueueIdleAction([&] {
        // GetKeyPadDlg answers with a pad while one is running. ShowKeyPad is modal, so this
        // pointer can only be fetched from an action inside it.
        pad = app->GetKeyPadDlg();
        ASSERT_NE(pad, nullptr);
        // Asked for again while it runs (its own caption zone), nothing opens.
        app->ShowKeyPad(pad->GetDlgItem(CKeyPadDlg::IdEdit), 0, 0);
        // The box's 100 is selected when the pad opens, so one inserted character replaces it and
        // the box ends with 9 and not 1009.
        pad->InsertChar('9');
        pad->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyPadDlg::IdOk, BN_CLICKED), 0);
    });
    app->ShowKeyPad(&box, 0, 0);
    CString text;
    box.GetWindowText(text);
    EXPECT_STREQ(text, "9");
    EXPECT_TRUE(box.GetModify());
    // An Enter would press the default button of the box's dialog: the
    // key pad only fills the box and moves on, as Tab does.
    EXPECT_EQ(::GetFocus(), next.GetSafeHwnd());
    // Only looks into the queue for a waiting key press and removes nothing. A simulated Enter
    // would still be waiting here, since no message loop has run since the pad closed.
    MSG msg;
    EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));

    // A read-only box gets no key pad.
    box.SetReadOnly(TRUE);
    box.SetWindowText("5");
    app->ShowKeyPad(&box, 0, 0);
    box.GetWindowText(text);
    EXPECT_STREQ(text, "5");
}

// Taps on the key pad's picture as a stylus gives them, through the
// application's key pad for a box: quick taps on one key come as a press
// and a double click, each a character of its own.
TEST_F(KeyPadRun, EveryTapIsOneCharacterHoweverQuick)
{
    struct Case {
        bool landscape;
        const char* taps;
    };
    // Runs of the same digit are the hard part, because the second tap of a quick pair arrives as
    // a double click. A pad that ignored double clicks would lose characters from 000000, while
    // one that counted them twice would add some. Both orientations are tried, as they use
    // different key rectangles.
    const Case cases[] = {
        { true, "000000" },
        { false, "000000" },
        { true, "2000100" },
        { false, "2000100" },
        { true, "77.55" },
    };
    for (const Case& c : cases) {
        UseLayout(false, c.landscape);
        CWnd parent;
        parent.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0);
        CEdit box;
        box.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(5, 5, 150, 25), &parent, 100);
        box.SetWindowText("5");
        // The steps are handed over before ShowKeyPad, which blocks until the pad closes; they run
        // inside it, one after another, with OK as the last. The first tap replaces the box's 5,
        // so the result must equal the taps alone.
        std::vector<std::function<void()>> steps = KeyPadTaps(c.taps);
        steps.push_back([] { ClickKeyPadOk(); });
        RunSteps(std::move(steps));
        app->ShowKeyPad(&box, 0, 0);
        CString text;
        box.GetWindowText(text);
        EXPECT_STREQ(text, c.taps) << c.taps << ", landscape " << c.landscape;
        parent.DestroyWindow();
    }
}

// Enter confirms the key pad and Escape cancels it, whichever of its
// controls has the focus; neither is typed.
TEST_F(KeyPadRun, EnterConfirmsAndEscapeCancels)
{
    UseLayout(false, true);
    struct Case {
        UINT key;
        bool focusOnShift;
        int result;
    };
    // Escape is tried twice, the second time with the focus on the Shift button, where the text
    // box does not see the key. Both must cancel the pad.
    const Case cases[] = {
        { VK_RETURN, false, IDOK },
        { VK_ESCAPE, false, IDCANCEL },
        { VK_ESCAPE, true, IDCANCEL },
    };
    for (const Case& c : cases) {
        auto* pad = new CKeyPadDlg;
        keyPad.reset(pad);
        std::vector<std::function<void()>> steps = KeyPadTaps("42");
        const bool focusOnShift = c.focusOnShift;
        const UINT key = c.key;
        // Unanswered, the pad would end only in the stall timeout (-1).
        steps.push_back([focusOnShift, key] {
            if (focusOnShift)
                RunningKeyPad()->GetDlgItem(CKeyPadDlg::IdShift)->SetFocus();
            UiKeyPress(key);
        });
        RunSteps(std::move(steps));
        EXPECT_EQ(pad->Run("5", 1, 0, -1, 0), c.result) << c.key << " " << c.focusOnShift;
        // The text counts only after a confirmed run. It must be 42 without a trace of the Enter,
        // and the 5 the pad opened with has to be gone.
        if (c.result == IDOK) {
            EXPECT_STREQ(pad->GetText(), "42");
        }
    }
}

// For a grid ShowKeyPad works on the focused cell instead of the window's own text: the pad opens
// with the cell's 12.5 and OK writes the new text back into that cell.
TEST_F(KeyPadRun, AGridCellTakesTheTextThroughItsEditor)
{
    UseLayout(true, true);
    CWnd parent;
    parent.CreateEx(0, "Static", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    // Three rows and two columns with one fixed heading row, so the cell (1, 1) is in the first
    // row a user can edit.
    CGridCtrl grid(3, 2, 1, 0);
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &parent, 200));
    grid.SetItemText(1, 1, "12.5");
    grid.SetFocusCell(1, 1);
    UiQueueIdleAction([&] {
        CKeyPadDlg* pad = app->GetKeyPadDlg();
        ASSERT_NE(pad, nullptr);
        EXPECT_STREQ(pad->GetText(), "12.5");
        pad->InsertChar('8');
        pad->SendMessage(WM_COMMAND, MAKEWPARAM(CKeyPadDlg::IdOk, BN_CLICKED), 0);
    });
    app->ShowKeyPad(&grid, 0, 0);
    EXPECT_STREQ(grid.GetItemText(1, 1), "8");
    // No valid focused cell: no key pad.
    grid.SetFocusCell(-1, -1);
    app->ShowKeyPad(&grid, 0, 0);
    EXPECT_STREQ(grid.GetItemText(1, 1), "8");
}

// ---- coding bar ----

class CodingBarTest : public ShortcutsTest, protected DialogDriving {
protected:
    void SetUp() override
    {
        ShortcutsTest::SetUp();
        host.CreateEx(0, "Static", "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0);
        // The bar belongs to the application, not to the fixture. It is created, sized and shown
        // before Activate, so that the activation finds all of its buttons in place.
        bar = app->GetTopoToolbar1();
        ASSERT_TRUE(bar->Create(&host, CTopoToolbar1::IDD, CBRS_BOTTOM, 0xE821));
        bar->MoveWindow(0, 180, 320, 60);
        bar->ShowWindow(SW_SHOW);
        bar->Activate();
    }
    // Sends the command a click ends in, without the mouse messages before it. A button that turns
    // its own check mark when clicked does not turn here; where the mark matters a test sets it
    // first or clicks with UiClickCenter.
    void Click(UINT id) { bar->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The minimised bar shown in place of the coding bar, with the frame's
    // mode four options as given.
    bool ShowMinimised(CTopoToolbar2& mini, int instrument, int viewControls)
    {
        if (!mini.Create(&host, CTopoToolbar2::IDD, CBRS_BOTTOM, 0xE822))
            return false;
        mini.MoveWindow(0, 220, 320, 20);
        mini.ShowWindow(SW_SHOW);
        CMainFrame* frame = app->GetMainFrame();
        frame->SetMiniInstrumentBar(instrument);
        frame->SetMiniViewControls(viewControls);
        frame->ShowTopoToolbar2(1);
        mini.Activate();
        bar->ShowWindow(SW_HIDE);
        return true;
    }
    CString Caption(UINT id)
    {
        CString text;
        bar->GetButton(id)->GetWindowText(text);
        return text;
    }
    CWnd host;
    CTopoToolbar1* bar = nullptr;
};

// Line and arc exclude each other: the arc toggle takes a running line over, moving the mode from
// 2332 to 2334 and clearing the line's check mark. Pressing the active toggle again ends the mode
// and brings the first caption back. The buttons show their texts in angle brackets, the current
// description is kept without them.
TEST_F(CodingBarTest, ToggleStartsAndEndsTheLine)
{
    EXPECT_STREQ(Caption(CTopoToolbar1::IdLineButton), "<No Line>");
    EXPECT_STREQ(Caption(CTopoToolbar1::IdDescriptionButton), "<No Desc>");
    EXPECT_STREQ(app->GetCurrentDescription(), "No Desc");
    Click(CTopoToolbar1::IdLineToggle);
    EXPECT_EQ(app->GetLineMode(), 2332);
    EXPECT_TRUE(bar->GetButton(CTopoToolbar1::IdLineToggle)->GetCheck());
    EXPECT_STREQ(Caption(CTopoToolbar1::IdLineButton), "<Start Line>");
    UiPumpUntilIdle();
    Render(*bar, "codingbar_line_on.png");
    Click(CTopoToolbar1::IdArcToggle);
    EXPECT_EQ(app->GetLineMode(), 2334);
    EXPECT_FALSE(bar->GetButton(CTopoToolbar1::IdLineToggle)->GetCheck());
    Click(CTopoToolbar1::IdArcToggle);
    EXPECT_EQ(app->GetLineMode(), 0);
    EXPECT_STREQ(Caption(CTopoToolbar1::IdLineButton), "<No Line>");
    // One blank is no description either.
    bar->SetDescription(" ");
    EXPECT_STREQ(app->GetCurrentDescription(), "No Desc");
}

TEST_F(CodingBarTest, ALeftPointIdBoxGivesTheNextFreeAcceptedId)
{
    CPointDatabase points;
    app->SetPointDatabase(&points);
    for (const char* id : { "A9", "A10", "999" })
        points.AddPoint(std::make_unique<CCgPoint>(CString(id)));
    app->GetSetupManager()->SetNextPointIdText("5", 0);
    struct Case {
        int alphanumeric;
        const char* typed;
        const char* shown;
    };
    // The rows build on each other, since a refused or empty ID puts back the one before: C3 is
    // refused while IDs are numeric and the box shows the 1000 that the row above found after the
    // used 999. The last row types 36 digits, of which 32 are kept.
    const Case cases[] = {
        { 1, "A9", "A11" }, // A9 and A10 are used
        { 1, "B7", "B7" },
        { 0, "999", "1000" },
        { 0, "C3", "1000" }, // refused: the ID before stays
        { 0, "", "1000" },
        { 0, "123456789012345678901234567890123456", "12345678901234567890123456789012" },
    };
    for (const Case& c : cases) {
        app->SetAlphanumericIds(c.alphanumeric);
        Type(*bar, bar->GetPointIdBox(), c.typed, CTopoToolbar1::IdPointId);
        CString shown;
        bar->GetPointIdBox().GetWindowText(shown);
        EXPECT_STREQ(shown, c.shown) << c.typed;
    }
    // The points live on this function's stack, so the application must let go of them before they
    // are destroyed.
    app->SetPointDatabase(nullptr);
}

// Two buttons whose effect lies outside the bar: minimising changes the frame's tool-bar mode to
// 4, and the user button runs the function that the key map holds for it.
TEST_F(CodingBarTest, MinimiseAndUserButtonReachTheFrameAndTheShortcuts)
{
    Click(CTopoToolbar1::IdMinimise);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 4);
    app->GetMainFrame()->ShowTopoToolbar2(0);
    app->GetKeyMap()->SetUserButtonFunction(1);
    // Clears the last command, so that the 2587 below can come from the click alone. It is the
    // command Return gives with this instrument type, because function 1 is the same function.
    Bar()->RunCommand(0);
    app->SetInstrumentType(2);
    Click(CTopoToolbar1::IdUserButton);
    EXPECT_EQ(Bar()->GetLastCommand(), 2587u);
}

// The starting options 1 and 0 differ, so a bar that mixed its two buttons up would show it in the
// check marks before anything is pressed.
TEST_F(CodingBarTest, TheMinimisedBarRestoresAndSwitchesTheModeFourOptions)
{
    CTopoToolbar2 mini;
    ASSERT_TRUE(ShowMinimised(mini, 1, 0));
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_TRUE(mini.GetButton(CTopoToolbar2::IdInstrument)->GetCheck());
    EXPECT_FALSE(mini.GetButton(CTopoToolbar2::IdViewControls)->GetCheck());
    UiPumpUntilIdle();
    Render(mini, "codingbar_minimised.png");
    // The command below is sent without a mouse click, so the button has not turned by itself. The
    // test sets the check mark first, as a click would, and the handler then reads the new state.
    mini.GetButton(CTopoToolbar2::IdViewControls)->SetCheck(TRUE);
    mini.SendMessage(WM_COMMAND, MAKEWPARAM(CTopoToolbar2::IdViewControls, BN_CLICKED), 0);
    EXPECT_EQ(frame->GetMiniViewControls(), 1);
    mini.SendMessage(WM_COMMAND, MAKEWPARAM(CTopoToolbar2::IdRestore, BN_CLICKED), 0);
    EXPECT_EQ(frame->GetToolbarMode(), 3);
}

// The minimised bar's two check box buttons clicked as a user clicks them:
// each turns and the frame follows it.
TEST_F(CodingBarTest, TheMinimisedBarsCheckButtonsTurnAndSwitchTheOptions)
{
    CTopoToolbar2 mini;
    ASSERT_TRUE(ShowMinimised(mini, 0, 0));
    CMainFrame* frame = app->GetMainFrame();
    UiPumpUntilIdle();
    // Pairs each button with a function that reads the option it controls from the frame, so the
    // loop below can compare the two sides: the mark on the button and the value in the frame.
    const struct {
        UINT id;
        std::function<int()> option;
    } cases[] = {
        { CTopoToolbar2::IdViewControls, [frame] { return frame->GetMiniViewControls(); } },
        { CTopoToolbar2::IdInstrument, [frame] { return frame->GetMiniInstrumentBar(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CToolButton* button = mini.GetButton(c.id);
        // Both options start at 0, so the first click must switch on and the second off. Turning
        // twice per click, once by the button and once by the handler, would leave the mark where
        // it was and fail on the first pass.
        for (int on : { 1, 0 }) {
            UiClickCenter(button->GetSafeHwnd());
            UiPumpUntilIdle();
            EXPECT_EQ(button->GetCheck() ? 1 : 0, on);
            EXPECT_EQ(c.option(), on);
        }
    }
}

// IsReady joins a stored flag with the existence of the bar's window. Destroying the window turns
// the answer to 0 while the flag stays at 1, so nobody has to reset the flag when the bar goes
// away.
TEST_F(CodingBarTest, ReadyOnlyOnceTheBarHasItsWindow)
{
    app->SetReady(1);
    EXPECT_EQ(app->IsReady(), 1);
    bar->DestroyWindow();
    EXPECT_EQ(app->IsReady(), 0);
    EXPECT_EQ(app->GetReadyFlag(), 1);
}

// ---- Units and Scale ----

class UnitsDialogTest : public ShortcutsTest {
protected:
    void SetUp() override
    {
        ShortcutsTest::SetUp();
        units = app->GetUnitsSettings();
    }
    // Points into the application's settings. In its calls the argument 0 means the open project
    // and 1 the defaults for new projects; a test that confuses them would check values the dialog
    // never meant to change.
    CUnitsSettings* units = nullptr;
};

// In an open project the unit itself is locked and only its format can change: code 2 becomes 3,
// the same foot shown in fractions, whose precision is fixed at 16. The typed 0.9996xyz is read as
// far as the number goes, so the trailing letters do not cause a refusal.
TEST_F(UnitsDialogTest, ProjectModeKeepsTheUnitAndChangesItsFormat)
{
    units->SetDistanceUnits(2, 0);
    UseLayout(false, true);
    CUnitSettingsDlg dialog;
    UiQueueIdleAction([&] {
        EXPECT_FALSE(dialog.GetList(CUnitSettingsDlg::IdDistanceUnit).IsWindowEnabled());
        EXPECT_EQ(dialog.GetList(CUnitSettingsDlg::IdDistanceUnit).GetSelectedValue(), 2);
        Render(dialog, "units_landscape.png");
        CValueCombo& format = dialog.GetList(CUnitSettingsDlg::IdDistanceFormat);
        // Selecting an entry from code sends no notification to the dialog, so the test sends the
        // change message itself. Without it the working unit would stay at 2.
        format.SetCurSel(1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CUnitSettingsDlg::IdDistanceFormat, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(format.GetSafeHwnd()));
        EXPECT_EQ(dialog.GetDistanceUnit(), 3);
        EXPECT_FALSE(dialog.GetList(CUnitSettingsDlg::IdDistancePrecision).IsWindowEnabled());
        EXPECT_EQ(dialog.GetList(CUnitSettingsDlg::IdDistancePrecision).GetSelectedValue(), 16);
        dialog.GetScaleEdit().SetWindowText("0.9996xyz");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    EXPECT_EQ(units->GetLengthUnit(0), 3);
    EXPECT_DOUBLE_EQ(app->GetJobSettings()->scale_factor, 0.9996);
}

// Fractional feet and back: the decimals chosen for decimal feet return.
TEST_F(UnitsDialogTest, FractionalFeetAndBackKeepTheChosenDecimals)
{
    units->SetDistanceUnits(2, 0);
    units->SetDistancePrecision(3, 0);
    UseLayout(false, true);
    CUnitSettingsDlg dialog;
    UiQueueIdleAction([&] {
        CValueCombo& format = dialog.GetList(CUnitSettingsDlg::IdDistanceFormat);
        // Goes to fractional feet and back within one dialog. The first change puts the fixed 16
        // into the precision list; the second must bring the 3 decimals back and not leave 16 or a
        // default there.
        for (int unit : { 3, 2 }) {
            format.SelectValue(unit, 1);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CUnitSettingsDlg::IdDistanceFormat, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(format.GetSafeHwnd()));
        }
        EXPECT_EQ(dialog.GetList(CUnitSettingsDlg::IdDistancePrecision).GetSelectedValue(), 3);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    EXPECT_EQ(units->GetLengthUnit(0), 2);
    EXPECT_EQ(units->GetDistancePrecision(0), 3);
}

// The raw file must be open before the dialog closes, because OK adds the mode record to it. The
// record then carries the new unit and the typed factor with six decimals: 1.0002 is written as
// SF1.000200.
TEST_F(UnitsDialogTest, OkInProjectModeWritesTheModeRecord)
{
    const CString path = PathJoin(CString(root.c_str()), "units.raw");
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(path, 1));
    units->SetDistanceUnits(2, 0);
    UseLayout(false, true);
    CUnitSettingsDlg dialog;
    UiQueueIdleAction([&] {
        CValueCombo& format = dialog.GetList(CUnitSettingsDlg::IdDistanceFormat);
        format.SelectValue(3, 1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CUnitSettingsDlg::IdDistanceFormat, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(format.GetSafeHwnd()));
        dialog.GetScaleEdit().SetWindowText("1.0002");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    // International feet and inches are the raw file's unit 0.
    EXPECT_NE(ReadBytes(std::string(path)).find("MO,AD0,UN0,SF1.000200,EC0"), std::string::npos);
}

// A new project made from an existing raw file ("Copy Existing Raw File",
// points generated) has the units, scale factor and curvature switch of the
// file's last mode record, in which its points were computed: Units and
// Scale opens on them, not on the defaults, and OK keeps them. A raw file
// without a mode record opens on the defaults.
TEST_F(UnitsDialogTest, ANewProjectFromAnExistingRawFileStartsFromItsLastModeRecord)
{
    struct Case {
        const char* name;
        const char* records;
        int length, angle;
        double scale;
        int curvature;
    };
    // The second file has two mode records that differ in unit, scale, curvature and angle. Only
    // the later one gives US survey feet, 0.99962, 1 and gons, so taking the first record, or
    // mixing the two, fails at least one of the checks.
    const Case cases[] = {
        { "no mode record", "--a note\r\n", CUnitsSettings::kUnitMetre, CUnitsSettings::kUnitDegMinSec, 1.0, 0 },
        { "US survey feet, gons, curvature on",
            "MO,AD0,UN1,SF1.000000,EC0,EO0.0,AU0\r\nMO,AD0,UN2,SF0.999620,EC1,EO0.0,AU1\r\n",
            CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitGons, 0.99962, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults, and the project as a new one starts.
        units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 1);
        units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 1);
        units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
        units->SetAngleUnit(CUnitsSettings::kUnitDegMinSec, 0);
        app->SetDefaultScale(1.0);
        app->GetInstrument()->SetDefaultCorrections(0);
        const CString path = PathJoin(CString(root.c_str()), "copied.raw");
        WriteBytes(std::string(path), c.records);
        ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(path, CRawFile::kModeRecompute));
        UseLayout(false, true);
        CUnitSettingsDlg dialog;
        UiQueueIdleAction([&] {
            EXPECT_TRUE(dialog.GetList(CUnitSettingsDlg::IdDistanceUnit).IsWindowEnabled());
            EXPECT_EQ(dialog.GetList(CUnitSettingsDlg::IdDistanceUnit).GetSelectedValue(), c.length);
            EXPECT_EQ(dialog.GetList(CUnitSettingsDlg::IdAngleUnit).GetSelectedValue(), c.angle);
            EXPECT_EQ(dialog.IsDlgButtonChecked(CUnitSettingsDlg::IdCorrections), static_cast<UINT>(c.curvature));
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(dialog.RunModal(1), IDOK);
        EXPECT_EQ(units->GetLengthUnit(0), c.length);
        // The stored angle code includes the display format, so it is reduced to its base unit
        // before the comparison.
        EXPECT_EQ(CUnitsSettings::GetBaseAngleUnit(units->GetAngleUnit(0)), c.angle);
        EXPECT_NEAR(app->GetJobSettings()->scale_factor, c.scale, 1e-9);
        EXPECT_EQ(app->GetInstrument()->GetEarthCurvature(), c.curvature);
        // The next round writes a new file under the same name, so the file is closed first.
        app->GetRawFile()->Close();
    }
}

// None of the four texts contains a digit, though "-" and "." begin the way a number may. The
// refusal has to keep the dialog open, so the user can correct the text, and leave the project's
// factor of 1.25 alone.
TEST_F(UnitsDialogTest, AScaleWithoutANumberIsRefusedAndNothingChanges)
{
    for (const char* typed : { "abc", "", "-", "." }) {
        app->GetJobSettings()->scale_factor = 1.25;
        UseLayout(false, false);
        CUnitSettingsDlg dialog;
        int stayedOpen = 0;
        UiQueueIdleAction([&] {
            dialog.GetScaleEdit().SetWindowText(typed);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Looked at between the refused OK and the Cancel: the window must still exist and be
            // visible. Had OK been accepted, the modal run would end with IDOK and the factor
            // would no longer be certain.
            stayedOpen = dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible();
            Render(dialog, "units_portrait.png");
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        EXPECT_EQ(dialog.RunModal(0), IDCANCEL) << typed;
        EXPECT_TRUE(stayedOpen) << typed;
        EXPECT_DOUBLE_EQ(app->GetJobSettings()->scale_factor, 1.25) << typed;
    }
}

// The box shows the combined scale factor to six decimals; one from a grid
// computation has more. Tabbed through and closed with OK, untouched, the
// factor keeps every digit (0.99994012345 cut to 0.999940 is 0.0012 ft over
// 10 000 ft in every reduction).
TEST_F(UnitsDialogTest, OkOnAnUntouchedScaleKeepsTheFactorsDigits)
{
    // The second factor is the sharper one: 1.0000004 is shown as 1.000000, so reading the box
    // back would turn it into exactly 1 and drop the reduction altogether.
    for (double factor : { 0.99994012345, 1.0000004 }) {
        SCOPED_TRACE(factor);
        app->GetJobSettings()->scale_factor = factor;
        CUnitSettingsDlg dialog;
        UiQueueIdleAction([&] {
            // Moves the focus into the box and out again, letting the messages run after each
            // move, so that whatever the box does on losing the focus has happened before OK.
            dialog.GetScaleEdit().SetFocus();
            UiPumpUntilIdle();
            dialog.GetList(CUnitSettingsDlg::IdDirection).SetFocus();
            UiPumpUntilIdle();
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(dialog.RunModal(0), IDOK);
        EXPECT_DOUBLE_EQ(app->GetJobSettings()->scale_factor, factor);
    }
}

// For a new project the button in the Cancel position saves the defaults instead of cancelling. It
// carries the same IDCANCEL, so code that treats this identifier as the end of the dialog would be
// wrong in this mode.
TEST_F(UnitsDialogTest, NewProjectModeSavesDefaultsInTheCancelPosition)
{
    UseLayout(true, true);
    CUnitSettingsDlg dialog;
    UiQueueIdleAction([&] {
        CValueCombo& angle = dialog.GetList(CUnitSettingsDlg::IdAngleUnit);
        angle.SelectValue(11, 1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CUnitSettingsDlg::IdAngleUnit, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(angle.GetSafeHwnd()));
        // Angle unit 11 brings its own number of decimals, 7, and has no choice of format, so the
        // format list is disabled.
        EXPECT_EQ(dialog.GetAngleDecimals(), 7);
        EXPECT_FALSE(dialog.GetList(CUnitSettingsDlg::IdAngleFormat).IsWindowEnabled());
        Render(dialog, "units_new_project.png");
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_NE(dialog.GetSafeHwnd(), nullptr); // Save As Default keeps it open
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.RunModal(1), IDOK);
    // Argument 1 reads the defaults, which the save button has changed; the settings file below
    // shows that they were also written at once.
    EXPECT_EQ(units->GetAngleUnit(1), 11);
    EXPECT_NE(ReadBytes(SettingsPath()).find("DefaultAngleUnit=11"), std::string::npos);
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_NE(std::string(boxes->boxes.back().text).find("Default settings have been saved"), std::string::npos);
}

// ---- Options ----

class OptionsDialogTest : public ShortcutsTest {
protected:
    // Opens the dialog modeless in a mode and lets it paint.
    COptionsDlg* Open(int mode)
    {
        app->ShowOptions(mode);
        UiPumpUntilIdle();
        return dynamic_cast<COptionsDlg*>(CWnd::FromHandle(::GetActiveWindow()));
    }
    COptionsDlg* dialog = nullptr;
};

// Mode 0 builds the whole tree, modes 1 to 3 one category each. The layout of the tree window is
// checked in both the desktop and the hand-held form, because it is computed from the dialog's
// size.
TEST_F(OptionsDialogTest, EveryCategoryIsBuiltInModeZeroAndOneInTheOthers)
{
    for (bool desktop : { true, false }) {
        UseLayout(desktop, true);
        COptionsDlg options;
        UiQueueIdleAction([&] {
            for (int id : { 28872, 28891, 28907, 28910, 28918, 28923, 28929, 28952, 28972, -1 })
                EXPECT_NE(options.GetItem(id), nullptr) << id;
            options.GetTree().ExpandAll();
            options.GetTree().Repaint();
            UiPumpUntilIdle();
            Render(options, desktop ? "options_desktop.png" : "options_handheld.png");
            // The tree takes the whole free rectangle between the caption
            // strip and the buttons; its lowest 50 pixels are its
            // description pane.
            CRect client, tree, ok;
            options.GetClientRect(&client);
            options.GetTree().GetWindowRect(&tree);
            options.ScreenToClient(&tree);
            options.GetButton1()->GetWindowRect(&ok);
            options.ScreenToClient(&ok);
            // The caption strip takes 20 pixels and one more separates it from the tree. Below, 32
            // pixels for the buttons and 2 for the gap are left free, and the width leaves one
            // pixel on each side. The tree must end above the top of the OK button.
            EXPECT_EQ(tree.top, 20 + 1);
            EXPECT_EQ(tree.bottom, client.bottom - 32 - 2);
            EXPECT_LE(tree.bottom, ok.top);
            EXPECT_EQ(tree.Width(), client.Width() - 2);
            options.EndDialog(IDCANCEL);
        });
        options.RunModal(0);
    }
    for (int mode : { 1, 2, 3 }) {
        COptionsDlg options;
        UiQueueIdleAction([&] {
            // Indexed by the mode; the leading 0 only fills the place of mode 0, which this loop
            // does not visit. The comparison works both ways: the mode's own category must be
            // there, and the other identifiers in the list must be missing.
            const int only[] = { 0, 28929, 28952, 28972 };
            for (int id : { 28872, 28929, 28952, 28972, -1 })
                EXPECT_EQ(options.GetItem(id) != nullptr, id == only[mode]) << mode << " " << id;
            if (mode == 1)
                Render(options, "options_staking.png");
            options.EndDialog(IDCANCEL);
        });
        options.RunModal(mode);
    }
}

// The tree works from the keyboard: it opens with a row marked and the keys
// on it; the space bar opens a category and turns a check box over, the
// arrows walk the rows, and Escape still cancels the dialog.
TEST_F(OptionsDialogTest, TheTreeWorksFromTheKeyboard)
{
    for (bool desktop : { true, false }) {
        SCOPED_TRACE(desktop ? "desktop" : "hand-held");
        UseLayout(desktop, true);
        COptionsDlg options;
        CSettingsTreeItem* first = nullptr;
        CSettingsTreeCheck* check = nullptr;
        int state = -1;
        // The steps are queued before RunModal and run inside it. A key press takes effect only
        // after the step that sent it has returned, so each step ends with its key and the next
        // one checks the result.
        RunSteps({ [&] {
                      CSettingsTree& tree = options.GetTree();
                      first = tree.GetFocusedItem();
                      ASSERT_NE(first, nullptr);
                      EXPECT_TRUE(first->IsCategory());
                      EXPECT_TRUE(first->IsSelected());
                      EXPECT_EQ(::GetFocus(), tree.GetListWindow().GetSafeHwnd());
                      EXPECT_FALSE(first->IsExpanded());
                      UiKeyPress(VK_SPACE);
                  },
            [&] {
                ASSERT_TRUE(first->IsExpanded());
                // Down to the category's first check box row.
                int downs = 0;
                // The walk starts only after the category has opened, since it follows displayed
                // rows. It counts the rows up to and including the first check box, and that count
                // is the number of Down presses that moves the mark from the category onto it.
                for (CSettingsTreeItem* row = first->GetNextDisplayed(); row != nullptr && row->GetParent() == first;
                     row = row->GetNextDisplayed()) {
                    ++downs;
                    if ((check = dynamic_cast<CSettingsTreeCheck*>(row)) != nullptr)
                        break;
                }
                ASSERT_NE(check, nullptr);
                for (int i = 0; i < downs; ++i)
                    UiKeyPress(VK_DOWN);
            },
            [&] {
                ASSERT_EQ(options.GetTree().GetFocusedItem(), check);
                state = check->GetCheckState();
                UiKeyPress(VK_SPACE);
            },
            [&] {
                // Compared with the state noted one step earlier, so the test does not depend on
                // how the option was set at the start. The focus must still be inside the dialog,
                // otherwise the Escape that follows would not reach it.
                EXPECT_NE(check->GetCheckState(), state);
                EXPECT_TRUE(::IsChild(options.GetSafeHwnd(), ::GetFocus()));
                UiKeyPress(VK_ESCAPE);
            } });
        EXPECT_EQ(options.RunModal(0), IDCANCEL);
    }
}

// The mouse wheel over the tree scrolls it, whether the list or one of the
// dialog's buttons has the focus; the row under the pointer is then the row
// drawn there, and the wheel back returns to the top.
TEST_F(OptionsDialogTest, TheWheelOverTheTreeScrollsIt)
{
    for (bool desktop : { true, false }) {
        SCOPED_TRACE(desktop ? "desktop" : "hand-held");
        UseLayout(desktop, true);
        COptionsDlg options;
        // Filled in by the steps and checked after the dialog has closed. The offsets start at -1,
        // which fails the comparisons below if a step never ran.
        struct Seen {
            int afterDown = -1;
            int afterButtonDown = -1;
            int afterUp = -1;
            bool focusKept = false;
        } seen;
        // Gives the middle of the list in screen coordinates, as the wheel position is passed on.
        // It is computed anew for each turn of the wheel.
        auto centre = [&options](POINT* at) {
            CRect list;
            options.GetTree().GetListWindow().GetWindowRect(&list);
            at->x = list.CenterPoint().x;
            at->y = list.CenterPoint().y;
        };
        RunSteps({ [&] {
                      options.GetTree().ExpandAll();
                      ASSERT_EQ(options.GetTree().GetScrollOffset(), 0);
                      POINT at;
                      centre(&at);
                      UiWheel(nullptr, at.x, at.y, -WHEEL_DELTA);
                  },
            [&] {
                seen.afterDown = options.GetTree().GetScrollOffset();
                // With the focus on a button the wheel must still reach the list under the
                // pointer, so the offset grows a second time while the button keeps the focus.
                options.GetButton1()->SetFocus();
                POINT at;
                centre(&at);
                UiWheel(nullptr, at.x, at.y, -WHEEL_DELTA);
            },
            [&] {
                seen.afterButtonDown = options.GetTree().GetScrollOffset();
                seen.focusKept = ::GetFocus() == options.GetButton1()->GetSafeHwnd();
                options.GetTree().GetListWindow().SetFocus();
                POINT at;
                centre(&at);
                // Four notches up against two down: the tree has to stop at the top and must not
                // reach a negative offset. The scroll bar's position is compared with the offset
                // as well, because the two are kept separately.
                UiWheel(nullptr, at.x, at.y, 4 * WHEEL_DELTA);
            },
            [&] {
                seen.afterUp = options.GetTree().GetScrollOffset();
                CSettingsTreeList& list = options.GetTree().GetListWindow();
                SCROLLINFO info {};
                info.cbSize = sizeof info;
                info.fMask = SIF_POS;
                list.GetScrollInfo(SB_VERT, &info);
                EXPECT_EQ(info.nPos, seen.afterUp);
                UiKeyPress(VK_ESCAPE);
            } });
        EXPECT_EQ(options.RunModal(0), IDCANCEL);
        EXPECT_GT(seen.afterDown, 0);
        EXPECT_GT(seen.afterButtonDown, seen.afterDown);
        EXPECT_TRUE(seen.focusKept);
        EXPECT_EQ(seen.afterUp, 0);
    }
}

// Where an item's editor window lies on the tree's list window, and whether
// that is the row as drawn now: the row's top is its place in the rows less
// the scroll offset, the editor lies in its value column, and the list's hit
// test finds the item under the editor's middle.
testing::AssertionResult EditorOnItsRow(CSettingsTree& tree, CSettingsTreeItem* item)
{
    // An editable item is a tree row and a window at the same time, so the cast across finds the
    // window. It gives null for an item that has no window of its own.
    auto* editor = dynamic_cast<CWnd*>(item);
    if (editor == nullptr || editor->GetSafeHwnd() == nullptr)
        return testing::AssertionFailure() << "no editor window";
    if (!editor->IsWindowVisible() || ::GetFocus() != editor->GetSafeHwnd())
        return testing::AssertionFailure() << "the editor is not open";
    CRect placed;
    editor->GetWindowRect(&placed);
    tree.GetListWindow().ScreenToClient(&placed);
    // GetLocation counts from the first row of the tree, not from the visible top. A row at 240
    // with the tree scrolled by 60 is drawn at 180, and the editor's top must be at the same
    // place.
    const int rowTop = item->GetLocation().y - tree.GetScrollOffset();
    if (placed.top != rowTop || placed.left <= tree.GetColumn())
        return testing::AssertionFailure() << "editor at (" << placed.left << ", " << placed.top << "), row top "
                                           << rowTop << ", column " << tree.GetColumn();
    int code = 0;
    if (tree.GetListWindow().HitTest(placed.CenterPoint(), &code) != item)
        return testing::AssertionFailure() << "another row is drawn under the editor";
    // What is on the screen there is the editor as it paints itself now,
    // not what was there before it moved.
    CRect inside;
    editor->GetClientRect(&inside);
    auto picture = [&editor, &inside] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < inside.Height(); ++y)
            for (int x = 0; x < inside.Width(); ++x)
                pixels.push_back(UiRenderedPixel(editor->GetSafeHwnd(), x, y));
        return pixels;
    };
    // Reads the pixels as they stand, asks for a full repaint and reads them again over the same
    // area. A difference means that moving the editor left old pixels behind although its position
    // is right.
    const std::vector<COLORREF> shown = picture();
    editor->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (shown != picture())
        return testing::AssertionFailure() << "the editor's place shows an old picture";
    return testing::AssertionSuccess();
}

// An open editor goes with its row when the tree scrolls under it: turned
// by the wheel (the editor stays open with the focus) down and back, for a
// text and a list editor; and when Tab opens the editor of a row below the
// shown ones, the tree scrolls it into view with its editor on it.
TEST_F(OptionsDialogTest, AnOpenEditorStaysOnItsRowWhenTheTreeScrolls)
{
    for (bool desktop : { true, false }) {
        UseLayout(desktop, true);
        for (int id : { 28886, 28880 }) { // Map Resolution (text), Map Colour (list)
            SCOPED_TRACE(testing::Message() << (desktop ? "desktop " : "hand-held ") << id);
            COptionsDlg options;
            CSettingsTreeItem* item = nullptr;
            // One notch down in the second step and one up in the third bring the offset back to
            // 0, so the editor is checked at the start, while moved and after its return.
            auto wheel = [&options](int delta) {
                CRect list;
                options.GetTree().GetListWindow().GetWindowRect(&list);
                UiWheel(nullptr, list.CenterPoint().x, list.CenterPoint().y, delta);
            };
            RunSteps({ [&] {
                          options.GetTree().ExpandAll();
                          item = options.GetItem(id);
                          ASSERT_NE(item, nullptr);
                          // Rows are reachable only after ExpandAll, and the click has to fall
                          // into the value column, 8 pixels from its left edge, to open the editor
                          // rather than just mark the row.
                          const CRect value = item->GetValueRect();
                          UiClick(options.GetTree().GetListWindow().GetSafeHwnd(), value.left + 8,
                              value.CenterPoint().y);
                      },
                [&] {
                    ASSERT_TRUE(EditorOnItsRow(options.GetTree(), item));
                    wheel(-WHEEL_DELTA);
                },
                [&] {
                    EXPECT_GT(options.GetTree().GetScrollOffset(), 0);
                    EXPECT_TRUE(EditorOnItsRow(options.GetTree(), item));
                    wheel(WHEEL_DELTA);
                },
                [&] {
                    EXPECT_EQ(options.GetTree().GetScrollOffset(), 0);
                    EXPECT_TRUE(EditorOnItsRow(options.GetTree(), item));
                    options.EndDialog(IDCANCEL);
                } });
            options.RunModal(0);
        }
        SCOPED_TRACE(desktop ? "desktop, Tab" : "hand-held, Tab");
        COptionsDlg options;
        CSettingsTreeItem* below = nullptr;
        RunSteps({ [&] {
                      CSettingsTree& tree = options.GetTree();
                      tree.ExpandAll();
                      CRect client;
                      tree.GetListWindow().GetClientRect(&client);
                      // The first editable row not wholly shown, after a row
                      // that is not a category (Tab from a category leaves
                      // the tree).
                      CSettingsTreeItem* before = nullptr;
                      for (CSettingsTreeItem* row = tree.GetFirstDisplayed(); row != nullptr;
                           row = row->GetNextDisplayed()) {
                          // Looks for a row that ends below the list window: with a client height
                          // of 200, a row at 190 with a height of 20 ends at 210 and counts. The
                          // row before it must not be a category, and the row itself must have an
                          // editor. The comparison holds because the tree has not been scrolled
                          // yet.
                          if (row->GetLocation().y + row->GetHeight() > client.bottom && before != nullptr
                              && !before->IsCategory() && !row->IsCategory() && !row->IsReadOnly()
                              && dynamic_cast<CWnd*>(row) != nullptr) {
                              below = row;
                              break;
                          }
                          before = row;
                      }
                      ASSERT_NE(below, nullptr);
                      // Marks the row before the hidden one and presses Tab, so it is the tree's
                      // own handling that must scroll the next row into view, open its editor and
                      // place it there.
                      tree.FocusItem(before);
                      UiKeyPress(VK_TAB);
                  },
            [&] {
                EXPECT_GT(options.GetTree().GetScrollOffset(), 0);
                EXPECT_EQ(options.GetTree().GetFocusedItem(), below);
                EXPECT_TRUE(EditorOnItsRow(options.GetTree(), below));
                options.EndDialog(IDCANCEL);
            } });
        options.RunModal(0);
    }
}

// Escape closes what is open, one thing at a time: an open list closes on
// the entry it had and its editor with it, an open editor closes on the
// value it had (a typed text is put back); the dialog stays open until an
// Escape on the tree itself cancels it. Enter on an open list takes the
// highlighted entry and never presses OK.
TEST_F(OptionsDialogTest, EscapeClosesTheOpenEditorBeforeTheDialog)
{
    // The arrow that moves an open list to another entry.
    auto towardsAnother = [](CComboBox* list) { return list->GetCurSel() + 1 < list->GetCount() ? VK_DOWN : VK_UP; };
    struct Case {
        const char* name;
        int item;
        std::function<void(CSettingsTreeItem*)> keys; // with the editor open
    };
    // Four states in which one Escape must close the editor and keep the dialog. The moved list
    // and the typed 999 also carry an unconfirmed change, which has to be undone; the other two
    // show that closing alone changes nothing.
    const Case cases[] = {
        { "list editor", 28896, [](CSettingsTreeItem*) {} }, // Extended Edit Boxes
        { "open list, moved", 28896,
            [&](CSettingsTreeItem* item) {
                UiKeyPress(VK_F4);
                UiKeyPress(towardsAnother(dynamic_cast<CSettingsTreeCombo*>(item)));
            } },
        { "text editor, typed", 28886, [](CSettingsTreeItem*) { UiTypeText("999"); } }, // Map Resolution
        { "check box", 28873, [](CSettingsTreeItem*) {} }, // Monochrome Optimized
    };
    for (bool desktop : { true, false }) {
        UseLayout(desktop, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (desktop ? "desktop " : "hand-held ") << c.name);
            COptionsDlg options;
            CSettingsTreeItem* item = nullptr;
            // Reads the value of any of the three kinds of item as one number, so a single
            // comparison before and after the Escape serves them all. The text item is the last
            // resort and is used without a check, so the table may hold only these kinds.
            auto shown = [&options](CSettingsTreeItem* row) {
                if (auto* combo = dynamic_cast<CSettingsTreeCombo*>(row))
                    return static_cast<int>(combo->GetSelectedValue());
                if (auto* check = dynamic_cast<CSettingsTreeCheck*>(row))
                    return check->GetCheckState();
                return dynamic_cast<CSettingsTreeEdit*>(row)->GetInt();
            };
            int before = -1;
            bool openAfterFirst = false;
            RunSteps({ [&] {
                          options.GetTree().ExpandAll();
                          item = options.GetItem(c.item);
                          ASSERT_NE(item, nullptr);
                          before = shown(item);
                          // Enter on the marked row opens its editor.
                          options.GetTree().FocusItem(item);
                          UiKeyPress(VK_RETURN);
                      },
                [&] {
                    // Enter has opened the editor and given it the focus, for the check box as
                    // well. Only now may the keys of the case be sent, because earlier they would
                    // go to the tree's list.
                    ASSERT_EQ(::GetFocus(), dynamic_cast<CWnd*>(item)->GetSafeHwnd());
                    c.keys(item);
                },
                [&] { UiKeyPress(VK_ESCAPE); },
                [&] {
                    // After the first Escape the dialog is still there, the editor is hidden, the
                    // list has the focus and the old value is back. With the focus on the list the
                    // second Escape then cancels the dialog.
                    openAfterFirst = options.GetSafeHwnd() != nullptr && options.IsWindowVisible();
                    ASSERT_TRUE(openAfterFirst);
                    EXPECT_FALSE(dynamic_cast<CWnd*>(item)->IsWindowVisible());
                    EXPECT_EQ(::GetFocus(), options.GetTree().GetListWindow().GetSafeHwnd());
                    EXPECT_EQ(shown(item), before);
                    UiKeyPress(VK_ESCAPE);
                } });
            EXPECT_EQ(options.RunModal(0), IDCANCEL);
            EXPECT_TRUE(openAfterFirst);
            // Lets the messages left over from the closed dialog run out, so that they do not
            // reach the next one.
            UiPumpUntilIdle();
        }
        SCOPED_TRACE(desktop ? "desktop, Enter" : "hand-held, Enter");
        COptionsDlg options;
        CSettingsTreeCombo* list = nullptr;
        int before = -1;
        UINT arrow = 0;
        bool openAfterEnter = false;
        RunSteps({ [&] {
                      options.GetTree().ExpandAll();
                      list = dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28896));
                      ASSERT_NE(list, nullptr);
                      before = list->GetCurSel();
                      arrow = towardsAnother(list);
                      options.GetTree().FocusItem(list);
                      UiKeyPress(VK_RETURN);
                  },
            [&] {
                // The list is opened, moved by one entry and confirmed. Enter is also the key of
                // the default button, so it must end at the list: the dialog stays open and the
                // selection has moved by exactly one in the direction of the arrow.
                UiKeyPress(VK_F4);
                UiKeyPress(arrow);
                UiKeyPress(VK_RETURN);
            },
            [&] {
                openAfterEnter = options.GetSafeHwnd() != nullptr && options.IsWindowVisible();
                ASSERT_TRUE(openAfterEnter);
                EXPECT_FALSE(list->GetDroppedState());
                EXPECT_EQ(list->GetCurSel(), arrow == VK_DOWN ? before + 1 : before - 1);
                EXPECT_FALSE(list->IsWindowVisible());
                UiKeyPress(VK_ESCAPE);
            } });
        EXPECT_EQ(options.RunModal(0), IDCANCEL);
        EXPECT_TRUE(openAfterEnter);
        UiPumpUntilIdle();
    }
}

// OK checks all values before it takes any. Each round changes a second, valid option next to the
// bad one; if the dialog took values over as it went, the prompt setting would change from 1 to 0
// before the refusal.
TEST_F(OptionsDialogTest, ARefusedValueLeavesEveryOptionAsItWas)
{
    app->SetPromptNewDesc(1);
    struct Case {
        int item;
        const char* text;
    };
    // Besides empty and unreadable texts the table has some that a number reader may accept but
    // that are no usable value: "nan", "inf" and "1e999", which is beyond the range of a double.
    // The first row's 100 is a valid number and wrong only against the maximum of 50 set below.
    const Case cases[] = {
        { 28925, "100" }, // minimum above the maximum below
        { 28930, "" }, // unset tolerance
        { 28930, "abc" }, // unreadable tolerance
        { 28948, "nan" },
        { 28949, "1e999" },
        { 29000, "inf" },
        { 29000, "" },
        { 28886, "0" }, // map resolution out of range
        { 28922, "-1" },
    };
    for (const Case& c : cases) {
        // Both the recorded boxes and the file content are taken anew for each round, so a message
        // or a write from an earlier row cannot hide a missing one or be blamed on this one.
        boxes->boxes.clear();
        const std::string before = ReadBytes(SettingsPath());
        COptionsDlg options;
        bool refused = false;
        UiQueueIdleAction([&] {
            dynamic_cast<CSettingsTreeCheck*>(options.GetItem(28928))->SetCheckState(0); // New Description Prompt
            if (c.item == 28925)
                dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28926))->SetWindowText("50");
            dynamic_cast<CSettingsTreeEdit*>(options.GetItem(c.item))->SetWindowText(c.text);
            options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // The dialog names the item it stopped at, and it must be the row's own. This catches
            // a refusal for some unrelated reason, which the message box alone would not show.
            refused = options.GetRefusedItem() == options.GetItem(c.item);
            options.EndDialog(IDCANCEL);
        });
        options.RunModal(0);
        EXPECT_TRUE(refused) << c.item << " " << c.text;
        EXPECT_FALSE(boxes->boxes.empty()) << c.item << " " << c.text;
        EXPECT_EQ(app->GetPromptNewDesc(), 1) << c.item << " " << c.text;
        EXPECT_EQ(ReadBytes(SettingsPath()), before) << c.item;
    }
}

// Changes several options in one OK and follows each to where it is kept: the application's values
// and the settings file. Switching the tips off is stored as -1 and not as 0.
TEST_F(OptionsDialogTest, OkTakesTheValuesSavesAndNamesARestartOnce)
{
    COptionsDlg options;
    UiQueueIdleAction([&] {
        dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28880))->SelectValue(0); // black map
        dynamic_cast<CSettingsTreeCheck*>(options.GetItem(28873))->SetCheckState(1); // monochrome
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28930))->SetWindowText("0.05");
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28886))->SetWindowText("512");
        dynamic_cast<CSettingsTreeCheck*>(options.GetItem(28908))->SetCheckState(0);
        options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    options.RunModal(0);
    EXPECT_EQ(app->GetWhiteBackground(), 0);
    EXPECT_EQ(app->GetViewRes(), 512);
    EXPECT_EQ(app->GetStartTips(), -1);
    EXPECT_NEAR(app->GetStakeTolerance(), 0.05, 1e-12);
    // Counts the boxes that speak of a restart; each match adds one. More than one option was
    // changed, but the user should read the notice a single time.
    int restartNotices = 0;
    for (const RecordedBox& box : boxes->boxes)
        restartNotices += std::string(box.text).find("must be restarted") != std::string::npos;
    EXPECT_EQ(restartNotices, 1);
    const std::string saved = ReadBytes(SettingsPath());
    EXPECT_NE(saved.find("ViewRes=512"), std::string::npos);
    EXPECT_NE(saved.find("WhiteBackground=NO"), std::string::npos);
    EXPECT_EQ(app->GetMainFrame()->GetPostedCommands().back(), 2589);
}

// Options shows its numbers rounded (the default scale to six decimals, the
// cut and fill slopes to three, the correction timeout to one, the staking
// tolerance to the distance precision): OK on untouched boxes keeps every
// digit of each.
TEST_F(OptionsDialogTest, OkOnUntouchedNumbersKeepsTheirDigits)
{
    app->SetDefaultScale(0.99994012345);
    app->SetCutSlope(1.23456789);
    app->SetFillSlope(2.3456789);
    app->SetGpsCorrectionTimeout(12.345);
    app->SetStakeTolerance(0.0123456789);
    COptionsDlg options;
    // Presses OK without touching a box. If the dialog read its own rounded texts back, the
    // timeout of 12.345 would return as 12.3 and the cut slope of 1.23456789 as 1.235.
    UiQueueIdleAction([&] { options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    EXPECT_EQ(options.RunModal(0), IDOK);
    EXPECT_DOUBLE_EQ(app->GetDefaultScale(), 0.99994012345);
    EXPECT_DOUBLE_EQ(app->GetCutSlope(), 1.23456789);
    EXPECT_DOUBLE_EQ(app->GetFillSlope(), 2.3456789);
    EXPECT_DOUBLE_EQ(app->GetGpsCorrectionTimeout(), 12.345);
    EXPECT_DOUBLE_EQ(app->GetStakeTolerance(), 0.0123456789);
}

// Checks the way through the file: the first application writes on OK, and a second one that
// starts with nothing but the folder reads the values back. A setting that was taken over in
// memory but not written, or written under a name the loader does not know, fails here.
TEST_F(OptionsDialogTest, ValuesTakenOverReadBackFromTheSettingsFile)
{
    app->SetStartTips(7);
    COptionsDlg options;
    UiQueueIdleAction([&] {
        dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28896))->SelectValue(2); // single click
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28922))->SetWindowText("4.5");
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28925))->SetWindowText("10");
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28926))->SetWindowText("5000");
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(28948))->SetWindowText("1.5");
        dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28953))->SelectValue(2);
        dynamic_cast<CSettingsTreeCheck*>(options.GetItem(28975))->SetCheckState(1); // show elevation
        dynamic_cast<CSettingsTreeEdit*>(options.GetItem(29000))->SetWindowText("0.9996");
        options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    options.RunModal(0);
    EXPECT_EQ(app->GetStartTips(), 7); // tips on: they go on where they stopped

    // A separate application object on the same folder, so none of the values can come from the
    // memory of the first.
    RecordingApp reread;
    reread.SetAppDirectory(appFolder.c_str());
    reread.LoadSettings();
    EXPECT_EQ(reread.GetExtendedEditMode(), 2);
    EXPECT_DOUBLE_EQ(reread.GetGpsCorrectionTimeout(), 4.5);
    EXPECT_EQ(reread.GetPointIdRangeMin(), 10);
    EXPECT_EQ(reread.GetPointIdRangeMax(), 5000);
    EXPECT_DOUBLE_EQ(reread.GetCutSlope(), 1.5);
    EXPECT_EQ(reread.GetUnitsSettings()->GetStationFormat(), 2);
    PointLabelSettings labels {};
    reread.GetPointLabelSettings(&labels);
    EXPECT_EQ(labels.showElevation, 1);
    EXPECT_DOUBLE_EQ(reread.GetDefaultScale(), 0.9996);
    EXPECT_EQ(reread.GetStartTips(), 7);
}

TEST_F(OptionsDialogTest, UnitItemsFollowTheWorkingCodes)
{
    // Code 5 is a format of the base unit 4: the unit list shows 4 and the format list 5. The
    // precision is fixed at 16 and read-only, as it is with fractional feet in Units and Scale.
    app->GetUnitsSettings()->SetDistanceUnits(5, 1);
    COptionsDlg options;
    UiQueueIdleAction([&] {
        auto* format = dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28977));
        auto* precision = dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28978));
        EXPECT_EQ(dynamic_cast<CSettingsTreeCombo*>(options.GetItem(29002))->GetSelectedValue(), 4);
        EXPECT_EQ(format->GetSelectedValue(), 5);
        EXPECT_EQ(precision->GetSelectedValue(), 16);
        EXPECT_TRUE(precision->IsReadOnly());
        auto* angle = dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28979));
        angle->SelectValue(11);
        // The test reports the new value itself after selecting it from code. The dialog then
        // updates its working unit and hides the angle item that does not apply to unit 11.
        options.OnValueCommitted(angle);
        EXPECT_EQ(options.GetWorkingAngleUnit(), 11);
        EXPECT_TRUE(options.GetItem(28980)->IsHidden());
        // Alphanumeric IDs make the range read-only.
        auto* alpha = dynamic_cast<CSettingsTreeCheck*>(options.GetItem(28924));
        alpha->SetCheckState(1);
        // Builds the message the tree sends when an item has changed and gives it to the dialog,
        // with the tree as sender and the check box as the item. The dialog answers by making the
        // range items read-only.
        NMSETTINGSTREE notice {};
        notice.hdr.hwndFrom = options.GetTree().GetSafeHwnd();
        notice.hdr.idFrom = COptionsDlg::IdTree;
        notice.hdr.code = static_cast<UINT>(STN_ITEMCHANGED);
        notice.item = alpha;
        options.SendMessage(WM_NOTIFY, COptionsDlg::IdTree, reinterpret_cast<LPARAM>(&notice));
        EXPECT_TRUE(options.GetItem(28925)->IsReadOnly());
        options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    options.RunModal(0);
    // The angle unit comes from the working code; the length unit was never touched and must keep
    // code 5 through OK instead of falling back to its base unit 4.
    EXPECT_EQ(app->GetUnitsSettings()->GetAngleUnit(1), 11);
    EXPECT_EQ(app->GetUnitsSettings()->GetLengthUnit(1), 5);
}

// The stored reference mode 1 is not among the three entries offered for this instrument, so the
// list has no selection and reports CB_ERR. OK must treat that as no choice and keep the stored 1,
// not store the error value.
TEST_F(OptionsDialogTest, GnssInstrumentsOfferNoInstrumentOrientationAndNothingIsPassedUnselected)
{
    app->SetInstrumentType(4);
    app->SetStakeRefMode(1);
    COptionsDlg options;
    UiQueueIdleAction([&] {
        auto* orientation = dynamic_cast<CSettingsTreeCombo*>(options.GetItem(28931));
        EXPECT_EQ(orientation->GetCount(), 3);
        EXPECT_EQ(orientation->GetSelectedValue(), CB_ERR);
        EXPECT_TRUE(options.GetItem(28937)->IsHidden());
        options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    options.RunModal(1);
    EXPECT_EQ(app->GetStakeRefMode(), 1);
    EXPECT_EQ(app->GetMainFrame()->GetStakeBar()->GetLastApply(), 1);
}

// ---- view controls ----

class ViewControlsTest : public ShortcutsTest {
protected:
    // Must run first in each test, since it creates the control bar. The layout is set before the
    // window is made because the desktop and the hand-held use different dialog templates, and
    // Setup comes last, when the window has its size.
    void Make(bool desktop)
    {
        UseLayout(desktop, true);
        host.CreateEx(0, "Static", "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, desktop ? 800 : 320, 240), nullptr, 0);
        controls = std::make_unique<CViewControlDlg>();
        ASSERT_TRUE(controls->Create(&host,
            desktop ? CViewControlDlg::IDD_DESKTOP : CViewControlDlg::IDD_HANDHELD, CBRS_TOP, 0xE823));
        controls->MoveWindow(0, 0, desktop ? 800 : 320, 34);
        controls->ShowWindow(SW_SHOW);
        controls->Setup();
    }
    // A child window counts as visible only while its parents are shown as well, which is why the
    // host window is created visible.
    bool Visible(UINT id) { return controls->GetButton(id)->IsWindowVisible() != FALSE; }
    void Click(UINT id) { controls->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    CWnd host;
    // Declared after the host, so it is destroyed first, while its parent window still exists.
    std::unique_ptr<CViewControlDlg> controls;
};

// The buttons of both pages share the same places, so exactly the buttons of the current page may
// show: Extents on page 0, 3D and Layers on page 1. Leaving one of the other page visible would
// cover its neighbour.
TEST_F(ViewControlsTest, HandHeldPagesShareSixPlaces)
{
    Make(false);
    UiPumpUntilIdle();
    Render(*controls, "viewcontrols_handheld_page0.png");
    EXPECT_TRUE(Visible(CViewControlDlg::IdExtents));
    EXPECT_FALSE(Visible(CViewControlDlg::Id3D));
    Click(CViewControlDlg::IdMore);
    EXPECT_EQ(controls->GetPage(), 1);
    EXPECT_FALSE(Visible(CViewControlDlg::IdExtents));
    EXPECT_TRUE(Visible(CViewControlDlg::Id3D));
    EXPECT_TRUE(Visible(CViewControlDlg::IdLayers));
    UiPumpUntilIdle();
    Render(*controls, "viewcontrols_handheld_page1.png");
    // The 3D button opens and closes the 3D control bar.
    Click(CViewControlDlg::Id3D);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 13);
    Click(CViewControlDlg::Id3D);
    EXPECT_EQ(app->GetMainFrame()->GetToolbarMode(), 3);
}

TEST_F(ViewControlsTest, MouseModesToggleAndEscapeEndsThem)
{
    Make(true);
    UiPumpUntilIdle();
    Render(*controls, "viewcontrols_desktop.png");
    EXPECT_FALSE(Visible(CViewControlDlg::IdMore));
    Click(CViewControlDlg::IdMore); // no pages on the desktop
    EXPECT_TRUE(Visible(CViewControlDlg::IdExtents));
    // Pressing the active mode again returns to 0, while pressing another switches over directly:
    // from zoom (1) to zoom window (2) and on to pan (6). The check marks must follow, so that two
    // modes never look active together.
    Click(CViewControlDlg::IdZoom);
    EXPECT_EQ(controls->GetMouseMode(), 1);
    Click(CViewControlDlg::IdZoom);
    EXPECT_EQ(controls->GetMouseMode(), 0);
    Click(CViewControlDlg::IdZoom);
    Click(CViewControlDlg::IdZoomWindow);
    EXPECT_EQ(controls->GetMouseMode(), 2);
    EXPECT_FALSE(controls->GetButton(CViewControlDlg::IdZoom)->GetCheck());
    EXPECT_TRUE(controls->GetButton(CViewControlDlg::IdZoomWindow)->GetCheck());
    Click(CViewControlDlg::IdPan);
    EXPECT_EQ(controls->GetMouseMode(), 6);
    // Built by hand and passed straight to PreTranslateMessage, where the bar handles Escape
    // before the ordinary key handling. The same message is used again below for the orbit.
    MSG escape {};
    escape.hwnd = controls->GetSafeHwnd();
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    EXPECT_TRUE(controls->PreTranslateMessage(&escape));
    EXPECT_EQ(controls->GetMouseMode(), 0);
    // The desktop 3D button orbits and gives the orbit up again.
    Click(CViewControlDlg::Id3D);
    EXPECT_EQ(controls->GetMouseMode(), 12);
    EXPECT_EQ(controls->IsView3D(), 1);
    EXPECT_TRUE(controls->PreTranslateMessage(&escape)); // Escape leaves the orbit alone
    EXPECT_EQ(controls->GetMouseMode(), 12);
    Click(CViewControlDlg::Id3D);
    EXPECT_EQ(controls->GetMouseMode(), 0);
    EXPECT_EQ(controls->IsView3D(), 0);
}

// The menu lists its entries by number, and entry 2 is there only while the instrument tool bar
// shows. The numbers of the others do not move when it is missing, so RunHelpEntry can rely on
// them.
TEST_F(ViewControlsTest, ToolbarHelpOffersTheSideBarOnlyWhileItShows)
{
    Make(false);
    EXPECT_EQ(controls->HelpMenuEntries(), (std::vector<int> { 1, 3, 4 }));
    app->GetMainFrame()->SetInstrumentToolbarShown(1);
    EXPECT_EQ(controls->HelpMenuEntries(), (std::vector<int> { 1, 2, 3, 4 }));
    struct Case {
        int type, entry, topic;
    };
    // Entry 2 depends on the instrument: type 2 opens topic 1 and type 32 topic 2. Entries 1 and 3
    // lead to the fixed topics 0 and 103 here.
    for (const Case c : { Case { 2, 2, 1 }, Case { 32, 2, 2 }, Case { 2, 1, 0 }, Case { 2, 3, 103 } }) {
        app->SetInstrumentType(c.type);
        controls->RunHelpEntry(c.entry);
        EXPECT_EQ(app->GetMainFrame()->GetLastToolbarHelp(), c.topic) << c.type << " " << c.entry;
    }
}

TEST_F(ViewControlsTest, TheChosenPointBecomesTheCameraTarget)
{
    Make(true);
    MapHarness map;
    map.Open(app.get());
    CCgPoint point(CString("7"));
    point.SetX(5000.0);
    point.SetY(8000.0);
    point.SetZ(20.0);
    // Called directly with the command number and the point, as the point selection would report
    // its choice. It needs the open map, since the camera it moves belongs to the map view.
    CViewControlDlg::PointChosen(2382, &point);
    float px, py, pz, tx, ty, tz, width, height;
    map.view->GetCamera(&px, &py, &pz, &tx, &ty, &tz, &width, &height);
    CNDCModel* model = app->GetMapModel();
    // The camera works in the model's local coordinates, so the point's 5000, 8000 and 20 are
    // converted before the comparison. The camera values are single precision floats, which is why
    // a tolerance of 0.001 is allowed.
    EXPECT_NEAR(tx, model->ToLocalX(5000.0), 1e-3);
    EXPECT_NEAR(ty, model->ToLocalY(8000.0), 1e-3);
    EXPECT_NEAR(tz, model->ToLocalZ(20.0), 1e-3);
    map.Close(app.get());
}

TEST_F(ViewControlsTest, PointLabelsOpenOptionsOnThatCategoryAlone)
{
    Make(false);
    // The point label button is on the second page, so the page is changed before it is pressed.
    // The options then open without blocking, and the test can look at the dialog after the click
    // has returned.
    Click(CViewControlDlg::IdMore);
    Click(CViewControlDlg::IdPointLabels);
    UiPumpUntilIdle();
    auto* options = dynamic_cast<COptionsDlg*>(CWnd::FromHandle(::GetActiveWindow()));
    ASSERT_NE(options, nullptr);
    // Category 3 is the mode that builds the branch 28972 alone; the first branch of the full
    // tree, 28872, must be missing.
    EXPECT_EQ(options->GetCategory(), 3);
    EXPECT_NE(options->GetItem(28972), nullptr);
    EXPECT_EQ(options->GetItem(28872), nullptr);
    Render(*options, "options_point_labels.png");
}

} // namespace kw_shortcuts_and_options_test
using namespace kw_shortcuts_and_options_test;
