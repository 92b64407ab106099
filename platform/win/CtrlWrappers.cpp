/*
 * Turns typed C++ calls into the messages of the standard Windows controls and casts the replies
 * back to typed results. The objects cache nothing: state is read from and written to the window,
 * so the window must exist, through Create or by attachment, before the other methods are of use.
 * The scroll bar differs by calling API functions on its handle, and the tooltip methods that
 * concern one tool first describe it in a TOOLINFO built by MakeToolInfo. Error codes from the
 * controls are passed on as they are, except in the CString text getters, which turn them into an
 * empty string.
 */
#include "platform/win/Controls.h"

#include "platform/base/ResourceText.h"

#include <string>

// These classes get run-time type information with CWnd as base but no creation function, so
// IsKindOf works on them while creating one through its CRuntimeClass yields null. A new control
// class needs its own line here to match DECLARE_DYNAMIC in the header.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

// ---- static ----------------------------------------------------------------------------

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
}
HICON CStatic::SetIcon(HICON icon)
{
    // STM_SETICON takes the handle in wParam, unlike STM_SETIMAGE below, which takes the image
    // type there and the handle in lParam.
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(SendMessage(STM_GETICON));
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const
{
    // The type in wParam must match what was set: asking for IMAGE_BITMAP does not return an icon.
    return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}

// ---- button ----------------------------------------------------------------------------

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_BUTTON, caption, style, rect, parent, id);
}
UINT CButton::GetState() const
{
    // The reply is a set of bits, with the check state, the pressed look and the focus combined.
    // Test it with the BST_ masks instead of comparing the whole value; GetCheck returns the check
    // state alone.
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL highlight)
{
    SendMessage(BM_SETSTATE, highlight);
}
int CButton::GetCheck() const
{
    return static_cast<int>(SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}
UINT CButton::GetButtonStyle() const
{
    // The low 16 bits of a window style belong to the control class and the high 16 to the window
    // manager. A visible owner-drawn child with style 0x5000000B gives 0x000B, which is
    // BS_OWNERDRAW. Flags such as text alignment also lie in the low half, so mask further before
    // comparing button kinds.
    return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    // The button's kind is changed by message and not by writing the style bits, so that the
    // control can adjust itself and repaint when redraw is set.
    SendMessage(BM_SETSTYLE, style, redraw);
}
HICON CButton::SetIcon(HICON icon)
{
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const
{
    return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON));
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
}
// Deliberately paints nothing, so a plain CButton with the owner-draw style stays blank until a
// derived class overrides this.
void CButton::DrawItem(LPDRAWITEMSTRUCT) { }

// Receives messages that the parent reflects back to the control. Only WM_DRAWITEM is taken here;
// the rest goes to CWnd, and an override in a derived class should likewise pass on what it does
// not handle.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    // lParam carries the DRAWITEMSTRUCT. It belongs to the sender and is valid only during this
    // call, so DrawItem must not keep the pointer.
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The caller may pass no result slot. The message counts as handled either way, even when
    // DrawItem is the empty default.
    if (result)
        *result = TRUE;
    return TRUE;
}

// ---- edit ------------------------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // An edit control starts without text, since null is passed as its caption. Set the text after
    // creation.
    return CWnd::Create(WC_EDIT, nullptr, style, rect, parent, id);
}
BOOL CEdit::CanUndo() const
{
    return static_cast<BOOL>(SendMessage(EM_CANUNDO));
}
int CEdit::GetLineCount() const
{
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}
BOOL CEdit::GetModify() const
{
    return static_cast<BOOL>(SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL modified)
{
    SendMessage(EM_SETMODIFY, modified);
}
void CEdit::GetRect(LPRECT rect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}
DWORD CEdit::GetSel() const
{
    // Start is in the low word and end in the high word of the reply, so offsets above 65535 do
    // not fit. The overload below has no such limit.
    return static_cast<DWORD>(SendMessage(EM_GETSEL));
}
void CEdit::GetSel(int& start, int& end) const
{
    // The control writes the two offsets through these pointers as 32-bit values, so the locals
    // must be DWORDs. The packed return value is ignored because it would cut long offsets.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}
int CEdit::GetLine(int index, LPSTR buffer, int max) const
{
    // EM_GETLINE has no argument for the buffer size; it reads the size from the first word of the
    // buffer, which must therefore be written before the message is sent. With max 80 the first
    // two bytes hold 80 until the text overwrites them. The size must fit in 16 bits, and the
    // buffer needs room for that word.
    if (buffer == nullptr || max <= 0)
        return 0;
    *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(max);
    // Returns the number of characters copied. The control adds no terminating null, so a caller
    // that wants a C string must write it at that position and leave room for it.
    return static_cast<int>(
        SendMessage(EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
void CEdit::LimitText(int chars)
{
    // A limit of 0, the default, asks for the control's largest limit, not for an empty field. The
    // limit restrains typing and pasting, not text set by the program.
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars));
}
void CEdit::SetLimitText(UINT max)
{
    SendMessage(EM_SETLIMITTEXT, max);
}
UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}
int CEdit::LineFromChar(int index) const
{
    // With -1 the control answers for the line where the selection starts, or the caret's line
    // when nothing is selected.
    return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(index)));
}
int CEdit::LineIndex(int line) const
{
    // With -1 the control answers for the line holding the caret. A line number past the last line
    // gives -1, so check the result before using it as an offset.
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line)));
}
int CEdit::LineLength(int line) const
{
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(line)));
}
void CEdit::LineScroll(int lines, int chars)
{
    // The message takes the horizontal amount first and the vertical one second, the reverse of
    // this method's parameters. Both are relative to the current scroll position.
    SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines);
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
}
void CEdit::SetPasswordChar(TCHAR ch)
{
    // The cast to unsigned char keeps codes above 127 from being sign-extended: where char is
    // signed, 0xB7 would otherwise arrive as a huge WPARAM and not as 0xB7. Passing 0 turns
    // masking off.
    SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch));
}
TCHAR CEdit::GetPasswordChar() const
{
    return static_cast<TCHAR>(SendMessage(EM_GETPASSWORDCHAR));
}
BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly));
}
void CEdit::SetSel(DWORD selection, BOOL noScroll)
{
    // Each half is widened as a signed 16-bit number so that 0xFFFF becomes -1, which the control
    // treats specially. For example 0xFFFF0000 has low word 0 and high word 0xFFFF, giving start 0
    // and end -1, which selects the whole text. Without the casts the end would be 65535.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<int>(static_cast<short>(LOWORD(selection)))),
        static_cast<LPARAM>(static_cast<short>(HIWORD(selection))));
    // EM_SETSEL does not scroll by itself, so bringing the caret into view takes a second message,
    // sent after the selection has moved.
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}
void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // The ends go through at full width: 0 and -1 select everything, and a start of -1 removes the
    // selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}
BOOL CEdit::Undo()
{
    return static_cast<BOOL>(SendMessage(EM_UNDO));
}
void CEdit::Clear()
{
    SendMessage(WM_CLEAR);
}
void CEdit::Copy()
{
    SendMessage(WM_COPY);
}
void CEdit::Cut()
{
    SendMessage(WM_CUT);
}
void CEdit::Paste()
{
    SendMessage(WM_PASTE);
}
void CEdit::EmptyUndoBuffer()
{
    SendMessage(EM_EMPTYUNDOBUFFER);
}
int CEdit::GetFirstVisibleLine() const
{
    return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
}
BOOL CEdit::FmtLines(BOOL addEol)
{
    return static_cast<BOOL>(SendMessage(EM_FMTLINES, addEol));
}
void CEdit::SetMargins(UINT left, UINT right)
{
    // Both flags are set, so both margins are always replaced; to change one, read the other from
    // GetMargins first. The left margin goes in the low word and the right in the high word: 4 and
    // 6 become 0x00060004.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
}
DWORD CEdit::GetMargins() const
{
    return static_cast<DWORD>(SendMessage(EM_GETMARGINS));
}
CPoint CEdit::PosFromChar(UINT ch) const
{
    // The reply packs x in the low word and y in the high word, and CPoint's one-argument
    // constructor unpacks it.
    return CPoint(static_cast<LPARAM>(SendMessage(EM_POSFROMCHAR, ch)));
}
int CEdit::CharFromPos(CPoint point) const
{
    return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y)));
}
BOOL CEdit::SetTabStops(int count, LPINT stops)
{
    return static_cast<BOOL>(
        SendMessage(EM_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops)));
}

// ---- combo box ---------------------------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_COMBOBOX, nullptr, style, rect, parent, id);
}
int CComboBox::GetCount() const
{
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}
int CComboBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}
int CComboBox::SetCurSel(int select)
{
    // Passing -1 clears the selection and also returns CB_ERR, so a negative result is not a
    // failure in that case. Changing the selection this way does not send the parent a
    // CBN_SELCHANGE.
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(select)));
}
DWORD CComboBox::GetEditSel() const
{
    return static_cast<DWORD>(SendMessage(CB_GETEDITSEL));
}
BOOL CComboBox::SetEditSel(int start, int end)
{
    // Both ends travel in lParam, start low and end high, unlike the edit control's EM_SETSEL. A
    // start of 0 with an end of -1 packs to 0xFFFF0000 and selects all the text.
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
BOOL CComboBox::LimitText(int max)
{
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(max)));
}
DWORD_PTR CComboBox::GetItemData(int index) const
{
    // A failure returns CB_ERR, which is -1, in the same channel as the data. An item whose stored
    // value is itself -1 cannot be told from a bad index.
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void* CComboBox::GetItemDataPtr(int index) const
{
    // After a failure the pointer has all bits set and is not null, so a null test alone does not
    // catch a bad index.
    return reinterpret_cast<void*>(GetItemData(index));
}
int CComboBox::SetItemDataPtr(int index, void* data)
{
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
}
int CComboBox::GetLBText(int index, LPSTR text) const
{
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
void CComboBox::GetLBText(int index, CString& text) const
{
    int len = GetLBTextLen(index);
    // GetLBTextLen gives a negative code for a bad index. This test must come before the size is
    // computed, because casting a negative length to size_t would ask for an enormous buffer.
    if (len < 0) {
        text.Empty();
        return;
    }
    // One byte more than the length leaves room for the terminating null the control writes: a
    // 4-character item gets a 5-byte buffer.
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    // buf.data() is a char pointer, so this picks the LPSTR overload and does not recurse.
    GetLBText(index, buf.data());
    text = CString(buf.c_str());
}
int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}
int CComboBox::SetItemHeight(int index, UINT height)
{
    // Index -1 addresses the selection field and not a list item. For lists whose items share one
    // height, use index 0.
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}
int CComboBox::GetItemHeight(int index) const
{
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
int CComboBox::FindString(int startAfter, LPCSTR text) const
{
    // Matches items that begin with the text, ignoring case. The search starts after the given
    // item and wraps round, so -1 covers the list from the top; FindStringExact wants the whole
    // item to match.
    return static_cast<int>(
        SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::FindStringExact(int startAfter, LPCSTR text) const
{
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::SelectString(int startAfter, LPCSTR text)
{
    // Uses the same prefix search as FindString but also selects the item found. When nothing
    // matches, the current selection is left alone.
    return static_cast<int>(
        SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::AddString(LPCSTR text)
{
    // Returns the index at which the item landed. In a sorted list that need not be the end, so
    // use the result for SetItemData and not GetCount() - 1.
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}
int CComboBox::InsertString(int index, LPCSTR text)
{
    // Places the item exactly at the index, without regard to sorting; -1 appends it.
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}
void CComboBox::ShowDropDown(BOOL show)
{
    SendMessage(CB_SHOWDROPDOWN, show);
}
BOOL CComboBox::GetDroppedState() const
{
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}
void CComboBox::GetDroppedControlRect(LPRECT rect) const
{
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
int CComboBox::SetTopIndex(int index)
{
    return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index)));
}
int CComboBox::GetTopIndex() const
{
    return static_cast<int>(SendMessage(CB_GETTOPINDEX));
}
int CComboBox::SetDroppedWidth(UINT width)
{
    return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width));
}
int CComboBox::GetDroppedWidth() const
{
    return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH));
}
int CComboBox::SetExtendedUI(BOOL extended)
{
    return static_cast<int>(SendMessage(CB_SETEXTENDEDUI, extended));
}
void CComboBox::Clear()
{
    SendMessage(WM_CLEAR);
}
void CComboBox::Copy()
{
    SendMessage(WM_COPY);
}
void CComboBox::Cut()
{
    SendMessage(WM_CUT);
}
void CComboBox::Paste()
{
    SendMessage(WM_PASTE);
}

// ---- list box -----------------------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTBOX, nullptr, style, rect, parent, id);
}
int CListBox::GetCount() const
{
    return static_cast<int>(SendMessage(LB_GETCOUNT));
}
int CListBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(LB_GETCURSEL));
}
int CListBox::SetCurSel(int select)
{
    // Meant for single-selection lists. As with the combo box, -1 clears the selection and returns
    // the error code although it worked.
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(select)));
}
int CListBox::GetText(int index, LPSTR buffer) const
{
    return static_cast<int>(
        SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
void CListBox::GetText(int index, CString& text) const
{
    int len = GetTextLen(index);
    // A bad index yields LB_ERR, which is negative, and leaves the caller with an empty string
    // instead of its former contents.
    if (len < 0) {
        text.Empty();
        return;
    }
    // The same sizing as in the combo box: length plus one for the terminating null.
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    GetText(index, buf.data());
    text = CString(buf.c_str());
}
int CListBox::GetTextLen(int index) const
{
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}
DWORD_PTR CListBox::GetItemData(int index) const
{
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
void* CListBox::GetItemDataPtr(int index) const
{
    return reinterpret_cast<void*>(GetItemData(index));
}
int CListBox::SetItemDataPtr(int index, void* data)
{
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
}
int CListBox::AddString(LPCSTR text)
{
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCSTR text)
{
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}
int CListBox::FindString(int startAfter, LPCSTR text) const
{
    return static_cast<int>(
        SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::FindStringExact(int startAfter, LPCSTR text) const
{
    return static_cast<int>(
        SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int startAfter, LPCSTR text)
{
    return static_cast<int>(
        SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::GetTopIndex() const
{
    return static_cast<int>(SendMessage(LB_GETTOPINDEX));
}
int CListBox::SetTopIndex(int index)
{
    return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}
int CListBox::GetItemHeight(int index) const
{
    return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}
int CListBox::SetItemHeight(int index, UINT height)
{
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
}
int CListBox::GetItemRect(int index, LPRECT rect) const
{
    return static_cast<int>(
        SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    // The point is in client coordinates and each one is cut to 16 bits. One reply answers both
    // questions, so it is kept and split below.
    DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    // The high word is nonzero when the point lies outside the client area, while the low word
    // still names the nearest item. A reply of 0x00010003 sets outside to 1 and returns 3, so
    // check outside before treating the index as a hit.
    outside = HIWORD(r);
    return LOWORD(r);
}
int CListBox::GetSel(int index) const
{
    return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index)));
}
int CListBox::SetSel(int index, BOOL select)
{
    // The message wants the new state first and the index second, the reverse of this method's
    // parameters. An index of -1 applies the state to all items. It works only on
    // multiple-selection lists.
    return static_cast<int>(SendMessage(LB_SETSEL, select, index));
}
int CListBox::GetSelCount() const
{
    return static_cast<int>(SendMessage(LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int max, LPINT items) const
{
    // max is the number of ints the array can hold, not its size in bytes. The result is how many
    // indexes were stored, or a negative code for a single-selection list.
    return static_cast<int>(
        SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items)));
}
int CListBox::SetCaretIndex(int index, BOOL scroll)
{
    // The flag does not switch scrolling on or off. With TRUE the list may stop once the item is
    // partly visible; with FALSE it scrolls until the item is fully visible.
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll));
}
int CListBox::GetCaretIndex() const
{
    return static_cast<int>(SendMessage(LB_GETCARETINDEX));
}
void CListBox::SetHorizontalExtent(int extent)
{
    // The width is in pixels. The list does not measure its items for this, so the caller has to
    // raise the extent when wider text is added.
    SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent));
}

// ---- scroll bar ---------------------------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_SCROLLBAR, nullptr, style, rect, parent, id);
}
int CScrollBar::GetScrollPos() const
{
    // SB_CTL says the handle is itself a scroll bar control and not a window with built-in bars.
    // The leading :: is needed here and in the methods below, because the member of the same name
    // hides the API function.
    return ::GetScrollPos(m_hWnd, SB_CTL);
}
int CScrollBar::SetScrollPos(int pos, BOOL redraw)
{
    return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw);
}
void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const
{
    ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos);
}
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw)
{
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
}
void CScrollBar::ShowScrollBar(BOOL show)
{
    ::ShowScrollBar(m_hWnd, SB_CTL, show);
}
BOOL CScrollBar::EnableScrollBar(UINT arrows)
{
    return ::EnableScrollBar(m_hWnd, SB_CTL, arrows);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw)
{
    ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    // The position that the API call returns is dropped and TRUE comes back whatever the outcome,
    // so read the state back with GetScrollInfo if it matters. The caller must fill in cbSize and
    // fMask beforehand.
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask)
{
    if (info == nullptr)
        return FALSE;
    // The size and mask are filled in here, overwriting whatever the caller had in them. Only the
    // fields that the mask names are then written.
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}
int CScrollBar::GetScrollLimit()
{
    // Zeroed first, so that a failed query leaves range and page at 0 and the method returns 0.
    SCROLLINFO si {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(m_hWnd, SB_CTL, &si);
    // The thumb covers a page, so its top edge stops short of the maximum by the page size less
    // one. With a maximum of 99 and a page of 10 the limit is 99 - 9 = 90, where the page shows 90
    // to 99. With a page of 0 nothing is subtracted and the limit is 99.
    return si.nMax - (si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0);
}

// ---- progress bar -------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(PROGRESS_CLASS, nullptr, style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper)
{
    // The lower limit goes in the low word and the upper in the high word. The spin button's range
    // message uses the opposite order.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}
void CProgressCtrl::SetRange32(int lower, int upper)
{
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}
void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE r {};
    // The structure receives both limits at full 32-bit width. FALSE only chooses which limit is
    // also the return value, and that is ignored here.
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&r));
    lower = r.iLow;
    upper = r.iHigh;
}
int CProgressCtrl::GetPos() const
{
    return static_cast<int>(SendMessage(PBM_GETPOS));
}
int CProgressCtrl::SetPos(int pos)
{
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::OffsetPos(int pos)
{
    // A negative amount moves the bar back. The cast to WPARAM keeps its sign for the control to
    // recover.
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(pos)));
}
int CProgressCtrl::SetStep(int step)
{
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)));
}
int CProgressCtrl::StepIt()
{
    return static_cast<int>(SendMessage(PBM_STEPIT));
}
COLORREF CProgressCtrl::SetBarColor(COLORREF color)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, color));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF color)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, color));
}

// ---- up-down --------------------------------------------------------------------------------

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(UPDOWN_CLASS, nullptr, style, rect, parent, id);
}
BOOL CSpinButtonCtrl::SetAccel(int count, UDACCEL* accel)
{
    return static_cast<BOOL>(
        SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
}
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* accel) const
{
    return static_cast<UINT>(
        SendMessage(UDM_GETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel)));
}
int CSpinButtonCtrl::SetBase(int base)
{
    return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base)));
}
UINT CSpinButtonCtrl::GetBase() const
{
    return static_cast<UINT>(SendMessage(UDM_GETBASE));
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    // A null buddy is allowed and sends a null handle, which detaches the present one. The reply
    // is the previous buddy's handle, turned back into an object.
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)));
}
int CSpinButtonCtrl::SetPos(int pos)
{
    // Only the low 16 bits of the position are sent: 70000 would arrive as 70000 - 65536 = 4464.
    // Use SetPos32 beyond the short range.
    return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)));
}
int CSpinButtonCtrl::GetPos() const
{
    return static_cast<int>(SendMessage(UDM_GETPOS));
}
int CSpinButtonCtrl::SetPos32(int pos)
{
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos));
}
int CSpinButtonCtrl::GetPos32(LPBOOL error) const
{
    // The control reports failure through the optional flag, which it sets to nonzero on error;
    // the position itself has no value reserved for that. With a null pointer a failure goes
    // unnoticed.
    return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
}
void CSpinButtonCtrl::SetRange(short lower, short upper)
{
    // This message wants the upper limit in the low word and the lower in the high word. A range
    // of -5 to 100 is sent as 0xFFFB0064; swapping the arguments to look like the progress bar's
    // would reverse the direction of the arrows.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}
DWORD CSpinButtonCtrl::GetRange() const
{
    return static_cast<DWORD>(SendMessage(UDM_GETRANGE));
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    DWORD r = GetRange();
    // Undoes the packing of SetRange. The casts to short restore the sign: in 0xFFFB0064 the high
    // word 0xFFFB becomes -5, where a plain widening would give 65531, and the low word gives 100.
    lower = static_cast<short>(HIWORD(r));
    upper = static_cast<short>(LOWORD(r));
}
void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    // The control writes straight into the caller's two variables, so no unpacking is needed.
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}

// ---- tooltips ------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A tip is a topmost popup and not a child, so that it can extend beyond its parent's edges.
    // The parent handle only makes that window the owner and may be null. The position and size
    // are left to the control, which sets them whenever it shows a tip.
    return CWnd::CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr, nullptr);
}

namespace {

// Builds the description by which the control finds a tool, so that adding, changing and deleting
// agree on its identity. That identity is the window handle plus uId; the rest starts at zero and
// is filled in by the callers that need it.
TOOLINFO MakeToolInfo(CWnd* owner, CWnd* wnd, UINT_PTR id)
{
    TOOLINFO ti {};
    ti.cbSize = sizeof ti;
    // Without a tool window the tooltip itself stands in as the owner of the tool.
    ti.hwnd = wnd ? wnd->m_hWnd : (owner ? owner->m_hWnd : nullptr);
    ti.uId = id;
    // With id 0 the tool is the whole window: its handle serves as the id, and the flag tells the
    // control to read it that way. With id 7 the tool keeps uId 7 inside the same window, so one
    // window can hold several tools.
    if (id == 0 && wnd != nullptr) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(wnd->m_hWnd);
    }
    return ti;
}

} // namespace

void CToolTipCtrl::Activate(BOOL activate)
{
    SendMessage(TTM_ACTIVATE, activate);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT toolRect, UINT_PTR toolId)
{
    TOOLINFO ti = MakeToolInfo(this, wnd, toolRect ? toolId : toolId);
    // A rectangle describes a part of the window, so the whole-window form that MakeToolInfo may
    // have chosen is undone: the flag is cleared and the plain id restored. With the flag left on,
    // the control would ignore the rectangle.
    if (toolRect != nullptr) {
        ti.rect = *toolRect;
        ti.uFlags &= ~TTF_IDISHWND;
        ti.uId = toolId;
    }
    // Makes the tooltip watch the window's mouse messages itself, so tools added here do not need
    // RelayEvent. The flag is added last so that it applies to both forms.
    ti.uFlags |= TTF_SUBCLASS;
    // The cast is needed because the structure has a non-const text field. The pointer may also be
    // the callback marker from the default argument, so do not read through it here.
    ti.lpszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect, UINT_PTR toolId)
{
    const char* text = FindResourceText(textId);
    // A missing text falls back to a literal, so null never reaches the other overload. The
    // pointer type selects that overload, which does the actual registration.
    return AddTool(wnd, text ? text : "", toolRect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = MakeToolInfo(this, wnd, toolId);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti = MakeToolInfo(this, wnd, toolId);
    // Only the text is replaced; the tool must already have been added with the same window and
    // id.
    ti.lpszText = const_cast<LPSTR>(text);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR toolId) const
{
    // The cast is needed because the helper takes a non-const owner; it only reads the handle.
    TOOLINFO ti = MakeToolInfo(const_cast<CToolTipCtrl*>(this), wnd, toolId);
    // Zeroed so that a tool the control cannot find gives an empty string. The size sent with the
    // message covers the terminating null, which leaves 1023 characters for the text.
    char buf[1024] = {};
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(&ti));
    text = buf;
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect)
{
    TOOLINFO ti = MakeToolInfo(this, wnd, toolId);
    // With a null rectangle the zeroed one from MakeToolInfo is sent, leaving the tool no area to
    // react to.
    if (rect)
        ti.rect = *rect;
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::RelayEvent(LPMSG msg)
{
    // Needed only for tools whose window the tooltip does not watch itself. Call it before the
    // message is dispatched.
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
int CToolTipCtrl::SetMaxTipWidth(int width)
{
    // Setting a width is also what lets a tip break into several lines; -1 removes the limit. The
    // previous width is returned.
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width));
}
void CToolTipCtrl::SetDelayTime(UINT delay)
{
    // TTDT_AUTOMATIC derives all three delays from this one value, so set any individual delay
    // after this call, not before.
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay));
}
void CToolTipCtrl::SetDelayTime(DWORD duration, int time)
{
    SendMessage(TTM_SETDELAYTIME, duration, time);
}
void CToolTipCtrl::SetTipBkColor(COLORREF color)
{
    SendMessage(TTM_SETTIPBKCOLOR, color);
}
void CToolTipCtrl::SetTipTextColor(COLORREF color)
{
    SendMessage(TTM_SETTIPTEXTCOLOR, color);
}
void CToolTipCtrl::Pop()
{
    SendMessage(TTM_POP);
}
void CToolTipCtrl::Update()
{
    SendMessage(TTM_UPDATE);
}
