// The wait of an instrument command on the screen back end under xvfb-run,
// as the crew sees it: a shot whose distance never comes shows its wait
// window with Cancel on the display, a tap on Cancel ends the wait, the
// window is gone after it, and a tap made meanwhile on another window is not
// handed to that window afterwards. A turn started in Set Angle shows its
// wait over the dialog, which stays drawn under it; the dialog is still
// open after the wait whatever was typed meanwhile, and the message that a
// turn failed stays until it is read.
#include "T2FakeInstrument.h"

#include "foundation/LoadStr.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/win/tests/XDisplayDriver.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2SetAngleDlg.h"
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

// A robotic station turned from Set Angle (Move Absolute), as the crew does
// it at the display: two seconds into the turn the wait window shows its
// Cancel and the dialog under it is drawn as it was before the turn. With
// `cancel`, Escape is pressed and the place where the failure message will
// stand is tapped during the wait, then Cancel: the message comes and
// stays until its OK is tapped, and Set Angle stays open. Without, the
// robot's answer ends the wait: its window goes, no message comes.
struct TurnSeen {
    bool dialogShown = false;
    bool waitShown = false;
    double dialogAlike = 0.0;
    bool messageShown = false;
    bool messageStayed = false;
    bool dialogAfterAlike = false;
    bool closedByCrew = false;
    bool taps = true;
};

void TurnFromSetAngle(TurnAnswer answer, bool cancel, TurnSeen* seen, const char* shotName)
{
    TempFolder folder;
    SetApplicationFolder(folder.Path().c_str());
    AttachResourceTable();
    CKestrelwickApp app;
    app.SetInstrumentType(2);
    FakeSerialDevice fake;
    CT2Instrument* instrument = app.GetInstrument();
    {
        ScriptedMessageBoxes boxes;
        boxes.Install(0);
        ConnectGeoComRobot(*instrument, fake, "%R1P,0,9029:0\r\n", answer);
        boxes.Restore();
    }
    ASSERT_EQ(instrument->IsConnected(), 1);
    instrument->SetShowWaitWindows(1);
    HWND wait = FindWindow(nullptr, "");
    ASSERT_NE(wait, nullptr);
    const RECT waitPlace = xdisplay::PlaceOf(wait);
    const RECT waitCancel = xdisplay::PlaceOf(::GetDlgItem(wait, CProgressWindow::IdCancel));

    // Where the failure message's OK stands: the same message, shown once
    // and closed.
    RECT messagePlace {}, messageOk {};
    {
        CMessageDlg box(LoadStr(65514, "Positioning"));
        UiQueueIdleAction([&] {
            messagePlace = xdisplay::PlaceOf(box.GetSafeHwnd());
            messageOk = xdisplay::PlaceOf(box.GetButton2()->GetSafeHwnd());
            box.EndDialog(IDOK);
        });
        box.ShowOk("The wait was cancelled: the instrument may not have finished.");
    }

    std::atomic<bool> placesKnown { false };
    std::atomic<bool> crewDone { false };
    std::atomic<bool> closedByCrew { false };
    std::atomic<bool> dialogEnded { false };
    RECT dialogPlace {}, moveAbsolute {}, dialogClose {};
    std::optional<ManualClock> manual(std::in_place);
    ManualClock& clock = *manual;
    const uint64_t start = clock.Now();
    const size_t before = fake.Received().size();
    TurnSeen crewSaw;
    std::thread crew([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto inTime = [&] { return std::chrono::steady_clock::now() < give_up; };
        while (!placesKnown && inTime())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Set Angle as drawn before the turn.
        cairo_surface_t* drawn = nullptr;
        while (drawn == nullptr && inTime()) {
            drawn = xdisplay::Capture();
            if (drawn != nullptr && xdisplay::ColoursWithin(drawn, moveAbsolute) < 3) {
                cairo_surface_destroy(drawn);
                drawn = nullptr;
            }
        }
        crewSaw.dialogShown = drawn != nullptr;
        if (drawn == nullptr) {
            crewDone = true;
            return;
        }
        xdisplay::Keep(drawn, TestOutputPath((std::string(shotName) + "-1-before.png").c_str()));
        crewSaw.taps = xdisplay::TapCenter(moveAbsolute);
        if (fake.WaitForReceivedAfter(before, "%R1Q,9027,", 5000)) {
            // Two seconds into the turn.
            clock.MoveTo(start + 2000);
            while (inTime()) {
                cairo_surface_t* image = xdisplay::Capture();
                if (image == nullptr)
                    continue;
                crewSaw.waitShown = xdisplay::ColoursWithin(image, waitCancel) >= 3;
                crewSaw.dialogAlike = xdisplay::SameWithin(drawn, image, dialogPlace, waitPlace);
                if (crewSaw.waitShown)
                    xdisplay::Keep(image, TestOutputPath((std::string(shotName) + "-2-waiting.png").c_str()));
                cairo_surface_destroy(image);
                if (crewSaw.waitShown)
                    break;
            }
        }
        if (cancel) {
            // Escape, a tap where the failure message will stand, then
            // Cancel; the clock at half the real pace leaves them time to
            // come through before the turn's wait runs out.
            crewSaw.taps = crewSaw.taps && xdisplay::Key("Escape") && xdisplay::TapCenter(messageOk)
                && xdisplay::TapCenter(waitCancel);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            auto nextTap = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            auto last = std::chrono::steady_clock::now();
            while (!crewSaw.messageShown && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                // Half the real pace however long a look at the display
                // takes on a busy machine.
                const auto now = std::chrono::steady_clock::now();
                clock.Advance(static_cast<uint64_t>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() / 2));
                last = now;
                cairo_surface_t* image = xdisplay::Capture();
                if (image == nullptr)
                    continue;
                const bool waiting = xdisplay::ColoursWithin(image, waitCancel) >= 3;
                crewSaw.messageShown = !waiting && xdisplay::SameWithin(drawn, image, messagePlace) < 0.9;
                cairo_surface_destroy(image);
                // As a person would: Cancel still showing a second after the
                // tap, it is tapped again (the X server may lose a tap).
                if (waiting && std::chrono::steady_clock::now() >= nextTap) {
                    xdisplay::TapCenter(waitCancel);
                    nextTap = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                }
            }
            // Read a second later, the message is still there.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (cairo_surface_t* image = xdisplay::Capture()) {
                crewSaw.messageStayed = crewSaw.messageShown && xdisplay::SameWithin(drawn, image, messagePlace) < 0.9;
                xdisplay::Keep(image, TestOutputPath((std::string(shotName) + "-3-message.png").c_str()));
                cairo_surface_destroy(image);
            }
            crewSaw.taps = crewSaw.taps && xdisplay::TapCenter(messageOk);
        } else {
            // The robot answers while the clock stands.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            bool gone = false;
            while (!gone && std::chrono::steady_clock::now() < until) {
                cairo_surface_t* image = xdisplay::Capture();
                if (image == nullptr)
                    continue;
                gone = xdisplay::ColoursWithin(image, waitCancel) < 3;
                cairo_surface_destroy(image);
            }
        }
        // A second later, Set Angle stands as it was before the turn.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (cairo_surface_t* image = xdisplay::Capture()) {
            crewSaw.dialogAfterAlike = xdisplay::SameWithin(drawn, image, dialogPlace) > 0.97;
            xdisplay::Keep(image, TestOutputPath((std::string(shotName) + "-4-after.png").c_str()));
            cairo_surface_destroy(image);
        }
        cairo_surface_destroy(drawn);
        closedByCrew = true;
        crewSaw.taps = crewSaw.taps && xdisplay::TapCenter(dialogClose);
        // Set Angle still up half a second after the tap: tapped again.
        const auto closeBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // A wait still running is let run out, so that nothing waits on a
        // clock that no longer moves.
        while (!dialogEnded && std::chrono::steady_clock::now() < closeBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            clock.Advance(2000);
            if (!dialogEnded)
                xdisplay::TapCenter(dialogClose);
        }
        crewDone = true;
    });

    {
        CT2SetAngleDlg dialog;
        UiQueueIdleAction([&] {
            // The dialog's own drawing, below its frame's caption (which
            // turns grey while the wait window is in front).
            CRect client;
            dialog.GetClientRect(&client);
            dialog.ClientToScreen(&client);
            dialogPlace = client;
            moveAbsolute = xdisplay::PlaceOf(dialog.GetDlgItem(CT2SetAngleDlg::IdMoveAbsolute)->GetSafeHwnd());
            dialogClose = xdisplay::PlaceOf(dialog.GetButton2()->GetSafeHwnd());
            placesKnown = true;
        });
        dialog.DoModal();
        dialogEnded = true;
        seen->closedByCrew = closedByCrew.load();
    }
    crew.join();
    manual.reset();
    const TurnSeen saw = crewSaw;
    seen->dialogShown = saw.dialogShown;
    seen->waitShown = saw.waitShown;
    seen->dialogAlike = saw.dialogAlike;
    seen->messageShown = saw.messageShown;
    seen->messageStayed = saw.messageStayed;
    seen->dialogAfterAlike = saw.dialogAfterAlike;
    seen->taps = saw.taps;
    instrument->Disconnect();
}

struct ScreenScope {
    ~ScreenScope()
    {
        UiDestroyAllWindows();
        UiUseHeadless(1024, 768);
    }
};

TEST(WaitWindowOnScreen, ATurnFromSetAngleShowsItsWaitOverTheDialogAndCancelEndsIt)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    ScreenScope scope;
    TurnSeen seen;
    TurnFromSetAngle(TurnAnswer::Never(), true, &seen, "ts_turn_cancelled");
    EXPECT_TRUE(seen.dialogShown) << "Set Angle never showed on the display";
    EXPECT_TRUE(seen.taps);
    EXPECT_TRUE(seen.waitShown) << "two seconds into the turn, the display did not show the wait's Cancel";
    EXPECT_GT(seen.dialogAlike, 0.97) << "Set Angle under the wait is not drawn as it was";
    EXPECT_TRUE(seen.messageShown) << "Cancel did not end the turn with its message";
    EXPECT_TRUE(seen.messageStayed) << "a tap made during the turn closed the failure message";
    EXPECT_TRUE(seen.dialogAfterAlike) << "Set Angle is not shown as it was after the turn";
    EXPECT_TRUE(seen.closedByCrew) << "an Escape pressed during the turn closed Set Angle";
}

TEST(WaitWindowOnScreen, ATurnTheRobotFinishesEndsItsWaitUnderSetAngle)
{
    const std::string whyNot = xdisplay::UseScreenOrSayWhyNot();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    ScreenScope scope;
    TurnSeen seen;
    TurnFromSetAngle(TurnAnswer::After(4000), false, &seen, "ts_turn_answered");
    EXPECT_TRUE(seen.dialogShown) << "Set Angle never showed on the display";
    EXPECT_TRUE(seen.taps);
    EXPECT_TRUE(seen.waitShown) << "two seconds into the turn, the display did not show the wait's Cancel";
    EXPECT_GT(seen.dialogAlike, 0.97) << "Set Angle under the wait is not drawn as it was";
    EXPECT_TRUE(seen.dialogAfterAlike) << "the wait window is left over Set Angle after the answer";
    EXPECT_TRUE(seen.closedByCrew);
}

} // namespace kw_wait_window_on_screen_test
using namespace kw_wait_window_on_screen_test;
