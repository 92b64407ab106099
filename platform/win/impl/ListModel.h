// The items of a list box (also the list of a combo box) and how such a
// list is drawn.
#pragma once

#include "platform/win/impl/ControlKit.h"

#include <string>
#include <vector>

namespace winimpl {

struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false; // multiple-selection lists
};

struct ListModel {
    std::vector<ListItem> items;
    int current = -1; // the selected item (single selection)
    int caret = -1; // the item with the focus rectangle
    int anchor = -1;
    int top = 0;
    int itemHeight = 13;
    bool sorted = false;
    bool multiple = false;

    int Count() const { return static_cast<int>(items.size()); }
    // Sorted lists compare without regard to case.
    int Add(const std::string& text);
    int Insert(int index, const std::string& text);
    int Delete(int index);
    void Clear();
    // -1 when none; `startAfter` -1 searches from the first item. Prefix
    // matches unless exact; both without regard to case; wraps around.
    int Find(int startAfter, const std::string& text, bool exact) const;
    void EnsureVisible(int index, int visibleRows);
};

// Draws rows top..; `hot` is highlighted instead of `current` when >= 0.
void PaintList(HDC dc, const RECT& area, const ListModel& model, HFONT font, bool focused, bool enabled,
    int hot, HBRUSH background, COLORREF textColor);

} // namespace winimpl
