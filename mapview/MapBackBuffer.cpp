/*
 * Renders a scene into an off-screen bitmap and copies the finished picture to the window in one
 * step. Paint is the entry: it has Fit reuse or rebuild the bitmap for the client size, renders
 * through a cairo surface that shares the bitmap's pixels, then blits. When it returns false,
 * nothing was copied to the window.
 */
#include "mapview/MapBackBuffer.h"

#include "platform/scene/SceneRender.h"
#include "platform/win/WinApi.h"

MapBackBuffer::~MapBackBuffer()
{
    Release();
}

// The surface goes first because it refers to memory owned by the bitmap.
void MapBackBuffer::Release()
{
    if (m_surface != nullptr)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (m_bitmap != nullptr)
        ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_width = m_height = 0;
}

bool MapBackBuffer::Fit(HWND hwnd, int width, int height)
{
    if (m_bitmap != nullptr && m_surface != nullptr && width == m_width && height == m_height)
        return true;
    // Also zeroes the size, so after a failure below the next call tries again.
    Release();
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, as cairo expects.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::GetDC(hwnd);
    void* bits = nullptr;
    m_bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(hwnd, dc);
    if (m_bitmap == nullptr || bits == nullptr) {
        Release();
        return false;
    }
    // The kit draws straight into the bitmap's pixels.
    m_surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24, width, height, width * 4);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        Release();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

bool MapBackBuffer::Paint(SceneKey key, HWND hwnd)
{
    m_moved = false;
    if (hwnd == nullptr || !::IsWindow(hwnd))
        return false;
    RECT rc {};
    ::GetClientRect(hwnd, &rc);
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0 || !Fit(hwnd, width, height))
        return false;
    if (!scene_render_retained(key, m_surface, width, height, &m_moved))
        return false;
    HDC dc = ::GetDC(hwnd);
    HDC memory = ::CreateCompatibleDC(dc);
    // The old object is selected back afterwards, as a bitmap still selected into a device context
    // cannot be deleted.
    HGDIOBJ old = ::SelectObject(memory, m_bitmap);
    ::BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(hwnd, dc);
    return true;
}
