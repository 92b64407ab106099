#include "foundation/FieldText.h"

#include "platform/dbf/Field4.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const Field4& field)
{
    return std::string(field.ptr(), field.len());
}

} // namespace

// A text written into a field fills its width with blanks (or is cut to
// it), and reads back without the trailing blanks.
TEST(FieldText, WritesPaddedToTheWidthAndReadsBackTrimmed)
{
    struct Case {
        size_t width;
        const char* written;
        std::string stored;
        const char* readBack;
    };
    const Case cases[] = {
        { 32, "P100", "P100" + std::string(28, ' '), "P100" }, { 4, "ABCDEFGH", "ABCD", "ABCD" },
        { 6, "P1  ", "P1    ", "P1" }, { 6, " P1", " P1   ", " P1" }, // leading blanks stay
        { 5, "", "     ", "" },
        { 8,
            "12\xb0"
            "30'",
            "12\xb0"
            "30'  ",
            "12\xb0"
            "30'" }, // 0xB0 is one byte
    };
    for (const Case& c : cases) {
        Field4 field("NAME", c.width);
        CStringToField(c.written, field);
        EXPECT_EQ(Bytes(field), c.stored) << c.written;
        CString back = "old";
        FieldToCString(field, back);
        EXPECT_EQ(back, c.readBack) << c.written;
    }
}

TEST(FieldText, ReadsTheFullWidthOfAField)
{
    Field4 field("CODE", 10);
    for (size_t i = 0; i < field.len(); ++i)
        field[i] = "FENCE POST"[i];
    CString out;
    FieldToCString(field, out);
    EXPECT_EQ(out, "FENCE POST");
}

// The widest character field (254 bytes) takes a longer text cut to its
// width, beyond what the 255-byte working string can carry.
TEST(FieldText, LongTextIsCutToTheFieldWidth)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += static_cast<char>('A' + i % 26);
    Field4 field("NOTE", 254);
    CStringToField(CString(text), field);
    EXPECT_EQ(Bytes(field), text.substr(0, 254));
    CString back;
    FieldToCString(field, back);
    EXPECT_EQ(back, text.substr(0, 254));
}
