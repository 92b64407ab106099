// LandXML surfaces in the model: what a file's Surfaces, Surface,
// Definition (Pnts, Faces) and SourceData read into, what they write, and
// that a write read back holds the same TIN.
#include "model/tests/LandXmlTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CChain.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"

#include <map>
#include <sstream>
#include <tuple>

using namespace landxml_test;

namespace kw_surface_xml_test {

class SurfaceXmlTest : public LandXmlTest {
protected:
    void SetUp() override
    {
        LandXmlTest::SetUp();
        theSurfaceManager.RemoveAll();
    }
    void TearDown() override
    {
        // Emptying the document makes the point-database surface again:
        // the manager is left as other tests expect it.
        LandXmlTest::TearDown();
        theSurfaceManager.RemoveAll();
    }
    static CSurfaces* Set(const char* name)
    {
        return dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find(name));
    }
    static CSurface* Surface(const char* set, const char* name)
    {
        CSurfaces* surfaces = Set(set);
        return surfaces == nullptr ? nullptr : surfaces->GetSurfaceMap().Find(name);
    }
    // Every point as id -> (northing, easting, elevation or -1e9 when unset).
    static std::map<uint32_t, std::tuple<double, double, double>> PointsOf(const CDefinition* definition)
    {
        std::map<uint32_t, std::tuple<double, double, double>> points;
        for (uint32_t id : definition->GetPnts()->SortedIds()) {
            double n = 0, e = 0, z = 0;
            bool hasZ = false;
            EXPECT_TRUE(definition->GetPnts()->Lookup(id, n, e, z, hasZ));
            points[id] = { n, e, hasZ ? z : -1e9 };
        }
        return points;
    }
    static std::vector<std::vector<int32_t>> FacesOf(CDefinition* definition, const char* key)
    {
        std::vector<std::vector<int32_t>> faces;
        CFaces* list = definition->GetFacesMap().Find(key);
        if (list == nullptr)
            return faces;
        for (const CFaces::Face& face : list->GetFaces())
            faces.emplace_back(face.ids, face.ids + face.count);
        return faces;
    }
    // The document's surfaces saved to a file, the document emptied and
    // the file read back.
    void SaveAndReadBack()
    {
        theLandXmlDocument.MarkLoaded();
        LandXmlSaveRequest request;
        request.fileName = CString(PathIn("saved.xml"));
        request.writeSurfaces = 1;
        ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
        ResetDocument();
        theSurfaceManager.RemoveAll();
        ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    }
};

} // namespace kw_surface_xml_test
using namespace kw_surface_xml_test;

TEST_F(SurfaceXmlTest, FileReadsIntoSetsSurfacesPointsFacesAndChains)
{
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    CSurfaces* design = Set("Design");
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->GetDesc(), "design surfaces");
    EXPECT_EQ(design->GetSurfaceMap().GetCount(), 2);

    CSurface* ground = Surface("Design", "Ground.Model 1");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetParent(), design);
    EXPECT_EQ(ground->GetDesc(), "existing ground");
    EXPECT_EQ(ground->GetOID(), "A1");
    EXPECT_EQ(ground->GetState(), 3);
    EXPECT_EQ(ground->GetLibraryName(), "GroundModel1");
    EXPECT_EQ(ground->GetSourceKind(), CSurface::kSourceLandXml);

    CDefinition* definition = ground->GetDefinition();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->GetSurfType(), 1);
    EXPECT_EQ(definition->GetArea2DSurf(), 50.5);
    EXPECT_EQ(definition->GetElevMax(), 57.25);
    EXPECT_EQ(definition->GetElevMin(), 54.0);
    EXPECT_FALSE(definition->HasArea3DSurf());

    // 65537 is a point of its own beside 1; the point without an id, the
    // one with text coordinates and the one with a text id are passed over.
    const auto points = PointsOf(definition);
    const std::map<uint32_t, std::tuple<double, double, double>> expected = {
        { 1, { 5000, 1000, 55 } }, { 2, { 5010, 1000, 56 } }, { 4, { 5000, 1010, 57.25 } },
        { 65537, { 5010, 1010, -1e9 } } };
    EXPECT_EQ(points, expected);

    // The two-id face and the face naming a point twice add nothing; the
    // face naming an absent point is kept (and counted below).
    const std::vector<std::vector<int32_t>> faces = { { 1, 2, 4 }, { 2, 65537, 4, 1 }, { 4, 2, 99 } };
    EXPECT_EQ(FacesOf(definition, "main"), faces);
    EXPECT_EQ(definition->CountFacesWithMissingPoints(), 1);

    ASSERT_NE(ground->GetSourceData(), nullptr);
    CChain* kerb = ground->GetSourceData()->FindChain("Kerb");
    ASSERT_NE(kerb, nullptr);
    EXPECT_EQ(kerb->GetPointIds(), (std::vector<CString> { "10", "11", "12" }));
    CChain* unnamed = ground->GetSourceData()->FindChain("Chain");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetPointIds(), (std::vector<CString> { "20", "21" }));

    CSurface* fg = Surface("Design", "FG");
    ASSERT_NE(fg, nullptr);
    EXPECT_EQ(FacesOf(fg->GetDefinition(), "faces"), (std::vector<std::vector<int32_t>> { { 1, 2, 3 } }));

    // Both surfaces are announced once, under their library names.
    SurfaceEntry entry;
    EXPECT_TRUE(theSurfaceManager.FindEntry("GroundModel1", entry));
    EXPECT_EQ(entry.kind, "xml");
    EXPECT_TRUE(theSurfaceManager.FindEntry("FG", entry));
    EXPECT_EQ(theSurfaceManager.GetCount(), 2);

    // One message names what was passed over, for the one surface concerned.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Ground.Model 1: 3 point(s)"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("2 face(s) not naming"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("1 face(s) naming a point the surface lacks"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("FG:"), std::string::npos) << messages[0];
}

TEST_F(SurfaceXmlTest, ReadingTheFileAgainDuplicatesNothing)
{
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    messages.clear();
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    // Each surface read again is named once as passed over.
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Ground.Model 1: a second surface"), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find("FG: a second surface"), std::string::npos) << messages.back();
    // "Design" and the project's own "User Surfaces".
    EXPECT_EQ(theLandXmlDocument.GetSurfaceCollection()->GetCount(), 2);
    CSurface* ground = Surface("Design", "Ground.Model 1");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetDefinition()->GetPnts()->GetCount(), 4);
    EXPECT_EQ(ground->GetDefinition()->GetFacesMap().Find("main")->GetFaces().size(), 3u);
    EXPECT_EQ(ground->GetSourceData()->GetChains().size(), 2u);
    EXPECT_EQ(theSurfaceManager.GetCount(), 2);
}

TEST_F(SurfaceXmlTest, SavedSurfacesReadBackWithTheSamePointsFacesChainsAndOid)
{
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    CSurface* before = Surface("Design", "Ground.Model 1");
    ASSERT_NE(before, nullptr);
    const auto points = PointsOf(before->GetDefinition());
    const auto faces = FacesOf(before->GetDefinition(), "main");
    const std::string firstWrite = XmlOf(*theLandXmlDocument.GetSurfaceCollection());

    SaveAndReadBack();
    CSurface* after = Surface("Design", "Ground.Model 1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetOID(), "A1");
    EXPECT_EQ(after->GetDesc(), "existing ground");
    EXPECT_EQ(PointsOf(after->GetDefinition()), points);
    EXPECT_EQ(FacesOf(after->GetDefinition(), "main"), faces);
    EXPECT_EQ(after->GetDefinition()->GetSurfType(), 1);
    EXPECT_EQ(after->GetDefinition()->GetArea2DSurf(), 50.5);
    ASSERT_NE(after->GetSourceData(), nullptr);
    ASSERT_NE(after->GetSourceData()->FindChain("Kerb"), nullptr);
    EXPECT_EQ(after->GetSourceData()->FindChain("Kerb")->GetPointIds().size(), 3u);
    EXPECT_NE(Surface("Design", "FG"), nullptr);
    // A second save writes what the first did.
    EXPECT_EQ(XmlOf(*theLandXmlDocument.GetSurfaceCollection()), firstWrite);
}

TEST_F(SurfaceXmlTest, SavedSurfacesValidateAgainstTheSchema)
{
    ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is missing";
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    theLandXmlDocument.MarkLoaded();
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("saved.xml"));
    request.writeSurfaces = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    const std::string command = "xmllint --noout --schema '" + TestData("LandXML-1.0.xsd") + "' '"
        + PathIn("saved.xml") + "' > '" + PathIn("lint.txt") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(PathIn("lint.txt"));
}

TEST_F(SurfaceXmlTest, ATinAbove65535PointsKeepsEveryPointAndFacesTakeTheRightCoordinates)
{
    // A 70,000-point grid TIN: 280 x 250 points, two faces per cell.
    constexpr int kColumns = 280, kRows = 250;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Big\"><Surface name=\"Grid\">"
           "<Definition surfType=\"TIN\"><Pnts>";
    auto idOf = [](int row, int column) { return row * kColumns + column + 1; };
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            xml << "<P id=\"" << idOf(row, column) << "\">" << 1000 + row << " " << 2000 + column << " "
                << (row * 7 + column) % 100 << "</P>";
    xml << "</Pnts><Faces>";
    for (int row = 0; row + 1 < kRows; ++row)
        for (int column = 0; column + 1 < kColumns; ++column) {
            xml << "<F>" << idOf(row, column) << " " << idOf(row, column + 1) << " " << idOf(row + 1, column)
                << "</F>";
            xml << "<F>" << idOf(row + 1, column + 1) << " " << idOf(row + 1, column) << " "
                << idOf(row, column + 1) << "</F>";
        }
    xml << "</Faces></Definition></Surface></Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml.str()), 1) << errorText;

    for (int pass = 0; pass < 2; ++pass) {
        CSurface* grid = Surface("Big", "Grid");
        ASSERT_NE(grid, nullptr) << pass;
        CDefinition* definition = grid->GetDefinition();
        EXPECT_EQ(definition->GetPnts()->GetCount(), kRows * kColumns) << pass;
        const auto& faces = definition->GetFacesMap().Find("faces")->GetFaces();
        EXPECT_EQ(faces.size(), size_t(2 * (kRows - 1) * (kColumns - 1))) << pass;
        EXPECT_EQ(definition->CountFacesWithMissingPoints(), 0) << pass;
        // The last face lies in the top row of cells, its ids far above
        // 65,535: each vertex has the coordinates its id was given.
        const CFaces::Face& last = faces.back();
        const int expectedIds[3] = { idOf(kRows - 1, kColumns - 1), idOf(kRows - 1, kColumns - 2),
            idOf(kRows - 2, kColumns - 1) };
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(last.ids[i], expectedIds[i]) << pass;
            double n = 0, e = 0, z = 0;
            bool hasZ = false;
            ASSERT_TRUE(definition->GetPnts()->Lookup(uint32_t(last.ids[i]), n, e, z, hasZ));
            const int row = (last.ids[i] - 1) / kColumns, column = (last.ids[i] - 1) % kColumns;
            EXPECT_EQ(n, 1000 + row);
            EXPECT_EQ(e, 2000 + column);
            EXPECT_EQ(z, (row * 7 + column) % 100);
        }
        if (pass == 0)
            SaveAndReadBack();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SurfaceXmlTest, SurfacesOfASurfaceFileOrThePointDatabaseWriteNothing)
{
    for (int kind : { CSurface::kSourceSurfaceFile, CSurface::kSourcePointDatabase }) {
        CSurface surface;
        surface.SetName("Point Database");
        surface.SetSourceKind(kind);
        EXPECT_EQ(XmlOf(surface), "") << kind;
    }
    CSurface surface;
    surface.SetName("EG");
    EXPECT_EQ(XmlOf(surface), "<Surface name=\"EG\"></Surface>");
}

TEST_F(SurfaceXmlTest, BrokenSurfaceContentIsPassedOverWithAMessage)
{
    struct Case {
        const char* content; // inside <Surfaces name="S">
        int points; // of surface "A"
        int faces;
        const char* message; // part of the one message, or "" for none
    };
    const Case cases[] = {
        { "<Surface name=\"A\"><Definition><Pnts><P id=\"1\">1 1 1</P><P id=\"2\">2 1 1</P><P id=\"3\">1 2 "
          "1</P></Pnts><Faces><F>1 2 3</F></Faces></Definition></Surface>",
            3, 1, "" },
        // "P" without id, text coordinates, a negative or too-large id.
        { "<Surface name=\"A\"><Definition><Pnts><P>1 1 1</P><P id=\"1\">one two</P><P id=\"-3\">1 2 "
          "3</P><P id=\"4294967297\">1 2 3</P><P id=\"2\">5 5</P></Pnts></Definition></Surface>",
            1, 0, "A: 4 point(s)" },
        // Ids at the edges of the range: the largest, leading zeros and a
        // signed zero are ids; one beyond, a plus sign and a blank are not.
        { "<Surface name=\"A\"><Definition><Pnts><P id=\"2147483647\">1 1 1</P><P id=\"2147483648\">1 1 "
          "1</P><P id=\"-0\">2 1 1</P><P id=\"+5\">1 2 1</P><P id=\"007\">1 2 1</P><P id=\"8 \">1 2 1</P>"
          "</Pnts><Faces><F>007 2147483647 -0</F><F>7 0 2147483648</F></Faces></Definition></Surface>",
            3, 1, "A: 3 point(s)" },
        // "F" of two ids, of five ids, of text, naming one point twice.
        { "<Surface name=\"A\"><Definition><Pnts><P id=\"1\">1 1 1</P><P id=\"2\">2 1 1</P><P id=\"3\">1 2 "
          "1</P></Pnts><Faces><F>1 2</F><F>1 2 3 4 5</F><F>a b c</F><F>3 3 1</F><F>1 2 3</F></Faces>"
          "</Definition></Surface>",
            3, 1, "4 face(s) not naming" },
        // A face naming absent ids is kept and counted.
        { "<Surface name=\"A\"><Definition><Pnts><P id=\"1\">1 1 1</P></Pnts><Faces><F>1 7 8</F></Faces>"
          "</Definition></Surface>",
            1, 1, "1 face(s) naming a point the surface lacks" },
        // A second surface of the same name in one set adds nothing.
        { "<Surface name=\"A\"><Definition><Pnts><P id=\"1\">1 1 1</P></Pnts></Definition></Surface>"
          "<Surface name=\"A\"><Definition><Pnts><P id=\"2\">1 1 1</P><P id=\"3\">1 1 1</P></Pnts>"
          "</Definition></Surface>",
            1, 0, "A: a second surface of this name in one set was passed over" },
    };
    for (const Case& c : cases) {
        ResetDocument();
        theSurfaceManager.RemoveAll();
        messages.clear();
        const std::string xml = std::string("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"S\">") + c.content
            + "</Surfaces></LandXML>";
        ASSERT_EQ(ReadText(xml), 1) << c.content << errorText;
        CSurface* a = Surface("S", "A");
        ASSERT_NE(a, nullptr) << c.content;
        CDefinition* definition = a->GetDefinition();
        ASSERT_NE(definition, nullptr) << c.content;
        EXPECT_EQ(definition->GetPnts()->GetCount(), c.points) << c.content;
        CFaces* faces = definition->GetFacesMap().Find("faces");
        EXPECT_EQ(faces == nullptr ? 0 : int(faces->GetFaces().size()), c.faces) << c.content;
        if (*c.message == '\0') {
            EXPECT_TRUE(messages.empty()) << c.content;
        } else {
            ASSERT_EQ(messages.size(), 1u) << c.content;
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
        }
        EXPECT_EQ(theSurfaceManager.GetCount(), 1) << c.content;
    }
}

TEST_F(SurfaceXmlTest, UnloadingADefinitionDropsItsPointsAndFaces)
{
    ASSERT_EQ(Read(TestData("surfaces.xml")), 1) << errorText;
    CSurface* ground = Surface("Design", "Ground.Model 1");
    ASSERT_NE(ground, nullptr);
    ground->Unload();
    EXPECT_EQ(ground->GetDefinition()->GetPnts(), nullptr);
    EXPECT_TRUE(ground->GetDefinition()->GetFacesMap().IsEmpty());
    EXPECT_FALSE(ground->GetDefinition()->CLandXmlElement::IsLoaded());
    // The surface keeps its attributes and writes an empty Definition.
    EXPECT_NE(XmlOf(*ground).find("<Definition surfType=\"TIN\""), std::string::npos);
}

TEST_F(SurfaceXmlTest, APublicLandXmlSurfaceReadsSavesAndReadsBackTheSame)
{
    ASSERT_EQ(Read(TestData("S1.xml")), 1) << errorText;
    const char* name = "00 - BLENDED_TOPO (FIRMATEK_COOPER_WEAVER_2024-03-13).001";
    CSurface* before = Surface("Surfaces", name);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetLibraryName(), "00-BLENDED_TOPO(FIRMATEK_COOPER_WEAVER_2024-03-13)001");
    const auto points = PointsOf(before->GetDefinition());
    const auto faces = FacesOf(before->GetDefinition(), "faces");
    ASSERT_EQ(points.size(), 17u);
    ASSERT_EQ(faces.size(), 24u);
    // The file is in US survey feet, the test's project in metres.
    const double usFoot = 1200.0 / 3937.0;
    EXPECT_DOUBLE_EQ(std::get<0>(points.at(17)), 1069250.9968261719 * usFoot);
    EXPECT_DOUBLE_EQ(std::get<1>(points.at(17)), 836270.996887207 * usFoot);
    EXPECT_DOUBLE_EQ(std::get<2>(points.at(17)), 447.39111328125 * usFoot);
    EXPECT_EQ(faces.back(), (std::vector<int32_t> { 7, 9, 17 }));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("from US survey feet to metres"), std::string::npos) << messages[0];
    // The file's Project has no place in the project's file: named.
    EXPECT_NE(messages[1].find("\nProject (1)"), std::string::npos) << messages[1];

    SaveAndReadBack();
    CSurface* after = Surface("Surfaces", name);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(FacesOf(after->GetDefinition(), "faces"), faces);
    // Written with eight decimals: the same to the last of them. An
    // unnamed set stays unnamed.
    EXPECT_EQ(ReadBytes(PathIn("saved.xml")).find("<Surfaces name="), std::string::npos);
    const auto again = PointsOf(after->GetDefinition());
    ASSERT_EQ(again.size(), points.size());
    for (const auto& [id, position] : points) {
        EXPECT_NEAR(std::get<0>(again.at(id)), std::get<0>(position), 1e-8) << id;
        EXPECT_NEAR(std::get<1>(again.at(id)), std::get<1>(position), 1e-8) << id;
        EXPECT_NEAR(std::get<2>(again.at(id)), std::get<2>(position), 1e-8) << id;
    }
}

TEST_F(SurfaceXmlTest, EveryPublicLandXmlSurfaceReadsSavesAndReadsBackTheSame)
{
    const char* name = "00 - BLENDED_TOPO (FIRMATEK_COOPER_WEAVER_2024-03-13).001";
    struct Case {
        const char* file;
        size_t points, faces;
    };
    // Counts as the files give them (S5 has one "F" with an attribute).
    const Case cases[] = { { "S1.xml", 17, 24 }, { "S2.xml", 57, 96 }, { "S3.xml", 164, 300 },
        { "S4.xml", 1657, 3199 }, { "S5.xml", 7747, 15247 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResetDocument();
        theSurfaceManager.RemoveAll();
        messages.clear();
        ASSERT_EQ(Read(TestData(c.file)), 1) << errorText;
        CSurface* before = Surface("Surfaces", name);
        ASSERT_NE(before, nullptr);
        const auto points = PointsOf(before->GetDefinition());
        const auto faces = FacesOf(before->GetDefinition(), "faces");
        EXPECT_EQ(points.size(), c.points);
        EXPECT_EQ(faces.size(), c.faces);
        EXPECT_EQ(before->GetDefinition()->CountFacesWithMissingPoints(), 0);
        // Only that its US survey feet were converted to the project's
        // metres, and that its Project is passed over.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("from US survey feet to metres"), std::string::npos) << messages[0];
        EXPECT_NE(messages[1].find("\nProject (1)"), std::string::npos) << messages[1];

        SaveAndReadBack();
        CSurface* after = Surface("Surfaces", name);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(FacesOf(after->GetDefinition(), "faces"), faces);
        const auto again = PointsOf(after->GetDefinition());
        ASSERT_EQ(again.size(), points.size());
        for (const auto& [id, position] : points) {
            ASSERT_NEAR(std::get<0>(again.at(id)), std::get<0>(position), 1e-8) << id;
            ASSERT_NEAR(std::get<1>(again.at(id)), std::get<1>(position), 1e-8) << id;
            ASSERT_NEAR(std::get<2>(again.at(id)), std::get<2>(position), 1e-8) << id;
        }
    }
}

TEST_F(SurfaceXmlTest, AFaceMarkedInvisibleStaysSoThroughASave)
{
    ASSERT_EQ(ReadText("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\"><Surface name=\"Holed\">"
                       "<Definition surfType=\"TIN\"><Pnts><P id=\"1\">0 0 1</P><P id=\"2\">0 10 2</P>"
                       "<P id=\"3\">10 0 3</P><P id=\"4\">10 10 4</P></Pnts><Faces>"
                       "<F i=\"1\">1 2 3</F><F i=\"0\">2 4 3</F></Faces></Definition></Surface></Surfaces>"
                       "</LandXML>"),
        1)
        << errorText;
    SaveAndReadBack();
    EXPECT_NE(ReadBytes(PathIn("saved.xml")).find("<F i=\"1\">1 2 3</F><F>2 4 3</F>"), std::string::npos)
        << ReadBytes(PathIn("saved.xml"));
    CSurface* holed = Surface("Set", "Holed");
    ASSERT_NE(holed, nullptr);
    const CFaces* faces = holed->GetDefinition()->GetFacesMap().Find("faces");
    ASSERT_NE(faces, nullptr);
    ASSERT_EQ(faces->GetFaces().size(), 2u);
    EXPECT_EQ(faces->GetFaces()[0].invisible, 1);
    EXPECT_EQ(faces->GetFaces()[1].invisible, 0);
}

// Points filed under ids in any order: ids far beyond the count when they
// come (9000 among the first points, 2^31 - 1), ids near the count, ids
// repeated (the later point replaces the earlier, wherever it is kept);
// every id found with its own point and listed once, in order.
TEST_F(SurfaceXmlTest, PointsFiledInAnyIdOrderAreFoundByIdAndListedOnceInOrder)
{
    using Place = std::tuple<double, double, double>;
    CPnts pnts;
    std::map<uint32_t, Place> expected;
    auto add = [&](uint32_t id, Place place) {
        pnts.Add(id, std::get<0>(place), std::get<1>(place), std::get<2>(place));
        expected[id] = place;
    };
    add(9000, { 1, 1, 1 });
    add(3, { 3, 3, 3 });
    add(2147483647, { 7, 7, 7 });
    add(0, { 0, 0, -99999999.0 });
    for (uint32_t id = 10; id < 3000; ++id)
        add(id, { id, -double(id), id / 2.0 });
    add(5000, { 5, 5, 5 });
    add(9100, { 91, 91, 91 });
    add(9000, { 9, 9, 9 });
    add(3, { 4, 4, 4 });
    add(2147483647, { 8, 8, 8 });
    add(5000, { 6, 6, 6 });

    std::map<uint32_t, Place> found;
    const std::vector<uint32_t> ids = pnts.SortedIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    for (uint32_t id : ids) {
        double n = 0, e = 0, z = 0;
        bool hasZ = false;
        EXPECT_TRUE(pnts.Lookup(id, n, e, z, hasZ)) << id;
        found[id] = { n, e, hasZ ? z : -99999999.0 };
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(ids.size(), expected.size());
    EXPECT_EQ(pnts.GetCount(), static_cast<int>(expected.size()));
    for (uint32_t absent : { 1u, 4u, 4999u, 9001u, 12000u, 2147483646u })
        EXPECT_FALSE(pnts.Contains(absent)) << absent;
}
