// The settings, calculators, observation inputs and tools of the running
// program typed by keys alone: Enter goes from box to box in the tab order
// and stores nothing before the last box; Escape stores nothing; the Key
// Pad's OK writes into the box it was opened for and moves on; a tool bar
// without a store button of its own goes from box to box too.
#include "ui/tests/EnterWalkDriving.h"
#include "KeyPadDriving.h"
#include "ProjectFixture.h"

#include "cogotools/CTriangleDlg.h"
#include "coordsys/CCoordSysConverter.h"
#include "coordsys/CCoordSysSettingsDlg.h"
#include "coordsys/CGeodeticCalcDlg.h"
#include "coordsys/CLTParamDlg.h"
#include "exchange/CImportCoordsDlg.h"
#include "foundation/cogo_job.h"
#include "gnss/CGnssController.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgManualShot.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CDlgShootBm.h"
#include "measure/CResectionToolbar.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "records/CRawFile.h"
#include "shell/MainFrame.h"
#include "shell/OptionsDlg.h"
#include "ui/SettingsTree.h"
#include "ui/SettingsTreeItem.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Inside the walk helpers' namespace, so that their names are found
// before any of the same name elsewhere in the test program.
namespace kw_enter_walk::kw_keys_in_settings_and_tools_test {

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

    // The project on a coordinate system (UTM zone 33 on WGS84), from the
    // dictionary the build makes beside the program; the Geodetic
    // Calculator converts between geographic WGS84 and that zone.
    void UseCoordinateSystem()
    {
        const std::string mapping = appFolder + "/mapping";
        std::filesystem::create_directories(mapping);
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/Coordsys", mapping + "/Coordsys");
        std::filesystem::create_symlink(std::string(KW_MAPPING_DIR) + "/egm96_15.gtx", mapping + "/egm96_15.gtx");
        CCoordSysConverter* converter = app->GetGnssController()->GetConverter();
        ASSERT_EQ(converter->Open("Test"), 1);
        ASSERT_EQ(converter->SetSystems("UTM84-33N", "Ellipsoidal"), 1) << converter->GetLastMessage().c_str();
        app->SetGeoCalcHorz1("LL84");
        app->SetGeoCalcVert1("Ellipsoidal");
        app->SetGeoCalcHorz2("UTM84-33N");
        app->SetGeoCalcVert2("Ellipsoidal");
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
        { "Import Coordinates",
            [](const auto& walk) {
                CImportCoordsDlg d(nullptr);
                walk(&d, [&] { return static_cast<int>(d.DoModal()); });
            } },
        { "Geodetic Calculator",
            [](const auto& walk) {
                CGeodeticCalcDlg d(nullptr);
                walk(&d, [&] { return static_cast<int>(d.DoModal()); });
            } },
        { "Coordinate System Settings",
            [](const auto& walk) {
                CCoordSysSettingsDlg d;
                walk(&d, [&] { return d.RunModal(0); });
            } },
    };
    UseCoordinateSystem();
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const int before = Points();
        const std::string raw = Raw();
        const auto files = Snapshot(data);
        auto stored = [&] { return Points() != before || Raw() != raw || Snapshot(data) != files; };
        ModalWalk result;
        form.open([&](CWnd* dialog, std::function<int()> run) { result = WalkModalByEnter(dialog, run, stored); });
        // Walked only when the form opened with a box (a form that needs
        // an instrument says so and closes).
        EXPECT_TRUE(result.walked) << form.name << " closed before it could be typed into (" << result.answer << ")";
        if (result.walked && result.walk.faults != std::vector<std::string> { "no box" })
            ExpectWalked(form.name, result.walk);
        EXPECT_FALSE(result.keptOpen) << form.name << ": Escape left it open in " << result.focusAfterEnd;
        EXPECT_EQ(result.answer, IDCANCEL) << form.name;
        EXPECT_EQ(Points(), before) << form.name;
        EXPECT_EQ(Raw(), raw) << form.name;
        EXPECT_EQ(Snapshot(data), files) << form.name;
    }
}

// The Options trees (every category, and Staking, Roading and Point Labels
// alone), opened out: Enter from the first value goes row by row through
// every value the tree shows, in order, storing nothing; Escape then closes
// the open row and a second Escape the dialog, the settings as they were.
TEST_P(KeysInSettingsAndToolsTest, EnterWalksTheOptionsTreesRowByRowAndEscapeStoresNothing)
{
    for (int mode :
        { COptionsDlg::ModeAll, COptionsDlg::ModeStaking, COptionsDlg::ModeRoading, COptionsDlg::ModePointLabels }) {
        SCOPED_TRACE(mode);
        const auto settings = Snapshot(appFolder);
        const auto files = Snapshot(data);
        COptionsDlg options;
        std::vector<std::string> expected;
        std::vector<std::string> visited;
        bool storedOnTheWay = false;
        UiQueueIdleAction([&] {
            CSettingsTree& tree = options.GetTree();
            tree.ExpandAll();
            tree.Repaint();
            UiPumpUntilIdle();
            auto name = [](CSettingsTreeItem* item) {
                return item != nullptr ? std::string(item->GetLabel()) : std::string("(none)");
            };
            std::vector<CSettingsTreeItem*> rows;
            for (CSettingsTreeItem* row = tree.GetFirstDisplayed(); row != nullptr; row = row->GetNextDisplayed())
                if (!row->IsCategory() && !row->IsReadOnly())
                    rows.push_back(row);
            ASSERT_FALSE(rows.empty());
            for (size_t i = 1; i < rows.size(); ++i)
                expected.push_back(name(rows[i]));
            tree.GetListWindow().SetFocus();
            tree.FocusItem(rows.front());
            UiKeyPress(VK_RETURN); // opens the first row
            UiPumpUntilIdle();
            for (size_t i = 1; i < rows.size(); ++i) {
                UiKeyPress(VK_RETURN);
                UiPumpUntilIdle();
                storedOnTheWay = storedOnTheWay || Snapshot(appFolder) != settings || Snapshot(data) != files;
                visited.push_back(name(tree.GetFocusedItem()));
                if (tree.GetFocusedItem() != rows[i] || !::IsChild(options.GetSafeHwnd(), ::GetFocus()))
                    break;
            }
            UiKeyPress(VK_ESCAPE);
            UiPumpUntilIdle();
            UiKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(options.RunModal(mode), IDCANCEL);
        EXPECT_EQ(visited, expected) << "visited:\n" << Joined(visited) << "expected:\n" << Joined(expected);
        EXPECT_FALSE(storedOnTheWay);
        EXPECT_EQ(Snapshot(appFolder), settings);
        EXPECT_EQ(Snapshot(data), files);
    }
}

// The local transformation's nine parameters, a table: Enter goes from
// value to value down the table without changing one; Escape then closes
// the window with the parameters as they were.
TEST_P(KeysInSettingsAndToolsTest, EnterWalksTheLocalTransformationTableAndEscapeKeepsIt)
{
    UseCoordinateSystem();
    const LTParameters before = app->GetJobSettings()->localization;
    const std::string raw = Raw();
    auto unchanged = [&] {
        const LTParameters& now = app->GetJobSettings()->localization;
        return std::memcmp(&now, &before, sizeof now) == 0 && Raw() == raw;
    };
    CLTParamDlg* transformation = app->GetLTParamDlg();
    transformation->ShowModeless(1);
    transformation->Refresh();
    UiPumpUntilIdle();
    ASSERT_TRUE(transformation->IsWindowVisible());
    transformation->SetActiveWindow();
    const EnterWalk walk = WalkGridByEnter(transformation->GetGrid(), [&] { return !unchanged(); });
    ExpectWalked("Local Transformation", walk);
    EXPECT_EQ(walk.visited.size(), 8u); // the nine values, from the first
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
    EXPECT_FALSE(transformation->IsWindowVisible());
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(transformation->IsChanged(), 0);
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

// The Key Pad's OK moves on as Enter does: in Store Point from the
// description past its List button to the first coordinate, marked for
// typing over, with nothing stored.
TEST_P(KeysInSettingsAndToolsTest, KeyPadOkMovesOnPastTheButtonBesideItsBox)
{
    app->SetSipType(1);
    const int before = Points();
    CDlgEditPnts dialog(nullptr);
    cogo_point_rec record;
    cogo_point_init(&record);
    std::string description;
    HWND focusAfter = nullptr;
    HWND firstCoordinate = nullptr;
    IdleScript script;
    UiQueueIdleAction([&] {
        dialog.GetDlgItem(CDlgEditPnts::IdCode)->SetFocus();
        UiPumpUntilIdle();
        script.Run(KeyPadEntry("CP"));
        // The caption's key pad zone, as a stylus opens it.
        CRect client;
        dialog.GetClientRect(&client);
        UiClick(dialog.GetSafeHwnd(), client.right - 17 * 3 + 8, 10);
        UiPumpUntilIdle();
        char text[64] = {};
        ::GetWindowText(dialog.GetDlgItem(CDlgEditPnts::IdCode)->GetSafeHwnd(), text, sizeof text);
        description = text;
        focusAfter = ChildOf(dialog.GetSafeHwnd(), ::GetFocus());
        firstCoordinate = dialog.GetDlgItem(CDlgEditPnts::IdAxis1)->GetSafeHwnd();
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    dialog.StorePoint(&record, 4, nullptr, nullptr, CString());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(description, "CP");
    EXPECT_EQ(focusAfter, firstCoordinate) << (focusAfter != nullptr ? Describe(focusAfter) : "no focus");
    EXPECT_EQ(Points(), before);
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

} // namespace kw_enter_walk::kw_keys_in_settings_and_tools_test
using namespace kw_enter_walk::kw_keys_in_settings_and_tools_test;
