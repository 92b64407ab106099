// The main menu, the Exit question and a form dialog stand wholly inside
// the part of the main window's client area the program's window shows,
// whatever size the program's window has, on the desktop layout and on the
// hand-held ones, and wherever the last dialog was left; one that is open
// follows the window when it is resized. A hand-held device keeps its
// screen in view, its frame cut where the program's window is smaller, and
// the dialogs over that screen cover what is seen of it: a dialog past the
// window's edge is not drawn, and a modal one then holds the program with
// nothing to click. The main page, laid out small, keeps its entries drawn
// and at hand when the window grows again.
#include "ProjectFixture.h"

#include "platform/win/tests/XDisplayDriver.h"

#include "exchange/CCgPointDBFDlg.h"
#include "platform/base/MessageBox.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "shell/MessageDlg.h"
#include "ui/ProgressWindow.h"
#include "ui/SkinFrameDlg.h"
#include "ui/ToolButton.h"

#include <algorithm>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// kw-on-screen: DialogsInsideTheMainWindow.OnTheDisplayTheMenuOfASmallWindowIsDrawnAndTakesATap -- a small program window on the display, its menu drawn inside and tapped
// kw-on-screen: DialogsInsideTheMainWindow.OnTheDisplayThePortraitDeviceInASmallWindowShowsItsMenuWhole -- the portrait device in a program window lower than its screen, its menu's bottom buttons drawn and tapped

namespace kw_dialogs_inside_main_window_test {

class DialogsInsideTheMainWindow : public ProjectTest {
public:
    void Start(const char* option)
    {
        CommandLine({ "kestrelwick", option });
        ASSERT_TRUE(app->InitInstance());
        frame = app->GetMainFrame();
        MSG msg;
        while (::PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) { }
        app->GetProjectDoc()->SetProjectName("Site");
        app->OnProjectOpened();
        UiPumpUntilIdle();
    }

    static CWnd* Active() { return CWnd::FromHandle(::GetActiveWindow()); }
    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(Active()); }
    // A click on a button of the open dialog, when there is one (a script
    // gone astray then stalls and says so rather than crashing), where it
    // is seen on the screen: one drawn elsewhere, or not at all, is missed.
    static void Click(CWnd* button)
    {
        if (button == nullptr || button->GetSafeHwnd() == nullptr)
            return;
        CRect r;
        button->GetWindowRect(&r);
        const CPoint at = r.CenterPoint();
        UiMouseDown(nullptr, at.x, at.y);
        UiMouseUp(nullptr, at.x, at.y);
    }
    // The page's caption: the pages are told apart by it.
    static std::string Title(CXGDialog* page) { return page != nullptr ? std::string(page->GetCaption()) : ""; }
    // Whether the button is drawn: its face, frame and text show more than
    // the one colour of what lies under an undrawn one.
    static bool Drawn(CWnd* button)
    {
        if (button == nullptr || button->GetSafeHwnd() == nullptr)
            return false;
        CRect r;
        button->GetClientRect(&r);
        std::vector<COLORREF> seen;
        for (int y = r.top + 1; y < r.bottom - 1 && seen.size() < 3; ++y)
            for (int x = r.left + 1; x < r.right - 1 && seen.size() < 3; ++x)
                if (const COLORREF c = UiRenderedPixel(button->GetSafeHwnd(), x, y);
                    std::find(seen.begin(), seen.end(), c) == seen.end())
                    seen.push_back(c);
        return seen.size() >= 3;
    }
    static CWnd* Entry(int listIndex) { return Page() != nullptr ? Page()->GetEntryButton(listIndex) : nullptr; }
    static CWnd* Bottom(int which)
    {
        auto* dialog = dynamic_cast<CXGDialog*>(Active());
        if (dialog == nullptr)
            return nullptr;
        return which == 1 ? static_cast<CWnd*>(dialog->GetButton1()) : static_cast<CWnd*>(dialog->GetButton2());
    }

    // The main window's client area on the screen.
    CRect Client() const
    {
        CRect client;
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
        return client;
    }
    // What the program's window shows of it.
    CRect ClientInView() const
    {
        CRect shown;
        shown.IntersectRect(Client(), CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
        return shown;
    }

    // Where the window stands against the part of the main window's client
    // area that is seen: "inside", or both rectangles.
    std::string PlaceOf(CWnd* window) const
    {
        if (window == nullptr || window->GetSafeHwnd() == nullptr)
            return "no window";
        const CRect client = ClientInView();
        CRect r;
        window->GetWindowRect(&r);
        if (r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
            return "inside";
        auto text = [](const CRect& x) {
            return "(" + std::to_string(x.left) + "," + std::to_string(x.top) + ")-(" + std::to_string(x.right) + ","
                + std::to_string(x.bottom) + ")";
        };
        return std::string(window->GetWindowTextString()) + " at " + text(r) + ", client " + text(client);
    }

    CMainFrame* frame = nullptr;
};

// A layout, a size the program's window is given with the main menu open,
// and the place the last dialog was left at (none, or far past the window).
using ResizeCase = std::tuple<const char*, SIZE, POINT>;

class DialogsInsideAResizedWindow : public DialogsInsideTheMainWindow,
                                    public ::testing::WithParamInterface<ResizeCase> { };

TEST_P(DialogsInsideAResizedWindow, MenuQuestionAndFormStayInside)
{
    const auto& [option, size, remembered] = GetParam();
    const bool handHeld = std::string(option) != "-desktop";
    StartProgramWithProject(option);
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    if (handHeld) {
        ASSERT_NE(app->GetSkinFrame(), nullptr) << "the device frame around the hand-held screen";
    }
    app->SetDialogPosition(remembered.x, remembered.y);
    // The question is the program's own box, seen and answered by keys.
    auto previous = SetMessageBoxHandler(nullptr);
    auto presenter = SetMessageBoxPresenter(nullptr);
    InstallMessageDlgPresenter();
    std::string menuOpen, menuResized, screenInView, question, menuAgain, settings, form, grown;
    std::string mainPage;
    bool grownEntryDrawn = false;
    bool questionAsked = false;
    IdleScript script;
    script.Run({
        [&] {
            menuOpen = PlaceOf(Page());
            UiResizeScreen(size.cx, size.cy);
            UiPumpUntilIdle();
            menuResized = PlaceOf(Page());
            // The device's screen is seen whole where the program's window
            // holds it, and from its top-left corner where it does not.
            const CRect client = Client(), shown = ClientInView();
            const CSize expected(std::min<int>(client.Width(), size.cx), std::min<int>(client.Height(), size.cy));
            screenInView = shown.TopLeft() == client.TopLeft() && shown.Size() == expected
                ? "in view"
                : "client (" + std::to_string(client.left) + "," + std::to_string(client.top) + ") "
                    + std::to_string(client.Width()) + "x" + std::to_string(client.Height()) + ", seen "
                    + std::to_string(shown.Width()) + "x" + std::to_string(shown.Height());
            UiKeyPress(VK_ESCAPE);
        },
        [&] {
            auto* box = dynamic_cast<CMessageDlg*>(Active());
            questionAsked = box != nullptr;
            question = PlaceOf(box) + (box != nullptr ? "" : " (" + PlaceOf(Active()) + ")");
            UiKeyPress(VK_ESCAPE); // No
        },
        [&] {
            menuAgain = PlaceOf(Page());
            Click(Entry(1)); // Settings
        },
        [&] {
            settings = PlaceOf(Page());
            Click(Entry(1)); // Units and Scale
        },
        [&] {
            auto* dialog = dynamic_cast<CXGDialog*>(Active());
            form = dialog != nullptr && Page() == nullptr ? PlaceOf(dialog) : "no form dialog";
            Click(Bottom(2));
        },
        [&] {
            // The main page, laid out in this size, follows the window back
            // to a large one: its entries are there to pick.
            mainPage = Title(Page());
            UiResizeScreen(1024, 768);
            UiPumpUntilIdle();
            grownEntryDrawn = Drawn(Entry(1));
            Click(Entry(1)); // Settings
        },
        [&] {
            grown = Page() != nullptr && Title(Page()) != mainPage ? PlaceOf(Page()) : "the Settings entry missed";
            Click(Bottom(2));
        },
        [&] { Click(Bottom(1)); }, // Map View
    });
    app->GetMainMenu()->Open();
    SetMessageBoxPresenter(std::move(presenter));
    SetMessageBoxHandler(std::move(previous));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(menuOpen, "inside") << "the main menu as it opened on the large window";
    EXPECT_EQ(menuResized, "inside") << "the open main menu after the resize";
    EXPECT_EQ(screenInView, "in view") << "the main window's client area";
    EXPECT_TRUE(questionAsked) << "Escape on the main page asks before ending";
    EXPECT_EQ(question, "inside") << "the Exit question";
    EXPECT_EQ(menuAgain, "inside") << "the main menu after No";
    EXPECT_EQ(settings, "inside") << "the Settings page";
    EXPECT_EQ(form, "inside") << "Units and Scale";
    EXPECT_TRUE(grownEntryDrawn) << "the main page's Settings entry drawn after the window grew again";
    EXPECT_EQ(grown, "inside") << "the Settings page picked after the window grew again";
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(LayoutsSizesAndPlaces, DialogsInsideAResizedWindow,
    ::testing::Combine(::testing::Values("-desktop", "-landscape", "-portrait"),
        // The last is smaller than the portrait device's screen itself.
        ::testing::Values(SIZE { 420, 300 }, SIZE { 800, 600 }, SIZE { 1200, 300 }, SIZE { 230, 300 }),
        ::testing::Values(POINT { -1, -1 }, POINT { 1900, 1400 })),
    [](const ::testing::TestParamInfo<ResizeCase>& info) {
        const SIZE size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param) + 1) + "_" + std::to_string(size.cx) + "x"
            + std::to_string(size.cy)
            + (std::get<2>(info.param).x < 0 ? "_NoRememberedPlace" : "_RememberedFarBottomRight");
    });

// A modeless window (the Point Database) left open while the program's
// window is resized stays inside the main window's client area, and opens
// inside it again at the new size.
using ModelessCase = std::tuple<const char*, SIZE>;

class ModelessWindowsInsideAResizedWindow : public DialogsInsideTheMainWindow,
                                            public ::testing::WithParamInterface<ModelessCase> { };

TEST_P(ModelessWindowsInsideAResizedWindow, ThePointDatabaseFollowsTheResize)
{
    const auto& [option, size] = GetParam();
    StartProgramWithProject(option);
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_COMMAND, CMainFrame::CmdPointDatabase, 0);
    UiPumpUntilIdle();
    CWnd* points = frame->GetPointDatabaseDlg();
    ASSERT_NE(points, nullptr);
    ASSERT_TRUE(points->IsWindowVisible());
    EXPECT_EQ(PlaceOf(points), "inside") << "opened on the large window";
    ASSERT_TRUE(UiResizeScreen(size.cx, size.cy));
    UiPumpUntilIdle();
    EXPECT_EQ(PlaceOf(points), "inside") << "open across the resize";
    points->ShowWindow(SW_HIDE);
    UiPumpUntilIdle();
    frame->SendMessage(WM_COMMAND, CMainFrame::CmdPointDatabase, 0);
    UiPumpUntilIdle();
    EXPECT_EQ(PlaceOf(frame->GetPointDatabaseDlg()), "inside") << "opened again after the resize";
    app->ExitInstance();
}

// The progress window of a long task (an import, a file loaded) shows
// inside the main window and follows it when the window is resized while
// the task runs.
TEST_P(ModelessWindowsInsideAResizedWindow, AProgressWindowFollowsTheResize)
{
    const auto& [option, size] = GetParam();
    StartProgramWithProject(option);
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    {
        CProgressWindow progress(nullptr, "Loading Point Database", 0, 1);
        progress.SetRange(0, 10, 1);
        progress.StepIt();
        UiPumpUntilIdle();
        EXPECT_EQ(PlaceOf(&progress), "inside") << "shown on the large window";
        EXPECT_TRUE(UiResizeScreen(size.cx, size.cy));
        progress.StepIt();
        progress.PumpMessages();
        UiPumpUntilIdle();
        EXPECT_EQ(PlaceOf(&progress), "inside") << "after the resize";
    }
    app->ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndSizes, ModelessWindowsInsideAResizedWindow,
    ::testing::Combine(::testing::Values("-desktop", "-landscape", "-portrait"),
        ::testing::Values(SIZE { 420, 300 }, SIZE { 800, 600 }, SIZE { 1200, 300 })),
    [](const ::testing::TestParamInfo<ModelessCase>& info) {
        const SIZE size = std::get<1>(info.param);
        return std::string(std::get<0>(info.param) + 1) + "_" + std::to_string(size.cx) + "x"
            + std::to_string(size.cy);
    });

// What a person at the display met of the main menu: where it stood,
// whether its "Map View" button was drawn, and whether a tap on it closed
// the menu.
struct MenuOnTheDisplay {
    std::string placed;
    bool shown = false;
    bool tapped = false;
};

// Opens the main menu; a person looks at the display until "Map View" is
// drawn there, then taps it (one that never shows is closed for the test to
// end).
MenuOnTheDisplay TapMapViewOnTheDisplay(const DialogsInsideTheMainWindow& test, CKestrelwickApp& app)
{
    std::atomic<bool> shown { false };
    std::atomic<bool> tapped { false };
    std::string placed;
    std::thread person;
    IdleScript script;
    script.Run({ [&] {
        CMenuDlg* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandle(::GetActiveWindow()));
        placed = test.PlaceOf(page);
        const HWND pageWindow = page != nullptr ? page->GetSafeHwnd() : nullptr;
        const RECT button = page != nullptr ? xdisplay::PlaceOf(page->GetButton1()->GetSafeHwnd()) : RECT {};
        person = std::thread([&shown, &tapped, pageWindow, button] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!shown && std::chrono::steady_clock::now() < end) {
                if (cairo_surface_t* image = xdisplay::Capture()) {
                    shown = xdisplay::ColoursWithin(image, button) >= 3;
                    cairo_surface_destroy(image);
                }
            }
            if (shown && xdisplay::TapCenter(button)) {
                const auto closing = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (::IsWindow(pageWindow) && std::chrono::steady_clock::now() < closing)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                tapped = !::IsWindow(pageWindow);
            }
            if (!tapped && ::IsWindow(pageWindow))
                ::PostMessage(pageWindow, WM_COMMAND, IDOK, 0);
        });
    } });
    app.GetMainMenu()->Open();
    if (person.joinable())
        person.join();
    return MenuOnTheDisplay { placed, shown, tapped };
}

// On the display: the program's window made small, the remembered place far
// off; the main menu must be drawn inside the window and take a tap.
TEST_F(DialogsInsideTheMainWindow, OnTheDisplayTheMenuOfASmallWindowIsDrawnAndTakesATap)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    app = std::make_unique<RecordingApp>();
    app->SetAppDirectory(appFolder.c_str());
    app->SetDataPath((root + "/").c_str());
    Start("-desktop");
    const bool resized = UiResizeScreen(420, 300);
    UiPumpUntilIdle();
    app->SetDialogPosition(1900, 1400);
    const MenuOnTheDisplay menu = TapMapViewOnTheDisplay(*this, *app);
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiTakeQuit();
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(resized) << "the program's window could not be made small";
    EXPECT_EQ(menu.placed, "inside");
    EXPECT_TRUE(menu.shown) << "the display never showed the menu's Map View button";
    EXPECT_TRUE(menu.tapped) << "the tap on Map View did not close the menu";
}

// On the display: the portrait device in a program's window lower than its
// screen. The screen is shown from its top, and the menu over it covers
// what is seen, its bottom buttons drawn and answering a tap.
TEST_F(DialogsInsideTheMainWindow, OnTheDisplayThePortraitDeviceInASmallWindowShowsItsMenuWhole)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    StartProgramWithProject("-portrait");
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    const bool resized = UiResizeScreen(420, 300);
    UiPumpUntilIdle();
    const CRect client = Client();
    const MenuOnTheDisplay menu = TapMapViewOnTheDisplay(*this, *app);
    app->ExitInstance();
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiTakeQuit();
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(resized) << "the program's window could not be made small";
    EXPECT_EQ(client.top, 0) << "the device's screen starts at the window's top";
    EXPECT_TRUE(client.left >= 0 && client.right <= 420) << client.left << ".." << client.right;
    EXPECT_EQ(menu.placed, "inside");
    EXPECT_TRUE(menu.shown) << "the display never showed the menu's Map View button";
    EXPECT_TRUE(menu.tapped) << "the tap on Map View did not close the menu";
}

} // namespace kw_dialogs_inside_main_window_test
using namespace kw_dialogs_inside_main_window_test;
