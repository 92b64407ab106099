// The measurement tolerance page: values typed and stored when the box is
// left, in arc seconds and in the project's distance unit.
#include "T2PageTestSupport.h"

#include "foundation/UnitsSettings.h"
#include "totalstation/CT2CfgToleranceDlg.h"

namespace kw_ct2_cfg_tolerance_dlg_test {

using T2TolerancePage = T2PageFixture<CT2CfgToleranceDlg>;

TEST_F(T2TolerancePage, TypedValuesAreStoredAsTheirSize)
{
    struct Case {
        UINT box;
        const char* typed;
        double T2Profile::*field;
        double stored;
    } cases[] = { { CT2CfgToleranceDlg::IDC_HORZ, "-5", &T2Profile::ToleranceHorzAngle, 5.0 },
        { CT2CfgToleranceDlg::IDC_VERT, "12abc", &T2Profile::ToleranceVertAngle, 12.0 },
        { CT2CfgToleranceDlg::IDC_HORZ, "abc", &T2Profile::ToleranceHorzAngle, 0.0 },
        { CT2CfgToleranceDlg::IDC_VERT, "nan", &T2Profile::ToleranceVertAngle, 0.0 },
        { CT2CfgToleranceDlg::IDC_DIST, "0.02", &T2Profile::ToleranceDistance, 0.02 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string shown;
        Run([&](CT2CfgToleranceDlg& d) {
            Type(d, c.box, c.typed);
            shown = ItemText(d, c.box);
        });
        EXPECT_DOUBLE_EQ(Profile().*c.field, c.stored);
        // The box keeps what was typed until the page opens again.
        EXPECT_EQ(shown, c.typed);
    }
    std::string horizontal;
    Run([&](CT2CfgToleranceDlg& d) { horizontal = ItemText(d, CT2CfgToleranceDlg::IDC_HORZ); });
    EXPECT_EQ(horizontal, "0.0");
}

// A limit typed and then Escape: the page's only button, Close, takes the
// box as it leaves it, so Escape leaves the page open and the stored
// limit as it was.
TEST_F(T2TolerancePage, EscapeAfterTypingKeepsTheStoredLimit)
{
    Profile().ToleranceHorzAngle = 30.0;
    double afterEscape = -1.0;
    bool stayedOpen = false;
    Run([&](CT2CfgToleranceDlg& d) {
        CWnd* box = d.GetDlgItem(CT2CfgToleranceDlg::IDC_HORZ);
        box->SetFocus();
        box->SendMessage(EM_SETSEL, 0, -1);
        UiTypeText("7");
        UiKeyPress(VK_ESCAPE);
        UiPumpUntilIdle();
        afterEscape = Profile().ToleranceHorzAngle;
        stayedOpen = d.GetSafeHwnd() != nullptr && d.IsWindowVisible();
        if (stayedOpen)
            box->SetWindowText("30.0");
    });
    EXPECT_DOUBLE_EQ(afterEscape, 30.0);
    EXPECT_TRUE(stayedOpen);
}

TEST_F(T2TolerancePage, TheDistanceIsKeptInMetresAndShownInTheProjectUnit)
{
    app->GetUnitsSettings()->SetDistanceUnits(CUnitsSettings::kUnitFoot, 0);
    Run([&](CT2CfgToleranceDlg& d) { Type(d, CT2CfgToleranceDlg::IDC_DIST, "0.05"); });
    EXPECT_NEAR(Profile().ToleranceDistance, 0.05 * 0.3048, 1e-12);
    std::string shown;
    Run([&](CT2CfgToleranceDlg& d) { shown = ItemText(d, CT2CfgToleranceDlg::IDC_DIST); });
    EXPECT_EQ(shown, "0.05'");
}

TEST_F(T2TolerancePage, TheDefaultsAreShown)
{
    std::string h, v, dist;
    Run([&](CT2CfgToleranceDlg& d) {
        h = ItemText(d, CT2CfgToleranceDlg::IDC_HORZ);
        v = ItemText(d, CT2CfgToleranceDlg::IDC_VERT);
        dist = ItemText(d, CT2CfgToleranceDlg::IDC_DIST);
    });
    EXPECT_EQ(h, "30.0");
    EXPECT_EQ(v, "30.0");
    EXPECT_EQ(dist, "0.010m");
}

} // namespace kw_ct2_cfg_tolerance_dlg_test
using namespace kw_ct2_cfg_tolerance_dlg_test;
