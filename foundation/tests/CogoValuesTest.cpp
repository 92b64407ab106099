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
