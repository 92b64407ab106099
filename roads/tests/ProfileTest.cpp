// Profiles: what the reader makes of a file with profiles, surface profiles
// and vertical alignments of all four element kinds (filing by name, the
// second vertical alignment of a name dropped and named), what a save
// writes back (twice the same, well-formed), and the vertical alignment's
// drawings: the profile plot (also rendered to PNG) and the 3D line.
#include "RoadTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/tests/TestOutputPath.h"
#include "platform/scene/SceneRender.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CProfAlign.h"
#include "roads/CPntList2D.h"
#include "roads/CProfile.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

using namespace road_test;

namespace kw_profile_test {

// One road of 1000 m from station 1000, with a named profile holding two
// vertical alignments of one name (the second must add nothing), an
// unnamed one and a surface profile, and two unnamed profiles that are one.
const char* const kProfileFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.0" version="1.0">
 <Alignments name="Set">
  <Alignment name="Road" length="1000" staStart="1000">
   <CoordGeom><Line><Start>0 0</Start><End>0 1000</End></Line></CoordGeom>
   <Profile name="Design &amp; &lt;1&gt;" desc="d" staStart="1000">
    <ProfAlign name="Finish" state="proposed">
     <PVI>1000 10.0</PVI>
     <ParaCurve length="100">1200
      14.0</ParaCurve>
     <UnsymParaCurve lengthIn="60" lengthOut="40">1400	11.0</UnsymParaCurve>
     <CircCurve length="40" radius="2000">1600 13</CircCurve>
     <PVI desc="end &quot;A&quot;">1800 12</PVI>
    </ProfAlign>
    <ProfAlign name="Finish" desc="second"><PVI>1000 99</PVI><PVI>2000 99</PVI></ProfAlign>
    <ProfAlign><PVI>1000 1</PVI><PVI>1100 2</PVI></ProfAlign>
    <ProfSurf name="Ground" desc="EG"><PntList2D>1000 9 1100 9.5</PntList2D></ProfSurf>
   </Profile>
   <Profile><ProfAlign name="A"><PVI>1000 5</PVI><PVI>1500 6</PVI></ProfAlign></Profile>
   <Profile desc="again"><ProfAlign name="B"><PVI>1000 7</PVI><PVI>1500 8</PVI></ProfAlign></Profile>
  </Alignment>
 </Alignments>
</LandXML>
)";

class ProfileTest : public RoadTest {
protected:
    static CAlignment* Road()
    {
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("Set"));
        return set != nullptr ? set->Find("Road") : nullptr;
    }
    static std::vector<CLandXmlElement*> Elements(CProfAlign* prof)
    {
        return prof->GetElementCollection().GetOrder();
    }
    // Saves the roads and answers the file's text without its time stamp.
    std::string Save(const char* name)
    {
        LandXmlSaveRequest request;
        request.fileName = CString(PathIn(name));
        request.writeAlignments = 1;
        EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
        return std::regex_replace(ReadBytes(PathIn(name)), std::regex(" date=\"[^\"]*\" time=\"[^\"]*\""), "");
    }
};

} // namespace kw_profile_test
using namespace kw_profile_test;

TEST_F(ProfileTest, TheReaderFilesProfilesByNameWithEveryVerticalKind)
{
    ASSERT_EQ(ReadText(kProfileFile), 1) << errorText;
    CAlignment* road = Road();
    ASSERT_NE(road, nullptr);
    CProfileCollection& profiles = road->GetProfiles();
    ASSERT_EQ(profiles.GetCount(), 2);
    CProfile* design = profiles.Find("Design & <1>");
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->GetStaStart(), 1000.0);
    EXPECT_EQ(design->GetDesc(), "d");

    CProfAlign* finish = design->GetProfAlignCollection().Find("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->GetAlignment(), road);
    EXPECT_EQ(finish->GetState(), 4);
    // The second "Finish" brought neither its description nor its PVIs.
    EXPECT_FALSE(finish->HasDesc());
    const std::vector<CLandXmlElement*> elements = Elements(finish);
    ASSERT_EQ(elements.size(), 5u);
    const int kinds[] = { 40, 41, 42, 43, 40 };
    const double stations[] = { 1000, 1200, 1400, 1600, 1800 };
    const double heights[] = { 10, 14, 11, 13, 12 };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(elements[i]->GetTypeId(), kinds[i]) << i;
        EXPECT_EQ(CProfAlign::GetElementStation(elements[i]), stations[i]) << i;
        EXPECT_EQ(CProfAlign::GetElementElevation(elements[i]), heights[i]) << i;
        EXPECT_EQ(elements[i]->GetParent(), finish) << i;
    }
    EXPECT_EQ(static_cast<CParaCurve*>(elements[1])->GetLength(), 100.0);
    EXPECT_EQ(static_cast<CUnsymParaCurve*>(elements[2])->GetLengthIn(), 60.0);
    EXPECT_EQ(static_cast<CUnsymParaCurve*>(elements[2])->GetLengthOut(), 40.0);
    EXPECT_EQ(static_cast<CCircCurve*>(elements[3])->GetRadius(), 2000.0);
    EXPECT_EQ(static_cast<CPVI*>(elements[4])->GetDesc(), "end \"A\"");
    // Distance 100 is station 1100: on the tangent from 10.0 at 2 %.
    double z = 0.0;
    ASSERT_EQ(finish->ElevationAtStation(&z, 100.0), 1);
    EXPECT_NEAR(z, 12.0, 1e-12);
    EXPECT_TRUE(finish->IsLoaded());

    // The load said which vertical alignment it dropped.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Alignment Road, Profile Design & <1>: ProfAlign Finish"), std::string::npos)
        << messages[0];

    // An unnamed vertical alignment is named by its key.
    CProfAlign* unnamed = design->GetProfAlignCollection().Find("ProfAlign");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetName(), "ProfAlign");

    // Two unnamed profiles are one, without a name of its own, and the
    // second's attributes are applied to it.
    CProfile* plain = profiles.Find("Profile");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasName());
    EXPECT_EQ(plain->GetDesc(), "again");
    EXPECT_EQ(plain->GetProfAlignCollection().GetCount(), 2);

    // The surface profile is filed with its ground line's pairs.
    CProfSurf* ground = design->GetProfSurfCollection().Find("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetDesc(), "EG");
    ASSERT_EQ(ground->GetPointLists().GetCount(), 1);
    auto* pairs = static_cast<CPntList2D*>(ground->GetPointLists().GetHead());
    EXPECT_EQ(pairs->GetParent(), ground);
    EXPECT_EQ(pairs->GetValues(), (std::vector<double> { 1000, 9, 1100, 9.5 }));
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());
}

TEST_F(ProfileTest, ASaveWritesProfilesInReadingOrderAndReadsBackTheSame)
{
    ASSERT_EQ(ReadText(kProfileFile), 1) << errorText;
    const std::string first = Save("first.xml");
    EXPECT_EQ(Lint(PathIn("first.xml"), false), "");
    // Surface profiles come before vertical alignments, names are escaped,
    // staStart has eight decimals and a blank.
    EXPECT_NE(first.find("<Profile desc=\"d\" name=\"Design &amp; &lt;1&gt;\" staStart=\"1000.00000000 \">"
                         "<ProfSurf name=\"Ground\" desc=\"EG\"><PntList2D>1000.00000000 9.00000000 1100.00000000 9.50000000 </PntList2D></ProfSurf>"
                         "<ProfAlign name=\"Finish\" state=\"proposed\"><PVI>"),
        std::string::npos)
        << first;
    EXPECT_NE(first.find("</ProfAlign><ProfAlign name=\"ProfAlign\"><PVI>"), std::string::npos) << first;
    EXPECT_NE(first.find("<Profile desc=\"again\"><ProfAlign name=\"A\">"), std::string::npos) << first;
    EXPECT_NE(first.find("<ParaCurve length=\"100.00000000 \">"), std::string::npos) << first;
    EXPECT_NE(first.find("<UnsymParaCurve lengthIn=\"60.00000000 \" lengthOut=\"40.00000000 \">"), std::string::npos)
        << first;
    EXPECT_NE(first.find("<CircCurve length=\"40.00000000 \" radius=\"2000.00000000 \">"), std::string::npos)
        << first;
    EXPECT_NE(first.find("desc=\"end &quot;A&quot;\""), std::string::npos) << first;

    theLandXmlDocument.BuildDisplay(false);
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    EXPECT_EQ(Save("second.xml"), first);
    CAlignment* road = Road();
    ASSERT_NE(road, nullptr);
    CProfAlign* finish = road->GetProfiles().Find("Design & <1>")->GetProfAlignCollection().Find("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(Elements(finish).size(), 5u);
}

TEST_F(ProfileTest, ProfilesWriteTheirAttributesInTheirOrder)
{
    CAlignment road;
    CProfileCollection& profiles = road.GetProfiles();
    auto* profile = new CProfile(&profiles);
    profiles.SetAt("P", profile);
    profile->SetName("P<1>");
    profile->SetState(3);
    profile->SetStaStart(1000.0);
    auto* prof = new CProfAlign(&profile->GetProfAlignCollection());
    profile->GetProfAlignCollection().SetAt("Z", prof);
    prof->SetName("Z");
    // Filed after "Z": written after it.
    auto* other = new CProfAlign(&profile->GetProfAlignCollection());
    profile->GetProfAlignCollection().SetAt("A", other);
    other->SetName("A");
    auto* surface = new CProfSurf(&profile->GetProfSurfCollection());
    profile->GetProfSurfCollection().SetAt("S", surface);
    surface->SetName("S");
    surface->SetDesc("a&b");
    EXPECT_EQ(landxml_test::XmlOf(*profile),
        "<Profile name=\"P&lt;1&gt;\" staStart=\"1000.00000000 \" state=\"existing\">"
        "<ProfSurf name=\"S\" desc=\"a&amp;b\"></ProfSurf>"
        "<ProfAlign name=\"Z\"></ProfAlign><ProfAlign name=\"A\"></ProfAlign></Profile>");
    EXPECT_EQ(prof->GetAlignment(), &road);
}

namespace kw_profile_test {

// The worked profile (PVI 0 at 0, a parabola of 100 at 200 rising to 4,
// PVI 400 at 0) on a straight road of 400 m running north from (1000,
// 2000), filed the way a file's is.
class ProfileDrawingTest : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        road.SetStaStart(0.0);
        road.SetLength(400.0);
        auto* geometry = new CCoordGeom(road.GetCoordGeomCollection());
        road.GetCoordGeomCollection()->AddTail(geometry);
        auto* line = new CLine(geometry);
        cogo_point_rec a = PlanPoint(1000.0, 2000.0);
        cogo_point_rec b = PlanPoint(1000.0, 2400.0);
        line->SetFromPoints(&a, &b);
        geometry->GetGeometry().AddTail(line);
        auto* profile = new CProfile(&road.GetProfiles());
        road.GetProfiles().SetAt("P", profile);
        prof = new CProfAlign(&profile->GetProfAlignCollection());
        profile->GetProfAlignCollection().SetAt("design", prof);
        Add(new CPVI(prof), 0.0, 0.0);
        auto* curve = new CParaCurve(prof);
        curve->SetLength(100.0);
        Add(curve, 200.0, 4.0);
        Add(new CPVI(prof), 400.0, 0.0);
    }
    static cogo_point_rec PlanPoint(double east, double north)
    {
        cogo_point_rec p;
        cogo_point_init(&p);
        p.east = east;
        p.north = north;
        p.elevation = 0.0;
        return p;
    }
    void Add(CCoordElement* element, double station, double z)
    {
        element->SetRawNorthing(station);
        element->SetRawElevation(z);
        prof->GetElementCollection().AddTail(element);
    }
    struct Drawing {
        std::vector<std::vector<float>> polylines; // x, y, z of each vertex
        int markers = 0;
        std::vector<std::vector<float>> axisLines; // x1, y1, z1, x2, y2, z2
    };
    // What the open segment `segment` holds, its "axis" sub-segment's
    // lines included.
    static Drawing Contents(SceneKey segment)
    {
        Drawing drawing;
        scene_open_segment_by_key(segment);
        std::map<std::string, std::vector<SceneKey>> items = GeometryByType();
        const SceneKey axis = scene_find_segment("axis");
        scene_close_segment();
        drawing.markers = static_cast<int>(items["marker"].size());
        for (SceneKey polyline : items["polyline"])
            drawing.polylines.push_back(PolylinePoints(polyline));
        if (axis != kSceneNoKey) {
            scene_open_segment_by_key(axis);
            items = GeometryByType();
            scene_close_segment();
            for (SceneKey line : items["line"]) {
                std::vector<float> ends(6);
                scene_show_line(line, ends.data());
                drawing.axisLines.push_back(ends);
            }
        }
        return drawing;
    }
    // The plot drawn into a fresh segment.
    Drawing Plot(double vscale)
    {
        const SceneKey segment = scene_open_segment("");
        prof->DrawProfilePlot(vscale);
        scene_close_segment();
        Drawing drawing = Contents(segment);
        scene_delete_by_key(segment);
        return drawing;
    }
    // The 3D line drawn into the vertical alignment's own segment.
    Drawing Line3D()
    {
        const SceneKey segment = scene_open_segment("");
        scene_close_segment();
        prof->SetSegmentKey(segment);
        prof->Draw3D();
        Drawing drawing = Contents(segment);
        prof->SetSegmentKey(0);
        scene_delete_by_key(segment);
        return drawing;
    }

    CAlignment road;
    CProfAlign* prof = nullptr;
};

} // namespace kw_profile_test
using namespace kw_profile_test;

TEST_F(ProfileDrawingTest, ThePlotDrawsEachTangentAndCurveWithItsAxes)
{
    const Drawing plot = Plot(2.0);
    // Tangent 0-150, the curve 150-250, tangent 250-400: 49 points each.
    ASSERT_EQ(plot.polylines.size(), 3u);
    for (const auto& polyline : plot.polylines)
        EXPECT_EQ(polyline.size(), 3u * 49u);
    const std::vector<float>& curve = plot.polylines[1];
    EXPECT_FLOAT_EQ(curve[0], 150.0f);
    EXPECT_FLOAT_EQ(curve[1], 6.0f); // 3.0 at twice the scale
    EXPECT_FLOAT_EQ(curve[3 * 24], 200.0f);
    EXPECT_FLOAT_EQ(curve[3 * 24 + 1], 7.0f);
    EXPECT_FLOAT_EQ(curve[3 * 48], 250.0f);
    // The axes run along the lowest elevation and up the first station.
    ASSERT_EQ(plot.axisLines.size(), 2u);
    EXPECT_EQ(plot.axisLines[0], (std::vector<float> { 0, 0, 0, 400, 0, 0 }));
    EXPECT_EQ(plot.axisLines[1], (std::vector<float> { 0, 0, 0, 0, 7, 0 }));
    EXPECT_EQ(prof->GetVerticalScale(), 2.0);
    EXPECT_EQ(prof->GetMaxElevation(), 3.5);

    // One usable element draws nothing, not even the axes.
    prof->GetElementCollection().DeleteAll();
    Add(new CPVI(prof), 0.0, 0.0);
    Add(new CPVI(prof), 100.0, CCoordElement::kNoValue);
    const Drawing none = Plot(1.0);
    EXPECT_TRUE(none.polylines.empty());
    EXPECT_TRUE(none.axisLines.empty());
}

TEST_F(ProfileDrawingTest, The3DLineFollowsTheRoadAtTheDesignElevation)
{
    const Drawing line = Line3D();
    ASSERT_EQ(line.polylines.size(), 3u);
    for (const auto& polyline : line.polylines)
        EXPECT_EQ(polyline.size(), 3u * 257u);
    // A marker at each tangent's two ends.
    EXPECT_EQ(line.markers, 4);
    // The curve's middle vertex: 200 m up the road, at 3.5.
    const std::vector<float>& curve = line.polylines[1];
    cogo_point_rec drawn = PlanPoint(curve[3 * 128], curve[3 * 128 + 1]);
    drawn.elevation = curve[3 * 128 + 2];
    // The map draws relative to its origin; the differences between two
    // vertices are what the road gives.
    const cogo_point_rec first = PlanPoint(line.polylines[0][0], line.polylines[0][1]);
    EXPECT_NEAR(drawn.north - first.north, 200.0, 1e-3);
    EXPECT_NEAR(drawn.east - first.east, 0.0, 1e-3);
    EXPECT_NEAR(drawn.elevation - line.polylines[0][2], 3.5, 1e-4);

    // The road's length attribute ends the line: the last tangent stops at
    // 300 and its end marker stands there.
    road.SetLength(300.0);
    const Drawing shorter = Line3D();
    ASSERT_EQ(shorter.polylines.size(), 3u);
    const std::vector<float>& last = shorter.polylines[2];
    EXPECT_NEAR(last[last.size() - 2] - first.north, 300.0, 1e-3);
    EXPECT_EQ(shorter.markers, 4);

    // Without the alignment above it, or with one element, nothing.
    CProfAlign loose;
    loose.CopyFrom(*prof);
    const SceneKey segment = scene_open_segment("");
    scene_close_segment();
    loose.SetSegmentKey(segment);
    loose.Draw3D();
    EXPECT_TRUE(Contents(segment).polylines.empty());
    loose.SetSegmentKey(0);
    scene_delete_by_key(segment);
    prof->GetElementCollection().DeleteAll();
    Add(new CPVI(prof), 0.0, 0.0);
    EXPECT_TRUE(Line3D().polylines.empty());
}

TEST_F(ProfileDrawingTest, TheEndTagDrawsTheLineOnceWhenDisplayIsRequested)
{
    const SceneKey parent = scene_open_segment("");
    scene_close_segment();
    auto* collection = static_cast<CLandXmlElement*>(prof->GetParent());
    collection->SetSegmentKey(parent);
    prof->OnEndElement();
    EXPECT_TRUE(prof->IsLoaded());
    EXPECT_FALSE(prof->IsDisplayBuilt()); // display was not requested
    EXPECT_EQ(prof->GetSegmentKey(), 0);

    prof->Load();
    prof->OnEndElement();
    EXPECT_TRUE(prof->IsDisplayBuilt());
    ASSERT_NE(prof->GetSegmentKey(), 0);
    EXPECT_EQ(Contents(prof->GetSegmentKey()).polylines.size(), 3u);
    collection->SetSegmentKey(0);
    scene_delete_by_key(parent);
}

TEST_F(ProfileDrawingTest, ThePlotRendersAtPhoneAndDesktopSizes)
{
    // A vertical alignment with every kind, exaggerated 40 times.
    prof->GetElementCollection().DeleteAll();
    Add(new CPVI(prof), 0.0, 1.0);
    auto* para = new CParaCurve(prof);
    para->SetLength(80.0);
    Add(para, 100.0, 3.0);
    auto* unsym = new CUnsymParaCurve(prof);
    unsym->SetLengthIn(60.0);
    unsym->SetLengthOut(30.0);
    Add(unsym, 220.0, 0.5);
    auto* circ = new CCircCurve(prof);
    Add(circ, 300.0, 2.0);
    Add(new CPVI(prof), 400.0, 1.5);
    for (auto [width, height] : { std::pair { 320, 240 }, std::pair { 1280, 800 } }) {
        const SceneKey window = scene_open_segment(("/driver/test/profile" + std::to_string(width)).c_str());
        scene_set_color("windows=white, lines=black");
        scene_set_camera_by_volume("stretched", -20.0, 420.0, -10.0, 150.0);
        prof->DrawProfilePlot(40.0);
        scene_close_segment();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(surface);
        ASSERT_TRUE(scene_render(window, cr, width, height));
        cairo_surface_flush(surface);
        // The grade line crosses the middle column somewhere off white.
        int inked = 0;
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
            inked += (row[width / 2] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        }
        EXPECT_GT(inked, 0) << width;
        const std::string name = "profile_plot_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        if (TestPicturesWanted()) {
            EXPECT_EQ(cairo_surface_write_to_png(surface, TestOutputPath(name.c_str()).c_str()), CAIRO_STATUS_SUCCESS);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        scene_delete_by_key(window);
    }
}

namespace kw_profile_test {

double ElevationOrNan(CProfAlign* prof, double x)
{
    double z = 0.0;
    return prof->ElevationAtStation(&z, x) ? z : NAN;
}

} // namespace kw_profile_test
using namespace kw_profile_test;

TEST_F(ProfileTest, DisorderedProfilesGiveTheDefinedAnswers)
{
    ASSERT_EQ(Read(landxml_test::TestData("road_profiles_disorder.xml")), 1) << errorText;
    CAlignment* road = Road();
    ASSERT_NE(road, nullptr);
    CProfile* profile = road->GetProfiles().Find("P");
    ASSERT_NE(profile, nullptr);
    auto prof = [&](const char* name) { return profile->GetProfAlignCollection().Find(name); };
    struct Case {
        const char* name;
        double x;
        double expected; // NAN: no elevation
        int conflictIndex; // -1: none
    };
    const Case cases[] = {
        // Backwards stations: the first pair that holds the distance.
        { "backwards", 150.0, 1.5, 1 },
        // Repeated stations: the pair ending at 100 answers there; a
        // parabola whose grade in is none gives nothing.
        { "repeated", 100.0, 1.0, 1 },
        { "repeated", 110.0, NAN, 1 },
        { "repeated", 150.0, 1.0, 1 },
        // Curves reaching past their neighbours: the curve ahead answers
        // on its parabola (4 - 0.04 x 200 + 0.04 x 150 - 0.1 / 800 x 150²).
        { "overlap", 50.0, -0.8125, 1 },
        // A curve without length is a grade break, but just past it the
        // zero length fails.
        { "zero", 99.0, 1.98, -1 },
        { "zero", 100.005, NAN, -1 },
        { "curves first and last", 10.0, NAN, -1 },
        { "one", 50.0, NAN, -1 },
        { "empty", 0.0, NAN, -1 },
    };
    for (const Case& c : cases) {
        CProfAlign* p = prof(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        const double z = ElevationOrNan(p, c.x);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(z)) << c.name << " at " << c.x << ": " << z;
        else
            EXPECT_NEAR(z, c.expected, 1e-9) << c.name << " at " << c.x;
        const std::vector<CLandXmlElement*> order = Elements(p);
        CLandXmlElement* expectedConflict = c.conflictIndex < 0 ? nullptr : order[static_cast<size_t>(c.conflictIndex)];
        EXPECT_EQ(p->FindStationConflict(), expectedConflict) << c.name;
    }
}

TEST_F(ProfileTest, BadNumbersLeaveElementsUnsetAndSkipped)
{
    ASSERT_EQ(Read(landxml_test::TestData("road_profiles_bad_tokens.xml")), 1) << errorText;
    CAlignment* road = Road();
    ASSERT_NE(road, nullptr);
    // The vertical alignment outside a profile is passed over.
    ASSERT_EQ(road->GetProfiles().GetCount(), 1);
    CProfile* profile = road->GetProfiles().Find("P");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetStaStart(), 12.0); // "12abc" reads one number
    EXPECT_FALSE(profile->HasState());
    CProfAlign* tokens = profile->GetProfAlignCollection().Find("tokens");
    ASSERT_NE(tokens, nullptr);
    // nan, inf, the 100-digit tokens and one number leave the element
    // unset; of three numbers the first two count; the line break splits
    // "30 2".
    std::vector<double> stations;
    for (CLandXmlElement* element : Elements(tokens))
        stations.push_back(CProfAlign::GetElementStation(element));
    const double none = CProfAlign::kNoValue;
    EXPECT_EQ(stations,
        (std::vector<double> { none, none, none, none, none, 20, 30, 40, 50, 60, 1e308, -1e308 }));
    auto* unsym = static_cast<CUnsymParaCurve*>(Elements(tokens)[8]);
    EXPECT_FALSE(unsym->HasLengthIn());
    EXPECT_EQ(unsym->GetLengthOut(), -5.0);
    // The second "tokens" was dropped, and said so.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("ProfAlign tokens"), std::string::npos) << messages[0];
    // Whatever the numbers, the computations answer.
    tokens->ComputeExtents();
    EXPECT_EQ(tokens->FindStationConflict(), nullptr);
    double z = 0.0;
    for (double x : { -1e308, 0.0, 35.0, 1e308 })
        tokens->ElevationAtStation(&z, x);
    CProfAlign* unnamed = profile->GetProfAlignCollection().Find("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(Elements(unnamed).size(), 3u);
}
