/*
 * Decodes figure headers and their entries byte by byte. The check works on a file handle of its
 * own, while open, read and close share g_fig. Both readers step over a deleted figure by reading
 * past its entries, because the next header is found only by the entry count of the one before.
 * Reading tests neither figure types nor entry kinds, so a caller that depends on them runs the
 * check first.
 */
#include "records/LegacyFigFile.h"

#include "platform/base/CString.h"
#include "platform/base/PathUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

std::FILE* g_fig = nullptr;

// Built from single bytes, so neither the host's byte order nor the alignment of p matters. The
// casts come before the shifts, as a byte of 128 or more shifted by 24 would overflow an int.
uint32_t GetU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t GetU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
int32_t GetI32(const unsigned char* p)
{
    return static_cast<int32_t>(GetU32(p));
}

// The decoded form, not the disk layout: the compiler may pad it, and code has one byte more than
// on disk. It must not be read from the file directly.
struct Header {
    int16_t number;
    int16_t sequence;
    char description[36];
    unsigned char reserved[8];
    char code[10];
    uint32_t flags;
};

// 1 with a header, 0 at a clean end of file, -1 on a short record.
int ReadHeader(std::FILE* file, Header& header)
{
    unsigned char bytes[legacy_fig_header_size];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    if (got == 0)
        return 0;
    if (got != sizeof bytes)
        return -1;
    header.number = static_cast<int16_t>(GetU16(bytes));
    header.sequence = static_cast<int16_t>(GetU16(bytes + 2));
    // The name field is a NUL-terminated text of 36 bytes: 35 characters at most.
    std::memcpy(header.description, bytes + 4, sizeof header.description - 1);
    header.description[sizeof header.description - 1] = '\0';
    std::memcpy(header.reserved, bytes + 40, 8);
    // All nine bytes are taken and the tenth ends the text, so a code that fills its field is not
    // cut.
    std::memcpy(header.code, bytes + 48, 9);
    header.code[9] = '\0';
    header.flags = GetU32(bytes + 57);
    return 1;
}

// The upper 16 bits, so the count is between 0 and 65535 and never negative. Flags 0x0003020A give
// 3 entries, type 5, finished set and deleted clear.
int EntryCount(uint32_t flags)
{
    return static_cast<int>(flags >> 16);
}
int FigureType(uint32_t flags)
{
    return static_cast<int>((flags >> 1) & 0xFF);
}

// Reads the entries instead of seeking, because a seek beyond the end of a file can succeed and
// would hide a truncated figure.
bool SkipEntries(std::FILE* file, int count)
{
    unsigned char entry[legacy_fig_entry_size];
    for (int i = 0; i < count; ++i)
        if (std::fread(entry, 1, sizeof entry, file) != sizeof entry)
            return false;
    return true;
}

// The buffer must hold 33 bytes. A stored 5120 gives "5", -1536 gives "-1", and 0 gives "0", not
// an empty text.
void IdText(int32_t stored, char* out)
{
    std::snprintf(out, 33, "%ld", static_cast<long>(stored / 1024));
}

// True when `bytes` more bytes follow the file's position.
bool FileHolds(std::FILE* file, uint64_t bytes)
{
    struct stat st { };
    const long position = std::ftell(file);
    if (position < 0 || ::fstat(::fileno(file), &st) != 0)
        return false;
    // The sizes are compared first, since the unsigned subtraction would wrap to a huge number if
    // the position lay beyond the end.
    return static_cast<uint64_t>(st.st_size) >= static_cast<uint64_t>(position)
        && static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(position) >= bytes;
}

std::FILE* OpenForReading(const char* path)
{
    if (path == nullptr || *path == '\0')
        return nullptr;
    return std::fopen(OsPath(CString(path)).c_str(), "rb");
}

} // namespace

bool legacy_fig_check(const char* path)
{
    std::FILE* file = OpenForReading(path);
    if (file == nullptr)
        return false;
    bool passes = true;
    Header header {};
    for (;;) {
        const int read = ReadHeader(file, header);
        if (read == 0)
            break;
        if (read < 0) {
            passes = false;
            break;
        }
        const int count = EntryCount(header.flags);
        // A deleted figure may have any type and any entries, but they must all be there, or the
        // next header would be read from the wrong place.
        if ((header.flags & 1u) != 0) {
            if (!SkipEntries(file, count)) {
                passes = false;
                break;
            }
            continue;
        }
        const int type = FigureType(header.flags);
        if (type != 0 && type != 5) {
            passes = false;
            break;
        }
        unsigned char entry[legacy_fig_entry_size];
        for (int i = 0; i < count && passes; ++i) {
            if (std::fread(entry, 1, sizeof entry, file) != sizeof entry) {
                passes = false;
                break;
            }
            // The mask drops the two top bits, so a major arc by centre, 0x8001, still counts as
            // kind 1.
            const int kind = GetU16(entry) & 0x3FFF;
            const int32_t middle = GetI32(entry + 18);
            const bool zeros = GetI32(entry + 14) == 0 && GetI32(entry + 22) == 0;
            if (kind == 0)
                passes = zeros && middle == 0;
            else if (kind == 1 || kind == 2)
                passes = zeros && middle != 0;
            else
                passes = false;
        }
        if (!passes)
            break;
    }
    std::fclose(file);
    return passes;
}

bool legacy_fig_open(const char* path)
{
    // The file open before is closed even when the new one then fails to open, so a failure leaves
    // no file open.
    legacy_fig_close();
    g_fig = OpenForReading(path);
    return g_fig != nullptr;
}

// The record is written only after all entries are read, so a false return leaves it untouched.
// False does not tell the end of the file from a damaged one.
bool legacy_fig_read(cogo_figure_rec* record)
{
    if (g_fig == nullptr || record == nullptr)
        return false;
    Header header {};
    for (;;) {
        if (ReadHeader(g_fig, header) != 1)
            return false;
        if ((header.flags & 1u) == 0)
            break;
        if (!SkipEntries(g_fig, EntryCount(header.flags)))
            return false;
    }
    const int count = EntryCount(header.flags);
    // A damaged count is never allocated for: entries the rest of the file
    // cannot hold end the reading as their short read would.
    if (!FileHolds(g_fig, static_cast<uint64_t>(count) * legacy_fig_entry_size))
        return false;
    cogo_figure_element_rec* entries = nullptr;
    if (count > 0) {
        // Zeroed memory leaves the slots that are not filled below as empty texts, such as the
        // middle point of a straight segment. A figure without entries keeps a null pointer.
        entries = static_cast<cogo_figure_element_rec*>(
            std::calloc(static_cast<size_t>(count), sizeof(cogo_figure_element_rec)));
        if (entries == nullptr)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        unsigned char bytes[legacy_fig_entry_size];
        if (std::fread(bytes, 1, sizeof bytes, g_fig) != sizeof bytes) {
            std::free(entries);
            return false;
        }
        cogo_figure_element_rec& entry = entries[i];
        const uint16_t word = GetU16(bytes);
        const int kind = word & 0x3FFF;
        entry.type = static_cast<int16_t>(kind);
        entry.flags = (word & 0x8000u) != 0 ? cogo_element_flag_long_way : 0u;
        IdText(GetI32(bytes + 10), entry.point_id[cogo_slot_start]);
        if (kind == 1 || kind == 2)
            IdText(GetI32(bytes + 18), entry.point_id[cogo_slot_third]);
        IdText(GetI32(bytes + 26), entry.point_id[cogo_slot_end]);
    }
    // Any element array the record still points to is forgotten here, not freed, so the caller
    // frees it before passing the record again.
    std::memset(record, 0, sizeof *record);
    record->number = header.number;
    record->second_value = header.sequence;
    std::snprintf(record->name, sizeof record->name, "%s", header.description);
    std::memcpy(&record->start_station, header.reserved, sizeof record->start_station);
    std::snprintf(record->feature_code, sizeof record->feature_code, "%s", header.code);
    uint32_t finished = (header.flags >> 9) & 1u;
    if ((header.flags & 0xFC00u) != 0)
        finished = 0;
    // The flags are put together anew, so the deleted bit and bits 10 to 15 are 0 in the record
    // whatever the file held.
    record->flags = (static_cast<uint32_t>(FigureType(header.flags)) << 1) | (finished << 9)
        | (static_cast<uint32_t>(count) << 16);
    record->elements = entries;
    return true;
}

void legacy_fig_close()
{
    if (g_fig != nullptr)
        std::fclose(g_fig);
    // Cleared so that a second close, or the one at the start of an open, does nothing.
    g_fig = nullptr;
}
