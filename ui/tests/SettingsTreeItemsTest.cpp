// The item kinds of the property tree: their editor windows, the commit
// paths and their one notification per activation, the values typed and
// read back (bad text included), and what the rows draw.
#include "SettingsTreeTestSupport.h"

#include <algorithm>
#include <climits>

namespace kw_settings_tree_items_test {

// Builds one small property tree and drives it with simulated clicks, keys and typed text, then
// checks the editor windows, the notifications that reach the host and the pixels of the rows.
// Most tests start with Populate, open a row through ClickValue, and clear host.notes just before
// the step they measure, so that notifications from opening the row are not counted. Commits are
// read back from the host by row label, values from the items themselves. The tree, the host and
// the helpers for keys and clicks come from the base fixture.
class SettingsTreeItemsTest : public SettingsTreeTestBase {
protected:
    // Builds a category with five rows, 21 pixels each like the category itself. It must run
    // before a test touches the item pointers. The notes are cleared last, so what building the
    // tree sent to the host does not show up in a test's counts.
    void Populate()
    {
        general = tree->InsertItem(new CSettingsTreeItem, nullptr, "General");
        // InsertItem hands back the base item type. The cast down is sound because the object
        // inserted was created as that very type in the same expression.
        units = static_cast<CSettingsTreeStatic*>(tree->InsertItem(new CSettingsTreeStatic, general, "Units"));
        units->SetText("Metres");
        beep = static_cast<CSettingsTreeCheck*>(tree->InsertItem(new CSettingsTreeCheck, general, "Beep"));
        beep->CreateCheckBox(0, STC_SHOWBOX);
        angle = static_cast<CSettingsTreeCombo*>(tree->InsertItem(new CSettingsTreeCombo, general, "Angle"));
        angle->CreateComboBox(0);
        angle->AddItem("Degrees", 6);
        angle->AddItem("DMS", 8);
        angle->AddItem("Gons", 12);
        // The middle entry is chosen, so a single step down in the list has somewhere to go: from
        // 8 to 12.
        angle->SelectValue(8);
        height = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Height"));
        height->CreateEditWindow(0, 0);
        height->SetDouble(1.5, 3);
        port = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Port"));
        port->CreateEditWindow(STE_NUMBER, 0);
        port->SetInt(2101);
        tree->ExpandAll();
        UiPumpUntilIdle();
        host.notes.clear();
    }

    // The click goes to the list window, not to the editor, because the editor is hidden until its
    // row is opened. A test that needs the editor itself clicks or types into it afterwards.
    void ClickValue(CSettingsTreeItem* item)
    {
        const CPoint p = ValuePoint(item);
        ClickList(p.x, p.y);
    }

    // Null until Populate has run. These are plain pointers to items handed to the tree; the
    // fixture does not delete them, and they must not be used once the tree or the item is gone.
    CSettingsTreeItem* general = nullptr;
    CSettingsTreeStatic* units = nullptr;
    CSettingsTreeCheck* beep = nullptr;
    CSettingsTreeCombo* angle = nullptr;
    CSettingsTreeEdit* height = nullptr;
    CSettingsTreeEdit* port = nullptr;
};

TEST_F(SettingsTreeItemsTest, CreateCallsNeedAControlAndMakeOneHiddenWindowEach)
{
    // These items live on the stack and are never inserted, so they have no control to be the
    // parent of an editor window; each create call must refuse and leave the handle null.
    CSettingsTreeCheck check;
    CSettingsTreeCombo combo;
    CSettingsTreeEdit edit;
    CSettingsTreeStatic text;
    EXPECT_FALSE(check.CreateCheckBox(1, STC_SHOWBOX));
    EXPECT_FALSE(combo.CreateComboBox(0));
    EXPECT_FALSE(edit.CreateEditWindow(0, 0));
    EXPECT_FALSE(text.SetStyle(3));
    EXPECT_EQ(text.GetStyle(), 0);
    EXPECT_FALSE(check.GetSafeHwnd() || combo.GetSafeHwnd() || edit.GetSafeHwnd());
    // Without windows the setters do nothing and the getters give nothing.
    edit.SetInt(5);
    EXPECT_EQ(edit.GetInt(), 0);
    EXPECT_EQ(edit.GetDouble(), 0.0);
    EXPECT_EQ(std::string(edit.GetText()), "");
    EXPECT_EQ(combo.GetSelectedValue(), CB_ERR);

    Populate();
    // Each editor is a window and a tree item at once. The same pointer converts to both bases,
    // which lets the loop compare the window's properties with those of the item.
    struct Editor {
        CWnd* wnd;
        CSettingsTreeItem* item;
    } editors[] = { { beep, beep }, { angle, angle }, { height, height }, { port, port } };
    for (const Editor& e : editors) {
        SCOPED_TRACE(std::string(e.item->GetLabel()));
        ASSERT_TRUE(e.wnd->GetSafeHwnd());
        EXPECT_EQ(e.wnd->GetParent(), &tree->GetListWindow());
        EXPECT_EQ(e.wnd->GetDlgCtrlID(), e.item->GetId());
        EXPECT_FALSE(e.wnd->IsWindowVisible());
        // The window already sits at its value cell while hidden, so opening a row need not wait
        // for a new layout.
        EXPECT_EQ(RectInParent(e.wnd, &tree->GetListWindow()).TopLeft(), e.item->GetValueRect().TopLeft());
    }
    // A second create call on an item that has its window is refused, so the existing editor is
    // not replaced.
    EXPECT_FALSE(beep->CreateCheckBox(1, STC_SHOWBOX));
    EXPECT_FALSE(angle->CreateComboBox(0));
    EXPECT_FALSE(height->CreateEditWindow(0, 0));
    // The same call failed above for an item outside a tree; here the item is inserted, and the
    // style is taken.
    EXPECT_TRUE(units->SetStyle(3));
    EXPECT_EQ(units->GetStyle(), 3);
    // The edit boxes offer the key pad alone, with the dialog as receiver.
    EXPECT_EQ(height->GetActions(), CPointIdEdit::ActionKeyPad);
    EXPECT_EQ(height->GetResultWindow(), &host);
}

// Clearing the selection makes the check row commit although nobody clicked it. The two further
// selection changes add nothing, so the count stays at one.
TEST_F(SettingsTreeItemsTest, CheckItemCommitsOnceOnItsFirstSelectionChange)
{
    Populate();
    tree->SelectItems(nullptr, FALSE);
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Beep" }));
    tree->SelectItems(nullptr, TRUE);
    tree->SelectItems(nullptr, FALSE);
    EXPECT_EQ(host.Count(STN_ITEMCHANGED), 1);
}

TEST_F(SettingsTreeItemsTest, CheckBoxToggleCommitsOnceAndHidesTheBox)
{
    Populate();
    ClickValue(beep);
    ASSERT_TRUE(beep->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(beep));
    host.notes.clear();
    // The box rectangle is in the editor's own client coordinates, which is why the click is sent
    // to the editor's window and not to the list.
    const CRect box = beep->GetBoxRect();
    ASSERT_FALSE(box.IsRectEmpty());
    UiClick(beep->GetSafeHwnd(), box.CenterPoint().x, box.CenterPoint().y);
    UiPumpUntilIdle();
    EXPECT_EQ(beep->GetCheckState(), 1);
    EXPECT_FALSE(beep->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), &tree->GetListWindow());
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Beep" }));

    // The row draws the state it holds: the centre of the box is dark when
    // checked and window-coloured when not.
    const CRect value = beep->GetValueRect();
    const COLORREF checked = UiRenderedPixel(List(), value.left + 7, value.top + 10);
    // The state is set from code here, with the editor closed. The repaint is needed before the
    // second sample, so that it reads the row as drawn for the new state.
    beep->SetCheckState(0);
    tree->Repaint();
    const COLORREF unchecked = UiRenderedPixel(List(), value.left + 7, value.top + 10);
    EXPECT_EQ(unchecked, ::GetSysColor(COLOR_WINDOW));
    EXPECT_NE(checked, unchecked);
}

TEST_F(SettingsTreeItemsTest, ClickOutsideTheBoxDoesNotToggle)
{
    Populate();
    ClickValue(beep);
    CRect client;
    beep->GetClientRect(&client);
    // Three pixels in from the right edge is inside the editor window but clear of the box, so the
    // state stays 0 and the editor stays open.
    UiClick(beep->GetSafeHwnd(), client.right - 3, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(beep->GetCheckState(), 0);
    EXPECT_TRUE(beep->IsWindowVisible());
}

TEST_F(SettingsTreeItemsTest, ComboCommitsAtOnceOnAChoiceAndOtherwiseOnLosingTheFocus)
{
    Populate();
    ClickValue(angle);
    ASSERT_TRUE(angle->IsWindowVisible());
    host.notes.clear();
    // The list opens on DMS (8), so one step down lands on Gons (12). That choice commits and
    // closes the editor without waiting for Enter or a loss of focus.
    Key(VK_DOWN);
    EXPECT_EQ(angle->GetSelectedValue(), 12);
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Angle" }));
    EXPECT_FALSE(angle->IsWindowVisible());

    // Opened again and left without a change: the loss of focus commits.
    ClickValue(angle);
    host.notes.clear();
    FocusList();
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Angle" }));
    EXPECT_EQ(angle->GetSelectedValue(), 12);
}

TEST_F(SettingsTreeItemsTest, ComboSelectsByValue)
{
    Populate();
    angle->SelectValue(6);
    EXPECT_EQ(angle->GetSelectedValue(), 6);
    angle->SelectValue(99); // no such entry: the selection stays
    EXPECT_EQ(angle->GetSelectedValue(), 6);
    angle->SetCurSel(-1);
    EXPECT_EQ(angle->GetSelectedValue(), CB_ERR);
    // Negative values survive the item data.
    angle->AddItem("Below", -5);
    // The value -5 differs from CB_ERR, which is -1, so the result cannot be mistaken for an empty
    // selection.
    angle->SelectValue(-5);
    EXPECT_EQ(angle->GetSelectedValue(), -5);
}

TEST_F(SettingsTreeItemsTest, EditCommitsOnEnterAndKeepsTheText)
{
    Populate();
    ClickValue(height);
    ASSERT_TRUE(height->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(height));
    // Starting from -1 shows that GetSel really wrote both values. The result 0, 0 means the box
    // opens with the caret in front and nothing selected.
    int start = -1, end = -1;
    height->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    host.notes.clear();
    // Selecting everything makes the typing replace the old text. With the caret at the start,
    // "2.75" would otherwise go in front of "1.500".
    height->SetSel(0, -1);
    UiTypeText("2.75");
    Key(VK_RETURN);
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Height" }));
    EXPECT_FALSE(height->IsWindowVisible());
    EXPECT_DOUBLE_EQ(height->GetDouble(), 2.75);
    EXPECT_EQ(std::string(height->GetText()), "2.75");
    // Enter moved on: the next row that takes a value is open.
    CSettingsTreeItem* next = tree->GetFocusedItem();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, static_cast<CSettingsTreeItem*>(port));
    EXPECT_TRUE(next->IsActive());
    // Leaving afterwards sends nothing more for Height.
    FocusList();
    const std::vector<std::string> changed = host.Labels(STN_ITEMCHANGED);
    // Only Height is counted, because Port is the open row when the focus leaves and may send a
    // commit of its own.
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "Height"), 1);
}

// Enter goes down the rows as it goes down a form's boxes: a tick, a list
// and a box each take their value and open the next row.
TEST_F(SettingsTreeItemsTest, EnterOpensTheNextRowFromEveryKindOfEditor)
{
    Populate();
    ClickValue(beep);
    const int ticked = beep->GetCheckState();
    struct Step {
        const char* from;
        CSettingsTreeItem* next;
    };
    // The steps form a chain: each Enter acts on the editor that the step before it opened, so the
    // order must follow the order of the rows.
    const Step steps[] = { { "Beep", angle }, { "Angle", height }, { "Height", port } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        Key(VK_RETURN);
        EXPECT_EQ(tree->GetFocusedItem(), step.next);
        EXPECT_TRUE(step.next->IsActive());
    }
    EXPECT_EQ(beep->GetCheckState(), ticked); // Enter turned nothing over
}

TEST_F(SettingsTreeItemsTest, TabInAnEditCommitsLikeEnter)
{
    Populate();
    ClickValue(height);
    host.notes.clear();
    // Nothing was typed, yet Tab still commits. The text stays "1.500", the three decimals that
    // Populate asked for.
    Key(VK_TAB);
    EXPECT_EQ(host.Labels(STN_ITEMCHANGED), (std::vector<std::string> { "Height" }));
    EXPECT_EQ(std::string(height->GetText()), "1.500");
}

TEST_F(SettingsTreeItemsTest, NumberEditRefusesOtherCharacters)
{
    Populate();
    ClickValue(port);
    ASSERT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(port));
    port->SetSel(0, -1);
    // The selected 2101 is replaced, and the letter and the minus sign are dropped one by one as
    // they arrive, which leaves "123".
    UiTypeText("12a-3");
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(port->GetText()), "123");
    Key(VK_RETURN);
    EXPECT_EQ(port->GetInt(), 123);
}

// The integer is read from the text itself, not converted from the double. "1e3" gives 1000 as a
// double but 1 as an integer, which stops at the "e". A double out of range reads as 0, while an
// integer out of range is held at INT_MAX or INT_MIN.
TEST_F(SettingsTreeItemsTest, NumbersReadFromTypedText)
{
    Populate();
    struct Case {
        const char* text;
        double asDouble;
        int asInt;
    } cases[] = {
        { "12.5", 12.5, 12 },
        { "12.5abc", 12.5, 12 },
        { "abc", 0, 0 },
        { "", 0, 0 },
        { "  -3.25", -3.25, -3 },
        { "+7", 7, 7 },
        { "1e3", 1000, 1 },
        { "nan", 0, 0 },
        { "inf", 0, 0 },
        { "-infinity", 0, 0 },
        { "1e999", 0, 1 },
        { "99999999999", 99999999999.0, INT_MAX },
        { "-99999999999", -99999999999.0, INT_MIN },
        { ".", 0, 0 },
        { "-", 0, 0 },
    };
    for (const Case& c : cases) {
        // Setting the window text directly goes past the formatting of SetDouble and SetInt, so
        // malformed text reaches the getters.
        height->SetWindowText(c.text);
        EXPECT_DOUBLE_EQ(height->GetDouble(), c.asDouble) << c.text;
        EXPECT_EQ(height->GetInt(), c.asInt) << c.text;
        // GetLong shares the integer column, as long is 32 bits wide on Windows and has the same
        // limits.
        EXPECT_EQ(height->GetLong(), c.asInt) << c.text;
    }
}

// The second argument of SetDouble is the number of decimals. 12.5 with none gives "12", since the
// tie goes to the even digit. SetInt(0) writes "0", but SetLong(0) leaves the box empty.
TEST_F(SettingsTreeItemsTest, SettersFormatTheText)
{
    Populate();
    struct Case {
        std::function<void()> set;
        const char* text;
    } cases[] = {
        { [&] { height->SetDouble(2.0 / 3.0, 3); }, "0.667" },
        { [&] { height->SetDouble(12.5, 0); }, "12" },
        // A value that shows zero has no sign; a true negative keeps it.
        { [&] { height->SetDouble(-0.0004, 3); }, "0.000" },
        { [&] { height->SetDouble(-0.4, 0); }, "0" },
        { [&] { height->SetDouble(-0.0000004, 6); }, "0.000000" },
        { [&] { height->SetDouble(-0.0006, 3); }, "-0.001" },
        { [&] { height->SetInt(-40); }, "-40" },
        { [&] { height->SetInt(0); }, "0" },
        { [&] { height->SetLong(123456); }, "123456" },
        { [&] { height->SetLong(0); }, "" },
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(std::string(height->GetText()), c.text);
    }
    // The last case left the box empty, and an empty box reads back as 0, so a zero set through
    // SetLong survives the round trip.
    EXPECT_EQ(height->GetLong(), 0);
}

TEST_F(SettingsTreeItemsTest, FontsAreTahomaWithABoldTwin)
{
    Populate();
    LOGFONT normal {};
    LOGFONT bold {};
    ASSERT_TRUE(CSettingsTree::NormalFont()->GetLogFont(&normal));
    ASSERT_TRUE(CSettingsTree::BoldFont()->GetLogFont(&bold));
    EXPECT_STREQ(normal.lfFaceName, "Tahoma");
    EXPECT_EQ(bold.lfWeight, 700);
    EXPECT_EQ(bold.lfHeight, normal.lfHeight);
    tree->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    UiPumpUntilIdle();
    // The editors keep a font that still exists.
    LOGFONT kept {};
    ASSERT_NE(height->GetFont(), nullptr);
    // GetLogFont succeeds only on a live font, so this would fail if the colour change had left
    // the editor with a deleted one.
    EXPECT_TRUE(height->GetFont()->GetLogFont(&kept));
    EXPECT_STREQ(kept.lfFaceName, "Tahoma");
}

TEST_F(SettingsTreeItemsTest, MultiLineEditRowIsSeventyFivePixelsHigh)
{
    Populate();
    auto* notes = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Notes"));
    ASSERT_TRUE(notes->CreateEditWindow(STE_MULTILINE, 0));
    EXPECT_TRUE(notes->GetStyle() & ES_MULTILINE);
    EXPECT_EQ(notes->GetHeight(), 75);
    // One pixel less than the row, whose last pixel line is the line drawn under it.
    EXPECT_EQ(notes->GetValueRect().Height(), 74);
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    tree->GetListWindow().GetScrollInfo(SB_VERT, &info);
    // The six rows from Populate, the category included, take 6 * 21 = 126 pixels; with the 75 of
    // Notes the range ends at 201.
    EXPECT_EQ(info.nMax, 6 * 21 + 75);
}

TEST_F(SettingsTreeItemsTest, ReadOnlyAndDeselectedEditorsStayHidden)
{
    Populate();
    height->SetReadOnly(TRUE);
    ClickValue(height);
    EXPECT_FALSE(height->IsWindowVisible());
    height->SetReadOnly(FALSE);
    ClickValue(height);
    EXPECT_TRUE(height->IsWindowVisible());
    // Clearing the selection closes an open editor as well, without a key or a click.
    tree->SelectItems(nullptr, FALSE);
    EXPECT_FALSE(height->IsWindowVisible());
}

TEST_F(SettingsTreeItemsTest, ColumnMoveRepositionsTheHiddenEditors)
{
    Populate();
    tree->SetColumn(100);
    // The size is unchanged; the message is sent to make the list lay out its editors for the new
    // column. Port then starts at 105, five pixels right of the divider at 100.
    tree->GetListWindow().SendMessage(WM_SIZE, 0, MAKELPARAM(ListClient().Width(), ListClient().Height()));
    EXPECT_EQ(RectInParent(port, &tree->GetListWindow()).left, 105);
    EXPECT_FALSE(port->IsWindowVisible());
}

TEST_F(SettingsTreeItemsTest, PasswordRowsDrawStars)
{
    Populate();
    auto* secret = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Secret"));
    ASSERT_TRUE(secret->CreateEditWindow(STE_PASSWORD, 0));
    secret->SetWindowText("abc");
    auto* plain = static_cast<CSettingsTreeEdit*>(tree->InsertItem(new CSettingsTreeEdit, general, "Plain"));
    ASSERT_TRUE(plain->CreateEditWindow(0, 0));
    // Three real stars match the three characters of "abc", so a password row that draws one star
    // per character gives the same pixels.
    plain->SetWindowText("***");
    tree->Repaint();
    UiPumpUntilIdle();
    // The two rows look alike in their value columns.
    const CRect a = secret->GetValueRect();
    const CRect b = plain->GetValueRect();
    int differing = 0;
    int inked = 0;
    for (int dy = 2; dy < a.Height() - 1; ++dy)
        for (int dx = 0; dx < 40; ++dx) {
            const COLORREF pa = UiRenderedPixel(List(), a.left + dx, a.top + dy);
            const COLORREF pb = UiRenderedPixel(List(), b.left + dx, b.top + dy);
            differing += pa != pb ? 1 : 0;
            inked += pa != ::GetSysColor(COLOR_WINDOW) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    // Guards the comparison above: two blank cells would also show no difference.
    EXPECT_GT(inked, 0);
    EXPECT_EQ(std::string(secret->GetText()), "abc");
}

} // namespace kw_settings_tree_items_test
using namespace kw_settings_tree_items_test;

namespace kw_settings_tree_items_test {

// Every kind in one tree, with the description pane and an open editor,
// written beside the test program (settings_tree.png) for a person to look
// at; the fixed pixels of the row layout are checked here.
TEST_F(SettingsTreeItemsTest, RendersEveryKind)
{
    // The fixture's tree goes first, so the host serves just the one built here. Populate is not
    // called, and the local variables general and port hide the fixture's pointers of the same
    // names, which are still null.
    tree.reset();
    CSettingsTree big;
    ASSERT_TRUE(big.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 380, 300), &host, 0x18 | STS_SHOWINFO, 2578));
    CSettingsTreeItem* general = big.InsertItem(new CSettingsTreeItem, nullptr, "General");
    auto* text = static_cast<CSettingsTreeStatic*>(big.InsertItem(new CSettingsTreeStatic, general, "Units"));
    text->SetText("Metres");
    auto* check = static_cast<CSettingsTreeCheck*>(big.InsertItem(new CSettingsTreeCheck, general, "Beep"));
    check->CreateCheckBox(1, STC_SHOWBOX);
    auto* combo = static_cast<CSettingsTreeCombo*>(big.InsertItem(new CSettingsTreeCombo, general, "Angle"));
    combo->CreateComboBox(0);
    combo->AddItem("DMS", 8);
    combo->SelectValue(8);
    auto* grey = static_cast<CSettingsTreeEdit*>(big.InsertItem(new CSettingsTreeEdit, general,
        "A label far too long for its column"));
    grey->CreateEditWindow(0, 0);
    grey->SetDouble(0.005, 3);
    grey->SetReadOnly(TRUE);
    CSettingsTreeItem* network = big.InsertItem(new CSettingsTreeItem, nullptr, "Network");
    auto* secret = static_cast<CSettingsTreeEdit*>(big.InsertItem(new CSettingsTreeEdit, network, "Password"));
    secret->CreateEditWindow(STE_PASSWORD, 0);
    secret->SetWindowText("abc");
    auto* notes = static_cast<CSettingsTreeEdit*>(big.InsertItem(new CSettingsTreeEdit, network, "Notes"));
    notes->CreateEditWindow(STE_MULTILINE, 0);
    notes->SetWindowText("Base on the roof");
    big.InsertItem(new CSettingsTreeItem, nullptr, "Closed");
    general->Expand(TRUE);
    network->Expand(TRUE);
    big.UpdateScrollRange();
    big.Repaint();
    // Port opened for editing through a click on its value.
    auto* port = static_cast<CSettingsTreeEdit*>(big.InsertItem(new CSettingsTreeEdit, general, "Port"));
    port->CreateEditWindow(STE_NUMBER, 0);
    port->SetInt(2101);
    UiPumpUntilIdle();
    const HWND list = big.GetListWindow().GetSafeHwnd();
    UiAdvanceClock(1000);
    // Forty pixels right of the divider is in the value column, and ten below the row's top is
    // about the middle of its 21 pixels.
    UiClick(list, big.GetColumn() + 40, port->GetLocation().y + 10);
    UiPumpUntilIdle();
    ASSERT_TRUE(port->IsWindowVisible());

    // Margin, category fill and divider by the given pixels.
    EXPECT_EQ(UiRenderedPixel(list, 16, 100), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(UiRenderedPixel(list, 8, 100), ::GetSysColor(COLOR_BTNFACE)); // STS_FACEMARGIN
    EXPECT_EQ(UiRenderedPixel(list, 300, 10), ::GetSysColor(COLOR_BTNFACE)); // STS_FACECATEGORIES
    EXPECT_EQ(UiRenderedPixel(list, big.GetColumn(), 30), ::GetSysColor(COLOR_BTNSHADOW));
    // The first row covers y 0 to 20, so 20 is its last pixel line.
    EXPECT_EQ(UiRenderedPixel(list, 100, 20), ::GetSysColor(COLOR_BTNSHADOW)); // bottom line of a row
    // The expand box frame of "General" at (4, 5) .. (12, 13).
    EXPECT_EQ(UiRenderedPixel(list, 4, 9), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(UiRenderedPixel(list, 8, 9), RGB(0, 0, 0)); // the minus sign of an expanded box
    // The pixel checks above do not stop the test when they fail, so the picture is still written
    // and can be used to see what went wrong.
    EXPECT_TRUE(UiRenderWindowToPng(big.GetSafeHwnd(), TestOutputPath("settings_tree.png").c_str()));
}

} // namespace kw_settings_tree_items_test
using namespace kw_settings_tree_items_test;
