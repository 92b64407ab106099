#include "surfaces/engine/surf_elev.h"

#include "surfaces/engine/lf_globals.h"

void tin_lowest_neighbours_free()
{
    lf_state.lowest_neighbour.clear();
    lf_state.lowest_neighbour.shrink_to_fit();
}
