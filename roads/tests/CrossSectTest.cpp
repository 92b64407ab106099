// Cross sections: point lists as read from element text, the vertex
// services of a section surface, surface labels, the section lookups by
// station, plan points of vertices near the alignment's ends, drawing, and
// reading and writing LandXML files of sections (large and hostile ones
// too).
#include "roads/tests/RoadTestSupport.h"

#include "mapview/tests/MapTestSupport.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/tests/TestFiles.h"
#include "platform/scene/SceneAttributes.h"
#include "roads/CAlignment.h"
#include "roads/CAlignments.h"
#include "roads/CCrossSects.h"
#include "roads/CPntList2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace road_test;

namespace kw_cross_sect_test {

// Builds a surface in memory, so the vertex, bounds and drawing tests need no file. Each inner
// vector becomes one point list whose values alternate offset and elevation. The tests never
// delete what they get back: the surface is added to the section, so use the pointer only while
// that section lives.
CCrossSectSurf* SurfaceOf(CCrossSect& section, const std::vector<std::vector<double>>& lists)
{
    auto* surface = section.AddSurface(new CCrossSectSurf());
    for (const auto& values : lists) {
        CPntList2D* list = surface->AddPntList(new CPntList2D());
        // Values go in one at a time, not as pairs, so a test can build a list with an odd count:
        // { 0, 100, 5 } is one vertex and a left-over 5.
        for (double v : values)
            list->Append(v);
    }
    return surface;
}

// A road going north from (E 1000, N 5000), 100 long from station 0, with
// the given sections inside its "Alignment".
std::string RoadWith(const std::string& crossSects)
{
    // LandXML writes a point as north then east, so "5000 1000" is N 5000, E 1000. The stated
    // length of 100 agrees with the line from N 5000 to N 5100; keep the two in step, as the end
    // tolerance tests measure from station 100.
    return "<LandXML><Alignments name=\"S\"><Alignment name=\"R\" length=\"100\" staStart=\"0\">"
           "<CoordGeom><Line><Start>5000 1000</Start><End>5100 1000</End></Line></CoordGeom>"
        + crossSects + "</Alignment></Alignments></LandXML>";
}

// Looks the road and its sections up in the global document on each call instead of keeping
// pointers, because several tests reset the document and read it again half way through.
class CrossSectTest : public RoadTest {
protected:
    static CAlignment* Road()
    {
        // The cast gives null both when no set "S" was read and when the entry found is not an
        // alignment set, so one check covers both.
        auto* set = dynamic_cast<CAlignments*>(theLandXmlDocument.GetAlignmentCollection()->Find("S"));
        return set != nullptr ? set->Find("R") : nullptr;
    }
    static CCrossSects* Sections()
    {
        // Null when the road was not read. Tests that go on to use several sections assert on this
        // first, so that a failed read ends the test instead of crashing it.
        CAlignment* road = Road();
        return road != nullptr ? road->GetCrossSects() : nullptr;
    }
    // Saves the road sets and answers the file's text without its time
    // stamp.
    std::string Save(const char* name)
    {
        // Only the alignments are asked for. With the time stamp taken out, two saves of equal
        // data are equal strings, which the round trip tests depend on.
        LandXmlSaveRequest request;
        request.writeAlignments = 1;
        return SaveWithoutTime(name, request);
    }
};

} // namespace kw_cross_sect_test
using namespace kw_cross_sect_test;

TEST_F(CrossSectTest, PointListTextSplitsAtAnyWhiteSpaceAndSkipsWhatIsNoNumber)
{
    // These two stand on either side of the token length limit: 63 characters are read, 64 are
    // dropped whole. A reader that cut the long one short would give a number here instead of
    // skipping to the 6.
    const std::string longest(63, '1');
    const std::string tooLong(64, '1');
    const std::string hundredDigits(100, '9');
    struct Case {
        std::string text;
        std::vector<double> values;
    } cases[] = {
        { "0 100 5 101 10 99", { 0, 100, 5, 101, 10, 99 } },
        { "  0   100  ", { 0, 100 } },
        // A line break, tab or carriage return separates like a blank.
        { "0\n100\r\n5\t101", { 0, 100, 5, 101 } },
        { "-2.5 1e2 +3 0x10", { -2.5, 100, 3, 16 } },
        // A token read as "%lf" reads it: its leading number.
        { "5abc 7", { 5, 7 } },
        { "nan 1 inf 2 -inf 1e999 3", { 1, 2, 3 } },
        { "abc 4", { 4 } },
        { longest + " 6", { 111111111111111111111111111111111111111111111111111111111111111.0, 6 } },
        { tooLong + " 6", { 6 } },
        { hundredDigits + " 8 " + hundredDigits, { 8 } },
        { "", {} },
    };
    for (const Case& c : cases) {
        CPntList2D list;
        // What is skipped leaves no gap: "nan 1 inf 2 -inf 1e999 3" becomes 1, 2, 3, so a skipped
        // token changes which values pair up after it.
        list.ParseText(c.text);
        EXPECT_EQ(list.GetValues(), c.values) << c.text;
    }
    // More text appends to what the list holds.
    CPntList2D list;
    list.ParseText("1 2");
    list.ParseText("3");
    EXPECT_EQ(list.GetValues(), (std::vector<double> { 1, 2, 3 }));
    // Three values make one whole pair; the 3 waits as an offset without an elevation until more
    // text is appended.
    EXPECT_EQ(list.GetPairCount(), 1);
}

// Compares the number reader with strtod, first on many generated texts and then on chosen edge
// cases, and last checks that refused tokens leave the output alone.
TEST_F(CrossSectTest, NumberTokensReadExactlyAsStrtodReadsThem)
{
    // A fixed seed gives the same sequence of engine values on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(117);
    std::uniform_int_distribution<int> decimals(0, 17);
    // The exponent is drawn, not the value, so sizes from 0.000001 up to 1000000000 come up evenly
    // instead of nearly all being large.
    std::uniform_real_distribution<double> magnitude(-6.0, 9.0);
    char text[80];
    for (int i = 0; i < 20000; ++i) {
        const double value = std::pow(10.0, magnitude(random)) * (i % 2 != 0 ? -1.0 : 1.0);
        // Every fifth text has an exponent and the rest are plain decimals, with 0 to 17 places.
        // The longest is about 30 characters, well within the buffer.
        std::snprintf(text, sizeof text, i % 5 == 0 ? "%.*e" : "%.*f", decimals(random), value);
        double read = 0.0;
        ASSERT_TRUE(ReadGeomNumberToken(text, &read)) << text;
        // Exact equality is meant: a tolerance would hide a result that is off in the last bit. It
        // does not tell -0 from 0, though, as the two compare equal.
        EXPECT_EQ(read, std::strtod(text, nullptr)) << text;
    }
    // Among these are 9007199254740993, which is 2^53 + 1 and has no exact double, and
    // 18446744073709551617, which is 2^64 + 1 and would wrap in a 64-bit integer. Others lack
    // digits before or after the point or have leading zeros.
    for (const char* text : { "0.05", "-0.000000000000001", "123456789012345", "1234567890123456", ".5", "5.",
             "-0", "00012.500", "99999999999999999999", "18446744073709551617", "9007199254740993",
             "0.00000000000000000001" }) {
        double read = 0.0;
        ASSERT_TRUE(ReadGeomNumberToken(text, &read)) << text;
        EXPECT_EQ(read, std::strtod(text, nullptr)) << text;
    }
    // One variable serves all the refused tokens and is checked once after the loop, so a single
    // write by any of them shows.
    double untouched = 7.0;
    for (const char* text : { "", ".", "-", "-.", "e5", "nan", "1e400" })
        EXPECT_FALSE(ReadGeomNumberToken(text, &untouched)) << text;
    EXPECT_EQ(untouched, 7.0);
}

TEST_F(CrossSectTest, SortingByOffsetMovesWholePairsAndKeepsEqualOffsetsInOrder)
{
    struct Case {
        std::vector<double> before, after;
    } cases[] = {
        { { 5, 1, 0, 2, 5, 3 }, { 0, 2, 5, 1, 5, 3 } },
        { { 9, 1, -4, 2, 3, 3, -4, 4 }, { -4, 2, -4, 4, 3, 3, 9, 1 } },
        // A trailing odd value stays where it is.
        { { 5, 1, 0, 2, 7 }, { 0, 2, 5, 1, 7 } },
        { { 5, 1 }, { 5, 1 } },
        { { 5 }, { 5 } },
        { {}, {} },
    };
    for (const Case& c : cases) {
        CPntList2D list;
        for (double v : c.before)
            list.Append(v);
        // The elevations tell pairs of equal offset apart: (9,1) (-4,2) (3,3) (-4,4) must become
        // (-4,2) (-4,4) (3,3) (9,1). The order of equal offsets matters because a vertical face
        // answers its first elevation; an unstable sort could turn the face upside down.
        list.SortByOffset();
        EXPECT_EQ(list.GetValues(), c.after);
    }
}

TEST_F(CrossSectTest, VertexServicesOfOneSurface)
{
    CCrossSect section;
    // Three vertices in one list: (0, 100), (5, 101) and (10, 99). The expected elevations below
    // lie on the straight lines between them.
    CCrossSectSurf* surface = SurfaceOf(section, { { 0, 100, 5, 101, 10, 99 } });
    EXPECT_EQ(surface->GetVertexCount(), 3);
    double offset = 0, elevation = 0;
    ASSERT_EQ(surface->GetVertex(2, &offset, &elevation), 1);
    EXPECT_EQ(offset, 10.0);
    EXPECT_EQ(elevation, 99.0);
    // Valid indexes run from 0 to the vertex count less one, so 3 and -1 are both refused.
    EXPECT_EQ(surface->GetVertex(3, &offset, &elevation), 0);
    EXPECT_EQ(surface->GetVertex(-1, &offset, &elevation), 0);

    // Half way from 101 down to 99 gives 100 at offset 7.5, and half way from 100 up to 101 gives
    // 100.5 at 2.5. Outside 0 to 10 there is no answer, as the surface is not extended.
    struct Case {
        double offset;
        int found;
        double elevation;
    } cases[] = {
        { 7.5, 1, 100.0 },
        { 2.5, 1, 100.5 },
        // On a vertex the first pair that holds it answers.
        { 5.0, 1, 101.0 },
        { 0.0, 1, 100.0 },
        { 10.0, 1, 99.0 },
        { 12.0, 0, -1.0 },
        { -0.001, 0, -1.0 },
    };
    for (const Case& c : cases) {
        // Starts at a value no case finds, so the misses also prove that the output is left as it
        // was.
        double z = -1.0;
        EXPECT_EQ(surface->ElevationAtOffset(c.offset, &z), c.found) << c.offset;
        EXPECT_DOUBLE_EQ(z, c.elevation) << c.offset;
    }
    // The search for a vertex allows a small difference: 0.00005 to either side still finds the
    // vertex at 5, 0.0002 does not.
    EXPECT_EQ(surface->FindOffsetIndex(5.00005), 1);
    EXPECT_EQ(surface->FindOffsetIndex(4.99995), 1);
    EXPECT_EQ(surface->FindOffsetIndex(5.0002), -1);
    EXPECT_EQ(surface->FindOffsetIndex(0.0), 0);

    // The extents are stored values, so they are computed before the getters are asked.
    surface->ComputeBounds();
    EXPECT_EQ(surface->GetMinOffset(), 0.0);
    EXPECT_EQ(surface->GetMaxOffset(), 10.0);
    EXPECT_EQ(surface->GetMinElevation(), 99.0);
    EXPECT_EQ(surface->GetMaxElevation(), 101.0);
}

TEST_F(CrossSectTest, ListsAreNumberedOnButNeverJoinedAndAVerticalFaceAnswersItsFirstElevation)
{
    CCrossSect section;
    // An odd count: the 5 is no vertex. A vertical face at offset 5.
    CCrossSectSurf* surface = SurfaceOf(section, { { 0, 100, 5 }, { 5, 101, 5, 90, 10, 99 }, {} });
    // One vertex from the first list, three from the second and none from the empty one. Numbering
    // runs on across lists: 0 is (0, 100), 1 is (5, 101), 2 is (5, 90) and 3 is (10, 99).
    EXPECT_EQ(surface->GetVertexCount(), 4);
    double offset = 0, elevation = 0;
    ASSERT_EQ(surface->GetVertex(1, &offset, &elevation), 1);
    EXPECT_EQ(offset, 5.0);
    EXPECT_EQ(elevation, 101.0);
    ASSERT_EQ(surface->GetVertex(3, &offset, &elevation), 1);
    EXPECT_EQ(offset, 10.0);
    EXPECT_EQ(surface->FindOffsetIndex(10.0), 3);
    double z = 0.0;
    // The face from (5, 101) to (5, 90) has no width, so a plain interpolation across it would
    // divide by zero. The answer has to be the first vertex's elevation.
    ASSERT_EQ(surface->ElevationAtOffset(5.0, &z), 1);
    EXPECT_EQ(z, 101.0);
    // Between 0 (first list) and 5 (second list) nothing is interpolated.
    EXPECT_EQ(surface->ElevationAtOffset(2.0, &z), 0);
    // Right of the face the run starts from its lower vertex: half way from (5, 90) to (10, 99) is
    // 94.5. Starting from 101 would give 100.
    ASSERT_EQ(surface->ElevationAtOffset(7.5, &z), 1);
    EXPECT_DOUBLE_EQ(z, 94.5);

    // Without vertices the extents keep their starting values.
    CCrossSectSurf* empty = SurfaceOf(section, { { 3 } });
    EXPECT_EQ(empty->GetVertexCount(), 0);
    empty->ComputeBounds();
    // The starting minimum lies above the starting maximum, so the first real vertex replaces
    // both. A caller that uses extents without checking for vertices gets this inverted range.
    EXPECT_EQ(empty->GetMinOffset(), 99999999.0);
    EXPECT_EQ(empty->GetMaxOffset(), -99999999.0);
    EXPECT_EQ(empty->ElevationAtOffset(0.0, &z), 0);
    EXPECT_EQ(empty->FindOffsetIndex(3.0), -1);
}

// A label is the name, followed by the description in brackets when one is set. It is the key by
// which a surface is looked up, so surfaces that share a name are told apart by their
// descriptions.
TEST_F(CrossSectTest, SurfacesAreFoundByTheirLabels)
{
    CCrossSect section;
    EXPECT_EQ(section.FindSurface("EG"), nullptr);
    struct Case {
        const char* name;
        const char* desc;
        const char* label;
    } cases[] = {
        { "EG", "Existing", "EG (Existing)" },
        { "EG", nullptr, "EG" },
        { "EG", "", "EG ()" },
        { "FG", "design", "FG (design)" },
    };
    std::vector<CCrossSectSurf*> surfaces;
    for (const Case& c : cases) {
        auto* surface = section.AddSurface(new CCrossSectSurf());
        surface->SetName(c.name);
        // A description never set and one set to empty text are different states: the first gives
        // "EG", the second "EG ()".
        if (c.desc != nullptr)
            surface->SetDesc(c.desc);
        EXPECT_EQ(surface->GetLabel(), CString(c.label));
        surfaces.push_back(surface);
    }
    // The lookups run only once all four surfaces are in, so the search has to pass over others of
    // the same name to reach the right one.
    for (size_t i = 0; i < surfaces.size(); ++i)
        EXPECT_EQ(section.FindSurface(cases[i].label), surfaces[i]) << cases[i].label;
    // Exact and case-sensitive.
    EXPECT_EQ(section.FindSurface("eg"), nullptr);
    EXPECT_EQ(section.FindSurface("EG (existing)"), nullptr);
}

// The three lookups have to work on sections in file order, without relying on sorted stations,
// and of two sections at the same station the first in the file answers.
TEST_F(CrossSectTest, SectionsAtAfterAndBeforeAStationWithRepeatedStations)
{
    CCrossSects sections;
    auto make = [&](double sta) {
        auto* section = sections.Add(new CCrossSect());
        section->SetSta(sta);
        return section;
    };
    // With no sections at all each lookup answers null.
    EXPECT_EQ(sections.FindAtStation(0.0), nullptr);
    EXPECT_EQ(sections.FindNext(0.0), nullptr);
    EXPECT_EQ(sections.FindPrevious(0.0), nullptr);
    // File order is not station order.
    CCrossSect* s140 = make(140);
    CCrossSect* s120a = make(120);
    CCrossSect* s100 = make(100);
    CCrossSect* s120b = make(120);
    (void)s120b;
    // Next and previous are strict: from 120 they step to 140 and 100, never to the other section
    // at 120. From 110 the next is the nearest above, 120, although 140 comes earlier in the list.
    // 120.0001 is not taken for 120, which then counts as the previous one.
    struct Case {
        double station;
        CCrossSect *at, *next, *previous;
    } cases[] = {
        { 120, s120a, s140, s100 },
        { 100, s100, s120a, nullptr },
        { 140, s140, nullptr, s120a },
        { 110, nullptr, s120a, s100 },
        { 120.0001, nullptr, s140, s120a },
        { -50, nullptr, s100, nullptr },
        { 500, nullptr, nullptr, s140 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sections.FindAtStation(c.station), c.at) << c.station;
        EXPECT_EQ(sections.FindNext(c.station), c.next) << c.station;
        EXPECT_EQ(sections.FindPrevious(c.station), c.previous) << c.station;
    }
}

TEST_F(CrossSectTest, PlanPointsOfVerticesWithAMirroredExtraOffsetAndTheEndTolerance)
{
    // The road covers stations 0 to 100. The four sections lie at 50, just within the tolerance
    // past the end, just outside it, and 0.01 before the start.
    ASSERT_EQ(ReadText(RoadWith("<CrossSects>"
                                "<CrossSect sta=\"50\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-3 10 0 11 3 10.5</PntList2D></CrossSectSurf></CrossSect>"
                                "<CrossSect sta=\"100.0005\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-3 10 3 10.5</PntList2D></CrossSectSurf></CrossSect>"
                                "<CrossSect sta=\"100.002\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-3 10 3 10.5</PntList2D></CrossSectSurf></CrossSect>"
                                "<CrossSect sta=\"-0.01\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-3 10 3 10.5</PntList2D></CrossSectSurf></CrossSect>"
                                "</CrossSects>")),
        1)
        << errorText;
    CCrossSects* sections = Sections();
    ASSERT_NE(sections, nullptr);
    // Asserted because the list is indexed up to 3 further down.
    ASSERT_EQ(sections->GetCrossSectList().size(), 4u);
    CCrossSectSurf* surface = sections->FindAtStation(50)->FindSurface("EG");
    ASSERT_NE(surface, nullptr);

    // The road runs north: an offset to the right is to the east.
    struct Case {
        int vertex;
        double extra;
        // When set, the extra offset goes to the side the vertex is on, away from the centre line:
        // -3 with 0.5 gives -3.5, east 996.5. When 0 it is added as it stands: -3 + 0.5 gives
        // -2.5, east 997.5. Right of the centre line both ways agree.
        int mirror;
        double east;
        double elevation;
    } cases[] = {
        { 0, 0.5, 1, 996.5, 10.0 },
        { 2, 0.5, 1, 1003.5, 10.5 },
        { 0, 0.5, 0, 997.5, 10.0 },
        { 2, 0.5, 0, 1003.5, 10.5 },
        // On the centre line the extra offset goes right either way.
        { 1, 0.5, 1, 1000.5, 11.0 },
        { 1, 0.0, 1, 1000.0, 11.0 },
    };
    for (const Case& c : cases) {
        cogo_point_rec p;
        cogo_point_init(&p);
        ASSERT_EQ(surface->PointAtVertex(&p, c.vertex, c.extra, c.mirror), 1) << c.vertex;
        EXPECT_NEAR(p.east, c.east, 1e-9) << c.vertex << " " << c.mirror;
        EXPECT_NEAR(p.north, 5050.0, 1e-9);
        EXPECT_EQ(p.elevation, c.elevation);
    }
    cogo_point_rec p;
    cogo_point_init(&p);
    // The surface has vertices 0 to 2, so 3 gives no point.
    EXPECT_EQ(surface->PointAtVertex(&p, 3, 0.0, 0), 0);
    // 0.0005 beyond the end still counts, 0.002 does not; nor a section
    // before the start.
    ASSERT_EQ(sections->GetCrossSectList()[1]->GetSurfaces()[0]->PointAtVertex(&p, 1, 0.0, 1), 1);
    // The point is not pulled back to the road's end: station 100.0005 gives north 5100.0005, on
    // the extension of the last line.
    EXPECT_NEAR(p.north, 5100.0005, 1e-9);
    EXPECT_NEAR(p.east, 1003.0, 1e-9);
    EXPECT_EQ(sections->GetCrossSectList()[2]->GetSurfaces()[0]->PointAtVertex(&p, 1, 0.0, 1), 0);
    EXPECT_EQ(sections->GetCrossSectList()[3]->GetSurfaces()[0]->PointAtVertex(&p, 1, 0.0, 1), 0);
    // A surface outside any alignment has no plan points.
    CCrossSect loose;
    // The plan position comes from the alignment above the section, and this section has none.
    EXPECT_EQ(SurfaceOf(loose, { { 0, 1 } })->PointAtVertex(&p, 0, 0.0, 0), 0);
}

TEST_F(CrossSectTest, ReadsSectionsAndWritesThemBackTheSameEachTime)
{
    // The input mixes what must survive with what must be dropped: escaped characters in a name, a
    // number that is no number, a "nan", an unknown state, an empty description, a list with an
    // odd count and a second list in the same surface.
    ASSERT_EQ(ReadText(RoadWith("<CrossSects name=\"XS\" desc=\"d\" state=\"proposed\" calcMethod=\"Prismoidal\">"
                                "<CrossSect sta=\"10\" name=\"A &amp; &lt;B&gt; &quot;q&quot;\" sectType=\"t\" "
                                "areaCut=\"1.5\" volumeFill=\"x\" angleSkew=\"nan\">"
                                "<CrossSectSurf name=\"EG\" desc=\"Existing\" state=\"existing\">"
                                "<PntList2D>0 100\n5 101\n10</PntList2D>"
                                "<PntList2D>12 98</PntList2D></CrossSectSurf>"
                                "<CrossSectSurf name=\"FG\" state=\"unknown\"><PntList2D>-1 2</PntList2D>"
                                "</CrossSectSurf></CrossSect>"
                                "<CrossSect sta=\"1200.5\"><CrossSectSurf name=\"EG\" desc=\"\">"
                                "<PntList2D>1 2</PntList2D></CrossSectSurf></CrossSect>"
                                "</CrossSects>")),
        1)
        << errorText;
    CCrossSects* sections = Sections();
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(sections->GetName(), CString("XS"));
    EXPECT_EQ(sections->GetState(), 4);
    // calcMethod is not read.
    EXPECT_FALSE(sections->HasCalcMethod());
    EXPECT_TRUE(sections->IsLoaded());
    ASSERT_EQ(sections->GetCrossSectList().size(), 2u);
    CCrossSect* first = sections->GetCrossSectList()[0].get();
    EXPECT_EQ(first->GetParent(), sections);
    EXPECT_EQ(first->GetAlignment(), Road());
    EXPECT_EQ(first->GetName(), CString("A & <B> \"q\""));
    EXPECT_EQ(first->GetAreaCut(), 1.5);
    // An attribute that does not read as a finite number is left unset, not set to 0. The writer
    // then leaves it out, which the saved text below confirms.
    EXPECT_FALSE(first->HasVolumeFill());
    EXPECT_FALSE(first->HasAngleSkew());
    EXPECT_TRUE(first->IsLoaded());
    ASSERT_EQ(first->GetSurfaces().size(), 2u);
    CCrossSectSurf* eg = first->FindSurface("EG (Existing)");
    ASSERT_NE(eg, nullptr);
    EXPECT_EQ(eg->GetState(), 3);
    EXPECT_FALSE(first->GetSurfaces()[1]->HasState());
    ASSERT_EQ(eg->GetPntLists().size(), 2u);
    // Numbers on lines of their own all count; the odd 10 is kept.
    EXPECT_EQ(eg->GetPntLists()[0]->GetValues(), (std::vector<double> { 0, 100, 5, 101, 10 }));
    // Two vertices from the first list and one from the second. The odd 10 does not pair with the
    // 12 that starts the next list.
    EXPECT_EQ(eg->GetVertexCount(), 3);
    CString description;
    eg->GetDescription(description);
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // description begins with the text.
    EXPECT_EQ(std::string(description).rfind("Surface: EG  Existing (existing)\n", 0), 0u)
        << std::string(description);
    EXPECT_NE(std::string(description).find("CrossSect: 0+10.00"), std::string::npos) << std::string(description);

    const std::string saved = Save("first.xml");
    // The writer has its own attribute order and eight decimals with a blank after each number, so
    // the text differs from the input. Both lists stay separate, the odd 10 is written back and
    // the empty description is kept, while calcMethod, volumeFill, angleSkew and the unknown state
    // are gone.
    EXPECT_NE(saved.find("<CrossSects desc=\"d\" name=\"XS\" state=\"proposed\">"
                         "<CrossSect sta=\"10.00000000 \" areaCut=\"1.50000000 \" "
                         "name=\"A &amp; &lt;B&gt; &quot;q&quot;\" sectType=\"t\">"
                         "<CrossSectSurf name=\"EG\" desc=\"Existing\" state=\"existing\">"
                         "<PntList2D>0.00000000 100.00000000 5.00000000 101.00000000 10.00000000 </PntList2D>"
                         "<PntList2D>12.00000000 98.00000000 </PntList2D></CrossSectSurf>"
                         "<CrossSectSurf name=\"FG\"><PntList2D>-1.00000000 2.00000000 </PntList2D>"
                         "</CrossSectSurf></CrossSect>"
                         "<CrossSect sta=\"1200.50000000 \"><CrossSectSurf name=\"EG\" desc=\"\">"
                         "<PntList2D>1.00000000 2.00000000 </PntList2D></CrossSectSurf></CrossSect></CrossSects>"
                         "</Alignment>"),
        std::string::npos)
        << saved;
    EXPECT_EQ(Lint(PathIn("first.xml"), false), "");
    EXPECT_EQ(Lint(PathIn("first.xml"), true), "");

    // Clears the first document, so that the second save can hold only what came from the saved
    // file.
    ResetDocument();
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    // The first save already has the writer's own form, so reading and saving it once more must
    // change nothing.
    EXPECT_EQ(Save("second.xml"), saved);
}

TEST_F(CrossSectTest, AnAlignmentWithoutSectionsWritesNoCrossSects)
{
    ASSERT_EQ(ReadText(RoadWith("<CrossSects name=\"XS\"></CrossSects>")), 1) << errorText;
    // A collection that holds no section is left out altogether, even though it was read with a
    // name.
    EXPECT_EQ(Save("none.xml").find("CrossSects"), std::string::npos);
    EXPECT_EQ(Lint(PathIn("none.xml"), true), "");
}

TEST_F(CrossSectTest, TwoThousandSectionsRoundTripByteForByte)
{
    std::string sections = "<CrossSects>";
    for (int i = 0; i < 2000; ++i) {
        char head[96];
        // Stations step by 0.05 from 0 to 99.95, so all 2000 sections lie on the 100 long road.
        std::snprintf(head, sizeof head, "<CrossSect sta=\"%.3f\"><CrossSectSurf name=\"EG\" desc=\"ground\">"
                                         "<PntList2D>", i * 0.05);
        sections += head;
        for (int k = 0; k < 10; ++k) {
            char pair[64];
            std::snprintf(pair, sizeof pair, "%d %.4f ", k - 5, 100.0 + 0.001 * i + 0.1 * k);
            sections += pair;
        }
        sections += "</PntList2D></CrossSectSurf></CrossSect>";
    }
    sections += "</CrossSects>";
    ASSERT_EQ(ReadText(RoadWith(sections)), 1) << errorText;
    ASSERT_EQ(Sections()->GetCrossSectList().size(), 2000u);
    // The station is computed here, while the file held it as the text 99.950; the lookup has to
    // bring the two together.
    CCrossSect* last = Sections()->FindAtStation(1999 * 0.05);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetSurfaces()[0]->GetVertexCount(), 10);

    const std::string first = Save("first.xml");
    EXPECT_EQ(Lint(PathIn("first.xml"), false), "");
    ResetDocument();
    ASSERT_EQ(Read(PathIn("first.xml")), 1) << errorText;
    ASSERT_EQ(Sections()->GetCrossSectList().size(), 2000u);
    EXPECT_EQ(Save("second.xml"), first);
}

TEST_F(CrossSectTest, HostilePointListsGiveDefinedAnswers)
{
    // Ten megabytes of numbers in one list, with junk among them.
    std::string numbers;
    numbers.reserve(10u << 20);
    int pairs = 0;
    while (numbers.size() < (10u << 20)) {
        numbers += "1.25 2.5\n";
        ++pairs;
        // After every 100000 pairs come a "nan" and a number of 100 digits, each to be skipped
        // whole. Were either kept, the values after it would pair up wrongly and the vertex count
        // would no longer equal the pairs written.
        if (pairs % 100000 == 0)
            numbers += "nan " + std::string(100, '7') + " ";
    }
    ASSERT_EQ(ReadText(RoadWith("<CrossSects><CrossSect sta=\"5\"><CrossSectSurf name=\"big\"><PntList2D>" + numbers
                                + "</PntList2D></CrossSectSurf>"
                                  "<CrossSectSurf name=\"odd\"><PntList2D>0 100 5</PntList2D></CrossSectSurf>"
                                  "<PntList2D>1 2</PntList2D>"
                                  "</CrossSect>"
                                  "<PntList2D>3 4</PntList2D>"
                                  "<CrossSect sta=\"1e999\"><CrossSectSurf name=\"x\"/></CrossSect>"
                                  "</CrossSects>")),
        1)
        << errorText;
    CCrossSects* sections = Sections();
    ASSERT_NE(sections, nullptr);
    // The two lists outside a surface add no section, and the section with the unusable station is
    // still kept.
    ASSERT_EQ(sections->GetCrossSectList().size(), 2u);
    CCrossSect* section = sections->GetCrossSectList()[0].get();
    // Point lists outside a surface belong to nothing.
    ASSERT_EQ(section->GetSurfaces().size(), 2u);
    EXPECT_EQ(section->FindSurface("big")->GetVertexCount(), pairs);
    // 0 100 5 holds one whole pair.
    EXPECT_EQ(section->FindSurface("odd")->GetVertexCount(), 1);
    // A station that is no finite number stays unset.
    EXPECT_FALSE(sections->GetCrossSectList()[1]->HasSta());
}

TEST_F(CrossSectTest, DrawsEachListAsAPolylineWithItsVertexPictures)
{
    CCrossSect section;
    // The first list has three vertices and an odd 9 that must not be drawn; the second has two.
    CCrossSectSurf* surface = SurfaceOf(section, { { -6, 100, 0, 101, 6, 99.5, 9 }, { 8, 99, 10, 98 } });
    const SceneKey segment = scene_open_segment("");
    surface->Draw(2.0);
    std::vector<SceneKey> polylines;
    int images = 0;
    // "." searches the open segment, so the search has to run before the segment is closed, and
    // has to be ended before that too.
    scene_begin_contents_search(".", "geometry");
    std::string type;
    SceneKey key = kSceneNoKey;
    while (scene_find_contents(&type, &key)) {
        if (type == "polyline")
            polylines.push_back(key);
        else if (type == "image")
            ++images;
    }
    scene_end_contents_search();
    scene_close_segment();
    ASSERT_EQ(polylines.size(), 2u);
    // One picture for each vertex: three in the first list and two in the second.
    EXPECT_EQ(images, 5);
    int count = 0;
    // Room for ten points of three floats, more than the three points expected.
    std::vector<float> points(30);
    scene_show_polyline(polylines[0], &count, points.data());
    ASSERT_EQ(count, 3);
    // Offset becomes x and elevation times the factor of 2 becomes y, so 99.5 is drawn at 199; z
    // stays 0.
    const float expected[] = { -6, 200, 0, 0, 202, 0, 6, 199, 0 };
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(points[i], expected[i]) << i;
    scene_delete_by_key(segment);
    // Nothing here asks for the bounds: drawing has computed them. They are true elevations, 101
    // and not the drawn 202.
    EXPECT_EQ(surface->GetMinOffset(), -6.0);
    EXPECT_EQ(surface->GetMaxElevation(), 101.0);
}

TEST_F(CrossSectTest, DrawsASurfaceInPlanThroughItsVertices)
{
    ASSERT_EQ(ReadText(RoadWith("<CrossSects><CrossSect sta=\"20\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-4 10 0 11 4 12</PntList2D></CrossSectSurf></CrossSect>"
                                "<CrossSect sta=\"300\"><CrossSectSurf name=\"EG\">"
                                "<PntList2D>-4 10 0 11 4 12</PntList2D></CrossSectSurf></CrossSect>"
                                "</CrossSects>")),
        1)
        << errorText;
    CCrossSects* sections = Sections();
    ASSERT_NE(sections, nullptr);
    // The list becomes one polyline of three points.
    const Drawn inPlan = DrawnBy([&] { sections->FindAtStation(20)->GetSurfaces()[0]->DrawPlan(); });
    EXPECT_EQ(inPlan.polylines, std::vector<int> { 3 });
    // Beyond the end nothing is drawn.
    const Drawn beyond = DrawnBy([&] { sections->FindAtStation(300)->GetSurfaces()[0]->DrawPlan(); });
    EXPECT_TRUE(beyond.polylines.empty());
}

// Pictures for a person to look at, written beside the test program: a
// section's existing ground and design lines with their vertex pictures as
// road staking shows them, in the map window at 320 x 240
// (cross_section.png) and at desktop size (cross_section_desktop.png).
TEST_F(CrossSectTest, SectionPicturesAtHandHeldAndDesktopSize)
{
    MapHarness map;
    map.Open(&app);
    CCrossSect section;
    CCrossSectSurf* ground
        = SurfaceOf(section, { { -20, 101.2, -12, 100.6, -6, 100.9, 0, 100.4, 7, 100.1, 13, 100.7, 20, 101.5 } });
    CCrossSectSurf* design
        = SurfaceOf(section, { { -14, 100.55, -6, 100.5, -5, 100.42, 0, 100.55, 5, 100.42, 6, 100.5, 11.5, 100.3 } });
    // Opens the map's work area so that the names below are relative to it and the drawing shows
    // in the view. It stays open until the last of the three closes.
    ASSERT_NE(scene_open_segment_by_key(map.view->GetWorkareaKey()), kSceneNoKey);
    const SceneKey segment = scene_open_segment("section");
    scene_set_color_by_index("lines,edges", 3);
    scene_set_line_weight(2);
    ground->Draw(4.0);
    scene_close_segment();
    scene_open_segment("section/design");
    scene_set_color_by_index("lines,edges", 1);
    scene_set_line_weight(2);
    design->Draw(4.0);
    scene_close_segment();
    scene_close_segment();
    map.view->SetViewDirection(2);
    // The section's extents, as road staking fits its view to them.
    auto fit = [&] {
        // The elevations are multiplied by the same 4 as in the Draw calls, otherwise the box
        // would miss the lines. The ground's extents suffice, as the design lies within them, and
        // they are known only because Draw has run.
        map.view->ZoomToBox(ground->GetMinOffset(), ground->GetMaxOffset(), ground->GetMinElevation() * 4.0,
            ground->GetMaxElevation() * 4.0, kSceneNoKey, 0.1, 1);
        map.view->Update(1);
    };
    fit();
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("cross_section.png").c_str()));
    ::MoveWindow(map.window, 0, 0, 1024, 768, TRUE);
    // The window now has another size and shape, so the view is fitted again before the second
    // picture.
    fit();
    EXPECT_TRUE(UiRenderWindowToPng(map.window, TestOutputPath("cross_section_desktop.png").c_str()));
    // The drawing goes while the map is still open, as it lives in the map's work area.
    scene_delete_by_key(segment);
    map.Close(&app);
}

TEST_F(CrossSectTest, TheCollectionsSegmentIsColouredForSections)
{
    // What a colour index gives, set on a scratch segment.
    auto colourOf = [](SceneKey segment) {
        // Reads the colours in effect on the segment, not an index, so the test needs no colour
        // values of its own.
        SceneNetAttributes net;
        EXPECT_TRUE(scene_show_net_attributes(1, &segment, &net));
        return std::vector<float> { net.lineColor[0], net.lineColor[1], net.lineColor[2], net.markerColor[0],
            net.markerColor[1], net.markerColor[2] };
    };
    auto reference = [&](int lines, int markers) {
        const SceneKey scratch = scene_open_segment("");
        scene_set_color_by_index("lines", lines);
        scene_set_color_by_index("markers", markers);
        scene_close_segment();
        std::vector<float> colour = colourOf(scratch);
        scene_delete_by_key(scratch);
        return colour;
    };
    // If both indexes gave the same colours, the comparisons below could pass without proving
    // anything.
    ASSERT_NE(reference(251, 0), reference(0, 0));
    for (int mono : { 0, 1 }) {
        // Set before reading, because the display is already built once the file has been read and
        // takes its colours from this setting.
        app.SetMonoDisplay(mono);
        ResetDocument();
        ASSERT_EQ(ReadText(RoadWith("<CrossSects name=\"XS\"><CrossSect sta=\"1\"><CrossSectSurf name=\"EG\">"
                                    "<PntList2D>0 1</PntList2D></CrossSectSurf></CrossSect></CrossSects>")),
            1)
            << errorText;
        CCrossSects* sections = Sections();
        ASSERT_NE(sections, nullptr);
        ASSERT_NE(sections->GetSegmentKey(), 0) << mono;
        EXPECT_TRUE(sections->IsDisplayBuilt());
        const int foreground = app.GetForegroundColor();
        // Markers take the foreground colour in both modes. Lines take index 251, but in mono
        // display the foreground too.
        EXPECT_EQ(colourOf(sections->GetSegmentKey()), reference(mono ? foreground : 251, foreground)) << mono;
    }
    app.SetMonoDisplay(0);
}
