#include "roadui/RoadEditorIcons.h"

#include "mapview/MapToolIcons.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

// Icon id, its mark and tile colour.
constexpr GlyphIcon kRoadEditorGlyphs[] = {
    { 2635, "+", RGB(40, 130, 70) }, // add an element (with its menu of kinds)
    { 657, "F", RGB(60, 110, 140) }, // take a figure from the map
    { 695, "X", RGB(190, 40, 40) }, // clear the chain
};

} // namespace

void RegisterRoadEditorIcons()
{
    // Cheap to repeat: an id that has its picture keeps it. The point pick
    // buttons (Start Pnt, Add Point(s)) show the map tools' pick icon.
    RegisterGlyphIcons<kRoadEditorGlyphs, std::size(kRoadEditorGlyphs)>();
    RegisterMapToolIcons();
}
