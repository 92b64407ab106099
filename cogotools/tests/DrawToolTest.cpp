// The drawing tool's geometry and its stored steps: lines and arcs from a
// start point, the OB record, taking over an existing point, a refused
// store, and undo deleting only the points the step stored.
#include "CogoToolsFixture.h"

#include "cogotools/CDrawToolbar.h"
#include "cogotools/CogoToolSupport.h"
#include "foundation/cogo_job.h"
#include "foundation/tests/ScaleFactorScope.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "records/CFigureTable.h"
#include "totalstation/CT2Instrument.h"

#include <cmath>

// Drives the drawing tool bar and checks what a step leaves behind: points in the database, nodes
// in the figure, and OB and DP lines in the raw file. The tests start at S, east 1000 and north
// 1000, and new points are numbered from 100, the current ID set by the base class. Most call the
// bar's methods directly; DrawToolUiTest goes through the controls instead.
class DrawToolTest : public CogoToolsFixture {
protected:
    void SetUp() override
    {
        CogoToolsFixture::SetUp();
        // S has to exist before the bar is opened on it as the start point.
        Point("S", 1000, 1000, 50, "FENCE");
        Frame()->ShowDrawToolbar(1, "S", nullptr);
        UiPumpUntilIdle();
    }
    // The frame is asked on each call, so a test that closes and reopens the tool holds no old
    // pointer.
    CDrawToolbar* Bar() { return Frame()->GetDrawToolbar(); }
    bool Exists(const char* id) { return points->FindPoint(id) != nullptr; }
};

TEST_F(DrawToolTest, TurnButtonsWrapTheDirection)
{
    // The direction stays within one full circle both ways: 350 + 30 = 380 becomes 20, and 10 - 15
    // = -5 becomes 355.
    struct Case {
        double start, increment;
        int sign;
        double expected;
    } cases[] = { { 350, 30, 1, 20 }, { 350, 30, -1, 320 }, { 10, 15, -1, 355 }, { 0, 90, 1, 90 } };
    for (const Case& c : cases) {
        Bar()->SetDirection(c.start);
        Bar()->SetIncrement(c.increment);
        Bar()->Turn(c.sign);
        EXPECT_NEAR(Bar()->GetDirection(), c.expected, 1e-9) << c.start << " " << c.sign;
    }
}

TEST_F(DrawToolTest, ArcsByAngleLengthAndChord)
{
    // The arcs are solved from a free point at 0,0, so nothing is stored and the expected ends can
    // be read off directly.
    cogo_point_rec start;
    cogo_point_init(&start);
    start.north = 0;
    start.east = 0;
    start.elevation = 0;
    // All four cases are the same quarter circle of radius 10, heading north. Turning right
    // (rotation 0) it ends 10 east and 10 north, heading 90; turning left it ends 10 west, heading
    // 270. The quarter is given as an angle of 90, a length of 10 x pi / 2 = 15.708 or a chord of
    // 10 x root 2 = 14.142.
    struct Case {
        int rotation, kind;
        double value, east, north, next;
    } cases[] = {
        { 0, CDrawToolbar::ValueAngle, 90, 10, 10, 90 },
        { 1, CDrawToolbar::ValueAngle, 90, -10, 10, 270 },
        { 0, CDrawToolbar::ValueLength, 10 * M_PI / 2, 10, 10, 90 },
        { 0, CDrawToolbar::ValueChord, 10 * std::sqrt(2.0), 10, 10, 90 },
    };
    Bar()->SetDrawMode(CDrawToolbar::ModeArc);
    Bar()->SetDirection(0);
    Bar()->SetRadius(10);
    for (const Case& c : cases) {
        Bar()->SetRotation(c.rotation);
        // The kind goes before the value, because choosing a kind can reset the value, as the
        // check after the loop shows for a chord.
        Bar()->SetArcValueKind(c.kind);
        Bar()->SetArcValue(c.value);
        cogo_point_rec end, centre;
        double next = 0;
        ASSERT_EQ(Bar()->Solve(start, &end, &next, &centre), 1);
        EXPECT_NEAR(end.east, c.east, 1e-9);
        EXPECT_NEAR(end.north, c.north, 1e-9);
        EXPECT_NEAR(next, c.next, 1e-9);
    }
    // Length and Chord start at 0; a chord longer than the diameter or a
    // radius of 0 has no arc.
    Bar()->SetArcValueKind(CDrawToolbar::ValueChord);
    // The last case already left the kind at Chord with a value of 14.142, so even choosing the
    // same kind again clears it.
    EXPECT_EQ(Bar()->GetArcValue(), 0.0);
    cogo_point_rec end, centre;
    double next = 0;
    EXPECT_EQ(Bar()->Solve(start, &end, &next, &centre), 0);
    // The diameter is 2 x 10 = 20, so a chord of 20.5 cannot fit in the circle.
    Bar()->SetArcValue(20.5);
    EXPECT_EQ(Bar()->Solve(start, &end, &next, &centre), 0);
    // Going back to an angle takes the overlong chord out of play, leaving the radius of 0 as the
    // reason for the refusal.
    Bar()->SetArcValueKind(CDrawToolbar::ValueAngle);
    Bar()->SetRadius(0);
    EXPECT_EQ(Bar()->Solve(start, &end, &next, &centre), 0);
}

TEST_F(DrawToolTest, LineStoreWritesPointFigureAndObservationAndChains)
{
    // Due east by 10 from S gives east 1010, north 1000. GetX is the east and GetY the north, and
    // the elevation of S is carried along.
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    Bar()->OnStore();
    CCgPoint* stored = points->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetY(), 1000.0, 1e-9);
    EXPECT_NEAR(stored->GetX(), 1010.0, 1e-9);
    EXPECT_NEAR(stored->GetZ(), 50.0, 1e-9);
    const auto ob = RawLines("OB,");
    ASSERT_EQ(ob.size(), 1u);
    EXPECT_NE(ob[0].find("OPS,FP100,"), std::string::npos) << ob[0];
    EXPECT_NE(ob[0].find("SD10.0000"), std::string::npos) << ob[0];
    // The stored end becomes the next start; this is what lets repeated stores chain. The first
    // step gives the figure two nodes, S and 100.
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "100");
    ASSERT_NE(Bar()->GetCurrentFigure(), nullptr);
    EXPECT_EQ(CFigureDatabase::CountNodes(Bar()->GetCurrentFigure()), 2);
    // The next step goes on from 100 and extends the figure.
    Bar()->OnStore();
    EXPECT_TRUE(Exists("101"));
    EXPECT_EQ(CFigureDatabase::CountNodes(Bar()->GetCurrentFigure()), 3);
    // A point step drops the figure.
    Bar()->SetDrawMode(CDrawToolbar::ModePntByLine);
    Bar()->OnStore();
    EXPECT_TRUE(Exists("102"));
    // The point is stored but joins no line, so a later line step cannot run on from the old
    // figure.
    EXPECT_EQ(Bar()->GetCurrentFigure(), nullptr);
}

TEST_F(DrawToolTest, LineIsLaidOutOnTheGridByTheScaleFactor)
{
    {
        // With a factor of 2 the typed 10 covers 20 on the grid, so the point lies at north 1020.
        // The OB record keeps the measured 10. The factor's object ends with this block, before
        // the checks run.
        ScaleFactorScope scale(2.0, app->GetJobSettings());
        Bar()->SetDirection(0);
        Bar()->SetDistance(10);
        Bar()->OnStore();
    }
    CCgPoint* stored = points->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetY(), 1020.0, 1e-9);
    const auto ob = RawLines("OB,");
    ASSERT_EQ(ob.size(), 1u);
    EXPECT_NE(ob[0].find("SD10.0000"), std::string::npos) << ob[0];
}

TEST_F(DrawToolTest, ArcUndoDeletesEndAndCentreWithDpRecords)
{
    Bar()->SetDrawMode(CDrawToolbar::ModeArc);
    Bar()->SetRadius(10);
    // One arc step uses two IDs, the centre taking 100 and the end 101. Undo has to remove both,
    // write a DP record for each, and put the start back to S.
    Bar()->OnStore();
    EXPECT_TRUE(Exists("100")); // centre first
    EXPECT_TRUE(Exists("101"));
    Bar()->OnUndo();
    EXPECT_FALSE(Exists("100"));
    EXPECT_FALSE(Exists("101"));
    EXPECT_EQ(RawLines("DP,").size(), 2u);
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "S");
}

// An arc's new centre reaches the raw file: a project rebuilt from it alone
// holds it.
TEST_F(DrawToolTest, AnArcsCentreComesBackFromARebuild)
{
    Bar()->SetDrawMode(CDrawToolbar::ModeArc);
    Bar()->SetRadius(10);
    Bar()->OnStore();
    ASSERT_TRUE(Exists("100"));
    // The check replays the raw file into an empty database, so a centre held only in memory would
    // be missing there.
    ExpectRebuildGives({ "100" });
}

// An arc step adds two nodes (centre and end); its undo takes both out of
// the figure and the figures table, after a line step as after none.
TEST_F(DrawToolTest, ArcUndoTakesBothOfItsNodesOutOfTheFigureAndTheTable)
{
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    Bar()->OnStore(); // S to 100
    // The record is kept so that the same figure can be looked at after the undo, whatever the bar
    // then holds as its current one.
    FigureRecord* figure = Bar()->GetCurrentFigure();
    ASSERT_NE(figure, nullptr);
    Bar()->SetDrawMode(CDrawToolbar::ModeArc);
    Bar()->SetRadius(10);
    Bar()->OnStore(); // centre 101, end 102
    ASSERT_EQ(Ids(figure), (std::vector<std::string> { "S", "100", "101", "102" }));
    Bar()->OnUndo();
    // Only the arc's two nodes go; those of the line step before it stay, in the figure and in the
    // table alike, and the start falls back to 100.
    EXPECT_EQ(Ids(figure), (std::vector<std::string> { "S", "100" }));
    std::vector<std::string> rows;
    for (const FigureRow& row : Rows())
        rows.push_back(std::string(row.pointId));
    EXPECT_EQ(rows, (std::vector<std::string> { "S", "100" }));
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "100");
}

TEST_F(DrawToolTest, TakenOverPointIsNeverDeletedByUndo)
{
    // E lies 0.0005 east of where the line ends, at 1010, which is close enough for the tool to
    // ask whether to use it. The Yes is queued first because the question comes up inside OnStore.
    Point("E", 1010.0005, 1000, 50);
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    answers.push_back(IDYES);
    Bar()->OnStore();
    // No new point is made: the observation names E as its far point and E becomes the start.
    EXPECT_FALSE(Exists("100"));
    const auto ob = RawLines("OB,");
    ASSERT_EQ(ob.size(), 1u);
    EXPECT_NE(ob[0].find("FPE,"), std::string::npos) << ob[0];
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "E");
    // The undo leaves E in place and writes no DP record, since the step did not create that
    // point.
    Bar()->OnUndo();
    EXPECT_TRUE(Exists("E"));
    EXPECT_TRUE(RawLines("DP,").empty());
}

TEST_F(DrawToolTest, RefusedStoreKeepsStartAndStoresNothing)
{
    Point("100", 0, 0, 0); // the current ID is taken
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    Bar()->OnStore();
    // A refused store must leave no trace: the start, the raw file, the undo list and the current
    // figure are all as before, so the user can correct the ID and try again.
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "S");
    EXPECT_TRUE(RawLines("OB,").empty());
    EXPECT_EQ(Bar()->GetUndoCount(), 0u);
    EXPECT_EQ(Bar()->GetCurrentFigure(), nullptr);
}

TEST_F(DrawToolTest, ConnectAddsLineWorkAndUndoDeletesNoPoint)
{
    Point("T", 1020, 1000, 50);
    // Both ends exist already, so the step only adds the line from S to T. Its undo takes away
    // that line work and leaves no current figure.
    ASSERT_EQ(Bar()->ConnectPoints("T", nullptr, 0), 1);
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "T");
    Bar()->OnUndo();
    EXPECT_TRUE(Exists("T"));
    EXPECT_TRUE(Exists("S"));
    EXPECT_TRUE(RawLines("DP,").empty());
    EXPECT_EQ(Bar()->GetCurrentFigure(), nullptr);
}

// Through the bar as a surveyor uses it: typing, the buttons' states, the
// Store button, and the laser readings.
class DrawToolUiTest : public DrawToolTest {
protected:
    // Presses a button as the bar would see it. The messages are pumped first so that the enabled
    // state is up to date, and a disabled button fails the test, because a command sent directly
    // would get through where a user's click could not.
    void Click(UINT id)
    {
        UiPumpUntilIdle();
        CWnd* button = Bar()->GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowEnabled()) << id;
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    // Reads the state only after pending messages have run, since a value just set or typed may
    // not have reached the buttons yet.
    bool Enabled(UINT id)
    {
        UiPumpUntilIdle();
        return Bar()->GetDlgItem(id)->IsWindowEnabled() != FALSE;
    }
    // Store+ opens a modal dialog: the answer is queued just before.
    void PressStorePlus()
    {
        // The send does not return until the dialog is closed, so AnswerStore must be called
        // before this or nothing would answer it.
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_STORE_PLUS, BN_CLICKED),
            reinterpret_cast<LPARAM>(Bar()->GetDlgItem(CDrawToolbar::IDC_STORE_PLUS)->GetSafeHwnd()));
        UiPumpUntilIdle();
    }
    // Selects the mode and then sends the change notice itself, because a selection made from code
    // does not cause one.
    void ChooseMode(int mode)
    {
        Bar()->GetModeList().SelectValue(mode, 1);
        Bar()->SendMessage(WM_COMMAND, MAKEWPARAM(CDrawToolbar::IDC_MODE, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(Bar()->GetModeList().GetSafeHwnd()));
        UiPumpUntilIdle();
    }
};

// The arc's rotation buttons clicked with the mouse: the one clicked is the
// one pressed, a second click on it leaves it pressed.
TEST_F(DrawToolUiTest, TheRotationButtonsShowTheRotationClicked)
{
    ChooseMode(CDrawToolbar::ModeArc);
    auto button = [this](UINT id) { return dynamic_cast<CToolButton*>(Bar()->GetDlgItem(id)); };
    ASSERT_NE(button(CDrawToolbar::IDC_CCW), nullptr);
    ASSERT_TRUE(button(CDrawToolbar::IDC_CCW)->IsWindowVisible());
    // Each button is clicked twice in a row. A plain toggle would come up again on the second
    // click; here the clicked one must stay down and the other up.
    const struct {
        UINT click;
        bool ccw;
    } steps[] = { { CDrawToolbar::IDC_CCW, true }, { CDrawToolbar::IDC_CCW, true }, { CDrawToolbar::IDC_CW, false },
        { CDrawToolbar::IDC_CW, false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        UiClickCenter(button(step.click)->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(button(CDrawToolbar::IDC_CCW)->GetCheck() != FALSE, step.ccw);
        EXPECT_EQ(button(CDrawToolbar::IDC_CW)->GetCheck() != FALSE, !step.ccw);
    }
}

TEST_F(DrawToolUiTest, TypedLineIsStoredByTheButtonAndUndone)
{
    EXPECT_EQ(Frame()->GetToolbarMode(), 16);
    EXPECT_EQ(std::string(cogotool::BoxText(Bar()->GetStartBox())), "S");
    EXPECT_FALSE(Enabled(CDrawToolbar::IDC_STORE)); // distance 0
    EXPECT_FALSE(Enabled(CDrawToolbar::IDC_UNDO));
    // Typing the direction moves the focus out of the distance box, and Leave does the same for
    // the direction, so both values are taken before Store is checked.
    Type(Bar()->GetDistanceBox(), "10");
    Type(Bar()->GetDirectionBox(), "90");
    Leave(Bar()->GetModeList());
    EXPECT_TRUE(Enabled(CDrawToolbar::IDC_STORE));
    Click(CDrawToolbar::IDC_STORE);
    CCgPoint* stored = points->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetX(), 1010.0, 1e-9);
    EXPECT_EQ(std::string(cogotool::BoxText(Bar()->GetStartBox())), "100");
    EXPECT_TRUE(Enabled(CDrawToolbar::IDC_UNDO));
    Click(CDrawToolbar::IDC_UNDO);
    EXPECT_FALSE(Exists("100"));
    EXPECT_EQ(std::string(cogotool::BoxText(Bar()->GetStartBox())), "S");
    // The only step has been taken back, so there is nothing left to undo.
    EXPECT_FALSE(Enabled(CDrawToolbar::IDC_UNDO));
    // Connect Pnts stores nothing through Store.
    ChooseMode(CDrawToolbar::ModeConnect);
    EXPECT_FALSE(Enabled(CDrawToolbar::IDC_STORE));
    EXPECT_FALSE(Enabled(CDrawToolbar::IDC_STORE_PLUS));
}

TEST_F(DrawToolUiTest, UnknownStartIdKeepsTheFocusAndSays)
{
    Type(Bar()->GetStartBox(), "NOPE");
    // Leave pumps the messages, so by the checks below the bar has refused the ID, shown its
    // message and taken the focus back.
    Leave(Bar()->GetModeList());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "The entered point ID does not exist in the point database.");
    EXPECT_EQ(CWnd::GetFocus(), &Bar()->GetStartBox());
}

TEST_F(DrawToolUiTest, UndoLeavingThreeNodesStartsANewFigure)
{
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    Bar()->OnStore();
    Bar()->OnStore();
    // Two stores give S, 100 and 101. The pointer is kept to tell this figure from the one begun
    // after the undo.
    FigureRecord* first = Bar()->GetCurrentFigure();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CFigureDatabase::CountNodes(first), 3);
    Bar()->OnUndo();
    EXPECT_EQ(CFigureDatabase::CountNodes(first), 2);
    // Two nodes remain in the old figure, but the bar lets go of it, so the next store begins
    // another record instead of extending this one.
    EXPECT_EQ(Bar()->GetCurrentFigure(), nullptr);
    Bar()->OnStore();
    ASSERT_NE(Bar()->GetCurrentFigure(), nullptr);
    EXPECT_NE(Bar()->GetCurrentFigure(), first);
}

TEST_F(DrawToolUiTest, LaserDistanceStoresAtOnceAndDirectionOnlyTurns)
{
    CT2Instrument* instrument = app->GetInstrument();
    instrument->SetDistanceListener(Bar());
    T2LaserReading reading;
    // The first reading carries only a direction, so the bar turns to 180 and stores nothing.
    reading.direction = 180.0;
    instrument->StoreLaserReading(reading, 1);
    UiPumpUntilIdle();
    EXPECT_NEAR(Bar()->GetDirection(), 180.0, 1e-9);
    EXPECT_FALSE(Exists("100"));
    // The same reading now has a distance as well, and that alone triggers the store: 5 due south
    // of S is north 995.
    reading.distance = 5.0;
    instrument->StoreLaserReading(reading, 0);
    UiPumpUntilIdle();
    CCgPoint* stored = points->FindPoint("100");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetY(), 995.0, 1e-9);
    // After the tool closed a reading stores nothing.
    Frame()->ShowDrawToolbar(0, nullptr, nullptr);
    UiPumpUntilIdle();
    // The listener is still set and the reading still has its distance, so only the closed tool
    // can keep point 101 from being made.
    instrument->StoreLaserReading(reading, 0);
    UiPumpUntilIdle();
    EXPECT_FALSE(Exists("101"));
    // The instrument is told to forget the bar, so that no later reading is sent to it.
    instrument->SetDistanceListener(nullptr);
}

TEST_F(DrawToolUiTest, StorePlusGoesThroughTheStoreDialog)
{
    Bar()->SetDirection(90);
    Bar()->SetDistance(10);
    // The setters bypass the boxes, so the bar is refreshed before the button's state is asked
    // for.
    Bar()->Refresh();
    UiPumpUntilIdle();
    ASSERT_TRUE(Enabled(CDrawToolbar::IDC_STORE_PLUS));
    // The dialog stores under P1 in place of the current ID 100, and the chain goes on from P1.
    AnswerStore("P1");
    PressStorePlus();
    CCgPoint* stored = points->FindPoint("P1");
    ASSERT_NE(stored, nullptr);
    EXPECT_NEAR(stored->GetX(), 1010.0, 1e-9);
    EXPECT_EQ(RawLines("OB,").size(), 1u);
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "P1");
    // An arc cancelled at its centre stores nothing of the step.
    Bar()->SetDrawMode(CDrawToolbar::ModeArc);
    Bar()->SetRadius(10);
    Bar()->Refresh();
    ASSERT_TRUE(Enabled(CDrawToolbar::IDC_STORE_PLUS));
    // The centre is asked for first, and only this one answer is queued. Cancelling it must drop
    // the whole arc, so the single OB record and the single undo step are still those of the line
    // before it.
    AnswerStore(nullptr);
    PressStorePlus();
    EXPECT_EQ(RawLines("OB,").size(), 1u);
    EXPECT_EQ(Bar()->GetUndoCount(), 1u);
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "P1");
}

TEST_F(DrawToolTest, OpeningOnAFigureContinuesFromItsLastNode)
{
    Point("T", 1000, 1010, 50);
    const cogo_point_rec s = Point("S", 1000, 1000, 50), t = Point("T", 1000, 1010, 50);
    FigureRecord* figure = figures->AddPointToFigure(&s, 2332, nullptr, nullptr, 0, 0);
    ASSERT_NE(figure, nullptr);
    figures->AddPointToFigure(&t, 2332, nullptr, figure, 0, 0);
    // SetUp left the bar open on S, so it is closed first and then opened on the figure without a
    // start ID.
    Frame()->ShowDrawToolbar(0, nullptr, nullptr);
    Frame()->ShowDrawToolbar(1, nullptr, figure);
    UiPumpUntilIdle();
    EXPECT_EQ(std::string(Bar()->GetStartPoint()), "T");
    // T lies due north of S, so the last leg has direction 0. The store then adds a third node to
    // the figure that was passed in.
    EXPECT_NEAR(Bar()->GetDirection(), 0.0, 1e-9);
    Bar()->SetDistance(5);
    Bar()->OnStore();
    EXPECT_EQ(CFigureDatabase::CountNodes(figure), 3);
}

// A line by direction (in the setting's type, a south azimuth among them)
// and distance typed with more digits than the boxes show, at state-plane
// coordinates; the boxes left again without typing; then Store. The
// direction is taken as a north azimuth and keeps its digits, the box shows
// it in the setting's type, and the stored point lies where the typed line
// puts it.
TEST_F(DrawToolUiTest, ATypedLineIsTakenByTheDirectionTypeAndKeepsItsDigits)
{
    const double east0 = 6000000.456, north0 = 2000000.123;
    int n = 0;
    for (const FieldUnitCase& c : kFieldUnitCases) {
        SCOPED_TRACE(c.name);
        // The units are set before the bar is reopened, so its boxes are filled under the new
        // settings. Each case has its own IDs, S0 and D0, then S1 and D1, so the second does not
        // run into points of the first.
        UseUnits(c);
        const std::string start = "S" + std::to_string(n), stored = "D" + std::to_string(n);
        ++n;
        Point(start.c_str(), east0, north0, 50);
        SetCurrentPointId(stored.c_str());
        Frame()->ShowDrawToolbar(0, nullptr, nullptr);
        Frame()->ShowDrawToolbar(1, start.c_str(), nullptr);
        UiPumpUntilIdle();
        Type(Bar()->GetDirectionBox(), c.directionText);
        Type(Bar()->GetDistanceBox(), "100.12345");
        Leave(Bar()->GetModeList());
        // The first case is 123.45678 gons x 0.9 = 111.111102 degrees. The second is 225 30 25.4
        // from south, which is 180 less from north: about 45.507056.
        EXPECT_NEAR(Bar()->GetDirection(), c.azimuth, 1e-9);
        const double shown = units->ParseDirection(cogotool::BoxText(Bar()->GetDirectionBox()));
        // The box may differ by half of its last shown digit: 0.005 gon, which is 0.0045 degrees,
        // or half a second.
        const double step = c.angleUnit == CUnitsSettings::kUnitGons ? 0.005 * 0.9 : 0.5 / 3600.0;
        EXPECT_NEAR(shown, c.azimuth, step + 1e-9) << cogotool::BoxText(Bar()->GetDirectionBox());
        // Leaving a box untouched must not read its rounded text back. Taking 123.46 gons for
        // 123.45678 would move a point 100 away by about 0.005, far beyond the limit of 1e-6 used
        // below.
        ClickThrough({ &Bar()->GetDirectionBox(), &Bar()->GetDistanceBox() }, Bar()->GetModeList());
        EXPECT_NEAR(Bar()->GetDirection(), c.azimuth, 1e-9);
        Click(CDrawToolbar::IDC_STORE);
        const CCgPoint* point = points->FindPoint(stored.c_str());
        ASSERT_NE(point, nullptr);
        // Azimuths run clockwise from north, so the sine gives the east part and the cosine the
        // north part.
        const double az = c.azimuth * M_PI / 180.0;
        EXPECT_NEAR(point->GetX(), east0 + 100.12345 * std::sin(az), 1e-6);
        EXPECT_NEAR(point->GetY(), north0 + 100.12345 * std::cos(az), 1e-6);
    }
}
