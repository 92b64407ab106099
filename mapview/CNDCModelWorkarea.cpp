// Temporary tool graphics over the project map: image markers by type,
// construction lines and arcs by group, per-tool sketches, and styled lines,
// arcs and sketch markers in a caller's segment.
#include "mapview/CNDCModel.h"

#include "foundation/cogo_element.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoint.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Valid marker types run from 0 to 13; the type indexes the bitmap table directly, so callers must
// check the range first.
constexpr int kMarkerTypes = 14;

// Per marker type: the bitmap last used and its pixels. They live for the
// program's life and survive flushes.
struct MarkerBitmap {
    int bitmapId = 0;
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
};
MarkerBitmap g_markerBitmaps[kMarkerTypes];

// Styles the segment that is open, so it has to follow OpenWorkarea. That segment belongs to the
// whole group, which means the latest call sets the look for the group's other lines as well.
void setConstructionStyle(int patternCode, int colorIndex, bool weightForAll)
{
    switch (patternCode) {
    case 1:
        scene_set_line_pattern("- -");
        break;
    case 2:
        scene_set_line_pattern("....");
        break;
    default:
        scene_set_line_pattern("----");
        break;
    }
    // Code 8 falls into the default pattern above and differs from it by its double weight. For
    // other codes the weight is reset to 1 just when weightForAll is set; the line caller asks for
    // that and the arc callers do not, so their weight stays as the segment has it.
    if (patternCode == 8)
        scene_set_line_weight(2.0);
    else if (weightForAll)
        scene_set_line_weight(1.0);
    scene_set_color_by_index("geometry", colorIndex);
}

// The count has to match the segments the caller really opened, since a wrong one would leave the
// scene's open-segment stack out of step for whatever draws next.
void closeSegments(int count)
{
    for (int i = 0; i < count; ++i)
        scene_close_segment();
}

// Both elevations must be valid for a mean, so 10 and 14 give 12, while one missing value makes
// the result cogo_no_value.
double workareaMeanElevation(const cogo_point_rec& a, const cogo_point_rec& b)
{
    if (!cogo_is_valid(a.elevation) || !cogo_is_valid(b.elevation))
        return cogo_no_value;
    return (a.elevation + b.elevation) / 2.0;
}

// Opens the caller's segment and a new unnamed sub-segment in it; answers
// the sub-segment's key (both open) or none (nothing open).
SceneKey openStyledSubsegment(SceneKey segment)
{
    if (segment == kSceneNoKey || scene_open_segment_by_key(segment) == kSceneNoKey)
        return kSceneNoKey;
    const SceneKey sub = scene_open_segment("");
    // Closing the caller's segment here keeps the promise that nothing stays open when no key is
    // returned.
    if (sub == kSceneNoKey)
        scene_close_segment();
    return sub;
}

// A null or empty pattern leaves the pattern unset, so the sub-segment goes by what it inherits.
// Colour and weight are set in any case.
void setLineStyle(int colorIndex, const char* linePattern, double weight)
{
    scene_set_color_by_index("geometry", colorIndex);
    if (linePattern != nullptr && *linePattern != '\0')
        scene_set_line_pattern(linePattern);
    scene_set_line_weight(weight);
}

} // namespace

// Opens the view's segment and then a path below "workarea", and answers how many segments the
// caller must close: 2 on success, 0 when nothing is left open. A path such as
// "workarea/markers/3" is opened in one call and counts as one.
int CNDCModel::OpenWorkarea(const char* subPath)
{
    CKestrelwickApp* app = GetApp();
    CNDCView* view = app != nullptr ? app->GetMapView() : nullptr;
    if (view == nullptr || scene_open_segment_by_key(view->GetSceneKey()) == kSceneNoKey)
        return 0;
    std::string path = "workarea";
    if (subPath != nullptr && *subPath != '\0')
        path += std::string("/") + subPath;
    if (scene_open_segment(path.c_str()) == kSceneNoKey) {
        // The view's segment did open, so it is closed before reporting that nothing is open.
        scene_close_segment();
        return 0;
    }
    return 2;
}

// ---- markers ----------------------------------------------------------------------------

void CNDCModel::AddImageMarker(
    const cogo_point_rec* record, int bitmapId, int markerType, int showId, const char* title, int toLocal)
{
    // The type is used as an index into g_markerBitmaps below, so anything outside the table is
    // dropped before it gets that far.
    if (record == nullptr || markerType < 0 || markerType >= kMarkerTypes)
        return;
    char typePath[32];
    std::snprintf(typePath, sizeof typePath, "markers/%d", markerType);
    const int opened = OpenWorkarea(typePath);
    if (opened == 0)
        return;
    MarkerBitmap& cache = g_markerBitmaps[markerType];
    // One bitmap is kept per type. If type 3 last used bitmap 101 and now gets 102, the old pixels
    // are dropped and 102 is loaded; a further call with 102 reuses them. A load that gave no
    // pixels leaves the cache empty, so the next call tries again.
    if (cache.bitmapId != bitmapId) {
        cache.rgb.clear();
        cache.width = cache.height = 0;
    }
    cache.bitmapId = bitmapId;
    if (cache.rgb.empty())
        cache.rgb = LoadBitmapRgb(bitmapId, &cache.width, &cache.height);
    // Without pixels the id and title are left out as well, but the segments opened above are
    // still closed at the end.
    if (!cache.rgb.empty()) {
        scene_set_selectability("everything=off");
        char idName[16];
        std::snprintf(idName, sizeof idName, "%d", bitmapId);
        // The segment is named after the bitmap id, so markers of one type with the same bitmap
        // share it.
        scene_open_segment(idName);
        InsertRgbImage(record, cache.rgb.data(), cache.width, cache.height, toLocal);
        // The copy serves the texts alone: it goes to local coordinates, with 0 for a missing
        // elevation, while InsertRgbImage got the caller's record and the toLocal flag.
        cogo_point_rec at = *record;
        if (!cogo_is_valid(at.elevation))
            at.elevation = 0.0;
        ToLocalPoint(&at);
        if (showId == 1) {
            const std::string text = std::string("    ") + record->id;
            scene_insert_text(at.east, at.north, at.elevation, text.c_str());
        }
        if (title != nullptr) {
            scene_set_visibility("text=on");
            // The title has a segment of its own so that its alignment does not change the id text
            // in the segment above.
            scene_open_segment("title");
            scene_set_text_alignment("<^");
            const std::string text = std::string("  ") + title;
            scene_insert_text(at.east, at.north, at.elevation, text.c_str());
            scene_close_segment();
        }
        scene_close_segment();
    }
    closeSegments(opened);
}

// Converts the point to a COGO record and hands it to AddImageMarker, whose rules on type and
// bitmap apply unchanged. A null point draws nothing.
void CNDCModel::AddImageMarkerAtCgPoint(
    const CCgPoint* point, int bitmapId, int markerType, int showId, const char* title, int toLocal)
{
    if (point == nullptr)
        return;
    cogo_point_rec record {};
    point->ToCogoPoint(&record);
    AddImageMarker(&record, bitmapId, markerType, showId, title, toLocal);
}

// A negative type clears the whole "markers" segment with the types below it; 0 to 13 clears that
// type alone, and larger values are ignored.
void CNDCModel::ClearMarkers(int markerType)
{
    if (markerType >= kMarkerTypes)
        return;
    char typePath[32];
    if (markerType < 0)
        std::snprintf(typePath, sizeof typePath, "markers");
    else
        std::snprintf(typePath, sizeof typePath, "markers/%d", markerType);
    const int opened = OpenWorkarea(typePath);
    if (opened == 0)
        return;
    dp_flush_contents(".", "everything");
    closeSegments(opened);
}

// ---- construction lines ------------------------------------------------------------------

namespace {

// Group 0 is "constructionlines" itself and group 3 is "constructionlines/3", so the numbered
// groups are children of group 0.
std::string constructionPath(int group)
{
    std::string path = "constructionlines";
    if (group != 0)
        path += "/" + std::to_string(group);
    return path;
}

} // namespace

// Draws in the group's segment and answers the line's own key. Nothing is drawn, and no key
// returned, when a point is null or the work area cannot be opened.
SceneKey CNDCModel::AddConstructionLine(
    const cogo_point_rec* first, const cogo_point_rec* second, int colorIndex, int patternCode, int group)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    const int opened = OpenWorkarea(constructionPath(group).c_str());
    if (opened == 0)
        return kSceneNoKey;
    setConstructionStyle(patternCode, colorIndex, true);
    const SceneKey key = InsertLineBetween(first, second, 1);
    closeSegments(opened);
    return key;
}

SceneKey CNDCModel::AddConstructionArc(const cogo_point_rec* start, const cogo_point_rec* centre,
    const cogo_point_rec* end, int major, int colorIndex, int patternCode, int group)
{
    if (start == nullptr || centre == nullptr || end == nullptr)
        return kSceneNoKey;
    const int opened = OpenWorkarea(constructionPath(group).c_str());
    if (opened == 0)
        return kSceneNoKey;
    setConstructionStyle(patternCode, colorIndex, false);
    // Mode 1 describes the arc by its centre, with major choosing between the long and the short
    // way round. When the three points make no arc, nothing is inserted.
    if (cogo_element_setup(1, major, 0.0, start, nullptr, centre, nullptr, end)) {
        // InsertArcThroughRecords needs a point on the curve, so the centre is traded for the
        // point at half the arc's length.
        cogo_point_rec middle = *start;
        cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, &middle);
        middle.elevation = workareaMeanElevation(*start, *end);
        InsertArcThroughRecords(start, &middle, end);
    }
    closeSegments(opened);
    return GetLastInkKey();
}

SceneKey CNDCModel::AddConstructionThreePointArc(const cogo_point_rec* start, const cogo_point_rec* middle,
    const cogo_point_rec* end, int /*flag*/, int colorIndex, int patternCode, int group)
{
    if (start == nullptr || middle == nullptr || end == nullptr)
        return kSceneNoKey;
    const int opened = OpenWorkarea(constructionPath(group).c_str());
    if (opened == 0)
        return kSceneNoKey;
    setConstructionStyle(patternCode, colorIndex, false);
    // Mode 2 takes a point on the curve in the place where mode 1 takes the centre.
    if (cogo_element_setup(2, 0, 0.0, start, nullptr, middle, nullptr, end)) {
        cogo_point_rec mid = *start;
        // The caller's middle point just defines the curve; what is drawn goes through the point
        // halfway along it. With an end station of 80 that is station 40, wherever the given point
        // lay.
        cogo_element_point_at(cogo_element_end_station() / 2.0, 0.0, &mid);
        mid.elevation = workareaMeanElevation(*start, *end);
        InsertArcThroughRecords(start, &mid, end);
    }
    closeSegments(opened);
    return GetLastInkKey();
}

SceneKey CNDCModel::AddConstructionImage(const cogo_point_rec* at, int bitmapId, int group)
{
    if (at == nullptr)
        return kSceneNoKey;
    const int opened = OpenWorkarea(constructionPath(group).c_str());
    if (opened == 0)
        return kSceneNoKey;
    // The id is blanked in a copy, so the caller's record keeps its own.
    cogo_point_rec picture = *at;
    picture.id[0] = '\0'; // the map labels the point already
    const SceneKey key = InsertImage(&picture, bitmapId, 1);
    closeSegments(opened);
    return key;
}

void CNDCModel::ClearConstructionLines(int group)
{
    const int opened = OpenWorkarea(constructionPath(group).c_str());
    if (opened == 0)
        return;
    // A numbered group loses its geometry and keeps the rest of its segment. Group 0 asks for
    // everything, and since the numbered groups lie below its segment, this is the call that
    // clears them all.
    dp_flush_contents(".", group != 0 ? "geometry" : "everything");
    closeSegments(opened);
}

// ---- sketches ----------------------------------------------------------------------------------

SceneKey CNDCModel::ResetSketch(const char* toolName)
{
    if (toolName == nullptr || *toolName == '\0')
        return kSceneNoKey;
    // Opening the path makes the tool's segment if it is not there yet, so the first use of a tool
    // needs no separate set-up.
    const int opened = OpenWorkarea((std::string("sketch/") + toolName).c_str());
    if (opened == 0)
        return kSceneNoKey;
    // The key is read while the segment is open. The flush empties the segment but leaves it
    // standing, so the caller can pass the key on to the styled inserts.
    const SceneKey key = scene_show_open_segment();
    dp_flush_contents(".", "everything");
    closeSegments(opened);
    return key;
}

// The name "*" empties all tools' sketches. Any other name deletes that tool's segment outright,
// so a key from an earlier ResetSketch must not be used after it; call ResetSketch again for a new
// one.
void CNDCModel::ClearSketch(const char* toolName)
{
    if (toolName == nullptr || *toolName == '\0')
        return;
    const bool all = std::string(toolName) == "*";
    const int opened = OpenWorkarea("sketch");
    if (opened == 0)
        return;
    if (all)
        dp_flush_contents(".", "everything");
    else
        dp_delete_segment(toolName);
    closeSegments(opened);
}

// ---- styled geometry -----------------------------------------------------------------------------

SceneKey CNDCModel::CreateStyledSubsegment(
    SceneKey segment, int colorIndex, const char* linePattern, double weight)
{
    // The sub-segment is left empty but styled, and the caller draws into it later by its key.
    const SceneKey sub = openStyledSubsegment(segment);
    if (sub == kSceneNoKey)
        return kSceneNoKey;
    setLineStyle(colorIndex, linePattern, weight);
    // Two closes match the caller's segment and the sub-segment that openStyledSubsegment left
    // open.
    closeSegments(2);
    return sub;
}

// Answers the sub-segment's key and not the line's, so deleting by that key removes the line
// together with its style.
SceneKey CNDCModel::InsertStyledLine(SceneKey segment, const cogo_point_rec* first,
    const cogo_point_rec* second, int colorIndex, const char* linePattern, double weight, int arrow)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    const SceneKey sub = openStyledSubsegment(segment);
    if (sub == kSceneNoKey)
        return kSceneNoKey;
    setLineStyle(colorIndex, linePattern, weight);
    // The name must be one that CNDCView::RegisterCallbacks has defined. It is set on the new
    // sub-segment and so does not touch the caller's other lines.
    if (arrow == 1)
        scene_set_callback("draw dc polyline = arrow_line");
    InsertLineBetween(first, second, 1);
    closeSegments(2);
    return sub;
}

SceneKey CNDCModel::InsertArrowArc(SceneKey segment, const cogo_point_rec* start, const cogo_point_rec* end,
    const cogo_point_rec* centre, int direction, int colorIndex, const char* linePattern, double weight,
    int arrow)
{
    if (start == nullptr || end == nullptr || centre == nullptr)
        return kSceneNoKey;
    const SceneKey sub = openStyledSubsegment(segment);
    if (sub == kSceneNoKey)
        return kSceneNoKey;
    setLineStyle(colorIndex, linePattern, weight);
    // Direction 0 is clockwise and 1 is counter-clockwise, and the arrow follows the same code as
    // the sweep below.
    if (arrow == 1 && (direction == 0 || direction == 1))
        scene_set_callback(direction == 0 ? "draw dc polyline = arrow_cw" : "draw dc polyline = arrow_ccw");
    // The radius comes from the start point; the end point contributes its azimuth to the sweep.
    const double radius = cogo_distance(centre, start);
    const double a1 = cogo_azimuth(centre, start);
    const double a2 = cogo_azimuth(centre, end);
    double half = 0.0;
    if (direction == 0) {
        // Azimuths grow clockwise, so a negative difference means the arc crosses north. From 350
        // to 20 the difference is -330, the sweep 30 and half 15, which puts the middle at 365,
        // that is azimuth 5.
        double sweep = a2 - a1;
        if (sweep < 0.0)
            sweep += 360.0;
        half = sweep / 2.0;
    } else if (direction == 1) {
        // Counter-clockwise the difference is taken the other way round and half is negative. From
        // 20 to 350 the sweep is again 30, and 20 - 15 puts the middle at azimuth 5.
        double sweep = a1 - a2;
        if (sweep < 0.0)
            sweep += 360.0;
        half = -sweep / 2.0;
    }
    cogo_point_rec middle = *centre;
    cogo_point_by_bearing(centre, a1 + half, radius, &middle);
    middle.elevation = workareaMeanElevation(*start, *end);
    InsertArcThroughRecords(start, &middle, end);
    closeSegments(2);
    return sub;
}

SceneKey CNDCModel::InsertDirectedArc(SceneKey segment, const cogo_point_rec* start,
    const cogo_point_rec* end, const cogo_point_rec* middle, int colorIndex, const char* linePattern,
    double weight, int arrow)
{
    if (start == nullptr || end == nullptr || middle == nullptr)
        return kSceneNoKey;
    const SceneKey sub = openStyledSubsegment(segment);
    if (sub == kSceneNoKey)
        return kSceneNoKey;
    setLineStyle(colorIndex, linePattern, weight);
    // Twice the cross product of start-to-middle and middle-to-end; it is zero when the three
    // points lie on one line. For east, north points (0,0), (1,1), (2,0) it is -4 and an arc is
    // drawn; with (2,2) as the end it is 0 and a line is drawn.
    const double k = 2.0
        * ((end->north - middle->north) * (middle->east - start->east)
            - (end->east - middle->east) * (middle->north - start->north));
    if (k != 0.0) {
        InsertArcThroughRecords(start, middle, end);
        if (arrow == 1)
            scene_set_callback(ArcDirection(start, end, middle) == 0 ? "draw dc polyline = arrow_cw"
                                                                     : "draw dc polyline = arrow_ccw");
    } else {
        // Collinear points have no circle through them, so the line skips the middle and takes the
        // straight arrow.
        InsertLineBetween(start, end, 1);
        if (arrow == 1)
            scene_set_callback("draw dc polyline = arrow_line");
    }
    closeSegments(2);
    return sub;
}

SceneKey CNDCModel::InsertSketchMarker(SceneKey segment, const cogo_point_rec* record, int colorIndex,
    const char* symbol, double size, double contrastWidth, int contrastColorIndex)
{
    if (segment == kSceneNoKey || record == nullptr)
        return kSceneNoKey;
    // The position is converted once, in a copy, and both markers below use it, so they share one
    // centre.
    cogo_point_rec at = *record;
    ToLocalPoint(&at);
    const SceneKey outer = openStyledSubsegment(segment);
    if (outer == kSceneNoKey)
        return kSceneNoKey;
    // The symbol goes on the outer segment, where both inner segments inherit it; size and colour
    // differ and are set inside.
    if (symbol != nullptr)
        scene_set_marker_symbol(symbol);
    scene_open_segment("");
    scene_set_marker_size(size);
    scene_set_color_by_index("geometry", colorIndex);
    const SceneKey key = scene_insert_marker(at.east, at.north, at.elevation);
    scene_set_callback("draw dc marker = sketch_marker");
    scene_close_segment();
    // The contrast marker is drawn second and smaller, in its own segment: size 10 with a contrast
    // width of 3 gives 7. A width of zero or less leaves it out, and the returned key is that of
    // the main marker either way.
    if (contrastWidth > 0.0) {
        scene_open_segment("");
        scene_set_marker_size(size - contrastWidth);
        scene_set_color_by_index("geometry", contrastColorIndex);
        scene_insert_marker(at.east, at.north, at.elevation);
        scene_set_callback("draw dc marker = sketch_marker_contrast");
        scene_close_segment();
    }
    closeSegments(2);
    return key;
}

// Both points are copied into records first, so InsertStyledLine does the drawing and the result
// is again the sub-segment's key.
SceneKey CNDCModel::InsertStyledLineBetweenCgPoints(SceneKey segment, const CCgPoint* first,
    const CCgPoint* second, int colorIndex, const char* linePattern, double weight, int arrow)
{
    if (first == nullptr || second == nullptr)
        return kSceneNoKey;
    cogo_point_rec a {}, b {};
    first->ToCogoPoint(&a);
    second->ToCogoPoint(&b);
    return InsertStyledLine(segment, &a, &b, colorIndex, linePattern, weight, arrow);
}

// Same as InsertSketchMarker after converting the point; the key returned is the main marker's.
SceneKey CNDCModel::InsertSketchMarkerAtCgPoint(SceneKey segment, const CCgPoint* point, int colorIndex,
    const char* symbol, double size, double contrastWidth, int contrastColorIndex)
{
    if (point == nullptr)
        return kSceneNoKey;
    cogo_point_rec record {};
    point->ToCogoPoint(&record);
    return InsertSketchMarker(segment, &record, colorIndex, symbol, size, contrastWidth, contrastColorIndex);
}

void CNDCModel::SetSegmentSelectability(SceneKey segment, int markers, int lines)
{
    if (segment == kSceneNoKey || scene_open_segment_by_key(segment) == kSceneNoKey)
        return;
    // Everything goes off first so that earlier settings do not linger. Swapping the order would
    // switch off again what the two flags turn on.
    scene_set_selectability("everything=off");
    if (markers == 1)
        scene_set_selectability("markers=on");
    if (lines == 1)
        scene_set_selectability("lines=on");
    scene_close_segment();
}
