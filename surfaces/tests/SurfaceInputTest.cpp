// COPy between named surfaces and the working slot, and points and
// breaklines fed into a named surface through it.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/surf_command.h"
#include "surfaces/engine/surf_input.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kw_surface_input_test {

// Drives the surface registry and the input entry points directly, checking result codes, printed
// text and the registry's contents. AddNamed puts ready-made surfaces in the registry, while
// UsePoints fills the unnamed root, surf_root, which is the slot written as ".". Registry() then
// flattens the whole list to one string, so a single comparison catches a wrong count, a wrong
// order or a leftover surface. State is global, so cases that need a fresh start call
// surf_registry_reset first and set their options after it.
class SurfaceInputTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        // Several tests search Printed() for message wording, so the messages are loaded and the
        // output caught before the body runs.
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        CatchPrinted();
    }
    // Points get x = i and y = i * i mod 7, so four points are (0,0), (1,1), (2,4), (3,2) and
    // three or more never lie on one line. The struct is a local; only its name and point array
    // are on the heap.
    static surf* AddNamed(const char* name, uint32_t count, double z)
    {
        surf made {};
        made.name = strdup(name);
        made.point = static_cast<lf_point*>(std::calloc(count, sizeof(lf_point)));
        for (uint32_t i = 0; i < count; ++i)
            made.point[i] = { double(i), double(i * i % 7), z };
        made.npi = made.np = count;
        return surf_insert(&made, name);
    }
    // Names in registry order with point counts; the root first.
    static std::string Registry()
    {
        std::string text = ".:" + std::to_string(surf_root.np);
        // Walks the list links rather than looking names up, so the position of each surface is
        // tested too.
        for (surf* s = surf_root.next; s != nullptr; s = s->next)
            text += std::string(" ") + s->name + ":" + std::to_string(s->np);
        return text;
    }
};

TEST_F(SurfaceInputTest, CopyCases)
{
    struct Case {
        bool sorted;
        const char* from;
        const char* to;
        int result;
        const char* registry;
    };
    // Names match whatever their case: "c" finds C, and "a" to "A" is refused with 477 as a copy
    // onto itself. 406 is the answer when the source is not registered. Refused rows expect the
    // starting registry unchanged.
    const Case cases[] = {
        { true, ".", "b", 0, ".:2 A:3 B:2 C:4" }, // replaces B, in name order
        { false, ".", "b", 0, ".:2 A:3 C:4 B:2" }, // at the end
        { true, ".", "NEW", 0, ".:2 A:3 B:5 C:4 NEW:2" },
        { true, "c", ".", 0, ".:4 A:3 B:5 C:4" },
        { true, "c", "", 0, ".:4 A:3 B:5 C:4" },
        { true, ".", ".", 477, ".:2 A:3 B:5 C:4" },
        { true, ".", "", 476, ".:2 A:3 B:5 C:4" },
        { true, "abc", "ABC", 406, ".:2 A:3 B:5 C:4" },
        { true, "a", "A", 477, ".:2 A:3 B:5 C:4" },
        { true, "a", "a.b", 255, ".:2 A:3 B:5 C:4" },
        { true, "none", "X", 406, ".:2 A:3 B:5 C:4" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        surf_registry_reset();
        // C is added before B so that the two settings differ: A B C when sorted, A C B when not.
        lf_opt.surfsort = c.sorted;
        AddNamed("A", 3, 1);
        AddNamed("C", 4, 2);
        AddNamed("B", 5, 3);
        // Two points, a count no named surface has, so a 2 in the result can only have come from
        // the root.
        UsePoints({ { 0, 0, 9 }, { 1, 1, 9 } });
        EXPECT_EQ(surf_command(LF_CMD_COPY, c.from, 0, c.to, 0), c.result);
        EXPECT_EQ(Registry(), c.registry);
    }
    // abc to ABC: a named source onto itself.
    surf_registry_reset();
    AddNamed("ABC", 2, 1);
    EXPECT_EQ(surf_command(LF_CMD_COPY, "abc", 0, "ABC", 0), 477);
    EXPECT_EQ(Registry(), ".:0 ABC:2");
    // A copy is deep: freeing the source leaves it whole.
    EXPECT_EQ(surf_command(LF_CMD_COPY, "ABC", 0, ".", 0), 0);
    surf_unlink(surf_find("ABC"));
    // AddNamed gave point 1 of ABC x = 1, so the root must still read that after its source is
    // gone.
    EXPECT_EQ(surf_root.point[1].x, 1.0);
}

TEST_F(SurfaceInputTest, PointsGrowByBlocksAndEndAtTheirCount)
{
    UsePoints({});
    std::free(surf_root.point);
    // Cleared after the free so that the first surf_add_point starts with no array instead of a
    // dangling one.
    surf_root.point = nullptr;
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 2500; ++i) {
        const lf_point p { double(i % 50), double(i / 50), 100.0 + i % 7 };
        surf_add_point(&p);
        // Samples just after points 1, 1001 and 2001, the first that do not fit the blocks before
        // them, hence 1000, 2000 and 3000.
        if (i == 0 || i == 1000 || i == 2000)
            capacities.push_back(lf_state.input_capacity);
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t> { 1000, 2000, 3000 }));
    EXPECT_EQ(surf_root.npi, 2500u);

    surf_registry_reset();
    std::vector<lf_point> points;
    for (int i = 0; i < 2500; ++i)
        points.push_back({ double(i % 50), double(i / 50), 100.0 + i % 7 });
    // Nothing named "site" exists yet: the call makes the surface itself, and it is registered as
    // SITE.
    ASSERT_EQ(lf_add_points("site", 0, 1, long(points.size()), points.data()), 0);
    const surf* site = surf_find("SITE");
    ASSERT_NE(site, nullptr);
    // The count is the points given, not the 3000 a third block of 1000 would hold.
    EXPECT_EQ(site->np, 2500u);
    EXPECT_EQ(csrf, site);
    EXPECT_EQ(Registry(), ".:0 SITE:2500");
    EXPECT_NE(Printed().find("2500 points stored."), std::string::npos);
}

TEST_F(SurfaceInputTest, FlatExtentsRangeFilterAndTheWorkingSlot)
{
    struct Case {
        double z;
        double max_z;
    };
    // A level surface would have no height range, so its maximum is expected one above its
    // minimum: 0 to 1, and 8 to 9.
    for (const Case& c : { Case { 0, 1.0 }, Case { 8, 9.0 } }) {
        surf_registry_reset();
        const lf_point points[] = { { 0, 0, c.z }, { 1, 0, c.z }, { 0, 1, c.z } };
        ASSERT_EQ(lf_add_points(".", 0, 0, 3, points), 0);
        EXPECT_EQ(surf_root.min.z, c.z);
        EXPECT_EQ(surf_root.max.z, c.max_z);
        // Input to "." never makes the temporary surface.
        EXPECT_EQ(Registry(), ".:3");
    }
    // The root keeps its content while a named surface is filled; points
    // outside the elevation range are dropped; replace empties first.
    UsePoints({ { 5, 5, 5 } });
    AddNamed("KEEP", 4, 1);
    lf_opt.userange = 1;
    lf_opt.minelev = 0;
    lf_opt.maxelev = 10;
    // Against the range 0 to 10 only the middle point, at 3, passes; -1 and 11 are dropped.
    const lf_point more[] = { { 0, 0, -1 }, { 1, 0, 3 }, { 0, 1, 11 } };
    ASSERT_EQ(lf_add_points("keep", 0, 0, 3, more), 0);
    EXPECT_EQ(Registry(), ".:1 KEEP:5");
    // With the second argument 1 the surface is emptied first, leaving the one accepted point; the
    // call before, with 0, added it to the four there, making 5.
    ASSERT_EQ(lf_add_points("keep", 1, 0, 3, more), 0);
    EXPECT_EQ(Registry(), ".:1 KEEP:1");
    EXPECT_EQ(surf_root.point[0].x, 5.0);
}

TEST_F(SurfaceInputTest, MatrixWarningOncePerPointAndTransform)
{
    lf_state.ocs_set = true;
    // Stored by rows: (1, 0) becomes (0, 1). Read by columns it would become (0, -1), which the
    // check on y below would catch.
    const double m[9] = { 0, -1, 0, 1, 0, 0, 0, 0, 1 }; // a quarter turn
    std::memcpy(lf_state.ocs, m, sizeof m);
    lf_opt.coorsys = 1;
    const lf_point points[] = { { 1, 0, 2 }, { 0, 1, 3 }, { 1, 1, 4 } };
    ASSERT_EQ(lf_add_points(".", 0, 0, 3, points), 0);
    int warnings = 0;
    // Each comparison adds 0 or 1, so three points must give exactly three boxes with this text.
    for (const auto& box : boxes.shown)
        warnings += std::string(box.text) == "Warning 45TP98";
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(surf_root.point[0].x, 0.0);
    EXPECT_EQ(surf_root.point[0].y, 1.0);
}

TEST_F(SurfaceInputTest, ObjectCoordinateSystem)
{
    cad_resbuf n {};
    n.restype = 210;
    struct Case {
        double n[3];
        bool made;
        double ax[3];
    };
    // World Z needs no matrix, so null is expected. For (1, 0, 0) the first axis is Z cross n, (0,
    // 1, 0). A normal as near Z as (0.01, 0, 1) takes Y cross n instead, (1, 0, -0.01) divided by
    // its length, the root of 1.0001.
    const Case cases[] = {
        { { 0, 0, 1 }, false, {} },
        { { 1, 0, 0 }, true, { 0, 1, 0 } },
        { { 0.01, 0, 1 }, true, { 1 / std::sqrt(1.0001), 0, -0.01 / std::sqrt(1.0001) } },
    };
    for (const Case& c : cases) {
        std::memcpy(n.resval.rpoint, c.n, sizeof c.n);
        const double* m = ocs_from_extrusion(&n);
        ASSERT_EQ(m != nullptr, c.made);
        if (m == nullptr)
            continue;
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(m[row * 3], c.ax[row], 1e-12);
            // The third column is the normal exactly as passed, not scaled to unit length, hence
            // the exact comparison.
            EXPECT_EQ(m[row * 3 + 2], c.n[row]);
        }
    }
    EXPECT_EQ(ocs_from_extrusion(nullptr), nullptr);
}

TEST_F(SurfaceInputTest, BreaklinesIntoANamedSurface)
{
    AddNamed("ROAD", 0, 0);
    // A leading 1 starts a breakline and 0 continues it, so these five records make two lines, of
    // three and two vertices.
    const lf_brk_record records[] = {
        { 1, 0, 0, 1 }, { 0, 10, 0, 2 }, { 0, 10, 10, 3 },
        { 1, 0, 10, 4 }, { 0, 5, 5, 2 },
    };
    ASSERT_EQ(lf_add_breaklines("road", 0, 0, 5, records), 0);
    const surf* road = surf_find("ROAD");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->np, 5u);
    EXPECT_NE(road->linex, nullptr);
    EXPECT_EQ(road->nb, 2u);
    // The temporary surface used during input must not stay in the registry.
    EXPECT_EQ(surf_find(LF_INPUT_TEMP_NAME), nullptr);

    // A vertex before any breakline starts is refused.
    surf_registry_reset();
    const lf_brk_record orphan[] = { { 0, 1, 1, 1 } };
    // The call still returns 0; the refusal shows only in the printed text and in the root staying
    // empty.
    ASSERT_EQ(lf_add_breaklines(".", 0, 0, 1, orphan), 0);
    EXPECT_NE(Printed().find("before the start of any breakline"), std::string::npos);
    EXPECT_NE(Printed().find("No breaklines."), std::string::npos);
    EXPECT_EQ(surf_root.np, 0u);
}

} // namespace kw_surface_input_test
using namespace kw_surface_input_test;
