#include "mapview/MapBitmaps.h"

#include "platform/win/Resources.h"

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

} // namespace

void RegisterMapBitmaps()
{
    for (const Glyph& glyph : kGlyphs)
        registerLetterSquare(glyph);
    registerCross();
}
