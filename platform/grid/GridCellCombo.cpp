#include "platform/grid/GridCellCombo.h"

#include "platform/grid/InPlaceEdit.h"

#include <algorithm>

namespace {

// At most this many options show at once; more scroll.
constexpr int kListRowsShown = 8;
// Room at the cell's right edge for the drop-down arrow.
constexpr int kArrowRoom = 14;

} // namespace

CGridCellCombo::CGridCellCombo(std::vector<CString> options)
    : m_options(std::move(options))
{
}

CGridCellCombo::CGridCellCombo(std::initializer_list<CString> options)
    : m_options(options)
{
}

CWnd* CGridCellCombo::CreateEditor(
    CWnd* grid, const CRect& rect, DWORD, UINT id, int row, int col, const CString& text, UINT firstKey) const
{
    auto* list = new CInPlaceList(grid, rect, id, row, col, m_options, text, firstKey);
    if (list->m_hWnd == nullptr) {
        delete list;
        return nullptr;
    }
    return list;
}

void CGridCellCombo::DrawMark(CDC* dc, const CRect& cell, CRect& text, bool editable, const GV_ITEM&) const
{
    if (!editable || cell.Width() < 2 * kArrowRoom)
        return;
    const int cx = cell.right - kArrowRoom / 2 - 1;
    const int cy = cell.top + cell.Height() / 2;
    const POINT arrow[3] = { { cx - 4, cy - 2 }, { cx + 4, cy - 2 }, { cx, cy + 2 } };
    GridFillTriangle(dc, arrow, ::GetSysColor(COLOR_BTNTEXT));
    text.right = std::min(text.right, static_cast<LONG>(cell.right - kArrowRoom));
}

// ---- the in-place list ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CInPlaceList, CComboBox)

BEGIN_MESSAGE_MAP(CInPlaceList, CComboBox)
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
ON_WM_DESTROY()
ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
ON_CONTROL_REFLECT(CBN_SELENDCANCEL, OnSelEndCancel)
ON_CONTROL_REFLECT(CBN_CLOSEUP, OnCloseUp)
END_MESSAGE_MAP()

CInPlaceList::CInPlaceList(CWnd* grid, const CRect& rect, UINT id, int row, int col,
    const std::vector<CString>& options, const CString& text, UINT firstKey)
    : m_nRow(row)
    , m_nCol(col)
    , m_sInitText(text)
{
    if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, rect, grid, id))
        return;
    if (grid != nullptr)
        SetFont(grid->GetFont());
    int widest = 0;
    {
        CClientDC dc(grid != nullptr ? grid : this);
        CFont* oldFont = dc.SelectObject(GetFont());
        for (const CString& option : options) {
            AddString(option);
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(option).cx));
        }
        dc.SelectObject(oldFont);
    }
    SetCurSel(FindStringExact(-1, text));
    // Closed, the list is exactly the cell; dropped, it shows the options
    // below it, at least as wide as the widest of them.
    SetItemHeight(-1, static_cast<UINT>(std::max(1, rect.Height() - 6)));
    const int shown = std::clamp(static_cast<int>(options.size()), 1, kListRowsShown);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height() + 2 + shown * GetItemHeight(0),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const int scrollBar = static_cast<int>(options.size()) > shown ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
    SetDroppedWidth(static_cast<UINT>(widest + 8 + scrollBar));
    SetFocus();
    ShowDropDown(TRUE);
    if (firstKey >= VK_SPACE && firstKey < 127)
        PostMessage(WM_CHAR, firstKey, 0);
}

UINT CInPlaceList::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CInPlaceList::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    switch (ch) {
    case VK_TAB:
        // Tab takes the highlighted option and moves on, as Enter takes it.
        m_nLastKey = VK_TAB;
        if (GetDroppedState())
            DefWindowProc(WM_KEYDOWN, VK_RETURN, 0);
        else
            GetParent()->SetFocus();
        return;
    case VK_RETURN:
    case VK_ESCAPE:
        m_nLastKey = ch;
        if (!GetDroppedState()) {
            GetParent()->SetFocus();
            return;
        }
        break;
    default:
        break;
    }
    CComboBox::OnKeyDown(ch, repeat, flags);
}

void CInPlaceList::OnSelEndOk()
{
    m_bChosen = true;
}

void CInPlaceList::OnSelEndCancel()
{
    m_bChosen = false;
}

void CInPlaceList::OnDestroy()
{
    // Going with its grid (or its dialog) is no choice: nothing is reported
    // to owners that may be going too.
    m_bEnding = true;
    CComboBox::OnDestroy();
}

void CInPlaceList::OnCloseUp()
{
    if (m_bEnding)
        return;
    // The list closing ends the edit: with the option chosen, or, without
    // a choice, as Escape does.
    if (!m_bChosen)
        m_nLastKey = VK_ESCAPE;
    if (::GetFocus() == m_hWnd)
        GetParent()->SetFocus();
    else
        EndEdit();
}

void CInPlaceList::OnKillFocus(CWnd* newWnd)
{
    CComboBox::OnKillFocus(newWnd);
    EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_bEnding || m_hWnd == nullptr)
        return;
    m_bEnding = true;
    // Enter on a list where nothing is highlighted chooses nothing.
    const bool chosen = m_bChosen && m_nLastKey != VK_ESCAPE && GetCurSel() >= 0;
    SendGridEndEdit(this, m_nRow, m_nCol, chosen ? GetWindowTextString() : m_sInitText, m_nLastKey);
}

void CInPlaceList::PostNcDestroy()
{
    delete this;
}
