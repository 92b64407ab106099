// What the load of a road file says of its alignments: two of one name (or
// of names Windows-1252 makes alike) stay two roads, the first with its own
// stations; a line, spiral or profile that disagrees with itself is named
// with the size of the disagreement; a file that agrees with itself is
// loaded without a word. Files in metres and in US survey feet.
#include "roads/tests/IntegratedRoad.h"
#include "roads/tests/RoadTestSupport.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"

#include <gtest/gtest.h>

#include <regex>

using integrated_road::Piece;
using integrated_road::Road;

namespace {

// A line, a spiral easing into a curve of radius 300, the curve, a spiral
// out and a line (units of the file).
const Road kDesignRoad(10000.0, 20000.0, 62.0,
    {
        { "Line", 300.0, 0.0, 0.0 },
        { "Spiral", 80.0, 0.0, 1.0 / 300.0 },
        { "Curve", 150.0, 1.0 / 300.0, 1.0 / 300.0 },
        { "Spiral", 80.0, 1.0 / 300.0, 0.0 },
        { "Line", 200.0, 0.0, 0.0 },
    });

// The second road of the file: a line of 100 units from station 0.
const Road kSecondRoad(10500.0, 19000.0, 10.0, { { "Line", 100.0, 0.0, 0.0 } });

std::string WithSecondAlignment(const std::string& xml, const char* name)
{
    const std::string second = kSecondRoad.AlignmentXml(name, 0.0);
    return std::regex_replace(xml, std::regex("</Alignments>"), second + "</Alignments>");
}

struct Units {
    const char* name;
    bool usFeet;
};
const Units kUnits[] = { { "metres", false }, { "US survey feet", true } };

} // namespace

class RoadLoadChecksTest : public road_test::RoadTest {
protected:
    CAlignments* Set(const char* name)
    {
        return dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find(name));
    }
    // What the first road answers: start station, length, and points at a
    // few stations along it.
    std::vector<double> Stations(CAlignment* road)
    {
        std::vector<double> values = { road->GetStaStart(), road->GetLength() };
        for (double d : { 0.0, 150.0, 340.0, 500.0, 800.0 }) {
            cogo_point_rec p = CogoPointAt(0.0, 0.0);
            EXPECT_EQ(road->PointAtStation(&p, road->GetStaStart() + d * unitScale, 5.0, 1), 1);
            values.push_back(p.east);
            values.push_back(p.north);
        }
        return values;
    }
    std::string Said(const char* fragment) const
    {
        for (const std::string& m : messages)
            if (m.find(fragment) != std::string::npos)
                return m;
        return std::string();
    }
    double unitScale = 1.0;
};

// Two alignments of one name: the first keeps the stations it has alone,
// the second is a road of its own under a distinct name the load says.
TEST_F(RoadLoadChecksTest, TwoAlignmentsOfOneNameStayTwoRoads)
{
    for (const Units& units : kUnits) {
        SCOPED_TRACE(units.name);
        const std::string alone = kDesignRoad.Xml("Rail", "Axis", 1234.56, units.usFeet);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(alone), 1) << errorText;
        CAlignment* first = Set("Rail")->Find("Axis");
        ASSERT_NE(first, nullptr);
        unitScale = first->GetLength() / kDesignRoad.Length();
        const std::vector<double> expected = Stations(first);

        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(WithSecondAlignment(alone, "Axis")), 1) << errorText;
        CAlignments* set = Set("Rail");
        ASSERT_EQ(set->GetAlignmentMap().size(), 2u);
        first = set->Find("Axis");
        ASSERT_NE(first, nullptr);
        const std::vector<double> got = Stations(first);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << i;
        CAlignment* second = set->Find("Axis (2)");
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetName(), "Axis (2)");
        EXPECT_NEAR(second->GetStaStart(), 0.0, 1e-9);
        EXPECT_NEAR(second->GetLength(), 100.0 * unitScale, 1e-6);
        EXPECT_EQ(second->GetCoordGeom()->GetGeometry().GetCount(), 1);
        EXPECT_NE(Said("a second alignment \"Axis\" is kept as \"Axis (2)\""), "")
            << (messages.empty() ? "" : messages.back());
    }
}

// Two names Windows-1252 cannot hold, which would both become "??": two
// roads, each under a name that keeps it apart, said at the load.
TEST_F(RoadLoadChecksTest, NamesWindows1252CannotHoldStayApart)
{
    const std::string xml
        = WithSecondAlignment(kDesignRoad.Xml("Rail", "\xE6\x9D\xB1\xE4\xBA\xAC", 0.0), "\xE5\xA4\xA7\xE9\x98\xAA");
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CAlignments* set = Set("Rail");
    ASSERT_EQ(set->GetAlignmentMap().size(), 2u);
    CAlignment* tokyo = set->Find("&#x6771;&#x4EAC;");
    CAlignment* osaka = set->Find("&#x5927;&#x962A;");
    ASSERT_NE(tokyo, nullptr);
    ASSERT_NE(osaka, nullptr);
    EXPECT_EQ(tokyo->GetCoordGeom()->GetGeometry().GetCount(), 5);
    EXPECT_EQ(osaka->GetCoordGeom()->GetGeometry().GetCount(), 1);
    EXPECT_NE(Said("\"&#x5927;&#x962A;\" (Windows-1252 cannot hold"), "");
}

// A file that agrees with itself (its points the test's integration of
// its curvature) loads without a word of disagreement.
TEST_F(RoadLoadChecksTest, AFileThatAgreesWithItselfIsNotQuestioned)
{
    for (const Units& units : kUnits) {
        SCOPED_TRACE(units.name);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(kDesignRoad.Xml("Rail", "Axis", 0.0, units.usFeet)), 1) << errorText;
        EXPECT_EQ(Said("disagree"), "");
    }
}

// A line 100 units longer than its points, a spiral whose end radius puts
// its end away from its End point, PVIs out of order: each named with its
// size, in the project's units.
TEST_F(RoadLoadChecksTest, ElementsThatDisagreeWithThemselvesAreNamedWithTheSize)
{
    // Where the spiral's radii and length put its end when its end radius
    // is 280 instead of 300: the test's own integration.
    const Road eased280(10000.0, 20000.0, 62.0, { { "Line", 300.0, 0.0, 0.0 }, { "Spiral", 80.0, 0.0, 1.0 / 280.0 } });
    const integrated_road::Place placed = eased280.At(380.0);
    const integrated_road::Place file = kDesignRoad.At(380.0);
    const double spiralMiss = std::hypot(placed.east - file.east, placed.north - file.north);
    ASSERT_GT(spiralMiss, 0.1);
    const std::string profile = "<Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>0 100</PVI><PVI>1000 110</PVI>"
                                "<PVI>2150 104</PVI><PVI>2000 112</PVI><PVI>3000 108</PVI></ProfAlign></Profile>";
    for (const Units& units : kUnits) {
        SCOPED_TRACE(units.name);
        const std::string good = kDesignRoad.Xml("Rail", "Axis", 0.0, units.usFeet);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(good), 1) << errorText;
        const double scale = Set("Rail")->Find("Axis")->GetLength() / kDesignRoad.Length();
        auto size = [scale](double value) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", value * scale);
            return std::string(text);
        };
        struct Case {
            std::string xml;
            std::string said;
        } cases[] = {
            { std::regex_replace(good, std::regex("<Line length=\"300.000000000\""),
                  "<Line length=\"400.000000000\"", std::regex_constants::format_first_only),
                "Alignment Axis, element 1 (Line): its length " + size(400.0) + " is " + size(100.0)
                    + " more than its points are apart (" + size(300.0) + ")" },
            { std::regex_replace(good, std::regex("radiusEnd=\"300.000000000\""), "radiusEnd=\"280.000000000\"",
                  std::regex_constants::format_first_only),
                "Alignment Axis, element 2 (Spiral): its End lies " + size(spiralMiss)
                    + " from where its radii and length place it" },
            { std::regex_replace(good, std::regex("</CoordGeom></Alignment>"), "</CoordGeom>" + profile + "</Alignment>"),
                "Alignment Axis, ProfAlign FG: its stations are out of order: the element at station " + size(2000.0)
                    + " lies " + size(150.0) + " back from the one before it (station " + size(2150.0) + ")" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.said);
            ResetDocument();
            messages.clear();
            ASSERT_EQ(ReadText(c.xml), 1) << errorText;
            const std::string said = Said("disagree with themselves");
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            // The first road's stations are the file's lengths, as read.
            EXPECT_EQ(Set("Rail")->GetAlignmentMap().size(), 1u);
        }
    }
}

// Design files as other programs write them (clothoids, a spiral between
// two curves, vertical curves, US survey feet, a subdivision's many lines
// and curves) agree with themselves: their load questions nothing.
TEST_F(RoadLoadChecksTest, OtherProgramsFilesAreNotQuestioned)
{
    for (const char* name : { "roads/clothoid_road_metric.xml", "roads/compound_spiral_metric.xml",
             "roads/civil3d_main_road_feet.xml", "roads/design_export_us_feet.xml", "subdivision-2.0.xml" }) {
        SCOPED_TRACE(name);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(Read(landxml_test::TestData(name)), 1) << errorText;
        EXPECT_EQ(Said("disagree"), "");
    }
}

// A curve whose length or radius is not its points', and vertical curves
// that reach over each other: each named with its size.
TEST_F(RoadLoadChecksTest, CurvesThatDisagreeWithThemselvesAreNamedWithTheSize)
{
    const std::string good = kDesignRoad.Xml("Rail", "Axis", 0.0);
    // The curve of radius 300 and length 150 has its points; one 10 longer
    // reaches 10 along the circle beyond its End.
    const integrated_road::Place end = kDesignRoad.At(530.0);
    const Road longer(10000.0, 20000.0, 62.0,
        { { "Line", 300.0, 0.0, 0.0 }, { "Spiral", 80.0, 0.0, 1.0 / 300.0 }, { "Curve", 160.0, 1.0 / 300.0, 1.0 / 300.0 } });
    const integrated_road::Place reached = longer.At(540.0);
    const double curveMiss = std::hypot(reached.east - end.east, reached.north - end.north);
    char miss[32];
    std::snprintf(miss, sizeof miss, "%.3f", curveMiss);
    const std::string profile = "<Profile name=\"P\"><ProfAlign name=\"FG\"><PVI>0 100</PVI>"
                                "<ParaCurve length=\"300\">1000 110</ParaCurve><ParaCurve length=\"200\">1200 104</ParaCurve>"
                                "<PVI>2000 108</PVI></ProfAlign></Profile>";
    struct Case {
        std::string xml;
        std::string said;
    } cases[] = {
        { std::regex_replace(good, std::regex("length=\"150.000000000\""), "length=\"160.000000000\"",
              std::regex_constants::format_first_only),
            std::string("Alignment Axis, element 3 (Curve): its End lies ") + miss + " from where its radius and length place it" },
        { std::regex_replace(good, std::regex("</CoordGeom></Alignment>"), "</CoordGeom>" + profile + "</Alignment>"),
            "Alignment Axis, ProfAlign FG: its stations are out of order: the curves at stations 1000.000 and "
            "1200.000 overlap by 50.000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        ResetDocument();
        messages.clear();
        ASSERT_EQ(ReadText(c.xml), 1) << errorText;
        const std::string said = Said("disagree with themselves");
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}
