// The wait dialog: the bar cycling at two steps a second, and "WaitUpdate"
// posted from a worker thread with the message handed over under the lock.
#include "DialogFrameworkTestSupport.h"

#include "ui/WaitDlg.h"

#include <thread>

namespace kw_wait_dlg_test {

using WaitDlgTest = FrameworkTest;

// DoModal blocks, so the checks are queued beforehand and run inside its message loop once that is
// idle. The clock is advanced by the test, 500 ms a step: the counter goes from 1 to 10, falls to
// 0 on the eleventh step and is 1 again on the twelfth.
TEST_F(WaitDlgTest, BarCyclesAndWorkerEndsWithOk)
{
    CWaitDlg dlg;
    dlg.SetHeading("Loading");
    dlg.SetMessage("Points");
    std::vector<int> counters;
    std::thread worker;
    UiQueueIdleAction([&] {
        EXPECT_EQ(std::string(dlg.GetDlgItem(CWaitDlg::IdHeading)->GetWindowTextString()), "Loading");
        EXPECT_EQ(std::string(dlg.GetDlgItem(CWaitDlg::IdMessage)->GetWindowTextString()), "Points");
        for (int i = 0; i < 12; ++i) {
            UiAdvanceClock(500);
            counters.push_back(dlg.GetBarCounter());
        }
        // The handle is read on the dialog's own thread and copied into the worker, which then
        // only posts to it. Posted messages keep their order, so the texts are shown before the
        // last one ends the dialog.
        const HWND hwnd = dlg.GetSafeHwnd();
        worker = std::thread([hwnd, &dlg] {
            dlg.SetMessage("Surfaces");
            ::PostMessage(hwnd, CWaitDlg::UpdateMessage(), CWaitDlg::UpdateShowTexts, 0);
            ::PostMessage(hwnd, CWaitDlg::UpdateMessage(), 7, 0); // unknown: nothing
            ::PostMessage(hwnd, CWaitDlg::UpdateMessage(), CWaitDlg::UpdateDone, 0);
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The dialog can end while the worker is still returning from its last post. The join must
    // come before the locals go, as destroying a joinable std::thread terminates the program.
    worker.join();
    const std::vector<int> expected { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1 };
    EXPECT_EQ(counters, expected);
    EXPECT_EQ(std::string(dlg.GetMessage()), "Surfaces");
}

// The failure code ends the modal run with IDCANCEL, and the fixture records the message box: the
// worker's message as its text, the heading as its caption.
TEST_F(WaitDlgTest, FailureShowsTheMessageUnderTheHeadingAndCancels)
{
    CWaitDlg dlg;
    dlg.SetHeading("Export");
    std::thread worker;
    UiQueueIdleAction([&] {
        const HWND hwnd = dlg.GetSafeHwnd();
        worker = std::thread([hwnd, &dlg] {
            dlg.SetMessage("The file could not be written.");
            ::PostMessage(hwnd, CWaitDlg::UpdateMessage(), CWaitDlg::UpdateFailed, 0);
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    worker.join();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The file could not be written.");
    EXPECT_EQ(boxCaptions[0], "Export");
}

// No window is created, so this tests the text hand-over alone. Two threads write the short text
// and two the long one, so a copy mixed from both would match neither; empty is allowed until the
// first write.
TEST_F(WaitDlgTest, TextsHandedOverFromManyThreadsStayWhole)
{
    // Writers and a reader at once: every text read is one that was written.
    CWaitDlg dlg;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&dlg, t] {
            for (int i = 0; i < 2000; ++i)
                dlg.SetMessage(t % 2 ? "short" : "a much longer message text for the wait dialog");
        });
    for (int i = 0; i < 4000; ++i) {
        const std::string text(dlg.GetMessage());
        ASSERT_TRUE(
            text.empty() || text == "short" || text == "a much longer message text for the wait dialog");
    }
    for (auto& w : writers)
        w.join();
}

} // namespace kw_wait_dlg_test
using namespace kw_wait_dlg_test;
