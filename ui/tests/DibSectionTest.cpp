// The DIB section: row lengths, pixel layout (blue, green, red, bottom-up)
// and copies of bitmaps and device-context areas.
#include "DialogFrameworkTestSupport.h"

#include "ui/DibSection.h"

namespace kw_dib_section_test {

using DibSectionTest = FrameworkTest;

TEST_F(DibSectionTest, RowsAreMultiplesOfFourPixels)
{
    struct Case {
        int width, row;
    } cases[] = { { 1, 4 }, { 4, 4 }, { 5, 8 }, { 8, 8 }, { 9, 12 } };
    for (const Case& c : cases) {
        CDibSection dib;
        ASSERT_EQ(dib.Create(c.width, 3), 1);
        EXPECT_EQ(dib.GetRowLength(), c.row) << c.width;
        EXPECT_EQ(dib.GetWidth(), c.width);
    }
    CDibSection none;
    EXPECT_EQ(none.Create(0, 3), 0);
    EXPECT_EQ(none.GetDC(), nullptr);
}

TEST_F(DibSectionTest, CapturedAreaKeepsItsColoursBottomUp)
{
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    CClientDC screen(nullptr);
    bitmap.CreateCompatibleBitmap(&screen, 20, 20);
    CBitmap* old = source.SelectObject(&bitmap);
    source.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    source.FillSolidRect(2, 3, 1, 1, RGB(10, 20, 30)); // the area's top-left pixel
    CDibSection dib;
    ASSERT_EQ(dib.CaptureFromDC(&source, CRect(2, 3, 7, 6)), 1);
    ASSERT_EQ(dib.GetWidth(), 5);
    ASSERT_EQ(dib.GetHeight(), 3);
    // Bottom-up: the top row is the last; rows hold 8 pixels of 3 bytes.
    const BYTE* top = dib.GetBits() + (dib.GetHeight() - 1) * dib.GetRowLength() * 3;
    EXPECT_EQ(top[0], 30); // blue
    EXPECT_EQ(top[1], 20); // green
    EXPECT_EQ(top[2], 10); // red
    EXPECT_EQ(top[3], 255);
    source.SelectObject(old);

    CDibSection copy;
    ASSERT_EQ(copy.CopyBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle())), 1);
    EXPECT_EQ(copy.GetWidth(), 20);
    EXPECT_EQ(copy.GetHeight(), 20);
    const BYTE* row3 = copy.GetBits() + (20 - 1 - 3) * copy.GetRowLength() * 3;
    EXPECT_EQ(row3[2 * 3 + 2], 10);
}

} // namespace kw_dib_section_test
using namespace kw_dib_section_test;
