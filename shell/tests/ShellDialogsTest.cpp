// The small dialogs and services of the application: administrator mode,
// the tip of the day, the layout chooser, the results viewer, the wait
// dialog, the free-memory check and the code lists.
#include "StartupFixture.h"

#include "platform/win/WinLayer.h"
#include "shell/AdminDlg.h"
#include "shell/DlgPromptInput.h"
#include "shell/DlgResults.h"
#include "shell/MessageDlg.h"
#include "shell/SplashDlg.h"
#include "shell/TipDlg.h"
#include "ui/ToolButton.h"
#include "ui/WaitDlg.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

namespace kw_shell_dialogs_test {

using ShellDialogsTest = ShellWindowTest;

// ---- administrator mode ----

TEST_F(ShellDialogsTest, AdministratorModeStartsOffAndAsks)
{
    // The argument decides whether the user is told: 0 asks silently, 1 shows the box below. The
    // answer is the same 0 either way while the mode is off.
    EXPECT_EQ(app->RequireAdministrator(0), 0);
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(app->RequireAdministrator(1), 0);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].text, "Administrator privileges are required to access the function.");
    EXPECT_STREQ(boxes->boxes[0].caption, "Kestrelwick");
    struct Case {
        const char* typed;
        int mode;
    };
    // The cases run in order on one application, and the answer is the mode after the attempt, not
    // whether the word matched. A word one letter short and one a letter too long both leave it
    // off, the full word in mixed case turns it on, and the wrong word after that does not turn it
    // off again.
    for (const Case c : { Case { "dorva", 0 }, Case { "DORVATX", 0 }, Case { "DorVat", 1 }, Case { "wrong", 1 } })
        EXPECT_EQ(app->UnlockAdministrator(c.typed), c.mode) << c.typed;
    boxes->boxes.clear();
    // With the mode on, the same call that warned before now passes without a box.
    EXPECT_EQ(app->RequireAdministrator(1), 1);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ShellDialogsTest, LockWordComesFromTheSettings)
{
    WriteBytes(SettingsPath(), "[SETTINGS]\r\nAdministratorLockWord=Kestrel9\r\n");
    app->LoadSettings();
    // A word given in the settings replaces the built-in one, which no longer opens the mode.
    EXPECT_EQ(app->UnlockAdministrator("dorvat"), 0);
    // The word from the file is compared without regard to case as well: "Kestrel9" is matched by
    // "KESTREL9".
    EXPECT_EQ(app->UnlockAdministrator("KESTREL9"), 1);
    // The word stays in the file through a rewrite and is never added.
    app->SaveSettings();
    EXPECT_NE(ReadBytes(SettingsPath()).find("AdministratorLockWord=Kestrel9"), std::string::npos);
}

TEST_F(ShellDialogsTest, TypingTheLockWordEnablesTheModeAtItsLastLetter)
{
    CAdminDlg dialog;
    int shownDisabled = 0;
    int passwordEnabledBefore = 0;
    // Queued before DoModal, which does not return until the dialog ends; the action runs inside
    // its message loop. The further actions are nested so that each runs after the typing before
    // it has been handled.
    UiQueueIdleAction([&] {
        EXPECT_EQ(std::string(dialog.GetModeText()), "Disabled");
        // Kept in a variable because the box is disabled by the time the dialog closes.
        passwordEnabledBefore = dialog.GetDlgItem(CAdminDlg::IdPassword)->IsWindowEnabled();
        EXPECT_FALSE(dialog.GetDlgItem(CAdminDlg::IdOptions)->IsWindowEnabled());
        Render(dialog, "admin_disabled.png");
        ++shownDisabled;
        // Typed text goes to the window that has the focus, so the password box must get it first.
        dialog.GetDlgItem(CAdminDlg::IdPassword)->SetFocus();
        UiTypeText("DORVA");
        UiQueueIdleAction([&] {
            // All letters but the last have been typed, and the mode must still be off.
            EXPECT_EQ(std::string(dialog.GetModeText()), "Disabled");
            UiTypeText("T");
            UiQueueIdleAction([&] {
                // No button has been pressed: the last letter alone switches the mode, locks the
                // password box and frees the options.
                EXPECT_EQ(std::string(dialog.GetModeText()), "Enabled");
                EXPECT_FALSE(dialog.GetDlgItem(CAdminDlg::IdPassword)->IsWindowEnabled());
                EXPECT_TRUE(dialog.GetDlgItem(CAdminDlg::IdOptions)->IsWindowEnabled());
                Render(dialog, "admin_enabled.png");
                // Ends the modal loop; without it DoModal would not return.
                dialog.EndDialog(IDCANCEL);
            });
        });
    });
    dialog.DoModal();
    EXPECT_EQ(shownDisabled, 1);
    EXPECT_TRUE(passwordEnabledBefore);
    // The mode belongs to the application and not to the dialog, so it stays on although the
    // dialog was closed with IDCANCEL.
    EXPECT_EQ(app->RequireAdministrator(0), 1);
}

// ---- tip of the day ----

TEST(TipSplit, TipsAreSplitAtTheMark)
{
    // SplitTips is called without a dialog object, so these cases need neither a window nor the
    // fixture.
    struct Case {
        const char* text;
        std::vector<std::string> tips;
    };
    // Empty pieces are dropped, so "A~B~~C" gives three tips and "~~" none. Line breaks at the
    // start of a tip are removed, while those inside it stay, as between "First line" and
    // "second".
    const Case cases[] = {
        { "A~B~~C", { "A", "B", "C" } },
        { "\r\nFirst line\r\nsecond~\nNext", { "First line\r\nsecond", "Next" } },
        { "~~", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const CString& tip : CTipDlg::SplitTips(c.text))
            got.emplace_back(tip);
        EXPECT_EQ(got, c.tips) << c.text;
    }
}

TEST_F(ShellDialogsTest, TipNumberWrapsAndAdvancesOnContinue)
{
    ::mkdir((appFolder + "/Help").c_str(), 0755);
    // The file name is written in another case than the StartTips.txt used further down, and must
    // be found all the same.
    WriteBytes(appFolder + "/Help/starttips.TXT", "First tip~Second tip~Third tip");
    // Number 5 lies beyond the three tips, so the first one is shown and the number set to 1. It
    // is not taken modulo 3, which would give 2.
    app->SetStartTips(5);
    CTipDlg tips;
    std::string shown;
    std::string afterNext;
    UiQueueIdleAction([&] {
        shown = std::string(tips.GetShownTip());
        EXPECT_EQ(app->GetStartTips(), 1);
        // "Show Next Tip" cancels nothing: it carries no Cancel cross.
        ASSERT_NE(tips.GetButton2(), nullptr);
        EXPECT_EQ(tips.GetButton2()->GetIconId(), 0u);
        Render(tips, "tip_of_the_day.png");
        // This dialog uses IDCANCEL to move on to the next tip and stays open. SendMessage returns
        // after the command has been handled, so the new tip can be read on the next line.
        tips.SendMessage(WM_COMMAND, IDCANCEL, 0); // "Show Next Tip"
        afterNext = std::string(tips.GetShownTip());
        tips.SendMessage(WM_COMMAND, IDOK, 0); // "Continue"
    });
    // The folder is passed with a closing slash here and without one further down; both forms must
    // lead to the file.
    EXPECT_EQ(tips.Run((appFolder + "/Help/").c_str()), IDOK);
    EXPECT_EQ(shown, "First tip");
    EXPECT_EQ(afterNext, "Second tip");
    // Tip 2 was on show when Continue was pressed, so the stored number is 3, the one to begin
    // with next time.
    EXPECT_EQ(app->GetStartTips(), 3);
    // The new number is already in the file although the test never calls SaveSettings: the
    // dialog's run sees to that.
    EXPECT_NE(ReadBytes(SettingsPath()).find("StartTips=3\r\n"), std::string::npos);
}

TEST_F(ShellDialogsTest, TickedTipsStopAndNoTipsShowNothing)
{
    ::mkdir((appFolder + "/Help").c_str(), 0755);
    WriteBytes(appFolder + "/Help/StartTips.txt", "Only tip");
    CTipDlg tips;
    UiQueueIdleAction([&] {
        // CheckDlgButton sets the tick without telling the dialog, so the click notification that
        // a real press would send follows by hand.
        tips.CheckDlgButton(CTipDlg::IdDontShow, BST_CHECKED);
        tips.SendMessage(WM_COMMAND, MAKEWPARAM(CTipDlg::IdDontShow, BN_CLICKED),
            reinterpret_cast<LPARAM>(tips.GetDlgItem(CTipDlg::IdDontShow)->GetSafeHwnd()));
        tips.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(tips.Run((appFolder + "/Help").c_str()), IDOK);
    // Closing with the tick set stores -1, which the first case below shows to mean that no tip
    // comes up.
    EXPECT_EQ(app->GetStartTips(), -1);

    struct Case {
        const char* name;
        int startTips;
        const char* file; // null: no file
    };
    // Either the stored number (-1 or 0) or the lack of any tip text is enough to keep the dialog
    // away.
    const Case cases[] = {
        { "tips off", -1, "A~B" },
        { "tips 0", 0, "A~B" },
        { "no file", 1, nullptr },
        { "empty file", 1, "" },
    };
    for (const Case& c : cases) {
        ::unlink((appFolder + "/Help/StartTips.txt").c_str());
        // The file of the previous case has just been removed, so a null here leaves the folder
        // without one.
        if (c.file != nullptr)
            WriteBytes(appFolder + "/Help/StartTips.txt", c.file);
        app->SetStartTips(c.startTips);
        CTipDlg none;
        // Run answers 0 without making a window, which is why no idle action is queued to close
        // one.
        EXPECT_EQ(none.Run((appFolder + "/Help").c_str()), 0) << c.name;
        EXPECT_EQ(none.GetSafeHwnd(), nullptr);
    }
}

// ---- layout chooser ----

TEST_F(ShellDialogsTest, ChooserShowsFourLayoutsAndAnswersTheOnePressed)
{
    CSplashDlg chooser;
    UiQueueIdleAction([&] {
        CString title;
        chooser.GetWindowText(title);
        EXPECT_EQ(std::string(title), "Kestrelwick 4.3.2.0");
        CString label;
        // The buttons are reached by the layout numbers themselves, the same kind of number that
        // other tests here pass to SetLayout.
        chooser.GetDlgItem(1947)->GetWindowText(label);
        EXPECT_EQ(std::string(label), "Run Kestrelwick Desktop");
        chooser.GetDlgItem(1816)->GetWindowText(label);
        EXPECT_EQ(std::string(label), "DEMO Kestrelwick Data Collector (Archer)");
        for (int id : { 1947, 1814, 1816, 1151 })
            EXPECT_TRUE(chooser.GetDlgItem(id)->IsWindowVisible()) << id;
        // These two buttons exist in the dialog and are hidden; GetDlgItem must still find them
        // for the call to work.
        for (int id : { 1815, 1817 })
            EXPECT_FALSE(chooser.GetDlgItem(id)->IsWindowVisible()) << id;
        Render(chooser, "layout_chooser.png");
        UiClickCenter(chooser.GetDlgItem(1151)->GetSafeHwnd());
    });
    // The ID of the pressed button is the answer of the dialog, so the caller gets the layout
    // number without any translation.
    EXPECT_EQ(chooser.DoModal(), 1151);
}

// ---- results viewer ----

TEST_F(ShellDialogsTest, CogoHistoryOfAProjectWithoutOneIsEmptyAndMade)
{
    // The closing slash matters: the file name is joined directly to this text below.
    const std::string project = root + "/Job1/";
    ::mkdir(project.c_str(), 0755);
    app->SetProjectFolder(project.c_str());
    std::string caption;
    // Starts with a text the viewer would not give, so that an empty answer proves the viewer was
    // read.
    std::string text = "unset";
    UiQueueIdleAction([&] {
        CWnd* active = CWnd::GetActiveWindow();
        ASSERT_NE(active, nullptr);
        // ShowCogoHistory makes the viewer itself, so the test can reach it only as the active
        // window while the call is still running.
        auto* viewer = dynamic_cast<CDlgResults*>(active);
        ASSERT_NE(viewer, nullptr);
        caption = std::string(viewer->GetCaption());
        text = std::string(viewer->GetText());
        viewer->EndDialog(IDCANCEL);
    });
    app->ShowCogoHistory("");
    EXPECT_EQ(caption, "COGO History");
    EXPECT_EQ(text, "");
    // Looking at the history is enough to create its file.
    EXPECT_TRUE(FileExists((project + "CogoCalcs.txt").c_str()));
}

TEST_F(ShellDialogsTest, CogoHistoryIsAppendedAndWithoutAProjectNothingHappens)
{
    // Called before a project folder is set. The exact comparison below shows that this line is
    // dropped and not held back for the project opened next.
    app->AppendCogoHistory("no project\r\n");
    const std::string project = root + "/Job2/";
    ::mkdir(project.c_str(), 0755);
    app->SetProjectFolder(project.c_str());
    app->AppendCogoHistory("Inverse 1-2\r\n");
    app->AppendCogoHistory("Area 1,2,3\r\n");
    EXPECT_EQ(ReadBytes(project + "CogoCalcs.txt"), "Inverse 1-2\r\nArea 1,2,3\r\n");
    // A folder that is gone: nothing is written, nothing is said.
    app->SetProjectFolder((root + "/gone/").c_str());
    // The folder is not created for the sake of the history, and the missing file is no reason for
    // a message.
    app->AppendCogoHistory("lost\r\n");
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(ShellDialogsTest, CogoHistoryWithoutAProjectTouchesNoFile)
{
    // Run from an empty folder of its own: a history without a project
    // must not land in the working directory under its bare name.
    const std::string work = root + "/cwd";
    ::mkdir(work.c_str(), 0755);
    // The working directory belongs to the whole process, so it is noted here and put back before
    // the checks.
    char before[4096] = {};
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(::chdir(work.c_str()), 0);
    app->SetProjectFolder("");
    std::string text = "unset";
    UiQueueIdleAction([&] {
        auto* viewer = dynamic_cast<CDlgResults*>(CWnd::GetActiveWindow());
        ASSERT_NE(viewer, nullptr);
        text = std::string(viewer->GetText());
        viewer->EndDialog(IDCANCEL);
    });
    app->ShowCogoHistory("");
    app->AppendCogoHistory("Inverse 1-2\r\n");
    // Must run before the directory is changed back, because the bare name is looked up in the
    // current directory.
    const bool made = FileExists("CogoCalcs.txt") || FileExists((work + "/CogoCalcs.txt").c_str());
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(text, "");
    EXPECT_FALSE(made);
    EXPECT_TRUE(boxes->boxes.empty());
}

// Checks that a tail cut by size still begins with a whole line. The last lines are 25 bytes each,
// so 4096 bytes hold 163 of them (4075 bytes) and 21 bytes of a cut line, which must not be shown.
TEST_F(ShellDialogsTest, LongHistoryShowsItsTailFromALineStart)
{
    const std::string path = root + "/history.txt";
    std::string content;
    for (int i = 0; i < 100000; ++i)
        content += "Inverse " + std::to_string(i) + " -> 12.345\r\n";
    WriteBytes(path, content);
    CString tail;
    ASSERT_TRUE(CDlgResults::ReadTail(path.c_str(), 4096, tail));
    const std::string shown(tail);
    EXPECT_LE(shown.size(), 4096u);
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // text begins with the word.
    EXPECT_EQ(shown.rfind("Inverse ", 0), 0u);
    // Takes the last 25 bytes, exactly the length of the final line with its CR LF, to show that
    // nothing is lost at the end.
    EXPECT_EQ(shown.substr(shown.size() - 25), "Inverse 99999 -> 12.345\r\n");
    // A short file is shown whole.
    WriteBytes(path, "one\r\ntwo\r\n");
    ASSERT_TRUE(CDlgResults::ReadTail(path.c_str(), 4096, tail));
    EXPECT_EQ(std::string(tail), "one\r\ntwo\r\n");
}

TEST_F(ShellDialogsTest, ViewerWithoutCaptionIsTitledResultsAndOpensAtTheEnd)
{
    const std::string path = root + "/log.txt";
    std::string content;
    for (int i = 1; i <= 200; ++i)
        content += "Line " + std::to_string(i) + "\r\n";
    WriteBytes(path, content);
    // No caption is set on this viewer, so the title checked below is the one it falls back to.
    CDlgResults viewer(nullptr, CDlgResults::IdFileTemplate);
    viewer.SetFilePath(path.c_str());
    // Stays -1, and fails the check at the end, if the action never gets to read the control.
    int firstVisible = -1;
    UiQueueIdleAction([&] {
        EXPECT_EQ(std::string(viewer.GetCaption()), "Results");
        auto* edit = static_cast<CEdit*>(viewer.GetDlgItem(CDlgResults::IdText));
        firstVisible = edit->GetFirstVisibleLine();
        Render(viewer, "results_viewer.png");
        viewer.EndDialog(IDCANCEL);
    });
    viewer.DoModal();
    // Lines are counted from 0, and a viewer opened at the top would give 0. With 200 lines, a
    // first visible line above 150 means that it was scrolled down to the end.
    EXPECT_GT(firstVisible, 150);
}

// ---- prompt input ----

TEST_F(ShellDialogsTest, PromptInputTakesOneLineOfAtMostEightyCharacters)
{
    struct Case {
        int layout;
        std::string typed;
        int answer;
        std::string expected;
        const char* picture;
    };
    const std::string eighty(80, 'x');
    // Each case opens the dialog under another layout, so the limit, the selection and Cancel are
    // tried on different screens.
    const Case cases[] = {
        { 1947, "Kerb north side", IDOK, "Kerb north side", "prompt_input_desktop.png" },
        // The box takes no more than 80 characters, whatever is typed.
        { 1814, eighty + "yyyy", IDOK, eighty, "prompt_input_handheld.png" },
        // Cancel keeps the text the caller gave.
        { 1816, "thrown away", IDCANCEL, "Given", nullptr },
    };
    for (const Case& c : cases) {
        // Set before the dialog is made, so that it is built for the layout of this case.
        app->SetLayout(c.layout);
        CDlgPromptInput dialog;
        dialog.SetPrompt("Describe the point.\nThe text goes into the note record.\nThird line of the prompt.");
        dialog.SetInput("Given");
        const std::string& typed = c.typed;
        bool promptReadOnly = false;
        std::string shownPrompt;
        UiQueueIdleAction([&] {
            auto* prompt = static_cast<CEdit*>(dialog.GetDlgItem(CDlgPromptInput::IdPrompt));
            // The prompt sits in an edit control so that it can hold several lines; the read-only
            // style keeps typing out of it.
            promptReadOnly = (prompt->GetStyle() & ES_READONLY) != 0;
            CString text;
            prompt->GetWindowText(text);
            shownPrompt = std::string(text);
            // The given text starts selected: typing replaces it.
            UiTypeText(typed.c_str());
            // Nested so that the typed characters have reached the input before the button is
            // pressed.
            UiQueueIdleAction([&] {
                if (c.picture != nullptr)
                    Render(dialog, c.picture);
                // The bottom buttons: OK, then Cancel.
                CToolButton* button = c.answer == IDOK ? dialog.GetButton1() : dialog.GetButton2();
                UiClickCenter(button->GetSafeHwnd());
            });
        });
        EXPECT_EQ(dialog.DoModal(), c.answer) << c.layout;
        EXPECT_TRUE(promptReadOnly);
        // The prompt was set with bare LF and must be shown with CR LF, which an edit control
        // needs to break a line.
        EXPECT_EQ(shownPrompt,
            "Describe the point.\r\nThe text goes into the note record.\r\nThird line of the prompt.");
        // 84 typed characters leave 80 after OK, while Cancel gives back "Given" although that
        // text had been typed over.
        EXPECT_EQ(std::string(dialog.GetInput()), c.expected) << c.layout;
    }
    EXPECT_TRUE(boxes->boxes.empty());
    // A dialog that is made but never shown, to check that the class reports its own name at run
    // time and not that of its base.
    EXPECT_STREQ(CDlgPromptInput(nullptr).GetRuntimeClass()->m_lpszClassName, "CDlgPromptInput");
}

// ---- wait dialog ----

TEST_F(ShellDialogsTest, WorkerThatFinishesBeforeTheWindowIsNotLost)
{
    // Joined before the wait begins, so the finish has certainly come first. Its result 1 must be
    // kept and handed to the wait that follows, or that wait would have nobody left to end it.
    std::thread worker([this] { app->FinishWaitDialog(1, "Done"); });
    worker.join();
    UiSetManualClock(false);
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 1);
}

// A finish that comes after its wait has ended (here the wait was closed
// first) belongs to no dialog: the next wait still waits for its own.
TEST_F(ShellDialogsTest, ALateFinishDoesNotEndTheNextWait)
{
    UiSetManualClock(false);
    // Closes the first wait in place of its worker, so that it ends with 0 while its finish is
    // still to come.
    UiQueueIdleAction([] {
        if (auto* wait = dynamic_cast<CDialog*>(CWnd::GetActiveWindow()))
            wait->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 0);
    // Reports 1 where the second worker reports 0. Were this late finish taken for the second
    // wait, that wait would return 1 and show no failure.
    std::thread late([this] { app->FinishWaitDialog(1, ""); });
    late.join();
    bool shown = false;
    std::thread worker;
    UiQueueIdleAction([&] {
        shown = CWnd::GetActiveWindow() != nullptr;
        // The second worker is started once its dialog is up, so its finish can belong to no other
        // wait.
        worker = std::thread([this] { app->FinishWaitDialog(0, "The receiver did not answer."); });
    });
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 0);
    worker.join();
    EXPECT_TRUE(shown);
    // The closed wait gave no message; the one box comes from the failure of the second worker.
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].text, "The receiver did not answer.");
}

TEST_F(ShellDialogsTest, WorkerUpdatesAndFailsTheDialog)
{
    UiSetManualClock(false);
    std::atomic<bool> started { false };
    std::thread worker;
    UiQueueIdleAction([&] {
        started = true;
        // The worker calls the application straight from its own thread, first to change the text
        // and then to end the wait; the test does nothing to pass these calls over.
        worker = std::thread([this] {
            app->UpdateWaitDialog("Half way");
            app->FinishWaitDialog(0, "The receiver did not answer.");
        });
    });
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 0);
    // The thread uses the application, so it has to end before the test goes on to its last
    // checks.
    worker.join();
    EXPECT_TRUE(started);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].text, "The receiver did not answer.");
    // The failure box takes the caption that was given to the wait.
    EXPECT_STREQ(boxes->boxes[0].caption, "Receiver");
    // Calls without a dialog do nothing.
    app->UpdateWaitDialog("late");
}

TEST_F(ShellDialogsTest, ACancellableWaitAsksTheWorkerToStopAndStaysUntilItDoes)
{
    UiSetManualClock(false);
    std::atomic<bool> sawCancel { false };
    // A way out for the worker: should the wait end without a request, setting this lets its loop
    // finish, so the join below cannot hang.
    std::atomic<bool> stop { false };
    std::thread worker;
    UiQueueIdleAction([&] {
        worker = std::thread([&] {
            // The worker's own loop: it looks for the request between steps.
            while (!stop && !app->IsWaitCancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Read before the finish is reported, because the request is cleared once the wait is
            // over.
            sawCancel = app->IsWaitCancelRequested();
            app->FinishWaitDialog(1, "");
        });
        UiQueueIdleAction([&] {
            CWnd* wait = CWnd::GetActiveWindow();
            ASSERT_NE(wait, nullptr);
            CWnd* cancel = wait->GetDlgItem(CWaitDlg::IdCancel);
            ASSERT_NE(cancel, nullptr);
            EXPECT_TRUE(cancel->IsWindowVisible());
            Render(*wait, "wait_cancellable.png");
            // The click just raises the request. The dialog stays open until the worker sees it
            // and calls FinishWaitDialog.
            UiClickCenter(cancel->GetSafeHwnd());
        });
    });
    // The third argument makes the wait cancellable. The answer is the worker's 1 even though
    // Cancel was pressed: how the wait ends is for the worker to say.
    EXPECT_EQ(app->RunWithWaitDialog("NTRIP Caster", "Requesting sourcetable", true), 1);
    stop = true;
    worker.join();
    EXPECT_TRUE(sawCancel);
    // After the wait nothing is requested any more.
    EXPECT_FALSE(app->IsWaitCancelRequested());
}

TEST_F(ShellDialogsTest, AnOrdinaryWaitHasNoCancelButton)
{
    UiSetManualClock(false);
    // Starts as true and is cleared only if the button is found hidden. An action that did not
    // run, or a button that is not there, would therefore fail the check.
    bool visible = true;
    std::thread worker;
    UiQueueIdleAction([&] {
        if (CWnd* wait = CWnd::GetActiveWindow())
            if (CWnd* cancel = wait->GetDlgItem(CWaitDlg::IdCancel))
                visible = cancel->IsWindowVisible() != FALSE;
        // Started after the look at the button, so that the dialog cannot close before it has been
        // examined.
        worker = std::thread([this] { app->FinishWaitDialog(1, ""); });
    });
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 1);
    worker.join();
    EXPECT_FALSE(visible);
}

// ---- free memory ----

class MemoryApp : public RecordingApp {
public:
    // Replaces the machine's figure with a fixed one, so the checks against a limit give the same
    // result on any computer.
    double GetFreeMemoryKb() const override { return free; }
    double free = 2048.0;
};

TEST_F(ShellDialogsTest, FreeMemoryCheck)
{
    MemoryApp memory;
    EXPECT_EQ(memory.CheckFreeMemory(2048.0, 1), 1); // exactly at the limit
    EXPECT_EQ(memory.CheckFreeMemory(4096.0, 0), 0); // short, but not asked to warn
    EXPECT_TRUE(boxes->boxes.empty());
    EXPECT_EQ(CWnd::GetActiveWindow(), nullptr);

    // Short and asked: the warning, with "Continue testing memory?" ticked
    // as long as testing is on. The box's tick decides whether the next
    // check is made at all.
    struct Warning {
        std::string caption;
        std::string text;
        std::string checkText;
        int checkedAtFirst = -1;
    };
    // Runs one check that is short of memory and returns what its box showed. The box is modal
    // inside CheckFreeMemory, so the action that reads and closes it is queued first; it may write
    // to the local result because it runs before this lambda returns.
    auto warn = [&](bool untick, const char* picture) {
        Warning seen;
        UiQueueIdleAction([&seen, untick, picture, this] {
            auto* box = dynamic_cast<CXGDialog*>(CWnd::GetActiveWindow());
            ASSERT_NE(box, nullptr);
            seen.caption = std::string(box->GetCaption());
            CString text;
            box->GetDlgItem(CMessageDlg::IDC_PROMPT)->GetWindowText(text);
            seen.text = std::string(text);
            CWnd* check = box->GetDlgItem(CMessageDlg::IDC_CHECK);
            check->GetWindowText(text);
            seen.checkText = std::string(text);
            seen.checkedAtFirst = box->IsDlgButtonChecked(CMessageDlg::IDC_CHECK) == BST_CHECKED;
            // The box has no first button: Continue, on the second, is its one answer.
            EXPECT_EQ(box->GetButton1(), nullptr);
            box->GetButton2()->GetWindowText(text);
            EXPECT_EQ(std::string(text), "Continue");
            if (picture != nullptr)
                Render(*box, picture);
            if (untick)
                UiClickCenter(check->GetSafeHwnd());
            // Lets the click on the tick take effect before Continue closes the box and the tick
            // is read.
            UiPumpUntilIdle();
            UiClickCenter(box->GetButton2()->GetSafeHwnd());
        });
        // The check still answers 0 after Continue: the warning informs the user but does not turn
        // a shortage into a pass.
        EXPECT_EQ(memory.CheckFreeMemory(4096.0, 1), 0);
        return seen;
    };
    const Warning first = warn(false, "memory_warning.png");
    EXPECT_EQ(first.caption, "Memory Warning");
    // The figure in the text is the limit passed in, 4096, and not the 2048 that are free.
    EXPECT_EQ(first.text,
        "The amount of available free memory has been reduced to a critical level (4096KB). Continuing may cause "
        "inconsistent program behaviour.");
    EXPECT_EQ(first.checkText, "Continue testing memory?");
    EXPECT_EQ(first.checkedAtFirst, 1);
    EXPECT_EQ(memory.GetMemoryTesting(), 1);
    // Left ticked: the next shortage warns again; unticked there: testing
    // stops and every later check passes at once, without a box.
    memory.SetLayout(1814); // the hand-held screen
    // The tick is on again here because the first box was left ticked, and it is taken off this
    // time.
    EXPECT_EQ(warn(true, "memory_warning_handheld.png").checkedAtFirst, 1);
    EXPECT_EQ(memory.GetMemoryTesting(), 0);
    // No machine has 1e12 KB free, so this passes solely because testing has been switched off.
    EXPECT_EQ(memory.CheckFreeMemory(1e12, 1), 1);
    EXPECT_EQ(CWnd::GetActiveWindow(), nullptr);
    EXPECT_TRUE(boxes->boxes.empty());
    // The machine's own figure: what the kernel says is available.
    RecordingApp real;
    // Stays -1 if the file cannot be opened or has no such line, and the assertion below then
    // stops the test before the comparison.
    long long available = -1;
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %lld kB", &available) == 1)
                break;
        std::fclose(f);
    }
    ASSERT_GT(available, 0);
    // The two figures are read at different moments, and other programs change the free memory in
    // between, so a difference of 20 per cent is allowed.
    EXPECT_NEAR(real.GetFreeMemoryKb(), static_cast<double>(available), available * 0.2);
}

// ---- code lists ----

TEST_F(ShellDialogsTest, CodeListsComeFromTheLanguageTable)
{
    EXPECT_EQ(std::string(app->GetPointRoleName(7)), "Control Point");
    // Code 8 lies just past the last role in use, and an unknown code gives an empty text, not an
    // error. The same holds for point type 4 below.
    EXPECT_EQ(std::string(app->GetPointRoleName(8)), "");
    EXPECT_EQ(std::string(app->GetDtmAttributeName(12)), "Ground");
    EXPECT_EQ(std::string(app->GetPointTypeName(2)), "Control");
    EXPECT_EQ(std::string(app->GetPointTypeName(4)), "");
    EXPECT_EQ(std::string(app->GetGeometryName(2)), "Curve");
    // Under another language the loaded file's texts are shown.
    WriteBytes(appFolder + "/ResDeutsch.txt", "22045\tVermarkung\n22049\tKurve\n");
    const char* before = std::getenv("LANG");
    // The text is copied because setenv may overwrite or free what getenv pointed to. The pointer
    // itself is used later just to tell an unset variable from an empty one.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // The language is picked from LANG at the time of this call, so the variable can be put back
    // straight afterwards.
    EXPECT_EQ(app->LoadLanguageResource(), 1);
    if (before != nullptr)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
    // Entry 22045 of the file supplies point type 1, and 22049 supplies geometry 2.
    EXPECT_EQ(std::string(app->GetPointTypeName(1)), "Vermarkung");
    EXPECT_EQ(std::string(app->GetGeometryName(2)), "Kurve");
    // The loaded file has no line for this text, so the built-in English one is still used.
    EXPECT_EQ(std::string(app->GetGeometryName(1)), "Point");
}

} // namespace kw_shell_dialogs_test
using namespace kw_shell_dialogs_test;
