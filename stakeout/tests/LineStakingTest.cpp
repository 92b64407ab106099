// The Line Staking dialog on a figure of a straight run and a quarter arc:
// stepping stations and offsets, the intervals kept in the shared settings,
// choosing the line on the map, and the point staked at a station and
// offset against positions worked out here from the arc's circle.
#include "stakeout/tests/StakeEntryFixture.h"

#include "mapview/CSelectLineToolbar.h"
#include "platform/base/FileIo.h"
#include "records/CFigureDatabase.h"
#include "records/CLineCmdBar.h"
#include "shell/MainFrame.h"
#include "shell/tests/KeyPadDriving.h"
#include "stakeout/CLineStakeDlg.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace kw_line_staking_test {

constexpr int kStraight = 2332;
constexpr int kArcCentre = 2336;

// The combined scale factor of a job, put back to none when the test ends.
class ScaleFactorInUse {
public:
    explicit ScaleFactorInUse(cogo_job_rec* job)
        : m_job(job)
    {
    }
    ~ScaleFactorInUse() { Use(1.0); }
    void Use(double factor)
    {
        m_job->scale_factor = factor;
        cogo_set_scale_factor(factor);
        cogo_set_scale_factor_option(factor != 1.0 ? 1 : 0);
    }

private:
    cogo_job_rec* m_job;
};

// A grid position on the figure of the fixture (100 due east from E 1000
// N 5000, then a quarter arc of radius 50 turning left about E 1100
// N 5050): `along` and `across` (right +) are ground lengths from the
// line's first point, laid out times the factor k.
void OnTheFigure(double k, double along, double across, double* north, double* east)
{
    const double gridAlong = along * k, gridAcross = across * k;
    if (gridAlong <= 100.0) {
        *east = 1000.0 + gridAlong;
        *north = 5000.0 - gridAcross;
        return;
    }
    const double radius = 50.0;
    const double angle = (gridAlong - 100.0) / radius;
    const double r = radius + gridAcross;
    *north = 5050.0 - r * std::cos(angle);
    *east = 1100.0 + r * std::sin(angle);
}

} // namespace kw_line_staking_test
using namespace kw_line_staking_test;

class LineStakingTest : public StakeEntryFixture {
protected:
    void SetUp() override
    {
        StakeEntryFixture::SetUp();
        app->SetAppDirectory(PathOf(""));
        Connect();
        // 100 m due east from A, then a quarter arc turning left (north)
        // about the centre C 50 m north of B, ending at D.
        const cogo_point_rec a = Point("20", 5000.0, 1000.0, 100.0);
        const cogo_point_rec b = Point("21", 5000.0, 1100.0, 100.0);
        const cogo_point_rec c = Point("22", 5050.0, 1100.0, 100.0);
        const cogo_point_rec d = Point("23", 5050.0, 1150.0, 100.0);
        line = figures->AddPointToFigure(&a, kStraight, nullptr, nullptr, 0, 0);
        ASSERT_NE(line, nullptr);
        figures->AddPointToFigure(&b, kStraight, nullptr, line, 0, 0);
        figures->AddPointToFigure(&c, kArcCentre, nullptr, line, 0, 0);
        figures->AddPointToFigure(&d, kStraight, nullptr, line, 0, 0);
        ASSERT_EQ(CFigureDatabase::CountNodes(line), 4);
    }

    CLineStakeDlg* Open(FigureRecord* figure, int flag)
    {
        controller->StakeLine(figure, flag);
        UiPumpUntilIdle();
        return controller->GetLineStakingDialog();
    }
    CLineStakeDlg* dlg() { return controller->GetLineStakingDialog(); }
    void Press(UINT id)
    {
        UiClickCenter(dlg()->GetDlgItem(id)->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    void Type(UINT id, const char* text)
    {
        CWnd* box = dlg()->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
        dlg()->GetDlgItem(id == CLineStakeDlg::IdStakeOffset ? CLineStakeDlg::IdStartStation
                                                             : CLineStakeDlg::IdStakeOffset)
            ->SetFocus();
        UiPumpUntilIdle();
    }
    CString Text(UINT id)
    {
        CString text;
        dlg()->GetDlgItem(id)->GetWindowText(text);
        return text;
    }
    bool StakeButtonsEnabled()
    {
        return dlg()->GetButton1()->IsWindowEnabled() != FALSE && dlg()->GetButton3()->IsWindowEnabled() != FALSE;
    }
    // Stake Point, with Continue on the turning dialog.
    void StakePointHere()
    {
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
        dlg()->SendMessage(WM_COMMAND, IDOK, 0);
        UiPumpUntilIdle();
    }

    FigureRecord* line = nullptr;
};

TEST_F(LineStakingTest, TheLineToolsStakeLineOpensLineStakingOnItsLine)
{
    CLineCmdBar bar;
    bar.SetSelectedNode(line->first_node);
    bar.OnStake();
    UiPumpUntilIdle();
    ASSERT_NE(dlg(), nullptr);
    EXPECT_TRUE(dlg()->IsWindowVisible());
    EXPECT_EQ(dlg()->GetLine(), line);
    EXPECT_EQ(controller->GetLastReturn(), CStakeController::ReturnLine);
}

TEST_F(LineStakingTest, StepsFromTheStartStationAndStakesThePointAlongTheLine)
{
    Open(line, 0);
    ASSERT_TRUE(dlg()->IsWindowVisible());
    Type(CLineStakeDlg::IdStartStation, "1000");
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 1000.0);
    Type(CLineStakeDlg::IdStationInterval, "20");
    Press(CLineStakeDlg::IdNext);
    Press(CLineStakeDlg::IdNext);
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 1040.0);
    EXPECT_EQ(Text(CLineStakeDlg::IdStakeStation), units->FormatDistance(1040.0, 1, 0, 0, -1));
    StakePointHere();
    EXPECT_FALSE(dlg()->IsWindowVisible());
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    EXPECT_NEAR(bar->GetDesign().north, 5000.0, 1e-6);
    EXPECT_NEAR(bar->GetDesign().east, 1040.0, 1e-6);

    // Back from the bar: the same line, stations and offset.
    bar->CloseStaking();
    UiPumpUntilIdle();
    ASSERT_TRUE(dlg()->IsWindowVisible());
    EXPECT_DOUBLE_EQ(dlg()->GetStartStation(), 1000.0);
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 1040.0);
    EXPECT_TRUE(StakeButtonsEnabled());
}

TEST_F(LineStakingTest, ANewStartStationMovesTheStakeStationAndTheSameOneDoesNot)
{
    Open(line, 0);
    Type(CLineStakeDlg::IdStartStation, "500");
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 500.0);
    Press(CLineStakeDlg::IdNext);
    const double stepped = dlg()->GetStakeStation();
    EXPECT_DOUBLE_EQ(stepped, 500.0 + dlg()->GetStationInterval());
    Type(CLineStakeDlg::IdStartStation, "500");
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), stepped);
}

TEST_F(LineStakingTest, LeftAndRightStepTheOffset)
{
    Open(line, 0);
    Type(CLineStakeDlg::IdOffsetInterval, "1.5");
    Press(CLineStakeDlg::IdLeft);
    EXPECT_DOUBLE_EQ(dlg()->GetStakeOffset(), -1.5);
    Press(CLineStakeDlg::IdRight);
    Press(CLineStakeDlg::IdRight);
    EXPECT_DOUBLE_EQ(dlg()->GetStakeOffset(), 1.5);
    EXPECT_EQ(Text(CLineStakeDlg::IdStakeOffset), units->FormatDistance(1.5, 0, 0, 0, -1));
}

TEST_F(LineStakingTest, TheStationIntervalIsSavedAtOnceAndShownNextTime)
{
    Open(line, 0);
    Type(CLineStakeDlg::IdStationInterval, "20");
    EXPECT_DOUBLE_EQ(controller->GetStationInterval(), 20.0);
    std::ifstream file(app->GetSettingsFilePath().c_str());
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_NE(content.str().find("StationInterval=20"), std::string::npos) << content.str();

    dlg()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();
    Open(line, 0);
    EXPECT_EQ(Text(CLineStakeDlg::IdStationInterval), units->FormatDistance(20.0, 0, 0, 0, -1));
}

TEST_F(LineStakingTest, UnreadableTextKeepsTheValueAndNothingBadIsSaved)
{
    Open(line, 0);
    Type(CLineStakeDlg::IdStationInterval, "20");
    Type(CLineStakeDlg::IdStakeStation, "60");
    for (const char* text : { "1e999", "98..99" }) {
        scripted.shown.clear();
        Type(CLineStakeDlg::IdStationInterval, text);
        Type(CLineStakeDlg::IdStakeStation, text);
        EXPECT_EQ(scripted.shown.size(), 2u) << text;
        EXPECT_DOUBLE_EQ(controller->GetStationInterval(), 20.0) << text;
        EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 60.0) << text;
    }
    Press(CLineStakeDlg::IdNext);
    EXPECT_DOUBLE_EQ(dlg()->GetStakeStation(), 80.0);
}

TEST_F(LineStakingTest, WithoutALineTheLineIsChosenFirst)
{
    Open(nullptr, 1);
    ASSERT_NE(dlg(), nullptr);
    EXPECT_FALSE(dlg()->IsWindowVisible());
    EXPECT_FALSE(StakeButtonsEnabled());
    // Nothing happens on Stake Point without a line.
    dlg()->SendMessage(WM_COMMAND, IDOK, 0);
    CMainFrame* frame = app->GetMainFrame();
    frame->GetSelectLineToolbar()->SetChosenFigure(line);
    frame->ShowSelectLineToolbar(0, nullptr);
    UiPumpUntilIdle();
    EXPECT_TRUE(dlg()->IsWindowVisible());
    EXPECT_EQ(dlg()->GetLine(), line);
    EXPECT_TRUE(StakeButtonsEnabled());
}

// A line defined by points belongs to no project figure: the dialog holds
// it, Stake Point and Stake Line come alive, and its points are staked
// (station 40 of 20 -> 21 is N 5000 E 1040).
TEST_F(LineStakingTest, ALineDefinedByPointsIsStaked)
{
    Store(Point("20", 5000.0, 1000.0, 100.0), 2);
    Store(Point("21", 5000.0, 1100.0, 100.0), 2);
    Open(nullptr, 1);
    CSelectLineToolbar* bar = app->GetMainFrame()->GetSelectLineToolbar();
    bar->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
    bar->OnModeChange();
    bar->SetPointIds("20", "21", "");
    bar->ResolvePointIds();
    UiPumpUntilIdle();
    ASSERT_EQ(bar->IsLineReady(), 1);
    bar->OnOk();
    UiPumpUntilIdle();
    ASSERT_NE(dlg()->GetLine(), nullptr);
    EXPECT_TRUE(dlg()->IsWindowVisible());
    EXPECT_TRUE(StakeButtonsEnabled());
    Type(CLineStakeDlg::IdStakeStation, "40");
    cogo_point_rec design;
    ASSERT_TRUE(dlg()->ComputeDesignPoint(&design));
    EXPECT_NEAR(design.north, 5000.0, 1e-6);
    EXPECT_NEAR(design.east, 1040.0, 1e-6);
    // Choosing a project figure next lets the defined line go.
    Open(line, 0);
    EXPECT_EQ(dlg()->GetLine(), line);
}

// "#101" for "101" in Define Points (a stylus tap at a key's edge): the
// unknown ID is said once, not at every tap elsewhere; the box keeps it to
// be mended; the Key Pad opened for Start Point writes into Start Point; and
// the bar's X closes the bar all the while.
TEST_F(LineStakingTest, AMistypedIdInDefinePointsIsSaidOnceAndMendedByTheKeyPad)
{
    Store(Point("101", 5000.0, 1000.0, 100.0), 2);
    Store(Point("102", 5000.0, 1100.0, 100.0), 2);
    Open(nullptr, 1);
    CMainFrame* frame = app->GetMainFrame();
    CSelectLineToolbar* bar = frame->GetSelectLineToolbar();
    bar->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
    bar->OnModeChange();
    UiPumpUntilIdle();
    const auto said = [this] {
        int n = 0;
        for (const auto& box : scripted.shown)
            n += std::string(box.text).find("does not exist in the point database") != std::string::npos ? 1 : 0;
        return n;
    };
    CPointIdEdit& start = bar->GetStartBox();
    CPointIdEdit& end = bar->GetEndBox();
    UiClickCenter(start.GetSafeHwnd());
    UiPumpUntilIdle();
    UiTypeText("#101");
    UiPumpUntilIdle();
    // Taps elsewhere: the end box, the start box and the end box again.
    for (CWnd* tapped : { static_cast<CWnd*>(&end), static_cast<CWnd*>(&start), static_cast<CWnd*>(&end) }) {
        UiClickCenter(tapped->GetSafeHwnd());
        UiPumpUntilIdle();
    }
    EXPECT_EQ(said(), 1);
    EXPECT_EQ(::GetFocus(), end.GetSafeHwnd());
    CString text;
    start.GetWindowText(text);
    EXPECT_EQ(std::string(text), "#101");

    // The Key Pad opened for Start Point writes back into Start Point.
    std::vector<std::function<void()>> steps;
    AppendSteps(steps, KeyPadEntry("101"));
    const HWND startBox = start.GetSafeHwnd();
    UiQueueIdleAction([steps] { RunSteps(steps); });
    app->ShowKeyPad(CWnd::FromHandle(startBox), 0, 0);
    UiPumpUntilIdle();
    start.GetWindowText(text);
    EXPECT_EQ(std::string(text), "101");
    end.GetWindowText(text);
    EXPECT_EQ(std::string(text), "");
    EXPECT_EQ(said(), 1);

    // The bar's X closes it.
    UiClickCenter(bar->GetDlgItem(CSelectLineToolbar::IDC_CANCEL)->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_NE(frame->GetToolbarMode(), 10);
}

// Intervals, a station and an offset typed with more digits than the boxes
// show, then every box clicked through without typing: the steps and the
// point staked follow the typed values, not the rounded texts.
TEST_F(LineStakingTest, BoxesClickedThroughKeepTheTypedDigits)
{
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    units->SetDistancePrecision(2, 0);
    Open(line, 0);
    Type(CLineStakeDlg::IdStartStation, "0.004");
    Type(CLineStakeDlg::IdStationInterval, "12.3456");
    Type(CLineStakeDlg::IdOffsetInterval, "0.12345");
    Type(CLineStakeDlg::IdStakeOffset, "-1.23456");
    for (int pass = 0; pass < 2; ++pass)
        for (UINT id : { CLineStakeDlg::IdStartStation, CLineStakeDlg::IdStationInterval,
                 CLineStakeDlg::IdStakeStation, CLineStakeDlg::IdOffsetInterval, CLineStakeDlg::IdStakeOffset }) {
            dlg()->GetDlgItem(id)->SetFocus();
            UiPumpUntilIdle();
        }
    dlg()->GetDlgItem(CLineStakeDlg::IdStartStation)->SetFocus();
    UiPumpUntilIdle();
    EXPECT_DOUBLE_EQ(controller->GetStationInterval(), 12.3456);
    EXPECT_DOUBLE_EQ(controller->GetOffsetInterval(), 0.12345);
    Press(CLineStakeDlg::IdNext);
    Press(CLineStakeDlg::IdNext);
    Press(CLineStakeDlg::IdNext);
    Press(CLineStakeDlg::IdRight);
    EXPECT_NEAR(dlg()->GetStakeStation(), 0.004 + 3 * 12.3456, 1e-9);
    cogo_point_rec design;
    ASSERT_TRUE(dlg()->ComputeDesignPoint(&design));
    // Along the eastward run from the start station; right of it is south.
    EXPECT_NEAR(design.east, 1000.0 + 3 * 12.3456, 1e-9);
    EXPECT_NEAR(design.north, 5000.0 - (-1.23456 + 0.12345), 1e-9);
}

TEST_F(LineStakingTest, ADeletedFigureIsNoLongerStaked)
{
    Open(line, 0);
    ASSERT_TRUE(StakeButtonsEnabled());
    figures->DeleteFigure(line, true);
    line = nullptr;
    dlg()->UpdateDisplay();
    EXPECT_EQ(dlg()->GetLine(), nullptr);
    EXPECT_FALSE(StakeButtonsEnabled());
    dlg()->SendMessage(WM_COMMAND, IDOK, 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(dlg()->IsWindowVisible());
}

// A point of the line stored over elsewhere while Line Staking holds the
// line (a project figure, or a line defined by two points): the point
// staked, and the line staked, lie on the line through the point as it now
// is. References from the moved points.
TEST_F(LineStakingTest, APointMovedWhileTheDialogHoldsTheLineMovesTheLine)
{
    // The figures over the project's points, as a project load opens them.
    ASSERT_TRUE(figures->Open(database.get(), CString()));
    line = nullptr;
    for (const bool defined : { false, true }) {
        SCOPED_TRACE(defined ? "a line defined by points" : "a project figure");
        cogo_point_rec a {}, b {};
        Store(Point("30", 5000.0, 1000.0, 100.0), 2)->ToCogoPoint(&a);
        Store(Point("31", 5000.0, 1100.0, 100.0), 2)->ToCogoPoint(&b);
        if (defined) {
            Open(nullptr, 1);
            CSelectLineToolbar* bar = app->GetMainFrame()->GetSelectLineToolbar();
            bar->GetModeList().SelectValue(CSelectLineToolbar::ModePoints, 1);
            bar->OnModeChange();
            bar->SetPointIds("30", "31", "");
            bar->ResolvePointIds();
            UiPumpUntilIdle();
            ASSERT_EQ(bar->IsLineReady(), 1);
            bar->OnOk();
            UiPumpUntilIdle();
            ASSERT_TRUE(bar->HoldsLine(dlg()->GetLine()));
        } else {
            FigureRecord* figure = figures->AddPointToFigure(&a, kStraight, nullptr, nullptr, 0, 0);
            ASSERT_NE(figure, nullptr);
            figures->AddPointToFigure(&b, kStraight, nullptr, figure, 0, 0);
            Open(figure, 0);
        }
        ASSERT_TRUE(dlg()->IsWindowVisible());
        ASSERT_TRUE(StakeButtonsEnabled());

        // The line's end stored over its ID while the dialog is open.
        Store(Point("31", 5010.0, 1100.0, 100.0), 2);
        const double length = std::hypot(100.0, 10.0);
        const double ux = 100.0 / length, uy = 10.0 / length;
        Type(CLineStakeDlg::IdStakeStation, "40");
        Type(CLineStakeDlg::IdStakeOffset, "2");
        StakePointHere();
        CStakeBar* stake = app->GetMainFrame()->GetStakeBar();
        // Right of the line (+) is clockwise from its direction.
        EXPECT_NEAR(stake->GetDesign().east, 1000.0 + 40.0 * ux + 2.0 * uy, 1e-6);
        EXPECT_NEAR(stake->GetDesign().north, 5000.0 + 40.0 * uy - 2.0 * ux, 1e-6);
        stake->CloseStaking();
        UiPumpUntilIdle();
        ASSERT_TRUE(dlg()->IsWindowVisible());

        // Moved again: Stake Line follows the line to its new end.
        Store(Point("31", 4990.0, 1100.0, 100.0), 2);
        UiClickCenter(dlg()->GetButton3()->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_FALSE(dlg()->IsWindowVisible());
        const CAlignment* alignment = dlg()->GetWorkingAlignment();
        EXPECT_NEAR(alignment->GetLength(), std::hypot(100.0, 10.0), 1e-6);
        cogo_point_rec end;
        cogo_point_init(&end);
        ASSERT_NE(alignment->PointAtStation(&end, alignment->GetLength(), 0.0, 0), 0);
        EXPECT_NEAR(end.east, 1100.0, 1e-6);
        EXPECT_NEAR(end.north, 4990.0, 1e-6);
        stake->CloseStaking();
        UiPumpUntilIdle();
    }
}

// Points on the straight run and on the arc, offsets right (+) and left
// (-), against the circle through B about C worked out here.
TEST_F(LineStakingTest, DesignPointsAlongTheStraightAndTheArc)
{
    Open(line, 0);
    const double radius = 50.0;
    struct Case {
        double station, offset;
    };
    for (const Case& c : { Case { 40.0, 0.0 }, Case { 40.0, 2.0 }, Case { 140.0, 0.0 }, Case { 140.0, 2.0 },
             Case { 160.0, -1.5 } }) {
        SCOPED_TRACE(testing::Message() << c.station << " " << c.offset);
        double north = 0.0, east = 0.0;
        if (c.station <= 100.0) {
            north = 5000.0 - c.offset; // right of an eastward line is south
            east = 1000.0 + c.station;
        } else {
            const double angle = (c.station - 100.0) / radius;
            // The line turns left: right of it is away from the centre.
            const double r = radius + c.offset;
            north = 5050.0 - r * std::cos(angle);
            east = 1100.0 + r * std::sin(angle);
        }
        Type(CLineStakeDlg::IdStakeStation, units->FormatDistance(c.station, 1, 0, 0, 6).c_str());
        Type(CLineStakeDlg::IdStakeOffset, units->FormatDistance(c.offset, 0, 0, 0, 6).c_str());
        ASSERT_DOUBLE_EQ(dlg()->GetStakeStation(), c.station);
        ASSERT_DOUBLE_EQ(dlg()->GetStakeOffset(), c.offset);
        cogo_point_rec design;
        ASSERT_TRUE(dlg()->ComputeDesignPoint(&design));
        EXPECT_NEAR(design.north, north, 1e-6);
        EXPECT_NEAR(design.east, east, 1e-6);
    }
}

// Station and offset are typed as ground lengths. The rod, measured by the
// instrument on the setup (1 on E 1000 N 5000, circle on grid north), is
// put on the design point and beside it; the bar's relative page reads
// what is still to go on the ground (nothing on the design point), the
// absolute page and the target the typed offset.
TEST_F(LineStakingTest, TheBarReadsTheTypedStationAndOffsetOnTheGround)
{
    ScaleFactorInUse scale(job);
    struct Case {
        double factor, station, offset;
        // The rod's miss on the ground: short of the station along the
        // line, right of the offset across it.
        double shortOf, rightOf;
        const char* along;
        const char* across;
    } cases[] = {
        { 0.99962, 60.0, 10.0, 0.0, 0.0, "On Stn", "On Offset" },
        { 0.99962, 60.0, 10.0, 0.5, 0.3, "Fwd", "Left" },
        { 0.99962, 90.0, -10.0, -0.4, -0.2, "Back", "Right" },
        // Far off: grid and ground differ by 5 mm and 2 mm.
        { 0.99962, 60.0, 10.0, 12.0, 6.0, "Fwd", "Left" },
        { 1.0002, 80.0, -10.0, 0.0, 0.0, "On Stn", "On Offset" },
        { 1.0002, 80.0, 10.0, 0.25, -0.35, "Fwd", "Right" },
        // On the arc (ground length 40 past its start).
        { 0.99962, 140.0, 10.0, 0.0, 0.0, "On Stn", "On Offset" },
        { 1.0002, 140.0, -5.0, 0.0, 0.0, "On Stn", "On Offset" },
    };
    Open(line, 0);
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.station << " " << c.offset << " " << c.shortOf << " "
                                        << c.rightOf);
        scale.Use(c.factor);
        Type(CLineStakeDlg::IdStakeStation, units->FormatDistance(c.station, 1, 0, 0, 6).c_str());
        Type(CLineStakeDlg::IdStakeOffset, units->FormatDistance(c.offset, 0, 0, 0, 6).c_str());
        StakePointHere();
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        // The rod on the grid: ground lengths along and across the line
        // times the factor.
        const double k = c.factor;
        double north = 0.0, east = 0.0;
        OnTheFigure(k, c.station - c.shortOf, c.offset + c.rightOf, &north, &east);
        // A face-1 reading of the prism (1.5 m on the 1.5 m setup) there:
        // level, the slope distance the ground one.
        const double ha = std::fmod(std::atan2(east - 1000.0, north - 5000.0) * 180.0 / M_PI + 360.0, 360.0);
        const double sd = std::hypot(east - 1000.0, north - 5000.0) / k;
        cogo_point_rec rod;
        cogo_point_init(&rod);
        ASSERT_EQ(instrument->ComputeObservedPoint(ha, 90.0, sd, 1.5, &rod, 0, nullptr), 1);
        ASSERT_NEAR(rod.north, north, 1e-6);
        ASSERT_NEAR(rod.east, east, 1e-6);
        bar->SetObservation(ha, 90.0, sd, 1.5);
        bar->UpdatePosition(rod.north, rod.east, rod.elevation, 0.0, 0.0);

        bar->SelectDisplayMode(CStakeBar::DisplayStationRelative);
        const CStakeBar::StakePage& page = bar->GetShownPage();
        EXPECT_STREQ(page.labels[0], c.along);
        EXPECT_NEAR(CUnitsSettings::ParseLeadingNumber(page.values[0]), std::fabs(c.shortOf), 0.0005)
            << page.values[0];
        EXPECT_STREQ(page.labels[1], c.across);
        EXPECT_NEAR(CUnitsSettings::ParseLeadingNumber(page.values[1]), std::fabs(c.rightOf), 0.0005)
            << page.values[1];

        // The information page tells the same moves.
        const CString information = bar->BuildStakingInformation();
        const CString along = std::fabs(c.shortOf) < 0.001
            ? CString("On Station")
            : (c.shortOf > 0.0 ? "Fwd Sta " : "Back Sta ") + units->FormatDistance(std::fabs(c.shortOf), 0, 0, 0, -1);
        const double outward = c.offset >= 0.0 ? -c.rightOf : c.rightOf; // still to go away from the line
        const CString across = std::fabs(outward) < 0.001 ? CString("On Offset")
            : outward > 0.0 ? "Out CL " + units->FormatDistance(outward, 0, 0, 0, -1)
                            : "In CL " + units->FormatDistance(-outward, 0, 0, 0, -1);
        EXPECT_NE(information.Find("Move:   " + along + "\r\r\n        " + across + "\r\r\n"), -1) << information;

        bar->SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
        const double shownOffset = CUnitsSettings::ParseLeadingNumber(bar->GetShownPage().values[1].Mid(2));
        EXPECT_NEAR(shownOffset, std::fabs(c.offset + c.rightOf), 0.0005) << bar->GetShownPage().values[1];
        CString target;
        bar->GetDlgItem(CStakeBar::IDC_STATUS)->GetWindowText(target);
        EXPECT_NE(target.Find(units->FormatDistance(std::fabs(c.offset), 0, 0, 0, -1)), -1) << target;

        bar->CloseStaking();
        UiPumpUntilIdle();
        ASSERT_TRUE(dlg()->IsWindowVisible());
    }
}

namespace kw_line_staking_test {

// One point of a line staked, in a metric or a US-feet project: start and
// stake station, offset typed (project units, on the ground), and the
// rod's miss on the ground (short of the station, right of the offset).
struct GroundStationCase {
    double factor;
    bool usFeet;
    double start, station, offset;
    double shortOf, rightOf;
};

} // namespace kw_line_staking_test

// The line's stations are counted on the ground from the start station, as
// the station typed lays the design point out: the target, the absolute
// page, the information page, the stored stake record and the results
// built from it read the typed station on the design point, and the rod's
// ground station and offset beside it (at k 0.99962 a typed 60 read
// 0+059.977, at 1.0002 a typed 30 read 0+030.006). The radial distance is
// on the ground too. References: the typed values and the rod's misses.
TEST_F(LineStakingTest, TheLineStationIsTheGroundOneWhereverTheCrewReadsIt)
{
    ScaleFactorInUse scale(job);
    const GroundStationCase cases[] = {
        { 0.99962, false, 0.0, 60.0, 10.0, 0.0, 0.0 },
        { 1.0002, false, 0.0, 30.0, -10.0, 0.0, 0.0 },
        // Far off the point: grid and ground differ by 5 mm and 2 mm.
        { 0.99962, false, 0.0, 60.0, 10.0, 12.0, 6.0 },
        { 1.0002, false, 1000.0, 1030.0, -10.0, 0.5, 0.3 },
        // US survey feet, on the arc and on the straight.
        { 1.0002, true, 500.0, 640.0, 5.0, 0.0, 0.0 },
        { 0.99962, true, 500.0, 580.0, -12.0, -3.0, 2.0 },
    };
    Open(line, 0);
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    auto shownStation = [this](double value) { return units->FormatDistance(value, 1, 0, 0, -1); };
    auto shown = [this](double value) { return units->FormatDistance(value, 0, 0, 0, -1); };
    for (const GroundStationCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.factor << (c.usFeet ? " ft " : " m ") << c.start << " " << c.station << " " << c.offset
            << " " << c.shortOf << " " << c.rightOf);
        units->SetDistanceUnits(c.usFeet ? CUnitsSettings::kUnitUsFoot : CUnitsSettings::kUnitMetre, 0);
        scale.Use(c.factor);
        Type(CLineStakeDlg::IdStartStation, units->FormatDistance(c.start, 1, 0, 0, 6).c_str());
        Type(CLineStakeDlg::IdStakeStation, units->FormatDistance(c.station, 1, 0, 0, 6).c_str());
        Type(CLineStakeDlg::IdStakeOffset, units->FormatDistance(c.offset, 0, 0, 0, 6).c_str());
        StakePointHere();
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        const CString side = c.offset > 0.0 ? "R" : "L";
        EXPECT_EQ(std::string(bar->GetTargetText()),
            std::string(shownStation(c.station) + " " + side + " " + shown(std::fabs(c.offset))));

        const double rodStation = c.station - c.shortOf, rodOffset = c.offset + c.rightOf;
        cogo_point_rec rod;
        cogo_point_init(&rod);
        OnTheFigure(c.factor, rodStation - c.start, rodOffset, &rod.north, &rod.east);
        rod.elevation = 100.0;
        bar->UpdatePosition(rod.north, rod.east, rod.elevation, 0.0, 0.0);

        bar->SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
        EXPECT_EQ(std::string(bar->GetShownPage().values[0]), std::string(shownStation(rodStation)));
        EXPECT_EQ(std::string(bar->GetShownPage().values[1]),
            std::string((rodOffset > 0.0 ? "R " : "L ") + shown(std::fabs(rodOffset))));
        bar->SelectDisplayMode(CStakeBar::DisplayRadial);
        EXPECT_EQ(
            std::string(bar->GetShownPage().values[1]), std::string(shown(std::hypot(c.shortOf, c.rightOf))));
        const CString information = bar->BuildStakingInformation();
        EXPECT_NE(information.Find("Actual: " + shownStation(rodStation) + " "), -1) << information;

        // The stake record and its results: stations the line's, offsets
        // on the ground.
        bar->RecordStakedPoint(&rod, 0);
        const cogo_stake_rec& stake = job->stake;
        EXPECT_NEAR(stake.station, c.station, 1e-6);
        EXPECT_NEAR(stake.ahead_on_station, -c.shortOf, 1e-6);
        EXPECT_NEAR(stake.offset_length, std::fabs(rodOffset), 1e-6);
        EXPECT_NEAR(stake.offset_elevation, std::fabs(rodOffset) - std::fabs(c.offset), 1e-6);
        CString title;
        const CString results = bar->BuildStakingResults(&title);
        EXPECT_EQ(std::string(title), "Offset Staking Results");
        const CString expected = "Station\r\n  Design      " + shownStation(c.station) + "\r\n  Observed    "
            + shownStation(rodStation) + "\r\nOffset\r\n  Design      " + shown(std::fabs(c.offset))
            + "\r\n  Observed    " + shown(std::fabs(rodOffset)) + "\r\n";
        EXPECT_NE(results.Find(expected), -1) << results;

        bar->CloseStaking();
        UiPumpUntilIdle();
        ASSERT_TRUE(dlg()->IsWindowVisible());
    }
}

// Stake Line: the rod's station on the line (directional and absolute
// pages) and the line staking results are the ground station and offset;
// a rod 0.02 before the line's ground end is on the line (green).
TEST_F(LineStakingTest, StakingTheLineReadsGroundStationsToItsEnd)
{
    ScaleFactorInUse scale(job);
    const double gridLength = 100.0 + 50.0 * M_PI / 2.0;
    const GroundStationCase cases[] = {
        { 0.99962, false, 0.0, 60.0, 12.0, 0.0, 0.0 },
        { 1.0002, false, 1000.0, 1030.0, -10.0, 0.0, 0.0 },
        { 0.99962, false, 0.0, gridLength / 0.99962 - 0.02, 4.0, 0.0, 0.0 },
        { 1.0002, true, 500.0, 500.0 + gridLength / 1.0002 - 0.02, -6.0, 0.0, 0.0 },
    };
    Open(line, 0);
    CStakeBar* bar = app->GetMainFrame()->GetStakeBar();
    for (const GroundStationCase& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.factor << (c.usFeet ? " ft " : " m ") << c.start << " " << c.station << " " << c.offset);
        units->SetDistanceUnits(c.usFeet ? CUnitsSettings::kUnitUsFoot : CUnitsSettings::kUnitMetre, 0);
        scale.Use(c.factor);
        Type(CLineStakeDlg::IdStartStation, units->FormatDistance(c.start, 1, 0, 0, 6).c_str());
        UiClickCenter(dlg()->GetButton3()->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_FALSE(dlg()->IsWindowVisible());
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        cogo_point_rec rod;
        cogo_point_init(&rod);
        OnTheFigure(c.factor, c.station - c.start, c.offset, &rod.north, &rod.east);
        rod.elevation = 100.0;
        bar->UpdatePosition(rod.north, rod.east, rod.elevation, 0.0, 0.0);
        const CString station = units->FormatDistance(c.station, 1, 0, 0, -1);
        const CString offset = units->FormatDistance(std::fabs(c.offset), 0, 0, 0, -1);
        bar->SelectDisplayMode(CStakeBar::DisplayDirectional);
        EXPECT_STREQ(bar->GetShownPage().labels[0], "Stn");
        EXPECT_EQ(std::string(bar->GetShownPage().values[0]), std::string(station));
        EXPECT_EQ(bar->GetShownPage().colours[0], CStakeBar::kGreen);
        bar->SelectDisplayMode(CStakeBar::DisplayStationAbsolute);
        EXPECT_EQ(std::string(bar->GetShownPage().values[0]), std::string(station));
        EXPECT_EQ(
            std::string(bar->GetShownPage().values[1]), std::string((c.offset > 0.0 ? "R " : "L ") + offset));
        bar->RecordStakedPoint(&rod, 0);
        CString title;
        const CString results = bar->BuildStakingResults(&title);
        EXPECT_EQ(std::string(title), "Line Staking Results");
        EXPECT_NE(results.Find("Station:        " + station + "\r\nOffset:         " + offset + "\r\n"), -1)
            << results;
        bar->CloseStaking();
        UiPumpUntilIdle();
        ASSERT_TRUE(dlg()->IsWindowVisible());
    }
}

// The line ends on its arc (100 + 78.54): a station beyond it, or an
// offset past the arc's centre, is on no part of the line. Stake Point
// says so and stays in the dialog; it never stakes a point with no station.
TEST_F(LineStakingTest, AStationNoPartOfTheLineCoversIsSaidAndNotStaked)
{
    struct Case {
        const char* station;
        const char* offset;
    } cases[] = { { "200", "0" }, { "179", "0" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        Open(line, 0);
        ASSERT_TRUE(dlg()->IsWindowVisible());
        Type(CLineStakeDlg::IdStartStation, "0");
        Type(CLineStakeDlg::IdStakeStation, c.station);
        Type(CLineStakeDlg::IdStakeOffset, c.offset);
        const size_t boxes = scripted.shown.size();
        StakePointHere();
        EXPECT_TRUE(dlg()->IsWindowVisible());
        ASSERT_EQ(scripted.shown.size(), boxes + 1);
        EXPECT_EQ(std::string(scripted.shown.back().text), "No part of the line covers the station: nothing is staked.");
        EXPECT_EQ(app->GetMainFrame()->GetStakeBar()->GetKind(), CStakeBar::StakingNone);
    }
}
