/*
 * Runs the one-button bar that stands in while a dialog has given its place to the map. Open sets
 * the button up once the bar has a window, remembers the dialog and asks for a layout, which the
 * next OnPaint carries out. A press, or Escape through m_escapeCommand, arrives in OnCommand,
 * which has the main frame hide the bar.
 */
#include "mapview/CCloseViewBar.h"

#include "foundation/LoadStr.h"
#include "mapview/MapToolIcons.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCloseViewBar, CXGToolbar)

namespace {


DialogTemplate MakeCloseViewTemplate()
{
    DialogTemplate t;
    t.id = CCloseViewBar::IDD;
    t.cx = 173;
    t.cy = 20;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Button", "Close View", CCloseViewBar::IDC_CLOSE_VIEW, 1, 1, 171, 18, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeCloseViewTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CCloseViewBar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CCloseViewBar::IDC_CLOSE_VIEW, OnUpdateCloseView)
END_MESSAGE_MAP()

CCloseViewBar* CCloseViewBar::Open(CXGDialog* dialog)
{
    if (GetSafeHwnd() && !m_button.GetSafeHwnd()) {
        RegisterMapToolIcons();
        m_button.SubclassDlgItem(IDC_CLOSE_VIEW, this);
        m_button.Configure(this, IDC_CLOSE_VIEW, 595, LoadStr(23131, "Close View").c_str(), FALSE, TRUE, 12, FALSE);
        m_button.SetIconId(595);
        m_button.SetWindowText(LoadStr(23132, "Close Map"));
    }
    m_dialog = dialog;
    m_layoutPending = 1;
    // Escape brings the dialog back as the button does.
    m_escapeCommand = IDC_CLOSE_VIEW;
    m_keyboardHandling = 1;
    if (GetSafeHwnd())
        Invalidate();
    return this;
}

BOOL CCloseViewBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CLOSE_VIEW) {
        if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMainFrame() != nullptr)
            app->GetMainFrame()->ShowCloseViewBar(0, nullptr);
        return TRUE;
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CCloseViewBar::OnUpdateCloseView(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

void CCloseViewBar::OnPaint()
{
    // The paint DC is made before the early return, so that the area counts as painted even when
    // no layout is due; otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    if ((!m_layoutPending && !m_rearrange) || !m_keyboardHandling || !m_button.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The width is capped: a client 600 wide gives 400, less a pixel on each side, so 398; one 300
    // wide gives 298.
    client.right = client.left + std::min(client.Width(), 400);
    m_button.MoveWindow(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2);
    m_layoutPending = 0;
    m_rearrange = 0;
}
