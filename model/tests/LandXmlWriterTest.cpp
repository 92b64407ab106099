// The XML output writer and the value writers: what reaches the file, byte
// for byte, and what a failed save leaves behind.
#include "LandXmlTestSupport.h"

#include "model/LandXmlValueWriters.h"
#include "platform/base/FileIo.h"
#include "platform/base/TextCodec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

using namespace landxml_test;

namespace kw_land_xml_writer_test {

// Checks the writer in two settings. With an empty path the output stays in memory and GetContent
// returns it; Written wraps this for a function or a lambda without captures, and the number
// formats are compared with printf this way or directly. With a real path in the fixture's
// temporary folder, the tests look at the file before and after Close, which alone may replace it.
// Failures are provoked by a missing folder or by FailOnPath, installed through SetFileFaultHook;
// the hook and g_failPath outlive a test, so each test that sets them puts them back.
std::string Written(void (*write)(CLandXmlWriter&))
{
    CLandXmlWriter writer { CString() };
    write(writer);
    return std::string(writer.GetContent());
}

// Points into a test's own path string, which must stay alive and unchanged until this is null
// again. Null switches the fault off.
const char* g_failPath = nullptr;
bool FailOnPath(const std::string& os)
{
    return g_failPath != nullptr && os == g_failPath;
}

} // namespace kw_land_xml_writer_test
using namespace kw_land_xml_writer_test;

TEST(LandXmlWriter, PiecesFollowEachOtherWithNothingBetween)
{
    EXPECT_EQ(Written([](CLandXmlWriter& w) {
        w.Write("<");
        w.Write("Units");
        w.Write(">");
    }),
        "<Units>");
}

// Conversion changes lengths: 0xE9 becomes the two bytes C3 A9, and 0x80 the three bytes E2 82 AC.
TEST(LandXmlWriter, Windows1252TextBecomesUtf8)
{
    // e acute 0xE9, degree 0xB0, euro 0x80 in the program's code page.
    EXPECT_EQ(Written([](CLandXmlWriter& w) { w.Write("caf\xE9 45\xB0 \x80"); }),
        "caf\xC3\xA9 45\xC2\xB0 \xE2\x82\xAC");
}

TEST(LandXmlWriter, ValuesAreEscaped)
{
    struct Case {
        const char* value;
        const char* written;
    };
    // Tab, line feed and carriage return go out as character references because an XML parser
    // turns literal ones in an attribute into spaces. XML 1.0 allows the bell character in no
    // form, hence the question mark. The apostrophe can stay, as attributes are delimited by
    // double quotes.
    const Case cases[] = {
        { "A&B", "A&amp;B" },
        { "<tag>", "&lt;tag&gt;" },
        { "say \"hi\"", "say &quot;hi&quot;" },
        { "it's", "it's" },
        { "a\tb\nc\rd", "a&#9;b&#10;c&#13;d" },
        { "bell\x07", "bell?" },
        { "\xB0&\xE9", "\xC2\xB0&amp;\xC3\xA9" },
    };
    for (const Case& c : cases) {
        CLandXmlWriter writer { CString() };
        writer.WriteValue(c.value);
        EXPECT_EQ(writer.GetContent(), c.written) << c.value;
    }
}

TEST(LandXmlWriter, EveryByteIsEscapedWhereverItStands)
{
    // A plain byte-by-byte escaper is the reference; the text codec gives
    // the UTF-8 of the bytes above 0x7F. Each byte that needs care (and two
    // that do not) stands at every place of values up to three words long.
    const std::map<char, std::string> entities = { { '&', "&amp;" }, { '<', "&lt;" }, { '>', "&gt;" },
        { '"', "&quot;" }, { '\t', "&#9;" }, { '\n', "&#10;" }, { '\r', "&#13;" } };
    auto reference = [&](const std::string& text) {
        std::string out;
        for (char ch : text) {
            // Where char is signed, bytes from 0x80 up are negative and would pass the test for
            // control characters below. The entity lookup has to come first, since tab, line feed
            // and carriage return are below 0x20 too.
            auto byte = static_cast<unsigned char>(ch);
            if (entities.count(ch) != 0)
                out += entities.at(ch);
            else if (byte < 0x20)
                out += '?';
            else if (byte >= 0x80)
                out += Cp1252ToUtf8(std::string(1, ch));
            else
                out += ch;
        }
        return out;
    };
    const char bytes[] = { '&', '<', '>', '"', '\t', '\n', '\r', '\x01', '\x1F', '\x80', '\xB0', '\xE9',
        '\xFF', '\x7F', '\'' };
    // Lengths 1 to 24 with every place in each give 300 positions, times 15 bytes: 4500 values.
    // For length 3, place 1 and an ampersand the value is a&c.
    for (size_t length = 1; length <= 24; ++length) {
        for (char special : bytes) {
            for (size_t place = 0; place < length; ++place) {
                std::string value;
                for (size_t i = 0; i < length; ++i)
                    value += static_cast<char>('a' + i % 26);
                value[place] = special;
                CLandXmlWriter writer { CString() };
                writer.WriteValue(value);
                ASSERT_EQ(writer.GetContent(), reference(value)) << length << " " << place;
                // A second writer is needed because content accumulates in the first.
                CLandXmlWriter attribute { CString() };
                attribute.WriteAttribute("v", value);
                ASSERT_EQ(attribute.GetContent(), " v=\"" + reference(value) + "\"")
                    << length << " " << place;
            }
        }
    }
}

TEST(LandXmlWriter, AttributeNamesAreMarkup)
{
    EXPECT_EQ(Written([](CLandXmlWriter& w) { w.WriteAttribute("desc", "a<b"); }), " desc=\"a&lt;b\"");
    // A name outside ASCII is converted as markup is.
    EXPECT_EQ(Written([](CLandXmlWriter& w) { w.WriteAttribute("n\xE9", "x"); }), " n\xC3\xA9=\"x\"");
    EXPECT_EQ(Written([](CLandXmlWriter& w) { w.WriteAttribute("empty", ""); }), " empty=\"\"");
    // An enumeration's word is markup: taken over as it is.
    EXPECT_EQ(Written([](CLandXmlWriter& w) { w.WriteMarkupAttribute("role", "to stake out"); }),
        " role=\"to stake out\"");
    // Markup still goes through the code page conversion: 0xB0 becomes C2 B0.
    EXPECT_EQ(
        Written([](CLandXmlWriter& w) { w.WriteMarkupAttribute("unit", "45\xB0"); }), " unit=\"45\xC2\xB0\"");
}

TEST(LandXmlWriter, NothingIsWrittenAfterClose)
{
    CLandXmlWriter writer { CString() };
    writer.Write("<a>");
    // The close fails, but the writer counts as closed all the same, so everything after it is
    // refused.
    EXPECT_EQ(writer.Close(), 0); // an empty path names no file
    EXPECT_EQ(writer.Write("b"), 0);
    EXPECT_EQ(writer.WriteValue("c"), 0);
    EXPECT_EQ(writer.WriteAttribute("d", "e"), 0);
    // A caller that fills reserved space itself has to check for this null.
    EXPECT_EQ(writer.Reserve(8), nullptr);
    WriteXmlDouble(1.0, writer);
    WriteXmlInt(1, writer);
    EXPECT_EQ(writer.GetContent(), "<a>");
}

TEST(LandXmlWriter, ValueWritersFormatAsSpecified)
{
    struct Case {
        void (*write)(CLandXmlWriter&);
        const char* written;
    };
    // Numbers end in a space, which separates the items of a list; booleans and text do not. The
    // sign depends on the rounded result: -0.000000004 becomes zero and loses it, -0.000000006
    // becomes -0.00000001 and keeps it. The smallest int is spelled as a subtraction because
    // 2147483648 does not fit an int.
    const Case cases[] = {
        { [](CLandXmlWriter& w) { WriteXmlDouble(1.5, w); }, "1.50000000 " },
        { [](CLandXmlWriter& w) { WriteXmlDouble(-99999999.0, w); }, "-99999999.00000000 " },
        { [](CLandXmlWriter& w) { WriteXmlDouble(0.123456785, w); },
            "0.12345678 " }, // binary value lies below ...785
        // A value that rounds to zero carries no sign.
        { [](CLandXmlWriter& w) { WriteXmlDouble(-0.000000004, w); }, "0.00000000 " },
        { [](CLandXmlWriter& w) { WriteXmlDouble(-0.0, w); }, "0.00000000 " },
        { [](CLandXmlWriter& w) { WriteXmlDouble(-0.000000006, w); }, "-0.00000001 " },
        { [](CLandXmlWriter& w) { WriteXmlDouble(1e22, w); }, "10000000000000000000000.00000000 " },
        { [](CLandXmlWriter& w) { WriteXmlInt(12, w); }, "12 " },
        { [](CLandXmlWriter& w) { WriteXmlInt(-2147483647 - 1, w); }, "-2147483648 " },
        { [](CLandXmlWriter& w) { WriteXmlBool(true, w); }, "true" },
        { [](CLandXmlWriter& w) { WriteXmlBool(false, w); }, "false" },
        { [](CLandXmlWriter& w) { WriteXmlText(CString(), w); }, "" },
        { [](CLandXmlWriter& w) { WriteXmlAttribute("desc", CString("a&b"), w); }, " desc=\"a&amp;b\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.written);
}

TEST(LandXmlWriter, DoublesMatchPrintfForManyValues)
{
    // printf is the independent reference for "%.8lf ".
    const double values[] = { 0.0, 1.0 / 3.0, 5000.125, 1000.00000005, -1234.567890125, 2.5e-9,
        123456789.987654321, 9.999999995, 0.000000005, 4.35, 1e-300 };
    for (double v : values) {
        // The longest finite double needs 309 digits, a sign, a point, 8 decimals, the space and
        // the terminator: 321 bytes.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.8lf ", v);
        EXPECT_EQ(std::string(FormatXmlDouble(v)), expected) << v;
    }
}

TEST(LandXmlWriter, DoublesMatchPrintfAcrossMagnitudes)
{
    // Random values of every size, values at exact ties of the eighth
    // decimal and values around the points where the method changes.
    std::mt19937_64 random(20240611);
    // Doubles just below 1e15 lie 0.125 apart, so nextafter gives 999999999999999.875 there.
    std::vector<double> values = { 0.5e-8, 1.5e-8, 2.5e-8, 0.125, 1e15, -1e15, 999999999999999.9, 1e15 - 0.5,
        0.999999995, 0.999999994999, 9007199254740993.0, 5e-324, std::nextafter(1e15, 0.0), -0.0 };
    for (int i = 0; i < 200000; ++i) {
        double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random);
        int exponent = std::uniform_int_distribution<int>(-40, 60)(random);
        values.push_back(std::ldexp(mantissa, exponent));
        // Decimal values as surveyors key them: 4 to 8 decimals.
        int64_t digits = std::uniform_int_distribution<int64_t>(-99999999999999, 99999999999999)(random);
        // The divisor runs from 10^4 to 10^8: i = 7 gives 10^6, which turns 123456789 into
        // 123.456789. Fourteen digits stay below 2^53, so the cast to double is exact.
        values.push_back(static_cast<double>(digits) / std::pow(10.0, i % 5 + 4));
    }
    int mismatches = 0;
    for (double v : values) {
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.8lf ", v);
        // printf's, except that a value that shows as zero has no sign.
        const std::string expected = std::strcmp(printed, "-0.00000000 ") == 0 ? "0.00000000 " : printed;
        // The increment runs only on a mismatch, so all are counted but just the first five are
        // reported.
        if (std::string(FormatXmlDouble(v)) != expected && ++mismatches <= 5)
            ADD_FAILURE() << expected << " written as " << std::string(FormatXmlDouble(v));
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(LandXmlWriter, LongTextIsWrittenWhole)
{
    // The different last character shows that the very end of the text arrives.
    std::string text(5000, 'x');
    text[4999] = 'y';
    CLandXmlWriter writer { CString() };
    WriteXmlText(CString(text), writer);
    EXPECT_EQ(writer.GetContent(), text);
}

// Adds nothing to the fixture but a suite name of its own: GoogleTest does not allow TEST and
// TEST_F to share one.
class LandXmlWriterFile : public LandXmlTest { };

TEST_F(LandXmlWriterFile, CloseReplacesTheWholeFile)
{
    std::string path = PathIn("out.xml");
    // The old content is far longer than the new seven bytes, so overwriting without truncation
    // would leave a tail of z.
    WriteBytes(path, std::string(1000, 'z'));
    CLandXmlWriter writer { CString(path) };
    writer.Write("<a></a>");
    EXPECT_EQ(ReadBytes(path), std::string(1000, 'z')); // nothing changes before Close
    EXPECT_NE(writer.Close(), 0);
    EXPECT_EQ(ReadBytes(path), "<a></a>");
    EXPECT_NE(writer.Close(), 0); // a second close does nothing more
    EXPECT_EQ(writer.Write("more"), 0);
    EXPECT_EQ(ReadBytes(path), "<a></a>");
}

TEST_F(LandXmlWriterFile, AFailedWriteIsReportedAndTheOldFileStays)
{
    std::string path = PathIn("keep.xml");
    WriteBytes(path, "old content");
    g_failPath = path.c_str();
    SetFileFaultHook(FailOnPath);
    {
        CLandXmlWriter writer { CString(path) };
        writer.Write("<new/>");
        // EXPECT rather than ASSERT, which would leave the test at once and skip resetting the
        // hook below.
        EXPECT_EQ(writer.Close(), 0);
    }
    SetFileFaultHook(nullptr);
    g_failPath = nullptr;
    EXPECT_EQ(ReadBytes(path), "old content");
}

TEST_F(LandXmlWriterFile, AFolderThatDoesNotExistFailsTheClose)
{
    // Creating the writer reports nothing; the failure shows at Close, and the folder must not be
    // created on the way.
    CLandXmlWriter writer { CString(PathIn("missing/out.xml")) };
    writer.Write("<a/>");
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_FALSE(std::filesystem::exists(PathIn("missing")));
}

namespace kw_land_xml_writer_test {

// A document of several blocks, with values that need escaping and
// conversion, so that block edges fall inside every kind of piece.
void WriteLargeDocument(CLandXmlWriter& writer)
{
    // Each round writes about 49 bytes once the numbers are long, close to 2.9 million in total.
    // The value i * 0.125 is exact in binary; i = 8 writes 1.00000000 and a space.
    for (int i = 0; i < 60000; ++i) {
        writer.Write("<P");
        writer.WriteAttribute("n", "A&<\xE9\"" + std::to_string(i));
        writer.Write(">");
        WriteXmlDouble(i * 0.125, writer);
        writer.Write("</P>");
    }
}

// Lists subfolders as well as files. The order is unspecified, so a comparison with more than one
// name would need sorting first.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace kw_land_xml_writer_test
using namespace kw_land_xml_writer_test;

TEST_F(LandXmlWriterFile, ALargeDocumentGoesOutInBlocksAndReplacesTheFileOnlyAtClose)
{
    CLandXmlWriter memory { CString() };
    WriteLargeDocument(memory);
    std::string expected(memory.GetContent());
    // Guards the test itself: below 2 MiB (2097152 bytes) the document might not span several
    // blocks.
    ASSERT_GT(expected.size(), size_t(2) << 20);

    std::string path = PathIn("big.xml");
    WriteBytes(path, "old");
    CLandXmlWriter writer { CString(path) };
    WriteLargeDocument(writer);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_NE(writer.Close(), 0);
    EXPECT_EQ(ReadBytes(path), expected);
    // A single name proves that no temporary file is left beside the result.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string> { "big.xml" });
}

TEST_F(LandXmlWriterFile, ALargeDocumentThatCannotBeWrittenLeavesTheOldFileAndNoLeftovers)
{
    std::string path = PathIn("big.xml");
    WriteBytes(path, "old");
    g_failPath = path.c_str();
    SetFileFaultHook(FailOnPath);
    {
        // The inner block destroys the writer while the fault is still active, so its clean-up is
        // covered too.
        CLandXmlWriter writer { CString(path) };
        WriteLargeDocument(writer);
        EXPECT_EQ(writer.Close(), 0);
    }
    SetFileFaultHook(nullptr);
    g_failPath = nullptr;
    EXPECT_EQ(ReadBytes(path), "old");

    // A folder that does not exist fails the first block: nothing is made.
    {
        CLandXmlWriter writer { CString(PathIn("missing/big.xml")) };
        WriteLargeDocument(writer);
        EXPECT_EQ(writer.Close(), 0);
    }
    // Covers both failures at once: a leftover of the first or a created folder named missing
    // would appear in this list.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string> { "big.xml" });
}
