/*
 * Walks a segment and its subtree in the scene database and renders them as nested, parenthesised
 * text. scene_metafile_text resolves the segment and drives a Writer, which gathers the text in a
 * string stream; scene_write_metafile adds the checks on options and file and stores the result.
 * While writing, the Writer notes which segments are done and which referenced ones are still
 * owed, so followReferences must run after the main tree. All reads go through the shared database
 * of db(), which must not change during the walk.
 */
#include "platform/scene/SceneMetafile.h"

#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "platform/base/TextCodec.h"
#include "platform/scene/SceneDatabase.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

using namespace scene_detail;

namespace {

struct Options {
    bool write = false, overwrite = false, follow = false, colorNames = false, state = false;
};

// Null counts as an empty list, and names not listed here are ignored. When an option is repeated
// the last one counts, because each match overwrites the flag.
Options parse(const char* text)
{
    Options o;
    for (const Option& option : parseOptions(text ? text : "")) {
        bool on = !option.negated && isOnValue(option.value);
        if (option.name == "write")
            o.write = on;
        else if (option.name == "overwrite")
            o.overwrite = on;
        else if (option.name == "follow cross-references")
            o.follow = on;
        else if (option.name == "use color names")
            o.colorNames = on;
        else if (option.name == "save state")
            o.state = on;
    }
    return o;
}

// Converts to UTF-8 first and escapes afterwards. Working byte by byte cannot split a character,
// since the bytes of a multi-byte UTF-8 sequence are never equal to a quote or backslash. The text
// a"b becomes "a\"b".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : Cp1252ToUtf8(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Nine significant digits are enough to tell any two floats apart, so 0.1f appears as 0.100000001;
// a double is rounded to the same nine digits. The longest result fits well within 32 characters.
std::string number(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// Position i names bit i of the visibility and selectability masks, so the order here must follow
// the bits.
const char* const kCategoryNames[]
    = { "faces", "edges", "lines", "markers", "text", "images", "lights", "windows" };
// Indexed by colour slot in attributes(), so it needs a name for each of the kColorSlots slots, in
// slot order.
const char* const kColorSlotNames[] = { "faces", "edges", "lines", "markers", "text", "windows" };

// Lists just the categories whose bit is in set, each with its state from on. With set = 5 and on
// = 4 the result is "faces=off,lines=on"; edges is left out because the segment does not decide
// it.
std::string categories(uint16_t set, uint16_t on)
{
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (!(set & (1u << i)))
            continue;
        if (!out.empty())
            out += ',';
        out += std::string(kCategoryNames[i]) + ((on & (1u << i)) ? "=on" : "=off");
    }
    return out;
}

// A name is used only on an exact match of all three components, so (1, 0, 0) may become "red"
// while (0.99, 0, 0) stays in numbers.
std::string colorValue(const ColorSetting& c, bool names)
{
    if (names) {
        static const struct {
            const char* name;
            float r, g, b;
        } known[] = { { "black", 0, 0, 0 }, { "white", 1, 1, 1 }, { "red", 1, 0, 0 }, { "green", 0, 1, 0 },
            { "blue", 0, 0, 1 }, { "yellow", 1, 1, 0 }, { "cyan", 0, 1, 1 }, { "magenta", 1, 0, 1 } };
        for (const auto& k : known) {
            if (c.rgb[0] == k.r && c.rgb[1] == k.g && c.rgb[2] == k.b)
                return k.name;
        }
    }
    return "(r=" + number(c.rgb[0]) + " g=" + number(c.rgb[1]) + " b=" + number(c.rgb[2]) + ")";
}

class Writer {
public:
    Writer(const Options& o)
        : options_(o)
    {
    }

    // Writes one segment and, by recursion, its children, each level indented by two more spaces.
    // A top segment carries its full path because nothing around it tells where it belongs; a
    // nested one needs only its own name.
    void segment(int32_t slot, int depth, bool top)
    {
        const Database& d = db();
        const SegmentData& s = d.segment(slot);
        // Marked before its contents are written, so a reference back to this segment from itself
        // or from below does not queue it again.
        written_.insert(slot);
        std::string pad(static_cast<size_t>(depth) * 2, ' ');
        std::string name = top ? d.pathOf(slot) : (s.name.empty() ? "" : s.name);
        out_ << pad << "(segment " << quoted(name) << "\n";
        if (s.attributes)
            attributes(*s.attributes, pad + "  ");
        for (int32_t st = s.firstStyle; st != -1; st = d.node(st).next)
            reference("style", d.node(st).data.target, pad + "  ");
        for (int32_t inc = s.firstInclude; inc != -1; inc = d.node(inc).next)
            reference("include", d.node(inc).data.target, pad + "  ");
        for (int32_t g = s.firstGeometry; g != -1; g = d.node(g).next)
            geometry(g, pad + "  ");
        for (int32_t c = s.firstChild; c != -1; c = d.node(c).next)
            segment(c, depth + 1, false);
        out_ << pad << ")\n";
    }

    // Writing a queued segment can queue more, hence the loop on the set instead of a single pass
    // over it. It ends because reference() queues only slots not yet in written_, which never
    // shrinks.
    void followReferences()
    {
        const Database& d = db();
        // Referenced segments not written yet, until none are left.
        while (!pending_.empty()) {
            int32_t slot = *pending_.begin();
            pending_.erase(pending_.begin());
            // A queued segment may have been written since, alone or nested in a larger tree.
            // Climbing the owners finds this: if "/a" was written, a pending "/a/b" already stands
            // inside it and is skipped.
            bool inside = false;
            for (int32_t s = slot; s >= 0 && !inside; s = d.node(s).owner)
                inside = written_.count(s) > 0;
            if (!inside)
                segment(slot, 0, true);
        }
    }

    void state()
    {
        const Database& d = db();
        for (const auto& alias : d.aliases)
            out_ << "(alias " << quoted(alias.first) << " " << quoted(alias.second) << ")\n";
        // Only a texture's name and options are written, not its picture.
        for (const auto& texture : d.textures)
            out_ << "(texture " << quoted(texture.first) << " " << quoted(texture.second.options) << ")\n";
    }

    std::ostringstream& out() { return out_; }

private:
    void line(const std::string& pad, const std::string& text) { out_ << pad << "(" << text << ")\n"; }

    // Writes the target's path whether or not references are followed. A target key that no longer
    // leads to a segment gives no line at all.
    void reference(const char* kind, SceneKey target, const std::string& pad)
    {
        const Database& d = db();
        int32_t slot = d.segmentSlotOf(target);
        if (slot < 0)
            return;
        line(pad, std::string(kind) + " " + quoted(d.pathOf(slot)));
        if (options_.follow && !written_.count(slot))
            pending_.insert(slot);
    }

    // Writes only what the segment sets itself; values it would inherit from its owners or styles
    // do not appear.
    void attributes(const SegmentAttributes& a, const std::string& pad)
    {
        if (a.visibilitySet)
            line(pad, "visibility " + quoted(categories(a.visibilitySet, a.visibilityOn)));
        if (a.selectabilitySet)
            line(pad, "selectability " + quoted(categories(a.selectabilitySet, a.selectabilityOn)));
        for (int i = 0; i < kColorSlots; ++i) {
            const ColorSetting& c = a.colors[i];
            std::string kind = kColorSlotNames[i];
            // An index is kept as an index instead of being looked up, since the colour depends on
            // the map in force where the segment is used. An unset slot matches no branch and
            // writes nothing.
            if (c.mode == ColorSetting::Index)
                line(pad, "color_by_index " + quoted(kind) + " " + number(c.index));
            else if (c.mode == ColorSetting::Rgb)
                line(pad, "color " + quoted(kind + "=" + colorValue(c, options_.colorNames)));
            else if (c.mode == ColorSetting::Named)
                line(pad, "color " + quoted(kind + "=" + c.name));
        }
        if (a.colorMap) {
            // The leading count is in colours, not floats: six values are written as "color_map 2"
            // followed by the six numbers.
            std::string map = "color_map " + std::to_string(a.colorMap->size() / 3);
            for (float v : *a.colorMap)
                map += " " + number(v);
            line(pad, map);
        }
        if (a.hasMarkerSymbol)
            line(pad, "marker_symbol " + quoted(a.markerSymbol));
        if (a.hasMarkerSize)
            line(pad, "marker_size " + number(a.markerSize));
        if (a.hasLinePattern)
            line(pad, "line_pattern " + quoted(a.linePattern));
        if (a.hasLineWeight)
            line(pad, "line_weight " + number(a.lineWeight));
        if (a.hasFacePattern)
            line(pad, "face_pattern " + quoted(a.facePattern));
        // The three font parts are set independently and share one line, with a comma only between
        // parts that exist, as in "size=12pt,transforms=off".
        if (a.font.hasName || a.font.hasSize || a.font.hasTransforms) {
            std::string font;
            // Indexed by the font's unit value, so the order must match that enumeration.
            static const char* units[] = { "px", "pt", "sru", "wru", "oru" };
            if (a.font.hasName)
                font += "name=" + a.font.name;
            if (a.font.hasSize)
                font += std::string(font.empty() ? "" : ",") + "size=" + number(a.font.size)
                    + units[static_cast<int>(a.font.unit)];
            if (a.font.hasTransforms)
                font += std::string(font.empty() ? "" : ",")
                    + "transforms=" + (a.font.transforms ? "on" : "off");
            line(pad, "text_font " + quoted(font));
        }
        if (a.hasTextAlignment)
            line(pad, "text_alignment " + quoted(a.textAlignment));
        // Zero means not set and writes nothing; 2 is right and any other value is left.
        if (a.handedness)
            line(pad, std::string("handedness ") + (a.handedness == 2 ? "\"right\"" : "\"left\""));
        if (!a.heuristics.empty())
            line(pad, "heuristics " + quoted(a.heuristics.text()));
        if (!a.renderingOptions.empty())
            line(pad, "rendering_options " + quoted(a.renderingOptions.text()));
        if (!a.userOptions.empty())
            line(pad, "user_options " + quoted(a.userOptions.text()));
        if (!a.driverOptions.empty())
            line(pad, "driver_options " + quoted(a.driverOptions.text()));
        if (!a.dcPolylineCallback.empty())
            line(pad, "callback " + quoted("draw dc polyline=" + a.dcPolylineCallback));
        if (!a.dcMarkerCallback.empty())
            line(pad, "callback " + quoted("draw dc marker=" + a.dcMarkerCallback));
        if (a.hasLight)
            line(pad, "light " + number(a.light[0]) + " " + number(a.light[1]) + " " + number(a.light[2]));
        if (a.hasCamera) {
            const SceneCamera& c = a.camera;
            // Indexed by the camera's projection value, so a new projection needs its name at the
            // same position here.
            static const char* projections[] = { "orthographic", "perspective", "stretched" };
            line(pad,
                "camera (" + number(c.position[0]) + " " + number(c.position[1]) + " " + number(c.position[2])
                    + ") (" + number(c.target[0]) + " " + number(c.target[1]) + " " + number(c.target[2])
                    + ") (" + number(c.up[0]) + " " + number(c.up[1]) + " " + number(c.up[2]) + ") "
                    + number(c.width) + " " + number(c.height) + " "
                    + quoted(projections[static_cast<int>(c.projection)]));
        }
        if (a.hasMatrix) {
            std::string m = "modelling_matrix";
            // All 16 elements in storage order, which puts the translation in the 13th to 15th
            // numbers.
            for (double v : a.matrix.m)
                m += " " + number(v);
            line(pad, m);
        }
    }

    // Writes up to count points starting at point from, stopping early when the list is too short
    // for another full triple. Each point brings its own leading space, so callers append the
    // result directly to the kind.
    static std::string points(const std::vector<float>& p, size_t from, size_t count)
    {
        std::string out;
        for (size_t i = from; i < from + count && i * 3 + 2 < p.size(); ++i)
            out += " (" + number(p[i * 3]) + " " + number(p[i * 3 + 1]) + " " + number(p[i * 3 + 2]) + ")";
        return out;
    }

    void geometry(int32_t slot, const std::string& pad)
    {
        const Database& d = db();
        const Node& n = d.node(slot);
        // A marker keeps its position in the node itself, so it is handled before the geometry
        // record is looked up for the other kinds.
        if (n.kind == Kind::Marker) {
            line(pad,
                "marker " + number(n.data.xyz[0]) + " " + number(n.data.xyz[1]) + " "
                    + number(n.data.xyz[2]));
            return;
        }
        const GeometryData& g = d.geometry(slot);
        const std::vector<float>& p = g.points;
        size_t count = p.size() / 3;
        std::string kind = kindTypeName(n.kind);
        // Joins the words of the kind into a single token; rareKind() also compares against these
        // underscored names, such as "nurbs_curve".
        for (char& c : kind) {
            if (c == ' ')
                c = '_';
        }
        switch (n.kind) {
        case Kind::Polyline:
        case Kind::Polygon:
            line(pad, kind + " " + std::to_string(count) + points(p, 0, count));
            break;
        case Kind::Shell: {
            // The face list is copied as it is stored, and the number before it counts the
            // integers in the list, not the faces.
            std::string faces;
            for (int32_t f : g.extra->faces)
                faces += " " + std::to_string(f);
            line(pad,
                "shell " + std::to_string(count) + points(p, 0, count) + " "
                    + std::to_string(g.extra->faces.size()) + faces);
            if (!g.extra->vertexParams.empty()) {
                std::string params;
                for (float v : g.extra->vertexParams)
                    params += " " + number(v);
                line(pad, "  vertex_parameters" + params);
            }
            break;
        }
        case Kind::Line:
        case Kind::CircularArc:
        case Kind::Circle:
            line(pad, kind + points(p, 0, count));
            break;
        case Kind::Text:
            // Text that has shape data carries its options as well and gets a different keyword,
            // so a reader can tell which fields follow the point.
            if (g.extra->shape)
                line(pad,
                    "text_with_encoding" + points(p, 0, 1) + " " + quoted(g.extra->shape->options) + " "
                        + quoted(g.extra->text));
            else
                line(pad, "text" + points(p, 0, 1) + " " + quoted(g.extra->text));
            break;
        case Kind::Image: {
            const ImageData& im = *g.extra->image;
            std::string hex;
            static const char digits[] = "0123456789abcdef";
            hex.reserve(im.rgb.size() * 2);
            // Each byte becomes two hex digits, high half first, so 175 is written as "af" and the
            // string is twice as long as the pixel data.
            for (uint8_t b : im.rgb) {
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            line(pad,
                "image" + points(p, 0, 1) + " " + quoted(g.extra->text) + " " + std::to_string(im.width) + " "
                    + std::to_string(im.height) + " " + hex);
            break;
        }
        case Kind::Grid:
            line(pad,
                "grid " + quoted(g.extra->text) + points(p, 0, 3) + " " + std::to_string(g.extra->count1)
                    + " " + std::to_string(g.extra->count2));
            break;
        default:
            rareKind(kind, g, pad);
            break;
        }
    }

    static std::string values(const std::vector<float>& v)
    {
        std::string out;
        for (float x : v)
            out += " " + number(x);
        return out;
    }

    // The kinds of SceneShapes.h and SceneLights.h: the kind, its counts and
    // degrees, its points, then its other values; weights and knots that were
    // not given are written as an empty list.
    void rareKind(const std::string& kind, const GeometryData& g, const std::string& pad)
    {
        const std::vector<float>& p = g.points;
        size_t count = p.size() / 3;
        // Stays null for items without shape data; those end after their points.
        const ShapeData* s = g.extra ? g.extra->shape.get() : nullptr;
        std::string text = kind;
        if (kind == "mesh" || kind == "nurbs_curve" || kind == "nurbs_surface") {
            if (kind != "mesh")
                text += " " + std::to_string(s->degree[0]);
            if (kind == "nurbs_surface")
                text += " " + std::to_string(s->degree[1]);
            text += " " + std::to_string(g.extra->count1);
            if (kind != "nurbs_curve")
                text += " " + std::to_string(g.extra->count2);
        }
        text += points(p, 0, count);
        if (s) {
            if (kind == "nurbs_curve" || kind == "nurbs_surface") {
                // The brackets are written even around nothing, so missing weights appear as "( )"
                // and the knots keep their place in the line.
                text += " (" + values(s->weights) + " ) (" + values(s->knots[0]) + " )";
                if (kind == "nurbs_surface")
                    text += " (" + values(s->knots[1]) + " )";
            }
            // How many stored values have a meaning depends on the kind: two for arcs and curves,
            // one for a cylinder, four for a plane's a, b, c and d.
            if (kind == "elliptical_arc" || kind == "nurbs_curve")
                text += " " + number(s->values[0]) + " " + number(s->values[1]);
            else if (kind == "cylinder")
                text += " " + number(s->values[0]);
            else if (kind == "cutting_plane")
                text += " " + number(s->values[0]) + " " + number(s->values[1]) + " " + number(s->values[2])
                    + " " + number(s->values[3]);
            if (kind == "cylinder" || kind == "spot_light" || kind == "area_light")
                text += " " + quoted(s->options);
        }
        line(pad, text);
    }

    Options options_;
    std::ostringstream out_;
    // Slots of the segments written so far, nested ones included.
    std::set<int32_t> written_;
    // Referenced slots waiting for followReferences(); filled only when references are to be
    // followed. Being a set, it holds a segment referenced many times just once.
    std::set<int32_t> pending_;
};

} // namespace

// An empty string means the segment was null or did not resolve. A segment that was found gives at
// least the header line, so the two cases cannot be confused. The "write" and "overwrite" options
// have no effect here.
std::string scene_metafile_text(const char* segment, const char* options)
{
    Database& d = db();
    int32_t slot = segment ? d.resolve(segment, false) : -1;
    if (slot < 0)
        return std::string();
    Options o = parse(options);
    Writer writer(o);
    writer.out() << "; scene metafile 1\n";
    writer.segment(slot, 0, true);
    if (o.follow)
        writer.followReferences();
    if (o.state)
        writer.state();
    return writer.out().str();
}

// The checks run from cheap to costly and all come before the write, so a refused call leaves the
// file as it was. False covers a null path, "write" not being on, an existing file without
// "overwrite", an unresolved segment and a failed write.
bool scene_write_metafile(const char* segment, const char* path, const char* options)
{
    if (!path)
        return false;
    Options o = parse(options);
    if (!o.write)
        return false;
    CString file(path);
    if (!o.overwrite && FileExists(file))
        return false;
    std::string text = scene_metafile_text(segment, options);
    if (text.empty())
        return false;
    return WriteFileAtomic(file, text);
}
