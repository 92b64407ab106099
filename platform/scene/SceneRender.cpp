/*
 * Draws a window's scene tree onto cairo surfaces, either whole or by moving the previous picture
 * and redrawing parts of it. A walk first projects the tree into layers of pixel items that refer
 * to shared style tables by index; drawing then goes through each layer's faces, strokes, images,
 * markers and texts in that order. Cairo calls and direct pixel writes alternate on one surface
 * through DrawState. The retained path stores a description of each picture on its surface and
 * compares the next walk with it. Drawing callbacks get a context that leads back to the running
 * DrawState.
 */
#include "platform/scene/SceneRender.h"

#include "platform/base/TextCodec.h"
#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneMarkers.h"
#include "platform/scene/SceneOutline.h"
#include "platform/scene/SceneProjection.h"
#include "platform/scene/SceneRaster.h"
#include "platform/scene/SceneTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>

using namespace scene_detail;

namespace {

// Marker size 1 is this share of the window height.
constexpr double kMarkerUnit = 0.03;
// Arcs and circles are sampled in object coordinates, before projection, so the sampled points do
// not change with the camera. A panned circle therefore keeps the same fingerprint.
constexpr int kArcSegments = 64;

// Channels are clamped first, so a value outside 0..1 cannot spill into its neighbour's bits.
uint32_t packRgb(const float rgb[3])
{
    // Rounds to the nearest step: 0.5 gives 127.5, which becomes 128 (0x80); 1.2 is clamped and
    // gives 255.
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (c(rgb[0]) << 16) | (c(rgb[1]) << 8) | c(rgb[2]);
}

// The inverse of packRgb: each byte goes back to 0..1. The packed colour carries no alpha, so it
// is passed separately.
void setSource(cairo_t* cr, uint32_t rgb, double alpha = 1.0)
{
    cairo_set_source_rgba(
        cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// Dash lengths in pixels for a line pattern; empty for a solid line.
std::vector<double> dashesOf(const std::string& pattern)
{
    // Tabs are dropped before comparing, so a pattern padded with them still matches the known
    // ones below. Blanks stay, because they mean a gap.
    std::string p;
    for (char c : pattern) {
        if (c != '\t')
            p += c;
    }
    // Hyphens without a gap are a solid line however many there are. The empty result matters
    // beyond the dashes: drawStroke and drawnAsHairline take it as leave to write the line's
    // pixels directly.
    if (p.empty() || p.find_first_not_of('-') == std::string::npos)
        return {};
    if (p == "- -" || p == "- - -" || p == "-- --")
        return { 6.0, 4.0 };
    if (p == "...." || p == "..")
        return { 1.5, 2.5 };
    if (p == "-.-." || p == "-.")
        return { 6.0, 3.0, 1.5, 3.0 };
    if (p == "-..-.." || p == "-..")
        return { 6.0, 3.0, 1.5, 3.0, 1.5, 3.0 };
    // Anything else read as it is written: "-" 4 pixels drawn, "." 1.5
    // drawn and 2.5 left, a blank 4 left.
    std::vector<double> out;
    // Cairo reads the list as drawn, left, drawn, left, so an odd size means the last entry is a
    // drawn one. Lengths of the same kind are merged, and a pattern that starts with a gap gets a
    // drawn length of 0 first to keep the alternation. "-- ." gives 4, then 8, then 8 4, then 8 4
    // 1.5 2.5.
    auto add = [&](double length, bool on) {
        bool lastOn = out.size() % 2 == 1;
        if (!out.empty() && lastOn == on)
            out.back() += length;
        else if (out.empty() && !on)
            out.push_back(0.0), out.push_back(length);
        else
            out.push_back(length);
    };
    for (char c : p) {
        if (c == '-')
            add(4.0, true);
        else if (c == '.')
            add(1.5, true), add(2.5, false);
        else
            add(4.0, false);
    }
    // With an odd number of entries cairo would swap drawn and left at every repeat. A closing gap
    // prevents it: ".-" gives 1.5 2.5 4 and ends as 1.5 2.5 4 2.
    if (out.size() % 2 == 1)
        out.push_back(2.0);
    return out;
}

// Reduces a font name to one of three families by looking for parts of it, ignoring case. The
// order counts: a name holding both "mono" and "serif" gets the monospaced family.
std::string familyOf(const std::string& fontName)
{
    std::string n = lowerCase(fontName);
    if (n.find("courier") != std::string::npos || n.find("mono") != std::string::npos)
        return "DejaVu Sans Mono";
    if (n.find("times") != std::string::npos || n.find("serif") != std::string::npos)
        return "DejaVu Serif";
    return "DejaVu Sans";
}

// How a marker looks, stored once in RenderWalker::markerStyles and shared by index. The diameter
// is the size in whole pixels; markerSize keeps the unrounded size for callbacks. The same index
// also picks the marker's sprite while drawing.
struct MarkerStyle {
    std::string symbol;
    int diameter = 1;
    uint32_t rgb = 0;
    SceneDcMarkerCallback callback = nullptr;
    float markerSize = 1.0f;
    float pixelFactor = 1.0f;
};

// How a stroke looks, shared by index in the same way. A style without a callback, with a weight
// of at most 1 and a solid pattern can be drawn as a hairline.
struct StrokeStyle {
    uint32_t rgb = 0;
    float weight = 1.0f;
    std::string pattern;
    SceneDcPolylineCallback callback = nullptr;
};

// Pixel positions of markers and lines are kept in doubles: a picture moved
// by whole pixels must round every one of them the same way it did before.
struct MarkerItem {
    double x, y;
    // Index into RenderWalker::markerStyles.
    uint32_t style;
};

// One run of connected points. When closed is set, the drawing adds the side back to the first
// point, so that point is not stored twice.
struct StrokeItem {
    uint32_t first; // index of the first point (x, y pairs) in strokePoints
    uint32_t count;
    uint32_t style;
    bool closed;
};

// One outline of a face, either its outer border or a hole. Indexes are used rather than pointers
// because the point vectors grow while the tree is walked.
struct Ring {
    uint32_t first; // index of the first point in facePoints
    uint32_t count;
};

// A filled face. Its rings lie next to each other in Layer::rings, starting with the outer border
// and followed by the holes, so a hole can be added only to the face pushed last.
struct FaceItem {
    uint32_t firstRing;
    uint32_t ringCount;
    // Mean window z of the outer ring's points; larger is farther, and larger is drawn first.
    float depth;
    uint32_t rgb;
    // Not owned: points into the database's textures, so a walk must be drawn while that entry
    // exists. Null for a face of plain colour.
    TextureDef* texture; // with uvs for each point of the first ring
    uint32_t firstUv;
};

// A text ready to draw. The position is the projected anchor; the two alignment letters are
// applied in drawText, where the text's extents are known.
struct TextItem {
    float x, y;
    std::string text; // UTF-8
    uint32_t rgb;
    double size; // pixels
    std::string family;
    char horizontal, vertical;
};

struct ImageItem {
    float x, y;
    // Not owned: the geometry's extra data holds the image, and has to outlive the drawing of the
    // walk.
    ImageData* image;
};

// What consecutive segments with the same camera and handedness draw. Layers are drawn in the
// order they were opened, so a later one covers an earlier one whatever the depths of their faces.
struct Layer {
    Projector projector;
    Matrix worldToPixels;
    int32_t cameraSlot = -1;
    bool rightHanded = false;
    // What the layer draws, apart from where its camera puts it on the
    // window: the same fingerprint and a camera moved by whole pixels draw
    // the same picture moved by those pixels.
    uint64_t fingerprint = 0;
    std::vector<MarkerItem> markers;
    std::vector<StrokeItem> strokes;
    std::vector<double> strokePoints;
    std::vector<FaceItem> faces;
    std::vector<Ring> rings;
    std::vector<float> facePoints;
    std::vector<float> faceUvs;
    std::vector<TextItem> texts;
    std::vector<ImageItem> images;
};

// Fingerprints: 64-bit words mixed in order. Each step is a bijection of
// the fingerprint for a given word, so a change of any one word always
// changes the fingerprint.
inline void mix(uint64_t& h, uint64_t v)
{
    // The rotation brings high bits down, which the multiplication alone never does, as its
    // carries only move up. The multiplier is odd and so has an inverse modulo 2^64; an even one
    // would lose bits and break the rule above.
    h = ((h << 5) | (h >> 59)) ^ v;
    h *= 0x517CC1B727220A95ULL;
}

inline void mixDouble(uint64_t& h, double v)
{
    // Works on the bits, not the value: 0.0 and -0.0 count as different. That errs on the side of
    // drawing again.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(h, bits);
}

inline void mixBytes(uint64_t& h, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // The length goes in first so that neighbouring fields cannot run into each other: "ab" then
    // "c" mixes differently from "a" then "bc". It also tells real zero bytes at the end from the
    // zeros that fill up the tail.
    mix(h, size);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        mix(h, word);
    }
    uint64_t tail = 0;
    // Bytes left after the whole words: for a size of 11, one word and then 3 bytes. The test
    // keeps memcpy away from an empty vector, whose data may be null.
    if (size > i)
        std::memcpy(&tail, p + i, size - i);
    mix(h, tail);
}

// Hashes the elements' raw bytes, so it suits element types without padding or pointers of their
// own, such as the floats and indexes mixed here.
template <typename T> inline void mixVector(uint64_t& h, const std::vector<T>& v)
{
    mixBytes(h, v.data(), v.size() * sizeof(T));
}

inline void mixString(uint64_t& h, const std::string& text)
{
    mixBytes(h, text.data(), text.size());
}

// Projects an object point to pixels through a combined matrix; false when it
// lies behind a perspective eye. depth is the window z.
inline bool project(
    const Matrix& m, bool perspective, double x, double y, double z, double& px, double& py, double& depth)
{
    // Points are row vectors: the translation sits in elements 12 to 14, and in a product the
    // matrix applied first stands on the left. onSegment builds objectToPixels_ in that order.
    const double* a = m.m;
    double X = x * a[0] + y * a[4] + z * a[8] + a[12];
    double Y = x * a[1] + y * a[5] + z * a[9] + a[13];
    double Z = x * a[2] + y * a[6] + z * a[10] + a[14];
    if (!perspective) {
        px = X;
        py = Y;
        depth = Z;
        return true;
    }
    double W = x * a[3] + y * a[7] + z * a[11] + a[15];
    // W near zero or negative means at or behind the eye, where the division would blow up or
    // mirror the point. The outputs are left unset then, so callers must test the result before
    // using them.
    if (W < 1e-6)
        return false;
    px = X / W;
    py = Y / W;
    depth = Z / W;
    return true;
}

// A pixel position on a grid of a millionth of a pixel. A camera moved by
// whole pixels moves every position by exactly those pixels (the rounding
// error of the projection, far below the grid, is rounded away), so the
// moved picture's pixels are the same pixels moved; without the grid a
// position falling on a tie of the drawing's own rounding could go either
// way.
inline double onPixelGrid(double v)
{
    // 2^20 steps to a pixel. For example 10.3 scales to 10800332.8, becomes 10800333 and is
    // divided back.
    constexpr double kGrid = 1048576.0;
    // Adding and taking away 1.5 * 2^52 rounds to a whole number (to the
    // nearest, as the default rounding does) without a library call; a
    // position that far out is on a coarser grid already.
    constexpr double kRound = 6755399441055744.0;
    const double scaled = v * kGrid;
    // Below 2^51 the sum with kRound stays between 2^52 and 2^53, where doubles are exactly 1
    // apart, and that spacing does the rounding. Written as a negated "less than" so that NaN also
    // returns here unchanged.
    if (!(std::fabs(scaled) < 2251799813685248.0))
        return v;
    // The order of the two operations is the whole trick: a build that lets the compiler regroup
    // floating-point sums would cancel them and no longer round.
    return ((scaled + kRound) - kRound) / kGrid;
}

// Turns the tree into layers of projected items. onSegment must come before a segment's geometry,
// as it opens the layer and sets the matrix that the add methods use. Colours and styles are
// resolved when the first item needs them and then kept for the rest of the segment.
class RenderWalker : public TreeWalker {
public:
    // With fingerprints, each layer's fingerprint is worked out as it is
    // walked (for a picture kept between drawings).
    RenderWalker(int width, int height, bool fingerprints = false)
        : width_(width)
        , height_(height)
        , fingerprints_(fingerprints)
    {
    }

    std::vector<Layer> layers;
    std::vector<MarkerStyle> markerStyles;
    std::vector<StrokeStyle> strokeStyles;

protected:
    void onSegment(int32_t slot, const NetState& st) override
    {
        // Only the layer opened last is compared. A tree that goes from camera A to B and back to
        // A gets three layers, which keeps the third on top of the second.
        if (layers.empty() || st.cameraSlot != layerCamera_ || st.rightHanded != layerRightHanded_) {
            layers.emplace_back();
            Layer& layer = layers.back();
            layer.projector = Projector::make(effectiveCamera(st), st.rightHanded, width_, height_);
            layer.worldToPixels = layer.projector.worldToWindow * layer.projector.windowToPixels;
            layer.cameraSlot = st.cameraSlot;
            layer.rightHanded = st.rightHanded;
            layerCamera_ = st.cameraSlot;
            layerRightHanded_ = st.rightHanded;
        }
        Layer& layer = layers.back();
        // Object to world first, then world to pixels. Combining them once per segment leaves a
        // single matrix product for each point.
        objectToPixels_ = st.modellingIdentity ? layer.worldToPixels : st.modelling * layer.worldToPixels;
        perspective_ = layer.projector.perspective;
        if (fingerprints_) {
            // Each kind of record starts with its own number (1 to 5 for items, 6 for a segment),
            // so that records of different kinds do not read alike. The camera is deliberately not
            // mixed in: movedByWholePixels compares worldToPixels itself to find out how far the
            // layer moved.
            mix(layer.fingerprint, 6);
            if (!st.modellingIdentity)
                mixBytes(layer.fingerprint, st.modelling.m, sizeof st.modelling.m);
        }
        // The next segment may have other attributes, so everything resolved for the last one is
        // forgotten; -1 means not resolved yet.
        markerStyle_ = lineStyle_ = edgeStyle_ = -1;
        faceResolved_ = false;
    }

    void onGeometry(int32_t slot, const NetState& st) override
    {
        const Database& d = db();
        const Node& n = d.node(slot);
        // An item is highlighted through its segment's state or by its own key. The key is looked
        // up only when something is highlighted at all, since this runs for every item.
        bool highlighted = st.highlighted || (!d.highlighted.empty() && d.highlighted.count(d.keyOf(slot)));
        switch (n.kind) {
        case Kind::Marker:
            if (st.visible & kMarkers)
                addMarker(st, n.data.xyz[0], n.data.xyz[1], n.data.xyz[2], highlighted);
            break;
        case Kind::Polyline:
        case Kind::Line:
            if (st.visible & kLines)
                addPolyline(d.geometry(slot).points, strokeStyle(st, false, highlighted), false);
            break;
        case Kind::CircularArc:
        case Kind::Circle: {
            bool circle = n.kind == Kind::Circle;
            // A circle is an area with a border and follows the visibility of faces and edges; an
            // arc is a line and follows that of lines.
            if (!(st.visible & (circle ? (kFaces | kEdges) : kLines)))
                break;
            const std::vector<float>& p = d.geometry(slot).points;
            std::vector<Vec3> pts;
            sampleArc(Vec3(p[0], p[1], p[2]), Vec3(p[3], p[4], p[5]), Vec3(p[6], p[7], p[8]), circle,
                kArcSegments, pts);
            std::vector<float> flat;
            flat.reserve(pts.size() * 3);
            for (const Vec3& v : pts)
                flat.insert(flat.end(),
                    { static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) });
            if (!circle) {
                addPolyline(flat, strokeStyle(st, false, highlighted), false);
            } else {
                // addFaces closes its rings itself, so the repeated point would only add a side of
                // length zero.
                if (circle && pts.size() > 3)
                    flat.resize(flat.size() - 3); // the last sample repeats the first
                // A face list holds a count followed by that many point indexes: four points give
                // 4 0 1 2 3.
                std::vector<int32_t> faces(1 + flat.size() / 3);
                faces[0] = static_cast<int32_t>(flat.size() / 3);
                std::iota(faces.begin() + 1, faces.end(), 0);
                addFaces(st, slot, flat, faces, nullptr, highlighted);
            }
            break;
        }
        case Kind::Polygon: {
            const std::vector<float>& p = d.geometry(slot).points;
            std::vector<int32_t> faces(1 + p.size() / 3);
            faces[0] = static_cast<int32_t>(p.size() / 3);
            std::iota(faces.begin() + 1, faces.end(), 0);
            // Two points are enough here: addFaces can still draw the edge between them, though it
            // fills nothing below three.
            if (faces[0] >= 2)
                addFaces(st, slot, p, faces, nullptr, highlighted);
            break;
        }
        case Kind::Shell: {
            const GeometryData& g = d.geometry(slot);
            addFaces(st, slot, g.points, g.extra->faces, g.extra.get(), highlighted);
            break;
        }
        case Kind::Grid:
            addGrid(st, slot, highlighted);
            break;
        case Kind::Text:
            if (st.visible & kText)
                addText(st, d.geometry(slot), highlighted);
            break;
        case Kind::Image:
            if (st.visible & kImages)
                addImage(d.geometry(slot));
            break;
        // Other kinds are reduced to an outline that is either a line or a list of faces, and take
        // the same paths as the kinds above. An outline of neither form draws nothing.
        default: {
            Outline o = outlineOf(slot);
            if (o.form == Outline::Line && (st.visible & kLines))
                addPolyline(o.points, strokeStyle(st, false, highlighted), false);
            else if (o.form == Outline::Faces)
                addFaces(st, slot, o.points, o.faces, nullptr, highlighted);
            break;
        }
        }
    }

private:
    // Finds or adds the style in markerStyles. A highlighted item neither reads nor sets the
    // segment's cached index, because highlighting may apply to a single marker while its
    // neighbours stay plain.
    uint32_t markerStyleFor(const NetState& st, bool highlighted)
    {
        if (!highlighted && markerStyle_ >= 0)
            return static_cast<uint32_t>(markerStyle_);
        MarkerStyle s;
        s.symbol = st.markerSymbol ? *st.markerSymbol : defaultMarkerSymbol();
        s.pixelFactor = static_cast<float>(kMarkerUnit * height_);
        double size = st.markerSize * (highlighted ? db().highlightStyle.markerScale : 1.0f);
        s.markerSize = static_cast<float>(size);
        // In a window 800 pixels high a size of 1 is 0.03 * 800 = 24 pixels, so 0.5 gives a
        // diameter of 12. At least one pixel remains, however small the size.
        s.diameter = std::max(1, static_cast<int>(std::lround(size * s.pixelFactor)));
        float rgb[3];
        resolveColor(st, kColorMarkers, rgb);
        s.rgb = packRgb(highlighted ? db().highlightStyle.markers : rgb);
        if (st.dcMarker) {
            auto it = db().callbacks.find(*st.dcMarker);
            if (it != db().callbacks.end())
                s.callback = it->second.marker;
        }
        // The callback is keyed as an integer because "less than" on unrelated function pointers
        // has no dependable order, and the map needs one. pixelFactor is left out: it depends only
        // on the window height, which is the same for the whole walk.
        auto key = std::make_tuple(
            s.symbol, s.diameter, s.rgb, reinterpret_cast<uintptr_t>(s.callback), s.markerSize);
        auto it = markerIndex_.find(key);
        uint32_t index;
        if (it != markerIndex_.end()) {
            index = it->second;
        } else {
            index = static_cast<uint32_t>(markerStyles.size());
            markerStyles.push_back(s);
            markerIndex_[key] = index;
        }
        if (!highlighted)
            markerStyle_ = static_cast<int>(index);
        return index;
    }

    uint32_t strokeStyle(const NetState& st, bool edges, bool highlighted)
    {
        // Lines and edges of one segment have different styles, so each has its own cached index.
        int& cached = edges ? edgeStyle_ : lineStyle_;
        if (!highlighted && cached >= 0)
            return static_cast<uint32_t>(cached);
        StrokeStyle s;
        float rgb[3];
        resolveColor(st, edges ? kColorEdges : kColorLines, rgb);
        const HighlightStyle& h = db().highlightStyle;
        s.rgb = packRgb(highlighted ? h.edges : rgb);
        // Edges take weight 1, no pattern and no callback, whatever the segment's line settings
        // are. A highlight can only make a stroke heavier, never thinner.
        s.weight = static_cast<float>(edges ? 1.0 : st.lineWeight);
        if (highlighted)
            s.weight = std::max(s.weight, h.edgeWeight);
        if (!edges)
            s.pattern = st.linePattern ? *st.linePattern : defaultLinePattern();
        if (st.dcPolyline && !edges) {
            auto it = db().callbacks.find(*st.dcPolyline);
            if (it != db().callbacks.end())
                s.callback = it->second.polyline;
        }
        auto key = std::make_tuple(s.rgb, s.weight, s.pattern, reinterpret_cast<uintptr_t>(s.callback));
        auto it = strokeIndex_.find(key);
        uint32_t index;
        if (it != strokeIndex_.end()) {
            index = it->second;
        } else {
            // Indexes are handed out in order of first use and entries are never removed, so an
            // index stored in an item stays right as the table grows.
            index = static_cast<uint32_t>(strokeStyles.size());
            strokeStyles.push_back(s);
            strokeIndex_[key] = index;
        }
        if (!highlighted)
            cached = static_cast<int>(index);
        return index;
    }

    void addMarker(const NetState& st, double x, double y, double z, bool highlighted)
    {
        uint32_t style = markerStyleFor(st, highlighted);
        // Mixed before the marker can be dropped, and in object coordinates. A marker that slides
        // out of the window during a pan thus leaves the fingerprint alone, and the picture can
        // still be moved.
        if (fingerprints_) {
            uint64_t& h = layers.back().fingerprint;
            mix(h, 1);
            mixDouble(h, x);
            mixDouble(h, y);
            mixDouble(h, z);
            mix(h, style);
        }
        double px, py, depth;
        if (!project(objectToPixels_, perspective_, x, y, z, px, py, depth))
            return;
        // Half the diameter and 2 pixels more, which is as far as the sprite's margin goes. A
        // marker of diameter 12 is kept until its centre is more than 8 pixels outside the window.
        double r = markerStyles[style].diameter / 2.0 + 2.0;
        if (px < -r || py < -r || px > width_ + r || py > height_ + r)
            return;
        layers.back().markers.push_back({ onPixelGrid(px), onPixelGrid(py), style });
    }

    // Projects a line and cuts it wherever a point lies behind the eye. The pieces become separate
    // strokes that share one style.
    void addPolyline(const std::vector<float>& points, uint32_t style, bool closed)
    {
        Layer& layer = layers.back();
        if (fingerprints_) {
            mix(layer.fingerprint, 2);
            mix(layer.fingerprint, style);
            mix(layer.fingerprint, closed ? 1 : 0);
            mixVector(layer.fingerprint, points);
        }
        size_t n = points.size() / 3;
        uint32_t runStart = static_cast<uint32_t>(layer.strokePoints.size() / 2);
        uint32_t runCount = 0;
        // Ends the current run. Fewer than two points make no line, so their coordinates are taken
        // back out and the next run starts in their place. With the third of five points behind
        // the eye, points 1-2 and 4-5 become two strokes; with the second behind it, point 1 is
        // dropped and 3-5 remain.
        auto finish = [&](bool close) {
            if (runCount >= 2)
                layer.strokes.push_back({ runStart, runCount, style, close });
            else
                layer.strokePoints.resize(runStart * 2);
            runStart = static_cast<uint32_t>(layer.strokePoints.size() / 2);
            runCount = 0;
        };
        bool broken = false;
        for (size_t i = 0; i < n; ++i) {
            double px, py, depth;
            if (!project(objectToPixels_, perspective_, points[i * 3], points[i * 3 + 1], points[i * 3 + 2],
                    px, py, depth)) {
                broken = true;
                finish(false);
                continue;
            }
            layer.strokePoints.push_back(onPixelGrid(px));
            layer.strokePoints.push_back(onPixelGrid(py));
            ++runCount;
        }
        // A line that was cut may not be closed: the closing side would join two pieces across the
        // gap.
        finish(closed && !broken);
    }

    // Works out the face colour and texture once per segment, on the first face. A texture without
    // an image that can be found leaves faceTexture_ null, and the faces fall back to the plain
    // colour.
    void resolveFace(const NetState& st)
    {
        if (faceResolved_)
            return;
        float rgb[3];
        const std::string* textureName = nullptr;
        resolveColor(st, kColorFaces, rgb, &textureName);
        faceRgb_ = packRgb(rgb);
        faceTexture_ = nullptr;
        if (textureName) {
            Database& d = db();
            auto it = d.textures.find(*textureName);
            if (it != d.textures.end()) {
                TextureDef& t = it->second;
                // The image is looked up by name on first use and then stored in the texture's
                // definition, so an image defined later than its texture is still found by the
                // next walk.
                if (!t.image) {
                    auto image = d.namedImages.find(t.source);
                    if (image != d.namedImages.end())
                        t.image = image->second;
                }
                if (t.image)
                    faceTexture_ = &t;
            }
        }
        faceResolved_ = true;
    }

    // Faces (with holes) of a face list, and their edges.
    void addFaces(const NetState& st, int32_t slot, const std::vector<float>& points,
        const std::vector<int32_t>& faces, const GeometryExtra* extra, bool highlighted)
    {
        bool showFaces = st.visible & kFaces;
        bool showEdges = st.visible & kEdges;
        // With neither faces nor edges visible the item leaves no trace, not even in the
        // fingerprint.
        if (!showFaces && !showEdges)
            return;
        Layer& layer = layers.back();
        // Has to come before the fingerprint, which mixes in the colour and texture it finds.
        resolveFace(st);
        if (fingerprints_) {
            uint64_t& fp = layer.fingerprint;
            mix(fp, 3);
            mix(fp, st.visible);
            mix(fp, highlighted ? 1 : 0);
            mix(fp, faceRgb_);
            mix(fp, reinterpret_cast<uintptr_t>(faceTexture_));
            // The address alone would miss a change of the texture's settings in place, so the two
            // that affect the drawing are mixed in as well.
            if (faceTexture_ != nullptr) {
                mixString(fp, faceTexture_->options);
                mixDouble(fp, faceTexture_->valueLow);
            }
            if (st.light != nullptr)
                mixBytes(fp, st.light, 3 * sizeof(double));
            mixVector(fp, points);
            mixVector(fp, faces);
            if (extra != nullptr) {
                mixVector(fp, extra->faceColors);
                mixVector(fp, extra->vertexParams);
            }
            if ((st.visible & kLights) != 0 && !st.modellingIdentity)
                mixBytes(fp, st.modelling.m, sizeof st.modelling.m);
        }
        // Points are shared between faces, so each is projected once here and the faces below pick
        // their corners by index. ok marks the points whose projection succeeded.
        size_t n = points.size() / 3;
        std::vector<double> px(n * 2), depth(n);
        std::vector<char> ok(n);
        for (size_t i = 0; i < n; ++i)
            ok[i] = project(objectToPixels_, perspective_, points[i * 3], points[i * 3 + 1],
                points[i * 3 + 2], px[i * 2], px[i * 2 + 1], depth[i]);
        bool lit = (st.visible & kLights) != 0;
        Vec3 light;
        if (lit) {
            if (st.light) {
                light = Vec3(st.light).normalized();
            } else {
                // Without a light of its own the scene is lit along the view direction, so faces
                // turned squarely to the viewer are the brightest.
                light = -layer.projector.forward;
            }
        }
        const HighlightStyle& h = db().highlightStyle;
        uint32_t edgeStyle = showEdges ? strokeStyle(st, true, highlighted) : 0;
        // Known only after strokeStyle has run, hence apart from the rest of the fingerprint
        // above.
        if (fingerprints_)
            mix(layer.fingerprint, edgeStyle);
        int faceIndex = -1;
        bool faceOpen = false;
        // Each entry is a count and that many indexes; a negative count is a hole in the face
        // before it. The list 4 0 1 2 3 -3 4 5 6 is a quadrilateral with a triangular hole. Every
        // index must lie within the points.
        for (size_t i = 0; i < faces.size();) {
            int count = std::abs(faces[i]);
            bool hole = faces[i] < 0;
            const int32_t* idx = faces.data() + i + 1;
            i += 1 + static_cast<size_t>(count);
            // Counts the faces that get skipped below as well, since faceColors has its entries in
            // list order. Holes have no entry.
            if (!hole)
                ++faceIndex;
            bool allOk = true;
            for (int k = 0; k < count; ++k)
                allOk = allOk && ok[static_cast<size_t>(idx[k])];
            // A ring with any point behind the eye is dropped whole rather than cut. If it was an
            // outer border, its holes have nothing to be cut from, so faceOpen makes them go too.
            if (!allOk) {
                if (!hole)
                    faceOpen = false;
                continue;
            }
            // Holes get their edges drawn too. Edge points go on the pixel grid because hairlines
            // are moved with the picture; the face points below stay plain floats, as cairo fills
            // them and they are drawn again after a move.
            if (showEdges) {
                uint32_t first = static_cast<uint32_t>(layer.strokePoints.size() / 2);
                for (int k = 0; k < count; ++k) {
                    layer.strokePoints.push_back(onPixelGrid(px[static_cast<size_t>(idx[k]) * 2]));
                    layer.strokePoints.push_back(onPixelGrid(px[static_cast<size_t>(idx[k]) * 2 + 1]));
                }
                layer.strokes.push_back({ first, static_cast<uint32_t>(count), edgeStyle, true });
            }
            if (!showFaces || count < 3)
                continue;
            if (hole) {
                // The ring goes directly behind those of the face pushed last, which keeps that
                // face's rings together.
                if (faceOpen) {
                    layer.rings.push_back(
                        { static_cast<uint32_t>(layer.facePoints.size() / 2), static_cast<uint32_t>(count) });
                    for (int k = 0; k < count; ++k) {
                        layer.facePoints.push_back(static_cast<float>(px[static_cast<size_t>(idx[k]) * 2]));
                        layer.facePoints.push_back(
                            static_cast<float>(px[static_cast<size_t>(idx[k]) * 2 + 1]));
                    }
                    ++layer.faces.back().ringCount;
                }
                continue;
            }
            FaceItem face {};
            face.firstRing = static_cast<uint32_t>(layer.rings.size());
            face.ringCount = 1;
            double depthSum = 0.0;
            for (int k = 0; k < count; ++k)
                depthSum += depth[static_cast<size_t>(idx[k])];
            // One depth stands for the whole face, as the faces are sorted and painted over each
            // other without a depth buffer. Corners at 0.2, 0.4 and 0.6 give 0.4.
            face.depth = static_cast<float>(depthSum / count);
            uint32_t rgb = faceRgb_;
            // A face may have its own colour index; NaN means that it has none and takes the
            // segment's colour.
            if (extra && static_cast<size_t>(faceIndex) < extra->faceColors.size()
                && !std::isnan(extra->faceColors[static_cast<size_t>(faceIndex)])) {
                ColorSetting c;
                c.mode = ColorSetting::Index;
                c.index = extra->faceColors[static_cast<size_t>(faceIndex)];
                // A bare state with just the colour map and this index lets resolveColor do the
                // lookup as it does for any other setting. It points at the local c, so it must
                // not outlive this block.
                NetState tmp;
                tmp.colorMap = st.colorMap;
                tmp.colors[kColorFaces] = &c;
                float f[3];
                resolveColor(tmp, kColorFaces, f);
                rgb = packRgb(f);
            }
            // Needs three parameters for each point, of which the first two are the texture
            // coordinates. A highlighted face drops its texture, since the highlight colour would
            // not show under it.
            bool textured = faceTexture_ && extra && extra->vertexParams.size() >= n * 3 && !highlighted;
            if (highlighted)
                rgb = packRgb(h.faces);
            // Sums a term over each side of the polygon (Newell's method). This gives a usable
            // normal for concave or slightly bent faces, where the cross product of two sides
            // could point the wrong way. The points go through the modelling matrix only, so the
            // normal is in world space like the light.
            if (lit && !textured) {
                Vec3 normal;
                for (int k = 0; k < count; ++k) {
                    const float* a = &points[static_cast<size_t>(idx[k]) * 3];
                    const float* b = &points[static_cast<size_t>(idx[(k + 1) % count]) * 3];
                    Vec3 pa = st.modelling.apply(Vec3(a[0], a[1], a[2]));
                    Vec3 pb = st.modelling.apply(Vec3(b[0], b[1], b[2]));
                    normal.x += (pa.y - pb.y) * (pa.z + pb.z);
                    normal.y += (pa.z - pb.z) * (pa.x + pb.x);
                    normal.z += (pa.x - pb.x) * (pa.y + pb.y);
                }
                // The absolute value lights both sides alike, so the winding of a face does not
                // matter. A face square to the light gets 1.0, one at 60 degrees 0.35 + 0.65 * 0.5
                // = 0.675, and one edge-on still 0.35.
                double intensity = 0.35 + 0.65 * std::fabs(normal.normalized().dot(light));
                float shaded[3] = { static_cast<float>(((rgb >> 16) & 0xFF) / 255.0 * intensity),
                    static_cast<float>(((rgb >> 8) & 0xFF) / 255.0 * intensity),
                    static_cast<float>((rgb & 0xFF) / 255.0 * intensity) };
                rgb = packRgb(shaded);
            }
            face.rgb = rgb;
            face.texture = textured ? faceTexture_ : nullptr;
            // Counted in pairs, and set before this face's own coordinates are appended.
            face.firstUv = static_cast<uint32_t>(layer.faceUvs.size() / 2);
            if (textured) {
                for (int k = 0; k < count; ++k) {
                    layer.faceUvs.push_back(extra->vertexParams[static_cast<size_t>(idx[k]) * 3]);
                    layer.faceUvs.push_back(extra->vertexParams[static_cast<size_t>(idx[k]) * 3 + 1]);
                }
            }
            layer.rings.push_back(
                { static_cast<uint32_t>(layer.facePoints.size() / 2), static_cast<uint32_t>(count) });
            for (int k = 0; k < count; ++k) {
                layer.facePoints.push_back(static_cast<float>(px[static_cast<size_t>(idx[k]) * 2]));
                layer.facePoints.push_back(static_cast<float>(px[static_cast<size_t>(idx[k]) * 2 + 1]));
            }
            layer.faces.push_back(face);
            faceOpen = true;
        }
        (void)slot;
    }

    void addGrid(const NetState& st, int32_t slot, bool highlighted)
    {
        const GeometryData& g = db().geometry(slot);
        if (!g.extra || normalizedName(g.extra->text) != "quadrilateral")
            return;
        int c1 = g.extra->count1, c2 = g.extra->count2;
        if (c1 <= 0 || c2 <= 0)
            return;
        const std::vector<float>& p = g.points;
        // The three points are a corner and its neighbours one cell away in each direction: a and
        // b are steps of one cell, not the sides of the whole grid.
        Vec3 o(p[0], p[1], p[2]), a = Vec3(p[3], p[4], p[5]) - o, b = Vec3(p[6], p[7], p[8]) - o;
        std::vector<float> points;
        for (int j = 0; j <= c2; ++j) {
            for (int i = 0; i <= c1; ++i) {
                Vec3 v = o + a * i + b * j;
                points.insert(points.end(),
                    { static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z) });
            }
        }
        // Points are stored row by row. With 2 by 1 cells there are 3 points to a row, and the
        // first cell is 0 1 4 3.
        auto at = [&](int i, int j) { return j * (c1 + 1) + i; };
        if (st.visible & kFaces) {
            std::vector<int32_t> faces;
            for (int j = 0; j < c2; ++j) {
                for (int i = 0; i < c1; ++i)
                    faces.insert(faces.end(), { 4, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1) });
            }
            // Edges are switched off in this copy of the state because addFaces would draw each
            // side between two cells twice, and anti-aliased lines get darker when drawn over
            // themselves. Whole grid lines are added below instead.
            NetState facesOnly = st;
            facesOnly.visible = static_cast<uint16_t>(st.visible & ~kEdges);
            addFaces(facesOnly, slot, points, faces, nullptr, highlighted);
        }
        if (st.visible & kEdges) {
            uint32_t style = strokeStyle(st, true, highlighted);
            for (int j = 0; j <= c2; ++j) {
                // Two end points are enough, as a straight line stays straight when projected. In
                // return, a grid line with one end behind the eye is left out altogether.
                std::vector<float> line;
                for (int k : { at(0, j), at(c1, j) })
                    line.insert(line.end(), points.begin() + k * 3, points.begin() + k * 3 + 3);
                addPolyline(line, style, false);
            }
            for (int i = 0; i <= c1; ++i) {
                std::vector<float> line;
                for (int k : { at(i, 0), at(i, c2) })
                    line.insert(line.end(), points.begin() + k * 3, points.begin() + k * 3 + 3);
                addPolyline(line, style, false);
            }
        }
    }

    void addText(const NetState& st, const GeometryData& g, bool highlighted)
    {
        uint64_t& h = layers.back().fingerprint;
        // Mixed before the text can be dropped, so that a text behind the eye or too small still
        // counts as content.
        if (fingerprints_) {
            mix(h, 4);
            mixVector(h, g.points);
            mixString(h, g.extra->text);
            mix(h, highlighted ? 1 : 0);
        }
        double px, py, depth;
        if (!project(objectToPixels_, perspective_, g.points[0], g.points[1], g.points[2], px, py, depth))
            return;
        const Layer& layer = layers.back();
        TextItem t;
        t.x = static_cast<float>(px);
        t.y = static_cast<float>(py);
        // Text given in UTF-8 is drawn as it stands; every other text is the
        // kit's single-byte text.
        const std::string* encoding = g.extra->shape ? &g.extra->shape->options : nullptr;
        bool utf8 = encoding && (*encoding == "utf8" || *encoding == "utf-8");
        t.text = utf8 ? g.extra->text : Cp1252ToUtf8(g.extra->text);
        float rgb[3];
        resolveColor(st, kColorText, rgb);
        t.rgb = packRgb(highlighted ? db().highlightStyle.edges : rgb);
        switch (st.fontUnit) {
        case SizeUnit::Pixels:
            t.size = st.fontSize;
            break;
        case SizeUnit::Points:
            // At 96 pixels to the inch: 12 points are 16 pixels.
            t.size = st.fontSize * 96.0 / 72.0;
            break;
        case SizeUnit::ScreenRelative:
        case SizeUnit::WindowRelative:
            // Both relative units are a share of the window height: 0.02 of 800 pixels is 16.
            t.size = st.fontSize * height_;
            break;
        case SizeUnit::ObjectRelative: {
            // Pixels to one world unit, from the half height that the camera shows. With a half
            // height of 5 in a window of 800 pixels that is 80, so a size of 0.25 becomes 20
            // pixels.
            double perUnit = height_ / (2.0 * layer.projector.halfHeight);
            if (layer.projector.perspective)
                perUnit *= 1.0 - depth; // window z is 1 - D / d: nearer text is larger
            t.size = st.fontSize * perUnit;
            break;
        }
        }
        if (t.size < 1.0)
            return;
        t.family = familyOf(st.fontName ? *st.fontName : defaultFontName());
        const std::string& align = st.textAlignment ? *st.textAlignment : defaultTextAlignment();
        // A missing letter means centred in that direction.
        t.horizontal = align.size() > 0 ? align[0] : '*';
        t.vertical = align.size() > 1 ? align[1] : '*';
        // The resolved looks, known only now. This must stay ahead of the push below, which moves
        // the strings out of t.
        if (fingerprints_) {
            mixString(h, t.text);
            mix(h, t.rgb);
            mixDouble(h, t.size);
            mixString(h, t.family);
            mix(h, static_cast<unsigned char>(t.horizontal));
            mix(h, static_cast<unsigned char>(t.vertical));
        }
        layers.back().texts.push_back(std::move(t));
    }

    void addImage(const GeometryData& g)
    {
        if (fingerprints_) {
            uint64_t& h = layers.back().fingerprint;
            mix(h, 5);
            mixVector(h, g.points);
            mix(h, g.extra ? reinterpret_cast<uintptr_t>(g.extra->image.get()) : 0);
        }
        double px, py, depth;
        if (!g.extra || !g.extra->image
            || !project(objectToPixels_, perspective_, g.points[0], g.points[1], g.points[2], px, py, depth))
            return;
        // Only the centre is projected. The image keeps its own size in pixels at any zoom, and
        // those that miss the window are not sorted out here.
        layers.back().images.push_back(
            { static_cast<float>(px), static_cast<float>(py), g.extra->image.get() });
    }

    int width_, height_;
    bool fingerprints_;
    int32_t layerCamera_ = -2;
    bool layerRightHanded_ = false;
    // Set by onSegment for the segment being walked and read by every add method; worthless before
    // the first segment.
    Matrix objectToPixels_;
    bool perspective_ = false;
    int markerStyle_ = -1, lineStyle_ = -1, edgeStyle_ = -1;
    bool faceResolved_ = false;
    uint32_t faceRgb_ = 0;
    TextureDef* faceTexture_ = nullptr;
    std::map<std::tuple<std::string, int, uint32_t, uintptr_t, float>, uint32_t> markerIndex_;
    std::map<std::tuple<uint32_t, float, std::string, uintptr_t>, uint32_t> strokeIndex_;
};

// The box around count points (x, y pairs), count at least 1.
struct Bounds {
    double x0, y0, x1, y1;
};

template <typename T> Bounds boundsOf(const T* xy, uint32_t count)
{
    Bounds b { xy[0], xy[1], xy[0], xy[1] };
    for (uint32_t i = 1; i < count; ++i) {
        b.x0 = std::min(b.x0, static_cast<double>(xy[i * 2]));
        b.x1 = std::max(b.x1, static_cast<double>(xy[i * 2]));
        b.y0 = std::min(b.y0, static_cast<double>(xy[i * 2 + 1]));
        b.y1 = std::max(b.y1, static_cast<double>(xy[i * 2 + 1]));
    }
    return b;
}

// How far from its points an item's pixels can lie, generously. Callbacks
// draw arrow heads a dozen pixels past a line's end, and markers of their
// own size.
double strokeReach(const StrokeStyle& s)
{
    return s.weight + (s.callback ? 16.0 : 2.0);
}

double markerReach(const MarkerStyle& s)
{
    // For a diameter of 12 this is 10 pixels, or 20 with a callback, whose marker is taken to be
    // at least 32 wide.
    return (s.callback ? std::max(s.diameter, 32) : s.diameter) / 2.0 + 4.0;
}

double textReach(const TextItem& t)
{
    // Counts a full font size for each byte of the text, which is more than enough: letters are
    // narrower and UTF-8 may use several bytes for one. The sum holds for every alignment.
    return t.size * (static_cast<double>(t.text.size()) + 2.0);
}

// What the standard drawing of a callback needs besides the public context.
struct DrawState {
    cairo_t* cr = nullptr;
    RasterTarget raster;
    // The target's pixels may be written directly, as RasterTarget::of found. When false,
    // everything goes through cairo and raster is not used.
    bool fast = false;
    bool direct = false; // pixels written since cairo last drew
    const StrokeStyle* stroke = nullptr;
    const MarkerStyle* marker = nullptr;
    // When only part of the window is drawn: its pixels, and items that
    // cannot reach them are skipped.
    bool culling = false;
    double cullLeft = 0, cullTop = 0, cullRight = 0, cullBottom = 0;

    // Answers false when the whole window is drawn, so callers need not ask first. A NaN position
    // also counts as not outside, because its comparisons all fail.
    bool outside(double x0, double y0, double x1, double y1, double margin) const
    {
        return culling
            && (x1 + margin < cullLeft || y1 + margin < cullTop || x0 - margin > cullRight
                || y0 - margin > cullBottom);
    }

    // To be called before any cairo drawing. Cairo may keep its own idea of the surface, and must
    // be told that pixels changed behind its back. The flag makes this free while cairo draws
    // several items in a row.
    void useCairo()
    {
        if (direct) {
            cairo_surface_mark_dirty(cairo_get_group_target(cr));
            direct = false;
        }
    }
    // The counterpart, to be called before pixels are written: the flush finishes drawing that
    // cairo may still hold back, which could otherwise land on top of the new pixels. A thousand
    // hairlines in a row flush once.
    void usePixels()
    {
        if (!direct) {
            cairo_surface_flush(cairo_get_group_target(cr));
            direct = true;
        }
    }
};

void strokeWithCairo(DrawState& ds, const double* xy, uint32_t count, bool closed, uint32_t rgb, double weight,
    const std::string& pattern)
{
    cairo_t* cr = ds.cr;
    ds.useCairo();
    setSource(cr, rgb);
    // Thinner lines would fade almost to nothing under anti-aliasing.
    cairo_set_line_width(cr, std::max(weight, 0.5));
    std::vector<double> dashes = dashesOf(pattern);
    cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), 0.0);
    cairo_new_path(cr);
    cairo_move_to(cr, xy[0], xy[1]);
    for (uint32_t i = 1; i < count; ++i)
        cairo_line_to(cr, xy[i * 2], xy[i * 2 + 1]);
    if (closed)
        cairo_close_path(cr);
    cairo_stroke(cr);
    // Dashes stay set on the context, and a callback or marker symbol drawn next would inherit
    // them.
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void drawStroke(DrawState& ds, const double* xy, uint32_t count, bool closed, const StrokeStyle& s)
{
    // Thin solid lines are written directly, segment by segment; anything heavier or dashed needs
    // cairo's joins and dashes. drawnAsHairline has to answer by the same rule, as it decides
    // which strokes may be moved as pixels.
    if (ds.fast && s.weight <= 1.0f && dashesOf(s.pattern).empty()) {
        ds.usePixels();
        for (uint32_t i = 1; i < count; ++i)
            drawHairline(ds.raster, xy[(i - 1) * 2], xy[(i - 1) * 2 + 1], xy[i * 2], xy[i * 2 + 1], s.rgb);
        // With two points the closing side is the same segment again, and blending it twice would
        // make it darker.
        if (closed && count > 2)
            drawHairline(ds.raster, xy[(count - 1) * 2], xy[(count - 1) * 2 + 1], xy[0], xy[1], s.rgb);
        return;
    }
    strokeWithCairo(ds, xy, count, closed, s.rgb, s.weight, s.pattern);
}

// Fills what lines and markers have in common; the caller adds the rest. The internal pointer is
// how the scene_dc functions find their way back to this drawing, so a context is of use only
// until its callback returns.
void fillContext(SceneDcContext& dc, DrawState& ds, int width, int height, uint32_t rgb)
{
    dc.windowWidth = width;
    dc.windowHeight = height;
    dc.red = ((rgb >> 16) & 0xFF) / 255.0f;
    dc.green = ((rgb >> 8) & 0xFF) / 255.0f;
    dc.blue = (rgb & 0xFF) / 255.0f;
    dc.internal = &ds;
}

// Solves the affine map that takes three image points onto three pixels and
// sets the inverse as the pattern's matrix; false when degenerate.
bool textureMatrix(const double image[6], const double pixel[6], cairo_matrix_t& out)
{
    // The image triangle (0,0) (10,0) (0,10) on pixels (5,5) (25,5) (5,25) has a determinant of
    // 100 and gives a scale of 2 with an offset of 5. Inverted, that is 0.5 and -2.5, which takes
    // pixel 25 back to column 10. Cairo wants this direction because it looks up the source for
    // every target pixel.
    double e1x = image[2] - image[0], e1y = image[3] - image[1];
    double e2x = image[4] - image[0], e2y = image[5] - image[1];
    double det = e1x * e2y - e2x * e1y;
    // Texture coordinates on one line span no area and have no inverse. Pixels on one line are
    // caught by the inversion below.
    if (std::fabs(det) < 1e-12)
        return false;
    double f1x = pixel[2] - pixel[0], f1y = pixel[3] - pixel[1];
    double f2x = pixel[4] - pixel[0], f2y = pixel[5] - pixel[1];
    // M = [f1 f2] * inverse([e1 e2])
    double i00 = e2y / det, i01 = -e2x / det, i10 = -e1y / det, i11 = e1x / det;
    double m00 = f1x * i00 + f2x * i10, m01 = f1x * i01 + f2x * i11;
    double m10 = f1y * i00 + f2y * i10, m11 = f1y * i01 + f2y * i11;
    cairo_matrix_t a;
    cairo_matrix_init(&a, m00, m10, m01, m11, pixel[0] - (m00 * image[0] + m01 * image[1]),
        pixel[1] - (m10 * image[0] + m11 * image[1]));
    if (cairo_matrix_invert(&a) != CAIRO_STATUS_SUCCESS)
        return false;
    out = a;
    return true;
}

void drawTexturedFace(DrawState& ds, const Layer& layer, const FaceItem& face)
{
    const Ring& ring = layer.rings[face.firstRing];
    ImageData* image = face.texture->image.get();
    cairo_surface_t* surface = image ? image->cairoSurface() : nullptr;
    if (!surface || ring.count < 3)
        return;
    cairo_t* cr = ds.cr;
    bool nearest = lowerCase(face.texture->options).find("interpolation filter=off") != std::string::npos
        || lowerCase(face.texture->options).find("interpolation filter = off") != std::string::npos;
    const float* xy = &layer.facePoints[ring.first * 2];
    const float* uv = &layer.faceUvs[face.firstUv * 2];
    // Splits the outline into a fan around its first point, so 5 points make 3 triangles. Each
    // gets its own affine map, because one map can fit three points exactly but in general not
    // more.
    for (uint32_t k = 1; k + 1 < ring.count; ++k) {
        uint32_t v[3] = { 0, k, k + 1 };
        double pixel[6], img[6];
        for (int i = 0; i < 3; ++i) {
            pixel[i * 2] = xy[v[i] * 2];
            pixel[i * 2 + 1] = xy[v[i] * 2 + 1];
            // v runs up the picture: 0 is its bottom row, 1 its top.
            img[i * 2] = uv[v[i] * 2] * image->width;
            img[i * 2 + 1] = (1.0 - uv[v[i] * 2 + 1]) * image->height;
        }
        cairo_matrix_t m;
        if (!textureMatrix(img, pixel, m))
            continue;
        // A clip can only be narrowed, never widened. Without save and restore around each
        // triangle the second would be cut to its overlap with the first.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, pixel[0], pixel[1]);
        cairo_line_to(cr, pixel[2], pixel[3]);
        cairo_line_to(cr, pixel[4], pixel[5]);
        cairo_close_path(cr);
        cairo_clip(cr);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        // Coordinates beyond the picture repeat its border pixels, and sampling along a triangle's
        // border does not blend in transparency.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        cairo_pattern_destroy(pattern);
        // valueLow lightens the texture by painting white over it within the same clip: 0.3 gives
        // 30 percent white.
        double wash = std::clamp(face.texture->valueLow, 0.0, 1.0);
        if (wash > 0.0) {
            cairo_set_source_rgba(cr, 1, 1, 1, wash);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
}

// Draws the symbol once on a transparent picture that is then copied for every marker of the
// style. The caller owns the surface and must destroy it, as Sprite does not; drawWalked does so
// at its end.
Sprite makeSprite(const MarkerStyle& s)
{
    Sprite sprite;
    // Leaves a margin of 2 pixels around the symbol for its anti-aliased border. A diameter of 7
    // gives a size of 11 with the centre in pixel 5, drawn at 5.5, the middle of that pixel.
    // Drawing with cairo places the symbol the same way.
    sprite.size = s.diameter + 4;
    sprite.centre = sprite.size / 2;
    sprite.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.size, sprite.size);
    cairo_t* cr = cairo_create(sprite.surface);
    setSource(cr, s.rgb);
    drawMarkerSymbol(cr, s.symbol, sprite.centre + 0.5, sprite.centre + 0.5, s.diameter);
    cairo_destroy(cr);
    prepareSprite(sprite);
    return sprite;
}

void drawText(cairo_t* cr, const TextItem& t)
{
    cairo_select_font_face(cr, t.family.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size);
    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(cr, t.text.c_str(), &te);
    cairo_font_extents(cr, &fe);
    double x = t.x, y = t.y;
    // '*' centres the text on its anchor and '>' ends it there; with any other letter it starts
    // there.
    if (t.horizontal == '*')
        x -= te.x_advance / 2.0;
    else if (t.horizontal == '>')
        x -= te.x_advance;
    // Cairo places text by its baseline, so the anchor is moved there: '^' puts the anchor at the
    // top, 'v' at the bottom and '*' in the middle. With an ascent of 15 and a descent of 5, '*'
    // moves the baseline down by 5. Other letters leave it on the anchor.
    if (t.vertical == '^')
        y += fe.ascent;
    else if (t.vertical == '*')
        y += (fe.ascent - fe.descent) / 2.0;
    else if (t.vertical == 'v')
        y -= fe.descent;
    setSource(cr, t.rgb);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, t.text.c_str());
    // Showing text leaves a current point behind, which the next path would otherwise begin with.
    cairo_new_path(cr);
}

void drawTexts(DrawState& ds, const Layer& layer)
{
    if (layer.texts.empty())
        return;
    ds.useCairo();
    for (const TextItem& t : layer.texts) {
        if (!ds.outside(t.x, t.y, t.x, t.y, textReach(t)))
            drawText(ds.cr, t);
    }
}

// The layer's markers as sprites in one pass; false (nothing drawn) when a
// marker style draws through a callback, whose place in the order the
// sprites must keep.
bool drawSpriteMarkers(DrawState& ds, const Layer& layer, const RenderWalker& w, std::vector<Sprite>& sprites)
{
    // Checked for the whole layer before anything is drawn, so that the caller can still draw
    // every marker one by one in order.
    for (const MarkerItem& m : layer.markers)
        if (w.markerStyles[m.style].callback)
            return false;
    thread_local std::vector<SpriteDraw> draws;
    draws.clear();
    draws.reserve(layer.markers.size());
    for (const MarkerItem& m : layer.markers) {
        if (ds.culling && ds.outside(m.x, m.y, m.x, m.y, markerReach(w.markerStyles[m.style])))
            continue;
        Sprite& sprite = sprites[m.style];
        if (!sprite.surface)
            sprite = makeSprite(w.markerStyles[m.style]);
        // Keeps a pointer into sprites, which is sound because drawWalked gives that vector its
        // full size, one entry for each style, and it never grows afterwards.
        draws.push_back({ &sprite, m.x, m.y });
    }
    if (!draws.empty()) {
        ds.usePixels();
        blitSprites(ds.raster, draws);
    }
    return true;
}

// Draws one layer kind by kind, so the order of items in the tree matters only within a kind: text
// lies above markers, and markers above lines.
void drawLayer(DrawState& ds, const Layer& layer, const RenderWalker& w, int width, int height,
    std::vector<Sprite>& sprites)
{
    cairo_t* cr = ds.cr;
    // Faces, farthest first.
    std::vector<uint32_t> order(layer.faces.size());
    std::iota(order.begin(), order.end(), 0u);
    // A stable sort keeps faces of equal depth in tree order. Flat maps depend on it: there all
    // areas lie at one depth and later ones must cover earlier ones.
    std::stable_sort(order.begin(), order.end(),
        [&](uint32_t a, uint32_t b) { return layer.faces[a].depth > layer.faces[b].depth; });
    if (!order.empty()) {
        ds.useCairo();
        cairo_save(cr);
        // Neighbouring faces of a surface must meet without a seam.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Holes stay open whichever way round their points run.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (uint32_t i : order) {
            const FaceItem& f = layer.faces[i];
            if (ds.culling) {
                // The outer ring holds the holes.
                const Ring& ring = layer.rings[f.firstRing];
                const Bounds b = boundsOf(&layer.facePoints[ring.first * 2], ring.count);
                if (ds.outside(b.x0, b.y0, b.x1, b.y1, 2.0))
                    continue;
            }
            if (f.texture) {
                drawTexturedFace(ds, layer, f);
                continue;
            }
            cairo_new_path(cr);
            for (uint32_t r = 0; r < f.ringCount; ++r) {
                const Ring& ring = layer.rings[f.firstRing + r];
                const float* xy = &layer.facePoints[ring.first * 2];
                cairo_move_to(cr, xy[0], xy[1]);
                for (uint32_t k = 1; k < ring.count; ++k)
                    cairo_line_to(cr, xy[k * 2], xy[k * 2 + 1]);
                cairo_close_path(cr);
            }
            setSource(cr, f.rgb);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // Lines and edges.
    for (const StrokeItem& s : layer.strokes) {
        const StrokeStyle& style = w.strokeStyles[s.style];
        const double* xy = &layer.strokePoints[s.first * 2];
        if (ds.culling) {
            const Bounds b = boundsOf(xy, s.count);
            if (ds.outside(b.x0, b.y0, b.x1, b.y1, strokeReach(style)))
                continue;
        }
        if (style.callback) {
            // The callback has no flag for a closed line, so the first point is repeated at the
            // end.
            std::vector<SceneDcPoint> points(s.count + (s.closed ? 1 : 0));
            for (uint32_t i = 0; i < s.count; ++i)
                points[i] = { static_cast<float>(xy[i * 2]), static_cast<float>(xy[i * 2 + 1]), 0.0f };
            if (s.closed)
                points[s.count] = points[0];
            SceneDcContext dc;
            fillContext(dc, ds, width, height, style.rgb);
            dc.lineWeight = style.weight;
            // Set only while the callback runs: scene_dc_draw_polyline takes the line pattern from
            // it, which the context does not carry.
            ds.stroke = &style;
            style.callback(&dc, static_cast<int>(points.size()), points.data());
            ds.stroke = nullptr;
            continue;
        }
        drawStroke(ds, xy, s.count, s.closed, style);
    }
    // Images, pixel for pixel, centred on their positions.
    for (const ImageItem& im : layer.images) {
        if (ds.outside(im.x, im.y, im.x, im.y, std::max(im.image->width, im.image->height) / 2.0 + 2.0))
            continue;
        cairo_surface_t* surface = im.image->cairoSurface();
        if (!surface)
            continue;
        ds.useCairo();
        // Rounded down to whole pixels so that the image is copied without resampling. An image 32
        // wide at x = 100.3 starts at column 84.
        double left = std::floor(im.x - im.image->width / 2.0),
               top = std::floor(im.y - im.image->height / 2.0);
        cairo_set_source_surface(cr, surface, left, top);
        cairo_rectangle(cr, left, top, im.image->width, im.image->height);
        cairo_fill(cr);
    }
    // Markers: when every one of the layer is a sprite, all at once, band
    // by band; else one by one.
    if (ds.fast && drawSpriteMarkers(ds, layer, w, sprites)) {
        drawTexts(ds, layer);
        return;
    }
    for (const MarkerItem& m : layer.markers) {
        const MarkerStyle& style = w.markerStyles[m.style];
        if (ds.outside(m.x, m.y, m.x, m.y, markerReach(style)))
            continue;
        if (style.callback) {
            SceneDcContext dc;
            fillContext(dc, ds, width, height, style.rgb);
            dc.markerSize = style.markerSize;
            dc.devicePixelFactor = style.pixelFactor;
            dc.markerPixelSize = style.diameter;
            dc.markerDrawnSize = static_cast<int>(style.markerSize + 0.5f);
            SceneDcPoint p { static_cast<float>(m.x), static_cast<float>(m.y), 0.0f };
            ds.marker = &style;
            style.callback(&dc, &p);
            ds.marker = nullptr;
            continue;
        }
        // Reached when another marker style of the layer has a callback. Each marker is drawn in
        // its turn, so sprites and callbacks overlap in tree order.
        if (ds.fast) {
            Sprite& sprite = sprites[m.style];
            if (!sprite.surface)
                sprite = makeSprite(style);
            ds.usePixels();
            blitSprite(ds.raster, sprite, m.x, m.y);
        } else {
            ds.useCairo();
            setSource(cr, style.rgb);
            drawMarkerSymbol(cr, style.symbol, std::floor(m.x) + 0.5, std::floor(m.y) + 0.5, style.diameter);
        }
    }
    drawTexts(ds, layer);
}

} // namespace

namespace {

// A window's tree walked and ready to draw.
struct WalkedWindow {
    // Holds the layers and style tables that the drawing reads; it must live until drawWalked
    // returns.
    RenderWalker walker;
    uint32_t background = 0;

    WalkedWindow(int width, int height, bool fingerprints)
        : walker(width, height, fingerprints)
    {
    }
};

// Walks the window segment's tree; false for a key that is not a segment or
// a bad size.
bool walkWindow(SceneKey window, int width, int height, bool fingerprints, std::unique_ptr<WalkedWindow>& out)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(window);
    if (slot < 0 || width <= 0 || height <= 0)
        return false;
    SegmentData& s = d.segment(slot);
    // The window segment remembers the size it was last drawn at, and a pending redraw counts as
    // done from here on.
    s.windowWidth = width;
    s.windowHeight = height;
    s.redrawPending = false;
    std::vector<int32_t> chain = d.ownerChain(slot);
    NetState windowState = stateOf(d, chain);
    // The walk applies the window segment's own attributes itself, so it starts from the state of
    // the owners above it. The background needs the window's attributes included and comes from
    // the full chain.
    chain.pop_back();
    NetState above = stateOf(d, chain);
    out = std::make_unique<WalkedWindow>(width, height, fingerprints);
    out->walker.walk(slot, above);
    float background[3];
    resolveColor(windowState, kColorWindows, background);
    out->background = packRgb(background);
    return true;
}

struct PixelRect {
    int left, top, right, bottom; // right and bottom exclusive

    // Also true for the inverted rectangles that within() returns for one wholly outside the
    // window.
    bool empty() const { return right <= left || bottom <= top; }
    PixelRect moved(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    PixelRect within(int width, int height) const
    {
        return { std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height) };
    }
};

// Draws the walked window whole; or, given rectangles, draws each on the
// scratch surface and copies it from there to the target: only the pixels
// of the rectangles change there, and they are the pixels a whole drawing
// gives. Cairo's anti-aliasing of a path depends on the clip and the
// surface's edges, so what cairo draws is drawn whole, unclipped, on a
// surface of the window's size; the pixels the kit writes itself are
// clipped to the rectangle.
void drawWalked(cairo_t* cr, WalkedWindow& w, int width, int height, const std::vector<PixelRect>& rects,
    cairo_surface_t* target = nullptr)
{
    DrawState ds;
    ds.cr = cr;
    RasterTarget whole;
    // Asked once, before any rectangle is drawn, while the context is still as the caller gave it.
    const bool fast = RasterTarget::of(cr, width, height, whole);
    std::vector<Sprite> sprites(w.walker.markerStyles.size());
    const std::vector<PixelRect> all { { 0, 0, width, height } };
    for (const PixelRect& rect : rects.empty() ? all : rects) {
        cairo_save(cr);
        // Only the rectangle is cleared, with no clip set. What cairo draws beyond it on the
        // scratch surface is never copied, and each rectangle starts from plain background, so
        // overlapping ones do not blend an item twice.
        cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        setSource(cr, w.background);
        cairo_fill(cr);
        ds.fast = fast;
        ds.raster = whole;
        ds.raster.clipLeft = rect.left;
        ds.raster.clipTop = rect.top;
        ds.raster.clipRight = rect.right;
        ds.raster.clipBottom = rect.bottom;
        ds.direct = false;
        ds.culling = !rects.empty();
        ds.cullLeft = rect.left;
        ds.cullTop = rect.top;
        ds.cullRight = rect.right;
        ds.cullBottom = rect.bottom;
        for (const Layer& layer : w.walker.layers)
            drawLayer(ds, layer, w.walker, width, height, sprites);
        // Reports the last pixels written directly, before the context is used again or the
        // surface is read.
        ds.useCairo();
        cairo_restore(cr);
        if (target != nullptr) {
            cairo_surface_t* scratch = cairo_get_target(cr);
            cairo_surface_flush(scratch);
            cairo_surface_flush(target);
            const unsigned char* from = cairo_image_surface_get_data(scratch);
            unsigned char* to = cairo_image_surface_get_data(target);
            const int fromStride = cairo_image_surface_get_stride(scratch);
            const int toStride = cairo_image_surface_get_stride(target);
            // Both surfaces have 4 bytes to a pixel and the window's size. The rectangles must lie
            // inside the window, as nothing is clipped here; scene_render_retained cuts them
            // first.
            for (int y = rect.top; y < rect.bottom; ++y)
                std::memcpy(to + static_cast<ptrdiff_t>(y) * toStride + rect.left * 4,
                    from + static_cast<ptrdiff_t>(y) * fromStride + rect.left * 4,
                    static_cast<size_t>(rect.right - rect.left) * 4);
            cairo_surface_mark_dirty(target);
        }
    }
    // Destroyed only here, so that all layers and rectangles share the sprites.
    for (Sprite& sprite : sprites) {
        if (sprite.surface)
            cairo_surface_destroy(sprite.surface);
    }
}

// What a retained picture was drawn from, kept on its surface.
struct RetainedLayer {
    int32_t cameraSlot;
    bool rightHanded;
    bool perspective;
    Matrix worldToPixels;
    uint64_t fingerprint;
};

// Describes the picture now on a surface. It is stored as that surface's user data and goes when
// the surface goes or a new picture replaces it.
struct RetainedPicture {
    SceneKey window = kSceneNoKey;
    int width = 0, height = 0;
    uint64_t styles = 0;
    std::vector<RetainedLayer> layers;
    // Where the parts drawn again are drawn first; made at the first pan.
    cairo_surface_t* scratch = nullptr;

    RetainedPicture() = default;
    // It owns the scratch surface, so a copy would destroy that surface twice.
    RetainedPicture(const RetainedPicture&) = delete;
    RetainedPicture& operator=(const RetainedPicture&) = delete;
    ~RetainedPicture()
    {
        if (scratch != nullptr)
            cairo_surface_destroy(scratch);
    }
};

// Cairo tells user data apart by the address of the key, not by its contents, so this one object
// must be used for both setting and getting.
const cairo_user_data_key_t kRetainedKey {};

// The styles and the window colour of a walk, which every layer's
// fingerprint refers to.
uint64_t stylesFingerprint(const WalkedWindow& w)
{
    // Items refer to styles by index, so equal layer fingerprints mean equal pictures only if the
    // tables agree too, entry by entry and in the same order.
    uint64_t h = 0;
    mix(h, w.background);
    for (const MarkerStyle& m : w.walker.markerStyles) {
        mixString(h, m.symbol);
        mix(h, static_cast<uint64_t>(m.diameter));
        mix(h, m.rgb);
        mix(h, reinterpret_cast<uintptr_t>(m.callback));
        mixDouble(h, m.markerSize);
        mixDouble(h, m.pixelFactor);
    }
    for (const StrokeStyle& s : w.walker.strokeStyles) {
        mix(h, s.rgb);
        mixDouble(h, s.weight);
        mixString(h, s.pattern);
        mix(h, reinterpret_cast<uintptr_t>(s.callback));
    }
    return h;
}

std::unique_ptr<RetainedPicture> describe(SceneKey window, int width, int height, const WalkedWindow& w)
{
    auto picture = std::make_unique<RetainedPicture>();
    picture->window = window;
    picture->width = width;
    picture->height = height;
    picture->styles = stylesFingerprint(w);
    for (const Layer& layer : w.walker.layers)
        picture->layers.push_back({ layer.cameraSlot, layer.rightHanded, layer.projector.perspective,
            layer.worldToPixels, layer.fingerprint });
    return picture;
}

// Whether the new picture is the old one with some layers moved by the
// same whole pixels (dx, dy) and the others where they were; fixed[i] tells
// which layers stayed.
bool movedByWholePixels(
    const RetainedPicture& before, const RetainedPicture& now, int& dx, int& dy, std::vector<bool>& fixed)
{
    if (before.window != now.window || before.width != now.width || before.height != now.height
        || before.styles != now.styles || before.layers.size() != now.layers.size())
        return false;
    bool moved = false;
    fixed.assign(now.layers.size(), false);
    for (size_t i = 0; i < now.layers.size(); ++i) {
        const RetainedLayer& a = before.layers[i];
        const RetainedLayer& b = now.layers[i];
        if (a.cameraSlot != b.cameraSlot || a.rightHanded != b.rightHanded || a.fingerprint != b.fingerprint)
            return false;
        // Compared bit by bit: the layer did not move at all, like a legend or a scale bar over a
        // map that is being panned.
        if (std::memcmp(a.worldToPixels.m, b.worldToPixels.m, sizeof a.worldToPixels.m) == 0) {
            fixed[i] = true;
            continue;
        }
        // Under perspective a moved camera shifts near points farther than distant ones, so no
        // single offset fits the picture.
        if (a.perspective || b.perspective)
            return false;
        // Everything but the window translation the same (to rounding).
        for (int k = 0; k < 16; ++k) {
            if (k == 12 || k == 13)
                continue;
            const double x = a.worldToPixels.m[k], y = b.worldToPixels.m[k];
            // Zoom, rotation and depth must be unchanged. The tolerance grows with the size of the
            // value and only absorbs rounding.
            if (std::fabs(x - y) > 1e-12 * std::max(1.0, std::max(std::fabs(x), std::fabs(y))))
                return false;
        }
        const double tx = b.worldToPixels.m[12] - a.worldToPixels.m[12];
        const double ty = b.worldToPixels.m[13] - a.worldToPixels.m[13];
        const double rx = std::round(tx), ry = std::round(ty);
        // Whole pixels to within a millionth: a move of 12.0000000001 counts as 12, while one of
        // 12.4 cannot be had by copying pixels. A move by the window's full width or height leaves
        // nothing to reuse.
        if (std::fabs(tx - rx) > 1e-6 || std::fabs(ty - ry) > 1e-6 || std::fabs(rx) >= now.width
            || std::fabs(ry) >= now.height)
            return false;
        if (moved && (static_cast<int>(rx) != dx || static_cast<int>(ry) != dy))
            return false;
        dx = static_cast<int>(rx);
        dy = static_cast<int>(ry);
        moved = true;
    }
    // False too when nothing moved, or when the moves round to zero; the caller then draws
    // everything.
    return moved && (dx != 0 || dy != 0);
}

PixelRect rectAround(double x0, double y0, double x1, double y1, double margin)
{
    // A position that is no number draws nowhere.
    if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
        return { 0, 0, 0, 0 };
    // Converting a double beyond the range of int is undefined, so far positions are clamped
    // first. They still lie well outside any window.
    auto toInt = [](double v) { return static_cast<int>(std::clamp(v, -1.0e7, 1.0e7)); };
    // Rounded outwards, with 1 added because right and bottom are exclusive. From 10.4 to 20.2
    // with a margin of 2, the columns run from 8 up to but not including 24.
    return { toInt(std::floor(x0 - margin)), toInt(std::floor(y0 - margin)), toInt(std::ceil(x1 + margin)) + 1,
        toInt(std::ceil(y1 + margin)) + 1 };
}

// Whether the kit writes a stroke's pixels itself (a hairline).
bool drawnAsHairline(const StrokeStyle& s)
{
    // Must agree with the choice in drawStroke. A stroke wrongly counted as a hairline would be
    // moved as pixels although cairo drew it, and would differ from a whole drawing.
    return s.callback == nullptr && s.weight <= 1.0f && dashesOf(s.pattern).empty();
}

// The pixels each of a layer's items can reach, generously; with onlyCairo,
// those of the items cairo draws. A layer that stays where it was on the
// window is drawn again there and where its old pixels moved to. Cairo's
// anti-aliasing of a moved path is not the same pixels moved (its rounding
// depends on where on the window the path lies): what cairo draws in a
// layer that moved is drawn again.
void itemReaches(const Layer& layer, const RenderWalker& w, bool onlyCairo, std::vector<PixelRect>& out)
{
    for (const MarkerItem& m : layer.markers) {
        if (!onlyCairo || w.markerStyles[m.style].callback != nullptr)
            out.push_back(rectAround(m.x, m.y, m.x, m.y, markerReach(w.markerStyles[m.style])));
    }
    for (const StrokeItem& s : layer.strokes) {
        if (onlyCairo && drawnAsHairline(w.strokeStyles[s.style]))
            continue;
        const Bounds b = boundsOf(&layer.strokePoints[s.first * 2], s.count);
        out.push_back(rectAround(b.x0, b.y0, b.x1, b.y1, strokeReach(w.strokeStyles[s.style])));
    }
    // Added for either kind of layer, since cairo fills every face.
    for (const Ring& ring : layer.rings) {
        const Bounds b = boundsOf(&layer.facePoints[ring.first * 2], ring.count);
        out.push_back(rectAround(b.x0, b.y0, b.x1, b.y1, 2.0));
    }
    for (const TextItem& t : layer.texts)
        // No glyph is wider than its size (an em), nor reaches farther than
        // twice its size above or below the line.
        out.push_back(rectAround(t.x - t.size * (static_cast<double>(t.text.size()) + 1.0), t.y - t.size * 2.0,
            t.x + t.size * (static_cast<double>(t.text.size()) + 1.0), t.y + t.size * 2.0, 2.0));
    for (const ImageItem& im : layer.images)
        out.push_back(rectAround(im.x, im.y, im.x, im.y, std::max(im.image->width, im.image->height) / 2.0 + 2.0));
}

long areaOf(const PixelRect& r)
{
    return static_cast<long>(r.right - r.left) * (r.bottom - r.top);
}

// Joins rectangles where one drawing of both costs about what two would:
// few are drawn, and few pixels twice.
void joinRects(std::vector<PixelRect>& rects)
{
    // The extra pixels a join may cost, a square of 64 by 64. Two 10 by 10 rectangles 100 columns
    // apart span 110 by 10 = 1100, below 200 + 4096, and are joined. Two of 100 by 100 that span
    // 500 by 100 = 50000 exceed 24096 and stay apart.
    constexpr long kSlack = 4096;
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i) {
            for (size_t k = i + 1; k < rects.size(); ++k) {
                PixelRect& a = rects[i];
                const PixelRect& b = rects[k];
                const PixelRect both { std::min(a.left, b.left), std::min(a.top, b.top),
                    std::max(a.right, b.right), std::max(a.bottom, b.bottom) };
                if (areaOf(both) > areaOf(a) + areaOf(b) + kSlack)
                    continue;
                // The search starts over after each join, because the larger rectangle may now be
                // worth joining with one already passed over. Each join removes a rectangle, so
                // this ends; the cost grows quickly with their number, which is why the caller
                // limits it.
                a = both;
                rects.erase(rects.begin() + static_cast<ptrdiff_t>(k));
                joined = true;
                break;
            }
        }
    }
}

// Moves the image's pixels by (dx, dy); what comes into view keeps its old
// pixels until drawn.
void shiftPixels(cairo_surface_t* surface, int width, int height, int dx, int dy)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // For a width of 800 and dx = 30, the 770 columns from 0 on move to column 30; for dx = -30
    // those from 30 on move to column 0. The move must be smaller than the width, which
    // movedByWholePixels makes sure of.
    const int columns = width - std::abs(dx);
    const int from = std::max(-dx, 0), to = std::max(dx, 0);
    auto moveRow = [&](int y) {
        const int source = y - dy;
        if (source < 0 || source >= height)
            return;
        // Source and destination are the same row when dy is 0 and overlap, which memcpy does not
        // allow.
        std::memmove(data + static_cast<ptrdiff_t>(y) * stride + to * 4,
            data + static_cast<ptrdiff_t>(source) * stride + from * 4, static_cast<size_t>(columns) * 4);
    };
    // Rows are taken in the order that reads each one before it is overwritten: from the bottom
    // when moving down, from the top when moving up.
    if (dy > 0) {
        for (int y = height - 1; y >= 0; --y)
            moveRow(y);
    } else {
        for (int y = 0; y < height; ++y)
            moveRow(y);
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

bool scene_render(SceneKey window, cairo_t* cr, int width, int height)
{
    std::unique_ptr<WalkedWindow> walked;
    if (!cr || !walkWindow(window, width, height, false, walked))
        return false;
    // The caller's context comes back with its state as it was, whatever the drawing set.
    cairo_save(cr);
    drawWalked(cr, *walked, width, height, {});
    cairo_restore(cr);
    return true;
}

bool scene_render_retained(SceneKey window, cairo_surface_t* surface, int width, int height, bool* moved)
{
    if (moved != nullptr)
        *moved = false;
    // The picture is moved and copied as raw pixels, so the surface must be an image of exactly
    // the window's size.
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height)
        return false;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    std::unique_ptr<WalkedWindow> walked;
    if (!walkWindow(window, width, height, true, walked))
        return false;
    std::unique_ptr<RetainedPicture> now = describe(window, width, height, *walked);
    // Null when nothing was drawn on this surface through here before. It belongs to the surface
    // and is deleted when the new description is set at the end, so it must not be used after
    // that.
    auto* before = static_cast<RetainedPicture*>(cairo_surface_get_user_data(surface, &kRetainedKey));
    // What has to be drawn: everything, or, when the picture only moved,
    // the strips that came into view and what stayed in place.
    std::vector<PixelRect> rects;
    int dx = 0, dy = 0;
    std::vector<bool> fixed;
    bool shift = before != nullptr && movedByWholePixels(*before, *now, dx, dy, fixed);
    if (shift) {
        // The strips that came into view. The kit's own pixels (hairlines,
        // marker sprites) do not depend on where the window's edge cut them;
        // what cairo draws is drawn again below wherever it lies.
        if (dx > 0)
            rects.push_back({ 0, 0, dx, height });
        else if (dx < 0)
            rects.push_back({ width + dx, 0, width, height });
        if (dy > 0)
            rects.push_back({ 0, 0, width, dy });
        else if (dy < 0)
            rects.push_back({ 0, height + dy, width, height });
        std::vector<PixelRect> stayed, drawnByCairo;
        // Layers that stayed list all their items; layers that moved list only what cairo draws.
        // Their hairlines and sprites are already right after the move.
        for (size_t i = 0; i < fixed.size(); ++i)
            itemReaches(walked->walker.layers[i], walked->walker, !fixed[i], fixed[i] ? stayed : drawnByCairo);
        // Moving the surface drags along the pixels of layers that should stay. Both places need
        // drawing: where the item belongs, and where its old pixels end up. With dx = 30, a legend
        // at columns 10 to 50 is drawn again there and at 40 to 80.
        for (const PixelRect& r : stayed) {
            rects.push_back(r);
            rects.push_back(r.moved(dx, dy));
        }
        rects.insert(rects.end(), drawnByCairo.begin(), drawnByCairo.end());
        std::vector<PixelRect> inside;
        for (const PixelRect& r : rects) {
            const PixelRect c = r.within(width, height);
            if (!c.empty())
                inside.push_back(c);
        }
        rects.swap(inside);
        // Many items to draw again (a whole drawing in window coordinates,
        // a map of patterned lines) are cheaper drawn with everything: each
        // part drawn looks at every item.
        if (rects.size() <= 128)
            joinRects(rects);
        // One rectangle of the whole window cannot pass the area test below, as 4 times its area
        // is never less than 3 times, so this amounts to a whole drawing.
        if (rects.size() > 32)
            rects.assign(1, { 0, 0, width, height });
        long area = 0;
        for (const PixelRect& r : rects)
            area += areaOf(r);
        // Drawing most of the window in parts costs more than drawing it once.
        shift = !rects.empty() && area * 4 < static_cast<long>(width) * height * 3;
    }
    // The scratch surface goes from picture to picture while the size stays.
    if (before != nullptr && before->width == width && before->height == height)
        std::swap(now->scratch, before->scratch);
    if (shift) {
        if (now->scratch == nullptr)
            now->scratch = cairo_image_surface_create(format, width, height);
        // Cairo returns a surface in an error state rather than null when it cannot make one. It
        // is given up, and the window is drawn whole instead.
        shift = cairo_surface_status(now->scratch) == CAIRO_STATUS_SUCCESS;
        if (!shift) {
            cairo_surface_destroy(now->scratch);
            now->scratch = nullptr;
        }
    }
    if (shift) {
        // The move comes first: drawWalked then copies the redrawn parts over it, including the
        // strips that still hold old pixels.
        shiftPixels(surface, width, height, dx, dy);
        cairo_t* cr = cairo_create(now->scratch);
        drawWalked(cr, *walked, width, height, rects, surface);
        cairo_destroy(cr);
    } else {
        cairo_t* cr = cairo_create(surface);
        drawWalked(cr, *walked, width, height, {});
        cairo_destroy(cr);
    }
    cairo_surface_flush(surface);
    // Ownership passes to the surface. Cairo runs the deleter on the previous description now, and
    // on this one when it is replaced or the surface is destroyed.
    cairo_surface_set_user_data(
        surface, &kRetainedKey, now.release(), [](void* p) { delete static_cast<RetainedPicture*>(p); });
    // Tells the caller whether old pixels were reused; false means that the whole window was
    // drawn.
    if (moved != nullptr)
        *moved = shift;
    return true;
}

void scene_control_update(SceneKey segment, const char* options)
{
    Database& d = db();
    int32_t slot = d.segmentSlotOf(segment);
    if (slot < 0 || !options)
        return;
    // While the flag is set further updates add nothing, so ten updates in a row queue the key
    // once. The flag is cleared when the window is walked or the queue is taken.
    if (!d.segment(slot).redrawPending) {
        d.segment(slot).redrawPending = true;
        d.pendingRedraws.push_back(d.keyOf(slot));
    }
}

void scene_control_update_by_name(const char* segment, const char* options)
{
    if (!segment)
        return;
    Database& d = db();
    int32_t slot = d.resolve(segment, false);
    if (slot >= 0)
        scene_control_update(d.keyOf(slot), options);
}

void scene_update_display()
{
    Database& d = db();
    if (d.displayHandler) {
        // Calls a copy, so that a handler which sets another display handler does not destroy the
        // function that is running.
        std::function<void()> handler = d.displayHandler;
        handler();
    }
}

void scene_set_display_handler(std::function<void()> handler)
{
    db().displayHandler = std::move(handler);
}

std::vector<SceneKey> scene_take_pending_redraws()
{
    Database& d = db();
    std::vector<SceneKey> out;
    for (SceneKey key : d.pendingRedraws) {
        // The queue holds keys, not slots, so a segment deleted since its update is noticed here
        // and left out.
        int32_t slot = d.segmentSlotOf(key);
        if (slot < 0)
            continue;
        d.segment(slot).redrawPending = false;
        out.push_back(key);
    }
    d.pendingRedraws.clear();
    return out;
}

// One name holds a polyline and a marker callback side by side; defining one leaves the other as
// it is. The name is looked up when a tree is walked, so a change shows from the next walk on.
void scene_define_callback_name(const char* name, SceneDcPolylineCallback callback)
{
    if (name && callback)
        db().callbacks[trimmed(name)].polyline = callback;
}

void scene_define_callback_name(const char* name, SceneDcMarkerCallback callback)
{
    if (name && callback)
        db().callbacks[trimmed(name)].marker = callback;
}

void scene_undefine_callback_name(const char* name)
{
    // Removes both callbacks of the name. Items that still refer to it are then drawn in the
    // standard way.
    if (name)
        db().callbacks.erase(trimmed(name));
}

void scene_dc_draw_polyline(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    if (!dc || !dc->internal || count < 2 || !points)
        return;
    DrawState& ds = *static_cast<DrawState*>(dc->internal);
    // Widened to doubles because drawStroke takes the layers' own point format.
    std::vector<double> xy(static_cast<size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        xy[static_cast<size_t>(i) * 2] = points[i].x;
        xy[static_cast<size_t>(i) * 2 + 1] = points[i].y;
    }
    // Colour and weight come from the context, so a callback can change them before it draws. The
    // style's callback stays null and drawStroke would not call one, so a callback that draws its
    // own line does not start itself again.
    float rgb[3] = { dc->red, dc->green, dc->blue };
    StrokeStyle s;
    s.rgb = packRgb(rgb);
    s.weight = dc->lineWeight;
    // Null within a marker's callback, where lines are then drawn solid.
    if (ds.stroke)
        s.pattern = ds.stroke->pattern;
    drawStroke(ds, xy.data(), static_cast<uint32_t>(count), false, s);
}

void scene_dc_draw_marker(SceneDcContext* dc, const SceneDcPoint* point)
{
    if (!dc || !dc->internal || !point)
        return;
    DrawState& ds = *static_cast<DrawState*>(dc->internal);
    ds.useCairo();
    float rgb[3] = { dc->red, dc->green, dc->blue };
    setSource(ds.cr, packRgb(rgb));
    // A polyline callback may draw markers as well; no marker style is current then, and the
    // default symbol is used.
    const std::string& symbol = ds.marker ? ds.marker->symbol : defaultMarkerSymbol();
    drawMarkerSymbol(ds.cr, symbol, std::floor(point->x) + 0.5, std::floor(point->y) + 0.5,
        std::max(1, dc->markerPixelSize), dc->markerFlag == 0.0f);
}

void scene_dc_fill_polygon(SceneDcContext* dc, int count, const SceneDcPoint* points)
{
    if (!dc || !dc->internal || count < 3 || !points)
        return;
    DrawState& ds = *static_cast<DrawState*>(dc->internal);
    // The callback may just have drawn hairlines, whose pixels cairo has to hear about before it
    // fills over them.
    ds.useCairo();
    cairo_t* cr = ds.cr;
    cairo_set_source_rgb(cr, dc->red, dc->green, dc->blue);
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
}
