#include "records/FigureToolIcons.h"

#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

// Icon id, its mark and tile colour.
constexpr GlyphIcon kGlyphs[] = {
    { 649, "\xB1", RGB(90, 110, 160) }, // perpendicular offset
    { 605, "+P", RGB(40, 130, 70) }, // store as points
    { 2980, "/:/", RGB(150, 90, 30) }, // partition
    { 635, "*", RGB(0, 120, 200) }, // make current
    { 636, "<>", RGB(90, 90, 160) }, // reverse
    { 642, "O", RGB(90, 90, 160) }, // close figure
    { 519, "F", RGB(60, 140, 60) }, // finished
    { 639, "-S", RGB(190, 40, 40) }, // delete segment
    { 659, "-L", RGB(190, 40, 40) }, // delete line
    { 394, "\xB7=", RGB(70, 70, 70) }, // list
    { 2659, "~", RGB(120, 60, 150) }, // line <-> spline
    { 637, "S", RGB(200, 120, 0) }, // stake
    { 641, "D", RGB(60, 110, 140) }, // drawing
    { 2741, "i", RGB(40, 90, 170) }, // report
    { 559, "OK", RGB(0, 130, 0) }, // partition now
    { 593, "X", RGB(190, 40, 40) }, // cancel
};

} // namespace

void RegisterFigureToolIcons()
{
    static const bool registered = [] {
        RegisterGlyphIcons<kGlyphs, std::size(kGlyphs)>();
        return true;
    }();
    (void)registered;
}
