// A LandXML chain names exactly its figure's points. The file is read back
// by python3's XML parser and every chain's list resolved against the
// file's own CgPoint names; a chain whose blank-separated list cannot carry
// a point's name is left out of the file, and the export names it.
#include "records/tests/FigureToolsFixture.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/tests/CommandOutput.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kw_chain_point_names_test {

class ChainPointNames : public FigureToolsFixture {
protected:
    void SetUp() override
    {
        FigureToolsFixture::SetUp();
        theLandXmlDocument.GetFigureCollection()->SetFigureDatabase(figures.get());
        theLandXmlDocument.SetProjectPoints(points->GetCollection());
    }
    void TearDown() override
    {
        app->SetLxmlPrefixIds(0);
        theLandXmlDocument.GetFigureCollection()->SetFigureDatabase(nullptr);
        theLandXmlDocument.SetProjectPoints(nullptr);
        FigureToolsFixture::TearDown();
    }

    // The project's points and line work saved as LandXML, read back: one
    // line per chain, "name:" and its list with each name the file holds no
    // CgPoint of marked "?".
    std::string ExportAndReadChains(const char* name)
    {
        LandXmlSaveRequest request;
        request.fileName = PathOf(name).c_str();
        request.writeProjectPoints = 1;
        request.writeFigures = 1;
        EXPECT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
        const std::string script = PathOf("chains.py");
        std::ofstream(script) << "import sys, xml.etree.ElementTree as ET\n"
                                 "root = ET.parse(sys.argv[1]).getroot()\n"
                                 "local = lambda e: e.tag.split('}')[-1]\n"
                                 "names = {e.get('name') for e in root.iter() if local(e) == 'CgPoint'}\n"
                                 "for e in root.iter():\n"
                                 "    if local(e) == 'Chain':\n"
                                 "        refs = (e.text or '').split()\n"
                                 "        print(e.get('name') + ':' + ','.join(r if r in names else '?' + r "
                                 "for r in refs))\n"
                                 "    if local(e) == 'CgPoint' and e.get('name') == 'A-2':\n"
                                 "        print('A-2 values', len((e.text or '').split()))\n";
        return CommandOutput("/usr/bin/python3 '" + script + "' '" + PathOf(name) + "' 2>&1");
    }
};

TEST_F(ChainPointNames, AChainThatCannotNameItsPointsIsLeftOutAndNamed)
{
    struct Case {
        const char* name;
        bool prefix;
        const char* lastId;
        const char* lastCode;
        const char* refused;
    } const cases[] = {
        // An ID with a blank inside, taken with alphanumeric IDs on.
        { "blank in an ID", false, "Q 1", "CURB", "(point \"Q 1\")" },
        // IDs prefixed with their codes: the code brings the blank.
        { "blank in a prefixing code", true, "206", "BACK KERB", "(point \"BACK KERB206\")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (figures->GetFirstFigure() != nullptr)
            figures->DeleteFigure(figures->GetFirstFigure(), true);
        app->SetLxmlPrefixIds(c.prefix ? 1 : 0);
        boxes.clear();
        // The project's point 1 lies 150 m from the kerb.
        const cogo_point_rec one = Point("1", 500000, 5400000, 10.0, "CURB");
        std::vector<std::pair<cogo_point_rec, int>> kerb;
        for (int i = 201; i <= 205; ++i)
            kerb.push_back({ Point(std::to_string(i).c_str(), 500150 + i - 201, 5400000, 10.0, "CURB"),
                LineCommandStraight });
        kerb.push_back({ Point(c.lastId, 500156, 5400000, 10.0, c.lastCode), LineCommandStraight });
        const FigureRecord* kerbFigure = Build(kerb, curb);
        Build({ { one, LineCommandStraight }, { Point("201", 500150, 5400000, 10.0, "CURB"), LineCommandStraight } },
            fence);

        const std::string chains = ExportAndReadChains("chains.xml");
        const std::string prefix = c.prefix ? "CURB" : "";
        // Only the fence is in the file, naming its own two points.
        EXPECT_EQ(chains.find('?'), std::string::npos) << chains;
        EXPECT_EQ(std::count(chains.begin(), chains.end(), '\n'), 1) << chains;
        EXPECT_NE(chains.find(":" + prefix + "1," + prefix + "201\n"), std::string::npos) << chains;
        // The export says which chain is not in the file, and why.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("These lines are not in the file"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(std::string("\n  CURB") + std::to_string(kerbFigure->sequence) + " " + c.refused),
            std::string::npos)
            << boxes[0];
    }
}

TEST_F(ChainPointNames, ChainsOfOrdinaryIdsAreWrittenWithoutAMessage)
{
    Build({ { Point("1", 0, 0, 1.0), LineCommandStraight }, { Point("A-2", 10, 0), LineCommandStraight },
              { Point("3", 20, 0, 2.0), LineCommandStraight } },
        curb);
    const std::string chains = ExportAndReadChains("plain.xml");
    EXPECT_NE(chains.find(":1,A-2,3\n"), std::string::npos) << chains;
    // The point without an elevation is a northing and an easting: the
    // format's own "no elevation".
    EXPECT_NE(chains.find("A-2 values 2\n"), std::string::npos) << chains;
    std::ifstream in(PathOf("plain.xml"));
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.find("9999999"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

} // namespace kw_chain_point_names_test
using namespace kw_chain_point_names_test;
