// A field day, first scene. A small virtual site holds the true positions
// of the station, the backsight and the targets; the fake total station on
// a pseudo-terminal answers each measurement from them (no noise in this
// scene: its angles to the second and its distances to the millimetre).
// Over a setup given directly the crew takes 20 automatic side shots with a
// line and an arc, then a "Sideshot" stored with "Store TR" after raising
// the prism. Every stored point must lie within 1 mm of the site's truth,
// computed here independently of the program; the figure, the traverse
// block and the instrument's target height must be as stored; the raw file
// must match the golden file byte for byte, and scanning it again must
// rebuild the same state over the same points.
//
// Every scene also runs under the conditions of a real day (the combined
// scale factor on, curvature and refraction on, face-2 shots, readings a
// few seconds and millimetres off): each stored point is then checked
// against where the test itself lands the reading the instrument gave, and
// against the site's truth within what the noise allows. The golden raw
// files hold for the exact day only.
#include "FieldDayFixture.h"

#include "measure/CAngleOffsetDlg.h"
#include "measure/CDistOffsetDlg.h"
#include "measure/CDlgEditPnts.h"
#include "measure/CTwoLineIntersectDlg.h"
#include "totalstation/CT2DialogBar.h"
#include "measure/CInstrumentSelectDlg.h"
#include "measure/CMultiSetListDlg.h"
#include "measure/CMultiSetObsDlg.h"
#include "measure/COrientResultDlg.h"
#include "measure/COrientSetupDlg.h"
#include "measure/OrientationRecord.h"
#include "records/tests/DialogTestSupport.h"
#include "totalstation/tests/T2FakeInstrument.h"

#include <cmath>
#include <map>

namespace kw_field_day_test {

using namespace fieldday;

class FieldDay : public ConditionedFieldDay {
protected:
    static CDlgEditPnts* Page() { return ActiveDialog<CDlgEditPnts>(); }
};

INSTANTIATE_TEST_SUITE_P(Days, FieldDay, ::testing::ValuesIn(kFieldConditions), ConditionedFieldDayName);

TEST_P(FieldDay, SideShotsLineArcAndATraverseShot)
{
    SiteInstrument total(GetParam());
    // The setup given directly: control keyed in, the station on 1 with the
    // backsight on 2.
    const CString rawPath = UseRawFile("fieldday1.raw");
    GiveSetup(true);

    // The fake answers each measurement from the site, in turn; the prism
    // is 1.8 above the ground until the last shot, where it is 2.0.
    std::vector<std::string> replies { Reading(site, site.targets[0], 1.8) }; // connecting measures once
    std::vector<SitePoint> landed;
    for (size_t i = 0; i < site.targets.size(); ++i) {
        const double prism = i + 1 < site.targets.size() ? 1.8 : 2.0;
        const Observation o = total.Observe(site.station, site.instrumentHeight, site.targets[i], prism);
        replies.push_back(o.reply);
        landed.push_back(total.Land(site.station, site.instrumentHeight, o, prism));
    }
    ConnectFake(replies);

    // 20 automatic side shots: a line through 100-109 with an arc point at
    // 105, then loose shots.
    setup->SetNextPointId("100", 0);
    app->SetCurrentDescription("FENCE");
    app->SetLineMode(2332);
    for (int i = 0; i < 20; ++i) {
        if (i == 5)
            app->SetLineMode(2334);
        if (i == 10)
            app->SetLineMode(0);
        cogo_obs_rec o {};
        ASSERT_EQ(instrument->Measure(&o, 1), 1) << i << " status " << instrument->GetMeasureStatus();
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << i;
        if (i == 5) {
            EXPECT_EQ(app->GetLineMode(), 2332);
        } // one point on the arc
    }
    EXPECT_EQ(CurrentId(), "120");

    // "Sideshot" with "Store TR": the prism was raised to 2.0 and the
    // surveyor says so on the page.
    cogo_obs_rec last {};
    ASSERT_EQ(instrument->Measure(&last, 1), 1);
    EXPECT_DOUBLE_EQ(last.target_height, 1.8);
    RunSteps({ [] {
                  CWnd* height = Page()->GetDlgItem(CDlgEditPnts::IdObsHeight);
                  height->SetFocus();
                  height->SetWindowText("2.0");
              },
        [] { Page()->GetButton3()->SendMessage(BM_CLICK); } });
    cogo_point_rec stored {};
    ASSERT_EQ(setup->StoreObservation(&last, 120, CString(), &stored, nullptr), 1);
    EXPECT_STREQ(stored.id, "120");
    EXPECT_DOUBLE_EQ(instrument->GetObservation(1), 2.0);

    // Every point where its reading lands and the site has it.
    for (size_t i = 0; i < site.targets.size(); ++i) {
        const SitePoint& target = site.targets[i];
        ExpectLanded(target.id.c_str(), landed[i], target);
        CCgPoint* point = database->FindPoint(target.id.c_str());
        ASSERT_NE(point, nullptr) << target.id;
        EXPECT_EQ(point->GetRole(), 1) << target.id;
    }

    // The figure: 100 to 109, 105 on an arc.
    FigureRecord* figure = figures->GetFirstFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figures->GetFigureCount(), 1);
    std::vector<std::string> nodes;
    std::string arcNode;
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
        nodes.push_back(node->point.id);
        if (node->node_type == FigureNodeOnArc)
            arcNode = node->point.id;
    }
    EXPECT_EQ(nodes, (std::vector<std::string> { "100", "101", "102", "103", "104", "105", "106", "107", "108", "109" }));
    EXPECT_EQ(arcNode, "105");

    // The traverse block names the leg 1 to 120.
    EXPECT_STREQ(job->traverse.last_occupied.id, "1");
    EXPECT_STREQ(job->traverse.last_foresight.id, "120");
    EXPECT_STREQ(job->traverse.last_backsight_point.id, "2");
    EXPECT_DOUBLE_EQ(job->traverse.last_instrument_height, site.instrumentHeight);
    EXPECT_DOUBLE_EQ(job->traverse.last_traverse_observation.target_height, 2.0);

    // The raw file, byte for byte.
    instrument->Disconnect();
    ExpectGolden(rawPath, "fieldday1.raw");

    // Scanning it again changes no point and rebuilds the state.
    std::map<std::string, std::vector<double>> before;
    for (int i = 0; i < database->GetPointCount(); ++i) {
        CCgPoint* p = database->GetPointAt(i);
        before[std::string(p->GetName())] = { p->GetX(), p->GetY(), p->GetZ() };
    }
    setup->GetCurrentSetup()->Clear();
    ASSERT_TRUE(raw->OpenAndProcess(rawPath, CRawFile::kModeScan));
    std::map<std::string, std::vector<double>> after;
    for (int i = 0; i < database->GetPointCount(); ++i) {
        CCgPoint* p = database->GetPointAt(i);
        after[std::string(p->GetName())] = { p->GetX(), p->GetY(), p->GetZ() };
    }
    EXPECT_EQ(after, before);
    ASSERT_NE(setup->GetCurrentSetup()->GetStationPoint(), nullptr);
    EXPECT_STREQ(setup->GetCurrentSetup()->GetStationPoint()->GetName(), "1");
    EXPECT_EQ(CurrentId(), "121");
    EXPECT_EQ(raw->GetSkippedCount(), 0);
}

// The field day, second scene: the crew selects the instrument and its
// profile, sets up on 1 backsighting 2 through the orientation dialogs,
// checks the result against the site, and takes side shots.
TEST_P(FieldDay, SelectOrientAndMeasure)
{
    SiteInstrument total(GetParam());
    const CString rawPath = UseRawFile("fieldday2.raw");
    for (const SitePoint* p : { &site.station, &site.backsight }) {
        cogo_point_rec record = Point(p->id.c_str(), p->north, p->east, p->elevation, "CP");
        Store(record, 7);
        raw->WriteStorePoint(&record);
    }
    instrument->SetObservation(1.8, 1);
    instrument->SetTargetHeightMode(1);
    setup->GetCurrentSetup()->Clear();

    // The fake answers the connection's measurement, the backsight, then
    // five targets.
    ASSERT_TRUE(fake.IsReady());
    instrument->FreeProfiles();
    t2test::AimAt(*instrument, fake, 0x2000001);
    instrument->AddProfile("South Crew");
    fake.Answer("Z", "006\r\n");
    const Observation toBacksight = total.Observe(site.station, 1.55, site.backsight, 1.8);
    std::vector<std::string> replies { toBacksight.reply, toBacksight.reply };
    std::vector<Observation> shots;
    for (int i = 0; i < 5; ++i) {
        shots.push_back(total.Observe(site.station, 1.55, site.targets[static_cast<size_t>(i)], 1.8));
        replies.push_back(shots.back().reply);
    }
    t2test::Responder replying(fake);
    replying.Add({ "C067\x03\r\n", replies });

    // Instrument selection: total station, the named profile, Connect.
    app->SetInstrumentType(2);
    CInstrumentSelectDlg selection;
    RunSteps({ [] {
        auto* d = ActiveDialog<CInstrumentSelectDlg>();
        EXPECT_EQ(d->IsDlgButtonChecked(CInstrumentSelectDlg::IdTotalStation), BST_CHECKED);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    ASSERT_EQ(selection.DoModal(), IDOK);
    ASSERT_EQ(instrument->IsConnected(), 1);

    // Orientation setup: occupy 1, backsight point 2, instrument height.
    setup->Orientation(0, nullptr, nullptr, nullptr, nullptr);
    COrientSetupDlg* dialog = setup->GetOrientSetupDlg();
    ASSERT_NE(dialog, nullptr);
    UiPumpUntilIdle();
    auto type = [&](UINT id, const char* text) {
        CWnd* box = dialog->GetDlgItem(id);
        box->SetFocus();
        box->SetWindowText(text);
        dialog->GetDlgItem(COrientSetupDlg::IdBacksightDistance)->SetFocus();
        UiPumpUntilIdle();
    };
    type(COrientSetupDlg::IdOccupyPoint, "1");
    dialog->GetDlgItem(COrientSetupDlg::IdBacksightPointRadio)->SendMessage(BM_CLICK);
    type(COrientSetupDlg::IdBacksightPoint, "2");
    type(COrientSetupDlg::IdInstrumentHeight, "1.55");
    dialog->GetButton1()->SendMessage(BM_CLICK);
    UiPumpUntilIdle();
    EXPECT_EQ(setup->GetOrientSetupDlg(), nullptr);

    // The backsight, measured, and the result against the site computed
    // here from the fake's own reading: the backsight lies 100 on the grid
    // (100 / factor on the ground) due north.
    cogo_obs_rec backsight {};
    ASSERT_EQ(instrument->Measure(&backsight, 1), 1);
    double bsHorizontal = 0.0, bsVertical = 0.0;
    ReduceSight(toBacksight.zenith, toBacksight.slope, GetParam().curvature, &bsHorizontal, &bsVertical);
    const double expectedDistanceError = std::fabs(bsHorizontal) - 100.0 / GetParam().scaleFactor;
    const double expectedElevationError
        = site.station.elevation + bsVertical + 1.55 - 1.8 - site.backsight.elevation;
    std::string distanceError, elevationError;
    RunSteps({ [&] {
        auto* d = ActiveDialog<COrientResultDlg>();
        CString t;
        d->GetDlgItemText(COrientResultDlg::IdDistanceError, t);
        distanceError = std::string(t);
        d->GetDlgItemText(COrientResultDlg::IdElevationError, t);
        elevationError = std::string(t);
        d->GetButton1()->SendMessage(BM_CLICK);
    } });
    setup->PrepareBacksightResult();
    setup->Orientation(4, nullptr, &backsight, nullptr, nullptr);
    EXPECT_EQ(distanceError, std::string(units->FormatDistance(expectedDistanceError, 0, 0, 0, -1)));
    EXPECT_EQ(elevationError, std::string(units->FormatDistance(expectedElevationError, 0, 0, 0, -1)));
    CT2Setup* current = setup->GetCurrentSetup();
    ASSERT_EQ(current->IsComplete(1), 1);
    EXPECT_DOUBLE_EQ(instrument->GetObservation(4), 1.55);

    // Side shots land where their readings put them from the backsight's
    // circle reading (the backsight lies at azimuth 0), and where the site
    // has them.
    const double circleAtNorth = std::fmod(toBacksight.horizontal + (toBacksight.zenith > 180.0 ? 180.0 : 0.0), 360.0);
    setup->SetNextPointId("100", 0);
    for (int i = 0; i < 5; ++i) {
        cogo_obs_rec o {};
        ASSERT_EQ(instrument->Measure(&o, 1), 1) << i;
        ASSERT_EQ(setup->StoreSideshotAuto(&o), 1) << i;
        const SitePoint& target = site.targets[static_cast<size_t>(i)];
        ExpectLanded(target.id.c_str(), total.Land(site.station, 1.55, shots[static_cast<size_t>(i)], 1.8, circleAtNorth),
            target);
    }

    instrument->Disconnect();
    const std::string written = Content(rawPath);
    EXPECT_NE(written.find("Instrument Selected: Type=Total Station,Profile=South Crew,Model=NTS"),
        std::string::npos);
    ExpectGolden(rawPath, "fieldday2.raw");
}


// The field day, third scene: points no prism can stand on. Over the setup
// of the first scene the crew takes a building corner from two observed
// wall lines, a tree's centre by a horizontal angle offset, a wall point by
// typed distance offsets and a window corner on the facade's vertical
// plane. Each stored point must lie within 1 mm of the site's truth.
TEST_P(FieldDay, PointsNoPrismCanStandOn)
{
    SiteInstrument total(GetParam());
    UseRawFile("fieldday3.raw");
    GiveSetup(false);

    // The site: two walls meeting at the corner with a grade of 0.02, a
    // tree with a prism held 0.3 beside its trunk (square to the sight), a
    // wall point 0.4 beyond, 0.25 left of and 0.6 above a prism, a window
    // corner on a facade along east.
    const SitePoint corner { "C", 5030.0, 1020.0, 101.3 };
    const SitePoint walls[4] = { { "w1", 5030.0, 1005.0, 101.0 }, { "w2", 5030.0, 1012.0, 101.14 },
        { "w3", 5045.0, 1020.0, 101.6 }, { "w4", 5038.0, 1020.0, 101.46 } };
    const SitePoint tree { "T", 5020.0, 985.0, 99.5 };
    const double toTree = std::atan2(tree.east - site.station.east, tree.north - site.station.north);
    const SitePoint treePrism { "TP", tree.north - 0.3 * std::sin(toTree), tree.east + 0.3 * std::cos(toTree), 99.5 };
    const SitePoint wallPrism { "WP", 5025.0, 1030.0, 100.2 };
    const double toWall = std::atan2(wallPrism.east - site.station.east, wallPrism.north - site.station.north);
    // Forward 0.4 along the sight, 0.25 to its left, 0.6 up.
    const SitePoint wallPoint { "WX", wallPrism.north + 0.4 * std::cos(toWall) + 0.25 * std::sin(toWall),
        wallPrism.east + 0.4 * std::sin(toWall) - 0.25 * std::cos(toWall), 100.8 };
    const SitePoint facadeA { "F1", 5040.0, 990.0, 100.0 };
    const SitePoint facadeB { "F2", 5040.0, 1010.0, 100.0 };
    const SitePoint window { "WC", 5040.0, 1003.0, 104.2 };
    for (const SitePoint* p : { &facadeA, &facadeB })
        Store(Point(p->id.c_str(), p->north, p->east, p->elevation));

    std::vector<std::string> replies { Reading(site, site.backsight, 1.8) };
    auto observe = [&](const SitePoint& p, double prism) {
        return total.Observe(site.station, site.instrumentHeight, p, prism).reply;
    };
    for (const SitePoint& w : walls)
        replies.push_back(observe(w, 1.8));
    for (const SitePoint* p : { &tree, &treePrism, &wallPrism })
        replies.push_back(observe(*p, 1.8));
    // The telescope on the window corner itself.
    replies.push_back(observe(window, 0.0));
    ConnectFake(replies);
    auto measure = [&](bool withDistance = true) {
        cogo_obs_rec o {};
        EXPECT_EQ(instrument->Measure(&o, 1), 1);
        if (!withDistance)
            o.slope_distance = cogo_no_value;
        return o;
    };
    auto expectAt = [&](const char* id, const SitePoint& truth) { ExpectTrue(id, truth); };
    auto closeToMeasure = [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, IDOK, 0); };
    auto acceptPage = [] { Page()->GetButton1()->SendMessage(BM_CLICK); };

    // The building corner.
    setup->SetNextPointId("500", 0);
    RunSteps({ closeToMeasure });
    ASSERT_EQ(setup->StartTwoLineIntersection(), 1);
    for (int i = 0; i < 4; ++i) {
        cogo_obs_rec o = measure();
        if (i < 3)
            RunSteps({ closeToMeasure });
        else
            RunSteps({ [] { ActiveDialog<CTwoLineIntersectDlg>()->GetButton3()->SendMessage(BM_CLICK); }, acceptPage,
                [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
        setup->ContinueTwoLineIntersection(&o);
    }
    expectAt("500", corner);

    // The tree: angles to its centre, then the distance to the prism.
    RunSteps({ [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdObserveAngle, 0); } });
    ASSERT_EQ(setup->StartHorizontalAngleOffset(), 1);
    cogo_obs_rec toCentre = measure(false);
    RunSteps({ [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdObserveDistance, 0); } });
    setup->ContinueHorizontalAngleOffset(&toCentre);
    cogo_obs_rec toPrism = measure();
    RunSteps({ [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, CAngleOffsetDlg::IdStorePoint, 0); }, acceptPage,
        [] { ActiveDialog<CXGDialog>()->SendMessage(WM_COMMAND, IDCANCEL, 0); } });
    setup->ContinueHorizontalAngleOffset(&toPrism);
    expectAt("501", tree);

    // The wall point: the prism measured, the offsets typed, as the
    // instrument tool bar's distance offset mode does.
    cogo_obs_rec raw = measure();
    CDistOffsetDlg offsets;
    RunSteps({ [] {
        auto* d = ActiveDialog<CDistOffsetDlg>();
        d->SetDlgItemText(CDistOffsetDlg::IdForward, "0.4");
        d->SetDlgItemText(CDistOffsetDlg::IdRight, "0.25");
        d->SetDlgItemText(CDistOffsetDlg::IdUp, "0.6");
        d->SendMessage(WM_COMMAND, CDistOffsetDlg::IdRightSide, 0);
        d->SendMessage(WM_COMMAND, IDOK, 0);
    } });
    ASSERT_EQ(offsets.DoModal(), IDOK);
    job->offset_observation = raw;
    job->offset_horizontal_distance = offsets.GetForwardOffset();
    job->offset_left_right = offsets.GetRightOffset();
    job->offset_elevation = offsets.GetUpOffset();
    cogo_obs_rec shifted = CT2DialogBar::ApplyDistanceOffset(
        raw, offsets.GetForwardOffset(), offsets.GetRightOffset(), offsets.GetUpOffset());
    RunSteps({ acceptPage });
    ASSERT_EQ(setup->StoreObservation(&shifted, 2008, CString(), nullptr, nullptr), 1);
    expectAt("502", { "WX", wallPoint.north, wallPoint.east, wallPrism.elevation + 0.6 });

    // The window corner: the facade's plane, then angles only.
    job->plane_point_a = Point("F1", facadeA.north, facadeA.east, facadeA.elevation);
    job->plane_point_b = Point("F2", facadeB.north, facadeB.east, facadeB.elevation);
    cogo_obs_rec toWindow = measure(false);
    ASSERT_TRUE(setup->ProjectOnVerticalPlane(&toWindow));
    RunSteps({ acceptPage });
    ASSERT_EQ(setup->StoreObservation(&toWindow, 2009, CString(), nullptr, nullptr), 1);
    expectAt("503", window);
    EXPECT_EQ(scripted.shown.size(), 0u);
}

// The field day, fourth scene: a multi-set round. Over the setup of the
// first scene the crew turns two sets, each on face 1 and face 2, to the
// backsight (due north, where the circle reads across 0) and three targets,
// and stores each target's mean. The means and the landing of each are
// worked here from the readings the instrument gave.
TEST_P(FieldDay, AMultiSetRound)
{
    SiteInstrument total(GetParam());
    UseRawFile("fieldday_multiset.raw");
    GiveSetup(false);
    setup->GetSecondSetup()->CopyFrom(*setup->GetCurrentSetup());

    // Two sets: backsight and targets on face 1, then all on face 2.
    const SitePoint* round[4] = { &site.backsight, &site.targets[0], &site.targets[4], &site.targets[8] };
    std::vector<std::string> replies { Reading(site, site.backsight, 1.8) }; // connecting
    std::map<std::string, std::vector<Observation>> readings;
    for (int set = 0; set < 2; ++set)
        for (const bool face2 : { false, true })
            for (const SitePoint* p : round) {
                const Observation o = total.Observe(site.station, site.instrumentHeight, *p, 1.8, 0.0,
                    face2 ? SiteInstrument::Face::Two : SiteInstrument::Face::One);
                readings[p->id].push_back(o);
                replies.push_back(o.reply);
            }
    ConnectFake(replies);

    CMultiSetListDlg list;
    list.BeginSets("2");
    for (int k = 1; k < 4; ++k)
        ASSERT_NE(list.AddPointSet(round[k]->id.c_str()), nullptr);
    for (int set = 0; set < 2; ++set)
        for (int face = 0; face < 2; ++face)
            for (const SitePoint* p : round) {
                cogo_obs_rec o {};
                ASSERT_EQ(instrument->Measure(&o, 1), 1);
                ASSERT_EQ(list.AddObservation(p->id.c_str(), o), 1) << p->id;
            }

    // The mean of each point's readings taken to face 1, the circle's kept
    // together across north.
    auto mean = [](const std::vector<Observation>& all) {
        Observation m { 0.0, 0.0, 0.0, "" };
        const double first = all.front().zenith > 180.0 ? all.front().horizontal + 180.0 : all.front().horizontal;
        for (const Observation& o : all) {
            const bool face2 = o.zenith > 180.0;
            const double circle = face2 ? o.horizontal + 180.0 : o.horizontal;
            m.horizontal += first + std::remainder(circle - first, 360.0);
            m.zenith += face2 ? 360.0 - o.zenith : o.zenith;
            m.slope += o.slope;
        }
        const double n = static_cast<double>(all.size());
        m.horizontal = std::fmod(m.horizontal / n + 720.0, 360.0);
        m.zenith /= n;
        m.slope /= n;
        return m;
    };
    const Observation backsightMean = mean(readings["2"]);
    setup->SetNextPointId("700", 0);
    for (int k = 1; k < 4; ++k) {
        SCOPED_TRACE(round[k]->id);
        MultiSetPointSet* shown = nullptr;
        for (int i = 0; i < list.GetSetCount(); ++i)
            if (std::string(list.GetSetAt(i)->pointId) == round[k]->id)
                shown = list.GetSetAt(i);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->face1Count, 2);
        EXPECT_EQ(shown->face2Count, 2);
        CMultiSetObsDlg dialog;
        dialog.SetSets(shown, list.GetBacksightSet());
        RunSteps({ [] { ActiveDialog<CMultiSetObsDlg>()->GetButton1()->SendMessage(BM_CLICK); },
            [] { Page()->GetButton1()->SendMessage(BM_CLICK); } });
        dialog.DoModal();
        ASSERT_EQ(shown->saved, 1);
        const Observation targetMean = mean(readings[round[k]->id]);
        ExpectLanded(std::string(shown->pointId).c_str(),
            total.Land(site.station, site.instrumentHeight, targetMean, 1.8, backsightMean.horizontal), *round[k]);
    }
}

} // namespace kw_field_day_test
using namespace kw_field_day_test;
