// The document root: its collections, lookups, units and saving.
#include "LandXmlTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "model/CImperial.h"
#include "model/CMetric.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"

#include <ctime>
#include <unistd.h>

using namespace landxml_test;

namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class CLandXmlDocumentTest : public LandXmlTest {
protected:
    void TearDown() override
    {
        SetClockOverride(0);
        SetFileFaultHook(nullptr);
        LandXmlTest::TearDown();
    }
    std::string RootOf() { return XmlOf(theLandXmlDocument); }
};

const char kStart[] = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""
                      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                      " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.0"
                      " http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd\"";

const char kApplication[]
    = "<Application name=\"Kestrelwick\" manufacturer=\"Bramblecote Software, Inc.\""
      " version=\"4.3.2.0\" manufacturerURL=\"http://www.bramblecote.com\"></Application>";

bool FailEverything(const std::string&)
{
    return true;
}

} // namespace

TEST_F(CLandXmlDocumentTest, AfterBuildDisplayTheDocumentIsLoadedWithOneApplication)
{
    EXPECT_EQ(theLandXmlDocument.GetTypeId(), 49);
    EXPECT_TRUE(theLandXmlDocument.IsLoaded());
    EXPECT_TRUE(theLandXmlDocument.IsDisplayBuilt());
    ASSERT_NE(theLandXmlDocument.GetApplication(), nullptr);
    EXPECT_EQ(theLandXmlDocument.GetApplicationCollection()->GetCount(), 1);
    EXPECT_EQ(theLandXmlDocument.GetFigureCollection()->GetTypeId(), 62);
    EXPECT_TRUE(theLandXmlDocument.GetCgPointsCollection()->IsLoaded());
    theLandXmlDocument.BuildDisplay(false);
    EXPECT_EQ(theLandXmlDocument.GetApplicationCollection()->GetCount(), 1);
}

TEST_F(CLandXmlDocumentTest, RootWriterUsesThe24HourClock)
{
    SetClockOverride(LocalTime(2010, 9, 9, 14, 5, 9));
    theLandXmlDocument.SetLandXMLId(42);
    theLandXmlDocument.SetCrc(-7);
    theLandXmlDocument.SetReadOnly(false);
    std::string xml = RootOf();
    EXPECT_EQ(xml,
        std::string(kStart)
            + " date=\"2010-09-09\" time=\"14:05:09\" version=\"1.0\" readOnly=\"false\""
              " LandXMLId=\"42\" crc=\"-7\">"
            + kApplication + "</LandXML>");
    theLandXmlDocument.ClearLandXMLId();
    theLandXmlDocument.ClearCrc();
    theLandXmlDocument.ClearReadOnly();
    theLandXmlDocument.SetLanguage("English");
    SetClockOverride(LocalTime(2010, 9, 9, 0, 0, 1));
    EXPECT_EQ(RootOf(),
        std::string(kStart)
            + " date=\"2010-09-09\" time=\"00:00:01\" version=\"1.0\""
              " language=\"English\">"
            + kApplication + "</LandXML>");
    theLandXmlDocument.ClearLanguage();
}

TEST_F(CLandXmlDocumentTest, EnsureUnitsFollowsTheProjectDistanceUnit)
{
    struct Case {
        int distanceUnit;
        const char* units;
    };
    const Case cases[] = {
        { 1,
            "<Units><Metric areaUnit=\"hectare\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
            "pressureUnit=\"mmHG\""
            " angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Metric></Units>" },
        { 2,
            "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\""
            " pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
            "</Imperial></Units>" },
        { 5,
            "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\""
            " pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
            "</Imperial></Units>" },
        { 23, "" }, // millimetres: no Units element
    };
    for (const Case& c : cases) {
        theLandXmlDocument.BuildDisplay(false);
        app.GetUnitsSettings()->SetDistanceUnits(c.distanceUnit, 0);
        theLandXmlDocument.EnsureUnits();
        theLandXmlDocument.EnsureUnits(); // a second call adds nothing
        EXPECT_EQ(XmlOf(*theLandXmlDocument.GetUnitsCollection()), c.units) << c.distanceUnit;
    }
}

TEST_F(CLandXmlDocumentTest, FindPointPrefersTheProjectPoints)
{
    CCgPoints project(&theLandXmlDocument);
    auto* inProject = new CCgPoint(&project);
    project.GetPointMap().SetAt("1", inProject);
    theLandXmlDocument.SetProjectPoints(&project);
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    auto* fromFile = new CCgPoints(sets);
    sets->SetAt("File", fromFile);
    auto* shadow = new CCgPoint(fromFile);
    auto* onlyInFile = new CCgPoint(fromFile);
    fromFile->GetPointMap().SetAt("1", shadow);
    fromFile->GetPointMap().SetAt("2", onlyInFile);

    EXPECT_EQ(theLandXmlDocument.FindPoint("1"), inProject);
    EXPECT_EQ(theLandXmlDocument.FindPoint("2"), onlyInFile);
    EXPECT_EQ(theLandXmlDocument.FindPoint("3"), nullptr);
    EXPECT_EQ(theLandXmlDocument.FindPoint(nullptr), nullptr);
    theLandXmlDocument.SetProjectPoints(nullptr);
    EXPECT_EQ(theLandXmlDocument.FindPoint("1"), shadow);
}

TEST_F(CLandXmlDocumentTest, SaveWritesTheSelectedPartsAndReplacesTheFile)
{
    SetClockOverride(LocalTime(2012, 1, 2, 3, 4, 5));
    app.GetUnitsSettings()->SetDistanceUnits(4, 0);
    CCgPoints project(&theLandXmlDocument);
    project.SetName("Job");
    auto* point = new CCgPoint(&project);
    point->SetName("1");
    point->SetNorthing(10);
    point->SetEasting(20);
    project.GetPointMap().SetAt("1", point);
    theLandXmlDocument.SetProjectPoints(&project);

    std::string path = PathIn("job.xml");
    WriteBytes(path, "old");
    LandXmlSaveRequest request;
    request.fileName = CString(path);
    request.writeProjectPoints = 1;
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    EXPECT_EQ(ReadBytes(path),
        std::string(kStart) + " date=\"2012-01-02\" time=\"03:04:05\" version=\"1.0\">"
            + "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\""
              " pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
              "</Imperial></Units>"
            + kApplication
            + "<CgPoints name=\"Job\"><CgPoint name=\"1\" DTMAttribute=\"ground\">10.00000000 20.00000000 "
              "</CgPoint>"
              "</CgPoints></LandXML>");
    // A second save adds no second Units element.
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    EXPECT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 1);
    EXPECT_TRUE(messages.empty());
    theLandXmlDocument.SetProjectPoints(nullptr);
}

TEST_F(CLandXmlDocumentTest, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    std::string path = PathIn("job.xml");
    WriteBytes(path, "old");
    SetFileFaultHook(FailEverything);
    LandXmlSaveRequest request;
    request.fileName = CString(path);
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 0);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(path), "old");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Save LandXML File|Could not write the LandXML file " + path + ".");

    // No permission to create a file in the folder.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    request.fileName = CString(PathIn("new.xml"));
    int result = theLandXmlDocument.SaveLandXmlFile(request);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_EQ(result, 0);
        EXPECT_EQ(messages.size(), 2u);
    }

    // Without a file name nothing is written.
    request.fileName.Empty();
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 0);
}

TEST_F(CLandXmlDocumentTest, ResetFreesWhatFilesBrought)
{
    // Run under AddressSanitizer: every element of a replaced collection is
    // freed once, and the application link does not dangle.
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    auto* points = new CCgPoints(sets);
    points->GetPointMap().SetAt("1", new CCgPoint(points));
    sets->SetAt("File", points);
    theLandXmlDocument.GetUnitsCollection()->AddTail(new CUnits());
    theLandXmlDocument.GetProjectCollection()->SetAt("P", new CProject());
    theLandXmlDocument.ClearLandXmlData();
    EXPECT_EQ(theLandXmlDocument.GetApplication(), nullptr);
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->GetCount(), 0);
    EXPECT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 0);
    EXPECT_TRUE(theLandXmlDocument.GetUnitsCollection()->IsLoaded());
    theLandXmlDocument.StampApplication(); // nothing to stamp: no effect
    theLandXmlDocument.Unload();
    EXPECT_FALSE(theLandXmlDocument.IsLoaded());
}
