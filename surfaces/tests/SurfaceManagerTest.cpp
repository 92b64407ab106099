// The surface manager: announced surfaces, selection from memory and from
// surface files, listing, writing and deleting through the entry points.
#include "SurfaceEngineFixture.h"

#include "surfaces/CSurfaceManager.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/lf_library.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kw_surface_manager_test {

// Drives the global surface manager together with the engine's own surface registry, two stores
// that are filled and cleared separately. A name can be announced to the manager with nothing in
// memory, or sit in the engine's registry unannounced, and the tests build both situations to see
// which one answers a request. The manager outlives each test, so it is emptied before and after
// every one. Message boxes are captured in `boxes`, which tests clear before a step whose texts
// they check.
class SurfaceManagerTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        theSurfaceManager.RemoveAll();
    }
    void TearDown() override
    {
        theSurfaceManager.RemoveAll();
        SurfaceEngineFixture::TearDown();
    }
    static surf* AddNamed(const char* name, uint32_t count)
    {
        surf made {};
        made.name = strdup(name);
        made.point = static_cast<lf_point*>(std::calloc(count, sizeof(lf_point)));
        // Four points come out as (0,0,5), (1,1,6), (2,2,7) and (3,0,8); with three or fewer, all
        // lie on one line in plan.
        for (uint32_t i = 0; i < count; ++i)
            made.point[i] = { double(i), double(i % 3), 5.0 + i };
        made.npi = made.np = count;
        return surf_insert(&made, name);
    }
    // A surface file holding ".", A and B, then an empty registry.
    std::string FileOfRootAB()
    {
        UsePoints({ { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 } });
        AddNamed("A", 3);
        AddNamed("B", 4);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(lfb_write("*", Path("ab.lfb").c_str(), 0, nullptr), 0);
        // Without this reset A and B would still be in memory, and selecting them would not have
        // to read the file.
        surf_registry_reset();
        return Path("ab.lfb");
    }
};

TEST_F(SurfaceManagerTest, SelectionResults)
{
    const std::string file = FileOfRootAB();
    std::vector<CString> names;
    // Three names are listed but the result is 2: the root "." is not announced as a surface.
    ASSERT_EQ(lf_read_lfb(file.c_str(), names), 2);
    EXPECT_EQ(names, (std::vector<CString> { ".", "A", "B" }));
    EXPECT_EQ(theSurfaceManager.GetCount(), 2);
    lf_register_xml_surface("Design");
    lf_register_realtime_surface("Points");
    AddNamed("MEM", 2);

    struct Case {
        const char* name;
        bool messages;
        int result;
        const char* current; // "." for the root
        const char* box; // null: no box
    };
    // The rows depend on their order, since each starts from the current surface the last one
    // left. A gives 3 when read from its file, 1 while already current, and 2 once B has displaced
    // it but it is still in memory. The rows that fail after that leave A current.
    const Case cases[] = {
        { "", true, 0, ".", nullptr },
        { "a", true, 3, "A", nullptr }, // read from its file
        { "A", true, 1, "A", nullptr },
        { "mem", true, 2, "MEM", nullptr },
        { "b", false, 3, "B", nullptr },
        { "a", true, 2, "A", nullptr }, // in memory now
        { "design", true, 0, "A", "Use the View Manager to load this XML surface:\ndesign" },
        { "design", false, 0, "A", nullptr },
        { "points", true, 0, "A", nullptr },
        { "ghost", true, 0, "A", "Error 45P-P98" },
        { "ghost", false, 0, "A", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        EXPECT_EQ(theSurfaceManager.SelectSurface(c.name, "Contours", c.messages), c.result);
        // The root has a null name, so it is mapped to "." for the comparison.
        EXPECT_STREQ(csrf->name != nullptr ? csrf->name : ".", c.current);
        if (c.box == nullptr)
            EXPECT_TRUE(boxes.shown.empty()) << BoxTexts();
        else
            EXPECT_EQ(BoxTexts(), std::string(c.box) + " | ");
    }
    // An announced surface whose file has gone.
    surf_unlink(surf_find("B"));
    // B was taken out of memory first; otherwise the selection would succeed without touching the
    // file.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    boxes.shown.clear();
    EXPECT_EQ(theSurfaceManager.SelectSurface("B", "Contours", true), 0);
    EXPECT_NE(BoxTexts().find("Error RT45P-P98"), std::string::npos) << BoxTexts();
}

TEST_F(SurfaceManagerTest, AnnouncingAndListing)
{
    EXPECT_EQ(theSurfaceManager.AddXmlSurface("Design"), 1);
    EXPECT_EQ(theSurfaceManager.AddXmlSurface("DESIGN"), 0);
    // The name is already announced as XML, yet this returns 1; the count stays at one and the
    // entry remains XML.
    EXPECT_EQ(theSurfaceManager.AddRealtimeSurface("design"), 1);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(theSurfaceManager.GetCount(), 1);
    EXPECT_TRUE(theSurfaceManager.IsXmlSurface("design"));

    const std::string file = FileOfRootAB();
    std::vector<CString> names;
    EXPECT_EQ(lf_read_lfb(file.c_str(), names), 2);
    // One entry per announced name: a second listing warns for each.
    boxes.shown.clear();
    EXPECT_EQ(lf_read_lfb(file.c_str(), names), 2);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(theSurfaceManager.GetCount(), 3);
    SurfaceEntry entry;
    // Indexes start at zero: Design is counted with A and B, so 2 is the last entry and 3 is past
    // the end.
    ASSERT_EQ(theSurfaceManager.GetEntry(2, entry), 1);
    EXPECT_EQ(entry.name, "B");
    EXPECT_EQ(entry.kind, "lfb");
    EXPECT_EQ(entry.file, file.c_str());
    EXPECT_EQ(theSurfaceManager.GetEntry(3, entry), 0);

    boxes.shown.clear();
    EXPECT_EQ(lf_read_lfb(Path("none.lfb").c_str(), names), 0);
    EXPECT_NE(BoxTexts().find("but unable to access it!"), std::string::npos);
    EXPECT_EQ(lf_reset_surfaces(), 1);
    EXPECT_EQ(theSurfaceManager.GetCount(), 0);

    boxes.shown.clear();
    SurfaceEntry odd;
    odd.SetKind("notset");
    odd.SetKind("weird");
    EXPECT_EQ(BoxTexts(), "Error WW-ER45PPKJ | Error ER45PPKJ | ");
    // An unknown kind is reported but still stored.
    EXPECT_EQ(odd.kind, "weird");
}

TEST_F(SurfaceManagerTest, WriteAndDelete)
{
    AddNamed("KEEP", 3);
    // Success is 1 here, whereas `lfb_write` returns 0 for it.
    EXPECT_EQ(lf_write_lfb("keep", Path("k.lfb").c_str(), nullptr), 1);
    EXPECT_EQ(lf_write_lfb("keep", Path("no/folder/k.lfb").c_str(), nullptr), 0);
    EXPECT_EQ(lf_write_lfb("keep", Path("bad.lfb").c_str(), "a.b"), 0);

    // Made current so that the deletion has to move `csrf` back to the root.
    surf_set_current("KEEP", 0);
    EXPECT_EQ(lf_delete_surface("keep"), 1);
    EXPECT_EQ(surf_find("KEEP"), nullptr);
    EXPECT_EQ(csrf, &surf_root);

    UsePoints({ { 0, 0, 1 } });
    AddNamed("STAY", 2);
    // An unknown name also returns 1, and the root's points are gone afterwards while STAY is
    // untouched.
    EXPECT_EQ(lf_delete_surface("absent"), 1);
    EXPECT_EQ(surf_root.np, 0u);
    EXPECT_NE(surf_find("STAY"), nullptr);
}

} // namespace kw_surface_manager_test
using namespace kw_surface_manager_test;
