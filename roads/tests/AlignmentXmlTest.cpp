// Road sets read from LandXML, saved to a new file and read back.
#include "roads/tests/RoadTestSupport.h"

#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CChain.h"
#include "roads/CCoordGeom.h"
#include "roads/PlanFeatures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace road_test;

namespace kw_alignment_xml_test {

// Reads LandXML through the shared theLandXmlDocument, from a data file or from text built in the
// test, and checks the roads, messages and plan features it yields. The round trip samples
// positions along a road, saves, resets the document, reads the saved file and samples again, so
// road pointers have to be looked up afresh after the reset. The other tests give a single text
// each and check how the reader merges sets by name, renames duplicates, reports bad elements and
// copes with a very long road.
class AlignmentXmlTest : public RoadTest {
protected:
    // Gives null when no set has the name or the object found is of another type, since
    // dynamic_cast passes null through. Callers have to check before using it.
    static CAlignments* Set(const char* name)
    {
        return dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find(name));
    }
    // The name is the decoded one, with a plain ampersand, angle brackets and quotes; the saved
    // file holds the escaped form.
    static CAlignment* Road()
    {
        CAlignments* set = Set("Main");
        return set != nullptr ? set->Find("Road & <1> \"x\"") : nullptr;
    }
    // Plan positions at 100 stations along the road.
    static std::vector<Plane> Stations(CAlignment* road)
    {
        std::vector<Plane> points;
        const double length = road->GetCoordGeom()->GetLength();
        // Dividing by 99 puts the first sample at distance 0 and the last at the full length, so
        // both ends of the road are compared.
        for (int i = 0; i < 100; ++i) {
            cogo_point_rec p;
            cogo_point_init(&p);
            const double station = road->DistanceToStation(length * i / 99.0);
            // The offset of 1.5 makes a changed direction show as well as a changed position.
            // Strict is 0, so a last station rounded just past the end still gets a point. EXPECT
            // is used because ASSERT cannot return from a function that gives a value.
            EXPECT_EQ(road->PointAtStation(&p, station, 1.5, 0), 1) << station;
            points.push_back({ p.east, p.north });
        }
        return points;
    }
};

TEST_F(AlignmentXmlTest, ReadsSavesAndReadsBackTheSameRoad)
{
    ASSERT_EQ(Read(landxml_test::TestData("road_alignment.xml")), 1) << errorText;
    // Two "Main" sets are one set holding both roads.
    CAlignments* set = Set("Main");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetAlignmentMap().size(), 2u);
    CAlignment* road = Road();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->GetStaStart(), 1000.0);
    ASSERT_NE(road->GetStartPoint(), nullptr);
    ASSERT_NE(road->GetCoordGeom(), nullptr);
    ASSERT_EQ(road->GetCoordGeom()->GetGeometry().GetCount(), 4);
    auto* chain = dynamic_cast<CChain*>(road->ElementAt(2));
    ASSERT_NE(chain, nullptr);
    // IDs split at the line break and the tab too.
    EXPECT_EQ(chain->GetPointIds().size(), 4u);
    EXPECT_TRUE(chain->AllPointsExist());
    // The arc C1-C2-C3 and 60 straight to C4 make the chain's length.
    EXPECT_GT(chain->GetLength(), 60.0 + 100.0);
    // The reader says what a save would not write; the station equation
    // is kept, and named at the load as not applied.
    const std::vector<CString>& notKept = theLandXmlDocument.GetNotKept();
    // The counts are asserted before any indexing, here and for the messages below, so a shorter
    // list stops the test instead of being read past its end.
    ASSERT_EQ(notKept.size(), 2u);
    EXPECT_EQ(notKept[0], CString("plan features"));
    EXPECT_EQ(notKept[1], CString("roadways"));
    ASSERT_EQ(road->GetFileStationEquations().size(), 1u);
    // The curve's End lies off its circle (103.5 from the centre of a
    // radius 200): the load names it with the size.
    ASSERT_EQ(messages.size(), 2u);
    // The 96.472 is consistent with the radius of 200 less the roughly 103.5 between the End and
    // the centre.
    EXPECT_NE(messages[0].find("disagree with themselves"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("\nAlignment Road & <1> \"x\", element 4 (Curve): its End lies 96.472 from where "
                               "its radius and length place it"),
        std::string::npos)
        << messages[0];
    EXPECT_NE(messages[1].find("Station equations are kept in the file but not applied"), std::string::npos);
    EXPECT_NE(messages[1].find("\nAlignment Road & <1> \"x\": back "), std::string::npos) << messages[1];
    auto* plan = dynamic_cast<CPlanFeatures*>(theLandXmlDocument.GetPlanFeatureCollection()->Find("Plan"));
    ASSERT_NE(plan, nullptr);
    CPlanFeature* edge = plan->GetPlanFeatureMap().Find("Edge");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetCoordGeomCollection()->GetCount(), 1);
    // Plain coordinates are copied out here, so the later comparison does not depend on the road
    // object after ResetDocument.
    const std::vector<Plane> before = Stations(road);

    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("saved.xml"));
    request.writeAlignments = 1;
    // The chain holds only point IDs, so the points have to be saved with the road for its
    // positions to be found again after the reread.
    request.writeCgPoints = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    const std::string saved = ReadBytes(PathIn("saved.xml"));
    EXPECT_EQ(saved.find("PlanFeature"), std::string::npos);
    EXPECT_LT(saved.find("name=\"Road &amp; &lt;1&gt; &quot;x&quot;\""), saved.find("name=\"Second\""));
    // The IDs come out separated by single spaces with one after the last, whatever line breaks or
    // tabs parted them in the source.
    EXPECT_NE(saved.find("<Chain name=\"Kerb line\">C1 C2 C3 C4 </Chain>"), std::string::npos);
    EXPECT_NE(saved.find("<StaEquation staAhead=\"2000.00000000 \" staBack=\"1500.00000000 \"/>"), std::string::npos);
    const std::string lint = "xmllint --noout '" + PathIn("saved.xml") + "'";
    // xmllint exits with 0 only for well-formed XML. It has to be installed, because a shell that
    // cannot find it also returns nonzero.
    EXPECT_EQ(std::system(lint.c_str()), 0);

    ResetDocument();
    ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    road = Road();
    ASSERT_NE(road, nullptr);
    // Plan features and roadways were named as not kept on the first read; the saved file brings
    // nothing of that kind back.
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());
    ASSERT_EQ(road->GetFileStationEquations().size(), 1u);
    // Exact comparison works because 1500 and 2000 have exact binary values and the eight written
    // decimals lose nothing.
    EXPECT_EQ(road->GetFileStationEquations()[0].staBack.value, 1500.0);
    EXPECT_EQ(road->GetFileStationEquations()[0].staAhead.value, 2000.0);
    const std::vector<Plane> after = Stations(road);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].east, before[i].east, 1e-6) << i;
        EXPECT_NEAR(after[i].north, before[i].north, 1e-6) << i;
    }
}

TEST_F(AlignmentXmlTest, BadRoadsReadWithClearMessagesAndNoCrash)
{
    // Only point 1 is defined, so X and 2 name no point, and the last chain ID has 40 characters.
    // The third element of that road starts and ends at the same place.
    const std::string xml = "<LandXML><CgPoints name=\"P\"><CgPoint name=\"1\">0 0</CgPoint></CgPoints>"
                            "<Alignments name=\"S\">"
                            "<Alignment name=\"NoGeometry\"/>"
                            "<Alignment name=\"Empty\"><CoordGeom/></Alignment>"
                            "<Alignment name=\"Empty\"/>"
                            "<Alignment name=\"Missing\"><CoordGeom><Line><Start>0 0</Start></Line>"
                            "<Chain>1 X 2 0123456789012345678901234567890123456789</Chain>"
                            "<Line><Start>5 5</Start><End>5 5</End></Line>"
                            "</CoordGeom></Alignment>"
                            "</Alignments></LandXML>";
    // None of these defects fails the load: the reader returns 1 and reports them through
    // messages.
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CAlignments* set = Set("S");
    ASSERT_NE(set, nullptr);
    // The two "Empty" elements are two roads, the second named apart.
    EXPECT_EQ(set->GetAlignmentMap().size(), 4u);
    cogo_point_rec p;
    cogo_point_init(&p);
    double station = 0, offset = 0;
    for (const char* name : { "NoGeometry", "Empty", "Empty (2)" }) {
        CAlignment* road = set->Find(name);
        ASSERT_NE(road, nullptr) << name;
        // Even with strict at 0, which lets a road with geometry answer beyond its ends, there is
        // no element to extend.
        EXPECT_EQ(road->PointAtStation(&p, 10.0, 0.0, 0), 0) << name;
        EXPECT_EQ(road->StationOffsetAtPoint(&station, &offset, &p, 0), 0) << name;
    }
    bool renamed = false;
    // The messages are searched, not indexed, so this check does not depend on their order or
    // number.
    for (const std::string& message : messages)
        renamed = renamed || message.find("a second alignment \"Empty\" is kept as \"Empty (2)\"") != std::string::npos;
    EXPECT_TRUE(renamed);
    // A line without its End counts no length: the stations of the rest
    // are not moved by the no-value mark.
    CAlignment* missing = set->Find("Missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetCoordGeom()->GetLength(), 0.0);
    // The argument counts elements from the start, so 3 is the end of the road. All three add
    // nothing: a line with no End, a chain with one known point and a line of no length.
    EXPECT_EQ(missing->StationAtElementEnd(3), 0.0);
    EXPECT_EQ(missing->PointAtStation(&p, 10.0, 0.0, 1), 0);
    // The element without its End names the alignment that holds it.
    bool named = false;
    for (const std::string& message : messages)
        named = named || message.find("Alignment Missing") != std::string::npos;
    EXPECT_TRUE(named);
    // A chain ID longer than a point ID is left out, the alignment named.
    const std::string refused = "LXML Import|Alignment Missing: 1 chain point IDs longer than 32 characters were "
                                "left out.";
    EXPECT_NE(std::find(messages.begin(), messages.end(), refused), messages.end());
    auto* chain = dynamic_cast<CChain*>(missing->ElementAt(1));
    ASSERT_NE(chain, nullptr);
    // 1, X and 2 remain: an ID that names no point is kept, and only the overlong one is dropped.
    EXPECT_EQ(chain->GetPointIds().size(), 3u);
}

} // namespace kw_alignment_xml_test
using namespace kw_alignment_xml_test;

namespace kw_alignment_xml_test {

// Unit lines run north end to end, so the expected station equals the northing and needs no
// separate formula.
TEST_F(AlignmentXmlTest, AHundredThousandElementsReadAndStation)
{
    std::string xml = "<LandXML><Alignments name=\"Big\"><Alignment name=\"A\" staStart=\"0\"><CoordGeom>";
    for (int i = 0; i < 100000; ++i)
        xml += "<Line><Start>" + std::to_string(i) + " 0</Start><End>" + std::to_string(i + 1) + " 0</End></Line>";
    xml += "</CoordGeom></Alignment></Alignments></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CAlignment* road = Set("Big")->Find("A");
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(road->GetCoordGeom()->GetGeometry().GetCount(), 100000);
    cogo_point_rec p;
    cogo_point_init(&p);
    // Station 99999.5 is the middle of the last line, so the lengths of the 99999 before it have
    // to add up without drifting past the tolerance.
    ASSERT_EQ(road->PointAtStation(&p, 99999.5, 2.0, 1), 1);
    EXPECT_NEAR(p.north, 99999.5, 1e-6);
    EXPECT_NEAR(p.east, 2.0, 1e-6); // right of a road running north
    double station = 0, offset = 0;
    ASSERT_EQ(road->StationOffsetAtPoint(&station, &offset, &p, 1), 1);
    EXPECT_NEAR(station, 99999.5, 1e-6);
    EXPECT_NEAR(offset, 2.0, 1e-6);
}

} // namespace kw_alignment_xml_test
using namespace kw_alignment_xml_test;

namespace kw_alignment_xml_test {

TEST_F(AlignmentXmlTest, PlanFeaturesAndRoadwaysMergeByName)
{
    // Early stands outside any PlanFeatures collection, Edge appears in two unnamed collections,
    // and one feature and one roadway have no name.
    const std::string xml = "<LandXML>"
                            "<PlanFeature name=\"Early\"><CoordGeom><Line><Start>0 0</Start><End>1 1</End></Line>"
                            "</CoordGeom></PlanFeature>"
                            "<PlanFeatures><PlanFeature name=\"Edge\"><CoordGeom/></PlanFeature></PlanFeatures>"
                            "<PlanFeatures><PlanFeature name=\"Edge\"><CoordGeom/></PlanFeature>"
                            "<PlanFeature><CoordGeom/></PlanFeature></PlanFeatures>"
                            "<Roadways name=\"R\"><Roadway name=\"A\"/></Roadways><Roadways name=\"R\"><Roadway/>"
                            "</Roadways></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CPlanFeatureMap* map = theLandXmlDocument.GetPlanFeatureCollection();
    // Unnamed collections and features take the default names.
    ASSERT_EQ(map->GetCount(), 1);
    auto* features = dynamic_cast<CPlanFeatures*>(map->Find("PlanFeatures"));
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(features->GetPlanFeatureMap().GetCount(), 2);
    CPlanFeature* edge = features->GetPlanFeatureMap().Find("Edge");
    ASSERT_NE(edge, nullptr);
    // The second Edge adds its CoordGeom to the first instead of replacing it or being renamed,
    // unlike a second alignment of the same name.
    EXPECT_EQ(edge->GetCoordGeomCollection()->GetCount(), 2);
    EXPECT_NE(features->GetPlanFeatureMap().Find("PlanFeature"), nullptr);
    EXPECT_EQ(features->GetPlanFeatureMap().Find("Early"), nullptr);
    auto* roadways = dynamic_cast<CRoadways*>(theLandXmlDocument.GetRoadwayCollection()->Find("R"));
    ASSERT_NE(roadways, nullptr);
    // The two sets named R merge, holding A and the unnamed roadway.
    EXPECT_EQ(roadways->GetRoadwayMap().GetCount(), 2);
    // Roadways write an empty element without even their name, while plan features write nothing
    // at all.
    EXPECT_EQ(landxml_test::XmlOf(*roadways), "<Roadways></Roadways>");
    EXPECT_EQ(landxml_test::XmlOf(*features), "");
}

} // namespace kw_alignment_xml_test
using namespace kw_alignment_xml_test;
