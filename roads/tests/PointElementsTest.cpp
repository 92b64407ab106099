// The point elements of the geometry: their names, type ids and flags,
// what they write, and copies built from another point.
#include "RoadTestSupport.h"

using namespace road_test;

// Gives the four point classes the same values and compares the full XML, so the expected strings
// differ only in the tag. Northing comes before easting, each with eight decimals and a trailing
// space. The ampersand in the name must come out escaped, and geometry 2 as "curve". Attributes
// left unset must not appear.
TEST_F(RoadTest, EachPointElementWritesItsOwnName)
{
    CStart start;
    CEnd end;
    CCenter center;
    CPI pi;
    struct Case {
        CLandXmlPoint* point;
        const char* name;
        int32_t typeId;
        uint32_t flags;
    };
    // CStart is the only one of the four expected to begin with kLoadRequested.
    const Case cases[] = {
        { &start, "Start", 13, CLandXmlElement::kLoadRequested },
        { &end, "End", 14, CLandXmlElement::kInitialFlags },
        { &center, "Center", 15, CLandXmlElement::kInitialFlags },
        { &pi, "PI", 16, CLandXmlElement::kInitialFlags },
    };
    for (const Case& c : cases) {
        c.point->SetNorthing(1.5);
        c.point->SetEasting(2.5);
        c.point->SetName("P&1");
        c.point->SetPointGeometry(2);
        EXPECT_EQ(c.point->GetTypeId(), c.typeId) << c.name;
        EXPECT_EQ(c.point->GetFlags(), c.flags) << c.name;
        EXPECT_EQ(landxml_test::XmlOf(*c.point),
            std::string("<") + c.name + " name=\"P&amp;1\" pointGeometry=\"curve\">1.50000000 2.50000000 </"
                + c.name + ">")
            << c.name;
    }
}

TEST_F(RoadTest, APointBuiltFromAnotherCarriesItsAttributes)
{
    CStart source;
    source.SetName("A1");
    source.SetCode("CL");
    source.SetElevation(12.0);
    source.SetPntRef("S9");
    // Building across classes takes over the attributes but not the type: the id stays 16 for a
    // PI, not the 13 of the CStart source.
    CPI fromStart(source);
    EXPECT_EQ(fromStart.GetTypeId(), 16);
    EXPECT_EQ(fromStart.GetName(), "A1");
    EXPECT_EQ(fromStart.GetCode(), "CL");
    EXPECT_EQ(fromStart.GetPntRef(), "S9");

    CEnd placed;
    placed.SetNorthing(10.0);
    placed.SetEasting(20.0);
    placed.SetElevation(3.0);
    // The flags follow the class being built: a CEnd starts with kInitialFlags, yet the CStart
    // made from it must have kLoadRequested.
    CStart copy(placed);
    EXPECT_EQ(copy.GetFlags(), CLandXmlElement::kLoadRequested);
    EXPECT_EQ(copy.GetNorthing(), 10.0);
    EXPECT_EQ(copy.GetEasting(), 20.0);
    EXPECT_EQ(copy.GetElevation(), 3.0);
}

TEST_F(RoadTest, APIOutsideACurveOrSpiralMakesNothing)
{
    // Places a PI under the root, in a Parcel and in a Line; the read must still succeed with 1.
    ASSERT_EQ(ReadText("<LandXML><PI>1 2</PI><Parcels name=\"P\"><Parcel name=\"A\"><PI>3 4</PI><CoordGeom>"
                       "<Line><Start>0 0</Start><PI>5 5</PI><End>0 1</End></Line></CoordGeom></Parcel></Parcels>"
                       "</LandXML>"),
        1)
        << errorText;
    LandXmlSaveRequest request;
    request.fileName = CString(PathIn("saved.xml"));
    request.writeParcels = 1;
    ASSERT_EQ(theLandXmlDocument.SaveLandXmlFile(request), 1);
    const std::string saved = ReadBytes(PathIn("saved.xml"));
    EXPECT_EQ(saved.find("<PI>"), std::string::npos) << saved;
    // The input has no dir. From 0,0 to 0,1 only the easting grows, so the line runs due east, 90
    // degrees clockwise from north.
    EXPECT_NE(saved.find("<Line dir=\"90.00000000 \"><Start>0.00000000 0.00000000 </Start><End>0.00000000 "
                         "1.00000000 </End></Line>"),
        std::string::npos)
        << saved;
}

TEST_F(RoadTest, ElementsDescribeThemselvesAfterTheirParent)
{
    CLine line;
    line.SetLength(50.0);
    CCurve curve;
    CSpiral spiral;
    struct Case {
        CLandXmlElement* element;
        const char* text;
    };
    // The line's length of 50.0 appears with three decimals; the curve and spiral, given no
    // length, yield just their names.
    const Case cases[] = { { &line, "Line 50.000" }, { &curve, "Curve" }, { &spiral, "Spiral" } };
    for (const Case& c : cases) {
        CString text;
        c.element->GetDescription(text);
        EXPECT_EQ(std::string(text), c.text);
    }
}
