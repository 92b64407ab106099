// CDibSection: a 24-bit device-independent bitmap (3 bytes a pixel: blue,
// green, red; rows bottom-up, each row a multiple of 4 pixels long) used to
// copy bitmaps and screen areas.
#pragma once

#include "platform/win/WinLayer.h"

class CDibSection {
public:
    CDibSection() = default;
    virtual ~CDibSection();
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;

    // Replaces an earlier bitmap; answers 1, or 0 when it cannot be made.
    int Create(int width, int height);
    // A DIB of the bitmap's size holding a copy of it.
    int CopyBitmap(HBITMAP bitmap);
    // A DIB of the area's size holding that area of the device context.
    int CaptureFromDC(CDC* dc, CRect area);
    // The memory device context with the DIB selected, made on first use.
    CDC* GetDC();
    void ReleaseDC();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Row length in pixels (the width rounded up to a multiple of 4).
    int GetRowLength() const { return m_rowLength; }
    BYTE* GetBits() const { return m_bits; }
    HBITMAP GetBitmap() const { return m_bitmap; }

private:
    void Free();

    int m_width = 0;
    int m_height = 0;
    int m_rowLength = 0;
    BYTE* m_bits = nullptr;
    HBITMAP m_bitmap = nullptr;
    CDC* m_dc = nullptr;
    HGDIOBJ m_displaced = nullptr;
};
