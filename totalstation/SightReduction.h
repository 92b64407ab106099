// How a total-station reading becomes a horizontal distance and a height
// difference: plane trigonometry, plus the earth curvature and refraction
// correction when the instrument has it on. Point computation, the
// backsight check and the vertical plane projection all reduce through
// here, so that a perfect reading checks out exactly as it lands.
#pragma once

// The earth radius in the project's distance unit when the correction is
// on (`on` 1), 0 when it is off.
double SightCurvatureRadius(int on);
// The same for the instrument's own setting.
double SightCurvatureRadius();

// Horizontal distance (S sin z: negative on face 2) and height difference
// of the zenith angle z (radians) and slope distance S, corrected for
// curvature and refraction with the earth radius `radius` (0: none).
void SightReduce(double zenithRadians, double slope, double radius, double* horizontal, double* height);

// The slope distance at zenith z (radians, either face) whose reduction
// gives the horizontal distance `horizontal` (its size: a face-2 zenith
// gives the same slope distance as its face-1 twin); unset (no value) when
// none does.
double SightSlopeForHorizontal(double zenithRadians, double horizontal, double radius);

struct cogo_obs_rec;

// A reading's horizontal distance (its size, on either face) and height
// difference as a point is computed from it: with the instrument's earth
// curvature and refraction setting. Both unset (no value) when the zenith
// angle or the slope distance is unset. Either output may be null. Every
// dialog that shows or compares a measured distance or height reduces here
// rather than by plane trigonometry, so that a perfect reading checks out
// at 0 with the correction on.
void SightReduceReading(const cogo_obs_rec& reading, double* horizontal, double* height);
double SightHorizontalDistance(const cogo_obs_rec& reading);
double SightHeightDifference(const cogo_obs_rec& reading);

// The slope distance and face-1 zenith angle (degrees) whose reduction
// gives back `horizontal` (above 0) and `height`; false when none is found.
bool SightFromDistances(double horizontal, double height, double radius, double* slope, double* zenithDegrees);
