#include "roads/CSpiral.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlReadUnits.h"
#include "model/LandXmlEnums.h"
#include "platform/scene/Scene.h"
#include "roads/CCoordGeom.h"
#include "roads/CoordGeomElements.h"
#include "roads/CoordGeomPoints.h"
#include "roads/RoadGridGeometry.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

namespace {

// The type id of "Spiral": its index in the reader's table of names.
constexpr int32_t kSpiralTypeId = 17;
// The rounded constants the field program's spirals were computed with.
constexpr double kSpiralPi = 3.1415926535898;
constexpr double kSeriesDegToRad = 0.017453292519943334;
// The terms of the clothoid series: enough for spiral angles far beyond
// any road's.
constexpr int kSeriesTerms = 8;
// The steps of the nearest-point search, coarse to fine.
constexpr double kSearchSteps[] = { 100.0, 10.0, 1.0, 0.1, 0.01, 0.001, 0.0001 };
constexpr double kSearchStart = 0.0001;

double SpiralFactorial(double n)
{
    double product = 1.0;
    for (long i = 2; i <= static_cast<long>(n); ++i)
        product *= static_cast<double>(i);
    return product;
}

// A radius attribute: "INF" or "-INF" marks it infinite; a number is the
// radius and clears that mark. A text that is neither is ignored, as any
// attribute that does not read: clearing the mark without a radius would
// leave the spiral a kind that its file, written back, no longer says.
void ReadSpiralRadius(LandXmlAttributes attributes, const char* name, GeomValue<double>& radius, bool& infinite)
{
    const char* text = CLandXmlElement::FindAttributeValue(name, attributes);
    if (text == nullptr)
        return;
    if (std::strcmp(text, "INF") == 0 || std::strcmp(text, "-INF") == 0) {
        infinite = true;
        radius.has = true;
        return;
    }
    double value = 0.0;
    if (!ParseGeomNumber(text, &value))
        return;
    infinite = false;
    radius.Set(CurrentReadUnits().Length(value));
}

void WriteSpiralRadius(const char* name, const GeomValue<double>& radius, bool infinite, CLandXmlWriter& writer)
{
    if (!radius.has)
        return;
    if (!infinite) {
        WriteGeomDouble(name, radius, writer);
        return;
    }
    writer.Write(" ");
    writer.Write(name);
    writer.Write("=\"INF\"");
}

// The sum of the clothoid series for X (`odd` 0: t^(2i-2) / ((2i-2)! (4i-3)))
// or Y (`odd` 1: t^(2i-1) / ((2i-1)! (4i-1))), alternating in sign, with t
// the spiral angle in radians.
double ClothoidSeries(double thetaDegrees, int odd)
{
    const double t = thetaDegrees * kSeriesDegToRad;
    double sum = 0.0;
    for (int i = 1; i <= kSeriesTerms; ++i) {
        const double sign = (i % 2 == 1) ? 1.0 : -1.0;
        const int power = 2 * i - 2 + odd;
        sum += sign * std::pow(t, power) / (SpiralFactorial(power) * (4 * i - 3 + 2 * odd));
    }
    return sum;
}

} // namespace

// What locating a point on the spiral needs: the straight end (origin), the
// other end, the finite radius, the length, the azimuth from the origin to
// the PI and whether the spiral is traced back from its end.
struct CSpiral::Frame {
    cogo_point_rec origin {};
    cogo_point_rec other {};
    cogo_point_rec pi {};
    double radius = 0.0;
    double length = 0.0;
    double originToPI = 0.0;
    bool exit = false;
    bool clockwise = true;
};

// A compound spiral laid out from its start: the heading (radians, an
// azimuth) turns by the integral of a curvature that changes linearly from
// k1 at the start to k2 at the end (signed, + turning right).
struct CSpiral::CompoundFrame {
    double east = 0.0;
    double north = 0.0;
    double startElevation = cogo_no_value;
    double endElevation = cogo_no_value;
    double heading = 0.0;
    double k1 = 0.0;
    double k2 = 0.0;
    double length = 0.0;

    double HeadingAt(double s) const { return heading + k1 * s + (k2 - k1) * s * s / (2.0 * length); }

    // The plan displacement from distance a to distance b along the spiral:
    // five-point Gauss-Legendre over pieces of at most 10 units, far finer
    // than a millimetre for any road's curvature.
    void Advance(double a, double b, double* east, double* north) const
    {
        static constexpr double kNodes[] = { 0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
            0.9061798459386640 };
        static constexpr double kWeights[] = { 0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
            0.2369268850561891, 0.2369268850561891 };
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(b - a) / 10.0)));
        const double h = (b - a) / pieces;
        double de = 0.0, dn = 0.0;
        for (int i = 0; i < pieces; ++i) {
            const double middle = a + (i + 0.5) * h;
            for (size_t k = 0; k < std::size(kNodes); ++k) {
                const double t = HeadingAt(middle + kNodes[k] * h / 2.0);
                de += kWeights[k] * std::sin(t);
                dn += kWeights[k] * std::cos(t);
            }
        }
        *east += de * h / 2.0;
        *north += dn * h / 2.0;
    }
};

CSpiral::CSpiral(CLandXmlElement* parent)
{
    SetParent(parent);
    SetTypeId(kSpiralTypeId);
}

CSpiral::CSpiral(const CSpiral& other)
{
    SetTypeId(kSpiralTypeId);
    CopyAttributes(other);
    SetParent(other.GetParent());
    SetStart(ResolvedGeomPointCopy(other.m_start));
    SetEnd(ResolvedGeomPointCopy(other.m_end));
    SetPI(ResolvedGeomPointCopy(other.m_pi));
}

CSpiral::~CSpiral()
{
    delete m_start;
    delete m_pi;
    delete m_end;
}

void CSpiral::SetStart(CStart* start)
{
    ReplaceGeomPoint(m_start, start);
}

void CSpiral::SetPI(CPI* pi)
{
    ReplaceGeomPoint(m_pi, pi);
}

void CSpiral::SetEnd(CEnd* end)
{
    ReplaceGeomPoint(m_end, end);
}

void CSpiral::SetRadiusStartInfinite(bool infinite)
{
    m_radiusStartInfinite = infinite;
    m_radiusStart.has = true;
}

void CSpiral::SetRadiusEndInfinite(bool infinite)
{
    m_radiusEndInfinite = infinite;
    m_radiusEnd.has = true;
}

void CSpiral::ResetAttributes()
{
    m_length = {};
    m_radiusEnd = {};
    m_radiusStart = {};
    m_rot = {};
    m_spiType = {};
    m_chord = {};
    m_constant = {};
    m_desc = {};
    m_dirEnd = {};
    m_dirStart = {};
    m_name = {};
    m_theta = {};
    m_totalY = {};
    m_totalX = {};
    m_staStart = {};
    m_state = {};
    m_tanLong = {};
    m_tanShort = {};
    m_oid = {};
    m_radiusStartInfinite = true;
    m_radiusEndInfinite = false;
}

void CSpiral::CopyAttributes(const CSpiral& other)
{
    m_solveMode = other.m_solveMode;
    m_radiusStartInfinite = other.m_radiusStartInfinite;
    m_radiusEndInfinite = other.m_radiusEndInfinite;
    // Every attribute as the other holds it where it is set.
    auto copy = [](auto& mine, const auto& theirs) {
        if (theirs.has)
            mine = theirs;
    };
    copy(m_length, other.m_length);
    copy(m_radiusEnd, other.m_radiusEnd);
    copy(m_radiusStart, other.m_radiusStart);
    copy(m_rot, other.m_rot);
    copy(m_spiType, other.m_spiType);
    copy(m_chord, other.m_chord);
    copy(m_constant, other.m_constant);
    copy(m_desc, other.m_desc);
    copy(m_dirEnd, other.m_dirEnd);
    copy(m_dirStart, other.m_dirStart);
    copy(m_name, other.m_name);
    copy(m_theta, other.m_theta);
    copy(m_totalY, other.m_totalY);
    copy(m_totalX, other.m_totalX);
    copy(m_staStart, other.m_staStart);
    copy(m_state, other.m_state);
    copy(m_tanLong, other.m_tanLong);
    copy(m_tanShort, other.m_tanShort);
    copy(m_oid, other.m_oid);
}

void CSpiral::CopyFrom(const CSpiral& other)
{
    if (this == &other)
        return;
    ResetAttributes();
    CopyAttributes(other);
    SetParent(other.GetParent());
    SetStart(ResolvedGeomPointCopy(other.m_start));
    SetEnd(ResolvedGeomPointCopy(other.m_end));
    SetPI(ResolvedGeomPointCopy(other.m_pi));
    m_children.DeleteAll();
}

void CSpiral::CreatePoints()
{
    SetStart(NewGeomPointAtOrigin<CStart>());
    SetPI(NewGeomPointAtOrigin<CPI>());
    SetEnd(NewGeomPointAtOrigin<CEnd>());
    SetStaStart(0.0);
    SetRot(kClockwise);
    SetSpiType(kClothoid);
    SetRadiusStart(0.0);
    SetRadiusEnd(0.0);
    SetLength(0.0);
}

double CSpiral::SeriesX(double s, double theta)
{
    return s * ClothoidSeries(theta, 0);
}

double CSpiral::SeriesY(double s, double theta)
{
    return s * ClothoidSeries(theta, 1);
}

bool CSpiral::GetFrame(Frame& frame) const
{
    if (m_radiusStartInfinite == m_radiusEndInfinite || m_spiType.value != kClothoid || m_length.value == 0.0)
        return false;
    if (m_radiusStart.value == 0.0 && m_radiusEnd.value == 0.0)
        return false;
    // A rotation the file left out (or gave as "null") has no side to turn
    // to: such a spiral locates nothing.
    if (m_rot.value != kClockwise && m_rot.value != kCounterClockwise)
        return false;
    cogo_point_rec start, end;
    if (!GeomPointRecord(m_start, &start) || !GeomPointRecord(m_end, &end) || !GeomPointRecord(m_pi, &frame.pi))
        return false;
    frame.exit = m_radiusEndInfinite;
    frame.origin = frame.exit ? end : start;
    frame.other = frame.exit ? start : end;
    frame.radius = frame.exit ? m_radiusStart.value : m_radiusEnd.value;
    frame.length = m_length.value;
    frame.clockwise = m_rot.value == kClockwise;
    frame.originToPI = cogo_azimuth(&frame.origin, &frame.pi);
    return cogo_is_valid(frame.originToPI) != 0;
}

bool CSpiral::PointOnSpiral(const Frame& frame, double s, cogo_point_rec* out) const
{
    const double theta = s * 90.0 / ((frame.radius * frame.length / s) * kSpiralPi);
    const double x = SeriesX(s, theta);
    const double y = SeriesY(s, theta);
    double deflection = std::atan(y / x) * 180.0 / kSpiralPi;
    const double chord = std::sqrt(x * x + y * y);
    if (frame.exit)
        deflection = -deflection;
    const double azimuth = frame.clockwise ? frame.originToPI + deflection : frame.originToPI - deflection;
    *out = frame.origin;
    return std::isfinite(azimuth) && std::isfinite(chord)
        && cogo_point_by_bearing(&frame.origin, azimuth, chord, out) != 0;
}

int CSpiral::PointAt(cogo_point_rec* point, double distance, double offset)
{
    const RoadGridGeometry grid;
    if (point == nullptr || m_start == nullptr || m_pi == nullptr || m_end == nullptr)
        return 0;
    if (IsCompound()) {
        CompoundFrame frame;
        return GetLocatingCompoundFrame(frame) ? CompoundPointAt(frame, point, distance, offset) : 0;
    }
    if (m_rot.value != kClockwise && m_rot.value != kCounterClockwise)
        return 0;
    cogo_point_rec start, pi, end;
    GeomPointRecord(m_start, &start);
    GeomPointRecord(m_pi, &pi);
    GeomPointRecord(m_end, &end);
    if (cogo_spiral_setup(&start, &pi, &end, m_length.value, m_radiusStartInfinite ? 1 : 0, m_radiusStart.value,
            m_radiusEndInfinite ? 1 : 0, m_radiusEnd.value, m_rot.value == kClockwise ? 1 : 0,
            m_spiType.value == kClothoid ? 1 : 0)
        == 0)
        return 0;
    cogo_point_rec result = *point;
    if (cogo_spiral_point(distance, offset, &result) == 0 || !std::isfinite(result.east)
        || !std::isfinite(result.north))
        return 0;
    point->east = result.east;
    point->north = result.north;
    point->elevation = result.elevation;
    return distance < m_length.value + 0.001 ? 1 : 0;
}

int CSpiral::DistanceOffsetOf(double* distance, double* offset, double easting, double northing)
{
    const RoadGridGeometry grid;
    if (IsCompound()) {
        CompoundFrame compound;
        return GetLocatingCompoundFrame(compound)
            ? CompoundDistanceOffsetOf(compound, distance, offset, easting, northing)
            : 0;
    }
    Frame frame;
    if (!GetFrame(frame))
        return 0;
    cogo_point_rec b;
    cogo_point_init(&b);
    b.east = easting;
    b.north = northing;
    if (!cogo_point_has_position(&b))
        return 0;
    // The normals to the two end tangents meet at C, inside the turn.
    const double otherToPI = cogo_azimuth(&frame.other, &frame.pi);
    cogo_point_rec c, spare;
    cogo_point_init(&c);
    cogo_point_init(&spare);
    if (!cogo_is_valid(otherToPI)
        || cogo_intersect(&frame.origin, &frame.other, 1, &c, &spare, frame.originToPI + 90.0, otherToPI + 90.0) == 0)
        return 0;
    // Beside the spiral: the position lies in the wedge at C between the
    // normals (within 2 degrees).
    const double wedge = std::fabs(cogo_angle_right(&frame.origin, &c, &frame.other));
    const double toOrigin = std::fabs(cogo_angle_right(&frame.origin, &c, &b));
    const double toOther = std::fabs(cogo_angle_right(&frame.other, &c, &b));
    if (!std::isfinite(wedge + toOrigin + toOther) || std::fabs(wedge - (toOrigin + toOther)) >= 2.0)
        return 0;

    const double length = frame.length;
    double lo = kSearchStart;
    double hi = length;
    double bestS = lo;
    double bestD = 0.0;
    cogo_point_rec best = frame.origin;
    for (double step : kSearchSteps) {
        bool first = true;
        for (double s = lo; s < hi; s += step) {
            cogo_point_rec on;
            if (!PointOnSpiral(frame, s, &on))
                return 0;
            const double d = std::hypot(on.east - b.east, on.north - b.north);
            if (first || std::fabs(d) < bestD) {
                bestD = d;
                bestS = s;
                best = on;
                first = false;
            }
        }
        lo = bestS - step;
        if (lo <= 0.0)
            lo = kSearchStart;
        hi = bestS + step;
        if (hi > length)
            hi = length;
    }
    // The search ends a step short of the ends and finds the nearest point
    // only to where the distance stops changing: the foot of the
    // perpendicular follows by projection steps along the tangent. A foot
    // beyond either end is reported there, so that a position past a joint
    // is taken by the element that holds it, not at this one's end.
    {
        const double turn = (frame.clockwise ? 1.0 : -1.0) * (frame.exit ? -1.0 : 1.0);
        double s = bestS;
        for (int i = 0; i < 40; ++i) {
            const double thetaDeg = s * s * 90.0 / (frame.radius * frame.length * kSpiralPi);
            const double azimuth = (frame.originToPI + turn * thetaDeg) * kSpiralPi / 180.0;
            const double along = (b.east - best.east) * std::sin(azimuth) + (b.north - best.north) * std::cos(azimuth);
            double next = s + along;
            if (next < kSearchStart) {
                // Before the straight end the tangent there is the road.
                bestS = kSearchStart + along;
                bestD = std::fabs(
                    (b.east - best.east) * std::cos(azimuth) - (b.north - best.north) * std::sin(azimuth));
                s = kSearchStart;
                break;
            }
            next = std::min(next, 2.0 * length);
            cogo_point_rec on;
            if (!PointOnSpiral(frame, next, &on))
                break;
            best = on;
            s = next;
            bestS = s;
            bestD = std::hypot(on.east - b.east, on.north - b.north);
            if (std::fabs(along) < 1e-10)
                break;
        }
    }
    const bool nearerThanPosition = std::hypot(best.east - c.east, best.north - c.north)
        < std::hypot(b.east - c.east, b.north - c.north);
    double across = bestD;
    if (frame.clockwise)
        across = nearerThanPosition ? -bestD : bestD;
    else
        across = nearerThanPosition ? bestD : -bestD;
    if (distance != nullptr)
        *distance = frame.exit ? length - bestS : bestS;
    if (offset != nullptr)
        *offset = across;
    return 1;
}

bool CSpiral::IsCompound() const
{
    return !m_radiusStartInfinite && !m_radiusEndInfinite && m_radiusStart.has && m_radiusEnd.has;
}

bool CSpiral::GetCompoundFrame(CompoundFrame& frame, double* endMiss) const
{
    if (!IsCompound() || m_spiType.value != kClothoid
        || (m_rot.value != kClockwise && m_rot.value != kCounterClockwise))
        return false;
    const double r1 = m_radiusStart.value, r2 = m_radiusEnd.value, length = m_length.value;
    if (!(r1 > 0.0) || !(r2 > 0.0) || !(length > 0.0) || !std::isfinite(r1 + r2 + length))
        return false;
    cogo_point_rec start, pi, end;
    if (!GeomPointRecord(m_start, &start) || !GeomPointRecord(m_pi, &pi) || !GeomPointRecord(m_end, &end))
        return false;
    const double de = pi.east - start.east, dn = pi.north - start.north;
    if (std::hypot(de, dn) < 1e-9)
        return false;
    const double sign = m_rot.value == kClockwise ? 1.0 : -1.0;
    frame.east = start.east;
    frame.north = start.north;
    frame.startElevation = start.elevation;
    frame.endElevation = end.elevation;
    frame.heading = std::atan2(de, dn);
    frame.k1 = sign / r1;
    frame.k2 = sign / r2;
    frame.length = length;
    if (endMiss != nullptr) {
        double east = frame.east, north = frame.north;
        frame.Advance(0.0, length, &east, &north);
        *endMiss = std::hypot(east - end.east, north - end.north);
    }
    return true;
}

bool CSpiral::GetLocatingCompoundFrame(CompoundFrame& frame) const
{
    // A spiral whose file end lies elsewhere than its radii and length
    // place it is not the curve the file means: it locates nothing (and the
    // load and staking say why) rather than stations that disagree with
    // the file's own points.
    double miss = 0.0;
    return GetCompoundFrame(frame, &miss) && miss <= 0.001 / ProjectMetresPerUnit();
}

int CSpiral::CompoundPointAt(const CompoundFrame& frame, cogo_point_rec* point, double distance, double offset) const
{
    if (!std::isfinite(distance) || !std::isfinite(offset))
        return 0;
    double east = frame.east, north = frame.north;
    frame.Advance(0.0, distance, &east, &north);
    // Offsets are square to the heading there, positive to the right.
    const double heading = frame.HeadingAt(distance);
    point->east = east + offset * std::cos(heading);
    point->north = north - offset * std::sin(heading);
    if (cogo_is_valid(frame.startElevation) && cogo_is_valid(frame.endElevation))
        point->elevation
            = frame.startElevation + (frame.endElevation - frame.startElevation) * distance / frame.length;
    else
        point->elevation = frame.startElevation;
    return distance < frame.length + 0.001 ? 1 : 0;
}

int CSpiral::CompoundDistanceOffsetOf(
    const CompoundFrame& frame, double* distance, double* offset, double easting, double northing) const
{
    if (!std::isfinite(easting) || !std::isfinite(northing) || !cogo_is_valid(easting) || !cogo_is_valid(northing))
        return 0;
    // The nearest of points every 5 units or less, then the foot of the
    // perpendicular by projection steps (each moves along the spiral by the
    // distance along its tangent to the position).
    const double length = frame.length;
    const int samples = std::max(16, static_cast<int>(std::ceil(length / 5.0)));
    const double step = length / samples;
    double east = frame.east, north = frame.north;
    double bestS = 0.0, bestEast = east, bestNorth = north;
    double bestD = std::hypot(easting - east, northing - north);
    for (int i = 1; i <= samples; ++i) {
        frame.Advance((i - 1) * step, i * step, &east, &north);
        const double d = std::hypot(easting - east, northing - north);
        if (d < bestD) {
            bestD = d;
            bestS = i * step;
            bestEast = east;
            bestNorth = north;
        }
    }
    double s = bestS;
    east = bestEast;
    north = bestNorth;
    for (int i = 0; i < 60; ++i) {
        const double heading = frame.HeadingAt(s);
        const double along = (easting - east) * std::sin(heading) + (northing - north) * std::cos(heading);
        if (std::fabs(along) < 1e-10)
            break;
        const double next = std::clamp(s + along, -length, 2.0 * length);
        frame.Advance(s, next, &east, &north);
        if (next == s)
            break;
        s = next;
    }
    const double heading = frame.HeadingAt(s);
    if (distance != nullptr)
        *distance = s;
    if (offset != nullptr)
        *offset = (easting - east) * std::cos(heading) - (northing - north) * std::sin(heading);
    return 1;
}

int CSpiral::DrawCompound(const CompoundFrame& frame)
{
    auto pointAt = [&](double s, cogo_point_rec* vertex) {
        cogo_point_init(vertex);
        vertex->east = frame.east;
        vertex->north = frame.north;
        frame.Advance(0.0, s, &vertex->east, &vertex->north);
        return true;
    };
    cogo_point_rec first, last;
    pointAt(0.0, &first);
    pointAt(frame.length, &last);
    return DrawPolyline(frame.length, first, last, pointAt);
}

CString CSpiral::WhyLocatesNothing() const
{
    if (!HasAllPoints())
        return "it lacks its Start, PI or End point";
    if (m_radiusStartInfinite && m_radiusEndInfinite)
        return "both of its radii are infinite";
    if (m_spiType.value != kClothoid) {
        const char* type = m_spiType.has ? GetSpiralTypeName(m_spiType.value) : nullptr;
        return CString("its type (") + (type != nullptr && *type != '\0' ? type : "none given")
            + ") is not computed; only clothoids are";
    }
    if (m_rot.value != kClockwise && m_rot.value != kCounterClockwise)
        return "it has no rotation (cw or ccw)";
    if (!(m_length.value > 0.0))
        return "it has no length";
    if (IsCompound()) {
        CompoundFrame frame;
        double miss = 0.0;
        if (!GetCompoundFrame(frame, &miss))
            return "its radii, length and tangent do not lay it out";
        if (!(miss <= 0.001 / ProjectMetresPerUnit())) {
            CString text;
            text.Format("its End lies %.3f from where its radii and length place it from its Start along the "
                        "tangent to its PI",
                miss);
            return text;
        }
        return CString();
    }
    if (m_radiusStartInfinite == m_radiusEndInfinite || (m_radiusStart.value == 0.0 && m_radiusEnd.value == 0.0))
        return "it has no radius";
    Frame frame;
    if (!GetFrame(frame))
        return "its points do not lay it out";
    return CString();
}

int CSpiral::IntersectBearing(const cogo_point_rec*, double, cogo_point_rec*, cogo_point_rec*)
{
    return 0;
}

int CSpiral::Solve()
{
    const RoadGridGeometry grid;
    if (m_radiusStartInfinite == m_radiusEndInfinite || m_spiType.value != kClothoid)
        return 0;
    // Without a side to turn to the spiral is not computed, and a solve
    // from its points would mark a rotation it does not have (written as
    // "null", which no LandXML reader takes).
    const int rot = m_rot.value;
    if (rot != kClockwise && rot != kCounterClockwise)
        return 0;
    const bool exit = m_radiusEndInfinite;
    cogo_point_rec start, pi, end;
    if (!GeomPointRecord(m_start, &start) || m_end == nullptr || m_pi == nullptr)
        return 0;
    double chord = 0.0, dirStart = 0.0, dirEnd = 0.0, theta = 0.0;
    cogo_point_rec newEnd = start, newPI = start;
    bool movePoints = false;
    if (m_solveMode == kSolveFromPoints) {
        if (!GeomPointRecord(m_pi, &pi) || !GeomPointRecord(m_end, &end))
            return 0;
        chord = cogo_distance(&start, &end);
        dirStart = cogo_azimuth(&start, &pi);
        dirEnd = cogo_azimuth(&pi, &end);
        // The spiral angle signed by the turn (+ right, - left), entry or
        // exit alike, as the rotation says.
        theta = cogo_angle_difference(dirStart, dirEnd);
        if (!cogo_is_valid(dirStart) || !cogo_is_valid(dirEnd) || !cogo_is_valid(theta))
            return 0;
    } else if (m_solveMode == kSolveFromStart) {
        const double length = m_length.value;
        const double radius = exit ? m_radiusStart.value : m_radiusEnd.value;
        // A new spiral is joined to its alignment before a length and
        // radius are typed: nothing to solve yet.
        if (length == 0.0 || radius == 0.0)
            return 0;
        theta = length * 90.0 / (radius * kSpiralPi);
        const double x = SeriesX(length, theta);
        const double y = SeriesY(length, theta);
        double deflection = std::atan(y / x) * 180.0 / kSpiralPi;
        const double longTangent = x - y / std::tan(theta * kSpiralPi / 180.0);
        chord = std::sqrt(x * x + y * y);
        if (exit)
            deflection = theta - deflection;
        dirStart = m_dirStart.value;
        double chordAzimuth;
        // theta takes the sign of the turn (+ right, - left), entry or exit
        // alike.
        if (rot == kClockwise) {
            chordAzimuth = dirStart + deflection;
            dirEnd = dirStart + theta;
        } else {
            chordAzimuth = dirStart - deflection;
            dirEnd = dirStart - theta;
            theta = -theta;
        }
        if (!std::isfinite(chordAzimuth) || !std::isfinite(longTangent)
            || cogo_point_by_bearing(&start, chordAzimuth, chord, &newEnd) == 0)
            return 0;
        // The long tangent lies on the straight side.
        if (exit)
            cogo_point_by_bearing(&newEnd, dirEnd + 180.0, longTangent, &newPI);
        else
            cogo_point_by_bearing(&start, dirStart, longTangent, &newPI);
        movePoints = true;
    } else {
        return 0;
    }
    const double values[] = { chord, dirStart, dirEnd, theta };
    for (double value : values)
        if (!std::isfinite(value))
            return 0;
    if (movePoints
        && (!std::isfinite(newEnd.east) || !std::isfinite(newEnd.north) || !std::isfinite(newPI.east)
            || !std::isfinite(newPI.north) || !cogo_point_has_position(&newEnd)
            || !cogo_point_has_position(&newPI)))
        return 0;
    m_chord.Set(chord);
    m_dirStart.Set(dirStart);
    m_dirEnd.Set(dirEnd);
    m_theta.Set(theta);
    if (movePoints) {
        m_end->SetNorthing(newEnd.north);
        m_end->SetEasting(newEnd.east);
        m_pi->SetNorthing(newPI.north);
        m_pi->SetEasting(newPI.east);
    }
    m_length.has = true;
    m_radiusEnd.has = true;
    m_radiusStart.has = true;
    m_rot.has = true;
    m_spiType.has = true;
    // staStart is never computed here: it stays as given.
    return 1;
}

int CSpiral::SolveFromPoints()
{
    const int mode = m_solveMode;
    m_solveMode = kSolveFromPoints;
    const int result = Solve();
    m_solveMode = mode;
    return result;
}

int CSpiral::RechainFrom(const CLandXmlPoint* point, double dir, int calculateDirections)
{
    const RoadGridGeometry grid;
    if (point == nullptr || m_start == nullptr)
        return 0;
    // The spiral takes the joint's position, not a reference to it.
    MoveGeomPointTo(m_start, point, false);
    if (calculateDirections == 1)
        SetDirStart(dir);
    const int mode = m_solveMode;
    m_solveMode = kSolveFromStart;
    const int result = Solve();
    m_solveMode = mode;
    return result;
}

int CSpiral::Draw()
{
    const RoadGridGeometry grid;
    if (IsCompound()) {
        CompoundFrame compound;
        return GetLocatingCompoundFrame(compound) ? DrawCompound(compound) : 0;
    }
    Frame frame;
    if (!GetFrame(frame))
        return 0;
    return DrawPolyline(frame.length, frame.origin, frame.other,
        [&](double s, cogo_point_rec* vertex) { return PointOnSpiral(frame, s, vertex); });
}

int CSpiral::DrawPolyline(double length, const cogo_point_rec& first, const cogo_point_rec& last,
    const std::function<bool(double, cogo_point_rec*)>& pointAt) const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetMapModel() == nullptr)
        return 0;
    CNDCModel* model = app->GetMapModel();
    // A resolution below one step still draws the spiral as one chord.
    const int steps = app->GetViewRes() < 1 ? 1 : app->GetViewRes();
    const double h = length / steps;
    const double z = model->GetOriginZ();
    model->RestartInk();
    cogo_point_rec vertex = first;
    vertex.elevation = z;
    model->InkCogoPoint(&vertex, 1);
    for (int i = 1; i * h < length - h / 2.0; ++i) {
        if (!pointAt(i * h, &vertex))
            return 0;
        vertex.elevation = z;
        model->InkCogoPoint(&vertex, 1);
    }
    vertex = last;
    vertex.elevation = z;
    return model->InkCogoPoint(&vertex, 1) != kSceneNoKey ? 1 : 0;
}

void CSpiral::BuildDisplay()
{
    if (!HasAllPoints() || !OpenOwnSegment())
        return;
    Draw();
    scene_close_segment();
}

void CSpiral::ReadAttributes(LandXmlAttributes attributes)
{
    ReadGeomText(attributes, "OID", m_oid);
    ReadGeomText(attributes, "name", m_name);
    ReadGeomText(attributes, "desc", m_desc);
    ReadGeomEnum(attributes, "rot", m_rot, ParseRotationType);
    ReadGeomEnum(attributes, "spiType", m_spiType, ParseSpiralType);
    ReadSpiralRadius(attributes, "radiusStart", m_radiusStart, m_radiusStartInfinite);
    ReadSpiralRadius(attributes, "radiusEnd", m_radiusEnd, m_radiusEndInfinite);
    ReadGeomDouble(attributes, "length", m_length);
    ReadGeomDouble(attributes, "chord", m_chord);
    ReadGeomDouble(attributes, "constant", m_constant);
    ReadGeomDouble(attributes, "dirEnd", m_dirEnd);
    ReadGeomDouble(attributes, "dirStart", m_dirStart);
    ReadGeomDouble(attributes, "theta", m_theta);
    ReadGeomDouble(attributes, "totalY", m_totalY);
    ReadGeomDouble(attributes, "totalX", m_totalX);
    ReadGeomDouble(attributes, "staStart", m_staStart);
    ReadGeomDouble(attributes, "tanLong", m_tanLong);
    ReadGeomDouble(attributes, "tanShort", m_tanShort);
    ReadGeomEnum(attributes, "state", m_state, ParseStateType);
    RequestDisplaySegment();
}

namespace {

// The end tangent (azimuth) of the element before `element` in its
// CoordGeom, or the no-value mark.
double DirectionBefore(CSpiral* element)
{
    auto* geometry = dynamic_cast<CCoordGeom*>(element->GetParent());
    if (geometry == nullptr)
        return cogo_no_value;
    // Read as it stands: the spiral is the list's last element so far.
    const int index = geometry->GetGeometry().IndexOf(element);
    CGeomElement* previous = index > 0 ? geometry->GetGeometry().GetAt(index - 1) : nullptr;
    if (auto* line = dynamic_cast<CLine*>(previous))
        return line->GetDir();
    if (auto* curve = dynamic_cast<CCurve*>(previous))
        return curve->HasDirEnd() ? curve->GetDirEnd() : cogo_no_value;
    if (auto* spiral = dynamic_cast<CSpiral*>(previous))
        return spiral->HasDirEnd() || spiral->IsPIDerived() ? spiral->GetDirEnd() : cogo_no_value;
    return cogo_no_value;
}

} // namespace

int CSpiral::SolveMissingPoints(double previousDirection)
{
    const RoadGridGeometry grid;
    if (m_pi != nullptr && m_end != nullptr)
        return 0;
    cogo_point_rec start;
    if (IsCompound() && GeomPointRecord(m_start, &start))
        return SolveMissingCompoundPoints(start, previousDirection);
    if (!GeomPointRecord(m_start, &start) || m_radiusStartInfinite == m_radiusEndInfinite
        || m_spiType.value != kClothoid || (m_rot.value != kClockwise && m_rot.value != kCounterClockwise))
        return 0;
    const bool exit = m_radiusEndInfinite;
    const double length = m_length.value;
    const double radius = exit ? m_radiusStart.value : m_radiusEnd.value;
    if (!(length > 0.0) || !(radius > 0.0) || !std::isfinite(length) || !std::isfinite(radius))
        return 0;
    // The chord's deflection from the start tangent, as the solve from the
    // start turns it.
    const double theta = length * 90.0 / (radius * kSpiralPi);
    const double x = SeriesX(length, theta);
    const double y = SeriesY(length, theta);
    double deflection = std::atan(y / x) * 180.0 / kSpiralPi;
    if (exit)
        deflection = theta - deflection;
    if (!std::isfinite(deflection))
        return 0;
    double dirStart = cogo_no_value;
    cogo_point_rec end;
    const bool hasEnd = GeomPointRecord(m_end, &end);
    if (hasEnd) {
        const double chordAzimuth = cogo_azimuth(&start, &end);
        if (cogo_is_valid(chordAzimuth))
            dirStart = m_rot.value == kClockwise ? chordAzimuth - deflection : chordAzimuth + deflection;
    }
    if (!cogo_is_valid(dirStart))
        dirStart = previousDirection;
    if (!cogo_is_valid(dirStart) && m_dirStart.has)
        dirStart = m_dirStart.value;
    if (!cogo_is_valid(dirStart) || !std::isfinite(dirStart))
        return 0;

    // The solve from the start places the end and the PI; an end the file
    // gave keeps its own position.
    // A PI the file gave (with its end missing) keeps its position too.
    cogo_point_rec givenPI;
    const bool hasPI = GeomPointRecord(m_pi, &givenPI);
    CEnd* madeEnd = nullptr;
    const bool makePI = m_pi == nullptr;
    if (makePI)
        m_pi = new CPI();
    if (m_end == nullptr)
        m_end = madeEnd = new CEnd();
    // The solve marks what it computes as set; the file is written back
    // with only the attributes it had.
    bool* const flags[] = { &m_chord.has, &m_dirStart.has, &m_dirEnd.has, &m_theta.has, &m_length.has,
        &m_radiusEnd.has, &m_radiusStart.has, &m_rot.has, &m_spiType.has };
    bool had[std::size(flags)];
    for (size_t i = 0; i < std::size(flags); ++i)
        had[i] = *flags[i];
    const GeomValue<double> oldDirStart = m_dirStart;
    const int mode = m_solveMode;
    m_solveMode = kSolveFromStart;
    m_dirStart.Set(dirStart);
    const int solved = Solve();
    m_solveMode = mode;
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = had[i];
    if (!solved) {
        m_dirStart = oldDirStart;
        if (makePI) {
            delete m_pi;
            m_pi = nullptr;
        }
        if (madeEnd != nullptr) {
            delete m_end;
            m_end = nullptr;
        }
        return 0;
    }
    if (hasEnd) {
        m_end->SetNorthing(end.north);
        m_end->SetEasting(end.east);
    }
    if (!makePI && hasPI) {
        m_pi->SetNorthing(givenPI.north);
        m_pi->SetEasting(givenPI.east);
    }
    m_derivedPI = makePI;
    m_derivedEnd = madeEnd != nullptr;
    return 1;
}

int CSpiral::SolveMissingCompoundPoints(const cogo_point_rec& start, double previousDirection)
{
    if (m_spiType.value != kClothoid || (m_rot.value != kClockwise && m_rot.value != kCounterClockwise))
        return 0;
    const double r1 = m_radiusStart.value, r2 = m_radiusEnd.value, length = m_length.value;
    if (!(r1 > 0.0) || !(r2 > 0.0) || !(length > 0.0) || !std::isfinite(r1 + r2 + length))
        return 0;
    const double sign = m_rot.value == kClockwise ? 1.0 : -1.0;
    CompoundFrame frame;
    frame.east = 0.0;
    frame.north = 0.0;
    frame.heading = 0.0;
    frame.k1 = sign / r1;
    frame.k2 = sign / r2;
    frame.length = length;
    // The start tangent: the chord to the file's end turned back by the
    // chord's angle from a start heading north, else the end tangent of the
    // element before, else the file's dirStart.
    double heading = std::numeric_limits<double>::quiet_NaN();
    cogo_point_rec end;
    const bool hasEnd = GeomPointRecord(m_end, &end);
    if (hasEnd) {
        double east = 0.0, north = 0.0;
        frame.Advance(0.0, length, &east, &north);
        const double de = end.east - start.east, dn = end.north - start.north;
        if (std::hypot(de, dn) > 1e-9 && std::hypot(east, north) > 1e-9)
            heading = std::atan2(de, dn) - std::atan2(east, north);
    }
    if (!std::isfinite(heading) && cogo_is_valid(previousDirection) && std::isfinite(previousDirection))
        heading = previousDirection * kSpiralPi / 180.0;
    if (!std::isfinite(heading) && m_dirStart.has && std::isfinite(m_dirStart.value))
        heading = m_dirStart.value * kSpiralPi / 180.0;
    if (!std::isfinite(heading))
        return 0;
    frame.heading = heading;
    frame.east = start.east;
    frame.north = start.north;
    double endEast = start.east, endNorth = start.north;
    frame.Advance(0.0, length, &endEast, &endNorth);
    // The PI: where the start and end tangents meet; with (nearly) parallel
    // tangents a point on the start tangent, which is all that lays the
    // spiral out.
    const double endHeading = frame.HeadingAt(length);
    const double ua[2] = { std::sin(heading), std::cos(heading) };
    const double ub[2] = { std::sin(endHeading), std::cos(endHeading) };
    const double cross = ua[0] * ub[1] - ua[1] * ub[0];
    double tangent = length / 2.0;
    if (std::fabs(cross) > 1e-12)
        tangent = ((endEast - start.east) * ub[1] - (endNorth - start.north) * ub[0]) / cross;
    if (!(tangent > 0.0) || !std::isfinite(tangent))
        tangent = length / 2.0;
    const bool makePI = m_pi == nullptr;
    if (makePI) {
        m_pi = new CPI();
        m_pi->SetEasting(start.east + tangent * ua[0]);
        m_pi->SetNorthing(start.north + tangent * ua[1]);
    }
    const bool makeEnd = m_end == nullptr;
    if (makeEnd) {
        m_end = new CEnd();
        m_end->SetEasting(endEast);
        m_end->SetNorthing(endNorth);
    }
    m_derivedPI = makePI;
    m_derivedEnd = makeEnd;
    if (!m_dirEnd.has)
        m_dirEnd.value = endHeading * 180.0 / kSpiralPi;
    return 1;
}

void CSpiral::OnEndElement()
{
    MarkLoadedIfRequested();
    // A spiral solved from its start keeps the attributes it was read with.
    if ((m_pi != nullptr && m_end != nullptr) || !SolveMissingPoints(DirectionBefore(this)))
        SolveFromPoints();
    if (TakeDisplayRequest())
        BuildDisplay();
}

void CSpiral::WriteXml(CLandXmlWriter& writer)
{
    writer.Write("<Spiral");
    WriteGeomDouble("length", m_length, writer);
    WriteSpiralRadius("radiusEnd", m_radiusEnd, m_radiusEndInfinite, writer);
    WriteSpiralRadius("radiusStart", m_radiusStart, m_radiusStartInfinite, writer);
    WriteGeomEnum("rot", m_rot, WriteRotationType, writer);
    WriteGeomEnum("spiType", m_spiType, WriteSpiralType, writer);
    WriteGeomDouble("chord", m_chord, writer);
    WriteGeomDouble("constant", m_constant, writer);
    WriteGeomText("desc", m_desc, writer);
    WriteGeomDouble("dirEnd", m_dirEnd, writer);
    WriteGeomDouble("dirStart", m_dirStart, writer);
    WriteGeomText("name", m_name, writer);
    WriteGeomDouble("theta", m_theta, writer);
    WriteGeomDouble("totalY", m_totalY, writer);
    WriteGeomDouble("totalX", m_totalX, writer);
    WriteGeomDouble("staStart", m_staStart, writer);
    WriteGeomEnum("state", m_state, WriteStateType, writer);
    WriteGeomDouble("tanLong", m_tanLong, writer);
    WriteGeomDouble("tanShort", m_tanShort, writer);
    WriteGeomText("oID", m_oid, writer);
    writer.Write(">");
    if (m_start != nullptr)
        m_start->WriteXml(writer);
    // Points worked out at the read stay out of the file, as they were.
    if (m_pi != nullptr && !m_derivedPI)
        m_pi->WriteXml(writer);
    if (m_end != nullptr && !m_derivedEnd)
        m_end->WriteXml(writer);
    m_children.WriteXml(writer);
    writer.Write("</Spiral>");
}

void CSpiral::GetDescription(CString& text)
{
    if (GetParent() != nullptr)
        GetParent()->GetDescription(text);
    text += LoadStr(27949, "Spiral");
}
