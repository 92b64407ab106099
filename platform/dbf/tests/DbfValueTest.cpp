// Numbers as a numeric field holds them, read back exactly as the C
// library's strtod reads the same text.
#include "platform/dbf/DbfValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

TEST(DbfValue, NumbersReadAsStrtodReadsThem)
{
    std::mt19937_64 random(20261214);
    const char* const fixed[] = { "0", "-0.000000", "  5000000.731000", "-12.5", "+7", "999999999999999",
        "9999999999999999", "0.1", "123456789.123456789", "1e5", "-2.5E-3", ".5", "5.", "000012.340000",
        "  -0.000001  " };
    std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 20000; ++i) {
        // Fields of 16 characters with 0 to 10 decimals, as tables hold them.
        int decimals = static_cast<int>(random() % 11);
        double magnitude = std::pow(10.0, static_cast<double>(random() % 12));
        double value = (static_cast<double>(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude;
        char text[64];
        std::snprintf(text, sizeof text, "%16.*f", decimals, value);
        texts.emplace_back(text);
    }
    for (const std::string& text : texts) {
        double value = 1.0;
        ASSERT_TRUE(ParseDbfNumber(text.data(), text.size(), value)) << text;
        double reference = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&value, &reference, sizeof value), 0)
            << "'" << text << "': " << value << " against " << reference;
    }
    for (const char* bad : { "1.2.3", "12a", "0x10", "inf", "-", "." }) {
        double value = 1.0;
        EXPECT_FALSE(ParseDbfNumber(bad, std::strlen(bad), value)) << bad;
    }
}

// "%*.*f" of a value, without the minus of a value that shows as zero.
std::string PrintfWithoutSignedZero(double value, int width, int dec)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", dec, value);
    std::string shown(text);
    if (shown[0] == '-' && shown.find_first_of("123456789") == std::string::npos)
        shown.erase(0, 1);
    return std::string(shown.size() < static_cast<size_t>(width) ? width - shown.size() : 0, ' ') + shown;
}

// Numbers written as the C library's "%*.*f" writes them, including the
// whole numbers written without decimals that index keys are made of; a
// value that shows as zero has no sign.
TEST(DbfValue, NumbersWrittenAsPrintfWritesThem)
{
    struct Case {
        double value;
        int width;
        int dec;
    };
    const Case cases[] = { { 0.0, 16, 0 }, { -0.0, 16, 0 }, { 7.0, 16, 0 }, { -7.0, 16, 0 },
        { 32767.0, 5, 0 }, { -32767.0, 6, 0 }, { 123456.0, 5, 0 }, { -1234.0, 4, 0 }, { 2.5, 16, 0 },
        { -2.5, 16, 0 }, { 3.5, 16, 0 }, { 999999999999999.0, 16, 0 }, { 1e15, 16, 0 }, { 1e18, 20, 0 },
        { -1e15, 17, 0 }, { 1e300, 16, 0 }, { 5000000.731, 16, 6 }, { -0.0, 8, 2 }, { 42.0, 10, 3 },
        { 1.0, 1, 0 }, { 0.125, 8, 2 }, { 0.375, 8, 2 }, { 2.675, 8, 2 }, { -0.0001, 8, 3 },
        { -0.0005, 8, 3 }, { 1e-320, 12, 6 }, { 99999.9999, 10, 3 }, { 99999.9994, 9, 3 },
        { -5000000.0005, 16, 3 }, { 1e300, 16, 3 }, { 0.5, 3, 0 }, { -0.001, 8, 2 }, { -0.4, 4, 0 },
        { -0.0000004, 10, 6 }, { -0.006, 8, 2 }, { -0.0, 1, 0 }, { -0.0004, 5, 3 } };
    for (const Case& c : cases) {
        const std::string expected = PrintfWithoutSignedZero(c.value, c.width, c.dec);
        std::string written;
        const bool fits = expected.size() <= static_cast<size_t>(c.width);
        EXPECT_EQ(FormatDbfNumber(c.value, c.width, c.dec, written), fits) << c.value << " in " << c.width;
        if (fits) {
            EXPECT_EQ(written, expected) << c.value << " in " << c.width;
        }
    }
    // A true negative keeps its sign.
    std::string negative;
    ASSERT_TRUE(FormatDbfNumber(-0.006, 6, 2, negative));
    EXPECT_EQ(negative, " -0.01");
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const double value = static_cast<double>(static_cast<int64_t>(random() % 2000000001) - 1000000000);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%16.0f", value);
        std::string written;
        ASSERT_TRUE(FormatDbfNumber(value, 16, 0, written));
        ASSERT_EQ(written, std::string(expected));
    }
    // Coordinates as a survey writes them: millimetres and finer, both
    // signs, halves that round to even in binary.
    for (int i = 0; i < 20000; ++i) {
        const int dec = 1 + static_cast<int>(random() % 8);
        const double value = (static_cast<double>(random() % 20000000000ULL) - 1e10) / 1024.0;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%19.*f", dec, value);
        std::string written;
        ASSERT_TRUE(FormatDbfNumber(value, 19, dec, written));
        ASSERT_EQ(written, std::string(expected)) << dec;
    }
}

TEST(DbfValue, WholeNumbersWrittenAsPrintfWritesThem)
{
    const long values[] = { 0, 7, -7, 32767, -32768, 123456, 2147483647L, -2147483647L - 1 };
    for (long value : values)
        for (int width : { 1, 5, 6, 11, 16 }) {
            char expected[64];
            const int n = std::snprintf(expected, sizeof expected, "%*ld", width, value);
            std::string written;
            EXPECT_EQ(FormatDbfLong(value, width, written), n <= width) << value << " in " << width;
            if (n <= width) {
                EXPECT_EQ(written, std::string(expected)) << value << " in " << width;
            }
        }
}
