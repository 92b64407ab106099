#include "surfaces/engine/surf_elev.h"

#include "surfaces/engine/lf_globals.h"

void tin_lowest_neighbours()
{
    const surf* s = csrf;
    std::vector<uint32_t>& lowest = lf_state.lowest_neighbour;
    lowest.assign(s->np, 0);
    if (s->linex == nullptr || s->line == nullptr)
        return;
    for (uint32_t i = 0; i < s->np; ++i) {
        const uint32_t start = i == 0 ? 0 : s->linex[i - 1];
        uint32_t smallest = i;
        for (uint32_t k = start; k < s->linex[i]; ++k)
            smallest = std::min(smallest, s->line[k]);
        lowest[i] = smallest;
    }
}

void tin_lowest_neighbours_free()
{
    lf_state.lowest_neighbour.clear();
    lf_state.lowest_neighbour.shrink_to_fit();
}
