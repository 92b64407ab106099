#include "surfaces/engine/tri_colour.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"

#include <strings.h>

void colour_method_from_name()
{
    const char* name = lf_opt.howcolor;
    auto is = [name](int message) { return strcasecmp(name, lf_msg(message)) == 0; };
    int method = 0;
    if (name[0] == '\0' || is(367))
        method = 0;
    else if (is(497))
        method = 1;
    else if (is(498))
        method = strcasecmp(lf_opt.slmeth, lf_msg(536)) == 0 ? 3 : 2;
    else if (is(499))
        method = 4;
    else if (is(500))
        method = 5;
    else if (is(501))
        method = 6;
    else if (is(502))
        method = 7;
    else if (is(562))
        method = 8;
    lf_state.colour_method = method;
}

int colour_method()
{
    return lf_state.colour_method;
}
