// The curve editor and calculator: which rows each input mode opens, the
// solved parts against the circular-curve relations worked here, point IDs
// and typed coordinates, the calculator's empty start, refused OK of a
// curve that does not solve, and storing the PT and centre.
#include "GridDropDown.h"
#include "RoadEditorTestSupport.h"

#include "measure/CDlgEditPnts.h"
#include "platform/win/tests/ModalSteps.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CCurveEditorDlg.h"
#include "ui/ValueCombo.h"

#include <set>

namespace kw_curve_editor_dlg_test {

constexpr double kRad = M_PI / 180.0;

class CurveEditorDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // A curve starting at (E 0, N 0) heading north, station 500.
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

    void Open(CAlignEditorDlg* owner)
    {
        dialog->Edit(&curve, owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void Type(int row, const char* text) { EndEdit(dialog.get(), grid, row, 1, text); }

    std::set<int> EditableRows() const
    {
        std::set<int> rows;
        for (int row = 0; row < CCurveEditorDlg::RowCount; ++row) {
            const bool editable = (grid->GetItemState(row, 1) & GVIS_READONLY) == 0;
            EXPECT_EQ(editable, dialog->IsRowEditable(row)) << row;
            EXPECT_EQ(grid->GetItemBkColour(row, 1) == RGB(230, 230, 230), !editable) << row;
            if (editable)
                rows.insert(row);
        }
        return rows;
    }

    CCurve curve;
    CAlignEditorDlg owner;
    std::unique_ptr<CCurveEditorDlg> dialog;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_curve_editor_dlg_test
using namespace kw_curve_editor_dlg_test;

TEST_F(CurveEditorDlgTest, EachModeOpensItsInputRows)
{
    struct Case {
        int mode;
        bool calculator;
        std::set<int> rows;
    };
    const Case cases[] = {
        { 3097, false, { 0, 2, 5, 16 } },
        { 3097, true, { 0, 2, 5, 12, 14, 15, 16 } },
        { 15, false, { 0, 9, 10, 11, 16, 17, 19, 20 } },
        { 2345, false, { 0, 1, 6, 16 } },
        { 2633, false, { 0, 3, 7, 16 } },
    };
    for (const Case& c : cases) {
        curve.SetSolveMode(c.mode);
        Open(c.calculator ? nullptr : &owner);
        EXPECT_EQ(EditableRows(), c.rows) << c.mode << (c.calculator ? " calculator" : "");
        EXPECT_EQ(dialog->GetModeCombo()->GetSelectedValue(), c.mode);
    }
    // The combo keeps its entries sorted by text.
    CString first, last;
    dialog->GetModeCombo()->GetLBText(0, first);
    dialog->GetModeCombo()->GetLBText(dialog->GetModeCombo()->GetCount() - 1, last);
    EXPECT_EQ(std::string(first), "Degree of Curve (Arc) - Arc Length");
    EXPECT_EQ(std::string(last), "Radius - Delta Angle");
}

TEST_F(CurveEditorDlgTest, RadiusAndDeltaGiveTheCurveRelations)
{
    Open(&owner);
    Type(CCurveEditorDlg::RowRadius, "200");
    Type(CCurveEditorDlg::RowDelta, "30");
    const CCurve& c = *dialog->GetWorkingCurve();
    CCurve& w = *dialog->GetWorkingCurve();
    const double R = 200.0, delta = 30.0 * kRad;
    EXPECT_NEAR(w.GetLength(), R * delta, 1e-6);
    EXPECT_NEAR(c.GetChord(), 2 * R * std::sin(delta / 2), 1e-6);
    EXPECT_NEAR(c.GetTangent(), R * std::tan(delta / 2), 1e-6);
    EXPECT_NEAR(c.GetDirEnd(), 30.0, 1e-9);
    // Turning right from north about the centre (E 200, N 0).
    EXPECT_NEAR(c.GetEnd()->GetEasting(), R - R * std::cos(delta), 1e-6);
    EXPECT_NEAR(c.GetEnd()->GetNorthing(), R * std::sin(delta), 1e-6);
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowPTStation),
        std::string(units->FormatDistance(500.0 + R * delta, 1, 0, 0, -1)));
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowPIStation),
        std::string(units->FormatDistance(500.0 + R * std::tan(delta / 2), 1, 0, 0, -1)));
    EXPECT_TRUE(scripted.shown.empty());

    // The direction cell: only "right" in any case turns right.
    const struct {
        const char* typed;
        int rot;
    } turns[] = { { "RIGHT", CCurve::kClockwise }, { "left", CCurve::kCounterClockwise },
        { "Right", CCurve::kClockwise }, { "straight", CCurve::kCounterClockwise } };
    for (const auto& t : turns) {
        Type(CCurveEditorDlg::RowDirection, t.typed);
        EXPECT_EQ(w.GetRot(), t.rot) << t.typed;
    }
    // Turning left mirrors the PT about the PC tangent.
    EXPECT_NEAR(c.GetEnd()->GetEasting(), -(R - R * std::cos(delta)), 1e-6);
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDirection), "Left");
}

TEST_F(CurveEditorDlgTest, TheArcDirectionIsChosenFromItsList)
{
    Open(&owner);
    EXPECT_EQ(DropDownOptions(grid, CCurveEditorDlg::RowDirection, 1),
        (std::vector<std::string> { "Right", "Left" }));

    // R 200, delta 30 from (E 0, N 0) heading north: the PT lies
    // R - R cos(delta) east of the PC tangent for a right turn, as far west
    // for a left one, R sin(delta) north either way.
    const double R = 200.0;
    const double delta = 30.0 * kRad;
    const double east = R - R * std::cos(delta);
    // An option's index, Escape, or a letter typed on the cell.
    enum Way { Escape = -1, Option0 = 0, Option1 = 1, TypeL = 2 };
    const struct {
        const char* name;
        Way way;
        int rot;
        const char* shown;
        double ptEast;
    } cases[] = {
        { "choose Left", Option1, CCurve::kCounterClockwise, "Left", -east },
        { "Escape keeps Left", Escape, CCurve::kCounterClockwise, "Left", -east },
        { "choose Right", Option0, CCurve::kClockwise, "Right", east },
        { "a typed L and Enter", TypeL, CCurve::kCounterClockwise, "Left", -east },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.way == TypeL) {
            grid->SetFocus();
            grid->SetFocusCell(CCurveEditorDlg::RowDirection, 1);
            UiTypeText("L");
            UiPumpUntilIdle();
            ASSERT_NE(OpenDropDown(grid), nullptr);
            UiKeyPress(VK_RETURN);
            UiPumpUntilIdle();
        } else {
            PickFromDropDown(grid, CCurveEditorDlg::RowDirection, 1, c.way);
        }
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_TRUE(dialog->IsWindowVisible()); // Escape ended the list, not the dialog
        const CCurve& w = *dialog->GetWorkingCurve();
        EXPECT_EQ(w.GetRot(), c.rot);
        EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDirection), c.shown);
        EXPECT_NEAR(w.GetEnd()->GetEasting(), c.ptEast, 1e-6);
        EXPECT_NEAR(w.GetEnd()->GetNorthing(), R * std::sin(delta), 1e-6);
        EXPECT_EQ(curve.GetRot(), CCurve::kClockwise); // only OK writes the alignment's curve
    }
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(CurveEditorDlgTest, PicturesOfTheDirectionListAtTheThreeScreenSizes)
{
    RenderDropDownAtScreenSizes("roadui_curve_direction_list", [&](int width, int height) {
        app->SetLayout(width == 640 ? CKestrelwickApp::kLayoutDesktop : 1814);
        app->SetLandscape(width > height);
        Open(&owner);
        dialog->MoveWindow(0, 0, width, height);
        UiPumpUntilIdle();
        Tap(grid, CCurveEditorDlg::RowDirection, 1);
        return grid;
    });
    app->SetLayout(CKestrelwickApp::kLayoutDesktop);
}

TEST_F(CurveEditorDlgTest, CentreAndPtPointsFixTheCurveAndItsTangent)
{
    Store(Point("C1", 0.0, 200.0, 0.0, "CP"));
    Store(Point("P2", 100.0, 200.0 - 200.0 * std::cos(30 * kRad), 0.0, "CP"));
    curve.SetSolveMode(15);
    Open(&owner);
    Type(CCurveEditorDlg::RowCenterId, "C1");
    Type(CCurveEditorDlg::RowPTId, "P2");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowCenterId), "C1");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowPTId), "P2");
    // A start direction typed in is replaced by the solve.
    Type(CCurveEditorDlg::RowPCTangent, "45");
    CCurve& w = *dialog->GetWorkingCurve();
    EXPECT_NEAR(std::remainder(w.GetDirStart(), 360.0), 0.0, 1e-6);
    EXPECT_NEAR(w.GetRadius(), 200.0, 1e-6);
    EXPECT_NEAR(w.GetDelta(), 30.0, 1e-6);

    // Typed centre coordinates drop the ID; the easting leaves the northing.
    Type(CCurveEditorDlg::RowCenterNorthing, "0.5");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowCenterId), "");
    Type(CCurveEditorDlg::RowCenterId, "C1");
    Type(CCurveEditorDlg::RowCenterEasting, "200");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowCenterId), "");
    EXPECT_NEAR(w.GetCenter()->GetNorthing(), 0.0, 1e-9);

    // An unknown ID is reported and emptied; the point keeps its place.
    scripted.shown.clear();
    Type(CCurveEditorDlg::RowPTId, "zz");
    ASSERT_FALSE(scripted.shown.empty());
    EXPECT_EQ(std::string(scripted.shown[0].text), "Point ID 'zz' is not a valid selection.");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowPTId), "");
    EXPECT_NEAR(w.GetEnd()->GetEasting(), 200.0 - 200.0 * std::cos(30 * kRad), 1e-6);
}

TEST_F(CurveEditorDlgTest, ACenterLabelTapPicksOnlyWhenTheCenterIsAnInput)
{
    app->SetLayout(0); // hand-held: picking hides the dialog
    curve.SetSolveMode(2105);
    Open(&owner);
    Tap(grid, CCurveEditorDlg::RowCenterId, 0);
    EXPECT_TRUE(dialog->IsWindowVisible());
    dialog->SelectMode(15);
    ASSERT_TRUE(dialog->IsRowEditable(CCurveEditorDlg::RowCenterId));
    Tap(grid, CCurveEditorDlg::RowCenterId, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    CCurveEditorDlg::OnPointPicked(2472, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(CurveEditorDlgTest, PortraitLabelsAndNoPiLeavesThePiRowsEmpty)
{
    app->SetLandscape(false);
    curve.SetPI(nullptr);
    curve.SetSolveMode(15); // from the points alone: no PI is placed
    Open(&owner);
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDegreeArc, 0), "Deg of Curve (a)");
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDegreeChord, 0), "Deg of Curve (c)");
    EXPECT_EQ(grid->GetColumnWidth(0), 120);
    ASSERT_EQ(dialog->GetWorkingCurve()->GetPI(), nullptr);
    for (int row : { CCurveEditorDlg::RowPIStation, CCurveEditorDlg::RowPINorthing, CCurveEditorDlg::RowPIEasting })
        EXPECT_EQ(Text(grid, row), "") << row;
    app->SetLandscape(true);
    Open(&owner);
    EXPECT_EQ(Text(grid, CCurveEditorDlg::RowDegreeArc, 0), "Deg of Curve (arc)");
    EXPECT_EQ(grid->GetColumnWidth(0), 150);
}

TEST_F(CurveEditorDlgTest, OkRefusesAFailedSolveAndCancelLeavesTheCurve)
{
    ASSERT_EQ(curve.Solve(), 1);
    const double length = curve.GetLength();
    Open(&owner);
    Type(CCurveEditorDlg::RowRadius, "-5");
    scripted.shown.clear();
    Type(CCurveEditorDlg::RowRadius, "0");
    Type(CCurveEditorDlg::RowDelta, "0");
    scripted.shown.clear();
    ASSERT_NE(dialog->GetWorkingCurve()->Solve(), 1);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(scripted.shown.size(), 1u);
    EXPECT_TRUE(dialog->IsWindowVisible());
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_DOUBLE_EQ(curve.GetLength(), length);
    EXPECT_DOUBLE_EQ(curve.GetRadius(), 200.0);
    EXPECT_EQ(owner.GetSelectedElement(), &curve);

    Open(&owner);
    Type(CCurveEditorDlg::RowRadius, "300");
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_DOUBLE_EQ(curve.GetRadius(), 300.0);
    EXPECT_NEAR(curve.GetLength(), 300.0 * 30.0 * kRad, 1e-6);
}

TEST_F(CurveEditorDlgTest, CalculatorStartsEmptyAndStoresThePt)
{
    CCurve temporary;
    temporary.CreatePoints();
    temporary.SetSolveMode(2105);
    dialog->Edit(&temporary, nullptr);
    UiPumpUntilIdle();
    grid = dialog->GetGrid();
    // Opening with every part 0 is no error to report.
    EXPECT_TRUE(scripted.shown.empty());
    for (int row = 0; row < CCurveEditorDlg::RowCount; ++row) {
        const std::string text = Text(grid, row);
        EXPECT_EQ(text.find("nan"), std::string::npos) << row;
        EXPECT_EQ(text.find("inf"), std::string::npos) << row;
        if (!dialog->IsRowEditable(row) && row != CCurveEditorDlg::RowDirection) {
            EXPECT_EQ(text, "") << row;
        }
    }
    dialog->Invalidate();
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(dialog->GetButton1()->GetWindowTextString()), "Store PT Pnt");
    EXPECT_EQ(std::string(dialog->GetButton3()->GetWindowTextString()), "Store Center Pnt");
    EXPECT_EQ(std::string(dialog->GetCaption()), "Curve Calculator");
    Type(CCurveEditorDlg::RowRadius, "100");
    Type(CCurveEditorDlg::RowLength, std::to_string(100.0 * M_PI / 2).c_str());
    const CCurve& w = *dialog->GetWorkingCurve();
    EXPECT_NEAR(w.GetEnd()->GetEasting(), 100.0, 1e-6);
    EXPECT_NEAR(w.GetEnd()->GetNorthing(), 100.0, 1e-6);

    const CString rawPath = UseRawFile("curve.raw");
    scripted.shown.clear();
    RunSteps({ [] {
        CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>();
        ASSERT_NE(store, nullptr);
        store->GetDlgItem(CDlgEditPnts::IdPointId)->SetWindowText("77");
        store->SendMessage(WM_COMMAND, IDOK, 0);
    } });
    dialog->SendMessage(WM_COMMAND, IDOK, 0); // "Store PT Pnt"
    UiPumpUntilIdle();
    for (const auto& box : scripted.shown)
        ADD_FAILURE() << box.text;
    EXPECT_TRUE(dialog->IsWindowVisible());
    const CCgPoint* stored = database->FindPoint("77");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetX(), 100.0, 1e-6);
    EXPECT_NEAR(stored->GetY(), 100.0, 1e-6);
    // A calculated point, recorded in the raw file with that role.
    EXPECT_EQ(stored->GetRole(), cogo_role_calculated());
    int records = 0;
    for (const std::string& line : Lines(rawPath))
        if (line.rfind("SP,PN77,", 0) == 0) {
            ++records;
            EXPECT_NE(line.find(",RO4,"), std::string::npos) << line;
        }
    EXPECT_EQ(records, 1);
}

// The PC tangent (in the setting's direction type, a south azimuth among
// them), the radius and the delta typed with more digits than the grid
// shows; then each cell opened and closed again without typing, twice (the
// grid ends every in-place edit with the cell's text). The curve keeps the
// typed values and its PT lies where the typed curve puts it.
TEST_F(CurveEditorDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    struct Case {
        const char* name;
        int length, lengthDecimals, angleUnit, angleDecimals, direction;
        const char *tangentText, *deltaText;
        double tangent, delta; // north azimuth and delta in degrees
    };
    const Case cases[] = {
        { "US survey feet, gons", CUnitsSettings::kUnitUsFoot, 2, CUnitsSettings::kUnitGons, 2, 0, "123.45678",
            "33.33333", 123.45678 * 0.9, 33.33333 * 0.9 },
        { "international feet, DMS, south azimuth", CUnitsSettings::kUnitFoot, 3, CUnitsSettings::kUnitDegMinSec, 0,
            1, "225 30 25.4", "30 15 15.4", 45.0 + 30.0 / 60.0 + 25.4 / 3600.0, 30.0 + 15.0 / 60.0 + 15.4 / 3600.0 },
    };
    const int rows[] = { CCurveEditorDlg::RowPCTangent, CCurveEditorDlg::RowRadius, CCurveEditorDlg::RowDelta };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        units->SetDistanceUnits(c.length, 0);
        units->SetDistancePrecision(c.lengthDecimals, 0);
        units->SetAngleUnit(c.angleUnit, 0);
        units->SetAnglePrecision(c.angleDecimals, 0);
        units->SetDirectionType(c.direction, 0);
        Open(&owner);
        for (int row : rows)
            ASSERT_TRUE(dialog->IsRowEditable(row)) << row;
        Type(CCurveEditorDlg::RowPCTangent, c.tangentText);
        Type(CCurveEditorDlg::RowRadius, "200.12345");
        Type(CCurveEditorDlg::RowDelta, c.deltaText);
        UiPumpUntilIdle();
        CCurve& w = *dialog->GetWorkingCurve();
        auto expectTyped = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_NEAR(w.GetDirStart(), c.tangent, 1e-9);
            EXPECT_NEAR(w.GetRadius(), 200.12345, 1e-9);
            EXPECT_NEAR(w.GetDelta(), c.delta, 1e-9);
            // Clockwise from the PC: the centre to the right of the tangent,
            // the PT the centre's radius to the PC turned by delta.
            const double R = 200.12345, t = c.tangent * kRad, d = c.delta * kRad;
            const double ce = w.GetStart()->GetEasting() + R * std::cos(t);
            const double cn = w.GetStart()->GetNorthing() - R * std::sin(t);
            const double back = t - M_PI / 2.0 + d;
            EXPECT_NEAR(w.GetEnd()->GetEasting(), ce + R * std::sin(back), 1e-6);
            EXPECT_NEAR(w.GetEnd()->GetNorthing(), cn + R * std::cos(back), 1e-6);
        };
        expectTyped("typed");
        // The tangent cell shows the typed direction in the setting's type.
        const std::string tangentCell = Text(grid, CCurveEditorDlg::RowPCTangent);
        const double step = c.angleUnit == CUnitsSettings::kUnitGons ? 0.005 * 0.9 : 0.5 / 3600.0;
        EXPECT_NEAR(units->ParseDirection(CString(tangentCell.c_str())), c.tangent, step + 1e-9) << tangentCell;
        for (int pass = 0; pass < 2; ++pass)
            for (int row : rows)
                Type(row, Text(grid, row).c_str());
        UiPumpUntilIdle();
        expectTyped("opened again");
    }
}
