#include "measure/CResectionSolver.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_ground_grid.h"
#include "foundation/cogo_intersect.h"
#include "foundation/cogo_matrix.h"
#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/SightReduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The adjustment's fixed constants: its own rounding of pi, the a-priori
// standard errors of a distance (metres) and of a direction (seconds of
// arc), the factor that takes a standard deviation to the reported one, and
// the iteration's bounds.
constexpr double kResectionPi = 3.1415926535898;
constexpr double kResectionDistanceSigmaMetres = 0.03;
constexpr double kResectionDirectionSigmaSeconds = 60.0;
constexpr double kResectionDeviationFactor = 2.45;
constexpr double kResectionConvergence = 0.0001;
constexpr int kResectionIterationLimit = 20;
constexpr double kResectionStartRadians = 0.017453292519943334;
// The weakest the readings may fix the station and still give one: its
// standard error in its weakest direction, from the weights alone (not from
// the residuals, which are 0 for any point of the danger circle), may be at
// most this share of the mean sight. On the danger circle (station and
// points on one circle, directions alone) it is unbounded; good figures
// give a few ten-thousandths, and 0.01 refuses a station within about a
// hundredth of the circle's radius of it.
constexpr double kResectionWeakestShare = 0.01;
constexpr const char* kResectionCircleMessage
    = "On the danger circle: measure a distance or another point";

bool ResectionIsSet(double value)
{
    return value != cogo_no_value;
}

double ResectionToRadians(double degrees)
{
    return degrees * kResectionPi / 180.0;
}

double ResectionToDegrees(double radians)
{
    return radians * 180.0 / kResectionPi;
}

// Azimuth from (e0, n0) to (e, n), degrees.
double ResectionAzimuth(double e0, double n0, double e, double n)
{
    return ResectionToDegrees(std::atan2(e - e0, n - n0));
}

// A reading taken on face 2 (zenith angle strictly above 180) turned to face 1.
double ResectionFaceOneReading(const CResectionObservation& observation)
{
    if (observation.ZA > 180.0)
        return CResectionSolver::NormalizeDegrees(observation.HA + 180.0);
    return observation.HA;
}

// Observed minus computed angle, brought into (-180, 180]: both angles lie
// in (-360, 0], and two directions on either side of the reference would
// otherwise differ by a whole turn.
double ResectionAngleMisclosure(double observed, double computed)
{
    double difference = observed - computed;
    while (difference > 180.0)
        difference -= 360.0;
    while (difference <= -180.0)
        difference += 360.0;
    return difference;
}

// Owns the matrices of one solve.
struct ResectionMatrices {
    ResectionMatrices(uint32_t rows)
        : n(rows)
    {
        A = dalloc2d(n, 2);
        P = dalloc2d(n, n);
        PA = dalloc2d(n, 2);
        N = dalloc2d(2, 2);
        L = dalloc1d(n);
        PL = dalloc1d(n);
    }
    ~ResectionMatrices()
    {
        dfree2d(A);
        dfree2d(P);
        dfree2d(PA);
        dfree2d(N);
        dfree1d(L);
        dfree1d(PL);
    }
    ResectionMatrices(const ResectionMatrices&) = delete;
    ResectionMatrices& operator=(const ResectionMatrices&) = delete;
    bool Allocated() const { return A && P && PA && N && L && PL; }

    uint32_t n;
    double** A = nullptr;
    double** P = nullptr;
    double** PA = nullptr;
    double** N = nullptr;
    double* L = nullptr;
    double* PL = nullptr;
};

// The standard error of the station in its weakest direction: the square
// root of the larger eigenvalue of the symmetric 2 by 2 cofactor matrix `q`
// (the inverted normal matrix, from the weights). Infinite when it is not
// finite.
double ResectionWeakestDeviation(double** q)
{
    const double a = q[0][0], b = 0.5 * (q[0][1] + q[1][0]), c = q[1][1];
    const double large = 0.5 * (a + c) + std::hypot(0.5 * (a - c), b);
    if (!std::isfinite(large) || large < 0.0)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(large);
}

// True when the station (e0, n0) and every point of `used` lie on one
// circle: there directions alone cannot fix the station (the danger
// circle), whatever the adjustment does with them.
bool ResectionOnDangerCircle(const std::vector<const CResectionObservation*>& used, double e0, double n0)
{
    std::vector<const CResectionObservation*> distinct;
    for (const CResectionObservation* o : used) {
        bool repeated = false;
        for (const CResectionObservation* d : distinct)
            repeated = repeated || (d->easting == o->easting && d->northing == o->northing);
        if (!repeated)
            distinct.push_back(o);
    }
    if (distinct.size() < 3)
        return false;
    // The circle through the station and the first two points.
    const double ax = distinct[0]->easting - e0, ay = distinct[0]->northing - n0;
    const double bx = distinct[1]->easting - e0, by = distinct[1]->northing - n0;
    const double d = 2.0 * (ax * by - ay * bx);
    const double scale = std::max({ std::hypot(ax, ay), std::hypot(bx, by), 1e-9 });
    if (std::fabs(d) < 1e-12 * scale * scale)
        return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const double cx = (by * a2 - ay * b2) / d;
    const double cy = (ax * b2 - bx * a2) / d;
    const double radius = std::hypot(cx, cy);
    for (const CResectionObservation* o : distinct)
        if (std::fabs(std::hypot(o->easting - e0 - cx, o->northing - n0 - cy) - radius) > 1e-6 * radius)
            return false;
    return true;
}

} // namespace

CResectionSolver::~CResectionSolver() = default;

CResectionObservation* CResectionSolver::AddObservation(CCgPoint* point, double HA, double ZA, double SD, double HR)
{
    auto observation = std::make_unique<CResectionObservation>();
    observation->point = point;
    if (point != nullptr) {
        observation->name = point->GetName();
        observation->easting = point->GetEasting();
        observation->northing = point->GetNorthing();
        observation->elevation = point->GetElevation();
    }
    observation->HA = HA;
    observation->ZA = ZA;
    observation->SD = SD;
    observation->HR = HR;
    observation->backsight = m_observations.empty() ? 1 : 0;
    m_observations.push_back(std::move(observation));
    return m_observations.back().get();
}

double CResectionSolver::NormalizeDegrees(double angle)
{
    if (!std::isfinite(angle))
        return angle;
    while (angle < 0.0)
        angle += 360.0;
    while (angle >= 360.0)
        angle -= 360.0;
    return angle;
}

double CResectionSolver::AngleBetween(double a, double b)
{
    double p = NormalizeDegrees(a);
    double q = NormalizeDegrees(b);
    if (p > q)
        p -= 360.0;
    return p - q;
}

double CResectionSolver::ReverseFace(double reading)
{
    return reading < 180.0 ? reading + 180.0 : reading - 180.0;
}

double CResectionSolver::PlaneDistance(double e1, double n1, double e2, double n2)
{
    return std::sqrt((e1 - e2) * (e1 - e2) + (n1 - n2) * (n1 - n2));
}

// Both reduce the reading as a point is computed from it: with the
// instrument's curvature and refraction correction when it is on.
double CResectionSolver::HorizontalDistance(const CResectionObservation& observation)
{
    double horizontal = 0.0;
    SightReduce(ResectionToRadians(observation.ZA), observation.SD, SightCurvatureRadius(), &horizontal, nullptr);
    return horizontal;
}

double CResectionSolver::VerticalDistance(const CResectionObservation& observation)
{
    double height = 0.0;
    SightReduce(ResectionToRadians(observation.ZA), observation.SD, SightCurvatureRadius(), nullptr, &height);
    return height;
}

void CResectionSolver::GetStationRecord(cogo_point_rec* record) const
{
    cogo_point_init(record);
    record->east = m_stationEasting;
    record->north = m_stationNorthing;
    record->elevation = m_stationElevation;
}

bool CResectionSolver::StartFromTwoDistances(double& e0, double& n0) const
{
    const CResectionObservation* first = nullptr;
    const CResectionObservation* second = nullptr;
    for (const auto& observation : m_observations) {
        if (observation->useH != 1 || !ResectionIsSet(observation->SD))
            continue;
        if (first == nullptr)
            first = observation.get();
        else if (std::strcmp(observation->name, first->name) != 0) {
            second = observation.get();
            break;
        }
    }
    if (second == nullptr)
        return false;

    cogo_obs_rec readings[2];
    cogo_point_rec known[2];
    const CResectionObservation* pair[2] = { first, second };
    for (int i = 0; i < 2; ++i) {
        const CResectionObservation& observation = *pair[i];
        double reading = observation.ZA >= 180.0 ? ReverseFace(observation.HA) : observation.HA;
        readings[i] = { reading, observation.ZA, observation.SD, observation.HR };
        cogo_point_init(&known[i]);
        std::strncpy(known[i].id, observation.name, sizeof known[i].id - 1);
        known[i].east = observation.easting;
        known[i].north = observation.northing;
        known[i].elevation = observation.elevation;
    }
    // Only the start position: the COGO library reduces by plane
    // trigonometry, and the adjustment then reduces every reading as a point
    // is computed from it (HorizontalDistance below).
    cogo_point_rec station;
    cogo_point_init(&station);
    if (!cogo_two_point_resection(&station, nullptr, nullptr, nullptr, nullptr, &readings[0], &readings[1],
            &known[0], &known[1], 0, 0))
        return false;
    if (!std::isfinite(station.east) || !std::isfinite(station.north) || !cogo_point_has_position(&station))
        return false;
    e0 = station.east;
    n0 = station.north;
    return true;
}

bool CResectionSolver::StartFromThreeDirections(double& e0, double& n0) const
{
    std::vector<const CResectionObservation*> points;
    for (const auto& observation : m_observations) {
        if (observation->useH != 1)
            continue;
        bool repeated = false;
        for (const CResectionObservation* point : points)
            repeated = repeated || std::strcmp(observation->name, point->name) == 0;
        if (!repeated)
            points.push_back(observation.get());
    }
    // The station from three directions, counted from the first of them.
    auto fromThree = [&](const CResectionObservation* a, const CResectionObservation* b,
                         const CResectionObservation* c) {
        const double e1 = a->easting, n1 = a->northing;
        const double e2 = b->easting, n2 = b->northing;
        const double e3 = c->easting, n3 = c->northing;
        const double tan12 = std::tan((b->HA - a->HA) * kResectionStartRadians);
        const double tan13 = std::tan((c->HA - a->HA) * kResectionStartRadians);
        // Directions 0 or 180 degrees apart give a zero tangent: counted
        // from this point, the other two do not fix the station.
        if (!std::isfinite(tan12) || !std::isfinite(tan13) || std::fabs(tan12) < 1e-12 || std::fabs(tan13) < 1e-12)
            return false;
        const double F = (n2 - n1) - (e2 - e1) / tan12;
        const double G = (n2 - n1) / tan12 + (e2 - e1);
        const double H = (e3 - e1) / tan13 - (n3 - n1);
        const double J = -(n3 - n1) / tan13 - (e3 - e1);
        if (G + J == 0.0)
            return false;
        const double k = (F + H) / (G + J);
        const double t = (F - G * k) / (k * k + 1.0);
        e0 = e1 - k * t;
        n0 = n1 + t;
        return std::isfinite(e0) && std::isfinite(n0);
    };
    // A station between a backsight and a foresight sees two points 180
    // degrees apart: the start is then counted from another point, or
    // taken from another three.
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            for (size_t k = j + 1; k < count; ++k)
                if (fromThree(points[i], points[j], points[k]) || fromThree(points[j], points[k], points[i])
                    || fromThree(points[k], points[i], points[j]))
                    return true;
    return false;
}

int CResectionSolver::Solve()
{
    // Rows in order: distances first, then the angles from the reference.
    std::vector<const CResectionObservation*> distanceRows;
    std::vector<const CResectionObservation*> angleRows;
    const CResectionObservation* reference = nullptr;
    for (const auto& observation : m_observations) {
        if (observation->useH != 1)
            continue;
        if (ResectionIsSet(observation->SD))
            distanceRows.push_back(observation.get());
        if (reference == nullptr)
            reference = observation.get();
        else
            angleRows.push_back(observation.get());
    }
    const uint32_t nd = static_cast<uint32_t>(distanceRows.size());
    const uint32_t n = nd + static_cast<uint32_t>(angleRows.size());

    int result = 0;
    if (n <= 2) {
        m_message = "Insufficient observations";
        m_valid = 0;
        return 0;
    }

    double e0 = 0.0;
    double n0 = 0.0;
    bool started = nd < 2 ? StartFromThreeDirections(e0, n0) : StartFromTwoDistances(e0, n0);
    if (!started) {
        m_message = "No start position can be formed from these observations";
        m_valid = 0;
        return 0;
    }

    ResectionMatrices m(n);
    if (!m.Allocated()) {
        m_message = "Matrix inversion error.";
        m_valid = 0;
        return 0;
    }
    CUnitsSettings fallbackUnits;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        units = &fallbackUnits;
    const double sigmaDistance
        = units->ConvertDistance(kResectionDistanceSigmaMetres, CUnitsSettings::kUnitMetre, 0);
    const double sigmaAngle = kResectionDirectionSigmaSeconds / 3600.0 * kResectionPi / 180.0;
    dzero2d(m.P, n, n);
    for (uint32_t i = 0; i < n; ++i)
        m.P[i][i] = i < nd ? sigmaDistance * sigmaDistance : sigmaAngle * sigmaAngle;
    dinvert2d(m.P, n);

    const double referenceReading = ResectionFaceOneReading(*reference);
    // Measured distances are ground distances and the known points are on
    // the grid: a measured distance enters the adjustment on the grid.
    // Fills A and L at (e0, n0); false when a known point coincides with the
    // station, where neither a distance nor a direction has a derivative.
    auto formRows = [&](double stationE, double stationN) {
        uint32_t row = 0;
        for (const CResectionObservation* observation : distanceRows) {
            double h = cogo_ground_to_grid(std::fabs(HorizontalDistance(*observation)));
            double d = PlaneDistance(observation->easting, observation->northing, stationE, stationN);
            if (!(d > 0.0))
                return false;
            m.A[row][0] = -(observation->easting - stationE) / d;
            m.A[row][1] = -(observation->northing - stationN) / d;
            m.L[row] = h - d;
            ++row;
        }
        const double dr = PlaneDistance(reference->easting, reference->northing, stationE, stationN);
        if (!(dr > 0.0))
            return false;
        const double referenceAzimuth
            = ResectionAzimuth(stationE, stationN, reference->easting, reference->northing);
        for (const CResectionObservation* observation : angleRows) {
            double di = PlaneDistance(observation->easting, observation->northing, stationE, stationN);
            if (!(di > 0.0))
                return false;
            double observed = AngleBetween(ResectionFaceOneReading(*observation), referenceReading);
            double computed = AngleBetween(
                ResectionAzimuth(stationE, stationN, observation->easting, observation->northing), referenceAzimuth);
            m.A[row][0] = (reference->northing - stationN) / (dr * dr) - (observation->northing - stationN) / (di * di);
            m.A[row][1] = (observation->easting - stationE) / (di * di) - (reference->easting - stationE) / (dr * dr);
            m.L[row] = ResectionToRadians(ResectionAngleMisclosure(observed, computed));
            ++row;
        }
        return true;
    };

    bool rowsFormed = true;
    bool inverted = false;
    result = 0;
    for (int iteration = 0; iteration < kResectionIterationLimit; ++iteration) {
        if (!formRows(e0, n0)) {
            rowsFormed = false;
            break;
        }
        dmult2d(m.P, n, n, m.A, n, 2, m.PA, 0);
        dmult2d(m.A, n, 2, m.PA, n, 2, m.N, 1);
        if (dinvert2d(m.N, 2) != 0) {
            m_message = "Matrix inversion error.";
            inverted = false;
            break;
        }
        inverted = true;
        double* PL = m.PL;
        dmult2d1d(m.P, n, n, m.L, n, PL);
        double atpl[2] = { 0.0, 0.0 };
        for (uint32_t i = 0; i < n; ++i) {
            atpl[0] += m.A[i][0] * PL[i];
            atpl[1] += m.A[i][1] * PL[i];
        }
        double dx = m.N[0][0] * atpl[0] + m.N[0][1] * atpl[1];
        double dy = m.N[1][0] * atpl[0] + m.N[1][1] * atpl[1];
        e0 += dx;
        n0 += dy;
        if (!std::isfinite(e0) || !std::isfinite(n0)) {
            rowsFormed = false;
            break;
        }
        if (std::fabs(dx) < kResectionConvergence && std::fabs(dy) < kResectionConvergence) {
            result = 1;
            break;
        }
        if (iteration + 1 == kResectionIterationLimit)
            m_message = "Solution failed to converge.";
    }
    // A converged adjustment is only as good as its geometry: on or near the
    // danger circle it stops at whichever point of the circle it reached,
    // with residuals of 0 and small deviations. The weights alone say so:
    // the readings fix the station across the circle hardly at all.
    bool undetermined = false;
    if (result == 1 && inverted) {
        double sights = 0.0;
        std::vector<const CResectionObservation*> used = angleRows;
        used.push_back(reference);
        for (const CResectionObservation* o : used)
            sights += PlaneDistance(o->easting, o->northing, e0, n0);
        const double meanSight = sights / static_cast<double>(used.size());
        undetermined = !(ResectionWeakestDeviation(m.N) <= kResectionWeakestShare * meanSight);
    }
    if (undetermined) {
        m_message = kResectionCircleMessage;
        m_valid = 0;
        return 0;
    }
    if (result == 0 && nd == 0) {
        std::vector<const CResectionObservation*> used = angleRows;
        used.push_back(reference);
        if (ResectionOnDangerCircle(used, e0, n0)) {
            m_message = kResectionCircleMessage;
            m_valid = 0;
            return 0;
        }
    }
    if (!rowsFormed) {
        // A station on a known point, or a solution running off to infinity:
        // nothing finite to report.
        m_message = "The station cannot be solved from these observations";
        m_valid = 0;
        return 0;
    }

    // Residuals and deviations at the final position (misclosures with the
    // opposite sign).
    if (inverted && formRows(e0, n0)) {
        double vtpv = 0.0;
        for (uint32_t i = 0; i < n; ++i)
            vtpv += m.L[i] * m.L[i] * m.P[i][i];
        double variance = vtpv / static_cast<double>(n - 2);
        m_stationEasting = e0;
        m_stationNorthing = n0;
        m_stdDevEast = std::sqrt(m.N[0][0] * variance) * kResectionDeviationFactor;
        m_stdDevNorth = std::sqrt(m.N[1][1] * variance) * kResectionDeviationFactor;
    }

    if (result == 1) {
        double sum = 0.0;
        int count = 0;
        for (const auto& observation : m_observations) {
            // A known point without an elevation gives none to the mean.
            if (observation->useV != 1 || !ResectionIsSet(observation->SD) || !cogo_is_valid(observation->elevation))
                continue;
            sum += observation->elevation - VerticalDistance(*observation) + observation->HR - m_instrumentHeight;
            ++count;
        }
        m_stationElevation = count > 0 ? sum / count : cogo_no_value;

        const double referenceAzimuth
            = ResectionAzimuth(e0, n0, reference->easting, reference->northing);
        for (const auto& observation : m_observations) {
            if (observation.get() == reference)
                observation->HAError = cogo_no_value;
            else {
                double observed = AngleBetween(ResectionFaceOneReading(*observation), referenceReading);
                double computed = AngleBetween(
                    ResectionAzimuth(e0, n0, observation->easting, observation->northing), referenceAzimuth);
                observation->HAError = ResectionAngleMisclosure(observed, computed);
            }
            if (ResectionIsSet(observation->SD)) {
                // A face-2 zenith angle gives a negative sine: the distance
                // compared is its size, as in the adjustment.
                // Shown as a ground distance, as it was measured.
                observation->HDError
                    = cogo_grid_to_ground(PlaneDistance(observation->easting, observation->northing, e0, n0))
                    - std::fabs(HorizontalDistance(*observation));
                if (cogo_is_valid(observation->elevation) && cogo_is_valid(m_stationElevation))
                    observation->VDError = (observation->elevation - m_stationElevation)
                        - (VerticalDistance(*observation) - observation->HR + m_instrumentHeight);
                else
                    observation->VDError = cogo_no_value;
            } else {
                observation->HDError = cogo_no_value;
                observation->VDError = cogo_no_value;
            }
        }
        m_message.Format("StdDev: N %s E %s", static_cast<const char*>(units->FormatDistance(m_stdDevNorth, 0, 0, 0, -1)),
            static_cast<const char*>(units->FormatDistance(m_stdDevEast, 0, 0, 0, -1)));
    }
    m_valid = result;
    return result;
}

CResectionObservation* CResectionSolver::GetFirstObservation()
{
    m_cursor = 0;
    return GetNextObservation();
}

CResectionObservation* CResectionSolver::GetNextObservation()
{
    if (m_cursor >= m_observations.size())
        return nullptr;
    return m_observations[m_cursor++].get();
}

bool CResectionSolver::IsUsedPointAt(std::size_t index) const
{
    const CResectionObservation& observation = *m_observations[index];
    if (observation.useH != 1 && observation.useV != 1)
        return false;
    for (std::size_t i = 0; i < index; ++i) {
        const CResectionObservation& earlier = *m_observations[i];
        if ((earlier.useH == 1 || earlier.useV == 1) && earlier.point == observation.point)
            return false;
    }
    return true;
}

CResectionObservation* CResectionSolver::GetFirstUsedPoint()
{
    m_cursor = 0;
    return GetNextUsedPoint();
}

CResectionObservation* CResectionSolver::GetNextUsedPoint()
{
    while (m_cursor < m_observations.size()) {
        std::size_t index = m_cursor++;
        if (IsUsedPointAt(index))
            return m_observations[index].get();
    }
    return nullptr;
}

CResectionObservation* CResectionSolver::FindBacksightObservation()
{
    for (const auto& observation : m_observations)
        if (observation->backsight == 1)
            return observation.get();
    return nullptr;
}

void CResectionSolver::ClearBacksightFlags()
{
    for (const auto& observation : m_observations)
        observation->backsight = 0;
}

void CResectionSolver::ResetGridRows()
{
    for (const auto& observation : m_observations)
        observation->gridRow = -1;
}

void CResectionSolver::ClearObservations()
{
    m_observations.clear();
    m_cursor = 0;
}
