// The area calculations and the area define tool bar driven as the
// surveyor does: figures built from picked points, lines and arcs (joined
// without doubled corners), their areas against closed forms, the hinge and
// parallel searches on a rectangle, the search's bounds, the wanted-area
// unit, and the bar's buttons and icons.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CAreaCalcDlg.h"
#include "cogotools/CAreaDefineToolbar.h"
#include "foundation/cogo_element.h"
#include "mapview/CNDCView.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "records/CFigureDatabase.h"
#include "shell/MainFrame.h"
#include "shell/tests/KeyPadDriving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kw_area_calc_test {

class AreaCalcTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        dlg = app->GetAreaCalcDlg();
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
    }
    CAreaDefineToolbar* Bar() { return static_cast<CAreaDefineToolbar*>(Frame()->GetBar(CMainFrame::BarAreaDefine)); }
    // "Define Area", answering the question about an existing figure.
    void DefineArea(int removeOld = 1)
    {
        answers.push_back(removeOld != 0 ? IDYES : IDNO);
        Click(*dlg, 1);
        answers.clear();
    }
    // A click on an enabled control, as the user's; false when it is disabled.
    // `armed` runs after the idle pump, right before the click (answers to
    // the dialog the click opens).
    static bool Click(CWnd& parent, UINT id, const std::function<void()>& armed = {})
    {
        UiPumpUntilIdle();
        if (armed)
            armed();
        CWnd* control = parent.GetDlgItem(id);
        if (control == nullptr || !control->IsWindowEnabled())
            return false;
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
        UiPumpUntilIdle();
        return true;
    }
    void PickPoint(const char* id) { Bar()->OnNotify(CMainFrame::PickNoticeCode, points->FindPoint(id), 0, 0); }
    void PickSegment(const FigureNode* start)
    {
        Bar()->OnNotify(CMainFrame::PickNoticeCode, const_cast<FigureNode*>(start), 0, 0);
    }
    std::vector<std::string> NodeIds()
    {
        std::vector<std::string> ids;
        for (int i = 0; i < dlg->GetNodeCount(); ++i)
            ids.push_back(dlg->GetNode(i).point.id);
        return ids;
    }
    void CloseBar()
    {
        ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdClose));
    }
    // The rectangle 100 by 50 from (0, 0), corners 1 to 4 anticlockwise.
    void Rectangle()
    {
        Point("1", 0, 0);
        Point("2", 100, 0);
        Point("3", 100, 50);
        Point("4", 0, 50);
        DefineArea();
        for (const char* id : { "1", "2", "3", "4" })
            PickPoint(id);
        CloseBar();
    }
    void Wanted(const char* text, int unit)
    {
        Click(*dlg, CAreaCalcDlg::IdPageDetermine);
        Type(dlg->GetWantedBox(), text);
        Leave(dlg->GetUnitList());
        CValueCombo& list = dlg->GetUnitList();
        list.SelectValue(unit, 1);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdUnit, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }

    CAreaCalcDlg* dlg = nullptr;
};

TEST_F(AreaCalcTest, PointsPickedMakeTheFigureAndItsArea)
{
    Rectangle();
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "1", "2", "3", "4" }));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->IsDefined(), 1);
    EXPECT_NEAR(dlg->GetArea(), 5000.0, 1e-9);
    EXPECT_NEAR(dlg->GetPerimeter(), 300.0, 1e-9);
    EXPECT_EQ(std::string(dlg->GetAreaText(0)).rfind("5000.000", 0), 0u) << dlg->GetAreaText(0);
    EXPECT_EQ(std::string(dlg->GetAreaText(1)).rfind("0.500", 0), 0u) << dlg->GetAreaText(1);
}

// On a hand-held with taps only the key pad is how a point ID reaches the
// point box: its OK adds the point as a typed Enter does, and the box is
// ready for the next one.
TEST_F(AreaCalcTest, KeyPadOkInThePointBoxAddsThePoint)
{
    Point("1", 0, 0);
    Point("2", 100, 0);
    Point("3", 100, 50);
    app->SetSipType(1);
    app->SetExtendedEditMode(3); // a double click runs the box's action
    DefineArea();
    const struct Case {
        const char* typed;
        std::vector<std::string> nodes;
    } cases[] = {
        { "1", { "1" } },
        { "2", { "1", "2" } },
        { "9", { "1", "2" } }, // no such point: nothing added, said, kept to be mended
        { "3", { "1", "2", "3" } },
    };
    for (const Case& c : cases) {
        const size_t said = boxes.size();
        CPointIdEdit& box = Bar()->GetPointBox();
        std::vector<std::function<void()>> steps = { [&box] {
            CRect r;
            box.GetClientRect(&r);
            UiDoubleClick(box.GetSafeHwnd(), r.Width() / 4, r.Height() / 2);
        } };
        AppendSteps(steps, KeyPadEntry(c.typed));
        RunSteps(std::move(steps));
        UiPumpUntilIdle();
        EXPECT_EQ(NodeIds(), c.nodes) << c.typed;
        const bool unknown = std::string(c.typed) == "9";
        EXPECT_EQ(std::string(box.GetWindowTextString()), unknown ? "9" : "") << c.typed;
        EXPECT_EQ(boxes.size(), said + (unknown ? 1u : 0u)) << c.typed;
        EXPECT_EQ(::GetFocus(), box.GetSafeHwnd()) << c.typed;
    }
    UiPumpUntilIdle();
    EXPECT_TRUE(Bar()->GetDlgItem(CAreaDefineToolbar::IdRemove)->IsWindowEnabled());
}

TEST_F(AreaCalcTest, LinesJoinTheFigureWithoutDoubledCorners)
{
    const cogo_point_rec p1 = Point("1", 0, 0), p2 = Point("2", 100, 0), p3 = Point("3", 100, 100),
                         p4 = Point("4", 0, 100);
    FigureRecord* first = Build({ { p1, LineCommandStraight }, { p2, LineCommandStraight } });
    // Drawn from 3 to 2: picked after 1-2, it is taken reversed.
    FigureRecord* reversed = Build({ { p3, LineCommandStraight }, { p2, LineCommandStraight } });
    FigureRecord* onward = Build({ { p3, LineCommandStraight }, { p4, LineCommandStraight } });
    DefineArea();
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdDefine));
    EXPECT_EQ(Bar()->GetSelectionKind(), CAreaDefineToolbar::SelectLines);
    PickSegment(first->first_node);
    PickSegment(reversed->first_node);
    PickSegment(onward->first_node);
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "1", "2", "3", "4" }));
    // A segment with no end node adds nothing.
    PickSegment(onward->first_node->next);
    EXPECT_EQ(dlg->GetNodeCount(), 4);
    CloseBar();
    EXPECT_NEAR(dlg->GetArea(), 10000.0, 1e-9);
}

TEST_F(AreaCalcTest, AreasWithArcsAgreeWithTheirSegments)
{
    const double r2 = 50.0 * 50.0 + 20.0 * 20.0, r = std::sqrt(r2);
    const double theta = 2.0 * std::atan2(50.0, 20.0); // the chord's angle at the centre
    struct Case {
        int kind;
        double area, perimeter;
    } cases[] = {
        // Short way: the segment above the chord and the triangle below it.
        { AreaNode::CentreShort, r2 / 2 * (theta - std::sin(theta)), r * theta + 100.0 },
        // Long way: the circle less that segment.
        { AreaNode::CentreLong, M_PI * r2 - r2 / 2 * (theta - std::sin(theta)), r * (2 * M_PI - theta) + 100.0 },
    };
    const cogo_point_rec s = Point("S", 0, 0), m = Point("M", 50, -20), e = Point("E", 100, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DefineArea();
        dlg->AddSelection(&s, &e, &m, c.kind);
        CloseBar();
        ASSERT_EQ(dlg->IsDefined(), 1);
        EXPECT_NEAR(dlg->GetArea(), c.area, 1e-6);
        EXPECT_NEAR(dlg->GetPerimeter(), c.perimeter, 1e-6);
    }
    // A three-point arc through the bottom of the circle is the long way.
    const cogo_point_rec bottom = Point("B", 50, -20 - r);
    DefineArea();
    dlg->AddSelection(&s, &e, &bottom, AreaNode::OnArc);
    CloseBar();
    EXPECT_NEAR(dlg->GetArea(), cases[1].area, 1e-6);
}

// A parcel closed by a drawn half circle: the square 100 by 100 from
// (0, 0) with its north side replaced by the half circle about (50, 100)
// from (0, 100) to (100, 100). The arc lies on the side its own drawing
// puts it (its middle, from the arc element in the drawn order), whether
// the parcel is picked starting with the arc or ending with it, the other
// way round.
TEST_F(AreaCalcTest, AHalfCircleTakesItsSideFromItsOwnDefinition)
{
    const cogo_point_rec p = Point("P", 0, 100), c = Point("C", 50, 100), q = Point("Q", 100, 100);
    Point("R", 100, 0);
    Point("S", 0, 0);
    FigureRecord* arc = Build({ { p, LineCommandStraight }, { c, LineCommandArcByCentre }, { q, LineCommandStraight } });
    ASSERT_EQ(Types(arc), (std::vector<int> { 0, FigureNodeArcCentre, 0 }));
    ASSERT_EQ(cogo_element_setup(1, 0, 0.0, &p, nullptr, &c, nullptr, &q), 1);
    cogo_point_rec middle = p;
    ASSERT_EQ(cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, &middle), 1);
    ASSERT_NEAR(std::fabs(middle.north - 100.0), 50.0, 1e-6);
    const double half = M_PI * 50.0 * 50.0 / 2.0;
    const double expected = middle.north > 100.0 ? 10000.0 + half : 10000.0 - half;

    // The arc first, then the corners.
    DefineArea();
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdDefine));
    PickSegment(arc->first_node);
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdDefine));
    ASSERT_EQ(Bar()->GetSelectionKind(), CAreaDefineToolbar::SelectPoints);
    PickPoint("R");
    PickPoint("S");
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "P", "C", "Q", "R", "S" }));
    CloseBar();
    EXPECT_NEAR(dlg->GetArea(), expected, 1e-6);
    EXPECT_NEAR(dlg->GetPerimeter(), 300.0 + M_PI * 50.0, 1e-6);

    // The corners first: the arc is taken from Q back to P.
    DefineArea();
    ASSERT_EQ(Bar()->GetSelectionKind(), CAreaDefineToolbar::SelectPoints);
    for (const char* id : { "S", "R", "Q" })
        PickPoint(id);
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdDefine));
    ASSERT_EQ(Bar()->GetSelectionKind(), CAreaDefineToolbar::SelectLines);
    PickSegment(arc->first_node);
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "S", "R", "Q", "C", "P" }));
    CloseBar();
    EXPECT_NEAR(dlg->GetArea(), expected, 1e-6);
    EXPECT_NEAR(dlg->GetPerimeter(), 300.0 + M_PI * 50.0, 1e-6);
}

TEST_F(AreaCalcTest, ArcPickedByPointsAndRemovedWithItsEnd)
{
    Point("1", 0, 0);
    Point("2", 100, 0);
    Point("C", 50, 50);
    Point("3", 100, 100);
    DefineArea();
    PickPoint("1");
    PickPoint("2");
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdRadiusArc));
    PickPoint("C");
    EXPECT_EQ(Bar()->IsArcPointPending(), 1);
    UiPumpUntilIdle();
    EXPECT_FALSE(Bar()->GetButton(CAreaDefineToolbar::IdRadiusArc).IsWindowEnabled());
    EXPECT_FALSE(Bar()->GetButton(CAreaDefineToolbar::IdThreePointArc).IsWindowEnabled());
    PickPoint("3");
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "1", "2", "C", "3" }));
    EXPECT_EQ(dlg->GetNode(2).kind, AreaNode::CentreShort);
    EXPECT_EQ(Bar()->GetNextPointKind(), 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(Bar()->GetButton(CAreaDefineToolbar::IdRadiusArc).IsWindowEnabled());
    // The arc goes with its end; its start stays.
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdRemove));
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "1", "2" }));
}

// The next point's kind buttons clicked with the mouse: the one clicked is
// the one pressed, a second click on it leaves it pressed.
TEST_F(AreaCalcTest, TheNextKindButtonsShowTheKindClicked)
{
    Point("1", 0, 0);
    DefineArea();
    PickPoint("1");
    using B = CAreaDefineToolbar;
    const struct {
        UINT click;
        int kind;
    } steps[] = { { B::IdRadiusArc, 1 }, { B::IdRadiusArc, 1 }, { B::IdThreePointArc, 3 }, { B::IdLine, 0 } };
    const std::pair<UINT, int> buttons[] = { { B::IdLine, 0 }, { B::IdRadiusArc, 1 }, { B::IdThreePointArc, 3 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        UiPumpUntilIdle();
        ASSERT_TRUE(Bar()->GetButton(step.click).IsWindowEnabled());
        UiClickCenter(Bar()->GetButton(step.click).GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(Bar()->GetNextPointKind(), step.kind);
        for (const auto& [id, kind] : buttons)
            EXPECT_EQ(Bar()->GetButton(id).GetCheck() ? 1 : 0, kind == step.kind ? 1 : 0) << id;
    }
}

TEST_F(AreaCalcTest, SwitchDirectionTurnsTheLastLineOrArc)
{
    const cogo_point_rec a = Point("A", 0, 0), b = Point("B", 10, 0), c = Point("C", 10, 10), m = Point("M", 15, 5);
    DefineArea();
    dlg->AddSelection(&a, &b, nullptr, 0);
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdDefine));
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdSwitchDirection));
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "B", "A" }));
    dlg->AddSelection(&a, &c, &m, AreaNode::OnArc);
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "B", "A", "M", "C" }));
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdSwitchDirection));
    EXPECT_EQ(NodeIds(), (std::vector<std::string> { "B", "C", "M", "A" }));
}

TEST_F(AreaCalcTest, TwoNodesHaveNoAreaAndTwiceTheirDistance)
{
    Point("1", 0, 0);
    Point("2", 30, 40);
    DefineArea();
    PickPoint("1");
    CloseBar();
    EXPECT_EQ(dlg->IsDefined(), 0);
    EXPECT_EQ(std::string(dlg->GetAreaText(0)), "Area Not Defined");
    EXPECT_FALSE(dlg->GetToolButton(CAreaCalcDlg::IdCalculate).IsWindowEnabled());
    DefineArea(0);
    PickPoint("2");
    CloseBar();
    EXPECT_EQ(dlg->IsDefined(), 1);
    EXPECT_NEAR(dlg->GetArea(), 0.0, 1e-9);
    EXPECT_NEAR(dlg->GetPerimeter(), 100.0, 1e-9);
    // Nothing moves the area: the search fails, and it ends.
    Wanted("100", CUnitsSettings::kUnitSquareMetre);
    boxes.clear();
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Failed to determine area.");
    EXPECT_EQ(dlg->HasSolution(), 0);
    EXPECT_LT(dlg->GetLastTrialCount(), 300000);
}

TEST_F(AreaCalcTest, HingeCutsTheRectangleAtTheClosedForm)
{
    Rectangle();
    Wanted("3000", CUnitsSettings::kUnitSquareMetre);
    boxes.clear();
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Solution found.");
    // Hinged at 1, the last corner slides along 3-4: (80, 50) closes 3,000 m².
    EXPECT_NEAR(dlg->GetSolutionA().east, 80.0, 0.5 / 25.0);
    EXPECT_NEAR(dlg->GetSolutionA().north, 50.0, 1e-9);
    EXPECT_EQ(std::string(dlg->GetSolutionB().id), "1");
    // The figure is not changed by the search.
    EXPECT_NEAR(dlg->GetNode(3).point.east, 0.0, 1e-12);

    // Hinged at the end (4): the first corner slides along 2-1: (60, 0).
    CValueCombo& hinge = dlg->GetHingeList();
    hinge.SelectValue(1, 1);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CAreaCalcDlg::IdHinge, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(hinge.GetSafeHwnd()));
    UiPumpUntilIdle();
    EXPECT_FALSE(dlg->GetToolButton(CAreaCalcDlg::IdSavePoint).IsWindowEnabled());
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    // Area of 4,1',2,3 with 1' = (x, 0): 50 (100 - x) / 2 + 2500 = 3000 -> x = 80.
    EXPECT_NEAR(dlg->GetSolutionA().east, 80.0, 0.5 / 25.0);
    EXPECT_NEAR(dlg->GetSolutionA().north, 0.0, 1e-9);

    // Saved as a calculated point with its raw record.
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdSavePoint, [this] { AnswerStore("H1"); }));
    ASSERT_NE(points->FindPoint("H1"), nullptr);
    EXPECT_NEAR(points->FindPoint("H1")->GetX(), dlg->GetSolutionA().east, 1e-9);
    EXPECT_EQ(RawLines("SP").size(), 1u);
}

TEST_F(AreaCalcTest, ParallelCutsTheRectangleAtTheClosedForm)
{
    Rectangle();
    Wanted("3000", CUnitsSettings::kUnitSquareMetre);
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdParallelMethod));
    Type(dlg->GetDirectionBox(), "0");
    Leave(dlg->GetUnitList());
    boxes.clear();
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Solution found.");
    // A north-south closing side at x = 40 leaves 50 (100 - 40) = 3,000.
    EXPECT_NEAR(dlg->GetSolutionA().east, 40.0, 0.5 / 50.0);
    EXPECT_NEAR(dlg->GetSolutionA().north, 0.0, 1e-9);
    EXPECT_NEAR(dlg->GetSolutionB().east, 40.0, 0.5 / 50.0);
    EXPECT_NEAR(dlg->GetSolutionB().north, 50.0, 1e-9);
    EXPECT_TRUE(dlg->GetToolButton(CAreaCalcDlg::IdSavePointB).IsWindowEnabled());
    // The direction may change without losing the solution; the method not.
    Type(dlg->GetDirectionBox(), "10");
    Leave(dlg->GetUnitList());
    EXPECT_EQ(dlg->HasSolution(), 1);
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdHingeMethod));
    EXPECT_EQ(dlg->HasSolution(), 0);
}

TEST_F(AreaCalcTest, WantedAreaTakesItsUnitFromTheList)
{
    Rectangle();
    // "2.5ha" read with Sq Meters is 2.5 m²: the text's own unit is not read.
    Wanted("2.5ha", CUnitsSettings::kUnitSquareMetre);
    EXPECT_DOUBLE_EQ(dlg->GetWantedArea(), 2.5);
    // 0.3 ha is the 3,000 m² cut.
    Wanted("0.3", CUnitsSettings::kUnitHectare);
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    EXPECT_NEAR(dlg->GetSolutionA().east, 80.0, 0.5 / 25.0);
    // A wanted area beyond what the figure can reach fails, in bounded time.
    Wanted("abc", CUnitsSettings::kUnitSquareMetre);
    EXPECT_DOUBLE_EQ(dlg->GetWantedArea(), 0.0);
    boxes.clear();
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdCalculate));
    EXPECT_EQ(boxes.back(), "Failed to determine area.");
}

// The wanted area (shown to six decimals) and the parallel cut's direction
// typed with more digits than their boxes show, both boxes left again
// without typing: the search is set up with the typed values.
TEST_F(AreaCalcTest, TheWantedAreaAndDirectionClickedThroughKeepTheirDigits)
{
    Rectangle();
    ASSERT_TRUE(Click(*dlg, CAreaCalcDlg::IdParallelMethod));
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        UseUnits(c);
        Wanted("3000.123456789", CUnitsSettings::kUnitSquareMetre);
        Type(dlg->GetDirectionBox(), c.angleText);
        Leave(dlg->GetUnitList());
        for (int pass = 0; pass < 2; ++pass) {
            Leave(dlg->GetWantedBox());
            Leave(dlg->GetDirectionBox());
        }
        Leave(dlg->GetUnitList());
        EXPECT_DOUBLE_EQ(dlg->GetWantedArea(), 3000.123456789);
        EXPECT_NEAR(dlg->GetCutDirection(), c.angle, 1e-9);
    }
}

TEST_F(AreaCalcTest, AnArcWithoutRadiusIsReported)
{
    const cogo_point_rec a = Point("A", 0, 0), b = Point("B", 10, 0), c = Point("C", 10, 10);
    DefineArea();
    dlg->AddSelection(&a, nullptr, nullptr, 0);
    dlg->AddSelection(&b, &c, &b, AreaNode::CentreShort);
    boxes.clear();
    CloseBar();
    EXPECT_EQ(dlg->IsDefined(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("arc without a radius"), std::string::npos);
}

TEST_F(AreaCalcTest, CloseIconFollowsTheThirdNode)
{
    Point("1", 0, 0);
    Point("2", 10, 0);
    Point("3", 10, 10);
    DefineArea();
    PickPoint("1");
    PickPoint("2");
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetButton(CAreaDefineToolbar::IdClose).GetIconId(), 595u);
    // Typed in the box and confirmed with Enter, as a pick.
    Type(Bar()->GetPointBox(), "3");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg->GetNodeCount(), 3);
    EXPECT_EQ(Bar()->GetButton(CAreaDefineToolbar::IdClose).GetIconId(), 594u);
    // An unknown ID adds nothing: it is said, and stays in the box to be
    // mended; closing the bar then takes it first, so no area goes on
    // without it.
    boxes.clear();
    Type(Bar()->GetPointBox(), "99");
    UiKeyPress(VK_RETURN);
    UiPumpUntilIdle();
    EXPECT_EQ(dlg->GetNodeCount(), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The entered point ID does not exist in the point database.");
    EXPECT_EQ(std::string(Bar()->GetPointBox().GetWindowTextString()), "99");
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdClose));
    UiPumpUntilIdle();
    EXPECT_TRUE(Bar()->IsWindowVisible());
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(boxes.size(), 2u);
    Bar()->GetPointBox().SetWindowText("");
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdRemove));
    UiPumpUntilIdle();
    EXPECT_EQ(Bar()->GetButton(CAreaDefineToolbar::IdClose).GetIconId(), 595u);
}

namespace area_calc_draw_test {

// Every item in the open segment and below it, as text: its type, its
// points and (for a segment) its name and the items in it. Sorted, so that
// two pictures compare whatever order their items were drawn in.
void DescribeOpenSegment(const std::string& path, std::vector<std::string>& out)
{
    std::vector<std::pair<std::string, SceneKey>> items;
    scene_begin_contents_search(".", "segments,geometry");
    std::string type;
    SceneKey key = kSceneNoKey;
    while (scene_find_contents(&type, &key))
        items.emplace_back(type, key);
    scene_end_contents_search();
    for (const auto& [itemType, itemKey] : items) {
        if (itemType == "segment") {
            const std::string name = scene_show_segment_name(itemKey);
            const std::string child = path + "/" + name.substr(name.rfind('/') + 1);
            out.push_back(child);
            scene_open_segment_by_key(itemKey);
            DescribeOpenSegment(child, out);
            scene_close_segment();
            continue;
        }
        std::string text = path + " " + itemType;
        std::vector<float> points;
        if (itemType == "polyline") {
            int count = 0;
            scene_show_polyline(itemKey, &count, nullptr);
            points.resize(static_cast<size_t>(count) * 3);
            scene_show_polyline(itemKey, &count, points.data());
        } else if (itemType == "circular arc") {
            points.resize(9);
            scene_show_circular_arc(itemKey, points.data(), points.data() + 3, points.data() + 6);
        } else if (itemType == "line") {
            points.resize(6);
            scene_show_line(itemKey, points.data());
        } else if (itemType == "marker") {
            points.resize(3);
            scene_show_marker(itemKey, &points[0], &points[1], &points[2]);
        } else if (itemType == "image") {
            points.resize(3);
            scene_show_image(itemKey, &points[0], &points[1], &points[2], nullptr, nullptr, nullptr, nullptr);
        } else if (itemType == "text") {
            points.resize(3);
            std::string shown;
            scene_show_text(itemKey, &points[0], &points[1], &points[2], &shown);
            text += " '" + shown + "'";
        }
        for (float v : points) {
            char number[32];
            std::snprintf(number, sizeof number, " %.3f", static_cast<double>(v));
            text += number;
        }
        out.push_back(text);
    }
}

// What the map's work area shows.
std::vector<std::string> WorkareaPicture(CNDCView* view)
{
    std::vector<std::string> out;
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return out;
    const SceneKey workarea = scene_find_segment("workarea");
    scene_close_segment();
    if (workarea == kSceneNoKey || scene_open_segment_by_key(workarea) == kSceneNoKey)
        return out;
    DescribeOpenSegment("workarea", out);
    scene_close_segment();
    // The bar's own marker of a pending arc point (drawn after the node is
    // added) is not the figure's.
    out.erase(std::remove_if(out.begin(), out.end(),
                  [](const std::string& item) { return item.rfind("workarea/markers/1/", 0) == 0; }),
        out.end());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace area_calc_draw_test

// A node added draws only what it adds (its side, the closing side and the
// end markers moved), and the map then shows the same figure as drawing it
// all again: corners, an arc by centre picked by its points, a three-point
// arc, a picked line continuing the figure at its end, on both pages.
TEST_F(AreaCalcTest, AddedNodesDrawTheSamePictureAsTheWholeFigure)
{
    using area_calc_draw_test::WorkareaPicture;
    CNDCView* view = app->GetMapView();
    ASSERT_NE(view, nullptr);
    Point("1", 0, 0);
    Point("2", 100, 0);
    Point("C", 50, 50);
    Point("3", 100, 100);
    Point("4", 60, 140);
    Point("5", 20, 120);
    DefineArea();
    size_t steps = 0;
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        ++steps;
        const std::vector<std::string> added = WorkareaPicture(view);
        dlg->DrawArea(false);
        const std::vector<std::string> whole = WorkareaPicture(view);
        EXPECT_EQ(added, whole);
        // The figure's own lines are there: a side for each pair of
        // corners drawn, and the end markers.
        EXPECT_FALSE(whole.empty());
    };
    PickPoint("1");
    same("first corner");
    PickPoint("2");
    same("second corner");
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdRadiusArc));
    PickPoint("C");
    same("arc centre");
    PickPoint("3");
    same("arc end");
    ASSERT_TRUE(Click(*Bar(), CAreaDefineToolbar::IdThreePointArc));
    PickPoint("4");
    same("point on the arc");
    PickPoint("5");
    same("three-point arc end");
    // A line from the last corner on: its first end is not doubled.
    cogo_point_rec last = dlg->GetNode(dlg->GetNodeCount() - 1).point;
    cogo_point_rec six;
    cogo_point_init(&six);
    std::snprintf(six.id, sizeof six.id, "%s", "6");
    six.east = 0;
    six.north = 90;
    six.elevation = 0;
    dlg->AddSelection(&last, &six, nullptr, AreaNode::Corner);
    same("picked line at the end");
    Click(*dlg, CAreaCalcDlg::IdPageDetermine);
    cogo_point_rec seven = six;
    std::snprintf(seven.id, sizeof seven.id, "%s", "7");
    seven.east = -10;
    seven.north = 40;
    dlg->AddSelection(&seven, nullptr, nullptr, AreaNode::Corner);
    same("corner on the determine page");
    Click(*dlg, CAreaCalcDlg::IdPageCalculate);
    seven.north = 20;
    dlg->AddSelection(&seven, nullptr, nullptr, AreaNode::Corner);
    same("corner back on the calculate page");
    EXPECT_EQ(steps, 9u);
}

// A figure of eight picked corner by corner: the calculator says that it
// crosses itself instead of giving the 0 its loops add up to.
TEST_F(AreaCalcTest, AFigureThatCrossesItselfSaysSoInsteadOfAnArea)
{
    Point("1", 0, 0);
    Point("2", 100, 50);
    Point("3", 100, 0);
    Point("4", 0, 50);
    DefineArea();
    boxes.clear();
    for (const char* id : { "1", "2", "3", "4" })
        PickPoint(id);
    CloseBar();
    EXPECT_EQ(dlg->IsDefined(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "The figure crosses itself: it has no area.");
}

} // namespace kw_area_calc_test
using namespace kw_area_calc_test;
