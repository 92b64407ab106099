// The COGO point record, the library's settings and length conversion.
#include "foundation/cogo_point.h"
#include "foundation/cogo_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kw_cogo_point_test {

// Unit, scale factor and its option are kept by the library between calls, so every settings test
// starts from the defaults and restores them.
class CogoSettings : public ::testing::Test {
protected:
    void SetUp() override { cogo_point_reset_settings(); }
    void TearDown() override { cogo_point_reset_settings(); }
};

} // namespace kw_cogo_point_test
using namespace kw_cogo_point_test;

TEST(CogoPointRecord, InitLeavesNoLinkNoPositionAndEmptyTexts)
{
    cogo_point_rec rec;
    // Filling the record with junk first proves that cogo_point_init sets each field checked below
    // and does not rely on zeroed memory.
    std::memset(&rec, 'x', sizeof rec);
    // The argument is handed back, so null in gives null out.
    EXPECT_EQ(cogo_point_init(&rec), &rec);
    EXPECT_EQ(rec.link, 0);
    EXPECT_EQ(rec.east, -99999999.0);
    EXPECT_EQ(rec.north, -99999999.0);
    EXPECT_EQ(rec.elevation, -99999999.0);
    EXPECT_STREQ(rec.code, "");
    EXPECT_STREQ(rec.note, "");
    EXPECT_STREQ(rec.id, "");
    EXPECT_EQ(rec.status, 0);
    EXPECT_EQ(cogo_point_init(nullptr), nullptr);
}

TEST(CogoPointRecord, HasPositionNeedsEastAndNorthButNotElevation)
{
    struct Case {
        double east;
        double north;
        double elevation;
        int expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A coordinate counts as unset close to the mark, here 0.05 away, and also at the same value
    // with a positive sign or as NaN. The first row has no elevation and still has a position;
    // zero coordinates are valid.
    const Case cases[] = {
        { 0.0, 0.0, -99999999.0, 1 },
        { 1000.0, -5000.0, 12.0, 1 },
        { -99999999.0, 10.0, 0.0, 0 },
        { 10.0, -99999999.0, 0.0, 0 },
        { -99999998.95, 10.0, 0.0, 0 }, // within 0.1 of the mark
        { 99999999.0, 10.0, 0.0, 0 },
        { nan, 10.0, 0.0, 0 },
    };
    for (const Case& c : cases) {
        cogo_point_rec rec;
        cogo_point_init(&rec);
        rec.east = c.east;
        rec.north = c.north;
        rec.elevation = c.elevation;
        EXPECT_EQ(cogo_point_has_position(&rec), c.expected) << c.east << " " << c.north;
    }
    EXPECT_EQ(cogo_point_has_position(nullptr), 0);
}

TEST(CogoPointRecord, CodeConstantsAreTheStoredValues)
{
    // The numbers themselves are fixed here, because renumbering a code would change the meaning
    // of values already stored.
    EXPECT_EQ(cogo_role_null(), 0);
    EXPECT_EQ(cogo_role_measured(), 1);
    EXPECT_EQ(cogo_role_calculated(), 4);
    EXPECT_EQ(cogo_role_user_entered(), 6);
    EXPECT_EQ(cogo_dtm_attribute_null(), 0);
    EXPECT_EQ(cogo_dtm_attribute_by_feature(), 1);
    EXPECT_EQ(cogo_survey_order_null(), 0);
}

TEST_F(CogoSettings, StartValuesAreFeetAndUnitScale)
{
    EXPECT_EQ(cogo_get_linear_units(), 0);
    EXPECT_EQ(cogo_get_scale_factor(), 1.0);
    // Turning the option on shows that the stored factor itself starts at 1, not just the value
    // reported while the option is off.
    cogo_set_scale_factor_option(1);
    EXPECT_EQ(cogo_get_scale_factor(), 1.0);
}

TEST_F(CogoSettings, LinearUnitIsStoredWithoutARangeTest)
{
    cogo_set_linear_units(2);
    EXPECT_EQ(cogo_get_linear_units(), 2);
    // No conversion knows unit 7, yet it is stored and returned as given. cogo_convert_length
    // copes with such a unit by leaving lengths alone.
    cogo_set_linear_units(7);
    EXPECT_EQ(cogo_get_linear_units(), 7);
    cogo_point_reset_settings();
    EXPECT_EQ(cogo_get_linear_units(), 0);
}

TEST_F(CogoSettings, ScaleFactorAppliesOnlyWithTheOptionOn)
{
    // The factor is remembered while the option is off: switching it on brings back 0.9996 without
    // setting it again.
    cogo_set_scale_factor(0.9996);
    EXPECT_EQ(cogo_get_scale_factor(), 1.0);
    cogo_set_scale_factor_option(1);
    EXPECT_EQ(cogo_get_scale_factor(), 0.9996);
    cogo_set_scale_factor_option(0);
    EXPECT_EQ(cogo_get_scale_factor(), 1.0);
}

TEST_F(CogoSettings, FactorsThatCannotBeScaleFactorsBecomeOne)
{
    cogo_set_scale_factor_option(1);
    const double bad[] = { 0.0, 0.000999, -1.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity() };
    for (double factor : bad) {
        // A good factor is set first, so a bad one must actively reset it to 1 and not merely be
        // ignored.
        cogo_set_scale_factor(0.9996);
        cogo_set_scale_factor(factor);
        EXPECT_EQ(cogo_get_scale_factor(), 1.0) << factor;
    }
    // The lower limit is inclusive: 0.001 is kept, while 0.000999 above became 1.
    cogo_set_scale_factor(0.001);
    EXPECT_EQ(cogo_get_scale_factor(), 0.001);
}

TEST_F(CogoSettings, ConvertLengthBetweenFeetUsFeetAndMetres)
{
    // Oracles from the definitions: international foot 0.3048 m, US survey
    // foot 1200/3937 m.
    const double us_foot = 1200.0 / 3937.0;
    struct Case {
        int to;
        int from;
        double value;
        double expected;
    };
    // Unit 0 is the international foot, 1 the US survey foot and 2 the metre. The two feet differ
    // by only two parts in a million, so a large length is used: 1000000 international feet are
    // 999998 US feet.
    const Case cases[] = {
        { 2, 0, 100.0, 30.48 },
        { 2, 1, 100.0, 100.0 * us_foot },
        { 0, 2, 30.48, 100.0 },
        { 1, 2, 100.0, 100.0 / us_foot },
        { 1, 0, 1000000.0, 1000000.0 * 0.3048 / us_foot },
        { 0, 1, 1000000.0, 1000000.0 * us_foot / 0.3048 },
    };
    for (const Case& c : cases) {
        // The current unit setting is the target of the conversion; the call itself names only the
        // unit the length comes from.
        cogo_set_linear_units(c.to);
        double value = c.value;
        cogo_convert_length(c.from, &value);
        // The tolerance grows with the expected length, as the cases run from about 30 to a
        // million.
        EXPECT_NEAR(value, c.expected, 1e-9 * c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(CogoSettings, ConvertLengthLeavesSameOrUnknownUnitsAlone)
{
    cogo_set_linear_units(2);
    // 2 is already the target unit; the others are not known units, and the length passes through
    // unchanged.
    for (int from : { 2, 3, -1, 23 }) {
        double value = 12.345;
        cogo_convert_length(from, &value);
        EXPECT_EQ(value, 12.345) << from;
    }
    // An unknown target unit stops the conversion as well, even from a known one.
    cogo_set_linear_units(5);
    double value = 12.345;
    cogo_convert_length(0, &value);
    EXPECT_EQ(value, 12.345);
    cogo_convert_length(0, nullptr);
}
