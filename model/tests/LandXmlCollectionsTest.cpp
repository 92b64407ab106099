// The typed element containers: who deletes what, lookups and walks.
#include "LandXmlTestSupport.h"

#include "model/LandXmlCollections.h"

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_land_xml_collections_test {

// Counts live instances and writes its name.
class Counted : public CLandXmlElement {
public:
    // The name is kept as a pointer and not copied, so the text passed in must outlive the
    // element. The tests here pass string literals.
    explicit Counted(const char* name = "")
        : m_name(name)
    {
        // The count balances only for elements built through this constructor. An implicit copy
        // would skip the increment while its destructor still subtracted one, so elements are
        // built in place or handled by pointer.
        ++live;
    }
    ~Counted() override { --live; }
    void WriteXml(CLandXmlWriter& writer) override { writer.Write(m_name); }
    // Shared by every test in the program run, so a test that checks it first sets it to zero.
    static int live;

private:
    const char* m_name;
};
int Counted::live = 0;

} // namespace kw_land_xml_collections_test
using namespace kw_land_xml_collections_test;

TEST(LandXmlCollections, OwningContainersDeleteTheirElements)
{
    Counted::live = 0;
    {
        CLandXmlElementList<Counted, true> list;
        list.AddTail(new Counted);
        // A null entry is accepted and adds nothing to the live count, and the owning list must
        // cope with it when it is destroyed.
        list.AddTail(nullptr);
        list.AddTail(new Counted);
        CLandXmlElementMap<Counted, true> map;
        map.SetAt("a", new Counted);
        CLandXmlListElement<Counted, true> listElement;
        listElement.AddTail(new Counted);
        CLandXmlMapElement<Counted, true> mapElement;
        mapElement.SetAt("b", new Counted);
        // Unlike the other containers, the id map takes no ownership argument here, yet it is
        // expected to delete its elements too.
        CLandXmlIdMap<Counted> idMap;
        // 70000 - 65536 = 4464, so if ids were cut to 16 bits the next SetAt would replace this
        // element and the count would be 1.
        idMap.SetAt(70000, new Counted);
        idMap.SetAt(4464, new Counted); // not the same key: ids are not folded to 16 bits
        EXPECT_EQ(idMap.GetCount(), 2);
        // Two from the list, one each from the map, the list element and the map element, and two
        // from the id map.
        EXPECT_EQ(Counted::live, 7);
    }
    // All five containers have gone out of scope by now, so only their destructors can have
    // brought the count down to zero.
    EXPECT_EQ(Counted::live, 0);
}

TEST(LandXmlCollections, NonOwningContainersLeaveTheirElements)
{
    Counted::live = 0;
    // These live on the stack, so a container that deleted them would be freeing memory that never
    // came from new. Leaving out the second template argument, as the list and the index do, means
    // the same as false.
    Counted a, b;
    {
        CLandXmlElementList<Counted> list;
        list.AddTail(&a);
        CLandXmlElementMap<Counted> index;
        index.SetAt("b", &b);
        CLandXmlMapElement<Counted, false> figures;
        figures.SetAt("a", &a);
    }
    EXPECT_EQ(Counted::live, 2);
}

TEST(LandXmlCollections, DeleteAllEmptiesAndStaysUsable)
{
    Counted::live = 0;
    CLandXmlElementList<Counted> faces; // non-owning, emptied explicitly
    faces.AddTail(new Counted);
    faces.AddTail(new Counted);
    // DeleteAll deletes the elements even though the list does not own them; leaving scope alone
    // would not.
    faces.DeleteAll();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_TRUE(faces.IsEmpty());
    // Declared after the list and so destroyed before it, which works only because a non-owning
    // list does not delete what it still holds.
    Counted kept;
    faces.AddTail(&kept);
    EXPECT_EQ(faces.GetCount(), 1);
}

TEST(LandXmlCollections, ReplacingAKeyInAnOwningMapDeletesTheOldElement)
{
    Counted::live = 0;
    CLandXmlElementMap<Counted, true> map;
    auto* first = new Counted("first");
    map.SetAt("1", first);
    // A map that deleted the old element without comparing pointers would destroy the very one it
    // is about to store.
    map.SetAt("1", first); // the same element again: kept
    EXPECT_EQ(Counted::live, 1);
    map.SetAt("1", new Counted("second"));
    EXPECT_EQ(Counted::live, 1);
    // The live count alone cannot tell which element survived; the written name can.
    EXPECT_EQ(XmlOf(map), "second");
    // Forgetting a key does not delete.
    Counted* second = map.Find("1");
    // The pointer has to be fetched before the key goes, because afterwards the map can no longer
    // find the element, and its destructor will not delete it either. The caller takes over
    // ownership.
    EXPECT_TRUE(map.RemoveKey("1"));
    EXPECT_EQ(Counted::live, 1);
    delete second;
}

TEST(LandXmlCollections, KeysAreCaseSensitive)
{
    CLandXmlElementMap<Counted> map;
    Counted road;
    map.SetAt("Road 1", &road);
    EXPECT_EQ(map.Find("Road 1"), &road);
    EXPECT_EQ(map.Find("road 1"), nullptr);
    Counted* found = nullptr;
    EXPECT_FALSE(map.Lookup("ROAD 1", found));
    EXPECT_EQ(found, nullptr);
}

TEST(LandXmlCollections, NameMapAgreesWithAnOrderedMapThroughAddsAndRemovals)
{
    // std::map is the reference; many keys share hash slots' neighbourhoods
    // so removals have probe runs to repair.
    std::mt19937 random(7);
    // Non-owning, because the 64 pooled elements are filed under up to 3000 keys, so one element
    // often sits under several keys at once.
    CLandXmlElementMap<Counted> map;
    std::map<std::string, Counted*> reference;
    std::vector<Counted> pool(64);
    for (int step = 0; step < 60000; ++step) {
        std::string key = std::to_string(random() % 3000);
        // About one step in three removes, often a key that is absent, and then both maps must
        // report that nothing was removed.
        if (random() % 3 == 0) {
            EXPECT_EQ(map.RemoveKey(CString(key)), reference.erase(key) > 0);
        } else {
            Counted* element = &pool[random() % pool.size()];
            map.SetAt(CString(key), element);
            reference[key] = element;
        }
        // The full comparison runs 12 times, at steps 0 to 55000, and looks up absent keys as well
        // as present ones.
        if (step % 5000 == 0) {
            ASSERT_EQ(map.GetCount(), static_cast<int>(reference.size()));
            for (int k = 0; k < 3000; ++k) {
                auto it = reference.find(std::to_string(k));
                EXPECT_EQ(map.Find(CString(std::to_string(k))), it == reference.end() ? nullptr : it->second);
            }
        }
    }
    std::map<std::string, Counted*> walked;
    // GetNextAssoc moves the position on and sets it to null after the last entry, so the loop has
    // no step of its own.
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString key;
        Counted* element = nullptr;
        map.GetNextAssoc(pos, key, element);
        walked[std::string(key)] = element;
    }
    EXPECT_EQ(walked, reference);
}

TEST(LandXmlCollections, FilingManyAtOnceEqualsFilingOneByOne)
{
    // The same keys filed with SetAll and with SetAt one by one, with keys
    // repeated within the batch and keys the maps held before: the same
    // entries in the same walk order, and the replaced elements deleted.
    Counted::live = 0;
    std::mt19937 random(11);
    CLandXmlElementMap<Counted, true> together;
    CLandXmlElementMap<Counted, true> oneByOne;
    std::map<const Counted*, std::string> keyOf;
    std::map<const Counted*, int> idOf;
    int nextId = 0;
    // Called twice per round, once for each map, since both maps own and delete their elements.
    // The pair shares an id, which is how entries are matched later. Assigning through the index
    // also overwrites stale records when a new element gets the address of a deleted one.
    auto make = [&](const std::string& key) {
        auto* element = new Counted;
        keyOf[element] = key;
        idOf[element] = nextId;
        return element;
    };
    for (int k = 0; k < 40; ++k) {
        std::string key = std::to_string(random() % 3000);
        together.SetAt(CString(key), make(key));
        oneByOne.SetAt(CString(key), make(key));
        ++nextId;
    }
    std::vector<Counted*> batch;
    // 5000 keys drawn from 3000 possible ones must repeat within the batch.
    for (int i = 0; i < 5000; ++i) {
        std::string key = std::to_string(random() % 3000);
        batch.push_back(make(key));
        oneByOne.SetAt(CString(key), make(key));
        ++nextId;
    }
    together.SetAll(
        batch.data(), batch.size(), [&](const Counted* element) { return CString(keyOf[element]); });

    // This has to stop the test on failure, because the walk below checks only the end of the
    // second map while advancing both iterators.
    ASSERT_EQ(together.GetCount(), oneByOne.GetCount());
    // Both maps hold the same number of elements, so any replaced element left undeleted, or any
    // kept one deleted, would upset this total.
    EXPECT_EQ(Counted::live, 2 * together.GetCount());
    auto a = together.begin();
    for (auto b = oneByOne.begin(); b != oneByOne.end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first);
        // The pointers differ between the maps, so ids are compared: equal ids mean the same round
        // won the key in both, the last one filed.
        EXPECT_EQ(idOf[a->second], idOf[b->second]) << std::string(a->first);
        EXPECT_EQ(together.Find(a->first), a->second);
    }
}

TEST(LandXmlCollections, WalksAndWrites)
{
    CLandXmlListElement<Counted, true> list;
    EXPECT_EQ(XmlOf(list), "");
    list.AddTail(new Counted("<a>"));
    list.AddTail(nullptr);
    list.AddTail(new Counted("<b>"));
    EXPECT_EQ(XmlOf(list), "<a><b>");

    CLandXmlMapElement<Counted, true> map;
    EXPECT_EQ(XmlOf(map), "");
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt("x", new Counted("X"));
    map.SetAt("y", new Counted("Y"));
    map.SetAt("z", new Counted("Z"));
    std::set<std::string> seen;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString key;
        Counted* element = nullptr;
        map.GetNextAssoc(pos, key, element);
        EXPECT_EQ(map.Find(key), element);
        seen.insert(std::string(key));
    }
    EXPECT_EQ(seen, (std::set<std::string> { "x", "y", "z" }));
    std::string written = XmlOf(map);
    // Only the length is checked, so the test does not depend on the order in which the map walks
    // its keys.
    EXPECT_EQ(written.size(), 3u);
}

TEST_F(LandXmlTest, UnloadAllExceptProjectKeepsTheProjectPoints)
{
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    auto* fromFile = new CCgPoints(sets);
    fromFile->GetPointMap().SetAt("1", new CCgPoint(fromFile));
    fromFile->MarkLoaded();
    sets->SetAt("File", fromFile);
    CCgPoints project(&theLandXmlDocument);
    project.GetPointMap().SetAt("P", new CCgPoint(&project));
    project.MarkLoaded();
    sets->SetProjectCollection(&project);

    sets->UnloadAllExceptProject();
    EXPECT_FALSE(fromFile->IsLoaded());
    EXPECT_EQ(fromFile->GetPointMap().GetCount(), 0);
    EXPECT_TRUE(project.IsLoaded());
    EXPECT_EQ(project.GetPointMap().GetCount(), 1);
    // The project set is a local, so the collection must let go of it before it is destroyed.
    sets->SetProjectCollection(nullptr);
}

TEST_F(LandXmlTest, FigureCollectionWritesASurfaceWithEmptySourceData)
{
    CCgPoints project(&theLandXmlDocument);
    project.SetName("Job & Co");
    theLandXmlDocument.SetProjectPoints(&project);
    std::string xml = XmlOf(*theLandXmlDocument.GetFigureCollection());
    // Detached before the local project set goes out of scope; the XML has already been captured.
    theLandXmlDocument.SetProjectPoints(nullptr);
    EXPECT_EQ(xml,
        "<Surfaces><Surface name=\"Job &amp; Co\" desc=\"Kestrelwick Figures\"><SourceData></SourceData>"
        "</Surface></Surfaces>");
}
