// Road elements in LandXML files: what the reader makes of hand-written
// fixtures, what a save writes back (twice the same, well-formed, valid
// against the schema), the holders of elements without their points named
// once, and hostile attribute values.
#include "RoadTestSupport.h"

#include "model/CParcel.h"
#include "model/CParcels.h"
#include "roads/CCoordGeom.h"

#include <cstdlib>
#include <regex>

using namespace road_test;

namespace kw_road_xml_test {

class RoadXmlTest : public RoadTest {
protected:
    // The geometry of a parcel read from a file, in file order.
    std::vector<CLandXmlElement*> Geometry(const char* set, const char* parcelName)
    {
        std::vector<CLandXmlElement*> elements;
        CParcels* parcels = theLandXmlDocument.GetParcelCollection()->Find(set);
        CParcel* parcel = parcels != nullptr ? parcels->GetParcelMap().Find(parcelName) : nullptr;
        auto* geometry = parcel != nullptr ? dynamic_cast<CCoordGeom*>(parcel->GetCoordGeom()) : nullptr;
        if (geometry == nullptr)
            return elements;
        for (const auto& element : geometry->GetGeometry())
            elements.push_back(element.get());
        return elements;
    }
    // Saves the parcels and answers the file's text without its time
    // stamp.
    std::string Save(const char* name)
    {
        LandXmlSaveRequest request;
        request.writeParcels = 1;
        return SaveWithoutTime(name, request);
    }
    // The part of a saved file between the parcels' tags.
    static std::string ParcelsOf(const std::string& xml)
    {
        const size_t from = xml.find("<Parcels");
        const size_t to = xml.find("</Parcels>");
        return from == std::string::npos || to == std::string::npos ? std::string() : xml.substr(from, to - from);
    }
};

} // namespace kw_road_xml_test
using namespace kw_road_xml_test;

TEST_F(RoadXmlTest, TheReaderMakesEachElementWithItsPoints)
{
    ASSERT_EQ(ReadText(ReadBytes(landxml_test::TestData("road_elements.xml"))), 1) << errorText;
    const std::vector<CLandXmlElement*> elements = Geometry("Roads", "Centre line");
    ASSERT_EQ(elements.size(), 5u);

    auto* line = dynamic_cast<CLine*>(elements[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetTypeId(), 19);
    EXPECT_EQ(line->GetName(), "Tangent & <one> \"A\"");
    EXPECT_EQ(line->GetStaStart(), 1000.0);
    EXPECT_EQ(line->GetState(), 4);
    EXPECT_EQ(line->GetOID(), "L1");
    EXPECT_TRUE(line->IsLoaded());
    // The points decide the direction: the "dir" of 45 gives way to north.
    EXPECT_NEAR(line->GetDir(), 0.0, 1e-12);
    EXPECT_EQ(line->GetLength(), 100.0);
    EXPECT_EQ(line->GetStart()->GetElevation(), 12.5);

    auto* curve = dynamic_cast<CCurve*>(elements[1]);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetTypeId(), 18);
    // Read without length, radius or delta, it answers its arc length at
    // once: solved from its points at the end of the element.
    EXPECT_TRUE(curve->IsLengthSet());
    EXPECT_NEAR(curve->GetLength(), 50.0 * M_PI, 1e-9);
    EXPECT_NEAR(curve->GetRadius(), 100.0, 1e-9);
    EXPECT_NEAR(curve->GetPI()->GetNorthing(), 5200.0, 1e-9);
    EXPECT_NEAR(curve->GetPI()->GetEasting(), 1000.0, 1e-9);
    EXPECT_EQ(curve->GetExternal(), 3.25);
    EXPECT_EQ(curve->GetCrvType(), 1);

    // A start on a project point: solved from that point's position.
    auto* onStation = dynamic_cast<CCurve*>(elements[2]);
    ASSERT_NE(onStation, nullptr);
    EXPECT_EQ(onStation->GetStart()->GetPntRef(), "S1");
    EXPECT_NEAR(onStation->GetRadius(), 10.0, 1e-9);
    EXPECT_NEAR(onStation->GetDelta(), 270.0, 1e-9);
    // A copy holds that position and no reference.
    CCurve copy(*onStation);
    EXPECT_FALSE(copy.GetStart()->HasPntRef());
    EXPECT_EQ(copy.GetStart()->GetNorthing(), 5000.0);
    EXPECT_EQ(copy.GetStart()->GetEasting(), 1000.0);
    EXPECT_EQ(copy.GetStart()->GetElevation(), -99999999.0); // the point constructor's own

    auto* spiral = dynamic_cast<CSpiral*>(elements[3]);
    ASSERT_NE(spiral, nullptr);
    EXPECT_EQ(spiral->GetTypeId(), 17);
    EXPECT_TRUE(spiral->IsRadiusStartInfinite());
    EXPECT_FALSE(spiral->IsRadiusEndInfinite());
    EXPECT_EQ(spiral->GetRadiusEnd(), 300.0);
    // Directions, theta and chord follow the points; length and radii stay.
    EXPECT_NEAR(spiral->GetDirStart(), 0.0, 1e-9);
    EXPECT_NEAR(spiral->GetTheta(), 9.549297, 1e-6);
    EXPECT_NEAR(spiral->GetChord(), 99.876598, 1e-6);
    EXPECT_EQ(spiral->GetLength(), 100.0);
    EXPECT_EQ(spiral->GetTanLong(), 66.5);

    auto* cubic = dynamic_cast<CSpiral*>(elements[4]);
    ASSERT_NE(cubic, nullptr);
    EXPECT_EQ(cubic->GetSpiType(), 5);
    EXPECT_FALSE(cubic->HasChord());
    cogo_point_rec point = CogoPointAt(0, 0);
    EXPECT_EQ(cubic->PointAt(&point, 10.0, 0.0), 0);
    // Nothing was missing; the spiral that locates nothing is named.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("locate nothing"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("\nCoordGeom, element 5: its type (cubic) is not computed; only clothoids are"),
        std::string::npos)
        << messages[0];
}

TEST_F(RoadXmlTest, ASaveWritesTheElementsBackTheSameEachTime)
{
    ASSERT_EQ(ReadText(ReadBytes(landxml_test::TestData("road_elements.xml"))), 1) << errorText;
    const std::string first = Save("first.xml");
    // Every attribute as the Parts order it, numbers "%.8lf ", the
    // infinite radius "INF", texts escaped.
    const std::string parcels = ParcelsOf(first);
    EXPECT_NE(parcels.find("<Line dir=\"0.00000000 \" length=\"100.00000000 \" "
                           "name=\"Tangent &amp; &lt;one&gt; &quot;A&quot;\" staStart=\"1000.00000000 \" "
                           "state=\"proposed\" oID=\"L1\"><Start>5000.00000000 1000.00000000 12.50000000 </Start>"),
        std::string::npos)
        << parcels;
    // (dirStart is north, as the azimuths of the points give it: a hair
    // below 360.)
    EXPECT_TRUE(std::regex_search(parcels,
        std::regex("<Curve rot=\"cw\" chord=\"141.42135624 \" crvType=\"arc\" delta=\"90.00000000 \" "
                   "dirEnd=\"90.00000000 \" dirStart=\"(0|360).00000000 \" external=\"3.25000000 \" "
                   "length=\"157.07963268 \" midOrd=\"2.50000000 \" name=\"C1\" radius=\"100.00000000 \" "
                   "tangent=\"100.00000000 \"><Start>")))
        << parcels;
    EXPECT_NE(parcels.find("desc=\"on a station\" dirEnd=\"270.00000000 \" dirStart=\"180.00000000 \""),
        std::string::npos)
        << parcels;
    EXPECT_NE(parcels.find("<Start pntRef=\"S1\"></Start>"), std::string::npos) << parcels;
    EXPECT_NE(parcels.find("<Spiral length=\"100.00000000 \" radiusEnd=\"300.00000000 \" radiusStart=\"INF\" "
                           "rot=\"cw\" spiType=\"clothoid\" chord=\"99.87659"),
        std::string::npos)
        << parcels;
    EXPECT_NE(parcels.find("<Spiral length=\"80.00000000 \" radiusEnd=\"INF\" radiusStart=\"250.00000000 \" "
                           "rot=\"ccw\" spiType=\"cubic\" constant=\"141.40000000 \" desc=\"kept\"><Start>"
                           "10.00000000 10.00000000 </Start><PI>50.00000000 10.00000000 </PI><End>90.00000000 "
                           "12.00000000 </End></Spiral>"),
        std::string::npos)
        << parcels;
    EXPECT_EQ(Lint(PathIn("first.xml"), false), "");
    EXPECT_EQ(Lint(PathIn("first.xml"), true), "");

    ResetDocument();
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    EXPECT_EQ(Save("second.xml"), first);
}

TEST_F(RoadXmlTest, ACurveWithoutARotationKeepsWhatItWasReadWith)
{
    const std::string curve = "<Curve chord=\"12\" desc=\"as read\"><Start>0 0</Start><Center>0 10</Center>"
                              "<End>10 10</End></Curve>";
    ASSERT_EQ(ReadText("<LandXML><Parcels name=\"P\"><Parcel name=\"A\"><CoordGeom>" + curve
                  + "</CoordGeom></Parcel></Parcels></LandXML>"),
        1)
        << errorText;
    const std::vector<CLandXmlElement*> elements = Geometry("P", "A");
    ASSERT_EQ(elements.size(), 1u);
    auto* read = dynamic_cast<CCurve*>(elements[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsLengthSet());
    EXPECT_FALSE(read->HasRot());
    EXPECT_NE(ParcelsOf(Save("saved.xml"))
                  .find("<Curve chord=\"12.00000000 \" desc=\"as read\"><Start>0.00000000 0.00000000 </Start>"),
        std::string::npos);
}

TEST_F(RoadXmlTest, ElementsWithoutTheirPointsAreKeptAndTheirHoldersNamedOnce)
{
    ASSERT_EQ(ReadText(ReadBytes(landxml_test::TestData("road_elements_incomplete.xml"))), 1) << errorText;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Parcel North\nParcel South"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("Parcel North", messages[0].find("Parcel North") + 1), std::string::npos);

    const std::vector<CLandXmlElement*> north = Geometry("Roads", "North");
    ASSERT_EQ(north.size(), 3u);
    // The spiral without its PI is solved from its start, end, length and
    // radius: it locates (L 100, R 300 cw: its end at N 99.722579 E 5.544542).
    auto* spiral = dynamic_cast<CSpiral*>(north[2]);
    ASSERT_NE(spiral, nullptr);
    cogo_point_rec onSpiral = CogoPointAt(-1, -1);
    ASSERT_EQ(spiral->PointAt(&onSpiral, 100.0, 0.0), 1);
    EXPECT_NEAR(onSpiral.north, 99.72257878, 1e-6);
    EXPECT_NEAR(onSpiral.east, 5.54454190, 1e-6);
    for (CLandXmlElement* element : { north[0], north[1] }) {
        auto* geometry = dynamic_cast<CGeomElement*>(element);
        ASSERT_NE(geometry, nullptr);
        cogo_point_rec point = CogoPointAt(-1, -1);
        EXPECT_EQ(geometry->PointAt(&point, 1.0, 0.0), 0);
        EXPECT_EQ(point.east, -1.0);
        double distance = 3, offset = 3;
        EXPECT_EQ(geometry->DistanceOffsetOf(&distance, &offset, 1.0, 1.0), 0);
    }
    // Written back as read: the spiral without its PI too.
    const std::string parcels = ParcelsOf(Save("saved.xml"));
    EXPECT_NE(parcels.find("<Line dir=\"10.00000000 \"><Start>0.00000000 0.00000000 </Start></Line>"),
        std::string::npos)
        << parcels;
    EXPECT_NE(parcels.find("<Curve rot=\"ccw\" radius=\"50.00000000 \"><Start>"), std::string::npos) << parcels;
    EXPECT_NE(parcels.find("<Spiral length=\"100.00000000 \" radiusEnd=\"300.00000000 \" radiusStart=\"INF\" "
                           "rot=\"cw\" spiType=\"clothoid\"><Start>0.00000000 0.00000000 </Start><End>"),
        std::string::npos)
        << parcels;
    EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
}

TEST_F(RoadXmlTest, HostileValuesAreIgnoredAndNothingNonFiniteIsKept)
{
    ASSERT_EQ(ReadText(ReadBytes(landxml_test::TestData("road_elements_hostile.xml"))), 1) << errorText;
    const std::vector<CLandXmlElement*> elements = Geometry("Roads", "Hostile");
    // Lines and curves inside another element are outside their parent.
    ASSERT_EQ(elements.size(), 10u);
    auto* line = dynamic_cast<CLine*>(elements[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsLengthSet());
    EXPECT_FALSE(line->HasStaStart());
    EXPECT_FALSE(line->HasState());
    EXPECT_TRUE(line->HasName()); // an empty name is a name
    // The first of names that differ in case only.
    auto* cased = dynamic_cast<CLine*>(elements[1]);
    ASSERT_NE(cased, nullptr);
    EXPECT_EQ(cased->GetLength(), 3.0);
    auto* huge = dynamic_cast<CLine*>(elements[2]);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->GetLength(), 1e308);
    EXPECT_EQ(huge->GetStaStart(), 12.0); // "%lf" reads the leading number
    auto* curve = dynamic_cast<CCurve*>(elements[3]);
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->HasRot());
    EXPECT_FALSE(curve->HasCrvType());
    EXPECT_FALSE(curve->HasRadius());
    EXPECT_FALSE(curve->HasDelta());
    EXPECT_FALSE(curve->HasChord());

    // A radius that reads as neither "INF" nor a number is ignored: the
    // spiral stays the entry spiral it was, as its file written back says.
    auto* spiral = dynamic_cast<CSpiral*>(elements[7]);
    ASSERT_NE(spiral, nullptr);
    EXPECT_TRUE(spiral->IsRadiusStartInfinite());
    EXPECT_FALSE(spiral->HasRadiusStart());
    EXPECT_FALSE(spiral->IsRadiusEndInfinite());
    EXPECT_EQ(spiral->GetRadiusEnd(), -1e308);
    EXPECT_FALSE(spiral->HasRot());
    EXPECT_FALSE(spiral->HasSpiType());
    EXPECT_FALSE(spiral->IsLengthSet());

    const std::string saved = Save("saved.xml");
    const std::string parcels = ParcelsOf(saved);
    for (const char* bad : { "nan", "NaN", "inf\"", "inf ", "Inf" })
        EXPECT_EQ(parcels.find(bad), std::string::npos) << bad << "\n" << parcels;
    EXPECT_EQ(Lint(PathIn("saved.xml"), false), "");
    // And it reads back to the same.
    ResetDocument();
    ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    EXPECT_EQ(Save("again.xml"), saved);
}
