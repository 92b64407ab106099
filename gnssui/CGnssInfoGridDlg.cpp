/*
 * Drives the grid dialogs: a tick calls the derived UpdateValues and sets timer 1 again, painting
 * places the grid on request, and finished queries are passed to m_queries.
 */
#include "gnssui/CGnssInfoGridDlg.h"

namespace {

const UINT g_queryDone = GnssQueryDoneMessage();

} // namespace

IMPLEMENT_DYNAMIC(CGnssInfoGridDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CGnssInfoGridDlg, CXGDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_REGISTERED_MESSAGE(g_queryDone, OnQueryDone)
END_MESSAGE_MAP()

CGnssInfoGridDlg::CGnssInfoGridDlg(UINT id, CWnd* parent)
    : CXGDialog(id, parent)
{
    SetBodyWindow(&m_grid);
}

void CGnssInfoGridDlg::OnTimer(UINT_PTR id)
{
    UpdateValues();
    CXGDialog::OnTimer(id);
    // The window is tested here because UpdateValues may have closed the dialog.
    if (id == 1 && GetSafeHwnd() != nullptr)
        SetTimer(1, 1000, nullptr);
}

void CGnssInfoGridDlg::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        PlaceGnssGrid(*this, m_grid, 1, true);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}

LRESULT CGnssInfoGridDlg::OnQueryDone(WPARAM kind, LPARAM)
{
    m_queries.Answered(static_cast<int>(kind));
    return 0;
}
