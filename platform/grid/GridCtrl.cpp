/*
 * Holds a table of cells in a scrolling window: paints it, moves a focus cell and a selection
 * through it, sorts its rows and opens an editor over a cell. The cells stand in m_cells or, in
 * virtual mode, with the owner, whom FetchCell asks when a cell is read. Keys and clicks lead to
 * MoveFocus, SelectFromClick, ToggleCheck or EditCell. An editor reports through OnNotify to
 * OnEndInPlaceEdit, which asks the parent before it stores the text. Code that changes rows,
 * columns or sizes calls ResetScrollBars, so that the scroll position fits again before the next
 * paint.
 */
#include "platform/grid/GridCtrl.h"

#include "platform/grid/GridSortKeys.h"
#include "platform/grid/InPlaceEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// The child window id handed to the editor, whether it is a CInPlaceEdit, one from the default
// factory or one a cell kind creates.
constexpr UINT kInPlaceEditId = 8;

// Stores one value of a stored cell: FALSE outside the grid and in virtual
// mode, where the owner holds the cells.
template <class Field, class Value> BOOL StoreInCell(CGridCellBase* cell, Field CGridCellBase::*field, Value value)
{
    // The null pointer comes from GetCell, which returns none outside the grid or in virtual mode,
    // so the setters built on this need no check of their own.
    if (cell == nullptr)
        return FALSE;
    cell->*field = value;
    return TRUE;
}

// Grids that a dialog template created without a C++ member behind them.
std::map<HWND, CGridCtrl*>& SelfOwnedGrids()
{
    // Built on first use, so it is ready even for a caller that runs while other static objects
    // are still being set up.
    static std::map<HWND, CGridCtrl*> grids;
    return grids;
}

// One factory shared by all grids; while it is empty, EditCell falls back to CInPlaceEdit.
CGridCtrl::EditorFactory& DefaultEditorFactory()
{
    static CGridCtrl::EditorFactory factory;
    return factory;
}

// Packs a cell into one map key, the row in the upper 32 bits and the column in the lower: row 2,
// column 5 gives 2 * 4294967296 + 5 = 8589934597. Readers undo it with key >> 32 and key &
// 0xFFFFFFFF. The map therefore runs row by row.
long long CellKey(int row, int col)
{
    return (static_cast<long long>(row) << 32) | static_cast<unsigned>(col);
}

// The high bit of GetKeyState says that the key is down; the low bit, which tells a toggle such as
// Caps Lock, is masked off.
bool KeyHeld(int vk)
{
    return (::GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

// The procedure of the registered window class. The first of the two creation messages that finds
// no C++ object for the window makes one; by the second the object is attached, so no second grid
// is made.
LRESULT CALLBACK GridClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A window made from a dialog template: it becomes a working grid of
    // its own until a dialog member takes it over.
    if ((msg == WM_NCCREATE || msg == WM_CREATE) && CWnd::FromHandlePermanent(hwnd) == nullptr) {
        auto* grid = new CGridCtrl;
        grid->m_bSelfOwned = true;
        grid->Attach(hwnd);
        // The entry lets PreSubclassWindow find and retire this grid when a dialog member takes
        // the window over.
        SelfOwnedGrids()[hwnd] = grid;
        grid->ResetScrollBars();
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// May be called again and again: a class that is already registered counts as success. The static
// initialiser below, the constructor and Create all call it, so the order in which they run does
// not matter.
BOOL CGridCtrl::RegisterWindowClass()
{
    WNDCLASS existing {};
    if (::GetClassInfo(AfxGetInstanceHandle(), GRIDCTRL_CLASSNAME, &existing))
        return TRUE;
    WNDCLASS wc {};
    // Without CS_DBLCLKS Windows would send a plain second button press, and OnLButtonDblClk would
    // never run.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &GridClassProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    return ::RegisterClass(&wc) != 0;
}

// Dialog templates may name the class before any grid object exists.
static const BOOL s_gridClassRegistered = CGridCtrl::RegisterWindowClass();

// Columns are set before rows because SetRowCount gives each new row as many cells as there are
// columns. The fixed counts come last, as they enlarge a grid that is too small for them: 0 rows
// with 1 fixed row ends as a grid of 1 row.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
{
    (void)s_gridClassRegistered;
    RegisterWindowClass();
    m_crText = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crTextBk = ::GetSysColor(COLOR_WINDOW);
    m_crBk = ::GetSysColor(COLOR_WINDOW);
    m_crFixedText = ::GetSysColor(COLOR_BTNTEXT);
    m_crFixedBk = ::GetSysColor(COLOR_3DFACE);
    m_crGridLine = RGB(192, 192, 192);
    SetColumnCount(cols);
    SetRowCount(rows);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

// PreSubclassWindow and PostNcDestroy clear m_hWnd before they delete a grid and take care of the
// map entry themselves, so this step is then skipped.
CGridCtrl::~CGridCtrl()
{
    if (m_hWnd != nullptr)
        SelfOwnedGrids().erase(m_hWnd);
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    RegisterWindowClass();
    if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, style, rect, parent, id))
        return FALSE;
    ResetScrollBars();
    return TRUE;
}

// Runs when a C++ object is bound to an existing window. A stand-alone grid that GridClassProc
// made for the same window is replaced by this one; its cells and settings are dropped, not
// copied.
void CGridCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    auto& grids = SelfOwnedGrids();
    auto it = grids.find(m_hWnd);
    if (it != grids.end() && it->second != this) {
        CGridCtrl* previous = it->second;
        grids.erase(it);
        // The handle is cleared before the delete because the window lives on under the new
        // object; the old object's destruction must not reach it.
        previous->m_hWnd = nullptr;
        delete previous;
    }
    ResetScrollBars();
}

// A grid made by GridClassProc has no other owner, so it deletes itself with its window. Nothing
// may touch a member after the delete. Other grids belong to whoever created them.
void CGridCtrl::PostNcDestroy()
{
    if (m_bSelfOwned) {
        SelfOwnedGrids().erase(m_hWnd);
        m_hWnd = nullptr;
        delete this;
        return;
    }
    CWnd::PostNcDestroy();
}

// ---- shape ----------------------------------------------------------------------------------

BOOL CGridCtrl::SetRowCount(int rows)
{
    // Zero rows are allowed. Shrinking drops the cells beyond the new end, growing adds empty ones
    // at the bottom; in virtual mode only the count, the heights and the states change.
    if (rows < 0)
        return FALSE;
    if (!m_bVirtualMode) {
        m_cells.resize(static_cast<size_t>(rows));
        for (auto& row : m_cells)
            row.resize(m_colWidths.size());
    }
    m_nRows = rows;
    // A new row gets height 0, which GetRowHeight reads as the default height.
    m_rowHeights.resize(static_cast<size_t>(rows), 0);
    if (m_nFixedRows > rows)
        m_nFixedRows = rows;
    // The key's upper half is the row, so this drops the kept states of rows that no longer exist;
    // rows added later at the same place start without them.
    for (auto it = m_virtualStates.begin(); it != m_virtualStates.end();)
        it = (it->first >> 32) >= rows ? m_virtualStates.erase(it) : std::next(it);
    if (m_idCurrentCell.row >= rows)
        m_idCurrentCell = CCellID();
    // The range is cut to the rows that are left: rows 3 to 7 become 3 to 4 when 5 rows remain. A
    // range that no longer holds any row is cleared.
    if (m_selection.IsValid() && m_selection.m_nMaxRow >= rows) {
        m_selection.m_nMaxRow = rows - 1;
        if (!m_selection.IsValid())
            m_selection = CCellRange();
    }
    ClampTopRow();
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0)
        return FALSE;
    // Existing widths are kept; added columns get the default width. The cells of every stored row
    // are resized to match, since the rest of the code indexes a row by column without a further
    // check.
    m_colWidths.resize(static_cast<size_t>(cols), m_nDefColWidth);
    for (auto& row : m_cells)
        row.resize(static_cast<size_t>(cols));
    if (m_nFixedCols > cols)
        m_nFixedCols = cols;
    if (m_idCurrentCell.col >= cols)
        m_idCurrentCell = CCellID();
    if (m_selection.IsValid() && m_selection.m_nMaxCol >= cols) {
        m_selection.m_nMaxCol = cols - 1;
        if (!m_selection.IsValid())
            m_selection = CCellRange();
    }
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// Fixed rows are the first rows of the grid, not extra ones. Asking for more of them than there
// are rows enlarges the grid first.
BOOL CGridCtrl::SetFixedRowCount(int fixedRows)
{
    if (fixedRows < 0)
        return FALSE;
    if (fixedRows > m_nRows)
        SetRowCount(fixedRows);
    m_nFixedRows = fixedRows;
    ClampTopRow();
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int fixedCols)
{
    if (fixedCols < 0)
        return FALSE;
    if (fixedCols > GetColumnCount())
        SetColumnCount(fixedCols);
    m_nFixedCols = fixedCols;
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// Puts an empty row before the given one and returns the index it got. A negative index, or one
// past the end, appends. The heading text goes to the first column and is ignored in virtual mode.
int CGridCtrl::InsertRow(LPCSTR heading, int row)
{
    if (row < 0 || row > m_nRows)
        row = m_nRows;
    if (!m_bVirtualMode) {
        m_cells.insert(m_cells.begin() + row, std::vector<CGridCell>(m_colWidths.size()));
        if (heading != nullptr && !m_colWidths.empty())
            m_cells[static_cast<size_t>(row)][0].SetText(heading);
    }
    m_rowHeights.insert(m_rowHeights.begin() + row, 0);
    ++m_nRows;
    // The focus stays on the entry it was on: with the focus on row 4, a row inserted at 2, or at
    // 4 itself, moves it to 5.
    if (m_idCurrentCell.IsValid() && m_idCurrentCell.row >= row)
        ++m_idCurrentCell.row;
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return row;
}

// Inserts a column of default width before the given one, or at the end for an index out of range,
// and returns its index. Each stored row gets an empty cell at the same place.
int CGridCtrl::InsertColumn(LPCSTR heading, UINT format, int column)
{
    int cols = GetColumnCount();
    if (column < 0 || column > cols)
        column = cols;
    m_colWidths.insert(m_colWidths.begin() + column, m_nDefColWidth);
    for (auto& row : m_cells)
        row.insert(row.begin() + column, CGridCell());
    // The heading lands in row 0, so it is lost when the grid has no rows yet; add the heading row
    // first. The format applies to that one cell, not to the column.
    if (!m_bVirtualMode && m_nRows > 0) {
        CGridCell& head = m_cells[0][static_cast<size_t>(column)];
        head.SetText(heading);
        head.m_nFormat = format;
    }
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return column;
}

// Removes one row, fixed or not, and returns FALSE for an index outside the grid. The selection is
// dropped, but the focus stays with its entry if that is a different row.
BOOL CGridCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= m_nRows)
        return FALSE;
    // The edit ends while the row numbers still hold: an editor reports with the row and column it
    // was opened on, and after the erase that number would name another row.
    if (m_pEditWnd != nullptr)
        EndEditing();
    if (!m_bVirtualMode)
        m_cells.erase(m_cells.begin() + row);
    m_rowHeights.erase(m_rowHeights.begin() + row);
    --m_nRows;
    if (row < m_nFixedRows)
        --m_nFixedRows;
    // The focus goes when its own row does and moves up one when a row above it is removed: focus
    // 6 becomes 5 after row 3 is deleted.
    if (m_idCurrentCell.row == row)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > row)
        --m_idCurrentCell.row;
    m_selection = CCellRange();
    ClampTopRow();
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

BOOL CGridCtrl::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return FALSE;
    m_colWidths.erase(m_colWidths.begin() + column);
    for (auto& row : m_cells)
        row.erase(row.begin() + column);
    // Removing a fixed column lowers the count, so the first scrolled column does not slide into
    // the fixed area.
    if (column < m_nFixedCols)
        --m_nFixedCols;
    // Unlike DeleteRow, this gives up the focus cell even when it stood in another column.
    m_idCurrentCell = CCellID();
    m_selection = CCellRange();
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// Empties the grid of rows, columns, heading cells and kept states. The columns must be inserted
// again before rows can hold any cell.
BOOL CGridCtrl::DeleteAllItems()
{
    if (m_pEditWnd != nullptr)
        EndEditing();
    m_cells.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_virtualStates.clear();
    m_nRows = 0;
    m_nFixedRows = 0;
    m_nFixedCols = 0;
    m_nTopRow = 0;
    m_nLeftPixels = 0;
    m_idCurrentCell = CCellID();
    m_selection = CCellRange();
    m_nSortColumn = -1;
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// Keeps the heading rows and all columns, so a list can be refilled without being set up again.
// Focus and selection are cleared first.
BOOL CGridCtrl::DeleteNonFixedRows()
{
    m_selection = CCellRange();
    m_idCurrentCell = CCellID();
    return SetRowCount(m_nFixedRows);
}

// ---- cells ----------------------------------------------------------------------------------

BOOL CGridCtrl::IsValid(int row, int col) const
{
    return row >= 0 && row < m_nRows && col >= 0 && col < GetColumnCount();
}

// The gateway to a stored cell: null outside the grid and in virtual mode. The pointer goes into
// the row's vector, so it must not be kept across an insert, a delete or a sort.
CGridCellBase* CGridCtrl::GetCell(int row, int col) const
{
    if (m_bVirtualMode || !IsValid(row, col))
        return nullptr;
    return const_cast<CGridCell*>(&m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)]);
}

// Collects all that is known of one cell into item, overwriting what it held. The fixed, selected
// and focused bits are worked out here from the cell's position, m_selection and m_idCurrentCell,
// and added to the state kept for the cell.
void CGridCtrl::FetchCell(int row, int col, GV_ITEM& item) const
{
    item = GV_ITEM();
    item.row = row;
    item.col = col;
    UINT fixedBits = 0;
    if (row < m_nFixedRows)
        fixedBits |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_nFixedCols)
        fixedBits |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (m_bVirtualMode) {
        auto it = m_virtualStates.find(CellKey(row, col));
        item.nState = (it != m_virtualStates.end() ? it->second : 0) | fixedBits;
        if (m_selection.InRange(row, col))
            item.nState |= GVIS_SELECTED;
        if (m_idCurrentCell == CCellID(row, col))
            item.nState |= GVIS_FOCUSED;
        // The owner is handed the item with row, column and state filled in and completes it. A
        // callback function takes precedence; without one the request goes to the parent as
        // WM_NOTIFY. With neither, the item keeps its defaults.
        GV_DISPINFO info;
        info.hdr.hwndFrom = m_hWnd;
        info.hdr.idFrom = m_hWnd ? static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd)) : 0;
        info.hdr.code = LVN_GETDISPINFO;
        info.item = item;
        info.item.mask = GVIF_ALL;
        ++m_nCallbackCount;
        if (m_pfnCallback != nullptr)
            m_pfnCallback(&info, m_lParamCallback);
        else if (m_hWnd && ::GetParent(m_hWnd))
            ::SendMessage(::GetParent(m_hWnd), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        item = info.item;
        // Row and column are set again in case the owner changed them while filling the item; the
        // rest of its answer is taken over as it is.
        item.row = row;
        item.col = col;
        return;
    }
    if (!IsValid(row, col))
        return;
    const CGridCell& cell = m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
    item.strText = cell.m_strText;
    item.lParam = cell.m_lParam;
    item.iImage = cell.m_nImage;
    item.nState = cell.m_nState | fixedBits;
    if (m_selection.InRange(row, col))
        item.nState |= GVIS_SELECTED;
    if (m_idCurrentCell == CCellID(row, col))
        item.nState |= GVIS_FOCUSED;
    item.nFormat = cell.m_nFormat;
    item.crBkClr = cell.m_crBkClr;
    item.crFgClr = cell.m_crFgClr;
    item.nMargin = cell.m_nMargin;
    item.crBottomLine = cell.m_crBottomLine;
    item.crRightLine = cell.m_crRightLine;
    item.mask = GVIF_ALL | GVIF_BOTTOMLINECLR | GVIF_RIGHTLINECLR;
}

GV_ITEM CGridCtrl::FetchCell(int row, int col) const
{
    GV_ITEM item;
    FetchCell(row, col, item);
    return item;
}

// Copies into the cell just the fields named in the mask, so a caller can change one value and
// leave the others. Nothing is redrawn; the caller does that with RedrawCell or Refresh.
BOOL CGridCtrl::SetItem(const GV_ITEM* item)
{
    if (item == nullptr || !IsValid(item->row, item->col))
        return FALSE;
    // Only the state can be kept for a virtual cell. The other fields belong to the owner, and the
    // call still reports success.
    if (m_bVirtualMode) {
        if (item->mask & GVIF_STATE)
            SetItemState(item->row, item->col, item->nState);
        return TRUE;
    }
    CGridCell& cell = m_cells[static_cast<size_t>(item->row)][static_cast<size_t>(item->col)];
    if (item->mask & GVIF_TEXT)
        cell.SetText(item->strText);
    if (item->mask & GVIF_PARAM)
        cell.m_lParam = item->lParam;
    if (item->mask & GVIF_IMAGE)
        cell.m_nImage = item->iImage;
    // Fixed and focused follow from the cell's position and are added on reading; stored, they
    // would go stale as soon as the focus or the fixed count changed.
    if (item->mask & GVIF_STATE)
        cell.m_nState = item->nState & ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL | GVIS_FOCUSED);
    if (item->mask & GVIF_FORMAT)
        cell.m_nFormat = item->nFormat;
    if (item->mask & GVIF_BKCLR)
        cell.m_crBkClr = item->crBkClr;
    if (item->mask & GVIF_FGCLR)
        cell.m_crFgClr = item->crFgClr;
    if (item->mask & GVIF_MARGIN)
        cell.m_nMargin = item->nMargin;
    if (item->mask & GVIF_BOTTOMLINECLR)
        cell.m_crBottomLine = item->crBottomLine;
    if (item->mask & GVIF_RIGHTLINECLR)
        cell.m_crRightLine = item->crRightLine;
    return TRUE;
}

// The counterpart of SetItem: the mask chooses which fields of the caller's item are filled, and
// the others are left as they were. In virtual mode this asks the owner.
BOOL CGridCtrl::GetItem(GV_ITEM* item) const
{
    if (item == nullptr || !IsValid(item->row, item->col))
        return FALSE;
    GV_ITEM full;
    FetchCell(item->row, item->col, full);
    UINT mask = item->mask;
    if (mask & GVIF_TEXT)
        item->strText = full.strText;
    if (mask & GVIF_PARAM)
        item->lParam = full.lParam;
    if (mask & GVIF_IMAGE)
        item->iImage = full.iImage;
    if (mask & GVIF_STATE)
        item->nState = GetItemState(item->row, item->col);
    if (mask & GVIF_FORMAT)
        item->nFormat = full.nFormat;
    if (mask & GVIF_BKCLR)
        item->crBkClr = full.crBkClr;
    if (mask & GVIF_FGCLR)
        item->crFgClr = full.crFgClr;
    if (mask & GVIF_MARGIN)
        item->nMargin = full.nMargin;
    if (mask & GVIF_BOTTOMLINECLR)
        item->crBottomLine = full.crBottomLine;
    if (mask & GVIF_RIGHTLINECLR)
        item->crRightLine = full.crRightLine;
    return TRUE;
}

// Fails outside the grid and in virtual mode. The cell is not invalidated, so the new text shows
// at the next paint.
BOOL CGridCtrl::SetItemText(int row, int col, LPCSTR text)
{
    CGridCellBase* cell = GetCell(row, col);
    if (cell == nullptr)
        return FALSE;
    cell->SetText(text);
    return TRUE;
}

// An index outside the grid gives an empty text. In virtual mode each call is a request to the
// owner, which counts in a loop over many rows.
CString CGridCtrl::GetItemText(int row, int col) const
{
    if (!IsValid(row, col))
        return CString();
    if (!m_bVirtualMode)
        return m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)].m_strText;
    GV_ITEM item;
    FetchCell(row, col, item);
    return item.strText;
}

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_lParam, data);
}

LPARAM CGridCtrl::GetItemData(int row, int col) const
{
    return IsValid(row, col) ? FetchCell(row, col).lParam : 0;
}

BOOL CGridCtrl::SetItemImage(int row, int col, int image)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_nImage, image);
}

int CGridCtrl::GetItemImage(int row, int col) const
{
    return IsValid(row, col) ? FetchCell(row, col).iImage : -1;
}

// Replaces the whole state of the cell, not single bits: a caller that wants to add a bit must
// read the state first and pass the combined value.
BOOL CGridCtrl::SetItemState(int row, int col, UINT state)
{
    if (!IsValid(row, col))
        return FALSE;
    state &= ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL | GVIS_FOCUSED);
    // A selection bit set or cleared by the owner stands beside the
    // range selected with the mouse and keyboard.
    if (!(state & GVIS_SELECTED) && m_selection.InRange(row, col)) {
        // A cell inside the range is being unselected, which a rectangle cannot express. The range
        // is dissolved and its other cells get the selected bit one by one: a 3 by 2 range leaves
        // 5 marked cells. m_selection is cleared before the loop, so the nested calls do not enter
        // this branch again.
        CCellRange old = m_selection;
        m_selection = CCellRange();
        for (int r = old.m_nMinRow; r <= old.m_nMaxRow; ++r)
            for (int c = old.m_nMinCol; c <= old.m_nMaxCol; ++c)
                if (r != row || c != col)
                    SetItemState(r, c, (m_bVirtualMode ? 0 : m_cells[r][c].m_nState) | GVIS_SELECTED);
    }
    if (m_bVirtualMode) {
        // States of zero are not kept, so the map stays as small as the number of virtual cells
        // that have any state.
        if (state == 0)
            m_virtualStates.erase(CellKey(row, col));
        else
            m_virtualStates[CellKey(row, col)] = state;
    } else {
        m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)].m_nState = state;
    }
    return TRUE;
}

// Returns the stored bits, or in virtual mode the owner's answer, together with the bits that
// follow from position, selection and focus. Outside the grid it is 0.
UINT CGridCtrl::GetItemState(int row, int col) const
{
    if (!IsValid(row, col))
        return 0;
    UINT state = 0;
    if (m_bVirtualMode) {
        // The owner's callback has the last word on a virtual cell's state.
        GV_ITEM item;
        FetchCell(row, col, item);
        state = item.nState;
    } else {
        state = m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)].m_nState;
    }
    if (row < m_nFixedRows)
        state |= GVIS_FIXED | GVIS_FIXEDROW;
    if (col < m_nFixedCols)
        state |= GVIS_FIXED | GVIS_FIXEDCOL;
    if (m_selection.InRange(row, col))
        state |= GVIS_SELECTED;
    if (m_idCurrentCell == CCellID(row, col))
        state |= GVIS_FOCUSED;
    return state;
}

BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_nFormat, format);
}

UINT CGridCtrl::GetItemFormat(int row, int col) const
{
    return FetchCell(row, col).nFormat;
}

BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_crBkClr, colour);
}

COLORREF CGridCtrl::GetItemBkColour(int row, int col) const
{
    return FetchCell(row, col).crBkClr;
}

BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_crFgClr, colour);
}

COLORREF CGridCtrl::GetItemFgColour(int row, int col) const
{
    return FetchCell(row, col).crFgClr;
}

BOOL CGridCtrl::SetItemBottomLineColour(int row, int col, COLORREF colour)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_crBottomLine, colour);
}

COLORREF CGridCtrl::GetItemBottomLineColour(int row, int col) const
{
    return FetchCell(row, col).crBottomLine;
}

BOOL CGridCtrl::SetItemRightLineColour(int row, int col, COLORREF colour)
{
    return StoreInCell(GetCell(row, col), &CGridCellBase::m_crRightLine, colour);
}

COLORREF CGridCtrl::GetItemRightLineColour(int row, int col) const
{
    return FetchCell(row, col).crRightLine;
}

// The cell shares ownership of the kind, so one CGridCellCombo can serve a whole column; an empty
// pointer turns the cell back into a plain one. Virtual cells cannot have a kind.
BOOL CGridCtrl::SetCellKind(int row, int col, std::shared_ptr<const CGridCellKind> kind)
{
    CGridCellBase* cell = GetCell(row, col);
    if (cell == nullptr)
        return FALSE;
    cell->m_pKind = std::move(kind);
    return TRUE;
}

const CGridCellKind* CGridCtrl::GetCellKind(int row, int col) const
{
    CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr ? cell->m_pKind.get() : nullptr;
}

// Sets the tick from code: unlike ToggleCheck it neither asks nor tells the parent and does not
// mark the cell as modified. A cell already in the wanted state is not repainted.
BOOL CGridCtrl::SetCheck(int row, int col, BOOL checked)
{
    CGridCellBase* cell = GetCell(row, col);
    if (cell == nullptr)
        return FALSE;
    const UINT state = checked ? (cell->m_nState | GVIS_CHECKED) : (cell->m_nState & ~GVIS_CHECKED);
    if (state != cell->m_nState) {
        cell->m_nState = state;
        RedrawCell(row, col);
    }
    return TRUE;
}

BOOL CGridCtrl::GetCheck(int row, int col) const
{
    CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr && (cell->m_nState & GVIS_CHECKED) != 0;
}

bool CGridCtrl::IsCheckCell(int row, int col) const
{
    const CGridCellKind* kind = GetCellKind(row, col);
    return kind != nullptr && kind->IsCheck();
}

// Flips the tick on behalf of the user. The tick is changed and repainted first, then the parent
// is told and may refuse with a negative answer. Returns TRUE when the new state stands, FALSE
// when it was refused or the cell is no editable check cell.
BOOL CGridCtrl::ToggleCheck(int row, int col, UINT key)
{
    if (!IsCheckCell(row, col) || !IsCellEditable(row, col) || m_hWnd == nullptr)
        return FALSE;
    constexpr UINT kToggled = GVIS_CHECKED | GVIS_MODIFIED;
    CGridCellBase* cell = GetCell(row, col);
    const UINT before = cell->m_nState;
    // The exclusive or turns the tick over and leaves the other bits alone; the modified bit is
    // set in either direction, so ticking and unticking again still counts as a change.
    cell->m_nState = (before ^ GVIS_CHECKED) | GVIS_MODIFIED;
    RedrawCell(row, col);
    GV_DISPINFO info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = GVN_ENDLABELEDIT;
    info.item.row = row;
    info.item.col = col;
    info.item.mask = GVIF_STATE | GVIF_TEXT | GVIF_PARAM;
    info.item.nState = cell->m_nState;
    info.item.strText = cell->m_strText;
    info.item.lParam = static_cast<LPARAM>(key);
    // Set before the parent is called, so that its handler already finds the key of this edit.
    m_nLastEditKey = key;
    LRESULT answer = 0;
    if (HWND parent = ::GetParent(m_hWnd))
        answer = ::SendMessage(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    if (answer >= 0)
        return TRUE;
    // The parent may have rebuilt its rows meanwhile: look the cell up again.
    if (CGridCellBase* again = GetCell(row, col)) {
        // Only the two bits touched above go back to their earlier values. Whatever else the
        // parent changed in the state during the notification is kept.
        again->m_nState = (again->m_nState & ~kToggled) | (before & kToggled);
        RedrawCell(row, col);
    }
    return FALSE;
}

// Three conditions must hold: the grid is editable, the cell lies in the scrolled area, and its
// state lacks GVIS_READONLY. In virtual mode the last one asks the owner.
BOOL CGridCtrl::IsCellEditable(int row, int col) const
{
    if (!m_bEditable || !IsValid(row, col) || IsCellFixed(row, col))
        return FALSE;
    return (GetItemState(row, col) & GVIS_READONLY) == 0;
}

// Looks at the range and at the bits kept by the grid. In virtual mode the owner is not asked, so
// a selected bit that its callback adds does not count here.
BOOL CGridCtrl::IsCellSelected(int row, int col) const
{
    if (m_selection.InRange(row, col))
        return TRUE;
    if (!IsValid(row, col))
        return FALSE;
    if (m_bVirtualMode) {
        auto it = m_virtualStates.find(CellKey(row, col));
        return it != m_virtualStates.end() && (it->second & GVIS_SELECTED);
    }
    return (m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)].m_nState & GVIS_SELECTED) != 0;
}

// The grid stores the pointer without taking ownership, so the list must live as long as the grid
// uses it. The earlier list is handed back to the caller.
CImageList* CGridCtrl::SetImageList(CImageList* list)
{
    CImageList* previous = m_pImageList;
    m_pImageList = list;
    return previous;
}

// ---- sizes ----------------------------------------------------------------------------------

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= GetColumnCount() || width < 0)
        return FALSE;
    m_colWidths[static_cast<size_t>(col)] = width;
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const
{
    if (col < 0 || col >= GetColumnCount())
        return 0;
    return m_colWidths[static_cast<size_t>(col)];
}

// A height is stored in coded form: 0 means the default, -1 a hidden row, any other value the
// height in pixels. GetRowHeight decodes it.
BOOL CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= m_nRows || height < 0)
        return FALSE;
    // A height equal to the present default is stored as 0, so such a row follows later changes of
    // the default.
    m_rowHeights[static_cast<size_t>(row)] = height == m_nDefRowHeight ? 0 : height;
    if (height == 0)
        m_rowHeights[static_cast<size_t>(row)] = -1; // a hidden row
    ResetScrollBars();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int row) const
{
    if (row < 0 || row >= m_nRows)
        return 0;
    int h = m_rowHeights[static_cast<size_t>(row)];
    return h == 0 ? m_nDefRowHeight : (h < 0 ? 0 : h);
}

// Changes the height of the rows that have none of their own. A value of zero or less is ignored.
void CGridCtrl::SetDefCellHeight(int height)
{
    if (height > 0)
        m_nDefRowHeight = height;
    ClampTopRow();
    ResetScrollBars();
}

// The first font found is used: the grid's own, its parent's, then the system's default. Measuring
// and painting both go through here, so that measured widths fit the painted text.
CFont* CGridCtrl::GridFont() const
{
    CFont* font = m_hWnd ? GetFont() : nullptr;
    if (font == nullptr && m_hWnd && GetParent())
        font = GetParent()->GetFont();
    if (font == nullptr)
        font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    return font;
}

// Sets the column to the width its widest cell needs. It needs a window for the device context and
// leaves scroll bars and repainting to the caller, so that AutoSizeColumns can do both once for
// all columns.
BOOL CGridCtrl::AutoSizeColumn(int col)
{
    if (col < 0 || col >= GetColumnCount() || m_hWnd == nullptr)
        return FALSE;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GridFont());
    int width = 0;
    auto measure = [&](int row) {
        GV_ITEM item;
        FetchCell(row, col, item);
        // Margins on both sides plus 4 pixels of slack: a text 50 wide with a margin of 3 needs 50
        // + 6 + 4 = 60. An image adds its own width and one more margin, just as DrawCell places
        // it.
        int w = dc.GetTextExtent(item.strText).cx + 2 * static_cast<int>(item.nMargin) + 4;
        if (item.iImage >= 0 && m_pImageList != nullptr) {
            IMAGEINFO info {};
            if (m_pImageList->GetImageInfo(item.iImage, &info))
                w += info.rcImage.right - info.rcImage.left + static_cast<int>(item.nMargin);
        }
        if (const CGridCellKind* kind = GetCellKind(row, col))
            w += kind->MarkWidth();
        // Room for the sort arrow is reserved even before the column is sorted, so the heading is
        // not cut off when the arrow appears. With rows 20 high that is 14 pixels, as much as
        // DrawCell then takes from the text.
        if (row < m_nFixedRows
            && (m_bHeaderSort || (item.nState & (GVIS_SORTASCENDING | GVIS_SORTDESCENDING))))
            w += m_nDefRowHeight / 2 + 4;
        width = std::max(width, w);
    };
    for (int r = 0; r < m_nFixedRows; ++r)
        measure(r);
    if (m_bVirtualMode) {
        // Only the rows on screen: the owner's data is not read in full.
        int last = FirstNonFixedRowOnScreenBottom();
        for (int r = m_nFixedRows + m_nTopRow; r <= last && r < m_nRows; ++r)
            measure(r);
    } else {
        for (int r = m_nFixedRows; r < m_nRows; ++r)
            measure(r);
    }
    dc.SelectObject(old);
    // An empty column keeps at least 8 pixels, so that its edge can still be caught with the
    // mouse.
    m_colWidths[static_cast<size_t>(col)] = std::max(width, 8);
    return TRUE;
}

void CGridCtrl::AutoSizeColumns()
{
    for (int c = 0; c < GetColumnCount(); ++c)
        AutoSizeColumn(c);
    ResetScrollBars();
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
}

// Measures one sample text and makes its height plus 6 the default. Rows that were given their own
// height, and hidden rows, stay as they are.
void CGridCtrl::AutoSizeRows()
{
    if (m_hWnd == nullptr)
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GridFont());
    int h = dc.GetTextExtent(CString("Xg")).cy + 6;
    dc.SelectObject(old);
    m_nDefRowHeight = std::max(h, 8);
    ClampTopRow();
    ResetScrollBars();
}

// Rows come first: the width reserved for a sort arrow and, in virtual mode, the rows that count
// as on screen both depend on the row height.
void CGridCtrl::AutoSize()
{
    AutoSizeRows();
    AutoSizeColumns();
}

// Shares the unused width of the window among the columns, or among the scrolled ones only.
// Columns are never narrowed: when they already fill the window nothing happens.
void CGridCtrl::ExpandColumnsToFit(BOOL expandFixed)
{
    if (m_hWnd == nullptr || GetColumnCount() == 0)
        return;
    CRect client;
    GetClientRect(&client);
    int first = expandFixed ? 0 : m_nFixedCols;
    int count = GetColumnCount() - first;
    if (count <= 0)
        return;
    int extra = client.Width() - static_cast<int>(GetVirtualWidth());
    if (extra <= 0)
        return;
    // The division's remainder goes to the last column, so the total fits exactly: 10 spare pixels
    // over 3 columns give 3, 3 and 4.
    int each = extra / count;
    int rest = extra - each * count;
    for (int c = first; c < GetColumnCount(); ++c)
        m_colWidths[static_cast<size_t>(c)] += each + (c == GetColumnCount() - 1 ? rest : 0);
    ResetScrollBars();
    if (m_bAllowDraw)
        Invalidate();
}

long CGridCtrl::GetVirtualWidth() const
{
    long w = 0;
    for (int cw : m_colWidths)
        w += cw;
    return w;
}

int CGridCtrl::FixedRowsHeight() const
{
    int h = 0;
    for (int r = 0; r < m_nFixedRows; ++r)
        h += GetRowHeight(r);
    return h;
}

int CGridCtrl::FixedColsWidth() const
{
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c)
        w += GetColumnWidth(c);
    return w;
}

// The height left below the heading rows, and 0 when they fill the window or there is none. The
// scrolling code calls this the page.
int CGridCtrl::ClientHeightForRows() const
{
    if (m_hWnd == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    return std::max(0, client.Height() - FixedRowsHeight());
}

int CGridCtrl::ClientWidthForCols() const
{
    if (m_hWnd == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    return std::max(0, client.Width() - FixedColsWidth());
}

// The last row (grid index) at least partly on screen.
int CGridCtrl::FirstNonFixedRowOnScreenBottom() const
{
    // Adds heights from the top row until the page is full: with rows 30 high and a page of 100
    // the fourth row reaches 120 and is the answer, though it is cut off. If the rows run out
    // first, it is the last row.
    int avail = ClientHeightForRows();
    int y = 0;
    int r = m_nFixedRows + m_nTopRow;
    for (; r < m_nRows; ++r) {
        y += GetRowHeight(r);
        if (y >= avail)
            break;
    }
    return std::min(r, m_nRows - 1);
}

// Counts just the rows that fit in full: rows 30 high in a page of 100 give 3. The result can be 0
// for a tiny window, so callers that step by a page raise it to at least 1.
int CGridCtrl::GetVisibleNonFixedRowCount() const
{
    int avail = ClientHeightForRows();
    int y = 0;
    int count = 0;
    for (int r = m_nFixedRows + m_nTopRow; r < m_nRows; ++r) {
        y += GetRowHeight(r);
        if (y > avail)
            break;
        ++count;
    }
    return count;
}

// Keeps m_nTopRow, which counts from the first scrolled row, within the range where the page stays
// filled. It must run after any change to the number or height of rows or to the window's size.
void CGridCtrl::ClampTopRow()
{
    int nonFixed = m_nRows - m_nFixedRows;
    if (nonFixed <= 0 || m_nTopRow < 0) {
        m_nTopRow = 0;
        return;
    }
    // Without a window there is no page height to reckon with; the top row is merely kept on an
    // existing row until the window comes.
    if (m_hWnd == nullptr) {
        m_nTopRow = std::min(m_nTopRow, nonFixed - 1);
        return;
    }
    // The highest top row that still fills the page from the bottom.
    int avail = ClientHeightForRows();
    // Adds heights upward from the last row. With ten scrolled rows of 20 and a page of 100, five
    // rows fit and the sixth brings the sum to 120, so the highest top row is 5 and rows 5 to 9
    // fill the page.
    int y = 0;
    int top = m_nRows - 1;
    for (; top >= m_nFixedRows; --top) {
        y += GetRowHeight(top);
        if (y > avail)
            break;
    }
    int maxTop = std::max(0, top + 1 - m_nFixedRows);
    if (y <= avail)
        maxTop = 0;
    m_nTopRow = std::min(m_nTopRow, maxTop);
}

// Gives the cell's place in client coordinates at the present scroll position. A cell scrolled out
// of view gets a rectangle too, outside the visible area or beneath the fixed cells; IsCellVisible
// tells the two cases apart.
BOOL CGridCtrl::GetCellRect(int row, int col, LPRECT rect) const
{
    if (rect == nullptr || !IsValid(row, col))
        return FALSE;
    int y = 0;
    if (row < m_nFixedRows) {
        for (int r = 0; r < row; ++r)
            y += GetRowHeight(r);
    } else {
        y = FixedRowsHeight();
        // Scrolled rows are placed relative to the first one on screen. A row above it has the
        // heights between them subtracted, so its top lies higher than the bottom of the heading.
        int first = m_nFixedRows + m_nTopRow;
        if (row >= first)
            for (int r = first; r < row; ++r)
                y += GetRowHeight(r);
        else
            for (int r = row; r < first; ++r)
                y -= GetRowHeight(r);
    }
    int x = 0;
    if (col < m_nFixedCols) {
        for (int c = 0; c < col; ++c)
            x += GetColumnWidth(c);
    } else {
        // Fixed columns ignore the horizontal scroll position, the others are shifted left by it.
        x = FixedColsWidth() - m_nLeftPixels;
        for (int c = m_nFixedCols; c < col; ++c)
            x += GetColumnWidth(c);
    }
    rect->left = x;
    rect->top = y;
    rect->right = x + GetColumnWidth(col);
    rect->bottom = y + GetRowHeight(row);
    return TRUE;
}

// Finds the cell under a point in client coordinates, or an invalid cell when the point lies past
// the last row or column. A boundary belongs to the following cell: with rows 20 high, y = 19 is
// the first row and y = 20 the second.
CCellID CGridCtrl::GetCellFromPt(CPoint point) const
{
    CCellID cell;
    if (point.x < 0 || point.y < 0)
        return cell;
    int y = 0;
    // The fixed rows are tried first, since they are painted over the scrolled ones. A hidden row
    // adds no height and so is never hit.
    for (int r = 0; r < m_nFixedRows; ++r) {
        y += GetRowHeight(r);
        if (point.y < y) {
            cell.row = r;
            break;
        }
    }
    if (cell.row < 0) {
        int avail = FixedRowsHeight() + ClientHeightForRows();
        for (int r = m_nFixedRows + m_nTopRow; r < m_nRows && y < avail; ++r) {
            y += GetRowHeight(r);
            if (point.y < y) {
                cell.row = r;
                break;
            }
        }
    }
    int x = 0;
    for (int c = 0; c < m_nFixedCols; ++c) {
        x += GetColumnWidth(c);
        if (point.x < x) {
            cell.col = c;
            break;
        }
    }
    if (cell.col < 0) {
        // Scrolled columns start to the left of the fixed edge by the amount scrolled. A column
        // lying wholly beneath the fixed ones cannot match, because the point is already known to
        // be to the right of them.
        x = FixedColsWidth() - m_nLeftPixels;
        for (int c = m_nFixedCols; c < GetColumnCount(); ++c) {
            x += GetColumnWidth(c);
            if (point.x < x) {
                cell.col = c;
                break;
            }
        }
    }
    if (cell.row < 0 || cell.col < 0)
        return CCellID();
    return cell;
}

// ---- switches -------------------------------------------------------------------------------

void CGridCtrl::SetGridLines(int lines)
{
    m_nGridLines = lines;
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
}

// A range that exists when the mode is switched on is widened to whole rows, as later clicks would
// select it.
void CGridCtrl::SetListMode(BOOL listMode)
{
    m_bListMode = listMode;
    if (listMode && m_selection.IsValid()) {
        m_selection.m_nMinCol = m_nFixedCols;
        m_selection.m_nMaxCol = GetColumnCount() - 1;
    }
}

// The selection is cleared before the switch changes, so that none is left on screen once clicks
// can no longer alter it.
void CGridCtrl::EnableSelection(BOOL enable)
{
    ResetSelectedRange();
    m_bEnableSelection = enable;
}

// Switching either way loses the cells: going virtual frees them, coming back makes empty ones for
// the present rows and columns. Setting the mode it already has changes nothing.
void CGridCtrl::SetVirtualMode(BOOL virtualMode)
{
    if (virtualMode == m_bVirtualMode)
        return;
    m_bVirtualMode = virtualMode;
    m_virtualStates.clear();
    m_selection = CCellRange();
    if (virtualMode) {
        m_cells.clear();
        m_cells.shrink_to_fit();
    } else {
        m_cells.assign(static_cast<size_t>(m_nRows), std::vector<CGridCell>(m_colWidths.size()));
    }
}

// While a callback is set, FetchCell calls it instead of sending a notification to the parent;
// null goes back to the notification.
void CGridCtrl::SetCallbackFunc(GRIDCALLBACK callback, LPARAM lParam)
{
    m_pfnCallback = callback;
    m_lParamCallback = lParam;
}

// ---- focus and selection --------------------------------------------------------------------

CCellID CGridCtrl::SetFocusCell(CCellID cell)
{
    // Moves the focus and repaints the old and the new cell. It neither scrolls nor selects nor
    // tells the parent; MoveFocus does all of that. An invalid cell takes the focus away. The
    // earlier focus cell is returned.
    CCellID previous = m_idCurrentCell;
    if (!IsValid(cell))
        cell = CCellID();
    m_idCurrentCell = cell;
    if (previous.IsValid())
        RedrawCell(previous.row, previous.col);
    if (cell.IsValid())
        RedrawCell(cell.row, cell.col);
    return previous;
}

// Returns the smallest rectangle around everything selected, both the range and the cells marked
// one by one. Marked cells (2,1) and (5,3) give rows 2 to 5 and columns 1 to 3, so cells in it
// need not be selected themselves; ask IsCellSelected.
CCellRange CGridCtrl::GetSelectedCellRange() const
{
    CCellRange range = m_selection;
    auto add = [&](int r, int c) {
        if (!range.IsValid()) {
            range = CCellRange(r, c, r, c);
            return;
        }
        range.m_nMinRow = std::min(range.m_nMinRow, r);
        range.m_nMaxRow = std::max(range.m_nMaxRow, r);
        range.m_nMinCol = std::min(range.m_nMinCol, c);
        range.m_nMaxCol = std::max(range.m_nMaxCol, c);
    };
    if (m_bVirtualMode) {
        for (const auto& [key, state] : m_virtualStates)
            if (state & GVIS_SELECTED)
                add(static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFF));
    } else {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                if (m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)].m_nState & GVIS_SELECTED)
                    add(r, c);
    }
    return range;
}

// Replaces the whole selection, including cells marked one by one. A range that is invalid or
// reaches outside the grid leaves nothing selected.
void CGridCtrl::SetSelectedRange(const CCellRange& range, BOOL forceRepaint)
{
    ResetSelectedRange();
    if (range.IsValid() && IsValid(range.m_nMinRow, range.m_nMinCol)
        && IsValid(range.m_nMaxRow, range.m_nMaxCol))
        m_selection = range;
    if (m_hWnd && (forceRepaint || m_bAllowDraw))
        Invalidate();
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint)
{
    SetSelectedRange(CCellRange(minRow, minCol, maxRow, maxCol), forceRepaint);
}

// Selects a whole row from code, fixed columns included, and scrolls it into view. A row outside
// the grid clears focus and selection. The parent gets no notification.
void CGridCtrl::HighlightRow(int row, int focusColumn, BOOL forceRepaint)
{
    const int last = GetColumnCount() - 1;
    if (row < 0 || row >= m_nRows || last < 0) {
        SetFocusCell(CCellID());
        ResetSelectedRange();
        return;
    }
    const CCellID focus(row, std::clamp(focusColumn, 0, last));
    SetFocusCell(focus);
    // The anchor is set too, so that a later Shift-click or Shift-arrow extends from this row.
    m_idSelectAnchor = focus;
    SetSelectedRange(row, 0, row, last, forceRepaint);
    EnsureVisible(focus);
}

// Clears both forms of selection: the range and the selected bit of each cell. The anchor stays
// where it is.
void CGridCtrl::ResetSelectedRange()
{
    m_selection = CCellRange();
    if (m_bVirtualMode) {
        for (auto it = m_virtualStates.begin(); it != m_virtualStates.end();) {
            // In virtual mode a state left at zero is removed from the map, in keeping with
            // SetItemState.
            it->second &= ~GVIS_SELECTED;
            it = it->second == 0 ? m_virtualStates.erase(it) : std::next(it);
        }
    } else {
        for (auto& row : m_cells)
            for (auto& cell : row)
                cell.m_nState &= ~GVIS_SELECTED;
    }
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
}

// Counts cells, not rows. The range counts by its area, rows 2 to 4 by columns 0 to 1 being 6, and
// a marked cell is added only if it lies outside the range, so none counts twice.
int CGridCtrl::GetSelectedCount() const
{
    int count = 0;
    if (m_selection.IsValid())
        count = (m_selection.m_nMaxRow - m_selection.m_nMinRow + 1)
            * (m_selection.m_nMaxCol - m_selection.m_nMinCol + 1);
    if (m_bVirtualMode) {
        for (const auto& [key, state] : m_virtualStates)
            if ((state & GVIS_SELECTED)
                && !m_selection.InRange(static_cast<int>(key >> 32), static_cast<int>(key & 0xFFFFFFFF)))
                ++count;
    } else {
        for (int r = 0; r < m_nRows; ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                if ((m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)].m_nState & GVIS_SELECTED)
                    && !m_selection.InRange(r, c))
                    ++count;
    }
    return count;
}

// TRUE only if the cell is on screen in full; a row cut off at the bottom or a column partly
// beneath the fixed ones does not count.
BOOL CGridCtrl::IsCellVisible(int row, int col) const
{
    CRect rect;
    if (!GetCellRect(row, col, &rect) || m_hWnd == nullptr)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    if (row >= m_nFixedRows && (rect.top < FixedRowsHeight() || rect.bottom > client.bottom))
        return FALSE;
    if (col >= m_nFixedCols && (rect.left < FixedColsWidth() || rect.right > client.right))
        return FALSE;
    return TRUE;
}

// Scrolls by as little as possible, and not at all when the cell is already in view. Fixed rows
// and columns do not scroll, so each direction is skipped for them.
void CGridCtrl::EnsureVisible(CCellID cell)
{
    if (!IsValid(cell))
        return;
    int oldTop = m_nTopRow;
    int oldLeft = m_nLeftPixels;
    if (cell.row >= m_nFixedRows) {
        int index = cell.row - m_nFixedRows;
        if (index < m_nTopRow) {
            m_nTopRow = index;
        } else if (m_hWnd != nullptr) {
            // Scroll down just far enough that the row's bottom is on screen.
            int avail = ClientHeightForRows();
            int y = 0;
            int top = cell.row;
            for (; top >= m_nFixedRows; --top) {
                y += GetRowHeight(top);
                if (y > avail)
                    break;
            }
            // The lowest top row that still shows the cell in full: for row 7 with rows 20 high, a
            // page of 100 and no heading, rows 3 to 7 just fit, so the top becomes at least 3.
            int lowestTop = std::max(0, top + 1 - m_nFixedRows);
            // A row taller than the page would push the top row past itself; it is put at the top
            // instead.
            if (lowestTop > cell.row - m_nFixedRows)
                lowestTop = cell.row - m_nFixedRows;
            if (m_nTopRow < lowestTop)
                m_nTopRow = lowestTop;
        }
    }
    if (cell.col >= m_nFixedCols && m_hWnd != nullptr) {
        int x = 0;
        for (int c = m_nFixedCols; c < cell.col; ++c)
            x += GetColumnWidth(c);
        int w = GetColumnWidth(cell.col);
        int avail = ClientWidthForCols();
        // To the right it scrolls until the column's right edge shows: column at 300, 50 wide, in
        // a page of 200 gives 150. A column wider than the page is aligned at its left edge, so
        // its start can be read.
        if (x < m_nLeftPixels)
            m_nLeftPixels = x;
        else if (x + w > m_nLeftPixels + avail)
            m_nLeftPixels = std::min(x, x + w - avail);
    }
    if (oldTop != m_nTopRow || oldLeft != m_nLeftPixels) {
        ResetScrollBars();
        if (m_hWnd && m_bAllowDraw)
            Invalidate();
    }
}

// Selects the rectangle between the anchor and the given cell, whatever their order: anchor (3,2)
// and cell (5,1) give rows 3 to 5, columns 1 to 2. Used for the keyboard and for dragging as well
// as for clicks.
void CGridCtrl::SelectFromClick(const CCellID& cell, BOOL extend)
{
    if (!m_bEnableSelection || !IsValid(cell))
        return;
    // Without extending, the clicked cell becomes the new anchor. Single-row selection moves the
    // anchor with each click, since there is nothing to extend.
    if (!extend || m_bSingleRowSelection || !m_idSelectAnchor.IsValid())
        m_idSelectAnchor = cell;
    CCellRange range(std::min(m_idSelectAnchor.row, cell.row), std::min(m_idSelectAnchor.col, cell.col),
        std::max(m_idSelectAnchor.row, cell.row), std::max(m_idSelectAnchor.col, cell.col));
    if (m_bSingleRowSelection)
        range.m_nMinRow = range.m_nMaxRow = cell.row;
    if (m_bSingleColSelection)
        range.m_nMinCol = range.m_nMaxCol = cell.col;
    if (m_bListMode) {
        range.m_nMinCol = m_nFixedCols;
        range.m_nMaxCol = GetColumnCount() - 1;
    }
    // The anchor can stand in a heading row or fixed column, as HighlightRow may leave it, so
    // heading rows are cut from the range.
    range.m_nMinRow = std::max(range.m_nMinRow, m_nFixedRows);
    range.m_nMinCol = std::max(range.m_nMinCol, m_bListMode ? m_nFixedCols : 0);
    SetSelectedRange(range);
}

// The one path for keyboard movement: focus, selection, scrolling, then GVN_SELCHANGED. Callers
// may pass a row or column beyond the edge, which is brought back to the nearest scrolled cell;
// the notification goes out even if the cell has not changed.
void CGridCtrl::MoveFocus(int row, int col, BOOL extend)
{
    if (m_nRows <= m_nFixedRows || GetColumnCount() <= m_nFixedCols)
        return;
    row = std::clamp(row, m_nFixedRows, m_nRows - 1);
    col = std::clamp(col, m_nFixedCols, GetColumnCount() - 1);
    CCellID cell(row, col);
    SetFocusCell(cell);
    SelectFromClick(cell, extend);
    EnsureVisible(cell);
    SendNotify(GVN_SELCHANGED, row, col);
}

// Searches to the right in the same row, then through the rows below from their first scrolled
// column. It does not wrap round to the top; an invalid cell means that none follows.
CCellID CGridCtrl::NextEditableCell(int row, int col) const
{
    const int columns = GetColumnCount();
    for (int r = row, c = col + 1; r < m_nRows; ++r, c = m_nFixedCols)
        for (; c < columns; ++c)
            if (IsCellEditable(r, c))
                return CCellID(r, c);
    return CCellID();
}

// ---- sorting --------------------------------------------------------------------------------

namespace {

// Shared by all grids and used when a grid has no comparison function of its own.
PFNLVCOMPARE& DefaultCompare()
{
    static PFNLVCOMPARE compare = nullptr;
    return compare;
}

} // namespace

// The two values are pointers to cells, not the cells' item data. Texts are compared byte by byte,
// so capitals come before small letters and "10" before "9".
int CALLBACK CGridCtrl::pfnCellTextCompare(LPARAM cell1, LPARAM cell2, LPARAM)
{
    auto* a = reinterpret_cast<const CGridCellBase*>(cell1);
    auto* b = reinterpret_cast<const CGridCellBase*>(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    return std::strcmp(a->GetText(), b->GetText());
}

// Compares by the number at the start of the text, so "9" comes before "10". A text that does not
// start with a number counts as 0.
int CALLBACK CGridCtrl::pfnCellNumericCompare(LPARAM cell1, LPARAM cell2, LPARAM)
{
    auto* a = reinterpret_cast<const CGridCellBase*>(cell1);
    auto* b = reinterpret_cast<const CGridCellBase*>(cell2);
    if (a == nullptr || b == nullptr)
        return 0;
    double x = std::atof(a->GetText());
    double y = std::atof(b->GetText());
    return x < y ? -1 : (x > y ? 1 : 0);
}

void CGridCtrl::SetDefaultCompareFunction(PFNLVCOMPARE compare)
{
    DefaultCompare() = compare;
}

namespace {

// The sort moves these small pairs instead of whole rows; SortItems moves each row once when the
// order is settled.
struct SortEntry {
    int index; // into the sort's keys or copied cells
    int row;
};

// Insertion sort of short runs, then a bottom-up merge sort. Each
// comparison only picks which row goes first, and every loop is bounded by
// its run, so a comparator that is not a consistent ordering still ends
// after n log n steps with every row placed once (and equal rows keep
// their order).
template <class InOrder> void MergeSortRows(std::vector<SortEntry>& order, InOrder in_order)
{
    // in_order(a, b) must be true when a may stay before b, equal entries included; that is what
    // keeps equal rows in their order.
    const int count = static_cast<int>(order.size());
    std::vector<SortEntry> buffer(order.size());
    constexpr int kRun = 8;
    // Each run of 8 is sorted in place: for 20 rows the runs are 0 to 7, 8 to 15 and 16 to 19.
    for (int lo = 0; lo < count; lo += kRun) {
        int hi = std::min(lo + kRun, count);
        for (int i = lo + 1; i < hi; ++i) {
            SortEntry e = order[static_cast<size_t>(i)];
            int j = i;
            while (j > lo && !in_order(order[static_cast<size_t>(j - 1)], e)) {
                order[static_cast<size_t>(j)] = order[static_cast<size_t>(j - 1)];
                --j;
            }
            order[static_cast<size_t>(j)] = e;
        }
    }
    // Merges neighbouring runs, doubling their length each time. With 20 rows the first pass makes
    // runs of 16 and 4, the second one run of 20. The cut to count lets the last run be short or
    // its partner be missing.
    for (int width = kRun; width < count; width *= 2) {
        for (int lo = 0; lo < count; lo += 2 * width) {
            int mid = std::min(lo + width, count);
            int hi = std::min(lo + 2 * width, count);
            int i = lo, j = mid, k = lo;
            // On a tie the left entry is taken, the one that stood earlier.
            while (i < mid && j < hi)
                buffer[static_cast<size_t>(k++)] = in_order(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)])
                    ? order[static_cast<size_t>(i++)]
                    : order[static_cast<size_t>(j++)];
            while (i < mid)
                buffer[static_cast<size_t>(k++)] = order[static_cast<size_t>(i++)];
            while (j < hi)
                buffer[static_cast<size_t>(k++)] = order[static_cast<size_t>(j++)];
        }
        // The merged rows are in buffer, so the two change roles: the next pass reads them from
        // order, and after the last pass order holds the result.
        order.swap(buffer);
    }
}

} // namespace

// Sorts the scrolled rows by one column; the heading rows stay in place. The comparison receives
// pointers to two cells of that column, and data as its third argument. Virtual grids are refused,
// as their rows belong to the owner.
BOOL CGridCtrl::SortItems(PFNLVCOMPARE compare, int col, BOOL ascending, LPARAM data)
{
    if (compare == nullptr || col < 0 || col >= GetColumnCount() || m_bVirtualMode)
        return FALSE;
    // An open editor ends first, since it would report to the row number it was opened on and the
    // text would land in another entry.
    if (m_pEditWnd != nullptr)
        EndEditing();
    m_nSortColumn = col;
    m_bAscending = ascending;
    int first = m_nFixedRows;
    int count = m_nRows - first;
    if (count > 1) {
        std::vector<SortEntry> order(static_cast<size_t>(count));
        // index counts from 0 within the sorted rows, row is the place in the grid: with 1 fixed
        // row the first entry is { 0, 1 }.
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = { i, first + i };
        GridMakeSortKey make = nullptr;
        GridCompareSortKeys compareKeys = nullptr;
        // For a comparison with a matching key form, the keys are compared instead of the cells,
        // so the text need not be read again at each comparison.
        if (FindGridSortKeys(compare, make, compareKeys)) {
            // Each row's key made once, laid side by side in row order.
            std::vector<GridSortKey> keys(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                make(&m_cells[static_cast<size_t>(first + i)][static_cast<size_t>(col)], keys[static_cast<size_t>(i)]);
            MergeSortRows(order, [&](const SortEntry& a, const SortEntry& b) {
                int c = compareKeys(keys[static_cast<size_t>(a.index)], keys[static_cast<size_t>(b.index)], data);
                // Descending order turns the test round instead of reversing the result, so equal
                // rows keep their order in both directions.
                return ascending ? c <= 0 : c >= 0;
            });
        } else {
            // The sort column's cells copied side by side in row order: the
            // comparisons then read memory in the order the rows stand, not
            // wherever earlier sorts left the rows.
            std::vector<CGridCell> column;
            column.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                column.push_back(m_cells[static_cast<size_t>(first + i)][static_cast<size_t>(col)]);
            MergeSortRows(order, [&](const SortEntry& a, const SortEntry& b) {
                int c = compare(reinterpret_cast<LPARAM>(&column[static_cast<size_t>(a.index)]),
                    reinterpret_cast<LPARAM>(&column[static_cast<size_t>(b.index)]), data);
                return ascending ? c <= 0 : c >= 0;
            });
        }
        // The highlight goes with its entry: a crew that sorts the list
        // keeps the entry it chose, and Enter or OK takes that one, not
        // whichever entry the sort moved into its row. A selection of more
        // than one row is held in the cells, which travel with their rows.
        if (m_selection.IsValid() && m_selection.m_nMinRow != m_selection.m_nMaxRow) {
            const CCellRange held = m_selection;
            m_selection = CCellRange();
            for (int r = held.m_nMinRow; r <= held.m_nMaxRow; ++r)
                for (int c = held.m_nMinCol; c <= held.m_nMaxCol; ++c)
                    m_cells[static_cast<size_t>(r)][static_cast<size_t>(c)].m_nState |= GVIS_SELECTED;
        }
        // Maps each old row to its new one. Fixed rows map to themselves, so a focus or an anchor
        // in the heading stays there.
        std::vector<int> newRow(static_cast<size_t>(m_nRows));
        for (int r = 0; r < m_nRows; ++r)
            newRow[static_cast<size_t>(r)] = r;
        std::vector<std::vector<CGridCell>> rows(static_cast<size_t>(count));
        std::vector<int> heights(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // If the third row of the grid (index 2) sorts first below one fixed row, newRow[2]
            // becomes 1. The rows are moved out to a second vector, because writing them straight
            // back would overwrite rows not yet read.
            const auto row = static_cast<size_t>(order[static_cast<size_t>(i)].row);
            newRow[row] = first + i;
            rows[static_cast<size_t>(i)] = std::move(m_cells[row]);
            // A row's own height, or its being hidden, travels with the row.
            heights[static_cast<size_t>(i)] = m_rowHeights[row];
        }
        for (int i = 0; i < count; ++i) {
            m_cells[static_cast<size_t>(first + i)] = std::move(rows[static_cast<size_t>(i)]);
            m_rowHeights[static_cast<size_t>(first + i)] = heights[static_cast<size_t>(i)];
        }
        auto follow = [&](int& row) {
            if (row >= 0 && row < m_nRows)
                row = newRow[static_cast<size_t>(row)];
        };
        follow(m_idCurrentCell.row);
        follow(m_idSelectAnchor.row);
        // Only a selection of one row can still be a range here; it follows its entry as the focus
        // does and keeps its columns.
        if (m_selection.IsValid()) {
            follow(m_selection.m_nMinRow);
            m_selection.m_nMaxRow = m_selection.m_nMinRow;
        }
    }
    if (m_hWnd && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// Chooses the comparison in this order: the grid's own, the shared default, then comparison by
// text.
BOOL CGridCtrl::SortItems(int col, BOOL ascending, LPARAM data)
{
    PFNLVCOMPARE compare = m_pfnCompare ? m_pfnCompare : DefaultCompare();
    return SortItems(compare ? compare : &pfnCellTextCompare, col, ascending, data);
}

BOOL CGridCtrl::SortTextItems(int col, BOOL ascending, LPARAM data)
{
    return SortItems(&pfnCellTextCompare, col, ascending, data);
}

// ---- editing --------------------------------------------------------------------------------

void CGridCtrl::SetDefaultEditorFactory(EditorFactory factory)
{
    DefaultEditorFactory() = std::move(factory);
}

// Opens an editor over a cell and passes on the key that started it, so that a typed letter is not
// lost. Returns TRUE when an editor is open or a tick was flipped, FALSE when the cell cannot be
// edited or no editor came about.
BOOL CGridCtrl::EditCell(int row, int col, UINT firstKey)
{
    if (!IsCellEditable(row, col) || m_hWnd == nullptr)
        return FALSE;
    if (m_pEditWnd != nullptr)
        EndEditing();
    // Scrolling comes before GetCellRect, because the editor is placed at the rectangle the cell
    // has on screen now.
    EnsureVisible(row, col);
    SetFocusCell(row, col);
    CRect rect;
    GetCellRect(row, col, &rect);
    UINT format = GetItemFormat(row, col);
    DWORD style = ES_LEFT;
    if (format & DT_RIGHT)
        style = ES_RIGHT;
    else if (format & DT_CENTER)
        style = ES_CENTER;
    // A check cell has no editor: the space bar and a click flip its tick.
    if (IsCheckCell(row, col))
        return (firstKey == VK_SPACE || firstKey == VK_LBUTTON) && ToggleCheck(row, col, firstKey);
    // Noted before the editor is made. The key is reset to 0, so that the key of an earlier edit
    // is not taken for this one's.
    m_idEditCell = CCellID(row, col);
    m_nLastEditKey = 0;
    CString text = GetItemText(row, col);
    EditorFactory& factory = DefaultEditorFactory();
    // A kind's own editor comes first, then the shared factory, then the plain text editor. A kind
    // may return null, as CGridCellCombo does when its window cannot be created.
    if (const CGridCellKind* kind = GetCellKind(row, col))
        m_pEditWnd = kind->CreateEditor(this, rect, style, kInPlaceEditId, row, col, text, firstKey);
    else if (factory)
        m_pEditWnd = factory(this, rect, style, kInPlaceEditId, row, col, text, firstKey);
    else
        m_pEditWnd = new CInPlaceEdit(this, rect, style, kInPlaceEditId, row, col, text, firstKey);
    return m_pEditWnd != nullptr;
}

// Closes an open editor as if the user had left it, so its text is reported and may be stored.
// Called before steps that would move the cells beneath it or change their numbers.
void CGridCtrl::EndEditing()
{
    if (m_pEditWnd == nullptr)
        return;
    // The editor ends when it loses the focus and reports to the grid.
    if (::GetFocus() == m_pEditWnd->GetSafeHwnd())
        SetFocus();
    else if (m_pEditWnd->GetSafeHwnd())
        m_pEditWnd->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    // The report normally clears the pointer already; this covers an editor that had no window
    // left to send one.
    m_pEditWnd = nullptr;
}

// Takes the end-of-edit message from the grid's editor. Other notifications go on to the base
// class.
BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr != nullptr && hdr->code == GVN_ENDLABELEDIT && hdr->hwndFrom != m_hWnd) {
        OnEndInPlaceEdit(reinterpret_cast<GV_DISPINFO*>(lParam), result);
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// Finishes an edit: the parent is asked, the text is stored if allowed, and the focus moves as the
// closing key says. That key arrives in the item's lParam.
void CGridCtrl::OnEndInPlaceEdit(GV_DISPINFO* info, LRESULT* result)
{
    // Cleared before the parent hears of the edit, so that a handler which starts another edit or
    // changes the rows does not try to end this one again.
    m_pEditWnd = nullptr;
    int row = info->item.row;
    int col = info->item.col;
    UINT key = static_cast<UINT>(info->item.lParam);
    m_nLastEditKey = key;
    if (result)
        *result = 0;
    if (!IsValid(row, col))
        return;
    // The parent sees the edit first; a negative answer refuses the text.
    GV_DISPINFO forward = *info;
    forward.hdr.hwndFrom = m_hWnd;
    forward.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    forward.hdr.code = GVN_ENDLABELEDIT;
    LRESULT answer = 0;
    if (HWND parent = ::GetParent(m_hWnd))
        answer = ::SendMessage(parent, WM_NOTIFY, forward.hdr.idFrom, reinterpret_cast<LPARAM>(&forward));
    // An edit ended with Escape is reported as well but never stored. In virtual mode the parent
    // must take the text from the notification.
    if (answer >= 0 && !m_bVirtualMode && key != VK_ESCAPE) {
        // An unchanged text is not written, so just opening and closing an editor does not mark
        // the cell as modified.
        if (GetItemText(row, col) != info->item.strText) {
            SetItemText(row, col, info->item.strText);
            m_cells[static_cast<size_t>(row)][static_cast<size_t>(col)].m_nState |= GVIS_MODIFIED;
        }
    }
    RedrawCell(row, col);
    switch (key) {
    case VK_RETURN:
    {
        // Enter in a cell moves on, as it does from box to box in a form:
        // to the next cell that takes a value, so a table of values is
        // typed down without a tap (a parent's negative answer often only
        // means that it wrote the cell itself). After the last such cell
        // the focus stays.
        const CCellID next = NextEditableCell(row, col);
        if (next.IsValid())
            MoveFocus(next.row, next.col, FALSE);
        break;
    }
    // Tab goes to the next column, read-only or not, and from the last column to the start of the
    // next row. On the last row MoveFocus brings the row back, so the focus goes to that row's
    // first scrolled column.
    case VK_TAB:
        if (col + 1 < GetColumnCount())
            MoveFocus(row, col + 1, FALSE);
        else
            MoveFocus(row + 1, m_nFixedCols, FALSE);
        break;
    // The arrow and page keys need no check at the edges, since MoveFocus limits the target to the
    // scrolled cells.
    case VK_DOWN:
        MoveFocus(row + 1, col, FALSE);
        break;
    case VK_UP:
        MoveFocus(row - 1, col, FALSE);
        break;
    case VK_LEFT:
        MoveFocus(row, col - 1, FALSE);
        break;
    case VK_RIGHT:
        MoveFocus(row, col + 1, FALSE);
        break;
    case VK_NEXT:
        MoveFocus(row + std::max(1, GetVisibleNonFixedRowCount()), col, FALSE);
        break;
    case VK_PRIOR:
        MoveFocus(row - std::max(1, GetVisibleNonFixedRowCount()), col, FALSE);
        break;
    default:
        break;
    }
}

// ---- notifications --------------------------------------------------------------------------

bool CGridCtrl::GetHighlightedEntry(int& row, int& column) const
{
    // The entry is where the focus stands, whatever is selected. With no focus, or one in a
    // heading row, the result is false and the two outputs are left as they were.
    if (!m_idCurrentCell.IsValid() || m_idCurrentCell.row < m_nFixedRows)
        return false;
    row = m_idCurrentCell.row;
    column = m_idCurrentCell.col;
    return true;
}

// Sends a notification about a cell to the parent and returns its answer. Without a window or a
// parent it returns 0. The parent may change the grid before this returns, so cells must be looked
// up again afterwards.
LRESULT CGridCtrl::SendNotify(UINT code, int row, int col)
{
    if (m_hWnd == nullptr)
        return 0;
    HWND parent = ::GetParent(m_hWnd);
    if (parent == nullptr)
        return 0;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = col;
    return ::SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// ---- redraw ---------------------------------------------------------------------------------

void CGridCtrl::SetRedraw(BOOL allow, BOOL resetScrollBars)
{
    // While drawing is off, changes to the grid do not invalidate it, which keeps long fills
    // quick; switching it on repaints everything once.
    m_bAllowDraw = allow;
    if (m_hWnd == nullptr)
        return;
    if (resetScrollBars)
        ResetScrollBars();
    if (allow)
        Invalidate();
}

// Marks the cell's rectangle for the next paint; nothing is drawn at once. FALSE means that there
// is no window, drawing is off or the cell does not exist.
BOOL CGridCtrl::RedrawCell(int row, int col)
{
    if (m_hWnd == nullptr || !m_bAllowDraw)
        return FALSE;
    CRect rect;
    if (!GetCellRect(row, col, &rect))
        return FALSE;
    InvalidateRect(&rect, FALSE);
    return TRUE;
}

BOOL CGridCtrl::RedrawRow(int row)
{
    if (m_hWnd == nullptr || !m_bAllowDraw || row < 0 || row >= m_nRows || GetColumnCount() == 0)
        return FALSE;
    CRect first, client;
    GetCellRect(row, 0, &first);
    GetClientRect(&client);
    CRect rect(client.left, first.top, client.right, first.bottom);
    InvalidateRect(&rect, FALSE);
    return TRUE;
}

BOOL CGridCtrl::RedrawColumn(int col)
{
    if (m_hWnd == nullptr || !m_bAllowDraw || col < 0 || col >= GetColumnCount() || m_nRows == 0)
        return FALSE;
    CRect first, client;
    GetCellRect(0, col, &first);
    GetClientRect(&client);
    CRect rect(first.left, client.top, first.right, client.bottom);
    InvalidateRect(&rect, FALSE);
    return TRUE;
}

void CGridCtrl::Refresh()
{
    if (m_hWnd && m_bAllowDraw) {
        ResetScrollBars();
        Invalidate();
        UpdateWindow();
    }
}

// Brings both scroll positions within bounds and passes them to the scroll bars. The vertical bar
// counts rows, the horizontal one pixels.
void CGridCtrl::ResetScrollBars()
{
    if (m_hWnd == nullptr)
        return;
    // Must come first, as the number of rows that fit, used for the page size below, is counted
    // from the top row.
    ClampTopRow();
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    int nonFixed = std::max(0, m_nRows - m_nFixedRows);
    si.nMin = 0;
    // Windows lets the thumb go up to nMax - nPage + 1. Ten rows with five on screen give 9 - 5 +
    // 1 = 5, the same limit that ClampTopRow sets.
    si.nMax = std::max(0, nonFixed - 1);
    si.nPage = static_cast<UINT>(std::max(1, GetVisibleNonFixedRowCount()));
    si.nPos = m_nTopRow;
    SetScrollInfo(SB_VERT, &si, TRUE);

    long width = GetVirtualWidth() - FixedColsWidth();
    int avail = ClientWidthForCols();
    // Columns 500 wide in a page of 200 can be scrolled by at most 300; when all columns fit, the
    // position returns to 0.
    m_nLeftPixels = std::clamp(m_nLeftPixels, 0, static_cast<int>(std::max(0L, width - avail)));
    SCROLLINFO sh {};
    sh.cbSize = sizeof sh;
    sh.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    sh.nMin = 0;
    sh.nMax = static_cast<int>(std::max(0L, width - 1));
    sh.nPage = static_cast<UINT>(std::max(1, avail));
    sh.nPos = m_nLeftPixels;
    SetScrollInfo(SB_HORZ, &sh, TRUE);
}

// ---- painting -------------------------------------------------------------------------------

void CGridCtrl::OnPaint()
{
    // The CPaintDC is made even when drawing is off: it validates the window, and without it
    // Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (m_bAllowDraw)
        OnDraw(&dc);
}

BOOL CGridCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnDraw fills every pixel
}

// Paints in layers: background, scrolled cells, fixed cells, focus frame. Cells outside the window
// are left out, which matters in virtual mode, where each cell drawn is a request to the owner.
void CGridCtrl::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_crBk);
    CFont* oldFont = dc->SelectObject(GridFont());
    int oldMode = dc->SetBkMode(TRANSPARENT);

    int fixedHeight = FixedRowsHeight();
    int fixedWidth = FixedColsWidth();
    // Visible rows: the fixed ones, then the scrolled ones down to the
    // bottom edge; nothing below is read.
    std::vector<std::pair<int, int>> rows; // (row, top)
    int y = 0;
    for (int r = 0; r < m_nFixedRows && y < client.bottom; ++r) {
        rows.emplace_back(r, y);
        y += GetRowHeight(r);
    }
    y = fixedHeight;
    for (int r = m_nFixedRows + m_nTopRow; r < m_nRows && y < client.bottom; ++r) {
        int h = GetRowHeight(r);
        // Hidden rows are left out but counted in the position, to which they add nothing.
        if (h > 0)
            rows.emplace_back(r, y);
        y += h;
    }
    std::vector<std::pair<int, int>> cols; // (col, left)
    int x = 0;
    for (int c = 0; c < m_nFixedCols; ++c) {
        cols.emplace_back(c, x);
        x += GetColumnWidth(c);
    }
    x = fixedWidth - m_nLeftPixels;
    for (int c = m_nFixedCols; c < GetColumnCount() && x < client.right; ++c) {
        int w = GetColumnWidth(c);
        // A column wholly beneath the fixed ones is skipped; one that is partly covered is drawn
        // in full, and the fixed cells painted afterwards hide the rest.
        if (w > 0 && x + w > fixedWidth)
            cols.emplace_back(c, x);
        x += w;
    }
    // Scrolled cells first, fixed cells over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto [r, top] : rows) {
            for (auto [c, left] : cols) {
                bool fixed = IsCellFixed(r, c);
                if (fixed != (pass == 1))
                    continue;
                CRect rect(left, top, left + GetColumnWidth(c), top + GetRowHeight(r));
                DrawCell(dc, r, c, rect);
            }
        }
    }
    // The focus frame.
    if (m_bFrameFocus && m_idCurrentCell.IsValid() && ::GetFocus() == m_hWnd && !m_bListMode
        && IsCellVisible(m_idCurrentCell.row, m_idCurrentCell.col)) {
        CRect rect;
        GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, &rect);
        // One pixel inside the cell, so that the frame does not cover the grid lines. It is drawn
        // only when the whole cell is in view; in list mode the highlighted row shows the place
        // instead.
        rect.DeflateRect(1, 1);
        dc->DrawFocusRect(&rect);
    }
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

// Paints one cell from back to front: background, edge and lines, image, sort arrow, the kind's
// mark, and the text in what room is left.
void CGridCtrl::DrawCell(CDC* dc, int row, int col, const CRect& rect)
{
    GV_ITEM item;
    FetchCell(row, col, item);
    bool fixed = IsCellFixed(row, col);
    // Fixed cells never show the highlight, even when a range covers them. A selected cell takes
    // the system's colours in place of its own.
    bool selected = !fixed && IsCellSelected(row, col);
    COLORREF bk, fg;
    if (fixed) {
        bk = item.crBkClr == CLR_GRID_DEFAULT ? m_crFixedBk : item.crBkClr;
        fg = item.crFgClr == CLR_GRID_DEFAULT ? m_crFixedText : item.crFgClr;
    } else if (selected) {
        bk = ::GetSysColor(COLOR_HIGHLIGHT);
        fg = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        bk = item.crBkClr == CLR_GRID_DEFAULT ? m_crTextBk : item.crBkClr;
        fg = item.crFgClr == CLR_GRID_DEFAULT ? m_crText : item.crFgClr;
    }
    dc->FillSolidRect(&rect, bk);
    if (fixed) {
        CRect edge = rect;
        dc->Draw3dRect(&edge, ::GetSysColor(COLOR_3DHIGHLIGHT), ::GetSysColor(COLOR_3DSHADOW));
    }
    // A cell's own line colour wins over the grid's lines and the fixed
    // cells' edge.
    const bool ownBottom = item.crBottomLine != CLR_GRID_DEFAULT;
    const bool ownRight = item.crRightLine != CLR_GRID_DEFAULT;
    if ((!fixed && (m_nGridLines & GVL_HORZ)) || ownBottom) {
        CPen pen(PS_SOLID, 1, ownBottom ? item.crBottomLine : m_crGridLine);
        CPen* oldPen = dc->SelectObject(&pen);
        // The line lies on the cell's last pixel row, inside the rectangle, so the cell below does
        // not paint over it.
        dc->MoveTo(rect.left, rect.bottom - 1);
        dc->LineTo(rect.right, rect.bottom - 1);
        dc->SelectObject(oldPen);
    }
    if ((!fixed && (m_nGridLines & GVL_VERT)) || ownRight) {
        CPen pen(PS_SOLID, 1, ownRight ? item.crRightLine : m_crGridLine);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->MoveTo(rect.right - 1, rect.top);
        dc->LineTo(rect.right - 1, rect.bottom);
        dc->SelectObject(oldPen);
    }
    // The room for the text, narrowed by each part drawn before it. A cell from 0 to 100 with a
    // margin of 4 starts with 4 to 96; an image 16 wide moves the left side to 24.
    CRect text = rect;
    int margin = static_cast<int>(item.nMargin);
    text.DeflateRect(margin, 0);
    if (item.iImage >= 0 && m_pImageList != nullptr) {
        IMAGEINFO info {};
        if (m_pImageList->GetImageInfo(item.iImage, &info)) {
            int w = info.rcImage.right - info.rcImage.left;
            int h = info.rcImage.bottom - info.rcImage.top;
            m_pImageList->Draw(
                dc, item.iImage, CPoint(text.left, rect.top + (rect.Height() - h) / 2), ILD_NORMAL);
            text.left += w + margin;
        }
    }
    // A sort arrow on a heading cell: the owner's state bits, or the column
    // the grid itself sorted by header click.
    bool up = (item.nState & GVIS_SORTASCENDING) != 0;
    bool down = (item.nState & GVIS_SORTDESCENDING) != 0;
    // State bits given by the owner take precedence. The grid's own arrow appears in the first
    // heading row only, even when there are several.
    if (!up && !down && row < m_nFixedRows && m_bHeaderSort && col == m_nSortColumn && row == 0) {
        up = m_bAscending != FALSE;
        down = !up;
    }
    if (row < m_nFixedRows && (up || down)) {
        // The arrow grows with the row but stays between 3 and 5: a row 20 high gives 5. It then
        // spans 10 pixels, and with the gaps 14 are taken from the text.
        int size = std::max(3, std::min(rect.Height() / 4, 5));
        int cx = text.right - size - 2;
        int cy = rect.top + rect.Height() / 2;
        POINT tri[3];
        if (up) {
            tri[0] = { cx - size, cy + size / 2 };
            tri[1] = { cx + size, cy + size / 2 };
            tri[2] = { cx, cy - size / 2 - 1 };
        } else {
            tri[0] = { cx - size, cy - size / 2 };
            tri[1] = { cx + size, cy - size / 2 };
            tri[2] = { cx, cy + size / 2 + 1 };
        }
        GridFillTriangle(dc, tri, ::GetSysColor(COLOR_3DSHADOW));
        text.right -= 2 * size + 4;
    }
    // The kind may narrow the text rectangle too, as CGridCellCombo does for its arrow, so it must
    // run before the text is drawn.
    if (const CGridCellKind* kind = GetCellKind(row, col))
        kind->DrawMark(dc, rect, text, IsCellEditable(row, col) != FALSE, item);
    if (!item.strText.IsEmpty()) {
        dc->SetTextColor(fg);
        UINT format = item.nFormat | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
        dc->DrawText(item.strText, &text, format);
    }
}

// The pen has the same colour as the brush, so outline and inside make one solid shape. Also used
// by CGridCellCombo for its drop-down arrow.
void GridFillTriangle(CDC* dc, const POINT (&corners)[3], COLORREF colour)
{
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(corners, 3);
    // The old brush and pen go back in before the new ones are destroyed, since a GDI object must
    // not be deleted while it is selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// ---- input ----------------------------------------------------------------------------------

UINT CGridCtrl::OnGetDlgCode()
{
    UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (m_bEditable) {
        // Escape with no cell open has nothing to cancel in the grid: it is
        // the dialog's, whose Cancel it presses.
        const MSG* current = GetCurrentMessage();
        // The message's lParam points to the key message being asked about, or is null for a
        // general query. An editable grid claims all keys except Escape with no editor open.
        const auto* key = current != nullptr ? reinterpret_cast<const MSG*>(current->lParam) : nullptr;
        if (key == nullptr || key->message != WM_KEYDOWN || key->wParam != VK_ESCAPE || m_pEditWnd != nullptr)
            code |= DLGC_WANTALLKEYS;
    }
    return code;
}

void CGridCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // An open editor stands at a rectangle worked out for the old size, so it is closed, not
    // moved.
    if (m_pEditWnd != nullptr)
        EndEditing();
    ResetScrollBars();
    if (m_bAllowDraw)
        Invalidate();
}

void CGridCtrl::OnSetFocus(CWnd* oldWnd)
{
    // OnDraw shows the focus frame only while the window has the focus, so the focus cell is
    // repainted on gaining and on losing it.
    CWnd::OnSetFocus(oldWnd);
    if (m_idCurrentCell.IsValid())
        RedrawCell(m_idCurrentCell.row, m_idCurrentCell.col);
}

void CGridCtrl::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    if (m_idCurrentCell.IsValid())
        RedrawCell(m_idCurrentCell.row, m_idCurrentCell.col);
}

// Moves the focus and opens cells from the keyboard. With no scrolled row or column there is
// nowhere to go, and the key is left to the base class.
void CGridCtrl::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (m_nRows <= m_nFixedRows || GetColumnCount() <= m_nFixedCols) {
        CWnd::OnKeyDown(ch, repeat, flags);
        return;
    }
    CCellID cur = m_idCurrentCell;
    // Keys need a starting place even without a usable focus cell; this takes the row just above
    // the first one shown. With 1 fixed row and m_nTopRow at 5 it is row 5, so Down from a focus
    // in the heading goes to row 6, the first one on screen.
    if (!cur.IsValid() || IsCellFixed(cur.row, cur.col))
        cur = CCellID(std::max(m_nFixedRows, m_nFixedRows + m_nTopRow - 1), m_nFixedCols);
    bool shift = KeyHeld(VK_SHIFT) && !m_bSingleRowSelection;
    bool ctrl = KeyHeld(VK_CONTROL);
    int page = std::max(1, GetVisibleNonFixedRowCount());
    int lastRow = m_nRows - 1;
    int lastCol = GetColumnCount() - 1;
    // The first key with no focus cell yet lands on the first row.
    bool noFocus = !m_idCurrentCell.IsValid();
    switch (ch) {
    case VK_DOWN:
        MoveFocus(noFocus ? m_nFixedRows : cur.row + 1, cur.col, shift);
        break;
    case VK_UP:
        MoveFocus(noFocus ? m_nFixedRows : cur.row - 1, cur.col, shift);
        break;
    case VK_RIGHT:
        MoveFocus(cur.row, noFocus ? m_nFixedCols : cur.col + 1, shift);
        break;
    case VK_LEFT:
        MoveFocus(cur.row, noFocus ? m_nFixedCols : cur.col - 1, shift);
        break;
    case VK_NEXT:
        MoveFocus(cur.row + page, cur.col, shift);
        break;
    case VK_PRIOR:
        MoveFocus(cur.row - page, cur.col, shift);
        break;
    // Home and End move within the row; with Ctrl they go to the first or last scrolled cell of
    // the grid. In list mode, where whole rows count, they go to the first or last row and keep
    // the column.
    case VK_HOME:
        if (m_bListMode || ctrl)
            MoveFocus(m_nFixedRows, ctrl && !m_bListMode ? m_nFixedCols : cur.col, shift);
        else
            MoveFocus(cur.row, m_nFixedCols, shift);
        break;
    case VK_END:
        if (m_bListMode || ctrl)
            MoveFocus(lastRow, ctrl && !m_bListMode ? lastCol : cur.col, shift);
        else
            MoveFocus(cur.row, lastCol, shift);
        break;
    // F2 is passed on as VK_RETURN because its own key code, 113, is also the character "q": an
    // editor that takes printable first keys, as CInPlaceList does, would act as if that letter
    // had been typed.
    case VK_F2:
    case VK_RETURN:
        if (ch == VK_RETURN && m_idCurrentCell.IsValid() && IsCheckCell(cur.row, cur.col)
            && IsCellEditable(cur.row, cur.col)) {
            // A tick has no editor to open: Enter goes on to the next cell.
            const CCellID next = NextEditableCell(cur.row, cur.col);
            if (next.IsValid())
                MoveFocus(next.row, next.col, FALSE);
        } else if (m_bEditable && m_idCurrentCell.IsValid())
            EditCell(m_idCurrentCell.row, m_idCurrentCell.col, ch == VK_F2 ? VK_RETURN : ch);
        else if (ch == VK_RETURN)
            CWnd::OnKeyDown(ch, repeat, flags);
        break;
    default:
        CWnd::OnKeyDown(ch, repeat, flags);
        break;
    }
}

// Typing in a cell opens it with the character as first key; on a check cell EditCell turns the
// space bar into a tick. Backspace starts an edit too. Enter, Tab and Escape have codes below 32
// and go to the base class.
void CGridCtrl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (m_bEditable && m_idCurrentCell.IsValid() && !KeyHeld(VK_CONTROL) && (ch >= 32 || ch == VK_BACK)
        && ch != 127) {
        EditCell(m_idCurrentCell.row, m_idCurrentCell.col, ch);
        return;
    }
    CWnd::OnChar(ch, repeat, flags);
}

// Returns the column whose right edge is near x, or -1. The catch zone is 6 pixels: an edge at 100
// answers from 97 to 102.
int CGridCtrl::ColumnEdgeAt(int x) const
{
    int left = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        // From the first scrolled column on, positions are shifted by the horizontal scroll.
        if (c == m_nFixedCols)
            left = FixedColsWidth() - m_nLeftPixels;
        int right = left + GetColumnWidth(c);
        // The search runs from the left, so when two edges are close together the column further
        // left is taken.
        if (x >= right - 3 && x <= right + 2)
            return c;
        left = right;
    }
    return -1;
}

// Handles a press in this order: column resizing, then focus and selection or sorting, then the
// tick, then NM_CLICK to the parent, and last an editor that opens on a click.
void CGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    // Taking the focus makes an editor that has it end its edit, so its text is dealt with before
    // the click changes focus or selection.
    SetFocus();
    // Dragging a column's right edge in the heading rows resizes it.
    if (m_bAllowColumnResize && point.y >= 0 && point.y < FixedRowsHeight()) {
        int col = ColumnEdgeAt(point.x);
        if (col >= 0) {
            // The starting point and width are kept for OnMouseMove. The capture brings further
            // mouse messages here even when the pointer leaves the window; OnLButtonUp releases
            // it.
            m_nResizeCol = col;
            m_nResizeStartX = point.x;
            m_nResizeStartWidth = GetColumnWidth(col);
            SetCapture();
            return;
        }
    }
    CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid())
        return;
    bool extend = (flags & MK_SHIFT) && !m_bSingleRowSelection;
    bool toggle = (flags & MK_CONTROL) && !m_bSingleRowSelection;
    if (cell.row < m_nFixedRows && cell.col >= m_nFixedCols) {
        // A heading click: sort by the column, or select it.
        if (m_bHeaderSort) {
            // A second click on the same heading reverses the order; another column starts
            // ascending.
            BOOL ascending = cell.col == m_nSortColumn ? !m_bAscending : TRUE;
            // A virtual grid only records the column and direction, for its arrow; the parent
            // sorts its own data when GVN_COLUMNCLICK arrives.
            if (m_bVirtualMode) {
                m_nSortColumn = cell.col;
                m_bAscending = ascending;
                Invalidate();
            } else {
                SortItems(cell.col, ascending);
            }
            SendNotify(GVN_COLUMNCLICK, cell.row, cell.col);
        } else if (m_bFixedRowSelection && m_bEnableSelection && m_nRows > m_nFixedRows) {
            SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col);
            SetFocusCell(m_nFixedRows, cell.col);
        }
    } else if (cell.col < m_nFixedCols && cell.row >= m_nFixedRows) {
        if (m_bFixedColSelection && m_bEnableSelection && GetColumnCount() > m_nFixedCols) {
            SetFocusCell(cell.row, m_nFixedCols);
            SelectFromClick(CCellID(cell.row, m_nFixedCols), extend);
            // A click in a fixed column selects the row across all scrolled columns, also outside
            // list mode.
            if (m_selection.IsValid()) {
                m_selection.m_nMinCol = m_nFixedCols;
                m_selection.m_nMaxCol = GetColumnCount() - 1;
            }
        }
    } else if (!IsCellFixed(cell.row, cell.col)) {
        if (toggle && m_bEnableSelection) {
            // Ctrl-click adds or removes the cell (the row in list mode).
            int c0 = m_bListMode ? m_nFixedCols : cell.col;
            int c1 = m_bListMode ? GetColumnCount() - 1 : cell.col;
            // Decided once, from the clicked cell, so that in list mode the whole row is switched
            // the same way.
            bool on = !IsCellSelected(cell.row, cell.col);
            for (int c = c0; c <= c1; ++c) {
                // GetItemState reports cells of the range as selected too. Clearing that bit makes
                // SetItemState split the range into single marked cells, so the others stay
                // selected.
                UINT state = GetItemState(cell.row, c) & ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
                SetItemState(cell.row, c, on ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
            }
            SetFocusCell(cell);
            m_idSelectAnchor = cell;
            Invalidate();
        } else {
            SetFocusCell(cell);
            SelectFromClick(cell, extend);
        }
        EnsureVisible(cell);
    }
    m_bMouseDown = true;
    // A click on a check cell flips its tick before the parent hears of the
    // click, so that a click handler reads the new state.
    const bool plainClick = !extend && !toggle;
    if (plainClick && IsValid(cell) && IsCheckCell(cell.row, cell.col))
        ToggleCheck(cell.row, cell.col, VK_LBUTTON);
    SendNotify(NM_CLICK, cell.row, cell.col);
    // A cell whose kind edits on a click (a drop-down list) opens now,
    // unless the parent already started an edit on the click.
    if (plainClick && m_pEditWnd == nullptr && IsValid(cell) && IsCellEditable(cell.row, cell.col)) {
        const CGridCellKind* kind = GetCellKind(cell.row, cell.col);
        if (kind != nullptr && kind->EditsOnClick())
            EditCell(cell.row, cell.col, VK_LBUTTON);
    }
}

// Ends a drag or a column resize. The scroll bars are brought up to date only now, not with each
// mouse move.
void CGridCtrl::OnLButtonUp(UINT, CPoint)
{
    m_bMouseDown = false;
    if (m_nResizeCol >= 0) {
        m_nResizeCol = -1;
        ::ReleaseCapture();
        ResetScrollBars();
        Invalidate();
    }
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nResizeCol >= 0) {
        // Reckoned from where the drag began, not from the last move, so no error builds up: a
        // width of 80 caught at x = 200 and dragged to 230 becomes 110. It stops at 0.
        int width = std::max(0, m_nResizeStartWidth + point.x - m_nResizeStartX);
        if (width != GetColumnWidth(m_nResizeCol)) {
            m_colWidths[static_cast<size_t>(m_nResizeCol)] = width;
            Invalidate();
        }
        return;
    }
    // Dragging with the button down extends the selection.
    if (!m_bMouseDown || !(flags & MK_LBUTTON) || m_bSingleRowSelection || !m_bEnableSelection)
        return;
    CCellID cell = GetCellFromPt(point);
    // Moves within the cell that already has the focus are ignored, so there is a repaint only
    // when the pointer reaches another cell. The range runs from the anchor that the press set.
    if (cell.IsValid() && !IsCellFixed(cell.row, cell.col) && cell != m_idCurrentCell) {
        SetFocusCell(cell);
        SelectFromClick(cell, TRUE);
    }
}

// Windows sends this message in place of the second button press, so whatever that press should do
// has to be done here.
void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    CCellID cell = GetCellFromPt(point);
    if (!cell.IsValid())
        return;
    // The second press of a double click on a heading is another click
    // (sorting back and forth); on a data cell it selects as a click does.
    if (IsCellFixed(cell.row, cell.col)) {
        OnLButtonDown(flags, point);
        return;
    }
    SetFocusCell(cell);
    SelectFromClick(cell, FALSE);
    // The second press on a check box is another click on it.
    if (IsCheckCell(cell.row, cell.col)) {
        ToggleCheck(cell.row, cell.col, VK_LBUTTON);
        SendNotify(NM_DBLCLK, cell.row, cell.col);
        return;
    }
    // The parent hears of the double click before an editor opens. Whether the cell can be edited
    // is asked afterwards, as the parent may have changed the grid.
    SendNotify(NM_DBLCLK, cell.row, cell.col);
    if (IsCellEditable(cell.row, cell.col))
        EditCell(cell.row, cell.col, VK_LBUTTON);
}

// Scrolls by whole rows. An open editor is closed first, because it would stay in place while its
// cell moved away.
void CGridCtrl::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    if (m_pEditWnd != nullptr)
        EndEditing();
    int page = std::max(1, GetVisibleNonFixedRowCount());
    int top = m_nTopRow;
    switch (code) {
    case SB_LINEDOWN:
        ++top;
        break;
    case SB_LINEUP:
        --top;
        break;
    case SB_PAGEDOWN:
        top += page;
        break;
    case SB_PAGEUP:
        top -= page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        top = static_cast<int>(pos);
        break;
    case SB_TOP:
        top = 0;
        break;
    // Deliberately too far; ClampTopRow brings it back to the last full page.
    case SB_BOTTOM:
        top = m_nRows;
        break;
    // Other codes, such as the one that ends a scroll, move nothing and need no repaint.
    default:
        return;
    }
    m_nTopRow = std::max(0, top);
    ClampTopRow();
    ResetScrollBars();
    Invalidate();
}

// Scrolls by pixels, not by columns: 16 for an arrow, the width beside the fixed columns for a
// page. ResetScrollBars limits a position that is too far right.
void CGridCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    if (m_pEditWnd != nullptr)
        EndEditing();
    int avail = std::max(1, ClientWidthForCols());
    int left = m_nLeftPixels;
    switch (code) {
    case SB_LINERIGHT:
        left += 16;
        break;
    case SB_LINELEFT:
        left -= 16;
        break;
    case SB_PAGERIGHT:
        left += avail;
        break;
    case SB_PAGELEFT:
        left -= avail;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        left = static_cast<int>(pos);
        break;
    case SB_LEFT:
        left = 0;
        break;
    case SB_RIGHT:
        left = static_cast<int>(GetVirtualWidth());
        break;
    default:
        return;
    }
    m_nLeftPixels = std::max(0, left);
    ResetScrollBars();
    Invalidate();
}

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint)
{
    // A notch is 120, so turning the wheel away gives -3 and moves three rows up.
    int lines = -delta / 40; // three rows a notch
    // Devices that send less than 40 at a time would come out as 0; they move one row in their
    // direction instead.
    if (lines == 0)
        lines = delta > 0 ? -1 : 1;
    m_nTopRow = std::max(0, m_nTopRow + lines);
    ClampTopRow();
    ResetScrollBars();
    Invalidate();
    return TRUE;
}
