// The LandXML point: attribute rules, point references, reading and
// writing.
#include "LandXmlTestSupport.h"

#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlPoint.h"
#include "model/LandXmlEnums.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace landxml_test;

namespace kw_c_land_xml_point_test {

// Points 7 and 8 in a project collection; 7 refers to 8 and has no easting.
class LandXmlPointRefs : public LandXmlTest {
protected:
    void SetUp() override
    {
        LandXmlTest::SetUp();
        project = std::make_unique<CCgPoints>(&theLandXmlDocument);
        auto* seven = new CCgPoint(project.get());
        seven->SetName("7");
        seven->SetNorthing(700.0);
        seven->SetElevation(7.0);
        // The northing of 700 and the elevation of 7 set just above are both dropped here, which
        // is why the northing is given again afterwards.
        seven->SetPntRef("8"); // clears the own coordinates
        // SetY stores the northing without dropping the reference, unlike SetNorthing. Point 7
        // thus holds a reference and a northing of its own at once, the state the one-level test
        // needs.
        seven->SetY(700.5);
        project->GetPointMap().SetAt("7", seven);
        auto* eight = new CCgPoint(project.get());
        eight->SetName("8");
        eight->SetEasting(800.0);
        eight->SetNorthing(801.0);
        eight->SetElevation(8.0);
        project->GetPointMap().SetAt("8", eight);
        // References are resolved by name through the document, so the collection has to be
        // registered before a test asks a referring point for its coordinates.
        theLandXmlDocument.SetProjectPoints(project.get());
    }
    void TearDown() override
    {
        // The document must let go of the collection before it is destroyed, or it would keep a
        // dangling pointer. The collection in turn goes before the base class tears down, because
        // the document is its parent.
        theLandXmlDocument.SetProjectPoints(nullptr);
        project.reset();
        LandXmlTest::TearDown();
    }
    std::unique_ptr<CCgPoints> project;
};

} // namespace kw_c_land_xml_point_test
using namespace kw_c_land_xml_point_test;

TEST(CLandXmlPoint, NewPointHasNothing)
{
    CLandXmlPoint point;
    EXPECT_FALSE(point.HasName() || point.HasDesc() || point.HasCode() || point.HasState()
        || point.HasPntRef() || point.HasPointGeometry() || point.HasDTMAttribute() || point.HasTimeStamp()
        || point.HasRole());
    EXPECT_EQ(point.GetEasting(), -99999999.0);
    EXPECT_EQ(point.GetFlags(), 0x805u);
    // XmlOf gives the text that follows the element's name. With no attribute and no coordinate
    // set, only the closing bracket of the start tag is left.
    EXPECT_EQ(XmlOf(point), ">");
}

// Whether a coordinate is set is the program's one no-value test: a value a
// hair above the mark, or from 99999999 up, is as unset as the mark.
TEST(CLandXmlPoint, ACoordinateIsSetByTheOneNoValueTest)
{
    // The values stand on either side of both limits: 0.05 and 0.2 above the mark, then 99999998.5
    // and 99999999. Zero and a small negative number are there because both are ordinary
    // coordinates.
    const double values[]
        = { cogo_no_value, cogo_no_value + 0.05, cogo_no_value + 0.2, -5.0, 0.0, 99999998.5, 99999999.0, 1e12 };
    for (double value : values) {
        SCOPED_TRACE(value);
        CLandXmlPoint point;
        point.SetRawNorthing(value);
        point.SetRawEasting(value);
        point.SetRawElevation(value);
        // The expected answer comes from the shared test function itself, so the limits are not
        // repeated here and the point cannot drift away from the rest of the program unnoticed.
        const bool set = cogo_is_valid(value) != 0;
        EXPECT_EQ(point.HasNorthing(), set);
        EXPECT_EQ(point.HasEasting(), set);
        EXPECT_EQ(point.HasElevation(), set);
    }
}

TEST(CLandXmlPoint, SetterRules)
{
    CLandXmlPoint point;
    point.SetName("12");
    // A name is different from the other texts: an empty one still counts as set and is written as
    // name="", whereas an empty desc or code counts as none.
    point.SetName("");
    EXPECT_TRUE(point.HasName());
    EXPECT_EQ(point.GetName(), "");
    EXPECT_EQ(XmlOf(point), " name=\"\">");

    CLandXmlPoint fresh;
    fresh.SetDesc("");
    fresh.SetCode("");
    EXPECT_FALSE(fresh.HasDesc());
    EXPECT_FALSE(fresh.HasCode());
    fresh.SetTimeStamp("");
    EXPECT_FALSE(fresh.HasTimeStamp());
    fresh.SetTimeStamp("2010-05-06T14:03:09");
    // An empty time stamp is ignored. It neither sets the attribute on a fresh point nor clears
    // one given earlier.
    fresh.SetTimeStamp("");
    EXPECT_EQ(fresh.GetTimeStamp(), "2010-05-06T14:03:09");
    fresh.SetState(99); // no range check
    EXPECT_TRUE(fresh.HasState());
    EXPECT_EQ(fresh.GetState(), 99);
    // Clearing drops only the fact that a state is set; the old number can still be read. Code
    // that uses GetState has to ask HasState first.
    fresh.ClearState();
    EXPECT_FALSE(fresh.HasState());
    EXPECT_EQ(fresh.GetState(), 99);
}

TEST(CLandXmlPoint, PntRefAndOwnCoordinatesExcludeEachOther)
{
    CLandXmlPoint point;
    point.SetEasting(1.0);
    point.SetNorthing(2.0);
    point.SetElevation(3.0);
    // Even an empty reference counts as one and clears all three coordinates.
    point.SetPntRef("");
    EXPECT_TRUE(point.HasPntRef());
    EXPECT_FALSE(point.HasEasting() || point.HasNorthing() || point.HasElevation());

    point.SetNorthing(-99999999.0); // the mark clears only, the reference stays
    EXPECT_TRUE(point.HasPntRef());
    // Zero is a real coordinate, so it drops the reference, while the mark above did not.
    point.SetNorthing(0.0);
    EXPECT_FALSE(point.HasPntRef());
    EXPECT_TRUE(point.HasNorthing());
}

TEST_F(LandXmlPointRefs, ReferenceResolvesOneLevel)
{
    CLandXmlPoint toEight;
    toEight.SetPntRef("8");
    EXPECT_EQ(toEight.GetEasting(), 800.0);
    EXPECT_EQ(toEight.GetNorthing(), 801.0);
    EXPECT_EQ(toEight.GetElevation(), 8.0);
    // The comparison is of addresses: the reference leads to the very point in the collection, not
    // to a copy of it.
    EXPECT_EQ(toEight.GetReferencedPoint(), theLandXmlDocument.FindPoint("8"));

    CLandXmlPoint toSeven;
    toSeven.SetPntRef("7");
    EXPECT_EQ(toSeven.GetEasting(), -99999999.0); // 7 has no own easting; 8 is not followed
    EXPECT_EQ(toSeven.GetNorthing(), 700.5);

    CLandXmlPoint dangling;
    // "70" begins like the existing "7" but names no point. A reference that leads nowhere gives
    // the mark for each coordinate and null for the point, without failing.
    dangling.SetPntRef("70");
    EXPECT_EQ(dangling.GetEasting(), -99999999.0);
    EXPECT_EQ(dangling.GetNorthing(), -99999999.0);
    EXPECT_EQ(dangling.GetElevation(), -99999999.0);
    EXPECT_EQ(dangling.GetReferencedPoint(), nullptr);

    cogo_point_rec record;
    cogo_point_init(&record);
    // A text is planted in the record to show that GetCogoXyz fills in the three coordinates and
    // leaves the id alone.
    std::strcpy(record.id, "keep");
    toEight.GetCogoXyz(&record);
    EXPECT_EQ(record.east, 800.0);
    EXPECT_EQ(record.north, 801.0);
    EXPECT_EQ(record.elevation, 8.0);
    EXPECT_STREQ(record.id, "keep");
}

TEST(CLandXmlPoint, ReadContent)
{
    struct Case {
        const char* text;
        double northing, easting, elevation;
    };
    const double none = -99999999.0;
    const Case cases[] = {
        { "5000 1000", 5000, 1000, 9 },
        { "5000 1000 12.5", 5000, 1000, 12.5 },
        { "  5000\n\t1000   12.5  ", 5000, 1000, 12.5 },
        { "5000 1000 -99999", 5000, 1000, 9 }, // at the threshold: no elevation
        { "5000 1000 -99998.5", 5000, 1000, -99998.5 },
        { "5000", none, none, 9 },
        { "north east", none, none, 9 },
        { "", none, none, 9 },
        { "1 2 x", 1, 2, 9 },
        // Half a position is none: it would be written back as one number.
        { "-1e308 5", -1e308, none, 9 },
        { "5 -99999999", none, none, 9 },
        { "-99999998 5", -99999998, 5, 9 },
    };
    for (const Case& c : cases) {
        CLandXmlPoint point;
        // The 9 is planted so that the rows can tell "no elevation in the text" from "elevation
        // cleared". Where the text gives no usable third number, the 9 has to survive.
        point.SetRawElevation(9);
        point.ReadContent(c.text);
        // Raw values are compared because a stored number may differ from a set coordinate. In the
        // -1e308 row the northing stays as read while the easting becomes the mark, so the pair is
        // not taken as a position.
        EXPECT_EQ(point.GetRawNorthing(), c.northing) << c.text;
        EXPECT_EQ(point.GetRawEasting(), c.easting) << c.text;
        EXPECT_EQ(point.GetRawElevation(), c.elevation) << c.text;
    }
    CLandXmlPoint referring;
    referring.SetPntRef("8");
    // Coordinates in the content drop an existing reference, the same rule the plain setters
    // follow.
    referring.ReadContent("1 2");
    EXPECT_FALSE(referring.HasPntRef());
}

TEST(CLandXmlPoint, ReadContentReadsNumbersAsSscanfDoes)
{
    // sscanf "%lf %lf %lf" is the reference for what a number is, except
    // that a value that is not a finite number ("inf", "nan", beyond the
    // range of a double) is no coordinate: the text ends there.
    const char* texts[] = { "+5000.5 -1000.25 7", "0x10 2 3", "1e400 2 3", "1e-400 2 3",
        "5000.123456789012345 1 2", ".5 5. 5e1", "inf 1 nan", "1,2 3", "1 2 3 4", "\v1\f2\r3", "1-2-3",
        "  -0 +0  0", "1 2 nan", "1 2 -1e999", "7 1e999 3" };
    for (const char* text : texts) {
        double expected[3];
        int count = std::sscanf(text, "%lf %lf %lf", &expected[0], &expected[1], &expected[2]);
        // Cuts the count to the finite numbers at the front. "7 1e999 3" converts three values,
        // but the second overflows to infinity, so the count becomes 1 and the text gives no
        // position. "1 2 nan" keeps a count of 2 and loses only the elevation.
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(expected[i])) {
                count = i;
                break;
            }
        }
        CLandXmlPoint point;
        point.ReadContent(text);
        // One number alone is no position, so the northing must be unset too, even though sscanf
        // did read it.
        if (count < 2) {
            EXPECT_FALSE(point.HasNorthing()) << text;
            continue;
        }
        double northing = point.GetRawNorthing(), easting = point.GetRawEasting();
        EXPECT_TRUE(northing == expected[0] || (northing != northing && expected[0] != expected[0])) << text;
        EXPECT_TRUE(easting == expected[1] || (easting != easting && expected[1] != expected[1])) << text;
        // -0 and +0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(easting), std::signbit(expected[1])) << text;
        // An elevation at or below -99999 is not taken from the text, so only a greater one can be
        // compared with what sscanf read.
        if (count == 3 && expected[2] > -99999.0) {
            double elevation = point.GetRawElevation();
            EXPECT_TRUE(elevation == expected[2] || (elevation != elevation && expected[2] != expected[2]))
                << text;
        } else if (count == 2) {
            EXPECT_FALSE(point.HasElevation()) << text;
        }
    }
}

TEST(CLandXmlPoint, ReadContentRoundsDecimalsAsStrtodDoes)
{
    // strtod is the reference for the value of a decimal text: random
    // decimals of 1 to 25 digits with the point anywhere, and texts at the
    // edges of the quick exact reading (2^53, 19 digits, 22 decimals).
    std::vector<std::string> texts = { "9007199254740992", "9007199254740993", "0.9007199254740993",
        "1.0000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
        "123456789012345678", "1234567890123456789", "12345678901234567890", "-0.0", "5.", ".5",
        "00000000000000000001.5", "4503599627370496.5", "0.1", "-1234.5678" };
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    std::mt19937_64 random(20240612);
    for (int i = 0; i < 50000; ++i) {
        int digits = 1 + static_cast<int>(random() % 25);
        // The position runs from 0 to the number of digits, both included. With 3 digits, 0 gives
        // ".407", 1 gives "4.07", and 3 is not reached by the loop below, so the text stays the
        // whole number "407".
        int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
        std::string text = random() % 2 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    int mismatches = 0;
    for (const std::string& text : texts) {
        // Equality has to be exact. 9007199254740993 is 2^53 + 1 and has no double of its own: it
        // lies midway between ...992 and ...994 and goes to the even one, ...992. A reading that
        // rounds twice could land elsewhere.
        double expected = std::strtod(text.c_str(), nullptr);
        CLandXmlPoint point;
        // The second number is needed because a single number is no position, and the northing
        // under test would then be discarded.
        point.ReadContent((text + " 1").c_str());
        double northing = point.GetRawNorthing();
        bool same = northing == expected && std::signbit(northing) == std::signbit(expected);
        // All mismatches are counted but only the first five are printed, so that a broken reading
        // does not fill the log with thousands of lines.
        if (!same && ++mismatches <= 5)
            ADD_FAILURE() << text << " read as " << northing << ", strtod gives " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CLandXmlPoint, ReadAttributes)
{
    CLandXmlPoint point;
    // Attribute names are matched in any case, but the values of the enumerated attributes must
    // match their table exactly. "Staked out" with a capital is therefore dropped, while "NAME"
    // and "dtmattribute" are accepted.
    point.ReadAttributes(
        Attributes { "NAME", "12", "Desc", "corner", "code", "EP", "state", "existing", "role", "Staked out",
            "pointGeometry", "curve", "dtmattribute", "spot", "timeStamp", "2011-01-02T03:04:05" });
    EXPECT_EQ(point.GetName(), "12");
    EXPECT_EQ(point.GetDesc(), "corner");
    EXPECT_EQ(point.GetCode(), "EP");
    EXPECT_FALSE(point.HasState()); // a point read from a file has no state
    EXPECT_FALSE(point.HasRole()); // "Staked out" is not the table's "staked out"
    EXPECT_EQ(point.GetPointGeometry(), 2);
    EXPECT_EQ(point.GetDTMAttribute(), 3);
    EXPECT_EQ(point.GetTimeStamp(), "2011-01-02T03:04:05");

    CLandXmlPoint withRef;
    withRef.SetEasting(1);
    // Reading a reference has the same effect as setting one: the easting given before is cleared.
    withRef.ReadAttributes(Attributes { "pntRef", "7", "role", "to stake out" });
    EXPECT_EQ(withRef.GetPntRef(), "7");
    EXPECT_FALSE(withRef.HasEasting());
    EXPECT_EQ(withRef.GetRole(), 2);
}

TEST(CLandXmlPoint, WriteXmlInAttributeOrderWithCoordinates)
{
    CLandXmlPoint point;
    // The setters are called roughly in reverse of the expected output, to show that the order of
    // attributes is fixed by the writing and not by the calls.
    point.SetRole(7);
    point.SetTimeStamp("t");
    point.SetDTMAttribute(12);
    point.SetPointGeometry(1);
    point.SetState(3);
    point.SetCode("C&D");
    point.SetDesc("a \"b\"");
    point.SetName("N<1>");
    point.SetNorthing(5000.0);
    point.SetEasting(1000.125);
    EXPECT_EQ(XmlOf(point),
        " name=\"N&lt;1&gt;\" desc=\"a &quot;b&quot;\" code=\"C&amp;D\" state=\"existing\" "
        "pointGeometry=\"point\""
        " DTMAttribute=\"ground\" timeStamp=\"t\" role=\"control point\">5000.00000000 1000.12500000 ");
    // The reference takes its place between state and pointGeometry. The coordinates it cleared
    // are gone from the content, so the output ends with the start tag.
    point.SetPntRef("9");
    EXPECT_EQ(XmlOf(point),
        " name=\"N&lt;1&gt;\" desc=\"a &quot;b&quot;\" code=\"C&amp;D\" state=\"existing\" pntRef=\"9\""
        " pointGeometry=\"point\" DTMAttribute=\"ground\" timeStamp=\"t\" role=\"control point\">");
}

TEST(CLandXmlPoint, Description)
{
    CLandXmlPoint point;
    CString text("old");
    point.GetDescription(text);
    // Unlike the element base, which adds to the text, a point replaces it: "old" is gone. The two
    // spaces between name and description are there even when both are empty.
    EXPECT_EQ(text, "  ");
    point.SetName("12");
    point.SetDesc("CORNER");
    point.GetDescription(text);
    EXPECT_EQ(text, "12  CORNER");
}

TEST(CLandXmlPoint, CopyTakesWhatTheSourceHas)
{
    CLandXmlPoint source;
    source.SetName("5");
    source.SetCode("EP");
    source.SetRole(1);
    source.SetNorthing(10);
    source.SetEasting(20);
    // The type id and flags get values other than the defaults, so the checks below can show that
    // a copy starts with its own defaults and does not take them over.
    source.SetTypeId(13);
    source.SetFlags(4);

    CLandXmlPoint copy(source);
    EXPECT_EQ(copy.GetName(), "5");
    EXPECT_EQ(copy.GetCode(), "EP");
    EXPECT_EQ(copy.GetRole(), 1);
    EXPECT_EQ(copy.GetRawNorthing(), 10);
    EXPECT_EQ(copy.GetRawEasting(), 20);
    EXPECT_FALSE(copy.HasDesc());
    EXPECT_FALSE(copy.HasElevation());
    EXPECT_EQ(copy.GetTypeId(), 67);
    EXPECT_EQ(copy.GetFlags(), 0x805u);

    // A source with both a reference and (derived-class) coordinates gives a
    // copy that only refers.
    CLandXmlPoint both;
    both.SetPntRef("7");
    // The raw setter does not drop the reference, which makes it possible to build a point with
    // both. The plain setters would not allow it.
    both.SetRawEasting(1);
    CLandXmlPoint refCopy(both);
    EXPECT_TRUE(refCopy.HasPntRef());
    EXPECT_FALSE(refCopy.HasEasting());

    // Assignment resets the attributes but keeps coordinates the source lacks.
    CLandXmlPoint target;
    target.SetDesc("old");
    target.SetElevation(99);
    // Attributes and coordinates behave differently here. The old desc goes although the source
    // has none, but the elevation of 99 stays because the source has none to put in its place.
    target = source;
    EXPECT_FALSE(target.HasDesc());
    EXPECT_EQ(target.GetDesc(), "");
    EXPECT_EQ(target.GetRawElevation(), 99);
    EXPECT_EQ(target.GetName(), "5");
}

TEST(CLandXmlPoint, TextsOfEveryLengthSurviveSettingCopyingAndReading)
{
    // Texts up to 22 bytes are held inside the point and longer ones apart:
    // either side of that edge, empty, and a text in Windows-1252 from UTF-8.
    const std::string lengths[] = { "", "E", std::string(22, 'd'), std::string(23, 'd'), std::string(300, 'x'),
        "edge of pavement" };
    for (const std::string& text : lengths) {
        CCgPoint point;
        point.SetName(text.c_str());
        point.SetDesc(text.c_str());
        point.SetCode(text.c_str());
        point.SetNote(text.c_str());
        point.SetTimeStamp(text.c_str());
        EXPECT_EQ(point.HasDesc(), !text.empty()) << text.size();
        EXPECT_EQ(std::string(point.GetDesc()), text);
        CCgPoint copy;
        copy.CopyFrom(point);
        // The argument may point into the very storage the setter is about to overwrite, so the
        // setter must not release or change the old text before it has taken the new one.
        copy.SetDesc(copy.GetDesc()); // a text set from itself
        EXPECT_EQ(std::string(copy.GetName()), text);
        EXPECT_EQ(std::string(copy.GetDesc()), text);
        EXPECT_EQ(std::string(copy.GetCode()), text);
        EXPECT_EQ(std::string(copy.GetNote()), text);
        // Assignment drops what the target held, whatever its length.
        CLandXmlPoint assigned;
        // The target first holds 40 bytes, past the 22-byte edge, so each assignment has to
        // replace a text held apart, with a short, long or empty one.
        assigned.SetDesc(std::string(40, 'o').c_str());
        assigned = point;
        EXPECT_EQ(std::string(assigned.GetDesc()), text);
        EXPECT_EQ(std::string(assigned.GetTimeStamp()), text);
        cogo_point_rec record {};
        point.ToCogoPoint(&record);
        // The record's note is an array of fixed size. A longer text is cut so that one byte is
        // left for the terminator, which is why the 300-byte text is compared only in part.
        EXPECT_EQ(std::string(record.note), text.substr(0, sizeof record.note - 1));

        CLandXmlPoint read;
        read.ReadAttributes(Attributes { "name", text.c_str(), "desc", text.c_str(), "code", text.c_str() });
        EXPECT_EQ(std::string(read.GetName()), text);
        EXPECT_EQ(std::string(read.GetDesc()), text);
        EXPECT_EQ(read.HasCode(), !text.empty());
    }
    CLandXmlPoint accented;
    // The text is 35 bytes in UTF-8 and 33 in Windows-1252, so the conversion is also exercised
    // for a text held apart from the point.
    accented.ReadAttributes(Attributes { "desc", "caf\xC3\xA9 au coin de la rue du ch\xC3\xA2teau" });
    EXPECT_EQ(std::string(accented.GetDesc()), "caf\xE9 au coin de la rue du ch\xE2teau");
}
