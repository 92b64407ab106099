// The project's coordinate system settings: where they start, what is
// offered, the map orientation question, OK's records, the defaults and
// the mode that cannot be cancelled.
#include "CoordSysDialogFixture.h"

#include "coordsys/CCoordSysSettingsDlg.h"
#include "platform/base/tests/FullDisk.h"
#include "platform/csmap/CsTransform.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <fstream>
#include <memory>

namespace kw_c_coord_sys_settings_dlg_test {

// Runs the project's coordinate system settings dialog against the fixture's application object
// and converter. A test sets the project's systems or the defaults first, queues a lambda, and
// calls RunModal with mode 0 or 1; the lambda acts on the live window and ends the dialog.
// Afterwards the test compares three outcomes: the systems the application now holds, the records
// returned by Written, and the message boxes caught by a recorder. Steps that depend on the effect
// of an earlier click are queued again from inside the lambda, so that the dialog's messages are
// handled in between.
class CoordSysSettingsDlgTest : public CoordSysDialogFixture {
protected:
    // Copies the whole list into strings, so that it can still be examined once the dialog and its
    // combo are gone.
    static std::vector<std::string> Items(CComboBox& combo)
    {
        std::vector<std::string> items;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            items.emplace_back(text);
        }
        return items;
    }

    static std::string Selected(CComboBox& combo)
    {
        CString text;
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return std::string(text);
    }

    // Selects `text` in one of the dialog's combos as the user would.
    static void Choose(CCoordSysSettingsDlg& dialog, CComboBox& combo, const char* text)
    {
        const int item = combo.FindStringExact(-1, text);
        // A failed ASSERT returns from this helper alone; the calling test carries on with the old
        // selection and is reported as failed.
        ASSERT_GE(item, 0) << text;
        combo.SetCurSel(item);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }

    // Opens the converter itself, since a test may need a group name before any dialog has run. It
    // uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    std::string GroupOf(const char* key)
    {
        EXPECT_EQ(converter->Open("Test"), 1);
        char group[101] = {};
        EXPECT_EQ(converter->FindGroupOfSystem(key, group, 0), 1) << key;
        return group;
    }
};

TEST_F(CoordSysSettingsDlgTest, OpensOnTheDefaultsAndOkRecordsTheChoice)
{
    // These two are the defaults for new projects, held apart from the project's own systems,
    // which this test does not set. The default is deliberately an alias, so the test also shows
    // that EPSG:32633 is what gets recorded.
    app->SetDatumHorz("UTM84-33N");
    app->SetDatumVert("egm96_15.gtx");
    const std::string group = GroupOf("UTM84-33N");
    CCoordSysSettingsDlg dialog;
    std::vector<std::string> groups;
    UiQueueIdleAction([&] {
        groups = Items(dialog.GetGroupCombo());
        EXPECT_EQ(Selected(dialog.GetGroupCombo()), group);
        // The alias selects the system it names.
        EXPECT_EQ(Selected(dialog.GetSystemCombo()), "EPSG:32633");
        EXPECT_EQ(Selected(dialog.GetVerticalCombo()), "egm96_15.gtx");
        EXPECT_NE(std::string(dialog.GetInfoText()).find("Datum"), std::string::npos);
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    // The latitude/longitude group is never offered for the project.
    EXPECT_FALSE(groups.empty());
    EXPECT_EQ(std::find(groups.begin(), groups.end(), "Latitude/Longitude"), groups.end());
    EXPECT_EQ(app->GetHorizontalSystem(), CString("EPSG:32633"));
    EXPECT_EQ(app->GetVerticalSystem(), CString("egm96_15.gtx"));
    EXPECT_EQ(converter->GetHorizontalKey(), CString("EPSG:32633"));
    std::string groupText = group;
    // The record's fields are separated by commas, so the expected group name has its commas
    // removed: "A, B" becomes "A B".
    groupText.erase(std::remove(groupText.begin(), groupText.end(), ','), groupText.end());
    // The whole list is compared, which fixes both the number of records and their order: the
    // horizontal system first, then the vertical one, whose name follows GN.
    EXPECT_EQ(Written(),
        (std::vector<std::string> {
            "CS,CO3,ZG" + groupText + ",ZNEPSG:32633,DN",
            "VA,PV3,N 0.0000,E 0.0000,LZ0.0000,SO0.00000,SA0.00000,GNegm96_15.gtx",
        }));
    EXPECT_TRUE(boxes.boxes.empty());
}

// The British National Grid's best datum operation is OSTN15, a grid file:
// where it is installed PROJ uses it; where it is not, choosing the system
// says which grid is missing and the accuracy of the Helmert used instead.
TEST_F(CoordSysSettingsDlgTest, ChoosingASystemWhoseDatumGridIsMissingSaysSo)
{
    app->SetHorizontalSystem("EPSG:27700");
    app->SetVerticalSystem("Ellipsoidal");
    ASSERT_EQ(converter->Open("Test"), 1);
    CsDatumRoute route;
    // Whether the grid is installed depends on the machine. The test therefore asks for the datum
    // route itself and expects either silence or the warning, according to what it finds.
    ASSERT_TRUE(CsDescribeDatumRoute("LL84", "EPSG:27700", &route)) << CsLastError();
    CCoordSysSettingsDlg dialog;
    UiQueueIdleAction([&] { UiClickCenter(dialog.GetButton1()->GetSafeHwnd()); });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    EXPECT_EQ(app->GetHorizontalSystem(), CString("EPSG:27700"));
    if (route.missingGrid.empty()) {
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_TRUE(converter->GetDatumNote().IsEmpty());
        return;
    }
    EXPECT_NE(route.missingGrid.find("OSTN15"), std::string::npos) << route.missingGrid;
    EXPECT_EQ(route.accuracy, 2.0) << route.inUse; // the Helmert of EPSG:1314
    // Accuracy is an error in metres, so the better operation has the smaller number.
    EXPECT_LT(route.betterAccuracy, route.accuracy);
    // One box in all, although the system is both shown at opening and then taken with OK: the
    // warning is not repeated for the same system.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string text(boxes.boxes[0].text);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the sentence.
    EXPECT_EQ(text.rfind("Invalid coordinate system selected. Either the system is not valid for your region or "
                         "supporting files are missing.",
                  0),
        0u)
        << text;
    EXPECT_NE(text.find(route.missingGrid), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + route.inUse + "\" is used in its place, with an accuracy of 2 m."), std::string::npos)
        << text;
}

TEST_F(CoordSysSettingsDlgTest, TheProjectsOwnSystemsWinOverTheDefaults)
{
    app->SetDatumHorz("UTM84-33N");
    app->SetHorizontalSystem("EPSG:2154");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    UiQueueIdleAction([&] {
        EXPECT_EQ(Selected(dialog.GetSystemCombo()), "EPSG:2154");
        EXPECT_EQ(Selected(dialog.GetVerticalCombo()), "Ellipsoidal");
        // Another group shows its first system and its description at once.
        Choose(dialog, dialog.GetGroupCombo(), GroupOf("UTM84-33N").c_str());
        // The key must follow the combo at once, without waiting for OK, because the description
        // below is looked up from it.
        EXPECT_EQ(std::string(dialog.GetSystemKey()), Selected(dialog.GetSystemCombo()));
        EXPECT_EQ(dialog.GetSystemCombo().GetCurSel(), 0);
        EXPECT_EQ(dialog.GetInfoText(), converter->DescribeSystem(dialog.GetSystemKey()));
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.RunModal(0), IDCANCEL);
    // Cancel changes nothing.
    EXPECT_EQ(app->GetHorizontalSystem(), CString("EPSG:2154"));
    // No record is written either, even though another system was on show when the dialog was
    // cancelled.
    EXPECT_TRUE(Written().empty());
}

TEST_F(CoordSysSettingsDlgTest, AProjectSystemOfAGroupNotOfferedFallsBackToTheFirstGroupWhole)
{
    // A latitude/longitude project system: its group is never offered, so
    // the first group shows, and the CS record names that group.
    app->SetHorizontalSystem("LL84");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    std::string shownGroup, shownSystem;
    UiQueueIdleAction([&] {
        EXPECT_EQ(dialog.GetGroupCombo().GetCurSel(), 0);
        shownGroup = Selected(dialog.GetGroupCombo());
        shownSystem = Selected(dialog.GetSystemCombo());
        // The key must have moved to the fallback as well; if it still held LL84, OK would record
        // a system other than the one shown.
        EXPECT_EQ(std::string(dialog.GetSystemKey()), shownSystem);
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    ASSERT_FALSE(shownGroup.empty());
    // Looks the group up from the system, proving that the two shown belong together and are not a
    // new group beside an old system.
    EXPECT_EQ(GroupOf(shownSystem.c_str()), shownGroup);
    shownGroup.erase(std::remove(shownGroup.begin(), shownGroup.end(), ','), shownGroup.end());
    const std::vector<std::string> lines = Written();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "CS,CO3,ZG" + shownGroup + ",ZN" + shownSystem + ",DN");
}

TEST_F(CoordSysSettingsDlgTest, ASouthOrientedSystemAsksToTurnTheMap)
{
    const std::string group = GroupOf("EPSG:2048");
    // One opening of the dialog: the orientation in degrees before it (0 north, 180 south), the
    // button pressed if a question comes, the question expected, and the orientation afterwards.
    struct Case {
        const char* system;
        double before;
        int answer;
        const char* question; // null: none asked
        double after;
    };
    // A question is due only where system and orientation disagree. EPSG:2048 at 0 asks, and goes
    // to 180 on Yes but stays at 0 on No; at 180 it already agrees and nothing is asked. UTM84-33N
    // is the mirror image: it asks at 180 and is silent at 0.
    const Case cases[] = {
        { "EPSG:2048", 0.0, IDNO, "The selected system is south oriented, change the coordinate orientation to south?",
            0.0 },
        { "EPSG:2048", 0.0, IDYES,
            "The selected system is south oriented, change the coordinate orientation to south?", 180.0 },
        { "EPSG:2048", 180.0, IDYES, nullptr, 180.0 },
        { "UTM84-33N", 180.0, IDYES,
            "The selected system is north oriented, change the coordinate orientation to north?", 0.0 },
        { "UTM84-33N", 0.0, IDYES, nullptr, 0.0 },
        // Krovak in its southing and westing form is south-oriented here as
        // on the map's arrow; in its east-north form it is not.
        { "EPSG:5513", 180.0, IDYES, nullptr, 180.0 },
        { "EPSG:5513", 0.0, IDYES,
            "The selected system is south oriented, change the coordinate orientation to south?", 180.0 },
        { "EPSG:5514", 0.0, IDYES, nullptr, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + std::to_string(c.answer));
        // A new recorder for each case starts with no boxes, so the counts below belong to this
        // case alone, and it gives the case's own answer.
        MessageBoxRecorder answers(c.answer);
        app->SetCoordinatesOriented(c.before);
        app->SetHorizontalSystem(c.system);
        app->SetVerticalSystem("Ellipsoidal");
        CCoordSysSettingsDlg dialog;
        std::string shownGroup;
        UiQueueIdleAction([&] {
            shownGroup = Selected(dialog.GetGroupCombo());
            // The question comes while the dialog opens, before this runs. Cancelling afterwards
            // does not undo the answer: the Yes rows still expect the turned orientation.
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.RunModal(0);
        if (c.question == nullptr) {
            EXPECT_TRUE(answers.boxes.empty());
        } else {
            ASSERT_EQ(answers.boxes.size(), 1u);
            EXPECT_EQ(std::string(answers.boxes[0].text), c.question);
            EXPECT_EQ(answers.boxes[0].caption, CString("Coordinate System Settings"));
        }
        EXPECT_EQ(app->GetCoordinatesOriented(), c.after);
        // The group was looked up for EPSG:2048, so it can be compared only in that system's
        // cases.
        if (std::string(c.system) == "EPSG:2048") {
            EXPECT_EQ(shownGroup, group);
        }
    }
}

TEST_F(CoordSysSettingsDlgTest, ModeOneExplainsAndButtonTwoSavesTheDefaults)
{
    app->SetHorizontalSystem("EPSG:2154");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    // Counts the boxes shown before any button is pressed, which separates the opening explanation
    // from the message about saved defaults.
    size_t afterOpen = 0;
    bool stillOpen = false;
    UiQueueIdleAction([&] {
        afterOpen = boxes.boxes.size();
        UiClickCenter(dialog.GetButton2()->GetSafeHwnd());
        // Queued rather than run directly, so that the click on button 2 has been dealt with
        // before the window is looked at; button 1 is then pressed in a further step.
        UiQueueIdleAction([&] {
            stillOpen = dialog.IsWindowVisible() != FALSE;
            UiQueueIdleAction([&] { UiClickCenter(dialog.GetButton1()->GetSafeHwnd()); });
        });
    });
    EXPECT_EQ(dialog.RunModal(1), IDOK);
    EXPECT_TRUE(stillOpen);
    // Checked with ASSERT because the next line indexes the first box.
    ASSERT_EQ(afterOpen, 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text),
        "The desired procedure requires a valid coordinate system to be selected for the region of interest.");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(std::string(boxes.boxes[1].text),
        "Default settings have been saved. These settings will be the defaults for future new projects.");
    // Button 2 stored the systems on show as the defaults; the test never set these values itself.
    EXPECT_EQ(app->GetDatumHorz(), CString("EPSG:2154"));
    EXPECT_EQ(app->GetDatumVert(), CString("Ellipsoidal"));
    // OK records the system and its vertical transformation, as it does in
    // every mode; the defaults saved before it write no record.
    const std::vector<std::string> written = Written();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].rfind("CS,", 0), 0u);
    EXPECT_EQ(written[1].rfind("VA,", 0), 0u);
}

// Escape on an open list closes the list on the entry it had, and saves no
// defaults.
TEST_F(CoordSysSettingsDlgTest, ModeOneEscapeOnAnOpenListOnlyClosesIt)
{
    app->SetHorizontalSystem("EPSG:2154");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    std::string groupBefore;
    std::string groupAfter;
    bool stillOpen = false;
    size_t boxesAfter = 0;
    UiQueueIdleAction([&] {
        CValueCombo& groups = dialog.GetGroupCombo();
        groupBefore = Selected(groups);
        groups.SetFocus();
        // The arrow must have somewhere to go, or an unchanged selection would prove nothing. With
        // 10 groups, index 8 gives 9 < 10 and moves down, while index 9 is the last and moves up.
        const UINT arrow = groups.GetCurSel() + 1 < groups.GetCount() ? VK_DOWN : VK_UP;
        // F4 drops the list, the arrow moves off the original entry, and Escape has to bring that
        // entry back.
        for (UINT key : { VK_F4, arrow, VK_ESCAPE })
            UiKeyPress(key);
        UiQueueIdleAction([&] {
            stillOpen = dialog.IsWindowVisible() != FALSE && !dialog.GetGroupCombo().GetDroppedState();
            groupAfter = Selected(dialog.GetGroupCombo());
            boxesAfter = boxes.boxes.size();
            // This mode is ended with OK, since Escape and Cancel are not expected to close it.
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
        });
    });
    dialog.RunModal(1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(groupAfter, groupBefore);
    // Only the opening explanation: no defaults saved.
    EXPECT_EQ(boxesAfter, 1u);
}

// In the new project's settings button 2 saves the defaults: Escape never
// presses it there (nothing is saved, the dialog stays).
TEST_F(CoordSysSettingsDlgTest, ModeOneEscapeSavesNoDefaults)
{
    app->SetHorizontalSystem("EPSG:2154");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    bool stillOpen = false;
    size_t boxesAfter = 0;
    UiQueueIdleAction([&] {
        dialog.GetGroupCombo().SetFocus();
        UiKeyPress(VK_ESCAPE);
        // The key press is only queued input. Pumping here lets the dialog handle it before the
        // state is read; otherwise the checks would pass without Escape having arrived.
        UiPumpUntilIdle();
        stillOpen = dialog.IsWindowVisible() != FALSE;
        boxesAfter = boxes.boxes.size();
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    dialog.RunModal(1);
    EXPECT_TRUE(stillOpen);
    // The one box is the explanation shown at opening; saving the defaults would have added a
    // second.
    EXPECT_EQ(boxesAfter, 1u);
}

// Arrow keys in the group list pass groups on the way to the one wanted:
// none of the systems shown on the way is asked about; the one chosen is,
// once, when OK takes it.
TEST_F(CoordSysSettingsDlgTest, ArrowsThroughTheGroupsAskOnlyAboutTheChosenSystem)
{
    // The coordinates turned south, kept so at every question: each north
    // system would ask again.
    MessageBoxRecorder answers(IDNO);
    app->SetCoordinatesOriented(180.0);
    app->SetHorizontalSystem("UTM84-33N");
    app->SetVerticalSystem("Ellipsoidal");
    CCoordSysSettingsDlg dialog;
    size_t afterOpen = 0, afterArrows = 0;
    std::string groupBefore, groupAfter;
    UiQueueIdleAction([&] {
        // One question is expected already at opening, because the project's north system meets
        // coordinates turned south. Later counts are measured from here.
        afterOpen = answers.boxes.size();
        CValueCombo& groups = dialog.GetGroupCombo();
        groupBefore = Selected(groups);
        groups.SetFocus();
        // Four steps must fit in the chosen direction. With 10 groups, index 5 gives 9 < 10 and
        // goes down; index 6 gives 10 and goes up.
        const UINT arrow = groups.GetCurSel() + 4 < groups.GetCount() ? VK_DOWN : VK_UP;
        for (int i = 0; i < 4; ++i)
            UiKeyPress(arrow);
        // The count is taken after the arrow keys have been handled and before OK, so a question
        // asked while passing through the groups would show up in it.
        UiQueueIdleAction([&] {
            afterArrows = answers.boxes.size();
            groupAfter = Selected(dialog.GetGroupCombo());
            UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
        });
    });
    EXPECT_EQ(dialog.RunModal(0), IDOK);
    EXPECT_EQ(afterOpen, 1u);
    EXPECT_NE(groupAfter, groupBefore) << "the arrows moved through the groups";
    EXPECT_EQ(afterArrows, afterOpen) << "no question for the groups passed";
    // The chosen system is asked about once at most (not at all when it is
    // south oriented too).
    EXPECT_LE(answers.boxes.size(), afterOpen + 1);
    // Should OK raise a box, it has to be the orientation question and not some other message.
    for (size_t i = afterOpen; i < answers.boxes.size(); ++i)
        EXPECT_NE(std::string(answers.boxes[i].text).find("oriented"), std::string::npos);
}

TEST_F(CoordSysSettingsDlgTest, SaveAsDefaultKeepsModeZeroOpen)
{
    app->SetHorizontalSystem("UTM84-33N");
    app->SetVerticalSystem("egm96_15.gtx");
    CCoordSysSettingsDlg dialog;
    UiQueueIdleAction([&] {
        UiClickCenter(dialog.GetButton3()->GetSafeHwnd());
        UiQueueIdleAction([&] { dialog.SendMessage(WM_COMMAND, IDCANCEL, 0); });
    });
    // The defaults are stored when the button is pressed, so cancelling the dialog afterwards does
    // not take them back, while the project itself gets no record.
    EXPECT_EQ(dialog.RunModal(0), IDCANCEL);
    EXPECT_EQ(app->GetDatumHorz(), CString("EPSG:32633"));
    EXPECT_EQ(app->GetDatumVert(), CString("egm96_15.gtx"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(Written().empty());
}

// Save As Default with the settings file's disk full says why each time it
// is pressed and never that the defaults were saved; with room it saves.
TEST_F(CoordSysSettingsDlgTest, SaveAsDefaultOnAFullDiskSaysWhyAndNotThatItSaved)
{
    app->SetHorizontalSystem("UTM84-33N");
    app->SetVerticalSystem("egm96_15.gtx");
    CCoordSysSettingsDlg dialog;
    // Owns the simulated full disk: it lasts while the pointer holds an object and ends on reset.
    std::unique_ptr<FullDiskOnWrite> full;
    std::vector<std::vector<std::string>> seen;
    // Drops the previous simulation before making another, so two never overlap, and empties the
    // box list so that each snapshot shows the result of a single press.
    auto press = [&](bool diskFull) {
        full.reset();
        if (diskFull)
            full = std::make_unique<FullDiskOnWrite>(1, "Bramcot.ini");
        boxes.boxes.clear();
        UiClickCenter(dialog.GetButton3()->GetSafeHwnd());
    };
    auto texts = [&] {
        std::vector<std::string> shown;
        for (const auto& box : boxes.boxes)
            shown.emplace_back(box.text);
        return shown;
    };
    // Each level presses the button and leaves reading the boxes to the next level, after the
    // click has been handled. The order is full, full, then room, giving three snapshots; the
    // second shows that the failure is reported again and not just the first time.
    UiQueueIdleAction([&] {
        press(true);
        UiQueueIdleAction([&] {
            seen.push_back(texts());
            press(true);
            UiQueueIdleAction([&] {
                seen.push_back(texts());
                press(false);
                UiQueueIdleAction([&] {
                    seen.push_back(texts());
                    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
                });
            });
        });
    });
    EXPECT_EQ(dialog.RunModal(0), IDCANCEL);
    // Ends the simulation even if the third press was never reached, so that it cannot affect what
    // follows.
    full.reset();
    const std::string saved
        = "Default settings have been saved. These settings will be the defaults for future new projects.";
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("press " + std::to_string(i + 1) + " on a full disk");
        ASSERT_EQ(seen[i].size(), 1u);
        EXPECT_NE(seen[i][0].find("could not be written (No space left on device)"), std::string::npos) << seen[i][0];
    }
    // Exactly one message, so the save that succeeds carries no leftover complaint about the disk.
    EXPECT_EQ(seen[2], std::vector<std::string> { saved });
    EXPECT_EQ(app->GetDatumHorz(), CString("EPSG:32633"));
}

TEST_F(CoordSysSettingsDlgTest, ARejectedGeoidIsRecordedOnlyWhenTheUserAgrees)
{
    // A geoid file the library cannot read is still offered by name.
    std::ofstream(mapping + "/broken.gtx") << "not a grid";
    // The same steps run once with each answer; the recorder's reply to the question is the only
    // difference.
    for (int answer : { IDNO, IDYES }) {
        MessageBoxRecorder answers(answer);
        app->SetHorizontalSystem("UTM84-33N");
        app->SetVerticalSystem("Ellipsoidal");
        CCoordSysSettingsDlg dialog;
        bool openAfterNo = false;
        UiQueueIdleAction([&] {
            Choose(dialog, dialog.GetVerticalCombo(), "broken.gtx");
            UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
            // After No the dialog is still open and this cancels it. After Yes the click on OK has
            // already decided the result, which is why openAfterNo is examined only in the No
            // case.
            UiQueueIdleAction([&] {
                openAfterNo = dialog.IsWindowVisible() != FALSE;
                dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
        });
        const int result = dialog.RunModal(0);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_NE(answers.boxes[0].style & MB_YESNO, 0u);
        const std::string question(answers.boxes[0].text);
        // The question must carry the converter's own reason for rejecting the geoid, so the user
        // knows what is being agreed to.
        EXPECT_NE(question.find(std::string(converter->GetLastMessage())), std::string::npos) << question;
        EXPECT_NE(question.find("Use this coordinate system anyway?"), std::string::npos);
        if (answer == IDNO) {
            EXPECT_TRUE(openAfterNo);
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(app->GetVerticalSystem(), CString("Ellipsoidal"));
            // The converter had tried the broken geoid; after No it must be back on the project's
            // vertical system, in step with the application.
            EXPECT_EQ(converter->GetVerticalName(), CString("Ellipsoidal"));
            EXPECT_TRUE(Written().empty());
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(app->GetVerticalSystem(), CString("broken.gtx"));
            ASSERT_EQ(Written().size(), 2u);
            // "GNbroken.gtx" has 12 characters, so this compares the end of the record and leaves
            // its other fields out of the test.
            EXPECT_EQ(Written()[1].substr(Written()[1].size() - 12), "GNbroken.gtx");
        }
    }
}

TEST_F(CoordSysSettingsDlgTest, WithoutTheDictionaryTheDialogCloses)
{
    std::filesystem::remove(mapping + "/Coordsys");
    CsDictionary::Clear();
    CCoordSysSettingsDlg dialog;
    // Nothing is queued to close the dialog: RunModal has to return by itself when the dictionary
    // cannot be opened.
    EXPECT_EQ(dialog.RunModal(0), IDCANCEL);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text), "Unable to open coordinate system files.");
}

TEST_F(CoordSysSettingsDlgTest, WritesPicturesOfEachScreen)
{
    app->SetHorizontalSystem("UTM84-33N");
    app->SetVerticalSystem("egm96_15.gtx");
    ForEachScreen("coordsys_settings", [&](const std::string& file) {
        CCoordSysSettingsDlg dialog;
        bool rendered = false;
        // Declared outside the lambda because the control exists only while the dialog runs; the
        // sizes are checked after it has closed.
        CRect info, client;
        UiQueueIdleAction([&] {
            rendered = Render(dialog, file);
            dialog.GetDlgItem(CCoordSysSettingsDlg::IdInfo)->GetWindowRect(&info);
            dialog.ScreenToClient(&info);
            dialog.GetClientRect(&client);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        dialog.RunModal(0);
        EXPECT_TRUE(rendered);
        // Nothing runs off the dialog.
        EXPECT_LE(info.right, client.right);
        // A minimum height catches a layout that fits the dialog's width only by squeezing the
        // description to almost nothing.
        EXPECT_GT(info.Height(), 20);
    });
}

} // namespace kw_c_coord_sys_settings_dlg_test
using namespace kw_c_coord_sys_settings_dlg_test;
