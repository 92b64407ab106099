/*
 * Connects the window's messages with the map view that the application creates and hands out. The
 * methods ask for that map view afresh and do without it when there is none. Painting goes to its
 * Update, mouse messages become events for its current operator, and a mouse mode is started by
 * installing another operator and its message. Leaving a mode leads through EndMouseMode to
 * SetPickMode, which puts a pick operator back. SetPlanView keeps the camera it leaves in a small
 * stack that SaveOrRestoreCamera manages.
 */
#include "shell/KestrelwickView.h"

#include "foundation/LoadStr.h"
#include "mapview/CNDCView.h"
#include "mapview/NDCCameraOperators.h"
#include "mapview/NDCPickOperators.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HOpCameraZoomBox.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"

IMPLEMENT_DYNCREATE(CKestrelwickView, CView)

BEGIN_MESSAGE_MAP(CKestrelwickView, CView)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

} // namespace

CKestrelwickView::CKestrelwickView() = default;

CKestrelwickView::~CKestrelwickView() = default;

BOOL CKestrelwickView::OnEraseBkgnd(CDC*)
{
    // TRUE tells Windows that the background is done. OnDraw fills the whole client area itself,
    // so an erase before it would only flicker.
    return TRUE;
}

void CKestrelwickView::OnActivateView(BOOL activate, CView* activeView, CView* deactiveView)
{
    if (activate && m_firstActivation) {
        // Cleared before the attempt, so a creation that fails is not tried again at the next
        // activation.
        m_firstActivation = false;
        CKestrelwickApp* app = GetApp();
        // A new map view has no mouse operator: without the pick operator
        // a tap on the map would select nothing until a tool had closed.
        if (app != nullptr && app->GetMapView() == nullptr && app->CreateMapView(GetSafeHwnd()) != nullptr)
            SetPickMode(m_pickType);
    }
    m_active = activate ? 1 : 0;
    CView::OnActivateView(activate, activeView, deactiveView);
}

void CKestrelwickView::OnPaint()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = GetAppMapView();
    if (app != nullptr && app->IsProjectInitialised() == 1 && view != nullptr && app->IsReady() == 1) {
        // No paint DC is opened on this path, so the update region must be cleared by hand;
        // otherwise Windows would keep sending WM_PAINT.
        ValidateRect(nullptr);
        view->Update(1);
        return;
    }
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CKestrelwickView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CKestrelwickApp* app = GetApp();
    const ColorScheme scheme = app != nullptr ? app->GetColorScheme() : ColorScheme {};
    dc->FillSolidRect(&client, app != nullptr ? scheme.colors[1] : RGB(255, 255, 255));
    CNDCView* view = GetAppMapView();
    // OnPaint also comes here while the project is not initialised; a map that is ready is still
    // drawn over the fill.
    if (app != nullptr && view != nullptr && app->IsReady() == 1)
        view->Update(0);
}

void CKestrelwickView::RefreshMap()
{
    if (GetSafeHwnd())
        Invalidate();
}

BOOL CKestrelwickView::OnSetCursor(CWnd*, UINT, UINT)
{
    LPCSTR cursor = nullptr;
    // Panning is tested first because the pick type keeps its value during the other modes. It
    // starts at 1, so the last test alone would give panning the cross.
    if (m_mouseMode == MousePan)
        cursor = IDC_SIZEALL;
    else if (m_mouseMode == MouseZoom || m_mouseMode == MouseZoomBox || m_pickType != 0)
        cursor = IDC_CROSS;
    if (cursor == nullptr)
        return static_cast<BOOL>(Default());
    ::SetCursor(::LoadCursor(nullptr, cursor));
    return TRUE;
}

namespace {

// Hands one mouse event to the map view's operator.
void Forward(CNDCView* view, int type, CPoint point, UINT flags)
{
    // No operator runs between two events: the replaced ones can go.
    view->DeleteRetiredOperators();
    // Callers must have checked that there is an operator; it is used here without a test.
    HBaseOperator* op = view->GetCurrentOperator();
    HEventInfo event(view);
    event.SetPoint(
        type, point.x, point.y, static_cast<unsigned>(CNDCView::MapMouseFlags(static_cast<int>(flags))));
    // Press and release are told apart by type before the flags are looked at, since a press
    // carries MK_LBUTTON too. A move with that flag is a drag.
    if (type == HEventLeftButtonDown)
        op->OnLButtonDown(event);
    else if (type == HEventLeftButtonUp)
        op->OnLButtonUp(event);
    else if ((flags & MK_LBUTTON) != 0)
        op->OnLButtonDownAndMove(event);
    else
        op->OnMouseMove(event);
}

} // namespace

CNDCView* CKestrelwickView::MapViewWithOperator()
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return nullptr;
    if (view->GetCurrentOperator() == nullptr) {
        // Default() passes on the message now being handled, so this method may only be called
        // from a message handler.
        Default();
        return nullptr;
    }
    return view;
}

void CKestrelwickView::OnLButtonDown(UINT flags, CPoint point)
{
    // A click in the map takes the keyboard focus from the coding bar's
    // point ID box, so the keys typed next are shortcuts again. The window
    // layer asks a child for mouse activation only while its frame is
    // inactive, so the view takes the focus itself.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    CNDCView* view = MapViewWithOperator();
    if (view == nullptr)
        return;
    m_buttonDown = true;
    // With the capture, a drag that leaves the window still delivers its moves and its release
    // here. The operator decides whether it needs that.
    if (view->GetCurrentOperator()->GetDoCapture() != 0)
        SetCapture();
    Forward(view, HEventLeftButtonDown, point, flags);
}

void CKestrelwickView::OnMouseMove(UINT flags, CPoint point)
{
    if (CNDCView* view = MapViewWithOperator())
        Forward(view, HEventMouseMove, point, flags);
}

void CKestrelwickView::OnLButtonUp(UINT flags, CPoint point)
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return;
    if (view->GetCurrentOperator() == nullptr) {
        // Without an operator the default handling gets the release only when the press was seen
        // here; any other release is dropped.
        if (m_buttonDown)
            Default();
        m_buttonDown = false;
        return;
    }
    // The capture ends before the operator sees the release, so whatever the operator starts does
    // not run with the mouse still captured. The handle test leaves another window's capture
    // alone.
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    Forward(view, HEventLeftButtonUp, point, flags);
    m_buttonDown = false;
}

// ---- mouse modes -------------------------------------------------------------------------

void CKestrelwickView::SetZoomMode(int on)
{
    SwitchMouseMode(
        on, [](CNDCView* view) -> HBaseOperator* { return new CNDCOpZoom(view); }, MouseZoom, MouseZoom,
        LoadStr(22157, "ZOOM +/-"));
}

void CKestrelwickView::SetZoomBoxMode(int on)
{
    // The map's own zoom window knows the plan; looked at from any other
    // direction the kit's zoom box serves.
    CNDCView* view = GetAppMapView();
    // Direction 2 is the plan, the one SetPlanView sets. Without a map view the second call below
    // is reached, which can still end the mode when `on` is 0.
    if (view != nullptr && view->GetViewDirection() != 2) {
        SwitchMouseMode(
            on, [](CNDCView* v) -> HBaseOperator* { return new HOpCameraZoomBox(v); }, MouseZoomBox,
            MouseZoomBox, LoadStr(22159, "ZOOM BOX"));
        return;
    }
    SwitchMouseMode(
        on, [](CNDCView* v) -> HBaseOperator* { return new CNDCOpZoomWindow(v); }, MouseZoomBox, MouseZoomBox,
        LoadStr(22158, "ZOOM BOX"));
}

void CKestrelwickView::SetPanMode(int on)
{
    SwitchMouseMode(
        on, [](CNDCView* view) -> HBaseOperator* { return new CNDCOpPan(view); }, MousePan, MousePan,
        LoadStr(22156, "PAN"));
}

void CKestrelwickView::SetView3D(int on)
{
    // The view's own mode is passed back unchanged, so only the map view is put into the orbit
    // mode. A true result also proves that a map view exists, so the projection can be set without
    // another test.
    if (SwitchMouseMode(
            on, [](CNDCView* view) -> HBaseOperator* { return new CNDCOpOrbit(view); }, m_mouseMode,
            MapMouseOrbit, LoadStr(22162, "View 3D")))
        GetAppMapView()->SetProjMode(1);
}

bool CKestrelwickView::SwitchMouseMode(
    int on, HBaseOperator* (*make)(CNDCView*), int mode, int mapMode, const CString& message)
{
    // The result is false here, so SetView3D(0) does not go on to change the projection.
    if (on == 0) {
        EndMouseMode();
        return false;
    }
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return false;
    // The operator is built only after the map view is known to exist, so none is allocated
    // without a taker.
    view->SetCurrentOperator(make(view));
    m_mouseMode = mode;
    view->SetMouseMode(mapMode);
    view->SetHudText(message, 1);
    return true;
}

void CKestrelwickView::EndMouseMode()
{
    if (CNDCView* view = GetAppMapView()) {
        view->SetMouseMode(0);
        view->SetHudText("", 1);
        view->DrawScaleBar();
    }
    // Runs without a map view as well, so the view's own mode returns to picking in either case.
    SetPickMode(m_pickType);
}

void CKestrelwickView::SetPickMode(int pickType)
{
    // The members are set before the map view is looked for. A pick type chosen early is thus
    // remembered, and OnActivateView installs its operator once the map view exists. Each call
    // also forgets the last click and element.
    m_mouseMode = MousePick;
    m_pickType = pickType;
    m_lastPicked = nullptr;
    m_lastClick = POINT {};
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return;
    if (pickType >= 6 && pickType <= 8)
        view->SetCurrentOperator(new CNDCOpSelectWindow(view, pickType));
    else
        view->SetCurrentOperator(new CNDCOpSelectAperture(view, pickType));
}

void CKestrelwickView::SetPlanView()
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return;
    if (view->IsSectionShown() == 1) {
        // A section is shown: looked at from its side. (A map turned freely
        // in 3D is no section: it goes back to the plan like any other.)
        view->SetProjMode(2);
        view->SetViewDirection(4);
    } else {
        // The camera must be saved before projection and direction change, or the history would
        // hold the new view instead of the one left. The first pass only clears the flag.
        if (m_skipCameraSave)
            m_skipCameraSave = false;
        else
            SaveOrRestoreCamera(1);
        view->SetProjMode(2);
        view->SetViewDirection(2);
        view->SetMapOrientation(view->GetMapOrientation(), view->GetOrientationText());
        view->DrawNavigationArrow(1, 0.0, 0.0, 0.0, 0.0, 0.0);
        view->SetHudText("", 1);
        view->Update(1);
    }
    CKestrelwickApp* app = GetApp();
    // In tool-bar mode 9 the pick type itself becomes 2 and stays so; otherwise the type in force
    // is kept.
    if (app != nullptr && app->GetMainFrame()->GetToolbarMode() == 9)
        SetPickMode(2);
    else
        EndMouseMode();
}

// ---- camera history ----------------------------------------------------------------------

void CKestrelwickView::SaveOrRestoreCamera(int save)
{
    CNDCView* view = GetAppMapView();
    if (view == nullptr)
        return;
    if (save == 1) {
        // m_cameraCount is the index of the newest camera, -1 when empty. With ten kept it is 9
        // and becomes 10 here: cameras 1 to 9 move down to 0 to 8, and the new one goes into slot
        // 9.
        if (++m_cameraCount == CameraHistorySize) {
            for (int i = 1; i < CameraHistorySize; ++i)
                m_cameras[static_cast<size_t>(i - 1)] = m_cameras[static_cast<size_t>(i)];
            m_cameraCount = CameraHistorySize - 1;
        }
        Camera& c = m_cameras[static_cast<size_t>(m_cameraCount)];
        view->GetCamera(&c.position[0], &c.position[1], &c.position[2], &c.target[0], &c.target[1],
            &c.target[2], &c.width, &c.height);
        return;
    }
    if (m_cameraCount < 0 || m_cameraCount >= CameraHistorySize)
        return;
    const Camera& c = m_cameras[static_cast<size_t>(m_cameraCount)];
    view->SetCamera(c.position[0], c.position[1], c.position[2], c.target[0], c.target[1], c.target[2],
        c.width, c.height);
    view->Update(1);
    // Stepping the index back is what forgets the camera; its slot is overwritten by the next
    // save.
    --m_cameraCount;
}
