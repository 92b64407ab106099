// Figures longer than 32,767 nodes (a line of continuous topography, an
// attached polyline): every node reaches the figures table under a number of
// its own and comes back in order when the project is opened again, after a
// store, a split and a reversal alike.
#include "records/tests/FigureFixture.h"

#include <cstdint>
#include <limits>
#include <map>

namespace kw_long_figures_test {

class LongFigures : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        OpenProject();
    }

    static std::string Id(int i) { return std::to_string(i); }

    // A line over the points 1..nodes: all but the last `added` nodes are
    // made in memory and written in one batch (as a conversion saves them),
    // the last ones are stored through AddPointToFigure one by one, as the
    // crew's store adds them, so that the numbers the store gives cross the
    // boundary under test.
    FigureRecord* Line(int nodes, int added)
    {
        FigureRecord* figure = figures->NewFigure();
        figure->number = 1;
        figure->created = 1;
        figure->code = noCode;
        FigureNode* last = nullptr;
        for (int i = 1; i <= nodes - added; ++i) {
            cogo_point_rec record = Point(Id(i).c_str(), i * 0.5, (i % 7) * 0.25);
            FigureNode* node = CFigureDatabase::NewNode(&record, FigureNodeStraight);
            node->figure = figure;
            node->previous = last;
            (last != nullptr ? last->next : figure->first_node) = node;
            last = node;
            ++figure->node_count;
        }
        figures->AddFigure(figure, false);
        figures->Save();
        for (int i = nodes - added + 1; i <= nodes; ++i) {
            cogo_point_rec record = Point(Id(i).c_str(), i * 0.5, (i % 7) * 0.25);
            EXPECT_EQ(figures->AddPointToFigure(&record, LineCommandStraight, nullptr, figure, 0, 0), figure) << i;
        }
        return figure;
    }

    static std::vector<std::string> Range(int from, int to)
    {
        std::vector<std::string> ids;
        for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
            ids.push_back(Id(i));
        return ids;
    }
    static std::vector<int> OneTo(int count)
    {
        std::vector<int> numbers;
        for (int i = 1; i <= count; ++i)
            numbers.push_back(i);
        return numbers;
    }

    // The figures after the project is opened again, by their first ID.
    std::map<std::string, std::vector<std::string>> Reopened()
    {
        OpenProject();
        std::map<std::string, std::vector<std::string>> lines;
        for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            EXPECT_EQ(Numbers(figure), OneTo(CFigureDatabase::CountNodes(figure))) << "figure " << figure->number;
            EXPECT_EQ(figure->node_count, CFigureDatabase::CountNodes(figure));
            const std::vector<std::string> ids = Ids(figure);
            lines[ids.empty() ? std::string() : ids.front()] = ids;
        }
        return lines;
    }
};

TEST_F(LongFigures, EveryNodeOfALongLineComesBackInOrder)
{
    struct Case {
        int nodes;
        int added; // the last nodes stored one by one
    };
    // Past 32,767 (the 32,768th node), past 65,536 (where a 16-bit number
    // comes round to 1 again and would write over the first node's row).
    for (const Case& c : { Case { 32768, 3 }, Case { 65537, 3 } }) {
        SCOPED_TRACE(c.nodes);
        FigureRecord* figure = Line(c.nodes, c.added);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(Numbers(figure), OneTo(c.nodes));
        EXPECT_EQ(Rows().size(), static_cast<size_t>(c.nodes));
        const auto lines = Reopened();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.begin()->second, Range(1, c.nodes));
        while (figures->GetFirstFigure() != nullptr)
            ASSERT_EQ(figures->DeleteFigure(figures->GetFirstFigure(), true), 1);
        EXPECT_TRUE(Rows().empty());
    }
}

TEST_F(LongFigures, ASplitLongLineKeepsBothParts)
{
    // Deleting the segment 3-4 splits off 4..65537: its nodes are numbered
    // from 1 again, past 32,767 and 65,536.
    constexpr int kNodes = 65537;
    FigureRecord* figure = Line(kNodes, 1);
    ASSERT_NE(figure, nullptr);
    FigureNode* third = figure->first_node->next->next;
    ASSERT_EQ(std::string(third->point.id), "3");
    ASSERT_EQ(figures->DeleteSegment(third), 1);
    EXPECT_EQ(Rows().size(), static_cast<size_t>(kNodes));
    const auto lines = Reopened();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines.count("1"), 1u);
    ASSERT_EQ(lines.count("4"), 1u);
    EXPECT_EQ(lines.at("1"), Range(1, 3));
    EXPECT_EQ(lines.at("4"), Range(4, kNodes));
}

TEST_F(LongFigures, AReversedLongLineComesBackReversed)
{
    constexpr int kNodes = 32770;
    FigureRecord* figure = Line(kNodes, 1);
    ASSERT_NE(figure, nullptr);
    ASSERT_NE(figures->ReverseFigure(figure, figure->first_node), nullptr);
    EXPECT_EQ(Numbers(figure), OneTo(kNodes));
    const auto lines = Reopened();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->second, Range(kNodes, 1));
}

TEST_F(LongFigures, AFigureWithNoNodeNumberLeftRefusesTheNextNodeWithAMessage)
{
    // Another program numbered a row at the top of what a node number holds:
    // the next point cannot have a number of its own, so it is refused and
    // the crew told, and no row is written over.
    int32_t top = std::numeric_limits<int32_t>::max();
    FigureRecord* figure = figures->NewFigure();
    figure->number = 1;
    figure->created = 1;
    figure->code = curb;
    figure->sequence = 2;
    cogo_point_rec one = Point("1", 0, 0);
    cogo_point_rec two = Point("2", 1, 0);
    FigureNode* first = CFigureDatabase::NewNode(&one, FigureNodeStraight);
    FigureNode* second = CFigureDatabase::NewNode(&two, FigureNodeStraight);
    first->figure = second->figure = figure;
    first->next = second;
    second->previous = first;
    first->node_number = 1;
    second->node_number = top;
    figure->first_node = first;
    figure->node_count = 2;
    figures->AddFigure(figure, false);
    ASSERT_EQ(figures->StoreFigure(figure), 1);

    OpenProject();
    figure = figures->FindFigure(1);
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(Numbers(figure), (std::vector<int> { 1, top }));
    MessageBoxRecorder boxes;
    cogo_point_rec three = Point("3", 2, 0);
    EXPECT_EQ(figures->AddPointToFigure(&three, LineCommandStraight, curb, figure, 0, 0), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Figures Database"));
    EXPECT_EQ(boxes.boxes[0].text, CString("Line CURB:2 has no node number left after point 2: point 3 is not added to it."));
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2" }));
    const std::vector<FigureRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nodeNumber, 1);
    EXPECT_EQ(rows[1].nodeNumber, top);
}

} // namespace kw_long_figures_test
