// Pictures of the stake bar per kind at the hand-held sizes and the
// desktop, the guidance inside and outside the tolerance, the zero plate
// and elevation staking dialogs and both reports, rendered beside the test
// program as stake_*.png; and the display list driven as a user does.
#include "stakeout/tests/StakeTestSupport.h"

#include "stakeout/CElevStakeDlg.h"
#include "ui/tests/DialogDriving.h"
#include "ui/tests/ScreenFit.h"

// Draws the stake bar, the map and the staking dialogs at fixed positions and saves each as a
// picture. A picture is checked only for having been written; what it shows is left for a person
// to look at, while separate expectations cover button states, page labels and texts. The map, bar
// and host window come from the fixture and keep their state through a test, so rounds of a loop
// depend on what the round before restored. Modal windows block their caller, so the steps that
// picture and close them are queued before they open.
class StakeScreenshotTest : public StakeFixture, protected DialogDriving {
protected:
    bool RenderBar(const std::string& name, int width, int height)
    {
        host.MoveWindow(0, 0, width, height);
        // The bar takes the bottom 90 pixels of the host: at 320x240 it spans y 150 to 240.
        bar.MoveWindow(0, height - 90, width, 90);
        bar.ShowWindow(SW_SHOW);
        bar.Invalidate();
        // Pending paint messages must be handled before the capture, or the picture could show the
        // previous size.
        UiPumpUntilIdle();
        return UiRenderWindowToPng(host.GetSafeHwnd(), TestOutputPath(("stake_" + name + ".png").c_str()).c_str());
    }
};

TEST_F(StakeScreenshotTest, TheBarPerKindAtEachScreenSize)
{
    const struct {
        const char* tag;
        int width, height;
    } sizes[] = { { "320x240", 320, 240 }, { "240x320", 240, 320 }, { "desktop", 800, 600 } };
    for (const auto& size : sizes) {
        StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
        bar.SelectDisplayMode(CStakeBar::DisplayDirectional);
        bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
        EXPECT_TRUE(RenderBar(std::string("point_") + size.tag, size.width, size.height));
        bar.CloseStaking();
        app->SetInstrumentType(16);
        bar.StartElevationStaking(101.25);
        Settle();
        EXPECT_TRUE(RenderBar(std::string("elevation_gnss_") + size.tag, size.width, size.height));
        // RenderBar has already shown the bar, so a hidden button here is not just the effect of a
        // hidden parent.
        EXPECT_FALSE(bar.GetDlgItem(CStakeBar::IDC_STORE_POINT)->IsWindowVisible());
        EXPECT_FALSE(bar.GetDlgItem(CStakeBar::IDC_RECENTER)->IsWindowEnabled());
        bar.CloseStaking();
        // Put back so that the next size's point staking does not run under type 16.
        app->SetInstrumentType(2);
    }
}

// Choosing "Radial" in the list shows the radial page.
TEST_F(StakeScreenshotTest, TheDisplayListSelectsTheMode)
{
    StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    Pick(bar, CStakeBar::IDC_DISPLAY_MODE, CStakeBar::DisplayRadial);
    EXPECT_EQ(bar.GetDisplayMode(), CStakeBar::DisplayRadial);
    EXPECT_STREQ(Page().labels[0], "Dir");
    CComboBox* list = static_cast<CComboBox*>(bar.GetDlgItem(CStakeBar::IDC_DISPLAY_MODE));
    EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(StakeScreenshotTest, GuidanceInsideAndOutsideTheTolerance)
{
    StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
    const struct {
        const char* name;
        // With the design at N 5010 and the same easting, the rod is 0.01 and 2.0 away, either
        // side of the 0.03 tolerance.
        double north;
    } cases[] = { { "inside", 5010.01 }, { "outside", 5012.0 } };
    for (const auto& c : cases) {
        bar.UpdatePosition(c.north, 1010.0, 100.5, 0.0, 0.0);
        // The same box each round, holding the design point and both rod positions, keeps the two
        // pictures at one scale.
        map.view->ZoomToBox(map.model->ToLocalX(1008.0), map.model->ToLocalX(1012.0), map.model->ToLocalY(5008.0),
            map.model->ToLocalY(5013.0), kSceneNoKey, 0.05, 0);
        map.view->Update(1);
        UiPumpUntilIdle();
        EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath((std::string("stake_guidance_") + c.name + ".png").c_str()).c_str()));
    }
}

TEST_F(StakeScreenshotTest, DialogsAndReports)
{
    RenderAtScreenSizes(*app, "stake_zero_plate", [&](std::function<void(CXGDialog&)> render) {
        CZeroPlateDlg dialog;
        dialog.SetDesignId("25");
        // These fit a target 10 north, 10 east and 1.0 below the instrument: the slope distance is
        // sqrt(100 + 100 + 1) = 14.177.
        dialog.SetTurnValues({ 45.0, 94.04, 14.177, 2.0 });
        // Queued first because DoModal does not return until the dialog ends; the action runs from
        // the dialog's own message loop.
        UiQueueIdleAction([&] { render(dialog); });
        dialog.DoModal();
    });
    RenderAtScreenSizes(*app, "stake_elevation", [&](std::function<void(CXGDialog&)> render) {
        CElevStakeDlg dialog;
        UiQueueIdleAction([&] { render(dialog); });
        dialog.DoModal();
    });
    StakePoint(Point("25", 5010.0, 1010.0, 100.5, "HUB"));
    bar.UpdatePosition(5010.02, 1009.99, 100.62, 0.0, 0.0);
    // A failed ASSERT inside the step leaves only the lambda, so this flag is what tells the test
    // that the viewer was reached and pictured.
    bool shown = false;
    RunSteps({ [&] {
        CReportViewerDlg* viewer = ActiveDialog<CReportViewerDlg>();
        ASSERT_NE(viewer, nullptr);
        viewer->UpdateWindow();
        shown = UiRenderWindowToPng(viewer->GetSafeHwnd(), TestOutputPath("stake_information.png").c_str());
        viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STAKING_INFO, 0);
    EXPECT_TRUE(shown);
    // Reset so that the second report cannot pass on the first one's result.
    shown = false;
    RunSteps({ [&] {
        CReportViewerDlg* viewer = ActiveDialog<CReportViewerDlg>();
        ASSERT_NE(viewer, nullptr);
        viewer->UpdateWindow();
        shown = UiRenderWindowToPng(viewer->GetSafeHwnd(), TestOutputPath("stake_results.png").c_str());
        viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } });
    cogo_point_rec staked = Point("", 5010.02, 1009.99, 100.62);
    // 2 is IDCANCEL, the command the queued step closes the viewer with.
    EXPECT_EQ(bar.ShowStakingResults(&staked), 2);
    EXPECT_TRUE(shown);
}

// A point ID is text: "A&B" on the bar's status line is drawn as written,
// not as "AB" with the B underlined.
TEST_F(StakeScreenshotTest, APointIdWithAnAmpersandIsShownAsWritten)
{
    StakePoint(Point("A&B", 5010.0, 1010.0, 100.5, "HUB"));
    bar.UpdatePosition(5008.0, 1009.0, 101.0, 0.0, 0.0);
    // Called to size, show and paint the bar, which the visibility check below relies on.
    RenderBar("ampersand", 320, 240);
    CWnd* status = bar.GetDlgItem(CStakeBar::IDC_STATUS);
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->IsWindowVisible());
    // An ampersand doubled for display, "A&&B", would not match, so the text itself must stay
    // unescaped and the drawing must suppress the underline.
    EXPECT_NE(std::string(status->GetWindowTextString()).find("A&B"), std::string::npos);
    ExpectShownAsWritten(status);
    bar.CloseStaking();
}

