// The skin frame: the table of open dialogs, the plain frame around the
// main window, following a drag, and regions from bitmaps.
#include "DialogFrameworkTestSupport.h"

#include "ui/BitmapHandling.h"
#include "ui/SkinFrameDlg.h"
#include "ui/XGDialog.h"

namespace kw_skin_frame_dlg_test {

// Runs the skin frame against a real main window and turns painted bitmaps into regions. The
// fixture puts a 320 by 240 popup at (100, 80) and makes it the application's main window, from
// which the frame and a hand-held dialog take their places. The tests share one registered dialog
// template, while the bitmaps are registered and removed inside the test that uses them. The frame
// is handed to the application before a dialog opens, so that the dialog can enter itself in the
// frame's table.
enum : UINT { kSkinDialogTemplate = 19106, kPlainBitmap = 19107, kShapedBitmap = 19108 };

// The size is in dialog units and does not show in the result, because the hand-held layout lays
// the dialog over the whole main window.
DialogTemplate MakeSkinDialogTemplate()
{
    DialogTemplate t;
    t.id = kSkinDialogTemplate;
    t.cx = 100;
    t.cy = 80;
    t.style = WS_POPUP | DS_SETFONT;
    t.fontFace = "Tahoma";
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSkinDialogTemplate);

void PaintPlain(HDC dc, int width, int height)
{
    CDC::FromHandle(dc)->FillSolidRect(0, 0, width, height, RGB(0, 0, 200));
}

// Magenta outside a band from x 3 to 6 on every row.
void PaintShaped(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(0, 0, width, height, RGB(255, 0, 255));
    cdc->FillSolidRect(3, 0, 4, height, RGB(0, 0, 0));
}

class SkinFrameTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app->SetLayout(1815); // a hand-held layout without a device picture here
        winApp = std::make_unique<CWinApp>("skin test");
        main.CreateEx(
            0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 100, 80, 320, 240, nullptr, nullptr);
        winApp->m_pMainWnd = &main;
    }
    void TearDown() override
    {
        // The frame was a local of the test body and is already destroyed, so the application's
        // pointer to it is cleared first.
        app->SetSkinFrame(nullptr);
        if (winApp)
            winApp->m_pMainWnd = nullptr;
        FrameworkTest::TearDown();
        winApp.reset();
    }
    std::unique_ptr<CWinApp> winApp;
    CWnd main;
};

TEST_F(SkinFrameTest, TableKeepsTwentyDistinctDialogs)
{
    CSkinFrameDlg skin;
    std::vector<std::unique_ptr<CXGDialog>> dialogs;
    for (int i = 0; i < 21; ++i)
        dialogs.push_back(std::make_unique<CXGDialog>(kSkinDialogTemplate, nullptr));
    skin.AddDialog(dialogs[0].get());
    skin.AddDialog(dialogs[0].get());
    EXPECT_EQ(skin.CountDialogs(), 1);
    // The first dialog comes round again and is refused as a duplicate, so entries 1 to 19 raise
    // the count from 1 to 20 and entry 20 finds the table full.
    for (auto& d : dialogs)
        skin.AddDialog(d.get());
    EXPECT_EQ(skin.CountDialogs(), 20); // the 21st is not recorded
    CXGDialog stranger(kSkinDialogTemplate, nullptr);
    skin.RemoveDialog(&stranger);
    EXPECT_EQ(skin.CountDialogs(), 20);
    skin.RemoveDialog(dialogs[3].get());
    EXPECT_EQ(skin.CountDialogs(), 19);
    // The freed place can be used again: 20 - 1 + 1 = 20, now with the dialog that was refused
    // before.
    skin.AddDialog(dialogs[20].get());
    EXPECT_EQ(skin.CountDialogs(), 20);
}

TEST_F(SkinFrameTest, PlainFrameSurroundsTheMainWindowAndDraggingMovesEverything)
{
    CSkinFrameDlg skin;
    ASSERT_TRUE(skin.Create(CSkinFrameDlg::IdTemplate, nullptr));
    app->SetSkinFrame(&skin);
    skin.ShowWindow(SW_SHOW);
    const int m = CSkinFrameDlg::kPlainMargin;
    CRect rect;
    skin.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(100 - m, 80 - m, 100 + 320 + m, 80 + 240 + m));

    // A hand-held dialog registers itself and covers the main window.
    CXGDialog dlg(kSkinDialogTemplate, nullptr);
    dlg.ShowModeless(1);
    UiPumpUntilIdle();
    EXPECT_EQ(skin.CountDialogs(), 1);

    // The skin was dragged to (10, 20): the main window and the dialog follow.
    skin.MoveWindow(10, 20, rect.Width(), rect.Height());
    // MoveWindow does not send this message; Windows sends it when a drag ends, so the test sends
    // it itself to make the frame carry the other windows along.
    skin.SendMessage(WM_EXITSIZEMOVE);
    CRect mainRect;
    main.GetWindowRect(&mainRect);
    EXPECT_EQ(mainRect, CRect(10 + m, 20 + m, 10 + m + 320, 20 + m + 240));
    CRect dlgRect;
    dlg.GetWindowRect(&dlgRect);
    EXPECT_EQ(dlgRect, mainRect);
    EXPECT_EQ(dlg.IsArrangeRequested(), 1);
    EXPECT_TRUE(UiRenderScreenToPng(TestOutputPath("skin_frame.png").c_str()));

    dlg.CloseModeless();
    EXPECT_EQ(skin.CountDialogs(), 0);
}

TEST_F(SkinFrameTest, RegionsFromBitmaps)
{
    // Two points for each of the six rows make 12, and the expected result is one less, 11, for
    // both bitmaps, since they have the same height.
    RegisterBitmapResource(kPlainBitmap, 10, 6, &PaintPlain);
    RegisterBitmapResource(kShapedBitmap, 10, 6, &PaintShaped);
    CBitmapHandling handling;
    CRgn plain;
    // No magenta: one point on each side of every row.
    EXPECT_EQ(handling.MakeRegion(&plain, kPlainBitmap), 11);
    EXPECT_TRUE(plain.PtInRegion(0, 0));
    EXPECT_TRUE(plain.PtInRegion(5, 3));
    CRgn shaped;
    EXPECT_EQ(handling.MakeRegion(&shaped, kShapedBitmap), 11);
    EXPECT_TRUE(shaped.PtInRegion(4, 3));
    EXPECT_FALSE(shaped.PtInRegion(1, 3));
    EXPECT_FALSE(shaped.PtInRegion(8, 3));
    CRgn none;
    EXPECT_EQ(handling.MakeRegion(&none, 64997), -1);
    UnregisterResource(kPlainBitmap);
    UnregisterResource(kShapedBitmap);
}

} // namespace kw_skin_frame_dlg_test
using namespace kw_skin_frame_dlg_test;
