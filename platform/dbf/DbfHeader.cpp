/*
 * Turns the bytes at the start of a DBF table into a DbfHeaderInfo and back, with numbers stored
 * low byte first. Parsing decodes the main header, then walks the descriptors while a running
 * offset, starting at 1 behind the deletion flag, gives each field its place in the record. Flaws
 * that leave fields usable are collected and the walk goes on where it can. Formatting first works
 * out offsets and lengths from the fields, because the main header that precedes the descriptors
 * carries the lengths.
 */
#include "platform/dbf/DbfHeader.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the low 16 bits only: 300 goes out as 0x2C 0x01, and 65536 would go out as 0.
// DbfTable::create therefore refuses longer records after formatting.
void PutU16(std::string& s, size_t at, unsigned value)
{
    s[at] = static_cast<char>(value & 0xFF);
    s[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& s, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

unsigned GetU16(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

uint32_t GetU32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8)
        | (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsVisualFoxPro(unsigned char version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

// Field names as other programs write them: letters, digits and '_'.
bool IsSoundName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_') || u >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void DbfHeaderProblems::add(const std::string& what)
{
    // A single note is enough for DbfTable::open to make the table read-only.
    damaged = true;
    if (!text.empty())
        text += "; ";
    text += what;
}

bool IsKnownDbfFieldType(char type)
{
    return type == 'C' || type == 'N' || type == 'F' || type == 'L' || type == 'D';
}

bool ParseDbfHeader(
    const unsigned char* bytes, size_t available, DbfHeaderInfo& out, DbfHeaderProblems& problems)
{
    out = DbfHeaderInfo();
    if (available < static_cast<size_t>(kDbfMainHeaderLen))
        return false;
    out.version = bytes[0];
    out.year = 1900 + bytes[1];
    out.month = bytes[2];
    out.day = bytes[3];
    out.recCount = GetU32(bytes + 4);
    out.headerLen = static_cast<int>(GetU16(bytes + 8));
    out.recordLen = static_cast<int>(GetU16(bytes + 10));
    out.tableFlags = bytes[28];
    out.codePage = bytes[29];
    out.mark = GetU32(bytes + 16);
    // A header must hold at least one field descriptor and its terminator; a
    // record at least the deletion flag and one byte.
    if (out.headerLen < kDbfMainHeaderLen + kDbfFieldDescLen + 1 || out.recordLen < 2)
        return false;

    // Example for Visual FoxPro: a 328-byte header less 263 leaves 65, which is the main header,
    // one descriptor and the terminator.
    int descEnd = out.headerLen;
    if (IsVisualFoxPro(out.version))
        descEnd -= 263; // the backlink area after the terminator
    if (static_cast<size_t>(descEnd) > available) {
        char text[160];
        std::snprintf(text, sizeof text, "the header is %d bytes long but the file holds only %zu",
            out.headerLen, available);
        problems.add(text);
        descEnd = static_cast<int>(available);
    }
    int offset = 1;
    // One byte is enough to enter the loop, since the terminator may be the last byte before
    // descEnd; a descriptor needs all 32 and is checked for them below.
    for (int at = kDbfMainHeaderLen; at + 1 <= descEnd; at += kDbfFieldDescLen) {
        if (bytes[at] == 0x0D)
            break;
        if (at + kDbfFieldDescLen > descEnd) {
            problems.add("a field descriptor runs past the end of the header");
            break;
        }
        const unsigned char* d = bytes + at;
        DbfFieldDesc field;
        size_t nameLen = 0;
        while (nameLen < 11 && d[nameLen] != 0)
            ++nameLen;
        field.name.assign(reinterpret_cast<const char*>(d), nameLen);
        for (char& c : field.name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        field.type = static_cast<char>(std::toupper(d[11]));
        field.len = d[16];
        field.dec = d[17];
        // Clipper and FoxPro keep the high byte of a long character field's
        // width in the decimals byte.
        if (field.type == 'C' && field.dec != 0) {
            // A width byte of 44 with a decimals byte of 1 gives 44 + 256 = 300.
            field.len += field.dec * 256;
            field.dec = 0;
        }
        field.offset = offset;
        // A field without width is left out and does not move the offset, so the fields after it
        // keep their places.
        if (field.len == 0) {
            problems.add("field " + field.name + " has no width");
            continue;
        }
        // Ending exactly at recordLen is allowed: at offset 1 a width of 10 fits a record of 11. A
        // field beyond it stops the walk, as later offsets build on this one.
        if (offset + field.len > out.recordLen) {
            char text[200];
            std::snprintf(text, sizeof text,
                "field %s ends at byte %d of the record but the header gives records of %d bytes; the fields "
                "from "
                "it on are left out",
                field.name.c_str(), offset + field.len, out.recordLen);
            problems.add(text);
            break;
        }
        offset += field.len;
        // From here on flaws are noted but the field is kept, since its bytes lie inside the
        // record.
        if (!IsSoundName(field.name))
            problems.add("a field has the unreadable name '" + field.name + "'");
        if (!IsKnownDbfFieldType(field.type)) {
            problems.add(std::string("field ") + field.name + " has the unknown type '" + field.type
                + "'; it can only be read as text");
        } else if ((field.type == 'L' && field.len != 1) || (field.type == 'D' && field.len != 8)
            || ((field.type == 'N' || field.type == 'F') && (field.len > 20 || field.dec >= field.len))) {
            char text[160];
            std::snprintf(text, sizeof text, "field %s of type %c has the impossible width %d.%d",
                field.name.c_str(), field.type, field.len, field.dec);
            problems.add(text);
        }
        out.fields.push_back(field);
    }
    // Without a terminator the descriptors must fill the header exactly and
    // describe the whole record; anything else is caught here.
    if (offset != out.recordLen && !problems.damaged) {
        char text[160];
        std::snprintf(text, sizeof text, "the fields fill %d bytes of a record but the header gives %d",
            offset, out.recordLen);
        problems.add(text);
    }
    if (out.fields.empty())
        return false;
    return true;
}

// Changes info as well as reading it: fields of 10 and 8 bytes get offsets 1 and 11, recordLen
// becomes 19 and headerLen 32 + 64 + 1 = 97.
std::string FormatDbfHeader(DbfHeaderInfo& info)
{
    int offset = 1;
    for (DbfFieldDesc& f : info.fields) {
        f.offset = offset;
        offset += f.len;
    }
    info.recordLen = offset;
    info.headerLen = kDbfMainHeaderLen + kDbfFieldDescLen * static_cast<int>(info.fields.size()) + 1;
    std::string out = FormatDbfMainHeader(info);
    for (const DbfFieldDesc& f : info.fields) {
        std::string d(kDbfFieldDescLen, '\0');
        // At most 10 bytes are copied into the zeroed descriptor, so a NUL follows the name and
        // ends it for ParseDbfHeader.
        std::memcpy(d.data(), f.name.data(), std::min<size_t>(f.name.size(), kDbfMaxFieldName));
        d[11] = f.type;
        // FoxPro keeps each field's place in the record here.
        PutU32(d, 12, static_cast<uint32_t>(f.offset));
        d[16] = static_cast<char>(f.len & 0xFF);
        d[17] = static_cast<char>(f.dec);
        out += d;
    }
    out += '\x0D';
    return out;
}

std::string FormatDbfMainHeader(const DbfHeaderInfo& info)
{
    std::string h(kDbfMainHeaderLen, '\0');
    h[0] = static_cast<char>(info.version);
    // The year is one byte counted from 1900, so 2024 is stored as 124 and 2156 would wrap to 0.
    h[1] = static_cast<char>((info.year - 1900) & 0xFF);
    h[2] = static_cast<char>(info.month);
    h[3] = static_cast<char>(info.day);
    PutU32(h, 4, info.recCount);
    PutU16(h, 8, static_cast<unsigned>(info.headerLen));
    PutU16(h, 10, static_cast<unsigned>(info.recordLen));
    PutU32(h, 16, info.mark);
    // No production index is claimed: the engine keeps its tags in memory
    // and another program that wants an index file builds its own.
    h[28] = static_cast<char>(info.tableFlags & ~0x01);
    h[29] = static_cast<char>(info.codePage);
    return h;
}
