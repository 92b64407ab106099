// The bitmaps the map draws as node markers of the active figure: a blue
// cross (346) for the last node of the current figure, and small yellow
// squares framed in blue with a black letter for the other nodes by their
// kind: T straight (1969), M on an arc (1972), C spline (1975), r arc
// centre (1978).
#pragma once

enum : int {
    kBitmapCurrentNode = 346,
    kBitmapStraightNode = 1969,
    kBitmapArcPointNode = 1972,
    kBitmapSplineNode = 1975,
    kBitmapArcCentreNode = 1978,
    // The marker of a point the map was centred on: a red ring with a dot.
    kBitmapCentreMarker = 521,
    // The north arrow of the map's overlay: hand-held and desktop sizes.
    kBitmapNorthArrow = 2868,
    kBitmapNorthArrowDesktop = 2869,
};

// The centring marker (521) and the north arrows (2868, 2869) are drawn
// here too.
// Puts them into the program's resource table (again on every call).
void RegisterMapBitmaps();
