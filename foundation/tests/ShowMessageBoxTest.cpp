#include "foundation/ShowMessageBox.h"

#include "MessageBoxRecorder.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"

#include <gtest/gtest.h>

namespace kw_show_message_box_test {

HWND SomeWindow()
{
    return reinterpret_cast<HWND>(0x1234);
}

// A main window and, over it, the window the user works in (a dialog of
// the program), which is the active one.
class ShowMessageBoxWithMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiUseHeadless(640, 480);
        main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
        winApp.m_pMainWnd = &main;
        working.CreateEx(
            0, AfxRegisterWndClass(0), "working", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, main.GetSafeHwnd(), nullptr);
        working.SetActiveWindow();
        ASSERT_EQ(::GetActiveWindow(), working.GetSafeHwnd());
    }
    void TearDown() override
    {
        winApp.m_pMainWnd = nullptr;
        UiDestroyAllWindows();
    }

    CWinApp winApp { "message box test" };
    CWnd main;
    CWnd working;
};

} // namespace kw_show_message_box_test
using namespace kw_show_message_box_test;

// Before the main window exists the application's own box shows the text
// with an OK button under the application's name, and the answer is OK
// whatever the caller asked for.
TEST(ShowMessageBox, BeforeTheMainWindowShowsTheApplicationBoxAndAnswersOk)
{
    struct Case {
        const char* caption;
        UINT style;
        int buttonPressed;
    };
    const Case cases[] = {
        { "Caption", MB_OK | MB_ICONHAND, IDOK },
        { nullptr, MB_YESNO | MB_ICONQUESTION, IDNO },
        { "", MB_OKCANCEL, IDCANCEL },
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder(c.buttonPressed);
        EXPECT_EQ(ShowMessageBox(nullptr, "Point not found", c.caption, c.style), IDOK);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].owner, nullptr);
        EXPECT_EQ(recorder.boxes[0].text, "Point not found");
        EXPECT_EQ(recorder.boxes[0].caption, "Kestrelwick");
        EXPECT_EQ(recorder.boxes[0].style, UINT(MB_OK));
    }
}

TEST(ShowMessageBox, WithOwnerShowsTheStyleAndReturnsTheAnswer)
{
    MessageBoxRecorder recorder(IDNO);
    EXPECT_EQ(ShowMessageBox(SomeWindow(), "Replace point 100?", "Store", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ShowMessageBox(SomeWindow(), "Done", nullptr, MB_OK), IDNO);
    ASSERT_EQ(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes[0].owner, SomeWindow());
    EXPECT_EQ(recorder.boxes[0].text, "Replace point 100?");
    EXPECT_EQ(recorder.boxes[0].caption, "Store");
    EXPECT_EQ(recorder.boxes[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(recorder.boxes[1].caption, ""); // a null caption is an empty one
    EXPECT_TRUE(recorder.beeps.empty());
}

// Once the main window exists, a box without an owner belongs to the active
// window and is the caller's box: its title, its buttons and its answer.
TEST_F(ShowMessageBoxWithMainWindow, WithoutOwnerTheActiveWindowOwnsTheCallersBox)
{
    struct Case {
        const char* caption;
        UINT style;
        int buttonPressed;
        const char* shownCaption;
    };
    const Case cases[] = {
        { "Store", MB_YESNO | MB_ICONQUESTION, IDNO, "Store" },
        { "Store", MB_YESNO | MB_ICONQUESTION, IDYES, "Store" },
        { nullptr, MB_OKCANCEL, IDCANCEL, "" },
        { "Kestrelwick", MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDCANCEL, "Kestrelwick" },
        { "", MB_OK | MB_ICONHAND | MB_SETFOREGROUND, IDOK, "" },
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder(c.buttonPressed);
        EXPECT_EQ(ShowMessageBox(nullptr, "Replace point 100?", c.caption, c.style), c.buttonPressed);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].owner, working.GetSafeHwnd());
        EXPECT_EQ(recorder.boxes[0].text, "Replace point 100?");
        EXPECT_EQ(recorder.boxes[0].caption, c.shownCaption);
        EXPECT_EQ(recorder.boxes[0].style, c.style);
    }
}

// A main window object whose window is gone (or not made yet) is no main
// window: the application's box stands in.
TEST_F(ShowMessageBoxWithMainWindow, AMainWindowWithoutItsWindowCountsAsNone)
{
    main.DestroyWindow();
    MessageBoxRecorder recorder(IDNO);
    EXPECT_EQ(ShowMessageBox(nullptr, "Replace point 100?", "Store", MB_YESNO), IDOK);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].owner, nullptr);
    EXPECT_EQ(recorder.boxes[0].caption, "Kestrelwick");
    EXPECT_EQ(recorder.boxes[0].style, UINT(MB_OK));
}
