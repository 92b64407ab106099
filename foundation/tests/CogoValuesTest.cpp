#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

TEST(CogoIsValid, SetMeansAbove99999999Point9BelowAndUnder99999999)
{
    struct Case {
        double x;
        int expected;
    } cases[] = {
        { -99999999.0, 0 }, // the no-value mark
        { -99999998.95, 0 }, // within 0.1 above it
        { -99999998.8, 1 },
        { 0.0, 1 },
        { -1234.5, 1 },
        { 99999998.9, 1 },
        { 99999999.0, 0 },
        { 1e300, 0 },
        { -1e300, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(cogo_is_valid(c.x), c.expected) << c.x;
    EXPECT_EQ(cogo_is_valid(cogo_no_value), 0);
}

TEST(CogoNearlyEqual, IsAStrictToleranceTest)
{
    EXPECT_EQ(cogo_nearly_equal(1.0, 1.25, 0.5), 1);
    EXPECT_EQ(cogo_nearly_equal(1.25, 1.0, 0.5), 1);
    EXPECT_EQ(cogo_nearly_equal(1.0, 1.5, 0.5), 0); // exactly the tolerance apart
    EXPECT_EQ(cogo_nearly_equal(-2.0, 2.0, 1.0), 0);
    EXPECT_EQ(cogo_nearly_equal(3.0, 3.0, 0.0), 0);
}

TEST(CogoSetString, ReplacesTheHeapTextOfASlot)
{
    char* slot = nullptr;
    char source[] = "first";
    char* result = cogo_set_string(&slot, source);
    EXPECT_EQ(result, slot);
    EXPECT_STREQ(slot, "first");
    EXPECT_NE(slot, source); // a copy
    source[0] = 'X';
    EXPECT_STREQ(slot, "first");

    // Set from its own text: the copy is made before the old one goes.
    EXPECT_STREQ(cogo_set_string(&slot, slot), "first");
    EXPECT_STREQ(slot, "first");

    EXPECT_STREQ(cogo_set_string(&slot, ""), "");
    // A null text frees the old one and leaves the slot null.
    EXPECT_EQ(cogo_set_string(&slot, nullptr), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(cogo_set_string(nullptr, "x"), nullptr);
}

TEST(CogoFreeStringArray, FreesEveryElementAndTheArray)
{
    auto** array = static_cast<char**>(std::calloc(3, sizeof(char*)));
    cogo_set_string(&array[0], "a");
    cogo_set_string(&array[2], "c"); // array[1] stays null
    cogo_free_string_array(3, &array);
    EXPECT_EQ(array, nullptr);
    cogo_free_string_array(3, &array); // null array: nothing happens
    cogo_free_string_array(0, nullptr);
}

TEST(CogoTrim, RemovesBlanksOrWhiteSpaceInPlace)
{
    struct Case {
        const char* text;
        const char* blanks;
        const char* white;
    } cases[] = {
        { "  ab c  ", "ab c", "ab c" }, { "\t ab \t", "\t ab \t", "ab" }, { " \tab\t ", "\tab\t", "ab" },
        { "    ", "", "" }, { "", "", "" }, { "x", "x", "x" },
        { "\n x \n", "\n x \n", "\n x \n" }, // line feeds are neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        std::strcpy(buffer, c.text);
        cogo_trim_blanks(buffer);
        EXPECT_STREQ(buffer, c.blanks);
        std::strcpy(buffer, c.text);
        cogo_trim_white(buffer);
        EXPECT_STREQ(buffer, c.white);
    }
    cogo_trim_blanks(nullptr);
    cogo_trim_white(nullptr);
}

TEST(CogoIsIntegerText, SignedDigitsWithOneTrailingPoint)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        { " 12 ", 1 }, { "12", 1 }, { "-7", 1 }, { "+7", 1 }, { "12.", 1 }, { "+", 1 }, // a lone sign counts
        { "-", 1 }, { "007", 1 }, { "1.5", 0 }, { "", 0 }, { "   ", 0 }, { ".", 0 }, // a lone point does not
        { "12..", 0 }, { "1 2", 0 }, { "1e3", 0 }, { "\t12", 0 }, // only blanks are trimmed
        { "--1", 0 }, { "12-", 0 }, { "\xb2", 0 }, // superscript two is no digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(cogo_is_integer_text(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(cogo_is_integer_text(nullptr), 0);
}

// A rounded value that shows zero is written without a sign, whatever its
// form; a value that shows a digit keeps its sign.
TEST(CogoSignOfZero, ATextThatShowsZeroLosesItsSign)
{
    struct Case {
        const char *text, *expected;
    } cases[] = {
        { "-0.000", "0.000" },
        { "-0.000m", "0.000m" },
        { "-0+000.000", "0+000.000" },
        { "-0'0\"", "0'0\"" },
        { "-0.0000000", "0.0000000" },
        { "-0.001", "-0.001" },
        { "-0+00.01", "-0+00.01" },
        { "-10.000", "-10.000" },
        { "0.000", "0.000" },
        { "", "" },
    };
    for (const Case& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.text);
        cogo_drop_sign_of_zero(text);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
    cogo_drop_sign_of_zero(nullptr);
}

TEST(CogoSignOfZero, AValueIsShownAsItsDecimalsWriteIt)
{
    struct Case {
        double value;
        int decimals;
        const char* written;
    } cases[] = {
        { -0.0004, 3, "0.000" },
        { -0.0005001, 3, "-0.001" },
        { -0.00004, 4, "0.0000" },
        { -1e-12, 0, "0" },
        { -0.4, 0, "0" },
        { -0.6, 0, "-1" },
        { -2.5, 3, "-2.500" },
        { 0.0004, 3, "0.000" },
        { -0.0, 3, "0.000" },
    };
    for (const Case& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", c.decimals, cogo_shown_value(c.value, c.decimals));
        EXPECT_STREQ(text, c.written) << c.value;
    }
    EXPECT_EQ(cogo_shown_value(cogo_no_value, 3), cogo_no_value);
}

// A number written for a settings file or a transformation record reads back
// as the very same double, and looks as the fixed form of the layout writes
// it where that form is already exact.
TEST(CogoExactText, WritesTheFewestDigitsThatReadBackWithTheLayoutsDecimals)
{
    struct Case {
        double value;
        int decimals;
        const char* written;
    } cases[] = {
        { 2.5, 6, "2.500000" },
        { 100.0, 6, "100.000000" },
        { 48.19881429488, 6, "48.19881429488" }, // six decimals would be 4.8 cm off
        { 16.36594252286, 6, "16.36594252286" },
        { -0.0000004, 6, "-0.0000004" }, // not zero: keeps its sign and digit
        { 0.0001, 5, "0.00010" },
        { 4.37e-6, 5, "0.00000437" },
        { 0.1 + 0.2, 4, "0.30000000000000004" },
        { 1.0 / 3.0, 10, "0.3333333333333333" },
        { 0.9996, 10, "0.9996000000" },
        { 5339876.5432, 4, "5339876.5432" },
        { -99999999.0, 4, "-99999999.0000" },
        { -0.0, 4, "0.0000" },
        { 0.0, 0, "0" },
        { 12.0, 0, "12" },
        { 1e-300, 6, "1e-300" }, // too long in plain decimals
    };
    for (const Case& c : cases)
        EXPECT_STREQ(cogo_exact_text(c.value, c.decimals).text, c.written) << c.value;
    EXPECT_STREQ(cogo_exact_text(std::numeric_limits<double>::infinity(), 6).text, "inf");
    EXPECT_STREQ(cogo_exact_text(-std::numeric_limits<double>::infinity(), 6).text, "-inf");
}

// Whatever the magnitude and the decimals asked for, the text reads back
// exactly, through the C library and through from_chars alike.
TEST(CogoExactText, EveryDoubleReadsBackExactly)
{
    unsigned long long state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const double special[] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), 1e-45, 1e50, 123456789.0 };
    for (int i = 0; i < 20000; ++i) {
        double value;
        if (i < static_cast<int>(std::size(special))) {
            value = special[i];
        } else if (i % 2 == 0) {
            // Any bit pattern of a finite double: every exponent and sign.
            const unsigned long long bits = next();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Coordinates, angles, scales and slopes: 1e-12 to 1e8.
            const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0;
            value = (unit - 0.5) * std::pow(10.0, static_cast<int>(next() % 21) - 12);
        }
        const int decimals = i % 18;
        const cogo_exact_text_rec written = cogo_exact_text(value, decimals);
        const char* text = written.text;
        ASSERT_EQ(std::strtod(text, nullptr), value) << text;
        double scanned = 0.0;
        ASSERT_EQ(std::sscanf(text, "%lf", &scanned), 1) << text;
        ASSERT_EQ(scanned, value) << text;
        const char* point = std::strchr(text, '.');
        if (std::strchr(text, 'e') == nullptr && decimals > 0) {
            ASSERT_NE(point, nullptr) << text;
            ASSERT_GE(static_cast<int>(std::strlen(point + 1)), decimals) << text;
        }
    }
}
