/*
 * Shows a delimited text file as a read-only grid in a modal dialog. SetFile must come before the
 * dialog opens, since OnInitDialog reads the file with the path, delimiter and decimals it left
 * behind. The parsed table lives only while ReadFile runs: FillGrid copies its texts into the grid
 * and SizeColumns measures them for the column widths. A file that cannot be read ends the dialog
 * after a message. Otherwise m_placeGrid asks the first visible paint to put the grid in its final
 * place.
 */
#include "exchange/CFileViewerDlg.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

DialogTemplate MakeFileViewerTemplate(UINT id, int cx, int cy)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = cx;
    t.cy = cy;
    // The desktop size of 320 by 200 gives a grid of 316 by 176; this is only a starting place, as
    // the first paint moves the grid.
    t.AddItem(GRIDCTRL_CLASSNAME, "", CFileViewerDlg::IDC_GRID, 2, 2, cx - 4, cy - 24, WS_TABSTOP | WS_BORDER);
    return t;
}
DialogTemplate MakeFileViewerDesktopTemplate() { return MakeFileViewerTemplate(CFileViewerDlg::IDD_DESKTOP, 320, 200); }
DialogTemplate MakeFileViewerHandHeldTemplate()
{
    return MakeFileViewerTemplate(CFileViewerDlg::IDD_HANDHELD, 160, 150);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFileViewerDesktopTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeFileViewerHandHeldTemplate);

// With no application object the desktop layout is taken. The answer picks the template in the
// constructor and, in OnPaint, whether the columns are stretched.
bool ViewerOnDesktop()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsDesktopLayout();
}

} // namespace

BEGIN_MESSAGE_MAP(CFileViewerDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFileViewerDlg::CFileViewerDlg(CWnd* parent)
    : CXGDialog(ViewerOnDesktop() ? IDD_DESKTOP : IDD_HANDHELD, parent)
{
    SetBodyWindow(&m_grid);
}

CFileViewerDlg::~CFileViewerDlg() = default;

void CFileViewerDlg::SetFile(const CString& path, char delimiter, int headerRows, int decimals)
{
    m_path = path;
    m_delimiter = delimiter;
    m_headerRows = std::max(headerRows, 0);
    m_decimals = decimals;
    // Either slash counts as a separator. For "jobs/cut.csv" cut ends at 4 and the title is
    // "cut.csv"; with no separator it stays -1, so Mid(0) keeps the whole path.
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    m_title = path.Mid(cut + 1);
    CString caption;
    caption.Format(LoadFormatStr(20829, "File Viewer - %s"), static_cast<const char*>(m_title));
    SetCaption(caption);
}

BOOL CFileViewerDlg::OnInitDialog()
{
    SetButtonLayout(2);
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    if (!ReadFile()) {
        // ReadFile has already told the user why, so the dialog just closes; m_placeGrid stays 0
        // and no paint places the empty grid.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_placeGrid = 1;
    return TRUE;
}

bool CFileViewerDlg::ReadFile()
{
    FileViewerTable table;
    const FileViewerError error = FileViewerReadTable(m_path, m_delimiter, m_decimals, table);
    if (error != FileViewerError::None) {
        CString message;
        switch (error) {
        case FileViewerError::TooLarge:
            message = LoadStr(0, "The file is too large to view: \"") + m_title + "\"";
            break;
        case FileViewerError::NotText:
            message = LoadStr(0, "The file is not a text file: \"") + m_title + "\"";
            break;
        default:
            message = LoadStr(20827, "Unable to open the file \"") + m_title + "\"";
            break;
        }
        CMessageDlg(LoadStr(20826, "File Viewer"), this).ShowOk(message);
        return false;
    }
    FillGrid(table);
    return true;
}

void CFileViewerDlg::FillGrid(const FileViewerTable& table)
{
    m_lineCount = static_cast<int>(table.rows.size());
    m_columnCount = table.columnCount;
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(m_lineCount);
    // A file shorter than its stated header must not fix more rows than it has: 3 header rows on a
    // 2-line file fix 2.
    m_grid.SetFixedRowCount(std::min(m_headerRows, m_lineCount));
    m_grid.SetColumnCount(m_columnCount);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetHeaderSort(m_headerRows >= 1 ? TRUE : FALSE);
    m_grid.EnableSelection(TRUE);
    // The table is a view of the file: nothing typed into it would be kept.
    m_grid.SetEditable(FALSE);
    for (int row = 0; row < m_lineCount; ++row) {
        const std::vector<std::string>& cells = table.rows[static_cast<size_t>(row)];
        // The row's own length bounds the loop, so a line with fewer fields leaves its last cells
        // without text.
        for (size_t col = 0; col < cells.size(); ++col)
            m_grid.SetItemText(row, static_cast<int>(col), cells[col].c_str());
    }
    SizeColumns(table);
    m_grid.Invalidate();
}

void CFileViewerDlg::SizeColumns(const FileViewerTable& table)
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(&m_grid);
    CFont* font = m_grid.GetFont();
    if (font == nullptr)
        font = GetFont();
    // Text is measured in the font the grid draws with, or the dialog's when the grid has none;
    // the earlier font goes back before the device context is released.
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    std::vector<int> widest(static_cast<size_t>(m_columnCount), 0);
    // Reports repeat their texts ("Left", "Cut", a description): each is
    // measured once a column.
    std::vector<std::unordered_map<std::string_view, int>> measured(static_cast<size_t>(m_columnCount));
    for (const std::vector<std::string>& row : table.rows) {
        for (size_t col = 0; col < row.size(); ++col) {
            const std::string& text = row[col];
            if (text.empty())
                continue;
            // The keys are views into the table's strings, so the table must stay unchanged while
            // this map is in use. A repeated text finds its entry and reuses the stored width.
            auto [entry, added] = measured[col].try_emplace(text, 0);
            if (added)
                entry->second = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
            widest[col] = std::max(widest[col], entry->second);
        }
    }
    // A widest text of 50 pixels gives a column of 62; a column with no text gets 12.
    for (int col = 0; col < m_columnCount; ++col)
        m_grid.SetColumnWidth(col, widest[static_cast<size_t>(col)] + 12);
    if (old != nullptr)
        dc.SelectObject(old);
}

void CFileViewerDlg::OnPaint()
{
    if (m_placeGrid && IsWindowVisible() && m_grid.GetSafeHwnd() != nullptr) {
        // Cleared before the grid moves, so the placing happens once even if the move causes
        // another paint.
        m_placeGrid = 0;
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_grid.MoveWindow(body.left + 2, body.top + 1, body.Width() - 4, body.Height() - 2, TRUE);
        // Stretching comes after the move because it depends on the grid's final width; the
        // hand-held layout keeps the measured widths.
        if (ViewerOnDesktop())
            m_grid.ExpandColumnsToFit(FALSE);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}
