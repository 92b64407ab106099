// The Calculations menu's curve calculator reaches the road object's
// alignment editor through the staking controller and opens its curve
// editor as the calculator, on a curve of its own.

#include "StakeEntryFixture.h"

#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CCurveEditorDlg.h"

#include <gtest/gtest.h>

#include <string>

namespace kw_curve_calculator_entry_test {

class CurveCalculatorEntryTest : public StakeEntryFixture { };

TEST_F(CurveCalculatorEntryTest, OpensTheCurveEditorAsTheCalculatorOnceForTheProgram)
{
    CAlignSettings* road = controller->GetRoadEditor();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(controller->GetRoadEditor(), road);

    controller->ShowCurveCalculator();
    UiPumpUntilIdle();
    CCurveEditorDlg* calculator = road->GetAlignEditor()->GetCurveEditor();
    ASSERT_NE(calculator, nullptr);
    ASSERT_NE(calculator->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(calculator->IsWindowVisible());
    EXPECT_TRUE(calculator->IsCalculator());
    EXPECT_EQ(std::string(calculator->GetCaption()), "Curve Calculator");
    // The temporary curve is gone; the calculator works on its copy, which
    // starts at the origin.
    ASSERT_NE(calculator->GetWorkingCurve(), nullptr);
    EXPECT_EQ(calculator->GetWorkingCurve()->GetStart()->GetEasting(), 0.0);
    EXPECT_EQ(calculator->GetWorkingCurve()->GetStart()->GetNorthing(), 0.0);

    // A second opening uses the same dialog.
    controller->ShowCurveCalculator();
    UiPumpUntilIdle();
    EXPECT_EQ(road->GetAlignEditor()->GetCurveEditor(), calculator);
    calculator->SendMessage(WM_CLOSE, 0, 0);
    UiPumpUntilIdle();
}

} // namespace kw_curve_calculator_entry_test
using namespace kw_curve_calculator_entry_test;
