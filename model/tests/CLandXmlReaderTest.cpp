// Reading LandXML files: what is taken, what is passed over, encodings,
// bad input, and files the program itself saved.
#include "LandXmlTestSupport.h"

#include "model/CApplication.h"
#include "model/CLandXmlReader.h"
#include "model/CMetric.h"
#include "model/CUnits.h"

using namespace landxml_test;

namespace kw_c_land_xml_reader_test {

class CLandXmlReaderTest : public LandXmlTest {
protected:
    CCgPoints* Set(const char* name) { return theLandXmlDocument.GetCgPointsCollection()->Find(name); }
    // Gives null both when the set is missing and when the point is, so a test can ask for any
    // pair of names. A result that is dereferenced relies on the point having been read.
    CCgPoint* Point(const char* set, const char* name)
    {
        CCgPoints* points = Set(set);
        return points != nullptr ? points->GetPointMap().Find(name) : nullptr;
    }
};

} // namespace kw_c_land_xml_reader_test
using namespace kw_c_land_xml_reader_test;

TEST(CLandXmlReaderNames, TableLookupIgnoresCase)
{
    struct Case {
        const char* name;
        int id;
    };
    // 67 is the answer for whatever is not in the table. A name must match as a whole: "Cg" and
    // "CgPointsX" are not taken for CgPoints, and an empty or null name is simply unknown.
    const Case cases[] = { { "Alignments", 0 }, { "F", 3 }, { "f", 3 }, { "CgPoint", 6 }, { "cgpoints", 7 },
        { "IrregularLine", 20 }, { "ZONEHINGE", 27 }, { "Parcel", 48 }, { "LandXML", 49 }, { "Units", 51 },
        { "Application", 54 }, { "CoordgeomCollection", 66 }, { "Survey", 67 }, { "CgPointsX", 67 },
        { "Cg", 67 }, { "", 67 }, { nullptr, 67 } };
    // The null name needs a substitute text in the message, because a null character pointer must
    // not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(CLandXmlReader::LookupElementType(c.name), c.id) << (c.name ? c.name : "(null)");
    // The reverse look-up gives the table's own spelling, and null for the id that stands for an
    // unknown element.
    EXPECT_STREQ(CLandXmlReader::GetElementName(12), "Chain");
    EXPECT_EQ(CLandXmlReader::GetElementName(67), nullptr);
}

TEST_F(CLandXmlReaderTest, AnotherProgramsFileKeepsEverythingModelled)
{
    ASSERT_EQ(Read(TestData("other_program_1_0.xml")), 1) << errorText;
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->GetCount(), 2);

    CCgPoints* topo = Set("Topo");
    ASSERT_NE(topo, nullptr);
    EXPECT_EQ(topo->GetParent(), theLandXmlDocument.GetCgPointsCollection());
    EXPECT_EQ(topo->GetDesc(), "field points");
    EXPECT_EQ(topo->GetState(), 3);
    EXPECT_EQ(topo->GetZoneNumber(), 17);
    EXPECT_TRUE(topo->IsLoaded());
    EXPECT_EQ(topo->GetPointMap().GetCount(), 4); // the unnamed CgPoint is skipped ...
    EXPECT_EQ(topo->GetPointCount(), 5); // ... but counted

    CCgPoint* p100 = Point("Topo", "100");
    ASSERT_NE(p100, nullptr);
    EXPECT_EQ(p100->GetParent(), topo);
    // A CCgPoint has the id the name table gives for CgPoint, while a plain CLandXmlPoint keeps
    // 67.
    EXPECT_EQ(p100->GetTypeId(), 6);
    EXPECT_EQ(p100->GetCode(), "CP");
    EXPECT_EQ(p100->GetDesc(), "control pin");
    EXPECT_EQ(p100->GetRole(), 7);
    EXPECT_EQ(p100->GetPntSurv(), 2);
    // State is read for the set, which has 3 above, but is not taken for a point.
    EXPECT_FALSE(p100->HasState());
    EXPECT_EQ(p100->GetOID(), "a1");
    EXPECT_EQ(p100->GetSurveyOrder(), "2");
    EXPECT_EQ(p100->GetZoneNumber(), 17);
    EXPECT_EQ(p100->GetNorthing(), 5000.125);
    EXPECT_EQ(p100->GetEasting(), 1000.25);
    EXPECT_EQ(p100->GetElevation(), 55.5);
    EXPECT_TRUE(p100->IsLoaded());

    CCgPoint* p101 = Point("Topo", "101");
    ASSERT_NE(p101, nullptr);
    EXPECT_EQ(p101->GetDTMAttribute(), 3);
    EXPECT_EQ(p101->GetPointGeometry(), 1);
    EXPECT_EQ(p101->GetTimeStamp(), "2011-03-04T10:02:03");

    CCgPoint* p102 = Point("Topo", "102");
    ASSERT_NE(p102, nullptr);
    EXPECT_EQ(p102->GetPntRef(), "100");
    // The point has no coordinates of its own. The next values are those of point 100, fetched at
    // the time of the call, so HasEasting is false while GetEasting still gives a number.
    EXPECT_FALSE(p102->HasEasting());
    EXPECT_EQ(p102->GetEasting(), 1000.25); // through the reference
    EXPECT_EQ(p102->GetElevation(), 55.5);

    CCgPoint* p103 = Point("Topo", "103");
    ASSERT_NE(p103, nullptr);
    EXPECT_EQ(p103->GetNorthing(), 5020.5);
    EXPECT_FALSE(p103->HasElevation());

    // A CgPoints inside the skipped Survey is read as at the top level.
    CCgPoint* p200 = Point("Survey points", "200");
    // Passing over an element does not mean passing over its children: the reader goes on looking
    // for known elements inside it.
    ASSERT_NE(p200, nullptr);
    EXPECT_EQ(p200->GetDesc(), "oak");
    EXPECT_EQ(p200->GetElevation(), 56.0);
    // The observation's target point is no CgPoint.
    EXPECT_EQ(theLandXmlDocument.FindPoint("104"), nullptr);

    // The file's Application replaces this program's.
    CApplication* application = theLandXmlDocument.GetApplication();
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(application->GetName(), "Fieldmate Office");
    EXPECT_EQ(application->GetManufacturer(), "Example Mapping Ltd");
    EXPECT_EQ(application->GetVersion(), "7.1");
    EXPECT_EQ(application->GetManufacturerURL(), "http://example.com");
    EXPECT_EQ(application->GetTimeStamp(), "2011-03-04T16:20:00");
    EXPECT_FALSE(application->HasDesc());

    // The loaded document keeps its own units; elements of no built class
    // are passed over. The road set and the surface set are read (beside
    // the project's own "User Surfaces").
    EXPECT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 0);
    EXPECT_EQ(theLandXmlDocument.GetProjectCollection()->GetCount(), 0);
    EXPECT_EQ(theLandXmlDocument.GetAlignmentCollection()->GetCount(), 1);
    EXPECT_EQ(theLandXmlDocument.GetSurfaceCollection()->GetCount(), 2);
    // What is passed over is named, each kind once with its count.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("have no place in the project; they are passed over"), std::string::npos);
    // The leading line break ties each name to the start of a line, so a longer name that merely
    // ends in the same word cannot satisfy the search. The count in brackets closes the name,
    // which tells Monument from Monuments.
    for (const char* named : { "\nProject (1)", "\nMonuments (1)", "\nMonument (1)", "\nSurvey (1)" })
        EXPECT_NE(messages[0].find(named), std::string::npos) << named << "\n" << messages[0];

    // The parcel: its name, area and centre.
    CParcels* lots = theLandXmlDocument.GetParcelCollection()->Find("Lots");
    ASSERT_NE(lots, nullptr);
    CParcel* lot = lots->GetParcelMap().Find("Lot 1");
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->GetName(), "Lot 1");
    EXPECT_TRUE(lot->HasArea());
    ASSERT_NE(lot->GetCenter(), nullptr);
    EXPECT_EQ(lot->GetCenter()->GetNorthing(), 5005.0);
    EXPECT_EQ(lot->GetCenter()->GetEasting(), 1005.0);
    EXPECT_TRUE(lot->IsLoaded());
}

TEST_F(CLandXmlReaderTest, ElementsOutsideTheModelAreAbsentWhenSavedAgain)
{
    ASSERT_EQ(Read(TestData("other_program_1_0.xml")), 1);
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("again.xml"));
    // Asks for the sets that were read in, as opposed to the project's own points, which have a
    // switch of their own.
    request.writeCgPoints = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    std::string saved = ReadBytes(PathIn("again.xml"));
    // The names are searched for without a closing bracket, so tags with and without attributes
    // are both caught, and "<Monument" covers "<Monuments" too. The opening bracket keeps the set
    // name "Survey points", an attribute value, from matching "<Survey".
    for (const char* name : { "<Survey", "<Monument", "<CoordinateSystem", "<FieldNote", "<RawObservation",
             "<PointFile", "<InstrumentSetup", "<Author", "<SurfVolume" })
        EXPECT_EQ(saved.find(name), std::string::npos) << name;
    EXPECT_NE(saved.find("<CgPoints"), std::string::npos);
    EXPECT_NE(saved.find("<CgPoint name=\"200\" desc=\"oak\" code=\"TREE\""), std::string::npos);
    // The file's own Application is what a later save names.
    EXPECT_NE(saved.find("<Application name=\"Fieldmate Office\""), std::string::npos);
}

TEST_F(CLandXmlReaderTest, ReadingTheSameFileAgainAddsNothing)
{
    ASSERT_EQ(Read(TestData("other_program_1_0.xml")), 1);
    // The addresses from the first read are kept for comparison. The second read has to find the
    // set and the point by name and fill them in again; building new ones would leave other
    // pointers held on them dangling.
    CCgPoints* topo = Set("Topo");
    CCgPoint* p100 = Point("Topo", "100");
    ASSERT_EQ(Read(TestData("other_program_1_0.xml")), 1);
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->GetCount(), 2);
    EXPECT_EQ(Set("Topo"), topo);
    EXPECT_EQ(Point("Topo", "100"), p100);
    EXPECT_EQ(topo->GetPointMap().GetCount(), 4);
}

TEST_F(CLandXmlReaderTest, UnitsAreTakenOnlyWhileTheDocumentIsNotLoaded)
{
    // A loaded document keeps its own units and ignores the file's, as the first read test shows
    // with a count of 0. Unloading has to come before the read for the Units element to be taken.
    theLandXmlDocument.Unload();
    ASSERT_FALSE(theLandXmlDocument.IsLoaded());
    ASSERT_EQ(Read(TestData("other_program_1_0.xml")), 1);
    ASSERT_EQ(theLandXmlDocument.GetUnitsCollection()->GetCount(), 1);
    CUnits* units = theLandXmlDocument.GetUnitsCollection()->GetHead();
    EXPECT_EQ(units->GetLinearUnitName(), "m");
    // GetUnitSystem returns the general type, so the cast is what proves that a metric system was
    // built from the file.
    auto* metric = dynamic_cast<CMetric*>(units->GetUnitSystem());
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->GetAreaUnit(), 2);
    // Every unit the file gives is kept: cubicMeter, milliBars.
    EXPECT_EQ(metric->GetVolumeUnit(), 1);
    EXPECT_EQ(metric->GetPressureUnit(), 2);
    // Without an Application element of its own the document takes none.
    EXPECT_EQ(theLandXmlDocument.GetApplication(), nullptr);
}

TEST_F(CLandXmlReaderTest, Version12FileWithOddCaseAndBadValues)
{
    ASSERT_EQ(Read(TestData("landxml_1_2.xml")), 1) << errorText;
    // The file is in US survey feet, the test's project in metres: its
    // coordinates arrive converted, which the read says.
    const double usFoot = 1200.0 / 3937.0;
    // Two messages, and their order matters to the checks below: first the conversion of units,
    // then the list of what was passed over.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("from US survey feet to metres"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("\nFieldNote (1)"), std::string::npos) << messages[1];
    CCgPoints* set = Set("Imported");
    ASSERT_NE(set, nullptr);
    // All nine points are present although several have bad values. A bad value costs the point
    // that value only, not its place in the set.
    EXPECT_EQ(set->GetPointMap().GetCount(), 9);

    // The FieldNote inside the point does not cost its coordinates.
    CCgPoint* p1 = Point("Imported", "1");
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->GetCode(), "IP");
    EXPECT_EQ(p1->GetDesc(), "iron pipe");
    EXPECT_EQ(p1->GetRole(), 1);
    // 100 feet become about 30.48006 metres. The comparison allows for a few units in the last
    // place, since the product may be rounded differently from the reader's own conversion.
    EXPECT_DOUBLE_EQ(p1->GetNorthing(), 100.0 * usFoot);
    EXPECT_DOUBLE_EQ(p1->GetEasting(), 200.0 * usFoot);
    EXPECT_DOUBLE_EQ(p1->GetElevation(), 10.0 * usFoot);

    CCgPoint* p2 = Point("Imported", "2");
    // The values in the comments differ from the tables only by their capital letter. They are
    // dropped without failing the read, and the point's coordinates are still taken.
    EXPECT_FALSE(p2->HasRole()); // "Measured"
    EXPECT_FALSE(p2->HasDTMAttribute()); // "Ground"
    EXPECT_FALSE(p2->HasPointGeometry()); // "Point"
    EXPECT_DOUBLE_EQ(p2->GetEasting(), 210.0 * usFoot);
    EXPECT_FALSE(p2->HasElevation());

    EXPECT_DOUBLE_EQ(Point("Imported", "3")->GetNorthing(), 100.0 * usFoot);
    CCgPoint* p4 = Point("Imported", "4"); // refers to a point nobody has
    EXPECT_EQ(p4->GetNorthing(), -99999999.0);
    EXPECT_EQ(p4->GetReferencedPoint(), nullptr);
    // Points 5 and 6 are in the set without a position. Point 7 has a position and lacks only the
    // elevation, so a missing third number does not undo the first two.
    EXPECT_FALSE(Point("Imported", "5")->HasNorthing());
    EXPECT_FALSE(Point("Imported", "6")->HasNorthing());
    EXPECT_FALSE(Point("Imported", "7")->HasElevation());
    EXPECT_DOUBLE_EQ(Point("Imported", "7")->GetEasting(), 2.0 * usFoot);

    CCgPoint* p8 = Point("Imported", "8");
    EXPECT_FALSE(p8->HasZoneNumber());
    EXPECT_FALSE(p8->HasPntSurv());
    EXPECT_FALSE(p8->HasState());
    CCgPoint* p9 = Point("Imported", "9");
    EXPECT_FALSE(p9->HasZoneNumber());
    // The zone number and the time stamp of this point are rejected, yet pntSurv is still read:
    // each attribute is judged by itself.
    EXPECT_EQ(p9->GetPntSurv(), 3);
    EXPECT_FALSE(p9->HasTimeStamp());
}

TEST_F(CLandXmlReaderTest, EncodingsReachTheModelAsWindows1252)
{
    struct Case {
        const char* file;
        const char* desc;
    };
    // The literals are split because a hex escape takes in every hex digit that follows: "\x805"
    // would be one escape, not the byte 0x80 and a "5". 0x80 is the euro sign in Windows-1252. ISO
    // 8859-1 has no such character, so its row ends earlier.
    const Case cases[] = {
        { "windows1252.xml",
            "caf\xE9 45\xB0 \x80"
            "5" },
        { "utf16.xml",
            "caf\xE9 45\xB0 \x80"
            "5" },
        { "utf8_no_declaration.xml",
            "caf\xE9 45\xB0 \x80"
            "5" },
        { "iso88591.xml", "caf\xE9 45\xB0" },
    };
    for (const Case& c : cases) {
        // All the files use the same set name, so without a reset a point left by the file before
        // could satisfy the checks for this one.
        ResetDocument();
        ASSERT_EQ(Read(TestData(c.file)), 1) << c.file << ": " << errorText;
        CCgPoint* e1 = Point("Enc", "E1");
        ASSERT_NE(e1, nullptr) << c.file;
        EXPECT_EQ(e1->GetDesc(), c.desc) << c.file;
        EXPECT_EQ(e1->GetCode(), "\xC9P") << c.file;
        EXPECT_EQ(e1->GetElevation(), 3.0) << c.file;
        // The desc is split after \xDF and \xFC because the "e" and "c" that follow are hex digits
        // too. The "P" after \xC9 above is not, so that text needs no split.
        EXPECT_EQ(Point("Enc", "E2")->GetDesc(),
            "Stra\xDF"
            "e & Br\xFC"
            "cke")
            << c.file;
    }
}

TEST_F(CLandXmlReaderTest, BadInputFailsClearly)
{
    // An encoding no parser knows, and bytes that are not the declared UTF-8.
    for (const char* file : { "unknown_encoding.xml", "wrong_encoding.xml" }) {
        // The reset also keeps what one bad file may have left behind from reaching the next read.
        ResetDocument();
        EXPECT_EQ(Read(TestData(file)), 0) << file;
        EXPECT_NE(errorText.find(" at line "), std::string::npos) << errorText;
    }
    // This looks at the message of the last file in the list, so wrong_encoding.xml has to stay
    // last.
    EXPECT_NE(errorText.find("line 2"), std::string::npos) << errorText;
    EXPECT_TRUE(messages.empty()); // the callers report parser errors

    // Not well-formed: the points read before the error stay; the
    // collection's end never came, so it is not marked loaded.
    ResetDocument();
    EXPECT_EQ(Read(TestData("malformed.xml")), 0);
    EXPECT_NE(errorText.find("mismatched tag at line 6"), std::string::npos) << errorText;
    CCgPoints* broken = Set("Broken");
    ASSERT_NE(broken, nullptr);
    // The set exists as soon as its start tag is read, but the loaded mark waits for its end tag.
    // Code that finds a set after a failed read can tell by the mark that it may be incomplete.
    EXPECT_FALSE(broken->IsLoaded());
    EXPECT_EQ(Point("Broken", "2")->GetEasting(), 5.0);
    EXPECT_NE(Point("Broken", "3"), nullptr);
    EXPECT_EQ(Point("Broken", "4"), nullptr);

    // Truncated in the middle of a tag.
    ResetDocument();
    EXPECT_EQ(ReadText("<LandXML><CgPoints name=\"T\"><CgPoint name=\"1\">1 2</CgPoint><CgPoi"), 0);
    // Point 1 was closed before the text broke off, so it stays complete with both coordinates,
    // although the read as a whole returns 0.
    EXPECT_EQ(Point("T", "1")->GetEasting(), 2.0);

    // An empty file.
    EXPECT_EQ(ReadText(""), 0);
}

TEST_F(CLandXmlReaderTest, AMissingFileIsReported)
{
    std::string path = PathIn("nowhere.xml");
    EXPECT_EQ(Read(path), 0);
    ASSERT_EQ(messages.size(), 1u);
    // The test support records a message as its title, a bar and its text. The path appears in the
    // text exactly as it was given.
    EXPECT_EQ(messages[0], "Import LandXML|Could not find/open LandXML file " + path + ".");
    CLandXmlReader reader;
    // The file exists this time, so the 0 comes from the null second argument alone.
    EXPECT_EQ(reader.ReadFile(CString(TestData("landxml_1_2.xml")), nullptr), 0);
}

TEST_F(CLandXmlReaderTest, DeeplyNestedUnknownElementsArePassedOver)
{
    // With this many levels, a reader that called itself once for each open element could run out
    // of stack. The set sits at the innermost level, so the test also shows that the way down is
    // followed to its end.
    const int depth = 100000;
    std::string xml = "<LandXML>";
    for (int i = 0; i < depth; ++i)
        xml += "<Wrap>";
    xml += "<CgPoints name=\"Deep\"><CgPoint name=\"1\">1 2 3</CgPoint></CgPoints>";
    for (int i = 0; i < depth; ++i)
        xml += "</Wrap>";
    xml += "</LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    EXPECT_EQ(Point("Deep", "1")->GetElevation(), 3.0);
}

TEST_F(CLandXmlReaderTest, LongValuesArriveWhole)
{
    std::string desc(100000, 'd');
    desc += "&amp;end";
    // There are 40,000 spaces before each of the first two numbers. The content has to be
    // collected whole before it is split into numbers, or a number could be cut in two or lost.
    std::string padding(40000, ' ');
    ASSERT_EQ(ReadText("<LandXML><CgPoints name=\"L\"><CgPoint name=\"1\" desc=\"" + desc + "\">" + padding
                  + "5000.5" + padding + "1000.25 7</CgPoint></CgPoints></LandXML>"),
        1);
    CCgPoint* point = Point("L", "1");
    ASSERT_NE(point, nullptr);
    // 100,000 letters and the four characters of "&end" make 100,004. The entity takes eight
    // characters with its "end" in the file, but it counts as one in the model.
    EXPECT_EQ(point->GetDesc().GetLength(), 100004);
    EXPECT_EQ(point->GetDesc().Right(4), "&end");
    EXPECT_EQ(point->GetNorthing(), 5000.5);
    EXPECT_EQ(point->GetEasting(), 1000.25);
    EXPECT_EQ(point->GetElevation(), 7.0);
}

TEST_F(CLandXmlReaderTest, FileOfWholeChunksIsReadToItsEnd)
{
    // When the size is an exact multiple of the chunk, the last full chunk does not look like the
    // last one, because no short read follows it directly. The end must still be recognised and
    // the document closed properly.
    for (size_t chunks : { 1, 2, 5 }) {
        std::string head = "<LandXML><CgPoints name=\"C\"><CgPoint name=\"1\">1 2 3</CgPoint></CgPoints><!--";
        std::string tail = "--></LandXML>";
        // The comment in the middle is filled with as many letters as are needed for head, filling
        // and tail to come to exactly the wanted number of chunks. The check below guards that sum
        // if the texts are changed.
        std::string xml
            = head + std::string(chunks * CLandXmlReader::kChunkSize - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(xml.size() % CLandXmlReader::kChunkSize, 0u);
        ResetDocument();
        EXPECT_EQ(ReadText(xml), 1) << chunks << ": " << errorText;
        EXPECT_NE(Point("C", "1"), nullptr);
    }
}

TEST_F(CLandXmlReaderTest, DuplicateNamesKeepTheLaterPoint)
{
    ASSERT_EQ(ReadText("<LandXML><CgPoints name=\"D\"><CgPoint name=\"1\" desc=\"first\">1 2</CgPoint>"
                       "<CgPoint name=\"1\" desc=\"second\">3 4</CgPoint></CgPoints></LandXML>"),
        1);
    // The map keeps one entry per name, while the point count below goes up for each CgPoint
    // element read, so a replaced point is still counted. The two numbers must not be used for one
    // another.
    EXPECT_EQ(Set("D")->GetPointMap().GetCount(), 1);
    EXPECT_EQ(Point("D", "1")->GetDesc(), "second");
    EXPECT_EQ(Set("D")->GetPointCount(), 2);
}

TEST_F(CLandXmlReaderTest, ManyPointsKeepTheFileOrderAndTheLaterOfTwoNames)
{
    // More points than the reader files at a time: a name met again far
    // on replaces the earlier point in its place, and a file broken off
    // keeps every point read before the break, in the file's order.
    std::string xml = "<LandXML><CgPoints name=\"M\">";
    for (int i = 1; i <= 1000; ++i)
        xml += "<CgPoint name=\"" + std::to_string(i) + "\">" + std::to_string(i) + " 2</CgPoint>";
    // Point 7 comes again 993 points after its first appearance, then one new name follows, and
    // the text breaks off inside a tag. The last points are therefore not filed by the normal end
    // of the set.
    xml += "<CgPoint name=\"7\" desc=\"again\">70 2</CgPoint><CgPoint name=\"1001\">1 2</CgPoint><CgPoi";
    EXPECT_EQ(ReadText(xml), 0);
    CCgPoints* set = Set("M");
    ASSERT_NE(set, nullptr);
    // 1000 points and the new 1001; the second 7 replaces the first and adds nothing.
    ASSERT_EQ(set->GetPointMap().GetCount(), 1001);
    int expected = 1;
    // Walks the map in its own order and expects 1, 2, 3 up to 1001. Had the second 7 been removed
    // and added at the end, the seventh entry would be "8".
    for (const auto& entry : set->GetPointMap())
        EXPECT_EQ(std::string(entry.first), std::to_string(expected++));
    EXPECT_EQ(Point("M", "7")->GetNorthing(), 70.0);
    EXPECT_EQ(Point("M", "7")->GetDesc(), "again");
    EXPECT_EQ(Point("M", "999")->GetNorthing(), 999.0);
}

TEST_F(CLandXmlReaderTest, SkippedPointSetsAndOutsideCollections)
{
    // A CgPoint outside any CgPoints makes nothing; one inside an unnamed
    // set lands in the set named "CgPoints".
    ASSERT_EQ(ReadText("<LandXML><CgPoint name=\"0\">1 2</CgPoint><CgPoints><CgPoint name=\"1\">1 2</CgPoint>"
                       "</CgPoints></LandXML>"),
        1);
    EXPECT_EQ(theLandXmlDocument.FindPoint("0"), nullptr);
    EXPECT_NE(Point("CgPoints", "1"), nullptr);
}

TEST_F(CLandXmlReaderTest, SavedFileReadsBackIdentically)
{
    // Names, descriptions and notes with XML's special characters, the
    // degree sign and accented letters (Windows-1252 in the model).
    struct Case {
        const char* name;
        const char* desc; // null: none
        const char* note;
        const char* code;
        double north, east, elevation;
    };
    // The rows cover markup characters, Windows-1252 letters, a missing desc, an unset elevation
    // and the smallest step of eight decimals. The row "tab" needs its tab and line break written
    // as character references, because an XML parser turns raw ones in an attribute into spaces.
    const Case cases[] = {
        { "A&1", "fence & gate", "", "FN<C>", 5000.12345678, 1000.5, 12.25 },
        { "<2>", "\"quoted\" desc", "", "EP", -12.5, 0.00000001, -99999999.0 },
        { "3\xB0", nullptr, "note 45\xB0 & <b> \"q\"", "", 1, 2, 3 },
        { "\xC9t\xE9",
            "Stra\xDF"
            "e \xE0 \xF1",
            "", "\xC7", 12345.12345678, -98765.4321, 0 },
        { "tab", "a\tb\nc", "", "T", 1, 1, 1 },
    };
    CCgPoints project(&theLandXmlDocument);
    project.SetName("Job \xE9&<1>");
    for (const Case& c : cases) {
        auto* point = new CCgPoint(&project);
        point->SetName(c.name);
        // A null desc leaves the attribute untouched, so the note has a chance to take its place
        // in the saved file.
        if (c.desc != nullptr)
            point->SetDesc(c.desc);
        point->SetNote(c.note);
        point->SetCode(c.code);
        point->SetNorthing(c.north);
        point->SetEasting(c.east);
        point->SetElevation(c.elevation);
        project.GetPointMap().SetAt(c.name, point);
    }
    // The document is given the address of a local object. It is taken back right after saving,
    // before the object can go out of scope.
    theLandXmlDocument.SetProjectPoints(&project);
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("saved.xml"));
    request.writeProjectPoints = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    theLandXmlDocument.SetProjectPoints(nullptr);
    // Empties the document, so whatever is found from here on can only have come from the saved
    // file.
    ResetDocument();

    ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
    CCgPoints* set = Set("Job \xE9&<1>");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPointMap().GetCount(), 5);
    for (const Case& c : cases) {
        CCgPoint* point = set->GetPointMap().Find(c.name);
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->GetName(), c.name);
        // The note stands in for a missing desc.
        EXPECT_EQ(point->GetDesc(), c.desc != nullptr ? c.desc : c.note) << c.name;
        EXPECT_EQ(point->GetCode(), c.code) << c.name;
        // An empty code is the same as none, and it must come back that way and not as an empty
        // attribute.
        EXPECT_EQ(point->HasCode(), c.code[0] != '\0');
        // Exact equality works because no value has more than eight decimals, which is how many
        // are written. 5000.12345678 leaves as that very text and is read as the same double.
        EXPECT_EQ(point->GetNorthing(), c.north) << c.name;
        EXPECT_EQ(point->GetEasting(), c.east) << c.name;
        // In the row with -99999999 the elevation is unset: no third number is written, and
        // reading gives the mark again.
        EXPECT_EQ(point->GetElevation(), c.elevation) << c.name;
        // No row sets a DTMAttribute, yet each point comes back with 12, the value for "ground".
        EXPECT_EQ(point->GetDTMAttribute(), 12);
    }
    // The saved file names this program.
    EXPECT_EQ(theLandXmlDocument.GetApplication()->GetName(), "Kestrelwick");
}
