// Dialogs, menus and boxes owned by a window stand inside that window's
// client area on the screen, wherever they were asked to stand, and follow
// it when the screen (the program's one desktop window) changes size.
#include "WinTestSupport.h"

#include "XDisplayDriver.h"

#include "platform/win/MessageBoxWindow.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// kw-on-screen: OwnedWindowsInside.OnTheDisplayATapOnABoxNearTheBottomOpensItsList -- a combo box low in a window smaller than the display, tapped there: its list opens beside it and stays open

namespace kw_owned_windows_inside_test {

class OwnedWindowsInside : public WinTest {
protected:
    // A main window maximized on a screen of the given size, as the
    // program's desktop layout shows it.
    HWND MainOn(SIZE screen)
    {
        UiResizeScreen(screen.cx, screen.cy);
        WNDCLASS wc {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "KwOwnerMain";
        RegisterClass(&wc);
        HWND main = CreateWindowEx(0, "KwOwnerMain", "Main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
            nullptr, nullptr, nullptr);
        ShowWindow(main, SW_SHOWMAXIMIZED);
        UiPumpUntilIdle();
        return main;
    }
    // A dialog-sized window owned by `owner`, asked to stand at `at`.
    static HWND OwnedAt(HWND owner, POINT at, SIZE size = SIZE { 326, 266 })
    {
        HWND w = CreateWindowEx(0, "KwOwnerMain", "Owned", WS_POPUP | WS_CAPTION, 0, 0, size.cx, size.cy, owner,
            nullptr, nullptr, nullptr);
        MoveWindow(w, at.x, at.y, size.cx, size.cy, TRUE);
        ShowWindow(w, SW_SHOW);
        UiPumpUntilIdle();
        return w;
    }
    static RECT ClientOnScreen(HWND hwnd)
    {
        RECT r = ClientRectOf(hwnd);
        POINT o { 0, 0 };
        ClientToScreen(hwnd, &o);
        OffsetRect(&r, o.x, o.y);
        return r;
    }
    static std::string Inside(const RECT& inner, const RECT& outer)
    {
        if (inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
            && inner.bottom <= outer.bottom)
            return "inside";
        return "at (" + std::to_string(inner.left) + "," + std::to_string(inner.top) + ")-("
            + std::to_string(inner.right) + "," + std::to_string(inner.bottom) + ") outside (" + std::to_string(outer.left)
            + "," + std::to_string(outer.top) + ")-(" + std::to_string(outer.right) + ","
            + std::to_string(outer.bottom) + ")";
    }
};

TEST_F(OwnedWindowsInside, AnOwnedWindowOpensInsideAndFollowsTheScreen)
{
    const SIZE sizes[] = { { 420, 300 }, { 800, 600 }, { 1200, 300 } };
    const struct {
        const char* name;
        POINT at;
    } wanted[] = { { "centre of a large screen", { 349, 251 } }, { "far bottom-right", { 1900, 1400 } },
        { "far top-left", { -800, -600 } } };
    for (const SIZE& size : sizes)
        for (const auto& w : wanted) {
            SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy) + ", " + w.name);
            HWND main = MainOn(SIZE { 1024, 768 });
            HWND owned = OwnedAt(main, w.at);
            EXPECT_EQ(Inside(WindowRectOf(owned), ClientOnScreen(main)), "inside") << "opened on the large screen";
            ASSERT_TRUE(UiResizeScreen(size.cx, size.cy));
            UiPumpUntilIdle();
            EXPECT_EQ(Inside(WindowRectOf(owned), ClientOnScreen(main)), "inside") << "after the resize";
            // Opened anew on the small screen at the same wanted place.
            HWND again = OwnedAt(main, w.at);
            EXPECT_EQ(Inside(WindowRectOf(again), ClientOnScreen(main)), "inside") << "opened after the resize";
            UiDestroyAllWindows();
        }
}

TEST_F(OwnedWindowsInside, AWindowOwnedThroughADialogKeepsToTheMainWindow)
{
    HWND main = MainOn(SIZE { 800, 600 });
    HWND dialog = OwnedAt(main, POINT { 100, 100 });
    HWND box = OwnedAt(dialog, POINT { 700, 500 }, SIZE { 240, 120 });
    EXPECT_EQ(Inside(WindowRectOf(box), ClientOnScreen(main)), "inside");
    ASSERT_TRUE(UiResizeScreen(420, 300));
    UiPumpUntilIdle();
    EXPECT_EQ(Inside(WindowRectOf(dialog), ClientOnScreen(main)), "inside");
    EXPECT_EQ(Inside(WindowRectOf(box), ClientOnScreen(main)), "inside");
}

// Larger than the client area: on the screen as far as it fits, its top
// left corner (caption and first controls) always there.
TEST_F(OwnedWindowsInside, AWindowLargerThanTheAreaShowsItsTopLeftCorner)
{
    HWND main = MainOn(SIZE { 420, 300 });
    const RECT client = ClientOnScreen(main);
    const struct {
        const char* name;
        SIZE size;
        RECT expected;
    } cases[] = {
        // Taller than the client area, not than the screen: as low as the
        // client area's top allows, its bottom on the screen's edge.
        { "taller than the client area", { 200, 290 },
            { client.right - 200, 300 - 290, client.right, 300 } },
        { "larger than the screen", { 500, 400 }, { 0, 0, 500, 400 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owned = OwnedAt(main, POINT { 1900, 1400 }, c.size);
        const RECT r = WindowRectOf(owned);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        DestroyWindow(owned);
    }
}

TEST_F(OwnedWindowsInside, APopupMenuOpensInsideTheMainWindow)
{
    HWND main = MainOn(SIZE { 420, 300 });
    HMENU menu = CreatePopupMenu();
    for (int i = 0; i < 8; ++i)
        AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(100 + i), ("Entry number " + std::to_string(i)).c_str());
    RECT place {};
    UiQueueIdleAction([&] {
        HWND popup = FindWindow("#32768", nullptr);
        if (popup != nullptr)
            place = WindowRectOf(popup);
        UiKeyPress(VK_ESCAPE);
    });
    // Asked for beside the screen's bottom-right corner.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, 600, 500, 0, main, nullptr);
    DestroyMenu(menu);
    ASSERT_GT(place.right, place.left) << "no menu was shown";
    EXPECT_EQ(Inside(place, ClientOnScreen(main)), "inside");
}

// A combo box's list drops where there is room for it inside the main
// window: below the box, else above it, else on the side with more room
// and no longer than fits there. It never covers the box it belongs to.
TEST_F(OwnedWindowsInside, ADropListOpensBesideItsBoxInsideTheMainWindow)
{
    const struct {
        const char* name;
        SIZE screen;
        RECT main; // empty: maximized on the screen
        int boxFromClientBottom; // where the box stands
        int items;
    } cases[] = {
        { "near the bottom of a window smaller than the screen", { 800, 600 }, { 20, 20, 420, 320 }, 30, 8 },
        { "near the bottom of a small maximized window", { 420, 300 }, {}, 30, 8 },
        { "in the middle of a low window, room neither below nor above", { 800, 600 }, { 20, 20, 420, 180 }, 80,
            20 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND main = MainOn(c.screen);
        if (c.main.right > c.main.left) {
            ShowWindow(main, SW_RESTORE);
            MoveWindow(main, c.main.left, c.main.top, c.main.right - c.main.left, c.main.bottom - c.main.top, TRUE);
            UiPumpUntilIdle();
        }
        const RECT client = ClientOnScreen(main);
        const int boxTop = (client.bottom - client.top) - c.boxFromClientBottom;
        HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 20,
            boxTop, 150, 300, main, reinterpret_cast<HMENU>(101), nullptr, nullptr);
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < c.items; ++i)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Choice " + std::to_string(i)).c_str()));
        UiClickCenter(combo);
        UiPumpUntilIdle();
        HWND list = FindWindow("ComboLBox", nullptr);
        // Dropped where the tap on the box lands on no entry: the list
        // stays open and nothing is chosen yet.
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "the tap on the box chose an entry";
        ASSERT_NE(list, nullptr) << "the list did not stay open";
        const RECT dropped = WindowRectOf(list);
        const RECT box = WindowRectOf(combo);
        EXPECT_EQ(Inside(dropped, client), "inside");
        RECT overlap {};
        EXPECT_FALSE(IntersectRect(&overlap, &dropped, &box))
            << "the list at " << dropped.top << ".." << dropped.bottom << " covers the box at " << box.top << ".."
            << box.bottom;
        EXPECT_GE(dropped.bottom - dropped.top, static_cast<LONG>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0)));
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        UiDestroyAllWindows();
    }
}

// On the display: a tap on a combo box low in a main window smaller than
// the display opens its list above the box, where the release of the tap
// chooses nothing; the list stays open for the choice.
TEST_F(OwnedWindowsInside, OnTheDisplayATapOnABoxNearTheBottomOpensItsList)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    UiSetManualClock(false);
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "KwOwnerMain";
    RegisterClass(&wc);
    HWND main = CreateWindowEx(
        0, "KwOwnerMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 260, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    const RECT client = ClientOnScreen(main);
    HWND combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 20,
        (client.bottom - client.top) - 30, 150, 200, main, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (int i = 0; i < 8; ++i)
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Choice " + std::to_string(i)).c_str()));
    UpdateWindow(main);
    const RECT box = xdisplay::PlaceOf(combo);

    std::atomic<bool> done { false };
    std::atomic<bool> shown { false };
    std::atomic<bool> tapped { false };
    std::thread person([&] { tapped = xdisplay::TapWhenShown(box, done, shown); });
    // The window layer's loop runs until the tap was made and a moment
    // after, for the release to arrive wherever it lands.
    auto settled = std::chrono::steady_clock::time_point::max();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < std::min(end, settled)) {
        MSG msg {};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (tapped && settled == std::chrono::steady_clock::time_point::max())
            settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    done = true;
    person.join();
    const bool open = SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    const LRESULT chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
    HWND list = FindWindow("ComboLBox", nullptr);
    const RECT dropped = list != nullptr ? WindowRectOf(list) : RECT {};
    DestroyWindow(main);
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(shown) << "the display never showed the box";
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(open) << "the list did not stay open";
    EXPECT_EQ(chosen, CB_ERR) << "the tap on the box chose an entry";
    EXPECT_EQ(Inside(dropped, client), "inside");
}

TEST_F(OwnedWindowsInside, AMessageBoxOpensInsideTheMainWindow)
{
    HWND main = MainOn(SIZE { 420, 300 });
    // A dialog far off at the bottom right owns the box: the box is centred
    // on it, then taken in.
    HWND dialog = CreateWindowEx(0, "KwOwnerMain", "Owned", WS_POPUP | WS_CAPTION, 1900, 1400, 326, 266, main,
        nullptr, nullptr, nullptr);
    RECT place {};
    UiQueueIdleAction([&] {
        HWND box = GetActiveWindow();
        if (box != nullptr && box != main && box != dialog)
            place = WindowRectOf(box);
        UiKeyPress(VK_RETURN);
    });
    RunMessageBoxWindow(dialog, "Exit the program?", "Question", MB_YESNO);
    ASSERT_GT(place.right, place.left) << "no box was shown";
    EXPECT_EQ(Inside(place, ClientOnScreen(main)), "inside");
}

} // namespace kw_owned_windows_inside_test
using namespace kw_owned_windows_inside_test;
