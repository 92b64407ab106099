// The scene kit's database (internal): one table of nodes addressed by key,
// the segment and geometry pools behind it, the open-segment stack, aliases,
// renumbered keys, named images, textures and callbacks.
//
// Every node (segment, include, style, geometry item) has a slot in one
// table. A key encodes the slot and a generation that changes when the slot
// is reused, so a key of a deleted item reads as invalid instead of reaching
// whatever took its place. Siblings of one kind are linked in insertion order
// through the nodes, so removal is O(1) and order is kept.
#pragma once

#include "platform/scene/SceneMath.h"
#include "platform/scene/SceneOptions.h"
#include "platform/scene/SceneTypes.h"

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scene_detail {

enum class Kind : uint8_t {
    Free,
    Segment,
    Include,
    Style,
    Marker,
    Polyline,
    Polygon,
    Shell,
    Line,
    CircularArc,
    Circle,
    Text,
    Image,
    Grid,
    CircularChord,
    CircularWedge,
    Ellipse,
    EllipticalArc,
    Mesh,
    NurbsCurve,
    NurbsSurface,
    Cylinder,
    CuttingPlane,
    LocalLight,
    DistantLight,
    SpotLight,
    AreaLight,
};

// The kit's type text of a node kind ("segment", "marker", "circular arc").
const char* kindTypeName(Kind kind);
bool isGeometry(Kind kind);

// Categories for visibility, selectability and colour.
enum Category : uint16_t {
    kFaces = 1 << 0,
    kEdges = 1 << 1,
    kLines = 1 << 2,
    kMarkers = 1 << 3,
    kText = 1 << 4,
    kImages = 1 << 5,
    kLights = 1 << 6,
    kWindows = 1 << 7,
    kGeometryCategories = kFaces | kEdges | kLines | kMarkers | kText | kImages,
    kEverything = 0xFF,
};

// The category bits named by an option name ("markers", "geometry",
// "everything", "edges,faces" is handled by the caller); 0 when unknown.
uint16_t categoriesOf(std::string_view name);

enum ColorSlot {
    kColorFaces,
    kColorEdges,
    kColorLines,
    kColorMarkers,
    kColorText,
    kColorWindows,
    kColorSlots
};

struct ColorSetting {
    enum Mode : uint8_t { Unset, Rgb, Index, Named };
    Mode mode = Unset;
    float rgb[3] = { 0, 0, 0 };
    float index = 0.0f;
    std::string name; // Named: a texture (faces only) resolved when drawn
};

enum class SizeUnit : uint8_t { Pixels, Points, ScreenRelative, WindowRelative, ObjectRelative };

struct TextFont {
    bool hasName = false;
    std::string name;
    bool hasSize = false;
    double size = 12.0;
    SizeUnit unit = SizeUnit::Pixels;
    bool hasTransforms = false;
    bool transforms = false;
};

struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows from the top
    cairo_surface_t* surface = nullptr; // made on first draw
    ~ImageData();
    // Made from rgb on first use; onRow, when given, is told each row done.
    cairo_surface_t* cairoSurface(void (*onRow)(int row, void* context) = nullptr, void* context = nullptr);
    // Makes the surface over 32-bit pixels (0xFFRRGGBB, width * height),
    // which the surface then owns; false when no surface can be made.
    bool AdoptPixels(std::vector<uint32_t>&& xrgb);
};

struct SegmentAttributes {
    uint16_t visibilitySet = 0, visibilityOn = 0;
    uint16_t selectabilitySet = 0, selectabilityOn = 0;
    ColorSetting colors[kColorSlots];
    std::shared_ptr<std::vector<float>> colorMap; // r, g, b per entry, 0..1
    bool hasMarkerSymbol = false;
    std::string markerSymbol;
    bool hasMarkerSize = false;
    double markerSize = 1.0;
    bool hasLinePattern = false;
    std::string linePattern;
    bool hasLineWeight = false;
    double lineWeight = 1.0;
    bool hasFacePattern = false;
    std::string facePattern;
    TextFont font;
    bool hasTextAlignment = false;
    std::string textAlignment;
    uint8_t handedness = 0; // 0 unset, 1 left, 2 right
    OptionSet heuristics;
    OptionSet renderingOptions;
    OptionSet userOptions;
    OptionSet driverOptions;
    bool hasCamera = false;
    SceneCamera camera;
    bool hasMatrix = false;
    Matrix matrix;
    std::string dcPolylineCallback; // empty: not set here
    std::string dcMarkerCallback;
    bool hasLight = false;
    double light[3] = { 0, 0, 1 };
};

struct SegmentData {
    std::string name; // empty for an anonymous segment
    int32_t firstChild = -1, lastChild = -1;
    int32_t firstGeometry = -1, lastGeometry = -1;
    int32_t firstInclude = -1, lastInclude = -1;
    int32_t firstStyle = -1, lastStyle = -1;
    int32_t geometryCount = 0;
    std::unordered_map<std::string, int32_t> namedChildren;
    std::unique_ptr<SegmentAttributes> attributes;
    std::vector<std::pair<long, intptr_t>> userData;
    std::unordered_map<int32_t, int32_t> localKeys; // renumbered key -> slot
    int32_t inkSlot = -1; // polyline being inked
    int windowWidth = 0, windowHeight = 0; // set when this is a window
    bool redrawPending = false;

    SegmentAttributes& attrs()
    {
        if (!attributes)
            attributes = std::make_unique<SegmentAttributes>();
        return *attributes;
    }
};

// What the rarer kinds keep besides their points (see SceneShapes.h and
// SceneLights.h).
struct ShapeData {
    int degree[2] = { 0, 0 }; // NURBS degrees (u, v)
    std::vector<float> weights; // NURBS weights; empty: every weight 1
    std::vector<float> knots[2]; // NURBS knots (u, v); empty: 0, 1, 2, ...
    // Elliptical arc and NURBS curve: start and end; cylinder: radius;
    // cutting plane: a, b, c, d.
    float values[4] = { 0, 0, 0, 0 };
    std::string options; // cylinder capping, light options, text encoding
};

struct GeometryExtra {
    std::vector<int32_t> faces; // shell face list
    std::vector<float> vertexParams; // 3 per shell vertex
    std::vector<float> faceColors; // colour index per face, NaN when none
    std::string text; // text, image format or grid type
    std::shared_ptr<ImageData> image; // image pixels
    int count1 = 0, count2 = 0; // grid counts; mesh rows and columns; NURBS counts
    std::unique_ptr<ShapeData> shape; // only for the kinds that need it

    ShapeData& shapeData()
    {
        if (!shape)
            shape = std::make_unique<ShapeData>();
        return *shape;
    }
};

struct GeometryData {
    std::vector<float> points; // x, y, z per point
    std::unique_ptr<GeometryExtra> extra;

    GeometryExtra& ext()
    {
        if (!extra)
            extra = std::make_unique<GeometryExtra>();
        return *extra;
    }
};

struct Node {
    Kind kind = Kind::Free;
    uint8_t generation = 0;
    uint8_t keyScope = 0; // 0 none, 1 local, 2 global
    int32_t owner = -1; // slot of the owning segment
    int32_t prev = -1;
    int32_t next = -1;
    int32_t userKey = -1;
    union {
        // marker: doubles, so that a survey point far from the map's origin
        // keeps its millimetres
        double xyz[3];
        int32_t index; // segment or geometry pool index
        SceneKey target; // include or style: the segment referred to
    } data {};
};

struct TextureDef {
    std::string source;
    std::string options;
    std::shared_ptr<ImageData> image; // resolved at definition or first draw
    double valueLow = 0.0, valueHigh = 1.0;
};

struct CallbackEntry {
    SceneDcPolylineCallback polyline = nullptr;
    SceneDcMarkerCallback marker = nullptr;
};

struct ContentsSearch {
    std::vector<std::pair<std::string, SceneKey>> items;
    size_t next = 0;
};

struct SegmentSearch {
    std::vector<std::string> names;
    size_t next = 0;
};

struct SelectionHit {
    SceneKey key = kSceneNoKey;
    std::vector<SceneKey> path; // the item, its segments up to the start, include keys between
    double windowPosition[3] = { 0, 0, 0 };
    double worldPosition[3] = { 0, 0, 0 };
    double distance = 0.0; // pixels from the pick point
    double depth = 0.0;
};

struct HighlightStyle {
    float faces[3] = { 0, 0, 1 };
    float edges[3] = { 0, 0, 1 };
    float markers[3] = { 0, 0, 1 };
    float edgeWeight = 1.0f;
    float markerScale = 1.0f;
};

class Database {
public:
    Database();

    // Key and slot bookkeeping.
    SceneKey keyOf(int32_t slot) const;
    // Slot of a key (kit key, or renumbered key in its scope), -1 when invalid.
    int32_t slotOf(SceneKey key) const;
    int32_t segmentSlotOf(SceneKey key) const; // -1 unless a live segment
    bool valid(int32_t slot) const
    {
        return slot >= 0 && slot < static_cast<int32_t>(nodes.size()) && nodes[slot].kind != Kind::Free;
    }

    Node& node(int32_t slot) { return nodes[static_cast<size_t>(slot)]; }
    const Node& node(int32_t slot) const { return nodes[static_cast<size_t>(slot)]; }
    SegmentData& segment(int32_t slot)
    {
        return segments[static_cast<size_t>(nodes[static_cast<size_t>(slot)].data.index)];
    }
    const SegmentData& segment(int32_t slot) const
    {
        return segments[static_cast<size_t>(nodes[static_cast<size_t>(slot)].data.index)];
    }
    GeometryData& geometry(int32_t slot)
    {
        return geometryPool[static_cast<size_t>(nodes[static_cast<size_t>(slot)].data.index)];
    }
    const GeometryData& geometry(int32_t slot) const
    {
        return geometryPool[static_cast<size_t>(nodes[static_cast<size_t>(slot)].data.index)];
    }

    // Creation and removal.
    int32_t newSegment(int32_t ownerSlot, std::string_view name);
    int32_t newGeometry(int32_t ownerSlot, Kind kind); // -1 when the table is full
    int32_t newReference(int32_t ownerSlot, Kind kind, SceneKey target);
    void removeNode(int32_t slot); // a segment goes with its whole tree
    // Room for `more` nodes beyond those there are, within the table's limit.
    void reserveNodes(size_t more);

    // The open segment: the top of the stack, or -1 when nothing valid is open.
    int32_t openSlot() const;
    // Where relative names start: the open segment, else the root.
    int32_t baseSlot() const;

    // Resolves a name path relative to the base; creates missing segments when
    // asked. -1 for an unknown alias, a bad component or a missing segment.
    int32_t resolve(std::string_view path, bool create);
    int32_t resolveFrom(int32_t base, std::string_view path, bool create);
    std::string pathOf(int32_t segmentSlot) const;

    // Category of the owning segment chain (owner links only).
    std::vector<int32_t> ownerChain(int32_t segmentSlot) const; // root first

    // Geometry and children iteration helpers.
    template <class F> void forEachChild(int32_t segmentSlot, F f) const
    {
        for (int32_t s = segment(segmentSlot).firstChild; s != -1;) {
            int32_t next = nodes[static_cast<size_t>(s)].next;
            f(s);
            s = next;
        }
    }

    void reset();

    // Nodes are reused oldest-freed first, so that a key of a deleted item
    // stays invalid for as long as possible. The pools are deques so that a
    // reference to a segment or geometry record survives the creation of
    // another one; node references do not survive it.
    std::vector<Node> nodes;
    std::deque<int32_t> freeNodes;
    std::deque<SegmentData> segments;
    std::vector<int32_t> freeSegments;
    std::deque<GeometryData> geometryPool;
    std::vector<int32_t> freeGeometry;
    int32_t rootSlot = -1;
    std::vector<SceneKey> openStack;
    std::unordered_map<std::string, std::string> aliases; // lower-case "?name" -> path
    std::unordered_map<int32_t, int32_t> globalKeys; // renumbered key -> slot
    std::vector<ContentsSearch> contentsSearches;
    std::vector<SegmentSearch> segmentSearches;
    std::unordered_map<std::string, std::shared_ptr<ImageData>> namedImages;
    std::unordered_map<std::string, TextureDef> textures;
    std::unordered_map<std::string, CallbackEntry> callbacks;
    OptionSet systemOptions;
    std::unordered_set<SceneKey> highlighted;
    HighlightStyle highlightStyle;
    std::vector<SelectionHit> selection;
    std::function<void()> displayHandler;
    std::vector<SceneKey> pendingRedraws;

private:
    int32_t allocateSlot();
    void link(int32_t ownerSlot, int32_t slot, int32_t& first, int32_t& last);
    void unlink(int32_t slot);
    void freeSlot(int32_t slot);
};

Database& db();

// Helpers used by several parts of the kit.
inline SegmentData* openSegmentData()
{
    int32_t slot = db().openSlot();
    return slot < 0 ? nullptr : &db().segment(slot);
}

// The points of an item: count floats from `points`, or as many zeros (the
// origin) when none are given.
inline void assignPoints(std::vector<float>& out, const float* points, size_t count)
{
    if (points)
        out.assign(points, points + count);
    else
        out.assign(count, 0.0f);
}

// A new geometry item of the kind in the open segment; -1 when nothing is
// open or the table is full.
int32_t newItemInOpenSegment(Kind kind);
// Slot of a key when it names an item of the given kind, else -1.
int32_t itemSlotOf(SceneKey key, Kind kind);
// Opens the named segment (made when missing), runs the insert and closes
// the segment again; -1 when the segment cannot be opened.
SceneKey insertInSegment(const char* segment, const std::function<SceneKey()>& insert);

} // namespace scene_detail
