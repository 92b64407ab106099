// Every tool that stores, moves or divides points stores its whole action
// or nothing of it: when the disk is full for the action's raw records, the
// points it stored are taken back, the points it moved go back to where
// they were, the figures it made are gone, the next point ID is as before,
// and one message says why. Each tool is driven as the crew drives it; the
// raw write fails once, then the disk has room again and the same action
// works, and every point the tools changed comes back from a rebuild of
// the raw file as the project holds it.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "cogotools/CPatternToolbar.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CFigureDatabase.h"
#include "records/CLinePartitionToolbar.h"
#include "shell/MessageDlg.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace kw_tool_stores_all_or_nothing_test {

// A point as the project holds it: east, north, elevation, role, code.
using Held = std::tuple<double, double, double, int, std::string>;
using Table = std::map<std::string, Held>;

class ToolStoresAllOrNothingTest;

struct ToolCase {
    const char* name;
    // Sets the project and the tool up for the action.
    std::function<void(ToolStoresAllOrNothingTest&)> prepare;
    // The crew's action that stores (or moves) points.
    std::function<void(ToolStoresAllOrNothingTest&)> act;
};

class ToolStoresAllOrNothingTest : public CogoToolsFixture, public ::testing::WithParamInterface<ToolCase> {
public:
    Table Points() const
    {
        Table table;
        for (int i = 0; i < points->GetPointCount(); ++i) {
            const CCgPoint* point = points->GetPointAt(i);
            if (point == nullptr)
                continue;
            table[std::string(point->GetName())]
                = Held(point->GetX(), point->GetY(), cogo_is_valid(point->GetZ()) ? point->GetZ() : 0.0,
                    point->GetRole(), std::string(point->GetCode()));
        }
        return table;
    }

    // Clicks a tool's button as the crew does, after the idle update.
    static void Click(CWnd& owner, UINT id)
    {
        UiPumpUntilIdle();
        CWnd* button = owner.GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        owner.SendMessage(
            WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
        UiPumpUntilIdle();
    }

    // ---- the tools -------------------------------------------------------------------------

    CPatternToolbar* Pattern()
    {
        return static_cast<CPatternToolbar*>(Frame()->GetBar(CMainFrame::BarPattern));
    }
    void PreparePattern()
    {
        Point("P", 100, 200, 55.5);
        {
            std::ofstream out(PathOf("two.pattern"), std::ios::binary | std::ios::trunc);
            out << "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n0.000,-1.000\r\n";
        }
        Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
        UiPumpUntilIdle();
        Type(Pattern()->GetInsertBox(), "P");
        Leave(Pattern()->GetInsertButton());
        ASSERT_NE(Pattern()->GetInsertPoint(), nullptr);
    }
    void InsertPattern()
    {
        UiPumpUntilIdle();
        ASSERT_TRUE(Pattern()->GetInsertButton().IsWindowEnabled());
        UiClickCenter(Pattern()->GetInsertButton().GetSafeHwnd());
        UiPumpUntilIdle();
    }

    CDrawToolbar* Draw() { return Frame()->GetDrawToolbar(); }
    void PrepareDraw(int mode)
    {
        // The start point as the project has it: in the raw file too.
        Point("S", 1000, 1000, 50, "FENCE");
        ASSERT_EQ(app->GetRawFile()->WriteStorePointFromCgPoint(points->FindPoint("S")), 1);
        Frame()->ShowDrawToolbar(1, "S", nullptr);
        UiPumpUntilIdle();
        Draw()->SetDrawMode(mode);
        Draw()->SetRadius(10);
        Draw()->Refresh();
        Type(Draw()->GetDistanceBox(), "10");
        Type(Draw()->GetDirectionBox(), "90");
        Leave(Draw()->GetModeList());
    }
    // Store+ answers the store page with the ID it offers.
    void DrawStorePlus()
    {
        UiPumpUntilIdle();
        CWnd* button = Draw()->GetDlgItem(CDrawToolbar::IDC_STORE_PLUS);
        ASSERT_TRUE(button->IsWindowEnabled());
        UiQueueIdleAction([] {
            CWnd* dialog = CWnd::GetActiveWindow();
            ASSERT_NE(dialog, nullptr);
            dialog->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Draw()->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_STORE_PLUS, BN_CLICKED),
            reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
        UiPumpUntilIdle();
    }

    CStationOffsetToolbar* StationOffset() { return Frame()->GetStationOffsetToolbar(); }
    void PrepareOffsetLines()
    {
        using B = CStationOffsetToolbar;
        FigureRecord* line = Build({ { Point("1", 0, 0), LineCommandStraight },
            { Point("2", 50, 0), LineCommandStraight }, { Point("3", 100, 0), LineCommandStraight } });
        Frame()->ShowStationOffsetToolbar(1, line);
        UiPumpUntilIdle();
        CValueCombo& list = StationOffset()->GetModeList();
        list.SelectValue(B::ModeLine, 1);
        StationOffset()->SendMessage(
            WM_COMMAND, MAKEWPARAM(B::IdMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
        Type(StationOffset()->GetBox(B::IdOffset), "5");
        Leave(StationOffset()->GetModeList());
        Click(*StationOffset(), B::IdBoth);
        ASSERT_EQ(StationOffset()->IsSolutionValid(), 1);
    }

    CRotateTranslateScaleDlg* Rts() { return app->GetRotateTranslateScaleDlg(); }
    void PrepareRts()
    {
        for (int i = 1; i <= 5; ++i)
            Point(std::to_string(i).c_str(), 10.0 * i, 0, 5);
        Rts()->Begin(nullptr);
        Rts()->ShowModeless(1);
        UiPumpUntilIdle();
        Type(Rts()->GetBox(CRotateTranslateScaleDlg::IdAxis1), "5"); // east 5
        Leave(Rts()->GetBox(CRotateTranslateScaleDlg::IdScaleFactor));
    }
    void AdjustRange()
    {
        if (!Rts()->IsWindowVisible())
            Rts()->ShowModeless(1);
        UiPumpUntilIdle();
        UiQueueIdleAction([] {
            auto* ask = ActiveDialog<CMessageDlg>();
            ASSERT_NE(ask, nullptr);
            ask->SetDlgItemText(CMessageDlg::IDC_TEXT, "1-5");
            ask->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Rts()->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }

    CLinePartitionToolbar* Partition() { return Frame()->GetLinePartitionToolbar(); }
    void PreparePartition()
    {
        Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 30, 0), LineCommandStraight },
                  { Point("3", 30, 10), LineCommandStraight } },
            curb);
    }
    // Each partition rebuilds the line as a new figure: the next one
    // divides the newest figure's first segment in three.
    void PartitionNewest()
    {
        FigureRecord* newest = nullptr;
        for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
            if (newest == nullptr || figure->number > newest->number)
                newest = figure;
        ASSERT_NE(newest, nullptr);
        Frame()->ShowLinePartitionToolbar(1, newest->first_node);
        UiPumpUntilIdle();
        Partition()->GetValueBox().SetWindowText("3");
        UiPumpUntilIdle();
        Click(*Partition(), CLinePartitionToolbar::IDC_PARTITION);
    }
};

const ToolCase kToolCases[] = {
    { "PatternInsert", [](ToolStoresAllOrNothingTest& t) { t.PreparePattern(); },
        [](ToolStoresAllOrNothingTest& t) { t.InsertPattern(); } },
    { "DrawLineStore", [](ToolStoresAllOrNothingTest& t) { t.PrepareDraw(CDrawToolbar::ModeLine); },
        [](ToolStoresAllOrNothingTest& t) { t.Click(*t.Draw(), CDrawToolbar::IDC_STORE); } },
    // An arc's step stores its centre and its end together.
    { "DrawArcStore", [](ToolStoresAllOrNothingTest& t) { t.PrepareDraw(CDrawToolbar::ModeArc); },
        [](ToolStoresAllOrNothingTest& t) { t.Click(*t.Draw(), CDrawToolbar::IDC_STORE); } },
    { "DrawLineStorePlus", [](ToolStoresAllOrNothingTest& t) { t.PrepareDraw(CDrawToolbar::ModeLine); },
        [](ToolStoresAllOrNothingTest& t) { t.DrawStorePlus(); } },
    { "OffsetLinesSave", [](ToolStoresAllOrNothingTest& t) { t.PrepareOffsetLines(); },
        [](ToolStoresAllOrNothingTest& t) { t.Click(*t.StationOffset(), CStationOffsetToolbar::IdSave); } },
    { "RotateTranslateScale", [](ToolStoresAllOrNothingTest& t) { t.PrepareRts(); },
        [](ToolStoresAllOrNothingTest& t) { t.AdjustRange(); } },
    { "LinePartition", [](ToolStoresAllOrNothingTest& t) { t.PreparePartition(); },
        [](ToolStoresAllOrNothingTest& t) { t.PartitionNewest(); } },
};

TEST_P(ToolStoresAllOrNothingTest, ARefusedRawWriteTakesTheWholeActionBackAndTheNextOneWorks)
{
    const ToolCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
    const Table prepared = Points();

    // An action the crew is told is kept.
    ASSERT_NO_FATAL_FAILURE(c.act(*this));
    const Table kept = Points();
    ASSERT_NE(kept, prepared) << "the action changed nothing";
    const std::string keptRaw = ReadAll(PathOf("JOB.raw"));
    const std::string keptId = CurrentPointId();
    const int keptFigures = figures->GetFigureCount();

    // The disk is full for the next action's raw records.
    boxes.clear();
    {
        FullDiskOnWrite full(1, "JOB.raw");
        ASSERT_NO_FATAL_FAILURE(c.act(*this));
        ASSERT_TRUE(full.Fired()) << "the action wrote no raw record";
    }
    EXPECT_EQ(Points(), kept) << "the refused action left points in the table";
    EXPECT_EQ(ReadAll(PathOf("JOB.raw")), keptRaw);
    EXPECT_EQ(CurrentPointId(), keptId);
    EXPECT_EQ(figures->GetFigureCount(), keptFigures);
    // One message for the action (the tool's questions aside).
    std::vector<std::string> told;
    for (const std::string& box : boxes)
        if (box.empty() || box.back() != '?')
            told.push_back(box);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(told[0].find("could not be written: No space left on device."), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("The project is as it was before the store"), std::string::npos) << told[0];

    // The disk has room again: the same action works.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(c.act(*this));
    const Table now = Points();
    EXPECT_NE(now, kept);
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("could not be written"), std::string::npos) << box;

    // Every point the tool stored or moved is in the raw file as the
    // project holds it.
    std::vector<std::string> changed;
    for (const auto& [id, held] : now) {
        const auto before = prepared.find(id);
        if (before == prepared.end() || before->second != held)
            changed.push_back(id);
    }
    ASSERT_FALSE(changed.empty());
    ExpectRebuildGives(changed);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolStoresAllOrNothingTest, ::testing::ValuesIn(kToolCases),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

} // namespace kw_tool_stores_all_or_nothing_test
