// The wait of an instrument command on the screen back end under xvfb-run,
// as the crew sees it: a shot whose distance never comes shows its wait
// window with Cancel on the display, a tap on Cancel ends the wait, the
// window is gone after it, and a tap made meanwhile on another window is not
// handed to that window afterwards.
#include "T2FakeInstrument.h"

#include "platform/win/tests/XDisplayDriver.h"
#include "ui/ProgressWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace t2test;

// kw-on-screen: WaitWindowOnScreen.* -- an instrument's wait window on the display, Cancel and a tap meanwhile

namespace kw_wait_window_on_screen_test {

TEST(WaitWindowOnScreen, AShotWithoutDistanceShowsItsWaitAndCancelEndsIt)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct BackToHeadless {
        ~BackToHeadless()
        {
            UiDestroyAllWindows();
            UiUseHeadless(1024, 768);
        }
    } backToHeadless;

    TempFolder folder;
    SetApplicationFolder(folder.Path().c_str());
    CKestrelwickApp app;
    app.SetInstrumentType(2);
    ScriptedMessageBoxes boxes;
    boxes.Install(0);
    FakeSerialDevice fake;
    CT2Instrument instrument;
    AimAt(instrument, fake, 0x40002);
    for (const char* command : { "C\r\n", "B\r\n", "/C 0\r\n", "*GLOFF\r\n" })
        fake.Answer(command, "\x06");
    fake.Answer(std::string(1, '\0'), "\x06");
    ASSERT_EQ(instrument.Connect(), 1);
    instrument.SetShowWaitWindows(1);

    // The window the crew works in, away from the wait window in the middle.
    CProgressWindow other(nullptr, "Other", 0, 1);
    other.MoveWindow(20, 20, 190, 150);
    UiPumpUntilIdle();
    HWND wait = FindWindow(nullptr, "");
    ASSERT_NE(wait, nullptr);
    const RECT waitCancel = xdisplay::PlaceOf(::GetDlgItem(wait, CProgressWindow::IdCancel));
    const RECT otherCancel = xdisplay::PlaceOf(other.GetDlgItem(CProgressWindow::IdCancel)->GetSafeHwnd());

    std::atomic<int> shownColours { 0 };
    std::atomic<bool> tapped { false };
    std::atomic<bool> waitEnded { false };
    std::optional<ManualClock> manual(std::in_place);
    ManualClock& clock = *manual;
    const uint64_t start = clock.Now();
    const size_t before = fake.Received().size();
    std::thread crew([&] {
        if (!fake.WaitForReceivedAfter(before, "Ea\r\n", 5000))
            return;
        // Two seconds into the wait, the display is looked at until the
        // wait window's Cancel is on it (or a while has passed).
        clock.MoveTo(start + 2000);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!waitEnded && std::chrono::steady_clock::now() < end) {
            if (cairo_surface_t* image = xdisplay::Capture()) {
                shownColours = xdisplay::ColoursWithin(image, waitCancel);
                cairo_surface_destroy(image);
            }
            if (shownColours >= 3)
                break;
            clock.Advance(100);
        }
        // A tap on the other window, then on the wait's Cancel: the wait
        // reads them in that order.
        tapped = xdisplay::TapCenter(otherCancel) && xdisplay::TapCenter(waitCancel);
        // The clock goes on at half the real pace (the wait looks at its
        // input each tenth of a second of it), which leaves the taps
        // seconds to come through the X server before the wait runs out.
        while (!waitEnded) {
            clock.Advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int cancelled = -1;
    const int answered = instrument.SendCommand("Ea\r\n", 0, '\n', 10, 1, &cancelled, "Measuring", "", 1);
    const uint64_t waited = clock.Now() - start;
    waitEnded = true;
    crew.join();
    manual.reset();

    EXPECT_GE(shownColours.load(), 3) << "two seconds in, the display did not show the wait's Cancel";
    EXPECT_TRUE(tapped);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(cancelled, 1) << "Cancel on the display did not end the wait";
    EXPECT_EQ(instrument.GetLastWaitEnd(), T2WaitEnd::Cancelled);
    EXPECT_LT(waited, 10000u);

    // After the wait: no window of it on the display, and the tap on the
    // other window was not kept for it, however long the loop that follows
    // waits for input (a message box's loop sleeps in the back end's wait).
    UiPumpUntilIdle();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, nullptr);
    MSG msg {};
    while (::GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER && msg.wParam == timer)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(::IsWindowVisible(wait));
    if (cairo_surface_t* image = xdisplay::Capture()) {
        EXPECT_EQ(xdisplay::ColoursWithin(image, waitCancel), 1) << "the wait window is left on the display";
        cairo_surface_destroy(image);
    } else {
        ADD_FAILURE() << "the display could not be read";
    }
    EXPECT_EQ(other.IsCancelled(), 0) << "a tap made during the wait reached a window after it";
    instrument.Disconnect();
    boxes.Restore();
}

} // namespace kw_wait_window_on_screen_test
using namespace kw_wait_window_on_screen_test;
