// What the grid benchmarks share: the check that a timed paint drew cells.
#pragma once

#include "platform/grid/GridCtrl.h"

#include <benchmark/benchmark.h>

// A grid that is not shown, or has no rows, paints nothing and asks for no
// cell: its paints measured nothing. Call after the timed loop, with the
// grid's count of cells asked reset before it.
inline void ExpectCellsAsked(benchmark::State& state, const CGridCtrl& grid)
{
    if (grid.GetCallbackCount() == 0)
        state.SkipWithError("the paint asked for no cell: nothing was drawn");
}
