// A point added to a TIN made of stored faces: the faces are kept. The
// point goes into the face it falls in, which is split at it (both faces
// when it lies on their shared edge); no other face changes, and no edge is
// flipped, since every edge of a stored face is the designer's. A point on
// no face (in a gap between faces, or off the hull) would have to bridge a
// gap the file leaves open, and is refused.
#pragma once

#include "surfaces/engine/lf_surf.h"

enum class tin_faces_added {
    inserted,
    off_faces, // on no shown face: refused
    existing, // at the plan position of a point of the surface: refused
    no_memory,
};

// Inserts `p` into the faces-kept TIN of `s` (SURF_FACES_KEPT, with its
// triangle records): the point takes its place in the library's point
// order, the triangles holding it are split, each piece keeping its
// triangle's visibility, and the derived parts (slopes, statistics, gridded
// TIN) are dropped to be built again.
tin_faces_added tin_faces_add_point(surf* s, const lf_point& p);
