// A TIN made of the faces a file stored: the surface's triangles are the
// file's own, with no point added. The faces cover what the designer
// triangulated, which need not be convex; the library's neighbour lists
// cover the convex hull, so the hull's remaining triangles are built around
// the faces and hidden, and nothing reads them as surface.
#pragma once

#include "surfaces/engine/lf_surf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One stored face: its three corners, and whether the file marked it
// invisible (kept in the TIN, hidden like the hull's fill).
struct lf_face {
    lf_point corner[3];
    bool hidden;
};

// What building from faces did: faces kept, and faces left out because a
// corner is no point of the surface, they have no area, or they overlap
// other faces (folded over them, or across a point); and the points no
// face names, left out.
struct lf_face_report {
    size_t kept = 0;
    size_t hidden = 0;
    size_t no_point = 0;
    size_t flat = 0;
    size_t overlapping = 0;
    // The file's numbers (from 0) of the faces left out as overlapping, and
    // of those of them that fold back over their neighbours: their corners
    // run round the other way in plan than the surface's (the way of the
    // larger part of its plan area). A fold is set apart before any face it
    // lies over.
    std::vector<uint32_t> overlapping_faces;
    std::vector<uint32_t> folded_faces;
    // Points of the surface that no face names, left out of it.
    size_t unnamed = 0;
    // Points merged into another at their plan position, their heights
    // differing.
    size_t merged = 0;
    // Faces without plan area that stand on one plan position at two
    // heights (walls, kerbs): no fault, and they add nothing.
    size_t vertical = 0;
    // Whether the triangles keep heights of their own because the faces
    // give a plan position two heights (`surf::face_z`).
    bool walls = false;
    // Whether the faces kept were taken as the TIN's triangles as they
    // stand (the faults set apart, the rest of the hull filled with hidden
    // triangles) rather than set one by one into a triangulation of all
    // the points: the way that keeps a large file's load short.
    bool as_faces = false;
};

// Builds csrf's TIN from its points and these faces (corners found by their
// plan position among the points); every face that can be kept is a
// triangle of the TIN, every other triangle is hidden, and the surface is
// marked SURF_FACES_KEPT. 0, or 1 when no TIN could be built.
int tin_build_faces(const lf_face* faces, size_t count, lf_face_report* report);

// The same build with the faces as numbers into a table of corner
// positions: `corners` holds three numbers (below `place_count`) a face,
// `hidden` a mark a face (null: none hidden). A file's TIN names each point
// in about six faces; a table of its points lets each be found among the
// surface's points once.
int tin_build_faces_indexed(const lf_point* places, size_t place_count, const uint32_t* corners,
    const unsigned char* hidden, size_t count, lf_face_report* report);
// The same with the table as plan positions, x and y a place, read where
// the caller keeps them, and with `heights` (null: none) the height of each
// place: faces that name one position at two heights then each keep their
// own.
int tin_build_faces_xy(const double* places, size_t place_count, const uint32_t* corners,
    const unsigned char* hidden, size_t count, lf_face_report* report, const double* heights = nullptr);

// What the last of these builds did (a surface load reads its faces
// through them and says it in a message box).
const lf_face_report& tin_last_face_report();
