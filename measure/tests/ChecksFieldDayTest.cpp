// A field day of checks. Over a setup on control the crew takes twenty side
// shots; then the fake instrument's circle has crept 20" and the backsight
// check shows it. The crew updates the backsight from a face-2 reading,
// shoots on, checks a control point, moves the instrument to a point just
// stored, orients on the old station and carries the new station's
// elevation from a benchmark before a last shot. Every point must lie
// within 1 mm of the site's truth, computed here apart from the program,
// and the raw file must match the golden file byte for byte.
#include "FieldDayFixture.h"
#include "LocalSetupDriving.h"

#include "measure/CDlgCheckBs.h"
#include "measure/CDlgCheckShot.h"
#include "measure/CDlgShootBm.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "records/tests/DialogTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace kw_checks_field_day_test {

using namespace fieldday;

class ChecksFieldDay : public ConditionedFieldDay, protected LocalSetupDriving {
protected:
    static CString Text(CWnd* dialog, UINT id)
    {
        CString text;
        dialog->GetDlgItemText(id, text);
        return text;
    }
    void ExpectAtTruth(const char* id, const SitePoint& truth) { ExpectTrue(id, truth); }
    cogo_obs_rec Measure()
    {
        cogo_obs_rec o {};
        EXPECT_EQ(instrument->Measure(&o, 1), 1) << "status " << instrument->GetMeasureStatus();
        return o;
    }
};

INSTANTIATE_TEST_SUITE_P(Days, ChecksFieldDay, ::testing::ValuesIn(kFieldConditions), ConditionedFieldDayName);

TEST_P(ChecksFieldDay, DriftBacksightUpdateCheckPointMoveAndBenchmark)
{
    SiteInstrument theodolite(GetParam());
    auto Reading = [&](const Site& on, const SitePoint& target, double prismHeight) {
        return theodolite.Observe(on.station, on.instrumentHeight, target, prismHeight).reply;
    };
    auto ReadingFrom = [&](const SitePoint& station, double height, const SitePoint& target, double prismHeight,
                           double circle, bool face2 = false) {
        return theodolite
            .Observe(station, height, target, prismHeight, circle,
                face2 ? SiteInstrument::Face::Two : SiteInstrument::Face::AsConditionsSay)
            .reply;
    };
    const CString rawPath = UseRawFile("fieldday4.raw");
    const SitePoint benchmark { "BM1", 5030.0, 1040.0, 99.123 };
    const SitePoint last { "NEW", 5040.0, 1060.0, 97.5 };
    const double prism = 1.8;
    GiveSetup(true, { &benchmark });
    CT2Setup* current = setup->GetCurrentSetup();

    // What the fake reads, in turn. After the twentieth shot its circle
    // has crept 20"; from the second station it reads 33 degrees off grid.
    const double drift = 20.0 / 3600.0;
    const double secondCircle = 33.0;
    const SitePoint& moved = site.targets[0]; // stored as 100
    const double secondHeight = 1.6;
    std::vector<std::string> replies { Reading(site, site.backsight, prism) }; // connecting measures once
    for (size_t i = 0; i < 20; ++i)
        replies.push_back(Reading(site, site.targets[i], prism));
    replies.push_back(ReadingFrom(site.station, site.instrumentHeight, site.backsight, prism, drift, true));
    replies.push_back(ReadingFrom(site.station, site.instrumentHeight, site.targets[20], prism, drift));
    replies.push_back(ReadingFrom(site.station, site.instrumentHeight, site.backsight, prism, drift));
    replies.push_back(ReadingFrom(moved, secondHeight, site.station, prism, secondCircle)); // reconnecting
    replies.push_back(ReadingFrom(moved, secondHeight, site.station, prism, secondCircle));
    replies.push_back(ReadingFrom(moved, secondHeight, benchmark, prism, secondCircle));
    replies.push_back(ReadingFrom(moved, secondHeight, last, prism, secondCircle));
    ConnectFake(replies);

    // Twenty side shots, 100 to 119.
    setup->SetNextPointId("100", 0);
    for (int i = 0; i < 20; ++i) {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << i;
    }
    for (int i = 0; i < 20; ++i)
        ExpectAtTruth(site.targets[static_cast<size_t>(i)].id.c_str(), site.targets[static_cast<size_t>(i)]);

    // Check backsight: this instrument cannot search, so the crew is asked
    // to measure at once, in face 2 here. The check shows the creep, and
    // the update keeps the face-1 form of the reading.
    ASSERT_EQ(setup->CheckBacksight(), 1);
    cogo_obs_rec check = Measure();
    EXPECT_GT(check.zenith_angle, 180.0) << "a face-2 reading";
    CString angleError;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgCheckBs>();
        ASSERT_NE(d, nullptr);
        angleError = Text(d, CDlgCheckBs::IdAngleError);
        d->SendMessage(WM_COMMAND, CDlgCheckBs::IdUpdate, 0);
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    setup->ReviewBacksightCheck(&check);
    const double noise = 2.0 * GetParam().angleNoiseSeconds / 3600.0;
    if (!Noisy()) {
        EXPECT_EQ(angleError, units->FormatAngle(drift, 0, 0, 0, -1));
    }
    EXPECT_NEAR(current->GetReferences().horizontal_angle, drift, 1.0 / 3600.0 + noise);
    EXPECT_LT(current->GetReferences().zenith_angle, 180.0);

    // The next shot, on the crept circle, lands where it should.
    {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1);
        ExpectAtTruth("120", site.targets[20]);
    }

    // A check point on control: the backsight point, a millimetre at most.
    ASSERT_EQ(setup->PickCheckPoint(), 1);
    CSetupManager::OnCheckPointPicked(2382, database->FindPoint("2"));
    cogo_obs_rec onControl = Measure();
    CString horizontalDelta;
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgCheckShot>();
        ASSERT_NE(d, nullptr);
        horizontalDelta = Text(d, CDlgCheckShot::IdDeltaHorizontal);
        d->GetButton2()->SendMessage(BM_CLICK);
    } });
    setup->CheckShot(&onControl);
    EXPECT_LE(std::fabs(units->ParseDistance(horizontalDelta, 0, 0)), GetParam().truthTolerance) << horizontalDelta.c_str();

    // Move the instrument to 100: the three steps answered Continue, the
    // fake reconnects, and the orientation proposes 100 over the old
    // station 1.
    scripted.answers = { 1, 1, 1 };
    setup->MoveInstrument(2, database->FindPoint("100"));
    COrientSetupDlg* orient = setup->GetOrientSetupDlg();
    ASSERT_NE(orient, nullptr);
    UiPumpUntilIdle();
    EXPECT_EQ(Text(orient, COrientSetupDlg::IdOccupyPoint), CString("100"));
    EXPECT_EQ(Text(orient, COrientSetupDlg::IdBacksightPoint), CString("1"));
    CWnd* height = orient->GetDlgItem(COrientSetupDlg::IdInstrumentHeight);
    height->SetFocus();
    height->SetWindowText("1.6");
    orient->GetDlgItem(COrientSetupDlg::IdBacksightDistance)->SetFocus();
    UiPumpUntilIdle();
    orient->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    cogo_obs_rec backsight = Measure();
    RunSteps({ [] { ActiveDialog<COrientResultDlg>()->GetButton1()->SendMessage(BM_CLICK); } });
    setup->PrepareBacksightResult();
    setup->Orientation(4, nullptr, &backsight, nullptr, nullptr);
    current = setup->GetCurrentSetup();
    ASSERT_EQ(current->IsComplete(1), 1);
    EXPECT_EQ(current->GetStationPoint()->GetName(), CString("100"));
    EXPECT_EQ(current->GetBacksightPoint()->GetName(), CString("1"));

    // The benchmark carries its elevation to the new station: the truth.
    setup->StartBenchmark();
    cogo_obs_rec onBenchmark = Measure();
    RunSteps({ [&] {
        auto* d = ActiveDialog<CDlgShootBm>();
        ASSERT_NE(d, nullptr);
        Type(d, CDlgShootBm::IdElevation, "99.123");
        Type(d, CDlgShootBm::IdInstrumentHeight, "1.600");
        scripted.answers.push_back(IDYES);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    setup->ObserveBenchmark(&onBenchmark);
    ExpectAtTruth("100", moved);

    // The last shot from the new station.
    {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1);
        ExpectAtTruth("121", last);
    }

    // The raw file, byte for byte.
    instrument->Disconnect();
    ExpectGolden(rawPath, "fieldday4.raw");
}

// Two local sites without control. In a room the crew sets up from an
// origin typed as 0, 0, 0 and a point due north of it; on a building site
// from two stakes on the building line. The instrument's circle is not
// oriented (it reads 123.4 and 250 degrees off the sites' north). Every
// point shot afterwards must land where the site has it, and the raw file
// must match the golden file.
TEST_P(ChecksFieldDay, LocalSitesAnOccupiedRoomAndAReferenceLine)
{
    SiteInstrument theodolite(GetParam());
    auto ReadingFrom = [&](const SitePoint& station, double instrumentHeight, const SitePoint& target,
                           double prismHeight, double circle) {
        return theodolite.Observe(station, instrumentHeight, target, prismHeight, circle).reply;
    };
    const CString rawPath = UseRawFile("fieldday5.raw");
    const double prism = 1.5;
    const double height = 1.5;
    instrument->SetObservation(height, 4);
    instrument->SetObservation(prism, 1);
    instrument->SetTargetHeightMode(1);
    setup->GetCurrentSetup()->Clear();

    // The room, in its own frame: the origin, the baseline point due north
    // of it, the instrument's ground point and three targets.
    const SitePoint origin { "O", 0.0, 0.0, 0.0 };
    const SitePoint baseline { "B", 6.0, 0.0, 0.3 };
    const SitePoint roomStation { "S", 2.0, -4.0, -0.5 };
    const SitePoint room[] = { { "400", 5.0, 3.0, 1.2 }, { "401", -1.0, 2.0, 0.1 }, { "402", 7.0, -2.0, 2.0 } };
    const double roomCircle = 123.4;
    // The building: the first stake, the building line running east with
    // the corners 2 and 12 along it and the second stake 15 along, the
    // instrument and three targets.
    const SitePoint firstStake { "K1", 5000.0, 5000.0, 100.0 };
    const SitePoint secondStake { "K2", 5000.0, 5015.0, 100.0 };
    const SitePoint buildingStation { "I", 4994.0, 5003.0, 99.2 };
    const SitePoint building[] = { { "205", 5004.0, 5002.0, 100.5 }, { "206", 5006.0, 5012.0, 101.0 },
        { "207", 4998.0, 5020.0, 99.8 } };
    const double buildingCircle = 250.0;

    std::vector<std::string> replies { ReadingFrom(roomStation, height, origin, prism, roomCircle) }; // connecting
    replies.push_back(ReadingFrom(roomStation, height, origin, prism, roomCircle));
    replies.push_back(ReadingFrom(roomStation, height, baseline, prism, roomCircle));
    for (const SitePoint& p : room)
        replies.push_back(ReadingFrom(roomStation, height, p, prism, roomCircle));
    replies.push_back(ReadingFrom(buildingStation, height, firstStake, prism, buildingCircle));
    replies.push_back(ReadingFrom(buildingStation, height, secondStake, prism, buildingCircle));
    for (const SitePoint& p : building)
        replies.push_back(ReadingFrom(buildingStation, height, p, prism, buildingCircle));
    ConnectFake(replies);

    // Occupy room: the origin typed, measured, then the baseline point; the
    // instrument stored as 300.
    setup->SetNextPointId("300", 1);
    RunSteps({ [] { StartRoomAtOrigin("1.5"); } });
    setup->StartOccupyRoom();
    cogo_obs_rec toOrigin = Measure();
    setup->ContinueOccupyRoom(&toOrigin);
    RunSteps({ OccupyInstrument, StoreStation });
    cogo_obs_rec toBaseline = Measure();
    setup->ContinueOccupyRoom(&toBaseline);
    ASSERT_EQ(setup->GetCurrentSetup()->IsComplete(1), 1);
    ExpectAtTruth("300", roomStation);
    setup->SetNextPointId("400", 1);
    for (const SitePoint& p : room) {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << p.id;
        ExpectAtTruth(p.id.c_str(), p);
    }

    // The reference line on the building site: line, offsets and HI
    // typed, both stakes observed, the setup completed on 200 to 204.
    setup->SetNextPointId("200", 1);
    CRefLineDlg line;
    EnterReferenceLine(line);
    ObserveStake(line, 0, Measure());
    ObserveStake(line, 1, Measure());
    ASSERT_TRUE(line.GetButton1()->IsWindowEnabled());
    line.GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    ExpectAtTruth("200", buildingStation);
    ExpectAtTruth("201", firstStake);
    ExpectAtTruth("204", secondStake);
    for (const SitePoint& p : building) {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << p.id;
        ExpectAtTruth(p.id.c_str(), p);
    }
    line.DestroyWindow();

    instrument->Disconnect();
    ExpectGolden(rawPath, "fieldday5.raw");
}

} // namespace kw_checks_field_day_test
using namespace kw_checks_field_day_test;
