// The legacy figure file: fixtures are written here byte by byte from the
// format's offset table (not through the code under test), in both element
// sizes, and as truncated and junk files.
#include "foundation/LegacyFigureFile.h"
#include "foundation/cogo_figure.h"
#include "platform/base/FileIo.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kw_legacy_figure_file_test {

namespace fs = std::filesystem;

using FigureBytes = std::vector<unsigned char>;

// Stores the low `size` bytes of value, lowest byte first whatever the host's byte order, so
// 0x0201 with size 2 becomes 01 02. The buffer must already reach at + size, since nothing here
// grows it.
void PutLe(FigureBytes& b, size_t at, uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}
// Copies the characters without a terminator. The end of the text comes from the zero bytes the
// record was filled with, so a text must be shorter than its slot: 36 bytes for the name, 33 for
// the code and for each point id.
void PutText(FigureBytes& b, size_t at, const char* text)
{
    std::memcpy(&b[at], text, std::strlen(text));
}
// The bit pattern goes out unchanged, which is why the checks can compare stations for exact
// equality.
void PutDouble(FigureBytes& b, size_t at, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutLe(b, at, bits, 8);
}

// One element as the test states it. A null id leaves its slot zeroed and is expected back as an
// empty string; ids[k] and links[k] belong to the same point.
struct FixtureElement {
    int type;
    uint32_t flags;
    double station;
    const char* ids[5];
    int32_t links[5];
};

// One figure as the test states it. The kind shares a flag word with the deleted and closed bits,
// so it has to fit in the eight bits between them.
struct FixtureFigure {
    int number;
    int second;
    const char* name;
    double station;
    const char* code;
    int kind;
    bool deleted;
    bool closed;
    std::vector<FixtureElement> elements;
};

// One figure record: header at the offsets of the format, then elements of
// `elementSize` bytes (the four extra bytes of the older variant hold junk,
// which readers must ignore).
FigureBytes Record(const FixtureFigure& f, int elementSize)
{
    // Zero filling matters: it ends every text and fixes the gaps between fields, which the
    // byte-for-byte comparisons of written files rely on.
    FigureBytes b(85 + f.elements.size() * elementSize, 0);
    PutLe(b, 0, static_cast<uint16_t>(f.number), 2);
    PutLe(b, 2, static_cast<uint16_t>(f.second), 2);
    PutText(b, 4, f.name);
    PutDouble(b, 40, f.station);
    PutText(b, 48, f.code);
    // Bit 0 is deleted, the kind starts at bit 1, closed is bit 9 and the element count takes the
    // upper 16 bits. "Building" has kind 5, is closed and has one element: 0xA + 0x200 + 0x10000 =
    // 0x1020A.
    uint32_t flags = (f.deleted ? 1u : 0u) | (static_cast<uint32_t>(f.kind) << 1) | (f.closed ? 0x200u : 0u)
        | (static_cast<uint32_t>(f.elements.size()) << 16);
    PutLe(b, 81, flags, 4);
    for (size_t i = 0; i < f.elements.size(); ++i) {
        const FixtureElement& e = f.elements[i];
        size_t at = 85 + i * elementSize;
        PutLe(b, at + 0, static_cast<uint16_t>(e.type), 2);
        PutLe(b, at + 2, e.flags, 4);
        PutDouble(b, at + 8, e.station);
        // The five ids of 33 bytes fill offsets 16 to 180 and the links start at 184, so the fifth
        // link ends at 204, the size of a current element.
        for (int k = 0; k < 5; ++k) {
            if (e.ids[k] != nullptr)
                PutText(b, at + 16 + 33 * k, e.ids[k]);
            PutLe(b, at + 184 + 4 * k, static_cast<uint32_t>(e.links[k]), 4);
        }
        if (elementSize == 208)
            PutLe(b, at + 204, 0xDEADBEEF, 4);
    }
    return b;
}

// Records follow one another with no file header or separator, so a reader finds the next figure
// only through the element count of the one before.
FigureBytes File(const std::vector<FixtureFigure>& figures, int elementSize)
{
    FigureBytes all;
    for (const auto& f : figures) {
        FigureBytes r = Record(f, elementSize);
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

// The deleted figure sits in the middle, so skipping it also proves that a reader steps over its
// elements correctly. The live figures differ in kind, closed flag, sign of the station and number
// of used ids. With 4 elements in all, the file takes 3 * 85 + 4 * 204 = 1071 bytes, or 1087 in
// the older layout.
const std::vector<FixtureFigure>& ThreeFigures()
{
    static const std::vector<FixtureFigure> figures = {
        { 1, 2, "Curb line", 100.0, "CURB", 0, false, false,
            { { 0, 1u | (1u << 2), 100.0, { "10", nullptr, nullptr, nullptr, "11" }, { 3, 0, 0, 0, 4 } },
                { 1, 1u | 2u | (2u << 2), 150.25, { "11", nullptr, "12", nullptr, "13" },
                    { 4, 0, 5, 0, 6 } } } },
        { 2, 0, "Gone", 0.0, "FENCE", 0, true, false,
            { { 0, 1u | (1u << 2), 0.0, { "20", nullptr, nullptr, nullptr, "21" }, { 7, 0, 0, 0, 8 } } } },
        { 3, 5, "Building", -12.5, "BLDG", 5, false, true,
            { { 3, 1u | (1u << 2), -12.5, { "30", "31", "32", "33", "34" }, { 9, 10, 11, 12, 13 } } } },
    };
    return figures;
}

// Compares a figure read back with its fixture, field by field. The count is asserted before the
// loop so that elements beyond those read are not touched; a failed assertion leaves this helper
// only, and the calling test goes on.
void ExpectSame(const cogo_figure_rec& read, const FixtureFigure& f)
{
    EXPECT_EQ(read.number, f.number);
    EXPECT_EQ(read.second_value, f.second);
    EXPECT_STREQ(read.name, f.name);
    EXPECT_EQ(read.start_station, f.station);
    EXPECT_STREQ(read.feature_code, f.code);
    EXPECT_EQ(cogo_figure_kind_of(&read), f.kind);
    EXPECT_EQ((read.flags & cogo_figure_flag_closed) != 0, f.closed);
    ASSERT_EQ(cogo_figure_element_count(&read), static_cast<int>(f.elements.size()));
    for (size_t i = 0; i < f.elements.size(); ++i) {
        const cogo_figure_element_rec& e = read.elements[i];
        const FixtureElement& x = f.elements[i];
        EXPECT_EQ(e.type, x.type);
        EXPECT_EQ(e.flags, x.flags);
        EXPECT_EQ(e.start_station, x.station);
        for (int k = 0; k < 5; ++k) {
            EXPECT_STREQ(e.point_id[k], x.ids[k] != nullptr ? x.ids[k] : "");
            EXPECT_EQ(e.point_link[k], x.links[k]);
        }
    }
}

// The hook is a plain function, so the path it should fail on is passed through this global. Set
// it before installing the hook.
std::string g_faultPath;
bool FaultOnTarget(const std::string& path)
{
    return path == g_faultPath;
}

class LegacyFigureFile : public ::testing::Test {
protected:
    // The figure file calls take no handle: which file is open is state shared by the whole
    // process, so each test resets it first. Process id and test name keep the folders of tests
    // running side by side apart.
    void SetUp() override
    {
        cogo_figfile_reset_state();
        m_folder = fs::temp_directory_path()
            / ("kw-figfile-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_path = (m_folder / "job.kw2").string();
    }
    void TearDown() override
    {
        // The hook goes first, so that no fault is still in force during the clean-up.
        SetFileFaultHook(nullptr);
        cogo_figfile_reset_state();
        fs::remove_all(m_folder);
    }

    // Replaces the whole file. The stream closes on return, so the bytes are in place before the
    // code under test opens the path.
    void Write(const FigureBytes& bytes)
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Gives the raw bytes for comparison; a file that can't be opened gives an empty vector.
    FigureBytes Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return FigureBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every figure the reader gives, freed after the check.
    std::vector<cogo_figure_rec> ReadAll()
    {
        std::vector<cogo_figure_rec> figures;
        EXPECT_EQ(cogo_figfile_begin_read(), 1);
        cogo_figure_rec figure {};
        while (cogo_figfile_read_next(&figure) == 1) {
            figures.push_back(figure);
            // The vector now holds the figure and whatever storage it refers to. Emptying the
            // local record keeps the next read from working on that same storage. The caller ends
            // with FreeAll.
            figure = cogo_figure_rec {};
            // Ends the loop if the reader never reports the end of the file.
            if (figures.size() > 100)
                break;
        }
        cogo_figfile_end_read();
        return figures;
    }
    static void FreeAll(std::vector<cogo_figure_rec>& figures)
    {
        for (auto& f : figures)
            cogo_figure_rec_free(&f);
    }
    // Names only, in no particular order, so comparing with a list is reliable just for a single
    // expected entry.
    std::vector<fs::path> FolderEntries() const
    {
        std::vector<fs::path> entries;
        for (const auto& e : fs::directory_iterator(m_folder))
            entries.push_back(e.path().filename());
        return entries;
    }

    fs::path m_folder;
    std::string m_path;
};

// Opening and reading a file already in the current layout must not write to it, hence the
// comparison of its bytes before and after.
TEST_F(LegacyFigureFile, ReadsTheCurrentLayoutSkippingDeletedFigures)
{
    Write(File(ThreeFigures(), 204));
    const FigureBytes before = Read();
    MessageBoxRecorder boxes;
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    std::vector<cogo_figure_rec> figures = ReadAll();
    ASSERT_EQ(figures.size(), 2u);
    ExpectSame(figures[0], ThreeFigures()[0]);
    ExpectSame(figures[1], ThreeFigures()[2]);
    FreeAll(figures);
    EXPECT_EQ(Read(), before);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Opening alone triggers the conversion, before any read. The file shrinks from 1087 to 782 bytes:
// one header and one element go with the deleted figure, and the other three elements lose 4 bytes
// each.
TEST_F(LegacyFigureFile, OlderLayoutIsRewrittenWithoutDeletedFigures)
{
    Write(File(ThreeFigures(), 208));
    MessageBoxRecorder boxes;
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    // Two figures of 2 and 1 elements, now with 204-byte elements, and the
    // same bytes as a file written in the current layout from the start.
    std::vector<FixtureFigure> kept = { ThreeFigures()[0], ThreeFigures()[2] };
    EXPECT_EQ(Read().size(), 2u * 85 + 3u * 204);
    EXPECT_EQ(Read(), File(kept, 204));
    std::vector<cogo_figure_rec> figures = ReadAll();
    ASSERT_EQ(figures.size(), 2u);
    ExpectSame(figures[0], kept[0]);
    ExpectSame(figures[1], kept[1]);
    FreeAll(figures);
    // No work file is left beside it.
    EXPECT_EQ(FolderEntries(), std::vector<fs::path> { "job.kw2" });
}

// Three ways for the record sizes not to add up to the file size. Each must give one message,
// leave the bytes alone and keep later reads and appends from working.
TEST_F(LegacyFigureFile, ACorruptFileIsRefusedAndLeftAlone)
{
    FigureBytes whole = File(ThreeFigures(), 204);
    FigureBytes truncated(whole.begin(), whole.end() - 10);
    // The pattern is fixed, so the outcome is repeatable. Bytes 83 and 84, the element count, come
    // out as 0x54 and 0x8F: 36692 elements, far more than 300 bytes can hold.
    FigureBytes junk(300);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<unsigned char>(0xAB ^ (i * 37));
    // A complete figure followed by 40 bytes, too few for another 85-byte header.
    FigureBytes partialHeader = File({ ThreeFigures()[0] }, 204);
    partialHeader.insert(partialHeader.end(), 40, 0);
    for (const FigureBytes& fixture : { truncated, junk, partialHeader }) {
        Write(fixture);
        MessageBoxRecorder boxes;
        EXPECT_EQ(cogo_figfile_open(m_path.c_str(), 0), 0);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(std::string(boxes.boxes[0].text),
            "Figure File CORRUPT\n" + m_path + "\nReplace File or Use Different File");
        EXPECT_EQ(cogo_figfile_begin_read(), 0);
        cogo_figure_rec figure {};
        EXPECT_EQ(cogo_figfile_read_next(&figure), 0);
        // The number is a valid one, so the refusal comes from the file and not from the check on
        // figure numbers.
        cogo_figure_rec extra {};
        extra.number = 9;
        EXPECT_EQ(cogo_figfile_append(&extra), 0);
        EXPECT_EQ(Read(), fixture);
        EXPECT_EQ(FolderEntries(), std::vector<fs::path> { "job.kw2" });
    }
}

// The conversion can't replace the target, yet opening still returns 1: the user is told, and the
// old layout stays in use for reading.
TEST_F(LegacyFigureFile, AFailedRewriteKeepsTheOldFileReadable)
{
    Write(File(ThreeFigures(), 208));
    const FigureBytes before = Read();
    g_faultPath = m_path;
    SetFileFaultHook(FaultOnTarget);
    MessageBoxRecorder boxes;
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text), "File Error\n" + m_path + "\nCheck Disk Space");
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path> { "job.kw2" });

    // Read as it stands, with 208-byte elements.
    std::vector<cogo_figure_rec> figures = ReadAll();
    ASSERT_EQ(figures.size(), 2u);
    ExpectSame(figures[0], ThreeFigures()[0]);
    ExpectSame(figures[1], ThreeFigures()[2]);
    FreeAll(figures);
}

TEST_F(LegacyFigureFile, AppendedFiguresReadBack)
{
    MessageBoxRecorder boxes;
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1); // a missing file is made empty
    EXPECT_TRUE(fs::exists(m_path));
    EXPECT_TRUE(ReadAll().empty());

    // Build the records the way a reader would get them, then append.
    std::vector<cogo_figure_rec> originals;
    // Each figure is written alone and read back to obtain a record. The deleted one yields
    // nothing to read, so two originals remain.
    for (const FixtureFigure& f : ThreeFigures()) {
        Write(File({ f }, 204));
        ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
        ASSERT_EQ(cogo_figfile_begin_read(), 1);
        cogo_figure_rec figure {};
        if (!f.deleted) {
            ASSERT_EQ(cogo_figfile_read_next(&figure), 1);
        }
        cogo_figfile_end_read();
        if (!f.deleted)
            originals.push_back(figure);
    }
    // Starts again from a missing file, so the result holds the appended figures and nothing from
    // the loop above.
    fs::remove(m_path);
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    for (const auto& f : originals)
        ASSERT_EQ(cogo_figfile_append(&f), 1);
    // Equality with the fixture bytes also covers the unused gaps and text padding, which reading
    // back would not show.
    EXPECT_EQ(Read(), File({ ThreeFigures()[0], ThreeFigures()[2] }, 204));
    FreeAll(originals);
    EXPECT_TRUE(boxes.boxes.empty());
}

// Zero, a negative number and a null record are each turned down without a change to the file.
TEST_F(LegacyFigureFile, FiguresNumberedBelowOneAreNotAppended)
{
    Write(File({ ThreeFigures()[0] }, 204));
    const FigureBytes before = Read();
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    cogo_figure_rec figure {};
    cogo_figure_reset(&figure);
    figure.number = 0;
    EXPECT_EQ(cogo_figfile_append(&figure), 0);
    figure.number = -4;
    EXPECT_EQ(cogo_figfile_append(&figure), 0);
    EXPECT_EQ(cogo_figfile_append(nullptr), 0);
    EXPECT_EQ(Read(), before);
}

TEST_F(LegacyFigureFile, AFailedAppendLeavesTheFileAsItWas)
{
    Write(File({ ThreeFigures()[0] }, 204));
    const FigureBytes before = Read();
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 0), 1);
    // Set only after the open has succeeded, so the append is the one step that meets the fault.
    g_faultPath = m_path;
    SetFileFaultHook(FaultOnTarget);
    cogo_figure_rec figure {};
    cogo_figure_reset(&figure);
    figure.number = 12;
    MessageBoxRecorder boxes;
    EXPECT_EQ(cogo_figfile_append(&figure), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(std::string(boxes.boxes[0].text), "File Error\n" + m_path + "\nCheck Disk Space");
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(FolderEntries(), std::vector<fs::path> { "job.kw2" });
}

// After the failed open there is no file to read, so beginning a read fails too and shows a second
// message. A name of 300 characters is refused as well.
TEST_F(LegacyFigureFile, AnEmptyNameCannotBeOpened)
{
    MessageBoxRecorder boxes;
    EXPECT_EQ(cogo_figfile_open("", 0), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_STREQ(boxes.boxes[0].text, "UNABLE TO OPEN Figure File\nCheck Disk Space or File Name");
    EXPECT_EQ(cogo_figfile_begin_read(), 0);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    std::string tooLong(300, 'x');
    EXPECT_EQ(cogo_figfile_open(tooLong.c_str(), 0), 0);
}

// With 1 as the second argument, one open must serve a read, an append and another read that
// starts from the first figure again.
TEST_F(LegacyFigureFile, KeptOpenAcrossReadsAndAppends)
{
    Write(File({ ThreeFigures()[0] }, 204));
    ASSERT_EQ(cogo_figfile_open(m_path.c_str(), 1), 1);
    std::vector<cogo_figure_rec> first = ReadAll();
    ASSERT_EQ(first.size(), 1u);
    // A plain copy that shares its elements with first[0], so it is not freed itself;
    // FreeAll(first) releases them once. The figures in `both` were read separately and are freed
    // on their own.
    cogo_figure_rec copy = first[0];
    copy.number = 8;
    ASSERT_EQ(cogo_figfile_append(&copy), 1);
    std::vector<cogo_figure_rec> both = ReadAll();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].number, 8);
    EXPECT_STREQ(both[1].name, "Curb line");
    FreeAll(first);
    FreeAll(both);
}

} // namespace kw_legacy_figure_file_test
using namespace kw_legacy_figure_file_test;
