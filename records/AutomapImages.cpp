/*
 * Builds two image lists of 16-pixel pictures, one of point symbols and one of colour swatches.
 * The symbols are painted side by side into one strip by PaintPointSymbols, which is registered as
 * the bitmap resource IDB_POINT_SYMBOLS; the list then cuts the strip into cells, with white as
 * the transparent colour. The swatches are drawn one at a time into a bitmap of their own and
 * added without a mask. Both loops run in index order, so a picture's place in its list is its
 * symbol or colour index.
 */
#include "records/AutomapImages.h"

#include "mapview/CNDCView.h"
#include "model/CAutomapLibrary.h"

#include <cstring>

namespace {

// Draws symbol `index` in the 16-pixel cell whose left edge is `x`, in the
// shapes its marker glyph names: "*", "X", "+", "." alone, or one of them
// inside a circle "()", a square "[]", a diamond "<>", a triangle up "/\",
// right "|>", left "<|" or down "\/".
void PaintSymbol(HDC dc, int x, int index)
{
    const char* glyph = CAutomapEntry::GetSymbolGlyph(index);
    const size_t n = std::strlen(glyph);
    const int cx = x + 8;
    const int cy = 8;
    // The mark inside the outline: "*" is its own mark, "(*)" gives '*', and a bare pair such as
    // "()" has none, which draws the outline alone.
    char inner = n == 1 ? glyph[0] : (n == 3 ? glyph[1] : '\0');
    if (n == 4)
        inner = '\0'; // "(())": two circles
    // LineTo leaves out its end point, so the calls below end one pixel further: cx - 3 to cx + 4
    // draws three pixels on each side of the centre.
    auto line = [&](int x0, int y0, int x1, int y1) {
        ::MoveToEx(dc, x0, y0, nullptr);
        ::LineTo(dc, x1, y1);
    };
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    if (n >= 2) {
        const char open = glyph[0];
        const char close = glyph[n - 1];
        if (open == '(') {
            ::Ellipse(dc, x + 1, 1, x + 15, 15);
            if (n == 4)
                ::Ellipse(dc, x + 4, 4, x + 12, 12);
        } else if (open == '[') {
            ::Rectangle(dc, x + 2, 2, x + 14, 14);
        } else if (open == '<' && close == '>') {
            // Tested ahead of the lone '<' below, since "<>" and "<|" open alike and only the last
            // character tells them apart.
            POINT p[] = { { cx, 1 }, { x + 15, cy }, { cx, 15 }, { x + 1, cy } };
            ::Polygon(dc, p, 4);
        } else if (open == '/') {
            POINT p[] = { { cx, 1 }, { x + 15, 14 }, { x + 1, 14 } };
            ::Polygon(dc, p, 3);
        } else if (open == '|') {
            POINT p[] = { { x + 2, 1 }, { x + 15, cy }, { x + 2, 15 } };
            ::Polygon(dc, p, 3);
        } else if (open == '<') {
            POINT p[] = { { x + 14, 1 }, { x + 1, cy }, { x + 14, 15 } };
            ::Polygon(dc, p, 3);
        } else if (open == '\\') {
            POINT p[] = { { x + 1, 2 }, { x + 15, 2 }, { cx, 15 } };
            ::Polygon(dc, p, 3);
        }
    }
    switch (inner) {
    case '*':
        line(cx - 3, cy, cx + 4, cy);
        line(cx, cy - 3, cx, cy + 4);
        line(cx - 2, cy - 2, cx + 3, cy + 3);
        line(cx - 2, cy + 2, cx + 3, cy - 3);
        break;
    case 'X':
    case 'x':
        line(cx - 3, cy - 3, cx + 4, cy + 4);
        line(cx - 3, cy + 3, cx + 4, cy - 4);
        break;
    case '+':
        line(cx - 4, cy, cx + 5, cy);
        line(cx, cy - 4, cx, cy + 5);
        break;
    case '.':
        ::Rectangle(dc, cx - 1, cy - 1, cx + 2, cy + 2);
        break;
    default:
        break;
    }
}

void PaintPointSymbols(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (int i = 0; i < kPointSymbolCount; ++i)
        PaintSymbol(dc, i * 16, i);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

} // namespace

void RegisterPointSymbolBitmap()
{
    // The static makes the registration run once, on the first call; its result is kept, so later
    // calls do nothing.
    static const bool registered
        = RegisterBitmapResource(IDB_POINT_SYMBOLS, 16 * kPointSymbolCount, 16, &PaintPointSymbols) != FALSE;
    (void)registered;
}

BOOL CreatePointSymbolImages(CImageList& images)
{
    RegisterPointSymbolBitmap();
    images.DeleteImageList();
    return images.Create(IDB_POINT_SYMBOLS, 16, 1, RGB(255, 255, 255));
}

COLORREF AutomapPaletteColour(int index)
{
    // Only 0 to 254 pass through; -1 or 255, for example, give the colour of index 0.
    return CNDCView::ColorIndexToRgb(index >= 0 && index <= 254 ? index : 0);
}

COLORREF SwatchFillColour(int index)
{
    const COLORREF colour = AutomapPaletteColour(index);
    return colour == RGB(255, 255, 255) ? RGB(255, 255, 240) : colour;
}

BOOL CreateColourSwatchImages(CImageList& images)
{
    images.DeleteImageList();
    if (!images.Create(16, 16, ILC_COLOR24, kSwatchCount, 0))
        return FALSE;
    CDC screen;
    // A DC from GetDC must go back through ReleaseDC, so it is detached at the end before the CDC
    // destructor could delete it.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    for (int i = 0; i < kSwatchCount; ++i) {
        CBitmap bitmap;
        // Made from the screen DC, as a new memory DC holds a monochrome bitmap and one compatible
        // with it would have no colours.
        bitmap.CreateCompatibleBitmap(&screen, 16, 16);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 16, 16, SwatchFillColour(i));
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* oldPen = dc.SelectObject(&black);
        dc.MoveTo(0, 0);
        dc.LineTo(15, 0);
        dc.LineTo(15, 15);
        dc.LineTo(0, 15);
        dc.LineTo(0, 0);
        dc.SelectObject(oldPen);
        // The bitmap must be out of the DC before Add, as an image list cannot take one that is
        // still selected.
        dc.SelectObject(old);
        images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
    }
    ::ReleaseDC(nullptr, screen.Detach());
    return TRUE;
}
