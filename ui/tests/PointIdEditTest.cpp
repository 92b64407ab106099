// The point-ID edit box: the action set and its key-pad-only rule, the
// click hint, actions that run at once, the menu of several actions and the
// instrument's message.
#include "DialogFrameworkTestSupport.h"

#include "ui/PointIdEdit.h"

namespace {

enum : UINT { kEditId = 5001, kNextId = 5002 };

class PointIdEditTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        ASSERT_TRUE(edit.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 10, 110, 30), &host, kEditId));
        ASSERT_TRUE(next.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(10, 40, 110, 60), &host, kNextId));
    }
    std::string Text() { return std::string(edit.GetWindowTextString()); }

    CWnd host;
    CPointIdEdit edit;
    CEdit next;
};

TEST_F(PointIdEditTest, KeyPadOnlyBitMeansKeyPadAlone)
{
    edit.SetActions(CPointIdEdit::ActionKeyPadOnly | CPointIdEdit::ActionCalculator, nullptr);
    EXPECT_EQ(edit.GetActions(), CPointIdEdit::ActionKeyPad);
    EXPECT_EQ(edit.GetResultWindow(), &host);
}

TEST_F(PointIdEditTest, HintFollowsTheClickSetting)
{
    struct Case {
        int mode;
        const char* hint;
    } cases[] = { { 2, "[Click]" }, { 3, "[Dbl Click]" }, { 1, "" } };
    for (const Case& c : cases) {
        CPointIdEdit box;
        box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 70, 100, 90), &host, 6000 + c.mode);
        app->SetExtendedEditMode(c.mode);
        box.SetActions(CPointIdEdit::ActionPointMap, nullptr);
        EXPECT_EQ(std::string(box.GetHint()), c.hint);
        EXPECT_EQ(std::string(box.GetWindowTextString()), c.hint);
        box.DestroyWindow();
    }
}

TEST_F(PointIdEditTest, FocusEmptiesABoxHoldingOnlyTheHint)
{
    app->SetExtendedEditMode(3);
    edit.SetActions(CPointIdEdit::ActionPointList, nullptr);
    EXPECT_EQ(Text(), "[Dbl Click]");
    edit.SetFocus();
    EXPECT_EQ(Text(), "");
    UiTypeText("17");
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "17");
    // A hint that was typed after is cut off by the text without hint.
    edit.SetWindowText("17[Dbl Click]");
    CString text;
    edit.GetTextWithoutHint(text);
    EXPECT_EQ(std::string(text), "17");
}

TEST_F(PointIdEditTest, DefaultAloneIsWrittenAtOnceOnAClick)
{
    app->SetExtendedEditMode(2);
    edit.SetActions(CPointIdEdit::ActionDefault, nullptr);
    edit.SetDefaultText("1000");
    UiClick(edit.GetSafeHwnd(), 80, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "1000");
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionDefault);
}

TEST_F(PointIdEditTest, ClickSettingNoneRunsNothing)
{
    app->SetExtendedEditMode(1);
    edit.SetActions(CPointIdEdit::ActionDefault, nullptr);
    edit.SetDefaultText("1000");
    UiClick(edit.GetSafeHwnd(), 20, 10);
    UiDoubleClick(edit.GetSafeHwnd(), 20, 10);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(std::string(edit.GetHint()), "");
}

TEST_F(PointIdEditTest, SeveralActionsShowTheMenu)
{
    edit.SetActions(CPointIdEdit::ActionDefault | CPointIdEdit::ActionPointMap, nullptr);
    edit.SetDefaultText("5");
    UiQueueIdleAction([&] {
        // The popup menu is open: choose its second entry, "Default".
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_DOWN);
        UiKeyPress(VK_RETURN);
    });
    edit.RunAction(1);
    UiPumpUntilIdle();
    EXPECT_EQ(edit.GetLastAction(), CPointIdEdit::ActionDefault);
    EXPECT_EQ(Text(), "5");

    UiQueueIdleAction([] { UiKeyPress(VK_ESCAPE); });
    edit.RunAction(2);
    EXPECT_EQ(edit.GetLastAction(), 0);
}

TEST_F(PointIdEditTest, InstrumentMessageWithNonZeroWParamChangesNothing)
{
    edit.SetWindowText("12");
    edit.SendMessage(CPointIdEdit::ObservationMessage(), 1, 0);
    EXPECT_EQ(Text(), "12");
    EXPECT_EQ(edit.IsObservationPending(), 0);
}

TEST_F(PointIdEditTest, ReadOnlyLeavesTheTabOrderAndPasswordMasks)
{
    edit.SetReadOnly(TRUE);
    EXPECT_FALSE(edit.GetStyle() & WS_TABSTOP);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    edit.SetReadOnly(FALSE);
    EXPECT_TRUE(edit.GetStyle() & WS_TABSTOP);
    edit.SetPassword(TRUE);
    EXPECT_EQ(edit.GetPasswordChar(), '*');
    edit.SetPassword(FALSE);
    EXPECT_EQ(edit.GetPasswordChar(), 0);
}

TEST_F(PointIdEditTest, ReceivedValueIsWrittenAndKept)
{
    edit.ReceiveValue("45.5000", 45.5);
    EXPECT_EQ(Text(), "45.5000");
    EXPECT_DOUBLE_EQ(edit.GetReceivedValue(), 45.5);
    // The count restarts with the result: writing the text is one update.
    EXPECT_LE(edit.GetUpdateCount(), 1);
}

} // namespace
