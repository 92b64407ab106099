// The message file as the library reads it, the look-up by number and the
// number texts used in messages.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_msg.h"

#include <string>
#include <vector>

namespace kw_library_messages_test {

// Checks how the bytes of a message file turn into numbered texts, and how numbers turn into the
// texts put in messages. The helper parses a byte string and reads the whole table back by number,
// so a case is one file and the list it should give. The table belongs to the library and not to a
// test, and a new parse replaces what the last one left. The load test works from the fixture's
// folder instead, first without the file and then with it.
class LibraryMessagesTest : public SurfaceEngineFixture {
protected:
    // Copies the texts out, since the next parse replaces the table they come from. A failed parse
    // is noted with EXPECT, because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> Messages(const std::string& bytes)
    {
        EXPECT_TRUE(lf_msg_parse(bytes.data(), bytes.size()));
        std::vector<std::string> texts;
        for (int i = 0; i < lf_msg_count(); ++i)
            texts.emplace_back(lf_msg(i));
        return texts;
    }
};

TEST_F(LibraryMessagesTest, LinesToMessages)
{
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> messages;
    };
    // The first byte of a file is dropped whatever it is: "xfirst" gives "first", and "# head"
    // loses its sign and becomes message 0 as " head". That is why many files here open with a
    // lone "#" line, which turns blank and is skipped. Strings that hold a NUL are given their
    // length, as a plain literal would end at it.
    const Case cases[] = {
        { "comments and blanks", "## head\r\nzero\r\n\r\n   \r\none # a note\r\none\r\n", { "zero", "one" } },
        { "first character dropped", "xfirst\r\nsecond\r\n", { "first", "second" } },
        { "a first comment that loses its sign", "# head\r\nzero\r\n", { " head", "zero" } },
        { "escapes", "#\r\na\\nb\\tc\r\nd\\\\ne\r\nback\\slash\r\n", { "a\r\nb  c", "d\\\\ne", "back\\slash" } },
        { "tabs and trailing blanks kept", "#\r\n\tx  \r\n", { "\tx  " } },
        { "LF only", "#\nzero\none\n", { "zero", "one" } },
        { "last line without line end", "#\r\nzero\r\none", { "zero", "one" } },
        { "Ctrl-Z ends the text", std::string("#\r\nzero\r\n\x1a" "one\r\n"), { "zero" } },
        { "NUL inside a line", std::string("#\r\nab\0cd\r\nnext\r\n", 16), { "ab", "next" } },
        { "empty", "", {} },
        { "binary", std::string("\xff\xfe\x01\x02\r\n\x80\x81\r\n", 10), { std::string("\xfe\x01\x02"), std::string("\x80\x81") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Messages(c.file), c.messages);
    }
}

TEST_F(LibraryMessagesTest, NumbersOutsideTheTableGiveMessageZero)
{
    // The three messages take the numbers 0 to 2, so 3 is the first number past the table.
    Messages("#\r\nzero\r\none\r\ntwo\r\n");
    EXPECT_STREQ(lf_msg(2), "two");
    EXPECT_STREQ(lf_msg(3), "zero");
    EXPECT_STREQ(lf_msg(-1), "zero");
    EXPECT_STREQ(lf_msg(100000), "zero");
    lf_msg_free();
    EXPECT_EQ(lf_msg_count(), 0);
    // An emptied table has no message 0 to fall back on, so a single blank comes back instead.
    EXPECT_STREQ(lf_msg(1), " ");
}

TEST_F(LibraryMessagesTest, ALongLineIsOneMessage)
{
    // 1,048,576 characters: the text must arrive whole, and the line after it must still become
    // message 1.
    const std::string line(1 << 20, 'x');
    const auto messages = Messages("#\r\n" + line + "\r\nafter\r\n");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].size(), line.size());
    EXPECT_EQ(messages[1], "after");
}

TEST_F(LibraryMessagesTest, LoadFindsTheFileInTheSupportFolder)
{
    CatchPrinted();
    EXPECT_FALSE(lf_msg_load());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(std::string(boxes.shown[0].text),
        "Unable to find msgfile.qlb\n\nlooking for it here:\n" + Path("msgfile.qlb"));
    EXPECT_EQ(Printed(), "\nUnable to find file \"msgfile.qlb\".");
    EXPECT_STREQ(lf_msg(0), " ");

    // Stored in capitals while the look-up asks for "msgfile.qlb", so the load has to match the
    // name whatever its case.
    Put("MSGFILE.QLB", Shipped("msgfile.qlb"));
    ASSERT_TRUE(lf_msg_load());
    EXPECT_STREQ(lf_msg(196), "\r\nOut of memory.");
    EXPECT_STREQ(lf_msg(394), "Yes");
    EXPECT_STREQ(lf_msg(446), "No");
    EXPECT_GE(lf_msg_count(), 1565);
}

TEST_F(LibraryMessagesTest, ShippedMessagesFitTheirUses)
{
    LoadMessages();
    // Keywords compared with what files and settings hold.
    const std::pair<int, const char*> words[] = { { 394, "Yes" }, { 446, "No" }, { 470, "COLORS" },
        { 497, "Elevation" }, { 498, "Slope" }, { 499, "Aspect" }, { 529, "Index" }, { 530, "Cycle" },
        { 531, "Split" }, { 536, "Percent" }, { 562, "Shadow" }, { 462, "Yes No" } };
    for (const auto& [number, text] : words)
        EXPECT_STREQ(lf_msg(number), text) << number;
    // Formats with the values their callers pass.
    EXPECT_EQ(lf_format(lf_msg(377), "X"), "\r\nSurface X not found.");
    EXPECT_EQ(lf_format(lf_msg(255), '.'), "Unacceptable character '.' in surface name.");
    EXPECT_EQ(lf_format(lf_msg(51), 10, 20), "\r\nGrid built: 10 by 20 cells.");
    EXPECT_EQ(lf_format(lf_msg(1305), "a.cls"), "\r\nColour list a.cls not found.");
    // Every comment of the settings file is a text of its own.
    for (const lf_setting* s = lf_settings; s->keyword != nullptr; ++s)
        EXPECT_NE(std::string(lf_msg(s->comment)).find_first_not_of(' '), std::string::npos) << s->keyword;
}

TEST_F(LibraryMessagesTest, NumberTexts)
{
    // 1e6 turns to an exponent, but 999999.5 keeps its seven digits, which a plain %g with six
    // would round to 1e+06.
    const std::pair<double, const char*> g[] = { { 1234.5, "1234.5" }, { 2.0, "2" }, { 0.0005, "0.0005" },
        { 0.0, "0" }, { 1e6, "1e+06" }, { -0.25, "-0.25" }, { 999999.5, "999999.5" } };
    for (const auto& [value, text] : g)
        EXPECT_STREQ(lf_num_text_g(value), text) << value;
    // At most six decimals, trailing zeros removed: 0.0000001 rounds to 0, while -0.0000006 rounds
    // to -0.000001 and keeps its sign.
    const std::pair<double, const char*> f[]
        = { { 0.0005, "0.0005" }, { 1e6, "1000000" }, { 0.0, "0" }, { 0.0000001, "0" }, { 12.5, "12.5" },
              // A value that shows zero at six decimals carries no sign.
              { -0.0000004, "0" }, { -0.0000006, "-0.000001" }, { -0.0, "0" } };
    for (const auto& [value, text] : f)
        EXPECT_STREQ(lf_num_text_f(value), text) << value;
    // A value's text stays valid while seven more are made.
    const char* first = lf_num_text_g(1.5);
    // With the first text these make eight, all of which must be valid at once.
    for (int i = 0; i < 7; ++i)
        lf_num_text_g(i);
    EXPECT_STREQ(first, "1.5");
    // Without an exponent 1e300 is a 1 and 300 zeros, so the buffer has to hold 301 characters and
    // the end.
    EXPECT_EQ(std::string(lf_num_text_f(1e300)).size(), 301u);
}

} // namespace kw_library_messages_test
using namespace kw_library_messages_test;
