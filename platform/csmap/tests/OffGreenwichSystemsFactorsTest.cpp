// Grid convergence and scale on every offered system whose prime meridian
// is not Greenwich (not only the one per meridian the factor table holds),
// at the centre of its area of use, against central differences of PROJ's
// own operation from the system's geographic system to its grid. The prime
// meridian is read from PROJ's definition of each system.
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsTransform.h"
#include "platform/csmap/tests/ProjFactorsReference.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cs_off_greenwich_systems_test {

// The prime meridian's longitude (degrees from Greenwich) of a system, or
// 0 where PROJ cannot say.
double PrimeMeridianOf(PJ_CONTEXT* context, const std::string& definition)
{
    double longitude = 0.0, unitToRadians = 0.0;
    PJ* crs = proj_create(context, definition.c_str());
    PJ* meridian = crs != nullptr ? proj_get_prime_meridian(context, crs) : nullptr;
    if (meridian == nullptr || !proj_prime_meridian_get_parameters(context, meridian, &longitude, &unitToRadians, nullptr))
        longitude = 0.0;
    else
        longitude *= unitToRadians * 180.0 / M_PI;
    proj_destroy(meridian);
    proj_destroy(crs);
    return longitude;
}

class CsOffGreenwichSystems : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CsDictionary::SetFolder(KW_MAPPING_DIR)); }
};

} // namespace cs_off_greenwich_systems_test
using namespace cs_off_greenwich_systems_test;

TEST_F(CsOffGreenwichSystems, EveryOfferedSystemOffGreenwichGivesPROJsConvergenceAndScale)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    int checked = 0;
    std::vector<std::string> meridians;
    for (int g = 0; g < dictionary->GroupCount(); ++g) {
        const CsGroup* group = dictionary->GroupAt(g);
        if (group == nullptr || group->key == "LL")
            continue;
        for (const CsSystem* s : dictionary->SystemsOf(group->key)) {
            if (s->projection == "LL" || s->definition.empty())
                continue;
            const double meridian = PrimeMeridianOf(context, s->definition);
            if (meridian == 0.0)
                continue;
            // Grids whose axes run west or south, or swap their order
            // (Krovak southing/westing, the Austrian Gusterberg and St.
            // Stephen grids): the reference's east/north differences do not
            // hold for them.
            if (s->key == "EPSG:2065" || s->key == "EPSG:8044" || s->key == "EPSG:8045")
                continue;
            SCOPED_TRACE(s->key + " prime meridian " + std::to_string(meridian));
            const double east = s->east < s->west ? s->east + 360.0 : s->east;
            const double longitude = std::remainder(0.5 * (s->west + east), 360.0);
            const double latitude = 0.5 * (s->south + s->north);
            SCOPED_TRACE(testing::Message() << "at " << latitude << " N " << longitude << " E");
            const projfactors::Reference reference(s->definition);
            const projfactors::Factors expected = reference.AtWgs84(longitude, latitude);
            if (!expected.ok)
                continue;
            ++checked;
            meridians.push_back(s->key);
            EXPECT_NEAR(CsConvergence(s->key.c_str(), longitude, latitude), expected.convergence, 1e-6);
            EXPECT_NEAR(CsGridScale(s->key.c_str(), longitude, latitude), expected.scale, 1e-8);
            EXPECT_NEAR(CsConvergenceAtGrid(s->key.c_str(), expected.gridX, expected.gridY), expected.convergence, 1e-6);
        }
    }
    proj_context_destroy(context);
    // The dictionary offers such systems (Ferro, Paris, Oslo, ...).
    EXPECT_GE(checked, 20);
    std::string listed;
    for (const std::string& key : meridians)
        listed += key + " ";
    RecordProperty("systems", listed);
}

namespace cs_off_greenwich_systems_test {

// The angular unit of a system's base geographic system, in radians.
double BaseUnitOf(PJ_CONTEXT* context, const std::string& definition)
{
    double unit = 0.0;
    PJ* crs = proj_create(context, definition.c_str());
    PJ* base = crs != nullptr ? proj_crs_get_geodetic_crs(context, crs) : nullptr;
    PJ* cs = base != nullptr ? proj_crs_get_coordinate_system(context, base) : nullptr;
    if (cs == nullptr
        || !proj_cs_get_axis_info(context, cs, 0, nullptr, nullptr, nullptr, &unit, nullptr, nullptr, nullptr))
        unit = 0.0;
    proj_destroy(cs);
    proj_destroy(base);
    proj_destroy(crs);
    return unit;
}

} // namespace cs_off_greenwich_systems_test

// Every offered system whose base geographic system is not counted in
// degrees (grads, on any meridian), at its area's centre.
TEST_F(CsOffGreenwichSystems, EveryOfferedSystemOnABaseNotInDegrees)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    std::string listed;
    for (int g = 0; g < dictionary->GroupCount(); ++g) {
        const CsGroup* group = dictionary->GroupAt(g);
        if (group == nullptr || group->key == "LL")
            continue;
        for (const CsSystem* s : dictionary->SystemsOf(group->key)) {
            if (s->projection == "LL" || s->definition.empty())
                continue;
            const double unit = BaseUnitOf(context, s->definition);
            if (unit == 0.0 || std::fabs(unit - M_PI / 180.0) < 1e-15)
                continue;
            const double east = s->east < s->west ? s->east + 360.0 : s->east;
            const double longitude = std::remainder(0.5 * (s->west + east), 360.0);
            const double latitude = 0.5 * (s->south + s->north);
            const projfactors::Reference reference(s->definition);
            const projfactors::Factors expected = reference.AtWgs84(longitude, latitude);
            if (!expected.ok)
                continue;
            SCOPED_TRACE(s->key);
            listed += s->key + " ";
            EXPECT_NEAR(CsConvergence(s->key.c_str(), longitude, latitude), expected.convergence, 1e-6);
            EXPECT_NEAR(CsGridScale(s->key.c_str(), longitude, latitude), expected.scale, 1e-8);
        }
    }
    proj_context_destroy(context);
    RecordProperty("systems", listed);
}

// ATF (Paris) / Nord de Guerre (EPSG:27500), Lambert conic 1SP on the
// Paris RGS meridian (2.33720833 E), lat_0 49.5, lon_0 5.4 from Paris, over
// a base system counted in grads. At 48.245 N 7.535 E (WGS84, the area's
// centre) PROJ's only operation to the system is the ballpark, so the
// position on ATF is the same numbers and the convergence is
// n (lon - lon_0) with n = sin 49.5. The base system re-expressed in
// degrees is no longer the one PROJ knows and got a Helmert 124 m away.
TEST_F(CsOffGreenwichSystems, AtfParisConvergenceFromWgs84)
{
    const double n = std::sin(49.5 * M_PI / 180.0);
    const double expected = n * (7.535 - (2.33720833333333 + 5.4));
    EXPECT_NEAR(CsConvergence("EPSG:27500", 7.535, 48.245), expected, 1e-6);
    const projfactors::Reference reference("EPSG:27500");
    EXPECT_NEAR(CsGridScale("EPSG:27500", 7.535, 48.245), reference.AtWgs84(7.535, 48.245).scale, 1e-8);
}

namespace cs_off_greenwich_systems_test {

// PROJ's own operation between two definitions, longitude first, at a
// position in the source's own units; the answer in the target's.
bool ProjOwn(PJ_CONTEXT* context, const std::string& from, const std::string& to, double xyz[3])
{
    PJ* raw = proj_create_crs_to_crs(context, from.c_str(), to.c_str(), nullptr);
    PJ* op = raw != nullptr ? proj_normalize_for_visualization(context, raw) : nullptr;
    proj_destroy(raw);
    if (op == nullptr)
        return false;
    PJ_COORD r = proj_trans(op, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
    proj_destroy(op);
    xyz[0] = r.v[0];
    xyz[1] = r.v[1];
    xyz[2] = r.v[2];
    return std::isfinite(r.v[0]) && r.v[0] != HUGE_VAL;
}

} // namespace cs_off_greenwich_systems_test

// Every offered geographic system counted in grads (NTF, ATF, Tananarive,
// Voirol, Carthage, all on Paris), at its area's centre: from WGS84 and
// from the earth-centred system the program gives PROJ's own operation to
// that system (in degrees), and the convergence on a grid of that system
// is the one of the grid position the program shows. ATF (Paris) got the
// Helmert of its degree copy here too (1.6" off).
TEST_F(CsOffGreenwichSystems, GeographicSystemsInGradsTakePROJsOwnOperation)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    std::string listed;
    for (int g = 0; g < dictionary->GroupCount(); ++g) {
        const CsGroup* group = dictionary->GroupAt(g);
        if (group == nullptr)
            continue;
        for (const CsSystem* s : dictionary->SystemsOf(group->key)) {
            if (s->projection != "LL" || s->definition.empty())
                continue;
            const double unit = BaseUnitOf(context, s->definition);
            if (unit == 0.0 || std::fabs(unit - M_PI / 180.0) < 1e-15)
                continue;
            SCOPED_TRACE(s->key);
            listed += s->key + " ";
            const double toDegrees = unit * 180.0 / M_PI;
            const double longitude = 0.5 * (s->west + s->east), latitude = 0.5 * (s->south + s->north);
            double expected[3] = { longitude, latitude, 0.0 };
            ASSERT_TRUE(ProjOwn(context, "EPSG:4326", s->definition, expected));
            double got[3] = { longitude, latitude, 0.0 };
            ASSERT_EQ(CsConvert("LL84", s->key.c_str(), got), 0) << CsLastError();
            EXPECT_NEAR(got[0], expected[0] * toDegrees, 1e-9);
            EXPECT_NEAR(got[1], expected[1] * toDegrees, 1e-9);
            // Back to WGS84 by the same operation (a Helmert's inverse
            // through geocentric coordinates closes within a few millimetres).
            ASSERT_EQ(CsConvert(s->key.c_str(), "LL84", got), 0) << CsLastError();
            EXPECT_NEAR(got[0], longitude, 1e-7);
            EXPECT_NEAR(got[1], latitude, 1e-7);
            // From the earth-centred position of the WGS84 one.
            double ecef[3] = { 0, 0, 0 };
            ASSERT_EQ(CsGeodeticToGeocentric(longitude, latitude, 0.0, ecef), 0);
            double fromEcef[3] = { ecef[0], ecef[1], ecef[2] };
            ASSERT_EQ(CsConvert("EPSG:4978", s->key.c_str(), fromEcef), 0) << CsLastError();
            double ecefExpected[3] = { ecef[0], ecef[1], ecef[2] };
            ASSERT_TRUE(ProjOwn(context, "EPSG:4978", s->definition, ecefExpected));
            EXPECT_NEAR(fromEcef[0], ecefExpected[0] * toDegrees, 1e-9);
            EXPECT_NEAR(fromEcef[1], ecefExpected[1] * toDegrees, 1e-9);
        }
    }
    proj_context_destroy(context);
    EXPECT_NE(listed.find("EPSG:4901 "), std::string::npos) << listed;
    RecordProperty("systems", listed);
}

// The calculator's way: a position typed on ATF (Paris) itself (degrees,
// the longitude counted from Paris as that system counts it) converted to Nord de Guerre is PROJ's own ATF-to-grid
// conversion, the projection alone (no datum step between a system and its
// own grid).
TEST_F(CsOffGreenwichSystems, AtfParisToItsOwnGridIsTheProjectionAlone)
{
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    const double longitude = 5.2, latitude = 48.245; // on ATF, from Paris
    double expected[3] = { longitude / 0.9, latitude / 0.9, 0.0 }; // grads
    ASSERT_TRUE(ProjOwn(context, "EPSG:4901", "EPSG:27500", expected));
    double got[3] = { longitude, latitude, 0.0 };
    ASSERT_EQ(CsConvert("EPSG:4901", "EPSG:27500", got), 0) << CsLastError();
    EXPECT_NEAR(got[0], expected[0], 1e-6);
    EXPECT_NEAR(got[1], expected[1], 1e-6);
    // The convergence there: n (lon - lon_0) on the Paris meridian.
    const double n = std::sin(49.5 * M_PI / 180.0);
    EXPECT_NEAR(CsConvergenceAtGrid("EPSG:27500", got[0], got[1]), n * (longitude - 5.4), 1e-6);
    proj_context_destroy(context);
}
