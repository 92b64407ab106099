/*
 * Lists the figures of the application's figure database in a grid and runs commands on them:
 * filter, create, switch, close and delete. Each figure row carries the address of its record as
 * item data, and the commands that act on one figure get it from the selected row. After a
 * command, FillList throws the rows away and builds them anew, so that a deleted record leaves no
 * address behind in the grid. The filter is kept in m_showAll and the figure picked with OK in
 * m_chosenFigure. The controls get their final places when the dialog is painted, not from the
 * template.
 */
#include "records/CFigureListDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_job.h"
#include "records/CFigureDatabase.h"
#include "records/CLineCmdBar.h"
#include "records/CNewFigureDlg.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/GridExtensions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

DialogTemplate MakeFigureListTemplate()
{
    DialogTemplate t;
    t.id = CFigureListDlg::IDD;
    t.cx = 160;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    const struct {
        const char* caption;
        UINT id;
    } buttons[] = { { "Show Active Figures", CFigureListDlg::IDC_ACTIVE_ONLY },
        { "Switch Active State", CFigureListDlg::IDC_SWITCH_ACTIVE }, { "New Figure", CFigureListDlg::IDC_NEW },
        { "Close Figure", CFigureListDlg::IDC_CLOSE_FIGURE }, { "Delete Figure", CFigureListDlg::IDC_DELETE } };
    int x = 1;
    for (const auto& button : buttons) {
        // Each button is 30 wide with a gap of 1, so they start at 1, 32, 63, 94 and 125 and end
        // at 155 of the 160 units.
        t.AddItem("Button", button.caption, button.id, x, 12, 30, 16, BS_OWNERDRAW | WS_TABSTOP);
        x += 31;
    }
    t.AddItem(GRIDCTRL_CLASSNAME, "", CFigureListDlg::IDC_GRID, 1, 30, 158, 70, WS_TABSTOP | WS_BORDER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeFigureListTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CFigureListDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CFigureListDlg::CFigureListDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
    SetBodyWindow(&m_grid);
}

CFigureListDlg::~CFigureListDlg() = default;

// A new button needs an entry here as well as in the template, OnInitDialog, OnCommand and
// OnPaint. OnInitDialog relies on a non-null result for every id in its table.
CToolButton* CFigureListDlg::GetButton(UINT id)
{
    switch (id) {
    case IDC_NEW: return &m_newFigure;
    case IDC_ACTIVE_ONLY: return &m_activeOnly;
    case IDC_SWITCH_ACTIVE: return &m_switchActive;
    case IDC_DELETE: return &m_deleteFigure;
    case IDC_CLOSE_FIGURE: return &m_closeFigure;
    default: return nullptr;
    }
}

BOOL CFigureListDlg::OnInitDialog()
{
    SetCaption(LoadStr(22184, "Figure List"));
    SetHelpTopic("Figure_List.htm");
    CXGDialog::OnInitDialog();
    struct ButtonInfo {
        UINT id;
        UINT tooltipId;
        const char* tooltip;
        BOOL checkBox;
    };
    const ButtonInfo buttons[] = {
        { IDC_NEW, 22185, "Create New Figure", FALSE },
        { IDC_ACTIVE_ONLY, 22187, "Only Display Active Figures", TRUE },
        { IDC_SWITCH_ACTIVE, 22188, "Switch Active State of Figure", FALSE },
        { IDC_DELETE, 22189, "Delete Current Figure", FALSE },
        { IDC_CLOSE_FIGURE, 22186, "Close Figure", FALSE },
    };
    for (const ButtonInfo& info : buttons) {
        CToolButton* button = GetButton(info.id);
        button->SubclassDlgItem(info.id, this);
        button->Configure(this, info.id, 0, LoadStr(info.tooltipId, info.tooltip), info.checkBox, FALSE, 0, FALSE);
    }
    // The check box means the reverse of m_showAll: checked is 0.
    m_activeOnly.SetCheck(m_showAll == 0 ? TRUE : FALSE);
    FillList(true);
    return FALSE;
}

BOOL CFigureListDlg::DestroyWindow()
{
    // The font is released before the base class destroys the dialog's window.
    if (m_newFigure.HasOwnFont())
        m_newFigure.ReleaseFont();
    return CXGDialog::DestroyWindow();
}

void CFigureListDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

// Shows the code's name, or its summary if the name is empty, then the figure's own description
// unless it says the same. Name EP with description EP gives EP; with description north it gives
// EP north.
CString CFigureListDlg::FormatDescription(const FigureRecord* figure)
{
    CString text;
    if (figure == nullptr)
        return text;
    if (figure->code == nullptr)
        text = LoadStr(22088, "<No Desc>");
    else
        text = figure->code->name[0] != '\0' ? figure->code->name : figure->code->summary;
    // strnlen stops at the end of the field, so a description that fills it without a closing zero
    // is not read past its end.
    const CString description(figure->description, static_cast<int>(strnlen(figure->description, sizeof figure->description)));
    if (!description.IsEmpty() && description != text)
        text += " " + description;
    return text;
}

void CFigureListDlg::FillList(bool selectCurrent)
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetRowCount(1);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetHeaderSort(TRUE);
    m_grid.SetItemText(0, ColLine, LoadStr(22190, "Line"));
    m_grid.SetItemText(0, ColActive, LoadStr(22191, "Active"));
    m_grid.SetItemText(0, ColDescription, LoadStr(22192, "Description"));
    m_grid.SetItemText(0, ColPoints, LoadStr(22193, "Pnts"));
    m_grid.SetItemText(0, ColClosed, LoadStr(22194, "Closed"));

    CFigureDatabase* figures = GetAppFigureDatabase();
    if (figures != nullptr) {
        // Keeps the chain of figures steady during the walk against other code that takes the same
        // lock.
        std::lock_guard<std::recursive_mutex> lock(figures->GetLock());
        for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            // Status 0 is an active figure; the others get a row only when m_showAll is 1.
            if (m_showAll != 1 && figure->status != 0)
                continue;
            const int row = m_grid.InsertRow(nullptr);
            CString text;
            text.Format("%d", figure->sequence);
            m_grid.SetItemText(row, ColLine, text);
            // FindRow and GetSelectedFigure read this address back. The grid does not own the
            // record.
            m_grid.SetItemData(row, ColLine, reinterpret_cast<LPARAM>(figure));
            m_grid.SetItemText(row, ColActive, figure->status == 0 ? LoadStr(22195, "Yes") : LoadStr(22196, "No"));
            m_grid.SetItemText(row, ColDescription, FormatDescription(figure));
            // Padding to four places lets a text comparison put 9 before 10.
            text.Format("%4d", CFigureDatabase::CountNodes(figure));
            m_grid.SetItemText(row, ColPoints, text);
            m_grid.SetItemText(row, ColClosed, figure->closed != 0 ? LoadStr(22197, "Yes") : LoadStr(22198, "No"));
        }
    }
    // The line numbers sort as text, the list's own order.
    m_grid.SortItems(CompareGridTextNoCase, ColLine, TRUE);

    // Has to follow the sort, which moves the rows. A current figure hidden by the filter has no
    // row, so nothing is highlighted.
    if (selectCurrent && figures != nullptr) {
        const int row = FindRow(figures->GetCurrentFigure());
        if (row > 0) {
            m_grid.HighlightRow(row);
        }
    }

    // Each column is as wide as its longest text, header included, plus 24 pixels: a widest text
    // of 60 gives 84. The grid's own font must be selected first, or the widths would be measured
    // for another font.
    CClientDC dc(&m_grid);
    CFont* old = dc.SelectObject(m_grid.GetFont());
    for (int col = 0; col < m_grid.GetColumnCount(); ++col) {
        int width = 0;
        for (int row = 0; row < m_grid.GetRowCount(); ++row)
            width = std::max(width, static_cast<int>(dc.GetTextExtent(m_grid.GetItemText(row, col)).cx));
        m_grid.SetColumnWidth(col, width + 24);
    }
    dc.SelectObject(old);
    m_grid.SetRedraw(TRUE, TRUE);
    m_grid.Invalidate();
}

int CFigureListDlg::FindRow(const FigureRecord* figure) const
{
    if (figure == nullptr)
        return -1;
    for (int row = m_grid.GetFixedRowCount(); row < m_grid.GetRowCount(); ++row)
        if (reinterpret_cast<const FigureRecord*>(m_grid.GetItemData(row, ColLine)) == figure)
            return row;
    return -1;
}

// Null when nothing is selected or the selection starts in the header; commands that need a figure
// then do nothing. Of several rows, the topmost counts.
FigureRecord* CFigureListDlg::GetSelectedFigure() const
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    if (!range.IsValid() || range.GetMinRow() < m_grid.GetFixedRowCount())
        return nullptr;
    return reinterpret_cast<FigureRecord*>(m_grid.GetItemData(range.GetMinRow(), ColLine));
}

// ---------------------------------------------------------------- commands

void CFigureListDlg::OnActiveOnly()
{
    m_showAll = m_activeOnly.GetCheck() ? 0 : 1;
    FillList(false);
}

void CFigureListDlg::OnNewFigure()
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    CKestrelwickApp* app = GetApp();
    if (figures == nullptr || app == nullptr)
        return;
    CNewFigureDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const int number = figures->NextFreeFigureNumber(app->GetJobSettings()->figure_number);
    // Checked before NewFigure, so there is no record to undo when the numbers have run out.
    if (number <= 0) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(CString("No free figure number is left. The figure was not created."));
        return;
    }
    FigureRecord* figure = figures->NewFigure();
    if (figure == nullptr)
        return;
    figure->number = static_cast<int16_t>(number);
    figure->figure_type = 0;
    figure->status = 0;
    figure->created = 1;
    fcf_feature_rec* code = cogo_fcf_find_or_first(dialog.GetCodeText());
    figure->code = code;
    std::snprintf(figure->code_name, sizeof figure->code_name, "%s", code != nullptr ? code->name : "");
    std::snprintf(figure->description, sizeof figure->description, "%s", dialog.GetComment().c_str());
    figure->sequence = static_cast<int16_t>(figures->NextSequenceForCode(code));
    figures->AddFigure(figure, true);
    // Must come before FillList(true), which highlights the current figure.
    figures->SelectCurrentFigure(figure);
    FillList(true);
}

void CFigureListDlg::OnSwitchActive()
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    FigureRecord* figure = GetSelectedFigure();
    if (figures == nullptr || figure == nullptr)
        return;
    // This is the state to set, the reverse of the present one: a nonzero status means inactive
    // now and asks for active.
    const bool active = figure->status != 0;
    figures->SetFigureActive(figure, active);
    FillList(false);
    if (figure == figures->GetCurrentFigure())
        if (CKestrelwickApp* app = GetApp())
            app->SetLineMode(0);
}

void CFigureListDlg::OnCloseFigure()
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    FigureRecord* figure = GetSelectedFigure();
    if (figures == nullptr || figure == nullptr)
        return;
    figures->CloseFigure(figure);
    // Finished whether or not it could be closed.
    figures->SetFigureActive(figure, false);
    if (figure == figures->GetCurrentFigure())
        if (CKestrelwickApp* app = GetApp())
            app->SetLineMode(0);
    FillList(false);
}

void CFigureListDlg::OnDeleteFigure()
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    FigureRecord* figure = GetSelectedFigure();
    if (figures == nullptr || figure == nullptr)
        return;
    // The line tool must not keep a node of a figure that may go.
    if (CKestrelwickApp* app = GetApp()) {
        CLineCmdBar* bar = app->GetMainFrame()->GetLineCmdBar();
        if (bar->GetSegment() != nullptr && bar->GetSegment()->figure == figure)
            bar->SetSelectedNode(nullptr);
    }
    // The record may be gone after this call, so figure must not be used again, and the rows that
    // hold its address are rebuilt.
    figures->ConfirmDeleteFigure(figure);
    FillList(false);
}

void CFigureListDlg::OnOK()
{
    // Read before the base class ends the dialog; null if no figure row is selected.
    m_chosenFigure = GetSelectedFigure();
    CXGDialog::OnOK();
}

BOOL CFigureListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ACTIVE_ONLY: OnActiveOnly(); return TRUE;
        case IDC_NEW: OnNewFigure(); return TRUE;
        case IDC_SWITCH_ACTIVE: OnSwitchActive(); return TRUE;
        case IDC_CLOSE_FIGURE: OnCloseFigure(); return TRUE;
        case IDC_DELETE: OnDeleteFigure(); return TRUE;
        default: break;
        }
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// ------------------------------------------------------------------ layout

void CFigureListDlg::OnPaint()
{
    if (IsArrangeRequested() && m_newFigure.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        const int w = client.Width() - 5;
        const int top = client.top + 3;
        int x = client.left + 1;
        auto place = [&](CToolButton& button, int width) {
            button.MoveWindow(x, top, width, 32, TRUE);
            x += width + 1;
        };
        place(m_activeOnly, w / 4);
        place(m_switchActive, w / 4);
        place(m_newFigure, w / 6);
        place(m_closeFigure, w / 6);
        // The last button takes the remaining width, which absorbs the rounding of the divisions.
        // For a client area 605 wide starting at 0, the buttons start at 1, 152, 303, 404 and 505,
        // and the last is 99 wide.
        place(m_deleteFigure, client.right - 1 - x);
        const int gridTop = top + 32 + 2;
        m_grid.MoveWindow(client.left + 1, gridTop, client.Width() - 2, client.bottom - 1 - gridTop, TRUE);
        // Ends the request, so later paints do not move the windows again.
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}
