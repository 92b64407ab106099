// The units a LandXML file is read in, and their conversion into the
// project's: lengths, coordinates, stations and elevations by the ratio of
// the file's linear unit to the project's distance unit; angles and
// directions from the file's angular and direction units (radians, grads,
// decimal degrees, dd.mm.ss) into the decimal degrees the model holds.
//
// The reader puts the file's conversion in force while it reads (after the
// file's Units element; none before it) and every reading hook of a length
// or an angle asks it. Main thread only, as reading is.
#pragma once

#include "model/CLandXmlElement.h"

#include <string_view>

struct LandXmlReadUnits {
    // Project units per file unit.
    double linear = 1.0;
    // The file's angular and direction units as indices of the angular
    // unit table (3 decimal degrees).
    int angular = 3;
    int direction = 3;
    // Project area and volume units (those a save declares) per file unit.
    double area = 1.0;
    double volume = 1.0;

    bool IsIdentity() const
    {
        return linear == 1.0 && angular == 3 && direction == 3 && area == 1.0 && volume == 1.0;
    }
    double Length(double value) const { return value * linear; }
    // An angle (delta, theta) or a direction (dir, dirStart, dirEnd) in
    // decimal degrees.
    double Angle(double value) const { return ToDegrees(value, angular); }
    double Direction(double value) const { return ToDegrees(value, direction); }
    static double ToDegrees(double value, int unit);

    // A number read for the attribute `name`, converted by what the name
    // says it is (a length, an area, a volume, an angle, a direction;
    // anything else as read).
    double Attribute(std::string_view name, double value) const;
};

// The conversion in force (the identity outside a read).
const LandXmlReadUnits& CurrentReadUnits();

// Puts a conversion in force for its lifetime.
class ScopedReadUnits {
public:
    explicit ScopedReadUnits(const LandXmlReadUnits& units);
    ~ScopedReadUnits();
    ScopedReadUnits(const ScopedReadUnits&) = delete;
    ScopedReadUnits& operator=(const ScopedReadUnits&) = delete;
    // Replaces the conversion in force (the file's Units element read).
    static void Set(const LandXmlReadUnits& units);

private:
    LandXmlReadUnits m_previous;
};

// The conversion of a file whose Units element holds `unitSystem` (a
// CImperial or CMetric) into the project's units. A unit the file leaves
// out is the schema's default (radians for angles and directions); a linear
// unit left out or not known converts nothing; areas and volumes go from
// the file's area and volume units (its linear unit squared and cubed
// where it names none) into those a save declares for the project
// (hectares and cubic metres, or square feet and cubic yards). `note` says what is
// converted ("" when nothing is). With `adopted` (the file's Units become
// the document's) lengths stay as they are and the unit system's angular
// and direction units become decimal degrees, which the angles now are.
LandXmlReadUnits FileReadUnits(CLandXmlElement* unitSystem, bool adopted, CString& note);

// Metres per unit of the project's distance unit (1.0 without a project).
double ProjectMetresPerUnit();
// "metres", "feet", "US survey feet" for the project's distance unit.
const char* ProjectDistanceUnitName();
