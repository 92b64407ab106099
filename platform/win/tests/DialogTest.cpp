// Dialogs: templates in dialog units, modal loops (nested) and modeless
// dialogs, focus and tab order, Enter and Escape through the dialog's
// pre-translation, default buttons and dialog data exchange.
#include "WinTestSupport.h"

namespace kw_dialog_test {

enum : UINT {
    kTemplate = 9001,
    kNested = 9002,
    kEditName = 1001,
    kEditCount = 1002,
    kEditValue = 1003,
    kCheckBox = 1004,
    kRadio1 = 1005,
    kRadio2 = 1006,
    kButton = 1007,
    kDisabledEdit = 1008,
    kGrid = 1009,
    kOpenNested = 1010,
    kListDialog = 9004,
    kDropList = 1101,
    kDropDown = 1102,
};

// One visible item of a template.
void AddItem(DialogTemplate& t, const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style)
{
    DialogItemTemplate i;
    i.className = cls;
    i.text = text;
    i.id = id;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.style = style | WS_VISIBLE;
    t.items.push_back(i);
}

DialogTemplate MakeTemplate()
{
    DialogTemplate t;
    t.id = kTemplate;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Test dialog";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    auto add = [&](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style) {
        AddItem(t, cls, text, id, x, y, cx, cy, style);
    };
    add("Static", "Name:", 0xFFFF, 7, 9, 40, 8, SS_LEFT);
    add("Edit", "", kEditName, 50, 7, 100, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    add("Edit", "", kEditCount, 50, 25, 40, 14, WS_BORDER | WS_TABSTOP);
    add("Edit", "", kEditValue, 100, 25, 50, 14, WS_BORDER | WS_TABSTOP);
    add("Edit", "", kDisabledEdit, 50, 43, 40, 14, WS_BORDER | WS_TABSTOP | WS_DISABLED);
    add("Button", "Check", kCheckBox, 7, 60, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("Button", "One", kRadio1, 7, 74, 40, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Two", kRadio2, 50, 74, 40, 10, BS_AUTORADIOBUTTON);
    add("Button", "Press", kButton, 100, 60, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP);
    add("MFCGridCtrl", "", kGrid, 160, 7, 30, 30, WS_BORDER);
    add("Button", "OK", IDOK, 86, 100, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Cancel", IDCANCEL, 143, 100, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplate);

DialogTemplate MakeNested()
{
    DialogTemplate t;
    t.id = kNested;
    t.cx = 120;
    t.cy = 60;
    t.caption = "Nested";
    t.fontFace = "Tahoma";
    DialogItemTemplate ok;
    ok.className = "Button";
    ok.text = "OK";
    ok.id = IDOK;
    ok.x = 7;
    ok.y = 40;
    ok.cx = 50;
    ok.cy = 14;
    ok.style = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
    t.items.push_back(ok);
    DialogItemTemplate open = ok;
    open.text = "Open";
    open.id = kOpenNested;
    open.x = 63;
    open.style = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.items.push_back(open);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNested);

// Two lists (a drop-down list and a drop-down combo with its edit field)
// over OK; Escape cancels through the dialog's own IDCANCEL.
DialogTemplate MakeListDialog()
{
    DialogTemplate t;
    t.id = kListDialog;
    t.cx = 160;
    t.cy = 90;
    t.caption = "Lists";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddItem(t, "ComboBox", "", kDropList, 7, 7, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    AddItem(t, "ComboBox", "", kDropDown, 7, 25, 80, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP);
    AddItem(t, "Button", "OK", IDOK, 7, 70, 50, 14, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeListDialog);

class ListDialog : public CDialog {
public:
    ListDialog()
        : CDialog(kListDialog)
    {
    }
    int oks = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        for (UINT id : { kDropList, kDropDown }) {
            auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
            for (const char* text : { "one", "two", "three" })
                combo->AddString(text);
            combo->SetCurSel(0);
        }
        return TRUE;
    }
    void OnOK() override { ++oks; }
};

class TestDialog : public CDialog {
public:
    TestDialog(CWnd* parent = nullptr)
        : CDialog(kTemplate, parent)
    {
    }
    CString name = "Ann";
    int count = 3;
    double value = 0.1;
    int check = 1;
    int radio = 1;
    int initCalls = 0;
    int buttonClicks = 0;
    std::function<void(TestDialog*)> onInit;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kEditName, name);
        DDV_MaxChars(dx, name, 8);
        DDX_Text(dx, kEditCount, count);
        DDV_MinMaxInt(dx, count, 0, 99);
        DDX_Text(dx, kEditValue, value);
        DDX_Check(dx, kCheckBox, check);
        DDX_Radio(dx, kRadio1, radio);
    }
    BOOL OnInitDialog() override
    {
        ++initCalls;
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
    afx_msg void OnPress() { ++buttonClicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_BN_CLICKED(kButton, OnPress)
END_MESSAGE_MAP()

// The program's dialog base turns Enter into Tab and swallows Escape
// before the dialog navigation sees them.
class EnterAsTabDialog : public TestDialog {
public:
    int escapes = 0;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
            HWND focus = ::GetFocus();
            if (focus != ::GetDlgItem(m_hWnd, IDOK))
                msg->wParam = VK_TAB;
        }
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            ++escapes;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
};

class NestedDialog : public CDialog {
public:
    NestedDialog(CWnd* parent, int depth)
        : CDialog(kNested, parent)
        , m_depth(depth)
    {
    }
    int innerResult = 0;
    int m_depth;

protected:
    afx_msg void OnOpen()
    {
        NestedDialog inner(this, m_depth + 1);
        // The inner dialog's owner is this dialog, disabled while it runs.
        UiQueueIdleAction([this] {
            ownerDisabledMeanwhile = !IsWindowEnabled();
            UiKeyPress(VK_RETURN);
        });
        innerResult = static_cast<int>(inner.DoModal());
        ownerEnabledAfter = IsWindowEnabled() != FALSE;
        // Back in this dialog's loop: Escape ends it.
        UiQueueIdleAction([] { UiKeyPress(VK_ESCAPE); });
    }

public:
    bool ownerDisabledMeanwhile = false;
    bool ownerEnabledAfter = false;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NestedDialog, CDialog)
ON_BN_CLICKED(kOpenNested, OnOpen)
END_MESSAGE_MAP()

class CountingEdit : public CEdit {
public:
    int chars = 0;
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags)
    {
        ++chars;
        CEdit::OnChar(ch, repeat, flags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

// Lays its controls out when it paints after a size change, as the
// program's dialog base does.
class PaintLayoutDialog : public TestDialog {
public:
    bool rearrange = true;
    int layouts = 0;

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        if (!rearrange)
            return;
        rearrange = false;
        ++layouts;
        CRect body;
        GetClientRect(&body);
        GetDlgItem(kEditName)->SetWindowPos(nullptr, 4, 4, body.Width() - 8, 20, SWP_NOZORDER);
        GetDlgItem(IDOK)->SetWindowPos(nullptr, body.right - 60, body.bottom - 26, 56, 22, SWP_NOZORDER);
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        CDialog::OnSize(type, cx, cy);
        rearrange = true;
        Invalidate();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintLayoutDialog, TestDialog)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

class DialogTest : public WinTest {
protected:
    // Runs `dlg` modally; `steps` run inside its loop, in order.
    int RunModal(CDialog& dlg, std::function<void()> steps)
    {
        UiQueueIdleAction(std::move(steps));
        return static_cast<int>(dlg.DoModal());
    }
};

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont)
{
    SIZE base = DialogBaseUnits("Tahoma", 8);
    // Tahoma 8 on a 96-dpi screen has base units of 6 by 13 pixels; the
    // face standing in for it keeps them.
    EXPECT_EQ(base.cx, 6);
    EXPECT_EQ(base.cy, 13);
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    RECT units { 0, 0, 4, 8 };
    dlg.MapDialogRect(&units);
    EXPECT_EQ(units.right, base.cx);
    EXPECT_EQ(units.bottom, base.cy);
    // A control at (50, 7) size 100 x 14 in dialog units.
    RECT r = RectInParent(dlg.GetDlgItem(kEditName)->m_hWnd, dlg.m_hWnd);
    EXPECT_EQ(r.left, MulDiv(50, base.cx, 4));
    EXPECT_EQ(r.top, MulDiv(7, base.cy, 8));
    EXPECT_EQ(r.right - r.left, MulDiv(100, base.cx, 4));
    EXPECT_EQ(r.bottom - r.top, MulDiv(14, base.cy, 8));
    // The client area is the template's size.
    RECT client = ClientRectOf(dlg.m_hWnd);
    EXPECT_EQ(client.right, MulDiv(200, base.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(120, base.cy, 8));
}

TEST_F(DialogTest, ModalDialogLoadsItsDataAndOkSavesIt)
{
    TestDialog dlg;
    int result = RunModal(dlg, [&] {
        EXPECT_EQ(TextOf(dlg.GetDlgItem(kEditName)->m_hWnd), "Ann");
        EXPECT_EQ(TextOf(dlg.GetDlgItem(kEditCount)->m_hWnd), "3");
        EXPECT_EQ(TextOf(dlg.GetDlgItem(kEditValue)->m_hWnd), "0.1");
        EXPECT_EQ(dlg.IsDlgButtonChecked(kCheckBox), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio2), 1u);
        // The first tab stop has the focus with its text selected.
        EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kEditName)->m_hWnd);
        UiTypeText("Bob");
        UiKeyPress(VK_TAB);
        UiTypeText("42");
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(std::string(dlg.name), "Bob");
    EXPECT_EQ(dlg.count, 42);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, EscapeCancelsWithoutSaving)
{
    TestDialog dlg;
    int result = RunModal(dlg, [&] {
        UiTypeText("Zed");
        UiKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(std::string(dlg.name), "Ann");
}

// A dialog ended while a handler pumps messages itself (a progress bar, a
// script that waits for the screen) still answers what it was ended with:
// the loop wakes at once, not on the next input or the stall with -1.
TEST_F(DialogTest, ADialogEndedInsideANestedPumpAnswersItsResult)
{
    for (UINT key : { static_cast<UINT>(VK_ESCAPE), static_cast<UINT>(VK_RETURN) }) {
        TestDialog dlg;
        bool ended = false;
        HWND window = nullptr;
        bool loopWaitedOn = false;
        int result = RunModal(dlg, [&] {
            window = dlg.m_hWnd;
            UiKeyPress(key);
            UiPumpUntilIdle();
            ended = !dlg.IsWindowVisible();
            // Runs in the dialog's loop only if that loop went on waiting.
            UiQueueIdleAction([&] { loopWaitedOn = ::IsWindow(window) != FALSE; });
        });
        UiPumpUntilIdle();
        EXPECT_TRUE(ended) << key;
        EXPECT_FALSE(loopWaitedOn) << key;
        EXPECT_EQ(result, key == VK_ESCAPE ? IDCANCEL : IDOK) << key;
    }
}

TEST_F(DialogTest, BadNumbersKeepTheDialogOpenWithAMessage)
{
    TestDialog dlg;
    int result = RunModal(dlg, [&] {
        HWND count = dlg.GetDlgItem(kEditCount)->m_hWnd;
        ::SetWindowText(count, "4x");
        UiKeyPress(VK_RETURN);
        UiQueueIdleAction([&, count] {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Please enter an integer.");
            // The offending box has the focus with all its text selected.
            EXPECT_EQ(::GetFocus(), count);
            DWORD sel = static_cast<DWORD>(::SendMessage(count, EM_GETSEL, 0, 0));
            EXPECT_EQ(LOWORD(sel), 0);
            EXPECT_EQ(HIWORD(sel), 2);
            ::SetWindowText(count, "150");
            UiKeyPress(VK_RETURN);
            UiQueueIdleAction([&, count] {
                ASSERT_EQ(boxes.size(), 2u);
                EXPECT_EQ(boxes[1].text, "Please enter an integer between 0 and 99.");
                ::SetWindowText(count, " 7 ");
                UiKeyPress(VK_RETURN);
            });
        });
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.count, 7);
}

TEST_F(DialogTest, TextLimitsComeFromDataExchange)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    HWND name = dlg.GetDlgItem(kEditName)->m_hWnd;
    EXPECT_EQ(::SendMessage(name, EM_GETLIMITTEXT, 0, 0), 8);
    ::SetFocus(name);
    ::SendMessage(name, EM_SETSEL, 0, -1);
    UiTypeText("abcdefghijkl");
    UiPumpUntilIdle();
    EXPECT_EQ(TextOf(name), "abcdefgh");
    EXPECT_GT(beeps, 0);
}

TEST_F(DialogTest, DoublesTravelWithFifteenDigits)
{
    TestDialog dlg;
    dlg.value = 1.0 / 3.0;
    ASSERT_TRUE(dlg.Create(kTemplate));
    EXPECT_EQ(TextOf(dlg.GetDlgItem(kEditValue)->m_hWnd), "0.333333333333333");
    ::SetWindowText(dlg.GetDlgItem(kEditValue)->m_hWnd, "-12.5e3");
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(dlg.value, -12500.0);
    ::SetWindowText(dlg.GetDlgItem(kEditValue)->m_hWnd, "12,5");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter a number.");
}

// A zero that carries a sign shows as plain zero; a true negative keeps it.
TEST_F(DialogTest, ADoubleThatIsZeroShowsNoSign)
{
    const std::pair<double, const char*> cases[]
        = { { -0.0, "0" }, { -1e-300, "-1e-300" }, { -0.5, "-0.5" } };
    for (const auto& [value, text] : cases) {
        TestDialog dlg;
        dlg.value = value;
        ASSERT_TRUE(dlg.Create(kTemplate));
        EXPECT_EQ(TextOf(dlg.GetDlgItem(kEditValue)->m_hWnd), text);
        dlg.DestroyWindow();
    }
}

TEST_F(DialogTest, TabVisitsTabStopsInOrderSkippingDisabledOnes)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    std::vector<UINT> visited;
    for (int i = 0; i < 8; ++i) {
        visited.push_back(static_cast<UINT>(::GetDlgCtrlID(::GetFocus())));
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    // The radio group is one stop (at its checked button); the disabled
    // edit box and the grid without a tab stop are passed over.
    std::vector<UINT> expected { kEditName, kEditCount, kEditValue, kCheckBox, kRadio2, kButton, IDOK,
        IDCANCEL };
    EXPECT_EQ(visited, expected);
    // Shift+Tab goes back; from the first it wraps to the last.
    UiKeyChord(VK_SHIFT, VK_TAB);
    UiPumpUntilIdle();
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), static_cast<int>(IDCANCEL));
    // Arrows move within the radio group and check the button.
    ::SetFocus(dlg.GetDlgItem(kRadio2)->m_hWnd);
    UiKeyPress(VK_LEFT);
    UiPumpUntilIdle();
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), static_cast<int>(kRadio1));
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio1), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio2), 0u);
}

// Radios that are each a tab stop (as many templates make them): after the
// arrows changed the checked one, Tab leaves the group for the next control
// and comes back to the checked radio; a group with nothing checked is
// entered at its first radio.
DialogTemplate MakeRadioTemplate()
{
    DialogTemplate t;
    t.id = 9003;
    t.cx = 160;
    t.cy = 80;
    t.caption = "Radios";
    t.fontFace = "Tahoma";
    auto add = [&](const char* cls, const char* text, UINT id, int y, DWORD style) {
        DialogItemTemplate i;
        i.className = cls;
        i.text = text;
        i.id = id;
        i.x = 7;
        i.y = y;
        i.cx = 60;
        i.cy = 10;
        i.style = style | WS_VISIBLE;
        t.items.push_back(i);
    };
    add("Button", "A", 2001, 5, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "B", 2002, 17, BS_AUTORADIOBUTTON | WS_TABSTOP);
    add("Button", "C", 2003, 29, BS_AUTORADIOBUTTON | WS_TABSTOP);
    add("Button", "X", 2011, 41, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Y", 2012, 53, BS_AUTORADIOBUTTON | WS_TABSTOP);
    add("Button", "OK", IDOK, 65, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Cancel", IDCANCEL, 65, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRadioTemplate);

TEST_F(DialogTest, EveryRadioATabStopStillMakesOneStopPerGroup)
{
    CDialog dlg(9003, nullptr);
    ASSERT_TRUE(dlg.Create(9003));
    dlg.ShowWindow(SW_SHOW);
    dlg.CheckDlgButton(2001, BST_CHECKED);
    ::SetFocus(dlg.GetDlgItem(2001)->m_hWnd);
    UiKeyPress(VK_DOWN);
    UiKeyPress(VK_DOWN);
    UiPumpUntilIdle();
    ASSERT_EQ(dlg.IsDlgButtonChecked(2003), 1u);
    std::vector<int> visited;
    for (int i = 0; i < 5; ++i) {
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
        visited.push_back(::GetDlgCtrlID(::GetFocus()));
    }
    EXPECT_EQ(visited, (std::vector<int> { 2011, IDOK, IDCANCEL, 2003, 2011 }));
    UiKeyChord(VK_SHIFT, VK_TAB);
    UiPumpUntilIdle();
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 2003);
}

TEST_F(DialogTest, EnterPressesTheFocusedButtonOrTheDefaultOne)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(LOWORD(dlg.GetDefID()), static_cast<WORD>(IDOK));
    EXPECT_EQ(HIWORD(dlg.GetDefID()), static_cast<WORD>(DC_HASDEFID));
    ::SetFocus(dlg.GetDlgItem(kButton)->m_hWnd);
    // The focused push button shows as the default one meanwhile.
    EXPECT_TRUE(dlg.GetDlgItem(kButton)->GetStyle() & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->GetStyle() & BS_DEFPUSHBUTTON);
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.buttonClicks, 1);
    // Space presses it as well.
    UiKeyPress(VK_SPACE);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.buttonClicks, 2);
    EXPECT_TRUE(dlg.m_hWnd != nullptr);
}

TEST_F(DialogTest, PreTranslationTurnsEnterIntoTabAndSwallowsEscape)
{
    EnterAsTabDialog dlg;
    int result = RunModal(dlg, [&] {
        UiKeyPress(VK_RETURN);
        UiKeyPress(VK_ESCAPE);
        UiQueueIdleAction([&] {
            EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kEditCount)->m_hWnd);
            EXPECT_EQ(dlg.escapes, 1);
            ::SetFocus(dlg.GetDlgItem(IDOK)->m_hWnd);
            UiKeyPress(VK_RETURN);
        });
    });
    EXPECT_EQ(result, IDOK);
}

// Return and Escape on an open list are the list's: Escape closes it on
// the entry it had, Return takes the highlighted entry; neither presses OK
// nor cancels the dialog. With the list closed Escape cancels again.
TEST_F(DialogTest, ReturnAndEscapeOnAnOpenListAreTheLists)
{
    for (UINT id : { kDropList, kDropDown }) {
        SCOPED_TRACE(id == kDropList ? "drop-down list" : "drop-down combo");
        ListDialog dlg;
        struct {
            int afterEscape = -1;
            bool openAfterEscape = false;
            int afterReturn = -1;
            bool droppedAfterReturn = true;
            CString textAfterReturn;
        } seen;
        const int result = RunModal(dlg, [&] {
            dlg.GetDlgItem(id)->SetFocus();
            UiKeyPress(VK_F4);
            UiKeyPress(VK_DOWN);
            UiKeyPress(VK_ESCAPE);
            UiQueueIdleAction([&] {
                auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(id));
                if (combo == nullptr)
                    return;
                seen.openAfterEscape = !combo->GetDroppedState() && dlg.IsWindowVisible();
                seen.afterEscape = combo->GetCurSel();
                UiKeyPress(VK_F4);
                UiKeyPress(VK_DOWN);
                UiKeyPress(VK_DOWN);
                UiKeyPress(VK_RETURN);
                UiQueueIdleAction([&] {
                    auto* again = static_cast<CComboBox*>(dlg.GetDlgItem(id));
                    if (again == nullptr)
                        return;
                    seen.droppedAfterReturn = again->GetDroppedState() != 0;
                    seen.afterReturn = again->GetCurSel();
                    again->GetWindowText(seen.textAfterReturn);
                    UiKeyPress(VK_ESCAPE);
                });
            });
        });
        UiPumpUntilIdle();
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(seen.openAfterEscape);
        EXPECT_EQ(seen.afterEscape, 0);
        EXPECT_FALSE(seen.droppedAfterReturn);
        EXPECT_EQ(seen.afterReturn, 2);
        EXPECT_EQ(std::string(seen.textAfterReturn), "three");
        EXPECT_EQ(dlg.oks, 0);
    }
}

// A key that a dialog takes as a shortcut and that opens another dialog.
class ShortcutDialog : public TestDialog {
public:
    CString typedIntoInner = "(not opened)";
    std::function<void()> afterInner;
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == 'O') {
            TestDialog inner(this);
            inner.name = "";
            UiQueueIdleAction([&] {
                inner.GetDlgItemText(kEditName, typedIntoInner);
                UiKeyPress(VK_ESCAPE);
            });
            inner.DoModal();
            if (afterInner)
                UiQueueIdleAction(afterInner);
            return TRUE;
        }
        return TestDialog::PreTranslateMessage(msg);
    }
};

TEST_F(DialogTest, AShortcutsLetterArrivingAfterItsKeyIsNotTypedIntoTheDialogItOpens)
{
    // The screen back end delivers a key's text after its key-down; the
    // shortcut took the key-down, so its letter must not reach the edit
    // that has the focus in the dialog the shortcut opened.
    ShortcutDialog dlg;
    dlg.name = "";
    int result = RunModal(dlg, [&] {
        UiKeyPressWithLateText('O', "o");
        dlg.afterInner = [&] {
            EXPECT_EQ(dlg.typedIntoInner, "");
            // Nor into the edit that has the focus once it is closed.
            EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kEditName)->m_hWnd);
            CString own;
            dlg.GetDlgItemText(kEditName, own);
            EXPECT_EQ(own, "");
            UiKeyPress(VK_ESCAPE);
        };
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogTest, LateTextOfAKeyNoShortcutTookIsTyped)
{
    TestDialog dlg;
    dlg.name = "";
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.ShowWindow(SW_SHOW);
    HWND edit = dlg.GetDlgItem(kEditName)->m_hWnd;
    ::SetFocus(edit);
    struct Step {
        UINT vk; // 0: text from an input method, with no key of its own
        const char* text;
        const char* expected;
    };
    const Step steps[] = {
        { 'W', "W", "W" },
        { '1', "1", "W1" },
        { 0, "\xe9", "W1\xe9" },
        { 'A', "a", "W1\xe9" "a" },
    };
    for (const Step& step : steps) {
        if (step.vk == 0)
            UiKeyPress(VK_SHIFT); // a key that makes no text comes first
        UiKeyPressWithLateText(step.vk, step.text);
        UiPumpUntilIdle();
        char buf[32] {};
        ::GetWindowText(edit, buf, sizeof buf);
        EXPECT_STREQ(buf, step.expected) << "after " << step.text;
    }
    dlg.DestroyWindow();
}

TEST_F(DialogTest, NestedModalLoopsEndInsideOut)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
        400, 300, nullptr, nullptr));
    NestedDialog outer(&owner, 0);
    bool ownerDisabled = false;
    int result = RunModal(outer, [&] {
        ownerDisabled = !owner.IsWindowEnabled();
        UiClickCenter(outer.GetDlgItem(kOpenNested)->m_hWnd);
    });
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(outer.innerResult, IDOK);
    EXPECT_TRUE(outer.ownerDisabledMeanwhile);
    EXPECT_TRUE(outer.ownerEnabledAfter);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

TEST_F(DialogTest, LayoutDoneWhilePaintingFollowsTheSize)
{
    PaintLayoutDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.layouts, 1);
    dlg.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.layouts, 2);
    RECT client = ClientRectOf(dlg.m_hWnd);
    RECT name = RectInParent(dlg.GetDlgItem(kEditName)->m_hWnd, dlg.m_hWnd);
    RECT ok = RectInParent(dlg.GetDlgItem(IDOK)->m_hWnd, dlg.m_hWnd);
    EXPECT_EQ(name.right, client.right - 4);
    EXPECT_EQ(ok.left, client.right - 60);
    EXPECT_EQ(ok.bottom, client.bottom - 4);
    // The client area of the 400 x 300 dialog: less the 3-pixel frames and the 19-pixel caption.
    EXPECT_EQ(client.right, 400 - 6);
    EXPECT_EQ(client.bottom, 300 - 6 - 19);
    // A paint without a size change lays out nothing.
    dlg.Invalidate();
    UiPumpUntilIdle();
    EXPECT_EQ(dlg.layouts, 2);
}

TEST_F(DialogTest, ModelessDialogsLiveUntilDestroyed)
{
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    EXPECT_FALSE(dlg.IsWindowVisible()); // the template has no WS_VISIBLE
    dlg.ShowWindow(SW_SHOW);
    UiPumpUntilIdle();
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    // EndDialog hides a modeless dialog; the window stays.
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.IsWindowVisible());
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, MissingTemplateFailsAndUnknownClassesGetAPlaceholder)
{
    CDialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    CWnd* grid = dlg.GetDlgItem(kGrid);
    ASSERT_NE(grid, nullptr);
    RECT r = RectInParent(grid->m_hWnd, dlg.m_hWnd);
    SIZE base = DialogBaseUnits("Tahoma", 8);
    EXPECT_EQ(r.left, MulDiv(160, base.cx, 4));
}

TEST_F(DialogTest, SubclassedControlsRouteThroughTheirObjects)
{
    CountingEdit edit;
    TestDialog dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    ASSERT_TRUE(edit.SubclassDlgItem(kEditCount, &dlg));
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    EXPECT_EQ(dlg.GetDlgItem(kEditCount), &edit);
    edit.SetFocus();
    UiTypeText("12");
    UiPumpUntilIdle();
    EXPECT_EQ(edit.chars, 2);
    EXPECT_EQ(TextOf(edit.m_hWnd).size(), 3u);
    // The dialog's data exchange still reads the control.
    dlg.UpdateData(TRUE);
    EXPECT_EQ(std::to_string(dlg.count), TextOf(edit.m_hWnd));
}

} // namespace kw_dialog_test
using namespace kw_dialog_test;
