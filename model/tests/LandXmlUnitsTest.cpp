// The Units, Imperial, Metric, Project and Application elements.
#include "LandXmlTestSupport.h"

#include "model/CApplication.h"
#include "model/CImperial.h"
#include "model/CMetric.h"
#include "model/CProject.h"
#include "model/CUnits.h"

using namespace landxml_test;

namespace kw_land_xml_units_test {

// Builds unit, project and application elements by hand, fills them through setters or an
// expat-style attribute list, and compares the XML that XmlOf captures character for character.
// The cases keep apart an attribute's stored value and whether it counts as set, since the written
// text depends on both. These are plain tests without the LandXmlTest fixture, so no application
// object supplies project units. The counter below serves the test of ownership.
int g_deletedMetrics = 0;
// Counts its own deletions, so a test can see when an owner that holds it only by pointer lets it
// go.
class WatchedMetric : public CMetric {
public:
    ~WatchedMetric() override { ++g_deletedMetrics; }
};

} // namespace kw_land_xml_units_test
using namespace kw_land_xml_units_test;

TEST(CUnits, LinearFactorAndLabel)
{
    struct Case {
        bool imperial;
        // Codes are read per system: 1 is the foot under imperial but the millimetre under metric.
        // Imperial 0 and metric 5 are set yet name no unit, and give factor 1.0 and an empty label
        // just as an unset one does.
        int linearUnit; // -1: not set
        double factor;
        const char* label;
    };
    // Factors: the international foot 0.3048 m, the US survey foot
    // 1200/3937 m, the inch 0.0254 m, the mile 5280 ft.
    const Case cases[] = {
        { true, 1, 0.3048, "ft" },
        { true, 2, 0.3048006096012192, "usft" },
        { true, 3, 0.0254, "\"" },
        { true, 4, 1609.344, "mi" },
        { true, 0, 1.0, "" },
        { true, -1, 1.0, "" },
        { false, 1, 0.001, "mm" },
        { false, 2, 0.01, "cm" },
        { false, 3, 1.0, "m" },
        { false, 4, 1000.0, "km" },
        { false, 5, 1.0, "" },
        { false, -1, 1.0, "" },
    };
    for (const Case& c : cases) {
        CUnits units;
        if (c.imperial) {
            auto* imperial = new CImperial();
            if (c.linearUnit >= 0)
                imperial->SetLinearUnit(c.linearUnit);
            // CUnits takes ownership here, so the test must not delete the element itself.
            units.SetUnitSystem(imperial);
        } else {
            auto* metric = new CMetric();
            if (c.linearUnit >= 0)
                metric->SetLinearUnit(c.linearUnit);
            units.SetUnitSystem(metric);
        }
        EXPECT_DOUBLE_EQ(units.GetLinearFactor(), c.factor);
        EXPECT_EQ(units.GetLinearUnitName(), c.label);
    }
    CUnits empty;
    EXPECT_EQ(empty.GetLinearFactor(), 1.0);
    EXPECT_EQ(empty.GetTypeId(), 51);
    EXPECT_EQ(XmlOf(empty), "<Units></Units>");
}

TEST(CUnits, NewUnitSystemDeletesTheOld)
{
    g_deletedMetrics = 0;
    {
        // The inner block bounds the life of units: the second SetUnitSystem brings the count to
        // 1, and the destructor at the closing brace deletes the element still held, making 2.
        CUnits units;
        units.SetUnitSystem(new WatchedMetric());
        units.SetUnitSystem(new WatchedMetric());
        EXPECT_EQ(g_deletedMetrics, 1);
    }
    EXPECT_EQ(g_deletedMetrics, 2);
}

TEST(CImperial, ReadsItsUnitsAndWritesWhatIsSet)
{
    CImperial imperial;
    EXPECT_EQ(imperial.GetTypeId(), 52);
    EXPECT_EQ(imperial.GetFlags(), 4u);
    // The schema's required units are written even when none is set: the
    // project's (no application here: international feet).
    EXPECT_EQ(XmlOf(imperial),
        "<Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicYard\""
        " temperatureUnit=\"fahrenheit\" pressureUnit=\"inHG\"></Imperial>");
    // Attribute names match whatever their case, as ANGULARUNIT shows, but values must match
    // exactly. A value that is not recognised leaves its unit unset.
    imperial.ReadAttributes(Attributes { "areaUnit", "acre", "LINEARUNIT", "Foot", "ANGULARUNIT", "radians",
        "directionUnit", "Radians", "volumeUnit", "acreFeet", "pressureUnit", "inchHG", "temperatureUnit",
        "Kelvin", "diameterUnit", "inch", "widthUnit", "USSurveyFoot", "heightUnit", "foot" });
    EXPECT_EQ(imperial.GetAreaUnit(), 1);
    EXPECT_FALSE(imperial.HasLinearUnit()); // "Foot" is not "foot"
    EXPECT_EQ(imperial.GetAngularUnit(), 1);
    EXPECT_FALSE(imperial.HasDirectionUnit());
    EXPECT_FALSE(imperial.HasVolumeUnit()); // not in the table
    EXPECT_EQ(imperial.GetPressureUnit(), 1);
    EXPECT_FALSE(imperial.HasTemperatureUnit()); // "Kelvin" is not "kelvin"
    // Diameter, width and height use the same codes as the linear unit: foot 1, US survey foot 2,
    // inch 3.
    EXPECT_EQ(imperial.GetDiameterUnit(), 3);
    EXPECT_EQ(imperial.GetWidthUnit(), 2);
    EXPECT_EQ(imperial.GetHeightUnit(), 1);
    // The file's units where it gave one the table knows, the project's for
    // the other required ones.
    EXPECT_EQ(XmlOf(imperial),
        "<Imperial areaUnit=\"acre\" linearUnit=\"foot\" volumeUnit=\"cubicYard\""
        " temperatureUnit=\"fahrenheit\" pressureUnit=\"inchHG\" diameterUnit=\"inch\""
        " widthUnit=\"USSurveyFoot\" heightUnit=\"foot\" angularUnit=\"radians\"></Imperial>");
    imperial.ReadAttributes(Attributes { "temperatureUnit", "kelvin" });
    EXPECT_EQ(imperial.GetTemperatureUnit(), 2);

    // "null" is not a value the schema allows for a required unit.
    CImperial all;
    // The word is taken in and counts as set, yet foot is written below, so the set flag alone
    // does not decide what goes out.
    all.ReadAttributes(Attributes { "linearUnit", "null" });
    EXPECT_TRUE(all.HasLinearUnit());
    all.SetVolumeUnit(6);
    all.SetTemperatureUnit(1);
    // Code 1 writes inchHG while the fallback is spelled inHG, so the output shows which of the
    // two was used.
    all.SetPressureUnit(1);
    all.SetDirectionUnit(4);
    EXPECT_EQ(XmlOf(all),
        "<Imperial areaUnit=\"squareFoot\" linearUnit=\"foot\" volumeUnit=\"cubicFeet\""
        " temperatureUnit=\"fahrenheit\" pressureUnit=\"inchHG\" directionUnit=\"decimal dd.mm.ss\"></Imperial>");
}

TEST(CMetric, ReadsItsUnitsAndWritesWhatIsSet)
{
    CMetric metric;
    EXPECT_EQ(metric.GetTypeId(), 53);
    EXPECT_EQ(metric.GetFlags(), 4u);
    // The list is in no particular order; the output keeps its own, with the five required units
    // first, then width, then direction.
    metric.ReadAttributes(Attributes { "linearUnit", "kilometer", "volumeUnit", "liter", "directionUnit",
        "radians", "areaUnit", "hectare", "temperatureUnit", "kelvin", "widthUnit", "centimeter" });
    EXPECT_EQ(metric.GetLinearUnit(), 4);
    EXPECT_EQ(metric.GetVolumeUnit(), 2);
    EXPECT_EQ(metric.GetDirectionUnit(), 1);
    EXPECT_EQ(metric.GetTemperatureUnit(), 2);
    EXPECT_EQ(metric.GetWidthUnit(), 2);
    // The file gave no pressure unit: the project's (mmHG) is written.
    EXPECT_FALSE(metric.HasPressureUnit());
    EXPECT_EQ(XmlOf(metric),
        "<Metric areaUnit=\"hectare\" linearUnit=\"kilometer\" volumeUnit=\"liter\" temperatureUnit=\"kelvin\""
        " pressureUnit=\"mmHG\" widthUnit=\"centimeter\" directionUnit=\"radians\"></Metric>");
    metric.SetPressureUnit(4);
    EXPECT_NE(XmlOf(metric).find(" pressureUnit=\"millimeterHG\""), std::string::npos);
    // Clearing drops only the set flag: the getter still returns 4 (kilometer), while the writer
    // falls back to meter. Ask HasLinearUnit before relying on GetLinearUnit.
    metric.ClearLinearUnit();
    EXPECT_EQ(metric.GetLinearUnit(), 4);
    EXPECT_FALSE(metric.HasLinearUnit());
    EXPECT_NE(XmlOf(metric).find(" linearUnit=\"meter\""), std::string::npos);
}

TEST(CProject, WritesSetAttributesAndItsList)
{
    CProject project;
    EXPECT_EQ(XmlOf(project), "<Project></Project>");
    project.SetName("Harbour & Quay");
    EXPECT_EQ(XmlOf(project), "<Project name=\"Harbour &amp; Quay\"></Project>");
    // An empty text still counts as set and is written as an empty attribute, unlike a desc that
    // was never given, which is left out.
    project.SetDesc("");
    project.SetState(4);
    EXPECT_EQ(XmlOf(project), "<Project name=\"Harbour &amp; Quay\" desc=\"\" state=\"proposed\"></Project>");
}

TEST(CApplication, WritesSetAttributesInOrder)
{
    CApplication application;
    EXPECT_EQ(XmlOf(application), "<Application></Application>");
    application.SetVersion("4.3.2.0");
    application.ClearVersion();
    EXPECT_EQ(application.GetVersion(), "4.3.2.0");
    EXPECT_EQ(XmlOf(application), "<Application></Application>");
    // The setters run in a shuffled order to show that the element, not the calls, fixes the order
    // of the attributes.
    application.SetTimeStamp("t");
    application.SetManufacturerURL("http://x/?a=1&b=2");
    application.SetVersion("1");
    application.SetManufacturer("M");
    application.SetDesc("d");
    application.SetName("Survey & Co");
    EXPECT_EQ(XmlOf(application),
        "<Application name=\"Survey &amp; Co\" desc=\"d\" manufacturer=\"M\" version=\"1\""
        " manufacturerURL=\"http://x/?a=1&amp;b=2\" timeStamp=\"t\"></Application>");
}
