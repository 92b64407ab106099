// The value combo box: selecting by exact and nearest value, the one-item
// announcement, reading the selection and keeping the full height.
#include "DialogFrameworkTestSupport.h"

#include "ui/ValueCombo.h"

namespace kw_value_combo_test {

// Drives the value combo on a real ComboBox control inside a host window that counts selection
// changes. Each test calls Make first, which creates the control and attaches the combo object to
// it, then fills the list with text and value pairs and selects by value. The later tests check
// the control's height after moves and the set-up of its edit part.
enum : UINT { kComboId = 4001 };

class CComboHost : public CWnd {
public:
    int selChanges = 0;

protected:
    afx_msg void OnSelChange() { ++selChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CComboHost, CWnd)
ON_CBN_SELCHANGE(kComboId, OnSelChange)
END_MESSAGE_MAP()

class ValueComboTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr);
    }

    // The control's id travels in the menu argument, as for any child window, and the host's
    // message map needs it to recognise the notification. A failed assertion here leaves only this
    // helper, not the calling test.
    void Make(DWORD style = CBS_DROPDOWNLIST)
    {
        const HWND hwnd = ::CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 10,
            10, 120, 100, host.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboId)),
            nullptr, nullptr);
        ASSERT_TRUE(combo.SubclassWindow(hwnd));
    }

    // Declared before the combo so that the child is destroyed before its parent.
    CComboHost host;
    CValueCombo combo;
};

TEST_F(ValueComboTest, NearestAndExactSelection)
{
    Make();
    combo.AddItem("ten", 10);
    combo.AddItem("twenty", 20);
    combo.AddItem("thirty", 30);
    EXPECT_EQ(combo.GetSelectedValue(), CB_ERR);
    EXPECT_EQ(std::string(combo.GetSelectedText()), "");

    // The rows run in order on one combo and build on each other: 21 expects 30 only because the
    // row before selected it. For 24 the differences are 14, 4 and 6, so 20 wins.
    struct Case {
        int value, exact, selected;
    } cases[] = {
        { 24, 0, 20 },
        { 25, 0, 20 }, // equal differences: the first wins
        { 26, 0, 30 },
        { -1000, 0, 10 },
        { 30, 1, 30 },
        { 21, 1, 30 }, // no item of 21: the selection stays
        { 10, 1, 10 },
    };
    for (const Case& c : cases) {
        combo.SelectValue(c.value, c.exact);
        EXPECT_EQ(combo.GetSelectedValue(), c.selected) << c.value << " exact " << c.exact;
    }
    EXPECT_EQ(std::string(combo.GetSelectedText()), "ten");
}

TEST_F(ValueComboTest, NegativeAndLargeValuesKeepTheirSign)
{
    Make();
    combo.AddItem("minus", -5);
    combo.AddItem("big", 2000000000);
    combo.SelectValue(-4, 0);
    EXPECT_EQ(combo.GetSelectedValue(), -5);
    // The distance to 2000000000 is 4000000000, more than an int holds. Wrapped to 32 bits it
    // would be -294967296, which even as a magnitude looks nearer than the true 1999999995 to -5,
    // and the wrong item would win.
    combo.SelectValue(-2000000000, 0);
    EXPECT_EQ(combo.GetSelectedValue(), -5);
    combo.SelectValue(2000000000, 1);
    EXPECT_EQ(combo.GetSelectedValue(), 2000000000);
}

TEST_F(ValueComboTest, OneItemListAnnouncesOnce)
{
    Make();
    combo.AddItem("only", 7);
    combo.SelectValue(99, 1);
    combo.SelectValue(7, 1);
    EXPECT_EQ(combo.GetSelectedValue(), 7);
    // Windows sends no CBN_SELCHANGE for a selection made by program, so the one counted here
    // comes from the combo class, and it is the total for both calls.
    EXPECT_EQ(host.selChanges, 1);
}

TEST_F(ValueComboTest, EmptyListSelectsNothing)
{
    Make();
    combo.SelectValue(5, 0);
    EXPECT_EQ(combo.GetSelectedValue(), CB_ERR);
}

TEST_F(ValueComboTest, MovesKeepTheFullHeight)
{
    Make();
    const int full = combo.GetFullHeight();
    ASSERT_GT(full, 0);
    CRect dropped;
    combo.GetDroppedControlRect(&dropped);
    CRect window;
    combo.GetWindowRect(&window);
    EXPECT_EQ(full, dropped.Height() + window.Height());

    combo.MoveWindowFullHeight(5, 6, 90, 20);
    CRect moved = RectInParent(&combo, &host);
    EXPECT_EQ(moved.left, 5);
    EXPECT_EQ(moved.Width(), 90);
    // The rectangle is 15 high going in; the call writes the height really used back into it, so
    // its bottom becomes 30 + full.
    CRect target(20, 30, 100, 45);
    combo.MoveToRect(&target);
    EXPECT_EQ(target.bottom, 30 + full);
    EXPECT_EQ(RectInParent(&combo, &host).TopLeft(), CPoint(20, 30));
    combo.MoveToRect(nullptr); // does nothing
    combo.SetWindowPosFullHeight(nullptr, 1, 2, 50, 10, SWP_NOZORDER);
    EXPECT_EQ(RectInParent(&combo, &host).TopLeft(), CPoint(1, 2));
}

TEST_F(ValueComboTest, EditPartBecomesAKeyPadBox)
{
    Make(CBS_DROPDOWN);
    UiPumpUntilIdle(); // painting asks for the edit part's colours
    ASSERT_NE(combo.GetEdit().GetSafeHwnd(), nullptr);
    EXPECT_EQ(combo.GetEdit().GetActions(), CPointIdEdit::ActionKeyPad);
    // The edit part's result window is the combo itself, not the host.
    EXPECT_EQ(combo.GetEdit().GetResultWindow()->GetSafeHwnd(), combo.GetSafeHwnd());
}

} // namespace kw_value_combo_test
using namespace kw_value_combo_test;
