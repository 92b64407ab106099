// The pictures the automap dialogs show: the point symbols (bitmap 1439,
// one 16-pixel image per symbol index 0 to 26, white as the mask colour) and
// the colour swatches of the map palette.
#pragma once

#include "platform/win/WinLayer.h"

enum : UINT { IDB_POINT_SYMBOLS = 1439 };
constexpr int kPointSymbolCount = 27;
constexpr int kSwatchCount = 255;

// Registers bitmap 1439 in the resource table once; later calls do nothing.
void RegisterPointSymbolBitmap();
// The symbol image list: bitmap 1439 cut into 16-pixel-wide images.
BOOL CreatePointSymbolImages(CImageList& images);
// 255 swatches of 16 by 16 pixels, one for each palette index 0 to 254,
// each framed by a black line along its outer edge.
BOOL CreateColourSwatchImages(CImageList& images);

// The map palette colour of an index; an index outside 0 to 254 counts as 0.
COLORREF AutomapPaletteColour(int index);
// The fill of a swatch: the palette colour, except that pure white is drawn
// as (255, 255, 240) so that a white swatch shows against a white list.
COLORREF SwatchFillColour(int index);
