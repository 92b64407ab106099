// The point/figure template: the ".tpl" file written and read back, the
// reader's leniency and its refusals, placement checked against the test's
// own rotation, and insertion under the next free point IDs.
#include "exchange/tests/TemplateFixture.h"

#include "platform/base/FileIo.h"
#include "records/CRawFile.h"

namespace kw_point_template_test {

// Drives CPointTemplate through a scratch project: project points and figures go out as text, text
// comes back as entries, and entries are turned onto an insert point and stored. The tests share
// the fixture's point and figure databases and its file helpers, and compare entries as strings,
// one per point and one per figure. Templates filled from the project are constructed with 0,
// those filled by reading with 1. Calls build on each other: ReadFile makes the first point the
// origin, Transform places copies about it, and Insert stores what Transform placed. SetOrigin
// works on marker keys, so DrawPreview has to run before it.
class PointTemplateTest : public TemplateFixture {
protected:
    // The figure through AddPointToFigure: (ID, line command, major).
    FigureRecord* Figure(const std::vector<std::tuple<const char*, int, int>>& steps)
    {
        // Stays null for the first step, which makes AddPointToFigure start a new figure; later
        // steps pass the figure back in and so append to it.
        FigureRecord* figure = nullptr;
        for (const auto& [id, command, major] : steps) {
            cogo_point_rec record;
            cogo_point_init(&record);
            EXPECT_TRUE(points->GetPointRecord(&record, id)) << id;
            FigureRecord* made = figures->AddPointToFigure(&record, command, nullptr, figure, 0, major);
            // Only the first returned record is kept, as it is the figure the later points join.
            if (figure == nullptr)
                figure = made;
        }
        return figure;
    }
    // Gives the preview test the entry itself, so that previewKey and origin can be read again
    // after DrawPreview or SetOrigin has changed them. The cast is sound because the template
    // passed in is not const.
    static CTemplateEntry* PointEntry(CPointTemplate& t, const char* name)
    {
        return const_cast<CTemplateEntry*>(EntryOf(t, name));
    }
};

// Short names for the step lists below. The centre command does not say which way round the arc
// goes; the major flag beside it does, 0 for the short way and 1 for the long way.
constexpr int kTplStraight = LineCommandStraight;
constexpr int kTplSpline = LineCommandSpline;
constexpr int kTplOnArc = LineCommandArcThroughPoint;
constexpr int kTplCentre = LineCommandArcByCentre;

TEST_F(PointTemplateTest, ExportedTemplateIsWrittenInTheFileLayoutAndReadsBackTheSame)
{
    // The helper takes easting before northing, while a template line has northing first: this
    // point is written as 1000.0000,2000.0000.
    Point("O", 2000, 1000, 50, "MH");
    // Five decimals on purpose: the file keeps four, so 51.23456 must come out as 51.2346.
    Point("A", 2000, 1010, 51.23456);
    // Without an elevation the point is written with -99999999.0000, and the reader must turn that
    // number back into "no elevation".
    Point("Z", 2005, 1005); // no elevation
    // An arc about C from S (east of C) to E (north of C): the short way
    // turns against the clock, the long way with it.
    Point("C", 2100, 1100, 10);
    Point("S", 2110, 1100, 10);
    Point("E", 2100, 1110, 10);
    Point("P1", 2120, 1120, 10);
    Point("P2", 2130, 1125, 10);
    Point("M", 2093, 1093, 10);
    // Major 0 at C means the quarter from east to north, 90 degrees against the clock, so the
    // writer has to put Arc-CCW.
    FigureRecord* first = Figure({ { "O", kTplStraight, 0 }, { "A", kTplStraight, 0 }, { "S", kTplStraight, 0 },
        { "C", kTplCentre, 0 }, { "E", kTplStraight, 0 }, { "P1", kTplSpline, 0 }, { "P2", kTplSpline, 0 } });
    // Same S, C and E, but major 1 takes the remaining 270 degrees with the clock, so the word
    // becomes Arc-CW. M adds an arc given by a point on it.
    FigureRecord* second = Figure(
        { { "S", kTplStraight, 0 }, { "C", kTplCentre, 1 }, { "E", kTplStraight, 0 }, { "M", kTplOnArc, 0 }, { "O", kTplStraight, 0 } });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    CPointTemplate exported(0);
    // The order of these calls is the order of the Point lines. Every point used by the two
    // figures has to be among them, because the reader drops a node whose point the template
    // lacks.
    for (const char* id : { "O", "A", "Z", "C", "S", "E", "P1", "P2", "M" })
        exported.AddPoint(points->FindPoint(id), nullptr, 0);
    exported.AddPoint(points->FindPoint("A"), nullptr, 0); // once only
    exported.AddFigure(first);
    exported.AddFigure(second);
    exported.AddFigure(first);
    // Nine points and two figures; the repeated A and the repeated first figure add nothing.
    EXPECT_EQ(exported.GetCount(), 11);
    ASSERT_EQ(exported.WriteFile(Path("site.tpl")), 1) << exported.GetLastError().c_str();
    // Compared byte for byte: CR LF line ends, a comma after the elevation even when the code is
    // empty, and a blank line after each section.
    EXPECT_EQ(ReadAll(PathOf("site.tpl")),
        "Points_Start\r\n"
        "  Point,O,1000.0000,2000.0000,50.0000,MH\r\n"
        "  Point,A,1010.0000,2000.0000,51.2346,\r\n"
        "  Point,Z,1005.0000,2005.0000,-99999999.0000,\r\n"
        "  Point,C,1100.0000,2100.0000,10.0000,\r\n"
        "  Point,S,1100.0000,2110.0000,10.0000,\r\n"
        "  Point,E,1110.0000,2100.0000,10.0000,\r\n"
        "  Point,P1,1120.0000,2120.0000,10.0000,\r\n"
        "  Point,P2,1125.0000,2130.0000,10.0000,\r\n"
        "  Point,M,1093.0000,2093.0000,10.0000,\r\n"
        "Points_End\r\n\r\n"
        "Figures_Start\r\n"
        "  Figure_Start\r\n"
        "    Node,O,Tangent\r\n    Node,A,Tangent\r\n    Node,S,Tangent\r\n    Node,C,Arc-CCW\r\n"
        "    Node,E,Tangent\r\n    Node,P1,Spline\r\n    Node,P2,Spline\r\n"
        "  Figure_End\r\n"
        "  Figure_Start\r\n"
        "    Node,S,Tangent\r\n    Node,C,Arc-CW\r\n    Node,E,Tangent\r\n    Node,M,Arc-Pnt\r\n    Node,O,Tangent\r\n"
        "  Figure_End\r\n"
        "Figures_End\r\n\r\n");

    CPointTemplate read(1);
    ASSERT_EQ(read.ReadFile(Path("site.tpl")), 1) << read.GetLastError().c_str();
    EXPECT_TRUE(read.GetSkippedLines().empty());
    // A dash stands for no elevation, and a point without a code leaves a trailing space.
    EXPECT_EQ(PointsOf(read), (std::vector<std::string> { "O 1000.0000 2000.0000 50.0000 MH",
                                  "A 1010.0000 2000.0000 51.2346 ", "Z 1005.0000 2005.0000 - ",
                                  "C 1100.0000 2100.0000 10.0000 ", "S 1100.0000 2110.0000 10.0000 ",
                                  "E 1110.0000 2100.0000 10.0000 ", "P1 1120.0000 2120.0000 10.0000 ",
                                  "P2 1125.0000 2130.0000 10.0000 ", "M 1093.0000 2093.0000 10.0000 " }));
    // Each node is shown as ID and node type: 0 tangent, 1 and 2 an arc about its centre the short
    // or the long way, 3 an arc through a point, 6 spline.
    EXPECT_EQ(FiguresOf(read), (std::vector<std::string> { "O:0 A:0 S:0 C:1 E:0 P1:6 P2:6", "S:0 C:2 E:0 M:3 O:0" }));
    // The first point read is the origin.
    double n = 0, e = 0, z = 0;
    ASSERT_EQ(read.GetOrigin(&n, &e, &z), 1);
    EXPECT_EQ(n, 1000.0);
    EXPECT_EQ(e, 2000.0);
    // Written again, the read template gives the same file.
    ASSERT_EQ(read.WriteFile(Path("again.tpl")), 1);
    EXPECT_EQ(ReadAll(PathOf("again.tpl")), ReadAll(PathOf("site.tpl")));
    // Clearing an export template leaves the project's points and figures.
    exported.Clear();
    EXPECT_NE(points->FindPoint("O"), nullptr);
    EXPECT_EQ(figures->GetFigureCount(), 2);
}

// The word in the file gives a direction, the node type gives short or long way, so the reader
// needs the positions of start, centre and end to get from one to the other. S lies 10 east of C:
// to N it is 90 degrees against the clock (type 1) or 270 with it (type 2). To W both ways are 180
// degrees, so the sweep cannot decide and the word must.
TEST_F(PointTemplateTest, ArcWordGivesMinorOrMajorByTheSweepAndAHalfCircleByTheWord)
{
    struct Case {
        const char* what;
        const char* end; // the arc's end point: "N" (north of the centre) or "W" (west)
        const char* word;
        // The node type expected at the centre: 1 for the short way, 2 for the long way.
        int type;
    } cases[] = {
        { "a quarter against the clock", "N", "Arc-CCW", 1 },
        { "three quarters with the clock", "N", "Arc-CW", 2 },
        // A half circle takes the node type that makes the arc element turn
        // the way the word says (the one half-circle rule of the element,
        // the area and the drawing): from S to W the element's short way
        // runs against the clock.
        { "a half circle with the clock", "W", "Arc-CW", 2 },
        { "a half circle against the clock", "W", "Arc-CCW", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("arc.tpl",
            std::string("Points_Start\r\n  Point,C,0,0,0,\r\n  Point,S,0,10,0,\r\n  Point,N,10,0,0,\r\n"
                        "  Point,W,0,-10,0,\r\nPoints_End\r\n\r\nFigures_Start\r\n  Figure_Start\r\n"
                        "    Node,S,Tangent\r\n    Node,C,")
                + c.word + "\r\n    Node," + c.end + ",Tangent\r\n  Figure_End\r\nFigures_End\r\n\r\n");
        CPointTemplate t(1);
        ASSERT_EQ(t.ReadFile(Path("arc.tpl")), 1);
        // For the first case this is "S:0 C:1 N:0"; the end point itself stays a tangent node.
        const std::string expected = std::string("S:0 C:") + std::to_string(c.type) + " " + c.end + ":0";
        ASSERT_EQ(FiguresOf(t), std::vector<std::string> { expected });
        // Written again, the arc keeps its form.
        ASSERT_EQ(t.WriteFile(Path("arc2.tpl")), 1);
        // The writer has to work the word out again from node type and geometry. For the half
        // circles the type is the only difference, so losing it would turn one arc into the other.
        EXPECT_NE(ReadAll(PathOf("arc2.tpl")).find(std::string("Node,C,") + c.word + "\r\n"), std::string::npos);
        CPointTemplate back(1);
        ASSERT_EQ(back.ReadFile(Path("arc2.tpl")), 1);
        EXPECT_EQ(FiguresOf(back), std::vector<std::string> { expected });
    }
}

TEST_F(PointTemplateTest, ReaderTakesAnyLetterCaseIndentBracesAndSkipsIncompleteLines)
{
    struct Case {
        const char* what;
        std::string text;
        // Northing comes before easting, and the numbers are shown with four decimals.
        std::vector<std::string> points;
        // An empty string is a figure without nodes, which is not the same as no figure: the
        // fourth case expects one because its Figure_Start stands before Figures_Start, so its
        // node is not taken.
        std::vector<std::string> figures;
        // Counts lines that were understood but could not be used. The third case has five: point
        // 2 with no elevation field, point 3 with an empty one, the second point 4, and the nodes
        // naming 2 and 9, which are not in the template. The node with the unknown word is kept as
        // a tangent. Unknown key words and nodes out of place are passed over without being
        // counted.
        size_t skipped;
    } cases[] = {
        { "letter case and indent, line feeds only",
            "points_start\n point,1,10,20,30,CODE\n\t\tPOINT,2,11,21,31,\nPOINTS_END\n"
            "figures_start\nFIGURE_START\nnode,1,tangent\n      NODE,2,ARC-PNT\nfigure_end\nFiGuReS_eNd\n",
            { "1 10.0000 20.0000 30.0000 CODE", "2 11.0000 21.0000 31.0000 " }, { "1:0 2:3" }, 0 },
        { "braces, other key words and empty lines",
            "; saved in the office\r\nPoints_Start\r\n  Point,{7},{1.5},2.5,{3.5},{MH}\r\n  Note,anything\r\n\r\n"
            "  Point,8,1,1,1\r\nPoints_End\r\n",
            { "7 1.5000 2.5000 3.5000 MH", "8 1.0000 1.0000 1.0000 " }, {}, 0 },
        { "incomplete lines, a node of no template point, an unknown node word",
            "Points_Start\n  Point,1,0,0,0,\n  Point,2,5,5\n  Point,3,1,1,,X\n  Point,4,2,2,2\n  Point,4,9,9,9\n"
            "Points_End\nFigures_Start\n  Figure_Start\n    Node,1,Tangent\n    Node,2,Tangent\n    Node,4,Bezier\n"
            "    Node,9\n  Figure_End\nFigures_End\n",
            { "1 0.0000 0.0000 0.0000 ", "4 2.0000 2.0000 2.0000 " }, { "1:0 4:0" }, 5 },
        { "a node outside a figure, a figure outside the figures section",
            "Points_Start\nPoint,1,0,0,0\nPoint,2,1,1,1\nPoints_End\nNode,1,Tangent\nFigure_Start\nNode,1,Tangent\n"
            "Figure_End\nFigures_Start\nFigure_Start\nNode,1,Spline\nNode,2,Spline\nFigure_End\nFigures_End\n",
            { "1 0.0000 0.0000 0.0000 ", "2 1.0000 1.0000 1.0000 " }, { "", "1:6 2:6" }, 0 },
        { "no points at all", "Figures_Start\nFigures_End\n", {}, {}, 0 },
        { "a line longer than 299 characters is one line",
            "Points_Start\n  Point,1," + std::string(300, '0') + "1.5,2,3,MH\nPoints_End\n",
            { "1 1.5000 2.0000 3.0000 MH" }, {}, 0 },
        { "an arc whose figure ends at its centre stays minor",
            "Points_Start\nPoint,S,0,10,0\nPoint,C,0,0,0\nPoints_End\nFigures_Start\nFigure_Start\n"
            "Node,S,Tangent\nNode,C,Arc-CCW\nFigure_End\nFigures_End\n",
            { "S 0.0000 10.0000 0.0000 ", "C 0.0000 0.0000 0.0000 " }, { "S:0 C:1" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("t.tpl", c.text);
        CPointTemplate t(1);
        // Reading succeeds in all these cases, even with no points at all; leniency shows in the
        // skipped count, not in the result.
        ASSERT_EQ(t.ReadFile(Path("t.tpl")), 1) << t.GetLastError().c_str();
        EXPECT_EQ(PointsOf(t), c.points);
        EXPECT_EQ(FiguresOf(t), c.figures);
        EXPECT_EQ(t.GetSkippedLines().size(), c.skipped);
    }
}

// A figure before the points (an empty one, or points after a figure): read
// in the order the writer writes, points first, so that the file written
// from it reads back the same.
TEST_F(PointTemplateTest, AFigureBeforeItsPointsReadsAsTheFileWrittenFromIt)
{
    // Goes through ReadText, so the parser gets the sample text directly; the second pass below
    // uses ReadFile on what the writer made of it.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(CString((std::string(KW_TESTDATA) + "/fuzz/tpl_figure_before_points.tpl").c_str()), text));
    CPointTemplate first(1);
    ASSERT_EQ(first.ReadText(text), 1) << first.GetLastError().c_str();
    std::vector<int> kinds;
    for (const CTemplateEntry& entry : first.GetEntries())
        kinds.push_back(entry.kind);
    const int point = CTemplateEntry::KindPoint;
    const int figure = CTemplateEntry::KindFigure;
    // Entries are kept points first whatever the order in the text. Code that walks the entries,
    // such as the writer, then meets a point before the figures that use it.
    EXPECT_EQ(kinds, (std::vector<int> { point, point, point, figure, figure }));
    // The empty figure is kept as an entry of its own and must survive the second pass too.
    EXPECT_EQ(FiguresOf(first), (std::vector<std::string> { "", "1:0 2:0" }));

    ASSERT_EQ(first.WriteFile(Path("again.tpl")), 1);
    CPointTemplate second(1);
    ASSERT_EQ(second.ReadFile(Path("again.tpl")), 1);
    EXPECT_EQ(PointsOf(second), PointsOf(first));
    EXPECT_EQ(FiguresOf(second), FiguresOf(first));
    // Fatal on purpose: the loop indexes the second list with the positions of the first.
    ASSERT_EQ(second.GetEntries().size(), first.GetEntries().size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(second.GetEntries()[i].kind, kinds[i]) << i;
}

TEST_F(PointTemplateTest, BadFilesAreRefusedWholeWithAReason)
{
    // The cut cases take this text up to the start of a line, so what remains consists of whole
    // lines. The refusal must therefore come from the section or figure that never ends, not from
    // a damaged line.
    const std::string good = "Points_Start\r\n  Point,1,0,0,0,\r\n  Point,2,1,1,1,\r\nPoints_End\r\n\r\n"
                              "Figures_Start\r\n  Figure_Start\r\n    Node,1,Tangent\r\n    Node,2,Tangent\r\n"
                              "  Figure_End\r\nFigures_End\r\n\r\n";
    struct Case {
        const char* what;
        // The binary case gives its length, 14 characters for the first line and 8 bytes after it,
        // because a plain literal would end at its first zero byte. Its literal is split after
        // \x7f since the E that follows would be read as another hex digit.
        std::string text;
        // Only a part of the message, so the wording around it may change.
        const char* reason;
        // Whether the project allows letters in point IDs. It is 1 for the very long IDs, so that
        // the line of letters is refused for its length; only the last case sets 0, where A1 fails
        // for its letter.
        int alphanumeric;
    } cases[] = {
        { "binary bytes", std::string("Points_Start\r\n\x7f" "ELF\x02\x01\x00\x00", 22), "not a template file", 1 },
        { "a carriage return inside a line", "Points_Start\r\n  Point,1\r,0,0,0\r\nPoints_End\r\n", "not a template file", 1 },
        { "cut in the points", good.substr(0, good.find("  Point,2")), "cut short", 1 },
        { "cut inside a figure", good.substr(0, good.find("    Node,2")), "cut short", 1 },
        { "cut after the figures start", good.substr(0, good.find("  Figure_Start")), "cut short", 1 },
        { "a figure inside a figure", "Figures_Start\nFigure_Start\nFigure_Start\nFigure_End\nFigures_End\n",
            "starts before", 1 },
        { "NaN", "Points_Start\nPoint,1,nan,0,0\nPoints_End\n", "not a number", 1 },
        { "infinity", "Points_Start\nPoint,1,1e999,0,0\nPoints_End\n", "not a number", 1 },
        { "a number with letters after it", "Points_Start\nPoint,1,12abc,0,0\nPoints_End\n", "not a number", 1 },
        { "a 500-character ID", "Points_Start\nPoint," + std::string(500, '7') + ",0,0,0\nPoints_End\n",
            "not a valid point ID", 1 },
        { "a line of 100 KB", "Points_Start\nPoint," + std::string(100000, 'A') + ",0,0,0\nPoints_End\n",
            "not a valid point ID", 1 },
        { "a code too long for the point table", "Points_Start\nPoint,1,0,0,0," + std::string(66, 'C') + "\nPoints_End\n",
            "code", 1 },
        { "a lettered ID in a numeric project", "Points_Start\nPoint,A1,0,0,0\nPoints_End\n", "not a valid point ID", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the read, as the reader judges IDs by the project's current setting.
        app->SetAlphanumericIds(c.alphanumeric);
        WriteText("bad.tpl", c.text);
        CPointTemplate t(1);
        EXPECT_EQ(t.ReadFile(Path("bad.tpl")), 0);
        // Nothing may be left over from lines read before the bad one: the text cut inside a
        // figure has already given two good points.
        EXPECT_EQ(t.GetCount(), 0);
        EXPECT_NE(std::string(t.GetLastError()).find(c.reason), std::string::npos) << t.GetLastError().c_str();
    }
    // The last case left the project on numeric IDs.
    app->SetAlphanumericIds(1);
    CPointTemplate t(1);
    EXPECT_EQ(t.ReadFile(Path("missing.tpl")), 0);
    EXPECT_NE(std::string(t.GetLastError()).find("could not be opened"), std::string::npos);
}

// A long figure has to arrive complete, with no limit on nodes met on the way.
TEST_F(PointTemplateTest, TenThousandNodesAreRead)
{
    std::string text = "Points_Start\nPoint,1,0,0,0\nPoint,2,1,1,1\nPoints_End\nFigures_Start\nFigure_Start\n";
    for (int i = 0; i < 10000; ++i)
        text += i % 2 == 0 ? "Node,1,Tangent\n" : "Node,2,Tangent\n";
    text += "Figure_End\nFigures_End\n";
    WriteText("many.tpl", text);
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("many.tpl")), 1);
    // Two points and one figure; with points kept first, the figure is the entry at index 2.
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(CFigureDatabase::CountNodes(t.GetEntries()[2].figure), 10000);
}

TEST_F(PointTemplateTest, AFailedWriteIsReportedAndTheOldFileStays)
{
    // The comma in this code matters only in the second half, so the point is not added to the
    // template until then.
    Point("1", 0, 0, 0, "A,B");
    Point("2", 1, 1, 1);
    CPointTemplate t(0);
    t.AddPoint(points->FindPoint("2"), nullptr, 0);
    WriteText("old.tpl", "old");
    // The hook answers true for any path, which makes the file write fail. WriteText has to come
    // before it, or the old file would not exist.
    SetFileFaultHook([](const std::string&) { return true; });
    EXPECT_EQ(t.WriteFile(Path("old.tpl")), 0);
    // Removed before the second write, which must fail because of the code and not because of the
    // hook.
    SetFileFaultHook(nullptr);
    EXPECT_NE(std::string(t.GetLastError()).find("could not be written"), std::string::npos);
    EXPECT_EQ(ReadAll(PathOf("old.tpl")), "old");
    // A code with a comma would read back as two fields.
    t.AddPoint(points->FindPoint("1"), nullptr, 0);
    // The code is checked without harm to the existing file, and the message names the point so
    // that the user can find it.
    EXPECT_EQ(t.WriteFile(Path("old.tpl")), 0);
    EXPECT_NE(std::string(t.GetLastError()).find("Point 1 "), std::string::npos);
    EXPECT_EQ(ReadAll(PathOf("old.tpl")), "old");
}

// O is first and so becomes the origin. From it N lies 10 north, E 10 east, and X 10 south and 10
// west without an elevation. The figure starts and ends at O, which lets the insertion tests see
// both ends change to the insert point.
const char* const kPlacedTemplate = "Points_Start\r\n"
                                    "  Point,O,1000,2000,50,MH\r\n"
                                    "  Point,N,1010,2000,51,\r\n"
                                    "  Point,E,1000,2010,52,\r\n"
                                    "  Point,X,990,1990,-99999999.0000,\r\n"
                                    "Points_End\r\n\r\nFigures_Start\r\n  Figure_Start\r\n"
                                    "    Node,O,Tangent\r\n    Node,N,Tangent\r\n    Node,E,Tangent\r\n"
                                    "    Node,X,Tangent\r\n    Node,O,Tangent\r\n"
                                    "  Figure_End\r\nFigures_End\r\n\r\n";

// An offset (n, e) turned by r becomes (n cos r - e sin r, n sin r + e cos r), added to the insert
// point at north 500, east 700. At 90 degrees N's (10, 0) becomes (0, 10), so it lands at 500,
// 710. Elevations move by insert minus origin: 60 - 50 = 10 takes N from 51 to 61.
TEST_F(PointTemplateTest, PlacementTurnsAboutTheOriginOntoTheInsertPoint)
{
    WriteText("placed.tpl", kPlacedTemplate);
    struct Case {
        const char* what;
        double rotation;
        double insertZ;
        // Northing and easting of N, E and X, and the elevation of N, by
        // turning the offsets from the origin by hand.
        double nN, nE, eN, eE, xN, xE, nZ;
    } cases[] = {
        { "no rotation", 0, 60, 510, 700, 500, 710, 490, 690, 61 },
        // Clockwise as azimuths turn: north goes east, east goes south.
        { "90 degrees", 90, 60, 500, 710, 490, 700, 510, 690, 61 },
        { "180 degrees", 180, 60, 490, 700, 500, 690, 510, 710, 61 },
        { "-90 degrees", -90, 60, 500, 690, 510, 700, 490, 710, 61 },
        // 10 along the azimuth 30 and 120.
        { "30 degrees", 30, 60, 500 + 10 * std::cos(M_PI / 6), 700 + 5, 500 - 5, 700 + 10 * std::cos(M_PI / 6),
            500 - 10 * std::cos(M_PI / 6) + 5, 700 - 5 - 10 * std::cos(M_PI / 6), 61 },
        // Without an insert elevation the template's own elevations stay.
        { "insert point without elevation", 0, cogo_no_value, 510, 700, 500, 710, 490, 690, 51 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored again for each case, since the insert elevation differs; easting 700 comes first
        // here as well.
        Point("I", 700, 500, c.insertZ);
        CPointTemplate t(1);
        ASSERT_EQ(t.ReadFile(Path("placed.tpl")), 1);
        t.Transform(points->FindPoint("I"), c.rotation);
        // FindPoint on the template returns the placed point, while the entry's own point keeps
        // the values read from the file.
        const CCgPoint* o = t.FindPoint("O");
        const CCgPoint* n = t.FindPoint("N");
        const CCgPoint* e = t.FindPoint("E");
        const CCgPoint* x = t.FindPoint("X");
        // Compared exactly: the origin has a zero offset, so no rotation may bring rounding into
        // it.
        EXPECT_EQ(o->GetY(), 500.0);
        EXPECT_EQ(o->GetX(), 700.0);
        EXPECT_NEAR(n->GetY(), c.nN, 1e-9);
        EXPECT_NEAR(n->GetX(), c.nE, 1e-9);
        EXPECT_NEAR(e->GetY(), c.eN, 1e-9);
        EXPECT_NEAR(e->GetX(), c.eE, 1e-9);
        EXPECT_NEAR(x->GetY(), c.xN, 1e-9);
        EXPECT_NEAR(x->GetX(), c.xE, 1e-9);
        EXPECT_NEAR(n->GetZ(), c.nZ, 1e-9);
        // X must not get a number by having the shift of 10 added to its missing elevation.
        EXPECT_FALSE(cogo_is_valid(x->GetZ())); // no elevation stays none
        // The points as read stay where the file has them.
        EXPECT_EQ(EntryOf(t, "N")->point->GetY(), 1010.0);
        // The figure follows the moved points.
        const FigureNode* second = t.GetEntries()[4].figure->first_node->next;
        EXPECT_NEAR(second->point.north, c.nN, 1e-9);
        EXPECT_NEAR(second->point.east, c.nE, 1e-9);
    }
    // An origin without elevation: no shift either.
    WriteText("noz.tpl", "Points_Start\nPoint,O,0,0,-99999999\nPoint,N,10,0,5\nPoints_End\n");
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("noz.tpl")), 1);
    Point("I", 700, 500, 60);
    t.Transform(points->FindPoint("I"), 0);
    // N keeps 5 because the shift needs an elevation at both the origin and the insert point; here
    // only the insert point has one.
    EXPECT_EQ(t.FindPoint("N")->GetZ(), 5.0);
    // A template without points has no origin and is not placed.
    CPointTemplate empty(1);
    // Null pointers are accepted where the caller only wants to know whether there is an origin.
    EXPECT_EQ(empty.GetOrigin(nullptr, nullptr, nullptr), 0);
    // No check follows: the call only has to return without an origin to turn about.
    empty.Transform(points->FindPoint("I"), 10);
}

// O is not stored, since the insert point takes its place; so four template points give three new
// ones. They take IDs in file order from the current ID, stepping over 101, which is in use: N
// becomes 100, E 102 and X 103.
TEST_F(PointTemplateTest, InsertStoresUnderTheNextFreeIdsAndFiguresMeetTheInsertPoint)
{
    WriteText("placed.tpl", kPlacedTemplate);
    Point("I", 700, 500, 60);
    Point("101", 1, 1, 1);
    SetCurrentPointId("100");
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("placed.tpl")), 1);
    t.Transform(points->FindPoint("I"), 90);
    const int before = points->GetPointCount();
    EXPECT_EQ(t.Insert(points->FindPoint("I")), 3);
    EXPECT_TRUE(t.GetRefusedIds().empty());
    EXPECT_EQ(points->GetPointCount(), before + 3);
    struct Stored {
        // The elevations carry the shift of 10: 51 becomes 61 and 52 becomes 62, while X stays
        // without one.
        const char* id;
        double north, east, z;
    } stored[] = { { "100", 500, 710, 61 }, { "102", 490, 700, 62 }, { "103", 510, 690, cogo_no_value } };
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.id);
        CCgPoint* p = points->FindPoint(s.id);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->GetY(), s.north, 1e-9);
        EXPECT_NEAR(p->GetX(), s.east, 1e-9);
        if (cogo_is_valid(s.z))
            EXPECT_NEAR(p->GetZ(), s.z, 1e-9);
        else
            EXPECT_FALSE(cogo_is_valid(p->GetZ()));
    }
    EXPECT_EQ(points->FindPoint("101")->GetY(), 1.0); // left alone
    // The current ID moves past the last one stored, so the next point does not meet a template
    // point.
    EXPECT_EQ(CurrentPointId(), "104");
    // The figure runs from the insert point through the stored points back
    // to the insert point.
    FigureRecord* made = figures->GetFirstFigure();
    ASSERT_NE(made, nullptr);
    // Both nodes that named O now name I, and the others carry the new IDs instead of the
    // template's.
    EXPECT_EQ(Ids(made), (std::vector<std::string> { "I", "100", "102", "103", "I" }));
    EXPECT_NE(made->first_node->point.link, 0);
    EXPECT_EQ(made->first_node->point.north, 500.0);
}

// Here the current ID itself is taken, unlike an ID met further along the count. The store for N
// is refused, and insertion goes on with E as 101 and X as 102.
TEST_F(PointTemplateTest, InsertNeverReplacesAStoredPoint)
{
    WriteText("placed.tpl", kPlacedTemplate);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    // Stored after the current ID was chosen: the next store meets it.
    Point("100", 1, 2, 3);
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("placed.tpl")), 1);
    t.Transform(points->FindPoint("I"), 0);
    EXPECT_EQ(t.Insert(points->FindPoint("I")), 2);
    // The list holds the project ID that was refused, not the template's name for the point.
    EXPECT_EQ(t.GetRefusedIds(), std::vector<CString> { CString("100") });
    CCgPoint* kept = points->FindPoint("100");
    // All three values differ from N's placed position of east 710, north 510, so an overwrite
    // would show.
    EXPECT_EQ(kept->GetX(), 1.0);
    EXPECT_EQ(kept->GetY(), 2.0);
    EXPECT_EQ(kept->GetZ(), 3.0);
    ASSERT_NE(points->FindPoint("101"), nullptr);
    EXPECT_EQ(points->FindPoint("101")->GetX(), 710.0); // E, 10 east of the insert point
    // The figure has only points that were stored.
    FigureRecord* made = figures->GetFirstFigure();
    ASSERT_NE(made, nullptr);
    // N's node is left out, and the figure goes straight from the insert point to E.
    EXPECT_EQ(Ids(made), (std::vector<std::string> { "I", "101", "102", "I" }));
}

// The points a placed template stores reach the raw file: a project rebuilt
// from it alone holds them where the template put them.
TEST_F(PointTemplateTest, InsertedPointsComeBackFromARebuild)
{
    WriteText("placed.tpl", kPlacedTemplate);
    Point("I", 700, 500, 60);
    SetCurrentPointId("100");
    const CString rawPath = Path("placed.raw");
    // Opened before the insertion, so that the stored points are recorded in it.
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 1));
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("placed.tpl")), 1);
    t.Transform(points->FindPoint("I"), 90);
    ASSERT_EQ(t.Insert(points->FindPoint("I")), 3);
    CPointDatabase rebuilt;
    // The raw file is processed into whichever database the project holds, so an empty one is put
    // in place; a point found there can only have come from the file.
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    // Put back before the result is checked. A failed ASSERT leaves the test at once, and the
    // project would keep a pointer to the local database after its end.
    app->SetPointDatabase(points.get());
    ASSERT_TRUE(processed);
    for (const char* id : { "100", "101", "102" }) {
        SCOPED_TRACE(id);
        const CCgPoint* placed = points->FindPoint(id);
        const CCgPoint* back = rebuilt.FindPoint(id);
        ASSERT_NE(placed, nullptr);
        ASSERT_NE(back, nullptr);
        // A difference of 1e-4 is allowed after the way through the raw file, where direct
        // placement is held to 1e-9.
        EXPECT_NEAR(back->GetY(), placed->GetY(), 1e-4);
        EXPECT_NEAR(back->GetX(), placed->GetX(), 1e-4);
        // 102 comes from X and must return without an elevation rather than with a number standing
        // for none.
        EXPECT_EQ(cogo_is_valid(back->GetZ()), cogo_is_valid(placed->GetZ()));
        EXPECT_EQ(std::string(back->GetCode()), std::string(placed->GetCode()));
        EXPECT_EQ(back->GetRole(), placed->GetRole());
    }
}

TEST_F(PointTemplateTest, PreviewMarkersChooseTheOrigin)
{
    WriteText("placed.tpl", kPlacedTemplate);
    Point("I", 700, 500, 60);
    CPointTemplate t(1);
    ASSERT_EQ(t.ReadFile(Path("placed.tpl")), 1);
    // Placed before drawing, with O still the origin, so that the later change of origin can be
    // seen in the coordinates.
    t.Transform(points->FindPoint("I"), 0);
    const SceneKey sketch = app->GetMapModel()->ResetSketch("templatetest");
    t.DrawPreview(sketch);
    CTemplateEntry* e = PointEntry(t, "E");
    // DrawPreview gives the entries their keys. They must differ between points, since the key is
    // all SetOrigin gets to tell which marker was chosen.
    ASSERT_NE(e->previewKey, 0);
    EXPECT_NE(e->previewKey, PointEntry(t, "N")->previewKey);
    t.SetOrigin(e->previewKey);
    // Choosing a new origin clears the old one, so there is a single point to turn about.
    EXPECT_EQ(PointEntry(t, "O")->origin, 0);
    EXPECT_EQ(e->origin, 1);
    t.Transform(points->FindPoint("I"), 0);
    // E now sits on the insert point, and O, which lies 10 west of it in the template, moves to
    // 700 - 10 = 690.
    EXPECT_EQ(t.FindPoint("E")->GetY(), 500.0);
    EXPECT_EQ(t.FindPoint("E")->GetX(), 700.0);
    EXPECT_EQ(t.FindPoint("O")->GetX(), 690.0);
    // A key of no marker leaves no origin; placing then changes nothing.
    t.SetOrigin(-12345);
    EXPECT_EQ(t.GetOrigin(nullptr, nullptr, nullptr), 0);
    t.Transform(points->FindPoint("I"), 45);
    // Even with a rotation of 45 degrees the last placement stays as it was.
    EXPECT_EQ(t.FindPoint("E")->GetX(), 700.0);
    app->GetMapModel()->ClearSketch("templatetest");
}

} // namespace kw_point_template_test
using namespace kw_point_template_test;
