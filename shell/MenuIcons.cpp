#include "shell/MenuIcons.h"

#include "mapview/MapToolIcons.h"
#include "platform/win/WinLayer.h"
#include "shell/MenuButtonPane.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

constexpr COLORREF kNumberTile = RGB(40, 90, 170);
constexpr UINT kFirstNumber = CMenuButtonPane::IconFirstNumber;

// The quick keys' numbers and the main page's entries that have pictures
// of their own. "Settings" (589) and "Staking" (637) share theirs with the
// map tool bars' 3D settings and stake buttons.
constexpr GlyphIcon kGlyphs[] = {
    { kFirstNumber + 0, "1", kNumberTile },
    { kFirstNumber + 1, "2", kNumberTile },
    { kFirstNumber + 2, "3", kNumberTile },
    { kFirstNumber + 3, "4", kNumberTile },
    { kFirstNumber + 4, "5", kNumberTile },
    { kFirstNumber + 5, "6", kNumberTile },
    { kFirstNumber + 6, "7", kNumberTile },
    { kFirstNumber + 7, "8", kNumberTile },
    { kFirstNumber + 8, "9", kNumberTile },
    { kFirstNumber + 9, "A", kNumberTile },
    { kFirstNumber + 10, "B", kNumberTile },
    { kFirstNumber + 11, "C", kNumberTile },
    { 696, "P", RGB(0, 120, 130) }, // project manager
    { 2887, "M", RGB(0, 130, 60) }, // survey methods
    { 2814, "T", RGB(110, 80, 40) }, // survey tools
    { 654, "\xB1", RGB(120, 60, 150) }, // calculations
    { 1971, "R", RGB(90, 90, 90) }, // roads manager
    { 2815, "D", RGB(40, 100, 170) }, // data manager
    { 700, "IO", RGB(150, 70, 70) }, // import / export
};

void PaintBack(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    const COLORREF color = RGB(40, 90, 170);
    // An arrow pointing left.
    const int mid = height / 2;
    for (int i = 0; i < 6; ++i)
        cdc->FillSolidRect(2 + i, mid - i, 2, 2 * i + 1, color);
    cdc->FillSolidRect(7, mid - 2, width - 9, 5, color);
}

void PaintMap(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 2, width - 2, height - 4, RGB(210, 230, 200));
    for (int x = 4; x < width - 1; x += 5)
        cdc->FillSolidRect(x, 2, 1, height - 4, RGB(120, 150, 110));
    for (int y = 5; y < height - 2; y += 5)
        cdc->FillSolidRect(1, y, width - 2, 1, RGB(120, 150, 110));
    cdc->FillSolidRect(width / 2 - 1, height / 2 - 1, 3, 3, RGB(200, 0, 0));
}

} // namespace

void RegisterMenuIcons()
{
    static const bool registered = [] {
        RegisterGlyphIcons<kGlyphs, std::size(kGlyphs)>();
        RegisterMapToolIcons();
        RegisterIconResource(2744, 16, 16, &PaintBack);
        RegisterIconResource(2712, 16, 16, &PaintMap);
        return true;
    }();
    (void)registered;
}
