// The file viewer: splitting and number formatting as tables of cases, the
// reading of damaged or oversized files, and the dialog driven as a
// surveyor would (header sort by a click, the messages, the pictures).
#include "exchange/CFileViewerDlg.h"
#include "exchange/FileViewerText.h"

#include "records/tests/WindowFixture.h"
#include "ui/tests/DialogDriving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace kw_file_viewer_test {

// The fields come back as views, so they are copied into strings here; the result then stays valid
// after the line is gone, and compares directly with a case's list.
std::vector<std::string> Split(const std::string& line, char delimiter)
{
    std::vector<std::string_view> fields;
    FileViewerSplitLine(line, delimiter, fields);
    return std::vector<std::string>(fields.begin(), fields.end());
}

TEST(FileViewerText, FieldsOfOneLine)
{
    using Fields = std::vector<std::string>;
    // With a comma or semicolon, an empty field becomes one space unless it is the last, which
    // stays empty: ",," gives " ", " ", "". An empty line gives no field at all. With a space as
    // delimiter, runs count as one and those at either end are dropped, so "  a   b " gives just
    // "a" and "b".
    struct Case {
        const char* line;
        char delimiter;
        Fields fields;
    } cases[] = {
        { "a,,c", ',', { "a", " ", "c" } },
        { ",b", ',', { " ", "b" } },
        { ",,", ',', { " ", " ", "" } },
        { "a,b,", ',', { "a", "b", "" } },
        { "a", ',', { "a" } },
        { "", ',', {} },
        { "a b", ',', { "a b" } },
        { "  a   b ", ' ', { "a", "b" } },
        { "   ", ' ', {} },
        { "1;2", ';', { "1", "2" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line, c.delimiter), c.fields) << c.line;
}

TEST(FileViewerText, NumbersWithFixedDecimals)
{
    // Only the leading number counts: "7abc" with one decimal shows 7.0, and a lone "-" shows
    // 0.00. Text that starts otherwise ("N12"), blanks, and a value too large for a double
    // ("1e999") stay as they are. A negative number of decimals turns formatting off.
    struct Case {
        const char* field;
        int decimals;
        const char* shown;
    } cases[] = {
        { "12.3456", 2, "12.35" },
        { "-5", 2, "-5.00" },
        { "N12", 2, "N12" },
        { "+.5", 2, "0.50" },
        { "-", 2, "0.00" },
        { "7abc", 1, "7.0" },
        { "1.5e3", 0, "1500" },
        { " ", 2, " " },
        { "", 2, "" },
        { "1e999", 2, "1e999" },
        { "12.3456", -1, "12.3456" },
        { "-5", -1, "-5" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileViewerFormatField(c.field, c.decimals), c.shown) << c.field << " " << c.decimals;
}

TEST(FileViewerText, RowsOfAFile)
{
    FileViewerTable table;
    // Both CRLF and a bare LF end a line, and the last line counts without one: header, "1,2", the
    // blank line, "x,y,z,w" and "last" make five rows. The column count is that of the widest row,
    // here 4, not the header's 3.
    FileViewerBuildTable("H1,H2,H3\r\n1,2\r\n\r\nx,y,z,w\nlast", ',', -1, table);
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(table.columnCount, 4);
    EXPECT_EQ(table.rows[1], (std::vector<std::string> { "1", "2" }));
    EXPECT_TRUE(table.rows[2].empty());
    EXPECT_EQ(table.rows[4], (std::vector<std::string> { "last" }));

    // A line longer than the limit shows as pieces, each a row; a line of
    // exactly the limit stays one row.
    const std::string exact(kFileViewerLineLimit, 'a');
    // Splits into two full pieces and one of 4 characters: rows 1 to 3, after the exact line in
    // row 0. The newline at the end adds no row.
    const std::string longer(2 * kFileViewerLineLimit + 4, 'b');
    FileViewerBuildTable(exact + "\n" + longer + "\n", ',', -1, table);
    ASSERT_EQ(table.rows.size(), 4u);
    EXPECT_EQ(table.rows[0][0].size(), kFileViewerLineLimit);
    EXPECT_EQ(table.rows[2][0].size(), kFileViewerLineLimit);
    EXPECT_EQ(table.rows[3][0], "bbbb");

    // The table still holds the four rows from above, so this also shows that a build replaces the
    // old contents and resets the column count.
    FileViewerBuildTable("", ',', 2, table);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_EQ(table.columnCount, 0);
}

class FileViewerTest : public WindowFixture, public DialogDriving {
protected:
    // Opens the viewer on `name` and runs `inside` once it shows, then
    // closes it; the dialog's answer.
    int View(CFileViewerDlg& viewer, const char* name, int header, int decimals,
        const std::function<void(CFileViewerDlg&)>& inside)
    {
        viewer.SetFile(PathOf(name), ',', header, decimals);
        // DoModal blocks until the dialog closes, so the work is queued beforehand and runs from
        // its message loop. The step queues itself again until the window exists and is visible;
        // the handle is tested first because there may be no window yet to ask.
        std::function<void()> step = [&] {
            if (viewer.GetSafeHwnd() == nullptr || !viewer.IsWindowVisible()) {
                UiQueueIdleAction(step);
                return;
            }
            inside(viewer);
            Close(viewer);
        };
        UiQueueIdleAction(step);
        return static_cast<int>(viewer.DoModal());
    }
    // Starts at row 0, so the header's text comes first in the list where there is one.
    static std::vector<std::string> Column(CGridCtrl& grid, int col)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < grid.GetRowCount(); ++row)
            texts.push_back(std::string(grid.GetItemText(row, col)));
        return texts;
    }
};

TEST_F(FileViewerTest, ShowsAReportWithAHeaderAndSortsByAClick)
{
    UseHandHeld();
    // The rows are uneven on purpose: "B,2.5" has no third field and reads as an empty cell, while
    // the empty first field of ",7,y" reads as one space.
    WriteBytes(PathOf("report.csv"), "Name,Value,Note\r\nB,2.5\r\nA,-1,x\r\n,7,y\r\n");
    CFileViewerDlg viewer;
    View(viewer, "report.csv", 1, 2, [&](CFileViewerDlg& dialog) {
        CGridCtrl& grid = dialog.GetGrid();
        EXPECT_EQ(std::string(dialog.GetCaption()), "File Viewer - report.csv");
        EXPECT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetColumnCount(), 3);
        EXPECT_EQ(grid.GetFixedColumnCount(), 0);
        EXPECT_EQ(Column(grid, 1), (std::vector<std::string> { "Value", "2.50", "-1.00", "7.00" }));
        EXPECT_EQ(Column(grid, 0), (std::vector<std::string> { "Name", "B", "A", " " }));
        EXPECT_EQ(Column(grid, 2), (std::vector<std::string> { "Note", "", "x", "y" }));
        // On a hand-held screen each column is its widest text plus 12.
        CClientDC dc(&grid);
        // Text extents depend on the font selected into the device context, so the grid's own
        // font, or else the dialog's, has to be in place before measuring. The old one is put back
        // afterwards.
        CFont* old = dc.SelectObject(grid.GetFont() != nullptr ? grid.GetFont() : dialog.GetFont());
        EXPECT_EQ(grid.GetColumnWidth(1), dc.GetTextExtent(CString("-1.00")).cx + 12 > dc.GetTextExtent(CString("Value")).cx + 12
                ? dc.GetTextExtent(CString("-1.00")).cx + 12
                : dc.GetTextExtent(CString("Value")).cx + 12);
        dc.SelectObject(old);

        // A click on the first column's header sorts the rows under it.
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(0, 0, &cell));
        UiClick(grid.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
        UiPumpUntilIdle();
        // The space sorts before the letters, and whole rows move: 7.00 goes up with its blank
        // name. The header stays on top.
        EXPECT_EQ(Column(grid, 0), (std::vector<std::string> { "Name", " ", "A", "B" }));
        EXPECT_EQ(Column(grid, 1), (std::vector<std::string> { "Value", "7.00", "-1.00", "2.50" }));
    });
    EXPECT_TRUE(shown.empty());
}

TEST_F(FileViewerTest, WithoutHeaderRowsNothingIsFixedOrSorted)
{
    WriteBytes(PathOf("plain.csv"), "b,1\na,2\n");
    CFileViewerDlg viewer;
    View(viewer, "plain.csv", 0, -1, [&](CFileViewerDlg& dialog) {
        CGridCtrl& grid = dialog.GetGrid();
        EXPECT_EQ(grid.GetFixedRowCount(), 0);
        CRect cell;
        ASSERT_TRUE(grid.GetCellRect(0, 0, &cell));
        // The same click as on a header, but row 0 is data here, so the order must stay b, a.
        UiClick(grid.GetSafeHwnd(), cell.CenterPoint().x, cell.CenterPoint().y);
        UiPumpUntilIdle();
        EXPECT_EQ(Column(grid, 0), (std::vector<std::string> { "b", "a" }));
    });
}

TEST_F(FileViewerTest, AnEmptyFileGivesAGridWithoutRows)
{
    WriteBytes(PathOf("empty.csv"), "");
    CFileViewerDlg viewer;
    View(viewer, "empty.csv", 1, -1, [&](CFileViewerDlg& dialog) {
        // One header row was asked for, yet with no lines there is nothing to fix and the grid
        // stays at zero rows.
        EXPECT_EQ(dialog.GetGrid().GetRowCount(), 0);
        EXPECT_EQ(dialog.GetGrid().GetColumnCount(), 0);
    });
    EXPECT_TRUE(shown.empty());
}

TEST_F(FileViewerTest, AFileThatCannotBeShownGivesAMessageAndCloses)
{
    // The length is given because the text holds a zero byte; without it the string would end
    // after "ab".
    WriteBytes(PathOf("binary.dat"), std::string("ab\0cd,1\n", 8));
    // A file far beyond the limit, made sparse so that the test writes
    // nothing of it.
    const std::string huge = std::string(PathOf("huge.csv"));
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file to 1 GiB without writing data. The gap reads as zero bytes, so the "too
    // large" message expected below also shows that size is judged before content.
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);
    ::mkdir(std::string(PathOf("folder.csv")).c_str(), 0755);
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {
        { "missing.csv", "Unable to open the file \"missing.csv\"" },
        { "folder.csv", "Unable to open the file \"folder.csv\"" },
        { "binary.dat", "The file is not a text file: \"binary.dat\"" },
        { "huge.csv", "The file is too large to view: \"huge.csv\"" },
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one below means exactly one message for this
        // file.
        shown.clear();
        CFileViewerDlg viewer;
        viewer.SetFile(PathOf(c.name), ',', 1, -1);
        // No step is queued to close the dialog: it has to end by itself, as cancelled.
        EXPECT_EQ(viewer.DoModal(), IDCANCEL) << c.name;
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(std::string(shown[0].text), c.message);
        EXPECT_EQ(std::string(shown[0].caption), "File Viewer");
        EXPECT_EQ(viewer.GetLineCount(), 0);
    }
}

TEST_F(FileViewerTest, PicturesAtEachScreenSize)
{
    std::string report = "Station,Offset,Offset Length,Cut(-)/Fill(+),Elevation,Grade,Description\r\n";
    // Varies side and sign along the rows: i = 1 gives station 110.0000, "Left" and -0.0180, while
    // each third row, from the first, has no minus.
    for (int i = 0; i < 12; ++i)
        report += std::to_string(100 + 10 * i) + ".0000," + (i % 2 ? "Left" : "Right") + ",3.5000,"
            + (i % 3 ? "-" : "") + "0.0" + std::to_string(i) + "80,100.4321,100.5000,EDGE\r\n";
    WriteBytes(PathOf("cutsheet.csv"), report);
    RenderAtScreenSizes(*app, "file_viewer", [&](std::function<void(CXGDialog&)> render) {
        CFileViewerDlg viewer;
        viewer.SetFile(PathOf("cutsheet.csv"), ',', 1, -1);
        // Queued before DoModal, which does not return while the dialog is open. Each screen size
        // gets a new viewer, so no layout carries over.
        UiQueueIdleAction([&] { render(viewer); });
        viewer.DoModal();
    });
}

} // namespace kw_file_viewer_test
using namespace kw_file_viewer_test;
