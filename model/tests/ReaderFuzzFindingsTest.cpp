// Inputs the fuzz targets found (testdata/fuzz/), read by the model's
// readers: each once made a reader crash, hang or keep a wrong value.
#include "LandXmlTestSupport.h"

#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlReader.h"

#include <cmath>

using namespace landxml_test;

namespace kw_reader_fuzz_findings_test {

std::string FuzzData(const char* name)
{
    return std::string(KW_TESTDATA) + "/fuzz/" + name;
}

class LandXmlFuzzFindings : public LandXmlTest { };

} // namespace kw_reader_fuzz_findings_test
using namespace kw_reader_fuzz_findings_test;

// "1e999", "inf" and "nan" were taken as coordinates: a point with an
// infinite northing reached the model. A value that is not a finite number
// now ends the point's coordinate text, as any text that is no number does.
TEST_F(LandXmlFuzzFindings, CoordinatesOutOfRangeAreNotTaken)
{
    CLandXmlReader reader;
    ASSERT_EQ(reader.ReadFile(
                  CString(FuzzData("landxml_coordinate_out_of_range.xml").c_str()), &theLandXmlDocument),
        1);
    CCgPoints* set = theLandXmlDocument.GetCgPointsCollection()->Find("Out of range");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetPointMap().GetCount(), 5);

    struct Case {
        const char* name;
        bool horizontal; // northing and easting taken
        bool elevation;
    };
    const Case cases[] = {
        { "1", false, false }, // the first number is out of range: nothing is read
        { "2", false, false }, // one number before "inf" is too few for a position
        { "3", true, false }, // "nan" is no elevation
        { "4", true, false }, // -1e400 is no elevation either
        { "5", true, true },
    };
    for (const Case& c : cases) {
        CCgPoint* point = set->GetPointMap().Find(c.name);
        ASSERT_NE(point, nullptr) << c.name;
        EXPECT_EQ(point->HasNorthing(), c.horizontal) << c.name;
        EXPECT_EQ(point->HasEasting(), c.horizontal) << c.name;
        EXPECT_EQ(point->HasElevation(), c.elevation) << c.name;
        for (double value : { point->GetRawNorthing(), point->GetRawEasting(), point->GetRawElevation() })
            EXPECT_TRUE(std::isfinite(value)) << c.name;
    }
    CCgPoint* sound = set->GetPointMap().Find("5");
    EXPECT_EQ(sound->GetNorthing(), 100.0);
    EXPECT_EQ(sound->GetEasting(), 200.0);
    EXPECT_EQ(sound->GetElevation(), 10.0);
    CCgPoint* noElevation = set->GetPointMap().Find("3");
    EXPECT_EQ(noElevation->GetNorthing(), 100.0);
    EXPECT_EQ(noElevation->GetEasting(), 200.0);
}
