// Module-wide settings of the COGO library: the linear unit of every length
// it handles and the combined scale factor between grid and ground.
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <cmath>

namespace {

int g_linear_units = 0;
double g_scale_factor = 1.0;
int g_scale_factor_option = 0;

// A factor below 0.001 cannot be a real combined scale factor; a factor that
// is not a finite number would turn every length into NaN or infinity.
double SaneFactor(double factor)
{
    return cogo_scale_factor_usable(factor) ? factor : 1.0;
}

} // namespace

bool cogo_scale_factor_usable(double factor)
{
    return std::isfinite(factor) && factor >= 0.001;
}

void cogo_point_reset_settings()
{
    g_linear_units = 0;
    g_scale_factor = 1.0;
    g_scale_factor_option = 0;
    cogo_set_direction_display_mode(0);
    cogo_set_direction_input_mode(0);
}

void cogo_set_linear_units(int code)
{
    g_linear_units = code;
}

int cogo_get_linear_units()
{
    return g_linear_units;
}

void cogo_set_scale_factor_option(int flag)
{
    g_scale_factor_option = flag;
}

int cogo_get_scale_factor_option()
{
    return g_scale_factor_option;
}

void cogo_set_scale_factor(double factor)
{
    g_scale_factor = SaneFactor(factor);
}

double cogo_get_scale_factor()
{
    g_scale_factor = SaneFactor(g_scale_factor);
    return g_scale_factor_option != 0 ? g_scale_factor : 1.0;
}

double cogo_ground_to_grid(double ground)
{
    return cogo_is_valid(ground) ? ground * cogo_get_scale_factor() : ground;
}

double cogo_grid_to_ground(double grid)
{
    return cogo_is_valid(grid) ? grid / cogo_get_scale_factor() : grid;
}

double cogo_grid_area_to_ground(double gridArea)
{
    // A survey's area may well pass the largest length the no-value test
    // takes (99999999 square feet is some 2300 acres): only the mark and a
    // value that is no number pass unchanged.
    if (!(gridArea > cogo_no_value + 0.1))
        return gridArea;
    const double factor = cogo_get_scale_factor();
    return gridArea / (factor * factor);
}

void cogo_convert_length(int from_code, double* value)
{
    if (value == nullptr || from_code == g_linear_units || from_code < 0 || from_code > 2)
        return;
    // Factors from the international foot (0.3048 m exactly) and the US
    // survey foot (1200/3937 m).
    switch (from_code) {
    case 0:
        if (g_linear_units == 1)
            *value *= 0.999998;
        else if (g_linear_units == 2)
            *value *= 0.3048;
        break;
    case 1:
        if (g_linear_units == 0)
            *value *= 1.0000020000040002;
        else if (g_linear_units == 2)
            *value *= 0.30480060960121924;
        break;
    case 2:
        if (g_linear_units == 0)
            *value /= 0.3048;
        else if (g_linear_units == 1)
            *value *= 3.2808333333333333;
        break;
    }
}
