/*
 * Feeds small texts to a line reader for sectioned key=value files and checks the entries and
 * section names that come back. The reader holds one attached file and one current line as shared
 * state, so a test attaches first and the fixture detaches at the end. Entries are read until a
 * section line, which stays current for the next request for a name. The cases cover trimming,
 * quotes, line ends, pieces of long lines, section searches that wrap around, and who owns the
 * file.
 */
#include "foundation/cogo_text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kw_cogo_text_reader_test {

// The reader over an in-memory file holding `text`; detaches (and closes the
// file) at the end.
class TextReader : public ::testing::Test {
protected:
    // Passing 0 for a mark selects the default, ';' for comments and '[' for sections. The size
    // counts the terminating NUL, so 2000 gives pieces of up to 1999 characters.
    void Attach(const std::string& text, int size = 2000, char comment = 0, char section = 0)
    {
        // The stream from fmemopen reads this buffer directly, so the text has to live in the
        // fixture and outlast the attached file.
        m_text = text;
        std::FILE* file = ::fmemopen(m_text.data(), m_text.size(), "r");
        ASSERT_NE(file, nullptr);
        cogo_text_attach(size, comment, section, file);
    }
    void TearDown() override { cogo_text_detach(); }

    // The entries up to the next section line or the end.
    static std::vector<std::string> Entries()
    {
        std::vector<std::string> lines;
        char* line = nullptr;
        while (cogo_text_read_entry(&line)) {
            lines.emplace_back(line);
            // Every entry returned is allocated for the caller, who must release it with free.
            std::free(line);
        }
        return lines;
    }

    static std::string SectionName()
    {
        char name[64];
        if (!cogo_text_read_section_name(name, sizeof name))
            return "<none>";
        return name;
    }

private:
    std::string m_text;
};

using Lines = std::vector<std::string>;

} // namespace kw_cogo_text_reader_test
using namespace kw_cogo_text_reader_test;

TEST_F(TextReader, CommentLinesAreSkippedButIndentedOnesAreLines)
{
    // Only a ';' in the first column starts a comment. Blanks and tabs are stripped at both ends
    // of an entry, so the indented one comes back as text.
    Attach("; note\nA=1\n  ; indented\n\tB=2 \t\n");
    EXPECT_EQ(Entries(), (Lines { "A=1", "; indented", "B=2" }));
}

TEST_F(TextReader, QuotesAroundAValueAreRemoved)
{
    // The quotes go only when the value after '=' both begins and ends with one and they are two
    // separate characters. A lone quote, inner quotes and a quoted key stay.
    Attach("Path=\"C:\\x y\"\n"
           "Open=\"half\n"
           "Lone=\"\n"
           "Inner=a\"b\"\n"
           "\"Key\"=1\n"
           "Empty=\"\"\n"
           "NoEquals \"q\"\n");
    EXPECT_EQ(Entries(),
        (Lines { "Path=C:\\x y", "Open=\"half", "Lone=\"", "Inner=a\"b\"", "\"Key\"=1",
            "Empty=", "NoEquals \"q\"" }));
}

TEST_F(TextReader, BlankLinesReadAsEmptyEntries)
{
    // A blank line does not end a section, and one of spaces only reads as empty too.
    Attach("[S]\nA=1\n\n   \nB=2\n");
    EXPECT_EQ(SectionName(), "S");
    EXPECT_EQ(Entries(), (Lines { "A=1", "", "", "B=2" }));
}

TEST_F(TextReader, LongLineArrivesInPieces)
{
    // The 2500 characters split into 1999 and 501, with no mark that the second piece continues
    // the first.
    std::string longLine(2500, 'x');
    Attach(longLine + "\nNext=1\n");
    Lines lines = Entries();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(1999, 'x'));
    EXPECT_EQ(lines[1], std::string(501, 'x'));
    EXPECT_EQ(lines[2], "Next=1");
}

TEST_F(TextReader, CrLfCountsAsOneCharacterLikeLf)
{
    // 1998 characters and the line end fill a piece of 1999 exactly, whichever
    // line end the file uses.
    std::string body(1998, 'y');
    for (const char* end : { "\n", "\r\n" }) {
        Attach(body + end + "A=1" + end + "B=2");
        EXPECT_EQ(Entries(), (Lines { body, "A=1", "B=2" }))
            << "line end " << (end[0] == '\r' ? "CR LF" : "LF");
        cogo_text_detach();
    }
}

TEST_F(TextReader, LoneCarriageReturnStaysInTheLine)
{
    // A CR is dropped only directly before an LF, so the one at the end of the file stays as well.
    Attach("A=1\rB=2\r\nC=3\r");
    EXPECT_EQ(Entries(), (Lines { "A=1\rB=2", "C=3\r" }));
}

TEST_F(TextReader, Windows1252BytesAreKept)
{
    // The byte 0xff equals EOF once it is held in a signed char, so it must not end the reading
    // early.
    Attach("Unit=\xb0\xb2\xb3\xe9\xff\n");
    EXPECT_EQ(Entries(), (Lines { "Unit=\xb0\xb2\xb3\xe9\xff" }));
}

TEST_F(TextReader, EntryStopsAtSectionLineWhichStaysCurrent)
{
    Attach("[One]\nA=1\n[Two]\nB=2\n[Three]\n");
    EXPECT_EQ(SectionName(), "One");
    EXPECT_EQ(SectionName(), "One"); // the current line counts
    EXPECT_EQ(Entries(), (Lines { "A=1" }));
    EXPECT_EQ(SectionName(), "Two");
    EXPECT_EQ(Entries(), (Lines { "B=2" }));
    EXPECT_EQ(SectionName(), "Three");
    EXPECT_EQ(Entries(), Lines {});
    // At the end nothing is current any more: no section is read twice.
    EXPECT_EQ(SectionName(), "<none>");
}

TEST_F(TextReader, SectionNameLosesItsFirstAndLastCharacter)
{
    Attach("junk before\n[]\n[\n[Name] ; c\n");
    EXPECT_EQ(SectionName(), "");
    // Asking for a name does not move on, so the reader has to be stepped past the section line by
    // hand.
    EXPECT_EQ(cogo_text_read_line(), 1);
    EXPECT_EQ(SectionName(), "");
    EXPECT_EQ(cogo_text_read_line(), 1);
    // The last character is removed whatever it is: here the 'c' of the trailing note goes and the
    // bracket stays.
    EXPECT_EQ(SectionName(), "Name] ; ");
}

TEST_F(TextReader, SectionNameIsCutToTheBuffer)
{
    Attach("[ABCDEFGH]\n");
    char name[5];
    ASSERT_EQ(cogo_text_read_section_name(name, sizeof name), 1);
    EXPECT_STREQ(name, "ABCD");
}

TEST_F(TextReader, FindSectionWrapsAroundToTheStart)
{
    Attach("[Alpha]\nA=1\n[Beta]\nB=2\n[Gamma]\nG=3\n");
    ASSERT_EQ(cogo_text_find_section("Gamma"), 1);
    EXPECT_EQ(Entries(), (Lines { "G=3" }));
    ASSERT_EQ(cogo_text_find_section("Alpha"), 1);
    EXPECT_EQ(Entries(), (Lines { "A=1" }));
    ASSERT_EQ(cogo_text_find_section("Beta"), 1);
    EXPECT_EQ(Entries(), (Lines { "B=2" }));
    // A search without a match has to stop after one round instead of wrapping for ever.
    EXPECT_EQ(cogo_text_find_section("Delta"), 0);
}

TEST_F(TextReader, FindSectionMatchesSubstringOrWholeName)
{
    struct Case {
        const char* pattern;
        // With 0 the pattern may occur anywhere in the name and case matters; with 1 the whole
        // name must match and case does not.
        int wholeName;
        const char* entry; // the entry of the section found, or null
    };
    const Case cases[] = {
        { "Sett", 0, "S=1" }, // substring, case-sensitive
        { "settings", 0, nullptr },
        { "Settings", 0, "S=1" },
        { "GPS", 0, "P=2" }, // substring lands on the first holder
        { "settings", 1, "S=1" }, // whole name, any case
        { "Sett", 1, nullptr },
        { "GPS", 1, "P=1" },
        { "gps2", 1, "P=2" },
    };
    for (const Case& c : cases) {
        // Attaching afresh puts each search at the top, which decides the substring case: \"GPS\"
        // meets [GPS2] before [GPS].
        Attach("[Settings]\nS=1\n[GPS2]\nP=2\n[GPS]\nP=1\n");
        int found = cogo_text_find_section(c.pattern, c.wholeName);
        EXPECT_EQ(found, c.entry != nullptr ? 1 : 0) << c.pattern << " whole " << c.wholeName;
        if (found && c.entry != nullptr) {
            EXPECT_EQ(Entries(), (Lines { c.entry })) << c.pattern;
        }
        cogo_text_detach();
    }
}

TEST_F(TextReader, OtherMarksCanBeChosen)
{
    // The chosen marks replace the defaults, so ';' and '[' begin ordinary entries here.
    Attach("# note\n;A=1\n<Part>\nB=2\n[C]\n", 2000, '#', '<');
    EXPECT_EQ(Entries(), (Lines { ";A=1" }));
    EXPECT_EQ(SectionName(), "Part");
    EXPECT_EQ(Entries(), (Lines { "B=2", "[C]" }));
}

TEST_F(TextReader, NothingAttachedReadsNothing)
{
    char* line = nullptr;
    char name[8];
    EXPECT_EQ(cogo_text_read_line(), 0);
    EXPECT_EQ(cogo_text_read_entry(&line), 0);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(cogo_text_read_section_name(name, sizeof name), 0);
    EXPECT_EQ(cogo_text_find_section("x"), 0);
}

TEST_F(TextReader, AttachWithoutFileLeavesTheFileToItsOwner)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("A=1\nB=2\n", file);
    std::rewind(file);
    cogo_text_attach(2000, 0, 0, file);
    char* line = nullptr;
    ASSERT_EQ(cogo_text_read_entry(&line), 1);
    std::free(line);
    // Attaching null lets go of the file without closing it, unlike cogo_text_detach.
    cogo_text_attach(0, 0, 0, nullptr);
    EXPECT_EQ(cogo_text_read_line(), 0);
    // Still open: the owner reads on and closes it.
    char rest[16] = {};
    // The owner gets the second line whole, so the reader may not take more from the stream than
    // the line it returned.
    EXPECT_NE(std::fgets(rest, sizeof rest, file), nullptr);
    EXPECT_STREQ(rest, "B=2\n");
    EXPECT_EQ(std::fclose(file), 0);
}

TEST_F(TextReader, TinyBufferStillAdvances)
{
    // A size of 1 has no room beside the NUL, yet one character arrives per piece. The line end
    // makes up the last, empty piece.
    Attach("AB\n", 1);
    EXPECT_EQ(Entries(), (Lines { "A", "B", "" }));
}

TEST_F(TextReader, NulBytesEndTheTextOfTheirPiece)
{
    // The array keeps the NULs that a plain C string would stop at, and sizeof - 1 leaves out the
    // closing one. The line of NULs alone yields no entry, while a blank line yields an empty one.
    const char raw[] = "A=1\0junk\n\0\0\nB=2\n";
    Attach(std::string(raw, sizeof raw - 1));
    EXPECT_EQ(Entries(), (Lines { "A=1", "B=2" }));
}

// A copy saved by another program may begin with a UTF-8 byte order mark:
// the first section is still found, from the start and after a search has
// wrapped around; a file too short to hold the mark, or one that begins
// with other bytes, reads whole.
TEST_F(TextReader, AByteOrderMarkDoesNotHideTheFirstSection)
{
    Attach("\xEF\xBB\xBF[Alpha]\nA=1\n[Beta]\nB=2\n");
    EXPECT_EQ(SectionName(), "Alpha");
    EXPECT_EQ(Entries(), (Lines { "A=1" }));
    ASSERT_EQ(cogo_text_find_section("Beta"), 1);
    // The wrapped search starts again at the first byte, so the mark has to be skipped a second
    // time.
    ASSERT_EQ(cogo_text_find_section("Alpha", 1), 1);
    EXPECT_EQ(Entries(), (Lines { "A=1" }));

    const std::pair<std::string, Lines> whole[] = {
        { "A=", { "A=" } },
        { "\xEF\xBB", { "\xEF\xBB" } },
        { "\xEF\xBB=1\n", { "\xEF\xBB=1" } },
        { "\xEF\xBB\xBF", {} },
    };
    for (const auto& [text, lines] : whole) {
        Attach(text);
        EXPECT_EQ(Entries(), lines) << text;
    }
}
