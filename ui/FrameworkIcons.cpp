// The small pictures of the dialog framework, drawn as simple glyphs: the
// caption zones (help, calculator, key pad), the OK and Cancel buttons and
// the file browser's tree.
#include "ui/FrameworkIcons.h"

#include "platform/win/WinLayer.h"

namespace {

// Fills a solid tile, not an outline, and leaves a one-pixel margin unpainted on each side: 14 by
// 14 pixels in a 16 by 16 icon.
void Frame(HDC dc, int width, int height, COLORREF color)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 1, width - 2, height - 2, color);
}

void PaintHelp(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    Frame(dc, width, height, RGB(40, 90, 170));
    // Transparent mode draws just the strokes of the mark, so the tile painted before it shows
    // around them.
    cdc->SetBkMode(TRANSPARENT);
    cdc->SetTextColor(RGB(255, 255, 255));
    CRect r(0, 0, width, height);
    cdc->DrawText("?", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintCalculator(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    Frame(dc, width, height, RGB(60, 60, 60));
    cdc->FillSolidRect(3, 3, width - 6, 3, RGB(200, 230, 200));
    // Keys sit at fixed steps: x is 3, 7, 11 and y is 7, 10, 13, so the last row ends at 14, the
    // tile's last line at height 16. A smaller icon would push keys off the tile.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            cdc->FillSolidRect(3 + col * 4, 7 + row * 3, 2, 2, RGB(255, 255, 255));
}

void PaintKeyPad(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    Frame(dc, width, height, RGB(90, 90, 90));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            cdc->FillSolidRect(2 + col * 3, 4 + row * 3, 2, 2, RGB(255, 255, 255));
}

void PaintOk(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    // A check mark.
    for (int i = 0; i < 4; ++i)
        cdc->FillSolidRect(2 + i, height / 2 + i, 3, 3, RGB(0, 140, 0));
    // The long stroke starts on the block where the short one ended and climbs: at height 16 from
    // (5, 11) to (12, 4).
    for (int i = 0; i < 8; ++i)
        cdc->FillSolidRect(5 + i, height / 2 + 3 - i, 3, 3, RGB(0, 140, 0));
}

void PaintCancel(HDC dc, int width, int height)
{
    // Both strokes take their length from the width alone, so the cross fits square icons. At
    // width 16 they run from (2, 2) to (13, 13) and from (12, 2) to (1, 13).
    CDC* cdc = CDC::FromHandle(dc);
    // A cross.
    for (int i = 0; i < width - 4; ++i) {
        cdc->FillSolidRect(2 + i, 2 + i, 2, 2, RGB(200, 0, 0));
        cdc->FillSolidRect(width - 4 - i, 2 + i, 2, 2, RGB(200, 0, 0));
    }
}

// The file browser's tree: a computer, a drive (the file system root), a folder.
void PaintComputer(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 1, width - 2, height - 6, RGB(60, 60, 60));
    // Painted over the casing one pixel further in, which leaves the casing as a rim; the order of
    // the two fills matters.
    cdc->FillSolidRect(2, 2, width - 4, height - 8, RGB(120, 180, 230));
    cdc->FillSolidRect(width / 2 - 1, height - 5, 2, 2, RGB(60, 60, 60));
    cdc->FillSolidRect(3, height - 3, width - 6, 2, RGB(60, 60, 60));
}

void PaintDrive(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, height / 2 - 3, width - 2, 8, RGB(80, 80, 80));
    cdc->FillSolidRect(2, height / 2 - 2, width - 4, 6, RGB(200, 200, 200));
    cdc->FillSolidRect(width - 5, height / 2 + 1, 2, 2, RGB(0, 170, 0));
}

void PaintFolder(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 3, 6, 2, RGB(190, 140, 20));
    cdc->FillSolidRect(1, 5, width - 2, height - 8, RGB(190, 140, 20));
    cdc->FillSolidRect(2, 6, width - 4, height - 10, RGB(250, 210, 90));
}

} // namespace

void RegisterFrameworkIcons()
{
    // Registered once, on the first window of the framework that needs them.
    static const bool registered = [] {
        RegisterIconResource(570, 16, 16, &PaintHelp);
        RegisterIconResource(2781, 16, 16, &PaintCalculator);
        RegisterIconResource(2782, 16, 16, &PaintKeyPad);
        RegisterIconResource(594, 16, 16, &PaintOk);
        RegisterIconResource(595, 16, 16, &PaintCancel);
        // These three ids must match IconComputer, IconDrive and IconFolder in CFileBrowserDlg.
        RegisterIconResource(2894, 16, 16, &PaintComputer);
        RegisterIconResource(2891, 16, 16, &PaintDrive);
        RegisterIconResource(2893, 16, 16, &PaintFolder);
        return true;
    }();
    (void)registered;
}
