// A fixture for grid tests: the headless back end with the manual clock, a
// host window that records the grid's notifications.
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GridNote {
    UINT code;
    int row;
    int col;
    std::string text;
    LPARAM lParam;
    // The cell's tick as the parent sees it: the state an end of edit
    // carries, or the grid's check state when a click is reported.
    bool checked = false;
};

// The parent of the grid under test: records WM_NOTIFY from it.
class GridHost : public CWnd {
public:
    std::vector<GridNote> notes;
    LRESULT endEditAnswer = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A grid of the given shape in a 400 by 300 host, filled with "r,c" texts.
    void MakeGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 0, bool fill = true);
    // The middle of a cell in grid client coordinates.
    CPoint CellCentre(int row, int col) const;
    int CountNotes(UINT code) const;

    GridHost host;
    CGridCtrl grid;
};
