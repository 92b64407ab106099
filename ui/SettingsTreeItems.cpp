/*
 * Implements the row kinds: static text, check box, combo box and edit field. Each of the last
 * three is both a row and a child window of the list, created hidden once the row belongs to a
 * tree that has a list window. While the editor is closed, DrawAttribute paints the value into the
 * row; OnActivate then places the window on the value area, shows it and gives it the focus.
 * Closing runs through CommitChanges, whose OnCommit hook hides the window, and losing the focus
 * can lead there too. m_hasFocus links the two states: while it is set, the row paints nothing
 * under the editor.
 */
#include "ui/SettingsTreeItems.h"

#include "platform/base/NumberText.h"
#include "ui/MemoryDC.h"
#include "ui/SettingsTreeList.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The editor window of an item, moved onto the value rectangle.
void PlaceOnValue(CWnd* wnd, const CRect& value, int extraHeight = 0)
{
    // Moved without a repaint; the callers show or redraw the window when it has to be seen.
    if (wnd->GetSafeHwnd())
        wnd->MoveWindow(value.left, value.top, value.Width(), value.Height() + extraHeight, FALSE);
}

// OnMove of every kind: follow the row, stay visible only while editing.
void FollowRow(CWnd* wnd, const CRect& value)
{
    if (!wnd->GetSafeHwnd())
        return;
    // The window is moved even when it is about to be hidden, so it does not stay behind at the
    // row's old place.
    PlaceOnValue(wnd, value);
    if (CWnd::GetFocus() != wnd) {
        wnd->ShowWindow(SW_HIDE);
        return;
    }
    // The open editor is drawn again where its row is now: the list paints
    // around it, never under it.
    wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Hiding the focused editor gives the focus to the list window, as a
// hidden window cannot keep it.
void HideEditor(CWnd* wnd)
{
    if (!wnd->GetSafeHwnd())
        return;
    // Focus and parent are noted before hiding, because SW_HIDE can run focus handlers, and those
    // commit the row and notify the owner. Afterwards the handle and the focus are checked again:
    // the window may be gone, or the focus may already be elsewhere and must not be pulled back.
    const bool focused = CWnd::GetFocus() == wnd;
    CWnd* parent = wnd->GetParent();
    wnd->ShowWindow(SW_HIDE);
    if (focused && wnd->GetSafeHwnd() && CWnd::GetFocus() == wnd && parent != nullptr)
        parent->SetFocus();
}

void DestroyEditor(CWnd* wnd)
{
    // Called from both OnDestroy and the destructors; the handle test makes the second call do
    // nothing.
    if (wnd->GetSafeHwnd())
        wnd->DestroyWindow();
}

// Whether the focus went to a window inside the control.
bool FocusStaysInControl(CSettingsTree* tree, CWnd* newWnd)
{
    // IsChild accepts descendants at any depth, so the list window and the other editors count,
    // but the tree window itself does not. newWnd is null when the focus goes to no window of this
    // thread's, and that counts as leaving.
    return tree != nullptr && newWnd != nullptr && tree->GetSafeHwnd() && newWnd->GetSafeHwnd()
        && ::IsChild(tree->GetSafeHwnd(), newWnd->GetSafeHwnd());
}

const UINT kCentred = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

// The dialog code of an open editor (`code`, the window's own) for the
// WM_GETDLGCODE being handled: Escape is the editor's, which closes, before
// it is the dialog's; Enter is the editor's, which takes the value and
// moves on to the next row, rather than leaving the tree for the dialog's
// buttons.
UINT EditorKeysGoToEditor(UINT code, const MSG* current)
{
    // For WM_GETDLGCODE, lParam points to the key message being asked about, or is null when the
    // question is a general one; then the window's own code goes back unchanged.
    const auto* key = reinterpret_cast<const MSG*>(current->lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && (key->wParam == VK_ESCAPE || key->wParam == VK_RETURN))
        return code | DLGC_WANTALLKEYS;
    return code;
}

// Enter in an open editor: its value is taken and the next row opens.
void CommitAndMoveOn(CSettingsTreeItem* item)
{
    // The tree is fetched before the commit, because the owner's handler may delete the item, and
    // then it can no longer be asked. In that case there is no row to move on from and the step is
    // left out.
    CSettingsTree* tree = item->GetOwner();
    CSettingsTree::Watch watch(tree, item);
    item->CommitChanges();
    if (tree != nullptr && watch.Alive())
        tree->GetListWindow().MoveOnFrom(item);
}

} // namespace

// ---- static text ------------------------------------------------------------------------------

BOOL CSettingsTreeStatic::SetStyle(int style)
{
    if (GetOwner() == nullptr)
        return FALSE;
    m_style = style;
    return TRUE;
}

void CSettingsTreeStatic::DrawAttribute(CDC* dc, const RECT& value)
{
    if (GetOwner() == nullptr)
        return;
    DrawValueText(dc, value, m_text, kCentred);
}

// ---- check box window -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSettingsTreeCheckBox, CWnd)

BEGIN_MESSAGE_MAP(CSettingsTreeCheckBox, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CSettingsTreeCheckBox::CSettingsTreeCheckBox()
    : m_uncheckedText("UnChecked")
    , m_checkedText("Checked")
{
}

void CSettingsTreeCheckBox::SetCheckState(int state)
{
    // Any nonzero state is stored as 1. Setting the state this way only repaints; it does not call
    // OnToggled, so nothing is committed.
    m_checkState = state ? 1 : 0;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

BOOL CSettingsTreeCheckBox::OnEraseBkgnd(CDC*) { return TRUE; }

void CSettingsTreeCheckBox::OnPaint()
{
    const bool enabled = m_ownerControl == nullptr || !m_ownerControl->GetSafeHwnd() || m_ownerControl->IsWindowEnabled();
    PaintDoubleBuffered(this, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE),
        [this](CDC& dc, const CRect& client) { Draw(dc, client); });
}

void CSettingsTreeCheckBox::Draw(CDC& dc, const CRect& client)
{
    CRect box(1, 4, 15, 18);
    dc.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_checkState ? DFCS_CHECKED : 0));
    // The area that answers a click. With text shown it reaches to the right edge of the window,
    // so a click on the words toggles too, but only from y 4 up to 18, the height of the box.
    m_boxRect = CRect(1, 4, 15, 18);
    if (m_checkStyle & STC_SHOWTEXT) {
        CFont* old = dc.SelectObject(CSettingsTree::NormalFont());
        dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc.SetBkMode(TRANSPARENT);
        CRect text(20, client.top, client.right, client.bottom);
        dc.DrawText(m_checkState ? m_checkedText : m_uncheckedText, &text, kCentred | DT_NOPREFIX);
        dc.SelectObject(old);
        m_boxRect.right = client.right;
    }
}

void CSettingsTreeCheckBox::Toggle()
{
    // The state changes before OnToggled, since that may commit and notify the owner, who then
    // reads the new value.
    m_checkState = m_checkState ? 0 : 1;
    OnToggled();
    // The window is checked after the hook, as the commit may have destroyed it.
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CSettingsTreeCheckBox::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_boxRect.PtInRect(point)) {
        Toggle();
        return;
    }
    CWnd::OnLButtonUp(flags, point);
}

void CSettingsTreeCheckBox::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_SPACE) {
        Toggle();
        return;
    }
    CWnd::OnKeyDown(ch, repeat, flags);
}

// ---- check item -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSettingsTreeCheck, CSettingsTreeCheckBox)

BEGIN_MESSAGE_MAP(CSettingsTreeCheck, CSettingsTreeCheckBox)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSettingsTreeCheck::~CSettingsTreeCheck()
{
    // Done here, while the row part of the object still exists, because destroying a window sends
    // messages that the handlers of this class answer.
    DestroyEditor(this);
}

BOOL CSettingsTreeCheck::CreateCheckBox(int checked, DWORD style)
{
    // Qualified because CWnd has a GetOwner of its own, which answers a window owner and not the
    // tree.
    CSettingsTree* tree = CSettingsTreeItem::GetOwner();
    // Fails for a row outside a tree, for a second creation, and before the list window exists, as
    // that is the parent of the box.
    if (tree == nullptr || GetSafeHwnd() || !tree->GetListWindow().GetSafeHwnd())
        return FALSE;
    const LPCSTR className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    const BOOL created = CWnd::Create(className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        m_valueRect, &tree->GetListWindow(), static_cast<UINT>(GetId()));
    if (created) {
        SetFont(CSettingsTree::NormalFont());
        m_checkStyle = style;
        // Stored directly, without Toggle, so the initial state is no change for the owner to hear
        // of.
        m_checkState = checked ? 1 : 0;
        m_ownerControl = tree;
        PlaceOnValue(this, m_valueRect);
        ShowWindow(SW_HIDE);
    }
    return created;
}

void CSettingsTreeCheck::DrawAttribute(CDC* dc, const RECT& value)
{
    // With the focus in it the box draws itself, and the row leaves its place alone.
    if (CSettingsTreeItem::GetOwner() == nullptr || !GetSafeHwnd() || m_hasFocus)
        return;
    PlaceOnValue(this, CRect(value));
    const int saved = dc->SaveDC();
    CRect box(value.left, value.top + 3, value.left + 14, value.top + 17);
    int textLeft = value.left;
    if (m_checkStyle & STC_SHOWBOX) {
        dc->DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_checkState ? DFCS_CHECKED : 0));
        // Text starts 5 pixels after the box, or at the left edge when no box is shown. For a
        // value area starting at 100, the box takes 100 to 114 and the text begins at 119.
        textLeft = box.right + 5;
    }
    if (m_checkStyle & STC_SHOWTEXT) {
        CRect text(textLeft, value.top, value.right, value.bottom);
        DrawValueText(dc, text, m_checkState ? m_checkedText : m_uncheckedText, kCentred);
    }
    dc->RestoreDC(saved);
}

void CSettingsTreeCheck::OnActivate()
{
    if (!GetSafeHwnd())
        return;
    PlaceOnValue(this, m_valueRect);
    // Shown before SetFocus, since a hidden window cannot keep the focus. The focus handler then
    // sets m_hasFocus.
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CSettingsTreeCheck::OnMove() { FollowRow(this, m_valueRect); }
void CSettingsTreeCheck::OnRefresh() { PlaceOnValue(this, m_valueRect); }
void CSettingsTreeCheck::OnCommit() { HideEditor(this); }
void CSettingsTreeCheck::OnDestroy() { DestroyEditor(this); }
// A check row commits on deselect and on select alike; if the edit has already been committed,
// m_committed turns the call into nothing.
void CSettingsTreeCheck::OnDeselect() { CommitChanges(); }
void CSettingsTreeCheck::OnSelect() { CommitChanges(); }

void CSettingsTreeCheck::OnToggled()
{
    // Hiding the focused box moves the focus to the list window, and that
    // loss of focus commits the item.
    OnCommit();
}

UINT CSettingsTreeCheck::OnGetDlgCode()
{
    return EditorKeysGoToEditor(static_cast<UINT>(Default()), GetCurrentMessage());
}

void CSettingsTreeCheck::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    // Escape closes the box as it is; the next Escape is the dialog's.
    if (ch == VK_ESCAPE) {
        CommitChanges();
        return;
    }
    if (ch == VK_RETURN) {
        CommitAndMoveOn(this);
        return;
    }
    // Other keys go to the base, where Space toggles the box.
    CSettingsTreeCheckBox::OnKeyDown(ch, repeat, flags);
}

void CSettingsTreeCheck::OnSetFocus(CWnd* oldWnd)
{
    m_hasFocus = 1;
    CWnd::OnSetFocus(oldWnd);
}

void CSettingsTreeCheck::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    // Only a move within the tree ends the edit. If the focus goes to another window or to none,
    // the box stays open with m_hasFocus still set. The flag is cleared before the commit, so a
    // repaint caused by it draws the value in the row again.
    if (FocusStaysInControl(CSettingsTreeItem::GetOwner(), newWnd)) {
        m_hasFocus = 0;
        CommitChanges();
    }
}

// ---- combo item -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSettingsTreeCombo, CComboBox)

BEGIN_MESSAGE_MAP(CSettingsTreeCombo, CComboBox)
ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
ON_WM_MOUSEWHEEL()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSettingsTreeCombo::~CSettingsTreeCombo()
{
    DestroyEditor(this);
}

BOOL CSettingsTreeCombo::CreateComboBox(DWORD extraStyle)
{
    CSettingsTree* tree = CSettingsTreeItem::GetOwner();
    if (tree == nullptr || GetSafeHwnd() || !tree->GetListWindow().GetSafeHwnd())
        return FALSE;
    // CBS_DROPDOWNLIST allows only a choice from the list, with no free typing, so the text is
    // that of an entry or empty.
    const BOOL created = Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | extraStyle, m_valueRect,
        &tree->GetListWindow(), static_cast<UINT>(GetId()));
    if (created) {
        SetFont(CSettingsTree::NormalFont());
        PlaceOnValue(this, m_valueRect);
        ShowWindow(SW_HIDE);
    }
    return created;
}

void CSettingsTreeCombo::AddItem(CString text, int value)
{
    if (!GetSafeHwnd())
        return;
    const int index = AddString(text);
    // The value goes through UINT so that it is not sign-extended on 64-bit: -1 is stored as
    // 0xFFFFFFFF, and the same casts in SelectValue and GetSelectedValue turn it back into -1. A
    // negative index from AddString means that the entry was not added.
    if (index >= 0)
        SetItemData(index, static_cast<DWORD_PTR>(static_cast<UINT>(value)));
}

void CSettingsTreeCombo::SelectValue(int value)
{
    if (!GetSafeHwnd())
        return;
    const int count = GetCount();
    // The first entry with the value wins; without a match the selection stays as it was.
    // SetCurSel sends no CBN_SELCHANGE, so selecting from code does not commit.
    for (int i = 0; i < count; ++i)
        if (static_cast<int>(static_cast<UINT>(GetItemData(i))) == value) {
            SetCurSel(i);
            return;
        }
}

int CSettingsTreeCombo::GetSelectedValue() const
{
    if (!GetSafeHwnd())
        return CB_ERR;
    const int selected = GetCurSel();
    // No selection answers CB_ERR, which is -1, so callers cannot tell it from an entry whose
    // value is -1.
    if (selected == CB_ERR)
        return CB_ERR;
    return static_cast<int>(static_cast<UINT>(GetItemData(selected)));
}

void CSettingsTreeCombo::DrawAttribute(CDC* dc, const RECT& value)
{
    if (CSettingsTreeItem::GetOwner() == nullptr || !GetSafeHwnd() || m_hasFocus)
        return;
    PlaceOnValue(this, CRect(value));
    CString text;
    GetWindowText(text);
    DrawValueText(dc, value, text, kCentred);
}

void CSettingsTreeCombo::OnActivate()
{
    if (!GetSafeHwnd())
        return;
    // The height of a combo window includes its drop-down list, so room for the list is added here
    // when it opens for editing.
    PlaceOnValue(this, m_valueRect, m_dropDownHeight);
    ShowWindow(SW_SHOW);
    SetFocus();
}

void CSettingsTreeCombo::OnMove() { FollowRow(this, m_valueRect); }
void CSettingsTreeCombo::OnRefresh() { PlaceOnValue(this, m_valueRect); }
void CSettingsTreeCombo::OnCommit() { HideEditor(this); }
void CSettingsTreeCombo::OnDestroy() { DestroyEditor(this); }
// Only hides the window; if it had the focus, the loss of focus commits the row.
void CSettingsTreeCombo::OnDeselect() { HideEditor(this); }

void CSettingsTreeCombo::OnSelChange()
{
    // While the list is open the arrows only move through it: the choice
    // is made when the list closes with it (Enter or a click), and Escape
    // closes it on the value it had.
    if (GetDroppedState())
        return;
    CommitChanges();
}

void CSettingsTreeCombo::OnSelEndOk()
{
    // One choice can raise this and CBN_SELCHANGE both; the second commit finds m_committed set
    // and returns.
    CommitChanges();
}

BOOL CSettingsTreeCombo::OnMouseWheel(UINT, short, CPoint)
{
    // The wheel scrolls an open list; otherwise it scrolls the tree (with
    // the editor on its row) and never turns the value over unseen.
    const MSG* current = GetCurrentMessage();
    if (GetDroppedState())
        return static_cast<BOOL>(Default());
    // Passes on the message's own parameters, so the list gets the wheel step and screen position
    // as they were sent. CWnd:: is needed because the row also has a GetParent, which answers the
    // parent row.
    if (CWnd* list = CWnd::GetParent())
        return static_cast<BOOL>(list->SendMessage(WM_MOUSEWHEEL, current->wParam, current->lParam));
    return FALSE;
}

UINT CSettingsTreeCombo::OnGetDlgCode()
{
    return EditorKeysGoToEditor(static_cast<UINT>(Default()), GetCurrentMessage());
}

void CSettingsTreeCombo::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    // Enter in an open list takes the highlighted value (the list's own
    // key); on the closed box it moves on.
    if (ch == VK_RETURN && !GetDroppedState()) {
        CommitAndMoveOn(this);
        return;
    }
    if (ch != VK_ESCAPE) {
        CComboBox::OnKeyDown(ch, repeat, flags);
        return;
    }
    // An open list closes on the value it had; the editor closes with it,
    // and the row keeps its value. The next Escape is the dialog's.
    CSettingsTree* tree = CSettingsTreeItem::GetOwner();
    // Closing the list can send notifications that commit the row, and the owner may delete it in
    // answer. Both the row and its window are therefore checked before the commit below.
    CSettingsTree::Watch watch(tree, this);
    if (GetDroppedState())
        ShowDropDown(FALSE);
    if (watch.Alive() && GetSafeHwnd())
        CommitChanges();
}

void CSettingsTreeCombo::OnSetFocus(CWnd* oldWnd)
{
    m_hasFocus = 1;
    CComboBox::OnSetFocus(oldWnd);
}

void CSettingsTreeCombo::OnKillFocus(CWnd* newWnd)
{
    CComboBox::OnKillFocus(newWnd);
    // Unlike the check box and the edit field, the combo commits wherever the focus goes, even out
    // of the tree. The flag is cleared first so that the row can draw its value again.
    m_hasFocus = 0;
    CommitChanges();
}

// ---- edit item --------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSettingsTreeEdit, CPointIdEdit)

BEGIN_MESSAGE_MAP(CSettingsTreeEdit, CPointIdEdit)
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CSettingsTreeEdit::~CSettingsTreeEdit()
{
    DestroyEditor(this);
}

BOOL CSettingsTreeEdit::CreateEditWindow(DWORD flags, DWORD extraStyle)
{
    CSettingsTree* tree = CSettingsTreeItem::GetOwner();
    if (tree == nullptr || !tree->GetListWindow().GetSafeHwnd())
        return FALSE;
    // Stays FALSE when the window existed before; the actions further down are set again all the
    // same.
    BOOL created = FALSE;
    if (!GetSafeHwnd()) {
        DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | extraStyle;
        if (flags & STE_MULTILINE)
            style |= ES_MULTILINE;
        if (flags & STE_PASSWORD)
            style |= ES_PASSWORD;
        if (flags & STE_NUMBER)
            style |= ES_NUMBER;
        created = Create(style, m_valueRect, &tree->GetListWindow(), static_cast<UINT>(GetId()));
        if (created) {
            SetFont(CSettingsTree::NormalFont());
            m_editFlags = flags;
            SetSel(0, 0);
            // A multi-line row grows from the default 21 to 75. This comes before the scroll range
            // is computed, as that depends on the heights of the rows.
            if (flags & STE_MULTILINE)
                SetHeight(75);
            tree->UpdateScrollRange();
            tree->Repaint();
            PlaceOnValue(this, m_valueRect);
            ShowWindow(SW_HIDE);
        }
    }
    if (GetSafeHwnd()) {
        // The key pad is the one helper; its result goes to the dialog.
        SetActions(ActionKeyPad, tree->GetParent());
        SetAdvanceFocus(0);
    }
    return created;
}

CString CSettingsTreeEdit::GetText() const
{
    CString text;
    if (GetSafeHwnd())
        GetTextWithoutHint(text);
    return text;
}

double CSettingsTreeEdit::GetDouble() const
{
    if (!GetSafeHwnd())
        return 0;
    const CString text = GetText();
    double value = 0;
    // Reads a number from the start of the text and ignores what follows: "12.5 mm" gives 12.5.
    // Text without a leading number gives 0, as do "inf" and "nan", which sscanf accepts but
    // isfinite rejects.
    if (std::sscanf(text, "%lf", &value) != 1 || !std::isfinite(value))
        return 0;
    return value;
}

int CSettingsTreeEdit::GetInt() const
{
    if (!GetSafeHwnd())
        return 0;
    const CString text = GetText();
    const char* start = text;
    char* end = nullptr;
    errno = 0;
    // Parsed wider than int so that large input can be limited instead of wrapping: "3000000000"
    // gives INT_MAX. Beyond long long, strtoll itself stops at its limit, which the tests below
    // still catch. "42abc" gives 42, and text without leading digits gives 0.
    const long long value = std::strtoll(start, &end, 10);
    if (end == start)
        return 0;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int CSettingsTreeEdit::GetLong() const
{
    // Limited to the range of int, like GetInt.
    return GetInt();
}

void CSettingsTreeEdit::SetDouble(double value, int precision)
{
    if (!GetSafeHwnd())
        return;
    SetWindowText(CString(FixedText(value, precision)));
}

void CSettingsTreeEdit::SetInt(int value)
{
    if (!GetSafeHwnd())
        return;
    CString text;
    text.Format("%d", value);
    SetWindowText(text);
}

void CSettingsTreeEdit::SetLong(long value)
{
    if (!GetSafeHwnd())
        return;
    CString text;
    text.Format("%.0ld", value);
    SetWindowText(text);
}

void CSettingsTreeEdit::DrawAttribute(CDC* dc, const RECT& value)
{
    if (CSettingsTreeItem::GetOwner() == nullptr || !GetSafeHwnd() || m_hasFocus)
        return;
    PlaceOnValue(this, CRect(value));
    CString text = GetText();
    // The row shows one asterisk per character, so the painted value does not reveal the password,
    // only its length.
    if (m_editFlags & STE_PASSWORD)
        text = CString('*', text.GetLength());
    // A format of 0 draws from the top left and breaks at the line ends in the text; the other
    // kinds are centred on one line.
    DrawValueText(dc, value, text, (m_editFlags & STE_MULTILINE) ? 0u : kCentred);
}

void CSettingsTreeEdit::OnActivate()
{
    if (!GetSafeHwnd())
        return;
    // Kept for Escape, which puts this text back; it has to be read before the user can type.
    GetWindowText(m_textBefore);
    PlaceOnValue(this, m_valueRect);
    ShowWindow(SW_SHOW);
    SetSel(0, 0);
    SetFocus();
}

void CSettingsTreeEdit::OnMove() { FollowRow(this, m_valueRect); }
void CSettingsTreeEdit::OnRefresh() { PlaceOnValue(this, m_valueRect); }
void CSettingsTreeEdit::OnCommit() { HideEditor(this); }
void CSettingsTreeEdit::OnDestroy() { DestroyEditor(this); }
void CSettingsTreeEdit::OnDeselect() { HideEditor(this); }

UINT CSettingsTreeEdit::OnGetDlgCode()
{
    // Asks for every key, not just Enter and Escape as the other editors do, because OnKeyDown
    // also handles Tab, which the dialog would otherwise use to change controls.
    return static_cast<UINT>(Default()) | DLGC_WANTALLKEYS;
}

void CSettingsTreeEdit::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (ch == VK_RETURN) {
        // Holds for multi-line fields too: Enter ends the edit and adds no line, as OnChar drops
        // the character that follows.
        CommitAndMoveOn(this);
        return;
    }
    if (ch == VK_TAB) {
        // Tab closes the edit but, unlike Enter, does not open the next row.
        CommitChanges();
        return;
    }
    if (ch == VK_ESCAPE) {
        // The editor closes on the text it opened with; the next Escape is
        // the dialog's.
        SetWindowText(m_textBefore);
        // The old text is back before this call, so the owner, who is notified on Escape as well,
        // reads the unchanged value.
        CommitChanges();
        return;
    }
    CPointIdEdit::OnKeyDown(ch, repeat, flags);
}

void CSettingsTreeEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Enter, Tab and Escape ended the edit on their key-down.
    if (ch == '\r' || ch == '\n' || ch == '\t' || ch == 0x1B)
        return;
    CPointIdEdit::OnChar(ch, repeat, flags);
}

void CSettingsTreeEdit::OnSetFocus(CWnd* oldWnd)
{
    m_hasFocus = 1;
    CPointIdEdit::OnSetFocus(oldWnd);
}

void CSettingsTreeEdit::OnKillFocus(CWnd* newWnd)
{
    CPointIdEdit::OnKillFocus(newWnd);
    // As with the check box, only a move within the tree commits. When the focus goes to a window
    // outside it, the field stays open and keeps what was typed.
    if (FocusStaysInControl(CSettingsTreeItem::GetOwner(), newWnd)) {
        m_hasFocus = 0;
        CommitChanges();
    }
}
