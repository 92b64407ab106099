// The spiral editor: entries solve a working copy that is checked against
// the clothoid integrated here; an infinite radius on both ends fails and
// recovers; OK writes the copy back only when it solves; Cancel leaves the
// alignment's spiral as it was.
#include "RoadEditorTestSupport.h"

#include "roads/CSpiral.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CSpiralEditorDlg.h"

#include <cmath>

namespace kw_spiral_editor_dlg_test {

constexpr double kDeg = M_PI / 180.0;

// The end of an entry clothoid of length L into radius R, from (e0, n0) on
// azimuth az (degrees), turning right (+1) or left (-1): the tangent angle
// at s is s^2 / (2 R L); x and y are integrated by Simpson's rule.
struct Clothoid {
    double east, north, dirEnd;
};
Clothoid IntegrateClothoid(double e0, double n0, double az, double L, double R, int turn)
{
    const int steps = 2000;
    const double h = L / steps;
    double x = 0.0, y = 0.0;
    for (int i = 0; i <= steps; ++i) {
        const double s = i * h;
        const double phi = s * s / (2.0 * R * L);
        const double w = (i == 0 || i == steps) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        x += w * std::cos(phi);
        y += w * std::sin(phi);
    }
    x *= h / 3.0;
    y *= h / 3.0 * turn;
    const double a = az * kDeg;
    return { e0 + x * std::sin(a) + y * std::cos(a), n0 + x * std::cos(a) - y * std::sin(a),
        az + turn * L / (2.0 * R) / kDeg };
}

class SpiralEditorDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // An entry spiral from (E 1000, N 2000) on azimuth 30, station 500,
        // 60 long into radius 200, turning right.
        spiral.CreatePoints();
        spiral.GetStart()->SetEasting(1000.0);
        spiral.GetStart()->SetNorthing(2000.0);
        spiral.SetDirStart(30.0);
        spiral.SetStaStart(500.0);
        spiral.SetRadiusStartInfinite(true);
        spiral.SetRadiusEndInfinite(false);
        spiral.SetRadiusEnd(200.0);
        spiral.SetLength(60.0);
        spiral.SetRot(CSpiral::kClockwise);
        ASSERT_EQ(spiral.Solve(), 1);
        dialog = std::make_unique<CSpiralEditorDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&spiral, nullptr, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
        scripted.shown.clear();
    }

    void TearDown() override
    {
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    void Type(int row, const char* text) { EndEdit(dialog.get(), grid, row, 1, text); }

    void ExpectEnd(const CSpiral& s, int turn)
    {
        const Clothoid c = IntegrateClothoid(1000.0, 2000.0, 30.0, 60.0, 200.0, turn);
        EXPECT_NEAR(s.GetEnd()->GetEasting(), c.east, 1e-4);
        EXPECT_NEAR(s.GetEnd()->GetNorthing(), c.north, 1e-4);
        EXPECT_NEAR(s.GetDirEnd(), c.dirEnd, 1e-7);
        EXPECT_NEAR(std::fabs(s.GetTheta()), 60.0 / 400.0 / kDeg, 1e-7);
        // The start never moves.
        EXPECT_NEAR(s.GetStart()->GetEasting(), 1000.0, 1e-9);
        EXPECT_NEAR(s.GetStart()->GetNorthing(), 2000.0, 1e-9);
    }

    CSpiral spiral;
    CAlignEditorDlg owner;
    std::unique_ptr<CSpiralEditorDlg> dialog;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_spiral_editor_dlg_test
using namespace kw_spiral_editor_dlg_test;

TEST_F(SpiralEditorDlgTest, RightAndLeftFollowTheClothoid)
{
    ExpectEnd(*dialog->GetWorkingCopy(), +1);
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowDirection), "Right");
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowRadiusStart), "Infinite");
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowEndStation), std::string(units->FormatDistance(560.0, 1, 0, 0, -1)));

    Type(CSpiralEditorDlg::RowDirection, "Left");
    EXPECT_EQ(dialog->GetWorkingCopy()->GetRot(), CSpiral::kCounterClockwise);
    ExpectEnd(*dialog->GetWorkingCopy(), -1);
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowDirection), "Left");
    // Only the list's own text turns right again.
    Type(CSpiralEditorDlg::RowDirection, "RIGHT");
    EXPECT_EQ(dialog->GetWorkingCopy()->GetRot(), CSpiral::kClockwise);
    Type(CSpiralEditorDlg::RowDirection, "rite");
    EXPECT_EQ(dialog->GetWorkingCopy()->GetRot(), CSpiral::kCounterClockwise);
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(SpiralEditorDlgTest, EndingStationFollowsTheLength)
{
    Type(CSpiralEditorDlg::RowLength, "80");
    EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowEndStation), std::string(units->FormatDistance(580.0, 1, 0, 0, -1)));
    for (const char* typed : { "", "abc", "1e999" }) {
        Type(CSpiralEditorDlg::RowLength, typed);
        EXPECT_DOUBLE_EQ(dialog->GetWorkingCopy()->GetLength(), 80.0) << typed;
    }
}

TEST_F(SpiralEditorDlgTest, BothRadiiInfiniteFailsAndANumberRecovers)
{
    for (const char* infinite : { "INF", "Infinite" }) {
        scripted.shown.clear();
        Type(CSpiralEditorDlg::RowRadiusEnd, infinite);
        EXPECT_TRUE(dialog->GetWorkingCopy()->IsRadiusEndInfinite()) << infinite;
        ASSERT_EQ(scripted.shown.size(), 1u) << infinite;
        EXPECT_EQ(std::string(scripted.shown[0].text),
            "An error occured in the spiral computations, please confirm the input parameters.");
        EXPECT_EQ(Text(grid, CSpiralEditorDlg::RowRadiusEnd), "Infinite");
        for (int row = 0; row < CSpiralEditorDlg::RowCount; ++row) {
            EXPECT_EQ(Text(grid, row).find("nan"), std::string::npos) << row;
            EXPECT_EQ(Text(grid, row).find("inf"), std::string::npos) << row;
        }

        // OK does not write a spiral that fails into the alignment.
        scripted.shown.clear();
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(scripted.shown.size(), 1u);
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_FALSE(spiral.IsRadiusEndInfinite());

        scripted.shown.clear();
        Type(CSpiralEditorDlg::RowRadiusEnd, "200");
        EXPECT_TRUE(scripted.shown.empty());
        ExpectEnd(*dialog->GetWorkingCopy(), +1);
    }
}

TEST_F(SpiralEditorDlgTest, CancelKeepsTheAlignmentSpiralAndOkWritesTheCopy)
{
    const double east = spiral.GetEnd()->GetEasting();
    Type(CSpiralEditorDlg::RowLength, "90");
    Type(CSpiralEditorDlg::RowRadiusEnd, "150");
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_DOUBLE_EQ(spiral.GetLength(), 60.0);
    EXPECT_DOUBLE_EQ(spiral.GetRadiusEnd(), 200.0);
    EXPECT_DOUBLE_EQ(spiral.GetEnd()->GetEasting(), east);
    EXPECT_EQ(owner.GetSelectedElement(), &spiral);
    EXPECT_EQ(countContents(workareaSegment(map.view, "alignment/selected"), "everything"), 0);

    dialog->ShowModeless(1);
    dialog->Edit(&spiral, nullptr, &owner);
    Type(CSpiralEditorDlg::RowDirection, "Left");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    ExpectEnd(spiral, -1);
}

TEST_F(SpiralEditorDlgTest, OnlyTheFourInputRowsTakeAnEdit)
{
    for (int row = 0; row < CSpiralEditorDlg::RowCount; ++row) {
        const bool editable = row <= CSpiralEditorDlg::RowLength;
        EXPECT_EQ(grid->GetItemBkColour(row, 1) == RGB(230, 230, 230), !editable) << row;
        Tap(grid, row, 1);
        EXPECT_EQ(grid->IsEditing(), editable) << row;
        if (grid->IsEditing())
            grid->EndEditing();
    }
}

// The length and the end radius typed with more digits than the grid shows,
// their cells then opened and closed again without typing: the spiral keeps
// the typed values.
TEST_F(SpiralEditorDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    Type(CSpiralEditorDlg::RowLength, "60.12345");
    Type(CSpiralEditorDlg::RowRadiusEnd, "200.12345");
    CSpiral& w = *dialog->GetWorkingCopy();
    const double length = w.GetLength(), radius = w.GetRadiusEnd();
    EXPECT_NE(Text(grid, CSpiralEditorDlg::RowLength).find("60.123"), std::string::npos);
    for (int pass = 0; pass < 2; ++pass)
        for (int row : { CSpiralEditorDlg::RowLength, CSpiralEditorDlg::RowRadiusEnd, CSpiralEditorDlg::RowRadiusStart })
            Type(row, Text(grid, row).c_str());
    EXPECT_DOUBLE_EQ(w.GetLength(), length);
    EXPECT_DOUBLE_EQ(w.GetRadiusEnd(), radius);
    EXPECT_TRUE(w.IsRadiusStartInfinite());
}
