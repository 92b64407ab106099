/*
 * Paints the rows of the property tree and turns mouse, keyboard and scroll input into calls on
 * the owning control, which holds the scroll offset, the divider column, the focused item and the
 * display list. DrawRows rebuilds that list on every paint or layout pass; hit testing, Tab and
 * the arrow keys then walk it through m_nextDisplayed, so they see the rows as last laid out.
 * Input mostly ends in a notification whose nonzero answer can veto the action. Handlers may
 * delete items or the window, so a Watch or a handle check follows such calls before the item is
 * used again.
 */
#include "ui/SettingsTreeList.h"

#include "ui/MemoryDC.h"
#include "ui/SettingsTree.h"
#include "ui/SettingsTreeItems.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CSettingsTreeList, CWnd)

BEGIN_MESSAGE_MAP(CSettingsTreeList, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

// Pixels moved by one click on a scroll bar arrow; the wheel moves three of these a notch.
constexpr int kLineStep = 21;

} // namespace

// The two cursors are shared system cursors: nothing to free.
CSettingsTreeList::~CSettingsTreeList() = default;

BOOL CSettingsTreeList::Create(CSettingsTree* owner, const RECT& rect)
{
    // Set before the window exists, because creating it already sends messages such as WM_SIZE,
    // and OnSize works through m_owner.
    m_owner = owner;
    if (m_dividerCursor == nullptr)
        m_dividerCursor = ::LoadCursor(nullptr, IDC_SIZEWE);
    // The system's pointing hand marks the expand boxes.
    if (m_handCursor == nullptr)
        m_handCursor = ::LoadCursor(nullptr, IDC_HAND);
    // CS_DBLCLKS makes the second press of a fast pair arrive as WM_LBUTTONDBLCLK instead of
    // WM_LBUTTONDOWN, so a double click on an expand box toggles it once, not twice. The class has
    // no background brush; painting fills the background.
    const LPCSTR className
        = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    // WS_CLIPCHILDREN keeps the row painting from drawing over an open editor, which is a child of
    // this window.
    return CWnd::Create(className, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect,
        owner, ControlId);
}

BOOL CSettingsTreeList::ControlEnabled() const
{
    // The owner's enabled state counts, not this window's own: a disabled control ignores clicks
    // and keys and is painted in the button face colour.
    return m_owner->GetSafeHwnd() && m_owner->IsWindowEnabled();
}

// ---- layout and painting ------------------------------------------------------------------------

void CSettingsTreeList::DrawRows(CDC* dc, const CRect& client)
{
    // The list is emptied first because the DrawItem calls below build it anew, with or without a
    // DC. The tops run in content coordinates from 0, unaffected by scrolling: if the first
    // top-level row reports 63 pixels for itself and what is open below it, the next one starts at
    // 63.
    m_owner->ClearDisplayList();
    int y = 0;
    for (CSettingsTreeItem* item = m_owner->GetRootItem()->GetChild(); item != nullptr; item = item->GetSibling())
        y += item->DrawItem(dc, client, 0, y);
}

void CSettingsTreeList::LayOut()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    DrawRows(nullptr, client);
}

// Nothing is erased here, as OnPaint fills the background itself and a separate erase would only
// add flicker.
BOOL CSettingsTreeList::OnEraseBkgnd(CDC*) { return FALSE; }

void CSettingsTreeList::OnPaint()
{
    PaintDoubleBuffered(this, ::GetSysColor(COLOR_BTNFACE), [this](CDC& dc, const CRect& client) { Paint(dc, client); });
}

void CSettingsTreeList::Paint(CDC& dc, const CRect& client)
{
    const BOOL enabled = ControlEnabled();
    const DWORD flags = m_owner->GetFlags();
    // Cleared for all collected items before the rows are drawn, so one that is not drawn in this
    // pass, for example under a closed parent, keeps no label rectangle from an earlier pass.
    for (CSettingsTreeItem* item : m_owner->CollectItems(nullptr))
        item->m_labelRect.SetRectEmpty();

    CRect inner = client;
    inner.DeflateRect(2, 2);
    dc.FillSolidRect(&inner, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const bool faceMargin = (flags & STS_FACEMARGIN) || !enabled;
    dc.FillSolidRect(CRect(0, 0, 16, client.bottom), ::GetSysColor(faceMargin ? COLOR_BTNFACE : COLOR_WINDOW));

    // The clip region is limited for the rows only. RestoreDC lifts it again, and the margin line
    // and sunken edge are then drawn on top of whatever the rows painted.
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(&client);
    DrawRows(&dc, client);
    dc.RestoreDC(saved);

    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc.SelectObject(&shadow);
    dc.MoveTo(16, 0);
    dc.LineTo(16, client.bottom);
    // The old pen goes back in before `shadow` is destroyed, since GDI does not delete an object
    // that is still selected into a DC. The brush below is handled the same way.
    dc.SelectObject(oldPen);
    CRect edge = client;
    dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);

    // The drag bar is drawn last, over the finished rows, as a four pixel wide inverted strip
    // around m_dragX. Each mouse move repaints the window, so the bar at the old place vanishes
    // without having to be inverted back.
    if (m_dragging) {
        static const WORD pattern[8] = { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 };
        CBitmap bits;
        bits.CreateBitmap(8, 8, 1, 1, pattern);
        CBrush brush;
        brush.CreatePatternBrush(&bits);
        CBrush* oldBrush = dc.SelectObject(&brush);
        dc.PatBlt(m_dragX - 2, 0, 4, client.Height(), PATINVERT);
        dc.SelectObject(oldBrush);
    }
}

// ---- scrolling ------------------------------------------------------------------------------------

void CSettingsTreeList::UpdateScrollRange()
{
    if (!GetSafeHwnd())
        return;
    int total = 0;
    // A generic lambda cannot name itself, so it receives itself as `self` to recurse. The
    // children of a closed item add nothing: a closed category of height 21 with five rows counts
    // 21.
    auto shown = [](auto& self, const CSettingsTreeItem* item) -> int {
        int height = item->GetHeight();
        if (item->IsExpanded())
            for (const CSettingsTreeItem* c = item->GetChild(); c != nullptr; c = c->GetSibling())
                height += self(self, c);
        return height;
    };
    for (const CSettingsTreeItem* item = m_owner->GetRootItem()->GetChild(); item != nullptr; item = item->GetSibling())
        total += shown(shown, item);
    CRect client;
    GetClientRect(&client);
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = total;
    info.nPage = static_cast<UINT>(client.Height() + 1);
    SetScrollInfo(SB_VERT, &info, TRUE);
    // At this limit all rows fit and the scroll bar goes away, so an offset left over from a
    // longer list would put the top rows out of reach. With a client height of 300, a total of 300
    // resets the offset and 301 keeps it.
    if (total < client.Height() + 1)
        m_owner->SetScrollOffset(0);
    m_owner->SetColumn(m_owner->GetColumn());
}

void CSettingsTreeList::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    Scroll(code, static_cast<int>(pos));
}

void CSettingsTreeList::Scroll(UINT code, int position)
{
    // Taking the focus sends WM_KILLFOCUS to the window that had it, possibly an open editor, and
    // what runs then may destroy this window; hence the handle check after it and not before.
    SetFocus();
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    int offset = m_owner->GetScrollOffset();
    switch (code) {
    case SB_LINEUP:
        offset -= kLineStep;
        break;
    case SB_LINEDOWN:
        offset += kLineStep;
        break;
    case SB_PAGEUP:
        // The same height plus one that UpdateScrollRange sets as the page size.
        offset -= client.Height() + 1;
        break;
    case SB_PAGEDOWN:
        offset += client.Height() + 1;
        break;
    // `position` is used only while the thumb is dragged. Codes without a case, such as the end of
    // scrolling, keep the current offset and just apply it again.
    case SB_THUMBTRACK:
        offset = position;
        break;
    default:
        break;
    }
    ScrollToOffset(offset);
}

// The multiplication comes before the division so that part of a notch still counts: a delta of 40
// gives 63 * 40 / 120 = 21 pixels, where dividing first would give 0.
BOOL CSettingsTreeList::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!GetSafeHwnd())
        return FALSE;
    // Three rows a notch (120), towards the top when the wheel turns away
    // from the user. An open editor keeps the focus and its text.
    ScrollToOffset(m_owner->GetScrollOffset() - 3 * kLineStep * delta / WHEEL_DELTA);
    return TRUE;
}

void CSettingsTreeList::ScrollToOffset(int offset)
{
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(SB_VERT, &info);
    offset = std::max(offset, info.nMin);
    // With 500 pixels of rows and a client height of 300 the page is 301 and `last` is 199. With
    // only 100 pixels of rows it is -201, which the second lower bound below turns back into 0.
    const int last = info.nMax - static_cast<int>(info.nPage);
    if (offset >= last)
        offset = last;
    // Rows shorter than the window: the top row stays at the top.
    offset = std::max(offset, info.nMin);
    // The offset must be stored before ApplyToAll, which lays the rows out again and places the
    // editors by the result.
    m_owner->SetScrollOffset(offset);
    SetScrollPos(SB_VERT, offset, TRUE);
    // An open editor (the wheel keeps it open) goes with its row.
    ApplyToAll(&CSettingsTreeItem::OnMove);
    m_owner->Repaint();
}

void CSettingsTreeList::OnSize(UINT type, int cx, int cy)
{
    // The range goes first because it may reset the scroll offset and re-applies the column, and
    // the editors are then placed by both.
    UpdateScrollRange();
    ApplyToAll(&CSettingsTreeItem::OnMove);
    m_owner->Repaint();
    CWnd::OnSize(type, cx, cy);
}

void CSettingsTreeList::ApplyToAll(void (CSettingsTreeItem::*hook)())
{
    // Positions first: the editors are placed on the value rectangles.
    LayOut();
    // The hooks run over a collected list, which includes rows that are not shown. A hook may
    // delete other items, so each one is checked just before its own call.
    for (CSettingsTreeItem* item : m_owner->CollectItems(nullptr)) {
        CSettingsTree::Watch watch(m_owner, item);
        if (watch.Alive())
            (item->*hook)();
    }
}

// ---- hit testing and the cursor -------------------------------------------------------------

CSettingsTreeItem* CSettingsTreeList::HitTest(CPoint point, int* code) const
{
    *code = STHT_NOWHERE;
    // Row positions are content coordinates, so the scroll offset is added to the client y. At
    // offset 42 a click at y 10 becomes 52 and hits the row with top 42 and height 21, which
    // covers 42 to 62.
    const int contentY = point.y + m_owner->GetScrollOffset();
    CSettingsTreeItem* hit = nullptr;
    for (CSettingsTreeItem* item = m_owner->GetFirstDisplayed(); item != nullptr; item = item->m_nextDisplayed) {
        const int top = item->GetLocation().y;
        if (top <= contentY && contentY < top + item->GetHeight()) {
            hit = item;
            break;
        }
    }
    if (hit == nullptr)
        return nullptr;
    const int split = m_owner->GetColumn();
    // With the split at 150, x from 145 to 155 is the divider, anything beyond is the value and
    // anything before falls through to the label. Category rows skip this test, so across their
    // whole width they give only label or expand box.
    if (!hit->IsCategory()) {
        if (std::abs(point.x - split) <= 5) {
            *code = STHT_COLUMN;
            return hit;
        }
        if (point.x > split + 5) {
            *code = STHT_VALUE;
            return hit;
        }
    }
    const CRect box = hit->GetExpandBox();
    *code = box.PtInRect(CPoint(point.x, contentY)) ? STHT_EXPAND : STHT_LABEL;
    return hit;
}

BOOL CSettingsTreeList::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT) {
        // WM_SETCURSOR carries no position, so the pointer is asked for directly and converted to
        // client coordinates for HitTest.
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        int code = STHT_NOWHERE;
        HitTest(point, &code);
        if (code == STHT_COLUMN && m_dividerCursor != nullptr) {
            ::SetCursor(m_dividerCursor);
            // TRUE stops further handling, which would otherwise put the class arrow back.
            return TRUE;
        }
        if (code == STHT_EXPAND && m_handCursor != nullptr) {
            ::SetCursor(m_handCursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

// ---- mouse ----------------------------------------------------------------------------------------

void CSettingsTreeList::ToggleExpansion(CSettingsTreeItem* item, bool expand)
{
    item->Expand(expand ? TRUE : FALSE);
    m_owner->UpdateScrollRange();
    m_owner->Repaint();
    // Closing an item can hide the focused row below it, so the focus is checked after the new
    // state is in place.
    CheckFocus();
}

void CSettingsTreeList::CheckFocus()
{
    CSettingsTreeItem* focused = m_owner->GetFocusedItem();
    if (focused == nullptr || m_owner->IsDisplayed(focused))
        return;
    CSettingsTree::Watch watch(m_owner, focused);
    focused->Select(FALSE);
    // The Select call may have deleted the item or moved the focus elsewhere; only a focus still
    // on this item is cleared, so a newer choice survives.
    if (watch.Alive() && m_owner->GetFocusedItem() == focused)
        m_owner->SetFocusedItem(nullptr);
    m_owner->Notify(STN_SELCHANGE, nullptr);
}

bool CSettingsTreeList::DeselectAll(CSettingsTreeItem* keep)
{
    // The watch has to exist before the deselection, during which `keep` may be deleted.
    CSettingsTree::Watch watch(m_owner, keep);
    m_owner->SelectItems(nullptr, FALSE);
    return watch.Alive();
}

void CSettingsTreeList::OnLButtonDown(UINT flags, CPoint point)
{
    if (!ControlEnabled())
        return;
    // Focus and repaint come before the hit test, because leaving an open editor can run handlers
    // that change the rows; an item looked up earlier might be gone.
    SetFocus();
    m_owner->Repaint();
    int code = STHT_NOWHERE;
    CSettingsTreeItem* item = HitTest(point, &code);
    switch (code) {
    case STHT_LABEL:
    case STHT_EXPAND: {
        // A click on the label of a row without children ends here: it neither selects the row nor
        // moves the focus.
        if (item->GetChild() == nullptr)
            break;
        CSettingsTree::Watch watch(m_owner, item);
        if (m_owner->Notify(STN_ITEMEXPANDING, item) != 0 || !watch.Alive())
            break;
        ToggleExpansion(item, !item->IsExpanded());
        break;
    }
    case STHT_COLUMN:
        // A nonzero answer refuses the drag, and the handle is checked in case the handler
        // destroyed the window.
        if (m_owner->Notify(STN_COLUMNCLICK, nullptr) != 0 || !GetSafeHwnd())
            break;
        m_dragging = TRUE;
        // With the capture, moves and the button release still arrive here when the pointer leaves
        // the window.
        SetCapture();
        m_dragX = m_owner->GetColumn();
        Invalidate(FALSE);
        UpdateWindow();
        break;
    case STHT_VALUE: {
        CSettingsTree::Watch watch(m_owner, item);
        // The order is deselect, select, STN_ITEMCLICKED, STN_SELCHANGE, focus, scroll into view,
        // activate. STN_SELCHANGE is sent only when the row is not yet the focused one, and during
        // it GetFocusedItem still returns the previous row. The item is checked again after each
        // step that may run a handler.
        if (!DeselectAll(item))
            break;
        item->Select(TRUE);
        if (!watch.Alive())
            break;
        m_owner->Notify(STN_ITEMCLICKED, item);
        if (!watch.Alive())
            break;
        if (item != m_owner->GetFocusedItem()) {
            m_owner->Notify(STN_SELCHANGE, item);
            if (!watch.Alive())
                break;
        }
        m_owner->SetFocusedItem(item);
        m_owner->EnsureVisible(item);
        if (!watch.Alive())
            break;
        m_owner->Repaint();
        if (m_owner->Notify(STN_ACTIVATEITEM, item) == 0 && watch.Alive() && !item->IsReadOnly())
            item->Activate();
        break;
    }
    // A click below the last row clears selection and focus, and STN_SELCHANGE with a null item
    // goes out even if nothing was focused before.
    default:
        DeselectAll(nullptr);
        m_owner->SetFocusedItem(nullptr);
        m_owner->Notify(STN_SELCHANGE, nullptr);
        m_owner->Repaint();
        break;
    }
}

void CSettingsTreeList::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging) {
        // Only the bar follows the pointer, without limits; the column changes once, on release.
        m_dragX = point.x;
        Invalidate(FALSE);
        UpdateWindow();
    }
    CWnd::OnMouseMove(flags, point);
}

void CSettingsTreeList::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging && ControlEnabled()) {
        m_dragging = FALSE;
        ::ReleaseCapture();
        CRect client;
        GetClientRect(&client);
        // Keeps the divider off both edges. In a client area 300 wide, a release at 20 gives 41,
        // at 150 gives 150 and at 290 gives 275.
        const int x = point.x > 40 ? std::min(static_cast<int>(point.x), static_cast<int>(client.right) - 25) : 41;
        m_owner->SetColumn(x);
        ApplyToAll(&CSettingsTreeItem::OnMove);
        m_owner->Repaint();
    }
    CWnd::OnLButtonUp(flags, point);
}

void CSettingsTreeList::OnLButtonDblClk(UINT flags, CPoint point)
{
    CWnd::OnLButtonDblClk(flags, point);
}

// ---- keyboard ---------------------------------------------------------------------------------------

UINT CSettingsTreeList::OnGetDlgCode()
{
    // Claims Tab, Enter and Escape too, which a dialog would otherwise handle itself; PassToDialog
    // hands on the ones the list does not use.
    return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CSettingsTreeList::MoveFocus(CSettingsTreeItem* target)
{
    // Kept only for the comparison at the end and never dereferenced, since the item may be
    // deleted on the way.
    CSettingsTreeItem* before = m_owner->GetFocusedItem();
    if (target != nullptr) {
        m_owner->SetFocusedItem(target);
        CSettingsTree::Watch watch(m_owner, target);
        m_owner->EnsureVisible(target);
        if (!watch.Alive())
            return;
        m_owner->Repaint();
    }
    // Read again rather than taken from `target`, which may be null, in which case the current row
    // is simply selected anew. Unlike in a value click, the focus is already set when
    // STN_SELCHANGE is sent.
    CSettingsTreeItem* focused = m_owner->GetFocusedItem();
    CSettingsTree::Watch watch(m_owner, focused);
    if (!DeselectAll(focused))
        return;
    if (focused != nullptr) {
        focused->Select(TRUE);
        if (!watch.Alive())
            return;
    }
    if (m_owner->GetFocusedItem() != before)
        m_owner->Notify(STN_SELCHANGE, m_owner->GetFocusedItem());
    m_owner->Repaint();
}

void CSettingsTreeList::MoveOnFrom(CSettingsTreeItem* item)
{
    // m_nextDisplayed is followed only from a row in the display list, so an item hidden under a
    // closed parent ends the move here.
    if (!ControlEnabled() || item == nullptr || !m_owner->IsDisplayed(item))
        return;
    CSettingsTreeItem* next = item->m_nextDisplayed;
    while (next != nullptr && (next->IsCategory() || next->IsReadOnly()))
        next = next->m_nextDisplayed;
    if (next == nullptr)
        return;
    CSettingsTree::Watch watch(m_owner, next);
    MoveFocus(next);
    // A handler run by MoveFocus may have deleted the row or moved the focus on; then no editor is
    // opened.
    if (watch.Alive() && m_owner->GetFocusedItem() == next)
        ActivateFocused();
}

void CSettingsTreeList::ActivateFocused()
{
    CSettingsTreeItem* focused = m_owner->GetFocusedItem();
    if (focused != nullptr && !focused->IsCategory() && !focused->IsReadOnly())
        focused->Activate();
}

void CSettingsTreeList::ToggleFocused()
{
    CSettingsTreeItem* focused = m_owner->GetFocusedItem();
    if (focused == nullptr)
        return;
    CSettingsTree::Watch watch(m_owner, focused);
    // Tested before the read-only check, so a read-only row with children still opens and closes.
    if (focused->GetChild() != nullptr) {
        // A category opens or closes, as a click on its label does.
        if (m_owner->Notify(STN_ITEMEXPANDING, focused) == 0 && watch.Alive())
            ToggleExpansion(focused, !focused->IsExpanded());
        return;
    }
    if (focused->IsCategory() || focused->IsReadOnly())
        return;
    if (auto* check = dynamic_cast<CSettingsTreeCheck*>(focused)) {
        // The box turns over and the change is taken at once.
        focused->Activate();
        // Activation can delete the item, and the check box window may not exist; Toggle needs
        // both.
        if (watch.Alive() && check->GetSafeHwnd() != nullptr)
            check->Toggle();
        return;
    }
    focused->Activate();
}

void CSettingsTreeList::PassToDialog(UINT key)
{
    CWnd* top = GetParent();
    // Climbs past child windows, nested child dialogs included, to the first window without
    // WS_CHILD, normally the dialog frame.
    while (top != nullptr && (top->GetStyle() & WS_CHILD) != 0 && top->GetParent() != nullptr)
        top = top->GetParent();
    if (top == nullptr || top == this)
        return;
    if (key == VK_TAB) {
        const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        // With an lParam of 0, the wParam of WM_NEXTDLGCTL is a direction: 1 for the previous
        // control, 0 for the next.
        top->SendMessage(WM_NEXTDLGCTL, back ? 1 : 0, 0);
        return;
    }
    const HWND cancel = ::GetDlgItem(top->GetSafeHwnd(), IDCANCEL);
    // Sends the same WM_COMMAND as a click on Cancel, and only if the button could be clicked:
    // with it missing, disabled or hidden, Escape does nothing.
    if (cancel != nullptr && ::IsWindowEnabled(cancel) && ::IsWindowVisible(cancel))
        top->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

void CSettingsTreeList::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (ControlEnabled()) {
        CSettingsTreeItem* focused = m_owner->GetFocusedItem();
        // The rows as last laid out.
        CSettingsTreeItem* first = m_owner->GetFirstDisplayed();
        CSettingsTreeItem* last = first;
        while (last != nullptr && last->m_nextDisplayed != nullptr)
            last = last->m_nextDisplayed;
        // The display list is linked forwards only, so the row above is found by walking from the
        // top. For the first row the result is null, and MoveFocus then leaves the focus where it
        // is.
        auto previous = [first](CSettingsTreeItem* of) -> CSettingsTreeItem* {
            for (CSettingsTreeItem* d = first; d != nullptr; d = d->m_nextDisplayed)
                if (d->m_nextDisplayed == of)
                    return d;
            return nullptr;
        };
        auto up = [&]() { MoveFocus(focused == nullptr ? last : previous(focused)); };
        auto down = [&]() {
            MoveFocus(focused == nullptr ? first : (m_owner->IsDisplayed(focused) ? focused->m_nextDisplayed : nullptr));
        };
        switch (ch) {
        case VK_TAB:
            if (focused != nullptr && !focused->IsCategory()) {
                const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
                // On the last row there is no next one, so the focus stays and the same row is
                // activated again. Tab onto a category opens nothing, and the next Tab from there
                // leaves the control.
                MoveFocus(back ? previous(focused) : (m_owner->IsDisplayed(focused) ? focused->m_nextDisplayed : nullptr));
                ActivateFocused();
            } else {
                // From a category or no row the key leaves the control, as
                // it does any other control of the dialog.
                PassToDialog(ch);
            }
            break;
        case VK_ESCAPE:
            PassToDialog(ch);
            break;
        case VK_SPACE:
            ToggleFocused();
            break;
        case VK_RETURN:
            // Enter opens the focused row's editor; on a row with none to
            // open (a category, a read-only or plain row, a row already
            // open) it moves on to the next row that takes a value.
            if (focused != nullptr && (focused->IsCategory() || focused->IsReadOnly() || focused->IsActive()))
                MoveOnFrom(focused);
            else
                ActivateFocused();
            break;
        case VK_HOME:
            MoveFocus(first);
            break;
        case VK_END:
            MoveFocus(last);
            break;
        case VK_UP:
            up();
            break;
        case VK_DOWN:
            down();
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            if (focused == nullptr)
                break;
            CSettingsTree::Watch watch(m_owner, focused);
            const LRESULT veto = m_owner->Notify(STN_ITEMEXPANDING, focused);
            if (!watch.Alive())
                break;
            const bool expanded = focused->IsExpanded() != FALSE;
            // Left closes an open item and Right opens a closed one. In all other cases, a veto or
            // a row without children included, the key moves one row: Left on a closed category
            // goes to the row above.
            const bool wanted = ch == VK_LEFT ? expanded : !expanded;
            if (veto == 0 && focused->GetChild() != nullptr && wanted) {
                ToggleExpansion(focused, ch == VK_RIGHT);
            } else {
                // The display list may have changed in the handler.
                first = m_owner->GetFirstDisplayed();
                last = first;
                while (last != nullptr && last->m_nextDisplayed != nullptr)
                    last = last->m_nextDisplayed;
                if (ch == VK_LEFT)
                    up();
                else
                    down();
            }
            break;
        }
        default:
            break;
        }
    }
    // A handler may have destroyed the window while the key was handled, and the default
    // processing needs a live handle.
    if (GetSafeHwnd())
        CWnd::OnKeyDown(ch, repeat, flags);
}

void CSettingsTreeList::OnSetFocus(CWnd* oldWnd)
{
    m_owner->Repaint();
    CWnd::OnSetFocus(oldWnd);
}

void CSettingsTreeList::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
}
