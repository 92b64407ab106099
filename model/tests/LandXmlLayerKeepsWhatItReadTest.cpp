// A save of the map's LandXML layer, as the road editor makes it when a
// road is confirmed, writes back what the file held that this program reads
// and writes (every surface with all its faces, every parcel with its area
// and other attributes) and names before anything is written what it
// cannot write. python3's XML parser counts both files; the saved file
// validates against the published schema. Names that differ only in
// characters Windows-1252 lacks stay apart and go back as they came.
#include "LandXmlTestSupport.h"

#include "mapview/CLayerManagerDlg.h"
#include "model/CLandXmlReader.h"
#include "platform/base/tests/CommandOutput.h"
#include "platform/base/tests/ScriptedMessageBoxes.h"
#include "platform/win/UiDriver.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CProfile.h"
#include "surfaces/CSurfaces.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_layer_keeps_what_it_read_test {

// A TIN of a 3 x 3 grid of 10 m cells: nine points, eight faces.
std::string Tin(const std::string& name, double base)
{
    std::ostringstream xml;
    xml << "<Surface name=\"" << name << "\"><Definition surfType=\"TIN\"><Pnts>";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            xml << "<P id=\"" << r * 3 + c + 1 << "\">" << 5000 + r * 10 << " " << 2000 + c * 10 << " "
                << base + 0.25 * c + 0.5 * r << "</P>";
    xml << "</Pnts><Faces>";
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const int a = r * 3 + c + 1;
            xml << "<F>" << a << " " << a + 1 << " " << a + 4 << "</F><F>" << a << " " << a + 4 << " " << a + 3
                << "</F>";
        }
    xml << "</Faces></Definition></Surface>";
    return xml.str();
}

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\" "
                     "date=\"2024-03-01\" time=\"09:30:00\">"
                     "<Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
                     "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\"/></Units>"
                     "<Application name=\"Civil Design 2020\" manufacturer=\"A design house\"/>";

const char kRoad[] = "<Alignments name=\"Roads\"><Alignment name=\"Main\" length=\"100\" staStart=\"0\"><CoordGeom>"
                     "<Line><Start>5000 2000</Start><End>5100 2000</End></Line></CoordGeom>";

// A subdivision as a design program writes it: lots with their areas and
// boundaries, existing and finished ground, the road through it.
std::string Subdivision()
{
    std::ostringstream xml;
    xml << kHead << kRoad << "</Alignment></Alignments><Parcels name=\"Stage 1\">";
    for (int lot = 1; lot <= 4; ++lot) {
        const double west = 2000 + 20 * (lot - 1);
        xml << "<Parcel name=\"Lot " << lot << "\" area=\"" << 400 + lot * 0.125 << "\" parcelType=\"lot\" oID=\"P"
            << lot << "\" distClosure=\"0.002\"><Center>5010 " << west + 10
            << "</Center><CoordGeom><Line><Start>5000 " << west << "</Start><End>5020 " << west
            << "</End></Line><Line><Start>5020 " << west << "</Start><End>5020 " << west + 20
            << "</End></Line></CoordGeom></Parcel>";
    }
    xml << "</Parcels><Surfaces>" << Tin("EG", 50) << Tin("FG", 51) << "</Surfaces></LandXML>";
    return xml.str();
}

// A corridor: the road with its design cross sections and the corridor's
// surfaces.
std::string Corridor()
{
    std::ostringstream xml;
    xml << kHead << kRoad << "<CrossSects>";
    for (int station = 0; station <= 100; station += 50)
        xml << "<CrossSect sta=\"" << station << "\"><DesignCrossSectSurf name=\"Top\" side=\"right\">"
            << "<CrossSectPnt>0 50</CrossSectPnt><CrossSectPnt>3.5 49.93</CrossSectPnt></DesignCrossSectSurf>"
            << "</CrossSect>";
    xml << "</CrossSects></Alignment></Alignments><Surfaces name=\"Corridor\">" << Tin("Corridor Top", 50)
        << Tin("Corridor Datum", 49.5) << "</Surfaces></LandXML>";
    return xml.str();
}

class LayerKeepsWhatItReadTest : public LandXmlTest {
protected:
    void SetUp() override
    {
        LandXmlTest::SetUp();
        UiUseHeadless(640, 480);
        app.SetProjectFolder(CString(folder + "/"));
        CLayerManagerDlg::Clear();
        boxes.Install(IDOK);
    }
    void TearDown() override
    {
        boxes.Restore();
        CLayerManagerDlg::Clear();
        UiDestroyAllWindows();
        UiPumpUntilIdle();
        LandXmlTest::TearDown();
    }

    // The file read as the project's LandXML layer.
    void ReadLayer(const std::string& name, const std::string& xml)
    {
        const std::string path = PathIn(name.c_str());
        WriteBytes(path, xml);
        ASSERT_EQ(Read(path), 1) << errorText;
        theLandXmlDocument.MarkLoaded();
        CLayerManagerDlg::SetLandXmlFile(CString(path));
    }

    // The save a confirmed road makes: the layer's file, with the road
    // editor's switches.
    static int ConfirmRoad()
    {
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        request.writeCgPoints = 1;
        request.writeGradeModels = 1;
        request.writeParcels = 1;
        return theLandXmlDocument.SaveLandXmlFile(request);
    }

    // What python3's XML parser finds: each surface with its points and
    // faces, each parcel with its area, each cross section's station.
    std::string Census(const std::string& path) const
    {
        const std::string script = PathIn("census.py");
        std::ofstream(script) << "import sys, xml.etree.ElementTree as ET\n"
                                 "root = ET.parse(sys.argv[1]).getroot()\n"
                                 "local = lambda e: e.tag.split('}')[-1]\n"
                                 "for e in root.iter():\n"
                                 "    if local(e) == 'Surface':\n"
                                 "        n = [local(x) for x in e.iter()]\n"
                                 "        print('Surface', e.get('name'), n.count('P'), n.count('F'))\n"
                                 "    elif local(e) == 'Parcel':\n"
                                 "        print('Parcel', e.get('name'), float(e.get('area')), e.get('oID'),\n"
                                 "              e.get('parcelType'), float(e.get('distClosure')))\n"
                                 "    elif local(e) == 'CrossSect':\n"
                                 "        print('CrossSect', float(e.get('sta')))\n";
        return CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "'");
    }

    // xmllint's verdict against the LandXML 1.2 schema: empty when valid.
    // A file that declares 1.0 is checked under the 1.2 namespace.
    std::string SchemaErrors(const std::string& path) const
    {
        std::string text = ReadBytes(path);
        for (size_t at; (at = text.find("LandXML-1.0")) != std::string::npos;)
            text.replace(at, 11, "LandXML-1.2");
        const std::string as12 = PathIn("as12.xml");
        WriteBytes(as12, text);
        const std::string report = PathIn("schema.lint");
        const std::string command = "xmllint --noout --schema '" + TestData("LandXML-1.2.xsd") + "' '" + as12
            + "' > '" + report + "' 2>&1";
        const int status = std::system(command.c_str());
        return status == 0 ? std::string() : "xmllint exit " + std::to_string(status) + ":\n" + ReadBytes(report);
    }

    ScriptedMessageBoxes boxes;
};

} // namespace kw_layer_keeps_what_it_read_test
using namespace kw_layer_keeps_what_it_read_test;

TEST_F(LayerKeepsWhatItReadTest, AConfirmedRoadWritesBackEverySurfaceFaceAndParcelArea)
{
    ASSERT_EQ(std::system("xmllint --version > /dev/null 2>&1"), 0) << "xmllint (libxml2-utils) is missing";
    const struct {
        const char* name;
        std::string xml;
    } files[] = { { "subdivision.xml", Subdivision() }, { "corridor.xml", Corridor() } };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        ResetDocument();
        ReadLayer(file.name, file.xml);
        const std::string path = PathIn(file.name);
        WriteBytes(PathIn("source.xml"), file.xml);
        const std::string before = Census(PathIn("source.xml"));
        ASSERT_NE(before.find("Surface"), std::string::npos) << before;
        ASSERT_EQ(SchemaErrors(PathIn("source.xml")), "") << "no valid fixture";

        // Another program's file: the question, answered No (the same file).
        boxes.shown.clear();
        boxes.answers = { IDNO };
        ASSERT_EQ(ConfirmRoad(), 1);
        EXPECT_EQ(Census(path), before) << ReadBytes(path);
        EXPECT_EQ(SchemaErrors(path), "") << ReadBytes(path);
    }
}

TEST_F(LayerKeepsWhatItReadTest, WhatASaveCannotWriteIsNamedBeforeAnythingIsWritten)
{
    // A pipe network and a parcel's attributes that the parcel has no place
    // for (or a value it cannot take); the surfaces and areas are written.
    std::string xml = Subdivision();
    xml.insert(xml.find("</LandXML>"), "<PipeNetworks><PipeNetwork name=\"Storm\"/></PipeNetworks>");
    xml.insert(xml.find("distClosure=\"0.002\""), "useOfParcel=\"residential\" buildingNo=\"7\" class=\"R1\" ");
    ReadLayer("subdivision.xml", xml);
    boxes.shown.clear();
    boxes.answers = { IDNO };
    ASSERT_EQ(ConfirmRoad(), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::string question(boxes.shown[0].text);
    EXPECT_EQ(question.rfind("The active LandXML file holds data that saving does not write:", 0), 0u) << question;
    for (const char* named :
        { "PipeNetworks elements", "Parcel attribute useOfParcel", "Parcel attribute buildingNo", "Parcel attribute class" })
        EXPECT_NE(question.find(named), std::string::npos) << named << "\n" << question;
    for (const char* kept : { "Surface", "area", "Parcel attribute oID", "parcelType", "distClosure" })
        EXPECT_EQ(question.find(kept), std::string::npos) << kept << "\n" << question;
    // Asked before the write: a Yes and a cancelled browser leave the file
    // as it was.
    ResetDocument();
    CLayerManagerDlg::Clear();
    ReadLayer("subdivision.xml", xml);
    boxes.shown.clear();
    boxes.answers = { IDYES };
    UiQueueIdleAction([] {
        if (CWnd* browser = CWnd::FromHandlePermanent(::GetActiveWindow()))
            if (auto* dialog = dynamic_cast<CDialog*>(browser))
                dialog->EndDialog(IDCANCEL);
    });
    ASSERT_EQ(ConfirmRoad(), 0);
    EXPECT_EQ(ReadBytes(PathIn("subdivision.xml")), xml);
}

TEST_F(LayerKeepsWhatItReadTest, NamesThatDifferOnlyWhereWindows1252CannotHoldThemStayApartAndGoBackWhole)
{
    // Two surfaces and two profiles per script; every name of a pair
    // differs from the other only in characters Windows-1252 lacks.
    const std::vector<std::pair<std::string, std::string>> pairs = {
        { "\xE2\x97\x8B\xE2\x97\x8B\xE5\x9C\xB0\xE5\xBD\xA2 1", "\xE2\x96\xB3\xE2\x96\xB3\xE5\x9C\xB0\xE5\xBD\xA2 1" },
        { "\xE5\x8E\x9F\xE5\x9C\xB0\xE9\x9D\xA2", "\xE8\xAE\xBE\xE8\xAE\xA1\xE9\x9D\xA2" },
        { "\xCE\x95\xCE\xB4\xCE\xB1\xCF\x86\xCE\xBF\xCF\x82", "\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF" },
        { "\xD0\x97\xD0\xB5\xD0\xBC\xD0\xBB\xD1\x8F", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82" },
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        ResetDocument();
        std::ostringstream xml;
        xml << kHead << kRoad << "<Profile name=\"" << first << "\"><ProfAlign name=\"a\"><PVI>0 50</PVI>"
            << "<PVI>100 51</PVI></ProfAlign></Profile><Profile name=\"" << second
            << "\"><ProfAlign name=\"a\"><PVI>0 52</PVI><PVI>100 53</PVI></ProfAlign></Profile>"
            << "</Alignment></Alignments><Surfaces name=\"Design\">" << Tin(first, 50) << Tin(second, 51)
            << "</Surfaces></LandXML>";
        ReadLayer("names.xml", xml.str());
        auto* set = dynamic_cast<CSurfaces*>(theLandXmlDocument.GetSurfaceCollection()->Find("Design"));
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetSurfaceMap().GetCount(), 2);
        CAlignment* road = theLandXmlDocument.FindAlignment("Main");
        ASSERT_NE(road, nullptr);
        EXPECT_EQ(road->GetProfiles().GetCount(), 2);

        // Saved, both go back under the names the file gave them.
        boxes.answers = { IDNO };
        ASSERT_EQ(ConfirmRoad(), 1);
        const std::string script = PathIn("names.py");
        std::ofstream(script) << "import sys, xml.etree.ElementTree as ET\n"
                                 "root = ET.parse(sys.argv[1]).getroot()\n"
                                 "for e in root.iter():\n"
                                 "    if e.tag.split('}')[-1] in ('Surface', 'Profile'):\n"
                                 "        print(e.tag.split('}')[-1], e.get('name'))\n";
        const std::string names = CommandOutput("/usr/bin/python3 '" + script + "' '" + PathIn("names.xml") + "'");
        for (const std::string& name : { first, second }) {
            EXPECT_NE(names.find("Surface " + name + "\n"), std::string::npos) << names;
            EXPECT_NE(names.find("Profile " + name + "\n"), std::string::npos) << names;
        }
    }
}
