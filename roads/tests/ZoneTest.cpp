// A template zone and its modifiers: width, cross slope, vertical value and
// cut/fill slopes at a station (with the ranges' tolerances, equal and
// unset stations, unset values, zero widths), reading and writing the four
// elements, and copying a zone.
#include "roads/tests/RoadTestSupport.h"

#include "roads/CZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using landxml_test::Attributes;
using landxml_test::XmlOf;

namespace kw_zone_test {

// A zone from `start` to `end` with the given widths and vertical values
// (type "slope" unless said otherwise).
CZone* MakeZone(double start, double end, double startWidth, double endWidth, double startValue = 0.0,
    double endValue = 0.0, int type = kZoneVertSlope)
{
    // The zone has no parent and belongs to the caller; the tests put it into a unique_ptr.
    auto* zone = new CZone();
    zone->SetStaStart(start);
    zone->SetStaEnd(end);
    zone->SetStartWidth(startWidth);
    zone->SetEndWidth(endWidth);
    zone->SetStartVertValue(startValue);
    zone->SetEndVertValue(endValue);
    zone->SetStartVertType(type);
    zone->SetEndVertType(type);
    return zone;
}

// Appends a width modifier at the tail of the zone's list, so the order of calls is the order in
// which the zone meets its modifiers. The tests below depend on that, since the last covering one
// wins.
CZoneWidth* AddWidth(CZone& zone, double start, double end, double startWidth, double endWidth)
{
    auto* modifier = new CZoneWidth(&zone);
    modifier->SetStaStart(start);
    modifier->SetStaEnd(end);
    modifier->SetStartWidth(startWidth);
    modifier->SetEndWidth(endWidth);
    zone.GetWidthList().AddTail(modifier);
    return modifier;
}

// Appends a slope modifier. A type of 0 stands for "leave it unset", which differs from setting
// kZoneVertSlope: the tests on missing types need a modifier that truly has none.
CZoneSlope* AddSlope(CZone& zone, double start, double end, double startValue, double endValue,
    int startType = 0, int endType = 0)
{
    auto* modifier = new CZoneSlope(&zone);
    modifier->SetStaStart(start);
    modifier->SetStaEnd(end);
    modifier->SetStartVertValue(startValue);
    modifier->SetEndVertValue(endValue);
    if (startType != 0)
        modifier->SetStartVertType(startType);
    if (endType != 0)
        modifier->SetEndVertType(endType);
    zone.GetSlopeList().AddTail(modifier);
    return modifier;
}

} // namespace kw_zone_test
using namespace kw_zone_test;

TEST(ZoneTest, WidthAtStationInterpolatesWithinTheRangeAndItsTolerance)
{
    // Half way the width is 3 + (5 - 3) * 50 / 100 = 4. Just outside, at 99.99995, the line is
    // extended and not clamped: 3 - 2 * 0.00005 / 100 = 2.999999. At 99.9 the station is past the
    // tolerance and the width is 0.
    std::unique_ptr<CZone> zone(MakeZone(100.0, 200.0, 3.0, 5.0));
    struct Case {
        double station, width;
    } cases[] = {
        { 150.0, 4.0 },
        { 100.0, 3.0 },
        { 200.0, 5.0 },
        // Within 0.0001 of an end the line goes on.
        { 99.99995, 2.999999 },
        { 200.00005, 5.000001 },
        { 99.9, 0.0 },
        { 200.1, 0.0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(zone->WidthAtStation(c.station), c.width, 1e-9) << c.station;
}

TEST(ZoneTest, EqualStationsGiveTheStartValues)
{
    // A range of length zero has no rate of change; interpolating would divide by 0. So 3 and -2
    // come back and the end values 5 and -6 play no part.
    std::unique_ptr<CZone> zone(MakeZone(100.0, 100.0, 3.0, 5.0, -2.0, -6.0));
    EXPECT_DOUBLE_EQ(zone->WidthAtStation(100.0), 3.0);
    EXPECT_DOUBLE_EQ(zone->SlopeAtStation(100.0), -2.0);
    int type = 0;
    EXPECT_DOUBLE_EQ(zone->VerticalValueAtStation(100.0, &type), -2.0);
    EXPECT_EQ(type, kZoneVertSlope);
}

TEST(ZoneTest, WidthModifiersReplaceTheWidthTheLastCoveringOneWinning)
{
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 3.0, 3.0));
    // At 25 this modifier gives 3 + 2 * 5 / 20 = 3.5. From 30 to 40 the next one covers too and,
    // being later in the list, wins with 6.
    AddWidth(*zone, 20.0, 40.0, 3.0, 5.0);
    AddWidth(*zone, 30.0, 60.0, 6.0, 6.0);
    // Equal stations: its start width at that station, no rate.
    AddWidth(*zone, 80.0, 80.0, 7.0, 9.0);
    // Without an end width: its start width throughout.
    auto* open = new CZoneWidth(zone.get());
    open->SetStaStart(90.0);
    open->SetStaEnd(95.0);
    open->SetStartWidth(2.0);
    zone->GetWidthList().AddTail(open);
    // Without stations a modifier covers nothing.
    auto* unplaced = new CZoneWidth(zone.get());
    unplaced->SetStartWidth(50.0);
    zone->GetWidthList().AddTail(unplaced);
    // Both ends of a modifier belong to it: 60 still gives 6. Where no modifier covers, as at 10,
    // 70 and 100, the zone's own 3 returns.
    struct Case {
        double station, width;
    } cases[] = {
        { 10.0, 3.0 },
        { 25.0, 3.5 },
        { 30.0, 6.0 },
        { 40.0, 6.0 },
        { 50.0, 6.0 },
        { 60.0, 6.0 },
        { 70.0, 3.0 },
        { 80.0, 7.0 },
        { 92.0, 2.0 },
        { 100.0, 3.0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(zone->WidthAtStation(c.station), c.width, 1e-12) << c.station;
}

TEST(ZoneTest, ModifiersOutsideTheirZoneChangeNothing)
{
    std::unique_ptr<CZone> zone(MakeZone(0.0, 50.0, 3.0, 3.0, -2.0, -2.0));
    AddWidth(*zone, 60.0, 80.0, 9.0, 9.0);
    AddSlope(*zone, 60.0, 80.0, -8.0, -8.0);
    // Station 70 lies inside both modifiers, but the zone ends at 50. The zone's own range decides
    // first, so the result is 0 and neither 9 nor -8.
    EXPECT_DOUBLE_EQ(zone->WidthAtStation(70.0), 0.0);
    EXPECT_DOUBLE_EQ(zone->SlopeAtStation(70.0), 0.0);
    EXPECT_DOUBLE_EQ(zone->SlopeAtStation(25.0), -2.0);
}

TEST(ZoneTest, VerticalDistanceOverTheWidthIsTheCrossSlope)
{
    // A rise of 0.08 over a width of 4 is 0.08 / 4 * 100 = 2 percent.
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 4.0, 4.0, 0.08, 0.08, kZoneVertDistance));
    for (double station : { 0.0, 37.5, 100.0 })
        EXPECT_NEAR(zone->SlopeAtStation(station), 2.0, 1e-12) << station;
    // Mixed types: 2 % at the start, a rise of 0.24 on 4 (6 %) at the end.
    std::unique_ptr<CZone> mixed(MakeZone(0.0, 100.0, 4.0, 4.0, 2.0, 0.24));
    // Each end is turned into a percentage by its own type before interpolating: 2 and 0.24 / 4 *
    // 100 = 6, hence 4 in the middle. Interpolating the raw 2 and 0.24 would mix units.
    mixed->SetEndVertType(kZoneVertDistance);
    EXPECT_NEAR(mixed->SlopeAtStation(50.0), 4.0, 1e-12);
}

TEST(ZoneTest, TheFirstCoveringSlopeModifierGivesBothTheCrossSlopeAndTheVerticalValue)
{
    // The opposite rule to the width modifiers: here the first covering one wins. At 20 both
    // cover; the first gives -3 - 2 * 10 / 20 = -4 and the second's -8 is ignored. At 35 the
    // second is alone, at 60 the zone's own -2 holds.
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 4.0, 4.0, -2.0, -2.0));
    AddSlope(*zone, 10.0, 30.0, -3.0, -5.0, kZoneVertSlope, kZoneVertSlope);
    AddSlope(*zone, 20.0, 40.0, -8.0, -8.0, kZoneVertSlope, kZoneVertSlope);
    int type = 0;
    EXPECT_NEAR(zone->SlopeAtStation(20.0), -4.0, 1e-12);
    EXPECT_NEAR(zone->VerticalValueAtStation(20.0, &type), -4.0, 1e-12);
    EXPECT_NEAR(zone->SlopeAtStation(35.0), -8.0, 1e-12);
    EXPECT_NEAR(zone->VerticalValueAtStation(35.0, &type), -8.0, 1e-12);
    EXPECT_NEAR(zone->SlopeAtStation(60.0), -2.0, 1e-12);
}

TEST(ZoneTest, VerticalValuesOfAModifierAreConvertedToTheZonesType)
{
    // A slope zone, a vertical-distance modifier: 0.1 on width 4 is 2.5 %.
    std::unique_ptr<CZone> slopeZone(MakeZone(0.0, 100.0, 4.0, 4.0, -2.0, -2.0));
    AddSlope(*slopeZone, 0.0, 100.0, 0.1, 0.1, kZoneVertDistance, kZoneVertDistance);
    int type = 0;
    EXPECT_NEAR(slopeZone->VerticalValueAtStation(50.0, &type), 2.5, 1e-12);
    // The type handed back is the zone's and not the modifier's, so a caller reads the value in
    // one unit along the whole zone.
    EXPECT_EQ(type, kZoneVertSlope);
    EXPECT_NEAR(slopeZone->SlopeAtStation(50.0), 2.5, 1e-12);
    // A vertical-distance zone, a slope modifier: 2 % of 4 is 0.08.
    std::unique_ptr<CZone> distanceZone(MakeZone(0.0, 100.0, 4.0, 4.0, 0.1, 0.1, kZoneVertDistance));
    AddSlope(*distanceZone, 0.0, 100.0, 2.0, 2.0, kZoneVertSlope, kZoneVertSlope);
    EXPECT_NEAR(distanceZone->VerticalValueAtStation(50.0, &type), 0.08, 1e-12);
    EXPECT_EQ(type, kZoneVertDistance);
    // Outside the range: 0 and the type untouched.
    type = 77;
    EXPECT_EQ(distanceZone->VerticalValueAtStation(150.0, &type), 0.0);
    EXPECT_EQ(type, 77);
}

TEST(ZoneTest, ASlopeModifierWithoutTypesReadsAsSlopesAndIsWrittenSo)
{
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 4.0, 4.0));
    CZoneSlope* modifier = AddSlope(*zone, 0.0, 100.0, -1.0, -3.0);
    // The order of these three checks matters. The modifier starts without types and writes none;
    // asking the zone for a slope fills them in on the modifier, and the same modifier then writes
    // both as "slope".
    EXPECT_EQ(XmlOf(*modifier).find("VertType"), std::string::npos);
    EXPECT_NEAR(zone->SlopeAtStation(50.0), -2.0, 1e-12);
    EXPECT_EQ(XmlOf(*modifier),
        "<ZoneSlope staStart=\"0.00000000 \" staEnd=\"100.00000000 \" startVertValue=\"-1.00000000 \" "
        "endVertValue=\"-3.00000000 \" startVertType=\"slope\" endVertType=\"slope\"></ZoneSlope>");
    // Only an end type: the start takes it.
    CZoneSlope* endOnly = AddSlope(*zone, 0.0, 100.0, 0.2, 0.2, 0, kZoneVertDistance);
    // The first covering modifier wins, so the old one has to go before endOnly can be seen.
    // RemoveHead unlinks without deleting, which leaves the delete to the test.
    zone->GetSlopeList().RemoveHead();
    delete modifier;
    // As a vertical distance, 0.2 over a width of 4 is 5 percent. Were the start taken as a slope,
    // the result would lie between 0.2 and 5.
    EXPECT_NEAR(zone->SlopeAtStation(50.0), 5.0, 1e-12);
    EXPECT_EQ(endOnly->GetStartVertType(), kZoneVertDistance);
}

TEST(ZoneTest, UnsetAndZeroValuesNeverReachTheArithmetic)
{
    // Only a start width and start value: constant.
    CZone partial;
    partial.SetStaStart(0.0);
    partial.SetStaEnd(100.0);
    partial.SetStartWidth(3.0);
    partial.SetStartVertValue(-2.0);
    partial.SetStartVertType(kZoneVertSlope);
    EXPECT_DOUBLE_EQ(partial.WidthAtStation(50.0), 3.0);
    EXPECT_NEAR(partial.SlopeAtStation(50.0), -2.0, 1e-12);
    int type = 0;
    EXPECT_DOUBLE_EQ(partial.VerticalValueAtStation(50.0, &type), -2.0);
    // No stations: the zone holds everywhere, at its start values.
    CZone open;
    // The end width of 6 is never approached: without stations there is no length to interpolate
    // over, so the start width holds even at -5000.
    open.SetStartWidth(2.0);
    open.SetEndWidth(6.0);
    EXPECT_DOUBLE_EQ(open.WidthAtStation(-5000.0), 2.0);
    EXPECT_DOUBLE_EQ(open.SlopeAtStation(12.0), 0.0);
    // Nothing set at all.
    CZone empty;
    EXPECT_DOUBLE_EQ(empty.WidthAtStation(10.0), 0.0);
    EXPECT_DOUBLE_EQ(empty.SlopeAtStation(10.0), 0.0);
    EXPECT_DOUBLE_EQ(empty.VerticalValueAtStation(10.0, &type), 0.0);
    EXPECT_DOUBLE_EQ(empty.StartSlopeValue(), 0.0);
    // A slope modifier without values covers nothing.
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 4.0, 4.0, -2.0, -2.0));
    // It covers station 50 and stands first in the list, but without a start value it is passed
    // over, and the zone's own -2 remains.
    auto* valueless = new CZoneSlope(zone.get());
    valueless->SetStaStart(0.0);
    valueless->SetStaEnd(100.0);
    zone->GetSlopeList().AddTail(valueless);
    EXPECT_NEAR(zone->SlopeAtStation(50.0), -2.0, 1e-12);
    // Zero and negative widths: a vertical distance over them is no slope.
    std::unique_ptr<CZone> flat(MakeZone(0.0, 100.0, 0.0, 0.0, 0.1, 0.1, kZoneVertDistance));
    AddSlope(*flat, 40.0, 60.0, 0.1, 0.1, kZoneVertDistance, kZoneVertDistance);
    std::unique_ptr<CZone> negative(MakeZone(0.0, 100.0, -3.0, -3.0, 0.1, 0.1, kZoneVertDistance));
    // Station 20 uses the zone's own values and 50, in the flat zone, those of its modifier, so
    // both paths meet a width of 0. The vertical value need only be finite, as a distance needs no
    // division.
    for (CZone* z : { flat.get(), negative.get() })
        for (double station : { 20.0, 50.0 }) {
            EXPECT_EQ(z->SlopeAtStation(station), 0.0) << station;
            EXPECT_TRUE(std::isfinite(z->VerticalValueAtStation(station, &type)));
        }
    // Here the zone's type is slope, so the modifier's distance would have to be divided by the
    // width of 0; the answer is 0.
    std::unique_ptr<CZone> flatSlope(MakeZone(0.0, 100.0, 0.0, 0.0, -2.0, -2.0));
    AddSlope(*flatSlope, 0.0, 100.0, 0.1, 0.1, kZoneVertDistance, kZoneVertDistance);
    EXPECT_EQ(flatSlope->VerticalValueAtStation(50.0, &type), 0.0);
}

TEST(ZoneTest, CutFillComesFromTheFirstCoveringModifier)
{
    std::unique_ptr<CZone> zone(MakeZone(0.0, 100.0, 4.0, 4.0));
    double cut = -1.0, fill = -1.0;
    // Without modifiers the answer is false and there is nothing to read from cut and fill. The
    // calls that return true below must replace the -1 in both.
    EXPECT_FALSE(zone->CutFillAtStation(50.0, &cut, &fill));
    auto add = [&](double start, double end, double cutSlope, double fillSlope) {
        auto* modifier = new CZoneCutFill(zone.get());
        modifier->SetStaStart(start);
        modifier->SetStaEnd(end);
        // kZoneNoValue leaves the cut slope unset, which is what the third modifier is there to
        // test.
        if (IsZoneValueSet(cutSlope))
            modifier->SetCutSlope(cutSlope);
        modifier->SetFillSlope(fillSlope);
        zone->GetCutFillList().AddTail(modifier);
    };
    // Between 40 and 60 the first two overlap; at 50 the first one's 50 and 33.3 are taken, at 70
    // only the second covers.
    add(0.0, 60.0, 50.0, 33.3);
    add(40.0, 100.0, 25.0, 20.0);
    // A tiny range just past 100. The fill of 10 found at 100.00005 shows that the second
    // modifier, ending at 100, isn't stretched by the tolerance the zone itself has.
    add(100.0, 100.00005, kZoneNoValue, 10.0);
    ASSERT_TRUE(zone->CutFillAtStation(50.0, &cut, &fill));
    EXPECT_EQ(cut, 50.0);
    EXPECT_EQ(fill, 33.3);
    ASSERT_TRUE(zone->CutFillAtStation(70.0, &cut, &fill));
    EXPECT_EQ(cut, 25.0);
    // Within the zone's tolerance, a modifier without a cut slope gives 0.
    ASSERT_TRUE(zone->CutFillAtStation(100.00005, &cut, &fill));
    EXPECT_EQ(cut, 0.0);
    EXPECT_EQ(fill, 10.0);
    EXPECT_FALSE(zone->CutFillAtStation(100.1, &cut, &fill));
}

TEST(ZoneTest, AttributesAreReadExactlyAndWrittenInTheirOrder)
{
    CZone zone;
    // "abc" and "nan" are no usable numbers, so endWidth and endVertValue stay unset and are
    // absent from the text written below.
    zone.ReadAttributes(Attributes { "name", "Lane", "desc", "a & b", "state", "proposed", "priority", "2",
        "category", "road_surface", "staStart", "0", "staEnd", "100.5", "startWidth", "3.5", "endWidth",
        "abc", "startVertValue", "-2", "startVertType", "slope", "endVertType", "Slope", "endVertValue",
        "nan" });
    EXPECT_EQ(zone.GetPriority(), 2);
    EXPECT_EQ(zone.GetCategory(), 1);
    EXPECT_FALSE(zone.HasEndWidth());
    EXPECT_FALSE(zone.HasEndVertValue());
    // Enumeration texts are exact: "Slope" is not "slope".
    EXPECT_FALSE(zone.HasEndVertType());
    auto* width = new CZoneWidth(&zone);
    width->ReadAttributes(Attributes { "staStart", "10", "staEnd", "20", "startWidth", "4" });
    zone.GetWidthList().AddTail(width);
    auto* cutFill = new CZoneCutFill(&zone);
    cutFill->ReadAttributes(
        Attributes { "staStart", "0", "staEnd", "100", "cutSlope", "50", "fillSlope", "25" });
    zone.GetCutFillList().AddTail(cutFill);
    // The written order is fixed and differs from the order read: category comes before priority
    // here. The priority is written without decimals but with the trailing blank. Modifiers follow
    // as child elements.
    EXPECT_EQ(XmlOf(zone),
        "<Zone name=\"Lane\" desc=\"a &amp; b\" state=\"proposed\" category=\"road_surface\" priority=\"2 \" "
        "staStart=\"0.00000000 \" staEnd=\"100.50000000 \" startWidth=\"3.50000000 \" "
        "startVertValue=\"-2.00000000 \" startVertType=\"slope\">"
        "<ZoneWidth staStart=\"10.00000000 \" staEnd=\"20.00000000 \" startWidth=\"4.00000000 \"></ZoneWidth>"
        "<ZoneCutFill staStart=\"0.00000000 \" staEnd=\"100.00000000 \" cutSlope=\"50.00000000 \" "
        "fillSlope=\"25.00000000 \"></ZoneCutFill></Zone>");
}

TEST(ZoneTest, APriorityOfZeroOrBelowIsKeptButUnsetAndNotWritten)
{
    // The value column is what GetPriority returns, the last one whether it counts as set. "-3" is
    // kept as -3 without being set; "x" isn't a number and leaves 0.
    struct Case {
        const char* text;
        int value;
        bool set;
    } cases[] = { { "0", 0, false }, { "-3", -3, false }, { "4", 4, true }, { "x", 0, false } };
    for (const Case& c : cases) {
        CZone zone;
        zone.ReadAttributes(Attributes { "priority", c.text, "category", "Road_Surface" });
        EXPECT_EQ(zone.GetPriority(), c.value) << c.text;
        EXPECT_EQ(zone.HasPriority(), c.set) << c.text;
        EXPECT_EQ(XmlOf(zone).find("priority") != std::string::npos, c.set) << c.text;
        // "Road_Surface" differs from "road_surface" in case alone, and that is enough for it not
        // to be recognised.
        EXPECT_FALSE(zone.HasCategory()) << c.text;
    }
}

TEST(ZoneTest, CopyTakesWhatIsSetAndReplacesOnlyModifierListsTheSourceHas)
{
    std::unique_ptr<CZone> source(MakeZone(0.0, 100.0, 3.0, 3.0, -2.0, -2.0));
    source->SetName("Shoulder");
    source->SetPriority(2);
    // Unset in the source, so the target's end width of 9 must survive the copy.
    source->ClearEndWidth();
    AddWidth(*source, 10.0, 20.0, 4.0, 4.0);
    AddWidth(*source, 30.0, 40.0, 5.0, 5.0);

    CZone target;
    target.SetEndWidth(9.0);
    target.SetDesc("kept");
    AddWidth(target, 0.0, 1.0, 1.0, 1.0);
    AddSlope(target, 0.0, 1.0, 1.0, 1.0);
    target.CopyFrom(*source);
    EXPECT_EQ(target.GetName(), "Shoulder");
    EXPECT_EQ(target.GetDesc(), "kept");
    EXPECT_EQ(target.GetPriority(), 2);
    EXPECT_EQ(target.GetEndWidth(), 9.0);
    // The target's own modifier is gone, replaced by the source's two in their order. They are new
    // objects whose parent is the target; sharing them would tie two zones to the same modifier.
    ASSERT_EQ(target.GetWidthList().GetCount(), 2);
    EXPECT_EQ(target.GetWidthList().GetHead()->GetStaStart(), 10.0);
    EXPECT_EQ(target.GetWidthList().GetHead()->GetParent(), &target);
    EXPECT_NE(target.GetWidthList().GetHead(), source->GetWidthList().GetHead());
    // The source has no slope modifiers: the target keeps its own.
    EXPECT_EQ(target.GetSlopeList().GetCount(), 1);
}
