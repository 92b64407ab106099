// The vertical alignment's elements: their content and attributes as read,
// their written form, and their copies.
#include "model/CLandXmlWriter.h"
#include "roads/VerticalElements.h"

#include <gtest/gtest.h>

#include <string>

namespace kw_vertical_elements_test {

// Takes any element with a WriteXml(CLandXmlWriter&) and hands back what it put into a fresh
// writer, so the tests compare whole texts: tags, attribute order and blanks included.
template <class Element> std::string WrittenXml(Element& element)
{
    CLandXmlWriter writer { CString() };
    element.WriteXml(writer);
    return std::string(writer.GetContent());
}

// What GetStation and GetRawElevation return while nothing is set. It is a mark and not a
// measurement, hence the exact EXPECT_EQ against it.
constexpr double kUnset = -99999999.0;

} // namespace kw_vertical_elements_test
using namespace kw_vertical_elements_test;

TEST(VerticalElementsTest, ContentReadsTwoNumbersSplitAtAnyWhiteSpace)
{
    // These two tokens pin the length limit of a number: 63 characters are still read, 64 are
    // refused in either position. The 63 are a 1 and 62 zeros, so the value to expect is 1e62.
    const std::string longToken(64, '1');
    const std::string token63 = "1" + std::string(62, '0');
    struct Case {
        std::string text;
        bool read;
        double station;
        double elevation;
    };
    // In the refused cases the two zeros are fillers; the loop compares those with kUnset instead.
    // "1e400" is well formed but too large for a double and is refused like "nan" and "inf".
    const Case cases[] = {
        { "1250 101.5", true, 1250.0, 101.5 },
        { "1250\n101.5", true, 1250.0, 101.5 },
        { "\t 1250\r\n\t101.5 \n", true, 1250.0, 101.5 },
        { "1250.00000000 101.50000000 ", true, 1250.0, 101.5 },
        { "-3.5e2 7", true, -350.0, 7.0 },
        { "1250", false, 0, 0 },
        { "", false, 0, 0 },
        { "   \n ", false, 0, 0 },
        { "abc 101.5", false, 0, 0 },
        { "nan 101.5", false, 0, 0 },
        { "1250 inf", false, 0, 0 },
        { "1e400 5", false, 0, 0 },
        { longToken + " 5", false, 0, 0 },
        { "5 " + longToken, false, 0, 0 },
        { token63 + " 5", true, 1e62, 5.0 },
    };
    for (const Case& c : cases) {
        // A fresh element for each case, or a refused text would show the numbers of the case
        // before it.
        CPVI pvi;
        pvi.ReadContent(c.text.c_str());
        if (c.read) {
            EXPECT_DOUBLE_EQ(pvi.GetStation(), c.station) << c.text;
            EXPECT_DOUBLE_EQ(pvi.GetRawElevation(), c.elevation) << c.text;
        } else {
            // A single number sets neither, also not the first.
            EXPECT_EQ(pvi.GetStation(), kUnset) << c.text;
            EXPECT_EQ(pvi.GetRawElevation(), kUnset) << c.text;
        }
        EXPECT_FALSE(pvi.HasEasting()) << c.text;
    }
}

TEST(VerticalElementsTest, EveryKindHasItsTypeFlagsAndContentHook)
{
    CPVI pvi;
    CParaCurve para;
    CUnsymParaCurve unsym;
    CCircCurve circ;
    EXPECT_EQ(pvi.GetTypeId(), 40);
    EXPECT_EQ(para.GetTypeId(), 41);
    EXPECT_EQ(unsym.GetTypeId(), 42);
    EXPECT_EQ(circ.GetTypeId(), 43);
    EXPECT_EQ(pvi.GetFlags(), 5u);
    EXPECT_EQ(para.GetFlags(), 0x80u);
    EXPECT_EQ(unsym.GetFlags(), 0x80u);
    EXPECT_EQ(circ.GetFlags(), 0x80u);
    // Each kind gets its own pair of numbers and a different separator, so a station and elevation
    // swapped, or a kind that doesn't read its content, would show.
    para.ReadContent("10\n20");
    unsym.ReadContent("11 21");
    circ.ReadContent("12\t22");
    EXPECT_EQ(para.GetStation(), 10.0);
    EXPECT_EQ(para.GetRawElevation(), 20.0);
    EXPECT_EQ(unsym.GetStation(), 11.0);
    EXPECT_EQ(unsym.GetRawElevation(), 21.0);
    EXPECT_EQ(circ.GetStation(), 12.0);
    EXPECT_EQ(circ.GetRawElevation(), 22.0);
}

TEST(VerticalElementsTest, WrittenFormsHoldSetAttributesInOrderAndTheContent)
{
    CParaCurve para;
    // Numbers are written with eight decimals and a blank after each, also inside attribute
    // quotes: 200 becomes "200.00000000 ".
    para.SetLength(200.0);
    para.SetStation(1250.0);
    para.SetRawElevation(101.5);
    EXPECT_EQ(WrittenXml(para),
        "<ParaCurve length=\"200.00000000 \">1250.00000000 101.50000000 </ParaCurve>");

    // Nothing set means no attributes and no content, yet the element itself is written. GetLength
    // answers 0 here, so only HasLength can tell an unset length from a zero one.
    CParaCurve bare;
    EXPECT_EQ(WrittenXml(bare), "<ParaCurve></ParaCurve>");
    EXPECT_EQ(bare.GetLength(), 0.0);

    CPVI pvi;
    pvi.SetDesc("A & B");
    pvi.SetStation(100.0);
    pvi.SetRawElevation(10.0);
    EXPECT_EQ(WrittenXml(pvi), "<PVI desc=\"A &amp; B\">100.00000000 10.00000000 </PVI>");

    // The setters run in another order than the expected attributes: lengthOut first, then
    // lengthIn. With a station but no elevation, the content is the one number.
    CUnsymParaCurve unsym;
    unsym.SetLengthOut(50.0);
    unsym.SetLengthIn(100.0);
    unsym.SetDesc("u");
    unsym.SetStation(200.0);
    EXPECT_EQ(WrittenXml(unsym),
        "<UnsymParaCurve lengthIn=\"100.00000000 \" lengthOut=\"50.00000000 \" desc=\"u\">"
        "200.00000000 </UnsymParaCurve>");

    CCircCurve circ;
    circ.SetDesc("c");
    circ.SetRadius(3000.0);
    circ.SetLength(80.0);
    circ.SetStation(500.0);
    circ.SetRawElevation(12.25);
    EXPECT_EQ(WrittenXml(circ),
        "<CircCurve length=\"80.00000000 \" radius=\"3000.00000000 \" desc=\"c\">"
        "500.00000000 12.25000000 </CircCurve>");
}

TEST(VerticalElementsTest, AttributesAreMatchedInAnyCaseAndTakenOnlyAsOneNumber)
{
    // Names and values alternate and a null pointer ends the list. "nan" is refused as a radius,
    // which stays unset, while the length and desc around it are taken.
    const char* const attributes[] = { "LENGTH", "80", "Radius", "nan", "DESC", "crest", nullptr };
    CCircCurve circ;
    circ.ReadAttributes(attributes);
    EXPECT_TRUE(circ.HasLength());
    EXPECT_EQ(circ.GetLength(), 80.0);
    EXPECT_FALSE(circ.HasRadius());
    EXPECT_EQ(circ.GetDesc(), "crest");

    const char* const unsymAttributes[] = { "lengthin", "100", "lengthOut", "x", nullptr };
    CUnsymParaCurve unsym;
    unsym.ReadAttributes(unsymAttributes);
    EXPECT_TRUE(unsym.HasLengthIn());
    EXPECT_EQ(unsym.GetLengthIn(), 100.0);
    EXPECT_FALSE(unsym.HasLengthOut());
    EXPECT_FALSE(unsym.HasDesc());
}

TEST(VerticalElementsTest, ACircularCurveReadKeepsEverythingWhenWrittenAgain)
{
    const char* const attributes[] = { "length", "80.5", "radius", "2500", "desc", "sag", nullptr };
    CCircCurve circ;
    circ.ReadAttributes(attributes);
    circ.ReadContent("1500.125\n98.75");
    const std::string first = WrittenXml(circ);
    EXPECT_EQ(first,
        "<CircCurve length=\"80.50000000 \" radius=\"2500.00000000 \" desc=\"sag\">"
        "1500.12500000 98.75000000 </CircCurve>");
    // Comparing the copy's written text with the first one checks length, radius, desc, station
    // and elevation in one go.
    CCircCurve copy;
    copy.CopyFrom(circ);
    EXPECT_EQ(WrittenXml(copy), first);
}

TEST(VerticalElementsTest, CopiesTakeWhatIsSetAndTheUnsymmetricLengthsAlways)
{
    CUnsymParaCurve source;
    source.SetLengthIn(100.0);
    source.SetStation(200.0);
    source.SetRawElevation(4.0);
    CUnsymParaCurve copy;
    copy.CopyFrom(source);
    // The source never had a lengthOut, but its copy reports one of 0 and therefore writes the
    // attribute, unlike the unset ParaCurve length further down.
    EXPECT_TRUE(copy.HasLengthOut());
    EXPECT_EQ(copy.GetLengthOut(), 0.0);
    EXPECT_EQ(WrittenXml(copy),
        "<UnsymParaCurve lengthIn=\"100.00000000 \" lengthOut=\"0.00000000 \">"
        "200.00000000 4.00000000 </UnsymParaCurve>");

    CParaCurve para;
    para.SetDesc("p");
    CParaCurve paraCopy;
    paraCopy.CopyFrom(para);
    EXPECT_FALSE(paraCopy.HasLength());
    EXPECT_EQ(paraCopy.GetDesc(), "p");
    // An unset station and elevation travel as the no-value mark.
    EXPECT_EQ(paraCopy.GetStation(), kUnset);
    EXPECT_EQ(paraCopy.GetRawElevation(), kUnset);

    CPVI pvi;
    pvi.SetStation(7.0);
    pvi.SetRawElevation(8.0);
    CPVI pviCopy;
    // The source has no desc, so the copy must leave this one alone while station and elevation
    // are taken over.
    pviCopy.SetDesc("kept");
    pviCopy.CopyFrom(pvi);
    EXPECT_EQ(pviCopy.GetDesc(), "kept");
    EXPECT_EQ(pviCopy.GetStation(), 7.0);
    EXPECT_EQ(pviCopy.GetRawElevation(), 8.0);
}
