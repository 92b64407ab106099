// The standard controls: what each does with the keyboard and the mouse,
// and the notifications its parent receives.
#include "WinTestSupport.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The second test is
// nested because a preprocessor without __has_feature could not parse the call, even behind a
// defined() on the same line.
#define KW_CONTROLS_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KW_CONTROLS_LEAK_CHECK 1
#endif
#endif
#ifdef KW_CONTROLS_LEAK_CHECK
#include <atomic>

// Set in a death test's child that leaves its windows alive on purpose (the
// fixture's and its own): LeakSanitizer skips its check at that child's
// exit. Every other process of the program is still checked.
static std::atomic<bool> g_childLeavesWindowsAlive { false };
// LeakSanitizer looks this hook up by its exact C name, so neither the name nor the linkage may
// change. A nonzero result makes it skip the leak check.
extern "C" int __lsan_is_turned_off()
{
    return g_childLeavesWindowsAlive.load() ? 1 : 0;
}
#endif

namespace kw_controls_test {

enum : UINT {
    kHost = 9201,
    kEdit = 1201,
    kNumber,
    kReadOnly,
    kPassword,
    kMulti,
    kPush,
    kCheck,
    // The two radio ids must stay consecutive, because GetCheckedRadioButton takes them as the
    // first and last id of a range.
    kRadioA,
    kRadioB,
    kOwner,
    kDropList,
    kDropDown,
    kList,
    kReport,
    kTree,
    kScroll,
    kBuddy,
    kSpin,
    kProgress,
    kNotify,
};

// Builds the dialog that the tests in this namespace share. The order of the add calls matters: it
// sets the tab order, where a radio group begins and ends, and which edit box the up-down control
// adopts.
DialogTemplate MakeHost()
{
    DialogTemplate t;
    t.id = kHost;
    t.cx = 320;
    t.cy = 240;
    t.caption = "Controls";
    t.fontFace = "Tahoma";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    // Positions and sizes are dialog units, not pixels. WS_VISIBLE is added here, so the calls
    // below leave it out.
    auto add = [&](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style,
                   DWORD ex = 0) {
        DialogItemTemplate i;
        i.className = cls;
        i.text = text;
        i.id = id;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style | WS_VISIBLE;
        i.exStyle = ex;
        t.items.push_back(i);
    };
    add("Edit", "", kEdit, 5, 5, 100, 12, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    add("Edit", "", kNumber, 110, 5, 40, 12, WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE);
    add("Edit", "fixed", kReadOnly, 155, 5, 40, 12, WS_TABSTOP | ES_READONLY, WS_EX_CLIENTEDGE);
    add("Edit", "", kPassword, 200, 5, 40, 12, WS_TABSTOP | ES_PASSWORD, WS_EX_CLIENTEDGE);
    // ES_WANTRETURN makes Enter start a new line; without it a dialog treats Enter as a press of
    // the default button.
    add("Edit", "", kMulti, 5, 20, 100, 30, WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL,
        WS_EX_CLIENTEDGE);
    // BS_NOTIFY is what makes the button report double clicks and focus changes as well as plain
    // clicks.
    add("Button", "Push", kPush, 110, 20, 40, 14, WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY);
    add("Button", "Check", kCheck, 155, 20, 40, 10, WS_TABSTOP | BS_AUTOCHECKBOX);
    // WS_GROUP opens the radio group here. B has no such flag and so belongs to it, and the flag
    // on the owner-drawn button closes it again.
    add("Button", "A", kRadioA, 200, 20, 30, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    add("Button", "B", kRadioB, 235, 20, 30, 10, BS_AUTORADIOBUTTON);
    add("Button", "", kOwner, 270, 20, 40, 14, WS_TABSTOP | WS_GROUP | BS_OWNERDRAW);
    // For a combo box the height of 60 covers the box together with its dropped list, not the
    // closed box alone.
    add("ComboBox", "", kDropList, 110, 40, 80, 60, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL);
    add("ComboBox", "", kDropDown, 200, 40, 80, 60, WS_TABSTOP | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL);
    add("ListBox", "", kList, 5, 55, 60, 40, WS_TABSTOP | LBS_NOTIFY | WS_VSCROLL, WS_EX_CLIENTEDGE);
    add("SysListView32", "", kReport, 70, 100, 120, 60,
        WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
    add("SysTreeView32", "", kTree, 195, 100, 120, 80,
        WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
    add("ScrollBar", "", kScroll, 5, 170, 100, 10, SBS_HORZ);
    // This edit box must come directly before the up-down control, since UDS_AUTOBUDDY takes the
    // preceding window as the buddy.
    add("Edit", "3", kBuddy, 5, 185, 40, 12, WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE);
    add("msctls_updown32", "", kSpin, 45, 185, 10, 12,
        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS);
    add("msctls_progress32", "", kProgress, 5, 205, 100, 8, 0);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeHost);

// One notification as the parent received it: the sending control's id and its code, from
// WM_COMMAND or WM_NOTIFY alike.
struct Note {
    UINT id;
    UINT code;
};

// The parent window of the controls under test. It writes down what they report and then lets the
// base class act, so the tests can compare both the codes and their order.
class HostDialog : public CDialog {
public:
    HostDialog()
        : CDialog(kHost)
    {
    }
    // Both kinds of notification go into this one list in order of arrival, so codes from
    // WM_COMMAND and WM_NOTIFY can be compared by position.
    std::vector<Note> notes;
    // Copies, because the structure behind the pointer is valid just while the message is handled.
    // The device context inside a copy must not be drawn on later.
    std::vector<DRAWITEMSTRUCT> draws;
    // Pairs of scroll code and position, in order of arrival.
    std::vector<std::pair<UINT, int>> scrolls;
    // When set, it answers WM_NOTIFY in place of the base class, and what it returns becomes the
    // result of the notification. It runs in the middle of the control's own processing, so it can
    // look at the control's state at that moment.
    std::function<LRESULT(NMHDR*)> onNotify;

    // Keeps the order of arrival and drops the other controls' entries. With notes (1201,
    // EN_UPDATE), (1202, EN_CHANGE), (1201, EN_CHANGE), asking for 1201 gives EN_UPDATE,
    // EN_CHANGE.
    std::vector<UINT> Codes(UINT id) const
    {
        std::vector<UINT> out;
        for (const Note& n : notes)
            if (n.id == id)
                out.push_back(n.code);
        return out;
    }
    HWND Item(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // lParam holds the control's window. It is zero for menu and accelerator commands, which
        // are therefore not recorded.
        if (lParam != 0)
            notes.push_back(Note { LOWORD(wParam), HIWORD(wParam) });
        // CDialog would end the dialog on these two ids, so one coming from a control stops here.
        if (lParam != 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            return TRUE;
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Recorded before onNotify runs, so a handler that reads the notes already finds the
        // notification it is being asked about.
        notes.push_back(Note { static_cast<UINT>(hdr->idFrom), hdr->code });
        if (onNotify) {
            *result = onNotify(hdr);
            return TRUE;
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis)
    {
        draws.push_back(*dis);
        CDialog::OnDrawItem(id, dis);
    }
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        scrolls.emplace_back(code, static_cast<int>(pos));
        CDialog::OnHScroll(code, pos, bar);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(HostDialog, CDialog)
ON_WM_DRAWITEM()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class ControlsTest : public WinTest {
protected:
    // Clearing the notes last removes what the controls sent during creation and first focus, so a
    // test starts with an empty list.
    void SetUp() override
    {
        WinTest::SetUp();
        ASSERT_TRUE(host.Create(kHost));
        UiPumpUntilIdle();
        host.notes.clear();
    }
    void TearDown() override
    {
        host.DestroyWindow();
        WinTest::TearDown();
    }
    // Moving the focus makes controls notify too. The pump and the clear get rid of that, so a
    // test sees just what its own input causes.
    void Focus(UINT id)
    {
        ::SetFocus(host.Item(id));
        UiPumpUntilIdle();
        host.notes.clear();
    }
    HostDialog host;
};

// ---- edit boxes ------------------------------------------------------------------------------------

TEST_F(ControlsTest, TypingNotifiesUpdateThenChangeForEachCharacter)
{
    Focus(kEdit);
    UiTypeText("ab");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kEdit)), "ab");
    // Two characters give two pairs. EN_UPDATE comes before the new text is drawn and EN_CHANGE
    // after it, so the order within a pair counts.
    EXPECT_EQ(host.Codes(kEdit), (std::vector<UINT> { EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE }));
    UiKeyPress(VK_BACK);
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kEdit)), "a");
    // Shift+Home selects back to the start; typing replaces the selection.
    UiKeyChord(VK_SHIFT, VK_HOME);
    UiTypeText("xy");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kEdit)), "xy");
    // Leaving the box tells the parent.
    host.notes.clear();
    ::SetFocus(host.Item(kNumber));
    // No pump is needed here, because SetFocus sends its messages directly and the parent has been
    // told by the time it returns.
    EXPECT_EQ(host.Codes(kEdit), (std::vector<UINT> { EN_KILLFOCUS }));
}

// Selection positions count characters from 0 and the end is exclusive. When start and end are
// equal, nothing is selected and both give the caret.
TEST_F(ControlsTest, EditSelectionAndCaret)
{
    HWND edit = host.Item(kEdit);
    ::SetWindowText(edit, "hello world");
    Focus(kEdit);
    ::SendMessage(edit, EM_SETSEL, 6, 11);
    DWORD start = 0, end = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(end, 11u);
    ::SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("there"));
    // In "hello world" positions 6 to 11 cover "world". The replacement also has five letters, so
    // the text keeps its length of 11, which the caret check below relies on.
    EXPECT_EQ(TextOf(edit), "hello there");
    // A click far right puts the caret at the end.
    RECT r = ClientRectOf(edit);
    UiClick(edit, r.right - 2, r.bottom / 2);
    UiPumpUntilIdle();
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 11u);
    EXPECT_EQ(end, 11u);
    // Home, then Shift+Right twice selects two characters.
    UiKeyPress(VK_HOME);
    UiKeyDown(VK_SHIFT);
    UiKeyPress(VK_RIGHT);
    UiKeyPress(VK_RIGHT);
    UiKeyUp(VK_SHIFT);
    UiPumpUntilIdle();
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Home puts the caret at 0, which stays the anchor, and each Shift+Right moves the end by one.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
}

TEST_F(ControlsTest, TextLimitStopsTypingWithABeepAndMaxText)
{
    HWND edit = host.Item(kEdit);
    ::SendMessage(edit, EM_LIMITTEXT, 3, 0);
    Focus(kEdit);
    UiTypeText("abcd");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(edit), "abc");
    // The first three letters fit. The fourth is refused, which gives one beep and one EN_MAXTEXT
    // among the ordinary notifications.
    EXPECT_EQ(beeps, 1);
    auto codes = host.Codes(kEdit);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EN_MAXTEXT), codes.end());
}

TEST_F(ControlsTest, NumberBoxesRefuseOtherCharacters)
{
    Focus(kNumber);
    UiTypeText("1a2.");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kNumber)), "12");
    // The "a" and the "." are refused with a beep each, while "1" and "2" go in.
    EXPECT_EQ(beeps, 2);
}

TEST_F(ControlsTest, ReadOnlyBoxesKeepTheirText)
{
    Focus(kReadOnly);
    UiTypeText("zz");
    UiKeyPress(VK_BACK);
    UiKeyPress(VK_DELETE);
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kReadOnly)), "fixed");
    EXPECT_TRUE(host.Codes(kReadOnly).empty());
    ::SendMessage(host.Item(kReadOnly), EM_SETREADONLY, FALSE, 0);
    // The box still has the focus, so the key reaches it now that it may be edited. The caret's
    // place is left open, so just the length is checked: five letters and one more.
    UiTypeText("!");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kReadOnly)).size(), 6u);
}

TEST_F(ControlsTest, PasswordBoxesHideTheCharactersButKeepTheText)
{
    Focus(kPassword);
    UiTypeText("s3cret");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(host.Item(kPassword)), "s3cret");
    // The asterisk is a matter of display alone; reading the text above returned the letters as
    // typed.
    EXPECT_EQ(::SendMessage(host.Item(kPassword), EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(ControlsTest, MultiLineBoxesBreakLinesAndScroll)
{
    HWND multi = host.Item(kMulti);
    Focus(kMulti);
    UiTypeText("one");
    UiKeyPress(VK_RETURN);
    UiTypeText("two");
    UiPumpUntilIdle();
    // One Enter is stored as the pair "\r\n", so each line break adds two characters to the text.
    EXPECT_EQ(TextOf(multi), "one\r\ntwo");
    EXPECT_EQ(::SendMessage(multi, EM_GETLINECOUNT, 0, 0), 2);
    std::string many;
    // Twenty lines that each end in a break make 21, the last one empty.
    for (int i = 0; i < 20; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    ::SetWindowText(multi, many.c_str());
    EXPECT_EQ(::SendMessage(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    ::SendMessage(multi, EM_LINESCROLL, 0, 5);
    EXPECT_EQ(::SendMessage(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 5);
    // Ctrl+End goes to the last line and scrolls it into view.
    ::SetFocus(multi);
    UiKeyChord(VK_CONTROL, VK_END);
    UiPumpUntilIdle();
    EXPECT_GT(::SendMessage(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 10);
}

// The text holds no line break of its own, so every line after the first comes from wrapping.
// Without ES_AUTOHSCROLL the 60 pixel wide box has to wrap it.
TEST_F(ControlsTest, SoftLineBreaksShowAsCarriageReturns)
{
    CWnd* parent = &host;
    CEdit wrap;
    ASSERT_TRUE(wrap.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 60, 100), parent, 1299));
    wrap.SetWindowText("alpha beta gamma delta");
    int lines = wrap.GetLineCount();
    EXPECT_GT(lines, 1);
    wrap.FmtLines(TRUE);
    CString text;
    wrap.GetWindowText(text);
    // Each wrap point shows as "\r\r\n"; taking them out gives the text back.
    std::string s(text);
    size_t soft = 0;
    // The search resumes three characters on, past the marker just found, so none is counted
    // twice.
    for (size_t p = s.find("\r\r\n"); p != std::string::npos; p = s.find("\r\r\n", p + 3))
        ++soft;
    // Breaks lie between lines: four lines would have three.
    EXPECT_EQ(static_cast<int>(soft), lines - 1);
    wrap.FmtLines(FALSE);
    wrap.GetWindowText(text);
    EXPECT_EQ(std::string(text), "alpha beta gamma delta");
    // The host window outlives this local object, so the child window is ended here, before the
    // object goes out of scope.
    wrap.DestroyWindow();
}

// ---- buttons ------------------------------------------------------------------------------------------

TEST_F(ControlsTest, ButtonsClickWithMouseAndSpace)
{
    UiClickCenter(host.Item(kPush));
    UiPumpUntilIdle();
    // A BS_NOTIFY button may report gaining the focus first, so the test looks at the last code
    // and not at the whole list.
    EXPECT_EQ(host.Codes(kPush).back(), BN_CLICKED);
    host.notes.clear();
    UiClickCenter(host.Item(kCheck));
    UiPumpUntilIdle();
    EXPECT_EQ(host.IsDlgButtonChecked(kCheck), 1u);
    ::SetFocus(host.Item(kCheck));
    UiKeyPress(VK_SPACE);
    UiPumpUntilIdle();
    EXPECT_EQ(host.IsDlgButtonChecked(kCheck), 0u);
    // Pressing and leaving the button before releasing clicks nothing.
    host.notes.clear();
    HWND push = host.Item(kPush);
    UiMouseDown(push, 5, 5);
    UiMouseMove(push, -30, -30);
    // The point lies outside the button. The press captured the mouse, so the button still gets
    // the release there and has to decide that it is no click.
    UiMouseUp(push, -30, -30);
    UiPumpUntilIdle();
    auto codes = host.Codes(kPush);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), BN_CLICKED), 0);
}

TEST_F(ControlsTest, AutoRadioButtonsCheckOneOfTheirGroup)
{
    UiClickCenter(host.Item(kRadioA));
    UiPumpUntilIdle();
    EXPECT_EQ(host.IsDlgButtonChecked(kRadioA), 1u);
    UiClickCenter(host.Item(kRadioB));
    UiPumpUntilIdle();
    EXPECT_EQ(host.IsDlgButtonChecked(kRadioA), 0u);
    EXPECT_EQ(host.IsDlgButtonChecked(kRadioB), 1u);
    // Returns the id of the checked button, not its index within the group.
    EXPECT_EQ(host.GetCheckedRadioButton(kRadioA, kRadioB), static_cast<int>(kRadioB));
}

TEST_F(ControlsTest, OwnerDrawnButtonsAskTheirParentToDraw)
{
    host.draws.clear();
    HWND owner = host.Item(kOwner);
    ::InvalidateRect(owner, nullptr, TRUE);
    UiPumpUntilIdle();
    // An owner-drawn button paints nothing itself. The invalidated area becomes a WM_DRAWITEM to
    // the parent once the pump delivers the paint.
    ASSERT_FALSE(host.draws.empty());
    // This reference points into the list, so it must not be used after the list is cleared
    // further down.
    const DRAWITEMSTRUCT& d = host.draws.back();
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(d.CtlID, static_cast<UINT>(kOwner));
    EXPECT_EQ(d.hwndItem, owner);
    RECT r = ClientRectOf(owner);
    EXPECT_EQ(d.rcItem.right, r.right);
    EXPECT_FALSE(d.itemState & ODS_SELECTED);
    host.draws.clear();
    UiMouseDown(owner, 3, 3);
    UiPumpUntilIdle();
    ASSERT_FALSE(host.draws.empty());
    // The press alone must cause a redraw with the selected state, since the owner has no other
    // cue for drawing the button as pushed.
    EXPECT_TRUE(host.draws.back().itemState & ODS_SELECTED);
    UiMouseUp(owner, 3, 3);
    UiPumpUntilIdle();
    EXPECT_FALSE(host.draws.back().itemState & ODS_SELECTED);
    EXPECT_EQ(host.Codes(kOwner).back(), BN_CLICKED);
}

TEST_F(ControlsTest, NotifyingButtonsReportDoubleClicks)
{
    UiDoubleClick(host.Item(kPush), 5, 5);
    UiPumpUntilIdle();
    auto codes = host.Codes(kPush);
    // BN_DOUBLECLICKED arrives among clicks and focus codes, so the test looks for its presence
    // and not its place.
    EXPECT_NE(std::find(codes.begin(), codes.end(), BN_DOUBLECLICKED), codes.end());
}

// ---- combo boxes -----------------------------------------------------------------------------------------

TEST_F(ControlsTest, DropListOpensChoosesAndCloses)
{
    CComboBox* combo = static_cast<CComboBox*>(host.GetDlgItem(kDropList));
    for (const char* s : { "red", "green", "blue" })
        combo->AddString(s);
    combo->SetItemData(2, 77);
    combo->SetCurSel(0);
    UiClickCenter(combo->m_hWnd);
    UiPumpUntilIdle();
    EXPECT_TRUE(combo->GetDroppedState());
    // The box did not have the focus, so the click first brings it there and then opens the list.
    EXPECT_EQ(host.Codes(kDropList), (std::vector<UINT> { CBN_SETFOCUS, CBN_DROPDOWN }));
    // The dropped rectangle: under the box, as wide, with the template's height.
    RECT dropped {};
    combo->GetDroppedControlRect(&dropped);
    RECT box = WindowRectOf(combo->m_hWnd);
    EXPECT_EQ(dropped.left, box.left);
    EXPECT_EQ(dropped.right, box.right);
    EXPECT_EQ(dropped.top, box.top);
    SIZE base = DialogBaseUnits("Tahoma", 8);
    // The template's height of 60 is in vertical dialog units, eight to a character height. With a
    // base height of 13 that is 60 * 13 / 8 = 97.5, which MulDiv rounds to 98 pixels.
    EXPECT_EQ(dropped.bottom - dropped.top, MulDiv(60, base.cy, 8));
    // A click on the third item of the list.
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    int itemHeight = static_cast<int>(combo->GetItemHeight(0));
    host.notes.clear();
    // Aims at the middle of row 2, counted from 0: with rows of 13 pixels, y is 26 + 6 = 32.
    UiClick(list, 5, 2 * itemHeight + itemHeight / 2);
    UiPumpUntilIdle();
    EXPECT_FALSE(combo->GetDroppedState());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetItemData(2), 77u);
    // The list has closed by the time CBN_SELCHANGE is sent, and CBN_SELENDOK comes first to say
    // that the choice is accepted.
    EXPECT_EQ(host.Codes(kDropList), (std::vector<UINT> { CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE }));
    // Keys on the closed box move the selection.
    host.notes.clear();
    UiKeyPress(VK_UP);
    UiPumpUntilIdle();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(host.Codes(kDropList).back(), CBN_SELCHANGE);
    // F4 opens, Escape closes without choosing.
    UiKeyPress(VK_F4);
    // Down moves the highlight in the open list from item 1 to item 2. Escape must undo that, so
    // the selection is 1 again afterwards.
    UiKeyPress(VK_DOWN);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(combo->GetDroppedState());
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(ControlsTest, SortedDropDownKeepsOrderAndTakesTypedText)
{
    CComboBox* combo = static_cast<CComboBox*>(host.GetDlgItem(kDropDown));
    combo->AddString("pear");
    combo->AddString("Apple");
    combo->AddString("fig");
    CString first;
    combo->GetLBText(0, first);
    // CBS_SORT ignores case and gives Apple, fig, pear. A comparison by character code would also
    // put "Apple" first, so the search for "FIG" below is what shows that case does not count.
    EXPECT_EQ(std::string(first), "Apple");
    EXPECT_EQ(combo->FindStringExact(-1, "FIG"), 1);
    // SelectString matches a beginning, so "pe" finds "pear". The start index -1 means that the
    // search covers the list from its first item.
    EXPECT_EQ(combo->SelectString(-1, "pe"), 2);
    EXPECT_EQ(TextOf(combo->m_hWnd), "pear");
    combo->SetFocus();
    ::SendMessage(combo->m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    host.notes.clear();
    UiTypeText("kiwi");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(combo->m_hWnd), "kiwi");
    auto codes = host.Codes(kDropDown);
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    // The top index of the list follows CB_SETTOPINDEX.
    for (int i = 0; i < 20; ++i)
        combo->AddString(("z" + std::to_string(100 + i)).c_str());
    // The result 0 means success, not an old index. The twenty new items sort behind the first
    // three, so the list of 23 is long enough to have item 5 at its top.
    EXPECT_EQ(combo->SetTopIndex(5), 0);
    EXPECT_EQ(combo->GetTopIndex(), 5);
}

// ---- list boxes -----------------------------------------------------------------------------------------

TEST_F(ControlsTest, ListBoxSelectsWithMouseAndKeys)
{
    CListBox* list = static_cast<CListBox*>(host.GetDlgItem(kList));
    for (const char* s : { "alpha", "bravo", "charlie", "delta" })
        list->AddString(s);
    int h = list->GetItemHeight(0);
    // Half a row below the start of the second row is its middle, so the click lands on item 1.
    UiClick(list->m_hWnd, 5, h + h / 2);
    UiPumpUntilIdle();
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(host.Codes(kList).back(), LBN_SELCHANGE);
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    EXPECT_EQ(list->GetCurSel(), 2);
    // A typed letter moves to the next item that begins with it, here "delta" at index 3.
    UiTypeText("d");
    UiPumpUntilIdle();
    EXPECT_EQ(list->GetCurSel(), 3);
    host.notes.clear();
    UiDoubleClick(list->m_hWnd, 5, h / 2);
    UiPumpUntilIdle();
    // The first click of the pair also reports its selection change, so LBN_DBLCLK has to be the
    // last code.
    EXPECT_EQ(host.Codes(kList).back(), LBN_DBLCLK);
    EXPECT_EQ(list->GetCurSel(), 0);
}

// The first row each scroll code leaves at the top, each from where the
// one before left the view: a line is one row, a page the rows that show,
// and the view never scrolls past its last page.
std::vector<int> ExpectedTops(const std::vector<UINT>& codes, int rows, int perPage)
{
    // The top row of the last full page; 0 when all rows fit on one page.
    const int last = std::max(0, rows - perPage);
    // With 40 rows and 6 to a page the last top is 34. kScrollCodes then gives 1, 7, 6, 6, 34, 34,
    // 34, 28, 0, 0: the steps past the end stay at 34 and the one above the start stays at 0.
    std::vector<int> tops;
    int top = 0;
    for (UINT code : codes) {
        switch (code) {
        case SB_LINEDOWN:
            top += 1;
            break;
        case SB_LINEUP:
            top -= 1;
            break;
        case SB_PAGEDOWN:
            top += perPage;
            break;
        case SB_PAGEUP:
            top -= perPage;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = last;
            break;
        default:
            break; // a code that moves nothing
        }
        // The clamp comes after each step and not once at the end, because the next step starts
        // from where the view really stopped. Page up from the bottom gives 28, not 34.
        top = std::clamp(top, 0, last);
        tops.push_back(top);
    }
    return tops;
}

// Codes in the order a scroll bar could send them, past both ends.
const std::vector<UINT> kScrollCodes = { SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP, SB_ENDSCROLL, SB_BOTTOM, SB_PAGEDOWN,
    SB_LINEDOWN, SB_PAGEUP, SB_TOP, SB_LINEUP };

// ---- list views -------------------------------------------------------------------------------------------

class ListViewTest : public ControlsTest {
protected:
    // Names are out of order on purpose, and each row gets item data 1, 2 or 3, so a test can tell
    // an item from the row it sits in after a sort.
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Joins the member to the control that the dialog has already made. TearDown has to undo
        // this before the host destroys the window.
        report.SubclassDlgItem(kReport, &host);
        report.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
        report.InsertColumn(1, "Size", LVCFMT_RIGHT, 50);
        const char* names[] = { "b.txt", "a.txt", "c.txt" };
        for (int i = 0; i < 3; ++i) {
            report.InsertItem(i, names[i]);
            report.SetItemText(i, 1, std::to_string((i + 1) * 100).c_str());
            report.SetItemData(i, static_cast<DWORD_PTR>(i + 1));
        }
        UiPumpUntilIdle();
        host.notes.clear();
    }
    void TearDown() override
    {
        report.UnsubclassWindow();
        ControlsTest::TearDown();
    }
    // A point inside the row's label, three pixels from its left edge and halfway down, in client
    // coordinates as UiClick and HitTest take them.
    POINT RowPoint(int row)
    {
        CRect r;
        report.GetItemRect(row, &r, LVIR_LABEL);
        return POINT { r.left + 3, r.CenterPoint().y };
    }
    CListCtrl report;
};

TEST_F(ListViewTest, AClickSelectsTheRowBeforeNotifying)
{
    // -2 is neither a row nor the -1 for "nothing selected", so a handler that never runs can't
    // pass for an answer.
    int selectedAtClick = -2;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == NM_CLICK) {
            auto* act = reinterpret_cast<NMITEMACTIVATE*>(hdr);
            // Read during the notification, since after the click the row is selected either way
            // and the order would no longer show.
            selectedAtClick = report.GetNextItem(-1, LVNI_SELECTED);
            EXPECT_EQ(act->iItem, 1);
        }
        return 0;
    };
    POINT p = RowPoint(1);
    UiClick(report.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    EXPECT_EQ(selectedAtClick, 1);
    EXPECT_EQ(report.GetSelectionMark(), 1);
    EXPECT_EQ(report.GetSelectedCount(), 1u);
    POSITION pos = report.GetFirstSelectedItemPosition();
    EXPECT_EQ(report.GetNextSelectedItem(pos), 1);
    // GetNextSelectedItem moves the position on, and it becomes null after the last selected row.
    EXPECT_EQ(pos, nullptr);
    auto codes = host.Codes(kReport);
    auto changed = std::find(codes.begin(), codes.end(), LVN_ITEMCHANGED);
    auto click = std::find(codes.begin(), codes.end(), NM_CLICK);
    // Both iterators point into the same list, so the smaller one is the notification that came
    // earlier.
    EXPECT_LT(changed, click);
}

TEST_F(ListViewTest, DoubleClicksAndKeysAndHitTests)
{
    POINT p = RowPoint(2);
    UiDoubleClick(report.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    auto codes = host.Codes(kReport);
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_DBLCLK), codes.end());
    EXPECT_EQ(report.GetNextItem(-1, LVNI_SELECTED), 2);
    // The double click left the focus on row 2, so Up moves the selection and the focus mark to
    // row 1 together.
    UiKeyPress(VK_UP);
    UiPumpUntilIdle();
    EXPECT_EQ(report.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(report.GetNextItem(-1, LVNI_FOCUSED), 1);
    UINT flags = 0;
    EXPECT_EQ(report.HitTest(CPoint(RowPoint(0)), &flags), 0);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    RECT client = ClientRectOf(report.m_hWnd);
    // Three rows do not fill the list, so a point two pixels above its lower edge lies below them
    // and hits nothing.
    EXPECT_EQ(report.HitTest(CPoint(5, client.bottom - 2), &flags), -1);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_NOWHERE));
    // Clicking empty space clears the selection.
    UiClick(report.m_hWnd, 5, client.bottom - 2);
    UiPumpUntilIdle();
    EXPECT_EQ(report.GetSelectedCount(), 0u);
}

TEST_F(ListViewTest, SortingAndFindingByDataAndText)
{
    // A positive result puts the first item after the second, so b - a sorts by falling data: 3,
    // 2, 1. The rows become c.txt, a.txt, b.txt, with b.txt and its size of 100 last.
    report.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    EXPECT_EQ(std::string(report.GetItemText(0, 0)), "c.txt");
    EXPECT_EQ(std::string(report.GetItemText(2, 1)), "100");
    LVFINDINFO find {};
    find.flags = LVFI_PARAM;
    find.lParam = 2;
    EXPECT_EQ(report.FindItem(&find), 1);
    find.flags = LVFI_STRING;
    // The text search ignores case, and it finds b.txt in its new row 2.
    find.psz = "B.TXT";
    EXPECT_EQ(report.FindItem(&find), 2);
    EXPECT_TRUE(report.DeleteItem(0));
    EXPECT_EQ(report.GetItemCount(), 2);
    EXPECT_EQ(report.GetColumnWidth(1), 50);
}

// A sort moves the tapped item with its highlight and its selection mark:
// what the owner reads as the tapped entry is the one still highlighted.
TEST_F(ListViewTest, SortingKeepsTheTappedItemMarked)
{
    const POINT p = RowPoint(0);
    UiClick(report.m_hWnd, p.x, p.y);
    UiPumpUntilIdle();
    // Copied before the sort, because afterwards row 0 holds another item. The tapped b.txt has
    // data 1 and ends up in row 2.
    const std::string tapped(report.GetItemText(0, 0));
    report.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    const int selected = report.GetNextItem(-1, LVNI_SELECTED);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(std::string(report.GetItemText(selected, 0)), tapped);
    // The selection mark is stored as a row number, so the sort has to renumber it or it would
    // point at c.txt.
    ASSERT_GE(report.GetSelectionMark(), 0);
    EXPECT_EQ(std::string(report.GetItemText(report.GetSelectionMark(), 0)), tapped);
}

TEST_F(ListViewTest, ScrollCodesMoveTheTopRowByLinesAndPagesWithinTheRows)
{
    const int rows = 40;
    // Three rows exist from SetUp, so this adds rows 3 to 39 and the total is 40.
    for (int i = report.GetItemCount(); i < rows; ++i)
        report.InsertItem(i, ("row " + std::to_string(i)).c_str());
    report.EnsureVisible(0, FALSE);
    UiPumpUntilIdle();
    const int perPage = report.GetCountPerPage();
    // With one row to a page a line and a page would move alike, and with all rows showing nothing
    // could scroll. Either would make the steps prove nothing.
    ASSERT_GT(perPage, 1);
    ASSERT_LT(perPage, rows);
    const std::vector<int> expected = ExpectedTops(kScrollCodes, rows, perPage);
    for (size_t i = 0; i < kScrollCodes.size(); ++i) {
        // The high word would carry a thumb position, which none of these codes use, so it stays
        // 0.
        report.SendMessage(WM_VSCROLL, MAKEWPARAM(kScrollCodes[i], 0), 0);
        UiPumpUntilIdle();
        EXPECT_EQ(report.GetTopIndex(), expected[i]) << "step " << i << ", code " << kScrollCodes[i];
    }
}

TEST_F(ListViewTest, IconSpacingSetsTheDistanceBetweenIcons)
{
    // Clears the type bits and sets the icon type, which turns the same control from a report into
    // an icon view.
    report.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
    CRect first, second;
    report.GetItemRect(0, &first, LVIR_BOUNDS);
    report.GetItemRect(1, &second, LVIR_BOUNDS);
    // The default distance depends on the system, so it is measured here and not written as a
    // number.
    const int defaultStep = second.left - first.left;
    const DWORD old = report.SetIconSpacing(30, 40);
    // The old spacing comes back packed in one value, with the horizontal distance in the low word
    // and the vertical one in the high word.
    EXPECT_EQ(static_cast<int>(LOWORD(old)), defaultStep);
    report.GetItemRect(0, &first, LVIR_BOUNDS);
    report.GetItemRect(1, &second, LVIR_BOUNDS);
    EXPECT_EQ(second.left - first.left, 30);
    report.SetIconSpacing(-1, -1); // back to the default
    report.GetItemRect(0, &first, LVIR_BOUNDS);
    report.GetItemRect(1, &second, LVIR_BOUNDS);
    EXPECT_EQ(second.left - first.left, defaultStep);
}

// ---- tree views
// ----------------------------------------------------------------------------------------------

class TreeViewTest : public ControlsTest {
protected:
    // Builds root with the children folder and leaf, and a placeholder inside folder. Root is
    // expanded and folder is left closed, so three items show. Root needs its children before it
    // can expand, and the notes are cleared afterwards so that this expansion is not counted.
    void SetUp() override
    {
        ControlsTest::SetUp();
        tree.SubclassDlgItem(kTree, &host);
        root = tree.InsertItem("root");
        folder = tree.InsertItem("folder", root);
        placeholder = tree.InsertItem("More", folder);
        leaf = tree.InsertItem("leaf", root);
        // The value 2 marks a folder whose real children are still to be added. The expanding
        // handler in a test below checks for it.
        tree.SetItemData(folder, 2);
        tree.Expand(root, TVE_EXPAND);
        UiPumpUntilIdle();
        host.notes.clear();
    }
    void TearDown() override
    {
        tree.UnsubclassWindow();
        ControlsTest::TearDown();
    }
    // How often the tree has sent this code since the notes were last cleared.
    int Count(UINT code) const
    {
        auto codes = host.Codes(kTree);
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    CTreeCtrl tree;
    HTREEITEM root = nullptr, folder = nullptr, placeholder = nullptr, leaf = nullptr;
};

TEST_F(TreeViewTest, ProgrammaticExpandNotifiesOnlyTheFirstTime)
{
    // The first expansion asks with TVN_ITEMEXPANDING and confirms with TVN_ITEMEXPANDED.
    EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
    EXPECT_EQ(Count(TVN_ITEMEXPANDING), 1);
    EXPECT_EQ(Count(TVN_ITEMEXPANDED), 1);
    EXPECT_TRUE(tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED);
    tree.Expand(folder, TVE_COLLAPSE);
    tree.Expand(folder, TVE_EXPAND);
    // The tree remembers that the folder was opened once, so collapsing and opening it again from
    // code adds no notification. A click on the button behaves otherwise, as the next test shows.
    EXPECT_EQ(Count(TVN_ITEMEXPANDING), 1);
    // A leaf cannot expand.
    EXPECT_FALSE(tree.Expand(leaf, TVE_EXPAND));
}

TEST_F(TreeViewTest, ClickingTheButtonExpandsWithANotificationEveryTime)
{
    // The expanding handler replaces the placeholder by the real children.
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
        // The action test leaves out collapsing, and the data test lets the exchange happen once:
        // setting the data to 1 below stops a later expansion from deleting the real child.
        if (hdr->code == TVN_ITEMEXPANDING && nm->action == TVE_EXPAND
            && tree.GetItemData(nm->itemNew.hItem) == 2) {
            tree.DeleteItem(tree.GetChildItem(nm->itemNew.hItem));
            tree.InsertItem("sub", nm->itemNew.hItem);
            tree.SetItemData(nm->itemNew.hItem, 1);
        }
        return 0;
    };
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(folder, &r, TRUE));
    // The button sits in the indent column left of the label.
    int indent = static_cast<int>(tree.GetIndent());
    // Half an indent and two pixels to the left of the label. With the label at 57 and an indent
    // of 19 this is 57 - 9 - 2 = 46.
    POINT button { r.left - indent / 2 - 2, r.CenterPoint().y };
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(button), &flags), folder);
    EXPECT_TRUE(flags & TVHT_ONITEMBUTTON);
    UiClick(tree.m_hWnd, button.x, button.y);
    UiPumpUntilIdle();
    EXPECT_EQ(Count(TVN_ITEMEXPANDING), 1);
    HTREEITEM sub = tree.GetChildItem(folder);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(std::string(tree.GetItemText(sub)), "sub");
    // The deleted placeholder's handle is refused from now on.
    EXPECT_EQ(std::string(tree.GetItemText(placeholder)), "");
    TVITEM probe {};
    probe.hItem = placeholder;
    probe.mask = TVIF_PARAM;
    EXPECT_FALSE(tree.GetItem(&probe));
    UiClick(tree.m_hWnd, button.x, button.y);
    UiPumpUntilIdle();
    // The second click collapses the folder, and that sends TVN_ITEMEXPANDING too, so the count
    // covers both directions.
    EXPECT_EQ(Count(TVN_ITEMEXPANDING), 2);
    EXPECT_FALSE(tree.GetItemState(folder, TVIS_EXPANDED) & TVIS_EXPANDED);
    // The button click did not select.
    EXPECT_EQ(Count(TVN_SELCHANGED), 0);
}

TEST_F(TreeViewTest, ClickingALabelNotifiesTheClickThenSelects)
{
    // The value 1 is no real item and not null either, so the null check below passes just when
    // the handler ran and found nothing selected.
    HTREEITEM selectedAtClick = reinterpret_cast<HTREEITEM>(1);
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == NM_CLICK)
            selectedAtClick = tree.GetSelectedItem();
        return 0;
    };
    CRect r;
    ASSERT_TRUE(tree.GetItemRect(leaf, &r, TRUE));
    UiClick(tree.m_hWnd, r.left + 2, r.CenterPoint().y);
    UiPumpUntilIdle();
    // The tree reports the click before it selects, while the list view selects first. An owner
    // that reads the selection in NM_CLICK gets the old item here.
    EXPECT_EQ(selectedAtClick, nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), leaf);
    auto codes = host.Codes(kTree);
    auto click = std::find(codes.begin(), codes.end(), NM_CLICK);
    auto changed = std::find(codes.begin(), codes.end(), TVN_SELCHANGED);
    ASSERT_NE(changed, codes.end());
    EXPECT_LT(click, changed);
    // Keys: Up moves to the previous visible item.
    UiKeyPress(VK_UP);
    UiPumpUntilIdle();
    // The folder is closed, so its placeholder is skipped and the folder itself is the visible
    // item above the leaf.
    EXPECT_EQ(tree.GetSelectedItem(), folder);
    // Left on a closed item goes to its parent; on an open one it would close it first.
    UiKeyPress(VK_LEFT);
    UiPumpUntilIdle();
    EXPECT_EQ(tree.GetSelectedItem(), root);
}

TEST_F(TreeViewTest, BoldStateSortingAndNavigation)
{
    // The last argument is the mask of bits to change, so other state bits such as the expanded
    // one stay as they are.
    tree.SetItemState(leaf, TVIS_BOLD, TVIS_BOLD);
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));
    tree.SetItemState(leaf, 0, TVIS_BOLD);
    EXPECT_EQ(tree.GetItemState(leaf, TVIS_BOLD), 0u);
    HTREEITEM zed = tree.InsertItem("Zed", root, TVI_FIRST);
    HTREEITEM apple = tree.InsertItem("apple", root);
    EXPECT_EQ(tree.GetChildItem(root), zed);
    tree.SortChildren(root);
    std::vector<std::string> order;
    for (HTREEITEM h = tree.GetChildItem(root); h != nullptr; h = tree.GetNextSiblingItem(h))
        order.push_back(std::string(tree.GetItemText(h)));
    // The sort ignores case. By character code "Zed" would come first, as capitals are lower than
    // small letters.
    EXPECT_EQ(order, (std::vector<std::string> { "apple", "folder", "leaf", "Zed" }));
    EXPECT_EQ(tree.GetParentItem(apple), root);
    EXPECT_EQ(tree.GetParentItem(root), nullptr);
    EXPECT_EQ(tree.GetNextVisibleItem(root), apple);
    // Counts items inside closed folders too: root, folder, its placeholder, leaf, Zed and apple.
    EXPECT_EQ(tree.GetCount(), 6u);
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST_F(TreeViewTest, ScrollCodesMoveTheFirstVisibleItemByLinesAndPagesWithinTheItems)
{
    // The handles kept by the fixture are dead from here on, so this test must not use them.
    tree.DeleteAllItems();
    const int items = 40;
    for (int i = 0; i < items; ++i)
        tree.InsertItem(("item " + std::to_string(i)).c_str());
    UiPumpUntilIdle();
    const int perPage = static_cast<int>(tree.GetVisibleCount());
    ASSERT_GT(perPage, 1);
    ASSERT_LT(perPage, items);
    // Reads the number back from the label of the topmost item, so "item 12" gives 12. The items
    // lie flat at the root, which makes that number the row as well.
    const auto top = [&] {
        const std::string text(tree.GetItemText(tree.GetFirstVisibleItem()));
        return std::stoi(text.substr(text.find(' ') + 1));
    };
    const std::vector<int> expected = ExpectedTops(kScrollCodes, items, perPage);
    for (size_t i = 0; i < kScrollCodes.size(); ++i) {
        tree.SendMessage(WM_VSCROLL, MAKEWPARAM(kScrollCodes[i], 0), 0);
        UiPumpUntilIdle();
        EXPECT_EQ(top(), expected[i]) << "step " << i << ", code " << kScrollCodes[i];
    }
}

// ---- scroll bars, up-down, progress
// -------------------------------------------------------------------------

TEST_F(ControlsTest, ScrollBarArrowsAndTrackSendScrollCodes)
{
    HWND bar = host.Item(kScroll);
    // The fields are size, mask, lowest 0, highest 100, page 10, position 50 and track position.
    // Position 50 leaves track on both sides of the thumb.
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 10, 50, 0 };
    ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
    RECT r = ClientRectOf(bar);
    host.scrolls.clear();
    UiClick(bar, 3, r.bottom / 2);
    UiClick(bar, r.right - 3, r.bottom / 2);
    // The third click must land past the left arrow but before the thumb: x is 20 on a wide bar
    // and 18 on a narrow one.
    UiClick(bar, r.right / 2 - 30 > 18 ? 20 : 18, r.bottom / 2);
    UiPumpUntilIdle();
    std::vector<UINT> codes;
    for (auto& s : host.scrolls)
        if (s.first != SB_ENDSCROLL)
            codes.push_back(s.first);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], static_cast<UINT>(SB_LINELEFT));
    EXPECT_EQ(codes[1], static_cast<UINT>(SB_LINERIGHT));
    EXPECT_EQ(codes[2], static_cast<UINT>(SB_PAGELEFT));
    // The bar itself does not move: its owner decides.
    EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 50);
}

TEST_F(ControlsTest, UpDownChangesItsBuddyWithinTheRange)
{
    HWND spin = host.Item(kSpin);
    HWND buddy = host.Item(kBuddy);
    // The template names no buddy, so this shows that the control found the edit box placed before
    // it.
    EXPECT_EQ(reinterpret_cast<HWND>(::SendMessage(spin, UDM_GETBUDDY, 0, 0)), buddy);
    ::SendMessage(spin, UDM_SETRANGE32, 0, 5);
    ::SendMessage(spin, UDM_SETPOS32, 0, 4);
    // Setting the position also writes it into the buddy, because of UDS_SETBUDDYINT.
    EXPECT_EQ(TextOf(buddy), "4");
    RECT r = ClientRectOf(spin);
    UiClick(spin, r.right / 2, 2); // the upper arrow
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(buddy), "5");
    UiClick(spin, r.right / 2, 2);
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(buddy), "5"); // the range's end
    UiClick(spin, r.right / 2, r.bottom - 2);
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(buddy), "4");
    auto codes = host.Codes(kSpin);
    // The control asks its parent with UDN_DELTAPOS before a step takes effect, so the owner can
    // see or change it.
    EXPECT_NE(std::find(codes.begin(), codes.end(), UDN_DELTAPOS), codes.end());
    // Arrow keys in the buddy step too.
    ::SetFocus(buddy);
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(buddy), "3");
    // The position is in the low word; the high word tells whether reading it failed.
    EXPECT_EQ(LOWORD(::SendMessage(spin, UDM_GETPOS, 0, 0)), 3);
}

TEST_F(ControlsTest, ProgressBarsTakeA32BitRangeAndStepAround)
{
    HWND bar = host.Item(kProgress);
    ::SendMessage(bar, PBM_SETRANGE32, 0, 100000);
    // FALSE asks for the upper limit. 100000 does not fit in 16 bits, so a range cut to a word
    // would show up here.
    EXPECT_EQ(::SendMessage(bar, PBM_GETRANGE, FALSE, 0), 100000);
    // Returns the position before the change, and so does PBM_STEPIT below: 70000 comes back while
    // the bar moves to 90000.
    EXPECT_EQ(::SendMessage(bar, PBM_SETPOS, 70000, 0), 0);
    EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), 70000);
    ::SendMessage(bar, PBM_SETSTEP, 20000, 0);
    EXPECT_EQ(::SendMessage(bar, PBM_STEPIT, 0, 0), 70000);
    EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), 90000);
    // Stepping past the end starts again from the bottom.
    ::SendMessage(bar, PBM_STEPIT, 0, 0);
    // 90000 + 20000 is 110000, which is 10000 past the end, and that rest is carried over to the
    // start.
    EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), 10000);
    // A position beyond the range is held at its end.
    ::SendMessage(bar, PBM_SETPOS, 200000, 0);
    EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), 100000);
}

// ---- tooltips
// ------------------------------------------------------------------------------------------------------

TEST_F(ControlsTest, ToolTipsShowAfterAPauseOverTheirTool)
{
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&host));
    CWnd* push = host.GetDlgItem(kPush);
    ASSERT_TRUE(tips.AddTool(push, "Press me"));
    tips.Activate(TRUE);
    // The tooltip learns of the mouse through RelayEvent, so the test fills in the message that a
    // program's message loop would pass on. The point appears twice, in client coordinates in
    // lParam and in screen coordinates in pt.
    MSG m {};
    m.hwnd = push->m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(3, 3);
    POINT screen { 3, 3 };
    ::ClientToScreen(push->m_hWnd, &screen);
    m.pt = screen;
    UiMouseMove(push->m_hWnd, 3, 3);
    UiPumpUntilIdle();
    tips.RelayEvent(&m);
    // The relayed move just starts the delay. The tip shows once the clock has been moved on, well
    // before the full second is over.
    EXPECT_FALSE(tips.IsWindowVisible());
    UiAdvanceClock(1000);
    EXPECT_TRUE(tips.IsWindowVisible());
    EXPECT_EQ(TextOf(tips.m_hWnd), "Press me");
    // A click hides it.
    m.message = WM_LBUTTONDOWN;
    tips.RelayEvent(&m);
    UiPumpUntilIdle();
    EXPECT_FALSE(tips.IsWindowVisible());
    tips.DestroyWindow();
}

// A program that exits while its controls are still alive (a tooltip, as
// the stake bar's buttons keep theirs for the run, and the host's up-down
// control) ends cleanly: their windows go with the window table, after the
// function statics.
TEST_F(ControlsTest, AProgramExitingWithItsControlsAliveEndsCleanly)
{
    // The statement runs in a child process, so its exit does not end the test program. The
    // tooltip is created with new and not deleted, because it has to be alive when the exit
    // begins. The leak flag is set first, and just in the child's memory.
    EXPECT_EXIT(
        {
#ifdef KW_CONTROLS_LEAK_CHECK
            g_childLeavesWindowsAlive = true;
#endif
            auto* tips = new CToolTipCtrl;
            tips->Create(&host);
            tips->AddTool(host.GetDlgItem(kPush), "Press me");
            tips->Activate(TRUE);
            UiMouseMove(host.GetDlgItem(kPush)->m_hWnd, 3, 3);
            UiPumpUntilIdle();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace kw_controls_test
using namespace kw_controls_test;
