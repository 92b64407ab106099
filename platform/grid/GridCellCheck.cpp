#include "platform/grid/GridCellCheck.h"

#include <algorithm>

CWnd* CGridCellCheck::CreateEditor(CWnd*, const CRect&, DWORD, UINT, int, int, const CString&, UINT) const
{
    return nullptr;
}

CRect CGridCellCheck::BoxRect(const CRect& cell, const GV_ITEM& item)
{
    const int top = cell.top + (cell.Height() - kBoxSize) / 2;
    const int left = item.strText.IsEmpty() ? cell.left + (cell.Width() - kBoxSize) / 2
                                            : cell.left + static_cast<int>(item.nMargin) + 1;
    return CRect(left, top, left + kBoxSize, top + kBoxSize);
}

void CGridCellCheck::DrawMark(CDC* dc, const CRect& cell, CRect& text, bool editable, const GV_ITEM& item) const
{
    const CRect box = BoxRect(cell, item);
    // Pixel squares rather than lines: the tick looks the same at any
    // scale of the painter and a test can find it.
    const COLORREF ink = ::GetSysColor(editable ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    dc->FillSolidRect(box.left, box.top, kBoxSize, kBoxSize, ink);
    dc->FillSolidRect(box.left + 1, box.top + 1, kBoxSize - 2, kBoxSize - 2,
        ::GetSysColor(editable ? COLOR_WINDOW : COLOR_3DFACE));
    if (item.nState & GVIS_CHECKED) {
        // A tick: a short stroke down to the right, a long one up to the right.
        for (int i = 0; i < 3; ++i)
            dc->FillSolidRect(box.left + 3 + i, box.top + 5 + i, 2, 2, ink);
        for (int i = 0; i < 5; ++i)
            dc->FillSolidRect(box.left + 5 + i, box.top + 7 - i, 2, 2, ink);
    }
    if (!item.strText.IsEmpty())
        text.left = std::max(text.left, static_cast<LONG>(box.right + 3));
}
