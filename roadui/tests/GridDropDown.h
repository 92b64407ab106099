// Choosing from a grid's drop-down cell as a person does: the cell's list is
// open (a tap or F2 opened it) and the option is clicked in it.
#pragma once

#include "platform/grid/GridCellCombo.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"

#include "platform/base/tests/TestOutputPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The options of cell (row, col)'s drop-down list; none for a cell without one.
inline std::vector<std::string> DropDownOptions(CGridCtrl* grid, int row, int col)
{
    std::vector<std::string> options;
    if (const auto* kind = dynamic_cast<const CGridCellCombo*>(grid->GetCellKind(row, col)))
        for (const CString& option : kind->GetOptions())
            options.emplace_back(option);
    return options;
}

// How a test ends a drop-down edit: clicking an option (its index), or
// Escape after a move.
enum DropDownWay { Escape = -1, Option0 = 0, Option1 = 1 };

// The list open in the grid, or null.
inline CInPlaceList* OpenDropDown(CGridCtrl* grid)
{
    return dynamic_cast<CInPlaceList*>(grid->GetEditWnd());
}

// Clicks option `index` of the open list: the list drops below its cell.
inline void ClickDropDownOption(CGridCtrl* grid, int index)
{
    CInPlaceList* list = OpenDropDown(grid);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->GetDroppedState());
    CRect box;
    list->GetWindowRect(&box);
    const int h = list->GetItemHeight(0);
    UiClick(nullptr, box.left + 10, box.bottom + 1 + index * h + h / 2);
    UiPumpUntilIdle();
}

// Moves the open list's highlight to another option and presses Escape:
// the edit ends and nothing of the move stays.
inline void CancelDropDownAfterAMove(CGridCtrl* grid)
{
    CInPlaceList* list = OpenDropDown(grid);
    ASSERT_NE(list, nullptr);
    UiKeyPress(list->GetCurSel() == 0 ? VK_DOWN : VK_UP);
    UiKeyPress(VK_ESCAPE);
    UiPumpUntilIdle();
}

// Taps cell (row, col), which opens its list, then clicks option `option`,
// or with a negative `option` cancels after a move.
inline void PickFromDropDown(CGridCtrl* grid, int row, int col, int option)
{
    grid->EnsureVisible(row, col);
    UiPumpUntilIdle();
    CRect rect;
    ASSERT_TRUE(grid->GetCellRect(row, col, &rect));
    UiClick(grid->GetSafeHwnd(), rect.CenterPoint().x, rect.CenterPoint().y);
    UiPumpUntilIdle();
    ASSERT_NE(OpenDropDown(grid), nullptr);
    if (option < 0)
        CancelDropDownAfterAMove(grid);
    else
        ClickDropDownOption(grid, option);
}

// Pictures of a dialog with a drop-down cell's list open, at the two
// hand-held screens and the desktop: `open(width, height)` shows the dialog
// at the screen's corner at that size, taps the cell and answers the grid.
// The list is a window of its own, so the whole screen is rendered, as
// <name>_<size>.png beside the test program; Escape closes the list again.
template <class Open> void RenderDropDownAtScreenSizes(const std::string& name, Open open)
{
    const struct {
        const char* tag;
        int width, height;
    } sizes[3] = { { "320x240", 320, 240 }, { "240x320", 240, 320 }, { "desktop", 640, 480 } };
    for (const auto& size : sizes) {
        CGridCtrl* grid = open(size.width, size.height);
        UiPumpUntilIdle();
        EXPECT_NE(OpenDropDown(grid), nullptr) << size.tag;
        const std::string path = TestOutputPath((name + "_" + size.tag + ".png").c_str());
        EXPECT_TRUE(UiRenderScreenToPng(path.c_str())) << path;
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        EXPECT_FALSE(grid->IsEditing()) << size.tag;
    }
}
