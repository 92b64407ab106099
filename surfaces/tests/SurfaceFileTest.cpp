// Surface files: the written layout, round trips, the big-endian twin, the
// older headers, nested blocks, and files that lie about their contents.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/lfb.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_surface_file_test {

// Fills surfaces by hand, writes them with lfb_write and reads them back with lfb_read_named or
// lfb_read_surface, then compares bytes, fields and the registry's content. Damaged, older and
// byte-swapped files are made by editing the bytes of a file as a string, at offsets taken from
// its own headers. The root surface and the registry are global, so a test empties them with
// surf_registry_reset before a read whose result must come from the file. Arrays are allocated one
// by one because a surface owns and frees each of its blocks.
template <class T>
T* LfbTestArray(std::initializer_list<T> values)
{
    T* block = static_cast<T*>(std::calloc(values.size(), sizeof(T)));
    std::copy(values.begin(), values.end(), block);
    return block;
}

// Points, a small TIN, breaklines, slopes, a grid, statistics and triangle
// records; with `nested`, a triangle grid and a next part too.
void LfbTestFill(surf* s, bool nested)
{
    // The name is left to the caller: the root and a next part have none, and LfbTestAdd sets its
    // own.
    s->desc = strdup("Site");
    s->layer = strdup("TOPO");
    s->npi = s->np = 4;
    s->point = LfbTestArray<lf_point>({ { 0, 0, 10 }, { 1, 0, 11 }, { 1, 1, 12.5 }, { 0, 1, 9.25 } });
    s->seq = LfbTestArray<uint32_t>({ 3, 2, 1, 0 });
    // linex holds running ends into line, and each point lists neighbours of a lower number: point
    // 1 has 0, point 2 has 0 and 1, point 3 has 0 and 2. These are the four sides and one diagonal
    // of the square, hence two triangles.
    s->linex = LfbTestArray<uint32_t>({ 0, 1, 3, 5 });
    s->line = LfbTestArray<uint32_t>({ 0, 0, 1, 0, 2 });
    s->bmap = LfbTestArray<unsigned char>({ 0x1B, 0x02 });
    s->nb = 1;
    s->nbp = 2;
    // blinex also holds ends: the one breakline stops at entry 2 of bline and runs from point 0 to
    // point 2, along the diagonal.
    s->blinex = LfbTestArray<uint32_t>({ 2 });
    s->bline = LfbTestArray<uint32_t>({ 0, 2 });
    s->der = LfbTestArray<lf_der>({ { 0.5f, -0.25f, 1, -2, 3, -4 }, { 1, 2, 3, 4, 5, 6 }, {}, { -1, -1, -1, -1, -1, -1 } });
    s->cellcnt = { 2, 1 };
    s->cellsize = { 0.5, 1.0 };
    // 2 x 1 cells have 3 x 2 = 6 corner values, and the last is a missing one so that this case
    // passes through the file as well.
    s->grid = LfbTestArray<float>({ 1, 2, 3, 4, 5, NODATA_F });
    s->stat = LfbTestArray<lf_stat>({ { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } });
    s->nt = 2;
    // The third field of the first record has four different bytes, so a wrongly reversed
    // reference can't go unnoticed.
    s->own = LfbTestArray<lf_own>({ { 1, 0x11, 0x01020304 }, { 3, 0x22, 7 } });
    // Joins a flag that must reach the file with others that writing must clear, which the layout
    // test checks.
    s->flags = SURF_GRID_STD | SURF_CHANGED | 0x30000000u;
    if (nested) {
        s->tgrid = static_cast<surf*>(std::calloc(1, sizeof(surf)));
        s->tgrid->cellcnt = { 1, 1 };
        s->tgrid->grid = LfbTestArray<float>({ 1, 2, 3, 4 });
        // The next part is filled without nesting, which ends the recursion after one level.
        s->nxtprt = static_cast<surf*>(std::calloc(1, sizeof(surf)));
        LfbTestFill(s->nxtprt, false);
    }
}

surf* LfbTestAdd(const char* name, bool nested = true)
{
    surf made {};
    made.name = strdup(name);
    LfbTestFill(&made, nested);
    // The surface returned is the registry's own. Tests change its flags or add heights to it and
    // find the change in the file written next.
    return surf_insert(&made, name);
}

uint32_t Word(const std::string& bytes, size_t at)
{
    // Copied instead of read through a pointer, since texts of any length put words at uneven
    // offsets. The value is taken in the machine's byte order, so these tests expect a
    // little-endian one.
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
// Overwrites four bytes in place, so the string must already reach past at + 3.
void SetWord(std::string& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

// The big-endian twin of a little-endian surface file, swapped field by
// field from the format's tables.
class LfbTestSwapper {
public:
    explicit LfbTestSwapper(std::string& bytes) : b(bytes) {}
    void File()
    {
        // The count and the offsets are read before anything is swapped, because afterwards Word
        // would return them with their bytes reversed.
        const uint32_t count = Word(b, 4);
        std::vector<uint32_t> offsets;
        for (uint32_t i = 0; i < count; ++i)
            offsets.push_back(Word(b, 8 + 4 * i));
        // Version, count and offset table are one run of 2 + count words.
        Swap(0, 4, 2 + count);
        for (uint32_t offset : offsets)
            Block(offset);
    }

private:
    void Swap(size_t at, unsigned width, size_t count)
    {
        // Reverses each value by itself and steps on by its width: the word 05 0B 00 0A becomes 0A
        // 00 0B 05.
        for (size_t i = 0; i < count; ++i, at += width)
            std::reverse(b.begin() + at, b.begin() + at + width);
    }
    void Block(uint32_t h)
    {
        // All counts and offsets of the header are taken first, as in File, since the swaps below
        // make them unreadable here.
        const uint32_t npi = Word(b, h + 112), np = Word(b, h + 116), nt = Word(b, h + 120);
        const int32_t cx = static_cast<int32_t>(Word(b, h + 140)), cy = static_cast<int32_t>(Word(b, h + 144));
        const uint32_t nbp = Word(b, h + 168), nb = Word(b, h + 176);
        auto at = [&](uint32_t field) { return Word(b, h + field); };
        const uint32_t point = at(148), seq = at(152), linex = at(156), line = at(160), bline = at(172),
                       blinex = at(180), der = at(184), grid = at(188), stat = at(192), own = at(200),
                       tgrid = at(208), nxtprt = at(212);
        // The last running end is the number of line entries, 5 for the small TIN above. It too
        // must be read before linex is swapped.
        const uint32_t lines = linex != 0 ? Word(b, linex + 4 * (np - 1)) : 0;
        // These five runs cover the header without a gap: 4 words to byte 16, 12 doubles to 112, 3
        // words to 124, 2 doubles to 140 and 20 words to 220.
        Swap(h, 4, 4);
        Swap(h + 16, 8, 12);
        Swap(h + 112, 4, 3);
        Swap(h + 124, 8, 2);
        Swap(h + 140, 4, 20);
        if (point != 0)
            Swap(point, 8, 3 * npi);
        if (seq != 0)
            Swap(seq, 4, npi);
        if (linex != 0)
            Swap(linex, 4, np);
        if (line != 0)
            Swap(line, 4, lines);
        if (blinex != 0)
            Swap(blinex, 4, nb);
        if (bline != 0)
            Swap(bline, 4, nbp);
        // A slope record has 16 bytes, two floats followed by four 16-bit values, so each half
        // needs its own width.
        for (uint32_t i = 0; der != 0 && i < np; ++i) {
            Swap(der + 16 * i, 4, 2);
            Swap(der + 16 * i + 8, 2, 4);
        }
        if (grid != 0)
            Swap(grid, 4, (cx + 1) * (cy + 1));
        if (stat != 0)
            Swap(stat, 4, 12);
        for (uint32_t i = 0; own != 0 && i < nt; ++i)
            Swap(own + 12 * i, 4, 2); // the owner data reference stays as written
        // Nested blocks have the same header, and their offsets also count from the start of the
        // file, so the same method serves them. An offset of 0 ends the recursion.
        if (tgrid != 0)
            Block(tgrid);
        if (nxtprt != 0)
            Block(nxtprt);
    }
    std::string& b;
};

// A file of an older (or flagged) header version, built from the header
// tables: one block per name, each with three points.
std::string LfbTestOldFile(uint32_t word, const std::vector<std::string>& names)
{
    // The extra-block flag is masked off, so that it changes what stands before the table but not
    // the choice of header.
    const bool wide = (word & ~LFB_EXTRA_BLOCK) == LFB_VERSION_196;
    const bool current = (word & ~LFB_EXTRA_BLOCK) == LFB_VERSION;
    const uint32_t header = current ? 220 : wide ? 196 : 172;
    // Word numbers of npi, np, the point offset and flags.
    const uint32_t npi_w = current ? 28 : wide ? 28 : 27, point_w = current ? 37 : wide ? 36 : 35,
                   flags_w = current ? 3 : wide ? 47 : 41;
    std::string b;
    b.append(4, '\0');
    SetWord(b, 0, word);
    // The extra block lies between the version word and the count. Its filler isn't zero, so a
    // reader that failed to step over it would take the filler for the count.
    if (word & LFB_EXTRA_BLOCK)
        b.append(64, '\x55');
    // The place of the first offset, with the count four bytes before it: 8 in a plain file, 72
    // behind an extra block.
    const size_t table = b.size() + 4;
    b.append(4 + 4 * names.size(), '\0');
    SetWord(b, table - 4, static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        const uint32_t h = static_cast<uint32_t>(b.size());
        SetWord(b, table + 4 * i, h);
        b.append(header, '\0');
        // The offset is stored before the text is appended, while the end of the string is still
        // the place where the name will start. The points below follow the same order.
        SetWord(b, h, static_cast<uint32_t>(b.size()));
        b += names[i] + '\0';
        SetWord(b, h + 4 * npi_w, 3);
        SetWord(b, h + 4 * npi_w + 4, 3);
        SetWord(b, h + 4 * flags_w, SURF_GRID_STD);
        SetWord(b, h + 4 * point_w, static_cast<uint32_t>(b.size()));
        // Only the last height depends on the block: 3 for the first name and 4 for the second,
        // which lets a test tell which one was read.
        const double points[9] = { 0, 0, 1, 4, 0, 2, 0, 4, 3 + double(i) };
        b.append(reinterpret_cast<const char*>(points), sizeof points);
    }
    return b;
}

class SurfaceFileTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it resets the engine, which would drop the messages and
        // switch the printed log off again. Tests here search that log for the library's texts.
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        CatchPrinted();
    }
    // Every named surface in registry order, with its point count.
    static std::string Registry()
    {
        // The root has no name, so its count stands alone: an empty registry gives \"0\", and a
        // filled root with one surface gives \"4 KEEP:4\".
        std::string text = std::to_string(surf_root.np);
        for (surf* s = surf_root.next; s != nullptr; s = s->next)
            text += std::string(" ") + s->name + ":" + std::to_string(s->np);
        return text;
    }
    std::string WriteAll(const char* file)
    {
        EXPECT_EQ(lfb_write("*", Path(file).c_str(), 0, nullptr), 0);
        return ReadBytes(Path(file));
    }
    std::vector<std::string> List(const std::string& path)
    {
        cad_resbuf* list = lfb_list(path.c_str());
        std::vector<std::string> names;
        // The names are copied into strings before the list is given back to the library.
        cad_rblist(list, names);
        lfb_list_free(list);
        return names;
    }
};

TEST_F(SurfaceFileTest, LayoutAndRoundTripGiveTheSameBytes)
{
    LfbTestFill(&surf_root, false);
    LfbTestAdd("ALPHA");
    LfbTestAdd("BETA");
    const std::string first = WriteAll("a.lfb");
    ASSERT_GT(first.size(), 8u);
    // The version word 0x0A000B05 with its lowest byte first. The length is given because the text
    // contains a zero byte.
    EXPECT_EQ(first.substr(0, 4), std::string("\x05\x0B\x00\x0A", 4));
    EXPECT_EQ(Word(first, 4), 3u);
    // The first header follows the table at once: 8 bytes for version and count and 12 for three
    // offsets make 20.
    EXPECT_EQ(Word(first, 8), 8u + 4 * 3);
    // Marks and the changed flag are cleared once written, and not stored.
    EXPECT_EQ(surf_root.next->flags, SURF_GRID_STD);
    EXPECT_EQ(Word(first, Word(first, 8) + 12), SURF_GRID_STD);
    EXPECT_EQ(List(Path("a.lfb")), (std::vector<std::string> { ".", "ALPHA", "BETA" }));

    surf_registry_reset();
    // Read in another order than written, and one in lower case: names are found without regard to
    // case, and \".\" stands for the root.
    for (const char* name : { "BETA", ".", "alpha" })
        EXPECT_EQ(lfb_read_named(Path("a.lfb").c_str(), name), 1) << name;
    EXPECT_EQ(Registry(), "4 BETA:4 ALPHA:4");
    const surf* beta = surf_find("BETA");
    ASSERT_NE(beta->tgrid, nullptr);
    ASSERT_NE(beta->nxtprt, nullptr);
    // A next part belongs to its surface and carries no name of its own.
    EXPECT_EQ(beta->nxtprt->name, nullptr);
    EXPECT_EQ(beta->own[0].odat, 0x01020304u);
    EXPECT_EQ(beta->der[0].zxx, -2);
    EXPECT_STREQ(beta->desc, "Site");
    // The registry's order differs; written in file order again, the same.
    surf_unlink(surf_find("BETA"));
    ASSERT_EQ(lfb_read_named(Path("a.lfb").c_str(), "BETA"), 1);
    EXPECT_EQ(WriteAll("b.lfb"), first);
}

TEST_F(SurfaceFileTest, BigEndianTwinReadsToTheSameSurfaces)
{
    LfbTestFill(&surf_root, false);
    LfbTestAdd("ALPHA");
    const std::string little = WriteAll("le.lfb");
    std::string big = little;
    LfbTestSwapper(big).File();
    ASSERT_EQ(big.substr(0, 4), std::string("\x0A\x00\x0B\x05", 4));
    Put("be.lfb", big);
    surf_registry_reset();
    EXPECT_EQ(List(Path("be.lfb")), (std::vector<std::string> { ".", "ALPHA" }));
    ASSERT_EQ(lfb_read_named(Path("be.lfb").c_str(), "."), 1);
    ASSERT_EQ(lfb_read_named(Path("be.lfb").c_str(), "ALPHA"), 1);
    // Equality with the first file shows two things: each swapped field was read back to its
    // value, nested blocks included, and a surface read from a big-endian file is written
    // little-endian.
    EXPECT_EQ(WriteAll("again.lfb"), little);
}

TEST_F(SurfaceFileTest, OlderAndFlaggedHeaders)
{
    const uint32_t words[] = { LFB_VERSION | LFB_EXTRA_BLOCK, LFB_VERSION_196, LFB_VERSION_172,
        LFB_VERSION_196 | LFB_EXTRA_BLOCK };
    for (uint32_t word : words) {
        SCOPED_TRACE(word);
        // Each round needs an empty registry, or a TWO left by the round before could satisfy the
        // checks.
        surf_registry_reset();
        Put("old.lfb", LfbTestOldFile(word, { "ONE", "TWO" }));
        EXPECT_EQ(List(Path("old.lfb")), (std::vector<std::string> { "ONE", "TWO" }));
        ASSERT_EQ(lfb_read_named(Path("old.lfb").c_str(), "two"), 1);
        const surf* two = surf_find("TWO");
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->np, 3u);
        EXPECT_EQ(two->flags & ~SURF_CHANGED, SURF_GRID_STD);
        // The height 4 belongs to the second block's points. The header was left zero where
        // extents would stand, so they must come from the points.
        EXPECT_EQ(two->max.z, 4.0);
        EXPECT_EQ(two->max.x, 4.0);
        EXPECT_EQ(two->bline, nullptr);
        EXPECT_EQ(two->own, nullptr);
        EXPECT_EQ(two->stat, nullptr);
    }
    // One more than the version word that the library writes, so it matches none of the known
    // headers.
    Put("bad.lfb", LfbTestOldFile(0x0A000B06, { "ONE" }));
    EXPECT_EQ(lfb_list(Path("bad.lfb").c_str()), nullptr);
    EXPECT_NE(Printed().find("unknown version"), std::string::npos);
}

TEST_F(SurfaceFileTest, RootAloneLayerExtensionRetryAndSecondRead)
{
    LfbTestFill(&surf_root, false);
    // The layer set by LfbTestFill is released first, as the surface holds just one pointer to it.
    free(surf_root.layer);
    surf_root.layer = strdup(std::string(40, 'L').c_str());
    ASSERT_EQ(lfb_write(".", Path("root.lfb").c_str(), 0, nullptr), 0);
    const std::string bytes = ReadBytes(Path("root.lfb"));
    // The word at 8 is the header's offset and the header's first word is the name's, so this
    // reads the stored name: the unnamed root is written as \".\".
    EXPECT_EQ(bytes.substr(Word(bytes, Word(bytes, 8)), 2), std::string(".\0", 2));
    surf_registry_reset();
    // Given without its extension, or with another, the .lfb file is found.
    EXPECT_EQ(List(Path("root")), (std::vector<std::string> { "." }));
    ASSERT_EQ(lfb_read_named(Path("root.txt").c_str(), "."), 1);
    EXPECT_EQ(surf_root.name, nullptr);
    EXPECT_EQ(surf_root.np, 4u);
    // Forty letters were set and thirty come back, the longest layer name that survives the file.
    EXPECT_EQ(std::string(surf_root.layer), std::string(30, 'L'));

    // Stored under a name, read twice: one copy.
    ASSERT_EQ(lfb_write(".", Path("named.lfb").c_str(), 0, "keep"), 0);
    ASSERT_EQ(lfb_read_named(Path("named.lfb").c_str(), "KEEP"), 1);
    ASSERT_EQ(lfb_read_named(Path("named.lfb").c_str(), "KEEP"), 1);
    EXPECT_EQ(Registry(), "4 KEEP:4");
    EXPECT_EQ(lfb_read_named(Path("missing.lfb").c_str(), "KEEP"), 0);
    EXPECT_NE(Printed().find("Unable to open the surface file"), std::string::npos);
}

TEST_F(SurfaceFileTest, WriteRefusalsLeaveNoFile)
{
    LfbTestAdd("ALPHA");
    struct Case {
        const char* name;
        const char* path;
        const char* stored;
        int result;
    };
    const std::string nowhere = Path("no/such/folder/x.lfb");
    const Case cases[] = {
        { "GAMMA", Path("w.lfb").c_str(), nullptr, 406 },
        { "ALPHA", Path("w.lfb").c_str(), "A.B", 255 },
        { "ALPHA", "", nullptr, 404 },
        { "ALPHA", nowhere.c_str(), nullptr, 408 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lfb_write(c.name, c.path, 0, c.stored), c.result);
        EXPECT_NE(::access(Path("w.lfb").c_str(), F_OK), 0);
    }
    // A failed write keeps the surface marked as changed.
    EXPECT_NE(surf_find("ALPHA")->flags & SURF_CHANGED, 0u);
    // Only marked surfaces, with the switch.
    surf_find("ALPHA")->flags = 0;
    LfbTestAdd("MARKED")->flags |= 0x10000000u;
    ASSERT_EQ(lfb_write("*", Path("m.lfb").c_str(), 1, nullptr), 0);
    EXPECT_EQ(List(Path("m.lfb")), (std::vector<std::string> { "MARKED" }));
}

TEST_F(SurfaceFileTest, NestedBlocks)
{
    LfbTestAdd("ALPHA");
    const std::string good = WriteAll("n.lfb");
    const uint32_t block = Word(good, 12); // the root is first
    surf_registry_reset();
    std::string bad_tgrid = good;
    // An offset behind the end of the file costs the surface only its triangle grid: the read
    // still succeeds and the next part is there.
    SetWord(bad_tgrid, block + 208, static_cast<uint32_t>(good.size() + 100));
    Put("t.lfb", bad_tgrid);
    ASSERT_EQ(lfb_read_named(Path("t.lfb").c_str(), "ALPHA"), 1);
    EXPECT_EQ(surf_find("ALPHA")->tgrid, nullptr);
    EXPECT_NE(surf_find("ALPHA")->nxtprt, nullptr);

    surf_registry_reset();
    // A next part that can't be read fails the whole surface, unlike the triangle grid. The
    // targets are the block itself, which would make an endless chain, a place inside its own
    // header, and one with two bytes left before the end.
    for (uint32_t target : { block, block + 100, static_cast<uint32_t>(good.size() - 2) }) {
        std::string bad = good;
        SetWord(bad, block + 212, target);
        Put("x.lfb", bad);
        EXPECT_EQ(lfb_read_named(Path("x.lfb").c_str(), "ALPHA"), 0) << target;
        EXPECT_EQ(Registry(), "0");
    }
}

TEST_F(SurfaceFileTest, LyingFilesFailAndLeaveTheRegistry)
{
    LfbTestAdd("ALPHA");
    const std::string good = WriteAll("g.lfb");
    const uint32_t block = Word(good, 12);
    surf_registry_reset();
    // Each call starts from the intact file and changes one word, so a failure points to that word
    // alone.
    auto patched = [&](size_t at, uint32_t value) {
        std::string b = good;
        SetWord(b, at, value);
        return b;
    };
    // The name's offset is moved to the old end of the file, and the letters added there run to
    // the new end without a closing zero.
    std::string long_name = patched(block, static_cast<uint32_t>(good.size()));
    long_name.append(200, 'N');
    const uint32_t linex = Word(good, block + 156);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The values sit close to a limit or far over it. For four points np 5 exceeds npi, linex may
    // reach 3 x 4 = 12 and gets 13, and line refers to points 0 to 3 and gets 4. A third linex
    // entry of 0 falls below the second, which is 1. 0xFFFFFFFF is -1 as a signed cell count, and
    // adding 1 to 0x7FFFFFFF cells would overflow.
    const Case cases[] = {
        { "lying N", patched(4, 0x40000000u) },
        { "block past the end", patched(12, static_cast<uint32_t>(good.size())) },
        { "npi of 2^31", patched(block + 112, 0x80000000u) },
        { "np of 2^31", patched(block + 116, 0x80000000u) },
        { "np above npi", patched(block + 116, 5) },
        { "nt of 2^31", patched(block + 120, 0x80000000u) },
        { "grid of 2^31 cells", patched(block + 140, 0x7FFFFFFFu) },
        { "negative grid", patched(block + 144, 0xFFFFFFFFu) },
        { "point past the end", patched(block + 148, static_cast<uint32_t>(good.size() - 8)) },
        { "linex decreasing", patched(linex + 8, 0) },
        { "linex beyond 3 np", patched(linex + 12, 13) },
        { "line to a point not there", patched(Word(good, block + 160), 4) },
        { "bline to a point not there", patched(Word(good, block + 172), 9) },
        { "200-byte name without NUL", long_name },
        { "desc past the end", patched(block + 4, static_cast<uint32_t>(good.size() + 1)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("bad.lfb", c.bytes);
        EXPECT_EQ(lfb_read_named(Path("bad.lfb").c_str(), "ALPHA"), 0);
        EXPECT_EQ(Registry(), "0");
    }
    // Cut at every byte: a clear failure or, where only a text's end is
    // cut, the surface; never anything else.
    lf_state.cad_log.print_on = 0;
    // Here the file is already short when it is opened, so its size and its content agree, unlike
    // in the shrinking test below.
    for (size_t size = 0; size < good.size(); ++size) {
        Put("cut.lfb", good.substr(0, size));
        if (lfb_read_named(Path("cut.lfb").c_str(), "ALPHA") == 1) {
            EXPECT_EQ(Registry(), "0 ALPHA:4");
            surf_registry_reset();
        }
        ASSERT_EQ(Registry(), "0") << size;
    }
}

// A file that shrinks after its size was taken, while its parts are read
// from it: every cut is a clean failure with the record emptied.
TEST_F(SurfaceFileTest, FileShrinkingWhileReadFailsCleanly)
{
    LfbTestAdd("ALPHA");
    const std::string good = WriteAll("g.lfb");
    const uint32_t block = Word(good, 12);
    surf_registry_reset();
    lf_state.cad_log.print_on = 0;
    // Opened for writing too, since ftruncate needs that.
    const int fd = ::open(Path("g.lfb").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    lfb_file file;
    file.fd = fd;
    // The size stays at the full length through the whole loop, so offsets pass the checks against
    // it and the shortage shows up only when a part is read.
    file.size = good.size();
    surf record {};
    ASSERT_EQ(lfb_read_surface(file, &record, LFB_VERSION, 0, block), 1);
    EXPECT_EQ(record.np, 4u);
    EXPECT_EQ(record.point[2].z, 12.5);
    // The extents found while reading are those surf_extents finds.
    const lf_point read_min = record.min, read_max = record.max, read_gmin = record.gmin, read_gmax = record.gmax;
    surf_extents(&record);
    EXPECT_EQ(std::memcmp(&read_min, &record.min, sizeof read_min), 0);
    EXPECT_EQ(std::memcmp(&read_max, &record.max, sizeof read_max), 0);
    EXPECT_EQ(std::memcmp(&read_gmin, &record.gmin, sizeof read_gmin), 0);
    EXPECT_EQ(std::memcmp(&read_gmax, &record.gmax, sizeof read_gmax), 0);
    EXPECT_EQ(read_min.x, 0.0);
    EXPECT_EQ(read_max.z, 12.5);
    surf_free(&record);
    // Runs downwards from one byte less than the full length to 0. Growing the file again would
    // fill it with zeros instead of the lost bytes.
    for (size_t size = good.size(); size-- > 0;) {
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        surf cut {};
        // Even the loss of the last byte is a failure here, as the size still promises that byte.
        // A fresh record each time shows that nothing is left in it.
        ASSERT_EQ(lfb_read_surface(file, &cut, LFB_VERSION, 0, block), 0) << size;
        EXPECT_EQ(cut.point, nullptr) << size;
        EXPECT_EQ(cut.name, nullptr) << size;
    }
    ::close(fd);
}

} // namespace kw_surface_file_test
using namespace kw_surface_file_test;

TEST_F(SurfaceFileTest, TrianglesOwnHeightsAreKeptAndAWordWithoutTheirTagIsPassedOver)
{
    // Three heights a triangle record, the second triangle raised at its
    // first corner (a wall's top).
    const std::vector<double> heights = { 10, 10, 11, 12.75, 10, 12.5 };
    surf* alpha = LfbTestAdd("ALPHA", false);
    // Two triangles take six heights. They are added to the surface in the registry, and 12.75 is
    // higher than any of its points, so the maximum checked below can only come from these
    // heights.
    alpha->face_z = LfbTestArray<double>({ 10, 10, 11, 12.75, 10, 12.5 });
    const std::string good = WriteAll("z.lfb");
    const uint32_t block = Word(good, 12);
    // The header's last word, at byte 216 of 220, is the offset of the heights' block, which
    // starts with a tag and a count.
    const uint32_t at = Word(good, block + 216);
    ASSERT_NE(at, 0u);
    surf_registry_reset();
    ASSERT_EQ(lfb_read_named(Path("z.lfb").c_str(), "ALPHA"), 1);
    const surf* read = surf_find("ALPHA");
    ASSERT_NE(read->face_z, nullptr);
    EXPECT_EQ(std::vector<double>(read->face_z, read->face_z + 6), heights);
    EXPECT_EQ(read->max.z, 12.75);
    EXPECT_EQ(WriteAll("again.lfb"), good);

    // A surface without heights of its own writes the word as 0.
    surf_registry_reset();
    LfbTestAdd("BETA", false);
    const std::string plain = WriteAll("plain.lfb");
    EXPECT_EQ(Word(plain, Word(plain, 12) + 216), 0u);

    // Another writer's word there, without the tag: the surface is read
    // without heights of its own; the tag with a count that is not three a
    // triangle is damage.
    std::string other = good;
    // Spoils the first byte of the tag, so the block is no longer known as heights.
    other[at] = 'X';
    std::string miscounted = good;
    // The count follows the four bytes of the tag. Two triangles need 6, so 5 contradicts the
    // surface, and with the tag intact the read is refused.
    SetWord(miscounted, at + 4, 5);
    surf_registry_reset();
    Put("other.lfb", other);
    ASSERT_EQ(lfb_read_named(Path("other.lfb").c_str(), "ALPHA"), 1);
    EXPECT_EQ(surf_find("ALPHA")->face_z, nullptr);
    surf_registry_reset();
    Put("miscounted.lfb", miscounted);
    EXPECT_EQ(lfb_read_named(Path("miscounted.lfb").c_str(), "ALPHA"), 0);
    EXPECT_EQ(Registry(), "0");
    EXPECT_NE(Printed().find("own heights do not match its triangles"), std::string::npos) << Printed();
}
