// The schema's enumeration tables: exact parsing and writing by index.
#include "LandXmlTestSupport.h"

#include "model/LandXmlEnums.h"

#include <string>

using namespace landxml_test;

// Each parser returns the index of the matching text in its table, or -1 when nothing matches.
TEST(LandXmlEnums, ParseIsExactAndCaseSensitive)
{
    struct Case {
        int (*parse)(const char*);
        const char* text;
        int index;
    };
    // The text "null" is a real entry at index 0, whereas a null pointer gives -1. Trailing blanks
    // are not trimmed, and schema spellings such as "recipricalObservation" must be matched as
    // they stand.
    const Case cases[] = {
        { ParseStateType, "existing", 3 },
        { ParseStateType, "Existing", -1 },
        { ParseStateType, "null", 0 },
        { ParseStateType, "existing ", -1 },
        { ParseStateType, "", -1 },
        { ParseStateType, nullptr, -1 },
        { ParsePointRole, "to stake out", 2 },
        { ParsePointRole, "control point", 7 },
        { ParsePointRole, "Measured", -1 },
        { ParseImperialVolumeUnit, "cubicFeet", 4 }, // the first of its two entries
        { ParseImperialPressureUnit, "inHG", 2 },
        { ParseImperialPressureUnit, "inchHG", 1 },
        { ParseAdoptedStateType, "adoptedx", -1 },
        { ParseObservationSourceType, "adopted", 4 },
        { ParseObservationSourceType, "estimated", -1 },
        { ParseDtmAttributeType, "user", 14 },
        { ParseDtmAttributeType, "ground", 12 },
        { ParsePurposeType, "recipricalObservation", 11 },
        { ParseAngularUnit, "decimal dd.mm.ss", 4 },
        { ParseZoneCategoryType, "vertical_pillar", 19 },
        { ParseMetricTemperatureUnit, "kelvin", 2 },
        { ParsePointSurveyType, "sideShot", 3 },
        { ParsePointSurveyType, "Control", -1 },
    };
    // Streaming a null char pointer is undefined, so the null case is given a printable label.
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.index) << (c.text ? c.text : "(null)");
}

TEST(LandXmlEnums, TextsOf256CharactersOrMoreMatchNothing)
{
    // Exactly 256 characters, the shortest length that the rule covers.
    std::string longText(256, 'a');
    EXPECT_EQ(ParseStateType(longText.c_str()), -1);
}

TEST(LandXmlEnums, WriteGivesTheTextOfTheIndex)
{
    struct Case {
        void (*write)(int, CLandXmlWriter&);
        int index;
        const char* text;
    };
    // Index 6 writes "cubicFeet", but parsing that text gives 4, so writing and reading back does
    // not always return the same index.
    const Case cases[] = {
        { WritePointGeometryType, 0, "null" },
        { WriteImperialVolumeUnit, 6, "cubicFeet" },
        { WriteImperialVolumeUnit, 5, "cubicYard" },
        { WriteStateType, 4, "proposed" },
        { WriteMetricPressureUnit, 3, "mmHG" },
        { WriteStateType, 5, "" }, // outside the table: nothing
        { WriteStateType, -1, "" },
    };
    for (const Case& c : cases) {
        // A new writer for each case keeps earlier output from piling up. The braces matter: with
        // parentheses the line would declare a function.
        CLandXmlWriter writer { CString() };
        c.write(c.index, writer);
        EXPECT_EQ(writer.GetContent(), c.text);
    }
    EXPECT_STREQ(GetStateTypeName(3), "existing");
    EXPECT_STREQ(GetPointRoleName(5), "assistance point");
    // The table has 15 texts, at 0 to 14, so 15 is the first index outside it. The result is an
    // empty string and not a null pointer, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(GetDtmAttributeTypeName(15), "");
}

TEST(LandXmlEnums, TableSizes)
{
    // Counts from the schema: a table's count is the number of its texts.
    EXPECT_EQ(kZoneCategoryTypeTable.count, 20);
    // The last valid index is one less than the count, here 14, which is "user" in the parsing
    // cases.
    EXPECT_EQ(kDtmAttributeTypeTable.count, 15);
    EXPECT_EQ(kPointRoleTable.count, 8);
    // The count includes both "cubicFeet" entries, at 4 and 6.
    EXPECT_EQ(kImperialVolumeUnitTable.count, 7);
    EXPECT_EQ(kMonumentConditionTypeTable.count, 13);
    EXPECT_EQ(kSpiralTypeTable.count, 11);
    // In these three tables index 0 is the text "null", so a zero index still writes a word.
    for (const LandXmlEnumTable* table : { &kStateTypeTable, &kSurfTypeTable, &kSideTypeTable })
        EXPECT_STREQ(table->values[0], "null");
}
