// LandXML files that are not what they claim or that try to cost the
// reader unbounded time or memory: a root that is not LandXML, values
// beyond the reader's limit, and point names that the program's
// Windows-1252 text cannot hold.
#include "LandXmlTestSupport.h"

#include "model/CLandXmlReader.h"

#include <fstream>

using namespace landxml_test;

namespace kw_land_xml_hostile_input_test {

class LandXmlHostileInputTest : public LandXmlTest {
protected:
    // A file of `head`, `count` copies of `fill` and `tail`, written in
    // pieces.
    int ReadLarge(const std::string& head, char fill, size_t count, const std::string& tail)
    {
        std::string path = PathIn("large.xml");
        {
            std::ofstream out(path, std::ios::binary);
            out << head;
            const std::string block(1 << 20, fill);
            for (size_t done = 0; done < count; done += block.size())
                out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), count - done)));
            out << tail;
        }
        return Read(path);
    }
    CCgPoint* Point(const char* set, const char* name)
    {
        CCgPoints* points = theLandXmlDocument.GetCgPointsCollection()->Find(set);
        return points != nullptr ? points->GetPointMap().Find(name) : nullptr;
    }
};

constexpr size_t kMegabyte = 1 << 20;

} // namespace kw_land_xml_hostile_input_test
using namespace kw_land_xml_hostile_input_test;

TEST_F(LandXmlHostileInputTest, AFileWhoseRootIsNotLandXmlSaysSo)
{
    ASSERT_EQ(ReadText("<?xml version=\"1.0\"?><kml><CgPoints name=\"K\"><CgPoint name=\"1\">1 2</CgPoint>"
                       "</CgPoints></kml>"),
        0);
    const std::string expected = PathIn("in.xml") + " is not a LandXML file: its root element is kml, not LandXML.";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Import LandXML|" + expected);
    EXPECT_EQ(errorText, expected);
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->GetCount(), 0);

    // The root's name is matched without regard to case, as every name is.
    messages.clear();
    EXPECT_EQ(ReadText("<landxml><CgPoints name=\"L\"><CgPoint name=\"1\">1 2</CgPoint></CgPoints></landxml>"), 1);
    EXPECT_NE(Point("L", "1"), nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LandXmlHostileInputTest, ATagBeyondTheLimitIsRefused)
{
    // One attribute of 32 MB: the read stops with a message once the tag
    // outgrows the limit; the point before it stays.
    ASSERT_EQ(ReadLarge("<LandXML><CgPoints name=\"H\"><CgPoint name=\"1\">1 2</CgPoint><CgPoint name=\"2\" desc=\"",
                  'x', 32 * kMegabyte, "\">3 4</CgPoint></CgPoints></LandXML>"),
        0);
    const std::string expected = PathIn("large.xml") + " was not read: the tag at line 1 is longer than 16 MB.";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Import LandXML|The LandXML file " + expected);
    EXPECT_EQ(errorText, "The LandXML file " + expected);
    EXPECT_NE(Point("H", "1"), nullptr);
    EXPECT_EQ(Point("H", "2"), nullptr);
}

TEST_F(LandXmlHostileInputTest, ATagWithinTheLimitArrivesWhole)
{
    ASSERT_EQ(ReadLarge("<LandXML>\n<CgPoints name=\"W\"><CgPoint name=\"1\" desc=\"", 'w', 12 * kMegabyte,
                  "\">3 4</CgPoint></CgPoints></LandXML>"),
        1)
        << errorText;
    CCgPoint* point = Point("W", "1");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(static_cast<size_t>(point->GetDesc().GetLength()), 12 * kMegabyte);
    EXPECT_EQ(point->GetEasting(), 4.0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LandXmlHostileInputTest, AKeptTextBeyondTheLimitIsRefused)
{
    // 32 MB of blanks in a point's coordinates: the point's text is what the
    // reader keeps, and it may not outgrow the limit.
    ASSERT_EQ(ReadLarge("<LandXML><CgPoints name=\"T\">\n<CgPoint name=\"1\">1 ", ' ', 32 * kMegabyte,
                  " 2</CgPoint></CgPoints></LandXML>"),
        0);
    const std::string expected = "The LandXML file " + PathIn("large.xml")
        + " was not read: the text of the CgPoint element at line 2 is longer than 16 MB.";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Import LandXML|" + expected);
    EXPECT_EQ(errorText, expected);

    // Text that no element keeps (here an unmodelled note) costs nothing
    // and is not limited.
    messages.clear();
    ResetDocument();
    ASSERT_EQ(ReadLarge("<LandXML><CgPoints name=\"N\"><CgPoint name=\"1\">5 6</CgPoint></CgPoints><Note>", 'n',
                  32 * kMegabyte, "</Note></LandXML>"),
        1)
        << errorText;
    EXPECT_EQ(Point("N", "1")->GetEasting(), 6.0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\nNote (1)"), std::string::npos) << messages[0];
}

TEST_F(LandXmlHostileInputTest, PointNamesWindows1252CannotHoldAreKeptApart)
{
    // Four names that would all become "A?" or "B?", and two that
    // Windows-1252 holds (an accented letter and the euro sign).
    ASSERT_EQ(ReadText("<LandXML><CgPoints name=\"G\">"
                       "<CgPoint name=\"A\xCE\xB1\">1 1</CgPoint><CgPoint name=\"A\xCE\xB2\">2 2</CgPoint>"
                       "<CgPoint name=\"B\xE4\xB8\x80\">3 3</CgPoint><CgPoint name=\"B\xF0\x9F\x98\x80\">4 4</CgPoint>"
                       "<CgPoint name=\"Caf\xC3\xA9\">5 5</CgPoint><CgPoint name=\"\xE2\x82\xAC" "1\">6 6</CgPoint>"
                       "</CgPoints></LandXML>"),
        1)
        << errorText;
    CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("G");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetPointMap().GetCount(), 6);
    struct Case {
        const char* name;
        double north;
    };
    const Case cases[] = { { "A&#x3B1;", 1 }, { "A&#x3B2;", 2 }, { "B&#x4E00;", 3 }, { "B&#x1F600;", 4 },
        { "Caf\xE9", 5 }, { "\x80" "1", 6 } };
    for (const Case& c : cases) {
        CCgPoint* point = set->GetPointMap().Find(c.name);
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->GetName(), c.name);
        EXPECT_EQ(point->GetNorthing(), c.north) << c.name;
    }
    // One message names each point that was kept under another name.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
        "Import LandXML|Windows-1252 cannot hold every character of these point names; each point is kept under "
        "the name shown, with the characters it lacks written as &#x...;:\nA&#x3B1;\nA&#x3B2;\nB&#x4E00;\n"
        "B&#x1F600;");
}

TEST_F(LandXmlHostileInputTest, ManyRenamedPointsAreCountedBeyondTheFirstFifty)
{
    std::string xml = "<LandXML><CgPoints name=\"M\">";
    for (int i = 0; i < 60; ++i)
        xml += "<CgPoint name=\"\xCE\xA9" + std::to_string(i) + "\">1 2</CgPoint>";
    xml += "</CgPoints></LandXML>";
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    EXPECT_EQ(theLandXmlDocument.GetCgPointsCollection()->Find("M")->GetPointMap().GetCount(), 60);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\n&#x3A9;49\n... and 10 more."), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find("&#x3A9;50"), std::string::npos);
}
