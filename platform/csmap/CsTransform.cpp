#include "platform/csmap/CsTransform.h"

#include "platform/csmap/CsDictionary.h"

#include <proj.h>
#include <proj_experimental.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr const char* kGeocentricKey = "EPSG:4978";
constexpr const char* kGeodetic3dKey = "EPSG:4979";

// A transformation between two systems. Both directions go through the one
// object (the reverse by its inverse), so that they choose among the same
// operations.
struct Transformation {
    PJ* pj = nullptr;
    const CsSystem* target = nullptr; // of the forward direction; null for the built-in 3D systems
    const CsSystem* source = nullptr;
    // The object holds one operation (no choice by position to make), so
    // its two directions are each other's inverse everywhere.
    bool single = false;
    // Degrees per angular unit of a geographic source or target counted in
    // another unit (0.9 for grads); 1 otherwise. The service speaks degrees.
    double sourceUnit = 1.0, targetUnit = 1.0;
};

// A transformation used in one direction.
struct Route {
    Transformation* t = nullptr;
    PJ_DIRECTION direction = PJ_FWD;
    const CsSystem* Target() const { return direction == PJ_FWD ? t->target : t->source; }
};

// Grid bounds of a projected system's area of use.
struct GridBounds {
    bool known = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// What a system's map projection needs to give its factors: the inverse of
// its projection, from its grid to its own geographic system, and that
// system's angular unit in degrees. A WGS84 position reaches the grid first
// through the transformation the coordinates take.
struct OwnGeographic {
    PJ* fromGrid = nullptr;
    double unit = 1.0;
    // The datum's ellipsoid: semi-major axis (metres) and first
    // eccentricity squared; zero where PROJ does not give it.
    double semiMajor = 0.0;
    double eccentricitySquared = 0.0;
};

// One PROJ context per thread and the transformations made on it.
class ThreadState {
public:
    ThreadState()
    {
        context = proj_context_create();
        // Failures are reported through CsLastError, not on the terminal.
        proj_log_level(context, PJ_LOG_NONE);
    }
    ~ThreadState()
    {
        Release();
        proj_context_destroy(context);
    }
    void Release()
    {
        for (auto& [keys, entry] : transformations)
            proj_destroy(entry.pj);
        transformations.clear();
        for (auto& [key, pj] : systems)
            proj_destroy(pj);
        systems.clear();
        for (auto& [key, pj] : crs)
            proj_destroy(pj);
        crs.clear();
        angularUnit.clear();
        for (auto& [key, own] : ownGeographic) {
            proj_destroy(own.fromGrid);
        }
        ownGeographic.clear();
        gridBounds.clear();
        last = Route {};
        dictionary.reset();
        generation = 0;
    }

    PJ_CONTEXT* context = nullptr;
    std::map<std::pair<std::string, std::string>, Transformation> transformations;
    std::map<std::string, PJ*> systems; // map projections of systems, for factors
    std::map<std::string, PJ*> crs; // grids in metres, geographic systems as defined; by definition
    std::map<std::string, double> angularUnit; // degrees per unit of those kept in another
    std::map<std::string, OwnGeographic> ownGeographic;
    std::map<std::string, GridBounds> gridBounds;
    // The pair used last, so that a stream of conversions skips the lookup.
    std::string lastFrom, lastTo;
    Route last;
    // The dictionary the cache was built from and its generation; a new one
    // empties the cache.
    std::shared_ptr<const CsDictionary> dictionary;
    uint64_t generation = 0;
    char error[800] = "";
};

ThreadState& State()
{
    thread_local ThreadState state;
    return state;
}

void SetError(ThreadState& state, const char* format, const char* detail)
{
    std::snprintf(state.error, sizeof state.error, format, detail);
}

// The system of a key, checking the cache still belongs to the current
// dictionary. Null (with the error set) when unknown.
const CsSystem* Lookup(ThreadState& state, const char* key)
{
    uint64_t generation = CsDictionary::Generation();
    if (generation != state.generation) {
        state.Release();
        state.dictionary = CsDictionary::Current();
        state.generation = generation;
    }
    if (state.dictionary == nullptr) {
        SetError(state, "%s", "The coordinate system dictionary is not open.");
        return nullptr;
    }
    const CsSystem* system = key != nullptr ? state.dictionary->Find(key) : nullptr;
    if (system == nullptr)
        SetError(state, "Unknown coordinate system key \"%s\".", key != nullptr ? key : "");
    return system;
}

bool IsGeographic(const CsSystem& system) { return system.group == "LL" || system.projection == "LL"; }

std::string ProjError(PJ_CONTEXT* context)
{
    int code = proj_context_errno(context);
    const char* text = code != 0 ? proj_context_errno_string(context, code) : nullptr;
    return text != nullptr ? text : "The conversion failed.";
}

// The unit of a system's first axis, as a factor to metres or radians.
bool AxisUnit(PJ_CONTEXT* context, PJ* crs, double* factor)
{
    PJ* cs = proj_crs_get_coordinate_system(context, crs);
    bool ok = cs != nullptr
        && proj_cs_get_axis_info(context, cs, 0, nullptr, nullptr, nullptr, factor, nullptr, nullptr, nullptr);
    proj_destroy(cs);
    return ok && *factor > 0.0;
}

// The system of a definition with its grid in metres (a projected system
// in feet or links answers in metres): the service hands out nothing else.
// A geographic system keeps its own angular unit (`degreesPerUnit` tells
// it): a copy re-expressed in degrees would no longer be the system PROJ
// knows, and PROJ would choose another datum transformation for it (ATF
// (Paris) itself gets the ballpark from WGS84, its degree copy a Helmert).
// Cached; null with the error set when PROJ cannot give it so.
PJ* SystemInMetres(ThreadState& state, const std::string& definition, double* degreesPerUnit = nullptr)
{
    auto found = state.crs.find(definition);
    if (found != state.crs.end()) {
        if (degreesPerUnit != nullptr) {
            auto unit = state.angularUnit.find(definition);
            *degreesPerUnit = unit != state.angularUnit.end() ? unit->second : 1.0;
        }
        return found->second;
    }
    PJ_CONTEXT* context = state.context;
    PJ* crs = proj_create(context, definition.c_str());
    if (crs == nullptr) {
        SetError(state, "%s", ("PROJ does not know " + definition + ": " + ProjError(context)).c_str());
        return nullptr;
    }
    const PJ_TYPE type = proj_get_type(crs);
    const bool projected = type == PJ_TYPE_PROJECTED_CRS;
    const bool geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
    double factor = 0.0;
    if ((projected || geographic) && !AxisUnit(context, crs, &factor)) {
        proj_destroy(crs);
        SetError(state, "%s", ("The unit of " + definition + " is not known.").c_str());
        return nullptr;
    }
    constexpr double kDegree = 0.017453292519943295;
    PJ* altered = nullptr;
    if (projected && std::fabs(factor - 1.0) > 1e-15)
        altered = proj_crs_alter_cs_linear_unit(context, crs, "metre", 1.0, "EPSG", "9001");
    else
        altered = crs;
    const double unit = geographic && std::fabs(factor - kDegree) > 1e-15 * kDegree ? factor / kDegree : 1.0;
    if (altered != crs)
        proj_destroy(crs);
    if (altered == nullptr) {
        SetError(state, "%s",
            ("The grid of " + definition + " cannot be given in metres: " + ProjError(context)).c_str());
        return nullptr;
    }
    state.crs.emplace(definition, altered);
    if (unit != 1.0)
        state.angularUnit.emplace(definition, unit);
    if (degreesPerUnit != nullptr)
        *degreesPerUnit = unit;
    return altered;
}

PJ* MakeTransformation(
    ThreadState& state, const std::string& from, const std::string& to, double* sourceUnit, double* targetUnit)
{
    PJ* source = SystemInMetres(state, from, sourceUnit);
    PJ* target = source != nullptr ? SystemInMetres(state, to, targetUnit) : nullptr;
    if (target == nullptr)
        return nullptr;
    PJ* raw = proj_create_crs_to_crs_from_pj(state.context, source, target, nullptr, nullptr);
    if (raw == nullptr)
        return nullptr;
    PJ* normalised = proj_normalize_for_visualization(state.context, raw);
    proj_destroy(raw);
    return normalised;
}

// The definition of a key (the built-in 3D systems are always there) and
// its system, or false with the error set.
bool Definition(ThreadState& state, const char* key, std::string* definition, const CsSystem** system)
{
    *system = nullptr;
    if (key != nullptr && (std::strcmp(key, kGeocentricKey) == 0 || std::strcmp(key, kGeodetic3dKey) == 0)) {
        *definition = key;
        return true;
    }
    *system = Lookup(state, key);
    if (*system == nullptr)
        return false;
    *definition = (*system)->definition;
    return true;
}

// The transformation between two keys: the one made for this pair, or the
// one made for the reverse pair used backwards.
Route Find(ThreadState& state, const char* fromKey, const char* toKey)
{
    if (state.last.t != nullptr && state.generation == CsDictionary::Generation() && state.lastFrom == fromKey
        && state.lastTo == toKey)
        return state.last;
    std::string fromDefinition, toDefinition;
    const CsSystem* source = nullptr;
    const CsSystem* target = nullptr;
    if (!Definition(state, fromKey, &fromDefinition, &source) || !Definition(state, toKey, &toDefinition, &target))
        return {};
    Route route;
    auto found = state.transformations.find(std::make_pair(std::string(fromKey), std::string(toKey)));
    if (found != state.transformations.end()) {
        route = { &found->second, PJ_FWD };
    } else if (auto reverse = state.transformations.find(std::make_pair(std::string(toKey), std::string(fromKey)));
               reverse != state.transformations.end()) {
        route = { &reverse->second, PJ_INV };
    } else {
        double sourceUnit = 1.0, targetUnit = 1.0;
        PJ* pj = MakeTransformation(state, fromDefinition, toDefinition, &sourceUnit, &targetUnit);
        if (pj == nullptr) {
            std::string text = "PROJ cannot convert between " + fromDefinition + " and " + toDefinition + ": "
                + ProjError(state.context);
            SetError(state, "%s", text.c_str());
            return {};
        }
        Transformation entry;
        entry.pj = pj;
        entry.source = source;
        entry.target = target;
        // An object that chooses among several operations by position has
        // no type of its own.
        entry.single = proj_get_type(pj) != PJ_TYPE_UNKNOWN;
        entry.sourceUnit = sourceUnit;
        entry.targetUnit = targetUnit;
        auto made = state.transformations.emplace(std::make_pair(std::string(fromKey), std::string(toKey)), entry);
        route = { &made.first->second, PJ_FWD };
    }
    state.lastFrom = fromKey;
    state.lastTo = toKey;
    state.last = route;
    return route;
}

PJ* ProjectedSystem(ThreadState& state, const CsSystem& system)
{
    auto found = state.systems.find(system.key);
    if (found != state.systems.end())
        return found->second;
    // The factors come from the system's map projection itself: asking
    // them of the whole system would build its conversion at every call.
    // Its PROJ.4 form without "+type=crs" is that projection alone.
    PJ* crs = proj_create(state.context, system.definition.c_str());
    const char* text = crs != nullptr ? proj_as_proj_string(state.context, crs, PJ_PROJ_4, nullptr) : nullptr;
    std::string definition = text != nullptr ? text : "";
    proj_destroy(crs);
    size_t type = definition.find(" +type=crs");
    if (type != std::string::npos)
        definition.erase(type, 10);
    PJ* projection = definition.empty() ? nullptr : proj_create(state.context, definition.c_str());
    state.systems.emplace(system.key, projection);
    return projection;
}

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

namespace {

bool IsGeographicKey(const Route& route, bool source)
{
    const CsSystem* system = (route.direction == PJ_FWD) == source ? route.t->source : route.t->target;
    return system != nullptr && IsGeographic(*system);
}

// Runs a route on xyz in place; 1 with the error set when the position
// cannot be converted.
int Apply(ThreadState& state, const Route& route, const char* fromKey, const char* toKey, double xyz[3])
{
    PJ* pj = route.t->pj;
    // Degrees in and out, whatever unit a geographic system counts in.
    const double inUnit = route.direction == PJ_FWD ? route.t->sourceUnit : route.t->targetUnit;
    const double outUnit = route.direction == PJ_FWD ? route.t->targetUnit : route.t->sourceUnit;
    PJ_COORD c = proj_coord(xyz[0] / inUnit, xyz[1] / inUnit, xyz[2], 0.0);
    proj_errno_reset(pj);
    PJ_COORD r = proj_trans(pj, route.direction, c);
    if (r.v[0] == HUGE_VAL || !std::isfinite(r.v[0]) || !std::isfinite(r.v[1]) || !std::isfinite(r.v[2])) {
        std::string text = "The position cannot be converted from " + std::string(fromKey) + " to " + toKey + ".";
        int code = proj_errno(pj);
        if (code != 0) {
            const char* detail = proj_context_errno_string(state.context, code);
            if (detail != nullptr)
                text += std::string(" ") + detail;
        }
        SetError(state, "%s", text.c_str());
        proj_errno_reset(pj);
        return 1;
    }
    xyz[0] = r.v[0] * outUnit;
    xyz[1] = r.v[1] * outUnit;
    xyz[2] = r.v[2];
    return 0;
}

} // namespace

int CsConvert(const char* fromKey, const char* toKey, double xyz[3])
{
    ThreadState& state = State();
    if (fromKey == nullptr || toKey == nullptr) {
        SetError(state, "%s", "No coordinate system key was given.");
        return 1;
    }
    if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) {
        SetError(state, "%s", "The coordinates are not numbers.");
        return 1;
    }
    Route route = Find(state, fromKey, toKey);
    if (route.t == nullptr)
        return 1;
    return Apply(state, route, fromKey, toKey, xyz);
}

bool CsConvertsBack(
    const char* fromKey, const char* toKey, const double input[3], const double converted[3], double tolerance)
{
    ThreadState& state = State();
    if (fromKey == nullptr || toKey == nullptr)
        return false;
    // The conversion just made is the last route: asking it costs nothing.
    Route there = Find(state, fromKey, toKey);
    if (there.t == nullptr)
        return false;
    const bool geographicInput = IsGeographicKey(there, true) || std::strcmp(fromKey, kGeodetic3dKey) == 0;
    // One operation inverts itself wherever a valid latitude and longitude
    // converted; a position chosen by the grid may lie where the
    // projection folds back, or where the two directions choose
    // different operations.
    if (there.t->single && geographicInput)
        return true;
    Route route = Find(state, toKey, fromKey);
    if (route.t == nullptr)
        return false;
    double back[3] = { converted[0], converted[1], converted[2] };
    if (Apply(state, route, toKey, fromKey, back) != 0) {
        SetError(state, "%s", "The position does not convert back to itself.");
        return false;
    }
    double dx = back[0] - input[0], dy = back[1] - input[1];
    if (geographicInput) {
        // Degrees as metres on the earth's surface.
        constexpr double kMetresPerDegree = 111320.0;
        dx = std::remainder(dx, 360.0) * kMetresPerDegree * std::cos(input[1] * 0.017453292519943295);
        dy *= kMetresPerDegree;
    }
    double dz = std::strcmp(fromKey, kGeocentricKey) == 0 ? back[2] - input[2] : 0.0;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance)
        return true;
    char text[200];
    std::snprintf(text, sizeof text, "The position does not convert back to itself (%.3f m apart).",
        std::sqrt(dx * dx + dy * dy + dz * dz));
    SetError(state, "%s", text);
    return false;
}

namespace {

// The position on the system's own geographic system (degrees, the
// longitude counted from that system's own prime meridian, as its map
// projection takes it: Ferro, Paris or Oslo, not Greenwich) of a WGS84
// position or of a position of its grid. A WGS84 position goes to the grid
// by the very transformation the coordinates take (the datum step PROJ
// chose for this pair), then back through the projection alone: the
// factors belong to the grid position the program shows.
bool OwnPosition(ThreadState& state, const CsSystem& system, bool fromGrid, double x, double y, double* longitude,
    double* latitude)
{
    if (!fromGrid) {
        double xyz[3] = { x, y, 0.0 };
        Route route = Find(state, "LL84", system.key.c_str());
        if (route.t == nullptr || Apply(state, route, "LL84", system.key.c_str(), xyz) != 0)
            return false;
        x = xyz[0];
        y = xyz[1];
    }
    auto found = state.ownGeographic.find(system.key);
    if (found == state.ownGeographic.end()) {
        OwnGeographic own;
        PJ* crs = SystemInMetres(state, system.definition);
        PJ* base = crs != nullptr ? proj_crs_get_geodetic_crs(state.context, crs) : nullptr;
        double factor = 0.0;
        if (base != nullptr && AxisUnit(state.context, base, &factor)) {
            constexpr double kDegree = 0.017453292519943295;
            own.unit = factor / kDegree;
            PJ* raw = proj_create_crs_to_crs_from_pj(state.context, crs, base, nullptr, nullptr);
            own.fromGrid = raw != nullptr ? proj_normalize_for_visualization(state.context, raw) : nullptr;
            proj_destroy(raw);
            PJ* ellipsoid = proj_get_ellipsoid(state.context, base);
            double a = 0.0, b = 0.0, inverseFlattening = 0.0;
            int computed = 0;
            if (ellipsoid != nullptr
                && proj_ellipsoid_get_parameters(state.context, ellipsoid, &a, &b, &computed, &inverseFlattening)
                && a > 0.0 && b > 0.0 && b <= a) {
                own.semiMajor = a;
                own.eccentricitySquared = 1.0 - (b * b) / (a * a);
            }
            proj_destroy(ellipsoid);
        }
        proj_destroy(base);
        found = state.ownGeographic.emplace(system.key, own).first;
    }
    PJ* pj = found->second.fromGrid;
    if (pj == nullptr) {
        SetError(state, "%s", ("PROJ cannot give the geographic system of " + system.key + ".").c_str());
        return false;
    }
    proj_errno_reset(pj);
    PJ_COORD r = proj_trans(pj, PJ_FWD, proj_coord(x, y, 0.0, 0.0));
    if (!std::isfinite(r.v[0]) || !std::isfinite(r.v[1]) || r.v[0] == HUGE_VAL) {
        SetError(state, "%s", "The position cannot be taken onto the system's own datum.");
        proj_errno_reset(pj);
        return false;
    }
    *longitude = r.v[0] * found->second.unit;
    *latitude = r.v[1] * found->second.unit;
    return true;
}

// The scale along the parallel on the datum's ellipsoid at a position of
// the system's own geographic system (degrees), from the grid positions a
// short step either side on the parallel. PROJ's own factors take the
// sphere for the methods it computes on a sphere whatever the datum (the
// Pseudo-Mercator of web maps, the equidistant cylindrical of world maps):
// at 52 N those scales are 0.2 % off the grid's real scale against the
// ellipsoid. False where it cannot be taken (near a pole, off the grid).
bool EllipsoidalParallelScale(const OwnGeographic& own, double longitude, double latitude, double* scale)
{
    constexpr double kDegree = 0.017453292519943295;
    const double phi = latitude * kDegree;
    if (own.fromGrid == nullptr || own.semiMajor <= 0.0 || std::fabs(latitude) > 89.9)
        return false;
    // About 6 m at the equator: far above the rounding of grid metres, far
    // below where the grid's curvature shows in a central difference.
    constexpr double kStepDegrees = 5e-5;
    PJ_COORD ends[2];
    for (int side = 0; side < 2; ++side) {
        const double lon = longitude + (side == 0 ? -kStepDegrees : kStepDegrees);
        proj_errno_reset(own.fromGrid);
        ends[side] = proj_trans(own.fromGrid, PJ_INV, proj_coord(lon / own.unit, latitude / own.unit, 0.0, 0.0));
        if (proj_errno(own.fromGrid) != 0 || !std::isfinite(ends[side].v[0]) || !std::isfinite(ends[side].v[1])
            || ends[side].v[0] == HUGE_VAL) {
            proj_errno_reset(own.fromGrid);
            return false;
        }
    }
    const double gridLength = std::hypot(ends[1].v[0] - ends[0].v[0], ends[1].v[1] - ends[0].v[1]);
    const double sinPhi = std::sin(phi);
    const double parallelRadius
        = own.semiMajor * std::cos(phi) / std::sqrt(1.0 - own.eccentricitySquared * sinPhi * sinPhi);
    const double arc = parallelRadius * 2.0 * kStepDegrees * kDegree;
    if (!(arc > 0.0) || !std::isfinite(gridLength))
        return false;
    *scale = gridLength / arc;
    return std::isfinite(*scale) && *scale > 0.0;
}

// Convergence and scale of a system's map projection at a WGS84 position
// (fromGrid false: x longitude, y latitude) or at a position of its grid.
// The projection takes latitude and longitude on its own datum, so the
// position is taken there first.
bool Factors(const char* key, bool fromGrid, double x, double y, PJ_FACTORS* factors, bool* geographic)
{
    ThreadState& state = State();
    const CsSystem* system = Lookup(state, key);
    if (system == nullptr)
        return false;
    if (!Finite(x, y) || (!fromGrid && std::fabs(y) > 90.0)) {
        SetError(state, "%s", "The position is not a valid latitude and longitude.");
        return false;
    }
    *geographic = IsGeographic(*system);
    if (*geographic)
        return true;
    PJ* crs = ProjectedSystem(state, *system);
    if (crs == nullptr) {
        SetError(state, "%s", ProjError(state.context).c_str());
        return false;
    }
    double longitude = 0.0, latitude = 0.0;
    if (!OwnPosition(state, *system, fromGrid, x, y, &longitude, &latitude))
        return false;
    PJ_COORD c = proj_coord(proj_torad(longitude), proj_torad(latitude), 0.0, 0.0);
    proj_errno_reset(crs);
    *factors = proj_factors(crs, c);
    if (proj_errno(crs) != 0 || !std::isfinite(factors->parallel_scale)
        || !std::isfinite(factors->meridian_convergence)) {
        SetError(state, "%s", "The scale and convergence cannot be computed at this position.");
        proj_errno_reset(crs);
        return false;
    }
    double parallelScale = 0.0;
    if (EllipsoidalParallelScale(state.ownGeographic[system->key], longitude, latitude, &parallelScale))
        factors->parallel_scale = parallelScale;
    return true;
}

double Convergence(const char* key, bool fromGrid, double x, double y)
{
    PJ_FACTORS factors {};
    bool geographic = false;
    if (!Factors(key, fromGrid, x, y, &factors, &geographic))
        return -360.0;
    return geographic ? 0.0 : proj_todeg(factors.meridian_convergence);
}

double GridScale(const char* key, bool fromGrid, double x, double y)
{
    PJ_FACTORS factors {};
    bool geographic = false;
    if (!Factors(key, fromGrid, x, y, &factors, &geographic))
        return -1.0;
    return geographic ? 1.0 : factors.parallel_scale;
}

} // namespace

double CsConvergence(const char* key, double longitude, double latitude)
{
    return Convergence(key, false, longitude, latitude);
}

double CsGridScale(const char* key, double longitude, double latitude)
{
    return GridScale(key, false, longitude, latitude);
}

double CsConvergenceAtGrid(const char* key, double x, double y) { return Convergence(key, true, x, y); }

double CsGridScaleAtGrid(const char* key, double x, double y) { return GridScale(key, true, x, y); }

bool CsGeographicOutsideRange(const char* key, double longitude, double latitude)
{
    ThreadState& state = State();
    const CsSystem* system = Lookup(state, key);
    if (system == nullptr || !Finite(longitude, latitude))
        return true;
    if (latitude < system->south || latitude > system->north)
        return true;
    double west = system->west, east = system->east;
    double lon = longitude;
    if (east < west) // the area crosses the antimeridian
        east += 360.0;
    while (lon < west)
        lon += 360.0;
    while (lon > west + 360.0)
        lon -= 360.0;
    return lon > east;
}

bool CsGridOutsideRange(const char* key, double x, double y)
{
    ThreadState& state = State();
    if (key == nullptr || !Finite(x, y))
        return true;
    // The grid bounds come from the transformation from WGS84, which a
    // conversion to the grid has just used.
    Route route = Find(state, "LL84", key);
    const CsSystem* target = route.t != nullptr ? route.Target() : nullptr;
    if (target == nullptr)
        return true;
    const CsSystem& system = *target;
    if (IsGeographic(system))
        return CsGeographicOutsideRange(key, x, y);
    GridBounds& b = state.gridBounds[system.key];
    if (!b.known) {
        double east = system.east < system.west ? system.east + 360.0 : system.east;
        if (proj_trans_bounds(state.context, route.t->pj, route.direction, system.west, system.south, east,
                system.north, &b.minX, &b.minY, &b.maxX, &b.maxY, 21)
            == 0)
            return false; // bounds unknown: no range to test against
        b.known = true;
    }
    return x < b.minX || x > b.maxX || y < b.minY || y > b.maxY;
}

int CsGeodeticToGeocentric(double longitude, double latitude, double height, double xyz[3])
{
    // EPSG:4979 is latitude first; the transformation is normalised to
    // longitude first like every other.
    xyz[0] = longitude;
    xyz[1] = latitude;
    xyz[2] = height;
    if (std::isfinite(latitude) && std::fabs(latitude) > 90.0) {
        SetError(State(), "%s", "The latitude is beyond 90 degrees.");
        return 1;
    }
    return CsConvert(kGeodetic3dKey, kGeocentricKey, xyz);
}

int CsGeocentricToGeodetic(const double xyz[3], double* longitude, double* latitude, double* height)
{
    double v[3] = { xyz[0], xyz[1], xyz[2] };
    int status = CsConvert(kGeocentricKey, kGeodetic3dKey, v);
    if (status != 0)
        return status;
    *longitude = v[0];
    *latitude = v[1];
    *height = v[2];
    return 0;
}

bool CsIsSouthOriented(const char* key)
{
    ThreadState& state = State();
    const CsSystem* system = Lookup(state, key);
    if (system == nullptr || IsGeographic(*system) || state.context == nullptr)
        return false;
    PJ* crs = proj_create(state.context, system->definition.c_str());
    PJ* cs = crs != nullptr ? proj_crs_get_coordinate_system(state.context, crs) : nullptr;
    bool west = false, south = false;
    const int axes = cs != nullptr ? proj_cs_get_axis_count(state.context, cs) : 0;
    for (int i = 0; i < axes && i < 2; ++i) {
        const char* direction = nullptr;
        if (!proj_cs_get_axis_info(
                state.context, cs, i, nullptr, nullptr, &direction, nullptr, nullptr, nullptr, nullptr)
            || direction == nullptr)
            continue;
        west = west || std::strcmp(direction, "west") == 0;
        south = south || std::strcmp(direction, "south") == 0;
    }
    proj_destroy(cs);
    proj_destroy(crs);
    return west && south;
}

int CsCheckSystem(const char* key)
{
    ThreadState& state = State();
    const CsSystem* system = Lookup(state, key);
    if (system == nullptr)
        return 1;
    if (SystemInMetres(state, system->definition) == nullptr)
        return 1;
    if (IsGeographic(*system))
        return 0;
    // Some systems PROJ describes but cannot convert to at all (methods it
    // does not implement, zoned pseudo-systems): the centre of the area of
    // use tells them from those that convert.
    const double east = system->east < system->west ? system->east + 360.0 : system->east;
    double xyz[3] = { std::remainder(0.5 * (system->west + east), 360.0), 0.5 * (system->south + system->north), 0.0 };
    Route route = Find(state, "LL84", key);
    if (route.t == nullptr || Apply(state, route, "LL84", key, xyz) != 0) {
        std::string text = "PROJ cannot convert to " + system->definition + " (" + system->description + "): ";
        text += state.error;
        SetError(state, "%s", text.c_str());
        return 1;
    }
    return 0;
}

bool CsDescribeDatumRoute(const char* fromKey, const char* toKey, CsDatumRoute* route)
{
    ThreadState& state = State();
    *route = CsDatumRoute {};
    std::string fromDefinition, toDefinition;
    const CsSystem* source = nullptr;
    const CsSystem* target = nullptr;
    if (!Definition(state, fromKey, &fromDefinition, &source) || !Definition(state, toKey, &toDefinition, &target))
        return false;
    PJ* from = SystemInMetres(state, fromDefinition);
    PJ* to = from != nullptr ? SystemInMetres(state, toDefinition) : nullptr;
    if (to == nullptr)
        return false;
    PJ_CONTEXT* context = state.context;
    PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(context, nullptr);
    if (factory == nullptr) {
        SetError(state, "%s", ProjError(context).c_str());
        return false;
    }
    // Every operation, whether its grids are installed or not, ranked for
    // the area the grid is used in.
    proj_operation_factory_context_set_grid_availability_use(context, factory, PROJ_GRID_AVAILABILITY_IGNORED);
    proj_operation_factory_context_set_spatial_criterion(
        context, factory, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
    if (target != nullptr)
        proj_operation_factory_context_set_area_of_interest(
            context, factory, target->west, target->south, target->east, target->north);
    PJ_OBJ_LIST* operations = proj_create_operations(context, from, to, factory);
    const int count = operations != nullptr ? proj_list_get_count(operations) : 0;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        PJ* op = proj_list_get(context, operations, i);
        if (op == nullptr)
            continue;
        const char* name = proj_get_name(op);
        const double accuracy = proj_coordoperation_get_accuracy(context, op);
        if (proj_coordoperation_is_instantiable(context, op)) {
            route->inUse = name != nullptr ? name : "";
            route->accuracy = accuracy;
            found = true;
        } else if (route->better.empty()) {
            // The best of those that cannot run, and the grid it lacks.
            const int grids = proj_coordoperation_get_grid_used_count(context, op);
            for (int g = 0; g < grids && route->missingGrid.empty(); ++g) {
                const char* shortName = nullptr;
                int available = 1;
                if (proj_coordoperation_get_grid_used(context, op, g, &shortName, nullptr, nullptr, nullptr, nullptr,
                        nullptr, &available)
                    && available == 0 && shortName != nullptr)
                    route->missingGrid = shortName;
            }
            if (!route->missingGrid.empty()) {
                route->better = name != nullptr ? name : "";
                route->betterAccuracy = accuracy;
            }
        }
        proj_destroy(op);
    }
    proj_list_destroy(operations);
    proj_operation_factory_context_destroy(factory);
    // A better operation counts only where it would be better.
    if (found && !route->better.empty() && route->accuracy >= 0.0 && route->betterAccuracy >= 0.0
        && route->betterAccuracy >= route->accuracy) {
        route->better.clear();
        route->missingGrid.clear();
        route->betterAccuracy = -1.0;
    }
    if (!found)
        SetError(state, "%s", ("PROJ has no operation it can run between " + fromDefinition + " and " + toDefinition + ".").c_str());
    return found;
}

const char* CsLastError() { return State().error; }

void CsReleaseCache() { State().Release(); }
