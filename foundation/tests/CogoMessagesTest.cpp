#include "foundation/cogo_messages.h"

#include "MessageBoxRecorder.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"

#include <gtest/gtest.h>

// The three texts join with line feeds, empty ones left out; the box comes
// after one error beep. Until the program has a main window the box is the
// application's own (OK only), so the answer is always OK.
TEST(CogoError, JoinsTheNonEmptyTextsIntoOneBoxWithABeep)
{
    struct Case {
        const char* first;
        const char* second;
        const char* third;
        const char* shown;
    };
    const Case cases[] = {
        { "3-Pt Arc", "Pnts are colinear.", "", "3-Pt Arc\nPnts are colinear." },
        { "", "ARE SAME POINTS", "", "ARE SAME POINTS" },
        { "", "", "No intersection", "No intersection" },
        { "Inverse", "", "Point 12 not found", "Inverse\nPoint 12 not found" },
        { "Area", "Too few points", "Need 3", "Area\nToo few points\nNeed 3" },
        { "Only a heading", "", "", "Only a heading" },
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder(IDCANCEL);
        EXPECT_EQ(cogo_error(c.first, c.second, c.third), 1) << c.shown;
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.shown;
        EXPECT_EQ(recorder.boxes[0].text, c.shown);
        EXPECT_EQ(recorder.boxes[0].owner, nullptr);
        ASSERT_EQ(recorder.beeps.size(), 1u);
        EXPECT_EQ(recorder.beeps[0], UINT(MB_ICONHAND));
    }
}

TEST(CogoError, ThreeEmptyTextsShowNothingAndPlayNoSound)
{
    MessageBoxRecorder recorder;
    EXPECT_EQ(cogo_error("", "", ""), 1);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(recorder.beeps.empty());
}

// Once the program has its main window the error box is the library's own:
// owned by the active window, with the error icon, the set-foreground style
// and an empty title; the result says whether it was closed with OK.
TEST(CogoError, WithTheMainWindowShowsTheErrorBoxOverTheActiveWindow)
{
    UiUseHeadless(640, 480);
    CWinApp winApp("cogo error test");
    CWnd main;
    main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr);
    winApp.m_pMainWnd = &main;
    main.SetActiveWindow();
    for (int answer : { IDOK, IDCANCEL }) {
        MessageBoxRecorder recorder(answer);
        EXPECT_EQ(cogo_error("3-Pt Arc", "Pnts are colinear.", ""), answer == IDOK ? 1 : 0);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].owner, main.GetSafeHwnd());
        EXPECT_EQ(recorder.boxes[0].text, "3-Pt Arc\nPnts are colinear.");
        EXPECT_EQ(recorder.boxes[0].caption, "");
        EXPECT_EQ(recorder.boxes[0].style, UINT(MB_OK | MB_ICONHAND | MB_SETFOREGROUND));
        EXPECT_EQ(recorder.beeps, std::vector<UINT> { MB_ICONHAND });
    }
    winApp.m_pMainWnd = nullptr;
    UiDestroyAllWindows();
}
