/*
 * Turns survey points into scene kit geometry in the segment the caller has open. Most inserts
 * first shift their points through ToLocal, whose first valid point fixes the origin that later
 * points share until Reset, so text or shapes placed without fixing it depend on what was drawn
 * before. Lines go vertex by vertex through InkPoint, which drops repeated vertices or, in collect
 * mode, passes world points to the collector instead. Arcs choose between a true arc and a
 * polyline by comparing azimuths. Images are loaded once per bitmap and then served from a cache.
 */
#include "mapview/CNDCModel.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoint.h"
#include "platform/scene/Scene.h"
#include "platform/win/WinApi.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The ink state shared by every model: the previous vertex exactly as the
// caller passed it, whether there is one, and the last ink polyline.
struct InkState {
    double previous[3] = { 0.0, 0.0, 0.0 };
    bool hasPrevious = false;
    SceneKey lastKey = kSceneNoKey;
};
// Being shared, this allows one ink line at a time: a line must be finished before another model
// or caller restarts the ink, or their vertices are tested against each other. Nothing locks it,
// so it relies on the rule that map segments are touched on the user-interface thread only.
InkState g_ink;

// A coordinate that can be drawn: given, and finite (a corrupt table can
// hold NaN, which must neither fix the origin nor reach the scene).
bool hasValue(double v)
{
    return cogo_is_valid(v) != 0;
}

} // namespace

CNDCModel::CNDCModel() = default;

CNDCModel::~CNDCModel() = default;

// Geometry already in the scene was shifted by the old origin, so it has to be redrawn after this
// call; new inserts may be shifted by a different one. The collector and the cached images are
// kept.
void CNDCModel::Reset()
{
    m_originSet = 0;
    m_originX = m_originY = m_originZ = 0.0;
    m_parameters[0] = m_parameters[1] = m_parameters[2] = 0;
    m_parameterValue = 0.1;
    m_collectMode = 0;
    BuildStyleLibrary();
}

void CNDCModel::BuildStyleLibrary()
{
    // Without an application object the desktop font size and foreground 0 are used, so the
    // library can be built before the application exists.
    const bool desktop = GetApp() == nullptr || GetApp()->IsDesktopLayout();
    const int foreground = GetApp() != nullptr ? GetApp()->GetForegroundColor() : 0;
    if (scene_open_segment("?style library/fcode/nocode") != kSceneNoKey) {
        scene_set_marker_symbol(".");
        scene_set_color_by_index("markers,lines,edges", 255);
        scene_set_marker_size(0.5);
        scene_close_segment();
    }
    if (scene_open_segment("?style library/layers/0") != kSceneNoKey) {
        scene_set_marker_symbol("x");
        scene_set_color_by_index("markers,lines,edges", 255);
        scene_set_marker_size(0.5);
        scene_close_segment();
    }
    if (scene_open_segment("?style library/mapfont") != kSceneNoKey) {
        scene_set_text_font(desktop ? "name = tahoma.ttf, size=0.012sru, transforms=off"
                                    : "name = tahoma.ttf, size=9pt, transforms=off");
        scene_close_segment();
    }
    if (scene_open_segment("?style library/mapfont2") != kSceneNoKey) {
        scene_set_text_font("name = tahoma.ttf, size = 9px, transforms=off");
        scene_close_segment();
    }
    // Its visibility is the map view's: markers off in 3D views.
    scene_create_segment(kPlanOnlyStyle);
    if (scene_open_segment("?style library/hudfont") != kSceneNoKey) {
        scene_set_text_alignment("<^");
        scene_set_color_by_index("text", foreground);
        scene_set_text_font("name = tahoma.ttf, size = 12px, transforms=off");
        scene_close_segment();
    }
}

// ---- local origin -------------------------------------------------------------

void CNDCModel::ToLocal(double* x, double* y, double* z)
{
    // The origin keeps local values small enough for single precision. If the first point is
    // (500000, 4200000, 120) it becomes (0, 0, 0), and a later (500010, 4200005, 125) becomes (10,
    // 5, 5). A point lacking easting or northing cannot fix the origin but is still shifted, so
    // callers that may hold such points test them first.
    if (!m_originSet && hasValue(*x) && hasValue(*y)) {
        m_originX = *x;
        m_originY = *y;
        // A first point without elevation leaves the origin's elevation at 0. It stays so until
        // Reset, because the flag is set either way, and later elevations then keep their full
        // height.
        if (hasValue(*z))
            m_originZ = *z;
        m_originSet = 1;
    }
    *x -= m_originX;
    *y -= m_originY;
    // A missing elevation is not an elevation: such a point lies on the
    // plan's level, not at a height borrowed from the origin.
    if (hasValue(*z))
        *z -= m_originZ;
    else
        *z = 0.0;
}

void CNDCModel::ToLocalPoint(cogo_point_rec* record)
{
    if (record != nullptr)
        ToLocal(&record->east, &record->north, &record->elevation);
}

// The subtraction runs in double, but the input has already been rounded to float: near 4200000 a
// float moves in steps of 0.5, so 4200000.3 arrives as 4200000.5 and stays 0.5 off the whole
// number after the shift. Points that need finer detail go through the double-precision inserts.
void CNDCModel::ToLocalFloat(float* xyz)
{
    double x = xyz[0], y = xyz[1], z = xyz[2];
    ToLocal(&x, &y, &z);
    xyz[0] = static_cast<float>(x);
    xyz[1] = static_cast<float>(y);
    xyz[2] = static_cast<float>(z);
}

// ---- collect mode and ink -------------------------------------------------------

void CNDCModel::SetCollectMode(int on)
{
    // Switching in either direction arms the new-line flag, so the first vertex collected
    // afterwards never joins a breakline left from an earlier run.
    m_collectMode = on;
    m_newLine = 1;
}

SceneKey CNDCModel::InkPoint(double x, double y, double z, int toLocal)
{
    // Collected vertices skip everything below: they stay in world coordinates whatever toLocal
    // says, a missing height is passed on as it is, and neither the origin nor the shared ink
    // state changes. The collector's answer becomes the flag for the next vertex. With no
    // collector set, the vertex is dropped.
    if (m_collectMode) {
        if (m_collector)
            m_newLine = m_collector(m_newLine, x, y, z);
        return kSceneNoKey;
    }
    double lx = x, ly = y, lz = z;
    // The shift comes before the duplicate test, so even a vertex that is then dropped can fix the
    // origin. For points that are already local only the height is repaired; the comparison is
    // written negated so that NaN, which compares false with everything, also becomes 0.
    if (toLocal == 1)
        ToLocal(&lx, &ly, &lz);
    else if (!(lz > cogo_no_value))
        lz = 0.0;
    // The test uses the coordinates as passed, not the shifted ones, and a difference on one axis
    // is enough. After (100, 200, 5), the vertex (100.0005, 200, 5) is dropped, while (100, 200,
    // 5.01) is inked.
    const bool ink = !g_ink.hasPrevious || std::fabs(x - g_ink.previous[0]) > 0.001
        || std::fabs(y - g_ink.previous[1]) > 0.001 || std::fabs(z - g_ink.previous[2]) > 0.001;
    // The vertex is remembered even when it is dropped, so the next one is measured from the last
    // point passed, not from the last point inked.
    g_ink.previous[0] = x;
    g_ink.previous[1] = y;
    g_ink.previous[2] = z;
    g_ink.hasPrevious = true;
    if (!ink)
        return kSceneNoKey;
    return InkLocal(lx, ly, lz);
}

// Inks a point that is already local, with no duplicate test, no collect mode and no update of the
// previous vertex. DrawArcDecision uses it for its collinear case.
SceneKey CNDCModel::InkLocal(double x, double y, double z)
{
    // Single precision, as the kit keeps it.
    const SceneKey key
        = scene_insert_ink(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    // A failed insert leaves the last good key in place for GetLastInkKey.
    if (key != kSceneNoKey)
        g_ink.lastKey = key;
    return key;
}

SceneKey CNDCModel::InkCogoPoint(const cogo_point_rec* record, int toLocal)
{
    if (record == nullptr)
        return kSceneNoKey;
    return InkPoint(record->east, record->north, record->elevation, toLocal);
}

// The kit's ink can only be restarted inside an open segment, but the remembered vertex and key
// are cleared in any case. Without that, a new line starting where the last one ended would lose
// its first vertex as a duplicate.
void CNDCModel::RestartInk()
{
    if (scene_show_open_segment() != kSceneNoKey)
        scene_restart_ink();
    g_ink.hasPrevious = false;
    g_ink.lastKey = kSceneNoKey;
}

SceneKey CNDCModel::GetLastInkKey() const
{
    return g_ink.lastKey;
}

// ---- lines, markers, texts ----------------------------------------------------------

SceneKey CNDCModel::InsertLineBetween(const cogo_point_rec* first, const cogo_point_rec* second, int toLocal)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    return InsertLineBetweenCoords(
        first->east, first->north, first->elevation, second->east, second->north, second->elevation, toLocal);
}

SceneKey CNDCModel::InsertLineBetweenCoords(
    double x1, double y1, double z1, double x2, double y2, double z2, int toLocal)
{
    if (m_collectMode) {
        // Collected lines (a surface's breaklines) keep a missing height
        // missing: the collector leaves such a vertex out, where a drawn
        // line lies at 0.
        m_newLine = 1;
    } else {
        RestartInk();
        // The height is set to world 0 before the shift, so with an origin elevation of 100 the
        // end lies at local -100. Left missing, it would come out of ToLocal as local 0 instead.
        if (!hasValue(z1))
            z1 = 0.0;
        if (!hasValue(z2))
            z2 = 0.0;
    }
    const SceneKey key = InkPoint(x1, y1, z1, toLocal);
    const SceneKey second = InkPoint(x2, y2, z2, toLocal);
    // Both vertices normally belong to one polyline, so either key names it. In collect mode both
    // are none, and so is the answer.
    return key != kSceneNoKey ? key : second;
}

SceneKey CNDCModel::InsertMarker(double x, double y, double z, int toLocal)
{
    if (!hasValue(x) || !hasValue(y))
        return kSceneNoKey;
    // This must be decided before ToLocal, which replaces a missing elevation by 0 and so hides
    // that it was missing.
    const bool planOnly = !hasValue(z);
    if (toLocal == 1)
        ToLocal(&x, &y, &z);
    else if (planOnly)
        z = 0.0;
    if (!planOnly)
        return scene_insert_marker(x, y, z);
    // A point without elevation shows in plan only: its marker goes into a
    // sub-segment styled by the plan-only style, which the view hides in
    // its 3D views.
    const SceneKey owner = scene_show_open_segment();
    // The caller's user index is read while its segment is still the open one, then copied to the
    // sub-segment, so that the marker's own segment carries the same element as a marker with
    // elevation would.
    intptr_t element = 0;
    const bool hasElement = owner != kSceneNoKey && scene_show_user_index(0, &element);
    if (scene_open_segment(kPlanOnlySegment) == kSceneNoKey)
        return kSceneNoKey;
    scene_style_segment(kPlanOnlyStyle);
    if (hasElement)
        scene_set_user_index(0, element);
    const SceneKey key = scene_insert_marker(x, y, 0.0);
    scene_close_segment();
    return key;
}

SceneKey CNDCModel::InsertMarkerAtCogoPoint(const cogo_point_rec* record)
{
    if (record == nullptr)
        return kSceneNoKey;
    return InsertMarker(record->east, record->north, record->elevation, 1);
}

// Unlike InsertMarker this does not test the point or sort out markers without elevation: with
// toLocal 1 a missing height becomes 0, otherwise it is passed on as given.
SceneKey CNDCModel::InsertMarkerDP(double x, double y, double z, int toLocal)
{
    if (toLocal == 1)
        ToLocal(&x, &y, &z);
    return dp_insert_marker(".", x, y, z);
}

// The origin is subtracted but never fixed here. Until some other insert has fixed it, the origin
// is 0 and the text lands at its full world coordinates, so geometry should be drawn before its
// labels.
SceneKey CNDCModel::InsertText(double x, double y, double z, const char* text)
{
    if (text == nullptr || !hasValue(x) || !hasValue(y))
        return kSceneNoKey;
    const double lz = hasValue(z) ? z - m_originZ : 0.0;
    return scene_insert_text(x - m_originX, y - m_originY, lz, text);
}

SceneKey CNDCModel::InsertTextAtCogoPoint(const cogo_point_rec* record, const char* text)
{
    if (record == nullptr)
        return kSceneNoKey;
    return InsertText(record->east, record->north, record->elevation, text);
}

// ---- shapes -----------------------------------------------------------------------------

SceneKey CNDCModel::InsertShell(
    int count, const float* points, int faceListLength, const int* faceList, int toLocal)
{
    if (count <= 0 || points == nullptr)
        return kSceneNoKey;
    // The shift works on a copy because the caller's points are const. The face list holds vertex
    // indices, which a shift does not change, so it is passed on untouched.
    std::vector<float> local(points, points + 3 * count);
    if (toLocal == 1)
        for (int i = 0; i < count; ++i)
            ToLocalFloat(&local[3 * i]);
    return scene_insert_shell(count, local.data(), faceListLength, faceList);
}

// With fewer than three floats the call returns before anything is moved, and both arrays stay
// with the caller as they were. Otherwise the points are shifted in place and then handed over.
SceneKey CNDCModel::InsertShellTaking(std::vector<float>&& points, std::vector<int32_t>&& faceList, int toLocal)
{
    const size_t count = points.size() / 3;
    if (count == 0)
        return kSceneNoKey;
    if (toLocal == 1)
        for (size_t i = 0; i < count; ++i)
            ToLocalFloat(&points[3 * i]);
    return scene_insert_shell_taking(std::move(points), std::move(faceList));
}

namespace {

// Expects a positive count and non-null points, which its callers check. The shift goes through
// ToLocal, so the first vertex with easting and northing may fix the origin for everything drawn
// later.
std::vector<double> localCopy(CNDCModel* model, int count, const double* points, int toLocal)
{
    std::vector<double> local(points, points + 3 * count);
    if (toLocal == 1)
        for (int i = 0; i < count; ++i)
            model->ToLocal(&local[3 * i], &local[3 * i + 1], &local[3 * i + 2]);
    return local;
}

// Copies of three records in the model's local frame, a missing elevation
// taken as 0.
void localTriple(CNDCModel* model, const cogo_point_rec* const in[3], double out[3][3])
{
    for (int i = 0; i < 3; ++i) {
        // Working on a copy keeps the caller's record in world coordinates, which DrawArcDecision
        // still needs for its azimuths. A missing elevation is made world 0 before the shift: with
        // an origin elevation of 100 it ends at local -100.
        cogo_point_rec copy = *in[i];
        if (!hasValue(copy.elevation))
            copy.elevation = 0.0;
        model->ToLocalPoint(&copy);
        out[i][0] = copy.east;
        out[i][1] = copy.north;
        out[i][2] = copy.elevation;
    }
}

} // namespace

SceneKey CNDCModel::InsertShellDP(
    int count, const double* points, int faceListLength, const int* faceList, int toLocal)
{
    if (count <= 0 || points == nullptr)
        return kSceneNoKey;
    const std::vector<double> local = localCopy(this, count, points, toLocal);
    return dp_insert_shell(".", count, local.data(), faceListLength, faceList);
}

SceneKey CNDCModel::InsertPolylineDP(int count, const double* points, int toLocal)
{
    if (count <= 0 || points == nullptr)
        return kSceneNoKey;
    const std::vector<double> local = localCopy(this, count, points, toLocal);
    return dp_insert_polyline(".", count, local.data());
}

SceneKey CNDCModel::InsertPolygonDP(int count, const double* points, int toLocal)
{
    if (count <= 0 || points == nullptr)
        return kSceneNoKey;
    const std::vector<double> local = localCopy(this, count, points, toLocal);
    return dp_insert_polygon(".", count, local.data());
}

// The points go to the kit as they are, so they must already be local; InsertCircleRec is the form
// that takes world records.
SceneKey CNDCModel::InsertCircle(const float* first, const float* second, const float* third)
{
    return scene_insert_circle(first, second, third);
}

SceneKey CNDCModel::InsertCircleRec(
    const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* third)
{
    if (first == nullptr || second == nullptr || third == nullptr)
        return kSceneNoKey;
    const cogo_point_rec* const records[3] = { first, second, third };
    double local[3][3];
    localTriple(this, records, local);
    float p[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            p[i][k] = static_cast<float>(local[i][k]);
    return scene_insert_circle(p[0], p[1], p[2]);
}

// The difference of the two azimuths is brought into -180 to 180 so that crossing north does not
// flip the answer. With q at 350 and r at 10 degrees, d is 340, becomes -20, and the answer is 1.
// With q at 10 and r at 350, d is -340, becomes 20, and the answer is 0. Equal azimuths give 0.
int CNDCModel::ArcDirection(const cogo_point_rec* p, const cogo_point_rec* q, const cogo_point_rec* r)
{
    double d = cogo_azimuth(p, q) - cogo_azimuth(p, r);
    if (d < -180.0)
        d += 360.0;
    else if (d > 180.0)
        d -= 360.0;
    return d < 0.0 ? 1 : 0;
}

// The one decision between an arc and a polyline: azimuths from start to
// middle and from middle to end on the world points; equal within 0.001
// degrees means collinear, drawn as a three-vertex polyline at the same local
// points.
SceneKey CNDCModel::DrawArcDecision(const cogo_point_rec* worldStart, const cogo_point_rec* worldMiddle,
    const cogo_point_rec* worldEnd, const double* ls, const double* lm, const double* le)
{
    // From (0, 0) over (10, 0) to (20, 0) both azimuths are equal and a polyline is drawn, since
    // no circle passes through three points on a line. With the middle at (10, 1) they differ by
    // about 11.4 degrees and an arc is drawn.
    const double a1 = cogo_azimuth(worldStart, worldMiddle);
    const double a2 = cogo_azimuth(worldMiddle, worldEnd);
    if (std::fabs(a2 - a1) > 0.001) {
        const float s[3]
            = { static_cast<float>(ls[0]), static_cast<float>(ls[1]), static_cast<float>(ls[2]) };
        const float m[3]
            = { static_cast<float>(lm[0]), static_cast<float>(lm[1]), static_cast<float>(lm[2]) };
        const float e[3]
            = { static_cast<float>(le[0]), static_cast<float>(le[1]), static_cast<float>(le[2]) };
        return scene_insert_circular_arc(s, m, e);
    }
    // The restart keeps these three vertices from being joined to a line inked before.
    RestartInk();
    InkLocal(ls[0], ls[1], ls[2]);
    InkLocal(lm[0], lm[1], lm[2]);
    return InkLocal(le[0], le[1], le[2]);
}

namespace {

cogo_point_rec worldRecord(const double* p)
{
    cogo_point_rec r {};
    cogo_point_init(&r);
    r.east = p[0];
    r.north = p[1];
    r.elevation = p[2];
    return r;
}

} // namespace

// Makes the same choice as DrawArcDecision but keeps double precision to the end. The azimuths
// come from untouched world copies, while the drawn points are shifted when toLocal is 1.
SceneKey CNDCModel::InsertThreePointArcDP(
    const double* start, const double* middle, const double* end, int toLocal)
{
    if (start == nullptr || middle == nullptr || end == nullptr)
        return kSceneNoKey;
    const cogo_point_rec ws = worldRecord(start), wm = worldRecord(middle), we = worldRecord(end);
    double p[3][3];
    const double* in[3] = { start, middle, end };
    for (int i = 0; i < 3; ++i) {
        p[i][0] = in[i][0];
        p[i][1] = in[i][1];
        p[i][2] = in[i][2];
        if (toLocal == 1)
            ToLocal(&p[i][0], &p[i][1], &p[i][2]);
    }
    if (std::fabs(cogo_azimuth(&wm, &we) - cogo_azimuth(&ws, &wm)) > 0.001)
        return dp_insert_circular_arc(".", p[0], p[1], p[2]);
    // This branch inks through the kit directly and bypasses the shared ink state, so
    // GetLastInkKey does not report this polyline; its key is the return value.
    scene_restart_ink();
    dp_insert_ink(".", p[0][0], p[0][1], p[0][2]);
    dp_insert_ink(".", p[1][0], p[1][1], p[1][2]);
    return dp_insert_ink(".", p[2][0], p[2][1], p[2][2]);
}

SceneKey CNDCModel::InsertArcThroughRecords(
    const cogo_point_rec* start, const cogo_point_rec* middle, const cogo_point_rec* end)
{
    if (start == nullptr || middle == nullptr || end == nullptr)
        return kSceneNoKey;
    const cogo_point_rec* const in[3] = { start, middle, end };
    double p[3][3];
    localTriple(this, in, p);
    return DrawArcDecision(start, middle, end, p[0], p[1], p[2]);
}

// Differs from InsertArcThroughRecords in using the plain axis conversions, which never fix the
// origin. If none is set yet, the arc is drawn at its world coordinates.
SceneKey CNDCModel::InsertArcThroughRecordsF(
    const cogo_point_rec* start, const cogo_point_rec* middle, const cogo_point_rec* end)
{
    if (start == nullptr || middle == nullptr || end == nullptr)
        return kSceneNoKey;
    double p[3][3];
    const cogo_point_rec* in[3] = { start, middle, end };
    for (int i = 0; i < 3; ++i) {
        p[i][0] = ToLocalX(in[i]->east);
        p[i][1] = ToLocalY(in[i]->north);
        p[i][2] = hasValue(in[i]->elevation) ? ToLocalZ(in[i]->elevation) : ToLocalZ(0.0);
    }
    return DrawArcDecision(start, middle, end, p[0], p[1], p[2]);
}

// ---- patterned lines -----------------------------------------------------------------------

SceneKey CNDCModel::InsertPatternedLine(
    const cogo_point_rec* first, const cogo_point_rec* second, int colorIndex, int patternType, int toLocal)
{
    // Pattern and colour are set on the caller's open segment and not restored, so they also
    // govern the other geometry there. Lines of different styles each need their own segment. They
    // are set even when a null point then stops the line.
    scene_set_line_pattern(patternType == 1 ? "- -" : (patternType == 2 ? "...." : "----"));
    scene_set_color_by_index("geometry", colorIndex);
    return InsertLineBetween(first, second, toLocal);
}

SceneKey CNDCModel::InsertPatternedLineCoords(double x1, double y1, double z1, double x2, double y2, double z2,
    int colorIndex, int patternType, int toLocal)
{
    cogo_point_rec a {}, b {};
    cogo_point_init(&a);
    cogo_point_init(&b);
    a.east = x1;
    a.north = y1;
    a.elevation = z1;
    b.east = x2;
    b.north = y2;
    b.elevation = z2;
    return InsertPatternedLine(&a, &b, colorIndex, patternType, toLocal);
}

SceneKey CNDCModel::InsertPatternedLineBetweenCgPoints(
    const CCgPoint* first, const CCgPoint* second, int colorIndex, int patternType, int toLocal)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    cogo_point_rec a {}, b {};
    first->ToCogoPoint(&a);
    second->ToCogoPoint(&b);
    return InsertPatternedLine(&a, &b, colorIndex, patternType, toLocal);
}

// ---- images ---------------------------------------------------------------------------------

std::vector<uint8_t> CNDCModel::LoadBitmapRgb(int bitmapId, int* width, int* height) const
{
    // Both sizes are zeroed before anything can fail, so a caller that gets an empty vector also
    // reads 0 by 0.
    std::vector<uint8_t> rgb;
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    HBITMAP bitmap = ::LoadBitmap(nullptr, MAKEINTRESOURCE(bitmapId));
    if (bitmap == nullptr)
        return rgb;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biBitCount = 32;
    // Called without a buffer, GetDIBits fills in the header only; the width and height found
    // there size the buffer for the second call.
    if (::GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) == 0) {
        ::DeleteObject(bitmap);
        return rgb;
    }
    const int w = info.bmiHeader.biWidth;
    // A bitmap stored from the top down reports a negative height, hence the absolute value.
    const int h = std::abs(info.bmiHeader.biHeight);
    info.bmiHeader.biHeight = -h; // rows from the top
    info.bmiHeader.biBitCount = 32;
    // Four bytes per pixel need no row padding, so pixel i starts at byte 4 * i. A 16 by 16 bitmap
    // takes 1024 bytes here and 768 in the result.
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    if (w <= 0 || h <= 0 || ::GetDIBits(nullptr, bitmap, 0, h, bgra.data(), &info, DIB_RGB_COLORS) == 0) {
        ::DeleteObject(bitmap);
        return rgb;
    }
    ::DeleteObject(bitmap);
    // Pixels in the foreground colour take the colour scheme's second colour,
    // so that bitmaps drawn black on white stay visible on a black map.
    const int foreground = GetApp() != nullptr ? GetApp()->GetForegroundColor() : 0;
    const DWORD replacement = GetApp() != nullptr ? GetApp()->GetColorScheme().colors[1] : RGB(255, 255, 255);
    rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        // Windows stores a 32-bit pixel as blue, green, red and a spare byte, so red is read from
        // offset 2 and blue from offset 0.
        uint8_t r = bgra[4 * i + 2], g = bgra[4 * i + 1], b = bgra[4 * i];
        // The foreground is a single number compared with all three channels, so only a grey of
        // exactly that level is replaced: with foreground 0, pure black changes and (0, 0, 1) does
        // not.
        if (r == foreground && g == foreground && b == foreground) {
            r = GetRValue(replacement);
            g = GetGValue(replacement);
            b = GetBValue(replacement);
        }
        rgb[3 * i] = r;
        rgb[3 * i + 1] = g;
        rgb[3 * i + 2] = b;
    }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return rgb;
}

SceneKey CNDCModel::InsertRgbImage(
    const cogo_point_rec* record, const uint8_t* rgb, int width, int height, int toLocal)
{
    if (record == nullptr || rgb == nullptr || width <= 0 || height <= 0)
        return kSceneNoKey;
    cogo_point_rec copy = *record;
    if (!hasValue(copy.elevation))
        copy.elevation = 0.0;
    if (toLocal == 1)
        ToLocalPoint(&copy);
    return scene_insert_image(copy.east, copy.north, copy.elevation, "rgb", width, height, rgb);
}

// The pointer leads into the m_images vector and is valid only until another bitmap is added,
// which may move the entries; use it at once and do not store it. A bitmap that fails to load is
// not remembered, so the next request tries again.
const CNDCModel::CachedImage* CNDCModel::CacheImage(int bitmapId)
{
    for (const CachedImage& image : m_images)
        if (image.bitmapId == bitmapId)
            return &image;
    CachedImage image { bitmapId, {}, 0, 0 };
    image.rgb = LoadBitmapRgb(bitmapId, &image.width, &image.height);
    if (image.rgb.empty())
        return nullptr;
    m_images.push_back(std::move(image));
    return &m_images.back();
}

SceneKey CNDCModel::InsertImage(const cogo_point_rec* record, int bitmapId, int toLocal)
{
    if (record == nullptr)
        return kSceneNoKey;
    const CachedImage* image = CacheImage(bitmapId);
    cogo_point_rec copy = *record;
    if (!hasValue(copy.elevation))
        copy.elevation = 0.0;
    if (toLocal == 1)
        ToLocalPoint(&copy);
    // The label is drawn before the image is checked, so a point whose bitmap cannot be loaded
    // still shows its ID. The leading blanks move the text clear of the picture.
    if (copy.id[0] != '\0') {
        const std::string text = std::string("    ") + copy.id;
        scene_insert_text(copy.east, copy.north, copy.elevation, text.c_str());
    }
    if (image == nullptr)
        return kSceneNoKey;
    // The copy is already local, so 0 is passed. Shifting again would subtract the origin twice:
    // easting 500010 with origin 500000 is 10 now and would become -499990.
    return InsertRgbImage(&copy, image->rgb.data(), image->width, image->height, 0);
}

SceneKey CNDCModel::InsertImageAt(double x, double y, double z, int bitmapId, int toLocal)
{
    cogo_point_rec at {};
    cogo_point_init(&at);
    at.east = x;
    at.north = y;
    at.elevation = z;
    return InsertImage(&at, bitmapId, toLocal);
}

// Looks only in the cache and loads nothing: a bitmap not yet inserted, or one that failed to
// load, reports 0 by 0.
void CNDCModel::GetImageSize(int bitmapId, int* width, int* height) const
{
    int w = 0, h = 0;
    for (const CachedImage& image : m_images)
        if (image.bitmapId == bitmapId) {
            w = image.width;
            h = image.height;
        }
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}
