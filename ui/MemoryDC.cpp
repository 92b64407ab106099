#include "ui/MemoryDC.h"

CMemoryDC::CMemoryDC(int width, int height, CDC* dc, COLORREF fill)
{
    CreateCompatibleDC(dc);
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
    if (m_oldBitmap != nullptr)
        SelectObject(m_oldBitmap);
    m_bitmap.DeleteObject();
}
