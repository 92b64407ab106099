// Colour names and values of the scene kit (internal).
#pragma once

#include <string_view>

namespace scene_detail {

// The red, green and blue (0..1) of a colour name; false for an unknown name.
// Also takes "(r=0.5 g=0.2 b=1)" and "r=0.5 g=0.2 b=1".
bool colorByName(std::string_view name, float rgb[3]);

} // namespace scene_detail
