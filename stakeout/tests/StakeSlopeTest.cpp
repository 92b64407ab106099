// Slope staking on a road cross-section: the catch point where the design
// slope from the hinge meets the ground, the cut or fill shown on the way
// there, the slope stake record, and the catch point setback. The road runs
// north from (E 1000, N 5000); its section at station 50 has the hinges
// 5 m either side of the centre line at elevation 100. Expected catch
// points are worked from the slope settings in the test itself.
#include "stakeout/tests/StakeTestSupport.h"

#include "foundation/cogo_slope_stake.h"
#include "foundation/tests/ScaleFactorScope.h"
#include "foundation/tests/SlopeCatchReference.h"
#include "mapview/CMapViewBar.h"
#include "model/CLandXmlReader.h"
#include "model/LandXmlRootCollections.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CCrossSects.h"
#include "roads/CPntList2D.h"
#include "roads/CGradeModel.h"
#include "roads/CGradeSurface.h"
#include "roads/CoordGeomElements.h"
#include "roads/tests/TemplateTestSupport.h"
#include "shell/MessageDlg.h"

#include <cmath>
#include <cstdio>
#include <string>


class StakeSlopeTest : public StakeFixture {
protected:
    static constexpr double kHingeElevation = 100.0;
    static constexpr double kHingeOffset = 5.0;
    static constexpr double kStation = 50.0;

    void SetUp() override
    {
        StakeFixture::SetUp();
        AddStraightLine(alignment, 1000.0, 5000.0, 1000.0, 5100.0);
        auto* section = alignment.GetCrossSects()->Add(new CCrossSect());
        section->SetSta(kStation);
        surface = section->AddSurface(new CCrossSectSurf());
        CPntList2D* list = surface->AddPntList(new CPntList2D());
        for (double v : { -kHingeOffset, kHingeElevation, 0.0, 100.5, kHingeOffset, kHingeElevation })
            list->Append(v);
        CAlignment::RoadSettings& road = alignment.GetRoadSettings();
        road.slopeStaking = 1;
        road.currentStation = kStation;
        road.crossSection = section;
        road.crossSectionSurface = surface;
        road.centreLineElevation = 100.5;
        app->SetCutSlope(2.0);
        app->SetFillSlope(3.0);
        cogo_slope_stake_reset();
    }

    void TearDown() override
    {
        cogo_slope_stake_reset();
        StakeFixture::TearDown();
    }

    // Slope staking from the line staking dialog with the hinge at a
    // vertex of the section (0 left, 2 right).
    void StartFromLine(int vertex)
    {
        bar.StartLineStaking(&alignment, vertex, 0);
        Settle();
    }

    // A rod on level ground `out` from the centre line at the section.
    void ShotAt(double offset, double ground) { bar.UpdatePosition(5050.0, 1000.0 + offset, ground, 0.0, 0.0); }

    // Slope staking on the left into the raw file `rawName` with `setback`
    // (on the grid): fill, 0.5 down at 3:1 is 1.5 out from the hinge at -5;
    // the rod comes to rest there. The results shown before storing.
    CString StakeLeftFill(const char* rawName, double setback, CString* raw, CString* title)
    {
        *raw = UseRawFile(rawName);
        job->latest_observation = { 270.0, 90.0, 6.5, 1.5 };
        alignment.GetRoadSettings().setback = setback;
        StartFromLine(0);
        ShotAt(-10.0, 99.5);
        ShotAt(-13.0, 99.5);
        ShotAt(-6.5, 99.5);
        cogo_point_rec staked = Point("", 5050.0, 993.5, 99.5);
        bar.RecordStakedPoint(&staked, 0);
        return bar.BuildStakingResults(title);
    }

    // The setback questions asked so far.
    int Questions() const
    {
        int count = 0;
        for (const auto& box : scripted.shown)
            if (box.caption == "Slope Staking" && box.text == "Continue with staking the catch point setback?")
                ++count;
        return count;
    }

    std::vector<std::string> SlopeLines(const CString& path)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Lines(path))
            if (line.rfind("SR,", 0) == 0 || line.rfind("SL,", 0) == 0 || line.rfind("SK,", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    CAlignment alignment;
    CCrossSectSurf* surface = nullptr;
};

TEST_F(StakeSlopeTest, TheCatchPointLiesWhereTheSlopeMeetsTheGround)
{
    struct Case {
        const char* what;
        int vertex;
        double ground;
        double cutSlope, fillSlope;
    };
    const Case cases[] = {
        { "right, cut", 2, 101.0, 2.0, 3.0 },
        { "right, fill", 2, 99.0, 2.0, 3.0 },
        { "left, cut", 0, 101.5, 2.0, 3.0 },
        { "left, fill", 0, 99.5, 2.0, 3.0 },
        { "right, cut slope 0 is a vertical face", 2, 101.0, 0.0, 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->SetCutSlope(c.cutSlope);
        app->SetFillSlope(c.fillSlope);
        StartFromLine(c.vertex);
        ASSERT_EQ(bar.IsSlopeStaking(), 1);
        const double side = c.vertex == 0 ? -1.0 : 1.0;
        const double hinge = side * kHingeOffset;
        // Run x out from the hinge where the slope reaches the ground.
        const bool cut = c.ground > kHingeElevation;
        const double slope = cut ? c.cutSlope : c.fillSlope;
        const double run = std::fabs(c.ground - kHingeElevation) * slope;
        const double catchOffset = hinge + side * run;

        // Two shots beyond the catch point on level ground.
        for (double out : { 4.0, 7.0 }) {
            const double offset = hinge + side * out;
            ShotAt(offset, c.ground);
        }
        EXPECT_NEAR(bar.GetHinge().east, 1000.0 + hinge, 1e-6);
        EXPECT_NEAR(bar.GetHinge().elevation, kHingeElevation, 1e-9);
        EXPECT_NEAR(bar.GetDesign().east, 1000.0 + catchOffset, 1e-6);
        EXPECT_NEAR(bar.GetDesign().north, 5050.0, 1e-6);
        EXPECT_NEAR(bar.GetDesign().elevation, c.ground, 1e-6);
        EXPECT_EQ(cogo_slope_stake_is_cut(), cut ? 1 : 0);
        // At the last shot, 7 out: the ground against the slope there.
        const double design = cut ? kHingeElevation + 7.0 / (slope != 0.0 ? slope : 1e-11)
                                  : kHingeElevation - 7.0 / slope;
        if (c.cutSlope != 0.0 || !cut) {
            EXPECT_NEAR(bar.GetCutFill(), c.ground - design, 1e-6);
        }
        EXPECT_NEAR(bar.GetDistance(), 7.0 - run, 1e-6);

        // On the catch point: no distance and grade.
        ShotAt(catchOffset, c.ground);
        EXPECT_NEAR(bar.GetDistance(), 0.0, 1e-6);
        EXPECT_EQ(Page().labels[2], "Grade");
        EXPECT_EQ(Page().colours[2], CStakeBar::kGreen);
        bar.CloseStaking();
    }
}

TEST_F(StakeSlopeTest, TheSectionsOwnSlopesAreStakedAndTheSettingsKept)
{
    // A 1:1 cut; the section gives no fill, so the crew's 3:1 stands.
    surface->cutGradient = 1.0;
    StartFromLine(2);
    ShotAt(9.0, 101.0);
    ShotAt(12.0, 101.0);
    EXPECT_EQ(app->GetCutSlope(), 2.0);
    EXPECT_EQ(app->GetFillSlope(), 3.0);
    // 1 up at 1:1 is 1 out from the hinge.
    EXPECT_NEAR(bar.GetDesign().east, 1006.0, 1e-6);
    bar.CloseStaking();
    StartFromLine(2);
    ShotAt(9.0, 99.0);
    ShotAt(12.0, 99.0);
    EXPECT_NEAR(bar.GetDesign().east, 1008.0, 1e-6);
}

// One table through the stake bar on the road's section at station 50: each
// row a hinge (vertex 0 left, 1 on the centre line, 2 right), the crew's
// X:1 settings, a ground line of two shots, and the catch point the
// independent scan finds, or none. A found catch point is stored as a slope
// stake record and the bar stays on slope staking; with none the bar says
// the slope does not meet the ground and Store writes nothing. The crew's
// settings are what they were after every row.
TEST_F(StakeSlopeTest, OneTableOfCatchPointsThroughTheStakeBar)
{
    // Road R of a template whose outer zone, 5 m right, carries ZoneCutFill
    // 50 % / 33.333 %: a 2:1 cut and a 3:1 fill.
    using namespace template_test;
    const std::string cutFill = "<ZoneCutFill staStart=\"0\" staEnd=\"100\" cutSlope=\"50\" fillSlope=\"33.333\"/>";
    WriteBytes(PathOf("template.xml"), RoadWithTemplates(OneTemplate(SideXml("right", ZoneXml(1, 5.0, 0, cutFill)))));
    CLandXmlReader reader;
    ASSERT_EQ(reader.ReadFile(PathOf("template.xml"), &theLandXmlDocument), 1);
    auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("S"));
    ASSERT_NE(set, nullptr);
    CAlignment* templateRoad = set->Find("R");
    ASSERT_NE(templateRoad, nullptr);
    templateRoad->GetRoadSettings().profile = templateRoad->GetProfiles().Find("P")->GetProfAligns().Find("Level");
    const std::vector<RoadTemplate> templates = FindRoadTemplates("R");
    ASSERT_FALSE(templates.empty());
    CTemplateSection built = templates.front().surface->BuildCrossSection(kStation, false);
    ASSERT_TRUE(built);

    struct Row {
        const char* what;
        bool fromTemplate;
        int vertex;
        double cutSetting, fillSetting;
        double offsetA, groundA, offsetB, groundB;
        bool found;
    };
    const Row rows[] = {
        { "level cut, right", false, 2, 2.0, 3.0, 9.0, 101.0, 12.0, 101.0, true },
        { "level cut, left", false, 0, 2.0, 3.0, -9.0, 101.0, -12.0, 101.0, true },
        // A low fill beside a bank: 99.5 under the hinge, rising 30 %.
        { "rising bank, hinge above the ground", false, 2, 4.0, 4.0, 7.0, 100.1, 10.0, 101.0, true },
        { "ground too steep", false, 2, 2.0, 3.0, 8.0, 104.0, 11.0, 107.0, false },
        { "centre-line hinge, left shots", false, 1, 2.0, 3.0, -9.0, 101.5, -12.0, 101.5, true },
        { "template 50 / 33.333 %, fill", true, 0, 1.5, 1.5, 9.0, 99.0, 12.0, 99.0, true },
        { "template 50 / 33.333 %, cut", true, 0, 1.5, 1.5, 9.0, 101.0, 12.0, 101.0, true },
    };
    const CString raw = UseRawFile("table.raw");
    alignment.GetRoadSettings().setback = 0.0;
    CCrossSect* ownSection = dynamic_cast<CCrossSect*>(alignment.GetRoadSettings().crossSection);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CAlignment::RoadSettings& road = alignment.GetRoadSettings();
        road.crossSection = r.fromTemplate ? built.GetCrossSect() : ownSection;
        road.crossSectionSurface = r.fromTemplate ? built.GetSurface() : surface;
        app->SetCutSlope(r.cutSetting);
        app->SetFillSlope(r.fillSetting);
        cogo_slope_stake_reset();
        StartFromLine(r.vertex);
        ASSERT_EQ(bar.IsSlopeStaking(), 1);
        ShotAt(r.offsetA, r.groundA);
        ShotAt(r.offsetB, r.groundB);
        const cogo_point_rec hinge = bar.GetHinge();
        const double hingeOffset = hinge.east - 1000.0;

        // The slopes staked: the template's percent grades where it has
        // them, else the crew's X:1.
        const double cut = r.fromTemplate ? 0.5 : 1.0 / r.cutSetting;
        const double fill = r.fromTemplate ? 0.33333 : 1.0 / r.fillSetting;
        const double side = std::fabs(hingeOffset) < 0.001 ? (r.offsetB < 0.0 ? -1.0 : 1.0)
                                                          : (hingeOffset < 0.0 ? -1.0 : 1.0);
        const ReferenceCatch expected = ScanForCatch(hinge.elevation, cut, fill, side * (r.offsetA - hingeOffset),
            r.groundA, side * (r.offsetB - hingeOffset), r.groundB);
        ASSERT_EQ(expected.found, r.found);
        const size_t before = SlopeLines(raw).size();
        if (r.found) {
            EXPECT_NEAR(bar.GetDesign().east, 1000.0 + hingeOffset + side * expected.out, 1e-6);
            EXPECT_NEAR(bar.GetDesign().north, 5050.0, 1e-6);
            EXPECT_NEAR(bar.GetDesign().elevation, expected.elevation, 1e-6);
            EXPECT_EQ(cogo_slope_stake_is_cut(), expected.cut);
            StoreRawData(IDNO);
            const std::vector<std::string> lines = SlopeLines(raw);
            ASSERT_EQ(lines.size(), before + 2);
            const std::string& record = lines[before];
            char grade[32], slope[32];
            std::snprintf(grade, sizeof grade, ",GD%.3f,", expected.elevation);
            std::snprintf(slope, sizeof slope, ",DS%.6f,", 1.0 / (expected.cut ? cut : fill));
            EXPECT_EQ(record.rfind("SL,", 0), 0u) << record;
            EXPECT_NE(record.find(grade), std::string::npos) << record;
            EXPECT_NE(record.find(slope), std::string::npos) << record;
        } else {
            EXPECT_FALSE(cogo_point_has_position(&bar.GetDesign()));
            EXPECT_STREQ(Page().values[1], "Slope does not meet the ground");
            scripted.shown.clear();
            bar.SendMessage(WM_COMMAND, CStakeBar::IDC_STORE_POINT, 0);
            UiPumpUntilIdle();
            EXPECT_EQ(SlopeLines(raw).size(), before);
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_EQ(std::string(scripted.shown[0].caption), "Slope Staking");
            EXPECT_EQ(ActiveDialog<CReportViewerDlg>(), nullptr);
        }
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingLine);
        EXPECT_EQ(bar.IsSlopeStaking(), 1);
        EXPECT_EQ(app->GetCutSlope(), r.cutSetting);
        EXPECT_EQ(app->GetFillSlope(), r.fillSetting);
        bar.CloseStaking();
        UiPumpUntilIdle();
    }
    alignment.GetRoadSettings().crossSection = ownSection;
    alignment.GetRoadSettings().crossSectionSurface = surface;
    theLandXmlDocument.ClearLandXmlData();
}

// A template read from a LandXML file in US survey feet, in a project in
// US feet under a combined scale factor: the outer zones, 12 ft at -2 %
// then 6 ft at +5 % on each side, carry ZoneCutFill 50 / 33.333 %. The
// hinges lie 18 ft (on the grid, as the road's offsets) from the centre
// line at 100.06; the slopes are ground slopes, so a run of r on the ground
// lies r k out on the grid. Cut 2 ft at 2:1 is 4 ft out; fill 1 ft at
// 33.333 % is 1 / 0.33333 ft out. Each row stores its slope stake record.
TEST_F(StakeSlopeTest, ATemplateInUsFeetUnderAScaleFactorStakesItsPercentSlopes)
{
    using namespace template_test;
    units->SetDistanceUnits(CUnitsSettings::kUnitUsFoot, 0);
    const double k = 0.99962;
    ScaleFactorScope scale(k, job);
    const std::string cutFill = "<ZoneCutFill staStart=\"0\" staEnd=\"100\" cutSlope=\"50\" fillSlope=\"33.333\"/>";
    const std::string zones = ZoneXml(1, 12.0, -2.0) + ZoneXml(2, 6.0, 5.0, cutFill);
    std::string xml = RoadWithTemplates(OneTemplate(SideXml("left", zones) + SideXml("right", zones)));
    xml.insert(std::string("<LandXML>").size(),
        "<Units><Imperial areaUnit=\"squareFoot\" linearUnit=\"USSurveyFoot\" volumeUnit=\"cubicFeet\" "
        "temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\" angularUnit=\"decimal degrees\" "
        "directionUnit=\"decimal degrees\"/></Units>");
    WriteBytes(PathOf("template-ft.xml"), xml);
    CLandXmlReader reader;
    ASSERT_EQ(reader.ReadFile(PathOf("template-ft.xml"), &theLandXmlDocument), 1);
    auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("S"));
    ASSERT_NE(set, nullptr);
    CAlignment* road = set->Find("R");
    ASSERT_NE(road, nullptr);
    road->GetRoadSettings().profile = road->GetProfiles().Find("P")->GetProfAligns().Find("Level");
    const std::vector<RoadTemplate> templates = FindRoadTemplates("R");
    ASSERT_FALSE(templates.empty());
    CTemplateSection built = templates.front().surface->BuildCrossSection(kStation, false);
    ASSERT_TRUE(built);
    CAlignment::RoadSettings& settings = road->GetRoadSettings();
    settings.slopeStaking = 1;
    settings.currentStation = kStation;
    settings.crossSection = built.GetCrossSect();
    settings.crossSectionSurface = built.GetSurface();
    settings.centreLineElevation = 100.0;
    settings.setback = 0.0;
    const int outerRight = built.GetSurface()->GetVertexCount() - 1;
    ASSERT_GE(outerRight, 4);

    const CString raw = UseRawFile("template-ft.raw");
    struct Row {
        const char* what;
        int vertex;
        double ground;
        bool cut;
    };
    const Row rows[] = {
        { "right, cut", outerRight, 102.06, true },
        { "right, fill", outerRight, 99.06, false },
        { "left, cut", 0, 102.06, true },
        { "left, fill", 0, 99.06, false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        cogo_slope_stake_reset();
        bar.StartLineStaking(road, r.vertex, 0);
        Settle();
        ASSERT_EQ(bar.IsSlopeStaking(), 1);
        const double side = r.vertex == 0 ? -1.0 : 1.0;
        ShotAt(side * 25.0, r.ground);
        ShotAt(side * 30.0, r.ground);
        const cogo_point_rec hinge = bar.GetHinge();
        EXPECT_NEAR(hinge.east, 1000.0 + side * 18.0, 1e-6);
        EXPECT_NEAR(hinge.elevation, 100.0 - 0.24 + 0.30, 1e-9);
        const double gradient = r.cut ? 0.5 : 0.33333;
        const double run = std::fabs(r.ground - hinge.elevation) / gradient;
        EXPECT_NEAR(bar.GetDesign().east, hinge.east + side * run * k, 1e-6);
        EXPECT_NEAR(bar.GetDesign().north, 5050.0, 1e-6);
        EXPECT_NEAR(bar.GetDesign().elevation, r.ground, 1e-9);
        EXPECT_EQ(cogo_slope_stake_is_cut(), r.cut ? 1 : 0);
        const size_t before = SlopeLines(raw).size();
        StoreRawData(IDNO);
        const std::vector<std::string> lines = SlopeLines(raw);
        ASSERT_EQ(lines.size(), before + 2);
        char slope[32];
        std::snprintf(slope, sizeof slope, ",CF%d,DS%.6f,", r.cut ? 0 : 1, 1.0 / gradient);
        EXPECT_NE(lines[before].find(slope), std::string::npos) << lines[before];
        EXPECT_EQ(app->GetCutSlope(), 2.0);
        EXPECT_EQ(app->GetFillSlope(), 3.0);
        bar.CloseStaking();
        UiPumpUntilIdle();
    }
    theLandXmlDocument.ClearLandXmlData();
}

// Catch point staking started from road staking stays on the road after a
// stored catch point: no line staking dialog comes up to be cancelled.
TEST_F(StakeSlopeTest, AfterAStoredCatchPointRoadStakingStaysOnSlopeStaking)
{
    UseRawFile("road.raw");
    alignment.GetRoadSettings().setback = 0.0;
    cogo_point_rec hinge = Point("", 5050.0, 1005.0, 100.0);
    bar.StartPointStaking(&hinge, &alignment, 0, 0, kStation, kHingeOffset);
    Settle();
    ASSERT_EQ(bar.IsSlopeStaking(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ShotAt(9.0 + round, 101.0);
        ShotAt(12.0 + round, 101.0);
        ASSERT_TRUE(cogo_point_has_position(&bar.GetDesign()));
        StoreRawData(IDNO);
        EXPECT_EQ(job->observation_kind, 2014);
        EXPECT_EQ(bar.GetKind(), CStakeBar::StakingLine);
        EXPECT_EQ(bar.IsSlopeStaking(), 1);
        EXPECT_EQ(app->GetStakeController()->GetLastReturn(), CStakeController::ReturnNone);
    }
}

TEST_F(StakeSlopeTest, TheStatusLineFollowsTheCatchPoint)
{
    StartFromLine(2);
    ShotAt(9.0, 101.0);
    ShotAt(12.0, 101.0);
    const std::string status = bar.GetStatusText().c_str();
    EXPECT_EQ(status.rfind("Stk: CP ", 0), 0u) << status;
    EXPECT_EQ(status.substr(status.size() - 8), " R 7.000") << status;

    // The catch point is staked as a point: 5 west of the rod, level with it
    // north-south; by station and offset, on station and 5 to the left.
    struct Case {
        int mode;
        const char* labels[2];
        const char* values[2];
    };
    const Case cases[] = {
        { CStakeBar::DisplayDirectional, { "North", "West" }, { "0.000m", "5.000m" } },
        { CStakeBar::DisplayStationRelative, { "On Stn", "Left" }, { "0.000m", "5.000m" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bar.SelectDisplayMode(c.mode);
        for (int i = 0; i < 2; ++i) {
            EXPECT_STREQ(Page().labels[i], c.labels[i]);
            EXPECT_STREQ(Page().values[i], c.values[i]);
        }
    }
}

TEST_F(StakeSlopeTest, CatchPointStakingFromRoadStakingTakesTheDesignPointAsHinge)
{
    cogo_point_rec hinge = Point("", 5050.0, 995.0, 100.0);
    bar.StartPointStaking(&hinge, &alignment, 0, 0, kStation, -kHingeOffset);
    Settle();
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingLine);
    EXPECT_EQ(bar.IsSlopeStaking(), 1);
    EXPECT_EQ(std::string(bar.GetTargetText().c_str()).rfind("CP ", 0), 0u) << bar.GetTargetText().c_str();
    EXPECT_NEAR(bar.GetHinge().east, 995.0, 1e-9);
    // Its section view is offered.
    bar.MoveWindow(0, 150, 320, 90);
    bar.ShowWindow(SW_SHOW);
    bar.Invalidate();
    UiPumpUntilIdle();
    EXPECT_TRUE(bar.GetDlgItem(CStakeBar::IDC_SECTION_VIEW)->IsWindowVisible());
    EXPECT_TRUE(UiRenderWindowToPng(host.GetSafeHwnd(), TestOutputPath("stake_slope_320x240.png").c_str()));
    ShotAt(-9.0, 99.0);
    ShotAt(-12.0, 99.0);
    // 1 down at 3:1 is 3 out, on the left.
    EXPECT_NEAR(bar.GetDesign().east, 992.0, 1e-6);
    // The slope toggle cannot switch catch point staking off.
    if (CButton* toggle = static_cast<CButton*>(bar.GetDlgItem(CStakeBar::IDC_SLOPE_TOGGLE))) {
        toggle->SetCheck(BST_UNCHECKED);
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_SLOPE_TOGGLE, 0);
        EXPECT_EQ(toggle->GetCheck(), BST_CHECKED);
    }
    EXPECT_EQ(bar.IsSlopeStaking(), 1);
}

TEST_F(StakeSlopeTest, StoringOnTheLeftRecordsTheSlopeStakeAndStakesTheSetback)
{
    CString raw;
    CString title;
    EXPECT_STREQ(StakeLeftFill("slope.raw", 2.0, &raw, &title),
        "Fill Slope\r\n"
        "  Design      3.0000\r\n"
        "  Observed    3.0000\r\n"
        "Station\r\n"
        "  Design      0+050.000\r\n"
        "  Observed    0+050.000\r\n"
        "Hinge Point\r\n"
        "  HD          1.500m\r\n"
        "  Fill        0.500m\r\n"
        "Center Line\r\n"
        "  HD          6.500m\r\n"
        "  Fill        1.000m\r\n");
    EXPECT_STREQ(title, "Slope Staking Results");
    StoreRawData(IDYES);
    EXPECT_EQ(Questions(), 1);
    const cogo_stake_rec& stake = job->stake;
    EXPECT_EQ(job->observation_kind, 2014);
    EXPECT_EQ(stake.offset_direction, 2);
    EXPECT_EQ(stake.cut_fill_flag, 1);
    EXPECT_EQ(SlopeLines(raw),
        (std::vector<std::string> {
            "SR,ST50.000,OD2,EL99.500,GD99.500,AS0.000,HH1.500,VH-0.500,HC6.500,VC-1.000,CF1,DS3.000000,"
            "OB3.000000,OL2.000",
            "SK,OP1,FP,AR270.0000000,ZE90.0000000,SD6.5000,--",
        }));

    // The setback: 2 beyond the catch point, left of the centre line.
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingPoint);
    EXPECT_STREQ(bar.GetDesign().id, "CP Setback");
    EXPECT_NEAR(bar.GetDesign().east, 1000.0 - 8.5, 1e-6);
    EXPECT_NEAR(bar.GetDesign().north, 5050.0, 1e-6);
    EXPECT_NEAR(bar.GetDesign().elevation, 99.5, 1e-9);
    EXPECT_EQ(app->GetStakeController()->GetLastReturn(), CStakeController::ReturnNone);

    // Storing the setback point records it as a slope stake too and goes
    // back to staking the road.
    UiAdvanceClock(CStakeBar::kSettleDelay);
    UiPumpUntilIdle();
    bar.UpdatePosition(5050.0, 991.5, 99.4, 0.0, 0.0);
    StoreRawData(IDYES);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(job->observation_kind, 2014);
    EXPECT_NEAR(stake.hinge_distance, 3.5, 1e-9);
    EXPECT_NEAR(stake.centre_line_distance, 8.5, 1e-9);
    EXPECT_NEAR(stake.elevation, 99.4, 1e-9);
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingNone);
    EXPECT_EQ(app->GetStakeController()->GetLastReturn(), CStakeController::ReturnRoad);
    EXPECT_EQ(app->GetStakeController()->GetLastReturnRoad(), &alignment);
}

// Under a combined scale factor the slope stake record and its results
// hold what the crew reads, lengths on the ground (grid over k): the
// centre-line and hinge distances, and the setback typed (2 on the ground,
// 2 k on the grid). The setback point still lies on the grid, 2 k beyond
// the catch point. Metres and US feet (the site's numbers in the project's
// unit), k below and above 1.
TEST_F(StakeSlopeTest, UnderAScaleFactorTheRecordHoldsGroundLengths)
{
    const struct {
        double k;
        bool feet;
        const char* rawName;
    } cases[] = { { 0.99962, false, "slopek1.raw" }, { 1.0002, false, "slopek2.raw" },
        { 0.99962, true, "slopek3.raw" }, { 1.0002, true, "slopek4.raw" } };
    auto recorded = [](const char* field, double value) {
        char text[32];
        std::snprintf(text, sizeof text, ",%s%.3f", field, value);
        return std::string(text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.k << (c.feet ? " ft" : " m"));
        units->SetDistanceUnits(c.feet ? CUnitsSettings::kUnitUsFoot : CUnitsSettings::kUnitMetre, 0);
        ScaleFactorScope scale(c.k, job);
        CString raw;
        CString title;
        const CString results = StakeLeftFill(c.rawName, 2.0 * c.k, &raw, &title);
        EXPECT_NE(results.Find("Center Line\r\n  HD          " + units->FormatDistance(6.5 / c.k, 0, 0, 0, -1)), -1)
            << results;
        EXPECT_NE(results.Find("Hinge Point\r\n  HD          " + units->FormatDistance(1.5 / c.k, 0, 0, 0, -1)), -1)
            << results;
        const int asked = Questions();
        StoreRawData(IDYES);
        EXPECT_EQ(Questions(), asked + 1);
        const cogo_stake_rec& stake = job->stake;
        EXPECT_EQ(job->observation_kind, 2014);
        EXPECT_NEAR(stake.centre_line_distance, 6.5 / c.k, 1e-9);
        EXPECT_NEAR(stake.hinge_distance, 1.5 / c.k, 1e-9);
        EXPECT_NEAR(stake.offset_length, 2.0, 1e-9);
        const std::vector<std::string> lines = SlopeLines(raw);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(recorded("HH", 1.5 / c.k)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(recorded("HC", 6.5 / c.k)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(",OL2.000"), std::string::npos) << lines[0];
        EXPECT_STREQ(bar.GetDesign().id, "CP Setback");
        EXPECT_NEAR(bar.GetDesign().east, 1000.0 - 6.5 - 2.0 * c.k, 1e-6);
        EXPECT_NEAR(bar.GetDesign().north, 5050.0, 1e-6);
        bar.CloseStaking();
        UiPumpUntilIdle();
    }
}

TEST_F(StakeSlopeTest, NoSetbackMeansNoQuestionAndSlopeStakingGoesOn)
{
    UseRawFile("slope0.raw");
    alignment.GetRoadSettings().setback = 0.0;
    StartFromLine(2);
    ShotAt(9.0, 101.0);
    ShotAt(12.0, 101.0);
    ShotAt(7.0, 101.0);
    StoreRawData(IDYES);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(job->observation_kind, 2014);
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingLine);
    EXPECT_EQ(bar.IsSlopeStaking(), 1);
    EXPECT_EQ(bar.IsReady(), 1);
}

TEST_F(StakeSlopeTest, DecliningTheSetbackKeepsSlopeStaking)
{
    UseRawFile("slope1.raw");
    alignment.GetRoadSettings().setback = 2.0;
    StartFromLine(2);
    ShotAt(9.0, 101.0);
    ShotAt(12.0, 101.0);
    StoreRawData(IDNO);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(bar.GetKind(), CStakeBar::StakingLine);
    EXPECT_EQ(bar.IsSlopeStaking(), 1);
}

// What the section view shows: the rod's marker, the two design slopes from
// the hinge, and the box the view is zoomed to.
class StakeSectionTest : public StakeSlopeTest {
protected:
    void OpenSection()
    {
        CButton* button = static_cast<CButton*>(bar.GetDlgItem(CStakeBar::IDC_SECTION_VIEW));
        ASSERT_NE(button, nullptr);
        button->SetCheck(BST_CHECKED);
        bar.SendMessage(WM_COMMAND, CStakeBar::IDC_SECTION_VIEW, 0);
        ASSERT_NE(bar.GetSectionView(), 0);
    }

    // The markers and lines of a sub-segment of the section view.
    void Contents(const char* path, std::vector<std::vector<float>>* markers, std::vector<std::vector<float>>* lines)
    {
        markers->clear();
        lines->clear();
        ASSERT_NE(scene_open_segment_by_key(bar.GetSectionView()), kSceneNoKey);
        if (scene_find_segment(path) != kSceneNoKey) {
            scene_begin_contents_search(path, "geometry");
            std::string type;
            SceneKey key = kSceneNoKey;
            while (scene_find_contents(&type, &key)) {
                float p[6] = {};
                if (type == "marker" && scene_show_marker(key, &p[0], &p[1], &p[2]))
                    markers->push_back({ p[0], p[1] });
                else if (type == "line" && scene_show_line(key, p))
                    lines->push_back({ p[0], p[1], p[3], p[4] });
            }
            scene_end_contents_search();
        }
        scene_close_segment();
    }

    std::vector<double> Box() const
    {
        const double* b = bar.GetSectionBox();
        return { b[0], b[1], b[2], b[3] };
    }
};

TEST_F(StakeSectionTest, TheSectionShowsTheRodAndTheSlopesFromTheHinge)
{
    BarFrame frame(app.get(), 320, 240);
    StartFromLine(2);
    OpenSection();
    ShotAt(9.0, 101.0);
    ShotAt(12.0, 101.0);
    std::vector<std::vector<float>> markers, lines;
    Contents("current/position", &markers, &lines);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(markers[0][0], 12.0, 1e-4);
    EXPECT_NEAR(markers[0][1], 101.0, 1e-4);
    Contents("current/cutfill", &markers, &lines);
    ASSERT_EQ(lines.size(), 2u);
    // Cut 2:1 up and fill 3:1 down, outward to the right from (5, 100).
    EXPECT_EQ(lines[0], (std::vector<float> { 5.0f, 100.0f, 5.0f + 2.0f * 5000.0f, 5100.0f }));
    EXPECT_EQ(lines[1], (std::vector<float> { 5.0f, 100.0f, 5.0f + 3.0f * 5000.0f, -4900.0f }));
    // From the hinge out to the rod; 100 to 101 high plus a tenth each way.
    const std::vector<double> box = Box();
    EXPECT_NEAR(box[0], 5.0, 1e-9);
    EXPECT_NEAR(box[1], 12.0, 1e-9);
    EXPECT_NEAR(box[2], 99.9, 1e-9);
    EXPECT_NEAR(box[3], 101.1, 1e-9);
    CMapViewBar* viewBar = app->GetMainFrame()->GetMapViewBar();
    host.ShowWindow(SW_HIDE);
    app->GetMainFrame()->GetStakeBar()->ShowWindow(SW_HIDE);
    viewBar->MoveWindow(0, 0, 320, 120);
    viewBar->Invalidate();
    UiPumpUntilIdle();
    EXPECT_TRUE(UiRenderWindowToPng(viewBar->GetSafeHwnd(), TestOutputPath("stake_section.png").c_str()));

    // On the left, the view runs from the rod in to the left hinge.
    bar.CloseStaking();
    StartFromLine(0);
    OpenSection();
    ShotAt(-9.0, 99.0);
    ShotAt(-12.0, 99.0);
    Contents("current/cutfill", &markers, &lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0][2], -5.0 - 2.0 * 5000.0, 1e-2);
    const std::vector<double> left = Box();
    EXPECT_NEAR(left[0], -12.0, 1e-9);
    EXPECT_NEAR(left[1], -5.0, 1e-9);
}

TEST_F(StakeSectionTest, ASectionWithoutVerticesSpansFiftyEachSide)
{
    BarFrame frame(app.get(), 320, 240);
    CCrossSect* section = alignment.GetCrossSects()->Add(new CCrossSect());
    section->SetSta(kStation);
    alignment.GetRoadSettings().crossSectionSurface = section->AddSurface(new CCrossSectSurf());
    StartFromLine(-1);
    OpenSection();
    EXPECT_EQ(Box(), (std::vector<double> { -50.0, 50.0, -13.0, 23.0 }));
    std::vector<std::vector<float>> markers, lines;
    Contents("current/position", &markers, &lines);
    EXPECT_TRUE(markers.empty());
}

// The section view button is a check box: a tap opens the section view in
// the map view bar (tool-bar mode 22) and draws the rod in it; a second tap
// closes it; the next staking starts with the button up.
TEST_F(StakeSectionTest, TappingTheSectionViewButtonOpensAndClosesTheView)
{
    BarFrame frame(app.get(), 320, 240);
    cogo_point_rec hinge = Point("", 5050.0, 995.0, 100.0);
    bar.StartPointStaking(&hinge, &alignment, 0, 0, kStation, -kHingeOffset);
    Settle();
    ShowBar();
    CWnd* button = bar.GetDlgItem(CStakeBar::IDC_SECTION_VIEW);
    ASSERT_TRUE(button->IsWindowVisible());
    CMainFrame* mainFrame = app->GetMainFrame();
    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(button->SendMessage(BM_GETCHECK), BST_CHECKED);
    ASSERT_NE(bar.GetSectionView(), 0);
    EXPECT_EQ(mainFrame->GetToolbarMode(), 22);
    ShotAt(-12.0, 99.0);
    std::vector<std::vector<float>> markers, lines;
    Contents("current/position", &markers, &lines);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_NEAR(markers[0][0], -12.0, 1e-4);

    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
    EXPECT_EQ(button->SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(bar.GetSectionView(), 0);
    EXPECT_NE(mainFrame->GetToolbarMode(), 22);

    UiClickCenter(button->GetSafeHwnd());
    UiPumpUntilIdle();
    ASSERT_EQ(button->SendMessage(BM_GETCHECK), BST_CHECKED);
    bar.CloseStaking();
    bar.StartPointStaking(&hinge, &alignment, 0, 0, kStation, -kHingeOffset);
    Settle();
    EXPECT_EQ(button->SendMessage(BM_GETCHECK), BST_UNCHECKED);
}

// The hidden slope toggle is a check box whose click switches slope
// staking of a line with a cross-section off and on again.
TEST_F(StakeSlopeTest, TheSlopeToggleSwitchesSlopeStakingOfALine)
{
    StartFromLine(2);
    CWnd* toggle = bar.GetDlgItem(CStakeBar::IDC_SLOPE_TOGGLE);
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->IsWindowVisible());
    EXPECT_EQ(toggle->SendMessage(BM_GETCHECK), BST_CHECKED);
    // What a click sends: the button turns its state, then the bar reads it.
    auto click = [&] {
        bar.SendMessage(WM_COMMAND, MAKEWPARAM(CStakeBar::IDC_SLOPE_TOGGLE, BN_CLICKED),
            reinterpret_cast<LPARAM>(toggle->GetSafeHwnd()));
    };
    click();
    EXPECT_EQ(toggle->SendMessage(BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(bar.IsSlopeStaking(), 0);
    click();
    EXPECT_EQ(bar.IsSlopeStaking(), 1);
}
