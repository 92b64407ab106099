// The row icons: the one picture behind bitmap resource 430. Every window
// that makes an image list from it (the point list, the parcel manager, the
// keyboard shortcuts, the control pairs, the road editors) registers it
// through CCgPoints::RegisterRowIcons, so each list shows the same images
// whichever window was opened first. The chain, curve and line editors and
// the staking list register it the same way.
#include "model/CCgPoints.h"

#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"

#include <utility>

namespace {

// One past the highest index drawn: the strip is this many images wide.
constexpr int kRowIconCount = 41;
constexpr int kRowIconSide = CCgPoints::kRowIconWidth;

// Draws every image any of the lists uses; the other places of the strip
// stay white, which the lists' mask makes transparent. Pixels meant to be
// white inside a picture are drawn 254 so that the mask leaves them.
void PaintRowIconStrip(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    auto box = [&](int index, int x, int y, int w, int h, COLORREF colour) {
        cdc->FillSolidRect(index * kRowIconSide + x, y, w, h, colour);
    };
    auto frame = [&](int index, COLORREF colour) {
        box(index, 3, 3, 10, 1, colour);
        box(index, 3, 12, 10, 1, colour);
        box(index, 3, 3, 1, 10, colour);
        box(index, 12, 3, 1, 10, colour);
    };
    auto triangle = [&](int index, COLORREF colour, bool filled) {
        for (int row = 0; row < 11; ++row) {
            const int half = row / 2;
            if (filled || row == 10)
                box(index, 8 - half - 1, 3 + row, 2 * half + 2, 1, colour);
            else {
                box(index, 8 - half - 1, 3 + row, 1, 1, colour);
                box(index, 8 + half, 3 + row, 1, 1, colour);
            }
        }
    };
    // 12 a control pair's part not used: an empty box; 13 used: a box with
    // a tick; 14 a pair that cannot be used: a cross.
    frame(12, RGB(96, 96, 96));
    frame(13, RGB(96, 96, 96));
    for (int i = 0; i < 3; ++i)
        box(13, 5 + i, 7 + i, 2, 2, RGB(0, 140, 0));
    for (int i = 0; i < 5; ++i)
        box(13, 7 + i, 8 - i, 2, 2, RGB(0, 140, 0));
    for (int i = 0; i < 10; ++i) {
        box(14, 3 + i, 3 + i, 2, 2, RGB(200, 0, 0));
        box(14, 12 - i, 3 + i, 2, 2, RGB(200, 0, 0));
    }
    // A round point: a disc ten pixels across (rows 3 to 12), or its ring
    // (the disc with its inside left white).
    auto disc = [&](int index, COLORREF colour, bool ring) {
        static const int kWidths[10] = { 4, 8, 10, 10, 10, 10, 10, 10, 8, 4 };
        for (int row = 0; row < 10; ++row)
            box(index, 8 - kWidths[row] / 2, 3 + row, kWidths[row], 1, colour);
        if (!ring)
            return;
        static const int kInside[8] = { 4, 6, 8, 8, 8, 8, 6, 4 };
        for (int row = 0; row < 8; ++row)
            box(index, 8 - kInside[row] / 2, 4 + row, kInside[row], 1, RGB(254, 254, 254));
    };
    // 20 a chain's stored point: a blue disc; 21 a chain point that lies on
    // a curve: an orange ring with an arch; 29 a chain ID with no stored
    // point: a red ring struck through.
    disc(20, RGB(0, 90, 180), false);
    disc(21, RGB(210, 110, 0), true);
    for (const auto& [x, y] : { std::pair { 5, 9 }, { 6, 8 }, { 7, 7 }, { 8, 7 }, { 9, 7 }, { 10, 8 } })
        box(21, x, y, 1, 1, RGB(210, 110, 0));
    box(21, 10, 9, 1, 1, RGB(210, 110, 0));
    disc(29, RGB(200, 0, 0), true);
    for (int i = 0; i < 8; ++i)
        box(29, 4 + i, 11 - i, 2, 1, RGB(200, 0, 0));
    // 23 an editor's row that names a point: a point and its label.
    box(23, 2, 6, 4, 4, RGB(150, 30, 30));
    box(23, 8, 5, 6, 2, RGB(90, 90, 90));
    box(23, 8, 9, 4, 2, RGB(90, 90, 90));
    // 26 a folded list (a road set, a parcel collection): a box with a
    // plus; 27 an unfolded one: a box with a minus; 28 an item of such a
    // list (a road, an element, a parcel, the current zone): a filled tile.
    for (int index : { 26, 27 }) {
        frame(index, RGB(90, 90, 90));
        box(index, 5, 7, 6, 2, RGB(0, 0, 0));
    }
    box(26, 7, 5, 2, 6, RGB(0, 0, 0));
    box(28, 2, 4, 12, 9, RGB(60, 130, 60));
    box(28, 4, 6, 8, 5, RGB(200, 235, 200));
    // 32 hidden, or not the current one: a hollow grey square; 33 shown, or
    // the current one: a filled blue square.
    box(32, 4, 4, 8, 8, RGB(150, 150, 150));
    box(32, 5, 5, 6, 6, RGB(254, 254, 254));
    box(33, 4, 4, 8, 8, RGB(0, 110, 200));
    // 37 the user button's function in the shortcut list: a star.
    box(37, 6, 1, 4, 14, RGB(220, 160, 0));
    box(37, 1, 6, 14, 4, RGB(220, 160, 0));
    box(37, 3, 3, 10, 10, RGB(220, 160, 0));
    // 10 occupied station: a hollow triangle; 11 backsight: a ring with a
    // centre; 16 to stake out: a target; 35 staked out: a flag; 36 control
    // point: a filled triangle; 38 calculated: a square; 39 measured: a
    // cross; 40 user entered: a diamond.
    triangle(10, RGB(0, 0, 160), false);
    box(11, 4, 4, 8, 1, RGB(160, 0, 0));
    box(11, 4, 11, 8, 1, RGB(160, 0, 0));
    box(11, 3, 5, 1, 6, RGB(160, 0, 0));
    box(11, 12, 5, 1, 6, RGB(160, 0, 0));
    box(11, 7, 7, 2, 2, RGB(160, 0, 0));
    box(16, 2, 7, 12, 2, RGB(200, 90, 0));
    box(16, 7, 2, 2, 12, RGB(200, 90, 0));
    box(16, 5, 5, 6, 6, RGB(200, 90, 0));
    box(16, 6, 6, 4, 4, RGB(255, 255, 254));
    box(35, 4, 2, 2, 12, RGB(60, 60, 60));
    box(35, 6, 2, 7, 5, RGB(0, 150, 0));
    triangle(36, RGB(180, 0, 0), true);
    box(38, 4, 4, 8, 8, RGB(90, 0, 140));
    for (int i = 0; i < 10; ++i) {
        box(39, 3 + i, 3 + i, 2, 2, RGB(0, 110, 0));
        box(39, 12 - i, 3 + i, 2, 2, RGB(0, 110, 0));
    }
    for (int i = 0; i < 6; ++i) {
        box(40, 8 - i - 1, 2 + i, 2 * i + 2, 1, RGB(0, 90, 170));
        box(40, 8 - i - 1, 13 - i, 2 * i + 2, 1, RGB(0, 90, 170));
    }
}

} // namespace

void CCgPoints::RegisterRowIcons()
{
    // Painted on every call (a strip of 41 small images, nothing a user
    // could notice), so the table holds this strip whenever a list is made
    // from it, whatever was registered under the id or removed before.
    RegisterBitmapResource(kRowIconBitmap, kRowIconCount * kRowIconSide, kRowIconSide, &PaintRowIconStrip);
}
