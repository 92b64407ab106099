/*
 * Paints a white mark centred on a coloured tile with a one-pixel margin, and registers painters
 * at 16 by 16 for ids that have no icon yet.
 */
#include "ui/GlyphIcons.h"

#include "platform/win/WinLayer.h"

void PaintGlyphIcon(HDC hdc, int width, int height, const GlyphIcon& glyph)
{
    CDC* dc = CDC::FromHandle(hdc);
    dc->FillSolidRect(1, 1, width - 2, height - 2, glyph.tile);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    CRect r(0, 0, width, height);
    dc->DrawText(glyph.mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void RegisterGlyphIcon(const GlyphIcon& glyph, ResourcePainter painter)
{
    RegisterIconResourceIfNew(glyph.id, 16, 16, painter);
}
