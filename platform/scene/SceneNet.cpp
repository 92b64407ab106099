/*
 * Works out which attributes hold at a segment by laying the settings of its owners over the
 * defaults, from the top down. segmentChain gives the order, stateOf folds applySegment over it,
 * and resolveColor and effectiveCamera turn the result into usable values. A NetState mostly
 * points into the database's attributes instead of copying them, so it is valid only while those
 * segments stay unchanged.
 */
#include "platform/scene/SceneNet.h"

#include <cmath>
#include <cstdlib>

namespace scene_detail {

namespace {

ColorSetting rgbSetting(float r, float g, float b)
{
    ColorSetting c;
    c.mode = ColorSetting::Rgb;
    c.rgb[0] = r;
    c.rgb[1] = g;
    c.rgb[2] = b;
    return c;
}

// The settings are static because NetState keeps the pointers returned here.
const ColorSetting* defaultColor(int slot)
{
    static const ColorSetting faces = rgbSetting(0.75f, 0.75f, 0.75f);
    static const ColorSetting black = rgbSetting(0, 0, 0);
    static const ColorSetting window = rgbSetting(1, 1, 1);
    if (slot == kColorFaces)
        return &faces;
    if (slot == kColorWindows)
        return &window;
    return &black;
}

// Eight entries of r, g, b: black, white, red, green, blue, cyan, magenta and yellow, used when no
// segment in the chain sets a map.
const std::vector<float>& defaultColorMap()
{
    static const std::vector<float> map = {
        0,
        0,
        0,
        1,
        1,
        1,
        1,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        1,
        0,
        1,
        1,
        1,
        0,
        1,
        1,
        1,
        0,
    };
    return map;
}

// Styles may style themselves; a chain this deep is a loop.
constexpr int kMaxStyleDepth = 16;

// Lays one segment's settings over the state; what it does not set keeps the value from above.
void applyAttributes(NetState& st, int32_t slot, const SegmentAttributes& a)
{
    // Bits outside the set mask survive from above. With visible 7, set 3 and on 1, the result is
    // 5: bit 1 goes off and bit 2 is kept.
    st.visible = static_cast<uint16_t>((st.visible & ~a.visibilitySet) | (a.visibilityOn & a.visibilitySet));
    st.selectable = static_cast<uint16_t>(
        (st.selectable & ~a.selectabilitySet) | (a.selectabilityOn & a.selectabilitySet));
    if (!st.colorLocked) {
        for (int i = 0; i < kColorSlots; ++i) {
            if (a.colors[i].mode != ColorSetting::Unset)
                st.colors[i] = &a.colors[i];
        }
    }
    if (a.colorMap)
        st.colorMap = a.colorMap.get();
    if (a.hasMarkerSymbol)
        st.markerSymbol = &a.markerSymbol;
    if (a.hasMarkerSize)
        st.markerSize = a.markerSize;
    if (a.hasLinePattern)
        st.linePattern = &a.linePattern;
    if (a.hasLineWeight)
        st.lineWeight = a.lineWeight;
    if (a.font.hasName)
        st.fontName = &a.font.name;
    if (a.font.hasSize) {
        st.fontSize = a.font.size;
        st.fontUnit = a.font.unit;
    }
    if (a.hasTextAlignment)
        st.textAlignment = &a.textAlignment;
    if (a.handedness)
        st.rightHanded = a.handedness == 2;
    if (a.hasCamera) {
        st.camera = &a.camera;
        st.cameraSlot = slot;
    }
    if (a.hasMatrix) {
        // The segment's own matrix comes first and the owners' after it, as row vectors require.
        st.modelling = a.matrix * st.modelling;
        st.modellingIdentity = st.modelling.isIdentity();
    }
    if (!a.dcPolylineCallback.empty())
        st.dcPolyline = &a.dcPolylineCallback;
    if (!a.dcMarkerCallback.empty())
        st.dcMarker = &a.dcMarkerCallback;
    if (a.hasLight)
        st.light = a.light;
    // Read after the colours were applied, so the segment that sets the lock still brings its own
    // colours and only later ones are held off.
    if (const Option* lock = a.renderingOptions.find("attribute lock")) {
        if (!lock->negated && lowerCase(lock->value).find("color") != std::string::npos)
            st.colorLocked = true;
    }
    if (const Option* limit = a.heuristics.find("related selection limit"))
        st.relatedSelectionLimit = limit->negated ? -1 : std::atoi(limit->value.c_str());
    if (const Option* proximity = a.driverOptions.find("selection proximity")) {
        double v = 0.0;
        if (!proximity->negated && parseNumber(proximity->value, v) && v >= 0.0)
            st.selectionProximity = v;
    }
}

// Styles go first so that the segment's own attributes win over them, and a later style wins over
// an earlier one. A camera taken from a style records the style's slot, not that of the segment
// using it.
void applyStyled(NetState& st, const Database& d, int32_t slot, int depth)
{
    const SegmentData& s = d.segment(slot);
    if (depth < kMaxStyleDepth) {
        for (int32_t style = s.firstStyle; style != -1; style = d.node(style).next) {
            int32_t target = d.segmentSlotOf(d.node(style).data.target);
            if (target >= 0 && target != slot)
                applyStyled(st, d, target, depth + 1);
        }
    }
    if (s.attributes)
        applyAttributes(st, slot, *s.attributes);
}

} // namespace

NetState::NetState()
{
    for (int i = 0; i < kColorSlots; ++i)
        colors[i] = defaultColor(i);
}

const std::string& defaultMarkerSymbol()
{
    static const std::string symbol = "(*)";
    return symbol;
}

const std::string& defaultLinePattern()
{
    static const std::string pattern = "----";
    return pattern;
}

const std::string& defaultFontName()
{
    static const std::string name = "DejaVu Sans";
    return name;
}

const std::string& defaultTextAlignment()
{
    static const std::string alignment = "**";
    return alignment;
}

void applySegment(NetState& state, const Database& d, int32_t slot)
{
    const SegmentData& s = d.segment(slot);
    // Overwritten on the way down, so the innermost segment with a window size remains.
    if (s.windowWidth > 0 && s.windowHeight > 0)
        state.windowSlot = slot;
    applyStyled(state, d, slot, 0);
    if (!d.highlighted.empty() && d.highlighted.count(d.keyOf(slot)))
        state.highlighted = true;
}

std::vector<int32_t> segmentChain(const Database& d, int32_t segmentSlot)
{
    return d.ownerChain(segmentSlot);
}

// Builds the chain for a segment reached through includes: path[0] is the segment, the later keys
// are the includes passed on the way up. For a model included by a view, the chain runs through
// the view's owners, the view and then the model, not through the model's own owners.
std::vector<int32_t> segmentChain(const Database& d, int count, const SceneKey* path)
{
    std::vector<int32_t> bottomUp;
    if (count <= 0 || !path)
        return bottomUp;
    int32_t current = d.segmentSlotOf(path[0]);
    if (current < 0)
        return bottomUp;
    int next = 1;
    while (current >= 0) {
        bottomUp.push_back(current);
        if (next < count) {
            int32_t include = d.slotOf(path[next]);
            // The include is taken only where it refers to the current segment; until then the
            // climb goes on by plain ownership and the same key is tried again at each owner.
            if (include >= 0 && d.node(include).kind == Kind::Include
                && d.segmentSlotOf(d.node(include).data.target) == current) {
                ++next;
                current = d.node(include).owner;
                continue;
            }
        }
        current = d.node(current).owner;
    }
    // Collected from the bottom up, but applySegment needs the top first.
    return std::vector<int32_t>(bottomUp.rbegin(), bottomUp.rend());
}

NetState stateOf(const Database& d, const std::vector<int32_t>& chain)
{
    NetState st;
    for (int32_t slot : chain)
        applySegment(st, d, slot);
    return st;
}

void resolveColor(const NetState& st, ColorSlot slot, float rgb[3], const std::string** texture)
{
    const ColorSetting* c = st.colors[slot];
    if (texture)
        *texture = nullptr;
    switch (c->mode) {
    case ColorSetting::Index: {
        const std::vector<float>& map = st.colorMap ? *st.colorMap : defaultColorMap();
        long entries = static_cast<long>(map.size() / 3);
        // Fractions round down and the result is clamped to the map: with eight entries, 2.7 gives
        // entry 2, -1 gives 0 and 9 gives 7.
        long i = entries > 0 ? static_cast<long>(std::floor(c->index)) : 0;
        if (i < 0)
            i = 0;
        if (i >= entries)
            i = entries - 1;
        // With an empty map the clamping has left i at -1, so black is returned before any lookup.
        if (entries <= 0) {
            rgb[0] = rgb[1] = rgb[2] = 0.0f;
            return;
        }
        rgb[0] = map[static_cast<size_t>(i * 3)];
        rgb[1] = map[static_cast<size_t>(i * 3 + 1)];
        rgb[2] = map[static_cast<size_t>(i * 3 + 2)];
        return;
    }
    // A named setting has no rgb of its own: the name goes out through texture, and mid grey
    // stands in for callers that use only the colour.
    case ColorSetting::Named:
        if (texture)
            *texture = &c->name;
        rgb[0] = rgb[1] = rgb[2] = 0.5f;
        return;
    default:
        rgb[0] = c->rgb[0];
        rgb[1] = c->rgb[1];
        rgb[2] = c->rgb[2];
        return;
    }
}

SceneCamera effectiveCamera(const NetState& state)
{
    if (state.camera)
        return *state.camera;
    // Without a camera in the chain the default one is used, with its position moved to z = 5 for
    // right-handed scenes.
    SceneCamera c;
    if (state.rightHanded)
        c.position[2] = 5.0;
    return c;
}

} // namespace scene_detail
