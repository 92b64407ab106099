/*
 * Stores the scene as a table of nodes addressed by slot, with larger contents in separate pools
 * for segments and geometry. A segment heads four linked lists (sub-segments, includes, styles,
 * geometry), and its nodes point back to it as owner. Callers hold keys rather than slots; a key
 * carries the generation of its slot, so it stops matching once the node is freed. Paths are
 * resolved through the named children of each segment, starting from the innermost open segment or
 * the root. Removal has to take a node out of its list before its slot is freed.
 */
#include "platform/scene/SceneDatabase.h"

#include "platform/scene/SceneSegments.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace scene_detail {

namespace {

// Slots take 24 bits of a key and the generation the values 0 to 126, so
// that -(generation << 24 | slot) - 2 stays a 32-bit value below -1.
constexpr int32_t kMaxSlots = 1 << 24;
// With a generation of 127 and the highest slot the packed value would be 2147483647, and the key
// -2147483649 would no longer fit 32 bits. At 126 the lowest key is -2130706433.
constexpr uint8_t kGenerations = 127;

} // namespace

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a kind is added. Free, and a value outside the enum, give "invalid".
const char* kindTypeName(Kind kind)
{
    switch (kind) {
    case Kind::Segment:
        return "segment";
    case Kind::Include:
        return "include";
    case Kind::Style:
        return "style";
    case Kind::Marker:
        return "marker";
    case Kind::Polyline:
        return "polyline";
    case Kind::Polygon:
        return "polygon";
    case Kind::Shell:
        return "shell";
    case Kind::Line:
        return "line";
    case Kind::CircularArc:
        return "circular arc";
    case Kind::Circle:
        return "circle";
    case Kind::Text:
        return "text";
    case Kind::Image:
        return "image";
    case Kind::Grid:
        return "grid";
    case Kind::CircularChord:
        return "circular chord";
    case Kind::CircularWedge:
        return "circular wedge";
    case Kind::Ellipse:
        return "ellipse";
    case Kind::EllipticalArc:
        return "elliptical arc";
    case Kind::Mesh:
        return "mesh";
    case Kind::NurbsCurve:
        return "nurbs curve";
    case Kind::NurbsSurface:
        return "nurbs surface";
    case Kind::Cylinder:
        return "cylinder";
    case Kind::CuttingPlane:
        return "cutting plane";
    case Kind::LocalLight:
        return "local light";
    case Kind::DistantLight:
        return "distant light";
    case Kind::SpotLight:
        return "spot light";
    case Kind::AreaLight:
        return "area light";
    case Kind::Free:
        break;
    }
    return "invalid";
}

// Defined by exclusion: a kind added to the enum counts as geometry at once, and removeNode then
// expects it to own a geometry pool entry, as newGeometry gives to everything but markers.
bool isGeometry(Kind kind)
{
    return kind != Kind::Free && kind != Kind::Segment && kind != Kind::Include && kind != Kind::Style;
}

// Several words share a category, for instance "polygons" with "faces" and "vertices" with
// "markers". An unknown name gives 0, which selects nothing.
uint16_t categoriesOf(std::string_view name)
{
    std::string n = normalizedName(name);
    if (n == "everything")
        return kEverything;
    if (n == "geometry")
        return kGeometryCategories;
    if (n == "faces" || n == "face" || n == "polygons" || n == "polygon")
        return kFaces;
    if (n == "edges" || n == "edge")
        return kEdges;
    if (n == "lines" || n == "line" || n == "polylines" || n == "polyline")
        return kLines;
    if (n == "markers" || n == "marker" || n == "vertices")
        return kMarkers;
    if (n == "text")
        return kText;
    if (n == "images" || n == "image")
        return kImages;
    if (n == "lights" || n == "light" || n == "lighting")
        return kLights;
    if (n == "windows" || n == "window")
        return kWindows;
    return 0;
}

// Gives up the image's own reference. A cairo context that still refers to the surface keeps it
// alive beyond this.
ImageData::~ImageData()
{
    if (surface)
        cairo_surface_destroy(surface);
}

// Builds the surface from rgb on the first call and returns the same one afterwards, so later
// changes to rgb do not show. The image keeps ownership. The result is null for an empty size, for
// fewer than width * height * 3 bytes, or when cairo cannot create the surface. onRow is called
// after each converted row and not at all when the surface already exists.
cairo_surface_t* ImageData::cairoSurface(void (*onRow)(int row, void* context), void* context)
{
    if (surface || width <= 0 || height <= 0
        || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return surface;
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        surface = nullptr;
        return nullptr;
    }
    // Cairo asks for a flush before its pixels are touched directly and for mark_dirty afterwards;
    // without them it may draw from stale copies.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by cairo's stride, which may be larger than width * 4, while the source
        // rows are packed without padding.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        const uint8_t* src = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x, src += 3)
            row[x] = 0xFF000000u | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | uint32_t(src[2]);
        if (onRow)
            onRow(y, context);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Makes the surface straight from ready pixels, without a copy. It works once per image and not
// after cairoSurface has built one; a refusal by the first check leaves the caller's vector
// untouched. Later calls of cairoSurface return this surface and ignore rgb.
bool ImageData::AdoptPixels(std::vector<uint32_t>&& xrgb)
{
    if (surface || width <= 0 || height <= 0 || xrgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    // Four bytes a pixel is always a stride cairo accepts for RGB24.
    auto* owned = new std::vector<uint32_t>(std::move(xrgb));
    cairo_surface_t* made = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(owned->data()),
        CAIRO_FORMAT_RGB24, width, height, width * 4);
    // Cairo tells user data apart by the address of the key, hence a static object whose content
    // does not matter.
    static cairo_user_data_key_t pixelsKey;
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS
        || cairo_surface_set_user_data(made, &pixelsKey, owned,
               [](void* pixels) { delete static_cast<std::vector<uint32_t>*>(pixels); })
            != CAIRO_STATUS_SUCCESS) {
        // The surface goes first because it points into the pixels. They are deleted by hand, as
        // the release function was not attached.
        cairo_surface_destroy(made);
        delete owned;
        return false;
    }
    // The pixels live as long as the surface: a drawing that still holds
    // the surface after the image is let go reads memory that is there.
    surface = made;
    return true;
}

Database::Database()
{
    reset();
}

Database& db()
{
    // Lives for the whole process and is never destroyed: objects with
    // static lifetime (the application and its map model) delete their
    // segments when they go, which may be after this function's statics
    // would have been destroyed.
    static Database* database = new Database;
    return *database;
}

// Empties everything and creates a fresh root, which gets slot 0 because the node table is empty.
// Slots are handed out anew from there, so keys kept from before must be dropped. The two library
// aliases are just paths; their segments come into being when resolved with create set.
void Database::reset()
{
    nodes.clear();
    freeNodes.clear();
    segments.clear();
    freeSegments.clear();
    geometryPool.clear();
    freeGeometry.clear();
    openStack.clear();
    aliases.clear();
    globalKeys.clear();
    contentsSearches.clear();
    segmentSearches.clear();
    namedImages.clear();
    textures.clear();
    callbacks.clear();
    systemOptions.clear();
    highlighted.clear();
    highlightStyle = HighlightStyle {};
    selection.clear();
    displayHandler = nullptr;
    pendingRedraws.clear();
    rootSlot = newSegment(-1, "");
    aliases["?include library"] = "/include library";
    aliases["?style library"] = "/style library";
}

// Packs generation and slot into a value below -1, away from the user keys, which are 0 or more.
// Slot 5 in generation 3 packs to 50331653 and gives the key -50331655.
SceneKey Database::keyOf(int32_t slot) const
{
    if (!valid(slot))
        return kSceneNoKey;
    uint32_t v = (uint32_t(nodes[static_cast<size_t>(slot)].generation) << 24) | uint32_t(slot);
    return -static_cast<SceneKey>(v) - 2;
}

// Undoes keyOf for keys below -1: -50331655 gives 50331653, that is slot 5 and generation 3, and a
// different generation in the node means the key is out of date. Keys from 0 up were chosen by the
// user and are looked up first in the open segment's local keys, then in the global ones, so the
// same number can mean different nodes depending on what is open.
int32_t Database::slotOf(SceneKey key) const
{
    if (key < -1) {
        int64_t v = -static_cast<int64_t>(key) - 2;
        int32_t slot = static_cast<int32_t>(v & (kMaxSlots - 1));
        uint32_t generation = static_cast<uint32_t>(v >> 24);
        if (!valid(slot) || nodes[static_cast<size_t>(slot)].generation != generation)
            return -1;
        return slot;
    }
    if (key < 0)
        return -1;
    int32_t open = openSlot();
    if (open >= 0) {
        const auto& local = segment(open).localKeys;
        auto it = local.find(key);
        if (it != local.end() && valid(it->second))
            return it->second;
    }
    auto it = globalKeys.find(key);
    if (it != globalKeys.end() && valid(it->second))
        return it->second;
    return -1;
}

int32_t Database::segmentSlotOf(SceneKey key) const
{
    int32_t slot = slotOf(key);
    return slot >= 0 && nodes[static_cast<size_t>(slot)].kind == Kind::Segment ? slot : -1;
}

// A freed slot is reused late on purpose: generations repeat after 127 frees, and an old key would
// then match again. Until the table is full, a slot waits behind at least 1024 others, oldest
// first. Adding a node may move the table, so take Node references after this call.
int32_t Database::allocateSlot()
{
    if (!freeNodes.empty() && (freeNodes.size() > 1024 || nodes.size() >= static_cast<size_t>(kMaxSlots))) {
        int32_t slot = freeNodes.front();
        freeNodes.pop_front();
        return slot;
    }
    if (nodes.size() >= static_cast<size_t>(kMaxSlots)) {
        return -1;
    }
    nodes.emplace_back();
    return static_cast<int32_t>(nodes.size() - 1);
}

void Database::reserveNodes(size_t more)
{
    // more is capped before the addition so that a huge request cannot wrap around; the sum is
    // then capped to the highest slot count.
    const size_t wanted = std::min(nodes.size() + std::min(more, static_cast<size_t>(kMaxSlots)),
        static_cast<size_t>(kMaxSlots));
    if (wanted <= nodes.capacity())
        return;
    // Only a hint: without the memory the table grows as it is filled.
    try {
        nodes.reserve(wanted);
    } catch (const std::bad_alloc&) {
    }
}

// Appends at the end, which keeps the lists in insertion order. first and last must belong to the
// list for the node's kind, because unlink picks the list from the kind alone.
void Database::link(int32_t ownerSlot, int32_t slot, int32_t& first, int32_t& last)
{
    Node& n = nodes[static_cast<size_t>(slot)];
    n.owner = ownerSlot;
    n.prev = last;
    n.next = -1;
    if (last != -1)
        nodes[static_cast<size_t>(last)].next = slot;
    else
        first = slot;
    last = slot;
}

// Needs the kind still in place, so it runs before freeSlot; a node already marked free would be
// taken for geometry and lower geometryCount. The owner is left set because freeSlot uses it to
// find the local key.
void Database::unlink(int32_t slot)
{
    Node& n = nodes[static_cast<size_t>(slot)];
    if (n.owner < 0)
        return;
    SegmentData& owner = segment(n.owner);
    int32_t* first = nullptr;
    int32_t* last = nullptr;
    switch (n.kind) {
    case Kind::Segment:
        first = &owner.firstChild;
        last = &owner.lastChild;
        break;
    case Kind::Include:
        first = &owner.firstInclude;
        last = &owner.lastInclude;
        break;
    case Kind::Style:
        first = &owner.firstStyle;
        last = &owner.lastStyle;
        break;
    default:
        first = &owner.firstGeometry;
        last = &owner.lastGeometry;
        --owner.geometryCount;
        // The segment must not go on remembering an item that has left its list, since the slot
        // may later hold something else.
        if (owner.inkSlot == slot)
            owner.inkSlot = -1;
        break;
    }
    if (n.prev != -1)
        nodes[static_cast<size_t>(n.prev)].next = n.next;
    else
        *first = n.next;
    if (n.next != -1)
        nodes[static_cast<size_t>(n.next)].prev = n.prev;
    else
        *last = n.prev;
    n.prev = n.next = -1;
}

// An owner of -1 makes a segment without owner, as reset does for the root. Recycled entries were
// blanked by removeNode. Nameless segments are reachable by key or list but not by name. If a
// sibling already has the name, both stay in the list and the name now leads to the new one.
int32_t Database::newSegment(int32_t ownerSlot, std::string_view name)
{
    int32_t slot = allocateSlot();
    if (slot < 0)
        return -1;
    int32_t index;
    if (!freeSegments.empty()) {
        index = freeSegments.back();
        freeSegments.pop_back();
    } else {
        segments.emplace_back();
        index = static_cast<int32_t>(segments.size() - 1);
    }
    Node& n = nodes[static_cast<size_t>(slot)];
    n.kind = Kind::Segment;
    n.keyScope = 0;
    n.userKey = -1;
    n.data.index = index;
    SegmentData& s = segments[static_cast<size_t>(index)];
    s.name = std::string(name);
    if (ownerSlot >= 0) {
        SegmentData& owner = segment(ownerSlot);
        link(ownerSlot, slot, owner.firstChild, owner.lastChild);
        if (!s.name.empty())
            owner.namedChildren[s.name] = slot;
    } else {
        n.owner = -1;
        n.prev = n.next = -1;
    }
    return slot;
}

// A marker keeps its position in the node itself and takes no pool entry, which saves memory for
// large point sets; removeNode makes the same distinction. The owner must be a valid segment slot.
int32_t Database::newGeometry(int32_t ownerSlot, Kind kind)
{
    int32_t slot = allocateSlot();
    if (slot < 0)
        return -1;
    Node& n = nodes[static_cast<size_t>(slot)];
    n.kind = kind;
    n.keyScope = 0;
    n.userKey = -1;
    if (kind == Kind::Marker) {
        n.data.xyz[0] = n.data.xyz[1] = n.data.xyz[2] = 0.0;
    } else {
        int32_t index;
        if (!freeGeometry.empty()) {
            index = freeGeometry.back();
            freeGeometry.pop_back();
        } else {
            geometryPool.emplace_back();
            index = static_cast<int32_t>(geometryPool.size() - 1);
        }
        nodes[static_cast<size_t>(slot)].data.index = index;
    }
    SegmentData& owner = segment(ownerSlot);
    link(ownerSlot, slot, owner.firstGeometry, owner.lastGeometry);
    ++owner.geometryCount;
    return slot;
}

// Stores the target as a key rather than a slot, so a target deleted later can be noticed through
// its generation. Kinds other than Include go to the style list.
int32_t Database::newReference(int32_t ownerSlot, Kind kind, SceneKey target)
{
    int32_t slot = allocateSlot();
    if (slot < 0)
        return -1;
    Node& n = nodes[static_cast<size_t>(slot)];
    n.kind = kind;
    n.keyScope = 0;
    n.userKey = -1;
    n.data.target = target;
    SegmentData& owner = segment(ownerSlot);
    if (kind == Kind::Include)
        link(ownerSlot, slot, owner.firstInclude, owner.lastInclude);
    else
        link(ownerSlot, slot, owner.firstStyle, owner.lastStyle);
    return slot;
}

void Database::freeSlot(int32_t slot)
{
    Node& n = nodes[static_cast<size_t>(slot)];
    // Has to come before the generation moves on, or keyOf would give a different key and the old
    // one would stay highlighted.
    highlighted.erase(keyOf(slot));
    // Scope 2 means the user key is in the global map, scope 1 in the owner's. The entry is erased
    // only if it still leads to this slot, as the same key may since have been given to another
    // item.
    if (n.keyScope == 2) {
        auto it = globalKeys.find(n.userKey);
        if (it != globalKeys.end() && it->second == slot)
            globalKeys.erase(it);
    } else if (n.keyScope == 1 && n.owner >= 0 && valid(n.owner)) {
        auto& local = segment(n.owner).localKeys;
        auto it = local.find(n.userKey);
        if (it != local.end() && it->second == slot)
            local.erase(it);
    }
    n.kind = Kind::Free;
    // Makes keys handed out for this node invalid. After 126 the count returns to 0.
    n.generation = static_cast<uint8_t>((n.generation + 1) % kGenerations);
    n.keyScope = 0;
    n.userKey = -1;
    n.owner = -1;
    n.prev = n.next = -1;
    freeNodes.push_back(slot);
}

// Removes a node and, for a segment, everything below it, depth first. The root and invalid slots
// are ignored. Contents go before the segment itself because freeing them needs their owner's
// lists and local keys. Includes and styles lose the reference, not the segment it names.
void Database::removeNode(int32_t slot)
{
    if (!valid(slot) || slot == rootSlot)
        return;
    Node& n = nodes[static_cast<size_t>(slot)];
    Kind kind = n.kind;
    if (kind == Kind::Segment) {
        SegmentData& s = segment(slot);
        // Each removal unlinks the first item, which moves the head on until it is -1.
        while (s.firstChild != -1)
            removeNode(s.firstChild);
        while (s.firstGeometry != -1)
            removeNode(s.firstGeometry);
        while (s.firstInclude != -1)
            removeNode(s.firstInclude);
        while (s.firstStyle != -1)
            removeNode(s.firstStyle);
        int32_t owner = nodes[static_cast<size_t>(slot)].owner;
        if (owner >= 0 && !s.name.empty()) {
            auto& named = segment(owner).namedChildren;
            auto it = named.find(s.name);
            // With two siblings of one name the entry may lead to the other one and must then
            // stay.
            if (it != named.end() && it->second == slot)
                named.erase(it);
        }
        // Local keys of items of this segment are gone with the items.
        int32_t index = nodes[static_cast<size_t>(slot)].data.index;
        unlink(slot);
        freeSlot(slot);
        segments[static_cast<size_t>(index)] = SegmentData {};
        freeSegments.push_back(index);
        return;
    }
    unlink(slot);
    if (isGeometry(kind) && kind != Kind::Marker) {
        int32_t index = nodes[static_cast<size_t>(slot)].data.index;
        geometryPool[static_cast<size_t>(index)] = GeometryData {};
        freeGeometry.push_back(index);
    }
    freeSlot(slot);
}

// The stack holds keys, so an open segment that has been deleted gives -1 here instead of a slot
// that was reused.
int32_t Database::openSlot() const
{
    if (openStack.empty())
        return -1;
    return segmentSlotOf(openStack.back());
}

// Differs from openSlot in one case: with nothing open, names are resolved from the root. A
// deleted open segment still gives -1.
int32_t Database::baseSlot() const
{
    if (openStack.empty())
        return rootSlot;
    return segmentSlotOf(openStack.back());
}

int32_t Database::resolve(std::string_view path, bool create)
{
    int32_t base = baseSlot();
    if (base < 0) {
        // The open segment was deleted: only absolute names still resolve.
        std::string t = trimmed(path);
        if (t.empty() || (t[0] != '/' && t[0] != '?'))
            return -1;
        base = rootSlot;
    }
    return resolveFrom(base, path, create);
}

// Walks the path one component at a time and returns the slot reached, or -1. Empty components and
// "." are skipped and ".." at the root stays there, so "/a//b/" equals "/a/b". With create set,
// missing named segments are made on the way, and those already made remain if a later component
// fails.
int32_t Database::resolveFrom(int32_t base, std::string_view pathView, bool create)
{
    std::string path = trimmed(pathView);
    if (path.empty())
        return -1;
    int32_t current = base;
    size_t pos = 0;
    if (path[0] == '?') {
        size_t slash = path.find('/');
        // For "?style library/walls" the alias is "?style library" and the rest "/walls", giving
        // "/style library/walls". An alias value without a leading slash is taken from the root as
        // well.
        std::string alias = normalizedName(path.substr(0, slash));
        auto it = aliases.find(alias);
        if (it == aliases.end())
            return -1;
        std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
        std::string expanded = it->second + rest;
        if (expanded.empty() || expanded[0] == '?')
            return -1; // an alias naming another alias is not followed
        return resolveFrom(rootSlot, expanded, create);
    }
    if (path[0] == '/') {
        current = rootSlot;
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string component
            = trimmed(path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos));
        pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            int32_t owner = nodes[static_cast<size_t>(current)].owner;
            if (owner >= 0)
                current = owner;
            continue;
        }
        // A path here names exactly one segment, so wildcard characters are refused rather than
        // becoming part of a new name.
        if (component.find_first_of("*%") != std::string::npos)
            return -1;
        if (component[0] == '@' && component.size() > 1) {
            // "@<key>" names an anonymous sub-segment in a path the kit wrote;
            // anything else starting with '@' is an ordinary name.
            char* end = nullptr;
            // "@-7" stands for slot 5 in generation 0. It must be a nameless segment directly
            // below the current one; otherwise the path fails even with create set, since a key
            // cannot be created on demand. "@5" and "@wall" go on as ordinary names.
            long key = std::strtol(component.c_str() + 1, &end, 10);
            if (end && *end == '\0' && key < -1) {
                int32_t child = slotOf(static_cast<SceneKey>(key));
                if (child < 0 || nodes[static_cast<size_t>(child)].kind != Kind::Segment
                    || nodes[static_cast<size_t>(child)].owner != current || !segment(child).name.empty())
                    return -1;
                current = child;
                continue;
            }
        }
        auto& named = segment(current).namedChildren;
        auto it = named.find(component);
        if (it != named.end()) {
            current = it->second;
            continue;
        }
        if (!create)
            return -1;
        int32_t made = newSegment(current, component);
        if (made < 0)
            return -1;
        current = made;
    }
    return current;
}

// Collects names from the segment up to the root and joins them in reverse. Nameless segments are
// written as "@" and their key, which resolveFrom reads back while the segment exists. The root
// gives "/", and a slot that is no segment an empty string.
std::string Database::pathOf(int32_t segmentSlot) const
{
    if (!valid(segmentSlot) || nodes[static_cast<size_t>(segmentSlot)].kind != Kind::Segment)
        return std::string();
    std::vector<std::string> parts;
    for (int32_t s = segmentSlot; s != rootSlot && s >= 0; s = nodes[static_cast<size_t>(s)].owner) {
        const SegmentData& data = segment(s);
        parts.push_back(data.name.empty() ? "@" + std::to_string(keyOf(s)) : data.name);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        out += "/" + *it;
    return out.empty() ? "/" : out;
}

// Outermost owner first and the segment itself last, so settings can be applied in order with
// inner ones overriding outer ones. A negative slot gives an empty chain.
std::vector<int32_t> Database::ownerChain(int32_t segmentSlot) const
{
    std::vector<int32_t> chain;
    for (int32_t s = segmentSlot; s >= 0; s = nodes[static_cast<size_t>(s)].owner)
        chain.push_back(s);
    return std::vector<int32_t>(chain.rbegin(), chain.rend());
}

// Gives -1 when nothing is open, when the open segment was deleted, or when the node table is
// full.
int32_t newItemInOpenSegment(Kind kind)
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0)
        return -1;
    return d.newGeometry(open, kind);
}

// The kind has to match exactly, so a key for another sort of item counts as not found. User keys
// depend on the open segment, as in slotOf.
int32_t itemSlotOf(SceneKey key, Kind kind)
{
    Database& d = db();
    int32_t slot = d.slotOf(key);
    return slot >= 0 && d.node(slot).kind == kind ? slot : -1;
}

// Runs insert with the named segment open and returns its key. insert must close whatever it opens
// itself, because the close that follows is meant for the segment opened here. If opening fails,
// insert is not called.
SceneKey insertInSegment(const char* segment, const std::function<SceneKey()>& insert)
{
    if (scene_open_segment(segment) == kSceneNoKey)
        return kSceneNoKey;
    SceneKey key = insert();
    scene_close_segment();
    return key;
}

} // namespace scene_detail
