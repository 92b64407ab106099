#include "shell/KestrelwickView.h"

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
