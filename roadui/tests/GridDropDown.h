// Choosing from a grid's drop-down cell as a person does: the cell's list is
// open (a tap or F2 opened it) and the option is clicked in it.
#pragma once

#include "platform/grid/GridCellCombo.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/UiDriver.h"

#include <gtest/gtest.h>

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
