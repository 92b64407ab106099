// The image and tool buttons: check-box mode, clicks, colours from the
// scheme, focus leaving a disabled button, argument checks and drawing.
#include "DialogFrameworkTestSupport.h"

#include "ui/ToolButton.h"

namespace kw_tool_button_test {

enum : UINT { kButtonId = 3001, kOtherId = 3002 };

// A parent that counts the clicks its buttons report.
class CClickHost : public CWnd {
public:
    int clicks = 0;

protected:
    afx_msg void OnButton() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickHost, CWnd)
ON_BN_CLICKED(kButtonId, OnButton)
END_MESSAGE_MAP()

class ToolButtonTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    }

    CToolButton* Make(const CRect& rect, UINT icon, BOOL checkBox, UINT id = kButtonId)
    {
        CToolButton* b = CToolButton::Create(
            &host, id, &rect, icon, 0, 0, "tip", checkBox, TRUE, 13, FALSE, 0, 0, TRUE, nullptr);
        owned.emplace_back(b);
        return b;
    }

    CClickHost host;
    std::vector<std::unique_ptr<CToolButton>> owned;
};

TEST_F(ToolButtonTest, CheckBoxToggles)
{
    CToolButton* b = Make(CRect(10, 10, 90, 50), 594, TRUE);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->IsCheckBoxMode());
    UiClickCenter(b->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_TRUE(b->GetCheck());
    UiClickCenter(b->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_FALSE(b->GetCheck());
    EXPECT_EQ(host.clicks, 2);
    b->SendMessage(BM_SETCHECK, 2, 0);
    EXPECT_EQ(b->SendMessage(BM_GETCHECK, 0, 0), BST_CHECKED);
    b->SendMessage(BM_SETCHECK, 0, 0);
    EXPECT_EQ(b->SendMessage(BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ToolButtonTest, PushButtonIgnoresCheckAndDoubleClickIsTwoClicks)
{
    CToolButton* b = Make(CRect(10, 10, 90, 50), 594, FALSE);
    b->SetCheck(TRUE);
    EXPECT_FALSE(b->GetCheck());
    UiDoubleClick(b->GetSafeHwnd(), 20, 20);
    UiPumpUntilIdle();
    EXPECT_EQ(host.clicks, 2);
}

TEST_F(ToolButtonTest, ArgumentChecks)
{
    CToolButton* b = Make(CRect(10, 10, 90, 50), 0, FALSE);
    EXPECT_EQ(b->SetAlign(4), 4u);
    EXPECT_EQ(b->SetAlign(-1), 4u);
    EXPECT_EQ(b->SetAlign(2), 0u);
    EXPECT_EQ(b->GetAlign(), 2);
    const COLORREF before = b->GetColor(0);
    EXPECT_EQ(b->SetColor(6, RGB(1, 2, 3)), 3u);
    EXPECT_EQ(b->GetColor(0), before);
    EXPECT_EQ(b->SetColor(5, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(b->GetColor(5), RGB(1, 2, 3));
    // A missing icon resource leaves the button without an icon.
    EXPECT_EQ(b->SetIcon(64999), 1u);
    EXPECT_EQ(b->GetIconHandle(), nullptr);
    EXPECT_EQ(b->SetMenu(64998, host.GetSafeHwnd()), 1u);
}

TEST_F(ToolButtonTest, ConfigureTakesTheSchemeButKeepsZeroEntries)
{
    app->SetLayout(1815); // hand-held: the scheme applies on creation too
    ColorScheme scheme = app->GetColorScheme();
    scheme.colors[2] = RGB(10, 0, 0);
    scheme.colors[3] = RGB(20, 0, 0);
    scheme.colors[4] = RGB(30, 0, 0);
    scheme.colors[5] = 0; // pressed background: keep the button face
    scheme.colors[6] = RGB(0, 60, 0);
    scheme.colors[7] = RGB(0, 70, 0);
    app->SetColorScheme(scheme);
    CToolButton* b = Make(CRect(10, 10, 90, 50), 594, FALSE);
    EXPECT_EQ(b->GetColor(CImageButton::ColorTextHover), RGB(10, 0, 0));
    EXPECT_EQ(b->GetColor(CImageButton::ColorTextNormal), RGB(20, 0, 0));
    EXPECT_EQ(b->GetColor(CImageButton::ColorTextFocus), RGB(30, 0, 0));
    EXPECT_EQ(b->GetColor(CImageButton::ColorBackNormal), RGB(0, 60, 0));
    EXPECT_EQ(b->GetColor(CImageButton::ColorBackFocus), RGB(0, 70, 0));
    EXPECT_EQ(b->GetColor(CImageButton::ColorBackHover), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(b->IsFlatStyle());
    EXPECT_TRUE(b->HasOwnFont());

    // Desktop: only the pressed background changes, to white.
    app->SetLayout(1947);
    CToolButton* d = Make(CRect(100, 10, 180, 50), 594, FALSE, kOtherId);
    EXPECT_EQ(d->GetColor(CImageButton::ColorBackHover), RGB(255, 255, 255));
    EXPECT_EQ(d->GetColor(CImageButton::ColorBackNormal), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(ToolButtonTest, DisabledButtonHandsTheFocusOn)
{
    CToolButton* a = Make(CRect(10, 10, 90, 50), 594, FALSE);
    CToolButton* b = Make(CRect(100, 10, 180, 50), 595, FALSE, kOtherId);
    a->SetFocus();
    a->EnableWindow(FALSE);
    EXPECT_EQ(::GetFocus(), b->GetSafeHwnd());
}

TEST_F(ToolButtonTest, AButtonWithoutTitleCentresItsIcon)
{
    // Centred on top of an empty title, and as the icon-only bottom button
    // of a dialog.
    for (int align : { CImageButton::AlignIconTop, CImageButton::AlignIconOnly }) {
        SCOPED_TRACE(align);
        CToolButton* b = Make(CRect(0, 0, 80, 40), 595, FALSE);
        b->SetAlign(align);
        UiPumpUntilIdle();
        // The Cancel cross is 16 by 16 and centred: (32, 12) to (48, 28); its
        // diagonals cross at the middle, which is red.
        const COLORREF middle = UiRenderedPixel(b->GetSafeHwnd(), 40, 20);
        EXPECT_EQ(middle, RGB(200, 0, 0));
        // The corner of the button is not.
        EXPECT_NE(UiRenderedPixel(b->GetSafeHwnd(), 5, 20), RGB(200, 0, 0));
        EXPECT_NE(UiRenderedPixel(b->GetSafeHwnd(), 9, 9), RGB(200, 0, 0));
        if (align == CImageButton::AlignIconOnly) {
            EXPECT_TRUE(UiRenderWindowToPng(b->GetSafeHwnd(), TestOutputPath("tool_button.png").c_str()));
        }
        b->DestroyWindow();
    }
}

TEST_F(ToolButtonTest, ACheckedButtonsTitleIsReadableOnTheHighlight)
{
    app->SetLayout(1815); // hand-held: the default scheme applies
    CToolButton* b = Make(CRect(0, 0, 80, 40), 0, TRUE);
    b->SetWindowText("MAP");
    b->SetCheck(TRUE);
    UiPumpUntilIdle();
    const COLORREF back = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(b->GetColor(CImageButton::ColorBackHover), back);
    EXPECT_EQ(b->GetColor(CImageButton::ColorTextHover), ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    // Drawn: the button is filled with the highlight, and the title's
    // strokes stand out from it by at least half the range of brightness.
    auto brightness = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
    EXPECT_EQ(UiRenderedPixel(b->GetSafeHwnd(), 4, 4), back);
    int contrast = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 20; x < 60; ++x)
            contrast = std::max(
                contrast, std::abs(brightness(UiRenderedPixel(b->GetSafeHwnd(), x, y)) - brightness(back)));
    }
    EXPECT_GE(contrast, 128);
    EXPECT_TRUE(UiRenderWindowToPng(b->GetSafeHwnd(), TestOutputPath("tool_button_checked.png").c_str()));
}

TEST_F(ToolButtonTest, TheTooltipCoversTheButtonAfterItGrows)
{
    // Made small, then laid out larger, as bars and dialogs do after the
    // tip exists.
    CToolButton* b = Make(CRect(10, 10, 40, 30), 594, FALSE);
    b->MoveWindow(10, 10, 190, 110);
    UiPumpUntilIdle();
    CRect client;
    b->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 190);
    UiMouseMove(b->GetSafeHwnd(), client.Width() - 3, client.Height() - 3);
    UiPumpUntilIdle();
    UiAdvanceClock(1000);
    UiPumpUntilIdle();
    ASSERT_NE(b->GetTooltip(), nullptr);
    EXPECT_TRUE(b->GetTooltip()->IsWindowVisible());
    CString text;
    b->GetTooltip()->GetWindowText(text);
    EXPECT_STREQ(text, "tip");
}

// A window that handles its check box button in its own OnCommand and
// returns there, never reaching the base.
class CToggleHost : public CWnd {
public:
    CToolButton* button = nullptr;
    std::vector<BOOL> statesSeen;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
            statesSeen.push_back(button->GetCheck());
            return TRUE;
        }
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST_F(ToolButtonTest, ACheckBoxButtonTurnsBeforeAnOverridingParentReadsIt)
{
    CToggleHost toggleHost;
    toggleHost.CreateEx(
        0, AfxRegisterWndClass(0), "toggle host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    const CRect rect(10, 10, 90, 50);
    std::unique_ptr<CToolButton> b(CToolButton::Create(
        &toggleHost, kButtonId, &rect, 594, 0, 0, "tip", TRUE, FALSE, 0, FALSE, 0, 0, TRUE, nullptr));
    ASSERT_NE(b, nullptr);
    toggleHost.button = b.get();
    UiPumpUntilIdle();
    UiClickCenter(b->GetSafeHwnd());
    UiPumpUntilIdle();
    UiClickCenter(b->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(toggleHost.statesSeen, (std::vector<BOOL> { TRUE, FALSE }));
    EXPECT_FALSE(b->GetCheck());
    b->DestroyWindow();
    toggleHost.DestroyWindow();
}

// A tool icon of the usual kind: a white mark on a coloured tile.
enum : UINT { kMarkOnTileIcon = 9411 };
void PaintMarkOnTile(HDC hdc, int width, int height)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(1, 1, width - 2, height - 2, RGB(40, 90, 170));
    dc->FillSolidRect(7, 4, 3, 9, RGB(255, 255, 255));
}

// Greyed, such a button keeps its mark: the tile turns grey and the mark
// stays light on it, where a greyed outline of the icon would leave a plain
// grey square. Around the icon the button face is untouched.
TEST_F(ToolButtonTest, ADisabledIconKeepsItsMarkInGrey)
{
    ASSERT_TRUE(RegisterIconResource(kMarkOnTileIcon, 16, 16, &PaintMarkOnTile));
    CToolButton* b = Make(CRect(0, 0, 80, 40), kMarkOnTileIcon, FALSE);
    b->SetAlign(CImageButton::AlignIconOnly);
    UiPumpUntilIdle();
    // The icon lies at (32, 12) to (48, 28): the mark through its middle,
    // the tile at its upper left.
    EXPECT_EQ(UiRenderedPixel(b->GetSafeHwnd(), 40, 20), RGB(255, 255, 255));
    EXPECT_EQ(UiRenderedPixel(b->GetSafeHwnd(), 35, 15), RGB(40, 90, 170));
    const COLORREF face = UiRenderedPixel(b->GetSafeHwnd(), 20, 20);

    b->EnableWindow(FALSE);
    UiPumpUntilIdle();
    const COLORREF mark = UiRenderedPixel(b->GetSafeHwnd(), 40, 20);
    const COLORREF tile = UiRenderedPixel(b->GetSafeHwnd(), 35, 15);
    auto brightness = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
    EXPECT_GE(brightness(mark) - brightness(tile), 60);
    // Grey, not blue, and no darker than disabled text.
    EXPECT_LE(std::abs(int(GetRValue(tile)) - int(GetBValue(tile))), 4);
    EXPECT_GE(brightness(tile), brightness(::GetSysColor(COLOR_3DSHADOW)));
    EXPECT_EQ(UiRenderedPixel(b->GetSafeHwnd(), 20, 20), face);
    EXPECT_TRUE(UiRenderWindowToPng(b->GetSafeHwnd(), TestOutputPath("tool_button_disabled.png").c_str()));
    UnregisterResource(kMarkOnTileIcon);
}

} // namespace kw_tool_button_test
using namespace kw_tool_button_test;
