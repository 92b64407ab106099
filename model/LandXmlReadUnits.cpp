/*
 * Works out how a LandXML file's numbers become project units and applies that to values as they
 * are read. FileReadUnits derives the factors and angle units from the file's unit system, and
 * ScopedReadUnits puts them in force in one file-wide variable, which CurrentReadUnits hands out.
 * Lengths, areas and volumes are plain multiplications, while angles go through ToDegrees by unit
 * index. The variable has no lock, so setting and reading it must stay on one thread.
 */
#include "model/LandXmlReadUnits.h"

#include "foundation/UnitsSettings.h"
#include "model/CImperial.h"
#include "model/CMetric.h"
#include "model/CUnits.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Starts as the identity, so values asked for outside a read pass unchanged.
LandXmlReadUnits g_units;

// Attributes of the road and template elements that hold a length (in the
// file's linear unit).
constexpr std::string_view kLengthAttributes[] = { "length", "radius", "chord", "external", "midOrd", "tangent",
    "staStart", "sta", "totalX", "totalY", "constant", "tanLong", "tanShort", "lengthIn", "lengthOut", "staAhead",
    "staBack", "staInternal", "startStation", "endStation", "staEnd", "typicalThickness", "typicalWidth",
    "startWidth", "endWidth", "parabolicStartStation", "parabolicEndStation", "centroidCut", "centroidFill" };

constexpr std::string_view kAreaAttributes[] = { "areaCut", "areaFill", "area" };
constexpr std::string_view kVolumeAttributes[] = { "volumeCut", "volumeFill", "volume" };

// Kept apart from the directions below because a file may declare different units for the two.
constexpr std::string_view kAngleAttributes[] = { "delta", "theta", "angleSkew" };
constexpr std::string_view kDirectionAttributes[] = { "dir", "dirStart", "dirEnd" };

template <size_t N> bool IsOneOf(std::string_view name, const std::string_view (&names)[N])
{
    // The sizes are compared first because a string_view need not end in a null; strncasecmp then
    // ignores case, so "RADIUS" matches "radius" but "radiusX" does not.
    for (std::string_view known : names)
        if (known.size() == name.size() && strncasecmp(known.data(), name.data(), name.size()) == 0)
            return true;
    return false;
}

} // namespace

// `unit` is an index of the angular unit table; 3 and any index not handled here return the value
// as it is.
double LandXmlReadUnits::ToDegrees(double value, int unit)
{
    switch (unit) {
    case 1: // radians
        return value * 180.0 / M_PI;
    case 2: // grads
        return value * 0.9;
    // 12.3045 is 12 degrees, 30 minutes, 45 seconds: 12 + 30/60 + 45/3600 = 12.5125.
    case 4: { // dd.mm.ss: degrees, then minutes and seconds as decimals
        // The sign is taken off first because floor rounds downwards: -12.3045 would otherwise
        // start from -13 degrees.
        const double sign = value < 0.0 ? -1.0 : 1.0;
        const double a = std::fabs(value);
        const double degrees = std::floor(a);
        // The 1e-9 makes up for binary rounding: 0.29 * 100 comes out just under 29, and a bare
        // floor would give 28 minutes and about 100 seconds.
        const double minutes = std::floor((a - degrees) * 100.0 + 1e-9);
        const double seconds = ((a - degrees) * 100.0 - minutes) * 100.0;
        return sign * (degrees + minutes / 60.0 + seconds / 3600.0);
    }
    default:
        return value;
    }
}

double LandXmlReadUnits::Attribute(std::string_view name, double value) const
{
    // Spares the name searches below, which would otherwise run for each number of a file already
    // in project units.
    if (IsIdentity())
        return value;
    if (IsOneOf(name, kLengthAttributes))
        return Length(value);
    if (IsOneOf(name, kAreaAttributes))
        return value * area;
    if (IsOneOf(name, kVolumeAttributes))
        return value * volume;
    if (IsOneOf(name, kDirectionAttributes))
        return Direction(value);
    if (IsOneOf(name, kAngleAttributes))
        return Angle(value);
    return value;
}

// The reference is to the shared variable itself, so what it shows changes with the next Set or
// scope end; copy it to keep a conversion.
const LandXmlReadUnits& CurrentReadUnits()
{
    return g_units;
}

// The old conversion is saved before the body overwrites it. Scopes must therefore end in reverse
// order of their start for each to restore the right one.
ScopedReadUnits::ScopedReadUnits(const LandXmlReadUnits& units)
    : m_previous(g_units)
{
    g_units = units;
}

ScopedReadUnits::~ScopedReadUnits()
{
    g_units = m_previous;
}

// Leaves m_previous alone, so the enclosing scope still restores what was in force before it
// began.
void ScopedReadUnits::Set(const LandXmlReadUnits& units)
{
    g_units = units;
}

double ProjectMetresPerUnit()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetUnitsSettings() == nullptr)
        return 1.0;
    switch (CUnitsSettings::GetBaseDistanceUnit(app->GetUnitsSettings()->GetLengthUnit(0))) {
    case 2:
        return 0.3048;
    case 4:
        return 1200.0 / 3937.0;
    default:
        return 1.0;
    }
}

const char* ProjectDistanceUnitName()
{
    // Exact comparison works here because ProjectMetresPerUnit returns one of three fixed values.
    const double metres = ProjectMetresPerUnit();
    if (metres == 1.0)
        return "metres";
    return metres == 0.3048 ? "feet" : "US survey feet";
}

namespace {

const char* AngularUnitName(int unit)
{
    switch (unit) {
    case 1:
        return "radians";
    case 2:
        return "grads";
    case 4:
        return "degrees, minutes and seconds (dd.mm.ss)";
    default:
        return "decimal degrees";
    }
}

// The factor must equal one of these doubles exactly; everything else is named metres.
const char* LinearUnitName(double metres)
{
    if (metres == 0.3048)
        return "feet";
    if (metres == 1200.0 / 3937.0)
        return "US survey feet";
    if (metres == 0.0254)
        return "inches";
    if (metres == 1609.344)
        return "miles";
    if (metres == 0.001)
        return "millimetres";
    if (metres == 0.01)
        return "centimetres";
    if (metres == 1000.0)
        return "kilometres";
    return "metres";
}

} // namespace

namespace {

// Square metres of the area unit and cubic metres of the volume unit a unit
// system names (index of its table), 0 when it names none.
double SquareMetresOf(bool imperial, int index)
{
    // Entry 0 only fills the place of "no unit", so that the unit's index can be used directly.
    static constexpr double kMetricAreas[] = { 0.0, 1e4, 1.0, 1e-6, 1e-4 };
    static constexpr double kImperialAreas[] = { 0.0, 4046.8564224, 0.09290304, 0.00064516, 2589988.110336 };
    if (index < 1 || index > 4)
        return 0.0;
    return imperial ? kImperialAreas[index] : kMetricAreas[index];
}

double CubicMetresOf(bool imperial, int index)
{
    static constexpr double kMetricVolumes[] = { 0.0, 1.0, 0.001, 1e4 };
    static constexpr double kImperialVolumes[]
        = { 0.0, 0.003785411784, 0.00454609, 1.6387064e-5, 0.028316846592, 0.764554857984, 0.028316846592 };
    // The two tables differ in length, so each has its own upper bound: 6 for imperial, 3 for
    // metric.
    if (imperial)
        return index >= 1 && index <= 6 ? kImperialVolumes[index] : 0.0;
    return index >= 1 && index <= 3 ? kMetricVolumes[index] : 0.0;
}

} // namespace

// With `adopted` the linear, area and volume factors stay 1.0 and only the angle units can differ
// from the identity.
LandXmlReadUnits FileReadUnits(CLandXmlElement* unitSystem, bool adopted, CString& note)
{
    LandXmlReadUnits units;
    note.Empty();
    if (unitSystem == nullptr)
        return units;
    // The schema's default for an angular or direction unit left out.
    constexpr int kRadians = 1;
    bool hasLinear = false;
    if (auto* imperial = dynamic_cast<CImperial*>(unitSystem)) {
        hasLinear = imperial->HasLinearUnit();
        units.angular = imperial->HasAngularUnit() ? imperial->GetAngularUnit() : kRadians;
        units.direction = imperial->HasDirectionUnit() ? imperial->GetDirectionUnit() : kRadians;
        // Must come after the units were copied above: the returned conversion needs the file's
        // own units, while the element from here on describes angles already in decimal degrees.
        if (adopted) {
            imperial->SetAngularUnit(3);
            imperial->SetDirectionUnit(3);
        }
    } else if (auto* metric = dynamic_cast<CMetric*>(unitSystem)) {
        hasLinear = metric->HasLinearUnit();
        units.angular = metric->HasAngularUnit() ? metric->GetAngularUnit() : kRadians;
        units.direction = metric->HasDirectionUnit() ? metric->GetDirectionUnit() : kRadians;
        if (adopted) {
            metric->SetAngularUnit(3);
            metric->SetDirectionUnit(3);
        }
    }
    // "null" or a unit outside the table: as the model holds them.
    if (units.angular < 1 || units.angular > 4)
        units.angular = 3;
    if (units.direction < 1 || units.direction > 4)
        units.direction = 3;
    double metres = 1.0;
    CString label;
    if (hasLinear) {
        // A unit system owned by no CUnits: lent for the look-up only.
        CUnits holder;
        holder.SetUnitSystem(unitSystem);
        holder.ResolveLinearUnit(metres, label);
        holder.ReleaseUnitSystem();
    }
    // An empty label means no linear unit was resolved, and the factor stays 1.0. A file in feet
    // read into a metre project gets 0.3048 / 1.0 = 0.3048.
    if (!adopted && !label.IsEmpty())
        units.linear = metres / ProjectMetresPerUnit();
    if (units.linear != 1.0) {
        note.Format("lengths, coordinates, stations and elevations from %s to %s", LinearUnitName(metres),
            ProjectDistanceUnitName());
    }
    if (!adopted) {
        // Areas and volumes into the units a save declares for the project:
        // hectares and cubic metres, or square feet and cubic yards.
        const bool imperialFile = dynamic_cast<CImperial*>(unitSystem) != nullptr;
        int areaIndex = 0, volumeIndex = 0;
        if (auto* imperial = dynamic_cast<CImperial*>(unitSystem)) {
            areaIndex = imperial->HasAreaUnit() ? imperial->GetAreaUnit() : 0;
            volumeIndex = imperial->HasVolumeUnit() ? imperial->GetVolumeUnit() : 0;
        } else if (auto* metric = dynamic_cast<CMetric*>(unitSystem)) {
            areaIndex = metric->HasAreaUnit() ? metric->GetAreaUnit() : 0;
            volumeIndex = metric->HasVolumeUnit() ? metric->GetVolumeUnit() : 0;
        }
        // Lengths without a known unit are taken as project units above, so areas and volumes
        // derived from them must start from the same unit.
        const double fileLinear = label.IsEmpty() ? ProjectMetresPerUnit() : metres;
        double fileArea = SquareMetresOf(imperialFile, areaIndex);
        double fileVolume = CubicMetresOf(imperialFile, volumeIndex);
        if (fileArea == 0.0)
            fileArea = fileLinear * fileLinear;
        if (fileVolume == 0.0)
            fileVolume = fileLinear * fileLinear * fileLinear;
        const bool metricProject = ProjectMetresPerUnit() == 1.0;
        const double projectArea = metricProject ? 1e4 : 0.09290304;
        const double projectVolume = metricProject ? 1.0 : 0.764554857984;
        // A file in feet that names no area or volume unit, read into a project in feet, gives an
        // area factor of 1 and a volume factor of 0.028316846592 / 0.764554857984, or 1/27.
        units.area = fileArea / projectArea;
        units.volume = fileVolume / projectVolume;
        // Within rounding of the same unit: nothing to convert.
        if (std::fabs(units.area - 1.0) < 1e-12)
            units.area = 1.0;
        // Snapping to exactly 1.0 matters because IsIdentity and the note below compare without a
        // tolerance.
        if (std::fabs(units.volume - 1.0) < 1e-12)
            units.volume = 1.0;
        // Said beside converted lengths; a metric file's square metres
        // becoming hectares alone is no news to the user.
        if ((units.area != 1.0 || units.volume != 1.0) && !note.IsEmpty()) {
            note += "; ";
            note += metricProject ? "areas and volumes to hectares and cubic metres"
                                  : "areas and volumes to square feet and cubic yards";
        }
    }
    // Runs for adopted files too, since their angles are still converted. Decimal degrees add
    // nothing, so the note can stay empty.
    auto addAngles = [&](const char* what, int unit) {
        if (unit == 3)
            return;
        if (!note.IsEmpty())
            note += "; ";
        note += CString(what) + " from " + AngularUnitName(unit) + " to decimal degrees";
    };
    // Equal units share one phrase instead of being reported twice.
    if (units.angular == units.direction) {
        addAngles("angles and directions", units.angular);
    } else {
        addAngles("angles", units.angular);
        addAngles("directions", units.direction);
    }
    return units;
}
