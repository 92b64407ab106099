// The EDM settings page: the mode and guide-light lists as the model's
// commands allow them, the default time-out, the prism offsets in
// millimetres, the distance range in the project unit and junk typed into
// every box.
#include "T2PageTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "totalstation/CT2CfgEDMDlg.h"
#include "totalstation/T2Model.h"

#include <climits>

namespace kw_ct2_cfg_edm_dlg_test {

// Adds two lookups in the model table to the page fixture, so that a test can ask for a model with
// a certain property instead of naming its code.
class T2EdmPage : public T2PageFixture<CT2CfgEDMDlg> {
protected:
    // The first model of the table for which `test` holds.
    static uint32_t FirstModel(const std::function<bool(const T2Model&)>& test)
    {
        // The search leaves out row 0. A result of 0 means that no row matched, which is why
        // callers assert a non-zero code before they pass it to UseModel.
        for (int i = 1; i < kT2ModelCount; ++i)
            if (test(T2ModelTable()[i]))
                return T2ModelTable()[i].code;
        return 0;
    }
    static int ModeCount(const T2Model& m)
    {
        // Counts up to the first mode of length 0 and no further than 10, so modes behind a gap
        // are not counted. This is the same rule the page's list is tested for.
        int n = 0;
        while (n < 10 && m.EdmModes[n].length != 0)
            ++n;
        return n;
    }
};

TEST_F(T2EdmPage, AModelWithoutAFirstModeShowsOnlyStandard)
{
    const uint32_t code = FirstModel([](const T2Model& m) { return m.EdmModes[0].length == 0; });
    ASSERT_NE(code, 0u);
    UseModel(code);
    std::vector<std::string> modes;
    // Starts as the opposite of what is expected, so the check below cannot pass unless the step
    // has run.
    bool enabled = true;
    Run([&](CT2CfgEDMDlg& d) {
        modes = Items(d.GetModeList());
        enabled = Enabled(d, CT2CfgEDMDlg::IDC_MODE);
    });
    EXPECT_EQ(modes, std::vector<std::string> { "Standard" });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(Profile().EDMMode, 0);
}

TEST_F(T2EdmPage, TheModesStopAtTheFirstWithoutACommandAndASingleModeIsAnnounced)
{
    // At least three modes are needed: clearing the one at index 2 must remove a real mode and
    // leave exactly two.
    const uint32_t several = FirstModel([](const T2Model& m) { return ModeCount(m) >= 3; });
    ASSERT_NE(several, 0u);
    UseModel(several);
    // A gap after the second mode ends the list there.
    t2->GetModel().EdmModes[2].length = 0;
    size_t count = 0;
    Run([&](CT2CfgEDMDlg& d) { count = Items(d.GetModeList()).size(); });
    EXPECT_EQ(count, 2u);

    // One mode left: opening the page selects it in the profile.
    t2->GetModel().EdmModes[1].length = 0;
    // Mode 1 no longer exists once its length is 0. The step below is empty, so the change to 0
    // can come only from opening the page.
    Profile().EDMMode = 1;
    Run([&](CT2CfgEDMDlg&) {});
    EXPECT_EQ(Profile().EDMMode, 0);
}

TEST_F(T2EdmPage, GuideLightLevelsFollowTheCommandsAndAMissingLevelBecomesTheLast)
{
    UseModel(0x20001);
    T2Model& m = t2->GetModel();
    // Text and length are set by hand as a pair. Low and High get a one-character command, while
    // Medium gets length 0 and so drops out of the list.
    std::snprintf(m.GuideLightLow.text, sizeof m.GuideLightLow.text, "%s", "L");
    m.GuideLightLow.length = 1;
    m.GuideLightMedium.length = 0;
    std::snprintf(m.GuideLightHigh.text, sizeof m.GuideLightHigh.text, "%s", "H");
    m.GuideLightHigh.length = 1;
    // Each pair is the level in the profile before the page opens and the level after it. Level 2
    // is the missing Medium and moves up to 3, shown as "High"; 1 and 3 have commands and stay.
    const int cases[][2] = { { 1, 1 }, { 2, 3 }, { 3, 3 } };
    for (const auto& c : cases) {
        Profile().EGLLevel = c[0];
        std::vector<std::string> levels;
        std::string selected;
        Run([&](CT2CfgEDMDlg& d) {
            levels = Items(d.GetGuideLightList());
            selected = Selected(d.GetGuideLightList());
        });
        EXPECT_EQ(levels, (std::vector<std::string> { "Low", "High" }));
        EXPECT_EQ(Profile().EGLLevel, c[1]) << c[0];
        EXPECT_EQ(selected, c[1] == 1 ? "Low" : "High");
    }
    // Without a guide light the row is hidden.
    UseModel(0x10002);
    if (t2->HasGuideLight() == 0) {
        bool shown = true;
        Run([&](CT2CfgEDMDlg& d) { shown = Shown(d, CT2CfgEDMDlg::IDC_GUIDE_LIGHT); });
        EXPECT_FALSE(shown);
    }
}

TEST_F(T2EdmPage, TheDefaultTimeIsTheModelsWaitUntilUnchecked)
{
    UseModel(0x40001);
    T2Model& m = t2->GetModel();
    // With MeasureAll emptied, the wait shown as the default is the 5 of the Distance command.
    m.MeasureAll.length = 0;
    m.Distance.timeout = 5;
    Profile().EDMTimeOut = 12;
    std::string shown;
    bool greyed = false;
    // Checking the box replaces the 12 in the profile by -1, the mark for "use the model's wait".
    // The time-out box then shows that wait and is greyed.
    Run([&](CT2CfgEDMDlg& d) {
        Click(d, CT2CfgEDMDlg::IDC_DEFAULT_TIME);
        shown = ItemText(d, CT2CfgEDMDlg::IDC_TIMEOUT);
        greyed = !Enabled(d, CT2CfgEDMDlg::IDC_TIMEOUT) && Checked(d, CT2CfgEDMDlg::IDC_DEFAULT_TIME);
    });
    EXPECT_EQ(Profile().EDMTimeOut, -1);
    EXPECT_EQ(shown, "5");
    EXPECT_TRUE(greyed);
    // The page opens again with -1 stored, so this click unchecks the box. The profile takes over
    // the 5 that was shown; the earlier 12 does not come back.
    Run([&](CT2CfgEDMDlg& d) { Click(d, CT2CfgEDMDlg::IDC_DEFAULT_TIME); });
    EXPECT_EQ(Profile().EDMTimeOut, 5);
}

TEST_F(T2EdmPage, TypedNumbersAreReadFromTheirLeadingDigits)
{
    UseModel(0x40001);
    // The stored value is fetched through a function because the fields differ in type, and a null
    // shown text skips the check of the box. Prism offsets are typed in millimetres and kept in
    // metres: "2.5" gives 0.0025, and "-30abc" is read as -30, gives -0.03 and is rewritten as
    // "-30.0". "1e999" overflows to infinity and counts as 0, whereas the twenty nines in the
    // time-out box saturate at INT_MAX.
    struct Case {
        UINT box;
        const char* typed;
        std::function<double()> stored;
        double expected;
        const char* shown;
    } cases[] = {
        { CT2CfgEDMDlg::IDC_FORESIGHT, "2.5", [&] { return Profile().PrismOffsetFS; }, 0.0025, "2.5" },
        { CT2CfgEDMDlg::IDC_BACKSIGHT, "-30abc", [&] { return Profile().PrismOffsetBS; }, -0.03, "-30.0" },
        { CT2CfgEDMDlg::IDC_RL, "junk", [&] { return Profile().PrismOffsetRL; }, 0.0, "0.0" },
        { CT2CfgEDMDlg::IDC_RL, "1e999", [&] { return Profile().PrismOffsetRL; }, 0.0, "0.0" },
        { CT2CfgEDMDlg::IDC_TIMEOUT, "12abc", [&] { return Profile().EDMTimeOut; }, 12, "12" },
        { CT2CfgEDMDlg::IDC_TIMEOUT, "0", [&] { return Profile().EDMTimeOut; }, 0, "0" },
        { CT2CfgEDMDlg::IDC_TIMEOUT, "99999999999999999999", [&] { return Profile().EDMTimeOut; }, INT_MAX,
            nullptr },
        { CT2CfgEDMDlg::IDC_MAXIMUM, "2500", [&] { return Profile().EDMDistMax; }, 2500.0, "2500m" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        Run([&](CT2CfgEDMDlg& d) {
            Type(d, c.box, c.typed);
            shown = ItemText(d, c.box);
        });
        // Integer fields are compared as doubles too, which loses nothing, as a double holds each
        // 32-bit int exactly, INT_MAX included.
        EXPECT_DOUBLE_EQ(c.stored(), c.expected);
        if (c.shown != nullptr) {
            EXPECT_EQ(shown, c.shown);
        }
    }
}

// The prism offsets show in millimetres with one decimal: an offset that
// shows zero has no sign, a true negative keeps it.
TEST_F(T2EdmPage, PrismOffsetsThatShowZeroCarryNoSign)
{
    UseModel(0x40001);
    // The sign depends on the rounded text, not on the stored value: -0.00004 m is -0.04 mm and
    // rounds to zero, while -0.00006 m is -0.06 mm and rounds to -0.1.
    const struct {
        double metres;
        const char* shown;
    } cases[] = { { -0.0, "0.0" }, { -0.00004, "0.0" }, { -0.00006, "-0.1" }, { -0.0300004, "-30.0" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Profile().PrismOffsetFS = c.metres;
        Profile().PrismOffsetBS = c.metres;
        Profile().PrismOffsetRL = c.metres;
        std::string foresight, backsight, reflectorless;
        Run([&](CT2CfgEDMDlg& d) {
            foresight = ItemText(d, CT2CfgEDMDlg::IDC_FORESIGHT);
            backsight = ItemText(d, CT2CfgEDMDlg::IDC_BACKSIGHT);
            reflectorless = ItemText(d, CT2CfgEDMDlg::IDC_RL);
        });
        EXPECT_EQ(foresight, c.shown);
        EXPECT_EQ(backsight, c.shown);
        EXPECT_EQ(reflectorless, c.shown);
    }
}

TEST_F(T2EdmPage, DistancesAreShownAndReadInTheProjectUnit)
{
    // The profile keeps metres whatever the project unit is: 1000 typed as feet is 1000 * 0.3048 =
    // 304.8.
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    UseModel(0x40001);
    Run([&](CT2CfgEDMDlg& d) { Type(d, CT2CfgEDMDlg::IDC_MAXIMUM, "1000"); });
    EXPECT_NEAR(Profile().EDMDistMax, 304.8, 1e-9);
}

TEST_F(T2EdmPage, ZeroingThePrismConstantNeedsTheModelsNote)
{
    UseModel(0x40001);
    Profile().PrismOffsetApply = 1;
    for (int note : { 0, 1 }) {
        // Without the note the box is unchecked and greyed although the profile says 1. Opening
        // the page must not write that unchecked state back, so the profile is checked in both
        // rounds.
        t2->GetModel().zeroConstantNote = note;
        bool checked = false, enabled = false;
        Run([&](CT2CfgEDMDlg& d) {
            checked = Checked(d, CT2CfgEDMDlg::IDC_ZERO);
            enabled = Enabled(d, CT2CfgEDMDlg::IDC_ZERO);
        });
        EXPECT_EQ(checked, note == 1);
        EXPECT_EQ(enabled, note == 1);
        EXPECT_EQ(Profile().PrismOffsetApply, 1);
    }
    // The loop ended with the note set to 1, so the box is enabled and checked here, and the click
    // clears it.
    Run([&](CT2CfgEDMDlg& d) { Click(d, CT2CfgEDMDlg::IDC_ZERO); });
    EXPECT_EQ(Profile().PrismOffsetApply, 0);
}

TEST_F(T2EdmPage, TheStandardDeviationIsEditableOnlyForThe5600Robot)
{
    for (uint32_t code : { 0x80001u, 0x40001u }) {
        UseModel(code);
        Profile().EDMDistStdDev = 0.02;
        bool enabled = false;
        std::string shown;
        Run([&](CT2CfgEDMDlg& d) {
            enabled = Enabled(d, CT2CfgEDMDlg::IDC_STDDEV);
            shown = ItemText(d, CT2CfgEDMDlg::IDC_STDDEV);
            // The text is typed for both models. For 0x40001 the box is greyed and empty, and the
            // 0.02 must survive the typing; for 0x80001 it becomes 0.05.
            Type(d, CT2CfgEDMDlg::IDC_STDDEV, "0.05");
        });
        EXPECT_EQ(enabled, code == 0x80001);
        EXPECT_EQ(shown.empty(), code != 0x80001);
        EXPECT_DOUBLE_EQ(Profile().EDMDistStdDev, code == 0x80001 ? 0.05 : 0.02);
    }
}

} // namespace kw_ct2_cfg_edm_dlg_test
using namespace kw_ct2_cfg_edm_dlg_test;
