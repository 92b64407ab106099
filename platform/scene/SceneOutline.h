// The scene kit's drawn form of the rarer geometry kinds (internal): the
// polyline or the faces that drawing, picking and bounds all take, so that
// what is picked is what is drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace scene_detail {

struct Outline {
    enum Form { Nothing, Line, Faces };
    Form form = Nothing;
    std::vector<float> points; // x, y, z per point
    std::vector<int32_t> faces; // face list over the points, for Faces
};

// The outline of an item of one of the kinds of SceneShapes.h; Nothing for
// lights, cutting planes and every other kind.
Outline outlineOf(int32_t slot);

} // namespace scene_detail
