// Grid convergence and grid scale on systems whose prime meridian is not
// Greenwich (Ferro, Paris, Oslo, Lisbon, Madrid, Brussels, Bern), on one
// Greenwich system per projection family and on the two methods PROJ
// computes on a sphere, at three positions of each
// system's area of use, against central differences of PROJ's own
// operation from the system's geographic system to its grid.
#include "platform/csmap/CsDictionary.h"
#include "platform/csmap/CsTransform.h"
#include "platform/csmap/tests/ProjFactorsReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace csprimemeridian {

class CsPrimeMeridianFactors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CsDictionary::SetFolder(KW_MAPPING_DIR)); }
};

struct System {
    const char* key;
    const char* what;
};

const System kSystems[] = {
    { "EPSG:31252", "MGI (Ferro) / Austria GK Central: transverse Mercator, Ferro" },
    { "EPSG:27572", "NTF (Paris) / Lambert zone II: Lambert conic 1SP, Paris, grads" },
    { "EPSG:27393", "NGO 1948 (Oslo) / NGO zone III: transverse Mercator, Oslo" },
    { "EPSG:5221", "S-JTSK (Ferro) / Krovak East North, Ferro" },
    { "EPSG:20790", "Lisbon (Lisbon) / Portuguese National Grid: transverse Mercator, Lisbon" },
    { "EPSG:2062", "Madrid 1870 (Madrid) / Spain: Lambert conic 1SP, Madrid" },
    { "EPSG:21500", "Belge 1950 (Brussels) / Belge Lambert 50: Lambert conic 2SP, Brussels" },
    { "EPSG:21780", "Bern 1898 (Bern) / LV03C: Hotine oblique Mercator, Bern" },
    { "EPSG:32633", "WGS 84 / UTM zone 33N: transverse Mercator" },
    { "EPSG:2154", "RGF93 / Lambert-93: Lambert conic 2SP" },
    { "EPSG:28992", "Amersfoort / RD New: oblique stereographic" },
    { "EPSG:3031", "WGS 84 / Antarctic Polar Stereographic" },
    { "EPSG:3035", "ETRS89-extended / LAEA Europe: Lambert azimuthal equal area" },
    { "EPSG:3338", "NAD83 / Alaska Albers: Albers equal area, across the antimeridian" },
    { "EPSG:2056", "CH1903+ / LV95: Hotine oblique Mercator (variant B)" },
    { "EPSG:3395", "WGS 84 / World Mercator" },
    { "EPSG:5514", "S-JTSK / Krovak East North" },
    { "EPSG:5880", "SIRGAS 2000 / Brazil Polyconic" },
    { "EPSG:27200", "NZGD49 / New Zealand Map Grid" },
    { "EPSG:28191", "Palestine 1923 / Palestine Grid: Cassini-Soldner" },
    // Methods PROJ works on a sphere whatever the datum: their scale on the
    // ellipsoid is not the sphere's 1 / cos(latitude).
    { "EPSG:3857", "WGS 84 / Pseudo-Mercator" },
    { "EPSG:4087", "WGS 84 / World Equidistant Cylindrical" },
};

// Three positions of an area of use: its centre and halfway from it to two
// opposite corners.
void AreaPositions(const CsSystem& s, double longitude[3], double latitude[3])
{
    const double east = s.east < s.west ? s.east + 360.0 : s.east;
    const double lon = 0.5 * (s.west + east), lat = 0.5 * (s.south + s.north);
    const double dLon = 0.25 * (east - s.west), dLat = 0.25 * (s.north - s.south);
    const double lons[3] = { lon, lon + dLon, lon - dLon };
    const double lats[3] = { lat, lat + dLat, lat - dLat };
    for (int i = 0; i < 3; ++i) {
        longitude[i] = std::remainder(lons[i], 360.0);
        latitude[i] = lats[i];
    }
}

TEST_F(CsPrimeMeridianFactors, ConvergenceAndScaleAgreeWithPROJsOwnGridOperationOnEveryPrimeMeridian)
{
    std::shared_ptr<const CsDictionary> dictionary = CsDictionary::Current();
    for (const System& system : kSystems) {
        SCOPED_TRACE(std::string(system.key) + " " + system.what);
        const CsSystem* s = dictionary->Find(system.key);
        ASSERT_NE(s, nullptr);
        const projfactors::Reference reference(system.key);
        double longitude[3], latitude[3];
        AreaPositions(*s, longitude, latitude);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << latitude[i] << " " << longitude[i]);
            const projfactors::Factors expected = reference.AtWgs84(longitude[i], latitude[i]);
            ASSERT_TRUE(expected.ok);
            EXPECT_NEAR(CsConvergence(system.key, longitude[i], latitude[i]), expected.convergence, 1e-6);
            EXPECT_NEAR(CsGridScale(system.key, longitude[i], latitude[i]), expected.scale, 1e-8);
            // At the same place given by its grid position.
            EXPECT_NEAR(CsConvergenceAtGrid(system.key, expected.gridX, expected.gridY), expected.convergence, 1e-6);
            EXPECT_NEAR(CsGridScaleAtGrid(system.key, expected.gridX, expected.gridY), expected.scale, 1e-8);
        }
    }
}

// The numbers users see at Linz: the Ferro-based Austrian grid and the
// same grid on Greenwich (EPSG:31255, MGI / Austria GK Central) agree.
TEST_F(CsPrimeMeridianFactors, TheFerroAndGreenwichFormsOfOneGridGiveOneConvergenceAndScale)
{
    const double longitude = 14.29, latitude = 48.30;
    EXPECT_NEAR(CsConvergence("EPSG:31252", longitude, latitude), CsConvergence("EPSG:31255", longitude, latitude),
        1e-6);
    EXPECT_NEAR(CsGridScale("EPSG:31252", longitude, latitude), CsGridScale("EPSG:31255", longitude, latitude), 1e-8);
    EXPECT_NEAR(CsConvergence("EPSG:31252", longitude, latitude), 0.715, 0.001);
}

} // namespace csprimemeridian
