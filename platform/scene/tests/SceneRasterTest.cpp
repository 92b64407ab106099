// Markers written straight into pixels: a sprite's runs give the same pixels
// as blending every pixel of its picture, and drawing many sprites band by
// band gives the same picture as drawing them one after the other, also
// where they overlap, leave the target or sit at no reachable position.
#include "platform/scene/SceneRaster.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kw_scene_raster_test {

using scene_detail::RasterTarget;
using scene_detail::Sprite;
using scene_detail::SpriteDraw;

// An anti-aliased disc with a ring around it (opaque, partly covered and
// empty pixels in every row).
Sprite MakeDisc(int diameter, double red, double green, double blue, double fillAlpha = 1.0)
{
    Sprite sprite;
    sprite.size = diameter + 4;
    sprite.centre = sprite.size / 2;
    sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.size, sprite.size);
    cairo_t* cr = cairo_create(sprite.surface);
    cairo_set_source_rgba(cr, red, green, blue, fillAlpha);
    cairo_arc(cr, sprite.centre + 0.5, sprite.centre + 0.5, diameter / 2.0, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, blue, red, green, 0.6);
    cairo_set_line_width(cr, 1.3);
    cairo_arc(cr, sprite.centre + 0.5, sprite.centre + 0.5, diameter / 2.0 + 1.2, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_destroy(cr);
    scene_detail::prepareSprite(sprite);
    return sprite;
}

// Every pixel of the sprite's picture over the target, one by one: empty
// pixels left alone, opaque ones copied, the rest blended.
void BlendEveryPixel(const RasterTarget& t, const Sprite& sprite, float x, float y)
{
    if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f))
        return;
    const int left = static_cast<int>(std::floor(x)) - sprite.centre;
    const int top = static_cast<int>(std::floor(y)) - sprite.centre;
    const uint8_t* src = cairo_image_surface_get_data(sprite.surface);
    const int srcStride = cairo_image_surface_get_stride(sprite.surface);
    for (int r = 0; r < sprite.size; ++r) {
        for (int c = 0; c < sprite.size; ++c) {
            const int tx = left + c, ty = top + r;
            if (tx < 0 || ty < 0 || tx >= t.width || ty >= t.height)
                continue;
            uint32_t sp = reinterpret_cast<const uint32_t*>(src + r * srcStride)[c];
            uint32_t& d = reinterpret_cast<uint32_t*>(t.data + ty * t.stride)[tx];
            const uint32_t a = sp >> 24;
            if (a == 0)
                continue;
            if (a == 255) {
                d = sp;
                continue;
            }
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t s = (sp >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                out |= std::min<uint32_t>(s + ((dc * (255 - a)) >> 8), 255u) << shift;
            }
            d = out;
        }
    }
}

struct Target {
    explicit Target(int w, int h)
        : pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF204060u)
    {
        raster.data = reinterpret_cast<uint8_t*>(pixels.data());
        raster.stride = w * 4;
        raster.width = w;
        raster.height = h;
    }
    std::vector<uint32_t> pixels;
    RasterTarget raster;
};

TEST(SceneRaster, BandsOfSpritesGiveThePictureOfBlendingEachPixelInOrder)
{
    Sprite small = MakeDisc(5, 1.0, 0.2, 0.1);
    Sprite large = MakeDisc(15, 0.1, 0.7, 1.0);
    ASSERT_FALSE(small.runs.empty());
    ASSERT_TRUE(std::any_of(large.runs.begin(), large.runs.end(), [](const auto& run) { return run.opaque; }));
    ASSERT_TRUE(std::any_of(large.runs.begin(), large.runs.end(), [](const auto& run) { return !run.opaque; }));
    // A see-through fill: long runs that are not opaque, blended many
    // pixels at a time.
    Sprite veiled = MakeDisc(21, 0.3, 0.9, 0.4, 0.55);
    ASSERT_TRUE(std::any_of(
        veiled.runs.begin(), veiled.runs.end(), [](const auto& run) { return !run.opaque && run.count >= 9; }));

    // A target whose height is no whole number of bands; sprites crowded so
    // that they overlap, across the edges and band borders, and some at
    // positions that reach no target.
    const int width = 211, height = 157;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(-12.0f, width + 12.0f), down(-12.0f, height + 12.0f);
    std::vector<SpriteDraw> draws;
    for (int i = 0; i < 3000; ++i)
        draws.push_back({ i % 5 == 1 ? &veiled : i % 3 == 0 ? &large : &small, across(random), down(random) });
    for (float band = 0; band < height; band += 64)
        for (float dy = -8.5f; dy <= 8.5f; dy += 0.75f)
            draws.push_back({ &large, 100.25f, band + dy });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    draws.push_back({ &large, nan, 10.0f });
    draws.push_back({ &large, 10.0f, -3e9f });
    draws.push_back({ &small, 1e30f, 1e30f });

    Target banded(width, height), oneByOne(width, height), reference(width, height);
    scene_detail::blitSprites(banded.raster, draws);
    for (const SpriteDraw& draw : draws) {
        scene_detail::blitSprite(oneByOne.raster, *draw.sprite, draw.x, draw.y);
        BlendEveryPixel(reference.raster, *draw.sprite, draw.x, draw.y);
    }
    EXPECT_EQ(oneByOne.pixels, reference.pixels);
    EXPECT_EQ(banded.pixels, reference.pixels);
    // Something was drawn at all.
    EXPECT_NE(std::count(reference.pixels.begin(), reference.pixels.end(), 0xFF204060u),
        static_cast<std::ptrdiff_t>(reference.pixels.size()));

    cairo_surface_destroy(small.surface);
    cairo_surface_destroy(large.surface);
    cairo_surface_destroy(veiled.surface);
}

} // namespace kw_scene_raster_test
using namespace kw_scene_raster_test;
