// The curve editor under the field units: the PC tangent typed as a south
// azimuth in DMS, the radius and delta typed with more digits than the grid
// shows, then each cell opened and closed again without typing (the grid
// ends every in-place edit with the cell's text): the curve keeps the typed
// values and its PT lies where the typed curve puts it.
#include "RoadEditorTestSupport.h"

#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "roadui/RoadEditorSupport.h"

#include <cmath>

namespace kw_review_step93_roadui_test {

constexpr double kRad = M_PI / 180.0;

class ReviewStep93Curve : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        curve.CreatePoints();
        curve.SetDirStart(0.0);
        curve.SetStaStart(500.0);
        curve.SetRot(CCurve::kClockwise);
        curve.SetRadius(200.0);
        curve.SetDelta(30.0);
        curve.SetSolveMode(3097);
        dialog = std::make_unique<CCurveEditorDlg>();
        dialog->ShowModeless(1);
    }
    void TearDown() override
    {
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    // Each unit setting: tangent, radius and delta typed; with `reopen` each
    // cell then opened and closed twice without typing.
    void TypeTheCurve(bool reopen);

    CCurve curve;
    CAlignEditorDlg owner;
    std::unique_ptr<CCurveEditorDlg> dialog;
};

struct CurveCase {
    const char* name;
    int length, lengthDecimals, angleUnit, angleDecimals, direction;
    const char *tangentText, *deltaText;
    double tangent, delta; // north azimuth and delta in degrees
};

} // namespace kw_review_step93_roadui_test
using namespace kw_review_step93_roadui_test;

void kw_review_step93_roadui_test::ReviewStep93Curve::TypeTheCurve(bool reopen)
{
    const CurveCase cases[] = {
        { "US survey feet, gons", CUnitsSettings::kUnitUsFoot, 2, CUnitsSettings::kUnitGons, 2, 0, "123.45678",
            "33.33333", 123.45678 * 0.9, 33.33333 * 0.9 },
        { "international feet, DMS, south azimuth", CUnitsSettings::kUnitFoot, 3, CUnitsSettings::kUnitDegMinSec, 0,
            1, "225 30 25.4", "30 15 15.4", 45.0 + 30.0 / 60.0 + 25.4 / 3600.0, 30.0 + 15.0 / 60.0 + 15.4 / 3600.0 },
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        units->SetDistanceUnits(c.length, 0);
        units->SetDistancePrecision(c.lengthDecimals, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetAnglePrecision(c.angleDecimals, 0);
        units->SetDirectionType(c.direction, 0);
        dialog->Edit(&curve, &owner);
        UiPumpUntilIdle();
        CGridCtrl* grid = dialog->GetGrid();
        const int rows[] = { CCurveEditorDlg::RowPCTangent, CCurveEditorDlg::RowRadius, CCurveEditorDlg::RowDelta };
        for (int row : rows)
            ASSERT_TRUE(dialog->IsRowEditable(row)) << row;
        EndEdit(dialog.get(), grid, CCurveEditorDlg::RowPCTangent, 1, c.tangentText);
        EndEdit(dialog.get(), grid, CCurveEditorDlg::RowRadius, 1, "200.12345");
        EndEdit(dialog.get(), grid, CCurveEditorDlg::RowDelta, 1, c.deltaText);
        UiPumpUntilIdle();
        CCurve& w = *dialog->GetWorkingCurve();
        auto expectTyped = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_NEAR(w.GetDirStart(), c.tangent, 1e-9);
            EXPECT_NEAR(w.GetRadius(), 200.12345, 1e-9);
            EXPECT_NEAR(w.GetDelta(), c.delta, 1e-9);
            // Clockwise from the PC: the centre to the right of the tangent.
            const double R = 200.12345, t = c.tangent * kRad, d = c.delta * kRad;
            const double ce = w.GetStart()->GetEasting() + R * std::cos(t);
            const double cn = w.GetStart()->GetNorthing() - R * std::sin(t);
            // The PT: the centre's radius to the PC turned clockwise by delta.
            const double back = t - M_PI / 2.0 + d; // azimuth centre -> PT
            EXPECT_NEAR(w.GetEnd()->GetEasting(), ce + R * std::sin(back), 1e-6);
            EXPECT_NEAR(w.GetEnd()->GetNorthing(), cn + R * std::cos(back), 1e-6);
        };
        expectTyped("typed");
        // The tangent cell shows the typed direction in the setting's type.
        const double shown = units->ParseDirection(CString(Text(grid, CCurveEditorDlg::RowPCTangent).c_str()));
        const double step = c.angleUnit == CUnitsSettings::kUnitGons ? 0.005 * 0.9 : 0.5 / 3600.0;
        EXPECT_NEAR(shown, c.tangent, step + 1e-9) << Text(grid, CCurveEditorDlg::RowPCTangent);
        if (!reopen)
            continue;
        for (int pass = 0; pass < 2; ++pass)
            for (int row : rows)
                EndEdit(dialog.get(), grid, row, 1, Text(grid, row).c_str());
        UiPumpUntilIdle();
        expectTyped("opened again");
    }
}

// Typed once: the south azimuth in DMS and the digits are taken and shown.
TEST_F(ReviewStep93Curve, TypedTangentRadiusAndDeltaAreTaken) { TypeTheCurve(false); }

// FAILS: the curve editor applies every ended in-place edit, and the grid
// ends one with the cell's shown text when a cell is opened and closed
// without typing: 200.12345 becomes 200.12 (US feet, 2 decimals) or 200.123,
// 123.45678 gon 123.46, 225 30 25.4 south azimuth 25", 33.33333 gon 33.33;
// the PT moves 0.011 ft.
TEST_F(ReviewStep93Curve, TypedValuesKeptWhenCellsAreOpenedAgain) { TypeTheCurve(true); }

// FAILS: the slope text of the grade model and zone modifier grids prints
// "%.3f%%" itself: a slope of -0.0004 % (a vertical distance of -0.00004
// over 10) or a flat zone's -1e-14 from the arithmetic reads "-0.000%".
TEST(ReviewStep93Slope, ASlopeThatRoundsToZeroCarriesNoSign)
{
    const struct {
        double slope;
        const char* shown;
    } cases[] = { { -0.0004, "0.000%" }, { 0.0004, "0.000%" }, { -1e-14, "0.000%" }, { -0.0006, "-0.001%" },
        { road_editor::SlopeOfRise(-0.00004, 10.0), "0.000%" } };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(road_editor::Percent(c.slope)), c.shown) << c.slope;
}

// FAILS: the spiral-curve-spiral editor applies a cell's shown text when it
// is opened and closed without typing, as the curve editor does: spiral
// lengths 40.12345 and 60.12345, radius 200.12345 and arc length 50.12345
// (US feet, 2 decimals) become 40.12, 60.12, 200.12 and 50.12. Typed once
// they are kept.
TEST_F(ReviewStep93Curve, SpiralGroupKeepsTypedValuesWhenCellsAreOpenedAgain)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    units->SetDistancePrecision(2, 0);
    CSpiral in, out;
    CCurve arc;
    in.CreatePoints();
    arc.CreatePoints();
    out.CreatePoints();
    in.SetDirStart(45.0);
    in.SetStaStart(1000.0);
    CSpiralCurveSpiralDlg spirals;
    spirals.ShowModeless(1);
    spirals.Edit(&in, &arc, &out, nullptr, &owner);
    UiPumpUntilIdle();
    CGridCtrl* grid = spirals.GetGrid();
    using S = CSpiralCurveSpiralDlg;
    const int rows[] = { S::RowSpiralInLength, S::RowSpiralOutLength, S::RowRadius, S::RowCurveLength };
    const char* typed[] = { "40.12345", "60.12345", "200.12345", "50.12345" };
    for (int i = 0; i < 4; ++i)
        EndEdit(&spirals, grid, rows[i], 1, typed[i]);
    UiPumpUntilIdle();
    auto expectTyped = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(spirals.GetWorkingSpiralIn()->GetLength(), 40.12345, 1e-9);
        EXPECT_NEAR(spirals.GetWorkingSpiralOut()->GetLength(), 60.12345, 1e-9);
        EXPECT_NEAR(spirals.GetWorkingCurve()->GetRadius(), 200.12345, 1e-9);
        EXPECT_NEAR(spirals.GetWorkingCurve()->GetLength(), 50.12345, 1e-9);
    };
    expectTyped("typed");
    for (int pass = 0; pass < 2; ++pass)
        for (int row : rows)
            EndEdit(&spirals, grid, row, 1, Text(grid, row).c_str());
    UiPumpUntilIdle();
    expectTyped("opened again");
}
