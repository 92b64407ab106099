// A reference for grid convergence and grid scale made from PROJ's own
// operations, without its factor function: a WGS84 position is taken onto
// the system's own geographic system (PROJ's choice of datum operation),
// and the convergence and the scale along the parallel come from central
// differences of the operation from that geographic system to the grid.
// The longitude is differentiated as that system counts it (from its own
// prime meridian, in its own angular unit), which is what a prime meridian
// other than Greenwich must not change.
#pragma once

#include <proj.h>

#include <cmath>
#include <string>

namespace projfactors {

struct Factors {
    bool ok = false;
    double convergence = 0.0; // degrees, true north to grid north, clockwise
    double scale = 0.0; // along the parallel
    double gridX = 0.0, gridY = 0.0; // the position on the grid (east, north)
};

class Reference {
public:
    explicit Reference(const std::string& key)
    {
        m_context = proj_context_create();
        proj_log_level(m_context, PJ_LOG_NONE);
        m_crs = proj_create(m_context, key.c_str());
        PJ* base = m_crs != nullptr ? proj_crs_get_geodetic_crs(m_context, m_crs) : nullptr;
        PJ* wgs84 = proj_create(m_context, "EPSG:4326");
        m_toOwn = Normalised(wgs84, base);
        m_toGrid = Normalised(base, m_crs);
        PJ* cs = base != nullptr ? proj_crs_get_coordinate_system(m_context, base) : nullptr;
        if (cs == nullptr
            || !proj_cs_get_axis_info(m_context, cs, 0, nullptr, nullptr, nullptr, &m_radiansPerUnit, nullptr,
                nullptr, nullptr))
            m_radiansPerUnit = 0.0;
        proj_destroy(cs);
        PJ* ellipsoid = m_crs != nullptr ? proj_get_ellipsoid(m_context, m_crs) : nullptr;
        double b = 0.0, inverseFlattening = 0.0;
        int computed = 0;
        if (ellipsoid == nullptr
            || !proj_ellipsoid_get_parameters(m_context, ellipsoid, &m_a, &b, &computed, &inverseFlattening))
            m_a = 0.0;
        else
            m_e2 = 1.0 - (b * b) / (m_a * m_a);
        proj_destroy(ellipsoid);
        proj_destroy(wgs84);
        proj_destroy(base);
    }
    ~Reference()
    {
        proj_destroy(m_toOwn);
        proj_destroy(m_toGrid);
        proj_destroy(m_crs);
        proj_context_destroy(m_context);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // The factors at a WGS84 position (degrees).
    Factors AtWgs84(double longitude, double latitude) const
    {
        Factors f;
        if (m_toOwn == nullptr || m_toGrid == nullptr || m_radiansPerUnit <= 0.0 || m_a <= 0.0)
            return f;
        PJ_COORD own = proj_trans(m_toOwn, PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
        if (!std::isfinite(own.v[0]) || !std::isfinite(own.v[1]))
            return f;
        // The own system's axes are in its unit (degrees or grads).
        const double lambda = own.v[0] * m_radiansPerUnit, phi = own.v[1] * m_radiansPerUnit;
        constexpr double h = 1e-6; // radians
        double xl = 0, yl = 0, xp = 0, yp = 0, x0 = 0, y0 = 0;
        if (!Grid(lambda, phi, &x0, &y0) || !Difference(lambda, phi, h, 0.0, &xl, &yl)
            || !Difference(lambda, phi, 0.0, h, &xp, &yp))
            return f;
        const double s = std::sin(phi);
        const double nu = m_a / std::sqrt(1.0 - m_e2 * s * s);
        f.scale = std::hypot(xl, yl) / (nu * std::cos(phi));
        f.convergence = -std::atan2(xp, yp) * 180.0 / 3.14159265358979323846;
        f.gridX = x0;
        f.gridY = y0;
        f.ok = std::isfinite(f.scale) && std::isfinite(f.convergence);
        return f;
    }

private:
    PJ* Normalised(PJ* from, PJ* to) const
    {
        if (from == nullptr || to == nullptr)
            return nullptr;
        PJ* raw = proj_create_crs_to_crs_from_pj(m_context, from, to, nullptr, nullptr);
        PJ* normalised = raw != nullptr ? proj_normalize_for_visualization(m_context, raw) : nullptr;
        proj_destroy(raw);
        return normalised;
    }
    bool Grid(double lambda, double phi, double* x, double* y) const
    {
        PJ_COORD r = proj_trans(
            m_toGrid, PJ_FWD, proj_coord(lambda / m_radiansPerUnit, phi / m_radiansPerUnit, 0.0, 0.0));
        *x = r.v[0];
        *y = r.v[1];
        return std::isfinite(*x) && std::isfinite(*y) && *x != HUGE_VAL;
    }
    // Derivatives of x and y by a step along longitude or latitude, per radian.
    bool Difference(double lambda, double phi, double dl, double dp, double* dx, double* dy) const
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!Grid(lambda + dl, phi + dp, &x1, &y1) || !Grid(lambda - dl, phi - dp, &x2, &y2))
            return false;
        const double step = 2.0 * (dl + dp);
        *dx = (x1 - x2) / step;
        *dy = (y1 - y2) / step;
        return true;
    }

    PJ_CONTEXT* m_context = nullptr;
    PJ* m_crs = nullptr;
    PJ* m_toOwn = nullptr;
    PJ* m_toGrid = nullptr;
    double m_radiansPerUnit = 0.0;
    double m_a = 0.0, m_e2 = 0.0;
};

} // namespace projfactors
