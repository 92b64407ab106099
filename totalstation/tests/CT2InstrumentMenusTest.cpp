// The instrument's settings menu and profile editor as the surveyor uses
// them, the information report's alignment, and the tolerance check of
// repeated observations.
#include "T2FakeInstrument.h"
#include "T2PageTestSupport.h"

#include "foundation/SettingsFileCheck.h"
#include "foundation/UnitsSettings.h"
#include "measure/CInstrumentSelectDlg.h"
#include "shell/MenuDlg.h"
#include "totalstation/CT2CfgEDMDlg.h"
#include "totalstation/CT2CfgMiscDlg.h"
#include "totalstation/CT2CfgModelDlg.h"
#include "totalstation/CT2CfgSearchDlg.h"
#include "totalstation/CT2CfgToleranceDlg.h"

#include <sys/stat.h>

namespace kw_ct2_instrument_menus_test {

// Test fixture that drives the modal settings menu from inside. A step queued before the menu is
// opened copies the entry texts, then picks one or closes the menu, so ShowSettingsMenu can return
// and the test can compare what was offered. Tests connect first, open the menu, and then check
// the instrument, the profile, the message boxes or the bytes sent. Because the texts are copied
// before the pick, a returned list shows the state before that pick took effect; its result
// appears in the next opening.
class T2Menus : public T2PageTest {
protected:
    // Opens the settings menu, reads its entries and picks the one whose
    // text is `pick` (none: closes it).
    std::vector<std::string> OpenSettingsMenu(const std::string& pick = "",
        std::function<void()> insidePicked = nullptr)
    {
        std::vector<std::string> entries;
        bool shown = false;
        std::vector<std::function<void()>> steps { [&] {
            // When something other than the settings menu is on top, the step leaves the list
            // empty and `shown` false.
            CMenuDlg* menu = ActiveDialog<CMenuDlg>();
            if (menu == nullptr)
                return;
            shown = true;
            for (int i = 0; i < menu->GetEntryCount(); ++i)
                entries.push_back(std::string(menu->GetEntryText(i)));
            for (int i = 0; i < menu->GetEntryCount(); ++i)
                if (entries[static_cast<size_t>(i)] == pick) {
                    // A picked menu must not also be closed, so the step returns here. With an
                    // empty or unlisted `pick` the loop finds no match and the menu is just
                    // closed, so callers have to check the effect of their pick themselves.
                    menu->PickEntry(i);
                    return;
                }
            Close(*menu);
        } };
        // Runs as the second step, after the pick, when the page opened by that entry is the
        // active dialog.
        if (insidePicked)
            steps.push_back(insidePicked);
        // The steps hold references to the locals above, and they have to be queued first because
        // ShowSettingsMenu returns only once the menu has been dealt with.
        RunSteps(steps);
        t2->ShowSettingsMenu();
        // Overwritten by each call, so it describes the latest opening only.
        menuShown = shown;
        return entries;
    }
    bool menuShown = false;
};

TEST_F(T2Menus, AConnectedManualModelOffersOnlyTheSettingsAndDisconnect)
{
    // Type 3 is the demo type, which connects as "Manual" without opening a port, so no fake
    // device is needed.
    app->SetInstrumentType(3);
    ASSERT_EQ(t2->Connect(), 1);
    EXPECT_EQ(OpenSettingsMenu(),
        (std::vector<std::string> { "EDM Settings", "Tolerance Settings", "Instrument Disconnect" }));
}

// Checks the menu in two ways: against a list built from the model's own capability queries, and,
// for 0x20001, against a literal list. The second check catches a capability query that is itself
// wrong, since menu and built list would then agree with each other. For example, the literal list
// has no laser pointer entry, so HasLaserPointer must be false for that model. An empty literal
// list skips the second check.
TEST_F(T2Menus, TheEntriesFollowWhatTheModelCanDo)
{
    struct Case {
        uint32_t code;
        std::vector<std::string> entries;
    } cases[] = {
        { 0x20001,
            { "Set Guide Light On", "Set ATR On", "Map Auto Center On", "Level Instrument",
                "Rotate Instrument", "Joystick", "Instrument Information", "EDM Settings", "Tolerance Settings",
                "Search Settings", "Instrument Disconnect" } },
        { 0x4000001, {} },
    };
    for (const Case& c : cases) {
        // A failure prints the code in decimal: 131073 is 0x20001 and 67108865 is 0x4000001.
        SCOPED_TRACE(c.code);
        ConnectAs(c.code);
        const std::vector<std::string> entries = OpenSettingsMenu();
        // Every entry the model's commands allow, in the menu's order.
        std::vector<std::string> expected;
        const CT2Instrument& i = *t2;
        if (i.HasGuideLight())
            expected.push_back("Set Guide Light On");
        if (i.HasLaserPointer())
            expected.push_back("Set Laser Pointer On");
        if (i.HasAtr())
            expected.push_back("Set ATR On");
        if (i.CanTrack())
            expected.push_back("Map Auto Center On");
        if (i.HasTiltRead())
            expected.push_back("Level Instrument");
        if (i.CanTurn())
            expected.push_back("Rotate Instrument");
        if (i.IsMotorized())
            expected.push_back("Joystick");
        if (i.HasInstrumentInfo())
            expected.push_back("Instrument Information");
        // These two entries and the final disconnect entry depend on no capability; they are the
        // same three the manual model shows.
        expected.push_back("EDM Settings");
        expected.push_back("Tolerance Settings");
        if (i.CanSearch())
            expected.push_back("Search Settings");
        if (c.code == 0x4000001)
            expected.push_back("Miscellaneous Settings");
        expected.push_back("Instrument Disconnect");
        EXPECT_EQ(entries, expected);
        if (!c.entries.empty()) {
            EXPECT_EQ(entries, c.entries);
        }
        // A connect on a live connection fails, so each model has to be released before the next
        // one is connected.
        t2->Disconnect();
    }
}

// A toggle entry names what picking it will do, not the current state: "Set Guide Light On" is
// offered while the light is off. Each list returned here therefore confirms the pick made in the
// opening before it.
TEST_F(T2Menus, TheToggleEntriesFollowTheState)
{
    ConnectAs(0x20001);
    std::vector<std::string> entries = OpenSettingsMenu("Set Guide Light On");
    EXPECT_EQ(t2->IsGuideLightOn(), 1);
    entries = OpenSettingsMenu("Map Auto Center On");
    EXPECT_EQ(entries[0], "Set Guide Light Off");
    EXPECT_EQ(t2->GetMapAutoCenter(), 1);
    entries = OpenSettingsMenu("Set Guide Light Off");
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Map Auto Center Off"), entries.end());
    EXPECT_EQ(t2->IsGuideLightOn(), 0);
}

TEST_F(T2Menus, GuideLightOnSendsTheProfilesLevel)
{
    FakeSerialDevice fake;
    t2test::AimAt(*t2, fake, 0x20001);
    t2test::AnswerRoboticConnection(fake);
    // The level dialog connecting opens reads the tilt while it is open.
    t2test::AnswerRoboticLevel(fake);
    fake.Answer("\x03", "006\x03");
    // The clock stands still: every wait ends by its answer.
    t2test::StillPastUnanswered still(*t2, fake, {});
    // The robotic reads its tilt: the level dialog it opens on connecting
    // is closed as the crew closes it.
    t2test::CloseLevelDialogOnConnect();
    ASSERT_EQ(t2->Connect(), 1);
    t2->SetStatusPaused(1);
    Profile().EGLLevel = 3;
    const std::string high = t2->GetModel().GuideLightHigh.text;
    // Searching for an empty string succeeds at any valid position, so an empty command would make
    // the checks below pass without anything being sent.
    ASSERT_FALSE(high.empty());
    // Marks the end of the connection traffic, so that the search below accepts the command only
    // if it was sent after this point.
    const size_t before = fake.Received().size();
    OpenSettingsMenu("Set Guide Light On");
    EXPECT_TRUE(fake.WaitForReceived(high, 2000));
    EXPECT_NE(fake.Received().find(high, before), std::string::npos);
    // Besides sending the command, the pick must have changed the remembered state, which the
    // entry text follows.
    EXPECT_EQ(OpenSettingsMenu()[0], "Set Guide Light Off");
}

TEST_F(T2Menus, InstrumentDisconnectAsksNothing)
{
    ConnectAs(0x20001);
    OpenSettingsMenu("Instrument Disconnect");
    EXPECT_EQ(t2->IsConnected(), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(T2Menus, WithoutAConnectionTheButtonOpensTheInstrumentSelection)
{
    bool selectionShown = false;
    // Queued ahead of the call because the selection dialog opens in place of the menu and has to
    // be dismissed from inside. The menu step in OpenSettingsMenu finds no CMenuDlg, which is why
    // menuShown stays false.
    UiQueueIdleAction([&] {
        if (auto* selection = ActiveDialog<CInstrumentSelectDlg>()) {
            selectionShown = true;
            selection->GetButton2()->SendMessage(BM_CLICK);
        }
    });
    OpenSettingsMenu();
    EXPECT_FALSE(menuShown);
    EXPECT_TRUE(selectionShown);
}

TEST_F(T2Menus, PagesOpenFromTheMenuAndTheProfileIsKept)
{
    ConnectAs(0x4000001);
    t2->AddProfile("Field");
    bool edmShown = false;
    OpenSettingsMenu("EDM Settings", [&] {
        if (CT2CfgEDMDlg* page = ActiveDialog<CT2CfgEDMDlg>()) {
            edmShown = true;
            // The page takes thousandths of the unit the profile stores: 4.5 typed here is
            // expected as 0.0045 below.
            Type(*page, CT2CfgEDMDlg::IDC_FORESIGHT, "4.5");
            Close(*page);
        }
    });
    EXPECT_TRUE(edmShown);
    // The page's value reached the profile list.
    ASSERT_NE(t2->GetProfile(t2->GetCurrentProfileIndex()), nullptr);
    EXPECT_DOUBLE_EQ(t2->GetProfile(t2->GetCurrentProfileIndex())->PrismOffsetFS, 0.0045);

    // The settings file was written private and reads back.
    struct stat info {};
    const std::string path = std::string(app->GetSettingsFilePath());
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type bits; 0600 leaves read and write to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A separate instrument loads the file, so the value compared comes from disk and not from the
    // memory of `t2`.
    CT2Instrument reader;
    CSettingsFileCheck check(path.c_str());
    reader.LoadProfiles(check);
    EXPECT_TRUE(check.IsClean()) << check.Text();
    ASSERT_GE(reader.GetProfileCount(), 1);
    EXPECT_DOUBLE_EQ(reader.GetCurrentProfile().PrismOffsetFS, 0.0045);

    // The miscellaneous dialog is made once and kept.
    const void* first = nullptr;
    // The first round records the dialog's address and the second expects the same one. A failed
    // ASSERT inside the lambda leaves only the lambda, not the test.
    for (int round = 0; round < 2; ++round)
        OpenSettingsMenu("Miscellaneous Settings", [&] {
            CT2CfgMiscDlg* dialog = ActiveDialog<CT2CfgMiscDlg>();
            ASSERT_NE(dialog, nullptr);
            if (round == 0)
                first = dialog;
            else
                EXPECT_EQ(first, static_cast<const void*>(dialog));
            Close(*dialog);
        });
}

TEST_F(T2Menus, TheProfileEditorOffersTheFourPagesUntilClosed)
{
    std::vector<std::string> entries;
    std::vector<std::string> opened;
    auto pickAndClose = [&](int index) {
        // `index` is captured by value because the returned step runs after pickAndClose has
        // returned; `entries` is shared by reference, so only the first opening fills it.
        return [&, index] {
            CMenuDlg* menu = ActiveDialog<CMenuDlg>();
            ASSERT_NE(menu, nullptr);
            if (entries.empty())
                for (int i = 0; i < menu->GetEntryCount(); ++i)
                    entries.push_back(std::string(menu->GetEntryText(i)));
            if (index < 0)
                Close(*menu);
            else
                menu->PickEntry(index);
        };
    };
    auto closePage = [&] {
        // Asking for the base class lets one step close whichever page is open and record its
        // caption.
        CXGDialog* page = ActiveDialog<CXGDialog>();
        ASSERT_NE(page, nullptr);
        opened.push_back(std::string(page->GetCaption()));
        Close(*page);
    };
    // Four pairs of pick and close, then -1 to close the menu itself. The editor must bring the
    // menu back after each page, or the next pick finds none.
    RunSteps({ pickAndClose(0), closePage, pickAndClose(1), closePage, pickAndClose(2), closePage, pickAndClose(3),
        closePage, pickAndClose(-1) });
    t2->EditProfile();
    EXPECT_EQ(entries,
        (std::vector<std::string> { "Model and Communication", "EDM Settings", "Tolerance Settings",
            "Search Settings" }));
    EXPECT_EQ(opened,
        (std::vector<std::string> { "Model and Communication", "EDM Settings", "Measurement Tolerance",
            "Search Settings" }));
}

// Empty texts are dropped without leaving a blank line or a trailing line break. The rest are
// padded after their first colon to the longest label: "Model:" has 6 characters and "Serial
// Number:" 14, so 8 spaces follow "Model:". Lines without a colon stay as they are. In "Ver: 2:1"
// only the first colon counts, so its label is 4 long like "S/N:" and neither is padded.
TEST(T2InstrumentInfo, ValuesLineUpAfterTheFirstColons)
{
    struct Case {
        std::vector<const char*> lines;
        const char* joined;
    } cases[] = {
        { { "Model:GPT-9000", "Serial Number:ABC123", "", "", "" },
            "Model:        GPT-9000\r\nSerial Number:ABC123" },
        { { "Model GPT", "S/N:12", "", "Ver: 2:1", "" }, "Model GPT\r\nS/N:12\r\nVer: 2:1" },
        { { "", "Type:A", "", "Battery:80%", "Firmware" }, "Type:   A\r\nBattery:80%\r\nFirmware" },
        { { "", "", "", "", "" }, "" },
        { { "", "No colon here", "", "", "Battery" }, "No colon here\r\nBattery" },
    };
    for (const Case& c : cases) {
        CString texts[5];
        for (size_t i = 0; i < 5; ++i)
            texts[i] = c.lines[i];
        EXPECT_EQ(std::string(CT2Instrument::JoinInstrumentInfo(texts)), c.joined);
    }
}

// The tests set no tolerances; they rely on those the fixture starts with, which the messages give
// as 30" for both angles and 0.010 m for distance.
class T2Tolerance : public T2PageTest { };

TEST_F(T2Tolerance, DifferencesWithinTolerancePassWithoutAQuestion)
{
    // The limits are inclusive and apply to the magnitude: exactly 30 or -30 and 0.01 or -0.01
    // still pass.
    const double cases[][3] = { { 30, 30, 0.01 }, { -30, -30, -0.01 }, { 0, 0, 0 }, { -29.9, 12, 0.0099 } };
    for (const auto& c : cases)
        EXPECT_EQ(t2->CheckTolerance("Multi-Set", c[0], c[1], c[2]), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(T2Tolerance, EveryExceededToleranceIsListedInOrderThenTheQuestion)
{
    boxes.answerYes = false;
    // All three values are over their limits, yet one box lists them together. Answering no
    // returns 0, and answering yes returns 1.
    EXPECT_EQ(t2->CheckTolerance("Multi-Set", -31, 45, 0.02), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Multi-Set");
    EXPECT_EQ(boxes.shown[0].text,
        "Horizontal angle exceeds tolerance (30\").\nVertical angle exceeds tolerance (30\").\n"
        "Distance exceeds tolerance (0.010m).\n\nContinue with saving point?");
    boxes.answerYes = true;
    EXPECT_EQ(t2->CheckTolerance("Multi-Set", 0, 31, 0), 1);
    // The boxes accumulate over the test, so the latest is taken. Only the vertical angle, 31
    // against 30, is listed.
    EXPECT_EQ(boxes.shown.back().text, "Vertical angle exceeds tolerance (30\").\n\nContinue with saving point?");
}

TEST_F(T2Tolerance, TheDistanceIsJudgedInTheProjectUnit)
{
    // With feet, 0.010 m corresponds to about 0.0328 ft, so 0.03 passes and -0.04 does not. Judged
    // as metres, 0.03 would already fail.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    boxes.answerYes = false;
    EXPECT_EQ(t2->CheckTolerance("Multi-Set", 0, 0, 0.03), 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(t2->CheckTolerance("Multi-Set", 0, 0, -0.04), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // rfind with position 0 tests for a prefix, leaving the printed value and unit open.
    EXPECT_EQ(boxes.shown[0].text.rfind("Distance exceeds tolerance (", 0), 0u) << boxes.shown[0].text;
}

} // namespace kw_ct2_instrument_menus_test
using namespace kw_ct2_instrument_menus_test;
