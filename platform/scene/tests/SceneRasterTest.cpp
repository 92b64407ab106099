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

// A sprite of random runs: fully transparent, opaque and partly covered
// pixels (premultiplied, some nearly transparent, some nearly opaque) in
// runs of 1 to 7 pixels, with the opaque and partly covered ones also next
// to each other and at the sprite's edges.
Sprite MakeRuns(int size, unsigned seed)
{
    Sprite sprite;
    sprite.size = size;
    sprite.centre = size / 2;
    sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_surface_flush(sprite.surface);
    uint8_t* data = cairo_image_surface_get_data(sprite.surface);
    const int stride = cairo_image_surface_get_stride(sprite.surface);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 2), length(1, 7), alpha(1, 254), level(0, 255);
    for (int r = 0; r < size; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(data + r * stride);
        int c = 0;
        while (c < size) {
            const int k = kind(random);
            for (int n = length(random); n > 0 && c < size; --n, ++c) {
                const uint32_t a = k == 0 ? 0u : k == 1 ? 255u : static_cast<uint32_t>(alpha(random));
                uint32_t colour = a << 24;
                for (int shift = 0; shift < 24; shift += 8)
                    colour |= (static_cast<uint32_t>(level(random)) * a / 255u) << shift;
                row[c] = colour;
            }
        }
    }
    cairo_surface_mark_dirty(sprite.surface);
    scene_detail::prepareSprite(sprite);
    return sprite;
}

// Every pixel of the sprite's picture over the target, one by one: empty
// pixels left alone, opaque ones copied, the rest blended; only the pixels
// within the target and its clip are drawn.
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
            if (tx < t.clipLeft || ty < t.clipTop || tx >= t.clipRight || ty >= t.clipBottom)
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
    ASSERT_FALSE(small.blended.empty());
    ASSERT_FALSE(large.opaque.empty());
    ASSERT_FALSE(large.blended.empty());
    // A see-through fill: long rows of pixels that are not opaque.
    Sprite veiled = MakeDisc(21, 0.3, 0.9, 0.4, 0.55);
    ASSERT_TRUE(veiled.opaque.empty());
    ASSERT_GT(veiled.blended.size(), 21u * 9u);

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

// Sprites of random opaque, partly covered and transparent runs, cut by the
// target's edges and by clips narrower than it (across a band border too),
// give the pixels of blending each pixel alone, drawn one by one or banded.
TEST(SceneRaster, SpritesOfMixedRunsCutByEdgesAndClipsGiveThePictureOfEachPixel)
{
    std::vector<Sprite> sprites = { MakeRuns(13, 1), MakeRuns(6, 2), MakeRuns(31, 3), MakeRuns(1, 4) };
    for (const Sprite& sprite : sprites)
        ASSERT_EQ(sprite.opaque.size() + sprite.blended.size(),
            static_cast<size_t>(std::count_if(sprite.pixels, sprite.pixels + sprite.size * sprite.pitch,
                [](uint32_t p) { return (p >> 24) != 0; })));
    ASSERT_FALSE(sprites[0].opaque.empty());
    ASSERT_FALSE(sprites[0].blended.empty());

    const int width = 150, height = 140;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-20.0f, width + 20.0f), down(-20.0f, height + 20.0f);
    std::vector<SpriteDraw> draws;
    for (int i = 0; i < 1500; ++i)
        draws.push_back({ &sprites[static_cast<size_t>(i) % sprites.size()], across(random), down(random) });
    // Each sprite straddling each edge of the target, one pixel at a time.
    for (Sprite& sprite : sprites)
        for (float at = -sprite.size - 1.0f; at <= sprite.size + 1.0f; at += 1.0f) {
            draws.push_back({ &sprite, at, 70.5f });
            draws.push_back({ &sprite, width + at, 30.5f });
            draws.push_back({ &sprite, 40.5f, at });
            draws.push_back({ &sprite, 80.5f, height + at });
        }

    struct Clip {
        int left, top, right, bottom;
    };
    const Clip clips[] = {
        { 0, 0, 1 << 30, 1 << 30 }, // the whole target
        { 17, 9, 121, 103 }, // inside it
        { -40, 60, width + 40, 70 }, // a strip across a band border
        { 149, 139, 150, 140 }, // one pixel in the corner
        { 50, 50, 50, 80 }, // nothing
    };
    for (const Clip& clip : clips) {
        Target banded(width, height), oneByOne(width, height), reference(width, height);
        for (Target* t : { &banded, &oneByOne, &reference }) {
            t->raster.clipLeft = clip.left;
            t->raster.clipTop = clip.top;
            t->raster.clipRight = clip.right;
            t->raster.clipBottom = clip.bottom;
        }
        scene_detail::blitSprites(banded.raster, draws);
        for (const SpriteDraw& draw : draws) {
            scene_detail::blitSprite(oneByOne.raster, *draw.sprite, draw.x, draw.y);
            BlendEveryPixel(reference.raster, *draw.sprite, draw.x, draw.y);
        }
        EXPECT_EQ(oneByOne.pixels, reference.pixels) << clip.left << ' ' << clip.top;
        EXPECT_EQ(banded.pixels, reference.pixels) << clip.left << ' ' << clip.top;
        if (clip.right - clip.left > 1 && clip.bottom > clip.top) {
            EXPECT_NE(std::count(reference.pixels.begin(), reference.pixels.end(), 0xFF204060u),
                static_cast<std::ptrdiff_t>(reference.pixels.size()));
        }
    }
    for (Sprite& sprite : sprites)
        cairo_surface_destroy(sprite.surface);
}

// The blend of a partly covered pixel, for every alpha, every channel value
// that alpha allows and every target value: each pair of sprite and target
// value takes one channel of one pixel (red, green or blue in turn); the
// target's alpha byte takes every value (an RGB24 target leaves it
// undefined).
TEST(SceneRaster, EveryPremultipliedColourBlendsAsEachChannelAlone)
{
    // Room for the 255 * 256 pairs of the largest alpha, three a pixel.
    const int size = 148;
    for (uint32_t a = 1; a < 255; ++a) {
        Sprite sprite;
        sprite.size = size;
        sprite.centre = 0;
        sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_surface_flush(sprite.surface);
        uint8_t* data = cairo_image_surface_get_data(sprite.surface);
        const int stride = cairo_image_surface_get_stride(sprite.surface);
        Target blitted(size, size), reference(size, size);
        const uint32_t pairs = (a + 1) * 256;
        for (uint32_t k = 0; k < pairs; ++k) {
            const uint32_t pixel = k / 3, shift = (k % 3) * 8, row = pixel / size, column = pixel % size;
            uint32_t& sp = reinterpret_cast<uint32_t*>(data + row * static_cast<uint32_t>(stride))[column];
            uint32_t& target = blitted.pixels[pixel];
            if (k % 3 == 0) {
                sp = a << 24;
                target = (pixel * 37 & 255u) << 24;
            }
            sp |= (k / 256) << shift;
            target |= (k % 256) << shift;
            reference.pixels[pixel] = target;
        }
        cairo_surface_mark_dirty(sprite.surface);
        scene_detail::prepareSprite(sprite);
        ASSERT_EQ(sprite.blended.size(), (pairs + 2) / 3);
        scene_detail::blitSprite(blitted.raster, sprite, 0.5, 0.5);
        BlendEveryPixel(reference.raster, sprite, 0.5f, 0.5f);
        ASSERT_EQ(blitted.pixels, reference.pixels) << "alpha " << a;
        cairo_surface_destroy(sprite.surface);
    }
}

} // namespace kw_scene_raster_test
using namespace kw_scene_raster_test;
