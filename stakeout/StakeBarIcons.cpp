#include "stakeout/StakeBarIcons.h"

#include "mapview/MapToolIcons.h"
#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "records/FigureToolIcons.h"
#include "ui/FrameworkIcons.h"

namespace {

// Drawn as outlines in the settings gear's colour, so that they stay
// readable when a button is greyed (Recenter is, for surfaces and
// elevations). The two check box buttons' pictures lie on a pale tile, as
// the map page's does, so that they also read on a pressed button's dark
// face.
constexpr COLORREF kStakeIconLine = RGB(60, 80, 140);
constexpr COLORREF kStakeIconPoint = RGB(200, 0, 0);
constexpr COLORREF kStakeIconTile = RGB(225, 235, 245);

// Recenter on point: cross hairs around the staked point.
void PaintRecenterOnPoint(HDC hdc, int width, int height)
{
    CDC* dc = CDC::FromHandle(hdc);
    const int cx = width / 2, cy = height / 2;
    CPen pen(PS_SOLID, 2, kStakeIconLine);
    CPen* old = dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(cx - 5, cy - 5, cx + 6, cy + 6);
    dc->MoveTo(cx, 0);
    dc->LineTo(cx, cy - 4);
    dc->MoveTo(cx, cy + 5);
    dc->LineTo(cx, height);
    dc->MoveTo(0, cy);
    dc->LineTo(cx - 4, cy);
    dc->MoveTo(cx + 5, cy);
    dc->LineTo(width, cy);
    dc->SelectObject(old);
    dc->FillSolidRect(cx - 1, cy - 1, 3, 3, kStakeIconPoint);
}

// Section view: a road's cross-section (side slopes down to a flat
// formation) across its dashed centre line.
void PaintSectionView(HDC hdc, int width, int height)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, width, height, kStakeIconTile);
    const int cx = width / 2;
    for (int y = 1; y < height - 1; y += 4)
        dc->FillSolidRect(cx - 1, y, 2, 2, kStakeIconPoint);
    CPen pen(PS_SOLID, 2, kStakeIconLine);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(0, 4);
    dc->LineTo(4, 10);
    dc->LineTo(width - 5, 10);
    dc->LineTo(width - 1, 4);
    dc->SelectObject(old);
}

// Slope staking: a slope with its rise and run.
void PaintSlopeStaking(HDC hdc, int width, int height)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, width, height, kStakeIconTile);
    CPen thin(PS_SOLID, 1, kStakeIconLine);
    CPen* old = dc->SelectObject(&thin);
    dc->MoveTo(1, height - 3);
    dc->LineTo(width - 2, height - 3);
    dc->LineTo(width - 2, 2);
    CPen thick(PS_SOLID, 2, kStakeIconLine);
    dc->SelectObject(&thick);
    dc->MoveTo(1, height - 3);
    dc->LineTo(width - 2, 2);
    dc->SelectObject(old);
    dc->FillSolidRect(width - 4, 1, 3, 3, kStakeIconPoint);
}

} // namespace

void RegisterStakeBarIcons()
{
    static const bool registered = [] {
        RegisterFrameworkIcons(); // 594 save, 595 close
        RegisterMapToolIcons(); // 589 settings
        RegisterFigureToolIcons(); // 2741 information
        RegisterIconResource(kIconRecenterOnPoint, 16, 16, &PaintRecenterOnPoint);
        RegisterIconResource(kIconSectionView, 16, 16, &PaintSectionView);
        RegisterIconResource(kIconSlopeStaking, 16, 16, &PaintSlopeStaking);
        return true;
    }();
    (void)registered;
}
