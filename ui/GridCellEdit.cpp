#include "ui/GridCellEdit.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CGridCellEdit, CPointIdEdit)

BEGIN_MESSAGE_MAP(CGridCellEdit, CPointIdEdit)
ON_WM_KEYDOWN()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// One flag for all editors: an editor that reports its end may move the
// focus, and that must not start a second report.
bool g_endingEdit = false;

} // namespace

CGridCellEdit::CGridCellEdit(
    CWnd* parent, CRect& rect, DWORD style, UINT id, int row, int column, CString initialText, UINT firstKey)
    : m_nRow(row)
    , m_nColumn(column)
    , m_sInitText(initialText)
    , m_bExitOnArrows(firstKey != VK_LBUTTON)
    , m_Rect(rect)
{
    if (!Create(style | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, parent, id))
        return;
    if (parent != nullptr)
        SetFont(parent->GetFont());
    SetWindowText(initialText);
    SetFocus();
    int end = initialText.GetLength();
    switch (firstKey) {
    case VK_LBUTTON:
    case VK_RETURN:
        SetSel(end, end);
        return;
    case VK_BACK:
        SetSel(end, end);
        break;
    default:
        // Tab and the keys from space to the arrows select the text and
        // do nothing more; any other key replaces the text.
        SetSel(0, -1);
        if (firstKey == VK_TAB || (firstKey >= VK_SPACE && firstKey <= VK_DOWN))
            return;
        break;
    }
    PostMessage(firstKey > 127 ? WM_IME_CHAR : WM_CHAR, firstKey, 0);
}

CGridCellEdit::~CGridCellEdit() = default;

BOOL CGridCellEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_SYSCHAR)
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

void CGridCellEdit::PostNcDestroy()
{
    delete this;
}

int CGridCellEdit::OnCreate(LPCREATESTRUCT cs)
{
    return CPointIdEdit::OnCreate(cs);
}

UINT CGridCellEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CGridCellEdit::OnLButtonDown(UINT flags, CPoint point)
{
    CPointIdEdit::OnLButtonDown(flags, point);
}

void CGridCellEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    CPointIdEdit::OnLButtonDblClk(flags, point);
}

void CGridCellEdit::ReturnFocusToGrid()
{
    if (CWnd* grid = GetParent())
        grid->SetFocus();
}

void CGridCellEdit::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if ((ch == VK_PRIOR || ch == VK_NEXT || ch == VK_DOWN || ch == VK_UP || ch == VK_RIGHT || ch == VK_LEFT)
        && (m_bExitOnArrows || (::GetKeyState(VK_CONTROL) & 0x8000))) {
        m_nLastChar = static_cast<int>(ch);
        ReturnFocusToGrid();
        return;
    }
    // The key pad writes its text and posts Enter as a key-down.
    if (ch == VK_RETURN && m_bKeyPadDone) {
        m_nLastChar = VK_RETURN;
        ReturnFocusToGrid();
        return;
    }
    CPointIdEdit::OnKeyDown(ch, repeat, flags);
}

void CGridCellEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_TAB || ch == VK_RETURN) {
        m_nLastChar = static_cast<int>(ch);
        ReturnFocusToGrid();
        return;
    }
    if (ch == VK_ESCAPE) {
        SetWindowText(m_sInitText);
        m_nLastChar = static_cast<int>(ch);
        ReturnFocusToGrid();
        return;
    }
    CPointIdEdit::OnChar(ch, repeat, flags);

    // Grow to the right while the text (and two blanks) is wider than the
    // box, within the grid's client area.
    CString text = GetWindowTextString() + "  ";
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    CSize size = dc.GetTextExtent(text);
    dc.SelectObject(old);
    if (size.cx > m_Rect.Width()) {
        CRect parentRect;
        if (CWnd* grid = GetParent())
            grid->GetClientRect(&parentRect);
        m_Rect.right = std::min(m_Rect.left + size.cx, parentRect.right);
        MoveWindow(&m_Rect, TRUE);
    }
}

void CGridCellEdit::OnKillFocus(CWnd* newWnd)
{
    CPointIdEdit::OnKillFocus(newWnd);
    EndEdit();
}

void CGridCellEdit::EndEdit()
{
    if (m_nBusy == 1 || g_endingEdit || m_hWnd == nullptr)
        return;
    g_endingEdit = true;
    GV_DISPINFO info;
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.row = m_nRow;
    info.item.col = m_nColumn;
    GetTextWithoutHint(info.item.strText);
    info.item.lParam = static_cast<LPARAM>(m_nLastChar);
    if (CWnd* owner = GetOwner() ? GetOwner() : GetParent())
        owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    g_endingEdit = false;
    // Closed from the queue, so that the window does not go while its own
    // kill-focus message is being handled.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        PostMessage(WM_CLOSE, 0, 0);
}
