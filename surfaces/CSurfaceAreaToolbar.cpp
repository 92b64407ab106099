/*
 * Turns a figure picked on the map into the area polygon of the volume calculation dialog. Start
 * prepares the controls and registers the bar as the frame's pick listener; each pick then arrives
 * in OnNotify, which replaces the dialog's area. Positioning is deferred: Start sets a flag and
 * invalidates, and OnPaint calls Layout. OnClose ends the listening, hides the bar and brings the
 * dialog back.
 */
#include "surfaces/CSurfaceAreaToolbar.h"

#include "foundation/LoadStr.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "surfaces/CVolumeCalcDlg.h"

#include <algorithm>

namespace {

DialogTemplate MakeSurfaceAreaToolbarTemplate()
{
    using B = CSurfaceAreaToolbar;
    DialogTemplate t;
    t.id = B::IDD;
    t.cx = 285;
    t.cy = 23;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Select figure to define area for volume calculations.", B::IdPrompt, 5, 1, 240, 21,
        SS_LEFT);
    t.AddItem("Button", "Close", B::IdClose, 246, 1, 38, 21, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSurfaceAreaToolbarTemplate);

CVolumeCalcDlg* VolumeDialog() { return GetApp() != nullptr ? GetApp()->GetVolumeCalcDlg() : nullptr; }

} // namespace

IMPLEMENT_DYNCREATE(CSurfaceAreaToolbar, CXGToolbar)

BEGIN_MESSAGE_MAP(CSurfaceAreaToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CSurfaceAreaToolbar::IdClose, OnUpdateClose)
END_MESSAGE_MAP()

CSurfaceAreaToolbar::CSurfaceAreaToolbar() : CLandXmlElement(nullptr) { }

void CSurfaceAreaToolbar::Start()
{
    ++m_starts;
    if (GetSafeHwnd() == nullptr)
        return;
    // Start can run again on the same window, but a control may be subclassed only once, so
    // m_closeMade guards this block.
    if (m_closeMade == 0) {
        m_close.SubclassDlgItem(IdClose, this);
        m_close.Configure(
            this, IdClose, 0, LoadStr(26659, "Close Surface Area Define Tool").c_str(), FALSE, FALSE, 0, FALSE);
        m_close.SetWindowText(LoadStr(26660, "Close"));
        m_closeMade = 1;
    }
    for (UINT id : { static_cast<UINT>(IdPrompt), static_cast<UINT>(IdClose) })
        if (CWnd* control = GetDlgItem(static_cast<int>(id)))
            control->ShowWindow(SW_SHOW);
    if (CMainFrame* frame = GetAppMainFrame())
        frame->SetPickListener(3, this);
    // Escape closes the tool as its Close button does.
    m_escapeCommand = IdClose;
    m_keyboardHandling = 1;
    m_layout = 1;
    Invalidate();
}

void CSurfaceAreaToolbar::OnPaint()
{
    // Constructing the paint DC validates the update region even when nothing is drawn; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    // Layout uses both controls unchecked, so it waits until Start has attached the button and the
    // prompt exists.
    if ((m_layout != 0 || m_rearrange != 0) && m_closeMade != 0 && GetDlgItem(IdPrompt) != nullptr)
        Layout();
}

void CSurfaceAreaToolbar::Layout()
{
    m_layout = 0;
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    // The controls use at most 400 pixels. With client.left 0 and a width of 600, the label spans
    // 10 to 337 and the button starts at 338 and is 400 - 1 - 338 = 61 wide; the button keeps that
    // width in narrower bars, where the label shrinks.
    const int width = std::min(static_cast<int>(client.Width()), 400);
    const int labelWidth = width - 73;
    const int left = client.left + 10;
    GetDlgItem(IdPrompt)->MoveWindow(left, client.top + 1, labelWidth, static_cast<int>(client.Height()) - 2);
    const int closeLeft = left + labelWidth + 1;
    m_close.MoveWindow(closeLeft, client.top + 1, client.left + width - 1 - closeLeft,
        static_cast<int>(client.Height()) - 2);
}

// The click is handled in OnCommand, without a message map entry, and MFC's command updating can
// grey a button that lacks a handler; this keeps it enabled.
void CSurfaceAreaToolbar::OnUpdateClose(CCmdUI* ui) { ui->Enable(TRUE); }

BOOL CSurfaceAreaToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT code = HIWORD(wParam);
    if (LOWORD(wParam) == IdClose && (code == BN_CLICKED || code == 0)) {
        OnClose();
        return TRUE;
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CSurfaceAreaToolbar::OnClose()
{
    if (CMainFrame* frame = GetAppMainFrame()) {
        // Listening stops before the bar is hidden, so that later picks no longer change the area.
        frame->ClearPickListener();
        frame->ShowSurfaceAreaToolbar(0);
    }
    if (CVolumeCalcDlg* dialog = VolumeDialog()) {
        dialog->ShowModeless(1);
        dialog->RefreshSurfaces();
    }
}

void CSurfaceAreaToolbar::OnNotify(UINT code, void* object, WPARAM, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || object == nullptr)
        return;
    CVolumeCalcDlg* dialog = VolumeDialog();
    if (dialog == nullptr)
        return;
    // Clearing first makes a new pick replace the area instead of extending it.
    dialog->ClearArea();
    const auto* node = static_cast<const FigureNode*>(object);
    // The pick may hand over a node from the middle of the figure; going back to the first makes
    // the area cover the whole figure.
    while (node->previous != nullptr)
        node = node->previous;
    bool told = false;
    // Nodes of type straight, arc centre, straight, straight give three area points and one
    // message, however many arcs follow.
    for (; node != nullptr; node = node->next) {
        if (node->node_type == FigureNodeStraight || node->node_type == FigureNodeSpline) {
            dialog->AddAreaPoint(node->point);
        } else if (!told) {
            // An arc's nodes are dropped, so the arc closes as a chord.
            told = true;
            CMessageDlg(LoadStr(26661, "Select Area"), this)
                .ShowOk(LoadStr(26662, "Arcs will be replaced with a straight line segment."));
        }
    }
    dialog->DrawArea(false);
}
