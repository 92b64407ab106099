#include "shell/MenuIcons.h"

#include "platform/win/WinLayer.h"
#include "shell/MenuButtonPane.h"

namespace {

// The quick key of number icon N: 1 to 9, then A, B, C.
template <int N> void PaintNumber(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 1, width - 2, height - 2, RGB(40, 90, 170));
    cdc->SetBkMode(TRANSPARENT);
    cdc->SetTextColor(RGB(255, 255, 255));
    const char text[2] = { N < 9 ? static_cast<char>('1' + N) : static_cast<char>('A' + N - 9), '\0' };
    CRect r(0, 0, width, height);
    cdc->DrawText(text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintBack(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    const COLORREF color = RGB(40, 90, 170);
    // An arrow pointing left.
    const int mid = height / 2;
    for (int i = 0; i < 6; ++i)
        cdc->FillSolidRect(2 + i, mid - i, 2, 2 * i + 1, color);
    cdc->FillSolidRect(7, mid - 2, width - 9, 5, color);
}

void PaintMap(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(1, 2, width - 2, height - 4, RGB(210, 230, 200));
    for (int x = 4; x < width - 1; x += 5)
        cdc->FillSolidRect(x, 2, 1, height - 4, RGB(120, 150, 110));
    for (int y = 5; y < height - 2; y += 5)
        cdc->FillSolidRect(1, y, width - 2, 1, RGB(120, 150, 110));
    cdc->FillSolidRect(width / 2 - 1, height / 2 - 1, 3, 3, RGB(200, 0, 0));
}

} // namespace

void RegisterMenuIcons()
{
    static const bool registered = [] {
        static const ResourcePainter kNumbers[] = { &PaintNumber<0>, &PaintNumber<1>, &PaintNumber<2>,
            &PaintNumber<3>, &PaintNumber<4>, &PaintNumber<5>, &PaintNumber<6>, &PaintNumber<7>,
            &PaintNumber<8>, &PaintNumber<9>, &PaintNumber<10>, &PaintNumber<11> };
        for (UINT i = 0; i < 12; ++i)
            RegisterIconResource(CMenuButtonPane::IconFirstNumber + i, 16, 16, kNumbers[i]);
        RegisterIconResource(2744, 16, 16, &PaintBack);
        RegisterIconResource(2712, 16, 16, &PaintMap);
        return true;
    }();
    (void)registered;
}
