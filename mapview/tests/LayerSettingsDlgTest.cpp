// The DXF and image layer settings dialogs: OK writes the edited value into
// the layer's item, Cancel changes nothing, and an opacity out of range is
// refused with the dialog left open.

#include "mapview/CDxfLayerDlg.h"
#include "mapview/CImageLayerDlg.h"
#include "mapview/tests/MapTestSupport.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "records/tests/DialogTestSupport.h"

namespace kw_layer_settings_dlg_test {

// Each test drives a modal dialog from inside its own message loop. The action queued with
// UiQueueIdleAction runs once DoModal has the dialog open, edits its controls and sends the
// button's command; DoModal then returns to the test, which checks the item. One item is passed
// through successive dialogs, so each round starts from what the last one left.
class LayerSettingsDlgTest : public MapTest {};

TEST_F(LayerSettingsDlgTest, TheDxfDialogWritesShowTextOnOkOnly)
{
    CLayerItem item;
    item.type = kLayerDxfFile;
    item.name = "site.dxf";
    item.showText = 1;
    // Cancel has to come first: both rounds share the item, and its 1 must survive the first round
    // for the second to show the change to 0.
    for (const UINT button : {IDCANCEL, IDOK}) {
        UiQueueIdleAction([button] {
            CDxfLayerDlg* dialog = ActiveDialog<CDxfLayerDlg>();
            ASSERT_NE(dialog, nullptr);
            char file[64] = "";
            ::GetDlgItemText(dialog->GetSafeHwnd(), CDxfLayerDlg::IDC_FILE, file, sizeof file);
            EXPECT_STREQ(file, "site.dxf");
            ::CheckDlgButton(dialog->GetSafeHwnd(), CDxfLayerDlg::IDC_SHOW_TEXT, BST_UNCHECKED);
            dialog->SendMessage(WM_COMMAND, button, 0);
        });
        CDxfLayerDlg dialog;
        EXPECT_EQ(dialog.DoModal(&item), static_cast<int>(button));
        EXPECT_EQ(item.showText, button == IDOK ? 0 : 1);
    }
}

TEST_F(LayerSettingsDlgTest, TheImageDialogTakesAnOpacityWithinItsRange)
{
    CLayerItem item;
    item.type = kLayerImageFile;
    item.name = "ortho.jpg";
    item.width = 8000;
    item.height = 6000;
    item.opacity = 100;
    ScriptedMessageBoxes boxes;
    // Answers the message box that refuses 150, which would otherwise wait for a user inside the
    // modal loop.
    boxes.Install(IDOK);
    UiQueueIdleAction([] {
        CImageLayerDlg* dialog = ActiveDialog<CImageLayerDlg>();
        ASSERT_NE(dialog, nullptr);
        char size[64] = "";
        ::GetDlgItemText(dialog->GetSafeHwnd(), CImageLayerDlg::IDC_IMAGE_SIZE, size, sizeof size);
        EXPECT_STREQ(size, "8000 x 6000");
        EXPECT_TRUE(UiRenderWindowToPng(dialog->GetSafeHwnd(), TestOutputPath("image_layer_dlg.png").c_str()));
        // 150 is refused and the dialog stays open; 40 is taken.
        ::SetDlgItemText(dialog->GetSafeHwnd(), CImageLayerDlg::IDC_OPACITY, "150");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        // SendMessage returns only after the command is handled, so the refusal is over here and
        // the dialog can take a second value.
        EXPECT_NE(ActiveDialog<CImageLayerDlg>(), nullptr);
        ::SetDlgItemText(dialog->GetSafeHwnd(), CImageLayerDlg::IDC_OPACITY, "40");
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    CImageLayerDlg dialog;
    EXPECT_EQ(dialog.DoModal(&item), IDOK);
    EXPECT_EQ(item.opacity, 40);
    // The one box belongs to 150; taking 40 raised none.
    EXPECT_EQ(boxes.shown.size(), 1u);

    UiQueueIdleAction([] {
        CImageLayerDlg* dialog = ActiveDialog<CImageLayerDlg>();
        ASSERT_NE(dialog, nullptr);
        ::SetDlgItemText(dialog->GetSafeHwnd(), CImageLayerDlg::IDC_OPACITY, "10");
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CImageLayerDlg again;
    // The item enters with the 40 stored above, so a Cancel that wrote the box's 10 would show in
    // the next check.
    EXPECT_EQ(again.DoModal(&item), IDCANCEL);
    EXPECT_EQ(item.opacity, 40);
}

} // namespace kw_layer_settings_dlg_test
using namespace kw_layer_settings_dlg_test;
