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

class KeysPickFromLists : public QuorrinSavedListTest {
protected:
    void SetUp() override
    {
        QuorrinSavedListTest::SetUp();
        SaveList("two.fea", TwoFeatures());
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

    // The window has chosen this feature of TwoFeatures() and shows its
    // attributes.
    static void ExpectChosenFeature(Dlg& dialog, int feature)
    {
        static const std::vector<std::string> attributes[] = { { "Depth" }, { "Height", "Material", "Kind" } };
        EXPECT_EQ(dialog.GetCurrentFeature(), feature);
        EXPECT_EQ(Column(dialog.GetAttributeGrid(), 0), attributes[feature]);
    }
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
            Press({ VK_DOWN, VK_END });
        },
        [&] {
            ExpectChosenFeature(dialog, 1);
            Press({ VK_HOME });
        },
        [&] {
            ExpectChosenFeature(dialog, 0);
            Press({ VK_NEXT });
        },
        [&] {
            ExpectChosenFeature(dialog, 1);
            Press({ VK_RETURN });
        },
        [&] {
            OnActive<CFeatureDlg>([&](CFeatureDlg& edit) {
                EXPECT_EQ(TextOf(&edit, CFeatureDlg::IdDescription), "Fence");
                TypeQueued(&edit, CFeatureDlg::IdDescription, "Hedge");
                ClickLast(&edit, IDOK);
            });
        },
        [&] {
            EXPECT_EQ(Column(dialog.GetFeatureGrid(), 0), (std::vector<std::string> { "Manhole", "Hedge" }));
            TabFrom(&dialog, Dlg::IdAddAttribute, true);
        },
        [&] {
            ASSERT_EQ(::GetFocus(), dialog.GetAttributeGrid().GetSafeHwnd());
            Press({ VK_DOWN, VK_END });
        },
        [&] {
            // The buttons follow the highlighted attribute, the last one.
            EXPECT_EQ(dialog.GetCurrentAttribute(), 2);
            EXPECT_TRUE(IsEnabled(&dialog, Dlg::IdAttributeUp));
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            Press({ VK_RETURN });
        },
        [&] {
            OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) {
                EXPECT_EQ(TextOf(&menu, CMenuAttributeDlg::IdDescription), "Kind");
                TabFrom(&menu, CMenuAttributeDlg::IdAddItem, true);
            });
        },
        [&] {
            OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) {
                ASSERT_EQ(::GetFocus(), menu.GetItemGrid().GetSafeHwnd());
                Press({ VK_DOWN, VK_DOWN });
            });
        },
        [&] {
            OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) {
                EXPECT_EQ(menu.GetSelectedItem(), 1);
                EXPECT_TRUE(IsEnabled(&menu, CMenuAttributeDlg::IdEditItem));
                Press({ VK_RETURN });
            });
        },
        [&] {
            OnActive<CMenuItemDlg>([&](CMenuItemDlg& item) {
                EXPECT_EQ(TextOf(&item, CMenuItemDlg::IdText), "Panel");
                TypeQueued(&item, CMenuItemDlg::IdText, "Board");
                ClickLast(&item, IDOK);
            });
        },
        [&] { OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) { ClickLast(&menu, IDOK); }); },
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
        [&] { OpenAndClickFeature(dialog, 1); },
        [&] {
            ExpectChosenFeature(dialog, 0);
            Press({ VK_END });
        },
        [&] {
            ExpectChosenFeature(dialog, 1);
            ClickCell(dialog.GetAttributeGrid(), 1, 0);
        },
        [&] { Press({ VK_DOWN, VK_DOWN }); },
        [&] {
            EXPECT_FALSE(IsEnabled(&dialog, Dlg::IdAttributeDown));
            ClickLast(&dialog, Dlg::IdEditAttribute);
        },
        [&] { OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) { ClickCell(menu.GetItemGrid(), 1, 0); }); },
        [&] { Press({ VK_DOWN, VK_DOWN }); },
        [&] {
            OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) {
                EXPECT_EQ(menu.GetSelectedItem(), 2);
                EXPECT_FALSE(IsEnabled(&menu, CMenuAttributeDlg::IdMoveDown));
                ClickLast(&menu, CMenuAttributeDlg::IdSetDefault);
            });
        },
        [&] { OnActive<CMenuAttributeDlg>([&](CMenuAttributeDlg& menu) { ClickLast(&menu, IDOK); }); },
        [&] { ClickLast(&dialog, IDOK); },
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFeatureList()[1].attributes[2].Menu(),
        (MenuSettings { { "Post", false }, { "Panel", false }, { "Wire", true } }));
}

} // namespace quorrin
