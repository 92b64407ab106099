/*
 * Holds what the rows share: the edit cycle, selection, expansion, and the layout and drawing of a
 * row with its children. Activate starts an edit and CommitChanges ends it, running the row's own
 * hook, then the owner's notification, then the refresh of the collected items. DrawItem goes from
 * parent to child, builds the display list on the way and leaves the rectangles on which editors
 * are placed later. Since hooks and notifications can delete rows, CommitChanges asks a
 * CSettingsTree::Watch before it touches a row again.
 */
#include "ui/SettingsTreeItem.h"

#include "ui/SettingsTree.h"

#include <vector>

// These colours are read once, when the row is made; the highlight, shadow and grey colours are
// asked for at each drawing.
CSettingsTreeItem::CSettingsTreeItem()
    : m_valueBackground(::GetSysColor(COLOR_WINDOW))
    , m_valueText(::GetSysColor(COLOR_BTNTEXT))
    , m_categoryColor(::GetSysColor(COLOR_BTNFACE))
    , m_labelText(::GetSysColor(COLOR_BTNTEXT))
    , m_labelBackground(::GetSysColor(COLOR_WINDOW))
{
}

CSettingsTreeItem::~CSettingsTreeItem() = default;

void CSettingsTreeItem::DrawAttribute(CDC*, const RECT&) { }
void CSettingsTreeItem::OnActivate() { }
void CSettingsTreeItem::OnMove() { }
void CSettingsTreeItem::OnRefresh() { }
void CSettingsTreeItem::OnCommit() { }
void CSettingsTreeItem::OnDestroy() { }
void CSettingsTreeItem::OnDeselect() { }
void CSettingsTreeItem::OnSelect() { }
void CSettingsTreeItem::OnExpand(BOOL) { }

BOOL CSettingsTreeItem::IsCategory() const
{
    return m_owner != nullptr && m_parent == m_owner->GetRootItem();
}

BOOL CSettingsTreeItem::IsControlEnabled() const
{
    return m_owner == nullptr || !m_owner->GetSafeHwnd() || m_owner->IsWindowEnabled();
}

void CSettingsTreeItem::Activate()
{
    m_active = 1;
    // Cleared before the hook runs, so that a commit raised while the editor opens is not taken
    // for a repeated one.
    m_committed = 0;
    OnActivate();
}

void CSettingsTreeItem::CommitChanges()
{
    m_active = 0;
    if (m_committed)
        return;
    // Set before OnCommit because hiding a focused editor makes it lose the focus, and its focus
    // handler calls CommitChanges again. That inner call finds the flag set and returns, so one
    // edit gives one notification.
    m_committed = 1;
    CSettingsTree* tree = m_owner;
    if (tree == nullptr)
        return;
    // The tree pointer is kept in a local and the row is watched, as OnCommit or the owner's
    // handler may delete this row; after that no member may be read.
    CSettingsTree::Watch self(tree, this);
    OnCommit();
    if (!self.Alive())
        return;
    tree->Notify(STN_ITEMCHANGED, this);
    if (!self.Alive())
        return;
    // The items are collected before the loop, so a pointer may be stale by its turn if an earlier
    // OnRefresh deleted that row.
    for (CSettingsTreeItem* item : tree->CollectItems(this)) {
        CSettingsTree::Watch watch(tree, item);
        if (watch.Alive())
            item->OnRefresh();
    }
    tree->UpdateScrollRange();
    tree->Repaint();
}

void CSettingsTreeItem::Select(BOOL select)
{
    m_selected = select ? 1 : 0;
    if (select)
        OnSelect();
    else
        OnDeselect();
}

void CSettingsTreeItem::Expand(BOOL expand)
{
    // Outside a control nothing happens: even the expanded flag keeps its value.
    if (m_owner == nullptr)
        return;
    m_expanded = expand ? 1 : 0;
    CSettingsTree* tree = m_owner;
    for (CSettingsTreeItem* item : tree->CollectItems(this)) {
        CSettingsTree::Watch watch(tree, item);
        if (watch.Alive())
            item->OnExpand(m_expanded);
    }
}

// ---- drawing ------------------------------------------------------------------------------------

CString FitSettingsTreeLabel(CDC* dc, const CString& text, int width, int margin)
{
    if (dc->GetTextExtent(text).cx + margin <= width)
        return text;
    const int ellipsis = dc->GetTextExtent(CString("...")).cx;
    int kept = text.GetLength();
    // The whole text did not fit, so the search starts one character short. With ten characters of
    // 10 pixels, an ellipsis of 12, margin 1 and width 80, seven characters need 83 and six need
    // 73, so six are kept.
    do {
        --kept;
    } while (kept > 1 && dc->GetTextExtent(text.Left(kept)).cx + margin + ellipsis > width);
    if (kept < 1)
        kept = 1;
    return text.Left(kept) + "...";
}

int CSettingsTreeItem::DrawItem(CDC* dc, const CRect& client, int x, int y)
{
    CSettingsTree* tree = m_owner;
    // Appended before the children are visited, which puts the display list in order from top to
    // bottom.
    tree->AppendDisplayed(this);
    m_location = CPoint(x, y);
    // y counts from the top of the content, r from the top of the window. With y 105 and a scroll
    // offset of 42, r is 63, and a row of height 21 takes 63 to 84. The value area ends one pixel
    // earlier, leaving the separator line free.
    const int r = y - tree->GetScrollOffset();
    const int split = tree->GetColumn();
    const int h = m_height;
    const bool category = IsCategory() != FALSE;
    m_valueRect = CRect(split + 5, r, client.right, r + h - 1);
    m_labelRect = category ? CRect(x + 16, r, client.right, r + h) : CRect(x + 16, r, split, r + h);
    // Kept in content coordinates, unlike the label and value rectangles, so a point in the window
    // needs the scroll offset added before it is tested here.
    m_expandBox = m_child ? CRect(4, y + 5, 12, y + 13) : CRect();

    // Without a DC the pass is layout only: the display list, locations and rectangles are still
    // brought up to date.
    if (dc != nullptr) {
        const BOOL enabled = IsControlEnabled();
        const DWORD flags = tree->GetFlags();
        if (category) {
            const COLORREF fill = ((flags & STS_FACECATEGORIES) || !enabled) ? m_categoryColor
                                                                             : ::GetSysColor(COLOR_WINDOW);
            dc->FillSolidRect(CRect(16, r, client.right, r + h), fill);
        } else {
            dc->FillSolidRect(CRect(split, r, client.right - 2, r + h - 1), m_valueBackground);
            dc->FillSolidRect(&m_labelRect, m_labelBackground);
        }
        if (m_child)
            DrawExpandBox(dc, r);
        DrawLabel(dc, enabled);

        CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        CPen* oldPen = dc->SelectObject(&shadow);
        dc->MoveTo(16, r + h - 1);
        dc->LineTo(client.right, r + h - 1);
        if (category) {
            dc->MoveTo(16, r - 1);
            dc->LineTo(client.right, r - 1);
        }
        dc->MoveTo(16, client.top);
        dc->LineTo(16, client.bottom);
        if (!category) {
            dc->MoveTo(split, r);
            dc->LineTo(split, r + h);
        }
        // The pen must be out of the DC before its destructor deletes it.
        dc->SelectObject(oldPen);

        if (!category) {
            const int saved = dc->SaveDC();
            dc->IntersectClipRect(&m_valueRect);
            DrawAttribute(dc, m_valueRect);
            dc->RestoreDC(saved);
        }
    }

    int total = h;
    if (m_expanded) {
        // Rows directly under a category keep its indent; each deeper level moves 16 to the right.
        // Heights add up as the loop goes: a category at y 0 with two plain children of 21 puts
        // them at 21 and 42 and answers 63. A hidden child is skipped with its subtree and adds
        // nothing.
        const int childIndent = category ? x : x + 16;
        for (CSettingsTreeItem* child = m_child; child != nullptr; child = child->m_sibling)
            if (child->m_hidden == 0)
                total += child->DrawItem(dc, client, childIndent, y + total);
    }
    return total;
}

void CSettingsTreeItem::DrawExpandBox(CDC* dc, int top) const
{
    const int left = 4;
    const int boxTop = top + 5;
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* oldPen = dc->SelectObject(&shadow);
    CBrush fill(::GetSysColor(COLOR_WINDOW));
    // The category's box is hollow, so the band's colour shows through it.
    CBrush* oldBrush = IsCategory() ? static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH))
                                    : dc->SelectObject(&fill);
    dc->Rectangle(left, boxTop, left + 9, boxTop + 9);
    dc->SelectObject(oldBrush);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc->SelectObject(&black);
    // LineTo leaves out its end point, so the bar covers left + 2 to left + 6, centred in the
    // nine-pixel box. A collapsed row gets the upright as well, making a plus.
    dc->MoveTo(left + 2, boxTop + 4);
    dc->LineTo(left + 7, boxTop + 4);
    if (!m_expanded) {
        dc->MoveTo(left + 4, boxTop + 2);
        dc->LineTo(left + 4, boxTop + 7);
    }
    dc->SelectObject(oldPen);
}

void CSettingsTreeItem::DrawLabel(CDC* dc, BOOL enabled)
{
    CString trimmed = m_label;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return;
    const bool category = IsCategory() != FALSE;
    const int saved = dc->SaveDC();
    if (!category)
        dc->IntersectClipRect(&m_labelRect);
    CFont* font = category ? CSettingsTree::BoldFont() : CSettingsTree::NormalFont();
    if (font != nullptr)
        dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    COLORREF color = m_labelText;
    if (m_selected) {
        // The band is clipped like the text for child rows.
        dc->FillSolidRect(CRect(16, m_labelRect.top, m_labelRect.right + 5, m_labelRect.bottom),
            ::GetSysColor(COLOR_HIGHLIGHT));
        color = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    // Comes after the selection colour, so a disabled control shows grey text even on the selected
    // row.
    if (!enabled)
        color = ::GetSysColor(COLOR_GRAYTEXT);
    dc->SetTextColor(color);
    CRect text = m_labelRect;
    text.left += 5;
    const CString shown = FitSettingsTreeLabel(dc, m_label, text.Width(), 1);
    dc->DrawText(shown, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The rectangle the text took.
    CRect took = text;
    // Measures the text as shown, ellipsis included. Top and bottom are put back to the row's own,
    // so the stored label rectangle is as wide as the text but as high as the row, until the next
    // layout resets it.
    dc->DrawText(shown, &took, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
    took.top = text.top;
    took.bottom = text.bottom;
    m_labelRect = took;
    dc->RestoreDC(saved);
}

void CSettingsTreeItem::DrawValueText(CDC* dc, const RECT& value, const CString& text, UINT format) const
{
    const int saved = dc->SaveDC();
    if (CFont* font = CSettingsTree::NormalFont())
        dc->SelectObject(font);
    const bool grey = m_readOnly || !IsControlEnabled();
    dc->SetTextColor(grey ? ::GetSysColor(COLOR_GRAYTEXT) : m_valueText);
    dc->SetBkMode(TRANSPARENT);
    dc->SetBkColor(m_valueBackground);
    CRect r(value);
    dc->DrawText(text, &r, format | DT_NOPREFIX);
    dc->RestoreDC(saved);
}
