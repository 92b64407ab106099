// The colour label: its font changes, its colours as painted and the text
// extent in its own font.
#include "DialogFrameworkTestSupport.h"

#include "ui/ColorStatic.h"

#include <cstring>

namespace kw_color_static_test {

// Builds a live label inside a visible popup host for each test, then changes it through its
// setters and reads the result back from the font, a rendered pixel or the measured extent. The
// tests share only this setup, so each starts from the same text and an unmodified font.
class ColorStaticTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        host.CreateEx(
            0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
        label = std::make_unique<CColorStatic>();
        ASSERT_TRUE(label->Create("1234.567", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 40), &host, 7001));
    }
    CWnd host;
    std::unique_ptr<CColorStatic> label;
};

TEST_F(ColorStaticTest, FontChangesKeepTheOtherAttributes)
{
    ASSERT_EQ(label->SetFontHeight(20), 1);
    EXPECT_EQ(label->GetFontHeight(), 20);
    ASSERT_EQ(label->SetBold(TRUE), 1);
    LOGFONT lf {};
    label->GetFont()->GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 700);
    // A negative LOGFONT height means character height without internal leading, so the 20 set
    // above is stored as -20 and must survive the change to bold.
    EXPECT_EQ(lf.lfHeight, -20);
    ASSERT_EQ(label->SetFontName("Courier New"), 1);
    label->GetFont()->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfWeight, 700);
    // A face name longer than the 31 characters a LOGFONT holds is cut.
    ASSERT_EQ(label->SetFontName(CString('x', 40)), 1);
    label->GetFont()->GetLogFont(&lf);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
}

TEST_F(ColorStaticTest, PaintsOnTheSchemeBackgroundInItsTextColour)
{
    EXPECT_EQ(label->GetBackgroundColor(), app->GetColorScheme().colors[0]);
    label->SetTextColor(RGB(200, 0, 0));
    UiPumpUntilIdle();
    // The label is 210 - 10 = 200 wide and 40 - 10 = 30 high, so (199, 29) is its last pixel, the
    // bottom right corner.
    EXPECT_EQ(UiRenderedPixel(label->GetSafeHwnd(), 199, 29), label->GetBackgroundColor());
    EXPECT_TRUE(UiRenderWindowToPng(label->GetSafeHwnd(), TestOutputPath("color_label.png").c_str()));
}

TEST_F(ColorStaticTest, TextExtentGrowsWithTheText)
{
    // An empty argument measures the label's own text, here "1234.567", hence the width above
    // zero.
    const CSize own = label->GetTextExtent("");
    EXPECT_GT(own.cx, 0);
    const CSize longer = label->GetTextExtent("1234.5671234.567");
    EXPECT_GT(longer.cx, own.cx);
    EXPECT_EQ(longer.cy, own.cy);
    label->SetWindowText("");
    // With its own text empty too, nothing is left to measure and even the height is 0.
    EXPECT_EQ(label->GetTextExtent(""), CSize(0, 0));
}

} // namespace kw_color_static_test
using namespace kw_color_static_test;
