// Pictures of the road editors, each opened in the layout of the two
// hand-held screens and the desktop: the line editor, the curve editor in
// one mode of each group, the spiral and spiral-curve-spiral editors, a
// chain from a figure and the alignment grid with and without its map,
// rendered beside the test program as roadui_*.png and checked to fit.
#include "RoadEditorTestSupport.h"
#include "ui/tests/ScreenFit.h"

#include "records/CFigureDatabase.h"
#include "roads/CAlignment.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CChainEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "roadui/CSpiralEditorDlg.h"

#include <cstring>
#include <functional>

namespace kw_road_editor_screenshot_test {

class RoadEditorScreenshotTest : public RoadEditorFixture {
protected:
    void TearDown() override
    {
        UseScreen(*app, kScreens[2]);
        RoadEditorFixture::TearDown();
    }

    // Opens a new `Dialog` in each screen's layout, lets `fill` set it up,
    // renders it and checks that what it shows fits the screen.
    template <class Dialog> void Render(const std::string& name, const std::function<void(Dialog&)>& fill)
    {
        for (const Screen& size : kScreens) {
            SCOPED_TRACE(name + " " + size.tag);
            UseScreen(*app, size);
            Dialog dialog;
            dialog.ShowModeless(1);
            UiPumpUntilIdle();
            fill(dialog);
            dialog.Invalidate();
            UiPumpUntilIdle();
            const std::string path = TestOutputPath(("roadui_" + name + "_" + size.tag + ".png").c_str());
            EXPECT_TRUE(UiRenderWindowToPng(dialog.GetSafeHwnd(), path.c_str())) << path;
            ExpectDialogFits(&dialog);
            dialog.HideModeless();
        }
    }
};

} // namespace kw_road_editor_screenshot_test
using namespace kw_road_editor_screenshot_test;

TEST_F(RoadEditorScreenshotTest, LineSpiralAndGroupEditors)
{
    CAlignEditorDlg owner;
    CLine line;
    line.CreatePoints();
    line.GetStart()->SetEasting(1000.0);
    line.GetStart()->SetNorthing(5000.0);
    line.SetStaStart(1000.0);
    line.SetDir(45.0);
    line.SetLength(120.0);
    line.ComputeEndPoint();
    Render<CLineTangentDlg>("line", [&](CLineTangentDlg& editor) { editor.Edit(&line, nullptr, &owner); });

    CSpiral spiral;
    spiral.CreatePoints();
    spiral.SetStaStart(1120.0);
    spiral.SetDirStart(45.0);
    spiral.SetRadiusEnd(250.0);
    spiral.SetLength(60.0);
    Render<CSpiralEditorDlg>("spiral", [&](CSpiralEditorDlg& editor) { editor.Edit(&spiral, nullptr, &owner); });

    CSpiral in, out;
    CCurve curve;
    in.CreatePoints();
    curve.CreatePoints();
    out.CreatePoints();
    in.SetStaStart(1000.0);
    Render<CSpiralCurveSpiralDlg>("scs", [&](CSpiralCurveSpiralDlg& group) {
        group.Edit(&in, &curve, &out, nullptr, &owner);
        const struct {
            int row;
            const char* text;
        } entries[] = { { 1, "40" }, { 2, "60" }, { 3, "200" }, { 4, "50" } };
        for (const auto& e : entries)
            EndEdit(&group, group.GetGrid(), e.row, 1, e.text);
    });
}

TEST_F(RoadEditorScreenshotTest, CurveEditorInEachModeGroup)
{
    Store(Point("201", 0.0, 200.0, 0.0, "CP"));
    CCurve curve;
    curve.CreatePoints();
    curve.SetDirStart(0.0);
    curve.SetRadius(200.0);
    curve.SetDelta(30.0);
    curve.SetSolveMode(3097);
    ASSERT_EQ(curve.Solve(), 1);
    CAlignEditorDlg owner;
    const struct {
        const char* name;
        int mode;
    } modes[] = { { "radius_delta", 3097 }, { "degree_arc", 2345 }, { "degree_chord", 2633 },
        { "delta_chord", 3145 }, { "center_pt", 15 } };
    for (const auto& m : modes)
        Render<CCurveEditorDlg>(std::string("curve_") + m.name, [&](CCurveEditorDlg& editor) {
            editor.Edit(&curve, &owner);
            editor.SelectMode(m.mode);
        });
    CCurve temporary;
    temporary.CreatePoints();
    temporary.SetSolveMode(2105);
    Render<CCurveEditorDlg>("curve_calculator", [&](CCurveEditorDlg& editor) { editor.Edit(&temporary, nullptr); });
}

TEST_F(RoadEditorScreenshotTest, ChainFromAFigureAndTheAlignmentGrid)
{
    ProjectPoint("1", 1000.0, 5000.0, 10.0);
    ProjectPoint("2", 1030.0, 5040.0, 11.0)->SetPointGeometry(2);
    ProjectPoint("3", 1080.0, 5060.0, 12.0);
    // Point 2 lies on a curve (point geometry 2); the figure's last point,
    // 9, is not stored: the chain shows its three row pictures.
    CAlignment road;
    road.SetName("Main St");
    road.SetStaStart(1000.0);
    auto* start = new CStart();
    start->SetEasting(1000.0);
    start->SetNorthing(5000.0);
    road.SetStartPoint(start);
    auto* geometry = new CCoordGeom(road.GetCoordGeomCollection());
    road.GetCoordGeomCollection()->AddTail(geometry);

    CChain chain;
    FigureNode nodes[4] {};
    FigureRecord figure {};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(nodes[i].point.id, sizeof nodes[i].point.id, "%d", i < 3 ? i + 1 : 9);
        nodes[i].next = i < 3 ? &nodes[i + 1] : nullptr;
    }
    figure.first_node = nodes;
    Render<CChainEditorDlg>("chain", [&](CChainEditorDlg& chainEditor) {
        chainEditor.Edit(&chain, &road, nullptr);
        chainEditor.GetFigureRequester()->OnNotify(2382, &figure, 0, 0);
    });

    CAlignEditorDlg editor;
    editor.ShowModeless(1);
    editor.SetAlignment(&road);
    UiPumpUntilIdle();
    for (const char* length : { "100", "50" }) {
        editor.OnAddElement(CAlignEditorDlg::CmdAddLine);
        EndEdit(editor.GetLineEditor(), editor.GetLineEditor()->GetGrid(), CLineTangentDlg::RowLength, 1, length);
        editor.GetLineEditor()->SendMessage(WM_COMMAND, IDOK, 0);
    }
    editor.HideModeless();
    Render<CAlignEditorDlg>("alignment", [&](CAlignEditorDlg& shown) {
        shown.SetAlignment(&road);
        UiPumpUntilIdle();
        shown.FillElementGrid();
        UiPumpUntilIdle();
        Tap(shown.GetGrid(), 1, 0);
    });
    // On the hand-helds View shows the map beside the stacked element buttons.
    Render<CAlignEditorDlg>("alignment_preview", [&](CAlignEditorDlg& shown) {
        shown.SetAlignment(&road);
        UiPumpUntilIdle();
        UiClickCenter(shown.GetToolButton(CAlignEditorDlg::IdView)->GetSafeHwnd());
        UiPumpUntilIdle();
        Tap(shown.GetGrid(), 1, 0);
    });
    // The highlighted element in the map.
    EXPECT_GT(countContents(workareaSegment(map.view, "alignment/selected"), "everything"), 0);
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("roadui_alignment_map.png").c_str()));
}
