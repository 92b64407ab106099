// Sort keys a grid makes once per row. A comparator that parses its cells'
// texts (numbers, dates) would otherwise parse both cells at every one of a
// sort's n log n comparisons; a comparator with keys set here has each
// row's text parsed once, and the sort compares the keys.
#pragma once

#include "platform/grid/GridCell.h"

// One row's key: the cell's text (valid for the sort) and what the key
// maker read from it.
struct GridSortKey {
    const char* text = "";
    long long number = 0;
    int kind = 0;
};

using GridMakeSortKey = void (*)(const CGridCellBase* cell, GridSortKey& key);
using GridCompareSortKeys = int (*)(const GridSortKey& a, const GridSortKey& b, LPARAM data);

// From now on every grid sort with `compare` makes keys with `make` and
// compares them with `compareKeys`, which must answer as `compare` does on
// the keys' cells. Process-wide; a null `make` removes the keys.
void SetGridSortKeys(PFNLVCOMPARE compare, GridMakeSortKey make, GridCompareSortKeys compareKeys);
// The keys set for `compare`: false when it has none.
bool FindGridSortKeys(PFNLVCOMPARE compare, GridMakeSortKey& make, GridCompareSortKeys& compareKeys);
