// The figures database on a disk that refuses writes (the file fault hook
// fails every write to the figures table): what the table refuses is not
// kept in memory, the caller learns of it, the user is told once per run of
// failures, and a reload shows the figures exactly as memory held them.
#include "records/tests/FigureFixture.h"

#include "platform/base/FileIo.h"

#include <map>
#include <sstream>

namespace {

constexpr int S = LineCommandStraight;

bool FailFigureTable(const std::string& path)
{
    return path.find("_figures.dbf") != std::string::npos;
}

class FigureFullDisk : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        OpenProject();
    }
    void TearDown() override
    {
        SetFileFaultHook(nullptr);
        FigureFixture::TearDown();
    }

    // Every figure by number: its status, then each node's ID and type.
    std::string Describe() const
    {
        std::map<int, std::string> byNumber;
        for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            std::ostringstream text;
            text << "status " << figure->status << ":";
            for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
                text << " " << node->point.id << "/" << node->node_type;
            byNumber[figure->number] = text.str();
        }
        std::ostringstream all;
        for (const auto& [number, text] : byNumber)
            all << number << " " << text << "\n";
        return all.str();
    }

    // Memory as it stands, then the same project loaded again from its
    // table: the two must agree.
    void ExpectDiskHoldsWhatMemoryHolds()
    {
        SetFileFaultHook(nullptr);
        const std::string inMemory = Describe();
        OpenProject();
        EXPECT_EQ(Describe(), inMemory);
    }
};

TEST_F(FigureFullDisk, NodesTheTableRefusesAreNotKeptAndTheUserIsToldOnce)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 10, 0), S } });
    ASSERT_NE(figure, nullptr);
    MessageBoxRecorder boxes;
    SetFileFaultHook(FailFigureTable);
    for (int i = 3; i <= 40; ++i) {
        const cogo_point_rec point = Point(std::to_string(i).c_str(), i * 10.0, 0);
        EXPECT_EQ(figures->AddPointToFigure(&point, S, nullptr, figure, 0, 0), nullptr) << i;
    }
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(figure->node_count, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Figures Database"));
    EXPECT_NE(std::string(boxes.boxes[0].text).find("could not be written"), std::string::npos);

    // A new figure the table refuses is not made at all.
    const int count = figures->GetFigureCount();
    const cogo_point_rec start = Point("50", 0, 50);
    EXPECT_EQ(figures->AddPointToFigure(&start, S, curb, nullptr, 0, 0), nullptr);
    EXPECT_EQ(figures->GetFigureCount(), count);
    EXPECT_EQ(boxes.boxes.size(), 1u);

    // Space again: the next node is stored, and a later failure is a new run
    // with its own message.
    SetFileFaultHook(nullptr);
    const cogo_point_rec third = Point("3", 30, 0);
    EXPECT_EQ(figures->AddPointToFigure(&third, S, nullptr, figure, 0, 0), figure);
    SetFileFaultHook(FailFigureTable);
    const cogo_point_rec fourth = Point("4", 40, 0);
    EXPECT_EQ(figures->AddPointToFigure(&fourth, S, nullptr, figure, 0, 0), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));

    ExpectDiskHoldsWhatMemoryHolds();
}

TEST_F(FigureFullDisk, ChangesTheTableRefusesAreTakenBack)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), S }, { Point("2", 10, 0), S }, { Point("3", 10, 10), S } });
    ASSERT_NE(figure, nullptr);
    MessageBoxRecorder boxes;
    SetFileFaultHook(FailFigureTable);

    figures->SetFigureActive(figure, false);
    EXPECT_EQ(figure->status, 0);
    figures->ConvertFigureToSplines(figure);
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 0, 0 }));
    // Closing appends the first point again: refused, so not closed.
    figures->CloseFigure(figure);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(figure->closed, 0);
    EXPECT_EQ(figure->status, 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);

    ExpectDiskHoldsWhatMemoryHolds();
}

TEST_F(FigureFullDisk, WithoutAProjectFiguresLiveInMemory)
{
    figures->GetTable().Close();
    SetFileFaultHook(FailFigureTable);
    MessageBoxRecorder boxes;
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 10, 0), S } });
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->node_count, 2);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace
