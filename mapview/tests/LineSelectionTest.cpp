// The line selection tool bar: picked figures and segments (refused with
// splines, DXF segments refused), the switched direction that reaches the
// stored figure only on OK, lines defined by points with the arc's centre
// node by its real direction, and handed-out lines that outlive the next
// selection.
#include "records/tests/FigureToolsFixture.h"

#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "mapview/CSelectLineToolbar.h"
#include "platform/scene/HBaseOperator.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/Scene.h"
#include "shell/TopoToolbar1.h"
#include "shell/MainFrame.h"

#include <cmath>

namespace kw_line_selection_test {

// Records what a requester is handed.
class Requester : public CLandXmlElement {
public:
    Requester() : CLandXmlElement(nullptr) {}
    void OnNotify(UINT code, void* object, WPARAM, LPARAM) override
    {
        ++calls;
        lastCode = code;
        line = static_cast<FigureRecord*>(object);
    }
    int calls = 0;
    UINT lastCode = 0;
    FigureRecord* line = nullptr;
};

class LineSelectionTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        MakeMapView();
        Frame()->CreateToolBars(&frame);
        UiPumpUntilIdle();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    CSelectLineToolbar* Bar() { return Frame()->GetSelectLineToolbar(); }
    void Open(int mode, int lineType = CSelectLineToolbar::TypeStraight)
    {
        Frame()->ShowSelectLineToolbar(1, &requester);
        Bar()->GetModeList().SelectValue(mode, 1);
        Bar()->OnModeChange();
        Bar()->GetLineTypeList().SelectValue(lineType, 1);
        Bar()->OnLineTypeChange();
        UiPumpUntilIdle();
    }
    // A - B - C - D along east, coded CURB.
    FigureRecord* Straight()
    {
        return Build({{Point("1", 0, 0), LineCommandStraight}, {Point("2", 10, 0), LineCommandStraight},
                         {Point("3", 20, 0), LineCommandStraight}, {Point("4", 30, 0), LineCommandStraight}},
            curb);
    }
    void PickNode(FigureNode* node) { Bar()->OnNotify(2382, node, 0, 3); }
    FigureNode* Node(FigureRecord* figure, int index)
    {
        FigureNode* node = figure->first_node;
        while (index-- > 0 && node != nullptr)
            node = node->next;
        return node;
    }


    // Every polyline drawn in a segment and its sub-segments: its points,
    // (x, y, z) after (x, y, z), as the scene holds them.
    static void Polylines(SceneKey segment, std::vector<std::vector<float>>& found)
    {
        if (scene_open_segment_by_key(segment) == kSceneNoKey)
            return;
        std::vector<SceneKey> subsegments;
        scene_begin_contents_search(".", "polylines, segments");
        std::string type;
        SceneKey key = kSceneNoKey;
        while (scene_find_contents(&type, &key)) {
            if (type == "segment") {
                subsegments.push_back(key);
                continue;
            }
            int count = 0;
            if (!scene_show_polyline(key, &count, nullptr))
                continue;
            std::vector<float> points(static_cast<size_t>(3 * count));
            scene_show_polyline(key, &count, points.data());
            found.push_back(points);
        }
        scene_end_contents_search();
        scene_close_segment();
        for (SceneKey sub : subsegments)
            Polylines(sub, found);
    }

    Requester requester;
};

// A figure picked on the map for a tool (here the line to stake) is the
// tool's: the survey's current line stays as it was, so the next shot does
// not join the picked figure. A pick of the survey's own still takes it up.
TEST_F(LineSelectionTest, AFigurePickedForAToolLeavesTheSurveysLineAlone)
{
    // The project drawn on the map, as the program shows it.
    theLandXmlDocument.BuildDisplay(false);
    FigureRecord* figure = Straight();
    figures->DrawAllFigures();
    figures->SetCurrentFigure(0);
    CNDCView* view = app->GetMapView();
    ASSERT_NE(view, nullptr);
    // The figure across the middle of the map: the click at the centre
    // lands on its segment 2 - 3.
    view->ZoomToLine(&figure->first_node->point, &Node(figure, 3)->point, 0.2);
    auto clickCentre = [view] {
        HBaseOperator* op = view->GetCurrentOperator();
        ASSERT_NE(op, nullptr);
        HEventInfo down(view);
        down.SetPoint(HEventLeftButtonDown, 160, 120, HEventFlagLeftButton);
        op->OnLButtonDown(down);
        HEventInfo up(view);
        up.SetPoint(HEventLeftButtonUp, 160, 120, 0);
        op->OnLButtonUp(up);
        UiPumpUntilIdle();
    };
    Open(CSelectLineToolbar::ModeFigure);
    clickCentre();
    ASSERT_EQ(Bar()->IsLineReady(), 1);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_EQ(app->GetTopoToolbar1()->GetActiveFigureNode(), nullptr);
    Bar()->OnOk();
    EXPECT_EQ(requester.line, figure);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_EQ(app->GetTopoToolbar1()->GetActiveFigureNode(), nullptr);

    // Back in the survey, a tap on the figure continues it.
    ASSERT_EQ(Frame()->GetToolbarMode(), 3);
    Frame()->SetPickListener(3, nullptr);
    clickCentre();
    EXPECT_EQ(figures->GetCurrentFigure(), figure);
    Frame()->SetPickListener(1, nullptr);
}

TEST_F(LineSelectionTest, SwitchDirectionReachesTheFigureOnlyOnOk)
{
    FigureRecord* figure = Straight();
    Open(CSelectLineToolbar::ModeFigure);
    PickNode(Node(figure, 1));
    ASSERT_EQ(Bar()->IsLineReady(), 1);
    Bar()->OnSwitchDirection();
    // A preview only: the stored figure keeps its order.
    EXPECT_EQ(Ids(figure), (std::vector<std::string> {"1", "2", "3", "4"}));
    EXPECT_NE(std::string(Bar()->GetInfoText()).find("Start Pnt: 4"), std::string::npos);
    Bar()->OnCancel();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> {"1", "2", "3", "4"}));
    EXPECT_EQ(requester.calls, 1);
    EXPECT_EQ(requester.line, nullptr);

    // Switched twice is as it was; switched once and confirmed reverses it.
    Open(CSelectLineToolbar::ModeFigure);
    PickNode(Node(figure, 0));
    Bar()->OnSwitchDirection();
    Bar()->OnSwitchDirection();
    EXPECT_EQ(Bar()->IsReversePending(), 0);
    Bar()->OnSwitchDirection();
    Bar()->OnOk();
    EXPECT_EQ(Ids(figure), (std::vector<std::string> {"4", "3", "2", "1"}));
    EXPECT_EQ(requester.line, figure);
    EXPECT_EQ(Frame()->GetToolbarMode(), 3);
}

TEST_F(LineSelectionTest, ASwitchedSegmentIsHandedOverRunningBack)
{
    FigureRecord* figure = Straight();
    Open(CSelectLineToolbar::ModeSegment);
    PickNode(Node(figure, 1));  // the segment 2 -> 3
    EXPECT_NE(std::string(Bar()->GetInfoText()).find("Start Pnt: 2"), std::string::npos);
    Bar()->OnSwitchDirection();
    EXPECT_NE(std::string(Bar()->GetInfoText()).find("Start Pnt: 3"), std::string::npos);
    Bar()->OnOk();
    ASSERT_NE(requester.line, nullptr);
    EXPECT_EQ(Ids(requester.line), (std::vector<std::string> {"3", "2"}));
    EXPECT_EQ(Ids(figure), (std::vector<std::string> {"4", "3", "2", "1"}));
}

TEST_F(LineSelectionTest, SplinesAndDxfSegmentsAreRefused)
{
    FigureRecord* spline = Build({{Point("1", 0, 0), LineCommandStraight}, {Point("2", 10, 5), LineCommandSpline},
        {Point("3", 20, 0), LineCommandSpline}});
    Open(CSelectLineToolbar::ModeSegment);
    PickNode(Node(spline, 0));
    EXPECT_EQ(Bar()->IsLineReady(), 0);
    EXPECT_FALSE(Bar()->GetOkButton().IsWindowEnabled());
    EXPECT_NE(std::string(Bar()->GetInfoText()).find("Figures with splines are not permitted"), std::string::npos);

    FigureRecord* dxf = Straight();
    dxf->figure_type = 6;
    Bar()->OnCancel();
    Open(CSelectLineToolbar::ModeSegment);
    PickNode(Node(dxf, 0));
    EXPECT_EQ(Bar()->IsLineReady(), 0);
    EXPECT_NE(std::string(Bar()->GetInfoText()).find("DXF segments are not permitted"), std::string::npos);
    // As a whole figure it is taken, without start and end points.
    Bar()->OnCancel();
    Open(CSelectLineToolbar::ModeFigure);
    PickNode(Node(dxf, 0));
    EXPECT_EQ(Bar()->IsLineReady(), 1);
    const std::string info(Bar()->GetInfoText());
    EXPECT_NE(info.find("Source:    DXF"), std::string::npos);
    EXPECT_EQ(info.find("Start Pnt"), std::string::npos);
    EXPECT_NE(info.find("Length:    30.000m"), std::string::npos);
}

struct ArcCase {
    const char* name;
    int lineType;
    double startEast, startNorth, endEast, endNorth;
    int centreType;
};

TEST_F(LineSelectionTest, AnArcByCentreTakesTheNodeTypeOfItsRealDirection)
{
    // About (0, 0) from east to north: counter-clockwise is the quarter,
    // clockwise the three quarters (the long way round, type 2).
    const ArcCase cases[] = {
        {"cw east to north", CSelectLineToolbar::TypeArcCw, 10, 0, 0, 10, 2},
        {"ccw east to north", CSelectLineToolbar::TypeArcCcw, 10, 0, 0, 10, 1},
        {"cw north to east", CSelectLineToolbar::TypeArcCw, 0, 10, 10, 0, 1},
        {"ccw north to east", CSelectLineToolbar::TypeArcCcw, 0, 10, 10, 0, 2},
    };
    Point("C", 0, 0);
    for (const ArcCase& c : cases) {
        Point("S", c.startEast, c.startNorth);
        Point("E", c.endEast, c.endNorth);
        Open(CSelectLineToolbar::ModePoints, c.lineType);
        Bar()->SetPointIds("S", "E", "C");
        Bar()->ResolvePointIds();
        ASSERT_EQ(Bar()->IsLineReady(), 1) << c.name;
        Bar()->OnOk();
        ASSERT_NE(requester.line, nullptr) << c.name;
        EXPECT_EQ(Ids(requester.line), (std::vector<std::string> {"S", "C", "E"})) << c.name;
        EXPECT_EQ(Types(requester.line), (std::vector<int> {0, c.centreType, 0})) << c.name;
    }
}

TEST_F(LineSelectionTest, AHandedLineOutlivesTheNextSelectionUntilReleased)
{
    Point("1", 0, 0);
    Point("2", 10, 0);
    Point("3", 10, 10);
    Open(CSelectLineToolbar::ModePoints);
    Bar()->SetPointIds("1", "2", "");
    Bar()->ResolvePointIds();
    Bar()->OnOk();
    FigureRecord* first = requester.line;
    ASSERT_NE(first, nullptr);
    Open(CSelectLineToolbar::ModePoints);
    Bar()->SetPointIds("2", "3", "");
    Bar()->ResolvePointIds();
    Bar()->OnSwitchDirection();
    EXPECT_EQ(std::string(Bar()->GetStartId()), "3");
    Bar()->OnOk();
    ASSERT_NE(requester.line, first);
    // The first requester's line is still whole.
    EXPECT_EQ(Ids(first), (std::vector<std::string> {"1", "2"}));
    EXPECT_EQ(Ids(requester.line), (std::vector<std::string> {"3", "2"}));
    Bar()->ReleaseLine(first);
    Bar()->ReleaseLine(requester.line);
    EXPECT_EQ(Bar()->GetSelectedLine(), nullptr);
}

TEST_F(LineSelectionTest, ChangingTheLineTypeKeepsTheIdsThatStillNamePoints)
{
    Point("1", 0, 0);
    Point("2", 10, 0);
    Point("3", 5, 5);
    Open(CSelectLineToolbar::ModePoints, CSelectLineToolbar::TypeArc3Point);
    Bar()->SetPointIds("1", "2", "3");
    Bar()->ResolvePointIds();
    EXPECT_EQ(Bar()->IsLineReady(), 1);
    Bar()->SetPointIds("1", "2", "9");
    Bar()->GetLineTypeList().SelectValue(CSelectLineToolbar::TypeArcCcw, 1);
    Bar()->OnLineTypeChange();
    EXPECT_EQ(std::string(Bar()->GetEndId()), "2");
    EXPECT_EQ(Bar()->IsLineReady(), 0);
}

// A line defined by two points at state-plane coordinates is previewed from
// the start toward the end (in the map's local coordinates), not along the
// east.
TEST_F(LineSelectionTest, ThePreviewOfALineByPointsRunsTowardItsEnd)
{
    const double east0 = 6000000.456, north0 = 2000000.123;
    Point("1", east0, north0, 100.0);
    Point("2", east0 + 60.0, north0 + 80.0, 101.0);
    Open(CSelectLineToolbar::ModePoints);
    Bar()->SetPointIds("1", "2", "");
    Bar()->ResolvePointIds();
    UiPumpUntilIdle();
    ASSERT_EQ(Bar()->IsLineReady(), 1);
    CNDCView* view = app->GetMapView();
    ASSERT_NE(scene_open_segment_by_key(view->GetSceneKey()), kSceneNoKey);
    const SceneKey sketch = scene_find_segment("workarea/sketch/selectline");
    scene_close_segment();
    ASSERT_NE(sketch, kSceneNoKey);
    std::vector<std::vector<float>> lines;
    Polylines(sketch, lines);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<float>& line = lines[0];
    ASSERT_EQ(line.size(), 6u);
    CNDCModel* model = app->GetMapModel();
    EXPECT_NEAR(line[0], east0 - model->GetOriginX(), 0.01);
    EXPECT_NEAR(line[1], north0 - model->GetOriginY(), 0.01);
    EXPECT_NEAR(line[3] - line[0], 60.0, 0.01);
    EXPECT_NEAR(line[4] - line[1], 80.0, 0.01);
}

} // namespace kw_line_selection_test
using namespace kw_line_selection_test;
