// The registry of surfaces: the root ".", the name rule, making a surface
// current, extents, file sizes, copies, frees and the name listing.
#include "SurfaceEngineFixture.h"

#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/surf_list.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kw_surface_registry_test {

// Drives the surface registry, a linked list that starts at surf_root, through the engine's own
// functions. Tests fill the list with Add and then look at it through lookups, the name listing,
// the current-surface pointer csrf and its name in lf_opt.curname. Refusals are read from the
// boxes the fixture records or from caught printed output. Some tests work on a surf on the stack
// instead, to check sizes, copies and frees apart from the list.
class SurfaceRegistryTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        // Inserts go in name order while this is set; a test that wants them appended sets it to 0
        // after this set-up.
        lf_opt.surfsort = 1;
    }
    // A new registry surface of `count` points (x = i, y = 2i, z = 10 + i).
    static surf* Add(const char* name, uint32_t count = 0)
    {
        // Zeroed first, so that every part not filled in below stays null. The local surf ends
        // with this function, so callers must use the returned pointer. The name and points are
        // heap blocks that are not freed here after the insert.
        surf made {};
        made.name = strdup(name);
        if (count > 0) {
            made.point = static_cast<lf_point*>(std::calloc(count, sizeof(lf_point)));
            // Point 4, for instance, becomes (4, 8, 14); the copy test relies on that 14.
            for (uint32_t i = 0; i < count; ++i)
                made.point[i] = { double(i), 2.0 * i, 10.0 + i };
            made.npi = made.np = count;
        }
        return surf_insert(&made, name);
    }
};

TEST_F(SurfaceRegistryTest, NameRule)
{
    struct Case {
        const char* name; // null: no name
        const char* reason; // null: accepted
    };
    const std::string name31(31, 'A');
    const std::string name32(32, 'A');
    // The reason names the first character refused, so "ABc" passes A and B and reports c. Lower
    // case is refused here although lookups ignore case. The names of 31 and 32 letters sit on
    // either side of the length limit.
    const Case cases[] = {
        { name31.c_str(), nullptr },
        { "MY SURF", nullptr },
        { "0-9_$ X", nullptr },
        { name32.c_str(), "A surface name has at most 31 characters." },
        { "A.B", "Unacceptable character '.' in surface name." },
        { "abc", "Unacceptable character 'a' in surface name." },
        { "ABc", "Unacceptable character 'c' in surface name." },
        { "", "The surface name is empty." },
        { nullptr, "No surface name given." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        // Emptied for each case, so that the single box expected below can only come from this
        // name.
        boxes.shown.clear();
        // The exact reason is the return value, while the box shows one general text for every
        // refusal, even for an empty or missing name.
        const char* reason = surf_name_ok(c.name);
        if (c.reason == nullptr) {
            EXPECT_EQ(reason, nullptr);
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        ASSERT_NE(reason, nullptr);
        EXPECT_STREQ(reason, c.reason);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_STREQ(boxes.shown[0].text, "Unacceptable character in surface name");
        EXPECT_STREQ(boxes.shown[0].caption, "Bramblecote");
    }
}

TEST_F(SurfaceRegistryTest, FindTheRootAndNamesInAnyCase)
{
    EXPECT_EQ(surf_find("."), &surf_root);
    EXPECT_EQ(surf_find("ABC"), nullptr);
    // With only the root in the list a null name has no predecessor; once surfaces have been
    // added, the same call gives the root.
    EXPECT_EQ(surf_find_prev(nullptr), nullptr);
    surf* abc = Add("ABC");
    surf* ground = Add("GROUND");
    EXPECT_EQ(surf_find("abc"), abc);
    EXPECT_EQ(surf_find("Ground"), ground);
    // The list now runs root, ABC, GROUND, so each predecessor is the node just before the one
    // named.
    EXPECT_EQ(surf_find_prev("abc"), &surf_root);
    EXPECT_EQ(surf_find_prev("ground"), abc);
    EXPECT_EQ(surf_find_prev(nullptr), &surf_root);
    EXPECT_EQ(surf_find_prev("NONE"), nullptr);
}

TEST_F(SurfaceRegistryTest, MakingASurfaceCurrent)
{
    const std::string long30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    surf* ground = Add("GROUND");
    surf* longName = Add(long30.c_str());
    // Catching starts before the successful calls, so the full comparison further down also proves
    // that they print nothing.
    CatchPrinted();

    EXPECT_EQ(surf_set_current("ground", 0), 0);
    EXPECT_EQ(csrf, ground);
    EXPECT_STREQ(lf_opt.curname, "GROUND");
    // A null name takes the current name; an empty one changes nothing.
    EXPECT_EQ(surf_set_current(nullptr, 0), 0);
    EXPECT_EQ(csrf, ground);
    EXPECT_EQ(surf_set_current("", 0), 0);
    EXPECT_EQ(csrf, ground);

    // The name has 30 characters but curname keeps only its first 25, A to Y. The surface is still
    // found by the full name, so curname can't be relied on to identify a long-named surface.
    EXPECT_EQ(surf_set_current(long30.c_str(), 0), 0);
    EXPECT_EQ(csrf, longName);
    EXPECT_EQ(std::string(lf_opt.curname), long30.substr(0, 25));

    // A failed lookup returns -1 and leaves the previous surface current. The message gives the
    // name in capitals, however it was typed.
    EXPECT_EQ(surf_set_current("missing", 0), -1);
    EXPECT_EQ(csrf, longName);
    EXPECT_EQ(Printed(), "\r\nSurface MISSING not found.");

    // Choosing the root leaves curname empty, not ".".
    EXPECT_EQ(surf_set_current(".", 0), 0);
    EXPECT_EQ(csrf, &surf_root);
    EXPECT_STREQ(lf_opt.curname, "");
    // The prompt is never answered here: cancelled.
    EXPECT_EQ(surf_set_current(nullptr, 1), -1);
    EXPECT_EQ(csrf, &surf_root);
}

TEST_F(SurfaceRegistryTest, NewSurfacesEnterInNameOrderOrAtTheEnd)
{
    Add("MIDDLE");
    Add("ALPHA");
    Add("ZULU");
    // With sorting off, BETA goes after ZULU instead of between ALPHA and MIDDLE.
    lf_opt.surfsort = 0;
    Add("BETA");
    std::vector<std::string> names;
    // The count includes the root, hence 5 for four added surfaces.
    EXPECT_EQ(surf_list_names(names), 5);
    EXPECT_EQ(names, (std::vector<std::string> { ".", "ALPHA", "MIDDLE", "ZULU", "BETA" }));
}

TEST_F(SurfaceRegistryTest, ListingNames)
{
    // The old entry must vanish: the listing replaces the vector's content and does not append to
    // it.
    std::vector<std::string> names { "stale" };
    EXPECT_EQ(surf_list_names(names), 1);
    EXPECT_EQ(names, std::vector<std::string> { "." });
    Add("B");
    Add("A");
    EXPECT_EQ(surf_list_names(names), 3);
    EXPECT_EQ(names, (std::vector<std::string> { ".", "A", "B" }));
    char buffer[32] = "KEEP";
    EXPECT_EQ(lf_ask_name(buffer), 0);
    EXPECT_STREQ(buffer, "KEEP");
}

TEST_F(SurfaceRegistryTest, ExtentsSkipNoValuePointsAndGridCells)
{
    surf* s = Add("S", 4);
    const double nodata = NODATA_F;
    // If this point counted, max.x and max.y would both be 50 instead of 4 and 9.
    s->point[0] = { 50, 50, nodata };
    s->point[1] = { 3, 7, 100 };
    s->point[2] = { -1, 9, 90 };
    s->point[3] = { 4, -2, 120 };
    // Cleared so that the SURF_CHANGED seen afterwards must have been set by surf_extents.
    s->flags = 0;
    surf_extents(s);
    // The first point only stands in until a point with a value comes.
    EXPECT_EQ(s->min.x, -1);
    EXPECT_EQ(s->min.y, -2);
    EXPECT_EQ(s->min.z, 90);
    EXPECT_EQ(s->max.x, 4);
    EXPECT_EQ(s->max.y, 9);
    EXPECT_EQ(s->max.z, 120);
    EXPECT_TRUE(s->flags & SURF_CHANGED);

    // cellcnt counts cells, and nodes are one more each way, so a single cell needs 2 x 2 = 4
    // values.
    s->cellcnt = { 1, 1 };
    s->grid = static_cast<float*>(std::calloc(4, sizeof(float)));
    for (int i = 0; i < 4; ++i)
        s->grid[i] = NODATA_F;
    // A marker value: when no node has a value, gmin.z becomes the no-data value but gmax.z is
    // left as it was, here 77.
    s->gmax.z = 77;
    surf_extents(s);
    EXPECT_EQ(s->gmin.z, nodata);
    EXPECT_EQ(s->gmax.z, 77);
    s->grid[2] = 5;
    s->grid[3] = 8;
    surf_extents(s);
    EXPECT_EQ(s->gmin.z, 5);
    EXPECT_EQ(s->gmax.z, 8);
}

TEST_F(SurfaceRegistryTest, FileSizeCountsEveryPart)
{
    surf s {};
    EXPECT_EQ(surf_file_size(&s), 220u);
    s.name = strdup("GRID");
    // 10 x 20 cells have 11 x 21 = 231 nodes, 924 bytes. With 220 fixed bytes and 5 for the name
    // and its terminator that makes 1149.
    s.cellcnt = { 10, 20 };
    s.grid = static_cast<float*>(std::calloc(11 * 21, sizeof(float)));
    EXPECT_EQ(surf_file_size(&s), 220u + 5 + 4 * 11 * 21);
    s.point = static_cast<lf_point*>(std::calloc(3, sizeof(lf_point)));
    s.npi = s.np = 3;
    s.linex = static_cast<uint32_t*>(std::calloc(3, sizeof(uint32_t)));
    // The last linex entry gives the length of line, here 4 entries or 16 bytes; a wrong value
    // would change the computed size.
    s.linex[2] = 4;
    s.line = static_cast<uint32_t*>(std::calloc(4, sizeof(uint32_t)));
    s.stat = static_cast<lf_stat*>(std::calloc(1, sizeof(lf_stat)));
    // 24 per point, 4 per node and per line entry, 48 of statistics.
    EXPECT_EQ(surf_file_size(&s), 220u + 5 + 4 * 11 * 21 + 72 + 12 + 16 + 48);
    // The surf itself is on the stack, so this releases only the parts it points to.
    surf_free(&s);
}

TEST_F(SurfaceRegistryTest, CopyIsDeepAndFreeNullsWhatItFrees)
{
    surf* source = Add("SRC", 5);
    source->desc = strdup("a description");
    // 1 x 2 cells give 2 x 3 = 6 nodes, so index 5 below is the last one.
    source->cellcnt = { 1, 2 };
    source->grid = static_cast<float*>(std::calloc(6, sizeof(float)));
    source->grid[5] = 42;
    source->tgrid = static_cast<surf*>(std::calloc(1, sizeof(surf)));
    source->tgrid->name = strdup("SUB");
    surf copy {};
    ASSERT_EQ(surf_copy(&copy, source, "COPY"), 1);
    EXPECT_STREQ(copy.name, "COPY");
    EXPECT_STREQ(copy.desc, "a description");
    EXPECT_NE(copy.point, source->point);
    EXPECT_EQ(copy.point[4].z, 14);
    EXPECT_NE(copy.grid, source->grid);
    EXPECT_EQ(copy.grid[5], 42);
    ASSERT_NE(copy.tgrid, nullptr);
    // The nested surface is copied without its name, so "SUB" does not carry over.
    EXPECT_EQ(copy.tgrid->name, nullptr);
    surf_free(&copy);
    EXPECT_EQ(copy.name, nullptr);
    EXPECT_EQ(copy.point, nullptr);
    EXPECT_EQ(copy.grid, nullptr);
    EXPECT_EQ(copy.tgrid, nullptr);
    EXPECT_EQ(copy.npi, 0u);
    EXPECT_EQ(copy.cellcnt.x, 0);
    // The source is untouched.
    EXPECT_EQ(source->point[4].z, 14);
}

TEST_F(SurfaceRegistryTest, UnlinkingTheCurrentSurfaceLeavesTheRootCurrent)
{
    Add("A", 3);
    Add("B", 3);
    ASSERT_EQ(surf_set_current("B", 0), 0);
    // Removes B although the name is given in lower case. As B was current, csrf must move to the
    // root instead of pointing at a freed surface.
    surf_replace_named("b");
    EXPECT_EQ(surf_find("B"), nullptr);
    EXPECT_EQ(csrf, &surf_root);
    EXPECT_STREQ(lf_opt.curname, "");
    ASSERT_EQ(surf_set_current("A", 0), 0);
    surf_unlink(surf_find("A"));
    EXPECT_EQ(csrf, &surf_root);
    // Both surfaces are gone, so the root ends the list again.
    EXPECT_EQ(surf_root.next, nullptr);
}

TEST_F(SurfaceRegistryTest, StripDropsTheSelectedParts)
{
    surf* s = Add("S", 4);
    s->linex = static_cast<uint32_t*>(std::calloc(4, sizeof(uint32_t)));
    s->line = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    s->cellcnt = { 1, 1 };
    s->grid = static_cast<float*>(std::calloc(4, sizeof(float)));
    s->flags = SURF_GRID_STD;
    // This bit drops the line index and leaves the grid and its flag alone.
    surf_strip(s, 0x02);
    EXPECT_EQ(s->linex, nullptr);
    EXPECT_NE(s->grid, nullptr);
    EXPECT_EQ(s->flags, SURF_GRID_STD | SURF_CHANGED);
    // Together these two bits drop the grid and the points. The grid's flag goes with the grid and
    // np falls to 0, so neither describes data that is no longer there.
    surf_strip(s, 0x08 | 0x01);
    EXPECT_EQ(s->grid, nullptr);
    EXPECT_EQ(s->point, nullptr);
    EXPECT_EQ(s->np, 0u);
    EXPECT_EQ(s->flags, SURF_CHANGED);
}

TEST_F(SurfaceRegistryTest, DupBlock)
{
    void* block = nullptr;
    // A null source or a size of zero counts as success and leaves the target null, so a result of
    // 1 does not promise a block.
    EXPECT_EQ(dup_block(&block, nullptr, 8), 1);
    EXPECT_EQ(block, nullptr);
    const char bytes[] = "abc";
    EXPECT_EQ(dup_block(&block, bytes, 0), 1);
    EXPECT_EQ(block, nullptr);
    // Four bytes take in the terminator, which the string comparison needs. The block belongs to
    // the caller, who frees it.
    ASSERT_EQ(dup_block(&block, bytes, 4), 1);
    EXPECT_STREQ(static_cast<char*>(block), "abc");
    std::free(block);
}

} // namespace kw_surface_registry_test
using namespace kw_surface_registry_test;
