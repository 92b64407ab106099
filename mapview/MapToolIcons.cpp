#include "mapview/MapToolIcons.h"

#include "platform/win/Resources.h"
#include "platform/win/WinLayer.h"
#include "ui/FrameworkIcons.h"
#include "ui/GlyphIcons.h"

#include <iterator>

namespace {

// Icon id, its mark and tile colour. Accept (594) and close (595) are the
// dialog framework's pictures.
constexpr GlyphIcon kGlyphs[] = {
    { 2841, "\xB7", RGB(0, 150, 60) }, // layer shown
    { 2842, "\xB7", RGB(220, 160, 0) }, // layer partly shown
    { 2843, "\xB7", RGB(170, 170, 170) }, // layer hidden
    { 2844, "+", RGB(70, 100, 150) }, // layer group
    { 691, "@", RGB(90, 90, 160) }, // orbit
    { 633, "\xA4", RGB(0, 120, 200) }, // pick a point: view target, origin, start point
    { 394, "\xB7=", RGB(70, 70, 70) }, // list
    { 2647, "GPS", RGB(40, 130, 70) }, // seed position
    { 546, "<", RGB(90, 90, 90) }, // previous
    { 547, ">", RGB(90, 90, 90) }, // next
    { 603, "(+)", RGB(60, 110, 140) }, // recentre
    { 653, "\xAB\xBB", RGB(120, 60, 150) }, // inverse
    { 641, "D", RGB(60, 110, 140) }, // drawing
    { 649, "\xB1", RGB(90, 110, 160) }, // perpendicular offset
    { 637, "S", RGB(200, 120, 0) }, // stake
    { 559, "OK", RGB(0, 130, 0) }, // ok
    { 593, "X", RGB(190, 40, 40) }, // cancel
};

// Settings (the 3D settings button, also the main menu's "Settings"): a
// gear, drawn as an outline so that it stays readable when greyed.
void PaintSettings(HDC hdc, int width, int height)
{
    CDC* dc = CDC::FromHandle(hdc);
    const COLORREF color = RGB(60, 80, 140);
    const int cx = width / 2, cy = height / 2;
    // Eight teeth around the wheel.
    static const int kTeeth[8][2] = { { 0, -6 }, { 4, -4 }, { 6, 0 }, { 4, 4 }, { 0, 6 }, { -4, 4 }, { -6, 0 },
        { -4, -4 } };
    for (const auto& t : kTeeth)
        dc->FillSolidRect(cx + t[0] - 1, cy + t[1] - 1, 3, 3, color);
    CPen pen(PS_SOLID, 2, color);
    CPen* old = dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(cx - 5, cy - 5, cx + 6, cy + 6);
    dc->Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
    dc->SelectObject(old);
}

} // namespace

void RegisterMapToolIcons()
{
    static const bool registered = [] {
        RegisterFrameworkIcons();
        RegisterGlyphIcons<kGlyphs, std::size(kGlyphs)>();
        RegisterIconResourceIfNew(589, 16, 16, &PaintSettings);
        // The view target's map marker: a red ring with a cross.
        if (::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kBitmapViewTarget)) == nullptr)
            RegisterBitmapResource(kBitmapViewTarget, 15, 15, [](HDC hdc, int width, int height) {
                CDC* dc = CDC::FromHandle(hdc);
                dc->FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
                CPen pen(PS_SOLID, 2, RGB(210, 0, 0));
                CPen* old = dc->SelectObject(&pen);
                dc->SelectStockObject(NULL_BRUSH);
                dc->Ellipse(1, 1, width - 1, height - 1);
                dc->MoveTo(width / 2, 0);
                dc->LineTo(width / 2, height);
                dc->MoveTo(0, height / 2);
                dc->LineTo(width, height / 2);
                dc->SelectObject(old);
            });
        return true;
    }();
    (void)registered;
}

void MakeVisibilityImageList(CImageList& images)
{
    if (images.GetSafeHandle() != nullptr)
        return;
    RegisterMapToolIcons();
    images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
    images.SetBkColor(RGB(255, 255, 255));
    for (UINT icon : { 2843u, 2841u, 2842u, 2844u })
        images.Add(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)));
}
