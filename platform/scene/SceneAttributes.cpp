/*
 * Writes attributes to the open segment and reads them back, either as that segment's own settings
 * or as the net result along a path. Setters get their target from one helper and do nothing when
 * no segment is open. A stored value is paired with a flag, a mask bit or a mode that tells "set
 * here" from "inherited", so unsetting means clearing that mark. The net queries build a chain of
 * segments from the database and combine what its members set, filling gaps with defaults.
 */
#include "platform/scene/SceneAttributes.h"

#include "platform/scene/SceneColors.h"
#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneNet.h"

#include <cstring>

using namespace scene_detail;

namespace {

// The one way the setters reach the open segment; null means that none is open, and callers must
// test for it. The functions that report a segment's own visibility and selectability look at
// s->attributes instead, which may be null.
SegmentAttributes* openAttributes()
{
    SegmentData* s = openSegmentData();
    return s ? &s->attrs() : nullptr;
}

// "everything=off,geometry=on" applied in order to a set/on pair of masks.
void applyCategoryOptions(const char* options, uint16_t& set, uint16_t& on)
{
    // Null text leaves both masks as they were.
    if (!options)
        return;
    // Order matters because later options overwrite earlier ones: "everything=off,geometry=on"
    // first marks all kinds as set and off, then turns the geometry bits back on. Reversed,
    // everything would end up off.
    for (const Option& o : parseOptions(options)) {
        uint16_t categories;
        bool value;
        // A bare "on" or "off" is a value without a kind, so it is applied to everything.
        if (o.value.empty() && !o.negated && (o.name == "on" || o.name == "off")) {
            categories = kEverything;
            value = o.name == "on";
        } else {
            categories = categoriesOf(o.name);
            value = !o.negated && isOnValue(o.value);
        }
        // The set bit is raised for "off" as well. A kind with its set bit but no on bit is
        // switched off here, while a kind without a set bit is inherited.
        set |= categories;
        if (value)
            on |= categories;
        else
            on &= static_cast<uint16_t>(~categories);
    }
}

// Colour slots named by one kind name.
int colorSlotsOf(const std::string& kind, int slots[kColorSlots])
{
    // A group name can yield several slots, so the caller's array needs room for one entry per
    // test below. Images and lights have no colour slot and add nothing; the result is then 0 and
    // no colour is stored.
    uint16_t c = categoriesOf(kind);
    int n = 0;
    if (c & kFaces)
        slots[n++] = kColorFaces;
    if (c & kEdges)
        slots[n++] = kColorEdges;
    if (c & kLines)
        slots[n++] = kColorLines;
    if (c & kMarkers)
        slots[n++] = kColorMarkers;
    if (c & kText)
        slots[n++] = kColorText;
    if (c & kWindows)
        slots[n++] = kColorWindows;
    return n;
}

// Reads kinds as an option list, so "edges,faces" reaches both slots. Only the option names count
// here; any values in the text are ignored.
void setColorSlots(SegmentAttributes& a, const std::string& kinds, const ColorSetting& value)
{
    for (const Option& o : parseOptions(kinds)) {
        int slots[kColorSlots];
        int n = colorSlotsOf(o.name, slots);
        for (int i = 0; i < n; ++i)
            a.colors[slots[i]] = value;
    }
}

// Splits a text such as "9pt" into the number 9 and the unit left over in rest. A number without a
// unit is in points. The outputs may be partly written when the result is false, so use them only
// on success.
bool parseFontSize(const std::string& text, double& size, SizeUnit& unit)
{
    std::string_view rest;
    if (!parseNumber(text, size, &rest) || size < 0.0)
        return false;
    std::string u = normalizedName(rest);
    if (u == "px" || u == "pixels" || u == "pixel")
        unit = SizeUnit::Pixels;
    else if (u == "pt" || u == "points" || u == "point" || u.empty())
        unit = SizeUnit::Points;
    else if (u == "sru")
        unit = SizeUnit::ScreenRelative;
    else if (u == "wru")
        unit = SizeUnit::WindowRelative;
    else if (u == "oru")
        unit = SizeUnit::ObjectRelative;
    else
        return false;
    return true;
}

void multiplyMatrix(const Matrix& m)
{
    SegmentAttributes* a = openAttributes();
    if (!a)
        return;
    // With row vectors the new factor on the right acts after what is already there: translating
    // by 1 in x and then scaling by 2 takes the origin to x = 2, not 1. Without a matrix of its
    // own the segment starts from m alone, and any old content of the field is ignored.
    a->matrix = a->hasMatrix ? a->matrix * m : m;
    a->hasMatrix = true;
}

const char* unitName(SizeUnit unit)
{
    switch (unit) {
    case SizeUnit::Pixels:
        return "px";
    case SizeUnit::Points:
        return "pt";
    case SizeUnit::ScreenRelative:
        return "sru";
    case SizeUnit::WindowRelative:
        return "wru";
    case SizeUnit::ObjectRelative:
        return "oru";
    }
    return "px";
}

} // namespace

void scene_set_visibility(const char* options)
{
    if (SegmentAttributes* a = openAttributes())
        applyCategoryOptions(options, a->visibilitySet, a->visibilityOn);
}

void scene_unset_visibility()
{
    if (SegmentAttributes* a = openAttributes())
        a->visibilitySet = a->visibilityOn = 0;
}

void scene_unset_one_visibility(const char* kind)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !kind)
        return;
    // Both masks are cleared together. Clearing only the on bit would leave the kind switched off
    // here instead of inherited.
    uint16_t c = categoriesOf(kind);
    a->visibilitySet &= static_cast<uint16_t>(~c);
    a->visibilityOn &= static_cast<uint16_t>(~c);
}

void scene_set_selectability(const char* options)
{
    if (SegmentAttributes* a = openAttributes())
        applyCategoryOptions(options, a->selectabilitySet, a->selectabilityOn);
}

void scene_unset_selectability()
{
    if (SegmentAttributes* a = openAttributes())
        a->selectabilitySet = a->selectabilityOn = 0;
}

void scene_unset_one_selectability(const char* kind)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !kind)
        return;
    uint16_t c = categoriesOf(kind);
    a->selectabilitySet &= static_cast<uint16_t>(~c);
    a->selectabilityOn &= static_cast<uint16_t>(~c);
}

namespace {

// Turns a pair of masks back into option text: with faces and markers set but only faces on, the
// result is "faces=on,markers=off". An empty set mask gives false and leaves out alone; out may be
// null when the caller only wants to know whether something is set.
bool categoryText(uint16_t set, uint16_t on, std::string* out)
{
    // Indexed by bit number, so the order must stay that of the category bits.
    static const char* const names[]
        = { "faces", "edges", "lines", "markers", "text", "images", "lights", "windows" };
    if (!set)
        return false;
    std::string text;
    for (int i = 0; i < 8; ++i) {
        if (!(set & (1u << i)))
            continue;
        if (!text.empty())
            text += ',';
        text += std::string(names[i]) + ((on & (1u << i)) ? "=on" : "=off");
    }
    if (out)
        *out = text;
    return true;
}

} // namespace

bool scene_show_visibility(std::string* options)
{
    // Reads the attributes without going through openAttributes, hence the extra null test for a
    // segment that has none.
    SegmentData* s = openSegmentData();
    return s && s->attributes
        && categoryText(s->attributes->visibilitySet, s->attributes->visibilityOn, options);
}

bool scene_show_selectability(std::string* options)
{
    SegmentData* s = openSegmentData();
    return s && s->attributes
        && categoryText(s->attributes->selectabilitySet, s->attributes->selectabilityOn, options);
}

void scene_set_color(const char* options)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !options)
        return;
    for (const Option& o : parseOptions(options)) {
        // A bare word is the colour itself and goes to all geometry: "green" becomes kinds
        // "geometry" and name "green", while "faces=green" splits into "faces" and "green".
        std::string kinds = o.value.empty() ? "geometry" : o.name;
        std::string name = o.value.empty() ? o.name : o.value;
        ColorSetting c;
        if (colorByName(name, c.rgb)) {
            c.mode = ColorSetting::Rgb;
            setColorSlots(*a, kinds, c);
        } else if (!o.value.empty() && (categoriesOf(kinds) & kFaces)) {
            // Not a colour: a texture by name, for faces only.
            c.mode = ColorSetting::Named;
            // Reached only for a value that is no colour name and a kind that includes faces. A
            // bare unknown word or something like "lines=texture0" changes nothing.
            c.name = o.value;
            int slots[kColorSlots];
            int n = colorSlotsOf(kinds, slots);
            // A group such as "geometry" covers more slots than faces, so the texture is put into
            // the face slot alone and the other colours stay.
            for (int i = 0; i < n; ++i) {
                if (slots[i] == kColorFaces)
                    a->colors[kColorFaces] = c;
            }
        }
    }
}

void scene_set_color_by_index(const char* kinds, double index)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !kinds)
        return;
    // The index is stored without consulting a colour map, so it can be set before the map is.
    ColorSetting c;
    c.mode = ColorSetting::Index;
    c.index = static_cast<float>(index);
    setColorSlots(*a, kinds, c);
}

void scene_set_color_by_value(const char* kinds, double red, double green, double blue)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !kinds)
        return;
    // Out-of-range components are pulled to the nearest limit, so 1.5 is stored as 1 and -0.2 as
    // 0.
    auto clamp = [](double v) { return static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v); };
    ColorSetting c;
    c.mode = ColorSetting::Rgb;
    c.rgb[0] = clamp(red);
    c.rgb[1] = clamp(green);
    c.rgb[2] = clamp(blue);
    setColorSlots(*a, kinds, c);
}

void scene_unset_color()
{
    if (SegmentAttributes* a = openAttributes()) {
        for (ColorSetting& c : a->colors)
            c = ColorSetting {};
    }
}

void scene_unset_one_color(const char* kind)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !kind)
        return;
    // A default ColorSetting stands for "no colour set here", so assigning it to the slots makes
    // them inherit again.
    setColorSlots(*a, kind, ColorSetting {});
}

void scene_set_color_map_by_value(int count, const float* rgb)
{
    SegmentAttributes* a = openAttributes();
    if (!a || count <= 0 || !rgb)
        return;
    // Copies count * 3 floats, which the caller's array must hold; 2 entries read 6 values. The
    // cast comes before the multiplication so that a large count does not overflow int. A new
    // vector replaces the old one, so another holder of the former map does not see it change.
    auto map = std::make_shared<std::vector<float>>(rgb, rgb + static_cast<size_t>(count) * 3);
    for (float& v : *map)
        v = v < 0 ? 0 : v > 1 ? 1 : v;
    a->colorMap = std::move(map);
}

void scene_unset_color_map()
{
    if (SegmentAttributes* a = openAttributes())
        a->colorMap.reset();
}

void scene_set_marker_symbol(const char* symbol)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !symbol)
        return;
    a->markerSymbol = trimmed(symbol);
    a->hasMarkerSymbol = true;
}

void scene_set_marker_size(double size)
{
    SegmentAttributes* a = openAttributes();
    // Written as a negated comparison so that NaN is refused along with negative sizes. Zero is
    // accepted.
    if (!a || !(size >= 0.0))
        return;
    a->markerSize = size;
    a->hasMarkerSize = true;
}

void scene_set_line_pattern(const char* pattern)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !pattern)
        return;
    a->linePattern = trimmed(pattern);
    a->hasLinePattern = true;
}

void scene_set_line_weight(double weight)
{
    SegmentAttributes* a = openAttributes();
    // Refuses NaN and negative weights, as for the marker size; the earlier weight then stays in
    // force.
    if (!a || !(weight >= 0.0))
        return;
    a->lineWeight = weight;
    a->hasLineWeight = true;
}

void scene_set_face_pattern(const char* pattern)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !pattern)
        return;
    a->facePattern = trimmed(pattern);
    a->hasFacePattern = true;
}

void scene_set_text_font(const char* options)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !options)
        return;
    // Each part has its own flag, so "size=9pt" alone changes the size and leaves name and
    // transforms as they were or inherited. Unknown option names are skipped.
    for (const Option& o : parseOptions(options)) {
        if (o.name == "name") {
            a->font.name = o.value;
            a->font.hasName = true;
        } else if (o.name == "size") {
            // Parsed into locals first, so that a malformed size leaves the earlier size and unit
            // intact.
            double size;
            SizeUnit unit;
            if (parseFontSize(o.value, size, unit)) {
                a->font.size = size;
                a->font.unit = unit;
                a->font.hasSize = true;
            }
        } else if (o.name == "transforms") {
            a->font.transforms = !o.negated && isOnValue(o.value);
            a->font.hasTransforms = true;
        }
    }
}

void scene_set_text_alignment(const char* alignment)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !alignment)
        return;
    a->textAlignment = trimmed(alignment);
    a->hasTextAlignment = true;
}

void scene_set_handedness(const char* handedness)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !handedness)
        return;
    // Stored as 1 for left and 2 for right; other text leaves the setting unchanged.
    std::string h = normalizedName(handedness);
    if (h == "left")
        a->handedness = 1;
    else if (h == "right")
        a->handedness = 2;
}

void scene_set_heuristics(const char* options)
{
    if (SegmentAttributes* a = openAttributes(); a && options)
        a->heuristics.set(options);
}

void scene_set_rendering_options(const char* options)
{
    if (SegmentAttributes* a = openAttributes(); a && options)
        a->renderingOptions.set(options);
}

void scene_unset_rendering_options()
{
    if (SegmentAttributes* a = openAttributes())
        a->renderingOptions.clear();
}

void scene_unset_one_rendering_option(const char* name)
{
    if (SegmentAttributes* a = openAttributes(); a && name)
        a->renderingOptions.unset(name);
}

void scene_set_user_options(const char* options)
{
    if (SegmentAttributes* a = openAttributes(); a && options)
        a->userOptions.set(options);
}

void scene_unset_user_options()
{
    if (SegmentAttributes* a = openAttributes())
        a->userOptions.clear();
}

void scene_set_driver_options(const char* options)
{
    if (SegmentAttributes* a = openAttributes(); a && options)
        a->driverOptions.set(options);
}

void scene_set_callback(const char* options)
{
    SegmentAttributes* a = openAttributes();
    if (!a || !options)
        return;
    // Only these two callbacks are kept, and a call that names one leaves the other as it was.
    for (const Option& o : parseOptions(options)) {
        if (o.name == "draw dc polyline")
            a->dcPolylineCallback = o.value;
        else if (o.name == "draw dc marker")
            a->dcMarkerCallback = o.value;
    }
}

void scene_unset_callback()
{
    if (SegmentAttributes* a = openAttributes()) {
        a->dcPolylineCallback.clear();
        a->dcMarkerCallback.clear();
    }
}

void scene_set_light_direction(double x, double y, double z)
{
    SegmentAttributes* a = openAttributes();
    // A zero vector has no direction, so it is refused and the earlier light stays. The vector is
    // stored as given, without being normalised.
    if (!a || (x == 0.0 && y == 0.0 && z == 0.0))
        return;
    a->light[0] = x;
    a->light[1] = y;
    a->light[2] = z;
    a->hasLight = true;
}

void scene_translate_object(double x, double y, double z)
{
    multiplyMatrix(Matrix::translation(x, y, z));
}

void scene_rotate_object(double xDegrees, double yDegrees, double zDegrees)
{
    // The product turns about x first, then y, then z, and the whole comes after any
    // transformation the segment already has. Rotations do not commute, so the order of the
    // factors must be kept.
    multiplyMatrix(
        Matrix::rotation(0, xDegrees) * Matrix::rotation(1, yDegrees) * Matrix::rotation(2, zDegrees));
}

void scene_scale_object(double x, double y, double z)
{
    multiplyMatrix(Matrix::scaling(x, y, z));
}

void scene_set_modelling_matrix(const float matrix[16])
{
    SegmentAttributes* a = openAttributes();
    if (!a || !matrix)
        return;
    // Replaces the segment's matrix outright, whereas translating, rotating and scaling multiply
    // into it.
    for (int i = 0; i < 16; ++i)
        a->matrix.m[i] = matrix[i];
    a->hasMatrix = true;
}

void scene_unset_modelling_matrix()
{
    if (SegmentAttributes* a = openAttributes()) {
        // Clearing the flag is what makes multiplyMatrix start afresh; the field goes back to the
        // identity too.
        a->hasMatrix = false;
        a->matrix = Matrix {};
    }
}

bool scene_show_modelling_matrix(float matrix[16])
{
    SegmentAttributes* a = openAttributes();
    if (!a || !a->hasMatrix || !matrix)
        return false;
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(a->matrix.m[i]);
    return true;
}

bool scene_show_net_attributes(int count, const SceneKey* path, SceneNetAttributes* out)
{
    Database& d = db();
    // An empty chain means the path could not be followed; out is then left untouched.
    std::vector<int32_t> chain = segmentChain(d, count, path);
    if (chain.empty() || !out)
        return false;
    NetState st = stateOf(d, chain);
    SceneNetAttributes& n = *out;
    // Resets a struct the caller may be reusing. The texture name is assigned below only when
    // there is one, so an old name would otherwise survive.
    n = SceneNetAttributes {};
    n.faces = st.visible & kFaces;
    n.edges = st.visible & kEdges;
    n.lines = st.visible & kLines;
    n.markers = st.visible & kMarkers;
    n.text = st.visible & kText;
    n.images = st.visible & kImages;
    n.lights = st.visible & kLights;
    n.selectFaces = st.selectable & kFaces;
    n.selectEdges = st.selectable & kEdges;
    n.selectLines = st.selectable & kLines;
    n.selectMarkers = st.selectable & kMarkers;
    n.selectText = st.selectable & kText;
    // Stays null unless the face colour resolves to a texture name.
    const std::string* texture = nullptr;
    resolveColor(st, kColorFaces, n.faceColor, &texture);
    if (texture)
        n.faceTexture = *texture;
    resolveColor(st, kColorEdges, n.edgeColor);
    resolveColor(st, kColorLines, n.lineColor);
    resolveColor(st, kColorMarkers, n.markerColor);
    resolveColor(st, kColorText, n.textColor);
    resolveColor(st, kColorWindows, n.windowColor);
    // The text attributes of the state are pointers, null when nothing along the chain set them;
    // the default text is copied in that case. The callbacks further down become empty strings
    // instead.
    n.markerSymbol = st.markerSymbol ? *st.markerSymbol : defaultMarkerSymbol();
    n.markerSize = st.markerSize;
    n.linePattern = st.linePattern ? *st.linePattern : defaultLinePattern();
    n.lineWeight = st.lineWeight;
    n.fontName = st.fontName ? *st.fontName : defaultFontName();
    n.fontSize = st.fontSize;
    n.fontSizeUnit = unitName(st.fontUnit);
    n.textAlignment = st.textAlignment ? *st.textAlignment : defaultTextAlignment();
    n.rightHanded = st.rightHanded;
    n.colorLocked = st.colorLocked;
    n.dcPolylineCallback = st.dcPolyline ? *st.dcPolyline : std::string();
    n.dcMarkerCallback = st.dcMarker ? *st.dcMarker : std::string();
    n.camera = effectiveCamera(st);
    return true;
}

bool scene_show_net_option(SceneKey segment, const char* kind, const char* name, std::string* value)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(segment);
    if (slot < 0 || !kind || !name)
        return false;
    std::string k = normalizedName(kind);
    bool found = false;
    // The loop goes on after a hit, so a segment later in the chain overrides an earlier one. Only
    // the chain members' own attributes are read here, not the net state that
    // scene_show_net_attributes uses.
    for (int32_t s : d.ownerChain(slot)) {
        const SegmentAttributes* a = d.segment(s).attributes.get();
        if (!a)
            continue;
        const OptionSet* set = k == "heuristics" ? &a->heuristics
            : k == "rendering options"           ? &a->renderingOptions
            : k == "user options"                ? &a->userOptions
            : k == "driver options"              ? &a->driverOptions
                                                 : nullptr;
        if (!set)
            return false;
        if (const Option* o = set->find(name)) {
            found = true;
            // Gives a negated option as "off", a bare one as "on" and any other as its own text.
            // With a null value the call still reports whether the option is set.
            if (value)
                *value = o->negated ? "off" : (o->value.empty() ? "on" : o->value);
        }
    }
    return found;
}
