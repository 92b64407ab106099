// LandXML surfaces written by other programs (Land Desktop's existing and
// finished ground of one site, a Carlson design surface), loaded with their
// stored faces kept under the shipped settings: the surface holds the
// file's points and faces and nothing else, reads each face's own plane,
// has no elevation off its faces, and measures the faces' plan area and the
// volume between the two grounds that an exact overlay of their faces
// gives.
#include "FaceCorners.h"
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

// The plane of a face as z = p + q x + r y.
struct Plane {
    double p = 0, q = 0, r = 0;
    explicit Plane(const Face& f)
    {
        const double d = Cross(f[0], f[1], f[2]);
        q = ((f[1].z - f[0].z) * (f[2].y - f[0].y) - (f[2].z - f[0].z) * (f[1].y - f[0].y)) / d;
        r = ((f[2].z - f[0].z) * (f[1].x - f[0].x) - (f[1].z - f[0].z) * (f[2].x - f[0].x)) / d;
        p = f[0].z - q * f[0].x - r * f[0].y;
    }
    double At(double x, double y) const { return p + q * x + r * y; }
};

using Polygon = std::vector<Corner>;

// The part of a convex polygon where a x + b y + c >= 0.
Polygon ClipHalf(const Polygon& in, double a, double b, double c)
{
    Polygon out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Corner& s = in[i];
        const Corner& e = in[(i + 1) % in.size()];
        const double ds = a * s.x + b * s.y + c, de = a * e.x + b * e.y + c;
        if (ds >= 0)
            out.push_back(s);
        if ((ds >= 0) != (de >= 0)) {
            const double t = ds / (ds - de);
            out.push_back({ s.x + t * (e.x - s.x), s.y + t * (e.y - s.y), 0 });
        }
    }
    return out;
}

// Area and centroid of a polygon.
double PolygonIntegral(const Polygon& poly, const Plane& difference)
{
    double area = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % poly.size()];
        const double w = a.x * b.y - b.x * a.y;
        area += w;
        cx += (a.x + b.x) * w;
        cy += (a.y + b.y) * w;
    }
    if (area == 0)
        return 0;
    cx /= 3 * area;
    cy /= 3 * area;
    return area / 2 * difference.At(cx, cy);
}

// Cut and fill between two sets of faces by their exact overlay: each pair
// of overlapping faces meets in a convex polygon, on which the difference
// of their planes is linear and is split where it is zero.
struct Overlay {
    double positive = 0, negative = 0, area = 0;
};

Overlay ExactOverlay(const std::vector<Face>& first, const std::vector<Face>& second)
{
    // Candidates through a bucket grid of the second set's boxes.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Face& f : second)
        for (const Corner& c : f) {
            x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
        }
    const int cells = 128;
    const double w = (x1 - x0) / cells * (1 + 1e-12), h = (y1 - y0) / cells * (1 + 1e-12);
    std::vector<std::vector<size_t>> bucket(cells * cells);
    auto cell = [&](double v, double origin, double size) {
        return std::clamp(static_cast<int>((v - origin) / size), 0, cells - 1);
    };
    for (size_t j = 0; j < second.size(); ++j) {
        const Face& f = second[j];
        const int cx0 = cell(std::min({ f[0].x, f[1].x, f[2].x }), x0, w);
        const int cx1 = cell(std::max({ f[0].x, f[1].x, f[2].x }), x0, w);
        const int cy0 = cell(std::min({ f[0].y, f[1].y, f[2].y }), y0, h);
        const int cy1 = cell(std::max({ f[0].y, f[1].y, f[2].y }), y0, h);
        for (int cx = cx0; cx <= cx1; ++cx)
            for (int cy = cy0; cy <= cy1; ++cy)
                bucket[size_t(cy * cells + cx)].push_back(j);
    }
    Overlay result;
    std::vector<size_t> seen;
    for (const Face& a : first) {
        Polygon base(a.begin(), a.end());
        if (Cross(a[0], a[1], a[2]) < 0)
            std::reverse(base.begin(), base.end());
        const Plane pa(a);
        seen.clear();
        const double ax0 = std::min({ a[0].x, a[1].x, a[2].x }), ax1 = std::max({ a[0].x, a[1].x, a[2].x });
        const double ay0 = std::min({ a[0].y, a[1].y, a[2].y }), ay1 = std::max({ a[0].y, a[1].y, a[2].y });
        if (ax1 < x0 || ax0 > x1 || ay1 < y0 || ay0 > y1)
            continue;
        for (int cx = cell(ax0, x0, w); cx <= cell(ax1, x0, w); ++cx)
            for (int cy = cell(ay0, y0, h); cy <= cell(ay1, y0, h); ++cy)
                seen.insert(seen.end(), bucket[size_t(cy * cells + cx)].begin(), bucket[size_t(cy * cells + cx)].end());
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (size_t j : seen) {
            Face b = second[j];
            if (Cross(b[0], b[1], b[2]) < 0)
                std::swap(b[1], b[2]);
            Polygon piece = base;
            for (int k = 0; k < 3 && piece.size() >= 3; ++k) {
                const Corner& s = b[size_t(k)];
                const Corner& e = b[size_t((k + 1) % 3)];
                piece = ClipHalf(piece, -(e.y - s.y), e.x - s.x, (e.y - s.y) * s.x - (e.x - s.x) * s.y);
            }
            if (piece.size() < 3)
                continue;
            const Plane pb(b);
            Plane difference = pa;
            difference.p -= pb.p, difference.q -= pb.q, difference.r -= pb.r;
            double whole = 0;
            for (size_t i = 0; i < piece.size(); ++i)
                whole += piece[i].x * piece[(i + 1) % piece.size()].y - piece[(i + 1) % piece.size()].x * piece[i].y;
            result.area += whole / 2;
            result.positive += PolygonIntegral(ClipHalf(piece, difference.q, difference.r, difference.p), difference);
            result.negative
                += PolygonIntegral(ClipHalf(piece, -difference.q, -difference.r, -difference.p), difference);
        }
    }
    return result;
}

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
    // The difference surface's triangles join the two grounds' points, so
    // within them it is not the overlay's exact difference; over the site
    // the sums agree to a fraction of a percent.
    EXPECT_NEAR(area, exact.area, 0.005 * exact.area);
    EXPECT_NEAR(positive, exact.positive, 0.01 * (exact.positive - exact.negative));
    EXPECT_NEAR(negative, exact.negative, 0.01 * (exact.positive - exact.negative));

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
