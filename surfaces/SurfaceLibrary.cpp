#include "surfaces/SurfaceLibrary.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using SurfacePoints = std::vector<std::array<double, 3>>;

std::map<std::string, SurfacePoints>& Surfaces()
{
    static std::map<std::string, SurfacePoints> surfaces;
    return surfaces;
}

const SurfacePoints* Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto it = Surfaces().find(name);
    return it != Surfaces().end() ? &it->second : nullptr;
}

} // namespace

int lf_add_point_to_surface(const char* name, double east, double north, double elevation)
{
    if (name == nullptr)
        return 0;
    Surfaces()[name].push_back({ east, north, elevation });
    return 1;
}

size_t lf_surface_point_count(const char* name)
{
    const SurfacePoints* points = Find(name);
    return points != nullptr ? points->size() : 0;
}

int lf_get_surface_point(const char* name, size_t index, double* east, double* north, double* elevation)
{
    const SurfacePoints* points = Find(name);
    if (points == nullptr || index >= points->size())
        return 0;
    const auto& p = (*points)[index];
    if (east != nullptr)
        *east = p[0];
    if (north != nullptr)
        *north = p[1];
    if (elevation != nullptr)
        *elevation = p[2];
    return 1;
}

void lf_clear_surfaces()
{
    Surfaces().clear();
}
