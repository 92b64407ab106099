// Drawing the current surface's TIN. What stands so far is the entry that
// the TIN build calls for its progress picture; the drawing itself comes
// with the display lists.
#pragma once

// Draws the TIN as `kind` entities with `edge` edges; 0.
int tin_draw(const char* kind, const char* edge);
