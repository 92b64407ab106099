// The point picker: the points of a collection in a modal grid dialog, one
// row per point, sortable by any column; the chosen row names the point.
#include "model/CCgPoints.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "platform/grid/GridCtrl.h"
#include "shell/KestrelwickApp.h"
#include "shell/SmartMenu.h"
#include "ui/GridExtensions.h"

namespace {

struct PickerColumn {
    UINT textId;
    const char* text;
    int width;
};

// The index here is the grid column that SelectPoint fills. The first five entries serve both
// modes and the last six only mode 1, so a change of order or number must be matched by the column
// count and the cell numbers in SelectPoint.
const PickerColumn kPickerColumns[] = {
    { 27598, "Pnt", 60 },
    { 27599, "Desc", 60 },
    { 27600, "North", 80 },
    { 27601, "East", 80 },
    { 27602, "Elev", 80 },
    { 27603, "Latitude", 80 },
    { 27604, "Longitude", 80 },
    { 27605, "Height", 80 },
    { 27606, "Lat StdDev", 80 },
    { 27607, "Lon StdDev", 80 },
    { 27608, "Hgt StdDev", 80 },
};

} // namespace

// Returns 1 and sets point when a row was accepted; otherwise returns 0 and leaves point as it
// was. On entry point may be null or name the row to preselect. Mode 1 lists only points with GNSS
// data and adds six columns for it.
int CCgPoints::SelectPoint(CCgPoint*& point, int mode, const CString& caption)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 0;
    CUnitsSettings* units = app->GetUnitsSettings();
    const int columns = mode == 1 ? 11 : 5;

    // Sized for the whole collection plus the heading row; the surplus is cut off once the points
    // left out are known.
    CGridCtrl grid(m_points.GetCount() + 1, columns, 1, 0);
    grid.SetHeaderSort(TRUE);
    grid.SetEditable(FALSE);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetGridLines(GVL_BOTH);
    grid.SetSingleRowSelection(TRUE);
    grid.SetFixedRowSelection(FALSE);
    grid.SetTrackFocusCell(FALSE);
    grid.SetFrameFocusCell(FALSE);
    grid.SetListMode(TRUE);
    grid.SetCompareFunction(&CompareGridNumbers);

    for (int col = 0; col < columns; ++col) {
        grid.SetItemText(0, col, LoadStr(kPickerColumns[col].textId, kPickerColumns[col].text));
        grid.SetColumnWidth(col, kPickerColumns[col].width);
    }

    int row = 1;
    POSITION pos = m_points.GetStartPosition();
    while (pos != nullptr) {
        CString key;
        CCgPoint* candidate = nullptr;
        m_points.GetNextAssoc(pos, key, candidate);
        // Skipped before row is raised, so the points listed fill the rows without gaps.
        if (candidate == nullptr || (mode == 1 && !candidate->HasGnssData()))
            continue;
        grid.SetItemText(row, 0, key);
        grid.SetItemText(row, 1, candidate->GetCode());
        grid.SetItemText(row, 2, units->FormatDistance(candidate->GetY(), 0, 0, 0, -1));
        grid.SetItemText(row, 3, units->FormatDistance(candidate->GetX(), 0, 0, 0, -1));
        grid.SetItemText(row, 4, units->FormatDistance(candidate->GetZ(), 0, 0, 0, -1));
        if (mode == 1) {
            grid.SetItemText(row, 5, units->FormatAngle(candidate->GetLatitude(), 0, 6, 9, 6));
            grid.SetItemText(row, 6, units->FormatAngle(candidate->GetLongitude(), 0, 6, 10, 6));
            grid.SetItemText(row, 7, units->FormatDistance(candidate->GetHeight(), 0, 1, 0, -1));
            grid.SetItemText(row, 8, units->FormatDistance(candidate->GetLatitudeStdDev(), 0, 1, 0, -1));
            grid.SetItemText(row, 9, units->FormatDistance(candidate->GetLongitudeStdDev(), 0, 1, 0, -1));
            grid.SetItemText(row, 10, units->FormatDistance(candidate->GetHeightStdDev(), 0, 1, 0, -1));
        }
        ++row;
    }
    // The rows of points left out stay empty at the end.
    grid.SetRowCount(row);
    // Sorted after the empty rows are cut, so they take no part, and before the search below,
    // because preselected is a row number and sorting would move the point away from it.
    grid.SortItems(&CompareGridNumbers, 0, TRUE);

    int preselected = -1;
    if (point != nullptr) {
        const CString current = point->GetName();
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetItemText(r, 0) == current)
                preselected = r;
    }

    CSmartMenu menu(nullptr);
    menu.SetGridMode(nullptr, &grid, caption.IsEmpty() ? LoadStr(27609, "Select Point") : caption, 0);
    menu.m_stretchColumns = 0;
    menu.m_sizeColumnsToText = 1;
    menu.m_preselectedRow = preselected;
    menu.SetButton2(LoadStr(27610, "Cancel"));
    menu.SetButton1(LoadStr(27611, "Ok"), CXGDialog::IconOk);
    // The dialog works on the local grid through a pointer, and the choice is read from that grid
    // after it closes, so the grid must outlive this call.
    const int result = menu.DoModal();

    int chosen = 0;
    if (result == IDOK && grid.GetSelectedCount() > 0) {
        const int selectedRow = grid.GetSelectedCellRange().GetMinRow();
        if (selectedRow >= 1) {
            // A click on a heading may have sorted the rows again, so the row number says nothing
            // about the point; the text of column 0, the collection's key, finds it.
            CCgPoint* found = m_points.Find(grid.GetItemText(selectedRow, 0));
            if (found != nullptr) {
                point = found;
                chosen = 1;
            }
        }
    }
    if (grid.GetSafeHwnd() != nullptr)
        grid.DestroyWindow();
    return chosen;
}
