// The curve's solver: from the parts its solve mode word names, every
// other part of the arc. The constants are the rounded ones the field
// program's files were made with; they are kept so that solved curves
// match those files to the last written decimal.
#include "roads/CoordGeomElements.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "roads/CoordGeomPoints.h"
#include "roads/RoadGridGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSolvePi = 3.1415926535898;
constexpr double kSolveTwoPi = 6.2831853071796;
constexpr double kSolveDegToRad = 0.017453292519943334;
constexpr double kSolveRadToDeg = 57.295779513082195;

// The degree of curve's base length: fixed, not converted with the unit.
constexpr double kDegreeBase = 100.0;

double DegreeArcOf(double radius) // F1
{
    return 36000.0 / (kSolveTwoPi * radius);
}
double DegreeChordOf(double radius) // F2
{
    return 2.0 * std::asin(kDegreeBase / 2.0 / radius) * kSolveRadToDeg;
}
double RadiusOfDegreeArc(double degree) // F3
{
    return 36000.0 / (kSolveTwoPi * degree);
}
double RadiusOfDegreeChord(double degree) // F4
{
    return kDegreeBase / 2.0 / std::sin(degree / 2.0 * kSolveDegToRad);
}
double DeltaOfLength(double length, double radius) // F5
{
    return 360.0 * length / (kSolveTwoPi * radius);
}
double DeltaOfChord(double chord, double radius) // F6
{
    return 2.0 * std::asin(chord / 2.0 / radius) * 180.0 / kSolvePi;
}
double LengthOf(double delta, double radius) // F7
{
    return delta / 360.0 * 2.0 * kSolvePi * radius;
}
double ChordOf(double delta, double radius) // F8
{
    return std::sin(delta / 2.0 * kSolvePi / 180.0) * 2.0 * radius;
}
double TangentOf(double delta, double radius) // F9
{
    return std::tan(delta / 2.0 * kSolveDegToRad) * radius;
}
double RadiusOfLengthDelta(double length, double delta) // F10
{
    return length * 360.0 / (kSolveTwoPi * delta);
}
double RadiusOfChordDelta(double chord, double delta) // F11
{
    return (chord / 2.0) / std::sin(delta / 2.0 * kSolvePi / 180.0);
}

// A half circle (to the rounding of the constants above): its tangents at
// the ends are parallel, so it has no PI and no tangent length.
bool IsHalfCircle(double delta)
{
    return std::fabs(delta - 180.0) < 1e-9;
}

} // namespace

// Everything one solve derives, kept apart until it has all come out
// finite; only then does the curve take it.
struct CCurve::Parts {
    double radius = 0.0;
    double delta = 0.0;
    double length = 0.0;
    double chord = 0.0;
    double tangent = 0.0;
    double degreeArc = 0.0;
    double degreeChord = 0.0;
    double chordDirection = 0.0;
    double dirStart = 0.0;
    double dirEnd = 0.0;
    bool moveCenter = false;
    bool moveEnd = false;
    bool movePI = false;
    bool halfCircle = false;
    cogo_point_rec center {};
    cogo_point_rec end {};
    cogo_point_rec pi {};
};

bool CCurve::PlacePI(Parts& p, const cogo_point_rec& s) const
{
    // A half circle is solved without a PI: there is none.
    if (IsHalfCircle(p.delta)) {
        p.halfCircle = true;
        p.tangent = 0.0;
        return true;
    }
    // The PI at the tangent length along the start direction.
    if (m_pi == nullptr)
        return true;
    p.movePI = true;
    p.pi = s;
    return cogo_point_by_bearing(&s, p.dirStart, p.tangent, &p.pi) != 0;
}

bool CCurve::PlaceFromStart(Parts& p, const cogo_point_rec& s, bool moveCenter) const
{
    // Chord direction and dirEnd from the start direction, then the centre
    // (where it is derived), the PI and the end.
    const int rot = m_rot.value;
    if (rot != kClockwise && rot != kCounterClockwise)
        return false;
    const double sign = rot == kClockwise ? 1.0 : -1.0;
    p.chordDirection = cogo_normalize_azimuth(p.dirStart + sign * p.delta / 2.0);
    p.dirEnd = cogo_normalize_azimuth(p.dirStart + sign * p.delta);
    if (moveCenter) {
        p.moveCenter = true;
        p.center = s;
        if (cogo_point_by_bearing(&s, cogo_normalize_azimuth(p.dirStart + sign * 90.0), p.radius, &p.center) == 0)
            return false;
    }
    if (!PlacePI(p, s))
        return false;
    p.moveEnd = true;
    p.end = s;
    return cogo_point_by_bearing(&s, p.chordDirection, p.chord, &p.end) != 0;
}

bool CCurve::SolveParts(Parts& p) const
{
    cogo_point_rec s, c, e;
    const bool haveStart = GeomPointRecord(m_start, &s);
    const bool haveCenter = GeomPointRecord(m_center, &c);
    const bool haveEnd = GeomPointRecord(m_end, &e);
    if (!haveStart || m_center == nullptr || m_end == nullptr)
        return false;
    const int rot = m_rot.value;
    const bool turns = rot == kClockwise || rot == kCounterClockwise;
    p.radius = m_radius.value;
    p.delta = m_delta.value;
    p.length = m_length.value;
    p.chord = m_chord.value;
    p.degreeArc = m_degreeArc;
    p.degreeChord = m_degreeChord;
    p.dirStart = m_dirStart.value;

    // A chord of the diameter to the rounding of a radius taken from
    // coordinates is the diameter: a half circle.
    auto chordFits = [&]() {
        const double diameter = 2.0 * p.radius;
        if (p.chord > diameter && p.chord - diameter <= 1e-9 * std::max(1.0, diameter))
            p.chord = diameter;
        return diameter >= p.chord;
    };

    switch (m_solveMode) {
    case 15: {
        if (!haveCenter || !haveEnd || !turns)
            return false;
        p.chord = cogo_distance(&s, &e);
        p.chordDirection = cogo_azimuth(&s, &e);
        p.radius = cogo_distance(&s, &c);
        const double toStart = cogo_azimuth(&c, &s);
        const double toEnd = cogo_azimuth(&c, &e);
        if (rot == kClockwise) {
            p.delta = cogo_normalize_azimuth(cogo_angle_difference(toStart, toEnd));
            p.dirStart = p.chordDirection - p.delta / 2.0;
            p.dirEnd = p.dirStart + p.delta;
        } else {
            p.delta = cogo_normalize_azimuth(cogo_angle_difference(toEnd, toStart));
            p.dirStart = p.chordDirection + p.delta / 2.0;
            p.dirEnd = p.dirStart - p.delta;
        }
        p.dirStart = cogo_normalize_azimuth(p.dirStart);
        p.dirEnd = cogo_normalize_azimuth(p.dirEnd);
        p.degreeArc = DegreeArcOf(p.radius);
        p.degreeChord = DegreeChordOf(p.radius);
        p.length = LengthOf(p.delta, p.radius);
        p.tangent = TangentOf(p.delta, p.radius);
        return PlacePI(p, s);
    }
    case 2091:
    case 2123:
    case 3083:
        if (!haveCenter)
            return false;
        p.radius = cogo_distance(&s, &c);
        break;
    case 2105:
    case 2137:
    case 3097:
        if (p.radius == 0.0)
            return false;
        break;
    case 2345:
    case 2377:
    case 3337:
        p.radius = RadiusOfDegreeArc(p.degreeArc);
        break;
    case 2601:
    case 2633:
    case 3593:
        p.radius = RadiusOfDegreeChord(p.degreeChord);
        break;
    case 3113:
    case 3145:
        // Both extents given: they fix the radius.
        if (m_solveMode == 3113) {
            if (p.length == 0.0)
                return false;
            p.radius = RadiusOfLengthDelta(p.length, p.delta);
            p.chord = ChordOf(p.delta, p.radius);
        } else {
            p.radius = RadiusOfChordDelta(p.chord, p.delta);
            p.length = LengthOf(p.delta, p.radius);
        }
        p.tangent = TangentOf(p.delta, p.radius);
        p.degreeArc = DegreeArcOf(p.radius);
        p.degreeChord = DegreeChordOf(p.radius);
        return PlaceFromStart(p, s, true);
    default:
        // 2153 (arc length and chord) over-determines the arc; every other
        // word names too little or too much.
        return false;
    }
    // The extent from the arc length, the chord or the delta, whichever the
    // mode gives with the radius.
    if (m_solveMode & kGivenLength) {
        if (p.length == 0.0)
            return false;
        p.delta = DeltaOfLength(p.length, p.radius);
        p.chord = ChordOf(p.delta, p.radius);
    } else if (m_solveMode & kGivenChord) {
        if (!chordFits())
            return false;
        p.delta = DeltaOfChord(p.chord, p.radius);
        p.length = LengthOf(p.delta, p.radius);
    } else {
        p.length = LengthOf(p.delta, p.radius);
        p.chord = ChordOf(p.delta, p.radius);
    }
    p.tangent = TangentOf(p.delta, p.radius);
    // A degree of curve that was given stays as given.
    if (!(m_solveMode & kGivenDegreeArc))
        p.degreeArc = DegreeArcOf(p.radius);
    if (!(m_solveMode & kGivenDegreeChord))
        p.degreeChord = DegreeChordOf(p.radius);
    // The centre cases keep their centre; the others place it.
    return PlaceFromStart(p, s, (m_solveMode & kGivenCenter) == 0);
}

double CCurve::DegreeOfRadius(double radius, bool chord)
{
    return chord ? DegreeChordOf(radius) : DegreeArcOf(radius);
}

double CCurve::RadiusOfDegree(double degree, bool chord)
{
    return chord ? RadiusOfDegreeChord(degree) : RadiusOfDegreeArc(degree);
}

int CCurve::Solve()
{
    const RoadGridGeometry grid;
    Parts p;
    if (!SolveParts(p))
        return 0;
    // A radius of 0 or parts that overflow would put "inf" or "nan" into the
    // file; such a solve fails instead and the curve stays as it was.
    const double parts[] = { p.radius, p.delta, p.length, p.chord, p.tangent, p.degreeArc, p.chordDirection,
        p.dirStart, p.dirEnd };
    for (double value : parts)
        if (!std::isfinite(value))
            return 0;
    if (p.radius == 0.0)
        return 0;
    auto planeOk = [](bool moved, const cogo_point_rec& point) {
        return !moved || (std::isfinite(point.east) && std::isfinite(point.north) && cogo_point_has_position(&point));
    };
    if (!planeOk(p.moveCenter, p.center) || !planeOk(p.moveEnd, p.end) || !planeOk(p.movePI, p.pi))
        return 0;

    SetRadius(p.radius);
    SetDelta(p.delta);
    SetLength(p.length);
    SetChord(p.chord);
    if (p.halfCircle) {
        // A PI placed for an earlier shape of the curve would stand for a
        // point the half circle does not have.
        ClearTangent();
        SetPI(nullptr);
    } else {
        SetTangent(p.tangent);
    }
    SetDirStart(p.dirStart);
    SetDirEnd(p.dirEnd);
    SetRot(m_rot.value);
    // The solve never computes a station: staStart stays as given (a file's
    // curve without one is saved without one, never at station 0).
    m_degreeArc = p.degreeArc;
    // A radius below 50 has no chord of 100: the chord degree has no value.
    m_degreeChord = std::isfinite(p.degreeChord) ? p.degreeChord : cogo_no_value;
    m_chordDirection = p.chordDirection;
    MovePoints(p);
    return 1;
}

int CCurve::PointsFromStart()
{
    const RoadGridGeometry grid;
    cogo_point_rec s;
    if (!GeomPointRecord(m_start, &s))
        return 0;
    Parts p;
    p.radius = m_radius.value;
    p.delta = m_delta.value;
    p.chord = m_chord.value;
    p.tangent = m_tangent.value;
    p.dirStart = m_dirStart.value;
    if (!PlaceFromStart(p, s, true) || !std::isfinite(p.chordDirection) || !std::isfinite(p.dirEnd))
        return 0;
    m_chordDirection = p.chordDirection;
    m_dirEnd.value = p.dirEnd;
    MovePoints(p);
    return 1;
}

void CCurve::MovePoints(const Parts& p)
{
    // Only northings and eastings: elevations stay as they are.
    auto move = [](CLandXmlPoint* point, bool moved, const cogo_point_rec& place) {
        if (!moved || point == nullptr)
            return;
        point->SetNorthing(place.north);
        point->SetEasting(place.east);
    };
    move(m_center, p.moveCenter, p.center);
    move(m_pi, p.movePI, p.pi);
    move(m_end, p.moveEnd, p.end);
}
