#include "mapview/CMapPreviewWnd.h"

#include "mapview/CNDCView.h"

BEGIN_MESSAGE_MAP(CMapPreviewWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMapPreviewWnd::CMapPreviewWnd(CNDCView* view, HWND window)
    : m_view(view)
{
    SubclassWindow(window);
}

CMapPreviewWnd::~CMapPreviewWnd()
{
    // Detached first, or the base would destroy a window it does not own.
    UnsubclassWindow();
}

void CMapPreviewWnd::OnPaint()
{
    PAINTSTRUCT ps;
    BeginPaint(&ps);
    EndPaint(&ps);
    if (m_view != nullptr)
        m_view->PaintPreviewWindow(m_hWnd);
}
