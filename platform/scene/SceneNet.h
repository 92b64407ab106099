// Net attributes (internal): the attribute state in effect at a segment,
// built by applying the segments of its path from the root down, each
// segment's styles first and then its own attributes.
#pragma once

#include "platform/scene/SceneDatabase.h"

#include <vector>

namespace scene_detail {

struct NetState {
    uint16_t visible = kEverything;
    uint16_t selectable = 0;
    const ColorSetting* colors[kColorSlots] = {};
    const std::vector<float>* colorMap = nullptr;
    const std::string* markerSymbol = nullptr;
    double markerSize = 1.0;
    const std::string* linePattern = nullptr;
    double lineWeight = 1.0;
    const std::string* fontName = nullptr;
    double fontSize = 12.0;
    SizeUnit fontUnit = SizeUnit::Pixels;
    const std::string* textAlignment = nullptr;
    bool rightHanded = false;
    const SceneCamera* camera = nullptr; // null: the default camera
    int32_t cameraSlot = -1; // segment that set the camera
    Matrix modelling; // object to world
    bool modellingIdentity = true;
    bool colorLocked = false;
    const std::string* dcPolyline = nullptr;
    const std::string* dcMarker = nullptr;
    const double* light = nullptr;
    bool highlighted = false;
    int32_t windowSlot = -1; // nearest segment with a window size
    int relatedSelectionLimit = -1; // -1: no limit
    double selectionProximity = 0.3; // centimetres on the screen
    NetState();
};

// Applies one segment (its styles, then its own attributes) to the state.
void applySegment(NetState& state, const Database& d, int32_t slot);

// Segments from the root down to path[0] along owners, crossing from an
// include's target to its includer for path[1], path[2] ...
std::vector<int32_t> segmentChain(const Database& d, int count, const SceneKey* path);
std::vector<int32_t> segmentChain(const Database& d, int32_t segmentSlot);
NetState stateOf(const Database& d, const std::vector<int32_t>& chain);

// Red, green and blue of a colour slot in the state; a name that is no colour
// (a texture) gives the texture name in *texture and a mid grey.
void resolveColor(const NetState& state, ColorSlot slot, float rgb[3], const std::string** texture = nullptr);

// The camera a state draws with: its own, or the default one for its
// handedness (looking at the origin from z = -5, or +5 when right-handed).
SceneCamera effectiveCamera(const NetState& state);

const std::string& defaultMarkerSymbol();
const std::string& defaultLinePattern();
const std::string& defaultFontName();
const std::string& defaultTextAlignment();

} // namespace scene_detail
