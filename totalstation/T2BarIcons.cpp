#include "totalstation/T2BarIcons.h"

#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

void Circle(CDC* dc, int cx, int cy, int r, COLORREF pen, COLORREF fill, int width = 1)
{
    CPen p(PS_SOLID, width, pen);
    CBrush b(fill);
    auto* oldPen = dc->SelectObject(&p);
    auto* oldBrush = dc->SelectObject(&b);
    dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color, int width)
{
    CPen p(PS_SOLID, width, color);
    auto* old = dc->SelectObject(&p);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(old);
}

// 665: a prism target, rings round a red centre.
void PaintMeasure(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    const int cx = w / 2, cy = h / 2;
    Circle(dc, cx, cy, w / 2 - 2, RGB(40, 40, 40), RGB(250, 250, 250), 2);
    Circle(dc, cx, cy, w / 3, RGB(40, 40, 40), RGB(255, 210, 0));
    Circle(dc, cx, cy, w / 7, RGB(160, 0, 0), RGB(220, 30, 30));
}

// 422: cross hairs over a circle (centre the view).
void PaintCenter(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    const int cx = w / 2, cy = h / 2;
    Circle(dc, cx, cy, w / 3, RGB(0, 90, 170), RGB(220, 235, 250), 2);
    Line(dc, cx, 2, cx, h - 2, RGB(0, 60, 130), 2);
    Line(dc, 2, cy, w - 2, cy, RGB(0, 60, 130), 2);
}

// 2960: a gear (the instrument settings).
void PaintSettings(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    const int cx = w / 2, cy = h / 2;
    Line(dc, cx, 1, cx, h - 1, RGB(90, 90, 90), 4);
    Line(dc, 1, cy, w - 1, cy, RGB(90, 90, 90), 4);
    Line(dc, 4, 4, w - 4, h - 4, RGB(90, 90, 90), 4);
    Line(dc, w - 4, 4, 4, h - 4, RGB(90, 90, 90), 4);
    Circle(dc, cx, cy, w / 3, RGB(70, 70, 70), RGB(150, 150, 150), 2);
    Circle(dc, cx, cy, w / 8, RGB(70, 70, 70), RGB(255, 255, 255));
}

// 421: a sky plot, two rings with a satellite.
void PaintSkyPlot(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    const int cx = w / 2, cy = h / 2;
    Circle(dc, cx, cy, w / 2 - 1, RGB(0, 70, 0), RGB(225, 245, 225));
    Circle(dc, cx, cy, w / 4, RGB(0, 110, 0), RGB(225, 245, 225));
    Circle(dc, cx + w / 4, cy - h / 5, 3, RGB(0, 0, 160), RGB(40, 80, 230));
}

// The level dialog's vial background (3001), 140 x 140: the round vial
// centred at 48, 48 with its 46-pixel rim, and the two bar vials along the
// right (x 130) and bottom (y 130) edges.
void PaintVial(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, w, h, RGB(235, 235, 235));
    Circle(dc, 48, 48, 46, RGB(40, 40, 40), RGB(200, 235, 170), 2);
    Circle(dc, 48, 48, 10, RGB(80, 80, 80), RGB(200, 235, 170));
    dc->FillSolidRect(2, 124, 94, 12, RGB(200, 235, 170));
    dc->FillSolidRect(124, 2, 12, 94, RGB(200, 235, 170));
    Line(dc, 48, 122, 48, 138, RGB(40, 40, 40), 1);
    Line(dc, 122, 48, 138, 48, RGB(40, 40, 40), 1);
}

// The bubbles: 3002 round, 3003 the horizontal bar's, 3004 the vertical
// bar's; each drawn centred on its position.
// The corners take the liquid's colour, so the bubble sits in it.
constexpr COLORREF kLiquid = RGB(200, 235, 170);

void PaintRoundBubble(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, w, h, kLiquid);
    Circle(dc, w / 2, h / 2, w / 2 - 1, RGB(20, 90, 20), RGB(120, 200, 90));
}
void PaintBarBubble(HDC hdc, int w, int h)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(0, 0, w, h, kLiquid);
    Circle(dc, w / 2, h / 2, (w < h ? w : h) / 2 - 1, RGB(20, 90, 20), RGB(120, 200, 90));
}

// The measure-mode menu's entries and the EDM menu's entry marks.
constexpr GlyphIcon kModeGlyphs[] = {
    { 2819, "T", RGB(110, 110, 110) }, // temporary
    { 2820, "OP", RGB(0, 110, 160) }, // occupy point
    { 2823, "SS", RGB(0, 130, 70) }, // sideshot
    { 2824, "SA", RGB(0, 130, 70) }, // sideshot auto store
    { 2825, "MS", RGB(120, 70, 150) }, // multi-set
    { 2818, "R", RGB(120, 70, 150) }, // resection
    { 2821, "OR", RGB(0, 110, 160) }, // occupy room
    { 2822, "RL", RGB(0, 110, 160) }, // reference line
    { 2817, "CP", RGB(170, 110, 0) }, // check point
    { 2816, "CB", RGB(170, 110, 0) }, // check backsight
    { 2826, "HO", RGB(160, 60, 60) }, // horizontal angle offset
    { 2827, "VO", RGB(160, 60, 60) }, // vertical angle offset
    { 2828, "DO", RGB(160, 60, 60) }, // distance offset
    { 2829, "MD", RGB(90, 90, 160) }, // manual distance
    { 2830, "ME", RGB(90, 90, 160) }, // manual entry
    { 2831, "LI", RGB(60, 110, 140) }, // two line intersection
    { 2832, "LA", RGB(60, 110, 140) }, // line angle offset
    { 2833, "LD", RGB(60, 110, 140) }, // line distance offset
    { 2834, "LP", RGB(60, 110, 140) }, // line perpendicular
    { 2835, "TL", RGB(100, 100, 40) }, // trilateration
    { 2836, "BM", RGB(100, 100, 40) }, // benchmark
    { 2837, "AI", RGB(100, 100, 40) }, // add invert
    { 2839, "BO", RGB(100, 100, 40) }, // baseline offset
    { 2838, "VP", RGB(60, 60, 60) }, // vertical plane
    { 2840, "PS", RGB(190, 60, 0) }, // point scanning
    { 561, "E", RGB(0, 110, 160) }, // an EDM mode
};

} // namespace

void RegisterInstrumentBarIcons()
{
    static const bool registered = [] {
        RegisterIconResource(665, 32, 32, &PaintMeasure);
        RegisterIconResource(422, 32, 32, &PaintCenter);
        RegisterIconResource(2960, 24, 24, &PaintSettings);
        RegisterIconResource(421, 26, 26, &PaintSkyPlot);
        RegisterBitmapResource(3001, 140, 140, &PaintVial);
        RegisterBitmapResource(3002, 15, 15, &PaintRoundBubble);
        RegisterBitmapResource(3003, 15, 11, &PaintBarBubble);
        RegisterBitmapResource(3004, 11, 15, &PaintBarBubble);
        RegisterGlyphIcons<kModeGlyphs, std::size(kModeGlyphs)>();
        return true;
    }();
    (void)registered;
}
