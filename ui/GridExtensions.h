// The program's additions to the grid control: the sort comparators of its
// list dialogs and the installation of its in-place cell editor and default
// text comparison into every grid.
//
// Comparators take two cell pointers (CGridCellBase* as LPARAM) and the
// sort data; a null cell on either side compares equal.
#pragma once

#include "platform/grid/GridCtrl.h"

// Both texts upper-cased, then compared byte by byte.
int CALLBACK CompareGridTextNoCase(LPARAM cell1, LPARAM cell2, LPARAM data);
// The two texts compared byte by byte.
int CALLBACK CompareGridText(LPARAM cell1, LPARAM cell2, LPARAM data);
// Canonical integers ("9", "-12"; no leading zeros, blanks or signs "+")
// on both sides compare as numbers; any other pair compares as text, so
// "10" follows "9" but "A10" and "010" sort as text. Not a consistent
// ordering over mixed columns: the grid's sort tolerates that.
int CALLBACK CompareGridNumbers(LPARAM cell1, LPARAM cell2, LPARAM data);
// "%d/%d/%d" dates compared by the third number, then the first, then the
// second.
int CALLBACK CompareGridDates(LPARAM cell1, LPARAM cell2, LPARAM data);

// Whether an ended in-place edit (GVN_ENDLABELEDIT) changes its cell: the
// grid ends every edit with the editor's text, also when a cell was opened
// and closed without typing. A cell shows its value rounded; applied
// unchanged, it would take digits off a value the user never touched.
bool GridEditChangesCell(CGridCtrl* grid, const NMHDR* header);

// Makes grids create CGridCellEdit as their in-place editor and compare
// text without regard to case when no comparator is set. The application
// calls it once at start-up.
void InstallGridExtensions();
