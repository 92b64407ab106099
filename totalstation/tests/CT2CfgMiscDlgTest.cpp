// The miscellaneous settings of the FOIF instrument: values typed in the
// chosen units are kept in degrees Celsius and hectopascal, unchanged
// boxes send nothing, and the units start afresh at every opening. A model
// other than the FOIF keeps the values in memory, which shows what was
// sent.
#include "T2PageTestSupport.h"

#include "totalstation/CT2CfgMiscDlg.h"

namespace kw_ct2_cfg_misc_dlg_test {

// Gives each test known instrument values to start from. The numbers in p differ from one another,
// so a value sent to the wrong place or lost on the way shows up.
class T2MiscPage : public T2PageTest {
protected:
    void SetUp() override
    {
        T2PageTest::SetUp();
        UseModel(0x40001);
        T2FoifParameters start;
        start.temperature = 15.0;
        start.pressure = 1013.0;
        start.third = 3.0;
        start.p[0] = 2;
        start.p[1] = 4;
        start.p[2] = 7;
        start.p[4] = 3;
        t2->SetFoifParameters(start);
    }
    // The caller owns the page, so a test can open the same object twice and see what it carries
    // over.
    void Run(CT2CfgMiscDlg& page, const std::function<void(CT2CfgMiscDlg&)>& step)
    {
        RunPage<CT2CfgMiscDlg>(page, step);
    }
    // Reads the values anew at each call, so it shows what the page has sent up to then.
    T2FoifParameters Kept() { return t2->ReadFoifParameters(); }
};

TEST_F(T2MiscPage, TypedValuesAreStoredInCelsiusAndHectopascal)
{
    CT2CfgMiscDlg page;
    std::string temperature, pressure;
    Run(page, [&](CT2CfgMiscDlg& d) {
        // The unit is picked before the value is typed, because the text is read in the unit
        // chosen at that moment. 68 F is (68 - 32) * 5 / 9 = 20 C.
        Pick(d, CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT, 1);
        Type(d, CT2CfgMiscDlg::IDC_TEMPERATURE, "68");
        temperature = ItemText(d, CT2CfgMiscDlg::IDC_TEMPERATURE);
        Pick(d, CT2CfgMiscDlg::IDC_PRESSURE_UNIT, 1);
        Type(d, CT2CfgMiscDlg::IDC_PRESSURE, "750");
        pressure = ItemText(d, CT2CfgMiscDlg::IDC_PRESSURE);
    });
    EXPECT_NEAR(Kept().temperature, 20.0, 1e-9);
    // 750 mmHg at 1.333 hPa each is 999.75. The tight tolerance pins that factor: 1.33322 would
    // give about 999.9 and fail.
    EXPECT_NEAR(Kept().pressure, 999.75, 1e-9);
    EXPECT_EQ(temperature, "68");
    EXPECT_EQ(pressure, "750");
    // The parameters the page does not show went along unchanged.
    EXPECT_EQ(Kept().p[2], 7);
}

TEST_F(T2MiscPage, AnUnchangedBoxOrAUnitChangeSendsNothing)
{
    CT2CfgMiscDlg page;
    // Values that differ from those the page loaded at opening. Whatever the page sent by mistake
    // would overwrite them.
    T2FoifParameters elsewhere = Kept();
    std::string pressure;
    Run(page, [&](CT2CfgMiscDlg& d) {
        // The instrument's values change behind the page.
        elsewhere.temperature = 33.0;
        elsewhere.pressure = 1000.0;
        t2->SetFoifParameters(elsewhere);
        // 15 is what the box already holds, so this is no change. Had it been sent, the 33.0 set
        // above would be lost.
        Type(d, CT2CfgMiscDlg::IDC_TEMPERATURE, "15");
        Pick(d, CT2CfgMiscDlg::IDC_PRESSURE_UNIT, 2);
        pressure = ItemText(d, CT2CfgMiscDlg::IDC_PRESSURE);
    });
    EXPECT_DOUBLE_EQ(Kept().temperature, 33.0);
    EXPECT_DOUBLE_EQ(Kept().pressure, 1000.0);
    // 1013 hPa is about 29.9 inHg and shows as 30 without decimals.
    EXPECT_EQ(pressure, "30");
}

TEST_F(T2MiscPage, LightsAndAverageAreSent)
{
    CT2CfgMiscDlg page;
    std::vector<std::string> backlight, reticule;
    Run(page, [&](CT2CfgMiscDlg& d) {
        backlight = Items(d.GetList(CT2CfgMiscDlg::IDC_BACKLIGHT));
        reticule = Items(d.GetList(CT2CfgMiscDlg::IDC_RETICULE));
        // The reticule list starts with "Off", so its value 9 is "Level 9", kept in p[0]. The
        // backlight has no "Off": its six levels start at value 0, kept in p[1].
        Pick(d, CT2CfgMiscDlg::IDC_RETICULE, 9);
        Pick(d, CT2CfgMiscDlg::IDC_BACKLIGHT, 0);
        // The average is a whole number read from its leading digits, so "5.9x" is 5, neither
        // rounded up nor rejected.
        Type(d, CT2CfgMiscDlg::IDC_AVERAGE, "5.9x");
    });
    EXPECT_EQ(backlight.size(), 6u);
    EXPECT_EQ(backlight.front(), "Level 1");
    EXPECT_EQ(reticule.front(), "Off");
    EXPECT_EQ(reticule.back(), "Level 9");
    EXPECT_EQ(Kept().p[0], 9);
    EXPECT_EQ(Kept().p[1], 0);
    EXPECT_EQ(Kept().p[4], 5);
}

TEST_F(T2MiscPage, JunkAndOversizedNumbersNeverReachTheInstrument)
{
    CT2CfgMiscDlg page;
    Run(page, [&](CT2CfgMiscDlg& d) {
        // Text without a number counts as 0, which differs from the 15 loaded, so 0 degrees is
        // stored. The oversized pressure and average are held back instead, and the starting 1013
        // and 3 remain.
        Type(d, CT2CfgMiscDlg::IDC_TEMPERATURE, "warm");
        Type(d, CT2CfgMiscDlg::IDC_PRESSURE, "99999999999999999999");
        Type(d, CT2CfgMiscDlg::IDC_AVERAGE, "123456789012");
    });
    EXPECT_DOUBLE_EQ(Kept().temperature, 0.0);
    EXPECT_DOUBLE_EQ(Kept().pressure, 1013.0);
    EXPECT_EQ(Kept().p[4], 3);
}

// A value that shows zero in the chosen unit has no sign; a true negative
// keeps it.
TEST_F(T2MiscPage, ValuesThatShowZeroCarryNoSign)
{
    // In the last row -18.2 C is -0.76 F and -1.0 hPa is -0.75 mmHg. Both round to -1 and so keep
    // their sign.
    const struct {
        double celsius, hectopascal, ppm;
        int temperatureUnit, pressureUnit;
        const char *temperature, *pressure, *shownPpm;
    } cases[] = {
        { -0.4, -0.0, -0.0, 0, 0, "0", "0", "0" },
        { -0.0, -0.4, -0.4, 0, 0, "0", "0", "0" },
        { -0.6, -0.6, -0.6, 0, 0, "-1", "-1", "-1" },
        // -17.9 C is -0.22 F; -0.5 hPa is -0.375 mmHg and -0.0148 inHg.
        { -17.9, -0.5, 2.0, 1, 1, "0", "0", "2" },
        { -17.9, -0.5, 2.0, 1, 2, "0", "0", "2" },
        { -18.2, -1.0, 2.0, 1, 1, "-1", "-1", "2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temperature);
        // Starts from the values now kept, so that the fields outside the table stay as they were.
        T2FoifParameters values = Kept();
        values.temperature = c.celsius;
        values.pressure = c.hectopascal;
        values.third = c.ppm;
        t2->SetFoifParameters(values);
        CT2CfgMiscDlg page;
        std::string temperature, pressure, ppm;
        Run(page, [&](CT2CfgMiscDlg& d) {
            // Unit 0 is what the page opens with. Leaving out the pick tests the text written at
            // opening, while the other rows test the text rewritten after a unit change.
            if (c.temperatureUnit != 0)
                Pick(d, CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT, c.temperatureUnit);
            if (c.pressureUnit != 0)
                Pick(d, CT2CfgMiscDlg::IDC_PRESSURE_UNIT, c.pressureUnit);
            temperature = ItemText(d, CT2CfgMiscDlg::IDC_TEMPERATURE);
            pressure = ItemText(d, CT2CfgMiscDlg::IDC_PRESSURE);
            ppm = ItemText(d, CT2CfgMiscDlg::IDC_PPM);
        });
        EXPECT_EQ(temperature, c.temperature);
        EXPECT_EQ(pressure, c.pressure);
        EXPECT_EQ(ppm, c.shownPpm);
    }
}

TEST_F(T2MiscPage, ReopeningStartsWithCelsiusAndHectopascal)
{
    // One page object serves both openings, so units left over in it from the first would show in
    // the second.
    CT2CfgMiscDlg page;
    Run(page, [&](CT2CfgMiscDlg& d) {
        Pick(d, CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT, 1);
        Pick(d, CT2CfgMiscDlg::IDC_PRESSURE_UNIT, 2);
    });
    std::string temperatureUnit, pressureUnit, temperature;
    Run(page, [&](CT2CfgMiscDlg& d) {
        temperatureUnit = Selected(d.GetList(CT2CfgMiscDlg::IDC_TEMPERATURE_UNIT));
        pressureUnit = Selected(d.GetList(CT2CfgMiscDlg::IDC_PRESSURE_UNIT));
        temperature = ItemText(d, CT2CfgMiscDlg::IDC_TEMPERATURE);
    });
    EXPECT_EQ(temperatureUnit, "C");
    EXPECT_EQ(pressureUnit, "hPa");
    // The unit changes altered the display and not the value; a leftover Fahrenheit would show 59
    // here.
    EXPECT_EQ(temperature, "15");
}

} // namespace kw_ct2_cfg_misc_dlg_test
using namespace kw_ct2_cfg_misc_dlg_test;
