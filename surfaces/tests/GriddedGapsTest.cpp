// The gridded display TIN of stored faces with gaps of many shapes (holes,
// a bay, one triangle, a thin row, a chain of corners, an L-shaped outline,
// a fold the load sets apart, points off the lattice), under the shipped
// settings: its area is the faces', elevations come from it on the faces
// and nowhere off them.
#include "FaceCorners.h"
#include "LandXmlSurfaceFixture.h"
#include "LatticeFaces.h"
#include "ShownTriangles.h"

#include "surfaces/CSurface.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/surf_elev.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_settings_volume.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kw_gridded_gaps_test {

std::array<double, 3> GriddedWeights(const Face& f, double x, double y)
{
    const Corner p { x, y, 0 };
    const double whole = Cross(f[0], f[1], f[2]);
    return { Cross(p, f[1], f[2]) / whole, Cross(f[0], p, f[2]) / whole, Cross(f[0], f[1], p) / whole };
}

// The first face that holds the position wins, so on a shared side the order of the list decides.
// The result points into the caller's vector and is good only as long as that vector lives. Either
// winding works, because the weights are divided by the face's own signed area.
const Face* GriddedFaceAt(const std::vector<Face>& faces, double x, double y, double tolerance)
{
    for (const Face& f : faces) {
        const auto w = GriddedWeights(f, x, y);
        if (w[0] >= -tolerance && w[1] >= -tolerance && w[2] >= -tolerance)
            return &f;
    }
    return nullptr;
}

constexpr int kGriddedCells = 10;
constexpr double kGriddedStep = 10;

// The waves on top of the slope keep the ground from being one plane, so an elevation taken from
// the wrong face tends to show.
double GriddedGround(double x, double y)
{
    return 100 + 0.03 * x + 0.02 * y + 0.5 * std::sin(x / 7) * std::cos(y / 9);
}

// Faces refer to points by id, so a point can be moved after the faces are made and every face
// that uses it follows.
struct GriddedFacesFile {
    std::map<int, Corner> points; // by id
    std::vector<std::array<int, 3>> faces; // ids, counter-clockwise or not
};

// Ids start at 1 and run along rows of 11 points, one more than the cells: point (5, 5) is 5 * 11
// + 5 + 1 = 61.
int GriddedLatticeId(int c, int r) { return r * (kGriddedCells + 1) + c + 1; }

// The lattice's faces, two a cell (diagonals alternating), those whose
// (cell, half) the gap test names left out; only named points written.
GriddedFacesFile GriddedLatticeFile(const std::function<bool(int, int, int)>& gap)
{
    GriddedFacesFile file;
    // Stores the point when a face first uses it and writes the same values again on later uses. A
    // point inside a large gap is therefore never stored, such as (10, 10) in LSHAPE.
    auto add = [&](int c, int r) {
        file.points[GriddedLatticeId(c, r)] = { c * kGriddedStep, r * kGriddedStep, GriddedGround(c * kGriddedStep, r * kGriddedStep) };
        return GriddedLatticeId(c, r);
    };
    for (int r = 0; r < kGriddedCells; ++r)
        for (int c = 0; c < kGriddedCells; ++c) {
            const std::array<LatticeFace, 2> half = LatticeCellFaces(c, r);
            for (int h = 0; h < 2; ++h) {
                if (gap(c, r, h))
                    continue;
                file.faces.push_back({ add(half[h][0].first, half[h][0].second),
                    add(half[h][1].first, half[h][1].second), add(half[h][2].first, half[h][2].second) });
            }
        }
    return file;
}

// A P element holds y before x, the northing-easting order of LandXML. With 17 digits the doubles
// read back exactly, so the loaded corners can be matched with the computed ones.
std::string GriddedSurfaceXml(const std::string& name, const GriddedFacesFile& file)
{
    std::ostringstream xml;
    xml.precision(17);
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (const auto& [id, p] : file.points)
        xml << "<P id=\"" << id << "\">" << p.y << " " << p.x << " " << p.z << "</P>";
    xml << "</Pnts><Faces>";
    for (const auto& f : file.faces)
        xml << "<F>" << f[0] << " " << f[1] << " " << f[2] << "</F>";
    xml << "</Faces></Definition></Surface>";
    return xml.str();
}

// Keeps the order of file.faces, so index n means the same face in both lists; the search for open
// sides in the test relies on that. An id without a point makes at() throw.
std::vector<Face> GriddedFacesOf(const GriddedFacesFile& file)
{
    std::vector<Face> out;
    for (const auto& f : file.faces)
        out.push_back({ file.points.at(f[0]), file.points.at(f[1]), file.points.at(f[2]) });
    return out;
}

// The gap function gets column, row and half (0 or 1) and returns true for a triangle to leave
// out. The name is both the surface's name in the XML and the key given to surf_find, which is why
// it is in capitals.
struct GriddedGapLayout {
    const char* name;
    std::function<bool(int, int, int)> gap;
    bool fold = false;
    bool skewed = false; // every point a little off the lattice
};

const std::vector<GriddedGapLayout>& GriddedLayouts()
{
    // Cells are 10 m wide, so the expected areas are easy to work out: LSHAPE drops 6 x 6 cells
    // and leaves 10000 - 3600 = 6400, BAY drops 4 x 3 and leaves 8800. In CHAIN the cells lie
    // along the diagonal, so neighbouring gaps can meet only at a lattice point.
    static const std::vector<GriddedGapLayout> layouts = {
        { "HOLES",
            [](int c, int r, int h) {
                return (c == 2 && r == 2) || (c == 6 && r == 3) || ((c == 3 || c == 4) && r == 7)
                    || (c == 8 && r == 8 && h == 0);
            } },
        { "BAY", [](int c, int r, int) { return c >= 3 && c <= 6 && r >= 7; } },
        { "ONETRIANGLE", [](int c, int r, int h) { return c == 5 && r == 5 && h == 1; } },
        { "THIN", [](int c, int r, int) { return r == 5 && c >= 1 && c <= 8; } },
        { "CHAIN", [](int c, int r, int h) { return c == r && c >= 1 && c <= 8 && h == 0; } },
        { "LSHAPE", [](int c, int r, int) { return c >= 4 && r >= 4; } },
        { "MIXED",
            [](int c, int r, int h) {
                return (c == 2 && r == 2) || (c >= 7 && r >= 6) || (c >= 3 && c <= 5 && r == 0)
                    || (c == 5 && r == 5 && h == 0);
            } },
        { "FOLD", [](int, int, int) { return false; }, true },
        { "SKEWEDHOLES", [](int c, int r, int h) { return (c == 3 && r == 3) || (c >= 6 && c <= 7 && r == 6 && h == 1); },
            false, true },
    };
    return layouts;
}

GriddedFacesFile GriddedLayoutFile(const GriddedGapLayout& layout)
{
    GriddedFacesFile file = GriddedLatticeFile(layout.gap);
    if (layout.skewed)
        for (auto& entry : file.points) {
            Corner& p = entry.second;
            // Column and row are taken before the point moves, since both shifts depend on them.
            // The shifts stay within 1.7 m and 1.3 m, small against the 10 m step, and z is then
            // taken from the ground at the new position.
            const int c = int(std::lround(p.x / kGriddedStep)), r = int(std::lround(p.y / kGriddedStep));
            p.x += 1.7 * std::sin(c * 1.3 + r * 0.7);
            p.y += 1.3 * std::cos(c * 0.9 - r * 1.1);
            p.z = GriddedGround(p.x, p.y);
        }
    if (layout.fold) {
        // The point (5, 5) moved over into its neighbours' faces: its faces
        // fold over theirs.
        Corner& p = file.points[GriddedLatticeId(5, 5)];
        // Takes the point from (50, 50) to (63, 54), past the next column at x = 60. Its elevation
        // stays that of the old position.
        p.x += 13;
        p.y += 4;
    }
    return file;
}

class GriddedGapsTest : public LandXmlSurfaceFixture {
protected:
    void SetUp() override
    {
        LandXmlSurfaceFixture::SetUp();
        std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">";
        for (const GriddedGapLayout& layout : GriddedLayouts())
            xml += GriddedSurfaceXml(layout.name, GriddedLayoutFile(layout));
        xml += "</Surfaces></LandXML>";
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        // Puts back the shipped settings, so values left in lf_opt by an earlier test, even one
        // that stopped halfway, do not carry over. The check after it makes sure that showing a
        // surface starts from cmethod 3.
        lf_settings_reset();
        ASSERT_EQ(lf_opt.cmethod, 3);
        app.SetSurfacePreserveTin(1);
    }
    // Returns null when the set or the surface is not found, which the caller must check. A failed
    // display update is only recorded with EXPECT, because ASSERT cannot be used in a function
    // that returns a value.
    static CSurface* Show(const char* name)
    {
        auto* surfaces = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Set"));
        CSurface* surface = surfaces == nullptr ? nullptr : surfaces->GetSurfaceMap().Find(name);
        if (surface == nullptr)
            return nullptr;
        surface->SetMode(CSurface::kModeSolid, true);
        EXPECT_EQ(surface->UpdateDisplay(0), 1) << name;
        return surface;
    }
};

} // namespace kw_gridded_gaps_test
using namespace kw_gridded_gaps_test;

TEST_F(GriddedGapsTest, TheGriddedTinCoversExactlyTheFacesForEveryGapLayout)
{
    for (const GriddedGapLayout& layout : GriddedLayouts()) {
        SCOPED_TRACE(layout.name);
        messages.clear();
        ASSERT_NE(Show(layout.name), nullptr);
        surf* held = surf_find(layout.name);
        ASSERT_NE(held, nullptr);
        // Without kept faces and a gridded TIN the later comparisons would be about something
        // else, so the test stops here.
        ASSERT_NE(held->flags & SURF_FACES_KEPT, 0u);
        ASSERT_NE(held->tgrid, nullptr);
        const GriddedFacesFile file = GriddedLayoutFile(layout);
        std::vector<Face> faces = GriddedFacesOf(file);
        if (layout.fold) {
            // Which of the folded faces the load sets apart is its choice:
            // what it shows must be file faces, every face away from the
            // moved point among them; the reference is then what it shows.
            const std::vector<Face> shown = ShownFacesOf(held);
            std::set<PlanTriangle> files, shown_keys;
            for (const Face& f : faces)
                files.insert(PlanTriangleOf(f[0], f[1], f[2]));
            for (const Face& f : shown) {
                shown_keys.insert(PlanTriangleOf(f[0], f[1], f[2]));
                EXPECT_EQ(files.count(PlanTriangleOf(f[0], f[1], f[2])), 1u);
            }
            // This is the position after the move, (63, 54). Faces that use the point have a
            // corner at distance 0 and so always count as near; a face must be shown only if all
            // three corners are 25 m or more away.
            const Corner& moved = file.points.at(GriddedLatticeId(5, 5));
            int missing_far = 0;
            for (const Face& f : faces) {
                bool near = false;
                for (const Corner& c : f)
                    near = near || std::hypot(c.x - moved.x, c.y - moved.y) < 25;
                if (!near && shown_keys.count(PlanTriangleOf(f[0], f[1], f[2])) == 0)
                    ++missing_far;
            }
            EXPECT_EQ(missing_far, 0);
            faces = shown;
        }
        // Absolute values are summed because the file's faces may wind either way, and opposite
        // signs would cancel.
        double area = 0;
        for (const Face& f : faces)
            area += std::fabs(Cross(f[0], f[1], f[2])) / 2;
        double x0, y0, z0, x1, y1, z1;
        long points = 0, breaklines = 0, triangles = 0, size = 0;
        lf_surface_stats stats {};
        CString description;
        ASSERT_EQ(lf_surface_info(layout.name, &x0, &y0, &z0, &x1, &y1, &z1, &points, &breaklines, &triangles,
                      &stats, &description, &size),
            1);
        // Looked up again after the info call, so that the checks read the surface as it stands
        // now and not through the earlier pointer.
        held = surf_find(layout.name);
        ASSERT_NE(held->tgrid, nullptr);
        ASSERT_NE(held->tgrid->stat, nullptr);
        EXPECT_NEAR(stats.planArea, area, 1e-3);
        EXPECT_NEAR(held->tgrid->stat->planarea, area, 1e-3);
        // What the map draws is what the numbers cover: the shell's faces,
        // from the gridded TIN and from the TIN itself, have the faces' area.
        for (const int method : { 3, 0 }) {
            lf_opt.cmethod = static_cast<int16_t>(method);
            ASSERT_EQ(lf_build_display_shell(layout.name), 1);
            int count = 0, length = 0;
            const float* v = nullptr;
            const int* list = nullptr;
            lf_get_shell_arrays(&count, &v, &length, &list);
            double drawn = 0;
            // The list is read in groups of four, a corner count and then three indices. The count
            // must be 3, or the groups after it would be read out of step.
            for (int f = 0; f + 3 < length; f += 4) {
                ASSERT_EQ(list[f], 3);
                // The sign of an index is dropped before use, and the range is checked before the
                // indices reach into v.
                const int a = std::abs(list[f + 1]), b = std::abs(list[f + 2]), c = std::abs(list[f + 3]);
                ASSERT_LT(std::max({ a, b, c }), count);
                drawn += std::fabs(double(v[3 * b] - v[3 * a]) * double(v[3 * c + 1] - v[3 * a + 1])
                             - double(v[3 * b + 1] - v[3 * a + 1]) * double(v[3 * c] - v[3 * a]))
                    / 2;
            }
            // The tolerance is relative here, 10 for an area of 10000, because the shell holds its
            // coordinates as floats.
            EXPECT_NEAR(drawn, area, 1e-3 * area) << "cmethod " << method;
        }
        // The loop above ends with method 0, so the gridded method is set again for the elevations
        // below and for the next layout.
        lf_opt.cmethod = 3;

        // Positions: each face's centroid; beside each side that no other
        // face shares, 0.5 m in (on the face) and 0.5 m out; each gap
        // triangle's centroid (none of those on a face).
        std::map<std::pair<int, int>, int> side_uses;
        // Counts sides by point id with the smaller id first, so both faces at a side reach the
        // same entry whichever way they run. A count of 1 marks an open side, on the outline or at
        // a gap.
        for (const auto& f : file.faces)
            for (int j = 0; j < 3; ++j)
                ++side_uses[std::minmax(f[size_t(j)], f[size_t((j + 1) % 3)])];
        // The same count by plan position, for the fold: its faces come from the shown surface and
        // carry no file ids.
        std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, int> plan_sides;
        for (const Face& f : faces)
            for (int j = 0; j < 3; ++j)
                ++plan_sides[std::minmax(std::pair { f[size_t(j)].x, f[size_t(j)].y },
                    std::pair { f[size_t((j + 1) % 3)].x, f[size_t((j + 1) % 3)].y })];
        std::vector<std::pair<double, double>> on, off, centroids;
        // The fold has no gap function to name its empty places, so the whole square is probed
        // every half metre, 200 x 200 positions. Those that lie on a face are skipped later.
        if (layout.fold)
            for (double x = 0.25; x < 100; x += 0.5)
                for (double y = 0.25; y < 100; y += 0.5)
                    off.push_back({ x, y });
        for (size_t n = 0; n < faces.size(); ++n) {
            const Face& f = faces[n];
            const double cx = (f[0].x + f[1].x + f[2].x) / 3, cy = (f[0].y + f[1].y + f[2].y) / 3;
            centroids.push_back({ cx, cy });
            for (int j = 0; j < 3; ++j) {
                const Corner& a = f[size_t(j)];
                const Corner& b = f[size_t((j + 1) % 3)];
                // file.faces[n] matches faces[n] only when faces was not replaced by the shown
                // ones, so the fold test must come first in this condition.
                if (!layout.fold && side_uses[std::minmax(file.faces[n][size_t(j)], file.faces[n][size_t((j + 1) % 3)])] > 1)
                    continue;
                if (layout.fold && plan_sides[std::minmax(std::pair { a.x, a.y }, std::pair { b.x, b.y })] > 1)
                    continue;
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                // A unit normal of the side, whose direction depends on the winding; the sign
                // below turns it inward. For a side from (0, 0) to (10, 0) with the centroid above
                // it, the normal is (0, 1), and t = 0.25 gives (2.5, 0.5) on and (2.5, -0.5) off.
                double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
                for (const double t : { 0.25, 0.5, 0.75 }) {
                    const double mx = a.x + t * (b.x - a.x), my = a.y + t * (b.y - a.y);
                    // Which way is into the face.
                    const double sign = ((cx - mx) * nx + (cy - my) * ny) > 0 ? 1 : -1;
                    on.push_back({ mx + sign * 0.5 * nx, my + sign * 0.5 * ny });
                    off.push_back({ mx - sign * 0.5 * nx, my - sign * 0.5 * ny });
                }
            }
        }
        // Gap triangles: every lattice half the layout leaves out.
        if (!layout.fold)
            for (int r = 0; r < kGriddedCells; ++r)
                for (int c = 0; c < kGriddedCells; ++c)
                    for (int h = 0; h < 2; ++h)
                        if (layout.gap(c, r, h)) {
                            // Sums a third of each corner: (5, 5), (6, 5), (6, 6) would give about
                            // (56.67, 53.33). Corners are those of the regular lattice even for a
                            // skewed layout; a position that falls on a moved face is skipped
                            // later.
                            double x = 0, y = 0;
                            const std::array<LatticeFace, 2> halves = LatticeCellFaces(c, r);
                            for (const auto& [corner_c, corner_r] : halves[size_t(h)]) {
                                x += corner_c * kGriddedStep / 3;
                                y += corner_r * kGriddedStep / 3;
                            }
                            off.push_back({ x, y });
                        }
        // From here elevations are read from the gridded TIN; with 0 they come from the TIN
        // itself.
        lf_opt.drbase = 2;
        int wrong = 0;
        for (const auto& [x, y] : on) {
            const Face* face = GriddedFaceAt(faces, x, y, 1e-9);
            if (face == nullptr)
                continue; // a bent side's inward step may leave the face
            double z = 0;
            const int found = lf_elevation_at(layout.name, x, y, &z);
            const auto [low, high] = std::minmax({ (*face)[0].z, (*face)[1].z, (*face)[2].z });
            // The counter goes up for every wrong position but only the first 8 are reported. It
            // is shared by the three loops, and the check at the end fails on the total.
            if ((found != 1 || z < low - 1e-9 || z > high + 1e-9) && ++wrong <= 8)
                ADD_FAILURE() << "on a face at " << x << " " << y << ": found " << found << " z " << z << " for "
                              << low << ".." << high;
        }
        // Each face's centroid has an elevation (the lattice draped on the
        // faces need not stay within one face's corners there).
        for (const auto& [x, y] : centroids) {
            double z = 0;
            if (lf_elevation_at(layout.name, x, y, &z) != 1 && ++wrong <= 8)
                ADD_FAILURE() << "no elevation at the centroid " << x << " " << y;
        }
        for (const auto& [x, y] : off) {
            // A step out of one face can land on another, for instance at an inner corner of a
            // gap, and such a position says nothing about gaps.
            if (GriddedFaceAt(faces, x, y, 1e-9) != nullptr)
                continue;
            double z = 0;
            if (lf_elevation_at(layout.name, x, y, &z) != 0 && ++wrong <= 8) {
                // Reads the same position from the TIN itself for the failure message, to tell a
                // fault of the grid from one of the faces. The setting must go back to 2 before
                // the loop goes on.
                lf_opt.drbase = 0;
                double tin_z = 0;
                const int tin_found = lf_elevation_at(layout.name, x, y, &tin_z);
                lf_opt.drbase = 2;
                // The face list here is a temporary, so the pointer may only be compared with null
                // and never followed.
                const Face* file_face = GriddedFaceAt(GriddedFacesOf(file), x, y, 1e-9);
                ADD_FAILURE() << "off the faces at " << x << " " << y << ": z " << z << "; the TIN there: " << tin_found
                              << " " << tin_z << "; a file face there: " << (file_face != nullptr);
            }
        }
        // Set back before the next layout is shown, so that each layout starts with the same
        // settings.
        lf_opt.drbase = 0;
        EXPECT_EQ(wrong, 0);
    }
}
