// What the two reference position dialogs share: the distance from the
// receiver's own position, the base position records and handing the
// position to the receiver before the correction link set-up.
#pragma once

#include "platform/base/CString.h"

class CWnd;
struct cogo_point_rec;

// The straight-line distance (metres, earth-centred) between a WGS84
// position (degrees; ellipsoidal height in metres) and the connected
// receiver's current solution; 0 when no receiver record can be had.
double GnssDistanceFromReceiver(double latitude, double longitude, double height);
// The AH and BP records of the reference position (height in metres), and
// the GS record of `point` when one is given.
void GnssWriteBasePosition(const cogo_point_rec* point, double latitude, double longitude, double height);
// The profile's reference position goes to the receiver, and the link
// set-up runs (Link Configure between two fittings of the profile to its
// model, then the settings file is written). A link already set up is set
// up again with the new position first; when that fails the crew is told,
// in a message titled `caption` over `owner`, that the receiver may still
// transmit the previous position.
void GnssConfigureReference(const CString& caption, CWnd* owner);
