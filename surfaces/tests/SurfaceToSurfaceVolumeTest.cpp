// The volume between two surfaces of stored faces whose gaps differ: it
// covers only where both have faces, and on the faces both share it is the
// prism sum of their difference.
#include "LandXmlSurfaceFixture.h"
#include "LatticeFaces.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

namespace kw_surface_to_surface_volume_test {

// Cells of a 5 x 5 lattice of 10 m cells, by column and row.
using Cells = std::set<std::pair<int, int>>;
// Two faces a cell outside the gaps.
std::vector<LatticeFace> Tris(const Cells& gaps)
{
    return LatticeFaces(5, [&gaps](int c, int r) { return gaps.count({ c, r }) > 0; });
}
// A surface of those faces, its points at (10 c, 10 r) with heights z(c, r).
std::string Xml(const char* name, const Cells& gaps, const std::function<double(int, int)>& z)
{
    std::ostringstream xml;
    xml.precision(17);
    std::set<std::pair<int, int>> used;
    for (auto& t : Tris(gaps))
        for (auto& p : t)
            used.insert(p);
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (auto& [c, r] : used)
        xml << "<P id=\"" << r * 6 + c + 1 << "\">" << r * 10.0 << " " << c * 10.0 << " " << z(c, r) << "</P>";
    xml << "</Pnts><Faces>";
    for (auto& t : Tris(gaps))
        xml << "<F>" << t[0].second * 6 + t[0].first + 1 << " " << t[1].second * 6 + t[1].first + 1 << " "
            << t[2].second * 6 + t[2].first + 1 << "</F>";
    xml << "</Faces></Definition></Surface>";
    return xml.str();
}
// The upper and the lower ground: no two faces share a plane.
double ZA(int c, int r) { return 100 + 3 * c + 2 * r + (c * r) % 3; }
double ZB(int c, int r) { return ZA(c, r) - 1 - 0.1 * c; }
class SurfaceToSurfaceVolumeTest : public LandXmlSurfaceFixture { };

} // namespace kw_surface_to_surface_volume_test
using namespace kw_surface_to_surface_volume_test;

TEST_F(SurfaceToSurfaceVolumeTest, TheVolumeBetweenSurfacesWithDifferentGapsCoversWhereBothHaveFaces)
{
    const Cells ga { { 2, 2 } }, gb { { 1, 1 }, { 3, 2 }, { 4, 4 } };
    const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">" + Xml("A", ga, ZA)
        + Xml("B", gb, ZB) + "</Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    lf_settings_reset();
    app.SetSurfacePreserveTin(1);
    auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
    for (const char* n : { "A", "B" }) {
        CSurface* s = set->GetSurfaceMap().Find(n);
        s->SetMode(CSurface::kModeSolid, true);
        ASSERT_EQ(s->UpdateDisplay(0), 1);
    }
    // Where both have faces they share the faces, and the difference is
    // linear on each: its prism is its centroid value times the area.
    double exact = 0, area = 0;
    Cells both = ga;
    both.insert(gb.begin(), gb.end());
    for (auto& t : Tris(both)) {
        double x[3], y[3], d[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = t[k].first * 10.0;
            y[k] = t[k].second * 10.0;
            d[k] = ZA(t[k].first, t[k].second) - ZB(t[k].first, t[k].second);
        }
        const double a = std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
        area += a;
        exact += a * (d[0] + d[1] + d[2]) / 3;
    }
    double positive = 0, negative = 0, net = 0, thickness = 0, plan = 0;
    ASSERT_EQ(lf_volume_surfaces("A", "B", 0, &positive, &negative, &net, &thickness, &plan), 1);
    std::printf("exact %.6f over %.6f; library %.6f %.6f over %.6f\n", exact, area, positive, negative, plan);
    EXPECT_NEAR(plan, area, 1e-6 * area);
    EXPECT_NEAR(positive, exact, 1e-6 * exact);
}
