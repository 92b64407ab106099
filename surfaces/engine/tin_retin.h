// Triangulation of the current surface's points (`retin`): a sweep over the
// points in (y, x) order that joins each new point to the visible part of
// the hull and then restores the empty-circle rule by edge flips. The result
// is the neighbour lists `linex`/`line` (per node its lower-numbered
// neighbours, counter-clockwise) and `nt`.
#pragma once

#include "surfaces/engine/lf_surf.h"

// 0 when the TIN was built, else non-zero after the failure was reported.
int retin();
// Drops the surface's TIN: its neighbour lists, triangle records and the
// marks that go with them.
void tin_drop(surf* s);
