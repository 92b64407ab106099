// CBitmapHandling: turns a bitmap into a window region. Magenta pixels
// (red 255, green 0, blue 255) are transparent; the region is the polygon
// through the first and last opaque pixel of every row.
#pragma once

#include "platform/win/WinLayer.h"

class CBitmapHandling : public CWnd {
    DECLARE_DYNAMIC(CBitmapHandling)
public:
    CBitmapHandling() = default;

    // Builds `region` from the bitmap resource; answers the number of
    // outline points - 1 (-1 when the bitmap cannot be read).
    int MakeRegion(CRgn* region, UINT bitmapId);
    int MakeRegionFromBitmap(CRgn* region, HBITMAP bitmap);
};
