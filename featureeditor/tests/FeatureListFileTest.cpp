// The feature list file as Quorrin writes and reads it: the format line by
// line, the reader's tolerance, and files that are no feature list at all.
#include "featureeditor/FeatureListFile.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/tests/ValuesShownAsZero.h"
#include "QuorrinTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The tests live in the model's namespace; the field program's records of
// the same file stay outside it.
namespace quorrin {

namespace kw_feature_list_file_test {

// Lines joined with CR LF, each ended by one.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

// The lines in front of the first feature. The count is what the file claims, not what follows: a
// later test passes 4 with fewer features, and the reader goes by the headings.
std::string Header(int count)
{
    return Lines({ "$Kestrelwick Feature File", "$Ver", "1.00", "$#Features:" }) + std::to_string(count) + "\r\n";
}

// Takes the decimal places before the limits, as the file does, but the settings are filled in the
// order minimum, maximum, places, default. The file itself puts the maximum before the minimum.
AttributeItem Numeric(const char* description, const char* field, int places, double minimum, double maximum,
    double value, int entry = 0)
{
    AttributeItem item = AttributeItem::MakeNew(AttributeKind::Numeric);
    item.description = description;
    item.databaseField = field;
    item.entryType = entry;
    item.Numeric() = { minimum, maximum, places, value };
    return item;
}

// The default is marked on the item itself; the file stores it instead as a position counted from
// 1.
AttributeItem Menu(const char* description, const char* field, std::initializer_list<MenuItem> items, int entry = 0)
{
    AttributeItem item = AttributeItem::MakeNew(AttributeKind::Menu);
    item.description = description;
    item.databaseField = field;
    item.entryType = entry;
    item.Menu() = items;
    return item;
}

AttributeItem TrueFalse(const char* description, const char* field, bool value, int entry = 0)
{
    AttributeItem item = AttributeItem::MakeNew(AttributeKind::TrueFalse);
    item.description = description;
    item.databaseField = field;
    item.entryType = entry;
    item.TrueFalse().defaultValue = value;
    return item;
}

AttributeItem Text(const char* description, const char* field, int length, const char* value, int entry = 0)
{
    AttributeItem item = AttributeItem::MakeNew(AttributeKind::Text);
    item.description = description;
    item.databaseField = field;
    item.entryType = entry;
    item.Text() = { length, value };
    return item;
}

// One feature with three attribute kinds and the entry types 1, 0 and 2, so that a mix-up of entry
// types between attributes would show.
FeatureList Manhole()
{
    FeatureItem feature;
    feature.description = "Manhole";
    feature.databaseFile = "MANHOLE";
    feature.attributes = { Numeric("Depth", "DEPTH", 2, 0, 10, 1.5, 1),
        Menu("Cover", "COVER", { { "Round", false }, { "Square", true } }),
        TrueFalse("Locked", "LOCKED", true, 2) };
    return { feature };
}

} // namespace kw_feature_list_file_test
using namespace kw_feature_list_file_test;

TEST(FeatureListFile, WritesTheManholeExampleByteForByte)
{
    // A numeric attribute is written as places, maximum, minimum and default, then a 200 line with
    // field and entry type. The menu line gives the item count 2 and the default position 2, which
    // is Square. A true/false attribute needs just one line, starting with 500.
    const std::string expected = Header(1)
        + Lines({ "$F1", "Manhole,,1,,,,MANHOLE,", "2,Depth,2,10.00,0.00,1.50,-1,", "200,DEPTH,1,",
            "3,Cover,2,2,Round,0,1,Square,0,1,", "300,COVER,0,", "500,Locked,LOCKED,2,TRUE,", "$End of File" });
    EXPECT_EQ(WriteFeatureListText(Manhole()), expected);
    EXPECT_EQ(ReadFeatureListText(expected), Manhole());
}

TEST(FeatureListFile, WritesAnEmptyListAsHeaderCountAndEndMark)
{
    EXPECT_EQ(WriteFeatureListText({}), Header(0) + "$End of File\r\n");
    EXPECT_TRUE(ReadFeatureListText(Header(0) + "$End of File\r\n").empty());
}

TEST(FeatureListFile, RoundsANumericValueInTheFileToItsDecimalPlaces)
{
    FeatureItem feature;
    feature.description = "Pipe";
    feature.databaseFile = "PIPE";
    // With no decimal places 12.7 is written as 13 and 3.2 as 3. The rounding is lasting: reading
    // the file gives 13, not 12.7.
    feature.attributes = { Numeric("Size", "SIZE", 0, 0, 12.7, 3.2) };
    const std::string text = WriteFeatureListText({ feature });
    EXPECT_NE(text.find("\r\n2,Size,0,13,0,3,-1,\r\n"), std::string::npos);
    EXPECT_EQ(ReadFeatureListText(text)[0].attributes[0].Numeric().maximum, 13.0);
}

// A value that shows as zero at its decimal places is written without a
// sign; a true negative keeps its sign.
TEST(FeatureListFile, WritesAValueThatShowsAsZeroWithoutASign)
{
    for (const ValueAtPlaces& c : ValuesNearZero()) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.places);
        FeatureItem feature;
        feature.description = "Pipe";
        feature.databaseFile = "PIPE";
        // The value as maximum, minimum and default alike.
        feature.attributes = { Numeric("Size", "SIZE", c.places, c.value, c.value, c.value) };
        // All three numbers of the line go through the same formatting, so a stray "-0.00" in any
        // one of them makes the search below fail.
        const std::string text = WriteFeatureListText({ feature });
        const std::string written = c.shown;
        const std::string line = "\r\n2,Size," + std::to_string(c.places) + "," + written + "," + written + ","
            + written + ",-1,\r\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
}

TEST(FeatureListFile, WritesAMenuWithoutDefaultWithPositionZeroAndReadsItBackAsWritten)
{
    FeatureItem feature;
    feature.description = "Tree";
    feature.databaseFile = "TREES";
    // No item is marked, which is different from a menu built with AddMenuItem, where the first
    // item is marked at once. The reader must not add a mark for position 0.
    feature.attributes = { Menu("Kind", "KIND", { { "Oak", false }, { "Ash", false } }) };
    const std::string text = WriteFeatureListText({ feature });
    EXPECT_NE(text.find("\r\n3,Kind,2,0,Oak,0,1,Ash,0,1,\r\n"), std::string::npos);
    EXPECT_EQ(ReadFeatureListText(text), FeatureList { feature });
}

// What the reader makes of single lines after "$F1" (the attribute lines
// after a feature line).
struct ReadCase {
    const char* name;
    std::string body;
    const char* description;
    const char* databaseFile;
};

class ReadsFeatureLines : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadsFeatureLines, AsTabled)
{
    // The body stands between a valid heading and the end mark, so only the feature line under
    // test varies.
    const FeatureList list = ReadFeatureListText(Header(1) + "$F1\r\n" + GetParam().body + "$End of File\r\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].description, GetParam().description);
    EXPECT_EQ(list[0].databaseFile, GetParam().databaseFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsFeatureLines,
    ::testing::Values(ReadCase { "OneCharacterDescription", "A,,1,,,,A,\r\n", "A", "A" },
        ReadCase { "EmptyFieldSixTakesTheDescription", "Tree,,1,,,,,\r\n", "Tree", "Tree" },
        ReadCase { "LoneLineFeedsAreLineEnds", "Pole,,1,,,,POLES,\n", "Pole", "POLES" }),
    [](const auto& info) { return info.param.name; });

TEST(FeatureListFile, ReadsATextAttributeFromItsTwoLines)
{
    // There is no end mark here; the reader still returns the attribute it has read.
    const FeatureList list
        = ReadFeatureListText(Header(1) + Lines({ "$F1", "Tree,,1,,,,TREES,", "1,Remarks,30,", "100,REMARKS,0,none," }));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].attributes.size(), 1u);
    EXPECT_EQ(list[0].attributes[0], Text("Remarks", "REMARKS", 30, "none", 0));
}

TEST(FeatureListFile, ReadsTrueOnlyFromCapitalTRUE)
{
    // The word is compared with its case: "true" gives false, the same as FALSE, and the attribute
    // is kept all the same.
    for (const auto& [line, expected] : { std::pair { "500,Paved,PAVED,0,TRUE,", true },
             std::pair { "500,Paved,PAVED,0,true,", false }, std::pair { "500,Paved,PAVED,0,FALSE,", false } }) {
        const FeatureList list = ReadFeatureListText(Header(1) + Lines({ "$F1", "Road,,1,,,,ROADS,", line }));
        ASSERT_EQ(list.at(0).attributes.size(), 1u) << line;
        EXPECT_EQ(list[0].attributes[0], TrueFalse("Paved", "PAVED", expected, 0)) << line;
    }
}

TEST(FeatureListFile, TakesFeaturesOnlyThroughConsecutiveNumbers)
{
    struct Case {
        std::initializer_list<const char*> headings;
        size_t kept;
    };
    // The reader waits for the next number in turn. $F1 $F2 $F2 $F3 keeps three, as the repeated
    // $F2 is passed over while 3 is awaited; $F2 $F1 keeps only the second heading's feature. A
    // heading without a number, or with one too large for an int, is passed over too.
    for (const Case& c : { Case { { "$F1", "$F3" }, 1 }, Case { { "$F1", "$F2", "$F2", "$F3" }, 3 },
             Case { { "$F2", "$F1" }, 1 }, Case { { "$F", "$F1" }, 1 }, Case { { "$F99999999999", "$F1" }, 1 } }) {
        std::string text = Header(4);
        int n = 0;
        for (const char* heading : c.headings)
            text += std::string(heading) + "\r\nF" + std::to_string(++n) + ",,1,,,,,\r\n1,Note,5,\r\n";
        const FeatureList list = ReadFeatureListText(text);
        EXPECT_EQ(list.size(), c.kept) << text;
        // One note follows every heading. If the note of a refused feature were added to the
        // feature before it, that one would have two.
        for (const FeatureItem& feature : list)
            EXPECT_EQ(feature.attributes.size(), 1u);
    }
}

TEST(FeatureListFile, ReadsALineOfAnyLengthWhole)
{
    // The attribute after the long line shows that reading goes on at the true next line, not
    // somewhere inside the 100000 characters.
    const std::string longDefault(100000, 'd');
    const std::string text = Header(1) + "$F1\r\nFence,,1,,,,FENCES,\r\n1,Remark,100000,\r\n100,REMARK,0," + longDefault
        + ",\r\n1,Fake,5,\r\n$End of File\r\n";
    const FeatureList list = ReadFeatureListText(text);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].attributes.size(), 2u);
    EXPECT_EQ(list[0].attributes[0].Text().defaultText.GetLength(), 100000);
    EXPECT_EQ(list[0].attributes[1].description, "Fake");
}

TEST(FeatureListFile, IgnoresASecondLineThatDoesNotFollowItsOwnAttribute)
{
    // A second line counts only right after a first line of its own kind. The 100 line before any
    // feature, the 200 line with no attribute, the 300 line after a text and the 100 line after a
    // numeric are all dropped. The attributes then get their field names from their descriptions,
    // Note giving NOTE.
    const FeatureList list = ReadFeatureListText(Header(1)
        + Lines({ "100,ORPHAN,1,x,", "$F1", "Tree,,1,,,,TREES,", "200,NOTHING,1,", "1,Note,5,", "300,WRONG,2,",
            "2,Height,1,9.0,0.0,1.0,-1,", "100,WRONG,1,text," }));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].attributes.size(), 2u);
    EXPECT_EQ(list[0].attributes[0], Text("Note", "NOTE", 5, "", 0));
    EXPECT_EQ(list[0].attributes[1], Numeric("Height", "HEIGHT", 1, 0, 9, 1));
}

TEST(FeatureListFile, ReadsWhatItCanOfFilesThatAreNoFeatureList)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t features;
    };
    // Repeatable noise: 7919 is odd, so the low byte runs through all 256 values, sixteen times in
    // 4096 bytes.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    // The truncated case takes 12 bytes off this text, which cuts the menu line after "Oak,0,".
    // The feature itself was read before that and is kept.
    const std::string good = Header(1) + Lines({ "$F1", "Tree,,1,,,,TREES,", "3,Kind,2,1,Oak,0,1,Ash,0,1," });
    for (const Case& c : {
             Case { "binary", binary, 0 },
             Case { "truncated", good.substr(0, good.size() - 12), 1 },
             Case { "attributes before any feature", Lines({ "1,Note,5,", "2,H,2,1,0,0,-1," }) + good, 1 },
             Case { "menu count of two billion",
                 Header(1) + Lines({ "$F1", "Tree,,1,,,,TREES,", "3,Kind,2000000000,1,Oak,0,1," }), 1 },
             Case { "negative lengths and counts",
                 Header(1) + Lines({ "$F1", "Tree,,1,,,,TREES,", "1,Note,-5,", "3,Kind,-3,1,Oak,0,1,",
                     "2,H,-2147483648,1,0,0,-1,", "3,Sub,1,1,Oak,-1,1," }),
                 1 },
             Case { "sub-item counts beyond the line",
                 Header(1) + Lines({ "$F1", "Tree,,1,,,,TREES,", "3,Kind,1,1,Oak,2000000000,1,Young,Old," }), 1 },
             Case { "zero bytes", std::string("$F1\r\nT\0ree,,1,,,,X,\r\n", 22), 1 },
         }) {
        // What matters first is that reading ends normally with the expected count, whatever the
        // numbers in the file claim.
        const FeatureList list = ReadFeatureListText(c.bytes);
        EXPECT_EQ(list.size(), c.features) << c.name;
        // Whatever was read is written and read back the same.
        const std::string written = WriteFeatureListText(list);
        // The first reading may drop or repair things, so it is the written text that must stay
        // the same on a second round.
        EXPECT_EQ(WriteFeatureListText(ReadFeatureListText(written)), written) << c.name;
    }
}

TEST(FeatureListFile, KeepsOnlyTheMenuItemsTheLineHolds)
{
    // The stated count is no more than a claim, and items are taken while the line has them. The
    // default position refers to items as they stand in the line: in Size it is Big, which is
    // dropped, so Small stays unmarked instead of inheriting the mark.
    const FeatureList list = ReadFeatureListText(Header(1)
        + Lines({ "$F1", "Tree,,1,,,,TREES,", "3,Kind,2000000000,2,Oak,0,1,Ash,0,1,", "3,Size,3,1,Big,-1,1,Small,0,1,",
            "3,Age,1,1,Tree,2,1,Young,Old," }));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].attributes.size(), 3u);
    EXPECT_EQ(list[0].attributes[0].Menu(), (MenuSettings { { "Oak", false }, { "Ash", true } }));
    // A negative sub-item count adds nothing.
    EXPECT_EQ(list[0].attributes[1].Menu(), (MenuSettings { { "Small", false } }));
    // A positive one stands for one item per sub-name; only the first is marked.
    EXPECT_EQ(list[0].attributes[2].Menu(), (MenuSettings { { "Tree - Young", true }, { "Tree - Old", false } }));
}

TEST(FeatureListFile, Fields)
{
    EXPECT_EQ(CountFields(""), 0);
    EXPECT_EQ(CountFields("a"), 1);
    // What follows the last comma counts as a field even when it is empty, so two commas make
    // three. ExtractField is stricter and returns only a field that has a comma after it.
    EXPECT_EQ(CountFields("a,b,"), 3);
    EXPECT_EQ(ExtractField("a,b,c", 0), "a");
    EXPECT_EQ(ExtractField("a,b,c", 1), "b");
    EXPECT_EQ(ExtractField("a,b,c", 2), ""); // no comma after it
    EXPECT_EQ(ExtractField("", 0), "");
    // Reading stops at the first character that is no digit. An empty field gives 0, and a number
    // too large is held at the greatest int.
    EXPECT_EQ(FieldAsInt("x,-12abc,", 1), -12);
    EXPECT_EQ(FieldAsInt("x,,", 1), 0);
    EXPECT_EQ(FieldAsInt("x,99999999999,", 1), 2147483647);
    EXPECT_EQ(FieldAsDouble("x,2.5e1,", 1), 25.0);
    // "inf" and "nan" are words a standard number parser accepts; here they become 0, so no such
    // value gets into a range.
    EXPECT_EQ(FieldAsDouble("x,inf,", 1), 0.0);
    EXPECT_EQ(FieldAsDouble("x,nan,", 1), 0.0);
}

TEST(FeatureListFile, SavesCreatingANewFileAndReplacingAnOldOneWhole)
{
    QuorrinTempFolder folder;
    const CString path = PathJoin(folder.Path(), "new list.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, Manhole()));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, WriteFeatureListText(Manhole()));

    // A failed write leaves the old file as it was.
    SetFileFaultHook([](const std::string&) { return true; });
    // An empty list is offered, so the old content could not be mistaken for the result of this
    // save.
    EXPECT_FALSE(SaveFeatureListFile(path, {}));
    SetFileFaultHook(nullptr);
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, WriteFeatureListText(Manhole()));

    FeatureList read;
    EXPECT_TRUE(LoadFeatureListFile(path, read));
    EXPECT_EQ(read, Manhole());
    // "read" still holds the manhole from the load before; a failed load must empty it, not leave
    // the old list in place.
    EXPECT_FALSE(LoadFeatureListFile(PathJoin(folder.Path(), "missing.fea"), read));
    EXPECT_TRUE(read.empty());
}

TEST(FeatureListModel, MakeDatabaseField)
{
    // Spaces become underscores, letters become capitals, and the name is cut to 10 characters:
    // "Pipe diameter" gives PIPE_DIAME. Just one leading character goes if it is no letter, so "12
    // Main St." keeps its 2 and "-1AB" keeps its 1. A byte outside ASCII is dropped.
    for (const auto& [text, field] : { std::pair { "Pipe diameter", "PIPE_DIAME" },
             std::pair { "12 Main St.", "2_MAIN_ST" }, std::pair { "", "" }, std::pair { "-1AB", "1AB" },
             // Every character a table's field name cannot hold goes, the
             // apostrophe, the quote, the slash, '?' and '|' with the set.
             std::pair { "a`~.,;:!@#$%^&*()-+={}[]<>\\b'\"/?|_", "AB_" }, std::pair { "Owner's name", "OWNERS_NAM" },
             std::pair { "Locked?", "LOCKED" }, std::pair { "H\xF6he", "HHE" } })
        EXPECT_EQ(MakeDatabaseField(text), field) << text;
}

TEST(FeatureListModel, MenuDefaultMark)
{
    MenuSettings items;
    // The first item added to an empty menu becomes the default by itself; later ones do not take
    // the mark over.
    AddMenuItem(items, "A");
    AddMenuItem(items, "B");
    AddMenuItem(items, "C");
    EXPECT_EQ(items, (MenuSettings { { "A", true }, { "B", false }, { "C", false } }));
    // The index counts from 0, unlike the position in the file. The old mark is taken away, so one
    // item at most is the default.
    SetMenuDefault(items, 1);
    EXPECT_EQ(items, (MenuSettings { { "A", false }, { "B", true }, { "C", false } }));
    // Deleting the marked item marks the first of those that remain.
    DeleteMenuItem(items, 1);
    EXPECT_EQ(items, (MenuSettings { { "A", true }, { "C", false } }));
    // C is not marked, so deleting it leaves the mark on A.
    DeleteMenuItem(items, 1);
    EXPECT_EQ(items, (MenuSettings { { "A", true } }));
}

// Other tests set just the members they care about after MakeNew and rely on these values for the
// rest.
TEST(FeatureListModel, NewAttributesStartFromTheirDefaults)
{
    const AttributeItem numeric = AttributeItem::MakeNew(AttributeKind::Numeric);
    EXPECT_EQ(numeric.Numeric().decimalPlaces, 2);
    EXPECT_EQ(numeric.Numeric().minimum, 0.0);
    EXPECT_EQ(AttributeItem::MakeNew(AttributeKind::Text).Text().maximumLength, 30);
    EXPECT_TRUE(AttributeItem::MakeNew(AttributeKind::Menu).Menu().empty());
    EXPECT_FALSE(AttributeItem::MakeNew(AttributeKind::TrueFalse).TrueFalse().defaultValue);
    EXPECT_EQ(numeric.entryType, 0);
}

} // namespace quorrin
