// The two physical forms of the raw file: the plain lines and the enciphered
// units, their round trip, and reading past damage.
#include "RawFileFixture.h"

#include "foundation/Blowfish.h"
#include "records/CRawFileReader.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kw_raw_file_format_test {

// An independent decoding of one enciphered unit: the length bytes and the
// deciphered block.
struct Unit {
    int length;
    std::string block;
};

std::vector<Unit> SplitUnits(const std::string& bytes, const char* key)
{
    CBlowfish cipher(reinterpret_cast<const unsigned char*>(key), std::strlen(key));
    std::vector<Unit> units;
    size_t at = 0;
    while (at + 2 <= bytes.size()) {
        int length = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
        std::string block = bytes.substr(at + 2, static_cast<size_t>(length));
        if (!block.empty() && block.size() % 8 == 0)
            cipher.Decrypt(reinterpret_cast<unsigned char*>(block.data()), block.size());
        units.push_back({ length, block });
        at += 2 + static_cast<size_t>(length);
    }
    return units;
}

// All records of a file through the reader, with their flags.
struct Read {
    std::vector<std::string> records;
    std::vector<int> flags;
    // Each record whole, as the reader hands it to the editor.
    std::vector<std::string> lines;
    int damaged = 0;
};

Read ReadAll(const CString& path, bool enciphered, const char* key = CRawFile::kDefaultCipherKey)
{
    CBlowfish cipher(reinterpret_cast<const unsigned char*>(key), std::strlen(key));
    Read result;
    int fd = ::open(path, O_RDONLY);
    EXPECT_GE(fd, 0);
    CRawFileReader reader;
    reader.Attach(fd, enciphered, &cipher);
    char buffer[CRawFileReader::kBufferSize];
    int flags = 0;
    int length = 0;
    std::string line;
    while (reader.Next(buffer, &flags, &length, &line)) {
        result.records.emplace_back(buffer, static_cast<size_t>(length));
        result.flags.push_back(flags);
        result.lines.push_back(line);
    }
    result.damaged = reader.GetDamagedCount();
    ::close(fd);
    return result;
}

std::string Text(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    return text;
}

using RawFileFormat = RawFileFixture;

TEST_F(RawFileFormat, EncipheredRoundTripOfEveryShortLengthAndMultiplesOfEight)
{
    CString path = UseRawFile("survey.rae", true);
    std::vector<int> lengths;
    for (int n = 0; n <= 17; ++n)
        lengths.push_back(n);
    for (int n = 24; n <= 1016; n += 8)
        lengths.push_back(n);
    lengths.push_back(1023);
    for (int n : lengths)
        ASSERT_EQ(raw->WriteRecord("%s", Text(n).c_str()), 1) << n;

    std::string bytes = Content(path);
    std::vector<Unit> units = SplitUnits(bytes, CRawFile::kDefaultCipherKey);
    ASSERT_EQ(units.size(), lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        int n = lengths[i];
        std::string text = Text(n);
        const Unit& unit = units[i];
        // A length that is a multiple of 8 gets a whole block more: the
        // text's zero byte and seven filler bytes; any other is padded with
        // '~' to the next multiple of 8.
        int expected = n % 8 == 0 ? n + 8 : n + 8 - n % 8;
        ASSERT_EQ(unit.length, expected) << n;
        EXPECT_EQ(unit.block.substr(0, static_cast<size_t>(n)), text) << n;
        if (n % 8 == 0)
            EXPECT_EQ(unit.block.substr(static_cast<size_t>(n)), std::string(8, '\0')) << n;
        else
            EXPECT_EQ(unit.block.substr(static_cast<size_t>(n)),
                std::string(static_cast<size_t>(expected - n), '~'))
                << n;
    }

    Read read = ReadAll(path, true);
    ASSERT_EQ(read.records.size(), lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_EQ(read.records[i], Text(lengths[i])) << lengths[i];
        EXPECT_EQ(read.flags[i], 0);
    }
    EXPECT_EQ(read.damaged, 0);
}

TEST_F(RawFileFormat, ThirteenCharactersMakeSixteenBytesAndTrailingTildesAreLost)
{
    CString path = UseRawFile("survey.rae", true);
    raw->WriteRecord("SP,PN12,N 1.0");
    raw->WriteRecord("--ends in~~");
    std::vector<Unit> units = SplitUnits(Content(path), CRawFile::kDefaultCipherKey);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].length, 16);
    EXPECT_EQ(units[0].block, "SP,PN12,N 1.0~~~");
    Read read = ReadAll(path, true);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0], "SP,PN12,N 1.0");
    // A text of its own ending in '~' cannot be told from the padding.
    EXPECT_EQ(read.records[1], "--ends in");
}

TEST_F(RawFileFormat, PlainRecordsAreLinesEndingInCrLfAndReadWithALineFeed)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteRecord("LS,HI%.3f,HR%.3f", 1.5, 2.0);
    raw->WriteRecord("%s", "");
    raw->WriteRecord("%s", Text(1023).c_str());
    EXPECT_EQ(Content(path), "LS,HI1.500,HR2.000\r\n\r\n" + Text(1023) + "\r\n");
    Read read = ReadAll(path, false);
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[0], "LS,HI1.500,HR2.000\n");
    EXPECT_EQ(read.records[1], "\n");
    EXPECT_EQ(read.records[2], Text(1023) + "\n");
    EXPECT_EQ(read.flags, (std::vector<int> { 0, 0, 0 }));
}

TEST_F(RawFileFormat, ALongLineIsOneRecordAndJunkIsFlagged)
{
    CString path = PathOf("foreign.raw");
    // Past a record's length the crew's note reads like a point record: it
    // must stay inside the note's one record.
    std::string longLine = "--" + Text(1021) + "SP,PN666,N 1.0000,E 2.0000,EL3.0000,--TAIL" + Text(1000);
    WriteBytes(path,
        "SP,PN1,N 1,E 2,EL3,--A\r\n" + longLine
            + "\r\nbin\x01\x02"
              "ary\r\nlone\rCR\r\nlast");
    Read read = ReadAll(path, false);
    ASSERT_EQ(read.records.size(), 5u);
    EXPECT_EQ(read.records[0], "SP,PN1,N 1,E 2,EL3,--A\n");
    EXPECT_EQ(read.records[1], longLine.substr(0, 1023));
    EXPECT_EQ(read.lines[1], longLine + "\n");
    EXPECT_EQ(read.records[2],
        "bin\x01\x02"
        "ary\n");
    EXPECT_EQ(read.records[3], "lone\rCR\n");
    EXPECT_EQ(read.records[4], "last");
    using R = CRawFileReader;
    EXPECT_EQ(read.flags, (std::vector<int> { 0, R::kRecordOverlong, R::kRecordUnreadable, R::kRecordUnreadable, 0 }));
    for (size_t i : { 0u, 2u, 3u, 4u })
        EXPECT_EQ(read.lines[i], read.records[i]) << i;
}

// Where a long line's CR, LF or other bytes fall against the reader's
// buffers, the line is one record with what it holds, and the record
// after it is read whole.
TEST_F(RawFileFormat, ALongLineEndsWhereItsLineEndIsWhereverTheBuffersEnd)
{
    // The first 1023 characters are taken with the record, the rest is read
    // in windows of 64 KiB from there.
    const size_t window = 64 * 1024;
    const size_t rest = 1023;
    struct Case {
        const char* name;
        std::string line; // the line's bytes before its CR LF ("" at the end: no line end)
        bool lineEnd;
        std::string whole; // what the editor gets
        int flags;
    };
    using R = CRawFileReader;
    const std::string atWindow = Text(rest + window - 1);
    const Case cases[] = {
        { "one character over", Text(1024), true, Text(1024) + "\n", R::kRecordOverlong },
        { "CR at the end of a window", atWindow, true, atWindow + "\n", R::kRecordOverlong },
        { "lone CR at the end of a window", atWindow + "\rX", true, atWindow + "\rX\n",
            R::kRecordOverlong | R::kRecordUnreadable },
        { "bare LF", Text(3000), true, Text(3000) + "\n", R::kRecordOverlong },
        { "no line end at the end of the file", Text(5000), false, Text(5000), R::kRecordOverlong },
        { "control byte far inside", Text(2000) + "\x01" + Text(10), true, Text(2000) + "\x01" + Text(10) + "\n",
            R::kRecordOverlong | R::kRecordUnreadable },
        { "zero byte far inside", Text(1500) + std::string(1, '\0') + "z", true,
            Text(1500) + std::string(1, '\0') + "z\n", R::kRecordOverlong | R::kRecordUnreadable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool bareFeed = std::string(c.name) == "bare LF";
        std::string bytes = c.line;
        if (c.lineEnd)
            bytes += bareFeed ? "\n" : "\r\n";
        if (c.lineEnd)
            bytes += "SP,PN7,N 1,E 2,EL3,--NEXT\r\n";
        CString path = PathOf("long.raw");
        WriteBytes(path, bytes);
        Read read = ReadAll(path, false);
        ASSERT_EQ(read.records.size(), c.lineEnd ? 2u : 1u);
        EXPECT_EQ(read.lines[0], c.whole);
        EXPECT_EQ(read.records[0], c.whole.substr(0, 1023));
        EXPECT_EQ(read.flags[0], c.flags);
        if (c.lineEnd) {
            EXPECT_EQ(read.records[1], "SP,PN7,N 1,E 2,EL3,--NEXT\n");
            EXPECT_EQ(read.flags[1], 0);
        }
    }
}

// Enciphered bytes of records, made by the raw file itself.
std::string Units(CRawFile* raw, const CString& path, const std::vector<std::string>& records)
{
    for (const std::string& record : records)
        raw->WriteRecord("%s", record.c_str());
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

TEST_F(RawFileFormat, DamagedUnitsDoNotHideTheRecordsAfterThem)
{
    CString path = UseRawFile("survey.rae", true);
    std::vector<std::string> records = { "JB,NMFIELDDAY", "SP,PN1,N 10.0000,E 20.0000,EL30.0000,--CP",
        "SP,PN2,N 11.0000,E 21.0000,EL31.0000,--CP", "--note after the damage", "DP,PN1" };
    std::string good = Units(raw, path, records);
    std::vector<Unit> units = SplitUnits(good, CRawFile::kDefaultCipherKey);
    size_t first = 2 + units[0].length;
    size_t second = first + 2 + units[1].length;

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    std::string flippedContent = good;
    flippedContent[first + 5] ^= 0x55; // inside the second unit's block
    std::string badLength = good;
    badLength[first] = 0x07; // the second unit's length is no multiple of 8
    std::string hugeLength = good;
    hugeLength[first] = static_cast<char>(0xF8); // 65528: far beyond any unit
    hugeLength[first + 1] = static_cast<char>(0xFF);
    std::string junk = good.substr(0, second) + "\x13\x37junk" + good.substr(second);
    std::string torn = good.substr(0, second - 5) + good.substr(second); // a unit cut short by a crash
    std::string tornEnd = good.substr(0, good.size() - 3);
    const Case cases[] = {
        { "damaged block", flippedContent, { records[0], records[2], records[3], records[4] } },
        { "damaged length", badLength, { records[0], records[2], records[3], records[4] } },
        { "length beyond any unit", hugeLength, { records[0], records[2], records[3], records[4] } },
        { "junk between units", junk, records },
        { "torn unit", torn, { records[0], records[2], records[3], records[4] } },
        { "torn last unit", tornEnd, { records[0], records[1], records[2], records[3] } },
    };
    for (const Case& c : cases) {
        CString damaged = PathOf("damaged.rae");
        WriteBytes(damaged, c.bytes);
        Read read = ReadAll(damaged, true);
        EXPECT_EQ(read.records, c.expected) << c.name;
        EXPECT_EQ(read.damaged, 1) << c.name;
    }
}

TEST_F(RawFileFormat, AWrongKeySkipsEveryUnitOneByOne)
{
    CString path = UseRawFile("survey.rae", true);
    Units(raw, path, { "JB,NMFIELDDAY", "SP,PN1,N 10.0000,E 20.0000,EL30.0000,--CP", "DP,PN1" });
    Read read = ReadAll(path, true, "NotTheKey");
    EXPECT_TRUE(read.records.empty());
    EXPECT_EQ(read.damaged, 3);
}

TEST_F(RawFileFormat, ARecordAppendedWhileReadingIsReadWhenTheReadingGetsThere)
{
    CString path = UseRawFile("survey.raw");
    raw->WriteRecord("--one");
    int fd = ::open(path, O_RDONLY);
    CRawFileReader reader;
    reader.Attach(fd, false, nullptr);
    char buffer[CRawFileReader::kBufferSize];
    int flags = 0;
    ASSERT_TRUE(reader.Next(buffer, &flags));
    EXPECT_FALSE(reader.Next(buffer, &flags));
    raw->WriteRecord("--two");
    ASSERT_TRUE(reader.Next(buffer, &flags));
    EXPECT_STREQ(buffer, "--two\n");
    ::close(fd);
}

TEST(RawFileReader, RecordBlocks)
{
    struct Case {
        const char* block;
        int length;
        bool record;
        int textLength;
    };
    const Case cases[] = {
        { "ABCDE~~~", 8, true, 5 }, { "ABCDEFG~", 8, true, 7 }, { "ABCDEFGH\0\0\0\0\0\0\0\0", 16, true, 8 },
        { "\0xxxxxxx", 8, true, 0 }, // the empty record; filler is not looked at
        { "ABCDEFGH", 8, false, 0 }, // neither padded nor closed by a zero byte
        { "ABC\0~~~~", 8, false, 0 }, // a zero byte where no writer puts one
        { "AB\x01"
          "DE~~~",
            8, false, 0 }, // not text
        { "ABCDE~~~", 7, false, 0 }, // no multiple of 8
    };
    for (const Case& c : cases) {
        int n = -1;
        EXPECT_EQ(
            CRawFileReader::IsRecordBlock(reinterpret_cast<const unsigned char*>(c.block), c.length, &n),
            c.record)
            << c.block;
        if (c.record) {
            EXPECT_EQ(n, c.textLength) << c.block;
        }
    }
}

} // namespace kw_raw_file_format_test
using namespace kw_raw_file_format_test;
