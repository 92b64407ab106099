// The program's forms driven by keys alone, as a crew types down them: in
// every dialog and tool bar that takes typed values Enter moves from box to
// box in the tab order and stores nothing before the last box (only a
// focused button is pressed by it); Escape stores nothing; and every question
// whose answer replaces, deletes or exits opens on the answer that keeps
// things as they are.
#include "ui/tests/EnterWalkDriving.h"
#include "ProjectFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "exchange/CExportCoordsDlg.h"
#include "foundation/cogo_point.h"
#include "mapview/CSelectLineToolbar.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/MenuMain.h"
#include "shell/UnitSettingsDlg.h"
#include "stakeout/CElevStakeDlg.h"
#include "stakeout/CTapeLayoutDlg.h"
#include "ui/XGToolbar.h"

#include <optional>
#include <sstream>
#include <strings.h>

// Inside the walk helpers' namespace, so that their names are found
// before any of the same name elsewhere in the test program.
namespace kw_enter_walk::kw_keys_in_forms_test {

class KeysInFormsTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        StartProgramWithProject("-desktop");
        points = app->GetPointDatabase();
    }
    int Points() const { return points->GetPointCount(); }
    bool SaidDefaultsSaved() const { return BoxTexts().find("Default settings have been saved") != std::string::npos; }

    // A modal form: walked by Enter, then `endKey` pressed; answers the
    // form's answer.
    template <class Run>
    int WalkModal(const char* name, CWnd* form, Run run, const std::function<bool()>& stored, UINT endKey = VK_ESCAPE)
    {
        SCOPED_TRACE(name);
        const ModalWalk result = WalkModalByEnter(form, [&] { return static_cast<int>(run()); }, stored, endKey);
        const EnterWalk& walk = result.walk;
        EXPECT_EQ(walk.faults, std::vector<std::string> {}) << name;
        EXPECT_EQ(walk.visited, walk.expected) << name << "\nvisited:\n" << Joined(walk.visited) << "expected:\n"
                                               << Joined(walk.expected);
        EXPECT_GE(walk.boxes, 1) << name;
        lastEscapeKeptOpen = result.keptOpen;
        escapeFocus = result.focusAfterEnd;
        ++walked;
        return result.answer;
    }

    CPointDatabase* points = nullptr;
    bool lastEscapeKeptOpen = false;
    std::string escapeFocus;
    int walked = 0;
};

// Every modal form that takes typed values: Enter visits every box in the
// tab order without storing, Escape then leaves with nothing stored.
TEST_F(KeysInFormsTest, EnterWalksEveryBoxOfEveryFormAndEscapeStoresNothing)
{
    {
        const int before = Points();
        CDlgEditPnts dialog(nullptr);
        cogo_point_rec record;
        cogo_point_init(&record);
        const int answer = WalkModal(
            "Store Point", &dialog, [&] { return dialog.StorePoint(&record, 4, nullptr, nullptr, CString()); },
            [&] { return Points() != before; });
        EXPECT_NE(answer, IDOK);
        EXPECT_EQ(Points(), before);
    }
    {
        CElevStakeDlg dialog(nullptr);
        const int answer = WalkModal(
            "Elevation staking", &dialog, [&] { return static_cast<int>(dialog.DoModal()); }, {});
        EXPECT_EQ(answer, IDCANCEL);
    }
    {
        // The new project's Unit Settings: button 2 saves the defaults, so
        // Escape does nothing there.
        CUnitSettingsDlg dialog;
        WalkModal("Unit Settings (new project)", &dialog, [&] { return dialog.RunModal(1); },
            [&] { return SaidDefaultsSaved(); });
        EXPECT_TRUE(lastEscapeKeptOpen);
        EXPECT_FALSE(SaidDefaultsSaved());
    }
    {
        // Export Coordinates: a box and three lists before its OK, which
        // asks for the file; nothing is written before it.
        const auto before = Snapshot(data);
        CExportCoordsDlg dialog(nullptr);
        const int answer = WalkModal(
            "Export Coordinates", &dialog, [&] { return static_cast<int>(dialog.DoModal()); },
            [&] { return Snapshot(data) != before; });
        EXPECT_FALSE(lastEscapeKeptOpen) << escapeFocus;
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(Snapshot(data), before);
    }
    EXPECT_EQ(walked, 4);
}

// Every tool bar that takes typed values, opened as the program opens it:
// Enter from the first box visits every box in the tab order and lands on
// the bar's Enter button (the stake bar's store button among them) or stays
// in the last box, storing nothing (no point, no raw record); Escape then
// stores nothing either.
TEST_F(KeysInFormsTest, EnterWalksEveryToolBarsBoxesAndEscapeStoresNothing)
{
    CMainFrame* f = app->GetMainFrame();
    ASSERT_NE(f, nullptr);
    struct Tool {
        const char* name;
        std::function<void(int)> show;
        int mode;
    };
    const Tool tools[] = {
        { "coding bar", [f](int o) { f->ShowTopoToolbar(o); }, 3 },
        { "stake bar", [f](int o) { f->ShowStakeBar(o, nullptr, nullptr, 0, 0, 0.0, 0.0); }, 7 },
        { "traverse / intersection (COGO)", [f](int o) { f->ShowTraverseToolbar(o); }, 8 },
        { "Stake Line's Define Points",
            [f](int o) {
                f->ShowSelectLineToolbar(o, nullptr);
                if (o != 0) {
                    CSelectLineToolbar* bar = f->GetSelectLineToolbar();
                    bar->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
                    bar->OnModeChange();
                }
            },
            10 },
        { "offset intersection (COGO)", [f](int o) { f->ShowOffsetIntersectToolbar(o); }, 11 },
        { "Station/Offset", [f](int o) { f->ShowStationOffsetToolbar(o, nullptr, 0); }, 12 },
        { "invert (staking)", [f](int o) { f->ShowInvertTool(o); }, 14 },
        { "drawing (COGO)", [f](int o) { f->ShowDrawToolbar(o, nullptr, nullptr); }, 16 },
        { "pattern (COGO)", [f](int o) { f->ShowPatternToolbar(o, CString()); }, 17 },
        { "inverse (COGO)", [f](int o) { f->ShowInverseToolbar(o, nullptr, nullptr, 0); }, 18 },
        { "area", [f](int o) { f->ShowAreaToolbar(o); }, 23 },
        { "baseline offset (COGO)", [f](int o) { f->ShowBaselineToolbar(o); }, 24 },
        { "resection", [f](int o) { f->ShowResectionToolbar(o); }, 26 },
    };
    const CString rawPath = app->GetRawFile()->GetPath();
    const std::string rawBefore = Read(static_cast<const char*>(rawPath));
    const int pointsBefore = Points();
    const auto stored = [&] {
        return Points() != pointsBefore || Read(static_cast<const char*>(rawPath)) != rawBefore;
    };
    int barsWalked = 0;
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        tool.show(1);
        UiPumpUntilIdle();
        ASSERT_EQ(f->GetToolbarMode(), tool.mode);
        auto* bar = dynamic_cast<CXGToolbar*>(f->GetBar(CMainFrame::GetModeBars(tool.mode).bar));
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->IsWindowVisible());
        const HWND own = bar->m_defaultControl != nullptr ? bar->m_defaultControl->GetSafeHwnd() : nullptr;
        const EnterWalk walk = WalkByEnter(bar->GetSafeHwnd(), stored, own);
        EXPECT_EQ(walk.faults, std::vector<std::string> {});
        EXPECT_EQ(walk.visited, walk.expected) << "visited:\n" << Joined(walk.visited) << "expected:\n"
                                               << Joined(walk.expected);
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        EXPECT_FALSE(stored()) << "stored by Escape";
        tool.show(0);
        UiPumpUntilIdle();
        f->SetToolbarMode(3);
        f->ApplyToolbarMode();
        UiPumpUntilIdle();
        ++barsWalked;
    }
    EXPECT_EQ(barsWalked, static_cast<int>(std::size(tools)));
}

// The modeless tools: Enter walks their boxes, Escape hides them.
TEST_F(KeysInFormsTest, ModelessToolsWalkByEnterAndEscapeCloses)
{
    struct Tool {
        const char* name;
        CXGDialog* dialog;
    };
    CTapeLayoutDlg* tape = app->GetSetupManager()->StartTapeLayout();
    tape->Show();
    app->GetAreaCalcDlg()->ShowModeless(1);
    // The page whose boxes take the wanted area and direction.
    app->GetAreaCalcDlg()->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdPageDetermine, BN_CLICKED), 0);
    const int before = Points();
    for (const Tool& tool : { Tool { "tape layout", tape }, Tool { "area", app->GetAreaCalcDlg() } }) {
        SCOPED_TRACE(tool.name);
        tool.dialog->ShowModeless(1);
        UiPumpUntilIdle();
        tool.dialog->SetActiveWindow();
        const EnterWalk walk = WalkByEnter(tool.dialog->GetSafeHwnd(), [&] { return Points() != before; });
        EXPECT_EQ(walk.faults, std::vector<std::string> {});
        EXPECT_EQ(walk.visited, walk.expected) << Joined(walk.visited) << "expected:\n" << Joined(walk.expected);
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        EXPECT_FALSE(tool.dialog->IsWindowVisible());
    }
    EXPECT_EQ(Points(), before);
}

// The two Enters: Enter in Easting goes on to Elevation (nothing
// stored), and on "already exists" Enter keeps the stored control point.
TEST_F(KeysInFormsTest, TwoEntersNeverReplaceAStoredPoint)
{
    cogo_point_rec control;
    cogo_point_init(&control);
    std::snprintf(control.id, sizeof control.id, "1");
    std::snprintf(control.code, sizeof control.code, "CP");
    control.east = 5000.0;
    control.north = 3000.0;
    control.elevation = 100.0;
    ASSERT_EQ(points->StorePoint(&control, 1, 1, cogo_role_measured(), 12, 0, 1, 0, 0, 1), 1);
    const int before = Points();

    // The real box, not a script: the keys must meet the box as drawn.
    MessageBoxHandler script = SetMessageBoxHandler(nullptr);
    MessageBoxHandler presenter = SetMessageBoxPresenter(nullptr);
    InstallMessageDlgPresenter();
    CDlgEditPnts dialog(nullptr);
    cogo_point_rec record;
    cogo_point_init(&record);
    std::vector<std::string> focusAfterEnter;
    bool questionSeen = false;
    std::string focusedAnswer;
    UiQueueIdleAction([&] {
        CWnd* id = dialog.GetDlgItem(CDlgEditPnts::IdPointId);
        ASSERT_NE(id, nullptr);
        id->SetFocus();
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        UiTypeText("1");
        // Through every box by Enter, typing a value where one is asked.
        for (int i = 0; i < 12 && ::IsWindow(dialog.GetSafeHwnd()) && !IsPushButton(::GetFocus()); ++i) {
            if (HasClass(::GetFocus(), "Edit") && ::GetDlgCtrlID(::GetFocus()) != CDlgEditPnts::IdPointId) {
                ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
                UiTypeText("7");
            }
            UiKeyPress(VK_RETURN);
            UiPumpUntilIdle();
            focusAfterEnter.push_back(Describe(ChildOf(dialog.GetSafeHwnd(), ::GetFocus())));
        }
        EXPECT_EQ(Points(), before) << "stored before the last box";
        // Enter on the focused OK asks about the existing ID; Enter there
        // answers with the focused (keeping) button.
        UiQueueIdleAction([&] {
            CWnd* question = CWnd::GetActiveWindow();
            questionSeen = question != nullptr && question != &dialog;
            if (CWnd* focus = CWnd::GetFocus()) {
                CString text;
                focus->GetWindowText(text);
                focusedAnswer = static_cast<const char*>(text);
            }
            UiKeyPress(VK_RETURN);
            UiQueueIdleAction([&] { UiKeyPress(VK_ESCAPE); });
        });
        UiKeyPress(VK_RETURN);
    });
    dialog.StorePoint(&record, 4, nullptr, nullptr, CString());
    SetMessageBoxHandler(std::move(script));
    SetMessageBoxPresenter(std::move(presenter));
    EXPECT_TRUE(questionSeen);
    EXPECT_NE(focusedAnswer, "Overwrite Existing Pnt");
    EXPECT_EQ(Points(), before);
    CCgPoint* kept = points->FindPoint("1");
    ASSERT_NE(kept, nullptr);
    cogo_point_rec now;
    kept->ToCogoPoint(&now);
    EXPECT_DOUBLE_EQ(now.east, 5000.0);
    EXPECT_DOUBLE_EQ(now.north, 3000.0);
    EXPECT_DOUBLE_EQ(now.elevation, 100.0);
    EXPECT_STREQ(now.code, "CP");
    EXPECT_GE(focusAfterEnter.size(), 3u) << Joined(focusAfterEnter);
}

// Questions whose yes replaces, deletes or exits open on their keeping
// answer: the box is asked with the second button as its default.
TEST_F(KeysInFormsTest, QuestionsThatLoseSomethingOpenOnTheKeepingAnswer)
{
    MessageBoxRecorder no(IDNO);
    struct Question {
        const char* name;
        std::function<void()> ask;
    };
    const Question questions[] = {
        { "exit", [&] { app->GetMainMenu()->ConfirmExit(); } },
        { "remove the defined area",
            [&] {
                CAreaCalcDlg* area = app->GetAreaCalcDlg();
                area->ShowModeless(1);
                cogo_point_rec corner;
                cogo_point_init(&corner);
                area->AddSelection(&corner, nullptr, nullptr, 0);
                area->SendMessage(WM_COMMAND, IDOK, 0);
            } },
        { "delete the point stored last",
            [&] {
                cogo_point_rec point;
                cogo_point_init(&point);
                std::snprintf(point.id, sizeof point.id, "77");
                point.east = 1.0;
                point.north = 2.0;
                ASSERT_EQ(points->StorePoint(&point, 1, 1, cogo_role_measured(), 12, 0, 1, 0, 0, 1), 1);
                points->PushUndo("77");
                points->UndoLastPoint();
                EXPECT_NE(points->FindPoint("77"), nullptr);
            } },
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.name);
        const size_t before = no.boxes.size();
        q.ask();
        UiPumpUntilIdle();
        ASSERT_GT(no.boxes.size(), before);
        const UINT style = no.boxes[before].style;
        EXPECT_EQ(style & 0x0F, static_cast<UINT>(MB_YESNO));
        EXPECT_NE(style & MB_DEFBUTTON2, 0u) << std::string(no.boxes[before].text);
    }
    EXPECT_EQ(app->IsProjectOpen(), 1);
}

} // namespace kw_enter_walk::kw_keys_in_forms_test
using namespace kw_enter_walk::kw_keys_in_forms_test;
