/*
 * Gives grid tests a parent window that logs what the grid reports and a fixture that builds the
 * windows around each test. SetUp creates the host, then a test calls MakeGrid to put a grid in
 * it. Notifications reach the host's WindowProc, which appends them to the notes that CountNotes
 * later searches.
 */
#include "GridTestSupport.h"

#include <climits>
#include <unistd.h>

LRESULT GridHost::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == GVN_ENDLABELEDIT) {
            auto* info = reinterpret_cast<GV_DISPINFO*>(lParam);
            notes.push_back({ hdr->code, info->item.row, info->item.col, std::string(info->item.strText),
                info->item.lParam, (info->item.nState & GVIS_CHECKED) != 0 });
            // The test sets this answer beforehand, and it goes back to the sender as the result
            // of the end-edit notification.
            return endEditAnswer;
        }
        if (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == GVN_SELCHANGED
            || hdr->code == GVN_COLUMNCLICK) {
            auto* nm = reinterpret_cast<NM_GRIDVIEW*>(lParam);
            // The cast yields null when the sender is not a permanently mapped CGridCtrl, and the
            // note then records the cell as unchecked.
            const auto* grid = dynamic_cast<CGridCtrl*>(CWnd::FromHandlePermanent(hdr->hwndFrom));
            notes.push_back({ hdr->code, nm->iRow, nm->iColumn, "", 0,
                grid != nullptr && grid->GetCheck(nm->iRow, nm->iColumn) != FALSE });
            return 0;
        }
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void GridTest::SetUp()
{
    UiUseHeadless(1024, 768);
    UiSetManualClock(true);
    UiSetStallTimeout(1500);
    // A fatal failure here makes GoogleTest skip the test body.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "Grid host",
        WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(10, 10, 430, 350), nullptr, 0));
}

void GridTest::TearDown()
{
    UiDestroyAllWindows();
    // Pumps what the destruction left queued while the manual clock is still on.
    UiPumpUntilIdle();
    UiSetManualClock(false);
}

void GridTest::MakeGrid(int rows, int cols, int fixedRows, int fixedCols, bool fill)
{
    ASSERT_TRUE(grid.Create(
        CRect(0, 0, 400, 300), &host, 1150, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL));
    grid.SetColumnCount(cols);
    grid.SetRowCount(rows);
    grid.SetFixedRowCount(fixedRows);
    grid.SetFixedColumnCount(fixedCols);
    if (fill)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                CString t;
                t.Format("%d,%d", r, c);
                grid.SetItemText(r, c, t);
            }
    UiPumpUntilIdle();
}

CPoint GridTest::CellCentre(int row, int col) const
{
    CRect r;
    grid.GetCellRect(row, col, &r);
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

int GridTest::CountNotes(UINT code) const
{
    int n = 0;
    for (const auto& note : host.notes)
        n += note.code == code;
    return n;
}

