/*
 * Runs the edit of one grid cell from its opening key to its closing message. The constructor
 * creates the window and places the caret by that key. An ending key is stored in m_nLastChar
 * before the focus goes to the parent, since losing the focus is what calls EndEdit. That sends
 * the text and key to the grid and posts WM_CLOSE, after which PostNcDestroy deletes the object,
 * so it must be created with new.
 */
#include "platform/grid/InPlaceEdit.h"

IMPLEMENT_DYNAMIC(CInPlaceEdit, CEdit)

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* parent, const CRect& rect, DWORD style, UINT id, int row, int col,
    const CString& text, UINT firstKey)
    : m_nRow(row)
    , m_nCol(col)
    , m_sInitText(text)
    , m_bExitOnArrows(firstKey != VK_LBUTTON)
{
    if (!Create(style | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, parent, id))
        return;
    if (parent != nullptr)
        SetFont(parent->GetFont());
    SetWindowText(text);
    SetFocus();
    int end = text.GetLength();
    switch (firstKey) {
    case VK_LBUTTON:
    case VK_RETURN:
        SetSel(end, end);
        return;
    case VK_BACK:
        // The Backspace posted below then deletes the last character.
        SetSel(end, end);
        break;
    default:
        if (firstKey == VK_TAB || (firstKey >= VK_SPACE && firstKey <= VK_DOWN)) {
            SetSel(0, -1);
            return;
        }
        // With everything selected, the character posted below replaces the old text.
        SetSel(0, -1);
        break;
    }
    PostMessage(firstKey > 127 ? WM_IME_CHAR : WM_CHAR, firstKey, 0);
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CInPlaceEdit::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if ((ch == VK_PRIOR || ch == VK_NEXT || ch == VK_DOWN || ch == VK_UP || ch == VK_RIGHT || ch == VK_LEFT)
        && (m_bExitOnArrows || (::GetKeyState(VK_CONTROL) & 0x8000))) {
        m_nLastChar = ch;
        GetParent()->SetFocus();
        return;
    }
    CEdit::OnKeyDown(ch, repeat, flags);
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_TAB || ch == VK_RETURN) {
        m_nLastChar = ch;
        GetParent()->SetFocus();
        return;
    }
    if (ch == VK_ESCAPE) {
        // Restored before the focus moves, because EndEdit reads the text back from the window.
        SetWindowText(m_sInitText);
        m_nLastChar = ch;
        GetParent()->SetFocus();
        return;
    }
    CEdit::OnChar(ch, repeat, flags);
}

void CInPlaceEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    if (m_bEnding || m_hWnd == nullptr)
        return;
    // Set before sending, so that a focus change while the grid handles the message cannot report
    // the edit twice.
    m_bEnding = true;
    SendGridEndEdit(this, m_nRow, m_nCol, GetWindowTextString(), m_nLastChar);
}

void SendGridEndEdit(CWnd* editor, int row, int col, const CString& text, UINT lastKey)
{
    GV_DISPINFO info;
    info.hdr.hwndFrom = editor->m_hWnd;
    info.hdr.idFrom = static_cast<UINT_PTR>(editor->GetDlgCtrlID());
    info.hdr.code = GVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT | LVIF_PARAM;
    info.item.row = row;
    info.item.col = col;
    info.item.strText = text;
    info.item.lParam = static_cast<LPARAM>(lastKey);
    if (CWnd* grid = editor->GetParent())
        grid->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    // Closed from the queue: the window goes after this message returns.
    if (editor->m_hWnd != nullptr)
        editor->PostMessage(WM_CLOSE, 0, 0);
}

void CInPlaceEdit::PostNcDestroy()
{
    delete this;
}
