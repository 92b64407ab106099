// A surface element's bridge to the surface library: which data it feeds
// (the project's points by their DTM rules, a LandXML TIN with or without
// its faces), the display modes loading and dropping it, and the
// "Surface Information" report.
#include "LandXmlSurfaceFixture.h"

#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "mapview/CLayerManagerDlg.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "records/CFigureDatabase.h"
#include "surfaces/CDefinition.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManager.h"
#include "surfaces/CSurfaces.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_settings.h"
#include "surfaces/engine/lf_support.h"
#include "surfaces/engine/lf_surf.h"
#include "surfaces/lf_data_entry.h"
#include "surfaces/lf_library.h"

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

using namespace landxml_test;

namespace kw_surface_display_test {

class SurfaceDisplayTest : public LandXmlSurfaceFixture {
protected:
    static CSurface* Surface(const char* set, const char* name)
    {
        auto* surfaces = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find(name ? set : set));
        return surfaces == nullptr ? nullptr : surfaces->GetSurfaceMap().Find(name);
    }
    // A four-point quadrilateral whose file gives the long diagonal A-C,
    // which a Delaunay triangulation would not take: B and D at 10, A and
    // C at 0.
    int ReadQuad(const char* extraPoint = "")
    {
        const std::string xml = std::string("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">"
                                            "<Surface name=\"Quad Ground\"><Definition surfType=\"TIN\"><Pnts>"
                                            "<P id=\"1\">0 0 0</P><P id=\"2\">-2 10 10</P><P id=\"3\">0 20 0</P>"
                                            "<P id=\"4\">2 10 10</P>")
            + extraPoint + "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface>"
                           "</Surfaces></LandXML>";
        return ReadText(xml);
    }
    // A figure of the nodes (east, north, elevation), each of its type
    // (straight when none is given).
    static void AddFigure(CFigureDatabase& figures, fcf_feature_rec* code,
        std::initializer_list<std::array<double, 3>> nodes, std::vector<FigureNodeType> types = {})
    {
        FigureRecord* figure = figures.NewFigure();
        ASSERT_NE(figure, nullptr);
        figure->code = code;
        FigureNode* last = nullptr;
        size_t i = 0;
        for (const auto& xyz : nodes) {
            cogo_point_rec record {};
            record.east = xyz[0];
            record.north = xyz[1];
            record.elevation = xyz[2];
            FigureNode* node = CFigureDatabase::NewNode(&record, i < types.size() ? types[i] : FigureNodeStraight);
            ++i;
            node->figure = figure;
            node->previous = last;
            if (last != nullptr)
                last->next = node;
            else
                figure->first_node = node;
            last = node;
        }
        figures.AddFigure(figure, false);
    }
    // The project's points at the corners of the square (0, 0)-(20, 20),
    // heights 1 to 4.
    static void CornerPoints(CCgPoints& project)
    {
        const double corners[4][3] = { { 0, 0, 1 }, { 20, 0, 2 }, { 20, 20, 3 }, { 0, 20, 4 } };
        for (int i = 0; i < 4; ++i) {
            auto* point = new CCgPoint(&project);
            const CString id(std::to_string(i + 1).c_str());
            point->SetName(id);
            point->SetEasting(corners[i][0]);
            point->SetNorthing(corners[i][1]);
            point->SetElevation(corners[i][2]);
            project.GetPointMap().SetAt(id, point);
        }
        theLandXmlDocument.SetProjectPoints(&project);
    }
    // The point database surface loaded from the project's points and the
    // figures; null when it did not load.
    const surf* LoadWithFigures(CFigureDatabase& figures)
    {
        app.SetFigureDatabase(&figures);
        CSurface* database = app.GetCurrentSurface();
        if (database == nullptr || database->LoadPointsAndBreaklines() != 1)
            return nullptr;
        return surf_find("POINTDATABASE");
    }
    static double ElevationAt(const char* name, double east, double north)
    {
        double z = -1;
        EXPECT_EQ(lf_elevation_at(name, east, north, &z), 1) << name << " " << east << " " << north;
        return z;
    }
};

} // namespace kw_surface_display_test
using namespace kw_surface_display_test;

TEST_F(SurfaceDisplayTest, ALandXmlSurfaceLoadsWithItsFacesOrFromItsPointsAlone)
{
    ASSERT_EQ(ReadQuad(), 1) << errorText;
    CSurface* quad = Surface("Set", "Quad Ground");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetLibraryName(), "QuadGround");

    // SurfacePreserveTIN 1: the stored faces are the TIN's triangles, with
    // no point added and no breakline.
    lf_opt.autocycles = 6; // the shipped setting
    app.SetSurfacePreserveTin(1);
    quad->SetMode(CSurface::kModeContours, true);
    ASSERT_EQ(quad->UpdateDisplay(0), 1);
    EXPECT_EQ(quad->IsLoaded(), 1);
    const surf* held = surf_find("QUADGROUND");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->nb, 0u);
    EXPECT_NE(held->flags & SURF_FACES_KEPT, 0u);
    // The stored diagonal A-C holds: at (10, 0.5) the face A-C-D gives
    // 10 * 0.5 / 2, where the Delaunay diagonal would give 10.
    EXPECT_EQ(held->np, 4u);
    EXPECT_EQ(held->nt, 2u);
    EXPECT_NEAR(ElevationAt("QuadGround", 10, 0.5), 2.5, 1e-9);
    EXPECT_NEAR(ElevationAt("QuadGround", 10, -0.5), 2.5, 1e-9);

    // SurfacePreserveTIN 0: triangulated from the points alone; at (10,
    // 0.5) the Delaunay diagonal B-D gives 10.
    app.SetSurfacePreserveTin(0);
    ASSERT_EQ(quad->UpdateDisplay(1), 1);
    held = surf_find("QUADGROUND");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->nb, 0u);
    EXPECT_EQ(held->np, 4u);
    EXPECT_NEAR(ElevationAt("QuadGround", 10, 0.5), 10.0, 1e-9);
}

TEST_F(SurfaceDisplayTest, StoredFacesHoldWhateverTheirPointsAreNumbered)
{
    // The quadrilateral of ReadQuad under ids from 1 up, under ids far
    // apart, and with a third face naming an id no point has (skipped).
    struct Case {
        const char* what;
        const char* ids[4];
        const char* extraFace;
    };
    const Case cases[] = {
        { "ids from 1", { "1", "2", "3", "4" }, "" },
        { "ids far apart", { "2000000000", "7", "65536", "300000" }, "" },
        { "a face naming a missing id", { "1", "2", "3", "4" }, "<F>1 3 99</F>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetDocument();
        ResetLibrary();
        theSurfaceManager.RemoveAll();
        const std::string xml = std::string("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">"
                                            "<Surface name=\"Quad Ground\"><Definition surfType=\"TIN\"><Pnts>")
            + "<P id=\"" + c.ids[0] + "\">0 0 0</P><P id=\"" + c.ids[1] + "\">-2 10 10</P><P id=\"" + c.ids[2]
            + "\">0 20 0</P><P id=\"" + c.ids[3] + "\">2 10 10</P></Pnts><Faces><F>" + c.ids[0] + " " + c.ids[1]
            + " " + c.ids[2] + "</F><F>" + c.ids[0] + " " + c.ids[2] + " " + c.ids[3] + "</F>" + c.extraFace
            + "</Faces></Definition></Surface></Surfaces></LandXML>";
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        CSurface* quad = Surface("Set", "Quad Ground");
        ASSERT_NE(quad, nullptr);
        lf_opt.autocycles = 6;
        app.SetSurfacePreserveTin(1);
        quad->SetMode(CSurface::kModeContours, true);
        ASSERT_EQ(quad->UpdateDisplay(0), 1);
        EXPECT_EQ(surf_find("QUADGROUND")->np, 4u);
        // The stored diagonal A-C, not the Delaunay one B-D (which gives 10).
        EXPECT_NEAR(ElevationAt("QuadGround", 10, 0.5), 2.5, 1e-9);
    }
}

TEST_F(SurfaceDisplayTest, OfTwoPointsAtOnePlaceTheOneTheFacesNameIsTheSurfaces)
{
    // A second point at B's place (elevation 30), under a higher and under
    // a lower id than B's (10), named by no face: the stored faces name B,
    // so the surface has B's height there, wherever the file lists the
    // other and whatever its id.
    struct Case {
        const char* extraPoint;
        double southOfDiagonal; // at (10, -0.5): a quarter of B's elevation
    };
    const Case cases[] = {
        { "<P id=\"9\">-2 10 30</P>", 2.5 },
        { "<P id=\"0\">-2 10 30</P>", 2.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraPoint);
        ResetDocument();
        ResetLibrary();
        theSurfaceManager.RemoveAll();
        ASSERT_EQ(ReadQuad(c.extraPoint), 1) << errorText;
        CSurface* quad = Surface("Set", "Quad Ground");
        ASSERT_NE(quad, nullptr);
        app.SetSurfacePreserveTin(1);
        quad->SetMode(CSurface::kModeContours, true);
        ASSERT_EQ(quad->UpdateDisplay(0), 1);
        EXPECT_EQ(surf_find("QUADGROUND")->np, 4u);
        EXPECT_NEAR(ElevationAt("QuadGround", 10, -0.5), c.southOfDiagonal, 1e-9);
        EXPECT_NEAR(ElevationAt("QuadGround", 10, 0.5), 2.5, 1e-9);
    }
}

TEST_F(SurfaceDisplayTest, ALandXmlLoadLeavesTheFeedersBlockSizesAsTheyWere)
{
    // The load hands its points over in one block, and gives the feeders
    // back the block sizes other callers use.
    ASSERT_EQ(ReadQuad(), 1) << errorText;
    CSurface* quad = Surface("Set", "Quad Ground");
    ASSERT_NE(quad, nullptr);
    struct Kept {
        int points = lf_point_block, breaklines = lf_breakline_block;
        ~Kept() { lf_point_block = points, lf_breakline_block = breaklines; }
    } kept;
    lf_point_block = 3;
    lf_breakline_block = 4;
    app.SetSurfacePreserveTin(1);
    quad->SetMode(CSurface::kModeContours, true);
    ASSERT_EQ(quad->UpdateDisplay(0), 1);
    EXPECT_EQ(lf_point_block, 3);
    EXPECT_EQ(lf_breakline_block, 4);
    EXPECT_EQ(surf_find("QUADGROUND")->np, 4u);
}

TEST_F(SurfaceDisplayTest, APublicTinKeepsEveryStoredFacesPlane)
{
    // Inside each stored face the loaded surface is that face's plane: the
    // file's own diagonals hold, not ones the library would choose. The
    // files' surface name breaks the library's name rule, so it is renamed.
    for (const char* file : { "S1.xml", "S2.xml", "S3.xml", "S4.xml" }) {
        SCOPED_TRACE(file);
        ResetDocument();
        ResetLibrary();
        theSurfaceManager.RemoveAll();
        std::string xml = ReadBytes(TestData(file));
        const std::string original = "00 - BLENDED_TOPO (FIRMATEK_COOPER_WEAVER_2024-03-13).001";
        ASSERT_NE(xml.find(original), std::string::npos);
        xml.replace(xml.find(original), original.size(), "S Ground");
        ASSERT_EQ(ReadText(xml), 1) << errorText;
        CSurface* surface = Surface("Surfaces", "S Ground");
        ASSERT_NE(surface, nullptr);
        lf_opt.autocycles = 6; // the shipped setting
        app.SetSurfacePreserveTin(1);
        surface->SetMode(CSurface::kModeSolid, true);
        ASSERT_EQ(surface->UpdateDisplay(0), 1);
        CDefinition* definition = surface->GetDefinition();
        ASSERT_NE(definition, nullptr);
        const CFaces* faces = definition->GetFacesMap().Find("faces");
        ASSERT_NE(faces, nullptr);
        int wrong = 0;
        for (const CFaces::Face& face : faces->GetFaces()) {
            double n[3], e[3], z[3];
            for (int k = 0; k < 3; ++k) {
                bool hasZ = false;
                ASSERT_TRUE(
                    definition->GetPnts()->Lookup(static_cast<uint32_t>(face.ids[k]), n[k], e[k], z[k], hasZ));
            }
            // The centroid and a point near each edge.
            const double weights[][3] = { { 1 / 3.0, 1 / 3.0, 1 / 3.0 }, { 0.48, 0.48, 0.04 },
                { 0.04, 0.48, 0.48 }, { 0.48, 0.04, 0.48 } };
            for (const auto& w : weights) {
                const double east = w[0] * e[0] + w[1] * e[1] + w[2] * e[2];
                const double north = w[0] * n[0] + w[1] * n[1] + w[2] * n[2];
                const double plane = w[0] * z[0] + w[1] * z[1] + w[2] * z[2];
                double elevation = 0;
                if (lf_elevation_at("SGround", east, north, &elevation) != 1 || std::fabs(elevation - plane) > 1e-6) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "face " << face.ids[0] << " " << face.ids[1] << " " << face.ids[2] << ": "
                                      << elevation << " for " << plane;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SurfaceDisplayTest, ASurfaceTheLibraryCannotHoldFailsToLoad)
{
    // The library refuses names of more than 31 characters or with
    // brackets: the load fails rather than claim a surface nothing holds.
    ASSERT_EQ(Read(TestData("S1.xml")), 1) << errorText;
    CSurface* surface = Surface("Surfaces", "00 - BLENDED_TOPO (FIRMATEK_COOPER_WEAVER_2024-03-13).001");
    ASSERT_NE(surface, nullptr);
    app.SetSurfacePreserveTin(1);
    surface->SetMode(CSurface::kModeContours, true);
    EXPECT_EQ(surface->UpdateDisplay(0), 0);
    EXPECT_EQ(surface->IsLoaded(), 0);
    EXPECT_EQ(surface->GetInformationReport(), "");
}

TEST_F(SurfaceDisplayTest, ANameTooLongForTheLibraryLeavesTheSurfaceOfItsFirst31CharactersAsItWas)
{
    // The first name has the library's 31 characters; the second is the
    // first with two more. Loading the second must not put its heights
    // under the first one's library name.
    const std::string first = "GROUND SURVEY OF THE NORTH FIELD 2024";
    ASSERT_EQ(CSurface::LibraryNameOf(CString(first.c_str())).GetLength(), 31);
    const std::string second = first + "XY";
    // The second's triangle lies inside the first's.
    const auto surface = [](const std::string& name, double low, double high, double z) {
        const std::string h = " " + std::to_string(z) + "</P>";
        return "<Surface name=\"" + name + "\"><Definition surfType=\"TIN\"><Pnts><P id=\"1\">" + std::to_string(low)
            + " " + std::to_string(low) + h + "<P id=\"2\">" + std::to_string(low) + " " + std::to_string(high) + h
            + "<P id=\"3\">" + std::to_string(high) + " " + std::to_string(low) + h
            + "</Pnts><Faces><F>1 2 3</F></Faces></Definition></Surface>";
    };
    ASSERT_EQ(ReadText("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">" + surface(first, 0, 20, 10)
                  + surface(second, 1, 15, 20) + "</Surfaces></LandXML>"),
        1)
        << errorText;
    app.SetSurfacePreserveTin(1);
    CSurface* kept = Surface("Set", first.c_str());
    CSurface* longer = Surface("Set", second.c_str());
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(longer, nullptr);
    kept->SetMode(CSurface::kModeSolid, true);
    ASSERT_EQ(kept->UpdateDisplay(0), 1);
    longer->SetMode(CSurface::kModeSolid, true);
    longer->UpdateDisplay(0);
    double z = 0;
    ASSERT_EQ(lf_elevation_at(kept->GetLibraryName(), 5, 5, &z), 1);
    EXPECT_DOUBLE_EQ(z, 10.0);
    if (longer->IsLoaded() == 1) {
        ASSERT_EQ(lf_elevation_at(longer->GetLibraryName(), 5, 5, &z), 1);
        EXPECT_DOUBLE_EQ(z, 20.0);
    }
}

TEST_F(SurfaceDisplayTest, ADroppedDefinitionIsReadAgainFromTheLandXmlLayerForTheLoadOnly)
{
    // Two surfaces in the layer's file; one has its Definition dropped.
    const std::string xml = "<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\">"
                            "<Surface name=\"First\"><Definition surfType=\"TIN\"><Pnts>"
                            "<P id=\"1\">0 0 1</P><P id=\"2\">0 10 2</P><P id=\"3\">10 0 3</P></Pnts>"
                            "<Faces><F>1 2 3</F></Faces></Definition></Surface>"
                            "<Surface name=\"Second\"><Definition surfType=\"TIN\"><Pnts>"
                            "<P id=\"1\">0 0 5</P><P id=\"2\">0 20 6</P><P id=\"3\">20 0 7</P>"
                            "<P id=\"4\">20 20 8</P></Pnts>"
                            "<Faces><F>1 2 3</F><F>2 4 3</F></Faces></Definition></Surface>"
                            "</Surfaces></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CSurface* first = Surface("Set", "First");
    CSurface* second = Surface("Set", "Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CPnts* firstPoints = first->GetDefinition()->GetPnts();
    second->Unload();
    ASSERT_EQ(second->GetDefinition()->GetPnts(), nullptr);
    app.SetSurfacePreserveTin(1);
    second->SetMode(CSurface::kModeContours, true);

    struct Case {
        const char* what;
        bool layer;
        int result;
    };
    for (const Case& c : { Case { "no LandXML layer: nothing to read", false, 0 },
             Case { "the layer's file read again", true, 1 } }) {
        SCOPED_TRACE(c.what);
        CLayerManagerDlg::SetLandXmlFile(c.layer ? CString(PathIn("in.xml")) : CString());
        messages.clear();
        EXPECT_EQ(second->UpdateDisplay(0), c.result);
        EXPECT_EQ(second->IsLoaded(), c.result);
        EXPECT_EQ(lf_surface_point_count("Second") >= 4u, c.result == 1);
        // Dropped again after the load; the other surface untouched.
        EXPECT_EQ(second->GetDefinition()->GetPnts(), nullptr);
        EXPECT_FALSE(second->GetDefinition()->CLandXmlElement::IsLoaded());
        EXPECT_EQ(first->GetDefinition()->GetPnts(), firstPoints);
        EXPECT_EQ(firstPoints->GetCount(), 3);
        EXPECT_EQ(Surface("Set", "Second"), second);
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
    // In the stored face 1-2-3: 5 + 5 / 20 * 1 + 5 / 20 * 2.
    EXPECT_NEAR(ElevationAt("Second", 5, 5), 5.75, 1e-9);
    CLayerManagerDlg::Clear();
}

TEST_F(SurfaceDisplayTest, APointWithoutElevationIsNotFed)
{
    ASSERT_EQ(ReadQuad("<P id=\"70000\">0 10</P>"), 1) << errorText;
    CSurface* quad = Surface("Set", "Quad Ground");
    ASSERT_NE(quad, nullptr);
    app.SetSurfacePreserveTin(0);
    quad->SetMode(CSurface::kModeSolid, true);
    ASSERT_EQ(quad->UpdateDisplay(0), 1);
    EXPECT_EQ(lf_surface_point_count("QuadGround"), 4u);
    const std::string report(quad->GetInformationReport());
    EXPECT_NE(report.find("Number of points:     4\r\nLeft out, no elevation: 1\r\n"), std::string::npos) << report;
    // The point at the middle would otherwise drag it to the no-value mark.
    EXPECT_NEAR(ElevationAt("QuadGround", 10, 0), 10.0, 1e-9);
}

TEST_F(SurfaceDisplayTest, TheLastModeOffDropsALandXmlOrPointDatabaseSurfaceButKeepsASurfaceFiles)
{
    struct Case {
        int kind;
        size_t pointsAfter; // in the library once every mode is off
    };
    const Case cases[] = { { CSurface::kSourceLandXml, 0 }, { CSurface::kSourceSurfaceFile, 4 },
        { CSurface::kSourcePointDatabase, 0 } };
    for (const Case& c : cases) {
        ResetDocument();
        ResetLibrary();
        ASSERT_EQ(ReadQuad(), 1) << errorText;
        CSurface* quad = Surface("Set", "Quad Ground");
        ASSERT_NE(quad, nullptr);
        quad->SetMode(CSurface::kModeWireframe, true);
        ASSERT_EQ(quad->UpdateDisplay(0), 1) << c.kind;
        ASSERT_EQ(lf_surface_point_count("QuadGround"), 4u);
        quad->SetSourceKind(c.kind);
        quad->SetMode(CSurface::kModeWireframe, false);
        EXPECT_EQ(quad->UpdateDisplay(0), 1) << c.kind;
        EXPECT_EQ(quad->IsLoaded(), 0) << c.kind;
        EXPECT_EQ(lf_surface_point_count("QuadGround"), c.pointsAfter) << c.kind;
        quad->SetSourceKind(CSurface::kSourceLandXml);
    }
}

TEST_F(SurfaceDisplayTest, ALoadThatFailsLeavesTheSurfaceNotLoaded)
{
    // No Definition at all; a Definition without Faces while preserving.
    ASSERT_EQ(ReadText("<?xml version=\"1.0\"?><LandXML><Surfaces name=\"Set\"><Surface name=\"Empty\"/>"
                       "<Surface name=\"NoFaces\"><Definition><Pnts><P id=\"1\">0 0 1</P></Pnts></Definition>"
                       "</Surface></Surfaces></LandXML>"),
        1);
    app.SetSurfacePreserveTin(1);
    for (const char* name : { "Empty", "NoFaces" }) {
        CSurface* surface = Surface("Set", name);
        ASSERT_NE(surface, nullptr) << name;
        surface->SetMode(CSurface::kModeContours, true);
        EXPECT_EQ(surface->UpdateDisplay(0), 0) << name;
        EXPECT_EQ(surface->IsLoaded(), 0) << name;
        EXPECT_EQ(surface->GetInformationReport(), "") << name;
    }
}

TEST_F(SurfaceDisplayTest, PointDatabaseSurfaceTakesThePointsItsDtmRulesLetIn)
{
    fcf_feature_rec keepOut {};
    keepOut.no_dtm = 1;
    fcf_feature_rec allowed {};
    struct Case {
        const char* id;
        int dtm; // -1: none
        fcf_feature_rec* code;
        bool hasElevation;
        bool fed;
    };
    const Case cases[] = {
        { "1", -1, nullptr, true, true },
        { "2", -1, &keepOut, true, false },
        { "3", 2, nullptr, true, false }, // "Do not Include"
        { "4", 1, &keepOut, true, false }, // "Determine By Feature"
        { "5", 1, &allowed, true, true },
        { "6", 12, &keepOut, true, true }, // "Ground" wins over the code
        { "7", -1, nullptr, false, false },
    };
    CCgPoints project(&theLandXmlDocument);
    std::set<std::tuple<double, double, double>> expected;
    int i = 0;
    for (const Case& c : cases) {
        auto* point = new CCgPoint(&project);
        point->SetName(c.id);
        point->SetNorthing(100.0 + 10 * i);
        point->SetEasting(200.0 + (i % 3) * 7.0 + i);
        if (c.hasElevation)
            point->SetElevation(50.0 + i);
        if (c.dtm >= 0)
            point->SetDTMAttribute(c.dtm);
        point->SetFeatureCode(c.code);
        project.GetPointMap().SetAt(c.id, point);
        if (c.fed)
            expected.insert({ point->GetEasting(), point->GetNorthing(), point->GetElevation() });
        ++i;
    }
    theLandXmlDocument.SetProjectPoints(&project);
    CSurface* database = app.GetCurrentSurface();
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetName(), "Point Database");
    EXPECT_EQ(database->GetSourceKind(), CSurface::kSourcePointDatabase);

    ASSERT_EQ(database->LoadPointsAndBreaklines(), 1);
    std::set<std::tuple<double, double, double>> fed;
    const size_t count = lf_surface_point_count("PointDatabase");
    for (size_t k = 0; k < count; ++k) {
        double e = 0, n = 0, z = 0;
        ASSERT_EQ(lf_get_surface_point("PointDatabase", k, &e, &n, &z), 1);
        fed.insert({ e, n, z });
    }
    EXPECT_EQ(fed, expected);
    theLandXmlDocument.SetProjectPoints(nullptr);
}

TEST_F(SurfaceDisplayTest, PointDatabaseSurfaceIsMadeOnceInUserSurfacesAndAnnounced)
{
    CSurface* first = app.GetCurrentSurface();
    ASSERT_NE(first, nullptr);
    auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("User Surfaces"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSurfaceMap().Find("Point Database"), first);
    // Every mode off, nothing to write.
    EXPECT_FALSE(first->IsModeOn(CSurface::kModeContours | CSurface::kModeWireframe | CSurface::kModeSolid));
    EXPECT_EQ(XmlOf(*set), "");
    ResetDocument();
    EXPECT_NE(app.GetCurrentSurface(), nullptr);
    SurfaceEntry entry;
    EXPECT_TRUE(theSurfaceManager.FindEntry("PointDatabase", entry));
    EXPECT_EQ(entry.kind, "realtime");
    EXPECT_EQ(theSurfaceManager.GetCount(), 1);
}

TEST_F(SurfaceDisplayTest, InformationReportOfALoadedAndAnUnloadedSurface)
{
    ASSERT_EQ(ReadQuad(), 1) << errorText;
    CSurface* quad = Surface("Set", "Quad Ground");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetInformationReport(), "");
    quad->SetMode(CSurface::kModeContours, true);
    ASSERT_EQ(quad->UpdateDisplay(0), 1);
    const std::string report(quad->GetInformationReport());
    EXPECT_EQ(report.rfind("Name:                 Quad Ground\r\n", 0), 0u) << report;
    EXPECT_NE(report.find("Number of points:     4\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Number of triangles:  2\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Memory used:"), std::string::npos) << report;
    int lines = 0;
    for (char ch : report)
        lines += ch == '\n';
    EXPECT_EQ(lines, 18);
}

TEST_F(SurfaceDisplayTest, FiguresBecomeBreaklinesUnlessTheirCodeKeepsThemOutOfTheDtm)
{
    CCgPoints project(&theLandXmlDocument);
    CornerPoints(project);

    fcf_feature_rec keepOut {};
    keepOut.no_dtm = 1;
    fcf_feature_rec kerb {};
    CFigureDatabase figures;
    AddFigure(figures, &kerb, { { 5, 5, 2 }, { 15, 5, 2 }, { 15, 15, 3 } });
    AddFigure(figures, &keepOut, { { 5, 15, 9 }, { 15, 12, 9 } });
    const surf* held = LoadWithFigures(figures);
    ASSERT_NE(held, nullptr);
    // The kerb alone, each of its two segments a breakline of its own.
    EXPECT_EQ(held->nb, 2u);
    EXPECT_EQ(held->nbp, 4u);
    for (uint32_t i = 0; i < held->nbp; ++i) {
        const lf_point& p = held->point[held->bline[i]];
        EXPECT_NE(p.z, 9.0) << "a vertex of the figure kept out of the DTM";
    }
    app.SetFigureDatabase(nullptr);
    theLandXmlDocument.SetProjectPoints(nullptr);
}

TEST_F(SurfaceDisplayTest, PointDatabaseSurfaceNamesThePointsItLeavesOutAtAPlaceOfAnotherHeight)
{
    // A 20 m square; inside it two points at one place 0.4 m apart in
    // height, and two at another place at one height (no conflict).
    struct Pt {
        const char* id;
        double e, n, z;
    };
    const Pt points[] = { { "1", 0, 0, 10 }, { "2", 20, 0, 10 }, { "3", 20, 20, 10 }, { "4", 0, 20, 10 },
        { "5", 10, 10, 11 }, { "6", 10, 10, 11.4 }, { "7", 5, 15, 10 }, { "8", 5, 15, 10 } };
    CCgPoints project(&theLandXmlDocument);
    for (const Pt& p : points) {
        auto* point = new CCgPoint(&project);
        point->SetName(p.id);
        point->SetEasting(p.e);
        point->SetNorthing(p.n);
        point->SetElevation(p.z);
        project.GetPointMap().SetAt(p.id, point);
    }
    theLandXmlDocument.SetProjectPoints(&project);
    CSurface* database = app.GetCurrentSurface();
    ASSERT_NE(database, nullptr);
    database->SetMode(CSurface::kModeSolid, true);
    ASSERT_EQ(database->UpdateDisplay(1), 1);
    const std::string info = static_cast<const char*>(database->GetInformationReport());
    EXPECT_NE(info.find("Two heights at one place: 1\r\n"), std::string::npos) << info;
    // Whichever the surface keeps, the text names it and its height is
    // the surface's there; the other is named as left out.
    double z = 0;
    ASSERT_EQ(lf_elevation_at("PointDatabase", 10, 10, &z), 1);
    const bool keptFirst = z == 11;
    const std::string line = keptFirst
        ? "Point 6 at 10, 10 (height 11.4) is left out: point 5 (height 11) is kept there."
        : "Point 5 at 10, 10 (height 11) is left out: point 6 (height 11.4) is kept there.";
    EXPECT_TRUE(z == 11 || z == 11.4) << z;
    EXPECT_NE(info.find(line), std::string::npos) << info;
    EXPECT_EQ(info.find("Point 8"), std::string::npos) << info;
    database->SetMode(CSurface::kModeSolid, false);
    database->UpdateDisplay(0);
    theLandXmlDocument.SetProjectPoints(nullptr);
}

// A figure through a point without an elevation lends the surface no height
// there: its line and arc pieces next to that point are no breaklines (a
// line drawn on the map lies at 0 there, a breakline must not), and no
// vertex of the surface holds 0 or the no-value mark.
TEST_F(SurfaceDisplayTest, AFigureThroughAPointWithoutElevationLendsTheSurfaceNoHeightThere)
{
    CCgPoints project(&theLandXmlDocument);
    CornerPoints(project);
    fcf_feature_rec kerb {};
    CFigureDatabase figures;
    const double none = cogo_no_value;
    AddFigure(figures, &kerb, { { 5, 5, 2 }, { 15, 5, none }, { 15, 15, 3 }, { 5, 15, 3.5 } });
    AddFigure(figures, &kerb, { { 4, 8, 2.5 }, { 10, 10, none }, { 16, 8, 2.5 } },
        { FigureNodeStraight, FigureNodeOnArc, FigureNodeStraight });
    const surf* held = LoadWithFigures(figures);
    ASSERT_NE(held, nullptr);
    // The kerb's one whole segment, (15, 15) to (5, 15), is the breakline.
    EXPECT_EQ(held->nb, 1u);
    EXPECT_EQ(held->nbp, 2u);
    for (uint32_t i = 0; i < held->np; ++i)
        EXPECT_GT(held->point[i].z, 0.5) << held->point[i].x << " " << held->point[i].y;
    EXPECT_NEAR(ElevationAt("POINTDATABASE", 10, 15), 3.25, 1e-9);
    app.SetFigureDatabase(nullptr);
    theLandXmlDocument.SetProjectPoints(nullptr);
}
