// Marker symbols of the scene kit (internal): "." "+" "x" "*" and the
// enclosed forms "()" "[]" "<>" "/\" "\/" "|>" "<|" "(())", each empty or with
// an inner "*" (filled), "." "+" or "x".
#pragma once

#include <cairo.h>

#include <string>

namespace scene_detail {

// Draws a marker symbol centred on (x, y) with a diameter in pixels in the
// context's current source. solid draws the symbol's outline shape filled
// (the contrast backing of a marker).
void drawMarkerSymbol(
    cairo_t* cr, const std::string& symbol, double x, double y, double diameter, bool solid = false);

} // namespace scene_detail
