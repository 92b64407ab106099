// Direct pixel drawing of the scene kit (internal): the two things a map has
// by the ten thousand, markers and thin lines, written straight into an image
// surface's pixels. Cairo's general path machinery costs several microseconds
// per item; these cost a few hundred nanoseconds.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace scene_detail {

// The pixels of an ARGB32 or RGB24 image surface (premultiplied alpha).
struct RasterTarget {
    uint8_t* data = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;

    // The target of a context when it draws straight onto an image surface
    // (identity transformation, no clip narrower than the surface); false
    // otherwise, and the caller draws through cairo.
    static bool of(cairo_t* cr, int width, int height, RasterTarget& out);
};

// A premultiplied ARGB32 picture drawn centred on a point.
struct Sprite {
    cairo_surface_t* surface = nullptr;
    int size = 0; // width and height in pixels
    int centre = 0; // pixel of the symbol's centre in both directions
};

void blitSprite(const RasterTarget& target, const Sprite& sprite, float x, float y);
// An anti-aliased line one pixel wide from (x0, y0) to (x1, y1), rgb packed
// 0xRRGGBB, clipped to the target.
void drawHairline(const RasterTarget& target, double x0, double y0, double x1, double y1, uint32_t rgb);

} // namespace scene_detail
