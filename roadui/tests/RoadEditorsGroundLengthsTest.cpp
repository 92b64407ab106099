// Under the project's combined scale factor the road editors take a typed
// length or radius as a distance on the ground and keep it on the grid
// (times the factor), as the COGO tools lay a typed distance out; they show
// it back on the ground. The references are worked here from the typed
// values and the factor: grid positions of the arc, the clothoids and the
// line, and the COGO library's own inverse between the points it laid out.
#include "RoadStakeTestSupport.h"

#include "foundation/cogo_point.h"
#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "roadui/CSpiralEditorDlg.h"

#include <cmath>

namespace kw_road_editors_ground_lengths_test {

constexpr double kEditorGroundFactor = road_stake_support::kGroundFactor;
constexpr double kRadiansPerDegree = M_PI / 180.0;

cogo_point_rec At(const CLandXmlPoint* point)
{
    cogo_point_rec record {};
    record.east = point->GetEasting();
    record.north = point->GetNorthing();
    return record;
}

class RoadEditorsGroundLengths : public road_stake_support::GroundLengthsFixture {
protected:
    // The curve editor (with an owner) or the calculator (without) on `curve`.
    std::unique_ptr<CCurveEditorDlg> OpenCurve(CCurve& curve, CAlignEditorDlg* editorOwner)
    {
        auto dialog = std::make_unique<CCurveEditorDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&curve, editorOwner);
        UiPumpUntilIdle();
        return dialog;
    }
    // The Curve Calculator with a right-hand curve of `radius` and `delta`
    // typed at a PC at the origin on a north tangent.
    std::unique_ptr<CCurveEditorDlg> OpenCalculator(const char* radius, const char* delta)
    {
        m_calculatorCurve.CreatePoints();
        m_calculatorCurve.SetSolveMode(3097);
        auto calculator = OpenCurve(m_calculatorCurve, nullptr);
        CGridCtrl* cells = calculator->GetGrid();
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowPCNorthing, 1, "0");
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowPCEasting, 1, "0");
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowPCTangent, 1, "0");
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowDirection, 1, "Right");
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowRadius, 1, radius);
        EndEdit(calculator.get(), cells, CCurveEditorDlg::RowDelta, 1, delta);
        return calculator;
    }
    CCurve m_calculatorCurve;
    std::string Shown(double value) const { return std::string(units->FormatDistance(value, 0, 0, 0, -1)); }
    std::string ShownStation(double value) const
    {
        return std::string(units->FormatDistance(value, 1, 0, 0, -1));
    }
    std::string ShownAngle(double value) const { return std::string(units->FormatAngle(value, 0, 0, 0, -1)); }
};

// A curve from (E 0, N 0) heading north, station 500, turning right, with
// parts for every mode to solve from before anything is typed.
void StartCurve(CCurve& curve, int mode)
{
    curve.CreatePoints();
    curve.SetDirStart(0.0);
    curve.SetStaStart(500.0);
    curve.SetRot(CCurve::kClockwise);
    curve.SetRadius(100.0);
    curve.SetDelta(10.0);
    curve.SetLength(50.0);
    curve.SetDegreeOfCurveArc(10.0);
    curve.SetDegreeOfCurveChord(10.0);
    curve.SetSolveMode(mode);
}

} // namespace kw_road_editors_ground_lengths_test
using namespace kw_road_editors_ground_lengths_test;

TEST_F(RoadEditorsGroundLengths, TheCurveEditorAndTheCalculatorLayTheTypedRadiusOutAlike)
{
    const double R = 200.0, delta = 30.0 * kRadiansPerDegree, Rk = R * kEditorGroundFactor;
    CCurve curve;
    StartCurve(curve, 3097);
    auto editor = OpenCurve(curve, &owner);
    CGridCtrl* grid = editor->GetGrid();
    EndEdit(editor.get(), grid, CCurveEditorDlg::RowRadius, 1, "200");
    EndEdit(editor.get(), grid, CCurveEditorDlg::RowDelta, 1, "30");
    const CCurve& c = *editor->GetWorkingCurve();
    EXPECT_NEAR(c.GetRadius(), Rk, 1e-9);
    EXPECT_NEAR(c.GetCenter()->GetEasting(), Rk, 1e-9);
    EXPECT_NEAR(c.GetCenter()->GetNorthing(), 0.0, 1e-9);
    EXPECT_NEAR(c.GetEnd()->GetEasting(), Rk - Rk * std::cos(delta), 1e-6);
    EXPECT_NEAR(c.GetEnd()->GetNorthing(), Rk * std::sin(delta), 1e-6);
    // The COGO tools' inverse from the PC to the centre is the radius typed.
    const cogo_point_rec pc = At(c.GetStart()), centre = At(c.GetCenter());
    EXPECT_NEAR(cogo_distance(&pc, &centre), R, 1e-9);
    // Shown on the ground; the stations are the road's own (grid).
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowRadius), Shown(R));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowLength), Shown(R * delta));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowChord), Shown(2 * R * std::sin(delta / 2)));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowTangent), Shown(R * std::tan(delta / 2)));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDegreeArc), ShownAngle(36000.0 / (2 * M_PI * R)));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowPTStation), ShownStation(500.0 + Rk * delta));

    for (const auto& box : scripted.shown)
        ADD_FAILURE() << box.text;

    // The calculator, given the same PC, tangent, radius and delta, puts the
    // centre and the PT in the same places.
    auto calculator = OpenCalculator("200", "30");
    CGridCtrl* cells = calculator->GetGrid();
    const CCurve& t = *calculator->GetWorkingCurve();
    EXPECT_NEAR(t.GetCenter()->GetEasting(), c.GetCenter()->GetEasting(), 1e-9);
    EXPECT_NEAR(t.GetCenter()->GetNorthing(), c.GetCenter()->GetNorthing(), 1e-9);
    EXPECT_NEAR(t.GetEnd()->GetEasting(), c.GetEnd()->GetEasting(), 1e-9);
    EXPECT_NEAR(t.GetEnd()->GetNorthing(), c.GetEnd()->GetNorthing(), 1e-9);
    EXPECT_EQ(Text(cells, CCurveEditorDlg::RowRadius), Shown(R));
    calculator.reset();
    editor.reset();
}

// A degree of curve names a radius on the ground, by either definition; the
// arc length typed is a length on the ground.
TEST_F(RoadEditorsGroundLengths, ADegreeOfCurveAndAnArcLengthAreOnTheGround)
{
    const struct {
        int mode;
        int degreeRow;
        double radius; // on the ground, of a degree of 20
    } cases[] = {
        { 2345, CCurveEditorDlg::RowDegreeArc, 36000.0 / (2 * M_PI * 20.0) },
        { 2601, CCurveEditorDlg::RowDegreeChord, 50.0 / std::sin(10.0 * kRadiansPerDegree) },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        CCurve curve;
        StartCurve(curve, k.mode);
        auto editor = OpenCurve(curve, &owner);
        CGridCtrl* grid = editor->GetGrid();
        EndEdit(editor.get(), grid, k.degreeRow, 1, "20");
        EndEdit(editor.get(), grid, CCurveEditorDlg::RowLength, 1, "100");
        CCurve& c = *editor->GetWorkingCurve();
        EXPECT_NEAR(c.GetRadius(), k.radius * kEditorGroundFactor, 1e-7);
        EXPECT_NEAR(c.GetLength(), 100.0 * kEditorGroundFactor, 1e-9);
        // The PT lies where the grid arc of that length on that radius ends.
        const double delta = 100.0 / k.radius, Rk = k.radius * kEditorGroundFactor;
        EXPECT_NEAR(c.GetEnd()->GetEasting(), Rk - Rk * std::cos(delta), 1e-6);
        EXPECT_NEAR(c.GetEnd()->GetNorthing(), Rk * std::sin(delta), 1e-6);
        EXPECT_EQ(Text(grid, CCurveEditorDlg::RowLength), Shown(100.0));
        EXPECT_EQ(Text(grid, CCurveEditorDlg::RowRadius), Shown(k.radius));
        EXPECT_EQ(Text(grid, k.degreeRow), ShownAngle(20.0));
        editor.reset();
    }
}

// The calculator's curve stands alone: its PT and PI stations run on the
// ground from the PC, as the arc and tangent lengths it shows and as the
// Station/Offset tool stations a line (a quarter circle of 100 m: PT at
// 0+157.080, not at the grid length).
TEST_F(RoadEditorsGroundLengths, TheCalculatorStationsItsCurveOnTheGround)
{
    auto calculator = OpenCalculator("100", "90");
    CGridCtrl* cells = calculator->GetGrid();
    const double arc = 100.0 * M_PI / 2.0;
    EXPECT_EQ(Text(cells, CCurveEditorDlg::RowLength), Shown(arc));
    EXPECT_EQ(Text(cells, CCurveEditorDlg::RowPTStation), ShownStation(arc));
    EXPECT_EQ(Text(cells, CCurveEditorDlg::RowPIStation), ShownStation(100.0));
    calculator.reset();
}

TEST_F(RoadEditorsGroundLengths, ALineTypedOnTheGroundEndsThatFarAsTheCogoToolsMeasure)
{
    CLine line;
    line.CreatePoints();
    line.GetStart()->SetEasting(0.0);
    line.GetStart()->SetNorthing(0.0);
    line.SetDir(0.0);
    line.SetLength(10.0);
    line.SetStaStart(100.0);
    line.ComputeEndPoint();
    auto dialog = std::make_unique<CLineTangentDlg>();
    dialog->ShowModeless(1);
    dialog->Edit(&line, nullptr, &owner);
    UiPumpUntilIdle();
    CGridCtrl* grid = dialog->GetGrid();
    EndEdit(dialog.get(), grid, CLineTangentDlg::RowLength, 1, "500");
    EXPECT_NEAR(line.GetLength(), 500.0 * kEditorGroundFactor, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 500.0 * kEditorGroundFactor, 1e-9);
    const cogo_point_rec start = At(line.GetStart()), end = At(line.GetEnd());
    EXPECT_NEAR(cogo_distance(&start, &end), 500.0, 1e-9);
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowLength), Shown(500.0));
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndStation), ShownStation(100.0 + 500.0 * kEditorGroundFactor));
    dialog.reset();
}

TEST_F(RoadEditorsGroundLengths, ASpiralTakesItsLengthAndRadiusOnTheGround)
{
    // From (E 1000, N 2000) on azimuth 30, station 500, turning right.
    CSpiral spiral;
    spiral.CreatePoints();
    spiral.GetStart()->SetEasting(1000.0);
    spiral.GetStart()->SetNorthing(2000.0);
    spiral.SetDirStart(30.0);
    spiral.SetStaStart(500.0);
    spiral.SetRadiusStartInfinite(true);
    spiral.SetRadiusEndInfinite(false);
    spiral.SetRadiusEnd(100.0);
    spiral.SetLength(10.0);
    spiral.SetRot(CSpiral::kClockwise);
    ASSERT_EQ(spiral.Solve(), 1);
    auto dialog = std::make_unique<CSpiralEditorDlg>();
    dialog->ShowModeless(1);
    dialog->Edit(&spiral, nullptr, &owner);
    UiPumpUntilIdle();
    CGridCtrl* grid = dialog->GetGrid();
    EndEdit(dialog.get(), grid, CSpiralEditorDlg::RowLength, 1, "60");
    EndEdit(dialog.get(), grid, CSpiralEditorDlg::RowRadiusEnd, 1, "200");
    CSpiral& s = *dialog->GetWorkingCopy();
    const double L = 60.0 * kEditorGroundFactor, R = 200.0 * kEditorGroundFactor, az = 30.0 * kRadiansPerDegree;
    EXPECT_NEAR(s.GetLength(), L, 1e-9);
    EXPECT_NEAR(s.GetRadiusEnd(), R, 1e-9);
    const PlanPoint end = Walk({ 1000.0, 2000.0 }, L, [&](double d) { return az + d * d / (2 * R * L); });
    EXPECT_NEAR(s.GetEnd()->GetEasting(), end.east, 1e-4);
    EXPECT_NEAR(s.GetEnd()->GetNorthing(), end.north, 1e-4);
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowLength), Shown(60.0));
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowRadiusEnd), Shown(200.0));
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowEndStation), ShownStation(500.0 + L));
    dialog.reset();
}

TEST_F(RoadEditorsGroundLengths, ASpiralCurveSpiralTakesItsLengthsAndRadiusOnTheGround)
{
    CSpiral spiralIn, spiralOut;
    CCurve curve;
    spiralIn.CreatePoints();
    curve.CreatePoints();
    spiralOut.CreatePoints();
    spiralIn.GetStart()->SetEasting(500.0);
    spiralIn.GetStart()->SetNorthing(800.0);
    spiralIn.SetDirStart(45.0);
    spiralIn.SetStaStart(1000.0);
    auto dialog = std::make_unique<CSpiralCurveSpiralDlg>();
    dialog->ShowModeless(1);
    dialog->Edit(&spiralIn, &curve, &spiralOut, nullptr, &owner);
    UiPumpUntilIdle();
    CGridCtrl* grid = dialog->GetGrid();
    EndEdit(dialog.get(), grid, CSpiralCurveSpiralDlg::RowSpiralInLength, 1, "40");
    EndEdit(dialog.get(), grid, CSpiralCurveSpiralDlg::RowSpiralOutLength, 1, "60");
    EndEdit(dialog.get(), grid, CSpiralCurveSpiralDlg::RowRadius, 1, "200");
    EndEdit(dialog.get(), grid, CSpiralCurveSpiralDlg::RowCurveLength, 1, "50");
    const double az0 = 45.0 * kRadiansPerDegree, R = 200.0 * kEditorGroundFactor, L1 = 40.0 * kEditorGroundFactor, Lc = 50.0 * kEditorGroundFactor,
                 L2 = 60.0 * kEditorGroundFactor;
    const PlanPoint sc = Walk({ 500.0, 800.0 }, L1, [&](double s) { return az0 + s * s / (2 * R * L1); });
    const double azSC = az0 + L1 / (2 * R);
    const PlanPoint cs = Walk(sc, Lc, [&](double s) { return azSC + s / R; });
    const double azCS = azSC + Lc / R;
    const PlanPoint st = Walk(cs, L2, [&](double s) { return azCS + (s / R - s * s / (2 * R * L2)); });
    const CSpiral& out = *dialog->GetWorkingSpiralOut();
    EXPECT_NEAR(dialog->GetWorkingCurve()->GetRadius(), R, 1e-9);
    EXPECT_NEAR(out.GetEnd()->GetEasting(), st.east, 1e-4);
    EXPECT_NEAR(out.GetEnd()->GetNorthing(), st.north, 1e-4);
    const cogo_point_rec scPoint = At(dialog->GetWorkingCurve()->GetStart()),
                         centre = At(dialog->GetWorkingCurve()->GetCenter());
    EXPECT_NEAR(cogo_distance(&scPoint, &centre), 200.0, 1e-6);
    const struct {
        int row;
        double ground;
    } shown[] = { { CSpiralCurveSpiralDlg::RowSpiralInLength, 40.0 },
        { CSpiralCurveSpiralDlg::RowSpiralOutLength, 60.0 }, { CSpiralCurveSpiralDlg::RowRadius, 200.0 },
        { CSpiralCurveSpiralDlg::RowCurveLength, 50.0 } };
    for (const auto& row : shown)
        EXPECT_EQ(Text(grid, row.row), Shown(row.ground)) << row.row;
    EXPECT_EQ(Text(grid, CSpiralCurveSpiralDlg::RowSTStation), ShownStation(1000.0 + L1 + Lc + L2));
    dialog.reset();
}

// With the option off the factor is not applied: what is typed is kept.
TEST_F(RoadEditorsGroundLengths, WithTheOptionOffTheTypedValueIsKept)
{
    cogo_set_scale_factor_option(0);
    CCurve curve;
    StartCurve(curve, 3097);
    auto editor = OpenCurve(curve, &owner);
    EndEdit(editor.get(), editor->GetGrid(), CCurveEditorDlg::RowRadius, 1, "200");
    EXPECT_DOUBLE_EQ(editor->GetWorkingCurve()->GetRadius(), 200.0);
    editor.reset();
}
