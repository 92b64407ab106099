// Small drawing helpers shared by the controls and the non-client area.
#pragma once

#include "platform/win/WinApi.h"

namespace winimpl {

void FillSolid(HDC dc, const RECT& r, COLORREF color);
// A one-pixel line of a colour (horizontal, vertical or any direction).
void DrawLineColor(HDC dc, int x0, int y0, int x1, int y1, COLORREF color);
// One-pixel frame: top and left in one colour, bottom and right in another.
void Frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// direction: 0 up, 1 down, 2 left, 3 right.
void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color);
void DrawCheckGlyph(HDC dc, const RECT& box, COLORREF color);
void DrawIconScaled(HDC dc, HICON icon, int x, int y, int w, int h, bool disabled);

} // namespace winimpl
