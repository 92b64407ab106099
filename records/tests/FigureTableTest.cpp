// The figures table at project load (bad rows, repaired IDs), the one-time
// conversion of the older figure files, and the LandXML Chain elements.
#include "records/tests/FigureFixture.h"

#include "foundation/LegacyFigureFile.h"
#include "model/CLandXmlWriter.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/dbf/Code4.h"
#include "platform/dbf/Data4.h"
#include "records/LegacyFigFile.h"
#include "shell/DbfContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kw_figure_table_test {

// Checks what a project load makes of the figures table and of the older files beside it,
// comparing the figures in memory, the table's rows and the raw bytes on disk. The small writers
// at the top build a ".fig" image in a string, each header followed by as many entries as it
// counts, so the conversion can be fed exact files. A second OpenProject in a test loads what the
// first one left, which tells lasting changes from changes in memory. The last tests leave loading
// aside and check the Chain elements as text and the number of writes that Save makes.
constexpr int TableS = LineCommandStraight;

// Writes the low byte first whatever the host's byte order: 0x8001 becomes 01 80.
void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
// Same order as PutU16, lowest byte first, so 1024 becomes 00 04 00 00.
void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Fills a fixed-size text field. At most size - 1 characters are copied, so a longer text is cut
// and the field still ends in a zero byte; "CURB" in a field of 9 is four letters and five zeros.
// The size must be at least 1, since size - 1 is unsigned and would wrap.
void PutText(std::string& out, const char* text, size_t size)
{
    std::string field(size, '\0');
    std::memcpy(field.data(), text, std::min(size - 1, std::strlen(text)));
    out += field;
}

// A ".fig" figure header of the oldest layout.
void FigHeader(std::string& out, int number, int sequence, const char* description, const char* code,
    int type, int finished, int entries, bool deleted = false)
{
    // Field order and widths are the format: 2 + 2 + 36 + 8 + 9 + 4 makes a 61-byte header, and a
    // change to one width shifts everything after it.
    PutU16(out, static_cast<uint16_t>(number));
    PutU16(out, static_cast<uint16_t>(sequence));
    PutText(out, description, 36);
    out += std::string(8, '\0');
    PutText(out, code, 9);
    // One 32-bit word packs four values: deleted in bit 0, the type from bit 1, finished in bit 9
    // and the entry count from bit 16. Type 5, finished, with 2 entries gives 10 + 512 + 131072,
    // or 0x2020A. The count must equal the number of FigEntry calls that follow the header.
    PutU32(out,
        (deleted ? 1u : 0u) | (static_cast<uint32_t>(type) << 1) | (static_cast<uint32_t>(finished) << 9)
            | (static_cast<uint32_t>(entries) << 16));
}
void FigEntry(std::string& out, int kind, bool major, int start, int middle, int end)
{
    // The top bit of the kind word carries the major flag, so a major entry of kind 1 is stored as
    // 0x8001.
    PutU16(out, static_cast<uint16_t>(kind | (major ? 0x8000 : 0)));
    out += std::string(8, '\0');
    // Point numbers are stored multiplied by 1024, each followed by a zero word between it and the
    // next: point 2 is written as 2048. A middle of 0 goes with the straight entries, which have
    // no middle point.
    PutU32(out, static_cast<uint32_t>(start * 1024));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(middle * 1024));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(end * 1024));
    // Pads the entry to its full 138 bytes (2 + 8 + 20 + 108); the next entry or header starts
    // right behind it.
    out += std::string(108, '\0');
}

class FigureTable : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        // Points 1 to 9 exist before a project is opened, so the point numbers in a ".fig" or
        // ".kw2" file can be resolved during the load. Point 4, for example, lies at 40, 5. A
        // number outside this range, such as 77, is a missing point.
        for (int i = 1; i <= 9; ++i) {
            char id[8];
            std::snprintf(id, sizeof id, "%d", i);
            Point(id, i * 10.0, (i % 3) * 5.0);
        }
    }

    // Looks at the disk and not at the open table, so it also tells whether a load created the
    // file.
    bool TableExists() const { return FileExists(Base() + "_figures.dbf"); }
};

TEST_F(FigureTable, ANewProjectGetsAnEmptyTable)
{
    OpenProject();
    EXPECT_TRUE(TableExists());
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(figures->GetTable().IsOpen());
}

// A figures table of another program that lacks a figure field is refused
// with the message and left as it is: nothing is written to it or beside it,
// and no table replaces it.
TEST_F(FigureTable, ATableWithoutAFigureFieldIsRefusedAndLeftAsItIs)
{
    const CString path = Base() + "_figures.dbf";
    {
        Code4& cb = app->GetDbfContext()->GetCode4();
        cb.errOpen = cb.errCreate = 0;
        cb.errOff = 1;
        // Every field the indexes are made of, but not the figure's others.
        const FIELD4INFO fields[] = { { "FIG_NUM", 'N', 16, 0 }, { "NODE_NUM", 'N', 16, 0 },
            { "NODE_TYPE", 'N', 2, 0 }, { "NODE_ID", 'C', 32, 0 }, { "CODE", 'C', 32, 0 }, { nullptr, 0, 0, 0 } };
        Data4 data;
        ASSERT_EQ(data.create(cb, path.c_str(), fields), r4success);
        // Closed before the bytes are read, so that the copy taken below is of the finished file
        // and the table is free for Open.
        ASSERT_EQ(data.close(), r4success);
    }
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    MessageBoxRecorder boxes;
    // Open is called directly, not through OpenProject, because its return value is part of what
    // is tested.
    EXPECT_FALSE(figures->Open(points.get()));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text), "Unable to open figures database.");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    // The whole folder is listed, so an index, a temporary table or a renamed copy would fail the
    // test as well as a missing table.
    EXPECT_EQ(files, std::vector<std::string> { "JOB_figures.dbf" });
}

TEST_F(FigureTable, BadRowsAreSkippedAndOldIdsRepaired)
{
    OpenProject();
    FigureRecord* figure = Build(
        { { Point("1", 0, 0), TableS }, { Point("2", 1, 0), TableS }, { Point("3", 2, 0), TableS } }, curb);
    ASSERT_NE(figure, nullptr);
    CFigureTable& table = figures->GetTable();
    // Node 2 names an unknown point; an old program's row holds its ID
    // left-justified; figure numbers 0 and 40000 cannot be figures.
    ASSERT_TRUE(table.SeekRow(1, 2));
    // A separate node carries the new values, so the figure in memory keeps its real point 2 and
    // only the row on disk names an unknown one.
    FigureNode scratch {};
    scratch.figure = figure;
    scratch.node_number = 2;
    std::snprintf(scratch.point.id, sizeof scratch.point.id, "%s", "NOPE");
    table.RewriteRow(&scratch);
    FigureRecord other {};
    other.number = 0;
    FigureNode bad {};
    bad.figure = &other;
    bad.node_number = 1;
    std::snprintf(bad.point.id, sizeof bad.point.id, "%s", "4");
    table.AppendRow(&bad);
    bad.node_number = 2;
    table.AppendRow(&bad);
    {
        // The row appended last is still the current one, so this changes the second bad row and
        // leaves the first with number 0. The value goes straight into the field because 40000 is
        // more than a signed 16-bit figure number can hold (32767).
        Data4 data = app->GetDbfContext()->GetCode4().data(CFigureTable::kAlias);
        Field4 number(data, "FIG_NUM");
        number.assign("40000");
    }
    table.Flush();
    {
        // The file's own NODE_ID field of node 3, written left-justified.
        Data4 data = app->GetDbfContext()->GetCode4().data(CFigureTable::kAlias);
        ASSERT_TRUE(table.SeekRow(1, 3));
        Field4 id(data, "NODE_ID");
        id.assign("3");
        table.Flush();
    }
    for (const FigureRow& row : Rows()) {
        if (row.figureNumber == 1 && row.nodeNumber == 3) {
            EXPECT_EQ(row.pointId, CString("3"));
        }
    }

    // Three rows of the figure and the two appended ones: before the reload the bad rows are
    // really in the table.
    EXPECT_EQ(Rows().size(), 5u);

    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    FigureRecord* loaded = figures->GetFirstFigure();
    // Only the row with the unknown point is dropped, not its whole figure. The rows numbered 0
    // and 40000 produce no figure at all, hence the count of 1 above.
    EXPECT_EQ(Ids(loaded), (std::vector<std::string> { "1", "3" }));
    EXPECT_EQ(Numbers(loaded), (std::vector<int> { 1, 3 })); // kept until renumbered
    EXPECT_EQ(loaded->code, curb);
    // The left-justified ID was rewritten right-justified.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Base() + "_figures.dbf", bytes));
    // The raw file is searched because the justification is a matter of the stored bytes. NODE_ID
    // is 32 characters wide, so a right-justified "3" has 31 blanks before it.
    EXPECT_NE(bytes.find(std::string(31, ' ') + "3"), std::string::npos);
}

TEST_F(FigureTable, AnUnknownCodeLoadsAsTheFirstEntry)
{
    OpenProject();
    Build({ { Point("1", 0, 0), TableS }, { Point("2", 1, 0), TableS } }, fence);
    // The row on disk still names the removed code, which the next load can no longer find. The
    // pointer is cleared because its entry is gone.
    cogo_fcf_remove(fence);
    fence = nullptr;
    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    EXPECT_EQ(figures->GetFirstFigure()->code, noCode);
}

TEST_F(FigureTable, AnOldFigFileIsConvertedOnceAndLeftAsItWas)
{
    std::string fig;
    // Three entries give six nodes, not nine: each entry starts at the point where the one before
    // it ended, and that point becomes a single node.
    FigHeader(fig, 3, 1, "Road edge", "CURB", 0, 0, 3);
    FigEntry(fig, 0, false, 1, 0, 2);
    FigEntry(fig, 1, true, 2, 3, 4);
    FigEntry(fig, 2, false, 4, 5, 6);
    // A deleted figure keeps its entry in the file, so the reader has to step over both to find
    // the header of figure 5.
    FigHeader(fig, 4, 0, "gone", "", 0, 0, 1, true);
    FigEntry(fig, 0, false, 7, 0, 8);
    FigHeader(fig, 5, 2, "Smooth", "FENCE", 5, 1, 2);
    FigEntry(fig, 0, false, 7, 0, 8);
    FigEntry(fig, 0, false, 8, 0, 9);
    ASSERT_TRUE(WriteFileAtomic(Base() + ".fig", fig));
    EXPECT_TRUE(legacy_fig_check(Base() + ".fig"));

    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 2);
    FigureRecord* road = figures->FindFigure(3);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(Ids(road), (std::vector<std::string> { "1", "2", "3", "4", "5", "6" }));
    // The arc type sits on the middle node of the arc, not on its start: node 3 gets 2 from the
    // major entry of kind 1, and node 5 gets 3 from the entry of kind 2.
    EXPECT_EQ(Types(road), (std::vector<int> { 0, 0, 2, 0, 3, 0 }));
    EXPECT_EQ(road->code, curb);
    EXPECT_STREQ(road->description, "Road edge");
    FigureRecord* smooth = figures->FindFigure(5);
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(Types(smooth), (std::vector<int> { 6, 6, 6 })); // type 5: straight becomes spline
    EXPECT_EQ(smooth->status, 1);

    EXPECT_TRUE(TableExists());
    EXPECT_FALSE(FileExists(Base() + "_figures_new.dbf"));
    // Six nodes of figure 3 and three of figure 5, one row for each node.
    EXPECT_EQ(Rows().size(), 9u);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(Base() + ".fig", after));
    EXPECT_EQ(after, fig);
    EXPECT_FALSE(FileExists(Base() + ".kw2"));

    // Once the table exists the old file is not read again.
    figures->DeleteFigure(figures->FindFigure(5), true);
    OpenProject();
    // The ".fig" file still holds both figures, so a second conversion would bring figure 5 back
    // and give 2.
    EXPECT_EQ(figures->GetFigureCount(), 1);
}

TEST_F(FigureTable, AMissingPointEndsOnlyThatFiguresConversion)
{
    MessageBoxRecorder boxes;
    std::string fig;
    FigHeader(fig, 1, 1, "A", "", 0, 0, 2);
    FigEntry(fig, 0, false, 1, 0, 2);
    // Point 77 does not exist. The figure keeps the nodes read up to there, 1 and 2, and the
    // reader still finds the next header at its proper place.
    FigEntry(fig, 0, false, 2, 0, 77);
    FigHeader(fig, 2, 1, "B", "", 0, 0, 1);
    FigEntry(fig, 0, false, 3, 0, 4);
    ASSERT_TRUE(WriteFileAtomic(Base() + ".fig", fig));
    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 2);
    EXPECT_EQ(Ids(figures->FindFigure(1)), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(Ids(figures->FindFigure(2)), (std::vector<std::string> { "3", "4" }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Invalid Line"));
    EXPECT_EQ(boxes.boxes[0].text, CString("No coordinates for figure node at point: 77"));
}

TEST_F(FigureTable, AFigFileOfNeitherLayoutIsLeftUntouchedAndNoTableIsMade)
{
    // An entry of kind 5 fails the oldest layout's check; its size fits no
    // ".kw2" layout either.
    std::string fig;
    FigHeader(fig, 1, 1, "A", "", 0, 0, 1);
    FigEntry(fig, 5, false, 1, 0, 2);
    ASSERT_TRUE(WriteFileAtomic(Base() + ".fig", fig));
    EXPECT_FALSE(legacy_fig_check(Base() + ".fig"));
    OpenProject();
    EXPECT_EQ(figures->GetFigureCount(), 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(Base() + ".fig", after));
    EXPECT_EQ(after, fig);
    EXPECT_FALSE(FileExists(Base() + ".kw2"));
    // No table: the conversion is tried again at the next load.
    EXPECT_FALSE(TableExists());
}

TEST_F(FigureTable, AKw2FileIsConvertedAndKept)
{
    const CString kw2 = Base() + ".kw2";
    // Open and append pass no handle to each other; they share the module's state. It is reset
    // before the file is written and again afterwards, so the load does not start from what this
    // test left.
    cogo_figfile_reset_state();
    ASSERT_EQ(cogo_figfile_open(kw2, 0), 1);
    cogo_figure_rec record {};
    record.number = 0; // out of range: the figure takes a free number
    std::snprintf(record.name, sizeof record.name, "%s", "Kerb");
    std::snprintf(record.feature_code, sizeof record.feature_code, "%s", "CURB");
    cogo_figure_element_rec entries[2] {};
    entries[0].type = 0;
    // The five ID slots hold the start in 0, the middle in 2 and the end in 4, and a straight
    // entry leaves slot 2 empty. Each slot takes 32 characters and a terminating zero.
    std::snprintf(entries[0].point_id[0], 33, "1");
    std::snprintf(entries[0].point_id[4], 33, "2");
    entries[1].type = 2;
    std::snprintf(entries[1].point_id[0], 33, "2");
    std::snprintf(entries[1].point_id[2], 33, "3");
    std::snprintf(entries[1].point_id[4], 33, "4");
    // The record only points at the local array, which has to live until the append below has been
    // made.
    record.elements = entries;
    // The entry count sits in the upper 16 bits, as in the ".fig" header word.
    record.flags = 2u << 16;
    record.number = 1;
    ASSERT_EQ(cogo_figfile_append(&record), 1);
    cogo_figfile_reset_state();
    std::string before;
    ASSERT_TRUE(ReadWholeFile(kw2, before));

    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 1);
    FigureRecord* figure = figures->GetFirstFigure();
    EXPECT_EQ(figure->number, 1);
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 0, 3, 0 }));
    EXPECT_EQ(figure->code, curb);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(kw2, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(FigureTable, LegacyFiguresWithTakenOrInvalidNumbersGetFreeOnes)
{
    OpenProject();
    cogo_figure_rec record {};
    record.number = 0;
    FigureRecord* first = figures->AddLegacyFigure(&record);
    record.number = 1;
    FigureRecord* second = figures->AddLegacyFigure(&record);
    // 0 is not a valid number, so the first free one is taken. The second record asks for 1, which
    // is then in use, and gets 2.
    EXPECT_EQ(first->number, 1);
    EXPECT_EQ(second->number, 2);
}

TEST_F(FigureTable, ChainsAreValidXmlWithAndWithoutCodes)
{
    OpenProject();
    FigureRecord* coded = Build({ { Point("1", 0, 0), TableS }, { Point("2", 1, 0), TableS } }, curb);
    std::snprintf(coded->description, sizeof coded->description, "%s", "A & B");
    CLandXmlWriter writer(CString((folder + "/out.xml").c_str()));
    figures->WriteChainXml(writer, coded);
    EXPECT_EQ(std::string(writer.GetContent()),
        "<Chain name=\"CURB1\" desc=\"A &amp; B\" code=\"CURB\" DTMAttribute=\"ground\">1 2</Chain>");

    // Without a code: the name holds double quotes, written escaped.
    FigureRecord* bare = Build({ { Point("3", 0, 0), TableS }, { Point("4", 1, 0), TableS } });
    // Build without a code gives the figure the no-code entry; a null pointer is a different case,
    // with its own form of name.
    bare->code = nullptr;
    std::snprintf(bare->description, sizeof bare->description, "%s", "<Ditch>");
    CLandXmlWriter second(CString((folder + "/out2.xml").c_str()));
    figures->WriteChainXml(second, bare);
    EXPECT_EQ(std::string(second.GetContent()),
        "<Chain name=\"&quot;&quot;:0 &lt;Ditch&gt;\" code=\"\" DTMAttribute=\"ground\">3 4</Chain>");

    // The no-code entry (empty name): its description, normalised.
    FigureRecord* noDesc = Build({ { Point("5", 0, 0), TableS }, { Point("6", 1, 0), TableS } });
    // The flag is set on curb, which this figure does not use, so "ground" is still expected.
    curb->no_dtm = 1;
    // With prefixed IDs each point is written as its code and its ID joined, the code normalised
    // first: "<No Desc>" and 5 become NODESC5.
    app->SetLxmlPrefixIds(1);
    points->FindPoint("5")->SetCode(CString("<No Desc>"));
    points->FindPoint("6")->SetCode(CString("TREE"));
    CLandXmlWriter third(CString((folder + "/out3.xml").c_str()));
    figures->WriteChainXml(third, noDesc);
    EXPECT_EQ(std::string(third.GetContent()),
        "<Chain name=\"NODESC0 \" code=\"NODESC\" DTMAttribute=\"ground\">NODESC5 TREE6</Chain>");
}

int g_tableWrites = 0;

bool CountTableWrites(const std::string& osPath)
{
    // Only names ending in ".dbf" are counted, so writes to other files do not disturb the total.
    // Returning false lets the write go ahead.
    if (osPath.size() > 4 && osPath.compare(osPath.size() - 4, 4, ".dbf") == 0)
        ++g_tableWrites;
    return false;
}

// Saving the whole line database writes the rows together and the header
// that counts them once, at the end (a row written alone also rewrites the
// header, and syncs, each time); every row reads back.
TEST_F(FigureTable, SavingTheLineDatabaseWritesTheRowsTogetherAndCountsThemAtTheEnd)
{
    OpenProject();
    const int sizes[] = { 3, 4 };
    for (int f = 0; f < 2; ++f) {
        FigureRecord* figure = figures->NewFigure();
        figure->number = static_cast<int16_t>(f + 1);
        figure->created = 1;
        FigureNode* last = nullptr;
        for (int n = 0; n < sizes[f]; ++n) {
            // Nodes are zeroed, so the type and the next pointer need no setting. They pass to the
            // database with the figure, and the test does not free them.
            auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
            // The first figure gets points 1 to 3 and the second 5 to 8; number 4 is left out, so
            // a node filed under the wrong figure would show.
            node->point = Point(std::to_string(1 + f * 4 + n).c_str(), n * 10.0, f * 5.0);
            node->figure = figure;
            node->previous = last;
            (last != nullptr ? last->next : figure->first_node) = node;
            last = node;
        }
        figure->node_count = sizes[f];
        // The figures are linked by hand and added with false so that no row exists yet, as the
        // next check confirms; otherwise Save would not be what writes them.
        figures->AddFigure(figure, false);
    }
    ASSERT_TRUE(Rows().empty());
    g_tableWrites = 0;
    SetFileFaultHook(CountTableWrites);
    figures->Save();
    // Removed straight after Save, so that reading the rows back and later tests run without the
    // counter.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(g_tableWrites, 1 + 1 + 1) << "the seven rows, the end mark, the header";
    const std::vector<FigureRow> rows = Rows();
    ASSERT_EQ(rows.size(), 7u);
    std::vector<std::string> ids;
    for (const FigureRow& row : rows)
        ids.push_back(std::to_string(row.figureNumber) + ":" + std::string(row.pointId));
    // Sorted first, because the test is about which rows exist and not about their order in the
    // file.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> { "1:1", "1:2", "1:3", "2:5", "2:6", "2:7", "2:8" }));
}

} // namespace kw_figure_table_test
using namespace kw_figure_table_test;
