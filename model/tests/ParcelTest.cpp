// Parcels: attributes read from a start tag, written back (escaped, in
// their order), the description text, the state of a Parcels group and the
// end-tag bookkeeping.
#include "model/CLandXmlPoint.h"
#include "model/CParcel.h"
#include "model/CParcels.h"

#include "LandXmlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using landxml_test::XmlOf;

// The names are matched without regard to case, since "NAME" is read as the name. The output
// follows the parcel's own order: area is given after desc and owner here but is written before
// both.
TEST(Parcel, ReadsEveryAttributeItWritesAndNamesTheOthers)
{
    CParcel parcel;
    // Names and values alternate, and a null pointer ends the list. "state" is read through a
    // table of words and "area" as a number.
    const char* attributes[] = { "NAME", "Parcel 1", "desc", "Corner parcel", "owner", "Smith", "area", "12.5",
        "state", "proposed", "class", "3", "setbackRear", "x", "useOfParcel", "residential", nullptr };
    std::vector<CString> notKept;
    parcel.ReadAttributes(attributes, &notKept);
    EXPECT_EQ(XmlOf(parcel),
        "<Parcel name=\"Parcel 1\" area=\"12.50000000 \" desc=\"Corner parcel\" owner=\"Smith\" "
        "state=\"proposed\" class=\"3\"></Parcel>");
    EXPECT_TRUE(parcel.HasOwner());
    EXPECT_DOUBLE_EQ(parcel.GetArea(), 12.5);
    // A number that does not read, and an attribute the parcel has no place
    // for, are named: a save would not write them.
    EXPECT_EQ(notKept, (std::vector<CString> { "setbackRear", "useOfParcel" }));
}

TEST(Parcel, WritesEveryAttributeInItsOrderEscaped)
{
    CParcel parcel;
    // The setters run nearly backwards compared with the expected text, so the order written
    // cannot come from the order of the calls.
    parcel.SetTaxId("T&1");
    parcel.SetClass(7);
    parcel.SetState(4);
    parcel.SetSetbackSide(1.5);
    parcel.SetSetbackRear(2.0);
    parcel.SetSetbackFront(3.25);
    parcel.SetParcelType("lot");
    parcel.SetOwner("O\"Neil <Ltd>");
    parcel.SetDistClosure(0.01);
    parcel.SetDirClosure(0.5);
    // An empty description still counts as set, so desc="" is written rather than left out.
    parcel.SetDesc("");
    parcel.SetArea(1234.5);
    parcel.SetOID("id");
    parcel.SetName("P");
    EXPECT_EQ(XmlOf(parcel),
        "<Parcel name=\"P\" oID=\"id\" area=\"1234.50000000 \" desc=\"\" dirClosure=\"0.50000000 \""
        " distClosure=\"0.01000000 \" owner=\"O&quot;Neil &lt;Ltd&gt;\" parcelType=\"lot\""
        " setbackFront=\"3.25000000 \" setbackRear=\"2.00000000 \" setbackSide=\"1.50000000 \""
        " state=\"proposed\" taxId=\"T&amp;1\" class=\"7\"></Parcel>");
    parcel.ClearArea();
    EXPECT_EQ(parcel.GetArea(), 1234.5) << "a clear lowers the flag only";
    EXPECT_EQ(XmlOf(parcel).find("area="), std::string::npos);
}

TEST(Parcel, DescriptionEndsWithNameTwoBlanksDescAndLineFeed)
{
    CParcel parcel;
    parcel.SetName("Parcel 1");
    CString text;
    parcel.GetDescription(text);
    // The last 11 characters are the 8 of "Parcel 1", two blanks and the line feed. No description
    // was set, so nothing stands between the blanks and the line feed.
    EXPECT_EQ(std::string(text.str()).substr(std::string(text.str()).size() - 11), "Parcel 1  \n");
}

TEST(Parcel, CentreIsWrittenAndAPntRefCentreGetsNoLabelPlace)
{
    CParcel parcel;
    auto* centre = new CLandXmlPoint();
    centre->SetPntRef("12");
    // The parcel takes over the centre, so the test must not delete it.
    parcel.SetCenter(centre);
    // This centre carries only the name of another point and no coordinates of its own, so it
    // gives the label no place.
    EXPECT_FALSE(parcel.HasLabelPlace());
    parcel.SetCenter(new CLandXmlPoint()); // the replaced centre is deleted (ASan)
    parcel.DrawLabel();
    EXPECT_TRUE(parcel.IsLoaded());
    EXPECT_FALSE(parcel.IsDisplayBuilt()) << "no display segment: not displayed";
}

TEST(Parcels, StateFromTheTableIsKeptAndAnUnknownStateStaysAbsent)
{
    CParcels proposed;
    const char* attributes[] = { "name", "Lots", "state", "proposed", nullptr };
    proposed.ReadAttributes(attributes);
    EXPECT_TRUE(proposed.HasState());
    EXPECT_EQ(proposed.GetState(), 4);

    CParcels unknown;
    // A word that the state table does not hold leaves the state unset instead of falling back to
    // a default number.
    const char* bad[] = { "state", "imagined", nullptr };
    unknown.ReadAttributes(bad);
    EXPECT_FALSE(unknown.HasState());

    // The group's state is not handed down: the expected text has state="proposed" on the Parcels
    // element only.
    auto* parcel = new CParcel(&proposed);
    parcel->SetName("A");
    proposed.GetParcelMap().SetAt("A", parcel);
    EXPECT_EQ(XmlOf(proposed), "<Parcels name=\"Lots\" state=\"proposed\"><Parcel name=\"A\"></Parcel></Parcels>");
    // No reader runs here, so the test makes the end-tag call itself.
    proposed.EndElement();
    EXPECT_TRUE(proposed.IsLoaded());
}
