// The pictures of the map tool bars' buttons and of the layer tree, drawn
// as simple glyphs (a short mark on a coloured tile) in the program's
// resource table.
#pragma once

// The bitmap marker of the 3D view target.
enum : int { kBitmapViewTarget = 1448 };

// Registers the ones no other part of the program has registered; later
// calls do nothing.
void RegisterMapToolIcons();

class CImageList;

// The four 16 x 16 icons of the layer and surface trees, on white, in the
// trees' order: hidden (or off), shown (or on), partly shown, group. Made
// once: a list that has its images is left as it is.
void MakeVisibilityImageList(CImageList& images);
