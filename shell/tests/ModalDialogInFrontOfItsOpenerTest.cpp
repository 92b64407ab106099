// A modal dialog that a command opens from a dialog stands in front of the
// dialog that opened it and alone takes the keys and the taps until it ends;
// one Enter on its focused button presses it. Shown with the turning dialog
// that Stake Point opens over Point Staking, by keys alone, on the desktop
// and both hand-held screens, on the first staking after the start and on
// the next.
#include "EscapeDriving.h"
#include "ProjectFixture.h"

#include "stakeout/CStakeBar.h"
#include "stakeout/CStkPntDlg.h"
#include "stakeout/CZeroPlateDlg.h"
#include "ui/ToolButton.h"

#include <string>
#include <vector>

namespace kw_modal_dialog_in_front_of_its_opener_test {

using namespace kw_escape_driving;

// Whether `upper` is drawn above `lower` among the top-level windows.
bool IsAbove(HWND upper, HWND lower)
{
    for (HWND w = ::GetTopWindow(nullptr); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w == upper)
            return true;
        if (w == lower)
            return false;
    }
    return false;
}

// What the turning dialog met when it came up, and after one Enter.
struct TurnSeen {
    bool opened = false;
    bool active = false;
    bool aboveOpener = false;
    bool openerDisabled = false;
    bool continueFocused = false;
    bool openerTakesNoFocus = false;
    bool stillOpenAfterOneEnter = false;
};

class ModalDialogInFrontOfItsOpener : public LayoutProjectTest {
protected:
    void SetUp() override
    {
        UiSetManualClock(true);
        LayoutProjectTest::SetUp();
        app->SetMenuShortcuts(1);
        ConnectTheDemoStationOnOneAndTwo(app.get());
    }
    void TearDown() override
    {
        if (app && app->GetInstrument() != nullptr)
            app->GetInstrument()->Disconnect();
        LayoutProjectTest::TearDown();
        UiSetManualClock(false);
    }

    // Staking, Stake Points; point 3 typed, then Tab to Stake Point and
    // Enter there. In the turning dialog: what stands where, then one Enter.
    TurnSeen StakePointThreeByKeys()
    {
        TurnSeen seen;
        EXPECT_TRUE(OpenFromMenu(app.get(), "61", [&seen] {
            auto* staking = ActiveDialog<CStkPntDlg>();
            ASSERT_NE(staking, nullptr);
            CWnd* box = staking->GetDlgItem(CStkPntDlg::IdPointId);
            box->SetFocus();
            box->SetWindowText("");
            UiTypeText("3");
            UiPumpUntilIdle();
            const HWND stake = staking->GetButton1()->GetSafeHwnd();
            const HWND opener = staking->GetSafeHwnd();
            for (int i = 0; i < 20 && ::GetFocus() != stake; ++i) {
                UiKeyPress(VK_TAB);
                UiPumpUntilIdle();
            }
            ASSERT_EQ(::GetFocus(), stake);
            RunSteps({
                [&seen, opener] {
                    auto* turning = ActiveDialog<CZeroPlateDlg>();
                    seen.opened = turning != nullptr;
                    if (turning == nullptr)
                        return;
                    const HWND turn = turning->GetSafeHwnd();
                    seen.active = ::GetActiveWindow() == turn;
                    seen.aboveOpener = IsAbove(turn, opener);
                    seen.openerDisabled = !::IsWindowEnabled(opener);
                    seen.continueFocused = ::GetFocus() == turning->GetButton1()->GetSafeHwnd();
                    // A control of the opener asked for the focus keeps none.
                    HWND openerBox = ::GetDlgItem(opener, static_cast<int>(CStkPntDlg::IdPointId));
                    ::SetFocus(openerBox);
                    seen.openerTakesNoFocus = ::GetFocus() != openerBox;
                    UiKeyPress(VK_RETURN);
                },
                [&seen] {
                    // A second Enter only where the first did nothing.
                    if (auto* turning = ActiveDialog<CZeroPlateDlg>()) {
                        seen.stillOpenAfterOneEnter = true;
                        turning->SendMessage(WM_COMMAND, IDOK, 0);
                    }
                },
            });
            UiKeyPress(VK_RETURN);
        }));
        return seen;
    }

    // Escape leaves the stake bar, then Point Staking, for the menu.
    void LeaveStaking()
    {
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        UiQueueIdleAction([] {
            if (auto* page = dynamic_cast<CMenuDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow())))
                page->EndDialog(IDOK);
        });
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
    }
};

TEST_P(ModalDialogInFrontOfItsOpener, TheTurningDialogIsInFrontAloneAndOneEnterGoesOn)
{
    CStakeBar* stake = frame->GetStakeBar();
    for (const char* attempt : { "first Stake Point", "second Stake Point" }) {
        SCOPED_TRACE(attempt);
        const TurnSeen seen = StakePointThreeByKeys();
        ASSERT_TRUE(seen.opened);
        EXPECT_TRUE(seen.active);
        EXPECT_TRUE(seen.aboveOpener);
        EXPECT_TRUE(seen.openerDisabled);
        EXPECT_TRUE(seen.continueFocused);
        EXPECT_TRUE(seen.openerTakesNoFocus);
        EXPECT_FALSE(seen.stillOpenAfterOneEnter);
        // Continue went on to the stake screen, Point Staking hidden.
        EXPECT_EQ(frame->GetToolbarMode(), 7);
        EXPECT_TRUE(stake->IsWindowVisible());
        EXPECT_EQ(ActiveDialog<CStkPntDlg>(), nullptr);
        LeaveStaking();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ModalDialogInFrontOfItsOpener, ::testing::ValuesIn(kLayouts), LayoutName);

} // namespace kw_modal_dialog_in_front_of_its_opener_test
