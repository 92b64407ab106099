// The COGO tools in US survey feet with the project's combined scale factor
// on, as an opened project runs (the job's factor, the library's option
// on): a typed length is a ground distance laid out on the grid times the
// factor, and a length taken from grid coordinates is shown on the ground,
// divided by it. References are worked out here from the typed values and
// the factor, never read back from the tools.
#include "CogoToolsFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "cogotools/CInverseToolbar.h"
#include "cogotools/CStationOffsetToolbar.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "foundation/tests/ScaleFactorScope.h"
#include "model/CCgPoint.h"

#include <cmath>

namespace kw_ground_lengths_test {

// The factors of the field: a projection's grid scale at sea level, and one
// at height; both worked at once would hide a factor applied twice.
const double kFactors[] = { 0.99962, 1.0004 };

class GroundLengthsOnTheGridTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    }
    // The report line that starts with `label`, in the part that starts
    // with `part` ("Ground - " or "Grid - ").
    static std::string ReportLine(const std::string& report, const std::string& part, const std::string& label)
    {
        const size_t from = report.find(part);
        if (from == std::string::npos)
            return "(no " + part + ")";
        const size_t at = report.find(label, from);
        if (at == std::string::npos)
            return "(no " + label + ")";
        return report.substr(at, report.find("\r\n", at) - at);
    }
    std::string Shown(double value) { return std::string(units->FormatDistance(value, 0, 0, 0, -1)); }
};

} // namespace kw_ground_lengths_test
using namespace kw_ground_lengths_test;

// The library's one conversion: lengths by the factor, areas by its square,
// the no-value mark untouched, and nothing while the option is off.
TEST_F(GroundLengthsOnTheGridTest, TheOneConversionScalesLengthsAndAreas)
{
    for (const double k : kFactors) {
        SCOPED_TRACE(k);
        {
            ScaleFactorScope on(k, app->GetJobSettings());
            EXPECT_DOUBLE_EQ(cogo_ground_to_grid(157.08), 157.08 * k);
            EXPECT_DOUBLE_EQ(cogo_grid_to_ground(157.08 * k), 157.08);
            EXPECT_DOUBLE_EQ(cogo_grid_area_to_ground(2.0e8 * k * k), 2.0e8);
            EXPECT_EQ(cogo_ground_to_grid(cogo_no_value), cogo_no_value);
            EXPECT_EQ(cogo_grid_to_ground(cogo_no_value), cogo_no_value);
            EXPECT_EQ(cogo_grid_area_to_ground(cogo_no_value), cogo_no_value);
        }
        app->GetJobSettings()->scale_factor = k;
        cogo_set_scale_factor(k);
        cogo_set_scale_factor_option(0);
        EXPECT_EQ(cogo_ground_to_grid(157.08), 157.08);
        EXPECT_EQ(cogo_grid_to_ground(157.08), 157.08);
        app->GetJobSettings()->scale_factor = 1.0;
        cogo_set_scale_factor(1.0);
    }
}

// Station/Offset: an offset point of a typed station and offset lies on the
// grid at the ground values times k along and across an east line from the
// origin; a point's station and offset come back on the ground.
TEST_F(GroundLengthsOnTheGridTest, StationOffsetTakesAndShowsGroundValues)
{
    FigureRecord* line
        = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 500, 0), LineCommandStraight } });
    Point("9", 157.08, 3.2);
    for (const double k : kFactors) {
        SCOPED_TRACE(k);
        ScaleFactorScope on(k, app->GetJobSettings());
        Frame()->ShowStationOffsetToolbar(1, line);
        UiPumpUntilIdle();
        CStationOffsetToolbar* bar = Frame()->GetStationOffsetToolbar();
        auto mode = [bar](int value) {
            CValueCombo& list = bar->GetModeList();
            list.SelectValue(value, 1);
            bar->SendMessage(WM_COMMAND, MAKEWPARAM(CStationOffsetToolbar::IdMode, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
            UiPumpUntilIdle();
        };
        auto enter = [bar](UINT box, const char* text) {
            Type(bar->GetBox(box), text);
            Leave(bar->GetModeList());
        };
        mode(CStationOffsetToolbar::ModeOffsetPoint);
        enter(CStationOffsetToolbar::IdStart, "1000");
        enter(CStationOffsetToolbar::IdStation, "1157.08");
        enter(CStationOffsetToolbar::IdOffset, "5");
        CWnd* right = bar->GetDlgItem(CStationOffsetToolbar::IdRight);
        ASSERT_NE(right, nullptr);
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(CStationOffsetToolbar::IdRight, BN_CLICKED),
            reinterpret_cast<LPARAM>(right->GetSafeHwnd()));
        UiPumpUntilIdle();
        ASSERT_EQ(bar->IsSolutionValid(), 1);
        EXPECT_NEAR(bar->GetResultPoint().east, 157.08 * k, 1e-9);
        EXPECT_NEAR(bar->GetResultPoint().north, -5.0 * k, 1e-9);
        mode(CStationOffsetToolbar::ModeStationPoint);
        enter(CStationOffsetToolbar::IdPoint, "9");
        ASSERT_EQ(bar->IsSolutionValid(), 1);
        EXPECT_NEAR(bar->GetStation(), 1000.0 + 157.08 / k, 1e-9);
        EXPECT_NEAR(bar->GetOffset(), -3.2 / k, 1e-9);
        Frame()->ShowStationOffsetToolbar(0, nullptr);
        UiPumpUntilIdle();
    }
}

// The drawing tool lays a typed distance out times k, and its observation
// record keeps the ground distance typed.
TEST_F(GroundLengthsOnTheGridTest, TheDrawingToolLaysTheTypedDistanceOut)
{
    Point("S", 1000, 1000, 50);
    int id = 100;
    for (const double k : kFactors) {
        SCOPED_TRACE(k);
        ScaleFactorScope on(k, app->GetJobSettings());
        Frame()->ShowDrawToolbar(1, "S", nullptr);
        UiPumpUntilIdle();
        CDrawToolbar* bar = Frame()->GetDrawToolbar();
        bar->SetDirection(90.0);
        bar->SetDistance(157.08);
        bar->OnStore();
        const std::string stored = std::to_string(id++);
        CCgPoint* end = points->FindPoint(stored.c_str());
        ASSERT_NE(end, nullptr) << stored;
        EXPECT_NEAR(end->GetX(), 1000.0 + 157.08 * k, 1e-9);
        EXPECT_NEAR(end->GetY(), 1000.0, 1e-9);
        const auto ob = RawLines("OB,");
        ASSERT_FALSE(ob.empty());
        EXPECT_NE(ob.back().find("SD157.0800"), std::string::npos) << ob.back();
        Frame()->ShowDrawToolbar(0, nullptr, nullptr);
        UiPumpUntilIdle();
    }
}

// The inverse report gives each course on the ground (grid over k) and on
// the grid (the coordinates' own distance), its total too.
TEST_F(GroundLengthsOnTheGridTest, TheInverseReportsGroundAndGrid)
{
    Point("A", 0, 0);
    Point("B", 300, 400);
    for (const double k : kFactors) {
        SCOPED_TRACE(k);
        ScaleFactorScope on(k, app->GetJobSettings());
        Frame()->ShowInverseToolbar(1, nullptr, nullptr, 0);
        UiPumpUntilIdle();
        CInverseToolbar* bar = Frame()->GetInverseToolbar();
        Type(bar->GetBox(0), "A");
        Leave(bar->GetModeList());
        Type(bar->GetBox(1), "B");
        Leave(bar->GetModeList());
        const std::string report(bar->GetLastReport());
        EXPECT_EQ(ReportLine(report, "Ground - ", "  Horizontal Dist"), "  Horizontal Dist " + Shown(500.0 / k));
        EXPECT_EQ(ReportLine(report, "Grid - ", "  Horizontal Dist"), "  Horizontal Dist " + Shown(500.0));
        EXPECT_EQ(ReportLine(report, "Grid - ", "  Total Dist"), "  Total Dist      " + Shown(500.0));
        Frame()->ShowInverseToolbar(0, nullptr, nullptr, 0);
        UiPumpUntilIdle();
    }
}

// A project point moved by a bearing and distance goes the distance times k
// on the grid, and the distance between two points is shown on the ground.
TEST_F(GroundLengthsOnTheGridTest, PointsMovedAndMeasuredByBearing)
{
    for (const double k : kFactors) {
        SCOPED_TRACE(k);
        ScaleFactorScope on(k, app->GetJobSettings());
        CCgPoint from;
        from.SetX(1000.0);
        from.SetY(2000.0);
        from.SetZ(10.0);
        CCgPoint moved;
        from.MoveByBearing(157.08, 90.0, &moved);
        EXPECT_NEAR(moved.GetX(), 1000.0 + 157.08 * k, 1e-9);
        EXPECT_NEAR(moved.GetY(), 2000.0, 1e-9);
        EXPECT_NEAR(from.DistanceTo(&moved, 0), 157.08, 1e-9);
    }
}
