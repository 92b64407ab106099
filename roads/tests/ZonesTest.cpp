// One side of a template: the walk by priority, outer offsets and
// verticals in both modes, the section points a side adds at a station,
// the cross section a template builds (and what it leaves in the road),
// and the zones drawn as faces along the road.
#include "roads/tests/TemplateTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "platform/scene/SceneAttributes.h"
#include "roads/CCrossSects.h"
#include "roads/CZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace template_test;

namespace kw_zones_test {

// Appends a zone of constant width and value over stations 0 to 100. List order is call order,
// which the tests deliberately make differ from the order of priorities.
CZone* AddZone(CZones& side, int priority, double width, double value, int type = kZoneVertSlope)
{
    auto* zone = new CZone(&side);
    zone->SetPriority(priority);
    zone->SetStaStart(0.0);
    zone->SetStaEnd(100.0);
    zone->SetStartWidth(width);
    zone->SetEndWidth(width);
    zone->SetStartVertValue(value);
    zone->SetEndVertValue(value);
    zone->SetStartVertType(type);
    zone->SetEndVertType(type);
    side.GetZoneCollection().AddTail(zone);
    return zone;
}

// Follows the side outward from the centre line. NextZone looks for the lowest priority strictly
// above the one given, so starting from 0 leaves out zones of priority 0, passes over a second
// zone of a priority already visited, and makes sure the loop ends.
std::vector<int> PrioritiesWalked(const CZones& side)
{
    std::vector<int> walked;
    for (CZone* zone = side.NextZone(0); zone != nullptr; zone = side.NextZone(zone->GetPriority()))
        walked.push_back(zone->GetPriority());
    return walked;
}

} // namespace kw_zones_test
using namespace kw_zones_test;

// Adds nothing to TemplateTest; it names the tests that need a document with road R. The
// ZonesWalkTest cases build their sides by hand and do without one.
class ZonesTest : public TemplateTest { };

TEST(ZonesWalkTest, ZonesAreWalkedByPriorityOnceEachSkippingThoseWithout)
{
    CZones side;
    CZone* second = AddZone(side, 2, 1.0, 0.0);
    CZone* first = AddZone(side, 1, 1.0, 0.0);
    AddZone(side, 0, 5.0, 0.0);
    CZone* third = AddZone(side, 3, 1.0, 0.0);
    // Same priority as the second zone and later in the list, so the walk never reaches it.
    CZone* twin = AddZone(side, 2, 7.0, 0.0);
    EXPECT_EQ(PrioritiesWalked(side), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(side.OrderedZones(), (std::vector<CZone*> { first, second, third }));
    EXPECT_EQ(side.NextZone(1), second);
    EXPECT_EQ(side.NextZone(3), nullptr);
    // The twin of priority 2 adds nothing to the zones beyond it, and lies
    // over the first of its priority.
    EXPECT_DOUBLE_EQ(side.OuterOffset(third, 50.0, CZones::kModeAtStation), 3.0);
    // The twin starts where its namesake ends: 1 for priority 1 and 1 for the first zone of
    // priority 2, then its own 7, which makes 9.
    EXPECT_DOUBLE_EQ(side.OuterOffset(twin, 50.0, CZones::kModeAtStation), 2.0 + 7.0);
}

TEST(ZonesWalkTest, OuterOffsetsAndVerticalsSumTheZonesInward)
{
    CZones side;
    // The lane falls 3.5 * 2 % = 0.07 and the shoulder another 1.5 * 4 % = 0.06, so the shoulder's
    // outer edge lies at -0.13 relative to the centre line.
    CZone* lane = AddZone(side, 1, 3.5, -2.0);
    CZone* shoulder = AddZone(side, 2, 1.5, -4.0);
    CZone* unplaced = AddZone(side, 0, 2.0, -10.0);
    for (int mode : { CZones::kModeAtStation, CZones::kModeStartValues }) {
        // Receives the vertical at the zone's inner edge: 0 for the lane, and for the shoulder the
        // lane's outer -0.07. The -1 shows that it is really written.
        double inner = -1.0;
        EXPECT_NEAR(side.OuterOffset(lane, 50.0, mode), 3.5, 1e-12) << mode;
        EXPECT_NEAR(side.OuterOffset(shoulder, 50.0, mode), 5.0, 1e-12) << mode;
        EXPECT_NEAR(side.OuterVertical(lane, 50.0, &inner, mode), -0.07, 1e-12) << mode;
        EXPECT_NEAR(inner, 0.0, 1e-12) << mode;
        EXPECT_NEAR(side.OuterVertical(shoulder, 50.0, &inner, mode), -0.13, 1e-12) << mode;
        EXPECT_NEAR(inner, -0.07, 1e-12) << mode;
        // A zone without priority: its own width, no vertical.
        EXPECT_NEAR(side.OuterOffset(unplaced, 50.0, mode), 2.0, 1e-12) << mode;
        EXPECT_EQ(side.OuterVertical(unplaced, 50.0, &inner, mode), 0.0) << mode;
    }
    // Outside the zones' range only the start-value mode sees them.
    EXPECT_EQ(side.OuterOffset(shoulder, 150.0, CZones::kModeAtStation), 0.0);
    EXPECT_NEAR(side.OuterOffset(shoulder, 150.0, CZones::kModeStartValues), 5.0, 1e-12);
}

TEST(ZonesWalkTest, StartValueModeTurnsVerticalDistancesIntoSlopes)
{
    struct Case {
        double width, value, vertical;
    } cases[] = {
        { 1.5, -0.3, -0.3 }, // -20 % of 1.5
        { 0.0, -0.3, 0.0 }, // no width: contributes nothing
    };
    for (const Case& c : cases) {
        CZones side;
        CZone* zone = AddZone(side, 1, c.width, c.value, kZoneVertDistance);
        // A drop of 0.3 over 1.5 is -20 percent; multiplied by the width again it returns -0.3.
        // With no width the slope is 0 instead of a division by 0.
        EXPECT_NEAR(zone->StartSlopeValue(), c.width > 0 ? -20.0 : 0.0, 1e-12);
        // A null pointer is accepted when the inner vertical isn't wanted.
        EXPECT_NEAR(side.OuterVertical(zone, 0.0, nullptr, CZones::kModeStartValues), c.vertical, 1e-12)
            << c.width;
    }
}

TEST(ZonesWalkTest, CopyAppendsCopiesOfTheSourceZones)
{
    CZones source;
    source.SetSide(CZones::kSideLeft);
    source.SetName("L");
    AddZone(source, 1, 3.5, -2.0);
    AddZone(source, 2, 1.5, -4.0);
    CZones target;
    // This zone must survive the copy: the two of the source are added behind it, giving three.
    // CZone::CopyFrom differs, as it replaces the modifier lists the source has.
    AddZone(target, 1, 9.0, 0.0);
    target.CopyFrom(source);
    EXPECT_EQ(target.GetSide(), CZones::kSideLeft);
    EXPECT_EQ(target.GetName(), "L");
    ASSERT_EQ(target.GetZoneCollection().GetCount(), 3);
    EXPECT_EQ(target.GetZoneCollection().GetTail()->GetParent(), &target);
    EXPECT_EQ(target.GetZoneCollection().GetTail()->GetStartWidth(), 1.5);
    // A source without zones empties the target's list.
    CZones empty;
    target.CopyFrom(empty);
    EXPECT_TRUE(target.GetZoneCollection().IsEmpty());
}

TEST_F(ZonesTest, ALeftSideSectionRunsOutwardToTheCentreLine)
{
    ASSERT_EQ(
        ReadText(RoadWithTemplates(OneTemplate(SideXml("left", ZoneXml(1, 3.5, -2) + ZoneXml(2, 1.5, -2))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    ASSERT_NE(surface, nullptr);
    // With false the section isn't put into the road and belongs to the returned object, which
    // must therefore outlive every use of its surface below.
    CTemplateSection section = surface->BuildCrossSection(50.0, false);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->fromTemplate, 1);
    const std::vector<double> pairs = PairsOf(section.GetSurface());
    // Pairs of offset and elevation, left offsets negative. On the level profile at 100 and with 2
    // % throughout, the outer edge is 100 - 5 * 0.02 = 99.9 and the lane's edge 100 - 3.5 * 0.02 =
    // 99.93; the centre point closes the side.
    const std::vector<double> expected = { -5.0, 99.9, -3.5, 99.93, 0.0, 100.0 };
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_NEAR(pairs[i], expected[i], 1e-9) << i;
    EXPECT_EQ(section.GetCrossSect()->GetSta(), 50.0);
    EXPECT_EQ(section.GetCrossSect()->GetAlignment(), Road());
}

TEST_F(ZonesTest, SectionsOfBothSidesCarryTheRightSidesCutAndFill)
{
    // The two sides have different slopes, so the values found in the section tell which side they
    // came from.
    const std::string leftCutFill
        = "<ZoneCutFill staStart=\"0\" staEnd=\"100\" cutSlope=\"50\" fillSlope=\"33\"/>";
    const std::string rightCutFill
        = "<ZoneCutFill staStart=\"0\" staEnd=\"100\" cutSlope=\"25\" fillSlope=\"20\"/>";
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  OneTemplate(SideXml("right", ZoneXml(1, 3.0, -2) + ZoneXml(2, 2.0, 5, rightCutFill))
                      + SideXml("left", ZoneXml(1, 3.0, -2) + ZoneXml(2, 2.0, 5, leftCutFill))))),
        1)
        << errorText;
    CTemplateSection section = FirstTemplate()->BuildCrossSection(20.0, false);
    ASSERT_TRUE(section);
    // Offsets rise from left to right although the right side stands first in the text. Each side
    // drops 3 * 2 % = 0.06 to 99.94 and then climbs 2 * 5 % = 0.10 to 100.04. The centre point
    // appears once, supplied by the left side.
    const std::vector<double> expected = { -5.0, 100.04, -3.0, 99.94, 0.0, 100.0, 3.0, 99.94, 5.0, 100.04 };
    const std::vector<double> pairs = PairsOf(section.GetSurface());
    ASSERT_EQ(pairs.size(), expected.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        EXPECT_NEAR(pairs[i], expected[i], 1e-9) << i;
    // Percent grades in the template; gradients in the section.
    EXPECT_DOUBLE_EQ(section->cutGradient, 0.25);
    EXPECT_DOUBLE_EQ(section->fillGradient, 0.20);
}

TEST_F(ZonesTest, CentrePointAndStationsAtTheRoadsEnds)
{
    // The zones run on beyond the road's end.
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  OneTemplate(SideXml("left", ZoneXml(1, 0.0005, 0, "", 200) + ZoneXml(2, 3.0, -2, "", 200))
                      + SideXml("right", ZoneXml(1, 3.0, -2, "", 200))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    // A zone edge within 0.001 of the centre line stands for the centre
    // point; a right side never adds one.
    std::vector<double> pairs = PairsOf(surface->BuildCrossSection(50.0, false).GetSurface());
    // Three points instead of four: -3.0005, -0.0005 and 3.0. The narrow zone's edge takes the
    // place of a separate point at 0.
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_NEAR(pairs[0], -3.0005, 1e-9);
    EXPECT_NEAR(pairs[2], -0.0005, 1e-9);
    EXPECT_NEAR(pairs[4], 3.0, 1e-9);
    // Up to 0.001 beyond the end still places points, further nothing.
    EXPECT_EQ(PairsOf(surface->BuildCrossSection(100.0005, false).GetSurface()).size(), 6u);
    // Past the road's end there is still a section to hold, but its surface has no points. An
    // empty result and a missing section are different answers.
    CTemplateSection beyond = surface->BuildCrossSection(100.01, false);
    ASSERT_TRUE(beyond);
    EXPECT_TRUE(PairsOf(beyond.GetSurface()).empty());
    EXPECT_TRUE(PairsOf(surface->BuildCrossSection(-1.0, false).GetSurface()).empty());
}

TEST_F(ZonesTest, ABuiltSectionStaysOutOfTheRoadUnlessAskedAndIsNeverSaved)
{
    // A section the road already has at station 40, with one surface of its own, so that building
    // there can be seen to leave it alone.
    const std::string predefined
        = "<CrossSects><CrossSect sta=\"40\"><CrossSectSurf name=\"EG\">"
          "<PntList2D>-10 99 10 99</PntList2D></CrossSectSurf></CrossSect></CrossSects>";
    ASSERT_EQ(ReadText(RoadWithTemplates(OneTemplate(SideXml("right", ZoneXml(1, 3.0, -2))), predefined)), 1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    CCrossSects* sections = Road()->GetCrossSects();
    ASSERT_EQ(sections->GetCrossSectList().size(), 1u);
    CCrossSect* atForty = sections->GetCrossSectList()[0].get();
    // Station 40 has a section in the road and 60 has none; 40 comes twice to show that a build
    // leaves nothing behind for the next one. Each built section goes at the end of its pass.
    for (double station : { 40.0, 60.0, 40.0 }) {
        CTemplateSection built = surface->BuildCrossSection(station, false);
        ASSERT_TRUE(built);
        EXPECT_TRUE(built.OwnsCrossSect());
        EXPECT_NE(built.GetCrossSect(), atForty);
    }
    EXPECT_EQ(sections->GetCrossSectList().size(), 1u);
    EXPECT_EQ(atForty->GetSurfaces().size(), 1u);

    // Asked, the surface joins the section at its station or a new one.
    CTemplateSection joined = surface->BuildCrossSection(40.0, true);
    EXPECT_FALSE(joined.OwnsCrossSect());
    EXPECT_EQ(joined.GetCrossSect(), atForty);
    EXPECT_EQ(atForty->GetSurfaces().size(), 2u);
    CTemplateSection added = surface->BuildCrossSection(70.0, true);
    EXPECT_EQ(sections->GetCrossSectList().size(), 2u);
    EXPECT_EQ(sections->FindAtStation(70.0), added.GetCrossSect());

    // The save keeps the road's own section and none of the built ones.
    LandXmlSaveRequest request;
    request.writeAlignments = 1;
    const std::string saved = SaveWithoutTime("saved.xml", request);
    // The closing quote is left out of the search because stations are written with decimals after
    // the 70.
    EXPECT_EQ(saved.find("sta=\"70"), std::string::npos);
    size_t surfaces = 0;
    // Counts the opening tags; the search moves on by one character so that it doesn't find the
    // same one again. The single one expected is "EG".
    for (size_t at = saved.find("<CrossSectSurf"); at != std::string::npos;
         at = saved.find("<CrossSectSurf", at + 1))
        ++surfaces;
    EXPECT_EQ(surfaces, 1u);
    EXPECT_EQ(road_test::Lint(PathIn("saved.xml"), true), "");
}

TEST_F(ZonesTest, ATemplateOfARoadNotInTheDocumentBuildsNothing)
{
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  "<GradeModel><GradeSurface alignmentRef=\"Elsewhere\" surfaceType=\"finalSurface\">"
                  + SideXml("right", ZoneXml(1, 3.0, -2)) + "</GradeSurface></GradeModel>")),
        1);
    // Fetched through the document because FirstTemplate looks for templates of road R, and this
    // one refers to "Elsewhere". Having no name in the file, the surface is found as "Template 1".
    CGradeModel* model = theLandXmlDocument.GetGradeModelCollection()->GetHead();
    ASSERT_NE(model, nullptr);
    CGradeSurface* surface = model->GetGradeSurfaceMap().Find("Template 1");
    ASSERT_NE(surface, nullptr);
    // No road means no section at all: the result itself tests false, unlike a station beyond the
    // road's end, where a section without points comes back.
    EXPECT_FALSE(surface->BuildCrossSection(50.0, false));
}

namespace kw_zones_test {

// The faces (4 vertices each) in a zone's segment.
std::vector<std::vector<float>> FacesOf(const CZone* zone)
{
    std::vector<std::vector<float>> faces;
    // A key of 0 means the zone has no segment, and it is tested first so that it is never opened.
    // If the key can't be opened either, the zone counts as having no faces. On both paths nothing
    // is left open.
    if (zone->GetSegmentKey() == 0 || scene_open_segment_by_key(zone->GetSegmentKey()) == kSceneNoKey)
        return faces;
    std::map<std::string, std::vector<SceneKey>> items = road_test::GeometryByType();
    for (SceneKey polygon : items["polygon"]) {
        int count = 0;
        // Room for ten vertices of three floats; the faces of a zone have four. The vector is cut
        // to the count reported afterwards, so its size tells the number of vertices.
        std::vector<float> points(30);
        scene_show_polygon(polygon, &count, points.data());
        points.resize(3 * static_cast<size_t>(count));
        faces.push_back(points);
    }
    // Pairs with the open in the condition above. It has to stay open until here, since
    // GeometryByType lists what is in the open segment.
    scene_close_segment();
    return faces;
}

} // namespace kw_zones_test
using namespace kw_zones_test;

TEST_F(ZonesTest, ZonesAreDrawnAsAStripOfFacesAlongTheRoad)
{
    ASSERT_EQ(
        ReadText(RoadWithTemplates(OneTemplate(SideXml("left", ZoneXml(1, 3.5, -2) + ZoneXml(2, 1.5, -4))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    CZones* left = surface->FindSide(CZones::kSideLeft);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(left->GetSegmentKey(), 0);
    left->Draw(Road(), true, true);
    // Scene vertices are floats measured from the map model's origin, so the expected positions
    // have it subtracted while still in double precision.
    const CNDCModel* model = app.GetMapModel();
    const double originEast = model->GetOriginX(), originNorth = model->GetOriginY(),
                 originZ = model->GetOriginZ();
    const std::vector<CZone*> zones = left->OrderedZones();
    const std::vector<std::vector<float>> lane = FacesOf(zones[0]);
    const std::vector<std::vector<float>> shoulder = FacesOf(zones[1]);
    // 100 m in steps of 5 m.
    ASSERT_EQ(lane.size(), 20u);
    ASSERT_EQ(shoulder.size(), 20u);
    // The shoulder's first face: inner and outer edge at station 0, then at
    // station 5, left of a road going north.
    const float expected[12] = { float(996.5 - originEast), float(5000 - originNorth), float(99.93 - originZ),
        float(995.0 - originEast), float(5000 - originNorth), float(99.87 - originZ),
        float(995.0 - originEast), float(5005 - originNorth), float(99.87 - originZ),
        float(996.5 - originEast), float(5005 - originNorth), float(99.93 - originZ) };
    ASSERT_EQ(shoulder[0].size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(shoulder[0][i], expected[i], 1e-3) << i;
    // Faces follow on without gaps; in plan every z is 0.
    EXPECT_EQ(std::vector<float>(lane[1].begin(), lane[1].begin() + 3),
        std::vector<float>(lane[0].begin() + 9, lane[0].end()));
    // Drawing again replaces the strip: the count stays at 20 and doesn't grow to 40.
    left->Draw(Road(), false, false);
    EXPECT_EQ(FacesOf(zones[0]).size(), 20u);
    for (const auto& face : FacesOf(zones[1]))
        for (int i = 2; i < 12; i += 3)
            EXPECT_EQ(face[i], 0.0f);
    left->ClearDisplay();
    // FacesOf gives an empty result for a segment that is gone as well as for one that is empty,
    // so this holds whichever way the display is cleared.
    EXPECT_TRUE(FacesOf(zones[0]).empty());
}

TEST_F(ZonesTest, TheDrawingStepIsFiveMetresInTheProjectUnit)
{
    // Set before the text is read and the zones drawn, so that the whole run works in feet: 5 m
    // are 16.404 ft, and 164.04 / 16.404 = 10 faces. A step of 5 ft would give 33.
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    // A road of 164.04 ft holds ten steps of 16.404 ft.
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  OneTemplate(SideXml("right", ZoneXml(1, 3.0, -2, "", 164.04))), "", 164.04)),
        1)
        << errorText;
    CZones* right = FirstTemplate()->FindSide(CZones::kSideRight);
    right->Draw(Road(), false, true);
    EXPECT_EQ(FacesOf(right->OrderedZones()[0]).size(), 10u);
    // Back to metres, which the other drawing tests count on for their steps of 5.
    app.GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitMetre, 0);
}

TEST_F(ZonesTest, ZonesAreColouredInWalkingOrderFromEachSidesRange)
{
    // The left side's text order is shoulder, lane, twin, against the priorities 2, 1, 1.
    // Colouring by list order would therefore give the shoulder the lane's colour.
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  OneTemplate(SideXml("left", ZoneXml(2, 1.5, -4) + ZoneXml(1, 3.5, -2) + ZoneXml(1, 9, 0))
                      + SideXml("right", ZoneXml(1, 3.5, -2))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    // Returns the face colour a segment ends up with as three numbers. It checks with EXPECT
    // because ASSERT can't be used in a function that returns a value.
    auto faceColour = [](SceneKey segment) {
        SceneNetAttributes net;
        EXPECT_TRUE(scene_show_net_attributes(1, &segment, &net));
        return std::vector<float> { net.faceColor[0], net.faceColor[1], net.faceColor[2] };
    };
    // Finds what a colour index looks like by setting it on a scratch segment and reading it back.
    // The test thus names indices without knowing their colours, and removes the segment again.
    auto reference = [&](int index) {
        const SceneKey scratch = scene_open_segment("");
        scene_set_color_by_index("faces", index);
        scene_close_segment();
        std::vector<float> colour = faceColour(scratch);
        scene_delete_by_key(scratch);
        return colour;
    };
    CZones* left = surface->FindSide(CZones::kSideLeft);
    CZones* right = surface->FindSide(CZones::kSideRight);
    left->SetZoneColors();
    right->SetZoneColors();
    CZoneCollection& leftZones = left->GetZoneCollection();
    // The collection hands the zones out as they stand in the file, so the names match the order
    // of the text: shoulder, lane, twin.
    POSITION pos = leftZones.GetHeadPosition();
    CZone* shoulder = leftZones.GetNext(pos);
    CZone* lane = leftZones.GetNext(pos);
    CZone* twin = leftZones.GetNext(pos);
    // The left side counts up from 23 in walking order, so the lane of priority 1 gets 23 and the
    // shoulder 24; the right side begins at 33. The twin isn't walked and has no segment to
    // colour.
    EXPECT_EQ(faceColour(lane->GetSegmentKey()), reference(23));
    EXPECT_EQ(faceColour(shoulder->GetSegmentKey()), reference(24));
    EXPECT_EQ(twin->GetSegmentKey(), 0);
    EXPECT_EQ(faceColour(right->GetZoneCollection().GetHead()->GetSegmentKey()), reference(33));
}

TEST_F(ZonesTest, ZoneStationsFarOutsideTheRoadDrawOnlyAlongIt)
{
    // A start so far before the road that a 5 m step is lost in its
    // precision, and an end far beyond: the strip covers the road alone.
    const std::string zone
        = "<Zone priority=\"1\" category=\"road_surface\" staStart=\"-1e17\" staEnd=\"1e300\" "
          "startWidth=\"3\" startVertValue=\"-2\" startVertType=\"slope\"/>";
    // At -1e17 neighbouring doubles are 16 apart, so adding 5 would give the same station again
    // and a walk from there would never advance. Limited to the road, stations 0 to 100 give the
    // usual 20 faces.
    ASSERT_EQ(ReadText(RoadWithTemplates(OneTemplate(SideXml("right", zone)))), 1) << errorText;
    CZones* right = FirstTemplate()->FindSide(CZones::kSideRight);
    right->Draw(Road(), true, true);
    EXPECT_EQ(FacesOf(right->OrderedZones()[0]).size(), 20u);
}

TEST_F(ZonesTest, TheSectionViewRunsFromTheCentreLineThroughEachZoneEdge)
{
    ASSERT_EQ(
        ReadText(RoadWithTemplates(OneTemplate(SideXml("left", ZoneXml(1, 3.5, -2) + ZoneXml(2, 1.5, -4))
            + SideXml("right", ZoneXml(1, 3.0, 2))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    // DrawSection draws into whatever segment is open, so a scratch one receives the drawing and
    // is deleted at the end.
    const SceneKey segment = scene_open_segment("");
    // The 10 stretches the verticals only: the lane's edge at -0.07 is drawn at -0.7 and the
    // shoulder's at -0.13 at -1.3, while the offsets -3.5 and -5 stay as they are.
    surface->DrawSection(50.0, 10.0, CZones::kModeAtStation);
    std::map<std::string, std::vector<SceneKey>> items = road_test::GeometryByType();
    scene_close_segment();
    // One polyline per side, the left one first. Each starts at 0, 0 on the centre line, so the
    // right side with its single zone has two points, or six floats.
    ASSERT_EQ(items["polyline"].size(), 2u);
    EXPECT_EQ(items["image"].size(), 3u);
    const std::vector<float> left = road_test::PolylinePoints(items["polyline"][0]);
    const std::vector<float> expected = { 0, 0, 0, -3.5f, -0.7f, 0, -5.0f, -1.3f, 0 };
    ASSERT_EQ(left.size(), expected.size());
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_NEAR(left[i], expected[i], 1e-5) << i;
    const std::vector<float> right = road_test::PolylinePoints(items["polyline"][1]);
    ASSERT_EQ(right.size(), 6u);
    EXPECT_NEAR(right[3], 3.0f, 1e-5);
    // The right lane rises 3 * 2 % = 0.06, drawn ten times as high.
    EXPECT_NEAR(right[4], 0.6f, 1e-5);
    // The leftmost offset is in road units and isn't affected by the stretching.
    EXPECT_NEAR(surface->GetMinOffset(), -5.0, 1e-12);
    scene_delete_by_key(segment);
}

TEST_F(ZonesTest, AlongAChainStraightRunsTakeOneFaceAndArcsAreStepped)
{
    // A chain north from A over B to C (60), then a quarter circle of
    // radius 30 through D to E (47.124): one face per straight run, and the
    // arc in steps of 5 m (nine, and the rest to its end).
    const std::string xml
        = "<LandXML><CgPoints name=\"P\"><CgPoint name=\"A\">5000 1000</CgPoint><CgPoint name=\"B\">5030 "
          "1000</CgPoint>"
          "<CgPoint name=\"C\">5060 1000</CgPoint><CgPoint name=\"D\" pointGeometry=\"curve\">5081.2132034 "
          "1008.7867966</CgPoint><CgPoint name=\"E\">5090 1030</CgPoint></CgPoints>"
          "<Alignments name=\"S\"><Alignment name=\"R\" length=\"107.1238898\" staStart=\"0\"><CoordGeom>"
          "<Chain>A B C D E</Chain></CoordGeom></Alignment></Alignments>"
        + OneTemplate(SideXml("right", ZoneXml(1, 3.0, -2, "", 200))) + "</LandXML>";
    // The zone is given up to 200 but the road ends at 107.124, so the strip must stop at E. Nine
    // steps cover 45 of the arc's 47.124; with the remaining 2.124 that makes ten faces, and the
    // two straight runs bring it to twelve.
    ASSERT_EQ(ReadText(xml), 1) << errorText;
    CZones* right = FirstTemplate()->FindSide(CZones::kSideRight);
    right->Draw(Road(), false, true);
    const std::vector<std::vector<float>> faces = FacesOf(right->OrderedZones()[0]);
    ASSERT_EQ(faces.size(), 12u);
    const double originEast = app.GetMapModel()->GetOriginX(), originNorth = app.GetMapModel()->GetOriginY();
    // The last face ends at E, 3 m right of the arc (outside the circle's
    // centre side, which lies to the right): 3 m south of E.
    const std::vector<float>& last = faces.back();
    // Floats 6 and 7 are east and north of the third vertex, the outer edge at the far station.
    EXPECT_NEAR(last[6], 1030.0 - originEast, 1e-3);
    EXPECT_NEAR(last[7], 5087.0 - originNorth, 1e-3);
    // The second face runs from B to C, inner edge on the chain.
    EXPECT_NEAR(faces[1][1], 5030.0 - originNorth, 1e-3);
    EXPECT_NEAR(faces[1][10], 5060.0 - originNorth, 1e-3);
}

// Values the schema spells otherwise than the table ("road surface",
// "vertical distance", as other programs write them) are read as the
// table's and written back as the file had them.
TEST_F(ZonesTest, TheSchemasSpellingsAreReadAndWrittenBackAsTheFileHadThem)
{
    // The same two zones in whichever spelling is passed in. The first is given by vertical
    // distances, with a ZoneSlope that doubles the drop between 40 and 60; the second is given by
    // slopes and keeps its category.
    auto zones = [](const char* category, const char* distance, const char* slope) {
        char text[1024];
        std::snprintf(text, sizeof text,
            "<Zone priority=\"1\" category=\"%s\" staStart=\"0\" staEnd=\"100\" startWidth=\"3.5\" endWidth=\"3.5\" "
            "startVertValue=\"-0.07\" startVertType=\"%s\" endVertValue=\"-0.07\" endVertType=\"%s\">"
            "<ZoneSlope staStart=\"40\" staEnd=\"60\" startVertValue=\"-0.14\" startVertType=\"%s\" "
            "endVertValue=\"-0.14\" endVertType=\"%s\"></ZoneSlope></Zone>"
            "<Zone priority=\"2\" category=\"road_shoulder\" staStart=\"0\" staEnd=\"100\" startWidth=\"1.5\" "
            "endWidth=\"1.5\" startVertValue=\"-4\" startVertType=\"%s\" endVertValue=\"-4\" endVertType=\"%s\">"
            "</Zone>",
            category, distance, distance, distance, distance, slope, slope);
        return std::string(text);
    };
    // The table's spellings give the reference sections.
    ASSERT_EQ(ReadText(RoadWithTemplates(OneTemplate(SideXml("right", zones("road_surface", "vertDistance", "slope"))))),
        1)
        << errorText;
    std::vector<std::vector<double>> expected;
    // Station 20 lies outside the ZoneSlope and 50 inside it, so both the zone's own type and the
    // modifier's have to be understood to get these sections.
    for (double station : { 20.0, 50.0 })
        expected.push_back(PairsOf(FirstTemplate()->BuildCrossSection(station, false).GetSurface()));
    // Two points of two numbers: a right side alone adds no centre point. The lane's edge lies
    // 0.07 below the profile at 20 and 0.14 below it at 50, the distances being used as they are.
    ASSERT_EQ(expected[0].size(), 4u);
    EXPECT_NEAR(expected[0][1], 100.0 - 0.07, 1e-9);
    EXPECT_NEAR(expected[1][1], 100.0 - 0.14, 1e-9);

    // The second pass reads the file the first one saved, so the order is essential. It shows that
    // the spellings survive a save and still give the same sections.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "read" : "saved and read again");
        // Clears out the road and template of the text read before, so that the sections compared
        // below come from this pass alone.
        ResetDocument();
        if (pass == 0)
            ASSERT_EQ(ReadText(RoadWithTemplates(
                          OneTemplate(SideXml("right", zones("road surface", "vertical distance", "slope"))))),
                1)
                << errorText;
        else
            ASSERT_EQ(Read(PathIn("saved.xml")), 1) << errorText;
        CGradeSurface* surface = FirstTemplate();
        ASSERT_NE(surface, nullptr);
        for (size_t i = 0; i < 2; ++i) {
            const std::vector<double> pairs = PairsOf(surface->BuildCrossSection(i == 0 ? 20.0 : 50.0, false).GetSurface());
            ASSERT_EQ(pairs.size(), expected[i].size());
            for (size_t k = 0; k < pairs.size(); ++k)
                EXPECT_NEAR(pairs[k], expected[i][k], 1e-9) << i << " " << k;
        }
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        // The template has to be in the file as well, both for the text searches below and for the
        // second pass to read.
        request.writeGradeModels = 1;
        const std::string saved = SaveWithoutTime(pass == 0 ? "saved.xml" : "again.xml", request);
        for (const char* kept : { "category=\"road surface\"", "startVertType=\"vertical distance\"",
                 "endVertType=\"vertical distance\"", "category=\"road_shoulder\"", "startVertType=\"slope\"" })
            EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
        // The table's own spellings must not appear anywhere in the file, neither in a zone nor in
        // its ZoneSlope. "road_shoulder" does stay, because the input had it that way.
        EXPECT_EQ(saved.find("vertDistance"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("road_surface"), std::string::npos) << saved;
        EXPECT_EQ(road_test::Lint(PathIn(pass == 0 ? "saved.xml" : "again.xml"), false), "");
    }
}
