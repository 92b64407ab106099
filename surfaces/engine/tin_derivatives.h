// Slopes at the TIN's nodes (`der`), which the blended interpolation of
// elevations reads, and the side of a breakline a triangle lies on.
#pragma once

#include "surfaces/engine/lf_surf.h"

// Builds `der` for every node of csrf (the TIN first when it has none).
void der_build();
// 1 when triangle (a, b, c) lies on the second side of the breakline
// through node a, else 0.
int brk_side(uint32_t a, uint32_t b, uint32_t c);
// The node mark (breakline class) of a node: 0 to 3.
int node_mark(const surf* s, uint32_t node);
// The slope pair of a breakline vertex's second side (bytes 8 to 15 of its
// record).
void der_second_pair(const lf_der& record, float& zx, float& zy);
// A float kept in 16 bits: the upper half of its single-precision form.
int16_t der_truncate(float value);
float der_widen(int16_t value);
