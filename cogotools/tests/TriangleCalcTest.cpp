// The triangle calculator driven through its boxes and buttons: each
// method solved, the failures that leave a message, values kept across a
// change of method, the box bounds, and the area in other units.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CTriangleDlg.h"
#include "shell/ReportViewerDlg.h"

#include <cmath>

namespace kw_triangle_calc_test {

constexpr double kDeg = 57.295779513082195;

class TriangleCalcTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        dlg = app->GetTriangleDlg();
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
    }
    void Method(int method)
    {
        // As the list tells its dialog when the user picks an entry.
        CValueCombo& list = dlg->GetMethodList();
        list.SelectValue(method, 1);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CTriangleDlg::IdMethod, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    void Enter(const char* first, const char* second, const char* third)
    {
        const char* texts[3] = { first, second, third };
        for (int i = 0; i < 3; ++i)
            Type(dlg->GetValueBox(i), texts[i]);
        Leave(dlg->GetMethodList());
    }
    std::string BoxText(int i)
    {
        CString text;
        dlg->GetValueBox(i).GetWindowText(text);
        return std::string(text);
    }
    // Clicks "View Results"; the report (empty when none came up).
    std::string ViewResults()
    {
        std::string shown;
        UiQueueIdleAction([&shown] {
            if (auto* viewer = ActiveDialog<CReportViewerDlg>()) {
                shown = std::string(viewer->GetText());
                viewer->SendMessage(WM_COMMAND, IDCANCEL, 0);
            }
        });
        boxes.clear();
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
        return shown;
    }

    CTriangleDlg* dlg = nullptr;
};

TEST_F(TriangleCalcTest, SideSideSideThreeFourFive)
{
    Method(CTriangleDlg::SideSideSide);
    Enter("3", "4", "5");
    const std::string report = ViewResults();
    EXPECT_NEAR(dlg->Angle(0) * kDeg, 36.8699, 1e-4);
    EXPECT_NEAR(dlg->Angle(1) * kDeg, 53.1301, 1e-4);
    EXPECT_NEAR(dlg->Angle(2) * kDeg, 90.0, 1e-9);
    EXPECT_NEAR(dlg->Area(), 6.0, 1e-9);
    EXPECT_NE(report.find("Angle C: 90"), std::string::npos) << report;
    EXPECT_NE(report.find("Area:    6.000"), std::string::npos) << report;
    EXPECT_EQ(report.find("Solution 1"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TriangleCalcTest, EachMethodAgreesWithTheSameTriangle)
{
    // The 3-4-5 triangle given by each method's parts.
    const double A = std::atan2(3.0, 4.0) * kDeg, B = std::atan2(4.0, 3.0) * kDeg;
    struct Case {
        int method;
        std::string v1, v2, v3;
    } cases[] = {
        { CTriangleDlg::AngleSideAngle, std::to_string(A), "5", std::to_string(B) },
        { CTriangleDlg::SideAngleAngle, "3", std::to_string(A), std::to_string(B) },
        { CTriangleDlg::SideAngleSide, "3", "90", "4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Method(c.method);
        Enter(c.v1.c_str(), c.v2.c_str(), c.v3.c_str());
        ASSERT_FALSE(ViewResults().empty());
        EXPECT_NEAR(dlg->Side(0), 3.0, 1e-3);
        EXPECT_NEAR(dlg->Side(1), 4.0, 1e-3);
        EXPECT_NEAR(dlg->Side(2), 5.0, 1e-3);
        EXPECT_NEAR(dlg->Area(), 6.0, 1e-3);
    }
}

TEST_F(TriangleCalcTest, NoTriangleGivesTheMessage)
{
    struct Case {
        int method;
        const char *v1, *v2, *v3;
    } cases[] = {
        { CTriangleDlg::SideSideSide, "1", "2", "5" },   // sides that do not close
        { CTriangleDlg::SideSideAngle, "1", "5", "30" }, // b sin A > a
        { CTriangleDlg::AngleSideAngle, "100", "5", "80" }, // angles reach 180
        { CTriangleDlg::AngleSideAngle, "101", "5", "80" },
        { CTriangleDlg::SideAngleAngle, "5", "120", "70" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Method(c.method);
        Enter(c.v1, c.v2, c.v3);
        EXPECT_TRUE(ViewResults().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Unable to determine triangle solutions. Please review parameters.");
        EXPECT_EQ(boxCaptions.back(), "Triangle Calculator");
    }
    // A missing part is no triangle either.
    Method(CTriangleDlg::SideSideSide);
    Enter("3", "", "5");
    EXPECT_TRUE(ViewResults().empty());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(TriangleCalcTest, SideSideAngleHasTwoSolutions)
{
    Method(CTriangleDlg::SideSideAngle);
    Enter("6", "10", "30");
    const std::string report = ViewResults();
    ASSERT_TRUE(dlg->HasSecondSolution());
    EXPECT_NEAR(dlg->Angle(1) * kDeg, std::asin(10.0 * 0.5 / 6.0) * kDeg, 1e-9);
    EXPECT_NEAR(dlg->Angle(1, 1) * kDeg, 180.0 - dlg->Angle(1) * kDeg, 1e-9);
    for (int s = 0; s < 2; ++s) {
        // Each solution closes: c by the law of cosines from a, b and C.
        const double a = dlg->Side(0, s), b = dlg->Side(1, s), c = dlg->Side(2, s), C = dlg->Angle(2, s);
        EXPECT_NEAR(c * c, a * a + b * b - 2 * a * b * std::cos(C), 1e-9);
    }
    EXPECT_NE(report.find("** Solution 1 **"), std::string::npos);
    EXPECT_NE(report.find("** Solution 2 **"), std::string::npos);

    // Where the second triangle would have no third angle, only one stands.
    Enter("10", "6", "30");
    const std::string single = ViewResults();
    EXPECT_FALSE(dlg->HasSecondSolution());
    EXPECT_NE(single.find("** Solution 1 **"), std::string::npos);
    EXPECT_EQ(single.find("** Solution 2 **"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

// The exact right-angled cases: sin B or cos C reaches 1 only within
// rounding of the degree constant, and the triangle is the one right
// triangle, given once.
TEST_F(TriangleCalcTest, ExactRightAnglesAreTriangles)
{
    struct Case {
        int method;
        const char *v1, *v2, *v3;
        double a, b, c, A, B, C;
    } cases[] = {
        // a = 5, b = 10, A = 30: B = 90, C = 60, c = 10 cos 30.
        { CTriangleDlg::SideSideAngle, "5", "10", "30", 5.0, 10.0, 10.0 * std::sqrt(3.0) / 2.0, 30.0, 90.0, 60.0 },
        { CTriangleDlg::SideSideAngle, "1", "2", "30", 1.0, 2.0, std::sqrt(3.0), 30.0, 90.0, 60.0 },
        { CTriangleDlg::SideSideAngle, "7", "7", "90", 7.0, 7.0, 0.0, 90.0, 90.0, 0.0 }, // no triangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v1 << " " << c.v2 << " " << c.v3);
        Method(c.method);
        Enter(c.v1, c.v2, c.v3);
        const std::string report = ViewResults();
        if (c.C == 0.0) {
            EXPECT_TRUE(report.empty());
            EXPECT_EQ(boxes.size(), 1u);
            continue;
        }
        ASSERT_FALSE(report.empty());
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(dlg->HasSecondSolution());
        EXPECT_EQ(report.find("** Solution 2 **"), std::string::npos);
        EXPECT_NEAR(dlg->Side(2), c.c, 1e-9);
        EXPECT_NEAR(dlg->Angle(1) * kDeg, c.B, 1e-9);
        EXPECT_NEAR(dlg->Angle(2) * kDeg, c.C, 1e-9);
        EXPECT_NEAR(dlg->Area(), c.a * c.c / 2.0, 1e-9);
    }
}

TEST_F(TriangleCalcTest, OutOfBoundValuesEmptyTheirBox)
{
    Method(CTriangleDlg::AngleSideAngle);
    struct Case {
        const char* text;
        int box;
        bool kept;
    } cases[] = {
        { "0", 0, false }, { "-5", 0, false }, { "180", 0, false }, { "200", 2, false },
        { "179.9", 0, true }, { "0.0001", 2, true }, { "0", 1, false }, { "-3", 1, false }, { "nan", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(dlg->GetValueBox(c.box), c.text);
        Leave(dlg->GetMethodList());
        EXPECT_EQ(BoxText(c.box).empty(), !c.kept) << BoxText(c.box);
    }
}

TEST_F(TriangleCalcTest, ValuesSurviveAChangeOfMethod)
{
    Method(CTriangleDlg::SideSideSide);
    Enter("3", "4", "5");
    ViewResults();
    Method(CTriangleDlg::AngleSideAngle);
    EXPECT_EQ(dlg->GetMethod(), CTriangleDlg::AngleSideAngle);
    EXPECT_EQ(BoxText(0).rfind("36.8699", 0), 0u) << BoxText(0);
    EXPECT_EQ(BoxText(1).rfind("5.000", 0), 0u) << BoxText(1);
    EXPECT_EQ(BoxText(2).rfind("53.1301", 0), 0u) << BoxText(2);
    // Hiding and showing again keeps them too.
    dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(dlg->IsWindowVisible());
    dlg->ShowModeless(1);
    UiPumpUntilIdle();
    EXPECT_EQ(BoxText(1).rfind("5.000", 0), 0u);
}

// Side a, the angle C and side b typed with more digits than the boxes
// show, every box then left again without typing (the dialog rewrites all
// three rounded after each one it reads): the solution is the typed
// triangle's, by the law of cosines.
TEST_F(TriangleCalcTest, BoxesClickedThroughKeepTheTypedDigits)
{
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        UseUnits(c);
        Method(CTriangleDlg::SideAngleSide);
        Enter("100.12345", c.angleText, "80.12345");
        ClickThrough({ &dlg->GetValueBox(0), &dlg->GetValueBox(1), &dlg->GetValueBox(2) }, dlg->GetMethodList());
        ASSERT_FALSE(ViewResults().empty());
        const double a = 100.12345, b = 80.12345, C = c.angle / kDeg;
        EXPECT_NEAR(dlg->Side(0), a, 1e-9);
        EXPECT_NEAR(dlg->Side(1), b, 1e-9);
        EXPECT_NEAR(dlg->Angle(2), C, 1e-12);
        EXPECT_NEAR(dlg->Side(2), std::sqrt(a * a + b * b - 2.0 * a * b * std::cos(C)), 1e-6);
        EXPECT_NEAR(dlg->Area(), 0.5 * a * b * std::sin(C), 1e-6);
    }
}

} // namespace kw_triangle_calc_test
using namespace kw_triangle_calc_test;
