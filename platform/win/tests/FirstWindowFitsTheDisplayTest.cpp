// Where the program's window opens: on the hand-held displays the whole
// usable area (a window larger than the display has its caption or its
// bottom buttons off it, and without a window manager nobody can move it),
// on a large display a comfortable size in the middle.
#include "platform/win/UiDriver.h"

#include <gtest/gtest.h>

namespace kw_first_window_fits_the_display_test {

struct DisplayCase {
    const char* name;
    RECT usable;
    RECT expected;
};

const DisplayCase kDisplays[] = {
    { "portrait240x320", { 0, 0, 240, 320 }, { 0, 0, 240, 320 } },
    { "landscape320x240", { 0, 0, 320, 240 }, { 0, 0, 320, 240 } },
    { "tablet800x480", { 0, 0, 800, 480 }, { 0, 0, 800, 480 } },
    // 40 pixels narrower for a frame, the full height (below 600).
    { "netbook1024x600", { 0, 0, 1024, 600 }, { 20, 0, 1004, 600 } },
    // At most 1600 x 1000, centred.
    { "desktop1920x1080", { 0, 0, 1920, 1080 }, { 160, 40, 1760, 1040 } },
    // A panel along the top: the window lies below it.
    { "panelOnTop1280x800", { 0, 32, 1280, 800 }, { 20, 62, 1260, 770 } },
};

class FirstWindowFitsTheDisplay : public ::testing::TestWithParam<DisplayCase> { };

TEST_P(FirstWindowFitsTheDisplay, TheWindowLiesInsideTheUsableDisplay)
{
    const DisplayCase& c = GetParam();
    const RECT place = UiFirstWindowRect(c.usable);
    EXPECT_GE(place.left, c.usable.left);
    EXPECT_GE(place.top, c.usable.top);
    EXPECT_LE(place.right, c.usable.right);
    EXPECT_LE(place.bottom, c.usable.bottom);
    EXPECT_EQ(place.left, c.expected.left);
    EXPECT_EQ(place.top, c.expected.top);
    EXPECT_EQ(place.right, c.expected.right);
    EXPECT_EQ(place.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Displays, FirstWindowFitsTheDisplay, ::testing::ValuesIn(kDisplays),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

} // namespace kw_first_window_fits_the_display_test
