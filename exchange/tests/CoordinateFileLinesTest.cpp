// How a coordinate file is cut into lines: at LF, CR LF or a CR alone,
// wherever the reader's blocks end; and a line longer than any line of a
// coordinate file is handed out, cut and flagged, as soon as that length is
// passed, its rest passed over without being held, so that a file of one
// line of a gigabyte neither takes a gigabyte of memory nor is read whole
// before it is refused.
#include "exchange/AsciiCoordinateFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw_coordinate_file_lines_test {

class CoordinateFileLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kw-lines-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }
    void Write(const std::string& bytes)
    {
        path = folder + "/in.csv";
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    struct Line {
        std::string text;
        bool tooLong;
        int64_t readWhenGiven;
    };
    std::vector<Line> ReadAll()
    {
        std::vector<Line> lines;
        AsciiLineReader reader;
        EXPECT_TRUE(reader.Open(path.c_str()));
        std::string line;
        while (reader.Next(line))
            lines.push_back({ line, reader.LastLineTooLong(), reader.GetBytesRead() });
        return lines;
    }
    std::string folder;
    std::string path;
};

TEST_F(CoordinateFileLinesTest, ALineLongerThanAnyRecordIsRefusedAsSoonAsThatLengthIsPassed)
{
    constexpr size_t kLong = 16u << 20;
    Write("A,1,2,3,X\r\n" + std::string(kLong, 'x') + "\rB,4,5,6,Y\r\n" + std::string(kLong, 'y'));
    const std::vector<Line> lines = ReadAll();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "A,1,2,3,X");
    EXPECT_FALSE(lines[0].tooLong);
    // Cut to the longest line, flagged, and given out long before the
    // reader reached the line's end (one block of reading past the limit
    // at the most).
    EXPECT_TRUE(lines[1].tooLong);
    EXPECT_EQ(lines[1].text, std::string(AsciiLineReader::kLongestLine, 'x'));
    EXPECT_LT(lines[1].readWhenGiven, static_cast<int64_t>(11 + AsciiLineReader::kLongestLine + (1 << 16)));
    // Its rest is no line of its own: the next line is the one after it.
    EXPECT_EQ(lines[2].text, "B,4,5,6,Y");
    EXPECT_FALSE(lines[2].tooLong);
    // A last line without a line end, too long as well.
    EXPECT_TRUE(lines[3].tooLong);
    EXPECT_EQ(lines[3].text.size(), AsciiLineReader::kLongestLine);
}

TEST_F(CoordinateFileLinesTest, LinesEndAtEveryLineEndWhereverTheReadersBlocksEnd)
{
    // Short lines up to a CR that is the last byte of the reader's first
    // block (64 KiB), its LF the first of the next; a line of exactly the
    // longest length; a CR alone; an empty line between two.
    std::string bytes;
    std::vector<std::string> expected;
    while (bytes.size() + 4 <= (1u << 16) - 10) {
        bytes += "ab\r\n";
        expected.push_back("ab");
    }
    const std::string filler((1u << 16) - 1 - bytes.size(), 'c');
    bytes += filler + "\r\n";
    expected.push_back(filler);
    const std::string longest(AsciiLineReader::kLongestLine, 'L');
    bytes += longest + "\n" + "M,1,2,3\r\n\nN,4,5,6";
    expected.insert(expected.end(), { longest, "M,1,2,3", "", "N,4,5,6" });
    Write(bytes);
    const std::vector<Line> lines = ReadAll();
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        texts.push_back(line.text);
        EXPECT_FALSE(line.tooLong) << line.text.size();
    }
    EXPECT_EQ(texts, expected);
}

} // namespace kw_coordinate_file_lines_test
