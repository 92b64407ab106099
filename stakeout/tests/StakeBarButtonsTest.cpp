// The stake bar's tool buttons as a user meets them: each shows its
// picture and, after a pause under the pointer, its tooltip; the section
// view and the hidden slope toggle are check boxes.
#include "stakeout/tests/StakeTestSupport.h"

#include "ui/ToolButton.h"

class StakeBarButtonsTest : public StakeFixture {
protected:
    // Point staking 5 right of station 40 on an eastbound line, with the
    // total station's turning dialog continued and the rod a metre off:
    // every button but the slope toggle is shown, Recenter has a position.
    void StakeOnAlignment()
    {
        AddStraightLine(alignment, 1000.0, 5100.0, 1100.0, 5100.0);
        const cogo_point_rec design = Point("", 5095.0, 1040.0, 100.0);
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        bar.StartPointStaking(&design, &alignment, 0, 0, 40.0, 5.0);
        Settle();
        bar.UpdatePosition(5094.0, 1040.0, 100.0, 0.0, 0.0);
    }

    CToolButton* Button(UINT id) { return dynamic_cast<CToolButton*>(bar.GetDlgItem(id)); }

    static CString TextOf(CWnd* window)
    {
        CString text;
        window->GetWindowText(text);
        return text;
    }

    CAlignment alignment;
};

TEST_F(StakeBarButtonsTest, EachButtonShowsItsPictureAndItsTooltip)
{
    StakeOnAlignment();
    ShowBar(320, 240);
    const struct {
        UINT id;
        UINT icon;
        const char* tooltip;
        BOOL checkBox;
        bool shown;
    } cases[] = {
        { CStakeBar::IDC_RECENTER, 630, "Recenter on Point", FALSE, true },
        { CStakeBar::IDC_STORE_POINT, 594, "Save", FALSE, true },
        { CStakeBar::IDC_CLOSE_STAKING, 595, "Close Staking", FALSE, true },
        { CStakeBar::IDC_SECTION_VIEW, 643, "Section View", TRUE, true },
        { CStakeBar::IDC_SETTINGS, 589, "Settings", FALSE, true },
        { CStakeBar::IDC_SLOPE_TOGGLE, 661, "Toggles Slope Staking Mode", TRUE, false },
        { CStakeBar::IDC_STAKING_INFO, 2741, "Staking Information", FALSE, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        CToolButton* button = Button(c.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetIconId(), c.icon);
        // The id has a picture in the resource table.
        EXPECT_NE(button->GetIconHandle(), nullptr);
        EXPECT_EQ(button->IsCheckBoxMode(), c.checkBox);
        EXPECT_EQ(button->IsWindowVisible() != FALSE, c.shown);
        ASSERT_NE(button->GetTooltip(), nullptr);
        if (!c.shown) {
            CString text;
            button->GetTooltip()->GetText(text, button, 1);
            EXPECT_STREQ(text, c.tooltip);
            continue;
        }
        // The tip shows wherever the pointer rests on the button, at its far
        // corner too (the bar lays its buttons out after making their tips).
        CRect client;
        button->GetClientRect(&client);
        UiMouseMove(button->GetSafeHwnd(), client.Width() - 3, client.Height() - 3);
        UiPumpUntilIdle();
        UiAdvanceClock(1000);
        UiPumpUntilIdle();
        EXPECT_TRUE(button->GetTooltip()->IsWindowVisible());
        EXPECT_STREQ(TextOf(button->GetTooltip()), c.tooltip);
        UiMouseMove(host.GetSafeHwnd(), 2, 2);
        UiPumpUntilIdle();
    }
    EXPECT_STREQ(TextOf(Button(CStakeBar::IDC_STORE_POINT)), "Store Point");
    EXPECT_STREQ(TextOf(Button(CStakeBar::IDC_RECENTER)), "");
}

// The bar at the hand-held sizes and the desktop with every button shown
// and the section view pressed, as stake_buttons_*.png.
TEST_F(StakeBarButtonsTest, PicturesAtEachScreenSize)
{
    StakeOnAlignment();
    Button(CStakeBar::IDC_SECTION_VIEW)->SetCheck(TRUE);
    const struct {
        const char* tag;
        int width, height;
    } sizes[] = { { "320x240", 320, 240 }, { "240x320", 240, 320 }, { "desktop", 800, 600 } };
    for (const auto& size : sizes) {
        ShowBar(size.width, size.height);
        EXPECT_TRUE(UiRenderWindowToPng(
            host.GetSafeHwnd(), TestOutputPath((std::string("stake_buttons_") + size.tag + ".png").c_str()).c_str()));
    }
}

// Staking to an elevation greys the Staking Information button; greyed, it
// still shows its "i": light strokes on a grey tile, no colour left
// (stake_buttons_info_disabled.png).
TEST_F(StakeBarButtonsTest, TheGreyedInformationButtonKeepsItsMark)
{
    bar.StartElevationStaking(101.25);
    ShowBar(320, 240);
    CToolButton* info = Button(CStakeBar::IDC_STAKING_INFO);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->IsWindowVisible());
    EXPECT_FALSE(info->IsWindowEnabled());
    CRect client;
    info->GetClientRect(&client);
    // The tile is the box of mid-grey pixels; the mark is what is light
    // inside it.
    int coloured = 0, grey = 0;
    CRect tile(client.Width(), client.Height(), 0, 0);
    auto pixel = [&](int x, int y) { return UiRenderedPixel(info->GetSafeHwnd(), x, y); };
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const COLORREF c = pixel(x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 24) {
                ++coloured;
            } else if (r >= 140 && r <= 190) {
                ++grey;
                tile.left = std::min<int>(tile.left, x);
                tile.top = std::min<int>(tile.top, y);
                tile.right = std::max<int>(tile.right, x + 1);
                tile.bottom = std::max<int>(tile.bottom, y + 1);
            }
        }
    int light = 0;
    for (int y = tile.top; y < tile.bottom; ++y)
        for (int x = tile.left; x < tile.right; ++x)
            if (GetRValue(pixel(x, y)) >= 235)
                ++light;
    EXPECT_EQ(coloured, 0);
    EXPECT_GE(grey, 60); // the tile
    EXPECT_GE(light, 6); // the mark on it
    EXPECT_TRUE(UiRenderWindowToPng(host.GetSafeHwnd(), TestOutputPath("stake_buttons_info_disabled.png").c_str()));
}
