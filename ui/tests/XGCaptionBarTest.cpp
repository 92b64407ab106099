// The caption strip: gradient colours, the zone icons from the right edge
// and the click zones the dialog asks about.
#include "DialogFrameworkTestSupport.h"

#include "ui/XGCaptionBar.h"

namespace kw_xg_caption_bar_test {

class CaptionBarTest : public FrameworkTest {
protected:
    void MakeStrip(int width, int flags)
    {
        parent.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr);
        strip.Create("Point List", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 20), &parent, 0xFFFF);
        strip.SetFlags(flags);
        strip.Invalidate();
        UiPumpUntilIdle();
    }
    CWnd parent;
    CXGCaptionBar strip;
};

TEST_F(CaptionBarTest, GradientRunsFromTheRightColourToTheLeftColour)
{
    const COLORREF left = RGB(146, 164, 176);
    const COLORREF right = RGB(255, 255, 255);
    // t = W - x; c = R + (L - R) * t / W, truncated.
    struct Case {
        int x, width;
        COLORREF expected;
    } cases[] = {
        { 100, 100, RGB(255, 255, 255) }, // right end
        { 0, 100, RGB(146, 164, 176) }, // left end
        { 95, 100, RGB(255 - 109 * 5 / 100, 255 - 91 * 5 / 100, 255 - 79 * 5 / 100) }, // 250, 251, 252
        { 50, 100, RGB(201, 210, 216) }, // 255 - 54.5 -> 201 (109*50/100 = 54)
        { -5, 100, RGB(255 - 109 * 105 / 100, 255 - 91 * 105 / 100, 255 - 79 * 105 / 100) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXGCaptionBar::GradientColor(left, right, c.x, c.width), c.expected) << c.x;
}

TEST_F(CaptionBarTest, ZonesStandFromTheRightEdgeAndAnswerClicks)
{
    MakeStrip(320, CXGCaptionBar::ZoneHelp | CXGCaptionBar::ZoneCalculator | CXGCaptionBar::ZoneKeyPad);
    ASSERT_EQ(strip.GetZoneCount(), 3);
    struct Case {
        int x, y, zone;
    } cases[] = {
        { 303, 2, CXGCaptionBar::ZoneHelp },
        { 319, 18, CXGCaptionBar::ZoneHelp },
        { 320, 18, 0 },
        { 286, 10, CXGCaptionBar::ZoneCalculator },
        { 302, 10, CXGCaptionBar::ZoneCalculator }, // 286 + 16, edges included
        { 269, 2, CXGCaptionBar::ZoneKeyPad },
        { 268, 2, 0 },
        { 300, 1, 0 },
        { 300, 19, 0 },
        { 5, 5, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(strip.HitTest(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST_F(CaptionBarTest, OnlyTheFlaggedZonesAreMade)
{
    MakeStrip(320, CXGCaptionBar::ZoneCalculator);
    ASSERT_EQ(strip.GetZoneCount(), 1);
    // The only icon takes the rightmost place.
    EXPECT_EQ(strip.HitTest(303, 5), CXGCaptionBar::ZoneCalculator);
    EXPECT_EQ(strip.HitTest(286, 5), 0);
}

TEST_F(CaptionBarTest, PaintsTheGradientEdgesAndTheTitle)
{
    MakeStrip(320, 0);
    // Pixel 0 belongs to the strip at x = 0 (t = 320: the left colour); the
    // rightmost strip starts at 315 (t = 5): 255 - 109 * 5 / 320 = 254, ...
    EXPECT_EQ(UiRenderedPixel(strip.GetSafeHwnd(), 0, 19), RGB(146, 164, 176));
    EXPECT_EQ(UiRenderedPixel(strip.GetSafeHwnd(), 319, 19), RGB(254, 254, 254));
    EXPECT_TRUE(UiRenderWindowToPng(strip.GetSafeHwnd(), TestOutputPath("caption_strip.png").c_str()));
}

} // namespace kw_xg_caption_bar_test
using namespace kw_xg_caption_bar_test;
