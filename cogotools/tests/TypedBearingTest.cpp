// A quadrant bearing typed into a direction box names one direction from
// north whatever the project's direction type: under north azimuths, south
// azimuths and bearings, in degrees and in DMS, every tool that takes a
// direction lays it out the same way. The expected positions are worked out
// here from the north azimuth the bearing names.
#include "CogoToolsFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "cogotools/COffsetIntersectToolbar.h"
#include "cogotools/CRotateTranslateScaleDlg.h"
#include "cogotools/CTraverseToolbar.h"
#include "shell/MessageDlg.h"

#include <cmath>

namespace kw_typed_bearing_test {

struct BearingCase {
    const char* text;
    double azimuth; // the north azimuth it names, degrees
    // Another bearing crossing it, for the tools that need two lines.
    const char* crossingText;
    double crossingAzimuth;
    int directionType; // 0 north azimuth, 1 south azimuth, 2 bearings
    int angleUnit;
};

std::ostream& operator<<(std::ostream& out, const BearingCase& c)
{
    return out << c.text << " type " << c.directionType << " unit " << c.angleUnit;
}

std::vector<BearingCase> Cases()
{
    std::vector<BearingCase> cases;
    for (int type : { 0, 1, 2 }) {
        for (int unit : { CUnitsSettings::kUnitDegrees, CUnitsSettings::kUnitDegMinSec }) {
            cases.push_back({ "S 30 W", 210.0, "N 60 W", 300.0, type, unit });
            cases.push_back({ "N 45 E", 45.0, "S 45 E", 135.0, type, unit });
        }
        // Seconds typed in a DMS bearing, and a bearing's angle in gons
        // (30 gons are 27 degrees, 45 gons 40.5).
        cases.push_back({ "S 30 00 15 W", 210.0 + 15.0 / 3600.0, "N 59 59 45 W", 300.0 + 15.0 / 3600.0, type,
            CUnitsSettings::kUnitDegMinSec });
        cases.push_back({ "S 30 W", 207.0, "N 60 W", 306.0, type, CUnitsSettings::kUnitGons });
        cases.push_back({ "N 45 E", 40.5, "S 45 E", 139.5, type, CUnitsSettings::kUnitGons });
    }
    return cases;
}

// A plain number, typed as the project shows a direction, as a north azimuth.
double PlainDirection(double typed, const BearingCase& c)
{
    const double degrees = c.angleUnit == CUnitsSettings::kUnitGons ? typed * 0.9 : typed;
    return c.directionType == 1 ? degrees + 180.0 : degrees;
}

constexpr double kRad = M_PI / 180.0;

class TypedBearingTest : public CogoToolsFixture, public ::testing::WithParamInterface<BearingCase> {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        units->SetDirectionType(GetParam().directionType, 0);
        units->SetAngleUnit(GetParam().angleUnit, 0);
        Point("1", 1000, 2000, 50);
    }
    // Where 100 along the bearing from point 1 lies.
    double East(double distance = 100) const { return 1000 + distance * std::sin(GetParam().azimuth * kRad); }
    double North(double distance = 100) const { return 2000 + distance * std::cos(GetParam().azimuth * kRad); }
};

} // namespace kw_typed_bearing_test
using namespace kw_typed_bearing_test;

TEST_P(TypedBearingTest, TheUnitsObjectReadsTheDirectionItNames)
{
    const BearingCase& c = GetParam();
    EXPECT_NEAR(units->ParseDirection(c.text), c.azimuth, 1e-12);
    EXPECT_NEAR(units->ParseDirection(c.crossingText), c.crossingAzimuth, 1e-12);
    // What is shown reads back as the same direction.
    EXPECT_NEAR(units->ParseDirection(units->FormatDirection(c.azimuth)), c.azimuth, 1e-9);
    // A plain number is a direction as the project shows it, and a point
    // pair the direction between the points.
    EXPECT_NEAR(units->ParseDirection("30"), PlainDirection(30, c), 1e-12);
    Point("2", 1000 + std::sin(c.azimuth * kRad), 2000 + std::cos(c.azimuth * kRad));
    EXPECT_NEAR(units->ParseDirection("1..2"), c.azimuth, 1e-9);
    EXPECT_TRUE(boxes.empty());
}

TEST_P(TypedBearingTest, TheTraverseToolLaysTheLegOutAlongIt)
{
    using T = CTraverseToolbar;
    Frame()->ShowTraverseToolbar(1);
    UiPumpUntilIdle();
    T* bar = static_cast<T*>(Frame()->GetBar(CMainFrame::BarTraverse));
    Type(bar->GetPointBox(1), "1");
    Type(bar->GetValueBox(1), GetParam().text);
    Type(bar->GetValueBox(2), "100");
    Leave(bar->GetMethodList());
    ASSERT_EQ(bar->IsSolutionValid(), 1);
    EXPECT_NEAR(bar->GetSolution().east, East(), 1e-9);
    EXPECT_NEAR(bar->GetSolution().north, North(), 1e-9);
    // The box shows the same direction as the project shows directions.
    EXPECT_EQ(std::string(bar->GetValueBox(1).GetWindowTextString()),
        std::string(units->FormatDirection(GetParam().azimuth)));
    EXPECT_TRUE(boxes.empty());
}

TEST_P(TypedBearingTest, TheOffsetIntersectionCrossesTheLinesItNames)
{
    const BearingCase& c = GetParam();
    Point("2", 1100, 2100);
    Frame()->ShowOffsetIntersectToolbar(1);
    UiPumpUntilIdle();
    auto* bar = static_cast<COffsetIntersectToolbar*>(Frame()->GetBar(CMainFrame::BarOffsetIntersect));
    const struct {
        const char* point;
        const char* direction;
    } lines[2] = { { "1", c.text }, { "2", c.crossingText } };
    for (int line = 1; line <= 2; ++line) {
        Type(bar->GetPointBox(line), lines[line - 1].point);
        Type(bar->GetDirectionBox(line), lines[line - 1].direction);
        Type(bar->GetOffsetBox(line), "5");
        Leave(bar->GetPointBox(line == 1 ? 2 : 1));
    }
    ASSERT_EQ(bar->IsSolutionValid(), 1);
    // Each line through its point moved 5 to the right of its direction,
    // crossed by Cramer's rule.
    const double a1 = c.azimuth * kRad, a2 = c.crossingAzimuth * kRad;
    const double e1 = 1000 + 5 * std::cos(a1), n1 = 2000 - 5 * std::sin(a1);
    const double e2 = 1100 + 5 * std::cos(a2), n2 = 2100 - 5 * std::sin(a2);
    const double det = std::sin(a1) * -std::cos(a2) + std::cos(a1) * std::sin(a2);
    const double t = ((e2 - e1) * -std::cos(a2) + (n2 - n1) * std::sin(a2)) / det;
    EXPECT_NEAR(bar->GetSolution().east, e1 + t * std::sin(a1), 1e-6);
    EXPECT_NEAR(bar->GetSolution().north, n1 + t * std::cos(a1), 1e-6);
    EXPECT_TRUE(boxes.empty());
}

TEST_P(TypedBearingTest, RotateTranslateScaleMovesThePointsAlongIt)
{
    using R = CRotateTranslateScaleDlg;
    R* dlg = app->GetRotateTranslateScaleDlg();
    dlg->Begin(nullptr);
    dlg->ShowModeless(1);
    UiPumpUntilIdle();
    Type(dlg->GetBox(R::IdAddDirection), GetParam().text);
    Type(dlg->GetBox(R::IdDistance), "100");
    Leave(dlg->GetBox(R::IdScaleFactor));
    EXPECT_TRUE(boxes.empty());
    UiQueueIdleAction([] {
        auto* ask = ActiveDialog<CMessageDlg>();
        ASSERT_NE(ask, nullptr);
        ask->SetDlgItemText(CMessageDlg::IDC_TEXT, "1");
        ask->SendMessage(WM_COMMAND, IDOK, 0);
    });
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_NEAR(points->FindPoint("1")->GetX(), East(), 1e-9);
    EXPECT_NEAR(points->FindPoint("1")->GetY(), North(), 1e-9);
}

TEST_P(TypedBearingTest, TheDrawingToolDrawsAlongIt)
{
    Frame()->ShowDrawToolbar(1, "1", nullptr);
    UiPumpUntilIdle();
    CDrawToolbar* bar = Frame()->GetDrawToolbar();
    // Typed key by key: the preview follows without a message for the
    // letters and numbers on the way.
    Type(bar->GetDirectionBox(), GetParam().text);
    Type(bar->GetDistanceBox(), "100");
    Leave(bar->GetStartBox());
    EXPECT_NEAR(bar->GetDirection(), GetParam().azimuth, 1e-12);
    bar->OnStore();
    CCgPoint* stored = points->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetX(), East(), 1e-9);
    EXPECT_NEAR(stored->GetY(), North(), 1e-9);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDirectionType, TypedBearingTest, ::testing::ValuesIn(Cases()));
