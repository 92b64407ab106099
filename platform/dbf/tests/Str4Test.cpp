#include "platform/dbf/Str4.h"
#include "platform/dbf/Field4.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const Str4& s)
{
    return std::string(s.ptr(), s.len());
}

void Fill(Str4large& s, const std::string& text)
{
    s.setLen(text.size());
    for (size_t i = 0; i < s.len(); ++i)
        s[i] = text[i];
}

} // namespace

TEST(Field4, IsBlankAtFirstAndKeepsItsWidth)
{
    Field4 field("NAME", 6);
    EXPECT_STREQ(field.name(), "NAME");
    EXPECT_EQ(field.len(), 6u);
    EXPECT_EQ(Bytes(field), "      ");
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
        Field4 field("NAME", 6);
        field.set('x');
        Str4large text;
        Fill(text, c.text);
        field.assign(text);
        EXPECT_EQ(Bytes(field), c.stored) << c.text;
    }
}

TEST(Str4large, TakesTheLengthOfWhatItIsAssignedUpTo255)
{
    Field4 field("NOTE", 10);
    field.set('q');
    Str4large work;
    work.assign(field);
    EXPECT_EQ(Bytes(work), "qqqqqqqqqq");

    EXPECT_EQ(work.setLen(255), 0);
    EXPECT_EQ(work.setLen(300), -1);
    EXPECT_EQ(work.len(), 255u);
    work.set('-');
    EXPECT_EQ(Bytes(work), std::string(255, '-'));
}
