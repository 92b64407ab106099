// Points added to a TIN made of stored faces: the faces are kept. A point
// goes into the face it falls in, which is split at it (both faces when it
// lies on their shared edge); no other face changes, and no edge is
// flipped, since every edge of a stored face is the designer's. A point on
// no face (in a gap between faces, or off the hull) would have to bridge a
// gap the file leaves open, and is refused, as is one at the plan position
// of a point the surface has.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstddef>

struct tin_faces_input {
    size_t inserted = 0;
    size_t off_faces = 0;
    size_t existing = 0;
    bool no_memory = false;
};

// Inserts `count` points into the faces-kept TIN of `s` (SURF_FACES_KEPT,
// with its triangle records): the points take their places in the
// library's point order, the triangles holding them are split, each piece
// keeping its triangle's visibility, and the derived parts (slopes,
// statistics, gridded TIN) are dropped to be built again. Out of memory
// the TIN is dropped, to be triangulated again from the points.
tin_faces_input tin_faces_add_points(surf* s, const lf_point* points, size_t count);
