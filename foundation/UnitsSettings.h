// The units object: the units and display settings of the running program,
// the formatting of distances, stations, angles, directions, areas, volumes
// and coordinates in those units, the conversions between unit codes, the
// reading of typed distance and angle text, and a few small services that
// the dialogs reach through the same application member (point lookup, text
// buffers, path tests, three plane-geometry solutions).
//
// Values inside the program are held in the project's units: distances in
// the project distance unit (feet for the feet-and-inches codes), angles and
// directions in decimal degrees, areas and volumes in the stored area and
// volume units. A conversion happens only where a caller names unit codes.
//
// Unit codes (as an argument, 0 means the current unit of that kind):
//   distance 1 m, 2 international ft (0.3048 m), 3 international ft-in,
//            4 US survey ft (0.3048006096012192 m), 5 US survey ft-in, 23 mm
//   angle    6 decimal degrees, 7 DM, 8 DMS, 9 latitude, 10 longitude,
//            11 radians, 12 gons, 22 packed DDD.MMSS (6-10 and 22 all hold
//            decimal degrees; they differ only in how they are shown and typed)
//   area     13 m², 14 ha, 15 sq ft, 16 acre, 17 US sq ft, 18 US acre
//   volume   19 m³, 20 cu ft, 21 US cu ft
//
// Texts are Windows-1252: the degree sign is 0xB0, superscript two 0xB2 and
// three 0xB3; the seconds and inch marks are the double quote.
//
// Settings that come in pairs take a flag: 0 the project value, 1 (any
// non-zero value) the default that new projects start from.
#pragma once

#include "platform/base/CString.h"

#include <cstddef>
#include <cstdint>

class CCgPoint;
struct cogo_point_rec;

class CUnitsSettings {
public:
    // Distance unit codes.
    enum : int32_t {
        kUnitMetre = 1,
        kUnitFoot = 2,
        kUnitFootInch = 3,
        kUnitUsFoot = 4,
        kUnitUsFootInch = 5,
        kUnitMillimetre = 23,
    };
    // Angle unit codes.
    enum : int32_t {
        kUnitDegrees = 6,
        kUnitDegMin = 7,
        kUnitDegMinSec = 8,
        kUnitLatitude = 9,
        kUnitLongitude = 10,
        kUnitRadians = 11,
        kUnitGons = 12,
        kUnitPackedDms = 22,
    };
    // Area and volume unit codes.
    enum : int32_t {
        kUnitSquareMetre = 13,
        kUnitHectare = 14,
        kUnitSquareFoot = 15,
        kUnitAcre = 16,
        kUnitUsSquareFoot = 17,
        kUnitUsAcre = 18,
        kUnitCubicMetre = 19,
        kUnitCubicFoot = 20,
        kUnitUsCubicFoot = 21,
    };

    CUnitsSettings() = default;
    virtual ~CUnitsSettings();

    // --- Settings --------------------------------------------------------

    int GetLengthUnit(int flag) const { return m_distanceUnit[Slot(flag)]; }
    int GetAngleUnit(int flag) const { return m_angleUnit[Slot(flag)]; }
    // 0 north azimuth, 1 south azimuth, 2 quadrant bearing.
    int GetDirectionFormat(int flag) const { return m_directionType[Slot(flag)]; }
    int GetDistancePrecision(int flag) const { return m_distancePrecision[Slot(flag)]; }
    int GetAnglePrecision(int flag) const { return m_anglePrecision[Slot(flag)]; }

    // Project unit (flag 0) also sets the COGO library's linear unit and the
    // area and volume units that match it; the default (flag 1) only stores.
    void SetDistanceUnits(int code, int flag);
    void SetAngleUnit(int code, int flag);
    // Project type (flag 0) also sets how the COGO library shows and reads
    // directions.
    void SetDirectionType(int type, int flag);
    // A negative count stands for the default of the project unit.
    void SetDistancePrecision(int decimals, int flag);
    void SetAnglePrecision(int decimals, int flag);

    // 1: plus sign before the last three whole digits (1+000); 0: before the
    // last two (1+00); anything else: no plus sign.
    int GetStationFormat() const { return m_stationFormat; }
    void SetStationFormat(int format) { m_stationFormat = format; }
    // 1 north before east, 2 east before north, 3 X, Y, Z (X east, Y north).
    int GetCoordinateOrder() const { return m_coordinateOrder; }
    void SetCoordinateOrder(int order) { m_coordinateOrder = order; }
    // The hand-held controller the program runs on: 0 a desktop without an
    // internal radio; 5 to 8 the controllers whose radio is on COM2 or COM3.
    int GetControllerKind() const { return m_controllerKind; }
    void SetControllerKind(int kind) { m_controllerKind = kind; }

    // The values a project or default setting can hold: what the Unit
    // Settings lists offer (a code outside them blanks the lists and every
    // coordinate shown). Distance units 1 to 5, angle units 6, 7, 8, 11 and
    // 12, direction types 0 to 2, distance decimals 0 to 6 (or 16, the
    // sixteenths of feet and inches), angle decimals 0 to 8.
    static bool IsSettingDistanceUnit(int code);
    static bool IsSettingAngleUnit(int code);
    static bool IsDirectionType(int type);
    static bool IsDistancePrecision(int decimals);
    static bool IsAnglePrecision(int decimals);

    // Decimals a unit shows by default (code 0: the project unit).
    int DefaultDistancePrecision(int code) const;
    int DefaultAnglePrecision(int code) const;
    // The unit a code is measured in: 1 m, 2 international ft, 4 US ft,
    // 0 otherwise; 8 for the degree forms 6-8, 11, 12, 0 otherwise.
    static int GetBaseDistanceUnit(int code);
    static int GetBaseAngleUnit(int code);
    // The area unit that matches the project distance unit, else the stored one.
    int GetAreaUnit() const;
    int GetVolumeUnit() const { return m_volumeUnit; }

    // --- Formatting (empty text for the no-value mark, an infinity or NaN) --

    // Style 0 a distance with its unit mark, style 1 a station. A negative
    // precision means the project distance precision.
    CString FormatDistance(double value, int style, int from, int to, int precision) const;
    // Style 0 an angle, style 1 a direction (shown by the project direction
    // type). Here `from` 0 means decimal degrees; `to` 0 the project unit.
    CString FormatAngle(double value, int style, int from, int to, int precision) const;
    // Areas with three decimals, volumes with one; 0 is the stored unit.
    CString FormatArea(double value, int from, int to) const;
    CString FormatVolume(double value, int from, int to) const;

    // Splits |value| into whole degrees, minutes and (when `seconds` is not
    // null) seconds, rounding the last field to `decimals` with the carry
    // into the fields above; degrees wrap at 360. A negative `decimals`
    // keeps the last field unrounded. `sign` is +1.0 or -1.0.
    static void SplitDegrees(
        double value, int decimals, double* sign, double* degrees, double* minutes, double* seconds);
    // Splits feet into sign, feet, inches and the nearest sixteenth of an
    // inch (reduced: 3/8, 1/2, ...; numerator 0 when none).
    static void SplitFeetInches(
        double value, int* sign, int* feet, int* inches, int* numerator, int* denominator);
    // 0 for an infinity or a NaN, 1 otherwise.
    static int IsValidNumber(double value);

    // --- Coordinates and axis labels (displayed axes follow the coordinate order)

    void SetCoordinate(double north, double east, double elevation);
    void SetCoordinateFromPoint(const CCgPoint* point);
    void SetCoordinateFromRecord(const cogo_point_rec* record);
    double GetCoordinateNorth() const { return m_coordinate[0]; }
    double GetCoordinateEast() const { return m_coordinate[1]; }
    double GetCoordinateElevation() const { return m_coordinate[2]; }
    // Store a value typed into the displayed axis 0, 1 or 2: into the record
    // when one is given, else through the pointer; a null target stores nothing.
    void StoreFirstAxis(double value, cogo_point_rec* record, double* north, double* east) const;
    void StoreSecondAxis(double value, cogo_point_rec* record, double* north, double* east) const;
    void StoreThirdAxis(double value, cogo_point_rec* record, double* elevation) const;
    // The current coordinate's value on displayed axis 0-2 as a distance.
    CString FormatCoordinate(int axis, int from, int to, int precision) const;
    // Style 0 "North", 1 "Northing", 2 "N" (and the others by order); colon
    // flag 1 appends ":"; a width other than -1 pads with blanks.
    CString GetAxisLabel(int axis, int style, int colon, int width) const;

    // --- Conversion and parsing -------------------------------------------

    // A value that holds none (`cogo_is_valid` 0, the no-value mark above
    // all) comes back unchanged.
    double ConvertDistance(double value, int from, int to) const;
    double ConvertAngle(double value, int from, int to) const;
    double ConvertArea(double value, int from, int to) const;
    double ConvertVolume(double value, int from, int to) const;
    // Into [0, turn) for codes 6-12; other codes unchanged.
    static double NormalizeAngle(double value, int unit);
    // Into (-half turn, half turn] for codes 6-12; other codes unchanged.
    static double NormalizeAngleSigned(double value, int unit);
    // A north azimuth as the project shows it (plus 180 for south azimuths).
    double AzimuthForDisplay(double azimuth) const;
    // Every stored direction and every reduction takes north azimuths; the
    // direction type only changes how one is shown and typed. A north
    // azimuth (decimal degrees) as the project shows a direction:
    CString FormatDirection(double azimuth, int precision = -1) const;
    // and a typed direction (as ParseAngle reads it) back to a north
    // azimuth: a number or a point pair is a direction as shown, a quadrant
    // bearing the direction it names under every direction type. The
    // no-value mark stays, an empty text gives 0.0 as typed. Every box that
    // takes a direction reads it here.
    double ParseDirection(const CString& text) const;
    static double RoundToDecimals(double value, int decimals);

    // Typed text to a value. The no-value mark (after the unit parsing
    // message) when the text cannot be read; 0.0 for empty text.
    double ParseDistance(const CString& text, int from, int to) const;
    // `from` 0 the project angle unit; `to` 0 decimal degrees. A latitude
    // (`from` kUnitLatitude) beyond 90 degrees either way or a longitude
    // (kUnitLongitude) beyond 180 is refused with a message naming it and
    // gives the no-value mark: every box where one is typed reads it here.
    double ParseAngle(const CString& text, int from, int to) const;
    // The leading run of "0123456789.-" read as a number; 0.0 when none.
    static double ParseLeadingNumber(const CString& text);
    // Blank-separated tokens.
    static int CountTokens(const CString& text);
    static double TokenValue(const CString& text, int index);
    static void ShowUnitParseError();
    // While it lives, a text that is no value (yet) reads as the no-value
    // mark without the unit parsing message: a box whose preview follows
    // each key ("-", "S" and "-10 " are values still being typed) reads its
    // text in one, and says what is wrong only when the box is left.
    class TypingScope {
    public:
        explicit TypingScope(const CUnitsSettings& units) : m_units(units) { ++m_units.m_typing; }
        ~TypingScope() { --m_units.m_typing; }
        TypingScope(const TypingScope&) = delete;
        TypingScope& operator=(const TypingScope&) = delete;

    private:
        const CUnitsSettings& m_units;
    };
    // The refusal of a typed latitude (or longitude) beyond its range.
    static void ShowGeodeticRangeError(const CString& typed, bool latitude);

    // --- Small services ---------------------------------------------------

    // Finds the stored point of `id` (1) or not (0, with a message when
    // `message` is 1 and the ID is not empty). A point already given under
    // that ID is kept without searching.
    int LookupPoint(const CString& id, CCgPoint** point, int message) const;
    int LookupPointRecord(const CString& id, cogo_point_rec* record, int message) const;
    int PointExists(const CString& id, int message) const;

    // The text and its terminating zero, cut to a buffer of `capacity`
    // bytes (a longer text loses its end, never the memory after the
    // buffer).
    static void StringToBuffer(const CString& text, char* buffer, size_t capacity);
    static void BufferToString(const char* text, CString& out);
    static CString MakeString(const char* text);

    // 1 when the path (whose last element may hold the wildcards * and ?)
    // names an existing folder (file); the found path then holds the folder
    // and the entry's name as spelled on disk, when the path has a folder.
    int FolderExists(const CString& path);
    int FileExists(const CString& path);
    const CString& GetFoundPath() const { return m_foundPath; }

    // Plane geometry in any consistent pair of axes.
    // Centre of the circle through three points; 0 when they are collinear.
    static int CircleThrough3Points(
        double x1, double y1, double x2, double y2, double x3, double y3, double* centreX, double* centreY);
    // Crossing of two unbounded lines, each through two points; 0 when parallel.
    static int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
        double y4, double* x, double* y);
    // Crossings of the line through two points with a circle; 0 when the line
    // misses it (a tangent gives two equal points).
    static int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
        double radius, double* xa, double* ya, double* xb, double* yb);

private:
    static int Slot(int flag) { return flag != 0 ? 1 : 0; }
    // C library decimal conversion of the leading number (0.0 when none);
    // hexadecimal, infinity and NaN texts are not numbers here.
    static double ReadDecimal(const char* text);
    // ParseAngle, telling whether the text was a quadrant bearing (its value
    // then a north azimuth, whatever the direction type).
    double ReadAngleText(const CString& text, int from, int to, bool* quadrantBearing) const;
    int FolderOrFileExists(const CString& path, bool wantFolder);

    int32_t m_distanceUnit[2] = { kUnitMetre, kUnitMetre };
    int32_t m_angleUnit[2] = { kUnitDegMinSec, kUnitDegMinSec };
    int32_t m_areaUnit = kUnitSquareMetre;
    int32_t m_volumeUnit = kUnitCubicMetre;
    int32_t m_directionType[2] = { 0, 0 };
    int32_t m_stationFormat = 1;
    int32_t m_distancePrecision[2] = { 3, 3 };
    int32_t m_anglePrecision[2] = { 0, 0 };
    int32_t m_coordinateOrder = 1;
    int32_t m_controllerKind = 0;
    double m_coordinate[3] = { 0.0, 0.0, 0.0 };
    CString m_foundPath;
    mutable int m_typing = 0;
};
