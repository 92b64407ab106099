// The figures database: building figures with line commands, free numbers,
// reversing, splitting and deleting segments, following deleted points,
// closing, labels, feature code links and the one lock.
#include "records/tests/FigureFixture.h"

#include "platform/base/FileIo.h"

#include <algorithm>
#include <thread>

namespace kw_figure_database_test {

constexpr int S = LineCommandStraight;
constexpr int SP = LineCommandSpline;
constexpr int ARC3 = LineCommandArcThroughPoint;
constexpr int ARCC = LineCommandArcByCentre;

class FigureDatabase : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        OpenProject();
    }
};

TEST_F(FigureDatabase, ArcCommandsBuildAnArcFromThreeSuccessivePoints)
{
    // An arc command cannot start a figure: the first node is straight; the
    // next arc command gives the middle node, a second one in a row is
    // ignored, and a straight point ends the arc.
    FigureRecord* figure = Build({ { Point("1", 0, 0), ARC3 }, { Point("2", 5, 5), ARC3 },
        { Point("3", 6, 6), ARC3 }, { Point("4", 10, 0), S } });
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 3, 0 }));
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2", "4" }));
    EXPECT_EQ(Numbers(figure), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(figure->node_count, 3);
    EXPECT_EQ(figure->number, 1);
    EXPECT_EQ(figure->code, noCode); // made without a code: the list's first entry
    EXPECT_EQ(figure->sequence, 0);

    // Arc commands are refused after no node, too close to the last node,
    // and the centre command with the major flag gives type 2.
    cogo_point_rec start = Point("10", 0, 0);
    FigureRecord* second = Build({ { start, S } });
    figures->AddPointToFigure(&start, ARCC, nullptr, second, 0, 1);
    EXPECT_EQ(CFigureDatabase::CountNodes(second), 1);
    cogo_point_rec near = Point("11", 0.0005, 0);
    figures->AddPointToFigure(&near, ARCC, nullptr, second, 0, 1);
    EXPECT_EQ(CFigureDatabase::CountNodes(second), 1);
    cogo_point_rec centre = Point("12", 5, 0);
    figures->AddPointToFigure(&centre, ARCC, nullptr, second, 0, 1);
    EXPECT_EQ(Types(second), (std::vector<int> { 0, 2 }));
    EXPECT_EQ(figures->AddPointToFigure(&centre, 0, nullptr, second, 0, 0), nullptr);
}

TEST_F(FigureDatabase, RepeatedAndTooClosePointsAreIgnored)
{
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), S }, { Point("1", 0, 0), S }, { Point("2", 3, 4), S } });
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2" }));

    FigureRecord* spline = Build({ { Point("5", 0, 0), SP }, { Point("6", 0.000001, 0), SP },
        { Point("7", 1, 0), SP }, { Point("7", 1, 0), SP } });
    EXPECT_EQ(Ids(spline), (std::vector<std::string> { "5", "7" }));
    EXPECT_EQ(Types(spline), (std::vector<int> { 6, 6 }));
}

TEST_F(FigureDatabase, NewFiguresTakeTheLowestFreeNumberAndTheirCodesSequence)
{
    app->GetJobSettings()->figure_number = 1;
    FigureRecord* a = Build({ { Point("1", 0, 0), S } }, curb);
    FigureRecord* b = Build({ { Point("2", 1, 0), S } }, curb);
    FigureRecord* c = Build({ { Point("3", 2, 0), S } }, fence);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(c->number, 3);
    EXPECT_EQ(a->sequence, 1);
    EXPECT_EQ(b->sequence, 2);
    EXPECT_EQ(c->sequence, 1);
    EXPECT_STREQ(a->description, "CURB");
    c->number = 4; // figures 1, 2 and 4

    struct Case {
        int start;
        int expected;
    };
    for (const Case& test :
        { Case { 0, 3 }, Case { 5, 5 }, Case { 40000, 3 }, Case { -7, 3 }, Case { 4, 5 } })
        EXPECT_EQ(figures->NextFreeFigureNumber(test.start), test.expected) << test.start;

    CFigureDatabase empty;
    EXPECT_EQ(empty.NextFreeFigureNumber(9), 9);
    EXPECT_EQ(empty.NextSequenceForCode(nullptr), 0);
}

TEST_F(FigureDatabase, EveryNodeIsWrittenThroughToTheTable)
{
    Build({ { Point("1", 0, 0), S }, { Point("22", 1, 0), S }, { Point("3", 2, 0), ARCC },
              { Point("4", 3, 0), S } },
        curb);
    std::vector<FigureRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].pointId, CString("22"));
    EXPECT_EQ(rows[2].nodeType, 1);
    EXPECT_EQ(rows[3].nodeNumber, 4);
    EXPECT_EQ(rows[0].code, CString("CURB"));
    EXPECT_EQ(rows[0].sequence, 1);

    // NODE_ID is right-justified in its 32 characters on the disk.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Base() + "_figures.dbf", bytes));
    EXPECT_NE(bytes.find(std::string(30, ' ') + "22"), std::string::npos);
}

TEST_F(FigureDatabase, ReversingGivesTheLowestFreeNumberAboveTheOldOne)
{
    FigureRecord* other = Build({ { Point("9", 0, 9), S }, { Point("8", 1, 9), S } }); // number 1
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 5, 5), ARC3 },
        { Point("3", 10, 0), S }, { Point("4", 20, 0), S } }); // number 2
    other->number = 3; // free numbers above 2: 4
    FigureNode* second = figure->first_node->next->next; // "3", which starts the segment to "4"
    FigureNode* start = figures->ReverseFigure(figure, second);
    EXPECT_EQ(figure->number, 4);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "4", "3", "2", "1" }));
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 0, 3, 0 })); // types stay with their nodes
    EXPECT_EQ(Numbers(figure), (std::vector<int> { 1, 2, 3, 4 }));
    // "3" started the segment to "4"; reversed, "4" starts it.
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->point.id, "4");
    // Reversed back, the node "2" (the arc's middle, which starts nothing)
    // answers the arc's start "1".
    FigureNode* middle = figure->first_node->next->next; // "2"
    EXPECT_STREQ(figures->ReverseFigure(figure, middle)->point.id, "1");
    EXPECT_EQ(figure->number, 5);

    std::vector<FigureRow> rows = Rows();
    int underOld = 0, underNew = 0;
    for (const FigureRow& row : rows) {
        underOld += row.figureNumber == 2;
        underNew += row.figureNumber == 5;
    }
    EXPECT_EQ(underOld, 0);
    EXPECT_EQ(underNew, 4);
}

TEST_F(FigureDatabase, DeletingTheMiddleSegmentLeavesTwoFigures)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S }, { Point("3", 2, 0), S },
                                     { Point("4", 3, 0), S } },
        fence);
    figures->DeleteSegment(figure->first_node->next);
    ASSERT_EQ(figures->GetFigureCount(), 2);
    FigureRecord* split = figures->GetFirstFigure();
    EXPECT_NE(split, figure);
    EXPECT_EQ(split->number, 2);
    EXPECT_EQ(split->code, fence);
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(Ids(split), (std::vector<std::string> { "3", "4" }));
    EXPECT_EQ(Numbers(split), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(figure->node_count, 2);
    EXPECT_EQ(split->node_count, 2);

    // The table says the same after a reload.
    OpenProject();
    ASSERT_EQ(figures->GetFigureCount(), 2);
    FigureRecord* reloaded = figures->FindFigure(2);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(Ids(reloaded), (std::vector<std::string> { "3", "4" }));
    EXPECT_EQ(Ids(figures->FindFigure(1)), (std::vector<std::string> { "1", "2" }));
}

TEST_F(FigureDatabase, DeletingSegmentsAtTheEndsAndOfArcs)
{
    // The only segment of a two-node figure: the figure goes.
    FigureRecord* two = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S } });
    figures->DeleteSegment(two->first_node);
    EXPECT_EQ(figures->GetFigureCount(), 0);

    // The arc at the end of a figure: its middle and end nodes go.
    FigureRecord* arc = Build({ { Point("1", 0, 0), S }, { Point("2", 10, 0), S },
        { Point("3", 15, 5), ARC3 }, { Point("4", 20, 0), S } });
    figures->DeleteSegment(arc->first_node->next);
    EXPECT_EQ(Ids(arc), (std::vector<std::string> { "1", "2" }));

    // The arc at the start: the figure starts at the arc's end.
    FigureRecord* first = Build({ { Point("5", 0, 0), S }, { Point("6", 5, 5), ARCC },
        { Point("7", 10, 0), S }, { Point("8", 20, 0), S } });
    figures->DeleteSegment(first->first_node);
    EXPECT_EQ(Ids(first), (std::vector<std::string> { "7", "8" }));

    // An arc in the middle: split at its end, the middle node goes.
    FigureRecord* middle = Build({ { Point("11", 0, 0), S }, { Point("12", 10, 0), S },
        { Point("13", 15, 5), ARC3 }, { Point("14", 20, 0), S }, { Point("15", 30, 0), S } });
    const int before = figures->GetFigureCount();
    figures->DeleteSegment(middle->first_node->next);
    EXPECT_EQ(figures->GetFigureCount(), before + 1);
    EXPECT_EQ(Ids(middle), (std::vector<std::string> { "11", "12" }));
    EXPECT_EQ(Ids(figures->GetFirstFigure()), (std::vector<std::string> { "14", "15" }));

    // A last node starts no segment: nothing is removed.
    FigureNode* last = CFigureDatabase::GetLastNode(middle);
    figures->DeleteSegment(last);
    EXPECT_EQ(Ids(middle), (std::vector<std::string> { "11", "12" }));
}

TEST_F(FigureDatabase, DeletingAPointReachesTheFiguresThatHoldIt)
{
    // Figures are walked newest first: C, then B. C loses its last segment,
    // B its segment 1-7 and 7-2 (the rest 2-3 splits off).
    FigureRecord* b = Build({ { Point("1", 0, 0), S }, { Point("7", 1, 0), S }, { Point("2", 2, 0), S },
        { Point("3", 3, 0), S } });
    FigureRecord* c = Build({ { Point("4", 0, 5), S }, { Point("5", 1, 5), S }, { Point("7", 1, 0), S } });
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    figures->DeletePointFromFigures("7");
    for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
        for (const std::string& id : Ids(figure))
            EXPECT_NE(id, "7") << "figure " << figure->number;
    for (const FigureRow& row : Rows())
        EXPECT_NE(row.pointId, CString("7"));
    bool sawFourFive = false, sawTwoThree = false;
    for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next) {
        sawFourFive |= Ids(figure) == std::vector<std::string> { "4", "5" };
        sawTwoThree |= Ids(figure) == std::vector<std::string> { "2", "3" };
    }
    EXPECT_TRUE(sawFourFive);
    EXPECT_TRUE(sawTwoThree);
}

TEST_F(FigureDatabase, APointThatIsAFiguresOnlyNodeDeletesThatFigureAndEveryOtherFigureLosesItToo)
{
    // Walked newest first: C loses its segment 5-7, A (only node 7) goes, and
    // B, the oldest, still loses 7: its rows go too, so no export bends
    // through the point and a later point 7 cannot come back into B.
    MessageBoxRecorder boxes;
    FigureRecord* b = Build({ { Point("1", 0, 0), S }, { Point("7", 1, 0), S }, { Point("2", 2, 0), S },
                                { Point("3", 3, 0), S } },
        curb);
    FigureRecord* a = Build({ { Point("7", 1, 0), S } });
    FigureRecord* c = Build({ { Point("4", 0, 5), S }, { Point("5", 1, 5), S }, { Point("7", 1, 0), S } });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(figures->DeletePointFromFigures("7"), 1);
    // A went; B was cut at 7: 1 alone is no line, 2-3 goes on as a figure
    // of its own.
    EXPECT_EQ(figures->GetFigureCount(), 2);
    EXPECT_EQ(Ids(c), (std::vector<std::string> { "4", "5" }));
    std::vector<std::vector<std::string>> left;
    for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
        left.push_back(Ids(figure));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::vector<std::string>> { { "2", "3" }, { "4", "5" } }));
    for (const FigureRow& row : Rows())
        EXPECT_NE(row.pointId, CString("7"));

    // The crew is told which line the delete cut (C only lost its end).
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, CString("Delete Point"));
    EXPECT_EQ(boxes.boxes[0].text, CString("Point 7 is deleted: line CURB:1 is cut where it stood."));

    // Reopened, and with a new point 7 stored, no figure holds 7.
    Point("7", 1, 0);
    OpenProject();
    left.clear();
    for (FigureRecord* figure = figures->GetFirstFigure(); figure != nullptr; figure = figure->next)
        left.push_back(Ids(figure));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::vector<std::string>> { { "2", "3" }, { "4", "5" } }));
}

TEST_F(FigureDatabase, ADeleteTellsOfEachLineItCutAndOfNoLineItOnlyShortened)
{
    // Cut inside: a straight line and a spline. Not cut: a line's end, a
    // line's start, an arc's middle point (the arc goes, the line is not
    // cut at the point).
    struct Case {
        const char* name;
        std::vector<std::pair<cogo_point_rec, int>> steps;
        bool cut;
    };
    const std::vector<Case> cases = {
        { "inside a straight line", { { Point("1", 0, 0), S }, { Point("9", 1, 0), S }, { Point("2", 2, 0), S } }, true },
        { "inside a spline", { { Point("1", 0, 0), SP }, { Point("9", 1, 1), SP }, { Point("2", 2, 0), SP } }, true },
        { "at the line's end", { { Point("1", 0, 0), S }, { Point("2", 1, 0), S }, { Point("9", 2, 0), S } }, false },
        { "at the line's start", { { Point("9", 0, 0), S }, { Point("1", 1, 0), S }, { Point("2", 2, 0), S } }, false },
        { "an arc's middle point",
            { { Point("1", 0, 0), S }, { Point("9", 1, 1), ARC3 }, { Point("2", 2, 0), S }, { Point("3", 3, 0), S } },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        FigureRecord* figure = Build(c.steps, fence);
        ASSERT_NE(figure, nullptr);
        const CString label = CFigureDatabase::FormatFigureLabel(figure);
        ASSERT_EQ(figures->DeletePointFromFigures("9"), 1);
        if (c.cut) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, "Point 9 is deleted: line " + label + " is cut where it stood.");
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
        for (FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
            for (const std::string& id : Ids(f))
                EXPECT_NE(id, "9");
        while (figures->GetFirstFigure() != nullptr)
            figures->DeleteFigure(figures->GetFirstFigure(), true);
    }
}

TEST_F(FigureDatabase, ClosingNeedsThreeNodes)
{
    MessageBoxRecorder boxes;
    FigureRecord* two = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S } });
    figures->CloseFigure(two);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, CString("Figure contains only 1 segment. Cannot be closed."));
    EXPECT_EQ(boxes.boxes[0].caption, CString("Close Figure"));
    EXPECT_EQ(CFigureDatabase::CountNodes(two), 2);
    EXPECT_EQ(two->closed, 0);

    FigureRecord* three
        = Build({ { Point("3", 0, 0), S }, { Point("4", 1, 0), S }, { Point("5", 1, 1), S } });
    figures->CloseFigure(three);
    EXPECT_EQ(Ids(three), (std::vector<std::string> { "3", "4", "5", "3" }));
    EXPECT_EQ(three->closed, 1);
    EXPECT_EQ(three->status, 1);
    EXPECT_TRUE(CFigureDatabase::IsFigureClosed(three));
}

TEST_F(FigureDatabase, LabelsShowCodeAndSequence)
{
    FigureRecord* coded = Build({ { Point("1", 0, 0), S } }, curb);
    EXPECT_EQ(CFigureDatabase::FormatFigureLabel(coded), CString("CURB:1"));

    FigureRecord* plain = Build({ { Point("2", 0, 0), S } });
    std::snprintf(plain->description, sizeof plain->description, "%s", "Ditch");
    EXPECT_EQ(CFigureDatabase::FormatFigureLabel(plain), CString("No Desc:0Ditch"));
    std::snprintf(plain->description, sizeof plain->description, "%s", "NO DESC");
    EXPECT_EQ(CFigureDatabase::FormatFigureLabel(plain), CString("No Desc:0"));
    EXPECT_EQ(CFigureDatabase::FormatFigureLabel(nullptr), CString());
}

TEST_F(FigureDatabase, SplinesAndLinesSwitchAndAreStored)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 5, 5), ARC3 },
        { Point("3", 10, 0), S }, { Point("4", 20, 0), S } });
    figures->ConvertFigureToSplines(figure);
    EXPECT_EQ(Types(figure), (std::vector<int> { 6, 3, 6, 6 }));
    EXPECT_TRUE(CFigureDatabase::HasSplineNodes(figure));
    std::vector<FigureRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].nodeType, 6);
    figures->ConvertFigureToLines(figure);
    EXPECT_EQ(Types(figure), (std::vector<int> { 0, 3, 0, 0 }));
    EXPECT_FALSE(CFigureDatabase::HasSplineNodes(figure));
}

TEST_F(FigureDatabase, RenamedAndEditedPointsAreFollowed)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S } });
    CCgPoint* point = points->FindPoint("2");
    point->SetX(50.0);
    figures->RefreshPointInFigures(point);
    EXPECT_DOUBLE_EQ(figure->first_node->next->point.east, 50.0);

    figures->RenamePointInFigures("2", "2A", point);
    EXPECT_STREQ(figure->first_node->next->point.id, "2A");
    EXPECT_EQ(Rows()[1].pointId, CString("2A"));
}

TEST_F(FigureDatabase, FiguresAreRelinkedWhenTheCodeListChanges)
{
    FigureRecord* figure = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S } }, fence);
    ASSERT_EQ(figure->code, fence);

    // Deleting the code: the figure moves to the no-code entry first.
    figures->RelinkFeatureCodes(fence);
    cogo_fcf_remove(fence);
    fence = nullptr;
    EXPECT_EQ(figure->code, noCode);

    // Reloading the list (every entry freed and made anew): the figure
    // takes the new entry of its code's name.
    FigureRecord* kerb = Build({ { Point("3", 0, 0), S } }, curb);
    cogo_fcf_free();
    noCode = NewCode(nullptr, "", "No Desc");
    curb = NewCode(noCode, "curb", "Kerb");
    figures->RelinkFeatureCodes();
    EXPECT_EQ(kerb->code, curb);
    EXPECT_EQ(figure->code, noCode);
}

TEST_F(FigureDatabase, ProjectLoadLinksFiguresToTheCodesLoadedLater)
{
    Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S } }, curb);
    // Load order of a project: the figures may be read before the code list
    // is (re)loaded; relinking afterwards leaves no figure on a freed entry.
    cogo_fcf_free();
    OpenProject();
    FigureRecord* figure = figures->GetFirstFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->code, nullptr);
    noCode = NewCode(nullptr, "", "No Desc");
    curb = NewCode(noCode, "CURB", "Kerb");
    figures->RelinkFeatureCodes();
    EXPECT_EQ(figure->code, curb);
}

TEST_F(FigureDatabase, TheUserInterfaceAndGnssThreadsShareOneLock)
{
    for (int i = 0; i < 200; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%d", i + 1);
        Point(id, i * 1.0, (i % 7) * 1.0);
    }
    FigureRecord* shared = Build({ { Point("1000", -5, -5), S } });
    auto worker = [&](int first) {
        for (int i = first; i < 200; i += 2) {
            char id[16];
            std::snprintf(id, sizeof id, "%d", i + 1);
            cogo_point_rec record;
            cogo_point_init(&record);
            points->FindPoint(id)->ToCogoPoint(&record);
            figures->AddPointToFigure(&record, S, nullptr, shared, 0, 0);
            if (i % 10 == 0)
                figures->AddPointToFigure(&record, S, nullptr, nullptr, 0, 0);
            figures->SetCurrentFigure(shared->number);
        }
    };
    std::thread gnss(worker, 0);
    std::thread ui(worker, 1);
    gnss.join();
    ui.join();
    EXPECT_EQ(CFigureDatabase::CountNodes(shared), 201);
    EXPECT_EQ(shared->node_count, 201);
    EXPECT_EQ(figures->GetFigureCount(), 21);
    std::vector<int> numbers;
    for (FigureRecord* f = figures->GetFirstFigure(); f != nullptr; f = f->next)
        numbers.push_back(f->number);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(Rows().size(), 221u);
    std::vector<int> order = Numbers(shared);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], static_cast<int>(i + 1));
}

TEST_F(FigureDatabase, ConfirmedDeletionRemovesTheFigureAndItsRows)
{
    MessageBoxRecorder yes(IDYES);
    FigureRecord* figure
        = Build({ { Point("1", 0, 0), S }, { Point("2", 1, 0), S }, { Point("3", 2, 0), S } });
    figures->SetCurrentFigure(figure->number);
    EXPECT_TRUE(figures->ConfirmDeleteFigure(figure));
    ASSERT_EQ(yes.boxes.size(), 1u);
    EXPECT_EQ(yes.boxes[0].text, CString("Delete line from point 1 to point 3 (2 segments)?"));
    EXPECT_EQ(figures->GetFigureCount(), 0);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_TRUE(Rows().empty());
}

} // namespace kw_figure_database_test
using namespace kw_figure_database_test;
