// LandXML surfaces written by other programs (Land Desktop's existing and
// finished ground of one site, a Carlson design surface), loaded with their
// stored faces kept under the shipped settings: the surface holds the
// file's points and faces and nothing else, reads each face's own plane,
// has no elevation off its faces, and measures the faces' plan area and the
// volume between the two grounds that an exact overlay of their faces
// gives.
#include "FaceCorners.h"
#include "FaceOverlay.h"
#include "LandXmlSurfaceFixture.h"

#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_public_surface_files_test {

using namespace face_overlay;

class PublicSurfaceFilesTest : public LandXmlSurfaceFixture {
protected:
    static CSurface* Find(const char* name)
    {
        // The files' Surfaces have no name of their own.
        auto* surfaces = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Surfaces"));
        return surfaces == nullptr ? nullptr : surfaces->GetSurfaceMap().Find(name);
    }
    // Reads the file and shows the surface with its faces kept, under the
    // shipped settings.
    CSurface* Show(const char* file, const char* name)
    {
        if (Read(TestData(file)) != 1) {
            ADD_FAILURE() << errorText;
            return nullptr;
        }
        lf_settings_reset();
        app.SetSurfacePreserveTin(1);
        CSurface* surface = Find(name);
        if (surface == nullptr) {
            ADD_FAILURE() << name << " not in " << file;
            return nullptr;
        }
        surface->SetMode(CSurface::kModeSolid, true);
        EXPECT_EQ(surface->UpdateDisplay(0), 1) << name;
        return surface;
    }
    static std::vector<Face> FacesOf(CSurface* surface)
    {
        std::vector<Face> out;
        CDefinition* definition = surface->GetDefinition();
        const CFaces* faces = definition->GetFacesMap().Find("faces");
        if (faces == nullptr)
            return out;
        for (const CFaces::Face& face : faces->GetFaces()) {
            Face f;
            bool ok = face.invisible == 0;
            for (int k = 0; k < 3 && ok; ++k) {
                bool hasZ = false;
                ok = definition->GetPnts()->Lookup(static_cast<uint32_t>(face.ids[k]), f[size_t(k)].y, f[size_t(k)].x,
                         f[size_t(k)].z, hasZ)
                    && hasZ;
            }
            if (ok)
                out.push_back(f);
        }
        return out;
    }
    static std::string LibraryName(CSurface* surface) { return std::string(surface->GetLibraryName()); }
    static const surf* Held(CSurface* surface)
    {
        std::string upper = LibraryName(surface);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return surf_find(upper.c_str());
    }
    static size_t VisibleTriangles(const surf* s)
    {
        size_t shown = 0;
        for (uint32_t t = 0; t < s->nt; ++t)
            shown += (s->own[t].flag & 1u) == 0;
        return shown;
    }
};

struct FileSurface {
    const char* file;
    const char* name;
};
const FileSurface kSurfaces[] = {
    { "subdivision-2.0.xml", "FG" },
    { "subdivision-2.0.xml", "EG" },
    { "olympus-new.xml", "proposed design surface" },
};

} // namespace kw_public_surface_files_test
using namespace kw_public_surface_files_test;

TEST_F(PublicSurfaceFilesTest, TheSurfaceHoldsTheFilesPointsAndFacesAndReadsEachFacesPlane)
{
    for (const FileSurface& c : kSurfaces) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        CSurface* surface = Show(c.file, c.name);
        ASSERT_NE(surface, nullptr);
        const surf* held = Held(surface);
        ASSERT_NE(held, nullptr);
        const std::vector<Face> faces = FacesOf(surface);
        ASSERT_FALSE(faces.empty());
        // The file's points, each plan position once, and its faces: no
        // point added, no breakline.
        std::set<std::pair<double, double>> places;
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (uint32_t id : surface->GetDefinition()->GetPnts()->SortedIds()) {
            double n, e, z;
            bool hasZ = false;
            if (surface->GetDefinition()->GetPnts()->Lookup(id, n, e, z, hasZ) && hasZ) {
                places.insert({ e, n });
                low = std::min(low, z), high = std::max(high, z);
            }
        }
        EXPECT_EQ(held->np, places.size());
        EXPECT_EQ(held->nb, 0u);
        ASSERT_NE(held->own, nullptr);
        EXPECT_EQ(VisibleTriangles(held), faces.size());
        // Each face's plane at its centroid and near each edge, and never
        // outside the data's range (the shipped blended order included).
        ASSERT_EQ(lf_opt.dorder, 2);
        int wrong = 0;
        const double weights[][3] = { { 1 / 3.0, 1 / 3.0, 1 / 3.0 }, { 0.48, 0.48, 0.04 }, { 0.04, 0.48, 0.48 },
            { 0.48, 0.04, 0.48 } };
        for (const Face& f : faces)
            for (const auto& w : weights) {
                const double x = w[0] * f[0].x + w[1] * f[1].x + w[2] * f[2].x;
                const double y = w[0] * f[0].y + w[1] * f[1].y + w[2] * f[2].y;
                const double plane = w[0] * f[0].z + w[1] * f[1].z + w[2] * f[2].z;
                double z = 0;
                const bool found = lf_elevation_at(LibraryName(surface).c_str(), x, y, &z) == 1;
                if (!found || std::fabs(z - plane) > 1e-6 * std::max(1.0, std::fabs(plane)) || z < low || z > high)
                    if (++wrong <= 5)
                        ADD_FAILURE() << "at " << x << " " << y << ": " << (found ? z : NAN) << " for " << plane;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PublicSurfaceFilesTest, OffTheFacesThereIsNoSurfaceAndThePlanAreaIsTheFaces)
{
    for (const FileSurface& c : kSurfaces) {
        SCOPED_TRACE(std::string(c.file) + " " + c.name);
        CSurface* surface = Show(c.file, c.name);
        ASSERT_NE(surface, nullptr);
        const surf* held = Held(surface);
        ASSERT_NE(held, nullptr);
        // The hull's triangles that are no face: their centroids lie on no
        // face, so the surface has no elevation there.
        int outside = 0, answered = 0;
        uint32_t t = 0;
        for (uint32_t i = 1; i < held->np; ++i)
            for (uint32_t k = held->linex[i - 1] + 1; k < held->linex[i]; ++k, ++t) {
                if ((held->own[t].flag & 1u) == 0)
                    continue;
                const lf_point& a = held->point[i];
                const lf_point& b = held->point[held->line[k - 1]];
                const lf_point& d = held->point[held->line[k]];
                double z = 0;
                ++outside;
                answered += lf_elevation_at(LibraryName(surface).c_str(), (a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, &z);
            }
        EXPECT_GT(outside, 0) << "the faces cover their hull";
        EXPECT_EQ(answered, 0);
        double faces_area = 0;
        for (const Face& f : FacesOf(surface))
            faces_area += std::fabs(Cross(f[0], f[1], f[2])) / 2;
        double x0, y0, z0, x1, y1, z1;
        long points = 0, breaklines = 0, triangles = 0, size = 0;
        lf_surface_stats stats {};
        CString description;
        ASSERT_EQ(lf_surface_info(LibraryName(surface).c_str(), &x0, &y0, &z0, &x1, &y1, &z1, &points, &breaklines,
                      &triangles, &stats, &description, &size),
            1);
        EXPECT_NEAR(stats.planArea, faces_area, 1e-6 * faces_area);
    }
}

TEST_F(PublicSurfaceFilesTest, TheVolumeBetweenFinishedAndExistingGroundIsTheOverlayOfTheirFaces)
{
    CSurface* finished = Show("subdivision-2.0.xml", "FG");
    ASSERT_NE(finished, nullptr);
    CSurface* existing = Find("EG");
    ASSERT_NE(existing, nullptr);
    existing->SetMode(CSurface::kModeSolid, true);
    ASSERT_EQ(existing->UpdateDisplay(0), 1);
    const Overlay exact = ExactOverlay(FacesOf(finished), FacesOf(existing));
    std::printf("exact overlay: cut %.3f fill %.3f over %.3f\n", exact.positive, exact.negative, exact.area);
    ASSERT_GT(exact.area, 0);
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    ASSERT_EQ(lf_volume_surfaces(LibraryName(finished).c_str(), LibraryName(existing).c_str(), 0, &positive,
                  &negative, &net, &thickness, &area),
        1);
    std::printf("library: cut %.3f fill %.3f over %.3f\n", positive, negative, area);
    // Where both grounds have faces, the difference of their planes on
    // every piece of the overlay, also where one outline is concave.
    EXPECT_NEAR(area, exact.area, 1e-9 * exact.area);
    EXPECT_NEAR(positive, exact.positive, 1e-9 * (exact.positive - exact.negative));
    EXPECT_NEAR(negative, exact.negative, 1e-9 * (exact.positive - exact.negative));

    // The finished ground against a level through it: cut and fill over the
    // faces alone, exactly.
    const double datum = 1300;
    const double far = 1e6;
    const std::vector<Face> level = { { { { -far, -far, datum }, { far, -far, datum }, { far, far, datum } } },
        { { { -far, -far, datum }, { far, far, datum }, { -far, far, datum } } } };
    const Overlay against = ExactOverlay(FacesOf(finished), level);
    ASSERT_LT(against.negative, 0);
    ASSERT_EQ(lf_volume_surfaces(LibraryName(finished).c_str(), "", datum, &positive, &negative, &net, &thickness,
                  &area),
        1);
    std::printf("against %.0f: exact cut %.3f fill %.3f over %.3f, library cut %.3f fill %.3f over %.3f\n", datum,
        against.positive, against.negative, against.area, positive, negative, area);
    EXPECT_NEAR(area, against.area, 1e-9 * against.area);
    EXPECT_NEAR(positive, against.positive, 1e-9 * against.positive);
    EXPECT_NEAR(negative, against.negative, -1e-9 * against.negative);
}
