// Triangulation of the current surface's points (`retin`): a sweep over the
// points in (y, x) order that joins each new point to the visible part of
// the hull and then restores the empty-circle rule by edge flips. The result
// is the neighbour lists `linex`/`line` (per node its lower-numbered
// neighbours, counter-clockwise) and `nt`.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstdint>
#include <functional>
#include <vector>

// 0 when the TIN was built, else non-zero after the failure was reported.
int retin();
// Drops the surface's TIN: its neighbour lists, triangle records and the
// marks that go with them.
void tin_drop(surf* s);
// Stores the neighbour lists of a triangulation of s's points: lower_of
// gives each node's lower-numbered neighbours (any order, repeats allowed),
// which are put counter-clockwise round it. False when out of memory, the
// lists then as they were.
bool tin_store_lists(
    surf* s, const std::function<void(uint32_t node, std::vector<uint32_t>& lower)>& lower_of);
