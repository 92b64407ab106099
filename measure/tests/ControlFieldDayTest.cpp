// A whole field day of control in one test, with the fake total station.
// The crew selects and connects the instrument, orients on control, takes
// side shots, resects a free station from four control points with the
// resection bar, runs a five-station loop traverse from it with move-ups
// (one distance read 12 mm long), closes the loop in the traverse
// definition, balances it by the compass rule from the report, orients
// again on the balanced stations and stakes two points and a line. Every
// point is checked against the site's truth computed here, the balance
// against a Bowditch adjustment written here; the raw file must match the
// golden file byte for byte, and processing it again into an empty project
// must rebuild the same coordinates.
#include "FieldDayFixture.h"

#include "mapview/tests/MapTestSupport.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/CResectionToolbar.h"
#include "measure/CTraverseDefDlg.h"
#include "measure/CTraverseReportDlg.h"
#include "platform/win/tests/ModalSteps.h"
#include "shell/ReportViewerDlg.h"
#include "stakeout/CLineStakeDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "stakeout/CStkPntDlg.h"
#include "stakeout/CZeroPlateDlg.h"
#include "stakeout/tests/StakeFlexLine.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace kw_control_field_day_test {

using namespace fieldday;

constexpr double kControlPrism = 1.8;

// The control day's site. Control 1 and 2 (2 due north of 1), the four
// resection control points about the free station 200, the loop's stations
// 201 to 204, the side shots from 1 and the points to stake.
struct ControlSite {
    SitePoint first { "1", 2900.0, 4900.0, 99.0 };
    SitePoint north { "2", 3000.0, 4900.0, 100.0 };
    SitePoint control[4] = { { "11", 3210.0, 5120.0, 104.2 }, { "12", 2880.0, 5260.0, 98.7 },
        { "13", 2790.0, 4830.0, 101.3 }, { "14", 3150.0, 4790.0, 99.1 } };
    SitePoint free { "200", 3000.0, 5000.0, 100.0 };
    SitePoint loop[4] = { { "201", 3080.0, 5150.0, 101.0 }, { "202", 2950.0, 5260.0, 100.5 },
        { "203", 2820.0, 5120.0, 99.2 }, { "204", 2860.0, 4960.0, 99.8 } };
    std::vector<SitePoint> shots;
    SitePoint design[2] = { { "300", 2900.0, 5000.0, 100.0 }, { "301", 2925.0, 5040.0, 100.4 } };
    ControlSite()
    {
        for (int i = 0; i < 5; ++i) {
            const double azimuth = (30.0 + 61.0 * i) * kDegree;
            const double distance = 25.0 + 6.5 * i;
            shots.push_back({ std::to_string(100 + i), first.north + distance * std::cos(azimuth),
                first.east + distance * std::sin(azimuth), 98.5 + 0.2 * i });
        }
    }
};

// `target` moved `along` further from `from` on the line of sight: what a
// distance read that much long measures.
SitePoint Beyond(const SitePoint& from, const SitePoint& target, double along)
{
    const double dn = target.north - from.north, de = target.east - from.east;
    const double h = std::hypot(dn, de);
    return { target.id, target.north + along * dn / h, target.east + along * de / h, target.elevation };
}

class ControlFieldDay : public ConditionedFieldDay {
protected:
    void SetUp() override
    {
        ConditionedFieldDay::SetUp();
        app->SetStakeTolerance(0.03);
        app->SetStakeRefMode(0);
        units->SetDistancePrecision(3, 0);
        map.Open(app.get());
        bars = std::make_unique<BarFrame>(app.get(), 480, 320);
    }
    void TearDown() override
    {
        instrument->Disconnect();
        responder.reset();
        bars.reset();
        map.Close(app.get());
        ConditionedFieldDay::TearDown();
    }

    // From now on the fake answers each measurement with the next reply.
    void Script(const std::vector<std::string>& replies)
    {
        responder.reset();
        responder = std::make_unique<t2test::Responder>(fake);
        responder->Add({ "C067\x03\r\n", replies });
    }
    cogo_obs_rec Measure()
    {
        cogo_obs_rec o {};
        EXPECT_EQ(instrument->Measure(&o, 1), 1) << "status " << instrument->GetMeasureStatus();
        return o;
    }
    // A point against the site's truth: within `tolerance` on a day of
    // perfect readings, and within what the noise adds on the others.
    void ExpectNear(const char* id, const SitePoint& truth, double tolerance)
    {
        if (Noisy())
            tolerance += 2.0 * GetParam().truthTolerance;
        CCgPoint* point = database->FindPoint(id);
        ASSERT_NE(point, nullptr) << id;
        EXPECT_NEAR(point->GetY(), truth.north, tolerance) << id;
        EXPECT_NEAR(point->GetX(), truth.east, tolerance) << id;
        EXPECT_NEAR(point->GetZ(), truth.elevation, tolerance) << id;
    }
    static void TypeInto(CWnd* dialog, UINT id, const char* text, UINT away)
    {
        CWnd* box = dialog->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText(text);
        dialog->GetDlgItem(away)->SetFocus();
        UiPumpUntilIdle();
    }
    // The orientation through its dialogs: the proposal read back, the
    // station, backsight and height typed where given, the backsight
    // measured and the result accepted.
    void Orient(const char* station, const char* backsight, const char* height, std::string* proposedStation,
        std::string* proposedBacksight)
    {
        setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
        COrientSetupDlg* dialog = setup->GetOrientSetupDlg();
        ASSERT_NE(dialog, nullptr);
        UiPumpUntilIdle();
        CString text;
        dialog->GetDlgItemText(COrientSetupDlg::IdOccupyPoint, text);
        if (proposedStation != nullptr)
            *proposedStation = std::string(text);
        dialog->GetDlgItemText(COrientSetupDlg::IdBacksightPoint, text);
        if (proposedBacksight != nullptr)
            *proposedBacksight = std::string(text);
        const UINT away = COrientSetupDlg::IdBacksightDistance;
        if (station != nullptr)
            TypeInto(dialog, COrientSetupDlg::IdOccupyPoint, station, away);
        if (backsight != nullptr) {
            dialog->GetDlgItem(COrientSetupDlg::IdBacksightPointRadio)->SendMessage(BM_CLICK);
            TypeInto(dialog, COrientSetupDlg::IdBacksightPoint, backsight, away);
        }
        TypeInto(dialog, COrientSetupDlg::IdInstrumentHeight, height, away);
        dialog->GetButton1()->SendMessage(BM_CLICK);
        UiPumpUntilIdle();
        ASSERT_EQ(setup->GetOrientSetupDlg(), nullptr);
        cogo_obs_rec observed = Measure();
        RunSteps({ [] { ActiveDialog<COrientResultDlg>()->GetButton1()->SendMessage(BM_CLICK); } });
        setup->PrepareBacksightResult();
        setup->Orientation(4, nullptr, &observed, nullptr, nullptr);
        ASSERT_EQ(setup->GetCurrentSetup()->IsComplete(1), 1);
    }
    // A foresight stored with "Store TR" on the store page.
    void TraverseShot()
    {
        cogo_obs_rec o = Measure();
        RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton3()->SendMessage(BM_CLICK); } });
        ASSERT_EQ(setup->StoreObservation(&o, 120, CString(), nullptr, nullptr), 1);
    }
    CStakeBar* Bar() { return app->GetMainFrame()->GetStakeBar(); }
    void Settle()
    {
        UiAdvanceClock(CStakeBar::kSettleDelay);
        UiPumpUntilIdle();
        ASSERT_EQ(Bar()->IsReady(), 1);
    }
    static void ContinueTurning()
    {
        UiQueueIdleAction([] {
            if (CZeroPlateDlg* turning = ActiveDialog<CZeroPlateDlg>())
                turning->SendMessage(WM_COMMAND, IDOK, 0);
        });
    }
    void StoreStakedPoint()
    {
        RunSteps({ [] {
                      if (CReportViewerDlg* report = ActiveDialog<CReportViewerDlg>())
                          report->SendMessage(WM_COMMAND, IDOK, 0);
                  },
            [] {
                if (CDlgEditPnts* store = ActiveDialog<CDlgEditPnts>())
                    store->SendMessage(WM_COMMAND, IDOK, 0);
            } });
        Bar()->SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
        UiPumpUntilIdle();
    }
    std::map<std::string, std::vector<double>> Coordinates()
    {
        std::map<std::string, std::vector<double>> all;
        for (int i = 0; i < database->GetPointCount(); ++i) {
            CCgPoint* p = database->GetPointAt(i);
            all[std::string(p->GetName())] = { p->GetY(), p->GetX(), p->GetZ() };
        }
        return all;
    }

    MapHarness map;
    std::unique_ptr<BarFrame> bars;
    ControlSite day;
};

INSTANTIATE_TEST_SUITE_P(Days, ControlFieldDay, ::testing::ValuesIn(kFieldConditions), ConditionedFieldDayName);

TEST_P(ControlFieldDay, ConnectOrientResectTraverseBalanceAndStake)
{
    SiteInstrument theodolite(GetParam());
    auto ReadingFrom = [&theodolite](const SitePoint& station, double height, const SitePoint& target, double prism,
                           double circle) { return theodolite.Observe(station, height, target, prism, circle).reply; };
    const CString rawPath = UseRawFile("fieldday7.raw");
    std::vector<const SitePoint*> controls { &day.first, &day.north };
    for (const SitePoint& c : day.control)
        controls.push_back(&c);
    for (const SitePoint* p : controls) {
        cogo_point_rec record = Point(p->id.c_str(), p->north, p->east, p->elevation, "CP");
        Store(record, 7);
        raw->WriteStorePoint(&record);
    }
    for (const SitePoint& d : day.design) {
        cogo_point_rec record = Point(d.id.c_str(), d.north, d.east, d.elevation, "PEG");
        Store(record, 2);
        raw->WriteStorePoint(&record);
    }
    instrument->SetObservation(kControlPrism, 1);
    instrument->SetTargetHeightMode(1);
    setup->GetCurrentSetup()->Clear();

    // ---- Morning: select and connect, orient on 1 to 2, five side shots.
    const double firstHeight = 1.55;
    std::vector<std::string> replies { ReadingFrom(day.first, firstHeight, day.north, kControlPrism, 0.0) };
    replies.push_back(replies.front()); // the backsight
    for (const SitePoint& s : day.shots)
        replies.push_back(ReadingFrom(day.first, firstHeight, s, kControlPrism, 0.0));
    ASSERT_TRUE(fake.IsReady());
    instrument->FreeProfiles();
    t2test::AimAt(*instrument, fake, 0x2000001);
    instrument->AddProfile("Control Crew");
    fake.Answer("Z", "006\r\n");
    Script(replies);
    CInstrumentSelectDlg selection;
    RunSteps({ [] { ActiveDialog<CInstrumentSelectDlg>()->GetButton1()->SendMessage(BM_CLICK); } });
    ASSERT_EQ(selection.DoModal(), IDOK);
    ASSERT_EQ(instrument->IsConnected(), 1);

    Orient("1", "2", "1.55", nullptr, nullptr);
    EXPECT_STREQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), "1");
    setup->SetNextPointId("100", 0);
    for (const SitePoint& s : day.shots) {
        cogo_obs_rec o = Measure();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << s.id;
        ExpectNear(s.id.c_str(), s, 0.001);
    }

    // ---- The free station: the resection bar, four control points each
    // picked by typing its ID and measured. The circle reads 37.25 degrees
    // short of grid north there.
    const double freeHeight = 1.52;
    const double freeCircle = -37.25;
    replies.clear();
    for (const SitePoint& c : day.control)
        replies.push_back(ReadingFrom(day.free, freeHeight, c, kControlPrism, freeCircle));
    // The loop: at each station the backsight (none at 200: the resection
    // oriented it) and then the foresight with "Store TR". The foresight
    // from 201 to 202 reads its distance 12 mm long.
    const SitePoint* stations[6] = { &day.free, &day.loop[0], &day.loop[1], &day.loop[2], &day.loop[3], &day.free };
    const double heights[5] = { freeHeight, 1.48, 1.61, 1.5, 1.57 };
    const double circles[5] = { freeCircle, 12.0, 200.5, 77.7, 311.1 };
    for (int k = 0; k < 5; ++k) {
        if (k > 0)
            replies.push_back(ReadingFrom(*stations[k], heights[k], *stations[k - 1], kControlPrism, circles[k]));
        const SitePoint foresight = k == 1 ? Beyond(*stations[1], *stations[2], 0.012) : *stations[k + 1];
        replies.push_back(ReadingFrom(*stations[k], heights[k], foresight, kControlPrism, circles[k]));
    }
    Script(replies);

    setup->SetNextPointId("200", 0);
    app->GetMainFrame()->ShowResectionToolbar(1);
    CResectionToolbar* resection = app->GetMainFrame()->GetResectionToolbar();
    UiPumpUntilIdle();
    auto replace = [](CWnd& box, const char* text) {
        box.SetFocus();
        box.SetWindowText("");
        UiTypeText(text);
        UiPumpUntilIdle();
    };
    replace(resection->GetHeightBox(), "1.52");
    for (const SitePoint& c : day.control) {
        replace(resection->GetPointBox(), c.id.c_str());
        ASSERT_EQ(resection->CanMeasure(), 1) << c.id;
        resection->AddMeasurement(Measure());
        UiPumpUntilIdle();
    }
    ASSERT_EQ(resection->GetSolver().IsValid(), 1) << resection->GetInfoText().c_str();
    ASSERT_TRUE(resection->GetStoreButton().IsWindowEnabled());
    RunSteps({ [] { ActiveDialog<CDlgEditPnts>()->GetButton1()->SendMessage(BM_CLICK); },
        [] { ActiveDialog<COrientResultDlg>()->GetButton1()->SendMessage(BM_CLICK); } });
    UiClickCenter(resection->GetStoreButton().GetSafeHwnd());
    UiPumpUntilIdle();
    ExpectNear("200", day.free, 0.001);
    ASSERT_NE(setup->GetCurrentSetup()->GetStationPoint(), nullptr);
    EXPECT_STREQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), "200");
    EXPECT_STREQ(setup->GetCurrentSetup()->GetBacksightPoint()->GetName(), "11");

    // ---- The loop traverse: foresight 201 from 200, then move up station
    // by station; the orientation proposes each move-up itself. The last
    // foresight, 205, is shot on 200.
    setup->SetNextPointId("201", 0);
    TraverseShot();
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(stations[k]->id);
        std::string proposedStation, proposedBacksight;
        char height[16];
        std::snprintf(height, sizeof height, "%.2f", heights[k]);
        Orient(nullptr, nullptr, height, &proposedStation, &proposedBacksight);
        EXPECT_EQ(proposedStation, stations[k]->id);
        EXPECT_EQ(proposedBacksight, stations[k - 1]->id);
        EXPECT_STREQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), stations[k]->id.c_str());
        TraverseShot();
    }
    // Before the balance: 201 lies true, the error shows from 202 on.
    ExpectNear("201", day.loop[0], 0.001);
    CCgPoint* closing = database->FindPoint("205");
    ASSERT_NE(closing, nullptr);
    const double misclosure = std::hypot(closing->GetY() - day.free.north, closing->GetX() - day.free.east);
    EXPECT_GT(misclosure, 0.005);
    EXPECT_LT(misclosure, 0.03);

    // A Bowditch adjustment of the loop as stored, worked out here.
    const char* legIds[6] = { "200", "201", "202", "203", "204", "205" };
    std::vector<std::vector<double>> asStored;
    for (const char* id : legIds) {
        CCgPoint* p = database->FindPoint(id);
        asStored.push_back({ p->GetY(), p->GetX(), p->GetZ() });
    }
    double total = 0.0;
    std::vector<double> cumulative { 0.0 };
    for (int i = 1; i < 6; ++i) {
        total += std::hypot(asStored[i][0] - asStored[i - 1][0], asStored[i][1] - asStored[i - 1][1]);
        cumulative.push_back(total);
    }
    // The loop closes on 200 as the resection stored it.
    const double errorNorth = asStored[5][0] - asStored[0][0], errorEast = asStored[5][1] - asStored[0][1];

    // ---- The traverse definition: it proposes 200 as the foresight's
    // control (the closing shot lies within 3 m of it); the foresight
    // closes the traverse; the report's compass balance.
    std::string proposedControl, segments;
    RunSteps({ [&] {
                  auto* d = ActiveDialog<CTraverseDefDlg>();
                  ASSERT_NE(d, nullptr);
                  CString text;
                  d->GetDlgItemText(CTraverseDefDlg::IdForesightControl, text);
                  proposedControl = std::string(text);
                  d->GetDlgItem(CTraverseDefDlg::IdForesightCloses)->SendMessage(BM_CLICK);
              },
        [] { ActiveDialog<CTraverseDefDlg>()->GetButton1()->SendMessage(BM_CLICK); },
        [&] {
            auto* report = ActiveDialog<CTraverseReportDlg>();
            ASSERT_NE(report, nullptr);
            CString text;
            report->GetDlgItemText(CTraverseReportDlg::IdSegments, text);
            segments = std::string(text);
            report->GetDlgItem(CTraverseReportDlg::IdCompassBalance)->SendMessage(BM_CLICK);
        },
        [] {
            auto* report = ActiveDialog<CTraverseReportDlg>();
            ASSERT_NE(report, nullptr) << "the report stays open after the balance";
            report->GetButton2()->SendMessage(BM_CLICK);
        },
        [this] {
            // (the map window of this harness is a window of its own, which
            // may take the activation when the report closes)
            CTraverseDefDlg* d = setup->GetTraverseDefinitionDlg();
            ASSERT_TRUE(d->IsWindowVisible()) << "the definition is there again";
            d->GetButton2()->SendMessage(BM_CLICK);
        } });
    setup->DefineTraverse();
    UiPumpUntilIdle();
    EXPECT_EQ(proposedControl, "200");
    EXPECT_EQ(segments, "5");
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(legIds[i]);
        CCgPoint* p = database->FindPoint(legIds[i]);
        ASSERT_NE(p, nullptr);
        const double share = cumulative[static_cast<size_t>(i)] / total;
        EXPECT_NEAR(p->GetY(), asStored[static_cast<size_t>(i)][0] - errorNorth * share, 0.0001);
        EXPECT_NEAR(p->GetX(), asStored[static_cast<size_t>(i)][1] - errorEast * share, 0.0001);
        if (i < 5)
            ExpectNear(legIds[i], day.loop[i - 1], 0.01);
    }
    EXPECT_NEAR(closing->GetY(), asStored[0][0], 0.0001);
    EXPECT_NEAR(closing->GetX(), asStored[0][1], 0.0001);

    // ---- Afternoon: on 204 again, oriented on the balanced 203 (the
    // orientation would move up to 205: the crew types the setup).
    replies = { ReadingFrom(day.loop[3], heights[4], day.loop[2], kControlPrism, circles[4]) };
    Script(replies);
    Orient("204", "203", "1.57", nullptr, nullptr);

    // Two points staked, each stored under 1000 plus its ID.
    app->SetStakeAddToId("1000");
    CStakeController* controller = app->GetStakeController();
    for (const SitePoint& d : day.design) {
        SCOPED_TRACE(d.id);
        Script({ ReadingFrom(day.loop[3], heights[4], d, kControlPrism, circles[4]) });
        cogo_point_rec design;
        cogo_point_init(&design);
        database->FindPoint(d.id.c_str())->ToCogoPoint(&design);
        ASSERT_EQ(controller->StakePoint(&design), 1);
        UiPumpUntilIdle();
        CStkPntDlg* pointStaking = controller->GetPointStakingDialog();
        ASSERT_NE(pointStaking, nullptr);
        ContinueTurning();
        pointStaking->GetButton1()->SendMessage(BM_CLICK);
        UiPumpUntilIdle();
        Settle();
        ASSERT_STREQ(Bar()->GetDesign().id, d.id.c_str());
        MeasureRodIntoBar(*instrument, job, *Bar());
        StoreStakedPoint();
        CString stakedId;
        stakedId.Format("%d", 1000 + std::atoi(d.id.c_str()));
        ExpectNear(stakedId, d, 0.01);
        if (pointStaking->IsWindowVisible())
            pointStaking->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    }

    // A line from 300 to 301: the rod set down 10 m along it, 1.5 m right.
    const cogo_point_rec lineStart = Point("300", day.design[0].north, day.design[0].east, day.design[0].elevation);
    const cogo_point_rec lineEnd = Point("301", day.design[1].north, day.design[1].east, day.design[1].elevation);
    FigureRecord* line = figures->AddPointToFigure(&lineStart, 2332, nullptr, nullptr, 0, 0);
    ASSERT_NE(line, nullptr);
    figures->AddPointToFigure(&lineEnd, 2332, nullptr, line, 0, 0);
    const double along = std::atan2(day.design[1].east - day.design[0].east, day.design[1].north - day.design[0].north);
    const SitePoint rod { "", day.design[0].north + 10.0 * std::cos(along) - 1.5 * std::sin(along),
        day.design[0].east + 10.0 * std::sin(along) + 1.5 * std::cos(along), 100.16 };
    Script({ ReadingFrom(day.loop[3], heights[4], rod, kControlPrism, circles[4]) });
    CLineStakeDlg* lineDialog = StartLineStaking(*controller, line, *Bar());
    ASSERT_NE(lineDialog, nullptr);
    MeasureRodIntoBar(*instrument, job, *Bar());
    const CStakeBar::StakePage& page = Bar()->GetShownPage();
    EXPECT_STREQ(page.labels[0], "Stn");
    EXPECT_NEAR(units->ParseDistance(page.values[0], 0, 0), 10.0, 0.01) << page.values[0];
    EXPECT_STREQ(page.labels[1], "Offset");
    const std::string offset(page.values[1]);
    ASSERT_EQ(offset.rfind("R ", 0), 0u) << offset;
    EXPECT_NEAR(std::atof(offset.c_str() + 2), 1.5, 0.01) << offset;
    setup->SetNextPointId("400", 0);
    StoreStakedPoint();
    Bar()->CloseStaking();
    UiPumpUntilIdle();
    if (lineDialog->IsWindowVisible())
        lineDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    UiPumpUntilIdle();

    // The one question of the day was the balance's.
    ASSERT_EQ(scripted.shown.size(), 1u) << scripted.shown[1].text;
    EXPECT_EQ(scripted.shown[0].text, "Perform a compass balance to the traverse?");
    // ---- The raw file, byte for byte, on the exact day.
    instrument->Disconnect();
    ExpectGolden(rawPath, "fieldday7.raw");

    // ---- Processing it again into an empty project rebuilds every point,
    // the staked ones (from their stake shots) among them.
    std::map<std::string, std::vector<double>> before = Coordinates();
    for (const auto& [id, xyz] : before)
        database->RemovePoint(id.c_str());
    for (const char* staked : { "1300", "1301", "400" })
        EXPECT_EQ(before.count(staked), 1u) << staked;
    ASSERT_EQ(database->GetPointCount(), 0);
    setup->GetCurrentSetup()->Clear();
    ASSERT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeRecomputeUpdate));
    const std::map<std::string, std::vector<double>> after = Coordinates();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [id, xyz] : before) {
        SCOPED_TRACE(id);
        auto found = after.find(id);
        ASSERT_NE(found, after.end());
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(found->second[static_cast<size_t>(i)], xyz[static_cast<size_t>(i)], 0.0001);
    }
    EXPECT_EQ(raw->GetSkippedCount(), 0);
}

} // namespace kw_control_field_day_test
using namespace kw_control_field_day_test;
