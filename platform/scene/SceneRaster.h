// Direct pixel drawing of the scene kit (internal): the two things a map has
// by the ten thousand, markers and thin lines, written straight into an image
// surface's pixels. Cairo's general path machinery costs several microseconds
// per item; these cost a few hundred nanoseconds.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace scene_detail {

// The pixels of an ARGB32 or RGB24 image surface (premultiplied alpha).
struct RasterTarget {
    uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    // Drawing reaches only the pixels of this rectangle (left and top
    // inclusive) within the target: a part of a picture redrawn alone gets
    // exactly the pixels the whole picture's drawing gives there.
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 1 << 30;
    int clipBottom = 1 << 30;

    // The target of a context when it draws straight onto an image surface
    // (identity transformation, no clip narrower than the surface); false
    // otherwise, and the caller draws through cairo.
    static bool of(cairo_t* cr, int width, int height, RasterTarget& out);
};

// One pixel of a sprite that is not fully transparent: where it lies in the
// sprite and its premultiplied colour.
struct SpritePixel {
    uint16_t row;
    uint16_t column;
    uint32_t colour;
};

// A premultiplied ARGB32 picture drawn centred on a point.
struct Sprite {
    cairo_surface_t* surface = nullptr;
    int size = 0; // width and height in pixels
    int centre = 0; // pixel of the symbol's centre in both directions
    // Set by prepareSprite from the drawn surface: its pixels and the pixels
    // from one row to the next; its opaque pixels (copied) and its partly
    // covered ones (blended), each in row order, with the index of each
    // row's first pixel in each list (size + 1 entries). A sprite's pixels
    // are distinct, so the order within it does not change the picture; the
    // fully transparent pixels are never touched.
    const uint32_t* pixels = nullptr;
    int pitch = 0;
    std::vector<SpritePixel> opaque;
    std::vector<SpritePixel> blended;
    std::vector<uint32_t> opaqueRowStart;
    std::vector<uint32_t> blendedRowStart;
};

// Reads the drawn surface's pixels into its lists; called once the symbol is
// drawn, before the sprite is blitted.
void prepareSprite(Sprite& sprite);
// Draws the sprite's pixels, clipped to the target, over its pixels. A sprite
// wholly outside the target (or at a position no target reaches) costs a
// few comparisons.
void blitSprite(const RasterTarget& target, const Sprite& sprite, double x, double y);
// One sprite to draw centred on (x, y).
struct SpriteDraw {
    const Sprite* sprite;
    double x;
    double y;
};
// Draws the sprites as blitSprite would one after the other, band of rows by
// band of rows: markers come in no spatial order, and over a full-screen
// target every blit would wait on memory for nearly every row, while a band
// stays in the cache. Each pixel lies in one band and gets its sprites in
// the given order, so the picture is the same.
void blitSprites(const RasterTarget& target, const std::vector<SpriteDraw>& draws);
// An anti-aliased line one pixel wide from (x0, y0) to (x1, y1), rgb packed
// 0xRRGGBB, clipped to the target.
void drawHairline(const RasterTarget& target, double x0, double y0, double x1, double y1, uint32_t rgb);

} // namespace scene_detail
