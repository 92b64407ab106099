// The progress window: percentages, the message that hides them, Cancel,
// and the message pump's rules.
#include "DialogFrameworkTestSupport.h"

#include "ui/ProgressWindow.h"

namespace kw_progress_window_test {

using ProgressWindowTest = FrameworkTest;

std::string LineText(CProgressWindow& w, UINT id)
{
    return std::string(w.GetDlgItem(id)->GetWindowTextString());
}

TEST_F(ProgressWindowTest, PercentageIsRoundedHalfUp)
{
    CProgressWindow w(nullptr, "Reading LandXML", 0, 0);
    ASSERT_TRUE(w.GetSafeHwnd());
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_EQ(LineText(w, CProgressWindow::IdTitle), "Reading LandXML");
    struct Case {
        int lower, upper, position, percent;
    } cases[] = {
        { 0, 200, 101, 51 }, // 50.5 rounds up
        { 0, 200, 100, 50 }, { 0, 3, 1, 33 }, { 0, 3, 2, 67 }, { 10, 20, 15, 50 },
        { 0, 0, 5, 0 }, // an empty range always shows 0
    };
    for (const Case& c : cases) {
        w.SetRange(c.lower, c.upper, 1);
        w.SetPos(c.position);
        EXPECT_EQ(w.GetPercent(), c.percent) << c.position << " of " << c.lower << "-" << c.upper;
        CString expected;
        expected.Format("%d%%", c.percent);
        EXPECT_EQ(LineText(w, CProgressWindow::IdMessage), std::string(expected));
    }
}

TEST_F(ProgressWindowTest, MessageHidesThePercentageUntilReset)
{
    CProgressWindow w(nullptr, "Export", 0, 0);
    w.SetRange(0, 10, 2);
    w.SetMessage("Point %d of %d", 3, 10);
    w.StepIt();
    w.StepIt();
    EXPECT_EQ(w.GetPercent(), 40);
    EXPECT_EQ(LineText(w, CProgressWindow::IdMessage), "Point 3 of 10");
    w.Reset();
    EXPECT_EQ(LineText(w, CProgressWindow::IdMessage), "0%");
    w.SetPos(5);
    EXPECT_EQ(LineText(w, CProgressWindow::IdMessage), "50%");
    // A very long message is cut, not overrun.
    const std::string longText(2000, 'a');
    w.SetMessage("%s", longText.c_str());
    EXPECT_EQ(w.GetMessageText().GetLength(), 511);
}

TEST_F(ProgressWindowTest, CancelButtonCancelsAndHides)
{
    CProgressWindow w(nullptr, "Scan", 0, 1);
    ASSERT_TRUE(w.GetDlgItem(CProgressWindow::IdCancel)->IsWindowVisible());
    UiClickCenter(w.GetDlgItem(CProgressWindow::IdCancel)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(w.IsCancelled(), 1);
    EXPECT_FALSE(w.IsWindowVisible());
    // Any position change shows it again; Reset clears the flag.
    w.SetPos(3);
    EXPECT_TRUE(w.IsWindowVisible());
    EXPECT_EQ(w.IsCancelled(), 1);
    w.Reset();
    EXPECT_EQ(w.IsCancelled(), 0);
}

TEST_F(ProgressWindowTest, PumpCancelsOnEscapeOnlyWhenAsked)
{
    CProgressWindow w(nullptr, "Scan", 0, 1);
    UiPumpUntilIdle();
    ::PostMessage(w.GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 0);
    w.PumpMessages(0);
    EXPECT_EQ(w.IsCancelled(), 0);
    ::PostMessage(w.GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 0);
    w.PumpMessages(1);
    EXPECT_EQ(w.IsCancelled(), 1);
}

TEST_F(ProgressWindowTest, WithoutCancelButtonThePumpReturnsAtOnce)
{
    CProgressWindow w(nullptr, "Load", 0, 0);
    EXPECT_FALSE(w.GetDlgItem(CProgressWindow::IdCancel)->IsWindowVisible());
    ::PostMessage(w.GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 0);
    w.PumpMessages(1);
    EXPECT_EQ(w.IsCancelled(), 0);
    MSG msg {};
    EXPECT_TRUE(::PeekMessage(&msg, w.GetSafeHwnd(), WM_CHAR, WM_CHAR, PM_NOREMOVE));
    EXPECT_TRUE(UiRenderWindowToPng(w.GetSafeHwnd(), TestOutputPath("progress_window.png").c_str()));
}

// A wait's window has a parent (the main window); the dialog the wait was
// started from stands outside it, and so does whatever was posted to that
// dialog. The dialog is painted all the same, and the message for it is
// left in the queue for the dialog's own loop.
TEST_F(ProgressWindowTest, ThePumpPaintsWindowsOutsideItsParent)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, "Static", "Set Angle", WS_POPUP | WS_VISIBLE, CRect(400, 0, 700, 200), nullptr, 0));
    CProgressWindow w(&parent, "Positioning", 0, 1);
    UiPumpUntilIdle();
    for (bool posted : { false, true }) {
        dialog.Invalidate();
        if (posted)
            dialog.PostMessage(WM_USER + 7, 0, 0);
        w.PumpMessages(1);
        RECT pending {};
        EXPECT_FALSE(::GetUpdateRect(dialog.GetSafeHwnd(), &pending, FALSE))
            << (posted ? "behind a message for it: " : "") << "the dialog was not painted during the wait";
        MSG msg {};
        EXPECT_EQ(::PeekMessage(&msg, dialog.GetSafeHwnd(), WM_USER + 7, WM_USER + 7, PM_REMOVE), posted ? TRUE : FALSE);
    }
    EXPECT_EQ(w.IsCancelled(), 0);
    w.DestroyWindow();
    dialog.DestroyWindow();
    parent.DestroyWindow();
}

// A tap beside Cancel during a long job (an import, a scan) goes to the
// window under it as the pump says, and leaves the pump free: Cancel tapped
// after it ends the job at the next look.
TEST_F(ProgressWindowTest, ATapBesideCancelLeavesCancelUsable)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "Static", "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CProgressWindow w(&parent, "Importing", 0, 1);
    UiPumpUntilIdle();
    UiClick(parent.GetSafeHwnd(), 5, 5);
    w.PumpMessages(0);
    UiClickCenter(w.GetDlgItem(CProgressWindow::IdCancel)->GetSafeHwnd());
    for (int look = 0; look < 5 && w.IsCancelled() == 0; ++look)
        w.PumpMessages(0);
    EXPECT_EQ(w.IsCancelled(), 1) << "Cancel was not reached behind the tap beside it";
    MSG msg {};
    EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
        << "a tap is left for the windows after the job";
    w.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(ProgressWindowTest, WithoutAWindowNothingHappens)
{
    CProgressWindow w;
    EXPECT_EQ(w.SetPos(40), 0);
    w.SetMessage("x");
    w.SetRange(0, 5);
    w.Show();
    w.Hide();
    w.PumpMessages(1);
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
}

} // namespace kw_progress_window_test
using namespace kw_progress_window_test;
