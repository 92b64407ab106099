// The field, column, number and check-digit operations of the reply
// parsers and command builders.
#include "totalstation/CT2Instrument.h"

#include "gnss/NmeaFields.h"
#include "totalstation/T2ReplyCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace kw_t2_reply_text_test {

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

// A damaged field fails as a whole: a lone sign or point, a second point
// or sign, a sign inside the digits. None of these is its leading part.
TEST(T2ReplyText, DamagedNumbersAreRefusedWhole)
{
    const char* const damaged[] = { "-", "+", ".", "-.", "+.", "1.2.3", "12.3.4", "1-2", "12-345", "+-1", "-+1", "--1",
        "++1", "12.5+", "12.5-", "1..2", "..5", "-1.2.3" };
    for (const char* text : damaged) {
        double value = 99.0;
        EXPECT_EQ(CT2Instrument::GetFieldDouble(text, ',', 0, &value), 0) << text;
        EXPECT_EQ(value, 99.0) << text;
        EXPECT_EQ(CT2Instrument::GetSubstringDouble(text, 0, static_cast<int>(std::strlen(text)) - 1, &value), 0)
            << text;
        int whole = 42;
        EXPECT_EQ(CT2Instrument::GetFieldInt(text, ',', 0, &whole), 0) << text;
        EXPECT_EQ(whole, 42) << text;
    }
}

// Plain decimals take a short way; every well-formed number must still
// read as the full leading-number reader reads it, to the last bit.
TEST(T2ReplyText, NumbersReadAsTheFullReaderReadsThem)
{
    const char* const fixed[] = { "5", "5.", "-0", "+0.0", ".5", "-.5", "+.5", "0.1", "0.3", "123.4530",
        "9007199254740993", "9007199254740992.5", "0.30000000000000004", "1234567890123456789",
        "0.0000000000000000000001", "0.00000000000000000000001", "179769313486231570000000",
        "000000000000000000000012.5" };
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

// Packed DDD.MMSS texts: degrees, two digits of minutes, two of seconds,
// then decimals of seconds; a single remaining digit counts as tens, whole
// degrees fold into one turn.
TEST(T2ReplyText, PackedAnglesReadAsDegreesMinutesSeconds)
{
    const struct {
        const char* text;
        bool ok;
        double degrees;
    } cases[] = {
        { "123.4530", true, 123.0 + 45.0 / 60.0 + 30.0 / 3600.0 },
        { "90.3000", true, 90.5 },
        { "-12.3000", true, -12.5 },
        { "+0.0001", true, 1.0 / 3600.0 },
        { "400.0000", true, 40.0 },
        { ".3000", true, 0.5 },
        { "12.34", true, 12.0 + 34.0 / 60.0 },
        { "12.345", true, 12.0 + 34.0 / 60.0 + 50.0 / 3600.0 },
        { "12.345678", true, 12.0 + 34.0 / 60.0 + 56.78 / 3600.0 },
        { "359.595999", true, 359.0 + 59.0 / 60.0 + 59.99 / 3600.0 },
        { "123.7500", false, 0.0 }, // 75 minutes: a damaged digit
        { "123.4560", false, 0.0 }, // 60 seconds
        { "123.456001", false, 0.0 },
        { "12.7", false, 0.0 }, // a single digit counts as tens: 70 minutes
        { "12", true, 12.0 },
        { "12.", true, 12.0 },
        { "", false, 0.0 },
        { "+", false, 0.0 },
        { ".", false, 0.0 },
        { "12.3a00", false, 0.0 },
        { "1 2.3000", false, 0.0 },
        { "1.2.3000", false, 0.0 },
        { "1e5", false, 0.0 },
        { "12.3000m", false, 0.0 },
    };
    for (const auto& c : cases) {
        double value = 99.0;
        EXPECT_EQ(t2reply::PackedTextToDegrees(c.text, std::strlen(c.text), &value), c.ok) << c.text;
        if (c.ok)
            EXPECT_NEAR(value, c.degrees, 1e-12) << c.text;
        else
            EXPECT_EQ(value, 99.0) << c.text;
    }
}

// The packed reader takes short ways for the common texts; every text must
// still read to the last bit as the plain character-by-character reading
// (whole degrees summed in doubles, four digits, then the rest as a
// fraction of seconds) reads it.
TEST(T2ReplyText, PackedAnglesReadAsThePlainReadingReadsThem)
{
    auto plain = [](const std::string& text, double* degrees) {
        const char* p = text.data();
        const char* end = p + text.size();
        double sign = 1.0;
        if (p < end && (*p == '-' || *p == '+'))
            sign = *p++ == '-' ? -1.0 : 1.0;
        double whole = 0.0;
        bool any = false;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, any = true)
            whole = whole * 10.0 + (*p - '0');
        int d[4] = { 0, 0, 0, 0 };
        double fraction = 0.0;
        if (p < end && *p == '.') {
            ++p;
            for (int k = 0; k < 4 && p < end && *p >= '0' && *p <= '9'; ++p, ++k, any = true)
                d[k] = *p - '0';
            double scale = 0.1;
            for (; p < end && *p >= '0' && *p <= '9'; ++p, scale *= 0.1)
                fraction += (*p - '0') * scale;
        }
        if (p != end || !any)
            return false;
        if (whole >= 360.0)
            whole = std::fmod(whole, 360.0);
        const double minutes = d[0] * 10 + d[1];
        const double seconds = d[2] * 10 + d[3] + fraction;
        if (minutes >= 60.0 || seconds >= 60.0)
            return false;
        *degrees = sign * (whole + minutes / 60.0 + seconds / 3600.0);
        return true;
    };
    auto expectSame = [&](const std::string& text) {
        double expected = 7.0, value = 7.0;
        const bool ok = plain(text, &expected);
        ASSERT_EQ(t2reply::PackedTextToDegrees(text.data(), text.size(), &value), ok) << text;
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text << ": " << value << " against " << expected;
    };
    for (const char* text : { "359.5959", "360.0000", "1000000000000000.0000", "12345678901234567.5", "99999999999999999999.1",
             "0.99999", "-0.0000", "123.4530x", "1-2.3000", "12.34.56" })
        expectSame(text);
    std::mt19937 random(7);
    const char alphabet[] = "0123456789.-+ ";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (random() % 3 == 0) {
            // Any characters of the alphabet.
            const int n = static_cast<int>(random() % 12);
            for (int k = 0; k < n; ++k)
                text += alphabet[random() % (sizeof alphabet - 1)];
        } else {
            // The replies' own shape: sign, degrees, point, decimals.
            if (random() % 4 == 0)
                text += random() % 2 ? '-' : '+';
            const int whole = static_cast<int>(random() % 22);
            for (int k = 0; k < whole; ++k)
                text += static_cast<char>('0' + random() % 10);
            const int decimals = static_cast<int>(random() % 9) - 1;
            if (decimals >= 0)
                text += '.';
            for (int k = 0; k < decimals; ++k)
                text += static_cast<char>('0' + random() % 10);
        }
        expectSame(text);
    }
}

// The split finds separators eight characters at a time; it must find
// exactly the fields a plain search finds, whatever bytes stand around
// them (bytes that differ from the separator only in their high bit, runs
// of separators, fields past the stored ones, texts of every length).
TEST(T2ReplyText, FieldsAreThoseOfAPlainSplit)
{
    std::mt19937 random(11);
    const char separators[] = { ',', ' ', ':', '=' };
    for (int i = 0; i < 5000; ++i) {
        const char separator = separators[random() % 4];
        const char others[] = { 'a', '1', static_cast<char>(separator | 0x80), static_cast<char>(separator + 1),
            static_cast<char>(separator - 1), '\x7f', '\x80', '\xff' };
        const int n = static_cast<int>(random() % (i % 50 == 0 ? 300 : 70)) + 1;
        std::string text;
        for (int k = 0; k < n; ++k)
            text += random() % 3 == 0 ? separator : others[random() % sizeof others];
        std::vector<std::string> plain;
        size_t from = 0;
        for (;;) {
            const size_t at = text.find(separator, from);
            plain.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos)
                break;
            from = at + 1;
        }
        const t2reply::ReplyFields fields(text.data(), text.size(), separator);
        ASSERT_EQ(fields.Count(), static_cast<int>(plain.size())) << text;
        for (int k = 0; k < fields.Count(); ++k) {
            const char* begin = nullptr;
            size_t size = 0;
            ASSERT_TRUE(fields.Span(k, &begin, &size));
            EXPECT_EQ(std::string(begin, size), plain[static_cast<size_t>(k)]) << text << " field " << k;
        }
        EXPECT_FALSE(fields.Span(fields.Count(), nullptr, nullptr));
    }
}

// Blanks become commas (and the label replies' CR and LF a blank and a
// comma) eight characters at a time; exactly those bytes change.
TEST(T2ReplyText, ReplacedBytesAreExactlyThoseOfAPlainReplace)
{
    std::mt19937 random(13);
    const char bytes[] = { ' ', ',', '\r', '\n', '\xa0', '\x8d', '\x8a', '!', '\x0c', 'a', '\x7f', '\xff' };
    for (int i = 0; i < 5000; ++i) {
        const int n = static_cast<int>(random() % 40);
        std::string text;
        for (int k = 0; k < n; ++k)
            text += bytes[random() % sizeof bytes];
        std::string one = text, two = text;
        t2reply::ReplaceBytes(one.data(), one.size(), ' ', ',');
        t2reply::ReplaceBytes(two.data(), two.size(), '\r', ' ', '\n', ',');
        std::string plainOne = text, plainTwo = text;
        for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == ' ')
                plainOne[k] = ',';
            if (text[k] == '\r')
                plainTwo[k] = ' ';
            else if (text[k] == '\n')
                plainTwo[k] = ',';
        }
        EXPECT_EQ(one, plainOne);
        EXPECT_EQ(two, plainTwo);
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

} // namespace kw_t2_reply_text_test
using namespace kw_t2_reply_text_test;
