#include "platform/scene/SceneContents.h"

namespace scene_detail {

namespace {

constexpr uint32_t bit(Kind kind)
{
    return 1u << static_cast<unsigned>(kind);
}

constexpr uint32_t kAllGeometry = bit(Kind::Marker) | bit(Kind::Polyline) | bit(Kind::Polygon)
    | bit(Kind::Shell) | bit(Kind::Line) | bit(Kind::CircularArc) | bit(Kind::Circle) | bit(Kind::Text)
    | bit(Kind::Image) | bit(Kind::Grid);

} // namespace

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
        }
    }
    return f;
}

} // namespace scene_detail
