// Grid convergence and scale at WGS84 positions away from the centre of
// the area (towns at its edges), on grids whose prime meridian is not
// Greenwich or whose base system is counted in grads, against a reference
// built from PROJ's own operations: the grid position comes from PROJ's
// operation from WGS84 straight to the grid (the one a coordinate takes),
// and the factors from central differences of the grid's projection alone
// around that position on the grid's own geographic system. Also the
// geographic systems in grads reached from the earth-centred system and
// typed on the system itself, as the calculator does.
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsTransform.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace cs_factors_away_from_centre_test {

constexpr double kPi = 3.14159265358979323846;

struct Expected {
    bool ok = false;
    double x = 0.0, y = 0.0; // grid position (east, north)
    double convergence = 0.0; // degrees, clockwise from true north
    double scale = 0.0; // point scale along the parallel
};

// PROJ's operation between two definitions, longitude/easting first.
PJ* Normalised(PJ_CONTEXT* context, PJ* from, PJ* to)
{
    PJ* raw = proj_create_crs_to_crs_from_pj(context, from, to, nullptr, nullptr);
    PJ* op = raw != nullptr ? proj_normalize_for_visualization(context, raw) : nullptr;
    proj_destroy(raw);
    return op;
}

class GridReference {
public:
    explicit GridReference(const std::string& key)
    {
        m_context = proj_context_create();
        proj_log_level(m_context, PJ_LOG_NONE);
        m_grid = proj_create(m_context, key.c_str());
        m_base = m_grid != nullptr ? proj_crs_get_geodetic_crs(m_context, m_grid) : nullptr;
        m_wgs84 = proj_create(m_context, "EPSG:4326");
        if (m_grid != nullptr && m_wgs84 != nullptr)
            m_fromWgs84 = Normalised(m_context, m_wgs84, m_grid);
        if (m_base != nullptr)
            m_projection = Normalised(m_context, m_base, m_grid);
        PJ* cs = m_base != nullptr ? proj_crs_get_coordinate_system(m_context, m_base) : nullptr;
        if (cs == nullptr
            || !proj_cs_get_axis_info(
                m_context, cs, 0, nullptr, nullptr, nullptr, &m_radiansPerUnit, nullptr, nullptr, nullptr))
            m_radiansPerUnit = 0.0;
        proj_destroy(cs);
        PJ* ellipsoid = m_grid != nullptr ? proj_get_ellipsoid(m_context, m_grid) : nullptr;
        double b = 0.0, inverseFlattening = 0.0;
        int computed = 0;
        if (ellipsoid != nullptr
            && proj_ellipsoid_get_parameters(m_context, ellipsoid, &m_a, &b, &computed, &inverseFlattening))
            m_e2 = 1.0 - (b * b) / (m_a * m_a);
        proj_destroy(ellipsoid);
    }
    ~GridReference()
    {
        proj_destroy(m_fromWgs84);
        proj_destroy(m_projection);
        proj_destroy(m_wgs84);
        proj_destroy(m_base);
        proj_destroy(m_grid);
        proj_context_destroy(m_context);
    }
    GridReference(const GridReference&) = delete;
    GridReference& operator=(const GridReference&) = delete;

    Expected AtWgs84(double longitude, double latitude) const
    {
        Expected e;
        if (m_fromWgs84 == nullptr || m_projection == nullptr || m_radiansPerUnit <= 0.0 || m_a <= 0.0)
            return e;
        const PJ_COORD grid = proj_trans(m_fromWgs84, PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
        if (!Finite(grid))
            return e;
        // Back onto the grid's own geographic system by its projection alone.
        const PJ_COORD own = proj_trans(m_projection, PJ_INV, grid);
        if (!Finite(own))
            return e;
        const double lambda = own.v[0] * m_radiansPerUnit, phi = own.v[1] * m_radiansPerUnit;
        constexpr double h = 1e-6; // radians
        double xl1 = 0, yl1 = 0, xl2 = 0, yl2 = 0, xp1 = 0, yp1 = 0, xp2 = 0, yp2 = 0;
        if (!Grid(lambda + h, phi, xl1, yl1) || !Grid(lambda - h, phi, xl2, yl2)
            || !Grid(lambda, phi + h, xp1, yp1) || !Grid(lambda, phi - h, xp2, yp2))
            return e;
        const double s = std::sin(phi);
        const double nu = m_a / std::sqrt(1.0 - m_e2 * s * s);
        e.scale = std::hypot(xl1 - xl2, yl1 - yl2) / (2.0 * h) / (nu * std::cos(phi));
        e.convergence = -std::atan2(xp1 - xp2, yp1 - yp2) * 180.0 / kPi;
        e.x = grid.v[0];
        e.y = grid.v[1];
        e.ok = std::isfinite(e.scale) && std::isfinite(e.convergence);
        return e;
    }

private:
    static bool Finite(const PJ_COORD& c)
    {
        return std::isfinite(c.v[0]) && std::isfinite(c.v[1]) && c.v[0] != HUGE_VAL && c.v[1] != HUGE_VAL;
    }
    bool Grid(double lambda, double phi, double& x, double& y) const
    {
        const PJ_COORD r = proj_trans(
            m_projection, PJ_FWD, proj_coord(lambda / m_radiansPerUnit, phi / m_radiansPerUnit, 0.0, 0.0));
        x = r.v[0];
        y = r.v[1];
        return Finite(r);
    }

    PJ_CONTEXT* m_context = nullptr;
    PJ* m_grid = nullptr;
    PJ* m_base = nullptr;
    PJ* m_wgs84 = nullptr;
    PJ* m_fromWgs84 = nullptr;
    PJ* m_projection = nullptr;
    double m_radiansPerUnit = 0.0;
    double m_a = 0.0, m_e2 = 0.0;
};

// PROJ's own operation between two definitions at a position in the
// source's own units (longitude first); the answer in the target's.
bool ProjOwnOperation(const std::string& from, const std::string& to, double xyz[3])
{
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    PJ* a = proj_create(context, from.c_str());
    PJ* b = proj_create(context, to.c_str());
    PJ* op = a != nullptr && b != nullptr ? Normalised(context, a, b) : nullptr;
    bool ok = false;
    if (op != nullptr) {
        const PJ_COORD r = proj_trans(op, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
        xyz[0] = r.v[0];
        xyz[1] = r.v[1];
        xyz[2] = r.v[2];
        ok = std::isfinite(r.v[0]) && r.v[0] != HUGE_VAL;
    }
    proj_destroy(op);
    proj_destroy(b);
    proj_destroy(a);
    proj_context_destroy(context);
    return ok;
}

class CsFactorsAwayFromAreaCentre : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CsDictionary::SetFolder(KW_MAPPING_DIR)); }
};

struct Place {
    const char* key;
    const char* town;
    double longitude, latitude; // WGS84
};

// Off-centre towns on grids on Paris (base in grads), Ferro, Jakarta,
// Lisbon, Brussels, Oslo and Bern, and a north-oriented Krovak on Ferro.
const Place kPlaces[] = {
    { "EPSG:27572", "Brest", -4.486, 48.390 },
    { "EPSG:27572", "Nice", 7.262, 43.703 },
    { "EPSG:27572", "Perpignan", 2.895, 42.699 },
    { "EPSG:27572", "Lille", 3.057, 50.629 },
    { "EPSG:27571", "Strasbourg", 7.752, 48.573 },
    { "EPSG:27561", "Dunkirk", 2.377, 51.034 },
    { "EPSG:27563", "Bordeaux", -0.579, 44.838 },
    { "EPSG:27574", "Ajaccio", 8.737, 41.919 },
    { "EPSG:27564", "Bastia", 9.450, 42.697 },
    { "EPSG:29701", "Antananarivo", 47.521, -18.879 },
    { "EPSG:31251", "Bregenz", 9.748, 47.503 },
    { "EPSG:31253", "Vienna", 16.373, 48.208 },
    { "EPSG:31282", "Salzburg", 13.055, 47.809 },
    { "EPSG:5221", "Prague", 14.421, 50.088 },
    { "EPSG:5330", "Jakarta", 106.845, -6.208 },
    { "EPSG:5330", "Medan", 98.672, 3.595 },
    { "EPSG:20791", "Porto", -8.611, 41.150 },
    { "EPSG:21500", "Liege", 5.570, 50.633 },
    { "EPSG:27393", "Trondheim", 10.395, 63.430 },
    { "EPSG:21780", "Geneva", 6.143, 46.204 },
};

} // namespace cs_factors_away_from_centre_test
using namespace cs_factors_away_from_centre_test;

// The factors from WGS84 belong to the grid position the coordinate
// conversion gives, and the grid position's own factors are the same.
TEST_F(CsFactorsAwayFromAreaCentre, FactorsAwayFromTheCentreOnGridsOffGreenwich)
{
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(std::string(p.key) + " at " + p.town);
        const GridReference reference(p.key);
        const Expected e = reference.AtWgs84(p.longitude, p.latitude);
        ASSERT_TRUE(e.ok);
        double grid[3] = { p.longitude, p.latitude, 0.0 };
        ASSERT_EQ(CsConvert("LL84", p.key, grid), 0) << CsLastError();
        EXPECT_NEAR(grid[0], e.x, 1e-3);
        EXPECT_NEAR(grid[1], e.y, 1e-3);
        EXPECT_NEAR(CsConvergence(p.key, p.longitude, p.latitude), e.convergence, 1e-6);
        EXPECT_NEAR(CsGridScale(p.key, p.longitude, p.latitude), e.scale, 1e-8);
        EXPECT_NEAR(CsConvergenceAtGrid(p.key, e.x, e.y), e.convergence, 1e-6);
        EXPECT_NEAR(CsGridScaleAtGrid(p.key, e.x, e.y), e.scale, 1e-8);
    }
}

// NTF (Paris), counted in grads from Paris, away from its centre: from
// WGS84 and from the earth-centred system the program gives PROJ's own
// operation (in degrees); typed on NTF (Paris) itself and converted to
// Lambert II étendu, the projection alone; and back from the grid.
TEST_F(CsFactorsAwayFromAreaCentre, NtfParisInGradsFromWgs84EarthCentredAndTypedOnItself)
{
    constexpr double kDegreesPerGrad = 0.9;
    const struct {
        const char* town;
        double longitude, latitude; // WGS84
    } towns[] = { { "Brest", -4.486, 48.390 }, { "Nice", 7.262, 43.703 }, { "Perpignan", 2.895, 42.699 } };
    for (const auto& t : towns) {
        SCOPED_TRACE(t.town);
        double expected[3] = { t.longitude, t.latitude, 0.0 };
        ASSERT_TRUE(ProjOwnOperation("EPSG:4326", "EPSG:4807", expected));
        double got[3] = { t.longitude, t.latitude, 0.0 };
        ASSERT_EQ(CsConvert("LL84", "EPSG:4807", got), 0) << CsLastError();
        EXPECT_NEAR(got[0], expected[0] * kDegreesPerGrad, 1e-9);
        EXPECT_NEAR(got[1], expected[1] * kDegreesPerGrad, 1e-9);

        double ecef[3] = { 0, 0, 0 };
        ASSERT_EQ(CsGeodeticToGeocentric(t.longitude, t.latitude, 50.0, ecef), 0);
        double fromEcef[3] = { ecef[0], ecef[1], ecef[2] };
        ASSERT_EQ(CsConvert("EPSG:4978", "EPSG:4807", fromEcef), 0) << CsLastError();
        double ecefExpected[3] = { ecef[0], ecef[1], ecef[2] };
        ASSERT_TRUE(ProjOwnOperation("EPSG:4978", "EPSG:4807", ecefExpected));
        EXPECT_NEAR(fromEcef[0], ecefExpected[0] * kDegreesPerGrad, 1e-9);
        EXPECT_NEAR(fromEcef[1], ecefExpected[1] * kDegreesPerGrad, 1e-9);

        // The calculator: the NTF (Paris) position (degrees from Paris) to
        // Lambert II étendu, and the grid back to NTF (Paris).
        const double own[3] = { got[0], got[1], 0.0 };
        double grid[3] = { own[0], own[1], 0.0 };
        ASSERT_EQ(CsConvert("EPSG:4807", "EPSG:27572", grid), 0) << CsLastError();
        double gridExpected[3] = { own[0] / kDegreesPerGrad, own[1] / kDegreesPerGrad, 0.0 };
        ASSERT_TRUE(ProjOwnOperation("EPSG:4807", "EPSG:27572", gridExpected));
        EXPECT_NEAR(grid[0], gridExpected[0], 1e-4);
        EXPECT_NEAR(grid[1], gridExpected[1], 1e-4);
        double back[3] = { grid[0], grid[1], 0.0 };
        ASSERT_EQ(CsConvert("EPSG:27572", "EPSG:4807", back), 0) << CsLastError();
        EXPECT_NEAR(back[0], own[0], 1e-9);
        EXPECT_NEAR(back[1], own[1], 1e-9);
        // The same grid position reached from WGS84 (one datum step, once).
        double direct[3] = { t.longitude, t.latitude, 0.0 };
        ASSERT_EQ(CsConvert("LL84", "EPSG:27572", direct), 0) << CsLastError();
        EXPECT_NEAR(direct[0], grid[0], 1e-3);
        EXPECT_NEAR(direct[1], grid[1], 1e-3);
    }
}
