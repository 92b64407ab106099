#include "foundation/cogo_messages.h"

#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

// The three texts join with line feeds, empty ones left out; the box comes
// after one error beep. Until the program has a main window the box is the
// application's own (OK only), so the answer is always OK.
TEST(CogoError, JoinsTheNonEmptyTextsIntoOneBoxWithABeep)
{
    struct Case {
        const char* first;
        const char* second;
        const char* third;
        const char* shown;
    };
    const Case cases[] = {
        { "3-Pt Arc", "Pnts are colinear.", "", "3-Pt Arc\nPnts are colinear." },
        { "", "ARE SAME POINTS", "", "ARE SAME POINTS" },
        { "", "", "No intersection", "No intersection" },
        { "Inverse", "", "Point 12 not found", "Inverse\nPoint 12 not found" },
        { "Area", "Too few points", "Need 3", "Area\nToo few points\nNeed 3" },
        { "Only a heading", "", "", "Only a heading" },
    };
    for (const Case& c : cases) {
        MessageBoxRecorder recorder(IDCANCEL);
        EXPECT_EQ(cogo_error(c.first, c.second, c.third), 1) << c.shown;
        ASSERT_EQ(recorder.boxes.size(), 1u) << c.shown;
        EXPECT_EQ(recorder.boxes[0].text, c.shown);
        EXPECT_EQ(recorder.boxes[0].owner, nullptr);
        ASSERT_EQ(recorder.beeps.size(), 1u);
        EXPECT_EQ(recorder.beeps[0], UINT(MB_ICONHAND));
    }
}

TEST(CogoError, ThreeEmptyTextsShowNothingAndPlayNoSound)
{
    MessageBoxRecorder recorder;
    EXPECT_EQ(cogo_error("", "", ""), 1);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(recorder.beeps.empty());
}
