// The dialogs of a field day walked by keys alone in the running program:
// Tab reaches every enabled control (a radio group once, at its checked
// button), Enter presses the focused button and Escape cancels. Instrument
// Selection is walked after its type was changed with the arrow keys.
#include "ProjectFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "exchange/CExportCoordsDlg.h"
#include "foundation/cogo_point.h"
#include "model/CPointDatabase.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/CSetupManager.h"
#include "shell/MainFrame.h"
#include "stakeout/CStkPntDlg.h"
#include "totalstation/CT2Instrument.h"
#include "totalstation/T2Model.h"
#include "stakeout/CElevStakeDlg.h"
#include "stakeout/CTapeLayoutDlg.h"

#include <set>
#include <strings.h>

namespace kw_keyboard_walk_test {

// The child of `dialog` that holds `w` (a combo box for its edit box).
HWND ChildOf(HWND dialog, HWND w)
{
    while (w != nullptr && ::GetParent(w) != dialog)
        w = ::GetParent(w);
    return w;
}

bool HasClass(HWND w, const char* name)
{
    char cls[64] = {};
    ::GetClassName(w, cls, sizeof cls);
    return strcasecmp(cls, name) == 0;
}

bool IsRadio(HWND w)
{
    return (::SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// A control a surveyor works with: buttons (not group boxes), edit boxes
// (not the read-only ones that only show a value, which leave the tab
// order), lists and the grid, shown and enabled.
bool IsInteractive(HWND w)
{
    if (!::IsWindowVisible(w) || !::IsWindowEnabled(w))
        return false;
    if (HasClass(w, "Edit") && (::GetWindowLong(w, GWL_STYLE) & ES_READONLY))
        return false;
    if (HasClass(w, "Button"))
        return (::GetWindowLong(w, GWL_STYLE) & 0x0F) != BS_GROUPBOX;
    for (const char* cls : { "Edit", "ComboBox", "ListBox", "SysListView32", "SysTreeView32", "MFCGridCtrl" })
        if (HasClass(w, cls))
            return true;
    return false;
}

// The first radio of the group that `radio` belongs to.
HWND GroupLeader(HWND radio)
{
    HWND w = radio;
    while (w != nullptr && !(::GetWindowLong(w, GWL_STYLE) & WS_GROUP)) {
        HWND previous = ::GetWindow(w, GW_HWNDPREV);
        if (previous == nullptr)
            break;
        w = previous;
    }
    return w;
}

std::string Describe(HWND w)
{
    char cls[64] = {};
    char text[128] = {};
    ::GetClassName(w, cls, sizeof cls);
    ::GetWindowText(w, text, sizeof text);
    return std::string(cls) + " " + std::to_string(::GetDlgCtrlID(w)) + " \"" + text + "\"";
}

// Presses Tab round the dialog and names every enabled control it never
// reached; empty when Tab reaches them all.
std::vector<std::string> Unreached(HWND dialog)
{
    std::set<HWND> reached;
    std::set<HWND> groups;

    for (int i = 0; i < 120; ++i) {
        HWND at = ChildOf(dialog, ::GetFocus());
        if (at != nullptr) {
            reached.insert(at);
            if (IsRadio(at))
                groups.insert(GroupLeader(at));
        }
        UiKeyPress(VK_TAB);
        UiPumpUntilIdle();
    }
    std::vector<std::string> missing;
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!IsInteractive(c) || reached.count(c))
            continue;
        if (IsRadio(c) && groups.count(GroupLeader(c)))
            continue;
        missing.push_back(Describe(c));
    }
    return missing;
}

class KeyboardWalkTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject("-desktop");
    }

    // Runs a modal dialog: the walk inside it, then the key that ends it.
    template <class Dialog, class Run>
    int WalkModal(Dialog& dialog, Run run, UINT endKey, std::vector<std::string>* missing)
    {
        UiQueueIdleAction([&] {
            *missing = Unreached(dialog.GetSafeHwnd());
            // Enter ends the dialog only on its OK.
            if (endKey == VK_RETURN)
                dialog.GetButton1()->SetFocus();
            UiKeyPress(endKey);
        });
        return run();
    }

    // A modeless dialog: walked, then Escape must hide it.
    void WalkModeless(CXGDialog* dialog, const char* name)
    {
        SCOPED_TRACE(name);
        UiPumpUntilIdle();
        ASSERT_TRUE(dialog->GetSafeHwnd() && dialog->IsWindowVisible());
        dialog->SetActiveWindow();
        ::SetFocus(::GetNextDlgTabItem(dialog->GetSafeHwnd(), nullptr, FALSE));
        EXPECT_EQ(Unreached(dialog->GetSafeHwnd()), std::vector<std::string> {});
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        EXPECT_FALSE(dialog->IsWindowVisible());
    }
};

TEST_F(KeyboardWalkTest, InstrumentSelectionByKeysAfterTheTypeChanged)
{
    app->SetInstrumentType(64);
    CInstrumentSelectDlg dialog(nullptr);
    std::vector<std::string> missing;
    std::vector<int> visited;
    UiQueueIdleAction([&] {
        // The arrows move the type from "None" back to "GPS Demo".
        ::SetFocus(dialog.GetDlgItem(CInstrumentSelectDlg::IdNone)->GetSafeHwnd());
        UiKeyPress(VK_UP);
        UiPumpUntilIdle();
        for (int i = 0; i < 8; ++i) {
            UiKeyPress(VK_TAB);
            UiPumpUntilIdle();
            visited.push_back(::GetDlgCtrlID(ChildOf(dialog.GetSafeHwnd(), ::GetFocus())));
        }
        missing = Unreached(dialog.GetSafeHwnd());
        UiKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(app->GetInstrumentType(), 32);
    EXPECT_NE(std::find(visited.begin(), visited.end(), IDOK), visited.end());
    EXPECT_NE(std::find(visited.begin(), visited.end(), IDCANCEL), visited.end());
    EXPECT_EQ(missing, std::vector<std::string> {});

    // Enter on the type moves on; Enter on Connect presses it: the total
    // station demo connects and the dialog ends.
    app->SetInstrumentType(3);
    CInstrumentSelectDlg again(nullptr);
    UiQueueIdleAction([&] {
        ::SetFocus(again.GetDlgItem(CInstrumentSelectDlg::IdTotalStationDemo)->GetSafeHwnd());
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
        EXPECT_TRUE(again.IsWindowVisible());
        ::SetFocus(again.GetButton1()->GetSafeHwnd());
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(app->GetInstrument()->IsConnected(), 1);
    app->GetInstrument()->Disconnect();
}

// Escape leaves the point unstored; Enter on OK stores it.
TEST_F(KeyboardWalkTest, StorePointTabsRoundThenEscapeCancelsOrEnterStores)
{
    const struct {
        UINT key;
        int answer;
        bool stored;
    } cases[] = { { VK_ESCAPE, IDCANCEL, false }, { VK_RETURN, IDOK, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CDlgEditPnts dialog(nullptr);
        cogo_point_rec record;
        cogo_point_init(&record);
        record.east = 1000.0;
        record.north = 2000.0;
        record.elevation = 10.0;
        const int before = app->GetPointDatabase()->GetPointCount();
        std::vector<std::string> missing;
        const int answer = WalkModal(
            dialog, [&] { return dialog.StorePoint(&record, 4, nullptr, nullptr, CString()); }, c.key, &missing);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(missing, std::vector<std::string> {});
        EXPECT_EQ(app->GetPointDatabase()->GetPointCount(), before + (c.stored ? 1 : 0));
    }
}

// Enter in the elevation moves on to OK; Enter there takes the elevation.
TEST_F(KeyboardWalkTest, ElevationStakingTakesTheElevationByEnter)
{
    CElevStakeDlg dialog(nullptr);
    UiQueueIdleAction([&] {
        ::SetFocus(dialog.GetDlgItem(CElevStakeDlg::IdElevation)->GetSafeHwnd());
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        UiTypeText("12.5");
        EXPECT_EQ(Unreached(dialog.GetSafeHwnd()), std::vector<std::string> {});
        ::SetFocus(dialog.GetDlgItem(CElevStakeDlg::IdElevation)->GetSafeHwnd());
        UiKeyPress(VK_RETURN);
        UiPumpUntilIdle();
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_EQ(::GetFocus(), dialog.GetButton1()->GetSafeHwnd());
        UiKeyPress(VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.GetElevation(), 12.5);
}

TEST_F(KeyboardWalkTest, ExportTabsRoundAndEscapeCancels)
{
    CExportCoordsDlg dialog(nullptr);
    std::vector<std::string> missing;
    EXPECT_EQ(WalkModal(dialog, [&] { return static_cast<int>(dialog.DoModal()); }, VK_ESCAPE, &missing), IDCANCEL);
    EXPECT_EQ(missing, std::vector<std::string> {});
}

TEST_F(KeyboardWalkTest, ModelessToolsTabRoundAndEscapeCloses)
{
    CTapeLayoutDlg* tape = app->GetSetupManager()->StartTapeLayout();
    tape->Show();
    WalkModeless(tape, "tape layout");
    app->GetAreaCalcDlg()->ShowModeless(1);
    WalkModeless(app->GetAreaCalcDlg(), "area");
}

TEST_F(KeyboardWalkTest, StationSetupAndPointStakingTabRoundAndEscapeCloses)
{
    app->SetInstrumentType(3);
    CT2Instrument* instrument = app->GetInstrument();
    ASSERT_EQ(instrument->SelectModel(T2ModelTable()[0].code, 0), 1);
    ASSERT_EQ(instrument->Connect(), 1);
    app->GetSetupManager()->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    COrientSetupDlg* setup = app->GetSetupManager()->GetOrientSetupDlg();
    ASSERT_NE(setup, nullptr);
    WalkModeless(setup, "station setup");

    CStkPntDlg staking;
    staking.ShowModeless(1);
    WalkModeless(&staking, "point staking");
    staking.CloseModeless();
    instrument->Disconnect();
}

} // namespace kw_keyboard_walk_test
using namespace kw_keyboard_walk_test;
