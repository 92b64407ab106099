// A loop nested in a handler that only peeks at the queue between pieces of
// its work (never waiting on it), on the screen back end under xvfb-run:
// the display shows what the loop's windows look like, and a tap made
// through the X server reaches them while the loop runs.
#include "WinTestSupport.h"

#include "XDisplayDriver.h"

#include <atomic>
#include <chrono>
#include <thread>

// kw-on-screen: NestedLoopOnScreen.* -- the window of a loop that only peeks, shown and tapped on the display

namespace kw_nested_loop_on_screen_test {

constexpr UINT kButtonId = 4711;

std::atomic<int> g_clicks { 0 };

LRESULT CALLBACK ButtonOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
        ++g_clicks;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(NestedLoopOnScreen, AWindowOfAPeekingLoopIsShownAndTakesTaps)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    UiSetManualClock(false);
    g_clicks = 0;
    WNDCLASS wc {};
    wc.lpfnWndProc = ButtonOwnerProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "KwPeekingLoopOwner";
    RegisterClass(&wc);
    // The loop's work begins after the window appeared: nothing here waits
    // on the queue, so only the loop's peeks can show it and read taps.
    HWND owner = CreateWindowEx(0, "KwPeekingLoopOwner", "Working", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 150,
        240, 120, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND button = CreateWindowEx(0, "Button", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 40, 160, 30,
        owner, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonId)), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    UpdateWindow(owner);
    const RECT place = xdisplay::PlaceOf(button);

    std::atomic<bool> loopDone { false };
    std::atomic<bool> shown { false };
    std::atomic<bool> tapped { false };
    // Looks at the display until the button is on it, then taps it.
    std::thread person([&] { tapped = xdisplay::TapWhenShown(place, loopDone, shown); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (g_clicks == 0 && std::chrono::steady_clock::now() < end) {
        // A piece of the handler's work, then whatever came meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MSG msg {};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    loopDone = true;
    person.join();
    DestroyWindow(owner);
    UiUseHeadless(1024, 768);
    EXPECT_TRUE(shown) << "the display never showed the loop's window";
    EXPECT_TRUE(tapped);
    EXPECT_EQ(g_clicks.load(), 1) << "the tap did not reach the loop's window";
}

} // namespace kw_nested_loop_on_screen_test
using namespace kw_nested_loop_on_screen_test;
