// The element base, the coordinate element and attribute look-up.
#include "LandXmlTestSupport.h"

#include "model/CCoordElement.h"

using namespace landxml_test;

namespace kw_c_land_xml_element_test {

// Appends a fixed text instead of assigning it, so the description test can see both that the call
// reached the parent and that the text already in the string was kept.
class DescribedElement : public CLandXmlElement {
public:
    void GetDescription(CString& text) override { text += "parent"; }
};

} // namespace kw_c_land_xml_element_test
using namespace kw_c_land_xml_element_test;

TEST(CLandXmlElement, NewElementDefaults)
{
    CLandXmlElement parent;
    CLandXmlElement element(&parent);
    // 0x0805 is 0x0800, the bit SetVisible sets, together with 0x0005, the two bits Load sets. A
    // new element therefore starts visible and loaded.
    EXPECT_EQ(element.GetFlags(), 0x0805u);
    // 67 is also what the reader's name look-up returns for a name it does not have, so a plain
    // element carries the id of no known element.
    EXPECT_EQ(element.GetTypeId(), 67);
    EXPECT_EQ(element.GetSegmentKey(), 0);
    EXPECT_FALSE(element.expanded);
    EXPECT_EQ(element.GetCurrentMember(), nullptr);
    EXPECT_EQ(element.GetParent(), &parent);
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_TRUE(element.AllowsMainMenu());
    EXPECT_EQ(element.OnLayerGridClick(nullptr, 1, 0), 0);
}

TEST(CLandXmlElement, EachFlagOperationTouchesOnlyItsBit)
{
    struct Case {
        void (*change)(CLandXmlElement&);
        uint32_t flags; // starting from 0
    };
    const Case cases[] = {
        { [](CLandXmlElement& e) { e.SetDisplayed(); }, 0x0008 },
        { [](CLandXmlElement& e) { e.ToggleDisplayed(); }, 0x0008 },
        { [](CLandXmlElement& e) { e.MarkLoaded(); }, 0x0020 },
        { [](CLandXmlElement& e) { e.ToggleLoaded(); }, 0x0020 },
        { [](CLandXmlElement& e) { e.ShowEdges(); }, 0x0200 },
        { [](CLandXmlElement& e) { e.SetCurrent(); }, 0x0400 },
        { [](CLandXmlElement& e) { e.ToggleCurrent(); }, 0x0400 },
        { [](CLandXmlElement& e) { e.ShowFaces(); }, 0x1000 },
        { [](CLandXmlElement& e) { e.ShowLines(); }, 0x2000 },
        { [](CLandXmlElement& e) { e.ShowMarkers(); }, 0x4000 },
        { [](CLandXmlElement& e) { e.ShowText(); }, 0x8000 },
        { [](CLandXmlElement& e) { e.SetVisible(); }, 0x0800 },
        { [](CLandXmlElement& e) { e.ToggleVisible(); }, 0x0800 },
        { [](CLandXmlElement& e) { e.Load(); }, 0x0005 },
        { [](CLandXmlElement& e) { e.Unload(); }, 0x0020 },
    };
    for (const Case& c : cases) {
        CLandXmlElement element;
        // The constructor leaves 0x0805 set. Without clearing it first, the table's values would
        // have to include those bits.
        element.SetFlags(0);
        c.change(element);
        EXPECT_EQ(element.GetFlags(), c.flags);
        // and from all bits set, the setters keep the word, the toggles
        // clear their bit
        element.SetFlags(0xFFFFFFFF);
        // Either outcome passes for a row: all bits kept, or just the row's own bits gone.
        // ToggleVisible, for instance, turns 0xFFFFFFFF into 0xFFFFF7FF. Any change to a bit
        // outside the row's value fails.
        c.change(element);
        EXPECT_TRUE(element.GetFlags() == 0xFFFFFFFF || element.GetFlags() == (0xFFFFFFFF & ~c.flags));
    }
    CLandXmlElement element;
    element.SetFlags(0x4000);
    element.HideMarkers();
    EXPECT_EQ(element.GetFlags(), 0u);
    element.ToggleVisible();
    element.ToggleVisible();
    EXPECT_EQ(element.GetFlags(), 0u);
    // The toggle returns the element itself, so calls can be chained.
    EXPECT_EQ(element.ToggleLoaded(), &element);
}

TEST(CLandXmlElement, GetAttributeIgnoresCaseAndTakesTheFirst)
{
    Attributes attributes { "name", "12", "Desc", "first", "DESC", "second", "note",
        "caf\xC3\xA9 45\xC2\xB0" };
    CString value("unchanged");
    EXPECT_TRUE(CLandXmlElement::GetAttribute(value, "NAME", attributes));
    EXPECT_EQ(value, "12");
    EXPECT_TRUE(CLandXmlElement::GetAttribute(value, "desc", attributes));
    EXPECT_EQ(value, "first");
    EXPECT_TRUE(CLandXmlElement::GetAttribute(value, "note", attributes));
    EXPECT_EQ(value, "caf\xE9 45\xB0"); // UTF-8 in the file, Windows-1252 in the model
    value = "unchanged";
    // A miss returns false and leaves the output string alone, so a caller may put a default in it
    // before the call.
    EXPECT_FALSE(CLandXmlElement::GetAttribute(value, "code", attributes));
    EXPECT_EQ(value, "unchanged");
    // A null attribute list counts as an empty one.
    EXPECT_FALSE(CLandXmlElement::GetAttribute(value, "name", nullptr));
}

TEST(CLandXmlElement, FindAttributeValuesTakesTheFirstOfEachNameInAnyCase)
{
    // Names that share a first letter, names in other cases, a name given
    // twice, a name not sought and one that starts outside ASCII.
    static constexpr LandXmlAttributeNames<6> kNames
        = { { "desc", "DTMAttribute", "pntRef", "pointGeometry", "role", "zoneNumber" } };
    Attributes attributes { "dtmattribute", "ground", "Desc", "first", "POINTGEOMETRY", "point", "desc",
        "second", "\xC3\xA9t\xC3\xA9", "x", "code", "EP", "DTMAttribute", "later" };
    // Left uninitialised on purpose: the look-up has to write every slot, with null for a name
    // that is absent, and callers need not clear the array first.
    const char* values[6];
    CLandXmlElement::FindAttributeValues(attributes, kNames, values);
    EXPECT_STREQ(values[0], "first");
    EXPECT_STREQ(values[1], "ground");
    // "pntRef" begins with the same letter as "pointGeometry", which is present, so a match on the
    // first letter alone would fill this slot wrongly.
    EXPECT_EQ(values[2], nullptr);
    EXPECT_STREQ(values[3], "point");
    EXPECT_EQ(values[4], nullptr);
    EXPECT_EQ(values[5], nullptr);

    // A name that only begins like a sought one is not it.
    Attributes prefixes { "des", "1", "descr", "2", "rolex", "3" };
    // The array still holds the pointers found above. The nulls checked below show that a second
    // call resets slots instead of only filling in matches.
    CLandXmlElement::FindAttributeValues(prefixes, kNames, values);
    for (const char* value : values)
        EXPECT_EQ(value, nullptr);

    CLandXmlElement::FindAttributeValues(nullptr, kNames, values);
    for (const char* value : values)
        EXPECT_EQ(value, nullptr);
}

TEST(CLandXmlElement, DescriptionComesFromTheParent)
{
    CString text("x");
    CLandXmlElement orphan;
    // Without a parent there is nobody to ask, and the text stays as it was.
    orphan.GetDescription(text);
    EXPECT_EQ(text, "x");
    DescribedElement parent;
    CLandXmlElement child(&parent);
    child.GetDescription(text);
    EXPECT_EQ(text, "xparent");
}

namespace kw_c_land_xml_element_test {

std::string CoordinatesOf(CCoordElement& element)
{
    // The writer lives only as long as this function, so its content is copied into a string
    // before returning.
    CLandXmlWriter writer { CString() };
    element.WriteCoordinates(writer);
    return std::string(writer.GetContent());
}

} // namespace kw_c_land_xml_element_test
using namespace kw_c_land_xml_element_test;

TEST(CCoordElement, WritesOnlyTheSetCoordinates)
{
    CCoordElement element;
    EXPECT_EQ(CoordinatesOf(element), "");
    element.SetRawElevation(12.25);
    EXPECT_EQ(CoordinatesOf(element), "12.25000000 ");
    // Within 0.1 above the mark is no value, as the program's no-value test
    // has it; just beyond that is a coordinate.
    element.SetRawNorthing(-99999998.95);
    // The mark is -99999999. -99999998.95 lies 0.05 above it and counts as unset, while
    // -99999998.8 lies 0.2 above it and counts as a coordinate.
    EXPECT_FALSE(element.HasNorthing());
    element.SetRawNorthing(-99999998.8);
    EXPECT_TRUE(element.HasNorthing());
    element.SetRawEasting(-99999999.0);
    EXPECT_FALSE(element.HasEasting());
    // Northing comes before elevation whatever the order of the setter calls. Each value has eight
    // decimals and a trailing space, and the unset easting leaves no gap or placeholder.
    EXPECT_EQ(CoordinatesOf(element), "-99999998.80000000 12.25000000 ");
    element.ClearElevation();
    element.ClearNorthing();
    EXPECT_EQ(CoordinatesOf(element), "");
}
