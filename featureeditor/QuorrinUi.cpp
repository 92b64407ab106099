/*
 * Builds what the editor's windows share: message boxes, the set-up and row handling of list
 * grids, and opening the help page. The grid functions count data rows from 0 below the fixed
 * header and convert to grid rows themselves, so callers never add the header row. CQuorrinDialog
 * ties the help to its message map: a help request carries a control's id, which becomes an anchor
 * in the page that QuorrinHelpFile locates beside the program.
 */
#include "featureeditor/QuorrinUi.h"

#include "platform/base/PathUtil.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/PickListKeys.h"
#include "platform/win/SystemCalls.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

bool AskBeforeLosing(CWnd* owner, const CString& text)
{
    return ::MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, text, "Quorrin",
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
        == IDYES;
}

void ShowDialogError(CDialog* dialog, const CString& text, int controlId)
{
    CString caption;
    dialog->GetWindowText(caption);
    ::MessageBox(dialog->GetSafeHwnd(), text, caption, MB_OK | MB_ICONERROR);
    // This comes after the box because the box is modal: the focus moves only once the user has
    // closed it. An id that the dialog does not have leaves the focus alone.
    if (CWnd* control = dialog->GetDlgItem(controlId))
        dialog->GotoDlgCtrl(control);
}

void SetUpListGrid(CGridCtrl& grid, CWnd* dialog, int id, std::initializer_list<GridColumn> columns)
{
    grid.SubclassDlgItem(id, dialog);
    grid.SetEditable(FALSE);
    grid.SetRowCount(1);
    // The one row set above has to exist before it can be fixed as the header.
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetRowResize(FALSE);
    grid.SetColumnCount(static_cast<int>(columns.size()));
    grid.SetColumnResize(FALSE);
    grid.SetListMode(TRUE);
    grid.SetHeaderSort(FALSE);
    grid.SetFixedColumnSelection(FALSE);
    grid.SetFixedRowSelection(FALSE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetSingleColSelection(FALSE);
    grid.SetTrackFocusCell(FALSE);
    grid.SetFrameFocusCell(FALSE);
    int col = 0;
    for (const GridColumn& column : columns) {
        grid.SetItemText(0, col, column.title);
        grid.SetColumnWidth(col++, column.width);
    }
    ExpandLastColumn(grid);
}

void ExpandLastColumn(CGridCtrl& grid)
{
    if (grid.GetSafeHwnd() == nullptr || grid.GetColumnCount() == 0)
        return;
    CRect client;
    grid.GetClientRect(&client);
    const int last = grid.GetColumnCount() - 1;
    int used = 0;
    for (int col = 0; col < last; ++col)
        used += grid.GetColumnWidth(col);
    const int rest = client.Width() - used;
    // The last column only ever grows. In a client width of 300 with 180 used, a last column of 60
    // becomes 120; with 280 used, only 20 is left and it stays at 60.
    if (rest > grid.GetColumnWidth(last))
        grid.SetColumnWidth(last, rest);
    grid.Invalidate();
}

int GetFocusDataRow(const CGridCtrl& grid)
{
    const CCellID cell = grid.GetFocusCell();
    if (!grid.IsValid(cell) || cell.row < grid.GetFixedRowCount())
        return -1;
    // With one header row, a focus cell in grid row 3 gives data row 2.
    return cell.row - grid.GetFixedRowCount();
}

void SelectDataRow(CGridCtrl& grid, int dataRow)
{
    const int row = dataRow + grid.GetFixedRowCount();
    if (row >= grid.GetRowCount() || grid.GetColumnCount() == 0)
        return;
    grid.HighlightRow(row);
    grid.Invalidate();
}

CString QuorrinHelpFile()
{
    char self[4096] = "";
    // readlink writes no terminating zero, so the name is built from the returned length. On
    // failure that is -1 and the fixed name is used.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    CString name = length > 0 ? PathFileName(FromOsPath(std::string(self, static_cast<size_t>(length))))
                              : CString("quorrin");
    return PathJoin(ApplicationFolder(), name + ".htm");
}

void OpenQuorrinHelp(CWnd* owner, UINT topic)
{
    const CString file = QuorrinHelpFile();
    HWND hwnd = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    if (!FileExists(file)) {
        ::MessageBox(hwnd, "The help file " + file + " was not found.", "Quorrin", MB_OK | MB_ICONERROR);
        return;
    }
    // A control's topic is an anchor of the one help page, reached through
    // a file address (its path escaped as addresses need).
    CString target = file;
    if (topic != 0) {
        std::string address = "file://";
        // Bytes are taken unsigned because isalnum is undefined for negative values. A space
        // becomes %20.
        for (const unsigned char c : OsPath(file)) {
            if (std::isalnum(c) || std::strchr("/._~-", c) != nullptr) {
                address += static_cast<char>(c);
            } else {
                // Room for the percent sign, two hex digits and the terminating zero.
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                address += escaped;
            }
        }
        address += "#topic" + std::to_string(topic);
        target = CString(address);
    }
    // ShellExecute reports success with a value above 32; 32 and below are error codes.
    if (reinterpret_cast<uintptr_t>(::ShellExecute(hwnd, "open", target, nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        ::MessageBox(hwnd, "The help file " + file + " could not be opened.", "Quorrin", MB_OK | MB_ICONERROR);
}

BEGIN_MESSAGE_MAP(CQuorrinDialog, CDialog)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CQuorrinDialog::PreTranslateMessage(MSG* msg)
{
    if (HandlePickListKey(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CQuorrinDialog::OnHelpInfo(HELPINFO* info)
{
    OpenQuorrinHelp(this, info != nullptr ? static_cast<UINT>(info->iCtrlId) : 0);
    return TRUE;
}
