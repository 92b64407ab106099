// The map's 256-colour palette (the DXF colour index): 0-9 the named
// colours, 10-249 twenty-four hues in steps of 15 degrees with ten shades
// each (full and pale colours at falling brightness), 250-255 greys.
#include "mapview/CNDCView.h"

#include "platform/scene/Scene.h"

#include <array>
#include <cmath>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Finds the strongest channel c and the second one x from the 60-degree sector of the hue, then
// adds m to all three to bring them up to the value. Hue 15 at full saturation and value gives c =
// 1 and x = 0.25, hence 255, 64, 0.
Rgb hsv(double hueDegrees, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hueDegrees, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1)
        r = c, g = x;
    else if (h < 2)
        r = x, g = c;
    else if (h < 3)
        g = c, b = x;
    else if (h < 4)
        g = x, b = c;
    else if (h < 5)
        r = x, b = c;
    else
        r = c, b = x;
    const double m = value - c;
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255.0)); };
    return { byte(r + m), byte(g + m), byte(b + m) };
}

// Fills the hue range by formula first and then overwrites single entries, so the fixed colours
// must come after the loop.
std::array<Rgb, 256> makePalette()
{
    std::array<Rgb, 256> p {};
    const Rgb named[10] = { { 0, 0, 0 }, { 255, 0, 0 }, { 255, 255, 0 }, { 0, 255, 0 }, { 0, 255, 255 },
        { 0, 0, 255 }, { 255, 0, 255 }, { 255, 255, 255 }, { 99, 101, 99 }, { 181, 178, 181 } };
    for (int i = 0; i < 10; ++i)
        p[i] = named[i];
    const double levels[5] = { 1.0, 0.65, 0.5, 0.3, 0.15 };
    for (int i = 10; i < 250; ++i) {
        // Index 147 gives hue 13, or 195 degrees, and shade 7: odd, so the pale colour, at
        // levels[3] = 0.3.
        const int hue = (i - 10) / 10;
        const int shade = (i - 10) % 10;
        p[i] = hsv(hue * 15.0, shade % 2 == 0 ? 1.0 : 0.5, levels[shade / 2]);
    }
    // Entries whose colours the program's settings and drawings rely on.
    p[10] = { 255, 0, 0 };
    p[11] = { 255, 130, 123 };
    p[12] = { 165, 8, 0 };
    p[146] = { 74, 44, 0 };
    p[249] = { 33, 16, 16 };
    const Rgb greys[6] = { { 57, 60, 57 }, { 99, 101, 99 }, { 140, 142, 140 }, { 181, 178, 181 },
        { 222, 219, 222 }, { 255, 255, 255 } };
    for (int i = 0; i < 6; ++i)
        p[250 + i] = greys[i];
    return p;
}

// The table is built on the first call and kept for the rest of the run, so the references handed
// out stay valid.
const std::array<Rgb, 256>& palette()
{
    static const std::array<Rgb, 256> table = makePalette();
    return table;
}

} // namespace

COLORREF CNDCView::ColorIndexToRgb(int index)
{
    // An index out of range gives 0, which is also the black of index 0; a caller that must tell
    // them apart has to check the index itself.
    if (index < 0 || index > 255)
        return 0;
    const Rgb& c = palette()[static_cast<size_t>(index)];
    return RGB(c.r, c.g, c.b);
}

// The lowest matching index wins where colours repeat: pure red gives 1, not 10, and white gives
// 7. The match is exact, and a colour outside the table gives -1.
int CNDCView::RgbToColorIndex(COLORREF rgb)
{
    for (int i = 0; i < 255; ++i)
        if (ColorIndexToRgb(i) == rgb)
            return i;
    return -1;
}

void CNDCView::DefineColorMap(int onRoot)
{
    float map[256 * 3];
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = palette()[static_cast<size_t>(i)];
        map[3 * i] = c.r / 255.0f;
        map[3 * i + 1] = c.g / 255.0f;
        map[3 * i + 2] = c.b / 255.0f;
    }
    // With onRoot at 1 the map goes on the root segment; otherwise it goes on the segment the
    // caller has open, and nothing happens if there is none.
    if (onRoot == 1) {
        if (scene_open_segment("/") == kSceneNoKey)
            return;
        scene_set_color_map_by_value(256, map);
        scene_close_segment();
    } else if (scene_show_open_segment() != kSceneNoKey) {
        scene_set_color_map_by_value(256, map);
    }
}
