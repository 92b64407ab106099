// The map's model and the program's drawing library for map geometry.
//
// The model segment holds the project's display tree. Every drawing
// operation converts survey coordinates (large eastings and northings) to a
// model-local frame first, because the scene kit keeps floats: the first
// valid point drawn after Reset fixes the local origin. The inserts go into
// the segment the caller has open; the work-area operations (markers,
// construction lines, sketches, styled lines with arrows) open the map
// view's "workarea" themselves and close what they opened.
//
// Coordinates: easting x, northing y, elevation z; -99999999 is "no value".
// Keys are scene kit keys; kSceneNoKey (-1) stands for none.
//
// User-interface thread only (the house rule for map segments).
#pragma once

#include "platform/scene/HBaseModel.h"
#include "platform/scene/SceneTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct cogo_point_rec;
struct FigureNode;
class CCgPoint;

// Markers of points without elevation go into a sub-segment of this name,
// styled by the plan-only style, which the map view hides in 3D views.
inline constexpr const char* kPlanOnlySegment = "planonly";
inline constexpr const char* kPlanOnlyStyle = "?style library/planonly";

class CNDCModel : public HBaseModel {
public:
    CNDCModel();
    ~CNDCModel() override;

    // Clears the origin, the parameters and collect mode, and builds the
    // style library. Called whenever the project's display is rebuilt.
    void Reset();
    void BuildStyleLibrary();

    // ---- local origin ----
    // Converts in place; fixes the origin on the first point with easting
    // and northing. A missing elevation becomes the origin's elevation.
    void ToLocal(double* x, double* y, double* z);
    void ToLocalPoint(cogo_point_rec* record);
    void ToLocalFloat(float* xyz);
    // A value minus the origin on that axis; never fixes the origin.
    double ToLocalX(double x) const { return x - m_originX; }
    double ToLocalY(double y) const { return y - m_originY; }
    double ToLocalZ(double z) const { return z - m_originZ; }
    double GetOriginX() const { return m_originX; }
    double GetOriginY() const { return m_originY; }
    double GetOriginZ() const { return m_originZ; }
    int IsOriginSet() const { return m_originSet; }

    // ---- collect mode ----
    // While on, the ink operations hand their world points to the breakline
    // collector instead of drawing.
    void SetCollectMode(int on);
    int GetCollectMode() const { return m_collectMode; }
    // The surface library's breakline collector: given (new line, x, y, z)
    // it answers the next new-line flag (1 after it flushed its buffer).
    using BreaklineCollector = std::function<int(int newLine, double x, double y, double z)>;
    void SetBreaklineCollector(BreaklineCollector collector) { m_collector = std::move(collector); }

    // ---- ink ----
    // Each answers the key of the ink polyline, or none when nothing was
    // inked (a vertex within 0.001 of the previous, or collect mode).
    SceneKey InkPoint(double x, double y, double z, int toLocal);
    SceneKey InkCogoPoint(const cogo_point_rec* record, int toLocal);
    void RestartInk();
    SceneKey GetLastInkKey() const;

    // ---- lines, markers, texts (into the open segment) ----
    SceneKey InsertLineBetween(const cogo_point_rec* first, const cogo_point_rec* second, int toLocal);
    SceneKey InsertLineBetweenCoords(
        double x1, double y1, double z1, double x2, double y2, double z2, int toLocal);
    SceneKey InsertMarker(double x, double y, double z, int toLocal);
    SceneKey InsertMarkerAtCogoPoint(const cogo_point_rec* record);
    SceneKey InsertMarkerDP(double x, double y, double z, int toLocal);
    // Text at a world point (the origin is not fixed by it); none for a null
    // text; an unset elevation is drawn at 0.
    SceneKey InsertText(double x, double y, double z, const char* text);
    SceneKey InsertTextAtCogoPoint(const cogo_point_rec* record, const char* text);

    // ---- shapes ----
    SceneKey InsertShell(
        int count, const float* points, int faceListLength, const int* faceList, int toLocal);
    // The same with the arrays taken over (the points moved to the local
    // frame where they are), not copied; they are left empty.
    SceneKey InsertShellTaking(std::vector<float>&& points, std::vector<int32_t>&& faceList, int toLocal);
    SceneKey InsertShellDP(
        int count, const double* points, int faceListLength, const int* faceList, int toLocal);
    SceneKey InsertPolylineDP(int count, const double* points, int toLocal);
    SceneKey InsertPolygonDP(int count, const double* points, int toLocal);
    SceneKey InsertCircle(const float* first, const float* second, const float* third);
    SceneKey InsertCircleRec(
        const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* third);
    SceneKey InsertThreePointArcDP(const double* start, const double* middle, const double* end, int toLocal);
    // Arc through three world points; a polyline when they are collinear.
    SceneKey InsertArcThroughRecords(
        const cogo_point_rec* start, const cogo_point_rec* middle, const cogo_point_rec* end);
    SceneKey InsertArcThroughRecordsF(
        const cogo_point_rec* start, const cogo_point_rec* middle, const cogo_point_rec* end);
    // 1 when the turn from p over r to q is counter-clockwise, else 0.
    static int ArcDirection(const cogo_point_rec* p, const cogo_point_rec* q, const cogo_point_rec* r);

    // ---- figure segments (for the node at which a curved stretch starts) ----
    SceneKey InsertSplineSegment(const FigureNode* node);
    SceneKey InsertArcSegment(const FigureNode* node, int* direction);
    SceneKey InsertThreePointArc(const FigureNode* node, int* direction);
    // Inks the COGO library's current element between two stations.
    SceneKey InkElementStations(double from, double to);

    // ---- patterned lines: type 1 "- -", 2 "....", else solid ----
    SceneKey InsertPatternedLine(const cogo_point_rec* first, const cogo_point_rec* second, int colorIndex,
        int patternType, int toLocal);
    SceneKey InsertPatternedLineCoords(double x1, double y1, double z1, double x2, double y2, double z2,
        int colorIndex, int patternType, int toLocal);
    SceneKey InsertPatternedLineBetweenCgPoints(
        const CCgPoint* first, const CCgPoint* second, int colorIndex, int patternType, int toLocal);

    // ---- images ----
    // The bitmap resource's pixels, red, green, blue per pixel, rows from the
    // top; empty when it cannot be loaded.
    std::vector<uint8_t> LoadBitmapRgb(int bitmapId, int* width, int* height) const;
    SceneKey InsertRgbImage(
        const cogo_point_rec* record, const uint8_t* rgb, int width, int height, int toLocal);
    SceneKey InsertImage(const cogo_point_rec* record, int bitmapId, int toLocal);
    SceneKey InsertImageAt(double x, double y, double z, int bitmapId, int toLocal);
    void GetImageSize(int bitmapId, int* width, int* height) const;

    // ---- work area (under the map view's "workarea") ----
    // Marker types 0 to 13: an image marker with the point's ID (showId 1)
    // and a title (or none). Markers of one type accumulate until cleared.
    void AddImageMarker(const cogo_point_rec* record, int bitmapId, int markerType, int showId,
        const char* title, int toLocal);
    void AddImageMarkerAtCgPoint(
        const CCgPoint* point, int bitmapId, int markerType, int showId, const char* title, int toLocal);
    // A negative type clears every type; 0 to 13 that type; others nothing.
    void ClearMarkers(int markerType);
    // Construction geometry in group `group` (0: no group). Pattern codes: 1
    // dashed, 2 dotted, 8 solid and heavy, else solid.
    SceneKey AddConstructionLine(const cogo_point_rec* first, const cogo_point_rec* second, int colorIndex,
        int patternCode, int group);
    SceneKey AddConstructionArc(const cogo_point_rec* start, const cogo_point_rec* centre,
        const cogo_point_rec* end, int major, int colorIndex, int patternCode, int group);
    SceneKey AddConstructionThreePointArc(const cogo_point_rec* start, const cogo_point_rec* middle,
        const cogo_point_rec* end, int flag, int colorIndex, int patternCode, int group);
    // A bitmap's picture at the point, in group `group`; cleared with the
    // group's lines.
    SceneKey AddConstructionImage(const cogo_point_rec* at, int bitmapId, int group);
    // Group 0 clears every group, another only that group's geometry.
    void ClearConstructionLines(int group);
    // Opens (creating), empties and closes the tool's sketch segment; answers
    // its key for the caller to open and draw into.
    SceneKey ResetSketch(const char* toolName);
    // "*" empties every sketch; another name deletes that sketch.
    void ClearSketch(const char* toolName);

    // ---- styled geometry in a new sub-segment of the caller's segment ----
    SceneKey CreateStyledSubsegment(SceneKey segment, int colorIndex, const char* linePattern, double weight);
    SceneKey InsertStyledLine(SceneKey segment, const cogo_point_rec* first, const cogo_point_rec* second,
        int colorIndex, const char* linePattern, double weight, int arrow);
    // Arc by centre; direction 0 clockwise, 1 counter-clockwise.
    SceneKey InsertArrowArc(SceneKey segment, const cogo_point_rec* start, const cogo_point_rec* end,
        const cogo_point_rec* centre, int direction, int colorIndex, const char* linePattern, double weight,
        int arrow);
    // Arc through three points, or a line when they are collinear.
    SceneKey InsertDirectedArc(SceneKey segment, const cogo_point_rec* start, const cogo_point_rec* end,
        const cogo_point_rec* middle, int colorIndex, const char* linePattern, double weight, int arrow);
    // A marker and, with a contrast width above 0, an inner marker of size
    // minus that width in the contrast colour. Answers the main marker.
    SceneKey InsertSketchMarker(SceneKey segment, const cogo_point_rec* record, int colorIndex,
        const char* symbol, double size, double contrastWidth, int contrastColorIndex);
    SceneKey InsertStyledLineBetweenCgPoints(SceneKey segment, const CCgPoint* first, const CCgPoint* second,
        int colorIndex, const char* linePattern, double weight, int arrow);
    SceneKey InsertSketchMarkerAtCgPoint(SceneKey segment, const CCgPoint* point, int colorIndex,
        const char* symbol, double size, double contrastWidth, int contrastColorIndex);
    void SetSegmentSelectability(SceneKey segment, int markers, int lines);

private:
    struct CachedImage {
        int bitmapId;
        std::vector<uint8_t> rgb;
        int width;
        int height;
    };
    const CachedImage* CacheImage(int bitmapId);
    SceneKey InkLocal(double x, double y, double z);
    SceneKey InkSplineSpan(const cogo_point_rec* before, const cogo_point_rec* p0, const cogo_point_rec* p1,
        const cogo_point_rec* after, int first);
    SceneKey DrawArcDecision(const cogo_point_rec* worldStart, const cogo_point_rec* worldMiddle,
        const cogo_point_rec* worldEnd, const double* localStart, const double* localMiddle,
        const double* localEnd);
    // Opens the map view's scene and "workarea" (and the given sub-path);
    // answers how many segments were opened (0: no view).
    int OpenWorkarea(const char* subPath);

    double m_parameterValue = 0.1;
    int m_parameters[3] = { 0, 0, 0 };
    int m_originSet = 0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_originZ = 0.0;
    int m_collectMode = 0;
    int m_newLine = 1;
    BreaklineCollector m_collector;
    std::vector<CachedImage> m_images;
};
