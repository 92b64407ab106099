// The unit settings dialog opened and closed with OK unchanged, and its
// scale factor box left without typing: the project's combined scale factor
// keeps every digit it had (a factor from a grid computation has more than
// the six decimals the box shows).
#include "StartupFixture.h"

#include "foundation/cogo_job.h"
#include "shell/OptionsDlg.h"
#include "shell/UnitSettingsDlg.h"

namespace kw_review_step93_shell_test {

class ReviewStep93Units : public ShellWindowTest {};

} // namespace kw_review_step93_shell_test
using namespace kw_review_step93_shell_test;

// FAILS: the dialog shows the factor as "%.6f" and OK reads that text back
// whether or not it was edited: 0.99994012345 becomes 0.999940 (0.0012 ft
// over 10 000 ft in every grid/ground reduction), 1.0000004 becomes
// 1.000000 (0.004 ft over 10 000 ft). OK reads the text whether the box
// was visited or not.
TEST_F(ReviewStep93Units, OkUnchangedKeepsTheScaleFactorsDigits)
{
    for (double factor : { 0.99994012345, 1.0000004 }) {
        SCOPED_TRACE(factor);
        app->GetJobSettings()->scale_factor = factor;
        CUnitSettingsDlg dialog;
        UiQueueIdleAction([&] {
            // The box gets the focus and loses it, as a user tabs through.
            dialog.GetScaleEdit().SetFocus();
            UiPumpUntilIdle();
            dialog.GetList(CUnitSettingsDlg::IdDirection).SetFocus();
            UiPumpUntilIdle();
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(dialog.RunModal(0), IDOK);
        EXPECT_DOUBLE_EQ(app->GetJobSettings()->scale_factor, factor);
    }
}

// FAILS: Options shows the default scale as "%.6f" and OK sets the default
// scale from that text: a default of 0.99994012345 is saved as 0.999940
// when Options is opened and closed with OK unchanged.
TEST_F(ReviewStep93Units, OptionsOkUnchangedKeepsTheDefaultScale)
{
    app->SetDefaultScale(0.99994012345);
    COptionsDlg options;
    UiQueueIdleAction([&] { options.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    EXPECT_EQ(options.RunModal(0), IDOK);
    EXPECT_DOUBLE_EQ(app->GetDefaultScale(), 0.99994012345);
}
