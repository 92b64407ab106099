// The settings, calculators, observation inputs and tools of the running
// program typed by keys alone: Enter goes from box to box in the tab order
// and stores nothing before the last box; Escape stores nothing; the Key
// Pad's OK writes into the box it was opened for and moves on; a tool bar
// without a store button of its own goes from box to box too.
#include "EnterWalkDriving.h"
#include "KeyPadDriving.h"
#include "ProjectFixture.h"

#include "cogotools/CTriangleDlg.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgManualShot.h"
#include "measure/CDlgShootBm.h"
#include "measure/CResectionToolbar.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"

#include <fstream>
#include <iterator>

namespace kw_keys_in_settings_and_tools_test {

using kw_enter_walk::ChildOf;
using kw_enter_walk::Describe;
using kw_enter_walk::EnterWalk;
using kw_enter_walk::HasClass;
using kw_enter_walk::IsBox;
using kw_enter_walk::IsPushButton;
using kw_enter_walk::Joined;
using kw_enter_walk::ModalWalk;
using kw_enter_walk::TakesEnter;
using kw_enter_walk::WalkByEnter;
using kw_enter_walk::WalkModalByEnter;

// On each layout: the desktop, the hand-held's landscape and portrait.
class KeysInSettingsAndToolsTest : public ProjectTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject(GetParam());
        points = app->GetPointDatabase();
        rawPath = std::string(app->GetRawFile()->GetPath());
    }
    int Points() const { return points->GetPointCount(); }
    // What the raw file holds now (a store writes its records there).
    std::string Raw() const
    {
        std::ifstream in(rawPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void ExpectWalked(const char* name, const EnterWalk& walk)
    {
        EXPECT_EQ(walk.faults, std::vector<std::string> {}) << name;
        EXPECT_EQ(walk.visited, walk.expected) << name << "\nvisited:\n" << Joined(walk.visited) << "expected:\n"
                                               << Joined(walk.expected);
        EXPECT_GE(walk.boxes, 1) << name;
    }

    CPointDatabase* points = nullptr;
    std::string rawPath;
};

// Modal forms beyond the point store: each walked by Enter from its first
// box without a point stored or a record written, then left by Escape.
TEST_P(KeysInSettingsAndToolsTest, EnterWalksTheModalFormsAndEscapeStoresNothing)
{
    struct Form {
        const char* name;
        std::function<void(const std::function<void(CWnd*, std::function<int()>)>&)> open;
    };
    const Form forms[] = {
        { "Manual Observation Input",
            [](const auto& walk) {
                CDlgManualShot d(1);
                walk(&d, [&] { return static_cast<int>(d.DoModal()); });
            } },
        { "Distance Offset",
            [](const auto& walk) {
                CDistOffsetDlg d;
                walk(&d, [&] { return static_cast<int>(d.DoModal()); });
            } },
        { "Shoot Benchmark",
            [](const auto& walk) {
                CDlgShootBm d;
                walk(&d, [&] { return static_cast<int>(d.DoModal()); });
            } },
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const int before = Points();
        const std::string raw = Raw();
        auto stored = [&] { return Points() != before || Raw() != raw; };
        ModalWalk result;
        form.open([&](CWnd* dialog, std::function<int()> run) { result = WalkModalByEnter(dialog, run, stored); });
        // Walked only when the form opened with a box (a form that needs
        // an instrument says so and closes).
        EXPECT_TRUE(result.walked) << form.name << " closed before it could be typed into (" << result.answer << ")";
        if (result.walked && result.walk.faults != std::vector<std::string> { "no box" })
            ExpectWalked(form.name, result.walk);
        EXPECT_NE(result.answer, IDOK) << form.name;
        EXPECT_EQ(Points(), before) << form.name;
        EXPECT_EQ(Raw(), raw) << form.name;
    }
}

// The Triangle Calculator, a modeless tool: Enter walks its boxes, Escape
// hides it with nothing stored.
TEST_P(KeysInSettingsAndToolsTest, EnterWalksTheTriangleCalculatorAndEscapeHidesIt)
{
    const int before = Points();
    const std::string raw = Raw();
    CTriangleDlg* triangle = app->GetTriangleDlg();
    triangle->ShowModeless(1);
    UiPumpUntilIdle();
    ASSERT_TRUE(triangle->IsWindowVisible());
    triangle->SetActiveWindow();
    const EnterWalk walk = WalkByEnter(triangle->GetSafeHwnd(), [&] { return Points() != before || Raw() != raw; });
    ExpectWalked("Triangle Calculator", walk);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(triangle->GetSafeHwnd() != nullptr && triangle->IsWindowVisible());
    EXPECT_EQ(Points(), before);
    EXPECT_EQ(Raw(), raw);
}

// The Key Pad opened by its key in a box of the Triangle Calculator: its
// OK writes the typed digits into that box (not the next one) and the
// focus goes on to the next box, as Enter would.
TEST_P(KeysInSettingsAndToolsTest, KeyPadOkWritesIntoItsBoxAndMovesOn)
{
    app->SetSipType(1);
    CTriangleDlg* triangle = app->GetTriangleDlg();
    triangle->ShowModeless(1);
    UiPumpUntilIdle();
    triangle->SetActiveWindow();
    HWND first = nullptr;
    const HWND start = ::GetNextDlgTabItem(triangle->GetSafeHwnd(), nullptr, FALSE);
    for (HWND c = start; c != nullptr;) {
        if (IsBox(c) && HasClass(c, "Edit")) {
            first = c;
            break;
        }
        c = ::GetNextDlgTabItem(triangle->GetSafeHwnd(), c, FALSE);
        if (c == start)
            break;
    }
    ASSERT_NE(first, nullptr);
    // The next tab stop that is no push button.
    HWND next = ::GetNextDlgTabItem(triangle->GetSafeHwnd(), first, FALSE);
    while (next != nullptr && next != first && IsPushButton(next))
        next = ::GetNextDlgTabItem(triangle->GetSafeHwnd(), next, FALSE);
    ASSERT_NE(next, nullptr);
    char nextBefore[64] = {};
    ::GetWindowText(next, nextBefore, sizeof nextBefore);
    ::SetFocus(first);
    UiPumpUntilIdle();
    IdleScript script;
    script.Run(KeyPadEntry("125"));
    // The caption's key pad zone, as a stylus opens it.
    CRect client;
    triangle->GetClientRect(&client);
    UiClick(triangle->GetSafeHwnd(), client.right - 17 * 3 + 8, 10);
    UiPumpUntilIdle();
    EXPECT_TRUE(script.Done());
    char firstText[64] = {}, nextText[64] = {};
    ::GetWindowText(first, firstText, sizeof firstText);
    ::GetWindowText(next, nextText, sizeof nextText);
    EXPECT_NE(std::string(firstText).find("125"), std::string::npos) << firstText;
    EXPECT_STREQ(nextText, nextBefore);
    EXPECT_EQ(ChildOf(triangle->GetSafeHwnd(), ::GetFocus()), next);
    triangle->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    UiPumpUntilIdle();
}

// The resection bar has no store button that Enter presses: Enter in the
// point box moves on to the instrument height box, and nothing is stored.
TEST_P(KeysInSettingsAndToolsTest, EnterInTheResectionBarMovesFromThePointToTheHeight)
{
    cogo_point_rec known;
    cogo_point_init(&known);
    std::snprintf(known.id, sizeof known.id, "1");
    known.north = 5000.0;
    known.east = 1000.0;
    known.elevation = 100.0;
    ASSERT_EQ(points->StorePoint(&known, 1, 1, 7, 0, 0, 1, 0, 0, 1), 1);
    CMainFrame* frame = app->GetMainFrame();
    frame->ShowResectionToolbar(1);
    UiPumpUntilIdle();
    CResectionToolbar* bar = frame->GetResectionToolbar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsWindowVisible());
    const int before = Points();
    UiClickCenter(bar->GetPointBox().GetSafeHwnd());
    UiPumpUntilIdle();
    UiTypeText("1");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(::GetFocus(), bar->GetHeightBox().GetSafeHwnd());
    EXPECT_EQ(bar->GetSelectedPoint(), points->FindPoint("1"));
    UiTypeText("1.5");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(Points(), before);
    EXPECT_TRUE(bar->IsWindowVisible());
    frame->ShowResectionToolbar(0);
    UiPumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysInSettingsAndToolsTest, ::testing::Values("-desktop", "-landscape", "-portrait"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

} // namespace kw_keys_in_settings_and_tools_test
using namespace kw_keys_in_settings_and_tools_test;
