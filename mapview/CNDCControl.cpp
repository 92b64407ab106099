/*
 * Turns a static control into a small map window with its own scene segment, which the
 * application's map view creates and redraws. The segment key is the shared state: it is set when
 * the window is subclassed, tested before scene work, and reset when the window goes. Mouse
 * dragging pans by shifting the segment's camera, and a double-click hands the parent dialog over
 * to the main frame.
 */
#include "mapview/CNDCControl.h"

#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "platform/scene/Scene.h"
#include "platform/win/MessageMap.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "ui/XGDialog.h"

namespace {

} // namespace

IMPLEMENT_DYNCREATE(CNDCControl, CStatic)

BEGIN_MESSAGE_MAP(CNDCControl, CStatic)
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CNDCControl::CNDCControl()
{
    cogo_point_init(&m_anchor);
}

CNDCControl::~CNDCControl()
{
    DeleteWindowSegment();
}

// Without a map view or a segment the control stays a plain static: the key remains kSceneNoKey
// and the other methods return early on it.
void CNDCControl::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    CNDCView* view = GetAppMapView();
    if (view == nullptr || m_hWnd == nullptr)
        return;
    m_windowSegment = view->CreatePreviewWindowSegment(m_hWnd);
    if (m_windowSegment == kSceneNoKey)
        return;
    RECT rc {};
    ::GetClientRect(m_hWnd, &rc);
    // An empty client area gives no usable extent, so the segment then keeps the one it was
    // created with.
    if (rc.right > rc.left && rc.bottom > rc.top)
        scene_set_window_extent(m_windowSegment, rc.right - rc.left, rc.bottom - rc.top);
    m_windowCreated = 1;
}

// Reached from the destructor, DestroyWindow and OnDestroy, often more than once for one window.
// Resetting the key makes the later calls harmless, and the status test skips a segment that has
// already gone from the scene.
void CNDCControl::DeleteWindowSegment()
{
    if (m_windowSegment != kSceneNoKey) {
        // The kit's driver lets go of the window with its segment.
        if (scene_show_key_status(m_windowSegment) != "invalid")
            dp_delete_by_key(m_windowSegment);
        m_windowSegment = kSceneNoKey;
    }
    m_windowCreated = 0;
}

BOOL CNDCControl::DestroyWindow()
{
    // The segment goes while its window still exists.
    DeleteWindowSegment();
    return CStatic::DestroyWindow();
}

void CNDCControl::OnDestroy()
{
    DeleteWindowSegment();
    CStatic::OnDestroy();
}

LRESULT CNDCControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // With a visible map these two messages redraw the segment and never reach CStatic; otherwise
    // they take the normal path.
    if ((message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) && m_windowSegment != kSceneNoKey
        && IsWindowVisible()) {
        if (CNDCView* view = GetAppMapView())
            view->ForceRedraw(m_windowSegment);
        return 1;
    }
    return CStatic::DefWindowProc(message, wParam, lParam);
}

void CNDCControl::Redraw()
{
    CNDCView* view = GetAppMapView();
    if (m_windowSegment == kSceneNoKey || !IsWindowVisible() || view == nullptr)
        return;
    Invalidate(TRUE);
    scene_control_update(m_windowSegment, "redraw everything");
    view->Update(0);
}

void CNDCControl::ZoomToBox(double x1, double x2, double y1, double y2, double margin, int stretched)
{
    CNDCView* view = GetAppMapView();
    if (m_windowSegment == kSceneNoKey || view == nullptr)
        return;
    // Any value of stretched other than 1 is passed on as 0.
    view->ZoomToBox(x1, x2, y1, y2, m_windowSegment, margin, stretched == 1 ? 1 : 0);
    OnZoomed();
}

void CNDCControl::CenterOn(double x, double y)
{
    if (m_windowSegment == kSceneNoKey || scene_open_segment_by_key(m_windowSegment) == kSceneNoKey)
        return;
    // Target and position share x and y, so the camera keeps looking straight at the map plane.
    scene_set_camera_target(x, y, 0.0);
    scene_set_camera_position(x, y, -5.0);
    scene_close_segment();
}

BOOL CNDCControl::OnEraseBkgnd(CDC*)
{
    // The kit paints the whole window.
    return FALSE;
}

void CNDCControl::OnPaint()
{
    PAINTSTRUCT ps;
    // This pair only validates the update region, without which Windows would keep sending
    // WM_PAINT; the drawing itself is left to the view.
    BeginPaint(&ps);
    EndPaint(&ps);
    if (m_windowCreated && m_windowSegment != kSceneNoKey && IsWindowVisible())
        if (CNDCView* view = GetAppMapView())
            view->ForceRedraw(m_windowSegment);
}

bool CNDCControl::WorldAt(CPoint point, double world[3]) const
{
    const double pixel[3] = { static_cast<double>(point.x), static_cast<double>(point.y), 0.0 };
    return m_windowSegment != kSceneNoKey
        && scene_compute_coordinates_by_key(m_windowSegment, "local pixels", pixel, "world", world);
}

void CNDCControl::OnLButtonDown(UINT, CPoint point)
{
    if (m_windowSegment == kSceneNoKey)
        return;
    // The world point under the cursor becomes the anchor that OnMouseMove holds on to for the
    // whole drag.
    cogo_point_init(&m_anchor);
    double world[3];
    if (WorldAt(point, world)) {
        m_anchor.east = world[0];
        m_anchor.north = world[1];
    }
    m_dragging = 1;
}

void CNDCControl::OnMouseMove(UINT, CPoint point)
{
    if (m_windowSegment == kSceneNoKey || !m_dragging || !m_panEnabled)
        return;
    double world[3];
    if (!WorldAt(point, world) || scene_open_segment_by_key(m_windowSegment) == kSceneNoKey)
        return;
    // The camera moves with the mouse, so the anchor stays under the cursor.
    const double dx = world[0] - m_anchor.east;
    // With the anchor at east 100 and the cursor now over 103, dx is 3 and the camera moves 3
    // west, which brings 100 back under the cursor. The anchor therefore needs no update between
    // moves.
    const double dy = world[1] - m_anchor.north;
    SceneCamera camera;
    scene_show_camera(&camera);
    // Target and position shift by the same amount, so the viewing direction and distance do not
    // change.
    scene_set_camera_target(camera.target[0] - dx, camera.target[1] - dy, camera.target[2]);
    scene_set_camera_position(camera.position[0] - dx, camera.position[1] - dy, camera.position[2]);
    scene_close_segment();
    Invalidate(FALSE);
    if (CNDCView* view = GetAppMapView())
        view->ForceRedraw(m_windowSegment);
}

void CNDCControl::OnLButtonUp(UINT, CPoint)
{
    m_dragging = 0;
}

void CNDCControl::OnLButtonDblClk(UINT flags, CPoint point)
{
    RECT rc {};
    ::GetClientRect(m_hWnd, &rc);
    // The comparisons are strict: in a client area 100 pixels wide, x counts from 1 to 99.
    if (m_windowSegment != kSceneNoKey && point.x > rc.left && point.x < rc.right && point.y > rc.top
        && point.y < rc.bottom) {
        auto* dialog = dynamic_cast<CXGDialog*>(GetParent());
        if (dialog != nullptr) {
            dialog->HideModeless();
            if (GetApp() != nullptr)
                GetApp()->GetMainFrame()->ShowCloseViewBar(1, dialog);
        }
    }
    CStatic::OnLButtonDblClk(flags, point);
}
