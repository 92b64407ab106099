// A figure segment whose grade rounds to zero from either side: the
// segment's report (shown by the line command bar) says 0.0%, never -0.0%.
#include "records/tests/FigureFixture.h"

#include "foundation/cogo_area.h"
#include "foundation/cogo_element.h"

namespace kw_review_step93_records_test {

class ReviewStep93Figure : public FigureFixture {
protected:
    void SetUp() override
    {
        FigureFixture::SetUp();
        cogo_element_reset();
        cogo_area_reset_state();
    }
};

} // namespace kw_review_step93_records_test
using namespace kw_review_step93_records_test;

// FAILS: the segment report prints the grade with its own "%.1lf%%": a
// fall of 0.04 or 0.0004 over 100 reads "GR -0.0%" (a rise of 0.04 reads
// "GR 0.0%"); the report's other values go through the unit settings and
// carry no sign.
TEST_F(ReviewStep93Figure, AGradeThatRoundsToZeroCarriesNoSign)
{
    struct Case {
        double rise; // over 100 units
        const char* grade;
    };
    const Case cases[] = {
        { -0.04, "GR 0.0%" }, // -0.04 %
        { 0.04, "GR 0.0%" },
        { -0.0004, "GR 0.0%" },
        { -0.06, "GR -0.1%" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        const std::string from = "F" + std::to_string(n);
        const std::string to = "T" + std::to_string(n);
        ++n;
        FigureRecord* figure = Build({ { Point(from.c_str(), 0, 0, 100.0), LineCommandStraight },
            { Point(to.c_str(), 100, 0, 100.0 + c.rise), LineCommandStraight } });
        const std::string report(CFigureDatabase::FormatFigureReport(figure->first_node));
        EXPECT_NE(report.find(std::string(c.grade) + " "), std::string::npos) << report;
        EXPECT_EQ(report.find("-0.0%"), std::string::npos) << report;
    }
}
