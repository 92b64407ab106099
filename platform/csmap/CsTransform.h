// Conversions between the systems of the current dictionary, over PROJ.
//
// Coordinates are always in the order x, y, z: longitude, latitude and
// height for a geographic system (degrees, metres), the first and second
// axis of the grid for a projected one (easting and northing; westing and
// southing for a south-oriented system), whatever axis order the system's
// own definition has. Each thread has its own PROJ context and keeps one
// transformation per pair of keys until CsReleaseCache.
//
// Results: 0 success; otherwise a failure whose text CsLastError gives
// (per thread).
#pragma once

// Converts xyz in place from one system to the other.
int CsConvert(const char* fromKey, const char* toKey, double xyz[3]);
// Grid convergence at a geographic position, in degrees: the angle from true
// north to grid north, clockwise positive. -360 on failure; 0 for a
// geographic system.
double CsConvergence(const char* key, double longitude, double latitude);
// Grid scale factor (point scale along the parallel) at a geographic
// position. -1 on failure; 1 for a geographic system.
double CsGridScale(const char* key, double longitude, double latitude);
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
