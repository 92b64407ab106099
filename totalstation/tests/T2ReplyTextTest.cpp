// The field, column, number and check-digit operations of the reply
// parsers and command builders.
#include "totalstation/CT2Instrument.h"

#include "gnss/NmeaFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

TEST(T2ReplyText, FieldsOfASeparatedText)
{
    const char* text = "12.5,ab,,-7";
    EXPECT_EQ(CT2Instrument::CountFields(text, ','), 4);
    EXPECT_EQ(CT2Instrument::CountFields("", ','), 0);
    EXPECT_EQ(CT2Instrument::CountFields("abc", ','), 1);
    EXPECT_EQ(CT2Instrument::CountFields(",", ','), 2);

    const struct {
        int n;
        int result;
        const char* field;
    } cases[] = { { 0, 1, "12.5" }, { 1, 1, "ab" }, { 2, 1, "" }, { 3, 1, "-7" }, { 4, 0, "unchanged" },
        { -1, 0, "unchanged" } };
    for (const auto& c : cases) {
        char out[2000] = "unchanged";
        EXPECT_EQ(CT2Instrument::GetField(text, ',', c.n, out), c.result) << c.n;
        EXPECT_STREQ(out, c.field) << c.n;
    }
}

TEST(T2ReplyText, NumbersAreStrict)
{
    const struct {
        const char* text;
        int n;
        int result;
        double value;
    } cases[] = {
        { "12.5,x", 0, 1, 12.5 },
        { "a,-0.0175", 1, 1, -0.0175 },
        { "a,+3", 1, 1, 3.0 },
        { "1.5e3", 0, 0, 99.0 }, // exponent
        { "1 5", 0, 0, 99.0 }, // blank
        { "12.5m", 0, 0, 99.0 }, // unit letter
        { "a,,b", 1, 0, 99.0 }, // empty field
        { "a", 3, 0, 99.0 }, // missing field
    };
    for (const auto& c : cases) {
        double value = 99.0;
        EXPECT_EQ(CT2Instrument::GetFieldDouble(c.text, ',', c.n, &value), c.result) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    int whole = 42;
    EXPECT_EQ(CT2Instrument::GetFieldInt("x,-7.9", ',', 1, &whole), 1);
    EXPECT_EQ(whole, -7);
    EXPECT_EQ(CT2Instrument::GetFieldInt("x,7x", ',', 1, &whole), 0);
    EXPECT_EQ(whole, -7);
    EXPECT_EQ(CT2Instrument::GetFieldInt("99999999999", ',', 0, &whole), 0);
}

// Plain decimals take a short way; every number must still read as the
// full leading-number reader reads it, to the last bit.
TEST(T2ReplyText, NumbersReadAsTheFullReaderReadsThem)
{
    const char* const fixed[] = { "5", "5.", "-0", "+0.0", "1.2.3", "+-1", "-+1", "--1", "+", "-", ".", ".5", "-.5",
        "0.1", "0.3", "123.4530", "9007199254740993", "9007199254740992.5", "0.30000000000000004",
        "1234567890123456789", "0.0000000000000000000001", "0.00000000000000000000001", "179769313486231570000000",
        "1-2", "12.5+", "000000000000000000000012.5" };
    auto expectSame = [](const std::string& text) {
        double value = 99.0;
        ASSERT_EQ(CT2Instrument::GetFieldDouble(text.c_str(), ',', 0, &value), 1) << text;
        const double full = LeadingDouble(text.data(), text.size());
        EXPECT_EQ(std::memcmp(&value, &full, sizeof value), 0) << text << ": " << value << " against " << full;
    };
    for (const char* text : fixed)
        expectSame(text);
    std::mt19937 random(31);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (random() % 4 == 0)
            text += random() % 2 ? '-' : '+';
        const int whole = static_cast<int>(random() % 20) + 1;
        const int decimals = static_cast<int>(random() % 26) - 1;
        for (int k = 0; k < whole; ++k)
            text += static_cast<char>('0' + random() % 10);
        if (decimals >= 0)
            text += '.';
        for (int k = 0; k < decimals; ++k)
            text += static_cast<char>('0' + random() % 10);
        expectSame(text);
    }
}

TEST(T2ReplyText, FixedColumns)
{
    const char* text = "HA123.4560";
    const struct {
        int start, end;
        int result;
        const char* sub;
    } cases[] = { { 2, 5, 1, "123." }, { 0, 0, 1, "H" }, { 9, 9, 1, "0" }, { 5, 10, 0, "-" }, { -1, 2, 0, "-" },
        { 4, 3, 0, "-" } };
    for (const auto& c : cases) {
        char out[2000] = "-";
        EXPECT_EQ(CT2Instrument::GetSubstring(text, c.start, c.end, out), c.result) << c.start << ".." << c.end;
        EXPECT_STREQ(out, c.sub);
    }
    double value = 0.0;
    EXPECT_EQ(CT2Instrument::GetSubstringDouble(text, 2, 9, &value), 1);
    EXPECT_DOUBLE_EQ(value, 123.456);
    EXPECT_EQ(CT2Instrument::GetSubstringDouble(text, 0, 9, &value), 0);
    EXPECT_DOUBLE_EQ(value, 123.456);
}

TEST(T2ReplyText, TextsOf2000CharactersAreRefused)
{
    std::string accepted(1999, '1');
    std::string refused(2000, '1');
    char out[2000];
    double value = 0.0;
    int whole = 0;
    EXPECT_EQ(CT2Instrument::CountFields(accepted.c_str(), ','), 1);
    EXPECT_EQ(CT2Instrument::CountFields(refused.c_str(), ','), 0);
    EXPECT_EQ(CT2Instrument::GetField(accepted.c_str(), ',', 0, out), 1);
    EXPECT_EQ(CT2Instrument::GetField(refused.c_str(), ',', 0, out), 0);
    EXPECT_EQ(CT2Instrument::GetFieldDouble(refused.c_str(), ',', 0, &value), 0);
    EXPECT_EQ(CT2Instrument::GetFieldInt(refused.c_str(), ',', 0, &whole), 0);
    EXPECT_EQ(CT2Instrument::GetSubstring(accepted.c_str(), 0, 1998, out), 1);
    EXPECT_EQ(CT2Instrument::GetSubstring(refused.c_str(), 0, 3, out), 0);
    EXPECT_EQ(CT2Instrument::GetSubstringDouble(refused.c_str(), 0, 3, &value), 0);
    EXPECT_EQ(CT2Instrument::CountFields(nullptr, ','), 0);
}

TEST(T2ReplyText, CheckDigitsOfTopconCommands)
{
    // The model table's Topcon commands carry the same check: "C51071" ETX
    // is "C51" with its check, and so on.
    const struct {
        const char* body;
        const char* whole;
    } cases[] = { { "C50", "C50070\x03" }, { "C51", "C51071\x03" }, { "C32", "C32066\x03" },
        { "ZB52", "ZB52031\x03" }, { "T30", "T30087\x03" }, { "Z10", "Z10091\x03" }, { "", "000\x03" } };
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.body);
        CT2Instrument::AppendBcc(text);
        EXPECT_STREQ(text, c.whole) << c.body;
    }
}

} // namespace
