/*
 * Runs a caller's grid as the body of a modal dialog. SetGridMode has to come before the dialog
 * starts, since OnInitDialog sizes, stretches and highlights that grid. While the dialog is up,
 * OnNotify turns a double click on a data row into OK and a single click into a call to the owner.
 * Grid and owner are kept as plain pointers and not deleted here, so both must outlive the modal
 * run.
 */
#include "shell/SmartMenu.h"

#include "model/CLandXmlElement.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>

namespace {

DialogTemplate MakeSmartMenuTemplate()
{
    DialogTemplate t;
    t.id = CSmartMenu::IDD;
    t.cx = 213;
    t.cy = 160;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem(GRIDCTRL_CLASSNAME, "", CXGDialog::IdBodyPlaceholder, 0, 14, 213, 120,
        WS_BORDER | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSmartMenuTemplate);

// Texts longer than this many bytes below the longest are not measured: a
// list of many thousand rows is sized from its longest texts.
constexpr int kMeasuredTexts = 200;

} // namespace

CSmartMenu::CSmartMenu(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    // The template names the grid's window class, so it must be registered before the dialog is
    // created.
    CGridCtrl::RegisterWindowClass();
    // The grid starts below the caption strip.
    m_bodyTop = GetCaptionHeight() + 2;
    SetButton2(m_textClose);
}

CSmartMenu::~CSmartMenu() = default;

void CSmartMenu::SetGridMode(CLandXmlElement* owner, CGridCtrl* grid, const CString& caption, int value)
{
    m_owner = owner;
    m_grid = grid;
    m_value = value;
    SetCaption(caption);
    SetBodyWindow(grid);
}

BOOL CSmartMenu::OnInitDialog()
{
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (m_grid == nullptr || m_grid->GetSafeHwnd() == nullptr)
        return FALSE;
    // Text sizing comes first: it sets each width outright and would undo the stretching if it ran
    // later.
    if (m_sizeColumnsToText == 1)
        SizeColumnsToText();
    if (m_stretchColumns == 1)
        m_grid->ExpandColumnsToFit(TRUE);
    if (m_preselectedRow >= 0 && m_preselectedRow < m_grid->GetRowCount()) {
        m_grid->HighlightRow(m_preselectedRow);
    }
    m_grid->SetFocus();
    return FALSE;
}

// Takes two passes per column: the first finds the longest text in bytes, the second measures in
// pixels those close to that length.
void CSmartMenu::SizeColumnsToText()
{
    CClientDC dc(m_grid);
    CFont* old = dc.SelectObject(m_grid->GetFont());
    const int rows = m_grid->GetRowCount();
    for (int col = 0; col < m_grid->GetColumnCount(); ++col) {
        int longest = 0;
        for (int row = 0; row < rows; ++row)
            longest = std::max(longest, m_grid->GetItemText(row, col).GetLength());
        int widest = 0;
        int measured = 0;
        for (int row = 0; row < rows; ++row) {
            const CString text = m_grid->GetItemText(row, col);
            // Heading rows are measured whatever their length; a data row may be at most one byte
            // short of the longest. With a longest text of 12 bytes, rows of 11 and 12 are
            // measured and one of 10 is skipped.
            if (row >= m_grid->GetFixedRowCount() && text.GetLength() < longest - 1)
                continue;
            // The 201st candidate among the data rows ends the measuring of this column.
            if (row >= m_grid->GetFixedRowCount() && ++measured > kMeasuredTexts)
                break;
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
        }
        m_grid->SetColumnWidth(col, widest + 24);
    }
    dc.SelectObject(old);
}

BOOL CSmartMenu::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (m_grid != nullptr && header != nullptr && header->hwndFrom == m_grid->GetSafeHwnd()
        && header->code == NM_DBLCLK) {
        const NM_GRIDVIEW* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (view->iRow >= m_grid->GetFixedRowCount()) {
            OnOK();
            return TRUE;
        }
    }
    if (m_grid != nullptr && header != nullptr && header->hwndFrom == m_grid->GetSafeHwnd()
        && header->code == NM_CLICK && m_owner != nullptr) {
        const NM_GRIDVIEW* view = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (CKestrelwickApp* app = GetApp())
            app->Beep();
        // Clicks on heading rows are reported too, so the owner must check the row if it wants
        // data rows only.
        m_owner->OnLayerGridClick(m_grid, view->iRow, view->iColumn);
        return TRUE;
    }
    return CXGDialog::OnNotify(wParam, lParam, result);
}
