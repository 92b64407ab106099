// A dialog may rebuild the property tree from inside any notification:
// delete every item and insert new ones, or delete the item it was told
// about. The control must then neither crash nor touch a deleted item
// (run under AddressSanitizer to see the latter), and must stay whole.
#include "SettingsTreeTestSupport.h"

#include <set>

namespace kw_settings_tree_reentry_test {

enum class Rebuild { DeleteAllAndRepopulate, DeleteAll, DeleteTheItem };

struct ReentryCase {
    int code;
    Rebuild rebuild;
};

std::string Name(const ::testing::TestParamInfo<ReentryCase>& info)
{
    const char* rebuild[] = { "Repopulate", "DeleteAll", "DeleteItem" };
    return "Code" + std::to_string(-info.param.code) + rebuild[static_cast<int>(info.param.rebuild)];
}

class SettingsTreeReentryTest : public SettingsTreeTestBase, public ::testing::WithParamInterface<ReentryCase> {
protected:
    void Populate()
    {
        CSettingsTreeItem* general = tree->InsertItem(new CSettingsTreeItem, nullptr, "General");
        auto* check = static_cast<CSettingsTreeCheck*>(tree->InsertItem(new CSettingsTreeCheck, general, "Beep"));
        check->CreateCheckBox(1, STC_SHOWBOX | STC_SHOWTEXT);
        auto* combo = static_cast<CSettingsTreeCombo*>(tree->InsertItem(new CSettingsTreeCombo, general, "Angle"));
        combo->CreateComboBox(0);
        combo->AddItem("Degrees", 6);
        combo->AddItem("Gons", 12);
        combo->SelectValue(6);
        auto* edit = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Height"));
        edit->CreateEditWindow(0, 0);
        edit->SetDouble(1.5, 2);
        auto* text = static_cast<CSettingsTreeStatic*>(tree->InsertItem(new CSettingsTreeStatic, general, "Units"));
        text->SetText("Metres");
        CSettingsTreeItem* network = tree->InsertItem(new CSettingsTreeItem, nullptr, "Network");
        auto* port = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, network, "Port"));
        port->CreateEditWindow(STE_NUMBER, 0);
        port->SetInt(2101);
        tree->ExpandAll();
    }

    void SetUp() override
    {
        SettingsTreeTestBase::SetUp();
        Populate();
        const ReentryCase c = GetParam();
        host.handler = [this, c](int code, CSettingsTreeItem* item) -> LRESULT {
            if (code != c.code || inHandler || rebuilds >= 4)
                return 0;
            inHandler = true;
            ++rebuilds;
            switch (c.rebuild) {
            case Rebuild::DeleteAllAndRepopulate:
                tree->DeleteAllItems();
                Populate();
                break;
            case Rebuild::DeleteAll:
                tree->DeleteAllItems();
                break;
            case Rebuild::DeleteTheItem:
                if (item != nullptr)
                    tree->DeleteItem(item);
                break;
            }
            inHandler = false;
            return 0;
        };
    }

    // Every way in: clicks on values, categories and the divider, the
    // check box, a combo choice, typing with Enter and Tab, and the keys.
    void Drive()
    {
        const int split = tree->GetColumn();
        auto value = [&](int row) { ClickList(split + 40, row * 21 + 10); };
        auto clickFocusedEditor = [&]() {
            CWnd* focus = CWnd::GetFocus();
            if (focus != nullptr && focus != &tree->GetListWindow() && focus->GetParent() == &tree->GetListWindow()) {
                UiClick(focus->GetSafeHwnd(), 8, 10);
                UiPumpUntilIdle();
            }
        };
        value(1); // check
        clickFocusedEditor();
        value(2); // combo
        Key(VK_DOWN);
        value(2);
        FocusList();
        value(3); // edit
        UiTypeText("7");
        Key(VK_RETURN);
        value(3);
        Key(VK_TAB);
        value(6); // the number edit under Network
        UiTypeText("x9");
        value(4); // static
        // The dialog itself deletes a row and inserts one.
        if (CSettingsTreeItem* first = tree->GetRootItem()->GetChild())
            if (first->GetChild() != nullptr)
                tree->DeleteItem(first->GetChild());
        tree->InsertItem(new CSettingsTreeItem, nullptr, "Extra");
        FocusList();
        for (UINT vk : { VK_HOME, VK_DOWN, VK_RIGHT, VK_LEFT, VK_LEFT, VK_RIGHT, VK_DOWN, VK_TAB, VK_RETURN, VK_END,
                 VK_UP, VK_LEFT })
            Key(vk);
        ClickList(100, 10); // category
        ClickList(100, 10);
        UiAdvanceClock(1000);
        UiMouseDown(List(), split, 31); // divider
        UiMouseUp(List(), split + 20, 31);
        UiPumpUntilIdle();
        ClickList(100, 195); // nowhere
        tree->SelectItems(nullptr, FALSE);
        tree->EnsureVisible(tree->GetRootItem()->GetChild());
        UiPumpUntilIdle();
    }

    // Every item reachable from the root belongs to the control, the focus
    // and the shown rows are among them, and their editors are alive.
    void ExpectWhole()
    {
        const std::vector<CSettingsTreeItem*> items = tree->CollectItems(nullptr);
        const std::set<CSettingsTreeItem*> live(items.begin(), items.end());
        for (CSettingsTreeItem* item : items) {
            EXPECT_EQ(item->GetOwner(), tree.get());
            if (auto* wnd = dynamic_cast<CWnd*>(item)) {
                EXPECT_TRUE(wnd->GetSafeHwnd());
            }
        }
        if (tree->GetFocusedItem() != nullptr) {
            EXPECT_TRUE(live.count(tree->GetFocusedItem()));
        }
        for (CSettingsTreeItem* d = tree->GetFirstDisplayed(); d != nullptr; d = d->GetNextDisplayed())
            EXPECT_TRUE(live.count(d));
    }

    bool inHandler = false;
    int rebuilds = 0;
};

TEST_P(SettingsTreeReentryTest, SurvivesTheOwnerRebuildingTheTree)
{
    Drive();
    ExpectWhole();
    if (GetParam().code != STN_COLUMNCLICK) {
        EXPECT_GT(rebuilds, 0);
    }
    // Rebuilt trees work as new ones.
    tree->DeleteAllItems();
    host.handler = nullptr;
    Populate();
    Drive();
    ExpectWhole();
    tree.reset();
    UiPumpUntilIdle();
}

const ReentryCase kCases[] = {
    { STN_ITEMCLICKED, Rebuild::DeleteAllAndRepopulate },
    { STN_ITEMCLICKED, Rebuild::DeleteAll },
    { STN_ITEMCLICKED, Rebuild::DeleteTheItem },
    { STN_SELCHANGE, Rebuild::DeleteAllAndRepopulate },
    { STN_SELCHANGE, Rebuild::DeleteAll },
    { STN_SELCHANGE, Rebuild::DeleteTheItem },
    { STN_ACTIVATEITEM, Rebuild::DeleteAllAndRepopulate },
    { STN_ACTIVATEITEM, Rebuild::DeleteAll },
    { STN_ACTIVATEITEM, Rebuild::DeleteTheItem },
    { STN_ITEMCHANGED, Rebuild::DeleteAllAndRepopulate },
    { STN_ITEMCHANGED, Rebuild::DeleteAll },
    { STN_ITEMCHANGED, Rebuild::DeleteTheItem },
    { STN_ITEMEXPANDING, Rebuild::DeleteAllAndRepopulate },
    { STN_ITEMEXPANDING, Rebuild::DeleteAll },
    { STN_ITEMEXPANDING, Rebuild::DeleteTheItem },
    { STN_COLUMNCLICK, Rebuild::DeleteAllAndRepopulate },
    { STN_INSERTITEM, Rebuild::DeleteTheItem },
    { STN_DELETEITEM, Rebuild::DeleteAll },
    { STN_DELETEITEM, Rebuild::DeleteTheItem },
};

INSTANTIATE_TEST_SUITE_P(EveryNotification, SettingsTreeReentryTest, ::testing::ValuesIn(kCases), Name);

// The sharpest case, step by step: the check box window commits from its
// own kill-focus message while its click is still being handled, and the
// owner deletes that very item in the notification.
using SettingsTreeReentryDirectTest = SettingsTreeTestBase;

TEST_F(SettingsTreeReentryDirectTest, EditorDeletedFromItsOwnCommit)
{
    CSettingsTreeItem* general = tree->InsertItem(new CSettingsTreeItem, nullptr, "General");
    auto* check = static_cast<CSettingsTreeCheck*>(tree->InsertItem(new CSettingsTreeCheck, general, "Beep"));
    check->CreateCheckBox(0, STC_SHOWBOX);
    auto* edit = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Height"));
    edit->CreateEditWindow(0, 0);
    tree->ExpandAll();
    int changed = 0;
    bool armed = false;
    host.handler = [&](int code, CSettingsTreeItem* item) -> LRESULT {
        if (code == STN_ITEMCHANGED && armed) {
            ++changed;
            tree->DeleteItem(item);
        }
        return 0;
    };
    ClickList(tree->GetColumn() + 40, 31);
    ASSERT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(check));
    const HWND box = check->GetSafeHwnd();
    armed = true;
    UiClick(box, 7, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(::IsWindow(box));
    EXPECT_EQ(general->GetChild(), static_cast<CSettingsTreeItem*>(edit));

    ClickList(tree->GetColumn() + 40, 31);
    ASSERT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(edit));
    const HWND editWnd = edit->GetSafeHwnd();
    Key(VK_RETURN);
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(::IsWindow(editWnd));
    EXPECT_EQ(general->GetChild(), nullptr);
    EXPECT_EQ(CWnd::GetFocus(), &tree->GetListWindow());
}

} // namespace kw_settings_tree_reentry_test
using namespace kw_settings_tree_reentry_test;
