// The Geodetic Calculator's picker of two coordinate systems.
#include "CoordSysDialogFixture.h"

#include "coordsys/CCoordSysPickerDlg.h"
#include "ui/ToolButton.h"

namespace kw_c_coord_sys_picker_dlg_test {

// Drives the picker of two coordinate systems through its real window. Each test opens the
// converter, presets both sides with SetChoice and queues a lambda before calling DoModal, because
// DoModal blocks until the dialog closes. The lambda runs inside the modal loop, where the combos
// exist, and must close the dialog itself or the test would hang. What was picked is read back
// with GetChoice after DoModal has returned.
class CoordSysPickerDlgTest : public CoordSysDialogFixture {
protected:
    // An empty string stands for no selection, so a test can compare the result directly;
    // GetLBText is not asked for item -1.
    static std::string Selected(CComboBox& combo)
    {
        CString text;
        if (combo.GetCurSel() >= 0)
            combo.GetLBText(combo.GetCurSel(), text);
        return std::string(text);
    }

    static std::string Text(CComboBox& combo, int item)
    {
        CString text;
        combo.GetLBText(item, text);
        return std::string(text);
    }

    // SetCurSel changes the selection without notifying the parent. The CBN_SELCHANGE is therefore
    // sent by hand, control id in the low word and notification code in the high word, so that the
    // dialog reacts as to a user's pick.
    static void Choose(CWnd& dialog, CComboBox& combo, const std::string& text)
    {
        const int item = combo.FindStringExact(-1, text.c_str());
        ASSERT_GE(item, 0) << text;
        combo.SetCurSel(item);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
    }

    // The buffers start zeroed, so a name that GetChoice leaves untouched compares as an empty
    // string.
    struct Choice {
        char key1[200] = {}, vertical1[200] = {}, key2[200] = {}, vertical2[200] = {};
    };
};

TEST_F(CoordSysPickerDlgTest, EmptyNamesStartOnTheFirstGroupAndEllipsoidal)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    CCoordSysPickerDlg dialog;
    dialog.SetChoice("", "", "", "");
    UiQueueIdleAction([&] {
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(dialog.GetGroupCombo(side).GetCurSel(), 0);
            EXPECT_EQ(dialog.GetSystemCombo(side).GetCurSel(), 0);
            EXPECT_EQ(Selected(dialog.GetVerticalCombo(side)), "Ellipsoidal");
            EXPECT_FALSE(dialog.GetInfoText(side).IsEmpty());
        }
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    Choice c;
    dialog.GetChoice(c.key1, c.vertical1, c.key2, c.vertical2);
    // Both sides began on entry 0 of the same first group, so their keys must agree; the next
    // check rules out that they agree by both being empty.
    EXPECT_STREQ(c.key1, c.key2);
    EXPECT_NE(c.key1[0], '\0');
    EXPECT_STREQ(c.vertical1, "Ellipsoidal");
    EXPECT_STREQ(c.vertical2, "Ellipsoidal");
}

TEST_F(CoordSysPickerDlgTest, ChoicesComeBackAndAGroupChangeTakesItsFirstSystem)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    char france[101] = {};
    // The group name is looked up by system rather than spelled out, so the test follows the
    // dictionary's own wording.
    ASSERT_EQ(converter->FindGroupOfSystem("EPSG:2154", france, 0), 1);
    CCoordSysPickerDlg dialog;
    // The geoid of side 2 has been deleted since it was chosen.
    dialog.SetChoice("LL84", "egm96_15.gtx", "EPSG:2154", "gone.gtx");
    std::string firstOfFrance;
    UiQueueIdleAction([&] {
        EXPECT_EQ(Selected(dialog.GetGroupCombo(0)), "Latitude/Longitude");
        EXPECT_EQ(Selected(dialog.GetSystemCombo(0)), "LL84");
        EXPECT_EQ(Selected(dialog.GetVerticalCombo(0)), "egm96_15.gtx");
        EXPECT_EQ(Selected(dialog.GetGroupCombo(1)), france);
        EXPECT_EQ(Selected(dialog.GetSystemCombo(1)), "EPSG:2154");
        // A vertical name that is not in the list selects nothing, instead of falling back to
        // another entry.
        EXPECT_EQ(dialog.GetVerticalCombo(1).GetCurSel(), CB_ERR);
        // Side 1 moves to France: its first system, described at once.
        Choose(dialog, dialog.GetGroupCombo(0), france);
        // Copied while the window exists; it is compared with the returned key after the dialog
        // has closed.
        firstOfFrance = Text(dialog.GetSystemCombo(0), 0);
        EXPECT_EQ(dialog.GetSystemCombo(0).GetCurSel(), 0);
        EXPECT_EQ(dialog.GetInfoText(0), converter->DescribeSystem(firstOfFrance.c_str()));
        // Side 2 picks its system and vertical system by hand.
        Choose(dialog, dialog.GetSystemCombo(1), Text(dialog.GetSystemCombo(1), 1));
        Choose(dialog, dialog.GetVerticalCombo(1), "egm96_15.gtx");
        UiClickCenter(dialog.GetButton1()->GetSafeHwnd());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    Choice c;
    dialog.GetChoice(c.key1, c.vertical1, c.key2, c.vertical2);
    EXPECT_EQ(std::string(c.key1), firstOfFrance);
    // Changing the group of side 1 replaced its system but left its vertical system alone.
    EXPECT_STREQ(c.vertical1, "egm96_15.gtx");
    EXPECT_STRNE(c.key2, "EPSG:2154");
    EXPECT_STREQ(c.vertical2, "egm96_15.gtx");
}

TEST_F(CoordSysPickerDlgTest, AGeoidThatIsGoneLeavesTheNameEmpty)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    CCoordSysPickerDlg dialog;
    dialog.SetChoice("LL84", "gone.gtx", "EPSG:2154", "Ellipsoidal");
    UiQueueIdleAction([&] { UiClickCenter(dialog.GetButton1()->GetSafeHwnd()); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    Choice c;
    dialog.GetChoice(c.key1, c.vertical1, c.key2, c.vertical2);
    // OK is accepted with no vertical system selected, and the vanished name comes back empty
    // rather than as it was passed in.
    EXPECT_STREQ(c.vertical1, "");
    EXPECT_STREQ(c.vertical2, "Ellipsoidal");
}

TEST_F(CoordSysPickerDlgTest, WritesPicturesOfEachScreen)
{
    ASSERT_EQ(converter->Open("Test"), 1);
    ForEachScreen("coordsys_picker", [&](const std::string& file) {
        CCoordSysPickerDlg dialog;
        dialog.SetChoice("LL84", "egm96_15.gtx", "UTM84-33N", "Ellipsoidal");
        bool rendered = false;
        UiQueueIdleAction([&] {
            rendered = Render(dialog, file);
            CRect info, client;
            dialog.GetDlgItem(CCoordSysPickerDlg::IdInfo2)->GetWindowRect(&info);
            // GetWindowRect gives screen coordinates, so the rectangle must be converted before it
            // can be compared with the client area.
            dialog.ScreenToClient(&info);
            dialog.GetClientRect(&client);
            EXPECT_LE(info.right, client.right);
            EXPECT_GT(info.Height(), 14);
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(rendered);
    });
}

} // namespace kw_c_coord_sys_picker_dlg_test
using namespace kw_c_coord_sys_picker_dlg_test;
