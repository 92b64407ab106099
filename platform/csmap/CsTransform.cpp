#include "platform/csmap/CsTransform.h"

#include "platform/csmap/CsDictionary.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr const char* kGeocentricKey = "EPSG:4978";
constexpr const char* kGeodetic3dKey = "EPSG:4979";

// A transformation between two systems with the grid bounds of its target.
struct Transformation {
    PJ* pj = nullptr;
    const CsSystem* target = nullptr; // null for the built-in 3D systems
    bool gridBoundsKnown = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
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
        last = nullptr;
        dictionary.reset();
        generation = 0;
    }

    PJ_CONTEXT* context = nullptr;
    std::map<std::pair<std::string, std::string>, Transformation> transformations;
    std::map<std::string, PJ*> systems; // map projections of systems, for factors
    // The pair used last, so that a stream of conversions skips the lookup.
    std::string lastFrom, lastTo;
    Transformation* last = nullptr;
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

PJ* MakeTransformation(ThreadState& state, const std::string& from, const std::string& to)
{
    PJ* raw = proj_create_crs_to_crs(state.context, from.c_str(), to.c_str(), nullptr);
    if (raw == nullptr)
        return nullptr;
    PJ* normalised = proj_normalize_for_visualization(state.context, raw);
    proj_destroy(raw);
    return normalised;
}

Transformation* Find(ThreadState& state, const char* fromKey, const char* toKey)
{
    if (state.last != nullptr && state.generation == CsDictionary::Generation() && state.lastFrom == fromKey
        && state.lastTo == toKey)
        return state.last;
    std::string fromDefinition, toDefinition;
    const CsSystem* target = nullptr;
    for (int side = 0; side < 2; ++side) {
        const char* key = side == 0 ? fromKey : toKey;
        std::string& definition = side == 0 ? fromDefinition : toDefinition;
        // The earth-centred and 3D geodetic systems are always there.
        if (key != nullptr && (std::strcmp(key, kGeocentricKey) == 0 || std::strcmp(key, kGeodetic3dKey) == 0)) {
            definition = key;
            continue;
        }
        const CsSystem* system = Lookup(state, key);
        if (system == nullptr)
            return nullptr;
        definition = system->definition;
        if (side == 1)
            target = system;
    }
    auto keys = std::make_pair(std::string(fromKey), std::string(toKey));
    auto found = state.transformations.find(keys);
    if (found == state.transformations.end()) {
        PJ* pj = MakeTransformation(state, fromDefinition, toDefinition);
        if (pj == nullptr) {
            std::string text = "PROJ cannot convert between " + fromDefinition + " and " + toDefinition + ": "
                + ProjError(state.context);
            SetError(state, "%s", text.c_str());
            return nullptr;
        }
        Transformation entry;
        entry.pj = pj;
        entry.target = target;
        found = state.transformations.emplace(keys, entry).first;
    }
    state.lastFrom = fromKey;
    state.lastTo = toKey;
    state.last = &found->second;
    return state.last;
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
    Transformation* t = Find(state, fromKey, toKey);
    if (t == nullptr)
        return 1;
    PJ_COORD c = proj_coord(xyz[0], xyz[1], xyz[2], 0.0);
    proj_errno_reset(t->pj);
    PJ_COORD r = proj_trans(t->pj, PJ_FWD, c);
    if (r.v[0] == HUGE_VAL || !std::isfinite(r.v[0]) || !std::isfinite(r.v[1]) || !std::isfinite(r.v[2])) {
        std::string text = "The position cannot be converted from " + std::string(fromKey) + " to " + toKey + ".";
        int code = proj_errno(t->pj);
        if (code != 0) {
            const char* detail = proj_context_errno_string(state.context, code);
            if (detail != nullptr)
                text += std::string(" ") + detail;
        }
        SetError(state, "%s", text.c_str());
        proj_errno_reset(t->pj);
        return 1;
    }
    xyz[0] = r.v[0];
    xyz[1] = r.v[1];
    xyz[2] = r.v[2];
    return 0;
}

namespace {

bool Factors(const char* key, double longitude, double latitude, PJ_FACTORS* factors, bool* geographic)
{
    ThreadState& state = State();
    const CsSystem* system = Lookup(state, key);
    if (system == nullptr)
        return false;
    if (!Finite(longitude, latitude) || std::fabs(latitude) > 90.0) {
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
    PJ_COORD c = proj_coord(proj_torad(longitude), proj_torad(latitude), 0.0, 0.0);
    proj_errno_reset(crs);
    *factors = proj_factors(crs, c);
    if (proj_errno(crs) != 0 || !std::isfinite(factors->parallel_scale)
        || !std::isfinite(factors->meridian_convergence)) {
        SetError(state, "%s", "The scale and convergence cannot be computed at this position.");
        proj_errno_reset(crs);
        return false;
    }
    return true;
}

} // namespace

double CsConvergence(const char* key, double longitude, double latitude)
{
    PJ_FACTORS factors {};
    bool geographic = false;
    if (!Factors(key, longitude, latitude, &factors, &geographic))
        return -360.0;
    return geographic ? 0.0 : proj_todeg(factors.meridian_convergence);
}

double CsGridScale(const char* key, double longitude, double latitude)
{
    PJ_FACTORS factors {};
    bool geographic = false;
    if (!Factors(key, longitude, latitude, &factors, &geographic))
        return -1.0;
    return geographic ? 1.0 : factors.parallel_scale;
}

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
    // The grid bounds sit with the transformation from WGS84, which a
    // conversion to the grid has just used.
    Transformation* t = Find(state, "LL84", key);
    if (t == nullptr || t->target == nullptr)
        return true;
    const CsSystem& system = *t->target;
    if (IsGeographic(system))
        return CsGeographicOutsideRange(key, x, y);
    if (!t->gridBoundsKnown) {
        double east = system.east < system.west ? system.east + 360.0 : system.east;
        if (proj_trans_bounds(state.context, t->pj, PJ_FWD, system.west, system.south, east, system.north, &t->minX,
                &t->minY, &t->maxX, &t->maxY, 21)
            == 0)
            return false; // bounds unknown: no range to test against
        t->gridBoundsKnown = true;
    }
    return x < t->minX || x > t->maxX || y < t->minY || y > t->maxY;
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

const char* CsLastError() { return State().error; }

void CsReleaseCache() { State().Release(); }
