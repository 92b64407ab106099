// Lists a crew picks from on a tool bar, driven by keys alone and by a
// click followed by keys: the entry the keys highlight is the one the bar
// hears of, and Enter takes it rather than firing the bar's Enter command.
// A bar with a list view and a read-only grid whose handlers write down
// what they heard.
#include "DialogFrameworkTestSupport.h"

#include "platform/grid/GridCtrl.h"
#include "platform/win/MessageMap.h"
#include "ui/XGToolbar.h"

#include <string>
#include <vector>

namespace kw_bar_list_keys_test {

enum : UINT {
    kBarTemplate = 19141,
    kEdit = 1201,
    kList = 1202,
    kGrid = 1203,
    kBarId = 0xE812,
    kEnterCommand = 5101
};

const char* const kNames[] = { "alpha", "bravo", "charlie", "delta" };

DialogTemplate MakeBarTemplate()
{
    DialogTemplate t;
    t.id = kBarTemplate;
    t.cx = 300;
    t.cy = 70;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Edit", "", kEdit, 2, 2, 60, 14, WS_BORDER | WS_TABSTOP);
    t.AddItem("SysListView32", "", kList, 70, 2, 80, 60,
        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", kGrid, 160, 2, 120, 60, WS_BORDER | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeBarTemplate);

class CListBar : public CXGToolbar {
public:
    void SetUpLists()
    {
        list.SubclassDlgItem(kList, this);
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        for (const char* name : kNames)
            list.InsertItem(list.GetItemCount(), name);
        grid.SubclassDlgItem(kGrid, this);
        grid.SetColumnCount(1);
        grid.SetRowCount(5);
        grid.SetFixedRowCount(1);
        grid.SetItemText(0, 0, "Name");
        for (int row = 1; row <= 4; ++row)
            grid.SetItemText(row, 0, kNames[row - 1]);
        grid.SetEditable(FALSE);
        grid.SetListMode(TRUE);
        grid.SetSingleRowSelection(TRUE);
    }

    void Note(const char* what, const char* where, int row)
    {
        heard.push_back(std::string(what) + " " + where + " " + std::to_string(row));
    }
    afx_msg void OnListTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "list", reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem);
    }
    afx_msg void OnListTake(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("take", "list", reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem);
    }
    afx_msg void OnGridTap(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("tap", "grid", reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow);
    }
    afx_msg void OnGridTake(NMHDR* nm, LRESULT* result)
    {
        *result = 0;
        Note("take", "grid", reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow);
    }
    afx_msg void OnEnter() { heard.push_back("enter command"); }
    DECLARE_MESSAGE_MAP()

public:
    CListCtrl list;
    CGridCtrl grid;
    std::vector<std::string> heard;
};

BEGIN_MESSAGE_MAP(CListBar, CXGToolbar)
ON_NOTIFY(NM_CLICK, kList, OnListTap)
ON_NOTIFY(NM_DBLCLK, kList, OnListTake)
ON_NOTIFY(NM_CLICK, kGrid, OnGridTap)
ON_NOTIFY(NM_DBLCLK, kGrid, OnGridTake)
ON_COMMAND(kEnterCommand, OnEnter)
END_MESSAGE_MAP()

class BarListKeysTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        frame.CreateEx(
            0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr);
        ASSERT_TRUE(bar.Create(&frame, kBarTemplate, CBRS_TOP, kBarId));
        // As the field program's bars: Enter fires the bar's command on its
        // Enter control and moves on elsewhere.
        bar.m_keyboardHandling = 1;
        bar.m_enterCommand = kEnterCommand;
        bar.m_defaultControl = bar.GetDlgItem(kEdit);
        bar.SetUpLists();
        bar.ShowWindow(SW_SHOW);
        UiPumpUntilIdle();
    }

    static void Press(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys) {
            UiKeyPress(key);
            UiPumpUntilIdle();
        }
    }

    CWnd frame;
    CListBar bar;
};

// Keys alone, from the bar's box: Tab reaches the list, every move is heard
// as a tap on the entry it lands on, and Enter takes the highlighted entry.
TEST_F(BarListKeysTest, KeysAloneChooseAndEnterTakesTheHighlightedEntry)
{
    const struct {
        const char* name;
        int tabs;
        UINT id;
        std::vector<std::string> heard;
    } cases[] = {
        { "list view", 1, kList, { "tap list 0", "tap list 1", "tap list 3", "tap list 2", "take list 2" } },
        { "grid", 2, kGrid, { "tap grid 1", "tap grid 2", "tap grid 4", "tap grid 3", "take grid 3" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar.heard.clear();
        bar.GetDlgItem(kEdit)->SetFocus();
        UiPumpUntilIdle();
        for (int i = 0; i < c.tabs; ++i)
            Press({ VK_TAB });
        ASSERT_EQ(::GetFocus(), bar.GetDlgItem(static_cast<int>(c.id))->GetSafeHwnd());
        Press({ VK_DOWN, VK_DOWN, VK_END, VK_UP, VK_RETURN });
        EXPECT_EQ(bar.heard, c.heard);
        EXPECT_EQ(::GetFocus(), bar.GetDlgItem(static_cast<int>(c.id))->GetSafeHwnd());
    }
}

// After a click the arrows move the choice on, and Enter takes the entry
// they reached.
TEST_F(BarListKeysTest, ArrowsAfterAClickMoveTheChoiceOn)
{
    CRect r;
    ASSERT_TRUE(bar.list.GetItemRect(0, &r, LVIR_LABEL));
    UiClick(bar.list.GetSafeHwnd(), r.left + 4, r.CenterPoint().y);
    UiPumpUntilIdle();
    Press({ VK_DOWN, VK_DOWN, VK_RETURN });
    EXPECT_EQ(bar.heard, (std::vector<std::string> { "tap list 0", "tap list 1", "tap list 2", "take list 2" }));

    bar.heard.clear();
    CRect cell;
    bar.grid.GetCellRect(3, 0, &cell);
    UiAdvanceClock(1000);
    UiClick(bar.grid.GetSafeHwnd(), cell.left + 4, cell.CenterPoint().y);
    UiPumpUntilIdle();
    Press({ VK_UP, VK_RETURN });
    EXPECT_EQ(bar.heard, (std::vector<std::string> { "tap grid 3", "tap grid 2", "take grid 2" }));
}

} // namespace kw_bar_list_keys_test
