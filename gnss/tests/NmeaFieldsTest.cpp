// The quick paths of the field reader against the plain rules they stand
// for: the block-wise splitter against a character-by-character one, the
// number reader against strtod in the "C" locale, the checksum verdict
// against a character-by-character one, on tables of edge cases and on
// many random texts (fixed seeds).
#include "gnss/NmeaFields.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace kw_nmea_fields_test {

struct Field {
    size_t begin;
    size_t end;
};

// The splitting rules one character at a time: ",", ";" and "*" separate
// outside braces and double quotes; a quote toggles outside braces; braces
// nest outside quotes.
std::vector<Field> PlainSplit(const std::string& text)
{
    std::vector<Field> fields;
    if (text.empty())
        return fields;
    size_t begin = 0;
    int braces = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == ',' || c == ';' || c == '*') && braces == 0 && !quoted) {
            fields.push_back({ begin, i });
            begin = i + 1;
        } else if (c == '"' && braces == 0) {
            quoted = !quoted;
        } else if (c == '{' && !quoted) {
            ++braces;
        } else if (c == '}' && !quoted && braces > 0) {
            --braces;
        }
    }
    fields.push_back({ begin, text.size() });
    return fields;
}

// The field as Span gives it: without a pair of enclosing braces ("{}"
// is a field, empty once they are taken off).
std::string Expected(const std::string& text, const Field& f)
{
    std::string s = text.substr(f.begin, f.end - f.begin);
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, s.size() - 2);
    return s;
}

std::string RandomText(std::mt19937& random, const char* alphabet, size_t longest)
{
    const size_t letters = strlen(alphabet);
    std::string text(random() % (longest + 1), ' ');
    for (char& c : text)
        c = alphabet[random() % letters];
    return text;
}

TEST(NmeaFieldsTest, BlockwiseSplitFindsTheFieldsOfThePlainRules)
{
    // Separators, quotes and braces at every place of a 16-byte block and
    // across blocks, with fields past the 48 kept ones in the longer texts.
    std::mt19937 random(20261215);
    for (int round = 0; round < 30000; ++round) {
        // Every third text has few quotes and braces, so that many blocks
        // hold none.
        const char* alphabet = round % 3 == 0 ? "aaaabbbb1111,,,;*..\"{}" : "ab1,,;*\"{}.";
        const std::string text = RandomText(random, alphabet, round % 10 == 0 ? 300 : 70);
        SCOPED_TRACE(text);
        const std::vector<Field> plain = PlainSplit(text);
        const NmeaFieldSplit split(text.data(), text.size());
        ASSERT_EQ(split.Count(), static_cast<int>(plain.size()));
        for (int n = 0; n <= split.Count() + 1; ++n) {
            const char* b = nullptr;
            size_t size = 0;
            const bool exists = n >= 1 && n <= split.Count() && plain[n - 1].end > plain[n - 1].begin;
            const std::string expected = exists ? Expected(text, plain[n - 1]) : std::string();
            const bool present = split.Span(n, b, size);
            ASSERT_EQ(present, exists) << n;
            const char* alone = nullptr;
            size_t aloneSize = 0;
            ASSERT_EQ(FieldSpan(text.data(), text.size(), n, alone, aloneSize), present) << n;
            if (present) {
                ASSERT_EQ(std::string(b, size), expected) << n;
                ASSERT_EQ(alone, b) << n;
                ASSERT_EQ(aloneSize, size) << n;
            }
        }
    }
}

// strtod in the "C" locale whatever the process's locale.
double CDouble(const std::string& text)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text.c_str(), nullptr, c);
}

void ExpectSameDouble(const std::string& text)
{
    const double expected = CDouble(text);
    const double got = LeadingDouble(text.data(), text.size());
    uint64_t a = 0, b = 0;
    memcpy(&a, &expected, sizeof a);
    memcpy(&b, &got, sizeof b);
    EXPECT_EQ(a, b) << text.substr(0, 60) << " read " << got << ", strtod " << expected;
}

TEST(NmeaFieldsTest, QuickNumberPathReadsEveryDecimalAsStrtod)
{
    // Halfway and near-halfway decimals, 2^53 and its neighbours, the
    // longest quick mantissa (19 digits) and one more, 22 and 23 decimals,
    // leading zeros, a second point, an exponent and things after it.
    for (const char* text : { "0.1", "0.3", "1234.5678", "-2345.6789", "9007199254740992", "9007199254740993",
             "9007199254740991.5", "900719925474099.25", "0.30000000000000004", "1.7976931348623157", "5e-324",
             "1234567890123456789", "12345678901234567890", "1.234567890123456789", "0.0000000000000000000001",
             "0.00000000000000000000001", "00000000000000000000012.5", "000.000", "-0.0", "+.5", ".5", "5.", "1.5.3",
             "2.5e3", "2.5E-3", "7e", "7e+", "7ex", "1.2,3", "  \t42.125xyz", "12east", "-.", "0x1A" }) {
        SCOPED_TRACE(text);
        if (strncmp(text, "0x", 2) == 0) {
            // strtod reads hexadecimal; the field reader only the "0".
            EXPECT_EQ(LeadingDouble(text, strlen(text)), 0.0);
            continue;
        }
        ExpectSameDouble(text);
    }
    // Random decimals of every length and scale, with and without signs,
    // blanks and a tail.
    std::mt19937 random(38);
    for (int round = 0; round < 200000; ++round) {
        std::string text;
        if (random() % 8 == 0)
            text += ' ';
        if (random() % 3 == 0)
            text += random() % 2 ? '-' : '+';
        const int whole = static_cast<int>(random() % 21);
        const int decimals = static_cast<int>(random() % 26);
        for (int i = 0; i < whole; ++i)
            text += static_cast<char>('0' + random() % 10);
        if (decimals > 0 || random() % 4 == 0)
            text += '.';
        for (int i = 0; i < decimals; ++i)
            text += static_cast<char>('0' + random() % 10);
        switch (random() % 6) {
        case 0:
            text += ",7";
            break;
        case 1:
            text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
            break;
        case 2:
            text += "M";
            break;
        default:
            break;
        }
        ExpectSameDouble(text);
        if (HasFailure())
            return;
    }
}

// The verdict of one character at a time, as the checksum was first read.
int PlainChecksumVerdict(const char* sentence, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    size_t end = length;
    while (end > 0 && (sentence[end - 1] == '\r' || sentence[end - 1] == '\n' || sentence[end - 1] == ' '))
        --end;
    for (size_t i = 0; i < end; ++i) {
        const unsigned c = static_cast<unsigned char>(sentence[i]);
        if (c < 0x20 || c > 0x7E)
            return -1;
    }
    size_t p = end;
    while (p > 0 && ((sentence[p - 1] >= '0' && sentence[p - 1] <= '9') || (sentence[p - 1] >= 'A' && sentence[p - 1] <= 'F')))
        --p;
    if (p == 0 || sentence[p - 1] != '*')
        return 0;
    const size_t star = p - 1;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    const char first = star + 1 < length ? sentence[star + 1] : 0;
    const char second = star + 2 < length ? sentence[star + 2] : 0;
    return first == kHex[(sum >> 4) & 15] && second == kHex[sum & 15] ? 1 : -1;
}

TEST(NmeaFieldsTest, EightCharactersAtATimeGiveThePlainChecksumVerdict)
{
    // Every character a refused one (0x00 to 0x1F, 0x7F and above) or a
    // printable one at every place of the eight-byte steps, in sentences
    // with right, wrong and no checksums.
    std::string good = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    char sum[16];
    unsigned x = 0;
    for (size_t i = 1; i < good.size(); ++i)
        x ^= static_cast<unsigned char>(good[i]);
    snprintf(sum, sizeof sum, "*%02X", x);
    const std::string sentence = good + sum;
    EXPECT_EQ(CheckNmeaChecksum(sentence.data(), sentence.size()), 1);
    for (size_t place = 0; place < sentence.size(); ++place)
        for (int c : { 0x00, 0x09, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0xA0, 0xFF }) {
            std::string changed = sentence;
            changed[place] = static_cast<char>(c);
            ASSERT_EQ(CheckNmeaChecksum(changed.data(), changed.size()),
                PlainChecksumVerdict(changed.data(), changed.size()))
                << place << " " << c;
        }
    std::mt19937 random(37);
    for (int round = 0; round < 50000; ++round) {
        std::string text = "$" + RandomText(random, "GPA,.0123456789*ABCDEF\r\n ~\x7f\x1f", 90);
        ASSERT_EQ(CheckNmeaChecksum(text.data(), text.size()), PlainChecksumVerdict(text.data(), text.size()))
            << text;
    }
}

} // namespace kw_nmea_fields_test
using namespace kw_nmea_fields_test;
