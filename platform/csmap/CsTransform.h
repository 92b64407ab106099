// Conversions between the systems of the current dictionary, over PROJ.
//
// Coordinates are always in the order x, y, z: longitude, latitude and
// height for a geographic system (degrees, metres), the first and second
// axis of the grid for a projected one (easting and northing; westing and
// southing for a south-oriented system), whatever axis order the system's
// own definition has. Grid coordinates are always metres and angles
// degrees, whatever unit the system's definition has (a grid in US survey
// feet is handed out in metres). Each thread has its own PROJ context and
// keeps one transformation per pair of keys until CsReleaseCache; a pair
// and its reverse share it, the reverse running it backwards.
//
// Results: 0 success; otherwise a failure whose text CsLastError gives
// (per thread).
#pragma once

#include <string>

// Converts xyz in place from one system to the other.
int CsConvert(const char* fromKey, const char* toKey, double xyz[3]);
// Whether `converted`, what CsConvert made of `input` from one system to
// the other, converts back to `input` within `tolerance` metres (for a
// geographic input, degrees taken as metres on the ground). Where a grid
// position lies outside what the projection can invert, or where the two
// directions choose different operations (at the edge of an operation's
// area), it does not; CsLastError then says so.
bool CsConvertsBack(
    const char* fromKey, const char* toKey, const double input[3], const double converted[3], double tolerance);
// 0 when the system can be used (its grid can be given in metres, and a
// WGS84 position at the centre of its area of use converts to it), else 1
// with CsLastError saying why.
int CsCheckSystem(const char* key);
// The datum operation between two systems, as PROJ ranks the operations
// for the second system's area of use: the best it can run (`inUse`, its
// accuracy in metres, -1 unknown) and, when a better one needs a grid file
// that is not installed, that operation (`better`), its accuracy and the
// grid (`missingGrid`). False with CsLastError when PROJ offers none.
struct CsDatumRoute {
    std::string inUse;
    double accuracy = -1.0;
    std::string better;
    double betterAccuracy = -1.0;
    std::string missingGrid;
};
bool CsDescribeDatumRoute(const char* fromKey, const char* toKey, CsDatumRoute* route);
// Grid convergence at a WGS84 position, in degrees: the angle from true
// north to grid north, clockwise positive. The position is first taken
// onto the system's own datum, where its projection is defined. -360 on
// failure; 0 for a geographic system.
double CsConvergence(const char* key, double longitude, double latitude);
// Grid scale factor (point scale along the parallel) at a WGS84 position,
// likewise on the system's own datum. -1 on failure; 1 for a geographic
// system.
double CsGridScale(const char* key, double longitude, double latitude);
// The same two at a position of the system's own grid (x, y in metres).
double CsConvergenceAtGrid(const char* key, double x, double y);
double CsGridScaleAtGrid(const char* key, double x, double y);
// Whether a projected system's grid runs to the west and to the south: its
// first two axes point west and south (in either order), as those of a
// south-oriented transverse Mercator ("EPSG:2048") or of Krovak in its
// southing and westing form ("EPSG:5513"). False for a geographic or unknown
// system.
bool CsIsSouthOriented(const char* key);
// Range checks against the system's area of use: true when outside. A
// grid position is tested against the grid bounds of that area.
bool CsGeographicOutsideRange(const char* key, double longitude, double latitude);
bool CsGridOutsideRange(const char* key, double x, double y);
// Between WGS84 geodetic (longitude, latitude in degrees, ellipsoidal height)
// and earth-centred X, Y, Z in metres.
int CsGeodeticToGeocentric(double longitude, double latitude, double height, double xyz[3]);
int CsGeocentricToGeodetic(const double xyz[3], double* longitude, double* latitude, double* height);
// The calling thread's text of its last failure.
const char* CsLastError();
// Frees the calling thread's transformations.
void CsReleaseCache();
