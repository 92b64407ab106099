// CMemoryDC: a memory device context with its own compatible bitmap of a
// given size, filled with a colour; used to measure and draw text off
// screen. The destructor puts the displaced bitmap back and deletes its own.
#pragma once

#include "platform/win/WinLayer.h"

#include <functional>

class CMemoryDC : public CDC {
public:
    // dc: the device to be compatible with, or null for the screen.
    CMemoryDC(int width, int height, CDC* dc, COLORREF fill);
    ~CMemoryDC() override;

    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

protected:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
};

// Answers WM_PAINT of a window through a memory bitmap of its client size,
// filled with `fill` and copied to the window when `draw` is done, so that
// nothing flickers and no background is erased.
void PaintDoubleBuffered(CWnd* wnd, COLORREF fill, const std::function<void(CDC& dc, const CRect& client)>& draw);
