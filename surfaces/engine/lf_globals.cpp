/*
 * Defines the library's shared state and fills the two arrays that start with real content, the
 * colour table and the layer names.
 */
#include "surfaces/engine/lf_globals.h"

#include <cstring>

lf_engine_state::lf_engine_state()
{
    for (int i = 0; i < 255; ++i)
        colour_table[i] = static_cast<unsigned char>(i + 1);
    static const char* const defaults[4] = { "spe_axes", "spe_grid", "spe_text", "spe_logs" };
    for (int i = 0; i < 4; ++i)
        std::strcpy(layer_names[i], defaults[i]);
    prompt_status[0] = '\0';
}

lf_engine_state lf_state;
lf_options lf_opt {};
surf surf_root {};
surf* csrf = &surf_root;
