/*
 * Checks how text moves between a table's character field and a free-standing string. A Field4 has
 * the fixed width of its column, while a Str4large takes on the length of what it is given, up to
 * 255. OneFieldTable supplies a field on a real record, and Bytes turns either kind into a
 * std::string for comparison.
 */
#include "platform/dbf/Str4.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"

#include "DbfTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace kw_str4_test {

// A one-record table with a character field of `width`, positioned on its
// record.
struct OneFieldTable {
    OneFieldTable(const char* name, int width)
    {
        dbftest::Quiet(cb);
        FIELD4INFO fields[] = { { name, 'C', width, 0 }, { nullptr, 0, 0, 0 } };
        data.create(cb, folder.file("one.dbf").c_str(), fields);
        data.appendStart();
        data.append();
        field.init(data, name);
    }
    dbftest::TempFolder folder;
    Code4 cb;
    Data4 data;
    Field4 field;
};

// Copies by length, so the trailing blanks count in the comparisons.
std::string Bytes(const Str4& s)
{
    return std::string(s.ptr(), s.len());
}

// The length is set first, because the loop runs to s.len().
void Fill(Str4large& s, const std::string& text)
{
    s.setLen(text.size());
    for (size_t i = 0; i < s.len(); ++i)
        s[i] = text[i];
}

} // namespace kw_str4_test
using namespace kw_str4_test;

TEST(Field4, IsBlankAtFirstAndKeepsItsWidth)
{
    OneFieldTable t("NAME", 6);
    Field4& field = t.field;
    EXPECT_STREQ(field.name(), "NAME");
    EXPECT_EQ(field.len(), 6u);
    EXPECT_EQ(Bytes(field), "      ");
    // Any length but the field's own is refused with -1 and changes nothing.
    EXPECT_EQ(field.setLen(3), -1);
    EXPECT_EQ(field.setLen(6), 0);
    EXPECT_EQ(field.len(), 6u);
}

TEST(Field4, AssignPadsWithBlanksOrCutsToTheWidth)
{
    struct Case {
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        { "P1", "P1    " },
        { "ABCDEF", "ABCDEF" },
        { "ABCDEFGHIJ", "ABCDEF" },
        { "", "      " },
    };
    for (const Case& c : cases) {
        OneFieldTable t("NAME", 6);
        Field4& field = t.field;
        // Old content that must vanish: "P1" has to give "P1" and four blanks, not "P1xxxx".
        field.set('x');
        Str4large text;
        Fill(text, c.text);
        field.assign(text);
        EXPECT_EQ(Bytes(field), c.stored) << c.text;
    }
}

TEST(Str4large, TakesTheLengthOfWhatItIsAssignedUpTo255)
{
    OneFieldTable t("NOTE", 10);
    Field4& field = t.field;
    field.set('q');
    Str4large work;
    work.assign(field);
    EXPECT_EQ(Bytes(work), "qqqqqqqqqq");

    EXPECT_EQ(work.setLen(255), 0);
    // A refused length leaves the former 255 in place, and set() then fills exactly that many
    // characters.
    EXPECT_EQ(work.setLen(300), -1);
    EXPECT_EQ(work.len(), 255u);
    work.set('-');
    EXPECT_EQ(Bytes(work), std::string(255, '-'));
}
