/*
 * Formats slopes as percent text and converts between a slope and its rise over a width: 2 percent
 * over 12 gives 0.24, and a zero width gives slope 0 instead of a division.
 */
#include "roadui/TemplateEditorSupport.h"

#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

#include <cmath>

namespace template_editor {

bool OnDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && app->IsDesktopLayout();
}

CString Percent(double value)
{
    if (!std::isfinite(value) || !cogo_is_valid(value))
        return CString();
    CString text;
    text.Format("%.3f%%", value);
    return text;
}

double RiseOfSlope(double slope, double width)
{
    return width * slope / 100.0;
}

double SlopeOfRise(double rise, double width)
{
    return width != 0.0 ? rise / width * 100.0 : 0.0;
}

} // namespace template_editor
