// Saved LandXML files validate against the published schema of the
// namespace they declare (testdata/landxml/LandXML-1.0.xsd, checked with
// xmllint): the units the save adds for each distance unit, the project's
// points, the point sets and parcels read from a file. A schema-valid file
// of another program, read and saved again, validates against the 1.0 and
// the 1.2 schema (LandXML-1.2.xsd) alike.
#include "LandXmlTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlReader.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_land_xml_schema_test {

class LandXmlSchemaTest : public LandXmlTest {
protected:
    int ReadText(const std::string& xml)
    {
        const std::string path = PathIn("in.xml");
        WriteBytes(path, xml);
        CLandXmlReader reader;
        return reader.ReadFile(CString(path), &theLandXmlDocument);
    }
    // xmllint's verdict: empty when the file is valid, else its report
    // (kept in the test's folder, never beside a fixture).
    std::string SchemaErrors(const std::string& path, const char* schema = "LandXML-1.0.xsd") const
    {
        const std::string report = PathIn("schema.lint");
        const std::string command = "xmllint --noout --schema '" + TestData(schema) + "' '" + path
            + "' > '" + report + "' 2>&1";
        const int status = std::system(command.c_str());
        return status == 0 ? std::string() : "xmllint exit " + std::to_string(status) + ":\n" + ReadBytes(report);
    }
};

} // namespace kw_land_xml_schema_test
using namespace kw_land_xml_schema_test;

TEST_F(LandXmlSchemaTest, SavedFilesValidate)
{
    ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is missing";
    // Metres, international feet and US survey feet.
    for (int distanceUnit : { 1, 2, 4 }) {
        ResetDocument();
        app.GetUnitsSettings()->SetDistanceUnits(distanceUnit, 0);
        CLandXmlReader reader;
        ASSERT_EQ(reader.ReadFile(CString(TestData("parcels.xml")), &theLandXmlDocument), 1);

        CCgPoints project(&theLandXmlDocument);
        project.SetName("Job & <1>");
        auto add = [&project](const char* id) {
            auto* point = new CCgPoint(&project);
            point->SetName(id);
            project.GetPointMap().SetAt(id, point);
            return point;
        };
        CCgPoint* full = add("100");
        full->SetNorthing(5000.125);
        full->SetEasting(1000.25);
        full->SetElevation(55.5);
        full->SetCode("CP \"a\"");
        full->SetDesc("No Desc");
        full->SetRole(7);
        full->SetPointGeometry(1);
        full->SetTimeStamp("2011-03-04T10:02:03");
        full->SetZoneNumber(17);
        CCgPoint* bare = add("101\xE9");
        bare->SetNote("a note & more");
        theLandXmlDocument.SetProjectPoints(&project);

        LandXmlSaveRequest request;
        request.fileName = CString(PathIn("saved.xml"));
        request.writeProjectPoints = 1;
        request.writeCgPoints = 1;
        request.writeParcels = 1;
        ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
        theLandXmlDocument.SetProjectPoints(nullptr);
        const std::string saved = ReadBytes(PathIn("saved.xml"));
        EXPECT_NE(saved.find("temperatureUnit=\""), std::string::npos) << distanceUnit;
        EXPECT_EQ(SchemaErrors(PathIn("saved.xml")), "") << "distance unit " << distanceUnit << "\n" << saved;
    }
}

TEST_F(LandXmlSchemaTest, AFilesTemperatureUnitIsKeptWhenSavedAgain)
{
    theLandXmlDocument.Unload();
    ASSERT_EQ(ReadText("<LandXML><Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" "
                       "volumeUnit=\"cubicMeter\" temperatureUnit=\"kelvin\" pressureUnit=\"milliBars\">"
                       "</Metric></Units></LandXML>"),
        1);
    theLandXmlDocument.MarkLoaded();
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("again.xml"));
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    EXPECT_NE(ReadBytes(PathIn("again.xml")).find("temperatureUnit=\"kelvin\""), std::string::npos);
}

TEST_F(LandXmlSchemaTest, AnotherProgramsValidFileStaysValidWhenReadAndSavedAgain)
{
    ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is missing";
    struct Case {
        const char* file;
        const char* schema;
        std::vector<std::string> kept; // the file's own units, written back
    };
    const Case cases[] = {
        { "outside_units_1_0.xml", "LandXML-1.0.xsd",
            { "areaUnit=\"squareMeter\"", "volumeUnit=\"liter\"", "temperatureUnit=\"kelvin\"",
                "pressureUnit=\"HPA\"", "diameterUnit=\"millimeter\"" } },
        { "outside_units_1_2.xml", "LandXML-1.2.xsd",
            { "areaUnit=\"acre\"", "linearUnit=\"USSurveyFoot\"", "volumeUnit=\"US_gallon\"",
                "temperatureUnit=\"kelvin\"", "pressureUnit=\"inchHG\"", "widthUnit=\"inch\"",
                "heightUnit=\"inch\"",
                // Angles are held, and so written, in decimal degrees: the
                // file says so rather than keep the grads it was read in.
                "angularUnit=\"decimal degrees\"", "directionUnit=\"decimal degrees\"" } },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SchemaErrors(TestData(c.file), c.schema), "") << c.file << " is no valid fixture";
        theLandXmlDocument.Unload();
        CLandXmlReader reader;
        ASSERT_EQ(reader.ReadFile(CString(TestData(c.file)), &theLandXmlDocument), 1) << c.file;
        theLandXmlDocument.MarkLoaded();
        LandXmlSaveRequest request;
        request.fileName = CString(PathIn("again.xml"));
        request.writeCgPoints = 1;
        ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1) << c.file;
        const std::string saved = ReadBytes(PathIn("again.xml"));
        for (const std::string& unit : c.kept)
            EXPECT_NE(saved.find(unit), std::string::npos) << c.file << ": " << unit << " lost\n" << saved;
        // The save declares the 1.0 namespace; the same content under the
        // 1.2 namespace is checked against the 1.2 schema.
        EXPECT_EQ(SchemaErrors(PathIn("again.xml")), "") << c.file << "\n" << saved;
        std::string as12 = saved;
        for (size_t at; (at = as12.find("LandXML-1.0")) != std::string::npos;)
            as12.replace(at, 11, "LandXML-1.2");
        WriteBytes(PathIn("again12.xml"), as12);
        EXPECT_EQ(SchemaErrors(PathIn("again12.xml"), "LandXML-1.2.xsd"), "") << c.file << "\n" << as12;
    }
}
