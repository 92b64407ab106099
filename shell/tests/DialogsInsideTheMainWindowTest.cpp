// The main menu, the Exit question and a form dialog stand wholly inside
// the main window's client area whatever size the program's window has and
// wherever the last dialog was left, and one that is open follows the
// window when it is resized: a dialog past the window's edge is not drawn,
// and a modal one then holds the program with nothing to click.
#include "StartupFixture.h"

#include "platform/win/tests/XDisplayDriver.h"

#include "platform/base/MessageBox.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "shell/MessageDlg.h"
#include "ui/ToolButton.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// kw-on-screen: DialogsInsideTheMainWindow.OnTheDisplayTheMenuOfASmallWindowIsDrawnAndTakesATap -- a small program window on the display, its menu drawn inside and tapped

namespace kw_dialogs_inside_main_window_test {

class DialogsInsideTheMainWindow : public StartupTest {
protected:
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
    // gone astray then stalls and says so rather than crashing).
    static void Click(CWnd* button)
    {
        if (button != nullptr && button->GetSafeHwnd() != nullptr)
            UiClickCenter(button->GetSafeHwnd());
    }
    static CWnd* Entry(int listIndex) { return Page() != nullptr ? Page()->GetEntryButton(listIndex) : nullptr; }
    static CWnd* Bottom(int which)
    {
        auto* dialog = dynamic_cast<CXGDialog*>(Active());
        if (dialog == nullptr)
            return nullptr;
        return which == 1 ? static_cast<CWnd*>(dialog->GetButton1()) : static_cast<CWnd*>(dialog->GetButton2());
    }

    // Where the window stands against the main window's client area:
    // "inside", or both rectangles.
    std::string PlaceOf(CWnd* window) const
    {
        if (window == nullptr || window->GetSafeHwnd() == nullptr)
            return "no window";
        CRect client;
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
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

TEST_F(DialogsInsideTheMainWindow, MenuQuestionAndFormStayInsideAfterAResize)
{
    const SIZE sizes[] = { { 420, 300 }, { 800, 600 }, { 1200, 300 } };
    const struct {
        const char* name;
        POINT remembered;
    } places[] = { { "no remembered place", { -1, -1 } }, { "remembered far bottom-right", { 1900, 1400 } } };
    for (const SIZE& size : sizes)
        for (const auto& place : places) {
            const std::string name = std::to_string(size.cx) + "x" + std::to_string(size.cy) + ", " + place.name;
            SCOPED_TRACE(name);
            app = std::make_unique<RecordingApp>();
            app->SetAppDirectory(appFolder.c_str());
            app->SetDataPath((root + "/").c_str());
            Start("-desktop");
            app->SetDialogPosition(place.remembered.x, place.remembered.y);
            // The question is the program's own box, seen and answered by keys.
            auto previous = SetMessageBoxHandler(nullptr);
            auto presenter = SetMessageBoxPresenter(nullptr);
            InstallMessageDlgPresenter();
            std::string menuOpen, menuResized, question, menuAgain, settings, form;
            bool questionAsked = false;
            IdleScript script;
            script.Run({
                [&] {
                    menuOpen = PlaceOf(Page());
                    UiResizeScreen(size.cx, size.cy);
                    UiPumpUntilIdle();
                    menuResized = PlaceOf(Page());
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
                [&] { Click(Bottom(2)); },
                [&] { Click(Bottom(1)); }, // Map View
            });
            app->GetMainMenu()->Open();
            SetMessageBoxPresenter(std::move(presenter));
            SetMessageBoxHandler(std::move(previous));
            EXPECT_TRUE(script.Done());
            EXPECT_EQ(menuOpen, "inside") << "the main menu as it opened on the large window";
            EXPECT_EQ(menuResized, "inside") << "the open main menu after the resize";
            EXPECT_TRUE(questionAsked) << "Escape on the main page asks before ending";
            EXPECT_EQ(question, "inside") << "the Exit question";
            EXPECT_EQ(menuAgain, "inside") << "the main menu after No";
            EXPECT_EQ(settings, "inside") << "the Settings page";
            EXPECT_EQ(form, "inside") << "Units and Scale";
            UiDestroyAllWindows();
            UiPumpUntilIdle();
            UiTakeQuit();
            UiResizeScreen(1024, 768);
        }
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

    std::atomic<bool> shown { false };
    std::atomic<bool> tapped { false };
    std::string placed;
    std::thread person;
    IdleScript script;
    script.Run({ [&] {
        CMenuDlg* page = Page();
        placed = PlaceOf(page);
        const HWND pageWindow = page != nullptr ? page->GetSafeHwnd() : nullptr;
        const RECT button = page != nullptr ? xdisplay::PlaceOf(page->GetButton1()->GetSafeHwnd()) : RECT {};
        person = std::thread([&shown, &tapped, pageWindow, button] {
            // Looks at the display until "Map View" is on it, then taps it;
            // one that never shows is closed for the test to end.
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
    app->GetMainMenu()->Open();
    if (person.joinable())
        person.join();
    UiDestroyAllWindows();
    UiPumpUntilIdle();
    UiTakeQuit();
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(resized) << "the program's window could not be made small";
    EXPECT_EQ(placed, "inside");
    EXPECT_TRUE(shown) << "the display never showed the menu's Map View button";
    EXPECT_TRUE(tapped) << "the tap on Map View did not close the menu";
}

} // namespace kw_dialogs_inside_main_window_test
using namespace kw_dialogs_inside_main_window_test;
