// The sign of a rounded number held in a CString: a text that shows zero
// loses its minus, and a text that writes its sign as a letter (a
// hemisphere) learns it from the value shown. The rule on plain numbers and
// char texts is tested through the COGO library's forwarders.
#include "platform/base/NumberText.h"
#include "platform/base/CString.h"

#include <gtest/gtest.h>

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
