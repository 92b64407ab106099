#include "coordsys/CLTParamDlg.h"

#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"

#include <cmath>
#include <cstring>

namespace {

// The transformation keeps the design's rounded pi.
constexpr double kPi = 3.1415926535898;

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

} // namespace

CLTParamDlg::CLTParamDlg() = default;

CLTParamDlg::~CLTParamDlg() = default;

void CLTParamDlg::Reset()
{
    m_pairs.clear();
    CKestrelwickApp* app = GetApp();
    m_parameters = app != nullptr ? &app->GetJobSettings()->localization : nullptr;
    if (m_parameters != nullptr) {
        m_parameters->origin_east = 0.0;
        m_parameters->origin_north = 0.0;
        m_parameters->translation_east = 0.0;
        m_parameters->translation_north = 0.0;
        m_parameters->rotation = 0.0;
        m_parameters->scale = 1.0;
        m_parameters->vertical_constant = 0.0;
        m_parameters->slope_east = 0.0;
        m_parameters->slope_north = 0.0;
    }
}

void CLTParamDlg::SetPairUse(const char* pointId, int use)
{
    if (pointId == nullptr)
        return;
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
    if (m_parameters != nullptr) {
        const LTParameters& p = *m_parameters;
        double dE = e - p.origin_east;
        double dN = n - p.origin_north;
        double phi = -p.rotation * kPi / 180.0;
        e = (std::cos(phi) * dE - std::sin(phi) * dN) * p.scale + p.translation_east;
        n = (std::sin(phi) * dE + std::cos(phi) * dN) * p.scale + p.translation_north;
        if (z != cogo_no_value)
            z = z + p.vertical_constant + p.slope_east * dE + p.slope_north * dN;
    }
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
    if (m_parameters == nullptr)
        return 0;
    const LTParameters& p = *m_parameters;
    return p.translation_east != 0.0 || p.translation_north != 0.0 || p.vertical_constant != 0.0
            || p.origin_east != 0.0 || p.origin_north != 0.0 || p.rotation != 0.0 || p.scale != 1.0
            || p.slope_east != 0.0 || p.slope_north != 0.0
        ? 1
        : 0;
}
