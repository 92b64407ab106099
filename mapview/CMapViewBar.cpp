/*
 * Gives the map view bar its one map control and fits that control to the bar. Start must take the
 * static over before painting has anything to lay out; it also marks the layout as pending, and
 * the next paint does the move.
 */
#include "mapview/CMapViewBar.h"

IMPLEMENT_DYNCREATE(CMapViewBar, CXGToolbar)

namespace {


DialogTemplate MakeMapViewBarTemplate()
{
    DialogTemplate t;
    t.id = CMapViewBar::IDD;
    t.cx = 173;
    t.cy = 46;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "", CMapViewBar::IDC_MAP, 1, 1, 171, 44, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapViewBarTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CMapViewBar, CXGToolbar)
ON_WM_PAINT()
END_MESSAGE_MAP()

int32_t CMapViewBar::Start()
{
    // Subclassing happens once; a later call finds the window attached and only asks for a new
    // layout.
    if (GetSafeHwnd() && !m_map.GetSafeHwnd()) {
        m_map.SubclassDlgItem(IDC_MAP, this);
    }
    m_keyboardHandling = 1;
    m_layoutPending = 1;
    const SceneKey key = m_map.GetSafeHwnd() ? m_map.GetWindowSegment() : kSceneNoKey;
    return key == kSceneNoKey ? 0 : key;
}

void CMapViewBar::OnPaint()
{
    // Built before the early return, so the update region is validated even when no layout is due.
    CPaintDC dc(this);
    if ((!m_layoutPending && !m_rearrange) || !m_keyboardHandling || !m_map.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(1, 1);
    m_map.MoveWindow(client.left, client.top, client.Width(), client.Height());
    m_layoutPending = 0;
    m_rearrange = 0;
}
