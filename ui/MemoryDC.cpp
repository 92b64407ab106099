/*
 * Draws into an off-screen bitmap and copies the finished picture to a window in one step.
 */
#include "ui/MemoryDC.h"

CMemoryDC::CMemoryDC(int width, int height, CDC* dc, COLORREF fill)
{
    CreateCompatibleDC(dc);
    // A fresh memory DC holds a monochrome bitmap, so the colour format is taken from the given
    // device or the screen.
    CDC* reference = dc;
    CClientDC* screen = nullptr;
    if (reference == nullptr) {
        screen = new CClientDC(nullptr);
        reference = screen;
    }
    if (m_bitmap.CreateCompatibleBitmap(reference, width, height)) {
        m_oldBitmap = SelectObject(&m_bitmap);
        FillSolidRect(0, 0, width, height, fill);
    }
    delete screen;
}

CMemoryDC::~CMemoryDC()
{
    // A bitmap cannot be deleted while it is selected into a DC.
    if (m_oldBitmap != nullptr)
        SelectObject(m_oldBitmap);
    m_bitmap.DeleteObject();
}

void PaintDoubleBuffered(CWnd* wnd, COLORREF fill, const std::function<void(CDC& dc, const CRect& client)>& draw)
{
    // Built before the empty check, so the update region is validated even when nothing is drawn.
    CPaintDC paint(wnd);
    CRect client;
    wnd->GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CMemoryDC dc(client.Width(), client.Height(), &paint, fill);
    draw(dc, client);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
}
