// The figures database on a disk that refuses writes (the file fault hook
// fails every write to the figures table): what the table refuses is not
// kept in memory, the caller learns of it, the user is told once per run of
// failures, and a reload shows the figures exactly as memory held them.
#include "records/tests/FigureFixture.h"

#include "model/CLandXmlDocument.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/FileIo.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace kw_figure_full_disk_test {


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
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight } });
    ASSERT_NE(figure, nullptr);
    MessageBoxRecorder boxes;
    SetFileFaultHook(FailFigureTable);
    for (int i = 3; i <= 40; ++i) {
        const cogo_point_rec point = Point(std::to_string(i).c_str(), i * 10.0, 0);
        EXPECT_EQ(figures->AddPointToFigure(&point, LineCommandStraight, nullptr, figure, 0, 0), nullptr) << i;
    }
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(figure->node_count, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Figures Database"));
    EXPECT_NE(std::string(boxes.boxes[0].text).find("could not be written"), std::string::npos);

    // A new figure the table refuses is not made at all.
    const int count = figures->GetFigureCount();
    const cogo_point_rec start = Point("50", 0, 50);
    EXPECT_EQ(figures->AddPointToFigure(&start, LineCommandStraight, curb, nullptr, 0, 0), nullptr);
    EXPECT_EQ(figures->GetFigureCount(), count);
    EXPECT_EQ(boxes.boxes.size(), 1u);

    // Space again: the next node is stored, and a later failure is a new run
    // with its own message.
    SetFileFaultHook(nullptr);
    const cogo_point_rec third = Point("3", 30, 0);
    EXPECT_EQ(figures->AddPointToFigure(&third, LineCommandStraight, nullptr, figure, 0, 0), figure);
    SetFileFaultHook(FailFigureTable);
    const cogo_point_rec fourth = Point("4", 40, 0);
    EXPECT_EQ(figures->AddPointToFigure(&fourth, LineCommandStraight, nullptr, figure, 0, 0), nullptr);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));

    ExpectDiskHoldsWhatMemoryHolds();
}

TEST_F(FigureFullDisk, ChangesTheTableRefusesAreTakenBack)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight }, { Point("3", 10, 10), LineCommandStraight } });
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

// The figures the edits work on.
struct EditFigures {
    FigureRecord* line = nullptr;
    FigureRecord* arc = nullptr;
    FigureRecord* shared = nullptr;
};

int g_writesLeft = 0;

// The figures table takes a number of writes, then the disk is full.
bool FillTheDiskAfterAFewWrites(const std::string& path)
{
    return path.find("_figures.dbf") != std::string::npos && g_writesLeft-- <= 0;
}

class FigureFullDiskEdits : public FigureFullDisk {
protected:
    EditFigures MakeFigures()
    {
        EditFigures made;
        made.line = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight }, { Point("3", 20, 0), LineCommandStraight },
                              { Point("4", 30, 0), LineCommandStraight }, { Point("5", 40, 0), LineCommandStraight } },
            curb);
        made.arc = Build({ { Point("6", 0, 50), LineCommandStraight }, { Point("7", 10, 40), LineCommandArcByCentre },
                             { Point("8", 20, 50), LineCommandStraight }, { Point("9", 30, 50), LineCommandStraight } },
            fence);
        made.shared
            = Build({ { Point("10", 20, 10), LineCommandStraight }, { Point("3", 20, 0), LineCommandStraight }, { Point("11", 20, -10), LineCommandStraight } });
        Point("12", 50, 50);
        Build({ { Point("13", 60, 60), LineCommandStraight } });
        return made;
    }
};

// The edits that rewrite, move or delete stored rows: each is refused as a
// whole on a full disk (memory as before the call, the same figure and node
// objects, the current figure kept) and made in full once the disk has room.
struct RefusedEdit {
    const char* name;
    // Runs the edit on the figures (a straight line, an arc line, a line that
    // shares point 3 with the first, and a figure of point 13 alone): 1 when
    // it was made.
    std::function<int(CFigureDatabase&, FigureRecord* line, FigureRecord* arc, FigureRecord* shared)> run;
};

class FigureFullDiskEdit : public FigureFullDiskEdits, public ::testing::WithParamInterface<RefusedEdit> {
protected:
    // Every figure and node object, in list and node order.
    std::vector<const void*> Objects() const
    {
        std::vector<const void*> objects;
        for (const FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
            objects.push_back(figure);
            for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
                objects.push_back(node);
        }
        return objects;
    }
};

TEST_P(FigureFullDiskEdit, ADiskThatFillsHalfWayLeavesMemoryAsTheTable)
{
    const RefusedEdit& edit = GetParam();
    MessageBoxRecorder boxes(IDYES);
    for (int writes = 1; writes <= 16; ++writes) {
        // A new project for each try.
        SetFileFaultHook(nullptr);
        figures->GetTable().Close();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("JOB_figures", 0) == 0)
                std::filesystem::remove(entry.path());
        OpenProject();
        const EditFigures made = MakeFigures();
        ASSERT_NE(made.shared, nullptr);
        g_writesLeft = writes;
        SetFileFaultHook(FillTheDiskAfterAFewWrites);
        edit.run(*figures, made.line, made.arc, made.shared);
        SCOPED_TRACE("writes before the disk is full: " + std::to_string(writes));
        ExpectDiskHoldsWhatMemoryHolds();
    }
}

TEST_P(FigureFullDiskEdit, IsRefusedAsAWholeThenMadeWhenTheDiskHasRoom)
{
    const RefusedEdit& edit = GetParam();
    const EditFigures made = MakeFigures();
    FigureRecord* line = made.line;
    FigureRecord* arc = made.arc;
    FigureRecord* shared = made.shared;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(shared, nullptr);
    figures->SetCurrentFigure(line->number);
    figures->SetPickedNode(line->first_node->next);
    const std::string before = Describe();
    const std::vector<const void*> objects = Objects();
    const std::vector<FigureRow> rows = Rows();

    MessageBoxRecorder boxes(IDYES);
    SetFileFaultHook(FailFigureTable);
    EXPECT_EQ(edit.run(*figures, line, arc, shared), 0);
    EXPECT_EQ(Describe(), before);
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(figures->GetFigureCount(), 4);
    EXPECT_EQ(figures->GetCurrentFigure(), line);
    EXPECT_EQ(figures->GetPickedNode(), line->first_node->next);
    for (const FigureRecord* figure : { line, arc, shared }) {
        EXPECT_EQ(figure->node_count, CFigureDatabase::CountNodes(figure));
        int number = 1;
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
            EXPECT_EQ(node->figure, figure);
            EXPECT_EQ(node->node_number, number++);
        }
    }
    const auto told = std::count_if(boxes.boxes.begin(), boxes.boxes.end(),
        [](const RecordedBox& box) { return std::string(box.text).find("could not be written") != std::string::npos; });
    EXPECT_EQ(told, 1);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(Rows().size(), rows.size());

    // The table took nothing, and nothing refused reaches it later.
    EXPECT_EQ(edit.run(*figures, line, arc, shared), 1);
    EXPECT_NE(Describe(), before);
    ExpectDiskHoldsWhatMemoryHolds();
}

int AsResult(const void* made)
{
    return made != nullptr ? 1 : 0;
}

INSTANTIATE_TEST_SUITE_P(Edits, FigureFullDiskEdit,
    ::testing::Values(
        RefusedEdit { "Reverse",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return AsResult(db.ReverseFigure(line, line->first_node->next));
            } },
        RefusedEdit { "Split",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return AsResult(db.SplitFigure(line->first_node->next->next));
            } },
        RefusedEdit { "DeleteMiddleSegment",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return db.DeleteSegment(line->first_node->next);
            } },
        RefusedEdit { "DeleteArcSegment",
            [](CFigureDatabase& db, FigureRecord*, FigureRecord* arc, FigureRecord*) {
                return db.DeleteSegment(arc->first_node);
            } },
        RefusedEdit { "DeleteLastNode",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return db.DeleteNode(CFigureDatabase::GetLastNode(line), true);
            } },
        RefusedEdit { "DeleteFigure",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return db.DeleteFigure(line, true);
            } },
        RefusedEdit { "ConfirmDeleteFigure",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                return db.ConfirmDeleteFigure(line) ? 1 : 0;
            } },
        RefusedEdit { "DeleteSharedPoint",
            [](CFigureDatabase& db, FigureRecord*, FigureRecord*, FigureRecord*) {
                return db.DeletePointFromFigures("3");
            } },
        RefusedEdit { "DeletePointStartingAnArc",
            [](CFigureDatabase& db, FigureRecord*, FigureRecord*, FigureRecord*) {
                return db.DeletePointFromFigures("6");
            } },
        RefusedEdit { "DeleteOnlyPointOfAFigure",
            [](CFigureDatabase& db, FigureRecord*, FigureRecord*, FigureRecord*) {
                return db.DeletePointFromFigures("13");
            } },
        RefusedEdit { "Finish",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                db.SetFigureActive(line, false);
                return line->status == 1 ? 1 : 0;
            } },
        RefusedEdit { "ConvertToSplines",
            [](CFigureDatabase& db, FigureRecord* line, FigureRecord*, FigureRecord*) {
                db.ConvertFigureToSplines(line);
                return line->first_node->next->node_type == FigureNodeSpline ? 1 : 0;
            } },
        RefusedEdit { "RenameSharedPoint",
            [](CFigureDatabase& db, FigureRecord*, FigureRecord*, FigureRecord*) {
                return db.RenamePointInFigures("3", "12", nullptr);
            } }),
    [](const ::testing::TestParamInfo<RefusedEdit>& info) { return std::string(info.param.name); });

TEST_F(FigureFullDisk, AFigureWhoseRowsDisagreeAfterAFillingDiskHasWhatItsFirstRowSays)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight }, { Point("3", 20, 0), LineCommandStraight }, { Point("4", 30, 0), LineCommandStraight } });
    ASSERT_NE(figure, nullptr);
    MessageBoxRecorder boxes;
    // Finishing reaches the first row only, and the disk will not take it
    // back: memory follows the table, whose rows now disagree.
    g_writesLeft = 1;
    SetFileFaultHook(FillTheDiskAfterAFewWrites);
    figures->SetFigureActive(figure, false);
    SetFileFaultHook(nullptr);
    EXPECT_EQ(figure->status, 1);
    // With room again the first segment goes, and with it the first row.
    EXPECT_EQ(figures->DeleteSegment(figure->first_node), 1);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "2", "3", "4" }));
    ExpectDiskHoldsWhatMemoryHolds();
}

// Deleting point 1 splits the second figure at point 6; the disk takes the
// first row of the split-off figure and then no more. The figure the edit
// made is gone from memory by then, but its row is in the table: memory
// follows the table, so a reload brings back nothing memory lacks.
TEST_F(FigureFullDisk, AFigureAnEditMadeAndDroppedKeepsTheRowsTheTableTook)
{
    ASSERT_NE(Build({ { Point("1", 3, 2), LineCommandStraight }, { Point("2", 6, 4), LineCommandStraight }, { Point("3", 9, 6), LineCommandStraight } }), nullptr);
    ASSERT_NE(Build({ { Point("26", 78, 10), LineCommandStraight }, { Point("1", 3, 2), LineCommandStraight }, { Point("6", 18, 12), LineCommandStraight },
                        { Point("1", 3, 2), LineCommandStraight } }),
        nullptr);
    MessageBoxRecorder boxes;
    g_writesLeft = 1;
    SetFileFaultHook(FillTheDiskAfterAFewWrites);
    figures->DeletePointFromFigures("1");
    ExpectDiskHoldsWhatMemoryHolds();
}

TEST_F(FigureFullDisk, APointTheFiguresCannotFollowKeepsItsIdAndStays)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight }, { Point("3", 20, 0), LineCommandStraight } });
    ASSERT_NE(figure, nullptr);
    // The point database reaches the project's figures through the document.
    CFigureCollection* collection = theLandXmlDocument.GetFigureCollection();
    ASSERT_NE(collection, nullptr);
    collection->SetFigureDatabase(figures.get());
    MessageBoxRecorder boxes;
    SetFileFaultHook(FailFigureTable);

    EXPECT_EQ(points->RenamePoint("2", "20"), 0);
    EXPECT_NE(points->FindPoint("2"), nullptr);
    EXPECT_EQ(points->FindPoint("20"), nullptr);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));

    EXPECT_FALSE(points->DeletePoint(points->FindPoint("2")));
    EXPECT_NE(points->FindPoint("2"), nullptr);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(boxes.boxes.size(), 1u);

    ExpectDiskHoldsWhatMemoryHolds();
    SetFileFaultHook(nullptr);
    EXPECT_EQ(points->RenamePoint("2", "20"), 1);
    EXPECT_TRUE(points->DeletePoint(points->FindPoint("20")));
    EXPECT_EQ(points->FindPoint("20"), nullptr);
    // Both segments of the middle point went, and with them the figure.
    EXPECT_EQ(figures->GetFigureCount(), 0);
    collection->SetFigureDatabase(nullptr);
}

// A project whose figures table is missing and cannot be made (a full disk
// when the project opens): the user is told once, and every figure edit is
// refused, not kept in memory where the next load would lose it.
TEST_F(FigureFullDisk, AProjectWhoseTableCannotBeMadeRefusesEveryFigure)
{
    figures->GetTable().Close();
    std::filesystem::remove(folder + "/JOB_figures.dbf");
    MessageBoxRecorder boxes;
    SetFileFaultHook(FailFigureTable);
    EXPECT_FALSE(figures->Open(points.get()));
    EXPECT_FALSE(figures->GetTable().IsOpen());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Figures Database"));
    EXPECT_EQ(std::string(boxes.boxes[0].text), "Unable to open figures database.");

    const cogo_point_rec first = Point("1", 0, 0);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(figures->AddPointToFigure(&first, LineCommandStraight, curb, nullptr, 0, 0), nullptr) << i;
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(boxes.boxes.size(), 1u);

    // With room again the table is made at the next open, empty, and
    // figures are kept from then on.
    SetFileFaultHook(nullptr);
    EXPECT_TRUE(figures->Open(points.get()));
    EXPECT_EQ(figures->GetFigureCount(), 0);
    ASSERT_NE(Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight } }), nullptr);
    ExpectDiskHoldsWhatMemoryHolds();
    EXPECT_EQ(figures->GetFigureCount(), 1);
}

// Edits of a figure loaded before the table went away are refused as well.
TEST_F(FigureFullDisk, EditsWithoutTheProjectsTableAreRefused)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight }, { Point("3", 20, 0), LineCommandStraight } });
    ASSERT_NE(figure, nullptr);
    figures->GetTable().Close();
    MessageBoxRecorder boxes;
    const cogo_point_rec fourth = Point("4", 30, 0);
    EXPECT_EQ(figures->AddPointToFigure(&fourth, LineCommandStraight, nullptr, figure, 0, 0), nullptr);
    EXPECT_EQ(figures->DeleteSegment(figure->first_node), 0);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "3" }));
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(FigureFullDisk, WithoutAProjectFiguresLiveInMemory)
{
    EXPECT_TRUE(figures->Open(points.get(), CString()));
    SetFileFaultHook(FailFigureTable);
    MessageBoxRecorder boxes;
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight } });
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->node_count, 2);
    EXPECT_TRUE(boxes.boxes.empty());
}

} // namespace kw_figure_full_disk_test
using namespace kw_figure_full_disk_test;
