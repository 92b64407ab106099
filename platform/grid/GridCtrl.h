// CGridCtrl: a grid of text cells with fixed heading rows and columns,
// selection by cell, row or range, the keyboard and mouse behaviour of a
// list, sorting with a caller's comparator, in-place editing, and a
// virtual mode in which the owner supplies each visible cell on request.
//
// Dialog templates place a grid as a custom control of window class
// "MFCGridCtrl"; such a window is a working grid on its own, and a
// CGridCtrl member of the dialog may take it over (SubclassDlgItem).
#pragma once

#include "platform/grid/GridCell.h"
#include "platform/win/PickListKeys.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class CImageList;

constexpr LPCSTR GRIDCTRL_CLASSNAME = "MFCGridCtrl";

class CGridCtrl : public CWnd, public CPickListControl {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    // Registers the window class "MFCGridCtrl" (done on first use; safe to repeat).
    static BOOL RegisterWindowClass();

    virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id,
        DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);

    // ---- shape ----------------------------------------------------------------
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return static_cast<int>(m_colWidths.size()); }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int fixedRows);
    BOOL SetFixedColumnCount(int fixedCols);
    // Inserts a row before `row` (-1: at the end); answers its index.
    int InsertRow(LPCSTR heading, int row = -1);
    int InsertColumn(LPCSTR heading, UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int column = -1);
    BOOL DeleteRow(int row);
    BOOL DeleteColumn(int column);
    // Removes every row and column.
    BOOL DeleteAllItems();
    BOOL DeleteNonFixedRows();

    // ---- cells ------------------------------------------------------------------
    BOOL IsValid(int row, int col) const;
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    BOOL SetItem(const GV_ITEM* item);
    BOOL GetItem(GV_ITEM* item) const;
    BOOL SetItemText(int row, int col, LPCSTR text);
    CString GetItemText(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    UINT GetItemFormat(int row, int col) const;
    BOOL SetItemBkColour(int row, int col, COLORREF colour = CLR_GRID_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    BOOL SetItemFgColour(int row, int col, COLORREF colour = CLR_GRID_DEFAULT);
    COLORREF GetItemFgColour(int row, int col) const;
    // The cell's bottom and right grid lines in a colour of their own (a
    // line between groups of rows); drawn even where the grid shows no
    // lines in that direction. CLR_GRID_DEFAULT gives the grid's lines back.
    BOOL SetItemBottomLineColour(int row, int col, COLORREF colour = CLR_GRID_DEFAULT);
    COLORREF GetItemBottomLineColour(int row, int col) const;
    BOOL SetItemRightLineColour(int row, int col, COLORREF colour = CLR_GRID_DEFAULT);
    COLORREF GetItemRightLineColour(int row, int col) const;
    // The stored cell (null in virtual mode or outside the grid).
    CGridCellBase* GetCell(int row, int col) const;
    // Gives a stored cell a kind of its own (a drop-down list, ...); null
    // makes it a plain text cell again. FALSE in virtual mode.
    BOOL SetCellKind(int row, int col, std::shared_ptr<const CGridCellKind> kind);
    const CGridCellKind* GetCellKind(int row, int col) const;
    // The tick of a check cell (CGridCellCheck): the GVIS_CHECKED bit of a
    // stored cell. SetCheck is the program's own change: it tells nobody.
    BOOL SetCheck(int row, int col, BOOL checked = TRUE);
    BOOL GetCheck(int row, int col) const;
    BOOL IsCellFixed(int row, int col) const { return row < m_nFixedRows || col < m_nFixedCols; }
    BOOL IsCellEditable(int row, int col) const;
    BOOL IsCellSelected(int row, int col) const;

    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const { return m_pImageList; }

    // ---- sizes -------------------------------------------------------------------
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    void SetDefCellHeight(int height);
    int GetDefCellHeight() const { return m_nDefRowHeight; }
    void SetDefCellWidth(int width) { m_nDefColWidth = width; }
    int GetDefCellWidth() const { return m_nDefColWidth; }
    // Widths to fit the widest text of the column (stored cells only in
    // virtual mode: the visible rows).
    BOOL AutoSizeColumn(int col);
    void AutoSizeColumns();
    void AutoSizeRows();
    void AutoSize();
    // Widens the columns (excluding fixed ones when asked) so that together
    // they fill the client width.
    void ExpandColumnsToFit(BOOL expandFixed = TRUE);
    void ExpandToFit(BOOL expandFixed = TRUE) { ExpandColumnsToFit(expandFixed); }
    long GetVirtualWidth() const;
    BOOL GetCellRect(int row, int col, LPRECT rect) const;
    CCellID GetCellFromPt(CPoint point) const;

    // ---- switches -------------------------------------------------------------------
    void SetGridLines(int lines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetEditable(BOOL editable = TRUE) { m_bEditable = editable; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetListMode(BOOL listMode = TRUE);
    BOOL GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(BOOL single = TRUE) { m_bSingleRowSelection = single; }
    BOOL GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void SetSingleColSelection(BOOL single = TRUE) { m_bSingleColSelection = single; }
    void SetHeaderSort(BOOL sortOnClick = TRUE) { m_bHeaderSort = sortOnClick; }
    BOOL GetHeaderSort() const { return m_bHeaderSort; }
    void SetFixedRowSelection(BOOL selectColumn = TRUE) { m_bFixedRowSelection = selectColumn; }
    void SetFixedColumnSelection(BOOL selectRow = TRUE) { m_bFixedColSelection = selectRow; }
    void EnableSelection(BOOL enable = TRUE);
    BOOL IsSelectable() const { return m_bEnableSelection; }
    void SetRowResize(BOOL resize = TRUE) { m_bAllowRowResize = resize; }
    void SetColumnResize(BOOL resize = TRUE) { m_bAllowColumnResize = resize; }
    void EnableDragAndDrop(BOOL enable = TRUE) { m_bDragAndDrop = enable; }
    void EnableTitleTips(BOOL enable = TRUE) { m_bTitleTips = enable; }
    void SetTrackFocusCell(BOOL track = TRUE) { m_bTrackFocusCell = track; }
    void SetFrameFocusCell(BOOL frame = TRUE) { m_bFrameFocus = frame; }
    void EnableHiddenRowUnhide(BOOL enable = TRUE) { m_bHiddenRowUnhide = enable; }
    void EnableHiddenColUnhide(BOOL enable = TRUE) { m_bHiddenColUnhide = enable; }
    void EnableRowHide(BOOL enable = TRUE) { m_bAllowRowHide = enable; }
    void EnableColumnHide(BOOL enable = TRUE) { m_bAllowColHide = enable; }
    void SetTextColor(COLORREF colour) { m_crText = colour; }
    COLORREF GetTextColor() const { return m_crText; }
    void SetTextBkColor(COLORREF colour) { m_crTextBk = colour; }
    COLORREF GetTextBkColor() const { return m_crTextBk; }
    void SetBkColor(COLORREF colour) { m_crBk = colour; }
    COLORREF GetBkColor() const { return m_crBk; }
    void SetFixedTextColor(COLORREF colour) { m_crFixedText = colour; }
    void SetFixedBkColor(COLORREF colour) { m_crFixedBk = colour; }
    COLORREF GetFixedBkColor() const { return m_crFixedBk; }
    void SetGridLineColor(COLORREF colour) { m_crGridLine = colour; }

    // ---- virtual mode ----------------------------------------------------------------
    // In virtual mode the grid stores no cells: it asks the callback (or,
    // without one, the parent with GVN_GETDISPINFO) for each cell it needs.
    void SetVirtualMode(BOOL virtualMode);
    BOOL GetVirtualMode() const { return m_bVirtualMode; }
    void SetCallbackFunc(GRIDCALLBACK callback, LPARAM lParam);
    GRIDCALLBACK GetCallbackFunc() const { return m_pfnCallback; }

    // ---- focus and selection -----------------------------------------------------------
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    // A grid that takes no typing is a list to pick from; its highlighted
    // entry is the focus cell below the heading rows.
    bool IsPickList() const override { return m_bEditable == FALSE; }
    bool GetHighlightedEntry(int& row, int& column) const override;
    void NotifyOwnerOfEntry(UINT code, int row, int column) override { SendNotify(code, row, column); }
    CCellRange GetSelectedCellRange() const;
    void SetSelectedRange(const CCellRange& range, BOOL forceRepaint = FALSE);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = FALSE);
    // Highlights the whole of `row` as the chosen entry: it becomes the focus
    // row too (at `focusColumn`), so the arrow keys go on from it and Enter
    // takes it, and it is scrolled into view. A row outside the grid
    // highlights nothing.
    void HighlightRow(int row, int focusColumn = 0, BOOL forceRepaint = FALSE);
    // Selects nothing (stored selected states included).
    void ResetSelectedRange();
    int GetSelectedCount() const;
    void EnsureVisible(CCellID cell);
    void EnsureVisible(int row, int col) { EnsureVisible(CCellID(row, col)); }
    BOOL IsCellVisible(int row, int col) const;
    // The first non-fixed row shown below the fixed rows.
    int GetTopRow() const { return m_nTopRow; }
    int GetVisibleNonFixedRowCount() const;

    // ---- sorting --------------------------------------------------------------------------
    // The comparator receives the two cells of the column (CGridCellBase*
    // as LPARAM) and `data`; it need not be a strict weak ordering: the
    // sort is a merge sort that only ever compares rows of the range.
    BOOL SortItems(PFNLVCOMPARE compare, int col, BOOL ascending, LPARAM data = 0);
    BOOL SortItems(int col, BOOL ascending, LPARAM data = 0);
    BOOL SortTextItems(int col, BOOL ascending, LPARAM data = 0);
    void SetCompareFunction(PFNLVCOMPARE compare) { m_pfnCompare = compare; }
    // The comparison of grids that set none of their own (process-wide).
    static void SetDefaultCompareFunction(PFNLVCOMPARE compare);
    PFNLVCOMPARE GetCompareFunction() const { return m_pfnCompare; }
    void SetSortColumn(int col) { m_nSortColumn = col; }
    int GetSortColumn() const { return m_nSortColumn; }
    void SetSortAscending(BOOL ascending) { m_bAscending = ascending; }
    BOOL GetSortAscending() const { return m_bAscending; }
    // The grid's default comparison (text, case-sensitive) and a numeric one.
    static int CALLBACK pfnCellTextCompare(LPARAM cell1, LPARAM cell2, LPARAM data);
    static int CALLBACK pfnCellNumericCompare(LPARAM cell1, LPARAM cell2, LPARAM data);

    // ---- editing --------------------------------------------------------------------------
    // The in-place editor the grid creates: (grid, cell rectangle, style,
    // id, row, column, text, first key). The program installs its own
    // (point-ID aware) editor; the default is a plain edit box. The editor
    // sends GVN_ENDLABELEDIT (GV_DISPINFO) to the grid when it ends.
    using EditorFactory = std::function<CWnd*(CWnd* grid, const CRect& rect, DWORD style, UINT id, int row,
        int col, const CString& text, UINT firstKey)>;
    static void SetDefaultEditorFactory(EditorFactory factory);
    // Starts editing a cell (first key: VK_LBUTTON for a click, else the key).
    virtual BOOL EditCell(int row, int col, UINT firstKey);
    // Ends an edit in progress (its result is kept).
    void EndEditing();
    BOOL IsEditing() const { return m_pEditWnd != nullptr; }
    CWnd* GetEditWnd() const { return m_pEditWnd; }
    UINT GetLastEditKey() const { return m_nLastEditKey; }

    // ---- redraw ---------------------------------------------------------------------------
    void SetRedraw(BOOL allow, BOOL resetScrollBars = FALSE);
    BOOL RedrawCell(int row, int col);
    BOOL RedrawRow(int row);
    BOOL RedrawColumn(int col);
    void Refresh();
    // Resets the scroll bars to the grid's size.
    void ResetScrollBars();
    // Counts cell requests made to the virtual-mode callback (tests and
    // benchmarks read it to see that only visible rows are asked for).
    long GetCallbackCount() const { return m_nCallbackCount; }
    void ResetCallbackCount() { m_nCallbackCount = 0; }
    // Paints the grid on a device context of the client's size.
    void OnDraw(CDC* dc);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PreSubclassWindow() override;
    void PostNcDestroy() override;

    // Values of a cell, from the store or from the callback.
    void FetchCell(int row, int col, GV_ITEM& item) const;
    GV_ITEM FetchCell(int row, int col) const;
    void DrawCell(CDC* dc, int row, int col, const CRect& rect);
    LRESULT SendNotify(UINT code, int row, int col);
    void OnEndInPlaceEdit(GV_DISPINFO* info, LRESULT* result);
    // Flips the tick of an editable check cell as the user does (key:
    // VK_LBUTTON or VK_SPACE) and tells the parent as for an edited cell; a
    // negative answer takes the change back. TRUE when the tick changed.
    BOOL ToggleCheck(int row, int col, UINT key);
    bool IsCheckCell(int row, int col) const;
    void MoveFocus(int row, int col, BOOL extend);
    // The editable cell after (row, col) in reading order (along the row,
    // then the next rows), or an invalid cell when there is none.
    CCellID NextEditableCell(int row, int col) const;
    void SelectFromClick(const CCellID& cell, BOOL extend);
    int FirstNonFixedRowOnScreenBottom() const;
    void ClampTopRow();
    // The column whose right edge lies within a few pixels of x, or -1.
    int ColumnEdgeAt(int x) const;
    int ClientHeightForRows() const;
    int ClientWidthForCols() const;
    int FixedRowsHeight() const;
    int FixedColsWidth() const;
    CFont* GridFont() const;

    // Cells by row (non-virtual mode only).
    std::vector<std::vector<CGridCell>> m_cells;
    int m_nRows = 0;
    std::vector<int> m_colWidths;
    std::vector<int> m_rowHeights; // 0: the default height
    int m_nFixedRows = 0;
    int m_nFixedCols = 0;
    int m_nDefRowHeight = 20;
    int m_nDefColWidth = 60;
    int m_nTopRow = 0; // first scrolled row (index among non-fixed rows)
    int m_nLeftPixels = 0; // horizontal scroll of the non-fixed columns
    int m_nGridLines = GVL_BOTH;
    BOOL m_bEditable = TRUE;
    BOOL m_bListMode = FALSE;
    BOOL m_bSingleRowSelection = FALSE;
    BOOL m_bSingleColSelection = FALSE;
    BOOL m_bHeaderSort = FALSE;
    BOOL m_bFixedRowSelection = TRUE;
    BOOL m_bFixedColSelection = TRUE;
    BOOL m_bEnableSelection = TRUE;
    BOOL m_bAllowRowResize = TRUE;
    BOOL m_bAllowColumnResize = TRUE;
    BOOL m_bDragAndDrop = FALSE;
    BOOL m_bTitleTips = FALSE;
    BOOL m_bTrackFocusCell = TRUE;
    BOOL m_bFrameFocus = TRUE;
    BOOL m_bHiddenRowUnhide = TRUE;
    BOOL m_bHiddenColUnhide = TRUE;
    BOOL m_bAllowRowHide = TRUE;
    BOOL m_bAllowColHide = TRUE;
    BOOL m_bAllowDraw = TRUE;
    BOOL m_bVirtualMode = FALSE;
    GRIDCALLBACK m_pfnCallback = nullptr;
    LPARAM m_lParamCallback = 0;
    mutable long m_nCallbackCount = 0;
    // Selected and other states of virtual cells set by the owner.
    std::unordered_map<long long, UINT> m_virtualStates;
    CImageList* m_pImageList = nullptr;
    COLORREF m_crText;
    COLORREF m_crTextBk;
    COLORREF m_crBk;
    COLORREF m_crFixedText;
    COLORREF m_crFixedBk;
    COLORREF m_crGridLine;
    CCellID m_idCurrentCell;
    CCellID m_idSelectAnchor;
    CCellRange m_selection;
    PFNLVCOMPARE m_pfnCompare = nullptr;
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
    CWnd* m_pEditWnd = nullptr;
    CCellID m_idEditCell;
    UINT m_nLastEditKey = 0;
    bool m_bEndingEdit = false;
    bool m_bMouseDown = false;
    // The column whose right edge is being dragged in a heading row, or -1.
    int m_nResizeCol = -1;
    int m_nResizeStartX = 0;
    int m_nResizeStartWidth = 0;
    // True for a grid that a dialog template created on its own; it deletes
    // itself when its window goes, or when a member grid takes over.
    bool m_bSelfOwned = false;

    friend LRESULT CALLBACK GridClassProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};
