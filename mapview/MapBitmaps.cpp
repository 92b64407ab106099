/*
 * Paints the map's node markers, centring marker and north arrows pixel by pixel in memory. Each
 * painter fills a vector of 0xRRGGBB values, top row first, beginning with the background and
 * setting the shapes over it, then hands the finished pixels to RegisterBitmapPixels under the
 * picture's resource id. RegisterMapBitmaps runs the painters in turn; none uses another's result.
 */
#include "mapview/MapBitmaps.h"

#include "platform/win/Resources.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// 5 by 5 letters, one row a byte, bit 4 the left column.
struct Glyph {
    int id;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    { kBitmapStraightNode, { 0x1F, 0x04, 0x04, 0x04, 0x04 } }, // T
    { kBitmapArcPointNode, { 0x11, 0x1B, 0x15, 0x11, 0x11 } }, // M
    { kBitmapSplineNode, { 0x0F, 0x10, 0x10, 0x10, 0x0F } }, // C
    { kBitmapArcCentreNode, { 0x00, 0x16, 0x18, 0x10, 0x10 } }, // r
};

constexpr DWORD kYellow = 0xFFFF00, kBlue = 0x0000FF, kBlack = 0x000000, kWhite = 0xFFFFFF;

void registerLetterSquare(const Glyph& glyph)
{
    constexpr int size = 9;
    std::vector<DWORD> pixels(size * size, kYellow);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
                pixels[y * size + x] = kBlue;
    // The letter starts at 2, 2, which leaves a yellow gap of one pixel inside the frame: 1 + 1 +
    // 5 + 1 + 1 = 9. For the T, the row byte 0x1F blackens columns 2 to 6 and 0x04 only column 4.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (glyph.rows[row] & (0x10 >> col))
                pixels[(row + 2) * size + col + 2] = kBlack;
    RegisterBitmapPixels(static_cast<UINT>(glyph.id), size, size, pixels.data());
}

void registerCross()
{
    constexpr int size = 12;
    std::vector<DWORD> pixels(size * size, kWhite);
    for (int i = 0; i < size; ++i)
        for (int w = 5; w <= 6; ++w) {
            pixels[i * size + w] = kBlue;
            pixels[w * size + i] = kBlue;
        }
    RegisterBitmapPixels(kBitmapCurrentNode, size, size, pixels.data());
}

void registerCentreMarker()
{
    constexpr int size = 15;
    constexpr DWORD kRed = 0xFF0000;
    std::vector<DWORD> pixels(size * size, kWhite);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The centre is pixel 7, 7. The ring reaches the middle of each edge, at distance 7,
            // and the dot takes in the diagonal neighbours at 1.41, which makes it a 3 by 3 block.
            const double r = std::hypot(x - c, y - c);
            if ((r >= 5.5 && r <= 7.2) || r <= 1.5)
                pixels[y * size + x] = kRed;
        }
    RegisterBitmapPixels(kBitmapCentreMarker, size, size, pixels.data());
}

// A north arrow: a dark needle pointing up, its left half filled, with an
// "N" above it, on white. (Not pure black: the map recolours pure black
// pixels of its bitmaps in the colour scheme.)
void registerNorthArrow(int id, int scale)
{
    constexpr DWORD kDark = 0x202020;
    const int width = 11 * scale, height = 24 * scale;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, kWhite);
    const double cx = (width - 1) / 2.0;
    // At scale 1 the "N" fills rows 0 to 6, row 7 stays blank and the needle takes rows 8 to 23.
    const int top = 8 * scale, bottom = height - 1;
    for (int y = top; y <= bottom; ++y) {
        const double t = static_cast<double>(y - top) / (bottom - top);
        // The half width grows from 0 at the tip to its full value three quarters of the way down
        // (5 at scale 1), then shrinks to 0 at the bottom.
        const double half = t < 0.75 ? t / 0.75 * (width / 2.0 - 0.5) : (1.0 - t) / 0.25 * (width / 2.0 - 0.5);
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx;
            if (std::fabs(dx) > half + 0.5)
                continue;
            // At scale 2 the axis falls between two columns, each 0.5 away, so the 0.6 limit draws
            // both.
            const bool edge = std::fabs(std::fabs(dx) - half) <= 0.6 || std::fabs(dx) < 0.6;
            if (dx <= 0.0 || edge)
                pixels[y * width + x] = kDark;
        }
    }
    // "N" in 5 by 7 cells above the needle.
    static const uint8_t n[7] = { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 };
    const int left = static_cast<int>(cx) - 2 * scale;
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (n[row] & (0x10 >> col))
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        pixels[(row * scale + sy) * width + left + col * scale + sx] = kDark;
    RegisterBitmapPixels(static_cast<UINT>(id), width, height, pixels.data());
}

} // namespace

void RegisterMapBitmaps()
{
    for (const Glyph& glyph : kGlyphs)
        registerLetterSquare(glyph);
    registerCross();
    registerCentreMarker();
    registerNorthArrow(kBitmapNorthArrow, 1);
    registerNorthArrow(kBitmapNorthArrowDesktop, 2);
}
