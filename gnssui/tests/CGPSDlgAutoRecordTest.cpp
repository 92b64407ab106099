// The automatic recording dialog: the mode decides which box is open, the
// time is kept in whole seconds and the distance in metres.
#include "GnssDialogTestSupport.h"

#include "gnssui/CGPSDlgAutoRecord.h"

namespace kw_cgps_dlg_auto_record_test {

// Runs the automatic recording dialog modally and checks how the chosen mode, the two boxes and
// the profile fields depend on each other. Each test fills the profile first, because the dialog
// takes its starting state from there, then acts inside RunDialog's lambda and compares the
// profile after the dialog has closed.
class AutoRecordTest : public GnssDialogTest {
protected:
    void RunDialog(const std::function<void(CGPSDlgAutoRecord&)>& step)
    {
        CGPSDlgAutoRecord dlg;
        RunSteps({ [&] {
            step(dlg);
            Close(dlg);
        } });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
};

TEST_F(AutoRecordTest, AMissingModeSelectsNothingAndOpensTheTimeBox)
{
    // No list entry belongs to -1, so the selection is CB_ERR. The time box opens as it does for
    // mode 0, and closing must not replace the -1 with a real mode.
    Profile().AutoRecordMode = -1;
    int selected = 0;
    bool timeOpen = false, distanceOpen = true;
    RunDialog([&](CGPSDlgAutoRecord& d) {
        selected = d.GetModeList().GetCurSel();
        timeOpen = d.GetTimeBox().IsWindowEnabled() != 0;
        distanceOpen = d.GetDistanceBox().IsWindowEnabled() != 0;
    });
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_TRUE(timeOpen);
    EXPECT_FALSE(distanceOpen);
    EXPECT_EQ(Profile().AutoRecordMode, -1);
}

TEST_F(AutoRecordTest, TimeIsCutToWholeSecondsAndTheDistanceSurvivesAModeSwitch)
{
    Profile().AutoRecordMode = 1;
    Profile().AutoRecordDistance = 2.5;
    std::string time, distanceBack;
    bool distanceOpenBack = false;
    RunDialog([&](CGPSDlgAutoRecord& d) {
        // Mode 0 opens the time box and mode 1 the distance box, so the mode is switched before
        // typing.
        Pick(d, d.GetModeList(), 0);
        // The unit letter is accepted and the fraction is dropped, not rounded: 12.9 gives 12,
        // where rounding would give 13.
        Type(d, d.GetTimeBox(), "12.9s", CGPSDlgAutoRecord::IDC_TIME);
        time = Text(d.GetTimeBox());
        Pick(d, d.GetModeList(), 1);
        distanceBack = Text(d.GetDistanceBox());
        distanceOpenBack = d.GetDistanceBox().IsWindowEnabled() != 0;
    });
    EXPECT_EQ(Profile().AutoRecordTime, 12);
    EXPECT_EQ(time, "12s");
    EXPECT_EQ(distanceBack.rfind("2.5", 0), 0u) << distanceBack;
    EXPECT_TRUE(distanceOpenBack);
    EXPECT_DOUBLE_EQ(Profile().AutoRecordDistance, 2.5);
    EXPECT_EQ(Profile().AutoRecordMode, 1);
}

TEST_F(AutoRecordTest, RendersForEveryScreen)
{
    Profile().AutoRecordMode = 0;
    RenderSizes("auto_record", [&](std::function<void(CXGDialog&)> inside) {
        CGPSDlgAutoRecord dlg;
        RunSteps({ [&] { inside(dlg); } });
        return dlg.DoModal();
    });
}

} // namespace kw_cgps_dlg_auto_record_test
using namespace kw_cgps_dlg_auto_record_test;
