// CListCtrl: the list view control (report and icon views).
#pragma once

#include "platform/base/Collections.h"
#include "platform/win/Wnd.h"

class CImageList;

// Rows and columns are addressed by zero-based index, and a row's index shifts whenever rows are
// inserted, deleted or sorted. Code that must recognise a row later should keep a key in its item
// data, not its index.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, const LVCOLUMN* col);
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMN* col) const;
    BOOL SetColumn(int column, const LVCOLUMN* col);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);

    int InsertItem(const LVITEM* item);
    int InsertItem(int index, LPCSTR text);
    int InsertItem(int index, LPCSTR text, int image);
    // The mask says which of the other arguments count; an image or lParam passed without
    // LVIF_IMAGE or LVIF_PARAM is ignored by the control.
    int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItem(
        int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM lParam);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, LPSTR text, int max) const;
    BOOL SetItemText(int index, int subItem, LPCSTR text);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    UINT GetItemState(int index, UINT mask) const;
    // Only the state bits set in mask change. To deselect a row, pass state 0 with mask
    // LVIS_SELECTED; its focus then stays as it was.
    BOOL SetItemState(int index, UINT state, UINT mask);
    // The search leaves out the start row itself, so -1 is the value that lets row 0 be found.
    int GetNextItem(int start, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    BOOL EnsureVisible(int index, BOOL partialOk);
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    int HitTest(LVHITTESTINFO* info) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int FindItem(LVFINDINFO* info, int start = -1) const;
    // The compare function receives the lParam values of two rows, not their indexes, so each row
    // needs meaningful item data before sorting.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
    int GetTopIndex() const;
    // In icon view the control reports its total number of items here, not the number that fit.
    int GetCountPerPage() const;
    BOOL Scroll(CSize size);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int index);
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    BOOL SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    BOOL SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    BOOL SetTextBkColor(COLORREF color);
    COLORREF GetTextBkColor() const;
    int GetStringWidth(LPCSTR text) const;
    // The distance between icons in the icon view (-1, -1 the default);
    // answers the old distance (cx low word, cy high word).
    DWORD SetIconSpacing(int cx, int cy);
};
