/*
 * Solves, stores and applies a local transformation that takes measured grid positions onto
 * control points: rotation and scale about an origin, a translation, and a tilted plane for
 * elevations. Control pairs are gathered by point ID, validated against the point database by
 * RecomputeResiduals, then reduced to nine parameters by SolveParameters. Those parameters live in
 * the job settings; the class holds only a pointer to them, bound on first use and replaced by
 * Reset. Each change here except Reset calls BeginChange before it writes, so that the previous
 * values can be restored. m_lock guards the block, because Transform may run on another thread.
 */
#include "coordsys/CLTParamDlg.h"

#include "coordsys/CCoordSysConverter.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_matrix.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

#include <cmath>
#include <cstring>

namespace {

// The transformation keeps the design's rounded pi.
constexpr double kPi = 3.1415926535898;

// The values are matched to LTParameters by position, so the single 1.0 must stay in the place of
// scale if fields are ever added or reordered there.
constexpr LTParameters kIdentity { 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0 };

// The caller owns the returned pair. It starts with valid 0 and stays out of every fit until
// RecomputeResiduals has found its point and all three source coordinates.
LTControlPair* NewPair(const char* pointId)
{
    auto pair = new LTControlPair {};
    cogo_point_init(&pair->control_point);
    std::strncpy(pair->control_point.id, pointId, sizeof pair->control_point.id - 1);
    pair->source_north = cogo_no_value;
    pair->source_east = cogo_no_value;
    pair->source_elevation = cogo_no_value;
    pair->use = 4;
    return pair;
}

// Both tests need valid, which in turn requires a source elevation, so even a pair with use code 3
// takes no part in the fit while its elevation is unset.
bool Horizontal(const LTControlPair& pair) { return pair.valid && (pair.use == 3 || pair.use == 4); }
bool Vertical(const LTControlPair& pair) { return pair.valid && (pair.use == 2 || pair.use == 4); }

// The vertical adjustment: a plane v = c + sE·dE + sN·dN through the
// origin-reduced positions, or the mean difference when the positions lie
// on one line (the plane is then undetermined) or slopes are not wanted.
void SolveVertical(const std::vector<std::unique_ptr<LTControlPair>>& pairs, int noSlopes, LTParameters* p)
{
    // Running sums for the normal equations of the plane. Offsets are taken from the origin
    // already in p, so the caller has to set the origin first; Transform applies the slopes to the
    // same offsets.
    double n = 0, sE = 0, sN = 0, sV = 0, sEE = 0, sNN = 0, sEN = 0, sEV = 0, sNV = 0;
    for (const auto& pair : pairs) {
        if (!Vertical(*pair))
            continue;
        double dE = pair->source_east - p->origin_east;
        double dN = pair->source_north - p->origin_north;
        double v = pair->control_point.elevation - pair->source_elevation;
        n += 1;
        sE += dE;
        sN += dN;
        sV += v;
        sEE += dE * dE;
        sNN += dN * dN;
        sEN += dE * dN;
        sEV += dE * v;
        sNV += dN * v;
    }
    p->vertical_constant = p->slope_east = p->slope_north = 0.0;
    if (n == 0)
        return;
    // The mean is stored first as the fallback for every early return below. Differences of 0.10
    // and 0.20 give a constant of 0.15 with both slopes 0.
    p->vertical_constant = sV / n;
    if (n < 3 || noSlopes == 1)
        return;
    // Collinear positions: the spread about their mean has no area.
    double cEE = sEE - sE * sE / n, cNN = sNN - sN * sN / n, cEN = sEN - sE * sN / n;
    // This compares the determinant with the product of the spreads, so the test does not depend
    // on the length unit. Offsets (0,0), (1,1), (2,2) give cEE = cNN = cEN = 2 and an area of 0,
    // so the mean stays. The negated comparison also catches a result that is not a number.
    if (!(cEE * cNN - cEN * cEN > 1e-12 * cEE * cNN) || cEE <= 0 || cNN <= 0)
        return;
    // Elimination by hand: the east slope goes first, then the north slope, which leaves the
    // constant c; the slopes follow by back substitution. Offsets (0,0), (10,0), (0,10) with
    // differences 1, 2, 3 give c = (6 - 2 - 3) / 1 = 1, a north slope of 20 / 100 = 0.2 and an
    // east slope of 10 / 100 = 0.1.
    double P = sEE, Q = sEN, O = sE, J = sEV;
    double R = sN - O * Q / P;
    double S = sNN - Q * Q / P;
    double c = (sV - O * J / P - R * (sNV - J * Q / P) / S) / (n - O * O / P - R * R / S);
    if (!std::isfinite(c))
        return;
    double slopeNorth = (sNV - Q * J / P - (sN - Q * O / P) * c) / (sNN - Q * Q / P);
    double slopeEast = (J - Q * slopeNorth - O * c) / P;
    if (!std::isfinite(slopeNorth) || !std::isfinite(slopeEast))
        return;
    // The plane is stored only when all three values are finite, so a constant from the plane is
    // never combined with slopes left at 0.
    p->vertical_constant = c;
    p->slope_east = slopeEast;
    p->slope_north = slopeNorth;
}

} // namespace

CLTParamDlg::CLTParamDlg()
    : CXGDialog(IDD, nullptr)
{
}

CLTParamDlg::~CLTParamDlg()
{
    // The window goes before the grid and buttons it holds.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

// Once bound, the cached pointer is returned without asking the application again. A switch to
// another settings record is picked up by Reset or Refresh.
LTParameters* CLTParamDlg::GetParameters()
{
    if (m_parameters == nullptr) {
        CKestrelwickApp* app = GetApp();
        if (app != nullptr)
            m_parameters = &app->GetJobSettings()->localization;
    }
    return m_parameters;
}

// Takes m_lock itself, and a std::mutex is not recursive, so a caller must not hold it. The block
// must already be bound. All nine values change under one hold, so Transform sees the old set or
// the new one.
void CLTParamDlg::StoreParameters(const LTParameters& values)
{
    std::lock_guard lock(m_lock);
    *m_parameters = values;
}

void CLTParamDlg::BeginChange()
{
    // Only the first of several changes is saved. If the scale goes from 1 to 2 and then to 3,
    // m_recorded keeps 1, and a refused write goes back to 1. The call must therefore come before
    // the new value is stored.
    if (m_changed == 0 && GetParameters() != nullptr) {
        std::lock_guard lock(m_lock);
        m_recorded = *m_parameters;
    }
    m_changed = 1;
}

void CLTParamDlg::Reset()
{
    m_pairs.clear();
    CKestrelwickApp* app = GetApp();
    LTParameters* block = app != nullptr ? &app->GetJobSettings()->localization : nullptr;
    {
        // Transform reads the pointer under this lock too. The inner scope has to end before
        // StoreParameters, which locks the same mutex.
        std::lock_guard lock(m_lock);
        m_parameters = block;
    }
    if (m_parameters != nullptr)
        StoreParameters(kIdentity);
}

void CLTParamDlg::SetPairUse(const char* pointId, int use)
{
    if (pointId == nullptr)
        return;
    // The search does not stop at the first match, because AddPair accepts a pair without checking
    // whether its ID is already there.
    bool found = false;
    for (auto& pair : m_pairs) {
        if (std::strcmp(pair->control_point.id, pointId) == 0) {
            pair->use = use;
            found = true;
        }
    }
    if (!found) {
        m_pairs.emplace_back(NewPair(pointId));
        m_pairs.back()->use = use;
    }
}

void CLTParamDlg::SetPairSource(const char* pointId, double north, double east, double elevation)
{
    if (pointId == nullptr)
        return;
    // New coordinates alone do not refresh valid or the residuals; those keep their former values
    // until RecomputeResiduals runs.
    bool found = false;
    for (auto& pair : m_pairs) {
        if (std::strcmp(pair->control_point.id, pointId) == 0) {
            pair->source_north = north;
            pair->source_east = east;
            pair->source_elevation = elevation;
            found = true;
        }
    }
    if (!found) {
        LTControlPair* pair = NewPair(pointId);
        pair->source_north = north;
        pair->source_east = east;
        pair->source_elevation = elevation;
        m_pairs.emplace_back(pair);
    }
}

void CLTParamDlg::Transform(double* east, double* north, double* elevation, double* outEast, double* outNorth,
    double* outElevation) const
{
    if (east == nullptr || north == nullptr || elevation == nullptr)
        return;
    double e = *east, n = *north, z = *elevation;
    LTParameters p;
    bool bound;
    {
        // Pointer and values are read under one hold of the lock, and the arithmetic runs on the
        // copy, so a writer waits only for the copying.
        std::lock_guard lock(m_lock);
        bound = m_parameters != nullptr;
        if (bound)
            p = *m_parameters;
    }
    if (bound) {
        // The origin is subtracted and not added back: the translation is the position to which
        // the origin itself is carried.
        double dE = e - p.origin_east;
        double dN = n - p.origin_north;
        // Rotation is in degrees and clockwise positive, hence the minus sign. With rotation 90,
        // scale 1 and no translation, a point 10 north of the origin comes out 10 east of it.
        double phi = -p.rotation * kPi / 180.0;
        e = (std::cos(phi) * dE - std::sin(phi) * dN) * p.scale + p.translation_east;
        n = (std::sin(phi) * dE + std::cos(phi) * dN) * p.scale + p.translation_north;
        // The slopes act on the offsets before rotation and scale, just as SolveVertical fitted
        // them.
        if (cogo_is_valid(z))
            z = z + p.vertical_constant + p.slope_east * dE + p.slope_north * dN;
    }
    // The inputs are overwritten unless all three outputs are given; with one or two, those are
    // left untouched.
    if (outEast != nullptr && outNorth != nullptr && outElevation != nullptr) {
        *outEast = e;
        *outNorth = n;
        *outElevation = z;
    } else {
        *east = e;
        *north = n;
        *elevation = z;
    }
}

int CLTParamDlg::IsActive() const
{
    std::lock_guard lock(m_lock);
    if (m_parameters == nullptr)
        return 0;
    // Comparisons are exact, so the smallest difference counts. The origin counts as well: with
    // origin_east 100 and all else at identity, Transform moves a point 100 to the west.
    const LTParameters& p = *m_parameters;
    return p.translation_east != 0.0 || p.translation_north != 0.0 || p.vertical_constant != 0.0
            || p.origin_east != 0.0 || p.origin_north != 0.0 || p.rotation != 0.0 || p.scale != 1.0
            || p.slope_east != 0.0 || p.slope_north != 0.0
        ? 1
        : 0;
}

void CLTParamDlg::RecomputeResiduals()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    for (auto& pair : m_pairs) {
        // The point is looked up afresh on each call, so a control point edited or deleted in the
        // project since the last call is noticed here.
        CCgPoint* point = database != nullptr ? database->FindPoint(pair->control_point.id) : nullptr;
        if (point != nullptr) {
            point->ToCogoPoint(&pair->control_point);
            // A coordinate that is not a number is no coordinate either.
            auto given = [](double value) { return value != cogo_no_value && std::isfinite(value); };
            pair->valid = given(pair->source_north) && given(pair->source_east) && given(pair->source_elevation)
                ? 1
                : 0;
        } else {
            pair->valid = 0;
        }
        // Cleared before the validity test, so that a pair which has lost its point does not go on
        // showing an old residual.
        pair->horizontal_residual = 0.0;
        pair->vertical_residual = 0.0;
        if (!pair->valid)
            continue;
        double e = pair->source_east, n = pair->source_north, z = pair->source_elevation;
        double te = 0, tn = 0, tz = 0;
        Transform(&e, &n, &z, &te, &tn, &tz);
        // The horizontal residual is a distance without sign: misses of 0.03 east and 0.04 north
        // give 0.05. The vertical one is signed, positive when the transformed elevation lies
        // above the control point.
        pair->horizontal_residual = std::hypot(te - pair->control_point.east, tn - pair->control_point.north);
        pair->vertical_residual = tz - pair->control_point.elevation;
    }
}

CLTParamDlg* CLTParamDlg::SolveParameters(int noScale, int noSlopes)
{
    m_solveMessage.Empty();
    if (GetParameters() == nullptr)
        return this;
    // Run for the valid flags, on which the choice of pairs below depends; the residuals it leaves
    // belong to the old parameters.
    RecomputeResiduals();
    // All work is done on this copy, and the shared block is written once at the end, so a failed
    // solve has nothing to undo.
    LTParameters p;
    {
        std::lock_guard lock(m_lock);
        p = *m_parameters;
    }
    if (m_pairs.empty()) {
        LTParameters identity = kIdentity;
        identity.origin_east = p.origin_east;
        identity.origin_north = p.origin_north;
        BeginChange();
        StoreParameters(identity);
        return this;
    }

    // Origin: the mean source position of the horizontal pairs.
    uint32_t m = 0;
    double sumE = 0, sumN = 0;
    for (const auto& pair : m_pairs) {
        if (Horizontal(*pair)) {
            ++m;
            sumE += pair->source_east;
            sumN += pair->source_north;
        }
    }
    p.origin_east = m > 0 ? sumE / m : 0.0;
    p.origin_north = m > 0 ? sumN / m : 0.0;

    // Has to follow the origin, since the constant is the height difference at that point and
    // would not fit another one.
    SolveVertical(m_pairs, noSlopes, &p);

    p.rotation = 0.0;
    p.scale = 1.0;
    p.translation_east = p.translation_north = 0.0;
    // One pair gives a pure shift. Its source position is also the origin, so a source east of 500
    // and a control east of 1200 give origin 500 and translation 1200, and Transform takes 500 to
    // 1200.
    if (m == 1) {
        for (const auto& pair : m_pairs) {
            if (Horizontal(*pair)) {
                p.translation_east = pair->control_point.east - (pair->source_east - p.origin_east);
                p.translation_north = pair->control_point.north - (pair->source_north - p.origin_north);
            }
        }
    } else if (m >= 2) {
        // Start from the closed-form similarity solution, so that the
        // iteration cannot settle on the rotation off by 180 degrees with a
        // negative scale. Source offsets are about their mean (the origin).
        double meanE = 0, meanN = 0, sxx = 0, a = 0, b = 0;
        for (const auto& pair : m_pairs)
            if (Horizontal(*pair)) {
                meanE += pair->control_point.east;
                meanN += pair->control_point.north;
            }
        meanE /= m;
        meanN /= m;
        // Here a sums the dot products and b the cross products of the paired offsets; their angle
        // is the rotation and their length over sxx the scale. Source offsets (1,0), (-1,0)
        // against (0,2), (0,-2) give sxx = 2, a = 0, b = 4: 90 degrees and scale 2.
        for (const auto& pair : m_pairs) {
            if (!Horizontal(*pair))
                continue;
            double x = pair->source_east - p.origin_east, y = pair->source_north - p.origin_north;
            double X = pair->control_point.east - meanE, Y = pair->control_point.north - meanN;
            sxx += x * x + y * y;
            a += x * X + y * Y;
            b += x * Y - y * X;
        }
        const uint32_t unknowns = noScale == 1 ? 3 : 4;
        // Each pair gives an east and a north equation. Two pairs make four rows for four
        // unknowns, an exact fit that leaves no redundancy to reveal a bad point.
        const uint32_t rows = 2 * m;
        // sxx is 0 when the source positions coincide, and a and b are both 0 when the control
        // positions do; neither case fixes a direction.
        bool solved = sxx > 0.0 && std::hypot(a, b) > 0.0;
        double e = solved ? std::atan2(b, a) : 0.0;
        double k = noScale == 1 ? 1.0 : (solved ? std::hypot(a, b) / sxx : 1.0);
        double tE = meanE, tN = meanN;
        // These are raw buffers: a return added between here and the dfree calls would leak them.
        double** A = dalloc2d(rows, unknowns);
        double** normal = dalloc2d(unknowns, unknowns);
        double** inverseAt = dalloc2d(unknowns, rows);
        double* l = dalloc1d(rows);
        double* delta = dalloc1d(unknowns);
        solved = solved && A != nullptr && normal != nullptr && inverseAt != nullptr && l != nullptr
            && delta != nullptr;
        // Gauss-Newton rounds with no convergence test: ten are run unless a matrix step fails.
        for (int iteration = 0; iteration < 10 && solved; ++iteration) {
            uint32_t i = 0;
            double c = std::cos(e), s = std::sin(e);
            for (const auto& pair : m_pairs) {
                if (!Horizontal(*pair))
                    continue;
                double dE = pair->source_east - p.origin_east, dN = pair->source_north - p.origin_north;
                double gE = c * dE - s * dN, gN = s * dE + c * dN;
                // Columns are the derivatives by rotation, east shift, north shift and, when the
                // scale is free, scale. The angle here is counterclockwise and in radians, unlike
                // the stored rotation.
                A[2 * i][0] = (-s * dE - c * dN) * k;
                A[2 * i][1] = 1.0;
                A[2 * i][2] = 0.0;
                A[2 * i + 1][0] = gE * k;
                A[2 * i + 1][1] = 0.0;
                A[2 * i + 1][2] = 1.0;
                if (unknowns == 4) {
                    A[2 * i][3] = gE;
                    A[2 * i + 1][3] = gN;
                }
                // Control position minus the position predicted with the current estimates; delta
                // is the correction that best removes these differences.
                l[2 * i] = pair->control_point.east - (gE * k + tE);
                l[2 * i + 1] = pair->control_point.north - (gN * k + tN);
                ++i;
            }
            // Forms the normal matrix, inverts it in place, multiplies it by the transpose of A
            // and then by l. The chain stops at the first nonzero status, so delta is used only
            // when every step succeeded.
            solved = dmult2d(A, rows, unknowns, A, rows, unknowns, normal, 1) == 0
                && dinvert2d(normal, unknowns) == 0
                && dmult2d(normal, unknowns, unknowns, A, rows, unknowns, inverseAt, 2) == 0
                && dmult2d1d(inverseAt, unknowns, rows, l, rows, delta) == 0;
            if (solved) {
                e += delta[0];
                tE += delta[1];
                tN += delta[2];
                if (unknowns == 4)
                    k += delta[3];
            }
        }
        dfree2d(A);
        dfree2d(normal);
        dfree2d(inverseAt);
        dfree1d(l);
        dfree1d(delta);
        // Leaving before BeginChange keeps both the parameters and the changed flag as they were.
        if (!solved || !std::isfinite(e) || !std::isfinite(k) || !std::isfinite(tE) || !std::isfinite(tN)) {
            m_solveMessage = LoadStr(23036,
                "The horizontal control points coincide, so no transformation can be solved from them. The "
                "parameters were not changed.");
            return this;
        }
        // Kept in [0, 360): a rotation a hair below zero would otherwise
        // round to 360 when brought into range.
        double rotation = std::fmod(-e * 180.0 / kPi, 360.0);
        // fmod keeps the sign of its first argument: a solved angle of +90 degrees becomes -90
        // after the change of sign, and 270 here.
        if (rotation < 0.0)
            rotation += 360.0;
        if (rotation >= 360.0)
            rotation = 0.0;
        p.rotation = rotation + 0.0; // no negative zero
        p.scale = noScale == 1 ? 1.0 : k;
        p.translation_east = tE;
        p.translation_north = tN;
    }
    BeginChange();
    StoreParameters(p);
    return this;
}

CString CLTParamDlg::ComputeScaleFactors(double latitude, double longitude, double height, bool* computed)
{
    // Set before anything can return, so each early exit reports failure.
    if (computed != nullptr)
        *computed = false;
    CString text;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || GetParameters() == nullptr)
        return text;
    CCoordSysConverter* converter = app->GetGnssController()->GetConverter();
    double elevationFactor = converter->GetElevationScaleFactor(latitude, longitude, height);
    double projectionFactor = converter->GetProjectionScaleFactor(latitude, longitude);
    // Written as a negated comparison so that a factor that is not a number is refused along with
    // zero and negative ones.
    if (!(elevationFactor > 0.0) || !(projectionFactor > 0.0)) {
        // The rest of the program expects a positive scale: keep the old one.
        text.Format(LoadFormatStr(23037, "The scale factors cannot be computed here; the scale was not changed.\n\n%s"),
            static_cast<const char*>(converter->GetLastMessage()));
        return text;
    }
    // Called before the lock is taken, because BeginChange locks the same mutex.
    BeginChange();
    {
        std::lock_guard lock(m_lock);
        // Factors of 0.9998 and 0.9996 give 0.99940008. The other eight parameters stay as they
        // are.
        m_parameters->scale = elevationFactor * projectionFactor;
    }
    text.Format(LoadFormatStr(23035, "Elevation Scale Factor = %.7f Map Projection Scale Factor = %.7f"), elevationFactor,
        projectionFactor);
    if (computed != nullptr)
        *computed = true;
    return text;
}

cogo_point_rec* CLTParamDlg::FindNearestPoint(cogo_point_rec* result, const cogo_point_rec* query, double maxDistance)
{
    // Initialised first, so every path without a match hands back an empty record. The result
    // pointer must not be null.
    cogo_point_init(result);
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (database == nullptr || query == nullptr)
        return result;
    double best = 0.0;
    bool found = false;
    cogo_point_rec candidate;
    cogo_point_rec nearest;
    for (int i = 0; i < database->GetPointCount(); ++i) {
        CCgPoint* point = database->GetPointAt(i);
        if (point == nullptr)
            continue;
        point->ToCogoPoint(&candidate);
        if (std::strcmp(candidate.id, query->id) == 0)
            continue;
        double distance = cogo_distance(query, &candidate);
        // The first candidate is taken whatever its distance, so the starting 0.0 in best is never
        // compared. With equal distances the earlier point in the database stays.
        if (!found || distance < best) {
            best = distance;
            nearest = candidate;
            found = true;
        }
    }
    // The limit is inclusive: a point exactly maxDistance away is returned.
    if (found && best <= maxDistance)
        *result = nearest;
    return result;
}
