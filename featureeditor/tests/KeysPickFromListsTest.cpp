// Quorrin's lists followed by the keyboard: the feature and attribute grids
// of the main window and the item grid of the Menu Attribute dialog are
// reached by Tab, the arrows choose the highlighted row as a click on it
// would, and Enter edits it; after a click the arrows move the choice on.
#include "QuorrinTestSupport.h"
#include "featureeditor/FeatureDlg.h"
#include "featureeditor/FeatureListDlg.h"
#include "featureeditor/FeatureListFile.h"
#include "featureeditor/MenuAttributeDlg.h"
#include "featureeditor/MenuItemDlg.h"

namespace quorrin {

namespace kw_keys_pick_from_lists_test {

using Dlg = CFeatureListDlg;

// Two features; the second has a numeric, a text and a menu attribute.
FeatureList TwoFeatures()
{
    FeatureList list(2);
    list[0].description = "Manhole";
    list[0].databaseFile = "MANHOLE";
    list[1].description = "Fence";
    list[1].databaseFile = "FENCE";
    list[0].attributes.push_back(AttributeItem::MakeNew(AttributeKind::Numeric));
    list[0].attributes[0].description = "Depth";
    list[0].attributes[0].databaseField = "DEPTH";
    const char* names[] = { "Height", "Material", "Kind" };
    for (int a = 0; a < 3; ++a) {
        AttributeItem item = AttributeItem::MakeNew(static_cast<AttributeKind>(a));
        item.description = names[a];
        item.databaseField = CString(names[a]).MakeUpper();
        if (item.Kind() == AttributeKind::Menu)
            item.Menu() = { { "Post", true }, { "Panel", false }, { "Wire", false } };
        list[1].attributes.push_back(item);
    }
    return list;
}

class KeysPickFromLists : public QuorrinWindowTest {
protected:
    void SetUp() override
    {
        QuorrinWindowTest::SetUp();
        listPath = folder.File("two.fea");
        ASSERT_TRUE(SaveFeatureListFile(listPath, TwoFeatures()));
    }

    // Puts the focus on a control and presses Tab (Shift+Tab with `back`)
    // once; the key is left to the running loop.
    static void TabFrom(CWnd* dialog, int id, bool back)
    {
        ::SetFocus(::GetDlgItem(dialog->GetSafeHwnd(), id));
        if (back)
            UiKeyChord(VK_SHIFT, VK_TAB);
        else
            UiKeyPress(VK_TAB);
    }

    QuorrinTempFolder folder;
    CString listPath;
};

} // namespace kw_keys_pick_from_lists_test
using namespace kw_keys_pick_from_lists_test;

// Keys alone: Tab to the feature grid, the arrows choose the feature (its
// attributes follow whatever key moved the row) and Enter edits it; the
// same in the attribute grid and in the menu's items.
TEST_F(KeysPickFromLists, KeysAloneChooseAndEditTheHighlightedFeatureAttributeAndItem)
{
    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            TabFrom(&dialog, IDOK, false);
        },
        [&] {
            ASSERT_EQ(::GetFocus(), dialog.GetFeatureGrid().GetSafeHwnd());
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_END);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 1);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0),
                (std::vector<std::string> { "Height", "Material", "Kind" }));
            UiKeyPress(VK_HOME);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 0);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Depth" }));
            UiKeyPress(VK_NEXT);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 1);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0),
                (std::vector<std::string> { "Height", "Material", "Kind" }));
            UiKeyPress(VK_RETURN);
        },
        [&] {
            CFeatureDlg* edit = ActiveDialog<CFeatureDlg>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(TextOf(edit, CFeatureDlg::IdDescription), "Fence");
            TypeQueued(edit, CFeatureDlg::IdDescription, "Hedge");
            ClickLast(edit, IDOK);
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), (std::vector<std::string> { "Manhole", "Hedge" }));
            TabFrom(&dialog, Dlg::IdAddAttribute, true);
        },
        [&] {
            ASSERT_EQ(::GetFocus(), dialog.GetAttributeGrid().GetSafeHwnd());
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_END);
        },
        [&] {
            // The buttons follow the highlighted attribute, the last one.
            EXPECT_EQ(dialog.GetCurrentAttribute(), 2);
            EXPECT_TRUE(IsEnabled(&dialog, Dlg::IdAttributeUp));
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            UiKeyPress(VK_RETURN);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(TextOf(menu, CMenuAttributeDlg::IdDescription), "Kind");
            TabFrom(menu, CMenuAttributeDlg::IdAddItem, true);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(::GetFocus(), menu->GetItemGrid().GetSafeHwnd());
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_DOWN);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->GetSelectedItem(), 1);
            EXPECT_TRUE(IsEnabled(menu, CMenuAttributeDlg::IdEditItem));
            UiKeyPress(VK_RETURN);
        },
        [&] {
            CMenuItemDlg* item = ActiveDialog<CMenuItemDlg>();
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(TextOf(item, CMenuItemDlg::IdText), "Panel");
            TypeQueued(item, CMenuItemDlg::IdText, "Board");
            ClickLast(item, IDOK);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            ClickLast(menu, IDOK);
        },
        [&] { ClickLast(&dialog, IDOK); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const FeatureList& features = dialog.GetFeatureList();
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[1].description, "Hedge");
    EXPECT_EQ(features[1].attributes[2].Menu(),
        (MenuSettings { { "Post", true }, { "Board", false }, { "Wire", false } }));
    // Only the exit asked anything: no Enter was taken for leaving.
    EXPECT_EQ(BoxTexts(), std::vector<std::string> { "Exit application?" });
}

// After a click the arrows move the choice on: the attributes shown and the
// item the buttons act on are the highlighted ones, not the clicked ones.
TEST_F(KeysPickFromLists, ArrowsAfterAClickMoveTheChoiceOn)
{
    Dlg dialog;
    RunSteps({
        [&] {
            dialog.OpenFeatureListFile(listPath);
            ClickCell(dialog.GetFeatureGrid(), 1, 0);
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), (std::vector<std::string> { "Depth" }));
            UiKeyPress(VK_END);
        },
        [&] {
            EXPECT_EQ(dialog.GetCurrentFeature(), 1);
            EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0),
                (std::vector<std::string> { "Height", "Material", "Kind" }));
            ClickCell(dialog.GetAttributeGrid(), 1, 0);
        },
        [&] {
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_DOWN);
        },
        [&] {
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            ClickLast(&dialog, Dlg::IdEditAttribute);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            ClickCell(menu->GetItemGrid(), 1, 0);
        },
        [&] {
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_DOWN);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->GetSelectedItem(), 2);
            EXPECT_FALSE(IsEnabled(menu, CMenuAttributeDlg::IdMoveDown));
            ClickLast(menu, CMenuAttributeDlg::IdSetDefault);
        },
        [&] {
            CMenuAttributeDlg* menu = ActiveDialog<CMenuAttributeDlg>();
            ASSERT_NE(menu, nullptr);
            ClickLast(menu, IDOK);
        },
        [&] { ClickLast(&dialog, IDOK); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFeatureList()[1].attributes[2].Menu(),
        (MenuSettings { { "Post", false }, { "Panel", false }, { "Wire", true } }));
}

} // namespace quorrin
