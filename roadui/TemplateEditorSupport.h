// What the template and zone editors share: the layout they run in, slope
// texts, and the conversion between a slope in percent and a vertical
// distance over a zone's width.
#pragma once

#include "platform/base/CString.h"

namespace template_editor {

// Whether the program runs in the desktop layout.
bool OnDesktop();
// A slope in percent, "%.3f%%"; empty for no value.
CString Percent(double value);
// The vertical distance of a slope (percent) over a width, and the slope
// of a vertical distance over a width (0 over no width).
double RiseOfSlope(double slope, double width);
double SlopeOfRise(double rise, double width);

} // namespace template_editor
