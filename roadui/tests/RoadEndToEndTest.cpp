// One road as a surveyor makes it, every step through the dialogs: the
// roads manager's Add Road, the Road Editor's point of beginning by point
// ID, the alignment (line, spiral-curve-spiral, line), a profile of two
// parabolas and a template of two zones a side; saved, the project read
// again and the road staked through Stake Alignment. The design points
// handed to the stake bar are checked against the road worked out here:
// the plan by walking the headings, the profile by the parabola formula,
// the section by adding the zones' widths times their slopes.
#include "RoadEditorTestSupport.h"

#include "mapview/CLayerManagerDlg.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CGradeModel.h"
#include "roads/CGradeSurface.h"
#include "roads/CProfAlign.h"
#include "roads/CZones.h"
#include "roadui/CAlignEditorDlg.h"
#include "roadui/CAlignSettings.h"
#include "roadui/CAlignStakeDlg.h"
#include "roadui/CGradeModelEditorDlg.h"
#include "roadui/CLineTangentDlg.h"
#include "roadui/CProfileEditorDlg.h"
#include "roadui/CRoadsManagerDlg.h"
#include "roadui/CSpiralCurveSpiralDlg.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "ui/ToolButton.h"
#include "ui/tests/DialogDriving.h"

#include <algorithm>
#include <cmath>

namespace kw_road_end_to_end_test {

// The plan: POB (E 1000, N 5000) at station 0, a line of 100 north, a
// right-hand spiral of 40 into a curve of radius 200 and 50 long, a spiral
// of 60 out of it, and a line of 100: 350 in all.
constexpr double kRadius = 200.0, kSpiralIn = 40.0, kArc = 50.0, kSpiralOut = 60.0, kLine = 100.0;

// Position and heading travel together because an offset point can only be worked out when both
// are known. The heading turns clockwise from north, which is why east takes the sine and north
// the cosine throughout.
struct CentrePoint {
    PlanPoint at;
    double azimuth; // radians
};

// The elements are tried in station order, and s is cut by each finished element's length, so
// every branch sees the distance within its own element. A joint belongs to the element that ends
// there. Stations past 350 simply run on along the last line.
CentrePoint RoadCentre(double station)
{
    const PlanPoint pob { 1000.0, 5000.0 };
    const auto straight = [](PlanPoint from, double az, double length) {
        return PlanPoint { from.east + length * std::sin(az), from.north + length * std::cos(az) };
    };
    // Curvature grows evenly from 0 to 1/200 over the spiral, so the heading is its integral, s
    // squared over 2RL. Station 110 is 10 into the spiral: 100 / 16000 = 0.00625 radians.
    const auto spiralIn = [](double s) { return s * s / (2.0 * kRadius * kSpiralIn); };
    // 40 / 400 = 0.1 radians, the same value spiralIn gives at its full length. The arc has to
    // start from it or the headings would jump at the joint.
    const double azSC = kSpiralIn / (2.0 * kRadius);
    const auto arc = [&](double s) { return azSC + s / kRadius; };
    const double azCS = azSC + kArc / kRadius;
    // Here the curvature starts at 1/200 and falls to 0, hence the minus on the squared term. At
    // the end, 0.35 + 0.3 - 0.15 = 0.5 radians, which agrees with azST.
    const auto spiralOut
        = [&](double s) { return azCS + s / kRadius - s * s / (2.0 * kRadius * kSpiralOut); };
    const double azST = azCS + kSpiralOut / (2.0 * kRadius);

    const PlanPoint ts = straight(pob, 0.0, kLine);
    if (station <= kLine)
        return { straight(pob, 0.0, station), 0.0 };
    double s = station - kLine;
    if (s <= kSpiralIn)
        return { Walk(ts, s, spiralIn), spiralIn(s) };
    // Walked over the full spiral length, not to the station asked for, since the next element
    // starts from this joint.
    const PlanPoint sc = Walk(ts, kSpiralIn, spiralIn);
    s -= kSpiralIn;
    if (s <= kArc)
        return { Walk(sc, s, arc), arc(s) };
    const PlanPoint cs = Walk(sc, kArc, arc);
    s -= kArc;
    if (s <= kSpiralOut)
        return { Walk(cs, s, spiralOut), spiralOut(s) };
    const PlanPoint st = Walk(cs, kSpiralOut, spiralOut);
    // At this point s is still measured from the start of the outgoing spiral, so its 60 comes off
    // here. Station 280 gives s = 90, which is 30 along the last line.
    return { straight(st, azST, s - kSpiralOut), azST };
}

// The profile: PVIs (0, 100), (100, 103), (250, 100), (350, 102), the two
// inner ones with parabolas of 80 and 100.
double RoadProfile(double station)
{
    // The end PVIs have no parabola. Their zero length is never divided by, because the loop over
    // the curves takes only indices 1 and 2.
    struct Pvi {
        double station, elevation, length;
    } const pvis[] = { { 0, 100, 0 }, { 100, 103, 80 }, { 250, 100, 100 }, { 350, 102, 0 } };
    // Elevation on the straight grades, as if there were no parabolas. The limit on i keeps the
    // last segment, so pvis[i + 1] stays inside the array. The three grades are 3 %, -2 % and 2 %.
    const auto tangent = [&](double s) {
        int i = 0;
        while (i < 2 && s > pvis[i + 1].station)
            ++i;
        const double grade
            = (pvis[i + 1].elevation - pvis[i].elevation) / (pvis[i + 1].station - pvis[i].station);
        return pvis[i].elevation + grade * (s - pvis[i].station);
    };
    // The parabolas are centred on their PVIs and cover stations 60 to 140 and 200 to 300. They
    // don't overlap, so the first match is the only one.
    for (int i = 1; i <= 2; ++i) {
        const Pvi& v = pvis[i];
        const double begin = v.station - v.length / 2.0;
        if (station < begin || station > begin + v.length)
            continue;
        const double gradeIn = (v.elevation - pvis[i - 1].elevation) / (v.station - pvis[i - 1].station);
        const double gradeOut = (pvis[i + 1].elevation - v.elevation) / (pvis[i + 1].station - v.station);
        const double x = station - begin;
        // Starts from the tangent's elevation where the parabola begins and adds the change of
        // grade. At station 110, x is 50: 101.8 + 1.5 - 0.05 * 2500 / 160 = 102.51875.
        return tangent(begin) + gradeIn * x + (gradeOut - gradeIn) * x * x / (2.0 * v.length);
    }
    // Reached between and outside the parabolas; station 160 gives 103 - 0.02 * 60 = 101.8.
    return tangent(station);
}

// The template, the same each side: 3.5 at -2 %, then 1.5 at -4 %.
double RoadSection(double offset)
{
    // The absolute value serves both sides alike, and the cap at 5 holds the elevation level
    // beyond the outer zone's edge. An offset of -4.5 gives -0.07 - 0.04 = -0.11.
    const double o = std::min(std::fabs(offset), 5.0);
    return -0.02 * std::min(o, 3.5) - 0.04 * std::max(0.0, o - 3.5);
}

// The Build helpers each fill one part of the road in an open Road Editor and leave that editor
// showing for the next. A failed ASSERT returns only from the helper it is in, so the test has to
// look at HasFatalFailure after each call.
class RoadEndToEndTest : public RoadEditorFixture, public DialogDriving {
protected:
    void SetUp() override
    {
        RoadEditorFixture::SetUp();
        // Kept as a member because the test reads this same file again after saving.
        file = std::string(PathOf("FIELDDAY.xml"));
        CLayerManagerDlg::SetLandXmlFile(file.c_str());
        controller = app->GetStakeController();
        // A GNSS rover: staking needs no station setup and no turning.
        app->SetInstrumentType(4);
    }

    void TearDown() override
    {
        // The stake bar is dealt with while the main frame can still be reached, before frame is
        // reset. The check covers a test that stopped before there was one.
        if (CMainFrame* main = app->GetMainFrame())
            main->ShowStakeBar(0, nullptr, nullptr, 0, 0, 0.0, 0.0);
        // The road is reached through the document's data, so this has to come before
        // ClearLandXmlData.
        if (CAlignStakeDlg* stake = controller->GetRoadStakingDialog())
            stake->GetRoad()->GetRoadSettings().crossSectionSurface = nullptr;
        frame.reset();
        // Windows go before the document is emptied, as the dialogs hold pointers to its roads.
        UiDestroyAllWindows();
        theLandXmlDocument.ClearLandXmlData();
        CLayerManagerDlg::SetLandXmlFile(CString());
        RoadEditorFixture::TearDown();
    }

    // SendMessage returns only when the command is handled; the pump then lets posted messages
    // finish, so callers can check the result at once. Other command ids work too, such as adding
    // a zone.
    static void Confirm(CWnd* dialog, UINT button = IDOK)
    {
        dialog->SendMessage(WM_COMMAND, button, 0);
        UiPumpUntilIdle();
    }

    void BuildAlignment(CAlignSettings* editor)
    {
        PickMenuEntry(editor->GetToolButton(CAlignSettings::IdAlignment), 0); // Edit
        CAlignEditorDlg* alignEditor = editor->GetAlignEditor();
        ASSERT_TRUE(alignEditor->IsWindowVisible());
        // Used for both lines. Its ASSERT leaves only the lambda, so a failure here doesn't stop
        // the rest of BuildAlignment.
        const auto addLine = [&] {
            PickMenuEntry(alignEditor->GetToolButton(CAlignEditorDlg::IdAdd), 0); // Line (Tangent)
            CLineTangentDlg* lineEditor = alignEditor->GetLineEditor();
            ASSERT_TRUE(lineEditor->IsWindowVisible());
            EndEdit(lineEditor, lineEditor->GetGrid(), CLineTangentDlg::RowLength, 1, "100");
            Confirm(lineEditor);
        };
        addLine();
        PickMenuEntry(alignEditor->GetToolButton(CAlignEditorDlg::IdAdd), 3); // Spiral-Curve-Spiral
        CSpiralCurveSpiralDlg* group = alignEditor->GetSpiralCurveSpiralEditor();
        ASSERT_TRUE(group->IsWindowVisible());
        // These texts must agree with the constants RoadCentre works from, or the comparison at
        // the end fails.
        const struct {
            int row;
            const char* text;
        } entries[] = {
            { CSpiralCurveSpiralDlg::RowSpiralInLength, "40" },
            { CSpiralCurveSpiralDlg::RowSpiralOutLength, "60" },
            { CSpiralCurveSpiralDlg::RowRadius, "200" },
            { CSpiralCurveSpiralDlg::RowCurveLength, "50" },
        };
        for (const auto& e : entries)
            EndEdit(group, group->GetGrid(), e.row, 1, e.text);
        Confirm(group);
        // The last line goes after the spiral out.
        CGridCtrl* grid = alignEditor->GetGrid();
        // A header row, the first line and the group's three elements make 5, so row 4 is the
        // spiral out.
        ASSERT_EQ(grid->GetRowCount(), 5);
        Tap(grid, 4, 0);
        addLine();
        Confirm(alignEditor);
        ASSERT_TRUE(editor->IsWindowVisible());
    }

    void BuildProfile(CAlignSettings* editor)
    {
        // The answer is set up before the menu entry is picked, because the name prompt comes up
        // while that pick is being handled.
        AnswerPrompt(nullptr, "Design");
        PickMenuEntry(editor->GetToolButton(CAlignSettings::IdProfile), 0); // New
        CProfileEditorDlg* profileEditor = editor->GetProfileEditor();
        ASSERT_NE(profileEditor, nullptr);
        ASSERT_TRUE(profileEditor->IsWindowVisible());
        const struct {
            int menuEntry; // 0 PVI, 1 parabola
            const char *station, *elevation, *length;
        } rows[] = {
            { 0, "0", "100", nullptr },
            { 1, "100", "103", "80" },
            { 1, "250", "100", "100" },
            { 0, "350", "102", nullptr },
        };
        CGridCtrl* grid = profileEditor->GetGrid();
        // Row 0 is the header. The PVIs are entered in station order, so the counter follows the
        // row each Add makes.
        int row = 1;
        for (const auto& r : rows) {
            PickMenuEntry(profileEditor->GetToolButton(CProfileEditorDlg::IdAdd), r.menuEntry);
            EndEdit(profileEditor, grid, row, CProfileEditorDlg::ColStation, r.station);
            EndEdit(profileEditor, grid, row, CProfileEditorDlg::ColElevation, r.elevation);
            if (r.length != nullptr)
                EndEdit(profileEditor, grid, row, CProfileEditorDlg::ColLength, r.length);
            ++row;
        }
        Confirm(profileEditor);
        ASSERT_FALSE(profileEditor->IsWindowVisible());
        ASSERT_TRUE(editor->IsWindowVisible());
    }

    void BuildTemplate(CAlignSettings* editor)
    {
        AnswerPrompt(nullptr, "Crown");
        PickMenuEntry(editor->GetToolButton(CAlignSettings::IdTemplate), 0); // New
        CGradeModelEditorDlg* templateEditor = editor->GetTemplateEditor();
        ASSERT_NE(templateEditor, nullptr);
        ASSERT_TRUE(templateEditor->IsWindowVisible());
        // The zones are typed for the left side and mirrored later, so the editor has to start on
        // the left.
        ASSERT_EQ(templateEditor->GetCurrentZones()->GetSide(), CZones::kSideLeft);
        Confirm(templateEditor, CGradeModelEditorDlg::CmdAddZone);
        Confirm(templateEditor, CGradeModelEditorDlg::CmdAddZone);
        CGridCtrl* grid = templateEditor->GetGrid();
        ASSERT_EQ(grid->GetRowCount(), 3);
        // Column 1 takes the width and column 3 the slope in percent: 3.5 at -2 is the -0.07 that
        // RoadSection reaches at the zone's edge.
        EndEdit(templateEditor, grid, 1, 1, "3.5");
        EndEdit(templateEditor, grid, 1, 3, "-2");
        EndEdit(templateEditor, grid, 2, 1, "1.5");
        EndEdit(templateEditor, grid, 2, 3, "-4");
        Confirm(templateEditor, CGradeModelEditorDlg::CmdMirrorLeftToRight);
        Confirm(templateEditor);
        ASSERT_TRUE(editor->IsWindowVisible());
    }

    std::string file;
    CStakeController* controller = nullptr;
    std::unique_ptr<BarFrame> frame;
};

} // namespace kw_road_end_to_end_test
using namespace kw_road_end_to_end_test;

TEST_F(RoadEndToEndTest, ARoadBuiltThroughTheDialogsIsStakedFromTheSavedProjectAtItsDesignPoints)
{
    // Northing comes before easting here. The point's elevation of 99 differs from the profile's
    // 100 at station 0, so the heights checked later must come from the profile.
    Store(Point("50", 5000.0, 1000.0, 99.0));
    CRoadsManagerDlg* manager = controller->ShowRoadsManager(nullptr);
    UiPumpUntilIdle();
    AnswerPrompt(nullptr, "Main St");
    UiClickCenter(manager->GetToolButton(CRoadsManagerDlg::IdAddRoad)->GetSafeHwnd());
    UiPumpUntilIdle();
    CAlignSettings* editor = controller->GetRoadEditor();
    ASSERT_TRUE(editor->IsWindowVisible());
    ASSERT_NE(editor->GetRoad(), nullptr);
    TypeInto(editor, CAlignSettings::IdStartPointId, "50");
    ASSERT_DOUBLE_EQ(editor->GetPobNorthing(), 5000.0);

    BuildAlignment(editor);
    if (HasFatalFailure())
        return;
    BuildProfile(editor);
    if (HasFatalFailure())
        return;
    BuildTemplate(editor);
    if (HasFatalFailure())
        return;
    // Taken while the editor still has the road, since the controller is told to forget this very
    // object later.
    CAlignment* built = editor->GetRoad();
    EXPECT_NEAR(built->GetLength(), 350.0, 1e-9);
    Confirm(editor);
    EXPECT_FALSE(editor->IsWindowVisible());
    Confirm(manager, IDCANCEL);

    // The project is read again from what was saved.
    controller->ForgetRoad(built);
    // Emptying the document means the road found below can only come from the file. ForgetRoad
    // goes first, while built still points to a live road; built isn't used after this.
    theLandXmlDocument.ClearLandXmlData();
    CLandXmlReader reader;
    ASSERT_EQ(reader.ReadFile(CString(file.c_str()), &theLandXmlDocument), 1);
    // The set made for a project without one carries the project file's name. The cast gives null
    // for a missing set as well as for a wrong type.
    auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("FIELDDAY"));
    ASSERT_NE(set, nullptr);
    CAlignment* road = set->Find("Main St");
    ASSERT_NE(road, nullptr);

    // On a hand-held screen the dialog makes way for the stake bar.
    frame = std::make_unique<BarFrame>(app.get(), 320, 240);
    app->SetLayout(1151);
    app->SetLandscape(true);
    ASSERT_EQ(controller->OpenRoadEditor(road, CString()), 1);
    UiPumpUntilIdle();
    EXPECT_EQ(editor->GetMode(), CAlignSettings::ModeTemplate);
    // Nothing is picked again after reading, so the template and profile have to come back with
    // the road itself.
    ASSERT_NE(road->GetRoadSettings().gradeSurface, nullptr);
    EXPECT_EQ(road->GetRoadSettings().templateName, CString("Crown"));
    ASSERT_NE(road->GetRoadSettings().profile, nullptr);
    ASSERT_TRUE(editor->GetButton3()->IsWindowEnabled());
    UiClickCenter(editor->GetButton3()->GetSafeHwnd()); // Stake Road
    UiPumpUntilIdle();
    CAlignStakeDlg* stake = controller->GetRoadStakingDialog();
    ASSERT_NE(stake, nullptr);
    ASSERT_EQ(stake->GetRoad(), road);

    // Ten stations over every element and both parabolas, both zones of
    // both sides (offsets right positive).
    const struct {
        // Each of the five elements gets two stations. Stations 70, 110 and 135 lie on the first
        // parabola, 210, 240 and 280 on the second.
        double station, offset;
    } cases[] = {
        { 20, 2.0 },
        { 70, -4.5 },
        { 110, 4.0 },
        { 135, -1.0 },
        { 160, 5.0 },
        { 185, -3.5 },
        { 210, 0.5 },
        { 240, -2.5 },
        { 280, 4.9 },
        { 340, -5.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.station << " " << c.offset);
        // Staking a point can hide the dialog in favour of the stake bar, so it is brought back
        // before the next entries are typed.
        if (!stake->IsWindowVisible())
            stake->ShowModeless(1);
        char text[32];
        std::snprintf(text, sizeof text, "%g", c.station);
        Type(*stake, CAlignStakeDlg::IDC_STATION, text);
        // Setback and vertical offset are set to zero on every pass, leaving station and design
        // offset alone to decide the point.
        Type(*stake, CAlignStakeDlg::IDC_SETBACK, "0");
        std::snprintf(text, sizeof text, "%g", c.offset);
        Type(*stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, text);
        Type(*stake, CAlignStakeDlg::IDC_VERT_OFFSET, "0");
        UiClickCenter(stake->GetDlgItem(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON)->GetSafeHwnd());
        UiPumpUntilIdle();

        const CentrePoint centre = RoadCentre(c.station);
        const cogo_point_rec& handed = app->GetMainFrame()->GetStakeBar()->GetDesign();
        // Right of a heading is (cos, -sin) in east and north, so a negative offset falls to the
        // left. Station 20 with offset 2 gives (1002, 5020).
        EXPECT_NEAR(handed.east, centre.at.east + c.offset * std::cos(centre.azimuth), 1e-6);
        EXPECT_NEAR(handed.north, centre.at.north - c.offset * std::sin(centre.azimuth), 1e-6);
        // For station 110 and offset 4 this is 102.51875 - 0.09 = 102.42875.
        EXPECT_NEAR(handed.elevation, RoadProfile(c.station) + RoadSection(c.offset), 1e-6);
    }
}
