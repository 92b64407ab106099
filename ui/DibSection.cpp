/*
 * Holds a 24-bit bitmap whose pixels can be reached both through a pointer and through a memory
 * device context. Copying and capturing first make a bitmap of the right size, then blit into it
 * through the context from GetDC. That context is kept until ReleaseDC, or until the bitmap is
 * replaced or destroyed, so pointers to it and to the pixels end there.
 */
#include "ui/DibSection.h"

CDibSection::~CDibSection()
{
    Free();
}

void CDibSection::Free()
{
    // The context goes first, because a bitmap still selected into one cannot be deleted.
    ReleaseDC();
    if (m_bitmap)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_rowLength = 0;
}

int CDibSection::Create(int width, int height)
{
    // The earlier bitmap is gone even when the new one fails; the object is then empty, with sizes
    // 0 and null pointers.
    Free();
    if (width <= 0 || height <= 0)
        return 0;
    // A width of 5 gives 8 and a width of 8 stays 8. Eight pixels of 3 bytes are 24 bytes, a
    // multiple of 4, so the rows need no padding bytes.
    const int rowLength = (width + 3) / 4 * 4;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = rowLength;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(rowLength) * height * 3;
    info.bmiHeader.biXPelsPerMeter = 3780;
    info.bmiHeader.biYPelsPerMeter = 3780;
    const HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!m_bitmap)
        return 0;
    // The pixel memory belongs to the bitmap and is released with it, not separately.
    m_bits = static_cast<BYTE*>(bits);
    m_width = width;
    m_height = height;
    m_rowLength = rowLength;
    return 1;
}

CDC* CDibSection::GetDC()
{
    if (m_dc)
        return m_dc;
    if (!m_bitmap)
        return nullptr;
    m_dc = new CDC;
    if (!m_dc->CreateCompatibleDC(nullptr)) {
        delete m_dc;
        m_dc = nullptr;
        return nullptr;
    }
    // The bitmap displaced here is kept so that ReleaseDC can put it back before the context is
    // deleted.
    m_displaced = ::SelectObject(m_dc->GetSafeHdc(), m_bitmap);
    return m_dc;
}

void CDibSection::ReleaseDC()
{
    if (!m_dc)
        return;
    if (m_displaced)
        ::SelectObject(m_dc->GetSafeHdc(), m_displaced);
    m_displaced = nullptr;
    delete m_dc;
    m_dc = nullptr;
}

int CDibSection::CopyBitmap(HBITMAP bitmap)
{
    BITMAP bm {};
    if (!bitmap || !::GetObject(bitmap, sizeof bm, &bm))
        return 0;
    if (!Create(bm.bmWidth, bm.bmHeight))
        return 0;
    CDC* dc = GetDC();
    if (!dc)
        return 0;
    const HDC source = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(source, bitmap);
    ::BitBlt(dc->GetSafeHdc(), 0, 0, m_width, m_height, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return 1;
}

int CDibSection::CaptureFromDC(CDC* source, CRect area)
{
    // A null source leaves the earlier bitmap as it was; an empty or inverted area has already
    // discarded it in Create.
    if (!source || !Create(area.Width(), area.Height()))
        return 0;
    CDC* dc = GetDC();
    if (!dc)
        return 0;
    ::BitBlt(dc->GetSafeHdc(), 0, 0, m_width, m_height, source->GetSafeHdc(), area.left, area.top, SRCCOPY);
    return 1;
}
