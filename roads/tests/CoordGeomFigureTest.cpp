// A figure of the project's line work becomes lines and curves; expected
// values from the nodes' own geometry.
#include "roads/tests/RoadTestSupport.h"

#include "foundation/cogo_element.h"
#include "records/CFigureDatabase.h"
#include "roads/CCoordGeom.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace road_test;

namespace kw_coord_geom_figure_test {

struct NodeSpec {
    int type;
    double east, north;
};

// The nodes in order, linked; freed by the caller.
FigureNode* Nodes(std::initializer_list<NodeSpec> specs)
{
    FigureNode* first = nullptr;
    FigureNode* last = nullptr;
    for (const NodeSpec& spec : specs) {
        FigureNode* node = CFigureDatabase::NewNode(nullptr, static_cast<int16_t>(spec.type));
        node->node_type = static_cast<int16_t>(spec.type);
        cogo_point_init(&node->point);
        node->point.east = spec.east;
        node->point.north = spec.north;
        node->previous = last;
        if (last != nullptr)
            last->next = node;
        else
            first = node;
        last = node;
    }
    return first;
}

void FreeNodes(FigureNode* node)
{
    while (node != nullptr) {
        FigureNode* next = node->next;
        std::free(node);
        node = next;
    }
}

class CoordGeomFigureTest : public RoadTest { };

TEST_F(CoordGeomFigureTest, FiguresBecomeLinesAndCurves)
{
    struct Case {
        const char* what;
        std::initializer_list<NodeSpec> nodes;
        std::vector<const char*> kinds; // "L" line, "R" cw curve, "C" ccw curve
        double length;
        int splineRuns;
    };
    const Case cases[] = {
        { "three straight nodes", { { 0, 0, 0 }, { 0, 0, 10 }, { 0, 10, 10 } }, { "L", "L" }, 20.0, 0 },
        { "a last node of type 1", { { 0, 0, 0 }, { 1, 0, 10 } }, { "L" }, 10.0, 0 },
        // A quarter circle about (10, 0) from (0, 0) to (10, 10): clockwise.
        { "arc by centre", { { 0, 0, 0 }, { 1, 10, 0 }, { 0, 10, 10 } }, { "R" }, 10.0 * M_PI / 2.0, 0 },
        { "collinear arc through a point", { { 0, 0, 0 }, { 3, 0, 5 }, { 0, 0, 10 } }, {}, 0.0, 0 },
        // A spline run becomes lines through its nodes: no gap.
        { "spline run", { { 0, 0, 0 }, { 6, 0, 10 }, { 6, 5, 15 }, { 0, 5, 25 } }, { "L", "L", "L" },
            10.0 + std::hypot(5.0, 5.0) + 10.0, 1 },
    };
    for (const Case& c : cases) {
        CCoordGeom geometry;
        FigureNode* first = Nodes(c.nodes);
        int runs = -1;
        geometry.AddFromFigure(first, &runs);
        FreeNodes(first);
        std::vector<const char*> kinds;
        for (const auto& element : geometry.GetGeometry()) {
            if (auto* curve = dynamic_cast<CCurve*>(element.get()))
                kinds.push_back(curve->GetRot() == CCurve::kClockwise ? "R" : "C");
            else if (dynamic_cast<CLine*>(element.get()) != nullptr)
                kinds.push_back("L");
        }
        ASSERT_EQ(kinds.size(), c.kinds.size()) << c.what;
        for (size_t i = 0; i < kinds.size(); ++i)
            EXPECT_STREQ(kinds[i], c.kinds[i]) << c.what << " " << i;
        EXPECT_NEAR(geometry.GetLength(), c.length, 1e-6) << c.what;
        EXPECT_EQ(runs, c.splineRuns) << c.what;
    }
}

TEST_F(CoordGeomFigureTest, AHalfCircleTurnsByItsMajorFlag)
{
    // From (0, 0) about (10, 0) to (20, 0): the minor and the major half
    // circle turn opposite ways, each the way the figure's arc element turns
    // it (the one half-circle rule of the element, the area and the map).
    int rotations[2] = { 0, 0 };
    for (int type : { 1, 2 }) {
        CCoordGeom geometry;
        FigureNode* first = Nodes({ { 0, 0, 0 }, { type, 10, 0 }, { 0, 20, 0 } });
        const int turn = cogo_arc_by_centre_turn(
            &first->point, &first->next->point, &first->next->next->point, type == 2 ? 1 : 0);
        geometry.AddFromFigure(first);
        FreeNodes(first);
        ASSERT_NE(turn, 0);
        ASSERT_EQ(geometry.GetGeometry().GetCount(), 1);
        auto* curve = dynamic_cast<CCurve*>(geometry.GetGeometry().GetHead());
        ASSERT_NE(curve, nullptr);
        rotations[type - 1] = curve->GetRot();
        EXPECT_EQ(curve->GetRot(), turn > 0 ? CCurve::kClockwise : CCurve::kCounterClockwise) << type;
    }
    EXPECT_NE(rotations[0], rotations[1]);
}

} // namespace kw_coord_geom_figure_test
using namespace kw_coord_geom_figure_test;
