// Writes the coordinate system dictionary "Coordsys" from PROJ's database.
//
//   make_coordsys <output file>
//
// One line per system, tab-separated:
//   SYS key group unit projection reference description west south east north definition type
// where type says what the reference names: DATUM, or ELLIPSOID for a
// system whose datum is only "not specified, based on" an ellipsoid.
// one line per group:
//   GROUP key description
// and one per alias (a library-style name an old raw file may carry):
//   ALIAS name key
// The geographic systems form the group "LL"; the projected ones are
// grouped by the first part of their area of use ("Germany", "World").
// Only EPSG systems that are not deprecated are written.
#include <proj.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Clean(const char* text)
{
    std::string out = text != nullptr ? text : "";
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// "Germany - onshore - states of ..." -> "Germany"
std::string AreaGroup(const char* area)
{
    std::string name = Clean(area);
    size_t cut = name.find(" - ");
    if (cut != std::string::npos)
        name.resize(cut);
    cut = name.find(';');
    if (cut != std::string::npos)
        name.resize(cut);
    if (name.empty())
        name = "Other";
    if (name.size() > 64)
        name.resize(64);
    return name;
}

std::string GroupKey(const std::string& description)
{
    std::string key;
    for (char c : description)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key.size() > 24)
        key.resize(24);
    if (key.empty() || key == "LL")
        key = "AREA" + key;
    return key;
}

std::string UnitKey(const char* unit)
{
    std::string key;
    for (const char* p = unit; p != nullptr && *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (key == "METRE")
        key = "METER";
    return key.empty() ? "UNKNOWN" : key;
}

std::string ProjectionKey(PJ_CONTEXT* ctx, PJ* crs)
{
    PJ* conversion = proj_crs_get_coordoperation(ctx, crs);
    if (conversion == nullptr)
        return "UNKNOWN";
    const char* method = nullptr;
    const char* methodCode = nullptr;
    proj_coordoperation_get_method_info(ctx, conversion, &method, nullptr, &methodCode);
    std::string key;
    if (methodCode != nullptr && std::strcmp(methodCode, "9808") == 0) {
        key = "SOTM";
    } else {
        for (const char* p = method; p != nullptr && *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        if (key.size() > 24)
            key.resize(24);
    }
    proj_destroy(conversion);
    return key.empty() ? "UNKNOWN" : key;
}

std::string AxisUnit(PJ_CONTEXT* ctx, PJ* crs)
{
    PJ* cs = proj_crs_get_coordinate_system(ctx, crs);
    if (cs == nullptr)
        return "UNKNOWN";
    const char* unit = nullptr;
    std::string key = "UNKNOWN";
    if (proj_cs_get_axis_info(ctx, cs, 0, nullptr, nullptr, nullptr, nullptr, &unit, nullptr, nullptr))
        key = UnitKey(unit);
    proj_destroy(cs);
    return key;
}

// The name of the system's datum, or of its ellipsoid when the datum is
// one that only names an ellipsoid.
std::string DatumName(PJ_CONTEXT* ctx, PJ* crs, bool* ellipsoid)
{
    *ellipsoid = false;
    PJ* datum = proj_crs_get_datum_forced(ctx, crs);
    if (datum == nullptr)
        return "";
    std::string name = Clean(proj_get_name(datum));
    for (const char* prefix : { "Not specified (based on", "Unknown datum based upon", "Unspecified datum based upon" }) {
        if (name.rfind(prefix, 0) != 0)
            continue;
        PJ* spheroid = proj_get_ellipsoid(ctx, crs);
        if (spheroid != nullptr) {
            name = Clean(proj_get_name(spheroid));
            *ellipsoid = true;
        }
        proj_destroy(spheroid);
        break;
    }
    proj_destroy(datum);
    return name;
}

// Whether a position at the centre of a system's area of use projects onto
// its grid. PROJ describes some systems it cannot convert to at all
// (projection methods it does not implement, zoned pseudo-systems); they
// are not offered. The projection alone is asked (its PROJ.4 form, which
// takes longitudes from Greenwich): a datum operation always exists, and
// searching for one per system would take minutes.
bool Converts(PJ_CONTEXT* ctx, PJ* crs, const PROJ_CRS_INFO* info)
{
    const char* text = proj_as_proj_string(ctx, crs, PJ_PROJ_4, nullptr);
    if (text == nullptr)
        return false;
    std::string definition = text;
    const size_t type = definition.find(" +type=crs");
    if (type != std::string::npos)
        definition.erase(type, 10);
    PJ* projection = proj_create(ctx, definition.c_str());
    if (projection == nullptr)
        return false;
    const double east = info->east_lon_degree < info->west_lon_degree ? info->east_lon_degree + 360.0
                                                                        : info->east_lon_degree;
    const double longitude = std::remainder(0.5 * (info->west_lon_degree + east), 360.0);
    const double latitude = 0.5 * (info->south_lat_degree + info->north_lat_degree);
    PJ_COORD r = proj_trans(projection, PJ_FWD, proj_coord(proj_torad(longitude), proj_torad(latitude), 0.0, 0.0));
    proj_destroy(projection);
    return std::isfinite(r.v[0]) && std::isfinite(r.v[1]) && r.v[0] != HUGE_VAL;
}

struct System {
    std::string key, group, unit, projection, reference, description;
    bool ellipsoid = false;
    double west, south, east, north;
    std::string definition;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_coordsys <output file>\n");
        return 2;
    }
    PJ_CONTEXT* ctx = proj_context_create();
    PROJ_CRS_LIST_PARAMETERS* params = proj_get_crs_list_parameters_create();
    PJ_TYPE types[] = { PJ_TYPE_GEOGRAPHIC_2D_CRS, PJ_TYPE_PROJECTED_CRS };
    params->types = types;
    params->typesCount = 2;
    params->allow_deprecated = 0;
    int count = 0;
    PROJ_CRS_INFO** list = proj_get_crs_info_list_from_database(ctx, "EPSG", params, &count);
    proj_get_crs_list_parameters_destroy(params);
    if (list == nullptr) {
        std::fprintf(stderr, "make_coordsys: PROJ's database gave no systems\n");
        return 1;
    }

    std::vector<System> systems;
    std::map<std::string, std::string> groups; // key -> description
    groups["LL"] = "Latitude/Longitude";
    std::map<std::string, std::string> descriptionToKey;
    proj_log_level(ctx, PJ_LOG_NONE);
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        const PROJ_CRS_INFO* info = list[i];
        if (info->deprecated || !info->bbox_valid)
            continue;
        PJ* crs = proj_create_from_database(ctx, "EPSG", info->code, PJ_CATEGORY_CRS, 0, nullptr);
        if (crs == nullptr)
            continue;
        if (info->type == PJ_TYPE_PROJECTED_CRS && !Converts(ctx, crs, info)) {
            ++refused;
            proj_destroy(crs);
            continue;
        }
        System s;
        bool geographic = info->type == PJ_TYPE_GEOGRAPHIC_2D_CRS;
        s.key = std::string("EPSG:") + info->code;
        if (std::strcmp(info->code, "4326") == 0)
            s.key = "LL84";
        if (geographic) {
            s.group = "LL";
            s.projection = "LL";
        } else {
            std::string description = AreaGroup(info->area_name);
            auto found = descriptionToKey.find(description);
            if (found == descriptionToKey.end()) {
                std::string key = GroupKey(description);
                while (groups.count(key))
                    key += "X";
                groups[key] = description;
                found = descriptionToKey.emplace(description, key).first;
            }
            s.group = found->second;
            s.projection = ProjectionKey(ctx, crs);
        }
        s.unit = AxisUnit(ctx, crs);
        s.reference = DatumName(ctx, crs, &s.ellipsoid);
        s.description = Clean(info->name);
        s.west = info->west_lon_degree;
        s.south = info->south_lat_degree;
        s.east = info->east_lon_degree;
        s.north = info->north_lat_degree;
        s.definition = std::string("EPSG:") + info->code;
        systems.push_back(s);
        proj_destroy(crs);
    }
    proj_crs_info_list_destroy(list);
    proj_context_destroy(ctx);
    std::printf("make_coordsys: %d systems that PROJ cannot convert to left out\n", refused);

    std::string temp = std::string(argv[1]) + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "# Coordinate system dictionary made from PROJ's database.\n");
    for (const auto& [key, description] : groups)
        std::fprintf(out, "GROUP\t%s\t%s\n", key.c_str(), description.c_str());
    for (const System& s : systems)
        std::fprintf(out, "SYS\t%s\t%s\t%s\t%s\t%s\t%s\t%.9g\t%.9g\t%.9g\t%.9g\t%s\t%s\n", s.key.c_str(),
            s.group.c_str(), s.unit.c_str(), s.projection.c_str(), s.reference.c_str(), s.description.c_str(),
            s.west, s.south, s.east, s.north, s.definition.c_str(), s.ellipsoid ? "ELLIPSOID" : "DATUM");
    // Names of the older library that a project's raw file may carry.
    std::fprintf(out, "ALIAS\tWGS84\tLL84\nALIAS\tLL-WGS84\tLL84\nALIAS\tLL83\tEPSG:4269\nALIAS\tLL27\tEPSG:4267\n");
    for (int zone = 1; zone <= 60; ++zone) {
        std::fprintf(out, "ALIAS\tUTM84-%dN\tEPSG:%d\n", zone, 32600 + zone);
        std::fprintf(out, "ALIAS\tUTM84-%dS\tEPSG:%d\n", zone, 32700 + zone);
        std::fprintf(out, "ALIAS\tWGS84.UTM-%dN\tEPSG:%d\n", zone, 32600 + zone);
        std::fprintf(out, "ALIAS\tWGS84.UTM-%dS\tEPSG:%d\n", zone, 32700 + zone);
    }
    bool ok = std::fflush(out) == 0;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
