// What the coding bar hears from the figures database and the automap
// library: the commands posted to its window (2343 when figures are made,
// split or converted; 2268 when a code is handed out), and the current
// line with its text.
#include "FigureToolsFixture.h"

#include "model/CAutomapLibrary.h"
#include "shell/TopoToolbar1.h"

#include <vector>

namespace kw_coding_bar_notices_test {

class CodingBarNotices : public FigureToolsFixture {
protected:
    CTopoToolbar1* Bar() { return app->GetTopoToolbar1(); }
    // The WM_COMMAND ids queued for the bar's window, taken off the queue.
    std::vector<WPARAM> TakeBarCommands()
    {
        std::vector<WPARAM> commands;
        MSG msg;
        while (::PeekMessage(&msg, Bar()->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            EXPECT_EQ(msg.lParam, 0);
            commands.push_back(msg.wParam);
        }
        return commands;
    }
};

TEST_F(CodingBarNotices, TheBarHasItsWindowOnTheFrame)
{
    ASSERT_NE(Bar()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(::GetParent(Bar()->GetSafeHwnd()), frame.GetSafeHwnd());
}

TEST_F(CodingBarNotices, FiguresMadeOrSplitAreAnnounced)
{
    TakeBarCommands();
    // A new figure is announced; a node added to it is not.
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight } }, curb);
    EXPECT_EQ(TakeBarCommands(), std::vector<WPARAM> { 2343 });
    cogo_point_rec second = Point("2", 10, 0);
    cogo_point_rec third = Point("3", 20, 0);
    cogo_point_rec fourth = Point("4", 30, 0);
    figures->AddPointToFigure(&second, LineCommandStraight, curb, figure, 0, 0);
    figures->AddPointToFigure(&third, LineCommandStraight, curb, figure, 0, 0);
    figures->AddPointToFigure(&fourth, LineCommandStraight, curb, figure, 0, 0);
    EXPECT_TRUE(TakeBarCommands().empty());
    // Deleting the middle segment splits the figure.
    figures->DeleteSegment(figure->first_node->next);
    EXPECT_EQ(figures->GetFigureCount(), 2);
    EXPECT_EQ(TakeBarCommands(), std::vector<WPARAM> { 2343 });
}

TEST_F(CodingBarNotices, TheCurrentFigureReachesTheBar)
{
    FigureRecord* figure = Build(
        { { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight } }, curb);
    figures->SetCurrentFigure(figure->number);
    EXPECT_EQ(Bar()->GetActiveFigureNode(), CFigureDatabase::GetLastNode(figure));
    figures->SetCurrentFigure(0);
    EXPECT_EQ(Bar()->GetActiveFigureNode(), nullptr);

    // Chosen from a list: the bar also shows the figure's label.
    figure->sequence = 3;
    figures->SelectCurrentFigure(figure);
    EXPECT_EQ(figures->GetCurrentFigure(), figure);
    EXPECT_EQ(Bar()->GetActiveFigureNode(), CFigureDatabase::GetLastNode(figure));
    EXPECT_EQ(Bar()->GetLineText(), "CURB:3");
    // Deleting the current figure clears the bar's current line.
    figures->DeleteFigure(figure, true);
    EXPECT_EQ(Bar()->GetActiveFigureNode(), nullptr);
}

TEST_F(CodingBarNotices, EveryCodeTheAutomapLibraryHandsOutIsAnnounced)
{
    CAutomapLibrary library;
    TakeBarCommands();
    struct Case {
        const char* code;
        bool handedOut;
    } cases[] = {
        { "MH", true }, // new
        { "MH", true }, // known
        { "", false },
        { "A,B", false },
    };
    for (const Case& c : cases) {
        CAutomapEntry* entry = library.GetEntry(c.code);
        EXPECT_EQ(entry != nullptr, c.handedOut) << c.code;
        EXPECT_EQ(TakeBarCommands(), c.handedOut ? std::vector<WPARAM> { 2268 } : std::vector<WPARAM> {})
            << c.code;
    }
    library.Clear();
}

TEST_F(CodingBarNotices, NothingIsPostedWithoutTheBarsWindow)
{
    Bar()->DestroyWindow();
    UiPumpUntilIdle();
    CAutomapLibrary library;
    EXPECT_NE(library.GetEntry("TREE"), nullptr);
    Build({ { Point("1", 0, 0), LineCommandStraight } }, curb);
    MSG msg;
    EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    library.Clear();
}

} // namespace kw_coding_bar_notices_test
using namespace kw_coding_bar_notices_test;
