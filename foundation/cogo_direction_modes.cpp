// Module-wide direction settings of the COGO library, set from the units
// object's direction type.
#include "foundation/cogo_point.h"

namespace {

int g_display_mode = 0;
int g_input_mode = 0;

} // namespace

void cogo_set_direction_display_mode(int mode)
{
    g_display_mode = (mode >= 0 && mode <= 2) ? mode : 0;
}

int cogo_get_direction_display_mode()
{
    return g_display_mode;
}

void cogo_set_direction_input_mode(int code)
{
    g_input_mode = (code >= 1 && code <= 3) ? code : 0;
}

int cogo_get_direction_input_mode()
{
    return g_input_mode;
}
