// Surface sets made by the program: a surface file imported as a set named
// after the file, and the LandXML surfaces removed when the document drops
// its LandXML content.
#include "SurfaceEngineFixture.h"

#include "model/CLandXmlWriter.h"
#include "model/LandXmlRootCollections.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/lfb.h"
#include "surfaces/lf_library.h"

#include <cstdlib>
#include <cstring>

namespace kw_surface_sets_test {

// Imports surface files from disk into sets and removes LandXML surfaces from a collection,
// checking what stays in each set. FileWithRootHillAndDot writes the registry to a file and then
// empties it, so that an import starts with none of those names loaded. ImportSurfaceFile puts its
// CSurfaces into the test's own collection, where Set finds it by name. Loaded surfaces are also
// entered in the global theSurfaceManager, which is why it is emptied before and after each test.
class SurfaceSetsTest : public SurfaceEngineFixture {
protected:
    void SetUp() override
    {
        SurfaceEngineFixture::SetUp();
        LoadMessages();
        // A HILL left over from another test would make an import refuse that name.
        theSurfaceManager.RemoveAll();
    }
    void TearDown() override
    {
        // Emptied while the engine fixture is still up, in the reverse order of SetUp.
        theSurfaceManager.RemoveAll();
        SurfaceEngineFixture::TearDown();
    }
    static void AddNamed(const char* name)
    {
        surf made {};
        made.name = strdup(name);
        made.point = static_cast<lf_point*>(std::calloc(3, sizeof(lf_point)));
        // Three corners of one right triangle, level at height 1.
        made.point[0] = { 0, 0, 1 };
        made.point[1] = { 1, 0, 1 };
        made.point[2] = { 0, 1, 1 };
        made.npi = made.np = 3;
        surf_insert(&made, name);
    }
    // A surface file holding ".", HILL and DOT; the registry emptied.
    std::string FileWithRootHillAndDot()
    {
        UsePoints({ { 0, 0, 1 }, { 1, 0, 1 }, { 0, 1, 1 } });
        AddNamed("HILL");
        AddNamed("DOT");
        EXPECT_EQ(lfb_write("*", Path("site.v2.lfb").c_str(), 0, nullptr), 0);
        // Must follow the write, which takes its surfaces from the registry. Without it HILL would
        // still be registered when the file is imported.
        surf_registry_reset();
        return Path("site.v2.lfb");
    }
    static CSurfaces* Set(CSurfacesCollection& collection, const char* name)
    {
        // Null both when the name is absent and when the entry is not a CSurfaces, so a null check
        // covers either case.
        return dynamic_cast<CSurfaces*>(collection.Find(name));
    }
};

} // namespace kw_surface_sets_test
using namespace kw_surface_sets_test;

TEST_F(SurfaceSetsTest, ASurfaceFileIsImportedAsASetNamedAfterTheFile)
{
    const std::string file = FileWithRootHillAndDot();
    CSurfacesCollection collection;
    CSurfaces* set = CSurfaces::ImportSurfaceFile(&collection, CString(file));
    ASSERT_NE(set, nullptr);
    // The whole file name is the key, with its extension and inner dot; the folder is left out.
    EXPECT_EQ(Set(collection, "site.v2.lfb"), set);
    EXPECT_EQ(set->GetName(), "site.v2.lfb");
    // The file holds three surfaces but only HILL enters the set; the root and DOT stay out.
    ASSERT_EQ(set->GetSurfaceMap().GetCount(), 1);
    CSurface* hill = set->GetSurfaceMap().Find("HILL");
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(hill->GetSourceKind(), CSurface::kSourceSurfaceFile);
    EXPECT_FALSE(hill->IsModeOn(CSurface::kModeContours | CSurface::kModeWireframe | CSurface::kModeSolid));
    // A surface file's surface is no LandXML content.
    std::string written;
    {
        // The text is copied out before the writer goes out of scope, so the comparison does not
        // depend on the writer's buffer.
        CLandXmlWriter writer { CString() };
        set->WriteXml(writer);
        written = std::string(writer.GetContent());
    }
    EXPECT_EQ(written, "");
}

TEST_F(SurfaceSetsTest, ASecondFileHoldingANameAlreadyLoadedIsRefusedForThatName)
{
    const std::string first = FileWithRootHillAndDot();
    CSurfacesCollection collection;
    ASSERT_NE(CSurfaces::ImportSurfaceFile(&collection, CString(first)), nullptr);
    // The same file under another name: HILL is refused, with a message.
    const std::string second = Path("copy.lfb");
    // The same bytes under a new name, so only the clash of surface names can make the outcome
    // differ.
    Put("copy.lfb", ReadBytes(first));
    // Emptied so that a box found afterwards comes from the second import.
    boxes.shown.clear();
    CSurfaces* copy = CSurfaces::ImportSurfaceFile(&collection, CString(second));
    // A refused name does not fail the import: the set is still made, only without HILL.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSurfaceMap().Find("HILL"), nullptr);
    EXPECT_FALSE(boxes.shown.empty());
    SurfaceEntry entry;
    ASSERT_TRUE(theSurfaceManager.FindEntry("HILL", entry));
    // The manager's entry still points to the first file, so the refusal did not take the name
    // over.
    EXPECT_EQ(std::string(entry.file), first);
    EXPECT_NE(Set(collection, "site.v2.lfb")->GetSurfaceMap().Find("HILL"), nullptr);
}

TEST_F(SurfaceSetsTest, AFileThatCannotBeListedLeavesNoNewSetAndKeepsAnEarlierOne)
{
    const std::string file = FileWithRootHillAndDot();
    CSurfacesCollection collection;
    EXPECT_EQ(CSurfaces::ImportSurfaceFile(&collection, CString(Path("missing.lfb"))), nullptr);
    // The collection stays empty: a failed import leaves no set without surfaces behind.
    EXPECT_EQ(collection.GetCount(), 0);

    // An earlier import of the same file name stays as it was when the file
    // cannot be read any more.
    ASSERT_NE(CSurfaces::ImportSurfaceFile(&collection, CString(file)), nullptr);
    // Overwrites the file in place, so the path still exists and the failure comes from its
    // content, unlike the missing file above.
    Put("site.v2.lfb", "not a surface file");
    EXPECT_EQ(CSurfaces::ImportSurfaceFile(&collection, CString(file)), nullptr);
    CSurfaces* kept = Set(collection, "site.v2.lfb");
    ASSERT_NE(kept, nullptr);
    // The earlier set must keep its surface too, not just its name in the collection.
    EXPECT_NE(kept->GetSurfaceMap().Find("HILL"), nullptr);
}

TEST_F(SurfaceSetsTest, RemovingTheLandXmlSurfacesKeepsTheOthers)
{
    CSurfacesCollection collection;
    CSurface* database = CSurfaces::MakePointDatabaseSurface(&collection);
    ASSERT_NE(database, nullptr);
    // Builds a set, files it under its own name and gives it one surface for each pair of name and
    // source kind.
    auto addSet = [&](const char* setName, std::initializer_list<std::pair<const char*, int>> surfaces) {
        auto* set = new CSurfaces(&collection);
        set->SetName(setName);
        collection.SetAt(setName, set);
        for (const auto& [name, kind] : surfaces) {
            auto* surface = new CSurface(set);
            surface->SetName(name);
            surface->SetSourceKind(kind);
            set->GetSurfaceMap().SetAt(name, surface);
        }
    };
    // Design holds nothing but LandXML surfaces, Mixed one of each kind. Later comes after the set
    // that survives, so the removal has to carry on past it.
    addSet("Design", { { "EG", CSurface::kSourceLandXml }, { "FG", CSurface::kSourceLandXml } });
    addSet("Mixed", { { "XML", CSurface::kSourceLandXml }, { "FILE", CSurface::kSourceSurfaceFile } });
    addSet("Later", { { "Again", CSurface::kSourceLandXml } });

    CSurfaces::RemoveLandXmlSurfaces(&collection);
    // A set that loses its last surface goes as well, so Design and Later disappear while Mixed
    // drops from two surfaces to one.
    EXPECT_EQ(Set(collection, "Design"), nullptr);
    EXPECT_EQ(Set(collection, "Later"), nullptr);
    ASSERT_NE(Set(collection, "Mixed"), nullptr);
    EXPECT_EQ(Set(collection, "Mixed")->GetSurfaceMap().GetCount(), 1);
    EXPECT_NE(Set(collection, "Mixed")->GetSurfaceMap().Find("FILE"), nullptr);
    ASSERT_NE(Set(collection, "User Surfaces"), nullptr);
    // Compares pointers: the point database surface must be the same object, not one made anew.
    EXPECT_EQ(Set(collection, "User Surfaces")->GetSurfaceMap().Find("Point Database"), database);
}
