// A control's WM_COMMAND notification reaches the control itself (reflected)
// once per click and before the window's OnCommand, whether that override
// calls the base, reflects on its own, hands the notification on to its
// owner, or handles the button and returns at once.
#include "platform/win/tests/WinTestSupport.h"

namespace kw_command_reflection_test {

enum : UINT { kReflectButton = 4101, kInnerPanel = 4102 };

// A two-state button that turns when its click is reflected to it, as the
// program's owner-drawn check box buttons do. `keep` makes it keep the
// notification from its parent.
class TurningButton : public CButton {
public:
    int turns = 0;
    bool keep = false;

protected:
    afx_msg BOOL OnClicked()
    {
        ++turns;
        return keep ? TRUE : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TurningButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

enum class Override {
    ReturnsAtOnce, // handles the button and never reaches the base
    CallsBaseFirst,
    ReflectsItselfFirst, // ReflectLastMsg, then the base
    None, // no override: the base alone
};

// The button's parent: its OnCommand override of the given kind, and a
// message map entry for the click that the base reaches.
class ButtonHost : public CWnd {
public:
    Override kind = Override::None;
    TurningButton* button = nullptr;
    int overrideSaw = 0; // the clicks the override handled
    int turnsWhenHandled = -1; // the button's turns as the override handled it
    int mapClicks = 0;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) != kReflectButton || HIWORD(wParam) != BN_CLICKED || kind == Override::None)
            return CWnd::OnCommand(wParam, lParam);
        BOOL result = TRUE;
        if (kind == Override::CallsBaseFirst)
            result = CWnd::OnCommand(wParam, lParam);
        else if (kind == Override::ReflectsItselfFirst && !ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
            result = CWnd::OnCommand(wParam, lParam);
        ++overrideSaw;
        turnsWhenHandled = button->turns;
        return result;
    }
    afx_msg void OnButton() { ++mapClicks; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ButtonHost, CWnd)
ON_BN_CLICKED(kReflectButton, OnButton)
END_MESSAGE_MAP()

// A panel between the button and the host that handles nothing and hands
// every command on to its parent, as a control bar hands them to its owner.
class ForwardingPanel : public CWnd {
protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        GetParent()->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
};

class CommandReflectionTest : public WinTest {
protected:
    void Make(Override kind, bool throughPanel = false)
    {
        host.kind = kind;
        host.button = &button;
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        CWnd* parent = &host;
        if (throughPanel) {
            panel.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &host,
                kInnerPanel);
            parent = &panel;
        }
        button.Create("B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 50), parent, kReflectButton);
        UiPumpUntilIdle();
    }
    void Click()
    {
        UiClickCenter(button.GetSafeHwnd());
        UiPumpUntilIdle();
    }

    ButtonHost host;
    ForwardingPanel panel;
    TurningButton button;
};

TEST_F(CommandReflectionTest, TheButtonHearsEachClickOnceBeforeTheOverride)
{
    const struct {
        const char* name;
        Override kind;
        int mapClicks; // per click
    } cases[] = {
        { "returns at once", Override::ReturnsAtOnce, 0 },
        { "calls the base first", Override::CallsBaseFirst, 1 },
        { "reflects itself first", Override::ReflectsItselfFirst, 1 },
        { "no override", Override::None, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.kind);
        Click();
        EXPECT_EQ(button.turns, 1);
        if (c.kind != Override::None) {
            EXPECT_EQ(host.overrideSaw, 1);
            EXPECT_EQ(host.turnsWhenHandled, 1);
        }
        EXPECT_EQ(host.mapClicks, c.mapClicks);
        Click();
        EXPECT_EQ(button.turns, 2);
        EXPECT_EQ(host.mapClicks, 2 * c.mapClicks);
        button.DestroyWindow();
        host.DestroyWindow();
        UiPumpUntilIdle();
        button.turns = 0;
        host.overrideSaw = host.mapClicks = 0;
        host.turnsWhenHandled = -1;
    }
}

TEST_F(CommandReflectionTest, ANotificationHandedOnToTheOwnerIsNotReflectedAgain)
{
    Make(Override::CallsBaseFirst, true);
    Click();
    EXPECT_EQ(button.turns, 1);
    EXPECT_EQ(host.overrideSaw, 1);
    EXPECT_EQ(host.turnsWhenHandled, 1);
    EXPECT_EQ(host.mapClicks, 1);
}

TEST_F(CommandReflectionTest, ANotificationTheButtonKeepsStillReachesTheOverrideButNotTheMap)
{
    for (Override kind : { Override::ReturnsAtOnce, Override::CallsBaseFirst, Override::ReflectsItselfFirst }) {
        SCOPED_TRACE(static_cast<int>(kind));
        Make(kind);
        button.keep = true;
        Click();
        EXPECT_EQ(button.turns, 1);
        EXPECT_EQ(host.overrideSaw, 1);
        EXPECT_EQ(host.mapClicks, 0);
        button.DestroyWindow();
        host.DestroyWindow();
        UiPumpUntilIdle();
        button.turns = 0;
        button.keep = false;
        host.overrideSaw = host.mapClicks = 0;
    }
}

// A command without a control (a menu, an accelerator, a test sending the id)
// reflects nothing.
TEST_F(CommandReflectionTest, ACommandWithoutAControlReflectsNothing)
{
    Make(Override::ReturnsAtOnce);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(kReflectButton, BN_CLICKED), 0);
    EXPECT_EQ(button.turns, 0);
    EXPECT_EQ(host.overrideSaw, 1);
}

} // namespace kw_command_reflection_test
using namespace kw_command_reflection_test;
