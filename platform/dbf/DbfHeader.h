// The header of a .dbf file: the 32-byte table header, one 32-byte
// descriptor per field and the 0x0D terminator. We write the FoxPro form of
// a table without memo fields (version 0x03, code page mark 0x03 for
// Windows-1252, no index claimed in the table flags); we read that form and
// the dBASE III and Visual FoxPro forms as far as they are sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DbfFieldDesc {
    std::string name; // upper case, at most 10 characters
    char type = 'C'; // C, N, F, L, D; anything else is kept but not understood
    int offset = 0; // in the record, after the deletion flag byte
    int len = 0;
    int dec = 0;
};

struct DbfHeaderInfo {
    unsigned char version = 0x03;
    int year = 0; // full year of the last update
    int month = 0;
    int day = 0;
    uint32_t recCount = 0;
    int headerLen = 0;
    int recordLen = 0;
    unsigned char tableFlags = 0;
    unsigned char codePage = 0x03;
    // The owner's mark, in four bytes of the main header that dBASE and
    // FoxPro keep reserved (16 to 19, for multi-user use that no reader of
    // a plain table acts on): kept as read and written with every header.
    uint32_t mark = 0;
    std::vector<DbfFieldDesc> fields;
};

// What ParseDbfHeader found wrong. A damaged header still gives the fields
// that are sound; the table is then opened read-only.
struct DbfHeaderProblems {
    bool damaged = false;
    std::string text;
    void add(const std::string& what);
};

constexpr int kDbfMainHeaderLen = 32;
constexpr int kDbfFieldDescLen = 32;
constexpr int kDbfMaxFieldName = 10;

// Parses the header from `bytes` (the first `available` bytes of a file of
// `fileSize` bytes). Returns false when the bytes are not a DBF header at
// all (too short, lengths that leave no record); otherwise true, with every
// field that lies wholly inside the header and the record, and problems
// noted in `problems`. Never reads outside `bytes`.
bool ParseDbfHeader(
    const unsigned char* bytes, size_t available, DbfHeaderInfo& out, DbfHeaderProblems& problems);

// The header bytes for `info` (main header, descriptors, terminator);
// headerLen and recordLen and the field offsets are computed here.
std::string FormatDbfHeader(DbfHeaderInfo& info);

// The 32-byte main header alone (record count and date of `info`).
std::string FormatDbfMainHeader(const DbfHeaderInfo& info);

// True for the field types whose values the engine understands.
bool IsKnownDbfFieldType(char type);
