/*
 * Reads and writes binary surface files and puts surfaces read by name into the registry. LfbOpen
 * finds the byte order, the version and the list of block offsets; LfbReadBlock then brings a
 * block's header into the current layout, and LfbReadParts follows the offsets in it, calling
 * LfbReadBlock again for nested surfaces. Damage is thrown as LfbBad and ends at LfbReadBlock or
 * the opening functions as a message and a failure result. Writing builds the whole file in one
 * string, fills in offsets as parts are appended, and clears the save marks only after the commit
 * succeeds.
 */
#include "surfaces/engine/lfb.h"

#include "platform/base/AtomicFileWriter.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_prompt.h"
#include "surfaces/engine/tin_face_heights.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <strings.h>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Field offsets of the current 220-byte surface header.
enum LfbField : uint32_t {
    // The values are byte positions in the header. The words for texts, arrays and nested surfaces
    // hold offsets from the start of the file, and 0 there means the part is absent. Changing a
    // value changes the file format for both the reader and the writer.
    LfbName = 0, LfbDesc = 4, LfbLayer = 8, LfbFlags = 12, LfbMin = 16, LfbMax = 40, LfbGmin = 64,
    LfbGmax = 88, LfbNpi = 112, LfbNp = 116, LfbNt = 120, LfbCellsize = 124, LfbCellcntX = 140,
    LfbCellcntY = 144, LfbPoint = 148, LfbSeq = 152, LfbLinex = 156, LfbLine = 160, LfbBmap = 164,
    LfbNbp = 168, LfbBline = 172, LfbNb = 176, LfbBlinex = 180, LfbDer = 184, LfbGrid = 188,
    LfbStat = 192, LfbOption = 196, LfbOwn = 200, LfbOwner = 204, LfbTgrid = 208, LfbNxtprt = 212,
    LfbFaceZ = 216,
};

// The triangles' own corner heights (a surface with walls) lie in a block
// named by the header's last word, which older writers leave 0 and older
// readers never look at: the tag, the count of heights, then the heights.
// A word there without the tag is another writer's and is passed over.
constexpr char kLfbFaceZTag[4] = { 'F', 'Z', '6', '4' };

// These bits describe the surface in memory, not its contents: lfb_write_surface masks them out of
// the stored flags, and LfbClearMarks drops them from the surface after a successful write.
constexpr uint32_t kLfbFlagsNotStored = SURF_CHANGED | SURF_SAVE_MARKS;
constexpr size_t kLfbNameRead = 40;
constexpr size_t kLfbLayerKept = 30;
// Real files nest a level or two; a file that nests deeper is refused
// rather than read with a recursion as deep as the file is long.
constexpr int kLfbDeepest = 64;

// Where each 4-byte word of an older header goes in the current one.
struct LfbWordMove {
    // The source position and the length count 4-byte words, but `to` is a byte offset. The entry
    // { 4, 24, LfbMin } therefore copies bytes 16 to 111 of the old header, four points of 24
    // bytes, to byte 16 of the new one.
    uint32_t from_word;
    uint32_t words;
    uint32_t to;
};
// Header words no entry fills stay 0 in the image and so read as absent. With this table that is
// everything from LfbStat on.
constexpr LfbWordMove kLfbMoves196[] = { { 0, 3, LfbName }, { 4, 24, LfbMin }, { 28, 2, LfbNpi },
    { 30, 6, LfbCellsize }, { 36, 11, LfbPoint }, { 47, 1, LfbFlags } };
// This layout has no words for the node classes or the breaklines, so their counts and offsets
// stay 0 too.
constexpr LfbWordMove kLfbMoves172[] = { { 0, 3, LfbName }, { 3, 24, LfbMin }, { 27, 2, LfbNpi },
    { 29, 6, LfbCellsize }, { 35, 4, LfbPoint }, { 39, 2, LfbDer }, { 41, 1, LfbFlags } };

// A block's failure: the message says what in the file is wrong.
struct LfbBad {
    std::string why;
};

// Bounds-checked access to one file, either held in memory or read through a descriptor, with byte
// swapping where asked. It keeps a reference to the lfb_file, which must outlive it. Offsets and
// sizes are 64-bit, so sums of the file's 32-bit words do not wrap.
class LfbReader {
public:
    explicit LfbReader(const lfb_file& file) : f(file) {}

    // Compares with the room left instead of adding, since offset + size could overflow. In a file
    // of 100 bytes, 20 bytes at offset 90 fail because only 10 are left.
    bool Fits(uint64_t offset, uint64_t size) const { return offset <= f.size && size <= f.size - offset; }
    void Need(uint64_t offset, uint64_t size, const char* what) const
    {
        if (!Fits(offset, size))
            throw LfbBad { std::string(what) + " lies beyond the end of the file" };
    }
    // Copies `size` bytes at `offset`, already checked to fit; a file that
    // has shrunk since its size was taken fails as a part beyond its end.
    void Bytes(void* to, uint64_t offset, uint64_t size, const char* what) const
    {
        if (f.data != nullptr) {
            std::memcpy(to, f.data + offset, size);
            return;
        }
        unsigned char* p = static_cast<unsigned char*>(to);
        while (size > 0) {
            // Asks for at most 1 GiB at a time. A shorter answer is no error: the loop moves on by
            // what it got and asks for the rest.
            const size_t ask = static_cast<size_t>(std::min<uint64_t>(size, 1u << 30));
            const ssize_t got = ::pread(f.fd, p, ask, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 is the end of the file and a negative one a read error; both are
            // reported as a part beyond the end.
            if (got <= 0)
                throw LfbBad { std::string(what) + " lies beyond the end of the file" };
            p += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<uint64_t>(got);
        }
    }
    uint32_t U32(uint64_t offset) const
    {
        Need(offset, 4, "a header word");
        uint32_t v;
        Bytes(&v, offset, 4, "a header word");
        return f.swap ? lfb_swap32(v) : v;
    }
    // Copies `count` values of `width` bytes, swapping each in a swapped file.
    void Values(void* to, uint64_t offset, uint64_t count, unsigned width, const char* what = "a part") const
    {
        Bytes(to, offset, count * width, what);
        if (!f.swap || width == 1)
            return;
        unsigned char* p = static_cast<unsigned char*>(to);
        for (uint64_t i = 0; i < count; ++i, p += width)
            LfbSwapInPlace(p, width);
    }
    static void LfbSwapInPlace(unsigned char* p, unsigned width)
    {
        // Swaps from both ends towards the middle: for 8 bytes the pairs are 0-7, 1-6, 2-5 and
        // 3-4.
        for (unsigned a = 0, b = width - 1; a < b; ++a, --b)
            std::swap(p[a], p[b]);
    }
    // The NUL-terminated text at `offset`, at most `most` bytes.
    std::string Text(uint64_t offset, size_t most) const
    {
        // Checks only that the text starts within the file. A text that runs to the end of the
        // file without a NUL is accepted and ends there, because `room` limits the search.
        Need(offset, 0, "a text");
        const size_t room = static_cast<size_t>(std::min<uint64_t>(most, f.size - offset));
        if (f.data != nullptr) {
            const char* start = reinterpret_cast<const char*>(f.data + offset);
            return std::string(start, strnlen(start, room));
        }
        // From a descriptor the text is read in pieces up to its NUL.
        std::string text;
        char piece[256];
        for (size_t done = 0; done < room;) {
            const size_t ask = std::min(room - done, sizeof piece);
            Bytes(piece, offset + done, ask, "a text");
            // A length below what was asked for means the NUL was found, so the loop ends;
            // otherwise the text goes on in the next piece.
            const size_t len = strnlen(piece, ask);
            text.append(piece, len);
            if (len < ask)
                break;
            done += ask;
        }
        return text;
    }

    const lfb_file& f;
};

// The header image's fields, read in the file's byte order.
struct LfbImage {
    // Starts as zeros, so header words that the file's version lacks read as absent parts or zero
    // counts.
    unsigned char bytes[LFB_HEADER_SIZE] = {};
    bool swap = false;

    uint32_t U32(uint32_t at) const
    {
        // memcpy is used because a double in this layout may start at an offset that is not a
        // multiple of 8, such as LfbCellsize at 124.
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return swap ? lfb_swap32(v) : v;
    }
    double F64(uint32_t at) const
    {
        uint64_t v;
        std::memcpy(&v, bytes + at, 8);
        if (swap)
            v = lfb_swap64(v);
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    lf_point Point(uint32_t at) const { return { F64(at), F64(at + 8), F64(at + 16) }; }
};

// Allocates zeroed memory with calloc, so it is released with free. An empty request still takes
// one element, so a null result can only mean that memory ran out.
template <class T>
T* LfbAlloc(uint64_t count)
{
    T* block = static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T)));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

char* LfbStrdup(const std::string& text)
{
    char* copy = LfbAlloc<char>(text.size() + 1);
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Reads `count` values of T at `offset` into a new array of `allocated`
// (at least `count`) values.
template <class T>
T* LfbPart(const LfbReader& in, uint32_t offset, uint64_t count, const char* what, uint64_t allocated = 0)
{
    // The check comes before the allocation, so a damaged count is refused as lying beyond the
    // file and does not first claim a huge array.
    in.Need(offset, count * sizeof(T), what);
    // When `allocated` is larger than `count`, the elements after the ones read stay zero.
    T* part = LfbAlloc<T>(std::max(count, allocated));
    // A read that comes up short (the file shrank under the reader) throws
    // before the array has an owner: it goes with the failure.
    try {
        // A point is swapped as three separate 8-byte numbers, not as one 24-byte value; types
        // without a branch of their own are read as single bytes.
        if constexpr (std::is_same_v<T, lf_point>)
            in.Values(part, offset, count * 3, 8, what);
        else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, uint32_t>)
            in.Values(part, offset, count, 4, what);
        else
            in.Values(part, offset, count, 1, what);
    } catch (...) {
        std::free(part);
        throw;
    }
    return part;
}

// Reads the `npi` points at `offset` into a new array, widening the
// surface's extents over the first `np` of them a slice at a time while the
// slice is still in cache (the same extents surf_extents finds).
lf_point* LfbPoints(const LfbReader& in, surf* s, uint32_t offset)
{
    in.Need(offset, sizeof(lf_point) * static_cast<uint64_t>(s->npi), "the points");
    lf_point* points = LfbAlloc<lf_point>(s->npi);
    try {
        const double nodata = NODATA_F;
        // Replaces the height taken from the header by the no-data value, which marks that no
        // point has been counted yet. surf_extents_widen is told so for as long as min.z still
        // holds that value.
        s->min.z = nodata;
        constexpr uint32_t kSlice = 8192;
        for (uint32_t at = 0; at < s->npi; at += kSlice) {
            const uint32_t n = std::min(kSlice, s->npi - at);
            in.Values(points + at, offset + sizeof(lf_point) * static_cast<uint64_t>(at), 3ull * n, 8, "the points");
            // Points beyond `np` are read but do not widen the extents. With np 10000 and npi
            // 20000 the three slices widen over 8192, 1808 and 0 points.
            const uint32_t widen = at < s->np ? std::min(n, s->np - at) : 0;
            for (uint32_t i = 0; i < widen; ++i)
                surf_extents_widen(s, points[at + i], s->min.z == nodata);
        }
    } catch (...) {
        std::free(points);
        throw;
    }
    return points;
}

// What surf_extents adds once the point extents are known: the grid's
// heights and the changed mark.
void LfbGridExtents(surf* s)
{
    // Without points there is nothing to recompute, and the extents stored in the header stand.
    if (s->point == nullptr || s->np == 0)
        return;
    surf_grid_extents(s);
}

int LfbReadBlock(const LfbReader& in, surf* s, uint32_t version, uint32_t offset, int depth);

// Reads the triangles' own heights from the block at `at` when it is one.
void LfbFaceHeights(const LfbReader& in, surf* s, uint32_t at)
{
    char tag[sizeof kLfbFaceZTag];
    // A word that leaves no room for the tag and the count is passed over in silence, like one
    // without the tag. Once the tag matches, a wrong count is damage and fails the surface.
    if (!in.Fits(at, sizeof tag + 4))
        return;
    in.Bytes(tag, at, sizeof tag, "the triangles' own heights");
    if (std::memcmp(tag, kLfbFaceZTag, sizeof tag) != 0)
        return;
    const uint64_t count = in.U32(at + uint64_t(sizeof tag));
    // Each triangle has three heights of 8 bytes, so 2 triangles need a count of 6 and 48 bytes.
    if (count != 3ull * s->nt)
        throw LfbBad { "its triangles' own heights do not match its triangles" };
    const uint64_t from = at + uint64_t(sizeof tag) + 4;
    in.Need(from, 8 * count, "the triangles' own heights");
    s->face_z = LfbAlloc<double>(count);
    in.Values(s->face_z, from, count, 8, "the triangles' own heights");
    // The height range read with the points reaches over the faces' too.
    tin_face_heights_extents(s);
}

// Fills `s` from the header image and the parts it points to. Each array is hung on `s` before its
// contents are checked, so when a check throws, LfbReadBlock can release it through surf_free. The
// order matters: counts come before the arrays they size, points before the heights that widen
// their extents, and triangle records before their corner heights.
void LfbReadParts(const LfbReader& in, surf* s, const LfbImage& h, uint32_t version, uint32_t start,
    uint32_t header_size, int depth)
{
    s->flags = h.U32(LfbFlags);
    s->min = h.Point(LfbMin);
    s->max = h.Point(LfbMax);
    s->gmin = h.Point(LfbGmin);
    s->gmax = h.Point(LfbGmax);
    s->npi = h.U32(LfbNpi);
    s->np = h.U32(LfbNp);
    s->nt = h.U32(LfbNt);
    s->cellsize = { h.F64(LfbCellsize), h.F64(LfbCellsize + 8) };
    s->cellcnt = { static_cast<int32_t>(h.U32(LfbCellcntX)), static_cast<int32_t>(h.U32(LfbCellcntY)) };
    s->nbp = h.U32(LfbNbp);
    s->nb = h.U32(LfbNb);

    // The name.
    const uint32_t name_at = h.U32(LfbName);
    std::string name = name_at != 0 ? in.Text(name_at, kLfbNameRead) : ".";
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The name "." stands for the unnamed surface and leaves s->name null, which lfb_read_named
    // later takes to mean surf_root.
    if (name != ".") {
        // surf_name_ok answers null for an acceptable name; another answer refuses the block.
        if (surf_name_ok(name.c_str()) != nullptr)
            throw LfbBad { "the stored name is not a surface name" };
        s->name = LfbStrdup(name);
    }
    if (const uint32_t at = h.U32(LfbDesc))
        s->desc = LfbStrdup(in.Text(at, SIZE_MAX));
    if (const uint32_t at = h.U32(LfbLayer))
        s->layer = LfbStrdup(in.Text(at, kLfbLayerKept));

    // Arrays that run over points or breaklines are looked up only when the counts that size them
    // are not zero. This also keeps np - 1 below from wrapping around.
    const bool points = s->np != 0 && s->npi != 0;
    const bool triangles = s->nt != 0;
    const bool breaklines = s->nb != 0 && s->nbp != 0;
    const uint32_t point_at = points ? h.U32(LfbPoint) : 0;
    // Also catches a surface with np set but npi 0, since point_at is then 0 whatever the header
    // says.
    if (s->np != 0 && point_at == 0)
        throw LfbBad { "the surface counts points but stores none" };
    if (s->np > s->npi)
        throw LfbBad { "the surface uses more points than it stores" };
    if (point_at != 0)
        s->point = LfbPoints(in, s, point_at);
    if (const uint32_t at = points ? h.U32(LfbSeq) : 0)
        s->seq = LfbPart<uint32_t>(in, at, s->npi, "the point order");
    if (const uint32_t at = points ? h.U32(LfbLinex) : 0) {
        s->linex = LfbPart<uint32_t>(in, at, s->np, "the triangle index");
        // The last entry gives the length of the triangle list: an index of 3, 5, 9 means 9
        // entries. As the values never decrease, checking the last one against the limit bounds
        // them all.
        for (uint32_t i = 1; i < s->np; ++i)
            if (s->linex[i] < s->linex[i - 1])
                throw LfbBad { "the triangle index decreases" };
        const uint64_t lines = s->linex[s->np - 1];
        if (lines > 3ull * s->np)
            throw LfbBad { "the triangle index ends beyond three entries per point" };
        if (const uint32_t line_at = h.U32(LfbLine)) {
            s->line = LfbPart<uint32_t>(in, line_at, lines, "the triangle list");
            // Each entry is checked once here, so code that uses the list can index the points
            // with it directly.
            for (uint64_t k = 0; k < lines; ++k)
                if (s->line[k] >= s->np)
                    throw LfbBad { "the triangle list names a point the surface does not have" };
        }
    }
    // One byte for every four points plus one more: 10 points take 3 bytes. It does not depend on
    // `points`, so with np 0 a single byte is read.
    if (const uint32_t at = h.U32(LfbBmap))
        s->bmap = LfbPart<unsigned char>(in, at, s->np / 4 + 1, "the node classes");
    if (const uint32_t at = breaklines ? h.U32(LfbBlinex) : 0) {
        s->blinex = LfbPart<uint32_t>(in, at, s->nb, "the breakline index");
        // An entry equal to nbp is allowed, as it can mark the end of the vertices; a larger one
        // is refused.
        for (uint32_t i = 0; i < s->nb; ++i)
            if (s->blinex[i] > s->nbp)
                throw LfbBad { "the breakline index points past its vertices" };
    }
    if (const uint32_t at = breaklines ? h.U32(LfbBline) : 0) {
        s->bline = LfbPart<uint32_t>(in, at, s->nbp, "the breakline vertices");
        for (uint32_t i = 0; i < s->nbp; ++i)
            if (s->bline[i] >= s->np)
                throw LfbBad { "a breakline names a point the surface does not have" };
    }
    if (const uint32_t at = points ? h.U32(LfbDer) : 0) {
        in.Need(at, 16ull * s->np, "the slopes");
        s->der = LfbAlloc<lf_der>(s->np);
        in.Bytes(s->der, at, 16ull * s->np, "the slopes");
        if (in.f.swap)
            for (uint32_t i = 0; i < s->np; ++i) {
                // A slope record is two 4-byte values followed by four 2-byte ones, so each is
                // swapped on its own; reversing the 16 bytes as a whole would mix the fields up.
                unsigned char* p = reinterpret_cast<unsigned char*>(&s->der[i]);
                LfbReader::LfbSwapInPlace(p, 4);
                LfbReader::LfbSwapInPlace(p + 4, 4);
                for (int k = 8; k < 16; k += 2)
                    LfbReader::LfbSwapInPlace(p + k, 2);
            }
    }
    if (const uint32_t at = h.U32(LfbGrid)) {
        if (s->cellcnt.x < 0 || s->cellcnt.y < 0)
            throw LfbBad { "the grid has a negative cell count" };
        // Nodes outnumber cells by one each way: 3 by 2 cells have 4 * 3 = 12 nodes. The 1ull
        // makes the product 64-bit.
        const uint64_t nodes = (s->cellcnt.x + 1ull) * (s->cellcnt.y + 1ull);
        // Two cell counts near the int32 limit give about 2^62 nodes, whose size in bytes would
        // wrap in 64 bits. Comparing the node count with a quarter of the file size comes first,
        // so the size worked out in LfbPart cannot overflow.
        if (nodes > in.f.size / 4)
            throw LfbBad { "the grid lies beyond the end of the file" };
        s->grid = LfbPart<float>(in, at, nodes, "the grid");
    }
    // The file holds 12 floats, 48 bytes, but the array is made as large as lf_stat; fields past
    // those floats stay zero.
    if (const uint32_t at = h.U32(LfbStat))
        s->stat = reinterpret_cast<lf_stat*>(LfbPart<float>(in, at, 12, "the statistics", sizeof(lf_stat) / 4));
    if (const uint32_t at = triangles ? h.U32(LfbOwn) : 0) {
        in.Need(at, 12ull * s->nt, "the triangle records");
        s->own = LfbAlloc<lf_own>(s->nt);
        in.Bytes(s->own, at, 12ull * s->nt, "the triangle records");
        if (in.f.swap)
            for (uint32_t i = 0; i < s->nt; ++i) {
                s->own[i].tri = static_cast<int32_t>(lfb_swap32(static_cast<uint32_t>(s->own[i].tri)));
                s->own[i].flag = lfb_swap32(s->own[i].flag);
            }
    }
    // The corner heights belong to the triangle records, so without these the word is not looked
    // at.
    if (const uint32_t at = s->own != nullptr ? h.U32(LfbFaceZ) : 0)
        LfbFaceHeights(in, s, at);
    if (h.U32(LfbOption) != 0)
        cad_printf("WARNING: Option Data not supported\n");
    if (h.U32(LfbOwner) != 0)
        cad_printf("WARNING: Owner Data not supported\n");

    // Nested blocks lie after their parent's header, so every nesting moves
    // forward in the file and a block cannot reach itself.
    const uint64_t header_end = static_cast<uint64_t>(start) + header_size;
    if (const uint32_t at = h.U32(LfbTgrid)) {
        surf nested {};
        // The triangle grid can be done without: if it is damaged, its own block has printed the
        // reason and the surface is still read. A broken next part, below, fails the whole surface
        // instead.
        if (at < header_end || LfbReadBlock(in, &nested, version, at, depth + 1) == 0) {
            surf_free(&nested);
            cad_printf("The triangle grid of a stored surface cannot be read; the surface is read without it.\n");
        } else {
            s->tgrid = LfbAlloc<surf>(1);
            *s->tgrid = nested;
        }
    }
    if (const uint32_t at = h.U32(LfbNxtprt)) {
        if (at < header_end)
            throw LfbBad { "a nested surface points into its own header" };
        surf nested {};
        if (LfbReadBlock(in, &nested, version, at, depth + 1) == 0) {
            surf_free(&nested);
            throw LfbBad { "its next part cannot be read" };
        }
        // The copy is shallow: the arrays now belong to the record under s->nxtprt, and the local
        // `nested` must not be freed after this.
        s->nxtprt = LfbAlloc<surf>(1);
        *s->nxtprt = nested;
    }
    s->next = nullptr;
    // Runs last because it needs both the extents found from the points and the grid itself.
    LfbGridExtents(s);
}

// Reads one block and whatever nests in it, returning 1, or 0 after printing the reason. Failures
// do not leave this function as exceptions of the two kinds it catches. On failure the record has
// been freed and zeroed, so a caller has nothing left to release.
int LfbReadBlock(const LfbReader& in, surf* s, uint32_t version, uint32_t offset, int depth)
{
    // The clearing comes before anything can throw, so surf_free in the handlers sees null for
    // each part not yet read.
    std::memset(s, 0, sizeof(surf));
    try {
        // The outermost block has depth 0, so depth 64 is still read and 65 is refused.
        if (depth > kLfbDeepest)
            throw LfbBad { "its surfaces nest too deep" };
        LfbImage h;
        h.swap = in.f.swap;
        uint32_t header_size = LFB_HEADER_SIZE;
        if (version == LFB_VERSION) {
            in.Need(offset, 4, "a surface header");
            in.Bytes(h.bytes, offset, 4, "a surface header");
            const uint32_t name_at = h.U32(LfbName);
            uint64_t rest = LFB_HEADER_SIZE - 4;
            // A header may be shorter than the current size, and the name, which the writer puts
            // right behind it, shows where it ends. For a block at 100 with its name at 316, rest
            // is the smaller of 216 and 212, the header counts as 216 bytes, and LfbFaceZ stays 0.
            // Without this limit the first letters of the name would be taken for an offset.
            if (name_at != 0)
                rest = name_at > offset + 4ull ? std::min<uint64_t>(rest, name_at - (offset + 4ull)) : 0;
            in.Need(offset + 4ull, rest, "a surface header");
            in.Bytes(h.bytes + 4, offset + 4ull, rest, "a surface header");
            header_size = static_cast<uint32_t>(4 + rest);
        } else {
            const bool wide = version == LFB_VERSION_196;
            header_size = wide ? 196 : 172;
            in.Need(offset, header_size, "a surface header");
            unsigned char old[196];
            in.Bytes(old, offset, header_size, "a surface header");
            // The words are moved as raw bytes; swapping happens later, when LfbImage reads a
            // field, so one table serves both byte orders.
            for (const LfbWordMove& move : wide ? std::span<const LfbWordMove>(kLfbMoves196) : std::span<const LfbWordMove>(kLfbMoves172))
                std::memcpy(h.bytes + move.to, old + 4 * move.from_word, 4 * move.words);
        }
        LfbReadParts(in, s, h, version, offset, header_size, depth);
        return 1;
    } catch (const LfbBad& bad) {
        surf_free(s);
        std::memset(s, 0, sizeof(surf));
        cad_printf("A surface in this file is damaged: %s.\n", bad.why.c_str());
    } catch (const std::bad_alloc&) {
        surf_free(s);
        std::memset(s, 0, sizeof(surf));
        lf_no_memory();
    }
    return 0;
}

// An open surface file: a regular file is read where each part lies; any
// other stream is read whole into `bytes`.
struct LfbSource {
    // Owns the descriptor and closes it when destroyed. Copying is disabled because two copies
    // would close the same descriptor.
    std::string bytes;
    int fd = -1;
    size_t size = 0;

    LfbSource() = default;
    LfbSource(const LfbSource&) = delete;
    LfbSource& operator=(const LfbSource&) = delete;
    ~LfbSource()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens the file, trying "<path without extension>.lfb" when the path
// itself cannot be opened.
bool LfbLoad(const char* path, LfbSource& source)
{
    std::string& bytes = source.bytes;
    auto load = [&bytes, &source](const std::string& name) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat info {};
        // For a regular file only the size is taken now, and the descriptor stays open for
        // LfbReader to read from. Pipes and the like cannot be read at an offset, so they are
        // opened again as a stream and read to the end.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            source.fd = fd;
            source.size = static_cast<size_t>(info.st_size);
            return true;
        }
        ::close(fd);
        FILE* in = std::fopen(name.c_str(), "rb");
        if (in == nullptr)
            return false;
        bytes.clear();
        char chunk[1 << 16];
        bool ok = true;
        if (std::fseek(in, 0, SEEK_END) == 0) {
            const long size = std::ftell(in);
            std::rewind(in);
            if (size > 0) {
                bytes.resize(static_cast<size_t>(size));
                // The second resize cuts the buffer to what fread delivered, in case the file is
                // shorter than its size said.
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
            }
        }
        // A file that grows while read, or a stream without a size, is read on.
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            bytes.append(chunk, got);
        ok = std::ferror(in) == 0;
        std::fclose(in);
        source.size = bytes.size();
        return ok;
    };
    const std::string given = path != nullptr ? path : "";
    if (!given.empty() && load(given))
        return true;
    std::string retry = given;
    // A dot counts as the start of an extension only after the last slash: site.old becomes
    // site.lfb, while data.v2/site becomes data.v2/site.lfb.
    const size_t dot = retry.rfind('.');
    const size_t slash = retry.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        retry.resize(dot);
    retry += ".lfb";
    if (!given.empty() && load(retry))
        return true;
    cad_printf(lf_msg(405), given.c_str());
    return false;
}

// The opened file: its bytes, version and block offsets.
struct LfbDirectory {
    // `file` refers to the bytes or the descriptor held in `source`, so it is usable only while
    // this object lives.
    LfbSource source;
    lfb_file file;
    uint32_t version = 0;
    std::vector<uint32_t> offsets;
};

bool LfbOpen(const char* path, LfbDirectory& dir)
{
    if (!LfbLoad(path, dir.source))
        return false;
    dir.file.fd = dir.source.fd;
    // Null data is what makes LfbReader use the descriptor.
    dir.file.data = dir.source.fd >= 0 ? nullptr : reinterpret_cast<const unsigned char*>(dir.source.bytes.data());
    dir.file.size = dir.source.size;
    const LfbReader in(dir.file);
    if (!in.Fits(0, 4)) {
        cad_printf(lf_msg(338));
        return false;
    }
    unsigned char first[4];
    try {
        in.Bytes(first, 0, 4, "the header word");
    } catch (const LfbBad&) {
        cad_printf(lf_msg(338));
        return false;
    }
    // The byte order is read from the first word's own bytes, because the version can be compared
    // only after the word has been put in this machine's order.
    dir.file.swap = first[0] == 0x0A && first[2] == 0x0B;
    uint64_t at = 4;
    uint32_t word = 0;
    std::memcpy(&word, first, 4);
    if (dir.file.swap)
        word = lfb_swap32(word);
    // The flag bit announces 64 extra bytes between the version word and the count. They are
    // skipped, so the count is read at 68 instead of 4, and the bit is removed so that the version
    // compares equal.
    if (word & LFB_EXTRA_BLOCK) {
        word &= ~LFB_EXTRA_BLOCK;
        at += 64;
    }
    if (word != LFB_VERSION && word != LFB_VERSION_196 && word != LFB_VERSION_172) {
        cad_printf(lf_msg(338));
        return false;
    }
    dir.version = word;
    if (!in.Fits(at, 4)) {
        cad_printf("The surface file ends before its surface count.\n");
        return false;
    }
    uint32_t count = 0;
    try {
        count = in.U32(at);
    } catch (const LfbBad&) {
        cad_printf("The surface file ends before its surface count.\n");
        return false;
    }
    at += 4;
    // Checked before the vector is sized, so a damaged count cannot ask for up to 16 GB of
    // offsets.
    if (!in.Fits(at, 4ull * count)) {
        cad_printf("The surface file counts %u surfaces but is too short to hold them.\n", count);
        return false;
    }
    try {
        dir.offsets.resize(count);
        in.Values(dir.offsets.data(), at, count, 4, "the surface list");
    } catch (const std::bad_alloc&) {
        lf_no_memory();
        return false;
    } catch (const LfbBad&) {
        cad_printf("The surface file counts %u surfaces but is too short to hold them.\n", count);
        return false;
    }
    return true;
}

// The stored name of the block at `offset`; false when it is not in the file.
bool LfbStoredName(const LfbReader& in, uint32_t offset, std::string& name)
try {
    if (!in.Fits(offset, 4))
        return false;
    // The first header word is the name's offset in all three layouts, so the name can be fetched
    // without knowing the version.
    const uint32_t at = in.U32(offset);
    if (at == 0) {
        name = ".";
        return true;
    }
    if (!in.Fits(at, 1))
        return false;
    // The name is returned as stored, not in upper case as LfbReadParts makes it, so callers have
    // to compare it without regard to case.
    name = in.Text(at, kLfbNameRead);
    return true;
} catch (const LfbBad&) {
    return false;
}

void LfbPut(std::string& file, const void* bytes, size_t size)
{
    file.append(static_cast<const char*>(bytes), size);
}

// Overwrites a word that already exists in the string. It takes an index and not a pointer because
// appending may move the string's memory.
void LfbSet(std::string& file, size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); }

// Appends `size` bytes of `part` when present and records their offset.
void LfbPutPart(std::string& file, size_t header, uint32_t field, const void* part, size_t size)
{
    // Leaves the header word 0, which the reader takes as an absent part.
    if (part == nullptr || size == 0)
        return;
    // The size before appending is the position where the part will start, so the offset has to be
    // set first.
    LfbSet(file, header + field, static_cast<uint32_t>(file.size()));
    LfbPut(file, part, size);
}

void LfbPutText(std::string& file, size_t header, uint32_t field, const char* text)
{
    if (text != nullptr)
        LfbPutPart(file, header, field, text, std::strlen(text) + 1);
}

void LfbClearMarks(surf* s)
{
    // Follows the next parts in a loop and goes into triangle grids by recursion, reaching the
    // same nested records that lfb_write_surface stores.
    for (; s != nullptr; s = s->nxtprt) {
        s->flags &= ~kLfbFlagsNotStored;
        if (s->tgrid != nullptr)
            LfbClearMarks(s->tgrid);
    }
}

} // namespace

uint16_t lfb_swap16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }
uint32_t lfb_swap32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t lfb_swap64(uint64_t value) { return __builtin_bswap64(value); }

cad_resbuf* rb_find(cad_resbuf* head, int type)
{
    for (cad_resbuf* node = head; node != nullptr; node = node->next)
        if (node->restype == type)
            return node;
    return nullptr;
}

// Appends one surface and its nested ones to `file`, in this machine's byte order. The offsets
// count from the start of the string, so it must hold the file from its first byte. They are cut
// to 32 bits here; lfb_write checks afterwards that the total size fits.
void lfb_write_surface(std::string& file, surf* s, const char* stored)
{
    const size_t header = file.size();
    // Refreshes the extents in the surface itself, so it must run before they are copied into the
    // header.
    surf_extents(s);
    file.append(LFB_HEADER_SIZE, '\0');
    const uint32_t flags = s->flags & ~kLfbFlagsNotStored;
    std::memcpy(&file[header + LfbFlags], &flags, 4);
    // The four points lie back to back in the header, 96 bytes from LfbMin up to LfbNpi, so one
    // copy stores them.
    const lf_point extents[] = { s->min, s->max, s->gmin, s->gmax };
    std::memcpy(&file[header + LfbMin], extents, sizeof extents);
    const uint32_t counts[] = { s->npi, s->np, s->nt };
    std::memcpy(&file[header + LfbNpi], counts, sizeof counts);
    std::memcpy(&file[header + LfbCellsize], &s->cellsize, 16);
    std::memcpy(&file[header + LfbCellcntX], &s->cellcnt, 8);
    LfbSet(file, header + LfbNbp, s->nbp);
    LfbSet(file, header + LfbNb, s->nb);

    // A given `stored` name replaces the surface's own in this block only; nested surfaces are
    // written with null and keep theirs.
    const char* name = stored != nullptr ? stored : s->name;
    // The name must stay the first part behind the header, since the reader takes its offset as
    // the header's end. An unnamed surface gets "." so that this word is never 0.
    LfbPutText(file, header, LfbName, name != nullptr ? name : ".");
    LfbPutText(file, header, LfbDesc, s->desc);
    LfbPutText(file, header, LfbLayer, s->layer);
    LfbPutPart(file, header, LfbPoint, s->point, 24ull * s->npi);
    LfbPutPart(file, header, LfbSeq, s->seq, 4ull * s->npi);
    LfbPutPart(file, header, LfbLinex, s->linex, 4ull * s->np);
    // The length of the list is known only from the last index entry, so without the index no list
    // is written.
    if (s->linex != nullptr && s->np > 0)
        LfbPutPart(file, header, LfbLine, s->line, 4ull * s->linex[s->np - 1]);
    LfbPutPart(file, header, LfbBmap, s->bmap, s->np / 4 + 1);
    LfbPutPart(file, header, LfbBlinex, s->blinex, 4ull * s->nb);
    LfbPutPart(file, header, LfbBline, s->bline, 4ull * s->nbp);
    LfbPutPart(file, header, LfbDer, s->der, 16ull * s->np);
    LfbPutPart(file, header, LfbGrid, s->grid, 4 * surf_grid_nodes(s));
    LfbPutPart(file, header, LfbStat, s->stat, 48);
    LfbPutPart(file, header, LfbOwn, s->own, 12ull * s->nt);
    if (s->face_z != nullptr && s->own != nullptr && s->nt > 0) {
        LfbSet(file, header + LfbFaceZ, static_cast<uint32_t>(file.size()));
        LfbPut(file, kLfbFaceZTag, sizeof kLfbFaceZTag);
        const uint32_t count = 3 * s->nt;
        LfbPut(file, &count, 4);
        LfbPut(file, s->face_z, 8ull * count);
    }
    if (s->tgrid != nullptr) {
        // The nested block starts at the current end of the string, behind this header, as the
        // reader's forward-only rule demands.
        LfbSet(file, header + LfbTgrid, static_cast<uint32_t>(file.size()));
        lfb_write_surface(file, s->tgrid, nullptr);
    }
    if (s->nxtprt != nullptr) {
        LfbSet(file, header + LfbNxtprt, static_cast<uint32_t>(file.size()));
        lfb_write_surface(file, s->nxtprt, nullptr);
    }
}

int lfb_read_surface(const lfb_file& file, surf* record, uint32_t version, int swap, uint32_t offset)
{
    lfb_file view = file;
    // The caller's `swap` is set on a copy, so the lfb_file passed in stays unchanged.
    view.swap = swap != 0;
    const LfbReader in(view);
    return LfbReadBlock(in, record, version, offset, 0);
}

// Writes one surface, or with a name starting with "*" the whole registry or its marked surfaces.
// Returns 0 when the file is in place, 404 without a file name, 406 for an unknown surface, 408
// when the data is too large or writing fails, 255 for a bad stored name, or GetFileName's own
// nonzero answer.
int lfb_write(const char* name, const char* path, int marked_only, const char* stored)
{
    std::vector<surf*> chosen;
    if (name != nullptr && name[0] == '*') {
        // The walk begins at surf_root, so the unnamed surface is included. If no surface is
        // marked, the list stays empty and a file with a count of 0 is written.
        for (surf* s = &surf_root; s != nullptr; s = s->next)
            if (!marked_only || (s->flags & SURF_SAVE_MARKS) != 0)
                chosen.push_back(s);
    } else {
        std::string wanted = name != nullptr && name[0] != '\0' ? name : ".";
        for (char& c : wanted)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        surf* s = surf_find(wanted.c_str());
        if (s == nullptr) {
            cad_printf(lf_msg(406), wanted.c_str());
            return 406;
        }
        chosen.push_back(s);
    }
    // A name the reader would refuse is never written.
    std::string stored_name;
    if (stored != nullptr && stored[0] != '\0') {
        stored_name = stored;
        for (char& c : stored_name)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (stored_name != "." && surf_name_ok(stored_name.c_str()) != nullptr)
            return 255;
    }
    char file_name[256] = "";
    if (path != nullptr)
        std::snprintf(file_name, sizeof file_name, "%s", path);
    else if (const int answer = GetFileName(file_name, "lfb", lf_msg(656), 1); answer != 0)
        return answer;
    if (file_name[0] == '\0') {
        cad_printf(lf_msg(404));
        return 404;
    }
    std::string bytes;
    const uint32_t count = static_cast<uint32_t>(chosen.size());
    // Room for the version, the count and one offset per surface: with 3 surfaces that is 20
    // bytes, and the first block starts at 20.
    bytes.resize(8 + 4ull * count);
    LfbSet(bytes, 0, LFB_VERSION);
    LfbSet(bytes, 4, count);
    for (uint32_t i = 0; i < count; ++i) {
        LfbSet(bytes, 8 + 4ull * i, static_cast<uint32_t>(bytes.size()));
        lfb_write_surface(bytes, chosen[i], stored_name.empty() ? nullptr : stored_name.c_str());
        // Each offset recorded so far is at most the current size, so a total that fits 32 bits
        // proves that none of them was cut.
        if (bytes.size() > UINT32_MAX) {
            cad_printf("The surfaces are too large for one surface file.\n");
            return 408;
        }
    }
    AtomicFileWriter writer;
    // The steps stop at the first failure, and the save marks are then still set, so a later
    // marked-only write picks the same surfaces again.
    if (!writer.Open(CString(file_name)) || !writer.Append(bytes) || !writer.Commit()) {
        cad_printf(lf_msg(408), file_name);
        return 408;
    }
    // Marks are cleared once the file is safely in place, not before.
    for (surf* s : chosen)
        LfbClearMarks(s);
    return 0;
}

// Lists the stored names in file order; the caller releases the list with lfb_list_free. A block
// whose name cannot be read is reported and skipped. Null comes back both for a file that cannot
// be opened and for one with no names to list, and running out of memory returns the names
// gathered so far.
cad_resbuf* lfb_list(const char* path)
{
    LfbDirectory dir;
    if (!LfbOpen(path, dir))
        return nullptr;
    const LfbReader in(dir.file);
    cad_resbuf* head = nullptr;
    // `tail` points at the link to fill next, first `head` and then the last node's `next`, so the
    // first node needs no special case.
    cad_resbuf** tail = &head;
    for (uint32_t offset : dir.offsets) {
        std::string name;
        if (!LfbStoredName(in, offset, name)) {
            cad_printf("A surface in this file is damaged: its name lies beyond the end of the file.\n");
            continue;
        }
        cad_resbuf* node = static_cast<cad_resbuf*>(std::calloc(1, sizeof(cad_resbuf)));
        char* text = node != nullptr ? static_cast<char*>(std::malloc(name.size() + 1)) : nullptr;
        if (text == nullptr) {
            std::free(node);
            lf_no_memory();
            break;
        }
        std::memcpy(text, name.c_str(), name.size() + 1);
        node->restype = RTSTR;
        node->resval.rstring = text;
        *tail = node;
        tail = &node->next;
    }
    return head;
}

void lfb_list_free(cad_resbuf* list)
{
    while (list != nullptr) {
        // The link is read before the node is freed, as it is gone afterwards.
        cad_resbuf* next = list->next;
        if (list->restype == RTSTR)
            std::free(list->resval.rstring);
        std::free(list);
        list = next;
    }
}

// Loads the first surface whose stored name matches and puts it in the registry, replacing one of
// the same name. Returns 1 on success and 0 when the file cannot be opened, no name matches or the
// matching block is damaged; later blocks are not tried after a damaged match.
int lfb_read_named(const char* path, const char* name)
{
    LfbDirectory dir;
    if (!LfbOpen(path, dir))
        return 0;
    const LfbReader in(dir.file);
    const std::string wanted = name != nullptr ? name : "";
    for (uint32_t offset : dir.offsets) {
        std::string stored;
        if (!LfbStoredName(in, offset, stored) || strcasecmp(stored.c_str(), wanted.c_str()) != 0)
            continue;
        surf record {};
        if (lfb_read_surface(dir.file, &record, dir.version, dir.file.swap, offset) == 0)
            return 0;
        // From here on the surface counts only the points it uses; any stored beyond np stay in
        // the array but are no longer counted.
        record.npi = record.np;
        record.next = nullptr;
        surf* existing = record.name != nullptr ? surf_find(record.name) : &surf_root;
        if (existing != nullptr) {
            // The record is replaced in place and its list link put back, because the copied
            // record's `next` is null and would cut off the surfaces behind it.
            surf* link = existing->next;
            surf_free(existing);
            *existing = record;
            existing->next = link;
            return 1;
        }
        // Names are upper case, so the registry's name order is byte order.
        const std::string name = record.name;
        // Reached only when surf_find was asked and found nothing, which requires a name, so
        // record.name is not null here. If the insertion fails, the record still belongs to this
        // function and is released.
        if (surf_insert(&record, name.c_str()) == nullptr) {
            surf_free(&record);
            return 0;
        }
        return 1;
    }
    return 0;
}
