// Typed values in the COGO tools under the field units (US survey feet and
// gons to two decimals; international feet, DMS to the whole second and a
// south azimuth): values typed with more digits than the boxes show, every
// box then clicked through without typing, and what the tool computes
// against the geometry worked out here from the typed values.
#include "CogoToolsFixture.h"

#include "cogotools/CBaselineToolbar.h"
#include "cogotools/COffsetIntersectToolbar.h"
#include "cogotools/CDrawToolbar.h"
#include "cogotools/CTraverseToolbar.h"
#include "cogotools/CTriangleDlg.h"

#include <cmath>

namespace kw_review_step93_test {

constexpr double kRad = M_PI / 180.0;

// One unit setting; angles are given as typed and as decimal degrees.
struct UnitCase {
    const char* name;
    int length, lengthDecimals, angleUnit, angleDecimals, direction;
    // A direction as typed (in the setting's direction type) and as a
    // north azimuth in degrees.
    const char* directionText;
    double azimuth;
    // A plain angle as typed and in degrees.
    const char* angleText;
    double angle;
    // The direction's mirror about north (360 less the north azimuth), typed.
    const char* mirrorText;
};

const UnitCase kUnitCases[] = {
    { "US survey feet, gons", CUnitsSettings::kUnitUsFoot, 2, CUnitsSettings::kUnitGons, 2, 0, "123.45678",
        123.45678 * 0.9, "66.66667", 66.66667 * 0.9,
        "276.54322" },
    { "international feet, DMS, south azimuth", CUnitsSettings::kUnitFoot, 3, CUnitsSettings::kUnitDegMinSec, 0, 1,
        "225 30 25.4", 45.0 + 30.0 / 60.0 + 25.4 / 3600.0, "59 59 59.6", 59.0 + 59.0 / 60.0 + 59.6 / 3600.0,
        "134 29 34.6" },
};

class ReviewStep93Test : public CogoToolsFixture {
protected:
    void Use(const UnitCase& c)
    {
        units->SetDistanceUnits(c.length, 0);
        units->SetDistancePrecision(c.lengthDecimals, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetAnglePrecision(c.angleDecimals, 0);
        units->SetDirectionType(c.direction, 0);
    }
    // Every box gets the focus in turn and loses it, twice, without typing.
    static void ClickThrough(std::initializer_list<CWnd*> path, CWnd& last)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (CWnd* box : path)
                Leave(*box);
        Leave(last);
    }
    static std::string Text(CWnd& box) { return std::string(box.GetWindowTextString()); }

    // Each tool typed under both unit settings, its boxes then clicked
    // through when `clickThrough`; the solution against the typed values.
    void Traverse(bool clickThrough);
    void Draw(bool clickThrough);
    void OffsetIntersect(bool clickThrough);

    const double east0 = 6000000.456, north0 = 2000000.123;
};

} // namespace kw_review_step93_test
using namespace kw_review_step93_test;

// FAILS: the triangle calculator writes every box back rounded to the
// display after each box it reads (so a new method is offered the values)
// and leaving a box reads that text again: side a typed 100.12345 is solved
// as 100.12 (US feet, 2 decimals; 100.123 in international feet, 3), the
// angle C typed 66.66667 gon as 66.67 gon and 59 59 59.6 as 60 00 00; side c
// comes out 0.003 ft short, the area 0.27 sq ft.
TEST_F(ReviewStep93Test, TriangleBoxesClickedThroughKeepTheTypedDigits)
{
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        Use(c);
        CTriangleDlg* dlg = app->GetTriangleDlg();
        dlg->ShowModeless(1);
        UiPumpUntilIdle();
        CValueCombo& list = dlg->GetMethodList();
        list.SelectValue(CTriangleDlg::SideAngleSide, 1);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CTriangleDlg::IdMethod, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
        UiPumpUntilIdle();
        // Side a, the angle C between a and b, side b.
        Type(dlg->GetValueBox(0), "100.12345");
        Type(dlg->GetValueBox(1), c.angleText);
        Type(dlg->GetValueBox(2), "80.12345");
        Leave(list);
        ClickThrough({ &dlg->GetValueBox(0), &dlg->GetValueBox(1), &dlg->GetValueBox(2) }, list);
        dlg->SendMessage(WM_COMMAND, IDOK, 0); // View Results solves
        UiPumpUntilIdle();
        const double a = 100.12345, b = 80.12345, C = c.angle * kRad;
        const double side = std::sqrt(a * a + b * b - 2.0 * a * b * std::cos(C));
        EXPECT_NEAR(dlg->Side(0), a, 1e-9);
        EXPECT_NEAR(dlg->Side(1), b, 1e-9);
        EXPECT_NEAR(dlg->Angle(2), C, 1e-12);
        EXPECT_NEAR(dlg->Side(2), side, 1e-6);
        EXPECT_NEAR(dlg->Area(), 0.5 * a * b * std::sin(C), 1e-6);
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    }
}

// The traverse bar: a leg by direction and distance and an intersection of
// two directions, typed in the setting's direction type, every box then
// left again without typing. The boxes show the direction in the same type.
void kw_review_step93_test::ReviewStep93Test::Traverse(bool clickThrough)
{
    using T = CTraverseToolbar;
    int n = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        Use(c);
        const std::string first = "A" + std::to_string(n);
        const std::string second = "B" + std::to_string(n);
        ++n;
        Point(first.c_str(), east0, north0, 50);
        Point(second.c_str(), east0 + 500.0, north0);
        Frame()->ShowTraverseToolbar(1);
        UiPumpUntilIdle();
        T* bar = static_cast<T*>(Frame()->GetBar(CMainFrame::BarTraverse));
        auto method = [&](int m) {
            bar->GetMethodList().SelectValue(m, 1);
            bar->SendMessage(WM_COMMAND, MAKEWPARAM(T::IDC_METHOD, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(bar->GetMethodList().GetSafeHwnd()));
            UiPumpUntilIdle();
        };
        CPointIdEdit& p1 = bar->GetPointBox(1);
        CPointIdEdit& p2 = bar->GetPointBox(2);
        CPointIdEdit& v1 = bar->GetValueBox(1);
        CPointIdEdit& v2 = bar->GetValueBox(2);

        method(T::MethodTraverse);
        Type(p1, first.c_str());
        Type(v1, c.directionText);
        Type(v2, "100.12345");
        Leave(bar->GetMethodList());
        if (clickThrough)
            ClickThrough({ &p1, &v1, &v2 }, bar->GetMethodList());
        const double az = c.azimuth * kRad;
        ASSERT_EQ(bar->IsSolutionValid(), 1);
        EXPECT_NEAR(bar->GetSolution().east, east0 + 100.12345 * std::sin(az), 1e-6);
        EXPECT_NEAR(bar->GetSolution().north, north0 + 100.12345 * std::cos(az), 1e-6);
        // The direction box shows the typed direction type to its precision.
        const double shown = units->ParseDirection(CString(Text(v1).c_str()));
        const double step = c.angleUnit == CUnitsSettings::kUnitGons ? 0.005 * 0.9 : 0.5 / 3600.0;
        EXPECT_NEAR(shown, c.azimuth, step + 1e-9) << Text(v1);

        // Two directions from 1 and 2: 1's typed, 2's the reverse of the
        // typed one's mirror (a crossing 500 ft east of 1 and north).
        method(T::MethodDirectionDirection);
        Type(p1, first.c_str());
        Type(v1, c.directionText);
        Type(p2, second.c_str());
        Type(v2, c.mirrorText);
        Leave(bar->GetMethodList());
        if (clickThrough)
            ClickThrough({ &p1, &v1, &p2, &v2 }, bar->GetMethodList());
        ASSERT_EQ(bar->IsSolutionValid(), 1);
        // Symmetric about the perpendicular bisector of 1-2: the crossing
        // is 250 ft east of 1, 250 / tan(az) north.
        EXPECT_NEAR(bar->GetSolution().east, east0 + 250.0, 1e-6);
        EXPECT_NEAR(bar->GetSolution().north, north0 + 250.0 / std::tan(az), 1e-6);
        Frame()->ShowTraverseToolbar(0);
        UiPumpUntilIdle();
    }
}

// The drawing tool: a line by direction and distance typed in the
// setting's direction type, the boxes clicked through, then Store.
void kw_review_step93_test::ReviewStep93Test::Draw(bool clickThrough)
{
    int n = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        Use(c);
        const std::string start = "S" + std::to_string(n);
        const std::string stored = "D" + std::to_string(n++);
        Point(start.c_str(), east0, north0, 50);
        SetCurrentPointId(stored.c_str());
        Frame()->ShowDrawToolbar(1, start.c_str(), nullptr);
        UiPumpUntilIdle();
        CDrawToolbar* bar = Frame()->GetDrawToolbar();
        ASSERT_NE(bar, nullptr);
        Type(bar->GetDirectionBox(), c.directionText);
        Type(bar->GetDistanceBox(), "100.12345");
        Leave(bar->GetModeList());
        if (clickThrough)
            ClickThrough({ &bar->GetDirectionBox(), &bar->GetDistanceBox() }, bar->GetModeList());
        EXPECT_NEAR(bar->GetDirection(), c.azimuth, 1e-9) << Text(bar->GetDirectionBox());
        UiPumpUntilIdle();
        ASSERT_TRUE(bar->GetStoreButton().IsWindowEnabled());
        UiClickCenter(bar->GetStoreButton().GetSafeHwnd());
        UiPumpUntilIdle();
        const CCgPoint* point = points->FindPoint(stored.c_str());
        ASSERT_NE(point, nullptr);
        const double az = c.azimuth * kRad;
        EXPECT_NEAR(point->GetX(), east0 + 100.12345 * std::sin(az), 1e-6);
        EXPECT_NEAR(point->GetY(), north0 + 100.12345 * std::cos(az), 1e-6);
        Frame()->ShowDrawToolbar(0, nullptr, nullptr);
        UiPumpUntilIdle();
    }
}

// The offset intersection: two lines by point, direction and offset typed
// (the direction in the setting's type), every box clicked through.
void kw_review_step93_test::ReviewStep93Test::OffsetIntersect(bool clickThrough)
{
    int n = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        Use(c);
        const std::string first = "P" + std::to_string(n);
        const std::string second = "Q" + std::to_string(n);
        ++n;
        Point(first.c_str(), east0, north0, 10);
        Point(second.c_str(), east0 + 500.0, north0, 20);
        Frame()->ShowOffsetIntersectToolbar(1);
        UiPumpUntilIdle();
        auto* bar = static_cast<COffsetIntersectToolbar*>(Frame()->GetBar(CMainFrame::BarOffsetIntersect));
        Type(bar->GetPointBox(1), first.c_str());
        Type(bar->GetDirectionBox(1), c.directionText);
        Type(bar->GetOffsetBox(1), "5.12345");
        Type(bar->GetPointBox(2), second.c_str());
        Type(bar->GetDirectionBox(2), c.mirrorText);
        Type(bar->GetOffsetBox(2), "-7.12345");
        Leave(bar->GetPointBox(1));
        if (clickThrough)
            ClickThrough({ &bar->GetPointBox(1), &bar->GetDirectionBox(1), &bar->GetOffsetBox(1),
                             &bar->GetPointBox(2), &bar->GetDirectionBox(2), &bar->GetOffsetBox(2) },
                bar->GetPointBox(1));
        ASSERT_EQ(bar->IsSolutionValid(), 1);
        // Each line moved to the right of its direction by its offset;
        // crossing by Cramer's rule.
        const double a1 = c.azimuth * kRad, a2 = (360.0 - c.azimuth) * kRad;
        const double e1 = east0 + 5.12345 * std::cos(a1), n1 = north0 - 5.12345 * std::sin(a1);
        const double e2 = east0 + 500.0 - 7.12345 * std::cos(a2), n2 = north0 + 7.12345 * std::sin(a2);
        // e1 + t sin a1 = e2 + s sin a2; n1 + t cos a1 = n2 + s cos a2.
        const double det = std::sin(a1) * -std::cos(a2) + std::sin(a2) * std::cos(a1);
        const double t = ((e2 - e1) * -std::cos(a2) + std::sin(a2) * (n2 - n1)) / det;
        EXPECT_NEAR(bar->GetSolution().east, e1 + t * std::sin(a1), 1e-6);
        EXPECT_NEAR(bar->GetSolution().north, n1 + t * std::cos(a1), 1e-6);
        Frame()->ShowOffsetIntersectToolbar(0);
        UiPumpUntilIdle();
    }
}

// Typed once, each box left once: the traverse bar takes and shows the
// direction in the setting's type, and solves to the typed digits.
TEST_F(ReviewStep93Test, TraverseBarTakesTypedDirectionsInTheDirectionType) { Traverse(false); }

// Typed once: the offset intersection takes the south azimuth and the digits.
TEST_F(ReviewStep93Test, OffsetIntersectionTakesTheTypedLines) { OffsetIntersect(false); }

// FAILS: the traverse bar writes each value back rounded to the display
// (Refresh after every leave) and leaving a box reads that text again: a
// leg typed 100.12345 ft at 123.45678 gon is solved at 100.12 ft and
// 123.46 gon (0.006 ft off at 100 ft), at 225 30 25.4 south azimuth as 25".
TEST_F(ReviewStep93Test, TraverseBarBoxesClickedThroughKeepTheTypedDigits) { Traverse(true); }

// FAILS: the offset intersection's boxes are written back rounded and read
// again on leaving: the crossing moves 0.011 ft (gons, 2 decimals) and
// 0.0016 ft (DMS, whole seconds) from the typed lines.
TEST_F(ReviewStep93Test, OffsetIntersectionBoxesClickedThroughKeepTheTypedDigits) { OffsetIntersect(true); }

// FAILS: under a south azimuth the drawing tool takes a typed direction as
// a north azimuth once the box is left (typing previews it right, leaving
// reads the text as a plain angle): "225 30 25.4" draws and stores the line
// toward 225 deg north azimuth, 180 deg from the typed direction (142 ft
// off at 100 ft), and the box then shows 45 deg. North azimuth in gons,
// typed once, is right.
TEST_F(ReviewStep93Test, DrawToolTakesTheTypedDirection) { Draw(false); }

// FAILS: the drawing tool rewrites its distance and direction boxes rounded
// and reads them again on leaving (US feet, gons: 123.45678 gon drawn at
// 123.46, the stored point 0.006 ft off at 100 ft; DMS: 25.4" as 25"), on top
// of the south azimuth fault above.
TEST_F(ReviewStep93Test, DrawToolBoxesClickedThroughKeepTheTypedDigits) { Draw(true); }

// FAILS: the baseline bar writes its distance and offset back rounded after
// each leave and reads the box again on the next: typed 100.12345 and
// 5.12345 (stored right as typed when the boxes are left once) become 100.12
// and 5.12 in US feet to 2 decimals, 100.123 and 5.123 in feet to 3; the
// stored point moves 0.006 ft.
// The baseline offset: distance along and offset typed with more digits
// than shown, every box clicked through, the point stored to the right.
TEST_F(ReviewStep93Test, BaselineOffsetBoxesClickedThroughKeepTheTypedDigits)
{
    int n = 0;
    for (const UnitCase& c : kUnitCases) {
        SCOPED_TRACE(c.name);
        Use(c);
        const std::string first = "G" + std::to_string(n);
        const std::string second = "H" + std::to_string(n);
        const std::string stored = "O" + std::to_string(n);
        ++n;
        // A baseline 500 ft long toward a north azimuth of 36.87 degrees.
        Point(first.c_str(), east0, north0, 10);
        Point(second.c_str(), east0 + 300.0, north0 + 400.0, 20);
        Frame()->ShowBaselineToolbar(1);
        UiPumpUntilIdle();
        auto* bar = static_cast<CBaselineToolbar*>(Frame()->GetBar(CMainFrame::BarBaseline));
        bar->CheckDlgButton(CBaselineToolbar::IDC_LEFT, 0);
        bar->CheckDlgButton(CBaselineToolbar::IDC_RIGHT, BST_CHECKED);
        bar->SendMessage(WM_COMMAND, MAKEWPARAM(CBaselineToolbar::IDC_RIGHT, BN_CLICKED), 0);
        UiPumpUntilIdle();
        Type(bar->GetPointBox(1), first.c_str());
        Type(bar->GetPointBox(2), second.c_str());
        Type(bar->GetDistanceBox(), "100.12345");
        Type(bar->GetOffsetBox(), "5.12345");
        Leave(bar->GetPointBox(1));
        ClickThrough({ &bar->GetPointBox(1), &bar->GetPointBox(2), &bar->GetDistanceBox(), &bar->GetOffsetBox() },
            bar->GetPointBox(1));
        EXPECT_NEAR(bar->GetDistance(), 100.12345, 1e-9);
        EXPECT_NEAR(bar->GetOffset(), 5.12345, 1e-9);
        AnswerStore(stored.c_str());
        bar->OnStore();
        const CCgPoint* point = points->FindPoint(stored.c_str());
        ASSERT_NE(point, nullptr);
        // Along (0.6, 0.8), to the right (0.8, -0.6).
        EXPECT_NEAR(point->GetX(), east0 + 100.12345 * 0.6 + 5.12345 * 0.8, 1e-6);
        EXPECT_NEAR(point->GetY(), north0 + 100.12345 * 0.8 - 5.12345 * 0.6, 1e-6);
        Frame()->ShowBaselineToolbar(0);
        UiPumpUntilIdle();
    }
}
