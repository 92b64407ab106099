// The points database grid: a virtual grid over the project's point table.
// The grid stores no text; every cell it draws is read from the table row
// through the table's list view, and sorting is done by the DBF engine, so
// the list stays quick for tables far larger than a grid could hold.
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "platform/win/WinLayer.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "totalstation/CT2Setup.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// One entry of the column table: the 1-based DBF field shown, whether it is
// a grid column, its heading, and the displayed coordinate axis (-1 none).
struct GridColumn {
    int fieldId;
    int shown;
    char title[100];
    int axis;
};

constexpr int kColumnTableSize = 19;

// Built on first use; the headings keep the language of that moment.
const GridColumn* ColumnTable()
{
    static GridColumn table[kColumnTableSize];
    static bool built = false;
    if (built)
        return table;
    struct Entry {
        int fieldId;
        int shown;
        UINT textId;
        const char* text;
        int axis;
    };
    static const Entry entries[kColumnTableSize] = {
        { 1, 1, 27551, "Point ID", -1 },
        { 3, 1, 0, nullptr, 0 },
        { 4, 1, 0, nullptr, 1 },
        { 5, 1, 0, nullptr, 2 },
        { 6, 1, 27555, "Description", -1 },
        { 2, 1, 27556, "Code", -1 },
        { 12, 1, 27557, "Role", -1 },
        { 10, 1, 27558, "DTM", -1 },
        { 19, 1, 27559, "Note", -1 },
        { 11, 1, 27560, "Date", -1 },
        { 7, 0, 27561, "State", -1 },
        { 8, 0, 27562, "PntRef", -1 },
        { 9, 0, 27563, "PntGeom", -1 },
        { 13, 0, 27564, "Oid", -1 },
        { 14, 0, 27565, "SurvOrder", -1 },
        { 15, 0, 27566, "SurvPnt", -1 },
        { 16, 0, 27567, "Zone", -1 },
        { 17, 0, 27568, "HorzOrder", -1 },
        { 18, 0, 27569, "VertOrder", -1 },
    };
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    for (int i = 0; i < kColumnTableSize; ++i) {
        const Entry& e = entries[i];
        CString title;
        if (e.axis >= 0)
            title = units != nullptr ? units->GetAxisLabel(e.axis, 1, 0, -1) : CString();
        else
            title = LoadStr(e.textId, e.text);
        table[i].fieldId = e.fieldId;
        table[i].shown = e.shown;
        table[i].axis = e.axis;
        std::memset(table[i].title, 0, sizeof table[i].title);
        std::strncpy(table[i].title, title.c_str(), sizeof table[i].title - 1);
    }
    built = true;
    return table;
}

// The collection and the grid the callback serves (one grid at a time).
CCgPoints* g_gridPoints = nullptr;
CGridCtrl* g_grid = nullptr;

// The field shown on displayed axis 0, 1 or 2: the units object is given
// the field ids as a coordinate and tells which one it shows there, so the
// columns follow the north/east display order.
int FieldOfAxis(int axis)
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (units == nullptr)
        return 3 + axis;
    units->SetCoordinate(3.0, 4.0, 5.0);
    return static_cast<int>(CUnitsSettings::ParseLeadingNumber(units->FormatCoordinate(axis, 0, 0, -1)));
}

// The row icon of a point: the current setup's occupied (10) and backsight
// (11) points, else by role.
int RowImage(const CCgPoint& point)
{
    CKestrelwickApp* app = GetApp();
    CT2Setup* setup = app != nullptr ? app->GetSetupManager()->GetCurrentSetup() : nullptr;
    const CString name = point.GetName();
    if (setup != nullptr && setup->IsComplete(1)) {
        if (CCgPoint* station = setup->GetStationPoint(); station != nullptr && station->GetName() == name)
            return 10;
        if (CCgPoint* backsight = setup->GetBacksightPoint(); backsight != nullptr && backsight->GetName() == name)
            return 11;
    }
    switch (point.GetRole()) {
    case 2:
        return 16;
    case 3:
        return 35;
    case 7:
        return 36;
    case 1:
        return 39;
    case 4:
        return 38;
    case 6:
        return 40;
    default:
        return -1;
    }
}

CPointDatabase* Database()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetPointDatabase() : nullptr;
}

} // namespace

int CCgPoints::GetVisibleColumnCount()
{
    const GridColumn* table = ColumnTable();
    int count = 0;
    for (int i = 0; i < kColumnTableSize; ++i)
        if (table[i].shown == 1)
            ++count;
    return count;
}

void CCgPoints::FillGrid(CGridCtrl* grid, int selectionMode)
{
    if (grid == nullptr)
        return;
    g_gridPoints = this;
    g_grid = grid;
    m_sortKey = 1;
    CWaitCursor wait;
    if (HasOpenTable()) {
        m_table.OpenList();
        m_table.SetSortColumn(m_sortKey);
        m_gridRecordCount = m_table.CountRecords();
        m_gridFieldCount = static_cast<int16_t>(m_table.GetColumnCount());
        m_gridReady = 1;
    }

    grid->SetVirtualMode(TRUE);
    grid->SetCallbackFunc(&CCgPoints::GridCallback, 0);
    if (!m_imageList) {
        RegisterRowIcons();
        m_imageList = std::make_unique<CImageList>();
        m_imageList->Create(kRowIconBitmap, kRowIconWidth, 1, RGB(255, 255, 255));
    }
    grid->SetImageList(m_imageList.get());
    grid->SetDefCellHeight(grid->GetDefCellHeight() + 1);
    grid->SetRowCount(m_gridRecordCount + 1);
    grid->SetColumnCount(GetVisibleColumnCount());
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    grid->SetRowResize(FALSE);
    grid->SetColumnResize(TRUE);
    grid->SetGridLines(GVL_BOTH);
    grid->SetEditable(FALSE);
    grid->EnableRowHide(FALSE);
    grid->EnableHiddenRowUnhide(FALSE);
    grid->EnableColumnHide(TRUE);
    grid->EnableHiddenColUnhide(TRUE);
    grid->EnableSelection(TRUE);
    grid->EnableDragAndDrop(FALSE);
    grid->EnableTitleTips(FALSE);
    grid->SetListMode(TRUE);
    grid->SetFixedRowSelection(FALSE);
    grid->SetFixedColumnSelection(TRUE);
    grid->SetSingleColSelection(FALSE);
    grid->SetTrackFocusCell(FALSE);
    grid->SetFrameFocusCell(FALSE);
    grid->SetRedraw(TRUE);
    grid->Refresh();
    grid->SetSingleRowSelection(selectionMode == 1 ? TRUE : FALSE);
}

BOOL CCgPoints::GridCallback(GV_DISPINFO* info, LPARAM)
{
    // Only the grid filled last is served: another one (a browser hidden
    // while a picker ran) is filled again before it is used.
    if (info == nullptr || g_grid == nullptr || g_gridPoints == nullptr
        || info->hdr.hwndFrom != g_grid->GetSafeHwnd())
        return 1;
    GV_ITEM& item = info->item;
    if (!g_grid->IsValid(item.row, item.col) || g_gridPoints->m_gridReady != 1)
        return 1;
    const GridColumn* table = ColumnTable();
    if (item.col >= kColumnTableSize)
        return 1;
    const GridColumn& column = table[item.col];

    item.mask = GVIF_TEXT | GVIF_IMAGE | GVIF_STATE | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_MARGIN;
    item.nState |= GVIS_READONLY;
    item.nState &= ~(GVIS_SORTASCENDING | GVIS_SORTDESCENDING);
    item.nFormat = DT_LEFT | DT_VCENTER;
    item.nMargin = 1;
    item.iImage = -1;
    item.lParam = reinterpret_cast<LPARAM>(g_gridPoints);

    CKestrelwickApp* app = GetApp();
    const bool monochrome = app != nullptr && app->IsMonochrome() == 1;
    if (!(item.nState & GVIS_FIXED) && !monochrome)
        item.crBkClr = (item.row % 2 == 1) ? RGB(240, 240, 240) : RGB(255, 255, 255);

    if (item.row == 0) {
        // The coordinate headings follow the display order as it is now;
        // the other headings keep the language of the first fill.
        CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
        if (column.axis >= 0 && units != nullptr)
            item.strText = units->GetAxisLabel(column.axis, 1, 0, -1);
        else
            item.strText = column.title;
        const int sortKey = g_gridPoints->m_sortKey;
        if ((sortKey < 0 ? -sortKey : sortKey) == column.fieldId)
            item.nState |= sortKey > 0 ? GVIS_SORTASCENDING : GVIS_SORTDESCENDING;
        return 1;
    }

    CPointTable& pointTable = g_gridPoints->m_table;
    pointTable.GoToRow(item.row);
    const int fieldId = column.axis >= 0 ? FieldOfAxis(column.axis) : column.fieldId;
    const CString name = pointTable.GetColumnName(fieldId, nullptr);
    item.strText = pointTable.FormatCellText(name, pointTable.GetColumnText(fieldId));

    if (item.col == 0) {
        item.nState |= GVIS_ROWKEY;
        CCgPoint point;
        pointTable.ReadRecord(&point);
        item.iImage = RowImage(point);
    }
    return 1;
}

void CCgPoints::OnGridHeaderClick(CGridCtrl* grid, int row, int column)
{
    if (grid == nullptr || row != 0 || column < 0 || column >= kColumnTableSize)
        return;
    const int fieldId = ColumnTable()[column].fieldId;
    const int current = m_sortKey < 0 ? -m_sortKey : m_sortKey;
    m_sortKey = static_cast<int16_t>(current == fieldId ? -m_sortKey : fieldId);
    {
        CWaitCursor wait;
        m_table.SetSortColumn(m_sortKey);
    }
    grid->ResetSelectedRange();
    grid->Refresh();
}

void CCgPoints::DeleteSelectedRows(CGridCtrl* grid)
{
    if (grid == nullptr)
        return;
    const CCellRange range = grid->GetSelectedCellRange();
    int first = range.GetMinRow();
    int last = range.GetMaxRow();
    if (first < 1 || last < 1)
        return;
    if (first > last)
        std::swap(first, last);

    CPointDatabase* database = Database();
    CWnd* frame = AfxGetMainWnd();
    CProgressWindow progress(frame, LoadStr(27612, "Deleting Points"), 0, 1);
    progress.SetRange(0, last - first + 1, 1);
    progress.SetMessage("%s", LoadStr(27613, "Please wait...").c_str());

    // The lines the deleted points cut are told in one message at the end.
    std::optional<CFigureDatabase::FailureReport> together;
    if (CFigureDatabase* figures = database != nullptr ? database->Figures() : nullptr)
        together.emplace(figures);
    m_gridReady = 0;
    for (int row = last; row >= first; --row) {
        if (grid->GetItemState(row, 1) & GVIS_SELECTED) {
            m_table.GoToRow(row);
            CCgPoint listed;
            m_table.ReadRecord(&listed);
            CCgPoint* point = database != nullptr ? database->FindPoint(listed.GetName()) : nullptr;
            // A deletion refused (it said why) ends the run: the next would
            // meet the same disk.
            const bool refused
                = point != nullptr && !database->DeletePointWithRecord(point, LoadStr(27612, "Deleting Points"));
            m_table.SetSortColumn(m_sortKey);
            m_table.ListTop();
            if (refused)
                break;
        }
        progress.StepIt();
        progress.PumpMessages();
        if (progress.IsCancelled())
            break;
    }

    grid->EnableSelection(FALSE);
    grid->EnableSelection(TRUE);
    m_gridRecordCount = m_table.CountRecords();
    SetPointCount(m_gridRecordCount);
    grid->SetRowCount(m_gridRecordCount + 1);
    m_gridReady = 1;
    grid->Refresh();
    progress.DestroyWindow();
    together.reset();
}

bool CCgPoints::IsServingGrid(const CGridCtrl* grid)
{
    return grid != nullptr && grid == g_grid;
}

void CCgPoints::ReleaseGrid(const CGridCtrl* grid)
{
    if (grid != nullptr && grid == g_grid) {
        g_grid = nullptr;
        g_gridPoints = nullptr;
    }
}

void CCgPoints::FollowChangeInGrid(int records)
{
    // While the grid's own deletion runs (not ready) it counts the rows
    // itself at the end.
    if (g_gridPoints != this || g_grid == nullptr || g_grid->GetSafeHwnd() == nullptr || m_gridReady != 1)
        return;
    if (records != 0) {
        // Counted, not read again: an import stores points by the
        // thousand, and counting walks the whole table.
        m_gridRecordCount = std::max(0, m_gridRecordCount + records);
        g_grid->SetRowCount(m_gridRecordCount + 1);
    }
    g_grid->Invalidate();
}

void CCgPoints::DetachGrid()
{
    if (g_gridPoints == this) {
        g_grid = nullptr;
        g_gridPoints = nullptr;
    }
}

CCgPoint* CCgPoints::GetPointAtRow(CGridCtrl* grid)
{
    if (grid == nullptr)
        return nullptr;
    return GetPointOfRow(grid->GetSelectedCellRange().GetMinRow());
}

CCgPoint* CCgPoints::GetPointOfRow(int row)
{
    if (row < 1 || !m_table.GoToRow(row))
        return nullptr;
    CCgPoint listed;
    if (!m_table.ReadRecord(&listed))
        return nullptr;
    CPointDatabase* database = Database();
    return database != nullptr ? database->FindPoint(listed.GetName()) : nullptr;
}

std::vector<CCgPoint*> CCgPoints::GetSelectedRowPoints(const CGridCtrl* grid)
{
    std::vector<CCgPoint*> selected;
    if (grid == nullptr || grid->GetColumnCount() < 2)
        return selected;
    for (int row = 1; row < grid->GetRowCount(); ++row)
        if (grid->GetItemState(row, 1) & GVIS_SELECTED)
            if (CCgPoint* point = GetPointOfRow(row))
                selected.push_back(point);
    return selected;
}

void CCgPoints::EditPointAtRow(CGridCtrl* grid)
{
    CCgPoint* point = GetPointAtRow(grid);
    if (point == nullptr)
        return;
    cogo_point_rec record;
    cogo_point_init(&record);
    point->ToCogoPoint(&record);
    CDlgEditPnts dialog(nullptr);
    CPointDatabase* database = Database();
    // The edit's record goes with it, or the edit is put back (and the crew
    // told why).
    if (dialog.StorePoint(&record, 0, nullptr, nullptr, CString()) == 1 && database != nullptr)
        dialog.WriteStoreRecords([&](CRawFile* raw) { raw->WriteEditedPoint(database->FindPoint(record.id)); });
}
