// The document root: its collections, lookups, units and saving.
#include "LandXmlTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "mapview/CLayerManagerDlg.h"
#include "model/CApplication.h"
#include "model/CAutomapLibrary.h"
#include "model/CImperial.h"
#include "model/CMetric.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileIo.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/win/UiDriver.h"
#include "ui/FileBrowserDlg.h"
#include "ui/ToolButton.h"

#include <ctime>
#include <deque>
#include <unistd.h>

using namespace landxml_test;

namespace kw_c_land_xml_document_test {

// Turns a local date and time into the clock value for SetClockOverride. Going through local time
// keeps the expected texts the same in every time zone. Months and years are shifted to what
// std::tm counts from: 2010, 9 becomes 110, 8.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date; a
    // fixed 0 or 1 could move the result by an hour.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class CLandXmlDocumentTest : public LandXmlTest {
protected:
    // The clock override and the file fault hook are not part of the fixture and would carry over
    // into the next test. They are reset here so that this also happens when a failed assertion
    // ends a test early.
    void TearDown() override
    {
        SetClockOverride(0);
        SetFileFaultHook(nullptr);
        LandXmlTest::TearDown();
    }
    std::string RootOf() { return XmlOf(theLandXmlDocument); }
};

// The root element up to its fixed attributes, left open so that a test can append the ones that
// vary. The layer tests use it as the prefix a written file must begin with.
const char kStart[] = "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""
                      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                      " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.0"
                      " http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd\"";

// The application element the writer gives when it carries this program's name. Finding it in a
// file shows who wrote that file last.
const char kApplication[]
    = "<Application name=\"Kestrelwick\" manufacturer=\"Bramblecote Software, Inc.\""
      " version=\"4.3.2.0\" manufacturerURL=\"http://www.bramblecote.com\"></Application>";

// Fault hook that makes file operations fail whatever path they are given. The save then reports
// that no space is left on the device.
bool FailEverything(const std::string&)
{
    return true;
}

} // namespace kw_c_land_xml_document_test
using namespace kw_c_land_xml_document_test;

// Checks the state the fixture hands to each test: the document is loaded, its display is built
// and it holds one application element.
TEST_F(CLandXmlDocumentTest, AfterBuildDisplayTheDocumentIsLoadedWithOneApplication)
{
    EXPECT_EQ(theLandXmlDocument.GetTypeId(), 49);
    EXPECT_TRUE(theLandXmlDocument.IsLoaded());
    EXPECT_TRUE(theLandXmlDocument.IsDisplayBuilt());
    ASSERT_NE(theLandXmlDocument.GetApplication(), nullptr);
    EXPECT_EQ(theLandXmlDocument.GetApplicationCollection()->GetCount(), 1);
    EXPECT_EQ(theLandXmlDocument.GetFigureCollection()->GetTypeId(), 62);
    EXPECT_TRUE(theLandXmlDocument.GetCgPointsCollection()->IsLoaded());
    // Building again must not append another application element, so the count stays at 1.
    theLandXmlDocument.BuildDisplay(false);
    EXPECT_EQ(theLandXmlDocument.GetApplicationCollection()->GetCount(), 1);
}

TEST_F(CLandXmlDocumentTest, RootWriterUsesThe24HourClock)
{
    // An afternoon hour tells the two clocks apart: a 12-hour clock would write 02:05:09 here. The
    // single-digit month, day, minute and second also show that each is padded with a zero.
    SetClockOverride(LocalTime(2010, 9, 9, 14, 5, 9));
    theLandXmlDocument.SetLandXMLId(42);
    theLandXmlDocument.SetCrc(-7);
    theLandXmlDocument.SetReadOnly(false);
    std::string xml = RootOf();
    // The whole text is compared, so the order of the attributes is fixed by this test as well as
    // their values.
    EXPECT_EQ(xml,
        std::string(kStart)
            + " date=\"2010-09-09\" time=\"14:05:09\" version=\"1.0\" readOnly=\"false\""
              " LandXMLId=\"42\" crc=\"-7\">"
            + kApplication + "</LandXML>");
    // A cleared attribute is left out of the root element altogether; it is not written as empty
    // or zero.
    theLandXmlDocument.ClearLandXMLId();
    theLandXmlDocument.ClearCrc();
    theLandXmlDocument.ClearReadOnly();
    theLandXmlDocument.SetLanguage("English");
    // One second after midnight is the other end of the clock: the hour must be 00, where a
    // 12-hour clock would give 12.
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
    // A project distance unit and the complete Units text it must lead to. An empty text means
    // that no element is added.
    struct Case {
        int distanceUnit;
        const char* units;
    };
    // Unit 1 gives a Metric element, while 2 and 5 give Imperial elements that differ only in
    // linearUnit. Unit 23 has no counterpart here and gives nothing.
    const Case cases[] = {
        { 1,
            "<Units><Metric areaUnit=\"hectare\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
            "temperatureUnit=\"celsius\" pressureUnit=\"mmHG\""
            " angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\"></Metric></Units>" },
        { 2,
            "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\""
            " temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
            "</Imperial></Units>" },
        { 5,
            "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\""
            " temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
            "</Imperial></Units>" },
        { 23, "" }, // millimetres: no Units element
    };
    for (const Case& c : cases) {
        // Empties the units left by the previous case. EnsureUnits adds nothing when an element is
        // already there, so without this the later cases would see the first one's Metric element.
        theLandXmlDocument.BuildDisplay(false);
        app.GetUnitsSettings()->SetDistanceUnits(c.distanceUnit, 0);
        theLandXmlDocument.EnsureUnits();
        theLandXmlDocument.EnsureUnits(); // a second call adds nothing
        EXPECT_EQ(XmlOf(*theLandXmlDocument.GetUnitsCollection()), c.units) << c.distanceUnit;
    }
}

TEST_F(CLandXmlDocumentTest, FindPointPrefersTheProjectPoints)
{
    // The project's set is a local object the document only points to, while the set from the file
    // is put into the document's own collection.
    CCgPoints project(&theLandXmlDocument);
    auto* inProject = new CCgPoint(&project);
    project.GetPointMap().SetAt("1", inProject);
    theLandXmlDocument.SetProjectPoints(&project);
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    auto* fromFile = new CCgPoints(sets);
    sets->SetAt("File", fromFile);
    // Has the same name as the project's point, so the lookup of "1" has two candidates and shows
    // which set is searched first.
    auto* shadow = new CCgPoint(fromFile);
    auto* onlyInFile = new CCgPoint(fromFile);
    fromFile->GetPointMap().SetAt("1", shadow);
    fromFile->GetPointMap().SetAt("2", onlyInFile);

    EXPECT_EQ(theLandXmlDocument.FindPoint("1"), inProject);
    EXPECT_EQ(theLandXmlDocument.FindPoint("2"), onlyInFile);
    EXPECT_EQ(theLandXmlDocument.FindPoint("3"), nullptr);
    // A null name is a valid question with no answer, just like a name that neither set holds.
    EXPECT_EQ(theLandXmlDocument.FindPoint(nullptr), nullptr);
    // Without the project's set, "1" falls through to the point from the file. This also keeps the
    // document from pointing to the local set after the test ends.
    theLandXmlDocument.SetProjectPoints(nullptr);
    EXPECT_EQ(theLandXmlDocument.FindPoint("1"), shadow);
}

TEST_F(CLandXmlDocumentTest, SaveWritesTheSelectedPartsAndReplacesTheFile)
{
    SetClockOverride(LocalTime(2012, 1, 2, 3, 4, 5));
    // Unit 4 is written as USSurveyFoot, the same as unit 5 in the test above. The save adds the
    // Units element itself; the test does not call EnsureUnits.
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
    // Gives the save a file to replace: the compare with the whole content below fails if any of
    // the old bytes remain.
    WriteBytes(path, "old");
    LandXmlSaveRequest request;
    request.fileName = CString(path);
    // Only the project's points are asked for, so the expected text holds them, the units and the
    // application, and no other part.
    request.writeProjectPoints = 1;
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    // Northing comes before easting, each with eight decimals: 10 and 20 become "10.00000000
    // 20.00000000 ". The elevation was not set and is left out, and the surface attribute reads
    // "ground" although the test does not set it.
    EXPECT_EQ(ReadBytes(path),
        std::string(kStart) + " date=\"2012-01-02\" time=\"03:04:05\" version=\"1.0\">"
            + "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicYard\""
              " temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" directionUnit=\"decimal degrees\">"
              "</Imperial></Units>"
            + kApplication
            + "<CgPoints name=\"Job\"><CgPoint name=\"1\" DTMAttribute=\"ground\">10.00000000 20.00000000 "
              "</CgPoint>"
              "</CgPoints></LandXML>");
    // A second save adds no second Units element.
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    // Counts the elements in the document, because the first save left its Units element there and
    // the second has to find it.
    EXPECT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 1);
    EXPECT_TRUE(messages.empty());
    // The set is a local object, so the document has to let go of it before it is destroyed.
    theLandXmlDocument.SetProjectPoints(nullptr);
}

TEST_F(CLandXmlDocumentTest, AFailedSaveIsReportedAndLeavesTheOldFile)
{
    std::string path = PathIn("job.xml");
    WriteBytes(path, "old");
    // The first failure comes from the hook, the second from the folder's permissions, so a
    // simulated and a real error are both reported.
    SetFileFaultHook(FailEverything);
    LandXmlSaveRequest request;
    request.fileName = CString(path);
    EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 0);
    // Taken out before the second part so that only the missing write permission can make that
    // save fail.
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(path), "old");
    ASSERT_EQ(messages.size(), 1u);
    // The box is noted as caption and text joined by a bar. The text names the path and the cause
    // and tells the user that the old file still holds its content.
    EXPECT_EQ(messages[0],
        "Save LandXML File|The LandXML file " + path
            + " could not be written: No space left on device. The file holds what it held before the save.");

    // No permission to create a file in the folder.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // A name that does not exist yet, so the save has to create a file in a folder that allows
    // only reading and searching.
    request.fileName = CString(PathIn("new.xml"));
    int result = theLandXmlDocument.SaveLandXmlFile(request);
    // Write access comes back before the checks, so the folder can be cleaned up even when one of
    // them fails.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_EQ(result, 0);
        // The earlier message is still in the list, so the second failure brings the count to 2.
        EXPECT_EQ(messages.size(), 2u);
    }

}

TEST_F(CLandXmlDocumentTest, ResetFreesWhatFilesBrought)
{
    // Run under AddressSanitizer: every element of a replaced collection is
    // freed once, and the application link does not dangle.
    CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection();
    // The raw pointers are handed over as they are added: the points to the map of their set, the
    // set to the document's collection. The test frees none of them itself.
    auto* points = new CCgPoints(sets);
    points->GetPointMap().SetAt("1", new CCgPoint(points));
    sets->SetAt("File", points);
    theLandXmlDocument.GetUnitsCollection()->AddTail(new CUnits());
    theLandXmlDocument.GetProjectCollection()->SetAt("P", new CProject());
    theLandXmlDocument.ClearLandXmlData();
    // The application element goes with the rest, and the document's link to it must become null
    // instead of pointing to the freed object.
    EXPECT_EQ(theLandXmlDocument.GetApplication(), nullptr);
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->GetCount(), 0);
    EXPECT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 0);
    // Clearing empties the collections but leaves them loaded and usable. Unload, further down, is
    // the step that ends the loaded state.
    EXPECT_TRUE(theLandXmlDocument.GetUnitsCollection()->IsLoaded());
    theLandXmlDocument.StampApplication(); // nothing to stamp: no effect
    theLandXmlDocument.Unload();
    EXPECT_FALSE(theLandXmlDocument.IsLoaded());
}

TEST_F(CLandXmlDocumentTest, AProjectLoadEmptiesTheAutomapLibrary)
{
    // Run under AddressSanitizer: the entries are freed, not dropped.
    CAutomapLibrary* library = theLandXmlDocument.GetAutomapLibrary();
    ASSERT_NE(library, nullptr);
    library->AddEntry("TREE", new CAutomapEntry());
    library->AddEntry("FENCE", new CAutomapEntry());
    ASSERT_EQ(library->GetEntryCount(), 2);
    theLandXmlDocument.BuildDisplay(false);
    // The library object itself stays and only its entries go, so a pointer taken before the load
    // remains valid afterwards.
    EXPECT_EQ(theLandXmlDocument.GetAutomapLibrary(), library);
    EXPECT_EQ(library->GetEntryCount(), 0);
    // An emptied library still counts as loaded, so no entries and not loaded are two different
    // states.
    EXPECT_TRUE(library->IsLoaded());
}

namespace kw_c_land_xml_document_test {

// Saving the map's LandXML layer: message boxes answer from a queue and the
// file browser is driven inside its modal loop.
class LandXmlLayerSaveTest : public CLandXmlDocumentTest {
protected:
    // The base fixture comes first because its folder is used here. The project folder is set
    // because the file browser is expected to open there.
    void SetUp() override
    {
        CLandXmlDocumentTest::SetUp();
        UiUseHeadless(640, 480);
        app.SetProjectFolder(CString(folder + "/"));
        // The layer's file is kept by static functions of the layer manager, so it outlives a
        // test. It is cleared before and after each one; otherwise a save could find the file of
        // an earlier test.
        CLayerManagerDlg::Clear();
        // IDOK answers the boxes for which a test queues nothing, such as the one that announces
        // the file browser.
        boxes.Install(IDOK);
    }
    // Windows are destroyed and their last messages handled while the base fixture still stands;
    // the base is taken down last.
    void TearDown() override
    {
        boxes.Restore();
        CLayerManagerDlg::Clear();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        CLandXmlDocumentTest::TearDown();
    }

    // The next file browser: its caption and folder are noted, then it saves
    // under `name`, or is cancelled when `name` is null.
    void WhenBrowsing(const char* name)
    {
        // Must be called before the save: the save does not return until the browser closes, so
        // the action has to be waiting to run inside its modal loop. The name is captured as a
        // pointer and must still be valid then.
        UiQueueIdleAction([this, name] {
            auto* browser = dynamic_cast<CFileBrowserDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (browser == nullptr)
                return;
            // Copied into the fixture because the browser is gone by the time the test can look at
            // them.
            browserCaption = std::string(browser->CXGDialog::GetCaption());
            browserFolder = std::string(browser->GetFolder());
            if (name == nullptr) {
                browser->EndDialog(IDCANCEL);
            } else {
                // The name is typed and the button clicked as a user would do it. Pumping in
                // between lets the browser handle the new text before the click.
                browser->GetNameBox().SetWindowText(name);
                UiPumpUntilIdle();
                UiClickCenter(browser->GetButton1()->GetSafeHwnd());
            }
            UiPumpUntilIdle();
            // If the window is still there, an empty message wakes its modal loop, which otherwise
            // could wait for input before noticing that it was told to end.
            if (browser->GetSafeHwnd() != nullptr)
                ::PostMessage(browser->GetSafeHwnd(), WM_NULL, 0, 0);
        });
    }

    // Names the document's application element as a file read from another
    // program would.
    void WrittenBy(const char* program)
    {
        CApplication* application = theLandXmlDocument.GetApplication();
        ASSERT_NE(application, nullptr);
        // Cleared first so that a null program leaves the element with no name at all, which is a
        // different case from the empty name that "" sets.
        application->ClearName();
        if (program != nullptr)
            application->SetName(program);
    }

    // Saves the way the map does: with no file name in the request, the save uses the layer's file
    // and may ask the user first. Returns 1 when the file was written and 0 when the user
    // cancelled.
    static int SaveLayer()
    {
        LandXmlSaveRequest request; // no file name: the layer's file
        request.writeAlignments = 1;
        return theLandXmlDocument.SaveLandXmlFile(request);
    }

    // The boxes shown, as "caption|text".
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const ScriptedMessageBoxes::Box& box : boxes.shown)
            texts.push_back(std::string(box.caption) + "|" + std::string(box.text));
        return texts;
    }

    ScriptedMessageBoxes boxes;
    // A short name for the queue inside boxes, which therefore has to be declared first. Assigning
    // a list to it replaces whatever answers were still waiting.
    std::deque<int>& answers = boxes.answers;
    std::string browserCaption;
    std::string browserFolder;
};

const char kContinue[] = "Save LandXML File|All user created road alignment data is saved to a LandXML file. "
                         "The following dialog will prompt for a file name.";
// The question offers a new file, so Yes leads to the file browser and No writes over the layer's
// file.
const char kOtherProgram[]
    = "Save LandXML File|The active LandXML file was created with an application other than Kestrelwick and "
      "saving the modified road alignment data to the same file name may cause some data to be lost. It is "
      "recommended to save the modified data to a new LandXML file. Save the data to a new LandXML file?";

} // namespace kw_c_land_xml_document_test
using namespace kw_c_land_xml_document_test;

TEST_F(LandXmlLayerSaveTest, WithoutALayerFileTheUserIsAskedForOne)
{
    // Cancelled: nothing written, no layer.
    WhenBrowsing(nullptr);
    // Cancelling the browser makes the save return 0, the same result as a failed write, but
    // without an error box.
    EXPECT_EQ(SaveLayer(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string> { kContinue });
    EXPECT_EQ(browserCaption, "Save LandXML File");
    EXPECT_EQ(browserFolder, folder + "/");
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString());
    // The folder must be empty, so a cancelled save may not leave a temporary or half-written file
    // either.
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // Chosen: written there, and the file becomes the LandXML layer.
    boxes.shown.clear();
    WhenBrowsing("roads.xml");
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string> { kContinue });
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString(PathIn("roads.xml")));
    // Searching backwards from position 0 can only match at the start, so a result of 0 means that
    // the file begins with the root element.
    EXPECT_EQ(ReadBytes(PathIn("roads.xml")).rfind(kStart, 0), 0u);

    // Saved again without a question.
    boxes.shown.clear();
    // The file chosen before is now the layer's file, so neither the announcement nor the browser
    // is needed.
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LandXmlLayerSaveTest, AFileOfAnotherProgramIsReplacedOnlyAfterTheQuestion)
{
    const std::string layer = PathIn("theirs.xml");
    WriteBytes(layer, "theirs");
    CLayerManagerDlg::SetLandXmlFile(CString(layer));

    // No: the same file is written, under this program's name.
    WrittenBy("RoadCAD 9");
    // No turns down the new file, not the save: the result is 1 and the layer's own file is
    // written.
    answers = { IDNO };
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string> { kOtherProgram });
    // The application name was "RoadCAD 9" before the save, so finding this element shows that the
    // save put this program's name in its place.
    EXPECT_NE(ReadBytes(layer).find(kApplication), std::string::npos);

    // Yes, then cancelled: nothing is written and the layer stays.
    WriteBytes(layer, "theirs");
    // The save above left this program's name on the element, so it has to be made foreign again
    // for the question to come up.
    WrittenBy("RoadCAD 9");
    boxes.shown.clear();
    answers = { IDYES };
    WhenBrowsing(nullptr);
    EXPECT_EQ(SaveLayer(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string> { kOtherProgram });
    EXPECT_EQ(ReadBytes(layer), "theirs");
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString(layer));

    // Yes, then a new file: written there, and it becomes the layer; the
    // other program's file is left as it was.
    boxes.shown.clear();
    // The application is not renamed here: the cancelled save left "RoadCAD 9" in place, so the
    // question comes up again. Without it the save would have gone to the layer's file, which the
    // check of its content would show.
    answers = { IDYES };
    WhenBrowsing("ours.xml");
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_EQ(ReadBytes(layer), "theirs");
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString(PathIn("ours.xml")));
    EXPECT_EQ(ReadBytes(PathIn("ours.xml")).rfind(kStart, 0), 0u);
}

TEST_F(LandXmlLayerSaveTest, WhatASaveDoesNotWriteIsNamedBeforeTheLayerIsReplaced)
{
    const std::string layer = PathIn("roads.xml");
    WriteBytes(layer, "read");
    CLayerManagerDlg::SetLandXmlFile(CString(layer));
    // Uses this program's own name so that the question about another program stays out of the way
    // and only the one about lost data is asked.
    WrittenBy("Kestrelwick");
    theLandXmlDocument.NoteNotKept("plan features");
    theLandXmlDocument.NoteNotKept("roadways");
    theLandXmlDocument.NoteNotKept("plan features"); // named once
    // The parts are listed one to a line in the order they were first noted: three notes with one
    // repeated give two lines.
    const std::string question = "Save LandXML File|The active LandXML file holds data that saving does not "
                                 "write:\n  plan features\n  roadways\nSaving to the same file name would lose "
                                 "them. Save the data to a new LandXML file?";

    // Yes, then a new file: the file read is left as it was.
    answers = { IDYES };
    WhenBrowsing("new.xml");
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string> { question });
    EXPECT_EQ(ReadBytes(layer), "read");
    EXPECT_EQ(CLayerManagerDlg::GetLandXmlFile(), CString(PathIn("new.xml")));
    // The new file never held them: saved again without a question.
    boxes.shown.clear();
    // The save to the new file also forgets the noted parts; if they were kept, the question would
    // appear again here.
    EXPECT_EQ(SaveLayer(), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LandXmlLayerSaveTest, NoQuestionForThisProgramsOrAnUnnamedApplication)
{
    const std::string layer = PathIn("job.xml");
    CLayerManagerDlg::SetLandXmlFile(CString(layer));
    // The second name shows that a longer name starting with this program's is accepted too. The
    // cast is needed because a bare nullptr has a type of its own and the list must have a single
    // element type.
    for (const char* program : { "Kestrelwick", "Kestrelwick Office 2", "", static_cast<const char*>(nullptr) }) {
        SCOPED_TRACE(program != nullptr ? program : "(no name)");
        WrittenBy(program);
        boxes.shown.clear();
        // Removes the file of the previous round, so that its existence afterwards proves that
        // this round wrote it. In the first round there is nothing to remove, which is not an
        // error.
        std::filesystem::remove(layer);
        EXPECT_EQ(SaveLayer(), 1);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(std::filesystem::exists(layer));
    }
}
