// The line (tangent) editor: typed entries change the alignment's line at
// once and Cancel puts the backup back; refused entries keep the previous
// value; the end point by ID or by the point chooser.
#include "RoadEditorTestSupport.h"

#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CLineTangentDlg.h"

#include <cmath>

namespace kw_line_tangent_dlg_test {

class LineTangentDlgTest : public RoadEditorFixture {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // A line heading north from (E 0, N 0), 10 long, from station 100.
        line.CreatePoints();
        line.GetStart()->SetEasting(0.0);
        line.GetStart()->SetNorthing(0.0);
        line.GetEnd()->SetEasting(0.0);
        line.GetEnd()->SetNorthing(10.0);
        line.SetDir(0.0);
        line.SetLength(10.0);
        line.SetStaStart(100.0);
        dialog = std::make_unique<CLineTangentDlg>();
        dialog->ShowModeless(1);
        dialog->Edit(&line, nullptr, &owner);
        UiPumpUntilIdle();
        grid = dialog->GetGrid();
    }

    void TearDown() override
    {
        dialog.reset();
        RoadEditorFixture::TearDown();
    }

    void Type(int row, const char* text) { EndEdit(dialog.get(), grid, row, 1, text); }

    CLine line;
    CAlignEditorDlg owner;
    std::unique_ptr<CLineTangentDlg> dialog;
    CGridCtrl* grid = nullptr;
};

} // namespace kw_line_tangent_dlg_test
using namespace kw_line_tangent_dlg_test;

TEST_F(LineTangentDlgTest, StartRowsAreGreyAndTakeNoEdit)
{
    for (int row = 0; row < CLineTangentDlg::RowCount; ++row) {
        const bool readOnly = row <= CLineTangentDlg::RowStartEasting;
        EXPECT_EQ((grid->GetItemState(row, 1) & GVIS_READONLY) != 0, readOnly) << row;
        EXPECT_EQ(grid->GetItemBkColour(row, 1) == RGB(230, 230, 230), readOnly) << row;
    }
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowStartStation, 0), "Start Station");
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndId, 0), "End Pt ID");
    EXPECT_EQ(grid->GetItemImage(CLineTangentDlg::RowEndId, 0), 23);
    for (int row = 0; row <= CLineTangentDlg::RowStartEasting; ++row) {
        Tap(grid, row, 1);
        EXPECT_FALSE(grid->IsEditing()) << row;
    }
    Tap(grid, CLineTangentDlg::RowLength, 1);
    EXPECT_TRUE(grid->IsEditing());
}

TEST_F(LineTangentDlgTest, TypedLengthMovesTheEndAndCancelRestoresIt)
{
    Type(CLineTangentDlg::RowLength, "25");
    EXPECT_DOUBLE_EQ(line.GetLength(), 25.0);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 25.0, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 0.0, 1e-9);
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndStation), std::string(units->FormatDistance(125.0, 1, 0, 0, -1)));

    // A direction of 90 degrees swings the end due east.
    Type(CLineTangentDlg::RowDirection, "90");
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 25.0, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 0.0, 1e-9);

    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_DOUBLE_EQ(line.GetLength(), 10.0);
    EXPECT_DOUBLE_EQ(line.GetDir(), 0.0);
    EXPECT_NEAR(line.GetEnd()->GetNorthing(), 10.0, 1e-9);
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 0.0, 1e-9);
    EXPECT_EQ(owner.GetSelectedElement(), &line);
    EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(LineTangentDlgTest, EndStationGivesTheLengthFromTheStartStation)
{
    struct Case {
        bool hasStaStart;
        const char* typed;
        double length;
    };
    const Case cases[] = {
        { true, "150", 50.0 },
        { false, "150", 150.0 },
        // Below the start station the line would run backwards: refused.
        { true, "90", 10.0 },
    };
    for (const Case& c : cases) {
        line.SetLength(10.0);
        line.ComputeEndPoint();
        if (c.hasStaStart)
            line.SetStaStart(100.0);
        else
            line.ClearStaStart();
        dialog->Refresh();
        Type(CLineTangentDlg::RowEndStation, c.typed);
        EXPECT_DOUBLE_EQ(line.GetLength(), c.length) << c.typed << " staStart " << c.hasStaStart;
        EXPECT_NEAR(line.GetEnd()->GetNorthing(), c.length, 1e-9) << c.typed;
    }
}

TEST_F(LineTangentDlgTest, UnreadableOrNegativeLengthKeepsThePreviousValue)
{
    const std::string shown = Text(grid, CLineTangentDlg::RowLength);
    const std::string longText(300, '9');
    for (const char* typed : { "", "abc", "1e999", "-5", "nan", longText.c_str() }) {
        Type(CLineTangentDlg::RowLength, typed);
        EXPECT_DOUBLE_EQ(line.GetLength(), 10.0) << typed;
        EXPECT_EQ(Text(grid, CLineTangentDlg::RowLength), shown) << typed;
        EXPECT_NEAR(line.GetEnd()->GetNorthing(), 10.0, 1e-9) << typed;
    }
    for (int row = 0; row < CLineTangentDlg::RowCount; ++row) {
        const std::string text = Text(grid, row);
        EXPECT_EQ(text.find("nan"), std::string::npos) << row;
        EXPECT_EQ(text.find("inf"), std::string::npos) << row;
    }
}

TEST_F(LineTangentDlgTest, EndPointByIdChooserAndTypedCoordinates)
{
    CCgPoint* seven = ProjectPoint("7", 40.0, 30.0, 12.0);
    // The point chooser answers with the picked point.
    dialog->PickEndPoint();
    CLineTangentDlg::OnEndPointPicked(2382, seven);
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndId), "7");
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndNorthing), std::string(units->FormatDistance(30.0, 0, 0, 0, -1)));
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndEasting), std::string(units->FormatDistance(40.0, 0, 0, 0, -1)));
    EXPECT_NEAR(line.GetLength(), 50.0, 1e-9);
    EXPECT_NEAR(line.GetDir(), std::atan2(40.0, 30.0) * 180.0 / M_PI, 1e-9);

    // A typed northing gives the end coordinates of its own: the reference goes.
    Type(CLineTangentDlg::RowEndNorthing, "0");
    EXPECT_FALSE(line.GetEnd()->HasPntRef());
    EXPECT_EQ(Text(grid, CLineTangentDlg::RowEndId), "");
    // The end keeps the picked point's easting as its own.
    EXPECT_NEAR(line.GetEnd()->GetEasting(), 40.0, 1e-9);
    EXPECT_NEAR(line.GetLength(), 40.0, 1e-9);

    // An unknown ID changes nothing; an emptied ID drops the reference.
    Type(CLineTangentDlg::RowEndId, "7");
    EXPECT_TRUE(line.GetEnd()->HasPntRef());
    Type(CLineTangentDlg::RowEndId, "nope");
    EXPECT_EQ(std::string(line.GetEnd()->GetPntRef()), "7");
    Type(CLineTangentDlg::RowEndId, "");
    EXPECT_FALSE(line.GetEnd()->HasPntRef());
}

TEST_F(LineTangentDlgTest, OkKeepsTheEditsAndClearsThePreview)
{
    Type(CLineTangentDlg::RowLength, "20");
    // On the desktop the line and its two end markers are in the work area.
    EXPECT_GT(countContents(workareaSegment(map.view, "alignment/selected"), "everything"), 0);
    EXPECT_GT(countContents(workareaSegment(map.view, "markers/7/1443"), "everything"), 0);
    EXPECT_GT(countContents(workareaSegment(map.view, "markers/8/1445"), "everything"), 0);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_DOUBLE_EQ(line.GetLength(), 20.0);
    EXPECT_EQ(owner.GetSelectedElement(), &line);
    EXPECT_EQ(countContents(workareaSegment(map.view, "alignment/selected"), "everything"), 0);
    EXPECT_LE(countContents(workareaSegment(map.view, "markers/7/1443"), "everything"), 0);
    EXPECT_LE(countContents(workareaSegment(map.view, "markers/8/1445"), "everything"), 0);
}

TEST_F(LineTangentDlgTest, HandHeldLayoutDrawsNoPreview)
{
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    app->SetLayout(0);
    dialog->ShowModeless(1);
    dialog->Edit(&line, nullptr, &owner);
    Type(CLineTangentDlg::RowLength, "20");
    EXPECT_LE(countContents(workareaSegment(map.view, "alignment/selected"), "everything"), 0);
    EXPECT_LE(countContents(workareaSegment(map.view, "markers/7/1443"), "everything"), 0);
}

// A direction and a length typed with more digits than the grid shows, their
// cells then opened and closed again without typing (the grid ends the edit
// with the cell's text): the line keeps the typed values and its end.
TEST_F(LineTangentDlgTest, TypedValuesHoldWhenTheirCellsAreOpenedAgain)
{
    // In the fixture's DMS: 123 deg 45' 54.321".
    Type(CLineTangentDlg::RowDirection, "123.4554321");
    Type(CLineTangentDlg::RowLength, "25.12345");
    const double direction = 123.0 + 45.0 / 60.0 + 54.321 / 3600.0;
    EXPECT_NEAR(line.GetDir(), direction, 1e-9);
    const double length = line.GetLength();
    const double east = line.GetEnd()->GetEasting(), north = line.GetEnd()->GetNorthing();
    for (int pass = 0; pass < 2; ++pass)
        for (int row : { CLineTangentDlg::RowDirection, CLineTangentDlg::RowLength, CLineTangentDlg::RowEndStation })
            Type(row, Text(grid, row).c_str());
    EXPECT_NEAR(line.GetDir(), direction, 1e-9);
    EXPECT_DOUBLE_EQ(line.GetLength(), length);
    EXPECT_DOUBLE_EQ(line.GetEnd()->GetEasting(), east);
    EXPECT_DOUBLE_EQ(line.GetEnd()->GetNorthing(), north);
}
