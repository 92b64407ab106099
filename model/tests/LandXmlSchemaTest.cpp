// Saved LandXML files validate against the published schema of the
// namespace they declare (testdata/landxml/LandXML-1.0.xsd, checked with
// xmllint): the units the save adds for each distance unit, the project's
// points, the point sets and parcels read from a file.
#include "LandXmlTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "model/CLandXmlReader.h"

#include <cstdio>

using namespace landxml_test;

namespace {

class LandXmlSchemaTest : public LandXmlTest {
protected:
    int ReadText(const std::string& xml)
    {
        const std::string path = PathIn("in.xml");
        WriteBytes(path, xml);
        CLandXmlReader reader;
        return reader.ReadFile(CString(path), &theLandXmlDocument);
    }
    // xmllint's verdict: empty when the file is valid, else its report.
    static std::string SchemaErrors(const std::string& path)
    {
        const std::string report = path + ".lint";
        const std::string command = "xmllint --noout --schema '" + TestData("LandXML-1.0.xsd") + "' '" + path
            + "' > '" + report + "' 2>&1";
        const int status = std::system(command.c_str());
        return status == 0 ? std::string() : "xmllint exit " + std::to_string(status) + ":\n" + ReadBytes(report);
    }
};

} // namespace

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
