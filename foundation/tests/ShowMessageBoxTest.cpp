#include "foundation/ShowMessageBox.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace {

HWND SomeWindow()
{
    return reinterpret_cast<HWND>(0x1234);
}

} // namespace

// Without an owner (and, so far, without a main window) the application's
// own box shows the text with an OK button under the application's name,
// and the answer is OK whatever the caller asked for.
TEST(ShowMessageBox, WithoutOwnerShowsTheApplicationBoxAndAnswersOk)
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
