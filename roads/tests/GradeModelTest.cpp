// Grade models and templates in the document: the keys read templates are
// filed under, template elements outside their holders (dropped and
// named), the round trip through a saved file, the template copy and the
// section extents.
#include "roads/tests/TemplateTestSupport.h"

#include "platform/scene/SceneSegments.h"
#include "roads/CoordGeomPoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace template_test;

// Feeds LandXML text with road templates through the import and checks the objects it leaves in
// the shared document. The fixture's helpers list the document's grade models, a model's template
// keys and the messages about dropped elements, so a test first reads its text and then asks them.
// One test also saves the document, resets it and reads the file back, comparing both saves as
// text. Others work on models and templates built locally, without an import, or compute on the
// template just read.
class GradeModelTest : public TemplateTest {
protected:
    // Gives the models in the collection's own order, which the tests rely on when they index the
    // result. The pointers are the document's objects, not copies.
    std::vector<CGradeModel*> Models() const
    {
        std::vector<CGradeModel*> models;
        CGradeModelCollection* collection = theLandXmlDocument.GetGradeModelCollection();
        // GetNext returns the current model and moves pos on, so the loop needs no step of its own
        // and an empty collection gives an empty vector.
        for (POSITION pos = collection->GetHeadPosition(); pos != nullptr;)
            models.push_back(collection->GetNext(pos));
        return models;
    }
    // Keys come in the map's iteration order, and callers compare the whole vector, so that order
    // is part of what is tested.
    std::vector<std::string> Keys(const CGradeModel* model) const
    {
        std::vector<std::string> keys;
        for (const auto& entry : model->GetGradeSurfaceMap())
            keys.push_back(std::string(entry.first));
        return keys;
    }
    // The import's messages that name dropped template elements.
    std::vector<std::string> DropNotes() const
    {
        // Selection goes by the wording "were dropped": if the import's message is reworded, this
        // returns nothing and the count check in the dropping test fails.
        std::vector<std::string> notes;
        for (const std::string& message : messages)
            if (message.find("were dropped") != std::string::npos)
                notes.push_back(message);
        return notes;
    }
};

TEST_F(GradeModelTest, ReadTemplatesAreFiledUnderGeneratedKeysAndKeepTheirNames)
{
    const std::string side = SideXml("right", ZoneXml(1, 3.5, -2));
    ASSERT_EQ(ReadText(RoadWithTemplates(
                  "<GradeModel name=\"M\" desc=\"d\" state=\"proposed\">"
                  "<GradeSurface name=\"Main\" alignmentRef=\"R\" surfaceType=\"finalSurface\">"
                  + side
                  + "</GradeSurface><GradeSurface name=\"Ramp\" alignmentRef=\"R\" "
                    "surfaceType=\"subgrade\">"
                  + side + "</GradeSurface></GradeModel><GradeModel name=\"M\"/>")),
        1)
        << errorText;
    const std::vector<CGradeModel*> models = Models();
    // Grade models are never merged, even of one name.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0]->GetName(), "M");
    // The name attribute plays no part in the key: "Main" is filed under "Template 1" and "Ramp"
    // under "Template 2", numbered in reading order.
    EXPECT_EQ(Keys(models[0]), (std::vector<std::string> { "Template 1", "Template 2" }));
    CGradeSurface* ramp = models[0]->GetGradeSurfaceMap().Find("Template 2");
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->GetName(), "Ramp");
    EXPECT_EQ(ramp->GetSurfaceType(), 2);
    EXPECT_EQ(ramp->GetParent(), models[0]);
    EXPECT_TRUE(models[0]->IsLoaded());
    // The road's templates, and one found by its name.
    const std::vector<RoadTemplate> templates = FindRoadTemplates("R");
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[1].surface, ramp);
    // The lookup takes either the template's name or its key, and both lead to the same object.
    // The road's name must match in case, so "r" finds nothing.
    EXPECT_EQ(FindRoadTemplate("R", "Ramp"), ramp);
    EXPECT_EQ(FindRoadTemplate("R", "Template 2"), ramp);
    EXPECT_EQ(FindRoadTemplate("r", "Ramp"), nullptr);
}

TEST_F(GradeModelTest, AReadTemplateTakesTheFirstKeyNotInUse)
{
    CGradeModel model;
    // Occupies the first generated key by hand, so numbering has to look at the keys present and
    // not merely count the templates read.
    model.GetGradeSurfaceMap().SetAt("Template 1", new CGradeSurface(&model));
    EXPECT_EQ(model.AddReadTemplate(new CGradeSurface()), "Template 2");
    // The %d stands for the number being tried. With 1 and 2 taken, the answer is 3.
    EXPECT_EQ(model.NextFreeKey("Template %d"), "Template 3");
}

TEST_F(GradeModelTest, TemplateElementsOutsideTheirHoldersAreDroppedAndNamed)
{
    const std::string zone = ZoneXml(1, 3.5, -2);
    ASSERT_EQ(ReadText(RoadWithTemplates(OneTemplate(SideXml("right", zone))
                  // After the grade model: nothing attaches to its template.
                  + "<Zones side=\"left\">" + ZoneXml(1, 9, 0) + "</Zones>"
                  + "<Zone name=\"Stray\" priority=\"2\"/>"
                  + "<GradeSurface name=\"Lost\" alignmentRef=\"R\" surfaceType=\"finalSurface\"/>"
                  + "<GradeModel name=\"N\"><GradeSurface alignmentRef=\"R\" surfaceType=\"finalSurface\">"
                    "<Zones side=\"right\">"
                  + zone
                  // A modifier after its zone's end tag belongs to no zone.
                  + "<ZoneWidth staStart=\"0\" staEnd=\"10\" startWidth=\"9\"/></Zones>"
                    "<Zone priority=\"3\"/></GradeSurface></GradeModel>")),
        1)
        << errorText;
    const std::vector<CGradeModel*> models = Models();
    ASSERT_EQ(models.size(), 2u);
    // Had the stray left side or the stray zone been attached to the last template read, this one
    // would have two sides, or two zones on its right side.
    CGradeSurface* first = models[0]->GetGradeSurfaceMap().Find("Template 1");
    ASSERT_EQ(first->GetZonesCollection().GetCount(), 1);
    EXPECT_EQ(first->GetZonesCollection().GetHead()->GetZoneCollection().GetCount(), 1);
    // Key numbering starts again in each model, so the second model's template is "Template 1"
    // too.
    CGradeSurface* second = models[1]->GetGradeSurfaceMap().Find("Template 1");
    CZones* side = second->GetZonesCollection().GetHead();
    ASSERT_EQ(side->GetZoneCollection().GetCount(), 1);
    // An entry here would mean that the late ZoneWidth, with its width of 9, had been given to the
    // zone closed just before it.
    EXPECT_TRUE(side->GetZoneCollection().GetHead()->GetWidthList().IsEmpty());
    const std::vector<std::string> notes = DropNotes();
    // All the strays share a single message, whose text must name each kind of element and the
    // holder it lacked. Elements with a name are quoted by it, the others are given by line.
    ASSERT_EQ(notes.size(), 1u);
    for (const char* named :
        { "Zones at line", "Zone at line", "Zone \"Stray\" at line", "GradeSurface \"Lost\"",
            "ZoneWidth at line", "outside a GradeModel", "outside a Zones", "outside a Zone" })
        EXPECT_NE(notes[0].find(named), std::string::npos) << named << "\n" << notes[0];
}

TEST_F(GradeModelTest, TemplatesSurviveASaveAndAReadWordForWord)
{
    const std::string modifiers
        = "<ZoneWidth staStart=\"10\" staEnd=\"20\" startWidth=\"3.5\" endWidth=\"4.5\"/>"
          "<ZoneSlope staStart=\"10\" staEnd=\"20\" endVertValue=\"-3\" endVertType=\"slope\" "
          "parabolicStartStation=\"11\"/>"
          "<ZoneCutFill staStart=\"0\" staEnd=\"100\" cutSlope=\"50\" fillSlope=\"25\"/>";
    ASSERT_EQ(
        ReadText(RoadWithTemplates(
            "<GradeModel name=\"M\" desc=\"Design &amp; build\"><GradeSurface name=\"Main\" "
            "alignmentRef=\"R\" "
            "surfaceType=\"finalSurface\" desc=\"d\" state=\"proposed\"><Start>5000 1000</Start>"
            + SideXml("right", ZoneXml(1, 3.5, -2, modifiers) + ZoneXml(2, 1.5, -4, "", 100, "road_shoulder"))
            + "<Zones side=\"left\" name=\"L\" desc=\"left\" state=\"existing\">" + ZoneXml(1, 3.5, -2)
            + "</Zones></GradeSurface></GradeModel>")),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    ASSERT_NE(surface->GetStartPoint(), nullptr);
    // The text of Start is northing first, then easting, so "5000 1000" has its easting in the
    // second number.
    EXPECT_EQ(surface->GetStartPoint()->GetEasting(), 1000.0);
    LandXmlSaveRequest request;
    request.writeAlignments = 1;
    request.writeGradeModels = 1;
    const std::string first = SaveWithoutTime("first.xml", request);
    const size_t at = first.find("<GradeModel");
    ASSERT_NE(at, std::string::npos);
    // Compares the text from the model's tag up to the first side. Attributes come out in the
    // writer's own order, not the input's (desc moves ahead of name), the ampersand is escaped
    // again, and coordinates get eight decimals with a blank after each.
    EXPECT_EQ(first.substr(at, first.find("<Zones") - at),
        "<GradeModel desc=\"Design &amp; build\" name=\"M\"><GradeSurface alignmentRef=\"R\" "
        "surfaceType=\"finalSurface\" name=\"Main\" desc=\"d\" state=\"proposed\"><Start>5000.00000000 "
        "1000.00000000 </Start>");
    EXPECT_NE(
        first.find(
            "<ZoneSlope staStart=\"10.00000000 \" staEnd=\"20.00000000 \" endVertValue=\"-3.00000000 \" "
            "parabolicStartStation=\"11.00000000 \" endVertType=\"slope\"></ZoneSlope>"),
        std::string::npos);
    // Well-formed; the schema of LandXML 1.0 spells zone categories with
    // blanks and takes no blank after an integer, which this system writes.
    EXPECT_EQ(road_test::Lint(PathIn("first.xml"), false), "");

    // Without the reset the second save could still contain the templates of the first read. The
    // surface found earlier belongs to the old content, hence the new lookup below.
    ResetDocument();
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    EXPECT_EQ(SaveWithoutTime("second.xml", request), first);
    CGradeSurface* again = FirstTemplate();
    ASSERT_NE(again, nullptr);
    CZones* right = again->FindSide(CZones::kSideRight);
    ASSERT_NE(right, nullptr);
    CZone* lane = right->NextZone(0);
    // The width runs linearly from 3.5 at station 10 to 4.5 at station 20, so at 15 it is 3.5 +
    // 0.5 * 1.0 = 4.0.
    EXPECT_NEAR(lane->WidthAtStation(15.0), 4.0, 1e-12);
    double cut = 0.0, fill = 0.0;
    EXPECT_TRUE(lane->CutFillAtStation(15.0, &cut, &fill));
    EXPECT_EQ(cut, 50.0);
    // NextZone(0) gave the innermost zone, and passing 1 gives the one after it, the road_shoulder
    // zone, whose category is held as 3.
    EXPECT_EQ(right->NextZone(1)->GetCategory(), 3);
}

TEST_F(GradeModelTest, ACopyDrawsIntoTheSourcesSegment)
{
    ASSERT_EQ(ReadText(RoadWithTemplates(OneTemplate("<Start>5000 1000</Start>"
                  + SideXml("left", ZoneXml(1, 3.5, -2)) + SideXml("right", ZoneXml(1, 3.5, -2))))),
        1)
        << errorText;
    CGradeSurface* source = FirstTemplate();
    // The key must be non-zero here, or the equality checked after the copy would also hold for
    // two templates that have no segment.
    ASSERT_NE(source->GetSegmentKey(), 0);
    CGradeSurface copy;
    // Gives the copy a start point of its own, so the northing of 5000 below shows that CopyFrom
    // replaces an existing one.
    copy.SetStartPoint(new CStart());
    copy.SetDesc("mine");
    copy.CopyFrom(*source);
    EXPECT_EQ(copy.GetSegmentKey(), source->GetSegmentKey());
    EXPECT_EQ(copy.GetName(), "Main");
    EXPECT_EQ(copy.GetDesc(), "mine");
    ASSERT_NE(copy.GetStartPoint(), nullptr);
    EXPECT_EQ(copy.GetStartPoint()->GetNorthing(), 5000.0);
    ASSERT_EQ(copy.GetZonesCollection().GetCount(), 2);
    // The sides are duplicated, not shared: changing a side of the copy leaves the source's alone.
    EXPECT_NE(copy.GetZonesCollection().GetHead(), source->GetZonesCollection().GetHead());
    // The copy's sides open their segments under the source's, so that what
    // the editor shows is the template's own place in the map.
    Road()->GetRoadSettings().profile = nullptr;
    // The profile was cleared just before, and the display is expected to leave the settings
    // naming the "Level" profile.
    copy.DisplayZones(true, true);
    EXPECT_EQ(Road()->GetRoadSettings().profileName, "Level");
    CZones* copiedLeft = copy.FindSide(CZones::kSideLeft);
    ASSERT_NE(copiedLeft->GetSegmentKey(), 0);
    EXPECT_EQ(scene_show_owner(copiedLeft->GetSegmentKey()), source->GetSegmentKey());
    // Copying a template without a start point drops the copy's.
    CGradeSurface bare;
    // The copy still holds the start point taken from the source, so the null checked next can
    // only come from this call.
    copy.CopyFrom(bare);
    EXPECT_EQ(copy.GetStartPoint(), nullptr);
}

TEST_F(GradeModelTest, SectionExtentsFrameBothSides)
{
    ASSERT_EQ(
        ReadText(RoadWithTemplates(OneTemplate(SideXml("left", ZoneXml(1, 3.5, -2) + ZoneXml(2, 1.5, -4))
            + SideXml("right", ZoneXml(1, 3.0, 2))))),
        1)
        << errorText;
    CGradeSurface* surface = FirstTemplate();
    surface->ComputeSectionExtents(50.0, CZones::kModeAtStation);
    // Left offsets count as negative: the two left zones add up to 3.5 + 1.5 = 5.0, giving -5.0,
    // while the right zone alone gives 3.0.
    EXPECT_NEAR(surface->GetMinOffset(), -5.0, 1e-12);
    EXPECT_NEAR(surface->GetMaxOffset(), 3.0, 1e-12);
    // Slopes are percentages added up outwards: 3.5 * -0.02 + 1.5 * -0.04 = -0.07 - 0.06 = -0.13.
    // On the right, 3.0 * 0.02 = 0.06 is the highest point.
    EXPECT_NEAR(surface->GetMinVertical(), -0.13, 1e-12);
    EXPECT_NEAR(surface->GetMaxVertical(), 0.06, 1e-12);
    // Only a left side: the largest offset keeps its start.
    CZones* right = surface->FindSide(CZones::kSideRight);
    // Relabelling the right side leaves the template with two left sides and none on the right.
    right->SetSide(CZones::kSideLeft);
    surface->ComputeSectionExtents(50.0, CZones::kModeStartValues);
    // The 3.0 of the earlier call is gone, so each computation starts its extents afresh, and left
    // sides do not raise the largest offset.
    EXPECT_EQ(surface->GetMaxOffset(), -CGradeSurface::kNoExtent);
}
