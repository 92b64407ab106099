/*
 * Paints a sunken pane with the focused row's label in bold and its description below it. Each
 * paint asks the owner tree for the texts, so the pane keeps no copy and must be repainted when
 * the focus or the texts change. Without an owner it shows no text.
 */
#include "ui/SettingsTreeInfo.h"

#include "ui/MemoryDC.h"
#include "ui/SettingsTree.h"

IMPLEMENT_DYNAMIC(CSettingsTreeInfo, CStatic)

BEGIN_MESSAGE_MAP(CSettingsTreeInfo, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CSettingsTreeInfo::OnEraseBkgnd(CDC*) { return TRUE; }

void CSettingsTreeInfo::OnPaint()
{
    PaintDoubleBuffered(this, ::GetSysColor(COLOR_BTNFACE), [this](CDC& dc, const CRect& client) { Draw(dc, client); });
}

void CSettingsTreeInfo::Draw(CDC& dc, const CRect& client)
{
    CRect edge = client;
    dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);

    CString title;
    CString text;
    if (m_owner != nullptr) {
        if (CSettingsTreeItem* item = m_owner->GetFocusedItem()) {
            title = item->GetLabel();
            text = item->GetDescription();
        } else if (m_owner->GetFlags() & STS_INFOHINT) {
            title = "No Item Selected";
            text = "Select an item to see its description.";
        }
    }
    const BOOL enabled = m_owner == nullptr || !m_owner->GetSafeHwnd() || m_owner->IsWindowEnabled();
    dc.SetTextColor(::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkMode(TRANSPARENT);
    CRect area = client;
    area.DeflateRect(4, 4);
    if (!title.IsEmpty()) {
        CFont* old = dc.SelectObject(CSettingsTree::BoldFont());
        CRect line = area;
        // DT_CALCRECT draws nothing: it moves the right edge to the end of the text and the bottom
        // to the line's height. The right edge is then put back, so a long title is cut at the
        // pane's margin, and the bottom is where the description starts.
        dc.DrawText(title, &line, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX | DT_CALCRECT);
        line.right = area.right;
        dc.DrawText(title, &line, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
        area.top = line.bottom;
        dc.SelectObject(old);
    }
    if (!text.IsEmpty()) {
        CFont* old = dc.SelectObject(CSettingsTree::NormalFont());
        dc.DrawText(text, &area, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(old);
    }
}
