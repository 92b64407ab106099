/*
 * Shows another map segment enlarged in a dialog with a single map control. The control is
 * attached while the dialog initialises, and only then does it have a segment of its own into
 * which the requested one can be included. Sizing waits for a paint with an arrange request.
 */
#include "mapview/CMapViewDlg.h"

#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeMapViewDlgTemplate()
{
    DialogTemplate t;
    t.id = CMapViewDlg::IDD;
    t.cx = 255;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "", CMapViewDlg::IDC_MAP, 2, 22, 251, 100, SS_LEFT);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMapViewDlgTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CMapViewDlg, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMapViewDlg::CMapViewDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CMapViewDlg::~CMapViewDlg() = default;

BOOL CMapViewDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_map.SubclassDlgItem(IDC_MAP, this);
    return TRUE;
}

void CMapViewDlg::ShowSegment(int32_t segment)
{
    const SceneKey own = m_map.GetSafeHwnd() ? m_map.GetWindowSegment() : kSceneNoKey;
    if (own != kSceneNoKey && scene_open_segment_by_key(own) != kSceneNoKey) {
        // The flush comes first, or the new segment would be drawn together with the one included
        // before.
        dp_flush_contents(".", "everything");
        scene_include_segment_by_key(segment);
        scene_close_segment();
        m_map.Redraw();
    }
    if (CKestrelwickApp* app = GetApp(); app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->Update(0);
}

void CMapViewDlg::OnPaint()
{
    if (IsArrangeRequested() && m_map.GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        m_rearrange = 0;
        // The top 34 pixels stay free and 2 on each side: a client area of 300 by 200 gives a map
        // of 296 by 166 at (2, 34).
        m_map.MoveWindow(client.left + 2, client.top + 34, client.Width() - 4, client.Height() - 34);
    }
    CXGDialog::OnPaint();
}
