/*
 * Keeps the items of a list together with the indices that refer to them, and draws the visible
 * rows. Insert and Delete adjust the selected item, caret and anchor along with the items, while
 * Find and EnsureVisible serve searching and scrolling. PaintList only reads the model and starts
 * at `top`, so the owner has to settle the scroll position before painting.
 */
#include "platform/win/impl/ListModel.h"

#include "platform/win/impl/Paint3d.h"

#include <algorithm>
#include <strings.h>

namespace winimpl {

namespace {

int CompareNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str());
}

bool StartsNoCase(const std::string& s, const std::string& prefix)
{
    return s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

} // namespace

int ListModel::Add(const std::string& text)
{
    if (!sorted)
        return Insert(-1, text);
    int i = 0;
    // Equal texts are passed over, so a new item lands after those already there: adding "pear" to
    // "Apple", "Pear", "plum" gives index 2.
    while (i < Count() && CompareNoCase(items[static_cast<size_t>(i)].text, text) <= 0)
        ++i;
    return Insert(i, text);
}

int ListModel::Insert(int index, const std::string& text)
{
    // Any index outside the list, such as -1, means append.
    if (index < 0 || index > Count())
        index = Count();
    items.insert(items.begin() + index, ListItem { text, 0, false });
    // Indices at or after the new item move with their items: with `current` 2, an insertion at 2
    // makes it 3. Unset ones stay -1, since `index` is never negative here.
    if (current >= index)
        ++current;
    if (caret >= index)
        ++caret;
    if (anchor >= index)
        ++anchor;
    return index;
}

int ListModel::Delete(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    items.erase(items.begin() + index);
    // Deleting the selected item leaves nothing selected rather than picking a neighbour.
    if (current == index)
        current = -1;
    else if (current > index)
        --current;
    if (caret >= Count())
        caret = Count() - 1;
    if (anchor >= Count())
        anchor = Count() - 1;
    if (top >= Count())
        top = std::max(0, Count() - 1);
    return Count();
}

void ListModel::Clear()
{
    items.clear();
    current = caret = anchor = -1;
    top = 0;
}

int ListModel::Find(int startAfter, const std::string& text, bool exact) const
{
    int n = Count();
    if (n == 0)
        return -1;
    // The starting item is tried last: with 5 items and `startAfter` 3 the order is 4, 0, 1, 2, 3.
    // An empty prefix matches the first item tried.
    int start = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& s = items[static_cast<size_t>(i)].text;
        if (exact ? CompareNoCase(s, text) == 0 : StartsNoCase(s, text))
            return i;
    }
    return -1;
}

void ListModel::EnsureVisible(int index, int visibleRows)
{
    if (index < 0)
        return;
    visibleRows = std::max(1, visibleRows);
    // Scrolls as little as possible: with `top` 0 and 10 rows, item 12 gives `top` 3, while an
    // item already in view changes nothing unless the final clamp does.
    if (index < top)
        top = index;
    else if (index >= top + visibleRows)
        top = index - visibleRows + 1;
    top = std::clamp(top, 0, std::max(0, Count() - visibleRows));
}

void PaintList(HDC dc, const RECT& area, const ListModel& model, HFONT font, bool focused, bool enabled,
    int hot, HBRUSH background, COLORREF textColor)
{
    FillRect(dc, &area, background);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int h = std::max(1, model.itemHeight);
    int y = area.top;
    // Runs until a row starts below the area, so the last one may be cut off.
    for (int i = model.top; i < model.Count() && y < area.bottom; ++i, y += h) {
        RECT row { area.left, y, area.right, y + h };
        // A hot row replaces the selection entirely, so just one row is highlighted while `hot` is
        // set.
        bool sel = hot >= 0
            ? i == hot
            : (model.multiple ? model.items[static_cast<size_t>(i)].selected : i == model.current);
        if (sel && enabled) {
            FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
        }
        RECT tr { row.left + 2, row.top, row.right - 2, row.bottom };
        const std::string& t = model.items[static_cast<size_t>(i)].text;
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        if (focused && i == (model.caret >= 0 ? model.caret : model.current) && hot < 0)
            DrawFocusRect(dc, &row);
    }
    // The caller's font goes back into the DC, so the list font is not left selected there.
    SelectObject(dc, oldFont);
}

} // namespace winimpl
