// The spiral-curve-spiral editor: the group chained forward from the TS,
// its stations and positions checked against paths walked here; the one
// radius in three places; Left mirrors the group; OK only for a group that
// solves.
#include "RoadEditorTestSupport.h"

#include "roads/CSpiral.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"

namespace kw_spiral_curve_spiral_dlg_test {

// The elements take and give directions in degrees; the headings handed to Walk are in radians.
constexpr double kRadian = M_PI / 180.0;

// Each test drives the editor through its grid and then checks one of two sets of elements: the
// dialog's working ones while it is open, or spiralIn, curve and spiralOut to see what OK or
// Cancel did to them.
class SpiralCurveSpiralDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // New elements as the alignment editor makes them; the TS at
        // (E 500, N 800), station 1000, tangent 45.
        spiralIn.CreatePoints();
        curve.CreatePoints();
        spiralOut.CreatePoints();
        spiralIn.GetStart()->SetEasting(500.0);
        spiralIn.GetStart()->SetNorthing(800.0);
        spiralIn.SetDirStart(45.0);
        spiralIn.SetStaStart(1000.0);
        dialog = std::make_unique<CSpiralCurveSpiralDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&spiralIn, &curve, &spiralOut, nullptr, &owner);
        // The queue is drained before the grid is fetched, so typing starts on a dialog that has
        // finished loading the elements.
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void TearDown() override
    {
        // The dialog goes before the base fixture is torn down, the reverse of the order in SetUp.
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    // Ends an edit of column 1, the value column, with `text`. It uses the `grid` member, which
    // therefore has to belong to the current Edit.
    void Type(int row, const char* text) { EndEdit(dialog.get(), grid, row, 1, text); }

    // The group used by most tests. Its numbers are repeated as L1, L2, R and Lc in ExpectGroup,
    // so a change here needs the same change there.
    void EnterGroup()
    {
        Type(CSpiralCurveSpiralDlg::RowSpiralInLength, "40");
        Type(CSpiralCurveSpiralDlg::RowSpiralOutLength, "60");
        Type(CSpiralCurveSpiralDlg::RowRadius, "200");
        Type(CSpiralCurveSpiralDlg::RowCurveLength, "50");
    }

    // The SC, CS and ST walked along the three headings; turn +1 right.
    void ExpectGroup(CSpiral& in, CCurve& arc, CSpiral& out, int turn)
    {
        const double az0 = 45.0 * kRadian, R = 200.0, L1 = 40.0, Lc = 50.0, L2 = 60.0;
        // Curvature grows evenly from 0 at the TS to 1/R at the SC, so the heading has turned s^2
        // / (2 R L1) after s. At s = 40 that is 1600 / 16000 = 0.1 rad, the same as L1 / (2R)
        // below.
        const PlanPoint sc = Walk({ 500.0, 800.0 }, L1, [&](double s) { return az0 + turn * s * s / (2 * R * L1); });
        const double azSC = az0 + turn * L1 / (2 * R);
        const PlanPoint cs = Walk(sc, Lc, [&](double s) { return azSC + turn * s / R; });
        const double azCS = azSC + turn * Lc / R;
        // The exit spiral starts at curvature 1/R and loses it evenly, so the heading gains s/R
        // less s^2 / (2 R L2). At s = 60 that is 0.3 - 0.15 = 0.15 rad, and the whole group turns
        // 0.1 + 0.25 + 0.15 = 0.5 rad.
        const PlanPoint st = Walk(cs, L2, [&](double s) { return azCS + turn * (s / R - s * s / (2 * R * L2)); });
        EXPECT_NEAR(in.GetEnd()->GetEasting(), sc.east, 1e-4);
        EXPECT_NEAR(in.GetEnd()->GetNorthing(), sc.north, 1e-4);
        EXPECT_NEAR(arc.GetEnd()->GetEasting(), cs.east, 1e-4);
        EXPECT_NEAR(arc.GetEnd()->GetNorthing(), cs.north, 1e-4);
        EXPECT_NEAR(out.GetEnd()->GetEasting(), st.east, 1e-4);
        EXPECT_NEAR(out.GetEnd()->GetNorthing(), st.north, 1e-4);
        // 5.729578 + 14.323945 + 8.594367 degrees of turn.
        EXPECT_NEAR(out.GetDirEnd(), 45.0 + turn * 28.647890, 1e-6);
        EXPECT_NEAR(arc.GetStaStart(), 1040.0, 1e-9);
        EXPECT_NEAR(out.GetStaStart(), 1090.0, 1e-9);
        // The ST station is the exit spiral's start station plus its length: 1090 + 60.
        EXPECT_NEAR(out.GetStaStart() + out.GetLength(), 1150.0, 1e-9);
        // The TS is the element before's end, whatever the group.
        EXPECT_NEAR(in.GetStart()->GetEasting(), 500.0, 1e-9);
        EXPECT_NEAR(in.GetDirStart(), 45.0, 1e-12);
    }

    // These play the alignment's elements. The dialog gets their addresses, and the tests read
    // them to see whether anything was written back.
    CSpiral spiralIn, spiralOut;
    CCurve curve;
    CAlignEditorDlg owner;
    std::unique_ptr<CSpiralCurveSpiralDlg> dialog;
    // Belongs to the dialog; fetched again when Edit is called again.
    CGridCtrl* grid = nullptr;
};

} // namespace kw_spiral_curve_spiral_dlg_test
using namespace kw_spiral_curve_spiral_dlg_test;

TEST_F(SpiralCurveSpiralDlgTest, GroupRunsForwardFromTheTS)
{
    // Until everything is given nothing is reported and nothing derived shown.
    EXPECT_TRUE(scripted.shown.empty());
    EXPECT_EQ(Text(grid, CSpiralCurveSpiralDlg::RowSTStation), "");
    EnterGroup();
    EXPECT_TRUE(scripted.shown.empty());
    // The working elements are checked here, since OK has not been pressed and spiralIn, curve and
    // spiralOut are not yet written.
    ExpectGroup(*dialog->GetWorkingSpiralIn(), *dialog->GetWorkingCurve(), *dialog->GetWorkingSpiralOut(), +1);
    const struct {
        int row;
        double station;
    } stations[] = {
        { CSpiralCurveSpiralDlg::RowTSStation, 1000.0 },
        { CSpiralCurveSpiralDlg::RowSCStation, 1040.0 },
        { CSpiralCurveSpiralDlg::RowCSStation, 1090.0 },
        { CSpiralCurveSpiralDlg::RowSTStation, 1150.0 },
    };
    // The expected text comes from the same unit settings, so the comparison does not depend on
    // which units or decimals are in force.
    for (const auto& c : stations)
        EXPECT_EQ(Text(grid, c.row), std::string(units->FormatDistance(c.station, 1, 0, 0, -1))) << c.row;
    EXPECT_EQ(Text(grid, CSpiralCurveSpiralDlg::RowSTTangent),
        std::string(units->FormatAngle(45.0 + 28.647890, 1, 0, 0, -1)));
}

TEST_F(SpiralCurveSpiralDlgTest, OneRadiusInThreePlaces)
{
    EnterGroup();
    Type(CSpiralCurveSpiralDlg::RowRadius, "350");
    // The radius is shared at the joints: the entry spiral ends on it at the SC and the exit
    // spiral starts on it at the CS. A copy left at 200 would break the curvature there.
    EXPECT_DOUBLE_EQ(dialog->GetWorkingSpiralIn()->GetRadiusEnd(), 350.0);
    EXPECT_DOUBLE_EQ(dialog->GetWorkingCurve()->GetRadius(), 350.0);
    EXPECT_DOUBLE_EQ(dialog->GetWorkingSpiralOut()->GetRadiusStart(), 350.0);
    // An unreadable radius changes none of them.
    Type(CSpiralCurveSpiralDlg::RowRadius, "abc");
    EXPECT_DOUBLE_EQ(dialog->GetWorkingCurve()->GetRadius(), 350.0);
    EXPECT_DOUBLE_EQ(dialog->GetWorkingSpiralIn()->GetRadiusEnd(), 350.0);
}

TEST_F(SpiralCurveSpiralDlgTest, LeftMirrorsAllThreeAndOkWritesThem)
{
    EnterGroup();
    Type(CSpiralCurveSpiralDlg::RowDirection, "Left");
    EXPECT_EQ(Text(grid, CSpiralCurveSpiralDlg::RowDirection), "Left");
    EXPECT_EQ(dialog->GetWorkingCurve()->GetRot(), CCurve::kCounterClockwise);
    EXPECT_EQ(dialog->GetWorkingSpiralOut()->GetRot(), CSpiral::kCounterClockwise);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // Now the test's own elements are read, which proves that OK wrote all three. With turn -1 the
    // final tangent is 45 - 28.647890 = 16.352110 degrees.
    ExpectGroup(spiralIn, curve, spiralOut, -1);
    EXPECT_EQ(owner.GetSelectedElement(), &spiralIn);
}

TEST_F(SpiralCurveSpiralDlgTest, OkRefusesAGroupThatDoesNotSolveAndCancelLeavesTheElements)
{
    // One length alone leaves the radius and the other lengths unset, so the group cannot solve.
    Type(CSpiralCurveSpiralDlg::RowSpiralInLength, "40");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    // An assertion that stops the test, because the next check indexes the first message.
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text),
        "An error occured in the spiral computations, please confirm the input parameters.");
    EXPECT_TRUE(dialog->IsWindowVisible());
    // The typed 40 stays in the working copy; the element keeps the zero length it was created
    // with.
    EXPECT_DOUBLE_EQ(spiralIn.GetLength(), 0.0);

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_DOUBLE_EQ(spiralIn.GetLength(), 0.0);
    EXPECT_DOUBLE_EQ(curve.GetRadius(), 0.0);
    // Cancel hands the selection back to the entry spiral just as OK does.
    EXPECT_EQ(owner.GetSelectedElement(), &spiralIn);
}

// Spirals that turn far (Ls 200 on R 40 turns 2.5 rad, Ls 125 on R 20
// 3.125): every point inside each spiral, right and left, where the heading
// walked here puts it. A spiral that turns more than half a circle is
// refused at OK with a message and nothing is written.
TEST_F(SpiralCurveSpiralDlgTest, SpiralsThatTurnFarAreLocatedOrRefused)
{
    // Each spiral turns ls / (2R): 1.25, 2.5, 2.5, 3.0 and 3.125 rad. The last lies just under
    // half a circle, 3.14159. The texts are typed and the numbers beside them feed the expected
    // paths, so both must agree.
    const struct {
        const char* length;
        const char* radius;
        double ls, R;
        int turn;
    } located[] = { { "100", "40", 100.0, 40.0, 1 }, { "200", "40", 200.0, 40.0, 1 },
        { "200", "40", 200.0, 40.0, -1 }, { "240", "40", 240.0, 40.0, 1 }, { "125", "20", 125.0, 20.0, 1 } };
    const double Lc = 10.0, az0 = 45.0 * kRadian;
    for (const auto& c : located) {
        SCOPED_TRACE(testing::Message() << c.ls << " " << c.turn);
        // The cases share one dialog, so every input is typed again, the direction too, since the
        // third case leaves it Left. Lengths go before the radius: going from 240 on 40 to 125 on
        // 20 radius first would pass through 240 on 20, which turns 6 rad, and no message may
        // appear in this loop.
        Type(CSpiralCurveSpiralDlg::RowSpiralInLength, c.length);
        Type(CSpiralCurveSpiralDlg::RowSpiralOutLength, c.length);
        Type(CSpiralCurveSpiralDlg::RowRadius, c.radius);
        Type(CSpiralCurveSpiralDlg::RowCurveLength, "10");
        Type(CSpiralCurveSpiralDlg::RowDirection, c.turn > 0 ? "Right" : "Left");
        CSpiral* in = dialog->GetWorkingSpiralIn();
        CSpiral* out = dialog->GetWorkingSpiralOut();
        const double L = c.ls, R = c.R, t = c.turn;
        const double azSC = az0 + t * L / (2 * R);
        const double azCS = azSC + t * Lc / R;
        const PlanPoint ts { 500.0, 800.0 };
        // The heading uses the full length L even when only d is walked below, because the
        // curvature depends on the whole spiral. Halfway along, a quarter of the turn is done:
        // 0.625 of 2.5 rad.
        const PlanPoint sc = Walk(ts, L, [&](double s) { return az0 + t * s * s / (2 * R * L); });
        const PlanPoint cs = Walk(sc, Lc, [&](double s) { return azSC + t * s / R; });
        for (double f : { 0.1, 0.25, 0.5, 0.75, 0.9 }) {
            const double d = f * L;
            cogo_point_rec p;
            cogo_point_init(&p);
            ASSERT_EQ(in->PointAt(&p, d, 0.0), 1) << d;
            const PlanPoint expectIn = Walk(ts, d, [&](double s) { return az0 + t * s * s / (2 * R * L); });
            EXPECT_NEAR(p.east, expectIn.east, 1e-4) << "in " << d;
            EXPECT_NEAR(p.north, expectIn.north, 1e-4) << "in " << d;
            // Cleared again so that the entry spiral's point cannot pass for the exit spiral's.
            cogo_point_init(&p);
            ASSERT_EQ(out->PointAt(&p, d, 0.0), 1) << d;
            // Distance along the exit spiral runs from the CS, its tight end, so the walk starts
            // at cs with curvature 1/R.
            const PlanPoint expectOut
                = Walk(cs, d, [&](double s) { return azCS + t * (s / R - s * s / (2 * R * L)); });
            EXPECT_NEAR(p.east, expectOut.east, 1e-4) << "out " << d;
            EXPECT_NEAR(p.north, expectOut.north, 1e-4) << "out " << d;
        }
    }
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(scripted.shown.empty());
    // The last case is now in the elements, and 125 is the value that the refusals below must
    // leave alone.
    EXPECT_DOUBLE_EQ(spiralIn.GetLength(), 125.0);

    // Spirals of 3.2 rad and more on R 20.
    for (const char* length : { "128", "160", "260" }) {
        SCOPED_TRACE(length);
        scripted.shown.clear();
        // OK, and then Cancel at the end of each pass, hides the dialog, so it is shown and loaded
        // afresh. Only the radius and spiral lengths are typed; the arc length comes from the
        // elements.
        dialog->ShowModeless(1);
        dialog->Edit(&spiralIn, &curve, &spiralOut, nullptr, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
        Type(CSpiralCurveSpiralDlg::RowRadius, "20");
        Type(CSpiralCurveSpiralDlg::RowSpiralInLength, length);
        Type(CSpiralCurveSpiralDlg::RowSpiralOutLength, length);
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
        ASSERT_FALSE(scripted.shown.empty());
        // Only the last message is compared, so one that came up during typing would not upset the
        // check.
        EXPECT_EQ(std::string(scripted.shown.back().text),
            "An error occured in the spiral computations, please confirm the input parameters.");
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_DOUBLE_EQ(spiralIn.GetLength(), 125.0);
        dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
}

// The spiral lengths, radius and arc length typed with more digits than
// the grid shows (US survey feet, 2 decimals); then each cell opened and
// closed again without typing, twice: the group keeps the typed values.
TEST_F(SpiralCurveSpiralDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    units->SetDistancePrecision(2, 0);
    using S = CSpiralCurveSpiralDlg;
    // Paired by index with `typed`.
    const int rows[] = { S::RowSpiralInLength, S::RowSpiralOutLength, S::RowRadius, S::RowCurveLength };
    const char* typed[] = { "40.12345", "60.12345", "200.12345", "50.12345" };
    for (int i = 0; i < 4; ++i)
        Type(rows[i], typed[i]);
    UiPumpUntilIdle();
    auto expectTyped = [&](const char* when) {
        SCOPED_TRACE(when);
        // The tolerance is far below the rounding: a length read back from a two-decimal cell as
        // 40.12 would be off by 0.00345.
        EXPECT_NEAR(dialog->GetWorkingSpiralIn()->GetLength(), 40.12345, 1e-9);
        EXPECT_NEAR(dialog->GetWorkingSpiralOut()->GetLength(), 60.12345, 1e-9);
        EXPECT_NEAR(dialog->GetWorkingCurve()->GetRadius(), 200.12345, 1e-9);
        EXPECT_NEAR(dialog->GetWorkingCurve()->GetLength(), 50.12345, 1e-9);
    };
    // Checked before the cells are reopened, so a later failure points to the reopening and not to
    // the first entry.
    expectTyped("typed");
    // Each cell gets its own shown, rounded text back. The second pass catches a value that slips
    // only after the first has been taken in.
    for (int pass = 0; pass < 2; ++pass)
        for (int row : rows)
            Type(row, Text(grid, row).c_str());
    UiPumpUntilIdle();
    expectTyped("opened again");
}
