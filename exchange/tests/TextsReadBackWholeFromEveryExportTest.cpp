// A point's ID, description and note go out in every export so that the
// format's own reader gets them back whole: a double quote, a comma, a
// semicolon, a backslash, blanks and a Windows-1252 letter outside ASCII,
// read back by python3 as each format is read: the field book split into
// words as a shell splits them (shlex), the coordinate file by the csv
// module, LandXML by the XML parser, the drawing by ezdxf.
#include "records/tests/FigureToolsFixture.h"

#include "exchange/AsciiCoordinateFile.h"
#include "exchange/CDxfFile.h"
#include "exchange/CExportCoordsDlg.h"
#include "exchange/CFieldBookExport.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/TextCodec.h"
#include "platform/base/tests/CommandOutput.h"
#include "surfaces/CDxfLayers.h"

#include <fstream>
#include <string>

namespace kw_texts_read_back_whole_test {

// Windows-1252 text (the project's) as python prints it.
std::string Utf8(const char* cp1252) { return Cp1252ToUtf8(cp1252); }

const char kId[] = "WALL 2";
const char kCode[] = "TOP WALL 18\" WI, X; \xB5m \\ B";
const char kNote[] = "sto\xDF \"A\"";

class TextsReadBackWholeTest : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        CCgPoints* collection = points->GetCollection();
        collection->SetMemoryStore(false);
        ASSERT_EQ(collection->OpenOrCreate(PathOf("JOB.dbf").c_str()), 1);
        auto made = std::make_unique<CCgPoint>(CString(kId));
        made->SetX(2000);
        made->SetY(5000);
        made->SetZ(100);
        made->SetCode(kCode);
        made->SetNote(kNote);
        ASSERT_EQ(collection->StorePoint(made.get()), 1);
        made.release(); // the collection's map owns it
        theLandXmlDocument.BuildDisplay(false);
        theLandXmlDocument.SetProjectPoints(collection);
    }
    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        FigureToolsFixture::TearDown();
    }

    // What python3 prints from the file: the ID, the description and the
    // note, one a line, as the format's reader gives them.
    std::string ReadBack(const std::string& path, const std::string& reader)
    {
        const std::string script = PathOf("read.py");
        std::ofstream(script) << "import sys\n" << reader;
        return CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1");
    }
};

} // namespace kw_texts_read_back_whole_test
using namespace kw_texts_read_back_whole_test;

TEST_F(TextsReadBackWholeTest, EachFormatsReaderGetsTheTextsBackWhole)
{
    const std::string all = Utf8(kId) + "\n" + Utf8(kCode) + "\n" + Utf8(kNote) + "\n";

    // The field book: the description and note are one text.
    const std::string book = PathOf("job.fbk");
    CFieldBookExport exporter;
    exporter.SetExportTime(1700000000);
    ASSERT_EQ(exporter.Export(CString(book.c_str()), "SITE 7"), 1);
    EXPECT_EQ(ReadBack(book,
                  "import shlex\n"
                  "for line in open(sys.argv[1], encoding='cp1252'):\n"
                  "    w = shlex.split(line)\n"
                  "    if w[0] == 'JOB': print(w[1])\n"
                  "    if w[:2] == ['NE', 'SS']: print(len(w)); print(w[2]); print(w[6])\n"),
        "SITE 7\n7\n" + Utf8(kId) + "\n" + Utf8(kCode) + " " + Utf8(kNote) + "\n");

    // The coordinate file, Extended layout.
    const std::string csv = PathOf("job.csv");
    CExportCoordsDlg coordinates;
    coordinates.SetOutputPath(CString(csv.c_str()));
    coordinates.SetLayout(AsciiCoordinateFormat::kExtended);
    coordinates.SetDelimiter(',');
    coordinates.SetPrecision(3);
    coordinates.SetPointList("All");
    ASSERT_GE(coordinates.WriteCoordinateFile(), 1);
    EXPECT_EQ(ReadBack(csv,
                  "import csv\n"
                  "for row in csv.reader(open(sys.argv[1], encoding='cp1252', newline='')):\n"
                  "    print(row[0]); print(row[4]); print(row[5])\n"),
        all);

    // LandXML: the code and the note (its desc).
    const std::string xml = PathOf("job.xml");
    LandXmlSaveRequest request;
    request.fileName = CString(xml.c_str());
    request.writeProjectPoints = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    EXPECT_EQ(ReadBack(xml,
                  "import xml.etree.ElementTree as ET\n"
                  "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
                  "    if e.tag.split('}')[-1] == 'CgPoint':\n"
                  "        print(e.get('name')); print(e.get('code')); print(e.get('desc'))\n"),
        all);

    // The drawing: the ID, description and note labels.
    if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ezdxf (python3-ezdxf) is not installed for /usr/bin/python3";
    DxfWriteOptions options;
    const std::string drawing = PathOf("job.dxf");
    options.path = drawing.c_str();
    options.textHeight = "0.2";
    options.exportPoints = 1;
    options.pointIds = options.descriptions = options.notes = 1;
    ASSERT_EQ(theLandXmlDocument.GetDxfLayers()->GetDxfFile().Write(options), 1);
    EXPECT_EQ(ReadBack(drawing,
                  "import ezdxf\n"
                  "doc = ezdxf.readfile(sys.argv[1])\n"
                  "for t in doc.modelspace().query('TEXT'): print(t.dxf.text)\n"),
        all);
}
