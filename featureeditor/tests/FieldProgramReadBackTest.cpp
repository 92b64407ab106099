// Every file Quorrin writes is what the field program reads: its reader
// (records/CFeatureList::Parse) finds the same features and attributes.
#include "QuorrinTestSupport.h"
#include "featureeditor/FeatureListFile.h"
#include "records/CFeatureList.h"
#include "shell/KestrelwickApp.h"

#include "platform/base/FeatureListRules.h"
#include "platform/base/FileIo.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The tests live in the model's namespace; the field program's records of
// the same file stay outside it.
namespace quorrin {

namespace kw_field_program_read_back_test {

// A list with every kind, limit, default, menu and entry type.
FeatureList EveryKindList(int features)
{
    FeatureList list;
    for (int f = 0; f < features; ++f) {
        FeatureItem feature;
        feature.description.Format("Feature %d", f + 1);
        feature.databaseFile.Format("TABLE%d", f + 1);
        for (int a = 0; a < 8; ++a) {
            // Entry types run 0, 1, 2 along the attributes and start one further on with each
            // feature, so feature 1, attribute 3 gets (1 + 3) % 3 = 1. That one is a true/false
            // attribute, and the assignment near the end of the loop turns its 1 into 2; entry
            // type 1 appears on the other three kinds only.
            const int entry = (f + a) % 3;
            CString description;
            description.Format("Attr %d %d", f, a);
            AttributeItem item;
            // Eight attributes over four cases give a feature each kind twice: attributes 0 and 4
            // are numeric, 1 and 5 text, 2 and 6 menus, 3 and 7 true/false.
            switch (a % 4) {
            case 0: {
                item = AttributeItem::MakeNew(AttributeKind::Numeric);
                // Places run from 0 to 6, and 1000.25 + f does not always fit in them: feature 0,
                // attribute 0 has 0 places, so its maximum of 1000.25 can only be written as 1000.
                // This is why numbers are compared after rounding and not as they stand here.
                const int places = (f + a) % 7;
                item.Numeric() = { -1.5 * a, 1000.25 + f, places, a == 0 ? -1.5 * a : 2.0 };
                break;
            }
            case 1:
                item = AttributeItem::MakeNew(AttributeKind::Text);
                // The modulus is the limit plus one, so lengths stay within 0 and the limit, both
                // included; feature 0 starts at zero.
                item.Text().maximumLength = (f * 7) % (featurelist::kMaxTextLength + 1);
                item.Text().defaultText = f % 2 == 0 ? CString() : CString("default text");
                break;
            case 2: {
                item = AttributeItem::MakeNew(AttributeKind::Menu);
                // Menus have 2 to 6 items. Feature 1, attribute 2 gets 2 + 3 % 5 = 5 of them, with
                // the default at 1 % 5, which is "Item 2".
                const int items = 2 + (f + a) % 5;
                for (int k = 0; k < items; ++k) {
                    CString text;
                    text.Format("Item %d", k + 1);
                    // Features 2, 5, 8 and so on get no default item at all, so a menu without a
                    // default must survive the file as well. The others have exactly one, because
                    // f % items is always below items.
                    item.Menu().push_back({ text, (f % 3 != 2) && k == f % items });
                }
                break;
            }
            default:
                item = AttributeItem::MakeNew(AttributeKind::TrueFalse);
                item.TrueFalse().defaultValue = f % 2 == 1;
                break;
            }
            item.description = description;
            item.databaseField = MakeDatabaseField(description);
            item.entryType = item.Kind() == AttributeKind::TrueFalse && entry == 1 ? 2 : entry;
            feature.attributes.push_back(item);
        }
        list.push_back(feature);
    }
    return list;
}

// Compares what the field program read with Quorrin's list, with the
// values as the file carries them (numbers rounded to their places).
void ExpectFieldProgramReads(const FeatureList& expected, const CString& path)
{
    CFeatureList field;
    // A failed ASSERT returns from this helper only, and the test that called it goes on. The
    // asserts here guard the indexing that follows them; differences in single values are only
    // EXPECTs, so one run reports as many as it can.
    ASSERT_EQ(field.Parse(path), 1);
    ASSERT_EQ(field.GetFeatureCount(), static_cast<int>(expected.size()));
    for (size_t f = 0; f < expected.size(); ++f) {
        const FeatureDef& feature = field.Features()[f];
        // Names the feature in the failure message, since the line number alone would be the same
        // for all of them.
        SCOPED_TRACE(std::string(expected[f].description));
        EXPECT_EQ(feature.description, expected[f].description);
        EXPECT_EQ(feature.tableName, expected[f].databaseFile);
        ASSERT_EQ(feature.attributes->size(), expected[f].attributes.size());
        for (size_t a = 0; a < expected[f].attributes.size(); ++a) {
            const AttributeItem& want = expected[f].attributes[a];
            const AttributeDef& got = (*feature.attributes)[a];
            EXPECT_EQ(got.name, want.description);
            EXPECT_EQ(got.fieldName, want.databaseField);
            // The two programs have separate types for the kind; the cast holds only while the
            // numbers of AttributeKind match the kind numbers of the field program. Reordering the
            // enum would show up here.
            EXPECT_EQ(got.kind, static_cast<int>(want.Kind()));
            EXPECT_EQ(got.entryType, want.entryType);
            switch (want.Kind()) {
            case AttributeKind::Numeric: {
                // Numeric, text and true/false settings are read from the front of a list of
                // options, while a menu has one entry per item.
                const NumericOption& o = got.numericOptions->front();
                const NumericSettings& n = want.Numeric();
                CString text;
                EXPECT_EQ(o.decimals, n.decimalPlaces);
                // The expected number takes the same way as the one in the file, out to text and
                // back: 1000.25 with 0 places becomes "1000" and then 1000.0. Both sides then come
                // from the same decimal digits, so an exact comparison is right and no tolerance
                // is needed.
                text.Format("%.*f", n.decimalPlaces, n.minimum);
                EXPECT_EQ(o.minimum, std::strtod(text, nullptr));
                text.Format("%.*f", n.decimalPlaces, n.maximum);
                EXPECT_EQ(o.maximum, std::strtod(text, nullptr));
                text.Format("%.*f", n.decimalPlaces, n.defaultValue);
                EXPECT_EQ(o.defaultValue, std::strtod(text, nullptr));
                break;
            }
            case AttributeKind::Text:
                EXPECT_EQ(got.textOptions->front().maximumLength, want.Text().maximumLength);
                EXPECT_EQ(got.textOptions->front().defaultText, want.Text().defaultText);
                break;
            case AttributeKind::Menu: {
                ASSERT_EQ(got.menuItems->size(), want.Menu().size());
                for (size_t k = 0; k < want.Menu().size(); ++k) {
                    EXPECT_EQ((*got.menuItems)[k].text, want.Menu()[k].text);
                    // The field program keeps the default mark as a number and Quorrin as a bool,
                    // so the number is reduced to zero or not zero before comparing.
                    EXPECT_EQ((*got.menuItems)[k].isDefault != 0, want.Menu()[k].isDefault);
                }
                break;
            }
            case AttributeKind::TrueFalse:
                EXPECT_EQ(got.trueFalseOptions->front().defaultValue != 0, want.TrueFalse().defaultValue);
                break;
            }
        }
    }
}

// Shared by the tests below: files go to a temporary folder, and message boxes are recorded in
// boxes.shown, where a test can check that none appeared or what one said. GoogleTest builds a new
// fixture object for each test, so neither boxes nor files carry over from one to the next.
class FieldProgramReadBack : public ::testing::Test {
protected:
    void SetUp() override { boxes.Install(IDOK); }
    ScriptedMessageBoxes boxes;
    QuorrinTempFolder folder;
};

} // namespace kw_field_program_read_back_test
using namespace kw_field_program_read_back_test;

TEST_F(FieldProgramReadBack, ReadsEveryKindOfAttributeOfATwoHundredFeatureList)
{
    // Two hundred features of eight attributes make 1600 attributes, enough for the cycles of 3
    // entry types, 5 menu sizes and 7 decimal places to meet in many combinations.
    const FeatureList list = EveryKindList(200);
    const CString path = folder.File("every kind.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, list));
    ExpectFieldProgramReads(list, path);

    // Quorrin's own reader gives the list back; its numbers as the file
    // carries them, which are written the same again.
    FeatureList read;
    ASSERT_TRUE(LoadFeatureListFile(path, read));
    ASSERT_EQ(read.size(), list.size());
    EXPECT_EQ(WriteFeatureListText(read), WriteFeatureListText(list));
    // Numeric attributes are left out because their limits may come back rounded, 1000 for
    // 1000.25, and so would not equal the originals. The comparison of the two written texts above
    // covers them instead.
    for (size_t f = 0; f < list.size(); ++f)
        for (size_t a = 0; a < list[f].attributes.size(); ++a)
            if (list[f].attributes[a].Kind() != AttributeKind::Numeric) {
                EXPECT_EQ(read[f].attributes[a], list[f].attributes[a]);
            }
    // Covers the whole test: saving and both readers must have worked without a message box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FieldProgramReadBack, FixturesOpenInQuorrinAndSaveToWhatTheFieldProgramReadsTheSame)
{
    const std::string fixtures = std::string(KW_TESTDATA) + "/features";
    DIR* dir = ::opendir(fixtures.c_str());
    ASSERT_NE(dir, nullptr);
    int files = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length is checked first because size() - 4 is unsigned: for "." it would wrap to a
        // huge position and substr would throw. The directory entries "." and ".." are dropped
        // here too.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".fea")
            continue;
        SCOPED_TRACE(name);
        ++files;
        FeatureList list;
        ASSERT_TRUE(LoadFeatureListFile(CString(fixtures + "/" + name), list));
        // The copy goes to the temporary folder under the same name, so the fixtures themselves
        // are never written to.
        const CString saved = folder.File(name.c_str());
        ASSERT_TRUE(SaveFeatureListFile(saved, list));
        // The expected values are what Quorrin loaded from the fixture, so this compares the two
        // programs' view of the saved copy, not the copy with the fixture byte by byte.
        ExpectFieldProgramReads(list, saved);
    }
    ::closedir(dir);
    // Without this a folder with no matching files would pass, as the loop would check nothing.
    EXPECT_GE(files, 3);
}

TEST_F(FieldProgramReadBack, DescriptionsThatLookLikeHeadingsReadBackInBothReaders)
{
    FeatureList list = EveryKindList(4);
    // The descriptions copy the shapes of the file's own "$" lines: a heading with a number, one
    // without, a word that begins like one, and the end mark. A reader that went by the look of a
    // line instead of its place would start a feature too many or stop early, and the counts and
    // names below would differ.
    list[0].description = "$FENCE";
    list[0].databaseFile = "$FENCE";
    list[1].description = "$F2";
    list[2].description = "$End of File";
    list[3].description = "$F";
    const CString path = folder.File("dollar.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, list));
    ExpectFieldProgramReads(list, path);
    FeatureList read;
    ASSERT_TRUE(LoadFeatureListFile(path, read));
    ASSERT_EQ(read.size(), list.size());
    for (size_t f = 0; f < list.size(); ++f) {
        EXPECT_EQ(read[f].description, list[f].description);
        EXPECT_EQ(read[f].attributes.size(), list[f].attributes.size());
    }
    EXPECT_EQ(WriteFeatureListText(read), WriteFeatureListText(list));
}

// A menu line of a million items (over 10 MB) is read by both readers in
// one pass: the time grows with the line, not with its square.
TEST_F(FieldProgramReadBack, AMenuLineOfTenMegabytesIsReadByBothReaders)
{
    FeatureList list(1);
    list[0].description = "Pole";
    list[0].databaseFile = "POLES";
    AttributeItem menu = AttributeItem::MakeNew(AttributeKind::Menu);
    menu.description = "Owner";
    menu.databaseField = "OWNER";
    constexpr int kItems = 1000000;
    for (int k = 0; k < kItems; ++k) {
        CString text;
        // The fixed width makes each item 13 characters, so a million items take at least
        // 13,000,000 bytes before separators, which clears the 10,000,000 asserted after saving.
        text.Format("Owner %07d", k);
        // Only the last item is the default, so finding the mark there later shows that the reader
        // got to the end of the line and kept text and mark together.
        menu.Menu().push_back({ text, k == kItems - 1 });
    }
    list[0].attributes.push_back(menu);
    const CString path = folder.File("long menu.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, list));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ASSERT_GT(bytes.size(), 10u * 1000 * 1000);

    CFeatureList field;
    ASSERT_EQ(field.Parse(path), 1);
    ASSERT_EQ(field.GetFeatureCount(), 1);
    const auto& items = *field.Features()[0].attributes->front().menuItems;
    ASSERT_EQ(items.size(), static_cast<size_t>(kItems));
    EXPECT_EQ(items.back().text, "Owner 0999999");
    EXPECT_EQ(items.back().isDefault, 1);

    FeatureList read;
    ASSERT_TRUE(LoadFeatureListFile(path, read));
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].attributes[0].Menu().size(), static_cast<size_t>(kItems));
    EXPECT_EQ(read[0].attributes[0], menu);
}

// Items with sub-items all take the names after the item list; a line of
// many such items makes no more items than it has fields.
TEST_F(FieldProgramReadBack, SubItemsOfAMenuStayWithinTheLine)
{
    std::string line = "3,Kind,";
    constexpr int kItems = 20000;
    // Each of the 20000 items asks for 20000 names, but only 20000 names follow in total. Giving
    // every item names of its own would take 400,000,000 entries from a line of under a megabyte.
    line += std::to_string(kItems) + ",1,";
    for (int k = 0; k < kItems; ++k)
        line += "I,20000,1,";
    for (int j = 0; j < 20000; ++j)
        line += "n,";
    // The text is put together by hand and written straight to disk, not through
    // SaveFeatureListFile, so the readers meet these counts exactly as given.
    const std::string text = "$Kestrelwick Feature File\r\n$Ver\r\n1.00\r\n$#Features:\r\n1\r\n$F1\r\nF,,1,,,,F,\r\n"
        + line + "\r\n300,KIND,0,\r\n$End of File\r\n";
    const CString path = folder.File("sub items.fea");
    ASSERT_TRUE(WriteFileAtomic(path, text));
    // Fields are commas plus one: 4 from the start of the line, 60000 from the items and 20000
    // from the names give 80004 commas and 80005 fields. The number of menu items must lie between
    // 20000 and that.
    const size_t fields = static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    CFeatureList field;
    ASSERT_EQ(field.Parse(path), 1);
    const size_t fieldItems = field.Features()[0].attributes->front().menuItems->size();
    EXPECT_GE(fieldItems, 20000u);
    EXPECT_LE(fieldItems, fields);
    FeatureList read;
    ASSERT_TRUE(LoadFeatureListFile(path, read));
    // Both readers must settle on the same number of items, not merely stay within the bounds.
    EXPECT_EQ(read[0].attributes[0].Menu().size(), fieldItems);
}

TEST_F(FieldProgramReadBack, TheFieldProgramRefusesTableNamesThatReachOutOfTheProjectFolder)
{
    // Quorrin's feature dialog refuses the nine characters a file name
    // cannot hold; ".." and control characters pass it, and the field
    // program refuses those tables when it reads the list.
    FeatureList list(3);
    list[0].description = "Up";
    list[0].databaseFile = "..";
    list[1].description = "Bell";
    list[1].databaseFile = "BELL\x07";
    list[2].description = "Good";
    list[2].databaseFile = "GOODTBL";
    const CString path = folder.File("crafted.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, list));
    CFeatureList field;
    // A refused table name does not make Parse fail: it still returns 1 and keeps all three
    // features. Callers have to ask IsValidTableName about a feature's table.
    ASSERT_EQ(field.Parse(path), 1);
    ASSERT_EQ(field.GetFeatureCount(), 3);
    EXPECT_FALSE(CFeatureList::IsValidTableName(field.Features()[0].tableName));
    EXPECT_FALSE(CFeatureList::IsValidTableName(field.Features()[1].tableName));
    EXPECT_TRUE(CFeatureList::IsValidTableName(field.Features()[2].tableName));
    // Two tables are refused but one box is expected, and its text must mention "..". The count is
    // asserted first because the next line reads shown[0].
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(std::string(boxes.shown[0].text).find(".."), std::string::npos);
}


// A list at every limit Quorrin allows, its field names made from awkward
// descriptions, passes Quorrin's save rule, loads in the field program
// without a word, and a coded point's attributes at those limits are stored
// and read back whole.
TEST_F(FieldProgramReadBack, EveryNameAndLimitQuorrinAllowsIsStoredWhole)
{
    FeatureList list(2);
    list[0].description = "Gate";
    list[0].databaseFile = "GATES";
    // The awkward parts are an apostrophe, a question mark, a byte above 127, spaces and a leading
    // digit. In "H\xF6he" the escape ends at the h only because h is not a hex digit; a letter
    // from a to f there would be taken into the escape.
    const char* descriptions[] = { "Owner's name", "Locked?", "H\xF6he", "Pipe diameter", "12 Main St." };
    for (const char* description : descriptions) {
        AttributeItem item = AttributeItem::MakeNew(AttributeKind::Text);
        item.description = description;
        item.databaseField = MakeDatabaseField(description);
        item.Text().maximumLength = featurelist::kMaxTextLength;
        list[0].attributes.push_back(item);
    }
    // "2_MAIN_ST" begins with a digit, which the dialog refuses: the crew
    // types a name of its own.
    list[0].attributes.back().databaseField = "MAIN_ST";
    AttributeItem depth = AttributeItem::MakeNew(AttributeKind::Numeric);
    depth.description = "Depth";
    depth.databaseField = "DEPTH";
    // In order: minimum, maximum, places, default. With 6 places the minimum is 19 characters
    // long, "-99999999999.500000". A double holds ...999.5 exactly, so the value can be compared
    // without a tolerance after it is read back.
    depth.Numeric() = { -99999999999.5, 99999999999.5, 6, 0.0 };
    list[0].attributes.push_back(depth);
    AttributeItem kind = AttributeItem::MakeNew(AttributeKind::Menu);
    kind.description = "Kind";
    kind.databaseField = "KIND";
    // The longest text is the last item and not the default, so choosing it below stores a value
    // of full length that differs from the default.
    kind.Menu() = { { "Pin", true }, { CString(std::string(featurelist::kMaxTextLength, 'k')), false } };
    list[0].attributes.push_back(kind);
    AttributeItem locked = AttributeItem::MakeNew(AttributeKind::TrueFalse);
    locked.description = "Locked";
    locked.databaseField = "LOCKED_2";
    list[0].attributes.push_back(locked);
    // The most attributes a table holds.
    list[1].description = "Wide";
    list[1].databaseFile = "WIDE";
    for (int a = 0; a < featurelist::kMaxAttributes; ++a) {
        AttributeItem item = AttributeItem::MakeNew(AttributeKind::Text);
        item.description.Format("Note %d", a);
        item.databaseField = MakeDatabaseField(item.description);
        // One character is enough here, as this feature tests the number of attributes and the
        // first one tests their length.
        item.Text().maximumLength = 1;
        list[1].attributes.push_back(item);
    }
    // Checked before saving, so that a list outside Quorrin's own rules fails here, with the
    // problems printed, and not later as a puzzling read error.
    ASSERT_TRUE(FeatureListProblems(list).empty()) << featurelist::DescribeProblems("", FeatureListProblems(list));
    const CString path = folder.File("limits.fea");
    ASSERT_TRUE(SaveFeatureListFile(path, list));

    // The app is not passed to anything below, but it stays alive to the end of the test and has
    // the temporary folder as its project folder before the list is parsed.
    CKestrelwickApp app;
    app.SetProjectFolder(folder.Path() + "/");
    CFeatureList field;
    ASSERT_EQ(field.Parse(path), 1);
    EXPECT_TRUE(boxes.shown.empty());
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const CString id = f == 0 ? "10" : "11";
        field.EditPointAttributes(0, id, list[static_cast<size_t>(f)].description);
        FeatureDef feature;
        field.GetFeature(feature, f);
        // The test relies on this list being shared with field, not copied: values set through
        // defs are what StorePointAttributes must write, and FindPointRecord must put its results
        // back where defs can see them.
        std::vector<AttributeDef>& defs = *feature.attributes;
        for (size_t a = 0; a < defs.size(); ++a) {
            // Texts are filled to their full length with a letter that depends on the position:
            // attribute 0 gets a's, attribute 27 gets b's, since 27 % 26 = 1. Neighbouring columns
            // differ, so a shift or a cut shows in the comparison.
            if (defs[a].kind == AttributeText)
                defs[a].textOptions->front().value = CString(std::string(static_cast<size_t>(defs[a].textOptions->front().maximumLength), static_cast<char>('a' + a % 26)));
            else if (defs[a].kind == AttributeNumeric)
                defs[a].numericOptions->front().value = -99999999999.5;
            else if (defs[a].kind == AttributeMenu)
                defs[a].menuItems->back().chosen = 1;
            else
                defs[a].trueFalseOptions->front().value = 1;
        }
        // Keeps the expected values aside before defs is cleared. Copying an AttributeDef copies
        // only the pointer to its text options, so those get a vector of their own; otherwise
        // clearing would empty the expected texts too. The other kinds are compared with constants
        // and need no such copy.
        const std::vector<AttributeDef> stored = [&defs] {
            std::vector<AttributeDef> copy;
            for (const AttributeDef& def : defs) {
                AttributeDef deep = def;
                if (def.textOptions)
                    deep.textOptions = std::make_shared<std::vector<TextOption>>(*def.textOptions);
                copy.push_back(deep);
            }
            return copy;
        }();
        // StorePointAttributes is given only the point's id, so the feature has to be selected
        // before the call.
        field.SetSelectedFeature(f);
        field.StorePointAttributes(id);
        EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : std::string(boxes.shown[0].text));
        // Wipes the values in memory, so that whatever is found after FindPointRecord must have
        // come from the stored record and not be left over from the filling above.
        for (AttributeDef& def : defs) {
            if (def.kind == AttributeText)
                def.textOptions->front().value.Empty();
            else if (def.kind == AttributeNumeric)
                def.numericOptions->front().value = 0;
            else if (def.kind == AttributeMenu)
                def.menuItems->back().chosen = 0;
            else
                def.trueFalseOptions->front().value = 0;
        }
        // Must return 1 before the values are looked at; without a record the comparisons below
        // would only report the cleared values.
        ASSERT_EQ(field.FindPointRecord(id), 1);
        for (size_t a = 0; a < defs.size(); ++a) {
            SCOPED_TRACE(std::string(defs[a].name));
            switch (defs[a].kind) {
            case AttributeText:
                EXPECT_EQ(defs[a].textOptions->front().value, stored[a].textOptions->front().value);
                break;
            case AttributeNumeric:
                EXPECT_EQ(defs[a].numericOptions->front().value, -99999999999.5);
                break;
            case AttributeMenu:
                EXPECT_EQ(defs[a].menuItems->back().chosen, 1);
                break;
            default:
                EXPECT_EQ(defs[a].trueFalseOptions->front().value, 1);
                break;
            }
        }
    }
}

} // namespace quorrin
