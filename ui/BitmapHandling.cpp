/*
 * Traces the outline of a bitmap's opaque pixels and makes a polygon region of it. The resource
 * variant loads the bitmap and hands it to the tracing method, which reads pixels through a memory
 * device context and gathers left and right edge points row by row. A failed load, a null argument
 * or an unreadable bitmap gives -1 before the region is touched.
 */
#include "ui/BitmapHandling.h"

#include <vector>

IMPLEMENT_DYNAMIC(CBitmapHandling, CWnd)

int CBitmapHandling::MakeRegion(CRgn* region, UINT bitmapId)
{
    const HBITMAP bitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId));
    if (!bitmap)
        return -1;
    // The bitmap loaded here belongs to this method and is deleted after tracing; the region keeps
    // no link to it.
    const int result = MakeRegionFromBitmap(region, bitmap);
    ::DeleteObject(bitmap);
    return result;
}

int CBitmapHandling::MakeRegionFromBitmap(CRgn* region, HBITMAP bitmap)
{
    BITMAP bm {};
    if (!region || !bitmap || !::GetObject(bitmap, sizeof bm, &bm))
        return -1;
    const int width = bm.bmWidth;
    const int height = bm.bmHeight;
    CWnd* main = AfxGetMainWnd();
    const HDC reference = ::GetDC(main ? main->GetSafeHwnd() : nullptr);
    const HDC dc = ::CreateCompatibleDC(reference);
    ::ReleaseDC(main ? main->GetSafeHwnd() : nullptr, reference);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);

    // Outside the bitmap the colour is invalid, which is not transparent.
    auto transparent = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        return ::GetPixel(dc, x, y) == RGB(255, 0, 255);
    };
    constexpr size_t kMaxPoints = 2000;
    std::vector<POINT> left;
    std::vector<POINT> right;
    int x = 0;
    int y = 0;
    bool done = false;
    while (y < height && !done) {
        bool clear = false;
        do {
            // Ends a row without opaque pixels: the scan reaches x == width, which is not
            // transparent, x becomes width + 1, no point is stored, and this step starts the next
            // row.
            if (x > width) {
                x = 0;
                ++y;
            }
            if (y > height) {
                done = true;
                break;
            }
            clear = transparent(x, y);
            ++x;
        } while (clear && y < height);
        if (done)
            break;
        if (x <= width) {
            // x is already one past the pixel found. With columns 3 to 6 of 10 opaque, x is 4 and
            // 3 is stored; the right scan stops with xr at 5 and stores 6.
            if (left.size() < kMaxPoints)
                left.push_back(POINT { x - 1, y });
            int xr = width - 1;
            do {
                if (xr == 0)
                    ++y;
                if (y > height) {
                    done = true;
                    break;
                }
                clear = transparent(xr, y);
                --xr;
            } while (clear && y < height);
            if (done)
                break;
            if (xr > 0) {
                if (right.size() < kMaxPoints)
                    right.push_back(POINT { xr + 1, y });
                x = 0;
                ++y;
            }
        }
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    std::vector<POINT> polygon(left);
    // The right edge is added from the bottom up, so that the points run once round the shape
    // instead of crossing it.
    polygon.insert(polygon.end(), right.rbegin(), right.rend());
    region->DeleteObject();
    if (polygon.size() >= 3)
        region->CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), ALTERNATE);
    return static_cast<int>(polygon.size()) - 1;
}
