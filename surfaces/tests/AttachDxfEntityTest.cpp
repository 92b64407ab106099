// "Attach DXF Entity": a temporary DXF figure's vertices become project
// points and, unless the user wants points only, a line of the figures.

#include "records/tests/FigureToolsFixture.h"

#include "foundation/cogo_point.h"
#include "records/CFigureDatabase.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/tests/FullDisk.h"
#include "records/CRawFile.h"
#include "surfaces/CDxfLayers.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kw_attach_dxf_entity_test {

// Holds one hand-built temporary figure at a time and hands it to AttachEntity. The fixture keeps
// ownership throughout, so a test can attach the same figure twice and must not free it.
class AttachDxfEntityTest : public FigureToolsFixture {
protected:
    void TearDown() override
    {
        // The figure is released before the base fixture takes down its own state.
        FreeTemporary();
        FigureToolsFixture::TearDown();
    }

    // A temporary figure (type 6) of the given nodes, made as a DXF layer
    // makes one.
    FigureRecord* Temporary(const std::vector<std::pair<std::array<double, 3>, int16_t>>& nodes)
    {
        // Building a new figure frees the previous one, so a pointer returned by an earlier call
        // is no longer valid.
        FreeTemporary();
        // Zeroed memory gives the null links and the zero node count that the loop below relies
        // on, and it pairs with std::free in FreeTemporary.
        m_temporary = static_cast<FigureRecord*>(std::calloc(1, sizeof(FigureRecord)));
        m_temporary->figure_type = 6;
        FigureNode* last = nullptr;
        for (const auto& [xyz, type] : nodes) {
            auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
            node->point.east = xyz[0];
            node->point.north = xyz[1];
            node->point.elevation = xyz[2];
            node->node_type = type;
            // Nodes are linked both ways. The first one hangs on first_node, each later one on the
            // next pointer of the node before it.
            node->previous = last;
            (last ? last->next : m_temporary->first_node) = node;
            last = node;
            ++m_temporary->node_count;
        }
        return m_temporary;
    }
    void FreeTemporary()
    {
        if (!m_temporary)
            return;
        for (FigureNode* node = m_temporary->first_node; node;) {
            // The link is read before its node is freed.
            FigureNode* next = node->next;
            std::free(node);
            node = next;
        }
        std::free(m_temporary);
        // Cleared so that a second call, such as the one from TearDown, finds nothing to free.
        m_temporary = nullptr;
    }

    FigureRecord* m_temporary = nullptr;
};

// Answering yes to the first question stores the four corners as points and leaves the figure
// count as it was.
TEST_F(AttachDxfEntityTest, PointsOnlyStoresTheVerticesAndAddsNoFigure)
{
    OpenProject();
    const int before = figures->GetFigureCount();
    FigureRecord* figure = Temporary({{{10, 10, 1}, FigureNodeStraight}, {{20, 10, 1}, FigureNodeStraight},
                                      {{20, 20, 1}, FigureNodeStraight}, {{10, 20, 1}, FigureNodeStraight}});
    SetCurrentPointId("100");
    // Points only; the duplicate inner vertices ignored.
    answers = {IDYES, IDYES};
    EXPECT_EQ(theLandXmlDocument.GetDxfLayers()->AttachEntity(figure), 1);
    ASSERT_FALSE(boxes.empty());
    // The first box must be the points-only question, since the queued answers are given for that
    // order.
    EXPECT_EQ(boxes.front(), "Add points only and exclude line segment when attaching to user databases?");
    EXPECT_EQ(figures->GetFigureCount(), before);
    // Four distinct positions, each offered once.
    EXPECT_EQ(points->GetPointCount(), 4);
}

// Each vertex of a polyline is one node of the new line, and a vertex where
// a point already stands (the duplicate ignored) is that point.
TEST_F(AttachDxfEntityTest, APolylineBecomesALineThroughEachVertexOnce)
{
    OpenProject();
    // A point with id 77 is stored exactly where the polyline's second vertex lies, (20, 10), to
    // show that it is reused.
    cogo_point_rec existing;
    cogo_point_init(&existing);
    std::snprintf(existing.id, sizeof existing.id, "%s", "77");
    existing.east = 20;
    existing.north = 10;
    existing.elevation = 1;
    ASSERT_EQ(points->StorePoint(&existing, 0, 0, 0, 0, 0, 1, 0, 0, 0), 1);
    const int before = figures->GetFigureCount();
    FigureRecord* figure = Temporary({{{10, 10, 1}, FigureNodeStraight}, {{20, 10, 1}, FigureNodeStraight},
                                      {{20, 20, 1}, FigureNodeStraight}, {{10, 20, 1}, FigureNodeStraight}});
    SetCurrentPointId("100");
    answers = {IDNO, IDYES};  // a line too; ignore duplicates
    EXPECT_EQ(theLandXmlDocument.GetDxfLayers()->AttachEntity(figure), 1);
    ASSERT_EQ(figures->GetFigureCount(), before + 1);
    const FigureRecord* made = nullptr;
    // The walk ends on the last figure of the list, which is taken to be the new one because the
    // count has just grown by one.
    for (const FigureRecord* f = figures->GetFirstFigure(); f; f = f->next)
        made = f;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->node_count, 4);
    const double east[4] = {10, 20, 20, 10}, north[4] = {10, 10, 20, 20};
    const FigureNode* node = made->first_node;
    for (int i = 0; i < 4; ++i, node = node->next) {
        ASSERT_NE(node, nullptr);
        // Each node must refer to a point by id, and not merely carry coordinates.
        EXPECT_NE(node->point.id[0], '\0') << i;
        EXPECT_DOUBLE_EQ(node->point.east, east[i]) << i;
        EXPECT_DOUBLE_EQ(node->point.north, north[i]) << i;
    }
    // The second vertex takes the id of the point that already stood there.
    EXPECT_STREQ(made->first_node->next->point.id, "77");
    // Three new points and the existing 77 make four; a fifth would mean a duplicate at (20, 10).
    EXPECT_EQ(points->GetPointCount(), 4);
}

// The vertices reach the raw file, all of them or none: with the disk full
// for their records no point and no line stay, and one message says why;
// with room again they are stored, and a project rebuilt from the raw file
// alone has them.
TEST_F(AttachDxfEntityTest, TheVerticesAreRecordedAllOrNothing)
{
    OpenProject();
    const CString rawPath(PathOf("JOB.raw").c_str());
    ASSERT_TRUE(app->GetRawFile()->OpenAndProcess(rawPath, 0));
    FigureRecord* figure = Temporary({{{10, 10, 1}, FigureNodeStraight}, {{20, 10, 1}, FigureNodeStraight},
                                      {{20, 20, 1}, FigureNodeStraight}});
    const int before = figures->GetFigureCount();
    SetCurrentPointId("100");
    {
        // The block limits the simulated full disk to the first attempt, so that the second one
        // below can write to JOB.raw.
        FullDiskOnWrite full(1, "JOB.raw");
        answers = {IDNO, IDYES};
        EXPECT_EQ(theLandXmlDocument.GetDxfLayers()->AttachEntity(figure), 0);
        // Shows that the refusal came from the simulated failure and not from some other cause.
        ASSERT_TRUE(full.Fired());
    }
    EXPECT_EQ(points->GetPointCount(), 0);
    EXPECT_EQ(figures->GetFigureCount(), before);
    // The current id has not moved on, so the retry numbers its points 100 to 102 again.
    EXPECT_EQ(CurrentPointId(), "100");
    ASSERT_FALSE(boxes.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the message is not compared, and the whole text is printed on failure.
    EXPECT_EQ(boxes.back().rfind("Points 100 to 102 are not stored: the raw file ", 0), 0u) << boxes.back();

    answers = {IDNO, IDYES};
    EXPECT_EQ(theLandXmlDocument.GetDxfLayers()->AttachEntity(figure), 1);
    ASSERT_EQ(points->GetPointCount(), 3);
    EXPECT_EQ(figures->GetFigureCount(), before + 1);
    // An empty database takes the place of the project's while the raw file is processed again, so
    // whatever it holds afterwards came from that file.
    CPointDatabase rebuilt;
    app->SetPointDatabase(&rebuilt);
    const bool processed = app->GetRawFile()->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate);
    // The project's database is put back before the assertion: a failing ASSERT leaves the
    // function, and the application would otherwise keep a pointer to the local one.
    app->SetPointDatabase(points.get());
    ASSERT_TRUE(processed);
    for (const char* id : {"100", "101", "102"}) {
        const CCgPoint* back = rebuilt.FindPoint(id);
        ASSERT_NE(back, nullptr) << id;
        // Coordinates have been through the raw file, so they are compared within 1e-4 and not
        // exactly.
        EXPECT_NEAR(back->GetX(), points->FindPoint(id)->GetX(), 1e-4) << id;
        EXPECT_NEAR(back->GetY(), points->FindPoint(id)->GetY(), 1e-4) << id;
    }
}

TEST_F(AttachDxfEntityTest, AnArcBecomesAThreeNodeFigure)
{
    OpenProject();
    const int before = figures->GetFigureCount();
    // The middle node lies on the half circle of radius 5 around (5, 0) that joins the two ends.
    FigureRecord* arc = Temporary({{{0, 0, 0}, FigureNodeStraight}, {{5, 5, 0}, FigureNodeOnArc},
                                   {{10, 0, 0}, FigureNodeStraight}});
    SetCurrentPointId("200");
    // One answer is queued here, where the polyline tests queue two.
    answers = {IDNO};
    EXPECT_EQ(theLandXmlDocument.GetDxfLayers()->AttachEntity(arc), 1);
    ASSERT_EQ(figures->GetFigureCount(), before + 1);
    const FigureRecord* made = nullptr;
    for (const FigureRecord* f = figures->GetFirstFigure(); f; f = f->next)
        made = f;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->node_count, 3);
    // The order straight, on arc, straight must survive, because the middle node's type is what
    // marks the figure as a curve.
    EXPECT_EQ(made->first_node->node_type, FigureNodeStraight);
    EXPECT_EQ(made->first_node->next->node_type, FigureNodeOnArc);
    EXPECT_EQ(made->first_node->next->next->node_type, FigureNodeStraight);
    EXPECT_DOUBLE_EQ(made->first_node->next->point.east, 5.0);
}

} // namespace kw_attach_dxf_entity_test
using namespace kw_attach_dxf_entity_test;
