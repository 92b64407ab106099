// Point patterns: the file written and read back (odd lines, damaged files),
// the tool bar placing a turned pattern at an insert point and storing one
// point per offset, and the editor's rows and its exit question.
#include "cogotools/tests/CogoToolsFixture.h"

#include "cogotools/CPatternDlg.h"
#include "cogotools/CPatternToolbar.h"
#include "cogotools/CogoToolSupport.h"
#include "cogotools/PointPattern.h"
#include "measure/CSetupManager.h"
#include "cogotools/CMapSelectToolbar.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/grid/GridCell.h"

#include <unistd.h>

namespace kw_point_pattern_test {

class PointPatternTest : public CogoToolsFixture {
protected:
    CPatternToolbar* Bar() { return static_cast<CPatternToolbar*>(Frame()->GetBar(CMainFrame::BarPattern)); }
    void WriteText(const char* name, const std::string& text)
    {
        std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
    void Click(CWnd& button)
    {
        UiClickCenter(button.GetSafeHwnd());
        UiPumpUntilIdle();
    }
    // The end of an in-place edit of an editor cell.
    // Items of the editor's preview under one of its sub-segments.
    static int PreviewCount(CPatternDlg* editor, const char* sub, const char* filter)
    {
        const SceneKey preview = editor->GetPreview().GetWindowSegment();
        if (scene_open_segment_by_key(preview) == kSceneNoKey)
            return -1;
        const SceneKey key = scene_find_segment(sub);
        scene_close_segment();
        return key == kSceneNoKey ? -1 : countContents(key, filter);
    }
    void EditCell(CPatternDlg* editor, int row, int col, const char* text)
    {
        GV_DISPINFO info;
        info.hdr.hwndFrom = editor->GetGrid().GetSafeHwnd();
        info.hdr.idFrom = CPatternDlg::IdGrid;
        info.hdr.code = GVN_ENDLABELEDIT;
        info.item.row = row;
        info.item.col = col;
        info.item.strText = text;
        editor->SendMessage(WM_NOTIFY, CPatternDlg::IdGrid, reinterpret_cast<LPARAM>(&info));
        UiPumpUntilIdle();
    }
};

TEST_F(PointPatternTest, WrittenFileHoldsTheHeaderAndOneLinePerCompletePoint)
{
    std::vector<PatternPoint> points(3);
    points[0] = { 1, 0, 1, 1 };
    points[1] = { 0, 2.5, 1, 1 };
    points[2] = { 7, 0, 1, 0 }; // only X entered: not written
    CString error;
    ASSERT_TRUE(pointpattern::Write(CString(PathOf("bolts.pattern").c_str()), points, error));
    EXPECT_EQ(ReadAll(PathOf("bolts.pattern")), "Point pattern version=1\r\n1.000,0.000\r\n0.000,2.500\r\n");
    std::vector<PatternPoint> back;
    ASSERT_TRUE(pointpattern::Read(CString(PathOf("bolts.pattern").c_str()), back, error));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].y, 2.5);
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(pointpattern::Write(CString(PathOf("no/such/x.pattern").c_str()), points, error));
    EXPECT_EQ(std::string(error),
        "The pattern file " + PathOf("no/such/x.pattern") + " could not be written: No such file or directory. No file "
                                                          "was made.");
}

// An offset that shows zero at the file's three decimals is written
// without a sign; a true negative keeps it.
TEST_F(PointPatternTest, OffsetsThatShowZeroAreWrittenWithoutASign)
{
    const std::vector<PatternPoint> points = { { -0.0004, -0.0, 1, 1 }, { -0.0006, -0.0000004, 1, 1 } };
    CString error;
    ASSERT_TRUE(pointpattern::Write(CString(PathOf("zero.pattern").c_str()), points, error));
    EXPECT_EQ(ReadAll(PathOf("zero.pattern")), "Point pattern version=1\r\n0.000,0.000\r\n-0.001,0.000\r\n");
}

// A large offset (a file found by fuzzing) is written whole, not cut to a
// short buffer; one too large for a line of the file is refused and
// nothing is written.
TEST_F(PointPatternTest, LargeOffsetsAreWrittenWholeOrRefused)
{
    // The offsets of a file found by fuzzing, without the bytes after them.
    WriteText("big.pattern", "Point pattern version=1\n3 111111111111111\n1 11111100e0000000000000000111\n");
    std::vector<PatternPoint> points;
    CString error;
    ASSERT_TRUE(pointpattern::Read(CString(PathOf("big.pattern").c_str()), points, error)) << error.c_str();
    ASSERT_FALSE(points.empty());
    const std::string path = PathOf("large.pattern");
    ASSERT_TRUE(pointpattern::Write(CString(path.c_str()), points, error));
    std::vector<PatternPoint> back;
    ASSERT_TRUE(pointpattern::Read(CString(path.c_str()), back, error));
    ASSERT_EQ(back.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(back[i].x, points[i].x) << i;
        EXPECT_EQ(back[i].y, points[i].y) << i;
    }

    const std::string refused = PathOf("refused.pattern");
    std::vector<PatternPoint> huge(1);
    huge[0] = { 1e300, 1e300, 1, 1 };
    EXPECT_FALSE(pointpattern::Write(CString(refused.c_str()), huge, error));
    EXPECT_EQ(std::string(error), "An offset of the pattern is too large to be written.");
    EXPECT_EQ(::access(refused.c_str(), F_OK), -1);
}

TEST_F(PointPatternTest, ReaderTakesOffsetLinesAndRefusesOtherLayoutsNamingTheLine)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<double, double>> points;
        // The refusal, or empty when the file is read.
        const char* error;
    } cases[] = {
        { "as written", "Point pattern version=1\r\n0.250,0.500\r\n-1.000,2.000\r\n", { { 0.25, 0.5 }, { -1, 2 } }, "" },
        { "blanks, tabs and blank lines", "Point pattern version=1\n 1 2\n\n3 ,\t4\n   \n5e-1,-6\n",
            { { 1, 2 }, { 3, 4 }, { 0.5, -6 } }, "" },
        // Offsets written without the header keep their first point;
        // another program's header line is skipped.
        { "data on the first line", "5,6\n7,8\r\n", { { 5, 6 }, { 7, 8 } }, "" },
        { "another program's header", "X,Y\r\n5,6\r\n", { { 5, 6 } }, "" },
        { "a header of one number", "1\r\n5,6\r\n", { { 5, 6 } }, "" },
        { "header only", "Point pattern version=1\r\n", {}, "" },
        { "decimal commas", "Point pattern version=1\r\n0,25;0,5\r\n",
            {}, "Line 2 of the pattern file is not an offset X,Y: \"0,25;0,5\". The pattern was not loaded." },
        { "a number column", "Point pattern version=1\r\n1,0.1,0.2\r\n2,0.25,0.5\r\n",
            {}, "Line 2 of the pattern file is not an offset X,Y: \"1,0.1,0.2\". The pattern was not loaded." },
        { "semicolons", "Point pattern version=1\r\n0.25;0.5\r\n",
            {}, "Line 2 of the pattern file is not an offset X,Y: \"0.25;0.5\". The pattern was not loaded." },
        { "words after the numbers", "Point pattern version=1\n1,2\n3,4 and more\n",
            {}, "Line 3 of the pattern file is not an offset X,Y: \"3,4 and more\". The pattern was not loaded." },
        { "one number", "Point pattern version=1\n1,2\n7\n",
            {}, "Line 3 of the pattern file is not an offset X,Y: \"7\". The pattern was not loaded." },
        { "an empty field", "Point pattern version=1\n1,,2\n",
            {}, "Line 2 of the pattern file is not an offset X,Y: \"1,,2\". The pattern was not loaded." },
        { "hexadecimal", "Point pattern version=1\n0x10,2\n",
            {}, "Line 2 of the pattern file is not an offset X,Y: \"0x10,2\". The pattern was not loaded." },
        { "binary bytes", std::string("Point pattern version=1\n1,2\n\x01\x02", 30), {},
            "The file is not a point pattern file." },
        { "a very long line", "Point pattern version=1\n1,2\n" + std::string(10000, '9') + ",1\n", {},
            "The file is not a point pattern file." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("p.pattern", c.text);
        std::vector<PatternPoint> points(1);
        CString error;
        EXPECT_EQ(pointpattern::Read(CString(PathOf("p.pattern").c_str()), points, error), *c.error == '\0');
        ASSERT_EQ(points.size(), c.points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.points[i].first);
            EXPECT_EQ(points[i].y, c.points[i].second);
        }
        if (*c.error != '\0') {
            EXPECT_EQ(std::string(error), c.error);
        }
    }
    std::vector<PatternPoint> points;
    CString error;
    EXPECT_FALSE(pointpattern::Read(CString(PathOf("missing.pattern").c_str()), points, error));
    EXPECT_EQ(std::string(error), "The pattern file could not be read.");
}

TEST_F(PointPatternTest, ASpreadsheetExportIsRefusedWithAMessageAndInsertsNothing)
{
    Point("P", 100, 200);
    WriteText("sheet.pattern", "Point pattern version=1\r\n0,25;0,5\r\n");
    boxes.clear();
    Frame()->ShowPatternToolbar(1, CString(PathOf("sheet.pattern").c_str()));
    UiPumpUntilIdle();
    EXPECT_TRUE(Bar()->GetPatternPoints().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Line 2"), std::string::npos) << boxes[0];
    Type(Bar()->GetInsertBox(), "P");
    Leave(Bar()->GetRotationBox());
    UiPumpUntilIdle();
    EXPECT_FALSE(Bar()->GetInsertButton().IsWindowEnabled());
}

TEST_F(PointPatternTest, InsertStoresTheTurnedPatternUnderTheNextIds)
{
    Point("P", 100, 200, 55.5);
    WriteText("two.pattern", "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n");
    Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
    UiPumpUntilIdle();
    ASSERT_EQ(Bar()->GetPatternPoints().size(), 2u);
    // Without an insert point nothing can be inserted.
    EXPECT_FALSE(Bar()->GetInsertButton().IsWindowEnabled());
    Type(Bar()->GetInsertBox(), "P");
    Type(Bar()->GetRotationBox(), "90");
    Leave(Bar()->GetInsertButton());
    ASSERT_NE(Bar()->GetInsertPoint(), nullptr);
    EXPECT_DOUBLE_EQ(Bar()->GetRotation(), 90.0);
    ASSERT_TRUE(Bar()->GetInsertButton().IsWindowEnabled());
    Click(Bar()->GetInsertButton());
    CCgPoint* first = points->FindPoint("100");
    CCgPoint* second = points->FindPoint("101");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(first->GetX(), 100, 1e-9);
    EXPECT_NEAR(first->GetY(), 199, 1e-9);
    EXPECT_NEAR(second->GetX(), 101, 1e-9);
    EXPECT_NEAR(second->GetY(), 200, 1e-9);
    EXPECT_NEAR(first->GetZ(), 55.5, 1e-9);
    EXPECT_EQ(std::string(first->GetCode()), "Pattern");
    EXPECT_EQ(CurrentPointId(), "102");
    // Inserting again stores the pattern again under new IDs.
    Click(Bar()->GetInsertButton());
    EXPECT_NE(points->FindPoint("103"), nullptr);
    EXPECT_EQ(CurrentPointId(), "104");
    // The stored points reach the raw file.
    ExpectRebuildGives({ "100", "101", "102", "103" });
}

// A rotation typed with more digits than the box shows, the box then
// entered and left again without typing: the pattern turns by the typed
// angle (gons to 2 decimals; DMS to whole seconds).
TEST_F(PointPatternTest, ARotationClickedThroughKeepsItsTypedDigits)
{
    const struct {
        int unit, decimals;
        const char* text;
        double degrees;
    } cases[] = { { CUnitsSettings::kUnitGons, 2, "123.4567", 123.4567 * 0.9 },
        { CUnitsSettings::kUnitDegMinSec, 0, "33-12-45.67", 33 + 12 / 60.0 + 45.67 / 3600.0 } };
    Point("P", 100, 200, 55.5);
    WriteText("two.pattern", "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n");
    Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
    UiPumpUntilIdle();
    for (const auto& c : cases) {
        units->SetAngleUnit(c.unit, 0);
        units->SetAnglePrecision(c.decimals, 0);
        Type(Bar()->GetRotationBox(), c.text);
        Leave(Bar()->GetInsertBox());
        for (int pass = 0; pass < 2; ++pass) {
            Bar()->GetRotationBox().SetFocus();
            UiPumpUntilIdle();
            Leave(Bar()->GetInsertBox());
        }
        EXPECT_NEAR(Bar()->GetRotation(), c.degrees, 1e-9) << c.text;
    }
}

// A negative rotation typed key by key: the pattern turns with each key
// that completes an angle, and a text still being typed ("-", "-10 ")
// leaves it where it was without a message.
TEST_F(PointPatternTest, ASignedRotationFollowsTheTypingWithoutAMessage)
{
    const struct {
        int unit;
        const char* text;
        // The rotation in degrees after each key.
        std::vector<double> after;
    } cases[] = {
        { CUnitsSettings::kUnitDegrees, "-45", { 0, -4, -45 } },
        { CUnitsSettings::kUnitDegMinSec, "-10 30 00",
            { 0, -1, -10, -10, -10.05, -10.5, -10.5, -10.5, -10.5 } },
        { CUnitsSettings::kUnitGons, "-50", { 0, -4.5, -45 } },
        // A half turn each way, and a sign on a zero degrees field.
        { CUnitsSettings::kUnitDegrees, "-180", { 0, -1, -18, -180 } },
        { CUnitsSettings::kUnitGons, "-200", { 0, -1.8, -18, -180 } },
        { CUnitsSettings::kUnitDegMinSec, "-0 30", { 0, 0, 0, -0.05, -0.5 } },
    };
    Point("P", 100, 200, 55.5);
    WriteText("two.pattern", "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n");
    Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
    UiPumpUntilIdle();
    Type(Bar()->GetInsertBox(), "P");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        units->SetAngleUnit(c.unit, 0);
        Type(Bar()->GetRotationBox(), "0");
        Leave(Bar()->GetInsertBox());
        ASSERT_EQ(Bar()->GetRotation(), 0.0);
        Bar()->GetRotationBox().SetFocus();
        UiPumpUntilIdle();
        Bar()->GetRotationBox().SetWindowText("");
        UiPumpUntilIdle();
        boxes.clear();
        const std::string text = c.text;
        for (size_t i = 0; i < text.size(); ++i) {
            UiTypeText(text.substr(i, 1).c_str());
            UiPumpUntilIdle();
            EXPECT_NEAR(Bar()->GetRotation(), c.after[i], 1e-9) << "after " << text.substr(0, i + 1);
            // The box keeps the focus and every key typed.
            EXPECT_EQ(::GetFocus(), Bar()->GetRotationBox().GetSafeHwnd());
        }
        EXPECT_EQ(std::string(cogotool::BoxText(Bar()->GetRotationBox())), text);
        Leave(Bar()->GetInsertBox());
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_NEAR(Bar()->GetRotation(), c.after.back(), 1e-9);
    }
    // What is no angle when the box is left is still said, once.
    units->SetAngleUnit(CUnitsSettings::kUnitDegrees, 0);
    boxes.clear();
    Type(Bar()->GetRotationBox(), "-");
    Leave(Bar()->GetInsertBox());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("A problem occurred while attempting to parse", 0), 0u) << boxes[0];
}

TEST_F(PointPatternTest, UnknownInsertPointIsRefused)
{
    Frame()->ShowPatternToolbar(1, CString());
    UiPumpUntilIdle();
    boxes.clear();
    Type(Bar()->GetInsertBox(), "NOPE");
    Leave(Bar()->GetRotationBox());
    EXPECT_EQ(Bar()->GetInsertPoint(), nullptr);
    ASSERT_FALSE(boxes.empty());
}

TEST_F(PointPatternTest, UnreadablePatternSaysSoAndLeavesItEmpty)
{
    WriteText("bad.pattern", std::string("\x7f" "ELF\x02\x01\x01", 7));
    boxes.clear();
    Frame()->ShowPatternToolbar(1, CString(PathOf("bad.pattern").c_str()));
    UiPumpUntilIdle();
    EXPECT_TRUE(Bar()->GetPatternPoints().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The file is not a point pattern file.");
}

TEST_F(PointPatternTest, EditorRowsAndTheExitQuestion)
{
    WriteText("two.pattern", "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n");
    Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
    UiPumpUntilIdle();
    Bar()->OnEditPattern();
    UiPumpUntilIdle();
    CPatternDlg* editor = Bar()->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetPoints().size(), 2u);
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 4); // header, two points, the new row
    EXPECT_EQ(editor->IsModified(), 0);
    // A new point from the trailing row: X alone leaves it incomplete.
    EditCell(editor, 3, 0, "5");
    ASSERT_EQ(editor->GetPoints().size(), 3u);
    EXPECT_FALSE(editor->GetPoints()[2].IsComplete());
    EXPECT_EQ(editor->GetGrid().GetRowCount(), 5);
    EXPECT_EQ(editor->IsModified(), 1);
    // The preview shows the two complete points only, on two axis lines.
    EXPECT_EQ(PreviewCount(editor, "pattern", "markers"), 2);
    EXPECT_EQ(PreviewCount(editor, "axis", "lines"), 2);
    // Leaving unsaved asks; No stays.
    answers = { IDNO };
    boxes.clear();
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Exit without saving the point pattern?");
    EXPECT_TRUE(editor->IsWindowVisible());
    // Deleting the first point.
    editor->GetGrid().SetSelectedRange(1, 0, 1, 1, FALSE);
    editor->SendMessage(WM_COMMAND, MAKEWPARAM(CPatternDlg::IdDeletePoint, BN_CLICKED), 0);
    UiPumpUntilIdle();
    ASSERT_EQ(editor->GetPoints().size(), 2u);
    EXPECT_EQ(editor->GetPoints()[0].y, 1.0);
    EXPECT_EQ(PreviewCount(editor, "pattern", "markers"), 1);
    answers = { IDYES };
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(editor->IsWindowVisible());
    // Reopened on a file, nothing is modified and nothing is asked.
    editor->ShowModeless(1);
    editor->Open(CString(PathOf("two.pattern").c_str()));
    boxes.clear();
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(boxes.empty());
}

// Offsets typed with more digits than the editor shows (US survey feet to
// two decimals), each cell then opened and closed again without typing (the
// grid ends the edit with the cell's text): the point keeps the typed
// offsets and the pattern counts as changed only by the typing.
TEST_F(PointPatternTest, EditorCellsOpenedAgainKeepTheTypedOffsets)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    units->SetDistancePrecision(2, 0);
    WriteText("one.pattern", "Point pattern version=1\r\n1.000,0.000\r\n");
    Frame()->ShowPatternToolbar(1, CString(PathOf("one.pattern").c_str()));
    UiPumpUntilIdle();
    Bar()->OnEditPattern();
    UiPumpUntilIdle();
    CPatternDlg* editor = Bar()->GetEditor();
    ASSERT_NE(editor, nullptr);
    EditCell(editor, 1, 0, "12.34567");
    EditCell(editor, 1, 1, "-7.65432");
    ASSERT_EQ(editor->GetPoints().size(), 1u);
    for (int pass = 0; pass < 2; ++pass)
        for (int col : { 0, 1 })
            EditCell(editor, 1, col, std::string(editor->GetGrid().GetItemText(1, col)).c_str());
    EXPECT_DOUBLE_EQ(editor->GetPoints()[0].x, 12.34567);
    EXPECT_DOUBLE_EQ(editor->GetPoints()[0].y, -7.65432);
    // The trailing empty row opened and closed adds no point.
    EditCell(editor, 2, 0, "");
    EXPECT_EQ(editor->GetPoints().size(), 1u);
    answers = { IDYES };
    editor->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
}

} // namespace kw_point_pattern_test
using namespace kw_point_pattern_test;

namespace kw_point_pattern_test {

// Pictures a person looks at: the pattern tool bar and its editor, and the
// map select tool bar, at the hand-held sizes and at a desktop size.
TEST_F(PointPatternTest, PicturesOfTheToolBarsAndTheEditor)
{
    Point("P", 100, 200, 55.5);
    WriteText("two.pattern", "Point pattern version=1\r\n1.000,0.000\r\n0.000,1.000\r\n");
    if (HWND map = ::FindWindow("KwFigureToolsMap", nullptr))
        ::MoveWindow(map, 3000, 3000, 320, 240, TRUE);
    struct Shot {
        const char* name;
        int width, height;
    } shots[] = { { "320x240", 320, 240 }, { "240x320", 240, 320 }, { "desktop", 800, 600 } };
    for (const Shot& s : shots) {
        const bool handHeld = s.width < 400;
        UiUseHeadless(s.width + (handHeld ? 8 : 0), s.height + (handHeld ? 30 : 0));
        if (handHeld)
            app->SetEmulatedScreenSize(s.width, s.height);
        // The bars span the bottom of the screen.
        frame.MoveWindow(0, s.height - 60, s.width, 60);
        Frame()->ShowPatternToolbar(1, CString(PathOf("two.pattern").c_str()));
        UiPumpUntilIdle();
        Type(Bar()->GetInsertBox(), "P");
        Leave(Bar()->GetRotationBox());
        CWnd* bar = Bar();
        bar->MoveWindow(0, 0, s.width, 60);
        bar->Invalidate();
        UiPumpUntilIdle();
        ASSERT_TRUE(UiRenderScreenToPng(TestOutputPath((std::string("cogo_draw_pattern_bar_") + s.name + ".png").c_str()).c_str()));
        Bar()->OnEditPattern();
        UiPumpUntilIdle();
        // The editor is made once; it fills each screen it is shown on, the
        // preview beside the grid on a landscape screen and below it else.
        app->SetLandscape(s.width > s.height);
        Bar()->GetEditor()->MoveWindow(0, 0, s.width, s.height);
        Bar()->GetEditor()->RequestArrange();
        Bar()->GetEditor()->Invalidate();
        UiPumpUntilIdle();
        ASSERT_TRUE(UiRenderScreenToPng(TestOutputPath((std::string("cogo_draw_pattern_edit_") + s.name + ".png").c_str()).c_str()));
        Bar()->GetEditor()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        Frame()->ShowPatternToolbar(0, CString());
        cogo_point_rec at;
        cogo_point_init(&at);
        at.east = 12;
        at.north = 34;
        Frame()->ShowMapSelectToolbar(1, &at);
        UiPumpUntilIdle();
        CWnd* select = Frame()->GetMapSelectToolbar();
        select->MoveWindow(0, 0, s.width, 60);
        select->Invalidate();
        UiPumpUntilIdle();
        ASSERT_TRUE(UiRenderScreenToPng(TestOutputPath((std::string("cogo_draw_map_select_") + s.name + ".png").c_str()).c_str()));
        Frame()->ShowMapSelectToolbar(0, nullptr);
        UiPumpUntilIdle();
    }
}

} // namespace kw_point_pattern_test
using namespace kw_point_pattern_test;
