#include "ui/GridExtensions.h"

#include "platform/grid/GridSortKeys.h"
#include "ui/GridCellEdit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

const CGridCellBase* Cell(LPARAM p)
{
    return reinterpret_cast<const CGridCellBase*>(p);
}

int Sign(long v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Whether the text is exactly what "%d" writes for some int (so not "-0",
// "010", "+5" or " 5"), and that int. A sort calls this for every
// comparison, so it reads the digits once and formats nothing.
bool CanonicalInt(const char* text, long& value)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    if (*p == '0') {
        value = 0;
        return !negative && p[1] == '\0';
    }
    long v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 10)
            return false;
        v = v * 10 + (*p - '0');
    }
    if (*p != '\0')
        return false;
    v = negative ? -v : v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = v;
    return true;
}

// A point-ID column's key: whether the text is a canonical int, and its
// value; two keys compare as CompareGridNumbers compares their cells.
void MakeNumberKey(const CGridCellBase* cell, GridSortKey& key)
{
    key.text = cell->GetText();
    long value = 0;
    key.kind = CanonicalInt(key.text, value) ? 1 : 0;
    key.number = value;
}

int CompareNumberKeys(const GridSortKey& a, const GridSortKey& b, LPARAM)
{
    if (a.kind == 1 && b.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    return std::strcmp(a.text, b.text);
}

// Every grid that sorts by CompareGridNumbers (a point list's heading
// click as well as a direct sort) reads each row's ID once.
[[maybe_unused]] const bool numberKeysSet = (SetGridSortKeys(&CompareGridNumbers, &MakeNumberKey, &CompareNumberKeys), true);

} // namespace

int CALLBACK CompareGridTextNoCase(LPARAM cell1, LPARAM cell2, LPARAM)
{
    const CGridCellBase* a = Cell(cell1);
    const CGridCellBase* b = Cell(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    CString x = a->GetText();
    CString y = b->GetText();
    x.MakeUpper();
    y.MakeUpper();
    return std::strcmp(x, y);
}

int CALLBACK CompareGridText(LPARAM cell1, LPARAM cell2, LPARAM)
{
    const CGridCellBase* a = Cell(cell1);
    const CGridCellBase* b = Cell(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    return std::strcmp(a->GetText(), b->GetText());
}

int CALLBACK CompareGridNumbers(LPARAM cell1, LPARAM cell2, LPARAM)
{
    const CGridCellBase* a = Cell(cell1);
    const CGridCellBase* b = Cell(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    const char* x = a->GetText();
    const char* y = b->GetText();
    long nx = 0;
    long ny = 0;
    if (CanonicalInt(x, nx) && CanonicalInt(y, ny))
        return Sign(nx - ny);
    return std::strcmp(x, y);
}

int CALLBACK CompareGridDates(LPARAM cell1, LPARAM cell2, LPARAM)
{
    const CGridCellBase* a = Cell(cell1);
    const CGridCellBase* b = Cell(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    int a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
    std::sscanf(a->GetText(), "%d/%d/%d", &a1, &a2, &a3);
    std::sscanf(b->GetText(), "%d/%d/%d", &b1, &b2, &b3);
    if (a3 != b3)
        return a3 < b3 ? -1 : 1;
    if (a1 != b1)
        return a1 < b1 ? -1 : 1;
    if (a2 != b2)
        return a2 < b2 ? -1 : 1;
    return 0;
}

bool GridEditChangesCell(CGridCtrl* grid, const NMHDR* header)
{
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    if (grid == nullptr || info == nullptr || !grid->IsValid(info->item.row, info->item.col))
        return true;
    return grid->GetItemText(info->item.row, info->item.col) != info->item.strText;
}

void InstallGridExtensions()
{
    CGridCtrl::SetDefaultEditorFactory([](CWnd* grid, const CRect& rect, DWORD style, UINT id, int row,
                                           int col, const CString& text, UINT firstKey) -> CWnd* {
        CRect cellRect = rect;
        return new CGridCellEdit(grid, cellRect, style, id, row, col, text, firstKey);
    });
    CGridCtrl::SetDefaultCompareFunction(&CompareGridTextNoCase);
}
