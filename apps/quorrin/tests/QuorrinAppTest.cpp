// The program's start: the application object runs the main window on the
// headless back end and the program ends when the window closes.
#include "QuorrinApp.h"
#include "featureeditor/FeatureListDlg.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/win/UiDriver.h"
#include "platform/win/tests/ModalSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(QuorrinApp, RunsItsMainWindowAndEndsWhenItCloses)
{
    ::setenv("KW_HEADLESS", "1", 1);
    UiUseHeadless(1024, 768);
    UiSetManualClock(true);
    UiSetStallTimeout(1500);
    ScriptedMessageBoxes boxes;
    // Yes answers the exit question that the click on OK raises, so the window can close.
    boxes.Install(IDYES);

    CQuorrinApp app;
    CString caption;
    bool wasMain = false;
    // The step is handed over before AfxWinMain, which blocks in DoModal; it has to run inside
    // that modal loop, because InitInstance sets m_pMainWnd to the dialog only around it.
    RunSteps({ [&] {
        auto* main = dynamic_cast<CFeatureListDlg*>(AfxGetApp()->m_pMainWnd);
        ASSERT_NE(main, nullptr);
        wasMain = ::IsWindowVisible(main->GetSafeHwnd()) != FALSE;
        main->GetWindowText(caption);
        UiClickCenter(::GetDlgItem(main->GetSafeHwnd(), IDOK));
    } });
    char name[] = "quorrin";
    char* argv[] = { name, nullptr };
    AfxWinMain(1, argv);
    EXPECT_TRUE(wasMain);
    EXPECT_EQ(caption, "Bramblecote Quorrin");
    // The result starts at 0 and IDOK is 1, so an unrun dialog would fail here.
    EXPECT_EQ(app.GetMainWindowResult(), IDOK);
    // The dialog is a local of InitInstance, so a pointer left set would dangle.
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Exit application?");
    UiDestroyAllWindows();
    UiSetManualClock(false);
    ::unsetenv("KW_HEADLESS");
}
