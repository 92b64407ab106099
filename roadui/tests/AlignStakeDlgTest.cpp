// Stake Alignment, driven as a surveyor does: a straight road due north
// (station s, offset o lie at E 1000 + o, N 5000 + s) on a 2 % grade, its
// pre-defined sections or the terrain as the elevation source, values
// typed and stepped, and the design point handed to the stake bar checked
// against the test's own arithmetic.
#include "RoadStakeTestSupport.h"
#include "ui/tests/ScreenFit.h"

#include "model/LandXmlRootCollections.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"
#include "roads/CAlignment.h"
#include "model/CLandXmlReader.h"
#include "roads/CAlignments.h"
#include "roads/CCoordGeom.h"
#include "roads/CGradeModel.h"
#include "roads/CProfile.h"
#include "roads/tests/TemplateTestSupport.h"
#include "roads/CCrossSects.h"
#include "roads/CPntList2D.h"
#include "roads/CProfAlign.h"
#include "roads/CoordGeomElements.h"
#include "roads/VerticalElements.h"
#include "roadui/CAlignStakeDlg.h"
#include "mapview/CMapViewBar.h"
#include "shell/MainFrame.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "surfaces/CSurface.h"
#include "surfaces/SurfaceLibrary.h"
#include "surfaces/engine/tin_retin.h"
#include "surfaces/lf_data_entry.h"
#include "ui/tests/DialogDriving.h"

#include <cmath>
#include <filesystem>
#include <functional>

namespace kw_align_stake_dlg_test {

bool Visible(CWnd* wnd) { return wnd != nullptr && (wnd->GetStyle() & WS_VISIBLE) != 0; }

// The first item of a kind in a segment of the open one.
SceneKey FirstOfType(const char* segment, const char* kind)
{
    SceneKey found = kSceneNoKey, key = kSceneNoKey;
    std::string type;
    scene_begin_contents_search(segment, "everything");
    while (found == kSceneNoKey && scene_find_contents(&type, &key))
        if (type == kind)
            found = key;
    scene_end_contents_search();
    return found;
}

// The 2 % grade: 100.0 at station 0.
double CentreLine(double station) { return 100.0 + 0.02 * station; }

// The two-zone section: 3.5 at -2 %, then 1.5 at -4 %, each side.
double TwoZone(double station, double offset)
{
    const double o = std::fabs(offset);
    const double inner = std::min(o, 3.5) * -0.02;
    const double outer = o > 3.5 ? (std::min(o, 5.0) - 3.5) * -0.04 : 0.0;
    return CentreLine(station) + inner + outer;
}

// The terrain: a plane rising to the east.
double Ground(double east, double north) { return 90.0 + 0.1 * (east - 1000.0) + 0.01 * (north - 5000.0); }

class AlignStakeTest : public road_stake_support::RoadStakeFixture {
protected:
    void SetUp() override
    {
        RoadStakeFixture::SetUp();
        road = road_stake_support::MakeStraightRoad("Main Street", 0.0, 200.0);
        for (double station : { 0.0, 200.0 }) {
            auto* pvi = new CPVI(&profile);
            pvi->SetStation(station);
            pvi->SetRawElevation(CentreLine(station));
            profile.GetElementCollection().AddTail(pvi);
        }
        CAlignment::RoadSettings& settings = road->GetRoadSettings();
        settings.profile = &profile;
        settings.profileName = "Design";
        settings.templateName = "Two lanes";
    }

    void TearDown() override
    {
        CloseStaking();
        dialog.reset();
        frame.reset();
        if (surfaceLoaded) {
            app->SetCurrentSurface(nullptr);
            lf_clear_surfaces();
        }
        RoadStakeFixture::TearDown();
    }

    // A section at `station` with a surface of `label` through the pairs.
    void AddSection(double station, const char* label, const std::vector<std::pair<double, double>>& pairs)
    {
        auto* section = new CCrossSect(road->GetCrossSects());
        section->SetSta(station);
        auto* surface = new CCrossSectSurf(section);
        surface->SetName(label);
        auto* list = new CPntList2D(surface);
        for (const auto& [offset, elevation] : pairs) {
            list->Append(offset);
            list->Append(elevation);
        }
        surface->AddPntList(list);
        surface->ComputeBounds();
        section->AddSurface(surface);
        road->GetCrossSects()->Add(section);
    }

    // Two-zone sections every 10 from 0 to 200, staked from them.
    void UseTwoZoneSections()
    {
        for (int s = 0; s <= 200; s += 10) {
            std::vector<std::pair<double, double>> pairs;
            for (double o : { -5.0, -3.5, 0.0, 3.5, 5.0 })
                pairs.push_back({ o, TwoZone(s, o) });
            AddSection(s, "Design", pairs);
        }
        road->GetRoadSettings().usePredefinedCrossSections = 1;
        road->GetRoadSettings().surfaceLabel = "Design";
    }

    void UseTerrain()
    {
        lf_clear_surfaces();
        // Named as a design file's surface may be: the library knows it
        // without the blank.
        lf_begin_points("GROUND1");
        for (int n = -20; n <= 220; n += 20)
            for (int e = -40; e <= 40; e += 20)
                lf_add_point(1000.0 + e, 5000.0 + n, Ground(1000.0 + e, 5000.0 + n));
        lf_end_points();
        ASSERT_EQ(retin(), 0);
        ground.SetName("Ground 1");
        ground.SetLoaded(1);
        app->SetCurrentSurface(&ground);
        surfaceLoaded = true;
        road->GetRoadSettings().useDtm = 1;
    }

    CAlignStakeDlg& Open(int fresh = 1) { return RoadStakeFixture::Open(road.get(), fresh); }

    void PickStation(int index) { PickStationOf(*dialog, index); }
    static void PickStationOf(CAlignStakeDlg& stake, int index)
    {
        auto* list = static_cast<CComboBox*>(stake.GetDlgItem(CAlignStakeDlg::IDC_STATION_LIST));
        list->SetCurSel(index);
        stake.SendMessage(WM_COMMAND, MAKEWPARAM(CAlignStakeDlg::IDC_STATION_LIST, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }

    CProfAlign profile;
    CSurface ground;
    bool surfaceLoaded = false;
};

TEST_F(AlignStakeTest, OpensOnTheRoadsSectionsAndStepsOnlyToSectionsWithItsSurface)
{
    AddSection(100.0, "Design", { { -5.0, 99.0 }, { 0.0, 100.0 }, { 5.0, 99.0 } });
    AddSection(120.0, "Ground", { { -5.0, 98.0 }, { 5.0, 98.0 } });
    AddSection(140.0, "Design", { { -5.0, 99.5 }, { 0.0, 100.5 }, { 5.0, 99.5 } });
    road->GetRoadSettings().usePredefinedCrossSections = 1;
    road->GetRoadSettings().surfaceLabel = "Design";
    CAlignStakeDlg& stake = Open();
    EXPECT_EQ(std::string(stake.GetCaption()), "Stake Alignment: Main Street");
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_SOURCE), "Cross Section: Design");
    auto* list = static_cast<CComboBox*>(stake.GetDlgItem(CAlignStakeDlg::IDC_STATION_LIST));
    EXPECT_EQ(Items(*list).size(), 2u);
    EXPECT_TRUE(Visible(list));
    EXPECT_FALSE(Visible(stake.GetDlgItem(CAlignStakeDlg::IDC_STATION)));
    EXPECT_FALSE(stake.GetDlgItem(CAlignStakeDlg::IDC_INTERVAL)->IsWindowEnabled());
    EXPECT_DOUBLE_EQ(stake.GetStation(), 100.0);
    ASSERT_NE(stake.GetSectionSurface(), nullptr);
    EXPECT_EQ(road->GetRoadSettings().crossSectionSurface, stake.GetSectionSurface());

    // 120 has no "Design" surface: Next from 100 stays, Prev from 140 too.
    Click(CAlignStakeDlg::IDC_NEXT);
    EXPECT_DOUBLE_EQ(stake.GetStation(), 100.0);
    PickStation(1);
    EXPECT_DOUBLE_EQ(stake.GetStation(), 140.0);
    Click(CAlignStakeDlg::IDC_PREV);
    EXPECT_DOUBLE_EQ(stake.GetStation(), 140.0);
    EXPECT_EQ(list->GetCurSel(), 1);
}

// A road deleted while Stake Alignment holds it: the staking controller
// tells every dialog, and this one lets go of the road and hides.
TEST_F(AlignStakeTest, ADeletedRoadIsLetGoOf)
{
    road->GetRoadSettings().usePredefinedCrossSections = 0;
    CAlignStakeDlg& stake = Open();
    ASSERT_EQ(stake.GetRoad(), road.get());
    stake.ForgetRoad(nullptr);
    EXPECT_EQ(stake.GetRoad(), road.get()) << "another road's deletion changes nothing";
    stake.ForgetRoad(road.get());
    EXPECT_EQ(stake.GetRoad(), nullptr);
    EXPECT_FALSE(stake.IsWindowVisible());
}

TEST_F(AlignStakeTest, OffsetsSidesAndVerticesOfTheSection)
{
    AddSection(0.0, "Design",
        { { -12.0, 98.0 }, { -3.5, 99.93 }, { 0.0, 100.0 }, { 3.5, 99.93 }, { 12.0, 98.5 } });
    road->GetRoadSettings().usePredefinedCrossSections = 1;
    road->GetRoadSettings().surfaceLabel = "Design";
    CAlignStakeDlg& stake = Open();
    // Fresh values select vertex 0; the stepping tests start from none.
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2");
    ASSERT_EQ(stake.GetVertexNumber(), -1);

    // -3.5 with a setback of 1: Left, 3.5, stake 4.5 to the left.
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "1");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "-3.5");
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Left");
    EXPECT_DOUBLE_EQ(stake.GetDesignOffset(), 3.5);
    EXPECT_DOUBLE_EQ(stake.GetStakeOffset(), 4.5);
    EXPECT_NEAR(stake.GetStakePoint().east, 1000.0 - 4.5, 1e-9);
    EXPECT_EQ(stake.GetVertexNumber(), 1);

    // 0 is the centre whatever the side; 3.5 selects its vertex, 3.6 none
    // (the elevation then comes from the section at the stake offset).
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "0");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "0");
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Center");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "3.5");
    EXPECT_EQ(stake.GetVertexNumber(), 3);
    EXPECT_NEAR(stake.GetElevation(), 99.93, 1e-9);
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "3.6");
    EXPECT_EQ(stake.GetVertexNumber(), -1);
    EXPECT_NEAR(stake.GetElevation(), 99.93 + (98.5 - 99.93) * 0.1 / 8.5, 1e-9);

    // Stepping: Right from none selects the leftmost vertex; four more
    // reach the rightmost and a fifth stays; Left stops at vertex 0.
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2");
    Click(CAlignStakeDlg::IDC_RIGHT);
    EXPECT_EQ(stake.GetVertexNumber(), 0);
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Left");
    EXPECT_DOUBLE_EQ(stake.GetDesignOffset(), 12.0);
    for (int i = 0; i < 5; ++i)
        Click(CAlignStakeDlg::IDC_RIGHT);
    EXPECT_EQ(stake.GetVertexNumber(), 4);
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Right");
    EXPECT_DOUBLE_EQ(stake.GetDesignOffset(), 12.0);
    EXPECT_NEAR(stake.GetElevation(), 98.5, 1e-9);
    for (int i = 0; i < 6; ++i)
        Click(CAlignStakeDlg::IDC_LEFT);
    EXPECT_EQ(stake.GetVertexNumber(), 0);
}

TEST_F(AlignStakeTest, ElevationEntriesSetTheVerticalOffset)
{
    AddSection(0.0, "Design", { { -5.0, 100.0 }, { 5.0, 100.0 } });
    road->GetRoadSettings().usePredefinedCrossSections = 1;
    road->GetRoadSettings().surfaceLabel = "Design";
    CAlignStakeDlg& stake = Open();
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2");
    ASSERT_NEAR(stake.GetDesignElevation(), 100.0, 1e-9);
    Type(stake, CAlignStakeDlg::IDC_ELEVATION, "101.25");
    EXPECT_NEAR(stake.GetVerticalOffset(), 1.25, 1e-9);
    EXPECT_NEAR(stake.GetElevation(), 101.25, 1e-9);
    EXPECT_NEAR(road->GetRoadSettings().verticalOffset, 1.25, 1e-9);
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "0.5");
    EXPECT_NEAR(stake.GetElevation(), 101.25, 1e-9);
    EXPECT_NEAR(stake.GetStakePoint().elevation, 101.25, 1e-9);
}

TEST_F(AlignStakeTest, StationsStepByTheIntervalWithoutSections)
{
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_SOURCE), "Template: Two lanes");
    EXPECT_EQ(road->GetRoadSettings().useTemplate, 1);
    EXPECT_TRUE(Visible(stake.GetDlgItem(CAlignStakeDlg::IDC_STATION)));
    EXPECT_FALSE(stake.GetDlgItem(CAlignStakeDlg::IDC_LEFT)->IsWindowEnabled());
    EXPECT_FALSE(stake.GetDlgItem(CAlignStakeDlg::IDC_RIGHT)->IsWindowEnabled());
    Type(stake, CAlignStakeDlg::IDC_STATION, "5");
    Click(CAlignStakeDlg::IDC_PREV);
    EXPECT_DOUBLE_EQ(stake.GetStation(), 0.0);
    Type(stake, CAlignStakeDlg::IDC_STATION, "123.4");
    Click(CAlignStakeDlg::IDC_NEXT);
    EXPECT_NEAR(stake.GetStation(), 133.4, 1e-9);
    Type(stake, CAlignStakeDlg::IDC_INTERVAL, "0");
    EXPECT_FALSE(stake.GetDlgItem(CAlignStakeDlg::IDC_NEXT)->IsWindowEnabled());
}

TEST_F(AlignStakeTest, TheTerrainGivesTheElevationAndTheSectionView)
{
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    Type(stake, CAlignStakeDlg::IDC_STATION, "50");
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "1");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "4");
    EXPECT_NEAR(stake.GetDesignElevation(), Ground(1005.0, 5050.0), 1e-6);
    EXPECT_NEAR(stake.GetDesignPoint().elevation, Ground(1004.0, 5050.0), 1e-6);

    // The section view samples the ground every 1.0 between -10 and +10.
    const SceneKey window = stake.GetSectionView().GetWindowSegment();
    ASSERT_NE(scene_open_segment_by_key(window), kSceneNoKey);
    SceneKey key = FirstOfType("section", "polyline");
    scene_close_segment();
    ASSERT_NE(key, kSceneNoKey);
    int count = 0;
    float points[3 * 64];
    ASSERT_TRUE(scene_show_polyline(key, &count, nullptr));
    ASSERT_EQ(count, 21);
    ASSERT_TRUE(scene_show_polyline(key, &count, points));
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(points[3 * i], -10.0 + i, 1e-5);
        EXPECT_NEAR(points[3 * i + 1], Ground(1000.0 - 10.0 + i, 5050.0), 1e-3);
    }
    // On the map: a section line 2 x 10 m long across the road.
    const SceneKey group = workareaSegment(map.view, "constructionlines/83");
    ASSERT_NE(scene_open_segment_by_key(group), kSceneNoKey);
    key = FirstOfType(".", "polyline");
    scene_close_segment();
    ASSERT_NE(key, kSceneNoKey);
    float line[6];
    ASSERT_TRUE(scene_show_polyline(key, &count, nullptr));
    ASSERT_EQ(count, 2);
    ASSERT_TRUE(scene_show_polyline(key, &count, line));
    EXPECT_NEAR(std::hypot(line[3] - line[0], line[4] - line[1]), 20.0, 1e-3);
}

// A station, a left design offset and a setback typed with more digits than
// the boxes show, then every box clicked through without typing: the
// values stay as typed, and the offset stays on its side.
TEST_F(AlignStakeTest, BoxesClickedThroughKeepTheTypedDigitsAndTheSide)
{
    units->SetDistancePrecision(2, 0);
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    Type(stake, CAlignStakeDlg::IDC_STATION, "123.4567");
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "0.1234");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "-3.4567");
    ASSERT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Left");
    for (UINT id : { CAlignStakeDlg::IDC_STATION, CAlignStakeDlg::IDC_DESIGN_OFFSET, CAlignStakeDlg::IDC_STAKE_OFFSET,
             CAlignStakeDlg::IDC_SETBACK, CAlignStakeDlg::IDC_VERT_OFFSET, CAlignStakeDlg::IDC_INTERVAL,
             CAlignStakeDlg::IDC_STATION }) {
        stake.GetDlgItem(static_cast<int>(id))->SetFocus();
        UiPumpUntilIdle();
    }
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_DIRECTION), "Left");
    EXPECT_DOUBLE_EQ(stake.GetStation(), 123.4567);
    EXPECT_DOUBLE_EQ(stake.GetDesignOffset(), 3.4567);
    EXPECT_NEAR(stake.GetStakeOffset(), 3.4567 + 0.1234, 1e-12);
    // The road runs north from (1000, 5000): left is west.
    EXPECT_NEAR(stake.GetStakePoint().north, 5000.0 + 123.4567, 1e-9);
    EXPECT_NEAR(stake.GetStakePoint().east, 1000.0 - (3.4567 + 0.1234), 1e-9);
}

TEST_F(AlignStakeTest, AStationOffTheRoadLeavesNoDesignPoint)
{
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    ASSERT_EQ(stake.IsStakePointValid(), 1);
    EXPECT_NEAR(stake.GetElevation(), Ground(1000.0, 5000.0), 1e-6);
    // The road editor took the centre line away: no station lies on it.
    road->GetCoordGeomCollection()->DeleteAll();
    scripted.shown.clear();
    Type(stake, CAlignStakeDlg::IDC_STATION, "20");
    EXPECT_EQ(stake.IsStakePointValid(), 0);
    EXPECT_FALSE(cogo_point_has_position(&stake.GetStakePoint()));
    EXPECT_FALSE(cogo_is_valid(stake.GetElevation()));
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_ELEVATION), "");
    // Said when the station is chosen, and again instead of staking.
    Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
    ASSERT_EQ(scripted.shown.size(), 2u);
    for (const auto& box : scripted.shown) {
        EXPECT_EQ(std::string(box.text), "The station is not on the alignment.");
        EXPECT_EQ(std::string(box.caption), "Stake Alignment: Main Street");
    }
    EXPECT_TRUE(stake.IsWindowVisible());
}

TEST_F(AlignStakeTest, ARoadWithStationEquationsSaysItsStationsAreInternal)
{
    UseTerrain();
    const char* const equation[] = { "staBack", "150", "staAhead", "200", "staInternal", "150", nullptr };
    road->ReadStationEquation(equation);
    scripted.shown.clear();
    CAlignStakeDlg& stake = Open();
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Stake Alignment: Main Street");
    const std::string text(scripted.shown[0].text);
    EXPECT_NE(text.find("Alignment Main Street has station equations (back "), std::string::npos) << text;
    EXPECT_NE(text.find("150"), std::string::npos) << text;
    EXPECT_NE(text.find("= ahead "), std::string::npos) << text;
    EXPECT_NE(text.find("stations here are its start station plus the distance along"), std::string::npos) << text;
    // Station 170 is 170 along the road, not 120.
    Type(stake, CAlignStakeDlg::IDC_STATION, "170");
    EXPECT_NEAR(stake.GetStakePoint().north, 5170.0, 1e-9);
    // Resumed after staking, it does not say it again.
    scripted.shown.clear();
    stake.SetRoad(road.get(), 0);
    UiPumpUntilIdle();
    EXPECT_TRUE(scripted.shown.empty());
}

TEST_F(AlignStakeTest, TheIntervalIsWrittenOnceWhenItChanges)
{
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    const std::filesystem::path settings = std::string(app->GetSettingsFilePath());
    std::error_code error;
    std::filesystem::remove(settings, error);
    Type(stake, CAlignStakeDlg::IDC_INTERVAL, "10");
    EXPECT_FALSE(std::filesystem::exists(settings));
    Type(stake, CAlignStakeDlg::IDC_INTERVAL, "25");
    ASSERT_TRUE(std::filesystem::exists(settings));
    EXPECT_NE(Content(CString(settings.c_str())).find("StationInterval=25"), std::string::npos);
    EXPECT_DOUBLE_EQ(app->GetStakeController()->GetStationInterval(), 25.0);
}

} // namespace kw_align_stake_dlg_test
using namespace kw_align_stake_dlg_test;

namespace kw_align_stake_dlg_test {

class AlignStakeBarTest : public AlignStakeTest {
protected:
    void SetUp() override
    {
        AlignStakeTest::SetUp();
        UseStakeBar();
    }

    // Road "R" read from LandXML, the same two-zone road with its template
    // "Main" and the 2 % profile chosen; `before` stands ahead of its set.
    CAlignment* LoadTemplateRoad(const std::string& before = "")
    {
        using namespace template_test;
        const std::string zones = ZoneXml(1, 3.5, -2.0, "", 200.0) + ZoneXml(2, 1.5, -4.0, "", 200.0);
        const std::string xml
            = "<LandXML>" + before + "<Alignments name=\"S\"><Alignment name=\"R\" length=\"200\" staStart=\"0\">"
              "<CoordGeom><Line><Start>5000 1000</Start><End>5200 1000</End></Line></CoordGeom>"
              "<Profile name=\"P\"><ProfAlign name=\"Grade\"><PVI>0 100</PVI><PVI>200 104</PVI>"
              "</ProfAlign></Profile></Alignment></Alignments>"
            + OneTemplate(SideXml("left", zones) + SideXml("right", zones)) + "</LandXML>";
        WriteBytes(PathOf("road.xml"), xml);
        CLandXmlReader reader;
        if (reader.ReadFile(PathOf("road.xml"), &theLandXmlDocument) != 1)
            return nullptr;
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("S"));
        CAlignment* loaded = set != nullptr ? set->Find("R") : nullptr;
        if (loaded == nullptr)
            return nullptr;
        CAlignment::RoadSettings& settings = loaded->GetRoadSettings();
        settings.profile = loaded->GetProfiles().Find("P")->GetProfAligns().Find("Grade");
        settings.templateName = "Main";
        settings.gradeSurface = FindRoadTemplate("R", "Main");
        return loaded;
    }

    // Twenty stakes of station, offset, setback and vertical offset on the
    // two-zone road, each handed to the stake bar and checked against the
    // test's own arithmetic: a vertex typed is staked at its own elevation;
    // otherwise the section at the stake, or its outermost vertex on that
    // side beyond it. Stations from the list of sections or typed.
    void StakeTwentyCases(CAlignStakeDlg& stake, bool fromList)
    {
        struct Case {
            int station;
            double entry, setback, vertical;
        } cases[] = {
            { 0, 2.0, 0.0, 0.0 }, { 10, -2.0, 0.5, 0.0 }, { 20, 3.5, 0.0, 0.1 }, { 30, -3.5, 1.0, 0.0 },
            { 40, 0.0, 0.0, 0.0 }, { 50, 4.2, 0.3, -0.2 }, { 60, -4.2, 0.0, 0.05 }, { 70, 5.0, 0.0, 0.0 },
            { 80, -5.0, 2.0, 0.0 }, { 90, 1.25, 2.0, 0.0 }, { 100, -1.25, 3.0, 0.5 }, { 110, 4.9, 0.5, 0.0 },
            { 120, -0.5, 0.0, -1.0 }, { 130, 2.75, 0.25, 0.25 }, { 140, -3.0, 0.5, 0.0 }, { 150, 3.0, 1.0, 0.3 },
            { 160, -4.5, 0.4, 0.0 }, { 170, 0.1, 0.0, 0.0 }, { 180, 4.0, 1.5, 0.0 }, { 200, -2.5, 0.0, 1.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.station << " " << c.entry << " " << c.setback << " " << c.vertical);
            if (!stake.IsWindowVisible())
                stake.ShowModeless(1);
            char text[32];
            if (fromList) {
                PickStation(c.station / 10);
            } else {
                std::snprintf(text, sizeof text, "%d", c.station);
                Type(stake, CAlignStakeDlg::IDC_STATION, text);
            }
            std::snprintf(text, sizeof text, "%.3f", c.setback);
            Type(stake, CAlignStakeDlg::IDC_SETBACK, text);
            std::snprintf(text, sizeof text, "%.3f", c.entry);
            Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, text);
            std::snprintf(text, sizeof text, "%.3f", c.vertical);
            Type(stake, CAlignStakeDlg::IDC_VERT_OFFSET, text);
            Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);

            const double side = c.entry >= 0.0 ? 1.0 : -1.0;
            const double design = std::fabs(c.entry);
            const double stakeAt = design + c.setback;
            const bool vertex = design == 0.0 || design == 3.5 || design == 5.0;
            const double z
                = (vertex ? TwoZone(c.station, design) : TwoZone(c.station, std::min(stakeAt, 5.0))) + c.vertical;
            const cogo_point_rec& handed = Bar()->GetDesign();
            EXPECT_NEAR(handed.east, 1000.0 + side * stakeAt, 1e-6);
            EXPECT_NEAR(handed.north, 5000.0 + c.station, 1e-6);
            EXPECT_NEAR(handed.elevation, z, 1e-6);
            CAlignment::RoadSettings& settings = stake.GetRoad()->GetRoadSettings();
            EXPECT_EQ(settings.slopeStaking, 0);
            EXPECT_NEAR(settings.currentStation, c.station, 1e-9);
            EXPECT_NEAR(settings.centreLineElevation, CentreLine(c.station), 1e-9);
            EXPECT_FALSE(stake.IsWindowVisible());
        }
    }
};

TEST_F(AlignStakeBarTest, TheDesignPointHandedToTheStakeBarFollowsTheSection)
{
    UseTwoZoneSections();
    StakeTwentyCases(Open(), true);
}

TEST_F(AlignStakeBarTest, ATemplateGivesTheSameDesignPointsAndNoSectionPilesUp)
{
    CAlignment* loaded = LoadTemplateRoad();
    ASSERT_NE(loaded, nullptr);
    CAlignment::RoadSettings& settings = loaded->GetRoadSettings();
    ASSERT_NE(settings.gradeSurface, nullptr);
    dialog = std::make_unique<CAlignStakeDlg>();
    dialog->ShowModeless(1);
    UiPumpUntilIdle();
    dialog->SetRoad(loaded, 1);
    UiPumpUntilIdle();
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_SOURCE), "Template: Main");
    ASSERT_NE(dialog->GetSectionSurface(), nullptr);
    EXPECT_EQ(dialog->GetSectionSurface()->fromTemplate, 1);
    StakeTwentyCases(*dialog, false);
    // Sections built station after station are never kept in the road.
    EXPECT_TRUE(loaded->GetCrossSects()->GetCrossSectList().empty());
    EXPECT_EQ(settings.crossSectionSurface, dialog->GetSectionSurface());
    dialog.reset();
    settings.crossSectionSurface = nullptr;
    theLandXmlDocument.ClearLandXmlData();
}

// Another set has a road of the template's road name, elsewhere and on
// another profile: staking this road on the template builds its sections
// on this road, its points and elevations this road's.
TEST_F(AlignStakeBarTest, ATemplateStakesTheRoadStakedNotAnotherSetsRoadOfItsName)
{
    CAlignment* loaded = LoadTemplateRoad(
        "<Alignments name=\"Earlier\"><Alignment name=\"R\" length=\"300\" staStart=\"0\">"
        "<CoordGeom><Line><Start>8000 3000</Start><End>8000 3300</End></Line></CoordGeom>"
        "<Profile name=\"P\"><ProfAlign name=\"Grade\"><PVI>0 40</PVI><PVI>300 46</PVI></ProfAlign></Profile>"
        "</Alignment></Alignments>");
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(theLandXmlDocument.FindAlignment("R"), loaded);
    dialog = std::make_unique<CAlignStakeDlg>();
    dialog->ShowModeless(1);
    UiPumpUntilIdle();
    dialog->SetRoad(loaded, 1);
    UiPumpUntilIdle();
    StakeTwentyCases(*dialog, false);
    dialog.reset();
    loaded->GetRoadSettings().crossSectionSurface = nullptr;
    theLandXmlDocument.ClearLandXmlData();
}

// Beyond either end of a road that begins and ends with lines, and where
// the template's profile ends, nothing is staked: no design point, no
// elevation of an earlier station, and a message; the stake bar keeps what
// it had.
TEST_F(AlignStakeBarTest, StationsBeyondTheRoadOrItsProfileStakeNothing)
{
    CAlignment* loaded = LoadTemplateRoad();
    ASSERT_NE(loaded, nullptr);
    dialog = std::make_unique<CAlignStakeDlg>();
    dialog->ShowModeless(1);
    UiPumpUntilIdle();
    dialog->SetRoad(loaded, 1);
    UiPumpUntilIdle();
    CAlignStakeDlg& stake = *dialog;
    Type(stake, CAlignStakeDlg::IDC_STATION, "100");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2");
    Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
    const cogo_point_rec staked = Bar()->GetDesign();
    ASSERT_NEAR(staked.elevation, TwoZone(100, 2.0), 1e-6);

    struct Case {
        const char* station;
        const char* message;
    } cases[] = {
        { "250", "The station is not on the alignment." },
        { "-50", "The station is not on the alignment." },
        { "200", "" },
        { "200.01", "The station is not on the alignment." },
        { "0", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        if (!stake.IsWindowVisible())
            stake.ShowModeless(1);
        scripted.shown.clear();
        Type(stake, CAlignStakeDlg::IDC_STATION, c.station);
        if (*c.message == '\0') {
            EXPECT_EQ(stake.IsStakePointValid(), 1);
            EXPECT_TRUE(scripted.shown.empty());
            EXPECT_NEAR(stake.GetElevation(), TwoZone(std::atof(c.station), 2.0), 1e-6);
            continue;
        }
        EXPECT_EQ(stake.IsStakePointValid(), 0);
        EXPECT_FALSE(cogo_point_has_position(&stake.GetStakePoint()));
        EXPECT_FALSE(cogo_is_valid(stake.GetDesignElevation()));
        EXPECT_FALSE(cogo_is_valid(stake.GetElevation()));
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_ELEVATION), "");
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        ASSERT_EQ(scripted.shown.size(), 2u);
        EXPECT_EQ(std::string(scripted.shown[0].text), c.message);
        EXPECT_EQ(std::string(scripted.shown[1].text), c.message);
        EXPECT_EQ(Bar()->GetDesign().north, staked.north);
        EXPECT_EQ(Bar()->GetDesign().elevation, staked.elevation);
    }

    // The profile now ends at 120: the template gives no section beyond.
    CProfAlign* grade = loaded->GetProfiles().Find("P")->GetProfAligns().Find("Grade");
    auto* last = static_cast<CPVI*>(grade->GetElementCollection().GetTail());
    last->SetStation(120.0);
    last->SetRawElevation(CentreLine(120.0));
    scripted.shown.clear();
    Type(stake, CAlignStakeDlg::IDC_STATION, "150");
    EXPECT_EQ(stake.IsStakePointValid(), 0);
    EXPECT_FALSE(cogo_is_valid(stake.GetElevation()));
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text),
        "The road's template or profile gives no elevation at this station; nothing is staked here.");
    Type(stake, CAlignStakeDlg::IDC_STATION, "110");
    EXPECT_EQ(stake.IsStakePointValid(), 1);
    EXPECT_NEAR(stake.GetElevation(), TwoZone(110, 2.0), 1e-6);
    dialog.reset();
    loaded->GetRoadSettings().crossSectionSurface = nullptr;
    theLandXmlDocument.ClearLandXmlData();
}

TEST_F(AlignStakeBarTest, StakeSlopeStakesAtTheDesignOffsetAndKeepsTheSetback)
{
    UseTwoZoneSections();
    CAlignStakeDlg& stake = Open();
    PickStation(5);
    Type(stake, CAlignStakeDlg::IDC_SETBACK, "2");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "5");
    ASSERT_DOUBLE_EQ(stake.GetStakeOffset(), 7.0);
    Click(CAlignStakeDlg::IDC_STAKE_SLOPE);
    EXPECT_EQ(road->GetRoadSettings().slopeStaking, 1);
    EXPECT_DOUBLE_EQ(stake.GetStakeOffset(), 5.0);
    EXPECT_NEAR(Bar()->GetHinge().east, 1005.0, 1e-6);
    EXPECT_NEAR(Bar()->GetHinge().elevation, TwoZone(50, 5.0), 1e-6);
    EXPECT_EQ(Box(CAlignStakeDlg::IDC_SETBACK), std::string(units->FormatDistance(2.0, 0, 0, 0, -1)));
    EXPECT_DOUBLE_EQ(road->GetRoadSettings().setback, 2.0);
}

TEST_F(AlignStakeBarTest, TheControllerOpensTheDialogForAStakeableRoadAndResumes)
{
    UseTwoZoneSections();
    CStakeController* controller = app->GetStakeController();
    // No profile is needed with pre-defined sections; without a surface
    // label the road cannot be staked.
    road->GetRoadSettings().surfaceLabel.Empty();
    scripted.shown.clear();
    controller->StakeRoad(road.get(), 1);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].caption), "Stake Alignment");
    EXPECT_EQ(controller->GetRoadStakingDialog(), nullptr);

    road->GetRoadSettings().surfaceLabel = "Design";
    controller->StakeRoad(road.get(), 1);
    CAlignStakeDlg* stake = controller->GetRoadStakingDialog();
    ASSERT_NE(stake, nullptr);
    UiPumpUntilIdle();
    EXPECT_TRUE(stake->IsWindowVisible());
    EXPECT_EQ(stake->GetRoad(), road.get());
    Type(*stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2");
    // The surveyor's values come back after a return from the stake bar.
    road->GetRoadSettings().setback = 1.5;
    road->GetRoadSettings().stakeOffset = 4.0;
    road->GetRoadSettings().currentStation = 70.0;
    controller->StakeRoad(road.get(), 0);
    EXPECT_DOUBLE_EQ(stake->GetSetback(), 1.5);
    EXPECT_DOUBLE_EQ(stake->GetStakeOffset(), 4.0);
    // The first listed section is chosen when the road has sections.
    EXPECT_DOUBLE_EQ(stake->GetStation(), 0.0);
    controller->StakeRoad(road.get(), 1);
    EXPECT_DOUBLE_EQ(stake->GetSetback(), 0.0);
}

TEST_F(AlignStakeBarTest, TheMapButtonCloseAndClearingLeaveTheRoadDrawingsAsAsked)
{
    UseTerrain();
    CAlignStakeDlg& stake = Open();
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "3");
    const auto drawn = [this](const char* group) {
        return countContents(workareaSegment(map.view, group), "geometry");
    };
    ASSERT_EQ(drawn("constructionlines/83"), 1);
    ASSERT_EQ(drawn("constructionlines/84"), 1);

    // Command 52 clears the drawings only.
    stake.SendMessage(WM_COMMAND, CAlignStakeDlg::IdClearDrawings, 0);
    EXPECT_EQ(drawn("constructionlines/83"), 0);
    EXPECT_EQ(drawn("constructionlines/84"), 0);
    EXPECT_TRUE(stake.IsWindowVisible());

    // View Map makes way for the map, and closing the map brings it back.
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "4");
    Click(CAlignStakeDlg::IDC_MAP);
    EXPECT_FALSE(stake.IsWindowVisible());
    EXPECT_EQ(drawn("constructionlines/84"), 1);
    app->GetMainFrame()->ShowCloseViewBar(0, nullptr);
    EXPECT_TRUE(stake.IsWindowVisible());

    // Close hides the dialog and takes its drawings away.
    Close(stake);
    UiPumpUntilIdle();
    EXPECT_FALSE(stake.IsWindowVisible());
    EXPECT_EQ(drawn("constructionlines/83"), 0);
    EXPECT_EQ(drawn("constructionlines/84"), 0);
}

TEST_F(AlignStakeBarTest, PicturesOfEachSourceAtEachScreenSize)
{
    UseTwoZoneSections();
    CAlignment* templateRoad = LoadTemplateRoad();
    ASSERT_NE(templateRoad, nullptr);
    for (const char* source : { "section", "template", "terrain" }) {
        if (std::string(source) == "terrain") {
            road->GetRoadSettings().usePredefinedCrossSections = 0;
            UseTerrain();
        }
        for (const Screen& s : kScreens) {
            UseScreen(*app, s);
            // A hand-held dialog covers the main window.
            frame->frame->MoveWindow(0, 0, s.width, s.height);
            CAlignStakeDlg& stake = Open();
            if (std::string(source) == "template")
                stake.SetRoad(templateRoad, 1);
            if (std::string(source) == "section")
                PickStation(5);
            else
                Type(stake, CAlignStakeDlg::IDC_STATION, "50");
            Type(stake, CAlignStakeDlg::IDC_SETBACK, "1");
            Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "-4.2");
            stake.Invalidate();
            UiPumpUntilIdle();
            stake.UpdateWindow();
            const std::string file = std::string("align_stake_") + source + "_" + s.tag + ".png";
            EXPECT_TRUE(UiRenderWindowToPng(stake.GetSafeHwnd(), TestOutputPath(file.c_str()).c_str())) << file;
            SCOPED_TRACE(file);
            ExpectDialogFits(&stake);
            dialog.reset();
        }
    }
    UseScreen(*app, kScreens[0]);
    theLandXmlDocument.ClearLandXmlData();
}

// Design programs' roads read from their files, as Stake Alignment stakes
// them: the file's road named by set and road, in a project of `unit`.
class AlignStakeFileTest : public AlignStakeBarTest {
protected:
    CAlignment* LoadRoad(const char* file, const char* set, const char* name, const std::string& text = "")
    {
        theLandXmlDocument.ClearLandXmlData();
        CLandXmlReader reader;
        const std::string path = std::string(KW_TESTDATA) + "/landxml/roads/" + file;
        if (!text.empty())
            WriteBytes(PathOf("road.xml"), text);
        if (reader.ReadFile(text.empty() ? CString(path) : PathOf("road.xml"), &theLandXmlDocument) != 1)
            return nullptr;
        auto* roads = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find(set));
        return roads != nullptr ? roads->Find(name) : nullptr;
    }
    CAlignStakeDlg& OpenOn(CAlignment* loaded) { return RoadStakeFixture::Open(loaded); }
    void Close(CAlignment* loaded)
    {
        dialog.reset();
        if (loaded != nullptr)
            loaded->GetRoadSettings().crossSectionSurface = nullptr;
        theLandXmlDocument.ClearLandXmlData();
        units->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
    }
};

// Stations are shown to the project's three decimals; a shown end station
// lies up to half a unit of the last decimal beyond the end. The start the
// dialog opens on and the end station as shown are staked at the file's
// end points (within 1 mm), in metres, in US survey feet, and with a US-feet
// file read into a metric project; half a unit further is off the road.
TEST_F(AlignStakeFileTest, EachEndIsStakedAtTheStationShown)
{
    constexpr double kUsFoot = 1200.0 / 3937.0;
    struct Case {
        const char* file;
        const char* set;
        const char* road;
        int unit;
        double scale; // project units per file unit
        const char* shownStart;
        const char* shownEnd;
        const char* beyondEnd;
        double startNorth, startEast, endNorth, endEast; // the file's
    } cases[] = {
        { "compound_spiral_metric.xml", "Design", "Link Road", CUnitsSettings::kUnitMetre, 1.0, "0+000.000",
            "1+493.645", "1+493.646", 5000.0, 2000.0, 5751.927219, 3208.121047 },
        { "design_export_us_feet.xml", "Interchange", "Ramp A", CUnitsSettings::kUnitUsFoot, 1.0, "0+641.215",
            "1+507.673", "1+507.674", 10000.0, 5000.0, 10541.261, 5665.663 },
        { "design_export_us_feet.xml", "Interchange", "Ramp A", CUnitsSettings::kUnitMetre, kUsFoot, "0+195.443",
            "0+459.540", "0+459.541", 10000.0, 5000.0, 10541.261, 5665.663 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.unit));
        units->SetDistanceUnits(c.unit, 0);
        CAlignment* loaded = LoadRoad(c.file, c.set, c.road);
        ASSERT_NE(loaded, nullptr);
        const double mm = 0.001 / (c.unit == CUnitsSettings::kUnitMetre ? 1.0 : kUsFoot);
        CAlignStakeDlg& stake = OpenOn(loaded);
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_STATION), c.shownStart);
        scripted.shown.clear();
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        EXPECT_TRUE(scripted.shown.empty()) << (scripted.shown.empty() ? "" : scripted.shown[0].text);
        EXPECT_NEAR(Bar()->GetDesign().north, c.startNorth * c.scale, mm);
        EXPECT_NEAR(Bar()->GetDesign().east, c.startEast * c.scale, mm);

        stake.ShowModeless(1);
        Type(stake, CAlignStakeDlg::IDC_STATION, c.shownEnd);
        EXPECT_EQ(stake.IsStakePointValid(), 1);
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        EXPECT_TRUE(scripted.shown.empty()) << (scripted.shown.empty() ? "" : scripted.shown[0].text);
        EXPECT_NEAR(Bar()->GetDesign().north, c.endNorth * c.scale, mm);
        EXPECT_NEAR(Bar()->GetDesign().east, c.endEast * c.scale, mm);

        stake.ShowModeless(1);
        Type(stake, CAlignStakeDlg::IDC_STATION, c.beyondEnd);
        EXPECT_EQ(stake.IsStakePointValid(), 0);
        ASSERT_FALSE(scripted.shown.empty());
        EXPECT_EQ(std::string(scripted.shown.back().text), "The station is not on the alignment.");
        Close(loaded);
    }
}

// A design surface of one name for each side ("Pave1" right and left, as
// design programs write them): each side is staked at its own elevation,
// and the vertices run from the left edge to the right.
TEST_F(AlignStakeFileTest, EachSideTakesItsOwnSectionSurface)
{
    constexpr double kUsFoot = 1200.0 / 3937.0;
    for (const int unit : { CUnitsSettings::kUnitUsFoot, CUnitsSettings::kUnitMetre }) {
        SCOPED_TRACE(unit);
        units->SetDistanceUnits(unit, 0);
        const double scale = unit == CUnitsSettings::kUnitMetre ? kUsFoot : 1.0;
        CAlignment* loaded = LoadRoad("design_export_us_feet.xml", "Interchange", "Ramp A");
        ASSERT_NE(loaded, nullptr);
        loaded->GetRoadSettings().usePredefinedCrossSections = 1;
        loaded->GetRoadSettings().surfaceLabel = "Pave1";
        CAlignStakeDlg& stake = OpenOn(loaded);
        ASSERT_NE(stake.GetSectionSurface(), nullptr);
        EXPECT_EQ(stake.GetSectionSurface()->GetVertexCount(), 4);
        struct Side {
            double offset; // ft
            double elevation; // ft, the superelevated section's
        } sides[] = { { -6.0, 100.12 }, { 6.0, 99.88 }, { -12.0, 100.24 }, { 12.0, 99.76 }, { -3.0, 100.06 } };
        for (const Side& side : sides) {
            SCOPED_TRACE(side.offset);
            stake.ShowModeless(1);
            char text[32];
            std::snprintf(text, sizeof text, "%.6f", side.offset * scale);
            Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, text);
            Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
            EXPECT_NEAR(Bar()->GetDesign().elevation, side.elevation * scale, 1e-6);
        }
        double offset = 0.0, elevation = 0.0;
        ASSERT_EQ(stake.GetSectionSurface()->GetVertex(0, &offset, &elevation), 1);
        EXPECT_NEAR(offset, -12.0 * scale, 1e-9);
        EXPECT_NEAR(elevation, 100.24 * scale, 1e-9);
        Close(loaded);
    }
}

// A design surface on each side in the closed-area form (top outward,
// bottom back to the centre), the left the mirror of the right: each side
// is staked on its own top, and the centre line at the top's 100.0.
TEST_F(AlignStakeFileTest, AClosedAreaSurfaceIsStakedOnItsTopOnEachSide)
{
    const std::string xml
        = "<LandXML version=\"1.2\"><Alignments name=\"S\"><Alignment name=\"A\" length=\"100\" staStart=\"0\">"
          "<CoordGeom><Line><Start>5000 1000</Start><End>5100 1000</End></Line></CoordGeom><CrossSects>"
          "<CrossSect sta=\"50\"><DesignCrossSectSurf name=\"Pave1\" side=\"right\" closedArea=\"true\">"
          "<CrossSectPnt>0 100.000</CrossSectPnt><CrossSectPnt>3.5 99.930</CrossSectPnt>"
          "<CrossSectPnt>3.499 99.630</CrossSectPnt><CrossSectPnt>0 99.700</CrossSectPnt></DesignCrossSectSurf>"
          "<DesignCrossSectSurf name=\"Pave1\" side=\"left\" closedArea=\"true\">"
          "<CrossSectPnt>0 100.000</CrossSectPnt><CrossSectPnt>-3.5 100.105</CrossSectPnt>"
          "<CrossSectPnt>-3.499 99.805</CrossSectPnt><CrossSectPnt>0 99.700</CrossSectPnt></DesignCrossSectSurf>"
          "</CrossSect></CrossSects></Alignment></Alignments></LandXML>";
    CAlignment* loaded = LoadRoad("", "S", "A", xml);
    ASSERT_NE(loaded, nullptr);
    loaded->GetRoadSettings().usePredefinedCrossSections = 1;
    loaded->GetRoadSettings().surfaceLabel = "Pave1";
    CAlignStakeDlg& stake = OpenOn(loaded);
    ASSERT_NE(stake.GetSectionSurface(), nullptr);
    for (const double offset : { -3.5, -1.75, -0.5, 0.0, 1.75, 3.5 }) {
        SCOPED_TRACE(offset);
        stake.ShowModeless(1);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", offset);
        Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, text);
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        EXPECT_NEAR(Bar()->GetDesign().east, 1000.0 + offset, 1e-6);
        EXPECT_NEAR(Bar()->GetDesign().elevation, 100.0 + (offset < 0.0 ? -0.03 : -0.02) * offset, 1e-6);
        EXPECT_NEAR(loaded->GetRoadSettings().centreLineElevation, 100.0, 1e-6);
    }
    Close(loaded);
}

// A template road whose stations run from 641.2154 to 1507.6726 (shown
// 0+641.215 and 1+507.673), its zones without stations and from end to
// end: each end typed as shown is staked at that end on the template, 2 m
// right at the grade's elevation less 2 %.
TEST_F(AlignStakeFileTest, ATemplateRoadsEndsTypedAsShownAreStakedOnTheTemplate)
{
    const double start = 641.2154, length = 866.4572;
    for (const bool zoneStations : { false, true }) {
        SCOPED_TRACE(zoneStations ? "zones from end to end" : "zones without stations");
        char stations[128] = "";
        if (zoneStations)
            std::snprintf(stations, sizeof stations, " staStart=\"%.4f\" staEnd=\"%.4f\"", start, start + length);
        const std::string zone = std::string("<Zone priority=\"1\" category=\"road_surface\"") + stations
            + " startWidth=\"3.5\" endWidth=\"3.5\" startVertValue=\"-2\" startVertType=\"slope\" "
              "endVertValue=\"-2\" endVertType=\"slope\"></Zone>";
        char road[1024];
        std::snprintf(road, sizeof road,
            "<LandXML><Alignments name=\"S\"><Alignment name=\"R\" length=\"%.4f\" staStart=\"%.4f\">"
            "<CoordGeom><Line><Start>5000 1000</Start><End>%.4f 1000</End></Line></CoordGeom>"
            "<Profile name=\"P\"><ProfAlign name=\"Grade\"><PVI>%.4f 100</PVI><PVI>%.4f %.6f</PVI>"
            "</ProfAlign></Profile></Alignment></Alignments>",
            length, start, 5000.0 + length, start, start + length, 100.0 + 0.02 * length);
        const std::string xml = road
            + template_test::OneTemplate(template_test::SideXml("left", zone) + template_test::SideXml("right", zone))
            + "</LandXML>";
        CAlignment* loaded = LoadRoad("", "S", "R", xml);
        ASSERT_NE(loaded, nullptr);
        CAlignment::RoadSettings& settings = loaded->GetRoadSettings();
        settings.profile = loaded->GetProfiles().Find("P")->GetProfAligns().Find("Grade");
        settings.templateName = "Main";
        settings.gradeSurface = FindRoadTemplate("R", "Main");
        ASSERT_NE(settings.gradeSurface, nullptr);
        CAlignStakeDlg& stake = OpenOn(loaded);
        EXPECT_EQ(Box(CAlignStakeDlg::IDC_STATION), "0+641.215");
        struct Case {
            const char* typed;
            double along;
        } cases[] = { { "1+507.673", length }, { "0+641.215", 0.0 }, { "1507.6726", length }, { "641.2154", 0.0 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            stake.ShowModeless(1);
            scripted.shown.clear();
            Type(stake, CAlignStakeDlg::IDC_STATION, c.typed);
            Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "2.000");
            EXPECT_EQ(stake.IsStakePointValid(), 1);
            Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
            EXPECT_TRUE(scripted.shown.empty()) << (scripted.shown.empty() ? "" : scripted.shown[0].text);
            EXPECT_NEAR(Bar()->GetDesign().north, 5000.0 + c.along, 1e-6);
            EXPECT_NEAR(Bar()->GetDesign().east, 1002.0, 1e-6);
            EXPECT_NEAR(Bar()->GetDesign().elevation, 100.0 + 0.02 * c.along - 0.02 * 2.0, 1e-6);
        }
        Close(loaded);
    }
}

// The compound spiral is staked where its curvature, integrated from its
// start along the tangent to its PI, puts the station; one whose End lies
// 5 cm from there stakes nothing there and says why.
TEST_F(AlignStakeFileTest, ACompoundSpiralIsStakedOrSaysWhyNot)
{
    CAlignment* loaded = LoadRoad("compound_spiral_metric.xml", "Design", "Link Road");
    ASSERT_NE(loaded, nullptr);
    // Start N 5181.261835 E 2106.253695, PI N 5444.903214 E 2275.185689,
    // station 210.123456; 972.837 m to 1387.185 m over 646.6 m, right.
    const double heading = std::atan2(2275.185689 - 2106.253695, 5444.903214 - 5181.261835);
    const double k1 = 1.0 / 972.837, k2 = 1.0 / 1387.185, length = 646.6;
    auto headingAt = [&](double s) { return heading + k1 * s + (k2 - k1) * s * s / (2.0 * length); };
    const double along = 500.0 - 210.123456;
    const int steps = 20000;
    double east = 2106.253695, north = 5181.261835;
    for (int i = 0; i < steps; ++i) {
        // Simpson on each step.
        const double a = along * i / steps, b = along * (i + 1) / steps;
        const double m = (a + b) / 2.0;
        east += (b - a) / 6.0 * (std::sin(headingAt(a)) + 4.0 * std::sin(headingAt(m)) + std::sin(headingAt(b)));
        north += (b - a) / 6.0 * (std::cos(headingAt(a)) + 4.0 * std::cos(headingAt(m)) + std::cos(headingAt(b)));
    }
    CAlignStakeDlg& stake = OpenOn(loaded);
    scripted.shown.clear();
    Type(stake, CAlignStakeDlg::IDC_STATION, "500");
    Type(stake, CAlignStakeDlg::IDC_DESIGN_OFFSET, "-2.5");
    Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
    EXPECT_TRUE(scripted.shown.empty());
    const double turn = headingAt(along);
    EXPECT_NEAR(Bar()->GetDesign().east, east - 2.5 * std::cos(turn), 0.001);
    EXPECT_NEAR(Bar()->GetDesign().north, north + 2.5 * std::sin(turn), 0.001);
    Close(loaded);

    std::string text = ReadBytes(std::string(KW_TESTDATA) + "/landxml/roads/compound_spiral_metric.xml");
    const std::string end = "<End>5593.062612 2593.562782</End>";
    text.replace(text.find(end), end.size(), "<End>5593.112612 2593.562782</End>");
    loaded = LoadRoad("", "Design", "Link Road", text);
    ASSERT_NE(loaded, nullptr);
    CAlignStakeDlg& again = OpenOn(loaded);
    scripted.shown.clear();
    Type(again, CAlignStakeDlg::IDC_STATION, "500");
    EXPECT_EQ(again.IsStakePointValid(), 0);
    ASSERT_EQ(scripted.shown.size(), 1u);
    EXPECT_EQ(std::string(scripted.shown[0].text),
        "The station lies on a spiral that locates nothing: its End lies 0.050 from where its radii and length "
        "place it from its Start along the tangent to its PI.");
    Close(loaded);
}

// Closing the project (another one is opened) closes Stake Alignment, the
// roads manager and the Road Editor that hold its roads: none is left on
// screen, and the next use makes them afresh on the next project's roads.
// Road staking with the section view open: the bar's Close ends staking
// and closes the section pane, back to the mode staking started from and to
// the Stake Alignment dialog; without the section view it does the same.
TEST_F(AlignStakeBarTest, CloseWithTheSectionViewOpenReturnsToTheModeBefore)
{
    UseTwoZoneSections();
    CStakeController* controller = app->GetStakeController();
    CMainFrame* main = app->GetMainFrame();
    for (bool section : { true, false }) {
        SCOPED_TRACE(section ? "section view open" : "section view closed");
        const int before = main->GetToolbarMode();
        controller->StakeRoad(road.get(), 1);
        CAlignStakeDlg* stake = controller->GetRoadStakingDialog();
        ASSERT_NE(stake, nullptr);
        UiPumpUntilIdle();
        PickStationOf(*stake, 5);
        UiClickCenter(stake->GetDlgItem(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON)->GetSafeHwnd());
        UiPumpUntilIdle();
        ASSERT_EQ(main->GetToolbarMode(), 7);
        ASSERT_TRUE(Bar()->IsWindowVisible());
        if (section) {
            CWnd* button = Bar()->GetDlgItem(CStakeBar::IDC_SECTION_VIEW);
            ASSERT_TRUE(button->IsWindowVisible() && button->IsWindowEnabled());
            UiClickCenter(button->GetSafeHwnd());
            UiPumpUntilIdle();
            ASSERT_EQ(main->GetToolbarMode(), 22);
            ASSERT_TRUE(main->GetMapViewBar()->IsWindowVisible());
        }
        UiClickCenter(Bar()->GetDlgItem(CStakeBar::IDC_CLOSE_STAKING)->GetSafeHwnd());
        UiPumpUntilIdle();
        EXPECT_EQ(main->GetToolbarMode(), before);
        EXPECT_FALSE(Bar()->IsWindowVisible());
        EXPECT_FALSE(main->GetMapViewBar()->IsWindowVisible());
        EXPECT_EQ(Bar()->GetSectionView(), 0);
        EXPECT_TRUE(stake->IsWindowVisible());
        stake->SendMessage(WM_COMMAND, IDCANCEL, 0);
        UiPumpUntilIdle();
    }
}

TEST_F(AlignStakeBarTest, ClosingTheProjectClosesEveryRoadDialog)
{
    UseTwoZoneSections();
    road->GetRoadSettings().surfaceLabel = "Design";
    CStakeController* controller = app->GetStakeController();
    controller->StakeRoad(road.get(), 1);
    CAlignStakeDlg* stake = controller->GetRoadStakingDialog();
    ASSERT_NE(stake, nullptr);
    const HWND stakeWindow = stake->GetSafeHwnd();
    controller->SetCurrentAlignment(road.get());
    app->GetMainFrame()->SetCurrentAlignment(road.get());
    UiPumpUntilIdle();
    ASSERT_TRUE(::IsWindowVisible(stakeWindow));

    document.OnNewDocument();
    UiPumpUntilIdle();
    EXPECT_EQ(controller->GetRoadStakingDialog(), nullptr);
    EXPECT_FALSE(::IsWindow(stakeWindow));
    EXPECT_FALSE(controller->HasRoadEditor());
    EXPECT_FALSE(controller->HasRoadsManager());
    EXPECT_EQ(controller->GetCurrentAlignment(), nullptr);
    EXPECT_EQ(controller->GetLastReturnRoad(), nullptr);
    EXPECT_EQ(app->GetMainFrame()->GetCurrentAlignment(), nullptr);
    // The closed project's road goes; the surveyor's Next on whatever was
    // left would reach it.
    road.reset();
    if (::IsWindow(stakeWindow))
        ::SendMessage(stakeWindow, WM_COMMAND, MAKEWPARAM(CAlignStakeDlg::IDC_NEXT, BN_CLICKED), 0);
}

} // namespace kw_align_stake_dlg_test
using namespace kw_align_stake_dlg_test;

// A line whose length is 30 more than its points are apart, and a profile
// whose PVIs run out of order: staking on them says so, with the size, and
// stakes the design as it reads.
TEST_F(AlignStakeBarTest, StakingWhereTheDesignDisagreesWithItselfSaysSo)
{
    auto* line = dynamic_cast<CLine*>(road->ElementAt(0));
    ASSERT_NE(line, nullptr);
    profile.SetName("Design");
    struct Case {
        double lineLength;
        std::vector<double> pvis;
        const char* said;
    } cases[] = {
        { 230.0, { 0.0, 200.0 },
            "The station lies on element 1 of the alignment, which disagrees with its own points: its length "
            "230.000 is 30.000 more than its points are apart (200.000)." },
        { 200.0, { 0.0, 150.0, 120.0, 200.0 },
            "The profile Design is out of order: the element at station 120.000 lies 30.000 back from the one "
            "before it (station 150.000)." },
        { 200.0, { 0.0, 200.0 }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said != nullptr ? c.said : "agrees");
        line->SetLength(c.lineLength);
        profile.GetElementCollection().DeleteAll();
        for (double station : c.pvis) {
            auto* pvi = new CPVI(&profile);
            pvi->SetStation(station);
            pvi->SetRawElevation(CentreLine(station));
            profile.GetElementCollection().AddTail(pvi);
        }
        CAlignStakeDlg& stake = Open();
        Type(stake, CAlignStakeDlg::IDC_STATION, "50");
        scripted.shown.clear();
        Click(CAlignStakeDlg::IDC_STAKE_OFFSET_BUTTON);
        if (c.said == nullptr) {
            EXPECT_TRUE(scripted.shown.empty());
        } else {
            ASSERT_EQ(scripted.shown.size(), 1u);
            EXPECT_EQ(std::string(scripted.shown[0].text), c.said);
        }
        EXPECT_NEAR(Bar()->GetDesign().north, 5050.0, 1e-6);
        CloseStaking();
    }
}
