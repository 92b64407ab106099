/*
 * Shows a resection solver's observations in a grid, one row each, and solves again when a flag
 * cell is ticked or unticked. DoModalWith keeps the solver pointer, OnInitDialog builds the
 * header, and Refresh solves and rewrites the rows. A changed check cell comes back through
 * OnGridCheck to FlagChanged, which writes the flag into the observation and calls Refresh. The
 * link runs both ways: the observation holds its gridRow, and the row's ColPoint item data holds
 * the observation pointer, which the solver owns.
 */
#include "measure/CResectionResultDlg.h"

#include "foundation/UnitsSettings.h"
#include "measure/CResectionSolver.h"
#include "platform/grid/GridCellCheck.h"
#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"

namespace {

constexpr double kResultUnset = -99999999.0;

DialogTemplate MakeResectionResultTemplate()
{
    DialogTemplate t;
    t.id = CResectionResultDlg::IDD;
    t.cx = 184;
    t.cy = 94;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Three lines of information: "Invalid Solution:" and the reason, which
    // may wrap.
    t.AddItem("Static", "Info", CResectionResultDlg::IdInfo, 3, 5, 178, 24, SS_LEFT);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CResectionResultDlg::IdGrid, 1, 30, 182, 62, WS_TABSTOP | WS_BORDER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeResectionResultTemplate);

// Errors of directions are shown as the smaller turn, in (-180, 180].
double SignedDegrees(double angle)
{
    // 190 becomes -170, and -180 becomes 180 because the lower bound is excluded.
    while (angle > 180.0)
        angle -= 360.0;
    while (angle <= -180.0)
        angle += 360.0;
    return angle;
}

} // namespace

BEGIN_MESSAGE_MAP(CResectionResultDlg, CXGDialog)
ON_WM_PAINT()
ON_NOTIFY(GVN_ENDLABELEDIT, CResectionResultDlg::IdGrid, OnGridCheck)
END_MESSAGE_MAP()

CResectionResultDlg::CResectionResultDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_checkKind(std::make_shared<CGridCellCheck>())
{
}

CResectionResultDlg::~CResectionResultDlg() = default;

INT_PTR CResectionResultDlg::DoModalWith(CResectionSolver* solver)
{
    // Set before DoModal because OnInitDialog already solves through it. The dialog does not own
    // the solver, which must outlive the call; with null the grid shows only its header.
    m_solver = solver;
    return DoModal();
}

void CResectionResultDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IdInfo, m_info);
    DDX_Text(dx, IdInfo, m_infoText);
}

BOOL CResectionResultDlg::OnInitDialog()
{
    SetCaption("Resection");
    SetHelpTopic("measurement-mode-reference-point.htm");
    SetButtonLayout(2);
    CXGDialog::OnInitDialog();
    m_grid.SubclassDlgItem(IdGrid, this);
    m_grid.DeleteAllItems();
    m_grid.SetEditable(TRUE);
    // Each observation remembers its row index in gridRow, so sorting the rows by a header click
    // would break that link.
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetColumnCount(7);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
    static const char* const kTitles[7] = { "Point", "Backsight", "Use H", "Use V", "HA Error", "HD Error",
        "VD Error" };
    static const int kWidths[7] = { 50, 55, 50, 50, 80, 80, 80 };
    for (int c = 0; c < 7; ++c) {
        m_grid.SetItemText(0, c, kTitles[c]);
        m_grid.SetColumnWidth(c, kWidths[c]);
    }
    // gridRow lives in the solver's observations and outlasts the dialog window. Without the
    // reset, a second showing would find old indexes, skip InsertRow and write to rows the new
    // grid does not have.
    if (m_solver != nullptr)
        m_solver->ResetGridRows();
    Refresh();
    return TRUE;
}

void CResectionResultDlg::Refresh()
{
    if (m_solver == nullptr)
        return;
    m_solver->Solve();
    const bool valid = m_solver->IsValid() != 0;
    m_infoText = CString(valid ? "Valid Solution:\n" : "Invalid Solution:\n") + m_solver->GetMessage();
    if (m_info.GetSafeHwnd() != nullptr)
        m_info.SetWindowText(m_infoText);
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    // The walk uses the solver's single cursor, so nothing inside the loop may start another walk
    // over the observations.
    for (CResectionObservation* obs = m_solver->GetFirstObservation(); obs != nullptr;
         obs = m_solver->GetNextObservation()) {
        if (obs->gridRow == -1) {
            obs->gridRow = m_grid.InsertRow("");
            // Only the flags' check cells change.
            for (int column : { static_cast<int>(ColPoint), static_cast<int>(ColHA), static_cast<int>(ColHD),
                     static_cast<int>(ColVD) })
                m_grid.SetItemState(obs->gridRow, column, GVIS_READONLY);
        }
        const int row = obs->gridRow;
        m_grid.SetItemData(row, ColPoint, reinterpret_cast<LPARAM>(obs));
        m_grid.SetItemText(row, ColPoint, obs->name);
        const int32_t flags[] = { obs->backsight, obs->useH, obs->useV };
        for (int column = ColBacksight; column <= ColUseV; ++column) {
            m_grid.SetCellKind(row, column, m_checkKind);
            m_grid.SetCheck(row, column, flags[column - ColBacksight] != 0);
        }
        CString ha, hd, vd;
        // A failed Solve leaves the error fields as they were, perhaps with figures of an earlier
        // solution, so the cells stay blank. For example, two points with distances give three
        // equations; unticking Use H on one of them leaves a single equation, too few to solve.
        if (valid && units != nullptr) {
            if (obs->HAError != kResultUnset)
                ha = units->FormatAngle(SignedDegrees(obs->HAError), 0, 0, 0, -1);
            if (obs->HDError != kResultUnset)
                hd = units->FormatDistance(obs->HDError, 0, 0, 0, -1);
            if (obs->VDError != kResultUnset)
                vd = units->FormatDistance(obs->VDError, 0, 0, 0, -1);
        }
        m_grid.SetItemText(row, ColHA, ha);
        m_grid.SetItemText(row, ColHD, hd);
        m_grid.SetItemText(row, ColVD, vd);
    }
    m_grid.Invalidate();
}

void CResectionResultDlg::FlagChanged(int row, int column)
{
    if (row < 1 || m_solver == nullptr || m_grid.GetSafeHwnd() == nullptr || row >= m_grid.GetRowCount())
        return;
    auto* obs = reinterpret_cast<CResectionObservation*>(m_grid.GetItemData(row, ColPoint));
    if (obs == nullptr)
        return;
    const int32_t checked = m_grid.GetCheck(row, column) ? 1 : 0;
    switch (column) {
    case ColBacksight:
        // One backsight at most: ticking moves the mark, unticking leaves none.
        m_solver->ClearBacksightFlags();
        // Set after the clearing, which also wipes this observation's own mark. Solve does not
        // read this flag: its reference direction is the first observation with Use H on, so
        // moving the backsight leaves the errors unchanged.
        obs->backsight = checked;
        break;
    case ColUseH: obs->useH = checked; break;
    case ColUseV: obs->useV = checked; break;
    default: return;
    }
    Refresh();
}

void CResectionResultDlg::OnGridCheck(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* info = reinterpret_cast<const GV_DISPINFO*>(header);
    FlagChanged(info->item.row, info->item.col);
}

void CResectionResultDlg::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        m_rearrange = 0;
        if (m_info.GetSafeHwnd() != nullptr)
            m_info.MoveWindow(client.left + 5, client.top + 10, client.right - client.left - 5, 30, TRUE);
        if (m_grid.GetSafeHwnd() != nullptr) {
            const int top = client.top + 10 + 30 + 1;
            m_grid.MoveWindow(client.left + 1, top, client.Width() - 2, client.bottom - 1 - top, TRUE);
            m_grid.ShowWindow(SW_SHOW);
        }
    }
    // Runs on every paint, arranged or not: the default handling validates the update region,
    // without which Windows would keep sending WM_PAINT.
    Default();
}
