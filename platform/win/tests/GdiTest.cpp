// Drawing through device contexts: the pixel rules of GDI shapes, raster
// operations, bitmaps and DIB sections, regions, text measuring and the
// system values the program reads.
#include "WinTestSupport.h"

#include "platform/win/Resources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kw_gdi_test {

// A memory DC with a white 40 x 30 bitmap selected.
class Canvas {
public:
    // The constructor leaves the bitmap selected for the life of the canvas, so a test can draw
    // through dc and read the result back with At straight away.
    Canvas(int w = 40, int h = 30)
    {
        dc.CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        // The bitmap is made to match the screen DC, not dc. A new memory DC holds a 1 x 1
        // monochrome bitmap, so a bitmap compatible with it would be monochrome too and the colour
        // checks would fail.
        bitmap.CreateCompatibleBitmap(CDC::FromHandle(screen), w, h);
        ReleaseDC(nullptr, screen);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
    // Members are destroyed in reverse order, so bitmap goes before dc. It has to be out of the DC
    // by then, because GDI does not delete a bitmap that is still selected.
    ~Canvas() { dc.SelectObject(old); }
    // GetPixel gives CLR_INVALID for a point outside the bitmap, which equals none of the colours
    // below, so a probe off the canvas fails even a check for white.
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

class GdiTest : public WinTest { };

TEST_F(GdiTest, FillRectLeavesTheRightAndBottomEdges)
{
    Canvas c;
    CBrush red(kRed);
    CRect r(5, 5, 10, 8);
    // The rectangle is half open: it covers columns 5 to 9 and rows 5 to 7, so (9, 7) is the last
    // red pixel and column 10 and row 8 stay white.
    c.dc.FillRect(&r, &red);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(9, 7), kRed);
    EXPECT_EQ(c.At(10, 7), kWhite);
    EXPECT_EQ(c.At(9, 8), kWhite);
    EXPECT_EQ(c.At(4, 5), kWhite);
}

TEST_F(GdiTest, RectangleDrawsThePenInsideAndFillsTheRest)
{
    Canvas c;
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush blue(kBlue);
    CPen* oldPen = c.dc.SelectObject(&pen);
    CBrush* oldBrush = c.dc.SelectObject(&blue);
    // Right and bottom are exclusive here as well. The one pixel frame runs along columns 2 and 11
    // and rows 2 and 9, and the brush fills columns 3 to 10 and rows 3 to 8.
    c.dc.Rectangle(2, 2, 12, 10);
    EXPECT_EQ(c.At(2, 2), kBlack);
    EXPECT_EQ(c.At(11, 9), kBlack);
    EXPECT_EQ(c.At(12, 9), kWhite);
    EXPECT_EQ(c.At(5, 5), kBlue);
    // A hollow brush leaves the inside alone.
    c.dc.SelectStockObject(HOLLOW_BRUSH);
    c.dc.Rectangle(20, 2, 30, 10);
    EXPECT_EQ(c.At(20, 5), kBlack);
    EXPECT_EQ(c.At(25, 5), kWhite);
    // The pen and brush are declared after the canvas and so are destroyed before it. Putting the
    // old objects back first means that neither is still selected when it is deleted.
    c.dc.SelectObject(oldPen);
    c.dc.SelectObject(oldBrush);
}

// What a selection gives back as a plain GDI object selects the object it
// stands for when it is put back, not some other handle.
TEST_F(GdiTest, AnObjectKnownOnlyAsGdiObjectIsPutBackByItsHandle)
{
    Canvas c;
    CBrush blue(kBlue);
    CBrush* original = c.dc.SelectObject(&blue);
    CGdiObject* previous = c.dc.SelectStockObject(HOLLOW_BRUSH);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->m_hObject, blue.m_hObject);
    // The pointer has only the general type, so nothing at the call says that a brush is meant.
    // The selection must work from the handle and give back the hollow brush it displaces.
    CGdiObject* hollow = c.dc.SelectObject(previous);
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->m_hObject, GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(c.dc.GetCurrentBrush()->m_hObject, blue.m_hObject);
    // Drawing shows that the brush is really in use, beyond what the DC reports as its current
    // one: a hollow brush would leave (5, 5) white.
    c.dc.Rectangle(2, 2, 12, 10);
    EXPECT_EQ(c.At(5, 5), kBlue);
    c.dc.SelectObject(original);
}

TEST_F(GdiTest, LinesLeaveOutTheirLastPixel)
{
    Canvas c;
    CPen pen(PS_SOLID, 1, kRed);
    CPen* old = c.dc.SelectObject(&pen);
    c.dc.MoveTo(1, 1);
    // The line paints x = 1 to 9 and moves the current position to (10, 1). A following LineTo
    // would start with that pixel, so joined lines do not paint it twice.
    c.dc.LineTo(10, 1);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(9, 1), kRed);
    EXPECT_EQ(c.At(10, 1), kWhite);
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(10, 1));
    // A diagonal covers one pixel per step.
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(5, 10);
    // From (0, 5) to (5, 10) there are five steps, painting (0, 5) to (4, 9). The end point (5,
    // 10) is left out, which is why the loop stops before 5.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.At(i, 5 + i), kRed) << i;
    c.dc.SelectObject(old);
}

TEST_F(GdiTest, DottedPensAlternate)
{
    Canvas c;
    CPen pen(PS_DOT, 1, kBlack);
    CPen* old = c.dc.SelectObject(&pen);
    c.dc.MoveTo(0, 3);
    c.dc.LineTo(30, 3);
    int on = 0, off = 0;
    // The conditional picks which counter to increment. Anything that is not pure black counts as
    // a gap, and the loose limits below leave the exact dot pattern open.
    for (int x = 0; x < 30; ++x)
        (c.At(x, 3) == kBlack ? on : off)++;
    EXPECT_GT(on, 5);
    EXPECT_GT(off, 5);
    c.dc.SelectObject(old);
}

TEST_F(GdiTest, PatInvertTwiceRestoresThePixels)
{
    Canvas c;
    c.dc.FillSolidRect(0, 0, 20, 20, RGB(10, 200, 30));
    CBrush brush(RGB(255, 255, 255));
    CBrush* old = c.dc.SelectObject(&brush);
    // PATINVERT combines brush and target by XOR. A white brush flips every bit, so each channel
    // becomes 255 minus itself: 10, 200, 30 turn into 245, 55, 225. The pixel at x = 12 lies
    // outside the ten pixel block.
    c.dc.PatBlt(0, 0, 10, 10, PATINVERT);
    EXPECT_EQ(c.At(3, 3), RGB(245, 55, 225));
    EXPECT_EQ(c.At(12, 3), RGB(10, 200, 30));
    // XOR with the same brush is its own inverse, so this needs the same rectangle and the same
    // brush as the first call.
    c.dc.PatBlt(0, 0, 10, 10, PATINVERT);
    EXPECT_EQ(c.At(3, 3), RGB(10, 200, 30));
    c.dc.SelectObject(old);
}

TEST_F(GdiTest, BitBltCopiesBetweenMemoryDcs)
{
    Canvas a, b;
    a.dc.FillSolidRect(0, 0, 5, 5, kRed);
    // The red 5 x 5 block from the source's corner lands on columns and rows 10 to 14, so (15, 14)
    // is the first pixel past it.
    b.dc.BitBlt(10, 10, 5, 5, &a.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(b.At(10, 10), kRed);
    EXPECT_EQ(b.At(14, 14), kRed);
    EXPECT_EQ(b.At(15, 14), kWhite);
    // SRCINVERT of the same colour gives black.
    b.dc.BitBlt(10, 10, 5, 5, &a.dc, 0, 0, SRCINVERT);
    // The target was already red from the first copy, so each channel is XORed with its equal: 255
    // with 255 and 0 with 0 both give 0. Without that copy the target would be white and the
    // result cyan.
    EXPECT_EQ(b.At(12, 12), kBlack);
}

TEST_F(GdiTest, EllipseAndPolygonFillTheirInside)
{
    Canvas c;
    CBrush red(kRed);
    // A null pen draws no outline, so a coloured pixel can only come from the brush.
    CPen none(PS_NULL, 0, kBlack);
    CBrush* oldBrush = c.dc.SelectObject(&red);
    CPen* oldPen = c.dc.SelectObject(&none);
    c.dc.Ellipse(0, 0, 20, 20);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(19, 19), kWhite);
    // The long side runs where x + y = 40. The point (24, 4) adds up to 28 and is inside, while
    // (36, 16) adds up to 52 and is outside. Polygon joins the last point to the first by itself.
    POINT tri[3] = { { 22, 2 }, { 38, 2 }, { 22, 18 } };
    c.dc.Polygon(tri, 3);
    EXPECT_EQ(c.At(24, 4), kRed);
    EXPECT_EQ(c.At(36, 16), kWhite);
    c.dc.SelectObject(oldBrush);
    c.dc.SelectObject(oldPen);
}

TEST_F(GdiTest, DibSectionPixelsAreSharedWithTheBitmap)
{
    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 4;
    // With a positive height the rows would be stored bottom up, and row 2 would start at offset 0
    // instead of 24, so the offsets below would be wrong.
    bi.bmiHeader.biHeight = -3; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // With no file mapping passed in, the system allocates the pixel memory and frees it with the
    // bitmap. The pointer must not be used after DeleteObject.
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    // Rows of 24-bit pixels are padded to four bytes, blue first.
    auto* p = static_cast<unsigned char*>(bits);
    // Four pixels of three bytes make 12, already a multiple of four; a width of 5 would give 15,
    // padded to 16. Pixel (2, 1) therefore starts at byte 12 + 6 = 18.
    int stride = 12;
    p[1 * stride + 2 * 3 + 0] = 30; // blue
    p[1 * stride + 2 * 3 + 1] = 20; // green
    p[1 * stride + 2 * 3 + 2] = 10; // red
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(10, 20, 30));
    SetPixel(dc, 0, 2, RGB(1, 2, 3));
    // GDI may hold drawing calls back in a batch. The flush makes sure SetPixel has reached the
    // memory before it is read directly.
    GdiFlush();
    EXPECT_EQ(p[2 * stride + 0], 3);
    EXPECT_EQ(p[2 * stride + 2], 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiTest, RegionsCombine)
{
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn needs a destination region that already exists. An empty one will do, since each
    // call replaces its content.
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    // The union of two overlapping squares has a stepped outline, which no single rectangle can
    // describe. The point (12, 2) lies within its bounding box but in neither square.
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(both.PtInRegion(12, 12));
    EXPECT_FALSE(both.PtInRegion(12, 2));
    // The difference is a without the shared square from 5 to 9, so (7, 7) drops out and (2, 2)
    // stays.
    both.CombineRgn(&a, &b, RGN_DIFF);
    EXPECT_FALSE(both.PtInRegion(7, 7));
    EXPECT_TRUE(both.PtInRegion(2, 2));
}

TEST_F(GdiTest, WrappedTextIsMeasuredLineByLine)
{
    Canvas c;
    CFont font;
    font.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    CFont* old = c.dc.SelectObject(&font);
    TEXTMETRIC tm;
    c.dc.GetTextMetrics(&tm);
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_LE(tm.tmHeight, 16);
    CSize one = c.dc.GetTextExtent("word");
    CSize two = c.dc.GetTextExtent("word word");
    // The longer text also holds a space, so it must be wider than two words alone.
    EXPECT_GT(two.cx, 2 * one.cx);
    EXPECT_EQ(one.cy, tm.tmHeight);
    // One line when it fits.
    CRect r(0, 0, 1000, 0);
    // DT_CALCRECT draws nothing. It writes the measured size back into the rectangle, here
    // shrinking the width from 1000 to that of the text, and returns the height.
    int h = c.dc.DrawText("word word word", &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.Width(), c.dc.GetTextExtent("word word word").cx);
    // Three lines when only one word fits on a line.
    CRect narrow(0, 0, one.cx + 2, 0);
    // The width leaves two pixels beside one word, too few for a space and a second word, so each
    // word takes its own line.
    h = c.dc.DrawText("word word word", &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(narrow.Height(), 3 * tm.tmHeight);
    // Explicit line breaks count too.
    CRect lines(0, 0, 1000, 0);
    EXPECT_EQ(c.dc.DrawText("a\nb", &lines, DT_CALCRECT), 2 * tm.tmHeight);
    c.dc.SelectObject(old);
}

TEST_F(GdiTest, TextIsDrawnInTheTextColourAndOpaqueBackground)
{
    Canvas c(60, 20);
    c.dc.SetTextColor(kRed);
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(kBlue);
    c.dc.TextOut(0, 0, "MM");
    int red = 0, blue = 0;
    CSize ext = c.dc.GetTextExtent("MM");
    for (int y = 0; y < ext.cy; ++y)
        for (int x = 0; x < ext.cx; ++x) {
            COLORREF p = c.At(x, y);
            // Glyph edges are smoothed: count clearly red and clearly blue pixels.
            red += GetRValue(p) >= 160 && GetBValue(p) < 96;
            // A comparison adds 0 or 1. Background pixels must match exactly, while the red test
            // also accepts blended ones.
            blue += p == kBlue;
        }
    EXPECT_GT(red, 5);
    EXPECT_GT(blue, 5);
    // The opaque background reaches only as far as the text extent, so two pixels beyond it the
    // canvas is still white.
    EXPECT_EQ(c.At(ext.cx + 2, 2), kWhite);
}

TEST_F(GdiTest, FontsOfTheProgramResolveToMetricCompatibleFaces)
{
    CFont bold;
    LOGFONT lf {};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Arial");
    ASSERT_TRUE(bold.CreateFontIndirect(&lf));
    LOGFONT back {};
    // GetLogFont returns the font as it was asked for, while GetTextMetrics further down describes
    // the font realised in the DC. The weight is checked in both.
    bold.GetLogFont(&back);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_STREQ(back.lfFaceName, "Arial");
    Canvas c;
    CFont* old = c.dc.SelectObject(&bold);
    TEXTMETRIC tm;
    c.dc.GetTextMetrics(&tm);
    // -13 asks for a 13 pixel em: the cell is taller by the internal leading.
    EXPECT_GE(tm.tmHeight, 13);
    EXPECT_LE(tm.tmHeight, 17);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    c.dc.SelectObject(old);
}

TEST_F(GdiTest, SystemValuesAreTheClassicOnes)
{
    // The expected values are fixed numbers, so the test passes only where the system calls report
    // exactly this colour scheme and a 1024 x 768 screen.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // The system owns this brush, so it is only read here and not deleted.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    LOGBRUSH lb {};
    GetObject(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(212, 208, 200));
}

TEST_F(GdiTest, StandardCursorsAndIconsLoad)
{
    for (LPCSTR id : { IDC_ARROW, IDC_WAIT, IDC_SIZEWE, IDC_SIZENS, IDC_HAND, IDC_IBEAM })
        EXPECT_NE(LoadCursor(nullptr, id), nullptr);
    HICON info = LoadIcon(nullptr, IDI_INFORMATION);
    ASSERT_NE(info, nullptr);
    // Standard icons are shared: loading one again gives the same handle, and the caller does not
    // destroy it.
    EXPECT_EQ(LoadIcon(nullptr, IDI_INFORMATION), info);
    Canvas c(40, 40);
    c.dc.DrawIcon(0, 0, info);
    // The blue disc shows in the middle, the corners stay white.
    COLORREF mid = c.At(16, 8);
    EXPECT_GT(GetBValue(mid), 150);
    EXPECT_EQ(c.At(0, 0), kWhite);
}

void PaintRedTile(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    DeleteObject(red);
}
// A second function is needed because a painter is told apart by its address; the red one
// registered twice would count as one claimant.
void PaintBlueTile(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &all, blue);
    DeleteObject(blue);
}

// An id keeps its first picture when registered "if new", and the table
// names every id that more than one painter claimed, whether the second one
// replaced the picture or not; one painter registered again is no claim.
TEST_F(GdiTest, AResourceIdClaimedByTwoPaintersIsNamed)
{
    // The table may already name ids when the test starts. Comparing counts with this snapshot
    // makes named report only what was added since, and it fetches the table afresh on each call.
    const std::vector<UINT> before = ResourceIdsOfSeveralPainters();
    auto named = [&before](UINT id) {
        const std::vector<UINT> ids = ResourceIdsOfSeveralPainters();
        return std::count(ids.begin(), ids.end(), id) > std::count(before.begin(), before.end(), id);
    };
    ASSERT_TRUE(RegisterIconResource(9301, 16, 16, &PaintRedTile));
    ASSERT_TRUE(RegisterIconResource(9301, 16, 16, &PaintRedTile));
    ASSERT_TRUE(RegisterIconResourceIfNew(9301, 32, 32, &PaintRedTile));
    EXPECT_FALSE(named(9301));
    // The call succeeds although the id is taken. It keeps the red picture, which the drawn icon
    // proves below, yet still records the blue painter as a second claimant.
    ASSERT_TRUE(RegisterIconResourceIfNew(9301, 16, 16, &PaintBlueTile));
    EXPECT_TRUE(named(9301));
    Canvas c(20, 20);
    c.dc.DrawIcon(0, 0, LoadIcon(nullptr, MAKEINTRESOURCE(9301)));
    EXPECT_EQ(c.At(8, 8), RGB(255, 0, 0));

    ASSERT_TRUE(RegisterBitmapResource(9302, 4, 4, &PaintRedTile));
    EXPECT_FALSE(named(9302));
    ASSERT_TRUE(RegisterBitmapResource(9302, 4, 4, &PaintBlueTile));
    EXPECT_TRUE(named(9302));
    // A new id registered "if new" gets its picture.
    ASSERT_TRUE(RegisterIconResourceIfNew(9303, 16, 16, &PaintBlueTile));
    EXPECT_NE(LoadIcon(nullptr, MAKEINTRESOURCE(9303)), nullptr);
    // The ids are released so that they do not stay in the table for later tests; the menu tests
    // register 9301 as well.
    for (UINT id : { 9301u, 9302u, 9303u })
        UnregisterResource(id);
}

} // namespace kw_gdi_test
using namespace kw_gdi_test;
