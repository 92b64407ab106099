// The grid's cells and the structures it exchanges with its owner: cell
// states, item masks, the cell request of virtual mode and the
// notifications sent to the parent.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/WinLayer.h"

#include <memory>

// Cell states (one bit each).
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_FIXEDROW = 0x0020;
constexpr UINT GVIS_FIXEDCOL = 0x0040;
constexpr UINT GVIS_MODIFIED = 0x0080;
// A heading cell shows an upward (ascending) or downward sort arrow.
constexpr UINT GVIS_SORTASCENDING = 0x0100;
constexpr UINT GVIS_SORTDESCENDING = 0x0200;
// The owner's mark on a row's key cell; the grid keeps it and does not draw it.
constexpr UINT GVIS_ROWKEY = 0x0400;
// A check cell's tick (CGridCellCheck).
constexpr UINT GVIS_CHECKED = 0x0800;

// Which members of GV_ITEM are meant.
constexpr UINT GVIF_TEXT = 0x0001;
constexpr UINT GVIF_IMAGE = 0x0002;
constexpr UINT GVIF_PARAM = 0x0004;
constexpr UINT GVIF_STATE = 0x0008;
constexpr UINT GVIF_BKCLR = 0x0010;
constexpr UINT GVIF_FGCLR = 0x0020;
constexpr UINT GVIF_FORMAT = 0x0040;
constexpr UINT GVIF_MARGIN = 0x0080;
constexpr UINT GVIF_ALL = 0x00FF;
// The colours of the cell's own bottom and right grid lines (outside
// GVIF_ALL, so that writing a whole item keeps lines a caller drew).
constexpr UINT GVIF_BOTTOMLINECLR = 0x0100;
constexpr UINT GVIF_RIGHTLINECLR = 0x0200;

// Grid lines.
constexpr int GVL_NONE = 0;
constexpr int GVL_HORZ = 1;
constexpr int GVL_VERT = 2;
constexpr int GVL_BOTH = 3;

// Notifications to the parent (WM_NOTIFY). The end of an edit uses the
// list view's code, as the in-place editor sends it.
constexpr UINT GVN_ENDLABELEDIT = LVN_ENDLABELEDIT;
constexpr UINT GVN_BEGINLABELEDIT = LVN_BEGINLABELEDIT;
constexpr UINT GVN_SELCHANGED = LVN_ITEMCHANGED;
constexpr UINT GVN_COLUMNCLICK = LVN_COLUMNCLICK;

// The default colour: the grid's own colour for the kind of cell.
constexpr COLORREF CLR_GRID_DEFAULT = 0xFF000000;

// One cell's values, as read from or written to the grid or filled by the
// owner's cell callback in virtual mode.
struct GV_ITEM {
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    int iImage = -1;
    COLORREF crBkClr = CLR_GRID_DEFAULT;
    COLORREF crFgClr = CLR_GRID_DEFAULT;
    LPARAM lParam = 0;
    UINT nMargin = 2;
    CString strText;
    // CLR_GRID_DEFAULT: the grid's line colour, where its grid lines are on.
    COLORREF crBottomLine = CLR_GRID_DEFAULT;
    COLORREF crRightLine = CLR_GRID_DEFAULT;
};

struct GV_DISPINFO {
    NMHDR hdr {};
    GV_ITEM item;
};

// A click, double-click or selection change on a cell.
struct NM_GRIDVIEW {
    NMHDR hdr {};
    int iRow = -1;
    int iColumn = -1;
};

// The cell callback of virtual mode: fills the item for (row, col) in the
// members named by its mask.
typedef BOOL(CALLBACK* GRIDCALLBACK)(GV_DISPINFO* info, LPARAM lParam);

class CCellID {
public:
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c)
        : row(r)
        , col(c)
    {
    }
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

class CCellRange {
public:
    CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
        : m_nMinRow(minRow)
        , m_nMinCol(minCol)
        , m_nMaxRow(maxRow)
        , m_nMaxCol(maxCol)
    {
    }
    bool IsValid() const
    {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
    }
    bool InRange(int row, int col) const
    {
        return IsValid() && row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

// Fills a triangle in one colour (the grid's sort arrows and drop-down marks).
void GridFillTriangle(CDC* dc, const POINT (&corners)[3], COLORREF colour);

// A kind of cell with behaviour of its own (a drop-down list, a check
// box, ...): it makes the cell's in-place editor and may draw a mark in the
// cell. One kind object may serve many cells; a cell without one is plain
// text.
class CGridCellKind {
public:
    virtual ~CGridCellKind() = default;
    // The in-place editor of the cell (the arguments of
    // CGridCtrl::EditorFactory); it reports GVN_ENDLABELEDIT to the grid.
    // Null for a kind that is changed without an editor.
    virtual CWnd* CreateEditor(CWnd* grid, const CRect& rect, DWORD style, UINT id, int row, int col,
        const CString& text, UINT firstKey) const = 0;
    // Draws the kind's mark into the cell (whose values `item` holds) and
    // narrows `text` to the room left for the cell's text.
    virtual void DrawMark(CDC* dc, const CRect& cell, CRect& text, bool editable, const GV_ITEM& item) const
    {
        (void)dc;
        (void)cell;
        (void)text;
        (void)editable;
        (void)item;
    }
    // The width the mark takes beside the cell's text (column fitting).
    virtual int MarkWidth() const { return 0; }
    // Whether a plain click on an editable cell of this kind starts its edit.
    virtual bool EditsOnClick() const { return false; }
    // Whether the cell is a check box: a click or the space bar on an
    // editable cell flips its GVIS_CHECKED state (CGridCtrl::ToggleCheck).
    virtual bool IsCheck() const { return false; }
};

// A stored cell. Comparators handed to SortItems receive pointers to the
// two cells of the sort column (as LPARAM) and read their text.
class CGridCellBase {
public:
    virtual ~CGridCellBase() = default;
    virtual LPCSTR GetText() const { return m_strText; }
    virtual void SetText(LPCSTR text) { m_strText = text ? text : ""; }

    CString m_strText;
    LPARAM m_lParam = 0;
    int m_nImage = -1;
    UINT m_nState = 0;
    UINT m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    COLORREF m_crBkClr = CLR_GRID_DEFAULT;
    COLORREF m_crFgClr = CLR_GRID_DEFAULT;
    UINT m_nMargin = 2;
    COLORREF m_crBottomLine = CLR_GRID_DEFAULT;
    COLORREF m_crRightLine = CLR_GRID_DEFAULT;
    // Null for a plain text cell.
    std::shared_ptr<const CGridCellKind> m_pKind;
};

class CGridCell : public CGridCellBase { };
