// Types shared by every part of the scene kit: keys, the camera record and
// the records handed to drawing callbacks.
//
// A key is a 32-bit handle into the kit's own table. Keys the kit assigns are
// always below -1; -1 means "no key" (a failed operation); keys of 0 and up
// are numbers a caller gave an item with scene_renumber_key.
#pragma once

#include <cstdint>
#include <string>

using SceneKey = int32_t;

constexpr SceneKey kSceneNoKey = -1;

// Projections of a camera.
enum class SceneProjection { Orthographic, Perspective, Stretched };

// A camera: where the eye is, what it looks at, which way is up, and the
// field (width and height, in world units) seen at the target's distance.
struct SceneCamera {
    double position[3] = { 0.0, 0.0, -5.0 };
    double target[3] = { 0.0, 0.0, 0.0 };
    double up[3] = { 0.0, 1.0, 0.0 };
    double width = 2.0;
    double height = 2.0;
    SceneProjection projection = SceneProjection::Orthographic;
};

// One device pixel position handed to a drawing callback: x to the right,
// y down from the window's upper-left corner, z the depth in window units.
struct SceneDcPoint {
    float x;
    float y;
    float z;
};

// What a drawing callback is given besides the geometry. The callback may
// change the marker fields before it asks for the standard drawing.
struct SceneDcContext {
    int windowWidth = 0; // pixels
    int windowHeight = 0; // pixels
    // The net marker size of the segment, in marker size units.
    float markerSize = 1.0f;
    // Pixels per marker size unit on this device.
    float devicePixelFactor = 1.0f;
    // Diameter in pixels that the standard marker drawing uses.
    int markerPixelSize = 1;
    // Marker size in whole units as the standard drawing rounds it.
    int markerDrawnSize = 1;
    // 1 draws the marker's symbol in full, 0 draws it as a plain filled shape
    // (used for contrast rings behind a marker).
    float markerFlag = 1.0f;
    // Colour of the geometry being drawn, 0 to 1 per channel.
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    // Line weight in pixels of the geometry being drawn.
    float lineWeight = 1.0f;
    // The kit's own drawing state; callers leave it alone.
    void* internal = nullptr;
};

using SceneDcPolylineCallback = void (*)(SceneDcContext* dc, int count, const SceneDcPoint* points);
using SceneDcMarkerCallback = void (*)(SceneDcContext* dc, const SceneDcPoint* point);
