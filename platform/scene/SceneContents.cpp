/*
 * Turns a filter text into flags and a bit mask, and tests node kinds against them.
 * parseContentsFilter adds up what the words of the text select, and selects then answers for one
 * kind at a time, which is how forEachContent picks items from a segment's lists. Segments,
 * includes and styles have flags of their own, while geometry kinds share the mask.
 */
#include "platform/scene/SceneContents.h"

namespace scene_detail {

namespace {

// The position of a kind in geometryKinds is its enum value, so the masks below follow the enum if
// it is renumbered.
constexpr uint32_t bit(Kind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

constexpr uint32_t kLightKinds
    = bit(Kind::LocalLight) | bit(Kind::DistantLight) | bit(Kind::SpotLight) | bit(Kind::AreaLight);

// Kept by hand: a geometry kind added to the enum has to be added here too, or "geometry" and
// "everything" pass it by, although isGeometry would already count it as geometry.
constexpr uint32_t kAllGeometry = bit(Kind::Marker) | bit(Kind::Polyline) | bit(Kind::Polygon)
    | bit(Kind::Shell) | bit(Kind::Line) | bit(Kind::CircularArc) | bit(Kind::Circle) | bit(Kind::Text)
    | bit(Kind::Image) | bit(Kind::Grid) | bit(Kind::CircularChord) | bit(Kind::CircularWedge)
    | bit(Kind::Ellipse) | bit(Kind::EllipticalArc) | bit(Kind::Mesh) | bit(Kind::NurbsCurve)
    | bit(Kind::NurbsSurface) | bit(Kind::Cylinder) | bit(Kind::CuttingPlane) | kLightKinds;

// The mask has 32 bits, so a kind numbered 32 or higher could not be shifted into it. Testing
// AreaLight covers the other kinds as long as it has the highest value.
static_assert(static_cast<unsigned>(Kind::AreaLight) < 32, "every kind has a bit of the filter");

} // namespace

// The attributes flag plays no part here because attributes are not nodes; code that lists them
// has to read the flag itself. A free slot is refused whatever the filter says.
bool ContentsFilter::selects(Kind kind) const
{
    switch (kind) {
    case Kind::Free:
        return false;
    case Kind::Segment:
        return segments;
    case Kind::Include:
        return includes;
    case Kind::Style:
        return styles;
    default:
        return (geometryKinds & bit(kind)) != 0;
    }
}

// Words add to each other and their order does not matter: "circles,text" sets two bits. Only
// option names are looked at, and an unknown word is passed over without an error, so a text of
// unknown words gives a filter whose any() is false.
ContentsFilter parseContentsFilter(std::string_view text)
{
    ContentsFilter f;
    for (const Option& o : parseOptions(text)) {
        const std::string& n = o.name;
        if (n == "everything") {
            f.segments = f.includes = f.styles = f.attributes = true;
            f.geometryKinds = kAllGeometry;
        } else if (n == "geometry") {
            f.geometryKinds |= kAllGeometry;
        } else if (n == "segments" || n == "segment" || n == "subsegments") {
            f.segments = true;
        } else if (n == "includes" || n == "include") {
            f.includes = true;
        } else if (n == "styles" || n == "style") {
            f.styles = true;
        } else if (n == "attributes") {
            f.attributes = true;
        } else if (n == "markers" || n == "marker") {
            f.geometryKinds |= bit(Kind::Marker);
        } else if (n == "polylines" || n == "polyline") {
            f.geometryKinds |= bit(Kind::Polyline);
        } else if (n == "lines" || n == "line") {
            // Wider than "polylines": both single line items and polylines are taken, so "lines"
            // sets two bits and "polylines" one.
            f.geometryKinds |= bit(Kind::Line) | bit(Kind::Polyline);
        } else if (n == "polygons" || n == "polygon") {
            f.geometryKinds |= bit(Kind::Polygon);
        } else if (n == "shells" || n == "shell") {
            f.geometryKinds |= bit(Kind::Shell);
        } else if (n == "text" || n == "texts") {
            f.geometryKinds |= bit(Kind::Text);
        } else if (n == "images" || n == "image") {
            f.geometryKinds |= bit(Kind::Image);
        } else if (n == "circular arcs" || n == "circular arc" || n == "arcs") {
            f.geometryKinds |= bit(Kind::CircularArc);
        } else if (n == "circles" || n == "circle") {
            f.geometryKinds |= bit(Kind::Circle);
        } else if (n == "grids" || n == "grid") {
            f.geometryKinds |= bit(Kind::Grid);
        } else if (n == "circular chords" || n == "circular chord") {
            f.geometryKinds |= bit(Kind::CircularChord);
        } else if (n == "circular wedges" || n == "circular wedge") {
            f.geometryKinds |= bit(Kind::CircularWedge);
        } else if (n == "ellipses" || n == "ellipse") {
            f.geometryKinds |= bit(Kind::Ellipse);
        } else if (n == "elliptical arcs" || n == "elliptical arc") {
            f.geometryKinds |= bit(Kind::EllipticalArc);
        } else if (n == "meshes" || n == "mesh") {
            f.geometryKinds |= bit(Kind::Mesh);
        } else if (n == "nurbs curves" || n == "nurbs curve") {
            f.geometryKinds |= bit(Kind::NurbsCurve);
        } else if (n == "nurbs surfaces" || n == "nurbs surface") {
            f.geometryKinds |= bit(Kind::NurbsSurface);
        } else if (n == "cylinders" || n == "cylinder") {
            f.geometryKinds |= bit(Kind::Cylinder);
        } else if (n == "cutting planes" || n == "cutting plane") {
            f.geometryKinds |= bit(Kind::CuttingPlane);
        } else if (n == "lights" || n == "light") {
            f.geometryKinds |= kLightKinds;
        } else if (n == "local lights" || n == "local light") {
            f.geometryKinds |= bit(Kind::LocalLight);
        } else if (n == "distant lights" || n == "distant light") {
            f.geometryKinds |= bit(Kind::DistantLight);
        } else if (n == "spot lights" || n == "spot light") {
            f.geometryKinds |= bit(Kind::SpotLight);
        } else if (n == "area lights" || n == "area light") {
            f.geometryKinds |= bit(Kind::AreaLight);
        }
    }
    return f;
}

} // namespace scene_detail
