#include "records/FigureToolIcons.h"

#include "mapview/MapToolIcons.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

// Icon id, its mark and tile colour. The tools the map's tool bars share
// (perpendicular offset 649, list 394, stake 637, drawing 641, OK 559,
// cancel 593) keep the map's pictures.
constexpr GlyphIcon kGlyphs[] = {
    { 605, "+P", RGB(40, 130, 70) }, // store as points
    { 2980, "/:/", RGB(150, 90, 30) }, // partition
    { 635, "*", RGB(0, 120, 200) }, // make current
    { 636, "<>", RGB(90, 90, 160) }, // reverse
    { 642, "O", RGB(90, 90, 160) }, // close figure
    { 519, "F", RGB(60, 140, 60) }, // finished
    { 639, "-S", RGB(190, 40, 40) }, // delete segment
    { 659, "-L", RGB(190, 40, 40) }, // delete line
    { 2659, "~", RGB(120, 60, 150) }, // line <-> spline
    { 2741, "i", RGB(40, 90, 170) }, // report
};

} // namespace

void RegisterFigureToolIcons()
{
    static const bool registered = [] {
        RegisterGlyphIcons<kGlyphs, std::size(kGlyphs)>();
        RegisterMapToolIcons();
        return true;
    }();
    (void)registered;
}
