#include "foundation/FieldText.h"

#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kw_field_text_test {

std::string FieldBytes(const Field4& field)
{
    return std::string(field.ptr(), field.len());
}

// A table with one character field of the given width, positioned on its
// one record; the field glue works on the engine's own field objects.
class OneField {
public:
    OneField(const char* name, int width)
    {
        char pattern[] = "/tmp/kw-fieldtext-XXXXXX";
        m_folder = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        m_cb.errOpen = m_cb.errCreate = 0;
        m_cb.errOff = 1;
        FIELD4INFO fields[] = { { name, 'C', width, 0 }, { nullptr, 0, 0, 0 } };
        EXPECT_EQ(m_data.create(m_cb, (m_folder + "/t.dbf").c_str(), fields), r4success);
        m_data.appendStart();
        m_data.append();
        field.init(m_data, name);
    }
    ~OneField()
    {
        m_data.close();
        ::unlink((m_folder + "/t.dbf").c_str());
        ::rmdir(m_folder.c_str());
    }
    // The field as read back from the file.
    Field4 reread()
    {
        EXPECT_EQ(m_data.flush(), r4success);
        m_data.close();
        EXPECT_EQ(m_data.open(m_cb, (m_folder + "/t.dbf").c_str()), r4success);
        m_data.top();
        Field4 again(m_data, 1);
        return again;
    }
    Field4 field;

private:
    std::string m_folder;
    Code4 m_cb;
    Data4 m_data;
};

} // namespace kw_field_text_test
using namespace kw_field_text_test;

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
        OneField table("NAME", static_cast<int>(c.width));
        CStringToField(c.written, table.field);
        EXPECT_EQ(FieldBytes(table.field), c.stored) << c.written;
        Field4 stored = table.reread();
        EXPECT_EQ(FieldBytes(stored), c.stored) << c.written << " (from the file)";
        CString back = "old";
        FieldToCString(stored, back);
        EXPECT_EQ(back, c.readBack) << c.written;
    }
}

TEST(FieldText, ReadsTheFullWidthOfAField)
{
    OneField table("CODE", 10);
    Field4& field = table.field;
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
    OneField table("NOTE", 254);
    Field4& field = table.field;
    CStringToField(CString(text), field);
    EXPECT_EQ(FieldBytes(field), text.substr(0, 254));
    CString back;
    FieldToCString(field, back);
    EXPECT_EQ(back, text.substr(0, 254));
}
