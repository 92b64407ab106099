// Reading the records of a raw file, plain or enciphered, from an open file.
//
// The two physical forms:
// - plain: one record per line, each line ending in CR LF on disk; a record
//   is read with its line end as a single line feed (a lone CR stays);
// - enciphered: units of a 16-bit little-endian length L and L bytes of
//   Blowfish (ECB) blocks. A deciphered block holds the record text padded
//   with '~' to the next multiple of 8 or, when the text length is already a
//   multiple of 8, the text, a zero byte and seven filler bytes.
//
// The reader uses positioned reads and a buffer of its own, so records
// appended while it reads (processing writes adjusted points at the end of
// the file) neither move its position nor are missed: they are read when
// the reading gets there.
//
// A raw file must never hide a valid record behind damage. A plain line is
// handed on whatever it holds, with flags for what makes it unusable (bytes
// that are not text, a line longer than a record). A line is one record
// however long it is: no part of a long line is ever handed on as a record
// of its own (the tail of a crew's long note may read like a point record).
// An enciphered unit that
// does not decipher to a record is skipped; when the damage is in the
// length itself the reader searches forward, byte by byte, for the next
// place where a unit of sound length deciphers to a record and is followed
// by another sound length (or the end of the file), and goes on from there.
// Every skipped stretch is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBlowfish;

class CRawFileReader {
public:
    // The longest record text.
    static constexpr int kMaxRecordLength = 1023;
    // The largest enciphered block the writer makes (1023 characters and
    // one '~').
    static constexpr int kMaxBlockLength = 1024;
    // What Next needs in its buffer: a record, a line feed and a zero byte.
    static constexpr int kBufferSize = kMaxRecordLength + 2;

    // Flags of a record handed on by Next.
    enum RecordFlags {
        kRecordSound = 0,
        // A plain line longer than kMaxRecordLength characters.
        kRecordOverlong = 1,
        // The line holds bytes that are not text (control characters other
        // than the tab, a zero byte).
        kRecordUnreadable = 2,
    };

    CRawFileReader();
    ~CRawFileReader();
    CRawFileReader(const CRawFileReader&) = delete;
    CRawFileReader& operator=(const CRawFileReader&) = delete;

    // Reads from `fd` (not owned) from position 0; `cipher` deciphers an
    // enciphered file and must outlive the reading.
    void Attach(int fd, bool enciphered, const CBlowfish* cipher);
    void Detach();
    bool IsAttached() const { return m_fd >= 0; }

    // The position of the next record.
    int64_t Tell() const { return m_position; }
    void Seek(int64_t position);

    // Reads the next record into `buffer` (kBufferSize bytes) as a text
    // with a terminating zero; `flags` gets the RecordFlags of it and
    // `length`, when given, its length. A plain line longer than a record
    // is read to its end as one record (kRecordOverlong): `buffer` gets its
    // first kMaxRecordLength characters. `line`, when given, gets the whole
    // record as read, however long, its line end as a single line feed and
    // any zero byte kept. False at the end of the file or on a read error.
    bool Next(char* buffer, int* flags, int* length = nullptr, std::string* line = nullptr);

    // Enciphered stretches skipped since Attach (a stray byte at the end
    // counts too) and the position where the first began (-1 when none).
    int GetDamagedCount() const { return m_damagedCount; }
    int64_t GetFirstDamagedPosition() const { return m_firstDamagedPosition; }
    // True when a read of the file failed (not merely ended).
    bool HadReadError() const { return m_readError; }

    // True when `block` (length bytes, deciphered) is what the writer makes
    // of a record; `textLength` then gets the record's length.
    static bool IsRecordBlock(const unsigned char* block, int length, int* textLength);
    // True when `length` is one the writer can make.
    static bool IsSoundLength(int length)
    {
        return length >= 8 && length <= kMaxBlockLength && length % 8 == 0;
    }

private:
    // Makes [position, position + count) available in the buffer where the
    // file has it; returns a pointer to `position` and sets `available` to
    // the number of bytes there (fewer at the end of the file).
    const unsigned char* Peek(int64_t position, int count, int* available);
    bool NextPlain(char* buffer, int* flags, int* length, std::string* line);
    // Reads on from the position to the end of the line a record's first
    // part began (the line end taken, or the end of the file), appending
    // what it holds to `line` when given; false when that held bytes that
    // are not text.
    bool ReadRestOfLine(std::string* line);
    bool NextEnciphered(char* buffer, int* flags, int* length);
    // Deciphers the unit at `position` when its length is sound and it is
    // whole; true when it holds a record, which is then copied to `buffer`.
    bool TryUnit(int64_t position, char* buffer, int* unitLength, bool* whole, int* textLength);
    // True when `position` is the end of the file or holds a sound length.
    bool SoundLengthAt(int64_t position);
    void NoteDamage(int64_t position);

    int m_fd = -1;
    bool m_enciphered = false;
    const CBlowfish* m_cipher = nullptr;
    int64_t m_position = 0;
    std::vector<unsigned char> m_buffer;
    int64_t m_bufferStart = 0;
    int m_bufferLength = 0;
    int m_damagedCount = 0;
    int64_t m_firstDamagedPosition = -1;
    bool m_readError = false;
};
