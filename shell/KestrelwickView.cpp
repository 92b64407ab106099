#include "shell/KestrelwickView.h"

#include "mapview/CNDCView.h"
#include "mapview/NDCCameraOperators.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinLayer.h"
#include "shell/KestrelwickApp.h"

IMPLEMENT_DYNCREATE(CKestrelwickView, CView)

BEGIN_MESSAGE_MAP(CKestrelwickView, CView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKestrelwickView::CKestrelwickView() = default;

CKestrelwickView::~CKestrelwickView() = default;

BOOL CKestrelwickView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CKestrelwickView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    CKestrelwickApp* app = GetApp();
    const ColorScheme scheme = app != nullptr ? app->GetColorScheme() : ColorScheme {};
    dc->FillSolidRect(&client, app != nullptr ? scheme.colors[1] : RGB(255, 255, 255));
}

void CKestrelwickView::RefreshMap()
{
    if (GetSafeHwnd())
        Invalidate();
}

void CKestrelwickView::SaveOrRestoreCamera(int save)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return;
    if (save == 1) {
        SceneCamera camera;
        if (scene_show_camera_by_key(view->GetSceneKey(), &camera))
            m_cameras.push_back(camera);
        return;
    }
    if (m_cameras.empty() || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return;
    scene_set_camera(m_cameras.back());
    scene_close_segment();
    m_cameras.pop_back();
    view->Update(1);
}

namespace {

template <class Operator>
void SetOperator(int on)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return;
    view->SetCurrentOperator(on != 0 ? new Operator(view) : nullptr);
}

} // namespace

void CKestrelwickView::SetZoomMode(int on)
{
    SetOperator<CNDCOpZoom>(on);
}

void CKestrelwickView::SetZoomBoxMode(int on)
{
    SetOperator<CNDCOpZoomWindow>(on);
}

void CKestrelwickView::SetPanMode(int on)
{
    SetOperator<CNDCOpPan>(on);
}

void CKestrelwickView::SetView3D(int on)
{
    SetOperator<CNDCOpOrbit>(on);
}

void CKestrelwickView::SetPlanView()
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr)
        return;
    view->SetCurrentOperator(nullptr);
    view->SetViewDirection(2);
    view->FitCamera();
    view->Update(0);
}
