// Tools a surveyor opens by clicks alone in the running program: the
// baseline offset tool and the setups in a frame of the crew's own (occupy
// room, reference line) from "Select Measure Mode", Tape Layout from the
// Calculations page, and elevation staking from the coding bar's Layout
// page.
#include "KeyPadDriving.h"
#include "ProjectFixture.h"

#include "measure/COccupyRoomDlg.h"
#include "measure/CRefLineDlg.h"
#include "measure/CSetupManager.h"
#include "platform/grid/GridCtrl.h"
#include "roadui/CCurveEditorDlg.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/TopoToolbar1.h"
#include "stakeout/CElevStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "ui/ToolButton.h"

#include <functional>

namespace kw_tools_by_clicks_test {

// Drives the desktop program with simulated clicks and keys, and checks which toolbar, dialog or
// grid cell they lead to. A test first hands its steps to Script, then makes the click that brings
// up the first page or key pad, then calls UiPumpUntilIdle, during which the steps run against
// whichever window is active. That order matters: the steps have to be waiting before the pump
// starts. ScriptDone is checked after the pump, so that a sequence which stalled halfway shows up
// as a failure.
class ToolsByClicksTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject("-desktop");
        frame = app->GetMainFrame();
    }

    void Script(std::vector<std::function<void()>> steps) { m_script.Run(std::move(steps)); }
    bool ScriptDone() const { return m_script.Done(); }

    // Null when the active window is something other than a menu page, so callers test the result
    // before using it.
    static CMenuDlg* Page() { return dynamic_cast<CMenuDlg*>(CWnd::FromHandle(::GetActiveWindow())); }
    // Clicks the entry of the page in front that reads `text`.
    static void ClickEntry(const char* text)
    {
        // A failed assertion here leaves only this helper; the calling step carries on after it.
        CMenuDlg* page = Page();
        ASSERT_NE(page, nullptr) << text;
        // The text must match exactly, and the first match is clicked.
        for (int i = 0; i < page->GetEntryCount(); ++i)
            if (page->GetEntryButton(i)->GetWindowTextString() == text) {
                UiClickCenter(page->GetEntryButton(i)->GetSafeHwnd());
                return;
            }
        FAIL() << "no entry " << text;
    }
    void ClickCodingBar(UINT id)
    {
        CWnd* button = app->GetTopoToolbar1()->GetDlgItem(id);
        // The button has to be present, shown and enabled first, because a mouse click would not
        // press it otherwise.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowVisible());
        ASSERT_TRUE(button->IsWindowEnabled());
        UiClickCenter(button->GetSafeHwnd());
    }

    CMainFrame* frame = nullptr;

private:
    // Kept in the fixture because the steps run after Script has returned.
    IdleScript m_script;
};

TEST_F(ToolsByClicksTest, BaselineOffsetFromSelectMeasureMode)
{
    std::string caption;
    Script({ [] { ClickEntry("Survey Methods"); },
        [&] {
            // Read before the click, which may take this page away. Without a page the caption
            // stays empty and ClickEntry reports the failure.
            caption = Page() != nullptr ? std::string(Page()->GetCaption()) : std::string();
            ClickEntry("Baseline Offset");
        } });
    ClickCodingBar(CTopoToolbar1::IdOptions);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(caption, "Select Measure Mode");
    EXPECT_EQ(frame->GetToolbarMode(), 24);
}

TEST_F(ToolsByClicksTest, OccupyRoomAndReferenceLineFromSelectMeasureMode)
{
    app->SetInstrumentType(2);
    std::string roomCaption;
    Script({ [] { ClickEntry("Survey Methods"); }, [] { ClickEntry("Occupy Room"); },
        [&] {
            auto* room = dynamic_cast<COccupyRoomDlg*>(CWnd::FromHandle(::GetActiveWindow()));
            ASSERT_NE(room, nullptr);
            roomCaption = std::string(room->GetCaption());
            // Cancelled inside the step, after the caption is copied, so that the coding bar can
            // be clicked again for the second tool.
            room->SendMessage(WM_COMMAND, IDCANCEL, 0);
        } });
    ClickCodingBar(CTopoToolbar1::IdOptions);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(roomCaption, "Occupy Room");

    Script({ [] { ClickEntry("Survey Methods"); }, [] { ClickEntry("Reference Line"); } });
    ClickCodingBar(CTopoToolbar1::IdOptions);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    CT2DialogBar* bar = frame->GetInstrumentToolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMeasureMode(), 28);
    // Unlike the room dialog, this one is still up when the pump returns, so it is checked here
    // and not in a step.
    ASSERT_NE(bar->GetRefLineDlg(), nullptr);
    EXPECT_TRUE(bar->GetRefLineDlg()->IsWindowVisible());
    bar->GetRefLineDlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
}

TEST_F(ToolsByClicksTest, TapeLayoutFromTheCalculationsPage)
{
    Script({ [] { ClickEntry("Calculations"); }, [] { ClickEntry("Tape Layout"); } });
    ClickCodingBar(CTopoToolbar1::IdOptions);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    CTapeLayoutDlg* tape = app->GetSetupManager()->StartTapeLayout();
    ASSERT_TRUE(tape->GetSafeHwnd());
    EXPECT_TRUE(tape->IsWindowVisible());
    // Its Close button brings the menu back.
    UiClickCenter(tape->GetButton2()->GetSafeHwnd());
    bool menuAgain = false;
    // Queued ahead of the pump, so it looks for the menu while messages are being handled. Ending
    // the page leaves no menu open behind the test; if none appears, menuAgain stays false.
    UiQueueIdleAction([&] {
        if (CMenuDlg* page = Page()) {
            menuAgain = true;
            page->EndDialog(IDOK);
        }
    });
    UiPumpUntilIdle();
    EXPECT_FALSE(tape->IsWindowVisible());
    EXPECT_TRUE(menuAgain);
}

TEST_F(ToolsByClicksTest, ElevationStakingFromTheCodingBarsLayoutPage)
{
    std::vector<std::string> entries;
    Script({ [&] {
                CMenuDlg* page = Page();
                ASSERT_NE(page, nullptr);
                // The texts are gathered before the click on Elevation, while the page is still in
                // front.
                for (int i = 0; i < page->GetEntryCount(); ++i)
                    entries.emplace_back(page->GetEntryButton(i)->GetWindowTextString());
                ClickEntry("Elevation");
            },
        [] {
            auto* dialog = dynamic_cast<CElevStakeDlg*>(CWnd::FromHandle(::GetActiveWindow()));
            ASSERT_NE(dialog, nullptr);
            UiClickCenter(dialog->GetDlgItem(CElevStakeDlg::IdElevation)->GetSafeHwnd());
            // Ctrl+A after the click, in the queue behind it: a selection sent at
            // once would reach the box before the click does, which then puts
            // the caret at the end and the text typed after the old one.
            UiKeyChord(VK_CONTROL, 'A');
            UiTypeText("101.25");
            UiClickCenter(dialog->GetButton1()->GetSafeHwnd());
        } });
    ClickCodingBar(CTopoToolbar1::IdLayout);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    // Compares the whole list, so an added, missing or reordered entry fails too.
    EXPECT_EQ(entries, (std::vector<std::string> { "Point", "Line/Arc", "Elevation", "Cutsheet" }));
    EXPECT_EQ(frame->GetToolbarMode(), 7);
    CStakeBar* bar = frame->GetStakeBar();
    EXPECT_EQ(bar->GetKind(), CStakeBar::StakingElevation);
    EXPECT_TRUE(bar->IsWindowVisible());
}

TEST_F(ToolsByClicksTest, TheCaptionsKeyPadFillsTheCellWhoseEditorIsOpen)
{
    app->SetSipType(1);
    app->GetStakeController()->ShowCurveCalculator();
    UiPumpUntilIdle();
    auto* curve = ActiveDialog<CCurveEditorDlg>();
    ASSERT_NE(curve, nullptr);
    CGridCtrl* grid = curve->GetGrid();
    ClickCell(*grid, 1, 1);
    UiPumpUntilIdle();
    ASSERT_TRUE(grid->IsEditing());
    // The focused window's parent is the grid, which shows that the keyboard is in the cell's
    // editor.
    ASSERT_EQ(::GetParent(::GetFocus()), grid->GetSafeHwnd());
    // The key pad takes the focus, which ends the cell's editor; its OK
    // still fills that cell.
    Script(KeyPadEntry("25"));
    CRect client;
    curve->GetClientRect(&client);
    // Measured from the right edge, so the spot follows the dialog's width: with a client area 400
    // wide, x is 400 - 51 + 8 = 357.
    UiClick(curve->GetSafeHwnd(), client.right - 17 * 3 + 8, 10);
    UiPumpUntilIdle();
    EXPECT_TRUE(ScriptDone());
    EXPECT_EQ(ActiveDialog<CCurveEditorDlg>(), curve);
    // The pad's 25 must come back in the cell's own format, with three decimals and the unit.
    EXPECT_STREQ(grid->GetItemText(1, 1), "25.000m");
    EXPECT_FALSE(grid->IsEditing());
    curve->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    UiPumpUntilIdle();
}

} // namespace kw_tools_by_clicks_test
using namespace kw_tools_by_clicks_test;
