// A setup in a room without control: the origin typed, the origin and a
// baseline point measured, the baseline's direction declared.
#include "LocalSetupDriving.h"
#include "MeasureTestSupport.h"

#include "platform/base/PathUtil.h"

#include <cmath>

namespace kw_occupy_room_test {

// Worked by hand for direction 0: taking the circle as azimuth from an instrument at 0,0, the
// origin lies at (4.330, 2.5) and the baseline point at (-2.5, 4.330), so the line between them
// runs at 165 degrees. To point north it must turn by 0 - 165 = -165, kept as 195. Each further
// direction adds 90 and wraps at 360: 285, then 375 - 360 = 15, then 105.
TEST(OccupyRoomSolution, TheBaselineEndsUpInTheDeclaredDirection)
{
    cogo_point_rec origin;
    cogo_point_init(&origin);
    origin.north = origin.east = origin.elevation = 0.0;
    const cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, 1.5 };
    const cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
    const struct {
        int direction;
        double rotation;
    } cases[] = { { 0, 195.0 }, { 1, 285.0 }, { 2, 15.0 }, { 3, 105.0 } }; // each within [0, 360)
    for (const auto& c : cases) {
        cogo_point_rec station;
        double rotation = 0.0, azimuth = 0.0;
        ASSERT_EQ(COccupyRoomDlg::ComputeStation(origin, toOrigin, toBaseline, c.direction, 1.5, &station, &rotation,
                      &azimuth),
            1);
        EXPECT_NEAR(rotation, c.rotation, 1e-9) << c.direction;
        // The baseline point seen from the station, turned into the frame.
        cogo_point_rec baseline;
        cogo_point_init(&baseline);
        // Circle reading plus rotation is the azimuth from the station. For direction 0 that is
        // 120 + 195 = 315, which leads from (3.5355, 3.5355) to (7.0711, 0), due north of the
        // origin.
        cogo_point_by_bearing(&station, toBaseline.horizontal_angle + rotation, 5.0, &baseline);
        const double along = 90.0 * c.direction * M_PI / 180.0;
        // The length is taken from the point itself, so these two lines test the direction alone.
        // A point on the opposite side of the origin would fail by its sign.
        EXPECT_NEAR(baseline.north - origin.north, std::hypot(baseline.north, baseline.east) * std::cos(along), 1e-9);
        EXPECT_NEAR(baseline.east - origin.east, std::hypot(baseline.north, baseline.east) * std::sin(along), 1e-9);
        EXPECT_NEAR(station.elevation, 0.0, 1e-9);
        if (c.direction == 0) {
            // The origin is seen at 30 + 195 = 225, so the station lies 5 m from it at azimuth 45,
            // which is 3.5355 both north and east.
            EXPECT_NEAR(station.north, 3.5355, 1e-4);
            EXPECT_NEAR(station.east, 3.5355, 1e-4);
            EXPECT_NEAR(azimuth, 225.0, 1e-9);
        }
    }
}

TEST(OccupyRoomSolution, StationElevationAndFaceTwoAndDegenerateBaselines)
{
    cogo_point_rec origin;
    cogo_point_init(&origin);
    origin.north = origin.east = 0.0;
    origin.elevation = 10.0;
    // Vertical difference -0.2 over 5 m.
    cogo_obs_rec toOrigin { 30.0, 0.0, 0.0, 1.8 };
    // Fills the slope distance and the zenith angle from the two components; the sight dips, so
    // the zenith angle comes out near 92.29.
    cogo_obs_from_distances(&toOrigin.slope_distance, &toOrigin.zenith_angle, 5.0, -0.2);
    const cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
    cogo_point_rec station;
    double rotation = 0.0, azimuth = 0.0;
    ASSERT_EQ(COccupyRoomDlg::ComputeStation(origin, toOrigin, toBaseline, 0, 1.6, &station, &rotation, &azimuth), 1);
    // From the origin up by the target height, back up the falling sight and down by the
    // instrument height: 10.0 + 1.8 + 0.2 - 1.6 = 10.4.
    EXPECT_NEAR(station.elevation, 10.4, 1e-6);

    // The same readings on face 2 give the same station.
    cogo_obs_rec face2 { 210.0, 360.0 - toOrigin.zenith_angle, toOrigin.slope_distance, 1.8 };
    cogo_point_rec again;
    // Only the sight to the origin is on face 2; the baseline sight stays on face 1. The two faces
    // must therefore be reduced to one before the angle between the sights is taken.
    ASSERT_EQ(COccupyRoomDlg::ComputeStation(origin, face2, toBaseline, 0, 1.6, &again, &rotation, &azimuth), 1);
    EXPECT_NEAR(again.north, station.north, 1e-9);
    EXPECT_NEAR(again.east, station.east, 1e-9);
    EXPECT_NEAR(again.elevation, 10.4, 1e-6);

    // No distance, or the baseline point on the origin: no solution.
    cogo_obs_rec noDistance = toBaseline;
    noDistance.slope_distance = cogo_no_value;
    EXPECT_EQ(COccupyRoomDlg::ComputeStation(origin, toOrigin, noDistance, 0, 1.6, &again, nullptr, nullptr), 0);
    const cogo_obs_rec back { 30.0, 90.0, 5.0, 1.5 };
    const cogo_obs_rec onOrigin { 30.0, 90.0, 5.0, 1.5 };
    // Two identical sights put both points in one place, so the baseline has no length and no
    // direction to turn into the declared one. The last two outputs are optional and are left out
    // here.
    EXPECT_EQ(COccupyRoomDlg::ComputeStation(origin, back, onOrigin, 0, 1.5, &again, nullptr, nullptr), 0);
}

// An origin, a target height or an instrument height without a value leaves
// the station without an elevation; its position still solves.
TEST(OccupyRoomSolution, AMissingHeightLeavesTheStationWithoutAnElevation)
{
    struct Case {
        const char* name;
        double originElevation;
        double targetHeight;
        double instrumentHeight;
    } const cases[] = {
        { "origin without elevation", cogo_no_value, 1.5, 1.6 },
        { "no target height", 10.0, cogo_no_value, 1.6 },
        { "no instrument height", 10.0, 1.5, cogo_no_value },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cogo_point_rec origin;
        cogo_point_init(&origin);
        origin.north = origin.east = 0.0;
        origin.elevation = c.originElevation;
        const cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, c.targetHeight };
        const cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
        cogo_point_rec station;
        ASSERT_EQ(COccupyRoomDlg::ComputeStation(
                      origin, toOrigin, toBaseline, 0, c.instrumentHeight, &station, nullptr, nullptr),
            1);
        // The position needs only angles and distances, so it matches the case with all heights
        // known, while a single missing term in the height sum voids the elevation.
        EXPECT_NEAR(station.north, 3.5355, 1e-4);
        EXPECT_FALSE(cogo_is_valid(station.elevation)) << station.elevation;
    }
}

class OccupyRoom : public MeasureFixture, protected LocalSetupDriving {
protected:
    void SetUp() override
    {
        MeasureFixture::SetUp();
        SetApplicationFolder(CString(folder.c_str()));
        app->SetPromptNewDesc(0);
        rawPath = UseRawFile("room.raw");
        // The store page offers this ID first, which the tests rely on when they compare or change
        // it.
        setup->SetNextPointId("300", 1);
    }
    CString rawPath;
};

TEST_F(OccupyRoom, OccupyInstStoresTheStationUnderTheChangedIdAndSetsUpOnIt)
{
    // Open, type the origin and HI, Measure Baseline.
    RunSteps({ [] {
        auto* d = ActiveDialog<COccupyRoomDlg>();
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->GetButton3()->IsWindowEnabled());
        Type(d, COccupyRoomDlg::IdX, "0");
        Type(d, COccupyRoomDlg::IdY, "0");
        Type(d, COccupyRoomDlg::IdZ, "0");
        Type(d, COccupyRoomDlg::IdInstrumentHeight, "1.5");
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    // The steps are handed over beforehand because the dialog is modal: this call returns only
    // after the queued step has pressed the measuring button.
    setup->StartOccupyRoom();
    COccupyRoomDlg* room = setup->GetOccupyRoomDlg();
    cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, 1.5 };
    cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
    setup->ContinueOccupyRoom(&toOrigin);
    EXPECT_EQ(room->GetObservationCount(), 1);
    CString shownHeight;
    // Two steps for two nested dialogs, in the order they open: the third button of the room
    // dialog brings up the store page, whose first button stores the station. That third button
    // was disabled before any reading and must be enabled once both are in.
    RunSteps({ [&] {
        auto* d = ActiveDialog<COccupyRoomDlg>();
        d->GetDlgItemText(COccupyRoomDlg::IdInstrumentHeight, shownHeight);
        EXPECT_TRUE(d->GetButton3()->IsWindowEnabled());
        d->GetButton3()->SendMessage(BM_CLICK);
    },
        [] {
            CDlgEditPnts* page = ActiveDialog<CDlgEditPnts>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetDlgItem(CDlgEditPnts::IdPointId)->GetWindowTextString(), CString("300"));
            page->GetDlgItem(CDlgEditPnts::IdPointId)->SetWindowText("350");
            page->GetButton1()->SendMessage(BM_CLICK);
        } });
    setup->ContinueOccupyRoom(&toBaseline);
    EXPECT_EQ(shownHeight, units->FormatDistance(1.5, 0, 0, 0, -1));

    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_NE(current->GetStationPoint(), nullptr);
    EXPECT_EQ(current->GetStationPoint()->GetName(), CString("350"));
    EXPECT_NEAR(current->GetStationPoint()->GetY(), 3.5355, 1e-4);
    // The direction back to the origin, 30 + 195 = 225. The origin was typed and is not a stored
    // point, so the backsight is held as an azimuth without a point.
    EXPECT_NEAR(current->GetBacksightAzimuth(), 225.0, 1e-9);
    EXPECT_EQ(current->GetBacksightPoint(), nullptr);
    EXPECT_NEAR(instrument->GetObservation(4), 1.5, 1e-9);
    ASSERT_EQ(current->IsComplete(1), 1);

    std::vector<std::string> notes;
    for (const std::string& line : Lines(rawPath))
        if (line.rfind("--", 0) == 0)
            notes.push_back(line);
    // The comparison below steps back five from the end, which needs at least five notes. Taking
    // only the last five keeps notes written earlier to the file out of it.
    ASSERT_GE(notes.size(), 5u);
    const std::vector<std::string> golden { "--Occupy Room", "--Baseline Direction: North",
        "--N 0.0000,E 0.0000,EL0.0000,--Origin Pnt",
        "--HI1.500,HR1.500,AR" + std::string(CRawFile::FormatAngleText(30.0, -1).c_str()) + ",ZE"
            + CRawFile::FormatAngleText(90.0, -1).c_str() + ",SD5.0000,--Pnt for Origin",
        "--HI1.500,HR1.500,AR" + std::string(CRawFile::FormatAngleText(120.0, -1).c_str()) + ",ZE"
            + CRawFile::FormatAngleText(90.0, -1).c_str() + ",SD5.0000,--Pnt on Baseline" };
    EXPECT_EQ(std::vector<std::string>(notes.end() - 5, notes.end()), golden);
    const std::string content = Content(rawPath);
    // The notes on the measuring must stand in the raw file ahead of the occupation record that
    // results from it.
    EXPECT_LT(content.find("--Pnt on Baseline"), content.find("OC,OP350"));

    // A later side shot due north of the origin lands on the room's axis.
    cogo_point_rec shot {};
    // The shot's azimuth is 225 + (120 - 30) = 315, so it runs from (3.5355, 3.5355) to (7.0711,
    // 0), the baseline point again.
    ASSERT_EQ(instrument->ComputeObservedPoint(120.0, 90.0, 5.0, 1.5, &shot, 0, nullptr), 1);
    EXPECT_NEAR(shot.east, 0.0, 1e-6);
    EXPECT_GT(shot.north, 0.0);
}

// The room's origin at state-plane coordinates, typed with more digits than
// the boxes show, then every box left again without typing: the station is
// placed from the typed origin.
TEST_F(OccupyRoom, BoxesLeftUneditedKeepTheTypedOrigin)
{
    // With two decimals the box shows 2000000.12 for 2000000.1234. Reading that text back on
    // leaving the box would move the station by 0.0034, far beyond the 1e-5 allowed at the end.
    units->SetDistancePrecision(2, 0);
    RunSteps({ [] {
        auto* d = ActiveDialog<COccupyRoomDlg>();
        ASSERT_NE(d, nullptr);
        Type(d, COccupyRoomDlg::IdX, "6000000.4567");
        Type(d, COccupyRoomDlg::IdY, "2000000.1234");
        Type(d, COccupyRoomDlg::IdZ, "100.1234");
        Type(d, COccupyRoomDlg::IdInstrumentHeight, "1.5");
        for (UINT id : { COccupyRoomDlg::IdX, COccupyRoomDlg::IdY, COccupyRoomDlg::IdZ,
                 COccupyRoomDlg::IdInstrumentHeight })
            Leave(*d, id);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    setup->StartOccupyRoom();
    COccupyRoomDlg* room = setup->GetOccupyRoomDlg();
    cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, 1.5 };
    cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
    setup->ContinueOccupyRoom(&toOrigin);
    ASSERT_EQ(room->GetObservationCount(), 1);
    RunSteps({ OccupyInstrument, StoreStation });
    setup->ContinueOccupyRoom(&toBaseline);
    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_NE(current->GetStationPoint(), nullptr);
    // As in the room at the origin (0, 0): the station 5 sin 45 north of it.
    EXPECT_NEAR(current->GetStationPoint()->GetY() - 2000000.1234, 5.0 * std::sqrt(0.5), 1e-5);
}

TEST_F(OccupyRoom, NoToTheOccupationQuestionKeepsTheSetup)
{
    Store(Point("1", 5000.0, 1000.0, 100.0), 6);
    Store(Point("2", 5100.0, 1000.0, 100.0), 6);
    CT2Setup* current = setup->GetCurrentSetup();
    current->SetStationPoint("1");
    current->SetBacksightPoint("2");
    current->SetBacksightAzimuth(0.0);
    current->SetInstrumentHeight(1.5);
    current->SetReferences({ 0.0, 90.0, 100.0, 1.5 });
    // The answer must be waiting before the call, which asks at once because the current setup is
    // occupied. No dialog step is queued, as the room dialog is not to open after No.
    scripted.answers.push_back(IDNO);
    setup->StartOccupyRoom();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(scripted.shown[0].text,
        CString("This scene already contains an instrument occupation. Continue with room occupation?"));
    EXPECT_EQ(current->GetStationPoint()->GetName(), CString("1"));
}

TEST_F(OccupyRoom, ACancelledStoreChangesNothingAndKeepsTheDialogOpen)
{
    COccupyRoomDlg* room = setup->GetOccupyRoomDlg();
    room->AddObservation(nullptr, 1);
    cogo_obs_rec toOrigin { 30.0, 90.0, 5.0, 1.5 };
    cogo_obs_rec toBaseline { 120.0, 90.0, 5.0, 1.5 };
    room->AddObservation(&toOrigin, 0);
    room->AddObservation(&toBaseline, 0);
    const size_t before = Lines(rawPath).size();
    bool stillOpen = false;
    // The store page is cancelled first, then the last step looks for the room dialog underneath
    // and closes it, without which DoModal would not return. The flag starts as false, so the test
    // also fails if that step never runs.
    RunSteps({ OccupyInstrument, [] { ActiveDialog<CDlgEditPnts>()->SendMessage(WM_COMMAND, IDCANCEL, 0); },
        [&] {
            stillOpen = ActiveDialog<COccupyRoomDlg>() != nullptr;
            ActiveDialog<COccupyRoomDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0);
        } });
    room->DoModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Lines(rawPath).size(), before);
    EXPECT_EQ(setup->GetCurrentSetup()->GetStationPoint(), nullptr);
}

} // namespace kw_occupy_room_test
using namespace kw_occupy_room_test;
