// The points database grid over a project's point table (virtual cells,
// columns in the display order, row icons, sorting by the DBF engine,
// deleting and editing rows), the statistics report and the point picker.
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "mapview/tests/MapTestSupport.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/base/FileIo.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ResourceText.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"
#include "platform/win/WinLayer.h"
#include "records/CRawFile.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/SmartMenu.h"
#include "model/LandXmlRootCollections.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/SurfaceLibrary.h"
#include "totalstation/CT2Setup.h"
#include "ui/ProgressWindow.h"
#include "coordsys/CLTParamDlg.h"
#include "foundation/cogo_job.h"
#include "ui/tests/DialogFrameworkTestSupport.h"
#include "model/tests/PointTableProjectTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_point_list_test {

// The grid is a child of the host and is declared after it, so it is destroyed first. Both go
// before the members that the base fixture holds, such as the points the grid reads from.
class PointList : public PointTableProjectTest {
protected:
    // A grid window in a host window, filled for the project's points.
    CGridCtrl* MakeGrid(int width = 760, int height = 300)
    {
        host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
            nullptr);
        grid.Create(CRect(0, 0, width, height), &host, 1150);
        // The row count is set here, so the tests store their points before they call MakeGrid.
        // The cell texts are not copied in: the grid is virtual and asks for them when they are
        // needed.
        points->FillGrid(&grid, 0);
        return &grid;
    }

    // The text is asked for at each call, so a changed setting or sort order shows without filling
    // the grid again.
    std::string Cell(int row, int col) { return std::string(grid.GetItemText(row, col)); }
    std::vector<std::string> Column(int col)
    {
        std::vector<std::string> texts;
        // Row 0 is the heading, so the points start at row 1.
        for (int row = 1; row < grid.GetRowCount(); ++row)
            texts.push_back(Cell(row, col));
        return texts;
    }
    std::string OutputPath(const char* name) { return TestOutputPath(name); }

    CWnd host;
    CGridCtrl grid;
};

// ---- the grid ---------------------------------------------------------------------------------

TEST_F(PointList, ColumnsFollowTheDisplayOrderAndSwapDescriptionAndCode)
{
    CCgPoint* point = new CCgPoint(points.get());
    point->SetName("12");
    point->SetNorthing(5000.0);
    point->SetEasting(2000.0);
    point->SetElevation(101.5);
    point->SetDesc("iron pin");
    point->SetCode("IP");
    point->SetRole(1);
    ASSERT_EQ(points->StorePoint(point), 1);

    MakeGrid();
    EXPECT_EQ(CCgPoints::GetVisibleColumnCount(), 10);
    ASSERT_EQ(grid.GetColumnCount(), 10);
    // One heading row and one point.
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_TRUE(grid.GetVirtualMode());

    const char* headings[]
        = { "Point ID", "Northing", "Easting", "Elevation", "Description", "Code", "Role", "DTM", "Note", "Date" };
    for (int col = 0; col < 10; ++col)
        EXPECT_EQ(Cell(0, col), headings[col]) << col;
    EXPECT_EQ(Cell(1, 0), "12");
    EXPECT_EQ(Cell(1, 1), "5000.000m");
    EXPECT_EQ(Cell(1, 2), "2000.000m");
    EXPECT_EQ(Cell(1, 3), "101.500m");
    // "Description" shows the CODE field and "Code" the DESC field.
    EXPECT_EQ(Cell(1, 4), "IP");
    EXPECT_EQ(Cell(1, 5), "iron pin");
    EXPECT_EQ(Cell(1, 6), "Measured");

    // East before north: the first coordinate column shows the easting,
    // under the easting's label.
    app->GetUnitsSettings()->SetCoordinateOrder(2);
    // The grid was not filled again after the coordinate order changed. Heading and cells must
    // both follow the setting at once, or a value would stand under the wrong label.
    EXPECT_EQ(Cell(0, 1), "Easting");
    EXPECT_EQ(Cell(0, 2), "Northing");
    EXPECT_EQ(Cell(1, 1), "2000.000m");
    EXPECT_EQ(Cell(1, 2), "5000.000m");
}

TEST_F(PointList, CellsAreReadOnlyStripedAndRowIconsFollowRoleAndSetup)
{
    // The last argument is the role, which picks the icon. The IDs run from 1 to 7 in index order,
    // so point n is on row n in the cases below.
    ASSERT_EQ(Store("1", 100, 100, 1, 1), 1); // measured
    ASSERT_EQ(Store("2", 110, 100, 1, 2), 1); // to stake out
    ASSERT_EQ(Store("3", 120, 100, 1, 3), 1); // staked out
    ASSERT_EQ(Store("4", 130, 100, 1, 4), 1); // calculated
    ASSERT_EQ(Store("5", 140, 100, 1, 6), 1); // user entered
    ASSERT_EQ(Store("6", 150, 100, 1, 7), 1); // control
    ASSERT_EQ(Store("7", 160, 100, 1, 5), 1); // assistance: no icon
    MakeGrid();

    struct Case {
        int row;
        int image;
    } cases[] = { { 1, 39 }, { 2, 16 }, { 3, 35 }, { 4, 38 }, { 5, 40 }, { 6, 36 }, { 7, -1 } };
    for (const Case& c : cases)
        EXPECT_EQ(grid.GetItemImage(c.row, 0), c.image) << "row " << c.row;
    // The icon belongs to the first column only; -1 means that a cell has none.
    EXPECT_EQ(grid.GetItemImage(1, 1), -1);

    GV_ITEM item;
    item.row = 1;
    item.col = 2;
    // The mask tells GetItem which members to fill, so only the background colour and the state
    // are valid afterwards. The mask stays set when the item is used again for other rows.
    item.mask = GVIF_BKCLR | GVIF_STATE;
    ASSERT_TRUE(grid.GetItem(&item));
    // Row 1 is grey and row 2 is white, which gives the stripes.
    EXPECT_EQ(item.crBkClr, RGB(240, 240, 240));
    EXPECT_TRUE(item.nState & GVIS_READONLY);
    item.row = 2;
    grid.GetItem(&item);
    EXPECT_EQ(item.crBkClr, RGB(255, 255, 255));
    EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_ROWKEY);
    EXPECT_FALSE(grid.GetItemState(1, 1) & GVIS_ROWKEY);
    app->SetMonochrome(1);
    item.row = 1;
    grid.GetItem(&item);
    // In monochrome the stripe gives way to the grid's default colour, even on a row that was grey
    // before.
    EXPECT_EQ(item.crBkClr, CLR_GRID_DEFAULT);
    app->SetMonochrome(0);

    // A complete setup on 1 with backsight 2 marks both rows.
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    setup->SetStationPoint("1");
    setup->SetBacksightPoint("2");
    setup->SetInstrumentHeight(1.5);
    setup->SetBacksightAzimuth(0.0);
    setup->SetReferences(cogo_obs_rec { 0.0, 90.0, 10.0, 1.5 });
    ASSERT_EQ(setup->IsComplete(1), 1);
    // The setup's icons take precedence over those of the roles: row 1 changes from 39 to 10 and
    // row 2 from 16 to 11. Row 3 is not part of the setup and keeps 35.
    EXPECT_EQ(grid.GetItemImage(1, 0), 10);
    EXPECT_EQ(grid.GetItemImage(2, 0), 11);
    EXPECT_EQ(grid.GetItemImage(3, 0), 35);
}

TEST_F(PointList, HeadingClicksSortAndReverseThroughTheTable)
{
    ASSERT_EQ(Store("1", 300, 10, 1), 1);
    ASSERT_EQ(Store("2", 100, 30, 1), 1);
    ASSERT_EQ(Store("10", 200, 20, 1), 1);
    MakeGrid();
    // The sort key is the number of a table field, counted from 1, and a negative key means
    // descending. A freshly filled grid is sorted by field 1, the ID.
    EXPECT_EQ(points->GetSortKey(), 1);
    // The index order: shorter IDs first.
    EXPECT_EQ(Column(0), (std::vector<std::string> { "1", "2", "10" }));
    EXPECT_TRUE(grid.GetItemState(0, 0) & GVIS_SORTASCENDING);

    points->OnGridHeaderClick(&grid, 0, 1); // the northing column: field 3
    EXPECT_EQ(points->GetSortKey(), 3);
    // The northings are 300, 100 and 200 for the points 1, 2 and 10, so ascending order gives 2,
    // 10, 1.
    EXPECT_EQ(Column(0), (std::vector<std::string> { "2", "10", "1" }));
    EXPECT_TRUE(grid.GetItemState(0, 1) & GVIS_SORTASCENDING);
    // The arrow has to leave the old heading when another column is sorted.
    EXPECT_FALSE(grid.GetItemState(0, 0) & (GVIS_SORTASCENDING | GVIS_SORTDESCENDING));

    points->OnGridHeaderClick(&grid, 0, 1); // again: reversed
    EXPECT_EQ(points->GetSortKey(), -3);
    EXPECT_EQ(Column(0), (std::vector<std::string> { "1", "10", "2" }));
    EXPECT_TRUE(grid.GetItemState(0, 1) & GVIS_SORTDESCENDING);

    points->OnGridHeaderClick(&grid, 0, 2); // another column: ascending
    EXPECT_EQ(points->GetSortKey(), 4);
    // The rows stand as they did before the click: eastings 10, 20, 30 ascending give the same
    // order as northings 300, 200, 100 descending. It is the key 4 that shows the sort has
    // changed.
    EXPECT_EQ(Column(0), (std::vector<std::string> { "1", "10", "2" }));

    // The arguments after the grid are row and column, so this is a click on the first point's
    // northing cell.
    points->OnGridHeaderClick(&grid, 1, 1); // not the heading row: ignored
    EXPECT_EQ(points->GetSortKey(), 4);
    // The key is 4 at this point, so the first click sorts the IDs ascending and only the second
    // one turns them round.
    points->OnGridHeaderClick(&grid, 0, 0);
    points->OnGridHeaderClick(&grid, 0, 0); // the ID column down
    EXPECT_EQ(points->GetSortKey(), -1);
    EXPECT_EQ(Column(0), (std::vector<std::string> { "10", "2", "1" }));
}

TEST_F(PointList, OnlyVisibleRowsAreAskedFor)
{
    // Flushing is off while the 3000 records are stored and is switched on again before the grid
    // reads them.
    points->SetAutoFlush(0);
    for (int id = 1; id <= 3000; ++id) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", id);
        ASSERT_EQ(Store(text, 1000.0 + id, 2000.0, 10.0), 1);
    }
    points->SetAutoFlush(1);
    MakeGrid(760, 300);
    ASSERT_EQ(grid.GetRowCount(), 3001);
    CClientDC dc(&grid);
    // Filling the grid may ask for cells too. The count starts afresh here so that it covers the
    // paint alone.
    grid.ResetCallbackCount();
    grid.OnDraw(&dc);
    const long firstPaint = grid.GetCallbackCount();
    // 300 pixels hold about 14 rows of 10 cells; 3000 rows would be 30000.
    EXPECT_GT(firstPaint, 10 * 10);
    // The bounds are loose, between 10 and 40 rows of 10 cells, so that a different row height
    // does not fail the test while painting the whole table does.
    EXPECT_LT(firstPaint, 40 * 10);

    // Near the end of the table the cost must be the same as at the top. A grid that walked
    // through the rows before the visible ones would exceed the bound here.
    grid.EnsureVisible(2900, 0);
    grid.ResetCallbackCount();
    grid.OnDraw(&dc);
    EXPECT_GT(grid.GetCallbackCount(), 10 * 10);
    EXPECT_LT(grid.GetCallbackCount(), 40 * 10);
    EXPECT_TRUE(UiRenderWindowToPng(grid.GetSafeHwnd(), OutputPath("point_list_end.png").c_str()));
    EXPECT_EQ(Cell(2900, 0), "2900");
}

TEST_F(PointList, DeletingSelectedRowsRemovesThePointsAndLogsThem)
{
    for (const char* id : { "1", "2", "3", "4" })
        ASSERT_EQ(Store(id, 100, 100, 1), 1);
    MakeGrid();
    // Rows 2 and 3 hold the points 2 and 3. If row 2 were deleted first, point 3 would move up to
    // row 2 and the row number 3 would then mean point 4, so the order of deletion matters.
    grid.SetSelectedRange(2, 0, 3, 9);
    points->DeleteSelectedRows(&grid);
    EXPECT_EQ(db.FindPoint("2"), nullptr);
    EXPECT_EQ(db.FindPoint("3"), nullptr);
    EXPECT_NE(db.FindPoint("1"), nullptr);
    EXPECT_NE(db.FindPoint("4"), nullptr);
    // The heading and the two points that are left.
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(points->GetPointCount(), 2);
    // The selection must not survive the delete, or the next call would remove the points that
    // moved into those rows.
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(Column(0), (std::vector<std::string> { "1", "4" }));
    // Deleted from the last selected row up.
    EXPECT_NE(RawFileText().find("DP,PN3\r\nDP,PN2\r\n"), std::string::npos) << RawFileText();

    // Nothing selected, or the heading row only: nothing happens.
    points->DeleteSelectedRows(&grid);
    grid.SetSelectedRange(0, 0, 0, 9);
    points->DeleteSelectedRows(&grid);
    EXPECT_EQ(grid.GetRowCount(), 3);
}

TEST_F(PointList, PointAtRowAndEditingIt)
{
    ASSERT_EQ(Store("1", 100, 200, 5), 1);
    // A user-entered point: its coordinates may be typed over (a measured
    // one shows them read-only).
    ASSERT_EQ(Store("2", 110, 210, 6, 6), 1);
    MakeGrid();
    // Filling the grid selects nothing, so there is no row to take a point from.
    EXPECT_EQ(points->GetPointAtRow(&grid), nullptr);
    points->EditPointAtRow(&grid); // nothing selected: no dialog
    grid.SetSelectedRange(2, 0, 2, 9);
    CCgPoint* point = points->GetPointAtRow(&grid);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(std::string(point->GetName()), "2");

    // The edit dialog opens on the point; a new elevation is stored and
    // logged.
    std::string caption;
    // The edit dialog is modal, and EditPointAtRow returns only after it has closed. What the user
    // would do is therefore queued before the call and runs once the dialog's own message loop is
    // idle. The other dialog tests here work the same way.
    UiQueueIdleAction([&] {
        CWnd* dialog = CWnd::GetActiveWindow();
        ASSERT_NE(dialog, nullptr);
        caption = std::string(static_cast<CXGDialog*>(dialog)->GetCaption());
        CWnd* elevation = dialog->GetDlgItem(CDlgEditPnts::IdAxis3);
        ASSERT_NE(elevation, nullptr);
        // The field opens with the stored elevation, formatted with its unit.
        EXPECT_EQ(std::string(elevation->GetWindowTextString()), "6.000m");
        // A number typed without a unit is taken in the unit on display, so 7.25 is stored as
        // 7.25.
        elevation->SetWindowText("7.25");
        // This is the message a press of OK sends, so the dialog takes its normal way out.
        dialog->SendMessage(WM_COMMAND, IDOK, 0);
    });
    points->EditPointAtRow(&grid);
    EXPECT_EQ(caption, "Edit Point");
    EXPECT_DOUBLE_EQ(db.FindPoint("2")->GetZ(), 7.25);
    EXPECT_NE(RawFileText().find("SP,PN2,"), std::string::npos) << RawFileText();

    // Cancelled: nothing is written.
    const std::string before = RawFileText();
    UiQueueIdleAction([] { CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    points->EditPointAtRow(&grid);
    // The whole log is compared, so a record of whatever kind would show up.
    EXPECT_EQ(RawFileText(), before);
}

TEST_F(PointList, RendersAFewHundredPoints)
{
    points->SetAutoFlush(0);
    for (int id = 1; id <= 300; ++id) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", id);
        // The roles run through 1 to 7 (ID 6 gives 7, ID 7 gives 1 again) and every third point is
        // a CURB, so the picture shows all the row icons of the roles and both descriptions.
        ASSERT_EQ(Store(text, 5000.0 + id * 1.25, 2000.0 - id * 0.5, 100.0 + id * 0.01, 1 + id % 7,
                      id % 3 == 0 ? "CURB" : "TREE"),
            1);
    }
    points->SetAutoFlush(1);
    MakeGrid(760, 320);
    grid.SetSelectedRange(3, 0, 3, 9);
    // The host is rendered, with the grid in it. Only the success of the rendering is checked; the
    // picture itself is for the eye.
    EXPECT_TRUE(UiRenderWindowToPng(host.GetSafeHwnd(), OutputPath("point_list.png").c_str()));
}

// ---- statistics -------------------------------------------------------------------------------

TEST_F(PointList, StatisticsOfAnEmptyTable)
{
    // The call takes no table or collection as an argument. An empty table gives this one sentence
    // in place of the report.
    EXPECT_EQ(std::string(CCgPoints::GetStatisticsText()), "No records exist to produce statistics.");
}

TEST_F(PointList, StatisticsCountBoundsAndIdRanges)
{
    // The minima and maxima need not belong to one point.
    ASSERT_EQ(Store("1", 10, 50, 5), 1);
    // Point 2 has the largest northing but the smallest easting and elevation, while point 1 has
    // the reverse. Bounds taken from whole points would therefore come out wrong.
    ASSERT_EQ(Store("2", 20, 40, 1), 1);
    ASSERT_EQ(Store("3", 15, 45, 3), 1);
    // The jump from 3 to 7 ends the run 1-3 and leaves 4-6 free between the two.
    ASSERT_EQ(Store("7", 12, 44, 2), 1);
    // A comma follows each range but the last in its list. The list of free IDs ends in an open
    // range, "8-", because nothing above the highest ID is in use.
    const std::string expected = "Total number of point records:\r\n  4\r\n\r\n"
                                 "Bounding minimum values.\r\n"
                                 "  Northing:  10.000m\r\n  Easting:   40.000m\r\n  Elevation: 1.000m\r\n"
                                 "Bounding maximum values.\r\n"
                                 "  Northing:  20.000m\r\n  Easting:   50.000m\r\n  Elevation: 5.000m\r\n\r\n"
                                 "Point IDs in use (numeric only):\r\n  1-3,\r\n  7\r\n\r\n"
                                 "Point IDs not in use (numeric only):\r\n  4-6,\r\n  8-";
    EXPECT_EQ(std::string(CCgPoints::GetStatisticsText()), expected);
}

// One point is stored for each elevation. The two texts are the complete elevation lines expected
// under the minimum and the maximum heading.
struct HeightBoundsCase {
    std::vector<double> elevations;
    const char* minimum;
    const char* maximum;
};

class StatisticsHeightBounds : public PointList, public ::testing::WithParamInterface<HeightBoundsCase> { };

// Only points with an elevation bound the heights; a point without one never
// lends the bounds the no-value mark.
TEST_P(StatisticsHeightBounds, OnlyPointsWithAnElevationBoundTheHeights)
{
    double north = 0.0;
    int id = 0;
    // The IDs count up from 1 and the northing grows by 1 with each point, so no two points share
    // a place.
    for (double elevation : GetParam().elevations)
        ASSERT_EQ(Store(std::to_string(++id).c_str(), north += 1.0, 0.0, elevation), 1);
    const std::string text(CCgPoints::GetStatisticsText());
    // Both blocks label their line "Elevation:", so the text is cut at the second heading.
    // Searched as a whole, it would let a maximum pass for a minimum.
    const size_t maximum = text.find("Bounding maximum values.");
    ASSERT_NE(maximum, std::string::npos) << text;
    EXPECT_NE(text.substr(0, maximum).find(GetParam().minimum), std::string::npos) << text;
    EXPECT_NE(text.substr(maximum).find(GetParam().maximum), std::string::npos) << text;
    EXPECT_EQ(text.find("99999"), std::string::npos) << text;
}

// In the first case the middle point has no height, and the bounds 3 and 5 come from the other
// two. In the second a single height, -2.5, is both minimum and maximum, although the point
// without a height comes first.
INSTANTIATE_TEST_SUITE_P(PointList, StatisticsHeightBounds,
    ::testing::Values(HeightBoundsCase { { 5.0, cogo_no_value, 3.0 }, "  Elevation: 3.000m\r\n",
                          "  Elevation: 5.000m\r\n" },
        HeightBoundsCase { { cogo_no_value, -2.5 }, "  Elevation: -2.500m\r\n", "  Elevation: -2.500m\r\n" },
        // With no height at all the bounds show none.
        HeightBoundsCase { { cogo_no_value, cogo_no_value }, "  Elevation: \r\n", "  Elevation: \r\n" }));

TEST_F(PointList, StatisticsSkipRecordsWhosePointsAreNotLoaded)
{
    ASSERT_EQ(Store("1", 10, 50, 5), 1);
    // The front looks points up in its own (empty) collection now; the
    // table still holds the record.
    db.AttachCollection(nullptr);
    EXPECT_EQ(std::string(CCgPoints::GetStatisticsText()), "No records exist to produce statistics.");
    // With the collection attached again the same record is counted, which shows that the table
    // was not changed in between.
    db.AttachCollection(points.get());
    EXPECT_NE(std::string(CCgPoints::GetStatisticsText()).find("records:\r\n  1\r\n"), std::string::npos);
}

// The two texts are the range lists alone, without their headings.
struct IdRangeCase {
    std::vector<const char*> ids;
    const char* inUse;
    const char* free;
};

class StatisticsIdRanges : public PointList, public ::testing::WithParamInterface<IdRangeCase> { };

TEST_P(StatisticsIdRanges, InUseAndFreeTexts)
{
    double north = 0.0;
    for (const char* id : GetParam().ids)
        ASSERT_EQ(Store(id, north += 1.0, 0.0, 0.0), 1) << id;
    const std::string text(CCgPoints::GetStatisticsText());
    // The blank line after the list is part of what is searched for. Without it, an expected "  1"
    // would also be found at the start of "  1-3".
    const std::string inUse = std::string("Point IDs in use (numeric only):\r\n") + GetParam().inUse + "\r\n\r\n";
    const std::string free = std::string("Point IDs not in use (numeric only):\r\n") + GetParam().free;
    EXPECT_NE(text.find(inUse), std::string::npos) << text;
    // The free IDs are the last thing in the report, so the text must end with exactly this list
    // and nothing may follow it.
    EXPECT_EQ(text.substr(text.size() - free.size()), free) << text;
}

// With only 3 in use, 1-2 and everything from 4 up are free. With only 2 in use, the single free
// ID below it is written as "1", without a dash. With no numeric ID at all both lists are empty,
// and not even an open range is given.
INSTANTIATE_TEST_SUITE_P(PointList, StatisticsIdRanges,
    ::testing::Values(IdRangeCase { { "1" }, "  1", "  2-" }, IdRangeCase { { "3" }, "  3", "  1-2,\r\n  4-" },
        IdRangeCase { { "2" }, "  2", "  1,\r\n  3-" },
        // An alphanumeric ID after the run still closes it.
        IdRangeCase { { "1", "2", "3", "ABCD" }, "  1-3", "  4-" },
        // "07" is not numeric; the index puts "8" before it.
        IdRangeCase { { "5", "07", "8" }, "  5,\r\n  8", "  1-4,\r\n  6-7,\r\n  9-" },
        IdRangeCase { { "4", "6" }, "  4,\r\n  6", "  1-3,\r\n  5,\r\n  7-" },
        IdRangeCase { { "A1", "B" }, "", "" }));

// ---- the picker -------------------------------------------------------------------------------

// The grid of the picker dialog that is open now.
CGridCtrl* PickerGrid()
{
    CWnd* dialog = CWnd::GetActiveWindow();
    if (dialog == nullptr)
        return nullptr;
    // The picker's grid stands in the dialog under the ID of the body placeholder. The cast gives
    // null if another kind of window is found there, which the callers check for.
    return dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(
        dialog->GetDlgItem(CXGDialog::IdBodyPlaceholder)->GetSafeHwnd()));
}

TEST_F(PointList, PickerListsSortedPointsAndReturnsTheChosenOne)
{
    ASSERT_EQ(Store("10", 1, 2, 3, 1, "CURB"), 1);
    ASSERT_EQ(Store("9", 4, 5, 6), 1);
    ASSERT_EQ(Store("A1", 7, 8, 9), 1);
    CCgPoint* current = db.FindPoint("10");
    // The pointer works both ways: going in, it names the point to preselect, and coming out, it
    // holds the choice.
    CCgPoint* chosen = current;
    std::vector<std::string> ids, headings;
    int preselected = -1;
    std::string caption;
    UiQueueIdleAction([&] {
        CGridCtrl* picker = PickerGrid();
        ASSERT_NE(picker, nullptr);
        caption = std::string(static_cast<CXGDialog*>(CWnd::GetActiveWindow())->GetCaption());
        for (int col = 0; col < picker->GetColumnCount(); ++col)
            headings.push_back(std::string(picker->GetItemText(0, col)));
        for (int row = 1; row < picker->GetRowCount(); ++row)
            ids.push_back(std::string(picker->GetItemText(row, 0)));
        // The points are listed as 9, 10, A1, so the current point, 10, is on row 2.
        preselected = picker->GetSelectedCellRange().GetMinRow();
        EXPECT_EQ(std::string(picker->GetItemText(2, 1)), "CURB");
        EXPECT_EQ(std::string(picker->GetItemText(2, 4)), "3.000m");
        // Row 1 is the point 9, a different one from the preselected, so the result cannot be the
        // value that was passed in.
        picker->SetSelectedRange(1, 0, 1, 4);
        CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // An empty title makes the dialog use its own caption, "Select Point".
    EXPECT_EQ(points->SelectPoint(chosen, 0, CString()), 1);
    EXPECT_EQ(caption, "Select Point");
    EXPECT_EQ(headings, (std::vector<std::string> { "Pnt", "Desc", "North", "East", "Elev" }));
    EXPECT_EQ(ids, (std::vector<std::string> { "9", "10", "A1" }));
    EXPECT_EQ(preselected, 2);
    EXPECT_EQ(chosen, db.FindPoint("9"));

    // Cancel leaves the choice alone.
    UiQueueIdleAction([] { CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    // A return of 0 means that no choice was made; the pointer still names the point from the
    // first round.
    EXPECT_EQ(points->SelectPoint(chosen, 0, CString("Pick")), 0);
    EXPECT_EQ(chosen, db.FindPoint("9"));
}

TEST_F(PointList, PickerOfGnssPointsShowsOnlyThoseAndNoneMeansNoChoice)
{
    ASSERT_EQ(Store("1", 1, 2, 3), 1);
    ASSERT_EQ(Store("2", 4, 5, 6), 1);
    CCgPoint* chosen = nullptr;
    int rows = 0, columns = 0;
    UiQueueIdleAction([&] {
        CGridCtrl* picker = PickerGrid();
        ASSERT_NE(picker, nullptr);
        rows = picker->GetRowCount();
        columns = picker->GetColumnCount();
        CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    // The second argument, 1, restricts the list to points that have GNSS data. Neither point has
    // any yet, so only the heading row is there, and even OK returns 0 and leaves the pointer
    // null.
    EXPECT_EQ(points->SelectPoint(chosen, 1, CString("Select GPS Seed Point")), 0);
    EXPECT_EQ(rows, 1);
    // This list has 11 columns, where the ordinary picker has 5.
    EXPECT_EQ(columns, 11);
    EXPECT_EQ(chosen, nullptr);

    // Only point 2 gets GNSS data, so the next list holds the heading and this one point.
    db.FindPoint("2")->SetGnssData(45.5, -75.25, 80.0, 0.01, 0.02, 0.03);
    std::vector<std::string> row;
    UiQueueIdleAction([&] {
        CGridCtrl* picker = PickerGrid();
        ASSERT_NE(picker, nullptr);
        for (int col = 0; col < picker->GetColumnCount(); ++col)
            row.push_back(std::string(picker->GetItemText(1, col)));
        EXPECT_EQ(picker->GetRowCount(), 2);
        ASSERT_TRUE(UiRenderWindowToPng(CWnd::GetActiveWindow()->GetSafeHwnd(),
            OutputPath("gps_point_picker.png").c_str()));
        picker->SetSelectedRange(1, 0, 1, 10);
        CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(points->SelectPoint(chosen, 1, CString("Select GPS Seed Point")), 1);
    EXPECT_EQ(chosen, db.FindPoint("2"));
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[0], "2");
    // The third value given to SetGnssData, 80.0, appears in column 7, and the last one, 0.03, in
    // the last column. Both are formatted as lengths.
    EXPECT_EQ(row[7], "80.000m");
    EXPECT_EQ(row[10], "0.030m");
}

TEST_F(PointList, MainFramePicksFromThePointsDatabaseBrowser)
{
    ASSERT_EQ(Store("5", 1, 2, 3), 1);
    ASSERT_EQ(Store("6", 4, 5, 6), 1);
    int columns = 0;
    UiQueueIdleAction([&] {
        CGridCtrl* picker = PickerGrid();
        ASSERT_NE(picker, nullptr);
        columns = picker->GetColumnCount();
        // Row 2 holds the point 6.
        picker->SetSelectedRange(2, 0, 2, 4);
        CWnd::GetActiveWindow()->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), db.FindPoint("6"));
    // The points database browser in pick mode: the table's columns.
    EXPECT_EQ(columns, CCgPoints::GetVisibleColumnCount());

    // Without a project there is no list.
    app->SetPointDatabase(nullptr);
    EXPECT_EQ(app->GetMainFrame()->PickPointFromDatabase(), nullptr);
    // The project's database is put back, so that the test leaves the application as it found it.
    app->SetPointDatabase(&db);
}

} // namespace kw_point_list_test
using namespace kw_point_list_test;

// ---- the local transformation of selected rows ---------------------------------------------

TEST_F(PointList, TransformMovesTheSelectedPointsAndLogsEachOne)
{
    ASSERT_EQ(Store("1", 1000.0, 2000.0, 50.0), 1);
    ASSERT_EQ(Store("2", 1100.0, 2100.0, 60.0), 1);
    ASSERT_EQ(Store("3", 1200.0, 2200.0, 70.0), 1);
    // A shift of 10 east, 5 south and 2 up, nothing else.
    app->GetLTParamDlg()->Reset();
    // This is a reference to the job's own settings, so the assignments below take effect without
    // a further call.
    LTParameters& p = app->GetJobSettings()->localization;
    p.translation_east = 2010.0; // the origin is 0: translation is the new position of the origin
    p.translation_north = 995.0;
    // The shift is the translation minus the origin: 2010 - 2000 = 10 east and 995 - 1000 = -5
    // north. Both pairs have to be set, since the translation alone would move the points by its
    // full amount.
    p.origin_east = 2000.0;
    p.origin_north = 1000.0;
    p.vertical_constant = 2.0;
    CT2Setup* setup = app->GetSetupManager()->GetCurrentSetup();
    // The station is point 3, which is not among the selected rows.
    setup->SetStationPoint("3");
    MakeGrid();
    // Only the rows of the points 1 and 2 are selected.
    grid.SetSelectedRange(1, 0, 2, 9);
    db.TransformPoints(&grid);

    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "2 Points Transformed");
    // Each line is east, north, elevation, while Store takes the northing first. Point 1 goes from
    // 2000, 1000, 50 to 2010, 995, 52; point 3 was not selected and keeps its values.
    const double expected[][3] = { { 2010.0, 995.0, 52.0 }, { 2110.0, 1095.0, 62.0 }, { 2200.0, 1200.0, 70.0 } };
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(i + 1);
        CCgPoint* point = db.FindPoint(id.c_str());
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->GetX(), expected[i][0], 1e-9) << id;
        EXPECT_NEAR(point->GetY(), expected[i][1], 1e-9) << id;
        EXPECT_NEAR(point->GetZ(), expected[i][2], 1e-9) << id;
    }
    // The records hold the new coordinates.
    CPointTable& table = points->GetPointTable();
    // Seek moves the table to the record that ReadRecord then reads, so it has to succeed first.
    ASSERT_EQ(table.Seek("2"), 1);
    CCgPoint stored;
    table.ReadRecord(&stored);
    EXPECT_NEAR(stored.GetX(), 2110.0, 1e-6);
    EXPECT_NEAR(stored.GetY(), 1095.0, 1e-6);
    // The note, then for each, in row order, the record processing replays
    // keeping the point's role and survey type.
    const std::string raw = RawFileText();
    const size_t note = raw.find("Local Transformation");
    const size_t first = raw.find("SP,PN1,N 995.0000,E 2010.0000,EL52.0000,RL1,PT0,");
    const size_t second = raw.find("SP,PN2,N 1095.0000,E 2110.0000,EL62.0000,RL1,PT0,");
    EXPECT_NE(note, std::string::npos) << raw;
    EXPECT_NE(first, std::string::npos) << raw;
    EXPECT_NE(second, std::string::npos) << raw;
    // The positions in the log are compared, because the note has to come before the records, and
    // the records have to follow the order of the rows.
    EXPECT_LT(note, first);
    EXPECT_LT(first, second);
    // The point that was not selected leaves no trace in the log.
    EXPECT_EQ(raw.find("PN3"), std::string::npos);
    // The setup stood on points that may have moved: it is cleared.
    EXPECT_EQ(setup->GetStationPoint(), nullptr);
}

TEST_F(PointList, TransformWithOnlyTheHeadingSelectedChangesNothing)
{
    ASSERT_EQ(Store("1", 1000.0, 2000.0, 50.0), 1);
    app->GetLTParamDlg()->Reset();
    // With the origin at its reset value this is a real shift, so an unchanged easting below means
    // that no point was transformed.
    app->GetJobSettings()->localization.translation_east = 10.0;
    MakeGrid();
    grid.SetSelectedRange(0, 0, 0, 9);
    db.TransformPoints(&grid);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "No Points Transformed");
    // X is the easting, the second coordinate given to Store.
    EXPECT_EQ(db.FindPoint("1")->GetX(), 2000.0);
    EXPECT_EQ(RawFileText().find("AP,"), std::string::npos);
}

// ---- the point-database surface -------------------------------------------------------------------

namespace kw_point_list_test {

// A surface that counts its redraws and display updates.
class CountingSurface : public CSurface {
public:
    // Neither override calls the base class: the calls are only recorded, together with the force
    // value, and nothing is drawn.
    int UpdateDisplay(int force) override
    {
        updates.push_back(force);
        return 1;
    }
    void Redraw() override { ++redraws; }
    std::vector<int> updates;
    int redraws = 0;
};

} // namespace kw_point_list_test
using namespace kw_point_list_test;

TEST_F(PointList, StoredPointsReachTheLoadedPointDatabaseSurface)
{
    // The surface library is reached through free functions by surface name and so is shared
    // between tests. It is cleared here and again at the end.
    lf_clear_surfaces();
    // The project's point-database surface, in its set; the current
    // surface is a design read from a file, which a stored shot must not
    // change.
    CountingSurface surface;
    surface.SetName("Ground");
    // The source kind is what sets this surface apart. The design below is loaded and is even the
    // current surface, but it has no such mark and must stay untouched.
    surface.SetSourceKind(CSurface::kSourcePointDatabase);
    surface.SetLoaded(1);
    CountingSurface design;
    design.SetName("Design");
    design.SetLoaded(1);
    // The set and both surfaces live on the stack while the document's collection points to them,
    // which is why they are taken out again at the end of the test.
    CSurfaces set(theLandXmlDocument.GetSurfaceCollection());
    set.GetSurfaceMap().SetAt("Ground", &surface);
    set.GetSurfaceMap().SetAt("Design", &design);
    theLandXmlDocument.GetSurfaceCollection()->SetAt("User Surfaces", &set);
    app->SetCurrentSurface(&design);
    // Only the surface flag, the DTM attribute, the ID and the replace flag vary between the
    // calls; the coordinates are the same each time.
    auto store = [&](const char* id, int surfaceFlag, int dtm, int replace) {
        cogo_point_rec rec {};
        std::snprintf(rec.id, sizeof rec.id, "%s", id);
        rec.north = 100.0;
        rec.east = 200.0;
        rec.elevation = 30.0;
        return db.StorePoint(&rec, replace, surfaceFlag, 1, dtm, 0, 1, 0, 0, 0);
    };
    ASSERT_EQ(store("1", 1, 0, 0), 1);
    ASSERT_EQ(lf_surface_point_count("Ground"), 1u);
    double east = 0, north = 0, elevation = 0;
    // The library gives the easting first, while the record is filled with the northing first. The
    // different values 200 and 100 would reveal a swap.
    ASSERT_EQ(lf_get_surface_point("Ground", 0, &east, &north, &elevation), 1);
    EXPECT_EQ(east, 200.0);
    EXPECT_EQ(north, 100.0);
    EXPECT_EQ(elevation, 30.0);
    // A new point needs only a redraw; the display is not built anew.
    EXPECT_EQ(surface.redraws, 1);
    EXPECT_TRUE(surface.updates.empty());

    // Without the surface flag, or over a point whose DTM attribute stays:
    // nothing; a changed DTM attribute brings the display up to date.
    ASSERT_EQ(store("2", 0, 0, 0), 1);
    // Point 1 is stored again with the same DTM attribute, 0. The surface already has the point,
    // so the count must not grow to 2.
    ASSERT_EQ(store("1", 1, 0, 1), 1);
    EXPECT_EQ(lf_surface_point_count("Ground"), 1u);
    EXPECT_TRUE(surface.updates.empty());
    // The attribute changes from 0 to 12. The display is updated with force 1, but the point is
    // not added a second time and there is no further redraw.
    ASSERT_EQ(store("1", 1, 12, 1), 1);
    EXPECT_EQ(surface.updates, (std::vector<int> { 1 }));
    EXPECT_EQ(lf_surface_point_count("Ground"), 1u);
    EXPECT_EQ(surface.redraws, 1);

    // A delete brings it up to date too.
    db.DeletePoint(db.FindPoint("2"));
    // Point 2 was stored without the surface flag and never entered the surface, yet deleting it
    // updates the display.
    EXPECT_EQ(surface.updates, (std::vector<int> { 1, 1 }));

    // A surface that is not loaded is left alone.
    surface.SetLoaded(0);
    // This store has the surface flag set, as the first one did, so the loaded flag alone makes
    // the difference.
    ASSERT_EQ(store("3", 1, 0, 0), 1);
    db.DeletePoint(db.FindPoint("3"));
    EXPECT_EQ(lf_surface_point_count("Ground"), 1u);
    EXPECT_EQ(surface.updates.size(), 2u);
    EXPECT_EQ(lf_surface_point_count("Design"), 0u);
    EXPECT_EQ(design.redraws, 0);
    EXPECT_TRUE(design.updates.empty());
    app->SetCurrentSurface(nullptr);
    // The set leaves the document before it is emptied, and the current surface was reset before
    // that, so nothing still refers to these objects when they go out of scope.
    theLandXmlDocument.GetSurfaceCollection()->RemoveKey("User Surfaces");
    set.GetSurfaceMap().RemoveKey("Ground");
    set.GetSurfaceMap().RemoveKey("Design");
    lf_clear_surfaces();
}

// ---- the load's progress window ------------------------------------------------------------

namespace kw_point_list_test {

// A window whose posted message, when a progress window pumps it, notes
// what progress windows are on the screen.
class ProgressProbe : public CWnd {
public:
    // The number lies in the range that Windows leaves to applications, from WM_APP up, so no
    // system message is mistaken for it.
    static constexpr UINT kLook = WM_APP + 77;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kLook) {
            // This walks the top-level windows from the top of the screen order downwards. Windows
            // that have no permanent object give null, which the cast passes on, so they are
            // skipped.
            for (HWND h = ::GetTopWindow(nullptr); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
                auto* progress = dynamic_cast<CProgressWindow*>(CWnd::FromHandlePermanent(h));
                if (progress != nullptr && progress->IsWindowVisible()) {
                    CString title;
                    progress->GetWindowText(title);
                    // Each visible progress window adds one entry, "title / message", so two
                    // windows on the screen at once would show up as two entries.
                    seen.push_back(std::string(title) + " / " + std::string(progress->GetMessageText()));
                }
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> seen;
};

} // namespace kw_point_list_test
using namespace kw_point_list_test;

TEST_F(PointList, LoadingShowsItsProgressAndAnEmptyTableShowsNone)
{
    // These 40 records go into the project's own table, job.dbf, which is opened again below.
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(Store(std::to_string(i).c_str(), 100.0 + i, 200.0, 1.0), 1);
    ProgressProbe probe;
    probe.CreateEx(0, AfxRegisterWndClass(0), "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);

    // An empty table (one point table is open at a time): nothing is
    // pumped, the message waits.
    CCgPoints empty;
    ASSERT_EQ(empty.OpenOrCreate((m_root + "/empty.dbf").c_str()), 1);
    // The message is posted, not sent, so it waits in the queue until something pumps messages.
    // The load runs inside a single call, and this is how the test gets to look at the screen in
    // the middle of it.
    probe.PostMessage(ProgressProbe::kLook);
    EXPECT_EQ(empty.LoadFromTable(), 1);
    EXPECT_TRUE(probe.seen.empty());
    MSG msg {};
    // Finding the message still in the queue proves that the load did not pump. It is also
    // removed, since otherwise the next load would deliver it as well and add a second entry.
    EXPECT_TRUE(::PeekMessage(&msg, probe.GetSafeHwnd(), ProgressProbe::kLook, ProgressProbe::kLook, PM_REMOVE));

    CCgPoints again;
    ASSERT_EQ(again.OpenOrCreate((m_root + "/job.dbf").c_str()), 1);
    probe.PostMessage(ProgressProbe::kLook);
    EXPECT_EQ(again.LoadFromTable(), 1);
    EXPECT_EQ(again.GetPointMap().GetCount(), 40);
    // One message was posted, so there is one entry, and its text names the number of records in
    // the table.
    EXPECT_EQ(probe.seen, (std::vector<std::string> { "Loading Point Database / 40 Points" }));
    // Gone once the load is done.
    probe.seen.clear();
    probe.PostMessage(ProgressProbe::kLook);
    // The message is delivered here, after the load, so an empty list means that no progress
    // window is visible any more.
    UiPumpUntilIdle();
    EXPECT_TRUE(probe.seen.empty());
    probe.DestroyWindow();
}

// Deleting the backsight point leaves the setup oriented along the azimuth
// it gave, drawn as a ray from the station; deleting the occupied point
// clears the setup and takes its drawing off the map.
TEST_F(PointList, DeletingASetupPointRedrawsTheSetupItLeaves)
{
    ASSERT_EQ(Store("1", 1000.0, 2000.0, 50.0), 1);
    ASSERT_EQ(Store("2", 1100.0, 2100.0, 60.0), 1);
    // The setup is drawn into the map view, so a map has to be open before DrawSetup is called.
    MapHarness map;
    map.Open(app.get());
    CSetupManager* manager = app->GetSetupManager();
    CT2Setup* setup = manager->GetCurrentSetup();
    setup->SetStationPoint("1");
    setup->SetBacksightPoint("2");
    setup->SetInstrumentHeight(1.5);
    setup->SetBacksightAzimuth(0.0);
    setup->SetReferences(cogo_obs_rec { 0.0, 90.0, 10.0, 1.5 });
    ASSERT_EQ(setup->IsComplete(1), 1);
    // This first drawing is asked for explicitly. After the deletes below the test makes no such
    // call, so the changed counts come from the deletes themselves.
    manager->DrawSetup();
    const SceneKey lines = workareaSegment(map.view, "constructionlines/97");
    // The two points' pictures and the line between them.
    ASSERT_EQ(countContents(lines, "geometry"), 3);

    db.DeletePoint(db.FindPoint("2"));
    EXPECT_EQ(setup->GetBacksightPoint(), nullptr);
    ASSERT_NE(setup->GetStationPoint(), nullptr);
    EXPECT_EQ(setup->IsComplete(1), 1);
    // Point 2 lies 100 east and 100 north of point 1, which gives 45 degrees. The azimuth of 0
    // entered above was not the one in force while the backsight point existed.
    EXPECT_NEAR(setup->GetBacksightAzimuth(), 45.0, 1e-9);
    // The station's picture and the ray.
    EXPECT_EQ(countContents(lines, "geometry"), 2);

    db.DeletePoint(db.FindPoint("1"));
    // Without a station there is nothing to keep, so the setup is no longer complete, unlike after
    // the loss of the backsight.
    EXPECT_EQ(setup->GetStationPoint(), nullptr);
    EXPECT_EQ(setup->IsComplete(1), 0);
    EXPECT_EQ(countContents(lines, "geometry"), 0);
    // The map is closed while the application it was opened for still exists.
    map.Close(app.get());
}
