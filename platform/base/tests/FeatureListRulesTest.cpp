// What a feature list may hold: the field names made from descriptions, the
// limits of the attribute tables, the duplicates that would lose a point's
// attributes, and the text of files other programs saved.
#include "FeatureListRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace featurelist;

namespace {

Attribute Text(const std::string& description, const std::string& field, int length = 30)
{
    Attribute a;
    a.description = description;
    a.fieldName = field;
    a.kind = Kind::Text;
    a.textLength = length;
    return a;
}

Attribute Numeric(const std::string& description, const std::string& field, double minimum, double maximum, int decimals)
{
    Attribute a;
    a.description = description;
    a.fieldName = field;
    a.kind = Kind::Numeric;
    a.minimum = minimum;
    a.maximum = maximum;
    a.decimals = decimals;
    return a;
}

Feature MakeFeature(const std::string& description, const std::string& table, std::vector<Attribute> attributes)
{
    return Feature { description, table, std::move(attributes) };
}

// The one problem a list has, or what it has instead.
std::string OnlyProblem(const std::vector<Feature>& list)
{
    const std::vector<std::string> problems = CheckFeatureList(list);
    if (problems.size() != 1)
        return DescribeProblems(std::to_string(problems.size()) + " problems:", problems);
    return problems[0];
}

} // namespace

TEST(FeatureListRules, FieldNamesMadeFromDescriptionsAreNamesATableTakes)
{
    // Spaces become underscores, letters are raised, other characters are dropped and the result
    // is cut to ten: "Pipe diameter" gives PIPE_DIAME. Of a leading run that is no letter only the
    // first character goes, so "12 Main St." keeps its 2 and "-1AB" its 1.
    const std::pair<const char*, const char*> cases[] = {
        { "Pipe diameter", "PIPE_DIAME" },
        { "12 Main St.", "2_MAIN_ST" },
        { "-1AB", "1AB" },
        { "", "" },
        { "Owner's name", "OWNERS_NAM" },
        { "Locked?", "LOCKED" },
        { "H\xF6he", "HHE" },
        { "a/b|c\"d", "ABCD" },
        { "a`~.,;:!@#$%^&*()-+={}[]<>\\b_", "AB_" },
    };
    for (const auto& [description, field] : cases) {
        EXPECT_EQ(MakeFieldName(description), field) << description;
        const std::string made = MakeFieldName(description);
        // What is made from a description that begins with a letter is
        // always a name the table takes.
        if (!made.empty() && made[0] >= 'A' && made[0] <= 'Z') {
            // Names such as 2_MAIN_ST are left out of this check, because a table refuses a
            // leading digit, as "1X" below shows.
            EXPECT_TRUE(IsTableFieldName(made)) << description;
        }
    }
    // A field name given outright is raised and cut to ten characters.
    EXPECT_EQ(TableFieldName("pipe_diameter_outer"), "PIPE_DIAME");
    EXPECT_EQ(TableFieldName("Depth"), "DEPTH");
    // Each name breaks one rule. "OWNER'S_NA" is just ten characters long, so only its apostrophe
    // can refuse it, while "ABCDEFGHIJK" has good characters but is one too long.
    for (const char* refused : { "", "OWNER'S_NA", "LOCKED?", "H\xD6HE", "_X", "1X", "ABCDEFGHIJK" })
        EXPECT_FALSE(IsTableFieldName(refused)) << refused;
    // Lower case is accepted, and so are a digit and an underscore after the first letter.
    EXPECT_TRUE(IsTableFieldName("a_1"));
}

TEST(FeatureListRules, EachWayAListLosesAttributesIsNamed)
{
    // A list with one thing wrong, and a fragment of the message that must name it; `what` only
    // labels a failure.
    struct Case {
        const char* what;
        std::vector<Feature> list;
        const char* named;
    };
    // Each list keeps everything else valid, so that one problem is all it has. The repeated
    // feature has two different tables, for instance, and its names differ in case only, which
    // still counts as the same. The numeric range needs 16 digits for 1e15, the point, 6 decimals
    // and a spare: 24.
    const Case cases[] = {
        { "a feature twice", { MakeFeature("Pipe", "PIPES", {}), MakeFeature("pipe", "PIPES2", {}) },
            "The feature \"pipe\" is in the list twice" },
        { "two features in one table", { MakeFeature("Oak", "TREES", {}), MakeFeature("Ash", "trees", {}) },
            "The features \"Oak\" and \"Ash\" share the database file trees" },
        { "field names cut to one",
            { MakeFeature("Pipe", "PIPES",
                { Text("Pipe diameter inner", "PIPE_DIAMETER_IN"), Text("Pipe diameter outer", "PIPE_DIAMETER_OUT") }) },
            "the attributes \"Pipe diameter inner\" and \"Pipe diameter outer\" share the database field PIPE_DIAME" },
        { "a field a table refuses", { MakeFeature("Gate", "GATES", { Text("Owner's name", "OWNER'S_NA") }) },
            "has the database field OWNER'S_NA, which a table cannot take" },
        { "the point ID's field", { MakeFeature("Gate", "GATES", { Text("Name", "name") }) },
            "has the database field NAME, which holds the point ID" },
        { "no field", { MakeFeature("Gate", "GATES", { Text("Note", "") }) }, "has no database field" },
        { "text longer than a field", { MakeFeature("Gate", "GATES", { Text("Note", "NOTE", 255) }) },
            "takes up to 255 characters; a table field holds 254" },
        { "a range too wide", { MakeFeature("Pipe", "PIPES", { Numeric("Depth", "DEPTH", 0, 1e15, 6) }) },
            "needs 24 characters for its range with 6 decimals; a table field holds 20" },
        { "a table name outside the folder", { MakeFeature("Evil", "../outside", {}) },
            "the database file \"../outside\" cannot name a file of the project folder" },
        { "a comma", { MakeFeature("Gate, wood", "GATES", {}) }, "holds a comma" },
    };
    for (const Case& c : cases)
        EXPECT_NE(OnlyProblem(c.list).find(c.named), std::string::npos) << c.what << ": " << OnlyProblem(c.list);

    // Built by hand, since the helpers above make no menus. The second item is one character over
    // the limit.
    Attribute menu;
    menu.description = "Kind";
    menu.fieldName = "KIND";
    menu.kind = Kind::Menu;
    menu.menuItems = { "Pin", std::string(255, 'x') };
    EXPECT_NE(OnlyProblem({ MakeFeature("Mark", "MARKS", { menu }) }).find("menu item longer than 254"), std::string::npos);
    std::vector<Attribute> many;
    // The names A0 to A254 are short and all different, and each text is one character long, so
    // the number of attributes is the only thing wrong.
    for (int i = 0; i < 255; ++i)
        many.push_back(Text("A" + std::to_string(i), "A" + std::to_string(i), 1));
    EXPECT_NE(OnlyProblem({ MakeFeature("Wide", "WIDE", many) }).find("it has 255 attributes; a table holds 254"),
        std::string::npos);
}

TEST(FeatureListRules, EveryLimitItAllowsPasses)
{
    std::vector<Attribute> most;
    // Fills the table exactly to its limit, where the test above goes one attribute over.
    for (int i = 0; i < kMaxAttributes; ++i)
        most.push_back(Text("A" + std::to_string(i), "A" + std::to_string(i), 1));
    Attribute menu;
    menu.description = "Kind";
    menu.fieldName = "KIND";
    menu.kind = Kind::Menu;
    menu.menuItems = { "Pin", std::string(kMaxTextLength, 'x') };
    // The widest range a numeric field holds: 19 characters and a spare.
    ASSERT_EQ(NumericFieldWidth(-999999999999.5, 999999999999.5, 6), 21);
    // One sign, 11 digits, the point, 6 decimals and the spare make 20, the most a field holds;
    // the 12 digits of the line above make 21.
    ASSERT_EQ(NumericFieldWidth(-99999999999.5, 99999999999.5, 6), 20);
    // The field owner_name_long passes because it is judged after being raised and cut to
    // OWNER_NAME, ten characters.
    const std::vector<Feature> list = {
        MakeFeature("Wide", "WIDE", most),
        MakeFeature("Mark", "MARKS",
            { Text("Note", "NOTE", kMaxTextLength), menu, Numeric("Depth", "DEPTH", -99999999999.5, 99999999999.5, 6),
                Text("Owner", "owner_name_long") }),
    };
    EXPECT_TRUE(CheckFeatureList(list).empty()) << DescribeProblems("", CheckFeatureList(list));
}

TEST(FeatureListRules, FilesOfOtherProgramsReadAsTheirTextOrSaySoAndACutFileLacksItsEndMark)
{
    // The bytes F6 and D6 are what sets the encodings apart; with ASCII alone the UTF-8 form would
    // differ from the plain one by its mark only.
    const std::string text = "$Kestrelwick Feature File\r\n$F1\r\nH\xF6he,,1,,,,H\xD6HE,\r\n$End of File\r\n";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    std::string utf8 = "\xEF\xBB\xBF";
    std::string bare16;
    // Widening a byte with a zero is right UTF-16 here because the bytes used have the same value
    // as their code points, which does not hold for 0x80 to 0x9F.
    for (unsigned char c : text) {
        utf16le += static_cast<char>(c);
        utf16le += '\0';
        utf16be += '\0';
        utf16be += static_cast<char>(c);
        // The same little-endian pairs without a mark in front, so the decoder has to tell the
        // encoding from the content.
        bare16 += static_cast<char>(c);
        bare16 += '\0';
        if (c >= 0x80) {
            // F6 becomes C3 B6: its top two bits go into the lead byte, its low six into the
            // continuation byte.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(c);
        }
    }
    for (const std::string& bytes : { text, utf16le, utf16be, utf8, bare16 }) {
        std::string decoded;
        EXPECT_TRUE(DecodeFeatureListBytes(bytes, decoded));
        EXPECT_EQ(decoded, text);
        EXPECT_TRUE(EndsWithEndMark(decoded));
    }
    std::string decoded;
    // A character the program's text has no byte for (U+4E00), UTF-16 cut
    // in half, a zero byte in a plain file.
    EXPECT_FALSE(DecodeFeatureListBytes(std::string("\xFF\xFE" "A\0\x00\x4E", 6), decoded));
    // Without its last byte the text has an odd length, so the final pair is incomplete.
    EXPECT_FALSE(DecodeFeatureListBytes(utf16le.substr(0, utf16le.size() - 1), decoded));
    EXPECT_FALSE(DecodeFeatureListBytes(std::string("$F1\r\nA\0B,,1,\r\n", 14), decoded));

    // Eight characters less leave "$End o" at the end, a mark cut in the middle.
    EXPECT_FALSE(EndsWithEndMark(text.substr(0, text.size() - 8)));
    EXPECT_FALSE(EndsWithEndMark(""));
    // The mark needs no line end after it, and the empty lines that follow it in the next check do
    // no harm.
    EXPECT_TRUE(EndsWithEndMark("$End of File"));
    EXPECT_TRUE(EndsWithEndMark("x\n$End of File\n\n"));
}
