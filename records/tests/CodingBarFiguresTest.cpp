// The coding bar beside the figures database: a figure made current is the
// bar's line (its code the description, its label the line text) and the
// arc toggle waits while the figure ends in an arc node.
#include "FigureToolsFixture.h"

#include "shell/TopoToolbar1.h"

namespace kw_coding_bar_figures_test {

class CodingBarFigures : public FigureToolsFixture {
protected:
    CTopoToolbar1* Bar() { return app->GetTopoToolbar1(); }
    CString Caption(UINT id)
    {
        CString text;
        Bar()->GetButton(id)->GetWindowText(text);
        return text;
    }
};

TEST_F(CodingBarFigures, ACurrentFigureIsTheBarsLineAndCode)
{
    Bar()->Activate();
    app->SetLineMode(0);
    FigureRecord* figure = Build(
        { { Point("1", 0, 0), LineCommandStraight }, { Point("2", 10, 0), LineCommandStraight } }, curb);
    figure->sequence = 4;
    Bar()->SetCurrentLine(figure);
    EXPECT_STREQ(app->GetCurrentDescription(), "CURB");
    EXPECT_EQ(app->GetLineMode(), LineCommandStraight);
    EXPECT_TRUE(Bar()->GetButton(CTopoToolbar1::IdLineToggle)->GetCheck());
    EXPECT_STREQ(Caption(CTopoToolbar1::IdLineButton), "CURB:4");
    EXPECT_EQ(Bar()->GetActiveFigureNode(), CFigureDatabase::GetLastNode(figure));

    // Switching the lit toggle off ends the line.
    Bar()->OnLineToggle();
    EXPECT_EQ(app->GetLineMode(), 0);
    EXPECT_EQ(figures->GetCurrentFigure(), nullptr);
    EXPECT_STREQ(Caption(CTopoToolbar1::IdLineButton), "<No Line>");
}

TEST_F(CodingBarFigures, TheArcToggleWaitsWhileTheFigureEndsInAnArcNode)
{
    Bar()->Activate();
    FigureRecord* figure = Build({ { Point("1", 0, 0), LineCommandStraight },
        { Point("2", 5, 5), LineCommandArcThroughPoint } });
    ASSERT_EQ(CFigureDatabase::GetLastNode(figure)->node_type, 3);
    figures->SetCurrentFigure(figure->number);
    Bar()->UpdateButtons();
    EXPECT_FALSE(Bar()->IsArcToggleEnabled());
    EXPECT_FALSE(Bar()->GetButton(CTopoToolbar1::IdArcToggle)->IsWindowEnabled());
    cogo_point_rec next = Point("3", 10, 0);
    figures->AddPointToFigure(&next, LineCommandStraight, nullptr, figure, 0, 0);
    Bar()->UpdateButtons();
    EXPECT_TRUE(Bar()->IsArcToggleEnabled());
    EXPECT_TRUE(Bar()->GetButton(CTopoToolbar1::IdArcToggle)->IsWindowEnabled());
}

} // namespace kw_coding_bar_figures_test
using namespace kw_coding_bar_figures_test;
