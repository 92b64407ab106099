// Chains walk project points: straight runs between them, arcs through
// curve points; expected values from the points' own geometry.
#include "roads/tests/RoadTestSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CLandXmlWriter.h"
#include "roads/CChain.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace road_test;
using landxml_test::XmlOf;

namespace kw_chain_test {

class ChainTest : public RoadTest {
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        m_points = std::make_unique<CCgPoints>(&theLandXmlDocument);
        theLandXmlDocument.SetProjectPoints(m_points.get());
    }
    void TearDown() override
    {
        theLandXmlDocument.SetProjectPoints(nullptr);
        m_points.reset();
        RoadTest::TearDown();
    }
    void Point(const char* id, double east, double north, bool curve = false)
    {
        auto* point = new CCgPoint(m_points.get());
        point->SetName(id);
        point->SetX(east);
        point->SetY(north);
        if (curve)
            point->SetPointGeometry(2);
        m_points->GetPointMap().SetAt(id, point);
    }
    static void Ids(CChain& chain, std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            chain.GetPointIds().emplace_back(id);
    }
    std::unique_ptr<CCgPoints> m_points;
};

TEST_F(ChainTest, StraightRunsAndArcsMakeTheLength)
{
    // A quarter circle of radius 100 about (100, 0): from (0, 0) through
    // the point at 45 degrees to (100, 100), then 50 east.
    const double r = 100.0;
    Point("1", 0.0, 0.0);
    Point("2", 100.0 - r * std::cos(45 * kRad), r * std::sin(45 * kRad), true);
    Point("3", 100.0, 100.0);
    Point("4", 150.0, 100.0);
    const double arc = r * M_PI / 2.0;

    struct Case {
        std::initializer_list<const char*> ids;
        double length;
    };
    const Case cases[] = {
        { { "1", "2", "3" }, arc },
        { { "1", "2" }, 0.0 }, // a curve point with nothing after it
        { { "1", "X", "3" }, std::hypot(100.0, 100.0) }, // X names no point
        { { "1", "2", "3", "4" }, arc + 50.0 },
        { { "X", "3", "4" }, 0.0 }, // first ID names no point
        { {}, 0.0 },
    };
    for (const Case& c : cases) {
        CChain chain;
        Ids(chain, c.ids);
        EXPECT_NEAR(chain.GetLength(), c.length, 1e-6) << c.ids.size();
    }

    CChain chain;
    Ids(chain, { "1", "2", "3", "4" });
    cogo_point_rec p;
    cogo_point_init(&p);
    ASSERT_EQ(chain.PointAt(&p, arc + 1.0, 0.0), 1);
    EXPECT_NEAR(p.east, 101.0, 1e-6);
    EXPECT_NEAR(p.north, 100.0, 1e-6);
    // Half way round the arc, 10 right (towards the centre of a cw arc).
    ASSERT_EQ(chain.PointAt(&p, arc / 2.0, 10.0), 1);
    EXPECT_NEAR(p.east, 100.0 - 90.0 * std::cos(45 * kRad), 1e-6);
    EXPECT_NEAR(p.north, 90.0 * std::sin(45 * kRad), 1e-6);
    EXPECT_EQ(chain.PointAt(&p, arc + 50.0 + 0.002, 0.0), 0);

    double along = 0, across = 0;
    // Nearer the last run's line (0.5) than the arc's circle (1.49).
    ASSERT_EQ(chain.DistanceOffsetOf(&along, &across, 120.0, 99.5), 1);
    EXPECT_NEAR(along, arc + 20.0, 1e-6);
    EXPECT_NEAR(across, 0.5, 1e-6);
    // Nearer the arc's circle (0.96) than the run's line (3): the circle
    // wins even beside the run, as the alignment bounds the answer.
    ASSERT_EQ(chain.DistanceOffsetOf(&along, &across, 120.0, 97.0), 1);
    EXPECT_NEAR(across, 100.0 - std::hypot(20.0, 97.0), 1e-6);
    // Beyond the end of the last run, on its extension: offset 0.
    ASSERT_EQ(chain.DistanceOffsetOf(&along, &across, 170.0, 100.0), 1);
    EXPECT_NEAR(along, arc + 70.0, 1e-6);
    EXPECT_NEAR(across, 0.0, 1e-6);

    EXPECT_TRUE(chain.AllPointsExist());
    EXPECT_NEAR(chain.GetEndDirection(), 90.0, 1e-9);
    ASSERT_NE(chain.GetEndPoint(), nullptr);
    EXPECT_EQ(chain.GetEndPoint()->GetPntRef(), CString("4"));
    chain.GetPointIds().emplace_back("Y");
    EXPECT_FALSE(chain.AllPointsExist());
    EXPECT_EQ(chain.GetEndPoint(), nullptr);
    EXPECT_EQ(chain.GetEndDirection(), 0.0);
}

TEST_F(ChainTest, TextSplitsAtAnyWhiteSpaceAndRefusesOverlongIds)
{
    struct Case {
        std::string text;
        std::vector<std::string> ids;
        int messages;
    };
    const std::string id32(32, 'a');
    const Case cases[] = {
        { "  A   B  ", { "A", "B" }, 0 },
        { "A\nB\r\n\tC", { "A", "B", "C" }, 0 },
        { id32 + " " + id32 + "b C", { id32, "C" }, 1 },
        { std::string(16384, 'x'), {}, 1 },
    };
    for (const Case& c : cases) {
        const size_t before = messages.size();
        CChain chain;
        chain.OnEndElement(c.text);
        std::vector<std::string> ids;
        for (const CString& id : chain.GetPointIds())
            ids.emplace_back(static_cast<const char*>(id));
        EXPECT_EQ(ids, c.ids) << c.text.substr(0, 40);
        EXPECT_EQ(static_cast<int>(messages.size() - before), c.messages) << c.text.substr(0, 40);
    }
    CChain chain;
    chain.OnEndElement("  A   B  ");
    EXPECT_EQ(XmlOf(chain), "<Chain>A B </Chain>");
    chain.SetName("a&b<\"");
    chain.SetPointGeometry(2);
    EXPECT_EQ(XmlOf(chain), "<Chain name=\"a&amp;b&lt;&quot;\" pointGeometry=\"curve\">A B </Chain>");
}

TEST_F(ChainTest, CopyTakesIdsAndKeepsDesc)
{
    CChain source;
    Ids(source, { "1", "2" });
    source.SetName("N");
    source.SetDesc("source");
    CChain target;
    target.SetDesc("mine");
    target.CopyFrom(source);
    EXPECT_EQ(target.GetPointIds().size(), 2u);
    EXPECT_EQ(target.GetName(), CString("N"));
    EXPECT_EQ(target.GetDesc(), CString("mine"));
}

} // namespace kw_chain_test
using namespace kw_chain_test;
