// An older raw file writes the no-value mark into the heights, offsets and
// deltas it has no value for. Rebuilt through the program's reader, its
// points go out to a coordinate file, a field book, LandXML and a cut sheet;
// python3 reads each output on its own and finds no number worked from the
// mark (the mark itself, or the mark plus a height, in feet or in metres).
#include "records/tests/RawFileFixture.h"

#include "exchange/AsciiCoordinateFile.h"
#include "exchange/CExportCoordsDlg.h"
#include "exchange/CFieldBookExport.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/tests/CommandOutput.h"

#include <fstream>
#include <string>

namespace kw_missing_heights_in_outputs_test {

class MissingHeightsInOutputs : public RawFileFixture {
protected:
    void SetUp() override
    {
        RawFileFixture::SetUp();
        app->SetAlphanumericIds(1);
        theLandXmlDocument.SetProjectPoints(database->GetCollection());
    }
    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        RawFileFixture::TearDown();
    }

    // Every line of the file with a number 10^7 or more in size, as python3
    // finds them; "ok" when there is none. With `markAllowed` the mark
    // itself, exactly, is a format's own way of writing no value.
    std::string LargeNumbers(const CString& path, bool markAllowed)
    {
        const std::string script = PathOf("large.py").c_str();
        std::ofstream(script) << "import re, sys\n"
                                 "allowed = sys.argv[2] == '1'\n"
                                 "bad = []\n"
                                 "for n, line in enumerate(open(sys.argv[1], encoding='latin-1'), 1):\n"
                                 "    for m in re.finditer(r'-?\\d+(?:\\.\\d+)?', line):\n"
                                 "        v = float(m.group())\n"
                                 "        if abs(v) >= 1e7 and not (allowed and v == -99999999.0):\n"
                                 "            bad.append('%d: %s' % (n, line.strip()))\n"
                                 "print('\\n'.join(bad) if bad else 'ok')\n";
        return CommandOutput("/usr/bin/python3 '" + script + "' '" + std::string(path.c_str()) + "' "
            + (markAllowed ? "1" : "0") + " 2>&1");
    }

    // The elevations LandXML gives each CgPoint, read by python3's XML
    // parser: "id:north east [elevation]" a line.
    std::string LandXmlPoints(const CString& path)
    {
        const std::string script = PathOf("points.py").c_str();
        std::ofstream(script) << "import sys, xml.etree.ElementTree as ET\n"
                                 "root = ET.parse(sys.argv[1]).getroot()\n"
                                 "for e in root.iter():\n"
                                 "    if e.tag.split('}')[-1] == 'CgPoint':\n"
                                 "        print(e.get('name') + ':' + ' '.join((e.text or '').split()))\n";
        return CommandOutput("/usr/bin/python3 '" + script + "' '" + std::string(path.c_str()) + "' 2>&1");
    }
};

TEST_F(MissingHeightsInOutputs, NoOutputOfAnOlderRawFileCarriesTheMark)
{
    for (const char* unit : { "metres", "feet" }) {
        SCOPED_TRACE(unit);
        // Written as older versions wrote a station without an elevation, a
        // missing instrument height, a stored point and a GNSS point without
        // a height, and stakes whose design had none.
        const std::string older = std::string("MO,AD0,UN") + (unit[0] == 'f' ? "0" : "1")
            + ",SF1.000000,EC0,EO0.0,AU0\r\n"
              "OC,OP1,N 5000.0000,E 1000.0000,EL-99999999.0000,--STN\r\n"
              "LS,HI-99999999.000,HR2.000\r\n"
              "BK,OP1,BP2,BS0.00000,BC0.00000\r\n"
              "SS,OP1,FP10,AR90.00000,ZE85.00000,SD10.0000,--SHOT\r\n"
              "SP,PN11,N 5010.0000,E 1010.0000,EL-99999999.0000,--NOZ\r\n"
              "SP,PN12,N 5020.0000,E 1020.0000,EL100.2500,--WITHZ\r\n"
              "GS,PN13,N 5030.0000,E 1030.0000,EL-99999999.0000,--GPS\r\n"
              "CF,EL-2.5000,GD-99999999.0000\r\n"
              "DE,PN11,N 5010.000,E 1010.000,EL-99999999.000,--NOZ\r\n"
              "SD,ND-0.012,ED0.012,LD-99999996.500\r\n"
              "SK,OP1,FP14,AR30.00000,ZE90.00000,SD5.0000,HR-99999999.000,--STAKE\r\n";
        const CString rawPath = UseRawFile("older.raw");
        WriteBytes(rawPath, older);
        raw->SetEncrypted(0);
        ASSERT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeRecompute));
        ASSERT_NE(database->FindPoint("10"), nullptr);

        const CString csv = PathOf("points.csv");
        CExportCoordsDlg coordinates;
        coordinates.SetOutputPath(csv);
        coordinates.SetLayout(AsciiCoordinateFormat::kStandard);
        coordinates.SetDelimiter(',');
        coordinates.SetPrecision(4);
        coordinates.SetPointList("All");
        EXPECT_GE(coordinates.WriteCoordinateFile(), 4);

        const CString fieldBook = PathOf("points.fbk");
        CFieldBookExport book;
        book.SetExportTime(1700000000);
        EXPECT_EQ(book.Export(fieldBook, "OLDER"), 1);

        const CString landXml = PathOf("points.xml");
        LandXmlSaveRequest request;
        request.fileName = landXml;
        request.writeProjectPoints = 1;
        EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);

        const CString cutSheet = PathOf("cutsheet.csv");
        EXPECT_EQ(raw->Process(CRawFile::kModeCutSheet, cutSheet, 3), 1);

        // The coordinate file writes a missing value as the mark, which its
        // reader takes back as no value; the others leave it out.
        EXPECT_EQ(LargeNumbers(csv, true), "ok\n") << Content(csv);
        for (const CString& output : { fieldBook, landXml, cutSheet })
            EXPECT_EQ(LargeNumbers(output, false), "ok\n") << output.c_str() << "\n" << Content(output);

        // The point with a height keeps it; those without have none at all.
        const std::string points = LandXmlPoints(landXml);
        EXPECT_NE(points.find("12:5020.00000000 1020.00000000 100.25000000"), std::string::npos) << points;
        EXPECT_NE(points.find("11:5010.00000000 1010.00000000\n"), std::string::npos) << points;
        EXPECT_NE(points.find("13:5030.00000000 1030.00000000\n"), std::string::npos) << points;
        const std::string csvText = Content(csv);
        EXPECT_NE(csvText.find("12,5020.0000,1020.0000,100.2500"), std::string::npos) << csvText;
        EXPECT_NE(csvText.find("10,5000.0000,1009.9619,-99999999.0000,SHOT"), std::string::npos) << csvText;
        raw->Close();
    }
}

} // namespace kw_missing_heights_in_outputs_test
using namespace kw_missing_heights_in_outputs_test;
