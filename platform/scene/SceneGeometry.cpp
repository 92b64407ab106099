/*
 * Creates, reads and edits the geometry items of the scene, and keeps the tables of textures and
 * named images that surfaces are drawn with. An insert checks its arguments, takes a slot in the
 * open segment, fills the record behind it and returns the slot's key, so a segment must be open
 * first; the variants that take a segment name open and close it around the same insert. Show,
 * edit and move calls turn a key back into a slot and fail when the key names no item of the
 * expected kind. All of this works on the one shared database, except the shell optimizer at the
 * end, which reads and writes only the caller's arrays.
 */
#include "platform/scene/SceneGeometry.h"

#include "platform/scene/SceneDatabase.h"
#include "platform/scene/SceneSegments.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

using namespace scene_detail;

namespace {

// A null point stands for the origin, so three floats are appended either way. The three-point
// items rely on this: their readers index nine floats without checking the size.
void appendPoint(std::vector<float>& out, const float* p)
{
    if (p) {
        out.insert(out.end(), p, p + 3);
    } else {
        out.insert(out.end(), { 0.0f, 0.0f, 0.0f });
    }
}

// Shared by polylines and polygons. The count is checked before a slot is taken, so a refused call
// leaves no empty item behind.
SceneKey insertPointList(Kind kind, int count, const float* points)
{
    if (count < 0)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(kind);
    if (slot < 0)
        return kSceneNoKey;
    // A positive count with null points still makes an item, but one with no points; it can be
    // filled later through editPointList.
    if (points && count > 0)
        db().geometry(slot).points.assign(points, points + static_cast<size_t>(count) * 3);
    return db().keyOf(slot);
}

// Meant to be called twice when the size is unknown: first with null points to get the count, then
// with a buffer of at least 3 * count floats. Nothing here checks the buffer's size.
bool showPointList(SceneKey key, Kind kind, int* count, float* points)
{
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0)
        return false;
    const std::vector<float>& p = db().geometry(slot).points;
    if (count)
        *count = static_cast<int>(p.size() / 3);
    if (points && !p.empty())
        std::memcpy(points, p.data(), p.size() * sizeof(float));
    return true;
}

// Replaces a run of points: deletes deleteCount points at offset, then inserts the new ones in the
// same place. Deleting nothing makes it an insert, and inserting nothing makes it a removal.
bool editPointList(SceneKey key, Kind kind, int offset, int deleteCount, int insertCount, const float* points)
{
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0 || deleteCount < 0 || insertCount < 0 || (insertCount > 0 && !points))
        return false;
    std::vector<float>& p = db().geometry(slot).points;
    int n = static_cast<int>(p.size() / 3);
    // An offset that is negative or past the end means the end, so -1 appends.
    if (offset < 0 || offset > n)
        offset = n;
    // The deletion is cut to what is left after the offset. With 5 points, offset 3 and
    // deleteCount 4, only points 3 and 4 go.
    if (deleteCount > n - offset)
        deleteCount = n - offset;
    auto at = p.begin() + static_cast<long>(offset) * 3;
    // Erasing invalidates iterators from that place on, so the insert below has to use the one
    // erase returns.
    at = p.erase(at, at + static_cast<long>(deleteCount) * 3);
    if (insertCount > 0)
        p.insert(at, points, points + static_cast<size_t>(insertCount) * 3);
    return true;
}

// A face list is a run of records, each a corner count followed by that many point indices; a
// negative count marks a hole in the face before it. For 4 points, "4 0 1 2 3" passes, "4 0 1 2"
// fails because the record runs past the end, and "3 0 1 4" fails because index 4 is out of range.
// Shells are checked here on insertion, so later walks over a stored list need not check again.
bool validFaceList(int pointCount, int length, const int* faces)
{
    if (length < 0 || (length > 0 && !faces))
        return false;
    int i = 0;
    while (i < length) {
        int n = std::abs(faces[i]);
        // A zero count is refused, and the whole record must fit before its indices are read
        // below.
        if (n == 0 || i + 1 + n > length)
            return false;
        for (int k = 1; k <= n; ++k) {
            if (faces[i + k] < 0 || faces[i + k] >= pointCount)
                return false;
        }
        i += 1 + n;
    }
    return true;
}

// Counts only records with a positive count, since a hole belongs to its face. The list "4 0 1 2 3
// -3 4 5 6" holds one face: the walk steps from 0 to 5, then to 9, the end. Face colours are
// numbered by this count.
int faceCountOf(const std::vector<int32_t>& faces)
{
    int count = 0;
    for (size_t i = 0; i < faces.size(); i += 1 + static_cast<size_t>(std::abs(faces[i]))) {
        if (faces[i] > 0)
            ++count;
    }
    return count;
}

} // namespace

SceneKey scene_insert_marker(double x, double y, double z)
{
    int32_t slot = newItemInOpenSegment(Kind::Marker);
    if (slot < 0)
        return kSceneNoKey;
    // A marker keeps its position in the node itself, in the union that holds a pool index for
    // other kinds. Calling geometry() on a marker would therefore read coordinate bytes as an
    // index.
    Node& n = db().node(slot);
    n.data.xyz[0] = x;
    n.data.xyz[1] = y;
    n.data.xyz[2] = z;
    return db().keyOf(slot);
}

// Worth calling before a large batch of inserts, so the node table grows once rather than
// repeatedly. Zero and negative counts are ignored.
void scene_reserve_items(int count)
{
    if (count > 0)
        db().reserveNodes(static_cast<size_t>(count));
}

SceneKey scene_insert_polyline(int count, const float* points)
{
    return insertPointList(Kind::Polyline, count, points);
}

SceneKey scene_insert_polygon(int count, const float* points)
{
    return insertPointList(Kind::Polygon, count, points);
}

// Copies both arrays, so the caller may free them afterwards. The face list is checked against the
// point count before a slot is taken, and a bad list creates nothing.
SceneKey scene_insert_shell(int pointCount, const float* points, int faceListLength, const int* faceList)
{
    if (pointCount < 0 || (pointCount > 0 && !points) || !validFaceList(pointCount, faceListLength, faceList))
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Shell);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    g.points.assign(points, points + static_cast<size_t>(pointCount) * 3);
    g.ext().faces.assign(faceList, faceList + faceListLength);
    return db().keyOf(slot);
}

// Takes over the caller's buffers instead of copying them, which matters for large meshes. On
// failure both vectors are left as they were; on success both come back empty.
SceneKey scene_insert_shell_taking(std::vector<float>&& points, std::vector<int32_t>&& faceList)
{
    // Rounds down to whole points: 10 floats give 3 points, and the spare float is cut off by the
    // resize below.
    const size_t pointCount = points.size() / 3;
    if (pointCount > size_t(INT_MAX) || faceList.size() > size_t(INT_MAX)
        || !validFaceList(static_cast<int>(pointCount), static_cast<int>(faceList.size()), faceList.data()))
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Shell);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    points.resize(pointCount * 3);
    g.points = std::move(points);
    g.ext().faces = std::move(faceList);
    // A moved-from vector has valid but unspecified contents, so both are cleared to give the
    // caller a definite empty state.
    points.clear();
    faceList.clear();
    return db().keyOf(slot);
}

// Both ends go into one record as six floats, which scene_show_line copies back without checking
// the size. The doubles are narrowed here, unlike a marker's.
SceneKey scene_insert_line(double x1, double y1, double z1, double x2, double y2, double z2)
{
    int32_t slot = newItemInOpenSegment(Kind::Line);
    if (slot < 0)
        return kSceneNoKey;
    db().geometry(slot).points = { static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1),
        static_cast<float>(x2), static_cast<float>(y2), static_cast<float>(z2) };
    return db().keyOf(slot);
}

// Adds one point to the polyline being inked in the open segment, starting that polyline when
// there is none. Successive calls return the same key until the ink is restarted or the polyline
// is gone.
SceneKey scene_insert_ink(double x, double y, double z)
{
    Database& d = db();
    int32_t open = d.openSlot();
    if (open < 0)
        return kSceneNoKey;
    SegmentData& s = d.segment(open);
    int32_t slot = s.inkSlot;
    // The remembered slot may have been deleted, or reused for something else, since the last
    // point. It is trusted only while it still holds a live polyline owned by this segment.
    if (slot < 0 || !d.valid(slot) || d.node(slot).kind != Kind::Polyline || d.node(slot).owner != open) {
        slot = d.newGeometry(open, Kind::Polyline);
        if (slot < 0)
            return kSceneNoKey;
        // The segment reference taken before newGeometry is still good here, because segment
        // records live in a deque.
        s.inkSlot = slot;
    }
    std::vector<float>& p = d.geometry(slot).points;
    p.push_back(static_cast<float>(x));
    p.push_back(static_cast<float>(y));
    p.push_back(static_cast<float>(z));
    return d.keyOf(slot);
}

// Only forgets which polyline was being inked; the drawn one stays in the scene, and the next ink
// point begins a new one.
void scene_restart_ink()
{
    if (SegmentData* s = openSegmentData())
        s->inkSlot = -1;
}

// Stores the points as given, in the order start, middle, end. No check is made that they are
// distinct or not in a line.
SceneKey scene_insert_circular_arc(const float* start, const float* middle, const float* end)
{
    int32_t slot = newItemInOpenSegment(Kind::CircularArc);
    if (slot < 0)
        return kSceneNoKey;
    std::vector<float>& p = db().geometry(slot).points;
    appendPoint(p, start);
    appendPoint(p, middle);
    appendPoint(p, end);
    return db().keyOf(slot);
}

SceneKey scene_insert_circle(const float* first, const float* second, const float* third)
{
    int32_t slot = newItemInOpenSegment(Kind::Circle);
    if (slot < 0)
        return kSceneNoKey;
    std::vector<float>& p = db().geometry(slot).points;
    appendPoint(p, first);
    appendPoint(p, second);
    appendPoint(p, third);
    return db().keyOf(slot);
}

// Null text is refused, but an empty string makes an item. The extra record is created here at
// insertion, which lets scene_show_text read it without a null check.
SceneKey scene_insert_text(double x, double y, double z, const char* text)
{
    if (!text)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Text);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    g.points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    g.ext().text = text;
    return db().keyOf(slot);
}

// Copies width * height * 3 bytes from data. The format text is an option list whose first entry
// must be a bare "rgb"; a "name" option also registers the picture for use as a texture source.
SceneKey scene_insert_image(
    double x, double y, double z, const char* format, int width, int height, const uint8_t* data)
{
    // Bounding each side at 32768 keeps the byte count within a 64-bit size_t. It can still exceed
    // an int (32768 * 32768 * 3 is 3221225472), hence the casts in the copy below.
    if (!format || width <= 0 || height <= 0 || !data || width > 32768 || height > 32768)
        return kSceneNoKey;
    std::vector<Option> options = parseOptions(format);
    if (options.empty() || options[0].name != "rgb" || !options[0].value.empty())
        return kSceneNoKey;
    std::string name;
    // When the name is given more than once, the last one wins.
    for (const Option& o : options) {
        if (o.name == "name")
            name = o.value;
    }
    int32_t slot = newItemInOpenSegment(Kind::Image);
    if (slot < 0)
        return kSceneNoKey;
    auto image = std::make_shared<ImageData>();
    image->width = width;
    image->height = height;
    image->rgb.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    GeometryData& g = db().geometry(slot);
    g.points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    g.ext().text = format;
    g.ext().image = image;
    // The item and the table share one image, so the picture outlives whichever of the two lets go
    // first. An earlier picture of the same name is replaced in the table only; items that hold it
    // keep it.
    if (!name.empty())
        db().namedImages[name] = image;
    return db().keyOf(slot);
}

// The origin and the two reference points fill the same nine-float layout as arcs and circles, so
// showThreePoints can read them back.
SceneKey scene_insert_grid(
    const char* type, const float* origin, const float* ref1, const float* ref2, int count1, int count2)
{
    if (!type || count1 < 0 || count2 < 0)
        return kSceneNoKey;
    int32_t slot = newItemInOpenSegment(Kind::Grid);
    if (slot < 0)
        return kSceneNoKey;
    GeometryData& g = db().geometry(slot);
    appendPoint(g.points, origin);
    appendPoint(g.points, ref1);
    appendPoint(g.points, ref2);
    GeometryExtra& e = g.ext();
    e.text = trimmed(type);
    e.count1 = count1;
    e.count2 = count2;
    return db().keyOf(slot);
}

// The lambdas in this group capture by reference, which is sound because insertInSegment runs the
// insert before it returns. A segment that is missing is made, even when the insert itself is then
// refused.
SceneKey scene_insert_marker_in(const char* segment, double x, double y, double z)
{
    return insertInSegment(segment, [&] { return scene_insert_marker(x, y, z); });
}

SceneKey scene_insert_polyline_in(const char* segment, int count, const float* points)
{
    return insertInSegment(segment, [&] { return scene_insert_polyline(count, points); });
}

SceneKey scene_insert_polygon_in(const char* segment, int count, const float* points)
{
    return insertInSegment(segment, [&] { return scene_insert_polygon(count, points); });
}

SceneKey scene_insert_shell_in(
    const char* segment, int pointCount, const float* points, int faceListLength, const int* faceList)
{
    return insertInSegment(
        segment, [&] { return scene_insert_shell(pointCount, points, faceListLength, faceList); });
}

SceneKey scene_insert_line_in(
    const char* segment, double x1, double y1, double z1, double x2, double y2, double z2)
{
    return insertInSegment(segment, [&] { return scene_insert_line(x1, y1, z1, x2, y2, z2); });
}

SceneKey scene_insert_ink_in(const char* segment, double x, double y, double z)
{
    return insertInSegment(segment, [&] { return scene_insert_ink(x, y, z); });
}

// Each segment remembers its own ink, so this ends the stroke in the named segment and leaves
// others going. The lambda returns no key only because insertInSegment expects one.
void scene_restart_ink_in(const char* segment)
{
    insertInSegment(segment, [] {
        scene_restart_ink();
        return kSceneNoKey;
    });
}

SceneKey scene_insert_circular_arc_in(
    const char* segment, const float* start, const float* middle, const float* end)
{
    return insertInSegment(segment, [&] { return scene_insert_circular_arc(start, middle, end); });
}

SceneKey scene_insert_circle_in(
    const char* segment, const float* first, const float* second, const float* third)
{
    return insertInSegment(segment, [&] { return scene_insert_circle(first, second, third); });
}

SceneKey scene_insert_text_in(const char* segment, double x, double y, double z, const char* text)
{
    return insertInSegment(segment, [&] { return scene_insert_text(x, y, z, text); });
}

SceneKey scene_insert_image_in(const char* segment, double x, double y, double z, const char* format,
    int width, int height, const uint8_t* data)
{
    return insertInSegment(segment, [&] { return scene_insert_image(x, y, z, format, width, height, data); });
}

SceneKey scene_insert_grid_in(const char* segment, const char* type, const float* origin, const float* ref1,
    const float* ref2, int count1, int count2)
{
    return insertInSegment(
        segment, [&] { return scene_insert_grid(type, origin, ref1, ref2, count1, count2); });
}

// Narrows the stored doubles to float, so a position far from the origin can come back less exact
// than it was set. At 16777217, for example, a float can hold only 16777216. Null outputs are
// skipped.
bool scene_show_marker(SceneKey key, float* x, float* y, float* z)
{
    int32_t slot = itemSlotOf(key, Kind::Marker);
    if (slot < 0)
        return false;
    const Node& n = db().node(slot);
    if (x)
        *x = static_cast<float>(n.data.xyz[0]);
    if (y)
        *y = static_cast<float>(n.data.xyz[1]);
    if (z)
        *z = static_cast<float>(n.data.xyz[2]);
    return true;
}

bool scene_show_polyline(SceneKey key, int* count, float* points)
{
    return showPointList(key, Kind::Polyline, count, points);
}

bool scene_show_polygon(SceneKey key, int* count, float* points)
{
    return showPointList(key, Kind::Polygon, count, points);
}

// As with point lists, a first call with null arrays gives both lengths, and a second fills
// buffers of 3 * pointCount floats and faceListLength ints.
bool scene_show_shell(SceneKey key, int* pointCount, float* points, int* faceListLength, int* faceList)
{
    int32_t slot = itemSlotOf(key, Kind::Shell);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    if (pointCount)
        *pointCount = static_cast<int>(g.points.size() / 3);
    if (points && !g.points.empty())
        std::memcpy(points, g.points.data(), g.points.size() * sizeof(float));
    // The extra record can be read directly because both ways of inserting a shell create it.
    const std::vector<int32_t>& faces = g.extra->faces;
    if (faceListLength)
        *faceListLength = static_cast<int>(faces.size());
    if (faceList && !faces.empty())
        std::memcpy(faceList, faces.data(), faces.size() * sizeof(int32_t));
    return true;
}

bool scene_show_line(SceneKey key, float* points6)
{
    int32_t slot = itemSlotOf(key, Kind::Line);
    if (slot < 0)
        return false;
    if (points6)
        std::memcpy(points6, db().geometry(slot).points.data(), 6 * sizeof(float));
    return true;
}

namespace {

// Works only for kinds whose insert stores exactly three points: arcs, circles and grids. Each
// output is either null or has room for three floats.
bool showThreePoints(SceneKey key, Kind kind, float* a, float* b, float* c)
{
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0)
        return false;
    const float* p = db().geometry(slot).points.data();
    float* outs[3] = { a, b, c };
    for (int i = 0; i < 3; ++i) {
        if (outs[i])
            std::memcpy(outs[i], p + i * 3, 3 * sizeof(float));
    }
    return true;
}

// For kinds placed by one point. A marker's position is written to its node; for text and images
// the point list is replaced by one new point, narrowed to float. Using it on a kind with more
// points would discard the rest.
bool moveSinglePosition(SceneKey key, Kind kind, double x, double y, double z)
{
    int32_t slot = itemSlotOf(key, kind);
    if (slot < 0)
        return false;
    if (kind == Kind::Marker) {
        Node& n = db().node(slot);
        n.data.xyz[0] = x;
        n.data.xyz[1] = y;
        n.data.xyz[2] = z;
    } else {
        db().geometry(slot).points = { static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) };
    }
    return true;
}

} // namespace

bool scene_show_circular_arc(SceneKey key, float* start, float* middle, float* end)
{
    return showThreePoints(key, Kind::CircularArc, start, middle, end);
}

bool scene_show_circle(SceneKey key, float* first, float* second, float* third)
{
    return showThreePoints(key, Kind::Circle, first, second, third);
}

bool scene_show_text(SceneKey key, float* x, float* y, float* z, std::string* text)
{
    int32_t slot = itemSlotOf(key, Kind::Text);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    if (x)
        *x = g.points[0];
    if (y)
        *y = g.points[1];
    if (z)
        *z = g.points[2];
    if (text)
        *text = g.extra->text;
    return true;
}

// The data buffer must hold width * height * 3 bytes, so ask for the size first with null data.
bool scene_show_image(
    SceneKey key, float* x, float* y, float* z, std::string* format, int* width, int* height, uint8_t* data)
{
    int32_t slot = itemSlotOf(key, Kind::Image);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    if (x)
        *x = g.points[0];
    if (y)
        *y = g.points[1];
    if (z)
        *z = g.points[2];
    if (format)
        *format = g.extra->text;
    if (width)
        *width = g.extra->image->width;
    if (height)
        *height = g.extra->image->height;
    if (data)
        std::memcpy(data, g.extra->image->rgb.data(), g.extra->image->rgb.size());
    return true;
}

bool scene_show_grid(
    SceneKey key, std::string* type, float* origin, float* ref1, float* ref2, int* count1, int* count2)
{
    int32_t slot = itemSlotOf(key, Kind::Grid);
    if (slot < 0)
        return false;
    const GeometryData& g = db().geometry(slot);
    if (type)
        *type = g.extra->text;
    // The result can be ignored, as the key was already found to name a grid.
    showThreePoints(key, Kind::Grid, origin, ref1, ref2);
    if (count1)
        *count1 = g.extra->count1;
    if (count2)
        *count2 = g.extra->count2;
    return true;
}

bool scene_edit_polyline(SceneKey key, int offset, int deleteCount, int insertCount, const float* points)
{
    return editPointList(key, Kind::Polyline, offset, deleteCount, insertCount, points);
}

bool scene_edit_polygon(SceneKey key, int offset, int deleteCount, int insertCount, const float* points)
{
    return editPointList(key, Kind::Polygon, offset, deleteCount, insertCount, points);
}

// Overwrites points in place and never changes how many there are, so the face list's indices and
// the per-vertex parameters stay matched. A range that runs past the end is refused, not cut short
// as in editPointList.
bool scene_edit_shell_points(SceneKey key, int offset, int count, const float* points)
{
    int32_t slot = itemSlotOf(key, Kind::Shell);
    if (slot < 0 || count < 0 || (count > 0 && !points))
        return false;
    std::vector<float>& p = db().geometry(slot).points;
    int n = static_cast<int>(p.size() / 3);
    if (offset < 0 || offset + count > n)
        return false;
    std::memcpy(
        p.data() + static_cast<size_t>(offset) * 3, points, static_cast<size_t>(count) * 3 * sizeof(float));
    return true;
}

bool scene_move_marker(SceneKey key, double x, double y, double z)
{
    return moveSinglePosition(key, Kind::Marker, x, y, z);
}

bool scene_move_text(SceneKey key, double x, double y, double z)
{
    return moveSinglePosition(key, Kind::Text, x, y, z);
}

bool scene_move_image(SceneKey key, double x, double y, double z)
{
    return moveSinglePosition(key, Kind::Image, x, y, z);
}

// Stores three floats per vertex and may be called for one range at a time.
bool scene_set_shell_vertex_parameters(SceneKey key, int offset, int count, const float* parameters)
{
    int32_t slot = itemSlotOf(key, Kind::Shell);
    if (slot < 0 || count < 0 || (count > 0 && !parameters))
        return false;
    GeometryData& g = db().geometry(slot);
    int n = static_cast<int>(g.points.size() / 3);
    if (offset < 0 || offset + count > n)
        return false;
    std::vector<float>& params = g.ext().vertexParams;
    // The first call makes room for every vertex, with zeros where nothing has been set; later
    // calls find the size right and keep the values outside their range. Setting vertices 2 and 3
    // of a 4-vertex shell leaves 0 to 5 of the 12 floats at zero.
    params.resize(static_cast<size_t>(n) * 3, 0.0f);
    std::memcpy(params.data() + static_cast<size_t>(offset) * 3, parameters,
        static_cast<size_t>(count) * 3 * sizeof(float));
    return true;
}

// Offset and count are in faces, not in face-list entries, and holes are not counted.
bool scene_set_shell_face_colors_by_index(SceneKey key, int offset, int count, const float* indices)
{
    int32_t slot = itemSlotOf(key, Kind::Shell);
    if (slot < 0 || count < 0 || (count > 0 && !indices))
        return false;
    GeometryExtra& e = db().geometry(slot).ext();
    int faces = faceCountOf(e.faces);
    if (offset < 0 || offset + count > faces)
        return false;
    // NaN marks a face with no colour of its own, since 0 is a usable colour index. Colours set by
    // earlier calls are kept.
    e.faceColors.resize(static_cast<size_t>(faces), std::numeric_limits<float>::quiet_NaN());
    std::memcpy(e.faceColors.data() + offset, indices, static_cast<size_t>(count) * sizeof(float));
    return true;
}

// Builds the whole definition before storing it, so defining a name again replaces every setting
// of the old one, including those the new options leave out.
void scene_define_texture(const char* name, const char* options)
{
    if (!name || !options || trimmed(name).empty())
        return;
    Database& d = db();
    TextureDef t;
    t.options = options;
    for (const Option& o : parseOptions(options)) {
        if (o.name == "source") {
            t.source = o.value;
        } else if (o.name == "value scale") {
            // Reads a low and a high value with an optional opening bracket. If the low value
            // cannot be read, the range stays 0 to 1; if there is no comma, only the high end
            // stays 1.
            std::string v = o.value;
            if (!v.empty() && v.front() == '(')
                v = v.substr(1);
            double lo = 0.0, hi = 1.0;
            std::string_view rest;
            if (parseNumber(v, lo, &rest)) {
                size_t comma = rest.find(',');
                if (comma != std::string_view::npos)
                    parseNumber(rest.substr(comma + 1), hi);
                t.valueLow = lo;
                t.valueHigh = hi;
            }
        }
    }
    // The picture may be defined after the texture. In that case the image stays null here and
    // DefineNamedImage fills it in when the source name matches.
    auto it = d.namedImages.find(t.source);
    if (it != d.namedImages.end())
        t.image = it->second;
    d.textures[trimmed(name)] = std::move(t);
}

void scene_undefine_texture(const char* name)
{
    if (name)
        db().textures.erase(trimmed(name));
}

namespace {

// Names the image and points the textures drawn from that name at it.
void DefineNamedImage(const char* name, const std::shared_ptr<ImageData>& image)
{
    Database& d = db();
    d.namedImages[trimmed(name)] = image;
    // Textures already naming this source draw the new picture.
    for (auto& texture : d.textures)
        if (texture.second.source == trimmed(name))
            texture.second.image = image;
}

} // namespace

// Takes over the rgb bytes and builds the drawing surface at once, reporting rows through onRow.
// The byte count must match the size exactly, so a 2 by 2 picture needs 12 bytes.
bool scene_define_texture_image(const char* name, int width, int height, std::vector<uint8_t>&& rgb,
    SceneRowCallback onRow, void* context)
{
    if (!name || trimmed(name).empty() || width <= 0 || height <= 0 || width > 32768 || height > 32768
        || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    auto image = std::make_shared<ImageData>();
    image->width = width;
    image->height = height;
    image->rgb = std::move(rgb);
    // Without a surface (out of memory) the rgb stays and the surface is
    // tried again when drawn.
    if (image->cairoSurface(onRow, context) != nullptr)
        std::vector<uint8_t>().swap(image->rgb);
    DefineNamedImage(name, image);
    return true;
}

// Takes one 32-bit value per pixel and hands the buffer to the surface, so there is no rgb copy to
// fall back on. If the surface cannot be made, the call fails and an earlier picture of that name
// stays in place.
bool scene_define_texture_pixels(const char* name, int width, int height, std::vector<uint32_t>&& xrgb)
{
    if (!name || trimmed(name).empty() || width <= 0 || height <= 0 || width > 32768 || height > 32768
        || xrgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    auto image = std::make_shared<ImageData>();
    image->width = width;
    image->height = height;
    if (!image->AdoptPixels(std::move(xrgb)))
        return false;
    DefineNamedImage(name, image);
    return true;
}

// Drops the name only. Textures and image items that already share the picture keep it alive and
// go on using it.
void scene_undefine_texture_image(const char* name)
{
    if (name)
        db().namedImages.erase(trimmed(name));
}

// Merges vertices that lie within the tolerance of each other, then rewrites the faces and drops
// those left with fewer than three corners. The output buffers must be as large as the inputs,
// since nothing may merge. Vertices whose faces were dropped are still returned.
bool scene_compute_optimized_shell(int pointCount, const float* points, int faceListLength,
    const int* faceList, const char* options, int* outPointCount, float* outPoints, int* outFaceListLength,
    int* outFaceList, SceneVertexCollapseCallback onVertex, void* context)
{
    if (pointCount < 0 || (pointCount > 0 && !points) || !validFaceList(pointCount, faceListLength, faceList)
        || !outPointCount || !outPoints || !outFaceListLength || !outFaceList)
        return false;
    double tolerance = 0.0;
    if (options) {
        for (const Option& o : parseOptions(options)) {
            if (o.name == "tolerance")
                parseNumber(o.value, tolerance);
        }
    }
    // Written as a negated comparison so that NaN is caught along with negative values.
    if (!(tolerance >= 0.0))
        tolerance = 0.0;
    // Vertices go into cells of the tolerance's size; a vertex merges with the
    // first kept one within the tolerance in its own or a neighbouring cell.
    double cell = tolerance > 0.0 ? tolerance : 1.0;
    struct CellKey {
        long long x, y, z;
        bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    // Different cells may share a hash value; the map's equality test still keeps them apart.
    struct CellHash {
        size_t operator()(const CellKey& k) const
        {
            return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
        }
    };
    std::unordered_map<CellKey, std::vector<int>, CellHash> cells;
    std::vector<int> newIndex(static_cast<size_t>(pointCount));
    int kept = 0;
    for (int i = 0; i < pointCount; ++i) {
        const float* p = points + static_cast<size_t>(i) * 3;
        CellKey k { static_cast<long long>(std::floor(p[0] / cell)),
            static_cast<long long>(std::floor(p[1] / cell)),
            static_cast<long long>(std::floor(p[2] / cell)) };
        int found = -1;
        // Points within the tolerance differ by at most one cell on each axis, so these 27 cells
        // cover every candidate. The search stops at the first match, which need not be the
        // nearest.
        for (long long dx = -1; dx <= 1 && found < 0; ++dx) {
            for (long long dy = -1; dy <= 1 && found < 0; ++dy) {
                for (long long dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = cells.find(CellKey { k.x + dx, k.y + dy, k.z + dz });
                    if (it == cells.end())
                        continue;
                    for (int j : it->second) {
                        // Distances are measured to kept vertices, never to merged ones, so a
                        // chain of close points cannot drift. With tolerance 1 and x at 0, 0.8 and
                        // 1.6, the second merges into the first, but the third is 1.6 away from it
                        // and is kept: the new indices are 0, 0, 1.
                        const float* q = outPoints + static_cast<size_t>(j) * 3;
                        double ddx = p[0] - q[0], ddy = p[1] - q[1], ddz = p[2] - q[2];
                        if (std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz) <= tolerance) {
                            found = j;
                            break;
                        }
                    }
                }
            }
        }
        if (found < 0) {
            found = kept++;
            std::memcpy(outPoints + static_cast<size_t>(found) * 3, p, 3 * sizeof(float));
            cells[k].push_back(found);
        }
        newIndex[static_cast<size_t>(i)] = found;
        // Called for every input vertex in order, merged or not, so the caller can carry
        // per-vertex data over to the kept index.
        if (onVertex)
            onVertex(i, found, context);
    }
    int out = 0;
    bool faceKept = false;
    std::vector<int> ring;
    for (int i = 0; i < faceListLength;) {
        int n = faceList[i];
        int count = std::abs(n);
        ring.clear();
        for (int k = 1; k <= count; ++k) {
            int v = newIndex[static_cast<size_t>(faceList[i + k])];
            // Neighbouring corners that merged become one. A face "4 0 1 2 3" whose vertices map
            // to 0, 0, 1, 2 is written as "3 0 1 2".
            if (ring.empty() || ring.back() != v)
                ring.push_back(v);
        }
        // The ring is closed, so a last corner equal to the first is a repeat too.
        while (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        i += 1 + count;
        // A hole survives only if the face it belongs to did; otherwise it would attach itself to
        // the face written before. faceKept changes only on a positive count, so several holes in
        // a row follow the same face.
        bool keep = ring.size() >= 3 && (n > 0 || faceKept);
        if (n > 0)
            faceKept = keep;
        if (!keep)
            continue;
        outFaceList[out++] = n > 0 ? static_cast<int>(ring.size()) : -static_cast<int>(ring.size());
        for (int v : ring)
            outFaceList[out++] = v;
    }
    *outPointCount = kept;
    *outFaceListLength = out;
    return true;
}
