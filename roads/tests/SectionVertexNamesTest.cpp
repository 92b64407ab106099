// A design export's section vertex names with the characters design
// programs put in them (a non-ASCII letter, markup characters, quotes, an
// empty value): kept through a save, a re-read and a second save, written
// as well-formed UTF-8 and the same each time.
#include "roads/tests/RoadTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/CProject.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCrossSects.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace kw_roads_section_vertex_names_test {

std::string Swapped(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The design surfaces of a saved file, as written.
std::vector<std::string> Surfaces(const std::string& xml)
{
    std::vector<std::string> out;
    const std::regex surface("<DesignCrossSectSurf[\\s\\S]*?</DesignCrossSectSurf>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), surface); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

class RoadsSectionVertexNames : public road_test::RoadTest {
protected:
    void NameTheProject()
    {
        theLandXmlDocument.GetProjectCollection()->SetAt("Ramp A Design", [] {
            auto* project = new CProject();
            project->SetName("Ramp A Design");
            return project;
        }());
    }
};

} // namespace kw_roads_section_vertex_names_test
using namespace kw_roads_section_vertex_names_test;

TEST_F(RoadsSectionVertexNames, VertexNamesWithAnyCharacterSurviveTwoSaves)
{
    std::string xml = ReadBytes(std::string(KW_TESTDATA) + "/landxml/roads/design_export_us_feet.xml");
    // "Bordüre <3> "A" 'B'" in UTF-8, "Ø Rand" and an empty value.
    xml = Swapped(xml, "value=\"Lip &amp; Gutter\"",
        "value=\"Bord\xC3\xBCre &lt;3&gt; &quot;A&quot; &apos;B&apos;\"");
    xml = Swapped(xml, "value=\"EOP Left\"/>", "value=\"\xC3\x98 Rand\"/>\n              <Property label=\"2\" value=\"\"/>");
    NameTheProject();
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());

    LandXmlSaveRequest request;
    request.writeAlignments = 1;
    const std::string first = SaveWithoutTime("first.xml", request);
    EXPECT_EQ(road_test::Lint(PathIn("first.xml"), false), "");
    const std::vector<std::string> written = Surfaces(first);
    ASSERT_EQ(written.size(), 2u) << first;
    const std::string both = written[0] + written[1];
    // The UTF-8 letters once, never a Latin-1 byte or a second encoding.
    EXPECT_NE(both.find("Bord\xC3\xBCre"), std::string::npos) << both;
    EXPECT_NE(both.find("\xC3\x98 Rand"), std::string::npos) << both;
    EXPECT_EQ(both.find("\xC3\x83"), std::string::npos) << both;
    EXPECT_EQ(both.find('\xFC'), std::string::npos) << both;
    EXPECT_NE(both.find("&lt;3"), std::string::npos) << both;
    EXPECT_NE(both.find("label=\"2\""), std::string::npos) << both;

    ResetDocument();
    NameTheProject();
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    EXPECT_TRUE(theLandXmlDocument.GetNotKept().empty());
    const std::string second = SaveWithoutTime("second.xml", request);
    EXPECT_EQ(Surfaces(second), written);
}
