// The main menu over the real main window: every page opened once and
// pictured in the desktop, landscape and portrait layouts (with the frame
// in its tool-bar modes), the entries in their order, the reopen request,
// the quick keys, and a surveyor's walk through the menu to the raw file
// editor, the point list and Exit.
#include "StartupFixture.h"

#include "exchange/CCgPointDBFDlg.h"
#include "platform/base/tests/TestOutputPath.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KeyMap.h"
#include "shell/MainFrame.h"
#include "shell/MenuButtonPane.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "ui/ToolButton.h"

#include <fstream>
#include "measure/CTraverseDefDlg.h"

#include <functional>

// kw-on-screen: MainMenuTest.TheScreenBackEndShowsTheSameFirstScreen -- the first screen on the screen back end

namespace kw_main_menu_test {

class MainMenuTest : public StartupTest {
protected:
    // Starts the program in a layout with the project "Site" shown.
    void Start(const char* option)
    {
        CommandLine({ "kestrelwick", option });
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        // The start-up's second half (the project manager) is not run here.
        MSG msg;
        while (::PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
        app->GetProjectDoc()->SetProjectName("Site");
        app->OnProjectOpened();
        UiPumpUntilIdle();
    }

    void Script(std::vector<std::function<void()>> steps) { m_script.Run(std::move(steps)); }
    bool ScriptDone() const { return m_script.Done(); }

    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(CWnd::FromHandle(::GetActiveWindow())); }
    // The entry texts in the caller's order and the caption of the open page.
    static std::vector<std::string> Entries(CMenuDlg* page)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < page->GetEntryCount(); ++i)
            texts.emplace_back(page->GetEntryButton(i)->GetWindowTextString());
        return texts;
    }
    static void ClickEntry(int listIndex) { UiClickCenter(Page()->GetEntryButton(listIndex)->GetSafeHwnd()); }
    static void Back() { UiClickCenter(Page()->GetButton2()->GetSafeHwnd()); }

    CMainFrame* frame = nullptr;

private:
    IdleScript m_script;
};

TEST_F(MainMenuTest, EveryPageOpensInEveryLayoutInItsOrder)
{
    const struct {
        const char* name;
        const char* option;
        size_t mainEntries;
    } layouts[]
        = { { "desktop", "-desktop", 10 }, { "landscape", "-landscape", 9 }, { "portrait", "-portrait", 9 } };
    const struct {
        int entry;
        const char* picture;
        const char* caption;
        std::vector<std::string> texts;
    } pages[] = {
        { 1, "settings", "Settings",
            { "Options", "Units and Scale", "Instrument Selection", "Coordinate System", "Keyboard Shortcuts",
                "Project Information" } },
        { 3, "survey_tools", "Survey Tools",
            { "Store Points", "Drawing Tool", "Delete Last Saved Point", "Raw File Viewer",
                "COGO History Viewer", "Traverse Report", "GPS Local Transformation", "Bolt Pattern" } },
        { 4, "calculations", "Calculations",
            { "Inverse", "Traverse/Intersection", "Offset Intersection", "Station/Offset",
                "Rotate/Translate/Scale", "Curve Calculator", "Area Calculator", "Triangle Calculator",
                "Coordinate Calculator", "Scientific Calculator", "Tape Layout" } },
        { 5, "staking", "Staking",
            { "Stake Points", "Stake Line", "Stake Surface", "Staking List", "Stake Alignment",
                "Cut Sheet Reports" } },
        { 7, "data_manager", "Data Manager",
            { "Point Database", "Map Data Layers", "Surfaces", "Parcels (XML)" } },
        { 8, "import_export", "Import / Export",
            { "ASCII Coordinate File Import", "ASCII Coordinate File Export", "DXF File Import",
                "DXF File Export", "LandXML Import", "LandXML Export (Points and Chains)", "Import Template",
                "Export Template", "Fieldbook File Export", "SDR File Export", "Shapefile Export" } },
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        app = std::make_unique<RecordingApp>();
        app->SetAppDirectory(appFolder.c_str());
        app->SetDataPath((root + "/").c_str());
        Start(layout.option);
        const std::string prefix = std::string("main_menu_") + layout.name + "_";
        std::vector<std::string> mainTexts;
        std::string mainCaption;
        std::vector<std::string> captions;
        std::vector<std::vector<std::string>> texts;
        std::vector<std::function<void()>> steps;
        std::vector<int> iconsWithoutPicture;
        steps.push_back([&] {
            mainCaption = std::string(Page()->GetCaption());
            mainTexts = Entries(Page());
            for (int i = 0; i < Page()->GetEntryCount(); ++i) {
                const int icon = Page()->GetEntryIcon(i);
                if (icon != 0 && ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)) == nullptr)
                    iconsWithoutPicture.push_back(icon);
            }
            UiRenderScreenToPng(TestOutputPath((prefix + "main.png").c_str()).c_str());
        });
        for (const auto& page : pages) {
            steps.push_back([&] { ClickEntry(page.entry); });
            steps.push_back([&] {
                captions.emplace_back(Page()->GetCaption());
                texts.push_back(Entries(Page()));
                UiRenderScreenToPng(TestOutputPath((prefix + page.picture + ".png").c_str()).c_str());
                Back();
            });
        }
        // "Map View" leaves the menu.
        steps.push_back([] { UiClickCenter(Page()->GetButton1()->GetSafeHwnd()); });
        Script(steps);
        app->GetMainMenu()->Open();
        EXPECT_TRUE(ScriptDone());
        EXPECT_EQ(mainCaption, "Project: Site");
        EXPECT_EQ(iconsWithoutPicture, std::vector<int> {});
        ASSERT_EQ(mainTexts.size(), layout.mainEntries);
        EXPECT_EQ(mainTexts[0], "Project Manager");
        EXPECT_EQ(mainTexts[8], "Import / Export");
        ASSERT_EQ(captions.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(captions[i], pages[i].caption);
            EXPECT_EQ(texts[i], pages[i].texts);
        }
        // The main window with the map and its bars after the menu.
        UiPumpUntilIdle();
        UiRenderWindowToPng(
            frame->GetSafeHwnd(), TestOutputPath((prefix + "frame_mode3.png").c_str()).c_str());
        frame->ShowTraverseToolbar(1);
        UiPumpUntilIdle();
        UiRenderWindowToPng(
            frame->GetSafeHwnd(), TestOutputPath((prefix + "frame_mode8.png").c_str()).c_str());
        frame->ShowMapViewBar(1);
        UiPumpUntilIdle();
        UiRenderWindowToPng(
            frame->GetSafeHwnd(), TestOutputPath((prefix + "frame_mode22.png").c_str()).c_str());
        frame->ShowMapViewBar(0);
        frame->ShowTraverseToolbar(0);
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiTakeQuit();
    }
}

TEST_F(MainMenuTest, ToolsBringTheMenuBackOnlyWhenTheMenuStartedThem)
{
    Start("-desktop");
    // "Traverse/Intersection" leaves the menu with the reopen request.
    Script({ [] { ClickEntry(4); }, [] { ClickEntry(1); } });
    app->GetMainMenu()->Open();
    EXPECT_EQ(frame->GetToolbarMode(), 8);
    EXPECT_EQ(app->GetMainMenu()->IsReopenRequested(), 1);
    // Closing it posts 2589; the frame opens the menu, which clears the
    // request.
    bool reopened = false;
    int requestWhileOpen = -1;
    Script({ [&] {
        reopened = Page() != nullptr;
        requestWhileOpen = app->GetMainMenu()->IsReopenRequested();
        UiClickCenter(Page()->GetButton1()->GetSafeHwnd());
    } });
    frame->ShowTraverseToolbar(0);
    UiPumpUntilIdle();
    EXPECT_TRUE(reopened);
    EXPECT_EQ(requestWhileOpen, 0);
    // Without a request, 2589 does nothing.
    frame->SendMessage(WM_COMMAND, CMainFrame::CmdReopenMenu, 0);
    EXPECT_EQ(Page(), nullptr);
}

TEST_F(MainMenuTest, TheTraverseReportBringsTheMenuBackOnce)
{
    Start("-desktop");
    // Survey Tools, Traverse Report: the definition runs while the menu
    // waits; closing it asks for the menu again.
    bool definitionShown = false;
    Script({ [] { ClickEntry(3); }, [] { ClickEntry(5); },
        [&] {
            CWnd* active = CWnd::GetActiveWindow();
            definitionShown = active != nullptr && dynamic_cast<CTraverseDefDlg*>(active) != nullptr;
            if (definitionShown)
                active->SendMessage(WM_COMMAND, IDCANCEL, 0);
        } });
    app->GetMainMenu()->Open();
    EXPECT_TRUE(definitionShown);
    // Back on the main page exactly once: closing it leaves no page and no
    // request behind.
    int opened = 0;
    Script({ [&] {
        if (Page() != nullptr) {
            ++opened;
            UiClickCenter(Page()->GetButton1()->GetSafeHwnd());
        }
    } });
    UiPumpUntilIdle();
    EXPECT_EQ(opened, 1);
    UiPumpUntilIdle();
    EXPECT_EQ(Page(), nullptr);
    EXPECT_EQ(app->GetMainMenu()->IsReopenRequested(), 0);
}

TEST_F(MainMenuTest, ASurveyorWalksToTheRawFileThePointListAndExit)
{
    app->SetMenuShortcuts(1);
    Start("-landscape");
    // The hand-held window's style is fixed to caption, system menu, border
    // and minimise box: its title is the program's alone.
    EXPECT_EQ(std::string(frame->GetWindowTextString()), "Kestrelwick");
    // Main page key 4: Survey Tools; there key 4: "Raw File Viewer".
    Script({ [] { UiKeyPress('4'); }, [] { UiKeyPress('4'); } });
    app->GetMainMenu()->Open();
    CRawFileEditorDlg* editor = frame->GetRawFileEditor();
    ASSERT_NE(editor->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(editor->IsWindowVisible());
    UiRenderScreenToPng(TestOutputPath("walk_raw_file_editor.png").c_str());
    editor->ShowWindow(SW_HIDE);

    // Main page key 8: Data Manager; there key 1: "Point Database".
    Script({ [] { UiKeyPress('8'); }, [] { UiKeyPress('1'); } });
    app->GetMainMenu()->Open();
    CCgPointDBFDlg* points = frame->GetPointDatabaseDlg();
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->IsWindowVisible());
    EXPECT_EQ(points->GetMode(), CCgPointDBFDlg::ModeManage);
    UiRenderScreenToPng(TestOutputPath("walk_point_database.png").c_str());

    // Closing the point list brings the menu back; there "Exit", "Yes".
    bool menuBack = false;
    Script({ [&] {
        menuBack = Page() != nullptr;
        UiClickCenter(Page()->GetButton2()->GetSafeHwnd());
    } });
    UiClickCenter(points->GetButton2()->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(menuBack);
    ASSERT_FALSE(boxes->boxes.empty());
    EXPECT_EQ(std::string(boxes->boxes.back().text), "Exit Kestrelwick?");
    EXPECT_EQ(std::string(boxes->boxes.back().caption), "Site");
    EXPECT_TRUE(UiTakeQuit());
}

TEST_F(MainMenuTest, KeyboardShortcutsRunsTheShortcutDialogAndComesBackToTheMainPage)
{
    Start("-desktop");
    bool shortcutsShown = false;
    std::string backOn;
    Script({ [] { ClickEntry(1); }, [] { ClickEntry(4); },
        [&] {
            auto* keys = dynamic_cast<CKeyMap*>(CWnd::FromHandle(::GetActiveWindow()));
            shortcutsShown = keys != nullptr && keys == app->GetKeyMap();
            if (keys != nullptr)
                UiClickCenter(keys->GetButton2()->GetSafeHwnd());
        },
        [&] {
            backOn = std::string(Page()->GetCaption());
            UiClickCenter(Page()->GetButton1()->GetSafeHwnd());
        } });
    app->GetMainMenu()->Open();
    EXPECT_TRUE(ScriptDone());
    EXPECT_TRUE(shortcutsShown);
    EXPECT_EQ(backOn, "Project: Site");
}

TEST_F(MainMenuTest, ExitAnsweredNoShowsTheMainPageAgain)
{
    Start("-desktop");
    boxes.reset();
    boxes = std::make_unique<MessageBoxRecorder>(IDNO);
    int pagesShown = 0;
    Script({ [&] {
                ++pagesShown;
                Back();
            },
        [&] {
            ++pagesShown;
            UiClickCenter(Page()->GetButton1()->GetSafeHwnd());
        } });
    app->GetMainMenu()->Open();
    EXPECT_EQ(pagesShown, 2);
    EXPECT_FALSE(UiTakeQuit());
}

TEST_F(MainMenuTest, CommandsForToolsNotBuiltAndKeysInEveryModeAreHarmless)
{
    Start("-desktop");
    for (UINT command : { 1748u, 22u, 1913u, 1573u, 2589u, 2413u, 2428u })
        frame->SendMessage(WM_COMMAND, command, 0);
    for (int mode = 3; mode <= 29; ++mode) {
        frame->SetToolbarMode(mode);
        frame->ApplyToolbarMode();
        for (UINT key : { UINT(VK_LEFT), UINT(VK_RETURN), UINT(VK_ESCAPE), UINT('1') })
            UiKeyPress(key);
        UiPumpUntilIdle();
    }
    frame->SetToolbarMode(3);
    SUCCEED();
}

} // namespace kw_main_menu_test
using namespace kw_main_menu_test;

namespace kw_main_menu_test {

// On a display (xvfb-run), the SDL2 back end shows the same first screen
// as the headless one: the main window with the main menu over it.
TEST_F(MainMenuTest, TheScreenBackEndShowsTheSameFirstScreen)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    std::vector<COLORREF> seen[2];
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && !UiUseScreen())
            GTEST_SKIP() << "the SDL2 back end cannot open the display";
        app = std::make_unique<RecordingApp>();
        app->SetAppDirectory(appFolder.c_str());
        Start("-landscape");
        const char* name = pass == 0 ? "first_screen_headless.png" : "first_screen_sdl2.png";
        Script({ [&] {
            UiRenderWindowToPng(frame->GetSafeHwnd(), TestOutputPath(name).c_str());
            CMenuDlg* page = Page();
            for (int i = 0; i < 3; ++i)
                seen[pass].push_back(UiRenderedPixel(page->GetEntryButton(i)->GetSafeHwnd(), 5, 5));
            seen[pass].push_back(UiRenderedPixel(page->GetSafeHwnd(), 100, 3));
            UiClickCenter(page->GetButton1()->GetSafeHwnd());
        } });
        app->GetMainMenu()->Open();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        UiTakeQuit();
    }
    EXPECT_EQ(seen[0], seen[1]);
    UiUseHeadless(1024, 768);
}

} // namespace kw_main_menu_test
using namespace kw_main_menu_test;

namespace kw_main_menu_test {

// Quorrin is started from the application folder, where the build puts it
// beside the field program; a stand-in there records that it ran.
TEST_F(MainMenuTest, StartsQuorrinFromTheApplicationFolderOrSaysItCannot)
{
    const std::string marker = root + "/quorrin-ran";
    const std::string program = appFolder + "/quorrin";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << marker << "'\n";
    ::chmod(program.c_str(), 0755);
    CMenuMain menu;
    EXPECT_EQ(menu.StartFeatureListProgram(), 1);
    bool ran = false;
    for (int i = 0; i < 500 && !ran; ++i) {
        ran = ::access(marker.c_str(), F_OK) == 0;
        if (!ran)
            ::usleep(10000);
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(BoxTexts(), "");

    ::unlink(program.c_str());
    EXPECT_EQ(menu.StartFeatureListProgram(), 0);
    EXPECT_EQ(BoxTexts(), "Unable to start Quorrin.exe\n");
}

} // namespace kw_main_menu_test
using namespace kw_main_menu_test;
