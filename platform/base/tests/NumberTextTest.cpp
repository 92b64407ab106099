// The sign of a rounded number held in a CString: a text that shows zero
// loses its minus, and a text that writes its sign as a letter (a
// hemisphere) learns it from the value shown. The rule on plain numbers and
// char texts is tested through the COGO library's forwarders.
#include "platform/base/NumberText.h"
#include "platform/base/CString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(NumberText, TheSignTakenForALetterIsTheSignOfTheValueShown)
{
    const struct {
        const char* written;
        bool below;
        const char* rest;
    } cases[] = {
        { "-0\xB0"
          "00'00.00000\"",
            false,
            "0\xB0"
            "00'00.00000\"" },
        { "-0\xB0"
          "00'00.00060\"",
            true,
            "0\xB0"
            "00'00.00060\"" },
        { "-000.0000000000", false, "000.0000000000" },
        { "-3330.0000000000", true, "3330.0000000000" },
        { "33d15m00.00000s", false, "33d15m00.00000s" },
        { "", false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        CString text(c.written);
        EXPECT_EQ(TakeSignOfShownValue(text), c.below);
        EXPECT_STREQ(text.c_str(), c.rest);
    }
    CString station("-0+000.000");
    DropSignOfZero(station);
    EXPECT_STREQ(station.c_str(), "0+000.000");
    CString below("-0+000.001");
    DropSignOfZero(below);
    EXPECT_STREQ(below.c_str(), "-0+000.001");
}

} // namespace

// The length of a fixed text without writing it equals the written text's,
// at the edges where rounding carries into another digit or takes the sign
// away, and over values of every magnitude a field holds.
TEST(NumberText, TheLengthOfAFixedTextIsTheLengthOfTheTextWritten)
{
    const double edges[] = { 0.0, -0.0, 1.0, -1.0, 9.9999995, 9.99999949, 9.9999994999999, -9.9999995, 0.9999995,
        -0.0000004, -0.0000005, -0.0000006, 99999.9995, 999999.999999, 1e9, 999999999.9999996, 1234567.891,
        -123456789.5, 1e14, 999999999999999.0, 1e15, 1e300, -1e-300, 0.5, -0.5, 1.5, 2.5, 0.05, -0.05, 123.0005,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), std::nextafter(10.0, 0.0), std::nextafter(1.0, 2.0) };
    for (int decimals = -1; decimals <= 16; ++decimals)
        for (double value : edges)
            EXPECT_EQ(FixedTextLength(value, decimals), FixedText(value, decimals).size())
                << value << " at " << decimals << " decimals";
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> exponent(-8.0, 16.0);
    for (int i = 0; i < 200000; ++i) {
        const int decimals = static_cast<int>(random() % 10);
        double value = std::pow(10.0, exponent(random));
        // Values that round onto a power of ten or to zero come up often.
        if (i % 4 == 1)
            value = std::pow(10.0, static_cast<int>(random() % 15)) - 0.5 * std::pow(10.0, -decimals);
        if (i % 2 == 1)
            value = -value;
        ASSERT_EQ(FixedTextLength(value, decimals), FixedText(value, decimals).size())
            << value << " at " << decimals << " decimals";
    }
}
