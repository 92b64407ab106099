// Start-up and shut-down of the application: the layout from the command
// line or the chooser, the order in which the managers are made and
// deleted, the language resource, the data folder, and the real start on
// the headless back end in each of the six layouts.
#include "StartupFixture.h"

#include "platform/scene/SceneSegments.h"
#include "platform/win/WinLayer.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/DlgStart.h"
#include "shell/MainFrame.h"
#include "shell/TopoToolbar1.h"

#include <sys/stat.h>

#include <algorithm>

namespace kw_startup_test {

// The crew leaves the project manager as soon as it is open (Escape, its
// Exit), rather than leaving it open until the modal loop gives up;
// `shown` tells whether it was the dialog open then.
void LeaveProjectManagerOnceOpen(bool& shown)
{
    UiQueueIdleAction([&shown] {
        shown = ActiveDialog<CDlgStart>() != nullptr;
        UiKeyPress(VK_ESCAPE);
    });
}

int RunAndLeaveProjectManager(RecordingApp& app)
{
    bool shown = false;
    LeaveProjectManagerOnceOpen(shown);
    const int result = app.RunProjectManager(0);
    EXPECT_TRUE(shown) << "the project manager was shown";
    return result;
}

TEST(StartupLayout, CommandLineChoosesTheLayout)
{
    struct Case {
        const char* line;
        int layout;
    };
    const Case cases[] = {
        { "kestrelwick -desktop", 1947 },
        { "kestrelwick -DESKTOP", 1947 },
        { "kestrelwick -landscape", 1814 },
        { "kestrelwick -portrait", 1816 },
        // Only with the leading blank.
        { "kestrelwick-desktop", 0 },
        { "kestrelwick", 0 },
        // Landscape is tested before portrait.
        { "kestrelwick -portrait -landscape", 1814 },
        { "kestrelwick -noskin -desktop", 1947 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKestrelwickApp::LayoutFromCommandLine(c.line), c.layout) << c.line;
}

// Steps that tell the managers' order, in the order they happened.
std::vector<std::string> Managers(const std::vector<std::string>& steps)
{
    static const char* const kManagers[] = { "instrument", "GNSS controller", "keyboard shortcut table",
        "local transformation parameters", "local transformation pairs", "setup manager", "graphics database",
        "settings", "colour scheme", "graphics system options", "document template", "main window" };
    std::vector<std::string> found;
    for (const std::string& step : steps)
        for (const char* m : kManagers)
            if (step == m)
                found.push_back(step);
    return found;
}

TEST_F(StartupTest, ManagersAreMadeAndDeletedInTheirOrder)
{
    CommandLine({ "kestrelwick", "-desktop" });
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->chooserRuns, 0);
    EXPECT_EQ(app->GetLayout(), 1947);
    EXPECT_EQ(app->IsSkinned(), 0);
    const std::vector<std::string> expected = { "instrument", "GNSS controller", "keyboard shortcut table",
        "local transformation parameters", "local transformation pairs", "setup manager", "graphics database",
        "settings", "colour scheme", "graphics system options", "document template", "main window" };
    EXPECT_EQ(Managers(app->steps), expected);
    // The graphics kit was told to keep its warnings and errors to itself.
    const std::string options = scene_show_system_options();
    for (const char* option : { "no warnings", "no message limit", "no errors" })
        EXPECT_NE(options.find(option), std::string::npos) << options;
    // The layout and language come before every manager.
    EXPECT_EQ(app->steps.front(), "application folder");
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_TRUE(app->GetMainFrame()->GetSafeHwnd() != nullptr);
    EXPECT_TRUE(app->GetMainFrame()->IsWindowVisible());
    EXPECT_NE(app->GetProjectDoc(), nullptr);

    // A tool dialog made on first use goes in its place among them.
    app->ShowStakingList(nullptr);
    app->steps.clear();
    UiDestroyAllWindows();
    app->ExitInstance();
    const std::vector<std::string> deleted = { "delete instrument", "delete GNSS controller",
        "delete staking list", "delete keyboard shortcut table", "delete local transformation parameters",
        "delete local transformation pairs", "delete setup manager", "delete layer manager",
        "delete graphics database", "delete map view" };
    // The map view (and with it the layer manager) was made by the project view when it first became
    // active.
    EXPECT_EQ(app->steps, deleted);
}

// With every tool dialog made and a wait running, shut-down deletes all
// twenty-one in their order: every dialog before the graphics database and
// the map it draws into.
TEST_F(StartupTest, ExitDeletesEveryOwnedObjectInItsPlace)
{
    CommandLine({ "kestrelwick", "-desktop" });
    ASSERT_TRUE(app->InitInstance());
    // The modal ones are closed as soon as they show.
    auto closeWhenShown = [] {
        UiQueueIdleAction([] {
            if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
                dialog->EndDialog(IDCANCEL);
        });
    };
    app->ShowOptions(0);
    closeWhenShown();
    app->ShowKeyPad(&app->GetTopoToolbar1()->GetPointIdBox(), 0, 0);
    closeWhenShown();
    app->RunCalculator("");
    app->GetRotateTranslateScaleDlg();
    app->GetAreaCalcDlg();
    app->GetTriangleDlg();
    CString description;
    closeWhenShown();
    app->ChooseDescriptionCode(description);
    app->ShowStakingList(nullptr);
    app->GetFindPointDlg();
    app->GetSurfaceManagerDlg();
    app->GetVolumeCalcDlg();
    app->GetLayerManager();
    UiPumpUntilIdle();
    app->steps.clear();
    // The program ends while a receiver job's wait dialog is up.
    UiQueueIdleAction([this] { app->ExitInstance(); });
    EXPECT_EQ(app->RunWithWaitDialog("Receiver", "Sending job..."), 0);
    const std::vector<std::string> deleted = { "delete instrument", "delete GNSS controller", "delete options",
        "delete calculator", "delete key pad", "delete rotate translate scale", "delete area calculations",
        "delete triangle calculator", "delete automap library", "delete staking list",
        "delete keyboard shortcut table", "delete local transformation parameters",
        "delete local transformation pairs", "delete setup manager", "delete find point", "delete wait dialog",
        "delete surface manager", "delete volume calculation", "delete layer manager", "delete graphics database",
        "delete map view" };
    EXPECT_EQ(app->steps, deleted);
    UiDestroyAllWindows();
}

TEST_F(StartupTest, ChooserAnswersGiveTheLayoutOrEndTheProgram)
{
    struct Case {
        int answer;
        BOOL started;
        int layout;
        int skinned;
    };
    const Case cases[] = {
        { 1816, TRUE, 1816, 1 },
        { 1151, TRUE, 1151, 1 },
        { IDOK, TRUE, 1947, 0 },
        { 0, FALSE, 0, 0 },
    };
    for (const Case& c : cases) {
        CommandLine({ "kestrelwick" });
        app = std::make_unique<RecordingApp>();
        app->chooserAnswer = c.answer == IDOK ? 1947 : c.answer;
        EXPECT_EQ(app->InitInstance(), c.started) << c.answer;
        EXPECT_EQ(app->chooserRuns, 1);
        if (!c.started) {
            // Nothing was made and no window exists.
            EXPECT_TRUE(Managers(app->steps).empty());
            EXPECT_EQ(app->m_pMainWnd, nullptr);
            continue;
        }
        EXPECT_EQ(app->GetLayout(), c.layout);
        EXPECT_EQ(app->IsSkinned(), c.skinned);
        UiDestroyAllWindows();
    }
}

TEST_F(StartupTest, NoSkinAnywhereOnTheCommandLine)
{
    CommandLine({ "kestrelwick", "-portrait", "x-noskinned" });
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->GetLayout(), 1816);
    EXPECT_EQ(app->IsSkinned(), 0);
}

TEST_F(StartupTest, LanguageLineOfTheSettingsFileLastWins)
{
    WriteBytes(SettingsPath(),
        "[SETTINGS]\r\nLanguage=first.txt\r\n[OTHER]\r\nLanguage=second.txt\r\nLanguage =blank.txt\r\n");
    EXPECT_EQ(std::string(app->FindLanguageDll(1)), appFolder + "/second.txt");
    // A CR is not part of the name; a bare name is found beside the
    // program in any case; a Windows path is mapped.
    WriteBytes(appFolder + "/Lang_DE.txt", "21958\tKestrelwick DE\n");
    WriteBytes(SettingsPath(), "Language=lang_de.TXT\r\n");
    EXPECT_EQ(std::string(app->FindLanguageDll(1)), appFolder + "/Lang_DE.txt");
    WriteBytes(SettingsPath(), "Language=C:\\Programs\\lang_de.TXT\r\n");
    EXPECT_EQ(std::string(app->FindLanguageDll(1)), "/Programs/lang_de.TXT");
}

TEST_F(StartupTest, FirstResourceFileWhenTheSettingsNameNone)
{
    WriteBytes(appFolder + "/ResFrench.txt", "21958\tKestrelwick FR\n");
    WriteBytes(appFolder + "/ResAlpha.txt", "21958\tKestrelwick A\n");
    EXPECT_EQ(std::string(app->FindLanguageDll(1)), appFolder + "/ResAlpha.txt");
    EXPECT_EQ(std::string(app->FindLanguageDll(0)), appFolder + "/ResAlpha.txt");
    EXPECT_EQ(app->LoadLanguageResource(), 1);
    EXPECT_STREQ(FindResourceText(21958), "Kestrelwick A");
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(StartupTest, MissingOrCorruptLanguageFileFallsBackToEnglishWithOneMessage)
{
    struct Case {
        const char* name;
        std::string content; // empty: the file is missing
    };
    const Case cases[] = {
        { "missing", "" },
        { "binary", std::string("\0\x01\x02\xff\xfe", 5) + std::string(1000, '\0') },
        { "no texts", "this is not a resource file\n" },
    };
    for (const Case& c : cases) {
        boxes->boxes.clear();
        const std::string file = appFolder + "/lang_" + c.name + ".txt";
        if (!c.content.empty())
            WriteBytes(file, c.content);
        WriteBytes(SettingsPath(), "[SETTINGS]\r\nLanguage=" + file + "\r\n");
        EXPECT_EQ(app->LoadLanguageResource(), 0) << c.name;
        EXPECT_EQ(app->GetLanguage(), 9) << c.name;
        ASSERT_EQ(boxes->boxes.size(), 1u) << c.name;
        EXPECT_STREQ(boxes->boxes[0].text,
            "Failed to load the language resource. The language will default to English.");
        EXPECT_TRUE(ResourceTableAttached());
    }
}

TEST_F(StartupTest, ProgramsFolderGivesTheSiblingProjectFolderWithoutAMessage)
{
    const std::string programs = root + "/Bramblecote/PROGRAMS";
    ASSERT_EQ(std::system(("mkdir -p '" + programs + "'").c_str()), 0);
    app->SetAppDirectory(programs.c_str());
    WriteBytes(programs + "/lf.qcf", "interval = 2.5\r\n");
    EXPECT_EQ(RunAndLeaveProjectManager(*app), 0);
    struct stat st { };
    EXPECT_EQ(::stat((root + "/Bramblecote/KW Projects").c_str(), &st), 0);
    EXPECT_EQ(std::string(app->GetDataPath()), root + "/Bramblecote/KW Projects/");
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
    // The surface library's support files are put into the new data folder:
    // the one beside the program, else the program's own.
    EXPECT_EQ(ReadBytes(root + "/Bramblecote/KW Projects/lf.qcf"), "interval = 2.5\r\n");
    EXPECT_NE(ReadBytes(root + "/Bramblecote/KW Projects/msgfile.qlb").find("Out of memory."), std::string::npos);
    EXPECT_EQ(::stat((root + "/Bramblecote/KW Projects/stdlf.cls").c_str(), &st), 0);
    // The new data folder is in the settings file.
    EXPECT_NE(ReadBytes(programs + "/Bramcot.ini").find("DataPath=" + root + "/Bramblecote/KW Projects/\r\n"),
        std::string::npos);
}

TEST_F(StartupTest, AFirstStartKeepsItsProjectsInTheUserDataFolderWithoutAMessage)
{
    const struct {
        const char* name;
        const char* dataHome; // null: not set
        std::string expected;
    } cases[] = {
        { "XDG_DATA_HOME set", "xdg-data", root + "/xdg-data/Kestrelwick" },
        { "not set: under the home folder", nullptr, root + "/home/.local/share/Kestrelwick" },
        { "a relative one is not used", "relative/data", root + "/home/.local/share/Kestrelwick" },
    };
    ::setenv("HOME", (root + "/home").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dataHome == nullptr)
            ::unsetenv("XDG_DATA_HOME");
        else if (c.dataHome[0] == 'r')
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            ::setenv("XDG_DATA_HOME", (root + "/" + c.dataHome).c_str(), 1);
        std::system(("rm -rf '" + root + "/home' '" + root + "/xdg-data'").c_str());
        boxes->boxes.clear();
        app->SetDataPath("");
        EXPECT_EQ(RunAndLeaveProjectManager(*app), 0);
        EXPECT_EQ(std::string(app->GetDataPath()), c.expected + "/");
        struct stat st { };
        EXPECT_EQ(::stat(c.expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
        // Nothing of the data goes beside the program; the settings file
        // there remembers the folder.
        EXPECT_NE(ReadBytes(SettingsPath()).find("DataPath=" + c.expected + "/\r\n"), std::string::npos);
    }
}

TEST_F(StartupTest, AStoredDataPathKeepsWorking)
{
    const std::string mine = root + "/Survey Data";
    ::mkdir(mine.c_str(), 0755);
    app->SetDataPath((mine + "/").c_str());
    EXPECT_EQ(RunAndLeaveProjectManager(*app), 0);
    EXPECT_EQ(std::string(app->GetDataPath()), mine + "/");
    EXPECT_TRUE(boxes->boxes.empty()) << BoxTexts();
    struct stat st { };
    EXPECT_NE(::stat((root + "/xdg-data/Kestrelwick").c_str(), &st), 0);
}

TEST_F(StartupTest, InvalidDataFolderFallsBackToTheProgramFolder)
{
    app->SetDataPath((root + "/gone/").c_str());
    EXPECT_EQ(RunAndLeaveProjectManager(*app), 0);
    EXPECT_EQ(std::string(app->GetDataPath()), appFolder + "/");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_STREQ(boxes->boxes[0].text, "Invalid data path specified. Using executable path for data storage.");
    EXPECT_STREQ(boxes->boxes[0].caption, "Kestrelwick");
}

TEST_F(StartupTest, NoUsableFolderMeansNoProjectManager)
{
    // Neither the program's folder nor a user data folder that can be made
    // (its parent is a file).
    WriteBytes(root + "/plain", "not a folder");
    ::setenv("XDG_DATA_HOME", (root + "/plain/data").c_str(), 1);
    for (const char* stored : { "", "/gone/" }) {
        SCOPED_TRACE(stored);
        app->SetAppDirectory((root + "/nowhere").c_str());
        app->SetDataPath(stored);
        EXPECT_EQ(app->RunProjectManager(0), 0);
        EXPECT_EQ(std::string(app->GetDataPath()), stored);
    }
}

TEST_F(StartupTest, HelpFolderBesideTheProgramIsFoundAndSaved)
{
    ::mkdir((appFolder + "/HelpEnglish").c_str(), 0755);
    CommandLine({ "kestrelwick", "-desktop" });
    ASSERT_TRUE(app->InitInstance());
    bool managerShown = false;
    LeaveProjectManagerOnceOpen(managerShown);
    UiPumpUntilIdle();
    EXPECT_TRUE(managerShown);
    EXPECT_EQ(std::string(app->GetHelpPath()), appFolder + "/HelpEnglish/");
    EXPECT_NE(ReadBytes(SettingsPath()).find("HelpPath=" + appFolder + "/HelpEnglish/\r\n"), std::string::npos);
}

// The first screen of each layout, rendered; then the start-up goes on
// (command 46) and, with no project manager to keep it, closes cleanly.
TEST_F(StartupTest, EachLayoutShowsItsFirstScreenAndClosesCleanly)
{
    struct Case {
        const char* name;
        const char* option; // null: the chooser answers `layout`
        int layout;
        int width;
        int height;
    };
    const Case cases[] = {
        { "desktop", "-desktop", 1947, 800, 600 },
        { "allegro", "-landscape", 1814, 320, 240 },
        { "archer", "-portrait", 1816, 240, 320 },
        { "rx1250", nullptr, 1151, 320, 240 },
        { "fc2500", nullptr, 1815, 320, 240 },
        { "fc200", nullptr, 1817, 240, 320 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app = std::make_unique<RecordingApp>();
        app->SetDataPath((root + "/").c_str());
        if (c.option != nullptr)
            CommandLine({ "kestrelwick", c.option });
        else
            CommandLine({ "kestrelwick" });
        app->chooserAnswer = c.layout;
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->GetLayout(), c.layout);
        CWnd* main = app->m_pMainWnd;
        ASSERT_NE(main, nullptr);
        // The desktop window is shown maximised, at least 800 by 600; the
        // skinned hand-held screen has no frame: its client is the device's
        // screen.
        CRect size;
        if (c.layout == 1947) {
            main->GetWindowRect(&size);
            EXPECT_TRUE(main->IsZoomed());
            EXPECT_GE(size.Width(), c.width);
            EXPECT_GE(size.Height(), c.height);
        } else {
            main->GetClientRect(&size);
            EXPECT_EQ(size.Width(), c.width);
            EXPECT_EQ(size.Height(), c.height);
        }
        EXPECT_EQ(app->IsLandscape(), c.width > c.height);
        // The map's white background fills the first screen.
        EXPECT_EQ(UiRenderedPixel(main->GetSafeHwnd(), 100, 100), RGB(255, 255, 255));
        const std::string png = TestOutputPath((std::string("startup_") + c.name + ".png").c_str());
        EXPECT_TRUE(UiRenderWindowToPng(main->GetSafeHwnd(), png.c_str()));
        // Command 46 runs from the loop and opens the project manager; the
        // crew leaves it (Escape, its Exit), which shuts the program down.
        bool managerShown = false;
        LeaveProjectManagerOnceOpen(managerShown);
        UiPumpUntilIdle();
        EXPECT_TRUE(managerShown);
        int code = -1;
        EXPECT_TRUE(UiTakeQuit(&code));
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        EXPECT_NE(std::find(app->steps.begin(), app->steps.end(), "shut down"), app->steps.end());
        app->ExitInstance();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
    }
}

} // namespace kw_startup_test
using namespace kw_startup_test;
